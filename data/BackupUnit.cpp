/*
 * Backs up the working database, rebuilds it from a copy and decides when the user should be
 * reminded to do so. RunBackup and RunRestore share one path: checkStart, a restore into a side
 * file, a check of that file through snapshotOf, and swapIn. The working file is not touched until
 * swapIn, so each earlier failure only has to remove the temporary files. Both runs report through
 * TBackupResult, where an empty ErrorText after swapIn means success.
 */
#include "BackupUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "ProgressLogUnit.h"
#include "ServicesUnit.h"
#include "TransactionGuardUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <filesystem>

namespace {
// The texts are UTF-8 bytes that coded() turns into a QString. A code names the stage that failed,
// not one single call: C7 covers both renames of the swap, and C4 both clearing the temporary file
// and replacing the old backup.
const char* const kC1 = "[BR].[C1].[Не обнаружено подключение к БД.]";
const char* const kC2 = "[BR].[C2].[Не обнаружен файл gbak.exe.]";
const char* const kC3 = "[BR].[C3].[Не удалось создать папку BackUp.]";
const char* const kC4 = "[BR].[C4].[Не удалось удалить старый файл gbk.]";
const char* const kC5 = "[BR].[C5].[Не удалось отключить БД перед BR.]";
const char* const kC6 = "[BR].[C6].[Не удалось сделать BACKUP.]";
const char* const kC7 = "[BR].[C7].[Не удалось удалить файл GDB перед RESTORE.]";
const char* const kC8 = "[BR].[C8].[Не удалось сделать RESTORE.]";
const char* const kC9 = "[BR].[C9].[Не удалось подключить БД после BR.]";

// The program's own tables whose row counts a sound rebuild keeps.
const char* const kCountedTables[] = {"dbset",   "lpu",     "city",    "street", "ma_sector", "ma_addr",
                                      "ma_doct", "ma_dept", "ma_appl", "oper",   "ma_sectype"};

// When Error is set, the other fields may be incomplete and must not be compared. An empty DbGuid
// without an Error means the row is absent or its value is blank.
struct TSnapshot {
    QString DbGuid;
    QMap<QString, qint64> Counts;
    QString Error;
};

// Puts the reason on a line of its own below the code; a blank reason adds no empty line.
QString coded(const char* code, const QString& reason = QString())
{
    QString t = QString::fromUtf8(code);
    if (!reason.trimmed().isEmpty())
        t += QStringLiteral("\r\n") + reason.trimmed();
    return t;
}

// The log is optional in both runs, so a null pointer is accepted here and callers need not test
// it.
void line(IProgressLog* log, const QString& text, TColor color = clWindowText)
{
    if (log)
        log->AddLine(text, 8, fsNormal, color);
}

// Success means that the file is gone afterwards, so a file that never existed counts as removed.
bool removeFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

// Replaces "to" by "from" in one step (an existing "to" is overwritten).
bool renameOver(const QString& from, const QString& to)
{
    // QFile::rename refuses an existing target, while this call replaces it. The error_code form
    // reports a failed rename through the result instead of an exception.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    return !ec;
}

// DBGUID and row counts of an open database; the work ends committed.
TSnapshot snapshot(TFbDatabase* db)
{
    TSnapshot s;
    TClassConnectionIB c(db);
    TTransactionGuard guard(&c);
    if (c.Execute(QStringLiteral("select val_str from dbset where upper(name)='DBGUID'")) && c.DataSet()) {
        c.DataSet()->First();
        if (!c.DataSet()->Eof())
            s.DbGuid = c.DataSet()->Field(0).AsString().trimmed();
    } else {
        s.Error = c.Errors().JoinMessages();
    }
    c.Close();
    for (const char* table : kCountedTables) {
        const QString name = QString::fromLatin1(table);
        // The first failure ends the counting, so Error keeps the message of the query that failed
        // first.
        if (!s.Error.isEmpty())
            break;
        // The table name goes into the SQL as it stands, so the list may hold only plain
        // identifiers, never text from outside.
        if (c.Execute(QStringLiteral("select count(*) from ") + name) && c.DataSet()) {
            c.DataSet()->First();
            s.Counts.insert(name, c.DataSet()->Field(0).AsLargeInt());
        } else {
            s.Error = c.Errors().JoinMessages();
        }
        c.Close();
    }
    guard.Commit();
    return s;
}

// Opens a side file and takes its snapshot.
TSnapshot snapshotOf(const QString& path, TClassMainSettings* settings)
{
    // A separate connection is used, so the working one stays open while the side file is checked.
    // It is closed before returning because the file is renamed or removed next.
    TFbDatabase side;
    side.SetDatabaseName(path);
    side.SetUserName(settings->DBUser());
    side.SetPassword(settings->DBPassword());
    if (!side.Open()) {
        TSnapshot s;
        s.Error = QStringLiteral("Восстановленная БД не открывается: ") + side.LastError();
        return s;
    }
    TSnapshot s = snapshot(&side);
    side.Close();
    return s;
}

// Returns the first difference found, or an empty string when the two match. It does not look at
// was.Error, so the caller must have ruled that out.
QString describeDifference(const TSnapshot& was, const TSnapshot& now)
{
    if (!now.Error.isEmpty())
        return now.Error;
    if (was.DbGuid != now.DbGuid)
        return QStringLiteral("Восстановленная БД имеет другой DBGUID.");
    for (auto it = was.Counts.constBegin(); it != was.Counts.constEnd(); ++it)
        if (now.Counts.value(it.key(), -1) != it.value())
            return QStringLiteral("В восстановленной БД другое число строк таблицы ") + it.key() +
                   QStringLiteral(": ") + QString::number(now.Counts.value(it.key(), -1)) + QStringLiteral(" вместо ") +
                   QString::number(it.value()) + QStringLiteral(".");
    return QString();
}

// Turns "/data/base.gdb" into "/data/base_rst.gdb". Staying in the database's own folder matters,
// because a rename cannot move a file to another file system.
QString sideFileOf(const QString& dbPath)
{
    const QFileInfo fi(dbPath);
    return fi.absolutePath() + QStringLiteral("/") + fi.completeBaseName() + QStringLiteral("_rst.gdb");
}

// Disconnects, puts the checked side file in place of the working database
// and connects again; the previous file comes back when the new one cannot
// be opened.
void swapIn(TFbDatabase* database, const QString& dbPath, const QString& side, TBackupResult& r, IProgressLog* log)
{
    database->Close();
    // While the connection is still open the files must not be exchanged, so the run stops here
    // with the working database in place.
    if (database->Connected()) {
        r.ErrorText = coded(kC5, database->LastError());
        removeFile(side);
        return;
    }
    const QString old = dbPath + QStringLiteral(".old");
    removeFile(old);
    QString error;
    // The working file is set aside rather than overwritten, so it can return. If the second
    // rename fails, the first is undone at once.
    if (!renameOver(dbPath, old)) {
        error = coded(kC7);
    } else if (!renameOver(side, dbPath)) {
        renameOver(old, dbPath);
        error = coded(kC7);
    }
    if (!error.isEmpty())
        removeFile(side);
    // The database is opened again even after a failed rename, since it was closed above and the
    // program needs its connection back.
    if (!database->Open()) {
        const QString reason = database->LastError();
        // The rebuilt file does not open: the previous one goes back.
        if (error.isEmpty() && QFileInfo::exists(old) && renameOver(old, dbPath) && database->Open()) {
            // The program is connected again, so this is not critical, but the text still makes
            // the run count as failed.
            error = coded(kC9, reason + QStringLiteral("\r\nВозвращена прежняя БД."));
        } else {
            error += (error.isEmpty() ? QString() : QStringLiteral("\r\n")) + coded(kC9, reason);
            r.Critical = true;
        }
    }
    if (error.isEmpty()) {
        // The previous file is deleted only now, after the new one has opened.
        removeFile(old);
        line(log, QStringLiteral("БД заменена восстановленной копией и подключена."), clGreen);
    }
    r.ErrorText = error;
}

bool checkStart(TFbDatabase* database, TBackupResult& r, QString& dbPath)
{
    if (!database || !database->Connected()) {
        r.ErrorText = coded(kC1);
        return false;
    }
    dbPath = database->DatabaseName();
    // The exchange works by renaming local files, so a database reached through a server is
    // refused before any work starts.
    if (TFbEngine::IsRemoteName(dbPath)) {
        r.ErrorText = coded(kC6, QStringLiteral("БД на сервере резервируется средствами сервера."));
        return false;
    }
    QString reason;
    if (!TFbEngine::Prepare(&reason)) {
        r.ErrorText = coded(kC2, reason);
        return false;
    }
    return true;
}
} // namespace

QString DefaultBackupFile(TClassMainSettings* settings, TFbDatabase* database)
{
    // Only the last suffix is dropped, so "/data/base.gdb" gives "BackUp/base.gbk". A null
    // database or an empty name falls back to "zantrel". The folder is joined without a separator,
    // so ProgramFolder has to end with one.
    const QString name = database ? QFileInfo(database->DatabaseName()).completeBaseName() : QStringLiteral("zantrel");
    return settings->ProgramFolder() + QStringLiteral("BackUp/") + (name.isEmpty() ? QStringLiteral("zantrel") : name) +
           QStringLiteral(".gbk");
}

TBackupResult RunBackup(TFbDatabase* database, TClassMainSettings* settings, const QString& backupFileIn,
                        IProgressLog* log)
{
    TBackupResult r;
    QString dbPath;
    if (!checkStart(database, r, dbPath))
        return r;
    const QString backupFile =
        QFileInfo(backupFileIn.isEmpty() ? DefaultBackupFile(settings, database) : backupFileIn).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(backupFile).absolutePath())) {
        r.ErrorText = coded(kC3);
        return r;
    }
    // Work still open belongs in the copy.
    QString pending;
    if (!TTransactionGuard::CommitPending(database, &pending)) {
        r.ErrorText = coded(kC5, pending);
        return r;
    }
    // Taken after the commit and before the backup, so the counts describe what the copy should
    // hold. A row committed to a counted table in between would show up as a difference and fail
    // the run.
    const TSnapshot before = snapshot(database);
    if (!before.Error.isEmpty()) {
        r.ErrorText = coded(kC6, before.Error);
        return r;
    }
    // The temporary file lies beside the final one, so the later rename stays within one file
    // system and the old backup remains until then.
    const QString temp = backupFile + QStringLiteral(".tmp");
    const QString side = sideFileOf(dbPath);
    if (!removeFile(temp)) {
        r.ErrorText = coded(kC4);
        return r;
    }
    line(log, QStringLiteral("Создание резервной копии БД..."));
    QString reason;
    if (!TFbServices::Backup(dbPath, temp, settings->DBUser(), settings->DBPassword(), &reason)) {
        removeFile(temp);
        r.ErrorText = coded(kC6, reason);
        return r;
    }
    line(log, QStringLiteral("Восстановление БД из копии..."));
    // A side file left by an earlier run is removed first, so the check below can only see what
    // this restore wrote.
    if (!removeFile(side) ||
        !TFbServices::Restore(temp, side, false, settings->DBUser(), settings->DBPassword(), &reason)) {
        removeFile(side);
        removeFile(temp);
        r.ErrorText = coded(kC8, reason);
        return r;
    }
    const QString difference = describeDifference(before, snapshotOf(side, settings));
    if (!difference.isEmpty()) {
        removeFile(side);
        removeFile(temp);
        r.ErrorText = coded(kC8, difference);
        return r;
    }
    // The copy takes its final name only after a database rebuilt from it has matched the working
    // one. If this fails, the working database has not been touched.
    if (!renameOver(temp, backupFile)) {
        removeFile(side);
        removeFile(temp);
        r.ErrorText = coded(kC4);
        return r;
    }
    // Set before the swap, so a run that fails in swapIn still reports the good backup it has
    // written.
    r.BackupFile = backupFile;
    line(log, QStringLiteral("Резервная копия: ") + backupFile, clGreen);
    swapIn(database, dbPath, side, r, log);
    r.Ok = r.ErrorText.isEmpty();
    return r;
}

TBackupResult RunRestore(TFbDatabase* database, TClassMainSettings* settings, const QString& backupFile,
                         IProgressLog* log)
{
    TBackupResult r;
    QString dbPath;
    if (!checkStart(database, r, dbPath))
        return r;
    // The path is made absolute so that the engine does not depend on the current folder; the
    // error text keeps the path as the caller gave it.
    const QString source = QFileInfo(backupFile).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        r.ErrorText = coded(kC8, QStringLiteral("Не найден файл резервной копии: ") + backupFile);
        return r;
    }
    const QString side = sideFileOf(dbPath);
    QString reason;
    line(log, QStringLiteral("Восстановление БД из копии ") + source + QStringLiteral("..."));
    if (!removeFile(side) ||
        !TFbServices::Restore(source, side, false, settings->DBUser(), settings->DBPassword(), &reason)) {
        removeFile(side);
        r.ErrorText = coded(kC8, reason);
        return r;
    }
    const TSnapshot restored = snapshotOf(side, settings);
    QString problem = restored.Error;
    // The counts are not compared with the working database, since a backup may rightly hold older
    // data. It is enough that each table could be counted and that the DBGUID is well formed.
    if (problem.isEmpty() && !TClassCFString::IsGuid(restored.DbGuid))
        problem = QStringLiteral("В восстановленной БД нет DBGUID.");
    if (!problem.isEmpty()) {
        removeFile(side);
        r.ErrorText = coded(kC8, problem);
        return r;
    }
    QString pending;
    // Open work is committed only after the backup has passed its checks, so a bad file leaves the
    // pending transaction as it was.
    if (!TTransactionGuard::CommitPending(database, &pending)) {
        removeFile(side);
        r.ErrorText = coded(kC5, pending);
        return r;
    }
    swapIn(database, dbPath, side, r, log);
    r.Ok = r.ErrorText.isEmpty();
    return r;
}

QString BackupFailureText(const TBackupResult& result)
{
    if (result.Ok)
        return QString();
    // The critical form follows from the lost connection alone, not from the stage that failed.
    if (result.Critical)
        return QStringLiteral("Возникли КРИТИЧЕСКИЕ ошибки при резервировании:\r\n") + result.ErrorText +
               QStringLiteral("\r\n") + QStringLiteral("Программа будет закрыта!");
    return QStringLiteral("Возникли ошибки при резервировании:\r\n") + result.ErrorText;
}

int BackupDays(TClassMainSettings* settings)
{
    bool ok = false;
    const int days = settings->GetParam(QStringLiteral("BackUpDays")).trimmed().toInt(&ok);
    // A stored "0" is a valid number and comes back as 0, which switches the reminder off; only
    // text that does not parse becomes 45.
    return ok ? days : 45;
}

TRemindResult BackupReminderState(TClassMainSettings* settings, const QDate& today)
{
    const int days = BackupDays(settings);
    if (days == 0)
        return rrOff;
    QDate last =
        QDate::fromString(settings->GetParam(QStringLiteral("BackUpLast")).trimmed(), QStringLiteral("dd.MM.yyyy"));
    // A missing or unreadable date is replaced by one so old that the reminder is due for any
    // ordinary period.
    if (!last.isValid())
        last = QDate(1899, 12, 30);
    // The limit itself is not yet due: with a period of 45, day 45 gives rrNotDue and day 46 gives
    // rrDue. A last date in the future gives a negative count and so rrNotDue, unless the period
    // is negative too.
    return last.daysTo(today) <= days ? rrNotDue : rrDue;
}

QString BackupReminderText(TClassMainSettings* settings)
{
    // The period comes from BackupDays, so the text names the same number the check used,
    // including the fallback of 45.
    return QStringLiteral("Обнаружено, что с момента последнего\r\nсохранения копии и упаковки БД прошло\r\n"
                          "более ") +
           QString::number(BackupDays(settings)) + QStringLiteral(" дней (можно выставить в настройках).") +
           QStringLiteral("\r\n") + QStringLiteral("Рекомендуется выполнить резервирование и упаковку.") +
           QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
}
