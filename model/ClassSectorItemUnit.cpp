/*
 * Wraps one owned address, created and deleted together with this object, and repeats copying,
 * clearing and connecting on it.
 */
#include "ClassSectorItemUnit.h"

#include "ClassAddressUnit.h"

TClassSectorItem::TClassSectorItem() : FAddress(new TClassAddress)
{
    SetVersion(QStringLiteral("TClassSectorItem"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("14.11.2011"));
    Clear();
}

TClassSectorItem::~TClassSectorItem()
{
    delete FAddress;
}

void TClassSectorItem::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassSectorItem*>(source);
    if (!s)
        return;
    // Copies the content, not the pointer: with a shared pointer both destructors would delete the
    // same address.
    FAddress->Assign(s->FAddress);
}

void TClassSectorItem::Clear()
{
    TClassBaseDB::Clear();
    FAddress->Clear();
}

void TClassSectorItem::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    FAddress->SetConnection(component);
}
