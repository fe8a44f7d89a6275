#pragma once
// The database fixture of the tests: a fresh Firebird database made from the
// schema files (db/schema/*.sql) in a temporary folder, opened, with one
// connection; everything is removed when the fixture goes out of scope.
//
// The schema is built once per test process into a template file; every
// fixture copies that file, so a fixture costs a file copy and an attachment.
//
//   TTestDatabase db;
//   QVERIFY2(db.IsValid(), qPrintable(db.Error()));
//   db.Exec("insert into ...");           // runs and commits
//   auto* c = db.Connection();            // TClassConnectionIB on db.Database()
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TTestDatabase {
public:
    enum TContent { WithSchema, Empty };
    // WithSchema: the tables of db/schema; Empty: a new database without tables
    // (for tests of the connection layer itself).
    explicit TTestDatabase(TContent content = WithSchema, const QString& fileName = QStringLiteral("zantrel.gdb"));
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    bool IsValid() const { return FValid; }
    QString Error() const { return FError; }
    TFbDatabase* Database() const { return FDatabase.get(); }
    TClassConnectionIB* Connection() const { return FConnection.get(); }
    QString Path() const { return FPath; }
    // The temporary folder holding the database (a test may put files beside it).
    QString Folder() const { return FDir.path(); }

    // Runs one statement on the fixture's connection and commits; false with
    // Error() set on failure (the work is rolled back then).
    bool Exec(const QString& sql);
    bool Exec(const QString& sql, const QVariantList& values, const QStringList& names);

    // Closes the attachment (the file stays until the fixture ends) and opens it again.
    void Detach();
    bool Reattach();

    // The template of this process (built on first use); empty on failure.
    static QString TemplatePath(TContent content, QString* error = nullptr);

private:
    QTemporaryDir FDir;
    QString FPath;
    QString FError;
    bool FValid = false;
    std::unique_ptr<TFbDatabase> FDatabase;
    std::unique_ptr<TClassConnectionIB> FConnection;
};
