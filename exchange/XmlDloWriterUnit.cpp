/*
 * Writes an exchange package: header, record sets and footer go through the base writer into a
 * temporary file, which Finish stamps with its checksum, renames and checks against the schema of
 * its protocol. The calls go WriteHeader, then the record sets, then Finish, which adds the footer
 * itself. Written sees the bytes on their way out and feeds the checksum and the optional schema
 * check, so neither needs a second reading of the file in the usual case. A record set comes
 * either from a TDataSet, value by value, or from a TPackageCursor, whose rows are assembled as
 * bytes. The free functions at the top hold the value formats and the protocol table that both
 * ways and the reader share.
 */
#include "XmlDloWriterUnit.h"

#include "ClassMainSettingsUnit.h"
#include "PackageCursorUnit.h"
#include "ProgressLogUnit.h"
#include "SecHashUnit.h"
#include "XsdCheckUnit.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
// Written finds the chsm value by a fixed byte offset, so a declaration of another length would
// move the value away from that offset.
const QString Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

struct TProtocolRow {
    const char* Name;
    const char* FormatGuid;
    const char* XsdFile;
};

const TProtocolRow Protocols[] = {
    {"POLYCLINIC_REESTR", "{D619D0D5-7430-4840-9E35-C15BC1EF0E3D}", "krovex_receptlpu.xsd"},
    {"DECLAR_UNION", "{21D02CE5-B2FA-4978-9ADB-08D1100020DA}", "krovex_decuni.xsd"},
    {"DECLAR_REESTR", "{E692A1CD-2FB5-439B-89A2-1281AEC00447}", "krovex_declar.xsd"},
    {"SECTORS_REESTR", "{55183CB8-6582-498C-925A-A6162F89048A}", "krovex_sectors.xsd"},
    {"RLPENS_REESTR", "{0BC0B6C4-B33A-4D20-9C57-EE0691DB5428}", "krovex_rlpens.xsd"},
    {"APPL_REESTR", "{E906EC3A-8760-4017-AEF0-7A170C90C208}", "krovex_appl.xsd"},
};

// Compared with case. Returns a pointer into the static table, or nullptr for an unknown protocol.
const TProtocolRow* findProtocol(const QString& name)
{
    for (const TProtocolRow& r : Protocols)
        if (name == QLatin1String(r.Name))
            return &r;
    return nullptr;
}

// A null date in one of these columns is written as 2222-01-01, a null date anywhere else as
// 1900-01-01.
bool isEndDateName(const QString& name)
{
    static const QStringList names = {QStringLiteral("DATE_E"),  QStringLiteral("DATE_EP"),  QStringLiteral("DATE_EL"),
                                      QStringLiteral("DE_EDV"),  QStringLiteral("DATE_RSE"), QStringLiteral("DATE_ETN"),
                                      QStringLiteral("DATE_END")};
    return names.contains(name); // with case
}

bool isNumericType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftLargeint || t == ftFloat || t == ftBCD;
}

bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftDateTime;
}

QString numberText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Whole numbers below 1e18 fit into qint64 and are printed as integers: 1e16 gives
        // "10000000000000000", where the general format would give "1e+16".
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        // Shortest text that reads back as the same number, never in exponent form.
        if (d == std::trunc(d) && std::fabs(d) < 1e18)
            return QString::number(static_cast<qint64>(d));
        QString s = QString::number(d, 'g', 15);
        // Small fractions come out with an exponent: 0.00001234 gives "1.234e-05", is printed
        // again as "0.000012340000000" and loses its trailing zeros to become "0.00001234".
        if (s.contains(QLatin1Char('e'))) {
            s = QString::number(d, 'f', 15);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    default: return v.toString();
    }
}

// Used for the tag and attribute columns and for fields that are neither numeric nor date by type.
// Dates take the day-first form here; date fields get the ISO form in FormatPackageValue before
// they could reach this.
QString plainText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double: return numberText(v);
    default: return v.toString();
    }
}
} // namespace

// ---- header and formats ----

void InitHeader(TXmlDloHeader& header, bool defaults)
{
    // Everything is reset first, so nothing of an earlier package remains. The reader asks for no
    // defaults, which leaves a value absent from the file empty instead of looking as if it had
    // been read.
    header = TXmlDloHeader();
    if (defaults) {
        header.chsm = PackageChecksumPlaceholder();
        header.VER = QStringLiteral("3.0");
        header.CREATE_TIME = QDateTime::currentDateTime();
    }
}

QString FormatPackageDateTime(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString FormatPackageDate(const QDate& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

bool ParsePackageDateTime(const QString& text, QDateTime& value, QString* error)
{
    QString s = text;
    // Turning the T into a blank lets one expression accept both "2024-03-05T10:20" and
    // "2024-03-05 10:20". The error message still quotes the original text.
    const int t = s.indexOf(QLatin1Char('T'));
    if (t >= 0)
        s[t] = QLatin1Char(' ');
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(s);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Midnight stands when the text has no time part; missing seconds read as 0 because an
        // empty capture converts to 0.
        QTime tm(0, 0);
        bool timeOk = true;
        if (!m.captured(4).isEmpty()) {
            QString ms = m.captured(7);
            // The digits are a decimal fraction, so they are filled up on the right: ".5" becomes
            // "500", half a second, and not 5 ms.
            while (!ms.isEmpty() && ms.size() < 3)
                ms += QLatin1Char('0');
            tm = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
            timeOk = tm.isValid();
        }
        // The expression checks only the number of digits; impossible values such as 2023-02-30 or
        // 25:00 are rejected here.
        if (d.isValid() && timeOk) {
            value = QDateTime(d, tm);
            return true;
        }
    }
    // On failure the caller's value becomes invalid and does not keep an older date.
    value = QDateTime();
    if (error)
        *error = QStringLiteral("\"%1\" - неверное значение даты и времени (ожидается ГГГГ-ММ-ДДTЧЧ:ММ:СС).").arg(text);
    return false;
}

bool ParsePackageDate(const QString& text, QDate& value, QString* error)
{
    // Takes a date alone: a text with a time part does not match and is refused.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid()) {
            value = d;
            return true;
        }
    }
    value = QDate();
    if (error)
        *error = QStringLiteral("\"%1\" - неверное значение даты (ожидается ГГГГ-ММ-ДД).").arg(text);
    return false;
}

bool LookupProtocol(const QString& protocol, QString& formatGuid, QString& xsdPath, const QString& templatesFolder)
{
    const TProtocolRow* r = findProtocol(protocol);
    if (!r) {
        // Both results are cleared, so a caller that ignores the return value sees empty strings
        // and not those of an earlier protocol.
        formatGuid.clear();
        xsdPath.clear();
        return false;
    }
    formatGuid = QString::fromLatin1(r->FormatGuid);
    QString folder = templatesFolder;
    // An empty folder argument means the templates folder of the settings. Without settings the
    // path is just the file name, relative to the current directory.
    if (folder.isEmpty() && TClassMainSettings::Instance())
        folder = TClassMainSettings::Instance()->TemplatesFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    xsdPath = folder + QString::fromLatin1(r->XsdFile);
    return true;
}

QString ProtocolFormatGuid(const QString& protocol)
{
    const TProtocolRow* r = findProtocol(protocol);
    return r ? QString::fromLatin1(r->FormatGuid) : QString();
}

QString ProtocolXsdFile(const QString& protocol)
{
    const TProtocolRow* r = findProtocol(protocol);
    return r ? QString::fromLatin1(r->XsdFile) : QString();
}

QString ProtocolXsdPath(const QString& protocol, const QString& templatesFolder)
{
    // Stays empty for an unknown protocol, since LookupProtocol clears it.
    QString guid, path;
    LookupProtocol(protocol, guid, path, templatesFolder);
    return path;
}

// The field type chooses the form and the column name matters only for null dates. Nulls of other
// types give an empty text. A date field holding text that does not parse is written with that
// text unchanged.
QString FormatPackageValue(const QString& columnName, TFieldType fieldType, const QVariant& value)
{
    const bool isNull = !value.isValid() || value.isNull();
    if (isDateType(fieldType)) {
        if (isNull)
            return isEndDateName(columnName) ? QStringLiteral("2222-01-01") : QStringLiteral("1900-01-01");
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (!ParsePackageDateTime(value.toString(), dt))
            return value.toString();
        // Exactly midnight is written as a date alone, "2024-03-05". Half a second past midnight
        // still counts as a time and gives "2024-03-05T00:00:00".
        if (dt.time().msecsSinceStartOfDay() == 0)
            return FormatPackageDate(dt.date());
        return FormatPackageDateTime(dt);
    }
    if (isNull)
        return QString();
    if (isNumericType(fieldType)) {
        QString s = numberText(value);
        // A numeric field may hold its number as text with a decimal comma; the package uses a
        // point.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s;
    }
    return plainText(value);
}

// ---- TSXmlDloWriter ----

struct TSXmlDloWriter::TColumnPlan {
    // Both indexes are -1 when the data set has no such column; neither column is written as an
    // element.
    int TagColumn = -1;
    int AttrColumn = -1;
    QVector<int> Columns; // the columns written as elements, in order
};

TSXmlDloWriter::TSXmlDloWriter(const QString& fileName) : TSXmlWriter(fileName)
{
    InitHeader(Header, true);
}

TSXmlDloWriter::~TSXmlDloWriter()
{
    FStreamCheck.reset();
    // Not finished: the package is incomplete, nothing is put in place.
    if (!FFinished)
        Discard();
}

void TSXmlDloWriter::WriteHeader()
{
    // Both helpers are made only while no byte has been written, because a checksum or a schema
    // check has to see the package from its first byte. The schema is chosen here from
    // Header.PROTOCOL, so that field must be set before this call.
    if (SchemaCheckWhileWriting && IsOpen() && !FStreamCheck && FWrittenBytes == 0)
        FStreamCheck = std::make_unique<TXsdStreamCheck>(ProtocolXsdPath(Header.PROTOCOL, TemplatesFolder), FileName());
    if (SchemaCheckWhileWriting && IsOpen() && !FChecksumBeside && FWrittenBytes == 0)
        FChecksumBeside = std::make_unique<TPackageChecksumBeside>();
    WriteRaw(Declaration);
    // chsm has to stay the first attribute of MAIN: Written counts 12 bytes for the text <MAIN
    // chsm=" and expects the value right behind it.
    OpenTag(QStringLiteral("MAIN chsm=\"") + Header.chsm + QLatin1Char('"'));
    WriteElement(QStringLiteral("FORMAT_GUID"), Header.FORMAT_GUID, false, true);
    WriteElement(QStringLiteral("PROTOCOL"), Header.PROTOCOL, false, true);
    WriteElement(QStringLiteral("VER"), Header.VER, false, true);
    WriteElement(QStringLiteral("CREATE_BY"), Header.CREATE_BY, false, true);
    WriteElement(QStringLiteral("CREATE_TIME"), FormatPackageDateTime(Header.CREATE_TIME), false, true);
    WriteElement(QStringLiteral("TITLE"), Header.TITLE, false, true);
    WriteElement(QStringLiteral("ECP"), Header.ECP, false, true);
    WriteElement(QStringLiteral("CLEAN"), Header.CLEAN, false, false);
    const TSendInfo& si = Header.SENDINFO;
    OpenTag(QStringLiteral("SENDINFO"));
    WriteElement(QStringLiteral("HOST_GUID"), si.HOST_GUID, false, true);
    WriteElement(QStringLiteral("SEND_GUID"), si.SEND_GUID, false, true);
    WriteElement(QStringLiteral("TARGET_HOST_GUID"), si.TARGET_HOST_GUID, false, false);
    WriteElement(QStringLiteral("PREV_SEND_GUID"), si.PREV_SEND_GUID, false, false);
    WriteElement(QStringLiteral("FILE_NUMBER"), si.FILE_NUMBER, false, false);
    WriteElement(QStringLiteral("PREV_FILE_NUMBER"), si.PREV_FILE_NUMBER, false, false);
    WriteElement(QStringLiteral("NEXT_FILE_NUMBER"), si.NEXT_FILE_NUMBER, false, false);
    WriteElement(QStringLiteral("PACKAGE_NUMBER"), si.PACKAGE_NUMBER, false, false);
    CloseTag(QStringLiteral("SENDINFO"), true);
    // DATAMAIN and DOCUMENTS stay open for the record sets, which thus become level 4 elements,
    // where the reader looks for their names. WriteFooter closes them.
    OpenTag(QStringLiteral("DATAMAIN"));
    OpenTag(QStringLiteral("DOCUMENTS"));
}

void TSXmlDloWriter::BeginRecordSet(const QString& name)
{
    // An empty name keeps the current one. The name is stored because EndRecordSet closes the tag
    // from it, so sets cannot be nested.
    if (!name.isEmpty())
        FRecordSetName = name;
    OpenTag(FRecordSetName);
}

void TSXmlDloWriter::EndRecordSet()
{
    CloseTag(FRecordSetName, true);
}

namespace {
// Column names compared with case, as the queries give them.
int exactFieldIndex(const TDataSet& ds, const QString& name)
{
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.FieldDef(i).Name == name)
            return i;
    return -1;
}
} // namespace

void TSXmlDloWriter::WriteRow(TDataSet& ds, const TColumnPlan& plan)
{
    // TAG_ names the element of the row and TAG_ATTR_ is put into its start tag as it stands: DS
    // with ID="5" opens <DS ID="5"> and closes with DS alone. When the tag is empty the columns go
    // straight into the set and the attributes are not written.
    const QString tag = plan.TagColumn >= 0 ? plainText(ds.CurrentValue(plan.TagColumn)) : QString();
    const QString attr =
        plan.AttrColumn >= 0 ? QStringLiteral(" ") + plainText(ds.CurrentValue(plan.AttrColumn)) : QString();
    if (!tag.isEmpty())
        OpenTag(tag + attr);
    for (int c : plan.Columns) {
        const TFieldDef& def = ds.FieldDef(c);
        WriteElement(def.Name, FormatPackageValue(def.Name, def.DataType, ds.CurrentValue(c)), false, true);
    }
    if (!tag.isEmpty())
        CloseTag(tag, true);
}

void TSXmlDloWriter::WriteRecord(TDataSet& dataSet)
{
    // The plan is built anew for every record, as each call may bring another data set. The caller
    // has to open and close the record set around these calls.
    TColumnPlan plan;
    plan.TagColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_"));
    plan.AttrColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_ATTR_"));
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (i != plan.TagColumn && i != plan.AttrColumn)
            plan.Columns.append(i);
    WriteRow(dataSet, plan);
}

bool TSXmlDloWriter::WriteRecordSet(TDataSet& dataSet, const QString& name, IProgressLog* progress, bool showProgress)
{
    BeginRecordSet(name);
    FWrittenCount = 0;
    // Built once for the whole set, so the column names are not searched again for every row.
    TColumnPlan plan;
    plan.TagColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_"));
    plan.AttrColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_ATTR_"));
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (i != plan.TagColumn && i != plan.AttrColumn)
            plan.Columns.append(i);
    dataSet.First();
    while (!dataSet.Eof() && dataSet.RecNo() >= 0) {
        WriteRow(dataSet, plan);
        ++FWrittenCount;
        if (showProgress && progress) {
            progress->IncProgress(1);
            if (FWrittenCount % 500 == 0)
                progress->ProcessEvents();
        }
        dataSet.Next();
    }
    EndRecordSet();
    return true;
}

void TSXmlDloWriter::WriteFooter()
{
    // Closes in the reverse order of WriteHeader; a record set still open at this point would
    // break the nesting.
    CloseTag(QStringLiteral("DOCUMENTS"), true);
    CloseTag(QStringLiteral("DATAMAIN"), true);
    CloseTag(QStringLiteral("MAIN"), true);
}

bool TSXmlDloWriter::Finish()
{
    // A package is finished once; a second call returns false and touches nothing.
    if (FFinished)
        return false;
    FValidationFailed = false;
    // Failures before the rename end here: the temporary file is discarded, and FFinished keeps
    // the destructor from discarding it again.
    auto failWrite = [&]() {
        Discard();
        FFinished = true;
        return false;
    };
    if (!IsOpen()) {
        SetError(QStringLiteral("Файл пакета не создан:\r\n%1").arg(FileName()));
        return failWrite();
    }
    WriteFooter();
    if (!CloseTemp())
        return failWrite();
    // Stamped before it takes the final name: a package under that name is
    // always complete and checksummed. The checksum was taken from the bytes
    // on their way into the file.
    QString error;
    QElapsedTimer clock;
    clock.start();
    // The sum is taken after the footer is written and the file closed, as it covers all the bytes
    // that passed through Written. The choice mirrors the one there: only one of the two objects
    // has been fed.
    const QString sum = FChecksumBeside ? FChecksumBeside->Result() : FChecksum.Result();
    if (!StampPackageChecksumValue(TempFileName(), sum, &error)) {
        SetError(error);
        return failWrite();
    }
    FChecksumNs += clock.nsecsElapsed();
    Header.chsm = sum;
    if (!CommitTemp())
        return failWrite();
    FFinished = true;

    clock.start();
    bool valid = false;
    // The running check counts only if its schema is still the one that Header.PROTOCOL and
    // TemplatesFolder lead to, since both can change after the header was written.
    if (FStreamCheck && FStreamCheck->XsdPath() == ProtocolXsdPath(Header.PROTOCOL, TemplatesFolder))
        valid = FStreamCheck->Finish(error);
    FStreamCheck.reset();
    // If there was no running check, or it did not pass, the finished file is validated as a
    // whole, and that result and its message decide.
    if (!valid)
        valid = CheckSchema(FileName(), Header.PROTOCOL, TemplatesFolder, error);
    FSchemaNs += clock.nsecsElapsed();
    if (!valid) {
        // The package already has its final name here and stays there. This flag lets the caller
        // tell a complete package that breaks its schema from one that was not written.
        FValidationFailed = true;
        SetError(error);
        return false;
    }
    return true;
}

bool TSXmlDloWriter::CheckSchema(const QString& fileName, const QString& protocol, const QString& templatesFolder,
                                 QString& error)
{
    return ValidateAgainstXsd(fileName, ProtocolXsdPath(protocol, templatesFolder), error);
}

void TSXmlDloWriter::Written(const char* data, qsizetype size)
{
    QElapsedTimer clock;
    clock.start();
    // The checksum gets the bytes as they are written; only the copy for the schema check is
    // altered below.
    if (FChecksumBeside)
        FChecksumBeside->Feed(data, size);
    else
        FChecksum.Feed(data, size);
    FChecksumNs += clock.nsecsElapsed();
    if (FStreamCheck) {
        // The 40 characters of chsm (after "<MAIN chsm=\"") go to the check
        // as a checksum of the right form.
        constexpr qint64 from = PackageRootTagOffset + 12, to = from + 40;
        // The value can be split between blocks, so just the overlap is replaced. Were it at bytes
        // 60 to 99, a block of 30 bytes starting at 50 would have its indexes 10 to 29 set to '0',
        // and the next block would bring the rest.
        if (FWrittenBytes < to && FWrittenBytes + size > from) {
            QByteArray copy(data, size);
            for (qint64 i = qMax(from, FWrittenBytes); i < qMin(to, FWrittenBytes + size); ++i)
                copy[i - FWrittenBytes] = '0';
            FStreamCheck->Feed(copy.constData(), copy.size());
        } else {
            FStreamCheck->Feed(data, size);
        }
    }
    // Moved on last, because until here it is the position in the file of data[0].
    FWrittenBytes += size;
}

// ---- the record set from a package cursor ----

namespace {
// Appends the text with the five escapes (the special characters are ASCII,
// so the Windows-1251 bytes are escaped as they are).
void appendEscaped(QByteArray& out, QByteArrayView text)
{
    const char* p = text.data();
    const qsizetype n = text.size();
    // Unescaped runs are copied in one piece: from marks the start of the run not yet copied. For
    // "a<b" the run "a" and "&lt;" are appended at index 1, from becomes 2, and the tail "b"
    // follows after the loop.
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char* esc = nullptr;
        switch (p[i]) {
        case '&': esc = "&amp;"; break;
        case '<': esc = "&lt;"; break;
        case '>': esc = "&gt;"; break;
        case '"': esc = "&quot;"; break;
        case '\'': esc = "&apos;"; break;
        default: continue;
        }
        out.append(p + from, i - from);
        out.append(esc);
        from = i + 1;
    }
    out.append(p + from, n - from);
}

void appendInteger(QByteArray& out, qint64 v)
{
    char digits[24];
    int n = 0;
    // The sign is removed in unsigned arithmetic because the smallest qint64 has no positive
    // counterpart: it correctly gives 9223372036854775808. The do loop makes zero print as "0".
    quint64 u = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        out.append('-');
    while (n > 0)
        out.append(digits[--n]);
}

void appendDigits(QByteArray& out, unsigned v, int width)
{
    // Fills from the right with leading zeros, 7 at width 2 giving "07". Digits beyond the width
    // are cut off, and the width must not exceed 8.
    char d[8];
    for (int i = width - 1; i >= 0; --i) {
        d[i] = char('0' + v % 10);
        v /= 10;
    }
    out.append(d, width);
}

// Days since 17.11.1858 as "YYYY-MM-DD" (the proleptic Gregorian calendar).
void appendDate(QByteArray& out, int days)
{
    // Days since 01.03.0000, then the civil date of that count.
    const qint64 z = qint64(days) + 678881;
    // Splits the count into 400-year eras of 146097 days, rounding down for negative counts too.
    // Day 0 gives z = 678881, era 4 and day 94493 of the era, then year 258 of the era and day 261
    // of that year.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years are counted from March, which puts the leap day at the end. Day 261 gives mp = 8, then
    // day 17 and month 11; with year 258 + 4 * 400 the result is 1858-11-17. January and February
    // belong to the year begun the March before, hence the 1 added below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = qint64(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    // Held within 0 to 9999, as there is room for four digits only.
    appendDigits(out, unsigned(qBound<qint64>(qint64(0), year, qint64(9999))), 4);
    out.append('-');
    appendDigits(out, month, 2);
    out.append('-');
    appendDigits(out, day, 2);
}

// Texts of one Windows-1251 value ordered as the engine orders them: by
// byte, a shorter text padded with blanks.
int compareBlankPadded(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const int c = n > 0 ? memcmp(a.data(), b.data(), size_t(n)) : 0;
    if (c != 0)
        return c;
    // When the common part is equal, the remainder of the longer text is compared with blanks.
    // "AB" equals "AB  ", but "AB" followed by a tab sorts before "AB", because a tab is less than
    // a blank.
    QByteArrayView rest = a.size() > n ? a.sliced(n) : b.sliced(n);
    const int sign = a.size() > n ? 1 : -1;
    for (char ch : rest)
        if (ch != ' ')
            return static_cast<unsigned char>(ch) < ' ' ? -sign : sign;
    return 0;
}
} // namespace

bool TSXmlDloWriter::WriteRecordSet(TPackageCursor& cursor, const QString& name, IProgressLog* progress,
                                    bool showProgress, const QStringList& tieColumns, const QString& sortColumn)
{
    const QVector<TPackageCursor::TColumn>& cols = cursor.Columns();
    const int tagColumn = cursor.ColumnIndex(QStringLiteral("TAG_"));
    const int attrColumn = cursor.ColumnIndex(QStringLiteral("TAG_ATTR_"));
    // A missing column (-1) passes, since both TAG_ and TAG_ATTR_ are optional; one that exists
    // has to be text.
    auto isText = [&](int c) {
        return c < 0 || cols.at(c).Kind == TPackageCursor::ckText || cols.at(c).Kind == TPackageCursor::ckFixedText;
    };
    // All the checks that can refuse the cursor stand before BeginRecordSet, so a false from them
    // means that nothing of the set has been written.
    if (!isText(tagColumn) || !isText(attrColumn))
        return false;
    QVector<int> ties;
    for (const QString& t : tieColumns) {
        const int c = cursor.ColumnIndex(t);
        if (c < 0)
            return false;
        ties.append(c);
    }
    const int sortIndex = sortColumn.isEmpty() ? -1 : cursor.ColumnIndex(sortColumn);
    if (!sortColumn.isEmpty() && (sortIndex < 0 || !isText(sortIndex)))
        return false;

    BeginRecordSet(name);
    FWrittenCount = 0;
    const int recordDepth = Depth();
    // The rows bypass OpenTag and WriteElement, so the line break and the indent of two blanks per
    // level are produced here.
    const QByteArray recordIndent = QByteArray("\r\n") + QByteArray(2 * recordDepth, ' ');
    struct TPlan {
        int Column;
        TPackageCursor::TKind Kind;
        QByteArray Open, Close, Null;
    };
    // Names, end tags and null texts are encoded once, before the rows, so that a row only appends
    // ready bytes. The lists made by openTags run parallel to this plan and share its index.
    QVector<TPlan> plan;
    for (int i = 0; i < cols.size(); ++i) {
        if (i == tagColumn || i == attrColumn)
            continue;
        const QByteArray n = EncodeText(cols.at(i).Name);
        TPlan p{i, cols.at(i).Kind, {}, "</" + n + ">", {}};
        if (p.Kind == TPackageCursor::ckDate || p.Kind == TPackageCursor::ckTimestamp)
            p.Null = isEndDateName(cols.at(i).Name) ? "2222-01-01" : "1900-01-01";
        plan.append(p);
    }
    // The column start tags depend on whether the row has a record tag.
    auto openTags = [&](int depth) {
        QVector<QByteArray> tags;
        for (const TPlan& p : plan)
            tags.append(QByteArray("\r\n") + QByteArray(2 * depth, ' ') + '<' + EncodeText(cols.at(p.Column).Name) +
                        '>');
        return tags;
    };
    const QVector<QByteArray> openInRecord = openTags(recordDepth + 1);
    const QVector<QByteArray> openBare = openTags(recordDepth);

    // Rows come in the order of the cursor; rows whose only difference in
    // the order is their last key are put in order here (see the caller).
    QByteArray row;
    row.reserve(1024);
    int pendingProgress = 0;
    // The rows of one tie group wait here with their sort keys.
    struct TWaiting {
        QByteArray Key;
        QByteArray Row;
    };
    QVector<TWaiting> group;
    // The number of slots in use. The vector is not shrunk after a flush, so the next group takes
    // over its slots.
    int groupSize = 0;
    QByteArray groupKey, key;
    auto flushGroup = [&]() {
        // The sort is stable: rows with equal keys keep the order of the cursor.
        if (groupSize > 1)
            std::stable_sort(group.begin(), group.begin() + groupSize,
                             [](const TWaiting& a, const TWaiting& b) { return compareBlankPadded(a.Key, b.Key) < 0; });
        for (int i = 0; i < groupSize; ++i)
            AppendBytes(group.at(i).Row.constData(), group.at(i).Row.size());
        groupSize = 0;
    };
    while (cursor.Next()) {
        row.clear();
        // A null tag and an empty one both mean a row without a record element. The view is used
        // again for the end tag after the columns have been read, so it relies on the cursor
        // keeping its text in place until the following Next.
        const QByteArrayView tag =
            tagColumn >= 0 && !cursor.IsNull(tagColumn) ? cursor.Text(tagColumn) : QByteArrayView();
        const bool hasTag = !tag.isEmpty();
        if (hasTag) {
            row.append(recordIndent);
            row.append('<');
            row.append(tag);
            // The blank is added even for null attributes, as WriteRow does, so both forms give
            // the same bytes. Tag and attributes are not escaped, because the attribute text is
            // markup itself.
            if (attrColumn >= 0) {
                row.append(' ');
                if (!cursor.IsNull(attrColumn))
                    row.append(cursor.Text(attrColumn));
            }
            row.append('>');
        }
        const QVector<QByteArray>& open = hasTag ? openInRecord : openBare;
        for (int k = 0; k < plan.size(); ++k) {
            const TPlan& p = plan.at(k);
            row.append(open.at(k));
            const bool null = cursor.IsNull(p.Column);
            switch (p.Kind) {
            case TPackageCursor::ckText:
            case TPackageCursor::ckFixedText:
                // A null text or number still gets its start and end tag with nothing between
                // them, so every row carries the same columns.
                if (!null)
                    appendEscaped(row, cursor.Text(p.Column));
                break;
            case TPackageCursor::ckInteger:
                if (!null)
                    appendInteger(row, cursor.Integer(p.Column));
                break;
            case TPackageCursor::ckDate:
                if (null)
                    row.append(p.Null);
                else
                    appendDate(row, cursor.Days(p.Column));
                break;
            case TPackageCursor::ckTimestamp:
                if (null) {
                    row.append(p.Null);
                } else {
                    appendDate(row, cursor.Days(p.Column));
                    // Milliseconds decide, as for the dataset form.
                    const unsigned t = cursor.TimeOfDay(p.Column);
                    // The time is counted in tenths of a millisecond. 372610000 is 37261 seconds
                    // and gives T10:21:01; a value below 10 is less than a millisecond, and the
                    // date is then written alone.
                    if (t / 10 != 0) {
                        const unsigned secs = t / 10000;
                        row.append('T');
                        appendDigits(row, secs / 3600, 2);
                        row.append(':');
                        appendDigits(row, secs / 60 % 60, 2);
                        row.append(':');
                        appendDigits(row, secs % 60, 2);
                    }
                }
                break;
            }
            row.append(p.Close);
        }
        if (hasTag) {
            row.append(recordIndent);
            row.append("</");
            row.append(tag);
            row.append('>');
        }
        // The key joins the tie columns unambiguously. A leading 0 or 1 byte tells null from an
        // empty text, and the length before each text keeps "ab", "c" apart from "a", "bc".
        if (sortIndex >= 0) {
            key.clear();
            for (int c : ties) {
                if (cursor.IsNull(c)) {
                    key.append('\0');
                } else if (cols.at(c).Kind == TPackageCursor::ckText ||
                           cols.at(c).Kind == TPackageCursor::ckFixedText) {
                    const QByteArrayView t = cursor.Text(c);
                    key.append('\1');
                    appendInteger(key, t.size());
                    key.append(':');
                    key.append(t);
                } else {
                    key.append('\1');
                    appendInteger(key, cursor.Integer(c));
                    if (cols.at(c).Kind == TPackageCursor::ckTimestamp) {
                        key.append('.');
                        appendInteger(key, cursor.Days(c));
                    }
                }
            }
            // Only neighbouring rows are compared, so the cursor has to deliver rows with equal
            // ties together. With a sort column but no tie columns the key never changes, and the
            // whole set waits in memory until the last flush.
            if (key != groupKey) {
                flushGroup();
                groupKey = key;
            }
            if (groupSize == group.size())
                group.append(TWaiting());
            TWaiting& w = group[groupSize++];
            // Copied, because the row waits here while the cursor moves on. A null sort value
            // becomes an empty key, which compares like blanks.
            w.Key = cursor.IsNull(sortIndex) ? QByteArray() : cursor.Text(sortIndex).toByteArray();
            w.Row = row;
        } else {
            AppendBytes(row.constData(), row.size());
        }
        ++FWrittenCount;
        if (showProgress && progress) {
            // Progress is reported in steps of 100 rows and the remainder after the loop: 250 rows
            // give 100, 100 and 50.
            if (++pendingProgress == 100) {
                progress->IncProgress(pendingProgress);
                pendingProgress = 0;
            }
            if (FWrittenCount % 500 == 0)
                progress->ProcessEvents();
        }
    }
    // The last group has no following row to push it out, and it must be written before the end
    // tag of the set.
    flushGroup();
    if (showProgress && progress && pendingProgress > 0)
        progress->IncProgress(pendingProgress);
    EndRecordSet();
    // Next returns false at the end and on an error alike; LastError tells them apart. Unlike the
    // early refusals, a false from here comes after rows may have been written and the set closed.
    return cursor.LastError().isEmpty();
}
