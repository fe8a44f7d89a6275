// The start-up bootstrap on real program folders with a real embedded
// database: first and later starts, the stray and interrupted-update files,
// version checks, update scripts, a second process, the one-time notice.
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "FbDatabaseUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kEmpty = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new");
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

// One start of the program on a folder, with its dialogs and log kept in memory. The database
// stays open as long as the object lives, so tests put a start in its own block when the files are
// to be moved or opened again afterwards.
struct TStart {
    TScriptedDialogService Dialogs;
    TMemoryProgressLog Log;
    TClassMainSettings Settings;
    // Declared after Settings because it takes a pointer to it: members are built in this order
    // and destroyed in reverse, so Settings outlives DM.
    TDM DM;
    bool Ok;
    TStart(const QString& folder, bool withNotice = true) : Settings(folder), DM(&Settings)
    {
        Ok = DM.DataModuleCreate(&Log, withNotice);
    }
    QString Text() const { return Log.Text(); }
    // Compares whole lines, so a step logged with another ending than "...OK" is not found.
    bool HasLine(const QString& line) const
    {
        for (const TLogLine& l : Log.Lines())
            if (l.Text == line)
                return true;
        return false;
    }
};

// Writes the text in the Windows Cyrillic code page, the encoding in which the update scripts here
// are supplied. A failed check leaves only this helper; the calling test goes on, but is marked as
// failed.
void writeText1251(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QStringEncoder enc("windows-1251");
    f.write(enc.encode(text));
}

// Runs one statement on the folder's database in its own start and commits.
void exec(const QString& folder, const QString& sql)
{
    // Starts without the notice, so that a helper start does not interfere with what a test
    // observes.
    TStart s(folder, false);
    QVERIFY2(s.Ok, qPrintable(s.Text()));
    QVERIFY2(s.DM.Connection()->Execute(sql), qPrintable(s.DM.Connection()->Errors().JoinMessages()));
    QVERIFY(s.DM.Connection()->Commit());
}

// Reads in a fresh start, so it sees only what an earlier start committed. A failed start gives a
// text of its own, which a comparison can't mistake for an empty value.
QString query(const QString& folder, const QString& sql)
{
    TStart s(folder, false);
    if (!s.Ok)
        return QStringLiteral("<start failed>");
    return s.DM.Connection()->QueryValue(sql).toString();
}
} // namespace

// Runs the start-up on folders prepared by each test, and looks at the log, the error text, the
// files left behind and the data. Most tests make a first good start to get a database, then
// disturb the folder and start again.
class TestBootstrap : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // The program folder of the current test, replaced by init().
    QString FFolder;

private slots:
    void initTestCase() { QVERIFY2(QFileInfo::exists(kEmpty), "the empty database is built with the program"); }
    // Qt Test calls this before each test function and each data row, so every case begins with a
    // new folder holding just the empty database. The counter gives "Программа 1", "Программа 2"
    // and so on; the names contain a space and Cyrillic letters, so such paths are covered
    // throughout.
    void init()
    {
        static int n = 0;
        FFolder = FDir.filePath(QStringLiteral("Программа %1").arg(++n));
        QVERIFY(QDir().mkpath(FFolder));
        QVERIFY(QFile::copy(kEmpty, FFolder + QStringLiteral("/zantrel_emp.new")));
    }

    // The first start turns the empty database into the working one, the second must find it and
    // keep it. The guid read in the first block is compared in the second.
    void firstAndSecondStart()
    {
        QString guid;
        {
            TStart s(FFolder);
            QVERIFY2(s.Ok, qPrintable(s.Text()));
            QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("/zantrel.gdb")));
            QVERIFY(!QFileInfo::exists(FFolder + QStringLiteral("/zantrel_emp.new")));
            const QStringList ok = {QStringLiteral("Проверка gds32.dll...OK"),
                                    QStringLiteral("Проверка регистрации классов...OK"),
                                    QStringLiteral("Поиск базы...OK"),
                                    QStringLiteral("Поиск дублей...OK"),
                                    QStringLiteral("Проверка доступа к БД...OK"),
                                    QStringLiteral("Проверка №1 на соответствие версий БД...OK"),
                                    QStringLiteral("Проверка №2 на соответствие версий БД...OK")};
            const QList<TLogLine> lines = s.Log.Lines();
            // The steps must be the first lines of the log, in this order. value(i) gives a
            // default line when the log is shorter, so the comparison fails cleanly.
            for (int i = 0; i < ok.size(); ++i)
                QCOMPARE(lines.value(i).Text, ok[i]);
            // One progress step for each of the seven lines above.
            QCOMPARE(s.Log.Position, 7);
            // The directories are missing: a dark-red warning; the notice in green.
            QVERIFY(
                s.DM.ErrorText().startsWith(QStringLiteral("Отсутствует следующие справочники:\r\n- Справочник ЛПУ")));
            QVERIFY(s.DM.ErrorText().contains(QStringLiteral("- Справочник улиц [загружается из STREET.DBF];")));
            // These two directories are filled without an import by the user, so the warning must
            // not list them.
            QVERIFY(!s.DM.ErrorText().contains(QStringLiteral("типов участков")));
            QVERIFY(!s.DM.ErrorText().contains(QStringLiteral("фондодержателей")));
            bool maroon = false, green = false;
            for (const TLogLine& l : lines) {
                // Collected over the whole log, because only the presence of the two lines
                // matters, not their place.
                maroon |= l.Color == clMaroon && l.Size == 10 && l.Text == s.DM.ErrorText();
                green |= l.Color == clGreen && l.Text.startsWith(QStringLiteral("С версии 1.2.0.1"));
            }
            QVERIFY(maroon);
            QVERIFY(green);
            QCOMPARE(s.Log.ShowInfoCalls, 1);
            QVERIFY(s.Log.LastShowModal);
            QCOMPARE(s.Settings.GetParam(QStringLiteral("LaunchCounter")), QStringLiteral("1"));
            QVERIFY(s.Settings.GetParam(QStringLiteral("SessionParam.guid")).startsWith(QLatin1Char('{')));
            guid = s.DM.Connection()
                       ->QueryValue(QStringLiteral("select val_str from dbset where name='DBGUID'"))
                       .toString();
            // 36 characters of a GUID with its hyphens, plus the two braces.
            QCOMPARE(guid.size(), 38);
            QCOMPARE(s.DM.Connection()->QueryValue(QStringLiteral("select count(*) from ff_f008")).toInt(), 3);
            QCOMPARE(s.Settings.GetSectionParam(QStringLiteral("Notice"), QStringLiteral("v1_2_0_1")),
                     QStringLiteral("1"));
        }
        {
            TStart s(FFolder);
            QVERIFY2(s.Ok, qPrintable(s.Text()));
            QCOMPARE(s.Settings.GetParam(QStringLiteral("LaunchCounter")), QStringLiteral("2"));
            QCOMPARE(s.DM.Connection()
                         ->QueryValue(QStringLiteral("select val_str from dbset where name='DBGUID'"))
                         .toString(),
                     guid);
            QVERIFY(s.DM.NoticeText().isEmpty());
            // Still 3, as after the first start: the rows are not added a second time.
            QCOMPARE(s.DM.Connection()->QueryValue(QStringLiteral("select count(*) from ff_f008")).toInt(), 3);
        }
    }

    // With a working database present, a new zantrel_emp.new must be deleted and not used. The
    // MARK row would be missing if the empty file had taken the place of the real one.
    void strayEmptyDatabaseDeleted()
    {
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
        }
        exec(FFolder, QStringLiteral("insert into dbset (name, val_str) values ('MARK', 'x')"));
        QVERIFY(QFile::copy(kEmpty, FFolder + QStringLiteral("/zantrel_emp.new")));
        TStart s(FFolder);
        QVERIFY(s.Ok);
        QVERIFY(!QFileInfo::exists(FFolder + QStringLiteral("/zantrel_emp.new")));
        QCOMPARE(
            s.DM.Connection()->QueryValue(QStringLiteral("select val_str from dbset where name='MARK'")).toString(),
            QStringLiteral("x"));
    }

    // Only zantrel_updt.gdb is left, as after an update that broke off. The start must give it
    // back its normal name and go on.
    void interruptedUpdateFileAlone()
    {
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
        }
        QVERIFY(QFile::rename(FFolder + QStringLiteral("/zantrel.gdb"), FFolder + QStringLiteral("/zantrel_updt.gdb")));
        TStart s(FFolder);
        QVERIFY2(s.Ok, qPrintable(s.Text()));
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("/zantrel.gdb")));
        QVERIFY(!QFileInfo::exists(FFolder + QStringLiteral("/zantrel_updt.gdb")));
    }

    // With both files present the program can't tell which one is current, so it must refuse and
    // change neither.
    void bothDatabaseFilesRefused()
    {
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
        }
        QVERIFY(QFile::copy(FFolder + QStringLiteral("/zantrel.gdb"), FFolder + QStringLiteral("/zantrel_updt.gdb")));
        // Taken before the start under test, to show afterwards that the working file kept its
        // size.
        const qint64 size = QFileInfo(FFolder + QStringLiteral("/zantrel.gdb")).size();
        TStart s(FFolder);
        QVERIFY(!s.Ok);
        QVERIFY(s.Settings.StartFailed);
        QVERIFY(s.DM.ErrorText().startsWith(QStringLiteral("Ошибка!!!\r\nВ папке с программой обнаружены два\r\nфайла "
                                                           "базы данных: \r\nzantrel.gdb и zantrel_updt.gdb")));
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("/zantrel_updt.gdb")));
        QCOMPARE(QFileInfo(FFolder + QStringLiteral("/zantrel.gdb")).size(), size);
        const QList<TLogLine> lines = s.Log.Lines();
        QCOMPARE(lines.last().Color, clRed);
        QCOMPARE(lines.last().Size, 10);
        // The refusal comes at this step, so the line reporting its success must be absent.
        QVERIFY(!s.HasLine(QStringLiteral("Поиск дублей...OK")));
    }

    void missingDatabaseFile()
    {
        // Takes away the file init() supplied, so there is neither a working database nor an empty
        // one to make it from.
        QFile::remove(FFolder + QStringLiteral("/zantrel_emp.new"));
        TStart s(FFolder);
        QVERIFY(!s.Ok);
        QVERIFY(s.DM.ErrorText().startsWith(QStringLiteral("Отсутствует файл базы данных:\r\n")));
    }

    void versionChecks_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // Parts are compared as numbers: 10 is above 9, so the program is too old for this
        // database. Compared as text, "1.10" would sort before "1.9" and give the other message.
        QTest::newRow("newer minor as number")
            << "1.10" << false << "Зарегистрирована попытка запуска просроченной версии программы.";
        QTest::newRow("same major.minor") << "1.9.5" << true << "";
        QTest::newRow("older") << "1.8" << false << "Обнаружено несоответствие версий программы и базы данных.";
        // A missing version is treated like an older database, not as a match.
        QTest::newRow("empty") << "" << false << "Обнаружено несоответствие версий программы и базы данных.";
    }
    void versionChecks()
    {
        QFETCH(QString, version);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
        }
        // The first start left a matching version, so the row under test is the only difference
        // for the next start.
        exec(FFolder, QStringLiteral("update dbset set val_str = '%1' where upper(name)='VERSION'").arg(version));
        TStart s(FFolder);
        QCOMPARE(s.Ok, ok);
        if (!ok) {
            QVERIFY2(s.DM.ErrorText().startsWith(message), qPrintable(s.DM.ErrorText()));
            QVERIFY(s.DM.ErrorText().contains(QStringLiteral("Версия программы  :  1.9.0.6\r\nВерсия базы данных:  ")));
        }
    }

    // A script found in the folder is run during the start, with the database renamed for that
    // time and then renamed back.
    void updateScriptSucceeds()
    {
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
        }
        writeText1251(
            FFolder + QStringLiteral("/update_ms.sql"),
            QStringLiteral(
                "<V>1.9.0.7</V><T>SQL</T><A>create table upd_probe (id integer, name varchar(20))</A>\r\n"
                "<V>----</V><T>CMD</T><A>TRANSCOMMIT</A>\r\n"
                "<V>1.9.0.7</V><T>SQL</T><A>insert into upd_probe values (1, 'Проба')</A>\r\n"
                "<V>1.9.0.7</V><T>SQL</T><A>update dbset set val_str='1.9.0.7' where upper(name)='VERSION'</A>\r\n"
                "<V>----</V><T>CMD</T><A>TRANSCOMMIT</A>\r\n"));
        {
            TStart s(FFolder);
            QVERIFY2(s.Ok, qPrintable(s.Text()));
            QVERIFY(s.HasLine(QStringLiteral("Обновление структуры БД...OK")));
            QVERIFY(s.HasLine(QStringLiteral("Обратное переименование БД...OK")));
        }
        // The script is deleted after success; if it stayed, the next start would run it again and
        // fail on the existing table.
        QVERIFY(!QFileInfo::exists(FFolder + QStringLiteral("/update_ms.sql")));
        QVERIFY(!QFileInfo::exists(FFolder + QStringLiteral("/zantrel_updt.gdb")));
        QCOMPARE(query(FFolder, QStringLiteral("select val_str from dbset where upper(name)='VERSION'")),
                 QStringLiteral("1.9.0.7"));
        // The Cyrillic value comes back intact only if the script was decoded from windows-1251.
        QCOMPARE(query(FFolder, QStringLiteral("select name from upd_probe")), QStringLiteral("Проба"));
    }

    // One statement fails, so the error text must count 1 and end with the script line itself.
    void updateScriptFails()
    {
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
        }
        writeText1251(FFolder + QStringLiteral("/update_ms.sql"),
                      QStringLiteral("<V>1.9.0.7</V><T>SQL</T><A>insert into no_such_table values (1)</A>\r\n"));
        {
            TStart s(FFolder);
            QVERIFY(!s.Ok);
            QVERIFY2(s.DM.ErrorText().startsWith(QStringLiteral(
                         "Структура базы данных НЕ была модифицирована.\r\nНекорректных операций: 1\r\n")),
                     qPrintable(s.DM.ErrorText()));
            QVERIFY(s.DM.ErrorText().endsWith(
                QStringLiteral("SQL=<V>1.9.0.7</V><T>SQL</T><A>insert into no_such_table values (1)</A>")));
        }
        // After a failure the script and the database under its update name both stay, so the next
        // start can try again.
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("/update_ms.sql")));
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("/zantrel_updt.gdb")));
        QVERIFY(!QFileInfo::exists(FFolder + QStringLiteral("/zantrel.gdb")));
        // Once the script is mended (here: removed), the next start renames the file back.
        QFile::remove(FFolder + QStringLiteral("/update_ms.sql"));
        TStart s(FFolder);
        QVERIFY2(s.Ok, qPrintable(s.Text()));
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("/zantrel.gdb")));
    }

    void secondProcessRefused()
    {
        // Kept alive through the whole test: its open database is what the second process must run
        // into.
        TStart s(FFolder);
        QVERIFY(s.Ok);
        QProcess p;
        p.start(kCli, {QStringLiteral("--folder"), FFolder, QStringLiteral("sql"),
                       QStringLiteral("select count(*) from dbset")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(
            err.contains(QStringLiteral("Не удалось подключиться к базе данных!!!\nВозможно приложение уже запущено")),
            qPrintable(err));
        // The database this process holds is untouched and usable.
        QCOMPARE(s.DM.Connection()->QueryValue(QStringLiteral("select count(*) from ma_sectype")).toInt(), 6);
    }

    // The same QProcess is started again after each run has finished. Exit codes: 0 for success, 1
    // for a failing statement, 2 for an unknown command.
    void cliInitAndSql()
    {
        QProcess p;
        p.start(kCli, {QStringLiteral("--folder"), FFolder, QStringLiteral("init")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The start-up log goes to the error channel, which leaves standard output to the query
        // result, so it can be read line by line.
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("Поиск базы...OK")));
        p.start(kCli, {QStringLiteral("--folder"), FFolder, QStringLiteral("sql"),
                       QStringLiteral("select sectype_id, name from ma_sectype where sectype_id = 1")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList out =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The header comes first, with the column names in upper case whatever the query's
        // spelling, separated by tabs like the values.
        QCOMPARE(out.value(0), QStringLiteral("SECTYPE_ID\tNAME"));
        QVERIFY(out.value(1).startsWith(QStringLiteral("1\t")));
        p.start(kCli,
                {QStringLiteral("--folder"), FFolder, QStringLiteral("sql"), QStringLiteral("select * from no_table")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        p.start(kCli, {QStringLiteral("--folder"), FFolder, QStringLiteral("frobnicate")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }

    void noticeOncePerSettingsFile()
    {
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
            QVERIFY(!s.DM.NoticeText().isEmpty());
        }
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
            QVERIFY(s.DM.NoticeText().isEmpty());
        }
        // The mark that the notice was shown is kept in this file. Without it the notice appears
        // again, although the database is the same one.
        QFile::remove(FFolder + QStringLiteral("/ZantrelSet.ini"));
        {
            TStart s(FFolder);
            QVERIFY(s.Ok);
            QVERIFY(!s.DM.NoticeText().isEmpty());
        }
    }
};

// No GUI application is created, so these tests can't open real windows; dialogs and progress go
// through the in-memory services of TStart.
QTEST_GUILESS_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
