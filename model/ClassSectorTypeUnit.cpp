/*
 * Fills a sector type either from its database row or from a built-in table, by an id given as
 * text. Both ways turn the text into a number first, and both end a failure in the same helper,
 * which leaves an empty object and one message. Loading by id needs a connection; the built-in
 * table does not.
 */
#include "ClassSectorTypeUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "DataSetUnit.h"

namespace {
struct TBuiltInType {
    const char* Name;
    const char* ShortName;
};

// The position is the id less one, so the order must not change: id 1 reads entry 0.
const TBuiltInType kBuiltIn[] = {
    {"Терапевтический", "Тер"},
    {"Педиатрический", "Пед"},
    {"Врач общей практики", "ВОП"},
    {"Семейный врач", "Сем вр"},
    {"Комплексный терапевтический участок", "Компл уч"},
    {"Участок в другой ЛПУ", "Уч др ЛПУ"},
};

// Text that is not wholly a number gives 0, which both callers refuse: " 3 " gives 3, "3a" gives
// 0.
int asInteger(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

TClassSectorType::TClassSectorType()
{
    SetVersion(QStringLiteral("TClassSectorType"), QStringLiteral("1.0.0.3"), true, QString(),
               QStringLiteral("14.11.2011\\06.06.2016"));
    SQLTexts = {QStringLiteral("select sectype_id,name,nameshort from ma_sectype t where t.sectype_id=:sectype_id")};
    ForbiddenTypes = {QStringLiteral("6")};
    Clear();
}

TClassSectorType::~TClassSectorType() = default;

void TClassSectorType::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassSectorType*>(source);
    if (!s)
        return;
    TypeId = s->TypeId;
    Name = s->Name;
    ShortName = s->ShortName;
    ForbiddenTypes = s->ForbiddenTypes;
}

void TClassSectorType::Clear()
{
    TClassBaseDB::Clear();
    TypeId.clear();
    Name.clear();
    ShortName.clear();
}

bool TClassSectorType::Fail()
{
    Clear();
    // Added after Clear, so the message stays whatever Clear empties.
    Errors().Add(LoadMessage());
    return false;
}

bool TClassSectorType::LoadById(const QString& id)
{
    const int number = asInteger(id);
    if (number == 0 || !FConnection)
        return Fail();
    FConnection->SetSQL(SQLTexts.value(0));
    FConnection->SetParamValue(number, QStringLiteral("sectype_id"));
    if (!FConnection->Execute() || !FConnection->DataSet())
        return Fail();
    TDataSet* ds = FConnection->DataSet();
    ds->First();
    if (ds->Eof())
        return Fail();
    Clear();
    TypeId = ds->FieldByName(QStringLiteral("sectype_id")).AsString().trimmed();
    Name = ds->FieldByName(QStringLiteral("name")).AsString().trimmed();
    ShortName = ds->FieldByName(QStringLiteral("nameshort")).AsString().trimmed();
    FConnection->Close();
    if (TypeId.isEmpty())
        return Fail();
    return true;
}

bool TClassSectorType::SetBuiltIn(const QString& id)
{
    const int number = asInteger(id);
    if (number < 1 || number > 6)
        return Fail();
    Clear();
    // Writing the number back normalises the text: "06" becomes "6" and so matches ForbiddenTypes,
    // which is compared as text.
    TypeId = QString::number(number);
    Name = QString::fromUtf8(kBuiltIn[number - 1].Name);
    ShortName = QString::fromUtf8(kBuiltIn[number - 1].ShortName);
    return true;
}
