/*
 * Opens the program's database at start-up and keeps the objects that hold it. The bootstrap is
 * one long ordered sequence: it checks the libraries, settles which file is the database,
 * connects, upgrades the structure under a temporary file name, compares versions and then
 * inspects the reference data. A fatal finding leaves through Fail, which sets StartFailed in the
 * settings; milder ones gather in FErrorText and FNoticeText and are shown at the end while the
 * start still succeeds. The file name on disk carries state between runs, since a database still
 * under the update name marks an update that did not finish.
 */
#include "DataModuleUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "DirectoryIndexesUnit.h"
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "ProgressLogUnit.h"
#include "TransactionGuardUnit.h"
#include "UpdateScriptUnit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <firebird/Interface.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

// Does not own the object: it is a second pointer to the FShared of the TDM that connected last,
// and that TDM deletes it.
TClassConnectionIB* SharedConnection = nullptr;

namespace {
const QString kCRLF = QStringLiteral("\r\n");

// One value read during the start-up; a failing statement's errors are shown
// in an error box, and the value is null.
QVariant sharedValue(TClassConnectionBase* shared, const QString& sql)
{
    QVariant v;
    // Errors are looked at even when QueryValue reports success, so a statement that left messages
    // behind is shown too.
    if (!shared->QueryValue(sql, v) || !shared->Errors().IsEmpty())
        TClassCFDialog::ShowError(shared->Errors().JoinMessages(), QStringLiteral("Ошибка"));
    return v;
}

// Path of the shared object that contains the given address, as the dynamic loader knows it. The
// result is a null string when the address is null or belongs to no loaded module.
QString moduleOf(const void* symbol)
{
    Dl_info info{};
    if (symbol && dladdr(symbol, &info) && info.dli_fname)
        return QFile::decodeName(info.dli_fname);
    return QString();
}
} // namespace

TDM::TDM(TClassMainSettings* settings) : FSettings(settings) {}

TDM::~TDM()
{
    DataModuleDestroy();
}

// Can be called repeatedly, because each pointer is reset after its delete; the destructor and the
// connect step of DataModuleCreate both rely on that. The connection goes first since it was built
// on FDatabase and must not outlive it.
void TDM::DataModuleDestroy()
{
    if (FShared) {
        FShared->Disconnect();
        // Cleared only if it still points to this object's connection, so that another TDM's
        // connection stays published.
        if (SharedConnection == FShared)
            SharedConnection = nullptr;
        delete FShared;
        FShared = nullptr;
    }
    if (FDatabase) {
        FDatabase->Close();
        delete FDatabase;
        FDatabase = nullptr;
    }
}

// Both names are taken relative to the database folder, or to the program folder as long as the
// bootstrap has not set FDbFolder. Folder and name are simply concatenated, so the folder must end
// with "/". QFile::rename does not overwrite: an existing target makes the call fail, and every
// failure gives the same text.
bool TDM::RenameDatabaseFile(const QString& fromName, const QString& toName, QString& error)
{
    error.clear();
    const QString folder = FDbFolder.isEmpty() ? FSettings->ProgramFolder() : FDbFolder;
    if (QFile::rename(folder + fromName, folder + toName))
        return true;
    error = QStringLiteral(
        "Обнаружены активные соединения с базой данных.\r\nДля внесения изменений в программу и базу данных \r\n"
        "требуется установить монопольное использование.\r\nЗакройте приложения, использующие базу данных");
    return false;
}

bool TDM::HasRows(const QString& select)
{
    // The select is wrapped, so "select 1 from lpu" is sent as "select 1 from rdb$database where
    // exists (select 1 from lpu)". rdb$database holds exactly one row, hence the answer is 1 or
    // nothing. A null value converts to 0 and counts as no rows, which is also the outcome when
    // the statement fails.
    return sharedValue(FShared,
                       QStringLiteral("select 1 from rdb$database where exists (") + select + QStringLiteral(")"))
               .toInt() == 1;
}

void TDM::CountLaunch()
{
    bool ok = false;
    // A missing or non-numeric counter starts again from zero: "41" is stored as 42, while "" or
    // "abc" becomes 1.
    int n = FSettings->GetParam(QStringLiteral("LaunchCounter")).trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    FSettings->SetParam(QStringLiteral("LaunchCounter"), n + 1);
}

QString TDM::RequiredClientVersion()
{
    const QString v = FSettings->GetParam(QStringLiteral("FbClientVersion")).trimmed();
    // FB_API_VER holds major and minor in one number, so 30 gives "3.0" and 25 gives "2.5". A
    // non-blank setting takes precedence over it.
    return v.isEmpty() ? QStringLiteral("%1.%2").arg(FB_API_VER / 10).arg(FB_API_VER % 10) : v;
}

QString TDM::PresentClientVersion()
{
    QString error;
    // An engine that cannot be prepared yields an empty version; the detailed error is dropped and
    // DataModuleCreate refuses the start because of the empty string.
    if (!TFbEngine::Prepare(&error))
        return QString();
    return TFbEngine::ClientVersion();
}

void TDM::FillRequiredComponents()
{
    // Emptied first, so that a second call does not list the components twice.
    FSettings->RequiredComponents.clear();
    QString root;
    if (TFbEngine::Prepare()) {
        if (Firebird::IConfigManager* cm = TFbEngine::Master()->getConfigManager())
            root = QFile::decodeName(cm->getRootDirectory());
    }
    // The slash is added only to a known root. With an empty root it would turn the relative paths
    // below into paths from the top of the file system.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    FSettings->RequiredComponents.append(
        {root + QStringLiteral("plugins/libEngine12.so"), QStringLiteral("Firebird.Engine12"), {}});
    FSettings->RequiredComponents.append(
        {root + QStringLiteral("intl/libfbintl.so"), QStringLiteral("Firebird.Intl.WIN1251"), {}});
    // The address of a libxml2 function leads to the copy of the library that this process really
    // loaded, wherever it is installed.
    const QString xml = moduleOf(reinterpret_cast<const void*>(&xmlSchemaNewParserCtxt));
    // Finding the library file is not enough, as libxml2 can be built without schemas or the
    // reader. These entries therefore carry a check that asks the loaded library itself; the two
    // Firebird entries leave that field empty.
    const auto schemas = [] { return xmlHasFeature(XML_WITH_SCHEMAS) != 0; };
    FSettings->RequiredComponents.append({xml, QStringLiteral("libxml2.XMLSchema"), schemas});
    FSettings->RequiredComponents.append(
        {xml, QStringLiteral("libxml2.XMLReader"), [] { return xmlHasFeature(XML_WITH_READER) != 0; }});
}

QString TDM::OpenFailedText(TFbOpenFailure failure, const QString& databaseName)
{
    return QStringLiteral("Не удалось подключиться к базе данных!!!") + kCRLF +
           TFbDatabase::FailureText(failure, databaseName);
}

// All three connects of the bootstrap pass through here: the first one, the one to the renamed
// file and the one after renaming back. The hook therefore runs again after each success, and is
// skipped if unset or if the connect failed.
bool TDM::ConnectTo(const QString& fileName)
{
    FShared->SetDatabaseName(fileName);
    const bool connected = FShared->Connect();
    if (connected && AfterConnect)
        AfterConnect();
    return connected;
}

QString TDM::ReadDbVersion()
{
    const QVariant v = sharedValue(FShared, QStringLiteral("select val_str from dbset where upper(name)='VERSION'"));
    const QString s = v.toString().trimmed();
    // A database without a version row counts as "0.0". Against program version 1.2 that is not
    // newer, so the first version check lets it through to the update, and the second one stops
    // the start if no version has been written by then.
    return s.isEmpty() ? QStringLiteral("0.0") : s;
}

// Turns the pending line of a step into its OK form. Seven steps use the default advance, matching
// the 7 given to ShowProgress; the update, the renaming back and the directory check pass false
// because they lie outside that count. A new step has to keep the two in agreement.
void TDM::StepOk(IProgressLog* log, const QString& okLine, bool advance)
{
    log->ReplaceLine(okLine, -1, fsNormal, clWindowText, 8);
    if (advance)
        log->IncProgress(1);
    // main runs the bootstrap before app.exec(), so the window gets its pending events handled at
    // calls like this one.
    log->ProcessEvents();
}

// Ends the bootstrap with a fatal error. The result is always false, so that callers can write
// "return Fail(...)". The text replaces whatever FErrorText had collected, and StartFailed makes a
// later DataModuleCreate return at once and keeps main from showing its window.
bool TDM::Fail(IProgressLog* log, const QString& text)
{
    FErrorText = text;
    log->AddLine(text, 10, fsNormal, clRed);
    log->ResultMode(false);
    log->ShowInfo(true, true);
    FSettings->StartFailed = true;
    return false;
}

// True means that the program may run, not that nothing was found: missing or odd directories only
// fill ErrorText(). The order of the steps matters, because each one relies on what the earlier
// ones settled, first the file name, then the connection, then the version. Exceptions thrown by
// the numbered checks are caught and reported as a failed start.
bool TDM::DataModuleCreate(IProgressLog* log, bool withNotice)
{
    FErrorText.clear();
    FNoticeText.clear();
    if (FSettings->StartFailed)
        return false;
    const QString programFolder = FSettings->ProgramFolder();
    const TClassDBParam* names = FSettings->DBParam;
    // The database named by the setting DBPath lives in its own folder; the
    // files of an update are renamed there. Without the setting it is the
    // program folder's zantrel.gdb.
    const bool remote = TFbEngine::IsRemoteName(names->DBFullPath);
    const QFileInfo dbInfo(names->DBFullPath);
    // Both paths are cleaned before comparing, so a setting such as /opt/p/../p/a.gdb is
    // recognised as /opt/p/a.gdb in the program folder. A server name is never an own path; its
    // folder falls back to the program folder.
    const bool ownPath =
        !remote && QDir::cleanPath(dbInfo.absoluteFilePath()) != QDir::cleanPath(programFolder + names->DBFileName);
    const QString folder = ownPath ? dbInfo.absolutePath() + QLatin1Char('/') : programFolder;
    const QString dbFileName = ownPath ? dbInfo.fileName() : names->DBFileName;
    // RenameDatabaseFile reads the folder from this field, so it must be set before the first
    // rename.
    FDbFolder = folder;
    auto line = [log](const QString& text) {
        log->AddLine(text, 8, fsNormal, clWindowText);
        log->ProcessEvents();
    };
    auto exists = [&folder](const QString& name) { return QFileInfo::exists(folder + name); };
    // Added to the messages about a missing or unusable file, to tell the user that the location
    // came from the settings; it stays empty for the default place.
    const QString fromSetting = ownPath || remote
                                    ? kCRLF + QStringLiteral("Путь к базе задан параметром DBPath в ") +
                                          QFileInfo(FSettings->SettingsFileName()).fileName() + QStringLiteral(".")
                                    : QString();

    // 1. DBF texts are decoded by the DBF layer itself: nothing to set up here.
    // 2. The progress window.
    log->ShowProgress(7, 1.0);
    try {
        // 3. The client library.
        line(QStringLiteral("Проверка gds32.dll..."));
        {
            const QString present = PresentClientVersion();
            const QString required = RequiredClientVersion();
            // Only the first two parts are compared, and they must be equal: a newer library is
            // refused just like an older one.
            if (present.isEmpty() || TClassCFString::CompareVersions(present, required, 2) != 0)
                return Fail(log, QStringLiteral("Версия библиотеки gds32.dll - ") + present + kCRLF +
                                     QStringLiteral("Для корректной работы программы необходима") + kCRLF +
                                     QStringLiteral("версия ") + required +
                                     QStringLiteral(". Обратитесь к разработчику."));
        }
        StepOk(log, QStringLiteral("Проверка gds32.dll...OK"));

        // 4. The components the program needs.
        line(QStringLiteral("Проверка регистрации классов..."));
        {
            FillRequiredComponents();
            QStringList unregistered, missing;
            FSettings->CheckComRegistration(false, unregistered, missing);
            if (!unregistered.isEmpty() || !missing.isEmpty()) {
                QString t = QStringLiteral(
                    "ОШИБКИ РЕГИСТРАЦИИ БИБЛИОТЕК:\r\nНе удалось зарегестрировать необходимые библиотеки!!!\r\n");
                // Both lists can go into the same message, so one failed start reports everything.
                // They are joined without a separator, so line breaks between entries have to come
                // from the entries.
                if (!unregistered.isEmpty())
                    t += QStringLiteral("Не удалось прописать в реестре:") + kCRLF + unregistered.join(QString()) +
                         QStringLiteral("Возможно у пользователя недостаточно прав") + kCRLF +
                         QStringLiteral("для внесения изменений в реестр Windows.") + kCRLF + kCRLF;
                if (!missing.isEmpty())
                    t += QStringLiteral("Отсутствуют следующие необходимые файлы:") + kCRLF + missing.join(QString()) +
                         QStringLiteral("Возможно не получено обновление программы.") + kCRLF;
                return Fail(log, t);
            }
        }
        StepOk(log, QStringLiteral("Проверка регистрации классов...OK"));

        // 5. Find the database; a first start takes the delivered empty one.
        line(QStringLiteral("Поиск базы..."));
        {
            // The delivered empty database becomes the program folder's own
            // one (whatever DBPath names, so that it is never lost).
            auto inProgram = [&programFolder](const QString& name) { return QFileInfo::exists(programFolder + name); };
            // The empty database is used only when neither a working file nor an update file is
            // there. An update file alone still holds the user's data and is put back by the next
            // step; an empty database under the working name would collide with it.
            if (inProgram(names->DBEmptyName) && !inProgram(names->DBUpdateName) && !inProgram(names->DBFileName))
                QFile::rename(programFolder + names->DBEmptyName, programFolder + names->DBFileName);
            if (inProgram(names->DBEmptyName))
                QFile::remove(programFolder + names->DBEmptyName);
        }
        StepOk(log, QStringLiteral("Поиск базы...OK"));

        // 6. A file left by an interrupted update.
        line(QStringLiteral("Поиск дублей..."));
        // An update file on its own means that an earlier run stopped between the two renames, and
        // it simply gets its working name back. With both files present the code cannot tell which
        // one holds the current data, so it stops instead of choosing.
        if (exists(names->DBUpdateName)) {
            if (exists(dbFileName))
                return Fail(
                    log, QStringLiteral("Ошибка!!!\r\nВ папке с программой обнаружены два\r\nфайла базы данных: \r\n") +
                             dbFileName + QStringLiteral(" и ") + names->DBUpdateName + kCRLF +
                             QStringLiteral("Возможно имело место принудительное") + kCRLF +
                             QStringLiteral("копирование одного из файлов БД в ") + kCRLF +
                             QStringLiteral("папку с программой") + kCRLF +
                             QStringLiteral("Обратитесь к разработчику.") + kCRLF +
                             QStringLiteral("Программа будет закрыта."));
            QString err;
            if (!RenameDatabaseFile(names->DBUpdateName, dbFileName, err))
                return Fail(log, err);
        }
        StepOk(log, QStringLiteral("Поиск дублей...OK"));

        // 7. The database file.
        line(QStringLiteral("Проверка доступа к БД..."));
        const QString dbPath = remote ? names->DBFullPath : folder + dbFileName;
        const QString connectFailed =
            QStringLiteral("Не удалось подключиться к базе данных!!!\r\nВозможно приложение уже запущено\r\n"
                           "или файл с базой занят другим процессом");
        // Only a local file can be examined before connecting. Doing so gives a missing or
        // unusable file its own message; for a server the connect itself has to report the cause.
        if (!remote) {
            const TFbOpenFailure found = TFbDatabase::CheckDatabaseFile(dbPath);
            if (found == TFbOpenFailure::Missing)
                return Fail(log, QStringLiteral("Отсутствует файл базы данных:\r\n") +
                                     QDir::toNativeSeparators(dbPath) + kCRLF +
                                     QStringLiteral("Обратитесь к разработчику.") + fromSetting);
            if (found != TFbOpenFailure::None)
                return Fail(log, OpenFailedText(found, dbPath) + fromSetting);
        }

        // 8. Connect. On a server the user and password are the settings';
        // with no password set the user is asked for it (it is kept for
        // this run only), and zantrel-cli, which cannot ask, refuses.
        QString password = FSettings->DBPassword();
        if (remote && password.isEmpty()) {
            const QString user = FSettings->DBUser();
            // A cancelled dialog and an accepted but empty password end the same way, in a failed
            // start.
            if (!TClassCFDialog::AskPassword(QStringLiteral("Пароль пользователя ") + user +
                                                 QStringLiteral(" для базы данных на сервере:\r\n") + dbPath,
                                             QStringLiteral("Пароль"), password) ||
                password.isEmpty())
                return Fail(log, QStringLiteral("Не задан пароль пользователя ") + user +
                                     QStringLiteral(" для базы данных на сервере:\r\n") + dbPath + kCRLF +
                                     QStringLiteral("Задайте его параметром DBPassword в ") +
                                     QFileInfo(FSettings->SettingsFileName()).fileName() +
                                     QStringLiteral(" или введите при запуске программы."));
        }
        // Drops the objects of an earlier bootstrap, which would otherwise leak when the pointers
        // are overwritten.
        DataModuleDestroy();
        FDatabase = new TFbDatabase;
        FDatabase->SetName(QStringLiteral("IBDatabase"));
        FDatabase->SetUserName(FSettings->DBUser());
        FDatabase->SetPassword(password);
        FShared = new TClassConnectionIB(FDatabase);
        // Published before the connect is tried, so a non-null SharedConnection alone does not
        // prove that the database is open. After a failed connect it stays set until
        // DataModuleDestroy.
        SharedConnection = FShared;
        if (!ConnectTo(dbPath)) {
            // Does the work of Fail by hand, because the engine's own message has to appear as a
            // grey line between the red text and the switch to result mode.
            const QString why = FDatabase->LastError();
            const TFbOpenFailure failure = FDatabase->LastFailure();
            // Held by another process (or a cause not told apart): the usual
            // text; any other cause says what it is.
            FErrorText = failure == TFbOpenFailure::InUse || failure == TFbOpenFailure::Other
                             ? connectFailed
                             : OpenFailedText(failure, dbPath) + fromSetting;
            log->AddLine(FErrorText, 10, fsNormal, clRed);
            if (!why.isEmpty())
                log->AddLine(why, 8, fsNormal, clGray);
            log->ResultMode(false);
            log->ShowInfo(true, true);
            FSettings->StartFailed = true;
            return false;
        }
        StepOk(log, QStringLiteral("Проверка доступа к БД...OK"));

        // 9. A database newer than the program.
        line(QStringLiteral("Проверка №1 на соответствие версий БД..."));
        QString dbVersion = ReadDbVersion();
        const QString programVersion = FSettings->ProgramVersion;
        // Comes before the structure update, so that an outdated program does not alter a newer
        // database. With program 1.2, a database at 1.3 stops here, while one at 1.1 goes on to be
        // updated.
        if (TClassCFString::CompareVersions(dbVersion, programVersion, 2) > 0)
            return Fail(
                log, QStringLiteral(
                         "Зарегистрирована попытка запуска просроченной версии программы.\r\nВерсия программы  :  ") +
                         programVersion + kCRLF + QStringLiteral("Версия базы данных:  ") + dbVersion + kCRLF +
                         QStringLiteral("Обратитесь к разработчику!"));
        StepOk(log, QStringLiteral("Проверка №1 на соответствие версий БД...OK"));

        // 10. The structure update, on the renamed file.
        if (!remote && QFileInfo::exists(programFolder + names->UpdateScriptName)) {
            line(QStringLiteral("Обновление структуры БД..."));
            // The file is released before it changes its name, and the connection is then opened
            // again on the new one. From here until the renaming back, the update name on disk
            // marks the update as unfinished.
            FShared->Disconnect();
            QString err;
            if (!RenameDatabaseFile(dbFileName, names->DBUpdateName, err))
                return Fail(log, err);
            if (!ConnectTo(folder + names->DBUpdateName))
                return Fail(log, QStringLiteral("Не удалось подключиться к переименованной\r\nбазе для обновления "
                                                "структуры.\r\nОбратитесь к разработчику."));
            QString result;
            RunUpdateScript(FShared, programFolder, result);
            // Any text in result counts as failure. The file then keeps its update name, and the
            // next start finds it in the search for duplicates, renames it back and comes to this
            // step again if the script is still there.
            if (!result.isEmpty())
                return Fail(log, result);
            StepOk(log, QStringLiteral("Обновление структуры БД...OK"), false);
        }

        // 11. Back to the working name.
        if (!remote && exists(names->DBUpdateName)) {
            // The search for duplicates has already renamed an older file of this name or stopped
            // the start, so one found here comes from the update just done.
            line(QStringLiteral("Обратное переименование БД..."));
            FShared->Disconnect();
            QString err;
            if (!RenameDatabaseFile(names->DBUpdateName, dbFileName, err))
                return Fail(log, err);
            if (!ConnectTo(folder + dbFileName))
                return Fail(
                    log,
                    QStringLiteral(
                        "Не удалось подключиться к переименованной\r\nбазе для работы.\r\nОбратитесь к разработчику."));
            StepOk(log, QStringLiteral("Обратное переименование БД...OK"), false);
        }

        // 12. The versions must now agree in major.minor.
        line(QStringLiteral("Проверка №2 на соответствие версий БД..."));
        // Read again because the update may have changed it; the value from the first check would
        // be stale.
        dbVersion = ReadDbVersion();
        if (TClassCFString::CompareVersions(dbVersion, programVersion, 2) != 0)
            return Fail(log, QStringLiteral(
                                 "Обнаружено несоответствие версий программы и базы данных.\r\nВерсия программы  :  ") +
                                 programVersion + kCRLF + QStringLiteral("Версия базы данных:  ") + dbVersion + kCRLF +
                                 QStringLiteral("Обратитесь к разработчику!"));
        StepOk(log, QStringLiteral("Проверка №2 на соответствие версий БД...OK"));

        // 13. Run data.
        CountLaunch();
        FSettings->SetParam(QStringLiteral("SessionParam.guid"), TClassCFString::NewGuid());
        FSettings->SetParam(QStringLiteral("SessionParam.start"),
                            QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));

        // 14. The database's identity.
        {
            TTransactionGuard guard(FShared);
            const QString dbGuid =
                sharedValue(FShared, QStringLiteral("select val_str from dbset where upper(name)='DBGUID'")).toString();
            // An identifier that is already there is left alone, so the database keeps the same
            // one from launch to launch. The guard is committed in either case, which also ends
            // the transaction used for reading.
            if (dbGuid.trimmed().isEmpty()) {
                const QString g = TClassCFString::NewGuid();
                FShared->Execute(QStringLiteral("insert into dbset (name,val_str) values('DBGUID','") + g +
                                 QStringLiteral("')"));
            }
            guard.Commit();
        }

        // A directory reload that a kill or a crash left unfinished: its
        // indexes are built again over the old rows.
        {
            // Placed ahead of the directory checks, so that their queries can use the rebuilt
            // indexes.
            QString why;
            TDirectoryIndexes::RepairInterrupted(FDatabase, why);
        }

        // 15. Reference directories.
        line(QStringLiteral("Проверка наличия справочников..."));
        {
            struct Dir {
                const char* Sql;
                const char* Line;
            };
            // A further directory needs just one more row here. Sql is a bare table name that is
            // pasted into the select, and Line is what the user reads when the table is empty.
            const Dir dirs[] = {
                {"ma_sectype", "- Справочник типов участков [загружается из SECTYPE.DBF];"},
                {"lpu", "- Справочник ЛПУ [загружается из LPU.DBF];"},
                {"city", "- Справочник городов [загружается из CITY.DBF];"},
                {"street", "- Справочник улиц [загружается из STREET.DBF];"},
            };
            QString missing;
            for (const Dir& d : dirs)
                if (!HasRows(QStringLiteral("select 1 from ") + QString::fromUtf8(d.Sql)))
                    missing += kCRLF + QString::fromUtf8(d.Line);
            // Not fatal on purpose: the directories are loaded from the program's own menu, so it
            // has to start without them. The text waits in FErrorText for the end, and the step's
            // line stays without its OK.
            if (!missing.isEmpty()) {
                FErrorText += QStringLiteral("Отсутствует следующие справочники:") + missing + kCRLF + kCRLF +
                              QStringLiteral("Загрузите данные файлы с сайта ВЕЛТАКС:") + kCRLF +
                              FSettings->FomsWebAddress() + QStringLiteral(" - раздел Техподдержка\\Справочники.") +
                              kCRLF + QStringLiteral("Далее загрузите их через программу:") + kCRLF +
                              QStringLiteral("пункт меню \"Сервис\" -> \"Загрузка справочников\"");
            } else {
                StepOk(log, QStringLiteral("Проверка наличия справочников...OK"), false);
            }
        }

        // 16. Kinds of policy documents.
        if (!HasRows(QStringLiteral("select 1 from ff_f008"))) {
            // One existing row is enough to skip this block at later starts, so the three inserts
            // share a single commit.
            TTransactionGuard guard(FShared);
            FShared->Execute(
                QStringLiteral("insert into FF_F008 (IDDOC, DOCNAME, DOCNAME_S, DOCNAME_A, DATEBEG) values (1, 'Полис "
                               "ОМС старого образца', 'Старый полис', 'С', cast('01.01.2011' as date))"));
            FShared->Execute(
                QStringLiteral("insert into FF_F008 (IDDOC, DOCNAME, DOCNAME_S, DOCNAME_A, DATEBEG) values (2, "
                               "'Временное свидетельство', 'Врем. свид.', 'В', cast('01.01.2011' as date))"));
            FShared->Execute(
                QStringLiteral("insert into FF_F008 (IDDOC, DOCNAME, DOCNAME_S, DOCNAME_A, DATEBEG) values (3, 'Полис "
                               "ОМС нового образца', 'ЕНП', 'П', cast('01.01.2011' as date))"));
            guard.Commit();
        }

        // 17. Directory sanity.
        // Each check asks only whether such a row exists (an index answers
        // the street checks without reading the table).
        if (HasRows(QStringLiteral("select 1 from lpu")) &&
            !HasRows(QStringLiteral("select 1 from lpu where master=1")))
            FErrorText += QStringLiteral("Нет признаков фондодержателей в справочнике ЛПУ.") + kCRLF +
                          QStringLiteral("Загрузите справочник ЛПУ повторно.") + kCRLF;
        // An empty street table passes this check and the next one, just as the lpu check first
        // asks for some row. A directory that is not loaded is thus reported once, as missing, and
        // not as damaged too.
        if (HasRows(QStringLiteral("select 1 from street t where upper(t.sokr)='ДОМ'")))
            FErrorText += QStringLiteral("Обнаружены некорректные имена улиц в справочнике улиц!") + kCRLF +
                          QStringLiteral("Повторно загрузите справочник городов и улиц.") + kCRLF;
        if (HasRows(QStringLiteral("select 1 from street t where street_npp is null")))
            FErrorText += QStringLiteral("Обнаружены пустые поля STREET_NPP в справочнике улиц!") + kCRLF +
                          QStringLiteral("Повторно загрузите справочник городов и улиц.") + kCRLF;

        // 18. The one-time notice.
        if (withNotice &&
            FSettings->GetSectionParam(QStringLiteral("Notice"), QStringLiteral("v1_2_0_1")) != QStringLiteral("1")) {
            if (!FNoticeText.isEmpty())
                FNoticeText += kCRLF;
            FNoticeText += QStringLiteral(
                "С версии 1.2.0.1 появилась возможность вводить заявления о прикреплении по справкам (до 01.12.2012 "
                "передавались в файлах NATIVE). Просмотрите пункт меню \"Помощь\"-\"Справка по "
                "заявлениям\".\r\nВнимание! Автоматическая обработка присланных файлов начнется после 20.12.2012.\r\n");
            // Marked as soon as the text is queued, before it is displayed. Any stored value other
            // than "1" counts as not yet seen, and with withNotice false the mark is neither read
            // nor written.
            FSettings->SetSectionParam(QStringLiteral("Notice"), QStringLiteral("v1_2_0_1"), QStringLiteral("1"));
        }
    } catch (const std::exception& e) {
        // Objects created before the exception stay in place until DataModuleDestroy, and a file
        // already renamed for the update keeps that name for the next start to put right.
        return Fail(log, QStringLiteral("Непредвиденная ошибка при запуске:\r\n") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Fail(log, QStringLiteral("Непредвиденная ошибка при запуске."));
    }

    // 19. What was found is shown until the user closes the window.
    if (!FErrorText.isEmpty())
        log->AddLine(FErrorText, 10, fsNormal, clMaroon);
    if (!FNoticeText.isEmpty()) {
        log->AddLine(QString(), 10, fsNormal, clGreen);
        log->AddLine(FNoticeText, 10, fsNormal, clGreen);
    }
    // The window is switched to its result mode only if there is something to read; a start
    // without findings goes straight on.
    if (!FErrorText.isEmpty() || !FNoticeText.isEmpty()) {
        log->ResultMode(false);
        log->ShowInfo(true, true);
    }
    return true;
}
