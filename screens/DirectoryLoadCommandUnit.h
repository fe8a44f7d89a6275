#pragma once
// The menu command "Сервис" -> "Загрузка справочников": asks for the file,
// runs the directory load and presents what it came to (the error box of a
// refusal, or the progress window with the result lines, shown modally).
class TFbDatabase;
class IProgressLog;

void NServiceLoadClick(TFbDatabase* database, IProgressLog* log);
