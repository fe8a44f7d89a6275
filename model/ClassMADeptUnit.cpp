/*
 * Loads, checks and stores one department together with its institution. LoadByKey reads the
 * department row, then has the owned TClassLpu load the institution named in it, and succeeds only
 * when both are found. For storing, BuildSql chooses the statement and SqlParams supplies the
 * matching names and values; both give nothing for an incomplete department. MarkStored remembers
 * the code of the stored row, by which an UPDATE finds it after the code was edited.
 */
#include "ClassMADeptUnit.h"

#include "BoundStatementUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassLpuUnit.h"
#include "DataSetUnit.h"

// The institution is created before the body runs because Clear already uses it. Its query variant
// 1 reads the lpu table itself, without the territory join.
TClassMADept::TClassMADept() : FInstitution(new TClassLpu)
{
    SetVersion(QStringLiteral("TClassMADept"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.05.2015"));
    FInstitution->SetQueryVariant(1);
    Clear();
}

TClassMADept::~TClassMADept()
{
    delete FInstitution;
}

void TClassMADept::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassMADept*>(source);
    if (!s)
        return;
    // The contents are copied, not the pointer, since each object deletes its own institution.
    FInstitution->Assign(s->FInstitution);
    DeptId = s->DeptId;
    Name = s->Name;
    StoredDeptId = s->StoredDeptId;
}

void TClassMADept::Clear()
{
    TClassBaseDB::Clear();
    FInstitution->Clear();
    DeptId.clear();
    Name.clear();
    StoredDeptId.clear();
}

void TClassMADept::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    // The institution queries through its own connection; without one its LoadByNpp fails, and
    // LoadByKey with it.
    FInstitution->SetConnection(component);
}

bool TClassMADept::LoadByKey(int lpunpp, const QString& deptId)
{
    auto fail = [this, &deptId]() {
        Clear();
        DeptId = deptId;
        Errors().Add(LoadMessage());
        return false;
    };
    if (deptId.isEmpty() || !FConnection)
        return fail();
    FConnection->SetSQL(QStringLiteral("select * from ma_dept where lpunpp=:lpunpp and dept_id=:dept_id"));
    FConnection->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    FConnection->SetParamValue(deptId, QStringLiteral("dept_id"));
    if (!FConnection->Execute() || !FConnection->DataSet())
        return fail();
    TDataSet* ds = FConnection->DataSet();
    ds->First();
    if (ds->Eof())
        return fail();
    Clear();
    // The columns are taken into locals before Close, and DeptId and Name are set only once the
    // institution has loaded too.
    const QString npp = ds->FieldByName(QStringLiteral("lpunpp")).AsString();
    const QString id = ds->FieldByName(QStringLiteral("dept_id")).AsString().trimmed();
    const QString name = ds->FieldByName(QStringLiteral("name")).AsString().trimmed();
    FConnection->Close();
    if (!FInstitution->LoadByNpp(npp))
        return fail();
    DeptId = id;
    Name = name;
    return true;
}

bool TClassMADept::IsEmpty() const
{
    return FInstitution->IsEmpty() || DeptId.isEmpty() || Name.isEmpty();
}

bool TClassMADept::MarkStored()
{
    if (DeptId.isEmpty())
        return false;
    // A load leaves StoredDeptId empty, so this call must come before an UPDATE can be built. With
    // "12" marked and DeptId then changed to "15", the UPDATE looks for 12 and writes 15.
    StoredDeptId = DeptId;
    return true;
}

bool TClassMADept::Validate()
{
    ErrorList()->Clear();
    if (IsEmpty()) {
        Errors().Add(QStringLiteral("[CMN].[Не заполнены обязательные поля: ЛПУ, Код, Наим-е.]"));
        return false;
    }
    return true;
}

QString TClassMADept::BuildSql(const QString& kind) const
{
    if (IsEmpty())
        return QString();
    const QString k = kind.trimmed().toUpper();
    if (k == QStringLiteral("INSERT"))
        return QStringLiteral("insert into ma_dept (lpunpp,dept_id,name,dateins) values "
                              "(:lpunpp,:dept_id,:name,current_timestamp)");
    // The institution number stands in both the set and the where part, so an UPDATE can change
    // the code and the name but cannot move the row to another institution.
    if (k == QStringLiteral("UPDATE") && !StoredDeptId.isEmpty())
        return QStringLiteral("update ma_dept set lpunpp=:lpunpp,dept_id=:dept_id,name=:name,"
                              "dateoper=current_timestamp where lpunpp=:lpunpp and dept_id=:stored_dept_id");
    return QString();
}

void TClassMADept::SqlParams(const QString& kind, QStringList& names, QVariantList& values) const
{
    names.clear();
    values.clear();
    // BuildSql decides here as well, so the lists stay empty whenever there is no statement to
    // bind them to.
    if (BuildSql(kind).isEmpty())
        return;
    names << QStringLiteral("lpunpp") << QStringLiteral("dept_id") << QStringLiteral("name");
    values << FInstitution->NppAsInteger() << DeptId << Name;
    if (kind.trimmed().toUpper() == QStringLiteral("UPDATE")) {
        names << QStringLiteral("stored_dept_id");
        values << StoredDeptId;
    }
}

void TClassMADept::BindSqlParameters(TClassConnectionBase* connection, const QString& kind) const
{
    BindStatement(*this, connection, kind);
}

bool TClassMADept::ExecuteSql(const QString& kind)
{
    return ExecuteStatement(*this, FConnection, kind, Errors());
}

QString TClassMADept::DisplayText() const
{
    if (!IsEmpty())
        return QStringLiteral("[") + DeptId + QStringLiteral("] ") + Name + QStringLiteral(". ");
    // Reached with a code but without an institution or a name, which is the state a failed
    // LoadByKey leaves.
    if (!DeptId.isEmpty())
        return QStringLiteral("[") + DeptId + QStringLiteral("] !!!Не найдено в справочнике!!!");
    return QString();
}
