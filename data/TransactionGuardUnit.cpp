/*
 * Ties a piece of database work to the life of an object, using the guard level kept in
 * TFbDatabase to tell an owning guard from a nested one. Begin reads the level, opens a
 * transaction or sets a savepoint, and then raises the level; EndOwned, EndJoined and Dismiss put
 * back the value Begin found. Guards of one database must therefore end in the reverse order of
 * their creation. Without a database object the connection's own transaction calls are used and no
 * level is kept.
 */
#include "TransactionGuardUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"

namespace {
const QString kGuardError = QStringLiteral("Ошибка при завершении транзакции. TClassConnectionIB\r\n");
const QString kGuardBusy = QStringLiteral("Транзакция занята незавершенной операцией.");
} // namespace

// An empty reason means success, which includes the case of no open transaction. The caller's
// error text is overwritten on success too, with an empty one.
bool TTransactionGuard::CommitPending(TFbDatabase* database, QString* error)
{
    QString why;
    if (!database || !database->Connected())
        why = QStringLiteral("База данных не подключена.");
    else if (database->GuardLevel() > 0)
        why = kGuardBusy;
    else if (database->InTransaction() && !database->Commit())
        why = database->LastError();
    if (error)
        *error = why;
    return why.isEmpty();
}

bool TTransactionGuard::CommitPending(TClassConnectionBase* connection)
{
    if (!connection)
        return false;
    auto* ib = dynamic_cast<TClassConnectionIB*>(connection);
    // A guard level is known only through a database object; other connections go straight to
    // their own Commit.
    if (ib && ib->Database() && ib->Database()->GuardLevel() > 0) {
        connection->Errors().Add(kGuardError + kGuardBusy);
        return false;
    }
    return !connection->InTransaction() || connection->Commit();
}

TTransactionGuard::TTransactionGuard(TClassConnectionBase* connection, TPending pending) : FConnection(connection)
{
    if (auto* ib = dynamic_cast<TClassConnectionIB*>(connection))
        FDatabase = ib->Database();
    Begin(pending);
}

TTransactionGuard::TTransactionGuard(TFbDatabase* database, TPending pending) : FDatabase(database)
{
    Begin(pending);
}

TTransactionGuard::~TTransactionGuard()
{
    // This covers early returns from the caller's scope. Idle and ended guards are left alone.
    if (FState == stActive)
        Rollback();
}

// An owning guard has level 0 and sets no savepoint. The first nested guard uses ZANTREL_GUARD_1
// and one inside it ZANTREL_GUARD_2, so the names of live guards differ.
QString TTransactionGuard::SavepointName() const
{
    return QStringLiteral("ZANTREL_GUARD_%1").arg(FLevel);
}

void TTransactionGuard::Begin(TPending pending)
{
    if (!FDatabase) {
        // A connection without a database object: its own calls decide.
        if (!FConnection) {
            FState = stFailed;
            FLastError = QStringLiteral("Не задано соединение.");
            return;
        }
        // An open transaction is taken over, otherwise one is started. A refusal leaves the guard
        // idle, not failed, so Commit still reaches the connection's own Commit. The pending
        // choice has no effect on this path.
        FState = FConnection->InTransaction() || FConnection->StartTransaction() ? stActive : stIdle;
        return;
    }
    if (!FDatabase->Connected()) {
        FState = stFailed;
        FLastError = QStringLiteral("База данных не подключена.");
        return;
    }
    FLevel = FDatabase->GuardLevel();
    FJoined = FLevel > 0;
    if (FJoined) {
        if (!FDatabase->ExecuteImmediate(QStringLiteral("savepoint ") + SavepointName())) {
            FState = stFailed;
            FLastError = FDatabase->LastError();
            if (FConnection)
                FConnection->Errors().Add(kGuardError + FLastError);
            return;
        }
    } else {
        if (pending == CommitFirst && FDatabase->InTransaction() && !FDatabase->Commit()) {
            FState = stFailed;
            FLastError = FDatabase->LastError();
            if (FConnection)
                FConnection->Errors().Add(kGuardError + FLastError);
            return;
        }
        if (!FDatabase->InTransaction() && !FDatabase->StartTransaction()) {
            FState = stFailed;
            FLastError = FDatabase->LastError();
            if (FConnection)
                FConnection->Errors().Add(kGuardError + FLastError);
            return;
        }
    }
    // The failure exits above return before this point, so a guard that could not start never
    // raises the level. The number recorded here later shows whether the savepoint's transaction
    // is still the current one.
    FTransaction = FDatabase->TransactionNumber();
    FDatabase->SetGuardLevel(FLevel + 1);
    FState = stActive;
}

bool TTransactionGuard::Commit()
{
    // Commit may be called again: a done guard answers true and a failed one false, without
    // another call to the database.
    if (FState == stDone)
        return true;
    if (FState == stFailed)
        return false;
    if (!FDatabase) {
        // No database object: the connection's own Commit (false for the kinds
        // without transactions, with nothing to undo).
        const bool ok = FConnection->Commit();
        FState = ok ? stDone : stFailed;
        if (!ok)
            FConnection->Rollback();
        return ok;
    }
    return FJoined ? EndJoined(true) : EndOwned(true);
}

bool TTransactionGuard::Rollback()
{
    if (Ended())
        return true; // nothing left to undo
    if (!FDatabase) {
        const bool ok = FConnection->Rollback();
        FState = stFailed;
        return ok;
    }
    return FJoined ? EndJoined(false) : EndOwned(false);
}

void TTransactionGuard::Dismiss()
{
    if (FState != stActive)
        return;
    if (FDatabase) {
        // Lowering the level lets the next guard own the transaction again, or join at this same
        // level. Releasing the savepoint drops only the mark; the work stays in the transaction.
        FDatabase->SetGuardLevel(FLevel);
        if (FJoined && FDatabase->Connected() && FDatabase->TransactionNumber() == FTransaction)
            FDatabase->ExecuteImmediate(QStringLiteral("release savepoint ") + SavepointName());
    }
    FState = stDone;
}

bool TTransactionGuard::EndOwned(bool commit)
{
    // The level is put back ahead of the exits below, including the one for a lost connection;
    // otherwise a later guard would join one that has already ended.
    FDatabase->SetGuardLevel(FLevel);
    if (!FDatabase->Connected()) {
        // Detached meanwhile: the attachment's end already ended the work.
        FState = stFailed;
        FLastError = QStringLiteral("База данных не подключена.");
        return false;
    }
    bool ok;
    if (FConnection) {
        ok = commit ? FConnection->Commit() : FConnection->Rollback();
        if (!ok) {
            // The text is taken before the rollback further down, so it belongs to the call that
            // failed.
            const QStringList& m = FConnection->Errors().Messages;
            FLastError = m.isEmpty() ? QString() : m.last();
        }
    } else {
        ok = commit ? FDatabase->Commit() : FDatabase->Rollback();
        if (!ok)
            FLastError = FDatabase->LastError();
    }
    if (commit && !ok) {
        // Nothing of the failed work may stay in the shared transaction.
        if (FConnection)
            FConnection->Rollback();
        else
            FDatabase->Rollback();
    }
    // A rollback ends in stFailed even when it succeeds, so a later Commit answers false instead
    // of claiming the work was kept.
    FState = commit && ok ? stDone : stFailed;
    return ok;
}

bool TTransactionGuard::EndJoined(bool commit)
{
    FDatabase->SetGuardLevel(FLevel);
    if (!FDatabase->Connected()) {
        FState = stFailed;
        FLastError = QStringLiteral("База данных не подключена.");
        return false;
    }
    // A transaction ended inside the guard took the savepoint with it: the
    // work since then is in the transaction the outer guard ends.
    const bool same = FDatabase->InTransaction() && FDatabase->TransactionNumber() == FTransaction;
    bool ok = true;
    if (same) {
        if (!commit)
            ok = FDatabase->ExecuteImmediate(QStringLiteral("rollback to savepoint ") + SavepointName());
        // Rolling back to a savepoint undoes the work but keeps the savepoint itself, hence the
        // release after it.
        if (ok)
            ok = FDatabase->ExecuteImmediate(QStringLiteral("release savepoint ") + SavepointName());
        if (!ok) {
            FLastError = FDatabase->LastError();
            if (FConnection)
                FConnection->Errors().Add(kGuardError + FLastError);
        }
    }
    // When the release failed, the guard's work is undone here, so that the outer guard does not
    // commit work reported as failed.
    if (commit && !ok && same) {
        FDatabase->ExecuteImmediate(QStringLiteral("rollback to savepoint ") + SavepointName());
        FDatabase->ExecuteImmediate(QStringLiteral("release savepoint ") + SavepointName());
    }
    FState = commit && ok ? stDone : stFailed;
    return ok;
}
