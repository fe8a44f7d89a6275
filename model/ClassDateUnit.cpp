/*
 * Turns a date or date-time into ready-made texts, numeric parts and the calendar intervals around
 * it. Text and plain dates both end up in the date-time setter of TClassDate, which clears the old
 * state, stores the value and derives everything else from it. When periods are switched on, that
 * setter also has the owned TClassDateInterval objects compute year, half-year, quarter and month.
 * Values and intervals are half-open: the end is the first moment or day that no longer belongs.
 */
#include "ClassDateUnit.h"

#include "ClassCFDateUnit.h"
#include "ClassCFStringUnit.h"

namespace {
// An invalid date gives an empty text, so the formatter sees only real dates.
QString dayText(const QDate& d)
{
    return d.isValid() ? TClassCFDate::FormatDate(TClassBaseOne::DateFormat, d) : QString();
}
} // namespace

// ---------------------------------------------------------------------------
// TClassDateInterval

TClassDateInterval::TClassDateInterval()
{
    SetVersion(QStringLiteral("TClassDateInterval"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("12.03.2012\\20.09.2013"));
}

void TClassDateInterval::Assign(const TClassBaseOne* source)
{
    TClassBaseOne::Assign(source);
    auto* s = dynamic_cast<const TClassDateInterval*>(source);
    // A source of another type, or null, leaves the interval fields as they were.
    if (!s)
        return;
    FKind = s->FKind;
    FNumber = s->FNumber;
    FNumberText = s->FNumberText;
    FStartValue = s->FStartValue;
    FEndValue = s->FEndValue;
    FLastValue = s->FLastValue;
    FStartText = s->FStartText;
    FLastText = s->FLastText;
    FEndText = s->FEndText;
}

void TClassDateInterval::Clear()
{
    TClassBaseOne::Clear();
    FKind.clear();
    FNumber = 0;
    FNumberText.clear();
    FStartValue = FEndValue = FLastValue = QDate();
    FStartText.clear();
    FLastText.clear();
    FEndText.clear();
}

// Works out number, start and end in locals first, so a refused call changes nothing. Note the
// argument order: day comes before month.
bool TClassDateInterval::SetPeriod(const QString& kind, int year, int day, int month)
{
    const QString k = kind.trimmed().toUpper();
    static const QStringList kinds{QStringLiteral("Y"), QStringLiteral("H"), QStringLiteral("Q"), QStringLiteral("M"),
                                   QStringLiteral("D")};
    if (!kinds.contains(k))
        return false;
    // The year must be a real one; month and day only matter where the kind needs them.
    if (!QDate(year, 1, 1).isValid())
        return false;
    // For H, Q and M the day is ignored; only D uses it, and checks it further down.
    if (k != QLatin1String("Y") && (month < 1 || month > 12))
        return false;

    int number = 0;
    QDate start;
    QDate end;
    if (k == QLatin1String("Y")) {
        number = year;
        start = QDate(year, 1, 1);
        end = start.addYears(1);
    } else if (k == QLatin1String("H")) {
        // Months 1-6 give half 1 starting in January, months 7-12 give half 2 starting in July.
        number = month <= 6 ? 1 : 2;
        start = QDate(year, number == 1 ? 1 : 7, 1);
        end = start.addMonths(6);
    } else if (k == QLatin1String("Q")) {
        // Integer division groups the months by three: month 8 gives (8 - 1) / 3 + 1 = 3, and
        // quarter 3 starts in month (3 - 1) * 3 + 1 = 7, so the interval runs from 1 July up to,
        // but not including, 1 October.
        number = (month - 1) / 3 + 1;
        start = QDate(year, (number - 1) * 3 + 1, 1);
        end = start.addMonths(3);
    } else if (k == QLatin1String("M")) {
        number = month;
        start = QDate(year, month, 1);
        end = start.addMonths(1);
    } else {
        // This catches days the month does not have, such as 30 February.
        start = QDate(year, month, day);
        if (!start.isValid())
            return false;
        number = day;
        end = start.addDays(1);
    }
    // All checks have passed; from here the fields are replaced together and stay consistent with
    // each other.
    FKind = k;
    FNumber = number;
    FNumberText = QString::number(number);
    FStartValue = start;
    FEndValue = end;
    // The last day is inside the interval, the end is not: for February 2024 the end is 1 March
    // and the last day 29 February.
    FLastValue = end.addDays(-1);
    FStartText = dayText(FStartValue);
    FLastText = dayText(FLastValue);
    FEndText = dayText(FEndValue);
    return true;
}

// ---------------------------------------------------------------------------
// TClassDate

TClassDate::TClassDate(bool withPeriods)
    : FWithPeriods(withPeriods),
      FYearPeriod(new TClassDateInterval),
      FHalfYearPeriod(new TClassDateInterval),
      FQuarterPeriod(new TClassDateInterval),
      FMonthPeriod(new TClassDateInterval)
{
    SetVersion(QStringLiteral("TClassDate"), QStringLiteral("1.0.0.3"), true, QString(),
               QStringLiteral("12.03.2012\\20.09.2013"));
}

TClassDate::~TClassDate()
{
    // The intervals belong to this object, so pointers handed out by the period getters die with
    // it.
    delete FYearPeriod;
    delete FHalfYearPeriod;
    delete FQuarterPeriod;
    delete FMonthPeriod;
}

void TClassDate::Assign(const TClassBaseOne* source)
{
    TClassBaseOne::Assign(source);
    auto* s = dynamic_cast<const TClassDate*>(source);
    if (!s)
        return;
    FWithTime = s->FWithTime;
    FWithPeriods = s->FWithPeriods;
    FText = s->FText;
    FValue = s->FValue;
    FEndValue = s->FEndValue;
    FEndText = s->FEndText;
    FYear = s->FYear;
    FMonth = s->FMonth;
    FDay = s->FDay;
    FYearText = s->FYearText;
    FMonthText = s->FMonthText;
    FDayText = s->FDayText;
    // The contents are copied, not the pointers, because each date deletes its own intervals.
    FYearPeriod->Assign(s->FYearPeriod);
    FHalfYearPeriod->Assign(s->FHalfYearPeriod);
    FQuarterPeriod->Assign(s->FQuarterPeriod);
    FMonthPeriod->Assign(s->FMonthPeriod);
}

// Resets the value and all that is derived from it, but not FWithTime and FWithPeriods. The
// setters rely on this, as they clear first and read the switches afterwards.
void TClassDate::ClearValue()
{
    FText.clear();
    FValue = QDateTime();
    FEndValue = QDateTime();
    FEndText.clear();
    FYear = FMonth = FDay = 0;
    FYearText.clear();
    FMonthText.clear();
    FDayText.clear();
    FYearPeriod->Clear();
    FHalfYearPeriod->Clear();
    FQuarterPeriod->Clear();
    FMonthPeriod->Clear();
}

void TClassDate::Clear()
{
    TClassBaseOne::Clear();
    ClearValue();
}

QString TClassDate::Format() const
{
    return FWithTime ? DateTimeFormat : DateFormat;
}

bool TClassDate::SetText(const QString& text)
{
    Clear();
    QDateTime value;
    bool ok = false;
    if (FWithTime) {
        ok = TClassCFDate::ParseDateTime(text, value);
    } else {
        // Without time, only the date format is tried, and the result is placed at midnight.
        QDate d;
        ok = TClassCFDate::ParseDate(text, QLatin1Char('.'), DateFormat, d);
        if (ok)
            value = QDateTime(d, QTime(0, 0));
    }
    if (!ok) {
        Errors().Add(QStringLiteral("Некорректный формат дата\\время: ") + text);
        return false;
    }
    return SetValue(value);
}

bool TClassDate::SetValue(const QDate& value)
{
    // An invalid date is passed on as an invalid date-time, so the error is reported in one place.
    return SetValue(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime());
}

// The central setter that the others lead to. Clearing comes first, so an invalid value leaves an
// empty date plus the message, not the previous date.
bool TClassDate::SetValue(const QDateTime& value)
{
    Clear();
    if (!value.isValid()) {
        Errors().Add(QStringLiteral("Некорректный формат дата\\время"));
        return false;
    }
    FValue = FWithTime ? value : QDateTime(value.date(), QTime(0, 0));
    // The end is the same time of day one day later, also when a time is kept.
    FEndValue = FValue.addDays(1);
    FText = TClassCFDate::FormatDate(Format(), FValue);
    FEndText = TClassCFDate::FormatDate(Format(), FEndValue);
    const QDate d = FValue.date();
    FYear = d.year();
    FMonth = d.month();
    FDay = d.day();
    FYearText = QString::number(FYear);
    FMonthText = TClassCFString::PadLeft(QString::number(FMonth), 2, QLatin1Char('0'));
    FDayText = TClassCFString::PadLeft(QString::number(FDay), 2, QLatin1Char('0'));
    // Without periods the four intervals stay empty, as the clearing above left them.
    if (FWithPeriods) {
        FYearPeriod->SetPeriod(QStringLiteral("Y"), FYear, FDay, FMonth);
        FHalfYearPeriod->SetPeriod(QStringLiteral("H"), FYear, FDay, FMonth);
        FQuarterPeriod->SetPeriod(QStringLiteral("Q"), FYear, FDay, FMonth);
        FMonthPeriod->SetPeriod(QStringLiteral("M"), FYear, FDay, FMonth);
    }
    return true;
}

bool TClassDate::IsEmpty() const
{
    // A usable date needs a text and a valid start that lies before a valid end; a cleared object
    // fails at the first test.
    return FText.isEmpty() || !FValue.isValid() || !FEndValue.isValid() || !(FValue < FEndValue);
}
