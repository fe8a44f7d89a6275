#pragma once
// The columns of the data grid: the fields shown (given by the owner, or
// every field of the result but the colour columns), their titles and the
// widths given to them. Given widths are applied once per set of columns, so
// a re-run of the query keeps the widths the user (or a fit) gave them; a
// column is never made narrower than its title. The titles show the sort
// marks of the statement for the columns the model has at any time.
#include <QList>
#include <QObject>
#include <QStringList>

class TDataSet;
class TGridHeader;
class TGridModel;
class TGridView;
class TSqlComposer;

class TGridColumns : public QObject {
    Q_OBJECT
public:
    // The marks are those of sortMarks (it outlives the columns).
    TGridColumns(TGridModel* model, TGridView* view, const TSqlComposer* sortMarks, QObject* parent = nullptr);

    // The names trimmed, empty ones left out.
    static QStringList Trimmed(const QStringList& names);
    // The fields shown, titled by their names; explicit when the owner named
    // them (the sort order then goes by position).
    void Set(const QStringList& fields, bool explicitly);
    QStringList Fields() const { return FFields; }
    bool Explicit() const { return FExplicit; }
    // One title per column; false when the count differs.
    bool SetTitles(const QStringList& titles);
    QStringList Titles() const { return FTitles; }
    // One width for all or one per column; false when the count differs.
    bool SetWidths(const QList<int>& widths);
    // Applies the given widths to a set of columns not seen before.
    void Apply();
    // The widths shown of the fields' columns; empty when one has none.
    QList<int> Widths(const QStringList& fieldNames) const;
    // Every column as wide as its contents (a sample of them over 20000 rows).
    void Fit();
    // No column wider than width.
    void Limit(int width);
    // The columns not hidden, in the order they are shown.
    QList<int> Shown() const;
    // The titles draw the sort marks of the columns shown now.
    void ShowSortMarks();
    // How an order by names the field of the result: by its position when
    // the owner named the columns, else by its name; empty when it is missing.
    QString OrderTerm(const TDataSet* result, const QString& field) const;
    // Forgets the fields, titles and widths; the model shows no columns.
    void Clear();
    // The fields, titles and widths of another grid.
    void CopyFrom(const TGridColumns& other);

private:
    int Count() const;

    TGridModel* FModel;
    TGridView* FView;
    TGridHeader* FHeader;
    const TSqlComposer* FSortMarks;
    QStringList FFields;
    bool FExplicit = false;
    QStringList FTitles;
    QList<int> FWidths;
    // The columns the widths were last applied to.
    QStringList FAppliedTo;
};
