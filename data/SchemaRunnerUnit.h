#pragma once
// The schema runner: builds a database from the SQL files of a folder.
//
// File format (isql style, UTF-8): statements end with the current
// terminator (";" at first). "SET TERM <t> ;" (any case) makes <t> the
// terminator, for procedure and trigger bodies; "SET TERM ; <t>" puts ";"
// back. "--" and "/* */" comments are skipped, a terminator inside '...' or
// "..." is text. "COMMIT;" commits; every other statement runs with ":name"
// recognition off and is committed at once (DDL must be committed before it
// is used). The isql settings "SET SQL DIALECT", "SET NAMES", "SET AUTODDL",
// "SET ECHO", "SET BAIL", "SET LIST", "SET HEADING", "SET WARNINGS",
// "SET STATS" and "SET PLAN" are accepted and ignored.
// The first failing statement stops the run: the message names the file, the
// line, the statement and the server's message.
#include <QList>
#include <QString>
#include <QStringList>

class TClassConnectionIB;
class IProgressLog;

struct TSchemaStatement {
    QString Text; // without the terminator, comments removed
    int Line = 0; // 1-based line of the statement's first character
};

class TSchemaRunner {
public:
    // Splits a script; false with a message on an unterminated quote or comment.
    static bool Split(const QString& script, QList<TSchemaStatement>& statements, QString* error);
    // Runs one script text on the connection (fileName only names it in messages).
    static bool RunScript(TClassConnectionIB* connection, const QString& script, const QString& fileName,
                          QString* error);
    // Runs every *.sql file of the folder in file-name order; "@ZANTREL_VERSION@"
    // in them is the program's version.
    static bool RunFolder(TClassConnectionIB* connection, const QString& folder, QString* error);
    // The *.sql files of the folder, in the order they run.
    static QStringList SchemaFiles(const QString& folder);
    // Creates a new database at a temporary name beside outPath, runs the
    // folder into it and renames it into place (an old file is replaced only
    // after a full success).
    static bool BuildDatabase(const QString& outPath, const QString& folder, QString* error);
};
