// Text, version, wildcard, tagged-text and date utilities.
#include "ClassCFDateUnit.h"
#include "ClassCFStringUnit.h"

#include <QtTest>

// Drives the static text and date helpers of TClassCFString and TClassCFDate with fixed inputs.
// Slots ending in _data fill a table that QtTest hands to the slot of the same name, one run per
// row. QFETCH looks columns up by name there, so column names and types must agree with the
// fetched variables. The remaining slots compare results directly, and no state passes between
// slots.
class TestStrings : public QObject {
    Q_OBJECT
private slots:
    void piece_data();
    void piece();
    void padLeft();
    void compareVersions_data();
    void compareVersions();
    void wildcard_data();
    void wildcard();
    void tagged_data();
    void tagged();
    void guid();
    void searchAndCount();
    void integers();
    void duration_data();
    void duration();
    void dateDiff_data();
    void dateDiff();
    void parseDate_data();
    void parseDate();
};

void TestStrings::piece_data()
{
    // The index counts from zero, and rest returns everything from that part to the end,
    // separators included. A part beyond the end and a part that is empty both give an empty
    // string, so the result does not tell them apart.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("rest");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "a.b.c" << 1 << false << "b";
    QTest::newRow("rest") << "a.b.c" << 1 << true << "b.c";
    QTest::newRow("first") << "a.b.c" << 0 << false << "a";
    QTest::newRow("last") << "a.b.c" << 2 << false << "c";
    QTest::newRow("beyond") << "a.b.c" << 3 << false << "";
    QTest::newRow("empty part") << "a..c" << 1 << false << "";
}

void TestStrings::piece()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, rest);
    QFETCH(QString, expected);
    QCOMPARE(TClassCFString::Piece(text, index, QStringLiteral("."), rest), expected);
}

void TestStrings::padLeft()
{
    // Text longer than the width is cut from the left: 123 at width 2 keeps its last two
    // characters, 23.
    QCOMPARE(TClassCFString::PadLeft(QStringLiteral("123"), 2, QLatin1Char('0')), QStringLiteral("23"));
    QCOMPARE(TClassCFString::PadLeft(QStringLiteral("5"), 3, QLatin1Char('0')), QStringLiteral("005"));
    QCOMPARE(TClassCFString::PadLeft(QStringLiteral("abc"), 3, QLatin1Char(' ')), QStringLiteral("abc"));
}

void TestStrings::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    // Parts are compared as numbers, so 10 beats 9, though as text 1.10 would sort before 1.9.
    QTest::newRow("1.10 > 1.9 as numbers") << "1.10"
                                           << "1.9.0.6" << 2 << 1;
    QTest::newRow("equal in two parts") << "1.9"
                                        << "1.9.0.6" << 2 << 0;
    QTest::newRow("empty is 0.0") << ""
                                  << "0.0" << 4 << 0;
    QTest::newRow("smaller") << "1.8.5"
                             << "1.9" << 4 << -1;
    // n is how many parts are compared, from the left, and parts a version lacks count as 0. With
    // n = 4 the last part decides, 1 against 0; with n = 2 in the next row the same pair is equal.
    QTest::newRow("fourth part") << "1.9.0.1"
                                 << "1.9" << 4 << 1;
    QTest::newRow("fourth part ignored") << "1.9.0.1"
                                         << "1.9" << 2 << 0;
    QTest::newRow("blank part") << "1..2"
                                << "1.0.2" << 4 << 0;
}

void TestStrings::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(TClassCFString::CompareVersions(a, b, n), expected);
    // Swapping the arguments must flip the sign, so every row covers both directions.
    QCOMPARE(TClassCFString::CompareVersions(b, a, n), -expected);
}

void TestStrings::wildcard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");
    QTest::newRow("suffix") << "report.xls"
                            << "*.xls" << true;
    QTest::newRow("other suffix") << "report.xlsx"
                                  << "*.xls" << false;
    QTest::newRow("empty pattern") << "a"
                                   << "" << false;
    QTest::newRow("empty text star") << ""
                                     << "*" << true;
    QTest::newRow("empty both") << ""
                                << "" << true;
    QTest::newRow("question") << "abc"
                              << "a?c" << true;
    QTest::newRow("question too short") << "ac"
                                        << "a?c" << false;
    // The stars may match nothing, but the question mark needs exactly one character: here it
    // takes b.
    QTest::newRow("collapsed stars") << "abc"
                                     << "a**?*c" << true;
    QTest::newRow("case sensitive") << "ABC"
                                    << "abc" << false;
    // Wildcards count in the first argument too: its star stands for the bc of the second. Text
    // holding a literal star can thus match more than itself.
    QTest::newRow("wildcard in text") << "a*"
                                      << "abc" << true;
    QTest::newRow("middle") << "update_ms.sql"
                            << "upd*ms*" << true;
}

void TestStrings::wildcard()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QCOMPARE(TClassCFString::WildcardMatch(text, pattern), expected);
}

void TestStrings::tagged_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set on empty") << "SET"
                                  << ""
                                  << "5"
                                  << "<LPU>5</LPU>";
    // The operation name is trimmed and its case ignored. SET changes an existing fragment where
    // it stands and otherwise appends a new one, leaving other tags alone.
    QTest::newRow("set replaces") << " set "
                                  << "<A>1</A><LPU>4</LPU>"
                                  << "5"
                                  << "<A>1</A><LPU>5</LPU>";
    QTest::newRow("set appends") << "SET"
                                 << "<A>1</A>"
                                 << "5"
                                 << "<A>1</A><LPU>5</LPU>";
    QTest::newRow("get") << "GET"
                         << "<A>1</A><LPU>4</LPU>"
                         << ""
                         << "4";
    QTest::newRow("get close before open") << "GET"
                                           << "</LPU>x<LPU>"
                                           << ""
                                           << "";
    QTest::newRow("get missing") << "GET"
                                 << "<A>1</A>"
                                 << ""
                                 << "";
    QTest::newRow("del") << "DEL"
                         << "<A>1</A><LPU>4</LPU><B>2</B>"
                         << ""
                         << "<A>1</A><B>2</B>";
    QTest::newRow("del missing unchanged") << "DEL"
                                           << "<A>1</A>"
                                           << ""
                                           << "<A>1</A>";
    QTest::newRow("find") << "FIND"
                          << "<LPU></LPU>"
                          << ""
                          << "1";
    // FIND wants the closing tag as well. It answers 1 or an empty string, and an empty fragment,
    // as in the row above, counts as found.
    QTest::newRow("find missing") << "FIND"
                                  << "<LPU>"
                                  << ""
                                  << "";
    // An unknown operation gives an empty string, not the unchanged text, so a caller that stored
    // the result would lose the other tags.
    QTest::newRow("unknown op") << "XYZ"
                                << "<LPU>1</LPU>"
                                << ""
                                << "";
    QTest::newRow("first occurrence") << "GET"
                                      << "<LPU>1</LPU><LPU>2</LPU>"
                                      << ""
                                      << "1";
}

void TestStrings::tagged()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(TClassCFString::Tagged(op, text, value, QStringLiteral("LPU")), expected);
}

void TestStrings::guid()
{
    const QString g = TClassCFString::NewGuid();
    // The usual 36 characters plus two braces make 38; NOBRACE leaves the braces off.
    QCOMPARE(g.size(), 38);
    QVERIFY(TClassCFString::IsGuid(g));
    const QString n = TClassCFString::NewGuid(QStringLiteral("[NOBRACE]"));
    QCOMPARE(n.size(), 36);
    QVERIFY(!n.contains(QLatin1Char('{')) && !n.contains(QLatin1Char('}')));
    QVERIFY(!TClassCFString::IsGuid(g.toLower()));
    QVERIFY(!TClassCFString::IsGuid(QStringLiteral("{1234}")));
    // The length stays 38 and only the closing brace is replaced, so checking the length alone
    // would not be enough.
    QVERIFY(!TClassCFString::IsGuid(g.left(37) + QStringLiteral("'")));
}

void TestStrings::searchAndCount()
{
    // PosEx counts positions from 1 and gives 0 when nothing is found. The fourth argument is the
    // number of the match and the fifth the start position: b stands at 2 and 5, so the second
    // match from the start is 5, and so is the first match from position 3. With -1 the search
    // runs from the end, which again meets 5 first.
    QCOMPARE(TClassCFString::PosEx(QStringLiteral("b"), QStringLiteral("abcabc")), 2);
    QCOMPARE(TClassCFString::PosEx(QStringLiteral("b"), QStringLiteral("abcabc"), false, 2), 5);
    QCOMPARE(TClassCFString::PosEx(QStringLiteral("B"), QStringLiteral("abcabc"), true, 1, 3), 5);
    QCOMPARE(TClassCFString::PosEx(QStringLiteral("b"), QStringLiteral("abcabc"), false, 1, -1), 5);
    QCOMPARE(TClassCFString::PosEx(QStringLiteral("x"), QStringLiteral("abc")), 0);
    QCOMPARE(TClassCFString::CountChars(QStringLiteral("a1b2c3"), QStringLiteral("0123456789"), 1), 3);
    QCOMPARE(TClassCFString::CountChars(QStringLiteral("ab"), QStringLiteral("a"), 5), 0);
    // Matches do not overlap: aaaa holds aa at 1 and 3, giving 2, where overlapping ones would
    // give 3.
    QCOMPARE(TClassCFString::CountOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa"), 1), 2);
    QCOMPARE(TClassCFString::CollapseRepeats(QStringLiteral("a    b"), QStringLiteral(" ")), QStringLiteral("a b"));
    QCOMPARE(TClassCFString::KeepChars(QStringLiteral("12-АБ 3"), QStringLiteral("0123456789")), QStringLiteral("123"));
    QCOMPARE(TClassCFString::RemoveChars(QStringLiteral("1-2-3"), QStringLiteral("-")), QStringLiteral("123"));
    // Items that are not numbers are passed over and the rest compared by value, 12 above 3; with
    // no number left the result is empty.
    QCOMPARE(TClassCFString::MaxInteger({QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("12")}),
             QStringLiteral("12"));
    QCOMPARE(TClassCFString::MaxInteger({QStringLiteral("x")}), QString());
    // Unlike PosEx, FindItem counts from 0 and gives -1 for no match. The third argument turns on
    // wildcards; without it the comparison is exact, case included.
    QCOMPARE(
        TClassCFString::FindItem({QStringLiteral("a.txt"), QStringLiteral("b.xls")}, QStringLiteral("*.xls"), true), 1);
    QCOMPARE(TClassCFString::FindItem({QStringLiteral("a.txt")}, QStringLiteral("A.TXT")), -1);
}

void TestStrings::integers()
{
    // One bad part empties the whole result, unless the third argument asks for bad parts to be
    // skipped. The extra parentheses around the lists keep the preprocessor from splitting the
    // macro arguments at their commas.
    QCOMPARE(TClassCFString::SplitIntegers(QStringLiteral("10,20,30"), QStringLiteral(",")), (QList<int>{10, 20, 30}));
    QCOMPARE(TClassCFString::SplitIntegers(QStringLiteral("10,x,30"), QStringLiteral(",")), QList<int>());
    QCOMPARE(TClassCFString::SplitIntegers(QStringLiteral("10,x,30"), QStringLiteral(","), true), (QList<int>{10, 30}));
    QCOMPARE(TClassCFString::JoinIntegers({1, 2, 3}, QStringLiteral(",")), QStringLiteral("1,2,3"));
}

void TestStrings::duration_data()
{
    QTest::addColumn<bool>("withMs");
    QTest::addColumn<qlonglong>("ms");
    QTest::addColumn<QString>("expected");
    // 3723004 is 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4, and the milliseconds take three digits.
    QTest::newRow("with ms") << true << 3723004LL << "01:02:03:004";
    // The remainder is dropped, not rounded: 999 ms is still zero seconds.
    QTest::newRow("under a second") << false << 999LL << "00:00:00";
    QTest::newRow("one second") << false << 1000LL << "00:00:01";
}

void TestStrings::duration()
{
    QFETCH(bool, withMs);
    QFETCH(qlonglong, ms);
    QFETCH(QString, expected);
    QCOMPARE(TClassCFDate::FormatDuration(withMs, ms), expected);
}

void TestStrings::dateDiff_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<qlonglong>("expected");
    const QDateTime jan1(QDate(2020, 1, 1), QTime(0, 0));
    // The LL suffix is needed because QtTest checks each value's type against its column, and a
    // plain int is not a qlonglong.
    QTest::newRow("days") << "d" << jan1 << QDateTime(QDate(2020, 1, 31), QTime(0, 0)) << 30LL;
    QTest::newRow("unknown unit") << "W" << jan1 << jan1 << -1LL;
    // Only completed years count: 9 May 2018 is one day short of the eighteenth, so the result is
    // 17.
    QTest::newRow("years not reached") << " y " << QDateTime(QDate(2000, 5, 10), QTime(0, 0))
                                       << QDateTime(QDate(2018, 5, 9), QTime(0, 0)) << 17LL;
    QTest::newRow("years reached") << "Y" << QDateTime(QDate(2000, 5, 10), QTime(0, 0))
                                   << QDateTime(QDate(2018, 5, 10), QTime(0, 0)) << 18LL;
    QTest::newRow("months") << "M" << jan1 << QDateTime(QDate(2020, 3, 1), QTime(0, 0)) << 2LL;
    // M is taken by months, so minutes are N; 125 seconds hold two whole ones.
    QTest::newRow("minutes") << "N" << jan1 << jan1.addSecs(125) << 2LL;
    QTest::newRow("ms") << "Z" << jan1 << jan1.addMSecs(1500) << 1500LL;
}

void TestStrings::dateDiff()
{
    QFETCH(QString, unit);
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(qlonglong, expected);
    QCOMPARE(TClassCFDate::DateDiff(unit, a, b), expected);
}

void TestStrings::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("plain") << "01.02.2011" << true << QDate(2011, 2, 1);
    QTest::newRow("short parts") << "1.2.2011" << true << QDate(2011, 2, 1);
    QTest::newRow("30 february") << "30.02.2011" << false << QDate();
    QTest::newRow("letters") << "01.0a.2011" << false << QDate();
    QTest::newRow("two parts") << "01.02" << false << QDate();
    QTest::newRow("empty") << "" << false << QDate();
}

void TestStrings::parseDate()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDate, expected);
    QDate d;
    // When parsing fails d has to be null, as the next comparison requires. 30.02.2011 has three
    // numeric parts and still fails, because that day does not exist.
    QCOMPARE(TClassCFDate::ParseDate(text, QLatin1Char('.'), QStringLiteral("dd.mm.yyyy"), d), ok);
    QCOMPARE(d, expected);
}

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
