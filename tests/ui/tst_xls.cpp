// Spreadsheet output read back from the written files: the grid export
// (header rows from "|" titles, all or marked rows, autofilter, font), the
// report writer (datasets with tags, formulas only when asked, guard column,
// sheets) and the filling of a template (markers, row bands, moved rows,
// merges and names), with the temporary-name-and-rename rule.
#include "ClassXLSUnit.h"
#include "DataSetUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "GridModelUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"
#include "XlsxTemplateUnit.h"
#include "tst_xlsreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Lists files whose names begin with ".~", the pattern of the temporary names. QDir::Hidden is
// needed because a leading dot hides a file on Unix and entryList would skip it. An empty result
// means no temporary file stayed behind after a save.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
}

// Fills the dataset with values that are awkward to write: a CR LF inside a name, XML special
// characters, texts beginning with "=", an empty text and a null date. AppendRow values go by
// position, in the order the fields are added: ID, NAME, CALC, BORN.
void MakeDataSet(TDataSet& ds)
{
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString, 40);
    ds.AddField(QStringLiteral("CALC"), ftString, 40);
    ds.AddField(QStringLiteral("BORN"), ftDate);
    ds.Open();
    ds.AppendRow({1, QStringLiteral("Иванов\r\nИван"), QStringLiteral("=A2*2"), QDate(1980, 5, 1)});
    ds.AppendRow({2, QStringLiteral("O'Brien & <Co>"), QStringLiteral("=1+1"), QVariant()});
    ds.AppendRow({3, QStringLiteral("=HYPERLINK(\"x\")"), QString(), QDate(2001, 1, 31)});
    ds.First();
}
} // namespace

// The tests share one database, one dialog service and one temporary folder. File names carry the
// data row's value, as in grid_0.xlsx and grid_1.xlsx, so that rows do not overwrite each other's
// output. Because the folder is shared, a Leftovers check on it also sees temporary files left by
// earlier tests.
class TestXls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void gridExport_data();
    void gridExport();
    void gridExportAction();
    void writerDataset_data();
    void writerDataset();
    void writerSheets();
    void templateFill_data();
    void templateFill();
    void templateNamesAndErrors();

private:
    // Created in initTestCase and deleted in cleanupTestCase, as is Dialogs; both are null before
    // that.
    TTestDatabase* Db = nullptr;
    TScriptedDialogService* Dialogs = nullptr;
    // QTemporaryDir removes the folder with its contents when destroyed, so the tests delete no
    // output themselves.
    QTemporaryDir Dir;
};

void TestXls::initTestCase()
{
    // Set before the first export, so that a successful export does not open the file it wrote.
    TFrameEhGrid4DS::SetOpenExportedFiles(false);
    Dialogs = new TScriptedDialogService;
    Db = new TTestDatabase;
    QVERIFY2(Db->IsValid(), qPrintable(Db->Error()));
    QVERIFY(Db->Exec("create table tst_x (id integer not null primary key, fio varchar(40), cnt integer, "
                     "colorbrush varchar(20))"));
    // The names cover quotes, an apostrophe, the letter "Ё" and a text that looks like a formula.
    // They are bound as parameters, so the quotes need no escaping.
    const QStringList names = {"Петров", "O'Brien \"Джон\"", "Ёлкин", "=1+2", "Сидоров"};
    // Ids run from 1 to 5 and cnt from 10 to 50; later checks on cell positions rely on these
    // values.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(Db->Exec("insert into tst_x values (:id, :fio, :cnt, 'clRed')", {i + 1, names[i], (i + 1) * 10},
                         {"id", "fio", "cnt"}));
}

void TestXls::cleanupTestCase()
{
    delete Db;
    delete Dialogs;
}

void TestXls::gridExport_data()
{
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<int>("rows");
    QTest::newRow("all rows") << false << 5;
    QTest::newRow("marked rows") << true << 2;
}

void TestXls::gridExport()
{
    QFETCH(bool, selectedOnly);
    QFETCH(int, rows);
    TFrameEhGrid4DS g;
    g.SetConnection(Db->Database());
    // The query fetches colorbrush, but SetColumns below leaves it out of the shown columns.
    g.SetQueryText(QStringLiteral("select id, fio, cnt, colorbrush from tst_x where 1=1"));
    // A fixed order is needed because the checks below name exact cells: "Ёлкин", id 3, must land
    // in row 5 after two header rows.
    g.SetOrderBy(QStringLiteral("id"));
    g.SetColumns({"id", "fio", "cnt"});
    // "|" splits a title into header levels. The deepest title has two, so the header takes two
    // rows and "Код" spans both.
    QVERIFY(g.SetColumnTitles({"Код", "Врач|ФИО", "Врач|Число"}));
    QVERIFY(g.Rebuild(true));
    // Row numbers start at 0, so rows 1 and 3 are ids 2 and 4. They are marked in both data rows,
    // which also shows that a full export ignores the marks.
    g.SetRowSelected(1, true);
    g.SetRowSelected(3, true);
    const QString file = Dir.filePath(QStringLiteral("grid_%1.xlsx").arg(selectedOnly));
    QVERIFY(g.ExportToFile(file, selectedOnly));
    QVERIFY(g.StatusText(2).startsWith(QStringLiteral("Записи отгружены за ")));
    const TXlsxBook b = ReadXlsx(file);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // Two header rows: "Код" down both, "Врач" across two columns.
    QCOMPARE(b.Text("A1"), QStringLiteral("Код"));
    QCOMPARE(b.Text("B1"), QStringLiteral("Врач"));
    QCOMPARE(b.Text("B2"), QStringLiteral("ФИО"));
    QCOMPARE(b.Text("C2"), QStringLiteral("Число"));
    QVERIFY(b.Merges.contains(QStringLiteral("A1:A2")));
    QVERIFY(b.Merges.contains(QStringLiteral("B1:C1")));
    QCOMPARE(b.MaxCol, 3); // the colour column is not shown, so not written
    QCOMPARE(b.MaxRow, 2 + rows);
    // The filter starts on the lower header row, not the first: A2:C7 for five records, A2:C4 for
    // two marked ones.
    QCOMPARE(b.AutoFilter, QStringLiteral("A2:C%1").arg(2 + rows));
    if (selectedOnly) {
        QCOMPARE(b.Text("B3"), QStringLiteral("O'Brien \"Джон\""));
        QCOMPARE(b.Text("B4"), QStringLiteral("=1+2"));
        QVERIFY(b.Cells.value("B4").Formula.isEmpty()); // a text stays a text
    } else {
        QCOMPARE(b.Text("B3"), QStringLiteral("Петров"));
        QCOMPARE(b.Text("B5"), QStringLiteral("Ёлкин"));
        QCOMPARE(b.Text("C7"), QStringLiteral("50"));
        // In the sheet XML a number cell has no type attribute, while "s" marks an index into the
        // shared strings.
        QCOMPARE(b.Cells.value("C7").Type, QString()); // a number
        QCOMPARE(b.Cells.value("B7").Type, QStringLiteral("s"));
    }
    const QString styles = QString::fromUtf8(b.Parts.value(QStringLiteral("xl/styles.xml")));
    QVERIFY(styles.contains(QStringLiteral("<name val=\"Tahoma\"/>")));
    QVERIFY(styles.contains(QStringLiteral("<sz val=\"8\"/>")));
    QVERIFY(styles.contains(QStringLiteral("FFC0C0C0"))); // the grey of the titles
    QVERIFY(Leftovers(Dir.path()).isEmpty());
}

void TestXls::gridExportAction()
{
    TFrameEhGrid4DS g;
    g.SetConnection(Db->Database());
    // No columns or titles are set here, so there is a single header row holding the field names
    // in upper case.
    g.SetQueryText(QStringLiteral("select id, fio from tst_x where 1=1"));
    QVERIFY(g.Rebuild(true));
    // The name chosen keeps its folder and name, with the .xlsx extension.
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("Выгрузка.xlsx"));
    // The target exists beforehand, so the export has to ask about replacing it; the scripted
    // mbYes below answers.
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The choice ends in .xls while the file is expected under .xlsx. Files and Answers must be
    // filled before the call that uses them up.
    Dialogs->Files = {out.filePath(QStringLiteral("Выгрузка.xls"))};
    Dialogs->Answers = {mbYes};
    QVERIFY(g.ExportToSpreadsheet(false));
    TXlsxBook b = ReadXlsx(target);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // One header row and five records.
    QCOMPARE(b.MaxRow, 6);
    QCOMPARE(b.Text("A1"), QStringLiteral("ID"));
    // A target that cannot be replaced: reported as in use, nothing else left.
    const QString blocked = out.filePath(QStringLiteral("Занят.xlsx"));
    // A folder under the target's name cannot be replaced by a file, yet its parent folder stays
    // writable. This makes the final rename fail rather than the writing.
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!g.ExportToFile(blocked, false));
    QCOMPARE(g.StatusText(2), QStringLiteral("ОШИБКА ПРИ ОТГРУЗКЕ!!! Файл используется."));
    QCOMPARE(g.StateColor(), TFrameEhGrid4DS::StateRunningColor());
    QVERIFY(Leftovers(out.path()).isEmpty());
    // A folder that cannot be written: a failure, the old file kept.
    QVERIFY(!g.ExportToFile(QStringLiteral("/proc/nosuch/x.xlsx"), false));
    // This text lacks the "Файл используется." part, so a folder that cannot be written is told
    // apart from a target that cannot be replaced.
    QCOMPARE(g.StatusText(2), QStringLiteral("ОШИБКА ПРИ ОТГРУЗКЕ!!!"));
    // Cancelled choice: nothing happens.
    Dialogs->Files = {QString()};
    // An empty file name from the dialog service stands for a cancelled choice, and the export
    // returns false.
    QVERIFY(!g.ExportToSpreadsheet(true));
}

void TestXls::writerDataset_data()
{
    QTest::addColumn<QString>("tags");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("formulas");
    QTest::addColumn<bool>("guard");
    QTest::newRow("plain") << "" << false << false << true;
    // The tags are written in mixed case, and NoTruncLast switches the guard column off.
    QTest::newRow("header and formulas") << " [HEADER] [Formula] [NoTruncLast] [bold]" << true << true << false;
}

void TestXls::writerDataset()
{
    QFETCH(QString, tags);
    QFETCH(bool, header);
    QFETCH(bool, formulas);
    QFETCH(bool, guard);
    TDataSet ds;
    MakeDataSet(ds);
    TClassXLS xls;
    QCOMPARE(xls.Version(), QStringLiteral("1.0.0.16"));
    // Row comes before column. The title takes row 1, so the dataset starts at row 2, column 1.
    xls.SetCell(1, 1, QStringLiteral("Отчёт"));
    const int written = xls.WriteDataset(0, &ds, tags, 2, 1);
    // The return value counts the header row too: three records give 4 with a header and 3
    // without.
    QCOMPARE(written, header ? 4 : 3);
    const QString file = Dir.filePath(QStringLiteral("writer_%1.xlsx").arg(header));
    QVERIFY2(xls.SaveAs(file), qPrintable(xls.Errors().JoinMessages()));
    const TXlsxBook b = ReadXlsx(file);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // First row of data: the header, when asked for, takes row 2 and pushes the records down to
    // row 3.
    const int first = header ? 3 : 2;
    if (header)
        QCOMPARE(b.Text("B2"), QStringLiteral("NAME"));
    QCOMPARE(b.Text(QStringLiteral("A%1").arg(first)), QStringLiteral("1"));
    QCOMPARE(b.Text(QStringLiteral("B%1").arg(first)), QStringLiteral("Иванов\nИван")); // "\r" removed
    QCOMPARE(b.Text(QStringLiteral("B%1").arg(first + 1)), QStringLiteral("O'Brien & <Co>"));
    const TXlsxCell calc = b.Cells.value(QStringLiteral("C%1").arg(first));
    // A formula is stored without its leading "=" and is not adjusted to its position: with a
    // header it lands in C3 and still refers to A2. Without the Formula tag the same value stays
    // plain text, "=" included.
    if (formulas)
        QCOMPARE(calc.Formula, QStringLiteral("A2*2"));
    else
        QCOMPARE(calc.Text, QStringLiteral("=A2*2"));
    // The dataset fills A to D, so E is the guard column. A non-empty cell there keeps a long text
    // in the last column from running over into the neighbour.
    QCOMPARE(b.Cells.value(QStringLiteral("E%1").arg(first)).Text.isEmpty(), !guard);
    // Spreadsheets store a date as a day count; 01.05.1980 is 29342.
    QVERIFY(b.Cells.value(QStringLiteral("D%1").arg(first)).Text.toDouble() > 29000); // a date serial
    QVERIFY(Leftovers(Dir.path()).isEmpty());
    // Sheet indexes start at 0 and the book has one sheet, so index 5 is refused with -1, which
    // cannot be mistaken for a row count.
    QCOMPARE(xls.WriteDataset(5, &ds, QString(), 1, 1), -1);
    QCOMPARE(xls.FormatRange(0, 3, "[bold]", 1, 2, 1), -1); // last column before the first
}

void TestXls::writerSheets()
{
    TClassXLS xls;
    xls.AddSheet(QStringLiteral("Итоги"));
    xls.AddSheet(QStringLiteral("Данные [1]"));
    // A new book already holds "Лист1". Square brackets are not allowed in sheet names and become
    // underscores.
    QCOMPARE(xls.SheetNames(), (QStringList{"Лист1", "Итоги", "Данные _1_"}));
    // With true as the second argument the named sheet is the one to keep. An unknown name is
    // refused, as otherwise every sheet would go.
    QVERIFY(!xls.DeleteSheets(QStringLiteral("нет такого"), true));
    QCOMPARE(xls.SheetCount(), 3);
    QVERIFY(xls.DeleteSheets(QStringLiteral("Лист1"), false));
    // Keeps "Итоги" although the name is given in lower case, and drops "Данные _1_".
    QVERIFY(xls.DeleteSheets(QStringLiteral("итоги"), true));
    QCOMPARE(xls.SheetNames(), QStringList{"Итоги"});
    xls.SetCell(2, 2, 3.5);
    // SetFormula takes the formula without "=", and it is read back in the same form.
    xls.SetFormula(3, 2, QStringLiteral("B2*2"));
    QVERIFY(xls.FormatRange(0, 2, "[autowidth][aligncenter][wraptext]", 2, 2, 3) == 0);
    const QString file = Dir.filePath(QStringLiteral("sheets.xlsx"));
    QVERIFY(xls.SaveAs(file));
    const TXlsxBook b = ReadXlsx(file);
    QCOMPARE(b.Text("B2"), QStringLiteral("3.5"));
    QCOMPARE(b.Cells.value("B3").Formula, QStringLiteral("B2*2"));
    QVERIFY(QString::fromUtf8(b.Parts.value("xl/workbook.xml")).contains(QStringLiteral("name=\"Итоги\"")));
    // An empty path and a missing file both return false; an existing file returns true.
    QVERIFY(!TClassXLS::OpenInSpreadsheet(QString()));
    QVERIFY(!TClassXLS::OpenInSpreadsheet(Dir.filePath(QStringLiteral("nosuch.xlsx"))));
    QVERIFY(TClassXLS::OpenInSpreadsheet(file)); // nothing is started in the tests
}

// The three counts cover a band that grows, one that keeps its single row and one that disappears.
void TestXls::templateFill_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("three records") << 3;
    QTest::newRow("one record") << 1;
    QTest::newRow("no records") << 0;
}

void TestXls::templateFill()
{
    QFETCH(int, records);
    // A template of our own, made with the writer.
    TClassXLS maker;
    // This marker sits inside a longer text, while {count} below fills its whole cell; the two are
    // replaced differently, the second keeping the value's type.
    maker.SetCell(1, 1, QStringLiteral("Отчёт за {period}"));
    maker.SetCell(2, 2, QStringLiteral("{count}"));
    maker.SetCell(4, 1, QStringLiteral("№"));
    maker.SetCell(4, 2, QStringLiteral("ФИО"));
    // Row 5 is the band repeated for each record. Its markers are written in mixed case, while
    // FillRows gets the field names in upper case.
    maker.SetCell(5, 1, QStringLiteral("{r.id}"));
    maker.SetCell(5, 2, QStringLiteral("{r.NAME}"));
    maker.SetFormula(5, 3, QStringLiteral("A5*2"));
    maker.SetCell(5, 4, QStringLiteral("Дата: {r.born}"));
    maker.SetCell(6, 1, QStringLiteral("Итого"));
    // The range covers just the band row, so it has to stretch as rows are added: A5:A5 becomes
    // A5:A7 for three records.
    maker.SetFormula(6, 2, QStringLiteral("SUM(A5:A5)"));
    maker.SetCell(8, 1, QStringLiteral("Подпись"));
    // One merge lies below the band and must move with its row; the next lies inside the band and
    // must be copied with each record.
    maker.MergeCells(0, 8, 1, 8, 2);
    maker.MergeCells(0, 5, 4, 5, 5);
    // The name points at the total in B6, so it has to follow that cell when the rows move.
    maker.DefineName(QStringLiteral("Итог"), QStringLiteral("=Лист1!$B$6"));
    const QString tpl = Dir.filePath(QStringLiteral("tpl_%1.xlsx").arg(records));
    QVERIFY(maker.SaveAs(tpl));

    TXlsxTemplate t;
    QVERIFY2(t.Load(tpl), qPrintable(t.Errors().JoinMessages()));
    QCOMPARE(t.SheetNames(), QStringList{"Лист1"});
    // SetValue returns how many places it filled, and finds {period} although the name is given in
    // upper case.
    QCOMPARE(t.SetValue(QStringLiteral("PERIOD"), QStringLiteral("май 2024")), 1);
    QCOMPARE(t.SetValue(QStringLiteral("count"), records), 1);
    QList<QVariantList> rows;
    const QStringList names = {"Иванов", "O'Brien & <Co> \"Ltd\"", "Ёлкин"};
    for (int i = 0; i < records; ++i)
        rows.append({i + 1, names[i], QDate(2024, 5, i + 1)});
    QCOMPARE(t.FillRows(QStringLiteral("r"), {"ID", "NAME", "BORN"}, rows), records);
    // An unknown band gives -1, which differs from the 0 returned for a known band with no rows.
    QCOMPARE(t.FillRows(QStringLiteral("nosuch"), {"ID"}, rows), -1);
    // This holds for zero records too: the markers of row 5 go away together with the row.
    QVERIFY(t.Markers().isEmpty());
    const QString out = Dir.filePath(QStringLiteral("filled_%1.xlsx").arg(records));
    QVERIFY2(t.SaveAs(out), qPrintable(t.Errors().JoinMessages()));

    const TXlsxBook b = ReadXlsx(out);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    QCOMPARE(b.Text("A1"), QStringLiteral("Отчёт за май 2024"));
    QCOMPARE(b.Text("B2"), QString::number(records));
    QCOMPARE(b.Cells.value("B2").Type, QString()); // a whole-cell marker given a number
    QCOMPARE(b.Text("A4"), QStringLiteral("№")); // untouched shared string
    for (int i = 0; i < records; ++i) {
        const int r = 5 + i;
        QCOMPARE(b.Text(QStringLiteral("A%1").arg(r)), QString::number(i + 1));
        QCOMPARE(b.Text(QStringLiteral("B%1").arg(r)), names[i]);
        // The copied formula refers to its own row, so the third record, in row 7, has A7*2.
        QCOMPARE(b.Cells.value(QStringLiteral("C%1").arg(r)).Formula, QStringLiteral("A%1*2").arg(r));
        QCOMPARE(b.Text(QStringLiteral("D%1").arg(r)),
                 QStringLiteral("Дата: %1.05.2024").arg(i + 1, 2, 10, QChar('0')));
        QVERIFY(b.Merges.contains(QStringLiteral("D%1:E%1").arg(r)));
    }
    // The total starts at row 6 and moves by the number of records less one: row 8 for three, 6
    // for one, 5 for none.
    const int total = 5 + records; // the rows below the band moved
    QCOMPARE(b.Text(QStringLiteral("A%1").arg(total)), QStringLiteral("Итого"));
    // With no records the row that the sum referred to is gone, so its formula is not checked.
    if (records > 0)
        QCOMPARE(b.Cells.value(QStringLiteral("B%1").arg(total)).Formula,
                 QStringLiteral("SUM(A5:A%1)").arg(4 + records));
    QCOMPARE(b.Text(QStringLiteral("A%1").arg(total + 2)), QStringLiteral("Подпись"));
    QVERIFY(b.Merges.contains(QStringLiteral("A%1:B%1").arg(total + 2)));
    // One D:E merge for each record plus the signature's, so 4 for three records and 1 for none.
    QCOMPARE(b.Merges.size(), records + 1);
    QCOMPARE(b.MaxRow, total + 2);
    // The defined name moves with the total: $B$8 for three records.
    QVERIFY(QString::fromUtf8(b.Parts.value("xl/workbook.xml")).contains(QStringLiteral("Лист1!$B$%1").arg(total)));
    QVERIFY(Leftovers(Dir.path()).isEmpty());
    // The filled file is a template again for the reader.
    TXlsxTemplate again;
    // Loading the result shows that it is still a workbook the template class can read.
    QVERIFY(again.Load(out));
    QCOMPARE(again.CellText(QStringLiteral("A1")), QStringLiteral("Отчёт за май 2024"));
}

void TestXls::templateNamesAndErrors()
{
    TClassXLS maker;
    maker.SetCell(1, 1, QStringLiteral("Итого:"));
    maker.SetCell(3, 1, QStringLiteral("{left}"));
    // The name refers to B1, a cell the maker has not written, so filling it by name must create
    // the cell.
    maker.DefineName(QStringLiteral("Сумма"), QStringLiteral("=Лист1!$B$1"));
    const QString tpl = Dir.filePath(QStringLiteral("named.xlsx"));
    QVERIFY(maker.SaveAs(tpl));
    TXlsxTemplate t;
    QVERIFY(t.Load(tpl));
    // SetCell takes a defined name or a cell address, and names match regardless of case: "сумма"
    // reaches B1.
    QVERIFY(t.SetCell(QStringLiteral("сумма"), 42));
    // Row 7 lies below the last written row, so both the row and the cell have to be created.
    QVERIFY(t.SetCell(QStringLiteral("C7"), QStringLiteral("новая ячейка")));
    QVERIFY(!t.SetCell(QStringLiteral("НетТакогоИмени"), 1));
    QCOMPARE(t.Markers(), QStringList{"{left}"});
    // ClearMarkers returns the number of markers removed; {left} was the whole text of A3, which
    // is therefore empty in the output.
    QCOMPARE(t.ClearMarkers(), 1);
    const QString out = Dir.filePath(QStringLiteral("named_out.xlsx"));
    QVERIFY(t.SaveAs(out));
    const TXlsxBook b = ReadXlsx(out);
    QCOMPARE(b.Text("B1"), QStringLiteral("42"));
    QCOMPARE(b.Text("C7"), QStringLiteral("новая ячейка"));
    QCOMPARE(b.Text("A3"), QString());
    // Not a workbook, or no file at all.
    TXlsxTemplate bad;
    QVERIFY(!bad.Load(Dir.filePath(QStringLiteral("nosuch.xlsx"))));
    QVERIFY(!bad.Errors().IsEmpty());
    QFile junk(Dir.filePath(QStringLiteral("junk.xlsx")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // A workbook is a zip archive, so plain text under an .xlsx name must be refused on loading.
    junk.write("это не zip");
    junk.close();
    QVERIFY(!bad.Load(junk.fileName()));
    // Saving after a failed load returns false and leaves no file under the requested name.
    QVERIFY(!bad.SaveAs(Dir.filePath(QStringLiteral("never.xlsx"))));
    QVERIFY(!QFile::exists(Dir.filePath(QStringLiteral("never.xlsx"))));
}

QTEST_MAIN(TestXls)
#include "tst_xls.moc"
