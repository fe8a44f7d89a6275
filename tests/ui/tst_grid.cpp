// The data grid frame over a real database: composing the statement (filter,
// owner's conditions, placeholder, order from title clicks), keeping the
// current row, marks and the selected count, copying, row colours, bound
// filter values, failures, incremental fetching.
#include "ClassCFDateUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "GridModelUnit.h"
#include "GridViewUnit.h"
#include "ScreenShotUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <QtTest>

namespace {
// The "where 1=1" tail gives a condition that starts with "and" something to follow, even when it
// is the first one. The colour columns are selected for colours(): colorbrush and colorfont speak
// for the whole row, colorbrush_num and colorfont_name for one cell.
const char* kBase =
    "select id, name, num, colorbrush, colorfont, colorbrush_num, colorfont_name from tst_grid where 1=1";

// One database with the six-row table tst_grid, shared by the tests that go through F. Ok stays
// false if the database can't be used or a statement fails, and Error then holds the text that
// initTestCase reports. A test that changes rows has to undo it, since later tests count on these
// exact values.
struct TFixture {
    TTestDatabase Db;
    bool Ok = false;
    QString Error;
    TFixture()
    {
        if (!Db.IsValid()) {
            Error = Db.Error();
            return;
        }
        Ok = Db.Exec("create table tst_grid (id integer not null primary key, name varchar(40), num integer, "
                     "colorbrush varchar(20), colorfont varchar(20), colorbrush_num varchar(20), "
                     "colorfont_name varchar(20))");
        // The values are chosen for the cases below. Ids 2 and 4 share a name, which gives a tie
        // for sorting and a second hit for searching. The two O'Brien names differ only in the
        // last character, for quotes and wildcards. The order by num differs from the order by id.
        // The colour columns hold null, an empty string, an unknown word and valid colours.
        const QList<QVariantList> rows = {
            {1, QStringLiteral("Борисов"), 30, QVariant(), QVariant(), QVariant(), QVariant()},
            {2, QStringLiteral("Алексеев"), 10, QStringLiteral("clMoneyGreen"), QVariant(), QStringLiteral("clRed"),
             QVariant()},
            {3, QStringLiteral("Васильев"), 20, QVariant(), QStringLiteral("clNavy"), QVariant(),
             QStringLiteral("$0000FF")},
            {4, QStringLiteral("Алексеев"), 40, QStringLiteral("неизвестный"), QVariant(), QVariant(), QVariant()},
            {5, QStringLiteral("O'Brien 100%"), 50, QString(), QVariant(), QVariant(), QVariant()},
            {6, QStringLiteral("O'Brien 1000"), 60, QVariant(), QVariant(), QVariant(), QVariant()},
        };
        // After the first failed insert the && skips the rest, so a partly filled table can't end
        // with Ok true.
        for (const QVariantList& r : rows)
            Ok = Ok && Db.Exec("insert into tst_grid values (:id, :name, :num, :cb, :cf, :cbn, :cfn)", r,
                               {"id", "name", "num", "cb", "cf", "cbn", "cfn"});
        if (!Ok)
            Error = Db.Error();
    }
};

// Gives the ids in the order the grid shows them. It walks RecordCount() rows, which during
// incremental fetching means only those fetched so far.
QList<int> Ids(TFrameEhGrid4DS& g)
{
    QList<int> ids;
    // Looked up on each call, because the set of columns differs between tests.
    const int col = g.FindColumn(QStringLiteral("id"));
    for (int r = 0; r < g.RecordCount(); ++r)
        ids.append(g.Model()->CellValue(r, col).toInt());
    return ids;
}

// Names the current record by its id and not by its row number, so a test can tell whether the
// same record stayed current after the rows moved.
int CurrentId(TFrameEhGrid4DS& g)
{
    return g.Model()->CellValue(g.CurrentRow(), g.FindColumn(QStringLiteral("id"))).toInt();
}

// Gives the frame its connection, statement and key but doesn't open it. The test does that itself
// with Rebuild or OpenAtKey, or by setting a condition that runs the statement.
void Setup(TFrameEhGrid4DS& g, TFixture& f, const QStringList& columns = {})
{
    g.SetConnection(f.Db.Database());
    g.SetQueryText(QString::fromLatin1(kBase));
    g.SetKeyFields({QStringLiteral("id")});
    // An empty list isn't passed on, because SetColumns({}) has a meaning of its own: it learns
    // the columns from the base text, see columnsTitlesWidths.
    if (!columns.isEmpty())
        g.SetColumns(columns);
    g.resize(600, 300);
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the test of the same name. Each test makes its own frames, so only the database
// and the dialog service carry state from one test to the next.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void composition_data();
    void composition();
    void sortByTitles_data();
    void sortByTitles();
    void titleClickThroughHeader();
    void currentRowKept();
    void openAtKey();
    void marking();
    void copy();
    void selectedTextAndExec();
    void colours();
    void boundFilterValues_data();
    void boundFilterValues();
    void queryFailure();
    void columnsTitlesWidths();
    void limitWidthRejects_data();
    void limitWidthRejects();
    void incrementalFetch();
    void statusAndButtons();
    void autoFilter();
    void inMemoryDataSet();
    void findAndMenu();
    void assignClearAndTools();

private:
    // Created in initTestCase and deleted in cleanupTestCase. Frames live inside the test
    // functions, so they are gone before their database is.
    TFixture* F = nullptr;
    // Collects the message boxes in Boxes in place of a user. The list outlives a test, so a test
    // that counts boxes has to clear it first.
    TScriptedDialogService* Dialogs = nullptr;
};

// If the fixture check fails, the function returns at once, Dialogs stays null and Qt Test skips
// the test functions.
void TestGrid::initTestCase()
{
    F = new TFixture;
    QVERIFY2(F->Ok, qPrintable(F->Error));
    Dialogs = new TScriptedDialogService;
}

// Also runs after a failed initTestCase. Dialogs may be null then, which delete accepts.
void TestGrid::cleanupTestCase()
{
    delete Dialogs;
    delete F;
}

// The expected texts are exact down to the blanks. Each condition is wrapped in one blank on
// either side, so two in a row are parted by two: " and num > 15 " followed by " and id < 6 ".
void TestGrid::composition_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("appended") << QString() << "select id, name from tst_grid where 1=1"
                              << "select id, name from tst_grid where 1=1 and num > 15  and id < 6  order by name";
    // With a group by in the statement the conditions can't go at the end. They take the place of
    // the placeholder, while the order still goes last.
    QTest::newRow("placeholder before group by")
        << ":wherereplace:"
        << "select name, count(*) c from tst_grid where 1=1 :wherereplace: group by name"
        << "select name, count(*) c from tst_grid where 1=1  and num > 15  and id < 6  group by name order by name";
}

// Checks the composed text, then runs it on real rows. The filter comes before the owner's
// conditions although it is set last.
void TestGrid::composition()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    TFrameEhGrid4DS g;
    g.SetConnection(F->Db.Database());
    g.SetWherePlaceholder(placeholder);
    g.SetQueryText(base);
    // Keeps the setters that follow from running a half-composed statement. SetWhereFilter runs it
    // regardless.
    g.AutoReRun = false;
    // Entry 1 is set while entry 0 doesn't exist yet. The gap adds no text, as the next comparison
    // shows.
    g.SetWhereStatement(1, QStringLiteral("and id < 6"));
    QCOMPARE(g.WhereStatementAll(), QStringLiteral(" and id < 6 "));
    g.SetOrderBy(QStringLiteral("name"));
    g.SetWhereFilter(QStringLiteral("and num > 15")); // runs
    QCOMPARE(g.SQLText(), expected);
    QVERIFY2(g.LastError().isEmpty(), qPrintable(g.ErrorDetails()));
    // Ids 1, 3, 4, 5; grouped: four different names.
    QCOMPARE(g.RecordCount(), 4);
    // Clearing an entry leaves the others; -1 truncates.
    g.SetWhereStatement(0, QStringLiteral(" and 1=1 "));
    // Index 7 is past the end and is passed over. The list is spelled out as QList<int> to part
    // this call from the one below that takes a single number.
    g.ClearWhereStatements(QList<int>{0, 7});
    QCOMPARE(g.WhereStatementAll(), QStringLiteral(" and id < 6 "));
    g.ClearWhereStatements(-1);
    QCOMPARE(g.WhereStatementCount(), 0);
}

// The clicks are replayed one by one and only the final order is compared. The ids follow from the
// fixture: num is 10 for id 2, 20 for id 3 and 30 for id 1, so ascending order starts 2, 3, 1.
void TestGrid::sortByTitles_data()
{
    QTest::addColumn<bool>("explicitColumns");
    QTest::addColumn<QStringList>("clicks"); // "name", "+num" (Ctrl+click)
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one click ascending") << false << QStringList{"num"} << " order by NUM"
                                         << QList<int>{2, 3, 1, 4, 5, 6};
    QTest::newRow("second click descending")
        << false << QStringList{"num", "num"} << " order by NUM desc" << QList<int>{6, 5, 4, 1, 3, 2};
    // The second click on name turns it descending, then Ctrl adds num. Ids 2 and 4 have the same
    // name, so num decides (10 before 40). Of the O'Brien names 1000 comes before 100%, since "0"
    // sorts after "%".
    QTest::newRow("two columns in click order")
        << false << QStringList{"name", "name", "+num"} << " order by NAME desc, NUM" << QList<int>{3, 1, 2, 4, 6, 5};
    // Without Ctrl the earlier columns are dropped, so name and num leave no trace in the order.
    QTest::newRow("plain click starts over")
        << false << QStringList{"name", "+num", "id"} << " order by ID" << QList<int>{1, 2, 3, 4, 5, 6};
    // With an explicit list the order refers to places in that list: of id, name, num the third is
    // num and the second is name.
    QTest::newRow("explicit columns give positions")
        << true << QStringList{"num", "num", "+name"} << " order by 3 desc, 2" << QList<int>{6, 5, 4, 1, 3, 2};
}

// Calls ClickTitle directly, without mouse events; titleClickThroughHeader covers the way through
// the header.
void TestGrid::sortByTitles()
{
    QFETCH(bool, explicitColumns);
    QFETCH(QStringList, clicks);
    QFETCH(QString, orderBy);
    QFETCH(QList<int>, ids);
    TFrameEhGrid4DS g;
    Setup(g, *F, explicitColumns ? QStringList{"id", "name", "num"} : QStringList{});
    QVERIFY(g.Rebuild(true));
    for (const QString& c : clicks) {
        // A leading plus stands for a held Ctrl and is cut off before the column is looked up.
        const bool add = c.startsWith(QLatin1Char('+'));
        g.ClickTitle(g.FindColumn(add ? c.mid(1) : c), add);
    }
    QCOMPARE(g.OrderBy(), orderBy);
    // The order text brings its own leading blank, so it can be put straight after the statement.
    QVERIFY(g.SQLText().endsWith(orderBy));
    QCOMPARE(Ids(g), ids);
    // The marks the titles show.
    bool desc = false;
    const QString last = clicks.last().startsWith(QLatin1Char('+')) ? clicks.last().mid(1) : clicks.last();
    QVERIFY(g.SortMarkOf(g.FindColumn(last), &desc) > 0);
}

// The same sorting as in sortByTitles, but driven by real mouse events on the header, and then the
// marks the header was given.
void TestGrid::titleClickThroughHeader()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    g.show();
    // The click points are taken from section positions and sizes, so the window has to be laid
    // out and on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.Rebuild(true));
    QHeaderView* h = g.FrameGrid->horizontalHeader();
    const int col = g.FindColumn(QStringLiteral("num"));
    // The middle of the title, well away from the section borders, where a press would start
    // resizing the column.
    const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(g.OrderBy(), QStringLiteral(" order by NUM"));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(g.OrderBy(), QStringLiteral(" order by NUM desc"));
    const int idCol = g.FindColumn(QStringLiteral("id"));
    // Ctrl keeps num descending and adds id behind it as the second column.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(h->sectionViewportPosition(idCol) + 5, h->height() / 2));
    QCOMPARE(g.OrderBy(), QStringLiteral(" order by NUM desc, ID"));
    // The titles were told the marks: the arrow and the order of each column.
    auto* header = static_cast<TGridHeader*>(h);
    // Order counts from 1 in the sequence of the sorted columns; 0 means the column isn't part of
    // the order.
    QCOMPARE(header->MarkOf(col).Order, 1);
    QVERIFY(header->MarkOf(col).Desc);
    QCOMPARE(header->MarkOf(idCol).Order, 2);
    QVERIFY(!header->MarkOf(idCol).Desc);
    QCOMPARE(header->MarkOf(g.FindColumn(QStringLiteral("name"))).Order, 0);
    Shot(&g, QStringLiteral("grid_sort_marks"));
}

// After a re-run the frame looks for the record by its key and not by its row number. Id 3 sits in
// row 2 at first and in row 1 once sorted by num, and it has to stay current.
void TestGrid::currentRowKept()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    QVERIFY(g.Rebuild(true));
    QVERIFY(g.SetCurrentRow(2));
    QCOMPARE(CurrentId(g), 3);
    g.ClickTitle(g.FindColumn(QStringLiteral("num")), false); // re-run in another order
    QCOMPARE(Ids(g), (QList<int>{2, 3, 1, 4, 5, 6}));
    QCOMPARE(CurrentId(g), 3);
    QCOMPARE(g.CurrentRow(), 1);
    QCOMPARE(g.DataSet()->FieldByName(QStringLiteral("id")).AsInteger(), 3); // the cursor follows
    // The row is gone: the first row is current.
    g.SetWhereStatement(0, QStringLiteral("and id <> 3"));
    // Setting the condition was enough to run the statement again. Without id 3 the rows by num
    // are 2, 1, 4, 5, 6, so row 0 is id 2.
    QCOMPARE(g.CurrentRow(), 0);
    QCOMPARE(CurrentId(g), 2);
}

// Opens the statement and goes to the record with the given key. The values come as text, one for
// each key field and in the same order.
void TestGrid::openAtKey()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    QVERIFY(!g.OpenAtKey({"5", "6"})); // two values for one key field
    // Nothing has been opened yet; OpenAtKey does it by itself.
    QVERIFY(g.OpenAtKey({"5"}));
    QCOMPARE(CurrentId(g), 5);
    QCOMPARE(g.KeyFieldListText(), QStringLiteral("ID"));
    // The blanks around the name are trimmed, and the list text comes out in upper case, joined by
    // semicolons.
    g.SetKeyFields({" id ", "name"});
    QCOMPARE(g.KeyFieldListText(), QStringLiteral("ID;NAME"));
    QVERIFY(g.OpenAtKey({"4", QStringLiteral("Алексеев")}));
    QCOMPARE(CurrentId(g), 4);
}

// Goes through marking by keyboard, mouse and calls in one sequence. Each step starts from the
// marks and the current row the previous one left, so the order of the steps matters.
void TestGrid::marking()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.Rebuild(true));
    // Key events go to the grid itself, where Space marks a row.
    g.FrameGrid->setFocus();
    QCOMPARE(g.SelectedCount(), 0);
    QTest::keyClick(g.FrameGrid, Qt::Key_Space); // marks row 0, moves to row 1
    QCOMPARE(g.CurrentRow(), 1);
    QTest::keyClick(g.FrameGrid, Qt::Key_Space);
    QCOMPARE(g.SelectedRows(), (QList<int>{0, 1}));
    QCOMPARE(g.StatusText(1), QStringLiteral("Выделено:2"));
    // The first status field shows the current record and the count. Two presses of Space have
    // moved from row 0 to row 2, which is record 3 of 6.
    QVERIFY(g.StatusText(0).startsWith(QStringLiteral("3/6")));
    // Ctrl+click adds and removes single rows.
    QTableView* v = g.FrameGrid;
    // A point just inside the cell of column 1. The positions are asked for at each call, so
    // scrolling between clicks is allowed for.
    auto rowPoint = [v](int row) { return QPoint(v->columnViewportPosition(1) + 5, v->rowViewportPosition(row) + 3); };
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(4));
    QCOMPARE(g.SelectedRows(), (QList<int>{0, 1, 4}));
    // Ctrl+click on a marked row takes the mark away but still makes that row current.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(0));
    QCOMPARE(g.SelectedRows(), (QList<int>{1, 4}));
    QCOMPARE(g.CurrentRow(), 0);
    // A plain click empties the marks; the current row counts as selected then.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(3));
    QCOMPARE(g.SelectedCount(), 0);
    QCOMPARE(g.CurrentRow(), 3);
    QCOMPARE(g.StatusText(1), QStringLiteral("Выделено:0"));
    // A double click (press, release, double click) takes the row.
    QSignalSpy activated(&g, &TFrameEhGrid4DS::RowActivated);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(3));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(3));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toInt(), 3);
    // Nothing is marked, so the current row gets the mark and the count returned is 1.
    QCOMPARE(g.EnsureSelection(), 1);
    QCOMPARE(g.SelectedRows(), QList<int>{3});
    // Select all fetches everything first; Alt+C clears.
    QVERIFY(g.SelectAllRows());
    QCOMPARE(g.SelectedCount(), 6);
    QVERIFY(g.StatusText(2).startsWith(QStringLiteral("Выделение выполнено за ")));
    QTest::keyClick(g.FrameGrid, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(g.SelectedCount(), 0);
    // Ctrl+A has to give the same result as the SelectAllRows call above.
    QTest::keyClick(g.FrameGrid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(g.SelectedCount(), 6);
}

// Checks what reaches the clipboard from one cell, from the marked rows of a column, and from
// blank cells.
void TestGrid::copy()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    // Runs the statement too, so no Rebuild is needed. Rows 0 to 3 are then ids 1, 2, 3 and 5, and
    // the row numbers below count on that.
    g.SetWhereStatement(0, QStringLiteral("and id in (1, 2, 3, 5)"));
    QVERIFY(g.HasData());
    QClipboard* cb = QGuiApplication::clipboard();
    g.SetCurrentRow(1);
    g.SetCurrentColumn(g.FindColumn(QStringLiteral("name")));
    g.CopyCell();
    QCOMPARE(cb->text(), QStringLiteral("Алексеев"));
    g.SetRowSelected(0, true);
    g.SetRowSelected(2, true);
    // Takes the marked rows 0 and 2 and not the current row 1, so the name of id 2 is missing from
    // the result. The values are joined by CR LF.
    g.CopySelectedColumn();
    QCOMPARE(cb->text(), QStringLiteral("Борисов\r\nВасильев"));
    // Only blank cells: the clipboard stays as it was.
    cb->setText(QStringLiteral("прежний"));
    g.ClearSelection();
    g.SetCurrentColumn(g.FindColumn(QStringLiteral("colorbrush"))); // hidden column: not shown
    QCOMPARE(g.FindColumn(QStringLiteral("colorbrush")), -1);
    // A colour column named in the explicit list is shown like the others, so it can be the
    // current column now.
    g.SetColumns({"id", "name", "colorfont"});
    g.Rebuild(true);
    g.SetCurrentColumn(g.FindColumn(QStringLiteral("colorfont")));
    g.SetRowSelected(0, true); // Борисов: no colour
    g.SetRowSelected(1, true); // Алексеев: no colour
    g.CopySelectedColumn();
    QCOMPARE(cb->text(), QStringLiteral("прежний"));
}

// Reads values from the marked rows and runs a statement for each of them, with :id bound from the
// key field of the row.
void TestGrid::selectedTextAndExec()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    QVERIFY(g.Rebuild(true));
    g.SetRowSelected(0, true);
    g.SetRowSelected(2, true);
    // The first separator stands between the fields, the second between the rows.
    QCOMPARE(g.GetSelectedText({"id", "name"}, "|", ","), QStringLiteral("1|Борисов,3|Васильев"));
    const TValueMatrix m = g.GetSelectedValues({"id", "num"});
    QCOMPARE(m.size(), 2);
    // The second marked row is id 3, and the second field asked for is num.
    QCOMPARE(m.at(1).at(1).toInt(), 20);
    QCOMPARE(g.ExecForSelected({"update tst_grid set num = num + 1 where id = :id"}), 2);
    // 30 + 1 for id 1 and 20 + 1 for id 3 make 52.
    QCOMPARE(F->Db.Connection()->QueryValue("select sum(num) from tst_grid where id in (1, 3)").toInt(), 52);
    // Puts the shared table back; later tests rely on the original values of num.
    QVERIFY(F->Db.Connection()->Rollback());
    // A failing statement stops the walk.
    QCOMPARE(g.ExecForSelected({"update tst_grid set nosuch = 1 where id = :id"}), 0);
    // Without key fields there is nothing to bind to the rows. The answer is -1, which differs
    // from the 0 of a statement that failed on the first row.
    TFrameEhGrid4DS nokey;
    nokey.SetConnection(F->Db.Database());
    nokey.SetQueryText(QString::fromLatin1(kBase));
    QVERIFY(nokey.Rebuild(true));
    QCOMPARE(nokey.ExecForSelected({"delete from tst_grid where id = :id"}), -1);
}

// The colour columns steer how the other cells are painted. Model rows count from 0, so row 1 is
// id 2.
void TestGrid::colours()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    QVERIFY(g.Rebuild(true));
    TGridModel* m = g.Model();
    const int nameCol = g.FindColumn(QStringLiteral("name"));
    const int numCol = g.FindColumn(QStringLiteral("num"));
    // The colour columns are not shown.
    QCOMPARE(m->ColumnFields(), (QStringList{"ID", "NAME", "NUM"}));
    // Off by default.
    QVERIFY(!m->data(m->index(1, nameCol), Qt::BackgroundRole).isValid());
    g.SetRowColoring(true);
    QVERIFY(m->HasRowBrush());
    QVERIFY(m->HasRowFont());
    // The part of the name after the prefix says which column is coloured: colorbrush_num colours
    // the cells of num.
    QCOMPARE(m->CellBrushColumns(), QStringList{"NUM"});
    QCOMPARE(m->CellFontColumns(), QStringList{"NAME"});
    auto bg = [m](int row, int col) { return m->data(m->index(row, col), Qt::BackgroundRole).value<QColor>(); };
    auto fg = [m](int row, int col) { return m->data(m->index(row, col), Qt::ForegroundRole).value<QColor>(); };
    // Row 2 (id 2): the whole row clMoneyGreen, the cell of num clRed.
    QCOMPARE(bg(1, nameCol), QColor(192, 220, 192));
    // The cell's own colour wins over the colour of the row.
    QCOMPARE(bg(1, numCol), QColor(255, 0, 0));
    // Row 3: text clNavy, the cell of name "$0000FF" (BBGGRR: red).
    QCOMPARE(fg(2, numCol), QColor(0, 0, 128));
    QCOMPARE(fg(2, nameCol), QColor(255, 0, 0));
    // Not a colour, empty, null: unchanged.
    QVERIFY(!m->data(m->index(3, nameCol), Qt::BackgroundRole).isValid());
    QVERIFY(!m->data(m->index(4, nameCol), Qt::BackgroundRole).isValid());
    QVERIFY(!m->data(m->index(0, nameCol), Qt::BackgroundRole).isValid());
}

// The value travels as a parameter, so a quote or a piece of SQL in it is compared as plain text,
// while like still gives % its meaning.
void TestGrid::boundFilterValues_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("quote") << "and name = :f_name"
                           << "O'Brien 100%" << QList<int>{5};
    // The trailing % stands for any ending, so both "O'Brien 100%" and "O'Brien 1000" match.
    QTest::newRow("wildcard keeps its meaning") << "and name like :f_name"
                                                << "O'Brien 10%" << QList<int>{5, 6};
    // In C++ the doubled backslash is a single one. The pattern is %100\%, any beginning and then
    // 100 with a real percent sign, which only id 5 has.
    QTest::newRow("percent as text with escape") << "and name like :f_name escape '\\'"
                                                 << "%100\\%" << QList<int>{5};
    QTest::newRow("sql text is text") << "and name = :f_name"
                                      << "x' or 1=1 --" << QList<int>{};
    QTest::newRow("starting with") << "and name starting with :f_name"
                                   << "Ал" << QList<int>{2, 4};
}

void TestGrid::boundFilterValues()
{
    QFETCH(QString, condition);
    QFETCH(QString, value);
    QFETCH(QList<int>, ids);
    TFrameEhGrid4DS g;
    Setup(g, *F);
    // The ids are compared as a list, so the row order has to be fixed.
    g.SetOrderBy(QStringLiteral("id"));
    g.SetFilterCondition(condition, {value}, {"f_name"});
    QVERIFY2(g.LastError().isEmpty(), qPrintable(g.ErrorDetails()));
    // The text holds only the parameter name; finding the value in it would mean it had been
    // pasted into the statement.
    QVERIFY(!g.SQLText().contains(value));
    QCOMPARE(Ids(g), ids);
    // A where statement with its own values beside the filter.
    g.SetWhereStatement(0, QStringLiteral("and num >= :w_num"), {55}, {"w_num"});
    // Only id 6 has num of at least 55, so the result is id 6 where the filter had let it through
    // and empty otherwise. Id 5 has 50 and drops out.
    QCOMPARE(Ids(g), ids.contains(6) ? QList<int>{6} : QList<int>{});
}

// Walks a frame through a failure with a message box, a failure without one and a recovery,
// checking the texts, the state colour and the rows after each.
void TestGrid::queryFailure()
{
    Dialogs->Boxes.clear();
    TFrameEhGrid4DS g;
    Setup(g, *F);
    g.SetQueryText(QStringLiteral("select id, nosuch from tst_grid where 1=1"));
    QVERIFY(!g.Rebuild(true));
    QCOMPARE(Dialogs->Boxes.size(), 1);
    QVERIFY(Dialogs->Boxes.first().Text.startsWith(
        QStringLiteral("Ошибка при открытии набора!\r\nФрэйм TFrameEhGrid4DS.\r\n")));
    QVERIFY(!g.HasData());
    QCOMPARE(g.RecordCount(), 0);
    // The colour of a running query stays after a failure; only a query that succeeds changes it
    // to the done colour.
    QCOMPARE(g.StateColor(), TFrameEhGrid4DS::StateRunningColor());
    QCOMPARE(g.StatusText(2), QStringLiteral("ОШИБКА ВЫПОЛЕНИЯ ЗАПРОСА!!!"));
    QVERIFY(g.ErrorDetails().startsWith(
        QStringLiteral("Фрэйм TFrameEhGrid4DS. Ошибка выполения запроса.\r\nDBCGrid.SQLText:\r\nselect id, nosuch")));
    QVERIFY(g.ErrorDetails().contains(QStringLiteral("\r\nFOrderBy:\r\n")));
    // The filter frame's way: no box, the error taken.
    Dialogs->Boxes.clear();
    // With false the caller reports the failure itself and fetches the text with TakeLastError.
    QVERIFY(!g.RunQuery(false));
    QCOMPARE(Dialogs->Boxes.size(), 0);
    QCOMPARE(g.TakeLastError(), QStringLiteral("Фрэйм TFrameEhGrid4DS. Ошибка выполения запроса."));
    // Taking the error also clears it, so a second call gives an empty string.
    QCOMPARE(g.TakeLastError(), QString());
    // And back to a good statement: teal, timing shown.
    g.SetQueryText(QString::fromLatin1(kBase));
    QVERIFY(g.Rebuild(true));
    QCOMPARE(g.StateColor(), TFrameEhGrid4DS::StateDoneColor());
    // The prefix fixes the hours and minutes at zero, so the check holds only for a query that
    // takes less than a minute.
    QVERIFY(g.StatusText(2).startsWith(QStringLiteral("Запрос выполнен за 00:00:")));
}

// Lists of titles and widths have to fit the columns in number or they are refused whole. Later
// steps build on the widths set earlier in the test.
void TestGrid::columnsTitlesWidths()
{
    TFrameEhGrid4DS g;
    Setup(g, *F, {"id", " name ", "num"});
    QVERIFY(g.Rebuild(true));
    QVERIFY(!g.SetColumnTitles({"Код", "ФИО"})); // one too few: nothing changes
    QCOMPARE(g.Model()->Titles(), (QStringList{"id", "name", "num"}));
    QVERIFY(g.SetColumnTitles({"Код", "ФИО", "Врач|Число"}));
    // A bar in a title becomes a line break in the header.
    QCOMPARE(g.Model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Врач\nЧисло"));
    // A single width is the exception to the count rule and applies to each column. Two widths for
    // three columns are refused.
    QVERIFY(g.SetColumnWidths({77}));
    QCOMPARE(g.GetColumnWidths({"id", "name", "num"}), (QList<int>{77, 77, 77}));
    QVERIFY(!g.SetColumnWidths({10, 20}));
    QVERIFY(g.SetColumnWidths({40, 120, 60}));
    // Names are found regardless of case, and the widths come back in the order asked for.
    QCOMPARE(g.GetColumnWidths({"NUM", "name"}), (QList<int>{60, 120}));
    // One unknown name makes the whole answer empty, not just one entry shorter.
    QCOMPARE(g.GetColumnWidths({"num", "nosuch"}), QList<int>{});
    // Widths survive a re-run.
    g.ClickTitle(0, false);
    QCOMPARE(g.GetColumnWidths({"id", "name", "num"}), (QList<int>{40, 120, 60}));
    // A limit only narrows: 40 stays, 120 and 60 become 50.
    QVERIFY(g.LimitColumnWidths(QStringLiteral("50")));
    QCOMPARE(g.GetColumnWidths({"id", "name", "num"}), (QList<int>{40, 50, 50}));
    // A width the user gave (or a fit) stays after re-runs and sorting.
    g.FrameGrid->horizontalHeader()->resizeSection(1, 200);
    QVERIFY(g.OpenQuery(true));
    g.ClickTitle(1, false);
    QCOMPARE(g.GetColumnWidths({"name"}), QList<int>{200});
    // A column is never narrower than its title.
    QVERIFY(g.SetColumnTitles({"Код", "Фамилия, имя и отчество", "Врач|Число"}));
    QVERIFY(g.SetColumnWidths({40, 10, 60}));
    QVERIFY(g.GetColumnWidths({"name"}).first() >= g.FrameGrid->horizontalHeader()->sectionSizeHint(1));
    // Keeps the check above from passing on a tiny size hint: 10 was asked for, and the long title
    // has to bring the column past 100.
    QVERIFY(g.GetColumnWidths({"name"}).first() > 100);
    // An empty list learns the fields of the base text.
    TFrameEhGrid4DS all;
    Setup(all, *F);
    all.SetColumns({});
    QCOMPARE(all.Columns(), (QStringList{"ID", "NAME", "NUM"}));
    // The columns were learned without opening the data set.
    QVERIFY(!all.DataSet()->Active());
}

// Typed text that isn't a positive number.
void TestGrid::limitWidthRejects_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-5";
    QTest::newRow("letters") << "abc";
}

void TestGrid::limitWidthRejects()
{
    QFETCH(QString, typed);
    // The box count below has to start from zero, also between the rows of the table.
    Dialogs->Boxes.clear();
    TFrameEhGrid4DS g;
    Setup(g, *F);
    QVERIFY(g.Rebuild(true));
    QVERIFY(!g.LimitColumnWidths(typed));
    QCOMPARE(Dialogs->Boxes.size(), 1);
    QCOMPARE(Dialogs->Boxes.first().Text, QStringLiteral("Некорректное значение ширины!"));
    QCOMPARE(Dialogs->Boxes.first().Caption, QStringLiteral("Ошибка"));
}

// Uses a database of its own, so the 20000 rows stay out of the shared one. The first part lets
// the event loop bring the rest of the rows, the second switches that off and makes the view ask
// for them.
void TestGrid::incrementalFetch()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY(db.Exec("create table tst_many (id integer not null primary key, txt varchar(20))"));
    TClassConnectionIB* c = db.Connection();
    c->SetParamCheck(false); // ":i" is a variable of the block
    // The block makes the rows inside the server, with one statement in place of 20000.
    QVERIFY2(c->Execute("execute block as declare i integer = 1; begin while (i <= 20000) do begin "
                        "insert into tst_many values (:i, 'строка ' || :i); i = i + 1; end end"),
             qPrintable(c->Errors().JoinMessages()));
    QVERIFY(c->Commit());
    c->SetParamCheck(true);
    TFrameEhGrid4DS g;
    g.SetConnection(db.Database());
    g.SetQueryText(QStringLiteral("select id, txt from tst_many where 1=1"));
    // The first row is compared by its text, so the order has to be fixed.
    g.SetOrderBy(QStringLiteral("id"));
    g.resize(500, 300);
    QVERIFY(g.Rebuild(true));
    // The first rows are there at once, the count is not complete yet.
    QVERIFY(g.RecordCount() > 0);
    QVERIFY(g.RecordCount() < 20000);
    QVERIFY(!g.AllFetched());
    // The dots after the count say that more rows are still to come.
    QVERIFY(g.StatusText(0).endsWith(QStringLiteral("...")));
    QCOMPARE(g.Model()->CellText(0, 1), QStringLiteral("строка 1"));
    // While idle the rest arrives.
    QTRY_VERIFY_WITH_TIMEOUT(g.AllFetched(), 20000);
    QCOMPARE(g.RecordCount(), 20000);
    QCOMPARE(g.StatusText(0), QStringLiteral("1/20000"));
    // Without the idle fetching the view asks for more when it needs it.
    g.SetBackgroundFetch(false);
    QVERIFY(g.Rebuild(true));
    const int first = g.RecordCount();
    QVERIFY(first < 20000);
    // Lets the event loop run for a moment; with idle fetching on, rows could arrive here.
    QTest::qWait(50);
    QCOMPARE(g.RecordCount(), first);
    // The last row is known only once the rest is fetched, so this call brings all 20000 rows and
    // lands on row 19999.
    g.GoLast();
    QCOMPARE(g.RecordCount(), 20000);
    QCOMPARE(g.CurrentRow(), 19999);
    QVERIFY(g.AllFetched());
}

// Starts with a frame that has no connection, then follows the buttons and the status texts
// through opening, moving, messages and refreshing.
void TestGrid::statusAndButtons()
{
    TFrameEhGrid4DS g;
    QVERIFY(!g.TBRecFirst->isEnabled());
    QVERIFY(!g.TBRecLast->isEnabled());
    QCOMPARE(g.TBFetchAll->toolTip(), QStringLiteral("Выбрать все записи"));
    QCOMPARE(g.TBRecNext->toolTip(), QStringLiteral("Перейти на следущую запись"));
    QCOMPARE(g.ActionExportAll->text(), QStringLiteral("Перенести в Excel  все"));
    QCOMPARE(g.ActionExportAll->data().toInt(), 2);
    QCOMPARE(g.ActionClearSelection->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    Setup(g, *F);
    QVERIFY(g.Rebuild(true));
    QVERIFY(g.AllFetched());
    // The six rows are already here, so there is nothing left to fetch.
    QVERIFY(!g.TBFetchAll->isEnabled());
    QVERIFY(!g.TBRecFirst->isEnabled());
    QVERIFY(g.TBRecNext->isEnabled());
    g.GoLast();
    QCOMPARE(g.StatusText(0), QStringLiteral("6/6"));
    QVERIFY(!g.TBRecNext->isEnabled());
    QVERIFY(g.TBRecPrev->isEnabled());
    QVERIFY(g.StatusText(2).startsWith(QStringLiteral("Переход выполнен за ")));
    // A message from the owner replaces the timing text in the third status field.
    g.Notify(QStringLiteral("text"), QStringLiteral("Сообщение владельца"));
    QCOMPARE(g.StatusText(2), QStringLiteral("Сообщение владельца"));
    // Hidden status strip: nothing changes.
    g.SetStatusVisible(false);
    g.Notify(QStringLiteral("TEXT"), QStringLiteral("другое"));
    QCOMPARE(g.StatusText(2), QStringLiteral("Сообщение владельца"));
    g.SetStatusVisible(true);
    QVERIFY(g.RefreshData());
    QVERIFY(g.StatusText(2).startsWith(QStringLiteral("Обновление выполнено за ")));
    // GoLast left row 5 current, and the refresh keeps it.
    QCOMPARE(g.CurrentRow(), 5);
}

// The filter here works on the rows of the data set, apart from the conditions in the SQL text.
// The owner's filter and the one typed under the titles are kept separately and joined.
void TestGrid::autoFilter()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    g.SetOrderBy(QStringLiteral("id"));
    QVERIFY(g.Rebuild(true));
    // Normalizing turns the text to upper case, quoted values included, changes % to * and turns
    // the null tests into comparisons with NULL.
    QCOMPARE(TFrameEhGrid4DS::NormalizeFilter(QStringLiteral("name = 'o''b%' and num is not null or x is null")),
             QStringLiteral("NAME = 'O''B*' AND NUM <> NULL OR X = NULL"));
    // A filter set before the row is shown is kept and joined by AND.
    QVERIFY(g.SetDataSetFilter(QStringLiteral("num > 15")));
    QCOMPARE(Ids(g), (QList<int>{1, 3, 4, 5, 6}));
    g.SetAutoFilterShown(true);
    QVERIFY(g.AutoFilterShown());
    g.SetAutoFilterText(g.FindColumn(QStringLiteral("name")), QStringLiteral("o'brien 10%"));
    QVERIFY(g.ApplyAutoFilter());
    // Typed text without an operator becomes a comparison with the column: the name goes in double
    // quotes, the apostrophe is doubled, and the owner's filter stays in front. Ids 5 and 6 match
    // although they are stored in mixed case.
    QCOMPARE(g.DataSetFilter(), QStringLiteral("num > 15 AND \"NAME\" = 'O''BRIEN 10*'"));
    QCOMPARE(Ids(g), (QList<int>{5, 6}));
    // Emptying the text drops the condition on name, so only the one on num joins the owner's
    // filter.
    g.SetAutoFilterText(g.FindColumn(QStringLiteral("name")), QString());
    // An operator at the start of the text is used as typed. Of the nums above 15, those of ids 4,
    // 5 and 6 are 40 or more.
    g.SetAutoFilterText(g.FindColumn(QStringLiteral("num")), QStringLiteral(">= 40"));
    QVERIFY(g.ApplyAutoFilter());
    QCOMPARE(Ids(g), (QList<int>{4, 5, 6}));
    // The values are sorted and not in row order: id 4 comes first among the rows, yet the Latin
    // name is ahead of its Cyrillic one.
    QCOMPARE(g.AutoFilterValues(g.FindColumn(QStringLiteral("name"))).first(), QStringLiteral("O'Brien 100%"));
    // Hiding the row takes its conditions away and leaves the owner's filter in force.
    g.SetAutoFilterShown(false);
    QCOMPARE(g.DataSetFilter(), QStringLiteral("num > 15"));
    QCOMPARE(Ids(g), (QList<int>{1, 3, 4, 5, 6}));
    g.SetAutoFilterAllowed(false);
    // Once autofiltering isn't allowed, toggling has no effect.
    g.ToggleAutoFilter();
    QVERIFY(!g.AutoFilterShown());
    QVERIFY(!g.TBAutoFilter->isEnabled());
}

// The frame can also show a data set given by the owner, with no SQL at all. Opening by key works
// as usual, refreshing is refused.
void TestGrid::inMemoryDataSet()
{
    // Declared before the frame, so it is destroyed after it and the frame doesn't outlive its
    // data.
    TDataSet ds;
    ds.AddField(QStringLiteral("code"), ftInteger);
    ds.AddField(QStringLiteral("name"), ftString, 20);
    ds.Open();
    ds.AppendRow({7, QStringLiteral("семь")});
    ds.AppendRow({8, QStringLiteral("восемь")});
    ds.First();
    TFrameEhGrid4DS g;
    g.SetConnection(&ds);
    QCOMPARE(g.ConnectionKind(), 0);
    g.SetKeyFields({"code"});
    QVERIFY(g.OpenQuery(false));
    QCOMPARE(g.RecordCount(), 2);
    QVERIFY(g.OpenAtKey({"8"}));
    QCOMPARE(g.CurrentRow(), 1);
    QVERIFY(!g.RefreshData()); // only for a database
    QCOMPARE(ds.RecordCount(), 2); // never closed by the frame
}

// Searches forward through the rows, then drives the menu and the autofilter the way a user would.
void TestGrid::findAndMenu()
{
    TFrameEhGrid4DS g;
    Setup(g, *F);
    g.SetOrderBy(QStringLiteral("id"));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.Rebuild(true));
    // From the row after the current one, wrapping; in one column or all.
    QVERIFY(g.FindText(QStringLiteral("алексеев")));
    QCOMPARE(CurrentId(g), 2);
    // The search starts after the current row, so repeating it goes from id 2 to id 4 and then
    // round the end back to id 2. Case doesn't matter.
    QVERIFY(g.FindText(QStringLiteral("алексеев")));
    QCOMPARE(CurrentId(g), 4);
    QVERIFY(g.FindText(QStringLiteral("алексеев")));
    QCOMPARE(CurrentId(g), 2);
    QVERIFY(!g.FindText(QStringLiteral("алексеев"), g.FindColumn(QStringLiteral("num"))));
    QVERIFY(g.FindText(QStringLiteral("60"), g.FindColumn(QStringLiteral("num"))));
    QCOMPARE(CurrentId(g), 6);
    // The menu in its order, with the check marks of the current state.
    QStringList texts;
    for (QAction* a : g.FramePM->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts,
             (QStringList{"Копировать ячейку", "Копировать выделенный столбец", "Перенести в Excel выделенные",
                          "Перенести в Excel  все", "Выделить все", "Снять выделение", "Подобрать ширину колонок",
                          "Ограничить ширину колонок", "Обновить", "-", "Автофильтр", "Поиск в найденном", "-",
                          "Отобразить панель управления записями", "Отобразить строку состояния"}));
    // isVisible is true only inside a shown window, which is why the test shows the frame first.
    g.ActionShowToolbar->trigger();
    QVERIFY(!g.PanelTool->isVisible());
    g.ActionShowToolbar->trigger();
    QVERIFY(g.PanelTool->isVisible());
    // The autofilter through its cells: typed text and Enter.
    g.TBAutoFilter->click();
    QVERIFY(g.AutoFilterShown());
    // The cells are named by column number; 1 is name.
    auto* cell = g.FrameGrid->horizontalHeader()->findChild<QComboBox*>(QStringLiteral("FilterCell1"));
    QVERIFY(cell);
    QVERIFY(cell->isVisible());
    cell->lineEdit()->setFocus();
    // Plain text without a wildcard is found inside the names too: brien gives both O'Brien rows.
    QTest::keyClicks(cell->lineEdit(), QStringLiteral("brien"));
    QTest::keyClick(cell->lineEdit(), Qt::Key_Return);
    QCOMPARE(Ids(g), (QList<int>{5, 6}));
    g.ActionAutoFilter->trigger();
    QVERIFY(!g.AutoFilterShown());
    // Closing the autofilter brings back the rows it had hidden.
    QCOMPARE(g.RecordCount(), 6);
}

// Copies the settings of one frame to another, clears the copy, and then gives the first frame a
// panel of its owner's.
void TestGrid::assignClearAndTools()
{
    TFrameEhGrid4DS src;
    Setup(src, *F, {"id", "name"});
    src.SetColumnTitles({"Код", "Имя"});
    src.SetColumnWidths({33, 99});
    src.SetRowColoring(true);
    src.SetAutoFilterAllowed(false);
    src.SetCaption(QStringLiteral("Источник"));
    TFrameEhGrid4DS copy;
    copy.Assign(&src);
    // The cast gives both sides of the comparison the same pointer type.
    QCOMPARE(copy.GetConnection(), static_cast<TComponent*>(F->Db.Database()));
    QCOMPARE(copy.QueryText(), src.QueryText());
    QCOMPARE(copy.Columns(), (QStringList{"id", "name"}));
    QCOMPARE(copy.ColumnTitles(), (QStringList{"Код", "Имя"}));
    QCOMPARE(copy.GetKeyFields(), QStringList{"id"});
    QVERIFY(copy.RowColoring());
    QVERIFY(!copy.AutoFilterAllowed());
    QCOMPARE(copy.Caption(), QStringLiteral("Источник"));
    // The copy runs the statement itself; the source frame was never opened.
    QVERIFY(copy.Rebuild(true));
    QCOMPARE(copy.RecordCount(), 6);
    QCOMPARE(copy.GetColumnWidths({"id", "name"}), (QList<int>{33, 99}));
    // Clear forgets everything, the connection included.
    copy.Clear();
    QVERIFY(!copy.GetConnection());
    QVERIFY(!copy.HasData());
    QCOMPARE(copy.RecordCount(), 0);
    QVERIFY(copy.QueryText().isEmpty());
    QVERIFY(copy.GetKeyFields().isEmpty());
    QCOMPARE(copy.KeyFieldCount(), 0);
    QVERIFY(copy.AutoReRun);
    // The owner's strip beside the buttons.
    auto* panel = new QLabel(QStringLiteral("Панель владельца"));
    panel->resize(150, 20);
    // The panel was made without a parent. Moving it into PanelToolEx makes that its Qt parent,
    // which deletes it, so the test doesn't.
    src.SetToolPanel(panel);
    // The frame isn't shown in this test, so isVisible would be false; isHidden tells whether the
    // strip itself was switched off.
    QVERIFY(!src.PanelToolEx->isHidden());
    QCOMPARE(src.PanelToolEx->width(), 150);
    QCOMPARE(panel->parentWidget(), src.PanelToolEx);
    src.SetToolLayout(false);
    // The buttons may take no more than their own preferred width plus 2 pixels.
    QCOMPARE(src.PanelButtons->maximumWidth(), src.PanelButtons->sizeHint().width() + 2);
}

// Supplies main() with the application object that widgets and the clipboard need. The moc output
// is included below because the Q_OBJECT class is declared in a .cpp, so its meta-object code has
// to be compiled together with it.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
