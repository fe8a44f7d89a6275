/*
 * Lets the user pick an archive or DBF file, hands it to LoadDirectories, and then shows either
 * the refusal or the modal progress window, depending on whether the load got as far as showing
 * progress.
 */
#include "DirectoryLoadCommandUnit.h"

#include "DialogServiceUnit.h"
#include "DirectoryLoadUnit.h"
#include "ProgressLogUnit.h"

#include <QDir>

void NServiceLoadClick(TFbDatabase* database, IProgressLog* log)
{
    const QString file =
        TClassCFDialog::AskOpenFile(QString(), QDir::homePath(), QStringLiteral("Архивы и DBF|*.zip;*.rar;*.dbf"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    const TDirectoryLoadOutcome out = LoadDirectories(database, file, log);
    if (!out.ProgressShown) {
        if (!out.Refusal.isEmpty())
            TClassCFDialog::ShowError(out.Refusal);
        return;
    }
    if (log)
        log->ShowInfo(true, true);
}
