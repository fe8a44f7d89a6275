#pragma once
// Backup and rebuild of the working database, through Firebird's services
// API in this process. One run writes the backup file BackUp/zantrel.gbk,
// rebuilds the database from it and reconnects the program:
//
//   1. the backup goes to a temporary name beside the backup file;
//   2. it is restored into a side file next to the database;
//   3. the side file is opened and checked (its DBGUID and the row counts of
//      the program's tables equal those of the working database);
//   4. only then the backup replaces the old backup file, the database is
//      disconnected, the side file replaces the working database and the
//      database is connected again.
//
// Any failure before step 4 leaves the working database and the old backup
// file as they were. Coded messages of group "[BR]." tell what failed. The
// password goes to the engine in the service parameters only: never on a
// command line, in a message or in a log.
#include <QDate>
#include <QString>

class IProgressLog;
class TClassMainSettings;
class TFbDatabase;

struct TBackupResult {
    bool Ok = false;
    // The coded messages (empty on success), with the engine's reason below.
    QString ErrorText;
    // The database is not connected at the end: the program must close.
    bool Critical = false;
    // The backup file written (empty when none was kept).
    QString BackupFile;
};

// The run. backupFile empty: BackUp/<database name>.gbk in the program folder.
TBackupResult RunBackup(TFbDatabase* database, TClassMainSettings* settings, const QString& backupFile = QString(),
                        IProgressLog* log = nullptr);

// Restores the working database from a backup file: restored into a side
// file, checked (it opens, its DBGUID is a GUID, the program's tables can be
// counted), then it replaces the working database. A damaged backup leaves
// the working database as it was.
TBackupResult RunRestore(TFbDatabase* database, TClassMainSettings* settings, const QString& backupFile,
                         IProgressLog* log = nullptr);

// What a failed backup run tells the user: "Возникли ошибки при
// резервировании:" and the coded messages, or the critical form ending in
// "Программа будет закрыта!" when the database is left disconnected.
// Empty for a run that succeeded.
QString BackupFailureText(const TBackupResult& result);

enum TRemindResult { rrOff, rrNotDue, rrDue, rrDeclined, rrDone, rrFailed };
// Whether the backup reminder is due: rrOff with "BackUpDays" 0, rrDue when
// more whole days than that passed since "BackUpLast", else rrNotDue.
TRemindResult BackupReminderState(TClassMainSettings* settings, const QDate& today = QDate::currentDate());
// The reminder's question for the period of the settings.
QString BackupReminderText(TClassMainSettings* settings);

// "BackUpDays" as the reminder reads it (45 when absent or not a number).
int BackupDays(TClassMainSettings* settings);
// The default backup file of the program folder.
QString DefaultBackupFile(TClassMainSettings* settings, TFbDatabase* database);
