// Date value objects: parsing, texts and parts, and the calendar intervals.
#include "ClassDateUnit.h"

#include <QtTest>

// Most cases are table-driven: Qt Test calls a slot once per row of its "_data" partner and
// matches columns by name, so a renamed column must change in both. The expectations treat a
// period as half-open: the end is the first moment after it, while the last day lies inside it.
class TestDate : public QObject {
    Q_OBJECT
private slots:
    void setText_data();
    void setText();
    void setValue();
    void setPeriod_data();
    void setPeriod();
    void setPeriodRefused_data();
    void setPeriodRefused();
    void periodsOfDate();
    void assignAndClear();
};

// A refused row leaves the last three columns empty, because a failed parse must leave no text, no
// end and no parts. For accepted rows, endText is the stored text moved on by one day, in the same
// format.
void TestDate::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("parts"); // year|month|day texts

    QTest::newRow("plain") << "05.03.1985" << false << true << "05.03.1985"
                           << "06.03.1985"
                           << "1985|03|05";
    // Single digits are accepted on input but stored padded: 1.2.2020 becomes 01.02.2020, and the
    // parts come back as 02 and 01.
    QTest::newRow("short parts") << "1.2.2020" << false << true << "01.02.2020"
                                 << "02.02.2020"
                                 << "2020|02|01";
    QTest::newRow("leap day") << "29.02.2020" << false << true << "29.02.2020"
                              << "01.03.2020"
                              << "2020|02|29";
    // The one-day step has to carry through month and year: 31.12.2020 ends at 01.01.2021.
    QTest::newRow("year end") << "31.12.2020" << false << true << "31.12.2020"
                              << "01.01.2021"
                              << "2020|12|31";
    QTest::newRow("no such day") << "31.02.2020" << false << false << ""
                                 << ""
                                 << "";
    QTest::newRow("not leap") << "29.02.2019" << false << false << ""
                              << ""
                              << "";
    QTest::newRow("month 13") << "01.13.2020" << false << false << ""
                              << ""
                              << "";
    QTest::newRow("letters") << "ab.cd.efgh" << false << false << ""
                             << ""
                             << "";
    QTest::newRow("other separator") << "01/02/2020" << false << false << ""
                                     << ""
                                     << "";
    QTest::newRow("empty") << "" << false << false << ""
                           << ""
                           << "";
    // Without WithTime a trailing time refuses the whole text; it is not cut off to rescue the
    // date.
    QTest::newRow("time without WithTime") << "01.02.2020 10:11:12" << false << false << ""
                                           << ""
                                           << "";
    QTest::newRow("with time") << "01.02.2020 10:11:12" << true << true << "01.02.2020 10:11:12"
                               << "02.02.2020 10:11:12"
                               << "2020|02|01";
    // In WithTime mode the time may be missing and then counts as midnight, so both texts gain
    // 00:00:00.
    QTest::newRow("with time, date only") << "01.02.2020" << true << true << "01.02.2020 00:00:00"
                                          << "02.02.2020 00:00:00"
                                          << "2020|02|01";
    QTest::newRow("bad time") << "01.02.2020 25:00:00" << true << false << ""
                              << ""
                              << "";
}

void TestDate::setText()
{
    QFETCH(QString, text);
    QFETCH(bool, withTime);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    QFETCH(QString, endText);
    QFETCH(QString, parts);

    TClassDate d;
    // The mode has to be set before the text, since it decides which formats parse and how the
    // result is written: 01.02.2020 is stored bare without it and with 00:00:00 with it.
    d.SetWithTime(withTime);
    d.SetText(QStringLiteral("01.01.2001")); // a previous value must not survive
    QCOMPARE(d.SetText(text), ok);
    QCOMPARE(d.Text(), stored);
    QCOMPARE(d.EndText(), endText);
    QCOMPARE(d.IsEmpty(), !ok);
    if (ok) {
        QVERIFY(d.Errors().IsEmpty());
        // Joining the three texts lets one column check them together, zero padding included, as
        // in 2020|02|01.
        QCOMPARE(QStringList({d.YearText(), d.MonthText(), d.DayText()}).join(QLatin1Char('|')), parts);
        QCOMPARE(d.EndValue(), d.Value().addDays(1));
        QCOMPARE(d.Year(), parts.section(QLatin1Char('|'), 0, 0).toInt());
    } else {
        // Comparing the whole list also proves that there is just one message. The refused text is
        // appended unchanged, so for the empty row the message ends right after the colon and
        // blank.
        QCOMPARE(d.Errors().Messages, QStringList{QStringLiteral("Некорректный формат дата\\время: ") + text});
        QVERIFY(!d.Value().isValid());
        // Year 0 stands for "no date" here, so callers can't tell it from a real value without
        // IsEmpty.
        QCOMPARE(d.Year(), 0);
    }
}

// One object goes through date-only mode, time mode, a refused value and a recovery, so the order
// of the steps matters: the later checks rely on the state left by the earlier ones.
void TestDate::setValue()
{
    TClassDate d;
    QVERIFY(d.IsEmpty());
    QVERIFY(d.SetValue(QDateTime(QDate(2020, 5, 17), QTime(13, 45, 10))));
    QCOMPARE(d.Value(), QDateTime(QDate(2020, 5, 17), QTime(0, 0))); // whole days without WithTime
    QCOMPARE(d.Text(), QStringLiteral("17.05.2020"));
    QVERIFY(!d.IsEmpty());

    // The value is set again after the switch because the first call already cut 13:45:10 down to
    // midnight.
    d.SetWithTime(true);
    QVERIFY(d.SetValue(QDateTime(QDate(2020, 5, 17), QTime(13, 45, 10))));
    QCOMPARE(d.Text(), QStringLiteral("17.05.2020 13:45:10"));
    QCOMPARE(d.EndText(), QStringLiteral("18.05.2020 13:45:10"));

    // A null QDateTime is refused and also wipes the previous value, just as a bad text does.
    QVERIFY(!d.SetValue(QDateTime()));
    QVERIFY(d.IsEmpty());
    QCOMPARE(d.Text(), QString());
    // Unlike the SetText message, this one has no colon and no appended text, as there is no input
    // text to quote.
    QCOMPARE(d.Errors().Messages, QStringList{QStringLiteral("Некорректный формат дата\\время")});

    // A good value after a failure must clear the old error, or the object would look valid and
    // faulty at once.
    QVERIFY(d.SetValue(QDate(2001, 12, 31)));
    QVERIFY(d.Errors().IsEmpty());
    QCOMPARE(d.Day(), 31);
}

// The columns "last" and "end" differ by one day: last is the final day inside the period, end the
// first day after it. The number is the year itself, the half, the quarter, the month or the day
// of the month, depending on the kind.
void TestDate::setPeriod_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("end");

    QTest::newRow("year") << "Y" << QDate(2020, 7, 15) << 2020 << "01.01.2020"
                          << "31.12.2020"
                          << "01.01.2021";
    // 30 June and 1 July sit on either side of the half-year boundary, so an off-by-one in the
    // month test would move one of these two rows.
    QTest::newRow("half 1, June") << "H" << QDate(2020, 6, 30) << 1 << "01.01.2020"
                                  << "30.06.2020"
                                  << "01.07.2020";
    QTest::newRow("half 2, July") << "H" << QDate(2020, 7, 1) << 2 << "01.07.2020"
                                  << "31.12.2020"
                                  << "01.01.2021";
    // The quarter equals (month - 1) / 3 + 1 in whole numbers: March gives 2 / 3 + 1 = 1, April 3
    // / 3 + 1 = 2.
    QTest::newRow("quarter 1") << "Q" << QDate(2021, 3, 31) << 1 << "01.01.2021"
                               << "31.03.2021"
                               << "01.04.2021";
    QTest::newRow("quarter 2") << "Q" << QDate(2021, 4, 1) << 2 << "01.04.2021"
                               << "30.06.2021"
                               << "01.07.2021";
    QTest::newRow("quarter 3") << "Q" << QDate(2021, 9, 5) << 3 << "01.07.2021"
                               << "30.09.2021"
                               << "01.10.2021";
    QTest::newRow("quarter 4") << "Q" << QDate(2021, 12, 31) << 4 << "01.10.2021"
                               << "31.12.2021"
                               << "01.01.2022";
    QTest::newRow("month December") << "M" << QDate(2020, 12, 10) << 12 << "01.12.2020"
                                    << "31.12.2020"
                                    << "01.01.2021";
    QTest::newRow("month February leap") << "M" << QDate(2024, 2, 1) << 2 << "01.02.2024"
                                         << "29.02.2024"
                                         << "01.03.2024";
    // For a single day, start and last coincide, and the end still rolls over into the next year.
    QTest::newRow("day") << "D" << QDate(2020, 12, 31) << 31 << "31.12.2020"
                         << "31.12.2020"
                         << "01.01.2021";
    QTest::newRow("kind trimmed, lower case") << " m " << QDate(2020, 4, 2) << 4 << "01.04.2020"
                                              << "30.04.2020"
                                              << "01.05.2020";
}

void TestDate::setPeriod()
{
    QFETCH(QString, kind);
    QFETCH(QDate, date);
    QFETCH(int, number);
    QFETCH(QString, start);
    QFETCH(QString, last);
    QFETCH(QString, end);

    TClassDateInterval p;
    // The argument order is year, day, month. Swapping the last two would compile, as all are
    // integers, and 15 July would ask for month 15.
    QVERIFY(p.SetPeriod(kind, date.year(), date.day(), date.month()));
    QCOMPARE(p.Kind(), kind.trimmed().toUpper());
    QCOMPARE(p.Number(), number);
    QCOMPARE(p.NumberText(), QString::number(number));
    QCOMPARE(p.StartText(), start);
    QCOMPARE(p.LastText(), last);
    QCOMPARE(p.EndText(), end);
    QCOMPARE(p.LastValue(), p.EndValue().addDays(-1));
    // Half-open test: the start belongs to the period and the end doesn't, so neighbouring periods
    // never share a day.
    QVERIFY(p.StartValue() <= date && date < p.EndValue());
}

void TestDate::setPeriodRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");

    QTest::newRow("unknown kind") << "W" << 2020 << 1 << 1;
    QTest::newRow("empty kind") << " " << 2020 << 1 << 1;
    // Trimming removes only outer blanks, so two kinds separated by a blank match none.
    QTest::newRow("two kinds") << "Y H" << 2020 << 1 << 1;
    QTest::newRow("month 13") << "M" << 2020 << 1 << 13;
    QTest::newRow("day 30 February") << "D" << 2020 << 30 << 2;
}

void TestDate::setPeriodRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, year);
    QFETCH(int, day);
    QFETCH(int, month);

    TClassDateInterval p;
    // A valid period comes first, here 1 May 2019 in the order year, day, month. Without it,
    // "unchanged" could not be told from "empty".
    QVERIFY(p.SetPeriod(QStringLiteral("M"), 2019, 1, 5));
    QVERIFY(!p.SetPeriod(kind, year, day, month));
    // unchanged
    QCOMPARE(p.Kind(), QStringLiteral("M"));
    QCOMPARE(p.Number(), 5);
    QCOMPARE(p.StartText(), QStringLiteral("01.05.2019"));
    QCOMPARE(p.EndText(), QStringLiteral("01.06.2019"));
}

void TestDate::periodsOfDate()
{
    // A date built without the flag still hands out period objects; they are just empty, so the
    // pointer can be used without a null check here.
    TClassDate plain;
    QVERIFY(plain.SetText(QStringLiteral("15.08.2021")));
    QVERIFY(plain.MonthPeriod()->IsEmpty());

    // The constructor flag turns on the calendar periods, which SetText then fills. August lies in
    // half 2 and quarter 3, and that quarter ends at 1 October.
    TClassDate d(true);
    QVERIFY(d.SetText(QStringLiteral("15.08.2021")));
    QCOMPARE(d.YearPeriod()->StartText(), QStringLiteral("01.01.2021"));
    QCOMPARE(d.YearPeriod()->Number(), 2021);
    QCOMPARE(d.HalfYearPeriod()->Number(), 2);
    QCOMPARE(d.HalfYearPeriod()->StartText(), QStringLiteral("01.07.2021"));
    QCOMPARE(d.QuarterPeriod()->Number(), 3);
    QCOMPARE(d.QuarterPeriod()->EndText(), QStringLiteral("01.10.2021"));
    QCOMPARE(d.MonthPeriod()->Number(), 8);
    QCOMPARE(d.MonthPeriod()->LastText(), QStringLiteral("31.08.2021"));

    // a failed text empties the periods too
    QVERIFY(!d.SetText(QStringLiteral("32.08.2021")));
    QVERIFY(d.YearPeriod()->IsEmpty());
    QVERIFY(d.MonthPeriod()->StartText().isEmpty());
}

void TestDate::assignAndClear()
{
    TClassDate a(true);
    a.SetWithTime(true);
    QVERIFY(a.SetText(QStringLiteral("02.01.2020 08:30:00")));
    TClassDate b;
    // Assign takes over the switches as well as the value: b was built without periods or time,
    // yet afterwards it shows the time and has quarter 1.
    b.Assign(&a);
    QCOMPARE(b.Text(), a.Text());
    QCOMPARE(b.Value(), a.Value());
    QVERIFY(b.WithTime());
    QCOMPARE(b.QuarterPeriod()->Number(), 1);

    b.Clear();
    QVERIFY(b.IsEmpty());
    QVERIFY(b.WithTime()); // switches stay
    QVERIFY(b.QuarterPeriod()->IsEmpty());
    // Clearing the copy must not reach the source, so the two objects may not share their value.
    QCOMPARE(a.Text(), QStringLiteral("02.01.2020 08:30:00"));
}

QTEST_GUILESS_MAIN(TestDate)
#include "tst_date.moc"
