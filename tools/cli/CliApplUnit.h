#pragma once
// zantrel-cli export-appl and merge-appl: the application export and merge
// run as the register's commands run them; questions are answered by --yes,
// boxes and progress go to the terminal.
#include <QString>
#include <QStringList>

class TTerminalDialogService;
class TTerminalProgressLog;

// export-appl --lpu N --mode 1|2 --out DIR [--yes]
int CliExportAppl(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
                  TTerminalProgressLog& log);
// merge-appl ARCHIVE --lpu N [--replace-guid] [--replace-policy] [--replace-person] [--yes]
int CliMergeAppl(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
                 TTerminalProgressLog& log);
