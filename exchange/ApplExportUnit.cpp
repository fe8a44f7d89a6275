/*
 * Exports an institution's new applications to an XML package, zips it and marks the exported
 * rows, so that the next run does not take them again. ExportApplications leads the run: refusals,
 * confirmation, choice of file, then writing, zipping and marking. The archive is built on a
 * second thread while Mark updates the rows, and Mark waits for it before committing. Count, the
 * header query and Mark share the connection FConn, which each closes before its own statement.
 * Failures pass through Refuse, which stores the message, and Abort, which also closes the log
 * run.
 */
#include "ApplExportUnit.h"

#include "ArchiveUnit.h"
#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "FbQueryUnit.h"
#include "PackageCursorUnit.h"
#include "ProgressLogUnit.h"
#include "TransactionGuardUnit.h"
#include "VersionInfoUnit.h"
#include "XmlDloWriterUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {
const QString kProtocol = QStringLiteral("APPL_REESTR");
const QString kAborted = QStringLiteral("Операция прервана.");
const QString kError = QStringLiteral("Ошибка");

// The condition on status and lpunpp must stay the same as in kNewCountSql and kMarkSql: the first
// gives the expected size for the progress display, and Mark compares the number of rows updated
// with the number written.
const char* const kRecordsSql =
    "select 'DA' TAG_,'op=\"I\"' TAG_ATTR_, guid, lpunpp ,rtype, vpolis, spolis, npolis, fam, im, ot, w, dr, "
    "n_at, d_at ,sectype_id sectype, idsect idsect, cmt, numexport, coalesce(dateoper,dateins) do_lpu from "
    "ma_appl where status=0 and lpunpp=:lpunpp order by fam,im,ot";
const char* const kNewCountSql = "select count(*) from ma_appl where status=0 and lpunpp=:lpunpp";
// Counts rows where both sector fields are empty or zero. A row with just one of them empty is
// caught by kUnknownSectorSql, because a comparison with null matches no register row.
const char* const kNoSectorSql =
    "select count(*) from ma_appl where status=0 and rtype=1 and coalesce(sectype_id,0)=0 and "
    "coalesce(idsect,0)=0 and lpunpp=:lpunpp";
const char* const kUnknownSectorSql =
    "select count(*) from ma_appl t where t.status=0 and t.rtype=1 and t.lpunpp=:lpunpp and not exists "
    "(select * from ma_sector s where s.lpunpp=t.lpunpp and s.sectype_id=t.sectype_id and s.idsect=t.idsect)";
// Setting status to 1 takes the rows out of the status=0 condition, which is what keeps them from
// being exported twice. An empty numexport becomes 1.
const char* const kMarkSql =
    "update ma_appl set numexport=coalesce(numexport,0)+1, dateoper=current_timestamp, status=1, "
    "filename=:filename where status=0 and lpunpp=:lpunpp";
const char* const kDbGuidSql = "select val_str from dbset where upper(name)='DBGUID'";

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Zips the package under the archive's name and checks that the archive
// holds exactly the package, on a thread of its own.
class TArchiveJob {
public:
    TArchiveJob(const QString& archive, const QString& package, const QString& member)
        : FArchive(archive), FPackage(package), FMember(member)
    {
        // The thread starts in the constructor body, when the other members are already built. It
        // uses this object's address, which is why the class can be neither copied nor assigned.
        FThread = std::thread([this]() { Run(); });
    }
    // Destroying a std::thread that is still joinable ends the program, so an early return of the
    // owner has to join here.
    ~TArchiveJob() { Wait(); }
    TArchiveJob(const TArchiveJob&) = delete;
    TArchiveJob& operator=(const TArchiveJob&) = delete;

    // Waits for the archive; true when it is complete and holds the package.
    bool Wait()
    {
        // Wait may be called repeatedly; after the first join it just returns the stored result.
        // FOk and FError have no lock, so they may be read only after this join.
        if (FThread.joinable())
            FThread.join();
        return FOk;
    }
    QString Error() const { return FError; }

private:
    void Run()
    {
        QString error;
        // When zipping fails the package stays on disk, and the message tells the user where it
        // is.
        if (!TArchive::CreateZip(FArchive, FPackage, error)) {
            FError = error + QStringLiteral("\r\nФайл пакета сохранен:\r\n") + native(FPackage);
            return;
        }
        QStringList members;
        // The list must hold exactly one entry, the expected name. An archive with "appl.xml" and
        // a second member fails as much as an empty one, and is deleted so that nobody sends it.
        if (!TArchive::List(FArchive, members, error) || members != QStringList{FMember}) {
            QFile::remove(FArchive);
            FError = QStringLiteral("Архив не содержит файл пакета:\r\n") + native(FArchive) +
                     (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error);
            return;
        }
        FOk = true;
    }

    const QString FArchive;
    const QString FPackage;
    const QString FMember;
    bool FOk = false;
    QString FError;
    std::thread FThread;
};

QString removeFailedText(const QString& path)
{
    return QStringLiteral("Не удалось удалить предыдущий файл:\r\n") + native(path) + QStringLiteral("\r\n") +
           QStringLiteral("Возможно он используется.");
}
} // namespace

// Code 77 in mode aemFoms gives "xmlappl_77_" plus six date digits and ".zip", with the fixed
// package name "appl.xml". In mode aemMerge the package name carries the same suffix as the
// archive. An unknown mode returns false with the names emptied.
bool ApplExportNames(int mode, const QString& code, const QDate& date, TApplExportNames& names)
{
    names = TApplExportNames();
    const QString suffix = code + QStringLiteral("_") + date.toString(QStringLiteral("yyMMdd"));
    switch (mode) {
    case aemFoms:
        names.Archive = QStringLiteral("xmlappl_") + suffix + QStringLiteral(".zip");
        names.Package = QStringLiteral("appl.xml");
        names.Title = QStringLiteral(" Файл для отправки в ФОМС");
        return true;
    case aemMerge:
        names.Archive = QStringLiteral("ApplUni_") + suffix + QStringLiteral(".zip");
        names.Package = QStringLiteral("appluni_") + suffix + QStringLiteral(".xml");
        names.Title = QStringLiteral(" Файл для слияния заявлений");
        return true;
    default: return false;
    }
}

TApplExport::TApplExport(TFbDatabase* db, TClassMainSettings* settings, IProgressLog* log)
    : Today(QDate::currentDate()),
      FDb(db),
      FSettings(settings ? settings : TClassMainSettings::Instance()),
      FLog(log),
      FConn(new TClassConnectionIB(db))
{
    SetVersion(QStringLiteral("TApplExport"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\30.12.2026"));
    // A caller without a log gets one in memory, so the code below can use FLog without a test.
    // Only this own log is deleted by the destructor; one passed in remains the caller's.
    if (!FLog) {
        FOwnLog = new TMemoryProgressLog;
        FLog = FOwnLog;
    }
}

TApplExport::~TApplExport()
{
    delete FConn;
    delete FOwnLog;
}

QString TApplExport::RecordsSql()
{
    return sql(kRecordsSql);
}

QString TApplExport::ConnError() const
{
    return FConn->Errors().JoinMessages(QStringLiteral("\r\n"));
}

// The constant false lets callers report and leave in a single return statement. Information is
// recorded under the code W1 and other kinds under C1; FMessage keeps only the latest message.
bool TApplExport::Refuse(const QString& text, const QString& caption, TMsgKind kind)
{
    FMessage = {text, caption, kind};
    Errors().Add(TClassErrorList::Coded(kind == mkInformation ? QStringLiteral("W1") : QStringLiteral("C1"), text));
    return false;
}

// An empty text means that a deeper method has already called Refuse, so its message is kept and
// only the log is closed. A text given here replaces FMessage.
bool TApplExport::Abort(const QString& text)
{
    FAborted = true;
    if (!text.isEmpty()) {
        FLog->AddLine(text, 10, fsNormal, clRed);
        Refuse(text, kError, mkError);
    }
    FLog->AddLine(kAborted, 10, fsNormal, clRed);
    FLog->ResultMode(false);
    return false;
}

bool TApplExport::Count(const QString& text, int lpunpp, qint64& n)
{
    // No count can be negative, so -1 stands for "no answer", whether the query failed or returned
    // no row. The two are told apart below by the error text, which is taken before Close.
    n = -1;
    FConn->Close();
    FConn->SetSQL(text);
    FConn->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    if (FConn->Execute()) {
        TDataSet* ds = FConn->DataSet();
        ds->First();
        if (!ds->Eof() && ds->FieldCount() > 0)
            n = ds->Field(0).AsLargeInt();
    }
    const QString error = ConnError();
    FConn->Close();
    if (n >= 0)
        return true;
    Refuse(error.isEmpty() ? QStringLiteral("Запрос не вернул ни одной строки:\r\n") + text : error, kError, mkError);
    return false;
}

bool TApplExport::ExportApplications(const TClassLpu& lpu, int mode)
{
    // The object can be used for several exports, so the results of the previous one are cleared
    // before the first refusal can return.
    Errors().Clear();
    FMessage = TApplMessage();
    FDeclined = FAborted = false;
    FArchivePath.clear();
    FPackagePath.clear();
    FExported = 0;
    TApplExportNames names;
    if (!ApplExportNames(mode, lpu.Npp, Today, names))
        return Refuse(QStringLiteral("Неизвестный режим отгрузки заявлений: ") + QString::number(mode), kError,
                      mkError);
    if (lpu.IsEmpty())
        return Refuse(QStringLiteral("Не выбрано ЛПУ!"), kError, mkError);
    if (!lpu.IsFundHolder)
        return Refuse(QStringLiteral("Можно отгружать заявления только для ЛПУ-фондодержателей!"), kError, mkError);
    const int lpunpp = lpu.NppAsInteger();

    // The refusals: nothing new, attachments without a sector or with a
    // sector the register does not hold.
    qint64 fresh = 0, n = 0;
    if (!Count(sql(kNewCountSql), lpunpp, fresh))
        return false;
    // Having nothing to export is reported as information, not as an error, yet it still returns
    // false.
    if (fresh == 0)
        return Refuse(QStringLiteral("Нет данных для отгрузки!\r\nМожно выгрузить только необработанные записи "
                                     "(ST=0)."),
                      QStringLiteral("Информация"), mkInformation);
    if (!Count(sql(kNoSectorSql), lpunpp, n))
        return false;
    if (n > 0)
        return Refuse(QStringLiteral("Найдены заявки о прикреплении\r\nс незаполненными данными об участках.\r\n"
                                     "Всего таких записей: ") +
                          QString::number(n) + QStringLiteral("\r\n") + QStringLiteral("Выгрузка прервана."),
                      kError, mkError);
    if (!Count(sql(kUnknownSectorSql), lpunpp, n))
        return false;
    if (n > 0)
        return Refuse(QStringLiteral("Найдены заявки о прикреплении\r\nс данными об участках, отсутствующих в "
                                     "реестре.\r\nВсего таких записей: ") +
                          QString::number(n) + QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ."),
                      kError, mkError);

    // The confirmation.
    while (!FLog->Lines().isEmpty())
        FLog->DeleteLine(-1);
    const QString countLine =
        QStringLiteral("Всего обнаружено новых заявлений: ") + QString::number(fresh) + QStringLiteral(".");
    QStringList asked;
    // Each line goes to the log and to the list, so the message box shows the same wording as the
    // log when ConfirmInLog is off.
    auto line = [&](const QString& text, int size, int style, TColor color) {
        FLog->AddLine(text, size, style, color);
        asked.append(text);
    };
    line(names.Title, 12, fsBold, clRed);
    line(QStringLiteral("Будет выгружена на диск информация по заявлениям о прикреплении к ЛПУ."), 8, fsNormal,
         clWindowText);
    if (mode == aemFoms) {
        line(countLine, 8, fsNormal, clWindowText);
        line(QStringLiteral("Этот файл нужно отправить в ФОМС через \"Тарвел-транспорт\". После отправки файла в "
                            "ФОМС просматривайте файлы-ответы, содержащие протокол обработки. Некоторые заявления "
                            "могут быть отбракованы при приеме, что будет указано в протоколе (включая причину "
                            "отказа). Звонить в ФОМС и узнавать принят ли файл - не нужно! Прикрепление произойдет "
                            "автоматически."),
             8, fsNormal, clWindowText);
        line(QStringLiteral("Проверить, был ли прикреплен конкретный человек, можно в \"Тарвел-транспорте\": нажать "
                            "F9(дополнительные функции) и далее меню Отчеты -> Зантрел -> История прикреплений "
                            "полиса."),
             8, fsNormal, clMaroon);
    } else {
        line(QStringLiteral("Это файл НЕ ДЛЯ ОТПРАВКИ В ТФОМС!"), 8, fsNormal, clWindowText);
        line(countLine, 8, fsNormal, clWindowText);
    }
    line(QStringLiteral("Необходимо выбрать путь куда будет сохранен данный файл."), 8, fsNormal, clGreen);
    line(QStringLiteral("ПРОДОЛЖИТЬ?"), 8, fsBold, clNavy);
    bool go = false;
    if (ConfirmInLog) {
        FLog->ResultMode(true);
        go = FLog->ShowInfo(true, true) == 1;
    } else {
        go = TClassCFDialog::MessageBox(asked.join(QStringLiteral("\r\n")), QStringLiteral("Выбор"), mbOK | mbCancel,
                                        mkConfirmation) == mbOK;
    }
    if (!go) {
        // A refusal by the user sets FDeclined and leaves no message, which lets the caller tell
        // it from an error. No file has been touched at this point.
        FDeclined = true;
        return false;
    }
    while (!FLog->Lines().isEmpty())
        FLog->DeleteLine(-1);

    // The archive's place, then the package beside it.
    const QString chosen = TClassCFDialog::AskSaveFile(names.Archive, QString(), QStringLiteral("ZIP|*.zip"));
    if (chosen.isEmpty()) {
        FDeclined = true;
        return false;
    }
    const QFileInfo archiveInfo(chosen);
    FArchivePath = archiveInfo.absoluteFilePath();
    FPackagePath = archiveInfo.absolutePath() + QStringLiteral("/") + names.Package;
    // The package is written beside the archive, so one name for both would make the zip overwrite
    // its own source. Case is ignored: choosing "APPL.XML" clashes with the package "appl.xml".
    if (FPackagePath.compare(FArchivePath, Qt::CaseInsensitive) == 0)
        return Abort(QStringLiteral("Имя архива совпадает с именем файла пакета:\r\n") + native(FArchivePath));
    if (QFileInfo::exists(FPackagePath)) {
        // The result of remove is not used; what counts is whether the old file is still there
        // afterwards.
        QFile::remove(FPackagePath);
        if (QFileInfo::exists(FPackagePath))
            return Abort(removeFailedText(FPackagePath));
    }

    FLog->ShowInfo(false, false);
    // A value of zero or more spares WriteApplicationPackage a second count. It is set back to -1
    // afterwards, so that a call from elsewhere counts for itself.
    FFresh = fresh; // for the gauge: counted above
    const bool written = WriteApplicationPackage(FPackagePath, FArchivePath, lpu);
    FFresh = -1;
    if (!written)
        return Abort(QString());

    // The archive is written on a thread of its own while the applications
    // are marked; the marking is committed only once the archive is complete
    // and holds the package (it replaces a previous one only then), and is
    // rolled back otherwise.
    TArchiveJob archive(FArchivePath, FPackagePath, names.Package);
    // The package is finished and its writer gone by now, so the thread reads a complete file. The
    // callback passes Wait to Mark, which calls it between its update and its commit.
    const bool marked = Mark(lpunpp, archiveInfo.fileName(), FWritten, [&]() { return archive.Wait(); });
    // The archive is tested before marked, because Mark also returns false when the archive
    // failed, and then without a reason of its own.
    if (!archive.Wait())
        return Abort(archive.Error());
    if (!marked) {
        // The rows still count as new, so the archive must not remain as if it had been exported.
        // The new text, with Mark's reason in it, is put together before Abort replaces FMessage.
        QFile::remove(FArchivePath);
        return Abort(QStringLiteral("Не удалось отметить выгруженные заявления:\r\n") + FMessage.Text);
    }

    // The package is removed only after archive and marking have both succeeded; on the failure
    // paths above it stays on disk.
    QFile::remove(FPackagePath);
    FExported = FWritten;
    FLog->ResultMode(false);
    FMessage = {QStringLiteral("Отгрузка данных прошла успешно.\r\n") + native(FArchivePath),
                QStringLiteral("Операция завершена"), mkInformation};
    return true;
}

// Writes the header, the records and the end of the package, and leaves the number of records in
// FWritten for Mark. The writer is local, so it is destroyed before the caller starts to zip the
// file.
bool TApplExport::WriteApplicationPackage(const QString& packagePath, const QString& archivePath, const TClassLpu& lpu)
{
    FWritten = 0;
    const int lpunpp = lpu.NppAsInteger();
    TSXmlDloWriter writer(packagePath);
    if (!writer.IsOpen())
        return Refuse(writer.LastError(), kError, mkError);
    if (FSettings)
        writer.TemplatesFolder = FSettings->TemplatesFolder();
    // The schema check goes on beside the writing.
    writer.SchemaCheckWhileWriting = true;

    FConn->Close();
    QString title;
    // A failing query stops the export, but a missing row only leaves the title empty.
    if (!FConn->Execute(sql(kDbGuidSql)))
        return Refuse(ConnError(), kError, mkError);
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
    h.VER = QStringLiteral("2.0");
    h.CLEAN = QStringLiteral("0");
    h.TITLE = title;
    h.CREATE_BY = version.InternalName + QStringLiteral(" ") + version.FileVersion;
    h.ECP = QFileInfo(archivePath).fileName();
    h.SENDINFO.HOST_GUID = lpu.Npp + QStringLiteral(" ") + lpu.Ogrn;
    h.SENDINFO.SEND_GUID = TClassCFString::NewGuid();
    h.SENDINFO.PACKAGE_NUMBER = QStringLiteral("1");
    writer.WriteHeader();

    qint64 n = FFresh;
    // Reached with a negative n when the caller has not stored a count in FFresh.
    if (n < 0 && !Count(sql(kNewCountSql), lpunpp, n))
        return false;
    // The count is 64 bits wide and is cut to the int range before the cast: 3000000000 becomes
    // 2147483647 instead of a negative number.
    FLog->InitProgress(int(qMin<qint64>(n, INT_MAX)), 0);
    FLog->AddLine(QStringLiteral("Отгрузка перечня заявлений о прикреплении"), 10);
    FLog->ProcessEvents();

    if (!WriteRecords(writer, lpunpp))
        return false;
    FWritten = writer.WrittenCount();

    // The schema result is known only after finishing, so a violation is reported here, when the
    // records are already in the file.
    if (!writer.FinishQuiet()) {
        const QString text =
            writer.ValidationFailed()
                ? QStringLiteral("В XML-файле обнаружены несоответствия XSD-схеме!\r\n") + writer.LastError()
                : writer.LastError();
        return Refuse(text, kError, mkError);
    }
    return true;
}

// The records straight from the engine's messages when the cursor delivers
// every column, else through a forward-only dataset; either way the writer
// keeps no row.
bool TApplExport::WriteRecords(TSXmlDloWriter& writer, int lpunpp)
{
    const QString documents = QStringLiteral("DA_DOC");
    TPackageCursor cursor(FDb);
    // There are three outcomes: the cursor opens and is used, it fails with a real error and the
    // export stops, or it reports the query as unsupported and the dataset below takes over.
    if (cursor.Open(RecordsSql(), {QStringLiteral("lpunpp")}, {lpunpp})) {
        const bool written = writer.WriteRecordSet(cursor, documents, FLog, true);
        // The cursor's error is looked at before the result of the writing, since it names the
        // cause where the other text is only general.
        if (!cursor.LastError().isEmpty())
            return Refuse(cursor.LastError(), kError, mkError);
        if (!written)
            return Refuse(QStringLiteral("Не удалось записать перечень заявлений."), kError, mkError);
    } else if (!cursor.Unsupported()) {
        return Refuse(cursor.LastError(), kError, mkError);
    } else {
        TClassConnectionIB data(FDb);
        data.SetUniDirectional(true);
        data.SetSQL(RecordsSql());
        data.SetParamValue(lpunpp, QStringLiteral("lpunpp"));
        if (!data.Execute())
            return Refuse(data.Errors().JoinMessages(QStringLiteral("\r\n")), kError, mkError);
        writer.WriteRecordSet(*data.DataSet(), documents, FLog, true);
        // A fetch that breaks off midway can look like the end of the data, so the query's error
        // is checked after the loop; otherwise a shortened list would pass as complete.
        if (auto* q = dynamic_cast<TFbQuery*>(data.DataSet()); q && !q->LastError().isEmpty())
            return Refuse(q->LastError(), kError, mkError);
        data.Close();
    }
    if (writer.HasError())
        return Refuse(writer.LastError(), kError, mkError);
    return true;
}

// Every STATUS 0 application of the institution, in one transaction; the
// rows changed must be the rows written, and the archive must be in place
// (archiveReady, asked after the update) before the marking is committed.
// An archive that failed rolls the marking back without a message of its own.
bool TApplExport::Mark(int lpunpp, const QString& archiveName, qint64 expected,
                       const std::function<bool()>& archiveReady)
{
    FConn->Close();
    // Work already pending is committed first, so a rollback here undoes the marking and nothing
    // older. If an outer guard is alive, this one joins it by a savepoint instead.
    TTransactionGuard guard(FConn, TTransactionGuard::CommitFirst);
    FConn->SetSQL(sql(kMarkSql));
    FConn->SetParamValue(archiveName, QStringLiteral("filename"));
    FConn->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    const bool ran = guard.Started() && FConn->Execute();
    // The number of changed rows is read before Close; -1 stands for an update that did not run.
    const qint64 marked = ran ? FConn->RecordCount(false) : -1;
    FConn->Close();
    // This call blocks until the archive thread ends. It is made even when the update failed, so
    // the thread is finished on each way out of Mark.
    if (!archiveReady()) {
        guard.Rollback();
        return false;
    }
    QString why;
    // The order matters: Commit is tried only when the update ran and the counts agree. If 120
    // applications were written and one more was added before the update, 121 rows are marked, the
    // counts differ and the marking is undone.
    if (!ran)
        why = guard.Started() ? ConnError() : guard.LastError();
    else if (marked != expected)
        why = QStringLiteral("Выгружено заявлений: ") + QString::number(expected) +
              QStringLiteral(", к отметке найдено: ") + QString::number(marked);
    else if (!guard.Commit())
        why = ConnError();
    if (why.isEmpty())
        return true;
    // This undoes an update whose count was wrong; after a failed Commit the guard has already
    // ended and the call does nothing.
    guard.Rollback();
    FMessage = TApplMessage();
    return Refuse(why, kError, mkError);
}
