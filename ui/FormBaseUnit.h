#pragma once
// The base of every window: version record, keyboard behaviour (Enter and the
// arrows move between fields, Esc closes, F9 confirms), character filters for
// typed input, the class-info box and the connection the window works with.
#include <QDialog>
#include <QString>

#include <bitset>
#include <functional>
#include <initializer_list>
#include <stdexcept>

class QAction;
class QComboBox;
class QKeyEvent;
class TComponent;
class TWindowPlacement;

// 256 byte values (Windows-1251) a "CHARSET" filter lets through.
using TCharSet = std::bitset<256>;

class EFormBaseException : public std::runtime_error {
public:
    explicit EFormBaseException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Calls a handler for the key presses of one control. The handler returns
// true when it consumed the key (the control never sees it). Hooks live as
// children of their control and die with it; one hook per role and control.
class TKeyHook : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<bool(QWidget* control, QKeyEvent* event)>;
    static TKeyHook* Attach(QWidget* control, const QString& role, THandler handler);
    static void Detach(QWidget* control, const QString& role);
    static bool IsAttached(QWidget* control, const QString& role);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyHook(QWidget* control, THandler handler);
    THandler FHandler;
};

// Key and character helpers shared by forms and frames.
namespace TKeys {
// The character code a key press types, as a key-press handler of the
// original toolkit saw it: Backspace 8, Ctrl+letter 1..26, the typed
// character otherwise. Keys that type nothing (arrows, Delete, Tab, Enter,
// Esc, function keys) give 0 and are never filtered.
int TypedChar(const QKeyEvent* event);
// The text and caret position of an edit or a combo box (empty otherwise).
QString ControlText(QWidget* control, int* caret = nullptr);
// The Windows-1251 byte of a character, -1 when it has none.
int CharByte(QChar ch);
// A set holding the bytes of the characters of a text.
TCharSet CharSetOf(const QString& chars);
// Sends Tab / Shift+Tab to the control's window: the focus moves on in the
// tab order of that window.
void MoveFocus(QWidget* from, bool next);
// The numeric filters: true when the key was consumed (rejected, or replaced
// by a "." typed into the control).
bool FilterNumbers(QWidget* control, QKeyEvent* event, bool negative);
// The character-set filter: true when the typed character is not in the set.
bool FilterCharSet(QKeyEvent* event, const TCharSet& allowed);
bool ComboListOpen(const QComboBox* combo);
// The navigation handlers of forms and frames (true = key consumed):
// Enter or Down -> next field, Up -> previous one.
bool KeyDownProcess(QWidget* sender, QKeyEvent* event);
// Up -> previous, Down -> next.
bool KeyDownProcessButton(QWidget* sender, QKeyEvent* event);
// List closed: Enter or Space opens it, Up / Down move on; list open: Space
// closes it (taking the highlighted item), other keys are the list's.
bool KeyDownProcessCombo(QComboBox* combo, QKeyEvent* event);
// Enter is swallowed while the list is open.
bool KeyPressProcessCombo(QComboBox* combo, QKeyEvent* event);
// Attaches KeyDownProcessCombo and KeyPressProcessCombo to a combo and its list.
void AttachComboKeys(QComboBox* combo, const QString& role = QStringLiteral("KeyDown"));
} // namespace TKeys

class TFormBase : public QDialog {
    Q_OBJECT
public:
    enum TFormKeyDown { kdProcess, kdButton, kdCombo };
    enum TFormKeyFilter { kfNone, kfOnlyDigits, kfNumbers, kfNegNumbers, kfCharSet };

    explicit TFormBase(QWidget* parent = nullptr);
    ~TFormBase() override;

    // Every descendant calls SetVersion in its constructor with its own record
    // and overwrite = true (constructors run from the base to the most derived
    // class, so the last call is the most derived class's). A class that does
    // not is reported once, when the window is first shown.
    void SetVersion(const QString& className, const QString& version, bool overwrite, const QString& developer,
                    const QString& date);
    QString VersionClassName() const { return FClassName; }
    QString Version() const { return FVersion; }
    QString VersionDate() const { return FDate; }
    QString Developer() const { return FDeveloper; }
    // The text of the class-info box.
    QString ClassInfoText() const;

    // Virtual operations of every window.
    virtual void FormShow();
    virtual void FormShortCut(int key);
    virtual void SetConnection(TComponent* connection);
    virtual TComponent* GetConnection() const;
    virtual void ShowClassInfo();

    // Modal run: returns the modal result (QDialog::Accepted = OK, Rejected = cancel).
    int ShowModal() { return exec(); }
    void SetModalResult(int result) { done(result); }

    void SetInitialFocus(QWidget* control) { FInitialFocus = control; }
    QWidget* InitialFocus() const { return FInitialFocus; }
    void SetArrowNavigation(bool on) { FArrowNavigation = on; }
    bool ArrowNavigation() const { return FArrowNavigation; }
    int LastShortCut() const { return FLastShortCut; }
    bool Shown() const { return FShown; }
    TCharSet& AllowedChars() { return FAllowedChars; }
    void SetAllowedChars(const QString& chars) { FAllowedChars = TKeys::CharSetOf(chars); }

    void FocusNext();
    void FocusPrevious();
    static void ToggleVisible(std::initializer_list<QWidget*> controls);
    static void ShowAll(std::initializer_list<QWidget*> controls);
    static void HideAll(std::initializer_list<QWidget*> controls);

    // Key handlers a form attaches to its controls (true = key consumed).
    bool KeyDownProcess(QWidget* sender, QKeyEvent* event);
    bool KeyDownProcessButton(QWidget* sender, QKeyEvent* event);
    bool KeyDownProcessCombo(QComboBox* combo, QKeyEvent* event);
    bool KeyPressProcessCombo(QComboBox* combo, QKeyEvent* event);
    // Character filters (true = character swallowed).
    bool KeyPressOnlyDigits(QWidget* sender, QKeyEvent* event);
    bool KeyPressNumbers(QWidget* sender, QKeyEvent* event);
    bool KeyPressNegNumbers(QWidget* sender, QKeyEvent* event);
    bool KeyPressCharSet(QWidget* sender, QKeyEvent* event);

    // Attaching the handlers to controls. A combo gets both combo handlers
    // (its drop-down list included).
    void AttachKeyDown(QWidget* control, TFormKeyDown kind = kdProcess);
    void AttachKeyFilter(QWidget* control, TFormKeyFilter kind);

    // Components of every window.
    QObject* ActionListBase = nullptr;
    QAction* ActionClose = nullptr; // "Закрыть (Esc)", Esc; disabled in the base
    QAction* ActionOK = nullptr; // "OK (F9)", F9; disabled in the base, no handler
    QAction* ActionClassInfo = nullptr; // "Доп. информация", Ctrl+F1 and the window's context menu
    TWindowPlacement* FormStorageBase = nullptr; // inactive unless a form enables it

    static constexpr int ClassInfoCommand = 1025;

public slots:
    virtual void ActionCloseExecute();

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    // Gives arrow navigation to the buttons of the window (done on first show
    // for the buttons present then; later buttons may be attached by hand).
    void AttachButtons();

private:
    void CheckVersion();

    QString FClassName;
    QString FVersion;
    QString FDate;
    QString FDeveloper;
    TComponent* FConnection = nullptr;
    QWidget* FInitialFocus = nullptr;
    bool FArrowNavigation = true;
    int FLastShortCut = 0;
    bool FShown = false;
    bool FVersionChecked = false;
    bool FPlacementRestored = false;
    TCharSet FAllowedChars;
};
