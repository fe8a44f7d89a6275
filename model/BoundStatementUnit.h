#pragma once
// Saving through bound statements: an object that saves itself gives the
// statement text (BuildSql) and the names and values to bind (SqlParams);
// these run the pair on a connection.
#include "ClassConnectionBaseUnit.h"

template <class T>
void BindStatement(const T& object, TClassConnectionBase* connection, const QString& kind)
{
    if (!connection)
        return;
    QStringList names;
    QVariantList values;
    object.SqlParams(kind, names, values);
    connection->SetParams(values, names);
}

// Executes without committing; the connection's messages go to errors on failure.
template <class T>
bool ExecuteStatement(const T& object, TClassConnectionBase* connection, const QString& kind, TClassErrorItem& errors)
{
    const QString sql = object.BuildSql(kind);
    if (sql.isEmpty() || !connection)
        return false;
    QStringList names;
    QVariantList values;
    object.SqlParams(kind, names, values);
    const bool ok = connection->ExecuteWithParams(sql, values, names);
    if (!ok)
        errors.AddAll(connection->Errors().Messages);
    return ok;
}
