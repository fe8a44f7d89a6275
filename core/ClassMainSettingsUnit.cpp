#include "ClassMainSettingsUnit.h"

#include "ArchiveUnit.h"
#include "ClassCFStringUnit.h"
#include "DialogServiceUnit.h"
#include "VersionInfoUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {
TClassMainSettings*& instance()
{
    static TClassMainSettings* s = nullptr;
    return s;
}

const QString kTempNotCleared =
    QStringLiteral("Не удалось очистить временную папку _TMP_.\r\nВозможно некоторые файлы в ней используются.");
} // namespace

// ---- TClassParam ----

TClassParam::TClassParam()
{
    SetVersion(QStringLiteral("TClassParam"), QStringLiteral("1.0.0.2"), true, QString(), QStringLiteral("08.06.2011"));
}

void TClassParam::Clear()
{
    TClassBaseOne::Clear();
    FileName.clear();
    Section.clear();
    Name.clear();
    Value = QVariant();
    PartCount = 0;
    Read = true;
    Parts.clear();
}

void TClassParam::Fill(const QString& fileName, const QString& section, const QString& name, const QVariant& value,
                       bool read)
{
    FileName = fileName;
    Section = section.trimmed().toUpper();
    Name = name.trimmed().toUpper();
    Value = value;
    Read = read;
    Parts = Name.split(QLatin1Char('.'));
    PartCount = Name.count(QLatin1Char('.')) + 1;
}

// ---- TClassDBParam ----

TClassDBParam::TClassDBParam(TClassMainSettings* owner) : Owner(owner)
{
    SetVersion(QStringLiteral("TClassDBParam"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("14.05.2009"));
    ComputerName = QSysInfo::machineHostName().left(255);
}

void TClassDBParam::Clear()
{
    TClassBaseOne::Clear();
    ComputerName.clear();
}

// ---- TClassMainSettings ----

TClassMainSettings::TClassMainSettings(const QString& programFolder) : DBParam(new TClassDBParam(this))
{
    SetVersion(QStringLiteral("TClassMainSettings"), QStringLiteral("1.0.0.4"), true, QString(),
               QStringLiteral("13.10.2010\\08.06.2011"));
    FExecutablePath = ProgramExecutablePath();
    VersionInfo = ProgramVersionInfo();
    VersionInfo2 = ProgramVersionInfo();
    ProgramVersion = VersionInfo2.FileVersion;
    ExeFileName = QFileInfo(FExecutablePath).fileName();
    ProductName = VersionInfo.ProductName;
    Comments = VersionInfo.Comments;

    QString folder = programFolder.isEmpty() ? QFileInfo(FExecutablePath).absolutePath() : programFolder;
    folder = QDir(folder).absolutePath();
    FProgramFolderNoSep = QDir::cleanPath(folder);
    FProgramFolder =
        FProgramFolderNoSep.endsWith(QLatin1Char('/')) ? FProgramFolderNoSep : FProgramFolderNoSep + QLatin1Char('/');

    FSettingsFile = TIniFile(QString(), true);
    FSettingsFile.Open(FProgramFolder + VersionInfo.InternalName + QStringLiteral("Set.ini"));
    StartFailed = false;
    instance() = this;
    SetParam(QStringLiteral("Ver"), ProgramVersion);

    // DBPath: empty = the program folder's zantrel.gdb; "host:/path" = a
    // server, passed on as it stands; a local path, relative to the program
    // folder unless absolute.
    const QString dbPath = GetParam(QStringLiteral("DBPath")).trimmed();
    if (dbPath.isEmpty())
        DBParam->DBFullPath = FProgramFolder + DBParam->DBFileName;
    else if (dbPath.contains(QLatin1Char(':')) || QDir::isAbsolutePath(dbPath))
        DBParam->DBFullPath = dbPath;
    else
        DBParam->DBFullPath = QDir::cleanPath(FProgramFolder + dbPath);
}

TClassMainSettings::~TClassMainSettings()
{
    if (instance() == this)
        instance() = nullptr;
    delete DBParam;
}

TClassMainSettings* TClassMainSettings::Instance()
{
    return instance();
}

bool TClassMainSettings::Access(TClassParam& request)
{
    Errors().Clear();
    if (request.PartCount > 2) {
        Errors().Add(QStringLiteral("Вложенность имени параметра некорректна!!!"));
        return false;
    }
    // A name that would make other lines of the file is refused before
    // anything is read or written.
    QString nameError = request.Section.isEmpty() ? QString() : TIniFile::NameError(request.Section, true);
    for (const QString& part : request.Parts)
        if (nameError.isEmpty())
            nameError = TIniFile::NameError(part, false);
    if (!nameError.isEmpty()) {
        Errors().Add(QStringLiteral("Недопустимое имя параметра \"") + request.Name + QStringLiteral("\": ") +
                     nameError);
        return false;
    }
    TIniFile other;
    TIniFile* file = &FSettingsFile;
    if (!request.FileName.isEmpty()) {
        other = TIniFile(request.FileName, true);
        file = &other;
    }
    const QString section = request.Section.isEmpty() ? QStringLiteral("LOCAL") : request.Section;
    const QString key = request.Parts.value(0);
    const QString text = request.Value.isValid() ? request.Value.toString() : QString();
    auto written = [this, file](bool ok) {
        if (!ok)
            Errors().Add(file->LastError());
        return ok;
    };
    if (request.PartCount <= 1) {
        if (request.Read) {
            request.Value = file->ReadString(section, key);
            return true;
        }
        return written(text.isEmpty() ? file->DeleteKey(section, key) : file->WriteString(section, key, text));
    }
    const QString tag = request.Parts.value(1);
    if (!request.Read)
        file->Reload(); // the fragment is changed over what the file holds now
    const QString current = file->ReadString(section, key);
    if (request.Read) {
        request.Value = TClassCFString::Tagged(QStringLiteral("GET"), current, QString(), tag);
        return true;
    }
    const QString updated = text.isEmpty() ? TClassCFString::Tagged(QStringLiteral("DEL"), current, QString(), tag)
                                           : TClassCFString::Tagged(QStringLiteral("SET"), current, text, tag);
    if (updated.isEmpty())
        return written(file->DeleteKey(section, key));
    return written(file->WriteString(section, key, updated));
}

QString TClassMainSettings::DefaultSectionFor(const QString& name)
{
    const QString first = name.trimmed().section(QLatin1Char('.'), 0, 0).toUpper();
    static const QStringList forms = {QStringLiteral("FORMMAIN"), QStringLiteral("MAAPPLEDIT"),
                                      QStringLiteral("MAAPPL"),   QStringLiteral("MADOCTOR"),
                                      QStringLiteral("MADEPT"),   QStringLiteral("SECTORREESTR")};
    if (forms.contains(first))
        return QStringLiteral("FORMS");
    if (first == QStringLiteral("V1_2_0_1"))
        return QStringLiteral("NOTICE");
    if (first == QStringLiteral("R1"))
        return QStringLiteral("REPORT");
    return QStringLiteral("LOCAL");
}

QString TClassMainSettings::GetParam(const QString& name)
{
    return GetSectionParam(QString(), name);
}

bool TClassMainSettings::SetParam(const QString& name, const QVariant& value)
{
    return SetSectionParam(QString(), name, value);
}

QString TClassMainSettings::GetSectionParam(const QString& section, const QString& name)
{
    TClassParam p;
    p.Fill(QString(), section, name, QVariant(), true);
    if (!Access(p))
        return QString();
    return p.Value.toString();
}

bool TClassMainSettings::SetSectionParam(const QString& section, const QString& name, const QVariant& value)
{
    TClassParam p;
    p.Fill(QString(), section, name, value, false);
    return Access(p);
}

bool TClassMainSettings::PrepareTempFolder(const QString& operation)
{
    Errors().Clear();
    const QString path = TempFolder();
    if (QFileInfo::exists(path))
        TClassCFFile::DeleteFiles(path, true);
    if (QFileInfo::exists(path)) {
        Errors().Add(kTempNotCleared);
        return false;
    }
    if (TClassCFFile::RecreateFolder(path, false))
        return true;
    QString text = QStringLiteral("Не удалось создать временную папку _TMP_!");
    if (!operation.isEmpty())
        text += QStringLiteral("\r\n") + QStringLiteral("Операция: ") + operation;
    Errors().Add(text);
    return false;
}

bool TClassMainSettings::ClearTempFolder()
{
    Errors().Clear();
    const QString path = TempFolder();
    if (QFileInfo::exists(path))
        TClassCFFile::DeleteFiles(path, true);
    if (!QFileInfo::exists(path))
        return true;
    Errors().Add(kTempNotCleared);
    return false;
}

bool TClassMainSettings::Check7z(const QString& operation)
{
    Errors().Clear();
    QString why;
    if (TArchive::IsUsable(why))
        return true;
    QString text =
        QStringLiteral("Отстуствует файл архиватора 7z!!!\r\nПерепешите файл 7z.exe и 7z.dll в указанное место:\r\n") +
        FProgramFolder + QStringLiteral("\r\n");
    if (!operation.isEmpty())
        text += QStringLiteral("Отменена следующая операция:") + QStringLiteral("\r\n") + operation;
    else
        text += QStringLiteral("Операция отменена.");
    Errors().Add(text);
    return false;
}

QString TClassMainSettings::GetReportFolder(const QString& folder)
{
    Errors().Clear();
    QString dir = folder.isEmpty() ? GetParam(QStringLiteral("RepDirDef")) : folder;
    bool ok = false;
    if (!dir.isEmpty()) {
        QFileInfo fi(dir);
        if (fi.isDir())
            ok = true;
        else if (!fi.exists() && QDir(fi.absolutePath()).exists() && QDir().mkdir(dir))
            ok = true;
    }
    if (!ok) {
        dir = FProgramFolder + QStringLiteral("Reports");
        if (QFileInfo(dir).isDir() || TClassCFFile::RecreateFolder(dir, false))
            ok = true;
    }
    if (!ok) {
        Errors().Add(QStringLiteral("Не удалось создать папку:\r\n") + dir);
        return QString();
    }
    SetParam(QStringLiteral("RepDirDef"), dir);
    return dir;
}

void TClassMainSettings::CheckComRegistration(bool checkOnly, QStringList& unregistered, QStringList& missing)
{
    Q_UNUSED(checkOnly); // nothing is registered here: a component is present and usable, or it is not
    Errors().Clear();
    unregistered.clear();
    missing.clear();
    QString lastMissingModule;
    for (const TRequiredComponent& c : RequiredComponents) {
        const bool present = QFileInfo::exists(c.ModuleFile);
        if (present && (!c.Usable || c.Usable())) {
            lastMissingModule.clear();
            continue;
        }
        if (present) {
            unregistered.append(QStringLiteral("Модуль - ") + QFileInfo(c.ModuleFile).fileName() +
                                QStringLiteral(" , класс - ") + c.ClassId + QStringLiteral("\r\n"));
            lastMissingModule.clear();
            continue;
        }
        if (lastMissingModule != c.ModuleFile)
            missing.append(c.ModuleFile + QStringLiteral("\r\n"));
        lastMissingModule = c.ModuleFile;
    }
}

QString TClassMainSettings::HomeRegion()
{
    return GetParam(QStringLiteral("HomeRegion")).trimmed();
}

QString TClassMainSettings::OperId()
{
    const QString v = GetParam(QStringLiteral("OperId")).trimmed();
    return v.isEmpty() ? QStringLiteral("1") : v;
}

QString TClassMainSettings::DBUser()
{
    const QString v = GetParam(QStringLiteral("DBUser")).trimmed();
    return v.isEmpty() ? QStringLiteral("SYSDBA") : v;
}

QString TClassMainSettings::DBPassword()
{
    // No built-in password: the embedded engine needs none, and on a server
    // the program asks for it when the setting is empty.
    return GetParam(QStringLiteral("DBPassword"));
}

QString TClassMainSettings::FomsWebAddress()
{
    const QString v = GetParam(QStringLiteral("FomsWebAddress")).trimmed();
    return v.isEmpty() ? QStringLiteral("(адрес сайта задаётся параметром FomsWebAddress в ZantrelSet.ini)") : v;
}

QString TClassMainSettings::OldPolicySeries()
{
    return GetParam(QStringLiteral("OldPolicySeries")).trimmed();
}

QString TClassMainSettings::RemoteSupportProgram()
{
    const QString v = GetParam(QStringLiteral("RemoteSupport")).trimmed();
    return v.isEmpty() ? FProgramFolder + QStringLiteral("ammyy_admin.exe") : v;
}
