#pragma once
// The table model of the data grid: the rows of a TDataSet (a query result
// that fetches its rows on demand), the columns bound to its fields, the row
// colours of the colour columns and a local row filter.
//
// The model never fetches by itself except through fetchMore (the view asks
// when it scrolls to the end); whoever fetches rows of the dataset (the grid
// frame while idle, a walk over all rows) calls Sync so that the new rows
// appear.
#include "GridFilterUnit.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class TDataSet;

class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGridModel(QObject* parent = nullptr);
    ~TGridModel() override;

    // Custom roles.
    enum { FieldNameRole = Qt::UserRole + 1, DataSetRowRole, RawValueRole };

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return FDataSet; }

    // The columns: field names (trimmed, matched ignoring case) and titles.
    // An empty list shows every field of the dataset except the colour columns.
    void SetColumns(const QStringList& fieldNames, const QStringList& titles = QStringList());
    void SetTitles(const QStringList& titles);
    QStringList ColumnFields() const; // the fields of the columns shown now
    QStringList Titles() const; // the titles shown now
    int ColumnOfField(const QString& fieldName) const; // -1 when no column is bound to it
    int FieldIndexOfColumn(int column) const; // -1 when the field is missing

    // Row colouring from the colour columns ("COLORBRUSH", "COLORFONT",
    // "COLORBRUSH_<column>", "COLORFONT_<column>").
    void SetRowColoring(bool on);
    bool RowColoring() const { return FRowColoring; }
    // Colour columns found in the current result.
    bool HasRowBrush() const { return FBrushField >= 0; }
    bool HasRowFont() const { return FFontField >= 0; }
    QStringList CellBrushColumns() const;
    QStringList CellFontColumns() const;
    static bool IsColorField(const QString& fieldName);

    // Rebuilds the model from the dataset (fields, colour columns, rows held).
    void Reset();
    // Shows the rows the dataset has fetched since the last call.
    void Sync();

    // The local filter; an invalid expression leaves the model unfiltered and
    // returns false.
    bool SetFilter(const QString& expression, QString* error = nullptr);
    QString Filter() const { return FFilter.Text(); }
    bool Filtered() const { return !FFilter.IsEmpty(); }

    // Rows: the view's row <-> the dataset's row (they differ under a filter).
    int DataSetRow(int row) const;
    int RowOfDataSetRow(int dataSetRow) const; // -1 when not shown
    int RowsShown() const { return FFiltered ? FRowMap.size() : FShown; }

    // Rows fetched per fetchMore.
    void SetFetchChunk(int rows) { FChunk = rows > 0 ? rows : 1; }

    // The text of a value as the grid shows it (dates dd.MM.yyyy).
    static QString TextOf(const QVariant& value);
    // The different non-empty texts of a field, sorted (at most limit).
    static QStringList DistinctTexts(TDataSet* dataSet, int field, int limit);
    QString CellText(int row, int column) const;
    QVariant CellValue(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // After rows were added by Sync or fetchMore.
    void RowsFetched();

private:
    struct TColumn {
        QString Field;
        QString Title;
        int FieldIndex = -1;
        int BrushField = -1;
        int FontField = -1;
    };
    void ResolveColumns();
    QColor ColorAt(int dataSetRow, int field) const;
    void Refilter();

    TDataSet* FDataSet = nullptr;
    QStringList FFieldNames; // as given; empty = every field
    QStringList FTitles; // as given
    QVector<TColumn> FColumns;
    bool FRowColoring = false;
    int FBrushField = -1;
    int FFontField = -1;
    QStringList FCellBrush;
    QStringList FCellFont;
    int FShown = 0; // dataset rows known to the view (unfiltered)
    int FScanned = 0; // dataset rows already tested by the filter
    bool FFiltered = false;
    QVector<int> FRowMap; // filtered: view row -> dataset row
    TGridFilter FFilter;
    int FChunk = 256;
};
