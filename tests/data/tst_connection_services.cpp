// Backup and restore through the services API, in this process, while the
// database is held by it.
#include "ClassConnectionIBUnit.h"
#include "ServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QtTest>

// Checks that a backup can be taken while the same process keeps the database open, that the
// restored copy opens and holds the right rows, and that a failed call returns false and names the
// file in its error text. Each slot builds its own database or temporary folder, so the slots
// share no state and need no order. A slot prepares a source, passes paths to TFbServices, then
// inspects the returned flag, the error and the files on disk.
class TestConnectionServices : public QObject {
    Q_OBJECT

private slots:
    void backupWhileHeldAndRestore();
    void restoreRefusesExistingWithoutReplace();
    void failures();
};

void TestConnectionServices::backupWhileHeldAndRestore()
{
    // Cyrillic letters and a space in the path, and the same again in the backup's name, make the
    // services call carry names that plain ASCII would not exercise.
    TTestDatabase db(TTestDatabase::Empty, QStringLiteral("база Ёлки.gdb"));
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY(db.Exec(QStringLiteral("create table t (id integer, name varchar(20))")));
    QVERIFY(db.Exec(QStringLiteral("insert into t values (1, 'Ёжик')")));
    const QString gbk = db.Folder() + QStringLiteral("/BackUp Ё.gbk");
    QString error;
    QStringList log;
    QVERIFY2(TFbServices::Backup(db.Path(), gbk, QString(), QString(), &error, &log), qPrintable(error));
    QVERIFY(QFileInfo(gbk).size() > 0);
    QVERIFY(!log.isEmpty());
    // The program still works on its attachment.
    QVERIFY(db.Exec(QStringLiteral("insert into t values (2, 'после')")));

    const QString restored = db.Folder() + QStringLiteral("/restored.gdb");
    QVERIFY2(TFbServices::Restore(gbk, restored, false, QString(), QString(), &error), qPrintable(error));
    TFbDatabase r;
    r.SetDatabaseName(restored);
    QVERIFY2(r.Open(), qPrintable(r.LastError()));
    TClassConnectionIB c(&r);
    QVERIFY(c.Execute(QStringLiteral("select name from t order by id")));
    // The second row went in after the backup had finished, so the copy must give a list of
    // exactly one name.
    QCOMPARE(TClassConnectionBase::ColumnToArray(c.DataSet()), QStringList{"Ёжик"});
    QCOMPARE(c.QueryValue(QStringLiteral("select trim(rdb$character_set_name) from rdb$database")).toString(),
             QStringLiteral("WIN1251"));
}

void TestConnectionServices::restoreRefusesExistingWithoutReplace()
{
    TTestDatabase db(TTestDatabase::Empty);
    QVERIFY(db.IsValid());
    const QString gbk = db.Folder() + QStringLiteral("/x.gbk");
    QString error;
    QVERIFY2(TFbServices::Backup(db.Path(), gbk, QString(), QString(), &error), qPrintable(error));
    const QString other = db.Folder() + QStringLiteral("/other.gdb");
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These bytes show whether the refused restore touched the file: they are read back unchanged
    // before the same path is restored with replace.
    f.write("keep me");
    f.close();
    QVERIFY(!TFbServices::Restore(gbk, other, false, QString(), QString(), &error));
    QVERIFY2(error.contains(QStringLiteral("other.gdb")), qPrintable(error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    f.close();
    // With replace, a file nobody holds is rebuilt.
    QVERIFY2(TFbServices::Restore(gbk, other, true, QString(), QString(), &error), qPrintable(error));
    TFbDatabase r;
    r.SetDatabaseName(other);
    QVERIFY2(r.Open(), qPrintable(r.LastError()));
}

void TestConnectionServices::failures()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!TFbServices::Backup(dir.filePath(QStringLiteral("missing.gdb")), dir.filePath(QStringLiteral("m.gbk")),
                                 QString(), QString(), &error));
    QVERIFY2(error.contains(QStringLiteral("missing.gdb")), qPrintable(error));
    // Emptied so that the text checked next can only come from Restore.
    error.clear();
    QVERIFY(!TFbServices::Restore(dir.filePath(QStringLiteral("missing.gbk")), dir.filePath(QStringLiteral("n.gdb")),
                                  false, QString(), QString(), &error));
    QVERIFY2(error.contains(QStringLiteral("missing.gbk")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("n.gdb"))));
}

QTEST_GUILESS_MAIN(TestConnectionServices)
#include "tst_connection_services.moc"
