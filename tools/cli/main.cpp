// zantrel-cli: the program's operations from the command line, over the same
// libraries as the desktop program. Progress goes to stderr, results to
// stdout; exit 0 on success, 1 when the operation failed or was refused,
// 2 on a usage error.
#include "CliCommandsUnit.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zantrel-cli"));
    QStringList args = app.arguments();
    args.removeFirst();
    return RunCli(args);
}
