/*
 * Scans a statement once from left to right and copies it into a new text, putting a question mark
 * in each parameter place. Parse fills Names and Places on the way; Lookup later turns a caller's
 * spelling into an index into Names and remembers the answer in FLookups, misses included. Because
 * of that memory, Names must stay as Parse left it once lookups have begun.
 */
#include "SqlParamsUnit.h"

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

QChar closingQuote(QChar open)
{
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}
} // namespace

// For "a=:id or b=:x or c=:ID" Names becomes ID, X and Places becomes 0, 1, 0. In raw mode both
// lists stay empty, so a lookup answers -1.
TSqlParams TSqlParams::Parse(const QString& sql, bool check)
{
    TSqlParams p;
    if (!check) {
        p.Text = sql;
        return p;
    }
    const int n = sql.size();
    QString out;
    out.reserve(n);
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // q'<c>...<c>' alternative quoting
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && sql.at(i + 1) == QLatin1Char('\'') &&
            (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // For q'[a:b]' at i = 0 the closing character is "]": j stops on it at 6 and moves to
            // 8, just past the quote. A text that is never closed runs to n.
            const QChar close = closingQuote(sql.at(i + 2));
            int j = i + 3;
            while (j < n && !(sql.at(j) == close && j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')))
                ++j;
            j = qMin(n, j + 2);
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2; // a doubled quote stays inside
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        // The name must start with a letter or underscore, so ":1" is copied. In "a::b" neither
        // colon counts: one is followed by a colon, the other preceded by one.
        if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1)) &&
            !(i > 0 && sql.at(i - 1) == QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int idx = p.Names.indexOf(name);
            if (idx < 0) {
                p.Names.append(name);
                idx = p.Names.size() - 1;
            }
            p.Places.append(idx);
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    p.Text = out;
    return p;
}

int TSqlParams::Lookup(const QString& name) const
{
    if (Names.isEmpty())
        return -1;
    if (name.isEmpty())
        return 0;
    for (const TLookup& l : FLookups)
        if (l.Name == name)
            return l.Index;
    int found = -1;
    for (int i = 0; i < Names.size() && found < 0; ++i)
        if (Names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0) {
        // A padded name such as " id " gets a second try without its blanks; a name of blanks
        // alone counts as empty and gives 0.
        const QString t = name.trimmed();
        if (t.size() != name.size())
            found = t.isEmpty() ? 0 : int(Names.indexOf(t.toUpper()));
    }
    // The limit bounds the memory and the linear search; later spellings are still resolved, just
    // not stored.
    if (FLookups.size() < 64)
        FLookups.append({name, found});
    return found;
}
