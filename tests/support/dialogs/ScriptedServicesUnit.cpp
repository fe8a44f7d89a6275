#include "ScriptedServicesUnit.h"

TScriptedDialogService::TScriptedDialogService() : FPrevious(SetDialogs(this)) {}

TScriptedDialogService::~TScriptedDialogService()
{
    if (Dialogs() == this)
        SetDialogs(FPrevious);
}

int TScriptedDialogService::MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind)
{
    Boxes.append({text, caption, buttons, kind});
    if ((buttons & ~mbOK) == 0)
        return mbOK;
    int answer = Answers.isEmpty() ? DefaultAnswer : Answers.takeFirst();
    // An answer the box does not offer is mapped onto the nearest one.
    if (!(buttons & answer)) {
        if (answer == mbYes && (buttons & mbOK))
            answer = mbOK;
        else if (answer == mbOK && (buttons & mbYes))
            answer = mbYes;
        else if (answer == mbNo && (buttons & mbCancel))
            answer = mbCancel;
        else if (answer == mbCancel && (buttons & mbNo))
            answer = mbNo;
    }
    return answer;
}

int TScriptedDialogService::ChooseFromList(const QString& text, const QString& caption, const QStringList& items,
                                           int buttons, TMsgKind kind, int& index)
{
    index = ListIndexes.isEmpty() ? (items.isEmpty() ? -1 : 0) : ListIndexes.takeFirst();
    return MessageBox(text, caption, buttons, kind);
}

QString TScriptedDialogService::ChooseSaveFile(const QString&, const QString&, const QString&)
{
    return Files.isEmpty() ? QString() : Files.takeFirst();
}

QString TScriptedDialogService::ChooseOpenFile(const QString&, const QString&, const QString&)
{
    return Files.isEmpty() ? QString() : Files.takeFirst();
}

QString TScriptedDialogService::ChooseFolder(const QString&, const QString&)
{
    return Files.isEmpty() ? QString() : Files.takeFirst();
}

QString TScriptedDialogService::AllText() const
{
    QStringList l;
    for (const TRecordedBox& b : Boxes)
        l.append(b.Text);
    return l.join(QLatin1Char('\n'));
}

int TScriptedDialogService::CountKind(TMsgKind kind) const
{
    int n = 0;
    for (const TRecordedBox& b : Boxes)
        if (b.Kind == kind)
            ++n;
    return n;
}
