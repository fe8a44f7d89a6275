#pragma once
// The data grid frame: shows the result of one query in a grid, composes the
// query from the owner's base text, the filter conditions, the owner's
// conditions and the order chosen by clicking column titles; keeps the
// current row across re-runs, marks rows, copies, exports to a spreadsheet,
// colours rows from colour columns and filters the rows shown locally.
//
// Composition: base text + where filter + where statements + order by
// (or, with a where placeholder such as ":wherereplace:", the placeholder in
// the base text replaced by where filter + where statements and the order at
// the end). The base text ends inside a WHERE clause ("... where 1=1"); every
// condition begins with " and ".
//
// Values typed by a user never go into the statement text: a condition is
// given with ":name" parameters and its values (SetFilterCondition,
// SetWhereStatement with values); they are bound on every run. Parameter
// names of the parts must differ from each other; a part that is replaced or
// cleared takes its values with it.
//
// The frame is put together from parts that each do one job and talk to it
// through signals: the statement (TSqlComposer), running it and fetching the
// rows into the model with the connections and the row kept by key
// (TGridFetcher), the marked rows (TGridSelection), the columns with their
// titles and widths (TGridColumns), the autofilter row (TGridAutoFilter), the
// status strip (TGridStatus), the record buttons and the context menu
// (TGridToolbar, TGridMenu) and the widgets of the grid (GridViewUnit). The
// frame decides what a user's action does and keeps the current row.
#include "FrameBaseExUnit.h"
#include "FrameBaseSelectUnit.h"

#include "DataSetUnit.h"
#include "GridAutoFilterUnit.h"
#include "GridColumnsUnit.h"
#include "GridCursorUnit.h"
#include "GridFetchUnit.h"
#include "GridModelUnit.h"
#include "GridSelectionUnit.h"
#include "GridStatusUnit.h"
#include "GridToolsUnit.h"
#include "GridViewUnit.h"
#include "SqlComposerUnit.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QAction;
class QToolButton;
class TClassConnectionBase;

class TFrameEhGrid4DS : public TFrameBaseEx, public ISelectionSource {
    Q_OBJECT
public:
    explicit TFrameEhGrid4DS(QWidget* parent = nullptr);
    ~TFrameEhGrid4DS() override;

    // ---- virtual operations ----
    void Assign(const TFrameBase* source) override;
    // Creates the main and the auxiliary connection objects for the component
    // (a TFbDatabase, or a TDataSet shown as it is).
    void SetConnection(TComponent* connection) override;
    TComponent* GetConnection() const override;
    void Clear() override;

    // ---- the statement ----
    void SetQueryText(const QString& text);
    QString QueryText() const { return FComposer.BaseText(); }
    // The condition of the filter frame (re-runs the query).
    void SetWhereFilter(const QString& text) { SetFilterCondition(text, {}, {}); }
    // The same with bound values: ":name" places in the text, one value per name.
    void SetFilterCondition(const QString& sqlWithParams, const QVariantList& values, const QStringList& names);
    QString WhereFilter() const { return FComposer.Filter(); }
    // The owner's conditions, addressed by index (re-run when AutoReRun).
    void SetWhereStatement(int index, const QString& text) { SetWhereStatement(index, text, {}, {}); }
    void SetWhereStatement(int index, const QString& text, const QVariantList& values, const QStringList& names);
    QString WhereStatement(int index) const { return FComposer.WherePart(index); }
    int WhereStatementCount() const { return FComposer.WherePartCount(); }
    // Empties the given entries, or truncates the list for -1.
    void ClearWhereStatements(const QList<int>& indices);
    void ClearWhereStatements(int index = -1) { ClearWhereStatements(QList<int>{index}); }
    QString WhereStatementAll() const { return FComposer.WherePartsText(); }
    void SetOrderBy(const QString& text) { FComposer.SetOrderBy(text); } // order-by = " order by " + text
    QString OrderBy() const { return FComposer.OrderBy(); }
    // Parameters of the base text (":lpunpp" and the like), bound on every run.
    void SetQueryParam(const QString& name, const QVariant& value) { FComposer.SetParam(name, value); }
    void ClearQueryParams() { FComposer.ClearParams(); }
    void SetWherePlaceholder(const QString& placeholder) { FComposer.SetWherePlaceholder(placeholder); }
    QString WherePlaceholder() const { return FComposer.WherePlaceholder(); }
    // The statement composed by the last Rebuild.
    QString SQLText() const { return FSQLText; }

    // Composes the statement; runs it (keeping the current row) when asked.
    bool Rebuild(bool run);
    // Runs the composed statement; false on failure (shown in an error box,
    // never thrown).
    bool OpenQuery(bool restorePosition);
    // The same without the box: the failure stays in LastError/ErrorDetails
    // for the caller to present.
    bool RunQuery(bool restorePosition);
    // Sets the filter condition and runs (keeping the current row) without
    // the box: false with the failure in LastError.
    bool RunFilterCondition(const QString& sqlWithParams, const QVariantList& values, const QStringList& names);
    // Runs and makes the row with these key values current.
    bool OpenAtKey(const QStringList& values);
    void CloseQuery();

    // ---- keys and position ----
    void SetKeyFields(const QStringList& names) { FFetch->SetKeyFields(names); }
    QStringList GetKeyFields() const { return FFetch->KeyFields(); }
    QString KeyFieldListText() const { return FFetch->KeyListText(); }
    int KeyFieldCount() const { return FFetch->KeyCount(); }
    bool SetKeyValues(const QStringList& values) { return FFetch->SetKeyValues(values); }
    QStringList KeyValues() const { return FFetch->KeyValues(); }
    void RememberPosition() { FFetch->RememberRow(FModel->DataSetRow(CurrentRow())); }
    bool RestorePosition();

    // ---- columns ----
    void SetColumns(const QStringList& fieldNames);
    QStringList Columns() const { return FColumns->Fields(); }
    bool SetColumnTitles(const QStringList& titles) { return FColumns->SetTitles(titles); }
    QStringList ColumnTitles() const { return FColumns->Titles(); }
    bool SetColumnWidths(const QList<int>& widths) { return FColumns->SetWidths(widths); }
    QList<int> GetColumnWidths(const QStringList& fieldNames) const { return FColumns->Widths(fieldNames); }
    int FindColumn(const QString& fieldName) const { return FModel->ColumnOfField(fieldName); } // -1 when none
    TField FieldByName(const QString& name);

    // ---- data and selection ----
    TDataSet* DataSet() const { return FFetch->DataSet(); }
    TClassConnectionBase* MainConnection() const { return FFetch->Main(); }
    int ConnectionKind() const { return FFetch->Kind(); }
    TGridModel* Model() const { return FModel; }
    bool HasData() const { return FFetch->HasData(); }
    // Rows shown (fetched so far) and the current one (0-based, -1 none).
    int RecordCount() const { return FModel->rowCount(); }
    int CurrentRow() const { return FCursor->Row(); }
    bool SetCurrentRow(int row) { return FCursor->SetRow(row); }
    int CurrentColumn() const { return FCursor->Column(); }
    void SetCurrentColumn(int column) { FCursor->SetColumn(column); }
    // The marked rows (rows of the grid, ascending).
    QList<int> SelectedRows() const { return FSelection->Rows(); }
    int SelectedCount() const { return FSelection->Count(); }
    void SetRowSelected(int row, bool selected) { FSelection->Mark(row, selected); }
    void ToggleRowSelected(int row) { FSelection->Toggle(row); }
    void ClearSelection();
    int EnsureSelection();
    // Over the marked rows (EnsureSelection first): texts of the fields,
    // fields joined by fieldSeparator and rows by rowSeparator / the values.
    QString GetSelectedText(const QStringList& fieldNames, const QString& fieldSeparator,
                            const QString& rowSeparator) override;
    TValueMatrix GetSelectedValues(const QStringList& fieldNames) override;
    // Runs the statements for each selected row with its key values bound to
    // the parameters named like the key fields: total rows affected; 0 without
    // data, -1 without key fields; stops at the first failure.
    int ExecForSelected(const QStringList& statements);
    bool AllFetched() const { return FFetch->AllFetched(); }
    void SetAllFetched(bool flag);

    // ---- errors ----
    QString TakeLastError();
    QString LastError() const { return FLastError; }
    QString ErrorDetails() const { return FErrorDetails; }

    // ---- options ----
    bool AutoReRun = true;
    void SetRowColoring(bool on);
    bool RowColoring() const { return FRowColoring; }
    void SetToolbarVisible(bool flag);
    bool ToolbarVisible() const { return FToolbarVisible; }
    void SetAutoFilterAllowed(bool flag);
    bool AutoFilterAllowed() const { return FAutoFilterAllowed; }
    // Rows fetched while idle until the result is complete (on by default).
    void SetBackgroundFetch(bool on) { FFetch->SetBackground(on); }
    bool BackgroundFetch() const { return FFetch->Background(); }
    // Rows fetched synchronously when a query opens.
    void SetInitialRows(int rows) { FFetch->SetInitialRows(rows); }
    void SetToolPanel(QWidget* panel) { FToolbar->SetOwnerPanel(panel); }
    void SetToolLayout(bool ownerLeft) { FToolbar->SetOwnerLeft(ownerLeft); }
    // Whether an exported file is opened in the spreadsheet program; never
    // under the offscreen platform.
    static void SetOpenExportedFiles(bool on);
    static bool OpenExportedFiles();

    // ---- status ----
    // Events "BEFOREOPEN", "AFTEROPEN", "QUERYERROR", "TEXT" (any case).
    void Notify(const QString& event, const QString& text);
    void UpdateStatus();
    void UpdateButtons();
    QColor StateColor() const { return FStatus->Color(); }
    static QColor StateRunningColor() { return TGridStatus::RunningColor(); }
    static QColor StateDoneColor() { return TGridStatus::DoneColor(); }

    // ---- sorting by titles ----
    using TSortMark = TSqlComposer::TSortMark;
    // A title click: without add the column becomes the only sort column (its
    // direction turns over when it already was one); with add (Ctrl+click)
    // it joins the marks or turns over. Re-runs the query.
    void ClickTitle(int column, bool add);
    QList<TSortMark> SortMarks() const { return FComposer.SortMarks(); }
    void SetSortMarks(const QList<TSortMark>& marks); // re-runs the query
    int SortMarkOf(int column, bool* desc = nullptr) const
    {
        return FComposer.SortMarkOf(FModel->ColumnFields().value(column), desc);
    } // 1-based order, 0 unmarked

    // ---- tool actions ----
    void FetchAllRows();
    void GoFirst();
    void GoPrior();
    void GoNext();
    void GoLast();
    bool SelectAllRows();
    void ClearSelectionAction();
    void CopyCell();
    void CopySelectedColumn();
    // Asks for the file and exports (tag 1: selected, tag 2: all rows).
    bool ExportToSpreadsheet(bool selectedOnly);
    // Writes the grid to the file; false with the failure in the status.
    bool ExportToFile(const QString& fileName, bool selectedOnly);
    void FitColumnWidths();
    // The action asks for the width; the text form is the rest of it.
    void LimitColumnWidths();
    bool LimitColumnWidths(const QString& typedWidth);
    bool RefreshData();
    void ShowFindDialog();
    // Finds the next row (from the current one) whose cell of the column
    // (-1: any column) contains the text, ignoring case; makes it current.
    bool FindText(const QString& text, int column = -1, bool fromNext = true)
    {
        return HasData() && FCursor->Find(text, column, fromNext);
    }

    // ---- autofilter ----
    bool AutoFilterShown() const { return FAutoFilter->Shown(); }
    void SetAutoFilterShown(bool shown);
    void ToggleAutoFilter();
    // The text of a column's filter cell ("abc", "=5", ">10", "*ab*", "NULL").
    void SetAutoFilterText(int column, const QString& text) { FAutoFilter->SetText(column, text); }
    QString AutoFilterText(int column) const { return FAutoFilter->Text(column); }
    // Turns the filter cells into the dataset filter; false when invalid.
    bool ApplyAutoFilter() { return SetDataSetFilter(FAutoFilter->Filter()); }
    // The filter expression of the filter cells.
    QString AutoFilterExpression() const { return FAutoFilter->Expression(); }
    static QString NormalizeFilter(const QString& text) { return TGridFilter::Normalize(text); }
    // The local filter of the rows shown (an expression of TGridFilter).
    bool SetDataSetFilter(const QString& text);
    QString DataSetFilter() const { return FDataSetFilter; }
    // The value list of a column's filter cell (distinct texts, sorted).
    QStringList AutoFilterValues(int column) const { return FAutoFilter->Values(column, DataSet()); }

    // ---- widgets ----
    TGridView* FrameGrid = nullptr;
    QFrame* PanelTool = nullptr;
    QFrame* PanelToolEx = nullptr;
    QFrame* PanelButtons = nullptr;
    QToolButton* TBFetchAll = nullptr;
    QToolButton* TBRecFirst = nullptr;
    QToolButton* TBRecPrev = nullptr;
    QToolButton* TBRecNext = nullptr;
    QToolButton* TBRecLast = nullptr;
    QToolButton* TBSelectAll = nullptr;
    QToolButton* TBAutoFilter = nullptr;
    QToolButton* TBFind = nullptr;
    QAction* ActionCopyCell = nullptr;
    QAction* ActionCopyColumn = nullptr;
    QAction* ActionExportSelected = nullptr;
    QAction* ActionExportAll = nullptr;
    QAction* ActionSelectAll = nullptr;
    QAction* ActionClearSelection = nullptr;
    QAction* ActionFitWidths = nullptr;
    QAction* ActionLimitWidths = nullptr;
    QAction* ActionRefresh = nullptr;
    QAction* ActionAutoFilter = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionShowToolbar = nullptr;
    QAction* ActionShowStatus = nullptr;
    QAction* ActionFetchAll = nullptr;
    QAction* ActionFirst = nullptr;
    QAction* ActionPrior = nullptr;
    QAction* ActionNext = nullptr;
    QAction* ActionLast = nullptr;

signals:
    // The current row changed (row of the grid, -1 none).
    void CurrentRowChanged(int row);
    // A query was opened (ok) or failed.
    void QueryOpened(bool ok);
    // Double click or Enter on a row (directories take the row).
    void RowActivated(int row);
    // The marks changed.
    void SelectionChanged();

protected:
    // The width the action asks for; false when cancelled.
    virtual bool AskMaxWidth(QString& text);
    void showEvent(QShowEvent* event) override;

private:
    void BuildTools();
    void BuildMenu();
    void ModelReset();
    void AfterDataChange();
    // After a successful run: the first rows shown, the current row, the status.
    bool ShowResult(bool restorePosition, const QString& doneText);
    void SortMarksChanged();
    void SyncCursor();
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void UpdateAutoFilterRow() { FAutoFilter->Relayout(); }
    void PopupMenuShowing();

    TSqlComposer FComposer;
    QString FLastError;
    QString FErrorDetails;
    bool FAutoFilterAllowed = true;
    bool FToolbarVisible = true;
    bool FRowColoring = false;

    QString FSQLText;
    TGridModel* FModel = nullptr;
    QString FDataSetFilter;
    QPointer<TGridFindDialog> FFindDialog;
    TGridToolbar* FToolbar = nullptr;
    TGridMenu* FMenu = nullptr;
    TGridSelection* FSelection = nullptr;
    TGridFetcher* FFetch = nullptr;
    TGridAutoFilter* FAutoFilter = nullptr;
    TGridColumns* FColumns = nullptr;
    TGridStatus* FStatus = nullptr;
    TGridCursor* FCursor = nullptr;
    bool FQuietRun = false;
};
