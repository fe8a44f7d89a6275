#include "TestTableSumsUnit.h"

#include "ClassConnectionIBUnit.h"
#include "TestRowsUnit.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {
QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}
} // namespace

bool TableSums(TFbDatabase* db, TTableSums& sums, QString* error)
{
    sums.clear();
    TClassConnectionIB c(db);
    TRows tables;
    if (!Rows(&c,
              QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag,0)=0 "
                             "and rdb$view_blr is null order by 1"),
              tables, error))
        return false;
    for (const QVariantList& t : tables) {
        const QString table = t.value(0).toString();
        TRows rows;
        if (!Rows(&c, QStringLiteral("select * from ") + table, rows, error))
            return false;
        QStringList lines;
        for (const QVariantList& r : rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << cellText(v);
            lines << cells.join(QChar(0x1F));
        }
        lines.sort();
        const QByteArray sum =
            QCryptographicHash::hash(lines.join(QChar(0x1E)).toUtf8(), QCryptographicHash::Sha1).toHex();
        sums.insert(table, QString::number(rows.size()) + QLatin1Char(':') + QString::fromLatin1(sum));
    }
    c.Close();
    c.Commit();
    return true;
}

bool TableSums(const QString& databasePath, TTableSums& sums, QString* error)
{
    TFbDatabase db;
    db.SetDatabaseName(databasePath);
    if (!db.Open()) {
        if (error)
            *error = db.LastError();
        return false;
    }
    const bool ok = TableSums(&db, sums, error);
    db.Close();
    return ok;
}
