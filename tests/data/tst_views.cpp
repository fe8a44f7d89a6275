// The views and procedures of the schema on a small directory: address
// overlaps between sectors, addresses on deleted or missing directory rows,
// readable addresses, street comparison, institution and doctor views.
#include "ClassConnectionIBUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include "TestRowsUnit.h"

#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Settlement codes of the fixture, by letter.
const QString kPskov = QStringLiteral("60000001000"); // г Псков (a city under the region)
// The 11 digits read as region 60, district 001, city 000, settlement 001. Pskov has district 000
// and city 001 instead, so the two cover both shapes of address.
const QString kVillage = QStringLiteral("60001000001"); // д Ивановка (a village of a district)
// Has a row in the directory, but with a deletion date; the views report that differently from a
// code with no row.
const QString kDeleted = QStringLiteral("60001000002"); // д Старая, deleted
// Shares its first five digits with the village, so the region and the district can still be
// resolved and just the settlement is unknown.
const QString kMissing = QStringLiteral("60001000099"); // not in the directory
// A city at region level: its streets hang directly on the region code, with no district or city
// part between.
const QString kFederal = QStringLiteral("78000000000"); // г Санкт-Петербург
// 63 characters, 66 with the "ул " prefix, so it exceeds the 50 that getaddrpart returns.
const QString kLongName = QStringLiteral("Очень длинное название улицы для проверки обрезки до пятидесяти");

// Turns the one-letter shorthand of the test data into a settlement code. Other text comes back
// unchanged, so a test address may also hold a full code.
QString CityOf(const QString& letter)
{
    if (letter == QLatin1String("P"))
        return kPskov;
    if (letter == QLatin1String("V"))
        return kVillage;
    if (letter == QLatin1String("S"))
        return kDeleted;
    if (letter == QLatin1String("X"))
        return kMissing;
    return letter;
}

// The inverse of CityOf(), used to keep expected values short. A code without a letter, such as
// the federal city, is returned in full.
QString LetterOf(const QString& cityId)
{
    for (const char* l : {"P", "V", "S", "X"})
        if (CityOf(QLatin1String(l)) == cityId)
            return QLatin1String(l);
    return cityId;
}

// Puts the letter directly after the opening brace, at index 1, where crossing() reads it back
// with mid(1, 1) to tell which sector a row came from.
QString SectorGuid(QChar letter)
{
    return QStringLiteral("{%10000000-0000-0000-0000-000000000000}").arg(letter);
}

} // namespace

// Queries the views and procedures directly, one database for the whole class. The settlement and
// street directory is loaded once and the tests only read it; sectors, addresses, doctors and
// institutions are added by each test and removed by cleanup(). Most tests are data-driven: the
// _data() function lists the inputs and the function of the same name runs the query on each.
class TestViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void crossing_data();
    void crossing();
    void crossingNeverWithinOneSector();
    void crossingColumnsAndReport();
    void deleted_data();
    void deleted();
    void getaddr2_data();
    void getaddr2();
    void getaddrpart_data();
    void getaddrpart();
    void comparestreet_data();
    void comparestreet();
    void institutionViews();
    void doctorView();

private:
    bool AddSector(QChar letter, int lpunpp, int atp, int type = 1, int number = 0);
    // "P/0001/12/А": settlement letter (or code), street, house, index;
    // a leading "Z:" stores the row without a sector.
    bool AddAddress(QChar sector, int lpunpp, const QString& addressText);

    // Declared before FDb and created before it, so it exists for as long as the database does:
    // members are destroyed in reverse order.
    std::unique_ptr<TScriptedDialogService> FDialogs;
    std::unique_ptr<TTestDatabase> FDb;
    TClassConnectionIB* C() { return FDb->Connection(); }
};

// Loads the directory the tests share. Changing a row here can alter the expected values of
// several tests, because the overlap, deletion, address and street comparison tests all refer to
// these codes.
void TestViews::initTestCase()
{
    FDialogs = std::make_unique<TScriptedDialogService>();
    FDb = std::make_unique<TTestDatabase>();
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
    const QString city = QStringLiteral("insert into city (city_id,name,sokr,datedel) values (:c,:n,:s,:d)");
    // Parameter names, matched by position with the values of each row below: the first value goes
    // to :c, the second to :n, and so on. A new column has to be added to the SQL, to this list
    // and to every row.
    const QStringList cityNames = {"c", "n", "s", "d"};
    // The region and the district are rows of the same table as the settlements; readable
    // addresses take their leading parts from them.
    const QList<QVariantList> cities = {
        {"60000000000", "Псковская", "обл", QVariant()},
        {"60001000000", "Печорский", "р-н", QVariant()},
        {kPskov, "Псков", "г", QVariant()},
        {kVillage, "Ивановка", "д", QVariant()},
        {kDeleted, "Старая", "д", QDateTime(QDate(2019, 1, 1), QTime(0, 0))},
        {kFederal, "Санкт-Петербург", "г", QVariant()},
    };
    for (const QVariantList& v : cities)
        QVERIFY2(FDb->Exec(city, v, cityNames), qPrintable(FDb->Error()));
    const QString street = QStringLiteral("insert into street (city_id,street_id,name,sokr,street_npp,city_idm,"
                                          "street_idm,datedel) values (:c,:s,:n,:k,:npp,:cm,:sm,:d)");
    const QStringList streetNames = {"c", "s", "n", "k", "npp", "cm", "sm", "d"};
    // The last three values are the main street's settlement, the main street's id and the
    // deletion date. Streets 0002 and 0004 are aliases of 0001. Street 0005 is one as well, but
    // carries the joined code 600000010000001 in the settlement column and an empty id. Street
    // 0003 is deleted, with empty strings where others have null. Id 0001 occurs in three
    // settlements, so an id identifies a street only together with its settlement.
    const QList<QVariantList> streets = {
        {kPskov, "0001", "Ленина", "ул", 1, QVariant(), QVariant(), QVariant()},
        {kPskov, "0002", "Ленина (старое)", "ул", 2, kPskov, "0001", QVariant()},
        {kPskov, "0003", "Мира", "пр-кт", 3, "", "", QDateTime(QDate(2019, 1, 1), QTime(0, 0))},
        {kPskov, "0004", "Ленинская", "ул", 4, kPskov, "0001", QVariant()},
        {kPskov, "0005", "Ленина (бывш.)", "ул", 5, kPskov + "0001", "", QVariant()},
        {kPskov, "0009", kLongName, "ул", 9, QVariant(), QVariant(), QVariant()},
        {kVillage, "0001", "Центральная", "ул", 10, QVariant(), QVariant(), QVariant()},
        {kFederal, "0001", "Невский", "пр-кт", 11, QVariant(), QVariant(), QVariant()},
    };
    for (const QVariantList& v : streets)
        QVERIFY2(FDb->Exec(street, v, streetNames), qPrintable(FDb->Error()));
}

// Runs after every data row, so the next row can add sectors A and B again without finding old
// ones. The city and street tables are left alone, since initTestCase() fills them just once.
void TestViews::cleanup()
{
    QVERIFY2(FDb->Exec(QStringLiteral("delete from ma_addr")), qPrintable(FDb->Error()));
    QVERIFY2(FDb->Exec(QStringLiteral("delete from ma_sector")), qPrintable(FDb->Error()));
    QVERIFY2(FDb->Exec(QStringLiteral("delete from ma_doct")), qPrintable(FDb->Error()));
    QVERIFY2(FDb->Exec(QStringLiteral("delete from lpu")), qPrintable(FDb->Error()));
}

// Adds one sector whose GUID derives from its letter. The age category atp is 0 for adults, 1 for
// children and 2 for both. A number of 0 means "choose one": the character code of the letter is
// taken, so A becomes 65 and B becomes 66 and the two differ without the caller's help.
bool TestViews::AddSector(QChar letter, int lpunpp, int atp, int type, int number)
{
    if (number == 0)
        number = letter.unicode();
    return FDb->Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) "
                                    "values (:g,:l,:n,:name,:t,:a)"),
                     {SectorGuid(letter), lpunpp, number, QStringLiteral("УЧ ") + letter, type, atp},
                     {"g", "l", "n", "name", "t", "a"});
}

// Splits the text at the slashes: "P/0001/12/А" gives Pskov, street 0001, house 12, index А. House
// 0 stands for the whole street, and street 0000 with house 0 for the whole settlement, while
// "V/0000/5/" is house 5 of a village without streets. Absent parts read as an empty string or 0.
bool TestViews::AddAddress(QChar sector, int lpunpp, const QString& addressText)
{
    QString text = addressText;
    QString guid = SectorGuid(sector);
    // No test adds a sector Z, so such a row refers to a sector that does not exist. The prefix
    // overrides the sector passed by the caller.
    if (text.startsWith(QLatin1String("Z:"))) {
        text = text.mid(2);
        guid = SectorGuid(QLatin1Char('Z'));
    }
    const QStringList p = text.split(QLatin1Char('/'));
    return FDb->Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateins) "
                                    "values (:g,:l,:c,:s,:h,:i,current_timestamp)"),
                     {guid, lpunpp, CityOf(p.value(0)), p.value(1), p.value(2).toInt(), p.value(3)},
                     {"g", "l", "c", "s", "h", "i"});
}

// Level 1 is the same house twice, 2 a house on a whole street, 3 a house or street inside a whole
// settlement, 4 the same whole street twice and 5 the same whole settlement twice. The narrower
// address is side 1, whichever sector owns it; two equal addresses give a single row with A first.
// Expected lists must be written in sorted order, because crossing() sorts what it reads.
void TestViews::crossing_data()
{
    QTest::addColumn<int>("atpA");
    QTest::addColumn<int>("atpB");
    QTest::addColumn<int>("lpuB");
    QTest::addColumn<QStringList>("addrA");
    QTest::addColumn<QStringList>("addrB");
    QTest::addColumn<QStringList>("expected"); // "lvl:<side 1 sector><house>><side 2 sector><house>"

    QTest::newRow("house and house") << 0 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/12/"}
                                     << QStringList{"1:A12>B12"};
    QTest::newRow("house with index twice")
        << 0 << 0 << 1 << QStringList{"P/0001/12/А"} << QStringList{"P/0001/12/А"} << QStringList{"1:A12А>B12А"};
    QTest::newRow("village house twice") << 0 << 0 << 1 << QStringList{"V/0000/5/"} << QStringList{"V/0000/5/"}
                                         << QStringList{"1:A5>B5"};
    QTest::newRow("house and whole street")
        << 0 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/0/"} << QStringList{"2:A12>B0"};
    // The mirror of the row above: the house now belongs to B, so B becomes side 1 and the result
    // reads "2:B12>A0".
    QTest::newRow("whole street and house")
        << 0 << 0 << 1 << QStringList{"P/0001/0/"} << QStringList{"P/0001/12/"} << QStringList{"2:B12>A0"};
    QTest::newRow("several houses on a whole street") << 0 << 0 << 1 << QStringList{"P/0001/1/", "P/0001/2/"}
                                                      << QStringList{"P/0001/0/"} << QStringList{"2:A1>B0", "2:A2>B0"};
    QTest::newRow("street and whole settlement")
        << 0 << 0 << 1 << QStringList{"P/0001/0/"} << QStringList{"P/0000/0/"} << QStringList{"3:A0>B0"};
    QTest::newRow("house and whole settlement")
        << 0 << 0 << 1 << QStringList{"P/0001/7/"} << QStringList{"P/0000/0/"} << QStringList{"3:A7>B0"};
    QTest::newRow("village house and whole village")
        << 0 << 0 << 1 << QStringList{"V/0000/5/"} << QStringList{"V/0000/0/"} << QStringList{"3:A5>B0"};
    // One house may yield several rows, one for each wider address that contains it.
    QTest::newRow("house against street and settlement")
        << 0 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/0/", "P/0000/0/"}
        << QStringList{"2:A12>B0", "3:A12>B0"};
    // Every pair between the sectors is reported separately. House 12 of B meets A's street (level
    // 2) and A's settlement (level 3); each street meets the other sector's settlement (level 3,
    // once in each direction); the two streets pair at level 4 and the two settlements at level 5.
    // That makes six rows. Whole streets and whole settlements both print as house 0, so the level
    // tells them apart.
    QTest::newRow("whole street and settlement in both, a house in one")
        << 0 << 0 << 1 << QStringList{"P/0001/0/", "P/0000/0/"} << QStringList{"P/0001/0/", "P/0001/12/", "P/0000/0/"}
        << QStringList{"2:B12>A0", "3:A0>B0", "3:B0>A0", "3:B12>A0", "4:A0>B0", "5:A0>B0"};
    QTest::newRow("whole street twice") << 0 << 0 << 1 << QStringList{"P/0001/0/"} << QStringList{"P/0001/0/"}
                                        << QStringList{"4:A0>B0"};
    QTest::newRow("whole settlement twice")
        << 0 << 0 << 1 << QStringList{"V/0000/0/"} << QStringList{"V/0000/0/"} << QStringList{"5:A0>B0"};
    // The rows above use adults on both sides. This one and the next show that categories 1 and 2
    // overlap in the same way, as long as both sectors have the same one.
    QTest::newRow("children twice") << 1 << 1 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/0/"}
                                    << QStringList{"2:A12>B0"};
    QTest::newRow("adults and children twice")
        << 2 << 2 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/12/"} << QStringList{"1:A12>B12"};

    // Sectors of different age categories may share addresses.
    QTest::newRow("adults and children") << 0 << 1 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/12/"}
                                         << QStringList{};
    QTest::newRow("children and a whole street of adults")
        << 1 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/0/"} << QStringList{};
    // The category has to be equal. The mixed one is not treated as including adults, so 0 against
    // 2 yields nothing even though the street lies within the settlement.
    QTest::newRow("adults and the mixed category")
        << 0 << 2 << 1 << QStringList{"P/0001/0/"} << QStringList{"P/0000/0/"} << QStringList{};
    // Different addresses.
    QTest::newRow("other index") << 0 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/12/А"}
                                 << QStringList{};
    QTest::newRow("other house") << 0 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0001/14/"}
                                 << QStringList{};
    QTest::newRow("other street") << 0 << 0 << 1 << QStringList{"P/0001/12/"} << QStringList{"P/0004/0/"}
                                  << QStringList{};
    QTest::newRow("other settlement") << 0 << 0 << 1 << QStringList{"V/0001/12/"} << QStringList{"P/0000/0/"}
                                      << QStringList{};
    // Both are house 5 of the same village, but one has no street (0000) and the other stands on
    // street 0001, so they are different addresses.
    QTest::newRow("village house and a house on a street")
        << 0 << 0 << 1 << QStringList{"V/0000/5/"} << QStringList{"V/0001/5/"} << QStringList{};
    // The same house and street as in the level 2 case, but the sectors belong to institutions 1
    // and 2. Overlaps count within one institution.
    QTest::newRow("other institution") << 0 << 0 << 2 << QStringList{"P/0001/12/"} << QStringList{"P/0001/0/"}
                                       << QStringList{};
}

// Stores the addresses of both sectors, turns every row of the view into a short text such as
// "2:A12>B0" and compares the whole list, so a surplus row fails the test just as a missing one
// does.
void TestViews::crossing()
{
    QFETCH(int, atpA);
    QFETCH(int, atpB);
    QFETCH(int, lpuB);
    QFETCH(QStringList, addrA);
    QFETCH(QStringList, addrB);
    QFETCH(QStringList, expected);
    QVERIFY2(AddSector(QLatin1Char('A'), 1, atpA), qPrintable(FDb->Error()));
    QVERIFY2(AddSector(QLatin1Char('B'), lpuB, atpB), qPrintable(FDb->Error()));
    for (const QString& a : addrA)
        QVERIFY2(AddAddress(QLatin1Char('A'), 1, a), qPrintable(FDb->Error()));
    for (const QString& a : addrB)
        QVERIFY2(AddAddress(QLatin1Char('B'), lpuB, a), qPrintable(FDb->Error()));

    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select lpunpp, lvl, guid, hs, ihs, guid2, hs2, ihs2 from ma_cscross_v"), rows,
                  &error),
             qPrintable(error));
    QStringList actual;
    for (const QVariantList& r : rows) {
        // Institution 1 is right for every row: A belongs to it, and the one case with B elsewhere
        // expects no rows at all.
        QCOMPARE(r.at(0).toInt(), 1);
        // Level, then sector letter, house and index for each side. The index is empty for a house
        // without one, so "1:A12А>B12А" and "1:A12>B12" remain distinct.
        actual << QStringLiteral("%1:%2%3%4>%5%6%7")
                      .arg(r.at(1).toInt())
                      .arg(r.at(2).toString().mid(1, 1))
                      .arg(r.at(3).toInt())
                      .arg(r.at(4).toString())
                      .arg(r.at(5).toString().mid(1, 1))
                      .arg(r.at(6).toInt())
                      .arg(r.at(7).toString());
    }
    // The query has no order by, so the server may return the rows in any order.
    actual.sort();
    QCOMPARE(actual, expected);

    // The count the consistency check runs agrees with the rows.
    QVERIFY2(Rows(C(), QStringLiteral("select count(*) cnt from ma_cscross_v t where t.lpunpp= :lpunpp"), rows, &error,
                  {1}, {"lpunpp"}),
             qPrintable(error));
    // The cast is needed because QCOMPARE wants both sides to have the same type, and size()
    // returns qsizetype.
    QCOMPARE(rows.at(0).at(0).toInt(), int(expected.size()));
}

// These six addresses contain or equal one another in many ways: house 12 lies on whole street
// 0001, which lies in the whole settlement. Split over two sectors they would give rows; within
// one they must give none.
void TestViews::crossingNeverWithinOneSector()
{
    QVERIFY2(AddSector(QLatin1Char('A'), 1, 0), qPrintable(FDb->Error()));
    // The list holds a Cyrillic index letter in a narrow literal, hence fromUtf8; a Latin-1
    // conversion would garble it.
    for (const char* a : {"P/0001/12/", "P/0001/0/", "P/0000/0/", "P/0001/12/А", "V/0000/5/", "V/0000/0/"})
        QVERIFY2(AddAddress(QLatin1Char('A'), 1, QString::fromUtf8(a)), qPrintable(FDb->Error()));
    // An orphan row (its sector deleted) overlaps nothing either.
    QVERIFY2(AddAddress(QLatin1Char('A'), 1, QStringLiteral("Z:P/0001/12/")), qPrintable(FDb->Error()));
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select count(*) from ma_cscross_v"), rows, &error), qPrintable(error));
    QCOMPARE(rows.at(0).at(0).toInt(), 0);
}

// Gives the sectors different types and fixed numbers, 11 and 22, so that a column taken from the
// wrong side shows up. It also shows that sectors of different types overlap: the age category has
// to match, the type does not.
void TestViews::crossingColumnsAndReport()
{
    QVERIFY2(AddSector(QLatin1Char('A'), 1, 0, 1, 11), qPrintable(FDb->Error()));
    QVERIFY2(AddSector(QLatin1Char('B'), 1, 0, 3, 22), qPrintable(FDb->Error()));
    QVERIFY2(AddAddress(QLatin1Char('A'), 1, QStringLiteral("P/0001/12/А")), qPrintable(FDb->Error()));
    QVERIFY2(AddAddress(QLatin1Char('B'), 1, QStringLiteral("P/0001/0/")), qPrintable(FDb->Error()));

    TRows rows;
    QString error;
    QVERIFY2(Rows(C(),
                  QStringLiteral("select lpunpp, lvl, lvlname, stype, id, atp, cid, sid, hs, ihs, "
                                 "stype2, id2, atp2, cid2, sid2, hs2, ihs2 from ma_cscross_v"),
                  rows, &error),
             qPrintable(error));
    QCOMPARE(rows.size(), 1);
    const QVariantList& r = rows.at(0);
    QStringList got;
    for (const QVariant& v : r)
        got << v.toString();
    // The first group of columns describes A, the narrower side with house 12 and index А, and the
    // second describes B with house 0. A null would convert to the same empty string as the last
    // value, so this comparison does not tell the two apart.
    QCOMPARE(got, (QStringList{"1", "2", "Дом и вся улица", "1", "11", "0", kPskov, "0001", "12", "А", "3", "22", "0",
                               kPskov, "0001", "0", ""}));

    // The report of non-optimised addresses reads both sides as full addresses.
    QVERIFY2(
        Rows(C(),
             QStringLiteral(
                 "select  '1.'||t.lvl||'. '||t.lvlname lvlname\r\n       ,st.nameshort sectype,t.id\r\n       ,case "
                 "t.atp when 0 then '0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' end atpname\r\n       "
                 ",(select saddr from GetAddr2(t.cid,t.sid,t.hs,trim(t.ihs))) addr,t.cid,t.sid\r\n       "
                 ",st2.nameshort sectype2,t.id2\r\n       ,case t.atp2 when 0 then '0.Взр' when 1 then '1.Дет' "
                 "when 2 then '2.Взр и дет' end atpname2\r\n       ,(select saddr from "
                 "GetAddr2(t.cid2,t.sid2,t.hs2,trim(t.ihs2))) addr2,t.cid2,t.sid2\r\nfrom ma_cscross_v t\r\njoin "
                 "ma_sectype st on st.sectype_id=t.stype\r\njoin ma_sectype st2 on "
                 "st2.sectype_id=t.stype2\r\nwhere  t.lpunpp=:lpunpp\r\norder by t.lvl,3,4,6"),
             rows, &error, {1}, {"lpunpp"}),
        qPrintable(error));
    // The row list is used again from the query above, so Rows() has to replace its content and
    // not append to it.
    QCOMPARE(rows.size(), 1);
    got.clear();
    for (const QVariant& v : rows.at(0))
        got << v.toString();
    // The first column is '1.' plus level 2 plus '. ' and the level's name. Types 1 and 3 show
    // under their short names. The first address ends in "дом 12А", while the second stops at the
    // street because house 0 adds no house part.
    QCOMPARE(got,
             (QStringList{"1.2. Дом и вся улица", "Тер", "11", "0.Взр", "Псковская обл, г Псков, ул Ленина, дом 12А",
                          kPskov, "0001", "ВОП", "22", "0.Взр", "Псковская обл, г Псков, ул Ленина", kPskov, "0001"}));
}

// Level 1 is a deleted settlement, 2 a settlement missing from the directory, 3 a deleted street
// and 4 a missing street. Street 0000 means "no street" and is not looked up, so a village address
// without a street is in order.
void TestViews::deleted_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("expected"); // "lvl:<settlement>/<street>"

    QTest::newRow("existing house") << QStringList{"P/0001/12/"} << QStringList{};
    QTest::newRow("existing whole village") << QStringList{"V/0000/0/", "V/0000/3/"} << QStringList{};
    QTest::newRow("deleted street") << QStringList{"P/0003/0/"} << QStringList{"3:P/0003"};
    // The view reports streets and not houses: three addresses on one deleted street collapse into
    // a single row for the sector.
    QTest::newRow("houses of a deleted street, once")
        << QStringList{"P/0003/1/", "P/0003/2/", "P/0003/2/А"} << QStringList{"3:P/0003"};
    QTest::newRow("missing street") << QStringList{"P/0077/1/"} << QStringList{"4:P/0077"};
    QTest::newRow("deleted settlement") << QStringList{"S/0000/0/"} << QStringList{"1:S/0000"};
    // Street 0042 is not in the directory either, but the settlement's own problem takes
    // precedence and the address is reported once, at level 1.
    QTest::newRow("deleted settlement hides its street") << QStringList{"S/0042/3/"} << QStringList{"1:S/0042"};
    QTest::newRow("missing settlement") << QStringList{"X/0000/0/"} << QStringList{"2:X/0000"};
    QTest::newRow("mixed") << QStringList{"P/0001/12/", "P/0003/0/", "P/0077/1/", "X/0000/4/"}
                           << QStringList{"2:X/0000", "3:P/0003", "4:P/0077"};
    // The street is deleted, as in the cases above, yet the row has no sector to be reported under
    // and drops out.
    QTest::newRow("row without a sector") << QStringList{"Z:P/0003/0/"} << QStringList{};
}

// The sector gets type 2, number 7 and category 0, and each reported row must repeat these values,
// which proves that the view attaches the address to its sector.
void TestViews::deleted()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, expected);
    QVERIFY2(AddSector(QLatin1Char('A'), 1, 0, 2, 7), qPrintable(FDb->Error()));
    for (const QString& a : addresses)
        QVERIFY2(AddAddress(QLatin1Char('A'), 1, a), qPrintable(FDb->Error()));

    TRows rows;
    QString error;
    // Sorting by level alone gives a fixed order here, because no data row expects two results at
    // the same level. A case that does would need a further sort column.
    QVERIFY2(Rows(C(),
                  QStringLiteral("select lpunpp, lvl, city_id, street_id, stype, id, atp, lvlname from ma_csdel_v "
                                 "order by lvl"),
                  rows, &error),
             qPrintable(error));
    QStringList actual;
    for (const QVariantList& r : rows) {
        QCOMPARE(r.at(0).toInt(), 1);
        QCOMPARE(r.at(4).toInt(), 2);
        QCOMPARE(r.at(5).toInt(), 7);
        QCOMPARE(r.at(6).toInt(), 0);
        QVERIFY(!r.at(7).toString().isEmpty());
        // The settlement is turned back into its letter, so a missing one reads "2:X/0000".
        actual << QStringLiteral("%1:%2/%3").arg(r.at(1).toInt()).arg(LetterOf(r.at(2).toString()), r.at(3).toString());
    }
    QCOMPARE(actual, expected);

    QVERIFY2(Rows(C(), QStringLiteral("select count(*) cnt from ma_csdel_v t where t.lpunpp= :lpunpp"), rows, &error,
                  {1}, {"lpunpp"}),
             qPrintable(error));
    QCOMPARE(rows.at(0).at(0).toInt(), int(expected.size()));
}

// House, index and result are QVariant columns so that a case can pass null as well as 0 or an
// empty string. A null house and house 0 both mean that the address ends at the street.
void TestViews::getaddr2_data()
{
    QTest::addColumn<QString>("cityId");
    QTest::addColumn<QString>("streetId");
    QTest::addColumn<QVariant>("house");
    QTest::addColumn<QVariant>("index");
    QTest::addColumn<QVariant>("expected");

    const QString lenina = QStringLiteral("Псковская обл, г Псков, ул Ленина");
    QTest::newRow("whole street") << kPskov << "0001" << QVariant() << QVariant() << QVariant(lenina);
    QTest::newRow("house 0 is the whole street") << kPskov << "0001" << QVariant(0) << QVariant("") << QVariant(lenina);
    QTest::newRow("house") << kPskov << "0001" << QVariant(12) << QVariant("") << QVariant(lenina + ", дом 12");
    QTest::newRow("house without index given")
        << kPskov << "0001" << QVariant(12) << QVariant() << QVariant(lenina + ", дом 12");
    QTest::newRow("letter index") << kPskov << "0001" << QVariant(12) << QVariant("А")
                                  << QVariant(lenina + ", дом 12А");
    // A numeric index is set off by a slash, giving 12/1, since joined directly it would read as
    // house 121. A letter is appended as it is: 12А.
    QTest::newRow("number index") << kPskov << "0001" << QVariant(12) << QVariant("1")
                                  << QVariant(lenina + ", дом 12/1");
    QTest::newRow("whole village") << kVillage << "0000" << QVariant() << QVariant()
                                   << QVariant("Псковская обл, Печорский р-н, д Ивановка");
    QTest::newRow("village house") << kVillage << "0000" << QVariant(5) << QVariant("Б")
                                   << QVariant("Псковская обл, Печорский р-н, д Ивановка, дом 5Б");
    QTest::newRow("village street") << kVillage << "0001" << QVariant(3) << QVariant("")
                                    << QVariant("Псковская обл, Печорский р-н, д Ивановка, ул Центральная, дом 3");
    QTest::newRow("whole city") << kPskov << "0000" << QVariant() << QVariant() << QVariant("Псковская обл, г Псков");
    QTest::newRow("federal city") << kFederal << "0001" << QVariant(28) << QVariant("")
                                  << QVariant("г Санкт-Петербург, пр-кт Невский, дом 28");
    // The deletion date plays no part here: addresses already stored must stay readable after the
    // directory drops the street.
    QTest::newRow("deleted street keeps its name")
        << kPskov << "0003" << QVariant() << QVariant() << QVariant("Псковская обл, г Псков, пр-кт Мира");
    // An unknown street appears as its full code in brackets, the settlement code followed by the
    // street id: 60000001000 and 0077 give [600000010000077].
    QTest::newRow("missing street") << kPskov << "0077" << QVariant() << QVariant()
                                    << QVariant("Псковская обл, г Псков, [600000010000077]");
    // The region and the district are found from the leading digits; the bracketed code replaces
    // just the part that could not be resolved.
    QTest::newRow("missing settlement") << kMissing << "0000" << QVariant() << QVariant()
                                        << QVariant("Псковская обл, Печорский р-н, [60001000099]");
    // With a code too short to split into its parts, the procedure still returns its one row, but
    // with a null address.
    QTest::newRow("not a settlement code") << "600"
                                           << "0001" << QVariant() << QVariant() << QVariant();
}

// Expects exactly one row for any input, including input that cannot be resolved, because the
// callers read the address in a sub-select.
void TestViews::getaddr2()
{
    QFETCH(QString, cityId);
    QFETCH(QString, streetId);
    QFETCH(QVariant, house);
    QFETCH(QVariant, index);
    QFETCH(QVariant, expected);
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select saddr from getaddr2(:c,:s,:h,:i)"), rows, &error,
                  {cityId, streetId, house, index}, {"c", "s", "h", "i"}),
             qPrintable(error));
    QCOMPARE(rows.size(), 1);
    // Null is compared separately, since toString() turns both null and an empty text into an
    // empty string.
    QCOMPARE(rows.at(0).at(0).isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(rows.at(0).at(0).toString(), expected.toString());
}

// Levels 1 to 5 select region, district, city, settlement and street. A level the address does not
// have gives null: Pskov has no district, the village has no city. Taken together, the non-null
// parts cover the same pieces that getaddr2 joins with commas.
void TestViews::getaddrpart_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("cityId");
    QTest::addColumn<QString>("streetId");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("region") << 1 << kPskov << "0001" << QVariant("Псковская обл");
    QTest::newRow("no district") << 2 << kPskov << "0001" << QVariant();
    QTest::newRow("city") << 3 << kPskov << "0001" << QVariant("г Псков");
    QTest::newRow("no settlement") << 4 << kPskov << "0001" << QVariant();
    QTest::newRow("street") << 5 << kPskov << "0001" << QVariant("ул Ленина");
    QTest::newRow("no street") << 5 << kPskov << "0000" << QVariant();
    QTest::newRow("district") << 2 << kVillage << "0000" << QVariant("Печорский р-н");
    QTest::newRow("no city") << 3 << kVillage << "0000" << QVariant();
    QTest::newRow("settlement") << 4 << kVillage << "0000" << QVariant("д Ивановка");
    // The federal city answers at level 1, in the place of a region.
    QTest::newRow("federal city") << 1 << kFederal << "0001" << QVariant("г Санкт-Петербург");
    // Unlike getaddr2, an unknown code yields null here and no bracketed code.
    QTest::newRow("missing street") << 5 << kPskov << "0077" << QVariant();
    QTest::newRow("missing settlement") << 4 << kMissing << "0000" << QVariant();
    // The prefix counts towards the limit: "ул " takes 3 characters, so 47 of the name remain and
    // the text breaks off inside a word, after "обрез".
    QTest::newRow("long name is cut to 50")
        << 5 << kPskov << "0009" << QVariant((QStringLiteral("ул ") + kLongName).left(50));
    QTest::newRow("unknown level") << 6 << kPskov << "0001" << QVariant();
}

// Reads each part twice, plain and cast to varchar(50). Firebird raises an error when a cast would
// cut off text, so the cut to 50 has to happen in the procedure itself. The parameters appear
// twice in the SQL but are bound once by name. A sub-select without a row also reads as null, so a
// null result does not show whether the procedure returned a row.
void TestViews::getaddrpart()
{
    QFETCH(int, level);
    QFETCH(QString, cityId);
    QFETCH(QString, streetId);
    QFETCH(QVariant, expected);
    TRows rows;
    QString error;
    // As the address views and the report read it: a sub-select per level.
    QVERIFY2(Rows(C(),
                  QStringLiteral("select (select p.saddrpart from getaddrpart(:l,:c,:s) p), "
                                 "cast((select p.saddrpart from getaddrpart(:l,:c,:s) p) as varchar(50)) "
                                 "from rdb$database"),
                  rows, &error, {level, cityId, streetId}, {"l", "c", "s"}),
             qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).isNull(), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(rows.at(0).at(0).toString(), expected.toString());
        QCOMPARE(rows.at(0).at(1).toString(), expected.toString());
    }
}

// Two streets are equal if they lead to the same main street. Streets 0002 and 0004 both point to
// 0001, so they match each other as well as 0001, in either order.
void TestViews::comparestreet_data()
{
    QTest::addColumn<QVariant>("city1");
    QTest::addColumn<QVariant>("street1");
    QTest::addColumn<QVariant>("city2");
    QTest::addColumn<QVariant>("street2");
    QTest::addColumn<int>("expected");

    const QVariant p(kPskov);
    QTest::newRow("same street") << p << QVariant("0001") << p << QVariant("0001") << 1;
    QTest::newRow("other street") << p << QVariant("0001") << p << QVariant("0003") << 0;
    QTest::newRow("alias and main") << p << QVariant("0002") << p << QVariant("0001") << 1;
    QTest::newRow("main and alias") << p << QVariant("0001") << p << QVariant("0002") << 1;
    QTest::newRow("two aliases of one street") << p << QVariant("0002") << p << QVariant("0004") << 1;
    // Street 0005 stores its main street as one joined code in the settlement column with an empty
    // id; this form has to resolve to 0001 like the split one.
    QTest::newRow("alias with a full main code") << p << QVariant("0005") << p << QVariant("0001") << 1;
    // Equal ids in different settlements are different streets, so the settlement code must take
    // part in the comparison.
    QTest::newRow("street id of another settlement")
        << p << QVariant("0001") << QVariant(kVillage) << QVariant("0001") << 0;
    QTest::newRow("no street and a street") << p << QVariant("0000") << p << QVariant("0001") << 0;
    // Identical codes count as equal even when they name no street. Two different ids that are
    // both unknown, as in the next case, do not.
    QTest::newRow("no street twice") << p << QVariant("0000") << p << QVariant("0000") << 1;
    QTest::newRow("unknown streets") << p << QVariant("0077") << p << QVariant("0078") << 0;
    QTest::newRow("null") << p << QVariant() << p << QVariant("0001") << 0;
}

// Runs the procedure once per case and reads its single result, where 1 means the same street and
// 0 a different one.
void TestViews::comparestreet()
{
    QFETCH(QVariant, city1);
    QFETCH(QVariant, street1);
    QFETCH(QVariant, city2);
    QFETCH(QVariant, street2);
    QFETCH(int, expected);
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select ires from comparestreet(:c1,:s1,:c2,:s2)"), rows, &error,
                  {city1, street1, city2, street2}, {"c1", "s1", "c2", "s2"}),
             qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toInt(), expected);
}

// Builds a small tree: region 27, district 31 below it, and institutions 101 and 102 below the
// district. The first part checks the institution view, the second how an institution finds its
// territory through the OKATO code.
void TestViews::institutionViews()
{
    const QString lpu = QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,nameshort,namefull,fomc,okato,"
                                       "ogrn,master,nor_pay,adress,phone) values "
                                       "(:npp,:p,:p2,:name,:ns,:nf,:fomc,:okato,:ogrn,:master,:np,:adress,:phone)");
    const QStringList names = {"npp",   "p",    "p2",     "name", "ns",     "nf",   "fomc",
                               "okato", "ogrn", "master", "np",   "adress", "phone"};
    // The second value is the direct parent and the third the level above it. The view takes
    // terrname from the former and terrname_ from the latter, so 101 shows the district and then
    // the region.
    const QList<QVariantList> rows0 = {
        {27, 0, QVariant(), "Псковская область", "", "", 0, "58000000000", "", 0, 0, "", ""},
        {31, 27, 27, "Печорский район", "", "", 0, "58401000000", "", 0, 0, "", ""},
        {101, 31, 27, "ГБУЗ Печорская ЦРБ", "ЦРБ", "Полное имя", 1, "58401000123", "1026000001234", 1, 2, "г Печоры",
         "123"},
        {102, 31, 27, "ФАП", "", "", 0, "", "", 0, 0, "", ""},
    };
    for (const QVariantList& v : rows0)
        QVERIFY2(FDb->Exec(lpu, v, names), qPrintable(FDb->Error()));

    TRows rows;
    QString error;
    QVERIFY2(Rows(C(),
                  QStringLiteral("select npp, terrname, terrname_, foms, master, addr, okato, nameshort, namefull "
                                 "from lpu_v where npp in (101,102) order by npp"),
                  rows, &error),
             qPrintable(error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(1).toString(), QStringLiteral("Печорский район"));
    QCOMPARE(rows.at(0).at(2).toString(), QStringLiteral("Псковская область"));
    QCOMPARE(rows.at(0).at(3).toString(), QStringLiteral("1"));
    QCOMPARE(rows.at(0).at(4).toString(), QStringLiteral("1"));
    QCOMPARE(rows.at(0).at(5).toString(), QStringLiteral("г Печоры"));
    QCOMPARE(rows.at(0).at(6).toString(), QStringLiteral("58401000123"));
    QVERIFY(rows.at(1).at(6).isNull()); // an empty OKATO reads as null

    // The territory of an institution by the OKATO prefix, as the institution object
    // loads it; an institution without OKATO loads with territory 0.
    const QString load =
        QStringLiteral("select l.npp,coalesce(c.terr_id,0) terr_id from lpu_v l left join terrokato_v c on "
                       "cast(substring(l.okato from 1 for 5) as integer)=c.okatosubtr where l.npp=:lpu");
    // The first five digits of 58401000123 are 58401, the same as in the code of district 31, so
    // the join finds territory 31.
    QVERIFY2(Rows(C(), load, rows, &error, {101}, {"lpu"}), qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(1).toInt(), 31);
    // Relies on the view turning the empty code into null: the cast then gives null, the left join
    // finds no partner and coalesce supplies 0. An empty string would make the cast to integer
    // fail.
    QVERIFY2(Rows(C(), load, rows, &error, {102}, {"lpu"}), qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(1).toInt(), 0);

    QVERIFY2(Rows(C(), QStringLiteral("select okatosubtr, terr_id from terrokato_v order by 1"), rows, &error),
             qPrintable(error));
    // Two rows although institution 101 also has a code starting with 58401: the view lists the
    // region and the district but not the institutions. A second row for 58401 would make the
    // loading query above return the institution twice.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(0).toInt(), 58000);
    QCOMPARE(rows.at(0).at(1).toInt(), 27);
    QCOMPARE(rows.at(1).at(0).toInt(), 58401);
    QCOMPARE(rows.at(1).at(1).toInt(), 31);
}

// The label is the surname, the initials and the number in brackets. The three doctors differ in
// the patronymic, which is given, null or empty, and in the qualification code.
void TestViews::doctorView()
{
    const QString doct = QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im,ot,kval) values (1,:ss,:f,:i,:o,:k)");
    QVERIFY2(FDb->Exec(doct, {"11223344595", "ПЕТРОВА", "АННА", "ВИКТОРОВНА", 1}, {"ss", "f", "i", "o", "k"}),
             qPrintable(FDb->Error()));
    // Joining text with null gives null in SQL, so without special care the missing patronymic
    // would wipe out the whole label. The expected text also has a single space before the
    // bracket; the empty patronymic below must give the same form.
    QVERIFY2(FDb->Exec(doct, {"11223344596", "ИВАНОВ", "ИВАН", QVariant(), 2}, {"ss", "f", "i", "o", "k"}),
             qPrintable(FDb->Error()));
    QVERIFY2(FDb->Exec(doct, {"11223344597", "СИДОРОВ", "ПЁТР", "", 3}, {"ss", "f", "i", "o", "k"}),
             qPrintable(FDb->Error()));
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select lpunpp, ss, dlabel, kvalname from ma_doct_v order by ss"), rows, &error),
             qPrintable(error));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).at(2).toString(), QStringLiteral("ПЕТРОВА А В [11223344595]"));
    QCOMPARE(rows.at(0).at(3).toString(), QStringLiteral("Врач"));
    QCOMPARE(rows.at(1).at(2).toString(), QStringLiteral("ИВАНОВ И [11223344596]"));
    QCOMPARE(rows.at(1).at(3).toString(), QStringLiteral("Фельдшер"));
    QCOMPARE(rows.at(2).at(2).toString(), QStringLiteral("СИДОРОВ П [11223344597]"));
    // Codes 1 and 2 have a name; 3 has none, and the doctor is still listed, with a null
    // qualification.
    QVERIFY(rows.at(2).at(3).isNull());
}

// Supplies main() with a QCoreApplication, enough for tests that show no windows.
QTEST_GUILESS_MAIN(TestViews)
#include "tst_views.moc"
