#pragma once
// "Nothing changed" checks: the row count and a checksum of the rows of every
// table of a database, compared before and after an operation was refused.
#include "FbDatabaseUnit.h"

#include <QMap>
#include <QString>

// table name -> "rows:sha1 of the sorted rows"
using TTableSums = QMap<QString, QString>;

bool TableSums(TFbDatabase* db, TTableSums& sums, QString* error = nullptr);
// Attaches to the file (or server name), reads and detaches.
bool TableSums(const QString& databasePath, TTableSums& sums, QString* error = nullptr);
