/*
 * Formats durations and dates, parses typed dates and measures the distance between two moments.
 * Format strings follow the program's notation, with "mm" for months and "nn" for minutes, and are
 * translated before they reach Qt's formatter. The parsers reset their output first and fill it
 * only on success, so a failed call leaves an invalid date.
 */
#include "ClassCFDateUnit.h"

#include "ClassCFStringUnit.h"

QString TClassCFDate::FormatDuration(bool withMilliseconds, qint64 ms)
{
    const qint64 total = ms / 1000;
    // Hours are not wrapped at 24. For 3,723,045 ms the total is 3723 s, giving 1 h, 2 min and 3
    // s, with 45 ms left for the optional last part.
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    auto two = [](qint64 v) { return TClassCFString::PadLeft(QString::number(v), 2, QLatin1Char('0')); };
    QString r = two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    if (withMilliseconds)
        r += QLatin1Char(':') + TClassCFString::PadLeft(QString::number(ms % 1000), 3, QLatin1Char('0'));
    return r;
}

QString TClassCFDate::ToQtFormat(const QString& format)
{
    // Our "mm" is the month and "nn" the minutes; Qt uses MM and mm.
    QString f = format;
    // The order matters: months must become "MM" before "nn" turns into "mm", or the minutes would
    // be changed to months as well.
    f.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return f;
}

QString TClassCFDate::FormatDate(const QString& format, const QDateTime& dateTime)
{
    return dateTime.toString(ToQtFormat(format));
}

QString TClassCFDate::FormatDate(const QString& format, const QDate& date)
{
    return date.toString(ToQtFormat(format));
}

bool TClassCFDate::ParseDate(const QString& text, QChar separator, const QString& format, QDate& date)
{
    date = QDate();
    const QString t = text.trimmed();
    QString f = format.trimmed().toLower();
    if (t.isEmpty() || f.isEmpty())
        return false;
    // The format names the order of day, month and year; its own separator is
    // replaced by the given one.
    QString fsep;
    // The first character that is not a letter is taken as the format's separator.
    for (QChar c : f)
        if (!c.isLetter()) {
            fsep = c;
            break;
        }
    const QStringList fparts = fsep.isEmpty() ? QStringList{f} : f.split(fsep);
    const QStringList tparts = t.split(separator);
    if (fparts.size() != tparts.size() || fparts.size() != 3)
        return false;
    int d = -1, m = -1, y = -1;
    for (int i = 0; i < 3; ++i) {
        const QString& p = tparts.at(i);
        if (p.isEmpty() || p.size() > 4)
            return false;
        for (QChar c : p)
            if (!c.isDigit())
                return false;
        const int v = p.toInt();
        // Only the first letter of a format part counts, so "d" and "dd" mean the same.
        const QChar k = fparts.at(i).isEmpty() ? QChar() : fparts.at(i).at(0);
        if (k == QLatin1Char('d'))
            d = v;
        else if (k == QLatin1Char('m'))
            m = v;
        else if (k == QLatin1Char('y')) {
            y = v;
            // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950.
            if (p.size() <= 2)
                y += y < 50 ? 2000 : 1900;
        } else
            return false;
    }
    // QDate checks the calendar, so 31.02 is rejected here although its digits passed.
    const QDate r(y, m, d);
    if (!r.isValid())
        return false;
    date = r;
    return true;
}

bool TClassCFDate::ParseDateTime(const QString& text, QDateTime& dateTime)
{
    dateTime = QDateTime();
    const QString t = text.trimmed();
    const QString dpart = t.section(QLatin1Char(' '), 0, 0);
    const QString tpart = t.section(QLatin1Char(' '), 1).trimmed();
    QDate d;
    if (!ParseDate(dpart, QLatin1Char('.'), QStringLiteral("dd.mm.yyyy"), d))
        return false;
    // Text without a time part means midnight.
    QTime tm(0, 0);
    if (!tpart.isEmpty()) {
        // These patterns are in Qt's own notation, where "mm" after the hours means minutes, so
        // they do not go through ToQtFormat.
        tm = QTime::fromString(tpart, QStringLiteral("hh:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(tpart, QStringLiteral("h:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(tpart, QStringLiteral("hh:mm"));
        if (!tm.isValid())
            return false;
    }
    dateTime = QDateTime(d, tm);
    return true;
}

qint64 TClassCFDate::DateDiff(const QString& unit, const QDateTime& a, const QDateTime& b)
{
    const QString u = unit.trimmed().toUpper();
    // The two moments are put in order first, so the result does not depend on which is passed
    // first.
    const QDateTime lo = a <= b ? a : b, hi = a <= b ? b : a;
    if (u == QStringLiteral("Y") || u == QStringLiteral("M")) {
        // From 15.01 to 14.03 the month numbers differ by 2, but two months on from the start is
        // 15.03, past the end, so 1 is returned.
        int months = (hi.date().year() - lo.date().year()) * 12 + hi.date().month() - lo.date().month();
        // A month is whole only when the day (and time) has been reached.
        const QDateTime back = lo.addMonths(months);
        if (back > hi)
            --months;
        return u == QStringLiteral("Y") ? months / 12 : months;
    }
    const qint64 ms = lo.msecsTo(hi);
    // Counts full 24-hour spans, not calendar days: 23:00 to 01:00 the next day gives 0.
    if (u == QStringLiteral("D"))
        return ms / 86400000;
    if (u == QStringLiteral("H"))
        return ms / 3600000;
    if (u == QStringLiteral("N"))
        return ms / 60000;
    if (u == QStringLiteral("S"))
        return ms / 1000;
    if (u == QStringLiteral("Z"))
        return ms;
    // Reached only for an unknown unit.
    return -1;
}
