#include "TestRowsUnit.h"

#include <QCryptographicHash>

bool Rows(TClassConnectionIB* c, const QString& sql, TRows& rows, QString* error, const QVariantList& values,
          const QStringList& names)
{
    rows.clear();
    c->SetSQL(sql);
    if (!names.isEmpty())
        c->SetParams(values, names);
    if (!c->Execute()) {
        if (error)
            *error = c->Errors().JoinMessages(QStringLiteral("\n"));
        return false;
    }
    TDataSet* ds = c->DataSet();
    if (!ds)
        return true;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QVariantList row;
        for (int i = 0; i < ds->FieldCount(); ++i)
            row << ds->Field(i).Value();
        rows << row;
    }
    return true;
}

bool Digest(TClassConnectionIB* c, const QString& table, const QString& orderBy, TTableDigest& digest, QString* error)
{
    TRows rows;
    digest = TTableDigest();
    if (!Rows(c, QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + orderBy, rows, error))
        return false;
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QVariantList& row : rows) {
        for (const QVariant& v : row) {
            h.addData(v.isNull() ? QByteArrayLiteral("<null>") : v.toString().toUtf8());
            h.addData(QByteArrayLiteral("\x1f"));
        }
        h.addData(QByteArrayLiteral("\n"));
    }
    digest.Count = rows.size();
    digest.Sha1 = h.result().toHex();
    return true;
}
