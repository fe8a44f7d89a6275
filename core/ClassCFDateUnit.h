#pragma once
// Date and duration utilities. Format letters: dd, mm, yyyy, hh, nn (minutes), ss, zzz.
#include <QDateTime>
#include <QString>

class TClassCFDate {
public:
    // "hh:nn:ss" from milliseconds, with ":zzz" appended when asked.
    static QString FormatDuration(bool withMilliseconds, qint64 ms);
    static QString FormatDate(const QString& format, const QDateTime& dateTime);
    static QString FormatDate(const QString& format, const QDate& date);
    // Parses the text with the date separator and the format (e.g. '.', "dd.mm.yyyy");
    // false when the text is not a valid date.
    static bool ParseDate(const QString& text, QChar separator, const QString& format, QDate& date);
    static bool ParseDateTime(const QString& text, QDateTime& dateTime); // "dd.mm.yyyy[ hh:nn[:ss]]"
    // Whole units between a and b: "Y", "M", "D", "H", "N", "S", "Z"; -1 for another unit.
    static qint64 DateDiff(const QString& unit, const QDateTime& a, const QDateTime& b);
    // Converts our format letters to Qt's.
    static QString ToQtFormat(const QString& format);
};
