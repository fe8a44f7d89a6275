/*
 * Loads an application package into the table tmp_ma_appl in a single pass, without building an
 * XML tree. Each chunk read from the file goes to the checksum, the schema check and a libxml2
 * push parser; the parser's callbacks track the element depth, gather header texts and turn each
 * DA element into one prepared insert. The schema and checksum verdicts come only at the end,
 * after the rows are already inserted in the open transaction, so a caller must not use them
 * before the pass has returned true. The first reason to give up stops the parse, and anything
 * unusual in the markup counts as such a reason.
 */
#include "ApplMergeStreamUnit.h"

#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "ProgressLogUnit.h"
#include "SecHashUnit.h"
#include "TransactionGuardUnit.h"
#include "XsdCheckUnit.h"

#include <QDate>
#include <QFile>
#include <QHash>

#include <firebird/Interface.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Firebird;

// Row order is the shared index of the whole unit: parameter i of the insert, its message offsets,
// Values[i] and Seen[i] all mean row i. The columns are the insert column, the element name inside
// DA and the rule for converting its text.
const TApplStageColumn ApplStageColumns[ApplStageColumnCount] = {
    {"guid", "GUID", askText},
    {"lpunpp", "LPUNPP", askInt},
    {"rtype", "RTYPE", askInt},
    {"vpolis", "VPOLIS", askInt},
    {"spolis", "SPOLIS", askText},
    {"npolis", "NPOLIS", askText},
    {"fam", "FAM", askText},
    {"im", "IM", askText},
    {"ot", "OT", askText},
    {"w", "W", askInt},
    {"dr", "DR", askDate},
    {"n_at", "N_AT", askText},
    {"d_at", "D_AT", askDate},
    {"sectype_id", "SECTYPE", askIntOrNull},
    {"idsect", "IDSECT", askIntOrNull},
    {"numexport", "NUMEXPORT", askInt},
    {"cmt", "CMT", askText},
};

namespace {
constexpr unsigned kUtf8 = 4;
constexpr qsizetype kChunk = 256 * 1024;
// The one element of a record that is not staged.
const char* const kUnstagedElement = "DO_LPU";

// Warnings alone do not count as a failure; only the error bit does.
bool failed(CheckStatusWrapper& st)
{
    return (st.getState() & IStatus::STATE_ERRORS) != 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Trimmed, every inner run of blanks as one space (as the reader takes a text).
void normalize(const std::string& text, std::string& out)
{
    // Clearing first means text and out must be different strings.
    out.clear();
    bool blank = false;
    for (char c : text) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        // The space is written only when a further character follows, so trailing blanks vanish
        // and leading ones are skipped because out is still empty. " a \t b " becomes "a b".
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An optional sign and up to 18 digits; anything else is left to the general path.
bool parseInteger(const std::string& s, qint64& v)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    // Refuses an empty text or a lone sign. Eighteen digits stay below 10^18, which fits a qint64,
    // so the loop below cannot overflow.
    if (i == s.size() || s.size() - i > 18)
        return false;
    v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (negative)
        v = -v;
    return true;
}

// "YYYY-MM-DD" in the first ten characters (the rest, a time of day, is not
// read); days since 17.11.1858 as the engine counts them.
bool parseDate(const std::string& s, int& days)
{
    if (s.size() < 10)
        return false;
    // The conditional covers both tests: positions 4 and 7 must be dashes, the other eight must be
    // digits. Only then may number() subtract '0' blindly.
    for (int i = 0; i < 10; ++i)
        if (i == 4 || i == 7 ? s[size_t(i)] != '-' : !isDigit(s[size_t(i)]))
            return false;
    auto number = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i)
            v = v * 10 + (s[size_t(i)] - '0');
        return v;
    };
    // The calendar is checked here: 2023-02-30 has the right shape but gives an invalid date and
    // is refused.
    const QDate d(number(0, 4), number(5, 2), number(8, 2));
    if (!d.isValid())
        return false;
    // 2400001 is the Julian day of 17.11.1858, which makes that day 0. For 2000-01-01 the Julian
    // day is 2451545 and the result 51544.
    days = int(d.toJulianDay() - 2400001);
    return true;
}
} // namespace

// The staging insert, prepared once; every record fills its message in place.
class TStageInsert {
public:
    explicit TStageInsert(TFbDatabase* db) : FDb(db), FStatus(TFbEngine::Master()->getStatus()) {}
    ~TStageInsert()
    {
        CheckStatusWrapper st(FStatus.Get());
        FMeta.Reset();
        FStatement.End(st, [](IStatement* s, CheckStatusWrapper* status) { s->free(status); });
    }

    // Must succeed before any Set call or Execute, since the buffer and the offsets they write
    // through are laid out here. On false, why holds the reason.
    bool Prepare(QString& why)
    {
        QByteArray columns, places;
        for (const TApplStageColumn& c : ApplStageColumns) {
            columns += (columns.isEmpty() ? "" : ",") + QByteArray(c.Column);
            places += places.isEmpty() ? "?" : ",?";
        }
        const QByteArray text = "insert into tmp_ma_appl (" + columns + ") values (" + places + ")";
        // A transaction already open is joined, otherwise one is started. This class neither
        // commits nor rolls back, so the fate of the rows is left to the owner of the connection.
        if (!FDb || !FDb->Connected() || (!FDb->InTransaction() && !FDb->StartTransaction())) {
            why = QStringLiteral("База данных не подключена.");
            return false;
        }
        CheckStatusWrapper st(FStatus.Get());
        auto engineError = [&]() {
            why = TFbEngine::FormatStatus(&st);
            return false;
        };
        // The 3 is the SQL dialect; the text goes with its explicit length.
        FStatement.Reset(
            FDb->Attachment()->prepare(&st, FDb->Transaction(), unsigned(text.size()), text.constData(), 3, 0));
        if (failed(st))
            return engineError();
        TFbHandle<IMessageMetadata> described(FStatement->getInputMetadata(&st));
        if (failed(st) || !described)
            return engineError();
        // The offset arrays have a fixed size and are indexed by table row, so the statement must
        // have exactly as many parameters as the table has rows.
        if (described->getCount(&st) != unsigned(ApplStageColumnCount)) {
            why = QStringLiteral("Неожиданное число параметров вставки.");
            return false;
        }
        // Texts as the statement describes them (UTF-8, the parser's own
        // form); numbers as BIGINT, the engine converting and judging them.
        TFbHandle<IMetadataBuilder> builder(described->getBuilder(&st));
        if (failed(st))
            return engineError();
        for (unsigned i = 0; i < unsigned(ApplStageColumnCount); ++i) {
            // The lowest bit of a Firebird type code is the "may be null" flag. It is masked off
            // for the comparison and set again by the + 1 below, so that each parameter accepts
            // NULL.
            const unsigned type = described->getType(&st, i) & ~1u;
            switch (ApplStageColumns[i].Kind) {
            case askText:
                if (type != SQL_VARYING || described->getCharSet(&st, i) != kUtf8) {
                    why = QStringLiteral("Текстовый параметр вставки не в UTF-8.");
                    return false;
                }
                // Only the type is set; the length stays as described, and SetText uses it as its
                // limit.
                builder->setType(&st, i, SQL_VARYING + 1);
                break;
            case askInt:
            case askIntOrNull:
                // Type, length and scale must agree with the 8 bytes SetInteger copies.
                builder->setType(&st, i, SQL_INT64 + 1);
                builder->setLength(&st, i, 8);
                builder->setScale(&st, i, 0);
                break;
            case askDate:
                // A Firebird date is a 4-byte day number, the form parseDate yields and SetDays
                // copies.
                builder->setType(&st, i, SQL_TYPE_DATE + 1);
                builder->setLength(&st, i, 4);
                break;
            }
        }
        FMeta.Reset(builder->getMetadata(&st));
        if (failed(st))
            return engineError();
        // Offsets are taken from the rebuilt metadata, not the described one: widening a number to
        // 8 bytes moves the fields after it.
        for (unsigned i = 0; i < unsigned(ApplStageColumnCount); ++i) {
            FOffset[i] = FMeta->getOffset(&st, i);
            FNullOffset[i] = FMeta->getNullOffset(&st, i);
            FLength[i] = FMeta->getLength(&st, i);
        }
        // One message, reused for each record. A parameter that is not set again keeps the value
        // of the record before.
        FBuffer.assign(FMeta->getMessageLength(&st), 0);
        if (failed(st))
            return engineError();
        return true;
    }

    // -1 marks NULL and 0 a value. The old value bytes stay in the buffer but no longer count.
    void SetNull(int i) { setNullFlag(i, -1); }
    bool SetText(int i, const std::string& v)
    {
        // The limit is in bytes of UTF-8, not characters. A longer text is refused rather than
        // cut, and the message is left untouched.
        if (v.size() > FLength[i])
            return false;
        const unsigned short n = static_cast<unsigned short>(v.size());
        unsigned char* p = FBuffer.data() + FOffset[i];
        // A VARYING value is a 2-byte length followed by the bytes, with no terminator: "abc" is
        // stored as 3 and then three bytes.
        memcpy(p, &n, 2);
        memcpy(p + 2, v.data(), v.size());
        setNullFlag(i, 0);
        return true;
    }
    void SetInteger(int i, qint64 v)
    {
        memcpy(FBuffer.data() + FOffset[i], &v, 8);
        setNullFlag(i, 0);
    }
    void SetDays(int i, int days)
    {
        const qint32 v = days;
        memcpy(FBuffer.data() + FOffset[i], &v, 4);
        setNullFlag(i, 0);
    }
    // Sends the message as it stands, so every parameter must have been set or nulled for the
    // current record. The insert returns no row, hence the null output arguments.
    bool Execute(QString& why)
    {
        CheckStatusWrapper st(FStatus.Get());
        st.init();
        FStatement->execute(&st, FDb->Transaction(), FMeta.Get(), FBuffer.data(), nullptr, nullptr);
        if (!failed(st))
            return true;
        why = TFbEngine::FormatStatus(&st);
        return false;
    }

private:
    // memcpy instead of a typed pointer, so no alignment of the offset is assumed.
    void setNullFlag(int i, short flag) { memcpy(FBuffer.data() + FNullOffset[i], &flag, 2); }

    TFbDatabase* FDb;
    TFbHandle<IStatus> FStatus;
    TFbHandle<IStatement> FStatement;
    TFbHandle<IMessageMetadata> FMeta;
    std::vector<unsigned char> FBuffer;
    unsigned FOffset[ApplStageColumnCount] = {};
    unsigned FNullOffset[ApplStageColumnCount] = {};
    unsigned FLength[ApplStageColumnCount] = {};
};

// The SAX side: the package's frame, header texts and records.
struct TApplPackageStream::TParse {
    TStageInsert* Insert = nullptr;
    xmlParserCtxtPtr Ctxt = nullptr;
    QString Why; // set: the pass gave up
    // Levels of a package: 1 MAIN, 2 header fields and DATAMAIN, 3 SENDINFO's fields and
    // DOCUMENTS, 4 DA_DOC, 5 DA, 6 a record's field.
    int Depth = 0;
    // Level 0 is an empty placeholder so that index equals depth. Entries above Depth are
    // leftovers of closed elements.
    std::vector<std::string> Names{std::string()}; // open elements, index = level
    bool InDocument = false;
    int Documents = 0;
    bool InRecord = false;
    int Column = -1; // staged column of the open record child; ApplStageColumnCount for the unstaged one
    // The extra last slot belongs to the unstaged element, so that a repeat of it is caught as
    // well.
    bool Seen[ApplStageColumnCount + 1] = {};
    std::string Values[ApplStageColumnCount];
    std::string Text; // character data since the last tag
    std::string Normal;
    QHash<QString, QString> HeaderTexts; // "PROTOCOL", "SENDINFO\HOST_GUID": text
    int Records = 0;

    // Only the first reason is kept: stopping the parser or later checks must not replace the
    // cause with a consequence.
    void GiveUp(const QString& why)
    {
        if (Why.isEmpty())
            Why = why;
        if (Ctxt)
            xmlStopParser(Ctxt);
    }
    // Text at other levels, such as the line breaks between records, is dropped at once. The
    // unstaged field is collected too, but TextEnds discards it.
    bool Collecting() const { return Depth == 2 || Depth == 3 || (InRecord && Depth == 6 && Column >= 0); }

    // The character data before a tag is one text of the element around it.
    void TextEnds()
    {
        // Start and End both call this before they change Depth or Column, which therefore still
        // describe the element that holds the text.
        if (Text.empty())
            return;
        if (Depth == 2 || Depth == 3) {
            normalize(Text, Normal);
            if (!Normal.empty()) {
                QString path = QString::fromStdString(Names[2]);
                if (Depth == 3)
                    path += QLatin1Char('\\') + QString::fromStdString(Names[3]);
                // Appended, because text on both sides of a child element arrives as separate
                // pieces. Pure indentation has become empty by now and makes no entry, so a key
                // exists only for a header with real text.
                HeaderTexts[path] += QString::fromUtf8(Normal.data(), qsizetype(Normal.size()));
            }
        } else if (InRecord && Depth == 6 && Column >= 0 && Column < ApplStageColumnCount) {
            normalize(Text, Values[Column]);
        }
        Text.clear();
    }

    void Start(const char* name)
    {
        // Has to come before ++Depth, or the text would be credited to the element just opening.
        TextEnds();
        ++Depth;
        if (int(Names.size()) <= Depth)
            Names.emplace_back();
        Names[size_t(Depth)] = name;
        if (Depth == 1 && strcmp(name, "MAIN") != 0)
            return GiveUp(QStringLiteral("корневой элемент не MAIN"));
        const bool document = strcmp(name, "DA_DOC") == 0;
        const bool record = strcmp(name, "DA") == 0;
        if (document) {
            // DA_DOC is accepted once, and only as MAIN\DATAMAIN\DOCUMENTS\DA_DOC.
            if (Depth != 4 || Names[2] != "DATAMAIN" || Names[3] != "DOCUMENTS" || ++Documents > 1)
                return GiveUp(QStringLiteral("набор DA_DOC не на своём месте"));
            InDocument = true;
            return;
        }
        // Tests both directions: a DA anywhere but directly inside DA_DOC, and anything but a DA
        // in that place.
        if (record || (InDocument && Depth == 5)) {
            if (!record || !InDocument || Depth != 5)
                return GiveUp(QStringLiteral("запись DA не на своём месте"));
            InRecord = true;
            // Without this reset the fields of the previous record would look like duplicates, and
            // missing ones would go unnoticed.
            std::fill(std::begin(Seen), std::end(Seen), false);
            for (std::string& v : Values)
                v.clear();
            return;
        }
        if (InRecord && Depth == 6) {
            // Fields are found by name, so their order within the record does not matter. An
            // unknown name or a second occurrence ends the pass.
            Column = -1;
            for (int i = 0; i < ApplStageColumnCount && Column < 0; ++i)
                if (strcmp(name, ApplStageColumns[i].Element) == 0)
                    Column = i;
            if (Column < 0 && strcmp(name, kUnstagedElement) == 0)
                Column = ApplStageColumnCount;
            if (Column < 0 || Seen[Column])
                return GiveUp(QStringLiteral("поле записи ") + QString::fromUtf8(name));
            Seen[Column] = true;
            return;
        }
        if (InRecord && Depth > 6)
            return GiveUp(QStringLiteral("вложенный элемент в поле записи"));
    }

    void End()
    {
        // Needs Column still set, so it runs before the field is closed below.
        TextEnds();
        if (InRecord && Depth == 6) {
            Column = -1;
        } else if (InRecord && Depth == 5) {
            InRecord = false;
            // The row is inserted when DA closes, the first moment all its fields are known.
            Stage();
        } else if (InDocument && Depth == 4) {
            InDocument = false;
        }
        --Depth;
    }

    void Stage()
    {
        ++Records;
        for (int i = 0; i < ApplStageColumnCount; ++i) {
            // An empty element counts as present. The loop covers only the staged columns, so a
            // record without DO_LPU is accepted.
            if (!Seen[i])
                return GiveUp(QStringLiteral("в записи нет поля ") + QString::fromLatin1(ApplStageColumns[i].Element));
            const std::string& v = Values[i];
            bool ok = true;
            switch (ApplStageColumns[i].Kind) {
            case askText:
                if (v.empty())
                    Insert->SetNull(i);
                else
                    ok = Insert->SetText(i, v);
                break;
            case askIntOrNull:
                // Empty is NULL for this kind and for texts; for askInt and askDate the parser
                // refuses it and the pass gives up.
                if (v.empty()) {
                    Insert->SetNull(i);
                    break;
                }
                [[fallthrough]];
            case askInt: {
                qint64 n = 0;
                // The parameter is a BIGINT, but values are held to 32 bits: 2147483647 passes,
                // 2147483648 does not.
                ok = parseInteger(v, n) && n >= -2147483647LL - 1 && n <= 2147483647LL;
                if (ok)
                    Insert->SetInteger(i, n);
                break;
            }
            case askDate: {
                int days = 0;
                ok = parseDate(v, days);
                if (ok)
                    Insert->SetDays(i, days);
                break;
            }
            }
            if (!ok)
                return GiveUp(QStringLiteral("значение поля ") + QString::fromLatin1(ApplStageColumns[i].Element));
        }
        QString why;
        if (!Insert->Execute(why))
            GiveUp(why);
    }

    static TParse* Of(void* ctx) { return static_cast<TParse*>(ctx); }
    // Events arriving after the pass gave up are ignored. Namespace URI and attributes are not
    // looked at; a prefixed name is refused because only the local name is compared.
    static void OnStart(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
                        const xmlChar**, int, int, const xmlChar**)
    {
        TParse* p = Of(ctx);
        if (!p->Why.isEmpty())
            return;
        if (prefix)
            return p->GiveUp(QStringLiteral("имя с префиксом"));
        p->Start(reinterpret_cast<const char*>(localName));
    }
    static void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        TParse* p = Of(ctx);
        if (p->Why.isEmpty())
            p->End();
    }
    // libxml2 may deliver one text in several calls, and ch is not null-terminated, so each piece
    // is appended by its length.
    static void OnCharacters(void* ctx, const xmlChar* ch, int len)
    {
        TParse* p = Of(ctx);
        if (p->Why.isEmpty() && p->Collecting())
            p->Text.append(reinterpret_cast<const char*>(ch), size_t(len));
    }
    // What the general path reads differently, or refuses.
    static void OnComment(void* ctx, const xmlChar*) { Of(ctx)->GiveUp(QStringLiteral("комментарий")); }
    static void OnCData(void* ctx, const xmlChar*, int) { Of(ctx)->GiveUp(QStringLiteral("CDATA")); }
    static void OnInstruction(void* ctx, const xmlChar*, const xmlChar*)
    {
        Of(ctx)->GiveUp(QStringLiteral("инструкция обработки"));
    }
    static void OnSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Of(ctx)->GiveUp(QStringLiteral("DOCTYPE"));
    }
    static void OnReference(void* ctx, const xmlChar*) { Of(ctx)->GiveUp(QStringLiteral("ссылка на сущность")); }
    static xmlParserInputPtr OnResolve(void* ctx, const xmlChar*, const xmlChar*)
    {
        Of(ctx)->GiveUp(QStringLiteral("внешняя сущность"));
        return nullptr;
    }
    // Errors the parser could recover from end the pass too; only warnings are let through. The
    // message is trimmed because libxml2 ends it with a line break.
    static void OnError(void* ctx, xmlErrorPtr error)
    {
        if (error && error->level != XML_ERR_WARNING)
            Of(ctx)->GiveUp(QString::fromUtf8(error->message ? error->message : "ошибка разбора").trimmed());
    }
};

TApplPackageStream::TApplPackageStream(TFbDatabase* db, IProgressLog* log) : FDb(db), FLog(log) {}

TApplPackageStream::~TApplPackageStream() = default;

// Returns true only if parsing, inserts, schema, checksum and creation time all succeed; otherwise
// the reason is in FWhy. Rows inserted before a failure are not removed here.
bool TApplPackageStream::Run(const QString& package, const QString& xsdPath)
{
    InitHeader(FHeader, false);
    FStaged = 0;
    FWhy.clear();
    QFile file(package);
    if (!file.open(QIODevice::ReadOnly)) {
        FWhy = file.errorString();
        return false;
    }
    TStageInsert insert(FDb);
    if (!insert.Prepare(FWhy))
        return false;

    xmlSAXHandler sax;
    memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 would not use the namespace-aware element callbacks or serror.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = TParse::OnStart;
    sax.endElementNs = TParse::OnEnd;
    sax.characters = TParse::OnCharacters;
    // Whitespace that the parser classes as ignorable takes the same route as other text, so the
    // outcome does not depend on that classification.
    sax.ignorableWhitespace = TParse::OnCharacters;
    sax.comment = TParse::OnComment;
    sax.cdataBlock = TParse::OnCData;
    sax.processingInstruction = TParse::OnInstruction;
    sax.internalSubset = TParse::OnSubset;
    sax.externalSubset = TParse::OnSubset;
    sax.reference = TParse::OnReference;
    sax.resolveEntity = TParse::OnResolve;
    sax.serror = TParse::OnError;

    TParse parse;
    parse.Insert = &insert;
    TPackageChecksum checksum;
    TXsdStreamCheck schema(xsdPath, package);
    const qint64 total = file.size();
    // Progress counts KiB; the + 1 keeps the maximum above zero for tiny files, and the cap keeps
    // the cast to int in range.
    FLog->ShowProgress(int(qMin<qint64>(total / 1024 + 1, INT_MAX)));
    FLog->ProcessEvents();

    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 n = file.read(buffer.data(), kChunk);
    // Also catches a failed read (-1). Four bytes are needed to create the parser.
    if (n < 4) {
        FWhy = QStringLiteral("файл короче заголовка XML");
        return false;
    }
    // The first bytes tell the parser the encoding.
    const QByteArray name = QFile::encodeName(package);
    parse.Ctxt = xmlCreatePushParserCtxt(&sax, &parse, buffer.constData(), 4, name.constData());
    if (!parse.Ctxt) {
        FWhy = QStringLiteral("не создан разборщик XML");
        return false;
    }
    // Forbids the parser to fetch anything over the network.
    xmlCtxtUseOptions(parse.Ctxt, XML_PARSE_NONET);
    bool readFailed = false;
    // The parser already has the first four bytes, but checksum and schema have not. For a 300 KiB
    // file the first round gives them 262144 bytes and the parser 262140; the second gives all
    // three 45056.
    qint64 parsedFrom = 4;
    while (n > 0 && parse.Why.isEmpty()) {
        checksum.Feed(buffer.constData(), n);
        schema.Feed(buffer.constData(), n);
        xmlParseChunk(parse.Ctxt, buffer.constData() + parsedFrom, int(n - parsedFrom), 0);
        parsedFrom = 0;
        FLog->IncProgress(int(n / 1024));
        FLog->ProcessEvents();
        n = file.read(buffer.data(), kChunk);
        readFailed = n < 0;
    }
    // The terminating call makes the parser report a document that stops before its root is
    // closed.
    if (parse.Why.isEmpty())
        xmlParseChunk(parse.Ctxt, nullptr, 0, 1);
    // Must be read before the context is freed. Clearing the pointer afterwards keeps GiveUp from
    // touching it.
    const bool wellFormed = parse.Ctxt->wellFormed != 0;
    xmlFreeParserCtxt(parse.Ctxt);
    parse.Ctxt = nullptr;

    if (parse.Why.isEmpty() && readFailed)
        parse.Why = file.errorString();
    if (parse.Why.isEmpty() && !wellFormed)
        parse.Why = QStringLiteral("файл не прочитан как XML-документ");
    if (parse.Why.isEmpty() && parse.Records == 0)
        parse.Why = QStringLiteral("в пакете нет записей DA");
    if (!parse.Why.isEmpty()) {
        FWhy = parse.Why;
        return false;
    }
    QString error;
    if (!schema.Finish(error)) {
        FWhy = error;
        return false;
    }
    QString stamped;
    // Compared only after the whole file has gone through Feed; the case of the hex digits is
    // ignored.
    if (!ReadPackageChecksumAttribute(package, stamped, error) ||
        checksum.Result().compare(stamped, Qt::CaseInsensitive) != 0) {
        FWhy = QStringLiteral("контрольная сумма");
        return false;
    }

    // A header missing from the package, or holding only blanks, yields an empty string.
    auto text = [&](const char* path) { return parse.HeaderTexts.value(QString::fromLatin1(path)); };
    FHeader.chsm = stamped;
    FHeader.FORMAT_GUID = text("FORMAT_GUID");
    FHeader.PROTOCOL = text("PROTOCOL");
    FHeader.VER = text("VER");
    FHeader.CREATE_BY = text("CREATE_BY");
    FHeader.APP_BUILD = text("APP_BUILD");
    FHeader.TITLE = text("TITLE");
    FHeader.ECP = text("ECP");
    FHeader.CLEAN = text("CLEAN");
    FHeader.SENDINFO.HOST_GUID = text("SENDINFO\\HOST_GUID");
    FHeader.SENDINFO.SEND_GUID = text("SENDINFO\\SEND_GUID");
    FHeader.SENDINFO.TARGET_HOST_GUID = text("SENDINFO\\TARGET_HOST_GUID");
    FHeader.SENDINFO.PREV_SEND_GUID = text("SENDINFO\\PREV_SEND_GUID");
    FHeader.SENDINFO.FILE_NUMBER = text("SENDINFO\\FILE_NUMBER");
    FHeader.SENDINFO.PREV_FILE_NUMBER = text("SENDINFO\\PREV_FILE_NUMBER");
    FHeader.SENDINFO.NEXT_FILE_NUMBER = text("SENDINFO\\NEXT_FILE_NUMBER");
    FHeader.SENDINFO.PACKAGE_NUMBER = text("SENDINFO\\PACKAGE_NUMBER");
    // Without a CREATE_TIME text the value set by InitHeader stays; a text that cannot be read as
    // a time fails the whole pass.
    if (parse.HeaderTexts.contains(QStringLiteral("CREATE_TIME")) &&
        !ParsePackageDateTime(text("CREATE_TIME"), FHeader.CREATE_TIME, &error)) {
        FWhy = error;
        return false;
    }
    // Set last, so a failed pass leaves the count at 0.
    FStaged = parse.Records;
    return true;
}
