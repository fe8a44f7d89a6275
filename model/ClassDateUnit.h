#pragma once
// Date value objects of the model: a date (or date-time) with its texts and
// parts, and the calendar interval (year, half-year, quarter, month or day)
// that holds a date.
#include "ClassBaseUnit.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TClassDateInterval : public TClassBaseOne {
public:
    TClassDateInterval();
    void Assign(const TClassBaseOne* source) override;
    void Clear() override;

    // Fills the interval of the given kind ("Y", "H", "Q", "M" or "D", trimmed,
    // any case) that holds the date year-month-day. An unknown kind or an
    // impossible date leaves the interval unchanged and gives false.
    bool SetPeriod(const QString& kind, int year, int day, int month);

    QString Kind() const { return FKind; }
    int Number() const { return FNumber; } // year, half (1-2), quarter (1-4), month or day
    QString NumberText() const { return FNumberText; }
    QDate StartValue() const { return FStartValue; }
    QDate EndValue() const { return FEndValue; } // first day after the interval
    QDate LastValue() const { return FLastValue; } // EndValue minus one day
    QString StartText() const { return FStartText; } // "dd.mm.yyyy"
    QString LastText() const { return FLastText; }
    QString EndText() const { return FEndText; }
    bool IsEmpty() const { return FKind.isEmpty(); }

private:
    QString FKind;
    int FNumber = 0;
    QString FNumberText;
    QDate FStartValue;
    QDate FEndValue;
    QDate FLastValue;
    QString FStartText;
    QString FLastText;
    QString FEndText;
};

class TClassDate : public TClassBaseOne {
public:
    // withPeriods: also fill the year, half-year, quarter and month intervals.
    explicit TClassDate(bool withPeriods = false);
    ~TClassDate() override;
    void Assign(const TClassBaseOne* source) override;
    void Clear() override;

    // "dd.mm.yyyy" (with WithTime also "dd.mm.yyyy hh:nn[:ss]"); a text that is
    // not a date clears the date and leaves "Некорректный формат дата\время: "
    // + text in the critical list.
    bool SetText(const QString& text);
    // Without WithTime the time of day is dropped. An invalid value clears the
    // date and leaves "Некорректный формат дата\время" in the critical list.
    bool SetValue(const QDateTime& value);
    bool SetValue(const QDate& value);
    bool IsEmpty() const;

    bool WithTime() const { return FWithTime; }
    void SetWithTime(bool value) { FWithTime = value; }
    bool WithPeriods() const { return FWithPeriods; }

    QString Text() const { return FText; }
    QDateTime Value() const { return FValue; }
    QDateTime EndValue() const { return FEndValue; }
    QString EndText() const { return FEndText; }
    int Year() const { return FYear; }
    int Month() const { return FMonth; }
    int Day() const { return FDay; }
    QString YearText() const { return FYearText; }
    QString MonthText() const { return FMonthText; }
    QString DayText() const { return FDayText; }

    TClassDateInterval* YearPeriod() const { return FYearPeriod; }
    TClassDateInterval* HalfYearPeriod() const { return FHalfYearPeriod; }
    TClassDateInterval* QuarterPeriod() const { return FQuarterPeriod; }
    TClassDateInterval* MonthPeriod() const { return FMonthPeriod; }

private:
    QString Format() const;
    void ClearValue();

    bool FWithTime = false;
    bool FWithPeriods = false;
    QString FText;
    QDateTime FValue;
    QDateTime FEndValue;
    QString FEndText;
    int FYear = 0;
    int FMonth = 0;
    int FDay = 0;
    QString FYearText;
    QString FMonthText;
    QString FDayText;
    TClassDateInterval* FYearPeriod;
    TClassDateInterval* FHalfYearPeriod;
    TClassDateInterval* FQuarterPeriod;
    TClassDateInterval* FMonthPeriod;
};
