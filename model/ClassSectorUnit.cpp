/*
 * Holds one sector with its institution, type, doctor, department and address holder, loads it
 * from ma_sector, checks it and supplies the statements that save it. A load copies the row into
 * locals, closes the query and only then lets the owned objects load themselves over the same
 * connection. IsEmpty decides whether the sector is complete enough to be marked, saved or
 * displayed. An update also needs MarkStored to have recorded the GUID of the existing row, which
 * loading does not do. Failed loads leave an empty sector and one message.
 */
#include "ClassSectorUnit.h"

#include "BoundStatementUnit.h"
#include "ClassCFDateUnit.h"
#include "ClassCFStringUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassMADoctorUnit.h"
#include "ClassSectorItemUnit.h"
#include "ClassSectorTypeUnit.h"
#include "DataSetUnit.h"

namespace {
// The columns a row must have before it is read. The statements use "select *", so the list is
// checked against the result; a field read in FillFromCurrentRow has to be listed here too.
const char* const kColumns[] = {"guid",      "lpunpp",     "idsect",  "namesect", "sectype_id", "defsect", "atp",
                                "numexport", "dateexport", "dateins", "dateoper", "oper_id",    "doct_ss", "dept_id"};

// An invalid QVariant stands for SQL null, so optional texts are stored as null and not as an
// empty string.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString dateText(const TField& f)
{
    if (f.IsNull())
        return QString();
    const QDate d = f.AsDate();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
} // namespace

TClassSector::TClassSector()
    : FInstitution(new TClassLpu),
      FSectorType(new TClassSectorType),
      FDoctor(new TClassMADoctor),
      FDepartment(new TClassMADept),
      FItem(new TClassSectorItem)
{
    SetVersion(QStringLiteral("TClassSector"), QStringLiteral("1.0.0.12"), true, QString(),
               QStringLiteral("14.11.2011\\06.06.2016"));
    SQLTexts = {QStringLiteral("select * from ma_sector t where t.guid=:guid"),
                QStringLiteral("select * from ma_sector where lpunpp=:lpunpp and sectype_id=:sectype_id and "
                               "idsect=:idsect")};
    FInstitution->SetQueryVariant(1);
    ApplyPrefixes();
    Clear();
}

TClassSector::~TClassSector()
{
    delete FItem;
    delete FDepartment;
    delete FDoctor;
    delete FSectorType;
    delete FInstitution;
}

// The prefixes tell a doctor's messages from a department's.
void TClassSector::ApplyPrefixes()
{
    FDoctor->ErrorList()->SetGroupPrefix(QStringLiteral("[DOCT]."));
    FDepartment->ErrorList()->SetGroupPrefix(QStringLiteral("[DEPT]."));
}

void TClassSector::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassSector*>(source);
    if (!s)
        return;
    FGuid = s->FGuid;
    FInstitution->Assign(s->FInstitution);
    FSectorType->Assign(s->FSectorType);
    FDoctor->Assign(s->FDoctor);
    FDepartment->Assign(s->FDepartment);
    FItem->Assign(s->FItem);
    // Set again after the owned objects were copied, so the prefixes hold whatever their Assign
    // takes over.
    ApplyPrefixes();
    Number = s->Number;
    Name = s->Name;
    Description = s->Description;
    AgeCategory = s->AgeCategory;
    ExportCount = s->ExportCount;
    FExportDate = s->FExportDate;
    InsertDate = s->InsertDate;
    ChangeDate = s->ChangeDate;
    OperatorId = s->OperatorId;
    // The stored identity is copied too, so a copy of a marked sector can build the update of the
    // same row.
    StoredGuid = s->StoredGuid;
    StoredTypeId = s->StoredTypeId;
    StoredNumber = s->StoredNumber;
}

void TClassSector::Clear()
{
    TClassBaseDB::Clear();
    FGuid.clear();
    FInstitution->Clear();
    FSectorType->Clear();
    FDoctor->Clear();
    FDepartment->Clear();
    FItem->Clear();
    Number = 0;
    Name.clear();
    Description.clear();
    // -1 means unknown, since 0 is a real age category (adults). In ExportCount it likewise stands
    // for a null column, while InitNew starts a new sector at 0.
    AgeCategory = -1;
    ExportCount = -1;
    FExportDate = QDateTime();
    InsertDate.clear();
    ChangeDate.clear();
    OperatorId.clear();
    StoredGuid.clear();
    StoredTypeId.clear();
    StoredNumber = 0;
}

void TClassSector::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    FInstitution->SetConnection(component);
    FItem->SetConnection(component);
    FSectorType->SetConnection(component);
    FDoctor->SetConnection(component);
    FDepartment->SetConnection(component);
}

void TClassSector::SetQueryVariant(int variant)
{
    // The variant is not passed on; the institution keeps the one given in the constructor.
    TClassBaseDB::SetQueryVariant(variant);
}

void TClassSector::InitNew()
{
    Clear();
    // The GUID alone does not make the sector complete: IsEmpty stays true until institution,
    // type, number, name and age category are set.
    FGuid = TClassCFString::NewGuid();
    ExportCount = 0;
}

bool TClassSector::SetGuid(const QString& guid)
{
    const QString g = guid.trimmed();
    // Empty text is accepted and removes the GUID, so a caller that needs one must test FGuid as
    // well, as FillFromCurrentRow does.
    if (g.isEmpty() || TClassCFString::IsGuid(g)) {
        FGuid = g;
        return true;
    }
    FGuid.clear();
    Errors().Add(QStringLiteral("Некорректный GUID участка: ") + g.left(60));
    return false;
}

QString TClassSector::ExportDate() const
{
    return FExportDate.isValid() ? FExportDate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool TClassSector::SetExportDateText(const QString& text)
{
    // Reset first, so text that cannot be parsed leaves no date rather than the previous one.
    // Blank text is the regular way to remove the date.
    FExportDate = QDateTime();
    if (text.trimmed().isEmpty())
        return true;
    QDateTime value;
    if (!TClassCFDate::ParseDateTime(text, value))
        return false;
    FExportDate = value;
    return true;
}

bool TClassSector::Fail()
{
    Clear();
    Errors().Add(LoadMessage());
    return false;
}

bool TClassSector::LoadByGuid(const QString& guid)
{
    // 38 characters are the 36 of a hyphenated GUID plus two braces. The text is not trimmed here,
    // unlike in SetGuid, so one extra space makes the load fail.
    if (guid.size() != 38 || !TClassCFString::IsGuid(guid) || !FConnection)
        return Fail();
    FConnection->SetSQL(SQLTexts.at(0));
    FConnection->SetParamValue(guid, QStringLiteral("guid"));
    return FillFromCurrentRow();
}

bool TClassSector::LoadByKey(int lpunpp, int sectypeId, int idsect)
{
    // Number 0 may be looked up, although IsEmpty counts a sector numbered 0 as incomplete.
    if (lpunpp < 1 || sectypeId < 1 || idsect < 0 || !FConnection)
        return Fail();
    FConnection->SetSQL(SQLTexts.at(1));
    FConnection->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    FConnection->SetParamValue(sectypeId, QStringLiteral("sectype_id"));
    FConnection->SetParamValue(idsect, QStringLiteral("idsect"));
    return FillFromCurrentRow();
}

// Runs the statement set up by the caller and fills the sector from its first row.
bool TClassSector::FillFromCurrentRow()
{
    if (!FConnection->Execute() || !FConnection->DataSet())
        return Fail();
    TDataSet* ds = FConnection->DataSet();
    ds->First();
    if (ds->Eof())
        return Fail();
    for (const char* c : kColumns)
        if (ds->FieldIndex(QString::fromLatin1(c)) < 0)
            return Fail();

    auto field = [ds](const char* name) { return ds->FieldByName(QString::fromLatin1(name)); };
    // Everything is read into locals before Close, because the data set belongs to the connection
    // that the institution, type, doctor and department use next for their own queries.
    const QString guid = field("guid").AsString().trimmed();
    const QString npp = field("lpunpp").AsString().trimmed();
    const int number = field("idsect").AsInteger();
    const QString name = field("namesect").AsString().trimmed();
    const QString typeId = field("sectype_id").AsString().trimmed();
    const QString description = field("defsect").AsString().trimmed();
    const TField atp = field("atp");
    const int ageCategory = atp.IsNull() ? -1 : atp.AsInteger();
    const TField numexport = field("numexport");
    const int exportCount = numexport.IsNull() ? -1 : numexport.AsInteger();
    const TField dateexport = field("dateexport");
    const QDateTime exportDate = dateexport.IsNull() ? QDateTime() : dateexport.AsDateTime();
    const QString insertDate = dateText(field("dateins"));
    const QString changeDate = dateText(field("dateoper"));
    const QString operatorId = field("oper_id").AsString().trimmed();
    const QString doctorSnils = field("doct_ss").AsString().trimmed();
    const QString deptId = field("dept_id").AsString().trimmed();
    FConnection->Close();

    // Cleared only after the row was read, so no value of an earlier sector survives, the stored
    // identity included.
    Clear();
    if (!SetGuid(guid) || FGuid.isEmpty())
        return Fail();
    // The institution comes before the doctor and department, whose lookups below use its number
    // as part of their key. A missing institution or type fails the whole load.
    if (!FInstitution->LoadByNpp(npp))
        return Fail();
    Number = number;
    Name = name;
    if (!FSectorType->LoadById(typeId))
        return Fail();
    Description = description;
    AgeCategory = ageCategory;
    ExportCount = exportCount;
    FExportDate = exportDate;
    InsertDate = insertDate;
    ChangeDate = changeDate;
    OperatorId = operatorId;
    // A doctor or department missing from its register leaves its own message
    // (with its prefix) and an empty object; the sector itself is loaded.
    if (!doctorSnils.isEmpty())
        FDoctor->LoadByKey(FInstitution->NppAsInteger(), doctorSnils);
    if (!deptId.isEmpty())
        FDepartment->LoadByKey(FInstitution->NppAsInteger(), deptId);
    // True means the row was read, not that the sector is complete: a null atp gives AgeCategory
    // -1, and IsEmpty is then still true.
    return true;
}

bool TClassSector::IsEmpty() const
{
    // The doctor and department are not tested, so a sector without them can be saved and
    // displayed; only Validate reports their absence.
    return FGuid.isEmpty() || FInstitution->IsEmpty() || FSectorType->IsEmpty() || Number < 1 || AgeCategory < 0 ||
           Name.isEmpty();
}

bool TClassSector::MarkStored()
{
    // The old mark goes first, so an incomplete sector ends up with none and BuildSql gives no
    // update for it. Call this after a load and before editing: StoredGuid must be the GUID the
    // row has in the table.
    StoredGuid.clear();
    StoredTypeId.clear();
    StoredNumber = 0;
    if (IsEmpty())
        return false;
    StoredGuid = FGuid;
    StoredTypeId = FSectorType->TypeId;
    StoredNumber = Number;
    return true;
}

bool TClassSector::Validate()
{
    // The rules are tested independently, so one cause can give several messages: an age category
    // of -1 makes IsEmpty true and yields both C1 and C5.
    ErrorList()->Clear();
    if (IsEmpty())
        ErrorList()->AddCoded(QStringLiteral("C1"),
                              QStringLiteral("Не заполнены обязательные поля: ЛПУ, тип\\номер участка или наим-е."));
    if (FSectorType->IsForbidden())
        ErrorList()->AddCoded(QStringLiteral("C2"), QStringLiteral("Данный тип участка запрещен для внесения."));
    if (FDoctor->IsEmpty())
        ErrorList()->AddCoded(QStringLiteral("C3"), QStringLiteral("Не указан участковый врач."));
    if (FDepartment->IsEmpty())
        ErrorList()->AddCoded(QStringLiteral("C4"), QStringLiteral("Не указано подразделение ЛПУ."));
    if (AgeCategory == -1)
        ErrorList()->AddCoded(QStringLiteral("C5"), QStringLiteral("Неизвестная возрастная категория участка."));
    const QString type = FSectorType->TypeId;
    // Type 1 goes only with category 0 (adults) and type 2 only with category 1 (children). Type 2
    // with category 2 gives C6, while type 3 with category 2 passes.
    if ((type == QStringLiteral("2") && (AgeCategory == 0 || AgeCategory == 2)) ||
        (type == QStringLiteral("1") && (AgeCategory == 1 || AgeCategory == 2)))
        ErrorList()->AddCoded(QStringLiteral("C6"),
                              QStringLiteral("Несовместимые тип и возрастная категория участка."));
    return Errors().IsEmpty();
}

QString TClassSector::BuildSql(const QString& kind) const
{
    if (IsEmpty())
        return QString();
    // The kind is matched without regard to case or outer spaces. An empty result means refusal:
    // an incomplete sector, an unknown kind, or an update without a stored GUID.
    const QString k = kind.trimmed().toUpper();
    if (k == QStringLiteral("INSERT"))
        return QStringLiteral(
            "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,defsect,numexport,dateexport,dateins,"
            "dateoper,oper_id,doct_ss,dept_id) values (:guid,:lpunpp,:idsect,:namesect,:sectype_id,:atp,:defsect,"
            ":numexport,:dateexport,current_timestamp,current_timestamp,:oper_id,:doct_ss,:dept_id)");
    // The row is addressed by the stored GUID as a bound value as well.
    if (k == QStringLiteral("UPDATE") && !StoredGuid.isEmpty())
        return QStringLiteral(
            "update ma_sector set guid=:guid,lpunpp=:lpunpp,idsect=:idsect,namesect=:namesect,sectype_id=:sectype_id,"
            "atp=:atp ,defsect=:defsect,numexport=:numexport,dateexport=:dateexport,dateoper=current_timestamp,"
            "oper_id=:oper_id ,doct_ss=:doct_ss,dept_id=:dept_id where guid=:stored_guid");
    return QString();
}

void TClassSector::SqlParams(const QString& kind, QStringList& names, QVariantList& values) const
{
    names.clear();
    values.clear();
    // Both lists stay empty when there is no statement, so parameters are never given without a
    // text to bind them to.
    if (BuildSql(kind).isEmpty())
        return;
    names << QStringLiteral("guid") << QStringLiteral("lpunpp") << QStringLiteral("idsect")
          << QStringLiteral("namesect") << QStringLiteral("sectype_id") << QStringLiteral("atp")
          << QStringLiteral("numexport") << QStringLiteral("defsect") << QStringLiteral("dateexport")
          << QStringLiteral("oper_id") << QStringLiteral("doct_ss") << QStringLiteral("dept_id");
    // Values pair with the names above by position, so both lists must change together. Their
    // order differs from the SQL text, where numexport follows defsect, because parameters are
    // matched by name.
    values << FGuid.trimmed().toUpper() << FInstitution->NppAsInteger() << Number << Name
           << FSectorType->TypeIdAsInteger() << AgeCategory << ExportCount << textOrNull(Description)
           << (FExportDate.isValid() ? QVariant(FExportDate) : QVariant()) << textOrNull(OperatorId)
           << (FDoctor->IsEmpty() ? QVariant() : QVariant(FDoctor->Snils().trimmed()))
           << (FDepartment->IsEmpty() ? QVariant() : QVariant(FDepartment->DeptId));
    // The insert text has no :stored_guid, so this thirteenth parameter is added for the update
    // alone. It is bound as it was marked, without the upper-casing applied to the new GUID.
    if (kind.trimmed().toUpper() == QStringLiteral("UPDATE")) {
        names << QStringLiteral("stored_guid");
        values << StoredGuid;
    }
}

void TClassSector::BindSqlParameters(TClassConnectionBase* connection, const QString& kind) const
{
    BindStatement(*this, connection, kind);
}

bool TClassSector::ExecuteSql(const QString& kind)
{
    // Passes this sector's own error list, so messages of a failed statement can be read from its
    // Errors().
    return ExecuteStatement(*this, FConnection, kind, Errors());
}

QString TClassSector::AgeCategoryName(int atp, bool longForm)
{
    switch (atp) {
    case 0: return longForm ? QStringLiteral("Взрослые") : QStringLiteral("Взр");
    case 1: return longForm ? QStringLiteral("Дети") : QStringLiteral("Дет");
    case 2: return longForm ? QStringLiteral("Взрослые и дети") : QStringLiteral("Взр и дет");
    // Also reached by -1, the value of a sector whose category is not set.
    default: return QStringLiteral("Ошибка!!!");
    }
}

QString TClassSector::AgeCategoryText(bool longForm) const
{
    return AgeCategoryName(AgeCategory, longForm);
}

QString TClassSector::DisplayText(int form) const
{
    if (IsEmpty())
        return QString();
    // Form 0 takes the full type name, other forms the short one, and form 2 also drops the
    // sector's name. Number 5 of type "Тер", named "Север", for adults gives "[Тер №5] Север. (ВК:
    // Взр)" in form 1 and "[Тер №5] (ВК: Взр)" in form 2.
    const QString type = form == 0 ? FSectorType->Name : FSectorType->ShortName;
    const QString head =
        QStringLiteral("[") + type + QStringLiteral(" №") + QString::number(Number) + QStringLiteral("] ");
    const QString age = QStringLiteral("(ВК: ") + AgeCategoryText(false) + QStringLiteral(")");
    if (form == 2)
        return head + age;
    return head + Name + QStringLiteral(". ") + age;
}
