/*
 * RunCli strips the global options, installs the terminal dialogs and picks a handler from a table
 * by command name. Each handler gets the same TContext, checks its own arguments before doing any
 * work and returns the exit code: 0 for success, 1 for a failure, refusal or critical findings, 2
 * for wrong usage. Handlers here that need the database build a TOpened and stop if its Ok is
 * false. Boxes raised deeper in the program reach the terminal because the dialog service is
 * swapped for the duration of the command.
 */
#include "CliCommandsUnit.h"

#include "CliApplUnit.h"
#include "CliBackupUnit.h"
#include "CliReportUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassSectorOptimizatorUnit.h"
#include "DataModuleUnit.h"
#include "DirectoryLoadUnit.h"
#include "FbDatabaseUnit.h"
#include "PackageVerifyUnit.h"
#include "SectorMergeUnit.h"
#include "TerminalServicesUnit.h"
#include "TransactionGuardUnit.h"
#include "UploadSectorUnit.h"
#include "VersionInfoUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <functional>

namespace {

// The text is UTF-8 and goes through fromUtf8 before printing. It is kept by hand beside the
// command table in RunCli, so a new command has to be added in both places.
const char* kUsage =
    "Использование: zantrel-cli [--folder DIR] [--yes] COMMAND ...\n"
    "  DIR: папка программы (по умолчанию папка исполняемого файла)\n"
    "\n"
    "Команды:\n"
    "  init                                  запуск программы без окон: проверки и открытие базы\n"
    "  settings get NAME [--section S]       значение параметра ZantrelSet.ini (раздел по умолчанию:\n"
    "                                        FORMS для FormMain.*, MAAppl.* ..., NOTICE, REPORT, иначе LOCAL)\n"
    "  settings set NAME VALUE [--section S] запись параметра (пустое значение удаляет)\n"
    "  sql STATEMENT                         один оператор SQL; SELECT печатает заголовок и строки через TAB\n"
    "  load-dirs FILE                        справочники ЛПУ, городов и улиц из .dbf, .zip или .rar\n"
    "  check --lpu N                         проверка участков ЛПУ; код 1 при критических замечаниях\n"
    "  cleanup                               удаление адресов, не принадлежащих участкам\n"
    "  export-sectors --lpu N --mode 1|2|3 --out DIR [--yes]\n"
    "                                        выгрузка участков: 1 для объединения, 2 полная для ФОМС,\n"
    "                                        3 врачи и подразделения; архив с установленным именем в DIR\n"
    "  merge-sectors ARCHIVE --lpu N (--all | --sector GUID ...) [--yes]\n"
    "                                        загрузка пакета объединения участков\n"
    "  export-appl --lpu N --mode 1|2 --out DIR [--yes]\n"
    "                                        выгрузка новых заявлений: 1 для ФОМС, 2 для слияния\n"
    "  merge-appl ARCHIVE --lpu N [--replace-guid] [--replace-policy] [--replace-person] [--yes]\n"
    "                                        загрузка файла слияния заявлений\n"
    "  report r1|r2 [--lpu N] [--sector GUID] --out FILE [--yes]\n"
    "                                        отчет в .xlsx: r1 список адресов участка (--sector),\n"
    "                                        r2 неоптимизированные адреса ЛПУ (--lpu)\n"
    "  backup [FILE]                         резервная копия БД (по умолчанию BackUp/zantrel.gbk) и\n"
    "                                        пересоздание БД из нее; последняя строка: путь к копии\n"
    "  restore FILE                          восстановление БД из резервной копии после ее проверки\n"
    "  package verify FILE                   структура, контрольная сумма и схема пакета или архива с ним\n"
    "  --help, --version\n";

// Lives on RunCli's stack for one command. Handlers receive it by reference and may change it, for
// example to mute Log or to set the folder that Dialogs proposes.
struct TContext {
    QString Folder;
    bool Yes = false;
    QStringList Args; // after the command name
    TTerminalDialogService Dialogs;
    TTerminalProgressLog Log;
};

// Returns 2 so that a handler can print the help and leave in one statement.
int usage(const QString& message = QString())
{
    if (!message.isEmpty())
        TerminalPrint(message);
    TerminalPrint(QString::fromUtf8(kUsage));
    return 2;
}

// Takes "--name VALUE" out of the arguments.
bool takeOption(QStringList& args, const QString& name, QString& value)
{
    // The match is exact and takes the first occurrence, so "--lpu=5" is not recognised.
    const int i = args.indexOf(name);
    if (i < 0)
        return false;
    // A name in last place has no value. The result is then the same false as for an absent
    // option, with args untouched; callers that must tell the two apart test contains first.
    if (i + 1 >= args.size())
        return false;
    value = args.at(i + 1);
    // Name and value both go, so whatever remains after all options are taken is positional or
    // unknown, and handlers can reject it by checking what is left.
    args.remove(i, 2);
    return true;
}

bool isSecretName(const QString& name)
{
    // Matches anywhere in the name and in any letter case, so "DbPassword" counts as well.
    return name.trimmed().toUpper().contains(QStringLiteral("PASSWORD"));
}

int cmdSettings(TContext& c)
{
    QStringList a = c.Args;
    QString section;
    // Only an option that is present but has no value is an error; an absent one leaves section
    // empty, and the default is chosen from the parameter name below.
    if (a.contains(QStringLiteral("--section")) && !takeOption(a, QStringLiteral("--section"), section))
        return usage(QStringLiteral("--section требует значения"));
    if (a.size() < 2)
        return usage();
    TClassMainSettings s(c.Folder);
    const QString verb = a.at(0);
    const QString name = a.at(1);
    if (section.isEmpty())
        section = TClassMainSettings::DefaultSectionFor(name);
    // Shared failure exit of get and set: prints what the settings object has collected, if
    // anything, and gives exit code 1.
    auto refused = [&s]() {
        const QString why = s.Errors().JoinMessages();
        if (!why.isEmpty())
            TerminalPrint(why);
        return 1;
    };
    if (verb == QStringLiteral("get") && a.size() == 2) {
        TClassParam p;
        p.Fill(QString(), section, name, QVariant(), true);
        if (!s.Access(p))
            return refused();
        const QString v = p.Value.toString();
        // An empty password is printed as empty, so a script can still tell an unset one from a
        // set one without seeing the value.
        TerminalPrint(isSecretName(name) && !v.isEmpty() ? QStringLiteral("********") : v, true);
        return 0;
    }
    if (verb == QStringLiteral("set") && a.size() == 3)
        return s.SetSectionParam(section, name, a.at(2)) ? 0 : refused();
    return usage();
}

// Opens the program folder's database through the start-up steps.
struct TOpened {
    // Must stay declared before DM, which is given its address: members are built in declaration
    // order and destroyed in reverse, so Settings outlives DM.
    TClassMainSettings Settings;
    TDM DM;
    bool Ok = false;
    TOpened(TContext& c, bool withNotice) : Settings(c.Folder), DM(&Settings)
    {
        // The constructor cannot return a result, so failure is kept in Ok and callers test it
        // before touching DM.
        Ok = DM.DataModuleCreate(&c.Log, withNotice);
    }
};

int cmdInit(TContext& c)
{
    if (!c.Args.isEmpty())
        return usage();
    // The start-up steps in the constructor are the whole command. This is the one handler here
    // that passes true for the notice, and the log is not muted.
    TOpened o(c, true);
    return o.Ok ? 0 : 1;
}

// Formats one value as a field of a TAB-separated line. NULL and an invalid value become an empty
// field, the same as an empty string.
QString cell(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    QString s;
    switch (v.typeId()) {
    case QMetaType::QDate: s = v.toDate().toString(QStringLiteral("dd.MM.yyyy")); break;
    case QMetaType::QDateTime: s = v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); break;
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, not
    // 0.30000000000000004.
    case QMetaType::Double: s = QString::number(v.toDouble(), 'g', 15); break;
    default: s = v.toString();
    }
    // A tab or line break inside a value would shift the columns or split the row. Each character
    // is replaced singly, so a CR LF pair becomes two spaces.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

int cmdSql(TContext& c)
{
    // The whole statement has to arrive as one argument, so it must be quoted in the shell.
    if (c.Args.size() != 1)
        return usage();
    c.Log.Quiet = true;
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    TClassConnectionIB conn(o.DM.IBDatabase());
    // Declared after conn, whose address it is given, so it is destroyed first, on the early
    // returns too.
    TTransactionGuard guard(&conn);
    if (!conn.Execute(c.Args.at(0))) {
        TerminalPrint(conn.Errors().JoinMessages());
        return 1;
    }
    if (conn.IsSelect) {
        TDataSet* ds = conn.DataSet();
        TerminalPrint(ds->FieldNames().join(QLatin1Char('\t')), true);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList row;
            for (int i = 0; i < ds->FieldCount(); ++i)
                row.append(cell(ds->CurrentValue(i)));
            TerminalPrint(row.join(QLatin1Char('\t')), true);
        }
        // The commit comes after the loop, when the last row has been read and printed.
        guard.Commit();
        return 0;
    }
    // The count is taken before the commit but printed only once the commit has succeeded, so a
    // reported number stands for committed work.
    const qint64 n = conn.RecordCount(false);
    if (!guard.Commit()) {
        TerminalPrint(conn.Errors().JoinMessages());
        return 1;
    }
    TerminalPrint(QStringLiteral("Строк обработано: ") + QString::number(n));
    return 0;
}

int cmdLoadDirs(TContext& c)
{
    if (c.Args.size() != 1)
        return usage();
    // Made absolute before the start-up steps run, so a relative name is resolved against the
    // caller's current folder.
    const QString file = QFileInfo(c.Args.at(0)).absoluteFilePath();
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    const TDirectoryLoadOutcome out = LoadDirectories(o.DM.IBDatabase(), file, &c.Log);
    // Result is printed on failure as well; Ok only selects how it is printed and the exit code.
    if (!out.Result.isEmpty())
        TerminalPrint(out.Result, out.Ok);
    return out.Ok ? 0 : 1;
}

// ---- sector checks, clean-up, sector export, package verification ----

// "--name N" with N a positive integer.
bool takeNumber(QStringList& args, const QString& name, int& value)
{
    QString text;
    if (!takeOption(args, name, text))
        return false;
    bool ok = false;
    // toInt reports failure for text such as "5x" and for numbers beyond int; zero and negatives
    // fail the next test. By then the option is already out of args, so callers give up at once
    // instead of trying again.
    value = text.toInt(&ok);
    return ok && value > 0;
}

int cmdCheck(TContext& c)
{
    QStringList a = c.Args;
    int lpu = 0;
    if (!takeNumber(a, QStringLiteral("--lpu"), lpu) || !a.isEmpty())
        return usage(QStringLiteral("check --lpu N"));
    c.Log.Quiet = true;
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    TClassSectorOptimizator checker;
    checker.SetConnection(o.DM.IBDatabase());
    // An institution that is not in the directory stays empty: the checks
    // then report that no institution is given.
    if (!checker.Lpu()->LoadByNpp(lpu))
        TerminalPrint(QStringLiteral("ЛПУ с кодом ") + QString::number(lpu) +
                      QStringLiteral(" нет в справочнике ЛПУ."));
    checker.CheckRegisters();
    // A local copy, to which the two count checks below add their own findings. It decides the
    // exit code and the total, while the loop further down prints the checker's own messages.
    QStringList findings = checker.Errors().Messages;
    if (!checker.Lpu()->IsEmpty()) {
        TerminalPrint(QStringLiteral("ЛПУ: ") + checker.Lpu()->DisplayText(), true);
        // A negative count means the calculation failed. It is non-zero too, so a failed check is
        // a finding just like a positive count.
        const int crossings = checker.CrossingCount();
        const int deleted = checker.DeletedCount();
        TerminalPrint(QStringLiteral("Пересечения адресов: ") +
                          (crossings < 0 ? QStringLiteral("ошибка") : QString::number(crossings)),
                      true);
        TerminalPrint(QStringLiteral("Адреса на удаленных (неиспользуемых) н.п.\\улицах: ") +
                          (deleted < 0 ? QStringLiteral("ошибка") : QString::number(deleted)),
                      true);
        // However many crossings there are, they add one finding: two register messages and five
        // crossings make a total of three.
        if (crossings != 0)
            findings.append(crossings < 0 ? QStringLiteral("Не удалось вычислить пересечения адресов!")
                                          : QStringLiteral("Найдены пересечения адресов внутри участков."));
        if (deleted != 0)
            findings.append(deleted < 0
                                ? QStringLiteral("Не удалось вычислить удаленные н.п.\\улицы!")
                                : QStringLiteral("Найдены адреса на удаленных или неиспользуемых н.п.\\улицах."));
    }
    for (const QString& f : checker.Errors().Messages)
        TerminalPrint(f, true);
    if (findings.isEmpty()) {
        TerminalPrint(QStringLiteral("Критических замечаний нет."), true);
        return 0;
    }
    TerminalPrint(QStringLiteral("Критических замечаний: ") + QString::number(findings.size()));
    return 1;
}

int cmdCleanup(TContext& c)
{
    if (!c.Args.isEmpty())
        return usage(QStringLiteral("cleanup"));
    c.Log.Quiet = true;
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    // Asked before anything is deleted. Refusing gives exit code 1, the same as a failure, so a
    // script can rely on 0 meaning that the clean-up ran.
    if (TClassCFDialog::MessageBox(TClassSectorOptimizator::CleanupConfirmText(), QStringLiteral("Внимание"),
                                   mbOK | mbCancel, mkConfirmation) != mbOK)
        return 1;
    TClassSectorOptimizator checker;
    checker.SetConnection(o.DM.IBDatabase());
    if (!checker.CleanupOrphanAddresses()) {
        // The box carries the failure text; the separate error detail follows only when there is
        // one.
        TClassCFDialog::ShowError(checker.LastFailure(), QStringLiteral("Ошибка"));
        if (!checker.LastError().isEmpty())
            TerminalPrint(checker.LastError());
        return 1;
    }
    TClassCFDialog::ShowInformation(QStringLiteral("Выполнено!"));
    TerminalPrint(QStringLiteral("Удалено записей: ") + QString::number(checker.DeletedRows()), true);
    return 0;
}

int cmdExportSectors(TContext& c)
{
    QStringList a = c.Args;
    int lpu = 0, mode = 0;
    QString out;
    const QString syntax = QStringLiteral("export-sectors --lpu N --mode 1|2|3 --out DIR [--yes]");
    // Each call removes its pair from a, so the isEmpty test has to come last, where it catches
    // unknown leftovers. takeNumber already rejects modes below 1, which leaves only the upper
    // bound to check.
    if (!takeNumber(a, QStringLiteral("--lpu"), lpu) || !takeNumber(a, QStringLiteral("--mode"), mode) || mode > 3 ||
        !takeOption(a, QStringLiteral("--out"), out) || !a.isEmpty())
        return usage(syntax);
    // Checked before the database is opened, so a mistyped folder fails early.
    const QFileInfo folder(out);
    if (!folder.isDir()) {
        TerminalPrint(QStringLiteral("Папка не найдена: ") + out);
        return 1;
    }
    // The save dialog proposes the archive's prescribed name inside the folder.
    c.Dialogs.PresetFolder = folder.absoluteFilePath();
    c.Log.Quiet = true;
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    // Muted only for the start-up steps; the export itself reports its progress.
    c.Log.Quiet = false;
    TUploadSector upload(o.DM.IBDatabase(), &o.Settings, &c.Log);
    const bool ok = upload.Run(lpu, mode);
    // Notices are shown before the result is examined, so those of a failed run appear too.
    for (const TUploadSectorNotice& n : upload.Notices())
        TClassCFDialog::MessageBox(n.Text, n.Caption, mbOK, n.Kind);
    if (upload.ShowLogAtEnd())
        c.Log.ShowInfo(true, true);
    if (!ok)
        return 1;
    TerminalPrint(upload.ArchivePath(), true);
    return 0;
}

int cmdPackage(TContext& c)
{
    if (c.Args.size() != 2 || c.Args.at(0) != QStringLiteral("verify"))
        return usage(QStringLiteral("package verify FILE"));
    const QString file = QFileInfo(c.Args.at(1)).absoluteFilePath();
    // Needed only for the templates folder; this command does not open the database.
    TClassMainSettings s(c.Folder);
    QString report;
    const bool ok = VerifyPackage(file, s.TemplatesFolder(), report);
    TerminalPrint(report, ok);
    return ok ? 0 : 1;
}

// ---- sector merge ----

// merge-sectors ARCHIVE --lpu N (--all | --sector GUID ...) [--yes]: stages
// the archive's package as the merge window does, keeps the sectors asked
// for, lists the staged sectors and, once confirmed, loads them.
int cmdMergeSectors(TContext& c)
{
    const QString syntax = QStringLiteral("merge-sectors ARCHIVE --lpu N (--all | --sector GUID ...) [--yes]");
    QStringList a = c.Args;
    int lpu = 0;
    if (!takeNumber(a, QStringLiteral("--lpu"), lpu))
        return usage(syntax);
    const bool all = a.removeAll(QStringLiteral("--all")) > 0;
    QStringList wanted;
    // Each pass removes one pair, so the loop ends. A last --sector without a value makes
    // takeOption fail and leads to the usage text.
    while (a.contains(QStringLiteral("--sector"))) {
        QString guid;
        if (!takeOption(a, QStringLiteral("--sector"), guid))
            return usage(syntax);
        // Upper case because the value is later compared exactly with the staged GUIDs. Repeated
        // sectors are kept once.
        guid = guid.trimmed().toUpper();
        if (!TClassCFString::IsGuid(guid))
            return usage(QStringLiteral("Неверный GUID участка: ") + guid);
        if (!wanted.contains(guid))
            wanted.append(guid);
    }
    // The comparison is true when both --all and sectors are given (true == true) and when neither
    // is (false == false), so exactly one form passes. The single argument left must be the
    // archive.
    if (a.size() != 1 || all == !wanted.isEmpty())
        return usage(syntax);
    const QString archive = QFileInfo(a.first()).absoluteFilePath();

    c.Log.Quiet = true;
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    c.Log.Quiet = false;
    TSectorMerge merge(o.DM.IBDatabase(), &o.Settings, &c.Log);
    if (!merge.SetLpu(lpu)) {
        TerminalPrint(merge.LastError());
        return 1;
    }
    // A failed step is shown as the merge window shows it, on the terminal.
    auto failed = [&merge]() {
        const TMergeFailure& f = merge.Failure();
        if (!f.IsEmpty())
            TClassCFDialog::MessageBox(f.Text, f.Caption, mbOK, f.Kind);
        return 1;
    };
    if (!merge.CreateStagingTables()) {
        // The collected warnings are printed first, then the failure itself.
        TerminalPrint(merge.ErrorList()->Warnings.JoinMessages());
        return failed();
    }
    // The work sits in a lambda so that each of its early returns still comes back to the
    // DropStagingTables call below.
    auto run = [&]() -> int {
        if (!merge.LoadArchive(archive))
            return failed();
        // The staged sectors and their marks.
        struct TRow {
            QString Guid, Name, How;
            // In the code below, 1 means the sector will be loaded and -1 that it cannot be.
            int Mark = 0;
        };
        QList<TRow> rows;
        {
            // The block ends the query and its transaction before ToggleLoad and Load work on the
            // staged data; rows keeps what is needed from it.
            TClassConnectionIB q(o.DM.IBDatabase());
            TTransactionGuard reading(&q);
            q.SetSQL(TSectorMerge::StagedSectorsSql() + QStringLiteral(" order by ts.sectype_id, ts.idsect"));
            q.SetParamValue(lpu, QStringLiteral("lpunpp"));
            if (!q.Execute()) {
                TerminalPrint(q.Errors().JoinMessages());
                return 1;
            }
            TDataSet* ds = q.DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                rows.append({ds->FieldByName(QStringLiteral("guid")).AsString(),
                             ds->FieldByName(QStringLiteral("namesect")).AsString(),
                             ds->FieldByName(QStringLiteral("toguidname")).AsString(),
                             ds->FieldByName(QStringLiteral("bload")).AsInteger()});
            q.Close();
            reading.Commit();
        }
        QStringList off;
        // With --all this list is empty, so the loop does nothing: a sector marked -1 is then
        // merely listed as not loaded, whereas naming it explicitly stops the command.
        for (const QString& guid : wanted) {
            const TRow* it = nullptr;
            for (const TRow& r : rows)
                if (r.Guid == guid)
                    it = &r;
            if (!it) {
                TerminalPrint(QStringLiteral("Участок не найден в файле слияния: ") + guid);
                return 1;
            }
            if (it->Mark == -1) {
                TerminalPrint(QStringLiteral("Участок \"") + it->Name + QStringLiteral("\" ") + guid +
                              QStringLiteral(" не может быть загружен: участок с таким именем уже имеется в базе, "
                                             "но не совпадают его номер или тип."));
                return 1;
            }
        }
        // Collects the marked sectors nobody asked for: with A, B and C marked and only B wanted,
        // off becomes A and C.
        if (!all)
            for (const TRow& r : rows)
                if (r.Mark == 1 && !wanted.contains(r.Guid))
                    off.append(r.Guid);
        if (!off.isEmpty() && !merge.ToggleLoad(off))
            return failed();
        int marked = 0;
        for (const TRow& r : rows) {
            // rows was read before ToggleLoad, so its marks are out of date for the sectors in
            // off, and the final state is worked out here.
            const bool load = r.Mark == 1 && !off.contains(r.Guid);
            marked += load ? 1 : 0;
            TerminalPrint(r.Guid + QStringLiteral("\t") + (load ? QStringLiteral("Да") : QStringLiteral("Нет")) +
                              QStringLiteral("\t") + r.Name + QStringLiteral("\t") +
                              (load ? r.How : QStringLiteral("Не будет загружен")),
                          true);
        }
        // With nothing marked there is nothing to confirm, so the question is skipped and Load is
        // still called.
        if (marked > 0 &&
            TClassCFDialog::MessageBox(QStringLiteral("Начать загрузку выбранных участков (") +
                                           QString::number(marked) + QStringLiteral(")?"),
                                       QStringLiteral("Выбор"), mbOK | mbCancel, mkConfirmation) != mbOK) {
            TerminalPrint(QStringLiteral("Загрузка отменена."));
            return 1;
        }
        const bool ok = merge.Load();
        // An empty summary means there are no result lines to show, so the failure is reported
        // instead. Otherwise the lines are printed even when Load returned false.
        if (merge.Summary().Lines.isEmpty())
            return failed();
        for (const QString& line : merge.Summary().Lines)
            TerminalPrint(line, true);
        return ok ? 0 : 1;
    };
    const int rc = run();
    // Runs after success, failure and refusal alike, with the exit code already saved.
    merge.DropStagingTables();
    return rc;
}

} // namespace

int RunCli(const QStringList& input)
{
    QStringList args = input;
    TContext c;
    if (args.isEmpty())
        return usage();
    // Help and version are answered wherever they stand in the line, before the folder is checked
    // or any dialog service is installed.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        TerminalPrint(QString::fromUtf8(kUsage), true);
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        const TFileVersionInfo v = ProgramVersionInfo();
        TerminalPrint(v.ProductName + QStringLiteral(" ") + v.FileVersion + QStringLiteral(" от ") + v.Comments, true);
        return 0;
    }
    if (args.contains(QStringLiteral("--folder")) && !takeOption(args, QStringLiteral("--folder"), c.Folder))
        return usage(QStringLiteral("--folder требует папку"));
    // An empty folder is not checked but passed on to the settings as it is.
    if (!c.Folder.isEmpty() && !QFileInfo(c.Folder).isDir())
        return usage(QStringLiteral("Папка не найдена: ") + c.Folder);
    // Removed from any position, so handlers do not see it among their arguments and their
    // leftover checks still hold.
    if (args.removeAll(QStringLiteral("--yes")) > 0)
        c.Yes = true;
    if (args.isEmpty())
        return usage();
    // With the global options gone, the first remaining argument is the command, wherever --folder
    // and --yes stood.
    const QString command = args.takeFirst();
    c.Args = args;
    c.Dialogs.AssumeYes = c.Yes;
    IDialogService* previous = SetDialogs(&c.Dialogs);

    // Built once, on first use. The lambdas adapt the commands of other units, which take the
    // context's parts separately because TContext is private to this file.
    static const QMap<QString, std::function<int(TContext&)>> commands = {
        {QStringLiteral("settings"), cmdSettings},
        {QStringLiteral("init"), cmdInit},
        {QStringLiteral("sql"), cmdSql},
        {QStringLiteral("load-dirs"), cmdLoadDirs},
        {QStringLiteral("check"), cmdCheck},
        {QStringLiteral("cleanup"), cmdCleanup},
        {QStringLiteral("export-sectors"), cmdExportSectors},
        {QStringLiteral("package"), cmdPackage},
        {QStringLiteral("merge-sectors"), cmdMergeSectors},
        {QStringLiteral("export-appl"), [](TContext& x) { return CliExportAppl(x.Folder, x.Args, x.Dialogs, x.Log); }},
        {QStringLiteral("merge-appl"), [](TContext& x) { return CliMergeAppl(x.Folder, x.Args, x.Dialogs, x.Log); }},
        {QStringLiteral("report"), [](TContext& x) { return CliReport(x.Folder, x.Args, x.Dialogs, x.Log); }},
        {QStringLiteral("backup"), [](TContext& x) { return CliBackup(x.Folder, x.Args, x.Dialogs, x.Log); }},
        {QStringLiteral("restore"), [](TContext& x) { return CliRestore(x.Folder, x.Args, x.Dialogs, x.Log); }},
    };
    int rc = 2;
    auto it = commands.constFind(command);
    if (it == commands.constEnd())
        rc = usage(QStringLiteral("Неизвестная команда: ") + command);
    else
        rc = (*it)(c);
    // Has to run before c is destroyed, since the installed service is a member of it; for that
    // reason nothing returns between the two SetDialogs calls.
    SetDialogs(previous);
    return rc;
}
