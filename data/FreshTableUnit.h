#pragma once
// A directory that readers see through a view of one table ("street" reads
// "street_1"), reloaded whole into a fresh table.
//
// Rewriting every row of a large table in place costs far more than loading
// an empty one: the old rows have to be deleted one by one, their versions
// stay until the commit, and the indexes are built over both. So a reload of
// all rows goes into a fresh table of the same shape instead (its indexes
// off, built while the load commits), and the same transaction points
// the view at it. The objects that read the view (views, procedures) are
// altered to their own definitions in that transaction as well: every
// attachment then compiles them anew against the new table instead of
// keeping what it had cached. Until the commit every reader sees the old
// table; a failure or a kill leaves it as it was, and the fresh table is
// only an empty or uncommitted leftover.
//
// A statement prepared before the switch would go on reading the old
// table, so this is done only where the loading process is the database's
// only user (a local database, which the embedded engine opens for one
// process alone), and every statement of the load's attachment is prepared
// anew after the commit. On a server other workstations may hold prepared
// statements this cannot reach: there the old rows are replaced in place.
//
// The table left behind is dropped once nobody uses it: right after the
// commit when no statement holds it, else by the next load of the directory
// (which drops every table of the view's family that the view does not
// read). Tables of the family are named after the view with a number
// (STREET_1, STREET_2, ...) and carry a comment that says so: a table
// without it is never dropped. Their indexes and keys are named like those
// of the table they copy, with that number at the end.
//
// A file's key may be repeated: with the keys built at the commit that
// would fail the whole load, so the caller asks HasRepeatedKeys first and
// loads such a file again with the keys kept up row by row.
//
// Everything here runs under the caller's TDirectoryLoadLock of the view.
#include <QString>
#include <QStringList>

class TFbDatabase;

class TFreshTable {
public:
    TFreshTable(TFbDatabase* database, const QString& view);
    ~TFreshTable(); // a fresh table never switched to is dropped
    TFreshTable(const TFreshTable&) = delete;
    TFreshTable& operator=(const TFreshTable&) = delete;

    // The table a single-table view reads; the name itself for a table or
    // anything else (upper case). Work pending in the shared transaction is
    // committed first, so the definition read is the one committed last.
    static QString BaseTable(TFbDatabase* database, const QString& name);

    // Committed steps before the load: leftovers dropped, the fresh table
    // created empty with its keys, its other indexes switched off (with
    // keysAfter its unique indexes by columns as well: they are built at the
    // commit, and HasRepeatedKeys tells beforehand whether they can be).
    // false with error empty: the view is not of a shape this can copy (the
    // reload then goes the usual way); error set: the engine refused.
    bool Prepare(bool keysAfter, QString& error);
    bool KeysAfter() const { return !FKeyColumns.isEmpty(); }
    // In the load's transaction: whether the rows loaded repeat a key of a
    // unique index that is off (a scan of the fresh table).
    bool HasRepeatedKeys(bool& repeated, QString& error);
    QString Table() const { return FFresh; }
    QString OldTable() const { return FBase; }

    // In the load's transaction, after the inserts: the fresh table's
    // indexes on, the view and its readers switched over (all of it takes
    // effect with the commit).
    bool SwitchInTransaction(QString& error);
    // After the commit: the old table dropped if nobody holds it now.
    void Committed();
    // After a rollback, once no statement uses it: the fresh table dropped.
    void Discard();

    // A name from the system tables that may stand in a statement as it is
    // (upper case letters, digits, "_" and "$", a letter first).
    static bool PlainName(const QString& name);
    // The name without its number: STREET_2 -> STREET, PK_STREET_2 -> PK_STREET.
    static QString WithoutNumber(const QString& name);

private:
    // Tables of the view's family that the view does not read, dropped
    // where nobody holds them (a second's wait at most for each).
    void DropUnused() const;
    bool ReadShape(bool keysAfter, QString& error);
    bool ReadReaders(QString& error);

    TFbDatabase* FDatabase;
    QString FView;
    QString FBase;
    QString FFresh;
    QStringList FColumns; // quoted, in the table's order
    QString FCreateTable;
    QStringList FCreateIndexes; // the indexes no key stands on
    QStringList FIndexNames; // ... and their names on the fresh table
    QStringList FOff; // those switched off for the load
    QStringList FKeyColumns; // per unique index switched off: its columns
    QStringList FAlterReaders; // in the order they depend on each other
};
