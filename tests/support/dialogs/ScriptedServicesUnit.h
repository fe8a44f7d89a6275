#pragma once
// A dialog service for tests: records every box and answers from a list.
#include "DialogServiceUnit.h"

#include <QList>

struct TRecordedBox {
    QString Text;
    QString Caption;
    int Buttons = 0;
    TMsgKind Kind = mkInformation;
};

class TScriptedDialogService : public IDialogService {
public:
    TScriptedDialogService(); // installs itself
    ~TScriptedDialogService() override; // puts the previous service back

    int MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind) override;
    int ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                       TMsgKind kind, int& index) override;
    QString ChooseSaveFile(const QString& defaultFile, const QString& folder, const QString& filter) override;
    QString ChooseOpenFile(const QString& defaultFile, const QString& folder, const QString& filter) override;
    QString ChooseFolder(const QString& folder, const QString& caption) override;

    // Answers given in order to questions (boxes with more than an OK button);
    // when the list is exhausted DefaultAnswer is given.
    QList<int> Answers;
    int DefaultAnswer = mbYes;
    QList<int> ListIndexes; // for ChooseFromList
    QStringList Files; // answers to file and folder choices, in order
    QList<TRecordedBox> Boxes; // everything shown
    int BeepCount = 0;
    void Beep() override { ++BeepCount; }

    QString AllText() const; // every box text joined by "\n"
    int CountKind(TMsgKind kind) const;

private:
    IDialogService* FPrevious;
};
