/*
 * Lets the user pick a file or a folder, according to the kind, and keeps the chosen path together
 * with the folder derived from it. A choice made in a dialog goes through SetPath, which stores
 * the path, derives the folder, refreshes the edit and then tells the listeners. An empty answer
 * from a dialog leaves path and folder as they were. The folder of the last path is where the next
 * dialog starts.
 */
#include "FramePathUnit.h"

#include "DialogServiceUnit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
QString WithoutTrailingSeparator(const QString& path)
{
    QString p = path;
    // The length test keeps a lone "/" whole, while "/data//" becomes "/data".
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    return p;
}
} // namespace

TFrameDialog::TFrameDialog(QWidget* parent) : TFrameBaseSelectDel(parent)
{
    SetVersion(QStringLiteral("TFrameDialog"), QStringLiteral("1.0.0.5"), true, QString(),
               QStringLiteral("18.03.2010\\31.03.2015"));
    SetLabel(QStringLiteral("Путь:"));
    SBSelectRef->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    SBSelectRef->setText(QString());
    // The spreadsheets of the program are Office Open XML workbooks.
    FFileFilter = TClassCFDialog::DefaultFilter();
    SetTrimOnExit(true);
    SetNavigationKeys(true);
    SetAcceptTyping(false);
    SetSelectable(true);
    SetClearable(false);
    SetEditable(false);
}

void TFrameDialog::SetKind(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    // An unknown kind leaves the earlier one in force. The folder is not derived again here; that
    // waits for the next SetPath or RefreshText.
    if (Kinds().contains(k))
        FKind = k;
}

void TFrameDialog::DeriveFolder()
{
    // For a file kind "/data/a.xlsx" gives "/data"; for "DIROPEN" the path "/data" is itself the
    // folder.
    if (FPath.isEmpty())
        FFolder.clear();
    else if (FKind == QLatin1String("DIROPEN"))
        FFolder = FPath;
    else
        FFolder = QFileInfo(FPath).path();
}

void TFrameDialog::SetPath(const QString& path)
{
    FPath = path.trimmed();
    DeriveFolder();
    RefreshText();
    // Emitted last, when path and folder already agree, and also when the path is the same as
    // before.
    emit PathChanged(FPath);
}

void TFrameDialog::Clear()
{
    TFrameBaseSelectDel::Clear();
    FFolder.clear();
    FPath.clear();
    EditFrame->clear();
    EditFrame->setToolTip(QString());
}

void TFrameDialog::RefreshText()
{
    EditFrame->setText(FPath);
    // The kind may have changed since the path was set, and the folder depends on it.
    DeriveFolder();
    TFrameBaseEdit::RefreshText();
}

bool TFrameDialog::SelectFromDirectory()
{
    FocusEdit();
    // The whole || expression is the condition of the ?:, so a name is proposed only for a file
    // kind with a path.
    const QString fileName =
        FPath.isEmpty() || FKind == QLatin1String("DIROPEN") ? QString() : QFileInfo(FPath).fileName();
    if (FKind == QLatin1String("FILEOPEN")) {
        const QString chosen = TClassCFDialog::AskOpenFile(fileName, FFolder, FFileFilter);
        if (!chosen.isEmpty())
            SetPath(chosen);
    } else if (FKind == QLatin1String("FILESAVE")) {
        // The replace question and the check that the file can be replaced;
        // the file itself stays until its successor is written.
        const QString chosen = TClassCFDialog::AskSaveFile(fileName, FFolder, FFileFilter);
        if (!chosen.isEmpty())
            SetPath(chosen);
    } else if (FKind == QLatin1String("DIROPEN")) {
        // A start folder that is gone: the dialog opens once more without one.
        QString start = FFolder;
        if (!start.isEmpty() && !QFileInfo(start).isDir())
            start.clear();
        // The home folder serves both when no folder is known yet and when the known one is gone.
        if (start.isEmpty())
            start = QDir::homePath();
        const QString chosen = Dialogs()->ChooseFolder(start, QStringLiteral("Выбор каталога"));
        if (!chosen.isEmpty())
            SetPath(QDir::toNativeSeparators(WithoutTrailingSeparator(chosen)));
    }
    return false;
}
