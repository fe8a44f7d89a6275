#pragma once
// A directory table made ready for a reload of all its rows.
//
// Keeping the secondary indexes of a large table up to date row by row costs
// more than the inserts themselves; building them once after the load costs
// a fraction. Before the reload its indexes are switched off in a short
// transaction of their own, which also leaves a marker row in dbset naming
// them. The reload's own transaction deletes the old rows, inserts the new
// ones, switches the indexes on again and removes the marker: the engine
// builds the indexes while it commits, and until then every reader sees the
// old rows. On a local database forced writes are off for the load alone and
// the file is synced after the commit.
//
// A reload that never commits (a failure, a kill) leaves the old rows and the
// marker: Restore, or RepairInterrupted at the next start, switches the
// indexes on over the old rows, turns forced writes on again and removes the
// marker. With forced writes off the commit leaves the marker holding only
// that, removed once they are on again. The primary key stays in force
// throughout.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFbDatabase;

class TDirectoryIndexes {
public:
    TDirectoryIndexes(TFbDatabase* database, const QString& table);

    // Switches the secondary indexes off (committed). false: nothing was
    // changed and error tells why; the reload then goes the usual way.
    bool Suspend(QString& error);
    bool Suspended() const { return FSuspended; }
    // Inside the reload's transaction, before its commit: the indexes on
    // again and the marker gone, both taking effect with the commit.
    bool ResumeInTransaction(QString& error);
    // After the reload committed: the file synced, forced writes on again.
    void Committed();
    // After the reload rolled back: the indexes built over the old rows in a
    // transaction of their own. false: the marker stays for the next start.
    bool Restore(QString& error);

    // Every reload the marker rows name as unfinished: indexes on, forced
    // writes on, markers removed. Cheap when there is none. A table another
    // attachment is loading right now (its TDirectoryLoadLock is held) is
    // left to that load; ownTable names the one the caller holds the lock of.
    static bool RepairInterrupted(TFbDatabase* database, QString& error, const QString& ownTable = QString());

    // Forced writes of a local database through a short attachment of its
    // own (the flag is the database's, so it holds for every attachment).
    static bool SetForcedWrites(TFbDatabase* database, bool on, QString& error);

private:
    static QString MarkerName(const QString& table);
    static bool Activate(TFbDatabase* database, const QStringList& indexes, const QString& table, QString& error);

    TFbDatabase* FDatabase;
    QString FTable;
    QStringList FIndexes;
    bool FSuspended = false;
    bool FForcedWritesOff = false;
};

// Two loads of one directory table exclude each other for the whole of their
// work (the comparison with the table's rows, the index switch, the rewrite,
// the commit), whichever process or attachment runs them: the lock is an
// uncommitted row "DIRLOCK.<TABLE>" in dbset, written by a no-wait
// transaction of an attachment of its own, held until Release (or the end of
// the object, or of the process) and then rolled back, so it leaves nothing
// behind. A second loader finds the row taken and waits for it a bounded
// time, then gives up.
class TDirectoryLoadLock {
public:
    enum TResult { Held, Busy, Failed };

    TDirectoryLoadLock(TFbDatabase* database, const QString& table);
    ~TDirectoryLoadLock();
    TDirectoryLoadLock(const TDirectoryLoadLock&) = delete;
    TDirectoryLoadLock& operator=(const TDirectoryLoadLock&) = delete;

    // Takes the lock, trying again for up to waitMs while another holds it
    // (idle runs between the tries). Busy: still taken after waitMs; Failed:
    // the lock could not be tried at all (error tells).
    TResult Acquire(int waitMs, const std::function<void()>& idle, QString& error);
    bool HeldNow() const;
    void Release();

private:
    struct TState;
    TFbDatabase* FDatabase;
    QString FTable;
    std::unique_ptr<TState> F;
};
