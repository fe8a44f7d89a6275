#pragma once
// The program-wide settings object: paths and file names, the settings file
// ZantrelSet.ini with its two-part names, the temporary and report folders,
// the archiver check and the check of the components the program needs.
#include "ClassBaseUnit.h"
#include "ClassCFFileUnit.h"
#include "IniFileUnit.h"

#include <QVariant>
#include <QVector>
#include <functional>

// The request block of one settings access.
class TClassParam : public TClassBaseOne {
public:
    TClassParam();
    void Clear() override;
    // Fills the request: section and name upper-cased and trimmed, the name split at ".".
    void Fill(const QString& fileName, const QString& section, const QString& name, const QVariant& value, bool read);

    QString FileName;
    QString Section;
    QString Name;
    QVariant Value;
    int PartCount = 0;
    bool Read = true;
    QStringList Parts;
};

class TClassMainSettings;

// The database file names of the program folder.
class TClassDBParam : public TClassBaseOne {
public:
    explicit TClassDBParam(TClassMainSettings* owner);
    void Clear() override;

    TClassMainSettings* Owner;
    QString ComputerName;
    QString DBFileName = QStringLiteral("zantrel.gdb");
    QString DBUpdateName = QStringLiteral("zantrel_updt.gdb");
    QString DBEmptyName = QStringLiteral("zantrel_emp.new");
    QString UpdateScriptName = QStringLiteral("update_ms.sql");
    QString DBFullPath; // program folder + DBFileName, or the setting "DBPath" (e.g. host:/path/zantrel.gdb)
};

// A component the program needs (the counterpart of a registered COM class):
// a module file that must exist and a check that it is usable.
struct TRequiredComponent {
    QString ModuleFile; // full path
    QString ClassId;
    std::function<bool()> Usable; // empty = the file's presence is enough
};

class TClassMainSettings : public TClassParam {
public:
    // programFolder empty: the executable's folder.
    explicit TClassMainSettings(const QString& programFolder = QString());
    ~TClassMainSettings() override;
    static TClassMainSettings* Instance();

    // Settings access; values are read and written as text.
    QString GetParam(const QString& name);
    bool SetParam(const QString& name, const QVariant& value);
    QString GetSectionParam(const QString& section, const QString& name);
    bool SetSectionParam(const QString& section, const QString& name, const QVariant& value);
    // The section a known name lives in when none is given ("FormMain.lpu" ->
    // "FORMS", "v1_2_0_1" -> "NOTICE", "R1.Dir" -> "REPORT"); "LOCAL" otherwise.
    static QString DefaultSectionFor(const QString& name);
    // One access: read (value out) or write; false when refused.
    bool Access(TClassParam& request);

    // Empties and makes the temporary folder; false with the reason in
    // Errors() (naming the operation when given) for the caller to show.
    bool PrepareTempFolder(const QString& operation = QString());
    bool ClearTempFolder();
    bool Check7z(const QString& operation = QString());
    QString GetReportFolder(const QString& folder = QString());
    void CheckComRegistration(bool checkOnly, QStringList& unregistered, QStringList& missing);

    // Paths
    QString ProgramFolder() const { return FProgramFolder; } // with trailing "/"
    QString ProgramFolderNoSep() const { return FProgramFolderNoSep; }
    QString TempFolder() const { return FProgramFolder + TempFolderName; }
    QString TemplatesFolder() const { return FProgramFolder + QStringLiteral("Templates"); }
    QString SettingsFileName() const { return FSettingsFile.FileName(); }
    QString ExecutablePath() const { return FExecutablePath; }

    // Named settings with their defaults.
    QString HomeRegion(); // "HomeRegion"
    QString OperId(); // "OperId", default "1"
    QString DBUser(); // "DBUser", default "SYSDBA"
    QString DBPassword(); // "DBPassword", no default (a server asks); never logged or shown
    QString FomsWebAddress(); // "FomsWebAddress"
    QString OldPolicySeries(); // "OldPolicySeries"
    QString RemoteSupportProgram(); // "RemoteSupport", default program folder + "ammyy_admin.exe"

    TFileVersionInfo VersionInfo; // the executable's version record
    TFileVersionInfo VersionInfo2; // the same, read a second time
    QString ProgramVersion; // file version (compared with the database's)
    QString ExeFileName;
    QString ProductName;
    QString Comments;
    QString TempFolderName = QStringLiteral("_tmp_");
    TClassDBParam* DBParam;
    bool StartFailed = false;
    QVector<TRequiredComponent> RequiredComponents;

    TIniFile& SettingsFile() { return FSettingsFile; }

private:
    QString FProgramFolder;
    QString FProgramFolderNoSep;
    QString FExecutablePath;
    TIniFile FSettingsFile;
};
