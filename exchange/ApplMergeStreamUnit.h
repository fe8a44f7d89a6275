#pragma once
// The staging of an application merge package in one pass, for the common
// case: the file is read once and its bytes go to the package checksum, to
// the XSD check (on a thread of its own, beside the reading) and to a SAX
// parse whose records are staged straight from the parser's texts with one
// prepared insert, its message filled in place.
//
// The pass takes a package only as the general path (checksum, reader,
// schema, header checks, staging through the dataset) would take it, with
// the same values staged. Anything it does not read the usual way — a
// comment, CDATA, a DTD or processing instruction, a record out of the usual
// shape, a value the insert cannot take as it stands — or any failed check
// ends the pass with false; the caller then rolls the staging back and reads
// the package the general way, which tells why.
#include "XmlDloWriterUnit.h"

#include <QString>

class IProgressLog;
class TFbDatabase;

// The staged columns: the staging table's column, the package element and
// how its text is taken.
enum TApplStageKind { askText, askInt, askIntOrNull, askDate };
struct TApplStageColumn {
    const char* Column;
    const char* Element;
    TApplStageKind Kind;
};
constexpr int ApplStageColumnCount = 17;
extern const TApplStageColumn ApplStageColumns[ApplStageColumnCount];

class TApplPackageStream {
public:
    TApplPackageStream(TFbDatabase* db, IProgressLog* log);
    ~TApplPackageStream();
    TApplPackageStream(const TApplPackageStream&) = delete;
    TApplPackageStream& operator=(const TApplPackageStream&) = delete;

    // Reads the package, checks its checksum and schema and stages its
    // records in the database's transaction (not committed). True when every
    // record is staged and both checks hold; the header is then in Header()
    // for the caller's checks.
    bool Run(const QString& package, const QString& xsdPath);
    const TXmlDloHeader& Header() const { return FHeader; }
    int Staged() const { return FStaged; }
    // Why the pass gave up (for diagnostics; the general path tells the user).
    QString Why() const { return FWhy; }

private:
    struct TParse;
    TFbDatabase* FDb;
    IProgressLog* FLog;
    TXmlDloHeader FHeader;
    int FStaged = 0;
    QString FWhy;
};
