#pragma once
// The local row filter of the data grid (the autofilter row and the
// dataset filter), without widgets: parsed once, bound to a dataset's
// fields, tested row by row.
#include "DataSetUnit.h"

#include <QString>
#include <QStringList>

#include <memory>

// The text of a value as the grid shows it (dates dd.MM.yyyy, times
// hh:mm:ss, blobs "(BLOB)").
QString GridValueText(const QVariant& value);
// Numbers are right-aligned, compared as numbers and written as numbers.
bool IsNumberFieldType(TFieldType type);

// A local filter expression over the fields of a dataset:
//   condition := field op value        op: = <> < > <= >= LIKE
//   expression := condition, joined by AND / OR, NOT and brackets
// Fields are names, "quoted" or [bracketed]; values are 'texts' (a quote
// doubled inside), numbers or NULL. Texts compare without regard to case;
// "*" in a text compared by = or <> (and "%" or "*" with LIKE) matches any
// run of characters, "?" (or "_" with LIKE) one character; "= NULL" means
// empty, "<> NULL" not empty. The values are only ever compared, never run.
class TGridFilter {
public:
    TGridFilter();
    ~TGridFilter();
    TGridFilter(const TGridFilter&) = delete;
    TGridFilter& operator=(const TGridFilter&) = delete;

    // false (and the filter empty) when the text is not an expression; an
    // empty text is an empty filter that lets every row through.
    bool Parse(const QString& text, QString* error = nullptr);
    bool IsEmpty() const;
    QString Text() const { return FText; }
    // Binds the field names to the dataset's fields; false when one is missing.
    bool Bind(TDataSet* dataSet, QString* error = nullptr);
    bool Matches(TDataSet* dataSet, int row) const;
    // The condition of an autofilter cell as typed: "abc" (contains),
    // "ab*" or "ab%" (a pattern), "=5", "<>x", ">=10", "<3", "NULL",
    // "NOT NULL"; the value is quoted, so any text stays a text. Empty for
    // an empty cell.
    static QString CellCondition(const QString& field, const QString& typed);
    // The conditions of a row of cells (one typed text per field) joined by AND.
    static QString RowExpression(const QStringList& fields, const QStringList& typed);
    // A condition as the filter reads it: upper case, "IS [NOT] NULL" as
    // "= NULL" / "<> NULL", "%" as "*".
    static QString Normalize(const QString& text);

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
    QString FText;
};
