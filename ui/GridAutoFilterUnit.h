#pragma once
// The autofilter of the data grid: a row of filter cells under the column
// titles whose texts ("abc", "=5", ">10", "*ab*", "NULL") become the local
// filter of the rows shown, joined by AND to the filter the rows had when
// the row was opened. A cell's list offers the texts of its column as they
// were when the row was opened (the rows filtered out included).
#include <QObject>
#include <QString>
#include <QStringList>

class TDataSet;
class TGridFilterRow;
class TGridHeader;
class TGridModel;

class TGridAutoFilter : public QObject {
    Q_OBJECT
public:
    TGridAutoFilter(TGridHeader* header, TGridModel* model, QObject* parent = nullptr);
    ~TGridAutoFilter() override;

    bool Shown() const { return FShown; }
    // Opens the row over the rows of data (every row fetched; nullptr: no
    // rows), remembering the filter they have now.
    void Open(TDataSet* data, const QString& currentFilter);
    // Closes the row and empties its cells: the filter to go back to.
    QString Close();
    // Forgets the row's values and the remembered filter (the row is closed).
    void Reset();
    // Follows the titles' widths (by itself) and the scrolling (when told)
    // while shown.
    void Relayout();

    void SetText(int column, const QString& text);
    QString Text(int column) const;
    // The condition of the cells alone, as typed.
    QString Expression() const;
    // The filter of the rows: the remembered one AND the cells' (normalized).
    QString Filter() const;
    // The list of a column's cell: its different texts, sorted (from the rows
    // as opened, else from fallback).
    QStringList Values(int column, TDataSet* fallback) const;

signals:
    // Enter in a cell, or a value taken from its list.
    void Applied();

private:
    TGridHeader* FHeader;
    TGridModel* FModel;
    TGridFilterRow* FRow;
    TDataSet* FValues = nullptr;
    QString FRemembered;
    bool FShown = false;
};
