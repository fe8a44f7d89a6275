/*
 * Shows a query result in a grid under a filter frame and lets the user pick a row or an
 * operation. FormShow runs the query, through the filter's refresh action while the filter is used
 * and directly on the grid otherwise. The form then closes as accepted in two ways:
 * ActionOkExecute resets the operation index to -1, while ActionOper leaves the chosen index for
 * OperationIndex(). FFilterUsed also decides whether the filter shortcuts do anything.
 */
#include "FormGridViewUnit.h"

#include "FrameButtonMenuUnit.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormGridView::TFormGridView(QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormGridView"), QStringLiteral("1.0.0.12"), true, QString(),
               QStringLiteral("11.02.2011\\10.08.2017"));
    setObjectName(QStringLiteral("FormGridView"));
    setWindowTitle(QStringLiteral("Просмотр справочника"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(760, 520);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    FrFilter = new TFrameFilterGrid(this);
    FrFilter->setObjectName(QStringLiteral("FrFilter"));
    // Two enabled shortcuts on the same key in one window are ambiguous to Qt and neither would
    // fire, so the frame gives up its own in favour of the actions made below.
    FrFilter->SetOwnShortcuts(false); // the window's F8 / F7 / F6
    main->addWidget(FrFilter);

    FrGrid = new TFrameEhGrid4DS(this);
    FrGrid->setObjectName(QStringLiteral("FrGrid"));
    main->addWidget(FrGrid, 1);
    FrFilter->SetGrid(FrGrid);
    FrFilter->SetAdvancedAvailable(false);
    {
        // The palette is copied and one role replaced, which keeps the grid's other colours as
        // they were.
        QPalette p = FrGrid->FrameGrid->palette();
        p.setColor(QPalette::Base, GridColor());
        FrGrid->FrameGrid->setPalette(p);
    }

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelBottom->setFixedHeight(35);
    auto* bl = new QHBoxLayout(PanelBottom);
    bl->setContentsMargins(4, 3, 4, 3);

    PanelOper = new QFrame(PanelBottom);
    PanelOper->setObjectName(QStringLiteral("PanelOper"));
    auto* ol = new QHBoxLayout(PanelOper);
    ol->setContentsMargins(0, 0, 0, 0);
    FrButtonOper = new TFrameButtonMenu(PanelOper);
    FrButtonOper->setObjectName(QStringLiteral("FrButtonOper"));
    FrButtonOper->SetCaption(QStringLiteral("Операции"));
    ol->addWidget(FrButtonOper);
    // Stays hidden until SetOperations gets a non-empty list.
    PanelOper->hide();
    bl->addWidget(PanelOper);
    bl->addStretch(1);

    BBOK = new QPushButton(QStringLiteral("OK (F9)"), PanelBottom);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    // Without focus policy a click on the button leaves the keyboard focus in the grid or the
    // search edit.
    BBOK->setFocusPolicy(Qt::NoFocus);
    BBOK->setAutoDefault(false);
    bl->addWidget(BBOK);
    BBClose = new QPushButton(QStringLiteral("Отмена (Esc)"), PanelBottom);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBClose->setFocusPolicy(Qt::NoFocus);
    BBClose->setAutoDefault(false);
    bl->addWidget(BBClose);
    main->addWidget(PanelBottom);

    ActionOK->setEnabled(true);
    ActionClose->setEnabled(true);
    ActionClose->setText(QStringLiteral("Отмена (Esc)"));
    // The lambda calls the virtual method, so an override in a descendant serves the action, the
    // OK button and row activation alike.
    connect(ActionOK, &QAction::triggered, this, [this] { ActionOkExecute(); });
    connect(BBOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(BBClose, &QPushButton::clicked, ActionClose, &QAction::trigger);
    connect(FrGrid, &TFrameEhGrid4DS::RowActivated, this, [this](int) { ActionOkExecute(); });

    ActionOper = new QAction(QStringLiteral("Операции"), this);
    ActionOper->setObjectName(QStringLiteral("ActionOper"));
    ActionOper->setEnabled(false);
    // Closes the form directly and not through ActionOkExecute, which would reset the selected
    // index the caller is going to read.
    connect(ActionOper, &QAction::triggered, this, [this] {
        if (FrButtonOper->SelectedIndex() >= 0)
            SetModalResult(QDialog::Accepted);
    });
    addAction(ActionOper);
    FrButtonOper->SetTarget(ActionOper);

    // Makes a window-wide action that forwards to an action of the filter frame. FFilterUsed is
    // tested when the key is pressed, not when the action is made, so SetFilterVisible takes
    // effect at once. The target pointer is captured here, so FrFilter must exist already.
    auto filterAction = [this](const QString& name, const QString& text, Qt::Key key, QAction* target) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, target] {
            if (FFilterUsed)
                target->trigger();
        });
        addAction(a);
        return a;
    };
    ActionFilterSelect = filterAction(QStringLiteral("ActionFilterSelect"), QStringLiteral("(F8)"), Qt::Key_F8,
                                      FrFilter->ActSelectFilter);
    ActionFilterRefresh = filterAction(QStringLiteral("ActionFilterRefresh"), QStringLiteral("[F7]"), Qt::Key_F7,
                                       FrFilter->ActRefreshFilter);
    ActionFilterClear =
        filterAction(QStringLiteral("ActionFilterClear"), QStringLiteral("[F6]"), Qt::Key_F6, FrFilter->ActClearFilter);
}

TFormGridView::~TFormGridView() = default;

void TFormGridView::SetConnection(TComponent* connection)
{
    TFormBase::SetConnection(connection);
    // The grid needs the component as well, since GetConnection answers from the grid and not from
    // the base form.
    FrGrid->SetConnection(connection);
}

TComponent* TFormGridView::GetConnection() const
{
    return FrGrid->GetConnection();
}

void TFormGridView::SetMode(int mode)
{
    FMode = mode;
}

void TFormGridView::SetFilterVisible(bool flag)
{
    FrFilter->setVisible(flag);
    // Kept apart from the widget's visibility, because FormShow and the shortcuts ask whether the
    // filter is in use, not whether it is on screen.
    FFilterUsed = flag;
}

TField TFormGridView::FieldByName(const QString& name)
{
    return FrGrid->FieldByName(name);
}

void TFormGridView::FormShow()
{
    TFormBase::FormShow();
    if (RunOnShow) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the pending paint events through, so the window and the wait cursor appear before
        // the query blocks the thread.
        QApplication::processEvents();
        // A failing query has been reported by the grid frame already.
        if (FFilterUsed) {
            FrFilter->ActRefreshFilter->trigger();
            // The focus goes to the search edit so that the user can type a filter straight away.
            FrFilter->EditFind->setFocus(Qt::OtherFocusReason);
        } else {
            FrGrid->OpenQuery(true);
        }
        // Override cursors form a stack in Qt, so each set needs its restore or the wait cursor
        // would stay.
        QApplication::restoreOverrideCursor();
    }
    // Clearing RunOnShow therefore skips one show only: with false set before the first show, that
    // one runs no query and the second one does.
    RunOnShow = true;
}

void TFormGridView::ActionOkExecute()
{
    // With an empty result the form simply stays open; a caller that can do without a row sets
    // OkNeedsData to false.
    if (OkNeedsData && !FrGrid->HasData())
        return;
    // After this an index of -1 tells the caller that plain OK was chosen, even if an operation
    // had been selected earlier.
    FrButtonOper->ChooseItem(-1); // resets the operation index
    SetModalResult(QDialog::Accepted);
}

void TFormGridView::SetOperations(const QStringList& items)
{
    // The items, the panel and the action change together; an empty list takes the button away
    // again.
    FrButtonOper->SetItems(items);
    PanelOper->setVisible(!items.isEmpty());
    ActionOper->setEnabled(!items.isEmpty());
}

int TFormGridView::OperationIndex() const
{
    return FrButtonOper->SelectedIndex();
}
