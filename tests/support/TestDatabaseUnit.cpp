#include "TestDatabaseUnit.h"

#include "SchemaRunnerUnit.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace {
struct TTemplates {
    QTemporaryDir Dir;
    QMap<int, QString> Paths;
    QMap<int, QString> Errors;
};

TTemplates& templates()
{
    static TTemplates t;
    return t;
}
} // namespace

QString TTestDatabase::TemplatePath(TContent content, QString* error)
{
    TTemplates& t = templates();
    if (!t.Paths.contains(content) && !t.Errors.contains(content)) {
        QString err;
        const QString path =
            t.Dir.filePath(content == Empty ? QStringLiteral("empty.gdb") : QStringLiteral("schema.gdb"));
        bool ok;
        if (!t.Dir.isValid()) {
            ok = false;
            err = QStringLiteral("no temporary folder");
        } else if (content == Empty) {
            ok = TFbDatabase::CreateDatabase(path, &err);
        } else {
            ok = TSchemaRunner::BuildDatabase(path, QStringLiteral(ZANTREL_SCHEMA_DIR), &err);
        }
        if (ok)
            t.Paths.insert(content, path);
        else
            t.Errors.insert(content, err);
    }
    if (error)
        *error = t.Errors.value(content);
    return t.Paths.value(content);
}

TTestDatabase::TTestDatabase(TContent content, const QString& fileName)
{
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return;
    }
    const QString source = TemplatePath(content, &FError);
    if (source.isEmpty())
        return;
    FPath = FDir.filePath(fileName);
    if (!QFile::copy(source, FPath)) {
        FError = QStringLiteral("cannot copy the template database to ") + FPath;
        return;
    }
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner);
    FDatabase = std::make_unique<TFbDatabase>();
    FDatabase->SetDatabaseName(FPath);
    if (!FDatabase->Open()) {
        FError = FDatabase->LastError();
        return;
    }
    FConnection = std::make_unique<TClassConnectionIB>(FDatabase.get());
    FConnection->StartTransaction();
    FValid = true;
}

TTestDatabase::~TTestDatabase()
{
    FConnection.reset();
    if (FDatabase)
        FDatabase->Close();
    FDatabase.reset();
}

bool TTestDatabase::Exec(const QString& sql)
{
    return Exec(sql, {}, {});
}

bool TTestDatabase::Exec(const QString& sql, const QVariantList& values, const QStringList& names)
{
    if (!FConnection) {
        FError = QStringLiteral("the fixture is not valid");
        return false;
    }
    TClassConnectionIB* c = FConnection.get();
    if (!c->ExecuteWithParams(sql, values, names) || !c->Commit()) {
        FError = c->Errors().JoinMessages();
        c->Rollback();
        return false;
    }
    return true;
}

void TTestDatabase::Detach()
{
    if (FDatabase)
        FDatabase->Close();
}

bool TTestDatabase::Reattach()
{
    if (!FDatabase)
        return false;
    if (!FDatabase->Open()) {
        FError = FDatabase->LastError();
        return false;
    }
    FConnection->StartTransaction();
    return true;
}
