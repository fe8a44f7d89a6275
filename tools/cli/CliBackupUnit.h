#pragma once
// zantrel-cli backup and restore: the database upkeep of the "Сервис" menu
// run without windows; boxes and progress go to the terminal.
#include <QString>
#include <QStringList>

class TTerminalDialogService;
class TTerminalProgressLog;

// backup [FILE]: the backup (to FILE, or BackUp/zantrel.gbk) and the rebuild
// of the database; the written file's path is the last line of stdout.
int CliBackup(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
              TTerminalProgressLog& log);
// restore FILE: the working database rebuilt from the backup file, once the
// restored copy has been checked.
int CliRestore(const QString& folder, const QStringList& args, TTerminalDialogService& dialogs,
               TTerminalProgressLog& log);
