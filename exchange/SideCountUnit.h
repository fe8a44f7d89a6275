#pragma once
// A count taken on an attachment of its own, on a thread of its own, while
// the caller goes on with other work on its connection (the engine runs the
// two side by side).
//
// It is taken only while the caller's transaction has changed nothing
// (TFbDatabase::OwnChanges): both transactions read committed rows, so the
// side attachment then sees the rows the caller sees. Otherwise Start
// declines and the caller counts on its own connection as before.
#include <QList>
#include <QString>

#include <system_error>
#include <thread>

class TFbDatabase;

class TSideCount {
public:
    TSideCount() = default;
    ~TSideCount(); // waits for a count still running
    TSideCount(const TSideCount&) = delete;
    TSideCount& operator=(const TSideCount&) = delete;

    // Starts the statement (one ":lpunpp" place, a row of integer figures)
    // beside the caller's work. False when it is not started: the database is
    // not connected or its transaction holds changes of its own.
    bool Start(TFbDatabase* database, const QString& sql, qint64 lpunpp);
    bool Started() const { return FStarted; }
    // Waits for the figures of the first row; false when the count failed
    // or was not started (LastError() then says why).
    bool Take(QList<qint64>& figures);
    QString LastError() const { return FError; }

    // Off: Start always declines (the counts run one after the other on the
    // caller's connection; for comparisons and tests). On by default.
    static void SetEnabled(bool enabled);
    static bool Enabled();

private:
    void Run(const QString& databaseName, const QString& user, const QString& password, const QString& sql,
             qint64 lpunpp);

    std::thread FThread;
    bool FStarted = false;
    bool FOk = false;
    QList<qint64> FFigures;
    QString FError;
};
