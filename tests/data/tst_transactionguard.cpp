// The transaction guard and the owning engine handles: work is rolled back
// unless committed, a nested guard undoes only its own work, a guard never
// ends a transaction that is not its own.
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "TestDatabaseUnit.h"
#include "TransactionGuardUnit.h"

#include <firebird/Interface.h>

#include <QtTest>

namespace {
qlonglong rows(TTestDatabase& db, const QString& where = QString())
{
    TClassConnectionIB c(db.Database());
    return c
        .QueryValue(QStringLiteral("select count(*) from t") +
                    (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toLongLong();
}

// What another attachment sees: only committed rows.
qlonglong committedRows(TTestDatabase& db)
{
    TFbDatabase other;
    other.SetDatabaseName(db.Path());
    if (!other.Open())
        return -1;
    TClassConnectionIB c(&other);
    const qlonglong n = c.QueryValue(QStringLiteral("select count(*) from t")).toLongLong();
    c.Commit();
    other.Close();
    return n;
}
} // namespace

class TestTransactionGuard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rollsBackUnlessCommitted_data();
    void rollsBackUnlessCommitted();
    void takesOverPendingWork();
    void commitFirstKeepsPendingWork();
    void commitPendingRefusedInsideAGuard();
    void nestedGuardUndoesOnlyItsOwnWork();
    void nestedGuardCommitLeavesTheEndToTheOuter();
    void commitFailureRollsBackWithTheErrors();
    void transactionEndedInsideTheGuard();
    void otherConnectionsShareTheGuard();
    void dismissedGuardLeavesWorkOpen();
    void datasetConnectionHasNoTransaction();
    void bareDatabaseGuard();
    void handlesReleaseOnce();

private:
    std::unique_ptr<TTestDatabase> FDb;
};

void TestTransactionGuard::init()
{
    FDb = std::make_unique<TTestDatabase>(TTestDatabase::Empty);
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
    QVERIFY(FDb->Exec(QStringLiteral("create table t (id integer not null primary key, name varchar(20))")));
}

void TestTransactionGuard::cleanup()
{
    FDb.reset();
}

void TestTransactionGuard::rollsBackUnlessCommitted_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<qlonglong>("expected");
    QTest::newRow("left without commit") << false << 0LL;
    QTest::newRow("committed") << true << 1LL;
}

void TestTransactionGuard::rollsBackUnlessCommitted()
{
    QFETCH(bool, commit);
    QFETCH(qlonglong, expected);
    TClassConnectionIB* c = FDb->Connection();
    {
        TTransactionGuard guard(c);
        QVERIFY(guard.Started());
        QVERIFY(!guard.Joined());
        QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'a')")));
        if (commit)
            QVERIFY(guard.Commit());
    }
    QCOMPARE(committedRows(*FDb), expected);
    QCOMPARE(rows(*FDb), expected);
    QCOMPARE(FDb->Database()->GuardLevel(), 0);
}

void TestTransactionGuard::takesOverPendingWork()
{
    // Work left open before the guard is ended with the guard's work, as a
    // plain Commit or Rollback on any connection always did.
    TClassConnectionIB* c = FDb->Connection();
    QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'pending')")));
    {
        TTransactionGuard guard(c);
        QVERIFY(c->Execute(QStringLiteral("insert into t values (2, 'b')")));
    }
    QCOMPARE(rows(*FDb), 0LL);
}

void TestTransactionGuard::commitFirstKeepsPendingWork()
{
    TClassConnectionIB* c = FDb->Connection();
    QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'pending')")));
    {
        TTransactionGuard guard(c, TTransactionGuard::CommitFirst);
        QVERIFY(c->Execute(QStringLiteral("insert into t values (2, 'b')")));
    }
    QCOMPARE(committedRows(*FDb), 1LL);
    QCOMPARE(rows(*FDb, QStringLiteral("id = 1")), 1LL);
}

void TestTransactionGuard::commitPendingRefusedInsideAGuard()
{
    TClassConnectionIB* c = FDb->Connection();
    QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'pending')")));
    {
        // The guard's unfinished work is not committed by someone else.
        TTransactionGuard guard(c);
        QVERIFY(c->Execute(QStringLiteral("insert into t values (2, 'half')")));
        QString error;
        QVERIFY(!TTransactionGuard::CommitPending(FDb->Database(), &error));
        QCOMPARE(error, QStringLiteral("Транзакция занята незавершенной операцией."));
        TClassConnectionIB other(FDb->Database());
        QVERIFY(!TTransactionGuard::CommitPending(&other));
        QVERIFY(other.Errors().JoinMessages().endsWith(QStringLiteral("Транзакция занята незавершенной операцией.")));
        QCOMPARE(committedRows(*FDb), 0LL);
    }
    QCOMPARE(rows(*FDb), 0LL);
    // Outside a guard the pending work is committed, by either form.
    QVERIFY(c->Execute(QStringLiteral("insert into t values (3, 'pending')")));
    QString error;
    QVERIFY(TTransactionGuard::CommitPending(FDb->Database(), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(committedRows(*FDb), 1LL);
    QVERIFY(c->Execute(QStringLiteral("insert into t values (4, 'pending')")));
    QVERIFY(TTransactionGuard::CommitPending(c));
    QCOMPARE(committedRows(*FDb), 2LL);
    QVERIFY(TTransactionGuard::CommitPending(c)); // nothing pending
}

void TestTransactionGuard::nestedGuardUndoesOnlyItsOwnWork()
{
    TClassConnectionIB* c = FDb->Connection();
    {
        TTransactionGuard outer(c);
        QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'outer')")));
        {
            TTransactionGuard inner(c);
            QVERIFY(inner.Started());
            QVERIFY(inner.Joined());
            QVERIFY(c->Execute(QStringLiteral("insert into t values (2, 'inner')")));
            // inner fails: nothing committed, its own row undone
        }
        QCOMPARE(rows(*FDb), 1LL);
        QCOMPARE(committedRows(*FDb), 0LL);
        {
            // A second nested guard after the first works the same way.
            TTransactionGuard inner(c);
            QVERIFY(inner.Joined());
            QVERIFY(c->Execute(QStringLiteral("insert into t values (3, 'inner 2')")));
            QVERIFY(inner.Rollback());
        }
        QVERIFY(outer.Commit());
    }
    QCOMPARE(committedRows(*FDb), 1LL);
    QCOMPARE(rows(*FDb, QStringLiteral("id = 1")), 1LL);
}

void TestTransactionGuard::nestedGuardCommitLeavesTheEndToTheOuter()
{
    TClassConnectionIB* c = FDb->Connection();
    {
        TTransactionGuard outer(c);
        {
            TTransactionGuard inner(c);
            QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'inner')")));
            QVERIFY(inner.Commit());
        }
        QCOMPARE(committedRows(*FDb), 0LL); // not yet: the outer guard decides
        QCOMPARE(rows(*FDb), 1LL);
        QCOMPARE(FDb->Database()->GuardLevel(), 1);
    }
    // The outer guard was left without a commit: the inner work goes with it.
    QCOMPARE(rows(*FDb), 0LL);
    QCOMPARE(FDb->Database()->GuardLevel(), 0);
}

void TestTransactionGuard::commitFailureRollsBackWithTheErrors()
{
    // A commit the engine refuses: a database trigger on commit raises.
    QVERIFY(FDb->Exec(QStringLiteral("create exception e_refuse 'refused at commit'")));
    QVERIFY(FDb->Exec(QStringLiteral("create trigger t_commit on transaction commit as begin "
                                     "if (exists (select 1 from t where name = 'bad')) then exception e_refuse; end")));
    TClassConnectionIB* c = FDb->Connection();
    c->ErrorList()->Clear();
    {
        TTransactionGuard guard(c);
        QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'bad')")));
        QVERIFY(!guard.Commit());
        QVERIFY(guard.Ended());
        QVERIFY2(c->Errors().JoinMessages().contains(QStringLiteral("refused at commit")),
                 qPrintable(c->Errors().JoinMessages()));
        QVERIFY(guard.LastError().contains(QStringLiteral("refused at commit")));
    }
    QCOMPARE(rows(*FDb), 0LL);
    // The shared transaction is usable again.
    TTransactionGuard next(c);
    QVERIFY(c->Execute(QStringLiteral("insert into t values (2, 'good')")));
    QVERIFY(next.Commit());
    QCOMPARE(committedRows(*FDb), 1LL);
}

void TestTransactionGuard::transactionEndedInsideTheGuard()
{
    // Code inside the guard that commits on its own ends the transaction the
    // guard began; a nested guard's savepoint went with it, and its end must
    // not fail nor touch the new transaction's savepoints.
    TClassConnectionIB* c = FDb->Connection();
    {
        TTransactionGuard outer(c);
        {
            TTransactionGuard inner(c);
            QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'a')")));
            QVERIFY(c->Commit());
            QVERIFY(c->Execute(QStringLiteral("insert into t values (2, 'b')")));
        }
        QCOMPARE(committedRows(*FDb), 1LL);
        QCOMPARE(rows(*FDb), 2LL); // the inner guard's savepoint is gone; the outer decides
    }
    QCOMPARE(rows(*FDb), 1LL);
}

void TestTransactionGuard::otherConnectionsShareTheGuard()
{
    // Every connection of the database works in the guard's transaction.
    TClassConnectionIB first(FDb->Database());
    TClassConnectionIB second(FDb->Database());
    {
        TTransactionGuard guard(&first);
        QVERIFY(second.Execute(QStringLiteral("insert into t values (1, 'second')")));
        TTransactionGuard joined(&second);
        QVERIFY(joined.Joined());
    }
    QCOMPARE(rows(*FDb), 0LL);
}

void TestTransactionGuard::dismissedGuardLeavesWorkOpen()
{
    TClassConnectionIB* c = FDb->Connection();
    {
        TTransactionGuard outer(c);
        {
            TTransactionGuard inner(c);
            QVERIFY(c->Execute(QStringLiteral("insert into t values (1, 'a')")));
            inner.Dismiss();
        }
        QCOMPARE(rows(*FDb), 1LL);
        outer.Dismiss();
    }
    QCOMPARE(FDb->Database()->GuardLevel(), 0);
    QCOMPARE(rows(*FDb), 1LL);
    QCOMPARE(committedRows(*FDb), 0LL);
    QVERIFY(c->Commit());
    QCOMPARE(committedRows(*FDb), 1LL);
}

void TestTransactionGuard::datasetConnectionHasNoTransaction()
{
    TClassConnectionDS ds;
    TTransactionGuard guard(&ds);
    QVERIFY(!guard.Commit()); // as the connection's own Commit
}

void TestTransactionGuard::bareDatabaseGuard()
{
    TFbDatabase* db = FDb->Database();
    TClassConnectionIB c(db);
    {
        TTransactionGuard guard(db);
        QVERIFY(c.Execute(QStringLiteral("insert into t values (1, 'a')")));
    }
    QCOMPARE(rows(*FDb), 0LL);
    {
        TTransactionGuard guard(db);
        QVERIFY(c.Execute(QStringLiteral("insert into t values (1, 'a')")));
        QVERIFY(guard.Commit());
    }
    QCOMPARE(committedRows(*FDb), 1LL);
    TFbDatabase closed;
    TTransactionGuard refused(&closed);
    QVERIFY(!refused.Started());
    QVERIFY(!refused.Commit());
    QVERIFY(!refused.LastError().isEmpty());
}

void TestTransactionGuard::handlesReleaseOnce()
{
    using namespace Firebird;
    QVERIFY(TFbEngine::Prepare());
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    TFbDatabase* db = FDb->Database();
    TClassConnectionIB c(db);
    QVERIFY(c.StartTransaction());
    // A statement freed through End: the engine released it, the handle is empty.
    TFbHandle<IStatement> stmt(db->Attachment()->prepare(&st, db->Transaction(), 0, "select id from t", 3, 0));
    QVERIFY(!(st.getState() & IStatus::STATE_ERRORS));
    QVERIFY(stmt);
    QVERIFY(stmt.End(st, [](IStatement* s, CheckStatusWrapper* w) { s->free(w); }));
    QVERIFY(!stmt);
    // A statement only dropped: release() through the handle (moved first).
    TFbHandle<IStatement> again(db->Attachment()->prepare(&st, db->Transaction(), 0, "select id from t", 3, 0));
    TFbHandle<IStatement> moved(std::move(again));
    QVERIFY(!again);
    QVERIFY(moved);
    moved.Reset();
    QVERIFY(!moved);
    // A metadata builder is disposable, not reference-counted.
    TFbHandle<IXpbBuilder> dpb(TFbEngine::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    QVERIFY(dpb);
    QVERIFY(c.Commit());
}

QTEST_GUILESS_MAIN(TestTransactionGuard)
#include "tst_transactionguard.moc"
