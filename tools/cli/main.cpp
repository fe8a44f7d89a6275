// zantrel-cli: the program's operations from the command line, over the same
// libraries as the desktop program. Progress goes to stderr, results to
// stdout; exit 0 on success, 1 when the operation failed or was refused,
// 2 on a usage error.
#include "ClassConnectionBaseUnit.h"
#include "CliCommandsUnit.h"
#include "DialogServiceUnit.h"
#include "TerminalServicesUnit.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zantrel-cli"));
    // Boxes and questions on the terminal (each command installs its own
    // with the command's flags while it runs).
    TTerminalDialogService dialogs;
    SetDialogs(&dialogs);
    RegisterConnectionKinds();
    QStringList args = app.arguments();
    args.removeFirst();
    return RunCli(args);
}
