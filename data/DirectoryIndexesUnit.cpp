/*
 * Prepares a directory table for a bulk reload and keeps two reloads of the same table apart, with
 * rows in dbset as the shared memory between processes. The reload calls Suspend, then
 * ResumeInTransaction just before its own commit, then Committed; after a rollback it calls
 * Restore instead. RepairInterrupted does the same cleanup from the marker rows alone, for a
 * process that no longer exists. It probes the load lock first, because a marker looks the same
 * whether its load died or is still running. The lock is a row written but not committed on a
 * separate attachment, so it ends with that attachment.
 */
#include "DirectoryIndexesUnit.h"

#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "FbQueryUnit.h"
#include "FreshTableUnit.h"
#include "TransactionGuardUnit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <firebird/Interface.h>
#include <unistd.h>

namespace {

// Must not be a prefix of the lock rows' names or the other way round: RepairInterrupted picks
// markers by "starting with" this text.
const QString kMarkerPrefix = QStringLiteral("DIRLOAD.");
// Shares the marker's semicolon list with the index names, so code that walks the list has to step
// over it.
const QString kForcedWritesTag = QStringLiteral("FW");
const QString kLockPrefix = QStringLiteral("DIRLOCK.");

// Index and table names come from the system tables; anything else is
// refused rather than written into a statement.
bool plainName(const QString& name)
{
    return TFreshTable::PlainName(name);
}

// Collects the first column of the result as text. The trimming matters: system table names come
// back padded with blanks and would not match otherwise. An empty result is a success with an
// empty list.
bool readColumn(TFbDatabase* db, const QString& sql, const QVariantList& values, QStringList& out, QString& error)
{
    out.clear();
    TFbQuery q(db);
    q.SetSQL(sql);
    for (int i = 0; i < values.size(); ++i)
        q.SetParam(i, values.at(i));
    if (!q.ExecQuery()) {
        error = q.LastError();
        return false;
    }
    for (q.First(); !q.Eof(); q.Next())
        out.append(q.CurrentValue(0).toString().trimmed());
    q.Close();
    return true;
}

bool exec(TFbDatabase* db, const QString& sql, const QVariantList& values, QString& error)
{
    TFbQuery q(db);
    q.SetSQL(sql);
    for (int i = 0; i < values.size(); ++i)
        q.SetParam(i, values.at(i));
    if (!q.ExecQuery()) {
        error = q.LastError();
        return false;
    }
    q.Close();
    return true;
}

} // namespace

// Unquoted names are stored in upper case in the system tables, and Suspend compares with them by
// equality.
TDirectoryIndexes::TDirectoryIndexes(TFbDatabase* database, const QString& table)
    : FDatabase(database), FTable(table.toUpper())
{}

QString TDirectoryIndexes::MarkerName(const QString& table)
{
    return kMarkerPrefix + table.toUpper();
}

// The flag travels as a parameter of the attach itself, so attaching and detaching is the whole
// operation. A null or remote database returns false with error left untouched, so a caller cannot
// count on a text there.
bool TDirectoryIndexes::SetForcedWrites(TFbDatabase* database, bool on, QString& error)
{
    if (!database || TFbEngine::IsRemoteName(database->DatabaseName()))
        return false;
    Firebird::IMaster* master = TFbEngine::Master();
    TFbHandle<Firebird::IStatus> status(master->getStatus());
    Firebird::CheckStatusWrapper st(status.Get());
    TFbHandle<Firebird::IXpbBuilder> dpb(
        TFbEngine::Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    TFbHandle<Firebird::IAttachment> att;
    if (dpb) {
        dpb->insertString(&st, isc_dpb_user_name, database->UserName().toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        dpb->insertString(&st, isc_dpb_config,
                          TFbEngine::ProviderConfig(database->DatabaseName()).toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
    }
    if (!(st.getState() & Firebird::IStatus::STATE_ERRORS)) {
        TFbHandle<Firebird::IProvider> prov(master->getDispatcher());
        const QByteArray file = TFbEngine::FileNameBytes(database->DatabaseName());
        att.Reset(prov->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
    }
    if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
        error = TFbEngine::FormatStatus(&st);
        return false;
    }
    // A failed detach counts as failure too, and the caller then treats the flag as not switched.
    if (!att.End(st, [](Firebird::IAttachment* a, Firebird::CheckStatusWrapper* w) { a->detach(w); })) {
        error = TFbEngine::FormatStatus(&st);
        return false;
    }
    return true;
}

// Marker and index switch are committed together, so no index is off without a row that names it.
// False with error untouched means there was no connection or nothing to switch off.
bool TDirectoryIndexes::Suspend(QString& error)
{
    FIndexes.clear();
    FSuspended = false;
    FForcedWritesOff = false;
    if (!FDatabase || !FDatabase->Connected())
        return false;
    {
        TTransactionGuard guard(FDatabase, TTransactionGuard::CommitFirst);
        if (!guard.Started()) {
            error = guard.LastError();
            return false;
        }
        // The active indexes of the table that no constraint stands on and
        // that keep no key (a unique index goes on refusing a repeated key
        // record by record).
        QStringList names;
        if (!readColumn(
                FDatabase,
                QStringLiteral("select i.rdb$index_name from rdb$indices i where i.rdb$relation_name = :p0 "
                               "and coalesce(i.rdb$index_inactive, 0) = 0 and coalesce(i.rdb$system_flag, 0) = 0 "
                               "and coalesce(i.rdb$unique_flag, 0) = 0 and not exists (select 1 from rdb$relation_constraints c "
                               "where c.rdb$index_name = i.rdb$index_name) order by i.rdb$index_name"),
                {FTable}, names, error))
            return false;
        for (const QString& n : names)
            if (!plainName(n)) {
                error = QStringLiteral("Недопустимое имя индекса: ") + n;
                return false;
            }
        QStringList forced;
        // Only a local file can be synced in Committed, so a remote database keeps its forced
        // writes and its indexes alone are switched.
        const bool local = !TFbEngine::IsRemoteName(FDatabase->DatabaseName());
        if (local &&
            !readColumn(FDatabase, QStringLiteral("select mon$forced_writes from mon$database"), {}, forced, error))
            return false;
        const bool switchWrites = local && forced.value(0) == QStringLiteral("1");
        if (names.isEmpty() && !switchWrites)
            return false;
        // With forced writes on and indexes IX_A and IX_B of STREET, the row becomes name
        // "DIRLOAD.STREET", val_str "FW;IX_A;IX_B".
        QStringList marker = names;
        if (switchWrites)
            marker.prepend(kForcedWritesTag);
        // Deleting first replaces a marker left from an earlier load, so the table has one row
        // with the current list.
        if (!exec(FDatabase, QStringLiteral("delete from dbset where name = :p0"), {MarkerName(FTable)}, error) ||
            !exec(FDatabase, QStringLiteral("insert into dbset (name, val_str) values (:p0, :p1)"),
                  {MarkerName(FTable), marker.join(QLatin1Char(';'))}, error))
            return false;
        for (const QString& n : names)
            if (!FDatabase->ExecuteImmediate(QStringLiteral("alter index ") + n + QStringLiteral(" inactive"))) {
                error = FDatabase->LastError();
                return false;
            }
        if (!guard.Commit()) {
            error = guard.LastError();
            return false;
        }
        // Set only after the commit: Restore and ResumeInTransaction act on these fields and must
        // not undo a switch that never took effect.
        FIndexes = names;
        FSuspended = true;
        FForcedWritesOff = switchWrites;
    }
    // Comes after the commit so that the marker with FW is already stored when the flag changes.
    // If the switch fails, clearing the field makes ResumeInTransaction delete the whole marker
    // instead of reducing it to FW.
    if (FForcedWritesOff) {
        QString why;
        if (!SetForcedWrites(FDatabase, false, why))
            FForcedWritesOff = false; // the load goes on with forced writes
    }
    return true;
}

// Runs in the caller's open transaction and commits nothing. FSuspended stays true here on
// purpose: if the commit then fails, Restore still has work to do. On false the caller has to roll
// back.
bool TDirectoryIndexes::ResumeInTransaction(QString& error)
{
    if (!FSuspended)
        return true;
    for (const QString& n : FIndexes)
        if (!FDatabase->ExecuteImmediate(QStringLiteral("alter index ") + n + QStringLiteral(" active"))) {
            error = FDatabase->LastError();
            return false;
        }
    // With forced writes off the marker keeps only that, until they are on
    // again after the commit (a kill in between still finds it).
    if (FForcedWritesOff)
        return exec(FDatabase, QStringLiteral("update dbset set val_str = :p1 where name = :p0"),
                    {MarkerName(FTable), kForcedWritesTag}, error);
    return exec(FDatabase, QStringLiteral("delete from dbset where name = :p0"), {MarkerName(FTable)}, error);
}

void TDirectoryIndexes::Committed()
{
    if (!FSuspended)
        return;
    FSuspended = false;
    if (FForcedWritesOff) {
        // The engine has written its pages; make them durable, then go back
        // to forced writes for everything that follows.
        QFile f(FDatabase->DatabaseName());
        // fsync acts on the file, not on what this descriptor wrote, so a read-only handle is
        // enough to flush the engine's pages.
        if (f.open(QIODevice::ReadOnly))
            ::fsync(f.handle());
        QString why;
        // The marker goes only once forced writes are on again. If that fails, the row holding
        // just FW remains, and a later RepairInterrupted tries again.
        if (SetForcedWrites(FDatabase, true, why)) {
            TTransactionGuard guard(FDatabase, TTransactionGuard::CommitFirst);
            if (exec(FDatabase, QStringLiteral("delete from dbset where name = :p0"), {MarkerName(FTable)}, why))
                guard.Commit();
        }
        FForcedWritesOff = false;
    }
}

// Shared by Restore, which passes its own list, and RepairInterrupted, which passes the parts of a
// marker's text; hence the names are checked again here. Indexes and marker removal share one
// commit, so a failure keeps the marker for another attempt.
bool TDirectoryIndexes::Activate(TFbDatabase* database, const QStringList& indexes, const QString& table,
                                 QString& error)
{
    TTransactionGuard guard(database, TTransactionGuard::CommitFirst);
    if (!guard.Started()) {
        error = guard.LastError();
        return false;
    }
    for (const QString& n : indexes) {
        if (n == kForcedWritesTag || n.isEmpty())
            continue;
        if (!plainName(n)) {
            error = QStringLiteral("Недопустимое имя индекса: ") + n;
            return false;
        }
        // An index dropped meanwhile is no longer ours to build.
        QStringList found;
        // An index that is already active gives no row either and is passed over, so the same list
        // can be run again.
        if (!readColumn(database,
                        QStringLiteral("select rdb$index_name from rdb$indices where rdb$index_name = :p0 "
                                       "and rdb$index_inactive = 1"),
                        {n}, found, error))
            return false;
        if (!found.isEmpty() &&
            !database->ExecuteImmediate(QStringLiteral("alter index ") + n + QStringLiteral(" active"))) {
            error = database->LastError();
            return false;
        }
    }
    if (!exec(database, QStringLiteral("delete from dbset where name = :p0"), {MarkerName(table)}, error))
        return false;
    if (!guard.Commit()) {
        error = guard.LastError();
        return false;
    }
    return true;
}

// When Activate fails, FSuspended stays true and the call can be repeated. Forced writes are tried
// in both cases, as they do not depend on the indexes.
bool TDirectoryIndexes::Restore(QString& error)
{
    if (!FSuspended)
        return true;
    const bool ok = Activate(FDatabase, FIndexes, FTable, error);
    if (ok)
        FSuspended = false;
    if (FForcedWritesOff) {
        QString why;
        if (SetForcedWrites(FDatabase, true, why))
            FForcedWritesOff = false;
    }
    return ok;
}

// A table that fails does not stop the others: its message is added to error on a new line and the
// result turns false.
bool TDirectoryIndexes::RepairInterrupted(TFbDatabase* database, QString& error, const QString& ownTable)
{
    if (!database || !database->Connected())
        return false;
    QStringList markers, values;
    {
        TTransactionGuard guard(database, TTransactionGuard::CommitFirst);
        if (!readColumn(database, QStringLiteral("select name from dbset where name starting with :p0 order by name"),
                        {kMarkerPrefix}, markers, error))
            return false;
        // Same filter and same order as the query for the names, so position i in both lists is
        // the same row.
        if (!readColumn(database,
                        QStringLiteral("select val_str from dbset where name starting with :p0 order by name"),
                        {kMarkerPrefix}, values, error))
            return false;
        guard.Commit();
    }
    bool ok = true;
    for (int i = 0; i < markers.size(); ++i) {
        // "DIRLOAD.STREET_2" gives STREET_2, the table whose marker is removed, while the lock is
        // looked up under STREET.
        const QString table = markers.at(i).mid(kMarkerPrefix.size());
        const QStringList parts = values.value(i).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QString why;
        // A load of the table running elsewhere is not interrupted: its
        // marker is its own. A numbered table (STREET_2) is loaded under
        // the lock of the view that reads it (STREET).
        const QString loaded = TFreshTable::WithoutNumber(table);
        // Lives to the end of the pass, so a lock it obtains also keeps other loaders out during
        // the repair. The caller's own table is not probed: the probe uses another attachment and
        // would find the caller's row Busy.
        TDirectoryLoadLock probe(database, loaded);
        if (loaded.compare(ownTable, Qt::CaseInsensitive) != 0 &&
            probe.Acquire(0, {}, why) == TDirectoryLoadLock::Busy)
            continue;
        if (!Activate(database, parts, table, why)) {
            ok = false;
            error += (error.isEmpty() ? QString() : QStringLiteral("\r\n")) + why;
        }
        if (parts.contains(kForcedWritesTag))
            SetForcedWrites(database, true, why);
    }
    return ok;
}

// ---------------------------------------------------------------------------

namespace {
// No-wait: a row another loader holds is reported at once, and tried again.
const unsigned char kLockTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_nowait};
// Pause in milliseconds between two tries for the lock.
const int kLockRetryMs = 100;

// Walks the status vector cluster by cluster: a cluster is two entries, type and value, but three
// for a counted string (type, length, pointer). A wrong step would read a value as a type. The
// bound of 200 ends the walk if no end mark turns up.
bool isLockConflict(const ISC_STATUS* v)
{
    for (int i = 0; v && v[i] != isc_arg_end && i < 200; i += v[i] == isc_arg_cstring ? 3 : 2) {
        if (v[i] != isc_arg_gds)
            continue;
        switch (v[i + 1]) {
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        // Two loaders inserting the same new row can meet as a duplicate key instead of a lock
        // conflict, so both kinds mean "taken".
        case isc_no_dup:
        case isc_unique_key_violation:
            return true;
        default:
            break;
        }
    }
    return false;
}
} // namespace

// The member order counts: Transaction is destroyed before Own, the attachment it belongs to.
struct TDirectoryLoadLock::TState {
    TFbDatabase Own;
    TFbHandle<Firebird::ITransaction> Transaction;
};

TDirectoryLoadLock::TDirectoryLoadLock(TFbDatabase* database, const QString& table)
    : FDatabase(database), FTable(table.toUpper())
{}

TDirectoryLoadLock::~TDirectoryLoadLock()
{
    Release();
}

// F alone is not enough, since it already exists while Acquire is still trying.
bool TDirectoryLoadLock::HeldNow() const
{
    return F && F->Transaction;
}

// The order is fixed: roll back, which removes the lock row, then close the attachment, then drop
// the state. A second call does nothing.
void TDirectoryLoadLock::Release()
{
    if (!F)
        return;
    if (F->Transaction) {
        TFbHandle<Firebird::IStatus> status(TFbEngine::Master()->getStatus());
        Firebird::CheckStatusWrapper st(status.Get());
        F->Transaction.End(st, [](Firebird::ITransaction* t, Firebird::CheckStatusWrapper* w) { t->rollback(w); });
    }
    F->Own.Close();
    F.reset();
}

// Needs an attachment of its own because the load commits on the shared one, and the lock row must
// stay uncommitted across those commits. The idle callback must not release this lock: F and att
// are used again on the next pass.
TDirectoryLoadLock::TResult TDirectoryLoadLock::Acquire(int waitMs, const std::function<void()>& idle,
                                                        QString& error)
{
    if (HeldNow())
        return Held;
    Release();
    // The name is written into the statement text below, not bound as a parameter, so it has to be
    // a plain one.
    if (!FDatabase || !plainName(FTable)) {
        error = QStringLiteral("Недопустимое имя справочника: ") + FTable;
        return Failed;
    }
    F = std::make_unique<TState>();
    F->Own.SetDatabaseName(FDatabase->DatabaseName());
    F->Own.SetUserName(FDatabase->UserName());
    F->Own.SetPassword(FDatabase->Password());
    if (!F->Own.Open()) {
        error = F->Own.LastError();
        F.reset();
        return Failed;
    }
    Firebird::IAttachment* att = F->Own.Attachment();
    TFbHandle<Firebird::IStatus> status(TFbEngine::Master()->getStatus());
    Firebird::CheckStatusWrapper st(status.Get());
    // For STREET and process 4711 the values are 'DIRLOCK.STREET' and '4711'. The arg call applies
    // to the last literal only, so the table name is never searched for placeholders.
    const QByteArray sql = (QStringLiteral("update or insert into dbset (name, val_str) values ('") + kLockPrefix +
                            FTable + QStringLiteral("', '%1') matching (name)").arg(qint64(::getpid())))
                               .toUtf8();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        st.init();
        TFbHandle<Firebird::ITransaction> tra(att->startTransaction(&st, sizeof(kLockTpb), kLockTpb));
        if (!(st.getState() & Firebird::IStatus::STATE_ERRORS)) {
            att->execute(&st, tra.Get(), sql.size(), sql.constData(), 3, nullptr, nullptr, nullptr, nullptr);
            if (!(st.getState() & Firebird::IStatus::STATE_ERRORS)) {
                // Moved out with its transaction still open; that open transaction is the lock.
                F->Transaction = std::move(tra);
                return Held;
            }
        }
        // Both are taken from st before the rollback, which reports into a status of its own.
        const bool conflict = isLockConflict(st.getErrors());
        const QString why = TFbEngine::FormatStatus(&st);
        if (tra) {
            TFbHandle<Firebird::IStatus> s2(TFbEngine::Master()->getStatus());
            Firebird::CheckStatusWrapper w2(s2.Get());
            tra.End(w2, [](Firebird::ITransaction* t, Firebird::CheckStatusWrapper* w) { t->rollback(w); });
        }
        // The time is checked before the pause, so waitMs 0 means a single try. With 250 and quick
        // tries they fall at about 0, 100, 200 and 300 ms, and the last one gives up.
        if (!conflict || clock.elapsed() >= waitMs) {
            error = why;
            Release();
            return conflict ? Busy : Failed;
        }
        if (idle)
            idle();
        QThread::msleep(kLockRetryMs);
    }
}
