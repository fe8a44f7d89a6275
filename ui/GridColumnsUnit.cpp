/*
 * Keeps the fields, titles and widths given for the grid and passes them to the model and the
 * view's header. Set, SetTitles, Clear and CopyFrom change the model's columns at once. Widths
 * wait in FWidths until Apply finds columns in the model, and FAppliedTo keeps Apply from
 * repeating itself on the same columns. The sort marks follow the model's own signals.
 */
#include "GridColumnsUnit.h"

#include "DataSetUnit.h"
#include "GridModelUnit.h"
#include "GridViewUnit.h"
#include "SqlComposerUnit.h"

// The view's horizontal header must be a TGridHeader: the static_cast does not check it.
TGridColumns::TGridColumns(TGridModel* model, TGridView* view, const TSqlComposer* sortMarks, QObject* parent)
    : QObject(parent),
      FModel(model),
      FView(view),
      FHeader(static_cast<TGridHeader*>(view->horizontalHeader())),
      FSortMarks(sortMarks)
{
    // The marks go to the header as a list by column position, so a changed set of columns needs a
    // new list.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ShowSortMarks(); });
    connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { ShowSortMarks(); });
    connect(FModel, &QAbstractItemModel::headerDataChanged, this, [this] { ShowSortMarks(); });
    connect(FModel, &QAbstractItemModel::columnsInserted, this, [this] { ShowSortMarks(); });
    connect(FModel, &QAbstractItemModel::columnsRemoved, this, [this] { ShowSortMarks(); });
}

QStringList TGridColumns::Trimmed(const QStringList& names)
{
    QStringList r;
    for (const QString& f : names)
        if (!f.trimmed().isEmpty())
            r.append(f.trimmed());
    return r;
}

void TGridColumns::Set(const QStringList& fields, bool explicitly)
{
    FFields = fields;
    FExplicit = explicitly;
    // The titles fall back to the field names, so SetTitles has to come after Set.
    FTitles = FFields;
    FModel->SetColumns(FFields, FTitles);
}

int TGridColumns::Count() const
{
    // Without given fields the model's own columns are counted, so the answer can change with the
    // result.
    return FFields.isEmpty() ? FModel->columnCount() : FFields.size();
}

bool TGridColumns::SetTitles(const QStringList& titles)
{
    if (titles.size() != Count())
        return false;
    FTitles = titles;
    if (FFields.isEmpty())
        FModel->SetTitles(titles);
    else
        FModel->SetColumns(FFields, FTitles);
    return true;
}

bool TGridColumns::SetWidths(const QList<int>& widths)
{
    // A single width is accepted even before there are columns; several must match the present
    // count.
    if (widths.size() != 1 && widths.size() != Count())
        return false;
    FWidths = widths;
    // Emptied so that Apply acts even when the columns are the same as last time.
    FAppliedTo.clear();
    Apply();
    return true;
}

void TGridColumns::Apply()
{
    // Leaves before FAppliedTo is noted, so widths given ahead of the result are still applied
    // once columns exist.
    if (FWidths.isEmpty() || FModel->columnCount() == 0)
        return;
    QStringList columns;
    for (int c = 0; c < FModel->columnCount(); ++c)
        columns << FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Columns are compared by the titles they display, so a changed title also makes the widths
    // apply again.
    if (columns == FAppliedTo)
        return;
    FAppliedTo = columns;
    QHeaderView* h = FView->horizontalHeader();
    for (int c = 0; c < FModel->columnCount(); ++c) {
        // {80} gives 80 to every column; with {80, 0, 120} the second column keeps its width, as
        // does a column beyond the list (-1). A width of 40 under a title that needs 65 becomes
        // 65.
        const int w = FWidths.size() == 1 ? FWidths.first() : (c < FWidths.size() ? FWidths.at(c) : -1);
        if (w > 0)
            h->resizeSection(c, qMax(w, h->sectionSizeHint(c)));
    }
}

QList<int> TGridColumns::Widths(const QStringList& fieldNames) const
{
    QList<int> r;
    for (const QString& f : fieldNames) {
        const int c = FModel->ColumnOfField(f);
        // One missing field empties the whole answer, so a returned list always matches fieldNames
        // by position.
        if (c < 0)
            return {};
        r.append(FView->horizontalHeader()->sectionSize(c));
    }
    return r;
}

void TGridColumns::Fit()
{
    // -1 measures every row, which takes long on large results; above 20000 rows only 1000 are
    // looked at.
    FView->horizontalHeader()->setResizeContentsPrecision(FModel->rowCount() <= 20000 ? -1 : 1000);
    FView->resizeColumnsToContents();
}

void TGridColumns::Limit(int width)
{
    QHeaderView* h = FView->horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
        if (h->sectionSize(c) > width)
            h->resizeSection(c, width);
}

QList<int> TGridColumns::Shown() const
{
    QList<int> columns;
    for (int v = 0; v < FHeader->count(); ++v) {
        // v is the place on screen, c the model's column: with columns shown as 2, 0, 1 and column
        // 0 hidden the result is 2, 1.
        const int c = FHeader->logicalIndex(v);
        if (!FHeader->isSectionHidden(c))
            columns.append(c);
    }
    return columns;
}

void TGridColumns::ShowSortMarks()
{
    QVector<TGridHeader::TMark> marks;
    for (const QString& f : FModel->ColumnFields()) {
        TGridHeader::TMark m;
        m.Order = FSortMarks->SortMarkOf(f, &m.Desc);
        marks.append(m);
    }
    FHeader->SetMarks(marks, FSortMarks->SortMarks().size() > 1);
}

QString TGridColumns::OrderTerm(const TDataSet* result, const QString& field) const
{
    const int idx = result->FieldIndex(field);
    if (idx < 0)
        return QString();
    // Positions in an ORDER BY start at 1, so the field with index 2 becomes "3". The name is
    // taken in the result's own spelling, not the caller's.
    return FExplicit ? QString::number(idx + 1) : result->FieldDef(idx).Name;
}

// FAppliedTo may stay: without widths Apply returns at once, and SetWidths and CopyFrom empty it.
void TGridColumns::Clear()
{
    FFields.clear();
    FExplicit = false;
    FTitles.clear();
    FWidths.clear();
    FModel->SetColumns({});
}

void TGridColumns::CopyFrom(const TGridColumns& other)
{
    FFields = other.FFields;
    FExplicit = other.FExplicit;
    FTitles = other.FTitles;
    FModel->SetColumns(FFields, FTitles);
    FWidths = other.FWidths;
    FAppliedTo.clear();
    // Comes after SetColumns, because Apply reads the columns from the model.
    Apply();
}
