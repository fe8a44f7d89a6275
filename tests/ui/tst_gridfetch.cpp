// Running the grid's query and fetching its rows into the model, without a
// display, over a real database: the row found again by its key after a
// re-run (another order, rows beyond the first ones, the row gone or changed,
// a local filter, a result without the key), the rest of the rows fetched
// while idle, failures, statements run per key, an in-memory dataset.
#include "ClassConnectionBaseUnit.h"
#include "DataSetUnit.h"
#include "GridFetchUnit.h"
#include "GridModelUnit.h"
#include "TestDatabaseUnit.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const int kRows = 3000;
const char* kSelect = "select id, name, num from tst_fetch where 1=1";

// The row of the dataset whose id is given (-1 none among the rows held).
int DataSetRowOfId(TDataSet* ds, int id)
{
    const int col = ds->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->Value(r, col).toInt() == id)
            return r;
    return -1;
}
} // namespace

class TestGridFetch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keptByKey_data();
    void keptByKey();
    void restOfTheRowsWhileIdle();
    void failureAndExecForKeys();
    void inMemoryDataSet();

private:
    std::unique_ptr<TTestDatabase> Db;
};

void TestGridFetch::initTestCase()
{
    Db = std::make_unique<TTestDatabase>();
    QVERIFY2(Db->IsValid(), qPrintable(Db->Error()));
    QVERIFY(Db->Exec("create table tst_fetch (id integer not null primary key, name varchar(20), num integer)"));
}

void TestGridFetch::init()
{
    // Every case starts from the same rows: id 1..3000, num = id, name "n<id mod 7>".
    QVERIFY(Db->Exec("delete from tst_fetch"));
    TClassConnectionIB* c = Db->Connection();
    c->SetParamCheck(false);
    QVERIFY2(c->Execute(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                       "insert into tst_fetch values (:i, 'n' || mod(:i, 7), :i); i = i + 1; end end")
                            .arg(kRows)),
             qPrintable(c->Errors().JoinMessages()));
    QVERIFY(c->Commit());
    c->SetParamCheck(true);
}

void TestGridFetch::keptByKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("id"); // the row remembered in the first run (order by id)
    QTest::addColumn<QString>("change"); // run between the two runs
    QTest::addColumn<QString>("second"); // the where part and order of the second run
    QTest::addColumn<QString>("filter"); // the local filter after the second run
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("row"); // the row shown expected (-1: any)

    QTest::newRow("same order") << QStringList{"id"} << 40 << ""
                                << " order by id"
                                << "" << true << 39;
    QTest::newRow("other order") << QStringList{"id"} << 40 << ""
                                 << " order by num desc"
                                 << "" << true << kRows - 40;
    QTest::newRow("a row inserted before it") << QStringList{"id"} << 40 << "insert into tst_fetch values (0, 'n0', 0)"
                                              << " order by id"
                                              << "" << true << 40;
    QTest::newRow("the row gone") << QStringList{"id"} << 40 << "delete from tst_fetch where id = 40"
                                  << " order by id"
                                  << "" << false << -1;
    QTest::newRow("two key fields") << QStringList{" name ", "ID"} << 40 << ""
                                    << " order by num desc"
                                    << "" << true << kRows - 40;
    QTest::newRow("a key field changed") << QStringList{"name", "id"} << 40
                                         << "update tst_fetch set name = 'другое' where id = 40"
                                         << " order by id"
                                         << "" << false << -1;
    QTest::newRow("shown under a filter") << QStringList{"id"} << 40 << ""
                                          << " order by id"
                                          << "num > 30" << true << 9;
    QTest::newRow("hidden by a filter") << QStringList{"id"} << 40 << ""
                                        << " order by id"
                                        << "num > 50" << false << -1;
    QTest::newRow("a result without the key") << QStringList{"id"} << 40 << ""
                                              << "__select name, num from tst_fetch order by num"
                                              << "" << false << -1;
}

void TestGridFetch::keptByKey()
{
    QFETCH(QStringList, keys);
    QFETCH(int, id);
    QFETCH(QString, change);
    QFETCH(QString, second);
    QFETCH(QString, filter);
    QFETCH(bool, found);
    QFETCH(int, row);
    TGridModel model;
    TGridFetcher fetch(&model);
    QVERIFY(fetch.SetConnection(Db->Database()));
    QVERIFY(fetch.Kind() != 0);
    fetch.SetBackground(false);
    fetch.SetInitialRows(100);
    fetch.SetKeyFields(keys);
    QString message;
    QVERIFY2(fetch.Execute(QString::fromLatin1(kSelect) + QStringLiteral(" order by id"), {}, &message),
             qPrintable(message));
    fetch.ShowFirstRows();
    QVERIFY(model.rowCount() >= 100);
    QVERIFY(model.rowCount() < kRows); // the rest is left for later
    fetch.RememberRow(DataSetRowOfId(fetch.DataSet(), id));
    QCOMPARE(fetch.KeyValues().size(), keys.size());
    fetch.Close();
    QCOMPARE(model.rowCount(), 0);
    if (!change.isEmpty())
        QVERIFY2(Db->Exec(change), qPrintable(Db->Error()));
    const QString sql = second.startsWith(QLatin1String("__")) ? second.mid(2) : QString::fromLatin1(kSelect) + second;
    QVERIFY2(fetch.Execute(sql, {}, &message), qPrintable(message));
    fetch.ShowFirstRows();
    if (!filter.isEmpty())
        QVERIFY(model.SetFilter(filter));
    const int got = fetch.FindKeyRow();
    QCOMPARE(got >= 0, found);
    if (row >= 0)
        QCOMPARE(got, row);
    if (found) {
        QVERIFY(got < model.rowCount()); // fetched as far as needed and shown
        QCOMPARE(model.CellValue(got, model.ColumnOfField(QStringLiteral("id"))).toInt(), id);
    }
}

void TestGridFetch::restOfTheRowsWhileIdle()
{
    TGridModel model;
    TGridFetcher fetch(&model);
    QVERIFY(fetch.SetConnection(Db->Database()));
    fetch.SetInitialRows(50);
    fetch.SetBackground(false);
    QVERIFY(fetch.Execute(QString::fromLatin1(kSelect), {}));
    fetch.ShowFirstRows();
    QCOMPARE(model.rowCount(), 50);
    fetch.NoteComplete();
    QVERIFY(!fetch.AllFetched());
    // Without the idle fetching nothing more arrives.
    fetch.StartBackground();
    QVERIFY(!fetch.Fetching());
    QTest::qWait(30);
    QCOMPARE(model.rowCount(), 50);
    // With it, the rest arrives in slices and the end is told once.
    QSignalSpy arrived(&fetch, &TGridFetcher::RowsArrived);
    QSignalSpy completed(&fetch, &TGridFetcher::Completed);
    fetch.SetBackground(true);
    QVERIFY(fetch.Fetching());
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20000);
    QVERIFY(!arrived.isEmpty());
    QVERIFY(!fetch.Fetching());
    QCOMPARE(model.rowCount(), kRows);
    fetch.NoteComplete();
    QVERIFY(fetch.AllFetched());
    // A re-run starts over; FetchAll brings everything at once.
    fetch.Close();
    fetch.SetBackground(false);
    fetch.SetAllFetched(false);
    QVERIFY(fetch.Execute(QString::fromLatin1(kSelect), {}));
    fetch.ShowFirstRows();
    QCOMPARE(model.rowCount(), 50);
    fetch.FetchAll();
    QCOMPARE(model.rowCount(), kRows);
    QVERIFY(fetch.AllFetched());
}

void TestGridFetch::failureAndExecForKeys()
{
    TGridModel model;
    TGridFetcher fetch(&model);
    QString message;
    QVERIFY(!fetch.Execute(QString::fromLatin1(kSelect), {}, &message));
    QCOMPARE(message, QStringLiteral("Не задано подключение."));
    QVERIFY(fetch.SetConnection(Db->Database()));
    QVERIFY(!fetch.Execute(QStringLiteral("select nothing from tst_fetch"), {}, &message));
    QVERIFY(message.contains(QStringLiteral("NOTHING"), Qt::CaseInsensitive));
    fetch.Abandon();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!fetch.HasData());
    // Values bound by name; a name the statement lacks is left out.
    const TGridFetcher::TBindings bindings{{QStringLiteral("lo"), 10}, {QStringLiteral("unused"), 1}};
    QVERIFY2(fetch.Execute(QString::fromLatin1(kSelect) + QStringLiteral(" and id <= :lo"), bindings, &message),
             qPrintable(message));
    fetch.ShowFirstRows();
    QCOMPARE(model.rowCount(), 10);
    QCOMPARE(fetch.FieldsOf(QStringLiteral("select id, name, num as colorbrush from tst_fetch"), {}),
             (QStringList{"ID", "NAME"}));
    // Per key: every statement with the key's values; stops at the first failure.
    fetch.SetKeyFields({QStringLiteral("id")});
    QString error;
    QCOMPARE(fetch.ExecForKeys({{3}, {5}}, {QStringLiteral("update tst_fetch set num = -num where id = :id")}, &error),
             2);
    QVERIFY(error.isEmpty());
    QCOMPARE(fetch.ExecForKeys({{7}, {8}},
                               {QStringLiteral("update tst_fetch set num = 0 where id = :id"),
                                QStringLiteral("update tst_fetch set nothing = 0 where id = :id")},
                               &error),
             1);
    QVERIFY(!error.isEmpty());
    QVERIFY(fetch.Main()->Rollback());
}

void TestGridFetch::inMemoryDataSet()
{
    TDataSet ds;
    ds.AddField(QStringLiteral("code"), ftInteger);
    ds.Open();
    for (int i = 1; i <= 5; ++i)
        ds.AppendRow({i * 11});
    ds.MoveTo(3);
    TGridModel model;
    TGridFetcher fetch(&model);
    QVERIFY(fetch.SetConnection(&ds));
    QCOMPARE(fetch.Kind(), 0);
    QVERIFY(fetch.Execute(QString(), {}));
    fetch.ShowFirstRows();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(fetch.FieldsOf(QString(), {}), QStringList{"code"});
    fetch.SetKeyFields({QStringLiteral("code")});
    fetch.RememberRow(-1); // the cursor row
    QCOMPARE(fetch.KeyValues(), QStringList{"44"});
    // Held: the cursor row does not overwrite the values set.
    QVERIFY(fetch.SetKeyValues({QStringLiteral("22")}));
    QVERIFY(!fetch.SetKeyValues({QStringLiteral("22"), QStringLiteral("x")}));
    fetch.HoldKeys(true);
    fetch.RememberRow(-1);
    fetch.HoldKeys(false);
    QCOMPARE(fetch.FindKeyRow(), 1);
    fetch.Close(); // the owner's dataset stays open
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 5);
}

QTEST_GUILESS_MAIN(TestGridFetch)
#include "tst_gridfetch.moc"
