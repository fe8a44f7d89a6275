#include "ClassCFStringUnit.h"

#include <QRegularExpression>
#include <QUuid>

QString TClassCFString::NewGuid(const QString& options)
{
    QString g = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (options.toUpper().contains(QStringLiteral("[NOBRACE]")))
        g = g.mid(1, 36);
    return g;
}

bool TClassCFString::IsGuid(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return re.match(text).hasMatch();
}

QString TClassCFString::KeepChars(const QString& text, const QString& chars)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (chars.contains(c))
            r.append(c);
    return r;
}

QString TClassCFString::RemoveChars(const QString& text, const QString& chars)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (!chars.contains(c))
            r.append(c);
    return r;
}

QString TClassCFString::CollapseRepeats(const QString& text, const QString& s)
{
    if (s.isEmpty())
        return text;
    QString r = text;
    const QString doubled = s + s;
    while (r.contains(doubled))
        r.replace(doubled, s);
    return r;
}

QString TClassCFString::CollapseRepeatsAll(const QString& text, const QStringList& list)
{
    QString r = text;
    for (const QString& s : list)
        r = CollapseRepeats(r, s);
    return r;
}

QString TClassCFString::Piece(const QString& text, int index, const QString& separator, bool rest)
{
    if (index < 0 || separator.isEmpty())
        return index == 0 ? text : QString();
    int pos = 0;
    for (int i = 0; i < index; ++i) {
        const int p = text.indexOf(separator, pos);
        if (p < 0)
            return QString();
        pos = p + separator.size();
    }
    if (rest)
        return text.mid(pos);
    const int end = text.indexOf(separator, pos);
    return end < 0 ? text.mid(pos) : text.mid(pos, end - pos);
}

int TClassCFString::FindItem(const QStringList& list, const QString& text, bool wildcard)
{
    for (int i = 0; i < list.size(); ++i) {
        if (wildcard ? WildcardMatch(list.at(i), text) : list.at(i) == text)
            return i;
    }
    return -1;
}

QString TClassCFString::PadLeft(const QString& text, int width, QChar fill)
{
    if (width <= 0)
        return QString();
    QString r = text;
    if (r.size() < width)
        r = QString(width - r.size(), fill) + r;
    return r.right(width);
}

int TClassCFString::PosEx(const QString& sub, const QString& text, bool ignoreCase, int occurrence, int start)
{
    if (sub.isEmpty() || text.isEmpty() || occurrence < 1)
        return 0;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (start >= 0) {
        int from = (start == 0 ? 1 : start) - 1;
        int found = -1;
        for (int k = 0; k < occurrence; ++k) {
            found = text.indexOf(sub, from, cs);
            if (found < 0)
                return 0;
            from = found + 1;
        }
        return found + 1;
    }
    int from = text.size() - 1;
    int found = -1;
    for (int k = 0; k < occurrence; ++k) {
        found = text.lastIndexOf(sub, from, cs);
        if (found < 0)
            return 0;
        from = found - 1;
        if (from < 0 && k + 1 < occurrence)
            return 0;
    }
    return found + 1;
}

int TClassCFString::CountChars(const QString& text, const QString& chars, int start)
{
    const int s = qMax(1, start);
    if (text.size() < s)
        return 0;
    int n = 0;
    for (int i = s - 1; i < text.size(); ++i)
        if (chars.contains(text.at(i)))
            ++n;
    return n;
}

int TClassCFString::CountOccurrences(const QString& text, const QString& sub, int start)
{
    if (sub.isEmpty())
        return 0;
    int n = 0;
    int pos = qMax(1, start) - 1;
    while ((pos = text.indexOf(sub, pos)) >= 0) {
        ++n;
        pos += sub.size();
    }
    return n;
}

QString TClassCFString::MaxInteger(const QStringList& list)
{
    bool any = false;
    qint64 best = 0;
    for (const QString& s : list) {
        bool ok = false;
        const qint64 v = s.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (!any || v > best)
            best = v;
        any = true;
    }
    return any ? QString::number(best) : QString();
}

namespace {
QStringList versionParts(const QString& v)
{
    QStringList parts = v.split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    for (QString& p : parts)
        if (p.trimmed().isEmpty())
            p = QStringLiteral("0");
    return parts;
}
} // namespace

bool TClassCFString::IsVersion(const QString& v)
{
    for (const QString& p : versionParts(v)) {
        bool ok = false;
        p.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
    }
    return true;
}

int TClassCFString::CompareVersions(const QString& a, const QString& b, int n)
{
    const QStringList pa = versionParts(a), pb = versionParts(b);
    for (int i = 0; i < n; ++i) {
        const qint64 x = pa.value(i, QStringLiteral("0")).trimmed().toLongLong();
        const qint64 y = pb.value(i, QStringLiteral("0")).trimmed().toLongLong();
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

namespace {
QString collapseStars(QString s)
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (const char* p : {"**", "*?", "?*"}) {
            const QString pat = QString::fromLatin1(p);
            if (s.contains(pat)) {
                s.replace(pat, QStringLiteral("*"));
                changed = true;
            }
        }
    }
    return s;
}

// Both texts may hold wildcards; a '*' on either side matches any run.
bool matchAt(const QString& a, int i, const QString& b, int j)
{
    while (i < a.size() || j < b.size()) {
        const QChar ca = i < a.size() ? a.at(i) : QChar();
        const QChar cb = j < b.size() ? b.at(j) : QChar();
        if (i < a.size() && ca == QLatin1Char('*')) {
            for (int k = j; k <= b.size(); ++k)
                if (matchAt(a, i + 1, b, k))
                    return true;
            return false;
        }
        if (j < b.size() && cb == QLatin1Char('*')) {
            for (int k = i; k <= a.size(); ++k)
                if (matchAt(a, k, b, j + 1))
                    return true;
            return false;
        }
        if (i >= a.size() || j >= b.size())
            return false;
        if (ca != cb && ca != QLatin1Char('?') && cb != QLatin1Char('?'))
            return false;
        ++i;
        ++j;
    }
    return true;
}
} // namespace

bool TClassCFString::WildcardMatch(const QString& text, const QString& pattern)
{
    const QString t = collapseStars(text), p = collapseStars(pattern);
    if (p == QStringLiteral("*") || t == QStringLiteral("*"))
        return true;
    if (t == p)
        return true;
    if (t.isEmpty() || p.isEmpty())
        return false;
    return matchAt(t, 0, p, 0);
}

QString TClassCFString::Tagged(const QString& operation, const QString& text, const QString& value, const QString& tag)
{
    const QString op = operation.trimmed().toUpper();
    const QString open = QStringLiteral("<") + tag + QStringLiteral(">");
    const QString close = QStringLiteral("</") + tag + QStringLiteral(">");
    const int o = text.indexOf(open);
    const int c = text.indexOf(close);
    const bool both = o >= 0 && c >= 0 && c >= o + open.size();
    if (op == QStringLiteral("GET"))
        return both ? text.mid(o + open.size(), c - o - open.size()) : QString();
    if (op == QStringLiteral("SET")) {
        if (both)
            return text.left(o) + open + value + close + text.mid(c + close.size());
        return text + open + value + close;
    }
    if (op == QStringLiteral("DEL"))
        return both ? text.left(o) + text.mid(c + close.size()) : text;
    if (op == QStringLiteral("FIND"))
        return both ? QStringLiteral("1") : QString();
    return QString();
}

QList<int> TClassCFString::SplitIntegers(const QString& text, const QString& separator, bool lenient)
{
    QList<int> r;
    if (text.isEmpty())
        return r;
    for (const QString& p : text.split(separator)) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (ok)
            r.append(v);
        else if (!lenient)
            return {};
    }
    return r;
}

QString TClassCFString::JoinIntegers(const QList<int>& list, const QString& separator)
{
    QStringList l;
    for (int v : list)
        l.append(QString::number(v));
    return l.join(separator);
}
