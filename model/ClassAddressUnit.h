#pragma once
// An address of the system: a 15-digit hierarchical code from the address
// directories (region 2, district 3, city 3, settlement 3, street 4 digits),
// optionally a house with its index, a room with its index and a postal index,
// or a list of houses. Splits and assembles codes, normalises typed values,
// validates with coded messages, parses house lists and composes the text.
#include "ClassAddressDirUnit.h"
#include "ClassBaseDBUnit.h"

#include <QString>
#include <QStringList>

class TClassAddress : public TClassBaseDB {
public:
    TClassAddress();
    ~TClassAddress() override;
    void Assign(const TClassBaseOne* source) override;
    // Empties every text and the house list; switches and DefaultCode stay.
    void Clear() override;
    // Binds the address and its directory look-ups to the database component.
    void SetConnection(TComponent* component) override;

    // The directory service used for names (owned, unless a shared one is set).
    TClassAddressDir* Directory() const { return FDirectory; }
    // Uses the given service (not owned) instead of the own one; nullptr goes
    // back to the own one.
    void SetDirectory(TClassAddressDir* directory);

    // ---- the code and its parts ----
    QString Code() const { return FCode; }
    QString CityId() const { return FCityId; }
    QString RegionPart() const { return FRegionPart; }
    QString DistrictPart() const { return FDistrictPart; }
    QString CityPart() const { return FCityPart; }
    QString SettlementPart() const { return FSettlementPart; }
    QString StreetPart() const { return FStreetPart; }
    QString LevelPattern() const { return FLevelPattern; }
    // A code of exactly 15 digits is stored with its parts; anything else clears the object.
    void SetCode(const QString& text);
    void SetRegionPart(const QString& text);
    void SetDistrictPart(const QString& text);
    void SetCityPart(const QString& text);
    void SetSettlementPart(const QString& text);
    void SetStreetPart(const QString& text);
    // The home region's two digits followed by thirteen zeros (empty when the
    // setting "HomeRegion" is not two digits).
    QString DefaultCode() const { return FDefaultCode; }
    void SetDefaultCode(const QString& code) { FDefaultCode = code; }
    // True for no code or a code of fifteen zeros.
    bool IsEmptyCode() const;

    // ---- house, room, postal index ----
    QString PostIndex() const { return FPostIndex; }
    QString House() const { return FHouse; }
    QString HouseIndex() const { return FHouseIndex; }
    QString Room() const { return FRoom; }
    QString RoomIndex() const { return FRoomIndex; }
    QStringList HouseList() const { return FHouseList; }
    void SetPostIndex(const QString& text);
    void SetHouse(const QString& text);
    void SetHouseIndex(const QString& text);
    void SetRoom(const QString& text);
    void SetRoomIndex(const QString& text);
    // Expands the entries («N», «N IDX», «first-last») into HouseList without
    // duplicates, in order; returns the length of the list.
    int SetHouseList(const QStringList& entries, bool useNormalised);

    // ---- switches ----
    bool RequireLocality() const { return FRequireLocality; }
    bool UseStreet() const { return FUseStreet; }
    bool UseHouseList() const { return FUseHouseList; }
    bool UseHouse() const { return FUseHouse; }
    bool UseRoom() const { return FUseRoom; }
    bool UsePostIndex() const { return FUsePostIndex; }
    bool AllowRegionOnly() const { return FAllowRegionOnly; }
    bool AllowDistrictLevel() const { return FAllowDistrictLevel; }
    bool AllowCityLevel() const { return FAllowCityLevel; }
    void SetRequireLocality(bool value) { FRequireLocality = value; }
    void SetUseStreet(bool value); // off: UseHouse and UseRoom off
    void SetUseHouseList(bool value); // on: UseHouse (and UseRoom) off
    void SetUseHouse(bool value); // off: UseRoom off
    void SetUseRoom(bool value); // on: UseHouse on
    void SetUsePostIndex(bool value) { FUsePostIndex = value; }
    void SetAllowRegionOnly(bool value) { FAllowRegionOnly = value; }
    void SetAllowDistrictLevel(bool value) { FAllowDistrictLevel = value; }
    void SetAllowCityLevel(bool value) { FAllowCityLevel = value; }

    // ---- validation (messages into the error list) ----
    // True only when neither the critical nor the warning list grew.
    bool Validate(bool clearFirst = true);
    bool CheckHouse(const QString& house, const QString& index, bool clearFirst = false);
    bool CheckHouseIndex(const QString& index, bool clearFirst = false);
    bool CheckRoom(const QString& room, const QString& index, bool clearFirst = false);
    bool CheckPostIndex(const QString& index, bool clearFirst = false);
    bool CheckHouseList(bool clearFirst = false);
    // Both ends are valid houses, last >= first and at most 200 apart.
    bool CheckHouseRange(const QString& first, const QString& last);

    // The readable address: postal index, region, district, city, settlement
    // and (unless localityOnly) street, house and room, joined by ", ".
    QString ComposeText(bool localityOnly = false);

    // ---- pure functions ----
    static QString NormalizeHouseIndex(const QString& text);
    // The canonical form of one house-list line, or empty when not acceptable.
    // Besides «N», «N IDX» and «first-last» it takes the classifier's parity
    // ranges «Ч(12-16)» (even houses 12, 14, 16) and «Н(15-29)» (odd houses).
    static QString ParseHouseEntry(const QString& text);
    // The ends of a canonical range «first-last» (step 1) or «Ч(a-b)» /
    // «Н(a-b)» (step 2); false for a single house or a malformed text.
    static bool SplitRange(const QString& canonical, qlonglong& first, qlonglong& last, int& step);
    static bool IsFederalCity(const QString& code);
    // Houses of one range are at most this far apart.
    static constexpr int MaxHouseRange = 200;

private:
    void ClearTexts();
    void SetPart(const QString& text, int position, int width);
    bool CountRows(const QString& sql, const QStringList& names, const QStringList& values, qint64& count);

    TClassAddressDir* FDirectory;
    TClassAddressDir* FOwnDirectory;

    QString FCode;
    QString FCityId;
    QString FRegionPart;
    QString FDistrictPart;
    QString FCityPart;
    QString FSettlementPart;
    QString FStreetPart;
    QString FLevelPattern;
    QString FPostIndex;
    QString FHouse;
    QString FHouseIndex;
    QString FRoom;
    QString FRoomIndex;
    QStringList FHouseList;
    QString FDefaultCode;

    bool FRequireLocality = true;
    bool FUseStreet = true;
    bool FUseHouseList = false;
    bool FUseHouse = true;
    bool FUseRoom = true;
    bool FUsePostIndex = true;
    bool FAllowRegionOnly = false;
    bool FAllowDistrictLevel = false;
    bool FAllowCityLevel = false;
};
