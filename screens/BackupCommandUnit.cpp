/*
 * Runs the database backup and shows its failure, and wraps the same call in a reminder that
 * stores the day only after a success, so a declined or failed backup leaves the stored date as it
 * was.
 */
#include "BackupCommandUnit.h"

#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"

bool BackupDatabase(TFbDatabase* database, TClassMainSettings* settings, QString& errorText, bool* mustClose)
{
    const TBackupResult r = RunBackup(database, settings);
    errorText = r.ErrorText;
    // Written on success as well, so the caller's flag does not keep an older value.
    if (mustClose)
        *mustClose = r.Critical;
    if (r.Ok)
        return true;
    TClassCFDialog::ShowError(BackupFailureText(r));
    return false;
}

TRemindResult RemindBackup(TFbDatabase* database, TClassMainSettings* settings, bool* mustClose, const QDate& today)
{
    const TRemindResult state = BackupReminderState(settings, today);
    // Any state but rrDue goes back to the caller without a question.
    if (state != rrDue)
        return state;
    if (TClassCFDialog::Confirm(BackupReminderText(settings)) != mbOK)
        return rrDeclined;
    QString error;
    if (!BackupDatabase(database, settings, error, mustClose))
        return rrFailed;
    settings->SetParam(QStringLiteral("BackUpLast"), today.toString(QStringLiteral("dd.MM.yyyy")));
    return rrDone;
}
