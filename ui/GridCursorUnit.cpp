/*
 * Moves the current cell through the selection model and searches the cells for a text, fetching
 * more rows from the model as it needs them. A hit in Find is made current through SetRow and
 * SetColumn, and SetRow asks for the cell to be shown.
 */
#include "GridCursorUnit.h"

#include "GridModelUnit.h"

#include <QItemSelectionModel>

TGridCursor::TGridCursor(TGridModel* model, QItemSelectionModel* selection, QObject* parent)
    : QObject(parent), FModel(model), FSelection(selection)
{
    connect(FSelection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // An invalid index, as after a model reset, is passed over, so the last real column
        // survives into the next result.
        if (current.isValid())
            FLastColumn = current.column();
    });
}

int TGridCursor::Row() const
{
    const QModelIndex i = FSelection->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TGridCursor::Column() const
{
    const QModelIndex i = FSelection->currentIndex();
    return i.isValid() ? i.column() : -1;
}

bool TGridCursor::SetRow(int row)
{
    if (row < 0)
        return false;
    while (row >= FModel->rowCount() && FModel->canFetchMore(QModelIndex()))
        FModel->fetchMore(QModelIndex());
    if (row >= FModel->rowCount())
        return false;
    int col = Column();
    if (col < 0)
        col = FLastColumn; // the column of the previous result
    // A remembered column 7 does not exist in a result of 5 columns; the first one is taken then.
    if (col < 0 || col >= FModel->columnCount())
        col = 0;
    const QModelIndex idx = FModel->index(row, col);
    // NoUpdate moves the current cell and leaves the selected cells as they are.
    FSelection->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    emit ShowWanted(idx);
    return true;
}

void TGridCursor::SetColumn(int column)
{
    const int row = Row();
    if (row < 0 || column < 0 || column >= FModel->columnCount())
        return;
    FSelection->setCurrentIndex(FModel->index(row, column), QItemSelectionModel::NoUpdate);
}

bool TGridCursor::Find(const QString& text, int column, bool fromNext)
{
    if (text.isEmpty())
        return false;
    // Without a current row Row() is -1, and both forms start at row 0.
    const int start = qMax(0, Row() + (fromNext ? 1 : 0));
    // With start at 5 the first pass takes row 5 to the end and the second rows 0 to 4, so the
    // current row is looked at last when fromNext is set.
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start : 0;
        for (int row = from;; ++row) {
            if (row >= FModel->rowCount()) {
                if (!FModel->canFetchMore(QModelIndex()))
                    break;
                FModel->fetchMore(QModelIndex());
                // A fetch that brought no row ends the pass instead of repeating.
                if (row >= FModel->rowCount())
                    break;
            }
            if (pass == 1 && row >= start)
                break;
            for (int c = 0; c < FModel->columnCount(); ++c) {
                if (column >= 0 && c != column)
                    continue;
                if (FModel->CellText(row, c).contains(text, Qt::CaseInsensitive)) {
                    SetRow(row);
                    SetColumn(c);
                    return true;
                }
            }
        }
    }
    return false;
}
