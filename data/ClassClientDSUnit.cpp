#include "ClassClientDSUnit.h"

TClassClientDS::TClassClientDS()
{
    SetVersion(QStringLiteral("TClassClientDS"), QStringLiteral("1.0.0.8"), true, QString(),
               QStringLiteral("25.10.2010"));
}

TClassClientDS::~TClassClientDS()
{
    delete FDataSet;
}

QString TClassClientDS::TypeName(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return QStringLiteral("INTEGER");
    case ftFloat:
    case ftBCD: return QStringLiteral("FLOAT");
    case ftDate:
    case ftTime:
    case ftDateTime: return QStringLiteral("DATETIME");
    case ftBlob:
    case ftMemo: return QStringLiteral("BLOB");
    default: return QStringLiteral("STRING");
    }
}

bool TClassClientDS::Build()
{
    delete FDataSet;
    FDataSet = nullptr;
    if (FieldNames.isEmpty()) {
        Errors().Add(QStringLiteral("Пустой набор полей!"));
        return false;
    }
    auto* ds = new TDataSet();
    ds->SetName(QStringLiteral("ClientDS"));
    for (int i = 0; i < FieldNames.size(); ++i) {
        const QString type = i < FieldTypes.size() ? FieldTypes.at(i).trimmed().toUpper() : QString();
        TFieldDef d;
        d.Name = FieldNames.at(i);
        if (type == QStringLiteral("INTEGER"))
            d.DataType = ftInteger;
        else if (type == QStringLiteral("DATETIME"))
            d.DataType = ftDateTime;
        else if (type == QStringLiteral("FLOAT"))
            d.DataType = ftFloat;
        else if (type == QStringLiteral("BLOB"))
            d.DataType = ftBlob;
        else
            d.DataType = ftString;
        if (d.DataType == ftString || d.DataType == ftBlob)
            d.Size = FieldSizes.isEmpty() ? DefaultSize : FieldSizes.value(i, DefaultSize);
        ds->AddField(d);
    }
    ds->Open();
    FDataSet = ds;
    return true;
}

bool TClassClientDS::DefineFrom(TDataSet* dataSet)
{
    if (!dataSet || dataSet->FieldCount() == 0) {
        Errors().Add(QStringLiteral("Пустой входной набор DSin!"));
        return false;
    }
    return DefineFromFields(dataSet->FieldDefs());
}

bool TClassClientDS::DefineFromFields(const QVector<TFieldDef>& fields)
{
    if (fields.isEmpty()) {
        Errors().Add(QStringLiteral("Пустой входной массив полей!"));
        return false;
    }
    FieldNames.clear();
    FieldTypes.clear();
    FieldSizes.clear();
    for (const TFieldDef& f : fields) {
        FieldNames.append(f.Name);
        FieldTypes.append(TypeName(f.DataType));
        FieldSizes.append(f.Size > 0 ? f.Size : DefaultSize);
    }
    return Build();
}

bool TClassClientDS::CopyFrom(TDataSet* dataSet)
{
    if (!dataSet || dataSet->FieldCount() == 0) {
        Errors().Add(QStringLiteral("Пустой датасет!"));
        return false;
    }
    return DefineFrom(dataSet) && LoadRows(dataSet, 0);
}

void TClassClientDS::EmptyCopy()
{
    if (FDataSet)
        FDataSet->EmptyDataSet();
}

bool TClassClientDS::LoadRows(TDataSet* dataSet, int mode)
{
    if (!FDataSet) {
        Errors().Add(QStringLiteral("Пустой набор полей!"));
        return false;
    }
    if (!dataSet) {
        Errors().Add(QStringLiteral("Пустой входной набор DSin!"));
        EmptyCopy();
        return false;
    }
    if (mode == 0) {
        FDataSet->SetIndexName(QString());
        for (const QString& n : FDataSet->IndexNames())
            FDataSet->DeleteIndex(n);
        FDataSet->EmptyDataSet();
    }
    // Source field -> copy field.
    QVector<int> target;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const int t = FDataSet->FieldIndex(dataSet->FieldDef(i).Name);
        if (t < 0) {
            Errors().Add(QStringLiteral("Поле ") + dataSet->FieldDef(i).Name + QStringLiteral(" не найдено!"));
            EmptyCopy();
            return false;
        }
        target.append(t);
    }
    if (mode == 2) {
        dataSet->FetchAll();
        if (FDataSet->RecordCount() < dataSet->RecordCount()) {
            Errors().Add(QStringLiteral("Длина добавляемого датасета некорректна!"));
            EmptyCopy();
            return false;
        }
    }
    int row = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next(), ++row) {
        if (mode == 2) {
            if (!FDataSet->MoveTo(row)) {
                Errors().Add(QStringLiteral("Длина добавляемого датасета некорректна!"));
                EmptyCopy();
                return false;
            }
        } else {
            FDataSet->Append();
        }
        for (int i = 0; i < target.size(); ++i) {
            QVariant v = dataSet->CurrentValue(i);
            const TFieldType t = FDataSet->FieldDef(target[i]).DataType;
            if (v.isValid() && !v.isNull()) {
                bool ok = true;
                if (t == ftInteger && v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong)
                    v = v.toLongLong(&ok);
                else if (t == ftFloat && v.typeId() != QMetaType::Double)
                    v = v.toDouble(&ok);
                if (!ok) {
                    Errors().Add(QStringLiteral("Некорректное значение поля ") + dataSet->FieldDef(i).Name +
                                 QStringLiteral("!"));
                    EmptyCopy();
                    return false;
                }
            }
            FDataSet->SetCurrentValue(target[i], v);
        }
        FDataSet->Post();
    }
    FDataSet->First();
    return true;
}

bool TClassClientDS::DropIndex(const QString& name)
{
    if (!FDataSet)
        return false;
    if (!name.isEmpty()) {
        if (FDataSet->IndexName() == name)
            FDataSet->SetIndexName(QString());
        FDataSet->DeleteIndex(name);
        return true;
    }
    FDataSet->SetIndexName(QString());
    for (const QString& n : FDataSet->IndexNames())
        FDataSet->DeleteIndex(n);
    return true;
}

void TClassClientDS::Clear()
{
    TClassBaseOne::Clear();
    if (FDataSet) {
        FDataSet->SetIndexName(QString());
        for (const QString& n : FDataSet->IndexNames())
            FDataSet->DeleteIndex(n);
        FDataSet->EmptyDataSet();
    }
}
