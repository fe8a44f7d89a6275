#pragma once
// Whether the addresses of an institution hold any overlap that the view
// ma_cscross_v would list, found in one pass over the rows naming the
// institution in index order (lpunpp, city_id, street_id, house), with the
// sectors' age categories held in memory: no index look-up per house.
//
// The pass sees only the rows whose own lpunpp is the institution. Its "no"
// therefore stands for the view's count of 0 only when those rows are
// exactly the addresses of the institution's sectors, with the sectors'
// GUIDs to the byte: the three figures of the export's address count equal
// each other and Rows(). The caller checks that (see TUploadSector) and
// otherwise, or on a "yes", counts with the view.
//
// The rule is that of the view: two rows of different sectors with the same
// age category overlap when they are the same house (settlement, street,
// house > 0, index), a house and the whole street (house 0) of its street,
// any address and the whole settlement (street "0000", house 0) of its
// settlement, or the same whole street or settlement. Codes compare as the
// engine compares them (trailing blanks do not count).
//
// Memory stays flat: what is kept is one settlement's and one street's
// sectors (at most two per age category) and the rows of one house.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class TFbDatabase;

class TOverlapScan {
public:
    // Reads the institution's sectors and rows. False on an engine error
    // (LastError()); then nothing is known.
    bool Run(TFbDatabase* database, qint64 lpunpp);
    // An overlap was found, or a row whose GUID is not that of a sector of
    // the institution (the pass cannot judge it).
    bool Found() const { return FFound; }
    qint64 Rows() const { return FRows; }
    QString LastError() const { return FError; }

private:
    // Up to two different sectors seen in one role, for one age category.
    struct TTwo {
        QByteArray First, Second;
        void Add(const QByteArray& guid);
        bool Two() const { return !Second.isEmpty(); }
        bool Any() const { return !First.isEmpty(); }
        // Some sector of this set differs from some sector of the other.
        bool DiffersFrom(const TTwo& other) const;
    };
    struct THouseRow {
        QByteArray Index;
        QByteArray Guid;
        int Atp = 0;
    };
    void Row(const QByteArray& guid, const QByteArray& city, const QByteArray& street, qint64 house,
             const QByteArray& index);
    void EndHouse();
    void EndStreet();
    void EndCity();

    QHash<QByteArray, int> FAtp; // sector GUID -> age category
    QByteArray FCity, FStreet;
    qint64 FHouse = -1;
    bool FStarted = false;
    std::vector<THouseRow> FHouseRows;
    QHash<int, TTwo> FWholeSettlement, FElseInCity; // by age category
    QHash<int, TTwo> FWholeStreet, FHousesOnStreet;
    bool FFound = false;
    qint64 FRows = 0;
    QString FError;
};
