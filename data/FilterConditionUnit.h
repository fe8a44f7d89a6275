#pragma once
// The conditions of the one-line grid filter, without widgets: a filter
// field's mode, its field entry and the typed text make a condition of the
// statement with ":fltvN" places and the values bound to them.
//
// Modes (any case; "MODE" or "MODE.MODIFIER"): "OTHER", "NOOP", "TRIO",
// "MULTI_S", "MULTI_L", "EQUAL", "EQUAL_IN", "STARTING", "LIKE",
// "LIKE_SPACED", "EMBED", "ADDRESS", "ADDRESS_HOME"; modifiers "DEL_NUM",
// "STAY_CHR". Typed text never becomes part of the statement text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A composed filter condition: " and ..." with ":name" places, and the values
// bound to those names. An empty text is no condition.
struct TFilterCondition {
    QString Sql;
    QVariantList Values;
    QStringList Names;
    bool IsEmpty() const { return Sql.trimmed().isEmpty(); }
    // Appends " and <expression> <op> :name" with the value bound to a new name.
    void AddBound(const QString& sqlBeforeParam, const QVariant& value, const QString& sqlAfterParam = QString());
    // A fresh parameter name of this condition ("fltv1", "fltv2", ...).
    QString NextName() const;
};

class TFilterComposer {
public:
    // The composition of one mode: mode name, field entry and the search text
    // (in: what the edit holds; out: what the edit shows afterwards). The
    // result is empty when nothing is built.
    static TFilterCondition ComposeCondition(const QString& modeName, const QString& fieldEntry, QString& editText);
    // Splits a mode name into its primary mode and modifier, upper-cased.
    static void SplitMode(const QString& modeName, QString& primary, QString& modifier);
    // The modifier applied to a text ("DEL_NUM": no digits; "STAY_CHR": only
    // blanks, "-", ".", Latin and Cyrillic letters).
    static QString ApplyModifier(const QString& modifier, const QString& text);
    // The upper-cased full address text of the row with alias A (columns
    // city_id, street_id, house, ind_house and, with flat, room, ind_room).
    static QString AddressExpression(const QString& alias, bool withFlat);
};
