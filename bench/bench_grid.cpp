// The data grid frame over a large result: time to the first rows shown and
// to the full count, with the rows fetched while idle (as a register opens),
// and the same query fetched at once ("Выбрать все записи").
//
//   bench_grid [ROWS]            (default 100000 rows)
//   bench_grid --shot FILE.png   a picture of the grid over a small fixture
//                                (sort marks, coloured rows, marks, status)
//
// Run under a display (xvfb-run -a bench_grid); the rows live in a new
// embedded database in a temporary folder.
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "GridModelUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMainWindow>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Runs one statement and commits it at once, so each call is its own transaction and a later call
// sees what an earlier one made. The commit is not tried when the statement fails; in either case
// the collected messages go to stderr, one to a line, and the caller gets false.
bool Run(TClassConnectionIB& c, const QString& sql)
{
    if (!c.Execute(sql) || !c.Commit()) {
        fprintf(stderr, "%s\n", c.Errors().JoinMessages(QStringLiteral("\n")).toUtf8().constData());
        return false;
    }
    return true;
}

// Makes the table, then has the server fill it with ids 1 to rows in one block, so no row costs a
// round trip. Every value is computed from the id, which keeps the data the same from run to run.
// Id 10 gives mod 7 = 3, so "Ёлкин 10", num 79190 mod 1000 = 190, born 1950-01-11, colorbrush
// clMoneyGreen (10 mod 5 = 0) and null in the other two colour columns.
bool Fill(TClassConnectionIB& c, int rows)
{
    // The table has to be committed before the block below is compiled, because the block names
    // it; Run does that commit.
    if (!Run(c, QStringLiteral("create table bench_grid (id integer not null primary key, name varchar(60), "
                               "num integer, born date, colorbrush varchar(20), colorbrush_num varchar(20), "
                               "colorfont varchar(20))")))
        return false;
    c.SetParamCheck(false); // ":i" is a variable of the block
    const bool ok =
        Run(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                              "insert into bench_grid values (:i, "
                              "decode(mod(:i, 7), 0, 'Иванов', 1, 'Петров', 2, 'Сидоров', 3, 'Ёлкин', 4, 'Алексеев', "
                              "5, 'Борисов', 'Васильев')"
                              " || ' ' || :i, mod(:i * 7919, 1000), dateadd(mod(:i, 20000) day to date '1950-01-01'), "
                              "decode(mod(:i, 5), 0, 'clMoneyGreen', null), decode(mod(:i, 4), 1, 'clRed', null), "
                              "decode(mod(:i, 6), 2, 'clNavy', null)); i = i + 1; end end")
                   .arg(rows));
    // Parameter checking goes back on whether or not the fill worked, since the caller keeps using
    // this connection; that is why the result is held in ok first.
    c.SetParamCheck(true);
    return ok;
}

// Sets the grid up, sorts and marks it through the same calls a user's clicks would lead to, and
// saves two pictures. The return value becomes the exit code of the program: 1 when the first
// picture cannot be written.
int Shot(TFbDatabase& db, const QString& file)
{
    QMainWindow w;
    // The window is the parent and takes the grid as its central widget, so the grid is deleted
    // with it.
    auto* g = new TFrameEhGrid4DS(&w);
    w.setCentralWidget(g);
    w.setWindowTitle(QStringLiteral("Врачи участков"));
    w.resize(760, 420);
    g->SetCaption(QStringLiteral("Участки и врачи"));
    g->SetConnection(&db);
    g->SetRowColoring(true);
    // "where 1=1" lets further conditions be appended as "and ...", like the one given to
    // SetWhereStatement below. The three colour columns are selected but left out of SetColumns.
    g->SetQueryText(QStringLiteral("select id, name, num, born, colorbrush, colorbrush_num, colorfont "
                                   "from bench_grid where 1=1"));
    g->SetKeyFields({QStringLiteral("id")});
    g->SetColumns({"id", "name", "num", "born"});
    g->SetColumnTitles(
        {QStringLiteral("Код"), QStringLiteral("Врач|ФИО"), QStringLiteral("Врач|Число"), QStringLiteral("Дата")});
    g->SetColumnWidths({60, 240, 120, 110});
    // Binds maxid to 40, so 40 of the 200 rows of the fixture match.
    g->SetWhereStatement(0, QStringLiteral("and id <= :maxid"), {40}, {QStringLiteral("maxid")});
    w.show();
    g->ClickTitle(g->FindColumn(QStringLiteral("num")), false);
    g->ClickTitle(g->FindColumn(QStringLiteral("num")), false); // descending
    g->ClickTitle(g->FindColumn(QStringLiteral("name")), true); // then by name
    g->SetRowSelected(3, true);
    g->SetRowSelected(4, true);
    g->SetCurrentRow(6);
    g->SetCurrentColumn(1);
    g->FrameGrid->setFocus();
    // Handling one event can post others, such as layout and then paint, so several passes are
    // made before the window is grabbed.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QPixmap pm = w.grab();
    if (!pm.save(file)) {
        fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
        return 1;
    }
    // The same with the autofilter row: names starting with "Ал".
    g->SetAutoFilterShown(true);
    g->SetAutoFilterText(g->FindColumn(QStringLiteral("name")), QStringLiteral("Ал*"));
    g->ApplyAutoFilter();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // The second picture lies beside the first: grid.png gives grid-filter.png.
    QString second = file;
    second.replace(QStringLiteral(".png"), QStringLiteral("-filter.png"));
    w.grab().save(second);
    printf("order: %s\nstatus: %s | %s | %s\n", g->OrderBy().toUtf8().constData(),
           g->StatusText(0).toUtf8().constData(), g->StatusText(1).toUtf8().constData(),
           g->StatusText(2).toUtf8().constData());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool shot = args.size() > 2 && args.at(1) == QStringLiteral("--shot");
    // toInt gives 0 for text that is not a number, so "--shot" without a file name ends in the
    // usage message, as does a zero or negative count.
    const int rows = shot ? 200 : (args.size() > 1 ? args.at(1).toInt() : 100000);
    if (rows <= 0) {
        fprintf(stderr, "usage: bench_grid [ROWS] | --shot FILE.png\n");
        return 2;
    }
    // Declared before db, so it is destroyed after it and the folder is removed last.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_grid.gdb"));
    QString error;
    if (!TFbDatabase::CreateDatabase(path, &error)) {
        fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    TFbDatabase db;
    db.SetDatabaseName(path);
    if (!db.Open()) {
        fprintf(stderr, "%s\n", db.LastError().toUtf8().constData());
        return 1;
    }
    int rc = 0;
    {
        // The inner scope ends the life of this connection object, and of the grid below, before
        // db.Close().
        TClassConnectionIB c(&db);
        QElapsedTimer fill;
        fill.start();
        if (!Fill(c, rows))
            return 1;
        if (shot) {
            rc = Shot(db, args.at(2));
        } else {
            printf("rows: %d (filled in %lld ms)\n", rows, qint64(fill.elapsed()));
            TFrameEhGrid4DS g;
            g.SetConnection(&db);
            g.SetRowColoring(true);
            g.SetQueryText(QStringLiteral("select id, name, num, born, colorbrush, colorbrush_num, colorfont "
                                          "from bench_grid where 1=1"));
            g.SetKeyFields({QStringLiteral("id")});
            g.resize(900, 600);
            g.show();
            QApplication::processEvents();
            for (const QString order : {QStringLiteral("id"), QStringLiteral("name desc")}) {
                g.SetOrderBy(order);
                QElapsedTimer t;
                t.start();
                // The count is read straight after the rebuild, before the event loop has had a
                // chance to fetch more rows while idle.
                g.Rebuild(true);
                const int firstRows = g.RecordCount();
                // repaint() paints before it returns, whereas update() would only queue the work
                // and leave it out of the measured time.
                g.repaint(); // the first rows painted
                const qint64 first = t.elapsed();
                // The idle fetching needs a running event loop; this loop supplies it until the
                // grid reports the last row.
                while (!g.AllFetched())
                    QApplication::processEvents();
                const qint64 full = t.elapsed();
                // The rate is rows * 1000 / ms: 100000 rows in 500 ms print as 200000 rows/s. A
                // time of 0 ms prints 0 instead of dividing by it.
                printf("order by %-10s first %5d rows shown after %5lld ms; full count %d after %5lld ms "
                       "(%.0f rows/s)\n",
                       order.toUtf8().constData(), firstRows, first, g.RecordCount(), full,
                       full > 0 ? g.RecordCount() * 1000.0 / full : 0.0);
            }
            // With background fetching off, the rows after the first portion are left to
            // FetchAllRows. The timer keeps running across both, so the second figure includes the
            // first.
            g.SetBackgroundFetch(false);
            g.SetOrderBy(QStringLiteral("id"));
            QElapsedTimer t;
            t.start();
            g.Rebuild(true);
            const qint64 first = t.elapsed();
            g.FetchAllRows();
            QApplication::processEvents();
            printf("fetch all at once: first rows %lld ms, all %d rows %lld ms\n", first, g.RecordCount(),
                   qint64(t.elapsed()));
            QElapsedTimer s;
            s.start();
            g.SelectAllRows();
            printf("select all: %d marked in %lld ms\n", g.SelectedCount(), qint64(s.elapsed()));
            QTemporaryDir out;
            QElapsedTimer x;
            x.start();
            TFrameEhGrid4DS::SetOpenExportedFiles(false);
            const bool exported = g.ExportToFile(out.filePath(QStringLiteral("bench.xlsx")), false);
            printf("export of all rows to .xlsx: %s in %lld ms\n", exported ? "ok" : "FAILED", qint64(x.elapsed()));
        }
    }
    db.Close();
    return rc;
}
