#include "CliCommandsUnit.h"

#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "DirectoryLoadUnit.h"
#include "FbDatabaseUnit.h"
#include "TerminalServicesUnit.h"
#include "VersionInfoUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <functional>

namespace {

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
    "  --help, --version\n";

struct TContext {
    QString Folder;
    bool Yes = false;
    QStringList Args;      // after the command name
    TTerminalDialogService Dialogs;
    TTerminalProgressLog Log;
};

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
    const int i = args.indexOf(name);
    if (i < 0)
        return false;
    if (i + 1 >= args.size())
        return false;
    value = args.at(i + 1);
    args.remove(i, 2);
    return true;
}

bool isSecretName(const QString& name)
{
    return name.trimmed().toUpper().contains(QStringLiteral("PASSWORD"));
}

int cmdSettings(TContext& c)
{
    QStringList a = c.Args;
    QString section;
    if (a.contains(QStringLiteral("--section")) && !takeOption(a, QStringLiteral("--section"), section))
        return usage(QStringLiteral("--section требует значения"));
    if (a.size() < 2)
        return usage();
    TClassMainSettings s(c.Folder);
    const QString verb = a.at(0);
    const QString name = a.at(1);
    if (section.isEmpty())
        section = TClassMainSettings::DefaultSectionFor(name);
    if (verb == QStringLiteral("get") && a.size() == 2) {
        if (name.count(QLatin1Char('.')) > 1) {
            s.GetSectionParam(section, name);
            return 1;
        }
        const QString v = s.GetSectionParam(section, name);
        TerminalPrint(isSecretName(name) && !v.isEmpty() ? QStringLiteral("********") : v, true);
        return 0;
    }
    if (verb == QStringLiteral("set") && a.size() == 3)
        return s.SetSectionParam(section, name, a.at(2)) ? 0 : 1;
    return usage();
}

// Opens the program folder's database through the start-up steps.
struct TOpened {
    TClassMainSettings Settings;
    TDM DM;
    bool Ok = false;
    TOpened(TContext& c, bool withNotice) : Settings(c.Folder), DM(&Settings)
    {
        Ok = DM.DataModuleCreate(&c.Log, withNotice);
    }
};

int cmdInit(TContext& c)
{
    if (!c.Args.isEmpty())
        return usage();
    TOpened o(c, true);
    return o.Ok ? 0 : 1;
}

QString cell(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    QString s;
    switch (v.typeId()) {
    case QMetaType::QDate: s = v.toDate().toString(QStringLiteral("dd.MM.yyyy")); break;
    case QMetaType::QDateTime: s = v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); break;
    case QMetaType::Double: s = QString::number(v.toDouble(), 'g', 15); break;
    default: s = v.toString();
    }
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

int cmdSql(TContext& c)
{
    if (c.Args.size() != 1)
        return usage();
    c.Log.Quiet = true;
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    TClassConnectionIB conn(o.DM.IBDatabase());
    if (!conn.Execute(c.Args.at(0))) {
        TerminalPrint(conn.Errors().JoinMessages());
        conn.Rollback();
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
        conn.Commit();
        return 0;
    }
    const qint64 n = conn.RecordCount(false);
    if (!conn.Commit()) {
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
    const QString file = QFileInfo(c.Args.at(0)).absoluteFilePath();
    TOpened o(c, false);
    if (!o.Ok)
        return 1;
    QString result;
    const bool ok = LoadDirectories(o.DM.IBDatabase(), file, &c.Log, result);
    if (!result.isEmpty())
        TerminalPrint(result, true);
    return ok ? 0 : 1;
}

} // namespace

int RunCli(const QStringList& input)
{
    QStringList args = input;
    TContext c;
    if (args.isEmpty())
        return usage();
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
    if (!c.Folder.isEmpty() && !QFileInfo(c.Folder).isDir())
        return usage(QStringLiteral("Папка не найдена: ") + c.Folder);
    if (args.removeAll(QStringLiteral("--yes")) > 0)
        c.Yes = true;
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    c.Args = args;
    c.Dialogs.AssumeYes = c.Yes;
    IDialogService* previous = SetDialogs(&c.Dialogs);

    static const QMap<QString, std::function<int(TContext&)>> commands = {
        {QStringLiteral("settings"), cmdSettings},
        {QStringLiteral("init"), cmdInit},
        {QStringLiteral("sql"), cmdSql},
        {QStringLiteral("load-dirs"), cmdLoadDirs},
    };
    int rc = 2;
    auto it = commands.constFind(command);
    if (it == commands.constEnd())
        rc = usage(QStringLiteral("Неизвестная команда: ") + command);
    else
        rc = (*it)(c);
    SetDialogs(previous);
    return rc;
}
