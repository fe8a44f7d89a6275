/*
 * Parses a filter condition typed as text into a tree of nodes and tests data set rows against
 * that tree. Parse builds the tree through TFilterParser, Bind then looks up the column index of
 * every condition, and Matches walks the tree for one row; a condition that was not bound matches
 * nothing, so Bind has to come before Matches. Conditions compare as numbers or dates where the
 * column type and the value allow it, and otherwise as the text GridValueText gives. CellCondition
 * and RowExpression work the other way: they write condition text, in the syntax Parse reads, from
 * what was typed per column.
 */
#include "GridFilterUnit.h"

#include "DataSetUnit.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

// MatchCondition compares columns of these types by value. As texts "10" would come before "9".
bool IsNumberFieldType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftLargeint || t == ftFloat || t == ftBCD;
}

// Patterns and text comparisons run on this text, so its formats decide what a filter finds:
// '*.2024' matches a date because the year stands last. Null and invalid values give an empty
// string.
QString GridValueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Fifteen significant digits hide binary rounding: a sum stored as 0.30000000000000004 reads
    // 0.3, and a filter for 0.3 as text finds it.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    // The bytes themselves are not searched; a text condition sees only this fixed word.
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

// ---------------------------------------------------------------------------
// The local filter expression

struct TGridFilter::TNode {
    // A node is either a join of other nodes, which it owns, or a single condition. nNot uses Left
    // alone and leaves Right null, which BindNode has to allow for.
    enum TKind { nAnd, nOr, nNot, nCond } Kind = nCond;
    std::unique_ptr<TNode> Left, Right;
    // A condition.
    QString Field;
    // Set by BindNode; -1 means not bound, and MatchNode then takes the condition as false.
    int FieldIndex = -1;
    QString Op; // = <> < > <= >= LIKE
    bool ValueNull = false;
    // Set only for a value written without quotes that converts to a number. A quoted '5' leaves
    // it false, and MatchCondition converts the text itself.
    bool ValueNumber = false;
    double Number = 0;
    QString Value;
    bool Pattern = false; // the value holds wildcards
    QRegularExpression Re;
};

namespace {
// Text holds the token already cleaned up: strings without quotes and with '' made single, numbers
// with a decimal point, names without their quotes or brackets.
struct TToken {
    enum TType { tEnd, tIdent, tString, tNumber, tOp, tOpen, tClose } Type = tEnd;
    QString Text;
};

// A recursive descent parser with one token of lookahead in T. Every Parse method starts with T on
// its first token and, on success, leaves T on the first token after its part. A null result means
// failure, with the reason in Error.
class TFilterParser {
public:
    explicit TFilterParser(const QString& text) : S(text) { Advance(); }
    QString Error;

    std::unique_ptr<TGridFilter::TNode> ParseAll()
    {
        auto n = ParseOr();
        // A complete condition followed by something else is refused: in "A = 1 B = 2" the tree
        // ends after 1, and B is reported instead of being dropped silently.
        if (n && T.Type != TToken::tEnd) {
            Fail(QStringLiteral("лишний текст \"%1\"").arg(T.Text));
            return nullptr;
        }
        return n;
    }

private:
    const QString S;
    int P = 0;
    TToken T;

    void Fail(const QString& what)
    {
        // The first error is kept because later ones follow from it: an unclosed field name ends
        // the input, and ParseCondition would then complain that a field name is expected.
        if (Error.isEmpty())
            Error = what;
    }

    static bool IsIdentChar(QChar c)
    {
        // The dot makes a qualified name such as T.NAME one token. Letters are Unicode letters, so
        // Cyrillic names need no quotes.
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
    }

    void Advance()
    {
        while (P < S.size() && S[P].isSpace())
            ++P;
        // Resets T to tEnd, which is what callers see at the end of the text and after an error
        // that stops the reading.
        T = TToken();
        if (P >= S.size())
            return;
        const QChar c = S[P];
        if (c == QLatin1Char('(')) {
            T.Type = TToken::tOpen;
            T.Text = c;
            ++P;
            return;
        }
        if (c == QLatin1Char(')')) {
            T.Type = TToken::tClose;
            T.Text = c;
            ++P;
            return;
        }
        if (c == QLatin1Char('\'')) {
            QString v;
            ++P;
            bool closed = false;
            while (P < S.size()) {
                if (S[P] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the string: 'O''Neil' gives
                    // O'Neil. This undoes what CellCondition does when it writes a value.
                    if (P + 1 < S.size() && S[P + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        P += 2;
                        continue;
                    }
                    ++P;
                    closed = true;
                    break;
                }
                v += S[P++];
            }
            // The token is still delivered, so the tree may come out complete; Parse therefore
            // looks at Error as well as at the tree.
            if (!closed)
                Fail(QStringLiteral("не закрыта кавычка"));
            T.Type = TToken::tString;
            T.Text = v;
            return;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            const int end = S.indexOf(close, P + 1);
            if (end < 0) {
                Fail(QStringLiteral("не закрыто имя поля"));
                P = S.size();
                return;
            }
            T.Type = TToken::tIdent;
            T.Text = S.mid(P + 1, end - P - 1).trimmed();
            P = end + 1;
            return;
        }
        if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            QString op(c);
            ++P;
            // Takes the second character of <=, >=, ==, != and <>. A ">" counts only after "<".
            if (P < S.size() && (S[P] == QLatin1Char('=') || (c == QLatin1Char('<') && S[P] == QLatin1Char('>')))) {
                op += S[P];
                ++P;
            }
            if (op == QStringLiteral("!="))
                op = QStringLiteral("<>");
            if (op == QStringLiteral("!") || op == QStringLiteral("=="))
                op = op == QStringLiteral("==") ? QStringLiteral("=") : op;
            T.Type = TToken::tOp;
            T.Text = op;
            return;
        }
        // A sign belongs to the number only when a digit follows it directly; a sign standing
        // alone is an invalid character.
        if (c.isDigit() ||
            ((c == QLatin1Char('-') || c == QLatin1Char('+')) && P + 1 < S.size() && S[P + 1].isDigit())) {
            int q = P + 1;
            // Dots and commas are taken without counting them, so an unquoted date stays one
            // token: 01.02.2024 fails as a number in ParseCondition, but its text is kept and
            // MatchCondition reads it as a date.
            while (q < S.size() && (S[q].isDigit() || S[q] == QLatin1Char('.') || S[q] == QLatin1Char(',')))
                ++q;
            T.Type = TToken::tNumber;
            T.Text = S.mid(P, q - P);
            T.Text.replace(QLatin1Char(','), QLatin1Char('.'));
            P = q;
            return;
        }
        if (IsIdentChar(c)) {
            int q = P;
            while (q < S.size() && IsIdentChar(S[q]))
                ++q;
            T.Type = TToken::tIdent;
            T.Text = S.mid(P, q - P);
            P = q;
            return;
        }
        Fail(QStringLiteral("недопустимый знак \"%1\"").arg(c));
        // Moving to the end stops the parser: all further calls give tEnd.
        P = S.size();
    }

    bool IsWord(const char* word) const
    {
        return T.Type == TToken::tIdent && T.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<TGridFilter::TNode> Join(TGridFilter::TNode::TKind kind, std::unique_ptr<TGridFilter::TNode> a,
                                             std::unique_ptr<TGridFilter::TNode> b)
    {
        auto n = std::make_unique<TGridFilter::TNode>();
        n->Kind = kind;
        n->Left = std::move(a);
        n->Right = std::move(b);
        return n;
    }

    std::unique_ptr<TGridFilter::TNode> ParseOr()
    {
        // OR binds weakest, since its operands are whole AND chains: "A = 1 OR B = 2 AND C = 3"
        // becomes A = 1 OR (B = 2 AND C = 3). Equal operators group from the left.
        auto left = ParseAnd();
        while (left && IsWord("OR")) {
            Advance();
            auto right = ParseAnd();
            if (!right)
                return nullptr;
            left = Join(TGridFilter::TNode::nOr, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<TGridFilter::TNode> ParseAnd()
    {
        auto left = ParseNot();
        while (left && IsWord("AND")) {
            Advance();
            auto right = ParseNot();
            if (!right)
                return nullptr;
            left = Join(TGridFilter::TNode::nAnd, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<TGridFilter::TNode> ParseNot()
    {
        if (IsWord("NOT")) {
            Advance();
            // Calls itself, so NOT may be repeated, and it covers only the next condition or
            // bracket: "NOT A = 1 AND B = 2" negates A = 1 alone.
            auto inner = ParseNot();
            if (!inner)
                return nullptr;
            return Join(TGridFilter::TNode::nNot, std::move(inner), nullptr);
        }
        if (T.Type == TToken::tOpen) {
            Advance();
            // Brackets start again at the weakest level, so any expression may stand inside them.
            // They leave no node of their own in the tree.
            auto inner = ParseOr();
            if (!inner)
                return nullptr;
            if (T.Type != TToken::tClose) {
                Fail(QStringLiteral("не закрыта скобка"));
                return nullptr;
            }
            Advance();
            return inner;
        }
        return ParseCondition();
    }

    std::unique_ptr<TGridFilter::TNode> ParseCondition()
    {
        if (T.Type != TToken::tIdent) {
            Fail(QStringLiteral("ожидалось имя поля"));
            return nullptr;
        }
        auto n = std::make_unique<TGridFilter::TNode>();
        n->Field = T.Text;
        Advance();
        if (IsWord("IS")) {
            Advance();
            bool negate = false;
            if (IsWord("NOT")) {
                negate = true;
                Advance();
            }
            if (!IsWord("NULL")) {
                Fail(QStringLiteral("ожидалось NULL"));
                return nullptr;
            }
            Advance();
            // IS NULL and IS NOT NULL are stored like "= NULL" and "<> NULL", so MatchCondition
            // has one case for both spellings.
            n->Op = negate ? QStringLiteral("<>") : QStringLiteral("=");
            n->ValueNull = true;
            return n;
        }
        bool notLike = false;
        if (IsWord("NOT")) {
            notLike = true;
            Advance();
        }
        if (IsWord("LIKE")) {
            n->Op = QStringLiteral("LIKE");
        } else if (T.Type == TToken::tOp && !notLike) {
            // NOT after the field name goes with LIKE only; "A NOT = 1" ends in the error below.
            n->Op = T.Text;
        } else {
            Fail(QStringLiteral("ожидался знак сравнения"));
            return nullptr;
        }
        Advance();
        if (T.Type == TToken::tString) {
            n->Value = T.Text;
        } else if (T.Type == TToken::tNumber) {
            n->Value = T.Text;
            bool ok = false;
            n->Number = T.Text.toDouble(&ok);
            // When the conversion fails the value is no error: it stays in Value and is compared
            // as a date or a text.
            n->ValueNumber = ok;
        } else if (IsWord("NULL")) {
            n->ValueNull = true;
        } else if (T.Type == TToken::tIdent) {
            n->Value = T.Text; // a bare word is taken as a text
        } else {
            Fail(QStringLiteral("ожидалось значение"));
            return nullptr;
        }
        Advance();
        if (!n->ValueNull) {
            QString v = n->Value;
            const bool like = n->Op == QStringLiteral("LIKE");
            const bool eq = n->Op == QStringLiteral("=") || n->Op == QStringLiteral("<>");
            // With = and <> the value is a pattern only if it holds * or ?; LIKE always makes one
            // and also knows % and _. For < and > these characters are plain text. Example: 'Iv*'
            // becomes Iv.* and finds Ivanov.
            if (like || (eq && (v.contains(QLatin1Char('*')) || v.contains(QLatin1Char('?'))))) {
                QString re;
                for (const QChar c : v) {
                    if (c == QLatin1Char('*') || (like && c == QLatin1Char('%')))
                        re += QStringLiteral(".*");
                    else if (c == QLatin1Char('?') || (like && c == QLatin1Char('_')))
                        re += QLatin1Char('.');
                    else
                        re += QRegularExpression::escape(QString(c));
                }
                n->Pattern = true;
                // Anchored, so the whole text has to match: LIKE 'Iv' finds only "Iv" in any
                // letter case, not Ivanov. A wildcard also runs across line breaks in the value.
                n->Re = QRegularExpression(QRegularExpression::anchoredPattern(re),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
            }
        }
        // NOT LIKE becomes a nNot node over the plain LIKE condition, so the matching code needs
        // no case for it.
        if (notLike) {
            auto neg = std::make_unique<TGridFilter::TNode>();
            neg->Kind = TGridFilter::TNode::nNot;
            neg->Left = std::move(n);
            return neg;
        }
        return n;
    }
};

bool MatchCondition(const TGridFilter::TNode& n, TDataSet* ds, int row)
{
    const QVariant v = ds->Value(row, n.FieldIndex);
    const QString text = GridValueText(v);
    // A text of nothing but spaces counts as empty here, so IS NULL finds it as well as a real
    // null.
    const bool empty = text.trimmed().isEmpty();
    if (n.ValueNull) {
        if (n.Op == QStringLiteral("="))
            return empty;
        if (n.Op == QStringLiteral("<>"))
            return !empty;
        // An order comparison or LIKE with NULL matches no row.
        return false;
    }
    if (n.Pattern) {
        const bool m = n.Re.match(text).hasMatch();
        return n.Op == QStringLiteral("<>") ? !m : m;
    }
    int cmp = 0;
    const TFieldType type = ds->FieldDef(n.FieldIndex).DataType;
    bool numeric = false;
    double number = n.Number;
    if (IsNumberFieldType(type)) {
        bool ok = n.ValueNumber;
        // Values from CellCondition arrive quoted, so they are converted here, with a decimal
        // comma allowed: '1,5' is compared as 1.5.
        if (!ok)
            number = QString(n.Value).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (ok && !empty) {
            numeric = true;
            const double d = v.toDouble();
            cmp = d < number ? -1 : (d > number ? 1 : 0);
        }
    } else if ((type == ftDate || type == ftDateTime) && !empty) {
        const QDate date = QDate::fromString(n.Value.trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (date.isValid()) {
            numeric = true;
            // The time of day is dropped when the value is a plain date: = '01.02.2024' finds
            // every moment of that day, and > starts with the next day. A value with a time does
            // not read as a date here and is compared as text.
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            cmp = d < date ? -1 : (d > date ? 1 : 0);
        }
    }
    if (!numeric) {
        // An empty cell in a number column is neither less than, equal to nor greater than a
        // value; only <> accepts it. Without this the text comparison would put empty cells below
        // every number.
        if (empty && IsNumberFieldType(type))
            return n.Op == QStringLiteral("<>");
        cmp = text.compare(n.Value, Qt::CaseInsensitive);
    }
    if (n.Op == QStringLiteral("="))
        return cmp == 0;
    if (n.Op == QStringLiteral("<>"))
        return cmp != 0;
    if (n.Op == QStringLiteral("<"))
        return cmp < 0;
    if (n.Op == QStringLiteral(">"))
        return cmp > 0;
    if (n.Op == QStringLiteral("<="))
        return cmp <= 0;
    if (n.Op == QStringLiteral(">="))
        return cmp >= 0;
    // Reached by an operator not listed above, such as a lone "!": the condition matches nothing.
    return false;
}

bool MatchNode(const TGridFilter::TNode* n, TDataSet* ds, int row)
{
    switch (n->Kind) {
    case TGridFilter::TNode::nAnd: return MatchNode(n->Left.get(), ds, row) && MatchNode(n->Right.get(), ds, row);
    case TGridFilter::TNode::nOr: return MatchNode(n->Left.get(), ds, row) || MatchNode(n->Right.get(), ds, row);
    // Conditions give only true or false, without SQL's unknown: NOT SUM = 5 also accepts rows
    // where the number SUM is empty.
    case TGridFilter::TNode::nNot: return !MatchNode(n->Left.get(), ds, row);
    case TGridFilter::TNode::nCond: return n->FieldIndex >= 0 && MatchCondition(*n, ds, row);
    }
    return false;
}

bool BindNode(TGridFilter::TNode* n, TDataSet* ds, QString* error)
{
    if (!n)
        return true;
    // The null check above ends the recursion for the missing right side of nNot. Binding stops at
    // the first field not found, so the fields after it are not looked up.
    if (n->Kind != TGridFilter::TNode::nCond)
        return BindNode(n->Left.get(), ds, error) && BindNode(n->Right.get(), ds, error);
    // Without a data set every field counts as not found. The index belongs to the columns of this
    // data set, so Bind has to run again when they change.
    n->FieldIndex = ds ? ds->FieldIndex(n->Field) : -1;
    if (n->FieldIndex < 0) {
        if (error)
            *error = QStringLiteral("Поле %1 не найдено.").arg(n->Field);
        return false;
    }
    return true;
}
} // namespace

// Defined here because destroying the tree needs the full TNode, which only this unit has.
TGridFilter::TGridFilter() = default;
TGridFilter::~TGridFilter() = default;

bool TGridFilter::Parse(const QString& text, QString* error)
{
    // The old condition is dropped before the new one is read. After a failure the filter is
    // empty, and since an empty filter matches every row, the caller has to look at the result.
    FRoot.reset();
    FText.clear();
    if (text.trimmed().isEmpty())
        return true;
    TFilterParser parser(text);
    auto root = parser.ParseAll();
    if (!root || !parser.Error.isEmpty()) {
        if (error)
            *error = QStringLiteral("Некорректное условие фильтра: ") + parser.Error;
        return false;
    }
    FRoot = std::move(root);
    FText = text;
    return true;
}

bool TGridFilter::IsEmpty() const
{
    return !FRoot;
}

bool TGridFilter::Bind(TDataSet* dataSet, QString* error)
{
    return BindNode(FRoot.get(), dataSet, error);
}

bool TGridFilter::Matches(TDataSet* dataSet, int row) const
{
    // An empty filter accepts the row without touching the data set.
    return !FRoot || MatchNode(FRoot.get(), dataSet, row);
}

// Makes one condition from what was typed for a column; an empty string means no condition. For
// the column NAME, null gives "NAME" IS NULL, >=5 gives "NAME" >= '5' and abc gives "NAME" =
// '*abc*'.
QString TGridFilter::CellCondition(const QString& fieldName, const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || fieldName.isEmpty())
        return QString();
    auto quoted = [](QString v) {
        return QStringLiteral("'") + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'");
    };
    const QString field = QStringLiteral("\"") + fieldName + QStringLiteral("\"");
    const QString upper = t.toUpper();
    if (upper == QStringLiteral("NULL") || upper == QStringLiteral("= NULL") || upper == QStringLiteral("=NULL"))
        return field + QStringLiteral(" IS NULL");
    if (upper == QStringLiteral("NOT NULL") || upper == QStringLiteral("<> NULL") || upper == QStringLiteral("<>NULL"))
        return field + QStringLiteral(" IS NOT NULL");
    // The two-character operators come first: otherwise <>5 would be taken as < with the value
    // '>5'.
    for (const char* o : {"<>", ">=", "<=", "=", ">", "<"})
        if (t.startsWith(QLatin1String(o))) {
            const QString op = QLatin1String(o);
            return field + QStringLiteral(" ") + op + QStringLiteral(" ") + quoted(t.mid(op.size()).trimmed());
        }
    if (t.contains(QLatin1Char('*')) || t.contains(QLatin1Char('%')))
        return field + QStringLiteral(" = ") + quoted(t);
    // Plain input searches anywhere in the shown text, in number columns too: 5 finds 15 and 50.
    // An exact match needs the operator, as in =5.
    return field + QStringLiteral(" = ") + quoted(QStringLiteral("*") + t + QStringLiteral("*"));
}

QString TGridFilter::RowExpression(const QStringList& fields, const QStringList& typed)
{
    QStringList parts;
    for (int c = 0; c < fields.size(); ++c) {
        // value() gives an empty string past the end of the list, so typed may be shorter than
        // fields. With nothing typed the result is empty, which Parse takes as no filter.
        const QString cond = CellCondition(fields.at(c), typed.value(c));
        if (!cond.isEmpty())
            parts.append(cond);
    }
    return parts.join(QStringLiteral(" AND "));
}

// Brings spellings of one condition to the same text: "name is null" and "NAME = NULL" both give
// NAME = NULL. Quoted values are put in upper case too, and spacing is left as it is.
QString TGridFilter::Normalize(const QString& text)
{
    QString r = text.toUpper();
    r.replace(QStringLiteral(" IS NOT NULL"), QStringLiteral(" <> NULL"));
    r.replace(QStringLiteral(" IS NULL"), QStringLiteral(" = NULL"));
    r.replace(QLatin1Char('%'), QLatin1Char('*'));
    return r;
}
