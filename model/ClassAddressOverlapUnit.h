#pragma once
// The overlap rule of sector addresses: whether an address held by one
// sector clashes with an address of another sector. It applies within one
// institution and one age category (sectors of different age categories may
// share addresses); a sector never clashes with itself. Two addresses clash
// when
//   - both are the same house (settlement, street, house and index), or
//   - one is a whole street (house 0) and the other is anything on that
//     street (a house or the same whole street), or
//   - one is a whole settlement (street "0000", house 0) and the other is
//     anything in that settlement.
// Clash() is that rule; the overlap view ma_cscross_v lists the pairs of the
// same rule over the stored rows (the model tests compare the two), and the
// address views ask before they add or change an address that clashes.
//
// Checking a list of entries costs one query per locality (settlement and
// street), whatever the number of houses: Load() reads the rows of the other
// sectors that may clash with anything in the locality, Clashes() matches one
// entry against them in memory.
#include "ClassBaseDBUnit.h"

#include <QList>
#include <QSet>
#include <QString>

// One address row of ma_addr as far as the rule is concerned.
struct TAddressKey {
    QString CityId; // 11 digits
    QString StreetId; // 4 digits, "0000" = no street
    int House = 0; // 0 = the whole street, or with street "0000" the whole settlement
    QString IndHouse; // empty when none

    bool WholeSettlement() const { return House == 0 && StreetId == QLatin1String("0000"); }
    bool WholeStreet() const { return House == 0 && StreetId != QLatin1String("0000"); }
    bool operator==(const TAddressKey& o) const
    {
        return CityId == o.CityId && StreetId == o.StreetId && House == o.House && IndHouse == o.IndHouse;
    }
};

// A row of another sector that clashes with an entry.
struct TOverlapRow {
    QString Guid;
    int SectorNumber = 0; // idsect
    int SectorType = 0; // sectype_id
    TAddressKey Key;
};

class TClassAddressOverlap : public TClassBaseDB {
public:
    TClassAddressOverlap();
    ~TClassAddressOverlap() override;

    // The rule. sameStreet tells whether the two street codes denote one
    // street (equal codes, or an alias and its main street); for codes
    // compared as stored it is a.CityId == b.CityId && a.StreetId == b.StreetId.
    static bool Clash(const TAddressKey& a, const TAddressKey& b, bool sameStreet);
    static bool Clash(const TAddressKey& a, const TAddressKey& b);

    // Reads the rows of the institution's other sectors of the age category
    // that may clash with an address of the locality (settlement cityId, street
    // streetId; "0000" = the settlement itself). Street aliases count as the
    // same street. A second locality adds its rows. False on a failed query
    // (the connection's messages are in the error list).
    bool Load(int lpunpp, int atp, const QString& guid, const QString& cityId, const QString& streetId);
    // Forgets what Load read.
    void Reset();
    // The loaded rows that clash with the entry.
    QList<TOverlapRow> Clashes(const TAddressKey& entry) const;
    int ClashCount(const TAddressKey& entry) const { return Clashes(entry).size(); }

    // Queries run by Load (for the benchmark and the tests).
    int QueryCount() const { return FQueryCount; }
    int RowCount() const { return FRows.size(); }

private:
    bool SameStreet(const TAddressKey& a, const TAddressKey& b) const;
    bool LoadAliases(const QString& cityId, const QString& streetId, QList<QPair<QString, QString>>& streets);

    QList<TOverlapRow> FRows;
    QSet<QString> FLoaded; // localities read ("city_id|street_id")
    QSet<QString> FAliasPairs; // "code1|code2" of 15-digit codes that are one street
    int FQueryCount = 0;
};
