#pragma once
// One statement of a Firebird database with its parameters and result: a
// TDataSet that fetches the rows of an open cursor on demand.
//
// The statement is prepared once per text; executing it again with fresh
// parameter values reuses the statement and its message layouts. Values that
// fit the statement's own input message as they are (a text for a text place,
// an integer for an integer place, ...) are written into it directly; any
// other mix goes through a layout of our own (texts as UTF-8 VARCHAR with
// room to grow, kept while the kinds of the values stay the same) and the
// engine converts them to the types of the places.
#include "DataSetUnit.h"
#include "FbDatabaseUnit.h"
#include "SqlParamsUnit.h"
#include "TransactionGuardUnit.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
class IStatus;
} // namespace Firebird

class TFbQuery : public TDataSet, public TFbClient {
public:
    explicit TFbQuery(TFbDatabase* database = nullptr);
    ~TFbQuery() override;
    QString ComponentClassName() const override { return QStringLiteral("TIBQuery"); }

    void SetDatabase(TFbDatabase* database);
    TFbDatabase* Database() const { return FDatabase; }

    // A new text drops the prepared statement; the same text keeps it. Either
    // way every parameter value and type is reset.
    void SetSQL(const QString& sql, bool paramCheck = true);
    QString SQL() const { return FSQL; }
    bool ParamCheck() const { return FParamCheck; }

    // Parameters (names upper-cased; an empty name = the first parameter).
    int ParamCount() const { return FParams.Names.size(); }
    QStringList ParamNames() const { return FParams.Names; }
    int ParamIndex(const QString& name) const { return FParams.IndexOf(name); }
    void SetParam(int index, const QVariant& value);
    void SetParam(int index, QVariant&& value)
    {
        if (index >= 0 && index < FValues.size())
            FValues[index] = std::move(value);
    }
    QVariant Param(int index) const;
    void SetParamDataType(int index, TFieldType type);
    TFieldType ParamDataType(int index) const;
    void ClearParams();

    bool Prepare();
    void Unprepare();
    bool Prepared() const { return bool(FStatement); }
    // Opens the cursor of a statement returning rows (and reads the first
    // row), or executes any other statement. false: LastError() tells.
    bool ExecQuery();
    bool HasCursor() const { return bool(FCursor); }
    // The statement returns rows through a cursor (known after Prepare).
    bool ReturnsRows() const { return FReturnsRows; }
    qint64 RowsAffected();
    QString LastError() const { return FLastError; }
    // The engine's error code of the last failure (0 when the failure was not
    // the engine's, e.g. no attachment).
    long LastErrorCode() const { return FLastErrorCode; }

    void Close() override;
    bool FetchMore(int count) override;
    bool AllFetched() const override { return !FCursor; }

    // Called with the engine's message when reading further rows fails (the
    // result then ends there).
    std::function<void(const QString&)> FetchErrorSink;

    void TransactionEnding() override;
    void DatabaseClosing(bool destroying) override;
    void StatementsObsolete() override { Unprepare(); }

private:
    enum TBind : unsigned char {
        bNone,
        bText,
        bInt,
        bInt64,
        bDouble,
        bDate,
        bTime,
        bTimestamp,
        bBlob,
        bTextBlob,
        bShort
    };
    struct TOutCol {
        unsigned Type;
        int Scale;
        int SubType;
        unsigned CharSet;
        unsigned Length;
        unsigned Offset;
        unsigned NullOffset;
        bool WideInt; // NUMERIC/DECIMAL/BIGINT: qlonglong
    };
    // A place as the statement describes it.
    struct TDescSlot {
        unsigned Type = 0;
        unsigned Length = 0;
        unsigned CharSet = 0;
        int Scale = 0;
        int SubType = 0;
        unsigned Offset = 0;
        unsigned NullOffset = 0;
        bool Nullable = true;
    };
    struct TInSlot {
        TBind Kind = bNone;
        unsigned Capacity = 0; // bytes for texts
        unsigned Offset = 0;
        unsigned NullOffset = 0;
    };

    bool EnsureTransaction();
    void SetError(Firebird::IStatus* status);
    void CloseCursor();
    void BuildOutput();
    bool BindInput();
    template <class TValues, class TKinds>
    bool BindNative(const TValues& vals, const TKinds& kinds);
    bool DecodeRow();
    QVariant ReadBlob(const unsigned char* quad, bool text);
    bool WriteBlob(const QByteArray& data, bool text, unsigned char* quad);
    QVariant Coerce(const QVariant& v, TFieldType t) const;

    TFbDatabase* FDatabase = nullptr;
    QString FSQL;
    bool FParamCheck = true;
    TSqlParams FParams;
    QVector<QVariant> FValues;
    QVector<TFieldType> FTypes;
    QString FLastError;
    long FLastErrorCode = 0;

    TFbHandle<Firebird::IStatement> FStatement;
    TFbHandle<Firebird::IResultSet> FCursor;
    bool FReturnsRows = false;
    bool FMayChange = true; // any statement but a plain select
    bool FHasOutput = false;
    bool FInExec = false;
    unsigned FInCount = 0; // places of the prepared statement

    TFbHandle<Firebird::IMessageMetadata> FOutMeta;
    std::vector<unsigned char> FOutBuf;
    QVector<TOutCol> FOutCols;

    // The statement's own input message: used whenever every value fits it as
    // it is (no conversion by the engine), else our own layout below.
    TFbHandle<Firebird::IMessageMetadata> FDescMeta;
    std::vector<unsigned char> FDescBuf;
    QVector<TDescSlot> FDesc;
    // The message of the next execution (one of the two).
    Firebird::IMessageMetadata* FExecMeta = nullptr;
    unsigned char* FExecBuf = nullptr;

    TFbHandle<Firebird::IMessageMetadata> FInMeta;
    std::vector<unsigned char> FInBuf;
    QVector<TInSlot> FInSlots;
};
