/*
 * Turns the texts typed under the grid's titles into one filter, joined to the filter remembered
 * by Open. Open also copies the rows into a dataset of its own, from which Values builds the
 * cells' lists. Close hides the row and hands back the remembered filter but keeps both it and the
 * copy; Reset drops them.
 */
#include "GridAutoFilterUnit.h"

#include "DataSetUnit.h"
#include "GridFilterUnit.h"
#include "GridModelUnit.h"
#include "GridViewUnit.h"

TGridAutoFilter::TGridAutoFilter(TGridHeader* header, TGridModel* model, QObject* parent)
    : QObject(parent), FHeader(header), FModel(model)
{
    FRow = new TGridFilterRow(FHeader);
    FRow->hide();
    // A list is built only when its cell asks for it; the model's dataset is just the fallback for
    // when no copy is open.
    connect(FRow, &TGridFilterRow::ValuesWanted, this,
            [this](int column) { FRow->SetValues(Values(column, FModel->DataSet())); });
    connect(FRow, &TGridFilterRow::Applied, this, &TGridAutoFilter::Applied);
    // The cells follow the titles.
    connect(FHeader, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    connect(FHeader, &QHeaderView::geometriesChanged, this, [this] { Relayout(); });
}

TGridAutoFilter::~TGridAutoFilter()
{
    delete FValues;
}

void TGridAutoFilter::Open(TDataSet* data, const QString& currentFilter)
{
    if (!FValues)
        FValues = new TDataSet();
    // The copy is reused by a second Open, so its old rows and fields go first. Without data it
    // stays closed, and Values then uses its fallback.
    FValues->Close();
    FValues->ClearFields();
    FRemembered = currentFilter;
    if (data) {
        FValues->SetFieldDefs(data->FieldDefs());
        FValues->Open();
        for (int r = 0; r < data->RecordCount(); ++r)
            FValues->AppendRow(data->Row(r));
    }
    FShown = true;
    FRow->Rebuild(FModel->ColumnFields());
    FRow->show();
    FHeader->SetFilterHeight(FRow->RowHeight());
}

QString TGridAutoFilter::Close()
{
    FShown = false;
    FRow->hide();
    FRow->ClearTexts();
    FHeader->SetFilterHeight(0);
    return FRemembered;
}

void TGridAutoFilter::Reset()
{
    delete FValues;
    FValues = nullptr;
    FRemembered.clear();
}

void TGridAutoFilter::Relayout()
{
    // The header's signals also come while the row is closed.
    if (FShown)
        FRow->Relayout();
}

void TGridAutoFilter::SetText(int column, const QString& text)
{
    FRow->SetText(column, text);
}

QString TGridAutoFilter::Text(int column) const
{
    return FRow->Text(column);
}

QString TGridAutoFilter::Expression() const
{
    // One text per model column, empty ones included, so that texts and ColumnFields match by
    // position.
    QStringList texts;
    for (int c = 0; c < FModel->columnCount(); ++c)
        texts.append(FRow->Text(c));
    return TGridFilter::RowExpression(FModel->ColumnFields(), texts);
}

QString TGridAutoFilter::Filter() const
{
    const QString expr = TGridFilter::Normalize(Expression());
    if (!FRemembered.isEmpty() && !expr.isEmpty())
        return FRemembered + QStringLiteral(" AND ") + expr;
    // At least one side is empty here: the other stands alone, and with both empty the result is
    // empty.
    return FRemembered.isEmpty() ? expr : FRemembered;
}

QStringList TGridAutoFilter::Values(int column, TDataSet* fallback) const
{
    TDataSet* ds = FValues && FValues->Active() ? FValues : fallback;
    return TGridModel::DistinctTexts(ds, FModel->FieldIndexOfColumn(column), 2000);
}
