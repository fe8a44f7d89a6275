#include "ClassConnectionBaseUnit.h"

#include <QMap>

namespace {
struct TKindEntry {
    QString ConnectionClass;
    TClassConnectionBase::TFactory Factory;
};

QMap<QString, TKindEntry>& kinds()
{
    static QMap<QString, TKindEntry> k;
    return k;
}

// Component classes and the connection class each asks for.
const QMap<QString, QString>& componentTable()
{
    static const QMap<QString, QString> t = {
        {QStringLiteral("TADOCONNECTION"), QStringLiteral("TClassConnectionADO")},
        {QStringLiteral("TORASESSION"), QStringLiteral("TClassConnectionORA")},
        {QStringLiteral("TIBDATABASE"), QStringLiteral("TClassConnectionIB")},
        {QStringLiteral("TAPOLLODATASET"), QStringLiteral("TClassConnectionApollo")},
        {QStringLiteral("TCLIENTDATASET"), QStringLiteral("TClassConnectionClientDS")},
    };
    return t;
}

QString& factoryError()
{
    static QString e;
    return e;
}
} // namespace

TClassConnectionBase::TClassConnectionBase(TComponent* component)
{
    SetVersion(QStringLiteral("TClassConnectionBase"), QStringLiteral("1.0.0.32"), true, QString(),
               QStringLiteral("29.10.2010\\04.09.2018"));
    FComponent = component;
}

TClassConnectionBase::~TClassConnectionBase()
{
    if (Kind != kindDS && OwnsDataSet)
        delete FDataSet;
    FDataSet = nullptr;
}

void TClassConnectionBase::SetComponent(TComponent* component)
{
    FComponent = component;
}

QString TClassConnectionBase::GetSQL() const
{
    return QString();
}
void TClassConnectionBase::SetSQL(const QString&) {}
bool TClassConnectionBase::IsConnected()
{
    return false;
}
void TClassConnectionBase::SetConnected(bool) {}
QString TClassConnectionBase::GetDatabaseName()
{
    return QString();
}
void TClassConnectionBase::SetDatabaseName(const QString&) {}
bool TClassConnectionBase::GetUniDirectional()
{
    return FDataSet && FDataSet->UniDirectional();
}
void TClassConnectionBase::SetUniDirectional(bool value)
{
    if (FDataSet)
        FDataSet->SetUniDirectional(value);
}
void TClassConnectionBase::FetchAll()
{
    if (FDataSet)
        FDataSet->FetchAll();
}
void TClassConnectionBase::Close()
{
    if (FDataSet)
        FDataSet->Close();
}
void TClassConnectionBase::SetParamValue(const QVariant&, const QString&) {}
void TClassConnectionBase::SetParamFromField(const TField&, const QString&) {}
bool TClassConnectionBase::LoadParamFromFile(const QString&, const QString&)
{
    return false;
}
void TClassConnectionBase::ClearParam(const QString&) {}
void TClassConnectionBase::SetParamType(TFieldType, const QString&) {}
QVariant TClassConnectionBase::GetParamValue(const QString&)
{
    return QVariant();
}
bool TClassConnectionBase::HasParam(const QString&)
{
    return false;
}
bool TClassConnectionBase::InTransaction()
{
    return false;
}
bool TClassConnectionBase::Commit()
{
    return false;
}
bool TClassConnectionBase::Rollback()
{
    return false;
}
bool TClassConnectionBase::StartTransaction()
{
    return false;
}
bool TClassConnectionBase::Execute(const QString& sql)
{
    ExecuteCommon(sql);
    return false;
}
qint64 TClassConnectionBase::RecordCount(bool fetchAll)
{
    if (!FDataSet)
        return 0;
    if (fetchAll)
        FDataSet->FetchAll();
    return FDataSet->RecordCount();
}
QDateTime TClassConnectionBase::GetSysDate()
{
    return QDateTime();
}

void TClassConnectionBase::Clear()
{
    TClassBaseOne::Clear();
}

bool TClassConnectionBase::StatementIsSelect(const QString& sql)
{
    return sql.trimmed().left(6).toUpper() == QStringLiteral("SELECT");
}

QString TClassConnectionBase::ExecuteCommon(const QString& sql)
{
    if (AutoTransaction && !InTransaction())
        StartTransaction();
    ErrorList()->Clear();
    if (!sql.isEmpty())
        SetSQL(sql);
    const QString current = GetSQL();
    IsSelect = StatementIsSelect(current);
    return current;
}

void TClassConnectionBase::RegisterKind(const QString& componentClass, const QString& connectionClass, TFactory factory)
{
    const QString key = connectionClass.trimmed().toUpper();
    if (kinds().contains(key))
        return;
    kinds().insert(key, {connectionClass, std::move(factory)});
    Q_UNUSED(componentClass);
}

QString TClassConnectionBase::LastFactoryError()
{
    return factoryError();
}

TClassConnectionBase* TClassConnectionBase::CreateFor(TComponent* component)
{
    factoryError().clear();
    const QString cls = component ? component->ComponentClassName().trimmed().toUpper() : QString();
    const QString wanted = componentTable().value(cls, QStringLiteral("TClassConnectionDS"));
    auto it = kinds().constFind(wanted.toUpper());
    if (it == kinds().constEnd()) {
        factoryError() = QStringLiteral("Class ") + wanted + QStringLiteral(" not found");
        return nullptr;
    }
    TClassConnectionBase* c = it->Factory(component);
    if (c)
        c->SetComponent(component);
    return c;
}

bool TClassConnectionBase::Connect(const QString& operation)
{
    if (IsConnected())
        return true;
    SetConnected(true);
    const bool ok = IsConnected();
    if (!ok && !operation.isEmpty())
        Errors().Add(QStringLiteral("Не удалось подключиться к базе!\r\nОперация: ") + operation);
    return ok;
}

bool TClassConnectionBase::Disconnect(const QString& operation)
{
    if (!IsConnected())
        return true;
    SetConnected(false);
    const bool ok = !IsConnected();
    if (!ok && !operation.isEmpty())
        Errors().Add(QStringLiteral("Не удалось отключиться от базы!\r\nОперация: ") + operation);
    return ok;
}

TField TClassConnectionBase::FieldByName(const QString& name)
{
    return FDataSet ? FDataSet->FieldByName(name) : TField();
}

void TClassConnectionBase::SetParams(const QVariantList& values, const QStringList& names)
{
    const int n = qMin(values.size(), names.size());
    for (int i = 0; i < n; ++i)
        SetParamValue(values.at(i), names.at(i));
}

bool TClassConnectionBase::QueryValue(const QString& sql, QVariant& value)
{
    value = QVariant();
    const bool ok = Execute(sql);
    if (ok && IsSelect && FDataSet) {
        FDataSet->First();
        if (!FDataSet->IsEmpty() && FDataSet->FieldCount() > 0)
            value = FDataSet->CurrentValue(0);
    }
    return ok;
}

QVariant TClassConnectionBase::QueryValue(const QString& sql)
{
    QVariant v;
    QueryValue(sql, v);
    return v;
}

bool TClassConnectionBase::QueryValueWithParams(const QString& sql, const QVariantList& values,
                                                const QStringList& names, QVariant& value)
{
    value = QVariant();
    if (!sql.isEmpty())
        SetSQL(sql);
    SetParams(values, names);
    return QueryValue(QString(), value);
}

QVariant TClassConnectionBase::QueryValueWithParams(const QString& sql, const QVariantList& values,
                                                    const QStringList& names)
{
    QVariant v;
    QueryValueWithParams(sql, values, names, v);
    return v;
}

bool TClassConnectionBase::ExecuteWithParams(const QString& sql, const QVariantList& values, const QStringList& names)
{
    if (!sql.isEmpty())
        SetSQL(sql);
    SetParams(values, names);
    return Execute();
}

QVariant TClassConnectionBase::FieldValue(int index)
{
    if (!FDataSet || FDataSet->IsEmpty())
        return QVariant();
    return FDataSet->CurrentValue(index);
}

TDataSet* TClassConnectionBase::TakeDataSet()
{
    TDataSet* d = FDataSet;
    OwnsDataSet = false;
    return d;
}

TDataSet* TClassConnectionBase::OpenDataSet(TComponent* component, const QString& sql, const QVariantList& values,
                                            const QStringList& names)
{
    TClassConnectionBase* c = CreateFor(component);
    if (!c)
        return nullptr;
    TDataSet* result = nullptr;
    c->SetSQL(sql);
    if (!names.isEmpty())
        c->SetParams(values, names);
    if (c->Execute()) {
        result = c->TakeDataSet();
    }
    delete c;
    return result;
}

void TClassConnectionBase::BuildSQL(const QString& kind, const QString& table, const QStringList& fields, QString& text)
{
    QStringList names;
    for (const QString& f : fields)
        names.append(f.trimmed());
    const QString k = kind.trimmed().toUpper();
    auto pairs = [&names]() {
        QStringList p;
        for (const QString& n : names)
            p.append(n + QStringLiteral("=:") + n);
        return p.join(QStringLiteral(", ")) + QStringLiteral(" ");
    };
    if (k == QStringLiteral("INSERT")) {
        QStringList params;
        for (const QString& n : names)
            params.append(QStringLiteral(":") + n);
        text = QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") ") + QStringLiteral("values (") + params.join(QStringLiteral(", ")) +
               QStringLiteral(") ");
    } else if (k == QStringLiteral("UPDATE")) {
        text = QStringLiteral("update ") + table + QStringLiteral(" set ") + pairs();
    } else if (k == QStringLiteral("PARAMS")) {
        text += pairs();
    } else if (k == QStringLiteral("SELECT")) {
        text = QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table;
    }
}

QString TClassConnectionBase::KindName() const
{
    switch (Kind) {
    case kindDS: return QStringLiteral("DS");
    case kindADO: return QStringLiteral("ADO");
    case kindIB: return QStringLiteral("IB");
    case kindORA: return QStringLiteral("ORA");
    case kindDBF: return QStringLiteral("APOLLO");
    default: return QString();
    }
}

QStringList TClassConnectionBase::ColumnToArray(TDataSet* dataSet, const QString& fieldName)
{
    QStringList result;
    if (!dataSet)
        return result;
    dataSet->Last();
    dataSet->First();
    const int n = dataSet->RecordCount();
    if (n == 0)
        return result;
    TField f = fieldName.isEmpty() ? dataSet->Field(0) : dataSet->FieldByName(fieldName);
    result.reserve(n);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        result.append(f.AsString());
    dataSet->First();
    return result;
}

// ---- TClassConnectionDS ----

TClassConnectionDS::TClassConnectionDS(TComponent* component) : TClassConnectionBase(component)
{
    SetVersion(QStringLiteral("TClassConnectionDS"), QStringLiteral("1.0.0.14"), true, QString(),
               QStringLiteral("29.10.2010\\12.02.2014"));
    Kind = kindDS;
    OwnsDataSet = false;
}

TClassConnectionDS::~TClassConnectionDS() = default;

void TClassConnectionDS::SetComponent(TComponent* component)
{
    FComponent = component;
    FDataSet = dynamic_cast<TDataSet*>(component);
}

QString TClassConnectionDS::GetSQL() const
{
    return QStringLiteral("TClassConnectionDS");
}

bool TClassConnectionDS::IsConnected()
{
    return FDataSet && FDataSet->Active();
}

void TClassConnectionDS::SetConnected(bool value)
{
    if (!FDataSet)
        return;
    if (value)
        FDataSet->Open();
    else
        FDataSet->Close();
}

QString TClassConnectionDS::GetDatabaseName()
{
    return FDataSet ? FDataSet->Name() : QString();
}

void TClassConnectionDS::FetchAll()
{
    if (!FDataSet)
        return;
    FDataSet->Last();
    FDataSet->First();
}

qint64 TClassConnectionDS::RecordCount(bool fetchAll)
{
    if (!FDataSet)
        return 0;
    if (fetchAll)
        FetchAll();
    return FDataSet->RecordCount();
}

bool TClassConnectionDS::Execute(const QString&)
{
    return false;
}

void TClassConnectionDS::Clear()
{
    TClassConnectionBase::Clear();
    if (FDataSet)
        FDataSet->Close();
}
