/*
 * Runs one composed SQL statement, or shows an in-memory dataset, in a grid, and ties the parts
 * around that grid together. Menu, toolbar, key, title and filter actions come in as signals and
 * end in this class. Changes to the statement pass through Rebuild, which closes the old result,
 * composes the text and, if asked, runs it through OpenQuery and ShowResult. The current row
 * survives a re-run because CloseQuery stores its key before the rows go and RestorePosition looks
 * the key up afterwards. Status, buttons and fetch state are brought up to date together in
 * AfterDataChange, which follows nearly every operation on the rows.
 */
#include "FrameEhGrid4DSUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "ClassXLSUnit.h"
#include "DialogServiceUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Prefix of the error texts that are shown and stored, so a message tells which frame it came
// from.
const QString kFrame = QStringLiteral("Фрэйм TFrameEhGrid4DS.");

} // namespace

// ---------------------------------------------------------------------------
// TFrameEhGrid4DS: construction

TFrameEhGrid4DS::TFrameEhGrid4DS(QWidget* parent) : TFrameBaseEx(parent)
{
    SetVersion(QStringLiteral("TFrameEhGrid4DS"), QStringLiteral("1.0.0.31"), true, QString(),
               QStringLiteral("22.09.2010\\30.08.2016"));
    setObjectName(QStringLiteral("FrameEhGrid4DS"));
    FStatus = new TGridStatus(this);

    // The menu has to exist before the tools, because BuildTools hands FMenu to the toolbar.
    BuildMenu();
    BuildTools();

    FrameGrid = new TGridView(PanelClient);
    FModel = new TGridModel(this);
    // The model is set before anything asks for selectionModel(): setModel gives the view a new
    // selection model, so a pointer taken earlier would refer to the wrong one.
    FrameGrid->setModel(FModel);
    // The columns keep the address of FComposer to read the sort marks, so the composer must stay
    // the same object for the life of the frame.
    FColumns = new TGridColumns(FModel, FrameGrid, &FComposer, this);
    FrameGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    ClientLayout->addWidget(FrameGrid, 1);
    FAutoFilter = new TGridAutoFilter(static_cast<TGridHeader*>(FrameGrid->horizontalHeader()), FModel, this);
    connect(FAutoFilter, &TGridAutoFilter::Applied, this, [this] { ApplyAutoFilter(); });

    // What the grid's own widgets ask for.
    connect(FrameGrid, &TGridView::SpacePressed, this, [this](int row) {
        if (!HasData())
            return;
        ToggleRowSelected(row);
        // Space marks the row and steps down, so repeated presses mark consecutive rows; on the
        // last fetched row the current row stays where it is.
        if (row + 1 < FModel->rowCount())
            SetCurrentRow(row + 1);
    });
    connect(FrameGrid, &TGridView::RowActivated, this, &TFrameEhGrid4DS::RowActivated);
    connect(FrameGrid, &TGridView::CopyRequested, this, [this] { CopyCell(); });
    connect(FrameGrid, &TGridView::SelectAllRequested, this, [this] { SelectAllRows(); });
    connect(FrameGrid, &TGridView::RowClicked, this, [this](int row, bool ctrl) {
        // Ctrl+click toggles one mark and ignores a click that hit no row. A plain click drops the
        // marks wherever it landed, provided there are some.
        if (ctrl) {
            if (row >= 0)
                ToggleRowSelected(row);
        } else if (SelectedCount() > 0) {
            ClearSelection();
        }
        UpdateStatus();
    });
    connect(FrameGrid, &TGridView::Resized, this, [this] {
        AfterDataChange();
        UpdateAutoFilterRow();
    });
    connect(FrameGrid, &TGridView::ScrolledHorizontally, this, [this] { UpdateAutoFilterRow(); });
    connect(FrameGrid, &TGridView::FocusChanged, this, [this](bool in) {
        if (in)
            HighLightCaptionOn();
        else
            HighLightCaptionOff();
    });

    FCursor = new TGridCursor(FModel, FrameGrid->selectionModel(), this);
    // FrameGrid is the context object, so the connection ends with the grid and the lambda cannot
    // run on a destroyed view.
    connect(FCursor, &TGridCursor::ShowWanted, FrameGrid, [this](const QModelIndex& i) { FrameGrid->scrollTo(i); });
    connect(FrameGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { OnCurrentChanged(c, p); });
    FSelection = new TGridSelection(FModel, FrameGrid->selectionModel(), this);
    connect(FSelection, &TGridSelection::Changed, this, [this] {
        FrameGrid->verticalHeader()->viewport()->update();
        UpdateStatus();
        emit SelectionChanged();
    });
    // sectionClicked carries only the section, so the Ctrl state is read at the moment of the
    // click to tell adding a sort column from replacing the sort.
    connect(FrameGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { ClickTitle(section, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(FrameGrid, &QTableView::clicked, this, [this] { UpdateStatus(); });
    // The position of this signal is in viewport coordinates for a scroll area, hence the mapping
    // through viewport() and not through the grid itself.
    connect(FrameGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenuShowing();
        FramePM->popup(FrameGrid->viewport()->mapToGlobal(pos));
    });
    connect(FModel, &TGridModel::RowsFetched, this, [this] { AfterDataChange(); });
    // A reset rebuilds the header's sections, so the column setup has to be put back each time.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ModelReset(); });

    FFetch = new TGridFetcher(FModel, this);
    connect(FFetch, &TGridFetcher::Completed, this, [this] { AfterDataChange(); });

    // Refreshes the item states whichever way the menu is opened, not only by the right click
    // above.
    connect(FramePM, &QMenu::aboutToShow, this, [this] { PopupMenuShowing(); });

    // Clear and the option setters reach into the fetcher, columns, autofilter, toolbar and
    // status, so they can run only after all of these have been created.
    Clear();
    SetRowColoring(false);
    SetStatusVisible(true);
    SetToolbarVisible(true);
    FComposer.SetWherePlaceholder(QString());
    SetAutoFilterAllowed(true);
    UpdateButtons();
}

// The dialog goes first because its signal leads back into this frame. The connections are then
// freed while the fetcher, the model and the other children still exist; QObject deletes those
// later, after this body has finished.
TFrameEhGrid4DS::~TFrameEhGrid4DS()
{
    if (FFindDialog)
        delete FFindDialog.data();
    FFetch->FreeConnections();
}

void TFrameEhGrid4DS::BuildTools()
{
    FToolbar = new TGridToolbar(PanelClient, FMenu);
    ClientLayout->addWidget(FToolbar);
    // From here on the public members are second handles on the toolbar's own widgets, so owners
    // can reach them without knowing TGridToolbar.
    PanelTool = FToolbar;
    PanelToolEx = FToolbar->PanelToolEx;
    PanelButtons = FToolbar->PanelButtons;
    TBFetchAll = FToolbar->TBFetchAll;
    TBRecFirst = FToolbar->TBRecFirst;
    TBRecPrev = FToolbar->TBRecPrev;
    TBRecNext = FToolbar->TBRecNext;
    TBRecLast = FToolbar->TBRecLast;
    TBSelectAll = FToolbar->TBSelectAll;
    TBAutoFilter = FToolbar->TBAutoFilter;
    TBFind = FToolbar->TBFind;
}

void TFrameEhGrid4DS::BuildMenu()
{
    FMenu = new TGridMenu(this, FramePM);
    // Connects an action and returns it, so wiring and publishing the handle fit in one statement.
    // The slots take no argument, and the checked flag of triggered is dropped.
    auto on = [this](QAction* a, auto slot) {
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ActionCopyCell = on(FMenu->ActionCopyCell, [this] { CopyCell(); });
    ActionCopyColumn = on(FMenu->ActionCopyColumn, [this] { CopySelectedColumn(); });
    ActionExportSelected = on(FMenu->ActionExportSelected, [this] { ExportToSpreadsheet(true); });
    ActionExportAll = on(FMenu->ActionExportAll, [this] { ExportToSpreadsheet(false); });
    ActionSelectAll = on(FMenu->ActionSelectAll, [this] { SelectAllRows(); });
    ActionClearSelection = on(FMenu->ActionClearSelection, [this] { ClearSelectionAction(); });
    ActionFitWidths = on(FMenu->ActionFitWidths, [this] { FitColumnWidths(); });
    ActionLimitWidths = on(FMenu->ActionLimitWidths, [this] { LimitColumnWidths(); });
    ActionRefresh = on(FMenu->ActionRefresh, [this] { RefreshData(); });
    ActionAutoFilter = on(FMenu->ActionAutoFilter, [this] { ToggleAutoFilter(); });
    ActionFind = on(FMenu->ActionFind, [this] { ShowFindDialog(); });
    ActionShowToolbar = on(FMenu->ActionShowToolbar, [this] { SetToolbarVisible(!FToolbarVisible); });
    ActionShowStatus = on(FMenu->ActionShowStatus, [this] {
        SetStatusVisible(!StatusVisible());
        // UpdateStatus returns early while the strip is hidden, so a strip just switched on has to
        // be filled here.
        if (StatusVisible())
            UpdateStatus();
    });
    ActionFetchAll = on(FMenu->ActionFetchAll, [this] { FetchAllRows(); });
    ActionFirst = on(FMenu->ActionFirst, [this] { GoFirst(); });
    ActionPrior = on(FMenu->ActionPrior, [this] { GoPrior(); });
    ActionNext = on(FMenu->ActionNext, [this] { GoNext(); });
    ActionLast = on(FMenu->ActionLast, [this] { GoLast(); });
}

// Collects the current flags at the moment of showing, so the menu needs no updating when they
// change. Refresh is offered only for a nonzero connection kind, the same condition RefreshData
// checks.
void TFrameEhGrid4DS::PopupMenuShowing()
{
    TGridMenu::TState state;
    state.ToolbarVisible = FToolbarVisible;
    state.StatusVisible = StatusVisible();
    state.AutoFilterShown = AutoFilterShown();
    state.AutoFilterAllowed = FAutoFilterAllowed;
    state.CanRefresh = ConnectionKind() != 0;
    FMenu->ShowState(state);
}

// The state may have changed while the frame was hidden, so status and buttons are recomputed when
// it appears.
void TFrameEhGrid4DS::showEvent(QShowEvent* event)
{
    TFrameBaseEx::showEvent(event);
    AfterDataChange();
}

// ---------------------------------------------------------------------------
// Virtual operations

void TFrameEhGrid4DS::SetConnection(TComponent* connection)
{
    TFrameBaseEx::SetConnection(connection);
    QString error;
    // A failure is not shown here but kept in FLastError; OpenQuery presents that text if it then
    // finds no main connection.
    if (!FFetch->SetConnection(connection, &error)) {
        FLastError = kFrame + QStringLiteral(" ") + error;
        return;
    }
    // A base text given before the connection is passed on now, so SetQueryText and SetConnection
    // may be called in either order.
    if (ConnectionKind() != 0 && !FComposer.BaseText().isEmpty())
        FFetch->Main()->SetSQL(FComposer.BaseText());
}

TComponent* TFrameEhGrid4DS::GetConnection() const
{
    return MainConnection() ? MainConnection()->GetComponent() : nullptr;
}

// Brings the frame back to its state before any query. Keys, columns and connections go too, so
// the caller has to set them again before opening. Row colouring, toolbar and status visibility
// and the autofilter permission are kept.
void TFrameEhGrid4DS::Clear()
{
    // Idle fetching stops first, so no rows arrive while the parts they belong to are being
    // emptied.
    FFetch->StopBackground();
    FFetch->SetKeyFields({});
    FFetch->SetKeyValues({});
    FColumns->Clear();
    FComposer.ClearWhereParts({-1});
    // The filter row is closed while the connections still exist, since closing it runs
    // SetDataSetFilter, which works on the model's rows and the current position.
    if (AutoFilterShown())
        SetAutoFilterShown(false);
    FFetch->FreeConnections();
    FAutoFilter->Reset();
    FLastError.clear();
    FErrorDetails.clear();
    FFetch->SetAllFetched(false);
    FDataSetFilter.clear();
    FModel->SetFilter(QString());
    {
        // Everything of the statement goes but the where placeholder.
        const QString placeholder = FComposer.WherePlaceholder();
        // Assigned in place and not replaced by a new object, because the columns hold the address
        // of this member.
        FComposer = TSqlComposer();
        FComposer.SetWherePlaceholder(placeholder);
    }
    FSQLText.clear();
    AutoReRun = true;
    FStatus->RestoreCursor();
    // Redraws the titles against the emptied composer, so no sort arrow of the former query
    // remains.
    if (FrameGrid)
        FColumns->ShowSortMarks();
}

// Copies the setup and not the state: base text, columns, keys and options are taken over, while
// filter condition, where statements, bound values and marked rows are not set here. Assign itself
// does not open the query; the caller does that.
void TFrameEhGrid4DS::Assign(const TFrameBase* source)
{
    TFrameBaseEx::Assign(source);
    auto* src = qobject_cast<const TFrameEhGrid4DS*>(source);
    // The base part is already copied at this point, so a source of another frame type still
    // passes on what the base class knows.
    if (!src || AssignExcluded(QStringLiteral("TFrameEhGrid4DS")))
        return;
    // The connection comes before the query text, so SetQueryText finds a main connection to hand
    // the text to.
    SetConnection(src->GetConnection());
    SetRowColoring(src->FRowColoring);
    SetStatusVisible(src->StatusVisible());
    SetToolbarVisible(src->FToolbarVisible);
    SetCaption(src->Caption());
    SetQueryText(src->QueryText());
    FColumns->CopyFrom(*src->FColumns);
    SetKeyFields(src->GetKeyFields());
    SetAutoFilterAllowed(src->FAutoFilterAllowed);
}

// ---------------------------------------------------------------------------
// The statement

void TFrameEhGrid4DS::SetQueryText(const QString& text)
{
    // Only the base text changes here; FSQLText keeps the last composed statement until Rebuild is
    // called.
    FComposer.SetBaseText(text);
    if (MainConnection() && ConnectionKind() != 0)
        MainConnection()->SetSQL(text);
}

// Re-runs whatever AutoReRun says; that switch governs only the owner's where statements.
void TFrameEhGrid4DS::SetFilterCondition(const QString& sqlWithParams, const QVariantList& values,
                                         const QStringList& names)
{
    FComposer.SetFilter(sqlWithParams, values, names);
    Rebuild(true);
}

void TFrameEhGrid4DS::SetWhereStatement(int index, const QString& text, const QVariantList& values,
                                        const QStringList& names)
{
    // Negative indices are refused because -1 has a meaning of its own in ClearWhereStatements,
    // where it truncates the list.
    if (index < 0)
        return;
    FComposer.SetWherePart(index, text, values, names);
    // With AutoReRun off an owner can set several parts and pay for one run: set parts 0, 1 and 2,
    // then call Rebuild(true).
    if (AutoReRun)
        Rebuild(true);
}

void TFrameEhGrid4DS::ClearWhereStatements(const QList<int>& indices)
{
    // The left operand does the clearing, so the parts are emptied even when AutoReRun is off. The
    // query runs again only if ClearWhereParts returns true.
    if (FComposer.ClearWhereParts(indices) && AutoReRun)
        Rebuild(true);
}

// Without run the result is true and the query is left closed with its new text ready; with run
// the result is that of OpenQuery.
bool TFrameEhGrid4DS::Rebuild(bool run)
{
    // Closing comes before composing because the key of the current row can be read only while the
    // old rows are there.
    CloseQuery();
    FSQLText = FComposer.Sql();
    if (MainConnection() && ConnectionKind() != 0)
        MainConnection()->SetSQL(FSQLText);
    if (run)
        return OpenQuery(true);
    return true;
}

void TFrameEhGrid4DS::CloseQuery()
{
    FFetch->StopBackground();
    if (!FFetch->Active())
        return;
    // Must precede Close: the position is taken from the current row of the model and the dataset
    // row behind it.
    RememberPosition();
    FFetch->Close();
}

// Closes what is open, runs FSQLText with the composer's bindings and ends in one of two ways:
// ShowResult on success, or an emptied model with the error texts filled. QueryOpened is emitted
// in both cases, after the status is up to date.
bool TFrameEhGrid4DS::OpenQuery(bool restorePosition)
{
    CloseQuery();
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ВЫПОЛНЕНИЕ ЗАПРОСА..."));
    // The flag belongs to the previous result; left at true it would mark the new one as complete
    // before its rows are fetched.
    FFetch->SetAllFetched(false);
    QString serverMessage;
    bool ok = false;
    if (!MainConnection()) {
        // Prefers the reason SetConnection left behind over the general text about a missing
        // connection.
        serverMessage = FLastError.isEmpty() ? QStringLiteral("Не задано подключение.") : FLastError;
    } else {
        // FSQLText is empty until the first Rebuild. The base text is then run as it stands,
        // without filter, where statements or order.
        if (ConnectionKind() != 0 && FSQLText.isEmpty())
            FSQLText = FComposer.BaseText();
        ok = FFetch->Execute(FSQLText, FComposer.Bindings(), &serverMessage);
    }
    if (ok) {
        FLastError.clear();
        FErrorDetails.clear();
        return ShowResult(restorePosition, QStringLiteral("Запрос выполнен за "));
    }
    // Empties the grid, so rows of an earlier result are not taken for the answer to the failed
    // statement.
    FModel->Reset();
    // RunQuery suppresses only the box; the error texts, the status and the signal below are the
    // same for both callers.
    if (!FQuietRun)
        TClassCFDialog::ShowError(QStringLiteral("Ошибка при открытии набора!\r\n") + kFrame + QStringLiteral("\r\n") +
                                  serverMessage);
    FLastError = kFrame + QStringLiteral(" Ошибка выполения запроса.");
    // The details list the statement together with the parts it was composed from, so a bad
    // fragment can be traced to whoever set it. FLastError keeps just the short form.
    FErrorDetails = kFrame + QStringLiteral(" Ошибка выполения запроса.\r\nDBCGrid.SQLText:\r\n") + FSQLText +
                    QStringLiteral("\r\n") + QStringLiteral("FWhereFilter:") + QStringLiteral("\r\n") + WhereFilter() +
                    QStringLiteral("\r\n") + QStringLiteral("GetWhereStatementAll:") + QStringLiteral("\r\n") +
                    WhereStatementAll() + QStringLiteral("\r\n") + QStringLiteral("FOrderBy:") +
                    QStringLiteral("\r\n") + OrderBy() + QStringLiteral("\r\n");
    if (!serverMessage.isEmpty())
        FErrorDetails += serverMessage + QStringLiteral("\r\n");
    Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ВЫПОЛЕНИЯ ЗАПРОСА!!!"));
    AfterDataChange();
    emit QueryOpened(false);
    return false;
}

// Shared end of OpenQuery and RefreshData. The order matters: rows must be in the model before a
// key can be searched, and idle fetching starts only after the done text and the status have been
// set.
bool TFrameEhGrid4DS::ShowResult(bool restorePosition, const QString& doneText)
{
    FFetch->ShowFirstRows();
    if (restorePosition)
        RestorePosition();
    else if (FModel->rowCount() > 0)
        SetCurrentRow(0);
    Notify(QStringLiteral("afteropen"), doneText);
    AfterDataChange();
    FFetch->StartBackground();
    emit QueryOpened(true);
    return true;
}

bool TFrameEhGrid4DS::RunQuery(bool restorePosition)
{
    // The former value is put back instead of plain false, so a quiet run started inside another
    // one does not make the outer one show boxes.
    const bool quiet = std::exchange(FQuietRun, true);
    const bool ok = OpenQuery(restorePosition);
    FQuietRun = quiet;
    return ok;
}

bool TFrameEhGrid4DS::RunFilterCondition(const QString& sqlWithParams, const QVariantList& values,
                                         const QStringList& names)
{
    FComposer.SetFilter(sqlWithParams, values, names);
    // Composes without running, because Rebuild(true) would go through OpenQuery with the error
    // box enabled. The row is already remembered by this call and restored by RunQuery.
    Rebuild(false);
    return RunQuery(true);
}

// True means that the query opened, not that the key was found: with no matching row the first row
// becomes current and the result is still true. One value per key field is required, otherwise
// nothing is run.
bool TFrameEhGrid4DS::OpenAtKey(const QStringList& values)
{
    if (KeyFieldCount() == 0 || values.size() != KeyFieldCount())
        return false;
    // Closes before the key is set, since CloseQuery stores the key of the present row and would
    // overwrite the requested one.
    CloseQuery();
    FFetch->SetKeyValues(values);
    // An in-memory dataset stays open: its current row must not overwrite the key.
    FFetch->HoldKeys(true);
    const bool ok = OpenQuery(true);
    FFetch->HoldKeys(false);
    return ok;
}

// ---------------------------------------------------------------------------
// Rows fetched while idle

void TFrameEhGrid4DS::AfterDataChange()
{
    // Runs before the two updates because both read AllFetched.
    FFetch->NoteComplete();
    UpdateStatus();
    UpdateButtons();
}

void TFrameEhGrid4DS::SetAllFetched(bool flag)
{
    FFetch->SetAllFetched(flag);
    UpdateStatus();
    UpdateButtons();
}

void TFrameEhGrid4DS::ModelReset()
{
    // The columns are applied first, as the filter cells are then laid out over the header that
    // results.
    FColumns->Apply();
    FAutoFilter->Relayout();
    FrameGrid->horizontalHeader()->viewport()->update();
}

// ---------------------------------------------------------------------------
// Keys and position

bool TFrameEhGrid4DS::RestorePosition()
{
    const int row = FFetch->FindKeyRow();
    if (row >= 0) {
        SetCurrentRow(row);
        return true;
    }
    // The row is gone or was never there: the first row is made current, but false still tells the
    // caller that the position was not restored.
    if (FModel->rowCount() > 0)
        SetCurrentRow(0);
    return false;
}

// ---------------------------------------------------------------------------
// Columns

void TFrameEhGrid4DS::SetColumns(const QStringList& fieldNames)
{
    QStringList fields = TGridColumns::Trimmed(fieldNames);
    // Remembers whether the caller named the fields or they were learned from the data, and passes
    // that on to the columns along with the list.
    const bool given = !fields.isEmpty();
    if (!given && DataSet()) {
        // Connection kind 0 has no statement to run, so the dataset is asked for its fields
        // directly.
        if (ConnectionKind() == 0) {
            fields = FFetch->FieldsOf(QString(), {});
        } else if (!FComposer.BaseText().isEmpty()) {
            // Learn the fields of the base text: run it once and close again.
            CloseQuery();
            fields = FFetch->FieldsOf(FComposer.BaseText(), FComposer.Bindings());
        }
    }
    FColumns->Set(fields, given);
}

// The dataset has a cursor of its own, so it is moved to the grid's current row before the field
// is read. Without a dataset an empty TField is returned.
TField TFrameEhGrid4DS::FieldByName(const QString& name)
{
    if (!DataSet())
        return TField();
    SyncCursor();
    return DataSet()->FieldByName(name);
}

// ---------------------------------------------------------------------------
// Data, current row, marks

void TFrameEhGrid4DS::OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The dataset is moved first, so receivers of CurrentRowChanged read the values of the new
    // row.
    SyncCursor();
    FrameGrid->verticalHeader()->viewport()->update();
    if (previous.isValid() && previous.row() != current.row())
        FrameGrid->viewport()->update();
    UpdateStatus();
    UpdateButtons();
    // Moving between columns of one row emits nothing. Going from row 3 to row 4 emits 4, the
    // first row after none emits 0, and losing the current row emits -1.
    if (!current.isValid() || !previous.isValid() || current.row() != previous.row())
        emit CurrentRowChanged(current.isValid() ? current.row() : -1);
}

void TFrameEhGrid4DS::SyncCursor()
{
    if (!DataSet() || !DataSet()->Active())
        return;
    // Grid rows and dataset rows differ as soon as a local filter hides some, so the row is
    // translated first. A negative result means there is no such row and the cursor stays; the
    // comparison with RecNo avoids a needless move.
    const int r = FModel->DataSetRow(CurrentRow());
    if (r >= 0 && r != DataSet()->RecNo())
        DataSet()->MoveTo(r);
}

void TFrameEhGrid4DS::ClearSelection()
{
    FSelection->Clear();
    UpdateStatus();
}

int TFrameEhGrid4DS::EnsureSelection()
{
    if (!HasData())
        return 0;
    return FSelection->Ensure(CurrentRow());
}

QString TFrameEhGrid4DS::GetSelectedText(const QStringList& fieldNames, const QString& fieldSeparator,
                                         const QString& rowSeparator)
{
    if (!HasData() || fieldNames.isEmpty())
        return QString();
    EnsureSelection();
    return FSelection->Text(DataSet(), fieldNames, fieldSeparator, rowSeparator);
}

QList<QVariantList> TFrameEhGrid4DS::GetSelectedValues(const QStringList& fieldNames)
{
    if (!HasData() || fieldNames.isEmpty())
        return {};
    EnsureSelection();
    return FSelection->Values(DataSet(), fieldNames);
}

// The data check comes first, so an empty frame gives 0 even without key fields. Zero can
// therefore mean no data, no auxiliary connection or no rows affected; an error text, if there is
// one, goes to FLastError.
int TFrameEhGrid4DS::ExecForSelected(const QStringList& statements)
{
    if (!HasData())
        return 0;
    if (KeyFieldCount() == 0)
        return -1;
    if (!FFetch->Aux())
        return 0;
    return FFetch->ExecForKeys(GetSelectedValues(GetKeyFields()), statements, &FLastError);
}

// Reads the error once: a second call gives an empty string, while ErrorDetails stays until the
// next successful run or Clear.
QString TFrameEhGrid4DS::TakeLastError()
{
    QString r = FLastError;
    FLastError.clear();
    return r;
}

// ---------------------------------------------------------------------------
// Options

void TFrameEhGrid4DS::SetRowColoring(bool on)
{
    FRowColoring = on;
    FModel->SetRowColoring(on);
}

void TFrameEhGrid4DS::SetToolbarVisible(bool flag)
{
    FToolbarVisible = flag;
    PanelTool->setVisible(flag);
    // The buttons are not maintained while the bar is hidden, so they catch up here. The checks
    // use the flag and not isVisible(), which is false as long as any parent is hidden.
    if (flag)
        UpdateButtons();
}

void TFrameEhGrid4DS::SetAutoFilterAllowed(bool flag)
{
    FAutoFilterAllowed = flag;
    // Withdrawing the permission also closes an open filter row, so its cells do not stay on
    // screen with no button to remove them.
    if (!flag && AutoFilterShown())
        SetAutoFilterShown(false);
    FToolbar->ShowAutoFilter(flag, AutoFilterShown());
    if (ActionAutoFilter)
        ActionAutoFilter->setEnabled(flag);
}

// A setting of TClassXLS and not of one frame: changing it affects every grid in the program.
void TFrameEhGrid4DS::SetOpenExportedFiles(bool on)
{
    TClassXLS::SetOpenExportedFiles(on);
}

bool TFrameEhGrid4DS::OpenExportedFiles()
{
    return TClassXLS::OpenExportedFiles();
}

// ---------------------------------------------------------------------------
// Status

void TFrameEhGrid4DS::Notify(const QString& event, const QString& text)
{
    // The idle fetching waits while a starting text is being shown.
    const bool fetching = FFetch->Fetching();
    FFetch->StopBackground();
    FStatus->Notify(event, text);
    // Restarts only what was running before, so a notification never starts idle fetching by
    // itself.
    if (fetching)
        FFetch->StartBackground();
}

void TFrameEhGrid4DS::UpdateStatus()
{
    if (!StatusVisible())
        return;
    const int rows = HasData() ? FModel->rowCount() : 0;
    FStatus->ShowPosition(rows, CurrentRow(), AllFetched(), rows > 0 ? SelectedCount() : 0);
}

void TFrameEhGrid4DS::UpdateButtons()
{
    if (!FToolbarVisible)
        return;
    const bool data = HasData() && FModel->rowCount() > 0;
    // The toolbar gets a 1-based position: row 4 of 10 is passed as 5, and no current row (-1) as
    // 0.
    FToolbar->ShowRecordState(data ? FModel->rowCount() : 0, CurrentRow() + 1, FFetch->AllFetched());
}

// ---------------------------------------------------------------------------
// Sorting by titles

void TFrameEhGrid4DS::ClickTitle(int column, bool add)
{
    // value() gives an empty string for a column out of range, so a bad index ends at the next
    // check.
    const QString field = FModel->ColumnFields().value(column);
    if (field.isEmpty())
        return;
    FComposer.ClickSortMark(field, add);
    FColumns->ShowSortMarks();
    SortMarksChanged();
}

void TFrameEhGrid4DS::SetSortMarks(const QList<TSortMark>& marks)
{
    FComposer.SetSortMarks(marks);
    FColumns->ShowSortMarks();
    SortMarksChanged();
}

void TFrameEhGrid4DS::SortMarksChanged()
{
    // Without data the marks stay stored and visible in the titles, but no order is composed and
    // nothing is run.
    if (!HasData() || FComposer.BaseText().isEmpty())
        return;
    // The order terms are looked up in the open dataset, so this has to happen before Rebuild
    // closes it.
    FComposer.ApplySortMarks([this](const QString& field) { return FColumns->OrderTerm(DataSet(), field); });
    Rebuild(true);
}

// ---------------------------------------------------------------------------
// Tool actions

void TFrameEhGrid4DS::FetchAllRows()
{
    if (!HasData())
        return;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ПОЛНАЯ ВЫБОРКА ДАННЫХ..."));
    const int cur = CurrentRow();
    FFetch->FetchAll();
    // With no current row before the fetch, the first row is taken; otherwise the user stays on
    // the same row.
    SetCurrentRow(cur < 0 ? 0 : cur);
    Notify(QStringLiteral("afteropen"), QStringLiteral("Выборка выполнена за "));
    AfterDataChange();
}

void TFrameEhGrid4DS::GoFirst()
{
    if (!HasData())
        return;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ВПОЛНЯЕТСЯ ПЕРЕХОД НА ПЕРВУЮ ЗАПИСЬ..."));
    SetCurrentRow(0);
    Notify(QStringLiteral("afteropen"), QStringLiteral("Переход выполнен за "));
    AfterDataChange();
}

void TFrameEhGrid4DS::GoPrior()
{
    if (HasData() && CurrentRow() > 0)
        SetCurrentRow(CurrentRow() - 1);
}

void TFrameEhGrid4DS::GoNext()
{
    if (HasData())
        SetCurrentRow(CurrentRow() + 1);
}

void TFrameEhGrid4DS::GoLast()
{
    if (!HasData())
        return;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ПЕРЕХОД НА ПОСЛЕДНЮЮ ЗАПИСЬ..."));
    // Without this the jump would end at the last row fetched so far: with 100 of 5000 rows in the
    // model it would stop at row 99 instead of 4999.
    FFetch->FetchAll();
    SetCurrentRow(FModel->rowCount() - 1);
    Notify(QStringLiteral("afteropen"), QStringLiteral("Переход выполнен за "));
    AfterDataChange();
}

bool TFrameEhGrid4DS::SelectAllRows()
{
    if (!HasData())
        return false;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ВЫДЕЛЕНИЕ ВСЕХ ЗАПИСЕЙ..."));
    try {
        FFetch->FetchAll();
        FSelection->MarkAll();
    } catch (...) {
        Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ПРИ ВЫДЕЛЕНИИ!!!"));
        TClassCFDialog::ShowError(QStringLiteral("Не удалось выделить все записи!!!\r\nСлишком много значений."));
        ClearSelection();
        return false;
    }
    Notify(QStringLiteral("afteropen"), QStringLiteral("Выделение выполнено за "));
    AfterDataChange();
    return true;
}

void TFrameEhGrid4DS::ClearSelectionAction()
{
    ClearSelection();
    UpdateStatus();
}

void TFrameEhGrid4DS::CopyCell()
{
    if (!HasData() || CurrentRow() < 0)
        return;
    // With no current column (-1) the first column is copied.
    QGuiApplication::clipboard()->setText(FModel->CellText(CurrentRow(), qMax(0, CurrentColumn())));
}

void TFrameEhGrid4DS::CopySelectedColumn()
{
    if (!HasData())
        return;
    EnsureSelection();
    const QStringList texts = FSelection->ColumnTexts(qMax(0, CurrentColumn()));
    UpdateStatus();
    // Rows are joined with line breaks and no trailing one; with nothing to copy the clipboard
    // keeps its content.
    if (!texts.isEmpty())
        QGuiApplication::clipboard()->setText(texts.join(QStringLiteral("\r\n")));
}

bool TFrameEhGrid4DS::ExportToSpreadsheet(bool selectedOnly)
{
    if (!HasData())
        return false;
    if (selectedOnly)
        EnsureSelection();
    if (!ChooseSaveFile(QStringLiteral("Выгрузка из таблицы.xlsx"), TClassCFDialog::DefaultFilter()))
        return false;
    const QFileInfo chosen(SaveFileName());
    // The extension is forced to .xlsx and only the last suffix is replaced: "report.2016.xls"
    // becomes "report.2016.xlsx" and "data" becomes "data.xlsx".
    const QString target = QDir(chosen.absolutePath()).filePath(chosen.completeBaseName() + QStringLiteral(".xlsx"));
    if (!ExportToFile(target, selectedOnly))
        return false;
    if (OpenExportedFiles())
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    return true;
}

bool TFrameEhGrid4DS::ExportToFile(const QString& fileName, bool selectedOnly)
{
    if (!HasData())
        return false;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ОТГРУЗКА ЗАПИСЕЙ В EXCEL..."));
    // Marked rows are already in the model, so only the export of all rows has to wait for the
    // rest of the result.
    if (!selectedOnly)
        FFetch->FetchAll();
    // The visible columns in the order shown, and the rows chosen.
    TClassXLSGrid writer;
    const int rc = writer.ExportGrid(FModel, FSelection->Chosen(selectedOnly), FColumns->Shown(), fileName);
    // A file in use is reported separately because the user can close it and try again.
    if (rc == TClassXLSGrid::erInUse) {
        Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ПРИ ОТГРУЗКЕ!!! Файл используется."));
        return false;
    }
    if (rc != TClassXLSGrid::erOk) {
        Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ПРИ ОТГРУЗКЕ!!!"));
        return false;
    }
    Notify(QStringLiteral("afteropen"), QStringLiteral("Записи отгружены за "));
    AfterDataChange();
    return true;
}

void TFrameEhGrid4DS::FitColumnWidths()
{
    if (!HasData())
        return;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ВЫПОЛНЯЕТСЯ ПОДБОРКА ШИРИНЫ КОЛОНОК..."));
    // The widths are fitted to the content, so rows not yet fetched would otherwise be left out of
    // the measurement.
    FFetch->FetchAll();
    FColumns->Fit();
    Notify(QStringLiteral("afteropen"), QStringLiteral("Подборка ширины выполнена за "));
    AfterDataChange();
}

bool TFrameEhGrid4DS::AskMaxWidth(QString& text)
{
    // The screen width serves only as a hint in the prompt, and 0 is shown when no screen is
    // known. The typed text is returned unchecked; LimitColumnWidths validates it.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 0;
    bool ok = false;
    text = QInputDialog::getText(this, QStringLiteral("Ввод цифр"),
                                 QStringLiteral("Введите макс. ширину (весь экран-") + QString::number(width) +
                                     QStringLiteral(")"),
                                 QLineEdit::Normal, QString(), &ok);
    return ok;
}

void TFrameEhGrid4DS::LimitColumnWidths()
{
    QString text;
    if (AskMaxWidth(text))
        LimitColumnWidths(text);
}

bool TFrameEhGrid4DS::LimitColumnWidths(const QString& typedWidth)
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 200 " gives 200, while "abc", "0" and "-5" all lead to
    // the error box.
    const int w = typedWidth.trimmed().toInt(&ok);
    if (!ok || w <= 0) {
        TClassCFDialog::ShowError(QStringLiteral("Некорректное значение ширины!"), QStringLiteral("Ошибка"));
        return false;
    }
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ВЫПОЛНЯЕТСЯ ОГРАНИЧЕНИЕ ШИРИНЫ КОЛОНОК..."));
    FColumns->Limit(w);
    Notify(QStringLiteral("afteropen"), QStringLiteral("Ограничение ширины выполнено за "));
    return true;
}

// Closes, commits and runs the statement again, keeping the current row through the key that
// CloseQuery stored. It calls Execute directly and not OpenQuery, so it has its own error texts,
// and a failure shows the box even during a quiet run.
bool TFrameEhGrid4DS::RefreshData()
{
    if (ConnectionKind() == 0 || !MainConnection())
        return false;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ОБНОВЛЕНИЕ НАБОРА ДАННЫХ..."));
    CloseQuery();
    bool ok = FFetch->Commit();
    FFetch->SetAllFetched(false);
    // The statement is composed and run only after a successful commit; a failed commit and a
    // failed run share the error branch below.
    if (ok) {
        Rebuild(false);
        ok = FFetch->Execute(FSQLText, FComposer.Bindings());
    }
    if (!ok) {
        FFetch->Abandon();
        TClassCFDialog::ShowError(QStringLiteral("Ошибка при выполения обновления!\r\n") + kFrame);
        FLastError = kFrame + QStringLiteral(" Ошибка выполения обновления.");
        Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ПРИ ОБНОВЛЕНИИ!!!"));
        AfterDataChange();
        return false;
    }
    return ShowResult(true, QStringLiteral("Обновление выполнено за "));
}

void TFrameEhGrid4DS::ShowFindDialog()
{
    if (!HasData())
        return;
    // The dialog is made on first use and kept. The QPointer turns null if it gets destroyed, and
    // it is then built again.
    if (!FFindDialog) {
        FFindDialog = new TGridFindDialog(this);
        connect(FFindDialog, &TGridFindDialog::FindRequested, this,
                [this](const QString& text, int column) { FFindDialog->ShowResult(FindText(text, column, true)); });
    }
    // Repeated on every call, since titles and current column may have changed since the dialog
    // was last shown.
    FFindDialog->Prepare(FModel->Titles(), CurrentColumn());
    FFindDialog->show();
    FFindDialog->raise();
    FFindDialog->activateWindow();
}

// ---------------------------------------------------------------------------
// Autofilter

void TFrameEhGrid4DS::ToggleAutoFilter()
{
    if (!FAutoFilterAllowed) {
        // The permission is missing, so the toolbar is told the real state again and its button
        // does not suggest an open filter row.
        FToolbar->ShowAutoFilter(false, false);
        return;
    }
    SetAutoFilterShown(!AutoFilterShown());
}

void TFrameEhGrid4DS::SetAutoFilterShown(bool shown)
{
    // Nothing to change, but the toolbar is still synchronized, because a click may have altered
    // its button already.
    if (shown == AutoFilterShown()) {
        FToolbar->ShowAutoFilter(FAutoFilterAllowed, shown);
        return;
    }
    if (shown) {
        if (!FAutoFilterAllowed)
            return;
        // The position is kept as a dataset row, which stays the same when filtering shifts the
        // rows of the grid.
        const int curDs = FModel->DataSetRow(CurrentRow());
        const int col = CurrentColumn();
        // The cells' lists offer the values of every row.
        if (HasData())
            FFetch->FetchAll();
        FAutoFilter->Open(HasData() ? DataSet() : nullptr, FDataSetFilter);
        const int back = FModel->RowOfDataSetRow(curDs);
        if (back >= 0)
            SetCurrentRow(back);
        if (col >= 0)
            SetCurrentColumn(col);
    } else {
        // Closing yields the filter text that is to remain in force, and applying it goes through
        // the same path as any other filter.
        SetDataSetFilter(FAutoFilter->Close());
    }
    FToolbar->ShowAutoFilter(FAutoFilterAllowed, AutoFilterShown());
    ActionAutoFilter->setChecked(AutoFilterShown());
    UpdateAutoFilterRow();
    AfterDataChange();
}

// Applies the local filter without running the query again. An invalid text leaves FDataSetFilter
// empty, puts the error in the status and gives false.
bool TFrameEhGrid4DS::SetDataSetFilter(const QString& text)
{
    const int curDs = FModel->DataSetRow(CurrentRow());
    QString error;
    const bool ok = FModel->SetFilter(text, &error);
    FDataSetFilter = ok ? text : QString();
    if (!ok)
        Notify(QStringLiteral("queryerror"), error);
    // Stays on the same record if it is still shown. With dataset row 7 current and rows 2, 7 and
    // 9 passing, grid row 1 becomes current; if only 2 and 9 pass, the first row is taken.
    const int back = FModel->RowOfDataSetRow(curDs);
    if (back >= 0)
        SetCurrentRow(back);
    else if (FModel->rowCount() > 0)
        SetCurrentRow(0);
    AfterDataChange();
    return ok;
}
