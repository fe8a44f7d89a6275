/*
 * Runs several statements as one transaction on a connection of its own, and offers two static
 * helpers that work without such an object. The constructor starts the transaction; Exec may then
 * be called repeatedly until Commit or Rollback ends it for good. FStarted and FDone guard these
 * steps, and FError keeps the last failure text.
 */
#include "RegisterTransactionUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "TransactionGuardUnit.h"

TRegisterTransaction::TRegisterTransaction(TComponent* component)
    : FConnection(component ? TClassConnectionBase::CreateFor(component) : nullptr)
{
    if (!FConnection)
        return;
    FGuard = std::make_unique<TTransactionGuard>(FConnection.get(), TTransactionGuard::CommitFirst);
    FStarted = FGuard->Started();
    if (!FStarted)
        FError = FGuard->LastError();
}

// The guard rolls back what was not committed.
TRegisterTransaction::~TRegisterTransaction() = default;

bool TRegisterTransaction::Exec(const QString& sql, const QVariantList& values, const QStringList& names)
{
    if (!FStarted || FDone)
        return false;
    const bool ok = FConnection->ExecuteWithParams(sql, values, names);
    // A failed statement does not end the transaction; the caller decides between going on and
    // rolling back. The messages are collected before Close.
    if (!ok)
        FError = FConnection->Errors().JoinMessages();
    FConnection->Close();
    return ok;
}

bool TRegisterTransaction::Commit()
{
    if (!FStarted || FDone)
        return false;
    // Set before the attempt, so a failed commit is final too: later Exec and Commit calls return
    // false.
    FDone = true;
    if (FGuard->Commit())
        return true;
    FError = FConnection->Errors().JoinMessages();
    // The guard's text is used only when the connection reports none.
    if (FError.isEmpty())
        FError = FGuard->LastError();
    return false;
}

void TRegisterTransaction::Rollback()
{
    if (!FStarted || FDone)
        return;
    FDone = true;
    FGuard->Rollback();
}

bool TRegisterTransaction::CommitPending(TComponent* component)
{
    std::unique_ptr<TClassConnectionBase> c(component ? TClassConnectionBase::CreateFor(component) : nullptr);
    return TTransactionGuard::CommitPending(c.get());
}

QVariant TRegisterTransaction::Scalar(TComponent* component, const QString& sql, const QVariantList& values,
                                      const QStringList& names, bool* ok, QString* error)
{
    std::unique_ptr<TClassConnectionBase> c(component ? TClassConnectionBase::CreateFor(component) : nullptr);
    QVariant v;
    // Failure and an empty result both return an invalid QVariant; ok tells them apart, being true
    // when the query ran but found no row.
    bool done = c && c->ExecuteWithParams(sql, values, names);
    if (done && c->DataSet()) {
        c->DataSet()->First();
        if (!c->DataSet()->Eof() && c->DataSet()->FieldCount() > 0)
            v = c->DataSet()->CurrentValue(0);
    }
    // On success *error is left untouched; with no connection it becomes empty.
    if (!done && error)
        *error = c ? c->Errors().JoinMessages() : QString();
    if (c)
        c->Close();
    if (ok)
        *ok = done;
    return v;
}
