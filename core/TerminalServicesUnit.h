#pragma once
// Terminal implementations of the dialog service and the progress log, for
// zantrel-cli: boxes and lines go to stderr; questions are answered "yes" when
// the command was given --yes and refused otherwise.
#include "DialogServiceUnit.h"
#include "ProgressLogUnit.h"

class TTerminalDialogService : public IDialogService {
public:
    int MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind) override;
    int ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                       TMsgKind kind, int& index) override;
    QString ChooseSaveFile(const QString& defaultFile, const QString& folder, const QString& filter) override;
    QString ChooseOpenFile(const QString& defaultFile, const QString& folder, const QString& filter) override;
    QString ChooseFolder(const QString& folder, const QString& caption) override;

    bool AssumeYes = false; // --yes
    QString PresetFile; // the file a save/open choice returns (from the command line)
    QString PresetFolder;
    bool Quiet = false; // information boxes are not printed
};

class TTerminalProgressLog : public TMemoryProgressLog {
public:
    void AddLine(const QString& text, int size = 8, int style = fsNormal, TColor color = clWindowText) override;
    void ReplaceLine(const QString& text, int index = -1, int style = fsNormal, TColor color = clWindowText,
                     int size = 8) override;
    void IncProgress(int step = 1) override;
    int ShowInfo(bool modal, bool closable) override;
    void ResultMode(bool showOk = false) override;
    // Only error lines (red, dark red) are printed.
    bool Quiet = false;

private:
    void PrintBar();
    bool FBarShown = false;
    int FLastBar = -1;
};

// Writes a text to stderr as UTF-8 with the program's "\r\n" line breaks made "\n".
void TerminalPrint(const QString& text, bool toStdout = false);
