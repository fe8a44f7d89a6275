// The reports R1 and R2 on a real database, read back from the written .xlsx.
#include "ClassLpuUnit.h"
#include "ClassReportRListUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"
#include "XlsxTemplateUnit.h"

#include "../ui/tst_xlsreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The reports are read by the names of their parts. Deleting the other sheet does not rename the
// one that stays, so R2 is found in sheet2.xml even when it is the only sheet.
const QString kTemplates = QStringLiteral(ZANTREL_PROGRAM_DIR "/Templates");
const QString kSheetR1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kSheetR2 = QStringLiteral("xl/worksheets/sheet2.xml");
const QString kG1 = QStringLiteral("{20000000-0000-0000-0000-000000000001}");
const QString kG2 = QStringLiteral("{20000000-0000-0000-0000-000000000002}");
const QString kG3 = QStringLiteral("{20000000-0000-0000-0000-000000000003}");
// This sector exists in the table but has no houses, which is a different case from an empty GUID.
const QString kEmpty = QStringLiteral("{20000000-0000-0000-0000-000000000009}");

// Institution 45 (territory 40) with sectors 1 and 2 for adults and sector 3
// for children; a town with two streets, a village, a second town with a
// deleted street.
const char* const kRows =
    "execute block as begin "
    "insert into lpu (npp,name,master) values (40,'Псковская область',0); "
    "insert into lpu (npp,name,master,nppprev2) values (45,'Поликлиника 45',1,40); "
    "insert into lpu (npp,name,master) values (46,'Больница без адресов',1); "
    "insert into city (city_id,name,sokr) values ('60000000000','Псковская','обл'); "
    "insert into city (city_id,name,sokr) values ('60003000000','Печорский','р-н'); "
    "insert into city (city_id,name,sokr) values ('60003001000','Печоры','г'); "
    "insert into city (city_id,name,sokr) values ('60003000001','Ивановка','д'); "
    "insert into city (city_id,name,sokr) values ('60000001000','Псков','г'); "
    "insert into street (city_id,street_id,name,sokr) values ('60003001000','0001','Ленина','ул'); "
    "insert into street (city_id,street_id,name,sokr) values ('60003001000','0002','Мира','пр-кт'); "
    "insert into street (city_id,street_id,name,sokr) values ('60003000001','0001','Полевая','ул'); "
    "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Гоголя','ул'); "
    "insert into street (city_id,street_id,name,sokr,datedel) values "
    "('60000001000','0009','Старая','ул','2020-01-01'); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{20000000-0000-0000-0000-000000000001}',45,7,'Участок 7',1,0); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{20000000-0000-0000-0000-000000000002}',45,8,'Участок 8',1,0); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{20000000-0000-0000-0000-000000000003}',45,1,'Детский 1',2,1); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{20000000-0000-0000-0000-000000000009}',45,9,'Пустой',1,0); "
    "end";
} // namespace

// The database is made anew for each test and each data row, so the rows a test adds are gone
// afterwards. Out is shared by the whole run, and the tests therefore use different file names in
// it.
class TestReportRList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void r1GroupsSettlementsStreetsAndHouses();
    void r1LongStreetIsOneLine();
    void r2LeftOverFromFirstRowWithoutOverlaps();
    void r2OverlapsThenLeftOver();
    void parameterErrors_data();
    void parameterErrors();
    void checksRefuse_data();
    void checksRefuse();
    void failedRunKeepsTheOldFile();
    void deleteSheetsKeepsAValidBook();

private:
    // Adds one row to institution 45. House 0 stands for the whole street, and street 0000 with
    // house 0 for the whole settlement. These rows cover single houses listed beside them.
    bool Addr(const QString& guid, const char* city, const char* street, int house, const char* index = "");
    // Houses first..last of Lenin street in sector 7, in one statement.
    bool AddRange(int first, int last);
    std::unique_ptr<TTestDatabase> Db;
    std::unique_ptr<TScriptedDialogService> Dialogs;
    QTemporaryDir Out;
};

// Qt Test calls this before each test function and again for each row of its data. A failure here
// keeps that test from running on a half-filled database.
void TestReportRList::init()
{
    Db.reset(new TTestDatabase);
    QVERIFY2(Db->IsValid(), qPrintable(Db->Error()));
    QVERIFY2(Db->Exec(QString::fromUtf8(kRows)), qPrintable(Db->Error()));
    Dialogs.reset(new TScriptedDialogService);
}

// Runs after a failed test as well, so no database is left over for the next one.
void TestReportRList::cleanup()
{
    Dialogs.reset();
    Db.reset();
}

bool TestReportRList::Addr(const QString& guid, const char* city, const char* street, int house, const char* index)
{
    // The values and the names behind them are matched by position: guid goes to g, the town to c,
    // and so on. Both lists have to be changed together.
    return Db->Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                   "values (:g,45,:c,:s,:h,:i)"),
                    {guid, QString::fromUtf8(city), QString::fromUtf8(street), house, QString::fromUtf8(index)},
                    {"g", "c", "s", "h", "i"});
}

bool TestReportRList::AddRange(int first, int last)
{
    // The recursive query yields 0 to 99, and joining it with itself gives every number from 0 to
    // 9999 as a.i * 100 + b.i; house 2001 comes from 20 and 1. A last above 9999 would be cut off
    // silently, and a first of 0 would mark the whole street.
    const bool ok =
        Db->Exec(QStringLiteral(
                     "insert into ma_addr (guid,lpunpp,city_id,street_id,house) "
                     "with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < 99) "
                     "select '{20000000-0000-0000-0000-000000000001}', 45, '60003001000', '0001', a.i * 100 + b.i "
                     "from n a cross join n b where a.i * 100 + b.i between :first and :last"),
                 {first, last}, {"first", "last"});
    // QVERIFY in the caller would only report that the result was false, so the database error is
    // printed here.
    if (!ok)
        qWarning("%s", qPrintable(Db->Error()));
    return ok;
}

void TestReportRList::r1GroupsSettlementsStreetsAndHouses()
{
    // The village whole, and houses of it: only the settlement line.
    QVERIFY(Addr(kG1, "60003000001", "0000", 0));
    // Neither this house nor the whole street after it may produce a line, because the row for the
    // whole village includes both.
    QVERIFY(Addr(kG1, "60003000001", "0001", 3));
    QVERIFY(Addr(kG1, "60003000001", "0001", 0));
    // Houses of Lenin street given out of order; Mira street whole, with a
    // house of it as well.
    QVERIFY(Addr(kG1, "60003001000", "0001", 14));
    // The house index is a digit here, so it is set off by a slash, 12/1. An index that is a
    // letter follows directly, as in 12А in the overlap test.
    QVERIFY(Addr(kG1, "60003001000", "0001", 12, "1"));
    QVERIFY(Addr(kG1, "60003001000", "0001", 12));
    QVERIFY(Addr(kG1, "60003001000", "0002", 0));
    QVERIFY(Addr(kG1, "60003001000", "0002", 5));
    // Another sector's house is not this report's.
    QVERIFY(Addr(kG2, "60003001000", "0001", 16));

    TClassReportRList report;
    report.SetConnection(Db->Database());
    QList<TReportR1Row> rows;
    // The rows are asked for first without any workbook, so a wrong grouping shows up apart from
    // mistakes in the output.
    QVERIFY2(report.R1Rows(kG1, rows), qPrintable(report.Errors().JoinMessages()));
    // Eight rows of this sector shrink to three lines: three of the village to one, three houses
    // of Lenin street to one, and two rows of Mira street to one.
    QCOMPARE(rows.size(), 3);

    report.Param()->SectorGuid = kG1;
    report.Param()->FileName = Out.filePath(QStringLiteral("r1.xlsx"));
    // The template has to be loaded before the run, which fills that loaded copy and saves it as
    // FileName.
    QVERIFY(report.LoadTemplate(kTemplates));
    TMemoryProgressLog log;
    QVERIFY2(report.RunR1(&log), qPrintable(log.Text()));
    QCOMPARE(report.RowsWritten(), 3);
    QCOMPARE(log.Text(), QStringLiteral("Заполнение данными о н.п.\\улицах...OK\nПостроение списка домов...OK\n"
                                        "Вывод в Excel...OK\nВывод в Excel данных...OK"));
    QVERIFY(Dialogs->Boxes.isEmpty());

    const TXlsxBook b = ReadXlsx(report.Param()->FileName, kSheetR1);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // The parts are the number of the institution, the name of its parent through nppprev2, and
    // its own name.
    QCOMPARE(b.Text("B3"), QStringLiteral("[45]. Псковская область. Поликлиника 45"));
    QCOMPARE(b.Text("B4"), QStringLiteral("Терапевтический"));
    QCOMPARE(b.Text("B5"), QStringLiteral("7"));
    QCOMPARE(b.Text("B6"), QStringLiteral("Только взрослые"));
    // Sorted by the names: Печоры (town) lines come before the village
    // (a null town name sorts first).
    const QStringList expected[] = {
        {"Печорский р-н", "", "д Ивановка", "-=ВСЕ УЛИЦЫ=-", "-=ВСЕ ДОМА=-"},
        {"Печорский р-н", "г Печоры", "", "пр-кт Мира", "-=ВСЕ ДОМА=-"},
        {"Печорский р-н", "г Печоры", "", "ул Ленина", "12, 12/1, 14"},
    };
    // Data begins in row 9, in columns A to E. For i = 1 and c = 3 the cell is D10, which must
    // hold Mira street.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(b.Text(QStringLiteral("%1%2").arg(QChar('A' + c)).arg(9 + i)), expected[i][c]);
    // The lines below the table move down as it grows: the signatures are in row 13 with three
    // data rows and in row 11 with one, in both cases the number of rows plus 10.
    QCOMPARE(b.Text("A13"), QStringLiteral("Главный врач"));
    QCOMPARE(b.Text("D13"), QStringLiteral("Подпись"));
    QCOMPARE(b.MaxRow, 13);
    // Only the R1 sheet is left, and no marker.
    const QString book = QString::fromUtf8(b.Parts.value("xl/workbook.xml"));
    QVERIFY(book.contains(QStringLiteral("name=\"R1\"")));
    QVERIFY(!book.contains(QStringLiteral("name=\"R2\"")));
    QVERIFY(!b.Parts.contains(kSheetR2));
    // The template marks its fields with braces, so one left in the sheet would be a marker that
    // was not filled.
    QVERIFY(!QString::fromUtf8(b.Parts.value(kSheetR1)).contains(QLatin1Char('{')));
}

void TestReportRList::r1LongStreetIsOneLine()
{
    // Houses 1 to 2000 joined by a comma and a space make 10891 characters. That is a long text
    // but still fits in one cell, so a single line is expected.
    QVERIFY(AddRange(1, 2000));
    QStringList houses;
    for (int i = 1; i <= 2000; ++i)
        houses.append(QString::number(i));
    const QString list = houses.join(QStringLiteral(", "));
    QVERIFY(list.size() > 2000);

    TClassReportRList report;
    report.SetConnection(Db->Database());
    report.Param()->SectorGuid = kG1;
    report.Param()->FileName = Out.filePath(QStringLiteral("long.xlsx"));
    QVERIFY(report.LoadTemplate(kTemplates));
    TMemoryProgressLog log;
    QVERIFY2(report.RunR1(&log), qPrintable(log.Text()));
    const TXlsxBook b = ReadXlsx(report.Param()->FileName, kSheetR1);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    QCOMPARE(b.Text("D9"), QStringLiteral("ул Ленина"));
    QCOMPARE(b.Text("E9"), list);
    // The row after the first is empty and the signatures follow in row 11, so the long list was
    // not spread over further lines.
    QCOMPARE(b.Text("A10"), QString());
    QCOMPARE(b.Text("A11"), QStringLiteral("Главный врач"));

    // A list longer than a cell can hold goes on over the next lines of the
    // same street, cut between two houses.
    QVERIFY(AddRange(2001, 7000));
    for (int i = 2001; i <= 7000; ++i)
        houses.append(QString::number(i));
    QList<TReportR1Row> rows;
    QVERIFY(report.R1Rows(kG1, rows));
    // With 7000 houses the list has 40891 characters, more than the 32767 an Excel cell can hold,
    // and is split in two.
    QCOMPARE(rows.size(), 2);
    QStringList pieces;
    for (const TReportR1Row& r : rows) {
        // The limit applies to each piece, and the street name is repeated in each so that a
        // continued line can be read on its own.
        QVERIFY(r.HList.size() <= TClassReportRList::MaxCellText);
        QCOMPARE(r.NameSt, QStringLiteral("ул Ленина"));
        pieces.append(r.HList);
    }
    // Joining the pieces with the usual separator gives back the full list, so the cut falls
    // between two houses, and none is lost or repeated.
    QCOMPARE(pieces.join(QStringLiteral(", ")), houses.join(QStringLiteral(", ")));
}

void TestReportRList::r2LeftOverFromFirstRowWithoutOverlaps()
{
    QVERIFY(Addr(kG1, "60003001000", "0001", 1));
    // House 2 is in another sector than house 1 on the same street. Different houses do not
    // overlap, so the first part of the report stays empty.
    QVERIFY(Addr(kG2, "60003001000", "0001", 2));
    QVERIFY(Addr(kG2, "60000001000", "0009", 4)); // a deleted street
    TClassReportRList report;
    report.SetConnection(Db->Database());
    // R2 takes its institution from this object, so it must be loaded before the run. Without it
    // the report is refused, as parameterErrors shows.
    QVERIFY(report.Param()->Lpu()->LoadByNpp(45));
    report.Param()->FileName = Out.filePath(QStringLiteral("r2.xlsx"));
    QVERIFY(report.LoadTemplate(kTemplates));
    TMemoryProgressLog log;
    QVERIFY2(report.RunR2(&log), qPrintable(log.Text()));
    // The order of the steps shows how the sheet is built: the first query and its output, then
    // the second query for the left-over rows.
    QCOMPARE(log.Text(),
             QStringLiteral("Выполнение запроса 1...OK\nВывод в Excel данных...OK\nВыполнение запроса 2...OK"));
    QCOMPARE(report.RowsWritten(), 1);
    const TXlsxBook b = ReadXlsx(report.Param()->FileName, kSheetR2);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    QCOMPARE(b.Text("A3"), QStringLiteral("Поликлиника 45"));
    // With no overlaps the left-over rows begin in the first data row, 8, with no gap. The leading
    // number tells the kinds apart: "1." is an overlap and "2." a left-over row.
    QVERIFY2(b.Text("A8").startsWith(QStringLiteral("2.")), qPrintable(b.Text("A8")));
    QCOMPARE(b.Text("B8"), QStringLiteral("Тер"));
    QCOMPARE(b.Text("C8"), QStringLiteral("8"));
    QCOMPARE(b.Text("D8"), QStringLiteral("0.Взр"));
    // The line names the street only; house 4 is not part of the text.
    QCOMPARE(b.Text("E8"), QStringLiteral("Псковская обл, г Псков, ул Старая"));
    QCOMPARE(b.Text("F8"), QStringLiteral("60000001000"));
    QCOMPARE(b.Text("G8"), QStringLiteral("0009"));
    QCOMPARE(b.Text("A9"), QString());
    QVERIFY(!b.Parts.contains(kSheetR1));
}

void TestReportRList::r2OverlapsThenLeftOver()
{
    // Sector 8 holds Lenin street whole, sector 7 a house of it; the
    // children's sector may hold it too.
    QVERIFY(Addr(kG2, "60003001000", "0001", 0));
    QVERIFY(Addr(kG1, "60003001000", "0001", 12, "А"));
    // The same house again, but in a sector of another type. It adds no line, because people of
    // different groups may be served at one place by different sectors.
    QVERIFY(Addr(kG3, "60003001000", "0001", 12, "А"));
    QVERIFY(Addr(kG1, "60000001000", "0009", 1));
    TClassReportRList report;
    report.SetConnection(Db->Database());
    QVERIFY(report.Param()->Lpu()->LoadByNpp(45));
    report.Param()->FileName = Out.filePath(QStringLiteral("r2x.xlsx"));
    QVERIFY(report.LoadTemplate(kTemplates));
    TMemoryProgressLog log;
    QVERIFY2(report.RunR2(&log), qPrintable(log.Text()));
    // One line for the pair of sectors 7 and 8, and one for the deleted street. Counting the
    // children's sector would give more.
    QCOMPARE(report.RowsWritten(), 2);
    const TXlsxBook b = ReadXlsx(report.Param()->FileName, kSheetR2);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    QVERIFY2(b.Text("A8").startsWith(QStringLiteral("1.")), qPrintable(b.Text("A8")));
    // The two sides of a pair stand in columns E and K. Which sector comes first is not laid down,
    // so both arrangements are accepted, but one side has to be the house and the other the whole
    // street.
    const QString a = b.Text("E8"), a2 = b.Text("K8");
    QVERIFY2((a.endsWith(QStringLiteral("ул Ленина, дом 12А")) && a2.endsWith(QStringLiteral("ул Ленина"))) ||
                 (a2.endsWith(QStringLiteral("ул Ленина, дом 12А")) && a.endsWith(QStringLiteral("ул Ленина"))),
             qPrintable(a + " | " + a2));
    QCOMPARE(b.Text("M8"), QStringLiteral("0001"));
    // The left-over rows continue directly under the overlaps, in row 9.
    QVERIFY2(b.Text("A9").startsWith(QStringLiteral("2.")), qPrintable(b.Text("A9")));
    QCOMPARE(b.Text("E9"), QStringLiteral("Псковская обл, г Псков, ул Старая"));
    QCOMPARE(b.Text("A10"), QString());
}

// In the lpu column 0 means that no institution is loaded. The row without a template expects the
// refusal from LoadTemplate itself, while the others get theirs from Run.
void TestReportRList::parameterErrors_data()
{
    QTest::addColumn<int>("reportNo");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("lpu");
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("box");
    QTest::newRow("r1 no sector") << 1 << QString() << 0 << true << QStringLiteral("Пустой код участка!");
    QTest::newRow("r1 no addresses") << 1 << kEmpty << 0 << true
                                     << QStringLiteral("Не обнаружено ни одного адреса для данного участка!");
    QTest::newRow("r2 no institution") << 2 << QString() << 0 << true << QStringLiteral("Пустой код ЛПУ!");
    QTest::newRow("r2 no addresses") << 2 << QString() << 46 << true
                                     << QStringLiteral("Не обнаружено ни одного адреса для данного ЛПУ!");
    QTest::newRow("no template") << 1 << kG1 << 0 << false << QStringLiteral("Не удалось скопировать файл шаблона!");
}

void TestReportRList::parameterErrors()
{
    QFETCH(int, reportNo);
    QFETCH(QString, guid);
    QFETCH(int, lpu);
    QFETCH(bool, withTemplate);
    QFETCH(QString, box);
    // There is always one house in the database, so a refusal for missing houses concerns the
    // chosen sector or institution and not an empty table.
    QVERIFY(Addr(kG1, "60003001000", "0001", 1));
    TClassReportRList report;
    report.SetConnection(Db->Database());
    report.Param()->SectorGuid = guid;
    if (lpu)
        QVERIFY(report.Param()->Lpu()->LoadByNpp(lpu));
    report.Param()->FileName = Out.filePath(QStringLiteral("never.xlsx"));
    TMemoryProgressLog log;
    if (withTemplate)
        QVERIFY(report.LoadTemplate(kTemplates));
    else
        QVERIFY(!report.LoadTemplate(Out.filePath(QStringLiteral("nosuch"))));
    // After a failed load the report is not run, since its refusal is already set and is what the
    // check below reads.
    if (withTemplate)
        QVERIFY(!report.Run(reportNo, &log));
    // The refusal comes back to the caller, who shows it.
    QVERIFY2(report.Refusal().startsWith(box), qPrintable(report.Refusal()));
    QVERIFY(Dialogs->Boxes.isEmpty());
    QVERIFY(log.Lines().isEmpty()); // nothing started
    QVERIFY(!QFile::exists(report.Param()->FileName));
}

void TestReportRList::checksRefuse_data()
{
    QTest::addColumn<int>("reportNo");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("file"); // relative to the output folder; "" empty, "/..." absolute
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no file name") << 1 << kG1 << QString() << QStringLiteral("Не внесено имя файла!");
    QTest::newRow("blank file name") << 2 << QString() << QStringLiteral("   ")
                                     << QStringLiteral("Не внесено имя файла!");
    // The sector is missing in this row too, yet the folder is named, so the folder is checked
    // before the sector.
    QTest::newRow("no folder") << 1 << QString() << QStringLiteral("нет/r.xlsx")
                               << QStringLiteral("Не найдена указанная папка для отчета!");
    QTest::newRow("r1 without sector") << 1 << QString() << QStringLiteral("r.xlsx")
                                       << QStringLiteral("Не внесен участок!");
    // The empty refusal marks the one case that must pass: R2 is made for an institution and takes
    // no notice of the sector.
    QTest::newRow("r2 needs no sector") << 2 << QString() << QStringLiteral("r.xlsx") << QString();
    QTest::newRow("target is a folder") << 1 << kG1 << QStringLiteral("folder.xlsx")
                                        << QStringLiteral("Невозможно заменить файл:\r\n");
}

void TestReportRList::checksRefuse()
{
    QFETCH(int, reportNo);
    QFETCH(QString, guid);
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    QTemporaryDir out;
    // A folder under the report's name is a target that exists but cannot be replaced, whatever
    // the user's rights are.
    QVERIFY(QDir(out.path()).mkpath(QStringLiteral("folder.xlsx")));
    TClassReportRList report;
    report.SetConnection(Db->Database());
    report.Param()->SectorGuid = guid;
    // Blank names go in unchanged. Joining them to the folder would make a path that is no longer
    // blank, and the check for a missing name would not be reached.
    report.Param()->FileName = file.trimmed().isEmpty() ? file : out.filePath(file);
    // CheckReplace is called only after CheckParams has accepted the values.
    const bool checked = report.CheckParams(reportNo) && report.CheckReplace();
    QCOMPARE(checked, refusal.isEmpty());
    QVERIFY2(report.Refusal().startsWith(refusal), qPrintable(report.Refusal()));
    if (refusal.isEmpty()) {
        // Needed besides the comparison above, because every text starts with an empty one and an
        // unexpected refusal would slip through.
        QCOMPARE(report.Refusal(), QString());
        // CheckParams also works out the folder from the file name and stores it as an absolute
        // path.
        QCOMPARE(report.Param()->Folder, QDir(out.path()).absolutePath());
        QVERIFY(!report.TargetExists());
    }
    if (file == QStringLiteral("folder.xlsx")) {
        QVERIFY(report.TargetExists());
        QVERIFY(report.Refusal().endsWith(QStringLiteral("\r\nВозможно он используется")));
    }
    QVERIFY(Dialogs->Boxes.isEmpty());
    // The checks must not create the report. The filter counts plain files only, so the folder
    // made above is not included.
    QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 0);
}

void TestReportRList::failedRunKeepsTheOldFile()
{
    QVERIFY(Addr(kG1, "60003001000", "0001", 1));
    // A restyled template that lost its data row.
    QTemporaryDir broken;
    {
        // Removing the markers leaves a valid workbook in which R1 has no data row to fill. It is
        // saved under the template's own file name, because LoadTemplate gets only the folder.
        TXlsxTemplate t;
        QVERIFY(t.Load(kTemplates + QStringLiteral("/RList.xlsx")));
        QVERIFY(t.SelectSheet(QStringLiteral("R1")));
        QVERIFY(t.ClearMarkers() > 0);
        QVERIFY(t.SaveAs(broken.filePath(TClassReportRList::TemplateFileName())));
    }
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("old.xlsx"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("старый отчет");
    }
    TClassReportRList report;
    report.SetConnection(Db->Database());
    report.Param()->SectorGuid = kG1;
    report.Param()->FileName = target;
    // Loading succeeds, since the file is a proper workbook. The failure comes later, while the
    // rows are put out, which is the moment when the old report would be at risk.
    QVERIFY(report.LoadTemplate(broken.path()));
    TMemoryProgressLog log;
    QVERIFY(!report.RunR1(&log));
    QVERIFY2(log.Text().contains(QStringLiteral("Проблемы с выводом в Excel.")), qPrintable(log.Text()));
    QVERIFY(log.Text().endsWith(QStringLiteral("Ошибка!!!")));
    // The run ends with a red line and a log that can be closed and was last shown modally, so the
    // user gets to read the reason.
    QCOMPARE(log.Lines().last().Color, clRed);
    QVERIFY(log.Closable);
    QVERIFY(log.LastShowModal);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("старый отчет"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
}

void TestReportRList::deleteSheetsKeepsAValidBook()
{
    TXlsxTemplate t;
    QVERIFY(t.Load(kTemplates + QStringLiteral("/RList.xlsx")));
    // The extra parentheses keep the comma inside the braces from being taken as one between macro
    // arguments.
    QCOMPARE(t.SheetNames(), (QStringList{"R1", "R2"}));
    // There is no sheet R3, so the call is refused and both sheets must still be there.
    QVERIFY(!t.DeleteSheets(QStringLiteral("R3"), true));
    QCOMPARE(t.SheetNames().size(), 2);
    // The sheet is found without regard to case: r1 removes R1.
    QVERIFY(t.DeleteSheets(QStringLiteral("r1"), false));
    QCOMPARE(t.SheetNames(), QStringList{"R2"});
    QVERIFY(!t.DeleteSheets(QStringLiteral("R2"), false)); // the last sheet stays
    const QString out = Out.filePath(QStringLiteral("only_r2.xlsx"));
    QVERIFY(t.SaveAs(out));
    const TXlsxBook b = ReadXlsx(out, kSheetR2);
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // A sheet is mentioned in several parts of the package. If the content types or the relations
    // still named a part that is gone, the book would no longer be valid, so each is checked.
    const QString types = QString::fromUtf8(b.Parts.value("[Content_Types].xml"));
    const QString rels = QString::fromUtf8(b.Parts.value("xl/_rels/workbook.xml.rels"));
    const QString book = QString::fromUtf8(b.Parts.value("xl/workbook.xml"));
    QVERIFY(!types.contains(QStringLiteral("sheet1.xml")));
    QVERIFY(!rels.contains(QStringLiteral("sheet1.xml")));
    QVERIFY(!b.Parts.contains(kSheetR1));
    // The print titles of R2 now belong to the first sheet.
    QVERIFY2(book.contains(QStringLiteral("localSheetId=\"0\"")), qPrintable(book));
    // Defined names that pointed into the removed sheet have to go with it, or they would refer to
    // nothing.
    QVERIFY(!book.contains(QStringLiteral("R1!")));
    // The document properties keep their own list of sheet titles, which must follow the change as
    // well.
    QVERIFY(QString::fromUtf8(b.Parts.value("docProps/app.xml")).contains(QStringLiteral("<vt:lpstr>R2</vt:lpstr>")));
    QVERIFY(!QString::fromUtf8(b.Parts.value("docProps/app.xml")).contains(QStringLiteral("<vt:lpstr>R1</vt:lpstr>")));
}

QTEST_MAIN(TestReportRList)
#include "tst_reportrlist.moc"
