/*
 * Writes one of two address reports to a workbook file from the command line. The arguments are
 * consumed one by one until none may be left, the database is opened, and the parameters are put
 * into the report object. That object then checks them, loads its template and runs, in this
 * order, and the first step that fails ends the command. The exit code is 0 when the report is
 * written, 1 when it is refused or fails, and 2 for wrong arguments.
 */
#include "CliReportUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassReportRListUnit.h"
#include "DataModuleUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "TerminalServicesUnit.h"

#include <QFileInfo>

namespace {
const char* const kSyntax = "report r1 --sector GUID [--lpu N] --out FILE [--yes]\n"
                            "report r2 --lpu N --out FILE [--yes]";

int usage()
{
    TerminalPrint(QString::fromUtf8(kSyntax));
    return 2;
}

// Takes an option and its value out of args, so that whatever stays at the end is an unknown
// argument. Returns false and leaves args alone when the name is missing or is the last item.
bool takeValue(QStringList& args, const QString& name, QString& value)
{
    const int i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return false;
    value = args.at(i + 1);
    args.remove(i, 2);
    return true;
}
} // namespace

int CliReport(const QString& folder, const QStringList& input, TTerminalDialogService& dialogs,
              TTerminalProgressLog& log)
{
    Q_UNUSED(dialogs);
    QStringList a = input;
    if (a.isEmpty())
        return usage();
    const QString kind = a.takeFirst().toLower();
    const int report = kind == QStringLiteral("r1") ? 1 : kind == QStringLiteral("r2") ? 2 : 0;
    QString lpuText, guid, out;
    const bool hasLpu = a.contains(QStringLiteral("--lpu"));
    const bool hasSector = a.contains(QStringLiteral("--sector"));
    // A repeated option is refused too: of "--lpu 1 --lpu 2" only the first pair is taken, and the
    // second keeps the list from being empty.
    if (report == 0 || (hasLpu && !takeValue(a, QStringLiteral("--lpu"), lpuText)) ||
        (hasSector && !takeValue(a, QStringLiteral("--sector"), guid)) || !takeValue(a, QStringLiteral("--out"), out) ||
        !a.isEmpty())
        return usage();
    // Without --lpu the number counts as good and stays 0; with it, both "abc" and "0" end in the
    // usage text.
    bool lpuOk = !hasLpu;
    const int lpunpp = hasLpu ? lpuText.toInt(&lpuOk) : 0;
    if (!lpuOk || (hasLpu && lpunpp <= 0) || (report == 1 && !hasSector) || (report == 2 && (!hasLpu || hasSector)))
        return usage();
    guid = guid.trimmed().toUpper();
    if (report == 1 && !TClassCFString::IsGuid(guid)) {
        TerminalPrint(QStringLiteral("Неверный код участка: ") + guid);
        return usage();
    }

    log.Quiet = true;
    TClassMainSettings settings(folder);
    TDM dm(&settings);
    if (!dm.DataModuleCreate(&log, false))
        return 1;
    log.Quiet = false;
    TClassReportRList rep;
    rep.SetConnection(dm.IBDatabase());
    TClassReportParam* p = rep.Param();
    p->SectorGuid = guid;
    p->FileName = QFileInfo(out).absoluteFilePath();
    if (hasLpu && !p->Lpu()->LoadByNpp(lpunpp)) {
        TerminalPrint(QStringLiteral("ЛПУ с кодом ") + QString::number(lpunpp) +
                      QStringLiteral(" нет в справочнике ЛПУ."));
        return 1;
    }
    // For r1 the LPU is optional. When given, it must own the sector, so a count of 0 stops the
    // command before the target file is touched.
    if (report == 1 && hasLpu) {
        const QVariant own = rep.Connection()->QueryValueWithParams(
            QStringLiteral("select count(*) from ma_sector where guid=:guid and lpunpp=:lpunpp"), {guid, lpunpp},
            {QStringLiteral("guid"), QStringLiteral("lpunpp")});
        if (own.toLongLong() == 0) {
            TerminalPrint(QStringLiteral("Участок ") + guid + QStringLiteral(" не относится к ЛПУ ") +
                          QString::number(lpunpp) + QStringLiteral("."));
            return 1;
        }
    }
    // A refusal is shown as the program's error box; a run that failed
    // after its start has printed its lines.
    auto refused = [&rep] {
        if (!rep.Refusal().isEmpty())
            TClassCFDialog::ShowError(rep.Refusal());
        return 1;
    };
    if (!rep.CheckParams(report))
        return refused();
    // Asked before the template is loaded; any answer but Yes ends with 1 and without an error
    // box.
    if (rep.TargetExists() && TClassCFDialog::MessageBox(TClassReportRList::ReplaceQuestion(),
                                                         TClassReportRList::ReplaceCaption(), mbYes | mbNo,
                                                         mkConfirmation) != mbYes)
        return 1;
    if (!rep.CheckReplace() || !rep.LoadTemplate(settings.TemplatesFolder()) || !rep.Run(report, &log))
        return refused();
    TerminalPrint(QStringLiteral("Строк отчета: ") + QString::number(rep.RowsWritten()));
    TerminalPrint(p->FileName, true);
    return 0;
}
