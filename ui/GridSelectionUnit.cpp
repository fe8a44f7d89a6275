#include "GridSelectionUnit.h"

#include "DataSetUnit.h"
#include "GridModelUnit.h"

#include <QItemSelectionModel>

#include <vector>

TGridSelection::TGridSelection(TGridModel* model, QItemSelectionModel* selection, QObject* parent)
    : QObject(parent), FModel(model), FSelection(selection)
{
    connect(FSelection, &QItemSelectionModel::selectionChanged, this, &TGridSelection::Changed);
}

QList<int> TGridSelection::Rows() const
{
    QList<int> rows;
    const int n = FModel->rowCount();
    if (n == 0)
        return rows;
    // The ranges may overlap and come in any order.
    std::vector<char> marked(size_t(n), 0);
    for (const QItemSelectionRange& range : FSelection->selection())
        for (int r = range.top(); r <= range.bottom() && r < n; ++r)
            marked[size_t(r)] = 1;
    for (int r = 0; r < n; ++r)
        if (marked[size_t(r)])
            rows.append(r);
    return rows;
}

int TGridSelection::Count() const
{
    return Rows().size();
}

bool TGridSelection::IsMarked(int row) const
{
    return FSelection->isRowSelected(row, QModelIndex());
}

void TGridSelection::Mark(int row, bool on)
{
    if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
        return;
    FSelection->select(FModel->index(row, 0),
                       (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void TGridSelection::Toggle(int row)
{
    if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
        return;
    Mark(row, !IsMarked(row));
}

void TGridSelection::Clear()
{
    FSelection->clearSelection();
}

void TGridSelection::MarkAll()
{
    if (FModel->rowCount() > 0 && FModel->columnCount() > 0)
        FSelection->select(
            QItemSelection(FModel->index(0, 0), FModel->index(FModel->rowCount() - 1, FModel->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
}

int TGridSelection::Ensure(int row)
{
    if (FModel->rowCount() == 0)
        return 0;
    const int n = Count();
    if (n > 0)
        return n;
    Mark(row >= 0 ? row : 0, true);
    return 1;
}

QList<int> TGridSelection::Chosen(bool markedOnly) const
{
    if (markedOnly)
        return Rows();
    QList<int> rows;
    rows.reserve(FModel->rowCount());
    for (int r = 0; r < FModel->rowCount(); ++r)
        rows.append(r);
    return rows;
}

QStringList TGridSelection::ColumnTexts(int column) const
{
    QStringList texts;
    for (int row : Rows()) {
        const QString t = FModel->CellText(row, column).trimmed();
        if (!t.isEmpty())
            texts.append(t);
    }
    return texts;
}

QList<QVariantList> TGridSelection::Values(const TDataSet* ds, const QStringList& fieldNames) const
{
    QList<QVariantList> result;
    if (!ds || fieldNames.isEmpty())
        return result;
    QVector<int> cols;
    for (const QString& f : fieldNames)
        cols.append(ds->FieldIndex(f.trimmed()));
    for (int row : Rows()) {
        const int r = FModel->DataSetRow(row);
        QVariantList values;
        for (int c : cols)
            values.append(c >= 0 ? ds->Value(r, c) : QVariant());
        result.append(values);
    }
    return result;
}

QString TGridSelection::Text(const TDataSet* ds, const QStringList& fieldNames, const QString& fieldSeparator,
                             const QString& rowSeparator) const
{
    QStringList rows;
    for (const QVariantList& values : Values(ds, fieldNames)) {
        QStringList texts;
        for (const QVariant& v : values)
            texts.append(TGridModel::TextOf(v));
        rows.append(texts.join(fieldSeparator));
    }
    return rows.join(rowSeparator);
}
