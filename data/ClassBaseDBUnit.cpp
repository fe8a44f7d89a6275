#include "ClassBaseDBUnit.h"

TClassBaseDB::TClassBaseDB()
{
    SetVersion(QStringLiteral("TClassBaseDB"), QStringLiteral("1.0.0.7"), true, QString(),
               QStringLiteral("13.08.2009\\14.02.2013"));
}

TClassBaseDB::~TClassBaseDB()
{
    delete FConnection;
}

void TClassBaseDB::SetConnection(TComponent* component)
{
    delete FConnection;
    FConnection = component ? TClassConnectionBase::CreateFor(component) : nullptr;
}

TComponent* TClassBaseDB::GetConnection() const
{
    return FConnection ? FConnection->GetComponent() : nullptr;
}

void TClassBaseDB::SetQueryVariant(int variant)
{
    FQueryVariant = variant;
}

void TClassBaseDB::Assign(const TClassBaseOne* source)
{
    TClassBaseOne::Assign(source);
    auto* s = dynamic_cast<const TClassBaseDB*>(source);
    if (!s)
        return;
    Option = s->Option;
    SetQueryVariant(s->FQueryVariant);
    if (SQLTexts.size() != s->SQLTexts.size())
        SQLTexts = s->SQLTexts;
}
