#pragma once
// One unit of work of a register on the shared database transaction, held
// by a transaction guard: work still pending is committed first, so that a
// rollback undoes only this change; the change is rolled back unless Commit
// succeeded.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class TComponent;
class TClassConnectionBase;
class TTransactionGuard;

class TRegisterTransaction {
public:
    explicit TRegisterTransaction(TComponent* component);
    ~TRegisterTransaction();
    TRegisterTransaction(const TRegisterTransaction&) = delete;
    TRegisterTransaction& operator=(const TRegisterTransaction&) = delete;

    bool Started() const { return FStarted; }
    // Runs one statement with bound values; false with ErrorText() set.
    bool Exec(const QString& sql, const QVariantList& values = {}, const QStringList& names = {});
    bool Commit();
    void Rollback();
    QString ErrorText() const { return FError; }
    TClassConnectionBase* Connection() const { return FConnection.get(); }

    // Commits what the shared transaction holds (so the next query sees the
    // current state of the database).
    static bool CommitPending(TComponent* component);
    // The first column of the first row of a query with bound values; ok
    // false on failure (the reason in error).
    static QVariant Scalar(TComponent* component, const QString& sql, const QVariantList& values,
                           const QStringList& names, bool* ok = nullptr, QString* error = nullptr);

private:
    std::unique_ptr<TClassConnectionBase> FConnection;
    std::unique_ptr<TTransactionGuard> FGuard;
    bool FStarted = false;
    bool FDone = false;
    QString FError;
};
