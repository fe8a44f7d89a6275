#pragma once
// The structure update script "update_ms.sql" of the program folder.
//
// One command per line (Windows-1251), each a tagged text: <V> version of the
// change ("----" = always), <T> "SQL" or "CMD", <A> the statement or the
// command (TRANSSTART, TRANSCOMMIT, DELFILE), <M> marks, <P> the parameter of
// the command, <CMT> a comment. A line runs when its version is newer than the
// database's "VERSION" row of dbset (read once, before the first line). An
// empty line or the end of the file ends the script.
//
// On success the script file is deleted and the result stays empty (work
// after the last TRANSCOMMIT stays open). On the first failing line the
// shared transaction is rolled back (work committed by TRANSCOMMIT before
// stays), the file is kept and the result tells why.
#include <QString>

class TClassConnectionIB;

extern const char* const kUpdateScriptName; // "update_ms.sql"

// Returns true on success (result empty).
bool RunUpdateScript(TClassConnectionIB* shared, const QString& programFolder, QString& result);
