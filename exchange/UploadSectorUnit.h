#pragma once
// The sector export: all sectors of an institution, with the doctors and
// departments they use and (modes 1 and 2) their addresses, as one exchange
// package of protocol SECTORS_REESTR packed into a zip archive.
//
//   mode 1  merge package for another workstation (CLEAN "0", with addresses)
//   mode 2  package of all data for the fund (CLEAN "1", with addresses; the
//           export is counted in ma_sector once the archive exists)
//   mode 3  update of doctors and departments for the fund (CLEAN "2")
//
// The two questions of the dialogue (the confirmation, asked in the
// progress window, and the archive's name) go through the progress log and
// the dialog service, and the progress lines through the progress log; every
// other message is left in Notices() for the command that started the export
// to show (the menu command, zantrel-cli).
#include "DialogServiceUnit.h"
#include "ProgressLogUnit.h"

#include <QDate>
#include <QList>
#include <QString>

class IProgressLog;
class TClassConnectionIB;
class TClassLpu;
class TClassMainSettings;
class TFbDatabase;

enum TUploadSectorMode { usmMerge = 1, usmFomsAll = 2, usmFomsAttr = 3 };

// The names belonging to a mode.
struct TUploadSectorNames {
    QString Archive; // proposed archive file name
    QString Package; // package file name (beside the archive)
    QString Clean; // the CLEAN digit of the header
    QString Title; // the title of the confirmation
    bool WithAddresses = false;
};

// False for a mode other than 1, 2 and 3. code: the institution code text
// (three digits); date: the day of the export (written as yymmdd).
bool UploadSectorNames(int mode, const QString& code, const QDate& date, TUploadSectorNames& names);

// Where the time of the last export went, in milliseconds.
struct TUploadSectorTimes {
    double Checks = 0; // the consistency checks
    double Records = 0; // counts, queries and writing the record sets
    double Checksum = 0; // the package checksum and its stamp
    double Schema = 0; // the XSD check
    double Archive = 0; // the zip archive
    double Total = 0; // the whole export dialogue
    // How the counts ran: the deleted-address count beside the overlap count,
    // the address count beside the writing of the addresses (on attachments
    // of their own), and how many times the package was written (twice when
    // the count beside found that the rows could not be read in index order).
    bool ChecksBeside = false;
    bool AddressCountBeside = false;
    int PackagePasses = 0;
};

// A message for the command to show once the export has returned, in order:
// a box of that kind with that caption.
struct TUploadSectorNotice {
    TMsgKind Kind = mkError;
    QString Caption;
    QString Text;
};

class TUploadSector {
public:
    // settings null: TClassMainSettings::Instance(); log null: lines are kept
    // in an own memory log.
    TUploadSector(TFbDatabase* db, TClassMainSettings* settings, IProgressLog* log);
    ~TUploadSector();
    TUploadSector(const TUploadSector&) = delete;
    TUploadSector& operator=(const TUploadSector&) = delete;

    // The checks of the menu command: archive library, an institution chosen,
    // a fund holder for modes 2 and 3; then ExportSectors.
    bool Run(int lpunpp, int mode);
    // The export dialogue: sectors present, the checks, the confirmation, the
    // archive's name, the package, the archive, the export count (mode 2).
    bool ExportSectors(const TClassLpu& lpu, int mode);
    // Writes, checksums and checks the package against its schema. clean is
    // the mode minus one. False on a database, write or schema failure; a
    // package that failed only its schema check stays in place.
    bool WriteSectorPackage(const QString& packagePath, const QString& archivePath, int clean, const TClassLpu& lpu);

    QString ArchivePath() const { return FArchivePath; }
    QString PackagePath() const { return FPackagePath; }
    // Why the last operation failed or stopped (empty after a success).
    QString LastError() const { return FLastError; }
    // The user declined a question or the file choice.
    bool Declined() const { return FDeclined; }
    // The package was kept after a failure (schema check or archive failed).
    bool PackageKept() const { return FPackageKept; }
    // What the command shows after Run or ExportSectors: the boxes, in order
    // (the success box included) ...
    const QList<TUploadSectorNotice>& Notices() const { return FNotices; }
    // ... and then, when set, the progress window with the reason and
    // "Операция прервана.", modally until the user closes it.
    bool ShowLogAtEnd() const { return FShowLogAtEnd; }

    // The day the names are made from (default today).
    QDate Today;
    const TUploadSectorTimes& Times() const { return FTimes; }

private:
    bool Abort(const QString& reason = QString());
    bool Fail(const QString& reason);
    void Notice(TMsgKind kind, const QString& caption, const QString& text);
    void Reset();
    void ClearLog();
    bool Count(const QString& sql, int lpunpp, qint64& n, qint64* second = nullptr, qint64* third = nullptr);
    bool WriteAddresses(class TSXmlDloWriter& writer, int lpunpp, bool inInstitutionOrder);
    bool WritePackagePass(const QString& packagePath, const QString& archivePath, int clean, const TClassLpu& lpu,
                          class TSideCount* addressCount, bool firstPass, bool& again);
    bool WriteSet(class TSXmlDloWriter& writer, const QString& sql, int lpunpp, const QString& setName,
                  bool showProgress);
    bool CountExport(int lpunpp);
    QString ConfirmText(const TUploadSectorNames& names, const TClassLpu& lpu) const;
    // The same question as the lines of the progress window, in their colours.
    QList<TLogLine> ConfirmLines(const TUploadSectorNames& names, const TClassLpu& lpu) const;

    TFbDatabase* FDb;
    TClassMainSettings* FSettings;
    IProgressLog* FLog;
    IProgressLog* FOwnLog = nullptr;
    TClassConnectionIB* FConn;
    QString FArchivePath;
    QString FPackagePath;
    QString FLastError;
    bool FDeclined = false;
    bool FPackageKept = false;
    TUploadSectorTimes FTimes;
    QList<TUploadSectorNotice> FNotices;
    bool FShowLogAtEnd = false;
};
