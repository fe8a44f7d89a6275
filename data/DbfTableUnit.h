#pragma once
// A DBF (dBase) table as a dataset: the "TApolloDataSet" component.
//
// The table is read through shapelib's dbfopen. Records become rows on
// demand, so a large file is never held in memory unless the caller walks
// all of it in a bidirectional dataset; the loader reads records directly by
// number (ReadRecord). Texts are decoded from the file's code page (the
// language-driver byte at offset 29 of the header; 0 or unknown means CP866)
// when OEM translation is on, and from Windows-1251 when it is off. Records
// marked deleted stay visible; IsDeleted tells them apart.
//
// TDbfWriter makes new DBF files over shapelib's writer: written to a
// temporary name beside the target and renamed into place when complete.
#include "DataSetUnit.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

struct TDbfFieldSpec {
    QString Name;
    char Type = 'C'; // C text, N number, F float, L logical, D date (others read as text)
    int Width = 10;
    int Decimals = 0;
};

class TDbfTable : public TDataSet {
public:
    TDbfTable();
    ~TDbfTable() override;
    QString ComponentClassName() const override { return QStringLiteral("TApolloDataSet"); }

    // Where the table lies: a folder and a file name ("LPU.DBF"; ".dbf" is
    // tried when the name has no extension).
    void SetDatabaseName(const QString& folder);
    QString DatabaseName() const { return FFolder; }
    void SetTableName(const QString& name);
    QString TableName() const { return FTableName; }
    QString FilePath() const;

    // Kept for copies of the component; the reader itself does not filter.
    QString Filter;
    bool Filtered = false;
    bool FastRead = false;
    bool ReadOnly = true;

    // On: texts from the file's DOS (or named) code page; off: Windows-1251.
    void SetOemTranslate(bool on);
    bool OemTranslate() const { return FOem; }

    // Opens the file; on failure the table stays closed and LastError tells why.
    void Open() override;
    bool OpenTable();
    void Close() override;
    bool IsOpen() const { return FHandle != nullptr; }
    QString LastError() const { return FLastError; }

    // The file's record count (deleted records included) while open.
    int RecordCount() override;
    bool FetchMore(int count) override;
    bool AllFetched() const override;
    // True when a record could not be read (a damaged or cut-off file); the
    // rows before it were fetched, LastError names the record.
    bool ReadFailed() const { return FReadFailed; }

    // Direct access by record number (0-based), independent of the cursor.
    // values gets one entry per field; false on a read error (LastError).
    bool ReadRecord(int record, QVector<QVariant>& values, bool* deleted = nullptr);
    // The record under the cursor when record < 0.
    bool IsDeleted(int record = -1);

    // The record as it lies in the file (the deletion mark first, then the
    // fields at FieldOffset); valid until the next read. nullptr on a read
    // error (LastError).
    const char* RawRecord(int record);
    int FieldOffset(int field) const { return FOffsets.value(field, -1); }
    // Texts of the current code page: decoded, and as UTF-8 (only for code
    // pages with one character per byte: SingleByteText()).
    QString DecodeText(const char* raw, int len) const;
    bool SingleByteText() const;
    // Appends the UTF-8 form of the bytes to out; returns the bytes written.
    int TextToUtf8(const char* raw, int len, char* out) const;

    const QVector<TDbfFieldSpec>& FileFields() const { return FFileFields; }
    int LanguageDriver() const { return FLanguageDriver; }
    // The code page texts are decoded from now ("IBM866", "windows-1251", ...).
    QByteArray TextCodec() const;

    // The code page a language-driver byte names; empty for 0 and unknown ones.
    static QByteArray CodecForLanguageDriver(int languageDriver);
    // The language-driver byte written for a code page ("IBM866" -> 0x65).
    static int LanguageDriverForCodec(const QByteArray& codec);

private:
    QVariant Decode(int field, const char* raw) const;
    void ResetDecoder();

    void* FHandle = nullptr; // DBFHandle
    QString FFolder;
    QString FTableName;
    bool FOem = false;
    int FLanguageDriver = 0;
    int FRecords = 0;
    int FNext = 0;
    bool FReadFailed = false;
    QString FLastError;
    QVector<TDbfFieldSpec> FFileFields;
    QVector<int> FOffsets;
    QByteArray FCodec;
    struct TDecoder;
    TDecoder* FDecoder = nullptr;
};

class TDbfWriter {
public:
    TDbfWriter();
    ~TDbfWriter(); // an unfinished file is removed
    TDbfWriter(const TDbfWriter&) = delete;
    TDbfWriter& operator=(const TDbfWriter&) = delete;

    // Starts the file; texts are encoded with codec and the header names it.
    bool Create(const QString& path, const QVector<TDbfFieldSpec>& fields, const QByteArray& codec = "IBM866");
    // One record: values by field (null = blank). Texts, numbers, booleans
    // and dates are formatted for the field's type.
    bool Append(const QVector<QVariant>& values, bool deleted = false);
    // Closes the file and renames it into place.
    bool Finish();
    void Abort();
    QString LastError() const { return FLastError; }
    int RecordCount() const { return FRecords; }

    // Validates a field as the writer would accept it ("" when fine).
    static QString CheckField(const TDbfFieldSpec& field);

    // The date of last change in the header (today unless set before Create).
    QDate LastModified = QDate::currentDate();

private:
    void* FHandle = nullptr;
    QString FPath;
    QString FTempPath;
    QVector<TDbfFieldSpec> FFields;
    QByteArray FCodec;
    int FRecords = 0;
    QString FLastError;
};
