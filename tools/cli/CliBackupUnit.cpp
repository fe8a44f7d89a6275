/*
 * Opens the program's database, hands it to RunBackup and maps the outcome to an exit code: 2 for
 * bad arguments, 1 for failure, 0 with the path printed.
 */
#include "CliBackupUnit.h"

#include "BackupUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "TerminalServicesUnit.h"

int CliBackup(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
              TTerminalProgressLog& log)
{
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(QLatin1Char('-')))) {
        TerminalPrint(QStringLiteral("backup [FILE]"));
        return 2;
    }
    log.Quiet = true;
    TClassMainSettings settings(folder);
    TDM dm(&settings);
    if (!dm.DataModuleCreate(&log, false))
        return 1;
    log.Quiet = false;
    // Without FILE, args.value(0) is an empty string rather than an out-of-range access.
    const TBackupResult r = RunBackup(dm.IBDatabase(), &settings, args.value(0), &log);
    if (!r.Ok) {
        TerminalPrint(QStringLiteral("Возникли ошибки при резервировании:\r\n") + r.ErrorText);
        return 1;
    }
    TerminalPrint(r.BackupFile, true);
    return 0;
}
