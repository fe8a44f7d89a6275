#pragma once
// Connection kind 4: one DBF table (the "TApolloDataSet" component).
//
// The connection owns a table of its own, made from the component it is given
// (folder, table name, filter, flags). Parameters are the fields of the
// current record. Commands: "OEM=TRUE" / "OEM=FALSE" switch the translation
// of texts from the file's DOS code page; "CREATE", "CREATENEW",
// "CREATEFIELD", "CREATEEXEC" write a new, empty DBF file. Transactions are
// not supported.
#include "ClassConnectionBaseUnit.h"
#include "DbfTableUnit.h"

class TClassConnectionApollo : public TClassConnectionBase {
public:
    explicit TClassConnectionApollo(TComponent* component = nullptr);
    ~TClassConnectionApollo() override;

    void SetComponent(TComponent* component) override;
    QString GetSQL() const override { return FCommand; }
    void SetSQL(const QString& sql) override { FCommand = sql; }
    bool IsConnected() override;
    void SetConnected(bool value) override;
    // "folder/TABLE.DBF"
    QString GetDatabaseName() override;
    // Closes the table; the folder and the file name of the path become the
    // table's folder and name.
    void SetDatabaseName(const QString& name) override;
    // The header gives the record count, so nothing has to be read ahead:
    // the cursor goes back to the first record.
    void FetchAll() override;
    qint64 RecordCount(bool fetchAll = true) override;

    void SetParamValue(const QVariant& value, const QString& name = QString()) override;
    void SetParamFromField(const TField& field, const QString& name = QString()) override;
    bool LoadParamFromFile(const QString& fileName, const QString& name = QString()) override;
    void ClearParam(const QString& name) override;
    QVariant GetParamValue(const QString& name = QString()) override;
    bool HasParam(const QString& name) override;

    bool InTransaction() override { return false; }
    bool Commit() override { return false; }
    bool Rollback() override { return false; }
    bool StartTransaction() override { return false; }

    bool Execute(const QString& sql = QString()) override;
    void Clear() override;

    TDbfTable* Table() const { return FTable; }

    // The file type "CREATENEW" accepts: a dBase III+ table (the only one the
    // writer produces).
    static constexpr int DbfTypeDBase3 = 3;

private:
    TField ParamField(const QString& name);
    bool CmdCreate();
    bool CmdCreateNew(const QString& text);
    bool CmdCreateField(const QString& text);
    bool CmdCreateExec(const QString& text);
    void Fail(const QString& function, const QString& text);

    TDbfTable* FTable = nullptr; // owned; also the result dataset
    QString FCommand;
    // The file being created.
    QString FNewPath;
    int FNewFieldCount = 0;
    QVector<TDbfFieldSpec> FNewFields;
    bool FCreating = false;
};
