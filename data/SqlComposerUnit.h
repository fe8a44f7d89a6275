#pragma once
// The statement of a data grid, without widgets: the owner's base text, the
// filter condition, the owner's where parts, the order (given, or from the
// sort marks of the column titles) and the parameters, composed into one
// statement with the values bound to its ":name" places.
//
// Composition: base text + filter + where parts + order by; or, with a where
// placeholder such as ":wherereplace:", the placeholder in the base text
// (matched ignoring case) replaced by filter + where parts and the order at
// the end. The base text ends inside a WHERE clause ("... where 1=1"); every
// condition begins with " and ".
//
// Values typed by a user never go into the statement text: a condition is
// given with ":name" places and its values, bound on every run. Parameter
// names of the parts must differ from each other; a part that is replaced or
// cleared takes its values with it.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TSqlComposer {
public:
    // A condition with its bound values (stored with one blank either side).
    struct TPart {
        QString Text;
        QVariantList Values;
        QStringList Names;
    };
    // A sort mark of a column title.
    struct TSortMark {
        QString Field;
        bool Desc = false;
    };
    using TBinding = QPair<QString, QVariant>;

    // ---- the parts ----
    void SetBaseText(const QString& text) { FBaseText = text; }
    QString BaseText() const { return FBaseText; }
    void SetWherePlaceholder(const QString& placeholder) { FPlaceholder = placeholder; }
    QString WherePlaceholder() const { return FPlaceholder; }

    void SetFilter(const QString& sqlWithParams, const QVariantList& values = {}, const QStringList& names = {});
    QString Filter() const { return FFilter.Text; }

    // The owner's conditions, addressed by index (the list grows as needed).
    void SetWherePart(int index, const QString& text, const QVariantList& values = {}, const QStringList& names = {});
    QString WherePart(int index) const;
    int WherePartCount() const { return FParts.size(); }
    // Empties the given entries, or the whole list for -1; false when there
    // was no list to change.
    bool ClearWhereParts(const QList<int>& indices);
    QString WherePartsText() const;

    // " order by " + text (an empty text leaves " order by ", as given).
    void SetOrderBy(const QString& text) { FOrderBy = QStringLiteral(" order by ") + text; }
    void ClearOrderBy() { FOrderBy.clear(); }
    QString OrderBy() const { return FOrderBy; }

    // Parameters of the base text (":lpunpp" and the like); names ignore case.
    void SetParam(const QString& name, const QVariant& value);
    void ClearParams() { FParams.clear(); }
    QList<TBinding> Params() const { return FParams; }

    // ---- sort marks ----
    QList<TSortMark> SortMarks() const { return FMarks; }
    void SetSortMarks(const QList<TSortMark>& marks) { FMarks = marks; }
    // A title click on the field: without add the field becomes the only
    // mark (its direction turns over when it already was one); with add it
    // joins the marks or turns over.
    void ClickSortMark(const QString& field, bool add);
    // 1-based order of the field's mark, 0 when unmarked.
    int SortMarkOf(const QString& field, bool* desc = nullptr) const;
    // The order by of the marks: each field is written as the resolver gives
    // it (a column name or a 1-based position; empty: the field is left out).
    // No mark left: no order.
    void ApplySortMarks(const std::function<QString(const QString& field)>& resolve);

    // ---- the result ----
    QString Sql() const;
    // Every value to bind, in the order base parameters, filter, where parts.
    QList<TBinding> Bindings() const;
    // The bindings of the places the statement has (the others dropped).
    QList<TBinding> BindingsFor(const QStringList& placeNames) const;

    // A condition as stored: trimmed with one blank either side, empty stays empty.
    static QString Stored(const QString& text);

private:
    QString FBaseText;
    QString FPlaceholder;
    TPart FFilter;
    QList<TPart> FParts;
    QString FOrderBy;
    QList<TBinding> FParams;
    QList<TSortMark> FMarks;
};
