// Record sets written from a package cursor (bytes straight from the
// engine's messages) against the same sets written through a dataset: the
// packages must be the same to the byte, whatever the column types and
// values; rows of one house are put in order of their index.
#include "ClassConnectionIBUnit.h"
#include "PackageCursorUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"
#include "XmlDloWriterUnit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened gives the same empty bytes as an empty file; sameBytesAsTheDataSet
// therefore checks that the expected bytes are not empty before it compares.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both packages of a comparison get this same header. The creation time and the sending GUID are
// constants, because values from the clock or newly generated ones would make the two files differ
// outside their records. FORMAT_GUID is looked up from PROTOCOL, so PROTOCOL has to be set first.
void fillHeader(TXmlDloHeader& h)
{
    h.PROTOCOL = QStringLiteral("SECTORS_REESTR");
    h.FORMAT_GUID = ProtocolFormatGuid(h.PROTOCOL);
    h.VER = QStringLiteral("9.0");
    h.CREATE_TIME = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    h.SENDINFO.SEND_GUID = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
}

// The rows put the edges of several column types side by side: the smallest smallint (-32768), the
// largest integer (2147483647), bigints beyond 32 bits, the dates 0001-01-01 and 9999-12-31, times
// at midnight and with fractions, markup characters, Ё, runs of blanks, and empty text beside
// null. Values follow the column order of table t, and other tests rely on the ids being 1 to 5.
const QStringList kRows = {
    "insert into t values (1, 'Участок № 1 «Ё»', 'ab   ', 7, -5, 9000000000, '2024-02-29', "
    "'2024-02-29 00:00:00', null, 'А')",
    "insert into t values (2, 'a & b <c> \"d\" ''e''', '', -32768, 2147483647, -9000000000, '0001-01-01', "
    "'2024-03-01 00:00:00.5000', '2024-03-01 23:59:59.9999', '')",
    "insert into t values (3, '', null, null, null, null, null, null, null, 'Б')",
    "insert into t values (4, null, 'Я', 0, 0, 0, '9999-12-31', '1900-01-01 00:00:01', '2222-01-01 00:00:00', "
    "'1')",
    "insert into t values (5, '  blanks  kept  ', 'x', 1, 1, 1, '1999-12-31', '2000-02-29 12:34:56.7890', "
    "'1858-11-17 00:00:00', 'Ё')",
};
} // namespace

// Qt Test runs the private slots, initTestCase once before the others; a slot ending in _data
// supplies the rows for the test of that name. After initTestCase the tests only select from t and
// h, so they can share one database.
class TestPackageCursor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FDb = std::make_unique<TTestDatabase>(TTestDatabase::Empty);
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        QVERIFY2(FDb->Exec(QStringLiteral(
                     "create table t (id integer not null primary key, s varchar(40), c char(5), sm smallint, "
                     "i integer, bi bigint, d date, ts timestamp, date_end timestamp, ind varchar(3))")),
                 qPrintable(FDb->Error()));
        for (const QString& r : kRows)
            QVERIFY2(FDb->Exec(r), qPrintable(r + QStringLiteral(": ") + FDb->Error()));
        // Rows of three places, each with its house indexes entered out of order.
        QVERIFY(FDb->Exec(QStringLiteral("create table h (id integer not null primary key, cid varchar(11), "
                                         "hs numeric(5,0), ind varchar(3), g varchar(38))")));
        // The list holds an empty text, a digit, Ё, a capital and a small letter, and a text that
        // begins with another ('А' and 'АБ'), so an ordering that disagrees with the engine on one
        // of them shows. 'А' and the empty text occur twice to give ties.
        const QStringList indexes = {"Б", "", "А", "Ё", "1", "а", "Я", "АБ", "А", ""};
        int id = 0;
        // Three passes over ten indexes give 30 rows, and the last two passes share one cid. The
        // house number is 12 for k = 0, 3, 6, 9 and otherwise 7. Id 13, for example, is k = 2 of
        // the second pass: index 'А', house 7, and g1 because 13 % 4 is 1.
        for (const char* cid : {"60000002000", "60000001000", "60000001000"})
            for (int k = 0; k < indexes.size(); ++k)
                QVERIFY(FDb->Exec(QStringLiteral("insert into h values (%1, '%2', %3, '%4', 'g%5')")
                                      .arg(++id)
                                      .arg(QString::fromLatin1(cid))
                                      .arg(k % 3 == 0 ? 12 : 7)
                                      .arg(indexes.at(k))
                                      .arg(id % 4)));
    }

    void sameBytesAsTheDataSet_data()
    {
        QTest::addColumn<QString>("sql");
        const QString cols = QStringLiteral("id, s, c, sm, i, bi, d, ts, date_end, ind");
        QTest::newRow("records with tag and attributes")
            << QStringLiteral("select 'R' TAG_, 'op=\"I\"' TAG_ATTR_, ") + cols + QStringLiteral(" from t order by id");
        QTest::newRow("no tag columns") << QStringLiteral("select ") + cols + QStringLiteral(" from t order by id");
        // The tags come out as R1, R2, null, R4 and R5; the attributes are empty for ids 1 and 2
        // and null from 3 on. Row 3 therefore has neither a tag nor attributes.
        QTest::newRow("tag from a column, empty and null attributes")
            << QStringLiteral("select iif(id = 3, null, 'R' || id) TAG_, iif(id > 2, null, '') TAG_ATTR_, ") + cols +
                   QStringLiteral(" from t order by id");
        // numeric(9,0) has no decimals and the cursor must deliver it, unlike the numeric(9,2) of
        // unsupportedColumns_data. Only row 3 has a null ts, so the coalesce constant appears
        // there.
        QTest::newRow("expressions and aliases") << QStringLiteral(
            "select 'DA' TAG_, 'op=\"I\"' TAG_ATTR_, upper(s) name, coalesce(ts, timestamp '2024-01-01 08:00:00') "
            "do_lpu, cast(i as numeric(9,0)) n, d date_e from t order by id");
        QTest::newRow("no rows") << QStringLiteral("select 'R' TAG_, id from t where id < 0");
    }

    void sameBytesAsTheDataSet()
    {
        QFETCH(QString, sql);
        const QString viaDataSet = FDir.filePath(QStringLiteral("dataset.xml"));
        const QString viaCursor = FDir.filePath(QStringLiteral("cursor.xml"));
        {
            // Each half has its own block, so its connection or cursor and its writer are gone
            // before the two files are read.
            TClassConnectionIB c(FDb->Database());
            QVERIFY2(c.Execute(sql), qPrintable(c.Errors().JoinMessages()));
            TSXmlDloWriter w(viaDataSet);
            fillHeader(w.Header);
            w.WriteHeader();
            w.WriteRecordSet(*c.DataSet(), QStringLiteral("DA_DOC"));
            // A failed validation is accepted because the made-up columns need not fit a schema
            // and the bytes are what counts here. Any other failure to finish still fails the
            // test.
            QVERIFY(w.FinishQuiet() || w.ValidationFailed());
            c.Close();
        }
        {
            TPackageCursor cursor(FDb->Database());
            QVERIFY2(cursor.Open(sql, {}, {}), qPrintable(cursor.LastError()));
            TSXmlDloWriter w(viaCursor);
            fillHeader(w.Header);
            w.WriteHeader();
            QVERIFY(w.WriteRecordSet(cursor, QStringLiteral("DA_DOC")));
            QVERIFY(w.FinishQuiet() || w.ValidationFailed());
            // Of the queries only the one without rows contains "id < 0"; the others must write
            // all five rows.
            QCOMPARE(w.WrittenCount(), sql.contains(QStringLiteral("id < 0")) ? 0 : kRows.size());
        }
        const QByteArray expected = readAll(viaDataSet);
        const QByteArray got = readAll(viaCursor);
        QVERIFY(!expected.isEmpty());
        if (got != expected) {
            // i stops at the first differing byte, or at the end of the shorter file if it is the
            // beginning of the longer. The message shows up to 160 bytes starting 80 before i: for
            // i = 200 that is 120 to 279, for i = 30 it starts at 0. Latin-1 gives one character
            // for each byte, so positions stay true.
            qsizetype i = 0;
            while (i < got.size() && i < expected.size() && got.at(i) == expected.at(i))
                ++i;
            QFAIL(qPrintable(QStringLiteral("differ at %1:\n%2\n--- expected ---\n%3")
                                 .arg(i)
                                 .arg(QString::fromLatin1(got.mid(qMax<qsizetype>(0, i - 80), 160)),
                                      QString::fromLatin1(expected.mid(qMax<qsizetype>(0, i - 80), 160)))));
        }
    }

    // A cursor ordered without the last key: the writer orders the rows of
    // one place by it, as the engine orders Windows-1251 texts.
    void rowsOfOnePlaceOrderedByTheLastKey()
    {
        // id is not selected, so rows equal in g, cid, hs and ind give the same bytes and their
        // mutual order cannot change the file.
        const QString fields = QStringLiteral("select 'DA' TAG_, g, cid, hs, ind from h ");
        const QString viaDataSet = FDir.filePath(QStringLiteral("ordered.xml"));
        const QString viaCursor = FDir.filePath(QStringLiteral("ties.xml"));
        {
            TClassConnectionIB c(FDb->Database());
            QVERIFY(c.Execute(fields + QStringLiteral("order by cid, hs, ind, g")));
            TSXmlDloWriter w(viaDataSet);
            fillHeader(w.Header);
            w.WriteHeader();
            w.WriteRecordSet(*c.DataSet(), QStringLiteral("DA_DOC"));
            QVERIFY(w.FinishQuiet() || w.ValidationFailed());
            c.Close();
        }
        {
            TPackageCursor cursor(FDb->Database());
            // The rows of one place come in the order they were entered.
            QVERIFY2(cursor.Open(fields + QStringLiteral("order by cid, hs, g, id"), {}, {}),
                     qPrintable(cursor.LastError()));
            TSXmlDloWriter w(viaCursor);
            fillHeader(w.Header);
            w.WriteHeader();
            // CID and HS mark one place, IND is the key left for the writer to sort by. In house 7
            // of 60000001000 the cursor gives the four 'А' rows as ids 13, 29 (g1), 19, 23 (g3);
            // keeping that order matches the engine's order by ind, g.
            QVERIFY(w.WriteRecordSet(cursor, QStringLiteral("DA_DOC"), nullptr, false,
                                     {QStringLiteral("CID"), QStringLiteral("HS")}, QStringLiteral("IND")));
            QVERIFY(w.FinishQuiet() || w.ValidationFailed());
        }
        // Equal indexes of one place keep the order the cursor gave (here by g).
        QCOMPARE(readAll(viaCursor), readAll(viaDataSet));
    }

    void parametersBoundByName()
    {
        TPackageCursor cursor(FDb->Database());
        // The names are listed high first while the text uses :low first, so binding by position
        // would fail. With low = 2 and high = 4 the range gives 2, 3, 4, and the repeated :LOW, in
        // another case, gives id = -8, which no row has.
        QVERIFY2(cursor.Open(QStringLiteral("select id from t where id between :low and :high or id = :LOW - 10 "
                                            "order by id"),
                             {QStringLiteral("high"), QStringLiteral("low")}, {4, 2}),
                 qPrintable(cursor.LastError()));
        QList<qint64> ids;
        while (cursor.Next())
            ids << cursor.Integer(0);
        QCOMPARE(ids, QList<qint64>({2, 3, 4}));
        // Next returns false both at the end and on an error; the empty message shows that this
        // was the end.
        QVERIFY(cursor.LastError().isEmpty());
        // A name without a value is refused before anything runs.
        QVERIFY(!cursor.Open(QStringLiteral("select id from t where id = :missing"), {}, {}));
        QVERIFY(cursor.LastError().contains(QStringLiteral("MISSING")));
        // A value its place cannot hold is refused by the engine.
        QVERIFY(!cursor.Open(QStringLiteral("select id from t where sm = :v"), {QStringLiteral("v")}, {70000}) ||
                !cursor.Next());
        // 70000 is above the smallint limit of 32767. The refusal may come from Open or from the
        // first Next, but a message must be left either way.
        QVERIFY(!cursor.LastError().isEmpty());
    }

    // Columns the cursor does not deliver send the caller to the dataset.
    void unsupportedColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("decimal") << QStringLiteral("select cast(i as numeric(9,2)) from t");
        QTest::newRow("double") << QStringLiteral("select cast(i as double precision) from t");
        QTest::newRow("time") << QStringLiteral("select cast(ts as time) from t");
        QTest::newRow("blob") << QStringLiteral("select cast(s as blob sub_type text) from t");
        QTest::newRow("octets") << QStringLiteral("select cast(s as varchar(40) character set octets) from t");
    }

    void unsupportedColumns()
    {
        QFETCH(QString, sql);
        TPackageCursor cursor(FDb->Database());
        QVERIFY(!cursor.Open(sql, {}, {}));
        // Unsupported tells a caller that the dataset can still run this query; engineErrors
        // checks that it stays false for a query the engine itself refuses.
        QVERIFY(cursor.Unsupported());
        QVERIFY(!cursor.Next());
    }

    void engineErrors()
    {
        TPackageCursor cursor(FDb->Database());
        QVERIFY(!cursor.Open(QStringLiteral("select * from no_such_table"), {}, {}));
        QVERIFY(!cursor.Unsupported());
        QVERIFY2(cursor.LastError().contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(cursor.LastError()));
        // An error in a later row ends the set with the engine's message.
        QVERIFY(cursor.Open(QStringLiteral("select 10 / (id - 3) from t order by id"), {}, {}));
        // Ids 1 and 2 give -5 and -10, then id 3 divides by zero. Two rows must arrive before the
        // error, and ids 4 and 5 must not.
        int rows = 0;
        while (cursor.Next())
            ++rows;
        QCOMPARE(rows, 2);
        QVERIFY2(cursor.LastError().contains(QStringLiteral("divide"), Qt::CaseInsensitive) ||
                     cursor.LastError().contains(QStringLiteral("zero"), Qt::CaseInsensitive),
                 qPrintable(cursor.LastError()));
        // The end of the transaction ends an open cursor.
        QVERIFY(cursor.Open(QStringLiteral("select id from t order by id"), {}, {}));
        // One row is read first, so the commit hits a cursor with four rows still to come. The
        // message is what distinguishes this stop from a normal end.
        QVERIFY(cursor.Next());
        FDb->Database()->Commit();
        QVERIFY(!cursor.Next());
        QVERIFY(!cursor.LastError().isEmpty());
    }

private:
    // Created in initTestCase and used by all tests, so nothing here may run without it.
    std::unique_ptr<TTestDatabase> FDb;
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestPackageCursor)
#include "tst_packagecursor.moc"
