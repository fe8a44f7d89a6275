#pragma once
// A forward-only cursor for the large record sets of the exports: the rows
// are read straight from the engine's output message, texts already in
// Windows-1251 (the engine converts them), numbers and dates as the engine
// holds them, so that the package writer turns them into bytes without
// variants or strings on the way. Only integer parameters are bound.
#include "FbDatabaseUnit.h"
#include "TransactionGuardUnit.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

class TPackageCursor : public TFbClient {
public:
    enum TKind { ckText, ckFixedText, ckInteger, ckDate, ckTimestamp };
    struct TColumn {
        QString Name;
        TKind Kind = ckText;
        unsigned Offset = 0;
        unsigned NullOffset = 0;
        unsigned Length = 0;
    };

    explicit TPackageCursor(TFbDatabase* database);
    ~TPackageCursor() override;
    TPackageCursor(const TPackageCursor&) = delete;
    TPackageCursor& operator=(const TPackageCursor&) = delete;

    // Prepares the statement, binds every ":name" place with the value of its
    // name and opens the cursor. False with Unsupported() set when a column
    // has a type the cursor does not deliver (the caller then reads the set
    // the usual way), or with LastError() on an engine error.
    bool Open(const QString& sql, const QStringList& names, const QList<qint64>& values);
    bool Unsupported() const { return FUnsupported; }
    // The next row; false at the end and on an error (LastError() then set).
    bool Next();
    void Close();
    QString LastError() const { return FLastError; }

    const QVector<TColumn>& Columns() const { return FColumns; }
    int ColumnIndex(const QString& name) const; // exact name; -1 when absent
    bool IsNull(int column) const;
    // Text columns: the Windows-1251 bytes (a CHAR value without its padding).
    QByteArrayView Text(int column) const;
    qint64 Integer(int column) const;
    // Date columns and the date part of timestamps: days since 1858-11-17.
    int Days(int column) const;
    // Timestamps: the time of day in units of 1/10000 s.
    unsigned TimeOfDay(int column) const;

    void TransactionEnding() override;
    void DatabaseClosing(bool destroying) override;

private:
    void ReleaseAll();

    TFbDatabase* FDatabase;
    TFbHandle<Firebird::IStatement> FStatement;
    TFbHandle<Firebird::IResultSet> FCursor;
    TFbHandle<Firebird::IMessageMetadata> FOutMeta;
    std::vector<unsigned char> FRow;
    QVector<TColumn> FColumns;
    QString FLastError;
    bool FUnsupported = false;
};
