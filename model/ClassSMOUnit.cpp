/*
 * Keeps a company's texts and flags in two fixed arrays reached by index, with each access checked
 * against the array's size.
 */
#include "ClassSMOUnit.h"

TClassSMO::TClassSMO()
{
    SetVersion(QStringLiteral("TClassSMO"), QStringLiteral("1.0.0.1"), true, QString(), QStringLiteral("27.04.2011"));
    Clear();
}

TClassSMO::~TClassSMO() = default;

void TClassSMO::Assign(const TClassBaseOne* source)
{
    TClassBaseOne::Assign(source);
    // A source of another class stops here: the texts and flags keep their old values.
    auto* s = dynamic_cast<const TClassSMO*>(source);
    if (!s)
        return;
    FTexts = s->FTexts;
    FFlags = s->FFlags;
}

void TClassSMO::Clear()
{
    TClassBaseOne::Clear();
    for (QString& t : FTexts)
        t.clear();
    FFlags.fill(false);
}

QString TClassSMO::Text(int index) const
{
    return index >= 0 && index < TextCount ? FTexts[index] : QString();
}

void TClassSMO::SetText(int index, const QString& value)
{
    if (index >= 0 && index < TextCount)
        FTexts[index] = value;
}

bool TClassSMO::Flag(int index) const
{
    // The range tests come first, so FFlags is never read out of bounds: index 5 gives false.
    return index >= 0 && index < FlagCount && FFlags[index];
}

void TClassSMO::SetFlag(int index, bool value)
{
    if (index >= 0 && index < FlagCount)
        FFlags[index] = value;
}
