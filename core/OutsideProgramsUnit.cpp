#include "OutsideProgramsUnit.h"

#include <QFileInfo>
#include <QProcess>

bool TClassCFWin::RunAndWait(const QString& program, const QStringList& arguments, int* exitCode, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(30000))
        return false;
    p.waitForFinished(timeoutMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

bool TClassCFWin::StartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool TClassCFWin::StartRemoteSupport(const QString& programPath, QString* error)
{
    QString why;
    if (!QFileInfo(programPath).isFile())
        why = QStringLiteral("Не обнаружен файл :\r\n") + programPath;
    else if (!StartDetached(programPath))
        why = QStringLiteral("Не удалось запустить программу:\r\n") + programPath;
    if (error)
        *error = why;
    return why.isEmpty();
}
