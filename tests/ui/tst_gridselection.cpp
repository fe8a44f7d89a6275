// The marked rows of the data grid without a display: marking, toggling,
// all rows, the row taken when nothing is marked, the rows an action works
// on, the values of the marked rows (under a local filter the rows shown are
// not the dataset's), the texts of a column, and a re-run dropping the marks.
#include "DataSetUnit.h"
#include "GridModelUnit.h"
#include "GridSelectionUnit.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Ten rows: id 1..10, num = id * 10, name "имя <id>".
void Fill(TDataSet& ds)
{
    ds.AddField(QStringLiteral("id"), ftInteger);
    ds.AddField(QStringLiteral("num"), ftInteger);
    ds.AddField(QStringLiteral("name"), ftString, 20);
    ds.Open();
    for (int i = 1; i <= 10; ++i)
        ds.AppendRow({i, i * 10, QStringLiteral("имя %1").arg(i)});
}
} // namespace

class TestGridSelection : public QObject {
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void valuesFollowTheDataSetRows();
};

void TestGridSelection::steps_data()
{
    // Steps: "filter <expr>" (local filter), "mark <row>", "unmark <row>",
    // "toggle <row>", "all", "clear", "ensure <current row>" (the count it
    // gives is checked against ensured), "reset" (the query run again).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("ensured");
    QTest::addColumn<QList<int>>("ids"); // Values("id") of the marked rows

    QTest::newRow("marks come back in row order")
        << QStringList{"mark 7", "mark 2", "mark 5", "mark 2"} << QList<int>{2, 5, 7} << -1 << QList<int>{3, 6, 8};
    QTest::newRow("unmark and toggle") << QStringList{"mark 1", "mark 3", "unmark 1", "toggle 4", "toggle 3"}
                                       << QList<int>{4} << -1 << QList<int>{5};
    QTest::newRow("rows outside are ignored")
        << QStringList{"mark -1", "mark 10", "toggle 99", "mark 0"} << QList<int>{0} << -1 << QList<int>{1};
    QTest::newRow("all rows, then one off")
        << QStringList{"mark 3", "all", "toggle 0"} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << -1
        << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("clear") << QStringList{"all", "clear"} << QList<int>{} << -1 << QList<int>{};
    QTest::newRow("nothing marked: the current row") << QStringList{"ensure 6"} << QList<int>{6} << 1 << QList<int>{7};
    QTest::newRow("nothing marked, none current: the first")
        << QStringList{"ensure -1"} << QList<int>{0} << 1 << QList<int>{1};
    QTest::newRow("marks kept by ensure")
        << QStringList{"mark 8", "mark 9", "ensure 2"} << QList<int>{8, 9} << 2 << QList<int>{9, 10};
    QTest::newRow("a re-run drops the marks")
        << QStringList{"mark 1", "mark 4", "reset"} << QList<int>{} << -1 << QList<int>{};
    // num > 55: ids 6..10 are shown as rows 0..4.
    QTest::newRow("filtered: rows shown, values of the dataset")
        << QStringList{"filter num > 55", "mark 4", "mark 0", "mark 5"} << QList<int>{0, 4} << -1 << QList<int>{6, 10};
    QTest::newRow("filtered: all means all shown")
        << QStringList{"filter num > 55", "all"} << QList<int>{0, 1, 2, 3, 4} << -1 << QList<int>{6, 7, 8, 9, 10};
    QTest::newRow("filtered: ensure on an empty result")
        << QStringList{"filter num > 500", "ensure 0"} << QList<int>{} << 0 << QList<int>{};
}

void TestGridSelection::steps()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, rows);
    QFETCH(int, ensured);
    QFETCH(QList<int>, ids);
    TDataSet ds;
    Fill(ds);
    TGridModel model;
    model.SetDataSet(&ds);
    QItemSelectionModel marks(&model);
    TGridSelection selection(&model, &marks);
    QSignalSpy changed(&selection, &TGridSelection::Changed);
    int gave = -1;
    for (const QString& step : steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("filter"))
            QVERIFY(model.SetFilter(arg));
        else if (verb == QLatin1String("mark"))
            selection.Mark(arg.toInt(), true);
        else if (verb == QLatin1String("unmark"))
            selection.Mark(arg.toInt(), false);
        else if (verb == QLatin1String("toggle"))
            selection.Toggle(arg.toInt());
        else if (verb == QLatin1String("all"))
            selection.MarkAll();
        else if (verb == QLatin1String("clear"))
            selection.Clear();
        else if (verb == QLatin1String("ensure"))
            gave = selection.Ensure(arg.toInt());
        else if (verb == QLatin1String("reset"))
            model.Reset();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    QCOMPARE(selection.Rows(), rows);
    QCOMPARE(selection.Count(), rows.size());
    QCOMPARE(selection.Chosen(true), rows);
    QCOMPARE(selection.Chosen(false).size(), model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(selection.IsMarked(r), rows.contains(r));
    if (ensured >= 0)
        QCOMPARE(gave, ensured);
    QList<int> got;
    for (const QVariantList& v : selection.Values(&ds, {QStringLiteral(" ID ")}))
        got.append(v.value(0).toInt());
    QCOMPARE(got, ids);
    // The texts shown in a column of the marked rows.
    QStringList texts;
    for (int id : ids)
        texts.append(QStringLiteral("имя %1").arg(id));
    QCOMPARE(selection.ColumnTexts(model.ColumnOfField(QStringLiteral("name"))), texts);
    if (!rows.isEmpty())
        QVERIFY(!changed.isEmpty());
}

void TestGridSelection::valuesFollowTheDataSetRows()
{
    TDataSet ds;
    Fill(ds);
    TGridModel model;
    model.SetDataSet(&ds);
    QVERIFY(model.SetFilter(QStringLiteral("num < 35 OR num > 85")));
    QCOMPARE(model.rowCount(), 5); // ids 1, 2, 3, 9, 10
    QItemSelectionModel marks(&model);
    TGridSelection selection(&model, &marks);
    selection.Mark(3, true);
    selection.Mark(1, true);
    // Fields in the order asked, a missing one null.
    const QList<QVariantList> values =
        selection.Values(&ds, {QStringLiteral("name"), QStringLiteral("nothing"), QStringLiteral("num")});
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(0), (QVariantList{QStringLiteral("имя 2"), QVariant(), 20}));
    QCOMPARE(values.at(1), (QVariantList{QStringLiteral("имя 9"), QVariant(), 90}));
    QCOMPARE(
        selection.Text(&ds, {QStringLiteral("id"), QStringLiteral("name")}, QStringLiteral("|"), QStringLiteral(";")),
        QStringLiteral("2|имя 2;9|имя 9"));
    QVERIFY(selection.Values(&ds, {}).isEmpty());
    QVERIFY(selection.Values(nullptr, {QStringLiteral("id")}).isEmpty());
}

QTEST_GUILESS_MAIN(TestGridSelection)
#include "tst_gridselection.moc"
