// zantrel-cli settings commands and the single running instance of the program.
#include "IniFileUnit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// ZANTREL_PROGRAM_DIR has to be a string literal macro, since it is joined to the file name by
// literal concatenation at compile time.
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");
const QString kProgram = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel");

// Runs the command to its end and hands back its exit code, filling out and err when asked. The
// arguments go to the process as a list with no shell between, so an empty string arrives as an
// argument of its own.
int cli(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
{
    QProcess p;
    p.start(kCli, args);
    // A command that cannot start or needs more than 60 seconds gives -1, which matches none of
    // the codes the tests expect. The caller's out and err then keep their earlier text.
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

// A file that cannot be opened reads as empty, so the polling loops below can treat "not created
// yet" the same as "marker not written yet".
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test builds its own temporary folder, so the tests share no settings or database and do not
// depend on the order they run in.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // A name of the form Form.Parameter is kept in section FORMS under the upper-cased form name,
    // with the parameter as a tag inside the value. Several parameters of a form thus share one
    // key.
    void settingsTwoPartNames()
    {
        QTemporaryDir dir;
        const QString guid = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("FormMain.Sector"), guid}),
                 0);
        // The second parameter of the same form has to be added beside the first tag, not replace
        // it.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("FormMain.lpu"), QStringLiteral("5")}),
                 0);
        TIniFile ini(dir.filePath(QStringLiteral("ZantrelSet.ini")));
        QCOMPARE(ini.Keys(QStringLiteral("FORMS")), QStringList{QStringLiteral("FORMMAIN")});
        QCOMPARE(ini.ReadString(QStringLiteral("FORMS"), QStringLiteral("FORMMAIN")),
                 QStringLiteral("<SECTOR>") + guid + QStringLiteral("</SECTOR><LPU>5</LPU>"));
        QString out;
        // Asked for in lower case although it was set as FormMain.lpu: the lookup must not depend
        // on case.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("get"),
                      QStringLiteral("formmain.lpu")},
                     &out),
                 0);
        QCOMPARE(out.trimmed(), QStringLiteral("5"));
        // Setting an empty value removes the tag altogether; an empty <LPU></LPU> left behind
        // would fail the comparison below.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("FormMain.lpu"), QString()}),
                 0);
        // The command changed the file from another process, so the object must read it again
        // before the value is compared.
        ini.Reload();
        QCOMPARE(ini.ReadString(QStringLiteral("FORMS"), QStringLiteral("FORMMAIN")),
                 QStringLiteral("<SECTOR>") + guid + QStringLiteral("</SECTOR>"));
        // An explicit section wins; LOCAL is the default for other names.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("HomeRegion"), QStringLiteral("60")}),
                 0);
        ini.Reload();
        // A name without a dot goes to section LOCAL, with its key in upper case.
        QCOMPARE(ini.ReadString(QStringLiteral("LOCAL"), QStringLiteral("HOMEREGION")), QStringLiteral("60"));
    }
    // Exit code 1 stands here for a name the command refuses, 2 for a missing argument or a folder
    // that does not exist.
    void settingsErrors()
    {
        QTemporaryDir dir;
        QString out, err;
        // Three parts are one too many: the longest accepted form in these tests is
        // Form.Parameter.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("A.B.C"), QStringLiteral("1")},
                     &out, &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("Вложенность имени параметра некорректна!!!")));
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("get")}), 2);
        // Nothing creates the folder "none" inside the temporary one, so init is pointed at a
        // missing folder.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.filePath(QStringLiteral("none")), QStringLiteral("init")}), 2);
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("DBPassword"), QStringLiteral("secret")}),
                 0);
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("get"),
                      QStringLiteral("DBPassword")},
                     &out),
                 0);
        // Reading the password setting succeeds with exit 0, yet the stored value must not appear
        // in what is printed.
        QVERIFY(!out.contains(QStringLiteral("secret")));
        QCOMPARE(cli({QStringLiteral("--help")}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("settings get")));
        QCOMPARE(cli({QStringLiteral("--version")}, &out), 0);
        // This text has to change together with the program's version.
        QVERIFY(out.contains(QStringLiteral("1.9.0.6")));
    }
    // The steps build on one another in a single folder: a load refused for lack of the region,
    // the region set, two loads, then a count and a start-up that see the loaded rows.
    void loadDirectories()
    {
        QTemporaryDir dir;
        // The settings tests above manage without this file; the tests that load directories or
        // start the program copy it into the folder first.
        QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                            dir.filePath(QStringLiteral("zantrel_emp.new"))));
        QString out, err;
        // Settlements and streets need the home region first.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("load-dirs"),
                      QStringLiteral(ZANTREL_SOURCE_DIR "/samples/dirs.zip")},
                     &out, &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("HomeRegion")), qPrintable(err));
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("HomeRegion"), QStringLiteral("60")}),
                 0);
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("load-dirs"),
                      QStringLiteral(ZANTREL_SOURCE_DIR "/samples/dirs.zip")},
                     &out, &err),
                 0);
        QVERIFY2(out.contains(QStringLiteral("Файл STREET.DBF: Загружено успешно - 7.")), qPrintable(out + err));
        // The sample before was a ZIP; this one is a RAR, so both archive formats pass through the
        // same command.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("load-dirs"),
                      QStringLiteral(ZANTREL_FIXTURE_DIR "/archives/lpu.rar")},
                     &out, &err),
                 0);
        QVERIFY2(out.contains(QStringLiteral("Файл LPU.DBF: Загружено успешно - 4.")), qPrintable(out + err));
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("sql"),
                      QStringLiteral("select count(*) from street")},
                     &out),
                 0);
        // The count stands on the second line of the output. value(1) gives an empty string when
        // that line is absent, so a short answer fails the comparison instead of stopping the
        // test.
        QCOMPARE(out.split(QLatin1Char('\n')).value(1), QStringLiteral("7"));
        // With the directories loaded the start-up no longer warns.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("init")}, &out, &err), 0);
        QVERIFY(!err.contains(QStringLiteral("Отсутствует следующие справочники")));
    }
    // Starts the same executable twice in the same environment. The second must report that the
    // program is already running and leave the settings file untouched.
    void secondProgramStartLeavesSettingsAlone()
    {
        QTemporaryDir dir, runtime;
        const QString exe = dir.filePath(QStringLiteral("zantrel"));
        // No folder is passed to the program, and its settings are looked for beside the
        // executable; the copy keeps them inside the temporary folder. QFile::copy carries the
        // execute permission over.
        QVERIFY(QFile::copy(kProgram, exe));
        QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                            dir.filePath(QStringLiteral("zantrel_emp.new"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both processes get the same private runtime directory, apart from the one of the session
        // that runs the test.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The offscreen platform lets the windows exist without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted());
        // The first start has its settings file once the bootstrap has run
        // and the session's start is noted (the last thing it writes there).
        const QString ini = dir.filePath(QStringLiteral("ZantrelSet.ini"));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(ini).contains("LAUNCHCOUNTER") && readFile(ini).contains("<START>"), 30000);
        // Gives a write still under way time to end, so that it is not blamed on the second start.
        QTest::qWait(300);
        const QByteArray before = readFile(ini);
        // The time is compared as well as the bytes, because rewriting the file with the same
        // content would otherwise go unnoticed.
        const QDateTime mtime = QFileInfo(ini).lastModified();
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(exe, {});
        QVERIFY(second.waitForStarted());
        QByteArray secondErr;
        // Each poll takes the bytes that arrived since the last one, so they must be accumulated:
        // the message may come in pieces.
        QTRY_VERIFY_WITH_TIMEOUT((secondErr += second.readAllStandardError()).contains("уже запущена"), 20000);
        QCOMPARE(readFile(ini), before);
        QCOMPARE(QFileInfo(ini).lastModified(), mtime);
        second.kill();
        second.waitForFinished();
        first.kill();
        first.waitForFinished();
    }
    // SIGTERM (a logout) ends the program as "Выход" does: a normal exit, and
    // the database is free for the next program at once.
    // SIGTERM while the program is still starting (it has just read its
    // settings) and once its window is up.
    void terminationEndsCleanly_data()
    {
        QTest::addColumn<int>("waitMs");
        // With 0 the wait is skipped and the signal goes out as soon as the settings file shows
        // LAUNCHCOUNTER.
        QTest::newRow("while starting") << 0;
        QTest::newRow("main window up") << 1500;
    }

    void terminationEndsCleanly()
    {
        QFETCH(int, waitMs);
        QTemporaryDir dir, runtime;
        const QString exe = dir.filePath(QStringLiteral("zantrel"));
        QVERIFY(QFile::copy(kProgram, exe));
        QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                            dir.filePath(QStringLiteral("zantrel_emp.new"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(exe, {});
        QVERIFY(program.waitForStarted());
        const QString ini = dir.filePath(QStringLiteral("ZantrelSet.ini"));
        // Waits for the first marker alone, not for <START> as the test above does, so that the
        // signal can still fall within the start-up.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(ini).contains("LAUNCHCOUNTER"), 30000);
        if (waitMs > 0)
            QTest::qWait(waitMs);
        // On Unix terminate() sends SIGTERM, which a program can handle, unlike the SIGKILL sent
        // by kill().
        program.terminate();
        QVERIFY(program.waitForFinished(15000));
        // A process ended by the signal's default action would be reported as CrashExit, so this
        // shows that the program handled it.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QString out;
        // Run straight after the exit with no pause: a database still held would make this command
        // fail. The count itself does not matter.
        QCOMPARE(cli({QStringLiteral("--folder"), dir.path(), QStringLiteral("sql"),
                      QStringLiteral("select count(*) from ma_sector")},
                     &out),
                 0);
    }
};

// The test process needs no GUI application object; the windows belong to the child process.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
