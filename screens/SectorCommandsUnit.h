#pragma once
// The menu commands of the sectors: the three sector exports (the menu
// item's tag is the export mode) and the clean-up of address rows that
// belong to no sector. Each runs its operation and shows what it came to.
#include <QString>

class IProgressLog;
class TClassMainSettings;
class TFbDatabase;
class TUploadSector;

// The sector export of the institution in the given mode; true when the
// archive was written (archivePath then names it).
bool NOperUpLoadClick(TFbDatabase* database, TClassMainSettings* settings, int lpunpp, int mode, IProgressLog* log,
                      QString* archivePath = nullptr);
// Shows the boxes an export left, in order, and then its progress window
// when the export stopped after filling it.
void ShowUploadSectorOutcome(const TUploadSector& upload, IProgressLog* log);

// "Очистка \"мусорных\" записей": an institution must be chosen, the user
// confirms, the rows are removed ("Выполнено!" or the error box).
bool NServiceCleanupClick(TFbDatabase* database, int lpunpp);
