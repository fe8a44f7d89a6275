#pragma once
// The menu command "Выполнить резервирование БД" and the backup reminder
// of the main window: each runs the backup and shows what it came to.
#include "BackupUnit.h"

#include <QDate>
#include <QString>

class TClassMainSettings;
class TFbDatabase;

// The menu command and the reminder's run: RunBackup, then on a failure the
// error box ("Возникли ошибки при резервировании:" ..., the critical form
// when the program must close). errorText is empty on success; mustClose is
// set when the main window has to close.
bool BackupDatabase(TFbDatabase* database, TClassMainSettings* settings, QString& errorText, bool* mustClose = nullptr);

// The backup reminder: when it is due, asks before anything is done; on OK
// runs BackupDatabase and, on success, writes today into "BackUpLast". The
// caller refreshes its views after rrDone and rrFailed.
TRemindResult RemindBackup(TFbDatabase* database, TClassMainSettings* settings, bool* mustClose = nullptr,
                           const QDate& today = QDate::currentDate());
