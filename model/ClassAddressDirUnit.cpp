/*
 * Looks up cities and streets by their digit codes in the city and street tables and remembers the
 * answers for each object. City and Street check the code, try FCache and go to the database
 * through Fetch; Level cuts a full code down to the wanted level and calls one of them. A global
 * generation counter lets InvalidateAll make every object drop its cache at its next lookup. A
 * query that fails is not remembered, so the next call tries again.
 */
#include "ClassAddressDirUnit.h"

#include <atomic>

namespace {
std::atomic<int> gGeneration{1};

// Exact width and ASCII digits only; digits of other scripts, which QChar::isDigit would accept,
// are refused.
bool isDigits(const QString& s, int width)
{
    if (s.size() != width)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString joined(const QString& a, const QString& b)
{
    // The outer trim removes the separating space when either part is empty.
    return (a.trimmed() + QLatin1Char(' ') + b.trimmed()).trimmed();
}
} // namespace

QString TAddressDirEntry::NameSokr() const
{
    // An entry that was not found gives an empty string even though its Code may be filled.
    return Found ? joined(Name, Sokr) : QString();
}

QString TAddressDirEntry::SokrName() const
{
    return Found ? joined(Sokr, Name) : QString();
}

TClassAddressDir::TClassAddressDir() : FGeneration(gGeneration.load())
{
    SetVersion(QStringLiteral("TClassAddressDir"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("06.09.2019\\06.09.2019"));
}

TClassAddressDir::~TClassAddressDir() = default;

void TClassAddressDir::SetConnection(TComponent* component)
{
    // Cached answers belong to the old connection's database, so they go before the new connection
    // is set; setting the same one again keeps them.
    if (component != GetConnection())
        Invalidate();
    TClassBaseDB::SetConnection(component);
}

void TClassAddressDir::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassAddressDir*>(source);
    // Only the connection is taken over here; the source's cache is not copied, and going through
    // SetConnection clears this object's own.
    if (s && s->GetConnection() != GetConnection())
        SetConnection(s->GetConnection());
}

void TClassAddressDir::Invalidate()
{
    FCache.clear();
    // -1 means not asked yet, 0 that the table has rows, 1 that it is empty.
    FCityEmpty = -1;
    FStreetEmpty = -1;
    FGeneration = gGeneration.load();
}

void TClassAddressDir::InvalidateAll()
{
    // No object is touched here. If the counter goes from 1 to 2, an object still holding 1 sees
    // the difference in CheckGeneration and clears itself.
    ++gGeneration;
}

void TClassAddressDir::CheckGeneration()
{
    if (FGeneration != gGeneration.load())
        Invalidate();
}

// Runs one query and fills entry from its first row. True means the query ran, even with no row
// (Found is then false); false means no connection or a failed execution. names and values run in
// parallel and must have the same length.
bool TClassAddressDir::Fetch(const QString& sql, const QStringList& names, const QStringList& values,
                             TAddressDirEntry& entry, bool street)
{
    TClassConnectionBase* c = Connection();
    if (!c)
        return false;
    c->SetSQL(sql);
    for (int i = 0; i < names.size(); ++i)
        c->SetParamValue(values.at(i), names.at(i));
    // Counts executions tried, failed ones included; cache hits and calls without a connection are
    // not counted.
    ++FQueryCount;
    if (!c->Execute()) {
        Errors().AddAll(c->Errors().Messages);
        c->Close();
        return false;
    }
    TDataSet* ds = c->DataSet();
    entry.Found = false;
    if (ds) {
        ds->First();
        if (!ds->IsEmpty()) {
            entry.Found = true;
            entry.Name = ds->FieldByName(QStringLiteral("name")).AsString().trimmed();
            entry.Sokr = ds->FieldByName(QStringLiteral("sokr")).AsString().trimmed();
            entry.Indx = ds->FieldByName(QStringLiteral("indx")).AsString().trimmed();
            const TField del = ds->FieldByName(QStringLiteral("datedel"));
            // A missing or null datedel leaves an invalid QDateTime.
            entry.DateDel = del.IsValid() && !del.IsNull() ? del.AsDateTime() : QDateTime();
            if (street) {
                const TField cm = ds->FieldByName(QStringLiteral("city_idm"));
                const TField sm = ds->FieldByName(QStringLiteral("street_idm"));
                // MainCode joins two columns, so it is set only when both are present; half a code
                // would point nowhere.
                if (cm.IsValid() && sm.IsValid() && !cm.IsNull() && !sm.IsNull())
                    entry.MainCode = cm.AsString().trimmed() + sm.AsString().trimmed();
            } else {
                entry.Okato = ds->FieldByName(QStringLiteral("okato")).AsString().trimmed();
            }
        }
    }
    c->Close();
    return true;
}

TAddressDirEntry TClassAddressDir::City(const QString& cityId)
{
    CheckGeneration();
    TAddressDirEntry entry;
    // A longer code is accepted and cut to its first 11 digits; Street below does not cut and
    // wants exactly 11 and 4.
    const QString id = cityId.left(11);
    entry.Code = id;
    if (!isDigits(id, 11))
        return entry;
    // Cities and streets share FCache; the "C" and "S" prefixes keep their keys apart.
    const QString key = QStringLiteral("C") + id;
    auto it = FCache.constFind(key);
    if (it != FCache.constEnd())
        return *it;
    // A code the table lacks is cached too, so asking for it again costs no query.
    if (Fetch(QStringLiteral("select name, sokr, indx, okato, datedel from city where city_id=:city_id"),
              {QStringLiteral("city_id")}, {id}, entry, false))
        FCache.insert(key, entry);
    return entry;
}

TAddressDirEntry TClassAddressDir::Street(const QString& cityId, const QString& streetId)
{
    CheckGeneration();
    TAddressDirEntry entry;
    entry.Code = cityId + streetId;
    if (!isDigits(cityId, 11) || !isDigits(streetId, 4))
        return entry;
    const QString key = QStringLiteral("S") + cityId + streetId;
    auto it = FCache.constFind(key);
    if (it != FCache.constEnd())
        return *it;
    if (Fetch(QStringLiteral("select name, sokr, indx, city_idm, street_idm, datedel from street "
                             "where city_id=:city_id and street_id=:street_id"),
              {QStringLiteral("city_id"), QStringLiteral("street_id")}, {cityId, streetId}, entry, true))
        FCache.insert(key, entry);
    return entry;
}

QString TClassAddressDir::LevelCityId(const QString& code, int level)
{
    // The digits are grouped 2+3+3+3, plus 4 for the street, and the levels below the wanted one
    // become zeros. For 770010020030004 the region is 77000000000, the district 77001000000, the
    // city 77001002000 and the settlement 77001002003.
    if (!isDigits(code, 15) && !isDigits(code, 11))
        return QString();
    switch (level) {
    case lvRegion: return code.left(2) + QStringLiteral("000000000");
    case lvDistrict: return code.left(5) + QStringLiteral("000000");
    case lvCity: return code.left(8) + QStringLiteral("000");
    case lvSettlement:
    case lvStreet: return code.left(11);
    default: return QString();
    }
}

TAddressDirEntry TClassAddressDir::Level(const QString& code, int level)
{
    if (level == lvStreet) {
        // A street needs all 15 digits; the other levels also accept the 11-digit form.
        if (!isDigits(code, 15))
            return TAddressDirEntry();
        return Street(code.left(11), code.mid(11, 4));
    }
    const QString id = LevelCityId(code, level);
    if (id.isEmpty())
        return TAddressDirEntry();
    return City(id);
}

bool TClassAddressDir::DirectoryEmpty(const QString& table, int& cached)
{
    // Must come before cached is read: cached refers to FCityEmpty or FStreetEmpty, which this
    // call may reset to -1.
    CheckGeneration();
    if (cached >= 0)
        return cached == 1;
    TClassConnectionBase* c = Connection();
    // Without a connection, or when the query fails, the table is reported as empty but cached
    // stays -1, so the next call asks again.
    if (!c)
        return true;
    // One row is enough to decide, and the row limit is written differently for kindIB and the
    // other kinds. The table name is joined into the text, not bound, so callers pass fixed names.
    const QString sql = c->Kind == TClassConnectionBase::kindIB
                            ? QStringLiteral("select first 1 * from ") + table
                            : QStringLiteral("select * from ") + table + QStringLiteral(" where rownum<2");
    c->SetSQL(sql);
    ++FQueryCount;
    if (!c->Execute()) {
        Errors().AddAll(c->Errors().Messages);
        c->Close();
        return true;
    }
    TDataSet* ds = c->DataSet();
    const bool empty = !ds || ds->IsEmpty();
    c->Close();
    cached = empty ? 1 : 0;
    return empty;
}

bool TClassAddressDir::CityDirectoryEmpty()
{
    return DirectoryEmpty(QStringLiteral("city"), FCityEmpty);
}

bool TClassAddressDir::StreetDirectoryEmpty()
{
    return DirectoryEmpty(QStringLiteral("street"), FStreetEmpty);
}
