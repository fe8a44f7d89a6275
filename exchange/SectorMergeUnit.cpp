/*
 * Brings a ZIP package of sectors, doctors, departments and addresses into the database in two
 * stages. LoadArchive unpacks and checks the package, StageTable copies its record sets into four
 * tmp_ma_* tables, and Mark writes on each staged row of the chosen institution whether it loads
 * and into which sector. ToggleLoad changes those marks, and Load then moves the marked rows into
 * the ma_* tables. SetLpu and CreateStagingTables have to succeed before a package is loaded.
 * Statements share the single connection FConn, whose open result is closed by the next Exec, so
 * rows must be copied out before another statement runs.
 */
#include "SectorMergeUnit.h"

#include "ArchiveUnit.h"
#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "ProgressLogUnit.h"
#include "TransactionGuardUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"
#include "XsdCheckUnit.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kProtocol = QStringLiteral("SECTORS_REESTR");
const QString kVersion = QStringLiteral("9.0");
// Packages made by the fund itself carry its registration number and are
// exempt from the internal name check.
const QString kFundHost = QStringLiteral("1126500218834");
const QString kOpenCaption = QStringLiteral("Ошибка открытия");
const QString kNoDataCaption = QStringLiteral("Нет данных");
const QString kNotLoaded = QStringLiteral("Не будет загружен");
// Ends two refusals in LoadArchive: the package file was not found in the archive, and its name
// differs from the one in its own header.
const QString kWrongFileTail = QStringLiteral("\r\nВозможно имя файла слияния некорректено"
                                              "\r\nили производится попытка загрузки"
                                              "\r\nфайла слияния другой ЛПУ.");

// One DDL statement to run. Name only goes into the error message; the table or index that gets
// made is the one spelled out in Ddl.
struct TStagingTable {
    const char* Name;
    const char* Ddl;
};

// CreateStagingTables runs these in array order, so the index on tmp_ma_addr must stay after its
// table. The packages do not supply bload, toguid and toguidname, so a new row starts from the
// defaults. bload is 1 for a row to load, 0 for one switched off and -1 for one that may not or
// need not load. toguid is '0' for no target, '1' for a new sector, otherwise the GUID of the
// sector to copy into.
const TStagingTable kStagingTables[] = {
    {"TMP_MA_SECTOR",
     "create table tmp_ma_sector (lpunpp integer not null, idsect integer not null, namesect varchar(30) not null, "
     "guid varchar(38) not null, sectype_id smallint not null, defsect varchar(100), doct_ss varchar(11) not null, "
     "dept_id varchar(8) not null, atp smallint not null, dateoper timestamp default current_timestamp, "
     "bload smallint default 1 not null, toguid varchar(38) default '0' not null, "
     "toguidname varchar(100) default 'Не будет загружен' not null)"},
    {"TMP_MA_DOCT",
     "create table tmp_ma_doct (lpunpp integer not null, ss varchar(11) not null, fam varchar(40) not null, "
     "im varchar(40) not null, ot varchar(40), dr date not null, kval smallint not null, "
     "dateoper timestamp default current_timestamp, bload smallint default 1 not null)"},
    {"TMP_MA_DEPT",
     "create table tmp_ma_dept (lpunpp integer not null, dept_id varchar(8) not null, name varchar(80) not null, "
     "dateoper timestamp default current_timestamp, bload smallint default 1 not null)"},
    {"TMP_MA_ADDR",
     "create table tmp_ma_addr (guid varchar(38) not null, city_id varchar(11) not null, "
     "street_id varchar(4) not null, house numeric(5,0) not null, dateoper timestamp default current_timestamp, "
     "ind_house varchar(3) not null)"},
    // The addresses are read sector by sector while loading.
    {"TMP_MA_ADDR", "create index tmp_ma_addr_guid on tmp_ma_addr (guid)"},
};

// Targets of the staged sectors of the institution that will load: first
// the existing sector of the same type and number, then (still '1') the one
// with the same GUID. ":guid" restricts the marking to one staged sector.
const char* const kMarkByNumber =
    "update tmp_ma_sector ts set "
    "ts.toguid=coalesce((select s.guid from ma_sector s where s.lpunpp=ts.lpunpp and "
    "s.sectype_id=ts.sectype_id and s.idsect=ts.idsect),'1'), "
    "ts.toguidname=coalesce((select 'БУДЕТ СКОПИРОВАН В УЧАСТОК \"' || s.namesect || '\"' from ma_sector s "
    "where s.lpunpp=ts.lpunpp and s.sectype_id=ts.sectype_id and s.idsect=ts.idsect),"
    "'Будет создан новый участок') "
    "where ts.lpunpp=:lpunpp and ts.bload=1";
// Has to run after kMarkByNumber, because the closing toguid='1' picks only the rows that one left
// unmatched. Example: a staged sector of type 1, number 5 that matches no existing type and number
// gets '1' first; if its GUID exists in ma_sector for the same institution, '1' is replaced with
// that GUID, otherwise it stays and a new sector will be made.
const char* const kMarkByGuid =
    "update tmp_ma_sector ts set "
    "ts.toguid=coalesce((select s.guid from ma_sector s where s.lpunpp=ts.lpunpp and s.guid=ts.guid),'1'), "
    "ts.toguidname=coalesce((select 'БУДЕТ СКОПИРОВАН В УЧАСТОК \"' || s.namesect || '\"' from ma_sector s "
    "where s.lpunpp=ts.lpunpp and s.guid=ts.guid),'Будет создан новый участок') "
    "where ts.lpunpp=:lpunpp and ts.bload=1 and ts.toguid='1'";
// Appended by MarkTargets to both marking statements. This works because each of them ends inside
// its where clause, so that clause must remain the last one.
const char* const kOneGuid = " and ts.guid=:guid";

// Blocks a staged sector whose name is already used in the institution by a sector with another
// GUID and another type or number. A namesake with the same type and number is no conflict, since
// it will be the copy target. Must run before the target marking, which looks only at bload=1, so
// a blocked row keeps the default toguid '0'.
const char* const kNameConflicts =
    "update tmp_ma_sector ts set ts.bload=-1 where exists(select s.guid from ma_sector s where ts.guid<>s.guid "
    "and not (s.sectype_id=ts.sectype_id and s.idsect=ts.idsect) and ts.namesect=s.namesect and "
    "ts.lpunpp=s.lpunpp and ts.lpunpp=:lpunpp)";
// Doctors already in ma_doct get -1, so kAddDoctors passes them by and the existing record is left
// unchanged. Departments are treated the same way by the next statement.
const char* const kPresentDoctors =
    "update tmp_ma_doct d set d.bload=-1 where d.lpunpp=:lpunpp and exists (select * from ma_doct d2 where "
    "d2.lpunpp=d.lpunpp and d2.ss=d.ss)";
const char* const kPresentDepartments =
    "update tmp_ma_dept d set d.bload=-1 where d.lpunpp=:lpunpp and exists (select * from ma_dept d2 where "
    "d2.lpunpp=d.lpunpp and d2.dept_id=d.dept_id)";

// Mark reads the columns by position: 0 is the GUID, 1 the name, 2 the type.
const char* const kUnknownTypes =
    "select ts.guid, ts.namesect, ts.sectype_id from tmp_ma_sector ts where ts.lpunpp=:lpunpp and not exists "
    "(select * from ma_sectype st where st.sectype_id=ts.sectype_id) order by ts.sectype_id, ts.idsect";
// Has no institution filter, so it covers the addresses of all institutions. By the rules of SQL,
// NOT IN matches nothing if the inner select returns a null GUID.
const char* const kOrphanAddresses = "delete from ma_addr sa where sa.guid not in (select s.guid from ma_sector s)";
// Load reads the columns by position, atp being 3, doct_ss 4 and dept_id 5; a change of the order
// here must be repeated there.
const char* const kMarkedSectors =
    "select guid, toguid, namesect, atp, doct_ss, dept_id from tmp_ma_sector where bload=1 and lpunpp=:lpunpp "
    "order by guid";
const char* const kUpdateTarget =
    "update ma_sector t set t.atp=:atp,t.doct_ss=:doct_ss,t.dept_id=:dept_id where guid=:toguid";
// The new sector takes the GUID given in :newguid, not the staged one, and numexport starts from
// 0. The cast is needed because Firebird cannot work out the type of a bare parameter in a select
// list.
const char* const kCreateSector =
    "insert into ma_sector (guid,lpunpp,idsect,sectype_id,defsect,doct_ss,dept_id,atp,dateoper,namesect,numexport) "
    "select cast(:newguid as varchar(38)),ts.lpunpp,ts.idsect,ts.sectype_id,ts.defsect,ts.doct_ss,ts.dept_id,"
    "ts.atp,ts.dateoper,ts.namesect,0 from tmp_ma_sector ts where ts.guid=:guid and ts.lpunpp=:lpunpp";
// Addresses are found by the staged GUID and written under the target's GUID. An address the
// target already has, compared by city, street, house and house index, is left out, so copying the
// same package into a sector again adds nothing for those houses.
const char* const kAddAddresses =
    "insert into ma_addr (lpunpp,guid,city_id,street_id,house,ind_house,dateoper) "
    "select cast(:lpunpp as integer),cast(:toguid as varchar(38)),a.city_id,a.street_id,a.house,a.ind_house,"
    "a.dateoper from tmp_ma_addr a where a.guid=:guid and not exists (select * from ma_addr x where "
    "x.guid=:toguid and x.city_id=a.city_id and x.street_id=a.street_id and x.house=a.house and "
    "x.ind_house=a.ind_house)";
// Adds only doctors that are new to the institution and are named by at least one sector still
// marked for loading. Switching a sector off therefore also holds back its doctor, unless another
// marked sector names the same one. kAddDepartments follows the same rule for departments.
const char* const kAddDoctors =
    "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins,dateoper) select d.lpunpp,d.ss,d.fam,d.im,case when "
    "coalesce(d.ot,'')='' then null else d.ot end,d.dr,d.kval,d.dateoper,d.dateoper from tmp_ma_doct d where "
    "d.lpunpp=:lpunpp and d.bload=1 and exists (select * from tmp_ma_sector s where s.lpunpp=d.lpunpp and "
    "s.doct_ss=d.ss and s.bload=1)";
const char* const kAddDepartments =
    "insert into ma_dept (lpunpp,dept_id,name,dateins,dateoper) select d.lpunpp,d.dept_id,d.name,d.dateoper,"
    "d.dateoper from tmp_ma_dept d where d.lpunpp=:lpunpp and d.bload=1 and exists (select * from tmp_ma_sector s "
    "where s.lpunpp=d.lpunpp and s.dept_id=d.dept_id and s.bload=1)";

QString sql(const char* text)
{
    // The statements hold Cyrillic text, so the bytes have to be decoded as UTF-8 and not as
    // Latin-1.
    return QString::fromUtf8(text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// ECP with its extension replaced by ".xml".
QString withXmlExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last separator starts an extension. "pack.sig" gives "pack.xml", while
    // in "a.b/pack" the dot at 1 lies before the separator at 3, so the name is kept whole and
    // becomes "a.b/pack.xml". With neither dot nor separator both values are -1 and ".xml" is
    // simply added.
    const int sep = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return (dot > sep ? name.left(dot) : name) + QStringLiteral(".xml");
}

// How StageTable checks and converts the text of an element before binding it. A ckGuid value is
// checked but still bound as text.
enum TColKind { ckText, ckInt, ckGuid, ckDateTime, ckDate };

// Ties a column of a staging table to the element of the package record that fills it.
struct TColMap {
    const char* Column;
    const char* Element;
    TColKind Kind;
};
} // namespace

// Describes how one record set of the package goes into one staging table: the two tags select the
// set, and the columns give both the insert list and the order of the bound values. Table is in
// upper case for messages and is lowered for the SQL.
struct TSectorMerge::TTableMap {
    QString Table;
    QString DocumentTag;
    QString RecordTag;
    QList<TColMap> Columns;
};

// The database, the settings and a log passed in stay the caller's and must outlive this object;
// FConn and a log made here are deleted by the destructor. FSettings can still be null after the
// fallback to Instance(), so it is tested before each use.
TSectorMerge::TSectorMerge(TFbDatabase* db, TClassMainSettings* settings, IProgressLog* log)
    : FDb(db),
      FSettings(settings ? settings : TClassMainSettings::Instance()),
      FLog(log),
      FOwnLog(nullptr),
      FConn(new TClassConnectionIB(db))
{
    SetVersion(QStringLiteral("TSectorMerge"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\06.09.2019"));
    // FLog is used without a null test throughout the class, so a memory log stands in when the
    // caller gives none.
    if (!FLog) {
        FOwnLog = new TMemoryProgressLog;
        FLog = FOwnLog;
    }
    if (FSettings)
        TemplatesFolder = FSettings->TemplatesFolder();
    FLpu.SetQueryVariant(1);
    FLpu.SetConnection(db);
}

TSectorMerge::~TSectorMerge()
{
    delete FConn;
    delete FOwnLog;
}

// A null log switches back to the own memory log, made on first need and then reused, so FLog
// stays non-null. A log passed in before is released without being deleted.
void TSectorMerge::SetLog(IProgressLog* log)
{
    if (log) {
        FLog = log;
        return;
    }
    if (!FOwnLog)
        FOwnLog = new TMemoryProgressLog;
    FLog = FOwnLog;
}

bool TSectorMerge::SetLpu(int lpunpp)
{
    ClearFailure();
    // Cleared first, so that a refused or failed choice does not leave the previous institution's
    // number to be bound into later statements.
    FLpuNpp = 0;
    if (lpunpp <= 0 || !FLpu.LoadByNpp(lpunpp))
        return Fail(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"), mkWarning);
    FLpuNpp = FLpu.NppAsInteger();
    return true;
}

// ---- statements ----

QString TSectorMerge::ConnError() const
{
    // Callers build their message from this right after the failed step, before another statement
    // is run on the connection.
    return FConn->Errors().JoinMessages(QStringLiteral("\r\n"));
}

// Runs one statement on the shared connection, closing whatever result was open on it. values and
// names go in pairs by position, and a name is given without its colon. rows is written only on
// success and is 0 for a select, so a caller that compares it must set it to a start value first.
// The result stays open for the caller to read and close.
bool TSectorMerge::Exec(const QString& text, const QVariantList& values, const QStringList& names, qint64* rows)
{
    FConn->Close();
    FConn->SetSQL(text);
    FConn->SetParams(values, names);
    const bool ok = FConn->Execute();
    if (ok && rows)
        *rows = FConn->IsSelect ? 0 : FConn->RecordCount(false);
    return ok;
}

// Records a failure in the three places callers can look: the last text, the text with its caption
// and kind, and the error list. Returns false so that a method can end with "return Fail(...)".
bool TSectorMerge::Fail(const QString& text, const QString& caption, TMsgKind kind)
{
    FLastError = text;
    FFailure = {text, caption, kind};
    Errors().Add(text);
    return false;
}

// Called at the start of the public operations, so that the error list and the last failure speak
// of the current call and not of an earlier one.
void TSectorMerge::ClearFailure()
{
    FLastError.clear();
    FFailure = TMergeFailure();
    ErrorList()->Clear();
}

bool TSectorMerge::CountOf(const QString& text, const QVariantList& values, const QStringList& names, qint64& n)
{
    // -1 marks "no count": it stays when the statement fails or gives no row, which lets a real
    // count of 0 be told from a failure by the return value.
    n = -1;
    if (Exec(text, values, names)) {
        if (TDataSet* ds = FConn->DataSet()) {
            ds->First();
            if (!ds->Eof() && ds->FieldCount() > 0)
                n = ds->Field(0).AsLargeInt();
        }
    }
    FConn->Close();
    return n >= 0;
}

// ---- staging tables ----

QStringList TSectorMerge::StagingTableNames()
{
    return {QStringLiteral("tmp_ma_sector"), QStringLiteral("tmp_ma_doct"), QStringLiteral("tmp_ma_dept"),
            QStringLiteral("tmp_ma_addr")};
}

// Rebuilds the staging tables from nothing, so rows staged before are lost. The first statement
// that fails ends the work; tables committed before it stay and are dropped by the next call.
bool TSectorMerge::CreateStagingTables()
{
    ClearFailure();
    DropStagingTables();
    for (const TStagingTable& t : kStagingTables) {
        // Work others left pending is committed first: a table must be
        // committed before it is used.
        TTransactionGuard guard(FConn, TTransactionGuard::CommitFirst);
        if (Exec(sql(t.Ddl)) && guard.Commit())
            continue;
        // Taken before Close and Rollback, while the connection still reports the failed
        // statement. It goes into the warnings, after Fail has set the text meant for the user.
        const QString why = ConnError();
        FConn->Close();
        guard.Rollback();
        Fail(QStringLiteral("Ошибка при создании временных таблиц:\r\n") + QString::fromUtf8(t.Name) +
                 QStringLiteral("\r\n"),
             QStringLiteral("Ошибка"), mkError);
        ErrorList()->Warnings.Add(why);
        return false;
    }
    return true;
}

// Each table is dropped in a transaction of its own, and a failure is passed over: on a first run
// the tables do not exist yet, and one absent table must not keep the others from being dropped.
void TSectorMerge::DropStagingTables()
{
    for (const QString& t : StagingTableNames()) {
        TTransactionGuard guard(FConn, TTransactionGuard::CommitFirst);
        if (Exec(QStringLiteral("drop table ") + t))
            guard.Commit();
        FConn->Close();
    }
}

// Empties the four tables in one transaction; if one delete fails the method returns before
// Commit. The tables themselves remain, so the next package can be staged without creating them
// again.
bool TSectorMerge::ClearStaging()
{
    TTransactionGuard guard(FConn);
    for (const QString& t : StagingTableNames())
        if (!Exec(QStringLiteral("delete from ") + t)) {
            FConn->Close();
            return false;
        }
    FConn->Close();
    return guard.Commit();
}

// ---- staging a package ----

QString TSectorMerge::ArchiveFilter() const
{
    // For institution 12 the dialog offers "SectUni_12_*.zip". This only narrows the list shown;
    // LoadArchive makes its own checks on the file it gets.
    return QStringLiteral("ZIP|SectUni_") + FLpu.Npp + QStringLiteral("_*.zip");
}

// Takes the six date digits (yymmdd) that follow the second underscore of the archive's name. From
// "SectUni_12_190906_1.zip" the rest is "190906_1.zip", cut at the next underscore to "190906",
// that is 6 September 2019. The prefix and the institution number are not compared here; they come
// into play when LoadArchive looks for the package inside. On false, digits is empty.
bool TSectorMerge::ArchiveNameDate(const QString& archiveFileName, QString& digits)
{
    digits.clear();
    const QString name = QFileInfo(archiveFileName).fileName();
    const int first = name.indexOf(QLatin1Char('_'));
    const int second = first < 0 ? -1 : name.indexOf(QLatin1Char('_'), first + 1);
    if (second < 0)
        return false;
    QString part = name.mid(second + 1);
    const int next = part.indexOf(QLatin1Char('_'));
    if (next >= 0)
        part = part.left(next);
    // Also cuts off the extension when no third underscore follows: "190906.zip" becomes "190906".
    // Anything after the sixth character is ignored.
    part = part.left(6);
    if (part.size() != 6)
        return false;
    // Compared with the ASCII digits themselves, since QChar::isDigit would also accept the digits
    // of other scripts.
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Two-digit years are placed in 2000-2099. QDate rejects impossible dates, so "190231" is
    // refused.
    const QDate d(2000 + part.left(2).toInt(), part.mid(2, 2).toInt(), part.mid(4, 2).toInt());
    if (!d.isValid())
        return false;
    digits = part;
    return true;
}

// The number comes from the chosen institution and the date from the archive's name. An archive of
// institution 13 opened while 12 is chosen is thus searched for "SectUni_12_...", and a package
// named for 13 is not found.
QString TSectorMerge::ExpectedPackageName(const QString& dateDigits) const
{
    return QStringLiteral("SectUni_") + FLpu.Npp + QStringLiteral("_") + dateDigits + QStringLiteral(".xml");
}

void TSectorMerge::ResetArchive()
{
    FArchivePath.clear();
    FPackagePath.clear();
}

// The common way out of LoadArchive: empties the temporary folder, the staging tables and both
// paths, then reports a warning. Tables staged before the failing step are already committed, so
// without ClearStaging part of a refused package could still be loaded. It is also reached when
// there are no settings, hence the test.
bool TSectorMerge::Refuse(const QString& message)
{
    FConn->Close();
    if (FSettings)
        FSettings->ClearTempFolder();
    ClearStaging();
    ResetArchive();
    return Fail(message, kOpenCaption, mkWarning);
}

// FDeclined lets the caller tell a cancelled dialog, which needs no message, from a failed load;
// both return false. Cancelling happens before anything is reset, so a package staged earlier
// remains ready to load.
bool TSectorMerge::ChooseArchive()
{
    FDeclined = false;
    const QString chosen = TClassCFDialog::AskOpenFile(QString(), QString(), ArchiveFilter());
    if (chosen.isEmpty()) {
        FDeclined = true;
        return false;
    }
    return LoadArchive(chosen);
}

// Goes from the cheapest check to the dearest and touches the staging data only at the end or on
// refusal. A package that is accepted leaves both paths set and its rows staged and marked. One
// that is refused leaves nothing staged from the package loaded before it either.
bool TSectorMerge::LoadArchive(const QString& archivePath)
{
    ClearFailure();
    FDeclined = false;
    ResetArchive();
    if (FLpu.IsEmpty())
        return Refuse(QStringLiteral("Не выбрано ЛПУ!"));
    const QString archive = QFileInfo(archivePath).absoluteFilePath();

    QString digits;
    if (!ArchiveNameDate(archive, digits))
        return Refuse(QStringLiteral("Имя архива не соответствует формату!"));

    if (!FSettings)
        return Refuse(QStringLiteral("Не созданы настройки программы."));
    // The folder could not be prepared, so there is nothing of this package to remove from it;
    // only the staging rows are cleared, and the failure is shown as an error instead of Refuse's
    // warning.
    if (!FSettings->PrepareTempFolder(QStringLiteral("Слияние участков"))) {
        ClearStaging();
        return Fail(FSettings->Errors().JoinMessages(), QStringLiteral("Ошибка"), mkError);
    }
    const QString folder = FSettings->TempFolder();

    // Flat extraction; names with "..", absolute names, links, duplicates and
    // oversized entries are refused before anything is written.
    QString error;
    QStringList extracted;
    if (!TArchive::ExtractFlat(archive, folder, error, &extracted))
        return Refuse(QStringLiteral("Не удалось распаковать архив:\r\n") + native(archive) + QStringLiteral("\r\n") +
                      error);

    // The member is found whatever the letter case of its name.
    const QString expected = folder + QStringLiteral("/") + ExpectedPackageName(digits);
    const QString notFound = QStringLiteral("Не найден файл:\r\n") + native(expected) + kWrongFileTail;
    QStringList matches;
    // Hidden and system files are listed too, because an unpacked file may carry such an attribute
    // and would otherwise be reported as not found.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files)
        if (f.compare(ExpectedPackageName(digits), Qt::CaseInsensitive) == 0)
            matches.append(f);
    if (matches.isEmpty())
        return Refuse(notFound);
    // A file system that respects letter case can hold two such files side by side. Nothing tells
    // which one is meant, so neither is taken.
    if (matches.size() > 1)
        return Refuse(QStringLiteral("В архиве несколько файлов с именем ") + ExpectedPackageName(digits) +
                      QStringLiteral(" (различаются только регистром букв):\r\n") + matches.join(QStringLiteral(", ")));
    const QString package = folder + QStringLiteral("/") + matches.first();
    if (!QFileInfo(package).isFile())
        return Refuse(notFound);

    // The checksum stamped by the writer must match the content.
    if (!VerifyChecksum(package, error))
        return Refuse(QStringLiteral("Не пройдена проверка контрольной суммы пакета!\r\n") + error);

    TSXmlDloReader reader;
    reader.SetCheckChecksum(false); // verified just above
    reader.SetFileName(package);
    reader.SetDocumentTag(QStringLiteral("DS_DOC"));
    reader.SetRecordTag(QStringLiteral("DS"));
    const bool opened = reader.Open();
    // Open may succeed while the reader is not active, when the DS_DOC set is absent or empty. For
    // sectors that is a refusal, whereas StageTable lets the other sets be empty.
    if (!opened || !reader.Active()) {
        QString text = QStringLiteral("Ошибка подключения класса XmlDloReader!");
        if (!opened && !reader.LastError().isEmpty())
            text += QStringLiteral("\r\n") + reader.LastError();
        return Refuse(text);
    }
    // Copied out, because the checks below go on using the header after the reader is closed.
    const TXmlDloHeader header = reader.Header;
    reader.Close();
    // Checked ahead of the schema, because the path of the schema is built from the protocol in
    // the header.
    if (header.PROTOCOL != kProtocol)
        return Refuse(QStringLiteral("Несовпадение протокола XML (д.б. SECTORS_REESTR)!"));
    QString xsdError;
    if (!ValidateAgainstXsd(package, ProtocolXsdPath(header.PROTOCOL, TemplatesFolder), xsdError))
        return Refuse(QStringLiteral("Не пройдена проверка по XSD-схеме!\r\n") + xsdError);
    if (header.VER != kVersion)
        return Refuse(QStringLiteral("Несовпадение версии XML-файла: д.б. 9.0 вместо ") + header.VER);
    if (header.SENDINFO.HOST_GUID != kFundHost) {
        // The header's ECP value, given the extension ".xml", must equal the name of the file,
        // letter case aside. This catches a package that was renamed after it was made.
        const QString inner = withXmlExtension(header.ECP);
        if (QFileInfo(package).fileName().toUpper() != inner.toUpper())
            return Refuse(QStringLiteral("Несовпадение внутреннего имени файла:\r\n") + native(package) +
                          QStringLiteral(" и ") + inner + kWrongFileTail);
    }

    // Done only now, when the package has passed its checks, so the rows of two packages do not
    // mix in the staging tables.
    if (!ClearStaging())
        return Refuse(QStringLiteral("Не удалось очистить временные таблицы:\r\n") + ConnError());
    // Set before the loop because StageTable opens the package through this member. FArchivePath
    // is filled in only after marking has succeeded.
    FPackagePath = package;
    for (const TTableMap& map : TableMaps()) {
        if (!StageTable(map, error)) {
            FPackagePath.clear();
            return Refuse(error);
        }
    }
    if (!Mark(error)) {
        FPackagePath.clear();
        return Refuse(error);
    }
    FArchivePath = archive;
    FPackagePath = package;
    return true;
}

// The order of the columns is free, but each element listed must exist in a record set that has
// records, or StageTable refuses the package. Addresses carry no institution number and are tied
// to their sector by GUID alone. The columns bload, toguid and toguidname are absent on purpose:
// their defaults apply until Mark sets them.
const QList<TSectorMerge::TTableMap>& TSectorMerge::TableMaps()
{
    static const QList<TTableMap> maps = {
        {QStringLiteral("TMP_MA_SECTOR"),
         QStringLiteral("DS_DOC"),
         QStringLiteral("DS"),
         {{"lpunpp", "MCOD", ckInt},
          {"idsect", "IDSECT", ckInt},
          {"namesect", "NAMESECT", ckText},
          {"guid", "GUID", ckGuid},
          {"sectype_id", "SECTYPE", ckInt},
          {"defsect", "DEFSECT", ckText},
          {"doct_ss", "DOCT_SS", ckText},
          {"dept_id", "DEPT_ID", ckText},
          {"atp", "ATP", ckInt},
          {"dateoper", "DO_LPU", ckDateTime}}},
        {QStringLiteral("TMP_MA_DOCT"),
         QStringLiteral("DD_DOC"),
         QStringLiteral("DD"),
         {{"lpunpp", "MCOD", ckInt},
          {"ss", "SS", ckText},
          {"fam", "FAM", ckText},
          {"im", "IM", ckText},
          {"ot", "OT", ckText},
          {"dr", "DR", ckDate},
          {"kval", "KVAL", ckInt},
          {"dateoper", "DO_LPU", ckDateTime}}},
        {QStringLiteral("TMP_MA_DEPT"),
         QStringLiteral("DP_DOC"),
         QStringLiteral("DP"),
         {{"lpunpp", "MCOD", ckInt},
          {"dept_id", "DEPT_ID", ckText},
          {"name", "NAME", ckText},
          {"dateoper", "DO_LPU", ckDateTime}}},
        {QStringLiteral("TMP_MA_ADDR"),
         QStringLiteral("DA_DOC"),
         QStringLiteral("DA"),
         {{"guid", "GUID", ckGuid},
          {"city_id", "CID", ckText},
          {"street_id", "SID", ckText},
          {"house", "HS", ckInt},
          {"ind_house", "INDHS", ckText}}},
    };
    return maps;
}

// One staging table from its record set: one prepared insert, every value bound.
bool TSectorMerge::StageTable(const TTableMap& map, QString& error)
{
    const QString failed = QStringLiteral("Ошибка при загрузке в ") + map.Table;
    TSXmlDloReader reader;
    reader.SetCheckChecksum(false); // the package was verified before staging
    reader.SetFileName(FPackagePath);
    reader.SetDocumentTag(map.DocumentTag);
    reader.SetRecordTag(map.RecordTag);
    if (!reader.Open()) {
        error = failed + QStringLiteral("\r\n") + reader.LastError();
        return false;
    }
    // Without doctors, departments or addresses the package can still be loaded.
    if (!reader.Active())
        return true; // the set is absent or empty: the table stays empty

    TDataSet* rec = reader.Records();
    QList<int> fields;
    QStringList columns, places, names;
    for (const TColMap& c : map.Columns) {
        // Positions are looked up once for the whole set. fields, columns, places and names grow
        // together, so index i means the same column in each of them and in values below.
        const int index = rec->FieldIndex(QString::fromUtf8(c.Element));
        if (index < 0) {
            error = failed + QStringLiteral("\r\nВ наборе ") + map.DocumentTag + QStringLiteral(" нет элемента ") +
                    QString::fromUtf8(c.Element);
            return false;
        }
        fields.append(index);
        columns.append(QString::fromUtf8(c.Column));
        places.append(QStringLiteral(":") + QString::fromUtf8(c.Column));
        names.append(QString::fromUtf8(c.Column));
    }
    const QString insert = QStringLiteral("insert into ") + map.Table.toLower() + QStringLiteral(" (") +
                           columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                           places.join(QLatin1Char(',')) + QStringLiteral(")");

    FLog->AddLine(QStringLiteral("Внимание! Идет загрузка в таблицу ") + map.Table);
    FLog->ShowProgress(reader.RecordCount());
    FLog->ProcessEvents();

    // The table is staged whole or not at all.
    TTransactionGuard guard(FConn);
    // Shared exit for a bad record. The caller's text, which may include ConnError(), is put
    // together before Close runs, and the method then returns without reaching Commit.
    auto failed_ = [&](const QString& text) {
        error = text;
        FConn->Close();
        return false;
    };
    FConn->Close();
    FConn->SetSQL(insert);
    // Counts from 1, so the number in a message is the place of the record within its set.
    int number = 0;
    while (!reader.Eof()) {
        ++number;
        QVariantList values;
        for (int i = 0; i < map.Columns.size(); ++i) {
            const TColMap& c = map.Columns.at(i);
            QString text = rec->Field(fields.at(i)).AsString();
            // A null text is exchanged for a non-null one before it is quoted in a message or
            // bound.
            if (text.isNull())
                text = QStringLiteral("");
            const QString where = QStringLiteral("\r\nЗапись ") + QString::number(number) +
                                  QStringLiteral(", элемент ") + QString::fromUtf8(c.Element) + QStringLiteral(": \"") +
                                  text + QStringLiteral("\"");
            switch (c.Kind) {
            case ckText: values.append(text); break;
            case ckGuid:
                if (!TClassCFString::IsGuid(text))
                    return failed_(failed + where + QStringLiteral(" - неверный GUID"));
                values.append(text);
                break;
            case ckInt: {
                bool ok = false;
                const qlonglong v = text.toLongLong(&ok);
                // Parsed as 64 bits and then held to the 32-bit range: 2147483647 passes,
                // 2147483648 is refused although it parses. An empty text does not parse and is
                // refused as well. Smallint columns have a narrower range, which is left to the
                // database.
                if (!ok || v < -2147483647LL - 1 || v > 2147483647LL)
                    return failed_(failed + where + QStringLiteral(" - не целое число"));
                values.append(v);
                break;
            }
            case ckDateTime: {
                QDateTime v;
                if (!ParsePackageDateTime(text, v))
                    return failed_(failed + where + QStringLiteral(" - неверная дата"));
                values.append(v);
                break;
            }
            case ckDate: {
                QDate v;
                if (!ParsePackageDate(text, v))
                    return failed_(failed + where + QStringLiteral(" - неверная дата"));
                values.append(v);
                break;
            }
            }
        }
        // The statement was set once before the loop; for each record only the values change.
        FConn->SetParams(values, names);
        if (!FConn->Execute())
            return failed_(failed + QStringLiteral("\r\nЗапись ") + QString::number(number) + QStringLiteral("\r\n") +
                           ConnError());
        FLog->IncProgress(1);
        if (number % 200 == 0)
            FLog->ProcessEvents();
        // The end of the set is seen through Eof(), so false from Next() means the record could
        // not be read, and the table is given up instead of being staged in part.
        if (!reader.Next())
            return failed_(failed + QStringLiteral("\r\n") + reader.LastError());
    }
    FConn->Close();
    if (!guard.Commit()) {
        error = failed + QStringLiteral("\r\n") + ConnError();
        return false;
    }
    return true;
}

// The marks of the freshly staged package.
bool TSectorMerge::Mark(QString& error)
{
    const QVariantList lpu{FLpuNpp};
    const QStringList lpuName{QStringLiteral("lpunpp")};
    qint64 staged = 0;
    if (!CountOf(QStringLiteral("select count(*) from tmp_ma_sector where lpunpp=:lpunpp"), lpu, lpuName, staged)) {
        error = ConnError();
        return false;
    }
    // The sector set had records when the package was opened, so zero here means that none of them
    // belongs to the chosen institution.
    if (staged == 0) {
        error = QStringLiteral("Нет данных для загрузки!\r\nПустая таблица загружаемых участков");
        return false;
    }
    // A sector of a type the directory does not hold could not be entered
    // here by hand either: the package is refused, naming the sectors.
    if (Exec(sql(kUnknownTypes), lpu, lpuName)) {
        QStringList bad;
        int more = 0;
        TDataSet* ds = FConn->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // The first five sectors are named and the rest only counted: with eight of them the
            // message lists five and ends with "и ещё 3".
            if (bad.size() < 5)
                bad << QStringLiteral("участок \"") + ds->Field(1).AsString() + QStringLiteral("\" ") +
                           ds->Field(0).AsString() + QStringLiteral(", тип ") + ds->Field(2).AsString();
            else
                ++more;
        }
        FConn->Close();
        if (!bad.isEmpty()) {
            error = QStringLiteral("В пакете есть участки с типом, которого нет в справочнике типов участков:\r\n") +
                    bad.join(QStringLiteral(";\r\n")) +
                    (more > 0 ? QStringLiteral(";\r\nи ещё ") + QString::number(more) : QString()) +
                    QStringLiteral(".\r\nПакет не загружен.");
            return false;
        }
    } else {
        error = QStringLiteral("Ошибка при разметке загружаемых участков:\r\n") + ConnError();
        return false;
    }
    // The marks are set together or not at all.
    TTransactionGuard guard(FConn);
    // The order matters: conflicts are blocked first, so that the two target statements skip them,
    // and the match by GUID follows the match by number. Each step is run with :lpunpp as its only
    // parameter, which a step added here must respect.
    const QStringList steps{sql(kNameConflicts), sql(kMarkByNumber), sql(kMarkByGuid), sql(kPresentDoctors),
                            sql(kPresentDepartments)};
    for (const QString& step : steps) {
        if (!Exec(step, lpu, lpuName)) {
            error = QStringLiteral("Ошибка при разметке загружаемых участков:\r\n") + ConnError();
            FConn->Close();
            return false;
        }
    }
    FConn->Close();
    if (!guard.Commit()) {
        error = QStringLiteral("Ошибка при разметке загружаемых участков:\r\n") + ConnError();
        return false;
    }
    return true;
}

// Works out the target of one sector again, with the same two statements Mark uses for the whole
// package. Both look only at rows with bload=1, so ToggleLoad has to switch the sector on before
// calling this.
bool TSectorMerge::MarkTargets(const QString& guid, QString& error)
{
    const QString one = sql(kOneGuid);
    TTransactionGuard guard(FConn);
    for (const char* step : {kMarkByNumber, kMarkByGuid}) {
        if (!Exec(sql(step) + one, {FLpuNpp, guid}, {QStringLiteral("lpunpp"), QStringLiteral("guid")})) {
            error = ConnError();
            FConn->Close();
            return false;
        }
    }
    FConn->Close();
    if (!guard.Commit()) {
        error = ConnError();
        return false;
    }
    return true;
}

// ---- marks ----

int TSectorMerge::StagedCount()
{
    qint64 n = 0;
    if (!CountOf(QStringLiteral("select count(*) from tmp_ma_sector where lpunpp=:lpunpp"), {FLpuNpp},
                 {QStringLiteral("lpunpp")}, n))
        return 0;
    // A failed query also gives 0, so callers treat a staging table that cannot be read as one
    // with nothing to load. MarkedCount does the same.
    return int(n);
}

int TSectorMerge::MarkedCount()
{
    qint64 n = 0;
    if (!CountOf(QStringLiteral("select count(*) from tmp_ma_sector where bload=1 and lpunpp=:lpunpp"), {FLpuNpp},
                 {QStringLiteral("lpunpp")}, n))
        return 0;
    return int(n);
}

// Returns false both for a GUID that is not staged and for a failed query; the outputs are then 0
// and empty strings.
bool TSectorMerge::StagedMarks(const QString& guid, int& bload, QString& toguid, QString& toguidname)
{
    bload = 0;
    toguid.clear();
    toguidname.clear();
    bool found = false;
    if (Exec(QStringLiteral("select bload, toguid, toguidname from tmp_ma_sector where guid=:guid and "
                            "lpunpp=:lpunpp"),
             {guid, FLpuNpp}, {QStringLiteral("guid"), QStringLiteral("lpunpp")})) {
        TDataSet* ds = FConn->DataSet();
        ds->First();
        if (!ds->Eof()) {
            bload = ds->Field(0).AsInteger();
            toguid = ds->Field(1).AsString();
            toguidname = ds->Field(2).AsString();
            found = true;
        }
    }
    FConn->Close();
    return found;
}

// Flips the mark of each given sector on its own, so a mixed selection stays mixed: marks 1, 0
// become 0, 1. Each sector has its own transaction, and one that fails does not stop the rest; the
// last error text is the one reported. With no GUIDs or nothing staged it returns false without
// recording a failure.
bool TSectorMerge::ToggleLoad(const QStringList& guids)
{
    ClearFailure();
    if (guids.isEmpty() || StagedCount() == 0)
        return false;
    int bload = 0;
    QString toguid, toguidname;
    // Only a single blocked sector earns the message. In a selection of several, blocked ones are
    // passed over so that the others can still be switched.
    if (guids.size() == 1 && StagedMarks(guids.first(), bload, toguid, toguidname) && bload == -1)
        return Fail(QStringLiteral("Нельзя изменить признак загрузки для данного участка!\r\nУчасток с таким "
                                   "именем уже имеется в базе, но не \r\nсовпадают его номер или тип."),
                    QStringLiteral("Недопустимая операция"), mkWarning);
    QString failure;
    for (const QString& guid : guids) {
        if (!StagedMarks(guid, bload, toguid, toguidname) || bload == -1)
            continue;
        // The mark and the target of one sector change together.
        TTransactionGuard guard(FConn);
        const int next = bload == 1 ? 0 : 1;
        const QStringList names{QStringLiteral("bload"), QStringLiteral("guid"), QStringLiteral("lpunpp")};
        QString error;
        bool ok = Exec(QStringLiteral("update tmp_ma_sector set bload=:bload where guid=:guid and lpunpp=:lpunpp"),
                       {next, guid, FLpuNpp}, names);
        // Switching off puts back the values a row has before marking, so the window no longer
        // shows a target for it.
        if (ok && next == 0)
            ok = Exec(QStringLiteral("update tmp_ma_sector set toguid='0', toguidname=:name where guid=:guid and "
                                     "lpunpp=:lpunpp"),
                      {kNotLoaded, guid, FLpuNpp},
                      {QStringLiteral("name"), QStringLiteral("guid"), QStringLiteral("lpunpp")});
        if (!ok)
            error = ConnError();
        FConn->Close();
        // Runs after the update above, since MarkTargets finds only a row whose bload is already
        // 1.
        if (ok && next == 1 && !MarkTargets(guid, error))
            ok = false;
        if (ok && !guard.Commit()) {
            error = ConnError();
            ok = false;
        }
        if (!ok)
            failure = error;
    }
    if (!failure.isEmpty())
        return Fail(failure, QStringLiteral("Ошибка"), mkError);
    return true;
}

// ---- loading ----

bool TSectorMerge::Load()
{
    ClearFailure();
    FSummary = TSectorMergeSummary();
    if (StagedCount() == 0)
        return Fail(QStringLiteral("Нет данных для загрузки!\r\nВыберите файл слияния"), kNoDataCaption, mkWarning);
    if (MarkedCount() == 0)
        return Fail(QStringLiteral("Не выбрано ни одного участка для загрузки!"), kNoDataCaption, mkWarning);

    // The marked rows are held in memory because the statements of the loop run on the same
    // connection and would close the result being read.
    struct TStaged {
        QString Guid, ToGuid, Name, DoctSs, DeptId;
        QVariant Atp;
    };
    QList<TStaged> staged;
    if (Exec(sql(kMarkedSectors), {FLpuNpp}, {QStringLiteral("lpunpp")})) {
        TDataSet* ds = FConn->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            staged.append({ds->Field(0).AsString(), ds->Field(1).AsString(), ds->Field(2).AsString(),
                           ds->Field(4).AsString(), ds->Field(5).AsString(), ds->Field(3).Value()});
    }
    FConn->Close();

    FLog->AddLine(QStringLiteral("Загрузка данных в базу"), 12, fsBold, clNavy);
    FLog->ShowProgress(int(staged.size()));
    FLog->ProcessEvents();

    // Turns the line of the current step red, adds the database's own text if there is one, and
    // counts the error.
    auto failLine = [this](const QString& text) {
        FLog->ReplaceLine(text, -1, fsNormal, clRed);
        const QString why = ConnError();
        if (!why.isEmpty())
            FLog->AddLine(why, 8, fsNormal, clRed);
        ++FSummary.Errors;
    };
    auto removeOrphans = [this]() {
        TTransactionGuard guard(FConn);
        const bool ok = Exec(sql(kOrphanAddresses));
        FConn->Close();
        if (ok && guard.Commit())
            return;
        FLog->AddLine(QStringLiteral("- Удаление адресов удаленных участков...ошибка!!!"), 8, fsNormal, clRed);
        FLog->AddLine(ConnError(), 8, fsNormal, clRed);
        ++FSummary.Errors;
    };

    // Run before the loop and again after it; addresses left by deleted sectors are gone before
    // new ones are added. A failure is logged and counted but does not stop the load.
    removeOrphans();
    const QString lpuName = QStringLiteral("lpunpp");
    for (const TStaged& s : staged) {
        QString target = s.ToGuid;
        // '1' asks for a new sector; any other value on a marked row is the GUID that the marking
        // found.
        if (target != QStringLiteral("1")) {
            // Copy into an existing sector: its name, type, number, description
            // and date stay; the age category, doctor and department come in.
            QString targetName;
            if (Exec(QStringLiteral("select namesect from ma_sector where guid=:toguid"), {target},
                     {QStringLiteral("toguid")})) {
                TDataSet* ds = FConn->DataSet();
                ds->First();
                if (!ds->Eof())
                    targetName = ds->Field(0).AsString();
            }
            FConn->Close();
            const QString line = QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ В УЧАСТОК \"") + targetName + QStringLiteral("\"");
            FLog->AddLine(line + QStringLiteral("\r\n"));
            qint64 rows = 0;
            TTransactionGuard guard(FConn);
            bool ok = Exec(sql(kUpdateTarget), {s.Atp, s.DoctSs, s.DeptId, target},
                           {QStringLiteral("atp"), QStringLiteral("doct_ss"), QStringLiteral("dept_id"),
                            QStringLiteral("toguid")},
                           &rows) &&
                      rows == 1;
            FConn->Close();
            ok = ok && guard.Commit();
            if (!ok) {
                // An update that found no row leaves no database error, so a text is supplied; if
                // the statement itself failed, its own error is kept.
                if (rows == 0 && FConn->Errors().IsEmpty())
                    FConn->Errors().Add(QStringLiteral("Участок для копирования не найден в базе: ") + target);
                failLine(line + QStringLiteral("...ошибка!!!\r\n"));
                // Progress was sized to the number of sectors, so the paths that leave early by
                // continue must count theirs as well.
                FLog->IncProgress(1);
                continue;
            }
            ++FSummary.Updated;
        } else {
            const QString line = QStringLiteral("- СОЗДАНИЕ УЧАСТКА \"") + s.Name + QStringLiteral("\"");
            FLog->AddLine(line + QStringLiteral("...в процессе"));
            FLog->ProcessEvents();
            // A new sector gets a GUID of its own. From here on target is the GUID in ma_sector
            // and s.Guid the one in the staging tables, and the address step below needs both.
            target = TClassCFString::NewGuid();
            qint64 rows = 0;
            TTransactionGuard guard(FConn);
            bool ok = Exec(sql(kCreateSector), {target, s.Guid, FLpuNpp},
                           {QStringLiteral("newguid"), QStringLiteral("guid"), lpuName}, &rows) &&
                      rows == 1;
            FConn->Close();
            ok = ok && guard.Commit();
            if (!ok) {
                if (rows != 1 && FConn->Errors().IsEmpty())
                    FConn->Errors().Add(QStringLiteral("Загружаемый участок не найден: ") + s.Guid);
                failLine(line + QStringLiteral("...ошибка!!!\r\n"));
                FLog->IncProgress(1);
                continue;
            }
            FLog->ReplaceLine(line + QStringLiteral("...OK\r\n"));
            ++FSummary.Sectors;
        }

        FLog->AddLine(QStringLiteral("- Добавление адресов в участок...в процессе"));
        FLog->ProcessEvents();
        qint64 added = 0;
        {
            // A transaction apart from the sector's: if the addresses fail, the sector already
            // made or updated stays, and only the error is counted.
            TTransactionGuard guard(FConn);
            bool ok = Exec(sql(kAddAddresses), {FLpuNpp, target, s.Guid},
                           {lpuName, QStringLiteral("toguid"), QStringLiteral("guid")}, &added);
            FConn->Close();
            ok = ok && guard.Commit();
            if (ok) {
                FLog->ReplaceLine(QStringLiteral("- Добавлено новых адресов в участок - ") + QString::number(added));
                FSummary.Addresses += int(added);
            } else {
                failLine(QStringLiteral("- Добавление адресов в участок...ошибка!!!"));
            }
        }
        FLog->AddLine(QStringLiteral("---------"));
        FLog->IncProgress(1);
    }
    removeOrphans();

    // One guarded statement; rows gets the rows it changed.
    auto guarded = [&](const char* text, qint64& rows) {
        rows = 0;
        TTransactionGuard guard(FConn);
        const bool ok = Exec(sql(text), {FLpuNpp}, {lpuName}, &rows);
        FConn->Close();
        return ok && guard.Commit();
    };
    qint64 rows = 0;
    // An empty line for the result to replace; without it the separator written after the last
    // sector would be overwritten.
    FLog->AddLine(QString());
    if (guarded(kAddDoctors, rows)) {
        FSummary.Doctors = int(rows);
        FLog->ReplaceLine(QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ ПО ВРАЧАМ...OK!!!\r\n"));
    } else {
        failLine(QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ ПО ВРАЧАМ...ошибка!!!\r\n"));
    }
    FLog->AddLine(QString());
    if (guarded(kAddDepartments, rows)) {
        FSummary.Departments = int(rows);
        FLog->ReplaceLine(QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ ПО ПОДРАЗДЕЛЕНИЯМ...OK!!!\r\n"));
    } else {
        failLine(QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ ПО ПОДРАЗДЕЛЕНИЯМ...ошибка!!!\r\n"));
    }

    // The sector line counts only newly created ones. With 2 created and 3 copied into existing
    // sectors it shows 2, and the 3 are found in FSummary.Updated.
    FSummary.Lines = {QStringLiteral("ОПЕРАЦИИ ЗАВЕРШЕНЫ."),
                      QStringLiteral("Добавлено участков - ") + QString::number(FSummary.Sectors),
                      QStringLiteral("Добавлено адресов - ") + QString::number(FSummary.Addresses),
                      QStringLiteral("Добавлено врачей - ") + QString::number(FSummary.Doctors),
                      QStringLiteral("Добавлено подразделений - ") + QString::number(FSummary.Departments)};
    for (const QString& l : FSummary.Lines)
        FLog->AddLine(l, 10, l == FSummary.Lines.first() ? fsBold : fsNormal);
    if (FSummary.Errors > 0) {
        const QString l = QStringLiteral("Ошибок при выполении - ") + QString::number(FSummary.Errors);
        // Appended after the loop above, so that the error line is logged once, in red, and still
        // belongs to the summary.
        FSummary.Lines.append(l);
        FLog->AddLine(l, 10, fsBold, clRed);
        Fail(l, QStringLiteral("Ошибка"), mkError);
    }

    // The package has been used: the next load needs it chosen again.
    if (FSettings)
        FSettings->ClearTempFolder();
    // Done after a load with errors too, so sectors that failed must be staged again from the
    // archive.
    ResetArchive();
    ClearStaging();
    // The command shows the closing lines (ResultMode, ShowInfo) as it sees fit.
    return FSummary.Errors == 0;
}

// ---- the two tables of the window ----

QString TSectorMerge::ExistingSectorsSql()
{
    // The left joins keep a sector in the list when its type or doctor is unknown; the doctor's
    // label then falls back to the number in brackets. The caller binds :lpunpp.
    return QStringLiteral(
        "select s.guid, st.name sectypename, s.idsect, "
        "case s.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end atpname, "
        "s.namesect, coalesce(dv.dlabel, '[' || s.doct_ss || ']') dlabel, s.dept_id, "
        "(select count(*) from ma_addr a where a.guid=s.guid) houses, s.dateoper "
        "from ma_sector s "
        "left join ma_sectype st on st.sectype_id=s.sectype_id "
        "left join ma_doct_v dv on dv.lpunpp=s.lpunpp and dv.ss=s.doct_ss "
        "where s.lpunpp=:lpunpp");
}

QString TSectorMerge::StagedSectorsSql()
{
    // Shows the marks as text and colour: 'Нет' stands for both 0 and -1, and only the blocked -1
    // is red. Houses are counted as distinct because the staging table has no key against repeated
    // addresses. The doctor's label is the surname and two initials: fam 'Abc', im 'Def', ot 'Ghi'
    // give 'Abc D G [number]', and with no staged doctor the trims leave just '[number]'.
    return QStringLiteral(
        "select ts.guid, case when ts.bload=1 then 'Да' else 'Нет' end sload, ts.toguidname, "
        "st.name sectypename, ts.idsect, "
        "case ts.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end atpname, "
        "ts.namesect, "
        "trim(trim(trim(coalesce(d.fam,'')) || ' ' || substring(trim(coalesce(d.im,'')) from 1 for 1) || ' ' || "
        "substring(trim(coalesce(d.ot,'')) from 1 for 1)) || ' [' || ts.doct_ss || ']') dlabel, ts.dept_id, "
        "(select count(distinct a.city_id || '|' || a.street_id || '|' || a.house || '|' || a.ind_house) "
        "from tmp_ma_addr a where a.guid=ts.guid) houses, ts.dateoper, ts.bload, ts.toguid, "
        "case ts.bload when 1 then 'clMoneyGreen' when -1 then 'clRed' else null end colorbrush, "
        "case when ts.toguid='1' then 'clNavy' else null end colorfont "
        "from tmp_ma_sector ts "
        "left join ma_sectype st on st.sectype_id=ts.sectype_id "
        "left join tmp_ma_doct d on d.lpunpp=ts.lpunpp and d.ss=ts.doct_ss "
        "where ts.lpunpp=:lpunpp");
}
