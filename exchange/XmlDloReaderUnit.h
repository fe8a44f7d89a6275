#pragma once
// The package reader: the header of an exchange package and, record by record,
// one of its record sets, through a one-row table. The file is scanned with
// libxml2's streaming reader (no network, no entity expansion, nothing loaded
// from outside) and never held as a tree.
//
// Calling order: set FileName, DocumentTag and RecordTag; Open; test Active;
// read Header; then RecordCount times read the columns of Records() and call
// Next (or loop until Eof). Check the result of Next: a record that cannot be
// loaded ends the loop with LastError set.
#include "DataSetUnit.h"
#include "XmlDloWriterUnit.h"

#include <QString>
#include <QStringList>
#include <memory>

// The chsm of the root start tag must be the checksum of the package's
// content. A placeholder (an unfinished package), a malformed value or a
// mismatch is refused with a message saying which.
bool VerifyChecksum(const QString& fileName, QString& error);

class TSXmlDloReader {
public:
    TSXmlDloReader();
    ~TSXmlDloReader();
    TSXmlDloReader(const TSXmlDloReader&) = delete;
    TSXmlDloReader& operator=(const TSXmlDloReader&) = delete;

    // Setting any of the three closes the reader.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value);
    QString DocumentTag() const { return FDocumentTag; } // e.g. DS_DOC
    void SetDocumentTag(const QString& value);
    QString RecordTag() const { return FRecordTag; } // e.g. DS
    void SetRecordTag(const QString& value);
    // On by default: Open refuses a package whose checksum does not hold.
    bool CheckChecksum() const { return FCheckChecksum; }
    void SetCheckChecksum(bool value) { FCheckChecksum = value; }

    // Reads the header and finds the record set. False when the file cannot
    // be read (malformed, checksum refused, CREATE_TIME unreadable):
    // LastError tells why. True otherwise, also when the set is absent
    // (Active then no, Eof yes, Header filled).
    bool Open();
    void Close();
    bool Active() const { return FActive; }
    bool Eof() const { return FEof; }
    QString LastError() const { return FError; }

    TXmlDloHeader Header;
    int RecordCount() const { return FRecordCount; }
    QStringList RecordSetNames() const { return FRecordSetNames; }
    // One row: a text column per child element of the first record (names
    // looked up ignoring case), then TAG_ATTR_. An empty element reads null.
    TDataSet* Records() { return FRecords.get(); }

    // Back to the first record. False when it cannot be loaded.
    bool First();
    // Loads the following record; after the last one only sets Eof. False
    // when the record cannot be loaded (LastError names the reason).
    bool Next();

    // Trimmed, with every inner run of blanks (space, tab, CR, LF) as one space.
    static QString NormalizeText(const QString& text);

private:
    struct TScan;
    bool ScanStructure();
    bool OpenScan();
    void CloseScan();
    void Fail(const QString& text);

    QString FFileName;
    QString FDocumentTag;
    QString FRecordTag;
    bool FCheckChecksum = true;
    bool FActive = false;
    bool FEof = true;
    QString FError;
    int FRecordCount = 0;
    int FLoaded = 0;
    QStringList FRecordSetNames;
    QStringList FColumns;
    QString FRecordPath;
    int FRecordLevel = 0;
    std::unique_ptr<TDataSet> FRecords;
    std::unique_ptr<TScan> FScan;
};
