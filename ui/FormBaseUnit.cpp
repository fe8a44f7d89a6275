/*
 * Filters keyboard input for dialog windows and runs their common life cycle. A key hook is an
 * event filter parented to its control; the free functions in TKeys decide whether a key is
 * consumed, and the form binds them to controls by role. When a form is shown, its placement is
 * restored first, then showEvent checks the version record, hooks the buttons and calls FormShow
 * last. Hiding saves the placement again. Handlers read the form's settings, such as the allowed
 * characters and arrow navigation, at the moment of the key press, so changing them needs no new
 * hook.
 */
#include "FormBaseUnit.h"

#include "ClassBaseUnit.h"
#include "DialogServiceUnit.h"
#include "FormClassInfoUnit.h"
#include "WindowPlacementUnit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringEncoder>
#include <QWindowStateChangeEvent>

// ---------------------------------------------------------------- TKeyHook

TKeyHook::TKeyHook(QWidget* control, THandler handler) : QObject(control), FHandler(std::move(handler))
{
    // The control is both parent and watched object, so the filter needs no separate removal when
    // the control is destroyed.
    control->installEventFilter(this);
}

TKeyHook* TKeyHook::Attach(QWidget* control, const QString& role, THandler handler)
{
    if (!control)
        return nullptr;
    // Attaching a role again replaces its handler. Hooks of different roles coexist on one
    // control, and Qt asks the filter installed last first, so a key it consumes never reaches the
    // earlier ones.
    Detach(control, role);
    auto* hook = new TKeyHook(control, std::move(handler));
    hook->setObjectName(QStringLiteral("KeyHook_") + role);
    return hook;
}

void TKeyHook::Detach(QWidget* control, const QString& role)
{
    if (!control)
        return;
    // Direct children only: a combo's list view lies deeper in the same object tree and may carry
    // a hook of the same role, which must survive a detach from the combo.
    const auto hooks = control->findChildren<TKeyHook*>(QStringLiteral("KeyHook_") + role, Qt::FindDirectChildrenOnly);
    for (TKeyHook* h : hooks) {
        control->removeEventFilter(h);
        h->FHandler = nullptr;
        h->deleteLater();
        // Deletion waits for the event loop, so the hook remains a child of the control for a
        // while. Without its name, neither IsAttached nor a second Detach finds it in the
        // meantime.
        h->setObjectName(QString());
    }
}

bool TKeyHook::IsAttached(QWidget* control, const QString& role)
{
    return control &&
           control->findChild<TKeyHook*>(QStringLiteral("KeyHook_") + role, Qt::FindDirectChildrenOnly) != nullptr;
}

bool TKeyHook::eventFilter(QObject* watched, QEvent* event)
{
    // Key releases and shortcut-override events pass untouched. The widget test must precede the
    // cast, since a filter can be installed on any QObject.
    if (event->type() == QEvent::KeyPress && FHandler && watched->isWidgetType())
        return FHandler(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    return false;
}

// ---------------------------------------------------------------- TKeys

namespace TKeys {

int TypedChar(const QKeyEvent* event)
{
    // These keys are settled before the text is looked at, because Qt gives several of them a
    // control character as text, for example a carriage return for Enter.
    switch (event->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+C gives 3, its distance from A plus one. Ctrl together with Alt is excluded because
    // AltGr may arrive that way, and then the typed text counts.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return event->key() - Qt::Key_A + 1;
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c == 127) // Delete on some keyboards
        return 0;
    return c;
}

QString ControlText(QWidget* control, int* caret)
{
    if (caret)
        *caret = 0;
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (!edit)
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            edit = combo->lineEdit();
            // A combo that cannot be edited has no line edit; its current text is returned and the
            // caret stays 0.
            if (!edit)
                return combo->currentText();
        }
    if (!edit)
        return QString();
    // Typing replaces a selection, so its start is where the new character will land. With "12"
    // fully selected the caret is reported as 0, and FilterNumbers then accepts a minus.
    if (caret)
        *caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    return edit->text();
}

int CharByte(QChar ch)
{
    if (ch.unicode() < 128)
        return ch.unicode();
    QStringEncoder enc("windows-1251");
    const QByteArray b = enc.encode(QString(ch));
    if (enc.hasError() || b.size() != 1)
        return -1;
    const int v = static_cast<unsigned char>(b.at(0));
    // A real question mark has already returned through the ASCII branch, so one found here can
    // only be the encoder's substitute for a character it could not represent.
    return v == '?' ? -1 : v;
}

// Characters are taken literally, not as ranges: "0-9" allows just 0, the hyphen and 9. Characters
// without a Windows-1251 byte are dropped silently.
TCharSet CharSetOf(const QString& chars)
{
    TCharSet set;
    for (QChar ch : chars) {
        const int b = CharByte(ch);
        if (b >= 0)
            set.set(b);
    }
    return set;
}

void MoveFocus(QWidget* from, bool next)
{
    QWidget* target = from ? from->window() : QApplication::activeWindow();
    if (!target)
        return;
    // The event goes to the window, not to the control, so the control's own hooks do not see this
    // Tab. It may live on the stack because sendEvent delivers it before returning.
    QKeyEvent ev(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(target, &ev);
}

bool FilterCharSet(QKeyEvent* event, const TCharSet& allowed)
{
    const int ch = TypedChar(event);
    if (ch == 0)
        return false;
    const int b = CharByte(QChar(ch));
    // The sign test must come first: bitset::test throws for an index out of range, which -1 would
    // become. A character without a byte is therefore rejected.
    return !(b >= 0 && allowed.test(b));
}

bool FilterNumbers(QWidget* control, QKeyEvent* event, bool negative)
{
    int ch = TypedChar(event);
    // This covers 0 for keys that type nothing, 8 for Backspace and the Ctrl+letter codes, so
    // editing and clipboard keys keep working.
    if (ch < 32)
        return false; // control characters pass
    int caret = 0;
    const QString text = ControlText(control, &caret);
    // One minus, and only at the front: in "12" it is refused with the caret at 1 and accepted at
    // 0. When negatives are not allowed, the minus falls through to the digit test and is rejected
    // there.
    if (ch == '-' && negative)
        return text.contains(QLatin1Char('-')) || (!text.isEmpty() && caret != 0);
    if (!((ch >= '0' && ch <= '9') || ch == ',' || ch == '.'))
        return true;
    const bool comma = ch == ',';
    if (comma)
        ch = '.';
    // Either separator already in the text blocks another, since text set by code may hold a
    // comma.
    if (ch == '.' && (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))))
        return true;
    if (comma) {
        // Types the point instead of the comma.
        QKeyEvent dot(QEvent::KeyPress, Qt::Key_Period, event->modifiers(), QStringLiteral("."));
        // This passes through the control's hooks again, and FilterNumbers is entered a second
        // time with a point, which is not replaced, so the nesting ends there. Typing a comma
        // after "3" leaves "3." and the comma itself is consumed.
        QApplication::sendEvent(control, &dot);
        return true;
    }
    return false;
}

bool ComboListOpen(const QComboBox* combo)
{
    return combo && combo->view() && combo->view()->isVisible();
}

bool KeyDownProcess(QWidget* sender, QKeyEvent* event)
{
    // Ctrl and Alt combinations stay with the control. Shift and the keypad modifier are not
    // tested, so keypad Enter moves the focus too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: MoveFocus(sender, true); return true;
    case Qt::Key_Up: MoveFocus(sender, false); return true;
    default: return false;
    }
}

bool KeyDownProcessButton(QWidget* sender, QKeyEvent* event)
{
    // Unlike KeyDownProcess, Enter is not handled here and goes on to the button.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event->key() == Qt::Key_Up) {
        MoveFocus(sender, false);
        return true;
    }
    if (event->key() == Qt::Key_Down) {
        MoveFocus(sender, true);
        return true;
    }
    return false;
}

bool KeyDownProcessCombo(QComboBox* combo, QKeyEvent* event)
{
    if (!combo || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (!ComboListOpen(combo)) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: combo->showPopup(); return true;
        case Qt::Key_Up: MoveFocus(combo, false); return true;
        case Qt::Key_Down: MoveFocus(combo, true); return true;
        default: return false;
        }
    }
    if (event->key() == Qt::Key_Space) {
        // Read before hidePopup, so closing the list cannot change which row is taken.
        const QModelIndex idx = combo->view()->currentIndex();
        combo->hidePopup();
        if (idx.isValid()) {
            // This signals only a real change of index; the activated signal below is also sent
            // when the same row is chosen again.
            combo->setCurrentIndex(idx.row());
            // Taking the item with Space is a choice as a click or Enter in
            // the list is: whoever listens to the choice hears of it.
            emit combo->activated(idx.row());
        }
        return true;
    }
    return false;
}

bool KeyPressProcessCombo(QComboBox* combo, QKeyEvent* event)
{
    return ComboListOpen(combo) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

void AttachComboKeys(QComboBox* combo, const QString& role)
{
    if (!combo)
        return;
    // The handler is shared by two hooks, so it holds a guarded pointer. If the combo is gone it
    // becomes null, which both functions answer with false.
    QPointer<QComboBox> c(combo);
    // The order matters. With the list closed, Enter opens it in the first function and the second
    // is not called, so the list just opened does not count for the same key press.
    auto handler = [c](QWidget*, QKeyEvent* e) { return KeyDownProcessCombo(c, e) || KeyPressProcessCombo(c, e); };
    TKeyHook::Attach(combo, role, handler);
    // The open list is a popup that receives the keys itself, so the hook on the combo alone would
    // miss them. A view set later needs attaching again.
    TKeyHook::Attach(combo->view(), role, handler);
}

} // namespace TKeys

// ---------------------------------------------------------------- TFormBase

TFormBase::TFormBase(QWidget* parent) : QDialog(parent)
{
    SetVersion(QStringLiteral("TFormBase"), QStringLiteral("1.0.0.13"), true, QString(),
               QStringLiteral("11.02.2011\\29.11.2012"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);

    ActionListBase = new QObject(this);
    ActionListBase->setObjectName(QStringLiteral("ActionListBase"));

    ActionClose = new QAction(QStringLiteral("Закрыть (Esc)"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    ActionClose->setShortcutContext(Qt::WindowShortcut);
    ActionClose->setEnabled(false);
    // Connected before addAction, which makes event() connect FormShortCut; closing therefore runs
    // before FormShortCut. For ActionOK, a handler connected by a descendant runs after it.
    connect(ActionClose, &QAction::triggered, this, [this] { ActionCloseExecute(); });
    addAction(ActionClose);

    ActionOK = new QAction(QStringLiteral("OK (F9)"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    ActionOK->setShortcut(QKeySequence(Qt::Key_F9));
    ActionOK->setShortcutContext(Qt::WindowShortcut);
    ActionOK->setEnabled(false);
    addAction(ActionOK);

    // The window's system menu has no counterpart on every desktop: the
    // class-info box is reached by Ctrl+F1 and by the context menu of the
    // window's free area.
    ActionClassInfo = new QAction(QStringLiteral("Доп. информация"), this);
    ActionClassInfo->setObjectName(QStringLiteral("ActionClassInfo"));
    ActionClassInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    ActionClassInfo->setShortcutContext(Qt::WindowShortcut);
    ActionClassInfo->setData(ClassInfoCommand);
    connect(ActionClassInfo, &QAction::triggered, this, [this] { ShowClassInfo(); });
    addAction(ActionClassInfo);

    FormStorageBase = new TWindowPlacement(this);
    FormStorageBase->setObjectName(QStringLiteral("FormStorageBase"));
}

TFormBase::~TFormBase() = default;

void TFormBase::SetVersion(const QString& className, const QString& version, bool overwrite, const QString& developer,
                           const QString& date)
{
    // The record takes the date before the developer, the reverse of the parameter order.
    TVersionRegistry::Register({className, version, date, developer});
    // With overwrite false only empty fields are filled. The base constructor has already set the
    // class name, so a descendant passing false keeps "TFormBase" and is reported by CheckVersion.
    if (FClassName.isEmpty() || overwrite)
        FClassName = className;
    if (FVersion.isEmpty() || overwrite)
        FVersion = version;
    if (FDate.isEmpty() || overwrite)
        FDate = date;
    if (FDeveloper.isEmpty() || overwrite)
        FDeveloper = developer;
}

void TFormBase::CheckVersion()
{
    if (FVersionChecked)
        return;
    // Set before the error box is shown, so a show event arriving while it is open cannot report
    // again.
    FVersionChecked = true;
    // The metaobject knows the real class only after construction, hence the check at show time. A
    // descendant without Q_OBJECT appears under the name of its nearest base that has it.
    const QString actual = QString::fromLatin1(metaObject()->className());
    if (actual != FClassName)
        TClassCFDialog::ShowError(QStringLiteral("\r\nФорма ") + actual +
                                  QStringLiteral(". Не указана версия и дата!"));
}

QString TFormBase::ClassInfoText() const
{
    return TFormClassInfo::InfoText(objectName(), QString::fromLatin1(metaObject()->className()), FVersion, FDate,
                                    FDeveloper);
}

void TFormBase::FormShow()
{
    FShown = true;
    // Runs at each show that the program itself causes. The pointer is plain and not owned, so the
    // control must live as long as it is set here.
    if (FInitialFocus)
        FInitialFocus->setFocus(Qt::OtherFocusReason);
}

void TFormBase::FormShortCut(int key)
{
    FLastShortCut = key;
}

void TFormBase::SetConnection(TComponent* connection)
{
    // The form only keeps the pointer and does not delete the connection.
    FConnection = connection;
}

TComponent* TFormBase::GetConnection() const
{
    return FConnection;
}

void TFormBase::ShowClassInfo()
{
    TFormClassInfo::Show(ClassInfoText());
}

void TFormBase::ActionCloseExecute()
{
    SetModalResult(QDialog::Rejected);
}

void TFormBase::FocusNext()
{
    QWidget* f = focusWidget();
    TKeys::MoveFocus(f ? f : this, true);
}

void TFormBase::FocusPrevious()
{
    QWidget* f = focusWidget();
    TKeys::MoveFocus(f ? f : this, false);
}

void TFormBase::ToggleVisible(std::initializer_list<QWidget*> controls)
{
    // isHidden reflects the control's own state, while isVisible is also false when merely a
    // parent is not shown. Toggling thus works before the window appears.
    for (QWidget* w : controls)
        if (w)
            w->setVisible(w->isHidden());
}

void TFormBase::ShowAll(std::initializer_list<QWidget*> controls)
{
    for (QWidget* w : controls)
        if (w)
            w->show();
}

void TFormBase::HideAll(std::initializer_list<QWidget*> controls)
{
    for (QWidget* w : controls)
        if (w)
            w->hide();
}

// ---- key handlers

bool TFormBase::KeyDownProcess(QWidget* sender, QKeyEvent* event)
{
    return TKeys::KeyDownProcess(sender, event);
}

bool TFormBase::KeyDownProcessButton(QWidget* sender, QKeyEvent* event)
{
    return TKeys::KeyDownProcessButton(sender, event);
}

bool TFormBase::KeyDownProcessCombo(QComboBox* combo, QKeyEvent* event)
{
    return TKeys::KeyDownProcessCombo(combo, event);
}

bool TFormBase::KeyPressProcessCombo(QComboBox* combo, QKeyEvent* event)
{
    return TKeys::KeyPressProcessCombo(combo, event);
}

bool TFormBase::KeyPressOnlyDigits(QWidget*, QKeyEvent* event)
{
    const int ch = TKeys::TypedChar(event);
    if (ch == 0)
        return false;
    // Code 8 is let through so that Backspace still deletes.
    return !(ch == 8 || (ch >= '0' && ch <= '9'));
}

bool TFormBase::KeyPressNumbers(QWidget* sender, QKeyEvent* event)
{
    return TKeys::FilterNumbers(sender, event, false);
}

bool TFormBase::KeyPressNegNumbers(QWidget* sender, QKeyEvent* event)
{
    return TKeys::FilterNumbers(sender, event, true);
}

bool TFormBase::KeyPressCharSet(QWidget*, QKeyEvent* event)
{
    // One set serves all the controls of the form filtered this way. It starts empty, which
    // refuses every typed character until SetAllowedChars or AllowedChars fills it.
    return TKeys::FilterCharSet(event, FAllowedChars);
}

void TFormBase::AttachKeyDown(QWidget* control, TFormKeyDown kind)
{
    if (!control)
        return;
    switch (kind) {
    case kdProcess:
        TKeyHook::Attach(control, QStringLiteral("KeyDown"),
                         [this](QWidget* w, QKeyEvent* e) { return KeyDownProcess(w, e); });
        break;
    case kdButton:
        TKeyHook::Attach(control, QStringLiteral("KeyDown"),
                         [this](QWidget* w, QKeyEvent* e) { return KeyDownProcessButton(w, e); });
        break;
    // A control that is not a combo box gives null here, and nothing is attached.
    case kdCombo: TKeys::AttachComboKeys(qobject_cast<QComboBox*>(control)); break;
    }
}

void TFormBase::AttachKeyFilter(QWidget* control, TFormKeyFilter kind)
{
    if (!control)
        return;
    // A role of its own lets a filter work beside the "KeyDown" navigation on the same control,
    // and lets kfNone remove the filter alone.
    const QString role = QStringLiteral("KeyFilter");
    switch (kind) {
    case kfOnlyDigits:
        TKeyHook::Attach(control, role, [this](QWidget* w, QKeyEvent* e) { return KeyPressOnlyDigits(w, e); });
        break;
    case kfNumbers:
        TKeyHook::Attach(control, role, [this](QWidget* w, QKeyEvent* e) { return KeyPressNumbers(w, e); });
        break;
    case kfNegNumbers:
        TKeyHook::Attach(control, role, [this](QWidget* w, QKeyEvent* e) { return KeyPressNegNumbers(w, e); });
        break;
    case kfCharSet:
        TKeyHook::Attach(control, role, [this](QWidget* w, QKeyEvent* e) { return KeyPressCharSet(w, e); });
        break;
    case kfNone: TKeyHook::Detach(control, role); break;
    }
}

void TFormBase::AttachButtons()
{
    const auto buttons = findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        // This runs at every show the program causes, so buttons added since the last one are
        // picked up, while those already hooked keep their handler.
        if (TKeyHook::IsAttached(b, QStringLiteral("DialogKey")))
            continue;
        TKeyHook::Attach(b, QStringLiteral("DialogKey"), [this](QWidget* w, QKeyEvent* e) {
            // Tested at each key press, so SetArrowNavigation works at once on buttons already
            // hooked.
            if (!FArrowNavigation || (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) ||
                (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
            return KeyDownProcessButton(w, e);
        });
    }
}

// ---- window events

void TFormBase::setVisible(bool visible)
{
    // Done before the window becomes visible, so it appears in its place at once. Only the first
    // show restores; later ones keep the position the window has.
    if (visible && !FPlacementRestored) {
        FPlacementRestored = true;
        FormStorageBase->Restore();
    }
    QDialog::setVisible(visible);
}

void TFormBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // brought back, and must not run FormShow again.
    if (event->spontaneous())
        return;
    if (!FVersionChecked)
        CheckVersion();
    AttachButtons();
    FormShow();
}

void TFormBase::hideEvent(QHideEvent* event)
{
    // A minimised window is not saved, nor is a hide caused by the window system.
    if (!event->spontaneous() && !isMinimized())
        FormStorageBase->Save();
    QDialog::hideEvent(event);
}

void TFormBase::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void TFormBase::keyPressEvent(QKeyEvent* event)
{
    // Esc closes only through ActionClose, and Enter is no "press the default
    // button": both are the business of the window's own actions.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // QDialog would reject the dialog on Esc and click the default button on Enter. While
        // ActionClose is disabled its shortcut does not fire, so Esc arrives here and has no
        // effect.
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: event->ignore(); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFormBase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isWindow() && (windowState() & Qt::WindowMinimized)) {
        auto* ev = static_cast<QWindowStateChangeEvent*>(event);
        // Only the passage into the minimised state counts, not a further state change while
        // already minimised.
        if (!(ev->oldState() & Qt::WindowMinimized)) {
            // Minimising a window minimises the whole program.
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* w : tops)
                if (w != this && w->isVisible() && !w->isMinimized() && w->isWindow() &&
                    !(w->windowFlags() & Qt::Popup) && !(w->windowType() == Qt::ToolTip))
                    w->showMinimized();
        }
    }
}

void TFormBase::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The action belongs to the form, so it outlives this temporary menu.
    menu.addAction(ActionClassInfo);
    menu.exec(event->globalPos());
    event->accept();
}

bool TFormBase::event(QEvent* event)
{
    if (event->type() == QEvent::ActionAdded) {
        QAction* a = static_cast<QActionEvent*>(event)->action();
        if (a && !a->property("zFormShortCut").toBool()) {
            // The mark sits on the action itself, so removing and adding it again does not connect
            // it twice; an action shared by two forms reports only to the first.
            a->setProperty("zFormShortCut", true);
            connect(a, &QAction::triggered, this, [this, a] {
                // The shortcut is read when the action fires, so a later change is followed.
                // Actions without one are not reported, and of a multi-key sequence only the first
                // combination is passed.
                if (!a->shortcut().isEmpty())
                    FormShortCut(a->shortcut()[0].toCombined());
            });
        }
    }
    return QDialog::event(event);
}
