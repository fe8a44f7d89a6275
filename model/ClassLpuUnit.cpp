/*
 * Loads one institution by its number and holds the row as trimmed text, two flags and a date.
 * LoadByNpp picks a query by the current variant, runs it on the object's own connection and
 * copies the first row into the fields. The checks on the way there end in Fail, so a refused load
 * leaves a cleared object with the load message. A connection has to be set before loading; the
 * number and display methods then work on the fields alone.
 */
#include "ClassLpuUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "DataSetUnit.h"

namespace {
QString text(TDataSet* ds, const char* name)
{
    return ds->FieldByName(QString::fromLatin1(name)).AsString().trimmed();
}
} // namespace

TClassLpu::TClassLpu()
{
    SetVersion(QStringLiteral("TClassLpu"), QStringLiteral("1.0.0.6"), true, QString(),
               QStringLiteral("16.09.2010\\19.12.2012"));
    // Variant 0 joins the territory by the first five OKATO digits; a code
    // that does not start with five digits has no territory (rather than
    // failing the cast and with it the whole load).
    SQLTexts = {
        QStringLiteral("select l.npp,l.nppprev,l.nppprev2,l.name,l.nameshort,l.terrname_,l.okato,l.okpo,l.foms,"
                       "master,nor_pay, l.ogrn,l.addr,l.phone,coalesce(c.terr_id,0) terr_id,l.skor_mp,l.date_end "
                       "from lpu_v l left join terrokato_v c on c.okatosubtr=case when l.okato similar to "
                       "'[0-9]{5}%' then cast(substring(l.okato from 1 for 5) as integer) end where l.npp=:lpu"),
        QStringLiteral("select l.npp,l.nppprev,l.nppprev2,l.name,l.nameshort,null terrname_,l.okato,l.okpo,"
                       "l.fomc foms,master,nor_pay, l.ogrn,l.adress addr,l.phone,null terr_id,l.skor_mp,l.date_end "
                       "from lpu l where l.npp=:lpu"),
    };
    Clear();
}

TClassLpu::~TClassLpu() = default;

void TClassLpu::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassLpu*>(source);
    // A source of another type has only its base part copied; the fields below keep their values.
    if (!s)
        return;
    Npp = s->Npp;
    FNppAsRead = s->FNppAsRead;
    Name = s->Name;
    NameShort = s->NameShort;
    Okato = s->Okato;
    Ogrn = s->Ogrn;
    Okpo = s->Okpo;
    NppPrev = s->NppPrev;
    NppPrev2 = s->NppPrev2;
    TerrName = s->TerrName;
    TerrId = s->TerrId;
    Address = s->Address;
    Phone = s->Phone;
    IsFomsMember = s->IsFomsMember;
    IsFundHolder = s->IsFundHolder;
    DateEnd = s->DateEnd;
}

void TClassLpu::Clear()
{
    TClassBaseDB::Clear();
    Npp.clear();
    FNppAsRead.clear();
    Name.clear();
    NameShort.clear();
    Okato.clear();
    Ogrn.clear();
    Okpo.clear();
    NppPrev.clear();
    NppPrev2.clear();
    TerrName.clear();
    TerrId.clear();
    Address.clear();
    Phone.clear();
    IsFomsMember = false;
    IsFundHolder = false;
    DateEnd = QDate();
}

bool TClassLpu::Fail()
{
    // Clearing comes first so that it cannot remove the message added next.
    Clear();
    Errors().Add(LoadMessage());
    return false;
}

bool TClassLpu::LoadByNpp(int npp)
{
    return LoadByNpp(QString::number(npp));
}

bool TClassLpu::LoadByNpp(const QString& npp)
{
    // Everything but the digits 0 to 9 is dropped, so "12-3" asks for institution 123. A text
    // without digits, or a number too large for int, makes toInt fail.
    QString digits;
    for (QChar c : npp)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number <= 0 || !FConnection)
        return Fail();
    // A variant outside the list falls back to query 0 instead of indexing past the end.
    const int variant = (FQueryVariant >= 0 && FQueryVariant < SQLTexts.size()) ? FQueryVariant : 0;
    FConnection->SetSQL(SQLTexts.at(variant));
    FConnection->SetParamValue(number, QStringLiteral("lpu"));
    if (!FConnection->Execute())
        return Fail();
    TDataSet* ds = FConnection->DataSet();
    if (!ds)
        return Fail();
    ds->First();
    if (ds->Eof())
        return Fail();

    Clear();
    // Both queries give their columns the same names through aliases (fomc as foms, adress as
    // addr), so one block reads either. Variant 1 selects null for terrname_ and terr_id; variant
    // 0 gives terr_id 0 when no territory matches.
    FNppAsRead = text(ds, "npp");
    Npp = FNppAsRead.rightJustified(3, QLatin1Char('0'));
    NppPrev = text(ds, "nppprev");
    NppPrev2 = text(ds, "nppprev2");
    Name = text(ds, "name");
    NameShort = text(ds, "nameshort");
    TerrName = text(ds, "terrname_");
    Okato = text(ds, "okato");
    Okpo = text(ds, "okpo");
    IsFomsMember = text(ds, "foms") == QStringLiteral("1");
    IsFundHolder = text(ds, "master") == QStringLiteral("1");
    Ogrn = text(ds, "ogrn");
    Address = text(ds, "addr");
    Phone = text(ds, "phone");
    TerrId = text(ds, "terr_id");
    // A null date_end becomes an invalid QDate, the same state Clear leaves.
    const TField end = ds->FieldByName(QStringLiteral("date_end"));
    DateEnd = end.IsNull() ? QDate() : end.AsDate();
    FConnection->Close();
    if (Npp.isEmpty())
        return Fail();
    return true;
}

int TClassLpu::NppAsInteger() const
{
    // The conversion is decimal, so the padding does no harm: "005" gives 5. An empty Npp gives 0.
    return Npp.toInt();
}

QString TClassLpu::DisplayText() const
{
    if (IsEmpty())
        return QString();
    return Name + QStringLiteral(" (Код: ") + FNppAsRead + QStringLiteral(", ОКАТО: ") + Okato +
           QStringLiteral(", ОГРН: ") + Ogrn + QStringLiteral(")");
}
