#pragma once
// The exchange package: its header, the protocol table, the date formats of
// the package and the package writer.
//
// Calling order of a writer: create, fill Header, WriteHeader, WriteRecordSet
// once per record set, Finish, destroy. A writer destroyed before Finish
// leaves no file behind (and keeps a previous file of that name).
#include "DataSetUnit.h"
#include "SecHashUnit.h"
#include "sXmlWriterUnit.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>

class IProgressLog;
class TPackageCursor;
class TXsdStreamCheck;

struct TSendInfo {
    QString HOST_GUID; // always written
    QString SEND_GUID; // always written
    QString TARGET_HOST_GUID; // the rest only when not empty
    QString PREV_SEND_GUID;
    QString FILE_NUMBER;
    QString PREV_FILE_NUMBER;
    QString NEXT_FILE_NUMBER;
    QString PACKAGE_NUMBER;
};

struct TXmlDloHeader {
    QString chsm; // attribute chsm of MAIN
    QString FORMAT_GUID;
    QString PROTOCOL;
    QString VER;
    QString CREATE_BY;
    QString APP_BUILD; // read, never written
    QDateTime CREATE_TIME;
    QString TITLE;
    QString ECP;
    QString CLEAN; // written only when not empty
    TSendInfo SENDINFO;
};

// With defaults: chsm 40 "#", VER "3.0", CREATE_TIME now, the rest empty.
// Without: every text empty and CREATE_TIME null.
void InitHeader(TXmlDloHeader& header, bool defaults);

// "YYYY-MM-DD" "T" "HH:NN:SS" (seconds truncated).
QString FormatPackageDateTime(const QDateTime& value);
// "YYYY-MM-DD".
QString FormatPackageDate(const QDate& value);
// "yyyy-mm-dd hh:nn:ss" after the first "T" became a space; a text without
// time of day is that day at midnight. False (error text set) when the text
// does not fit. Independent of the locale.
bool ParsePackageDateTime(const QString& text, QDateTime& value, QString* error = nullptr);
// "yyyy-mm-dd". False (error text set) when the text does not fit.
bool ParsePackageDate(const QString& text, QDate& value, QString* error = nullptr);

// The protocol table: format GUID and XSD file of a protocol (names compared
// exactly). The XSD path is the templates folder, "/" and the file; with an
// empty folder, the program's templates folder. False for an unknown protocol
// (both values empty).
bool LookupProtocol(const QString& protocol, QString& formatGuid, QString& xsdPath,
                    const QString& templatesFolder = QString());
QString ProtocolFormatGuid(const QString& protocol);
QString ProtocolXsdFile(const QString& protocol);
QString ProtocolXsdPath(const QString& protocol, const QString& templatesFolder = QString());

// The value of one column as the package holds it: dates as "YYYY-MM-DD" (with
// "T" and time of day when it is not midnight), null dates as "1900-01-01" or,
// for the end-date columns, "2222-01-01", numbers with "." as the decimal
// point, anything else as its text (not yet escaped).
QString FormatPackageValue(const QString& columnName, TFieldType fieldType, const QVariant& value);

class TSXmlDloWriter : public TSXmlWriter {
public:
    explicit TSXmlDloWriter(const QString& fileName);
    ~TSXmlDloWriter() override;

    TXmlDloHeader Header;

    // The declaration, MAIN, the header elements, SENDINFO, DATAMAIN, DOCUMENTS.
    void WriteHeader();
    // Remembers the name when one is given, then opens the remembered name.
    void BeginRecordSet(const QString& name = QString());
    void EndRecordSet();
    // The current row of the dataset as one record.
    void WriteRecord(TDataSet& dataSet);
    // Every row from the first to the end; the progress log's gauge follows
    // WrittenCount when showProgress is set and a log is given. The writer
    // keeps no row: a query opened forward-only streams in constant memory.
    bool WriteRecordSet(TDataSet& dataSet, const QString& name, IProgressLog* progress = nullptr,
                        bool showProgress = false);
    // The same from a package cursor: the values go into the file as bytes,
    // exactly as the dataset form writes them. False (nothing written) when
    // the cursor's TAG_ or TAG_ATTR_ column is not a text; an error of the
    // cursor while reading leaves the set unfinished (the caller fails).
    // tieColumns, sortColumn: consecutive rows equal in the tie columns are
    // written in the order of sortColumn (a text, ordered as the engine
    // orders Windows-1251 texts), for a cursor whose order lacks that last key.
    bool WriteRecordSet(TPackageCursor& cursor, const QString& name, IProgressLog* progress = nullptr,
                        bool showProgress = false, const QStringList& tieColumns = QStringList(),
                        const QString& sortColumn = QString());
    // Closes DOCUMENTS, DATAMAIN and MAIN.
    void WriteFooter();
    // Footer, close, checksum stamped (also into Header.chsm), the file moved
    // into place, the XSD check of Header.PROTOCOL. On a failed check the
    // stamped file stays and ValidationFailed() is set; on a write failure no
    // file is left. LastError() holds the reason in both cases; the caller
    // shows it ("В XML-файле обнаружены несоответствия XSD-схеме!" for a
    // failed check).
    bool Finish();
    // The same as Finish (the name callers written before used).
    bool FinishQuiet() { return Finish(); }

    QString RecordSetName() const { return FRecordSetName; }
    int WrittenCount() const { return FWrittenCount; }
    bool Finished() const { return FFinished; }
    bool ValidationFailed() const { return FValidationFailed; }
    // The folder the XSD schemas are looked up in (default: the program's).
    QString TemplatesFolder;
    // On (before WriteHeader): the schema check runs on a thread of its own
    // beside the writing, over the bytes as they are written, with a
    // checksum of the right form in place of the placeholder (the schema
    // checks the form of chsm, and the real checksum is known only at the
    // end). Only a failed check is then repeated on the finished file, so
    // that its message names the place in that file. The checksum is then
    // taken on a thread of its own too.
    bool SchemaCheckWhileWriting = false;
    // The schema check of the finished package (as Finish runs it).
    static bool CheckSchema(const QString& fileName, const QString& protocol, const QString& templatesFolder,
                            QString& error);
    // Time spent on the checksum and on the schema check of Finish, in ms.
    double ChecksumMs() const { return FChecksumNs / 1e6; }
    double SchemaMs() const { return FSchemaNs / 1e6; }

protected:
    void Written(const char* data, qsizetype size) override;

private:
    struct TColumnPlan;
    void WriteRow(TDataSet& dataSet, const TColumnPlan& plan);

    QString FRecordSetName;
    int FWrittenCount = 0;
    bool FFinished = false;
    bool FValidationFailed = false;
    TPackageChecksum FChecksum; // of the bytes as they go into the file
    std::unique_ptr<TPackageChecksumBeside> FChecksumBeside; // the same, beside the writing
    std::unique_ptr<TXsdStreamCheck> FStreamCheck;
    qint64 FWrittenBytes = 0;
    qint64 FChecksumNs = 0;
    qint64 FSchemaNs = 0;
};
