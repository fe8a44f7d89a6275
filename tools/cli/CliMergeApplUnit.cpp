/*
 * Merges an archive of applications into the database from the command line. The arguments are
 * checked first, then the database is opened, the archive goes into a staging table, and after a
 * confirmation the staged rows are loaded with the chosen replace options. SetLpu and
 * CreateStagingTable precede LoadArchive, and once the table exists each path ends in
 * DropStagingTable. The exit code is 0 after a completed load, 1 after a failure or a cancelled
 * question, and 2 for wrong arguments.
 */
#include "CliApplUnit.h"

#include "ApplMergeUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "TerminalServicesUnit.h"

#include <QFileInfo>

namespace {
const char* const kSyntax = "merge-appl ARCHIVE --lpu N [--replace-guid] [--replace-policy] [--replace-person] [--yes]";
}

int CliMergeAppl(const QString& folder, const QStringList& input, TTerminalDialogService& dialogs,
                 TTerminalProgressLog& log)
{
    QStringList a = input;
    TApplMergeOptions options;
    // The window starts with the GUID option ticked; here it is asked for.
    options.ReplaceGuid = a.removeAll(QStringLiteral("--replace-guid")) > 0;
    options.ReplacePolicy = a.removeAll(QStringLiteral("--replace-policy")) > 0;
    options.ReplacePerson = a.removeAll(QStringLiteral("--replace-person")) > 0;
    const int i = a.indexOf(QStringLiteral("--lpu"));
    bool lpuOk = false;
    const int lpunpp = i >= 0 && i + 1 < a.size() ? a.at(i + 1).toInt(&lpuOk) : 0;
    if (!lpuOk || lpunpp <= 0) {
        TerminalPrint(QString::fromUtf8(kSyntax));
        return 2;
    }
    // i is not negative here, since lpuOk turns true only where --lpu was found with a value. The
    // option and its number go together, so "FILE --lpu 5" leaves just FILE.
    a.remove(i, 2);
    if (a.size() != 1 || a.first().startsWith(QStringLiteral("--"))) {
        TerminalPrint(QString::fromUtf8(kSyntax));
        return 2;
    }
    const QString archive = QFileInfo(a.first()).absoluteFilePath();
    (void)dialogs;

    log.Quiet = true;
    TClassMainSettings settings(folder);
    TDM dm(&settings);
    if (!dm.DataModuleCreate(&log, false))
        return 1;
    log.Quiet = false;
    TApplMerge merge(dm.IBDatabase(), &settings, &log);
    if (!merge.SetLpu(lpunpp)) {
        TerminalPrint(merge.LastError());
        return 1;
    }
    if (!merge.CreateStagingTable()) {
        TerminalPrint(merge.LastError());
        return 1;
    }
    // Stays 1 for a failed archive, a cancelled question and a failed load. None of them returns
    // early, because that would leave the staging table behind.
    int rc = 1;
    if (!merge.LoadArchive(archive)) {
        TerminalPrint(merge.LastError());
    } else {
        const int staged = merge.StagedCount();
        TerminalPrint(QStringLiteral("Загружено записей во временную таблицу из файла слияния: ") +
                      QString::number(staged));
        if (TClassCFDialog::MessageBox(QStringLiteral("Начать загрузку заявлений (") + QString::number(staged) +
                                           QStringLiteral(")?"),
                                       QStringLiteral("Выбор"), mbOK | mbCancel, mkConfirmation) != mbOK) {
            TerminalPrint(QStringLiteral("Загрузка отменена."));
        } else if (!merge.Load(options)) {
            TerminalPrint(merge.LastError());
        } else {
            for (const QString& line : merge.Summary().Lines)
                TerminalPrint(line, true);
            rc = 0;
        }
    }
    merge.DropStagingTable();
    return rc;
}
