#pragma once
// Backup and restore of a database through Firebird's services API, run in
// this process by the embedded engine (or by the server for "host:path"
// names), so they work while the program itself holds the database.
#include <QString>
#include <QStringList>

class TFbServices {
public:
    // Writes a backup of the database into backupFile (replaced when present).
    static bool Backup(const QString& database, const QString& backupFile, const QString& user, const QString& password,
                       QString* error, QStringList* log = nullptr);
    // Rebuilds a database from a backup. Without replace an existing file is
    // refused; with replace it is overwritten (nobody may hold it).
    static bool Restore(const QString& backupFile, const QString& database, bool replace, const QString& user,
                        const QString& password, QString* error, QStringList* log = nullptr);
};
