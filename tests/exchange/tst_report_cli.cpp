// zantrel-cli report r1|r2 on a real program folder.
#include "../ui/tst_xlsreader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The two literals are joined by the compiler, which works only as long as ZANTREL_PROGRAM_DIR is
// defined as a quoted string.
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");
const QString kSector = QStringLiteral("{30000000-0000-0000-0000-000000000001}");

// Code keeps -1 when the program did not finish, which differs from the exit codes the tests
// expect: 0 for success, 1 for a refusal and 2 for wrong usage.
struct TResult {
    int Code = -1;
    QString Out;
    QString Err;
};

// One block statement, so that all rows go in with a single sql command. The houses are inserted
// as 14, 12/1 and 12 to show that the report sorts them. Institution 47 has no house on purpose,
// as refusals needs one without any.
const char* const kRows =
    "execute block as begin "
    "insert into lpu (npp,name,master) values (45,'Поликлиника 45',1); "
    "insert into lpu (npp,name,master) values (47,'Поликлиника 47',1); "
    "insert into city (city_id,name,sokr) values ('60000001000','Псков','г'); "
    "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул'); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{30000000-0000-0000-0000-000000000001}',45,3,'Участок 3',1,2); "
    "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
    "('{30000000-0000-0000-0000-000000000001}',45,'60000001000','0001',14,''); "
    "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
    "('{30000000-0000-0000-0000-000000000001}',45,'60000001000','0001',12,'1'); "
    "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
    "('{30000000-0000-0000-0000-000000000001}',45,'60000001000','0001',12,''); "
    "end";
} // namespace

// The tests share both folders and build on each other: r2 leaves r2.xlsx in FOut, and refusals
// counts on finding exactly that file.
class TestReportCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void r1AndReplacing();
    void r2();
    void refusals();

private:
    TResult Cli(const QStringList& args);
    QTemporaryDir FFolder;
    QTemporaryDir FOut;
};

// Puts the test's own program folder in front of the arguments, so no run touches an installed
// database.
TResult TestReportCli::Cli(const QStringList& args)
{
    QProcess p;
    p.start(kCli, QStringList{QStringLiteral("--folder"), FFolder.path()} + args);
    TResult r;
    // Also false when the program could not be started. The result then has Code -1 and empty
    // texts, which no test accepts.
    if (!p.waitForFinished(60000))
        return r;
    r.Code = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Builds the program folder once for all tests: a copy of zantrel_emp.new, the report template and
// the rows, put in by the program's own sql command. If a step fails, Qt Test does not run the
// tests.
void TestReportCli::initTestCase()
{
    QVERIFY(FFolder.isValid() && FOut.isValid());
    QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                        FFolder.filePath(QStringLiteral("zantrel_emp.new"))));
    QVERIFY(QDir().mkpath(FFolder.filePath(QStringLiteral("Templates"))));
    QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/Templates/RList.xlsx"),
                        FFolder.filePath(QStringLiteral("Templates/RList.xlsx"))));
    const TResult r = Cli({QStringLiteral("sql"), QString::fromUtf8(kRows)});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
}

void TestReportCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    const QString f = QStringLiteral("x.xlsx");
    // The rows leave out or spoil one thing at a time, so each reaches its own branch of the
    // argument check.
    QTest::newRow("nothing") << QStringList{"report"};
    QTest::newRow("unknown report") << QStringList{"report", "r3", "--lpu", "45", "--out", f};
    QTest::newRow("r1 without sector") << QStringList{"report", "r1", "--lpu", "45", "--out", f};
    QTest::newRow("r1 bad sector") << QStringList{"report", "r1", "--sector", "12345", "--out", f};
    QTest::newRow("r2 without lpu") << QStringList{"report", "r2", "--out", f};
    QTest::newRow("r2 bad lpu") << QStringList{"report", "r2", "--lpu", "x", "--out", f};
    QTest::newRow("no out") << QStringList{"report", "r2", "--lpu", "45"};
    QTest::newRow("extra") << QStringList{"report", "r2", "--lpu", "45", "--out", f, "more"};
}

void TestReportCli::usageErrors()
{
    QFETCH(QStringList, args);
    const TResult r = Cli(args);
    QCOMPARE(r.Code, 2);
    // The usage text names report r1 also when the mistake was made with r2 or with no report at
    // all.
    QVERIFY2(r.Err.contains(QStringLiteral("report r1")), qPrintable(r.Err));
}

void TestReportCli::r1AndReplacing()
{
    const QString file = FOut.filePath(QStringLiteral("Список адресов участка.xlsx"));
    // The institution is optional for r1, as the later calls without it show. If given, it has to
    // be the one the sector belongs to.
    TResult r = Cli({"report", "r1", "--sector", kSector.toLower(), "--lpu", "45", "--out", file});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    // Standard output carries the path of the report and nothing else, so a script can use it
    // directly. Progress and errors go to the error stream.
    QCOMPARE(r.Out.trimmed(), file);
    QVERIFY2(r.Err.contains(QStringLiteral("Вывод в Excel данных...OK")), qPrintable(r.Err));
    TXlsxBook b = ReadXlsx(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // The middle part is empty because institution 45 has no parent here; with one, its name would
    // stand between the two points.
    QCOMPARE(b.Text("B3"), QStringLiteral("[45]. . Поликлиника 45"));
    QCOMPARE(b.Text("B6"), QStringLiteral("Взрослые и дети"));
    QCOMPARE(b.Text("D9"), QStringLiteral("ул Ленина"));
    QCOMPARE(b.Text("E9"), QStringLiteral("12, 12/1, 14"));

    // An existing file is replaced only when asked.
    {
        // Three known bytes take the place of the report, so that a later size of 3 proves the
        // refused run did not touch the file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old");
    }
    r = Cli({"report", "r1", "--sector", kSector, "--out", file});
    QCOMPARE(r.Code, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("Файл уже существует, заменить?")), qPrintable(r.Err));
    QCOMPARE(QFileInfo(file).size(), 3);
    // The answer is given ahead of the command. The same call without it ended with code 1.
    r = Cli({"--yes", "report", "r1", "--sector", kSector, "--out", file});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    b = ReadXlsx(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QCOMPARE(b.Text("E9"), QStringLiteral("12, 12/1, 14"));
}

void TestReportCli::r2()
{
    const QString file = FOut.filePath(QStringLiteral("r2.xlsx"));
    const TResult r = Cli({"report", "r2", "--lpu", "45", "--out", file});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    QVERIFY2(r.Err.contains(QStringLiteral("Выполнение запроса 2...OK")), qPrintable(r.Err));
    // R2 is stored in the part sheet2.xml and keeps that name in the written book, although R1 is
    // not part of the report.
    const TXlsxBook b = ReadXlsx(file, QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY2(b.Ok, qPrintable(b.Error));
    QCOMPARE(b.Text("A3"), QStringLiteral("Поликлиника 45"));
    QCOMPARE(b.Text("A8"), QString()); // neither overlaps nor left-over addresses
}

// The arguments are well formed here, so the program gets as far as checking the data or the
// folder and ends with code 1, not 2.
void TestReportCli::refusals()
{
    struct TCase {
        QStringList Args;
        QString Message;
    };
    const QString missing = FOut.filePath(QStringLiteral("нет такой папки/r.xlsx"));
    const QList<TCase> cases = {
        {{"report", "r2", "--lpu", "47", "--out", FOut.filePath("r47.xlsx")},
         QStringLiteral("Не обнаружено ни одного адреса для данного ЛПУ!")},
        {{"report", "r2", "--lpu", "99", "--out", FOut.filePath("r99.xlsx")}, QStringLiteral("нет в справочнике ЛПУ")},
        {{"report", "r1", "--sector", kSector, "--lpu", "47", "--out", FOut.filePath("r.xlsx")},
         QStringLiteral("не относится к ЛПУ 47")},
        {{"report", "r1", "--sector", "{30000000-0000-0000-0000-000000000099}", "--out", FOut.filePath("r.xlsx")},
         QStringLiteral("Не обнаружено ни одного адреса для данного участка!")},
        {{"report", "r2", "--lpu", "45", "--out", missing}, QStringLiteral("Не найдена указанная папка для отчета!")},
    };
    for (const TCase& c : cases) {
        const TResult r = Cli(c.Args);
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Err.contains(c.Message), qPrintable(c.Args.join(' ') + "\n" + r.Err));
    }
    // The report of r1AndReplacing has a Cyrillic name and does not match the filter, so a count
    // above one means that a refused run left a file.
    QCOMPARE(QDir(FOut.path()).entryList({"r*.xlsx"}, QDir::Files).size(), 1); // only r2.xlsx of the test before
}

QTEST_MAIN(TestReportCli)
#include "tst_report_cli.moc"
