#pragma once
// The application merge: a merge package of applications made on another
// workstation (the application export in merge mode) is unpacked, checked
// and staged in TMP_MA_APPL; loading then removes the applications the
// incoming ones replace and inserts the incoming ones of the receiving
// institution as not yet exported, all in one transaction.
//
//   TApplMerge m(db, settings, log);
//   m.SetLpu(45);
//   m.CreateStagingTable();        // when the window opens
//   m.LoadArchive(path);           // unpack, check, stage
//   m.Load(options);               // replace and insert; m.Summary()
//   m.DropStagingTable();          // when the window closes
//
// Every delete is limited to the receiving institution: a staged row of
// another institution neither loads nor removes anything. An incoming GUID
// still held by another institution's application is not loaded.
//
// No boxes: refusals come back in Message() (text, caption, kind) and the
// coded error list; progress and the closing lines go to the progress log.
#include "ApplExportUnit.h"
#include "ClassBaseUnit.h"
#include "ClassLpuUnit.h"
#include "XmlDloWriterUnit.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class IProgressLog;
class TClassConnectionIB;
class TClassMainSettings;
class TFbDatabase;

struct TApplMergeOptions {
    bool ReplaceGuid = true; // replace applications with an incoming GUID (else drop the incoming one)
    bool ReplacePolicy = false; // remove applications with an incoming policy
    bool ReplacePerson = false; // remove applications with an incoming surname, names and birth date
};

struct TApplMergeSummary {
    int Staged = 0; // rows staged from the package
    int Added = 0; // applications inserted
    QStringList Lines; // the closing lines as shown
};

class TApplMerge : public TClassBaseOne {
public:
    TApplMerge(TFbDatabase* db, TClassMainSettings* settings = nullptr, IProgressLog* log = nullptr);
    ~TApplMerge() override;

    bool SetLpu(int lpunpp);
    const TClassLpu& Lpu() const { return FLpu; }
    void SetLog(IProgressLog* log);

    // Dropped (a failure ignored) and created; on a failure Message() holds
    // "Ошибка при создании временных таблиц:\r\nTMP_MA_APPL\r\n".
    bool CreateStagingTable();
    void DropStagingTable();
    bool ClearStaging();

    // "ZIP|ApplUni_" + code + "_*.zip".
    QString ArchiveFilter() const;
    QString ExpectedPackageName(const QString& dateDigits) const;
    // Unpacks (entries flattened; "..", absolute names, links and oversized
    // entries refused), verifies the checksum, checks protocol, schema,
    // version and inner name, and stages the records. On a refusal nothing
    // stays staged, the temporary folder is emptied and Message() holds the
    // reason with the caption "Ошибка открытия".
    bool LoadArchive(const QString& archivePath);
    // Rows in the staging table ("select count(*) from tmp_ma_appl").
    int StagedCount();
    QString ArchivePath() const { return FArchivePath; }

    // The replacements and the insert in one transaction. False when there is
    // nothing of the institution staged (Message() "Нет данных") or a step
    // failed (everything rolled back, the reason in Message()). The staging
    // table is emptied in every case.
    bool Load(const TApplMergeOptions& options);
    const TApplMergeSummary& Summary() const { return FSummary; }

    // The last package was staged in one pass (else the general way; why
    // the pass gave up in StreamWhy, for diagnostics).
    bool Streamed() const { return FStreamed; }
    QString StreamWhy() const { return FStreamWhy; }

    const TApplMessage& Message() const { return FMessage; }
    QString LastError() const { return FMessage.Text; }
    QString TemplatesFolder;

private:
    bool Refuse(const QString& message);
    bool StageInOnePass(const QString& package);
    bool HeaderAccepted(const TXmlDloHeader& header, const QString& package, QString& why) const;
    bool Stage(class TSXmlDloReader& reader, QString& error);
    bool SetActiveIndexes(unsigned mask);
    bool Exec(const QString& sql, const QVariantList& values = {}, const QStringList& names = {},
              qint64* rows = nullptr);
    // One statement in a transaction of its own (false: rolled back).
    bool ExecCommitted(const QString& sql);
    QString ConnError() const;

    TFbDatabase* FDb;
    TClassMainSettings* FSettings;
    IProgressLog* FLog;
    IProgressLog* FOwnLog = nullptr;
    TClassConnectionIB* FConn;
    TClassLpu FLpu;
    int FLpuNpp = 0;
    QString FArchivePath;
    TApplMessage FMessage;
    TApplMergeSummary FSummary;
    unsigned FActiveIndexes = 0; // the staging table's indexes that are on
    bool FStreamed = false;
    QString FStreamWhy;
};
