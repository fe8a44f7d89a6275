#pragma once
// In-memory copies of result sets: builds a dataset from field names, type
// names and sizes, or from the fields of another dataset, and loads rows.
#include "ClassBaseUnit.h"
#include "DataSetUnit.h"

#include <QList>
#include <QStringList>

class TClassClientDS : public TClassBaseOne {
public:
    TClassClientDS();
    ~TClassClientDS() override;

    // Frees a previous dataset and builds a new one from FieldNames,
    // FieldTypes ("INTEGER", "DATETIME", "FLOAT", "BLOB", others: text) and
    // FieldSizes (texts and blobs; DefaultSize when none are given).
    bool Build();
    bool DefineFrom(TDataSet* dataSet);
    bool DefineFromFields(const QVector<TFieldDef>& fields);
    // DefineFrom and LoadRows (mode 0).
    bool CopyFrom(TDataSet* dataSet);
    // Mode 0: the copy is emptied (rows and index definitions) and the rows
    // appended; 1: appended; 2: the copy's rows are overwritten in order (the
    // copy must hold at least as many rows). Any failure empties the copy.
    bool LoadRows(TDataSet* dataSet, int mode);
    // A name: deletes that index definition; none: every definition.
    bool DropIndex(const QString& name = QString());
    void Clear() override;

    static QString TypeName(TFieldType type);

    TDataSet* DataSet() const { return FDataSet; }
    TDataSet* ResultDataSet() const { return FDataSet; }

    int DefaultSize = 1024;
    QStringList FieldNames;
    QStringList FieldTypes;
    QList<int> FieldSizes;

private:
    void EmptyCopy();
    TDataSet* FDataSet = nullptr;
};
