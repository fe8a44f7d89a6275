#pragma once
// ":name" parameters of a statement text. The parser turns every ":name"
// place into "?" and records the names in order; quoted texts ('...',
// q'{...}'), quoted identifiers ("...") and comments (-- and /* */) are
// copied unchanged, so a colon inside them is no parameter.
#include <QString>
#include <QStringList>
#include <QVector>

struct TSqlParams {
    QString Text; // the statement with "?" in every parameter place
    QStringList Names; // distinct names, upper-cased, in order of first use
    QVector<int> Places; // for every "?": the index into Names

    // Parses the text; nothing is changed when check is false (raw mode).
    static TSqlParams Parse(const QString& sql, bool check = true);
    // -1 when absent; empty = the first. A spelling asked for before is
    // found by its text's address (the cache holds the text, so the address
    // cannot be reused by another one).
    int IndexOf(const QString& name) const
    {
        for (const TLookup& l : FLookups)
            if (l.Name.constData() == name.constData() && l.Name.size() == name.size() && !name.isEmpty())
                return l.Index;
        return Lookup(name);
    }

private:
    int Lookup(const QString& name) const;
    // Spellings asked for before and their indexes: a caller passing the same
    // name again (a literal, a variable) is answered without comparing texts.
    struct TLookup {
        QString Name;
        int Index;
    };
    mutable QVector<TLookup> FLookups;
};
