// Policy types, series and number rules, and the facet of a unified policy number.
#include "ClassMainSettingsUnit.h"
#include "ClassPolicyUnit.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the policy rules of TCFF with data tables and, at the end, the TClassPolicy object built
// around them. The type is first reduced to "1", "2" or "3", and this decides which series and
// number rules apply. For type 3 the number also contains a facet computed from birth date and
// sex; a mismatch there is a warning, kept apart from the errors. Message texts are compared
// literally and in order, so changing a text or the order of the checks affects these tests.
class TestPolicy : public QObject {
    Q_OBJECT
private slots:
    void normalizeType_data();
    void normalizeType();
    void checkPolicy_data();
    void checkPolicy();
    void oldSeriesFromSettings();
    void facet_data();
    void facet();
    void facetOfNumber_data();
    void facetOfNumber();
    void checkFacet_data();
    void checkFacet();
    void policyObject();
};

// The letters С, В and П are Cyrillic. Their Latin look-alikes must give an empty result, so the
// source has to keep the exact characters: retyping "С" on a Latin keyboard would turn a valid
// case into an invalid one.
void TestPolicy::normalizeType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << "1"
                       << "1";
    QTest::newRow("С") << "С"
                       << "1";
    QTest::newRow("2") << "2"
                       << "2";
    QTest::newRow("В") << "В"
                       << "2";
    QTest::newRow("3") << "3"
                       << "3";
    QTest::newRow("П") << "П"
                       << "3";
    QTest::newRow("п lower case") << "п"
                                  << "3";
    QTest::newRow("Latin C is not С") << "C"
                                      << "";
    QTest::newRow("Latin B is not В") << "B"
                                      << "";
    QTest::newRow("4") << "4"
                       << "";
    QTest::newRow("X") << "X"
                       << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("-1") << "-1"
                        << "";
}

void TestPolicy::normalizeType()
{
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QCOMPARE(TCFF::NormalizePolicyType(type), expected);
}

// Messages come in the order type, number, series. Type 3 wants 16 digits and no series, type 2 a
// series of exactly three digits, and type 1 the configured series. The number must be non-empty
// and all digits for each type.
void TestPolicy::checkPolicy_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("messages");

    const QString c1 = QStringLiteral("[C1].[Неизвестный тип СМП.]");
    const QString c2 = QStringLiteral("[C2].[Некорректный номер СМП.]");
    const QString c3 = QStringLiteral("[C3].[Некорректная серия СМП.]");
    const QString enp = QStringLiteral("1234567890123456");

    QTest::newRow("ENP") << "П"
                         << "" << enp << QStringList();
    QTest::newRow("ENP as digit") << "3"
                                  << "" << enp << QStringList();
    QTest::newRow("ENP with series") << "П"
                                     << "123" << enp << QStringList{c3};
    QTest::newRow("ENP 15 digits") << "3"
                                   << "" << enp.left(15) << QStringList{c2};
    QTest::newRow("ENP 17 digits") << "3"
                                   << "" << enp + "7" << QStringList{c2};
    // The text has 16 characters, so its length is right and the rejection must come from the
    // digit check.
    QTest::newRow("ENP with letter") << "3"
                                     << ""
                                     << "123456789012345А" << QStringList{c2};
    QTest::newRow("temporary") << "В"
                               << "123"
                               << "456789" << QStringList();
    QTest::newRow("temporary, short series") << "В"
                                             << "12"
                                             << "456789" << QStringList{c3};
    QTest::newRow("temporary, series with letter") << "В"
                                                   << "12А"
                                                   << "456789" << QStringList{c3};
    QTest::newRow("temporary, long series") << "2"
                                            << "1234"
                                            << "456789" << QStringList{c3};
    QTest::newRow("temporary, empty series") << "2"
                                             << ""
                                             << "456789" << QStringList{c3};
    QTest::newRow("old") << "С"
                         << "ПС"
                         << "123456" << QStringList();
    QTest::newRow("old, other series") << "1"
                                       << "АБ"
                                       << "123456" << QStringList{c3};
    QTest::newRow("old, no series") << "1"
                                    << ""
                                    << "123456" << QStringList{c3};
    QTest::newRow("old, number with blank") << "1"
                                            << "ПС"
                                            << "123 456" << QStringList{c2};
    // With an unknown type there is no series rule to apply, so C3 is absent; the number is still
    // checked, as the next row shows.
    QTest::newRow("unknown type: series rules do not apply") << "X"
                                                             << "ЮЮЮЮ"
                                                             << "123" << QStringList{c1};
    QTest::newRow("unknown type, bad number") << ""
                                              << ""
                                              << "" << QStringList{c1, c2};
    QTest::newRow("all wrong, in order") << "2"
                                         << "1"
                                         << "" << QStringList{c2, c3};
}

void TestPolicy::checkPolicy()
{
    QFETCH(QString, type);
    QFETCH(QString, series);
    QFETCH(QString, number);
    QFETCH(QStringList, messages);
    // The old series is passed explicitly, so these cases do not depend on the settings.
    QCOMPARE(TCFF::CheckPolicy(type, series, number, QStringLiteral("ПС")), messages);
}

void TestPolicy::oldSeriesFromSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The settings object is not passed to TCFF, so it has to stay alive during the calls below.
    // It is declared after dir and therefore destroyed first, while its directory still exists.
    TClassMainSettings settings(dir.path());
    settings.SetParam(QStringLiteral("OldPolicySeries"), QStringLiteral("ЖЖ"));
    QCOMPARE(TCFF::OldPolicySeries(), QStringLiteral("ЖЖ"));
    // The overload without a series argument must use the configured "ЖЖ". The one-digit number
    // shows that type 1 sets no minimum length beyond one digit.
    QVERIFY(TCFF::CheckPolicy(QStringLiteral("С"), QStringLiteral("ЖЖ"), QStringLiteral("1")).isEmpty());
    QCOMPARE(TCFF::CheckPolicy(QStringLiteral("С"), QStringLiteral("ПС"), QStringLiteral("1")),
             QStringList{QStringLiteral("[C3].[Некорректная серия СМП.]")});
}

// The facet is built from month, year written backwards, and day, and then each digit d is
// replaced by 9-d. The rows show the month raised by 20 for 1950, by 40 for 1951 to 2000 and by
// nothing for 2001, so the years 1950, 1951, 2000 and 2001 guard the limits. For a man 50 is added
// to the day: 31 becomes 81 and 9 becomes 59.
void TestPolicy::facet_data()
{
    // Sex is 0 for a woman, 1 for a man and -1 when unknown.
    QTest::addColumn<int>("sex");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("facet");

    // woman 05.03.1985: "43" "5891" "05" -> 43589105 -> each digit 9-d
    QTest::newRow("woman 1985") << 0 << QDate(1985, 3, 5) << "56410894";
    // man 31.12.2001: "12" "1002" "81"
    QTest::newRow("man 2001") << 1 << QDate(2001, 12, 31) << "87899718";
    // woman 01.01.1950: month + 20 -> "21" "0591" "01"
    QTest::newRow("woman 1950, month+20") << 0 << QDate(1950, 1, 1) << "78940898";
    // man 09.11.1951: month + 40 -> "51" "1591" "59"
    QTest::newRow("man 1951, month+40") << 1 << QDate(1951, 11, 9) << "48840840";
    // woman 20.06.2000: "46" "0002" "20"
    QTest::newRow("woman 2000, month+40") << 0 << QDate(2000, 6, 20) << "53999779";
    // Without the sex the day part cannot be formed, so the result is empty and not a guess; the
    // same holds for an invalid date in the next row.
    QTest::newRow("sex unknown") << -1 << QDate(2000, 6, 20) << "";
    QTest::newRow("no birth date") << 1 << QDate() << "";
}

void TestPolicy::facet()
{
    QFETCH(int, sex);
    QFETCH(QDate, birth);
    QFETCH(QString, facet);
    QCOMPARE(TCFF::EnpFacet(sex, birth), facet);
}

void TestPolicy::facetOfNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("facet");
    // The facet is the eight digits after the first two: 12 | 56410894 | 123456.
    QTest::newRow("16 digits") << "1256410894123456"
                               << "56410894";
    // All eight facet digits are present here, yet the result is empty, because the length is
    // tested before anything is cut out.
    QTest::newRow("15 digits") << "125641089412345"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPolicy::facetOfNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, facet);
    QCOMPARE(TCFF::EnpFacetOfNumber(number), facet);
}

void TestPolicy::checkFacet_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("sex");
    QTest::addColumn<bool>("warns");

    const QDate b(1985, 3, 5);
    QTest::newRow("matching facet") << "П"
                                    << "1256410894123456" << b << 0 << false;
    // For a man the day part would be 55 instead of 05, giving 56410844, which differs from the
    // 56410894 in the number.
    QTest::newRow("other sex") << "П"
                               << "1256410894123456" << b << 1 << true;
    // Day 06 gives 56410893, so a difference of one day already shows in the last digit.
    QTest::newRow("other date") << "3"
                                << "1256410894123456" << QDate(1985, 3, 6) << 0 << true;
    // The number yields an empty facet, which can never equal the eight digits computed from a
    // known date and sex.
    QTest::newRow("15 digits always differ") << "3"
                                             << "125641089412345" << b << 0 << true;
    QTest::newRow("old policy not checked") << "1"
                                            << "1234" << b << 0 << false;
    // The number "1234" would fail the comparison, so the missing warning shows that the check was
    // skipped for lack of the sex. The next row does the same for the birth date.
    QTest::newRow("sex unknown not checked") << "3"
                                             << "1234" << b << -1 << false;
    QTest::newRow("no birth date not checked") << "3"
                                               << "1234" << QDate() << 0 << false;
}

void TestPolicy::checkFacet()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QDate, birth);
    QFETCH(int, sex);
    QFETCH(bool, warns);
    const QStringList w = TCFF::CheckEnpFacet(type, QString(), number, birth, sex);
    QCOMPARE(w, warns ? QStringList{QStringLiteral("[W1].[Несовпадение фасета(контр. суммы) ЕНП.]")} : QStringList());
}

// Uses a type 3 number that is one digit short, so a single object fails both Check and
// CheckFacet. The findings must land in separate lists, C2 in Errors and the facet mismatch in
// Warnings.
void TestPolicy::policyObject()
{
    TClassPolicy p;
    p.SetPolicyType(QStringLiteral("П"));
    p.SetPolicyNumber(QStringLiteral("125641089412345"));
    QCOMPARE(p.NormalizedType(), QStringLiteral("3"));
    QVERIFY(!p.Check());
    QCOMPARE(p.Errors().Messages, QStringList{QStringLiteral("[C2].[Некорректный номер СМП.]")});
    QVERIFY(!p.CheckFacet(QDate(1985, 3, 5), 0));
    QCOMPARE(p.Warnings().Count(), 1);

    TClassPolicy q;
    q.Assign(&p);
    // The type is kept as entered: "П" is copied as such, and the reduction to "3" happens in
    // NormalizedType without altering the stored value.
    QCOMPARE(q.PolicyType(), QStringLiteral("П"));
    QCOMPARE(q.PolicyNumber(), p.PolicyNumber());
    q.Clear();
    QVERIFY(q.PolicyType().isEmpty());
    QVERIFY(q.PolicyNumber().isEmpty());
    QVERIFY(q.Errors().IsEmpty());
}

QTEST_GUILESS_MAIN(TestPolicy)
#include "tst_policy.moc"
