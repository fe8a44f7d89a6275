/*
 * Exports the sectors of one institution as an XML package inside a ZIP archive, in one of three
 * modes. Run validates the mode, the archiver and the institution; ExportSectors then checks the
 * data, asks for consent and a path, has WriteSectorPackage produce the XML, zips it and, for the
 * full fund export, counts it. The package may be written twice, because the address order is
 * assumed first and verified by a TSideCount afterwards. FConn serves the small queries one after
 * another, and failures gather in FLastError, the notices and the log.
 */
#include "UploadSectorUnit.h"

#include "ArchiveUnit.h"
#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassSectorOptimizatorUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "FbQueryUnit.h"
#include "PackageCursorUnit.h"
#include "ProgressLogUnit.h"
#include "SideCountUnit.h"
#include "TransactionGuardUnit.h"
#include "VersionInfoUnit.h"
#include "XmlDloWriterUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kProtocol = QStringLiteral("SECTORS_REESTR");
const QString kAborted = QStringLiteral("Операция прервана.");

// The record sets. Every query selects the record tag and the attribute text
// op="I"; the institution is bound as :lpunpp.
const char* const kSectorsSql =
    "select 'DS' TAG_,'op=\"I\"' TAG_ATTR_, lpunpp mcod, idsect, namesect, sectype_id sectype, atp, numexport, "
    "defsect, guid, doct_ss, dept_id, coalesce(dateoper,dateins,current_timestamp) do_lpu from ma_sector where "
    "lpunpp=:lpunpp";
// The exists filter limits the doctors to those a sector of the institution refers to.
// kDoctorCountSql repeats the condition, so both have to change together or the logged number
// stops matching the records written; the department pair works the same way.
const char* const kDoctorsSql =
    "select 'DD' TAG_,'op=\"I\"' TAG_ATTR_, lpunpp mcod, ss, fam, im, ot, dr, kval, "
    "coalesce(dateoper,dateins,current_timestamp) do_lpu from ma_doct d where exists (select * from ma_sector s "
    "where s.lpunpp=d.lpunpp and s.doct_ss=d.ss) and lpunpp=:lpunpp";
const char* const kDepartmentsSql =
    "select 'DP' TAG_,'op=\"I\"' TAG_ATTR_, lpunpp mcod, dept_id, name, "
    "coalesce(dateoper,dateins,current_timestamp) do_lpu from ma_dept d where exists (select * from ma_sector s "
    "where s.lpunpp=d.lpunpp and s.dept_id=d.dept_id) and lpunpp=:lpunpp";
// The join goes by GUID alone, so an address is found whatever institution its own lpunpp column
// names. The order includes ind_house, so these rows need no further sorting by the writer.
const char* const kAddressesSql =
    "select 'DA' TAG_,'op=\"I\"' TAG_ATTR_, s.guid guid, sa.city_id cid, sa.street_id sid, sa.house hs, "
    "sa.ind_house indhs, coalesce(sa.dateoper,current_timestamp) do_lpu from ma_addr sa, ma_sector s where "
    "s.lpunpp=:lpunpp and sa.guid=s.guid order by sa.city_id,sa.street_id,sa.house,sa.ind_house";

const char* const kSectorCountSql = "select count(*) from ma_sector s where s.lpunpp=:lpunpp";
const char* const kPackageSectorCountSql = "select count(*) from ma_sector where lpunpp=:lpunpp";
const char* const kDoctorCountSql =
    "select count(*) from ma_doct d where d.lpunpp=:lpunpp and exists (select * from ma_sector s where "
    "s.lpunpp=d.lpunpp and s.doct_ss=d.ss)";
const char* const kDepartmentCountSql =
    "select count(*) from ma_dept d where d.lpunpp=:lpunpp and exists (select * from ma_sector s where "
    "s.lpunpp=d.lpunpp and s.dept_id=d.dept_id)";
// The number of addresses; of those whose own institution column and GUID
// agree with their sector's, to the byte; and of the rows that name the
// institution themselves. When the three are equal the rows naming the
// institution are exactly the addresses of its sectors, and they can be read
// in order from the index on (lpunpp, city_id, street_id, house) without
// looking up a sector for each. The outer join makes the engine start from
// the sectors of the institution.
const char* const kAddressCountSql =
    "select count(sa.guid), sum(iif(sa.lpunpp=s.lpunpp and octet_length(sa.guid)=octet_length(s.guid),1,0)), "
    "(select count(*) from ma_addr a where a.lpunpp=:lpunpp) from ma_sector s left join ma_addr sa on "
    "sa.guid=s.guid where s.lpunpp=:lpunpp";
// The rows that name the institution themselves (the third figure above).
const char* const kOwnAddressCountSql = "select count(*) from ma_addr a where a.lpunpp=:lpunpp";
// Then the same rows as kAddressesSql, in the same order up to the house
// index, which the writer puts in order among the rows of one house.
const char* const kAddressesByInstitutionSql =
    "select 'DA' TAG_,'op=\"I\"' TAG_ATTR_, sa.guid guid, sa.city_id cid, sa.street_id sid, sa.house hs, "
    "sa.ind_house indhs, coalesce(sa.dateoper,current_timestamp) do_lpu from ma_addr sa where sa.lpunpp=:lpunpp "
    "order by sa.lpunpp,sa.city_id,sa.street_id,sa.house";

// Without coalesce a sector with a null counter would stay null, because null+1 is null in SQL.
// With it, null becomes 1 and 3 becomes 4.
const char* const kExportCountSql =
    "update ma_sector set numexport=coalesce(numexport,0)+1,dateexport=current_timestamp where lpunpp=:lpunpp";
const char* const kDbGuidSql = "select val_str from dbset where upper(name)='DBGUID'";

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString removeFailedText(const QString& path)
{
    return QStringLiteral("Не удалось удалить предыдущий файл:\r\n") + native(path) + QStringLiteral("\r\n") +
           QStringLiteral("Возможно он используется.");
}
} // namespace

// Turns a mode into file names, a title and the Clean code; false for an unknown mode, with names
// left at its defaults. The merge names follow a pattern the receiving side relies on:
// TSectorMerge filters archives by "SectUni_" plus the code and reads the six digits after the
// second underscore as yymmdd, so prefix and date format cannot change on one side only.
bool UploadSectorNames(int mode, const QString& code, const QDate& date, TUploadSectorNames& names)
{
    names = TUploadSectorNames();
    const QString suffix = code + QStringLiteral("_") + date.toString(QStringLiteral("yyMMdd"));
    switch (mode) {
    case usmMerge:
        names.Archive = QStringLiteral("SectUni_") + suffix + QStringLiteral(".zip");
        names.Package = QStringLiteral("sectuni_") + suffix + QStringLiteral(".xml");
        names.Title = QStringLiteral("Файл для слияния участков");
        names.WithAddresses = true;
        break;
    case usmFomsAll:
        names.Archive = QStringLiteral("xmlsectors_") + suffix + QStringLiteral(".zip");
        names.Package = QStringLiteral("sectors.xml");
        names.Title = QStringLiteral("Файл для отправки ВСЕХ участков в ФОМС");
        names.WithAddresses = true;
        break;
    case usmFomsAttr:
        names.Archive = QStringLiteral("xmlsectorsattr_") + suffix + QStringLiteral(".zip");
        names.Package = QStringLiteral("sectorsattr.xml");
        names.Title = QStringLiteral("Файл обновления по врачам и подразделениям");
        break;
    default: return false;
    }
    // Clean is the mode less one, so the three modes give "0", "1" and "2". ConfirmLines compares
    // these texts, and WriteSectorPackage gets the same value as a number, where anything below 2
    // means that addresses are written; WithAddresses has to agree with that.
    names.Clean = QString::number(mode - 1);
    return true;
}

// A null settings argument falls back to the shared instance, and a null log to a memory log, so
// the other methods use FLog without testing it. The database and a log passed in stay the
// caller's property.
TUploadSector::TUploadSector(TFbDatabase* db, TClassMainSettings* settings, IProgressLog* log)
    : Today(QDate::currentDate()),
      FDb(db),
      FSettings(settings ? settings : TClassMainSettings::Instance()),
      FLog(log),
      FConn(new TClassConnectionIB(db))
{
    if (!FLog) {
        FOwnLog = new TMemoryProgressLog;
        FLog = FOwnLog;
    }
}

TUploadSector::~TUploadSector()
{
    delete FConn;
    // FOwnLog is assigned only when the caller passed no log, so a caller's log is not deleted
    // here.
    delete FOwnLog;
}

void TUploadSector::ClearLog()
{
    // The loop ends only when the log is empty, so it depends on DeleteLine(-1) removing a line at
    // each call.
    while (!FLog->Lines().isEmpty())
        FLog->DeleteLine(-1);
}

void TUploadSector::Notice(TMsgKind kind, const QString& caption, const QString& text)
{
    FNotices.append({kind, caption, text});
}

// Clears the outcome of the previous run but not the paths or the times. Run and ExportSectors
// both call it, so ExportSectors also starts clean when it is called directly.
void TUploadSector::Reset()
{
    FLastError.clear();
    FDeclined = false;
    FPackageKept = false;
    FNotices.clear();
    FShowLogAtEnd = false;
}

// Records one reason in three places, the last error, a red log line and an error notice, and
// returns false so that callers can write "return Fail(...)".
bool TUploadSector::Fail(const QString& reason)
{
    FLastError = reason;
    FLog->AddLine(reason, 10, fsNormal, clRed);
    Notice(mkError, QStringLiteral("Ошибка"), reason);
    return false;
}

// Closes the log of an interrupted export. A given reason replaces FLastError; without one the
// error set earlier is kept, and the general text is used only when there is none. Callers that
// have already logged their reason pass nothing, which avoids showing it twice.
bool TUploadSector::Abort(const QString& reason)
{
    if (!reason.isEmpty()) {
        FLog->AddLine(reason, 10, fsNormal, clRed);
        FLastError = reason;
    }
    if (FLastError.isEmpty())
        FLastError = kAborted;
    FLog->AddLine(kAborted, 10, fsNormal, clRed);
    FLog->ResultMode(false);
    FShowLogAtEnd = true;
    return false;
}

// Runs a counting query on FConn and returns up to three figures of its first row. The value -1 in
// n means that no row came, which makes the call fail; on success FLastError is left alone. The
// caller decides how to report a failure, since nothing is logged here.
bool TUploadSector::Count(const QString& text, int lpunpp, qint64& n, qint64* second, qint64* third)
{
    n = -1;
    FConn->SetSQL(text);
    FConn->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    if (FConn->Execute()) {
        TDataSet* ds = FConn->DataSet();
        ds->First();
        if (!ds->Eof() && ds->FieldCount() > 0)
            n = ds->Field(0).AsLargeInt();
        // A missing or null column gives -1. For kAddressCountSql on an institution without
        // sectors the sum is null, so the figures are 0 and -1, which cannot be taken for equal.
        auto column = [&](int i) {
            return !ds->Eof() && ds->FieldCount() > i && !ds->Field(i).IsNull() ? ds->Field(i).AsLargeInt() : -1;
        };
        if (second)
            *second = column(1);
        if (third)
            *third = column(2);
    }
    const QString error = FConn->Errors().JoinMessages(QStringLiteral(" "));
    FConn->Close();
    if (n >= 0)
        return true;
    FLastError = error.isEmpty() ? QStringLiteral("Запрос не вернул ни одной строки:\r\n") + text : error;
    return false;
}

// Entry point by institution number and mode. It checks what can be refused without looking at the
// sectors, loads the institution and hands over to ExportSectors, which does not repeat the
// archiver and fund-holder checks.
bool TUploadSector::Run(int lpunpp, int mode)
{
    Reset();
    FArchivePath.clear();
    FPackagePath.clear();
    TUploadSectorNames names;
    // The code is left empty because this call only tests the mode; ExportSectors builds the real
    // names once the institution is loaded.
    if (!UploadSectorNames(mode, QString(), Today, names))
        return Fail(QStringLiteral("Неизвестный режим отгрузки участков: ") + QString::number(mode));
    if (!FSettings)
        return Fail(QStringLiteral("Не созданы настройки программы."));
    if (!FSettings->Check7z(QStringLiteral("Отгрузка файла слияния."))) {
        FLastError = FSettings->Errors().JoinMessages();
        return false;
    }
    TClassLpu lpu;
    lpu.SetQueryVariant(1);
    lpu.SetConnection(FDb);
    if (lpunpp <= 0 || !lpu.LoadByNpp(lpunpp)) {
        FLastError = QStringLiteral("Не выбрано ЛПУ!");
        Notice(mkWarning, QStringLiteral("Внимание"), FLastError);
        return false;
    }
    // Both fund modes require a fund-holding institution; the merge mode stays inside the
    // institution and is open to the others.
    if ((mode == usmFomsAll || mode == usmFomsAttr) && !lpu.IsFundHolder) {
        FLastError = QStringLiteral("Можно отгружать участки только для ЛПУ-фондодержателей!");
        Notice(mkError, QStringLiteral("Ошибка"), FLastError);
        return false;
    }
    return ExportSectors(lpu, mode);
}

// Builds the question shown before the export, choosing the warnings by Clean: "0" says the file
// must not go to the fund, "1" warns that the fund server deletes the sectors sent earlier, and
// the remaining mode gets only the sending instruction.
QList<TLogLine> TUploadSector::ConfirmLines(const TUploadSectorNames& names, const TClassLpu& lpu) const
{
    QList<TLogLine> l;
    const auto add = [&l](const QString& text, int size = 10, int style = fsNormal, TColor color = clWindowText) {
        l.append({text, size, style, color});
    };
    add(names.Title, 12, fsBold, names.Clean == QStringLiteral("0") ? clMaroon : clRed);
    add(QStringLiteral("Будет выгружена на дискету\\диск информация по ЛПУ:"));
    add(lpu.DisplayText(), 10, fsNormal, clNavy);
    const QString toFund = QStringLiteral("Этот файл нужно от править в ФОМС через тарвел транспорт.");
    if (names.Clean == QStringLiteral("0")) {
        add(QStringLiteral("Этот файл используется для слияния данных между разными рабочими местами в ЛПУ. "
                           "Отправлять его в ФОМС НЕЛЬЗЯ!"));
    } else if (names.Clean == QStringLiteral("1")) {
        add(toFund);
        add(QStringLiteral("ВНИМАНИЕ !!!"), 12, fsNormal, clRed);
        add(QStringLiteral("Выбран особый режим отгрузки. Перед загрузкой данного файла на сервере ФОМС, будут "
                           "удалены все ранее присланные участки от данного ЛПУ. Этот режим необходим для "
                           "очистки старой информации от ЛПУ. Поэтому необходимо, чтобы отсылаемый файл "
                           "содержал ВСЕ участки для данного ЛПУ."));
    } else {
        add(toFund);
    }
    add(QString());
    add(QStringLiteral("Необходимо выбрать путь куда будет сохранен данный файл."), 10, fsNormal, clGreen);
    add(QString());
    add(QStringLiteral("ПРОДОЛЖИТЬ?"), 10, fsBold, clNavy);
    return l;
}

// The same question as plain text, derived from ConfirmLines so that the two cannot drift apart.
QString TUploadSector::ConfirmText(const TUploadSectorNames& names, const TClassLpu& lpu) const
{
    QStringList texts;
    for (const TLogLine& line : ConfirmLines(names, lpu))
        texts << line.Text;
    return texts.join(QStringLiteral("\r\n"));
}

// The order of steps matters here: the data checks come before the question, the package before
// the archive, and the export counter after the archive. Until the paths are chosen no file is
// touched, so a refusal or a cancelled dialog leaves the disk as it was.
bool TUploadSector::ExportSectors(const TClassLpu& lpu, int mode)
{
    FTimes = TUploadSectorTimes();
    QElapsedTimer total;
    total.start();
    // The destructor stores the elapsed milliseconds on whichever return is taken. The object is
    // declared after the clock it refers to, so it is destroyed first and the reference is still
    // valid.
    struct TTotal {
        TUploadSectorTimes& Times;
        QElapsedTimer& Clock;
        ~TTotal() { Times.Total = Clock.nsecsElapsed() / 1e6; }
    } totalOnExit{FTimes, total};
    Reset();
    TUploadSectorNames names;
    if (!UploadSectorNames(mode, lpu.Npp, Today, names))
        return Fail(QStringLiteral("Неизвестный режим отгрузки участков: ") + QString::number(mode));
    if (lpu.IsEmpty()) {
        FLastError = QStringLiteral("Не выбрано ЛПУ!");
        Notice(mkWarning, QStringLiteral("Внимание"), FLastError);
        return false;
    }
    const int lpunpp = lpu.NppAsInteger();
    qint64 sectors = 0;
    if (!Count(sql(kSectorCountSql), lpunpp, sectors))
        return Fail(FLastError);
    if (sectors == 0) {
        FLastError = QStringLiteral("Нет данных для отгрузки!\r\nНе введено ни одного участка ЛПУ.");
        Notice(mkError, QStringLiteral("Ошибка"), FLastError);
        return false;
    }

    QElapsedTimer stage;
    stage.start();
    FLog->AddLine(QStringLiteral("Выполняется предварительная проверка..."), 10, fsBold, clNavy);
    FLog->ShowInfo(false, false);
    FLog->ProcessEvents();
    TClassSectorOptimizator checker;
    checker.SetConnection(FDb);
    checker.Lpu()->Assign(&lpu);
    // The findings become the reason of the abort, and the sectors concerned are listed in red
    // above it. This check applies to all modes, while the two address checks below run only when
    // addresses are exported.
    if (!checker.CheckRegisters()) {
        const QString findings = checker.Errors().JoinMessages(QStringLiteral(";"));
        for (const QString& line : checker.ConcernedSectors())
            FLog->AddLine(line, 10, fsNormal, clRed);
        return Abort(findings);
    }
    if (names.WithAddresses) {
        // The deleted-address count goes on beside the overlap count; its
        // verdict is read only after the overlaps, as before.
        TSideCount deletedBeside;
        // Start may decline, for instance when the caller's transaction has changes of its own;
        // the result is not tested because Take then returns false and the count is made on this
        // connection. On an early return below, the destructor of deletedBeside waits for the
        // thread.
        deletedBeside.Start(FDb, TClassSectorOptimizator::DeletedCountSql(), lpunpp);
        FTimes.ChecksBeside = deletedBeside.Started();
        const int crossings = checker.CrossingCount();
        if (crossings < 0) {
            Notice(mkError, QStringLiteral("Ошибка"), checker.LastFailure());
            return Abort(QStringLiteral("Ошибка при определении оптимизации!!!"));
        }
        // A negative count is a failed query and zero means no overlaps, so only a positive one
        // clears the log and explains the findings. The deleted-address check below reads its
        // figure the same way.
        if (crossings > 0) {
            ClearLog();
            FLastError = QStringLiteral(
                "Найдены пересечения адресов внутри участков. Эта ситуация возникает, когда имеются пересечения "
                "внутри участков с одинаковой возрастной категорией.\r\n Виды пересечений:\r\n 1) Когда указана "
                "вся улица или н.п.(номер дома 0), и, одновременно, перечень домов, стоящих на этих улицах или в "
                "населенных пунктах.\r\n 2) Когда один и тот же дом имеется в разных участках с выставленной "
                "одинаковой возрастной категорией населения.");
            FLog->AddLine(FLastError, 10);
            FLog->AddLine(QStringLiteral("Чтобы найти перечень пересечений адресов, можно воспользоваться отчетом в "
                                         "меню \"Отчеты - Список неоптимизированных адресов\""),
                          10);
            FLog->AddLine(QStringLiteral("Кроме того, в главном окне в закладках \"Улицы\" и \"Поселки\" красным "
                                         "цветом подсвечены улицы\\поселки, имеющие избыточность (только для "
                                         "случая пересечения внутри одного участка)."),
                          10);
            return Abort();
        }
        QList<qint64> besideFigures;
        // The side figure is used only when Take succeeded and the value is not the -1 that stands
        // for null; otherwise DeletedCount repeats the count here. Clamping to INT_MAX before the
        // cast keeps a huge count from turning negative and being read as a failure.
        const int deleted = deletedBeside.Take(besideFigures) && besideFigures.first() >= 0
                                ? int(qMin<qint64>(besideFigures.first(), INT_MAX))
                                : checker.DeletedCount();
        if (deleted < 0) {
            Notice(mkError, QStringLiteral("Ошибка"), checker.LastFailure());
            return Abort(QStringLiteral("Ошибка при определении оптимизации!!!"));
        }
        if (deleted > 0) {
            ClearLog();
            FLastError = QStringLiteral(
                "Найдены адреса, улицы или населенные пункты которых удалены или помечены как неиспользуемые в "
                "справочниках городов(CITY) и улиц(STREET). Такие адреса нужно исключить из прикрепления к "
                "участку. Также рекомендуется загрузить с сайта ФОМСа актуальные справочники городов\\улиц.");
            FLog->AddLine(FLastError, 10);
            FLog->AddLine(QStringLiteral("Чтобы найти неоптимизированные адреса, можно воспользоваться отчетом в "
                                         "меню \"Отчеты - Список неоптимизированных адресов\"."),
                          10);
            return Abort();
        }
    }

    FTimes.Checks = stage.nsecsElapsed() / 1e6;

    // The question, then the archive's place.
    ClearLog();
    // Declining the question or the file dialog sets FDeclined and FLastError but adds no notice,
    // so a caller can tell a cancelled export from a failed one.
    if (!FLog->ConfirmLines(ConfirmLines(names, lpu), QStringLiteral("Выбор"))) {
        FDeclined = true;
        FLastError = QStringLiteral("Отгрузка отменена.");
        return false;
    }
    const QString chosen = TClassCFDialog::AskSaveFile(names.Archive, QString(), QStringLiteral("ZIP|*.zip"));
    if (chosen.isEmpty()) {
        FDeclined = true;
        FLastError = QStringLiteral("Не выбран файл архива.");
        return false;
    }
    const QFileInfo archiveInfo(chosen);
    FArchivePath = archiveInfo.absoluteFilePath();
    // The package is placed beside the chosen archive under its fixed name, whatever name the user
    // gave the archive.
    FPackagePath = archiveInfo.absolutePath() + QStringLiteral("/") + names.Package;
    // With equal paths the next step would delete the user's chosen file as an old package, and
    // the archive would then be written over its own input.
    if (FPackagePath == FArchivePath)
        return Fail(QStringLiteral("Имя архива совпадает с именем файла пакета:\r\n") + native(FArchivePath));

    if (QFileInfo::exists(FPackagePath)) {
        // The result of the removal is judged by whether the file still exists, which also covers
        // a file held open by another program.
        QFile::remove(FPackagePath);
        if (QFileInfo::exists(FPackagePath)) {
            FLastError = removeFailedText(FPackagePath);
            Notice(mkError, QStringLiteral("Ошибка"), FLastError);
            return Abort();
        }
    }

    // The reason has already been logged or put in a notice further down, so Abort gets no text
    // and keeps the FLastError set there.
    if (!WriteSectorPackage(FPackagePath, FArchivePath, mode - 1, lpu))
        return Abort();

    // The archive is written under a temporary name and replaces a previous
    // one only when complete; on failure the package stays for another try
    // and nothing is counted.
    QString archiveError;
    stage.start();
    const bool zipped = TArchive::CreateZip(FArchivePath, FPackagePath, archiveError);
    FTimes.Archive = stage.nsecsElapsed() / 1e6;
    if (!zipped) {
        FPackageKept = true;
        FLastError = archiveError;
        Notice(mkError, QStringLiteral("Ошибка"),
               archiveError + QStringLiteral("\r\n\r\nФайл пакета сохранен:\r\n") + native(FPackagePath));
        return Abort(archiveError);
    }

    // The fund package counts as exported only once its archive exists.
    if (mode == usmFomsAll && !CountExport(lpunpp)) {
        // The archive is removed again, so no fund archive is left behind whose export was not
        // counted. The package stays on disk and FPackageKept tells the caller so.
        QFile::remove(FArchivePath);
        FPackageKept = true;
        const QString reason = QStringLiteral("Не удалось отметить выгрузку участков:\r\n") + FLastError;
        FLastError = reason;
        Notice(mkError, QStringLiteral("Ошибка"), reason);
        return Abort(reason);
    }

    // The XML is deleted only now, after both archive and counter have succeeded, because the
    // failure paths above leave it for the user.
    QFile::remove(FPackagePath);
    FLog->ResultMode(false);
    Notice(mkInformation, QStringLiteral("Операция завершена"),
           QStringLiteral("Отгрузка данных прошла успешно.\r\n") + native(FArchivePath));
    FLastError.clear();
    return true;
}

// Writes one record set through a connection object of its own, so FConn stays free for the
// counts. The set name becomes the name passed to the writer, and a failure is reported here, so
// callers just return false.
bool TUploadSector::WriteSet(TSXmlDloWriter& writer, const QString& text, int lpunpp, const QString& setName,
                             bool showProgress)
{
    // Read forward-only: the writer keeps no row, so the memory stays the
    // same however many rows the set has.
    TClassConnectionIB data(FDb);
    data.SetUniDirectional(true);
    data.SetSQL(text);
    data.SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    if (!data.Execute())
        return Fail(data.Errors().JoinMessages(QStringLiteral(" ")));
    writer.WriteRecordSet(*data.DataSet(), setName, FLog, showProgress);
    // Rows are fetched while the writer runs, so a fetch that breaks off midway could look like
    // the end of the set. Asking the query for its error afterwards keeps a shortened set from
    // passing as complete; the cast skips data sets of another class.
    if (auto* q = dynamic_cast<TFbQuery*>(data.DataSet()); q && !q->LastError().isEmpty())
        return Fail(q->LastError());
    if (writer.HasError())
        return Fail(writer.LastError());
    data.Close();
    return true;
}

// Writes the address set in one of two orders. The institution order is correct only when the rows
// naming the institution are exactly the addresses of its sectors, which WritePackagePass has to
// establish before or after the call.
bool TUploadSector::WriteAddresses(TSXmlDloWriter& writer, int lpunpp, bool inInstitutionOrder)
{
    // The addresses are many: read straight from the engine's messages when
    // the cursor can deliver every column, else as any other set.
    TPackageCursor cursor(FDb);
    const QStringList names{QStringLiteral("lpunpp")};
    const QList<qint64> values{lpunpp};
    const bool opened = inInstitutionOrder ? cursor.Open(sql(kAddressesByInstitutionSql), names, values)
                                           : cursor.Open(sql(kAddressesSql), names, values);
    // The fallback uses the join query even when the institution order was asked for: it needs no
    // assumption about the lpunpp column and returns rows already sorted by house index.
    if (!opened && cursor.Unsupported())
        return WriteSet(writer, sql(kAddressesSql), lpunpp, QStringLiteral("DA_DOC"), true);
    if (!opened)
        return Fail(cursor.LastError());
    // In institution order the rows of one house arrive with their ind_house values unsorted, so
    // the writer is told which columns identify a house and which one to sort by. These names have
    // to match the aliases cid, sid, hs and indhs of the query.
    const bool written =
        inInstitutionOrder ? writer.WriteRecordSet(cursor, QStringLiteral("DA_DOC"), FLog, true,
                                                   {QStringLiteral("CID"), QStringLiteral("SID"), QStringLiteral("HS")},
                                                   QStringLiteral("INDHS"))
                           : writer.WriteRecordSet(cursor, QStringLiteral("DA_DOC"), FLog, true);
    if (!written)
        return Fail(cursor.LastError().isEmpty() ? QStringLiteral("Не удалось записать перечень адресов участков.")
                                                 : cursor.LastError());
    if (writer.HasError())
        return Fail(writer.LastError());
    return true;
}

// Writes the package, repeating it at most once. The first pass assumes the fast address order;
// when the side count contradicts it, the second pass runs without a side count, takes the figures
// on this connection and picks the order from them.
bool TUploadSector::WriteSectorPackage(const QString& packagePath, const QString& archivePath, int clean,
                                       const TClassLpu& lpu)
{
    FLastError.clear();
    FLog->ShowProgress(0);
    QElapsedTimer clock;
    clock.start();
    FTimes.Checksum = FTimes.Schema = 0;
    // The address count (which decides the order the addresses are read in)
    // goes on beside the writing; the addresses are meanwhile read in index
    // order, and written again the other way should the count say no.
    TSideCount addressCount;
    if (clean < 2)
        addressCount.Start(FDb, sql(kAddressCountSql), lpu.NppAsInteger());
    FTimes.AddressCountBeside = addressCount.Started();
    bool again = false;
    // When the side count did not start, a null pointer makes the first pass count the addresses
    // itself before reading them, so no repetition is needed.
    bool written = WritePackagePass(packagePath, archivePath, clean, lpu,
                                    addressCount.Started() ? &addressCount : nullptr, true, again);
    if (again)
        written = WritePackagePass(packagePath, archivePath, clean, lpu, nullptr, false, again);
    // The record time is what remains after schema and checksum time are taken off; a discarded
    // first pass is included in it, as that pass returns before its own checksum and schema times
    // are added.
    FTimes.Records = clock.nsecsElapsed() / 1e6 - FTimes.Schema - FTimes.Checksum;
    return written;
}

// Writes one complete package: header, sectors, doctors, departments and, below clean 2,
// addresses. Setting again to true means that the pass was given up only because of the address
// order; with again false, a false result is a real failure.
bool TUploadSector::WritePackagePass(const QString& packagePath, const QString& archivePath, int clean,
                                     const TClassLpu& lpu, TSideCount* addressCount, bool firstPass, bool& again)
{
    again = false;
    ++FTimes.PackagePasses;
    const int lpunpp = lpu.NppAsInteger();
    TSXmlDloWriter writer(packagePath);
    if (!writer.IsOpen())
        return Fail(writer.LastError());
    if (FSettings)
        writer.TemplatesFolder = FSettings->TemplatesFolder();
    writer.SchemaCheckWhileWriting = true;

    // The database GUID is read before the header is written because it becomes the header's
    // TITLE. A missing setting is no error and leaves the title empty.
    FConn->SetSQL(sql(kDbGuidSql));
    if (!FConn->Execute())
        return Fail(FConn->Errors().JoinMessages(QStringLiteral(" ")));
    QString title;
    if (TDataSet* ds = FConn->DataSet()) {
        ds->First();
        if (!ds->Eof())
            title = ds->Field(0).AsString();
    }
    FConn->Close();

    const TFileVersionInfo version = FSettings ? FSettings->VersionInfo : ProgramVersionInfo();
    TXmlDloHeader& h = writer.Header;
    h.PROTOCOL = kProtocol;
    h.FORMAT_GUID = ProtocolFormatGuid(kProtocol);
    h.VER = QStringLiteral("9.0");
    h.CLEAN = QString::number(clean);
    h.TITLE = title;
    h.CREATE_BY = version.InternalName + QStringLiteral(" ") + version.FileVersion;
    // Only the file name of the archive goes into this field, so the folder the user chose does
    // not end up in the package.
    h.ECP = QFileInfo(archivePath).fileName();
    h.SENDINFO.HOST_GUID = lpu.Npp + QStringLiteral(" ") + lpu.Ogrn;
    h.SENDINFO.SEND_GUID = TClassCFString::NewGuid();
    h.SENDINFO.PACKAGE_NUMBER = QStringLiteral("1");
    writer.WriteHeader();

    struct TSetStep {
        const char* CountSql;
        const char* Caption;
        const char* Sql;
        const char* Name;
    };
    const TSetStep steps[] = {
        {kPackageSectorCountSql, "Отгрузка участков. Записей - ", kSectorsSql, "DS_DOC"},
        {kDoctorCountSql, "Отгрузка врачей. Записей - ", kDoctorsSql, "DD_DOC"},
        {kDepartmentCountSql, "Отгрузка подразделений. Записей - ", kDepartmentsSql, "DP_DOC"},
    };
    // Each set is counted just before it is written, so its log line appears ahead of the work.
    // The numbers are for display only and do not limit what WriteSet reads.
    for (const TSetStep& step : steps) {
        qint64 n = 0;
        if (!Count(sql(step.CountSql), lpunpp, n))
            return Fail(FLastError);
        // A second pass does not repeat the lines of the first.
        if (firstPass)
            FLog->AddLine(QString::fromUtf8(step.Caption) + QString::number(n), 10);
        FLog->ProcessEvents();
        if (!WriteSet(writer, sql(step.Sql), lpunpp, QString::fromLatin1(step.Name), false))
            return false;
    }
    if (clean < 2) {
        qint64 n = 0, agreeing = 0, own = 0;
        if (addressCount) {
            // The rows naming the institution give the progress range until
            // the count beside confirms that they are all the addresses.
            if (!Count(sql(kOwnAddressCountSql), lpunpp, own))
                return Fail(FLastError);
            // Setting the three figures equal makes the test below choose the institution order.
            // It is an assumption at this point, settled by Take once the addresses are written.
            n = agreeing = own;
        } else if (!Count(sql(kAddressCountSql), lpunpp, n, &agreeing, &own)) {
            return Fail(FLastError);
        }
        // The progress range is an int, so a larger count is cut to INT_MAX instead of wrapping to
        // a negative value.
        FLog->InitProgress(int(qMin<qint64>(n, INT_MAX)), 0);
        FLog->ReplaceLine(QStringLiteral("Отгрузка перечня адресов участков"), -1, fsNormal, clWindowText, 10);
        FLog->ProcessEvents();
        // Counts of 500, 500 and 500 allow the index order. With 500, 480 and 480, twenty
        // addresses name another institution or differ in GUID length, and reading by lpunpp would
        // lose or alter them, so the join query is used.
        const bool wrote = WriteAddresses(writer, lpunpp, agreeing == n && own == n);
        if (addressCount) {
            // The same three figures as kAddressCountSql on this connection,
            // and the rows naming the institution as many as were read.
            QList<qint64> f;
            // Side figures of 500, 500, 500 with 500 rows counted here accept the pass. Figures of
            // 500, 480, 480 reject it, and so does a matching triple that differs from own, since
            // the rows then changed between the two counts. A failed side count proves nothing and
            // also leads to the second pass.
            if (!addressCount->Take(f) || f.size() < 3 || f.at(0) != f.at(1) || f.at(0) != f.at(2) || f.at(2) != own) {
                again = true;
                return false; // the writer discards what it wrote
            }
        }
        if (!wrote)
            return false;
    }

    // Finish completes the package and settles the schema check, so its times are read only
    // afterwards, and on failure too.
    const bool finished = writer.Finish();
    FTimes.Checksum += writer.ChecksumMs();
    FTimes.Schema += writer.SchemaMs();
    if (!finished) {
        // A package that failed only its schema check stays where it is.
        FPackageKept = writer.ValidationFailed();
        Notice(mkError, QStringLiteral("Ошибка"),
               writer.ValidationFailed() ? QStringLiteral("В XML-файле обнаружены несоответствия XSD-схеме!")
                                         : writer.LastError());
        // The notice shows the short text for a schema mismatch, while FLastError and the log also
        // carry the writer's details.
        FLastError = writer.ValidationFailed()
                         ? QStringLiteral("В XML-файле обнаружены несоответствия XSD-схеме!\r\n") + writer.LastError()
                         : writer.LastError();
        FLog->AddLine(FLastError, 10, fsNormal, clRed);
        return false;
    }
    return true;
}

// Raises the export counter and date of the institution's sectors in a guarded transaction. The
// package was written before this, so its numexport values are those from before the increase.
bool TUploadSector::CountExport(int lpunpp)
{
    TTransactionGuard guard(FConn);
    FConn->SetSQL(sql(kExportCountSql));
    FConn->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    // Execution alone is not enough, because a failed commit would leave the counter unchanged;
    // both have to succeed.
    if (FConn->Execute() && guard.Commit())
        return true;
    FLastError = FConn->Errors().JoinMessages(QStringLiteral(" "));
    // An empty connection error points to the commit as the failing step, so the guard's message
    // is used in its place.
    if (FLastError.isEmpty())
        FLastError = guard.LastError();
    return false;
}
