#include "VersionInfoUnit.h"

#include <QCoreApplication>
#include <QFileInfo>

TFileVersionInfo ProgramVersionInfo()
{
    TFileVersionInfo v;
    v.FileType = QStringLiteral("Application");
    v.CompanyName = QString();
    v.FileDescription = QStringLiteral("Зантрел: участки ЛПУ");
    v.FileVersion = QStringLiteral("1.9.0.6");
    v.InternalName = QStringLiteral("Zantrel");
    v.OriginalFileName = QStringLiteral("zantrel");
    v.ProductName = QStringLiteral("Зантрел");
    v.ProductVersion = QStringLiteral("1.9.0.6");
    v.Comments = QStringLiteral("06.09.2019");
    v.Kind = QStringLiteral("Application");
    return v;
}

QString ProgramExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
