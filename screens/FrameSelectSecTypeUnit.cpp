/*
 * Keeps a combo box and a sector-type object in step. A choice goes from the combo through the
 * virtual ItemChosen into FType and then out as TypeChanged; in the other direction ShowCurrent
 * finds the item for the code in FType. Items and values are parallel lists in which position 0
 * stands for no type, with value -1. The base class fills them from the database, the derived one
 * from constants, and each overrides how a code becomes a type.
 */
#include "FrameSelectSecTypeUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "ClassSectorTypeUnit.h"

#include <QComboBox>

TFrameSelectSecType::TFrameSelectSecType(QWidget* parent)
    : TFrameBaseCombo(parent), FType(std::make_unique<TClassSectorType>())
{
    SetVersion(QStringLiteral("TFrameSelectSecType"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("14.11.2011"));
    setObjectName(QStringLiteral("FrameSelectSecType"));
    SetLabel(QStringLiteral("Тип участка:"));
    SetDeleteClears(true);
    // QComboBox emits activated for a user's choice, not when code changes the index, which is why
    // ChooseItem calls ItemChosen itself. The lambda calls a virtual method, so a derived frame
    // gets its own handling.
    connect(ComboBoxFrame, &QComboBox::activated, this, [this](int index) { ItemChosen(index); });
}

TFrameSelectSecType::~TFrameSelectSecType() = default;

void TFrameSelectSecType::SetConnection(TComponent* connection)
{
    TFrameBaseCombo::SetConnection(connection);
    FType->SetConnection(connection);
}

void TFrameSelectSecType::SetMode(int mode)
{
    TFrameBaseCombo::SetMode(mode);
    FType->SetQueryVariant(mode);
}

bool TFrameSelectSecType::LoadTypes()
{
    // While this is set ItemChosen does nothing, so rebuilding the list cannot change FType. The
    // base Clear is used below for the same reason: the frame's own Clear would drop the type that
    // ShowCurrent has to find again.
    FFilling = true;
    TFrameBaseCombo::Clear();
    bool ok = false;
    if (TClassConnectionBase* c = FType->Connection()) {
        ok = c->Execute(QStringLiteral("select sectype_id, sectype_id||'. '||name from ma_sectype order by 1"));
        if (ok && c->DataSet()) {
            c->DataSet()->First();
            ok = LoadValues(c->DataSet(), 0, 1);
            c->DataSet()->First();
            // The same result is read twice, column 0 for values and column 1 for texts, hence the
            // second First(). LoadItems stands before "&& ok" so that it runs even when the values
            // failed.
            ok = LoadItems(c->DataSet(), 1, 1) && ok;
        }
        c->Close();
    }
    // setItemText has no effect on a missing row, so row 0 is created when nothing was loaded.
    if (ComboBoxFrame->count() == 0)
        ComboBoxFrame->addItem(QString());
    ComboBoxFrame->setItemText(0, FirstItemText);
    QVariantList values = Values();
    if (values.isEmpty())
        values << QVariant();
    // Position 0 is overwritten with -1; the placeholder added above keeps this index valid for an
    // empty list.
    values[0] = -1;
    SetValues(values);
    FFilling = false;
    ShowCurrent();
    return ok;
}

// With values {-1, 1, 2, 5} and code 5 item 3 is selected. A code that is not in the list ends in
// ResetSelection, which empties FType and emits TypeChanged(0); an already empty type selects item
// 0 without a signal.
void TFrameSelectSecType::ShowCurrent()
{
    if (FType->IsEmpty()) {
        SetItemIndex(0);
        return;
    }
    const QVariantList values = Values();
    for (int i = 1; i < values.size(); ++i)
        if (values.at(i).toInt() == FType->TypeIdAsInteger()) {
            SetItemIndex(i);
            return;
        }
    ResetSelection();
}

void TFrameSelectSecType::ResetSelection()
{
    FType->Clear();
    SetItemIndex(0);
    emit TypeChanged(0);
}

void TFrameSelectSecType::Clear()
{
    TFrameBaseCombo::Clear();
    FType->Clear();
    ShowCurrent();
}

int TFrameSelectSecType::SelectedTypeId() const
{
    const int i = GetItemIndex();
    // Both index 0 and a negative index (no selection) give -1.
    return i > 0 ? Values().value(i).toInt() : -1;
}

void TFrameSelectSecType::ChooseItem(int index)
{
    SetItemIndex(index);
    // The index is read back, so the type follows what the combo really holds.
    ItemChosen(GetItemIndex());
}

void TFrameSelectSecType::ItemChosen(int index)
{
    if (FFilling)
        return;
    if (index >= 1)
        FType->LoadById(Values().value(index).toString());
    else
        FType->Clear();
    emit TypeChanged(index);
}

TFrameSelectSecTypeM2::TFrameSelectSecTypeM2(QWidget* parent) : TFrameSelectSecType(parent)
{
    SetVersion(QStringLiteral("TFrameSelectSecTypeM2"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.05.2013"));
    setObjectName(QStringLiteral("FrameSelectSecTypeM2"));
}

void TFrameSelectSecTypeM2::ItemChosen(int index)
{
    // The code goes to SetBuiltIn instead of LoadById, in keeping with a list that is not read
    // from the database.
    if (index >= 1)
        FType->SetBuiltIn(Values().value(index).toString());
    else
        FType->Clear();
    emit TypeChanged(index);
}

void TFrameSelectSecTypeM2::LoadFixedTypes()
{
    TFrameBaseCombo::Clear();
    SetItems({FirstItemText, QStringLiteral("Терапевтический"), QStringLiteral("Педиатрический"),
              QStringLiteral("Врач общей практики"), QStringLiteral("Семейный врач"),
              QStringLiteral("Комплексный терапевтический участок"), QStringLiteral("Участок в другой ЛПУ")});
    // Values match the items by position: index 3 is "Врач общей практики" with code 3. A new type
    // needs an entry in both lists at the same place.
    SetValues({QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
               QStringLiteral("5"), QStringLiteral("6")});
    ShowCurrent();
}
