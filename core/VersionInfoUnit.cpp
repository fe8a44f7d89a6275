/*
 * Supplies the version record built into the program and decides which files may carry it.
 * FileVersionInfo reads nothing from the file's contents: it goes by the name or by the path of
 * the running executable.
 */
#include "VersionInfoUnit.h"

#include "ZantrelVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

TFileVersionInfo ProgramVersionInfo()
{
    TFileVersionInfo v;
    v.FileType = QStringLiteral("Application");
    v.CompanyName = QString();
    v.FileDescription = QStringLiteral("Зантрел: участки ЛПУ");
    v.FileVersion = QStringLiteral(ZANTREL_VERSION);
    v.InternalName = QStringLiteral("Zantrel");
    v.OriginalFileName = QStringLiteral("zantrel");
    v.ProductName = QStringLiteral("Зантрел");
    v.ProductVersion = QStringLiteral(ZANTREL_VERSION);
    v.Comments = QStringLiteral(ZANTREL_VERSION_DATE);
    v.Kind = QStringLiteral("Application");
    return v;
}

QString ProgramExecutablePath()
{
    // applicationFilePath needs an application object, so before there is one the path comes from
    // the link the kernel keeps.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

TFileVersionInfo FileVersionInfo(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    // The existence test comes first because canonicalFilePath is empty for a missing file, and
    // two empty paths would compare equal. Comparing canonical paths also recognises a renamed
    // executable or a symbolic link to it.
    if (QFileInfo::exists(file) &&
        (name == QStringLiteral("zantrel") || name == QStringLiteral("zantrel-cli") ||
         QFileInfo(file).canonicalFilePath() == QFileInfo(ProgramExecutablePath()).canonicalFilePath()))
        return ProgramVersionInfo();
    return TFileVersionInfo();
}
