// The Firebird connection layer: statements, parameters, values, the shared
// transaction, results fetched on demand.
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "ScriptedServicesUnit.h"
#include "SqlParamsUnit.h"
#include "TestDatabaseUnit.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>

// Runs SQL through TClassConnectionIB against a real database and checks what comes back: parsed
// parameters, typed values, error texts and rows fetched on demand. One database, made in
// initTestCase, serves most tests, and its table t carries rows from one test to the next. The
// order of the slots therefore matters: forwardOnlyReading commits the 1000 rows that later tests
// count and read. Tests that write rows for their own use mostly end in a rollback, which keeps
// those rows out of the way. Tests that detach or rename a database make their own.
class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void selectDetection_data();
    void selectDetection();
    void paramParsing_data();
    void paramParsing();
    void buildSql_data();
    void buildSql();

    void factoryMakesIbConnection();
    void sharedTransaction_data();
    void sharedTransaction();
    void inTransactionAfterCommit();
    void firstParameterWithEmptyName();
    void nameUsedTwice();
    void namesBindByName_data();
    void namesBindByName();
    void integerOutOfRangeRefused_data();
    void integerOutOfRangeRefused();
    void colonInQuotesAndComments();
    void queryValueNoRowsAndUpdate();
    void openDataSetBadStatement();
    void openDataSetOwnsResult();
    void columnToArrayEmpty();
    void executeErrorText();
    void cyrillicRoundTrip();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void nullsBindAndRead();
    void charTrimmedNumericsTyped();
    void charParameters_data();
    void charParameters();
    void remoteNameUsesNetwork();
    void blobs();
    void forwardOnlyReading();
    void fetchOnDemandSurvivesCommit();
    void recordCount();
    void reuseWithChangingTypes();
    void rawModeKeepsColons();
    void paramOperations();
    void sysDate();
    void commitStatementText();
    void setDatabaseName();
    void notConnected();
    void closeCommitsOpenWork();
    void errorInLaterRow();

private:
    // Stays empty until initTestCase has run, and C() dereferences it unchecked, so neither may be
    // used earlier, for instance in a constructor.
    std::unique_ptr<TTestDatabase> FDb;
    TClassConnectionIB* C() { return FDb->Connection(); }
};

// Qt Test runs this slot before the others, and a failure here keeps them from running. The table
// has a column for each kind of value the later tests bind or read, among them both numeric scales
// and both blob subtypes.
void TestConnection::initTestCase()
{
    FDb = std::make_unique<TTestDatabase>(TTestDatabase::Empty);
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
    QVERIFY2(FDb->Exec(QStringLiteral("create table t (id integer not null primary key, name varchar(60), "
                                      "c char(5), d date, tm time, ts timestamp, n numeric(15,2), n0 numeric(18,0), "
                                      "i16 smallint, i64 bigint, f double precision, memo blob sub_type text, "
                                      "bin blob sub_type 0)")),
             qPrintable(FDb->Error()));
}

void TestConnection::selectDetection_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("isSelect");
    QTest::newRow("upper") << "SELECT 1 FROM rdb$database" << true;
    QTest::newRow("lower with blanks") << "   \n\tselect 1 from rdb$database" << true;
    // Detection looks at the first word after blanks. A parenthesis or a comment in front is
    // enough to make a query count as no select, even though it would return rows.
    QTest::newRow("parenthesis") << "(select 1 from rdb$database)" << false;
    QTest::newRow("comment first") << "/* c */ select 1 from rdb$database" << false;
    QTest::newRow("line comment first") << "-- c\nselect 1 from rdb$database" << false;
    QTest::newRow("update") << "update t set name = name where 1 = 0" << false;
}

void TestConnection::selectDetection()
{
    QFETCH(QString, sql);
    QFETCH(bool, isSelect);
    // The result of Execute is left unchecked because only the flag matters here.
    C()->Execute(sql);
    QCOMPARE(C()->IsSelect, isSelect);
}

void TestConnection::paramParsing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two") << "a=:a and b=:Bb"
                         << "a=? and b=?" << QStringList{"A", "BB"};
    // Names are folded to upper case and listed once, but each occurrence gets its own question
    // mark: three places here, two names.
    QTest::newRow("twice") << ":x + :y + :X"
                           << "? + ? + ?" << QStringList{"X", "Y"};
    QTest::newRow("quoted text") << "':a' || :b"
                                 << "':a' || ?" << QStringList{"B"};
    // The doubled quote does not end the literal, so ":a" after it is still text and only ":b" is
    // a parameter.
    QTest::newRow("doubled quote") << "'it''s :a' || :b"
                                   << "'it''s :a' || ?" << QStringList{"B"};
    QTest::newRow("quoted name") << "\"x:a\" = :b"
                                 << "\"x:a\" = ?" << QStringList{"B"};
    // The line comment ends at the line break, so the name on the next line counts again.
    QTest::newRow("line comment") << "-- :a\n:b"
                                  << "-- :a\n?" << QStringList{"B"};
    QTest::newRow("block comment") << "/* :a */ :b"
                                   << "/* :a */ ?" << QStringList{"B"};
    QTest::newRow("cyrillic name") << "x = :имя"
                                   << "x = ?" << QStringList{"ИМЯ"};
    // A colon followed by a digit starts no name, so the array slice stays as it is, and so does
    // the lone colon in quotes.
    QTest::newRow("no name") << "a[1:2] and x = ':'"
                             << "a[1:2] and x = ':'" << QStringList{};
    // Firebird's alternative quoting protects its contents like ordinary quotes.
    QTest::newRow("q quote") << "q'{:a}' || :b"
                             << "q'{:a}' || ?" << QStringList{"B"};
}

void TestConnection::paramParsing()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const TSqlParams p = TSqlParams::Parse(sql);
    QCOMPARE(p.Text, text);
    QCOMPARE(p.Names, names);
    // With the second argument false the text passes through unchanged, colons included.
    QCOMPARE(TSqlParams::Parse(sql, false).Text, sql);
}

void TestConnection::buildSql_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("insert") << "insert"
                            << ""
                            << "insert into t (a, b) values (:a, :b) ";
    // The kind is accepted in mixed case with blanks around it, as here and in "PARAMS" below.
    QTest::newRow("update") << " Update "
                            << ""
                            << "update t set a=:a, b=:b ";
    // This kind adds to the text already present, "x ", instead of replacing it. The trailing
    // blank lets a further clause follow directly.
    QTest::newRow("params") << "PARAMS"
                            << "x "
                            << "x a=:a, b=:b ";
    QTest::newRow("select") << "select"
                            << ""
                            << "select a, b from t";
    // An unknown kind leaves the text exactly as it was.
    QTest::newRow("other") << "delete"
                           << "keep"
                           << "keep";
}

void TestConnection::buildSql()
{
    QFETCH(QString, kind);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QString text = before;
    // The first field is given as " a " to show that names are trimmed before they go into the
    // statement. The last argument is both input and output.
    TClassConnectionBase::BuildSQL(kind, QStringLiteral("t"), {QStringLiteral(" a "), QStringLiteral("b")}, text);
    QCOMPARE(text, after);
}

void TestConnection::factoryMakesIbConnection()
{
    // The factory hands over ownership through the base type, so the cast below is what proves
    // which class was made.
    std::unique_ptr<TClassConnectionBase> c(TClassConnectionBase::CreateFor(FDb->Database()));
    QVERIFY(c);
    QVERIFY(dynamic_cast<TClassConnectionIB*>(c.get()));
    QCOMPARE(c->Kind, int(TClassConnectionBase::kindIB));
    QVERIFY(c->AutoTransaction);
    QCOMPARE(c->KindName(), QStringLiteral("IB"));
    QCOMPARE(c->Version(), QStringLiteral("1.0.0.24"));
}

void TestConnection::sharedTransaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit") << true;
    QTest::newRow("rollback") << false;
}

void TestConnection::sharedTransaction()
{
    QFETCH(bool, commit);
    // In the second round the first round's two rows are already committed, yet the expected count
    // after the rollback is 0. This delete must therefore be committed on its own, or b.Rollback()
    // would bring those rows back.
    QVERIFY(FDb->Exec(QStringLiteral("delete from t")));
    TClassConnectionIB a(FDb->Database());
    TClassConnectionIB b(FDb->Database());
    QVERIFY2(
        a.ExecuteWithParams(QStringLiteral("insert into t (id, name) values (:id, :name)"), {1, "a"}, {"id", "name"}),
        qPrintable(a.Errors().JoinMessages()));
    QVERIFY(
        b.ExecuteWithParams(QStringLiteral("insert into t (id, name) values (:id, :name)"), {2, "b"}, {"id", "name"}));
    // b's uncommitted row is visible to a: one transaction.
    QCOMPARE(a.QueryValue(QStringLiteral("select count(*) from t")).toInt(), 2);
    // Only b ends the work, although a wrote row 1. Whatever b decides applies to both rows,
    // because the transaction belongs to the database object and not to the connection.
    QVERIFY(commit ? b.Commit() : b.Rollback());
    // The connection that did not call Commit or Rollback still reports a transaction afterwards.
    QVERIFY(a.InTransaction());
    // A separate attachment sees only committed work.
    TFbDatabase other;
    other.SetDatabaseName(FDb->Path());
    QVERIFY2(other.Open(), qPrintable(other.LastError()));
    TClassConnectionIB o(&other);
    // Two rows after the commit, none after the rollback.
    QCOMPARE(o.QueryValue(QStringLiteral("select count(*) from t")).toInt(), commit ? 2 : 0);
}

void TestConnection::inTransactionAfterCommit()
{
    TClassConnectionIB c(FDb->Database());
    // Ending a transaction leaves the connection with one again, so InTransaction() does not tell
    // a caller whether there is uncommitted work.
    QVERIFY(c.Commit());
    QVERIFY(c.InTransaction());
    QVERIFY(c.Rollback());
    QVERIFY(c.InTransaction());
}

void TestConnection::firstParameterWithEmptyName()
{
    TClassConnectionIB c(FDb->Database());
    c.SetSQL(QStringLiteral("select cast(:first as integer) + cast(:second as integer) from rdb$database"));
    // Without a name the value goes to the first parameter in the text, here ":first".
    // GetParamValue() below uses the same rule and gives 40 back.
    c.SetParamValue(40);
    c.SetParamValue(2, QStringLiteral("second"));
    QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages()));
    QCOMPARE(c.FieldValue(0).toInt(), 42);
    QCOMPARE(c.GetParamValue().toInt(), 40);
}

void TestConnection::nameUsedTwice()
{
    TClassConnectionIB c(FDb->Database());
    const QVariant v = c.QueryValueWithParams(
        QStringLiteral("select cast(:x as integer) * 10 + cast(:X as integer) from rdb$database"), {7}, {"x"});
    // The one value 7 fills both places, since :x and :X are the same name: 7 * 10 + 7 = 77.
    QCOMPARE(v.toInt(), 77);
    QCOMPARE(c.ParamNames(), QStringList{"X"});
}

// Values go to the places of their names, whatever order the names are
// given in and however often a name appears in the text.
void TestConnection::namesBindByName_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    const QString three = QStringLiteral("select cast(:a as varchar(5)) || '-' || cast(:b as varchar(5)) || '-' || "
                                         "cast(:c as varchar(5)) from rdb$database");
    QTest::newRow("in text order") << three << QStringList{"a", "b", "c"} << "1-2-3";
    // The values are 1, 2, 3 in the order of the given names, so c=1, b=2, a=3. The statement
    // prints a-b-c, which gives 3-2-1.
    QTest::newRow("reversed") << three << QStringList{"c", "b", "a"} << "3-2-1";
    // B=1, c=2 and A=3 print as 3-1-2. Binding by position would give 1-2-3 instead.
    QTest::newRow("rotated, other case") << three << QStringList{"B", "c", "A"} << "3-1-2";
    const QString twice = QStringLiteral("select cast(:x as varchar(5)) || '-' || cast(:y as varchar(5)) || '-' || "
                                         "cast(:X as varchar(5)) || '-' || cast(:z as varchar(5)) from rdb$database");
    // z=1, y=2, x=3, and the text asks for x, y, X, z: 3-2-3-1. Three values fill four places.
    QTest::newRow("a name twice, names reversed") << twice << QStringList{"z", "y", "x"} << "3-2-3-1";
    QTest::newRow("a name twice, first given last") << twice << QStringList{"y", "z", "x"} << "3-1-3-2";
}

void TestConnection::namesBindByName()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    const QVariantList values{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    {
        TClassConnectionIB c(FDb->Database());
        QCOMPARE(c.QueryValueWithParams(sql, values, names).toString(), expected);
    }
    {
        // One by one, and the same statement bound again in another order.
        TClassConnectionIB c(FDb->Database());
        c.SetSQL(sql);
        for (int i = 0; i < names.size(); ++i)
            c.SetParamValue(values.at(i), names.at(i));
        QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages()));
        QCOMPARE(c.FieldValue(0).toString(), expected);
        // Running the same pairs backwards on the prepared statement must change nothing, since
        // the name and not the order of the calls picks the place.
        for (int i = names.size() - 1; i >= 0; --i)
            c.SetParamValue(values.at(i), names.at(i));
        QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages()));
        QCOMPARE(c.FieldValue(0).toString(), expected);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(c.GetParamValue(names.at(i)), values.at(i));
    }
    {
        // Numbers into a table: each column gets the value of its own name.
        TClassConnectionIB c(FDb->Database());
        // The value for :s goes both to a smallint and to a numeric column. The value for :big
        // needs more than 32 bits, so landing in the wrong column would show or fail.
        QVERIFY2(c.ExecuteWithParams(QStringLiteral("insert into t (id, i16, i64, n0) values (:id, :s, :big, :s)"),
                                     {qlonglong(5000000000LL), 7, 903}, {"big", "s", "id"}),
                 qPrintable(c.Errors().JoinMessages()));
        QVERIFY(c.Execute(QStringLiteral("select id, i16, i64, n0 from t where id = 903")));
        QCOMPARE(c.FieldValue(0).toInt(), 903);
        QCOMPARE(c.FieldValue(1).toInt(), 7);
        QCOMPARE(c.FieldValue(2).toLongLong(), 5000000000LL);
        QCOMPARE(c.FieldValue(3).toLongLong(), 7LL);
        // Undoing the insert matters beyond this test, because id is the primary key and
        // charTrimmedNumericsTyped inserts 903 again.
        c.Rollback();
    }
}

// A number outside the 32-bit range bound to an INTEGER place is refused by
// the engine with an overflow error; nothing is stored, least of all the
// value cut to 32 bits.
void TestConnection::integerOutOfRangeRefused_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("2^31") << QVariant(qlonglong(2147483648LL));
    QTest::newRow("-2^31-1") << QVariant(qlonglong(-2147483649LL));
    // The low 32 bits of 4294967296 + 905 are just 905, a valid id. A cut value would be stored
    // without any error, which is why the tests also look at the stored ids.
    QTest::newRow("2^32+905 (cut: 905)") << QVariant(qlonglong(4294967296LL + 905));
    QTest::newRow("unsigned 2^32+905") << QVariant(quint64(4294967296ULL + 905));
    QTest::newRow("-2^32+905 (cut: 905)") << QVariant(qlonglong(-4294967296LL + 905));
}

void TestConnection::integerOutOfRangeRefused()
{
    QFETCH(QVariant, value);
    TClassConnectionIB c(FDb->Database());
    // Clears what could collide with this round: id 905, which a cut value would produce, and rows
    // named 'ovf'.
    QVERIFY(c.Execute(QStringLiteral("delete from t where id = 905 or name = 'ovf'")));
    // Bound first with a value in range, so that the prepared statement
    // already holds an INTEGER place.
    c.SetSQL(QStringLiteral("insert into t (id, name) values (:id, 'ovf')"));
    c.SetParamValue(904, QStringLiteral("id"));
    QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages()));
    c.SetParamValue(value, QStringLiteral("id"));
    QVERIFY(!c.Execute());
    const QString error = c.Errors().JoinMessages();
    QVERIFY2(error.contains(QStringLiteral("overflow"), Qt::CaseInsensitive), qPrintable(error));
    // A fresh statement with the value first.
    QVERIFY(!c.ExecuteWithParams(QStringLiteral("update t set id = :v where id = 904"), {value}, {"v"}));
    QVERIFY2(c.Errors().JoinMessages().contains(QStringLiteral("overflow"), Qt::CaseInsensitive),
             qPrintable(c.Errors().JoinMessages()));
    // list() joins the ids of the matching rows into one text. Exactly "904" proves that the
    // failed insert added no row and that the failed update left the id alone.
    QVERIFY(c.Execute(QStringLiteral("select list(id) from t where name = 'ovf'")));
    QCOMPARE(c.FieldValue(0).toString(), QStringLiteral("904"));
    c.Rollback();
}

void TestConnection::colonInQuotesAndComments()
{
    TClassConnectionIB c(FDb->Database());
    // Four colons, one parameter: ":a" is quoted, ":b" and ":d" are in comments. The line break is
    // needed, as otherwise the from clause would belong to the line comment.
    c.SetSQL(QStringLiteral("select ':a' /* :b */ || cast(:c as varchar(5)) -- :d\n from rdb$database"));
    QCOMPARE(c.ParamNames(), QStringList{"C"});
    c.SetParamValue(QStringLiteral("!"), QStringLiteral("c"));
    QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages()));
    QCOMPARE(c.FieldValue(0).toString(), QStringLiteral(":a!"));
}

void TestConnection::queryValueNoRowsAndUpdate()
{
    // Collects message boxes, so that an unchanged count of 0 shows that none was asked for.
    TScriptedDialogService dialogs;
    QVERIFY(FDb->Exec(QStringLiteral("delete from t")));
    QVERIFY(FDb->Exec(QStringLiteral("insert into t (id, name) values (1, 'x')")));
    TClassConnectionIB c(FDb->Database());
    // Starts with a value so that the checks below prove the variable is reset and not merely left
    // alone.
    QVariant v = 5;
    // Finding no row counts as success with an invalid value. The same holds for the update
    // further down, which runs but has nothing to return.
    QVERIFY(c.QueryValue(QStringLiteral("select name from t where id = -1"), v));
    QVERIFY(!v.isValid());
    QVERIFY(c.QueryValue(QStringLiteral("update t set name = 'y' where id = 1"), v));
    QVERIFY(!v.isValid());
    QCOMPARE(c.QueryValue(QStringLiteral("select name from t where id = 1")).toString(), QStringLiteral("y"));
    QCOMPARE(dialogs.Boxes.size(), 0);
    // A failing statement gives null and leaves its error in the list; the
    // connection shows nothing (the command presents it).
    QVERIFY(!c.QueryValue(QStringLiteral("select nothing from t")).isValid());
    QCOMPARE(dialogs.Boxes.size(), 0);
    QVERIFY(c.Errors().JoinMessages().startsWith(QStringLiteral("Ошибка при выполнении запроса.")));
    QVariant w;
    QVERIFY(!c.QueryValue(QStringLiteral("select nothing from t"), w));
}

void TestConnection::openDataSetBadStatement()
{
    // A failed statement yields a null pointer, so the result has to be checked before use.
    TDataSet* ds = TClassConnectionBase::OpenDataSet(FDb->Database(), QStringLiteral("select * from no_such_table"));
    QVERIFY(ds == nullptr);
}

void TestConnection::openDataSetOwnsResult()
{
    QVERIFY(FDb->Exec(QStringLiteral("delete from t")));
    for (int i = 1; i <= 300; ++i)
        QVERIFY(FDb->Exec(QStringLiteral("insert into t (id, name) values (:id, :n)"), {i, QString::number(i)},
                          {"id", "n"}));
    // The caller owns the returned data set. The condition id > 100 over ids 1 to 300 leaves 200
    // rows.
    std::unique_ptr<TDataSet> ds(TClassConnectionBase::OpenDataSet(
        FDb->Database(), QStringLiteral("select id, name from t where id > :m order by id"), {100}, {"m"}));
    QVERIFY(ds);
    // The connection is gone; the rows are still fetched on demand.
    int n = 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        ++n;
    QCOMPARE(n, 200);
    // After the loop has run past the end, the fields still show the last row, id 300.
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("300"));
}

void TestConnection::columnToArrayEmpty()
{
    TClassConnectionIB c(FDb->Database());
    // No rows give an empty list rather than an error.
    QVERIFY(c.Execute(QStringLiteral("select name from t where 1 = 0")));
    QCOMPARE(TClassConnectionBase::ColumnToArray(c.DataSet()), QStringList());
    // Ids 1 to 3 come from the 300 rows stored by openDataSetOwnsResult, so this check depends on
    // that test having run first.
    QVERIFY(c.Execute(QStringLiteral("select id from t where id <= 3 order by id")));
    QCOMPARE(TClassConnectionBase::ColumnToArray(c.DataSet()), (QStringList{"1", "2", "3"}));
}

void TestConnection::executeErrorText()
{
    TClassConnectionIB c(FDb->Database());
    QVERIFY(!c.Execute(QStringLiteral("select * from no_such_table")));
    // The heading and the engine's own text form a single message, joined by a line break, so the
    // count is 1.
    QCOMPARE(c.Errors().Count(), 1);
    const QString e = c.Errors().Messages.at(0);
    QVERIFY(e.startsWith(QStringLiteral("Ошибка при выполнении запроса. TClassConnectionExecuteIB.Execute\r\n")));
    QVERIFY2(e.contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(e));
    // The next statement clears the errors.
    QVERIFY(c.Execute(QStringLiteral("select 1 from rdb$database")));
    QVERIFY(c.Errors().IsEmpty());
    // An error during the fetch of the first row is an error of Execute.
    QVERIFY(!c.Execute(QStringLiteral("select 1 / 0 from rdb$database")));
    QCOMPARE(c.Errors().Count(), 1);
}

void TestConnection::cyrillicRoundTrip()
{
    // All these characters exist in WIN1251, including the quotation marks and the number sign, so
    // the text can be stored without loss.
    const QString text = QStringLiteral("Ёлкино, ул. Щорса ёё «ЁЖ» №5");
    TClassConnectionIB c(FDb->Database());
    // The statement matches on the primary key, so it works whether or not row 900 exists.
    QVERIFY(c.ExecuteWithParams(QStringLiteral("update or insert into t (id, name, memo) values (900, :n, :m)"),
                                {text, text}, {"n", "m"}));
    QCOMPARE(c.QueryValue(QStringLiteral("select name from t where id = 900")).toString(), text);
    QCOMPARE(c.QueryValue(QStringLiteral("select memo from t where id = 900")).toString(), text);
    // Stored in WIN1251: the database compares and upper-cases it itself.
    QCOMPARE(
        c.QueryValueWithParams(QStringLiteral("select count(*) from t where upper(name) = :u"), {text.toUpper()}, {"u"})
            .toInt(),
        1);
    // WIN1251 takes one byte per character, so the byte count must equal the length of the text.
    // Text kept in UTF-8 would give a larger number, since Cyrillic letters take two bytes there.
    QCOMPARE(c.QueryValue(QStringLiteral("select octet_length(cast(name as varchar(60) character set win1251)) "
                                         "from t where id = 900"))
                 .toInt(),
             text.size());
    // A text the database charset cannot hold is an error, not a silent change.
    QVERIFY(
        !c.ExecuteWithParams(QStringLiteral("update t set name = :n where id = 900"), {QStringLiteral("漢字")}, {"n"}));
    c.Rollback();
}

void TestConnection::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("date") << "d" << QVariant(QDate(2019, 9, 6)) << QVariant(QDate(2019, 9, 6));
    // Firebird counts days from 17 November 1858, so this date is stored as day -1 and checks that
    // negative day numbers convert.
    QTest::newRow("old date") << "d" << QVariant(QDate(1858, 11, 16)) << QVariant(QDate(1858, 11, 16));
    // The text is read as day, month, year: 6 September, not 9 June.
    QTest::newRow("date from text") << "d" << QVariant(QStringLiteral("06.09.2019")) << QVariant(QDate(2019, 9, 6));
    QTest::newRow("time") << "tm" << QVariant(QTime(23, 59, 58, 123)) << QVariant(QTime(23, 59, 58, 123));
    QTest::newRow("timestamp") << "ts" << QVariant(QDateTime(QDate(2011, 11, 11), QTime(11, 11, 11)))
                               << QVariant(QDateTime(QDate(2011, 11, 11), QTime(11, 11, 11)));
    // A date without a time becomes midnight of that day.
    QTest::newRow("date into timestamp") << "ts" << QVariant(QDate(2011, 11, 11))
                                         << QVariant(QDateTime(QDate(2011, 11, 11), QTime(0, 0)));
    QTest::newRow("numeric") << "n" << QVariant(12345.67) << QVariant(12345.67);
    QTest::newRow("numeric from int") << "n" << QVariant(-5) << QVariant(-5.0);
    // The value is beyond 2^53, so passing it through a double would change its last digits. A
    // numeric with scale 0 must travel as a 64-bit integer.
    QTest::newRow("numeric0") << "n0" << QVariant(qlonglong(123456789012345678LL))
                              << QVariant(qlonglong(123456789012345678LL));
    QTest::newRow("smallint") << "i16" << QVariant(-32768) << QVariant(-32768);
    QTest::newRow("bigint") << "i64" << QVariant(qlonglong(-9000000000000000000LL))
                            << QVariant(qlonglong(-9000000000000000000LL));
    QTest::newRow("double") << "f" << QVariant(1.0 / 3.0) << QVariant(1.0 / 3.0);
    QTest::newRow("int from text") << "id" << QVariant(QStringLiteral("901")) << QVariant(901);
    // There is no boolean column here, so true is stored as the number 1 and comes back as an
    // integer.
    QTest::newRow("bool") << "i16" << QVariant(true) << QVariant(1);
}

void TestConnection::valuesRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    TClassConnectionIB c(FDb->Database());
    QVERIFY(c.Execute(QStringLiteral("delete from t where id = 901")));
    // When the tested column is id itself, the parameter takes the key's place: "insert into t
    // (id) values (:v)". For d it becomes "insert into t (id, d) values (901, :v)".
    const QString key = column == QStringLiteral("id") ? QStringLiteral(":v") : QStringLiteral("901");
    const QString sql = QStringLiteral("insert into t (id%1) values (%2%3)")
                            .arg(column == QStringLiteral("id") ? QString() : QStringLiteral(", ") + column, key,
                                 column == QStringLiteral("id") ? QString() : QStringLiteral(", :v"));
    QVERIFY2(c.ExecuteWithParams(sql, {value}, {"v"}), qPrintable(c.Errors().JoinMessages()));
    const QVariant got = c.QueryValue(QStringLiteral("select %1 from t where id = 901").arg(column));
    // The types are compared separately because QVariant treats equal numbers of different types
    // as equal: -5 and -5.0 would pass the next check alone.
    QCOMPARE(got.typeId(), expected.typeId());
    QCOMPARE(got, expected);
    // Row 901 has to go, since each data row inserts it anew.
    c.Rollback();
}

void TestConnection::nullsBindAndRead()
{
    TClassConnectionIB c(FDb->Database());
    c.SetSQL(QStringLiteral("insert into t (id, name, d, n, memo, bin) values (:id, :name, :d, :n, :m, :b)"));
    c.SetParamValue(902, QStringLiteral("id"));
    QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages())); // the others stay null
    QVERIFY(c.Execute(QStringLiteral("select name, d, n, memo, bin, c from t where id = 902")));
    // Six columns are read. The last one, c, was not named in the insert at all and must be null
    // like those whose parameters were left unset.
    for (int i = 0; i < 6; ++i) {
        QVERIFY(!c.FieldValue(i).isValid());
        QVERIFY(c.DataSet()->Field(i).IsNull());
    }
    // A null where a value stood before (same prepared statement).
    c.SetSQL(QStringLiteral("select count(*) from t where id = :id and name is not distinct from :n"));
    c.SetParamValue(902, QStringLiteral("id"));
    c.SetParamValue(QStringLiteral("x"), QStringLiteral("n"));
    QVERIFY(c.Execute());
    QCOMPARE(c.FieldValue(0).toInt(), 0);
    c.SetParamValue(QVariant(), QStringLiteral("n"));
    QVERIFY(c.Execute());
    QCOMPARE(c.FieldValue(0).toInt(), 1);
    c.Rollback();
}

void TestConnection::charTrimmedNumericsTyped()
{
    TClassConnectionIB c(FDb->Database());
    QVERIFY(c.Execute(QStringLiteral("insert into t (id, c, n, n0) values (903, 'Ёж', 2.5, 7)")));
    QVERIFY(c.Execute(QStringLiteral("select c, n, n0, id, i16, d from t where id = 903")));
    TDataSet* ds = c.DataSet();
    // The server pads char(5) with blanks, and the value arrives without them. The field is found
    // by its lower-case name although the data set lists it as "C".
    QCOMPARE(ds->FieldByName(QStringLiteral("c")).Value(), QVariant(QStringLiteral("Ёж")));
    QCOMPARE(ds->FieldByName(QStringLiteral("c")).DataType(), ftString);
    // The size is the declared number of characters, not the length of the trimmed value.
    QCOMPARE(ds->FieldByName(QStringLiteral("c")).Size(), 5);
    QCOMPARE(ds->FieldByName(QStringLiteral("n")).Value().typeId(), int(QMetaType::Double));
    // The field type says ftBCD while the value itself is a double. Code that switches on the
    // field type must not expect another value type behind it.
    QCOMPARE(ds->FieldByName(QStringLiteral("n")).DataType(), ftBCD);
    // With scale 0 the same SQL type yields a 64-bit integer instead.
    QCOMPARE(ds->FieldByName(QStringLiteral("n0")).Value().typeId(), int(QMetaType::LongLong));
    QCOMPARE(ds->FieldByName(QStringLiteral("id")).Value().typeId(), int(QMetaType::Int));
    QCOMPARE(ds->FieldByName(QStringLiteral("i16")).DataType(), ftSmallint);
    QCOMPARE(ds->FieldByName(QStringLiteral("d")).DataType(), ftDate);
    QCOMPARE(ds->FieldNames(), (QStringList{"C", "N", "N0", "ID", "I16", "D"}));
    c.Rollback();
}

void TestConnection::charParameters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("short") << "Ёж" << true;
    // Five letters take ten bytes in UTF-8. The limit of char(5) counts characters, so a byte
    // check would wrongly refuse this value.
    QTest::newRow("full, two bytes each") << "ЁЁЁЁЁ" << true;
    // Six characters do not fit into five and must fail instead of being cut.
    QTest::newRow("too long") << "abcdef" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("trailing blanks") << "ab  " << true;
}

void TestConnection::charParameters()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    TClassConnectionIB c(FDb->Database());
    QCOMPARE(c.ExecuteWithParams(QStringLiteral("insert into t (id, c) values (905, :c)"), {value}, {"c"}), ok);
    if (ok) {
        // Only blanks at the end are removed, as with the padding: "ab  " is read back as "ab", so
        // trailing blanks the caller gave are lost too.
        QCOMPARE(c.QueryValue(QStringLiteral("select c from t where id = 905")).toString(),
                 value.trimmed().isEmpty() ? QString()
                                           : QString(value).remove(QRegularExpression(QStringLiteral(" +$"))));
        // SQL compares char values without regard to padding, so the untrimmed value still finds
        // the row.
        QCOMPARE(c.QueryValueWithParams(QStringLiteral("select count(*) from t where c = :c"), {value}, {"c"}).toInt(),
                 1);
    }
    // The next data row inserts id 905 again, which the primary key would refuse if this one
    // stayed.
    c.Rollback();
}

void TestConnection::remoteNameUsesNetwork()
{
    // A host name goes to the network provider: nothing listens on port 1.
    TFbDatabase db;
    db.SetDatabaseName(QStringLiteral("127.0.0.1/1:/nonexistent/zantrel.gdb"));
    db.SetPassword(QStringLiteral("secret-word"));
    QVERIFY(!db.Open());
    // Either word is accepted, because only the kind of failure matters and not the exact wording
    // of the client library.
    QVERIFY2(db.LastError().contains(QStringLiteral("network"), Qt::CaseInsensitive) ||
                 db.LastError().contains(QStringLiteral("connect"), Qt::CaseInsensitive),
             qPrintable(db.LastError()));
    // The message may be shown or logged, so it must not repeat the password set above.
    QVERIFY(!db.LastError().contains(QStringLiteral("secret-word")));
}

void TestConnection::blobs()
{
    TClassConnectionIB c(FDb->Database());
    // 100000 bytes exceed the 65535 that fit into one blob segment, so writing and reading must
    // work in several pieces.
    QByteArray bin(100000, '\0');
    // Multiples of 7 run through all 256 byte values, zero included, so a conversion of the bytes
    // as text would show.
    for (int i = 0; i < bin.size(); ++i)
        bin[i] = char(i * 7);
    QString longText;
    // Three characters per turn make 60000 in all, with a letter of two UTF-8 bytes in each group.
    // A piece that ends inside a letter must not damage the text.
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("Ё%1 ").arg(i % 10);
    QVERIFY2(c.ExecuteWithParams(QStringLiteral("insert into t (id, bin, memo) values (904, :b, :m)"), {bin, longText},
                                 {"b", "m"}),
             qPrintable(c.Errors().JoinMessages()));
    QVERIFY(c.Execute(QStringLiteral("select bin, memo from t where id = 904")));
    QCOMPARE(c.DataSet()->Field(0).DataType(), ftBlob);
    // The text subtype is reported as ftMemo, and its value reads as a string, while the binary
    // one is ftBlob.
    QCOMPARE(c.DataSet()->Field(1).DataType(), ftMemo);
    QCOMPARE(c.FieldValue(0).toByteArray(), bin);
    QCOMPARE(c.FieldValue(1).toString(), longText);
    QCOMPARE(c.QueryValue(QStringLiteral("select char_length(memo) from t where id = 904")).toLongLong(),
             qlonglong(longText.size()));

    QTemporaryFile f;
    QVERIFY(f.open());
    // The length is given because the content holds a zero byte: 4 + 1 + 7 = 12. Without it,
    // writing would stop after "file".
    f.write("file\0content", 12);
    // Closing flushes the content to disk so that the connection can read it by name. The file
    // itself is removed only when f is destroyed.
    f.close();
    c.SetSQL(QStringLiteral("update t set bin = :b where id = 904"));
    QVERIFY(c.LoadParamFromFile(f.fileName(), QStringLiteral("b")));
    QVERIFY(c.Execute());
    QCOMPARE(c.QueryValue(QStringLiteral("select bin from t where id = 904")).toByteArray(),
             QByteArray("file\0content", 12));
    c.SetSQL(QStringLiteral("update t set bin = :b where id = 904"));
    // A file that cannot be read makes the call itself return false, before any statement is run.
    QVERIFY(!c.LoadParamFromFile(f.fileName() + QStringLiteral(".missing"), QStringLiteral("b")));
    c.Rollback();
}

void TestConnection::forwardOnlyReading()
{
    QVERIFY(FDb->Exec(QStringLiteral("delete from t")));
    TClassConnectionIB c(FDb->Database());
    c.SetSQL(QStringLiteral("insert into t (id, name) values (:id, :name)"));
    // One statement runs 1000 times with new values, without setting the text again.
    for (int i = 1; i <= 1000; ++i) {
        c.SetParamValue(i, QStringLiteral("id"));
        c.SetParamValue(QStringLiteral("имя %1").arg(i), QStringLiteral("name"));
        QVERIFY(c.Execute());
    }
    // These rows stay: the following tests count on ids 1 to 1000.
    QVERIFY(c.Commit());
    // Set before Execute, because it concerns how the result of the next statement is read.
    c.SetUniDirectional(true);
    QVERIFY(c.GetUniDirectional());
    QVERIFY(c.Execute(QStringLiteral("select id, name from t order by id")));
    qint64 sum = 0;
    int rows = 0;
    // Execute already stands on the first row, so the loop starts without First(). Calling First()
    // later would ask for rows that are no longer held.
    for (; !c.DataSet()->Eof(); c.DataSet()->Next()) {
        sum += c.FieldByName(QStringLiteral("id")).AsInteger();
        ++rows;
        // Rows behind the cursor are dropped: only a few are held.
        QVERIFY(c.DataSet()->Row(c.DataSet()->RecNo()).size() == 2);
    }
    QCOMPARE(rows, 1000);
    // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500. It would catch a row read twice in place
    // of another, which the row count alone would miss.
    QCOMPARE(sum, qint64(500500));
    c.SetUniDirectional(false);
}

void TestConnection::fetchOnDemandSurvivesCommit()
{
    // A loop that commits while reading still sees every row of its result.
    TClassConnectionIB reader(FDb->Database());
    TClassConnectionIB writer(FDb->Database());
    QVERIFY(reader.Execute(QStringLiteral("select id from t order by id")));
    // Fewer than 1000 rows are held right after Execute, so the rest is still to be fetched when
    // the commits begin. Otherwise the test would prove nothing.
    QVERIFY(reader.DataSet()->RecordCount() < 1000);
    int rows = 0;
    for (; !reader.DataSet()->Eof(); reader.DataSet()->Next()) {
        ++rows;
        // Both connections use the same transaction, so these ten commits hit the one the reader
        // is fetching in, and it may lose no rows by them.
        if (rows % 100 == 0) {
            QVERIFY(writer.Execute(QStringLiteral("update t set c = 'x' where id = %1").arg(rows)));
            QVERIFY(writer.Commit());
        }
    }
    QCOMPARE(rows, 1000);
}

void TestConnection::recordCount()
{
    TClassConnectionIB c(FDb->Database());
    QVERIFY(c.Execute(QStringLiteral("select id from t")));
    // Without the argument set, only the rows fetched so far are counted. Passing true reads the
    // rest first and gives the full 1000, at the cost of holding them all.
    QVERIFY(c.RecordCount(false) < 1000);
    QCOMPARE(c.RecordCount(true), qint64(1000));
    QVERIFY(c.Execute(QStringLiteral("update t set name = name where id <= 10")));
    // For a statement that returns no rows, the count is the number of rows changed, here ids 1 to
    // 10.
    QCOMPARE(c.RecordCount(), qint64(10));
    c.Rollback();
}

void TestConnection::reuseWithChangingTypes()
{
    TClassConnectionIB c(FDb->Database());
    c.SetSQL(QStringLiteral("select count(*) from t where name = :n or id = :i"));
    // The two lists are read in pairs. The text of 60 letters fills the column exactly, and the
    // others mix short texts, a null and a number.
    const QVariantList names = {QStringLiteral("имя 5"), QStringLiteral("x"), QString(60, QLatin1Char('z')),
                                QStringLiteral("имя 7"), QVariant(),          5};
    const QVariantList ids = {-1, QStringLiteral("3"), qlonglong(4), 2.0, 8, QVariant()};
    // Pair 3 finds two rows, "имя 7" by name and 2.0 by id. Pair 4 has a null name, so only id 8
    // matches. In the last pair the number 5 is compared as the text "5", the id is null, and
    // nothing matches.
    const QList<int> expected = {1, 1, 1, 2, 1, 0};
    // The statement text is set once, so a length or type settled for one round must not limit the
    // next.
    for (int k = 0; k < names.size(); ++k) {
        c.SetParamValue(names[k], QStringLiteral("n"));
        c.SetParamValue(ids[k], QStringLiteral("i"));
        QVERIFY2(c.Execute(), qPrintable(c.Errors().JoinMessages()));
        QCOMPARE(c.FieldValue(0).toInt(), expected[k]);
    }
    // A text longer than the column is the server's truncation error.
    QVERIFY(!c.ExecuteWithParams(QStringLiteral("update t set name = :n where id = 1"), {QString(61, QLatin1Char('a'))},
                                 {"n"}));
    c.Rollback();
}

void TestConnection::rawModeKeepsColons()
{
    TClassConnectionIB c(FDb->Database());
    // In the procedure body ":a" and ":x" are variables of the procedure. With parsing on they
    // would be replaced by question marks, and the statement would not compile.
    c.SetParamCheck(false);
    QVERIFY2(c.Execute(QStringLiteral("create procedure p_raw (a integer) returns (r integer) as\n"
                                      "declare variable x integer;\nbegin\n  x = :a * 2;\n  r = :x;\n  suspend;\nend")),
             qPrintable(c.Errors().JoinMessages()));
    c.SetParamCheck(true);
    // Firebird makes a new procedure usable only after the commit, so the call below needs it.
    QVERIFY(c.Commit());
    QCOMPARE(c.QueryValueWithParams(QStringLiteral("select r from p_raw(:a)"), {21}, {"a"}).toInt(), 42);
}

void TestConnection::paramOperations()
{
    TClassConnectionIB c(FDb->Database());
    c.SetSQL(QStringLiteral("select cast(:a as varchar(10)) || cast(:b as varchar(10)) from rdb$database"));
    QVERIFY(c.HasParam(QStringLiteral("A")));
    QVERIFY(c.HasParam(QStringLiteral("b")));
    // An empty name is accepted here too, as in SetParamValue.
    QVERIFY(c.HasParam(QString()));
    QVERIFY(!c.HasParam(QStringLiteral("c")));
    c.SetParamValue(1, QStringLiteral("a"));
    // Setting the type after the value must keep the value: the number 1 is bound as text and
    // joined with "2" to "12".
    c.SetParamType(ftString, QStringLiteral("a"));
    c.SetParamValue(QStringLiteral("2"), QStringLiteral("b"));
    QCOMPARE(c.GetParamValue(QStringLiteral("b")).toString(), QStringLiteral("2"));
    QVERIFY(c.Execute());
    QCOMPARE(c.FieldValue(0).toString(), QStringLiteral("12"));
    c.ClearParam(QStringLiteral("a"));
    QVERIFY(!c.GetParamValue(QStringLiteral("a")).isValid());
    c.SetParamValue(3, QStringLiteral("a"));
    // The asterisk clears all parameters at once, and both a and b are empty afterwards.
    c.ClearParam(QStringLiteral("*"));
    QVERIFY(!c.GetParamValue(QStringLiteral("a")).isValid());
    QVERIFY(!c.GetParamValue(QStringLiteral("b")).isValid());

    TDataSet src;
    src.AddField(QStringLiteral("x"), ftBCD, 0, 2);
    src.AppendRow({QVariant(QStringLiteral("1.5"))});
    // Moves to the only row, since the field below reads the current one.
    src.First();
    c.SetSQL(QStringLiteral("select cast(:x as double precision) * 2 from rdb$database"));
    // The row was given as the text "1.5", but the field is numeric, so the parameter receives a
    // double and the query returns 3.0.
    c.SetParamFromField(src.FieldByName(QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(c.GetParamValue(QStringLiteral("x")).typeId(), int(QMetaType::Double));
    QVERIFY(c.Execute());
    QCOMPARE(c.FieldValue(0).toDouble(), 3.0);
    // SetSQL drops the values of the previous statement, even for the same text.
    c.SetSQL(QStringLiteral("select cast(:x as double precision) * 2 from rdb$database"));
    QVERIFY(!c.GetParamValue(QStringLiteral("x")).isValid());
}

void TestConnection::sysDate()
{
    TClassConnectionIB c(FDb->Database());
    // Sets a text only to show below that asking for the server's time does not replace the
    // caller's statement.
    c.SetSQL(QStringLiteral("select 1 from rdb$database"));
    const QDateTime now = c.GetSysDate();
    QVERIFY(now.isValid());
    // Server and test clock are read one after the other, so a difference below 60 seconds is
    // allowed in either direction.
    QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(c.GetSQL(), QStringLiteral("select 1 from rdb$database"));
}

void TestConnection::commitStatementText()
{
    TClassConnectionIB c(FDb->Database());
    QVERIFY(c.Execute(QStringLiteral("update t set name = 'committed' where id = 1")));
    // The text itself is recognised as the end of the transaction, in either case and, as in the
    // rollback below, with "work" and a semicolon. A transaction is in place again right after it.
    QVERIFY(c.Execute(QStringLiteral("COMMIT")));
    QVERIFY(c.InTransaction());
    QVERIFY(c.Execute(QStringLiteral("update t set name = 'lost' where id = 1")));
    QVERIFY(c.Execute(QStringLiteral("rollback work;")));
    // The second update was undone, the first one was not. Row 1 keeps the name "committed" for
    // the tests that follow.
    QCOMPARE(c.QueryValue(QStringLiteral("select name from t where id = 1")).toString(), QStringLiteral("committed"));
}

void TestConnection::setDatabaseName()
{
    // This test disconnects and renames, which would disturb the shared database.
    TTestDatabase db(TTestDatabase::Empty);
    QVERIFY(db.IsValid());
    TClassConnectionIB* c = db.Connection();
    QVERIFY(c->IsConnected());
    QCOMPARE(c->GetDatabaseName(), db.Path());
    // Changing the name closes the connection but is no error in itself. The failure comes only
    // with Connect(), as there is no such file.
    c->SetDatabaseName(db.Path() + QStringLiteral("2"));
    QVERIFY(c->Errors().IsEmpty());
    QVERIFY(!c->IsConnected());
    QCOMPARE(c->GetDatabaseName(), db.Path() + QStringLiteral("2"));
    QVERIFY(!c->Connect());
    // Returning to the old name does not reconnect by itself, so Connect() is needed before the
    // next statement.
    c->SetDatabaseName(db.Path());
    QVERIFY(c->Connect());
    QVERIFY(c->Execute(QStringLiteral("select 1 from rdb$database")));
    QVERIFY(c->Disconnect());
    QVERIFY(!c->IsConnected());
}

void TestConnection::notConnected()
{
    TFbDatabase db;
    TClassConnectionIB c(&db);
    QVERIFY(!c.IsConnected());
    // A missing connection is reported like a failed statement, by the return value and a message
    // with the usual heading.
    QVERIFY(!c.Execute(QStringLiteral("select 1 from rdb$database")));
    QVERIFY(c.Errors().Messages.value(0).startsWith(QStringLiteral("Ошибка при выполнении запроса.")));
    QVERIFY(!c.GetSysDate().isValid());
    QVERIFY(!c.Commit());
    // Unlike on an open connection, where it stays true after a commit, this is false without an
    // attachment.
    QVERIFY(!c.InTransaction());
}

void TestConnection::closeCommitsOpenWork()
{
    TTestDatabase db(TTestDatabase::Empty);
    QVERIFY(db.IsValid());
    QVERIFY(db.Exec(QStringLiteral("create table k (a integer)")));
    TClassConnectionIB* c = db.Connection();
    // Left uncommitted on purpose: the count after reattaching is 1 only if detaching commits it.
    QVERIFY(c->Execute(QStringLiteral("insert into k values (1)")));
    // A reader with rows still unread keeps them when the attachment goes.
    TClassConnectionIB reader(db.Database());
    // The reader sees the uncommitted row because it shares the transaction of the same database
    // object.
    QVERIFY(reader.Execute(QStringLiteral("select a from k")));
    db.Detach();
    QVERIFY(!c->IsConnected());
    QCOMPARE(reader.DataSet()->RecordCount(), 1);
    QVERIFY(db.Reattach());
    QCOMPARE(c->QueryValue(QStringLiteral("select count(*) from k")).toInt(), 1);
    // The statement is prepared again on the new attachment.
    QVERIFY2(reader.Execute(), qPrintable(reader.Errors().JoinMessages()));
    QCOMPARE(reader.FieldValue(0).toInt(), 1);
}

void TestConnection::errorInLaterRow()
{
    // Row 300 divides by zero: the result ends there and the error is reported.
    TClassConnectionIB c(FDb->Database());
    QVERIFY(c.Execute(QStringLiteral("select 1000 / (id - 300) from t where id <= 400 order by id")));
    // Row 300 has not been fetched yet, so Execute succeeds and leaves no message.
    QVERIFY(c.Errors().IsEmpty());
    int rows = 0;
    for (; !c.DataSet()->Eof(); c.DataSet()->Next())
        ++rows;
    // 299 rows come before the failing one, but rows are fetched in groups and some good ones may
    // be lost with the error, so the exact number is left open.
    QVERIFY(rows < 300);
    // The loop ends as it would at a normal end of data. A caller that needs to know whether the
    // result is complete has to look at the error list afterwards.
    QCOMPARE(c.Errors().Count(), 1);
    QVERIFY(c.Errors().Messages.at(0).startsWith(QStringLiteral("Ошибка при выполнении запроса.")));
    // A result handed out outlives its connection safely.
    TDataSet* ds = nullptr;
    {
        TClassConnectionIB d(FDb->Database());
        QVERIFY(d.Execute(QStringLiteral("select 1000 / (id - 300) from t where id <= 400 order by id")));
        // Ownership passes to the caller, who deletes the data set below. The connection is
        // destroyed at the closing brace, while rows are still unread.
        ds = d.TakeDataSet();
    }
    // The fetch runs into the division by zero with no connection left to take the message. It
    // must simply stop there and keep the rows read before.
    ds->FetchAll();
    QVERIFY(ds->RecordCount() < 300);
    delete ds;
}

// As these tests need no window, a main without GUI is enough. The include below supplies the
// meta-object code for the class declared here.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
