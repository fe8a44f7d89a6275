/*
 * Collects messages as plain strings in three lists and joins them for display. A coded message is
 * formatted first, sorted by the first letter of its code, and given its prefix when it is stored.
 * Later prefix changes therefore leave stored messages as they are.
 */
#include "ClassBaseErrorUnit.h"

#include <QSet>

TClassErrorItem::TClassErrorItem() : Separator(QStringLiteral("\r\n")) {}

// Empties the messages and restores the default separator, but keeps Prefix, so a group prefix
// survives clearing.
void TClassErrorItem::Clear()
{
    Messages.clear();
    Separator = QStringLiteral("\r\n");
}

void TClassErrorItem::Assign(const TClassErrorItem& source)
{
    Separator = source.Separator;
    Prefix = source.Prefix;
    Messages = source.Messages;
}

QString TClassErrorItem::JoinMessages(const QString& separator) const
{
    return Messages.join(separator.isEmpty() ? Separator : separator);
}

void TClassErrorItem::Add(const QString& text, const QString& prefix)
{
    Messages.append((prefix.isEmpty() ? Prefix : prefix) + text);
}

void TClassErrorItem::AddAll(const QStringList& texts, const QString& prefix)
{
    for (const QString& t : texts)
        Add(t, prefix);
}

void TClassErrorItem::RemoveDuplicates()
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& m : Messages) {
        // The upper-case form serves only as the key; the first spelling met is the one kept.
        const QString key = m.toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(m);
    }
    Messages = kept;
}

bool TClassErrorItem::Contains(const QString& part) const
{
    for (const QString& m : Messages)
        if (m.contains(part))
            return true;
    return false;
}

TClassErrorList::TClassErrorList() : Separator(QStringLiteral("\r\n")) {}

void TClassErrorList::Clear()
{
    Errors.Clear();
    Warnings.Clear();
    Notes.Clear();
    Separator = QStringLiteral("\r\n");
}

void TClassErrorList::Assign(const TClassErrorList& source)
{
    Separator = source.Separator;
    FGroupPrefix = source.FGroupPrefix;
    Errors.Assign(source.Errors);
    Warnings.Assign(source.Warnings);
    Notes.Assign(source.Notes);
}

void TClassErrorList::SetGroupPrefix(const QString& prefix)
{
    // Pushed into the three items because Add reads the item's own Prefix. With "[DOCT]." set,
    // code C01 is stored as "[DOCT].[C01].[text]".
    FGroupPrefix = prefix;
    Errors.Prefix = prefix;
    Warnings.Prefix = prefix;
    Notes.Prefix = prefix;
}

QString TClassErrorList::Coded(const QString& code, const QString& text)
{
    return QStringLiteral("[") + code + QStringLiteral("].[") + text + QStringLiteral("]");
}

void TClassErrorList::AddCoded(const QString& code, const QString& text)
{
    const QString msg = Coded(code, text);
    // Case is ignored, so "w12" goes to Warnings. An empty code gives a null character, which
    // matches neither letter and ends in Notes.
    const QChar c = code.isEmpty() ? QChar() : code.at(0).toUpper();
    if (c == QLatin1Char('C'))
        Errors.Add(msg);
    else if (c == QLatin1Char('W'))
        Warnings.Add(msg);
    else
        Notes.Add(msg);
}

QString TClassErrorList::JoinAll(const QString& separator) const
{
    QStringList all = Errors.Messages;
    all += Warnings.Messages;
    return all.join(separator.isEmpty() ? Separator : separator);
}
