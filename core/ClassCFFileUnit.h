#pragma once
// File and folder utilities.
#include "VersionInfoUnit.h"

#include <QString>

class TClassCFFile {
public:
    // Deletes the files of the folder (those matching the pattern, all when
    // empty) and of its subfolders; removes the folder when asked. Symbolic
    // links are removed as links and never followed out of the folder.
    // False for an empty or missing folder or when any deletion failed.
    static bool DeleteFiles(const QString& folder, bool removeFolder, const QString& pattern = QString());
    // Optionally deletes the folder first, then creates it with its parents.
    // False with the reason in error ("Не удалось удалить папку:" ... or
    // "Не удалось создать папку:" ...) for the caller to show.
    static bool RecreateFolder(const QString& folder, bool deleteFirst, QString* error = nullptr);
    // Our executables carry a compiled-in version record; any other file has none.
    static TFileVersionInfo GetVersionInfo(const QString& file);
    // Writes data to a temporary file beside the target and renames it into place.
    static bool WriteFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);
};
