/*
 * Exports applications of one institution into an archive in a given folder. The arguments and the
 * folder are checked first, then the database is opened with the log muted, the institution is
 * loaded and TApplExport does the work. Wrong syntax gives 2, any other failure 1.
 */
#include "CliApplUnit.h"

#include "ApplExportUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "FbDatabaseUnit.h"
#include "TerminalServicesUnit.h"

#include <QFileInfo>

namespace {
const char* const kSyntax = "export-appl --lpu N --mode 1|2 --out DIR [--yes]";

bool takeValue(QStringList& args, const QString& name, QString& value)
{
    const int i = args.indexOf(name);
    // An absent name and a name without a value both fail, and args stays unchanged.
    if (i < 0 || i + 1 >= args.size())
        return false;
    value = args.at(i + 1);
    args.remove(i, 2);
    return true;
}
} // namespace

int CliExportAppl(const QString& folder, const QStringList& input, TTerminalDialogService& dialogs,
                  TTerminalProgressLog& log)
{
    QStringList a = input;
    QString lpuText, modeText, out;
    bool lpuOk = false, modeOk = false;
    // Each call removes its pair, so the final isEmpty test rejects anything unknown.
    if (!takeValue(a, QStringLiteral("--lpu"), lpuText) || !takeValue(a, QStringLiteral("--mode"), modeText) ||
        !takeValue(a, QStringLiteral("--out"), out) || !a.isEmpty()) {
        TerminalPrint(QString::fromUtf8(kSyntax));
        return 2;
    }
    const int lpunpp = lpuText.toInt(&lpuOk);
    const int mode = modeText.toInt(&modeOk);
    if (!lpuOk || lpunpp <= 0 || !modeOk || (mode != aemFoms && mode != aemMerge)) {
        TerminalPrint(QString::fromUtf8(kSyntax));
        return 2;
    }
    const QFileInfo target(out);
    if (!target.isDir()) {
        TerminalPrint(QStringLiteral("Папка не найдена: ") + out);
        return 1;
    }
    // Set before the export runs, so that a save dialog can propose this folder.
    dialogs.PresetFolder = target.absoluteFilePath();

    log.Quiet = true;
    TClassMainSettings settings(folder);
    TDM dm(&settings);
    if (!dm.DataModuleCreate(&log, false))
        return 1;
    log.Quiet = false;
    TClassLpu lpu;
    lpu.SetQueryVariant(1);
    lpu.SetConnection(dm.IBDatabase());
    if (!lpu.LoadByNpp(lpunpp)) {
        TerminalPrint(QStringLiteral("Не выбрано ЛПУ!"));
        return 1;
    }
    TApplExport exporter(dm.IBDatabase(), &settings, &log);
    if (!exporter.ExportApplications(lpu, mode)) {
        // A refusal by the user is told apart from an error, and an error without text prints
        // nothing; the exit code is 1 in each case.
        if (exporter.Declined())
            TerminalPrint(QStringLiteral("Отгрузка отменена."));
        else if (!exporter.Message().IsEmpty())
            TerminalPrint(exporter.Message().Text);
        return 1;
    }
    TerminalPrint(QStringLiteral("Выгружено заявлений: ") + QString::number(exporter.Exported()));
    TerminalPrint(exporter.ArchivePath(), true);
    return 0;
}
