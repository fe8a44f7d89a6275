/*
 * Merges sectors from an archive file into the chosen institution through staging tables that live
 * as long as the window is open. The connection comes first, then the institution, and the first
 * show creates the staging tables and only then binds the two grids to their queries. Loading an
 * archive fills the lower grid, toggling changes which of its rows will be loaded, and the start
 * button performs the load. The database work is done by the merge object, while this window
 * closes and reopens the grid queries around it. Closing detaches the grids before the staging
 * tables are dropped.
 */
#include "FormSectUnionUnit.h"

#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "FormInfoViewUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "SectorMergeUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("Чтобы после загрузки файл отменить загрузку ненужных участков, \r\nнажмите "
                                     "\"Enter\" (или двойной клик мыши) на нужной записи в нижней таблице.");

QLabel* title(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFormSectUnion::TFormSectUnion(QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormSectUnion"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\06.09.2019"));
    setObjectName(QStringLiteral("FormSectUnion"));
    setWindowTitle(QStringLiteral("Слияние участков"));
    resize(1000, 640);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);

    LabelBase =
        title(QStringLiteral("LabelBase"), QStringLiteral("Имеющиеся в ЛПУ участки ()уже внесенные в базу"), this);
    main->addWidget(LabelBase);
    FrGridBase = new TFrameEhGrid4DS(this);
    FrGridBase->setObjectName(QStringLiteral("FrGridBase"));
    main->addWidget(FrGridBase, 1);

    LabelXml = title(QStringLiteral("LabelXml"),
                     QStringLiteral("Данные в файле слияния (перечень участков найденных в файле слияния)"), this);
    main->addWidget(LabelXml);
    auto* fileRow = new QHBoxLayout;
    LabelXMLFile = new QLabel(QStringLiteral("Файл для слияния"), this);
    LabelXMLFile->setObjectName(QStringLiteral("LabelXMLFile"));
    EditXMLFile = new QLineEdit(this);
    EditXMLFile->setObjectName(QStringLiteral("EditXMLFile"));
    EditXMLFile->setReadOnly(true);
    SBLoadXMLFile = button(QStringLiteral("SBLoadXMLFile"), QStringLiteral("Выбрать"), this);
    fileRow->addWidget(LabelXMLFile);
    fileRow->addWidget(EditXMLFile, 1);
    fileRow->addWidget(SBLoadXMLFile);
    main->addLayout(fileRow);

    FrGridXml = new TFrameEhGrid4DS(this);
    FrGridXml->setObjectName(QStringLiteral("FrGridXml"));
    main->addWidget(FrGridXml, 1);

    // The constant keeps its \r\n for HintText; the label gets a copy with plain \n line breaks.
    LabelHint = new QLabel(QString(kHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    {
        QFont f = LabelHint->font();
        f.setBold(true);
        LabelHint->setFont(f);
        QPalette p = LabelHint->palette();
        p.setColor(QPalette::WindowText, QColor(0, 128, 0));
        LabelHint->setPalette(p);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelHint, 1);
    BitBtnToggle = button(QStringLiteral("BitBtnToggle"), QStringLiteral("Изменить признак загрузки"), this);
    BitBtnToggle->setToolTip(QStringLiteral("Загружать или не загружать выбранные участки (Enter, пробел)"));
    BitBtnStart = button(QStringLiteral("BitBtnStart"), QStringLiteral("Начать загрузку"), this);
    BitBtnStart->setToolTip(QStringLiteral("Начать загрузку выбранных участков"));
    BBClose = button(QStringLiteral("BBClose"), QStringLiteral("Закрыть (Esc)"), this);
    bottom->addWidget(BitBtnToggle);
    bottom->addWidget(BitBtnStart);
    bottom->addWidget(BBClose);
    main->addLayout(bottom);

    ActionClose->setEnabled(true);
    connect(BBClose, &QPushButton::clicked, ActionClose, &QAction::trigger);
    connect(SBLoadXMLFile, &QPushButton::clicked, this, [this] { SBLoadXMLFileClick(); });
    connect(BitBtnToggle, &QPushButton::clicked, this, [this] { FrGridXmlFrameGridDblClick(); });
    connect(BitBtnStart, &QPushButton::clicked, this, [this] { BitBtnStartClick(); });
    // Enter and a double click come as an activated row; Space switches too.
    connect(FrGridXml, &TFrameEhGrid4DS::RowActivated, this, [this](int) { FrGridXmlFrameGridDblClick(); });
    // Only a bare Space toggles. With a modifier, such as Ctrl+Space, the hook returns false and
    // leaves the key to the grid.
    TKeyHook::Attach(FrGridXml->FrameGrid, QStringLiteral("SectUnion"), [this](QWidget*, QKeyEvent* e) {
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
            FrGridXmlFrameGridDblClick();
            return true;
        }
        return false;
    });
    SetInitialFocus(FrGridXml->FrameGrid);
}

// Covers a window destroyed without passing through done. After done the call finds FStagingReady
// false and does nothing.
TFormSectUnion::~TFormSectUnion()
{
    ReleaseStaging();
}

QString TFormSectUnion::HintText()
{
    return kHint;
}

// Makes a new merge object each time, so LoadLpu has to follow this call. A component that is not
// a TFbDatabase gives a null FDb.
void TFormSectUnion::SetConnection(TComponent* connection)
{
    TFormBase::SetConnection(connection);
    FDb = dynamic_cast<TFbDatabase*>(connection);
    FMerge = std::make_unique<TSectorMerge>(FDb);
}

// FLpuNpp becomes 0 when the merge object refuses the institution, so the result is false and no
// former number survives. Without a connection there is no merge object and the result is false
// too.
bool TFormSectUnion::LoadLpu(int lpunpp)
{
    if (!FMerge)
        return false;
    FLpuNpp = FMerge->SetLpu(lpunpp) ? FMerge->LpuNpp() : 0;
    return FLpuNpp > 0;
}

// Binds both grids once per set of staging tables; ReleaseStaging clears the flag. Needs FLpuNpp
// from LoadLpu, since both queries are limited by it, and the staging tables, which the lower
// query reads.
void TFormSectUnion::SetupGrids()
{
    if (FGridsSet)
        return;
    FGridsSet = true;
    FrGridBase->SetConnection(FDb);
    FrGridBase->SetQueryText(TSectorMerge::ExistingSectorsSql());
    FrGridBase->SetQueryParam(QStringLiteral("lpunpp"), FLpuNpp);
    FrGridBase->SetOrderBy(QStringLiteral("s.sectype_id, s.idsect"));
    FrGridBase->SetKeyFields({QStringLiteral("guid")});
    // Names, titles and widths are matched by position, so a column added to one list needs an
    // entry in the other two. Here the second entries belong together: "idsect", "Номер уч-ка",
    // 70.
    FrGridBase->SetColumns({"sectypename", "idsect", "atpname", "namesect", "dlabel", "dept_id", "houses", "dateoper"});
    FrGridBase->SetColumnTitles({"Тип участка", "Номер уч-ка", "ВозрКат", "Наименование участка", "Врач", "№ Подр-я",
                                 "Домов", "Дата изменения"});
    FrGridBase->SetColumnWidths({115, 70, 60, 130, 150, 65, 45, 105});

    FrGridXml->SetConnection(FDb);
    FrGridXml->SetQueryText(TSectorMerge::StagedSectorsSql());
    FrGridXml->SetQueryParam(QStringLiteral("lpunpp"), FLpuNpp);
    FrGridXml->SetOrderBy(QStringLiteral("ts.sectype_id, ts.idsect"));
    FrGridXml->SetKeyFields({QStringLiteral("guid")});
    FrGridXml->SetColumns({"sload", "toguidname", "sectypename", "idsect", "atpname", "namesect", "dlabel", "dept_id",
                           "houses", "dateoper"});
    FrGridXml->SetColumnTitles({"Загрузить", "Тип загрузки", "Тип участка", "Номер уч-ка", "ВозрКат",
                                "Наименование участка", "Врач", "№ Подр-я", "Домов", "Дата изменения"});
    FrGridXml->SetColumnWidths({60, 170, 115, 70, 60, 85, 150, 65, 45, 105});
    FrGridXml->SetRowColoring(true);
}

// Prepares the window on the first show only; a repeated show finds FStagingReady set and leaves
// the staged data alone.
void TFormSectUnion::FormShow()
{
    TFormBase::FormShow();
    if (FStagingReady || !FMerge)
        return;
    if (!FMerge->CreateStagingTables()) {
        ShowMergeFailure();
        // Without staging tables the window is useless, so it rejects itself, queued to let the
        // show finish first.
        metaObject()->invokeMethod(
            this, [this] { SetModalResult(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    FStagingReady = true;
    setWindowTitle(QStringLiteral("Слияние участков для ЛПУ: ") + FMerge->Lpu().Name);
    SetupGrids();
    RefreshTables();
}

void TFormSectUnion::RefreshTables()
{
    if (!FGridsSet)
        return;
    FrGridBase->OpenQuery(true);
    FrGridXml->OpenQuery(true);
}

void TFormSectUnion::SBLoadXMLFileClick()
{
    if (!FStagingReady)
        return;
    const QString chosen = TClassCFDialog::AskOpenFile(QString(), QString(), FMerge->ArchiveFilter());
    if (chosen.isEmpty())
        return;
    LoadArchive(chosen);
}

bool TFormSectUnion::LoadArchive(const QString& archivePath)
{
    if (!FStagingReady)
        return false;
    // The lower table lets go of the staging tables while they are refilled.
    FrGridXml->CloseQuery();
    bool ok = false;
    {
        TFormInfoView info(this);
        info.setWindowTitle(windowTitle());
        // The log points at a local window, so it is reset before the block ends; otherwise the
        // merge object would keep a dangling pointer.
        FMerge->SetLog(&info);
        ok = FMerge->LoadArchive(archivePath);
        FMerge->SetLog(nullptr);
        if (!ok) {
            info.AddLine(FMerge->LastError(), 8, fsNormal, clRed);
            ShowMergeFailure();
        }
    }
    // After a failure the field is emptied, so it never names a file that was not staged. The
    // refresh runs in both cases because the lower query was closed above.
    EditXMLFile->setText(ok ? FMerge->ArchivePath() : QString());
    RefreshTables();
    return ok;
}

// Tells by hadMarks whether the user had marked rows, which decides later if the marks are kept.
// The guids are those the grid reports as selected.
QStringList TFormSectUnion::ConcernedGuids(bool& hadMarks)
{
    hadMarks = FrGridXml->SelectedCount() > 0;
    QStringList guids;
    for (const QVariantList& row : FrGridXml->GetSelectedValues({QStringLiteral("guid")}))
        guids.append(row.value(0).toString());
    return guids;
}

void TFormSectUnion::FrGridXmlFrameGridDblClick()
{
    if (!FStagingReady || !FrGridXml->HasData())
        return;
    bool hadMarks = false;
    const QStringList guids = ConcernedGuids(hadMarks);
    const bool ok = FMerge->ToggleLoad(guids);
    if (!ok)
        ShowMergeFailure();
    // Marks stay only after a successful toggle of marked rows, so the same group can be switched
    // back at once. With ok and hadMarks both true the condition is false and nothing is cleared;
    // an error or an unmarked row clears the selection.
    if (!ok || !hadMarks)
        FrGridXml->ClearSelection();
    RefreshTables();
}

void TFormSectUnion::BitBtnStartClick()
{
    if (!FStagingReady)
        return;
    // The lower grid releases the staging tables before the load works on them; RefreshTables at
    // the end reopens it.
    FrGridXml->CloseQuery();
    {
        TFormInfoView info(this);
        info.setWindowTitle(windowTitle());
        info.resize(500, info.height());
        FMerge->SetLog(&info);
        FMerge->Load();
        FMerge->SetLog(nullptr);
        // The outcome is read from the summary: no lines means only the failure message, otherwise
        // the log window switches to its result mode and stays up for reading.
        if (FMerge->Summary().Lines.isEmpty()) {
            // Nothing was loaded: only the reason is shown.
            ShowMergeFailure();
        } else {
            info.ResultMode(true);
            info.ShowInfo(true, true);
        }
    }
    // The file name goes only when the merge object no longer holds an archive; while it does, the
    // field keeps naming it.
    if (FMerge->ArchivePath().isEmpty())
        EditXMLFile->clear();
    RefreshTables();
}

// An empty failure shows nothing, so callers may call this without checking whether a reason was
// recorded.
void TFormSectUnion::ShowMergeFailure()
{
    const TMergeFailure& f = FMerge->Failure();
    if (!f.IsEmpty())
        TClassCFDialog::MessageBox(f.Text, f.Caption, mbOK, f.Kind);
}

// Safe to call repeatedly, as the flag is cleared first. Clearing FGridsSet also turns a later
// RefreshTables into a no-op, so no query reaches the dropped tables.
void TFormSectUnion::ReleaseStaging()
{
    if (!FStagingReady)
        return;
    FStagingReady = false;
    // No statement of this window may hold the staging tables when they go.
    FrGridXml->SetConnection(nullptr);
    FrGridBase->SetConnection(nullptr);
    FGridsSet = false;
    if (FMerge)
        FMerge->DropStagingTables();
}

// The staging tables go before the base class finishes the dialog, while the grids and the merge
// object still exist.
void TFormSectUnion::done(int result)
{
    ReleaseStaging();
    TFormBase::done(result);
}

// Returns -1 when the window was not opened, otherwise the modal result. QDialog::Rejected is 0,
// so a cancelled window differs from one that never opened. The order connection, institution,
// show is required: LoadLpu needs the merge object that SetConnection makes.
int RunSectUnion(QWidget* parent, TFbDatabase* db, int lpunpp)
{
    if (lpunpp <= 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"));
        return -1;
    }
    TFormSectUnion form(parent);
    form.SetConnection(db);
    if (!form.LoadLpu(lpunpp)) {
        TClassCFDialog::ShowWarning(form.Merge()->LastError(), QStringLiteral("Внимание"));
        return -1;
    }
    return form.ShowModal();
}
