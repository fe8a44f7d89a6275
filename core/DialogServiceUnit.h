#pragma once
// The dialog service: every message box, question and file choice of the
// non-GUI layers goes through it. The program installs a Qt implementation,
// zantrel-cli a terminal one, tests a scripted one.
#include <QString>
#include <QStringList>

enum TMsgKind { mkWarning, mkError, mkInformation, mkConfirmation };

// Buttons, combinable as flags; MessageBox returns the one chosen.
enum TMsgButton {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
};

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // The general box; returns the button chosen (mbCancel when closed).
    virtual int MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind) = 0;
    // A box with a drop-down list of the items under the text; index gets the
    // chosen item (first item selected at start).
    virtual int ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                               TMsgKind kind, int& index) = 0;
    // Bare file and folder choices (no replace question; see TClassCFDialog).
    // Empty result = cancelled.
    virtual QString ChooseSaveFile(const QString& defaultFile, const QString& folder, const QString& filter) = 0;
    virtual QString ChooseOpenFile(const QString& defaultFile, const QString& folder, const QString& filter) = 0;
    virtual QString ChooseFolder(const QString& folder, const QString& caption) = 0;
    // A password typed by the user (never echoed); false when cancelled or
    // when the service cannot ask (zantrel-cli, tests without an answer).
    virtual bool AskPassword(const QString& text, const QString& caption, QString& password)
    {
        password.clear();
        return false;
    }
    // The information beep.
    virtual void Beep() {}
};

// The service in use; never null (until a program installs its own, boxes go
// to stderr and questions are refused).
IDialogService* Dialogs();
// Installs a service and returns the previous one (the caller keeps ownership).
IDialogService* SetDialogs(IDialogService* service);

// The dialog group of the utility functions.
class TClassCFDialog {
public:
    static int MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind);
    static void ShowError(const QString& text, const QString& caption = QStringLiteral("Ошибка"));
    static void ShowWarning(const QString& text, const QString& caption = QStringLiteral("Внимание"));
    static void ShowInformation(const QString& text, const QString& caption = QStringLiteral("Информация"));
    // OK and "Отмена"; returns mbOK to go on.
    static int Confirm(const QString& text, const QString& caption = QStringLiteral("Выбор"));
    static int ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                              TMsgKind kind, int& index);
    // Save dialog; an existing file is confirmed with "Файл уже существует, заменить?".
    // The old file is NOT deleted here: callers write to a temporary name and
    // replace it when the new file is complete, so a later failure keeps it.
    static QString AskSaveFile(const QString& defaultFile, const QString& folder, const QString& filter = QString());
    static QString AskOpenFile(const QString& defaultFile, const QString& folder, const QString& filter = QString());
    static QString DefaultFilter(); // "Excel|*.xlsx"
    static bool AskPassword(const QString& text, const QString& caption, QString& password);
};
