// zantrel-mkdb OUT.gdb SCHEMA_DIR: builds a new database from the SQL files
// of the folder (file-name order). Exit code 0 on success, 1 on failure (the
// message on stderr), 2 on a usage error.
#include "SchemaRunnerUnit.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: zantrel-mkdb OUT.gdb SCHEMA_DIR\n";
        return 2;
    }
    QString error;
    if (!TSchemaRunner::BuildDatabase(args.at(1), args.at(2), &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
