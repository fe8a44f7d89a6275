#pragma once
// The application export: every not yet exported application (STATUS 0) of
// an institution as one exchange package of protocol APPL_REESTR, packed into
// a zip archive; the exported applications are then marked (STATUS 1, one
// more export, the archive's name).
//
//   mode 1  package for the fund      xmlappl_<code>_<yymmdd>.zip  / appl.xml
//   mode 2  merge package for another workstation (read by TApplMerge)
//                                     ApplUni_<code>_<yymmdd>.zip  / appluni_<code>_<yymmdd>.xml
//
// The marking is one transaction, committed only once the archive has been
// written and checked (the archive is written on a thread of its own while
// the marking runs): a failure at any step leaves every application as it
// was.
//
// No boxes: the questions (the confirmation in the progress log, the archive
// choice) go through the dialog service and the progress log; refusals and
// failures are returned in Message() (with the caption and kind of the box
// the caller shows) and the coded error list.
#include "ClassBaseUnit.h"
#include "DialogServiceUnit.h"

#include <QDate>
#include <QString>

#include <functional>

class IProgressLog;
class TClassConnectionIB;
class TClassLpu;
class TClassMainSettings;
class TFbDatabase;
class TSXmlDloWriter;

enum TApplExportMode { aemFoms = 1, aemMerge = 2 };

struct TApplExportNames {
    QString Archive; // proposed archive file name
    QString Package; // package file name (beside the archive)
    QString Title; // first line of the confirmation
};

// False for a mode other than 1 and 2. code: the institution code text.
bool ApplExportNames(int mode, const QString& code, const QDate& date, TApplExportNames& names);

// A message for the caller to show.
struct TApplMessage {
    QString Text;
    QString Caption;
    TMsgKind Kind = mkError;
    bool IsEmpty() const { return Text.isEmpty(); }
};

class TApplExport : public TClassBaseOne {
public:
    // settings null: TClassMainSettings::Instance(); log null: an own memory log.
    TApplExport(TFbDatabase* db, TClassMainSettings* settings = nullptr, IProgressLog* log = nullptr);
    ~TApplExport() override;

    // The export dialogue for a loaded institution: the refusals, the
    // confirmation, the archive's place, the package, the archive, the marking.
    bool ExportApplications(const TClassLpu& lpu, int mode);
    // Writes, stamps and checks the package of the institution's STATUS 0
    // applications (no marking). False on a database, write or schema failure.
    bool WriteApplicationPackage(const QString& packagePath, const QString& archivePath, const TClassLpu& lpu);

    // The record query of the package; the institution bound as :lpunpp.
    static QString RecordsSql();

    QString ArchivePath() const { return FArchivePath; }
    QString PackagePath() const { return FPackagePath; }
    // Applications written into the last package and marked.
    int Exported() const { return FExported; }
    // The box to show: a refusal, a failure or (after a success) the
    // closing information. Empty when the user declined.
    const TApplMessage& Message() const { return FMessage; }
    // The user declined the confirmation or the archive choice.
    bool Declined() const { return FDeclined; }
    // The failure came after the confirmation: the progress log holds
    // "Операция прервана." and stays open for the user to read.
    bool Aborted() const { return FAborted; }

    // The day the names are made from (default today).
    QDate Today;
    // The confirmation: on, the coloured lines are asked in the progress log
    // (its window with OK and Cancel, as the program shows it); off, the same
    // lines go to a question of the dialog service (zantrel-cli, tests).
    bool ConfirmInLog = false;

private:
    bool Refuse(const QString& text, const QString& caption, TMsgKind kind);
    bool Abort(const QString& text);
    bool Count(const QString& sql, int lpunpp, qint64& n);
    bool WriteRecords(TSXmlDloWriter& writer, int lpunpp);
    bool Mark(int lpunpp, const QString& archiveName, qint64 expected, const std::function<bool()>& archiveReady);
    QString ConnError() const;

    TFbDatabase* FDb;
    TClassMainSettings* FSettings;
    IProgressLog* FLog;
    IProgressLog* FOwnLog = nullptr;
    TClassConnectionIB* FConn;
    QString FArchivePath;
    QString FPackagePath;
    int FExported = 0;
    int FWritten = 0;
    qint64 FFresh = -1; // new applications counted by the dialogue (-1: count again)
    TApplMessage FMessage;
    bool FDeclined = false;
    bool FAborted = false;
};
