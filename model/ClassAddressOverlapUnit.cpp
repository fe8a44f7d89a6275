#include "ClassAddressOverlapUnit.h"

namespace {
const QString kNoStreet = QStringLiteral("0000");

QString code15(const QString& cityId, const QString& streetId)
{
    return cityId + streetId;
}

QString pairKey(const QString& a, const QString& b)
{
    return a < b ? a + QLatin1Char('|') + b : b + QLatin1Char('|') + a;
}

// The main street of a street row's city_idm / street_idm, or empty.
QString mainCode(const QString& cityIdm, const QString& streetIdm)
{
    const QString c = cityIdm.trimmed();
    const QString s = streetIdm.trimmed();
    if (c.size() == 15 && s.isEmpty())
        return c.mid(11, 4) == kNoStreet ? QString() : c;
    if (c.size() == 11 && s.size() == 4 && s != kNoStreet)
        return c + s;
    return QString();
}
} // namespace

TClassAddressOverlap::TClassAddressOverlap()
{
    SetVersion(QStringLiteral("TClassAddressOverlap"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.12.2026\\30.12.2026"));
}

TClassAddressOverlap::~TClassAddressOverlap() = default;

bool TClassAddressOverlap::Clash(const TAddressKey& a, const TAddressKey& b, bool sameStreet)
{
    if (a.CityId == b.CityId && (a.WholeSettlement() || b.WholeSettlement()))
        return true;
    if (!sameStreet)
        return false;
    if (a.House == 0 || b.House == 0)
        return true;
    return a.House == b.House && a.IndHouse == b.IndHouse;
}

bool TClassAddressOverlap::Clash(const TAddressKey& a, const TAddressKey& b)
{
    return Clash(a, b, a.CityId == b.CityId && a.StreetId == b.StreetId);
}

void TClassAddressOverlap::Reset()
{
    FRows.clear();
    FLoaded.clear();
    FAliasPairs.clear();
}

bool TClassAddressOverlap::SameStreet(const TAddressKey& a, const TAddressKey& b) const
{
    if (a.CityId == b.CityId && a.StreetId == b.StreetId)
        return true;
    if (a.StreetId == kNoStreet || b.StreetId == kNoStreet)
        return false;
    return FAliasPairs.contains(pairKey(code15(a.CityId, a.StreetId), code15(b.CityId, b.StreetId)));
}

QList<TOverlapRow> TClassAddressOverlap::Clashes(const TAddressKey& entry) const
{
    QList<TOverlapRow> result;
    for (const TOverlapRow& row : FRows)
        if (Clash(row.Key, entry, SameStreet(row.Key, entry)))
            result << row;
    return result;
}

// The streets that count as the given one: its main street and the other
// aliases of either (the same relation the procedure comparestreet decides).
bool TClassAddressOverlap::LoadAliases(const QString& cityId, const QString& streetId,
                                       QList<QPair<QString, QString>>& streets)
{
    streets.clear();
    TClassConnectionBase* c = Connection();
    const QString own = code15(cityId, streetId);
    QString main;
    ++FQueryCount;
    if (!c->ExecuteWithParams(QStringLiteral("select city_idm, street_idm from street where city_id=:city_id and "
                                             "street_id=:street_id"),
                              {cityId, streetId}, {QStringLiteral("city_id"), QStringLiteral("street_id")})) {
        Errors().AddAll(c->Errors().Messages);
        c->Close();
        return false;
    }
    if (TDataSet* ds = c->DataSet()) {
        ds->First();
        if (!ds->IsEmpty())
            main = mainCode(ds->FieldByName(QStringLiteral("city_idm")).AsString(),
                            ds->FieldByName(QStringLiteral("street_idm")).AsString());
    }
    c->Close();

    QSet<QString> codes;
    QStringList mains{own};
    if (!main.isEmpty() && main != own) {
        codes.insert(main);
        mains << main;
    }
    for (const QString& m : mains) {
        ++FQueryCount;
        const bool ok = c->ExecuteWithParams(
            QStringLiteral("select city_id, street_id from street where (city_idm=:mc and street_idm=:ms) or "
                           "(city_idm=:mcs and coalesce(street_idm,'')='')"),
            {m.left(11), m.mid(11), m}, {QStringLiteral("mc"), QStringLiteral("ms"), QStringLiteral("mcs")});
        if (!ok) {
            Errors().AddAll(c->Errors().Messages);
            c->Close();
            return false;
        }
        if (TDataSet* ds = c->DataSet()) {
            for (ds->First(); !ds->Eof(); ds->Next())
                codes.insert(ds->FieldByName(QStringLiteral("city_id")).AsString().trimmed() +
                             ds->FieldByName(QStringLiteral("street_id")).AsString().trimmed());
        }
        c->Close();
    }
    codes.remove(own);
    for (const QString& code : std::as_const(codes)) {
        if (code.size() != 15)
            continue;
        FAliasPairs.insert(pairKey(own, code));
        streets.append({code.left(11), code.mid(11)});
    }
    return true;
}

bool TClassAddressOverlap::Load(int lpunpp, int atp, const QString& guid, const QString& cityId,
                                const QString& streetId)
{
    TClassConnectionBase* c = Connection();
    if (!c) {
        ErrorList()->AddCoded(QStringLiteral("C1"), QStringLiteral("Нет соединения с базой данных."));
        return false;
    }
    const QString locality = cityId + QLatin1Char('|') + streetId;
    if (FLoaded.contains(locality))
        return true;

    QList<QPair<QString, QString>> aliases;
    const bool wholeSettlement = streetId == kNoStreet;
    if (!wholeSettlement && !LoadAliases(cityId, streetId, aliases))
        return false;

    QStringList names{QStringLiteral("lpunpp"), QStringLiteral("atp"), QStringLiteral("guid"),
                      QStringLiteral("city_id")};
    QVariantList values{lpunpp, atp, guid, cityId};
    QStringList branches;
    if (wholeSettlement) {
        branches << QStringLiteral("(sa.lpunpp=:lpunpp and sa.city_id=:city_id)");
    } else {
        names << QStringLiteral("street_id");
        values << streetId;
        branches << QStringLiteral("(sa.lpunpp=:lpunpp and sa.city_id=:city_id and sa.street_id=:street_id)")
                 << QStringLiteral("(sa.lpunpp=:lpunpp and sa.city_id=:city_id and sa.street_id='0000' and "
                                   "sa.house=0)");
        for (int i = 0; i < aliases.size(); ++i) {
            const QString cn = QStringLiteral("ac%1").arg(i + 1);
            const QString sn = QStringLiteral("as%1").arg(i + 1);
            names << cn << sn;
            values << aliases.at(i).first << aliases.at(i).second;
            branches << QStringLiteral("(sa.lpunpp=:lpunpp and sa.city_id=:%1 and sa.street_id=:%2)").arg(cn, sn);
        }
    }
    const QString sql =
        QStringLiteral("select sa.guid, s.idsect, s.sectype_id, sa.city_id, sa.street_id, sa.house, sa.ind_house "
                       "from ma_addr sa join ma_sector s on s.guid=sa.guid "
                       "where s.lpunpp=:lpunpp and s.atp=:atp and sa.guid<>:guid and (") +
        branches.join(QStringLiteral(" or ")) + QLatin1Char(')');
    ++FQueryCount;
    if (!c->ExecuteWithParams(sql, values, names)) {
        Errors().AddAll(c->Errors().Messages);
        c->Close();
        return false;
    }
    if (TDataSet* ds = c->DataSet()) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TOverlapRow row;
            row.Guid = ds->FieldByName(QStringLiteral("guid")).AsString();
            row.SectorNumber = ds->FieldByName(QStringLiteral("idsect")).AsInteger();
            row.SectorType = ds->FieldByName(QStringLiteral("sectype_id")).AsInteger();
            row.Key.CityId = ds->FieldByName(QStringLiteral("city_id")).AsString();
            row.Key.StreetId = ds->FieldByName(QStringLiteral("street_id")).AsString();
            row.Key.House = ds->FieldByName(QStringLiteral("house")).AsInteger();
            row.Key.IndHouse = ds->FieldByName(QStringLiteral("ind_house")).AsString();
            FRows << row;
        }
    }
    c->Close();
    FLoaded.insert(locality);
    return true;
}
