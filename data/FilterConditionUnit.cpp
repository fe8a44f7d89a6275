/*
 * Turns a filter field's mode, its field entry and the typed text into a piece of SQL and the
 * values bound to its places. ComposeCondition splits the mode, tidies the edit text in place,
 * applies the modifier and then lets one branch per mode build the condition. The field entry goes
 * into the statement as SQL, while typed text goes only into Values. Names and Values must grow
 * together, since the next place name is counted from Names. A condition that comes back empty
 * means that no filter applies.
 */
#include "FilterConditionUnit.h"

#include <QRegularExpression>

namespace {
// NextName appends a number that starts again at 1 in each condition, so the names are unique only
// within one condition.
const QString kParamPrefix = QStringLiteral("fltv");
const QString kEmbedMark = QStringLiteral(":###:");

// Runs of blanks reduced to one blank (the text is already trimmed).
QString ReduceBlanks(const QString& text)
{
    // Only the blank character counts here; tabs and other white space inside the text stay as
    // they are.
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QString t = text;
    t.replace(blanks, QStringLiteral(" "));
    return t.trimmed();
}

bool IsCyrillicLetter(QChar ch)
{
    // The range runs from А to я. Ё and ё lie outside it in Unicode and need tests of their own.
    const char16_t c = ch.unicode();
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

bool IsLatinLetter(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The template of an "EMBED" field with every ":###:" turned into the
// parameter: inside a quoted literal the literal is split and joined with
// the parameter ('%:###:%' -> ('%' || :p || '%')); outside a literal the
// mark is the parameter itself.
QString EmbedTemplate(const QString& tmpl, const QString& param)
{
    // The text is copied from left to right, and each pass handles one literal, one quoted name,
    // one mark or one plain character. A literal that is nothing but the mark, as in x = ':###:',
    // becomes x = :p without brackets.
    QString out;
    const int n = tmpl.size();
    int i = 0;
    while (i < n) {
        const QChar ch = tmpl.at(i);
        if (ch == QLatin1Char('\'')) {
            // A literal up to its closing quote ('' inside is a quote).
            int j = i + 1;
            QString raw;
            while (j < n) {
                if (tmpl.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && tmpl.at(j + 1) == QLatin1Char('\'')) {
                        // The quote stays doubled in raw, because the pieces are put back between
                        // quotes without further escaping.
                        raw += QStringLiteral("''");
                        j += 2;
                        continue;
                    }
                    break;
                }
                raw += tmpl.at(j);
                ++j;
            }
            const bool closed = j < n;
            // A literal without a mark is copied unchanged. One that never closes is copied up to
            // the end of the template, and marks inside it are not replaced.
            if (!closed || !raw.contains(kEmbedMark)) {
                out += tmpl.mid(i, (closed ? j + 1 : n) - i);
                i = closed ? j + 1 : n;
                continue;
            }
            const QStringList pieces = raw.split(kEmbedMark);
            QStringList parts;
            for (int k = 0; k < pieces.size(); ++k) {
                // Empty pieces are left out, so ':###:%' splits into an empty text and % and gives
                // (:p || '%') with no empty literal in front.
                if (!pieces.at(k).isEmpty())
                    parts << QLatin1Char('\'') + pieces.at(k) + QLatin1Char('\'');
                if (k + 1 < pieces.size())
                    parts << QLatin1Char(':') + param;
            }
            if (parts.size() == 1)
                out += parts.first();
            else
                out += QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
            i = j + 1;
            continue;
        }
        // A name in double quotes is copied whole, so a mark inside it stays. Without a closing
        // quote the rest of the template is taken as the name.
        if (ch == QLatin1Char('"')) {
            const int j = tmpl.indexOf(QLatin1Char('"'), i + 1);
            const int end = j < 0 ? n : j + 1;
            out += tmpl.mid(i, end - i);
            i = end;
            continue;
        }
        if (tmpl.mid(i, kEmbedMark.size()) == kEmbedMark) {
            out += QLatin1Char(':') + param;
            i += kEmbedMark.size();
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

// "name sokr" of the settlement directory row whose code is the expression.
QString CityName(const QString& codeExpr)
{
    // A null operand makes a whole || chain null. The inner coalesce covers empty columns and the
    // outer one a code without a row, so one unknown settlement cannot wipe out the address.
    return QStringLiteral("coalesce((select coalesce(c.name, '') || ' ' || coalesce(c.sokr, '') from city c "
                          "where c.city_id = %1), '')")
        .arg(codeExpr);
}

// A column as trimmed text (null stays null).
QString AsText(const QString& column)
{
    return QStringLiteral("trim(cast(%1 as varchar(40)))").arg(column);
}
} // namespace

// ---------------------------------------------------------------------------
// TFilterCondition

QString TFilterCondition::NextName() const
{
    // The number comes from the size of Names, so a caller must store the name before asking for
    // another; two calls in a row give the same one.
    return kParamPrefix + QString::number(Names.size() + 1);
}

void TFilterCondition::AddBound(const QString& sqlBeforeParam, const QVariant& value, const QString& sqlAfterParam)
{
    const QString name = NextName();
    Sql += sqlBeforeParam + QLatin1Char(':') + name + sqlAfterParam;
    Names << name;
    Values << value;
}

// ---------------------------------------------------------------------------
// Composition

void TFilterComposer::SplitMode(const QString& modeName, QString& primary, QString& modifier)
{
    // value() gives an empty text for a missing part, so "LIKE" has an empty modifier; anything
    // after a second dot is ignored.
    const QStringList parts = modeName.split(QLatin1Char('.'));
    primary = parts.value(0).trimmed().toUpper();
    modifier = parts.value(1).trimmed().toUpper();
}

QString TFilterComposer::ApplyModifier(const QString& modifier, const QString& text)
{
    // Only the digits go, not the blanks around them: "Lenina 12" becomes "Lenina " with its last
    // blank.
    if (modifier == QLatin1String("DEL_NUM")) {
        QString r;
        for (QChar ch : text)
            if (!(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
                r += ch;
        return r;
    }
    if (modifier == QLatin1String("STAY_CHR")) {
        QString r;
        for (QChar ch : text)
            if (ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char('.') || IsLatinLetter(ch) ||
                IsCyrillicLetter(ch))
                r += ch;
        return r;
    }
    // An unknown or empty modifier leaves the text as it is.
    return text;
}

QString TFilterComposer::AddressExpression(const QString& alias, bool withFlat)
{
    const QString a = alias.trimmed();
    const QString cid = a + QStringLiteral(".city_id");
    const QString sid = a + QStringLiteral(".street_id");
    // The settlement code is read as 11 characters in groups of 2, 3, 3 and 3. A higher level is
    // looked up by its leading groups padded with zeros, so region 77 is the row 77000000000, and
    // the last level uses the whole code. A group of zeros means that the level is absent and adds
    // nothing.
    auto part = [&](int from, int len) {
        return QStringLiteral("substring(%1 from %2 for %3)").arg(cid).arg(from).arg(len);
    };

    QStringList pieces;
    // Region, district, town and settlement, each followed by ", ".
    pieces << QStringLiteral("case when %1 = '00' then '' else %2 || ', ' end")
                  .arg(part(1, 2), CityName(part(1, 2) + QStringLiteral(" || '000000000'")));
    pieces << QStringLiteral("case when %1 = '000' then '' else %2 || ', ' end")
                  .arg(part(3, 3), CityName(part(1, 5) + QStringLiteral(" || '000000'")));
    pieces << QStringLiteral("case when %1 = '000' then '' else %2 || ', ' end")
                  .arg(part(6, 3), CityName(part(1, 8) + QStringLiteral(" || '000'")));
    pieces << QStringLiteral("case when %1 = '000' then '' else %2 || ', ' end").arg(part(9, 3), CityName(cid));
    // The street.
    pieces << QStringLiteral("case when %1 is null or %1 = '0000' then '' else "
                             "coalesce((select coalesce(s.name, '') || ' ' || coalesce(s.sokr, '') from street s "
                             "where s.city_id = %2 and s.street_id = %1), '') end")
                  .arg(sid, cid);
    // The house and its index, the flat and its index.
    auto numbered = [&](const QString& word, const QString& column, const QString& index) {
        // The index is looked at only when the number itself is present. House 12 with index 3
        // gives ", дом 12/3"; an index without a house gives nothing.
        const QString col = AsText(a + QLatin1Char('.') + column);
        const QString idx = AsText(a + QLatin1Char('.') + index);
        return QStringLiteral("case when coalesce(%1, '') = '' then '' else '%2' || %1 || "
                              "case when coalesce(%3, '') = '' then '' else '/' || %3 end end")
            .arg(col, word, idx);
    };
    pieces << numbered(QStringLiteral(", дом "), QStringLiteral("house"), QStringLiteral("ind_house"));
    if (withFlat)
        pieces << numbered(QStringLiteral(", кв "), QStringLiteral("room"), QStringLiteral("ind_room"));
    // Upper case here matches the upper-cased pattern that ComposeCondition binds for the address
    // modes.
    return QStringLiteral("upper(") + pieces.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

TFilterCondition TFilterComposer::ComposeCondition(const QString& modeName, const QString& fieldEntry,
                                                   QString& editText)
{
    TFilterCondition c;
    QString primary, modifier;
    SplitMode(modeName, primary, modifier);
    if (primary == QLatin1String("OTHER"))
        return c; // the owner builds its own condition

    editText = editText.trimmed();
    if (primary == QLatin1String("TRIO")) {
        primary = QStringLiteral("MULTI_S");
        modifier = QStringLiteral("STAY_CHR");
    }
    const QString f = fieldEntry;
    // This stands before the test for empty text because the entry is a complete condition that
    // applies with nothing typed.
    if (primary == QLatin1String("NOOP")) {
        editText.clear();
        c.Sql = f;
        return c;
    }
    if (editText.isEmpty())
        return c;
    // A modifier can remove everything, as DEL_NUM does with "123"; then no condition is built,
    // though the edit keeps its trimmed text.
    QString t = ApplyModifier(modifier, editText);
    if (t.trimmed().isEmpty())
        return c;

    if (primary == QLatin1String("EQUAL")) {
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" = "), t);
    } else if (primary == QLatin1String("EQUAL_IN")) {
        // Each word gets a place of its own: "5  7 9" gives in (:fltv1, :fltv2, :fltv3), and the
        // edit then shows "5 7 9".
        t = ReduceBlanks(t);
        editText = t;
        const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList places;
        for (const QString& w : words) {
            const QString name = c.NextName();
            c.Names << name;
            c.Values << w;
            places << QLatin1Char(':') + name;
        }
        c.Sql = QStringLiteral(" and ") + f + QStringLiteral(" in (") + places.join(QStringLiteral(", ")) +
                QLatin1Char(')');
    } else if (primary == QLatin1String("STARTING")) {
        // The bound value is a LIKE pattern, so a % or _ that the user types works as a wildcard
        // here and in the other LIKE modes.
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" like "), t + QLatin1Char('%'));
    } else if (primary == QLatin1String("LIKE")) {
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" like "), QLatin1Char('%') + t + QLatin1Char('%'));
    } else if (primary == QLatin1String("LIKE_SPACED")) {
        t = ReduceBlanks(t);
        editText = t;
        // Blanks become wildcards, so "ab cd" is searched as %ab%cd%: both words must occur, in
        // the order typed.
        QString pattern = t;
        pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" like "),
                   QLatin1Char('%') + pattern + QLatin1Char('%'));
    } else if (primary == QLatin1String("MULTI_S") || primary == QLatin1String("MULTI_L")) {
        editText = ReduceBlanks(editText);
        const QStringList words = editText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Closing tags begin with "</F" and are not counted, so n is the number of tagged
        // expressions. With two of them and the text "A B C", the first is compared with "A" and
        // the last takes the rest, "B C". Expressions left without a word are not restricted.
        const int n = f.count(QStringLiteral("<F"));
        const bool left = primary == QLatin1String("MULTI_L");
        for (int i = 1; i <= n; ++i) {
            QString word;
            if (i < n)
                word = words.value(i - 1);
            else if (i - 1 < words.size())
                word = words.mid(i - 1).join(QLatin1Char(' '));
            if (word.isEmpty())
                continue;
            const QString open = QStringLiteral("<F%1>").arg(i);
            const QString close = QStringLiteral("</F%1>").arg(i);
            const int a = f.indexOf(open);
            const int b = f.indexOf(close);
            if (a < 0 || b < 0 || b < a + open.size())
                continue;
            const QString expr = f.mid(a + open.size(), b - a - open.size());
            // MULTI_S matches from the start of the value, MULTI_L anywhere in it. The conditions
            // are joined with "and", so every word must match its own expression.
            c.AddBound(QStringLiteral(" and ") + expr + QStringLiteral(" like "),
                       (left ? QStringLiteral("%") : QString()) + word + QLatin1Char('%'));
        }
    } else if (primary == QLatin1String("EMBED")) {
        // One name serves every mark of the entry, so one value is bound however often the mark
        // occurs. No " and " is added: the entry brings its own.
        const QString name = c.NextName();
        c.Sql = EmbedTemplate(f, name);
        c.Names << name;
        c.Values << editText;
    } else if (primary == QLatin1String("ADDRESS") || primary == QLatin1String("ADDRESS_HOME")) {
        // For these modes the field entry is a table alias, not a column. "tver lenina 5" is
        // searched as %TVER%LENINA%5%, so the words must follow the order of the address, from
        // region down to house or flat.
        editText = ReduceBlanks(editText).toUpper();
        QString pattern = editText;
        pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
        c.AddBound(QStringLiteral(" and ") + AddressExpression(f, primary == QLatin1String("ADDRESS")) +
                       QStringLiteral(" like "),
                   QLatin1Char('%') + pattern + QLatin1Char('%'));
    }
    // An unknown mode builds nothing (the filter is removed).
    return c;
}
