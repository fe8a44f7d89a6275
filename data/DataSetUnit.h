#pragma once
// In-memory dataset: named, typed fields, rows of QVariant values (null =
// invalid QVariant) and a cursor. Query results derive from it and fetch their
// rows on demand; TClassClientDS builds plain copies.
#include "ClassComponentUnit.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBCD, // scaled numeric, held as double
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob, // binary, held as QByteArray
    ftMemo, // text blob, held as QString
    ftBoolean,
};

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftString;
    int Size = 0; // characters for texts
    int Scale = 0; // digits after the point for ftBCD
};

class TDataSet;

// A handle to one field of a dataset; reads and writes the current row.
class TField {
public:
    TField() = default;
    TField(TDataSet* dataSet, int index) : FDataSet(dataSet), FIndex(index) {}
    bool IsValid() const { return FDataSet && FIndex >= 0; }
    int Index() const { return FIndex; }
    TDataSet* DataSet() const { return FDataSet; }
    QString FieldName() const;
    TFieldType DataType() const;
    int Size() const;

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const; // dates as dd.MM.yyyy, date-times as dd.MM.yyyy hh:mm:ss
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    void SetValue(const QVariant& value) const;

private:
    TDataSet* FDataSet = nullptr;
    int FIndex = -1;
};

class TDataSet : public TComponent {
public:
    TDataSet();
    ~TDataSet() override;
    QString ComponentClassName() const override { return QStringLiteral("TMemDataSet"); }

    // Structure
    void ClearFields();
    int AddField(const TFieldDef& def);
    int AddField(const QString& name, TFieldType type, int size = 0, int scale = 0);
    void SetFieldDefs(const QVector<TFieldDef>& defs);
    int FieldCount() const { return FFields.size(); }
    const TFieldDef& FieldDef(int index) const { return FFields.at(index); }
    const QVector<TFieldDef>& FieldDefs() const { return FFields; }
    QStringList FieldNames() const;
    int FieldIndex(const QString& name) const; // ignoring case; -1 when absent
    TField FindField(const QString& name); // invalid handle when absent
    TField FieldByName(const QString& name); // same, the caller checks IsValid
    TField Field(int index);

    // State
    bool Active() const { return FActive; }
    virtual void Open();
    virtual void Close(); // drops the rows, keeps the fields

    // Navigation. RecNo is 0-based; -1 on an empty dataset.
    virtual int RecordCount(); // rows held now (a query: fetched so far)
    bool IsEmpty();
    int RecNo() const { return FCur; }
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    void First();
    void Next();
    void Prior();
    void Last();
    bool MoveTo(int row);

    // Rows are fetched on demand by queries; a plain dataset holds all rows.
    virtual bool FetchMore(int count);
    virtual bool AllFetched() const { return true; }
    void FetchAll();

    // Forward-only: rows behind the cursor are dropped as it moves on.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value) { FUniDirectional = value; }

    // Values
    QVariant Value(int row, int col) const;
    QVariant CurrentValue(int col) const;
    void SetCurrentValue(int col, const QVariant& value);
    const QVector<QVariant>& Row(int row) const;

    // Editing (the current row is changed in place)
    void Append(); // a new row of nulls becomes current
    void Edit() {}
    void Post() {}
    void Delete(); // removes the current row
    void EmptyDataSet(); // removes all rows
    void AppendRow(const QVector<QVariant>& values);

    // Index definitions: a named sort order ("a;b", a field name may end with
    // " DESC"). Making an index current sorts the rows.
    void AddIndex(const QString& name, const QString& fields);
    void DeleteIndex(const QString& name);
    QStringList IndexNames() const { return FIndexes.keys(); }
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString& name);

    // Finds the first row whose fields (";"-separated) equal the values.
    bool Locate(const QString& fields, const QVariantList& values);

protected:
    // For fetching subclasses: append a fetched row.
    void AddFetchedRow(QVector<QVariant>&& values);
    void ResetRows();
    void SortRows(const QString& fields);

    QVector<TFieldDef> FFields;
    QVector<QVector<QVariant>> FRows;
    int FDropped = 0; // rows dropped in forward-only mode
    int FCur = -1;
    bool FEof = true;
    bool FBof = true;
    bool FActive = false;
    bool FUniDirectional = false;
    QHash<QString, QString> FIndexes;
    QString FIndexName;
    mutable QHash<QString, int> FNameIndex;
};
