#include "FrameEhGrid4DSUnit.h"

#include "ClassCFDateUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassXLSUnit.h"
#include "DialogServiceUnit.h"
#include "GridModelUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kFrame = QStringLiteral("Фрэйм TFrameEhGrid4DS.");

QToolButton* MakeButton(QWidget* parent, const QString& name, const QString& hint, const QString& text,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    else
        b->setText(text);
    b->setFixedSize(24, 22);
    return b;
}
} // namespace

// ---------------------------------------------------------------------------
// TFrameEhGrid4DS: construction

TFrameEhGrid4DS::TFrameEhGrid4DS(QWidget* parent) : TFrameBaseEx(parent)
{
    SetVersion(QStringLiteral("TFrameEhGrid4DS"), QStringLiteral("1.0.0.31"), true, QString(),
               QStringLiteral("22.09.2010\\30.08.2016"));
    setObjectName(QStringLiteral("FrameEhGrid4DS"));
    FClock.start();

    BuildTools();

    FrameGrid = new TGridView(PanelClient);
    FHeader = static_cast<TGridHeader*>(FrameGrid->horizontalHeader());
    FModel = new TGridModel(this);
    FrameGrid->setModel(FModel);
    FrameGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    ClientLayout->addWidget(FrameGrid, 1);
    FFilterRow = new TGridFilterRow(FHeader);
    FFilterRow->hide();

    // What the grid's own widgets ask for.
    connect(FrameGrid, &TGridView::SpacePressed, this, [this](int row) {
        if (!HasData())
            return;
        ToggleRowSelected(row);
        if (row + 1 < FModel->rowCount())
            SetCurrentRow(row + 1);
    });
    connect(FrameGrid, &TGridView::RowActivated, this, &TFrameEhGrid4DS::RowActivated);
    connect(FrameGrid, &TGridView::CopyRequested, this, [this] { CopyCell(); });
    connect(FrameGrid, &TGridView::SelectAllRequested, this, [this] { SelectAllRows(); });
    connect(FrameGrid, &TGridView::RowClicked, this, [this](int row, bool ctrl) {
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
    connect(FFilterRow, &TGridFilterRow::ValuesWanted, this,
            [this](int column) { FFilterRow->SetValues(AutoFilterValues(column)); });
    connect(FFilterRow, &TGridFilterRow::Applied, this, [this] { ApplyAutoFilter(); });

    connect(FrameGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { OnCurrentChanged(c, p); });
    connect(FrameGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        FrameGrid->verticalHeader()->viewport()->update();
        UpdateStatus();
        emit SelectionChanged();
    });
    connect(FrameGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { ClickTitle(section, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(FrameGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { UpdateAutoFilterRow(); });
    connect(FrameGrid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { UpdateAutoFilterRow(); });
    connect(FrameGrid, &QTableView::clicked, this, [this] { UpdateStatus(); });
    connect(FrameGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenuShowing();
        FramePM->popup(FrameGrid->viewport()->mapToGlobal(pos));
    });
    connect(FModel, &TGridModel::RowsFetched, this, [this] { AfterDataChange(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ModelReset(); });
    // The titles show the marks of the columns the model has now.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { SortMarksShown(); });
    connect(FModel, &QAbstractItemModel::headerDataChanged, this, [this] { SortMarksShown(); });
    connect(FModel, &QAbstractItemModel::columnsInserted, this, [this] { SortMarksShown(); });
    connect(FModel, &QAbstractItemModel::columnsRemoved, this, [this] { SortMarksShown(); });
    connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { SortMarksShown(); });

    FFetchTimer = new QTimer(this);
    FFetchTimer->setInterval(0);
    connect(FFetchTimer, &QTimer::timeout, this, [this] { FetchTick(); });

    BuildMenu();
    connect(FramePM, &QMenu::aboutToShow, this, [this] { PopupMenuShowing(); });

    Clear();
    SetRowColoring(false);
    SetStatusVisible(true);
    SetToolbarVisible(true);
    FComposer.SetWherePlaceholder(QString());
    SetAutoFilterAllowed(true);
    UpdateButtons();
}

TFrameEhGrid4DS::~TFrameEhGrid4DS()
{
    if (FWaitCursor)
        QApplication::restoreOverrideCursor();
    if (FFetchTimer)
        FFetchTimer->stop();
    if (FFindDialog)
        delete FFindDialog.data();
    FModel->SetDataSet(nullptr);
    FreeConnections();
    delete FValueList;
    FValueList = nullptr;
}

void TFrameEhGrid4DS::BuildTools()
{
    PanelTool = new QFrame(PanelClient);
    PanelTool->setObjectName(QStringLiteral("PanelTool"));
    FToolLayout = new QHBoxLayout(PanelTool);
    FToolLayout->setContentsMargins(0, 0, 0, 0);
    FToolLayout->setSpacing(0);
    PanelToolEx = new QFrame(PanelTool);
    PanelToolEx->setObjectName(QStringLiteral("PanelToolEx"));
    auto* exl = new QHBoxLayout(PanelToolEx);
    exl->setContentsMargins(0, 0, 0, 0);
    PanelToolEx->hide();
    PanelButtons = new QFrame(PanelTool);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    auto* bl = new QHBoxLayout(PanelButtons);
    bl->setContentsMargins(1, 1, 1, 1);
    bl->setSpacing(0);
    TBFetchAll = MakeButton(PanelButtons, QStringLiteral("TBFetchAll"), QStringLiteral("Выбрать все записи"),
                            QStringLiteral("Σ"));
    TBRecFirst = MakeButton(PanelButtons, QStringLiteral("TBRecFirst"), QStringLiteral("Перейти на первую запись"),
                            QString(), QStyle::SP_MediaSkipBackward);
    TBRecPrev = MakeButton(PanelButtons, QStringLiteral("TBRecPrev"), QStringLiteral("Перейти на предыдущую запись"),
                           QString(), QStyle::SP_MediaSeekBackward);
    TBRecNext = MakeButton(PanelButtons, QStringLiteral("TBRecNext"), QStringLiteral("Перейти на следущую запись"),
                           QString(), QStyle::SP_MediaSeekForward);
    TBRecLast = MakeButton(PanelButtons, QStringLiteral("TBRecLast"), QStringLiteral("Перейти на последнюю запись"),
                           QString(), QStyle::SP_MediaSkipForward);
    TBSelectAll =
        MakeButton(PanelButtons, QStringLiteral("TBSelectAll"), QStringLiteral("Выделить все"), QStringLiteral("☰"));
    TBAutoFilter =
        MakeButton(PanelButtons, QStringLiteral("TBAutoFilter"), QStringLiteral("Автофильтр"), QStringLiteral("▽"));
    TBAutoFilter->setCheckable(true);
    TBFind = MakeButton(PanelButtons, QStringLiteral("TBFind"), QStringLiteral("Поиск в найденном"), QString(),
                        QStyle::SP_FileDialogContentsView);
    for (QToolButton* b : {TBFetchAll, TBRecFirst, TBRecPrev, TBRecNext, TBRecLast, TBSelectAll, TBAutoFilter, TBFind})
        bl->addWidget(b);
    bl->addStretch(1);
    FToolLayout->addWidget(PanelToolEx);
    FToolLayout->addWidget(PanelButtons, 1);
    ClientLayout->addWidget(PanelTool);

    connect(TBFetchAll, &QToolButton::clicked, this, [this] { FetchAllRows(); });
    connect(TBRecFirst, &QToolButton::clicked, this, [this] { GoFirst(); });
    connect(TBRecPrev, &QToolButton::clicked, this, [this] { GoPrior(); });
    connect(TBRecNext, &QToolButton::clicked, this, [this] { GoNext(); });
    connect(TBRecLast, &QToolButton::clicked, this, [this] { GoLast(); });
    connect(TBSelectAll, &QToolButton::clicked, this, [this] { SelectAllRows(); });
    connect(TBAutoFilter, &QToolButton::clicked, this, [this] { ToggleAutoFilter(); });
    connect(TBFind, &QToolButton::clicked, this, [this] { ShowFindDialog(); });
    for (QToolButton* b : {TBFetchAll, TBRecFirst, TBRecPrev, TBRecNext, TBRecLast})
        b->setEnabled(false);
}

void TFrameEhGrid4DS::BuildMenu()
{
    auto make = [this](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ActionCopyCell = make(QStringLiteral("ActionCopyCell"), QStringLiteral("Копировать ячейку"),
                          QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopyCell(); });
    ActionCopyColumn = make(QStringLiteral("ActionCopyColumn"), QStringLiteral("Копировать выделенный столбец"),
                            QKeySequence(), [this] { CopySelectedColumn(); });
    ActionExportSelected = make(QStringLiteral("ActionExportSelected"), QStringLiteral("Перенести в Excel выделенные"),
                                QKeySequence(), [this] { ExportToSpreadsheet(true); });
    ActionExportSelected->setData(1);
    ActionExportAll = make(QStringLiteral("ActionExportAll"), QStringLiteral("Перенести в Excel  все"), QKeySequence(),
                           [this] { ExportToSpreadsheet(false); });
    ActionExportAll->setData(2);
    ActionSelectAll = make(QStringLiteral("ActionSelectAll"), QStringLiteral("Выделить все"),
                           QKeySequence(Qt::CTRL | Qt::Key_A), [this] { SelectAllRows(); });
    ActionClearSelection = make(QStringLiteral("ActionClearSelection"), QStringLiteral("Снять выделение"),
                                QKeySequence(Qt::ALT | Qt::Key_C), [this] { ClearSelectionAction(); });
    ActionFitWidths = make(QStringLiteral("ActionFitWidths"), QStringLiteral("Подобрать ширину колонок"),
                           QKeySequence(), [this] { FitColumnWidths(); });
    ActionLimitWidths = make(QStringLiteral("ActionLimitWidths"), QStringLiteral("Ограничить ширину колонок"),
                             QKeySequence(), [this] { LimitColumnWidths(); });
    ActionRefresh =
        make(QStringLiteral("ActionRefresh"), QStringLiteral("Обновить"), QKeySequence(), [this] { RefreshData(); });
    ActionAutoFilter = make(QStringLiteral("ActionAutoFilter"), QStringLiteral("Автофильтр"), QKeySequence(),
                            [this] { ToggleAutoFilter(); });
    ActionAutoFilter->setCheckable(true);
    ActionFind = make(QStringLiteral("ActionFind"), QStringLiteral("Поиск в найденном"),
                      QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowFindDialog(); });
    ActionShowToolbar =
        make(QStringLiteral("ActionShowToolbar"), QStringLiteral("Отобразить панель управления записями"),
             QKeySequence(), [this] { SetToolbarVisible(!FToolbarVisible); });
    ActionShowToolbar->setCheckable(true);
    ActionShowStatus =
        make(QStringLiteral("ActionShowStatus"), QStringLiteral("Отобразить строку состояния"), QKeySequence(), [this] {
            SetStatusVisible(!StatusVisible());
            if (StatusVisible())
                UpdateStatus();
        });
    ActionShowStatus->setCheckable(true);
    ActionFetchAll = make(QStringLiteral("ActionFetchAll"), QStringLiteral("Выбрать все записи"), QKeySequence(),
                          [this] { FetchAllRows(); });
    ActionFirst = make(QStringLiteral("ActionFirst"), QStringLiteral("Перейти на первую запись"), QKeySequence(),
                       [this] { GoFirst(); });
    ActionPrior = make(QStringLiteral("ActionPrior"), QStringLiteral("Перейти на предыдущую запись"), QKeySequence(),
                       [this] { GoPrior(); });
    ActionNext = make(QStringLiteral("ActionNext"), QStringLiteral("Перейти на следущую запись"), QKeySequence(),
                      [this] { GoNext(); });
    ActionLast = make(QStringLiteral("ActionLast"), QStringLiteral("Перейти на последнюю запись"), QKeySequence(),
                      [this] { GoLast(); });

    FramePM->addAction(ActionCopyCell);
    FramePM->addAction(ActionCopyColumn);
    FramePM->addAction(ActionExportSelected);
    FramePM->addAction(ActionExportAll);
    FramePM->addAction(ActionSelectAll);
    FramePM->addAction(ActionClearSelection);
    FramePM->addAction(ActionFitWidths);
    FramePM->addAction(ActionLimitWidths);
    FramePM->addAction(ActionRefresh);
    FramePM->addSeparator();
    FramePM->addAction(ActionAutoFilter);
    FramePM->addAction(ActionFind);
    FramePM->addSeparator();
    FramePM->addAction(ActionShowToolbar);
    FramePM->addAction(ActionShowStatus);
}

void TFrameEhGrid4DS::PopupMenuShowing()
{
    ActionShowToolbar->setChecked(FToolbarVisible);
    ActionShowStatus->setChecked(StatusVisible());
    ActionAutoFilter->setChecked(FAutoFilterShown);
    ActionAutoFilter->setEnabled(FAutoFilterAllowed);
    ActionRefresh->setEnabled(FConnectionKind != 0);
}

void TFrameEhGrid4DS::showEvent(QShowEvent* event)
{
    TFrameBaseEx::showEvent(event);
    AfterDataChange();
}

// ---------------------------------------------------------------------------
// Virtual operations

void TFrameEhGrid4DS::FreeConnections()
{
    if (FFetchTimer)
        FFetchTimer->stop();
    if (FModel)
        FModel->SetDataSet(nullptr);
    FDataSet = nullptr;
    delete FMain;
    FMain = nullptr;
    delete FAux;
    FAux = nullptr;
}

void TFrameEhGrid4DS::SetConnection(TComponent* connection)
{
    TFrameBaseEx::SetConnection(connection);
    FreeConnections();
    FComponent = connection;
    if (!connection)
        return;
    FMain = TClassConnectionBase::CreateFor(connection);
    FAux = TClassConnectionBase::CreateFor(connection);
    if (!FMain) {
        FLastError = kFrame + QStringLiteral(" ") + TClassConnectionBase::LastFactoryError();
        delete FAux;
        FAux = nullptr;
        return;
    }
    FConnectionKind = FMain->Kind;
    FDataSet = FMain->DataSet();
    if (FConnectionKind != 0 && !FComposer.BaseText().isEmpty())
        FMain->SetSQL(FComposer.BaseText());
    FModel->SetDataSet(FDataSet);
}

TComponent* TFrameEhGrid4DS::GetConnection() const
{
    return FMain ? FMain->GetComponent() : nullptr;
}

void TFrameEhGrid4DS::Clear()
{
    if (FFetchTimer)
        FFetchTimer->stop();
    FKeyValues.clear();
    FKeyFields.clear();
    FColumnFields.clear();
    FExplicitColumns = false;
    FColumnTitles.clear();
    FColumnWidths.clear();
    FComposer.ClearWhereParts({-1});
    FModel->SetColumns({});
    if (FAutoFilterShown)
        SetAutoFilterShown(false);
    FreeConnections();
    FComponent = nullptr;
    delete FValueList;
    FValueList = nullptr;
    FKeyListText.clear();
    FKeyCount = 0;
    FLastError.clear();
    FErrorDetails.clear();
    FAllFetched = false;
    FRememberedFilter.clear();
    FDataSetFilter.clear();
    FModel->SetFilter(QString());
    FConnectionKind = 0;
    {
        // Everything of the statement goes but the where placeholder.
        const QString placeholder = FComposer.WherePlaceholder();
        FComposer = TSqlComposer();
        FComposer.SetWherePlaceholder(placeholder);
    }
    FSQLText.clear();
    AutoReRun = true;
    if (FWaitCursor) {
        QApplication::restoreOverrideCursor();
        FWaitCursor = false;
    }
    if (FrameGrid)
        SortMarksShown();
}

void TFrameEhGrid4DS::Assign(const TFrameBase* source)
{
    TFrameBaseEx::Assign(source);
    auto* src = qobject_cast<const TFrameEhGrid4DS*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameEhGrid4DS")))
        return;
    SetConnection(src->GetConnection());
    SetRowColoring(src->FRowColoring);
    SetStatusVisible(src->StatusVisible());
    SetToolbarVisible(src->FToolbarVisible);
    SetCaption(src->Caption());
    SetQueryText(src->QueryText());
    FColumnFields = src->FColumnFields;
    FExplicitColumns = src->FExplicitColumns;
    FColumnTitles = src->FColumnTitles;
    FModel->SetColumns(FColumnFields, FColumnTitles);
    FColumnWidths = src->FColumnWidths;
    FWidthsAppliedTo.clear();
    ApplyColumnWidths();
    SetKeyFields(src->FKeyFields);
    SetAutoFilterAllowed(src->FAutoFilterAllowed);
}

// ---------------------------------------------------------------------------
// The statement

void TFrameEhGrid4DS::SetQueryText(const QString& text)
{
    FComposer.SetBaseText(text);
    if (FMain && FConnectionKind != 0)
        FMain->SetSQL(text);
}

void TFrameEhGrid4DS::SetWhereFilter(const QString& text)
{
    SetFilterCondition(text, {}, {});
}

void TFrameEhGrid4DS::SetFilterCondition(const QString& sqlWithParams, const QVariantList& values,
                                         const QStringList& names)
{
    FComposer.SetFilter(sqlWithParams, values, names);
    Rebuild(true);
}

void TFrameEhGrid4DS::SetWhereStatement(int index, const QString& text)
{
    SetWhereStatement(index, text, {}, {});
}

void TFrameEhGrid4DS::SetWhereStatement(int index, const QString& text, const QVariantList& values,
                                        const QStringList& names)
{
    if (index < 0)
        return;
    FComposer.SetWherePart(index, text, values, names);
    if (AutoReRun)
        Rebuild(true);
}

QString TFrameEhGrid4DS::WhereStatement(int index) const
{
    return FComposer.WherePart(index);
}

void TFrameEhGrid4DS::ClearWhereStatements(const QList<int>& indices)
{
    if (FComposer.ClearWhereParts(indices) && AutoReRun)
        Rebuild(true);
}

QString TFrameEhGrid4DS::WhereStatementAll() const
{
    return FComposer.WherePartsText();
}

void TFrameEhGrid4DS::SetOrderBy(const QString& text)
{
    FComposer.SetOrderBy(text);
}

void TFrameEhGrid4DS::SetQueryParam(const QString& name, const QVariant& value)
{
    FComposer.SetParam(name, value);
}

void TFrameEhGrid4DS::ClearQueryParams()
{
    FComposer.ClearParams();
}

bool TFrameEhGrid4DS::Rebuild(bool run)
{
    CloseQuery();
    FSQLText = FComposer.Sql();
    if (FMain && FConnectionKind != 0)
        FMain->SetSQL(FSQLText);
    if (run)
        return OpenQuery(true);
    return true;
}

void TFrameEhGrid4DS::BindParams()
{
    if (!FMain || FConnectionKind == 0)
        return;
    for (const TSqlComposer::TBinding& b : FComposer.Bindings())
        if (FMain->HasParam(b.first))
            FMain->SetParamValue(b.second, b.first);
}

void TFrameEhGrid4DS::CloseQuery()
{
    if (FFetchTimer)
        FFetchTimer->stop();
    if (!FDataSet || !FDataSet->Active())
        return;
    RememberPosition();
    if (FConnectionKind == 0)
        return; // an in-memory dataset is the owner's: never closed here
    FMain->Close();
    FModel->Reset();
}

bool TFrameEhGrid4DS::OpenQuery(bool restorePosition)
{
    CloseQuery();
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ВЫПОЛНЕНИЕ ЗАПРОСА..."));
    FAllFetched = false;
    bool ok = FMain != nullptr;
    QString serverMessage;
    if (ok && FConnectionKind == 0) {
        if (FDataSet && !FDataSet->Active())
            FDataSet->Open();
        ok = FDataSet != nullptr;
    } else if (ok) {
        if (FMain->GetSQL() != FSQLText || FSQLText.isEmpty()) {
            if (FSQLText.isEmpty())
                FSQLText = FComposer.BaseText();
            FMain->SetSQL(FSQLText);
        }
        BindParams();
        ok = FMain->Execute();
        if (!ok) {
            serverMessage = FMain->Errors().JoinMessages(QStringLiteral("\r\n"));
            FMain->Close();
        }
        FDataSet = FMain->DataSet();
        if (ok && (!FDataSet || !FDataSet->Active())) {
            ok = false;
            serverMessage = QStringLiteral("Запрос не вернул набор данных.");
        }
    } else {
        serverMessage = FLastError.isEmpty() ? QStringLiteral("Не задано подключение.") : FLastError;
    }
    if (ok) {
        if (!FDataSet->AllFetched() && FDataSet->RecordCount() < FInitialRows)
            FDataSet->FetchMore(FInitialRows - FDataSet->RecordCount());
        if (FModel->DataSet() != FDataSet)
            FModel->SetDataSet(FDataSet);
        else
            FModel->Reset();
        if (restorePosition)
            RestorePosition();
        else if (FModel->rowCount() > 0)
            SetCurrentRow(0);
        Notify(QStringLiteral("afteropen"), QStringLiteral("Запрос выполнен за "));
        FLastError.clear();
        FErrorDetails.clear();
        AfterDataChange();
        StartBackgroundFetch();
        emit QueryOpened(true);
        return true;
    }
    FModel->Reset();
    if (!FQuietRun)
        TClassCFDialog::ShowError(QStringLiteral("Ошибка при открытии набора!\r\n") + kFrame + QStringLiteral("\r\n") +
                                  serverMessage);
    FLastError = kFrame + QStringLiteral(" Ошибка выполения запроса.");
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

bool TFrameEhGrid4DS::RunQuery(bool restorePosition)
{
    const bool quiet = std::exchange(FQuietRun, true);
    const bool ok = OpenQuery(restorePosition);
    FQuietRun = quiet;
    return ok;
}

bool TFrameEhGrid4DS::RunFilterCondition(const QString& sqlWithParams, const QVariantList& values,
                                         const QStringList& names)
{
    FComposer.SetFilter(sqlWithParams, values, names);
    Rebuild(false);
    return RunQuery(true);
}

bool TFrameEhGrid4DS::OpenAtKey(const QStringList& values)
{
    if (values.size() != FKeyCount || FKeyCount == 0)
        return false;
    CloseQuery();
    FKeyValues = values;
    // An in-memory dataset stays open: its current row must not overwrite the key.
    FHoldKeys = true;
    const bool ok = OpenQuery(true);
    FHoldKeys = false;
    return ok;
}

// ---------------------------------------------------------------------------
// Rows fetched while idle

void TFrameEhGrid4DS::SetBackgroundFetch(bool on)
{
    FBackgroundFetch = on;
    if (on)
        StartBackgroundFetch();
    else
        FFetchTimer->stop();
}

void TFrameEhGrid4DS::StartBackgroundFetch()
{
    if (FBackgroundFetch && FDataSet && FDataSet->Active() && !FDataSet->AllFetched())
        FFetchTimer->start();
}

void TFrameEhGrid4DS::FetchTick()
{
    if (!FDataSet || !FDataSet->Active() || FDataSet->AllFetched()) {
        FFetchTimer->stop();
        FModel->Sync();
        AfterDataChange();
        return;
    }
    // A slice of about 20 ms, so that the window stays responsive.
    QElapsedTimer slice;
    slice.start();
    while (!FDataSet->AllFetched() && slice.elapsed() < 20)
        if (!FDataSet->FetchMore(500))
            break;
    FModel->Sync();
    if (FDataSet->AllFetched()) {
        FFetchTimer->stop();
        AfterDataChange();
    }
}

void TFrameEhGrid4DS::AfterDataChange()
{
    if (HasData() && FDataSet->AllFetched())
        FAllFetched = true;
    UpdateStatus();
    UpdateButtons();
}

void TFrameEhGrid4DS::SetAllFetched(bool flag)
{
    FAllFetched = flag;
    UpdateStatus();
    UpdateButtons();
}

void TFrameEhGrid4DS::ModelReset()
{
    ApplyColumnWidths();
    if (FAutoFilterShown)
        UpdateAutoFilterRow();
    FrameGrid->horizontalHeader()->viewport()->update();
}

// ---------------------------------------------------------------------------
// Keys and position

void TFrameEhGrid4DS::SetKeyFields(const QStringList& names)
{
    FKeyFields.clear();
    QStringList upper;
    for (const QString& n : names) {
        FKeyFields.append(n.trimmed());
        upper.append(n.trimmed().toUpper());
    }
    FKeyCount = FKeyFields.size();
    FKeyListText = upper.join(QLatin1Char(';'));
}

bool TFrameEhGrid4DS::SetKeyValues(const QStringList& values)
{
    if (values.size() != FKeyCount)
        return false;
    FKeyValues = values;
    return true;
}

void TFrameEhGrid4DS::RememberPosition()
{
    if (FKeyCount == 0 || !HasData() || FHoldKeys)
        return;
    int row = FModel->DataSetRow(CurrentRow());
    if (row < 0)
        row = FDataSet->RecNo();
    if (row < 0)
        return;
    QStringList values;
    for (const QString& f : FKeyFields) {
        const int idx = FDataSet->FieldIndex(f);
        if (idx < 0) {
            FKeyValues.clear();
            return;
        }
        values.append(TGridModel::TextOf(FDataSet->Value(row, idx)));
    }
    FKeyValues = values;
}

bool TFrameEhGrid4DS::RestorePosition()
{
    bool found = false;
    if (FKeyCount > 0 && FKeyValues.size() == FKeyCount && FDataSet && FDataSet->Active() && HasData()) {
        QVector<int> cols;
        for (const QString& f : FKeyFields)
            cols.append(FDataSet->FieldIndex(f));
        if (!cols.contains(-1)) {
            int target = -1;
            for (int r = 0; target < 0; ++r) {
                while (r >= FDataSet->RecordCount() && !FDataSet->AllFetched())
                    if (!FDataSet->FetchMore(1024))
                        break;
                if (r >= FDataSet->RecordCount())
                    break;
                bool eq = true;
                for (int k = 0; k < cols.size() && eq; ++k)
                    eq = TGridModel::TextOf(FDataSet->Value(r, cols[k])) == FKeyValues.at(k);
                if (eq)
                    target = r;
            }
            FModel->Sync();
            const int viewRow = FModel->RowOfDataSetRow(target);
            if (viewRow >= 0) {
                SetCurrentRow(viewRow);
                found = true;
            }
        }
    }
    if (!found && FModel->rowCount() > 0)
        SetCurrentRow(0);
    return found;
}

// ---------------------------------------------------------------------------
// Columns

void TFrameEhGrid4DS::SetColumns(const QStringList& fieldNames)
{
    FColumnFields.clear();
    for (const QString& f : fieldNames)
        if (!f.trimmed().isEmpty())
            FColumnFields.append(f.trimmed());
    FExplicitColumns = !FColumnFields.isEmpty();
    if (FColumnFields.isEmpty() && FDataSet) {
        if (FConnectionKind != 0 && FMain && !FComposer.BaseText().isEmpty()) {
            // Learn the fields of the base text: run it once and close again.
            CloseQuery();
            const QString previous = FMain->GetSQL();
            FMain->SetSQL(FComposer.BaseText());
            BindParams();
            if (FMain->Execute() && FMain->DataSet()) {
                for (const TFieldDef& d : FMain->DataSet()->FieldDefs())
                    if (!TGridModel::IsColorField(d.Name))
                        FColumnFields.append(d.Name);
            }
            FMain->Close();
            FMain->SetSQL(previous);
            FDataSet = FMain->DataSet();
            FMain->ErrorList()->Clear();
        } else if (FConnectionKind == 0) {
            for (const TFieldDef& d : FDataSet->FieldDefs())
                if (!TGridModel::IsColorField(d.Name))
                    FColumnFields.append(d.Name);
        }
    }
    FColumnTitles = FColumnFields;
    FModel->SetColumns(FColumnFields, FColumnTitles);
}

bool TFrameEhGrid4DS::SetColumnTitles(const QStringList& titles)
{
    const int n = FColumnFields.isEmpty() ? FModel->columnCount() : FColumnFields.size();
    if (titles.size() != n)
        return false;
    FColumnTitles = titles;
    if (FColumnFields.isEmpty())
        FModel->SetTitles(titles);
    else
        FModel->SetColumns(FColumnFields, FColumnTitles);
    return true;
}

bool TFrameEhGrid4DS::SetColumnWidths(const QList<int>& widths)
{
    const int n = FColumnFields.isEmpty() ? FModel->columnCount() : FColumnFields.size();
    if (widths.size() != 1 && widths.size() != n)
        return false;
    FColumnWidths = widths;
    FWidthsAppliedTo.clear();
    ApplyColumnWidths();
    return true;
}

void TFrameEhGrid4DS::ApplyColumnWidths()
{
    if (FColumnWidths.isEmpty() || FModel->columnCount() == 0)
        return;
    QStringList columns;
    for (int c = 0; c < FModel->columnCount(); ++c)
        columns << FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Given once per set of columns: later runs keep what the user changed.
    if (columns == FWidthsAppliedTo)
        return;
    FWidthsAppliedTo = columns;
    QHeaderView* h = FrameGrid->horizontalHeader();
    for (int c = 0; c < FModel->columnCount(); ++c) {
        const int w =
            FColumnWidths.size() == 1 ? FColumnWidths.first() : (c < FColumnWidths.size() ? FColumnWidths.at(c) : -1);
        // A column is never narrower than its title.
        if (w > 0)
            h->resizeSection(c, qMax(w, h->sectionSizeHint(c)));
    }
}

QList<int> TFrameEhGrid4DS::GetColumnWidths(const QStringList& fieldNames) const
{
    QList<int> r;
    for (const QString& f : fieldNames) {
        const int c = FindColumn(f);
        if (c < 0)
            return {};
        r.append(FrameGrid->horizontalHeader()->sectionSize(c));
    }
    return r;
}

int TFrameEhGrid4DS::FindColumn(const QString& fieldName) const
{
    return FModel->ColumnOfField(fieldName);
}

TField TFrameEhGrid4DS::FieldByName(const QString& name)
{
    if (!FDataSet)
        return TField();
    SyncCursor();
    return FDataSet->FieldByName(name);
}

// ---------------------------------------------------------------------------
// Data, current row, marks

bool TFrameEhGrid4DS::HasData() const
{
    return FDataSet && FDataSet->Active() && FDataSet->RecordCount() > 0;
}

int TFrameEhGrid4DS::RecordCount() const
{
    return FModel->rowCount();
}

int TFrameEhGrid4DS::CurrentRow() const
{
    const QModelIndex i = FrameGrid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

bool TFrameEhGrid4DS::SetCurrentRow(int row)
{
    if (row < 0)
        return false;
    while (row >= FModel->rowCount() && FModel->canFetchMore(QModelIndex()))
        FModel->fetchMore(QModelIndex());
    if (row >= FModel->rowCount())
        return false;
    int col = CurrentColumn();
    if (col < 0)
        col = FLastColumn; // the column of the previous result
    if (col < 0 || col >= FModel->columnCount())
        col = 0;
    const QModelIndex idx = FModel->index(row, col);
    FrameGrid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    FrameGrid->scrollTo(idx);
    return true;
}

int TFrameEhGrid4DS::CurrentColumn() const
{
    const QModelIndex i = FrameGrid->currentIndex();
    return i.isValid() ? i.column() : -1;
}

void TFrameEhGrid4DS::SetCurrentColumn(int column)
{
    const int row = CurrentRow();
    if (row < 0 || column < 0 || column >= FModel->columnCount())
        return;
    FrameGrid->selectionModel()->setCurrentIndex(FModel->index(row, column), QItemSelectionModel::NoUpdate);
}

void TFrameEhGrid4DS::OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (current.isValid())
        FLastColumn = current.column();
    SyncCursor();
    FrameGrid->verticalHeader()->viewport()->update();
    if (previous.isValid() && previous.row() != current.row())
        FrameGrid->viewport()->update();
    UpdateStatus();
    UpdateButtons();
    if (!current.isValid() || !previous.isValid() || current.row() != previous.row())
        emit CurrentRowChanged(current.isValid() ? current.row() : -1);
}

void TFrameEhGrid4DS::SyncCursor()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    const int r = FModel->DataSetRow(CurrentRow());
    if (r >= 0 && r != FDataSet->RecNo())
        FDataSet->MoveTo(r);
}

QList<int> TFrameEhGrid4DS::SelectedRows() const
{
    QList<int> rows;
    const int n = FModel->rowCount();
    if (n == 0)
        return rows;
    std::vector<char> marked(size_t(n), 0);
    for (const QItemSelectionRange& range : FrameGrid->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom() && r < n; ++r)
            marked[size_t(r)] = 1;
    for (int r = 0; r < n; ++r)
        if (marked[size_t(r)])
            rows.append(r);
    return rows;
}

int TFrameEhGrid4DS::SelectedCount() const
{
    return SelectedRows().size();
}

void TFrameEhGrid4DS::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
        return;
    FrameGrid->selectionModel()->select(FModel->index(row, 0),
                                        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                            QItemSelectionModel::Rows);
}

void TFrameEhGrid4DS::ToggleRowSelected(int row)
{
    if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
        return;
    SetRowSelected(row, !FrameGrid->selectionModel()->isRowSelected(row, QModelIndex()));
}

void TFrameEhGrid4DS::ClearSelection()
{
    FrameGrid->selectionModel()->clearSelection();
    UpdateStatus();
}

int TFrameEhGrid4DS::EnsureSelection()
{
    if (!HasData() || FModel->rowCount() == 0)
        return 0;
    const int n = SelectedCount();
    if (n > 0)
        return n;
    const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
    SetRowSelected(row, true);
    return 1;
}

QString TFrameEhGrid4DS::GetSelectedText(const QStringList& fieldNames, const QString& fieldSeparator,
                                         const QString& rowSeparator)
{
    if (!HasData() || fieldNames.isEmpty())
        return QString();
    QStringList rows;
    for (const QVariantList& values : GetSelectedValues(fieldNames)) {
        QStringList texts;
        for (const QVariant& v : values)
            texts.append(TGridModel::TextOf(v));
        rows.append(texts.join(fieldSeparator));
    }
    return rows.join(rowSeparator);
}

QList<QVariantList> TFrameEhGrid4DS::GetSelectedValues(const QStringList& fieldNames)
{
    QList<QVariantList> result;
    if (!HasData() || fieldNames.isEmpty())
        return result;
    EnsureSelection();
    QVector<int> cols;
    for (const QString& f : fieldNames)
        cols.append(FDataSet->FieldIndex(f.trimmed()));
    for (int row : SelectedRows()) {
        const int r = FModel->DataSetRow(row);
        QVariantList values;
        for (int c : cols)
            values.append(c >= 0 ? FDataSet->Value(r, c) : QVariant());
        result.append(values);
    }
    return result;
}

int TFrameEhGrid4DS::ExecForSelected(const QStringList& statements)
{
    if (!HasData())
        return 0;
    if (FKeyCount == 0)
        return -1;
    if (!FAux)
        return 0;
    const QList<QVariantList> keys = GetSelectedValues(FKeyFields);
    int total = 0;
    for (const QVariantList& key : keys) {
        for (const QString& sql : statements) {
            FAux->SetSQL(sql);
            for (int k = 0; k < FKeyFields.size(); ++k)
                if (FAux->HasParam(FKeyFields.at(k)))
                    FAux->SetParamValue(key.value(k), FKeyFields.at(k));
            if (!FAux->Execute()) {
                FLastError = FAux->Errors().JoinMessages(QStringLiteral("\r\n"));
                return total;
            }
            total += int(FAux->RecordCount(false));
        }
    }
    return total;
}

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
    if (flag)
        UpdateButtons();
}

void TFrameEhGrid4DS::SetAutoFilterAllowed(bool flag)
{
    FAutoFilterAllowed = flag;
    if (!flag && FAutoFilterShown)
        SetAutoFilterShown(false);
    TBAutoFilter->setEnabled(flag);
    if (ActionAutoFilter)
        ActionAutoFilter->setEnabled(flag);
}

void TFrameEhGrid4DS::SetToolPanel(QWidget* panel)
{
    if (!panel)
        return;
    PanelToolEx->show();
    // The owner's buttons are never cut: at least the width their texts need.
    PanelToolEx->setFixedWidth(qMax(panel->width(), panel->sizeHint().width()));
    panel->setParent(PanelToolEx);
    PanelToolEx->layout()->addWidget(panel);
    panel->show();
    SetToolLayout(FOwnerLeft);
}

void TFrameEhGrid4DS::SetToolLayout(bool ownerLeft)
{
    FOwnerLeft = ownerLeft;
    FToolLayout->removeWidget(PanelToolEx);
    FToolLayout->removeWidget(PanelButtons);
    if (ownerLeft) {
        PanelButtons->setMinimumWidth(0);
        PanelButtons->setMaximumWidth(QWIDGETSIZE_MAX);
        if (QWidget* inner = PanelToolEx->layout()->count() ? PanelToolEx->layout()->itemAt(0)->widget() : nullptr)
            PanelToolEx->setFixedWidth(inner->width());
        FToolLayout->addWidget(PanelToolEx);
        FToolLayout->addWidget(PanelButtons, 1);
    } else {
        PanelButtons->setFixedWidth(PanelButtons->sizeHint().width() + 2);
        PanelToolEx->setMinimumWidth(0);
        PanelToolEx->setMaximumWidth(QWIDGETSIZE_MAX);
        FToolLayout->addWidget(PanelButtons);
        FToolLayout->addWidget(PanelToolEx, 1);
    }
}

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

QColor TFrameEhGrid4DS::StateRunningColor()
{
    return QColor(255, 0, 0);
}

QColor TFrameEhGrid4DS::StateDoneColor()
{
    return QColor(0, 128, 128);
}

QColor TFrameEhGrid4DS::StateColor() const
{
    return PanelState->palette().color(QPalette::Window);
}

void TFrameEhGrid4DS::Notify(const QString& event, const QString& text)
{
    if (!StatusVisible())
        return;
    const QString e = event.trimmed().toUpper();
    auto paint = [this](const QColor& c) {
        QPalette p = PanelState->palette();
        p.setColor(QPalette::Window, c);
        PanelState->setPalette(p);
    };
    paint(StateRunningColor());
    if (FWaitCursor) {
        QApplication::restoreOverrideCursor();
        FWaitCursor = false;
    }
    if (e == QStringLiteral("BEFOREOPEN")) {
        SetStatusText(0, QString());
        SetStatusText(2, text);
        FStartTime = FClock.elapsed();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FWaitCursor = true;
        // Let the text be seen before a long step; user input waits.
        const bool fetching = FFetchTimer->isActive();
        FFetchTimer->stop();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (fetching)
            FFetchTimer->start();
    } else if (e == QStringLiteral("AFTEROPEN")) {
        paint(StateDoneColor());
        SetStatusText(2, text + TClassCFDate::FormatDuration(true, FClock.elapsed() - FStartTime));
    } else if (e == QStringLiteral("QUERYERROR")) {
        SetStatusText(2, text);
    } else if (e == QStringLiteral("TEXT")) {
        paint(StateDoneColor());
        SetStatusText(2, text);
    }
}

void TFrameEhGrid4DS::UpdateStatus()
{
    if (!StatusVisible())
        return;
    if (HasData() && FModel->rowCount() > 0) {
        const int cur = CurrentRow();
        QString t = QString::number(cur + 1) + QStringLiteral("/") + QString::number(FModel->rowCount());
        if (!FAllFetched)
            t += QStringLiteral("...");
        SetStatusText(0, t);
        SetStatusText(1, QStringLiteral("Выделено:") + QString::number(SelectedCount()));
    } else {
        SetStatusText(0, QString());
        SetStatusText(1, QStringLiteral("Выделено:0"));
    }
}

void TFrameEhGrid4DS::UpdateButtons()
{
    if (!FToolbarVisible)
        return;
    const bool data = HasData() && FModel->rowCount() > 0;
    if (!data) {
        for (QToolButton* b : {TBFetchAll, TBRecFirst, TBRecPrev, TBRecNext, TBRecLast})
            b->setEnabled(false);
        return;
    }
    const int cur = CurrentRow() + 1;
    const bool atLast = cur >= FModel->rowCount() && FAllFetched;
    TBFetchAll->setEnabled(!FAllFetched);
    TBRecLast->setEnabled(!atLast);
    TBRecNext->setEnabled(!atLast);
    TBRecFirst->setEnabled(cur > 1);
    TBRecPrev->setEnabled(cur > 1);
}

// ---------------------------------------------------------------------------
// Sorting by titles

int TFrameEhGrid4DS::SortMarkOf(int column, bool* desc) const
{
    return FComposer.SortMarkOf(FModel->ColumnFields().value(column), desc);
}

void TFrameEhGrid4DS::ClickTitle(int column, bool add)
{
    const QString field = FModel->ColumnFields().value(column);
    if (field.isEmpty())
        return;
    FComposer.ClickSortMark(field, add);
    SortMarksShown();
    SortMarksChanged();
}

void TFrameEhGrid4DS::SetSortMarks(const QList<TSortMark>& marks)
{
    FComposer.SetSortMarks(marks);
    SortMarksShown();
    SortMarksChanged();
}

void TFrameEhGrid4DS::SortMarksShown()
{
    // The titles draw the marks of the columns shown now.
    QVector<TGridHeader::TMark> marks;
    const QStringList fields = FModel->ColumnFields();
    for (const QString& f : fields) {
        TGridHeader::TMark m;
        m.Order = FComposer.SortMarkOf(f, &m.Desc);
        marks.append(m);
    }
    FHeader->SetMarks(marks, FComposer.SortMarks().size() > 1);
}

void TFrameEhGrid4DS::SortMarksChanged()
{
    if (!HasData() || FComposer.BaseText().isEmpty())
        return;
    FComposer.ApplySortMarks([this](const QString& field) {
        const int idx = FDataSet->FieldIndex(field);
        if (idx < 0)
            return QString();
        return FExplicitColumns ? QString::number(idx + 1) : FDataSet->FieldDef(idx).Name;
    });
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
    if (FConnectionKind != 0)
        FMain->FetchAll();
    else
        FDataSet->FetchAll();
    FModel->Sync();
    SetCurrentRow(cur < 0 ? 0 : cur);
    FAllFetched = true;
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
    FDataSet->FetchAll();
    FModel->Sync();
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
        FDataSet->FetchAll();
        FModel->Sync();
        if (FModel->rowCount() > 0 && FModel->columnCount() > 0)
            FrameGrid->selectionModel()->select(
                QItemSelection(FModel->index(0, 0), FModel->index(FModel->rowCount() - 1, FModel->columnCount() - 1)),
                QItemSelectionModel::ClearAndSelect);
    } catch (...) {
        Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ПРИ ВЫДЕЛЕНИИ!!!"));
        TClassCFDialog::ShowError(QStringLiteral("Не удалось выделить все записи!!!\r\nСлишком много значений."));
        ClearSelection();
        return false;
    }
    FAllFetched = true;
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
    QGuiApplication::clipboard()->setText(FModel->CellText(CurrentRow(), qMax(0, CurrentColumn())));
}

void TFrameEhGrid4DS::CopySelectedColumn()
{
    if (!HasData())
        return;
    EnsureSelection();
    const int col = qMax(0, CurrentColumn());
    QStringList texts;
    for (int row : SelectedRows()) {
        const QString t = FModel->CellText(row, col).trimmed();
        if (!t.isEmpty())
            texts.append(t);
    }
    UpdateStatus();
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
    if (!selectedOnly) {
        FDataSet->FetchAll();
        FModel->Sync();
        FAllFetched = true;
    }
    // The visible columns in the order shown, and the rows chosen.
    QList<int> columns;
    for (int v = 0; v < FHeader->count(); ++v) {
        const int c = FHeader->logicalIndex(v);
        if (!FHeader->isSectionHidden(c))
            columns.append(c);
    }
    QList<int> rows;
    if (selectedOnly) {
        rows = SelectedRows();
    } else {
        for (int r = 0; r < FModel->rowCount(); ++r)
            rows.append(r);
    }
    TClassXLSGrid writer;
    const int rc = writer.ExportGrid(FModel, rows, columns, fileName);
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
    FDataSet->FetchAll();
    FModel->Sync();
    FAllFetched = true;
    QHeaderView* h = FrameGrid->horizontalHeader();
    h->setResizeContentsPrecision(FModel->rowCount() <= 20000 ? -1 : 1000);
    FrameGrid->resizeColumnsToContents();
    Notify(QStringLiteral("afteropen"), QStringLiteral("Подборка ширины выполнена за "));
    AfterDataChange();
}

bool TFrameEhGrid4DS::AskMaxWidth(QString& text)
{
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
    const int w = typedWidth.trimmed().toInt(&ok);
    if (!ok || w <= 0) {
        TClassCFDialog::ShowError(QStringLiteral("Некорректное значение ширины!"), QStringLiteral("Ошибка"));
        return false;
    }
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ВЫПОЛНЯЕТСЯ ОГРАНИЧЕНИЕ ШИРИНЫ КОЛОНОК..."));
    QHeaderView* h = FrameGrid->horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
        if (h->sectionSize(c) > w)
            h->resizeSection(c, w);
    Notify(QStringLiteral("afteropen"), QStringLiteral("Ограничение ширины выполнено за "));
    return true;
}

bool TFrameEhGrid4DS::RefreshData()
{
    if (FConnectionKind == 0 || !FMain)
        return false;
    Notify(QStringLiteral("beforeopen"), QStringLiteral("ИДЕТ ОБНОВЛЕНИЕ НАБОРА ДАННЫХ..."));
    CloseQuery();
    bool ok = FMain->Commit();
    FAllFetched = false;
    if (ok) {
        Rebuild(false);
        BindParams();
        ok = FMain->Execute();
        FDataSet = FMain->DataSet();
        ok = ok && FDataSet && FDataSet->Active();
    }
    if (!ok) {
        FMain->Close();
        FModel->Reset();
        TClassCFDialog::ShowError(QStringLiteral("Ошибка при выполения обновления!\r\n") + kFrame);
        FLastError = kFrame + QStringLiteral(" Ошибка выполения обновления.");
        Notify(QStringLiteral("queryerror"), QStringLiteral("ОШИБКА ПРИ ОБНОВЛЕНИИ!!!"));
        AfterDataChange();
        return false;
    }
    if (!FDataSet->AllFetched() && FDataSet->RecordCount() < FInitialRows)
        FDataSet->FetchMore(FInitialRows - FDataSet->RecordCount());
    if (FModel->DataSet() != FDataSet)
        FModel->SetDataSet(FDataSet);
    else
        FModel->Reset();
    RestorePosition();
    Notify(QStringLiteral("afteropen"), QStringLiteral("Обновление выполнено за "));
    AfterDataChange();
    StartBackgroundFetch();
    emit QueryOpened(true);
    return true;
}

bool TFrameEhGrid4DS::FindText(const QString& text, int column, bool fromNext)
{
    if (!HasData() || text.isEmpty())
        return false;
    const int start = qMax(0, CurrentRow() + (fromNext ? 1 : 0));
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start : 0;
        for (int row = from;; ++row) {
            if (row >= FModel->rowCount()) {
                if (!FModel->canFetchMore(QModelIndex()))
                    break;
                FModel->fetchMore(QModelIndex());
                if (row >= FModel->rowCount())
                    break;
            }
            if (pass == 1 && row >= start)
                break;
            for (int c = 0; c < FModel->columnCount(); ++c) {
                if (column >= 0 && c != column)
                    continue;
                if (FModel->CellText(row, c).contains(text, Qt::CaseInsensitive)) {
                    SetCurrentRow(row);
                    SetCurrentColumn(c);
                    return true;
                }
            }
        }
    }
    return false;
}

void TFrameEhGrid4DS::ShowFindDialog()
{
    if (!HasData())
        return;
    if (!FFindDialog) {
        FFindDialog = new TGridFindDialog(this);
        connect(FFindDialog, &TGridFindDialog::FindRequested, this,
                [this](const QString& text, int column) { FFindDialog->ShowResult(FindText(text, column, true)); });
    }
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
        TBAutoFilter->setChecked(false);
        return;
    }
    SetAutoFilterShown(!FAutoFilterShown);
}

void TFrameEhGrid4DS::SetAutoFilterShown(bool shown)
{
    if (shown == FAutoFilterShown) {
        TBAutoFilter->setChecked(shown);
        return;
    }
    if (shown) {
        if (!FAutoFilterAllowed)
            return;
        if (!FValueList)
            FValueList = new TDataSet();
        FValueList->Close();
        FValueList->ClearFields();
        FRememberedFilter = FDataSetFilter;
        const int cur = CurrentRow();
        const int curDs = FModel->DataSetRow(cur);
        const int col = CurrentColumn();
        if (HasData()) {
            FDataSet->FetchAll();
            FModel->Sync();
            FAllFetched = true;
            FValueList->SetFieldDefs(FDataSet->FieldDefs());
            FValueList->Open();
            for (int r = 0; r < FDataSet->RecordCount(); ++r)
                FValueList->AppendRow(FDataSet->Row(r));
        }
        FAutoFilterShown = true;
        FFilterRow->Rebuild(FModel->ColumnFields());
        FFilterRow->show();
        const int back = FModel->RowOfDataSetRow(curDs);
        if (back >= 0)
            SetCurrentRow(back);
        if (col >= 0)
            SetCurrentColumn(col);
    } else {
        FAutoFilterShown = false;
        FFilterRow->hide();
        FFilterRow->ClearTexts();
        SetDataSetFilter(FRememberedFilter);
    }
    TBAutoFilter->setChecked(FAutoFilterShown);
    ActionAutoFilter->setChecked(FAutoFilterShown);
    FHeader->SetFilterHeight(FAutoFilterShown ? FFilterRow->RowHeight() : 0);
    UpdateAutoFilterRow();
    AfterDataChange();
}

void TFrameEhGrid4DS::UpdateAutoFilterRow()
{
    if (FFilterRow && FAutoFilterShown)
        FFilterRow->Relayout();
}

void TFrameEhGrid4DS::SetAutoFilterText(int column, const QString& text)
{
    FFilterRow->SetText(column, text);
}

QString TFrameEhGrid4DS::AutoFilterText(int column) const
{
    return FFilterRow->Text(column);
}

QString TFrameEhGrid4DS::AutoFilterExpression() const
{
    QStringList texts;
    for (int c = 0; c < FModel->columnCount(); ++c)
        texts.append(FFilterRow->Text(c));
    return TGridFilter::RowExpression(FModel->ColumnFields(), texts);
}

QString TFrameEhGrid4DS::NormalizeFilter(const QString& text)
{
    return TGridFilter::Normalize(text);
}

bool TFrameEhGrid4DS::ApplyAutoFilter()
{
    const QString expr = NormalizeFilter(AutoFilterExpression());
    QString text;
    if (!FRememberedFilter.isEmpty() && !expr.isEmpty())
        text = FRememberedFilter + QStringLiteral(" AND ") + expr;
    else
        text = FRememberedFilter.isEmpty() ? expr : FRememberedFilter;
    return SetDataSetFilter(text);
}

bool TFrameEhGrid4DS::SetDataSetFilter(const QString& text)
{
    const int curDs = FModel->DataSetRow(CurrentRow());
    QString error;
    const bool ok = FModel->SetFilter(text, &error);
    FDataSetFilter = ok ? text : QString();
    if (!ok)
        Notify(QStringLiteral("queryerror"), error);
    const int back = FModel->RowOfDataSetRow(curDs);
    if (back >= 0)
        SetCurrentRow(back);
    else if (FModel->rowCount() > 0)
        SetCurrentRow(0);
    AfterDataChange();
    return ok;
}

QStringList TFrameEhGrid4DS::AutoFilterValues(int column) const
{
    TDataSet* ds = FValueList && FValueList->Active() ? FValueList : FDataSet;
    return TGridModel::DistinctTexts(ds, FModel->FieldIndexOfColumn(column), 2000);
}
