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

// The menu command and the reminder's run: RunBackup, then the boxes through
// the dialog service ("Возникли ошибки при резервировании:" ..., the critical
// form when the program must close). errorText is empty on success.
// mustClose is set when the main window has to close.
bool BackupDatabase(TFbDatabase* database, TClassMainSettings* settings, QString& errorText, bool* mustClose = nullptr);

enum TRemindResult { rrOff, rrNotDue, rrDeclined, rrDone, rrFailed };
// The backup reminder: with "BackUpDays" > 0 and more whole days since
// "BackUpLast" than that, asks; on OK runs BackupDatabase and, on success,
// writes today into "BackUpLast". The caller refreshes its views after
// rrDone and rrFailed.
TRemindResult RemindBackup(TFbDatabase* database, TClassMainSettings* settings, bool* mustClose = nullptr,
                           const QDate& today = QDate::currentDate());

// "BackUpDays" as the reminder reads it (45 when absent or not a number).
int BackupDays(TClassMainSettings* settings);
// The default backup file of the program folder.
QString DefaultBackupFile(TClassMainSettings* settings, TFbDatabase* database);
