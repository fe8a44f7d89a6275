#include "DialogServiceUnit.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
// Until a program installs its service (the Qt one, the terminal one, a
// scripted one in tests): boxes go to stderr, every question is refused and
// no file is chosen.
class TNoWindowDialogService : public IDialogService {
public:
    int MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind) override
    {
        const QByteArray line = (caption + QStringLiteral(": ") +
                                 QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed())
                                    .toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        if (!(buttons & (mbYes | mbNo | mbCancel)))
            return mbOK;
        return (buttons & mbNo) ? mbNo : mbCancel;
    }
    int ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                       TMsgKind kind, int& index) override
    {
        index = items.isEmpty() ? -1 : 0;
        return MessageBox(text, caption, buttons, kind);
    }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString ChooseFolder(const QString&, const QString&) override { return QString(); }
};

IDialogService*& current()
{
    static TNoWindowDialogService fallback;
    static IDialogService* service = &fallback;
    return service;
}
} // namespace

IDialogService* Dialogs()
{
    return current();
}

IDialogService* SetDialogs(IDialogService* service)
{
    IDialogService* old = current();
    if (service)
        current() = service;
    return old;
}

int TClassCFDialog::MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind)
{
    return Dialogs()->MessageBox(text, caption, buttons, kind);
}

void TClassCFDialog::ShowError(const QString& text, const QString& caption)
{
    Dialogs()->MessageBox(text, caption, mbOK, mkError);
}

void TClassCFDialog::ShowWarning(const QString& text, const QString& caption)
{
    Dialogs()->MessageBox(text, caption, mbOK, mkWarning);
}

void TClassCFDialog::ShowInformation(const QString& text, const QString& caption)
{
    Dialogs()->MessageBox(text, caption, mbOK, mkInformation);
}

int TClassCFDialog::Confirm(const QString& text, const QString& caption)
{
    return Dialogs()->MessageBox(text, caption, mbOK | mbCancel, mkConfirmation);
}

int TClassCFDialog::ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                                   TMsgKind kind, int& index)
{
    index = items.isEmpty() ? -1 : 0;
    return Dialogs()->ChooseFromList(text, caption, items, buttons, kind, index);
}

bool TClassCFDialog::AskPassword(const QString& text, const QString& caption, QString& password)
{
    return Dialogs()->AskPassword(text, caption, password);
}

QString TClassCFDialog::DefaultFilter()
{
    return QStringLiteral("Excel|*.xlsx");
}

QString TClassCFDialog::AskSaveFile(const QString& defaultFile, const QString& folder, const QString& filter)
{
    const QString dir = folder.isEmpty() ? QDir::homePath() : folder;
    const QString name =
        Dialogs()->ChooseSaveFile(QFileInfo(defaultFile).fileName(), dir, filter.isEmpty() ? DefaultFilter() : filter);
    if (name.isEmpty())
        return QString();
    QFileInfo fi(name);
    if (fi.exists()) {
        if (Confirm(QStringLiteral("Файл уже существует, заменить?"), QStringLiteral("Замена файла")) != mbOK)
            return QString();
        // The file is replaced only once the new one is complete; here we only
        // make sure that it can be replaced at all.
        QFileInfo dirInfo(fi.absolutePath());
        if (!fi.isWritable() || !dirInfo.isWritable()) {
            ShowError(QStringLiteral("Невозможно заменить файл:\r\n") + name +
                          QStringLiteral("\r\nВозможно он используется"),
                      QStringLiteral("Ошибка"));
            return QString();
        }
    }
    return name;
}

QString TClassCFDialog::AskOpenFile(const QString& defaultFile, const QString& folder, const QString& filter)
{
    const QString dir = folder.isEmpty() ? QDir::homePath() : folder;
    const QString name =
        Dialogs()->ChooseOpenFile(QFileInfo(defaultFile).fileName(), dir, filter.isEmpty() ? DefaultFilter() : filter);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return QString();
    return name;
}
