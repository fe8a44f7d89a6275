#pragma once
// The sector merge: a merge package made on another workstation of the same
// institution (the sector export in merge mode) is unpacked, checked and
// staged in four staging tables, where every incoming sector is marked as to
// be loaded or not and told where it goes; the marked sectors are then
// copied into the real tables with their addresses, doctors and departments.
//
// No widgets and no boxes: progress lines go to the progress log, the one
// question (which archive) through the dialog service, and a failure is left
// as a value (LastError, Failure(), the errors list) for the command that ran
// the step to show or print. The merge window (TFormSectUnion) and zantrel-cli
// merge-sectors run the same object:
//
//   TSectorMerge m(db, settings, log);
//   m.SetLpu(45);                  // the receiving institution
//   m.CreateStagingTables();       // when the window opens
//   m.LoadArchive(path);           // stage and mark (or ChooseArchive())
//   m.ToggleLoad({guid});          // switch a sector off or on
//   m.Load();                      // write the marked sectors; m.Summary()
//   m.DropStagingTables();         // when the window closes
//
// Staging marks (tmp_ma_sector): bload 1 = will be loaded, 0 = switched off,
// -1 = cannot be loaded (its name belongs to another sector of the
// institution); toguid '0' = not loaded, '1' = a new sector, otherwise the
// guid of the existing sector it is copied into. Staged doctors and
// departments: bload 1 = new, -1 = already present (left unchanged).
#include "ClassBaseUnit.h"
#include "ClassLpuUnit.h"
#include "DialogServiceUnit.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class IProgressLog;
class TClassConnectionIB;
class TClassMainSettings;
class TFbDatabase;

struct TSectorMergeSummary {
    int Sectors = 0; // sectors created
    int Updated = 0; // existing sectors the incoming data was copied into
    int Addresses = 0; // addresses added
    int Doctors = 0;
    int Departments = 0;
    int Errors = 0; // failed steps (sector, addresses, doctors, departments)
    QStringList Lines; // the closing lines as shown
};

// A failed step as the window shows it: its text, the caption and the kind
// of its box.
struct TMergeFailure {
    QString Text;
    QString Caption;
    TMsgKind Kind = mkError;
    bool IsEmpty() const { return Text.isEmpty(); }
};

class TSectorMerge : public TClassBaseOne {
public:
    // settings null: TClassMainSettings::Instance(); log null: an own memory log.
    TSectorMerge(TFbDatabase* db, TClassMainSettings* settings = nullptr, IProgressLog* log = nullptr);
    ~TSectorMerge() override;

    // The receiving institution; false (LastError) when it is not in the directory.
    bool SetLpu(int lpunpp);
    const TClassLpu& Lpu() const { return FLpu; }
    int LpuNpp() const { return FLpuNpp; }
    // Lines of staging and loading go here (null: the own memory log).
    void SetLog(IProgressLog* log);
    IProgressLog* Log() const { return FLog; }

    // ---- staging tables ----
    // Each table is dropped (a failure ignored) and created again. On a
    // failure: "Ошибка при создании временных таблиц:\r\n" + table + "\r\n"
    // in LastError (an error, caption "Ошибка"); the engine's message among
    // the warnings of the errors list.
    bool CreateStagingTables();
    // Drops the four tables and commits; failures are ignored.
    void DropStagingTables();
    // Deletes every staged row and commits.
    bool ClearStaging();
    static QStringList StagingTableNames(); // tmp_ma_sector, tmp_ma_doct, tmp_ma_dept, tmp_ma_addr

    // ---- staging a package ----
    // The open-file filter: "ZIP|SectUni_" + code + "_*.zip".
    QString ArchiveFilter() const;
    // Asks for the archive through the dialog service and stages it. False
    // when nothing was chosen (Declined) or the package was refused.
    bool ChooseArchive();
    // Unpacks, checks, stages and marks the archive's package. On a refusal
    // nothing stays staged, the temporary folder is emptied and the reason is
    // the failure (a warning, caption "Ошибка открытия").
    bool LoadArchive(const QString& archivePath);
    // The archive's file name rule: after its second "_" six digits read as
    // yymmdd form a valid date; digits gets them.
    static bool ArchiveNameDate(const QString& archiveFileName, QString& digits);
    // The package of this institution expected inside the archive.
    QString ExpectedPackageName(const QString& dateDigits) const;
    QString ArchivePath() const { return FArchivePath; }
    QString PackagePath() const { return FPackagePath; }
    bool Declined() const { return FDeclined; }
    // The folder the XSD schemas are looked up in (default: the settings').
    QString TemplatesFolder;

    // ---- marks ----
    // Switches the load mark of the staged sectors (bound by guid): 1 <-> 0;
    // rows marked -1 are skipped. A single row marked -1 is refused (false,
    // a warning captioned "Недопустимая операция"). A row switched on is
    // marked again (target by type and number, then by GUID).
    bool ToggleLoad(const QStringList& guids);
    // The staged sectors of the institution: count and how many will load.
    int StagedCount();
    int MarkedCount();
    // The marks of one staged sector (false when it is not staged).
    bool StagedMarks(const QString& guid, int& bload, QString& toguid, QString& toguidname);

    // ---- loading ----
    // Writes the marked sectors, their addresses, the new doctors and
    // departments; the closing lines go to the log and Summary(). A failed
    // step of one sector is rolled back, counted and shown in red, and the
    // other sectors go on. False when there was nothing to load (a warning
    // captioned "Нет данных"), or when some step failed (Summary().Errors > 0).
    // The caller shows the log's closing lines.
    bool Load();
    const TSectorMergeSummary& Summary() const { return FSummary; }

    // The last failure (empty after a step that went well).
    QString LastError() const { return FLastError; }
    const TMergeFailure& Failure() const { return FFailure; }

    // ---- the two tables of the window (":lpunpp" bound by the caller) ----
    // Existing sectors: guid, sectypename, idsect, atpname, namesect, dlabel,
    // dept_id, houses, dateoper.
    static QString ExistingSectorsSql();
    // Staged sectors: guid, sload, toguidname, the columns above (doctor
    // label from the staged doctor, houses from the staged addresses), bload,
    // toguid and the row colours COLORBRUSH / COLORFONT.
    static QString StagedSectorsSql();

private:
    struct TTableMap;
    static const QList<TTableMap>& TableMaps();
    bool Refuse(const QString& message);
    bool StageTable(const TTableMap& map, QString& error);
    bool Mark(QString& error);
    bool MarkTargets(const QString& guid, QString& error);
    bool Exec(const QString& sql, const QVariantList& values = {}, const QStringList& names = {},
              qint64* rows = nullptr);
    bool Fail(const QString& text, const QString& caption, TMsgKind kind);
    void ClearFailure();
    bool CountOf(const QString& sql, const QVariantList& values, const QStringList& names, qint64& n);
    QString ConnError() const;
    void ResetArchive();

    TFbDatabase* FDb;
    TClassMainSettings* FSettings;
    IProgressLog* FLog;
    IProgressLog* FOwnLog;
    TClassConnectionIB* FConn;
    TClassLpu FLpu;
    int FLpuNpp = 0;
    QString FArchivePath;
    QString FPackagePath;
    QString FLastError;
    TMergeFailure FFailure;
    bool FDeclined = false;
    TSectorMergeSummary FSummary;
};
