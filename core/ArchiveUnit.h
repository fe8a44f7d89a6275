#pragma once
// Archives through libarchive: a one-member zip on export; zip or rar
// extraction flattened into one folder (inner paths dropped).
#include <QString>
#include <QStringList>

// What an extraction may write. The defaults come from the largest files the
// program reads from archives: a region's STREET.DBF of 1,000,000 records is
// 120 MB (deflate packs it about 7 to 1), a merge package of 100,000
// addresses 26 MB (about 19 to 1); both fit four times over.
struct TExtractLimits {
    qint64 MaxEntrySize = qint64(512) * 1024 * 1024; // one member
    qint64 MaxTotalSize = qint64(1024) * 1024 * 1024; // all members together
    int MaxRatio = 200; // expanded : compressed
    qint64 RatioFrom = qint64(1) * 1024 * 1024; // the ratio is judged above this size
    qint64 FreeSpaceMargin = qint64(16) * 1024 * 1024; // left free after the extraction
};

class TArchive {
public:
    // The limits of every extraction (tests may lower them).
    static TExtractLimits& Limits();

    // A zip holding the one file under its own name. Written to a temporary
    // name and renamed into place; an existing archive is replaced only then.
    static bool CreateZip(const QString& archivePath, const QString& filePath, QString& error);
    // Every regular-file entry goes into the folder under its base name.
    // Entries with "..", absolute names, links, two entries of one name,
    // members or archives that expand beyond the limits (by their headers or
    // by what they really hold: every member is read through once first) and
    // an extraction the folder's free space cannot hold are refused before
    // anything is written.
    static bool ExtractFlat(const QString& archivePath, const QString& folder, QString& error,
                            QStringList* extracted = nullptr);
    // Names of the regular-file entries (as stored).
    static bool List(const QString& archivePath, QStringList& names, QString& error);
    // The library is present and can write zip and read zip and rar.
    static bool IsUsable(QString& error);
};
