/*
 * Runs a sector command and turns its result into message boxes, so the operations hand back data
 * and show nothing themselves. The export keeps its notices in the TUploadSector object, which
 * must therefore live until ShowUploadSectorOutcome has read them.
 */
#include "SectorCommandsUnit.h"

#include "ClassSectorOptimizatorUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "ProgressLogUnit.h"
#include "UploadSectorUnit.h"

void ShowUploadSectorOutcome(const TUploadSector& upload, IProgressLog* log)
{
    for (const TUploadSectorNotice& n : upload.Notices())
        TClassCFDialog::MessageBox(n.Text, n.Caption, mbOK, n.Kind);
    if (upload.ShowLogAtEnd() && log)
        log->ShowInfo(true, true);
}

bool NOperUpLoadClick(TFbDatabase* database, TClassMainSettings* settings, int lpunpp, int mode, IProgressLog* log,
                      QString* archivePath)
{
    TUploadSector upload(database, settings, log);
    const bool ok = upload.Run(lpunpp, mode);
    ShowUploadSectorOutcome(upload, log);
    // Cleared on failure, so a caller reusing the variable never sees the path of an earlier
    // export.
    if (archivePath)
        *archivePath = ok ? upload.ArchivePath() : QString();
    return ok;
}

bool NServiceCleanupClick(TFbDatabase* database, int lpunpp)
{
    if (lpunpp <= 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"));
        return false;
    }
    // Anything but OK, closing the box included, ends the command before the database is touched.
    if (TClassCFDialog::MessageBox(TClassSectorOptimizator::CleanupConfirmText(), QStringLiteral("Внимание"),
                                   mbOK | mbCancel, mkConfirmation) != mbOK)
        return false;
    TClassSectorOptimizator checker;
    checker.SetConnection(database);
    if (!checker.CleanupOrphanAddresses()) {
        TClassCFDialog::ShowError(checker.LastFailure(), QStringLiteral("Ошибка"));
        return false;
    }
    TClassCFDialog::ShowInformation(QStringLiteral("Выполнено!"));
    return true;
}
