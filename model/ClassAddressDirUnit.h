#pragma once
// The address directory service: settlement ("city") and street rows looked
// up by code, with names, abbreviations and deleted marks. Every row read is
// kept, so repeated look-ups of one code (a grid composing address texts, the
// picker showing its levels) do not go back to the database; after the
// directories are loaded again, Invalidate() or InvalidateAll() forgets them.
#include "ClassBaseDBUnit.h"

#include <QDateTime>
#include <QHash>
#include <QString>

struct TAddressDirEntry {
    bool Found = false; // the directory holds the row
    QString Code; // 11-digit city_id, or city_id + street_id for streets
    QString Name;
    QString Sokr; // abbreviation of the kind ("г", "ул" ...)
    QString Indx; // postal index
    QString Okato; // settlements only
    QString MainCode; // streets: city_idm + street_idm of the main street, when an alias
    QDateTime DateDel; // set when the row is marked deleted
    bool Deleted() const { return DateDel.isValid(); }
    // "name sokr" (regions, districts, composed texts) and "sokr name" (cities,
    // settlements, streets in the picker); blank-trimmed, empty when not found.
    QString NameSokr() const;
    QString SokrName() const;
};

class TClassAddressDir : public TClassBaseDB {
public:
    // Address levels of a 15-digit code.
    enum TLevel { lvRegion = 1, lvDistrict = 2, lvCity = 3, lvSettlement = 4, lvStreet = 5 };

    TClassAddressDir();
    ~TClassAddressDir() override;
    void SetConnection(TComponent* component) override;
    void Assign(const TClassBaseOne* source) override;

    // The settlement directory row of an 11-digit code (a longer code is cut to 11).
    TAddressDirEntry City(const QString& cityId);
    // The street row of a settlement code and a 4-digit street code.
    TAddressDirEntry Street(const QString& cityId, const QString& streetId);
    // The directory row of one level of a 15-digit code: the region, district
    // and city rows are the code's leading parts followed by zeros.
    TAddressDirEntry Level(const QString& code, int level);
    // The 11-digit settlement code of a level (region..settlement) of a code,
    // e.g. level 1 of "600010000010005" is "60000000000"; empty for a bad code.
    static QString LevelCityId(const QString& code, int level);

    bool CityExists(const QString& cityId) { return City(cityId).Found; }
    bool StreetExists(const QString& cityId, const QString& streetId) { return Street(cityId, streetId).Found; }
    // True when the directory has no rows at all (the picker refuses to browse then).
    bool CityDirectoryEmpty();
    bool StreetDirectoryEmpty();

    // Forgets what this service has read.
    void Invalidate();
    // Forgets what every service of the process has read (after a directory load).
    static void InvalidateAll();

    // Statements this service has run against the database (for tests and benchmarks).
    int QueryCount() const { return FQueryCount; }
    // Rows held in the cache.
    int CachedCount() const { return FCache.size(); }

private:
    void CheckGeneration();
    bool Fetch(const QString& sql, const QStringList& names, const QStringList& values, TAddressDirEntry& entry,
               bool street);
    bool DirectoryEmpty(const QString& table, int& cached);

    QHash<QString, TAddressDirEntry> FCache;
    int FCityEmpty = -1; // -1 unknown, 0 rows present, 1 empty
    int FStreetEmpty = -1;
    int FGeneration = 0;
    int FQueryCount = 0;
};
