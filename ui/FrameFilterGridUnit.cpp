/*
 * Builds a filter line above a grid and turns its text into a TFilterCondition, which
 * TFilterComposer composes and ApplyWhere passes to the linked grid. The F7, F6 and F8 keys and
 * the two buttons go through three shared actions, so a key and its button take the same path. The
 * selected drop-down index picks the matching mode and field entry. FSettingItems marks selections
 * made by code, and FLastFieldIndex keeps the last one handled, so that only a real change of
 * field empties the text and may run the query. The frame has a fixed height, recalculated
 * whenever one of the advanced strips is shown or hidden.
 */
#include "FrameFilterGridUnit.h"

#include "DialogServiceUnit.h"
#include "FrameEhGrid4DSUnit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Composition (the rules live in TFilterComposer, without widgets)

void TFrameFilterGrid::SplitMode(const QString& modeName, QString& primary, QString& modifier)
{
    TFilterComposer::SplitMode(modeName, primary, modifier);
}

QString TFrameFilterGrid::ApplyModifier(const QString& modifier, const QString& text)
{
    return TFilterComposer::ApplyModifier(modifier, text);
}

QString TFrameFilterGrid::AddressExpression(const QString& alias, bool withFlat)
{
    return TFilterComposer::AddressExpression(alias, withFlat);
}

TFilterCondition TFrameFilterGrid::ComposeCondition(const QString& modeName, const QString& fieldEntry,
                                                    QString& editText)
{
    return TFilterComposer::ComposeCondition(modeName, fieldEntry, editText);
}

// ---------------------------------------------------------------------------
// Construction

TFrameFilterGrid::TFrameFilterGrid(QWidget* parent) : TFrameBase(parent)
{
    SetVersion(QStringLiteral("TFrameFilterGrid"), QStringLiteral("1.0.0.18"), true, QString(),
               QStringLiteral("19.11.2009\\10.08.2017"));
    setObjectName(QStringLiteral("FrameFilterGrid"));
    // The widgets must exist before ResizeFrame, because FrameHeight reads the state of both
    // advanced strips.
    BuildWidgets();
    ResizeFrame();
}

TFrameFilterGrid::~TFrameFilterGrid() = default;

void TFrameFilterGrid::BuildWidgets()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PanelFilter = new QFrame(this);
    PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
    PanelFilter->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelFilter->setFixedHeight(LineHeight);
    auto* line = new QHBoxLayout(PanelFilter);
    line->setContentsMargins(3, 1, 2, 1);
    line->setSpacing(4);

    Label1 = new QLabel(QStringLiteral("Фильтр"), PanelFilter);
    Label1->setObjectName(QStringLiteral("Label1"));
    line->addWidget(Label1);

    CBFind = new QComboBox(PanelFilter);
    CBFind->setObjectName(QStringLiteral("CBFind"));
    CBFind->setEditable(false);
    CBFind->setMaxVisibleItems(12);
    CBFind->setMinimumWidth(180);
    CBFind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    line->addWidget(CBFind);

    Label2 = new QLabel(QStringLiteral("(F8)"), PanelFilter);
    Label2->setObjectName(QStringLiteral("Label2"));
    line->addWidget(Label2);

    EditFind = new QLineEdit(PanelFilter);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    QFont bold = EditFind->font();
    bold.setBold(true);
    EditFind->setFont(bold);
    line->addWidget(EditFind, 1);

    BBFind = new QPushButton(QStringLiteral("[F7]"), PanelFilter);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    // Without click focus the caret stays in the edit when the button is pressed, and the frame's
    // shortcuts, which depend on focus, stay active.
    BBFind->setFocusPolicy(Qt::NoFocus);
    // In a dialog an auto-default button could be pressed by Enter, which the search edit handles
    // itself.
    BBFind->setAutoDefault(false);
    line->addWidget(BBFind);
    BBClear = new QPushButton(QStringLiteral("[F6]"), PanelFilter);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBClear->setFocusPolicy(Qt::NoFocus);
    BBClear->setAutoDefault(false);
    line->addWidget(BBClear);
    outer->addWidget(PanelFilter);

    PanelUseAdv = new QFrame(this);
    PanelUseAdv->setObjectName(QStringLiteral("PanelUseAdv"));
    PanelUseAdv->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelUseAdv->setFixedHeight(UseAdvHeight);
    // Lets a click anywhere on the strip, not just on the check box, toggle it; see eventFilter.
    PanelUseAdv->installEventFilter(this);
    auto* adv = new QHBoxLayout(PanelUseAdv);
    adv->setContentsMargins(4, 1, 4, 1);
    CBUseAdv = new QCheckBox(QStringLiteral("Использовать дополнительную фильтрацию"), PanelUseAdv);
    CBUseAdv->setObjectName(QStringLiteral("CBUseAdv"));
    adv->addWidget(CBUseAdv);
    adv->addStretch(1);
    PanelUseAdv->hide();
    outer->addWidget(PanelUseAdv);

    PanelFilterAdv = new QFrame(this);
    PanelFilterAdv->setObjectName(QStringLiteral("PanelFilterAdv"));
    FAdvLayout = new QVBoxLayout(PanelFilterAdv);
    FAdvLayout->setContentsMargins(0, 0, 0, 0);
    FAdvLayout->setSpacing(0);
    FAdvLayout->setAlignment(Qt::AlignTop);
    PanelFilterAdv->hide();
    outer->addWidget(PanelFilterAdv);

    ActRefreshFilter = new QAction(QStringLiteral("[F7]"), this);
    ActRefreshFilter->setObjectName(QStringLiteral("ActRefreshFilter"));
    connect(ActRefreshFilter, &QAction::triggered, this, [this] { BuildFilter(true); });
    ActClearFilter = new QAction(QStringLiteral("[F6]"), this);
    ActClearFilter->setObjectName(QStringLiteral("ActClearFilter"));
    connect(ActClearFilter, &QAction::triggered, this, [this] {
        // The empty condition goes through ApplyWhere, so F6 also emits FilterApplied and uses up
        // a pending text, which Clear does not.
        EditFind->clear();
        ApplyWhere(TFilterCondition());
    });
    ActSelectFilter = new QAction(QStringLiteral("(F8)"), this);
    ActSelectFilter->setObjectName(QStringLiteral("ActSelectFilter"));
    connect(ActSelectFilter, &QAction::triggered, this, [this] { OpenFieldList(); });
    for (QAction* a : {ActRefreshFilter, ActClearFilter, ActSelectFilter}) {
        // The keys work only while the focus is in this frame or one of its children, so several
        // filter frames in one window can use the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    SetOwnShortcuts(true);
    connect(BBFind, &QPushButton::clicked, ActRefreshFilter, &QAction::trigger);
    connect(BBClear, &QPushButton::clicked, ActClearFilter, &QAction::trigger);

    // Upper-case input.
    connect(EditFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires for the user's input and not for setText, so the correction below does
        // not call this handler again. setText moves the caret to the end, hence the saved
        // position: a letter typed in the middle of the text leaves the caret right after it.
        const QString up = text.toUpper();
        if (up != text) {
            const int pos = EditFind->cursorPosition();
            EditFind->setText(up);
            EditFind->setCursorPosition(pos);
        }
    });
    EditFind->installEventFilter(this);
    TKeyHook::Attach(EditFind, QStringLiteral("FilterKeys"), [this](QWidget*, QKeyEvent* e) { return EditKeyDown(e); });
    TKeyHook::Attach(CBFind, QStringLiteral("FilterKeys"), [this](QWidget*, QKeyEvent* e) { return ComboKeyDown(e); });
    // While the list is open, the keys go to its view and not to the combo box, so Enter needs a
    // hook of its own here.
    TKeyHook::Attach(CBFind->view(), QStringLiteral("FilterKeys"), [this](QWidget*, QKeyEvent* e) {
        if (e->modifiers() & Qt::AltModifier)
            return false;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Enter in the open list takes the highlighted field.
            const QModelIndex idx = CBFind->view()->currentIndex();
            if (idx.isValid() && idx.row() != CBFind->currentIndex()) {
                // The highlighted row is selected silently and recorded as handled, because
                // OpenFieldList below closes the list and does the clearing and the optional
                // query. Letting FieldChosen react as well would handle the same choice twice.
                FSettingItems = true;
                CBFind->setCurrentIndex(idx.row());
                FSettingItems = false;
                FLastFieldIndex = idx.row();
            }
            OpenFieldList();
            return true;
        }
        return false;
    });
    connect(CBFind, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FSettingItems)
            FieldChosen(index);
    });
    connect(CBUseAdv, &QCheckBox::toggled, this, [this](bool on) { UseAdvToggled(on); });
    // Giving the frame the focus puts the caret in the search edit.
    setFocusProxy(EditFind);
}

void TFrameFilterGrid::SetOwnShortcuts(bool on)
{
    // Only the key bindings go; the actions stay usable through the buttons and Enter. If the
    // window bound the same keys as well, Qt would see an ambiguous shortcut and trigger neither
    // action.
    ActRefreshFilter->setShortcut(on ? QKeySequence(Qt::Key_F7) : QKeySequence());
    ActClearFilter->setShortcut(on ? QKeySequence(Qt::Key_F6) : QKeySequence());
    ActSelectFilter->setShortcut(on ? QKeySequence(Qt::Key_F8) : QKeySequence());
}

// ---------------------------------------------------------------------------
// Lists

void TFrameFilterGrid::SetCaptions(const QStringList& captions)
{
    FCaptions = captions;
    // Clearing and refilling the drop-down changes its current index, which would otherwise reach
    // FieldChosen, empty the search text and possibly run the query.
    FSettingItems = true;
    CBFind->clear();
    CBFind->addItems(captions);
    if (!captions.isEmpty())
        CBFind->setCurrentIndex(0);
    FSettingItems = false;
    // Becomes 0 with items and -1 with an empty list.
    FLastFieldIndex = CBFind->currentIndex();
}

// Entries are matched to captions and modes by position: the third caption uses entry 2 and mode
// 2. BuildFilter reads a missing entry as an empty string.
void TFrameFilterGrid::SetFieldEntries(const QStringList& entries)
{
    if (!entries.isEmpty())
        FFieldEntries = entries;
}

void TFrameFilterGrid::SetModes(const QStringList& modes)
{
    if (!modes.isEmpty())
        FModes = modes;
}

int TFrameFilterGrid::FieldIndex() const
{
    return CBFind->currentIndex();
}

void TFrameFilterGrid::SetFieldIndex(int index)
{
    // A selection made by code keeps the search text and runs no query, unlike one made by the
    // user.
    FSettingItems = true;
    CBFind->setCurrentIndex(index);
    FSettingItems = false;
    FLastFieldIndex = CBFind->currentIndex();
}

QString TFrameFilterGrid::SearchText() const
{
    return EditFind->text();
}

void TFrameFilterGrid::SetSearchText(const QString& text)
{
    // setText does not emit textEdited, so the upper-casing done for typed text has to be repeated
    // here. The grid is not filtered until a filter is built and applied.
    EditFind->setText(text.toUpper());
}

QString TFrameFilterGrid::CurrentMode() const
{
    if (FModes.isEmpty())
        return QString();
    int i = CBFind->currentIndex();
    // With no selection (-1) or more captions than modes, the first mode applies: index 4 with
    // three modes gives mode 0. BuildFilter uses the same fallback, and the two must agree.
    if (i < 0 || i >= FModes.size())
        i = 0;
    QString primary, modifier;
    SplitMode(FModes.at(i), primary, modifier);
    return primary;
}

// ---------------------------------------------------------------------------
// Building and applying

TFilterCondition TFrameFilterGrid::BuildFilter(bool apply)
{
    // Without modes nothing can be composed, yet applying still runs the grid unfiltered and emits
    // FilterApplied.
    if (FModes.isEmpty()) {
        if (apply)
            ApplyWhere(TFilterCondition());
        return TFilterCondition();
    }
    int i = CBFind->currentIndex();
    if (i < 0 || i >= FModes.size())
        i = 0;
    QString primary, modifier;
    SplitMode(FModes.at(i), primary, modifier);
    // Leaves before ApplyWhere, so the grid keeps its present condition, FilterApplied is not
    // emitted and a pending text goes on waiting.
    if (primary == QLatin1String("OTHER"))
        return TFilterCondition();
    QString text = EditFind->text();
    const TFilterCondition c = ComposeCondition(FModes.at(i), FFieldEntries.value(i), text);
    // ComposeCondition may rewrite its text argument. The edit is set only on a real difference,
    // since setText moves the caret to the end and drops the undo history.
    if (text != EditFind->text())
        EditFind->setText(text);
    if (apply)
        ApplyWhere(c);
    return c;
}

void TFrameFilterGrid::ApplyWhere(const QString& condition)
{
    TFilterCondition c;
    c.Sql = condition;
    ApplyWhere(c);
}

void TFrameFilterGrid::ApplyWhere(const TFilterCondition& condition)
{
    // Stays true when no grid is set or the grid has been destroyed; the pending text and the
    // signal below are still handled.
    bool ok = true;
    if (FGrid && condition.IsEmpty()) {
        // Without a condition a failure is the query's own: the grid frame
        // reports it as usual.
        FGrid->SetFilterCondition(QString(), {}, {});
        ok = FGrid->LastError().isEmpty();
    } else if (FGrid) {
        // A condition the query fails with gets the filter's own message
        // instead of the grid's.
        const bool ran = FGrid->RunFilterCondition(condition.Sql, condition.Values, condition.Names);
        const QString error = FGrid->TakeLastError();
        // Either sign counts as a failure: a false result or a non-empty error text. The grid then
        // falls back to the unfiltered query, but ok stays false for the receivers of
        // FilterApplied.
        if (!ran || !error.isEmpty()) {
            ok = false;
            TClassCFDialog::ShowError(FailureText());
            EditFind->clear();
            FGrid->SetFilterCondition(QString(), {}, {});
        }
    }
    // Done after the query so that the emptying on failure cannot wipe the pending text. It is
    // only shown, not searched for: a pending "ab" leaves "AB" in the edit with the caret at 2,
    // and the next BuildFilter uses it. The separate flag lets even an empty pending text take
    // effect and move the focus.
    if (FHasPending) {
        FHasPending = false;
        EditFind->setText(FPendingText.toUpper());
        EditFind->setCursorPosition(EditFind->text().size());
        EditFind->setFocus(Qt::OtherFocusReason);
        FPendingText.clear();
        // A dialog being shown hands its focus widget a tab focus-in, which
        // selects the whole line, and the next letter typed would replace the
        // one already there: the caret goes back to the end once it is up.
        QTimer::singleShot(0, EditFind, [edit = EditFind] {
            edit->deselect();
            edit->setCursorPosition(edit->text().size());
        });
    }
    // Sent last, so receivers already see the final search text and focus.
    emit FilterApplied(ok);
}

// Goes straight to the grid, bypassing ApplyWhere: FilterApplied is not emitted and a pending text
// is kept.
void TFrameFilterGrid::Clear()
{
    EditFind->clear();
    if (FGrid)
        FGrid->SetFilterCondition(QString(), {}, {});
}

// ---------------------------------------------------------------------------
// The field list and the keys

void TFrameFilterGrid::OpenFieldList()
{
    if (TKeys::ComboListOpen(CBFind)) {
        CBFind->hidePopup();
        EditFind->clear();
        EditFind->setFocus(Qt::OtherFocusReason);
        // The edit is already empty here, so the filter is built for the newly chosen field with
        // no text.
        if (RunOnFieldChange)
            BuildFilter(true);
        return;
    }
    if (CBFind->count() < 2) {
        EditFind->setFocus(Qt::OtherFocusReason);
        return;
    }
    CBFind->setFocus(Qt::OtherFocusReason);
    CBFind->showPopup();
}

void TFrameFilterGrid::FieldChosen(int index)
{
    if (index == FLastFieldIndex)
        return;
    // Recorded before the check for an open list, so a later signal for the same index is ignored.
    FLastFieldIndex = index;
    if (TKeys::ComboListOpen(CBFind))
        return; // taken when the list closes (OpenFieldList)
    EditFind->clear();
    EditFind->setFocus(Qt::OtherFocusReason);
    if (RunOnFieldChange)
        BuildFilter(true);
}

void TFrameFilterGrid::FocusGrid()
{
    if (FGrid && FGrid->FrameGrid)
        FGrid->FrameGrid->setFocus(Qt::OtherFocusReason);
}

// Returns true for the keys it acts on. Combinations with Ctrl or Alt are left alone.
bool TFrameFilterGrid::EditKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ActRefreshFilter->trigger();
        // trigger runs the filter before it returns, so the grid and the edit are checked
        // afterwards. If the query failed, ApplyWhere has emptied the edit and the focus stays
        // there for a new text.
        if (FGrid && FGrid->HasData() && !EditFind->text().isEmpty())
            FocusGrid();
        return true;
    case Qt::Key_Up: TKeys::MoveFocus(EditFind, false); return true;
    case Qt::Key_Down: FocusGrid(); return true;
    default: return false;
    }
}

bool TFrameFilterGrid::ComboKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & Qt::AltModifier)
        return false;
    // An open list needs the arrows to move its highlight. On a closed one they would change the
    // field, so they move the focus instead: Left and Up to the grid, Right and Down onwards.
    const bool open = TKeys::ComboListOpen(CBFind);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OpenFieldList(); return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (open)
            return false;
        FocusGrid();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (open)
            return false;
        TKeys::MoveFocus(CBFind, true);
        return true;
    default: return false;
    }
}

// The bold caption on the F7 button shows that the search edit has the focus.
void TFrameFilterGrid::SetFindBold(bool bold)
{
    QFont f = BBFind->font();
    f.setBold(bold);
    BBFind->setFont(f);
}

bool TFrameFilterGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes are only observed here; the event still goes on to the base class and the
    // edit.
    if (watched == EditFind) {
        if (event->type() == QEvent::FocusIn)
            SetFindBold(true);
        else if (event->type() == QEvent::FocusOut)
            SetFindBold(false);
    } else if (watched == PanelUseAdv && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Clicks on the check box itself are handled by that widget and do not reach this branch,
        // so one click does not toggle twice.
        if (me->button() == Qt::LeftButton && CBUseAdv->isVisible())
            CBUseAdv->toggle();
        return true;
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Advanced filtering

void TFrameFilterGrid::SetAdvancedAvailable(bool flag)
{
    FAdvancedAvailable = flag;
    PanelUseAdv->setVisible(flag && FAdvancedCheckBox);
    PanelFilterAdv->hide();
    // Each call starts again with an unticked box. Its signal is blocked to keep UseAdvToggled
    // out, so the strip and the bevel are reset by hand around it.
    CBUseAdv->blockSignals(true);
    CBUseAdv->setChecked(false);
    CBUseAdv->blockSignals(false);
    PanelUseAdv->setFrameShadow(QFrame::Raised);
    // With no check box to open it, the advanced strip is shown for as long as the feature is
    // available.
    if (flag && !FAdvancedCheckBox)
        PanelFilterAdv->show();
    ResizeFrame();
}

void TFrameFilterGrid::SetAdvancedCheckBox(bool flag)
{
    // Ignored until advanced filtering is available, so call SetAdvancedAvailable(true) or
    // SetAdvancedPanel first.
    if (!FAdvancedAvailable)
        return;
    FAdvancedCheckBox = flag;
    CBUseAdv->setVisible(flag);
    PanelUseAdv->setVisible(flag);
    if (!flag)
        PanelFilterAdv->show();
    else
        PanelFilterAdv->setVisible(CBUseAdv->isChecked());
    ResizeFrame();
}

void TFrameFilterGrid::SetAdvancedPanel(QWidget* panel)
{
    if (FAdvancedPanel && FAdvancedPanel != panel)
        FAdvLayout->removeWidget(FAdvancedPanel);
    FAdvancedPanel = panel;
    if (panel) {
        // The strip becomes the panel's Qt parent and deletes it with the frame, unless it is
        // deleted or reparented earlier. Reparenting also hides the panel, hence the show() below.
        panel->setParent(PanelFilterAdv);
        FAdvLayout->addWidget(panel, 0, Qt::AlignTop);
        int h = panel->height() > 0 ? panel->height() : panel->sizeHint().height();
        // The strip's own bevel, when it has one, takes a pixel on each side.
        if (PanelFilterAdv->frameShape() != QFrame::NoFrame && PanelFilterAdv->frameShadow() != QFrame::Plain)
            h += 2;
        // Fixing the height also sets the minimum height, which FrameHeight adds up. A panel 60
        // high gives a strip of 60, or 62 with a bevel.
        PanelFilterAdv->setFixedHeight(h);
        panel->show();
    }
    // Also unticks the box, so behind a check box a new panel starts out hidden.
    SetAdvancedAvailable(true);
}

// Changes the layout only; the query is not run again.
void TFrameFilterGrid::UseAdvToggled(bool on)
{
    PanelFilterAdv->setVisible(on && FAdvancedAvailable);
    PanelUseAdv->setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
    ResizeFrame();
}

bool TFrameFilterGrid::AdvancedUsed() const
{
    // Decided from the flags and the tick, not from visibility, so it also holds while the window
    // is not shown.
    return FAdvancedAvailable && (!FAdvancedCheckBox || CBUseAdv->isChecked());
}

int TFrameFilterGrid::FrameHeight() const
{
    int h = LineHeight;
    // isHidden reflects an explicit hide, while isVisible would be false for everything until the
    // window is shown, giving too small a height during construction. The line alone is 27, with
    // the check box strip 27 + 22 = 49, and with an open panel of 60 it is 109.
    if (!PanelUseAdv->isHidden())
        h += UseAdvHeight;
    if (!PanelFilterAdv->isHidden())
        h += PanelFilterAdv->minimumHeight();
    return h;
}

void TFrameFilterGrid::ResizeFrame()
{
    // Must follow every change in the visibility of a strip; the fixed height would otherwise cut
    // the strip off or leave a gap.
    setFixedHeight(FrameHeight());
}
