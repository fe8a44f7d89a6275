// zantrel-cli merge-sectors between two program folders of institution 45:
// the sending one exports its merge package with export-sectors, the
// receiving one merges chosen sectors, then all of them.
#include "../fixtures/merge/MergeFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace merge_fixture;

namespace {
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

// Code keeps -1 when the program did not start or did not finish, so such a call fails the
// comparison with each of the exit codes 0, 1 and 2 that the tests expect.
struct TResult {
    int Code = -1;
    QString Out;
    QString Err;
};

TResult cli(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.start(kCli, QStringList{QStringLiteral("--folder"), folder} + args);
    TResult r;
    // False covers both a program that could not be started and one still running after 60
    // seconds; the QProcess destructor then ends it. Out and Err stay empty in that case.
    if (!p.waitForFinished(60000))
        return r;
    r.Code = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The fixture rows of a site as one statement.
QString block(const QStringList& statements)
{
    // One block lets a single "sql" call run all the rows. The separator stands between
    // statements, and the last one gets its semicolon from the closing text: a and b become
    // "execute block as begin a; b; end".
    return QStringLiteral("execute block as begin ") + statements.join(QStringLiteral("; ")) + QStringLiteral("; end");
}

bool programFolder(const QString& folder)
{
    // QFile::copy neither creates folders nor overwrites, so Templates is made before the schema
    // goes in, and a second call for the same folder returns false.
    return QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                       folder + QStringLiteral("/zantrel_emp.new")) &&
           QDir().mkpath(folder + QStringLiteral("/Templates")) &&
           QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                       folder + QStringLiteral("/Templates/krovex_sectors.xsd"));
}

// The second line of a one-value SELECT printed by "sql".
QString value(const QString& folder, const QString& sql)
{
    // QStringList::value gives an empty string when there is no second line, so a failed SELECT
    // shows up as a mismatch and not as a crash.
    return cli(folder, {QStringLiteral("sql"), sql}).Out.split(QLatin1Char('\n')).value(1);
}
} // namespace

class TestSectorMergeCli : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the tests and skips them if it fails. The tests share both
    // folders and FArchive and run in the order of their declaration.
    void initTestCase()
    {
        QVERIFY(programFolder(FFrom.path()) && programFolder(FTo.path()));
        TResult r = cli(FFrom.path(), {QStringLiteral("sql"), block(sendingRows())});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        r = cli(FTo.path(), {QStringLiteral("sql"), block(receivingRows())});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        r = cli(FFrom.path(), {"export-sectors", "--lpu", "45", "--mode", "1", "--out", FOut.path(), "--yes"});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        // The command prints the path of the archive on its standard output; the line end has to
        // go before the path can serve as an argument.
        FArchive = r.Out.trimmed();
        QVERIFY2(QFileInfo(FArchive).fileName().startsWith(QStringLiteral("SectUni_045_")), qPrintable(FArchive));
    }

    void usageErrors_data()
    {
        // FArchive is a good archive, so the options are the only thing left to refuse. Misuse of
        // the options ends with 2, a refused merge with 1.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("neither --all nor --sector") << QStringList{"--lpu", "45"};
        QTest::newRow("both") << QStringList{"--lpu", "45", "--all", "--sector", S1};
        QTest::newRow("no institution") << QStringList{"--all"};
        QTest::newRow("bad GUID") << QStringList{"--lpu", "45", "--sector", "12345"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QCOMPARE(cli(FTo.path(), QStringList{"merge-sectors", FArchive} + args).Code, 2);
    }

    void chosenSectorsThenAll()
    {
        // Not confirmed: nothing is loaded.
        TResult r = cli(FTo.path(), {"merge-sectors", FArchive, "--lpu", "45", "--sector", S2});
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Err.contains(QStringLiteral("--yes")), qPrintable(r.Err));
        QCOMPARE(value(FTo.path(), QStringLiteral("select count(*) from ma_addr")), QStringLiteral("1"));
        // A sector that cannot be loaded is refused by name.
        r = cli(FTo.path(), {"merge-sectors", FArchive, "--lpu", "45", "--sector", S4, "--yes"});
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Err.contains(QStringLiteral("не может быть загружен")), qPrintable(r.Err));

        // Only S2 (copied into the sector with its GUID).
        r = cli(FTo.path(), {"merge-sectors", FArchive, "--lpu", "45", "--sector", S2.toLower(), "--yes"});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        QVERIFY2(r.Out.contains(S2 + QStringLiteral("\tДа\tУчасток 2\tБУДЕТ СКОПИРОВАН В УЧАСТОК \"Старый второй\"")),
                 qPrintable(r.Out));
        QVERIFY(r.Out.contains(S1 + QStringLiteral("\tНет\t")));
        QVERIFY(r.Out.contains(QStringLiteral("Добавлено участков - 0\n")));
        // The receiving folder had 1 address and now holds 3; the merge of all sectors below adds
        // 3 more, which gives the 6 counted at the end.
        QVERIFY(r.Out.contains(QStringLiteral("Добавлено адресов - 2\n")));
        QCOMPARE(value(FTo.path(), QStringLiteral("select atp from ma_sector where namesect='Первый'")),
                 QStringLiteral("2"));

        // Everything the marks allow.
        r = cli(FTo.path(), {"merge-sectors", FArchive, "--lpu", "45", "--all", "--yes"});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        QVERIFY2(r.Out.contains(QStringLiteral("Добавлено участков - 1\nДобавлено адресов - 3\nДобавлено врачей - 0\n"
                                               "Добавлено подразделений - 1")),
                 qPrintable(r.Out));
        // With --all a conflicting sector is left out and the exit code is still 0, while naming
        // the same sector with --sector above ended with 1.
        QVERIFY(r.Out.contains(S4 + QStringLiteral("\tНет\tКонфликт\tНе будет загружен")));
        QCOMPARE(value(FTo.path(), QStringLiteral("select count(*) from ma_sector")), QStringLiteral("4"));
        QCOMPARE(value(FTo.path(), QStringLiteral("select count(*) from ma_addr")), QStringLiteral("6"));
        // The staging tables are gone again.
        QCOMPARE(value(FTo.path(), QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                                  "starting with 'TMP_MA_'")),
                 QStringLiteral("0"));
    }

    void refusedArchive()
    {
        // The copy has the same bytes as the accepted archive and only a shorter name, so the
        // refusal can come from nothing but the name.
        const QString bad = FOut.filePath(QStringLiteral("SectUni_045.zip"));
        QVERIFY(QFile::copy(FArchive, bad));
        const TResult r = cli(FTo.path(), {"merge-sectors", bad, "--lpu", "45", "--all", "--yes"});
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Err.contains(QStringLiteral("Ошибка открытия: Имя архива не соответствует формату!")),
                 qPrintable(r.Err));
    }

private:
    QTemporaryDir FFrom;
    QTemporaryDir FTo;
    QTemporaryDir FOut;
    QString FArchive;
};

QTEST_GUILESS_MAIN(TestSectorMergeCli)
#include "tst_sectormerge_cli.moc"
