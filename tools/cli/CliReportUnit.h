#pragma once
// zantrel-cli report: the reports "Список адресов участка" (r1) and "Список
// неоптимизированных адресов" (r2) written as the report dialog writes them;
// an existing file is replaced only with --yes.
#include <QString>
#include <QStringList>

class TTerminalDialogService;
class TTerminalProgressLog;

// report r1|r2 [--lpu N] [--sector GUID] --out FILE [--yes]
int CliReport(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
              TTerminalProgressLog& log);
