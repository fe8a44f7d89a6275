#pragma once
// Connection kind 2: statements on a Firebird database (TFbDatabase).
//
// Every connection bound to one database object works in the database's one
// default transaction: a Commit or Rollback through any of them ends the
// work done through all of them. With the auto-transaction flag (on) a new
// transaction starts at once, so the connection is always inside one.
#include "ClassConnectionBaseUnit.h"
#include "FbDatabaseUnit.h"
#include "FbQueryUnit.h"

class TClassConnectionIB : public TClassConnectionBase {
public:
    explicit TClassConnectionIB(TComponent* component = nullptr);
    ~TClassConnectionIB() override;

    void SetComponent(TComponent* component) override;
    QString GetSQL() const override;
    void SetSQL(const QString& sql) override;
    bool IsConnected() override;
    void SetConnected(bool value) override;
    QString GetDatabaseName() override;
    void SetDatabaseName(const QString& name) override;
    bool GetUniDirectional() override;
    void SetUniDirectional(bool value) override;
    void FetchAll() override;
    void Close() override;
    void SetParamValue(const QVariant& value, const QString& name = QString()) override;
    // The same for a value made for the call: it is moved, not copied.
    void SetParamValue(QVariant&& value, const QString& name = QString());
    void SetParamFromField(const TField& field, const QString& name = QString()) override;
    bool LoadParamFromFile(const QString& fileName, const QString& name = QString()) override;
    void ClearParam(const QString& name) override;
    void SetParamType(TFieldType type, const QString& name = QString()) override;
    QVariant GetParamValue(const QString& name = QString()) override;
    bool HasParam(const QString& name) override;
    bool InTransaction() override;
    bool Commit() override;
    bool Rollback() override;
    bool StartTransaction() override;
    bool Execute(const QString& sql = QString()) override;
    qint64 RecordCount(bool fetchAll = true) override;
    QDateTime GetSysDate() override;
    void Clear() override;

    TFbDatabase* Database() const { return FDatabase; }
    // The names of the current statement's parameters (upper-cased).
    QStringList ParamNames();

private:
    TFbQuery* Query() { return OwnsDataSet && FQuery ? FQuery : NewQuery(); }
    TFbQuery* NewQuery();
    void Listen(TFbQuery* query);
    bool EndTransaction(bool commit);

    TFbDatabase* FDatabase = nullptr;
    TFbQuery* FQuery = nullptr;
    TFbQuery* FSysQuery = nullptr;
    QString FSQL;
    bool FUni = false;
    // Lives as long as this connection: results handed out report their
    // late read errors here only while it exists.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    bool FSelectKnown = false;
    bool FSelectFlag = false;
};
