/*
 * Reads an institution's addresses once, in sorted order, to tell whether two sectors of one age
 * category may overlap, and stops at the first hit. Run loads the sectors into FAtp and feeds the
 * rows to Row, which collects them by house, street and settlement. When one of these changes,
 * EndHouse, EndStreet and EndCity compare what was collected and empty it. FFound carries the
 * answer, while the result of Run only says whether the reading worked.
 */
#include "OverlapScanUnit.h"

#include "PackageCursorUnit.h"

namespace {
const char* const kSectorsSql = "select guid, atp from ma_sector where lpunpp=:lpunpp";
// The sort is essential: Row notices a new group only by comparing with the previous row, so
// unsorted rows would split a group and hide overlaps.
const char* const kRowsSql = "select guid, city_id, street_id, house, ind_house from ma_addr where lpunpp=:lpunpp "
                             "order by lpunpp, city_id, street_id, house";

// A code as the engine compares it: trailing blanks do not count.
QByteArray code(QByteArrayView v)
{
    qsizetype n = v.size();
    while (n > 0 && v.at(n - 1) == ' ')
        --n;
    return v.first(n).toByteArray();
}

bool isNoStreet(const QByteArray& street)
{
    return street == "0000";
}
} // namespace

// Two different sectors are enough to decide, so more are not kept: A, A, B, C leaves First = A
// and Second = B.
void TOverlapScan::TTwo::Add(const QByteArray& guid)
{
    if (First.isEmpty())
        First = guid;
    else if (Second.isEmpty() && guid != First)
        Second = guid;
}

// Asks whether some sector on one side differs from some sector on the other. {A} and {A} give
// false, {A} and {B} true, {A, B} and {A} true, as B differs from A. An empty side gives false.
bool TOverlapScan::TTwo::DiffersFrom(const TTwo& other) const
{
    if (!Any() || !other.Any())
        return false;
    return Two() || other.Two() || First != other.First;
}

bool TOverlapScan::Run(TFbDatabase* database, qint64 lpunpp)
{
    FAtp.clear();
    FFound = false;
    FRows = 0;
    FError.clear();
    FStarted = false;
    FHouseRows.clear();
    FWholeSettlement.clear();
    FElseInCity.clear();
    FWholeStreet.clear();
    FHousesOnStreet.clear();
    const QStringList names{QStringLiteral("lpunpp")};
    const QList<qint64> values{lpunpp};
    {
        TPackageCursor sectors(database);
        // The age category is read with Integer(), so a column of another kind is treated as a
        // failed read.
        if (!sectors.Open(QString::fromLatin1(kSectorsSql), names, values) ||
            sectors.Columns().at(1).Kind != TPackageCursor::ckInteger) {
            FError = sectors.LastError().isEmpty() ? QStringLiteral("Участки не прочитаны.") : sectors.LastError();
            return false;
        }
        while (sectors.Next())
            FAtp.insert(sectors.Text(0).toByteArray(), int(sectors.Integer(1)));
        // Next() also ends the loop on an error, so the error text must be checked before the list
        // is taken as complete.
        if (!sectors.LastError().isEmpty()) {
            FError = sectors.LastError();
            return false;
        }
    }
    TPackageCursor rows(database);
    if (!rows.Open(QString::fromLatin1(kRowsSql), names, values) ||
        rows.Columns().at(3).Kind != TPackageCursor::ckInteger) {
        FError = rows.LastError().isEmpty() ? QStringLiteral("Адреса не прочитаны.") : rows.LastError();
        return false;
    }
    while (!FFound && rows.Next()) {
        ++FRows;
        Row(rows.Text(0).toByteArray(), code(rows.Text(1)), code(rows.Text(2)), rows.Integer(3), code(rows.Text(4)));
    }
    if (!rows.LastError().isEmpty()) {
        FError = rows.LastError();
        return false;
    }
    rows.Close();
    // No further row closes the last house, street and settlement, so it is done here, unless
    // there were no rows or the answer is already known.
    if (FStarted && !FFound) {
        EndHouse();
        EndStreet();
        EndCity();
    }
    return true;
}

void TOverlapScan::Row(const QByteArray& guid, const QByteArray& city, const QByteArray& street, qint64 house,
                       const QByteArray& index)
{
    const auto atp = FAtp.constFind(guid);
    if (atp == FAtp.constEnd()) {
        FFound = true; // not a sector of the institution: the view must judge
        return;
    }
    if (!FStarted || city != FCity) {
        if (FStarted) {
            EndHouse();
            EndStreet();
            EndCity();
        }
        FCity = city;
        FStreet = street;
        FHouse = house;
        FStarted = true;
    } else if (street != FStreet) {
        EndHouse();
        EndStreet();
        FStreet = street;
        FHouse = house;
    } else if (house != FHouse) {
        EndHouse();
        FHouse = house;
    }
    // Street "0000" with house 0 is the whole settlement; another street with house 0 is the whole
    // street and also counts as an address within the settlement. If A holds the settlement and B
    // house 5 on a street, EndCity compares {A} with {B} and finds the overlap.
    const bool noStreet = isNoStreet(street);
    if (noStreet && house == 0)
        FWholeSettlement[*atp].Add(guid);
    else if (!noStreet || house > 0)
        FElseInCity[*atp].Add(guid);
    if (!noStreet && house == 0)
        FWholeStreet[*atp].Add(guid);
    if (!noStreet && house > 0)
        FHousesOnStreet[*atp].Add(guid);
    if (house > 0)
        FHouseRows.push_back({index, guid, *atp});
}

// Repeated rows of one sector are no overlap.
void TOverlapScan::EndHouse()
{
    // The same house and index in two sectors.
    for (size_t i = 0; i < FHouseRows.size() && !FFound; ++i)
        for (size_t j = i + 1; j < FHouseRows.size(); ++j) {
            const THouseRow& a = FHouseRows[i];
            const THouseRow& b = FHouseRows[j];
            if (a.Atp == b.Atp && a.Index == b.Index && a.Guid != b.Guid) {
                FFound = true;
                break;
            }
        }
    FHouseRows.clear();
}

// A category without houses yields an empty TTwo, which differs from nothing.
void TOverlapScan::EndStreet()
{
    // The whole street in two sectors, or a house and its whole street.
    for (auto it = FWholeStreet.cbegin(); it != FWholeStreet.cend() && !FFound; ++it)
        FFound = it->Two() || it->DiffersFrom(FHousesOnStreet.value(it.key()));
    FWholeStreet.clear();
    FHousesOnStreet.clear();
}

void TOverlapScan::EndCity()
{
    // The whole settlement in two sectors, or an address and its whole settlement.
    for (auto it = FWholeSettlement.cbegin(); it != FWholeSettlement.cend() && !FFound; ++it)
        FFound = it->Two() || it->DiffersFrom(FElseInCity.value(it.key()));
    FWholeSettlement.clear();
    FElseInCity.clear();
}
