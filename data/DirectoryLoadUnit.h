#pragma once
// Loading of the fund's reference directories: institutions LPU.DBF,
// settlements CITY.DBF and streets STREET.DBF, given alone or in a zip or rar
// archive. Each recognised file replaces the rows of its table (lpu, city,
// street) in one transaction: the old rows are deleted and the file's records
// inserted, and only a complete load is committed. A file that cannot be read
// to its end leaves the table as it was.
#include "ClassBaseUnit.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TFbDatabase;
class IProgressLog;

// One source field of a directory file and the statement parameter it feeds.
struct TDirectorySource {
    QString Field;
    QString Param;
    char Type; // 'S' text, 'N' number, 'L' logical, 'D' date
    bool Optional;
};

struct TDirectoryDescription {
    QString FileName; // "LPU.DBF"
    QString Table; // "lpu"
    QString InsertSQL;
    QVector<TDirectorySource> Fields;
    bool Addresses; // settlements and streets: filtered by the home region
};

struct TDirectoryLoadCounts {
    int Records = 0; // records in the file (deleted ones included)
    int Inserted = 0;
    int Skipped = 0; // another region, "ДОМ", deleted
    int OtherRegion = 0; // of those skipped: of another region than the home one
    int Houses = 0; // of those skipped: streets of kind "ДОМ"
    int Deleted = 0; // of those skipped: marked deleted in the file
    int Rejected = 0; // the insert failed
    int Direct = 0; // of those inserted: straight from the file's bytes
    bool IndexesAfter = false; // the secondary indexes were built after the load
    // Only what differs from the table's rows was written: of those inserted,
    // Kept were there as they are, Replaced rewritten; Removed rows of keys
    // the file no longer holds were deleted.
    bool ChangesOnly = false;
    bool FreshTable = false; // loaded into a fresh table the view now reads
    int Kept = 0, Replaced = 0, Removed = 0;
    // Milliseconds of the steps: switching the indexes off, deleting the old
    // rows, the inserts, the commit (with the index builds), the sync of the
    // file and forced writes on again.
    qint64 SuspendMs = 0, DeleteMs = 0, InsertMs = 0, CommitMs = 0, SyncMs = 0;
    qint64 CompareMs = 0; // reading the table's rows and comparing the file with them
};

class TDirectoryLoad : public TClassBaseOne {
public:
    TDirectoryLoad(TFbDatabase* database, IProgressLog* log);
    ~TDirectoryLoad() override;

    static const QVector<TDirectoryDescription>& Descriptions();
    // By file name, compared trimmed and upper-cased; nullptr when unknown.
    static const TDirectoryDescription* FindDescription(const QString& fileName);

    // Loads one recognised DBF file into its table. true: result holds the
    // text for the user; false: error does, and the table keeps its rows.
    bool LoadDirectoryFile(const QString& path, QString& result, QString& error);

    // The loading of a chosen file (a DBF or an archive): unpacking into the
    // temporary folder, the progress lines, every directory found. lines gets
    // "Файл NAME: ..." for every file (or the one error that stopped it all);
    // every failure is also in Errors(). An unknown file name or a missing
    // file stops before the progress window: Refusal() holds the text of the
    // error box the command shows.
    bool LoadFile(const QString& file, QStringList& lines);

    // Whether LoadFile got as far as opening the progress window.
    bool ProgressShown() const { return FProgressShown; }
    QString Refusal() const { return FRefusal; }

    TDirectoryLoadCounts Counts; // of the last LoadDirectoryFile
    // The first messages of rejected records of the last file ("Запись N: ...").
    QStringList Rejections;
    // The region codes the last settlements or streets file holds ("60, 61").
    QString RegionCodes;
    // The progress window is refreshed at most this often while loading.
    int ProgressIntervalMs = 250;
    // Settlements and streets go from the file's bytes straight into the
    // insert's input message (off: every record through decoded values).
    bool UseDirectInsert = true;
    // Settlements and streets: secondary indexes off during the load and
    // built once at its commit, forced writes off for the load alone (off:
    // the indexes are kept up row by row).
    bool UseFastReload = true;
    // ... for files of at least this many records (for a few thousand the
    // switching costs more than it saves).
    int FastReloadMinRecords = 20000;
    // ... and when the table already holds most of the file's records as
    // they are (at most this share of its rows would change): only the
    // differences are written, in the load's transaction, the indexes kept
    // up row by row (off: always the whole table).
    bool UseChangesOnly = true;
    // A directory read through a view of one table (streets): a reload of
    // the whole table goes into a fresh table the view is pointed at when
    // the load commits (off: the old rows are deleted and the new ones
    // inserted into the same table).
    bool UseFreshTable = true;
    double ChangesOnlyMaxShare = 0.05;

    // Another load of the same table holds it: this one waits for it so
    // long (the tail of a load, a second click), then is refused with
    // BusyText and the table as the other load leaves it.
    int LoadLockWaitMs = 5000;

    static const QString NoHomeRegionText;
    static const QString BusyText;

private:
    // One attempt; again: the file repeats a key, load it once more with
    // the keys kept up row by row (keysAfter false).
    bool LoadOnce(const QString& path, QString& result, QString& error, bool keysAfter, bool& again);
    QString NothingToLoadText(const QString& region, const QString& regionCodes) const;
    QString RejectionLines() const;
    QString SkippedLine(bool addresses, bool street) const;

    TFbDatabase* FDatabase;
    IProgressLog* FLog;
    IProgressLog* FOwnLog = nullptr;
    bool FProgressShown = false;
    QString FRefusal;
};

// What the loading of a chosen file came to.
struct TDirectoryLoadOutcome {
    bool Ok = false;
    bool ProgressShown = false; // false: refused before the progress window
    QString Refusal; // then the text of its error box
    QString Result; // the lines for the user, joined by "\r\n"
    TClassErrorList Failures; // one message per failed step or file
};

// The one operation behind "Загрузка справочников" (menu) and
// "zantrel-cli load-dirs FILE": loads the file, leaves the progress window in
// its result state and empties the temporary folder. Shows no box: the
// command presents the outcome.
TDirectoryLoadOutcome LoadDirectories(TFbDatabase* database, const QString& file, IProgressLog* log);
// The same; result gets the lines for the user (or the refusal). false when
// anything was refused or failed.
bool LoadDirectories(TFbDatabase* database, const QString& file, IProgressLog* log, QString& result);
