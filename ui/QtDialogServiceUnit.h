#pragma once
// The dialog service of the desktop program: message boxes centred on the
// main window with the buttons "Да", "Нет", "Отмена" and OK, the choice from
// a drop-down list, and the file and folder dialogs.
#include "DialogServiceUnit.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

class TQtDialogService : public IDialogService {
public:
    // With install = true the service installs itself and puts the previous
    // one back when destroyed.
    explicit TQtDialogService(bool install = true);
    ~TQtDialogService() override;

    int MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind) override;
    int ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                       TMsgKind kind, int& index) override;
    QString ChooseSaveFile(const QString& defaultFile, const QString& folder, const QString& filter) override;
    QString ChooseOpenFile(const QString& defaultFile, const QString& folder, const QString& filter) override;
    QString ChooseFolder(const QString& folder, const QString& caption) override;
    bool AskPassword(const QString& text, const QString& caption, QString& password) override;
    void Beep() override;

    // The window boxes are centred on; without one (or while it is hidden)
    // the active window is used.
    void SetMainWindow(QWidget* window) { FMainWindow = window; }
    QWidget* MainWindow() const { return FMainWindow; }
    QWidget* BoxParent() const;

    // "Excel|*.xlsx|Все файлы|*.*" -> "Excel (*.xlsx);;Все файлы (*)"
    static QString QtFilter(const QString& filter);
    // The text of a box: the program's "\r\n" breaks become "\n".
    static QString BoxText(const QString& text);
    // Caption of a button of the box ("OK", "Отмена", "Да", "Нет").
    static QString ButtonCaption(TMsgButton button);

private:
    QPointer<QWidget> FMainWindow;
    IDialogService* FPrevious = nullptr;
    bool FInstalled = false;
};
