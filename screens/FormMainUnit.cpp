/*
 * Runs the program's main window: an institution and one of its sectors are chosen at the top,
 * three tabs show the addresses, and keys and menu items start the commands. The constructor
 * builds widgets, actions and menu; SetDatabase must follow to restore the saved selection and
 * create the three views. The two selection frames hold the current institution and sector, which
 * the commands read from them. Commands that may change data end by refreshing the views, and
 * those that open registers also reload the chosen sector. The selection is written back to the
 * settings when the window closes.
 */
#include "FormMainUnit.h"

#include "BackupCommandUnit.h"
#include "ClassBaseUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassMADoctorUnit.h"
#include "ClassMainInfoUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassSectorOptimizatorUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "DirectoryLoadCommandUnit.h"
#include "FbDatabaseUnit.h"
#include "FormGridViewUnit.h"
#include "FormInfoViewUnit.h"
#include "FormMAApplUnit.h"
#include "FormMADeptUnit.h"
#include "FormMADoctorUnit.h"
#include "FormSectUnionUnit.h"
#include "FormSectorAddrHSUnit.h"
#include "FormSectorAddrNPUnit.h"
#include "FormSectorAddrSTUnit.h"
#include "FormSectorReestrUnit.h"
#include "FormSettingsUnit.h"
#include "FrameSelectLpuUnit.h"
#include "FrameSelectSectorUnit.h"
#include "MainHelpUnit.h"
#include "MainMenuUnit.h"
#include "OutsideProgramsUnit.h"
#include "ProgramStartUnit.h"
#include "ReportRListUnit.h"
#include "SectorCommandsUnit.h"
#include "WindowPlacementUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// RestoreSelection reads from this section and SaveSelection writes to it; the parameter names
// must agree in both, or the saved selection is not found again.
const QString FormsSection = QStringLiteral("Forms");

QFrame* Panel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}
} // namespace

TFormMain::TFormMain(const QString& programFolder, QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormMain"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("11.11.2011\\30.12.2026"));
    setObjectName(QStringLiteral("FormMain"));
    setWindowFlags(Qt::Window);
    FSettings = new TClassMainSettings(programFolder);

    QString message;
    // The name is tested only when the drive test has passed, so the user sees one message at
    // most. The window is built even after a failure; StartFailed then keeps SetDatabase from
    // restoring a selection and creating views.
    if (!TProgramStart::CheckDrive(FSettings->ExecutablePath(), message)) {
        TClassCFDialog::ShowError(message, QStringLiteral("Ошибка"));
        FSettings->StartFailed = true;
    } else if (!TProgramStart::CheckName(FSettings->ExecutablePath(), FSettings->VersionInfo.OriginalFileName,
                                         message)) {
        TClassCFDialog::ShowError(message, QStringLiteral("Ошибка"));
        FSettings->StartFailed = true;
    }
    setWindowTitle(TProgramStart::Caption());
    // BuildWindow comes first because BuildMenu fills the menu bar created there.
    BuildWindow();
    BuildActions();
    BuildMenu();
    resize(1000, 700);
    if (FormStorageBase)
        FormStorageBase->SetActive(true);
}

TFormMain::~TFormMain()
{
    // Saved first, while the frames and FSettings still exist. After a normal close this does
    // nothing, because closeEvent has saved already and cleared the flag.
    SaveSelection();
    for (auto*& v : FViews) {
        delete v;
        v = nullptr;
    }
    // Deleted after SaveSelection has written to it and after the views are gone.
    delete FSettings;
}

// ---- the window

void TFormMain::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    root->setMenuBar(MainMenu1);

    PanelLpu = Panel(this, "PanelLpu");
    auto* lpuRow = new QHBoxLayout(PanelLpu);
    lpuRow->setContentsMargins(4, 4, 4, 2);
    FrLpu = new TFrameSelectLpu(PanelLpu);
    FrLpu->setObjectName(QStringLiteral("FrLpu"));
    FrLpu->SetLabel(QStringLiteral("ЛПУ:"));
    FrLpu->EditFrame->setFocusPolicy(Qt::ClickFocus);
    FrLpu->EditFrame->setStyleSheet(QStringLiteral("background-color: rgb(192,220,192);"));
    connect(FrLpu, &TFrameBaseSelect::Selected, this, [this] { LpuChanged(); });
    lpuRow->addWidget(FrLpu, 1);
    SBLpuExist = new QToolButton(PanelLpu);
    SBLpuExist->setObjectName(QStringLiteral("SBLpuExist"));
    SBLpuExist->setText(QStringLiteral("Список ЛПУ с участками"));
    SBLpuExist->setAutoRaise(true);
    SBLpuExist->setFocusPolicy(Qt::NoFocus);
    connect(SBLpuExist, &QToolButton::clicked, this, &TFormMain::SBLpuExistClick);
    lpuRow->addWidget(SBLpuExist);
    root->addWidget(PanelLpu);

    PanelSector = Panel(this, "PanelSector");
    auto* sectorRow = new QHBoxLayout(PanelSector);
    sectorRow->setContentsMargins(4, 2, 4, 4);
    FrSector = new TFrameSelectSector(PanelSector);
    FrSector->setObjectName(QStringLiteral("FrSector"));
    FrSector->SetLabel(QStringLiteral("Участок (F11):"));
    FrSector->EditFrame->setFocusPolicy(Qt::ClickFocus);
    FrSector->EditFrame->setStyleSheet(QStringLiteral("background-color: rgb(240,251,255);"));
    sectorRow->addWidget(FrSector, 1);
    PanelShowAll = Panel(PanelSector, "PanelShowAll");
    PanelShowAll->setAutoFillBackground(true);
    auto* showAllRow = new QHBoxLayout(PanelShowAll);
    showAllRow->setContentsMargins(6, 2, 6, 2);
    CBShowAll = new QCheckBox(QStringLiteral("Показать все участки (F12)"), PanelShowAll);
    CBShowAll->setObjectName(QStringLiteral("CBShowAll"));
    CBShowAll->setFocusPolicy(Qt::NoFocus);
    showAllRow->addWidget(CBShowAll);
    connect(CBShowAll, &QCheckBox::toggled, this, &TFormMain::ShowAllToggled);
    sectorRow->addWidget(PanelShowAll);
    root->addWidget(PanelSector);

    PCMain = new QTabWidget(this);
    PCMain->setObjectName(QStringLiteral("PCMain"));
    // The table holds the addresses of the page members, so the loop fills TSHome, TSStreet and
    // TSNP itself. The order is binding: CreateViews pairs view 0, 1 and 2 with these pages, and
    // AddressAction takes index 0 for the houses tab.
    const struct {
        QWidget** Page;
        const char* Name;
        const char* Caption;
    } pages[] = {{&TSHome, "TSHome", "Все адреса"}, {&TSStreet, "TSStreet", "Улицы"}, {&TSNP, "TSNP", "Поселки"}};
    for (const auto& p : pages) {
        *p.Page = new QWidget(PCMain);
        (*p.Page)->setObjectName(QString::fromLatin1(p.Name));
        auto* l = new QVBoxLayout(*p.Page);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        PCMain->addTab(*p.Page, QString::fromUtf8(p.Caption));
    }
    // Connected after the pages are added, because adding the first page to a QTabWidget already
    // emits currentChanged.
    connect(PCMain, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
    root->addWidget(PCMain, 1);

    auto* bottom = Panel(this, "PanelBottom");
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(6, 4, 6, 4);
    auto* legends = new QVBoxLayout;
    Label1 = new QLabel(
        QStringLiteral("Зеленым подсвечены улицы\\населенные пункты, целиком входящие в состав участка."), bottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    Label2 = new QLabel(
        QStringLiteral("Красным цветом выделены улицы\\н.п., имеющие пересечения адресов (не оптимизированные)"),
        bottom);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    legends->addWidget(Label1);
    legends->addWidget(Label2);
    bottomRow->addLayout(legends, 1);
    BBClose = new QPushButton(QStringLiteral("Закрыть (Alt+x)"), bottom);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // In a dialog an auto-default button can be pressed by Enter from another field, which here
    // would close the main window.
    BBClose->setAutoDefault(false);
    connect(BBClose, &QPushButton::clicked, this, &TFormMain::ActionCloseExecute);
    bottomRow->addWidget(BBClose, 0, Qt::AlignRight | Qt::AlignVCenter);
    root->addWidget(bottom);
}

void TFormMain::BuildActions()
{
    // The main window closes with Alt+X, the key of "Выход" (Esc would end the
    // program by accident).
    ActionClose->setShortcut(QKeySequence());
    ActionClose->setEnabled(true);
    // Creates an action owned by the window and stores it in the given member. The addAction call
    // is what makes the key work: a shortcut is not active until its action belongs to a widget.
    const auto make = [this](QAction*& action, const char* name, const char* text, int key,
                             const std::function<void()>& handler) {
        action = new QAction(QString::fromUtf8(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    // The argument is the kind of command, not the key number: 1 adds, 2 changes, 3 deletes. So F4
    // passes 2, while F3 passes 3.
    make(ActionF2, "ActionF2", "Добавить(F2)", Qt::Key_F2, [this] { AddressAction(1); });
    make(ActionF4, "ActionF4", "Изменить(F4)", Qt::Key_F4, [this] { AddressAction(2); });
    make(ActionF3, "ActionF3", "Удалить(F3)", Qt::Key_F3, [this] { AddressAction(3); });
    // For the filter commands the argument is the key number itself: 6 clears, 7 refreshes, 8
    // selects.
    make(ActionF6, "ActionF6", "", Qt::Key_F6, [this] { FilterAction(6); });
    make(ActionF7, "ActionF7", "", Qt::Key_F7, [this] { FilterAction(7); });
    make(ActionF8, "ActionF8", "", Qt::Key_F8, [this] { FilterAction(8); });
    make(ActionSectorF11, "ActionSectorF11", "", Qt::Key_F11, [this] { ChooseSector(); });
    // F12 toggles the check box and not the state directly, so key and mouse both arrive in
    // ShowAllToggled.
    make(ActionSectorF12, "ActionSectorF12", "", Qt::Key_F12, [this] { CBShowAll->toggle(); });
}

void TFormMain::BuildMenu()
{
    const QStyle* s = style();
    const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("NExit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("NOperAppl"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("NOperSector"), QStyle::SP_FileDialogListView},
        {QStringLiteral("NOperUpLoad1"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("NOperLoad"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("NOperUpLoad2"), QStyle::SP_ArrowUp},
        {QStringLiteral("NOperUpLoad3"), QStyle::SP_ArrowUp},
        {QStringLiteral("NServiceLoad"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("NServiceBackup"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("NServiceClear"), QStyle::SP_TrashIcon},
        {QStringLiteral("NHelpSector"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("NHelpAbout"), QStyle::SP_MessageBoxInformation},
    };
    for (const TMainMenu& m : MainMenuLayout()) {
        QString title = m.Caption;
        // Qt underlines the letter after "&", so the sign is put before the first occurrence of
        // the mnemonic: "Файл" with "Ф" becomes "&Файл". When the mnemonic does not occur, the
        // caption stays as it is.
        const int at = title.indexOf(m.Mnemonic);
        if (at >= 0)
            title.insert(at, QLatin1Char('&'));
        QMenu* menu = MainMenu1->addMenu(title);
        menu->setObjectName(m.Name);
        for (const TMainMenuItem& item : m.Items) {
            if (item.SeparatorBefore)
                menu->addSeparator();
            QAction* a = menu->addAction(item.Caption);
            a->setObjectName(item.Name);
            a->setData(item.Tag);
            if (icons.contains(item.Name))
                a->setIcon(s->standardIcon(icons.value(item.Name)));
            if (!item.Key.isEmpty()) {
                a->setShortcut(item.Key);
                a->setShortcutContext(Qt::WindowShortcut);
            }
            // Name and tag are copied into the handler, which lives as long as the menu and must
            // not refer to the loop's item.
            const QString name = item.Name;
            const int tag = item.Tag;
            connect(a, &QAction::triggered, this, [this, name, tag] { RunMenuItem(name, tag); });
            // ReleaseWindowKeys later collects the menu keys from this table, so an item left out
            // of it could clash with a key of a view.
            FMenuActions.insert(item.Name, a);
        }
    }
}

void TFormMain::RunMenuItem(const QString& name, int tag)
{
    // Maps the item name to a handler number. Names that share a number are told apart inside the
    // handler, by name for the registers and by tag for exports and reports. An unknown name gives
    // -1 and does nothing, so a new menu item needs an entry here and a case below.
    static const QHash<QString, int> kinds = {
        {QStringLiteral("NExit"), 0},
        {QStringLiteral("NOperAppl"), 1},
        {QStringLiteral("NOperSector"), 2},
        {QStringLiteral("NOperDoctor"), 2},
        {QStringLiteral("NOperDept"), 2},
        {QStringLiteral("NOperUpLoad1"), 3},
        {QStringLiteral("NOperUpLoad2"), 3},
        {QStringLiteral("NOperUpLoad3"), 3},
        {QStringLiteral("NOperLoad"), 4},
        {QStringLiteral("NServiceLoad"), 5},
        {QStringLiteral("NServiceBackup"), 6},
        {QStringLiteral("NServiceClear"), 7},
        {QStringLiteral("NServiceSettings"), 8},
        {QStringLiteral("NReport1"), 9},
        {QStringLiteral("NReport2"), 9},
        {QStringLiteral("NHelpSector"), 10},
        {QStringLiteral("NHelpAttach"), 11},
        {QStringLiteral("NHelpRemote"), 12},
        {QStringLiteral("NHelpAbout"), 13},
    };
    switch (kinds.value(name, -1)) {
    case 0: ActionCloseExecute(); break;
    case 1: NOperApplClick(); break;
    case 2: NOperRegisterClick(name); break;
    case 3: NOperUpLoadClick(tag); break;
    case 4: NOperLoadClick(); break;
    case 5: NServiceLoadClick(); break;
    case 6: NServiceBackupClick(); break;
    case 7: NServiceClearClick(); break;
    case 8: NServiceSettingsClick(); break;
    case 9: NReportClick(tag); break;
    case 10: ShowSectorHelp(this); break;
    case 11: NHelpAttachClick(); break;
    case 12: NHelpRemoteClick(); break;
    case 13: ShowAbout(this, FDatabase, FSettings); break;
    default: break;
    }
}

// ---- database, selection

void TFormMain::SetDatabase(TFbDatabase* database)
{
    FDatabase = database;
    SetConnection(database);
    // After a failed start or without a database no selection is restored, so SaveSelection later
    // leaves the stored one untouched.
    if (FSettings->StartFailed || !database)
        return;
    // The selection goes first because CreateViews hands the institution and sector of the frames
    // to the views and fills them at once.
    RestoreSelection();
    CreateViews();
    // The tab was set before the views existed, so its grid is opened here if it still has no
    // data.
    TabChanged();
    // The reminder asks once the window is on the screen.
    QMetaObject::invokeMethod(
        this, [this] { AskBackupReminder(); }, Qt::QueuedConnection);
}

void TFormMain::AskBackupReminder()
{
    // Tested when the queued call runs, not when it was posted, so a change made in between
    // counts.
    if (!FDatabase || FSettings->StartFailed || !RemindOnShow)
        return;
    bool mustClose = false;
    const TRemindResult r = RemindBackup(FDatabase, FSettings, &mustClose);
    if (r == rrDone || r == rrFailed)
        RefreshViews();
    if (mustClose)
        ActionCloseExecute();
}

void TFormMain::RestoreSelection()
{
    // Connection and restrictions are set before any key, because SetKey has to look the record up
    // with them.
    FrLpu->SetConnection(FDatabase);
    FrLpu->SetMode(1);
    FrLpu->SetClearable(false);
    FrLpu->FundHoldersOnly = true;
    FrSector->SetConnection(FDatabase);
    FrSector->SetMode(0);
    FrSector->SetClearable(false);
    FrSector->OperatorId = FSettings->OperId();
    // The select button of the sector frame is the F11 command.
    disconnect(FrSector->SBSelectRef, nullptr, FrSector, nullptr);
    // The frame's own handlers are cut off first; otherwise one click would run them as well as
    // ChooseSector.
    connect(FrSector->SBSelectRef, &QToolButton::clicked, this, &TFormMain::ChooseSector);

    const QString lpuKey = FSettings->GetSectionParam(FormsSection, QStringLiteral("FormMain.lpu")).trimmed();
    if (!lpuKey.isEmpty())
        FrLpu->SetKey(lpuKey);
    FrSector->SetLpu(FrLpu->GetKeyAsInteger());
    const QString sectorKey = FSettings->GetSectionParam(FormsSection, QStringLiteral("FormMain.Sector")).trimmed();
    // The institution is compared only after the sector has been loaded. With institution 12 saved
    // and a sector belonging to 15, the frame is cleared.
    if (!sectorKey.isEmpty() && FrSector->SetKey(sectorKey) &&
        FrSector->Sector()->Institution()->NppAsInteger() != FrLpu->GetKeyAsInteger()) {
        // A sector of another institution is not shown.
        FrSector->Clear();
    }
    // Done even when no sector is chosen: LpuChanged compares this institution with the selected
    // one to decide whether the sector stays.
    FrSector->Sector()->Institution()->Assign(FrLpu->Lpu());
    FrLpu->RefreshText();
    FrSector->RefreshText();
    // From here on SaveSelection may write. Earlier, the still empty frames would overwrite the
    // stored selection.
    FSelectionRestored = true;

    bool ok = false;
    const int tab = FSettings->GetSectionParam(FormsSection, QStringLiteral("FormMain.TabIndex")).toInt(&ok);
    // Text that is no number, or an index outside the tabs, falls back to the first one: with
    // three tabs 0 to 2 are accepted and 5 becomes 0.
    PCMain->setCurrentIndex(ok && tab >= 0 && tab < PCMain->count() ? tab : 0);
}

void TFormMain::SaveSelection()
{
    // Called from both closeEvent and the destructor. The flag is cleared at the end, so the
    // second call writes nothing.
    if (FSettings->StartFailed || !FSelectionRestored)
        return;
    FSettings->SetSectionParam(FormsSection, QStringLiteral("FormMain.lpu"), FrLpu->GetKey());
    FSettings->SetSectionParam(FormsSection, QStringLiteral("FormMain.Sector"), SectorGuid());
    FSettings->SetSectionParam(FormsSection, QStringLiteral("FormMain.TabIndex"), qMax(0, PCMain->currentIndex()));
    FSelectionRestored = false;
}

int TFormMain::LpuNpp() const
{
    // Returns 0 when no institution is chosen; the callers test for a value above zero.
    return FrLpu->Lpu()->IsEmpty() ? 0 : FrLpu->GetKeyAsInteger();
}

QString TFormMain::SectorGuid() const
{
    return FrSector->GetKey();
}

TClassLpu* TFormMain::Lpu() const
{
    return FrLpu->Lpu();
}

TClassSector* TFormMain::Sector() const
{
    return FrSector->Sector();
}

TFormSectorAddrBase* TFormMain::View(int index) const
{
    // Gives nullptr for an index outside 0 to 2, such as the -1 of a tab widget without a current
    // page, and for a view not yet created. Callers must test the result.
    return index >= 0 && index < 3 ? FViews[index] : nullptr;
}

void TFormMain::CreateViews()
{
    // Same order as the tabs in BuildWindow; View(PCMain->currentIndex()) depends on it.
    QWidget* pages[3] = {TSHome, TSStreet, TSNP};
    FViews[0] = new TFormSectorAddrHS(this);
    FViews[1] = new TFormSectorAddrST(this);
    FViews[2] = new TFormSectorAddrNP(this);
    for (int i = 0; i < 3; ++i) {
        TFormSectorAddrBase* v = FViews[i];
        // The view itself stays hidden and supplies the logic; its filter and grid frames move
        // into the tab page when they are added to the page's layout.
        v->hide();
        auto* layout = static_cast<QVBoxLayout*>(pages[i]->layout());
        layout->addWidget(v->FilterFrame());
        layout->addWidget(v->GridFrame(), 1);
        v->SetConnection(FDatabase);
        // Institution and sector are handed over only here; RefreshViews later passes on just the
        // "show all" state.
        v->SetInstitution(Lpu());
        v->SetSector(Sector());
        v->SetOperatorId(FSettings->OperId());
        v->SetShowAllSectors(CBShowAll->isChecked());
        // The view's buttons are the main window's keys.
        disconnect(v->SBAdd, nullptr, nullptr, nullptr);
        // Going through the window's action, a click gets the same selection checks in
        // AddressAction as the key.
        connect(v->SBAdd, &QToolButton::clicked, ActionF2, &QAction::trigger);
        disconnect(v->SBDel, nullptr, nullptr, nullptr);
        connect(v->SBDel, &QToolButton::clicked, ActionF3, &QAction::trigger);
        // Changing is a command of the houses tab, so the edit button is rewired for view 0 alone.
        if (i == 0 && v->SBEdit) {
            disconnect(v->SBEdit, nullptr, nullptr, nullptr);
            connect(v->SBEdit, &QToolButton::clicked, ActionF4, &QAction::trigger);
        }
        // In the tab a double click is the window's change command (houses
        // only), not the standalone view's OK.
        disconnect(v->GridFrame(), &TFrameEhGrid4DS::RowActivated, v, nullptr);
        if (i == 0)
            connect(v->GridFrame(), &TFrameEhGrid4DS::RowActivated, this, [this] { AddressAction(2); });
        v->Setup();
        v->ActionFilterRefresh->trigger();
        // Comes last, so that actions added to the frames up to this point are covered too.
        ReleaseWindowKeys(v);
    }
}

void TFormMain::ReleaseWindowKeys(TFormSectorAddrBase* view)
{
    // The view's frames now live in this window, and with them the actions
    // their buttons and edits carry: their keys would make the window's own
    // F2..F12 ambiguous (and then neither would run). The window's actions
    // call the view's, so the view's own keys go.
    QList<QKeySequence> keys;
    // Collects the keys the window claims, from its own actions and then from the menu. Empty
    // shortcuts are left out, so actions without a key match nothing below.
    for (QAction* a : actions())
        if (!a->shortcut().isEmpty())
            keys << a->shortcut();
    for (const auto& m : FMenuActions)
        if (!m->shortcut().isEmpty())
            keys << m->shortcut();
    // The two frames are listed by themselves because findChildren returns their descendants but
    // not the frames.
    QList<QWidget*> widgets{view->FilterFrame(), view->GridFrame()};
    widgets += view->FilterFrame()->findChildren<QWidget*>();
    widgets += view->GridFrame()->findChildren<QWidget*>();
    // The view's own actions are named explicitly, since they need not be attached to one of the
    // widgets searched.
    QList<QAction*> carried{view->ActionAdd,         view->ActionEdit,          view->ActionDel,
                            view->ActionFilterClear, view->ActionFilterRefresh, view->ActionFilterSelect};
    for (QWidget* w : widgets)
        carried += w->actions();
    // An action may turn up several times; after the first pass its shortcut is empty and no
    // longer matches. Keys the window does not use stay with the view.
    for (QAction* a : carried)
        if (a && keys.contains(a->shortcut()))
            a->setShortcut(QKeySequence());
}

void TFormMain::RefreshViews()
{
    // The signals of the selection frames can arrive before CreateViews has run, so missing views
    // are skipped.
    for (TFormSectorAddrBase* v : FViews)
        if (v) {
            v->SetShowAllSectors(CBShowAll->isChecked());
            v->ActionFilterRefresh->trigger();
        }
}

bool TFormMain::CheckSelection()
{
    // The checks run from the institution down to the sector and stop at the first failure, so the
    // user gets one warning at a time. Adding, changing and deleting need one definite sector,
    // which the "show all" mode does not give.
    if (LpuNpp() <= 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Необходимо выбрать ЛПУ!"));
        return false;
    }
    if (CBShowAll->isChecked()) {
        TClassCFDialog::ShowWarning(
            QStringLiteral("Для выполнения данной операции\r\nнеобходимо убрать опцию:\r\n\"Показать все участки\""));
        return false;
    }
    if (SectorGuid().isEmpty()) {
        TClassCFDialog::ShowWarning(QStringLiteral("Необходимо выбрать участок!"));
        return false;
    }
    return true;
}

void TFormMain::TabChanged()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An invalid QColor returns a tab to its normal text colour, so only the current tab stays
    // dark blue.
    for (int i = 0; i < PCMain->count(); ++i)
        PCMain->tabBar()->setTabTextColor(i, i == PCMain->currentIndex() ? QColor(Qt::darkBlue) : QColor());
    // A grid that already has data is left alone, which keeps switching between tabs quick; one
    // without data is queried again at each visit.
    if (TFormSectorAddrBase* v = View(PCMain->currentIndex()))
        if (!v->GridFrame()->HasData())
            v->GridFrame()->OpenQuery(true);
    // Override cursors are stacked, so each set needs its restore; a return added in between would
    // leave the wait cursor on.
    QApplication::restoreOverrideCursor();
}

void TFormMain::AddressAction(int kind)
{
    // Change works on the houses tab only.
    if (kind == 2 && PCMain->currentIndex() != 0)
        return;
    if (!CheckSelection())
        return;
    TFormSectorAddrBase* v = View(PCMain->currentIndex());
    if (!v)
        return;
    // The view's action does the work and the window only picks it. Qt ignores trigger on a
    // disabled action, so a command the view has switched off stays off here too.
    QAction* a = kind == 1 ? v->ActionAdd : kind == 2 ? v->ActionEdit : v->ActionDel;
    if (a)
        a->trigger();
}

void TFormMain::FilterAction(int kind)
{
    // Unlike the address commands, filtering needs no chosen sector and therefore skips
    // CheckSelection.
    TFormSectorAddrBase* v = View(PCMain->currentIndex());
    if (!v)
        return;
    QAction* a = kind == 6 ? v->ActionFilterClear : kind == 7 ? v->ActionFilterRefresh : v->ActionFilterSelect;
    if (a)
        a->trigger();
}

void TFormMain::ChooseLpu()
{
    if (!FDatabase)
        return;
    if (FrLpu->SelectFromDirectory())
        LpuChanged();
}

void TFormMain::ChooseSector()
{
    // The checks repeat what the read-only frame suggests, because F11 reaches this method without
    // passing through the frame.
    if (CBShowAll->isChecked()) {
        TClassCFDialog::ShowWarning(QStringLiteral("Снимите опцию \"Показать все участки\""));
        return;
    }
    if (LpuNpp() <= 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Необходимо выбрать ЛПУ!"));
        return;
    }
    // Remembered to tell afterwards whether another sector was chosen; the views are refreshed
    // only then.
    const QString before = SectorGuid();
    // The sector object must carry the current institution before the directory opens, so that the
    // choice is made among its sectors.
    FrSector->Sector()->Institution()->Assign(Lpu());
    FrSector->SelectFromDirectory();
    // The register may have changed or deleted it: loaded again by its key.
    const QString key = SectorGuid();
    if (key.isEmpty() || !FrSector->SetKey(key))
        FrSector->Clear();
    // Set once more because SetKey and Clear above work on the same sector object.
    FrSector->Sector()->Institution()->Assign(Lpu());
    FrSector->RefreshText();
    if (SectorGuid() != before)
        RefreshViews();
    TabChanged();
}

void TFormMain::ShowAllToggled(bool on)
{
    QPalette p = PanelShowAll->palette();
    // Yellow marks the special mode; switching it off takes the window's normal button colour. The
    // colour shows because BuildWindow turned on autoFillBackground for this panel.
    p.setColor(QPalette::Window, on ? QColor(Qt::yellow) : palette().color(QPalette::Button));
    PanelShowAll->setPalette(p);
    // While all sectors are shown a single choice has no effect on the list, so the frame is
    // locked.
    FrSector->SetReadOnly(on);
    RefreshViews();
}

void TFormMain::LpuChanged()
{
    // Another institution always empties the sector.
    if (FrSector->Sector()->Institution()->NppAsInteger() != LpuNpp() || FrSector->Sector()->Institution()->IsEmpty()) {
        FrSector->SetLpu(LpuNpp());
        FrSector->Clear();
    }
    FrSector->Sector()->Institution()->Assign(Lpu());
    FrSector->RefreshText();
    RefreshViews();
}

// ---- menu commands

bool TFormMain::NeedLpu(const QString& caption, bool error, const QString& text)
{
    // Shows the message itself when nothing is chosen, so a caller simply returns on false.
    if (LpuNpp() > 0)
        return true;
    if (error)
        TClassCFDialog::ShowError(text, caption);
    else
        TClassCFDialog::ShowWarning(text, caption);
    return false;
}

void TFormMain::NOperApplClick()
{
    if (!FDatabase)
        return;
    // The register says itself what is missing (an institution, its sectors).
    RunMAAppl(this, FDatabase, *Lpu());
    RefreshViews();
}

void TFormMain::NOperRegisterClick(const QString& name)
{
    if (!FDatabase || !NeedLpu())
        return;
    // The registers return an object owned by the caller. Here they are opened only for
    // maintenance, so the result is deleted at once; deleting a null pointer after a cancel does
    // nothing.
    if (name == QLatin1String("NOperSector"))
        delete OpenSectorRegister(FDatabase, Lpu(), QString(), true);
    else if (name == QLatin1String("NOperDoctor"))
        delete OpenDoctorRegister(FDatabase, Lpu(), QString(), true);
    else
        delete OpenDeptRegister(FDatabase, Lpu(), QString(), true);
    // The register may have changed or deleted the chosen sector.
    if (!SectorGuid().isEmpty() && !FrSector->SetKey(SectorGuid()))
        FrSector->Clear();
    // The reload or Clear may have altered the sector's institution, and LpuChanged relies on it
    // matching the selected one.
    FrSector->Sector()->Institution()->Assign(Lpu());
    FrSector->RefreshText();
    RefreshViews();
}

void TFormMain::NOperUpLoadClick(int tag)
{
    if (!FDatabase)
        return;
    // Tested before the institution, so a missing archiver is reported whatever is selected.
    if (!FSettings->Check7z(QStringLiteral("Отгрузка файла слияния."))) {
        TClassCFDialog::ShowError(FSettings->Errors().JoinMessages(QStringLiteral("\r\n")), QStringLiteral("Ошибка"));
        return;
    }
    if (!NeedLpu())
        return;
    // Tags 2 and 3 are restricted to fund-holding institutions; tag 1 passes for any chosen one.
    if ((tag == 2 || tag == 3) && !TClassMainInfo::IsFundHolder(FDatabase, LpuNpp())) {
        TClassCFDialog::ShowError(QStringLiteral("Можно отгружать участки только для ЛПУ-фондодержателей!"),
                                  QStringLiteral("Ошибка"));
        return;
    }
    // The progress window lives until the end of this method, so it stays valid during the export.
    // The leading "::" in the call below picks the free function; without it the name would mean
    // this method.
    TFormInfoView info(this);
    ::NOperUpLoadClick(FDatabase, FSettings, LpuNpp(), tag, &info);
    RefreshViews();
}

void TFormMain::NOperLoadClick()
{
    if (!FDatabase || !NeedLpu())
        return;
    RunSectUnion(this, FDatabase, LpuNpp());
    RefreshViews();
}

void TFormMain::NServiceLoadClick()
{
    if (!FDatabase)
        return;
    TFormInfoView info(this);
    ::NServiceLoadClick(FDatabase, &info);
    RefreshViews();
}

void TFormMain::NServiceBackupClick()
{
    if (!FDatabase)
        return;
    QString error;
    bool mustClose = false;
    BackupDatabase(FDatabase, FSettings, error, &mustClose);
    RefreshViews();
    if (mustClose)
        ActionCloseExecute();
}

void TFormMain::NServiceClearClick()
{
    // A database is the sole condition, so the cleanup may be called with institution number 0
    // when none is chosen.
    if (!FDatabase)
        return;
    ::NServiceCleanupClick(FDatabase, LpuNpp());
    RefreshViews();
}

void TFormMain::NServiceSettingsClick()
{
    ShowSettingsDialog(this, FSettings);
    RefreshViews();
}

void TFormMain::NReportClick(int tag)
{
    if (LpuNpp() <= 0) {
        TClassCFDialog::ShowError(QStringLiteral("Не выбрано ЛПУ для отчета!!!"), QStringLiteral("Ошибка"));
        return;
    }
    // Only report 1 is made for a single sector. The others need just the institution, and
    // RunReport gets an empty sector key for them.
    if (tag == 1 && SectorGuid().isEmpty()) {
        TClassCFDialog::ShowError(QStringLiteral("Не выбран участок для отчета!!!"), QStringLiteral("Ошибка"));
        return;
    }
    if (!FDatabase)
        return;
    RunReport(this, FDatabase, tag, tag == 1 ? SectorGuid() : QString(), LpuNpp());
    RefreshViews();
}

void TFormMain::NHelpAttachClick()
{
    ShowApplicationsHelp(this);
}

void TFormMain::NHelpRemoteClick()
{
    QString why;
    if (!TClassCFWin::StartRemoteSupport(FSettings->RemoteSupportProgram(), &why))
        TClassCFDialog::ShowError(why, QStringLiteral("Ошибка"));
}

void TFormMain::SBLpuExistClick()
{
    if (!FDatabase)
        return;
    bool ok = false;
    QString error;
    // Two results are needed: ok tells whether the query worked, and only then does the returned
    // value say whether anything was found. A failed query must not be shown as "nothing entered".
    const bool any = TClassMainInfo::HasSectorsOrApplications(FDatabase, &ok, &error);
    if (!ok) {
        TClassCFDialog::ShowError(error);
        return;
    }
    if (!any) {
        TClassCFDialog::ShowInformation(
            QStringLiteral("Не обнаружено ни одного введенного участка\r\nили заявления ни для одного ЛПУ"));
        return;
    }
    TFormGridView form(this);
    form.setWindowTitle(QStringLiteral("Список ЛПУ с участками"));
    form.SetConnection(FDatabase);
    form.SetFilterVisible(false);
    form.FrGrid->SetQueryText(TClassMainInfo::LpuWithDataQuery());
    form.FrGrid->SetColumns({QStringLiteral("lpunpp"), QStringLiteral("namelpu"), QStringLiteral("cntsect"),
                             QStringLiteral("cntdoct"), QStringLiteral("cntdept"), QStringLiteral("cntaddr"),
                             QStringLiteral("cntappl")});
    form.FrGrid->SetColumnTitles({QStringLiteral("ЛПУ"), QStringLiteral("Наименование ЛПУ"), QStringLiteral("Участков"),
                                  QStringLiteral("Врачей"), QStringLiteral("Подразделений"), QStringLiteral("Адресов"),
                                  QStringLiteral("Заявлений")});
    // Seven widths for the seven columns above, matched by position like the titles.
    form.FrGrid->SetColumnWidths({40, 350, 60, 50, 90, 50, 70});
    form.FrGrid->SetKeyFields({QStringLiteral("lpunpp")});
    form.resize(800, 450);
    if (form.ShowModal() != QDialog::Accepted)
        return;
    bool isInt = false;
    // Without a usable row the text is not a number and the selection stays. Choosing the
    // institution already selected also ends here, which spares a refresh.
    const int chosen = form.FieldByName(QStringLiteral("lpunpp")).AsString().toInt(&isInt);
    if (!isInt || chosen == LpuNpp())
        return;
    FrLpu->SetKey(chosen);
    // Called after the new key is set, so that a sector of the former institution is cleared and
    // the views are refreshed.
    LpuChanged();
}

// ---- closing

void TFormMain::ActionCloseExecute()
{
    // Going through close() runs closeEvent, which saves the selection; the menu item, the button
    // and a required restart all use this path.
    close();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    SaveSelection();
    TFormBase::closeEvent(event);
}

void TFormMain::changeEvent(QEvent* event)
{
    TFormBase::changeEvent(event);
    // Restored from the minimised state: every open window of the program is
    // shown normally again.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops)
            if (w != this && w->isMinimized())
                w->showNormal();
    }
}
