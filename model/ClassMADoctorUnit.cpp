/*
 * Loads, validates and stores one doctor, adding an institution, a qualification and a stored key
 * to the inherited personal data. LoadByKey reads the doctor row and then loads the institution it
 * names; if either is missing, the whole object is cleared. IsEmpty guards validation, statement
 * building and display, so an incomplete doctor gets no SQL and no text. MarkStored keeps the
 * SNILS of the stored row, which an UPDATE needs to find it.
 */
#include "ClassMADoctorUnit.h"

#include "BoundStatementUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassLpuUnit.h"
#include "DataSetUnit.h"

TClassMADoctor::TClassMADoctor() : FInstitution(new TClassLpu)
{
    SetVersion(QStringLiteral("TClassMADoctor"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("30.05.2015\\04.06.2015"));
    FInstitution->SetQueryVariant(1);
    Clear();
}

TClassMADoctor::~TClassMADoctor()
{
    delete FInstitution;
}

void TClassMADoctor::Assign(const TClassBaseOne* source)
{
    TClassHumanBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassMADoctor*>(source);
    if (!s)
        return;
    // Copying the contents keeps each object the sole owner of the institution it deletes.
    FInstitution->Assign(s->FInstitution);
    Qualification = s->Qualification;
    StoredSnils = s->StoredSnils;
}

void TClassMADoctor::Clear()
{
    TClassHumanBaseDB::Clear();
    FInstitution->Clear();
    // Here -1 stands for no qualification; IsEmpty treats 0 the same way.
    Qualification = -1;
    StoredSnils.clear();
}

void TClassMADoctor::SetConnection(TComponent* component)
{
    TClassHumanBaseDB::SetConnection(component);
    FInstitution->SetConnection(component);
}

bool TClassMADoctor::Fail()
{
    Clear();
    Errors().Add(LoadMessage());
    return false;
}

bool TClassMADoctor::LoadByKey(int lpunpp, const QString& snils)
{
    // The length is checked on the text as given, so the laid-out form XXX-XXX-XXX XX, with 14
    // characters, is refused.
    if (snils.size() != 11 || !FConnection)
        return Fail();
    FConnection->SetSQL(QStringLiteral("select * from ma_doct where lpunpp=:lpunpp and ss=:ss"));
    FConnection->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    FConnection->SetParamValue(snils, QStringLiteral("ss"));
    if (!FConnection->Execute() || !FConnection->DataSet())
        return Fail();
    TDataSet* ds = FConnection->DataSet();
    ds->First();
    if (ds->Eof())
        return Fail();
    // This also empties StoredSnils, so MarkStored has to follow a load before an UPDATE can be
    // built.
    Clear();
    const QString npp = ds->FieldByName(QStringLiteral("lpunpp")).AsString();
    const QString ss = ds->FieldByName(QStringLiteral("ss")).AsString().trimmed();
    const QString fam = ds->FieldByName(QStringLiteral("fam")).AsString().trimmed();
    const QString im = ds->FieldByName(QStringLiteral("im")).AsString().trimmed();
    const QString ot = ds->FieldByName(QStringLiteral("ot")).AsString().trimmed();
    const TField dr = ds->FieldByName(QStringLiteral("dr"));
    // A null birth date or kval does not stop the load, but IsEmpty then reports the doctor as
    // incomplete.
    const QDate birth = dr.IsNull() ? QDate() : dr.AsDate();
    const TField kval = ds->FieldByName(QStringLiteral("kval"));
    const int qualification = kval.IsNull() ? -1 : kval.AsInteger();
    FConnection->Close();

    if (!FInstitution->LoadByNpp(npp))
        return Fail();
    // The values go through the setters, so with NormalizeInput the object may hold a text that
    // differs from the row.
    SetSnils(ss);
    SetSurname(fam);
    SetFirstName(im);
    SetPatronymic(ot);
    SetBirthDate(birth);
    Qualification = qualification;
    return true;
}

bool TClassMADoctor::IsEmpty() const
{
    // A missing first name or patronymic does not make the doctor empty.
    return FInstitution->IsEmpty() || Snils().isEmpty() || Surname().isEmpty() || BirthDateIsEmpty() ||
           Qualification < 1;
}

bool TClassMADoctor::MarkStored()
{
    if (Snils().isEmpty())
        return false;
    // If the SNILS is corrected after this call, the UPDATE still searches by the old one and
    // writes the new one.
    StoredSnils = Snils();
    return true;
}

bool TClassMADoctor::Validate()
{
    ErrorList()->Clear();
    if (IsEmpty()) {
        Errors().Add(QStringLiteral("[CMN].[Не заполнены обязательные поля: ЛПУ, ФИО, ДР, квалиф-я.]"));
        return false;
    }
    // Passing false keeps the messages of the earlier checks, so one call reports every problem
    // found.
    ValidateSnils(false);
    ValidateNames(false, QStringLiteral("[W_EMPTY][FIO_SHORT]"));
    ValidateBirthDate(false, true);
    // A birth date after today gives -1 and so counts as under 18 too. The -2 of an empty date
    // cannot occur here, because IsEmpty has already returned.
    if (AgeYears() < 18)
        AddGroupCoded(QStringLiteral("[DR]."), QStringLiteral("CL1"), QStringLiteral("Указан возраст врача <18 лет."));
    return Errors().IsEmpty();
}

QString TClassMADoctor::BuildSql(const QString& kind) const
{
    if (IsEmpty())
        return QString();
    const QString k = kind.trimmed().toUpper();
    if (k == QStringLiteral("INSERT"))
        return QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) values "
                              "(:lpunpp,:ss,:fam,:im,:ot,:dr,:kval,current_timestamp)");
    if (k == QStringLiteral("UPDATE") && !StoredSnils.isEmpty())
        return QStringLiteral("update ma_doct set lpunpp=:lpunpp,ss=:ss,fam=:fam,im=:im,ot=:ot,dr=:dr,kval=:kval,"
                              "dateoper=current_timestamp where lpunpp=:lpunpp and ss=:stored_ss");
    return QString();
}

void TClassMADoctor::SqlParams(const QString& kind, QStringList& names, QVariantList& values) const
{
    names.clear();
    values.clear();
    if (BuildSql(kind).isEmpty())
        return;
    // Names and values pair up by position: a new column needs its value at the same place in the
    // list below and its placeholder in both statements of BuildSql.
    names << QStringLiteral("lpunpp") << QStringLiteral("ss") << QStringLiteral("fam") << QStringLiteral("im")
          << QStringLiteral("ot") << QStringLiteral("dr") << QStringLiteral("kval");
    values << FInstitution->NppAsInteger() << Snils().trimmed().toUpper() << Surname() << FirstName() << Patronymic()
           << BirthDateValue() << Qualification;
    if (kind.trimmed().toUpper() == QStringLiteral("UPDATE")) {
        names << QStringLiteral("stored_ss");
        values << StoredSnils;
    }
}

void TClassMADoctor::BindSqlParameters(TClassConnectionBase* connection, const QString& kind) const
{
    BindStatement(*this, connection, kind);
}

bool TClassMADoctor::ExecuteSql(const QString& kind)
{
    return ExecuteStatement(*this, FConnection, kind, Errors());
}

QString TClassMADoctor::DisplayText() const
{
    if (IsEmpty())
        return QString();
    const QString text = Surname() + QLatin1Char(' ') + FirstName().left(1) + QLatin1Char(' ') + Patronymic().left(1);
    // Trimming removes the blank left by a missing patronymic: "ПЕТРОВА А " becomes "ПЕТРОВА А"
    // before the SNILS is added.
    return text.trimmed() + QStringLiteral(" [") + Snils() + QStringLiteral("].");
}
