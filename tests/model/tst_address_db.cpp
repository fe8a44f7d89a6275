// Addresses against a small address directory in a real database: Validate
// with every message code, ComposeText, and the directory service (names,
// deleted marks, the cache and its invalidation).
#include "ClassAddressDirUnit.h"
#include "ClassAddressUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QtTest>
#include <memory>

namespace {
// Messages have the form "[C4].[text]". Cutting at the first "]" leaves "[C4" and mid(1) drops the
// bracket, giving "C4"; several codes are joined as "C6|C11". An empty list gives an empty string,
// which is what the rows expecting no errors or no warnings compare with.
QString codes(const TClassErrorItem& item)
{
    // Message order is kept, so a row that expected two codes would also pin the order in which
    // they were added.
    QStringList r;
    for (const QString& m : item.Messages)
        r << m.section(QLatin1Char(']'), 0, 0).mid(1);
    return r.join(QLatin1Char('|'));
}

// The directory fixture: a region with a district, a city straight under the
// region, a city and settlements in the district, a federal city, streets.
const char* const kCities[][4] = {
    // city_id, name, sokr, indx
    {"60000000000", "Псковская", "обл", ""},           {"60001000000", "Великолукский", "р-н", ""},
    {"60001000001", "Борки", "д", "182100"},           {"60001000002", "Озёрный", "п", ""},
    {"60000001000", "Псков", "г", "180000"},           {"60001001000", "Новосокольники", "г", ""},
    {"78000000000", "Санкт-Петербург", "г", "190000"}, {"61000000000", "Ростовская", nullptr, ""},
};
// A full address code is the 11-digit city_id followed by the 4-digit street_id: "60000001000" and
// "0001" make "600000010000001". The city_id itself reads as region 2, district 3, city 3 and
// settlement 3 digits, with zeros for a level that is not used. The test rows below build their
// codes from these tables, so changing a key here changes their results.
const char* const kStreets[][4] = {
    // city_id, street_id, name, sokr
    {"60000001000", "0001", "Ленина", "ул"},
    {"60001000001", "0001", "Центральная", "ул"},
    {"60001001000", "0002", "Мира", "ул"},
    {"78000000000", "0001", "Невский", "пр-кт"},
};
} // namespace

// One database serves all the slots, and Qt Test runs them in declaration order. Rows that a test
// adds stay for the later ones: directoryCache leaves regions 62 and 62999, directoryInvalidateAll
// leaves 63. A new test should pick codes of its own, and must not fill those expected to be
// missing, such as 59000000000 or district 60009.
class TestAddressDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test finds the data function by its name, the test's name plus "_data"; renaming one
    // without the other leaves the test without its rows.
    void validate_data();
    void validate();
    void validateMessages();
    void validateUsesParameters();
    void composeText_data();
    void composeText();
    void directoryRows();
    void directoryCache();
    void directoryInvalidateAll();
    void directoryShared();
    void directoryEmpty();

private:
    // Built once in initTestCase and released in cleanupTestCase. Tests attach local address and
    // directory objects to it, and these are gone before the database is closed.
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TScriptedDialogService> FDialogs;
};

// Runs once before all the tests. A failed QVERIFY here makes Qt Test skip them, so a broken
// fixture is reported once and not as a failure of every row.
void TestAddressDb::initTestCase()
{
    // Made before the database and released after it, so that a box requested while the database
    // opens or closes is counted too.
    FDialogs = std::make_unique<TScriptedDialogService>();
    FDb = std::make_unique<TTestDatabase>();
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
    // A nullptr abbreviation is bound as SQL NULL, while "" is bound as an empty string;
    // "Ростовская" is the row with NULL. The okato value is derived from the key, "58" plus its
    // first five digits: 60000001000 gives "5860000", which directoryRows expects.
    for (const auto& c : kCities)
        QVERIFY2(FDb->Exec(QStringLiteral("insert into city (city_id, name, sokr, indx, okato, dateins) "
                                          "values (:id, :name, :sokr, :indx, :okato, current_timestamp)"),
                           {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]),
                            c[2] ? QVariant(QString::fromUtf8(c[2])) : QVariant(), QString::fromUtf8(c[3]),
                            QStringLiteral("58") + QString::fromUtf8(c[0]).left(5)},
                           {"id", "name", "sokr", "indx", "okato"}),
                 qPrintable(FDb->Error()));
    for (const auto& s : kStreets)
        QVERIFY2(FDb->Exec(QStringLiteral("insert into street (city_id, street_id, name, sokr, street_npp) "
                                          "values (:c, :s, :name, :sokr, :npp)"),
                           {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]),
                            QString::fromUtf8(s[3]), 1},
                           {"c", "s", "name", "sokr", "npp"}),
                 qPrintable(FDb->Error()));
    // a deleted settlement and a deleted alias street of Мира
    QVERIFY(FDb->Exec(QStringLiteral("insert into city (city_id, name, sokr, datedel) values "
                                     "('60001000003', 'Заброшенная', 'д', current_timestamp)")));
    // city_idm and street_idm point to the street that this one stands for. directoryRows expects
    // them back joined as MainCode, 60001001000 + 0002 = "600010010000002".
    QVERIFY(FDb->Exec(QStringLiteral("insert into street (city_id, street_id, name, sokr, city_idm, street_idm, "
                                     "datedel) values ('60001001000', '0003', 'Мира пер', 'пер', '60001001000', "
                                     "'0002', current_timestamp)")));
}

void TestAddressDb::cleanupTestCase()
{
    // The database goes first, so the count of boxes below also covers its closing.
    FDb.reset();
    QCOMPARE(FDialogs->Boxes.size(), 0); // nothing in the model shows a box
    FDialogs.reset();
}

// Each row gives a code, the switches and the house fields, then the expected result. Error and
// warning codes have columns of their own because a warning can fail the validation while the
// error list is empty.
void TestAddressDb::validate_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("options"); // blank-separated: loose region district city nohouse noroom nopost list
    QTest::addColumn<QString>("house"); // house|index|room|roomIndex|post
    QTest::addColumn<QStringList>("list");
    // Stated separately from the errors: the "house 1500" row has no error code and still expects
    // false.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("warnings");

    // With house and postal index switched off, the rows that use this can fail only on the code,
    // the directory lookup or the locality rule.
    const QString loc = QStringLiteral("nohouse nopost");
    // the code and the directories
    QTest::newRow("C1 no code") << "" << loc << "" << QStringList() << false << "C1"
                                << "";
    QTest::newRow("C2 settlement unknown") << "600090000010000" << loc << "" << QStringList() << false << "C2"
                                           << "";
    // Fifteen zeros are a well-formed code, so the answer is "not found" (C2) and not "no code"
    // (C1).
    QTest::newRow("C2 fifteen zeros") << "000000000000000" << loc << "" << QStringList() << false << "C2"
                                      << "";
    // The city 60000001000 exists but has no street 0009. A street part that is filled in but
    // unknown gives C3, not the C4 of a city without a street.
    QTest::newRow("C3 street unknown") << "600000010000009" << loc << "" << QStringList() << false << "C3"
                                       << "";
    // Settlement 60001000003 carries a deletion mark. The lookup still returns it and Validate
    // accepts it, so addresses stored before the deletion keep passing.
    QTest::newRow("deleted settlement still found") << "600010000030000" << loc << "" << QStringList() << true << ""
                                                    << "";
    // strict locality rule
    QTest::newRow("C4 region") << "600000000000000" << loc << "" << QStringList() << false << "C4"
                               << "";
    QTest::newRow("C4 district") << "600010000000000" << loc << "" << QStringList() << false << "C4"
                                 << "";
    QTest::newRow("C4 city without street") << "600000010000000" << loc << "" << QStringList() << false << "C4"
                                            << "";
    QTest::newRow("city with street") << "600000010000001" << loc << "" << QStringList() << true << ""
                                      << "";
    // City 60001001000 lies inside a district; it needs a street just like the one straight under
    // the region.
    QTest::newRow("C4 district city without street") << "600010010000000" << loc << "" << QStringList() << false << "C4"
                                                     << "";
    QTest::newRow("district city with street") << "600010010000002" << loc << "" << QStringList() << true << ""
                                               << "";
    // A settlement is the one level here that passes the strict rule without a street.
    QTest::newRow("settlement") << "600010000010000" << loc << "" << QStringList() << true << ""
                                << "";
    QTest::newRow("settlement with street") << "600010000010001" << loc << "" << QStringList() << true << ""
                                            << "";
    // The federal city has a region-shaped key, 78 followed by zeros. Without a street it fails
    // like a region, and the next row shows that a street is enough to make it pass.
    QTest::newRow("C4 federal without street") << "780000000000000" << loc << "" << QStringList() << false << "C4"
                                               << "";
    QTest::newRow("federal with street") << "780000000000001" << loc << "" << QStringList() << true << ""
                                         << "";
    // The Allow switches count under the loose rule only; the same code with "loose region" passes
    // further down.
    QTest::newRow("C4 strict ignores AllowRegionOnly") << "600000000000000" << loc + " region"
                                                       << "" << QStringList() << false << "C4"
                                                       << "";
    // loose locality rule
    const QString loose = loc + QStringLiteral(" loose");
    QTest::newRow("C4 loose region") << "600000000000000" << loose << "" << QStringList() << false << "C4"
                                     << "";
    QTest::newRow("loose region allowed") << "600000000000000" << loose + " region"
                                          << "" << QStringList() << true << ""
                                          << "";
    QTest::newRow("C4 loose district") << "600010000000000" << loose << "" << QStringList() << false << "C4"
                                       << "";
    QTest::newRow("loose district allowed") << "600010000000000" << loose + " district"
                                            << "" << QStringList() << true << ""
                                            << "";
    QTest::newRow("C4 loose city") << "600000010000000" << loose << "" << QStringList() << false << "C4"
                                   << "";
    // The deepest level in the code decides. 60001001000 ends at a city, so permission for
    // districts does not cover it although it has a district part.
    QTest::newRow("C4 loose city, district allowed") << "600010010000000" << loose + " district"
                                                     << "" << QStringList() << false << "C4"
                                                     << "";
    QTest::newRow("loose city allowed") << "600000010000000" << loose + " city"
                                        << "" << QStringList() << true << ""
                                        << "";
    QTest::newRow("C4 loose federal") << "780000000000000" << loose << "" << QStringList() << false << "C4"
                                      << "";
    // A federal city is let through by the city switch, although its key looks like that of a
    // region.
    QTest::newRow("loose federal allowed") << "780000000000000" << loose + " city"
                                           << "" << QStringList() << true << ""
                                           << "";
    QTest::newRow("loose settlement") << "600010000010000" << loose << "" << QStringList() << true << ""
                                      << "";
    // houses
    const QString street = QStringLiteral("600000010000001");
    // Leaves house and room checks on. The rows that use it vary the house field, whose parts are
    // split at "|".
    const QString h = QStringLiteral("nopost");
    QTest::newRow("house") << street << h << "12|А" << QStringList() << true << ""
                           << "";
    QTest::newRow("C5 house missing") << street << h << "" << QStringList() << false << "C5"
                                      << "";
    // A warning without any error still makes Validate return false. Callers therefore can't take
    // false to mean that Errors() holds something.
    QTest::newRow("house 1500: warning alone fails") << street << h << "1500" << QStringList() << false << ""
                                                     << "W1";
    // The higher number adds the error and keeps the warning: 12 gives nothing, 1500 gives W1,
    // 2000 gives both C11 and W1.
    QTest::newRow("C11 house 2000") << street << h << "2000" << QStringList() << false << "C11"
                                    << "W1";
    // House 0 stands for no particular house, so an index after it is refused.
    QTest::newRow("C6 house 0 with index") << street << h << "0|А" << QStringList() << false << "C6"
                                           << "";
    // The lower-case letter is reported, while "12|А" above passes. Neither the setter nor
    // Validate turns it into a capital.
    QTest::newRow("C6 index not normalised") << street << h << "12|а" << QStringList() << false << "C6"
                                             << "";
    QTest::newRow("house in settlement without street") << "600010000010000" << h << "7" << QStringList() << true << ""
                                                        << "";
    // The loose rule with the city switch accepts the city itself, yet a real house number needs a
    // street there. In the settlement of the previous row house 7 passes without one.
    QTest::newRow("C13 house in a city without street") << "600000010000000" << h + " loose city"
                                                        << "12" << QStringList() << false << "C13"
                                                        << "";
    // 0 is the exception to C13: it names no single house, so no street is needed.
    QTest::newRow("house 0: the whole city") << "600000010000000" << h + " loose city"
                                             << "0" << QStringList() << true << ""
                                             << "";
    // The same rule applied to a list: "12" and "14" need a street, and the next row shows that a
    // list holding "0" does not. The single house is switched off here, so the list alone causes
    // the error.
    QTest::newRow("C13 house list in a city") << "600000010000000" << loose + " city list"
                                              << "" << QStringList{"12", "14"} << false << "C13"
                                              << "";
    QTest::newRow("house list 0 in a city") << "600000010000000" << loose + " city list"
                                            << "" << QStringList{"0"} << true << ""
                                            << "";
    // Both a range and a number with a letter are accepted as list items once the code has a
    // street.
    QTest::newRow("house list on a street") << street << loc + " list"
                                            << "" << QStringList{"1-3", "5 Б"} << true << ""
                                            << "";
    // room and postal index
    QTest::newRow("room") << street << h << "12||5|А" << QStringList() << true << ""
                          << "";
    // A letter belongs in the room index field; inside the room number it gives C7. Compare
    // "12||5|А" in the row above.
    QTest::newRow("C7 room") << street << h << "12||5а" << QStringList() << false << "C7"
                             << "";
    QTest::newRow("C8 room index") << street << h << "12||5|а" << QStringList() << false << "C8"
                                   << "";
    // The fields split into house "12", empty index, empty room and room index "А": an index with
    // no room to belong to.
    QTest::newRow("C9 room index without room") << street << h << "12|||А" << QStringList() << false << "C9"
                                                << "";
    QTest::newRow("post index") << street << ""
                                << "12||||180000" << QStringList() << true << ""
                                << "";
    QTest::newRow("C10 post index missing") << street << ""
                                            << "12" << QStringList() << false << "C10"
                                            << "";
    // Five digits instead of six. Rooms are off in this row, which proves that the postal index
    // check does not hang on the room check.
    QTest::newRow("C10 post index checked without rooms") << street << "noroom"
                                                          << "12||||18000" << QStringList() << false << "C10"
                                                          << "";
    // The room "x" and the absent postal index are both wrong, but C7 alone is expected: checking
    // stops at the first error.
    QTest::newRow("room checked before post index") << street << ""
                                                    << "12||x" << QStringList() << false << "C7"
                                                    << "";
}

// Runs once for each row with a new address, hence with its own directory and cache; no row
// depends on what an earlier one has read.
void TestAddressDb::validate()
{
    QFETCH(QString, code);
    QFETCH(QString, options);
    QFETCH(QString, house);
    QFETCH(QStringList, list);
    QFETCH(bool, ok);
    QFETCH(QString, errors);
    QFETCH(QString, warnings);

    const QStringList o = options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TClassAddress a;
    a.SetConnection(FDb->Database());
    // Strict is the default of the table: a row has to say "loose" to turn the locality
    // requirement off.
    a.SetRequireLocality(!o.contains(QStringLiteral("loose")));
    a.SetAllowRegionOnly(o.contains(QStringLiteral("region")));
    a.SetAllowDistrictLevel(o.contains(QStringLiteral("district")));
    a.SetAllowCityLevel(o.contains(QStringLiteral("city")));
    // The "no" options only switch checks off. Rows without them rely on the house, room and
    // postal index checks being on in a new TClassAddress.
    if (o.contains(QStringLiteral("nohouse")))
        a.SetUseHouse(false);
    if (o.contains(QStringLiteral("noroom")))
        a.SetUseRoom(false);
    if (o.contains(QStringLiteral("nopost")))
        a.SetUsePostIndex(false);
    if (o.contains(QStringLiteral("list"))) {
        a.SetUseHouseList(true);
        a.SetHouseList(list, true);
    }
    a.SetCode(code);
    // Missing trailing parts are allowed, since value() returns an empty string past the end.
    // "12|А" sets house and index and leaves the other three empty; "" leaves all five empty.
    const QStringList h = house.split(QLatin1Char('|'));
    a.SetHouse(h.value(0));
    a.SetHouseIndex(h.value(1));
    a.SetRoom(h.value(2));
    a.SetRoomIndex(h.value(3));
    a.SetPostIndex(h.value(4));

    // Planted on purpose: Validate(true) has to clear old messages first, or W9 would turn up in
    // the comparisons below.
    a.ErrorList()->AddCoded(QStringLiteral("W9"), QStringLiteral("left from before"));
    QCOMPARE(a.Validate(true), ok);
    QCOMPARE(codes(a.Errors()), errors);
    QCOMPARE(codes(a.Warnings()), warnings);
}

// The table above compares codes only; here the full text is pinned, including the "[code].[text]"
// form that codes() cuts apart.
void TestAddressDb::validateMessages()
{
    TClassAddress a;
    a.SetConnection(FDb->Database());
    a.SetUseHouse(false);
    a.SetUsePostIndex(false);
    const QList<QPair<QString, QString>> cases{
        {QString(), QStringLiteral("[C1].[Код адреса отсутствует или некорректен.]")},
        {QStringLiteral("600090000010000"), QStringLiteral("[C2].[Код НАСЕЛЕННОГО ПУНКТА не найден в справочнике.]")},
        {QStringLiteral("600000010000009"), QStringLiteral("[C3].[Код УЛИЦЫ не найден в справочнике.]")},
        {QStringLiteral("600000000000000"), QStringLiteral("[C4].[Некорректный населенный пункт.]")},
    };
    // The same address object is used again for each case. Exactly one message is expected every
    // time, so nothing may remain from the previous pass.
    for (const auto& c : cases) {
        a.SetCode(c.first);
        QVERIFY(!a.Validate(true));
        QCOMPARE(a.Errors().Messages, QStringList{c.second});
    }
    // C13 is reached only when the locality itself is accepted, so the city level is allowed
    // first; under the strict rule the same code would stop at C4.
    a.SetRequireLocality(false);
    a.SetAllowCityLevel(true);
    a.SetUseHouse(true);
    a.SetCode(QStringLiteral("600000010000000"));
    a.SetHouse(QStringLiteral("3"));
    QVERIFY(!a.Validate(true));
    QCOMPARE(a.Errors().Messages, QStringList{QStringLiteral("[C13].[Некорректный н.п. + номер дома.]")});

    // without clearFirst earlier messages stay and count as before
    a.SetHouse(QStringLiteral("0"));
    // House 0 is valid for a whole city, so this pass returns true although the C13 message is
    // still in the list. The result tells about the current pass, while Count() covers what has
    // been collected.
    QVERIFY(a.Validate(false));
    QCOMPARE(a.Errors().Count(), 1);
}

void TestAddressDb::validateUsesParameters()
{
    // A code is digits only, so nothing typed reaches the statement text; the
    // directory service refuses anything else without asking the database.
    TClassAddressDir dir;
    dir.SetConnection(FDb->Database());
    // Ten digits and a quote make eleven characters, the length of a real city_id. The refusal is
    // therefore due to the character and not to the length.
    const TAddressDirEntry e = dir.City(QStringLiteral("6000000000'"));
    QVERIFY(!e.Found);
    // Zero queries is the point of the check: Found would also be false if the database had been
    // asked and had no such row.
    QCOMPARE(dir.QueryCount(), 0);
    QVERIFY(!dir.Street(QStringLiteral("60000001000"), QStringLiteral("1' or '1'='1")).Found);
    QCOMPARE(dir.QueryCount(), 0);

    TClassAddress a;
    a.SetConnection(FDb->Database());
    // The setter drops the whole text and does not keep the leading digits, so Validate sees an
    // empty code and answers C1.
    a.SetCode(QStringLiteral("60000001000' or 1=1 --"));
    QVERIFY(a.Code().isEmpty());
    QVERIFY(!a.Validate(true));
    QCOMPARE(codes(a.Errors()), QStringLiteral("C1"));
}

// The expected texts fix the order: postal index, region, district, city, settlement, street,
// house, room. Each directory part is written as name and then abbreviation, and empty parts leave
// no stray comma.
void TestAddressDb::composeText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("house"); // house|index|room|roomIndex|post
    QTest::addColumn<QString>("options"); // localityOnly, roomoff (UseRoom switched off after the room was set)
    QTest::addColumn<QString>("text");

    QTest::newRow("full") << "600000010000001"
                          << "12|А|5|Б|180000"
                          << ""
                          << "180000, Псковская обл, Псков г, Ленина ул, дом 12/А, кв 5/Б";
    // localityOnly cuts off the street, house and room but keeps the postal index in front.
    QTest::newRow("locality only") << "600000010000001"
                                   << "12|А|5|Б|180000"
                                   << "localityOnly"
                                   << "180000, Псковская обл, Псков г";
    QTest::newRow("room not shown with UseRoom off") << "600000010000001"
                                                     << "12||5"
                                                     << "roomoff"
                                                     << "Псковская обл, Псков г, Ленина ул, дом 12";
    QTest::newRow("district and settlement") << "600010000010001"
                                             << "3"
                                             << ""
                                             << "Псковская обл, Великолукский р-н, Борки д, Центральная ул, дом 3";
    QTest::newRow("city in a district") << "600010010000002"
                                        << ""
                                        << ""
                                        << "Псковская обл, Великолукский р-н, Новосокольники г, Мира ул";
    QTest::newRow("Ё kept") << "600010000020000"
                            << ""
                            << ""
                            << "Псковская обл, Великолукский р-н, Озёрный п";
    // The one row 78000000000 serves as region and city at once and must appear once in the text.
    QTest::newRow("federal city") << "780000000000001"
                                  << ""
                                  << ""
                                  << "Санкт-Петербург г, Невский пр-кт";
    // The abbreviation is NULL here; the name has to come out without a trailing blank.
    QTest::newRow("region without sokr") << "610000000000000"
                                         << ""
                                         << ""
                                         << "Ростовская";
    // A level whose row is missing is left out and the rest is still composed, so the house
    // follows the city directly.
    QTest::newRow("missing street row") << "600000010000009"
                                        << "4"
                                        << ""
                                        << "Псковская обл, Псков г, дом 4";
    QTest::newRow("missing rows") << "550010010010000"
                                  << ""
                                  << ""
                                  << "";
    // Unlike the missing street above, nothing of the address is found here, and then the house
    // and postal index are not printed either.
    QTest::newRow("fifteen zeros") << "000000000000000"
                                   << "1||||180000"
                                   << ""
                                   << "";
    QTest::newRow("no code") << ""
                             << ""
                             << ""
                             << "";
}

void TestAddressDb::composeText()
{
    QFETCH(QString, code);
    QFETCH(QString, house);
    QFETCH(QString, options);
    QFETCH(QString, text);

    TClassAddress a;
    a.SetConnection(FDb->Database());
    a.SetCode(code);
    const QStringList h = house.split(QLatin1Char('|'));
    a.SetHouse(h.value(0));
    a.SetHouseIndex(h.value(1));
    a.SetRoom(h.value(2));
    a.SetRoomIndex(h.value(3));
    a.SetPostIndex(h.value(4));
    // Switched off after SetRoom, so the room is still stored; ComposeText has to look at the
    // switch and not just at the value.
    if (options.contains(QStringLiteral("roomoff")))
        a.SetUseRoom(false);
    QCOMPARE(a.ComposeText(options.contains(QStringLiteral("localityOnly"))), text);
    // Five levels, region to street, need at most one query each. The address is new for each row,
    // so the count starts from zero.
    QVERIFY(a.Directory()->QueryCount() <= 5);
}

void TestAddressDb::directoryRows()
{
    TClassAddressDir dir;
    dir.SetConnection(FDb->Database());

    const TAddressDirEntry city = dir.City(QStringLiteral("60000001000"));
    QVERIFY(city.Found);
    QCOMPARE(city.Name, QStringLiteral("Псков"));
    QCOMPARE(city.Sokr, QStringLiteral("г"));
    QCOMPARE(city.Indx, QStringLiteral("180000"));
    QCOMPARE(city.Okato, QStringLiteral("5860000"));
    QCOMPARE(city.NameSokr(), QStringLiteral("Псков г"));
    QCOMPARE(city.SokrName(), QStringLiteral("г Псков"));
    QVERIFY(!city.Deleted());

    // Deleted rows are returned with their mark instead of being hidden; the caller has to test
    // Deleted() itself.
    QVERIFY(dir.City(QStringLiteral("60001000003")).Deleted());
    const TAddressDirEntry alias = dir.Street(QStringLiteral("60001001000"), QStringLiteral("0003"));
    QVERIFY(alias.Found);
    QVERIFY(alias.Deleted());
    QCOMPARE(alias.MainCode, QStringLiteral("600010010000002"));
    QVERIFY(dir.Street(QStringLiteral("60001001000"), QStringLiteral("0002")).MainCode.isEmpty());

    const TAddressDirEntry none = dir.City(QStringLiteral("59000000000"));
    QVERIFY(!none.Found);
    // An entry that was not found gives an empty string, not the blank that would join two empty
    // parts.
    QVERIFY(none.NameSokr().isEmpty());

    // the levels of one code
    const QString code = QStringLiteral("600010010000002");
    // Level() cuts the code after the wanted level and fills up with zeros: 600010010000002 is
    // looked up as 60000000000 for the region, 60001000000 for the district and 60001001000 for
    // the city.
    QCOMPARE(dir.Level(code, TClassAddressDir::lvRegion).Name, QStringLiteral("Псковская"));
    QCOMPARE(dir.Level(code, TClassAddressDir::lvDistrict).Name, QStringLiteral("Великолукский"));
    QCOMPARE(dir.Level(code, TClassAddressDir::lvCity).Name, QStringLiteral("Новосокольники"));
    // Another code is used because the first one has 000 in its settlement digits.
    QCOMPARE(dir.Level(QStringLiteral("600010000010001"), TClassAddressDir::lvSettlement).Name,
             QStringLiteral("Борки"));
    QCOMPARE(dir.Level(code, TClassAddressDir::lvStreet).SokrName(), QStringLiteral("ул Мира"));
    QCOMPARE(TClassAddressDir::LevelCityId(code, TClassAddressDir::lvDistrict), QStringLiteral("60001000000"));
    // A code that is too short gives an empty id, even though the two region digits are there.
    QVERIFY(TClassAddressDir::LevelCityId(QStringLiteral("60001"), TClassAddressDir::lvRegion).isEmpty());
    // Looking up the absent 59000000000 left no error: a missing row is a normal answer.
    QVERIFY(dir.Errors().IsEmpty());
}

// Counts queries to prove that answers come from the cache, including the answer that a row does
// not exist. It adds region 62 for this, so the rows it changes are not used by the other tests.
void TestAddressDb::directoryCache()
{
    QVERIFY(
        FDb->Exec(QStringLiteral("insert into city (city_id, name, sokr) values ('62000000000', 'Рязанская', 'обл')")));
    QVERIFY(FDb->Exec(QStringLiteral("insert into street (city_id, street_id, name, sokr) values "
                                     "('62000000000', '0001', 'Д''Артаньяна', 'ул')")));
    TClassAddressDir dir;
    dir.SetConnection(FDb->Database());
    QCOMPARE(dir.City(QStringLiteral("62000000000")).Name, QStringLiteral("Рязанская"));
    QCOMPARE(dir.Street(QStringLiteral("62000000000"), QStringLiteral("0001")).Name, QStringLiteral("Д'Артаньяна"));
    QVERIFY(!dir.City(QStringLiteral("62999000000")).Found);
    // Three different keys, three queries; the miss costs one as well.
    QCOMPARE(dir.QueryCount(), 3);

    // the rows change under the service: it answers from what it has read
    QVERIFY(FDb->Exec(QStringLiteral("delete from street where city_id='62000000000'")));
    // Each of the three answers is now out of date: the street is gone, the region renamed and the
    // missing district present. Any new read in the loop would show.
    QVERIFY(FDb->Exec(QStringLiteral("update city set name='Новая' where city_id='62000000000'")));
    QVERIFY(FDb->Exec(QStringLiteral("insert into city (city_id, name, sokr) values ('62999000000', 'Р', 'р-н')")));
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(dir.City(QStringLiteral("62000000000")).Name, QStringLiteral("Рязанская"));
        QVERIFY(dir.Street(QStringLiteral("62000000000"), QStringLiteral("0001")).Found);
        QVERIFY(!dir.City(QStringLiteral("62999000000")).Found); // "not found" is remembered too
    }
    QCOMPARE(dir.QueryCount(), 3);
    QCOMPARE(dir.CachedCount(), 3);

    // Drops the cached rows but not the query counter. The three lookups that follow bring it from
    // 3 to 6.
    dir.Invalidate();
    QCOMPARE(dir.CachedCount(), 0);
    QCOMPARE(dir.City(QStringLiteral("62000000000")).Name, QStringLiteral("Новая"));
    QVERIFY(!dir.Street(QStringLiteral("62000000000"), QStringLiteral("0001")).Found);
    QVERIFY(dir.City(QStringLiteral("62999000000")).Found);
    QCOMPARE(dir.QueryCount(), 6);

    // ComposeText reads each level once
    TClassAddress a;
    a.SetConnection(FDb->Database());
    a.SetCode(QStringLiteral("600010000010001"));
    const QString text = a.ComposeText();
    // The code has region, district, settlement and street; its city digits are 000, so that level
    // is not asked for. This makes four queries, and the repeats below add none.
    QCOMPARE(a.Directory()->QueryCount(), 4);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(a.ComposeText(), text);
    QCOMPARE(a.Directory()->QueryCount(), 4);
}

void TestAddressDb::directoryInvalidateAll()
{
    QVERIFY(FDb->Exec(
        QStringLiteral("insert into city (city_id, name, sokr) values ('63000000000', 'Саратовская', 'обл')")));
    TClassAddress a;
    a.SetConnection(FDb->Database());
    a.SetCode(QStringLiteral("630000000000000"));
    QCOMPARE(a.ComposeText(), QStringLiteral("Саратовская обл"));

    // a directory load replaces the rows and tells every service
    QVERIFY(FDb->Exec(QStringLiteral("update city set sokr='область' where city_id='63000000000'")));
    // The old text proves that the row is cached; without this step the check after
    // InvalidateAll() would pass with no cache at all.
    QCOMPARE(a.ComposeText(), QStringLiteral("Саратовская обл"));
    // A static call: it reaches the directory inside the address without being handed a reference
    // to it.
    TClassAddressDir::InvalidateAll();
    QCOMPARE(a.ComposeText(), QStringLiteral("Саратовская область"));

    // another database component: the service starts afresh
    TClassAddressDir dir;
    dir.SetConnection(FDb->Database());
    QVERIFY(dir.City(QStringLiteral("63000000000")).Found);
    TTestDatabase other;
    QVERIFY2(other.IsValid(), qPrintable(other.Error()));
    // The second database has no region 63. If the cache survived the change of connection, the
    // entry read above would still be found.
    dir.SetConnection(other.Database());
    QVERIFY(!dir.City(QStringLiteral("63000000000")).Found);
    // Without a connection a lookup answers "not found". It also detaches dir from "other", which
    // is declared later and so destroyed first.
    dir.SetConnection(nullptr);
    QVERIFY(!dir.City(QStringLiteral("63000000000")).Found);
}

void TestAddressDb::directoryShared()
{
    // Declared before the two addresses so that it outlives them; they are given a plain pointer
    // to it.
    TClassAddressDir shared;
    shared.SetConnection(FDb->Database());
    TClassAddress a;
    TClassAddress b;
    a.SetConnection(FDb->Database());
    b.SetConnection(FDb->Database());
    a.SetDirectory(&shared);
    b.SetDirectory(&shared);
    a.SetCode(QStringLiteral("780000000000001"));
    b.SetCode(QStringLiteral("780000000000001"));
    QCOMPARE(a.ComposeText(), QStringLiteral("Санкт-Петербург г, Невский пр-кт"));
    // Taken after the first address has read its rows. The second has the same code, so the shared
    // cache must answer it without a new query.
    const int n = shared.QueryCount();
    QCOMPARE(b.ComposeText(), a.ComposeText());
    QCOMPARE(shared.QueryCount(), n);
    // nullptr sends the address back to a directory of its own. Directory() then returns the same
    // object on each call, and composing works without setting the connection again.
    b.SetDirectory(nullptr);
    QCOMPARE(b.Directory(), b.Directory());
    QVERIFY(b.Directory() != &shared);
    QCOMPARE(b.ComposeText(), a.ComposeText());
}

void TestAddressDb::directoryEmpty()
{
    TClassAddressDir dir;
    dir.SetConnection(FDb->Database());
    QVERIFY(!dir.CityDirectoryEmpty());
    QVERIFY(!dir.StreetDirectoryEmpty());

    // A second database with the tables but no rows. It is declared before the directory that uses
    // it, so it is destroyed after it.
    TTestDatabase fresh;
    QVERIFY2(fresh.IsValid(), qPrintable(fresh.Error()));
    TClassAddressDir empty;
    empty.SetConnection(fresh.Database());
    QVERIFY(empty.CityDirectoryEmpty());
    QVERIFY(empty.StreetDirectoryEmpty());
    QVERIFY(fresh.Exec(QStringLiteral("insert into city (city_id, name) values ('60000000000', 'П')")));
    QVERIFY(empty.CityDirectoryEmpty()); // remembered until the next load
    // The "empty" answer is cached like the rows, so whoever loads a directory has to call this,
    // or services already running go on reporting it as empty.
    TClassAddressDir::InvalidateAll();
    QVERIFY(!empty.CityDirectoryEmpty());
    QVERIFY(empty.Errors().IsEmpty());
}

// Runs with a QCoreApplication and no GUI. The .moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAddressDb)
#include "tst_address_db.moc"
