/*
 * Checks an XML document against an XSD schema with libxml2 and reports the first error with its
 * line, column, source text and url. ValidateAgainstXsd pulls a finished file through a text
 * reader, while TXsdStreamCheck takes the bytes block by block through Feed and parses them on a
 * thread of its own. Both load the schema inside a TXmlLoadGuard, which narrows libxml2's entity
 * loader to the schema's folder and restores the former handlers when it goes. The feeding and the
 * parsing thread share a bounded queue under FMutex; Finish comes after the last Feed and waits
 * for the verdict.
 */
#include "XsdCheckUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

namespace {
// Canonical folders of the innermost live guard. This is process-wide state because libxml2's
// loader callback carries no user pointer.
QStringList gAllowedFolders;
// Addresses guardedLoader turned down. A guard neither clears nor restores this list, so it grows
// across checks.
QStringList gRefused;
// The loader found by the first guard, kept for good so that a nested guard does not take
// guardedLoader for the default and make it call itself.
xmlExternalEntityLoader gDefaultLoader = nullptr;

// libxml2's unstructured messages: the errors that matter reach the
// structured handlers; the rest must not litter the terminal.
void silentGenericError(void*, const char*, ...) {}

bool insideAllowed(const QString& path)
{
    // The canonical path resolves links and "..", so a path cannot leave the folder by its
    // spelling. It is empty for a file that does not exist, which counts as outside.
    const QString canon = QFileInfo(path).canonicalFilePath();
    if (canon.isEmpty())
        return false;
    for (const QString& folder : gAllowedFolders)
        if (canon.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

xmlParserInputPtr guardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    QString address = QString::fromUtf8(url ? url : "");
    QString path = address;
    if (path.startsWith(QStringLiteral("file://")))
        path = path.mid(7);
    const bool remote = path.contains(QStringLiteral("://"));
    if (!address.isEmpty() && !remote && insideAllowed(path) && gDefaultLoader)
        return gDefaultLoader(url, id, ctxt);
    // An entity without an address is recorded by its public id instead. The null return tells
    // libxml2 that the load failed.
    gRefused.append(address.isEmpty() ? QString::fromUtf8(id ? id : "") : address);
    return nullptr;
}

// The first error a parse reports, with its place.
struct TErrorCollector {
    bool Has = false;
    QString Reason;
    int Line = 0;
    int Column = 0;
    QString File;
    xmlTextReaderPtr Reader = nullptr;
    xmlParserCtxtPtr Parser = nullptr;
};

// Shared handler for schema, reader and push-parser errors; userData must be a TErrorCollector
// that outlives the parse. Later errors are dropped because they are often consequences of the
// first, and warnings never fail a check.
void collectError(void* userData, xmlErrorPtr error)
{
    auto* c = static_cast<TErrorCollector*>(userData);
    if (!c || !error || c->Has || error->level == XML_ERR_WARNING)
        return;
    c->Has = true;
    c->Reason = QString::fromUtf8(error->message ? error->message : "").trimmed();
    c->Line = error->line;
    // libxml2 keeps the column in int2, with 0 when it is unknown. The reader or parser, whichever
    // is set, then supplies its current position, which has to be asked for now, before parsing
    // moves on.
    c->Column = error->int2;
    if (c->Column <= 0 && c->Reader)
        c->Column = xmlTextReaderGetParserColumnNumber(c->Reader);
    if (c->Line <= 0 && c->Reader)
        c->Line = xmlTextReaderGetParserLineNumber(c->Reader);
    if (c->Line <= 0 && c->Parser)
        c->Line = xmlSAX2GetLineNumber(c->Parser);
    if (c->Column <= 0 && c->Parser)
        c->Column = xmlSAX2GetColumnNumber(c->Parser);
    c->File = QString::fromUtf8(error->file ? error->file : "");
}

QString errorReport(const TErrorCollector& c, const QString& fileName)
{
    QString url = c.File.isEmpty() ? fileName : c.File;
    url.replace(QStringLiteral("%20"), QStringLiteral(" "));
    return c.Reason + QStringLiteral("\r\n") + QStringLiteral("Строка: ") + QString::number(c.Line) +
           QStringLiteral(", позиция: ") + QString::number(c.Column) + QStringLiteral("\r\n") +
           QStringLiteral("Текст: ") + PackageSourceLine(fileName, c.Line) + QStringLiteral("\r\n") +
           QStringLiteral("url: ") + url;
}
} // namespace

// ---- TXmlLoadGuard ----

TXmlLoadGuard::TXmlLoadGuard(const QStringList& allowedFolders)
{
    xmlInitParser();
    // The state found here is put back by the destructor, so guards may nest as long as they end
    // in the reverse order of their creation.
    FPreviousAllowed = gAllowedFolders;
    FPreviousLoader = reinterpret_cast<void*>(xmlGetExternalEntityLoader());
    if (!gDefaultLoader)
        gDefaultLoader = xmlGetExternalEntityLoader();
    QStringList allowed;
    for (const QString& f : allowedFolders) {
        // A folder that does not exist has no canonical path and is left out. An empty entry would
        // become the prefix "/" in insideAllowed and let every absolute path in.
        const QString canon = QFileInfo(f).canonicalFilePath();
        if (!canon.isEmpty())
            allowed.append(canon);
    }
    gAllowedFolders = allowed;
    xmlSetExternalEntityLoader(guardedLoader);
    FPreviousGenericError = reinterpret_cast<void*>(xmlGenericError);
    FPreviousGenericContext = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, silentGenericError);
}

TXmlLoadGuard::~TXmlLoadGuard()
{
    gAllowedFolders = FPreviousAllowed;
    xmlSetExternalEntityLoader(reinterpret_cast<xmlExternalEntityLoader>(FPreviousLoader));
    xmlSetGenericErrorFunc(FPreviousGenericContext, reinterpret_cast<xmlGenericErrorFunc>(FPreviousGenericError));
}

QStringList TXmlLoadGuard::RefusedUrls()
{
    return gRefused;
}

// ---- source lines ----

QString PackageSourceLine(const QString& fileName, int lineNo)
{
    // No line is known for some errors (0 or less); the report then shows an empty text.
    if (lineNo <= 0)
        return QString();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray first = f.readLine(4096);
    // Only the first line is searched for the encoding. Without a UTF-8 declaration there, the
    // line is decoded as Windows-1251.
    static const QRegularExpression utf8(QStringLiteral("encoding\\s*=\\s*[\"']utf-?8[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    const bool isUtf8 = utf8.match(QString::fromLatin1(first)).hasMatch();
    QByteArray line = first;
    // n is the number of the line held: for lineNo 3 the loop reads twice. If the file ends
    // earlier, n stays below lineNo and the result is empty rather than the wrong line.
    int n = 1;
    for (; n < lineNo && !f.atEnd(); ++n)
        line = f.readLine();
    if (n < lineNo || (lineNo == 1 && first.isEmpty()))
        return QString();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // Keeps the message short when a document has very long lines. The limit counts bytes, before
    // decoding.
    if (line.size() > 2000)
        line.truncate(2000);
    if (isUtf8)
        return QString::fromUtf8(line);
    QStringDecoder d("windows-1251");
    return d.decode(line);
}

// ---- the check ----

namespace {
// The schema (inside a load guard of its folder); null with errorText set.
xmlSchemaPtr loadSchema(const QString& xsdPath, QString& errorText)
{
    // Must outlive xmlSchemaParse, which reports into it. The schema returned belongs to the
    // caller, who frees it with xmlSchemaFree.
    TErrorCollector schemaErrors;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(QFile::encodeName(xsdPath).constData());
    if (!pctx) {
        errorText = QStringLiteral("Не удалось загрузить XSD-схему:\r\n%1").arg(QDir::toNativeSeparators(xsdPath));
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(pctx, collectError, &schemaErrors);
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (!schema)
        errorText = QStringLiteral("Ошибка в XSD-схеме %1:\r\n%2")
                        .arg(QDir::toNativeSeparators(xsdPath),
                             schemaErrors.Has ? schemaErrors.Reason + QStringLiteral(" (строка ") +
                                                    QString::number(schemaErrors.Line) + QLatin1Char(')')
                                              : QStringLiteral("схема не прочитана"));
    return schema;
}

// The check itself; openReader makes the reader over the document.
template <typename OpenReader>
bool validate(const QString& fileName, const QString& xsdPath, QString& errorText, OpenReader&& openReader)
{
    // Declared before the schema is loaded, so that includes and imports resolve only within the
    // schema's folder, and kept until the document has been read.
    TXmlLoadGuard guard(QStringList{QFileInfo(xsdPath).absolutePath()});
    xmlSchemaPtr schema = loadSchema(xsdPath, errorText);
    if (!schema)
        return false;

    TErrorCollector docErrors;
    bool ok = false;
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    // The reader is opened only once schema and validation context exist; a null here stands for
    // either failure and ends in the same message.
    xmlTextReaderPtr reader = vctx ? openReader() : nullptr;
    if (reader) {
        docErrors.Reader = reader;
        xmlSchemaSetValidStructuredErrors(vctx, collectError, &docErrors);
        xmlTextReaderSetStructuredErrorHandler(reader, collectError, &docErrors);
        if (xmlTextReaderSchemaValidateCtxt(reader, vctx, 0) == 0) {
            int r;
            // The body is empty because reading itself drives the validator. Read returns 1 per
            // node, 0 at the end and -1 on an error.
            while ((r = xmlTextReaderRead(reader)) == 1) {
            }
            // All three are needed: the end was reached, the validator agrees, and no error was
            // collected. If the reading fails without a collected error, the block below makes up
            // a reason so that the report is not blank.
            ok = r == 0 && xmlTextReaderIsValid(reader) == 1 && !docErrors.Has;
            if (!ok && !docErrors.Has) {
                docErrors.Has = true;
                docErrors.Reason = QStringLiteral("Файл не прочитан как XML-документ");
                docErrors.Line = xmlTextReaderGetParserLineNumber(reader);
                docErrors.Column = xmlTextReaderGetParserColumnNumber(reader);
            }
        } else {
            docErrors.Has = true;
            docErrors.Reason = QStringLiteral("Не удалось включить проверку по XSD-схеме");
        }
        // Freed in reverse order of dependence: the reader uses the validation context, and that
        // uses the schema.
        xmlFreeTextReader(reader);
    } else {
        docErrors.Has = true;
        docErrors.Reason = QStringLiteral("Не удалось открыть файл");
    }
    if (vctx)
        xmlSchemaFreeValidCtxt(vctx);
    xmlSchemaFree(schema);
    if (!ok)
        errorText = errorReport(docErrors, fileName);
    return ok;
}

// Tests the schema path before libxml2 sees it, so that an unknown protocol (empty path) and a
// missing file get messages of their own.
bool checkPaths(const QString& xsdPath, QString& errorText)
{
    if (xsdPath.isEmpty()) {
        errorText = QStringLiteral("Не задана XSD-схема: протокол пакета не найден в таблице протоколов.");
        return false;
    }
    if (!QFileInfo(xsdPath).isFile()) {
        errorText = QStringLiteral("Не найден файл XSD-схемы:\r\n%1").arg(QDir::toNativeSeparators(xsdPath));
        return false;
    }
    return true;
}
} // namespace

bool ValidateAgainstXsd(const QString& fileName, const QString& xsdPath, QString& errorText)
{
    errorText.clear();
    if (!checkPaths(xsdPath, errorText))
        return false;
    if (!QFileInfo(fileName).isFile()) {
        errorText = QStringLiteral("Не найден файл:\r\n%1").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    // The reader is made inside validate, under its load guard. XML_PARSE_NONET also bars network
    // access in libxml2 itself.
    return validate(fileName, xsdPath, errorText, [&]() {
        return xmlReaderForFile(QFile::encodeName(fileName).constData(), nullptr, XML_PARSE_NONET);
    });
}

// ---- TXsdStreamCheck ----

TXsdStreamCheck::TXsdStreamCheck(const QString& xsdPath, const QString& documentName)
    : FXsdPath(xsdPath), FDocumentName(documentName)
{
    // Initializes libxml2 on the creating thread, before the worker can use it.
    xmlInitParser();
    if (!checkPaths(xsdPath, FError)) {
        // No thread is started in this case. FDone makes Feed return at once, and Finish hands out
        // FError.
        FDone = true;
        return;
    }
    FThread = std::thread([this]() { Run(); });
}

TXsdStreamCheck::~TXsdStreamCheck()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnded = true;
        // Makes Read return -1 even with blocks still queued, so that the worker stops early. The
        // join is required: destroying a joinable std::thread ends the program.
        FAbandoned = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TXsdStreamCheck::Feed(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    std::unique_lock<std::mutex> lock(FMutex);
    // Holds the writer back while the checker lags. The limit is tested before the block is added,
    // so the queue may pass kMaxQueued by one block. FDone also ends the wait, as nobody would
    // drain the queue after the worker is through.
    FChanged.wait(lock, [this]() { return FDone || FQueued < kMaxQueued; });
    if (FDone)
        return;
    // The bytes are copied, so the caller may reuse its buffer after the return.
    FQueue.emplace_back(data, size);
    FQueued += size;
    lock.unlock();
    FChanged.notify_all();
}

bool TXsdStreamCheck::Finish(QString& errorText)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnded = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
    // Read without the lock, since the worker has been joined or was never started.
    errorText = FError;
    return FValid;
}

int TXsdStreamCheck::Read(char* buffer, int length)
{
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this]() { return FEnded || !FQueue.empty(); });
    if (FAbandoned)
        return -1;
    // Reached only when FEnded is set and the queue is drained, so 0 is a true end of document;
    // blocks queued before Finish are still delivered.
    if (FQueue.empty())
        return 0;
    std::string& front = FQueue.front();
    // Hands out at most the rest of the front block. A first block of 100000 bytes gives 4, then
    // 65536, then 34460 bytes, and only then is it removed and FQueued lowered by 100000.
    const int n = int(qMin<size_t>(size_t(length), front.size() - FFrontRead));
    memcpy(buffer, front.data() + FFrontRead, size_t(n));
    FFrontRead += size_t(n);
    if (FFrontRead == front.size()) {
        FQueued -= qsizetype(front.size());
        FQueue.pop_front();
        FFrontRead = 0;
        lock.unlock();
        FChanged.notify_all();
    }
    return n;
}

// The bytes go to a push parser whose events only the validator sees (no
// tree, no reader nodes): the same verdict as the reader's check, in less
// time. Its message may place an error less exactly; the writer repeats a
// failed check on the finished file for the message.
void TXsdStreamCheck::Run()
{
    QString error;
    bool ok = false;
    {
        TXmlLoadGuard guard(QStringList{QFileInfo(FXsdPath).absolutePath()});
        if (xmlSchemaPtr schema = loadSchema(FXsdPath, error)) {
            TErrorCollector docErrors;
            xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
            xmlSAXHandler sax;
            memset(&sax, 0, sizeof sax);
            // libxml2 calls serror only in a handler table carrying this mark.
            sax.initialized = XML_SAX2_MAGIC;
            sax.serror = collectError;
            // The encoding is told by the first four bytes.
            char buffer[64 * 1024];
            int have = 0, n = 1;
            // Blocks may be smaller than four bytes: with blocks of 1 and 3 bytes the loop reads
            // twice. A document that ends sooner leaves n at 0 and goes on with what there is.
            while (have < 4 && n > 0) {
                n = Read(buffer + have, 4 - have);
                have += qMax(n, 0);
            }
            const QByteArray name = QFile::encodeName(FDocumentName);
            xmlParserCtxtPtr pctx =
                vctx && n >= 0 ? xmlCreatePushParserCtxt(&sax, &docErrors, buffer, have, name.constData()) : nullptr;
            if (pctx) {
                xmlCtxtUseOptions(pctx, XML_PARSE_NONET);
                xmlSchemaSetValidStructuredErrors(vctx, collectError, &docErrors);
                // Puts the validator's handlers and data into the parser, hence the addresses.
                // They must be unplugged before the parser is freed.
                xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(vctx, &pctx->sax, &pctx->userData);
                docErrors.Parser = pctx;
                // After an error the block just read is dropped and n stays above 0, so the
                // closing call below is skipped.
                while (plug && (n = Read(buffer, int(sizeof buffer))) > 0 && !docErrors.Has)
                    xmlParseChunk(pctx, buffer, n, 0);
                // The empty last chunk tells the parser that the document is over; without it a
                // truncated document would not be noticed.
                if (plug && n == 0 && !docErrors.Has)
                    xmlParseChunk(pctx, buffer, 0, 1);
                // Well-formedness comes from the parser and validity from the validator; neither
                // implies the other.
                ok = plug && n == 0 && pctx->wellFormed && xmlSchemaIsValid(vctx) == 1 && !docErrors.Has;
                if (plug)
                    xmlSchemaSAXUnplug(plug);
                if (!ok && !docErrors.Has) {
                    docErrors.Has = true;
                    docErrors.Reason = n < 0 ? QStringLiteral("Проверка прервана")
                                             : QStringLiteral("Файл не прочитан как XML-документ");
                    docErrors.Line = xmlSAX2GetLineNumber(pctx);
                    docErrors.Column = xmlSAX2GetColumnNumber(pctx);
                }
                docErrors.Parser = nullptr;
                xmlFreeParserCtxt(pctx);
            } else {
                docErrors.Has = true;
                docErrors.Reason = QStringLiteral("Не удалось включить проверку по XSD-схеме");
            }
            if (vctx)
                xmlSchemaFreeValidCtxt(vctx);
            xmlSchemaFree(schema);
            if (!ok)
                error = errorReport(docErrors, FDocumentName);
        }
    }
    // Published after the guard and the libxml2 objects are gone. Clearing the queue and waking
    // the waiters frees a Feed blocked on a full queue when the check ended early.
    std::lock_guard<std::mutex> lock(FMutex);
    FValid = ok;
    FError = error;
    FDone = true;
    FQueue.clear();
    FQueued = 0;
    FChanged.notify_all();
}
