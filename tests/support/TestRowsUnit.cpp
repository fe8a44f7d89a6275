#include "TestRowsUnit.h"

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
