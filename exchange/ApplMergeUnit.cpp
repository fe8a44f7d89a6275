/*
 * Brings a merge archive into the application table through a staging table: LoadArchive unpacks
 * and checks the package and stages its rows, Load moves them on. SetLpu and CreateStagingTable
 * must come first. LoadArchive tries StageInOnePass and falls back to the reader, the separate
 * checks and Stage. The methods here share one connection, FConn, so a result set has to be closed
 * before the next statement. FActiveIndexes mirrors which staging indexes are on, and Refuse is
 * the common exit for a package that is turned down.
 */
#include "ApplMergeUnit.h"

#include "ApplMergeStreamUnit.h"

#include "ArchiveUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "ProgressLogUnit.h"
#include "SectorMergeUnit.h"
#include "TransactionGuardUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"
#include "XsdCheckUnit.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kProtocol = QStringLiteral("APPL_REESTR");
// The refusal text in HeaderAccepted spells out 2.0 itself, so a new version has to be changed in
// both places.
const QString kVersion = QStringLiteral("2.0");
// Packages made by the fund itself are exempt from the inner name check.
const QString kFundHost = QStringLiteral("1126500218834");
// Used in messages only; the SQL texts spell the table name themselves, so a rename has to touch
// each of them too.
const QString kTable = QStringLiteral("TMP_MA_APPL");
// Built from kTable during static initialisation, so it has to stay below it in this file.
const QString kLoadingLine = QStringLiteral("Внимание! Идет загрузка в таблицу ") + kTable;
const QString kWrongFileTail = QStringLiteral("\r\nВозможно имя файла слияния некорректено"
                                              "\r\nили производится попытка загрузки"
                                              "\r\nфайла слияния другой ЛПУ.");

// The not null columns are a last check on the rows: a missing surname or birth date fails the
// insert and with it the whole package.
const char* const kCreateSql =
    "create table tmp_ma_appl (guid varchar(38) not null, lpunpp integer not null, rtype smallint not null, "
    "vpolis smallint not null, spolis varchar(10), npolis varchar(20) not null, fam varchar(40) not null, "
    "im varchar(40) not null, ot varchar(40), w smallint not null, dr date not null, n_at varchar(15), "
    "d_at date not null, status smallint default 0 not null, numexport integer default 0 not null, "
    "sectype_id smallint, idsect integer, cmt varchar(100))";
// The replacements look the incoming rows up by GUID, policy number and
// surname. The indexes are off while a package is staged and while the
// table is emptied; a load builds those its options use, once.
const char* const kIndexSql[] = {
    "create index tmp_ma_appl_guid on tmp_ma_appl (guid)",
    "create index tmp_ma_appl_npolis on tmp_ma_appl (npolis)",
    "create index tmp_ma_appl_fam on tmp_ma_appl (fam)",
};
// The position is the index's bit: entry 0 is 1 (guid), entry 1 is 2 (npolis), entry 2 is 4 (fam).
// Reordering this list without the masks below would switch the wrong index.
const char* const kIndexNames[] = {"tmp_ma_appl_guid", "tmp_ma_appl_npolis", "tmp_ma_appl_fam"};
// kAllIndexes is the sum 1 + 2 + 4; a fourth index would take bit 8 and make it 15.
constexpr unsigned kGuidIndex = 1, kPolicyIndex = 2, kPersonIndex = 4, kAllIndexes = 7;

// The replacements, each limited to the receiving institution (:lpunpp).
const char* const kDeleteByGuid =
    "delete from ma_appl a where a.lpunpp=:lpunpp and exists (select * from tmp_ma_appl t where t.guid=a.guid "
    "and t.lpunpp=a.lpunpp)";
// Removes staged rows, not applications, and looks at every institution's GUIDs. It has to run
// after kDeleteByGuid, or the rows meant to replace something would be dropped first.
const char* const kDropPresentGuids =
    "delete from tmp_ma_appl t where exists (select * from ma_appl a where a.guid=t.guid)";
// In SQL null = null is not true, so without coalesce two policies lacking a series would not
// match. With it, a null series also equals an empty one.
const char* const kDeleteByPolicy =
    "delete from ma_appl a where a.lpunpp=:lpunpp and exists(select * from tmp_ma_appl t where "
    "t.lpunpp=a.lpunpp and t.vpolis=a.vpolis and coalesce(t.spolis,'')=coalesce(a.spolis,'') and "
    "t.npolis=a.npolis)";
// The patronymic may be null on either side and is compared through coalesce, as the policy series
// is.
const char* const kDeleteByPerson =
    "delete from ma_appl a where a.lpunpp=:lpunpp and exists(select * from tmp_ma_appl t where "
    "t.lpunpp=a.lpunpp and t.fam=a.fam and t.im=a.im and coalesce(t.ot,'')=coalesce(a.ot,'') and t.dr=a.dr)";
// Status is written as a constant 0, whatever the staged row holds. The cast gives :filename a
// type, which Firebird needs for a parameter standing in a select list.
const char* const kInsert =
    "insert into ma_appl (guid,lpunpp,rtype,vpolis,spolis,npolis,fam,im,ot,w,dr,n_at,d_at,numexport,sectype_id,"
    "idsect,cmt,status,filename) select t.guid,t.lpunpp,t.rtype,t.vpolis,t.spolis,t.npolis,t.fam,t.im,t.ot,t.w,"
    "t.dr,t.n_at,t.d_at,t.numexport,t.sectype_id,t.idsect,t.cmt,0,cast(:filename as varchar(255)) from "
    "tmp_ma_appl t where t.lpunpp=:lpunpp";

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Replaces the last extension and keeps a leading folder: "a/b.c.sig" keeps "a/" and "b.c" and
// becomes "a/b.c.xml". A name with nothing before its only dot, such as ".sig", gets the extension
// appended: ".sig.xml".
QString withXmlExtension(const QString& name)
{
    const QFileInfo f(name);
    return f.completeBaseName().isEmpty()
               ? name + QStringLiteral(".xml")
               : name.left(name.size() - f.fileName().size()) + f.completeBaseName() + QStringLiteral(".xml");
}
} // namespace

// Without settings given, the shared instance is taken, and even that may be null, so later uses
// test FSettings. The database, settings and log stay the caller's and must outlive this object.
TApplMerge::TApplMerge(TFbDatabase* db, TClassMainSettings* settings, IProgressLog* log)
    : FDb(db),
      FSettings(settings ? settings : TClassMainSettings::Instance()),
      FLog(log),
      FConn(new TClassConnectionIB(db))
{
    SetVersion(QStringLiteral("TApplMerge"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\30.12.2026"));
    // Replaces a null log by an own one, so the other methods can use FLog without testing it.
    SetLog(log);
    if (FSettings)
        TemplatesFolder = FSettings->TemplatesFolder();
    FLpu.SetQueryVariant(1);
    FLpu.SetConnection(db);
}

// Only the connection and the fallback log are owned here.
TApplMerge::~TApplMerge()
{
    delete FConn;
    delete FOwnLog;
}

// The fallback log is created at the first null and then kept, so switching to a real log and back
// reuses it with its lines.
void TApplMerge::SetLog(IProgressLog* log)
{
    if (!log && !FOwnLog)
        FOwnLog = new TMemoryProgressLog;
    FLog = log ? log : FOwnLog;
}

// The number is zeroed before the lookup, so after a failed choice Load refuses instead of working
// with the previous institution.
bool TApplMerge::SetLpu(int lpunpp)
{
    FMessage = TApplMessage();
    FLpuNpp = 0;
    if (lpunpp <= 0 || !FLpu.LoadByNpp(lpunpp)) {
        FMessage = {QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"), mkWarning};
        return false;
    }
    FLpuNpp = FLpu.NppAsInteger();
    return true;
}

QString TApplMerge::ConnError() const
{
    return FConn->Errors().JoinMessages(QStringLiteral("\r\n"));
}

// Leaves a query's result open for the caller to read and close. The rows output is written only
// on success: 0 for a query, otherwise the statement's record count. On failure it keeps its old
// value, so callers set it beforehand.
bool TApplMerge::Exec(const QString& text, const QVariantList& values, const QStringList& names, qint64* rows)
{
    FConn->Close();
    FConn->SetSQL(text);
    FConn->SetParams(values, names);
    const bool ok = FConn->Execute();
    if (ok && rows)
        *rows = FConn->IsSelect ? 0 : FConn->RecordCount(false);
    return ok;
}

// Each step runs only if the one before succeeded. The message names just the table, while the
// database's reason goes to the error list alone.
bool TApplMerge::CreateStagingTable()
{
    FMessage = TApplMessage();
    // A table left from an earlier run would make the create fail. When there is none, this drop
    // fails instead, and that is ignored.
    DropStagingTable();
    // The table and each index are committed on their own.
    bool ok = ExecCommitted(sql(kCreateSql));
    for (const char* index : kIndexSql)
        ok = ok && ExecCommitted(sql(index));
    FActiveIndexes = ok ? kAllIndexes : 0;
    if (ok)
        return true;
    const QString why = ConnError();
    FMessage = {QStringLiteral("Ошибка при создании временных таблиц:\r\n") + kTable + QStringLiteral("\r\n"),
                QStringLiteral("Ошибка"), mkError};
    Errors().Add(TClassErrorList::Coded(QStringLiteral("C1"), FMessage.Text + why));
    return false;
}

// When the statement fails, the commit is skipped and the guard ends the transaction as it goes
// out of scope. Don't call this while another guard on FConn is open, since it would work on the
// same connection.
bool TApplMerge::ExecCommitted(const QString& text)
{
    TTransactionGuard guard(FConn);
    return Exec(text) && guard.Commit();
}

void TApplMerge::DropStagingTable()
{
    ExecCommitted(QStringLiteral("drop table tmp_ma_appl"));
    FActiveIndexes = 0;
    FConn->Close();
}

bool TApplMerge::ClearStaging()
{
    return ExecCommitted(QStringLiteral("delete from tmp_ma_appl"));
}

// A failed query also gives 0, so the result cannot tell an empty table from an error.
int TApplMerge::StagedCount()
{
    int n = 0;
    if (Exec(QStringLiteral("select count(*) from tmp_ma_appl"))) {
        TDataSet* ds = FConn->DataSet();
        ds->First();
        if (!ds->Eof())
            n = ds->Field(0).AsInteger();
    }
    FConn->Close();
    return n;
}

QString TApplMerge::ArchiveFilter() const
{
    return QStringLiteral("ZIP|ApplUni_") + FLpu.Npp + QStringLiteral("_*.zip");
}

// For the institution code 45 and the digits D taken from the archive's name this gives
// ApplUni_45_D.xml, which ties the package to both the institution and its archive.
QString TApplMerge::ExpectedPackageName(const QString& dateDigits) const
{
    return QStringLiteral("ApplUni_") + FLpu.Npp + QStringLiteral("_") + dateDigits + QStringLiteral(".xml");
}

// Returns false in every case, so that callers can leave with one statement. A text built with
// ConnError() is complete before this body runs, so the clean-up cannot alter the reason shown.
bool TApplMerge::Refuse(const QString& message)
{
    // Each step of the merge ends its own work: nothing of it is open here.
    FConn->Close();
    // Missing settings are themselves one of the refusals, hence the test.
    if (FSettings)
        FSettings->ClearTempFolder();
    ClearStaging();
    FArchivePath.clear();
    FMessage = {message, QStringLiteral("Ошибка открытия"), mkWarning};
    Errors().Add(TClassErrorList::Coded(QStringLiteral("C1"), message));
    FLog->AddLine(message, 8, fsNormal, clRed);
    return false;
}

// The checks that need only the name and the settings come before anything is unpacked.
// FArchivePath is set only once the rows are staged, so a filled path means a loaded package.
bool TApplMerge::LoadArchive(const QString& archivePath)
{
    FMessage = TApplMessage();
    Errors().Clear();
    FArchivePath.clear();
    FStreamed = false;
    FStreamWhy.clear();
    if (FLpu.IsEmpty())
        return Refuse(QStringLiteral("Не выбрано ЛПУ!"));
    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    QString digits;
    if (!TSectorMerge::ArchiveNameDate(archive, digits))
        return Refuse(QStringLiteral("Имя архива не соответствует формату!"));
    if (!FSettings)
        return Refuse(QStringLiteral("Не созданы настройки программы."));
    if (!FSettings->PrepareTempFolder(QStringLiteral("Слияние заявлений")))
        return Refuse(FSettings->Errors().JoinMessages(QStringLiteral("\r\n")));
    const QString folder = FSettings->TempFolder();

    QString error;
    if (!TArchive::ExtractFlat(archive, folder, error))
        return Refuse(QStringLiteral("Не удалось распаковать архив:\r\n") + native(archive) + QStringLiteral("\r\n") +
                      error);
    const QString expectedName = ExpectedPackageName(digits);
    const QString notFound =
        QStringLiteral("Не найден файл:\r\n") + native(folder + QStringLiteral("/") + expectedName) + kWrongFileTail;
    // The names are compared here rather than by opening the expected one, because a
    // case-sensitive file system may hold the package in another spelling, or two that differ only
    // in case. Exactly one match is accepted, and its real spelling is used for the path.
    QStringList matches;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.compare(expectedName, Qt::CaseInsensitive) == 0)
            matches.append(f);
    if (matches.size() != 1)
        return Refuse(notFound);
    const QString package = folder + QStringLiteral("/") + matches.first();

    // The common case in one pass; anything else (and every refusal) the
    // general way below, check by check.
    if (StageInOnePass(package)) {
        FArchivePath = archive;
        return true;
    }
    if (!VerifyChecksum(package, error))
        return Refuse(QStringLiteral("Не пройдена проверка контрольной суммы пакета!\r\n") + error);
    // One reader gives the header and, after the checks, the records.
    TSXmlDloReader reader;
    reader.SetCheckChecksum(false); // verified just above
    reader.SetFileName(package);
    reader.SetDocumentTag(QStringLiteral("DA_DOC"));
    reader.SetRecordTag(QStringLiteral("DA"));
    const bool opened = reader.Open();
    if (!opened || !reader.Active()) {
        QString text = QStringLiteral("Ошибка подключения класса XmlDloReader!");
        if (!opened && !reader.LastError().isEmpty())
            text += QStringLiteral("\r\n") + reader.LastError();
        return Refuse(text);
    }
    const TXmlDloHeader header = reader.Header;
    // Checked before the schema, because the protocol selects the schema file.
    if (header.PROTOCOL != kProtocol)
        return Refuse(QStringLiteral("Несовпадение протокола XML (д.б. APPL_REESTR)!"));
    QString xsdError;
    if (!ValidateAgainstXsd(package, ProtocolXsdPath(header.PROTOCOL, TemplatesFolder), xsdError))
        return Refuse(QStringLiteral("Не пройдена проверка по XSD-схеме!\r\n") + xsdError);
    if (!HeaderAccepted(header, package, error))
        return Refuse(error);

    // Needed again after the pass: it may have given up precisely because the table could not be
    // emptied, and old rows would then mix with the new ones.
    if (!ClearStaging())
        return Refuse(QStringLiteral("Ошибка при загрузке в ") + kTable + QStringLiteral("\r\n") + ConnError());
    if (!Stage(reader, error))
        return Refuse(error);
    FArchivePath = archive;
    return true;
}

// Version and inner name (the protocol and the schema are checked before).
bool TApplMerge::HeaderAccepted(const TXmlDloHeader& header, const QString& package, QString& why) const
{
    // The reason is written only together with false.
    if (header.VER != kVersion) {
        why = QStringLiteral("Несовпадение версии XML-файла: д.б. 2.0 вместо ") + header.VER;
        return false;
    }
    // The name in the header's ECP, given the extension .xml, must equal the package's file name,
    // ignoring case. An ECP of "ApplUni_45_D.sig" thus fits a package "appluni_45_d.xml".
    if (header.SENDINFO.HOST_GUID != kFundHost) {
        const QString inner = withXmlExtension(header.ECP);
        if (QFileInfo(package).fileName().toUpper() != inner.toUpper()) {
            why = QStringLiteral("Несовпадение внутреннего имени файла:\r\n") + native(package) +
                  QStringLiteral(" и ") + inner + kWrongFileTail;
            return false;
        }
    }
    return true;
}

// Checksum, schema and records in one reading of the file (see
// TApplPackageStream); false leaves nothing staged and the log as it was.
bool TApplMerge::StageInOnePass(const QString& package)
{
    FStreamed = false;
    FStreamWhy.clear();
    // Both steps commit on their own and so come before the guard below opens the transaction for
    // the rows.
    if (!ClearStaging() || !SetActiveIndexes(0)) {
        FStreamWhy = ConnError();
        return false;
    }
    FLog->AddLine(kLoadingLine);
    TTransactionGuard guard(FConn); // the staged records stand or fall together
    TApplPackageStream stream(FDb, FLog);
    QString why;
    // The header is not known until the file has been read, so the schema is chosen by the
    // expected protocol, and the header's own protocol is compared afterwards.
    bool ok = stream.Run(package, ProtocolXsdPath(kProtocol, TemplatesFolder));
    if (!ok)
        why = stream.Why();
    else if (stream.Header().PROTOCOL != kProtocol)
        ok = false;
    else
        ok = HeaderAccepted(stream.Header(), package, why);
    // The rows are already inserted when the header is judged; holding the commit back until now
    // lets a wrong version or name still undo them.
    if (ok && !guard.Commit()) {
        ok = false;
        why = ConnError();
    }
    // The reason was collected before the rollback. The loading line is taken out again because
    // Stage adds the same one when the general path gets that far.
    if (!ok) {
        FStreamWhy = why;
        guard.Rollback();
        FLog->DeleteLine(-1);
        return false;
    }
    FStreamed = true;
    return true;
}

// One prepared insert, every value bound; committed after the last record.
bool TApplMerge::Stage(TSXmlDloReader& reader, QString& error)
{
    const QString failed = QStringLiteral("Ошибка при загрузке в ") + kTable;
    // Costs nothing if the pass has already switched the indexes off, as unchanged ones are
    // skipped.
    if (!SetActiveIndexes(0)) {
        error = failed + QStringLiteral("\r\n") + ConnError();
        return false;
    }
    TDataSet* rec = reader.Records();
    // These lists run parallel to ApplStageColumns: entry i of each belongs to column i, and the
    // values bound below follow the same order.
    QList<int> fields;
    QStringList columns, places, names;
    for (const TApplStageColumn& c : ApplStageColumns) {
        const int index = rec->FieldIndex(QString::fromUtf8(c.Element));
        // A missing element stops the load before the first insert, not in the middle of the
        // records.
        if (index < 0) {
            error = failed + QStringLiteral("\r\nВ наборе DA_DOC нет элемента ") + QString::fromUtf8(c.Element);
            return false;
        }
        fields.append(index);
        columns.append(QString::fromUtf8(c.Column));
        places.append(QStringLiteral(":") + QString::fromUtf8(c.Column));
        names.append(QString::fromUtf8(c.Column));
    }
    FLog->AddLine(kLoadingLine);
    FLog->ShowProgress(reader.RecordCount());
    FLog->ProcessEvents();

    FConn->Close();
    TTransactionGuard guard(FConn); // a failed record undoes the staged ones
    // Set once before the loop; only the parameters change from record to record. Columns fam and
    // im would give "(fam,im) values (:fam,:im)".
    FConn->SetSQL(QStringLiteral("insert into tmp_ma_appl (") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(") values (") + places.join(QLatin1Char(',')) + QStringLiteral(")"));
    int number = 0;
    QVariantList values;
    while (!reader.Eof()) {
        ++number;
        values.clear();
        for (int i = 0; i < ApplStageColumnCount; ++i) {
            const TApplStageColumn& c = ApplStageColumns[i];
            const QString text = rec->Field(fields.at(i)).AsString();
            const QString where = QStringLiteral("\r\nЗапись ") + QString::number(number) +
                                  QStringLiteral(", элемент ") + QString::fromUtf8(c.Element) + QStringLiteral(": \"") +
                                  text + QStringLiteral("\"");
            switch (c.Kind) {
            // A null text is bound as null, while an empty but present one stays an empty string.
            case askText: values.append(text.isNull() ? QVariant() : QVariant(text)); break;
            case askIntOrNull:
                // Only an empty text becomes null here; any other has to pass the integer check
                // below. For askInt an empty text is an error, since it does not convert.
                if (text.isEmpty()) {
                    values.append(QVariant());
                    break;
                }
                [[fallthrough]];
            case askInt: {
                bool ok = false;
                const qlonglong v = text.toLongLong(&ok);
                // The value is parsed as 64 bits and then held to the 32-bit range of an integer
                // column: 2147483647 passes and 2147483648 is refused with the record number and
                // element.
                if (!ok || v < -2147483647LL - 1 || v > 2147483647LL) {
                    error = failed + where + QStringLiteral(" - не целое число");
                    return false;
                }
                values.append(v);
                break;
            }
            case askDate: {
                QDate v;
                // Only the first ten characters count, so "2019-09-06T00:00:00" is read as
                // "2019-09-06".
                if (!ParsePackageDate(text.left(10), v)) {
                    error = failed + where + QStringLiteral(" - неверная дата");
                    return false;
                }
                values.append(v);
                break;
            }
            }
        }
        FConn->SetParams(values, names);
        if (!FConn->Execute()) {
            error =
                failed + QStringLiteral("\r\nЗапись ") + QString::number(number) + QStringLiteral("\r\n") + ConnError();
            return false;
        }
        FLog->IncProgress(1);
        // Pending events are handled once in 500 records, for 1200 records at 500 and 1000, which
        // keeps the window alive without slowing each insert.
        if (number % 500 == 0)
            FLog->ProcessEvents();
        // The end of the records shows in Eof(), so false from Next() means a reading error and
        // gives up the whole package.
        if (!reader.Next()) {
            error = failed + QStringLiteral("\r\n") + reader.LastError();
            return false;
        }
    }
    FConn->Close();
    if (!guard.Commit()) {
        error = failed + QStringLiteral("\r\n") + ConnError();
        return false;
    }
    return true;
}

// Each index of the mask on (built over the staged rows), every other off.
bool TApplMerge::SetActiveIndexes(unsigned mask)
{
    // Compares the current and the wanted state bit by bit and alters only what differs. Going
    // from 0 to 3 activates guid and npolis and leaves fam alone.
    for (unsigned i = 0; i < std::size(kIndexNames); ++i) {
        const unsigned bit = 1u << i;
        if ((FActiveIndexes & bit) == (mask & bit))
            continue;
        const bool on = (mask & bit) != 0;
        if (!ExecCommitted(QStringLiteral("alter index ") + QString::fromLatin1(kIndexNames[i]) +
                           (on ? QStringLiteral(" active") : QStringLiteral(" inactive"))))
            return false;
        // Updated after each successful change, so if a later index fails, the mask still tells
        // which ones are on.
        FActiveIndexes ^= bit;
    }
    return true;
}

// Works on the rows LoadArchive left and consumes them: once it has run its replacements, another
// call finds nothing until a new package is staged.
bool TApplMerge::Load(const TApplMergeOptions& options)
{
    FMessage = TApplMessage();
    FSummary = TApplMergeSummary();
    const QVariantList lpu{FLpuNpp};
    const QStringList lpuName{QStringLiteral("lpunpp")};
    qint64 mine = 0;
    if (Exec(QStringLiteral("select count(*) from tmp_ma_appl where lpunpp=:lpunpp"), lpu, lpuName)) {
        TDataSet* ds = FConn->DataSet();
        ds->First();
        if (!ds->Eof())
            mine = ds->Field(0).AsLargeInt();
    }
    FConn->Close();
    // A failed count leaves mine at 0 and ends here too.
    if (FLpuNpp <= 0 || mine == 0) {
        FMessage = {QStringLiteral("Не выбрано ни одного заявления для загрузки!"), QStringLiteral("Нет данных"),
                    mkWarning};
        return false;
    }
    // Counts the rows of every institution before any are dropped, so it can exceed the number
    // added.
    FSummary.Staged = StagedCount();
    FLog->AddLine(QStringLiteral("Загрузка данных в базу"), 12, fsBold, clNavy);
    FLog->ProcessEvents();

    // The indexes the chosen replacements look the staged rows up by.
    const unsigned needed = (options.ReplaceGuid ? kGuidIndex : 0) | (options.ReplacePolicy ? kPolicyIndex : 0) |
                            (options.ReplacePerson ? kPersonIndex : 0);
    // Done before the transaction, as each index change commits by itself. Or-ing with the current
    // mask means nothing is switched off here.
    const bool indexed = SetActiveIndexes(FActiveIndexes | needed);
    // Taken at once, before the guard below uses the same connection.
    const QString indexError = indexed ? QString() : ConnError();

    // One transaction: the replacements in their fixed order, then the insert.
    TTransactionGuard guard(FConn, TTransactionGuard::CommitFirst);
    bool ok = indexed && guard.Started();
    if (ok && options.ReplaceGuid)
        ok = Exec(sql(kDeleteByGuid), lpu, lpuName);
    // An incoming GUID still present (not replaced, or another
    // institution's) is not loaded.
    ok = ok && Exec(sql(kDropPresentGuids));
    // These two deletes come after the drop above on purpose: a staged row that will not be loaded
    // must not remove an application by its policy or person either.
    if (ok && options.ReplacePolicy)
        ok = Exec(sql(kDeleteByPolicy), lpu, lpuName);
    if (ok && options.ReplacePerson)
        ok = Exec(sql(kDeleteByPerson), lpu, lpuName);
    qint64 added = 0;
    // The values are matched to the names by position: file name first, then institution. Only the
    // archive's file name is stored, not its folder.
    if (ok)
        ok = Exec(sql(kInsert), {QFileInfo(FArchivePath).fileName(), FLpuNpp},
                  {QStringLiteral("filename"), QStringLiteral("lpunpp")}, &added);
    FConn->Close();
    if (ok)
        ok = guard.Commit();
    if (!ok) {
        // The earliest failure decides the source of the text: the index change, then the start of
        // the transaction, then the statement or commit. It is read before the rollback.
        const QString why = !indexed ? indexError : guard.Started() ? ConnError() : guard.LastError();
        guard.Rollback();
        FMessage = {QStringLiteral("Ошибка при загрузке данных!\r\n") + why, QStringLiteral("Ошибка"), mkError};
        Errors().Add(TClassErrorList::Coded(QStringLiteral("C1"), FMessage.Text));
        FLog->AddLine(FMessage.Text, 12, fsNormal, clRed);
    } else {
        FSummary.Added = int(added);
        FSummary.Lines = {QStringLiteral("ОПЕРАЦИЯ ЗАВЕРШЕНА."),
                          QStringLiteral("Заявлений в файле слияния - ") + QString::number(FSummary.Staged),
                          QStringLiteral("Добавлено заявлений в базу - ") + QString::number(FSummary.Added), QString(),
                          QStringLiteral("Рекомендуется выполнить упаковку БД - \"Сервис -> Выполнить "
                                         "резервирование БД\"")};
        for (int i = 0; i < FSummary.Lines.size(); ++i)
            FLog->AddLine(FSummary.Lines.at(i), 10, fsNormal, i == FSummary.Lines.size() - 1 ? clNavy : clWindowText);
    }
    // Runs after success and failure alike, outside the transaction, and its results do not change
    // the outcome. With the indexes off first, emptying the table has none to maintain.
    SetActiveIndexes(0);
    ClearStaging();
    if (FSettings)
        FSettings->ClearTempFolder();
    FLog->ResultMode(true);
    return ok;
}
