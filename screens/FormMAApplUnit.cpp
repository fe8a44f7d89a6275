/*
 * Shows the list of attachment and detachment applications of one institution in a filterable grid
 * and runs the commands that act on it: add, edit, delete, mark, assign a sector, change date or
 * type, export and merge. The connection must be set first, then the institution, and only then
 * may the window be shown, because the grid's query takes the institution's number once, at its
 * first setup. Bulk commands collect the guids of the selected rows, ask for confirmation, run one
 * parameterised statement per guid in a single transaction and report how many rows were changed
 * and how many refused. Commands that get past their checks and questions end by applying the
 * filters again, so the grid is re-read from the database. The free functions at the end check
 * that the window may open, build the help text and drive the export with its log window.
 */
#include "FormMAApplUnit.h"

#include "ApplExportUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "FormApplUnionUnit.h"
#include "FormInfoViewUnit.h"
#include "FormMAApplEditUnit.h"
#include "FormSectorReestrUnit.h"
#include "FormSelectPeriodUnit.h"
#include "FrameSelectSecTypeUnit.h"
#include "TransactionGuardUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kSection = QStringLiteral("Forms");
// Holds the widths as one comma-separated string in the order of ColumnFields. SetupGrid and
// SaveSettings share this key, so a new name would make widths already stored be ignored.
const QString kWidths = QStringLiteral("MAAppl.GW");
const QString kFilterIndex = QStringLiteral("MAAppl.FilterIndex");
const QString kGo = QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
const QString kProcessFailed = QStringLiteral("Ошибка при обработке данных!!!");

// Whole years from the birth date to today: whole months divided by 12.
const char* const kAge =
    "(((extract(year from current_date)-extract(year from t.dr))*12+extract(month from current_date)-"
    "extract(month from t.dr)-case when extract(day from current_date)<extract(day from t.dr) then 1 else 0 "
    "end)/12)";

// The expression reads t.dr, so a query that uses it must give ma_appl the alias t. Born
// 15.03.2000 and seen on 14.03.2018 it gives (18*12 + 0 - 1)/12 = 215/12 = 17, as integer division
// drops the rest; one day later it gives 216/12 = 18. A null birth date makes the whole result
// null.
QString ageSql()
{
    return QString::fromUtf8(kAge);
}

// Neither takes the focus nor becomes the dialog's automatic default button. A click therefore
// leaves the keyboard in the grid or the search field, and Enter there does not press a command by
// accident.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* action(QWidget* owner, const QString& name, const QString& text, const QKeySequence& key = {})
{
    auto* a = new QAction(text, owner);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // A shortcut works only while its action belongs to a widget of the window; being the parent
    // object alone is not enough. Without this call F1 to F4 would do nothing.
    owner->addAction(a);
    return a;
}
} // namespace

// ---- the list ----

QStringList TFormMAAppl::ColumnFields()
{
    // These are the select aliases of BaseSql. The list runs parallel to ColumnTitleTexts and
    // DefaultWidths, 22 entries each, so a column must be added, moved or removed in all three at
    // the same position. Such a change also affects saved widths: a stored list of another length
    // is dropped, while a mere swap would give the two columns each other's width.
    return {"status",  "stname",    "rtypename", "fam",      "im",        "ot",   "wname", "dr",
            "age",     "docname_s", "spolis",    "npolis",   "d_at",      "n_at", "cmt",   "doct_name",
            "dept_id", "dateins",   "dateoper",  "filename", "numexport", "guid"};
}

QStringList TFormMAAppl::ColumnTitleTexts()
{
    return {"ST",       "Участок",   "Тип",      "Фамилия", "Имя",         "Отчество", "Пол",     "ДР",
            "Возр",     "Тип плс",   "С-я плс",  "№ плс",   "Дата заяв-я", "№ заяв",   "Заметка", "Врач",
            "№ Подр-я", "Добавлено", "Изменено", "Файл",    "Выгрузок",    "GUID"};
}

QList<int> TFormMAAppl::DefaultWidths()
{
    return {25, 140, 25, 140, 120, 140, 30, 70, 40, 85, 45, 110, 70, 60, 100, 140, 60, 100, 100, 120, 60, 100};
}

// Left joins keep an application in the list even when its policy type, sector or doctor is not
// found. A column named colorbrush_ plus a field name carries the colour for that field's cell,
// and null means no special colour. The statement has to end in its where clause, because the
// filters are appended as " and ..." conditions. For the age cell, a person of 17 with a sector of
// atp 0 is coloured, as is one of 18 with atp 1; atp 2 suits both.
QString TFormMAAppl::BaseSql()
{
    const QString age = ageSql();
    return QStringLiteral(
               "select t.status, case when coalesce(t.idsect,0)>0 then coalesce(st.nameshort,'') || ' № ' || "
               "t.idsect || ' (ВК:' || case s.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' "
               "else 'Неизв!' end || ')' else '' end stname, case when t.rtype=2 then 'О' else 'П' end rtypename, "
               "t.fam, t.im, t.ot, case when t.w=0 then 'Ж' else 'М' end wname, t.dr, ") +
           age +
           QStringLiteral(
               " age, f.docname_s, t.spolis, t.npolis, t.d_at, t.n_at, t.cmt, d.dlabel doct_name, s.dept_id, "
               "t.dateins, t.dateoper, t.filename, t.numexport, t.guid, "
               "case when t.status=0 then 'clYellow' else 'clMoneyGreen' end colorbrush_status, "
               "case when t.rtype=2 then '$025654D5' end colorbrush_rtypename, "
               "case when coalesce(t.idsect,0)<=0 then 'clSkyBlue' when s.guid is null then 'clBlue' end "
               "colorbrush_stname, "
               "case when s.atp is not null and ((") +
           age + QStringLiteral(">=18 and s.atp=1) or (") + age +
           QStringLiteral("<18 and s.atp=0)) then '$026464E9' end colorbrush_age "
                          "from ma_appl t left join ff_f008 f on f.iddoc=t.vpolis "
                          "left join ma_sectype st on st.sectype_id=t.sectype_id "
                          "left join ma_sector s on s.lpunpp=t.lpunpp and s.sectype_id=t.sectype_id and "
                          "s.idsect=t.idsect "
                          "left join ma_doct_v d on d.lpunpp=s.lpunpp and d.ss=s.doct_ss "
                          "where t.lpunpp=:lpunpp");
}

// Explains the colours that the colorbrush_ columns of BaseSql produce, so the two have to be
// changed together.
QString TFormMAAppl::LegendText()
{
    return QStringLiteral("\"ST\" Желтый - необраб-е (неотправл-е) записи. \"Тип\" Красный - записи об откреп-ях. "
                          "\"Участок\" синий - участок не найден в списке участков. \"Возр\" красный - не "
                          "соответствие возрастной категории участка.");
}

// Builds the window around the grid, filter and button panel of the base class, which must already
// have a vertical box layout. FLpu belongs to this object and is deleted in the destructor. No
// data is read here, since there is no connection yet.
TFormMAAppl::TFormMAAppl(QWidget* parent) : TFormGridView(parent), FLpu(new TClassLpu)
{
    SetVersion(QStringLiteral("TFormMAAppl"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\30.12.2026"));
    setObjectName(QStringLiteral("FormMAAppl"));
    setWindowTitle(QStringLiteral("Подача заявок о прикреплении"));
    resize(1180, 700);
    Settings = TClassMainSettings::Instance();
    FLpu->SetQueryVariant(1);
    OkNeedsData = false;

    auto* main = qobject_cast<QVBoxLayout*>(layout());
    LabelLpu = new QLabel(this);
    LabelLpu->setObjectName(QStringLiteral("LabelLpu"));
    LabelLpu->setStyleSheet(QStringLiteral("font-weight: bold; color: navy; padding: 3px;"));
    main->insertWidget(0, LabelLpu);
    LabelLegend = new QLabel(LegendText(), this);
    LabelLegend->setObjectName(QStringLiteral("LabelLegend"));
    LabelLegend->setWordWrap(true);
    LabelLegend->setStyleSheet(QStringLiteral("padding: 2px;"));
    // The position is looked up instead of fixed, because inserting LabelLpu at the top has
    // already moved the later items down by one.
    main->insertWidget(main->indexOf(PanelBottom), LabelLegend);
    {
        QPalette p = FrGrid->FrameGrid->palette();
        p.setColor(QPalette::Base, QColor(223, 237, 223));
        FrGrid->FrameGrid->setPalette(p);
    }
    BuildFilterPanel();

    // The command buttons take the place of OK.
    BBOK->hide();
    BBClose->setText(QStringLiteral("Закрыть (Esc)"));
    ActionClose->setText(QStringLiteral("Закрыть (Esc)"));
    auto* bl = qobject_cast<QHBoxLayout*>(PanelBottom->layout());
    BBAdd = button(QStringLiteral("BBAdd"), QStringLiteral("Добавить(F2)"), PanelBottom);
    BBEdit = button(QStringLiteral("BBEdit"), QStringLiteral("Изменить(F4)"), PanelBottom);
    BBDel = button(QStringLiteral("BBDel"), QStringLiteral("Удалить(F3)"), PanelBottom);
    BBOper = button(QStringLiteral("BBOper"), QStringLiteral("Операции"), PanelBottom);
    BBHelp = button(QStringLiteral("BBHelp"), QStringLiteral("Справка(F1)"), PanelBottom);
    int at = 0;
    // Inserting at 0, 1, 2 and so on puts the commands before whatever the panel already holds, in
    // the order listed, so the close button stays after them.
    for (QPushButton* b : {BBAdd, BBEdit, BBDel, BBOper, BBHelp})
        bl->insertWidget(at++, b);

    ActionAdd = action(this, QStringLiteral("ActionAdd"), QStringLiteral("Добавить(F2)"), QKeySequence(Qt::Key_F2));
    ActionEdit = action(this, QStringLiteral("ActionEdit"), QStringLiteral("Изменить(F4)"), QKeySequence(Qt::Key_F4));
    ActionDel = action(this, QStringLiteral("ActionDel"), QStringLiteral("Удалить(F3)"), QKeySequence(Qt::Key_F3));
    ActionHelp = action(this, QStringLiteral("ActionHelp"), QStringLiteral("Справка(F1)"), QKeySequence(Qt::Key_F1));
    connect(ActionAdd, &QAction::triggered, this, [this] { ActionAddExecute(1); });
    connect(ActionEdit, &QAction::triggered, this, [this] { ActionAddExecute(2); });
    connect(ActionDel, &QAction::triggered, this, [this] { ActionDelExecute(); });
    connect(ActionHelp, &QAction::triggered, this, [this] { ActionHelpExecute(); });
    // Buttons trigger the actions instead of calling the methods, so a click and its function key
    // take the same path.
    connect(BBAdd, &QPushButton::clicked, ActionAdd, &QAction::trigger);
    connect(BBEdit, &QPushButton::clicked, ActionEdit, &QAction::trigger);
    connect(BBDel, &QPushButton::clicked, ActionDel, &QAction::trigger);
    connect(BBHelp, &QPushButton::clicked, ActionHelp, &QAction::trigger);
    // Enter and a double click change the current row.
    disconnect(FrGrid, &TFrameEhGrid4DS::RowActivated, this, nullptr);
    // Has to follow the disconnect above, which drops all connections of this signal to the form
    // and would remove this one too.
    connect(FrGrid, &TFrameEhGrid4DS::RowActivated, this, [this](int) { ActionAddExecute(2); });
    // Hiding the OK button does not disable its action. Cutting the action's connections to the
    // form keeps its shortcut from running the base class's handling.
    disconnect(ActionOK, nullptr, this, nullptr);

    PMOper = new QMenu(this);
    PMOper->setObjectName(QStringLiteral("PMOper"));
    auto item = [this](const QString& name, const QString& text, std::function<void()> fn) {
        QAction* a = PMOper->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    NOperMark0 = item(QStringLiteral("NOperMark0"), QStringLiteral("Пометить как необработанные"),
                      [this] { NOperMark0Click(0); });
    NOperMark1 =
        item(QStringLiteral("NOperMark1"), QStringLiteral("Пометить как обработанные"), [this] { NOperMark0Click(1); });
    PMOper->addSeparator();
    NOperSector = item(QStringLiteral("NOperSector"), QStringLiteral("Проставить участок для выделенных"),
                       [this] { NOperSectorClick(); });
    NOperChangeDA = item(QStringLiteral("NOperChangeDA"), QStringLiteral("Сменить дату заявления у выделенных"),
                         [this] { NOperChangeDAClick(); });
    NOperRType2 =
        item(QStringLiteral("NOperRType2"), QStringLiteral("Сменить тип заявки на \"Открепление\" у выделенных"),
             [this] { NOperRType2Click(); });
    PMOper->addSeparator();
    NOper2FomsMerge =
        item(QStringLiteral("NOper2FomsMerge"), QStringLiteral("Отгрузить заявления в файл для слияния (не в ФОМС!)"),
             [this] { NOper2FomsClick(2); });
    NOperLoad = item(QStringLiteral("NOperLoad"), QStringLiteral("Загрузить данные по заявлениям из файла слияния"),
                     [this] { NOperLoadClick(); });
    PMOper->addSeparator();
    NOper2Foms = item(QStringLiteral("NOper2Foms"), QStringLiteral("Выгрузить в файл для отправки в ФОМС"),
                      [this] { NOper2FomsClick(1); });
    BBOper->setMenu(PMOper);

    // The three dialogs are reached through replaceable function members, so a caller can supply
    // another way to pick a sector, ask for a date or run the editor. The commands test them
    // before use, and an empty one acts like a cancelled dialog.
    PickSector = [this] { return PickSectorFromRegister(); };
    AskDate = [this] { return AskDateDialog(); };
    // Every input of the editor must be set before ShowModal. An empty guid means a new
    // application. The editor lives only for the length of this call, and its result tells
    // ActionAddExecute whether to re-read the list.
    RunEditor = [this](int lpunpp, const QString& guid, bool allowChange) {
        TFormMAApplEdit editor(this);
        editor.SetConnection(FDb);
        editor.Settings = Settings;
        editor.Lpunpp = lpunpp;
        editor.ApplGuid = guid;
        editor.AllowChange = allowChange;
        return editor.ShowModal();
    };
}

TFormMAAppl::~TFormMAAppl()
{
    delete FLpu;
}

// Must come before SetLpu, which loads through FLpu's connection. If the component is not a
// TFbDatabase the cast gives null, and FDb and FLpu are left without a database.
void TFormMAAppl::SetConnection(TComponent* connection)
{
    TFormGridView::SetConnection(connection);
    FDb = dynamic_cast<TFbDatabase*>(connection);
    FLpu->SetConnection(FDb);
}

bool TFormMAAppl::SetLpu(int lpunpp)
{
    // Cleared first, so that a failed load leaves 0 and not the previous institution. Deleting,
    // exporting and loading refuse to run while it is 0.
    FLpunpp = 0;
    if (lpunpp <= 0 || !FLpu->LoadByNpp(lpunpp))
        return false;
    FLpunpp = FLpu->NppAsInteger();
    TClassLpu parent;
    parent.SetQueryVariant(1);
    parent.SetConnection(FDb);
    // The parent institution is loaded only for its name in the caption. When there is none, or it
    // cannot be loaded, the name stays empty and the method still succeeds.
    const QString parentName = !FLpu->NppPrev.isEmpty() && parent.LoadByNpp(FLpu->NppPrev) ? parent.Name : QString();
    LabelLpu->setText(QStringLiteral(" ") + parentName + QStringLiteral(", ") + FLpu->Name + QStringLiteral(", код ") +
                      FLpu->Npp);
    return true;
}

// Creates the extra criteria and places them in two rows of the filter's advanced panel. The
// widgets only hold values here; ApplyFilters turns them into conditions.
void TFormMAAppl::BuildFilterPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelFilterAppl"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 2, 4, 2);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    auto label = [panel](const QString& text) { return new QLabel(text, panel); };
    CBStatus = new QComboBox(panel);
    CBStatus->setObjectName(QStringLiteral("CBStatus"));
    // The position carries the meaning: ApplyFilters subtracts 1 to get the status, so entry 1
    // selects status 0 and entry 2 status 1. The blank first entry switches the criterion off, and
    // inserting another entry before these would shift the codes.
    CBStatus->addItems({QString(), QStringLiteral("Необработанные"), QStringLiteral("Отправлены в файл")});
    CBRType = new QComboBox(panel);
    CBRType->setObjectName(QStringLiteral("CBRType"));
    // Here the position is itself the rtype value, 1 for attachment and 2 for detachment, with no
    // subtraction as for the status.
    CBRType->addItems({QString(), QStringLiteral("Заявка о прикреплении"), QStringLiteral("Заявка об откреплении")});
    EditFile = new QLineEdit(panel);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    // The signal textEdited comes from the user's typing and not from setText, so changing the
    // text inside the handler does not call it again. Since setText moves the cursor to the end,
    // the old position is put back; otherwise typing in the middle of a name would jump.
    connect(EditFile, &QLineEdit::textEdited, EditFile, [this](const QString& t) {
        const int pos = EditFile->cursorPosition();
        EditFile->setText(t.toUpper());
        EditFile->setCursorPosition(pos);
    });
    FrDAt = new TFrameSelectDatePeriod(panel);
    FrDAt->setObjectName(QStringLiteral("FrDAt"));
    FrSecType = new TFrameSelectSecType(panel);
    FrSecType->setObjectName(QStringLiteral("FrSecType"));
    EditIdSect = new QLineEdit(panel);
    EditIdSect->setObjectName(QStringLiteral("EditIdSect"));
    EditIdSect->setMaxLength(3);
    EditIdSect->setFixedWidth(40);
    // Keeps digits and drops the rest, also from pasted text: "1a2" becomes "12". With at most
    // three characters the number cannot exceed 999, so the later conversion to int cannot
    // overflow.
    connect(EditIdSect, &QLineEdit::textEdited, EditIdSect, [this](const QString& t) {
        QString digits;
        for (QChar c : t)
            if (c.isDigit())
                digits.append(c);
        if (digits != t)
            EditIdSect->setText(digits);
    });
    BBPickSector = new QPushButton(QStringLiteral("..."), panel);
    BBPickSector->setObjectName(QStringLiteral("BBPickSector"));
    BBPickSector->setFixedWidth(28);
    BBPickSector->setAutoDefault(false);
    // Picking a sector fills both the type and the number, because a sector number is looked up
    // together with its type. A cancelled choice or a sector that cannot be loaded leaves the
    // criteria as they were. The handler does not call ApplyFilters itself.
    connect(BBPickSector, &QPushButton::clicked, this, [this] {
        const QString guid = PickSector ? PickSector() : QString();
        TClassSector s;
        s.SetConnection(FDb);
        if (guid.isEmpty() || !s.LoadByGuid(guid))
            return;
        // The type must be assigned before ShowCurrent, which shows the frame's current type, and
        // SelectedTypeId is later read from that frame.
        FrSecType->SectorType()->Assign(s.SectorType());
        FrSecType->ShowCurrent();
        EditIdSect->setText(QString::number(s.Number));
    });
    EditCmt = new QLineEdit(panel);
    EditCmt->setObjectName(QStringLiteral("EditCmt"));
    CBSectPresence = new QComboBox(panel);
    CBSectPresence->setObjectName(QStringLiteral("CBSectPresence"));
    // ApplyFilters goes by the position: 1 finds applications without a complete sector, 2 those
    // whose sector number is not in the institution's register.
    CBSectPresence->addItems({QString(), QStringLiteral("Не указан участок"),
                              QStringLiteral("Указанного участка нет в реестре участков ЛПУ")});

    g->addWidget(label(QStringLiteral("Статус:")), 0, 0);
    g->addWidget(CBStatus, 0, 1);
    g->addWidget(label(QStringLiteral("Тип:")), 0, 2);
    g->addWidget(CBRType, 0, 3);
    g->addWidget(label(QStringLiteral("Файл:")), 0, 4);
    g->addWidget(EditFile, 0, 5);
    FrDAt->SetLabel(QStringLiteral("Дата заявл-я:"));
    g->addWidget(FrDAt, 0, 6, 1, 2);
    FrSecType->SetLabel(QStringLiteral("Тип участка:"));
    g->addWidget(FrSecType, 1, 0, 1, 2);
    g->addWidget(label(QStringLiteral("№ участка:")), 1, 2);
    auto* sect = new QHBoxLayout;
    sect->addWidget(EditIdSect);
    sect->addWidget(BBPickSector);
    sect->addStretch(1);
    g->addLayout(sect, 1, 3);
    g->addWidget(label(QStringLiteral("Заметка:")), 1, 4);
    g->addWidget(EditCmt, 1, 5);
    g->addWidget(label(QStringLiteral("Наличие участков:")), 1, 6);
    g->addWidget(CBSectPresence, 1, 7);
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
    for (QWidget* w : {static_cast<QWidget*>(EditFile), static_cast<QWidget*>(EditCmt)})
        w->setMinimumWidth(160);
    // Has to come after the widgets are placed, since the height is taken from the finished
    // layout; earlier it would be that of an empty panel.
    panel->setFixedHeight(panel->sizeHint().height());
    FrFilter->SetAdvancedPanel(panel);
    FrFilter->SetAdvancedCheckBox(false);
    connect(FrFilter->ActClearFilter, &QAction::triggered, this, [this] { ClearFilters(); });
}

// Runs once, from whichever of FormShow and ApplyFilters comes first; later calls return at once.
// The institution's number is bound here, so SetLpu must have succeeded before, and calling it
// afterwards would not change the rows shown.
void TFormMAAppl::SetupGrid()
{
    if (FGridSet)
        return;
    FGridSet = true;
    // The captions, the field entries and the modes are parallel lists of four. The position in
    // them is also what gets saved as the filter index, so a new order would give a saved index
    // another meaning.
    FrFilter->SetCaptions({QStringLiteral("По ФИО"), QStringLiteral("По номеру полиса"),
                           QStringLiteral("По дате заявления"), QStringLiteral("По GUID заявления")});
    FrFilter->SetFieldEntries({QStringLiteral("<F1>t.fam</F1><F2>t.im</F2><F3>t.ot</F3>"), QStringLiteral("t.npolis"),
                               QStringLiteral("t.d_at"), QStringLiteral("t.guid")});
    FrFilter->SetModes(
        {QStringLiteral("TRIO"), QStringLiteral("EQUAL"), QStringLiteral("EQUAL"), QStringLiteral("LIKE")});
    FrGrid->SetQueryText(BaseSql());
    FrGrid->SetQueryParam(QStringLiteral("lpunpp"), FLpunpp);
    FrGrid->SetKeyFields({QStringLiteral("guid")});
    FrGrid->SetRowColoring(true);
    FrGrid->SetColumns(ColumnFields());
    FrGrid->SetColumnTitles(ColumnTitleTexts());
    QList<int> widths = DefaultWidths();
    if (Settings) {
        const QStringList saved =
            Settings->GetSectionParam(kSection, kWidths).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Saved widths are taken as a whole or not at all. For "25,140,0,..." the loop stops at
        // the third value with two widths read, 2 differs from 22, and the defaults stay in force.
        if (saved.size() == widths.size()) {
            QList<int> read;
            for (const QString& w : saved) {
                bool ok = false;
                const int v = w.trimmed().toInt(&ok);
                if (!ok || v <= 0)
                    break;
                read.append(v);
            }
            if (read.size() == widths.size())
                widths = read;
        }
        bool ok = false;
        const int index = Settings->GetSectionParam(kSection, kFilterIndex).toInt(&ok);
        // The upper limit 4 is the number of entries given to the filter above and has to grow
        // with them. An absent setting fails the conversion and leaves the filter's own choice.
        if (ok && index >= 0 && index < 4)
            FrFilter->SetFieldIndex(index);
    }
    FrGrid->SetColumnWidths(widths);

    // The connection comes first because LoadTypes reads the sector types through it.
    FrSecType->SetConnection(FDb);
    FrSecType->LoadTypes();
}

void TFormMAAppl::FormShow()
{
    SetupGrid();
    // Set before the base class shows the window, so that the first load is left to ApplyFilters,
    // which runs the query with the conditions already in place.
    RunOnShow = false;
    TFormGridView::FormShow();
    ApplyFilters();
    FrFilter->EditFind->setFocus(Qt::OtherFocusReason);
}

// Translates the criteria into eight numbered where slots, 0 to 7, and then runs the query once. A
// slot whose criterion is off is cleared, so nothing stays behind from an earlier call. Values
// travel as named parameters and are never pasted into the SQL text.
void TFormMAAppl::ApplyFilters()
{
    SetupGrid();
    // Automatic re-running is off while the slots change; otherwise the grid could query up to
    // eight times with half-built conditions.
    FrGrid->AutoReRun = false;
    // An empty text switches the slot off, and the values passed with it are then ignored. That is
    // why callers may pass status - 1 = -1 when no status is chosen.
    auto slot = [this](int index, const QString& text, const QVariantList& values = {}, const QStringList& names = {}) {
        if (text.isEmpty())
            FrGrid->ClearWhereStatements(QList<int>{index});
        else
            FrGrid->SetWhereStatement(index, text, values, names);
    };
    // Creates the missing slots as empty ones, so that the indexes 0 to 7 exist before they are
    // set or cleared by number.
    if (FrGrid->WhereStatementCount() < 8)
        for (int i = FrGrid->WhereStatementCount(); i < 8; ++i)
            FrGrid->SetWhereStatement(i, QString());
    const int status = CBStatus->currentIndex();
    slot(0, status > 0 ? QStringLiteral(" and t.status=:fst") : QString(), {status - 1}, {QStringLiteral("fst")});
    const int rtype = CBRType->currentIndex();
    slot(1, rtype > 0 ? QStringLiteral(" and t.rtype=:frt") : QString(), {rtype}, {QStringLiteral("frt")});
    // The cleaned text is written back to the field, so the user sees exactly what is compared.
    // The file name has to match as a whole, with case ignored through upper on the column.
    EditFile->setText(EditFile->text().trimmed().toUpper());
    slot(2, EditFile->text().isEmpty() ? QString() : QStringLiteral(" and upper(t.filename)=:ffile"),
         {EditFile->text()}, {QStringLiteral("ffile")});
    // The period ends before the day after its last day.
    slot(3, FrDAt->IsEmpty() ? QString() : QStringLiteral(" and t.d_at>=:fdfrom and t.d_at<:fdto"),
         {FrDAt->Start, FrDAt->EndExclusive}, {QStringLiteral("fdfrom"), QStringLiteral("fdto")});
    const int type = FrSecType->SelectedTypeId();
    slot(4, type > 0 ? QStringLiteral(" and t.sectype_id=:fsectype") : QString(), {type}, {QStringLiteral("fsectype")});
    // Empty text does not convert, so numOk is false and the condition is left out. A typed 0 does
    // convert and searches for idsect = 0.
    bool numOk = false;
    const int idsect = EditIdSect->text().toInt(&numOk);
    slot(5, numOk ? QStringLiteral(" and t.idsect=:fidsect") : QString(), {idsect}, {QStringLiteral("fidsect")});
    EditCmt->setText(EditCmt->text().trimmed());
    // Firebird's containing finds the text anywhere in the note, so "спр" also finds "по справке".
    slot(6, EditCmt->text().isEmpty() ? QString() : QStringLiteral(" and upper(t.cmt) containing :fcmt"),
         {EditCmt->text().toUpper()}, {QStringLiteral("fcmt")});
    const int presence = CBSectPresence->currentIndex();
    // The two choices can overlap. A row with idsect 5 and a null sectype_id lacks its type, so
    // choice 1 finds it; its comparison with the register is never true, so no sector matches and
    // choice 2 finds it as well.
    slot(7, presence == 1   ? QStringLiteral(" and (coalesce(t.sectype_id,0)<=0 or coalesce(t.idsect,0)<=0)")
            : presence == 2 ? QStringLiteral(" and t.idsect>0 and not exists (select * from ma_sector x where "
                                             "x.lpunpp=t.lpunpp and x.sectype_id=t.sectype_id and "
                                             "x.idsect=t.idsect)")
                            : QString());
    // Switched back on before the last call, so that later changes in the grid behave as usual
    // again.
    FrGrid->AutoReRun = true;
    FrFilter->ApplyWhere(FrFilter->BuildFilter(false));
}

// Resets the criteria first and calls ApplyFilters once at the end, so there is one query and not
// one per field. Combo position 0 is the blank "no condition" entry.
void TFormMAAppl::ClearFilters()
{
    CBStatus->setCurrentIndex(0);
    CBRType->setCurrentIndex(0);
    EditFile->clear();
    FrDAt->Clear();
    FrSecType->ResetSelection();
    EditIdSect->clear();
    EditCmt->clear();
    CBSectPresence->setCurrentIndex(0);
    FrFilter->SetSearchText(QString());
    ApplyFilters();
}

// Commands work with guids and not with row positions, so a selection still means the same
// applications when the list is re-read. Without data the result is an empty list.
QStringList TFormMAAppl::SelectedGuids()
{
    QStringList guids;
    if (!FrGrid->HasData())
        return guids;
    for (const QVariantList& row : FrGrid->GetSelectedValues({QStringLiteral("guid")}))
        if (!row.isEmpty())
            guids.append(row.first().toString());
    return guids;
}

// Any answer other than Yes counts as a refusal, so closing the dialog changes nothing.
bool TFormMAAppl::ConfirmYesNo(const QString& text, const QString& caption)
{
    return TClassCFDialog::MessageBox(text, caption, mbYes | mbNo, mkConfirmation) == mbYes;
}

// Runs one statement per guid in a single transaction, all or nothing. It returns the number of
// rows changed, or -1 after a rollback, when the error has already been shown; callers therefore
// only test for n >= 0. The SQL must contain :guid. A row that fails the statement's own
// conditions is no error but is simply not counted: of 5 guids with 2 already exported, a delete
// returns 3. An empty list returns 0.
int TFormMAAppl::ExecForGuids(const QString& sql, const QStringList& guids, const QVariantList& values,
                              const QStringList& names, const QString& failText)
{
    TClassConnectionIB q(FDb);
    TTransactionGuard guard(&q, TTransactionGuard::CommitFirst);
    q.SetSQL(sql);
    qint64 changed = 0;
    bool ok = guard.Started();
    for (const QString& guid : guids) {
        if (!ok)
            break;
        // Values and names are matched by position, so the guid is appended last to both lists.
        q.SetParams(values + QVariantList{guid}, names + QStringList{QStringLiteral("guid")});
        ok = q.Execute();
        if (ok)
            changed += q.RecordCount(false);
    }
    q.Close();
    // A failed commit also falls through to the rollback and the message, so a count is returned
    // only for changes that were really stored.
    if (ok && guard.Commit())
        return int(changed);
    guard.Rollback();
    TClassCFDialog::ShowError(failText, QStringLiteral("Ошибка"));
    return -1;
}

// The rejected number is the difference: 5 selected and 3 changed gives 2. This holds because a
// guid stands for one row. The text is also kept in FLastSummary, so it can be read after the
// dialog has closed.
void TFormMAAppl::Summary(int selected, int changed, const QString& middle, const QString& caption)
{
    FLastSummary = QStringLiteral("Выделено записей:  ") + QString::number(selected) + QStringLiteral("\r\n") + middle +
                   QString::number(changed) + QStringLiteral("\r\n") + QStringLiteral("Отклонено записей: ") +
                   QString::number(selected - changed);
    TClassCFDialog::ShowInformation(FLastSummary, caption);
}

// ---- commands ----

void TFormMAAppl::ActionAddExecute(int tag)
{
    // Tag 2 opens the current row, not the whole selection; any other tag leaves the guid empty,
    // which means a new application.
    QString guid;
    bool allow = true;
    if (tag == 2) {
        if (!FrGrid->HasData())
            return;
        guid = FrGrid->FieldByName(QStringLiteral("guid")).AsString();
        // Only status 0, not yet processed, may be changed. An application with another status
        // still opens, but with changes disallowed.
        allow = FrGrid->FieldByName(QStringLiteral("status")).AsInteger() == 0;
    }
    // The list is re-read only when the editor closed with OK; after a cancel the rows and the
    // current position stay untouched.
    if (RunEditor && RunEditor(FLpunpp, guid, allow) == QDialog::Accepted)
        ApplyFilters();
}

void TFormMAAppl::ActionDelExecute()
{
    if (!FrGrid->HasData() || FLpunpp <= 0)
        return;
    const QStringList guids = SelectedGuids();
    if (!ConfirmYesNo(QStringLiteral("Удалить можно только записи,\r\nпомеченные как необработанные.\r\nВыбрано "
                                     "заявлений для удаления: ") +
                          QString::number(guids.size()) + QStringLiteral("\r\n") + kGo,
                      QStringLiteral("Удаление")))
        return;
    // The condition status=0 is checked by the database at the moment of deletion, not from the
    // grid. An application exported meanwhile at another workstation is kept and counted as
    // rejected.
    const int n = ExecForGuids(QStringLiteral("delete from ma_appl where status=0 and guid=:guid"), guids, {}, {},
                               QStringLiteral("Ошибка при удалении данных!!!"));
    if (n >= 0)
        Summary(guids.size(), n, QStringLiteral("Удалено записей:   "), QStringLiteral("Информация"));
    ApplyFilters();
}

// Tag 0 reopens applications, any other tag marks them as processed. Just the status changes; the
// file name and the export count stay in the row.
void TFormMAAppl::NOperMark0Click(int tag)
{
    if (!FrGrid->HasData())
        return;
    const QStringList guids = SelectedGuids();
    const QString text =
        tag == 0 ? QStringLiteral("Выбранные записи будут помечены как\r\nнеобработанные. Их можно будет править,\r\n"
                                  "удалять и формировать в файл для ФОМС.\r\nВыбрано заявлений: ")
                 : QStringLiteral("Выбранные записи будут помечены как\r\nобработанные. Их НЕЛЬЗЯ будет править,\r\n"
                                  "удалять и формировать в файл для ФОМС.\r\nОни считаются отработанными и "
                                  "неактивными.\r\nВыбрано заявлений: ");
    if (!ConfirmYesNo(text + QString::number(guids.size()) + QStringLiteral("\r\n") + kGo, QStringLiteral("Пометить")))
        return;
    // Each statement asks for the opposite status, so rows already in the wanted state are not
    // touched and appear as rejected in the summary.
    const int n = ExecForGuids(tag == 0 ? QStringLiteral("update ma_appl set status=0 where status=1 and guid=:guid")
                                        : QStringLiteral("update ma_appl set status=1 where status=0 and guid=:guid"),
                               guids, {}, {}, kProcessFailed);
    if (n >= 0)
        Summary(guids.size(), n, QStringLiteral("Помечено записей:  "), QStringLiteral("Информация"));
    ApplyFilters();
}

// Assigns one sector to the selected applications. The sector is picked and loaded before the
// question, because its type and number appear in the text, and its age category goes into the
// statement. The three conditions shown to the user are enforced in the where clause, row by row.
void TFormMAAppl::NOperSectorClick()
{
    if (!FrGrid->HasData())
        return;
    const QString guid = PickSector ? PickSector() : QString();
    TClassSector s;
    s.SetConnection(FDb);
    if (guid.isEmpty() || !s.LoadByGuid(guid))
        return;
    const QStringList guids = SelectedGuids();
    const QString text =
        QStringLiteral("Выбрано заявлений: ") + QString::number(guids.size()) + QStringLiteral("\r\n") +
        QStringLiteral("Выбран участок: ") + s.SectorType()->Name + QStringLiteral(" № ") + QString::number(s.Number) +
        QStringLiteral("\r\n") + QStringLiteral("Прикрепление будет осуществлено при условиях:") +
        QStringLiteral("\r\n") + QStringLiteral("1) Заявление является необработанным(ST=0)") + QStringLiteral("\r\n") +
        QStringLiteral("2) Заявление не является откреплением") + QStringLiteral("\r\n") +
        QStringLiteral("3) Возрастная категория участка подходит для застрах-го") + QStringLiteral("\r\n") + kGo;
    if (!ConfirmYesNo(text, QStringLiteral("Пометить")))
        return;
    const QString age = ageSql();
    // The age test refuses an adult of 18 or more for atp 1 and a person under 18 for atp 0; atp 2
    // accepts both. The "dr is not null" part lets an application without a birth date through: it
    // makes the bracket false and its negation true, whereas a null age alone would give null and
    // refuse the row. The name :atp occurs twice but is bound once, and the cast fixes its type.
    const QString sql = QStringLiteral("update ma_appl t set t.sectype_id=:sectype, t.idsect=:idsect where "
                                       "t.status=0 and t.rtype=1 and t.guid=:guid and not (t.dr is not null and ((") +
                        age + QStringLiteral(">=18 and cast(:atp as integer)=1) or (") + age +
                        QStringLiteral("<18 and cast(:atp as integer)=0)))");
    // The order of the values must follow the order of the names below; the guid is added by
    // ExecForGuids.
    const int n =
        ExecForGuids(sql, guids, {s.SectorType()->TypeIdAsInteger(), s.Number, s.AgeCategory},
                     {QStringLiteral("sectype"), QStringLiteral("idsect"), QStringLiteral("atp")}, kProcessFailed);
    if (n >= 0)
        Summary(guids.size(), n, QStringLiteral("Изменено записей:  "), QStringLiteral("Информация"));
    ApplyFilters();
}

void TFormMAAppl::NOperChangeDAClick()
{
    if (!FrGrid->HasData())
        return;
    const QDate date = AskDate ? AskDate() : QDate();
    // A cancelled dialog gives an invalid date, which ends the command without a message.
    if (!date.isValid())
        return;
    const QStringList guids = SelectedGuids();
    const QString text = QStringLiteral("Выбрано заявлений: ") + QString::number(guids.size()) +
                         QStringLiteral("\r\n") + QStringLiteral("Выбрана новая дата: ") +
                         date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("\r\n") +
                         QStringLiteral("Смена даты будет осуществлена при условиях:") + QStringLiteral("\r\n") +
                         QStringLiteral("1) Заявление является необработанным(ST=0)") + QStringLiteral("\r\n") +
                         QStringLiteral("2) Заявление не является откреплением") + QStringLiteral("\r\n") + kGo;
    if (!ConfirmYesNo(text, QStringLiteral("Пометить")))
        return;
    // Detachments (rtype 2) and processed applications are left out by the where clause, as the
    // question announces, and show up as rejected.
    const int n = ExecForGuids(QStringLiteral("update ma_appl set d_at=:d_at where status=0 and rtype=1 and "
                                              "guid=:guid"),
                               guids, {date}, {QStringLiteral("d_at")}, kProcessFailed);
    if (n >= 0)
        Summary(guids.size(), n, QStringLiteral("Изменено записей:  "), QStringLiteral("Информация"));
    ApplyFilters();
}

// Turns the selected applications into detachments after two questions, one to confirm and one
// about the date. Cancelling either leaves the database unchanged.
void TFormMAAppl::NOperRType2Click()
{
    if (!FrGrid->HasData())
        return;
    const QStringList guids = SelectedGuids();
    // Entry 0, the cancelling one, is preselected. Pressing OK without choosing therefore does
    // nothing; both OK and entry 1 are needed to go on.
    int index = 0;
    const QString text = QStringLiteral("Выбрано заявлений: ") + QString::number(guids.size()) +
                         QStringLiteral("\r\n") + QStringLiteral("Будет изменен тип заявления с \"ПРИКРЕПЛЕНИЕ\"") +
                         QStringLiteral("\r\n") + QStringLiteral("на \"ОТКРЕПЛЕНИЕ\". Также будет очищены поля") +
                         QStringLiteral("\r\n") + QStringLiteral("с типом и номером участка для выбранных заявлений.") +
                         QStringLiteral("\r\n") + QStringLiteral("ВЫБЕРИТЕ ДЕЙСТВИЕ:");
    if (TClassCFDialog::ChooseFromList(
            text, QStringLiteral("Внимание"),
            {QStringLiteral("Отменить операцию"), QStringLiteral("Изменить тип заявок на \"ОТКРЕПЛЕНИЕ\"")},
            mbOK | mbCancel, mkWarning, index) != mbOK ||
        index != 1)
        return;
    // The database's date is shown because the update below uses the server's current_date. The
    // workstation's clock serves only when the server gives no valid date.
    const QDateTime now = TClassConnectionIB(FDb).GetSysDate();
    const QDate today = now.isValid() ? now.date() : QDate::currentDate();
    int dateChoice = 0;
    const QString text2 = QStringLiteral("Дата заявления м.б. устаревшей (>35 дней).\r\nЭто может привести к "
                                         "отбраковке данных при приеме\r\nМожно изменить дату на текущую - ") +
                          today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".") + QStringLiteral("\r\n") +
                          QStringLiteral("ВЫБЕРИТЕ ДЕЙСТВИЕ:");
    if (TClassCFDialog::ChooseFromList(
            text2, QStringLiteral("Внимание"),
            {QStringLiteral("Изменить дату заявления на текущую"), QStringLiteral("Не менять дату заявления")},
            mbOK | mbCancel, mkWarning, dateChoice) != mbOK)
        return;
    // Unlike the other commands, neither form has a condition on status or type: processed
    // applications are changed too and return to status 0, ready for export. The sector type and
    // number are cleared because a detachment carries no sector. The first choice, preselected,
    // also moves the application date to today.
    const QString sql = dateChoice == 0
                            ? QStringLiteral("update ma_appl set status=0, rtype=2, sectype_id=null, idsect=null, "
                                             "d_at=current_date where guid=:guid")
                            : QStringLiteral("update ma_appl set status=0, rtype=2, sectype_id=null, idsect=null "
                                             "where guid=:guid");
    const int n = ExecForGuids(sql, guids, {}, {}, kProcessFailed);
    if (n >= 0)
        Summary(guids.size(), n, QStringLiteral("Изменено записей:  "), QStringLiteral("Информация"));
    ApplyFilters();
}

// The tag is handed on as the export mode: 1 for the file sent to the fund, 2 for the file meant
// for merging. Both need a loaded institution that is a fund holder.
void TFormMAAppl::NOper2FomsClick(int tag)
{
    if (FLpunpp <= 0 || FLpu->IsEmpty()) {
        TClassCFDialog::ShowError(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Ошибка"));
        return;
    }
    if (!FLpu->IsFundHolder) {
        TClassCFDialog::ShowError(QStringLiteral("Можно отгружать заявления только для ЛПУ-фондодержателей!"),
                                  QStringLiteral("Ошибка"));
        return;
    }
    ExportApplications(this, FDb, *FLpu, tag);
    // Runs whatever the result of the export, since the export may have changed the rows shown
    // here.
    ApplyFilters();
}

void TFormMAAppl::NOperLoadClick()
{
    if (FLpunpp <= 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"));
        return;
    }
    RunApplUnion(this, FDb, FLpunpp);
    ApplyFilters();
}

void TFormMAAppl::ActionHelpExecute()
{
    ShowApplicationsHelp(this);
}

QString TFormMAAppl::PickSectorFromRegister()
{
    // The register returns an object that this method has to delete, or null when nothing was
    // chosen. The smart pointer frees it on both paths, and just the guid is handed on; callers
    // load the sector again from it.
    std::unique_ptr<TClassSector> s(OpenSectorRegister(FDb, FLpu, QString(), false));
    return s ? s->Guid() : QString();
}

QDate TFormMAAppl::AskDateDialog()
{
    // The date passes through the dialog as text, so the format here must be the same as in the
    // fromString call below. Of the three values filled in, only the start is used, because a
    // single day is asked for.
    QString start = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), end, endExclusive;
    if (!RunPeriodDialog(QStringLiteral("d"), start, end, endExclusive, this))
        return QDate();
    return QDate::fromString(start, QStringLiteral("dd.MM.yyyy"));
}

// Saves once per window, even if closing is asked for twice. If the grid was never set up there
// are no columns to read, and good saved widths would be overwritten.
void TFormMAAppl::SaveSettings()
{
    if (FSettingsSaved || !Settings || !FGridSet)
        return;
    FSettingsSaved = true;
    QStringList widths;
    // Widths are asked for by field name in the order of ColumnFields, the same order in which
    // SetupGrid hands them back to the grid.
    for (int w : FrGrid->GetColumnWidths(ColumnFields()))
        widths.append(QString::number(w));
    Settings->SetSectionParam(kSection, kWidths, widths.join(QLatin1Char(',')));
    Settings->SetSectionParam(kSection, kFilterIndex, FrFilter->FieldIndex());
}

// OK, cancel, Esc and the window's close button all end in done, so saving here covers each way
// out. It comes before the base class call, while the grid is still in use.
void TFormMAAppl::done(int result)
{
    SaveSettings();
    TFormGridView::done(result);
}

// ---- the functions the main window uses ----

int RunMAAppl(QWidget* parent, TFbDatabase* db, const TClassLpu& lpu)
{
    if (lpu.IsEmpty()) {
        TClassCFDialog::ShowWarning(QStringLiteral("Необходимо выбрать ЛПУ!"), QStringLiteral("Внимание"));
        return -1;
    }
    return RunMAAppl(parent, db, lpu.NppAsInteger());
}

// Returns -1 with a message when the window may not open, otherwise the result of the modal
// window. The number must be positive, the institution must have at least one sector in ma_sector,
// and its record must load.
int RunMAAppl(QWidget* parent, TFbDatabase* db, int lpunpp)
{
    if (lpunpp <= 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Необходимо выбрать ЛПУ!"), QStringLiteral("Внимание"));
        return -1;
    }
    TClassConnectionIB q(db);
    QVariant n;
    q.QueryValueWithParams(QStringLiteral("select count(*) from ma_sector where lpunpp=:lpunpp"), {lpunpp},
                           {QStringLiteral("lpunpp")}, n);
    if (!q.Errors().IsEmpty())
        TClassCFDialog::ShowError(q.Errors().JoinMessages(), QStringLiteral("Ошибка"));
    // The query object is closed before the window opens, so it does not stay active during the
    // whole modal run.
    q.Close();
    if (n.toLongLong() == 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Не обнаружено ни одного участка для ЛПУ!\r\nКаждое новое "
                                                   "заявление должно быть отнесено\r\nк какому-либо из них. Для "
                                                   "продолжения работы\r\nпросмотрите список участков(F11) и "
                                                   "внесите\r\nнеобходимые изменения."),
                                    QStringLiteral("Внимание"));
        return -1;
    }
    TFormMAAppl form(parent);
    // The order matters: SetLpu loads through the connection set here, and ShowModal leads to the
    // grid setup that binds the number SetLpu has stored.
    form.SetConnection(db);
    if (!form.SetLpu(lpunpp)) {
        TClassCFDialog::ShowWarning(QStringLiteral("Необходимо выбрать ЛПУ!"), QStringLiteral("Внимание"));
        return -1;
    }
    return form.ShowModal();
}

// Builds the help as data, with size, weight and colour per line, so the text is separate from the
// window that shows it. It quotes captions and keys such as F2, F4 and the entries of the
// operations menu, which have to be changed here when they change there.
QList<THelpLine> ApplicationsHelpLines()
{
    const QStringList body = {
        QStringLiteral("1) Выбрать ЛПУ для которого вносятся участки (кнопка с книжкой напротив строки с ЛПУ)."),
        QStringLiteral("2) Если список существующих участков данной ЛПУ не заполнен - заполнить его(F11). Каждая "
                       "заявка должна быть прикреплена к какому-либо участку."),
        QStringLiteral("3) Выбрать пункт меню \"Операции\" - \"Подача заявок о прикреплении по справкам\" (или нажать "
                       "F10). Отобразится форма \"Подача заявок о прикреплении\""),
        QStringLiteral("4) Для внесения новой заявки нужно нажать кнопку \"Добавить\"(или F2). После указать "
                       "участок, к которому будет прикреплен человек (для заявок на открепление участок указывать "
                       "не надо). Далее выбрать тип заявки(это может быть заявка о прикреплении, или об "
                       "откреплении(если ранее ошибочно был прикреплен данный человек к выбранной ЛПУ)), номер и "
                       "дату заявки, тип\\серию\\номер полиса и персональные данные прикрепляемого человека. После "
                       "внесения всех данных нажать ОК. Запись сохранится и будет отражена как необработанная"
                       "(желтым цветом). Необработанные(неотправленные в ФОМС) записи при необходимости можно "
                       "редактировать(F4)."),
        QStringLiteral("5) После внесения нужных заявок на прикрепление, необходимо сформировать файл для отправки в "
                       "ФОМС. На форме \"Подача заявок о прикреплении по справкам\" нажмите кнопку \"Операции\" -> "
                       "\"Выгрузить в файл для отправки в ФОМС\"."),
        QStringLiteral("После отправки записей в файл они будут помечены как обработанные(зеленым цветом), и в "
                       "дальнейшем выгружаться не будут. Если по каким-то причинам нужно отправить запись повторно "
                       "- выделите ее и нажмите кнопку \"Операции\" -> \"Пометить как необработанные\". Заявку снова "
                       "можно будет править и отправлять в ФОМС."),
        QStringLiteral("6) Полученный файл отправить в ФОМС с помощью программы \"Тарвел-транспорт\" (ФОМС-клиент)."),
    };
    QList<THelpLine> lines;
    lines.append({QStringLiteral("Последовательность прикрепления людей по заявлениям:"), 10, true, clNavy});
    for (const QString& b : body)
        lines.append({b, 8, false, clWindowText});
    // An empty line that separates the numbered steps from the note.
    lines.append({QString(), 8, false, clWindowText});
    lines.append({QStringLiteral("Примечание:"), 10, true, clNavy});
    lines.append({QStringLiteral("После отправки файла в ФОМС просматривайте файлы-ответы, содержащие протокол "
                                 "обработки. Некоторые заявления могут быть отбракованы при приеме, что будет указано "
                                 "в протоколе, включая причину отказа."),
                  10, false, clMaroon});
    return lines;
}

void ShowApplicationsHelp(QWidget* parent)
{
    TFormInfoView info(parent);
    info.resize(info.width() + 200, info.height());
    for (const THelpLine& l : ApplicationsHelpLines())
        info.AddLine(l.Text, l.Size, l.Bold ? fsBold : fsNormal, l.Color);
    info.ResultMode(false);
    info.ShowInfo(true, true);
}

// Runs the export with a log window and returns whether it succeeded. The message to the user is
// shown here and not by the exporter, which only keeps its text, caption and kind.
bool ExportApplications(QWidget* parent, TFbDatabase* db, const TClassLpu& lpu, int mode)
{
    // Declared before the exporter, which holds a pointer to it. Locals are destroyed in reverse
    // order, so the log outlives its user.
    TFormInfoView info(parent);
    TApplExport exporter(db, nullptr, &info);
    exporter.ConfirmInLog = true;
    const bool ok = exporter.ExportApplications(lpu, mode);
    // A reference into the exporter, valid while that object lives. It is read only after the
    // export, when the message has been filled in.
    const TApplMessage& m = exporter.Message();
    if (!m.IsEmpty())
        TClassCFDialog::MessageBox(m.Text, m.Caption, mbOK, m.Kind);
    // After an aborted export the log is opened once more, so the user can read what was reported
    // up to that point. A failure without an abort leaves it at the message above.
    if (!ok && exporter.Aborted())
        info.ShowInfo(true, true);
    return ok;
}
