// Program entry: one running instance, the main window with its environment
// checks, the data module with the start-up bootstrap, the message loop.
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "DialogServiceUnit.h"
#include "FormInfoViewUnit.h"
#include "FormMainUnit.h"
#include "ProgramStartUnit.h"
#include "QtDialogServiceUnit.h"
#include "TerminalServicesUnit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zantrel"));
    TQtDialogService dialogs;

    TSingleInstance instance;
    if (!instance.Acquire()) {
        QApplication::beep();
        TerminalPrint(TProgramStart::AlreadyRunningText());
        TClassCFDialog::ShowWarning(TProgramStart::AlreadyRunningText(), QStringLiteral("Внимание"));
        return 0;
    }

    int rc = 1;
    {
        TFormMain main;
        dialogs.SetMainWindow(&main);
        TDM dm(main.Settings());
        if (!main.Settings()->StartFailed) {
            TFormInfoView info;
            info.setWindowTitle(QStringLiteral("Информация"));
            dm.DataModuleCreate(&info, true);
        }
        if (!main.Settings()->StartFailed) {
            main.SetDatabase(dm.IBDatabase());
            main.show();
            rc = app.exec();
        }
    }
    instance.Release();
    return rc;
}
