#pragma once
// Archives through libarchive: a one-member zip on export; zip or rar
// extraction flattened into one folder (inner paths dropped).
#include <QString>
#include <QStringList>

class TArchive {
public:
    // Largest member extracted (bytes); larger entries are refused.
    static constexpr qint64 MaxEntrySize = qint64(2) * 1024 * 1024 * 1024;

    // A zip holding the one file under its own name. Written to a temporary
    // name and renamed into place; an existing archive is replaced only then.
    static bool CreateZip(const QString& archivePath, const QString& filePath, QString& error);
    // Every regular-file entry goes into the folder under its base name.
    // Entries with "..", absolute names, links, two entries of one name and
    // oversized entries are refused before anything is written.
    static bool ExtractFlat(const QString& archivePath, const QString& folder, QString& error,
                            QStringList* extracted = nullptr);
    // Names of the regular-file entries (as stored).
    static bool List(const QString& archivePath, QStringList& names, QString& error);
    // The library is present and can write zip and read zip and rar.
    static bool IsUsable(QString& error);
};
