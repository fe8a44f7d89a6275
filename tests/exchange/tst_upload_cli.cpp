// zantrel-cli check, cleanup, export-sectors and package verify on a real
// program folder.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

// Code stays -1 when the program gives no result, so such a run can't be mistaken for the exit
// codes 0, 1 and 2 that the tests compare with.
struct TResult {
    int Code = -1;
    QString Out;
    QString Err;
};

// The fixture rows in one statement: institution 45 (a fund holder) with two
// sectors of one doctor and one department, and two addresses.
const char* const kRows =
    "execute block as begin "
    "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1); "
    "insert into city (city_id,name,sokr) values ('60000001000','Псков','г'); "
    "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул'); "
    "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
    "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1); "
    "insert into ma_dept (lpunpp,dept_id,name) values (45,'01','Терапия'); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
    "('{10000000-0000-0000-0000-000000000001}',45,1,'Участок 1',1,0,'11223344595','01'); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
    "('{10000000-0000-0000-0000-000000000002}',45,2,'Участок 2',1,0,'11223344595','01'); "
    "insert into ma_addr (guid,lpunpp,city_id,street_id,house) values "
    "('{10000000-0000-0000-0000-000000000001}',45,'60000001000','0001',1); "
    "insert into ma_addr (guid,lpunpp,city_id,street_id,house) values "
    "('{10000000-0000-0000-0000-000000000002}',45,'60000001000','0001',2); "
    "end";
} // namespace

// Qt Test runs the slots in the order declared here, and they share one database and one output
// folder. checkExportVerify needs the rows as initTestCase left them, and checkFindingsAndCleanup
// then adds rows that make the check fail, so moving a slot changes the expected numbers.
class TestUploadCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors();
    void checkExportVerify();
    void checkFindingsAndCleanup();

private:
    TResult Cli(const QStringList& args);
    QTemporaryDir FFolder;
    // Must stay empty until checkExportVerify writes its archive; two tests assert that refused
    // calls left nothing in it.
    QTemporaryDir FOut;
};

// Runs the program to its end and collects exit code and both streams. A program that can't start
// or is still running after 60 seconds gives the default result: Code -1 and empty texts.
TResult TestUploadCli::Cli(const QStringList& args)
{
    QProcess p;
    // The arguments go as a list, without a shell, so a whole SQL text with blanks and quotes
    // arrives as one argument.
    p.start(kCli, QStringList{QStringLiteral("--folder"), FFolder.path()} + args);
    TResult r;
    if (!p.waitForFinished(60000))
        return r;
    r.Code = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestUploadCli::initTestCase()
{
    QVERIFY(FFolder.isValid() && FOut.isValid());
    // The tests change data, so they work on a copy in a temporary folder. QFile::copy creates no
    // directories, which is why Templates is made before the schema is copied.
    QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                        FFolder.filePath(QStringLiteral("zantrel_emp.new"))));
    QVERIFY(QDir().mkpath(FFolder.filePath(QStringLiteral("Templates"))));
    QVERIFY(QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                        FFolder.filePath(QStringLiteral("Templates/krovex_sectors.xsd"))));
    // The rows go in through the program's own sql command. If this fails, Qt Test skips the
    // remaining tests, since their counts rest on these rows.
    const TResult r = Cli({QStringLiteral("sql"), QString::fromUtf8(kRows)});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
}

void TestUploadCli::usageErrors()
{
    const QString out = FOut.path();
    // Exit code 2 marks a wrong command line: here a mode outside the accepted ones, then a
    // missing mode, a number that isn't one, a missing option, an extra word and an unknown
    // subcommand.
    QCOMPARE(Cli({"export-sectors", "--lpu", "45", "--mode", "4", "--out", out}).Code, 2);
    QCOMPARE(Cli({"export-sectors", "--lpu", "45", "--out", out}).Code, 2);
    QCOMPARE(Cli({"export-sectors", "--lpu", "x", "--mode", "1", "--out", out}).Code, 2);
    QCOMPARE(Cli({"check"}).Code, 2);
    QCOMPARE(Cli({"cleanup", "now"}).Code, 2);
    QCOMPARE(Cli({"package", "check", "a.xml"}).Code, 2);
    // A folder that does not exist is a failed operation, not a usage error.
    const TResult r = Cli({"export-sectors", "--lpu", "45", "--mode", "1", "--out", FOut.filePath("none"), "--yes"});
    QCOMPARE(r.Code, 1);
    QVERIFY(r.Err.contains(QStringLiteral("Папка не найдена")));
    QVERIFY(QDir(out).isEmpty());
}

void TestUploadCli::checkExportVerify()
{
    // The two sectors hold houses 1 and 2 of the same street, so no address belongs to both and
    // the check ends with 0.
    TResult r = Cli({"check", "--lpu", "45"});
    QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
    QVERIFY(r.Out.contains(QStringLiteral("Критических замечаний нет.")));
    QVERIFY(r.Out.contains(QStringLiteral("Пересечения адресов: 0")));

    const QString out = FOut.path();
    // Without --yes the question is refused and nothing is written.
    r = Cli({"export-sectors", "--lpu", "45", "--mode", "2", "--out", out});
    QCOMPARE(r.Code, 1);
    QVERIFY(QDir(out).isEmpty());

    r = Cli({"export-sectors", "--lpu", "45", "--mode", "2", "--out", out, "--yes"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    // The institution number is padded to three digits, 45 to 045, and the date has two-digit
    // parts: 5 March 2024 gives xmlsectors_045_240305.zip.
    const QString name = QStringLiteral("xmlsectors_045_") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                         QStringLiteral(".zip");
    const QString archive = QDir(out).filePath(name);
    // Standard output holds the archive path alone, so a script can read it; the record count goes
    // to the error stream.
    QCOMPARE(r.Out.trimmed(), archive);
    QVERIFY(r.Err.contains(QStringLiteral("Отгрузка участков. Записей - 2")));
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{name});
    r = Cli({"sql", "select sum(numexport) from ma_sector where lpunpp=45"});
    // The value is on the second output line, hence index 1. Two sectors counted once each give 2,
    // so the refused call above added nothing. value() returns an empty string if the line is
    // absent, which fails the comparison without a crash.
    QCOMPARE(r.Out.split(QLatin1Char('\n')).value(1), QStringLiteral("2"));

    r = Cli({"package", "verify", archive});
    QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
    QVERIFY(!r.Out.trimmed().isEmpty());

    // A package whose checksum does not fit its content.
    const QString bad = FOut.filePath(QStringLiteral("bad.xml"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<MAIN chsm=\"0000000000000000000000000000000000000000\">"
        "\r\n  <PROTOCOL>SECTORS_REESTR</PROTOCOL>\r\n</MAIN>");
    // Closing writes the buffered text to disk before the other process reads the file.
    f.close();
    r = Cli({"package", "verify", bad});
    QCOMPARE(r.Code, 1);
    QVERIFY(!r.Err.trimmed().isEmpty());
}

void TestUploadCli::checkFindingsAndCleanup()
{
    // A third adult sector on house 1 of sector 1, and an address row whose
    // sector is gone.
    TResult r = Cli({"sql", "execute block as begin "
                            "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
                            "('{10000000-0000-0000-0000-000000000003}',45,3,'Участок 3',1,0,'11223344595','01'); "
                            "insert into ma_addr (guid,lpunpp,city_id,street_id,house) values "
                            "('{10000000-0000-0000-0000-000000000003}',45,'60000001000','0001',1); "
                            "insert into ma_addr (guid,lpunpp,city_id,street_id,house) values "
                            "('{DEAD0000-0000-0000-0000-000000000000}',45,'60000001000','0001',9); "
                            "end"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    r = Cli({"check", "--lpu", "45"});
    QCOMPARE(r.Code, 1);
    // House 1 now belongs to sectors 1 and 3, which is the one overlap. The row on house 9 adds
    // none, as no other row has that house.
    QVERIFY2(r.Out.contains(QStringLiteral("Пересечения адресов: 1")), qPrintable(r.Out));
    QVERIFY(r.Err.contains(QStringLiteral("Критических замечаний: 1")));
    r = Cli({"check", "--lpu", "99"});
    QCOMPARE(r.Code, 1);
    QVERIFY(r.Out.contains(QStringLiteral("[DD].[C1].[Не указан код ЛПУ.]")));

    // An overlap stops the merge package.
    QTemporaryDir out;
    // A new folder is used because FOut already holds files. With --yes given, the unanswered
    // question can't be what stops the export.
    r = Cli({"export-sectors", "--lpu", "45", "--mode", "1", "--out", out.path(), "--yes"});
    QCOMPARE(r.Code, 1);
    QVERIFY(r.Err.contains(QStringLiteral("Операция прервана.")));
    QVERIFY(QDir(out.path()).isEmpty());

    r = Cli({"cleanup"});
    // Cleanup without --yes is refused as well: the two original and two added address rows are
    // still 4.
    QCOMPARE(r.Code, 1);
    r = Cli({"sql", "select count(*) from ma_addr"});
    QCOMPARE(r.Out.split(QLatin1Char('\n')).value(1), QStringLiteral("4"));
    r = Cli({"cleanup", "--yes"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    QCOMPARE(r.Out.trimmed(), QStringLiteral("Удалено записей: 1"));
    r = Cli({"sql", "select count(*) from ma_addr"});
    // Only the row without a sector went; houses 1 and 2 and the second row on house 1 remain.
    QCOMPARE(r.Out.split(QLatin1Char('\n')).value(1), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TestUploadCli)
#include "tst_upload_cli.moc"
