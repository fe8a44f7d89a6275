#pragma once
// Text utilities: GUIDs, pieces, padding, searching, tagged texts, version
// comparison and wildcard matching. Stateless.
#include <QList>
#include <QString>
#include <QStringList>

class TClassCFString {
public:
    // Upper case with braces (38 characters); "[NOBRACE]" in the options drops them.
    static QString NewGuid(const QString& options = QString());
    // True for an upper-case braced GUID "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    static bool IsGuid(const QString& text);
    static QString KeepChars(const QString& text, const QString& chars);
    static QString RemoveChars(const QString& text, const QString& chars);
    static QString CollapseRepeats(const QString& text, const QString& s);
    static QString CollapseRepeatsAll(const QString& text, const QStringList& list);
    // The part after `index` separators (0-based) up to the next one; with
    // rest the whole remainder; empty when there are fewer separators.
    static QString Piece(const QString& text, int index, const QString& separator, bool rest = false);
    static int FindItem(const QStringList& list, const QString& text, bool wildcard = false);
    static QString PadLeft(const QString& text, int width, QChar fill);
    // 1-based position of the occurrence-th match, forward from start (0 = 1)
    // or, for a negative start, backward from the end; 0 when not found.
    static int PosEx(const QString& sub, const QString& text, bool ignoreCase = false, int occurrence = 1,
                     int start = 0);
    static int CountChars(const QString& text, const QString& chars, int start = 1);
    static int CountOccurrences(const QString& text, const QString& sub, int start = 1);
    static QString MaxInteger(const QStringList& list);
    // 1 when a > b, -1 when smaller, 0 when equal in the first n parts.
    static int CompareVersions(const QString& a, const QString& b, int n = 4);
    // True when every part of the version is an integer (blank parts allowed).
    static bool IsVersion(const QString& v);
    static bool WildcardMatch(const QString& text, const QString& pattern);
    // "GET", "SET", "DEL", "FIND" on <tag>…</tag> fragments.
    static QString Tagged(const QString& operation, const QString& text, const QString& value, const QString& tag);
    static QList<int> SplitIntegers(const QString& text, const QString& separator, bool lenient = false);
    static QString JoinIntegers(const QList<int>& list, const QString& separator);
    // Keyboard layouts have no counterpart here: these do nothing.
    static void SetRussianKeyboard() {}
    static void SetKeyboard(const QString&) {}
    static QString GetKeyboard() { return QString(); }
};
