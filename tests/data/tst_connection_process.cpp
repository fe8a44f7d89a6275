// The engine set-up seen from outside: one process holds a database file, a
// second one is refused; a Cyrillic path works whatever the caller's locale;
// the lock folder is the program's own; provider choice by the name.
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "TestDatabaseUnit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// The helper role of this executable: "--attach PATH" tries to attach and
// writes a row; "--create PATH" makes a database. Exit 0 = done, 3 = refused.
int helperMain(const char* mode, const char* path)
{
    // Decoded as UTF-8 explicitly, so a Cyrillic path also arrives whole when the process runs
    // under LC_ALL=C.
    const QString p = QString::fromUtf8(path);
    if (strcmp(mode, "--create") == 0) {
        QString error;
        if (!TFbDatabase::CreateDatabase(p, &error)) {
            fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 3;
        }
        // The folder is the only line on stdout here, because the calling test uses the whole
        // trimmed output as a path.
        fprintf(stdout, "%s\n", TFbEngine::LockFolder().toUtf8().constData());
        return 0;
    }
    TFbDatabase db;
    db.SetDatabaseName(p);
    if (!db.Open()) {
        fprintf(stderr, "%s\n", db.LastError().toUtf8().constData());
        return 3;
    }
    TClassConnectionIB c(&db);
    // A failed query gets its own code, 4, so a test expecting 3 passes only when the attachment
    // itself was refused.
    if (!c.Execute(QStringLiteral("select count(*) from rdb$relations")))
        return 4;
    fprintf(stdout, "%d\n", c.FieldValue(0).toInt());
    return 0;
}
} // namespace

// QtTest runs the private slots as tests, with remoteNames_data() supplying rows to remoteNames().
// runHelper() is not a slot and so is never run as a test.
class TestConnectionProcess : public QObject {
    Q_OBJECT

private slots:
    void remoteNames_data();
    void remoteNames();
    void secondProcessRefused();
    void cyrillicPath();
    void childWithoutUtf8LocaleOrLockFolder();

private:
    // Returns the helper's exit code, -1 if it did not start or finish within 60 seconds, or -2 if
    // it crashed. Null out or err skips that stream.
    int runHelper(const QStringList& args, QString* out = nullptr, QString* err = nullptr,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};

int TestConnectionProcess::runHelper(const QStringList& args, QString* out, QString* err,
                                     const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Starts this same executable; main() sees the mode argument and takes the helper branch
    // instead of running the tests again.
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // exitCode() means something only after a normal exit, so a crash is mapped to -2, which no
    // test expects.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void TestConnectionProcess::remoteNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remote");
    QTest::newRow("local path") << "/work/db/zantrel.gdb" << false;
    QTest::newRow("relative") << "zantrel.gdb" << false;
    QTest::newRow("host") << "server:/data/zantrel.gdb" << true;
    QTest::newRow("host and port") << "server/3051:/data/zantrel.gdb" << true;
    // The first colon ends the host, and the one after C belongs to the path on that host. A lone
    // letter before the first colon, as in the next two rows, is a drive and stays local.
    QTest::newRow("ip") << "10.0.0.5:C:\\db\\zantrel.gdb" << true;
    QTest::newRow("drive letter") << "C:\\Зантрел\\zantrel.gdb" << false;
    QTest::newRow("drive letter slash") << "d:/db/zantrel.gdb" << false;
    // The colon comes after a slash that starts the name, so "/data/a" is not taken for a host.
    QTest::newRow("colon in a local path") << "/data/a:b/zantrel.gdb" << false;
}

void TestConnectionProcess::remoteNames()
{
    QFETCH(QString, name);
    QFETCH(bool, remote);
    QCOMPARE(TFbEngine::IsRemoteName(name), remote);
    QCOMPARE(TFbEngine::ProviderConfig(name),
             remote ? QStringLiteral("Providers=Remote") : QStringLiteral("Providers=Engine12"));
}

void TestConnectionProcess::secondProcessRefused()
{
    QString out, err;
    {
        TTestDatabase db(TTestDatabase::Empty);
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY(db.Exec(QStringLiteral("create table x (a integer)")));
        // The fixture is still attached here, which is what makes the helper's Open() fail with 3.
        QCOMPARE(runHelper({QStringLiteral("--attach"), db.Path()}, &out, &err), 3);
        QVERIFY2(!err.isEmpty(), "the refusal carries the engine's message");
        qInfo("refused: %s", qPrintable(err));
        // A second attachment inside this process is fine.
        TFbDatabase again;
        again.SetDatabaseName(db.Path());
        QVERIFY2(again.Open(), qPrintable(again.LastError()));
        // Must come before Detach(): an attachment left open in this process would go on holding
        // the file, and the helper below would be refused.
        again.Close();
        // Once this process lets go, another one may attach.
        db.Detach();
        QCOMPARE(runHelper({QStringLiteral("--attach"), db.Path()}, &out, &err), 0);
        QVERIFY2(out.toInt() > 0, qPrintable(out + err));
        // The helper has exited by now, so the file is free to be attached again before the
        // fixture is destroyed.
        QVERIFY(db.Reattach());
    }
}

void TestConnectionProcess::cyrillicPath()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Ёлки и Зантрел"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/база Ёё.gdb");
    QString error;
    QVERIFY2(TFbDatabase::CreateDatabase(path, &error), qPrintable(error));
    QVERIFY(QFileInfo::exists(path));
    TFbDatabase db;
    db.SetDatabaseName(path);
    QVERIFY2(db.Open(), qPrintable(db.LastError()));
    TClassConnectionIB c(&db);
    QVERIFY(c.Execute(QStringLiteral("create table \"Т\" (\"ИМЯ\" varchar(10))")));
    // Firebird makes a new table usable for data only after its DDL is committed, so the insert
    // below depends on this.
    QVERIFY(c.Commit());
    // Values and names are parallel lists: "Ёж" is bound to the parameter :и, so the parameter
    // name is Cyrillic too.
    QVERIFY(
        c.ExecuteWithParams(QStringLiteral("insert into \"Т\" (\"ИМЯ\") values (:и)"), {QStringLiteral("Ёж")}, {"и"}));
    QCOMPARE(c.QueryValue(QStringLiteral("select \"ИМЯ\" from \"Т\"")).toString(), QStringLiteral("Ёж"));
    // Creating over an existing file is refused.
    QVERIFY(!TFbDatabase::CreateDatabase(path, &error));
    QVERIFY(!error.isEmpty());
}

void TestConnectionProcess::childWithoutUtf8LocaleOrLockFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ёлки.gdb"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without an inherited FIREBIRD_LOCK the helper has to report a lock folder it arranged
    // itself. The changes touch only this copy of the environment, not the test process.
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.remove(QStringLiteral("LANG"));
    env.remove(QStringLiteral("LC_CTYPE"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QString out, err;
    QCOMPARE(runHelper({QStringLiteral("--create"), path}, &out, &err, env), 0);
    QVERIFY2(QFileInfo::exists(path), qPrintable(err));
    // The lock folder is private to the user.
    QVERIFY2(!out.isEmpty(), qPrintable(err));
    const QFileInfo lock(out);
    QVERIFY(lock.isDir());
    QCOMPARE(lock.ownerId(), uint(geteuid()));
    // The mask keeps the read and write bits of group and others, and none may remain: mode 0700
    // gives an empty set, while 0750 leaves ReadGroup and fails.
    QCOMPARE(lock.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
}

int main(int argc, char** argv)
{
    // Checked before QtTest sees the arguments, since it would reject these options. Any other
    // command line goes on to qExec(), so the usual test options keep working.
    if (argc == 3 && (strcmp(argv[1], "--attach") == 0 || strcmp(argv[1], "--create") == 0)) {
        QCoreApplication app(argc, argv);
        return helperMain(argv[1], argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestConnectionProcess t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_connection_process.moc"
