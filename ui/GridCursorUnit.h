#pragma once
// The current cell of the data grid, kept in the selection model the view
// draws from: the row (rows fetched as far as needed to reach it) and the
// column (when none is current, the column of the previous result is used
// again), and finding a text from the current row on, wrapping to the first.
// No widget is involved: the view is asked to show the cell by a signal.
#include <QModelIndex>
#include <QObject>
#include <QString>

class QItemSelectionModel;
class TGridModel;

class TGridCursor : public QObject {
    Q_OBJECT
public:
    TGridCursor(TGridModel* model, QItemSelectionModel* selection, QObject* parent = nullptr);

    // The current row and column (-1 none).
    int Row() const;
    int Column() const;
    // False when the row is not in the result.
    bool SetRow(int row);
    // Ignored without a current row or for a column outside the model.
    void SetColumn(int column);
    // The next row from the current one (from the current one itself when
    // not fromNext) whose cell of the column (-1: any column) contains the
    // text, ignoring case; wraps to the first row once; the cell found
    // becomes current.
    bool Find(const QString& text, int column = -1, bool fromNext = true);

signals:
    // The cell should be scrolled into view.
    void ShowWanted(const QModelIndex& index);

private:
    TGridModel* FModel;
    QItemSelectionModel* FSelection;
    int FLastColumn = -1;
};
