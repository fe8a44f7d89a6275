#pragma once
// Ending the program on SIGTERM, SIGINT and SIGHUP (what the desktop sends at
// logout) as "Выход" does: the uncommitted work of the shared transaction is
// rolled back, every window closes and the message loop ends.
#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationWatch : public QObject {
    Q_OBJECT
public:
    // beforeClose runs in the message loop once a signal arrived (the rollback).
    explicit TTerminationWatch(std::function<void()> beforeClose, QObject* parent = nullptr);
    ~TTerminationWatch() override;
    // What to run before the windows close, once it exists (the database is
    // opened after the watch is in place, so a signal during start-up ends
    // the program cleanly too).
    void SetBeforeClose(std::function<void()> beforeClose) { FBeforeClose = std::move(beforeClose); }
    bool Installed() const { return FNotifier != nullptr; }
    // The database engine puts handlers of its own on these signals when it
    // is first used (they shut the engine down on a thread of theirs, racing
    // the program's own end): the watch takes the signals back.
    void Reclaim();
    // A signal arrived: the program must not enter its message loop any more.
    bool Requested() const { return FRequested; }

private:
    void Arrived();
    std::function<void()> FBeforeClose;
    QSocketNotifier* FNotifier = nullptr;
    bool FRequested = false;
};
