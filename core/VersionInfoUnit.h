#pragma once
// The program's compiled-in version record (the counterpart of a version
// resource). The version number comes from the build (ZantrelVersion.h).
#include <QString>

// The version record of a file, as the program reads its own.
struct TFileVersionInfo {
    QString FileType;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString SpecialBuild;
    QString PrivateBuild;
    QString Kind;
    bool Debug = false;
    bool PreRelease = false;
    bool IsSpecialBuild = false;
    bool IsPrivateBuild = false;
    bool Patched = false;
    bool InfoInferred = false;
};

TFileVersionInfo ProgramVersionInfo();
// The version record of a file: our executables carry the compiled-in one;
// any other file has none.
TFileVersionInfo FileVersionInfo(const QString& file);
// The running executable (or, before QCoreApplication exists, /proc/self/exe).
QString ProgramExecutablePath();
