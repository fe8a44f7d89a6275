#include "GridModelUnit.h"

#include "ColorUnit.h"
#include "DataSetUnit.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// ---------------------------------------------------------------------------
// The model

TGridModel::TGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TGridModel::~TGridModel() = default;

void TGridModel::SetDataSet(TDataSet* dataSet)
{
    FDataSet = dataSet;
    Reset();
}

void TGridModel::SetColumns(const QStringList& fieldNames, const QStringList& titles)
{
    FFieldNames.clear();
    for (const QString& f : fieldNames)
        FFieldNames.append(f.trimmed());
    FTitles = titles;
    Reset();
}

void TGridModel::SetTitles(const QStringList& titles)
{
    FTitles = titles;
    for (int i = 0; i < FColumns.size(); ++i)
        FColumns[i].Title = i < FTitles.size() ? FTitles.at(i) : FColumns[i].Field;
    if (!FColumns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, FColumns.size() - 1);
}

QStringList TGridModel::ColumnFields() const
{
    QStringList r;
    for (const TColumn& c : FColumns)
        r.append(c.Field);
    return r;
}

QStringList TGridModel::Titles() const
{
    QStringList r;
    for (const TColumn& c : FColumns)
        r.append(c.Title);
    return r;
}

int TGridModel::ColumnOfField(const QString& fieldName) const
{
    const QString f = fieldName.trimmed();
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Field.compare(f, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TGridModel::FieldIndexOfColumn(int column) const
{
    return column >= 0 && column < FColumns.size() ? FColumns[column].FieldIndex : -1;
}

void TGridModel::SetRowColoring(bool on)
{
    if (FRowColoring == on)
        return;
    FRowColoring = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

QStringList TGridModel::CellBrushColumns() const
{
    return FCellBrush;
}

QStringList TGridModel::CellFontColumns() const
{
    return FCellFont;
}

bool TGridModel::IsColorField(const QString& fieldName)
{
    const QString u = fieldName.trimmed().toUpper();
    return u == QStringLiteral("COLORBRUSH") || u == QStringLiteral("COLORFONT") ||
           u.startsWith(QStringLiteral("COLORBRUSH_")) || u.startsWith(QStringLiteral("COLORFONT_"));
}

void TGridModel::ResolveColumns()
{
    FColumns.clear();
    FBrushField = FFontField = -1;
    FCellBrush.clear();
    FCellFont.clear();
    const bool haveFields = FDataSet && FDataSet->FieldCount() > 0;
    QStringList names = FFieldNames;
    if (names.isEmpty() && haveFields)
        for (const TFieldDef& d : FDataSet->FieldDefs())
            if (!IsColorField(d.Name))
                names.append(d.Name);
    for (int i = 0; i < names.size(); ++i) {
        TColumn c;
        c.Field = names.at(i);
        c.Title = i < FTitles.size() ? FTitles.at(i) : c.Field;
        c.FieldIndex = haveFields ? FDataSet->FieldIndex(c.Field) : -1;
        FColumns.append(c);
    }
    if (!haveFields)
        return;
    for (int f = 0; f < FDataSet->FieldCount(); ++f) {
        const QString u = FDataSet->FieldDef(f).Name.trimmed().toUpper();
        if (u == QStringLiteral("COLORBRUSH")) {
            FBrushField = f;
        } else if (u == QStringLiteral("COLORFONT")) {
            FFontField = f;
        } else if (u.startsWith(QStringLiteral("COLORBRUSH_"))) {
            const QString col = u.mid(11);
            FCellBrush.append(col);
            const int c = ColumnOfField(col);
            if (c >= 0)
                FColumns[c].BrushField = f;
        } else if (u.startsWith(QStringLiteral("COLORFONT_"))) {
            const QString col = u.mid(10);
            FCellFont.append(col);
            const int c = ColumnOfField(col);
            if (c >= 0)
                FColumns[c].FontField = f;
        }
    }
}

void TGridModel::Reset()
{
    beginResetModel();
    ResolveColumns();
    FShown = FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
    FRowMap.clear();
    FScanned = 0;
    FFiltered = false;
    if (!FFilter.IsEmpty() && FDataSet && FDataSet->Active() && FFilter.Bind(FDataSet)) {
        FFiltered = true;
        Refilter();
    }
    endResetModel();
}

void TGridModel::Refilter()
{
    const int n = FDataSet ? FDataSet->RecordCount() : 0;
    for (; FScanned < n; ++FScanned)
        if (FFilter.Matches(FDataSet, FScanned))
            FRowMap.append(FScanned);
}

void TGridModel::Sync()
{
    if (!FDataSet || !FDataSet->Active()) {
        if (FShown > 0 || !FRowMap.isEmpty())
            Reset();
        return;
    }
    const int n = FDataSet->RecordCount();
    if (n < FShown || n < FScanned) {
        Reset();
        return;
    }
    if (FFiltered) {
        QVector<int> fresh;
        for (; FScanned < n; ++FScanned)
            if (FFilter.Matches(FDataSet, FScanned))
                fresh.append(FScanned);
        FShown = n;
        if (fresh.isEmpty())
            return;
        beginInsertRows(QModelIndex(), FRowMap.size(), FRowMap.size() + fresh.size() - 1);
        FRowMap += fresh;
        endInsertRows();
        emit RowsFetched();
        return;
    }
    if (n == FShown)
        return;
    beginInsertRows(QModelIndex(), FShown, n - 1);
    FShown = n;
    endInsertRows();
    emit RowsFetched();
}

bool TGridModel::SetFilter(const QString& expression, QString* error)
{
    bool ok = FFilter.Parse(expression, error);
    if (ok && !FFilter.IsEmpty() && FDataSet && FDataSet->FieldCount() > 0)
        ok = FFilter.Bind(FDataSet, error);
    if (!ok)
        FFilter.Parse(QString());
    Reset();
    return ok;
}

int TGridModel::DataSetRow(int row) const
{
    if (row < 0)
        return -1;
    if (FFiltered)
        return row < FRowMap.size() ? FRowMap.at(row) : -1;
    return row < FShown ? row : -1;
}

int TGridModel::RowOfDataSetRow(int dataSetRow) const
{
    if (dataSetRow < 0)
        return -1;
    if (FFiltered) {
        const auto it = std::lower_bound(FRowMap.begin(), FRowMap.end(), dataSetRow);
        return it != FRowMap.end() && *it == dataSetRow ? int(it - FRowMap.begin()) : -1;
    }
    return dataSetRow < FShown ? dataSetRow : -1;
}

QString TGridModel::TextOf(const QVariant& v)
{
    return GridValueText(v);
}

QStringList TGridModel::DistinctTexts(TDataSet* ds, int field, int limit)
{
    QStringList values;
    if (!ds || field < 0 || field >= ds->FieldCount())
        return values;
    QSet<QString> seen;
    for (int r = 0; r < ds->RecordCount() && values.size() < limit; ++r) {
        const QString t = TextOf(ds->Value(r, field));
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            values.append(t);
        }
    }
    values.sort(Qt::CaseInsensitive);
    return values;
}

QVariant TGridModel::CellValue(int row, int column) const
{
    const int r = DataSetRow(row);
    const int f = FieldIndexOfColumn(column);
    if (r < 0 || f < 0 || !FDataSet)
        return QVariant();
    return FDataSet->Value(r, f);
}

QString TGridModel::CellText(int row, int column) const
{
    return TextOf(CellValue(row, column));
}

QColor TGridModel::ColorAt(int dataSetRow, int field) const
{
    if (field < 0)
        return QColor();
    const QVariant v = FDataSet->Value(dataSetRow, field);
    if (!v.isValid() || v.isNull())
        return QColor();
    const QString name = TextOf(v).trimmed();
    if (name.isEmpty())
        return QColor();
    bool ok = false;
    const TColor c = ColorFromName(name, &ok);
    if (!ok || c == clNone)
        return QColor();
    return QColor::fromRgb(ColorToRgb(c));
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowsShown();
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FColumns.size();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !FDataSet)
        return QVariant();
    const int r = DataSetRow(index.row());
    if (r < 0 || index.column() >= FColumns.size())
        return QVariant();
    const TColumn& c = FColumns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return c.FieldIndex >= 0 ? TextOf(FDataSet->Value(r, c.FieldIndex)) : QString();
    case RawValueRole: return c.FieldIndex >= 0 ? FDataSet->Value(r, c.FieldIndex) : QVariant();
    case Qt::TextAlignmentRole:
        if (c.FieldIndex >= 0 && IsNumberFieldType(FDataSet->FieldDef(c.FieldIndex).DataType))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (!FRowColoring)
            return QVariant();
        QColor color = ColorAt(r, c.BrushField);
        if (!color.isValid())
            color = ColorAt(r, FBrushField);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::ForegroundRole: {
        if (!FRowColoring)
            return QVariant();
        QColor color = ColorAt(r, c.FontField);
        if (!color.isValid())
            color = ColorAt(r, FFontField);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case FieldNameRole: return c.Field;
    case DataSetRowRole: return r;
    default: return QVariant();
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= FColumns.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString(FColumns[section].Title).replace(QLatin1Char('|'), QLatin1Char('\n'));
        if (role == Qt::ToolTipRole)
            return QString(FColumns[section].Title).replace(QLatin1Char('|'), QLatin1Char(' '));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == FieldNameRole)
            return FColumns[section].Field;
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return QString();
    return QVariant();
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool TGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && FDataSet && FDataSet->Active() && !FDataSet->AllFetched();
}

void TGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    FDataSet->FetchMore(FChunk);
    Sync();
}
