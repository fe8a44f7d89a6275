#include "GridToolsUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {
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
// TGridToolbar

TGridToolbar::TGridToolbar(QWidget* parent, const TGridMenu* menu) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelTool"));
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    PanelToolEx = new QFrame(this);
    PanelToolEx->setObjectName(QStringLiteral("PanelToolEx"));
    auto* exl = new QHBoxLayout(PanelToolEx);
    exl->setContentsMargins(0, 0, 0, 0);
    PanelToolEx->hide();
    PanelButtons = new QFrame(this);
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
    FLayout->addWidget(PanelToolEx);
    FLayout->addWidget(PanelButtons, 1);

    const QList<QPair<QToolButton*, QAction*>> commands = {
        {TBFetchAll, menu->ActionFetchAll},     {TBRecFirst, menu->ActionFirst}, {TBRecPrev, menu->ActionPrior},
        {TBRecNext, menu->ActionNext},          {TBRecLast, menu->ActionLast},   {TBSelectAll, menu->ActionSelectAll},
        {TBAutoFilter, menu->ActionAutoFilter}, {TBFind, menu->ActionFind}};
    for (const auto& [button, action] : commands)
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    ShowRecordState(0, 0, false);
}

void TGridToolbar::SetOwnerPanel(QWidget* panel)
{
    if (!panel)
        return;
    PanelToolEx->show();
    // The owner's buttons are never cut: at least the width their texts need.
    PanelToolEx->setFixedWidth(qMax(panel->width(), panel->sizeHint().width()));
    panel->setParent(PanelToolEx);
    PanelToolEx->layout()->addWidget(panel);
    panel->show();
    SetOwnerLeft(FOwnerLeft);
}

void TGridToolbar::SetOwnerLeft(bool ownerLeft)
{
    FOwnerLeft = ownerLeft;
    FLayout->removeWidget(PanelToolEx);
    FLayout->removeWidget(PanelButtons);
    if (ownerLeft) {
        PanelButtons->setMinimumWidth(0);
        PanelButtons->setMaximumWidth(QWIDGETSIZE_MAX);
        if (QWidget* inner = PanelToolEx->layout()->count() ? PanelToolEx->layout()->itemAt(0)->widget() : nullptr)
            PanelToolEx->setFixedWidth(inner->width());
        FLayout->addWidget(PanelToolEx);
        FLayout->addWidget(PanelButtons, 1);
    } else {
        PanelButtons->setFixedWidth(PanelButtons->sizeHint().width() + 2);
        PanelToolEx->setMinimumWidth(0);
        PanelToolEx->setMaximumWidth(QWIDGETSIZE_MAX);
        FLayout->addWidget(PanelButtons);
        FLayout->addWidget(PanelToolEx, 1);
    }
}

void TGridToolbar::ShowRecordState(int rowCount, int current, bool allFetched)
{
    if (rowCount <= 0) {
        for (QToolButton* b : {TBFetchAll, TBRecFirst, TBRecPrev, TBRecNext, TBRecLast})
            b->setEnabled(false);
        return;
    }
    const bool atLast = current >= rowCount && allFetched;
    TBFetchAll->setEnabled(!allFetched);
    TBRecLast->setEnabled(!atLast);
    TBRecNext->setEnabled(!atLast);
    TBRecFirst->setEnabled(current > 1);
    TBRecPrev->setEnabled(current > 1);
}

void TGridToolbar::ShowAutoFilter(bool allowed, bool shown)
{
    TBAutoFilter->setEnabled(allowed);
    TBAutoFilter->setChecked(shown);
}

// ---------------------------------------------------------------------------
// TGridMenu

TGridMenu::TGridMenu(QWidget* host, QMenu* menu) : QObject(host)
{
    auto make = [host](const QString& name, const QString& text, const QKeySequence& key = QKeySequence()) {
        auto* a = new QAction(text, host);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            host->addAction(a);
        }
        return a;
    };
    ActionCopyCell =
        make(QStringLiteral("ActionCopyCell"), QStringLiteral("Копировать ячейку"), QKeySequence(Qt::CTRL | Qt::Key_C));
    ActionCopyColumn = make(QStringLiteral("ActionCopyColumn"), QStringLiteral("Копировать выделенный столбец"));
    ActionExportSelected = make(QStringLiteral("ActionExportSelected"), QStringLiteral("Перенести в Excel выделенные"));
    ActionExportSelected->setData(1);
    ActionExportAll = make(QStringLiteral("ActionExportAll"), QStringLiteral("Перенести в Excel  все"));
    ActionExportAll->setData(2);
    ActionSelectAll =
        make(QStringLiteral("ActionSelectAll"), QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A));
    ActionClearSelection = make(QStringLiteral("ActionClearSelection"), QStringLiteral("Снять выделение"),
                                QKeySequence(Qt::ALT | Qt::Key_C));
    ActionFitWidths = make(QStringLiteral("ActionFitWidths"), QStringLiteral("Подобрать ширину колонок"));
    ActionLimitWidths = make(QStringLiteral("ActionLimitWidths"), QStringLiteral("Ограничить ширину колонок"));
    ActionRefresh = make(QStringLiteral("ActionRefresh"), QStringLiteral("Обновить"));
    ActionAutoFilter = make(QStringLiteral("ActionAutoFilter"), QStringLiteral("Автофильтр"));
    ActionAutoFilter->setCheckable(true);
    ActionFind =
        make(QStringLiteral("ActionFind"), QStringLiteral("Поиск в найденном"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionShowToolbar =
        make(QStringLiteral("ActionShowToolbar"), QStringLiteral("Отобразить панель управления записями"));
    ActionShowToolbar->setCheckable(true);
    ActionShowStatus = make(QStringLiteral("ActionShowStatus"), QStringLiteral("Отобразить строку состояния"));
    ActionShowStatus->setCheckable(true);
    ActionFetchAll = make(QStringLiteral("ActionFetchAll"), QStringLiteral("Выбрать все записи"));
    ActionFirst = make(QStringLiteral("ActionFirst"), QStringLiteral("Перейти на первую запись"));
    ActionPrior = make(QStringLiteral("ActionPrior"), QStringLiteral("Перейти на предыдущую запись"));
    ActionNext = make(QStringLiteral("ActionNext"), QStringLiteral("Перейти на следущую запись"));
    ActionLast = make(QStringLiteral("ActionLast"), QStringLiteral("Перейти на последнюю запись"));

    for (QAction* a : {ActionCopyCell, ActionCopyColumn, ActionExportSelected, ActionExportAll, ActionSelectAll,
                       ActionClearSelection, ActionFitWidths, ActionLimitWidths, ActionRefresh})
        menu->addAction(a);
    menu->addSeparator();
    menu->addAction(ActionAutoFilter);
    menu->addAction(ActionFind);
    menu->addSeparator();
    menu->addAction(ActionShowToolbar);
    menu->addAction(ActionShowStatus);
}

void TGridMenu::ShowState(const TState& state)
{
    ActionShowToolbar->setChecked(state.ToolbarVisible);
    ActionShowStatus->setChecked(state.StatusVisible);
    ActionAutoFilter->setChecked(state.AutoFilterShown);
    ActionAutoFilter->setEnabled(state.AutoFilterAllowed);
    ActionRefresh->setEnabled(state.CanRefresh);
}
