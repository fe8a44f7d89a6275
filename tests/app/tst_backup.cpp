// Backup and restore through the services API: a round trip keeps DBGUID
// and row counts, a damaged or truncated backup leaves the working database
// as it was and says so, a failing backup keeps the old backup file and
// returns its reason, and the zantrel-cli commands. The password never
// shows. The menu command and the reminder: tests/screens/tst_backupcommand.
#include "BackupUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kGuid = QStringLiteral("{ABCDEF01-2345-6789-ABCD-EF0123456789}");
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

// Fills the tables that state() counts: one sector, one doctor and 40 addresses that differ only
// in the house number. Stops at the first failing statement.
bool fill(TTestDatabase& db)
{
    QStringList rows = {
        "insert into dbset (name,val_str) values ('DBGUID','" + kGuid + "')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master) values (45,26,5,'ГБУЗ ПОЛИКЛИНИКА 1',1,1)",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
        "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1)",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
        "('{11111111-1111-1111-1111-111111111111}',45,1,'УЧ 1',1,0)",
    };
    for (int h = 1; h <= 40; ++h)
        rows << QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house) values "
                               "('{11111111-1111-1111-1111-111111111111}',45,'60000001000','0001',%1)")
                    .arg(h);
    for (const QString& r : rows)
        if (!db.Exec(r))
            return false;
    return true;
}

// Reads one value through a connection object of its own. A failed statement and an empty result
// both give an empty string, so a comparison with an expected value fails instead of crashing.
QString value(TFbDatabase* db, const QString& sql)
{
    TClassConnectionIB c(db);
    QString v;
    if (c.Execute(sql) && c.DataSet()) {
        c.DataSet()->First();
        if (!c.DataSet()->Eof())
            v = c.DataSet()->Field(0).AsString();
    }
    c.Close();
    // Ends the transaction the query ran in, so that no open read is left behind when a backup or
    // restore follows.
    c.Commit();
    return v;
}

// Packs the identity and the row counts into one string, so that a single comparison covers them
// all. After fill() it ends in "|1|40|1|6"; the 6 sector types come with the test database, not
// from fill().
QString state(TFbDatabase* db)
{
    return value(db, "select val_str from dbset where name='DBGUID'") + "|" +
           value(db, "select count(*) from ma_sector") + "|" + value(db, "select count(*) from ma_addr") + "|" +
           value(db, "select count(*) from ma_doct") + "|" + value(db, "select count(*) from ma_sectype");
}

// A short write counts as failure too. An existing file is replaced, since WriteOnly truncates it.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing file reads as empty, which differs from any content the tests expect.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Tests the backup from three sides: a full round trip, failures that must leave files and data
// alone, and the same operations through the command line program. Each test builds its own
// database or program folder, so they don't depend on one another.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Follows one database through a backup, three failing restores and a good one. The order
    // matters: rows added after the backup tell "nothing changed" apart from "restored".
    void roundTripAndDamagedBackups()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        QTemporaryDir prog;
        TClassMainSettings settings(prog.path());
        // A recognisable password, so that the error texts further down can be searched for it.
        settings.SetParam(QStringLiteral("DBPassword"), QStringLiteral("Zx-secret-41"));
        TScriptedDialogService dialogs;
        const QString before = state(db.Database());
        QCOMPARE(before, kGuid + QStringLiteral("|1|40|1|6"));

        // Work not committed yet belongs in the copy.
        TClassConnectionIB pending(db.Database());
        QVERIFY(pending.Execute(QStringLiteral("insert into oper (oper_id,name) values (2,'Второй')")));
        // Closes the data set without a commit: the row in oper is still pending when RunBackup
        // starts, and must be found afterwards.
        pending.Close();

        const TBackupResult r = RunBackup(db.Database(), &settings);
        QVERIFY2(r.Ok, qPrintable(r.ErrorText));
        QCOMPARE(r.BackupFile, prog.path() + QStringLiteral("/BackUp/zantrel.gbk"));
        QVERIFY(QFileInfo(r.BackupFile).size() > 0);
        // The working files of the run must be gone: the unfinished copy (.tmp), the rebuilt
        // database (zantrel_rst.gdb) and the previous one (.old).
        QVERIFY(!QFileInfo::exists(r.BackupFile + QStringLiteral(".tmp")));
        QVERIFY(!QFileInfo::exists(db.Folder() + QStringLiteral("/zantrel_rst.gdb")));
        QVERIFY(!QFileInfo::exists(db.Path() + QStringLiteral(".old")));
        QVERIFY(db.Database()->Connected());
        QCOMPARE(state(db.Database()), before);
        QCOMPARE(value(db.Database(), "select name from oper where oper_id=2"), QStringLiteral("Второй"));
        // The shared connection works on the rebuilt file.
        QVERIFY(db.Exec(QStringLiteral("insert into ma_dept (lpunpp,dept_id,name) values (45,'1','Основное')")));

        // Restores from a truncated and from a garbage file change nothing.
        const QByteArray backup = readFile(r.BackupFile);
        const QString truncated = prog.filePath(QStringLiteral("truncated.gbk"));
        const QString garbage = prog.filePath(QStringLiteral("garbage.gbk"));
        // Half of a real backup begins like a valid file and breaks off later, whereas the garbage
        // file is wrong from its first byte.
        QVERIFY(writeFile(truncated, backup.left(backup.size() / 2)));
        QVERIFY(writeFile(garbage, QByteArray(4096, 'x')));
        // ma_dept is not part of state(), so its count is appended here to notice the row added
        // since the backup.
        const QString withDept = state(db.Database()) + value(db.Database(), "select count(*) from ma_dept");
        for (const QString& file : {truncated, garbage, prog.filePath(QStringLiteral("missing.gbk"))}) {
            const TBackupResult bad = RunRestore(db.Database(), &settings, file);
            QVERIFY(!bad.Ok);
            QVERIFY2(bad.ErrorText.startsWith(QStringLiteral("[BR].[C8].[Не удалось сделать RESTORE.]")),
                     qPrintable(bad.ErrorText));
            // The fixed prefix has 39 characters, so a text longer than 40 must carry something
            // after it.
            QVERIFY(bad.ErrorText.size() > 40); // the reason follows the code
            QVERIFY(!bad.ErrorText.contains(QStringLiteral("Zx-secret-41")));
            QVERIFY(!bad.Critical);
            QVERIFY(db.Database()->Connected());
            QCOMPARE(state(db.Database()) + value(db.Database(), "select count(*) from ma_dept"), withDept);
            QVERIFY(!QFileInfo::exists(db.Folder() + QStringLiteral("/zantrel_rst.gdb")));
        }

        // The good backup brings the state of its time back.
        const TBackupResult good = RunRestore(db.Database(), &settings, r.BackupFile);
        QVERIFY2(good.Ok, qPrintable(good.ErrorText));
        QCOMPARE(state(db.Database()), before);
        // The department was added after the backup, so a count of 0 shows that the data really
        // came from the file.
        QCOMPARE(value(db.Database(), "select count(*) from ma_dept"), QStringLiteral("0"));
        // Results come back as values through the whole test; a box shown from the backup code
        // would be counted here.
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

    // Checks the failure results and the texts made from them. The connection is detached last,
    // because the earlier steps need it.
    void failuresKeepWhatExists()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        QTemporaryDir prog;
        TClassMainSettings settings(prog.path());
        TScriptedDialogService dialogs;
        // A backup that cannot be written keeps the old backup file.
        const QString file = prog.filePath(QStringLiteral("copy.gbk"));
        QVERIFY(writeFile(file, "old backup"));
        // Puts a folder with content where the temporary file belongs. A file delete can't remove
        // it, so the backup stops at C4, before the old copy is touched.
        QVERIFY(QDir().mkpath(file + QStringLiteral(".tmp/blocked")));
        const TBackupResult r = RunBackup(db.Database(), &settings, file);
        QVERIFY(!r.Ok);
        QCOMPARE(r.ErrorText, QStringLiteral("[BR].[C4].[Не удалось удалить старый файл gbk.]"));
        QCOMPARE(readFile(file), QByteArray("old backup"));
        QVERIFY(db.Database()->Connected());

        // The failure comes back as a value; no box is shown from below.
        QCOMPARE(dialogs.Boxes.size(), 0);
        QCOMPARE(BackupFailureText(r),
                 QStringLiteral("Возникли ошибки при резервировании:\r\n[BR].[C4].[Не удалось удалить старый файл gbk.]"));
        // Only the flag differs from the real failure, so the changed heading and the closing line
        // about the program's end come from Critical alone.
        TBackupResult critical = r;
        critical.Critical = true;
        QCOMPARE(BackupFailureText(critical),
                 QStringLiteral("Возникли КРИТИЧЕСКИЕ ошибки при резервировании:\r\n[BR].[C4].[Не удалось удалить "
                                "старый файл gbk.]\r\nПрограмма будет закрыта!"));
        // A successful result has no failure text.
        QCOMPARE(BackupFailureText(TBackupResult{true, QString(), false, file}), QString());

        // Without a connection: C1, nothing written.
        db.Detach();
        const TBackupResult none = RunBackup(db.Database(), &settings, prog.filePath(QStringLiteral("none.gbk")));
        QCOMPARE(none.ErrorText, QStringLiteral("[BR].[C1].[Не обнаружено подключение к БД.]"));
        QVERIFY(!QFileInfo::exists(prog.filePath(QStringLiteral("none.gbk"))));
    }

    // Each command is a separate process on the same folder, so data passes from one to the next
    // only through files. Exit codes: 0 for success, 1 for a failed operation, 2 for a wrong call.
    void commandLine()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                            dir.filePath(QStringLiteral("zantrel_emp.new"))));
        // Returns -1 after two minutes without an end, which matches none of the expected exit
        // codes. In that case out and err keep the texts of the run before.
        auto run = [&](const QStringList& args, QString& out, QString& err) {
            QProcess p;
            p.start(kCli, QStringList{QStringLiteral("--folder"), dir.path()} + args);
            if (!p.waitForFinished(120000))
                return -1;
            out = QString::fromUtf8(p.readAllStandardOutput());
            err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QString out, err;
        QCOMPARE(run({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("DBPassword"),
                      QStringLiteral("masterkey")},
                     out, err),
                 0);
        QCOMPARE(
            run({QStringLiteral("sql"), QStringLiteral("insert into oper (oper_id,name) values (7,'Семь')")}, out, err),
            0);
        const QString file = dir.filePath(QStringLiteral("copy.gbk"));
        QCOMPARE(run({QStringLiteral("backup"), file}, out, err), 0);
        // Other output may come first; the path of the written file must be the last line, where a
        // script can pick it up.
        QCOMPARE(out.trimmed().split(QLatin1Char('\n')).last(), QFileInfo(file).absoluteFilePath());
        QVERIFY(!(out + err).contains(QStringLiteral("masterkey")));
        // Removes the row held by the backup, so that finding it again proves the restore.
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("delete from oper where oper_id=7")}, out, err), 0);
        QCOMPARE(run({QStringLiteral("restore"), file}, out, err), 0);
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("select name from oper where oper_id=7")}, out, err), 0);
        QCOMPARE(out.split(QLatin1Char('\n')).value(1), QStringLiteral("Семь"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("bad.gbk")), "not a backup"));
        QCOMPARE(run({QStringLiteral("restore"), dir.filePath(QStringLiteral("bad.gbk"))}, out, err), 1);
        QVERIFY2(err.contains(QStringLiteral("[BR].[C8]")) && err.contains(QStringLiteral("Рабочая БД не изменена.")),
                 qPrintable(err));
        // The row is still there after the failed restore, which backs up the message that the
        // working database is unchanged.
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("select name from oper where oper_id=7")}, out, err), 0);
        QCOMPARE(out.split(QLatin1Char('\n')).value(1), QStringLiteral("Семь"));
        // restore insists on a file name, while backup without one falls back to
        // BackUp/zantrel.gbk in the program folder, as the last call shows.
        QCOMPARE(run({QStringLiteral("restore")}, out, err), 2);
        QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--bogus")}, out, err), 2);
        QCOMPARE(run({QStringLiteral("backup")}, out, err), 0);
        QCOMPARE(out.trimmed().split(QLatin1Char('\n')).last(),
                 QDir(dir.path()).absoluteFilePath(QStringLiteral("BackUp/zantrel.gbk")));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
