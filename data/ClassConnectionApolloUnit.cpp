#include "ClassConnectionApolloUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kExecutePrefix = QStringLiteral("TClassConnectionApollo.Execute\r\n");

QString collapseBlanks(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().replace(blanks, QStringLiteral(" "));
}

// Drops a leading command word (the lines of "CREATE" may omit it).
QString withoutKeyword(const QString& text, const QString& keyword)
{
    const QString t = text.trimmed();
    if (t.left(keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0)
        return t.mid(keyword.size()).trimmed();
    return t;
}
} // namespace

TClassConnectionApollo::TClassConnectionApollo(TComponent* component) : TClassConnectionBase(component)
{
    SetVersion(QStringLiteral("TClassConnectionApollo"), QStringLiteral("1.0.0.12"), true, QString(),
               QStringLiteral("27.09.2012\\12.02.2014"));
    Kind = kindDBF;
    OwnsDataSet = true;
    SetComponent(component);
}

// The base destructor frees the result dataset, which is the table (unless
// a caller took it over).
TClassConnectionApollo::~TClassConnectionApollo() = default;

void TClassConnectionApollo::SetComponent(TComponent* component)
{
    FComponent = component;
    auto* fresh = new TDbfTable();
    if (auto* source = dynamic_cast<TDbfTable*>(component)) {
        fresh->SetDatabaseName(source->DatabaseName());
        fresh->SetTableName(source->TableName());
        fresh->Filter = source->Filter;
        fresh->Filtered = source->Filtered;
        fresh->FastRead = source->FastRead;
        fresh->ReadOnly = source->ReadOnly;
        fresh->SetOemTranslate(source->OemTranslate());
        fresh->SetName(source->Name());
    }
    if (OwnsDataSet)
        delete FTable;
    FTable = fresh;
    FDataSet = fresh;
    OwnsDataSet = true;
}

bool TClassConnectionApollo::IsConnected()
{
    return FTable && FTable->IsOpen();
}

void TClassConnectionApollo::SetConnected(bool value)
{
    if (!FTable)
        return;
    if (!value) {
        FTable->Close();
        return;
    }
    if (FTable->IsOpen())
        return;
    if (!FTable->OpenTable())
        Errors().Add(FTable->LastError());
}

QString TClassConnectionApollo::GetDatabaseName()
{
    if (!FTable)
        return QString();
    QString name = FTable->TableName();
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dbf");
    return FTable->DatabaseName() + QLatin1Char('/') + name;
}

void TClassConnectionApollo::SetDatabaseName(const QString& name)
{
    if (!FTable)
        return;
    FTable->Close();
    const QFileInfo fi(name);
    FTable->SetDatabaseName(fi.path());
    FTable->SetTableName(fi.fileName());
}

void TClassConnectionApollo::FetchAll()
{
    if (FTable && FTable->IsOpen())
        FTable->First();
}

qint64 TClassConnectionApollo::RecordCount(bool fetchAll)
{
    if (!FTable)
        return 0;
    if (fetchAll)
        FetchAll();
    return FTable->RecordCount();
}

TField TClassConnectionApollo::ParamField(const QString& name)
{
    if (!FTable)
        return TField();
    return name.trimmed().isEmpty() ? FTable->Field(0) : FTable->FieldByName(name);
}

void TClassConnectionApollo::SetParamValue(const QVariant& value, const QString& name)
{
    ParamField(name).SetValue(value);
}

void TClassConnectionApollo::SetParamFromField(const TField& field, const QString& name)
{
    switch (field.DataType()) {
    case ftFloat:
    case ftBCD: SetParamValue(field.IsNull() ? QVariant() : QVariant(field.AsFloat()), name); break;
    default: SetParamValue(field.Value(), name); break;
    }
}

bool TClassConnectionApollo::LoadParamFromFile(const QString&, const QString&)
{
    return false;
}

void TClassConnectionApollo::ClearParam(const QString& name)
{
    ParamField(name).SetValue(QVariant());
}

QVariant TClassConnectionApollo::GetParamValue(const QString& name)
{
    return ParamField(name).Value();
}

bool TClassConnectionApollo::HasParam(const QString& name)
{
    return ParamField(name).IsValid();
}

void TClassConnectionApollo::Clear()
{
    TClassConnectionBase::Clear();
    if (FTable)
        FTable->Close();
    FCommand.clear();
    CommandLines.clear();
    FCreating = false;
    FNewFields.clear();
}

void TClassConnectionApollo::Fail(const QString& function, const QString& text)
{
    Errors().Add(kExecutePrefix + QStringLiteral("Ошибка при выполнении функции ") + function +
                 QStringLiteral(".\r\n") + text);
}

bool TClassConnectionApollo::Execute(const QString& sql)
{
    ErrorList()->Clear();
    if (!sql.isEmpty())
        FCommand = sql;
    IsSelect = false;
    const QString text = FCommand.trimmed();
    const QString upper = text.toUpper();
    if (upper == QStringLiteral("OEM=TRUE") || upper == QStringLiteral("OEM=FALSE")) {
        if (FTable)
            FTable->SetOemTranslate(upper == QStringLiteral("OEM=TRUE"));
        return false;
    }
    if (upper == QStringLiteral("CREATE"))
        return CmdCreate();
    if (upper.startsWith(QStringLiteral("CREATENEW")))
        return CmdCreateNew(text);
    if (upper.startsWith(QStringLiteral("CREATEFIELD")))
        return CmdCreateField(text);
    if (upper.startsWith(QStringLiteral("CREATEEXEC")))
        return CmdCreateExec(text);
    return false;
}

bool TClassConnectionApollo::CmdCreate()
{
    if (CommandLines.isEmpty()) {
        Fail(QStringLiteral("CmdCreate"), QString());
        return false;
    }
    for (int i = 0; i < CommandLines.size(); ++i) {
        const QString& line = CommandLines.at(i);
        const bool ok = i == 0 ? CmdCreateNew(line) : CmdCreateField(line);
        if (!ok) {
            Fail(QStringLiteral("CmdCreate"), line);
            FCreating = false;
            return false;
        }
    }
    if (!CmdCreateExec(QStringLiteral("CREATEEXEC"))) {
        Fail(QStringLiteral("CmdCreate"), CommandLines.constLast());
        return false;
    }
    return true;
}

// CREATENEW "path/NAME.DBF" type fields
bool TClassConnectionApollo::CmdCreateNew(const QString& text)
{
    FCreating = false;
    FNewFields.clear();
    const QString t = collapseBlanks(text);
    bool ok = t.size() > 10;
    QString path;
    int type = 0, count = 0;
    if (ok) {
        const int q1 = t.indexOf(QLatin1Char('"'));
        const int q2 = q1 < 0 ? -1 : t.indexOf(QLatin1Char('"'), q1 + 1);
        ok = q1 >= 0 && q2 > q1 + 1;
        if (ok) {
            path = t.mid(q1 + 1, q2 - q1 - 1).trimmed();
            const QStringList rest = t.mid(q2 + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool okType = false, okCount = false;
            if (rest.size() >= 2) {
                type = rest.at(0).toInt(&okType);
                count = rest.at(1).toInt(&okCount);
            }
            ok = okType && okCount && type == DbfTypeDBase3 && count > 0 && count <= 255 && !path.isEmpty() &&
                 QFileInfo(path).absoluteDir().exists();
        }
    }
    if (!ok) {
        Fail(QStringLiteral("CmdCreateNew"), text);
        return false;
    }
    FNewPath = path;
    FNewFieldCount = count;
    FCreating = true;
    return true;
}

// CREATEFIELD NAME type width decimals
bool TClassConnectionApollo::CmdCreateField(const QString& text)
{
    const QString t = collapseBlanks(withoutKeyword(text, QStringLiteral("CREATEFIELD")));
    bool ok = FCreating && text.trimmed().size() >= 7;
    TDbfFieldSpec fieldDef;
    if (ok) {
        const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ok = parts.size() == 4 && parts.at(1).size() == 1;
        if (ok) {
            fieldDef.Name = parts.at(0).toUpper();
            fieldDef.Type = parts.at(1).toUpper().at(0).toLatin1();
            bool okWidth = false, okDec = false;
            fieldDef.Width = parts.at(2).toInt(&okWidth);
            int dec = parts.at(3).toInt(&okDec);
            if (!okDec)
                dec = -1;
            fieldDef.Decimals = dec < 0 ? 0 : dec;
            if (fieldDef.Type == 'L')
                fieldDef.Width = okWidth ? fieldDef.Width : 1;
            if (fieldDef.Type == 'D')
                fieldDef.Width = okWidth ? fieldDef.Width : 8;
            ok = (okWidth || fieldDef.Type == 'L' || fieldDef.Type == 'D') &&
                 TDbfWriter::CheckField(fieldDef).isEmpty() && FNewFields.size() < FNewFieldCount;
            for (const TDbfFieldSpec& f : FNewFields)
                if (f.Name.compare(fieldDef.Name, Qt::CaseInsensitive) == 0)
                    ok = false;
        }
    }
    if (!ok) {
        Fail(QStringLiteral("CmdCreateField"), text);
        return false;
    }
    FNewFields.append(fieldDef);
    return true;
}

bool TClassConnectionApollo::CmdCreateExec(const QString& text)
{
    bool ok = FCreating && !FNewFields.isEmpty() && FNewFields.size() == FNewFieldCount;
    QString detail;
    if (ok) {
        TDbfWriter writer;
        ok = writer.Create(FNewPath, FNewFields, "IBM866") && writer.Finish();
        detail = writer.LastError();
    }
    FCreating = false;
    FNewFields.clear();
    if (!ok) {
        Fail(QStringLiteral("CmdCreateExec"), detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail);
        return false;
    }
    return true;
}
