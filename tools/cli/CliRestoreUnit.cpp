/*
 * Restores the database from the backup file given as the only argument. The settings and the data
 * module are opened first, because RunRestore works on their connection. The exit code is 0 on
 * success, 1 on failure and 2 for wrong arguments.
 */
#include "CliBackupUnit.h"

#include "BackupUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "TerminalServicesUnit.h"

int CliRestore(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
               TTerminalProgressLog& log)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        TerminalPrint(QStringLiteral("restore FILE"));
        return 2;
    }
    log.Quiet = true;
    TClassMainSettings settings(folder);
    TDM dm(&settings);
    if (!dm.DataModuleCreate(&log, false))
        return 1;
    log.Quiet = false;
    const TBackupResult r = RunRestore(dm.IBDatabase(), &settings, args.first(), &log);
    if (!r.Ok) {
        // Only a failure that is not Critical adds the line that the working database is
        // unchanged.
        TerminalPrint(QStringLiteral("Не удалось восстановить БД из копии:\r\n") + r.ErrorText +
                      (r.Critical ? QString() : QStringLiteral("\r\nРабочая БД не изменена.")));
        return 1;
    }
    TerminalPrint(QStringLiteral("БД восстановлена из копии: ") + args.first(), true);
    return 0;
}
