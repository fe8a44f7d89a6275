#include "ClassCFFileUnit.h"

#include "ClassCFStringUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool TClassCFFile::DeleteFiles(const QString& folder, bool removeFolder, const QString& pattern)
{
    if (folder.isEmpty())
        return false;
    QFileInfo fi(folder);
    if (!fi.exists() || !fi.isDir() || fi.isSymLink())
        return false;
    QDir dir(folder);
    bool ok = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink()) {
            // A link is removed itself; what it points to is left alone.
            if (pattern.isEmpty() || TClassCFString::WildcardMatch(e.fileName(), pattern))
                ok = QFile::remove(e.absoluteFilePath()) && ok;
            continue;
        }
        if (e.isDir()) {
            ok = DeleteFiles(e.absoluteFilePath(), true, pattern) && ok;
            continue;
        }
        if (!pattern.isEmpty() && !TClassCFString::WildcardMatch(e.fileName(), pattern))
            continue;
        QFile f(e.absoluteFilePath());
        if (!(f.permissions() & QFileDevice::WriteOwner))
            f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        ok = f.remove() && ok;
    }
    if (removeFolder) {
        QDir parent = QFileInfo(QDir::cleanPath(folder)).dir();
        ok = parent.rmdir(QFileInfo(QDir::cleanPath(folder)).fileName()) && ok;
    }
    return ok;
}

bool TClassCFFile::RecreateFolder(const QString& folder, bool deleteFirst, QString* error)
{
    if (deleteFirst && QFileInfo::exists(folder) && !DeleteFiles(folder, true)) {
        if (error)
            *error = QStringLiteral("Не удалось удалить папку:\r\n") + folder + QStringLiteral("\r\n") +
                     QStringLiteral("Возможно файлы в ней используются.");
        return false;
    }
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    if (error)
        *error = QStringLiteral("Не удалось создать папку:\r\n") + folder;
    return false;
}

TFileVersionInfo TClassCFFile::GetVersionInfo(const QString& file)
{
    return FileVersionInfo(file);
}

bool TClassCFFile::WriteFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
