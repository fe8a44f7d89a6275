/*
 * Answers a few read-only questions about the database as a whole or about one institution. Apart
 * from the grid query, which is only returned as text, each method opens a TClassConnectionIB on
 * the given component for the length of the call and keeps no state.
 */
#include "ClassMainInfoUnit.h"

#include "ClassConnectionIBUnit.h"

QString TClassMainInfo::LpuWithDataQuery()
{
    // The first half of the union lists institutions with sectors, the second those with
    // applications but no sectors; "not exists" keeps an institution from appearing in both. The
    // second half sets the other counts to a fixed 0. The left joins keep numbers that have no lpu
    // row and show a placeholder name for them.
    return QStringLiteral(
        "select s.lpunpp,case when l.npp is null then 'Отсутствует справочник ЛПУ!!!' else l.name end namelpu,"
        "count(*) cntsect,(select count(*) from ma_doct d where d.lpunpp=s.lpunpp) cntdoct,"
        "(select count(*) from ma_dept d where d.lpunpp=s.lpunpp) cntdept,"
        "(select count(*) from ma_addr a where a.lpunpp=s.lpunpp) cntaddr,"
        "(select count(*) from ma_appl a where a.lpunpp=s.lpunpp) cntappl from ma_sector s "
        "left join lpu l on l.npp=s.lpunpp group by s.lpunpp,case when l.npp is null then 'Отсутствует справочник "
        "ЛПУ!!!' "
        "else l.name end union select s.lpunpp,case when l.npp is null then 'Отсутствует справочник ЛПУ!!!' else "
        "l.name end "
        "namelpu ,0 cntsect,0 cntdoct,0 cntdept,0 cntaddr, count(*) cntappl from ma_appl s left join lpu l on "
        "l.npp=s.lpunpp where not exists (select * from ma_sector t where t.lpunpp=s.lpunpp) group by "
        "s.lpunpp,case when l.npp is null then 'Отсутствует справочник ЛПУ!!!' else l.name end");
}

bool TClassMainInfo::HasSectorsOrApplications(TComponent* connection, bool* ok, QString* error)
{
    TClassConnectionIB c(connection);
    // Existence only: the tables can be large and the answer is yes or no.
    QVariant v;
    // The system table rdb$database has exactly one row, so the query returns one value even when
    // both tables are empty.
    const bool asked = c.QueryValue(QStringLiteral("select case when exists(select * from ma_sector) or "
                                                   "exists(select * from ma_appl) then 1 else 0 end from rdb$database"),
                                    v);
    if (ok)
        *ok = asked;
    // The text is copied out while the local connection still exists. On success error is left
    // untouched, so only ok tells a failure from a plain "no".
    if (!asked && error)
        *error = c.Errors().JoinMessages(QStringLiteral("\r\n"));
    return asked && v.toInt() == 1;
}

QString TClassMainInfo::DatabaseVersion(TComponent* connection)
{
    TClassConnectionIB c(connection);
    return c.QueryValue(QStringLiteral("select val_str from dbset where name='VERSION'")).toString();
}

bool TClassMainInfo::IsFundHolder(TComponent* connection, int lpunpp)
{
    TClassConnectionIB c(connection);
    QVariant v;
    if (!c.QueryValueWithParams(QStringLiteral("select master from lpu where npp = :npp"), {lpunpp},
                                {QStringLiteral("npp")}, v))
        return false;
    // A null master converts to 0 and therefore counts as not a fund holder.
    return v.toInt() == 1;
}
