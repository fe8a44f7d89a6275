// In-memory copies of result sets (TClassClientDS).
#include "ClassClientDSUnit.h"
#include "TestDatabaseUnit.h"

#include <QtTest>
#include <memory>

// Builds in-memory data sets through TClassClientDS, from lists of names, types and sizes or from
// an existing result, then loads, overwrites, indexes and empties them. The tests share no state:
// where a copy object is needed, the test makes its own. Sample rows come from source() or are
// appended by hand, and one test reads real rows through a database query. Failures are checked
// twice, by the false return value and by the messages or the row count left behind.
class TestClientDS : public QObject {
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void buildMessages();
    void buildFields();
    void copyFromQuery();
    void loadRowsModes();
    void mode2LongerSourceLeavesCopyEmpty();
    void badValueEmptiesCopy();
    void indexes();

private:
    static TDataSet* source(int rows);
};

// The caller owns the result; the tests here wrap it in a unique_ptr. source(3) gives the rows (1,
// "n1"), (2, "n2") and (3, "n3"), and several checks below rely on these exact values.
TDataSet* TestClientDS::source(int rows)
{
    auto* ds = new TDataSet();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 20);
    for (int i = 1; i <= rows; ++i)
        ds->AppendRow({i, QStringLiteral("n%1").arg(i)});
    ds->Open();
    return ds;
}

void TestClientDS::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("small") << int(ftSmallint) << "INTEGER";
    QTest::newRow("int") << int(ftInteger) << "INTEGER";
    QTest::newRow("large") << int(ftLargeint) << "INTEGER";
    QTest::newRow("float") << int(ftFloat) << "FLOAT";
    QTest::newRow("bcd") << int(ftBCD) << "FLOAT";
    QTest::newRow("date") << int(ftDate) << "DATETIME";
    QTest::newRow("time") << int(ftTime) << "DATETIME";
    QTest::newRow("datetime") << int(ftDateTime) << "DATETIME";
    QTest::newRow("blob") << int(ftBlob) << "BLOB";
    QTest::newRow("memo") << int(ftMemo) << "BLOB";
    QTest::newRow("string") << int(ftString) << "STRING";
    // Boolean gets no name of its own and shares STRING with the text type.
    QTest::newRow("boolean") << int(ftBoolean) << "STRING";
}

void TestClientDS::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    // The type travels through the data table as an int, matching the column added above, so it is
    // cast back to the enum here.
    QCOMPARE(TClassClientDS::TypeName(TFieldType(type)), name);
}

void TestClientDS::buildMessages()
{
    TClassClientDS c;
    QCOMPARE(c.Version(), QStringLiteral("1.0.0.8"));
    QVERIFY(!c.Build());
    QCOMPARE(c.Errors().Messages, QStringList{"Пустой набор полей!"});
    // Clearing here keeps the first message out of the comparison below. The four failing calls
    // that follow add one message apiece, in call order, and none of them wipes what an earlier
    // one left.
    c.ErrorList()->Clear();
    QVERIFY(!c.DefineFrom(nullptr));
    TDataSet none;
    QVERIFY(!c.DefineFrom(&none));
    QVERIFY(!c.DefineFromFields({}));
    QVERIFY(!c.CopyFrom(&none));
    QCOMPARE(c.Errors().Messages, (QStringList{"Пустой входной набор DSin!", "Пустой входной набор DSin!",
                                               "Пустой входной массив полей!", "Пустой датасет!"}));
}

void TestClientDS::buildFields()
{
    TClassClientDS c;
    // The two lists are matched by position. Type names are read without regard to case
    // ("integer"), and an unknown one ("whatever") falls back to text.
    c.FieldNames = {"A", "B", "C", "D", "E"};
    c.FieldTypes = {"integer", "DATETIME", "FLOAT", "BLOB", "whatever"};
    QVERIFY(c.Build());
    TDataSet* ds = c.DataSet();
    QVERIFY(ds && ds->Active());
    QCOMPARE(ds->FieldDef(0).DataType, ftInteger);
    QCOMPARE(ds->FieldDef(1).DataType, ftDateTime);
    QCOMPARE(ds->FieldDef(2).DataType, ftFloat);
    QCOMPARE(ds->FieldDef(3).DataType, ftBlob);
    // FieldSizes is still empty at this point, so the blob and the text field both take the
    // default of 1024.
    QCOMPARE(ds->FieldDef(3).Size, 1024);
    QCOMPARE(ds->FieldDef(4).DataType, ftString);
    QCOMPARE(ds->FieldDef(4).Size, 1024);
    // No type names: all texts; sizes from the list.
    c.FieldTypes.clear();
    c.FieldSizes = {1, 2, 3, 4, 5};
    // Building again on the same object replaces the earlier layout, so DataSet() is asked for
    // again rather than using the old pointer.
    QVERIFY(c.Build());
    QCOMPARE(c.DataSet()->FieldDef(0).DataType, ftString);
    QCOMPARE(c.DataSet()->FieldDef(4).Size, 5);
}

void TestClientDS::copyFromQuery()
{
    TTestDatabase db(TTestDatabase::Empty);
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY(db.Exec(QStringLiteral("create table t (id integer, name varchar(30), d date, n numeric(9,2))")));
    QVERIFY(db.Exec(QStringLiteral("insert into t values (1, 'Ёж', '2019-09-06', 1.25)")));
    QVERIFY(db.Exec(QStringLiteral("insert into t values (2, null, null, null)")));
    TClassConnectionIB* c = db.Connection();
    QVERIFY(c->Execute(QStringLiteral("select id, name, d, n from t order by id")));
    TClassClientDS copy;
    QVERIFY(copy.CopyFrom(c->DataSet()));
    QCOMPARE(copy.FieldTypes, (QStringList{"INTEGER", "STRING", "DATETIME", "FLOAT"}));
    // Entry 1 belongs to NAME and holds the declared length of varchar(30). value() gives a
    // default instead of asserting if the list is too short.
    QCOMPARE(copy.FieldSizes.value(1), 30);
    TDataSet* ds = copy.DataSet();
    QCOMPARE(ds->RecordCount(), 2);
    ds->First();
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Ёж"));
    QCOMPARE(ds->FieldByName(QStringLiteral("D")).AsDate(), QDate(2019, 9, 6));
    QCOMPARE(ds->FieldByName(QStringLiteral("N")).AsFloat(), 1.25);
    ds->Next();
    // The null survives the copy as a null and does not turn into an empty text.
    QVERIFY(ds->FieldByName(QStringLiteral("NAME")).IsNull());
}

void TestClientDS::loadRowsModes()
{
    std::unique_ptr<TDataSet> src(source(3));
    TClassClientDS c;
    QVERIFY(c.CopyFrom(src.get()));
    QCOMPARE(c.DataSet()->RecordCount(), 3);
    // Mode 1 appends to what is there: 3 rows plus 3 rows make 6.
    QVERIFY(c.LoadRows(src.get(), 1));
    QCOMPARE(c.DataSet()->RecordCount(), 6);
    // The index is added only so that the next load can show it being removed.
    c.DataSet()->AddIndex(QStringLiteral("byName"), QStringLiteral("NAME"));
    // Mode 0 starts afresh: the 6 rows are replaced by the 3 of the source, and the indexes go
    // too.
    QVERIFY(c.LoadRows(src.get(), 0));
    QCOMPARE(c.DataSet()->RecordCount(), 3);
    QVERIFY(c.DataSet()->IndexNames().isEmpty());
    // Mode 2 overwrites in order.
    std::unique_ptr<TDataSet> two(new TDataSet());
    two->AddField(QStringLiteral("NAME"), ftString, 20);
    two->AppendRow({QStringLiteral("x")});
    two->AppendRow({QStringLiteral("y")});
    QVERIFY(c.LoadRows(two.get(), 2));
    QCOMPARE(c.DataSet()->RecordCount(), 3);
    QCOMPARE(c.DataSet()->Value(0, 1).toString(), QStringLiteral("x"));
    QCOMPARE(c.DataSet()->Value(1, 1).toString(), QStringLiteral("y"));
    QCOMPARE(c.DataSet()->Value(2, 1).toString(), QStringLiteral("n3"));
    QCOMPARE(c.DataSet()->Value(0, 0).toInt(), 1);
}

void TestClientDS::mode2LongerSourceLeavesCopyEmpty()
{
    std::unique_ptr<TDataSet> small(source(2));
    std::unique_ptr<TDataSet> big(source(3));
    TClassClientDS c;
    QVERIFY(c.CopyFrom(small.get()));
    // Three source rows do not fit over two. The call fails and the two old rows are lost as well,
    // so a caller cannot go on with the former contents.
    QVERIFY(!c.LoadRows(big.get(), 2));
    QCOMPARE(c.Errors().Messages, QStringList{"Длина добавляемого датасета некорректна!"});
    QCOMPARE(c.DataSet()->RecordCount(), 0);
}

void TestClientDS::badValueEmptiesCopy()
{
    TClassClientDS c;
    c.FieldNames = {"ID", "NAME"};
    c.FieldTypes = {"INTEGER", "STRING"};
    QVERIFY(c.Build());
    std::unique_ptr<TDataSet> src(new TDataSet());
    src->AddField(QStringLiteral("ID"), ftString, 5);
    src->AppendRow({QStringLiteral("12")});
    src->AppendRow({QStringLiteral("x")});
    // "12" converts to an integer but "x" does not. The row already loaded is dropped along with
    // the bad one, which leaves 0 rows instead of 1.
    QVERIFY(!c.LoadRows(src.get(), 1));
    QCOMPARE(c.DataSet()->RecordCount(), 0);
    // A source field the copy lacks is a failure too.
    std::unique_ptr<TDataSet> other(new TDataSet());
    other->AddField(QStringLiteral("ZZZ"), ftString, 5);
    other->AppendRow({QStringLiteral("1")});
    QVERIFY(!c.LoadRows(other.get(), 1));
}

void TestClientDS::indexes()
{
    std::unique_ptr<TDataSet> src(source(3));
    TClassClientDS c;
    QVERIFY(c.CopyFrom(src.get()));
    TDataSet* ds = c.DataSet();
    ds->AddIndex(QStringLiteral("a"), QStringLiteral("ID DESC"));
    ds->AddIndex(QStringLiteral("b"), QStringLiteral("NAME"));
    // Value() counts rows in the order of the selected index, so with "ID DESC" row 0 is the one
    // with ID 3.
    ds->SetIndexName(QStringLiteral("a"));
    QCOMPARE(ds->Value(0, 0).toInt(), 3);
    // Dropping the selected index also clears the selection, while the other index stays.
    QVERIFY(c.DropIndex(QStringLiteral("a")));
    QCOMPARE(ds->IndexName(), QString());
    QCOMPARE(ds->IndexNames(), QStringList{"b"});
    ds->SetIndexName(QStringLiteral("b"));
    // Without a name the call removes "b", which is both the selected index and the last one left.
    QVERIFY(c.DropIndex());
    QVERIFY(ds->IndexNames().isEmpty());
    QCOMPARE(ds->IndexName(), QString());
    c.Clear();
    // The pointer taken before the drops and Clear() still refers to the live data set: it is
    // emptied, not replaced.
    QCOMPARE(ds->RecordCount(), 0);
}

// This main creates no GUI application, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestClientDS)
#include "tst_clientds.moc"
