#pragma once
// Outside programs: started with an argument list (never through a shell).
#include <QString>
#include <QStringList>

class TClassCFWin {
public:
    // Starts the program and waits until it ends. started = false when it
    // could not be started; exitCode is its exit code.
    static bool RunAndWait(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
                           int timeoutMs = -1);
    // Starts a program detached, without waiting.
    static bool StartDetached(const QString& program, const QStringList& arguments = {});
    // The remote-support program (a setting); the error box names it when missing.
    static bool StartRemoteSupport(const QString& programPath, QString* error);
    // There is no registry here: these read nothing.
    static QString ReadRegistryText(const QString&, const QString&, const QString&) { return QString(); }
    static QString ComServerPath(const QString&) { return QString(); }
};
