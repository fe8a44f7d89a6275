#pragma once
// Error lists: coded messages collected by every object instead of exceptions.
//
// A message is written "[" code "]" "." "[" text "]"; codes starting with C are
// critical (errors list), codes starting with W are warnings. A group prefix such
// as "[DOCT]." may be given to the whole list.
#include <QString>
#include <QStringList>

class TClassErrorItem {
public:
    TClassErrorItem();
    void Clear();
    void Assign(const TClassErrorItem& source);
    // Messages joined by the separator (the item's own when empty), none after the last.
    QString JoinMessages(const QString& separator = QString()) const;
    int Count() const { return Messages.size(); }
    bool IsEmpty() const { return Messages.isEmpty(); }
    // Appends prefix + text; an empty prefix means the item's own prefix.
    void Add(const QString& text, const QString& prefix = QString());
    void AddAll(const QStringList& texts, const QString& prefix = QString());
    // Keeps the first occurrence of each text (compared ignoring case), order kept.
    void RemoveDuplicates();
    bool Contains(const QString& part) const;

    QString Separator;
    QString Prefix;
    QStringList Messages;
};

class TClassErrorList {
public:
    TClassErrorList();
    void Clear();
    void Assign(const TClassErrorList& source);
    void SetGroupPrefix(const QString& prefix);
    QString GroupPrefix() const { return FGroupPrefix; }

    // Formats "[code].[text]" and files it by its code: C… to Errors, W… to
    // Warnings, anything else to Notes.
    void AddCoded(const QString& code, const QString& text);
    static QString Coded(const QString& code, const QString& text);
    // Errors and warnings joined (errors first) with the list separator.
    QString JoinAll(const QString& separator = QString()) const;

    QString Separator;
    TClassErrorItem Errors; // critical problems
    TClassErrorItem Warnings; // non-critical problems
    TClassErrorItem Notes; // cleared and copied with the others; nobody fills it
private:
    QString FGroupPrefix;
};
