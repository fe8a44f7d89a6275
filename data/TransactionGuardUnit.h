#pragma once
// Scope guards for the shared transaction and owning handles for the
// engine's objects.
//
// Every connection bound to one database object works in the database's one
// default transaction, so work left open by one window is committed or rolled
// back by the next window that ends the transaction. An operation that
// writes therefore holds a TTransactionGuard for the length of its work:
//
//     TTransactionGuard guard(connection);
//     if (!connection->Execute(...) || !connection->Execute(...))
//         return false;              // rolled back here
//     return guard.Commit();         // false: the connection's errors tell
//
// The first guard of a database owns the transaction: it starts one (or
// takes over the one already open, with whatever it holds, as a plain
// Commit or Rollback on the connection always did), and its Commit or its
// destructor ends it. A guard made while another guard of the same database
// is alive joins the outer one: it marks a savepoint, its Commit only
// releases the savepoint (the outer guard commits the whole), and its
// destructor undoes its own work back to the savepoint, leaving the outer
// guard's work in place. A guard lives in one scope of one operation; it is
// never kept across user interaction.
#include <QString>
#include <utility>

class TFbDatabase;
class TClassConnectionBase;

class TTransactionGuard {
public:
    // What the owner does with work already pending in the transaction.
    enum TPending {
        TakeOver, // it becomes part of the guard's work
        CommitFirst // it is committed before the guard's work starts
    };

    // A connection of any kind; kinds without transactions (datasets, DBF
    // tables) make a guard that does nothing and whose Commit fails as the
    // connection's own Commit does.
    explicit TTransactionGuard(TClassConnectionBase* connection, TPending pending = TakeOver);
    explicit TTransactionGuard(TFbDatabase* database, TPending pending = TakeOver);
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    // The guard could start or join its transaction (false: LastError tells;
    // Commit then fails and the destructor does nothing).
    bool Started() const { return FState == stActive || FState == stDone; }
    // The guard joined an outer guard (its work is kept by a savepoint).
    bool Joined() const { return FJoined; }
    // Commit or Rollback already ended the guard.
    bool Ended() const { return FState == stDone || FState == stFailed; }

    // Commits the guard's work (releases its savepoint when joined). false:
    // the connection's error list (or LastError for a bare database) holds
    // the engine's message, and the work is rolled back.
    bool Commit();
    // Undoes the guard's work now (the destructor does the same).
    bool Rollback();
    // Leaves the work open in the shared transaction for the caller to end
    // (a runner of scripts that commit themselves); the guard does nothing more.
    void Dismiss();
    QString LastError() const { return FLastError; }

    // Commits the work the shared transaction holds, outside any guard
    // (before the database is copied, or so that a view reads the current
    // state). Refused while a guard of the database is alive: the guard owns
    // the transaction and its unfinished work is not to be committed by
    // someone else. false: error (or the connection's error list) tells.
    static bool CommitPending(TFbDatabase* database, QString* error = nullptr);
    static bool CommitPending(TClassConnectionBase* connection);

private:
    enum TState { stIdle, stActive, stDone, stFailed };
    void Begin(TPending pending);
    bool EndOwned(bool commit);
    bool EndJoined(bool commit);
    QString SavepointName() const;

    TClassConnectionBase* FConnection = nullptr;
    TFbDatabase* FDatabase = nullptr;
    TState FState = stIdle;
    bool FJoined = false;
    int FLevel = 0; // nesting level of the guard on its database
    quint64 FTransaction = 0; // the number of the transaction it began in
    QString FLastError;
};

// An owning handle of one engine object (statement, cursor, blob,
// attachment, transaction, metadata, builder, status): the interface is
// given back through the OO API when the handle goes out of scope or is
// reset — release() for reference-counted interfaces, dispose() for the
// disposable ones (builders, status vectors).
//
// The engine's ending calls (free, close, commit, rollback, detach) release
// the interface themselves when they succeed; End() makes such a call and
// forgets the interface on success, or releases it on failure, so it is
// never released twice nor leaked.
template <class T>
class TFbHandle {
public:
    TFbHandle() noexcept = default;
    explicit TFbHandle(T* p) noexcept : FPtr(p) {}
    ~TFbHandle() { Reset(); }
    TFbHandle(const TFbHandle&) = delete;
    TFbHandle& operator=(const TFbHandle&) = delete;
    TFbHandle(TFbHandle&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    TFbHandle& operator=(TFbHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FPtr, nullptr));
        return *this;
    }

    T* Get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }

    // Gives the held interface back (if any) and holds p instead.
    void Reset(T* p = nullptr) noexcept
    {
        T* old = std::exchange(FPtr, p);
        if (old)
            Give(old);
    }
    // The caller takes the interface over.
    [[nodiscard]] T* Take() noexcept { return std::exchange(FPtr, nullptr); }

    // Runs an ending call, e.g. End(st, [](auto* s, auto* status) { s->free(status); }).
    // true when it succeeded; either way the handle is empty afterwards.
    template <class TStatus, class TFn>
    bool End(TStatus& status, TFn&& fn)
    {
        if (!FPtr)
            return true;
        status.init();
        fn(FPtr, &status);
        if (status.getState() & TStatus::STATE_ERRORS) {
            Reset();
            return false;
        }
        FPtr = nullptr;
        return true;
    }

private:
    static void Give(T* p) noexcept
    {
        if constexpr (requires { p->release(); })
            p->release();
        else
            p->dispose();
    }

    T* FPtr = nullptr;
};
