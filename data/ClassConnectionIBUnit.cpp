/*
 * Runs the current statement on a Firebird database through one query object that is also the
 * result dataset, so setting the text, filling parameters, executing and reading all work on the
 * same object. Methods reach it through Query(), which builds a replacement once the previous
 * result has been handed out. Transactions belong to the database object, so ending one here
 * affects each connection sharing it. Failures are appended to the error list behind a fixed
 * prefix, and the caller gets false or an empty value.
 */
#include "ClassConnectionIBUnit.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString kExecuteError = QStringLiteral("Ошибка при выполнении запроса. TClassConnectionExecuteIB.Execute\r\n");
const QString kSysDateError = QStringLiteral("Ошибка при запросе даты. TClassConnectionExecuteIB.GetSysDate\r\n");
// Execute cuts this prefix off by its length, so EndTransaction must put exactly this text in
// front of its messages.
const QString kTransactionError = QStringLiteral("Ошибка при завершении транзакции. TClassConnectionIB\r\n");

// "commit" / "rollback [work]" as a statement ends the shared transaction.
int transactionStatement(const QString& sql)
{
    // The whole text must be the command: "rollback work;" gives 2 and " Commit " gives 1, while
    // "commit retain" does not match and gives 0, to run as an ordinary statement.
    static const QRegularExpression re(QStringLiteral("^\\s*(COMMIT|ROLLBACK)(\\s+WORK)?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Spares long statements the pattern match; anything over 40 characters counts as an ordinary
    // statement, even a COMMIT padded with blanks.
    if (sql.size() > 40)
        return 0;
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toUpper() == QStringLiteral("COMMIT") ? 1 : 2;
}
} // namespace

TClassConnectionIB::TClassConnectionIB(TComponent* component) : TClassConnectionBase(component)
{
    SetVersion(QStringLiteral("TClassConnectionIB"), QStringLiteral("1.0.0.24"), true, QString(),
               QStringLiteral("16.11.2011\\04.09.2018"));
    Kind = kindIB;
    AutoTransaction = true;
    OwnsDataSet = true;
    // The query must exist before SetComponent below, which goes through Query() and would
    // otherwise create one itself.
    FQuery = new TFbQuery();
    Listen(FQuery);
    FDataSet = FQuery;
    SetComponent(component);
}

void TClassConnectionIB::Listen(TFbQuery* query)
{
    // A query handed to a caller can outlive this connection, and the lambda holds a bare this.
    // The weak pointer expires with FAlive; a shared copy in the lambda would keep the counter
    // alive and defeat the check.
    std::weak_ptr<int> alive = FAlive;
    query->FetchErrorSink = [this, alive](const QString& message) {
        if (alive.lock())
            Errors().Add(kExecuteError + message);
    };
}

TClassConnectionIB::~TClassConnectionIB()
{
    // A result that was handed out belongs to its caller and must not be deleted here.
    if (OwnsDataSet)
        delete FQuery;
    FQuery = nullptr;
    FDataSet = nullptr; // the base must not free it again
    delete FSysQuery;
}

// Carries over the text, the parameter check and the one-way flag, but no parameter values: these
// have to be set again after a result was handed out.
TFbQuery* TClassConnectionIB::NewQuery()
{
    // The previous result was handed to a caller: start a fresh one.
    FQuery = new TFbQuery(FDatabase);
    Listen(FQuery);
    FQuery->SetSQL(FSQL, FParamCheck);
    FQuery->SetUniDirectional(FUni);
    FSelectKnown = false;
    FDataSet = FQuery;
    OwnsDataSet = true;
    return FQuery;
}

void TClassConnectionIB::SetComponent(TComponent* component)
{
    FComponent = component;
    // A component of another type gives null here; the methods then treat the connection as having
    // no database.
    FDatabase = dynamic_cast<TFbDatabase*>(component);
    Query()->SetDatabase(FDatabase);
    if (FSysQuery)
        FSysQuery->SetDatabase(FDatabase);
}

QString TClassConnectionIB::GetSQL() const
{
    return FSQL;
}

void TClassConnectionIB::SetSQL(const QString& sql)
{
    // Only a changed text drops the cached SELECT flag, so repeated runs with new parameter values
    // do not classify the statement again.
    if (sql != FSQL)
        FSelectKnown = false;
    // Stored before Query() is called, because a replacement query takes its text from FSQL.
    FSQL = sql;
    Query()->SetSQL(sql, FParamCheck);
}

bool TClassConnectionIB::IsConnected()
{
    return FDatabase && FDatabase->Connected();
}

void TClassConnectionIB::SetConnected(bool value)
{
    if (!FDatabase)
        return;
    if (value) {
        // The method returns nothing, so a failed open shows only in the error list and in
        // IsConnected().
        if (!FDatabase->Open())
            Errors().Add(FDatabase->LastError());
    } else {
        FDatabase->Close();
    }
}

QString TClassConnectionIB::GetDatabaseName()
{
    return FDatabase ? FDatabase->DatabaseName() : QString();
}

void TClassConnectionIB::SetDatabaseName(const QString& name)
{
    ErrorList()->Clear();
    if (!FDatabase)
        return;
    Disconnect();
    // The name changes only on a closed database; if it is still open after Disconnect, the old
    // name stays and an error is recorded.
    if (FDatabase->Connected()) {
        Errors().Add(QStringLiteral("Не удалось отлючить базу."));
        return;
    }
    FDatabase->SetDatabaseName(name);
}

bool TClassConnectionIB::GetUniDirectional()
{
    return FUni;
}

void TClassConnectionIB::SetUniDirectional(bool value)
{
    FUni = value;
    Query()->SetUniDirectional(value);
}

void TClassConnectionIB::FetchAll()
{
    Query()->FetchAll();
}

void TClassConnectionIB::Close()
{
    Query()->Close();
}

void TClassConnectionIB::SetParamValue(const QVariant& value, const QString& name)
{
    TFbQuery* q = Query();
    q->SetParam(q->ParamIndex(name), value);
}

// Chosen for temporaries when the call is made on this class; the base declares only the copying
// form, so calls through a base pointer use that one.
void TClassConnectionIB::SetParamValue(QVariant&& value, const QString& name)
{
    TFbQuery* q = Query();
    q->SetParam(q->ParamIndex(name), std::move(value));
}

void TClassConnectionIB::SetParamFromField(const TField& field, const QString& name)
{
    TFbQuery* q = Query();
    const int i = q->ParamIndex(name);
    if (i < 0)
        return;
    const TFieldType t = field.DataType();
    // BCD fields are passed as floating point, in both type and value. The null test below matters
    // because AsFloat turns null into 0, which would store a number where the field had none.
    q->SetParamDataType(i, t == ftBCD ? ftFloat : t);
    q->SetParam(i, (t == ftFloat || t == ftBCD) && !field.IsNull() ? QVariant(field.AsFloat()) : field.Value());
}

bool TClassConnectionIB::LoadParamFromFile(const QString& fileName, const QString& name)
{
    TFbQuery* q = Query();
    const int i = q->ParamIndex(name);
    // An unknown parameter returns false without a message, unlike a file that cannot be opened.
    if (i < 0)
        return false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Errors().Add(QStringLiteral("Не удалось открыть файл: ") + fileName);
        return false;
    }
    q->SetParamDataType(i, ftBlob);
    q->SetParam(i, f.readAll());
    return true;
}

void TClassConnectionIB::ClearParam(const QString& name)
{
    TFbQuery* q = Query();
    if (name.trimmed() == QStringLiteral("*")) {
        q->ClearParams();
        return;
    }
    q->SetParam(q->ParamIndex(name), QVariant());
}

void TClassConnectionIB::SetParamType(TFieldType type, const QString& name)
{
    TFbQuery* q = Query();
    q->SetParamDataType(q->ParamIndex(name), type);
}

QVariant TClassConnectionIB::GetParamValue(const QString& name)
{
    TFbQuery* q = Query();
    return q->Param(q->ParamIndex(name));
}

bool TClassConnectionIB::HasParam(const QString& name)
{
    return Query()->ParamIndex(name) >= 0;
}

QStringList TClassConnectionIB::ParamNames()
{
    return Query()->ParamNames();
}

bool TClassConnectionIB::InTransaction()
{
    // The state is that of the shared database, so it is also true when another connection began
    // the transaction.
    return FDatabase && FDatabase->InTransaction();
}

bool TClassConnectionIB::StartTransaction()
{
    if (!FDatabase)
        return false;
    return FDatabase->StartTransaction();
}

bool TClassConnectionIB::EndTransaction(bool commit)
{
    if (!FDatabase)
        return false;
    // With no transaction open, one is started first, so that a commit or rollback always has
    // something to end.
    if (!FDatabase->InTransaction() && !FDatabase->StartTransaction()) {
        Errors().Add(kTransactionError + FDatabase->LastError());
        return false;
    }
    const bool ok = commit ? FDatabase->Commit() : FDatabase->Rollback();
    if (!ok)
        Errors().Add(kTransactionError + FDatabase->LastError());
    // Opens the next transaction at once. After a failed commit the old one may still be open, and
    // then it is kept. The returned result is that of the commit or rollback, not of this restart.
    if (AutoTransaction && !FDatabase->InTransaction())
        FDatabase->StartTransaction();
    return ok;
}

bool TClassConnectionIB::Commit()
{
    return EndTransaction(true);
}

bool TClassConnectionIB::Rollback()
{
    return EndTransaction(false);
}

bool TClassConnectionIB::Execute(const QString& sql)
{
    // The common part (auto-transaction, errors cleared, the statement taken,
    // the SELECT flag); the flag is worked out once per statement text.
    if (AutoTransaction && !InTransaction())
        StartTransaction();
    ErrorList()->Clear();
    // An empty argument runs the statement already set, with the parameters it holds.
    if (!sql.isEmpty())
        SetSQL(sql);
    const QString& current = FSQL;
    if (!FSelectKnown) {
        FSelectFlag = StatementIsSelect(current);
        FSelectKnown = true;
    }
    IsSelect = FSelectFlag;
    // A typed COMMIT or ROLLBACK goes through EndTransaction instead of the query, so the restart
    // rule applies to it too. The open result is closed first.
    if (const int t = transactionStatement(current)) {
        Query()->Close();
        const bool ok = EndTransaction(t == 1);
        if (!ok) {
            // Swaps the transaction prefix for the execute one and keeps the database's own text.
            // With no database EndTransaction adds no message, so only the prefix is reported.
            const QString last = Errors().Messages.isEmpty() ? QString() : Errors().Messages.takeLast();
            Errors().Add(kExecuteError + last.mid(kTransactionError.size()));
        }
        return ok;
    }
    TFbQuery* q = Query();
    // SetParamCheck only stores its flag, so a change made after SetSQL reaches the query here.
    if (q->SQL() != current || q->ParamCheck() != FParamCheck)
        q->SetSQL(current, FParamCheck);
    if (!FDatabase) {
        Errors().Add(kExecuteError + QStringLiteral("База данных не задана."));
        return false;
    }
    if (!q->ExecQuery()) {
        Errors().Add(kExecuteError + q->LastError());
        return false;
    }
    return true;
}

qint64 TClassConnectionIB::RecordCount(bool fetchAll)
{
    TFbQuery* q = Query();
    if (q->ReturnsRows()) {
        // TDataSet counts only the rows it has read, so a full count needs the fetch first.
        if (fetchAll)
            q->FetchAll();
        return q->RecordCount();
    }
    return q->RowsAffected();
}

QDateTime TClassConnectionIB::GetSysDate()
{
    if (AutoTransaction && !InTransaction())
        StartTransaction();
    // A query of its own, created on first use and kept, leaves the current statement, its
    // parameters and its result untouched. The table rdb$database holds a single row, so one value
    // comes back.
    if (!FSysQuery) {
        FSysQuery = new TFbQuery(FDatabase);
        FSysQuery->SetSQL(QStringLiteral("select current_timestamp from rdb$database"));
    }
    if (!FSysQuery->ExecQuery() || FSysQuery->IsEmpty()) {
        Errors().Add(kSysDateError + FSysQuery->LastError());
        return QDateTime();
    }
    // The value has to be read before Close, which drops the row.
    const QDateTime now = FSysQuery->CurrentValue(0).toDateTime();
    FSysQuery->Close();
    return now;
}

void TClassConnectionIB::Clear()
{
    TClassConnectionBase::Clear();
    Query()->Close();
    // Emptying the text also makes the next Execute classify its statement afresh.
    SetSQL(QString());
}
