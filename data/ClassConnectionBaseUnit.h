#pragma once
// The connection layer: one object bound to a data component (the database,
// an in-memory dataset or a DBF table) that holds one current statement and
// its result, runs statements with ":name" parameters, reads values and
// manages the transaction. Errors never leave the layer as exceptions: they go
// to the error list and the operation returns false.
#include "ClassBaseUnit.h"
#include "ClassComponentUnit.h"
#include "DataSetUnit.h"

#include <QDateTime>
#include <QVariant>
#include <QVariantList>
#include <functional>

class TClassConnectionBase : public TClassBaseOne {
public:
    enum TKind { kindDS = 0, kindADO = 1, kindIB = 2, kindORA = 3, kindDBF = 4 };

    explicit TClassConnectionBase(TComponent* component = nullptr);
    ~TClassConnectionBase() override;

    // ---- virtual slots ----
    virtual void SetComponent(TComponent* component);
    TComponent* GetComponent() const { return FComponent; }
    virtual QString GetSQL() const;
    virtual void SetSQL(const QString& sql);
    virtual bool IsConnected();
    virtual void SetConnected(bool value);
    virtual QString GetDatabaseName();
    virtual void SetDatabaseName(const QString& name);
    virtual bool GetUniDirectional();
    virtual void SetUniDirectional(bool value);
    virtual void FetchAll();
    virtual void Close();
    // An empty parameter name means the first parameter of the statement.
    virtual void SetParamValue(const QVariant& value, const QString& name = QString());
    virtual void SetParamFromField(const TField& field, const QString& name = QString());
    virtual bool LoadParamFromFile(const QString& fileName, const QString& name = QString());
    virtual void ClearParam(const QString& name); // "*" = all
    virtual void SetParamType(TFieldType type, const QString& name = QString());
    virtual QVariant GetParamValue(const QString& name = QString());
    virtual bool HasParam(const QString& name);
    virtual bool InTransaction();
    virtual bool Commit();
    virtual bool Rollback();
    virtual bool StartTransaction();
    virtual bool Execute(const QString& sql = QString());
    // SELECT: rows (all fetched first when asked); other statements: rows affected.
    virtual qint64 RecordCount(bool fetchAll = true);
    virtual QDateTime GetSysDate();
    void Clear() override;

    // ---- non-virtual operations ----
    // The factory: the component's class name picks the connection class from
    // the registry. Returns nullptr (class not found) for kinds the system lacks.
    static TClassConnectionBase* CreateFor(TComponent* component);
    using TFactory = std::function<TClassConnectionBase*(TComponent*)>;
    // Registers a connection class for a component class name (upper-cased);
    // a second registration of the same name is ignored.
    static void RegisterKind(const QString& componentClass, const QString& connectionClass, TFactory factory);
    static QString LastFactoryError();

    // false on failure; with an operation named, the failure is also put in
    // the error list ("Не удалось подключиться к базе!" and the operation).
    bool Connect(const QString& operation = QString());
    bool Disconnect(const QString& operation = QString());
    TField FieldByName(const QString& name);
    void SetParams(const QVariantList& values, const QStringList& names);
    // value := first field of the first row of a SELECT, null otherwise.
    // Returns false on failure; the error list tells why (the command that
    // asked presents it).
    bool QueryValue(const QString& sql, QVariant& value);
    QVariant QueryValue(const QString& sql);
    bool QueryValueWithParams(const QString& sql, const QVariantList& values, const QStringList& names,
                              QVariant& value);
    QVariant QueryValueWithParams(const QString& sql, const QVariantList& values, const QStringList& names);
    bool ExecuteWithParams(const QString& sql, const QVariantList& values, const QStringList& names);
    QVariant FieldValue(int index);
    // Runs the statement on a temporary connection; on success the caller owns
    // the returned dataset. nullptr on failure (nothing is left open).
    static TDataSet* OpenDataSet(TComponent* component, const QString& sql, const QVariantList& values = {},
                                 const QStringList& names = {});
    static void BuildSQL(const QString& kind, const QString& table, const QStringList& fields, QString& text);
    QString KindName() const;
    static QStringList ColumnToArray(TDataSet* dataSet, const QString& fieldName = QString());

    // The result dataset of the current statement (nullptr before the first).
    TDataSet* DataSet() const { return FDataSet; }
    // Detaches the result dataset: the caller owns it from then on.
    TDataSet* TakeDataSet();

    // ":name" recognition; off for update scripts whose bodies hold ":var".
    void SetParamCheck(bool on) { FParamCheck = on; }
    bool ParamCheck() const { return FParamCheck; }

    bool IsSelect = false;
    bool OwnsDataSet = true;
    bool AutoTransaction = false;
    int Kind = kindDS;
    QStringList CommandLines;

protected:
    // The common start of Execute for every SQL kind: auto-transaction, clear
    // the errors, take the statement, decide whether it is a SELECT.
    QString ExecuteCommon(const QString& sql);
    static bool StatementIsSelect(const QString& sql);

    TComponent* FComponent = nullptr;
    TDataSet* FDataSet = nullptr;
    bool FParamCheck = true;
};

// Connection kind 0: wraps an existing dataset, never frees it, runs nothing.
class TClassConnectionDS : public TClassConnectionBase {
public:
    explicit TClassConnectionDS(TComponent* component = nullptr);
    ~TClassConnectionDS() override;
    void SetComponent(TComponent* component) override;
    QString GetSQL() const override;
    bool IsConnected() override;
    void SetConnected(bool value) override;
    QString GetDatabaseName() override;
    void FetchAll() override;
    qint64 RecordCount(bool fetchAll = true) override;
    bool Execute(const QString& sql = QString()) override;
    void Clear() override;
};

// Registers the built-in kinds (idempotent). Called once by the start-up of
// each program (and of the tests) before any connection is made; the base
// class knows no kind by itself.
void RegisterConnectionKinds();
