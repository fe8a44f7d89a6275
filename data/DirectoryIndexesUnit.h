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
    // writes on, markers removed. Cheap when there is none.
    static bool RepairInterrupted(TFbDatabase* database, QString& error);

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
