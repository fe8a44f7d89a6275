// Program entry: one running instance, the main window with its environment
// checks, the data module with the start-up bootstrap, the message loop.
#include "ClassConnectionBaseUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "FormInfoViewUnit.h"
#include "FormMainUnit.h"
#include "ProgramStartUnit.h"
#include "QtDialogServiceUnit.h"
#include "SignalsUnit.h"
#include "TerminalServicesUnit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // From here on SIGTERM, SIGINT and SIGHUP end the program through its
    // message loop, also while it is still starting.
    TTerminationWatch termination(nullptr);
    QApplication::setApplicationName(QStringLiteral("zantrel"));
    QApplication::setDesktopFileName(QStringLiteral("zantrel"));
    // The standard dialogs and buttons speak Russian whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    TQtDialogService dialogs;
    RegisterConnectionKinds();

    TSingleInstance instance;
    if (!instance.Acquire()) {
        QApplication::beep();
        TerminalPrint(TProgramStart::AlreadyRunningText());
        TClassCFDialog::ShowWarning(TProgramStart::AlreadyRunningText(), QStringLiteral("Внимание"));
        return 0;
    }

    int rc = 1;
    bool terminated = false;
    {
        TFormMain main;
        dialogs.SetMainWindow(&main);
        TDM dm(main.Settings());
        // A logout or kill ends the program as "Выход" does, but what is not
        // committed yet is rolled back, not committed by the closing database.
        // The engine, first used when the bootstrap connects, puts handlers of
        // its own on these signals; they would shut it down on a thread of
        // theirs while the program ends. The program's own end is the one wanted.
        dm.AfterConnect = [&termination] { termination.Reclaim(); };
        termination.SetBeforeClose([&dm] {
            if (dm.IBDatabase() && dm.IBDatabase()->InTransaction())
                dm.IBDatabase()->Rollback();
        });
        if (!main.Settings()->StartFailed) {
            TFormInfoView info;
            info.setWindowTitle(QStringLiteral("Информация"));
            dm.DataModuleCreate(&info, true);
        }
        if (!main.Settings()->StartFailed && !termination.Requested()) {
            main.SetDatabase(dm.IBDatabase());
            main.show();
            rc = app.exec();
        }
        terminated = termination.Requested();
        termination.SetBeforeClose(nullptr);
    }
    instance.Release();
    return terminated ? 0 : rc;
}
