/*
 * Checks the checksum stamped on an exchange package and reads one record set of it in two
 * streaming passes. Open runs ScanStructure over the whole file to collect the header, the path
 * and depth of the records, their number and the column names. First then starts a fresh reader,
 * and Next moves that reader forward by one record, copying it into the single row of FRecords.
 * Both passes keep the stack of open element names in TScan and recognise a record by the same
 * joined path, so the count of the first pass fits what the second one finds. The tags must be set
 * before Open, because changing them closes the reader and drops its results.
 */
#include "XmlDloReaderUnit.h"

#include "SecHashUnit.h"
#include "XsdCheckUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <libxml/xmlreader.h>

// ---- checksum ----

bool VerifyChecksum(const QString& fileName, QString& error)
{
    error.clear();
    QString stamped;
    if (!ReadPackageChecksumAttribute(fileName, stamped, error))
        return false;
    // The placeholder is tested before the form of the value, so an unfinished package gets its
    // own message and not the one about a malformed checksum.
    if (stamped == PackageChecksumPlaceholder()) {
        error = QStringLiteral("Пакет не подписан контрольной суммой (файл не был завершён):\r\n%1")
                    .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    // Exactly 40 hex digits in either case; the comparison with the computed sum below ignores
    // case too.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{40}$"));
    if (!hex.match(stamped).hasMatch()) {
        error = QStringLiteral("Контрольная сумма пакета имеет неверный вид: \"%1\"").arg(stamped);
        return false;
    }
    const QString computed = ComputePackageChecksum(fileName, &error);
    if (computed.isEmpty())
        return false;
    if (computed.compare(stamped, Qt::CaseInsensitive) != 0) {
        error = QStringLiteral("Контрольная сумма пакета не совпадает с его содержимым: файл изменён или повреждён.\r\n"
                               "В файле: %1\r\nВычислено: %2")
                    .arg(stamped, computed);
        return false;
    }
    return true;
}

// ---- scanning ----

namespace {
QString fromXml(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

struct TReaderErrors {
    QString Text;
};

// Keeps the first real error only: later ones are often consequences of it, and warnings do not
// make a package unreadable. In libxml2 int2 holds the column of a parse error.
void readerError(void* arg, xmlErrorPtr error)
{
    auto* e = static_cast<TReaderErrors*>(arg);
    if (!e || !error || !e->Text.isEmpty() || error->level == XML_ERR_WARNING)
        return;
    e->Text = QStringLiteral("%1 (строка %2, позиция %3)")
                  .arg(QString::fromUtf8(error->message ? error->message : "").trimmed())
                  .arg(error->line)
                  .arg(error->int2);
}

// Every name is followed by a backslash, the last one too: MAIN and SENDINFO give
// "MAIN\SENDINFO\". Because of that a prefix test compares whole names, and "MAIN\DS\" is not
// taken for the start of "MAIN\DS_DOC\".
QString joinPath(const QStringList& names)
{
    QString p;
    for (const QString& n : names) {
        p += n;
        p += QLatin1Char('\\');
    }
    return p;
}
} // namespace

// One pass over the file with libxml2's streaming reader.
struct TSXmlDloReader::TScan {
    xmlTextReaderPtr Reader = nullptr;
    TReaderErrors Errors;
    QStringList Names; // open elements, level 1 first
    bool InRecord = false;
    int Column = -1; // column of the current child element

    ~TScan()
    {
        if (Reader)
            xmlFreeTextReader(Reader);
    }
};

namespace {
enum TNodeKind { nkOther, nkStart, nkEnd, nkText, nkRefused };

struct TNode {
    TNodeKind Kind = nkOther;
    bool Empty = false;
    QString Name;
    QString Text;
};

// Reads the next node; 1 a node, 0 the end, -1 an error.
int readNode(xmlTextReaderPtr r, TNode& node)
{
    // Whatever is not 1 goes back unchanged and leaves node as it was, so callers look at node
    // only after a 1.
    const int rc = xmlTextReaderRead(r);
    if (rc != 1)
        return rc;
    node = TNode();
    switch (xmlTextReaderNodeType(r)) {
    case XML_READER_TYPE_ELEMENT:
        node.Kind = nkStart;
        node.Name = fromXml(xmlTextReaderConstName(r));
        // libxml2 reports no end node for an element written as <A/>. Callers therefore have to
        // treat a start node with Empty set as the end of the element as well.
        node.Empty = xmlTextReaderIsEmptyElement(r) == 1;
        break;
    case XML_READER_TYPE_END_ELEMENT:
        node.Kind = nkEnd;
        node.Name = fromXml(xmlTextReaderConstName(r));
        break;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA:
        node.Kind = nkText;
        node.Text = fromXml(xmlTextReaderConstValue(r));
        break;
    // A package is plain elements and text: a DTD could declare entities
    // (read from outside or expanding without end), and a reference to one
    // would read as an empty value. Such a file is refused, never read around.
    case XML_READER_TYPE_DOCUMENT_TYPE:
        node.Kind = nkRefused;
        node.Text = QStringLiteral("объявление DOCTYPE");
        break;
    case XML_READER_TYPE_ENTITY_REFERENCE:
    case XML_READER_TYPE_ENTITY:
        node.Kind = nkRefused;
        node.Text = QStringLiteral("ссылку на сущность &") + fromXml(xmlTextReaderConstName(r)) + QLatin1Char(';');
        break;
    case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        node.Kind = nkRefused;
        node.Text =
            QStringLiteral("инструкцию обработки <?") + fromXml(xmlTextReaderConstName(r)) + QStringLiteral("?>");
        break;
    default:
        // Blanks between elements, comments.
        break;
    }
    return 1;
}

QString refusedMarkup(const QString& fileName, const TNode& node, xmlTextReaderPtr r)
{
    return QStringLiteral("Пакет %1 содержит %2 (строка %3): DTD, сущности и инструкции обработки в пакетах "
                          "обмена не допускаются.")
        .arg(QDir::toNativeSeparators(fileName), node.Text)
        .arg(xmlTextReaderGetParserLineNumber(r));
}

// name="value" pairs of the current element, joined by single spaces.
QString attributeText(xmlTextReaderPtr r)
{
    QStringList pairs;
    if (xmlTextReaderHasAttributes(r) == 1) {
        while (xmlTextReaderMoveToNextAttribute(r) == 1)
            pairs.append(fromXml(xmlTextReaderConstName(r)) + QStringLiteral("=\"") +
                         fromXml(xmlTextReaderConstValue(r)) + QLatin1Char('"'));
        // Reading the attributes moves the reader onto them; this puts it back on the element
        // before the caller goes on.
        xmlTextReaderMoveToElement(r);
    }
    return pairs.join(QLatin1Char(' '));
}

QString attributeValue(xmlTextReaderPtr r, const char* name)
{
    // The returned string is a copy that belongs to the caller and has to be freed with xmlFree. A
    // missing attribute gives null, which becomes an empty string.
    xmlChar* v = xmlTextReaderGetAttribute(r, reinterpret_cast<const xmlChar*>(name));
    const QString s = fromXml(v);
    if (v)
        xmlFree(v);
    return s;
}
} // namespace

TSXmlDloReader::TSXmlDloReader()
{
    // Gives FRecords its first, empty table, so Records() returns a table even before Open.
    Close();
}

// Defined here and not in the header because TScan is a complete type only in this unit, and
// unique_ptr needs that to delete it.
TSXmlDloReader::~TSXmlDloReader() = default;

void TSXmlDloReader::SetFileName(const QString& value)
{
    FFileName = value;
    Close();
}

void TSXmlDloReader::SetDocumentTag(const QString& value)
{
    FDocumentTag = value;
    Close();
}

void TSXmlDloReader::SetRecordTag(const QString& value)
{
    FRecordTag = value;
    Close();
}

// A blank is only remembered and gets written before the next visible character. Leading blanks
// are dropped since out is still empty, and trailing ones never find a character to precede: "  a
// \r\n b " becomes "a b".
QString TSXmlDloReader::NormalizeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const bool isBlank =
            c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
        if (isBlank) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

// Drops everything learnt from the file but keeps the file name, the tags and the checksum switch.
// FRecords is replaced by a new table, so a pointer taken from Records() does not survive Close,
// Open or a change of tag.
void TSXmlDloReader::Close()
{
    FScan.reset();
    FActive = false;
    FEof = true;
    FError.clear();
    FRecordCount = 0;
    FLoaded = 0;
    FRecordSetNames.clear();
    FColumns.clear();
    FRecordPath.clear();
    FRecordLevel = 0;
    InitHeader(Header, false);
    FRecords = std::make_unique<TDataSet>();
}

// The first reason wins; a later failure caused by it cannot overwrite the message.
void TSXmlDloReader::Fail(const QString& text)
{
    if (FError.isEmpty())
        FError = text;
}

bool TSXmlDloReader::OpenScan()
{
    // Starts from an empty name stack as well as a new reader, since the names must match the
    // position in the file.
    FScan = std::make_unique<TScan>();
    if (!QFileInfo(FFileName).isFile()) {
        Fail(QStringLiteral("Не найден файл:\r\n%1").arg(QDir::toNativeSeparators(FFileName)));
        return false;
    }
    // No network, no DTD, entities left as references: nothing but the
    // file itself is read.
    FScan->Reader = xmlReaderForFile(QFile::encodeName(FFileName).constData(), nullptr, XML_PARSE_NONET);
    if (!FScan->Reader) {
        Fail(QStringLiteral("Не удалось открыть файл:\r\n%1").arg(QDir::toNativeSeparators(FFileName)));
        return false;
    }
    // The handler keeps the address of Errors, which stays valid because TScan lives on the heap
    // as long as its reader.
    xmlTextReaderSetStructuredErrorHandler(FScan->Reader, readerError, &FScan->Errors);
    return true;
}

void TSXmlDloReader::CloseScan()
{
    FScan.reset();
}

bool TSXmlDloReader::ScanStructure()
{
    TXmlLoadGuard guard;
    if (!OpenScan())
        return false;
    TScan& s = *FScan;

    QString documentPath;
    bool columnsDone = false;
    QHash<QString, QString> headerTexts; // path -> text
    TNode node;
    int rc;
    while ((rc = readNode(s.Reader, node)) == 1) {
        if (node.Kind == nkRefused) {
            Fail(refusedMarkup(FFileName, node, s.Reader));
            CloseScan();
            return false;
        }
        if (node.Kind == nkStart) {
            s.Names.append(node.Name);
            const int level = s.Names.size();
            const QString path = joinPath(s.Names);
            // The document element may stand at any depth; the first one with the tag fixes the
            // path, and the record path is then the first matching element below it.
            if (documentPath.isEmpty() && node.Name == FDocumentTag)
                documentPath = path;
            if (FRecordPath.isEmpty() && !documentPath.isEmpty() && node.Name == FRecordTag &&
                path.startsWith(documentPath) && path != documentPath)
                FRecordPath = path;
            // Records are recognised by path, not by parent element. A second set at the same path
            // adds its records to the count, and Next will step through them too.
            if (!FRecordPath.isEmpty() && path == FRecordPath) {
                ++FRecordCount;
                s.InRecord = true;
                FRecordLevel = level;
            } else if (s.InRecord && !columnsDone && level == FRecordLevel + 1) {
                if (!FColumns.contains(node.Name))
                    FColumns.append(node.Name);
            }
            // In the nesting MAIN, DATAMAIN, DOCUMENTS, set, the set elements are at level 4. Only
            // the depth is tested here, and repeated names are listed once.
            if (level == 4 && !FRecordSetNames.contains(node.Name))
                FRecordSetNames.append(node.Name);
            if (level == 1 && path == QStringLiteral("MAIN\\"))
                Header.chsm = attributeValue(s.Reader, "chsm");
        }
        // Runs after the start branch, so an empty element is first pushed and counted and then
        // closed within the same step.
        if (node.Kind == nkEnd || (node.Kind == nkStart && node.Empty)) {
            const int level = s.Names.size();
            if (s.InRecord && level == FRecordLevel) {
                s.InRecord = false;
                // The columns are those of the first record that has any.
                if (!FColumns.isEmpty())
                    columnsDone = true;
            }
            if (!s.Names.isEmpty())
                s.Names.removeLast();
        } else if (node.Kind == nkText) {
            const int level = s.Names.size();
            // Header values are at level 2 (MAIN\VER\) or level 3 (MAIN\SENDINFO\FILE_NUMBER\).
            // Record data lies deeper, so the map stays small whatever the size of the package.
            if (level == 2 || level == 3) {
                const QString text = NormalizeText(node.Text);
                if (!text.isEmpty())
                    headerTexts[joinPath(s.Names)] += text;
            }
        }
    }
    // A recorded error refuses the file even if the reader went on to the end of it.
    if (rc < 0 || !s.Errors.Text.isEmpty()) {
        Fail(QStringLiteral("Ошибка разбора XML-файла %1:\r\n%2")
                 .arg(QDir::toNativeSeparators(FFileName),
                      s.Errors.Text.isEmpty() ? QStringLiteral("файл не прочитан") : s.Errors.Text));
        CloseScan();
        return false;
    }
    CloseScan();

    const QString m = QStringLiteral("MAIN\\");
    const QString si = QStringLiteral("MAIN\\SENDINFO\\");
    auto text = [&](const QString& path) { return headerTexts.value(path); };
    Header.FORMAT_GUID = text(m + QStringLiteral("FORMAT_GUID\\"));
    Header.PROTOCOL = text(m + QStringLiteral("PROTOCOL\\"));
    Header.VER = text(m + QStringLiteral("VER\\"));
    Header.CREATE_BY = text(m + QStringLiteral("CREATE_BY\\"));
    Header.APP_BUILD = text(m + QStringLiteral("APP_BUILD\\"));
    Header.TITLE = text(m + QStringLiteral("TITLE\\"));
    Header.ECP = text(m + QStringLiteral("ECP\\"));
    Header.CLEAN = text(m + QStringLiteral("CLEAN\\"));
    Header.SENDINFO.HOST_GUID = text(si + QStringLiteral("HOST_GUID\\"));
    Header.SENDINFO.SEND_GUID = text(si + QStringLiteral("SEND_GUID\\"));
    Header.SENDINFO.TARGET_HOST_GUID = text(si + QStringLiteral("TARGET_HOST_GUID\\"));
    Header.SENDINFO.PREV_SEND_GUID = text(si + QStringLiteral("PREV_SEND_GUID\\"));
    Header.SENDINFO.FILE_NUMBER = text(si + QStringLiteral("FILE_NUMBER\\"));
    Header.SENDINFO.PREV_FILE_NUMBER = text(si + QStringLiteral("PREV_FILE_NUMBER\\"));
    Header.SENDINFO.NEXT_FILE_NUMBER = text(si + QStringLiteral("NEXT_FILE_NUMBER\\"));
    Header.SENDINFO.PACKAGE_NUMBER = text(si + QStringLiteral("PACKAGE_NUMBER\\"));
    const QString createTime = m + QStringLiteral("CREATE_TIME\\");
    // An absent or blank CREATE_TIME is accepted and leaves the value set by InitHeader, as blank
    // texts never enter the map. Only a text that cannot be parsed fails.
    if (headerTexts.contains(createTime)) {
        QString error;
        if (!ParsePackageDateTime(headerTexts.value(createTime), Header.CREATE_TIME, &error)) {
            Fail(QStringLiteral("Неверное время создания пакета (CREATE_TIME): ") + error);
            return false;
        }
    }
    return true;
}

bool TSXmlDloReader::Open()
{
    Close();
    if (FCheckChecksum) {
        QString error;
        if (!VerifyChecksum(FFileName, error)) {
            Fail(error);
            return false;
        }
    }
    if (!ScanStructure()) {
        // Close clears FError, so the message is carried over it; the half-collected header and
        // counts are dropped.
        const QString error = FError;
        Close();
        FError = error;
        return false;
    }
    // Reached when the set is absent, and also when its records have no child elements.
    if (FColumns.isEmpty()) {
        FActive = false;
        FEof = true;
        return true;
    }
    // Fields are added in the order of FColumns, so a column index is also a field index.
    // TAG_ATTR_ has to come last, because Next finds it as FieldCount() - 1.
    for (const QString& c : FColumns)
        FRecords->AddField(c, ftString, 1024);
    FRecords->AddField(QStringLiteral("TAG_ATTR_"), ftString, 1024);
    FRecords->Open();
    FActive = true;
    return First();
}

bool TSXmlDloReader::First()
{
    if (!FActive)
        return false;
    // The table gets its one row here; Next only overwrites the values of that row.
    FRecords->EmptyDataSet();
    FRecords->Append();
    FLoaded = 0;
    FEof = false;
    FError.clear();
    // A streaming reader cannot go back, so returning to the first record means reading the file
    // from its start again.
    FScan.reset();
    if (!OpenScan()) {
        FEof = true;
        return false;
    }
    return Next();
}

bool TSXmlDloReader::Next()
{
    if (!FActive || !FScan || FLoaded > FRecordCount)
        return false;
    // With two records First leaves FLoaded at 1, the next call makes it 2, and the call after
    // that lands here. It sets Eof, returns true and leaves the last record in the row.
    if (FLoaded == FRecordCount) {
        FEof = true;
        return true;
    }
    ++FLoaded;
    const int attrColumn = FRecords->FieldCount() - 1;
    // Cleared first, so that a field missing or empty in this record reads null and does not keep
    // the value of the previous one.
    for (int c = 0; c < FRecords->FieldCount(); ++c)
        FRecords->SetCurrentValue(c, QVariant());

    TXmlLoadGuard guard;
    TScan& s = *FScan;
    TNode node;
    int rc;
    QVector<QString> values(FRecords->FieldCount());
    QVector<bool> filled(FRecords->FieldCount(), false);
    // Dropping the scan makes every later Next return false until First opens a new one. The
    // message is complete before the call, so it may be built from the scan that is released here.
    auto fail = [&](const QString& text) {
        Fail(text);
        FEof = true;
        FScan.reset();
        return false;
    };
    while ((rc = readNode(s.Reader, node)) == 1) {
        if (node.Kind == nkRefused)
            return fail(refusedMarkup(FFileName, node, s.Reader));
        if (node.Kind == nkStart) {
            s.Names.append(node.Name);
            const int level = s.Names.size();
            if (level <= FRecordLevel) {
                // Starts at or above the record level decide anew whether the reader is inside a
                // record of this set; the cheap level test spares joining the path for the others.
                s.InRecord = level == FRecordLevel && joinPath(s.Names) == FRecordPath;
                if (s.InRecord) {
                    const QString attrs = attributeText(s.Reader);
                    if (!attrs.isEmpty())
                        FRecords->SetCurrentValue(attrColumn, attrs);
                }
            } else if (s.InRecord && level == FRecordLevel + 1) {
                s.Column = -1;
                for (int c = 0; c < FColumns.size(); ++c)
                    if (FColumns.at(c) == node.Name) {
                        s.Column = c;
                        break;
                    }
                // The columns were fixed from the first record that has any, so an unknown field
                // ends the reading instead of being lost silently.
                if (s.Column < 0)
                    return fail(QStringLiteral("Запись %1 № %2 набора %3 содержит поле %4, которого нет в первой "
                                               "записи набора.")
                                    .arg(FRecordTag)
                                    .arg(FLoaded)
                                    .arg(FDocumentTag, node.Name));
            }
        } else if (node.Kind == nkText) {
            // Only text directly inside a column element counts; text of elements nested deeper
            // has a longer name stack and is passed over.
            if (s.InRecord && s.Names.size() == FRecordLevel + 1 && s.Column >= 0) {
                const QString text = NormalizeText(node.Text);
                if (!text.isEmpty()) {
                    values[s.Column] += text;
                    filled[s.Column] = true;
                }
            }
        }
        if (node.Kind == nkEnd || (node.Kind == nkStart && node.Empty)) {
            const int level = s.Names.size();
            if (level == FRecordLevel + 1)
                s.Column = -1;
            // Taken before the name is removed, while the stack still includes the record itself.
            const bool complete = s.InRecord && level == FRecordLevel;
            if (!s.Names.isEmpty())
                s.Names.removeLast();
            if (complete) {
                s.InRecord = false;
                for (int c = 0; c < FColumns.size(); ++c)
                    if (filled.at(c))
                        FRecords->SetCurrentValue(c, values.at(c));
                // The reader stays just behind this record with the stack already shortened, which
                // is where the next call continues.
                return true;
            }
        }
    }
    if (rc < 0 || !s.Errors.Text.isEmpty())
        return fail(QStringLiteral("Ошибка разбора XML-файла %1:\r\n%2")
                        .arg(QDir::toNativeSeparators(FFileName),
                             s.Errors.Text.isEmpty() ? QStringLiteral("файл не прочитан") : s.Errors.Text));
    // The file ended before the record: it changed since it was opened.
    return fail(QStringLiteral("Пакет закончился раньше записи № %1 набора %2.").arg(FLoaded).arg(FDocumentTag));
}
