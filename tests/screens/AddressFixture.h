/*
 * Fills a test database with one institution, its places, streets and sectors, and gives short
 * helpers that add, alter and read back the address rows of a sector. The only shared state is the
 * database passed to each helper. Fill comes first: it inserts the sectors that SetAge updates by
 * guid and whose guids tests hand to Address and Rows. Address then adds houses, and Rows returns
 * them as sorted text that a test can compare with a plain string list.
 */
#pragma once
// The small address fixture of the address screen tests: a region with a
// city (streets Ленина, Мира and the deleted Старая), a district with the
// settlement Борки (street Центральная), a federal city; an institution with
// two adult sectors A and B and a children's sector C.
#include "TestDatabaseUnit.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace address_fixture {
inline const QString kGuidA = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
inline const QString kGuidB = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000002}");
inline const QString kGuidC = QStringLiteral("{CCCCCCCC-0000-0000-0000-000000000003}");
// The SQL texts below write 45 out as a literal, so a change here has to be made in them as well.
constexpr int kLpu = 45;
inline const QString kPskov = QStringLiteral("60000001000"); // г Псков
inline const QString kBorki = QStringLiteral("60001000001"); // д Борки
inline const QString kLenina = QStringLiteral("0001");
inline const QString kMira = QStringLiteral("0002");
inline const QString kOld = QStringLiteral("0003"); // deleted
// Equal to kLenina: street ids start again in each city, so a street is identified by city_id and
// street_id together, while street_npp runs from 1 to 6 across all cities.
inline const QString kCentral = QStringLiteral("0001"); // in Борки

// Returns false at the first statement that fails and does not run the rest, so a caller has to
// check the result before relying on the rows.
inline bool Fill(TTestDatabase& db)
{
    // Old has datedel set and is otherwise an ordinary street. Street 0004 of the same city has no
    // constant above, so a test has to write its id out.
    const char* const rows[] = {
        "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1)",
        "insert into city (city_id,name,sokr,indx) values ('60000000000','Псковская','обл','')",
        "insert into city (city_id,name,sokr,indx) values ('60001000000','Великолукский','р-н','')",
        "insert into city (city_id,name,sokr,indx) values ('60002000000','Печорский','р-н','')",
        "insert into city (city_id,name,sokr,indx) values ('60001000001','Борки','д','182100')",
        "insert into city (city_id,name,sokr,indx) values ('60000001000','Псков','г','180000')",
        "insert into city (city_id,name,sokr,indx) values ('60001001000','Новосокольники','г','')",
        "insert into city (city_id,name,sokr,indx) values ('78000000000','Санкт-Петербург','г','190000')",
        "insert into street (city_id,street_id,name,sokr,street_npp) values ('60000001000','0001','Ленина','ул',1)",
        "insert into street (city_id,street_id,name,sokr,street_npp) values ('60000001000','0002','Мира','ул',2)",
        "insert into street (city_id,street_id,name,sokr,street_npp,datedel) values "
        "('60000001000','0003','Старая','ул',3,current_timestamp)",
        "insert into street (city_id,street_id,name,sokr,street_npp) values "
        "('60000001000','0004','Тверская','ул',4)",
        "insert into street (city_id,street_id,name,sokr,street_npp) values "
        "('60001000001','0001','Центральная','ул',5)",
        "insert into street (city_id,street_id,name,sokr,street_npp) values "
        "('78000000000','0001','Невский','пр-кт',6)",
    };
    // The literals hold Cyrillic as UTF-8 bytes, hence the explicit fromUtf8.
    for (const char* r : rows)
        if (!db.Exec(QString::fromUtf8(r)))
            return false;
    // The struct keeps references to the guids, which is sound because the constants have static
    // lifetime and outlive the array. Only sector C gets atp 1.
    const struct {
        const QString& guid;
        int number;
        int atp;
    } sectors[] = {{kGuidA, 1, 0}, {kGuidB, 2, 0}, {kGuidC, 3, 1}};
    // The values and the parameter names are two lists paired by position, so they must be
    // reordered together. Sector B, for example, binds n=2 and the name "Участок 2".
    for (const auto& s : sectors)
        if (!db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) "
                                    "values (:g,45,:n,:nm,1,:a)"),
                     {s.guid, s.number, QStringLiteral("Участок %1").arg(s.number), s.atp}, {"g", "n", "nm", "a"}))
            return false;
    return true;
}

// The row is added under institution 45 whatever the guid is. Without the last argument the house
// index is a null string.
inline bool Address(TTestDatabase& db, const QString& guid, const QString& city, const QString& street, int house,
                    const QString& index = QString())
{
    return db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                  "values (:g,45,:c,:s,:h,:i)"),
                   {guid, city, street, house, index}, {"g", "c", "s", "h", "i"});
}

inline bool SetAge(TTestDatabase& db, const QString& guid, int atp)
{
    // The lists follow each other's order, not the order of the markers in the SQL. In SQL an
    // update that matches no row is no error, so success does not prove that the sector exists.
    return db.Exec(QStringLiteral("update ma_sector set atp=:a where guid=:g"), {atp, guid}, {"a", "g"});
}

// The sector's rows as "city_id|street_id|house|index", sorted.
inline QStringList Rows(TTestDatabase& db, const QString& guid)
{
    // House 5 with index A on kLenina in kPskov reads back as "60000001000|0001|5|A".
    QStringList r;
    TClassConnectionIB c(db.Database());
    c.SetSQL(QStringLiteral("select city_id, street_id, house, ind_house from ma_addr where guid=:g "
                            "order by city_id, street_id, house, ind_house"));
    c.SetParamValue(guid, QStringLiteral("g"));
    // A query that fails leaves the list empty, just as a sector without addresses does, so an
    // expected empty list does not prove that the query ran.
    TDataSet* ds = c.Execute() ? c.DataSet() : nullptr;
    if (ds)
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->Field(0).AsString() + QLatin1Char('|') + ds->Field(1).AsString() + QLatin1Char('|') +
                     ds->Field(2).AsString() + QLatin1Char('|') + ds->Field(3).AsString();
    // By now the rows are copied into the string list, so the query can be closed and its
    // transaction ended before returning.
    c.Close();
    c.Commit();
    return r;
}
} // namespace address_fixture
