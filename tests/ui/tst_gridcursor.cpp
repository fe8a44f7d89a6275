// The current cell of the data grid without a display: finding a text from
// the current row (the next one or itself, in one column or all, ignoring
// case, wrapping once), the column kept and taken again after a re-run, and
// rows fetched as far as a move or a search needs.
#include "DataSetUnit.h"
#include "GridCursorUnit.h"
#include "GridFetchUnit.h"
#include "GridModelUnit.h"
#include "TestDatabaseUnit.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

namespace {
// id, name, num
const QList<QVariantList> kRows = {
    {1, QStringLiteral("Борисов"), 30},      {2, QStringLiteral("Алексеев"), 10},
    {3, QStringLiteral("Васильев"), 20},     {4, QStringLiteral("Алексеев"), 40},
    {5, QStringLiteral("O'Brien 100%"), 50}, {6, QStringLiteral("O'Brien 1000"), 60},
};

void Fill(TDataSet& ds)
{
    ds.AddField(QStringLiteral("id"), ftInteger);
    ds.AddField(QStringLiteral("name"), ftString, 20);
    ds.AddField(QStringLiteral("num"), ftInteger);
    ds.Open();
    for (const QVariantList& r : kRows)
        ds.AppendRow(r);
}
} // namespace

class TestGridCursor : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void columnKept();
    void rowsFetchedAsNeeded();
};

void TestGridCursor::find_data()
{
    QTest::addColumn<int>("current"); // row current before (-1 none)
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column"); // -1 any
    QTest::addColumn<bool>("fromNext");
    QTest::addColumn<int>("row"); // -1: not found, the current cell unchanged
    QTest::addColumn<int>("foundColumn");

    QTest::newRow("the next row") << 0 << "алексеев" << -1 << true << 1 << 1;
    QTest::newRow("the current row skipped") << 1 << "алексеев" << -1 << true << 3 << 1;
    QTest::newRow("the current row itself") << 1 << "алексеев" << -1 << false << 1 << 1;
    QTest::newRow("wraps to the first") << 3 << "алексеев" << -1 << true << 1 << 1;
    QTest::newRow("wraps back to the current") << 0 << "БОРИСОВ" << -1 << true << 0 << 1;
    QTest::newRow("none current: from the first") << -1 << "борисов" << -1 << true << 0 << 1;
    QTest::newRow("a part of a cell") << 0 << "rien 10" << -1 << true << 4 << 1;
    QTest::newRow("any column: the first cell") << 0 << "0" << -1 << true << 1 << 2;
    QTest::newRow("in one column only") << 0 << "1" << 0 << true << 0 << 0; // wraps to id 1
    QTest::newRow("in one column: a number") << 0 << "60" << 2 << true << 5 << 2;
    QTest::newRow("not in that column") << 0 << "алексеев" << 2 << true << -1 << -1;
    QTest::newRow("not anywhere") << 2 << "петров" << -1 << true << -1 << -1;
    QTest::newRow("an empty text") << 2 << "" << -1 << true << -1 << -1;
}

void TestGridCursor::find()
{
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(bool, fromNext);
    QFETCH(int, row);
    QFETCH(int, foundColumn);
    TDataSet ds;
    Fill(ds);
    TGridModel model;
    model.SetDataSet(&ds);
    QItemSelectionModel selection(&model);
    TGridCursor cursor(&model, &selection);
    if (current >= 0)
        QVERIFY(cursor.SetRow(current));
    const int rowBefore = cursor.Row();
    const int columnBefore = cursor.Column();
    QSignalSpy shown(&cursor, &TGridCursor::ShowWanted);
    QCOMPARE(cursor.Find(text, column, fromNext), row >= 0);
    if (row >= 0) {
        QCOMPARE(cursor.Row(), row);
        QCOMPARE(cursor.Column(), foundColumn);
        QVERIFY(!shown.isEmpty());
    } else {
        QCOMPARE(cursor.Row(), rowBefore);
        QCOMPARE(cursor.Column(), columnBefore);
    }
}

void TestGridCursor::columnKept()
{
    TDataSet ds;
    Fill(ds);
    TGridModel model;
    model.SetDataSet(&ds);
    QItemSelectionModel selection(&model);
    TGridCursor cursor(&model, &selection);
    QCOMPARE(cursor.Row(), -1);
    QVERIFY(!cursor.SetRow(6));
    QVERIFY(!cursor.SetRow(-1));
    cursor.SetColumn(2); // no row current: ignored
    QCOMPARE(cursor.Column(), -1);
    QVERIFY(cursor.SetRow(2));
    QCOMPARE(cursor.Column(), 0);
    cursor.SetColumn(2);
    cursor.SetColumn(7); // outside: ignored
    QVERIFY(cursor.SetRow(4));
    QCOMPARE(cursor.Column(), 2);
    // A re-run empties the current cell; the next row current takes the
    // column again, unless the new result has fewer columns.
    model.Reset();
    QCOMPARE(cursor.Row(), -1);
    QVERIFY(cursor.SetRow(1));
    QCOMPARE(cursor.Column(), 2);
    model.SetColumns({QStringLiteral("name")});
    QVERIFY(cursor.SetRow(0));
    QCOMPARE(cursor.Column(), 0);
}

void TestGridCursor::rowsFetchedAsNeeded()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY(db.Exec("create table tst_cursor (id integer not null primary key, txt varchar(20))"));
    TClassConnectionIB* c = db.Connection();
    c->SetParamCheck(false);
    QVERIFY(c->Execute("execute block as declare i integer = 1; begin while (i <= 2000) do begin "
                       "insert into tst_cursor values (:i, 'строка ' || :i); i = i + 1; end end"));
    QVERIFY(c->Commit());
    c->SetParamCheck(true);
    TGridModel model;
    model.SetFetchChunk(100);
    TGridFetcher fetch(&model);
    QVERIFY(fetch.SetConnection(db.Database()));
    fetch.SetBackground(false);
    fetch.SetInitialRows(10);
    QVERIFY(fetch.Execute(QStringLiteral("select id, txt from tst_cursor order by id"), {}));
    fetch.ShowFirstRows();
    QItemSelectionModel selection(&model);
    TGridCursor cursor(&model, &selection);
    QVERIFY(model.rowCount() < 100);
    QVERIFY(cursor.SetRow(450));
    QCOMPARE(model.CellText(cursor.Row(), 0), QStringLiteral("451"));
    QVERIFY(model.rowCount() < 2000);
    // A search goes on past the rows fetched; it wraps once the last is read.
    QVERIFY(cursor.Find(QStringLiteral("строка 1999"), 1));
    QCOMPARE(cursor.Row(), 1998);
    QVERIFY(cursor.Find(QStringLiteral("строка 19"), 1));
    QCOMPARE(cursor.Row(), 18); // "строка 19" after wrapping
    QVERIFY(!cursor.SetRow(2000));
    QCOMPARE(model.rowCount(), 2000);
}

QTEST_GUILESS_MAIN(TestGridCursor)
#include "tst_gridcursor.moc"
