// Address codes without a database: code and parts, switches, setters,
// house-index normalisation, house-list lines and lists, house/room/index checks.
#include "ClassAddressUnit.h"
#include "ClassMainSettingsUnit.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// "C5|W1" -> the codes of the messages in the lists, in order.
QString codes(const TClassErrorItem& item)
{
    // A message has the form [code].[text]. The part before the first closing bracket is "[C5",
    // and mid(1) drops the opening bracket. An empty list gives an empty string, which is how the
    // data rows write "no messages".
    QStringList r;
    for (const QString& m : item.Messages)
        r << m.section(QLatin1Char(']'), 0, 0).mid(1);
    return r.join(QLatin1Char('|'));
}
} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. The tests
// build their own address objects, so rows don't influence each other.
class TestAddress : public QObject {
    Q_OBJECT
private slots:
    void setCode_data();
    void setCode();
    void setParts_data();
    void setParts();
    void switches();
    void setters_data();
    void setters();
    void settersWithoutSwitch();
    void normalizeHouseIndex_data();
    void normalizeHouseIndex();
    void parseHouseEntry_data();
    void parseHouseEntry();
    void setHouseList_data();
    void setHouseList();
    void checkHouse_data();
    void checkHouse();
    void checkHouseIndex_data();
    void checkHouseIndex();
    void checkRoom_data();
    void checkRoom();
    void checkPostIndex_data();
    void checkPostIndex();
    void checkHouseRange_data();
    void checkHouseRange();
    void checkHouseList();
    void federalCity_data();
    void federalCity();
    void defaultCode();
    void clearAndAssign();
    void messagesExact();
};

// A code is 15 digits: region 2, district 3, city 3, settlement 3, street 4. The pattern has one
// character per part, 1 where the part is not all zeros. For 600000010000012 the parts are 60,
// 000, 001, 000 and 0012, which gives 10101.
void TestAddress::setCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("normalize");
    QTest::addColumn<QString>("code"); // empty: the object was cleared
    QTest::addColumn<QString>("parts"); // region|district|city|settlement|street
    QTest::addColumn<QString>("pattern");

    QTest::newRow("15 digits") << "600010020030004" << false << "600010020030004"
                               << "60|001|002|003|0004"
                               << "11111";
    QTest::newRow("region only") << "600000000000000" << false << "600000000000000"
                                 << "60|000|000|000|0000"
                                 << "10000";
    QTest::newRow("city with street") << "600000010000012" << false << "600000010000012"
                                      << "60|000|001|000|0012"
                                      << "10101";
    // All zeros is still a well-formed code: it is stored and gives the pattern 00000, unlike an
    // empty code, whose pattern is empty.
    QTest::newRow("fifteen zeros") << "000000000000000" << false << "000000000000000"
                                   << "00|000|000|000|0000"
                                   << "00000";
    QTest::newRow("14 digits") << "60001002003000" << false << ""
                               << ""
                               << "";
    QTest::newRow("16 digits") << "6000100200300041" << false << ""
                               << ""
                               << "";
    // The length is right, but the last character is a Cyrillic letter, so length alone does not
    // make a code valid.
    QTest::newRow("letters") << "60001002003000А" << false << ""
                             << ""
                             << "";
    QTest::newRow("separators kept without normalisation") << "60-001-002-003-0004" << false << ""
                                                           << ""
                                                           << "";
    QTest::newRow("separators dropped with normalisation") << "60-001-002-003-0004" << true << "600010020030004"
                                                           << "60|001|002|003|0004"
                                                           << "11111";
    // Dropping the blanks leaves 2+3+3+3+3 = 14 digits. The length is judged after normalisation,
    // and a short code is not padded.
    QTest::newRow("normalised, 14 digits") << "60 001 002 003 000" << true << ""
                                           << ""
                                           << "";
    QTest::newRow("empty") << "" << true << ""
                           << ""
                           << "";
}

void TestAddress::setCode()
{
    QFETCH(QString, text);
    QFETCH(bool, normalize);
    QFETCH(QString, code);
    QFETCH(QString, parts);
    QFETCH(QString, pattern);

    TClassAddress a;
    // The object is first filled with a house and another valid code, so that a rejected code has
    // something to clear and an accepted one something to keep.
    a.SetNormalizeInput(true);
    a.SetHouse(QStringLiteral("12"));
    a.SetCode(QStringLiteral("111111111111111"));
    // The row's own setting comes in just before the call under test; the preparation above always
    // ran with normalisation on.
    a.SetNormalizeInput(normalize);
    a.SetCode(text);
    QCOMPARE(a.Code(), code);
    QCOMPARE(a.LevelPattern(), pattern);
    if (code.isEmpty()) {
        QVERIFY(a.CityId().isEmpty());
        QVERIFY(a.StreetPart().isEmpty());
        QVERIFY(a.House().isEmpty()); // the whole object is cleared
    } else {
        // The first 11 digits, region to settlement, identify the locality; the last four are the
        // street.
        QCOMPARE(a.CityId(), code.left(11));
        QCOMPARE(QStringList({a.RegionPart(), a.DistrictPart(), a.CityPart(), a.SettlementPart(), a.StreetPart()})
                     .join(QLatin1Char('|')),
                 parts);
        QCOMPARE(a.House(), QStringLiteral("12")); // a new code keeps the house
    }
}

// Setting one part replaces its digits inside the 15-digit code and leaves the others. A text that
// does not have the exact width of the part empties the whole code, not just that part.
void TestAddress::setParts_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("part"); // 0 region .. 4 street
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    QTest::newRow("region into empty") << "" << 0 << "60"
                                       << "600000000000000";
    QTest::newRow("district") << "600000000000000" << 1 << "001"
                              << "600010000000000";
    // The separators are dropped before the width is checked: "0-0-2" becomes 002, which fits the
    // three digits of a city.
    QTest::newRow("city, digits kept") << "600010000000000" << 2 << "0-0-2"
                                       << "600010020000000";
    QTest::newRow("settlement") << "600010020000000" << 3 << "003"
                                << "600010020030000";
    QTest::newRow("street") << "600010020030000" << 4 << "0004"
                            << "600010020030004";
    // With no code yet, the parts in front are filled with zeros, so a street alone already gives
    // a full 15-digit code.
    QTest::newRow("street into empty") << "" << 4 << "0004"
                                       << "000000000000004";
    // A district needs three digits. "01" is not widened to 001, because a guessed zero could name
    // another place.
    QTest::newRow("wrong width clears") << "600010020030004" << 1 << "01"
                                        << "";
    QTest::newRow("too long clears") << "600010020030004" << 4 << "00045"
                                     << "";
    QTest::newRow("letters clear") << "600010020030004" << 0 << "АБ"
                                   << "";
}

void TestAddress::setParts()
{
    QFETCH(QString, start);
    QFETCH(int, part);
    QFETCH(QString, text);
    QFETCH(QString, code);

    TClassAddress a;
    // An empty start goes through SetCode too and leaves the object without a code.
    a.SetCode(start);
    switch (part) {
    case 0: a.SetRegionPart(text); break;
    case 1: a.SetDistrictPart(text); break;
    case 2: a.SetCityPart(text); break;
    case 3: a.SetSettlementPart(text); break;
    default: a.SetStreetPart(text); break;
    }
    QCOMPARE(a.Code(), code);
    if (!code.isEmpty())
        QCOMPARE(a.CityId(), code.left(11));
}

void TestAddress::switches()
{
    // The defaults matter to the other tests, which set houses, rooms and post indexes on a new
    // object without switching anything on.
    TClassAddress a;
    QVERIFY(a.RequireLocality());
    QVERIFY(a.UseStreet());
    QVERIFY(!a.UseHouseList());
    QVERIFY(a.UseHouse());
    QVERIFY(a.UseRoom());
    QVERIFY(a.UsePostIndex());
    QVERIFY(!a.AllowRegionOnly());
    QVERIFY(!a.AllowDistrictLevel());
    QVERIFY(!a.AllowCityLevel());

    // The switches depend on each other downwards: no street means no house, and no house means no
    // room.
    a.SetUseStreet(false);
    QVERIFY(!a.UseHouse());
    QVERIFY(!a.UseRoom());
    a.SetUseStreet(true);
    QVERIFY(!a.UseHouse()); // switching on couples nothing

    // Switching on works upwards from room to house, since a room can't be given without its
    // house. At this point the house switch was still off.
    a.SetUseRoom(true);
    QVERIFY(a.UseHouse());
    QVERIFY(a.UseRoom());
    a.SetUseHouse(false);
    QVERIFY(!a.UseRoom());

    a.SetUseRoom(true);
    // A list of houses replaces the single house, so turning it on turns off house and room. The
    // room had just been switched on to make that visible.
    a.SetUseHouseList(true);
    QVERIFY(a.UseHouseList());
    QVERIFY(!a.UseHouse());
    QVERIFY(!a.UseRoom());
    a.SetUseHouse(true); // carrying one house of the list
    QVERIFY(a.UseHouseList());
    // Leaving list mode does not touch the house switch, which was turned on two steps earlier.
    a.SetUseHouseList(false);
    QVERIFY(a.UseHouse());
}

void TestAddress::setters_data()
{
    QTest::addColumn<bool>("normalize");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("houseIndex");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("roomIndex");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("stored"); // house|houseIndex|room|roomIndex|post

    QTest::newRow("normalised") << true << "12"
                                << "а"
                                << "5"
                                << "б"
                                << "180000"
                                << "12|А|5|Б|180000";
    // House and room keep just their digits, "1-2" giving 12 and "0 7" giving 07 with its zero.
    // The post index is treated differently: "18-00-00" is stored as empty, although its digits
    // alone would be six.
    QTest::newRow("normalised, digits kept") << true << "1-2"
                                             << "1а"
                                             << "0 7"
                                             << "1"
                                             << "18-00-00"
                                             << "12|1А|07|1|";
    // A house or room without digits becomes empty and takes its index with it, so no index is
    // left without a number. A post index of five digits is stored as empty too.
    QTest::newRow("house not a number") << true << "ab"
                                        << "а"
                                        << "кв"
                                        << "б"
                                        << "12345"
                                        << "||||";
    // A room index has one character, the first acceptable one. In "ёжz" the ё is not accepted, so
    // ж is taken and stored as Ж.
    QTest::newRow("room index first character") << true << "3"
                                                << ""
                                                << "1"
                                                << "ёжz"
                                                << "123456"
                                                << "3||1|Ж|123456";
    // Without normalisation the setters keep text that the checks would refuse, such as the
    // two-digit post index; finding such values is then left to the Check methods.
    QTest::newRow("stored as typed") << false << "1-2"
                                     << "а"
                                     << "кв"
                                     << "бв"
                                     << "18"
                                     << "1-2|а|кв|бв|18";
}

void TestAddress::setters()
{
    QFETCH(bool, normalize);
    QFETCH(QString, house);
    QFETCH(QString, houseIndex);
    QFETCH(QString, room);
    QFETCH(QString, roomIndex);
    QFETCH(QString, post);
    QFETCH(QString, stored);

    TClassAddress a;
    a.SetNormalizeInput(normalize);
    // the index goes in first: a house that is not a number empties it again
    a.SetHouseIndex(houseIndex);
    a.SetHouse(house);
    // The room index also goes in before the room, so that a room without digits can be seen to
    // empty it.
    a.SetRoomIndex(roomIndex);
    a.SetRoom(room);
    a.SetPostIndex(post);
    QCOMPARE(QStringList({a.House(), a.HouseIndex(), a.Room(), a.RoomIndex(), a.PostIndex()}).join(QLatin1Char('|')),
             stored);
}

void TestAddress::settersWithoutSwitch()
{
    TClassAddress a;
    a.SetHouse(QStringLiteral("12"));
    a.SetRoom(QStringLiteral("5"));
    // Switching the house off takes the room with it. From here on neither the old values 12 and 5
    // nor the later 14 and 6 may be readable.
    a.SetUseHouse(false);
    a.SetHouse(QStringLiteral("14"));
    a.SetHouseIndex(QStringLiteral("А"));
    a.SetRoom(QStringLiteral("6"));
    QVERIFY(a.House().isEmpty());
    QVERIFY(a.HouseIndex().isEmpty());
    QVERIFY(a.Room().isEmpty());
}

// An index has up to three characters, all letters or all digits, or else two characters with one
// of each. In the row names a shape has 1 for a letter and 0 for a digit. Case, separators and
// leading zeros are settled on the way.
void TestAddress::normalizeHouseIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("index");

    QTest::newRow("а") << "а"
                       << "А";
    QTest::newRow("1а") << "1а"
                        << "1А";
    // This three-character mix passes only because the zero in front of the 1 is dropped, leaving
    // the allowed pair А1. "а12" below has no such zero and is refused.
    QTest::newRow("а01") << "а01"
                         << "А1";
    QTest::newRow("12а") << "12а"
                         << "";
    QTest::newRow("абв") << "абв"
                         << "АБВ";
    QTest::newRow("123") << "123"
                         << "123";
    // Several zeros give nothing, while a single 0 further down stays 0. Leading zeros are dropped
    // only in front of another digit: 007 gives 7.
    QTest::newRow("00") << "00"
                        << "";
    QTest::newRow("000") << "000"
                         << "";
    QTest::newRow("007") << "007"
                         << "7";
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("аб") << "аб"
                        << "АБ";
    QTest::newRow("а1") << "а1"
                        << "А1";
    // Beside a letter, a zero is no valid number, so the whole index is refused and not shortened
    // to the letter.
    QTest::newRow("а0") << "а0"
                        << "";
    QTest::newRow("shape 101") << "а1б"
                               << "";
    QTest::newRow("shape 010") << "1а2"
                               << "";
    QTest::newRow("shape 110") << "аб1"
                               << "";
    QTest::newRow("shape 011") << "1аб"
                               << "";
    QTest::newRow("shape 100, two digits") << "а12"
                                           << "";
    QTest::newRow("separators dropped") << "1/а"
                                        << "1А";
    QTest::newRow("blanks dropped") << " б "
                                    << "Б";
    // The first character is a Latin a that looks like the Cyrillic one. It is dropped, so the
    // result is Б and not АБ.
    QTest::newRow("Latin dropped") << "aб"
                                   << "Б";
    // Ё lies outside the run of letters from А to Я in Unicode and is not accepted. The next row
    // holds the last letter of that run.
    QTest::newRow("Ё is not a letter") << "ё"
                                       << "";
    QTest::newRow("Я is a letter") << "я"
                                   << "Я";
    // A text that is too long gives an empty index; it is not cut to three characters.
    QTest::newRow("four characters") << "абвг"
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAddress::normalizeHouseIndex()
{
    QFETCH(QString, text);
    QFETCH(QString, index);
    QCOMPARE(TClassAddress::NormalizeHouseIndex(text), index);
}

// An accepted line is returned in one canonical spelling: no leading zeros, one blank before the
// index, no blanks around the dash. Equal houses thus become equal strings, which SetHouseList
// needs to find duplicates.
void TestAddress::parseHouseEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry"); // empty: rejected

    QTest::newRow("number") << "12"
                            << "12";
    QTest::newRow("leading zeros") << "012"
                                   << "12";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("blanks around") << "   7  "
                                   << "7";
    QTest::newRow("with index") << "12 а"
                                << "12 А";
    QTest::newRow("with index, many blanks") << "12    а"
                                             << "12 А";
    QTest::newRow("index normalised") << "012 а01"
                                      << "12 А1";
    // House 0 can't have an index, so the index is dropped and the line is still accepted.
    // CheckHouse is stricter and reports the same pair as C6.
    QTest::newRow("zero drops index") << "0 а"
                                      << "0";
    // An index was typed but is impossible. The line is refused as a whole, because returning
    // plain 12 would name a different house.
    QTest::newRow("index that normalises to nothing") << "12 12а"
                                                      << "";
    QTest::newRow("range") << "21-55"
                           << "21-55";
    QTest::newRow("range with blanks") << "21 - 55"
                                       << "21-55";
    QTest::newRow("range leading zeros") << "021-055"
                                         << "21-55";
    QTest::newRow("reversed range") << "55-21"
                                    << "";
    // A plain range that starts at zero shrinks to house 0; its upper end is lost. The parity form
    // Ч(0-16) below is refused instead.
    QTest::newRow("range from zero") << "0-15"
                                     << "0";
    QTest::newRow("equal ends") << "7-7"
                                << "7";
    QTest::newRow("two indexes") << "12 А Б"
                                 << "";
    QTest::newRow("leading dash") << "-5"
                                  << "";
    QTest::newRow("trailing dash") << "5-"
                                   << "";
    QTest::newRow("two dashes") << "1-2-3"
                                << "";
    // Blanks are allowed around the dash, as in "21 - 55", but a range can't be followed by an
    // index.
    QTest::newRow("blank and dash") << "1-2 А"
                                    << "";
    QTest::newRow("range with index") << "1А-5"
                                      << "";
    // The blank is what separates number and index, so the glued form is refused although 12 А is
    // a valid house.
    QTest::newRow("letters glued") << "12А"
                                   << "";
    QTest::newRow("Latin letter") << "12 a"
                                  << "";
    QTest::newRow("punctuation") << "12/1"
                                 << "";
    QTest::newRow("quote") << "12'"
                           << "";
    QTest::newRow("only index") << "А"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
    // Twenty nines do not fit a 64-bit integer; the line must be refused and not wrap round to
    // some other number.
    QTest::newRow("huge number") << "99999999999999999999"
                                 << "";
    // the classifier's parity ranges
    QTest::newRow("even range") << "Ч(12-16)"
                                << "Ч(12-16)";
    // Ч stands before even numbers and Н before odd ones. Blanks, lower case and the leading zero
    // of 015 are removed, but the range stays a range; SetHouseList expands it.
    QTest::newRow("odd range, blanks, lower case") << " н ( 015 - 29 ) "
                                                   << "Н(15-29)";
    // Like 7-7, a range with equal ends becomes the single house, and the parity letter goes.
    QTest::newRow("parity equal ends") << "Ч(8-8)"
                                       << "8";
    // Both ends must have the parity of the letter. 15 is odd, so the line is refused and not
    // shortened to 12-14.
    QTest::newRow("parity end of the other parity") << "Ч(12-15)"
                                                    << "";
    QTest::newRow("parity reversed") << "Н(29-15)"
                                     << "";
    QTest::newRow("parity from zero") << "Ч(0-16)"
                                      << "";
    QTest::newRow("parity unclosed") << "Ч(12-16"
                                     << "";
    QTest::newRow("parity other letter") << "Б(12-16)"
                                         << "";
}

void TestAddress::parseHouseEntry()
{
    QFETCH(QString, text);
    QFETCH(QString, entry);
    QCOMPARE(TClassAddress::ParseHouseEntry(text), entry);
}

void TestAddress::setHouseList_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<QStringList>("list");

    // Ranges are expanded and repeated houses dropped, so 16 appears once. 16 А is a house of its
    // own and stays.
    QTest::newRow("range, duplicates, index")
        << QStringList{"15-17", "16", "16 А"} << true << QStringList{"15", "16", "17", "16 А"};
    // The count is 1 + 15 + 1 + 3 = 20: 12 В, 15 to 29, 124, and 217 to 219.
    QTest::newRow("picker example, 20 houses")
        << QStringList{"12 в", "15-29", "124", "217-219"} << true
        << QStringList{"12 В", "15", "16", "17", "18", "19", "20",  "21",  "22",  "23",
                       "24",   "25", "26", "27", "28", "29", "124", "217", "218", "219"};
    // The list is not sorted. 5 comes first, the range then adds 3, 4 and 6 without repeating 5,
    // the single 4 is already there, and 1 ends the list.
    QTest::newRow("order of first appearance")
        << QStringList{"5", "3-6", "4", "1"} << true << QStringList{"5", "3", "4", "6", "1"};
    QTest::newRow("rejected lines skipped") << QStringList{"abc", "55-21", "", "8"} << true << QStringList{"8"};
    // Duplicates are found after normalisation: 012 becomes 12 and meets the next entry.
    QTest::newRow("canonical forms") << QStringList{"012", "12", "021-022"} << true << QStringList{"12", "21", "22"};
    // Without normalisation the two spellings of 12 а count as different houses, yet a range is
    // still expanded.
    QTest::newRow("as given when not normalising")
        << QStringList{"12 а", "12 А", "3-4"} << false << QStringList{"12 а", "12 А", "3", "4"};
    // The ends of a range may differ by at most 200, so 1-201 is the widest accepted range and
    // gives 201 houses.
    QTest::newRow("range of 201 houses") << QStringList{"1-201"} << true << [] {
        QStringList l;
        for (int i = 1; i <= 201; ++i)
            l << QString::number(i);
        return l;
    }();
    // A range that is too wide is left out whole, not cut at the limit, and the other lines still
    // count. The bound also keeps a mistyped range from filling the list with millions of houses.
    QTest::newRow("wider range refused") << QStringList{"7", "1-202", "1000000-99999999"} << true << QStringList{"7"};
    // The even range gives 12, 14 and 16. 13 is then taken as a single house, so the odd range
    // adds just 11 and 15.
    QTest::newRow("parity ranges") << QStringList{"Ч(12-16)", "13", "Н(11-15)"} << true
                                   << QStringList{"12", "14", "16", "13", "11", "15"};
    // The width is judged by the ends, not by the number of houses. Н(1-203) would give only 102
    // houses but spans 202 and is refused; Ч(2-200) spans 198 and gives 100.
    QTest::newRow("parity range of 201") << QStringList{"Н(1-203)", "Ч(2-200)"} << true << [] {
        QStringList l;
        for (int i = 2; i <= 200; i += 2)
            l << QString::number(i);
        return l;
    }();
    QTest::newRow("empty") << QStringList() << true << QStringList();
}

void TestAddress::setHouseList()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, normalised);
    QFETCH(QStringList, list);

    TClassAddress a;
    // A list that is already there shows that the call replaces the contents: 999 must not
    // survive, even when the new list is empty.
    a.SetHouseList({QStringLiteral("999")}, true);
    // The return value is the number of houses stored after expansion and removal of duplicates,
    // not the number of lines given.
    QCOMPARE(a.SetHouseList(entries, normalised), list.size());
    QCOMPARE(a.HouseList(), list);
}

void TestAddress::checkHouse_data()
{
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("warnings");

    QTest::newRow("999") << "999"
                         << "" << true << ""
                         << "";
    QTest::newRow("1") << "1"
                       << "А" << true << ""
                       << "";
    // From 1000 on the house draws warning W1 but is still accepted. From 2000 on error C11 is
    // added to the warning, so both lists are filled.
    QTest::newRow("1000 warns") << "1000"
                                << "" << true << ""
                                << "W1";
    QTest::newRow("1999 warns") << "1999"
                                << "" << true << ""
                                << "W1";
    QTest::newRow("2000") << "2000"
                          << "" << false << "C11"
                          << "W1";
    // A number too long for any integer type is still reported as too large (C11) and not as badly
    // formed (C5).
    QTest::newRow("many digits") << "123456789012345678901"
                                 << "" << false << "C11"
                                 << "W1";
    QTest::newRow("empty") << ""
                           << "" << false << "C5"
                           << "";
    QTest::newRow("letters") << "12А"
                             << "" << false << "C5"
                             << "";
    QTest::newRow("negative") << "-1"
                              << "" << false << "C5"
                              << "";
    QTest::newRow("blank") << " 1"
                           << "" << false << "C5"
                           << "";
    // House 0 is allowed on its own but not with an index. Even a single blank counts as an index
    // in the row after next.
    QTest::newRow("0") << "0"
                       << "" << true << ""
                       << "";
    QTest::newRow("0 with index") << "0"
                                  << "А" << false << "C6"
                                  << "";
    QTest::newRow("0 with blank index") << "0"
                                        << " " << false << "C6"
                                        << "";
    // The check does not normalise: it accepts an index only in its stored form, so а fails where
    // А would pass.
    QTest::newRow("index not normalised") << "12"
                                          << "а" << false << "C6"
                                          << "";
    QTest::newRow("index impossible") << "12"
                                      << "12А" << false << "C6"
                                      << "";
    QTest::newRow("index 1А") << "12"
                              << "1А" << true << ""
                              << "";
}

void TestAddress::checkHouse()
{
    QFETCH(QString, house);
    QFETCH(QString, index);
    QFETCH(bool, ok);
    QFETCH(QString, errors);
    QFETCH(QString, warnings);

    TClassAddress a;
    // An old message is put in first. The third argument of CheckHouse is true, which empties the
    // lists before checking, so C99 must not show up in the result.
    a.ErrorList()->AddCoded(QStringLiteral("C99"), QStringLiteral("old"));
    QCOMPARE(a.CheckHouse(house, index, true), ok);
    QCOMPARE(codes(a.Errors()), errors);
    QCOMPARE(codes(a.Warnings()), warnings);
}

void TestAddress::checkHouseIndex_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("А") << "А" << true;
    QTest::newRow("а") << "а" << false;
    QTest::newRow("А1") << "А1" << true;
    // А01 would normalise to А1. Since the two differ, the text is not in its normal form and is
    // refused.
    QTest::newRow("А01") << "А01" << false;
    QTest::newRow("АБВ") << "АБВ" << true;
    QTest::newRow("12А") << "12А" << false;
    QTest::newRow("Ё") << "Ё" << false;
}

void TestAddress::checkHouseIndex()
{
    QFETCH(QString, index);
    QFETCH(bool, ok);
    TClassAddress a;
    QCOMPARE(a.CheckHouseIndex(index, true), ok);
    QCOMPARE(codes(a.Errors()), ok ? QString() : QStringLiteral("C6"));

    // the same index typed with normalisation is stored in its normal form
    a.SetNormalizeInput(true);
    a.SetHouseIndex(index);
    // This must hold for the refused rows too: а is stored as А, while 12А and Ё are stored as
    // empty, and an empty index is valid.
    QVERIFY(a.CheckHouseIndex(a.HouseIndex(), true));
}

void TestAddress::checkRoom_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("errors");
    // The room is optional, so nothing at all is valid. Its index is stricter than that of a
    // house: exactly one character, a digit or a Cyrillic capital.
    QTest::newRow("none") << ""
                          << ""
                          << "";
    QTest::newRow("room") << "15"
                          << ""
                          << "";
    QTest::newRow("room with index") << "15"
                                     << "А"
                                     << "";
    QTest::newRow("room with digit index") << "15"
                                           << "2"
                                           << "";
    QTest::newRow("room not digits") << "1А"
                                     << ""
                                     << "C7";
    QTest::newRow("lower-case index") << "15"
                                      << "а"
                                      << "C8";
    QTest::newRow("two-character index") << "15"
                                         << "АБ"
                                         << "C8";
    QTest::newRow("Latin index") << "15"
                                 << "A"
                                 << "C8";
    // The index itself is fine here, so the missing room is the one error and has a code of its
    // own, C9.
    QTest::newRow("index without room") << ""
                                        << "А"
                                        << "C9";
    // The check goes on after the first error, so a wrong room and a wrong index are reported
    // together, in that order.
    QTest::newRow("everything wrong") << "x"
                                      << "аб"
                                      << "C7|C8";
}

void TestAddress::checkRoom()
{
    QFETCH(QString, room);
    QFETCH(QString, index);
    QFETCH(QString, errors);
    TClassAddress a;
    QCOMPARE(a.CheckRoom(room, index, true), errors.isEmpty());
    QCOMPARE(codes(a.Errors()), errors);
}

void TestAddress::checkPostIndex_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("ok");
    QTest::newRow("6 digits") << "180000" << true;
    // Unlike the room, the post index may not be empty when it is checked.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("5 digits") << "18000" << false;
    QTest::newRow("7 digits") << "1800000" << false;
    // Six characters, but the last is the letter О and not a zero.
    QTest::newRow("letter") << "18000О" << false;
}

void TestAddress::checkPostIndex()
{
    QFETCH(QString, index);
    QFETCH(bool, ok);
    TClassAddress a;
    QCOMPARE(a.CheckPostIndex(index, true), ok);
    QCOMPARE(codes(a.Errors()), ok ? QString() : QStringLiteral("C10"));
}

void TestAddress::checkHouseRange_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errors");
    QTest::newRow("21-221") << "21"
                            << "221" << true << "";
    // The ends differ by 201, one more than allowed. A range that is too wide or reversed gives
    // false without any message, so a caller can't rely on the error list alone.
    QTest::newRow("21-222") << "21"
                            << "222" << false << "";
    QTest::newRow("30-21") << "30"
                           << "21" << false << "";
    QTest::newRow("equal") << "5"
                           << "5" << true << "";
    QTest::newRow("bad first") << ""
                               << "5" << false << "C5";
    // The width of 60 is fine; the range fails because its last house, 2010, is over 1999.
    QTest::newRow("bad last") << "1950"
                              << "2010" << false << "C11";
}

void TestAddress::checkHouseRange()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, ok);
    QFETCH(QString, errors);
    TClassAddress a;
    // CheckHouseRange has no argument for clearing, yet the old message must be gone afterwards:
    // it empties the list itself.
    a.ErrorList()->AddCoded(QStringLiteral("C99"), QStringLiteral("old"));
    QCOMPARE(a.CheckHouseRange(first, last), ok);
    QCOMPARE(codes(a.Errors()), errors);
}

void TestAddress::checkHouseList()
{
    TClassAddress a;
    // The empty list is an error of its own, C12. The next check with true removes that message
    // again.
    QVERIFY(!a.CheckHouseList(true));
    QCOMPARE(codes(a.Errors()), QStringLiteral("C12"));

    a.SetHouseList({QStringLiteral("1000-1002"), QStringLiteral("5 А")}, true);
    QVERIFY(a.CheckHouseList(true));
    QVERIFY(a.Errors().IsEmpty());
    QCOMPARE(codes(a.Warnings()), QStringLiteral("W1")); // reported once for three houses

    // the first failing entry ends the check
    a.SetHouseList({QStringLiteral("1000"), QStringLiteral("1001"), QStringLiteral("12 а"), QStringLiteral("7")},
                   false);
    QCOMPARE(a.HouseList().size(), 4);
    QVERIFY(!a.CheckHouseList(true));
    QCOMPARE(codes(a.Errors()), QStringLiteral("C6"));
    QCOMPARE(codes(a.Warnings()), QStringLiteral("W1"));
}

void TestAddress::federalCity_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("federal");
    QTest::newRow("77") << "77000000000" << true;
    // The four street digits play no part; the decision rests on the first 11.
    QTest::newRow("78 with street") << "780000000000012" << true;
    QTest::newRow("92") << "92000000000" << true;
    QTest::newRow("99") << "99000000000" << true;
    // The region is right, but the district is not zero, so the code names a place inside the
    // region and not the city itself.
    QTest::newRow("78 district") << "78001000000" << false;
    QTest::newRow("60") << "60000000000" << false;
    // Ten digits are one short of a locality code, so the region number in front is not enough.
    QTest::newRow("short") << "7700000000" << false;
}

void TestAddress::federalCity()
{
    QFETCH(QString, code);
    QFETCH(bool, federal);
    QCOMPARE(TClassAddress::IsFederalCity(code), federal);
}

void TestAddress::defaultCode()
{
    {
        // This block has to come before the settings object is created, as it tests an address
        // that finds no settings.
        TClassAddress a;
        QVERIFY(a.DefaultCode().isEmpty()); // no settings object
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The address is never handed this object, yet it takes the home region from it. The folder is
    // declared first and so is deleted after the settings object is gone.
    TClassMainSettings settings(dir.path());
    settings.SetParam(QStringLiteral("HomeRegion"), QStringLiteral("60"));
    TClassAddress a;
    // The two region digits are followed by 13 zeros, which makes a full code at region level.
    QCOMPARE(a.DefaultCode(), QStringLiteral("600000000000000"));
    a.SetCode(QStringLiteral("600010020030004"));
    a.Clear();
    QCOMPARE(a.DefaultCode(), QStringLiteral("600000000000000")); // Clear keeps it

    settings.SetParam(QStringLiteral("HomeRegion"), QStringLiteral("6"));
    // One digit is no region, so there is no default code. A new address is built after the
    // change, so the test does not depend on when an existing one reads the setting.
    TClassAddress b;
    QVERIFY(b.DefaultCode().isEmpty());
}

void TestAddress::clearAndAssign()
{
    TClassAddress a;
    a.SetNormalizeInput(true);
    a.SetCode(QStringLiteral("600010020030004"));
    a.SetHouse(QStringLiteral("12"));
    a.SetHouseIndex(QStringLiteral("б"));
    a.SetRoom(QStringLiteral("7"));
    a.SetRoomIndex(QStringLiteral("1"));
    a.SetPostIndex(QStringLiteral("180000"));
    // The three switches are set against their defaults; otherwise the checks on b would pass even
    // if Assign forgot them.
    a.SetUsePostIndex(false);
    a.SetAllowCityLevel(true);
    a.SetRequireLocality(false);
    a.SetDefaultCode(QStringLiteral("780000000000000"));

    TClassAddress b;
    b.Assign(&a);
    QCOMPARE(b.Code(), a.Code());
    QCOMPARE(b.LevelPattern(), QStringLiteral("11111"));
    QCOMPARE(b.SettlementPart(), QStringLiteral("003"));
    QCOMPARE(b.House(), QStringLiteral("12"));
    QCOMPARE(b.HouseIndex(), QStringLiteral("Б"));
    QCOMPARE(b.Room(), QStringLiteral("7"));
    QCOMPARE(b.RoomIndex(), QStringLiteral("1"));
    // The post index survives although its switch was turned off after it was set. That differs
    // from the house, which can't be read any more once its switch is off.
    QCOMPARE(b.PostIndex(), QStringLiteral("180000"));
    QCOMPARE(b.DefaultCode(), QStringLiteral("780000000000000"));
    QVERIFY(!b.UsePostIndex());
    QVERIFY(b.AllowCityLevel());
    QVERIFY(!b.RequireLocality());
    QVERIFY(b.NormalizeInput());

    a.SetHouseList({QStringLiteral("1-3")}, true);
    // Clear removes the address data, including the house list, but keeps the switches and the
    // default code, because those describe how the object is used.
    a.Clear();
    QVERIFY(a.Code().isEmpty());
    QVERIFY(a.CityId().isEmpty());
    QVERIFY(a.LevelPattern().isEmpty());
    QVERIFY(a.House().isEmpty());
    QVERIFY(a.PostIndex().isEmpty());
    QVERIFY(a.HouseList().isEmpty());
    QVERIFY(!a.UsePostIndex());
    QCOMPARE(a.DefaultCode(), QStringLiteral("780000000000000"));
    // b keeps its code after a was cleared, so Assign made a copy and did not tie the two objects
    // together.
    QCOMPARE(b.Code(), QStringLiteral("600010020030004"));
}

void TestAddress::messagesExact()
{
    TClassAddress a;
    // The first call starts with empty lists. The calls after it leave the clearing argument out
    // and therefore add to the lists, so the order of the calls is the order of the expected
    // messages.
    a.CheckHouse(QString(), QString(), true);
    a.CheckHouse(QStringLiteral("1500"), QString());
    // 2500 is over both limits and gives W1 as well as C11. Together with 1500 this makes two
    // equal warnings; repeats from separate calls are not merged.
    a.CheckHouse(QStringLiteral("2500"), QString());
    a.CheckHouse(QStringLiteral("0"), QStringLiteral("А"));
    a.CheckRoom(QStringLiteral("x"), QStringLiteral("аб"));
    a.CheckRoom(QString(), QStringLiteral("А"));
    a.CheckPostIndex(QString());
    a.SetHouseList({}, true);
    a.CheckHouseList();
    // The texts are compared in full, brackets and final dot included, so a change of wording
    // fails here. The doubled backslash in the source is a single one in the message.
    QCOMPARE(a.Errors().Messages, QStringList({QStringLiteral("[C5].[Отсутствует\\некорректен номер дома.]"),
                                               QStringLiteral("[C11].[Номер дома больше 1999.]"),
                                               QStringLiteral("[C6].[Некорректен индекс дома.]"),
                                               QStringLiteral("[C7].[Некорректен номер квартиры.]"),
                                               QStringLiteral("[C8].[Некорректен индекс квартиры.]"),
                                               QStringLiteral("[C9].[Отсутствует номер квартиры.]"),
                                               QStringLiteral("[C10].[Отсутствует\\некорректен почтовый индекс.]"),
                                               QStringLiteral("[C12].[Пустой массив домов.]")}));
    QCOMPARE(a.Warnings().Messages, QStringList({QStringLiteral("[W1].[Номер дома больше 999.]"),
                                                 QStringLiteral("[W1].[Номер дома больше 999.]")}));
}

// The main function creates an application object without a GUI, so the test needs no display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestAddress)
#include "tst_address.moc"
