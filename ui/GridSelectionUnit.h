#pragma once
// The marked rows of the data grid. The marks are kept in the selection model
// the grid view draws from (whole rows); this class is what the frame asks
// about them: the rows in order, marking, all rows, the rows an action works
// on and their values. No widget is involved, so it is tested without one.
//
// Rows are the rows shown (under a local filter they differ from the rows of
// the dataset); a reset of the model (a query run again) drops the marks.
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class QItemSelectionModel;
class TDataSet;
class TGridModel;

class TGridSelection : public QObject {
    Q_OBJECT
public:
    TGridSelection(TGridModel* model, QItemSelectionModel* selection, QObject* parent = nullptr);

    // The marked rows, ascending.
    QList<int> Rows() const;
    int Count() const;
    bool IsMarked(int row) const;
    // Rows outside those shown are ignored.
    void Mark(int row, bool on);
    void Toggle(int row);
    void Clear();
    // Marks every row shown now (fetch the rest first to mark the whole result).
    void MarkAll();
    // When nothing is marked, marks the row (the current one): the marked count.
    int Ensure(int row);
    // The rows an action works on: the marked ones, or every row shown.
    QList<int> Chosen(bool markedOnly) const;
    // The texts shown in the column of the marked rows, trimmed, empty ones
    // left out.
    QStringList ColumnTexts(int column) const;
    // The values of the fields (matched ignoring case; a missing one gives
    // nulls) of the marked rows, one list per row, in row order; from the
    // dataset the rows were shown from.
    QList<QVariantList> Values(const TDataSet* dataSet, const QStringList& fieldNames) const;
    // The same as texts (as the grid shows them): fields joined by
    // fieldSeparator, rows by rowSeparator.
    QString Text(const TDataSet* dataSet, const QStringList& fieldNames, const QString& fieldSeparator,
                 const QString& rowSeparator) const;

signals:
    // The marks changed.
    void Changed();

private:
    TGridModel* FModel;
    QItemSelectionModel* FSelection;
};
