/*
 * Runs one SQL statement on a TFbDatabase attachment and hands its rows to the TDataSet base.
 * ExecQuery prepares on demand, makes sure a transaction is open, binds the parameters and then
 * either opens a cursor or executes directly; DecodeRow turns the raw output message into values
 * for AddFetchedRow. Parameters go into the engine's own message layout when each of them fits
 * (BindNative), otherwise into a layout built here and reused between executions. Engine calls
 * share one status object that is cleared on each status() call, and failures end up in
 * FLastError, which several methods test to decide whether they succeeded. The prepared statement
 * survives Close and a new execution; a new SQL text, another database or a closing database drops
 * it.
 */
#include "FbQueryUnit.h"

#include "FbEngineUnit.h"

#include <firebird/Interface.h>

#include <QVarLengthArray>
#include <climits>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {
constexpr unsigned kUtf8 = 4; // Firebird's UTF8 character set id
// Columns in this character set hold raw bytes and are delivered as QByteArray, without decoding
// or trimming.
constexpr unsigned kOctets = 1;
// Limit in bytes, not characters; BindInput sends a longer text as a text blob.
constexpr unsigned kMaxVarchar = 32765;
constexpr qint64 kJulianBase = 2400001; // ISC_DATE 0 = 17.11.1858

// Looks at the error bit alone, so a status that carries nothing but warnings counts as success.
bool failed(CheckStatusWrapper& st)
{
    return (st.getState() & IStatus::STATE_ERRORS) != 0;
}

// One status object per thread of use; the layer is single-threaded.
CheckStatusWrapper& status()
{
    static CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    // Clearing here wipes the outcome of the previous call for everyone holding the reference, so
    // an error has to be examined or saved before anything else calls status().
    st.init();
    return st;
}

// Returns the divisor for a scaled integer: scale -2 gives s = 2 and the result 100. Scales
// outside 0 to -18 fall back to std::pow.
double pow10neg(int scale)
{
    static const double p[] = {1.0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const int s = -scale;
    return (s >= 0 && s <= 18) ? p[s] : std::pow(10.0, s);
}

// CHAR values arrive padded with blanks. Cutting bytes before decoding is correct because the byte
// 0x20 never occurs inside a multi-byte UTF-8 character.
QString trimTrailingBlanks(const char* data, int len)
{
    while (len > 0 && data[len - 1] == ' ')
        --len;
    return QString::fromUtf8(data, len);
}
} // namespace

TFbQuery::TFbQuery(TFbDatabase* database)
{
    SetDatabase(database);
}

TFbQuery::~TFbQuery()
{
    // The cursor and the statement go first, while FDatabase is still set; only then does the
    // query leave the client list.
    Unprepare();
    if (FDatabase)
        FDatabase->RemoveClient(this);
}

// A statement belongs to the attachment that prepared it, so it is dropped before the pointer
// changes. Setting the same database again leaves the prepared statement alone.
void TFbQuery::SetDatabase(TFbDatabase* database)
{
    if (database == FDatabase)
        return;
    Unprepare();
    if (FDatabase)
        FDatabase->RemoveClient(this);
    FDatabase = database;
    if (FDatabase)
        FDatabase->AddClient(this);
}

// Setting the same text with the same paramCheck keeps the prepared statement and costs no new
// prepare, but it still closes the result and empties the parameters.
void TFbQuery::SetSQL(const QString& sql, bool paramCheck)
{
    Close();
    if (sql != FSQL || paramCheck != FParamCheck) {
        Unprepare();
        FSQL = sql;
        FParamCheck = paramCheck;
        FParams = TSqlParams::Parse(sql, paramCheck);
    }
    // Values and forced types are reset on each call, even for an unchanged text, so SetParam and
    // SetParamDataType must come after SetSQL. ftUnknown means that no type is forced.
    FValues = QVector<QVariant>(FParams.Names.size());
    FTypes = QVector<TFieldType>(FParams.Names.size(), ftUnknown);
}

void TFbQuery::SetParam(int index, const QVariant& value)
{
    // An index outside the parsed parameters is ignored without an error.
    if (index < 0 || index >= FValues.size())
        return;
    QVariant& dst = FValues[index];
    // A text replacing a text: assign the string itself (no type dispatch).
    if (dst.typeId() == QMetaType::QString && value.typeId() == QMetaType::QString)
        *static_cast<QString*>(dst.data()) = *static_cast<const QString*>(value.constData());
    else
        dst = value;
}

QVariant TFbQuery::Param(int index) const
{
    return (index >= 0 && index < FValues.size()) ? FValues.at(index) : QVariant();
}

void TFbQuery::SetParamDataType(int index, TFieldType type)
{
    if (index >= 0 && index < FTypes.size())
        FTypes[index] = type;
}

TFieldType TFbQuery::ParamDataType(int index) const
{
    return (index >= 0 && index < FTypes.size()) ? FTypes.at(index) : ftUnknown;
}

// An invalid QVariant is bound as NULL. Types forced with SetParamDataType stay in force.
void TFbQuery::ClearParams()
{
    for (QVariant& v : FValues)
        v = QVariant();
}

// Copies text and code out of the status at once, because the next status() call clears it. A
// non-empty FLastError is what marks a failure for ExecQuery, DecodeRow and FetchMore.
void TFbQuery::SetError(IStatus* st)
{
    FLastError = TFbEngine::FormatStatus(st);
    FLastErrorCode = TFbEngine::ErrorCode(st);
}

// Starts a transaction if none is running and otherwise joins the current one. Failures found here
// carry the code 0, since only a message is taken over.
bool TFbQuery::EnsureTransaction()
{
    if (!FDatabase || !FDatabase->Connected()) {
        FLastError = QStringLiteral("База данных не подключена.");
        FLastErrorCode = 0;
        return false;
    }
    if (FDatabase->InTransaction())
        return true;
    if (!FDatabase->StartTransaction()) {
        FLastError = FDatabase->LastError();
        FLastErrorCode = 0;
        return false;
    }
    return true;
}

// Does nothing when a statement is already there, which also means that it does not check the
// transaction in that case; ExecQuery does so itself.
bool TFbQuery::Prepare()
{
    if (FStatement)
        return true;
    FLastError.clear();
    if (!EnsureTransaction())
        return false;
    CheckStatusWrapper& st = status();
    // The text sent is FParams.Text, not FSQL; BindInput later maps its places to values through
    // FParams.Places.
    const QByteArray text = FParams.Text.toUtf8();
    IStatement* stmt = FDatabase->Attachment()->prepare(&st, FDatabase->Transaction(), text.size(), text.constData(), 3,
                                                        IStatement::PREPARE_PREFETCH_METADATA);
    if (failed(st)) {
        SetError(&st);
        return false;
    }
    FStatement.Reset(stmt);
    const unsigned type = stmt->getType(&st);
    FReturnsRows = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    // Everything except a plain select counts as a possible change, including a select for update,
    // which also returns rows.
    FMayChange = type != isc_info_sql_stmt_select;
    TFbHandle<IMessageMetadata> in(stmt->getInputMetadata(&st));
    FInCount = in ? in->getCount(&st) : 0;
    // Describes the places as the engine expects them. BindNative writes values by these slots,
    // and FDescMeta stays empty for a statement without parameters.
    if (in && FInCount > 0) {
        FDesc.resize(int(FInCount));
        for (unsigned i = 0; i < FInCount; ++i) {
            TDescSlot& d = FDesc[int(i)];
            // The lowest bit of an SQL type code is the nullable flag. It is masked off so that
            // the code compares equal to the SQL_ constants; nullability is kept in Nullable.
            d.Type = in->getType(&st, i) & ~1u;
            d.Length = in->getLength(&st, i);
            d.CharSet = in->getCharSet(&st, i);
            d.Scale = in->getScale(&st, i);
            d.SubType = in->getSubType(&st, i);
            d.Offset = in->getOffset(&st, i);
            d.NullOffset = in->getNullOffset(&st, i);
            d.Nullable = in->isNullable(&st, i);
        }
        FDescBuf.assign(in->getMessageLength(&st), 0);
        FDescMeta = std::move(in);
    }
    // The output layout is fetched once per prepare. BuildOutput derives the column offsets from
    // it, and execution passes the same object, so the offsets match what the engine writes.
    FOutMeta.Reset(stmt->getOutputMetadata(&st));
    FHasOutput = FOutMeta && FOutMeta->getCount(&st) > 0;
    BuildOutput();
    return true;
}

// Returns the query to its unprepared state but leaves the SQL text, the parameter values and the
// rows already read. The cursor is closed before the statement it came from is freed.
void TFbQuery::Unprepare()
{
    CloseCursor();
    FInMeta.Reset();
    FDescMeta.Reset();
    FDesc.clear();
    FDescBuf.clear();
    // FExecMeta and FExecBuf merely point into the metadata and buffers dropped here, so they must
    // not outlive them.
    FExecMeta = nullptr;
    FExecBuf = nullptr;
    FInSlots.clear();
    FInBuf.clear();
    FOutMeta.Reset();
    FOutCols.clear();
    FOutBuf.clear();
    FStatement.End(status(), [](IStatement* s, CheckStatusWrapper* w) { s->free(w); });
    FHasOutput = false;
    FReturnsRows = false;
    // Until a prepare has told the statement type, the query is taken as one that may change data.
    FMayChange = true;
    FInCount = 0;
}

// Builds FOutCols and the field definitions side by side in the same order, so that index i means
// the same column in both and in the rows made by DecodeRow. A statement without output gets an
// empty list of definitions.
void TFbQuery::BuildOutput()
{
    FOutCols.clear();
    QVector<TFieldDef> defs;
    if (!FHasOutput) {
        SetFieldDefs(defs);
        return;
    }
    CheckStatusWrapper& st = status();
    const unsigned n = FOutMeta->getCount(&st);
    // One message buffer serves all rows, and each fetch overwrites it.
    FOutBuf.assign(FOutMeta->getMessageLength(&st), 0);
    FOutCols.reserve(n);
    defs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        TOutCol c{};
        c.Type = FOutMeta->getType(&st, i) & ~1u;
        c.Scale = FOutMeta->getScale(&st, i);
        c.SubType = FOutMeta->getSubType(&st, i);
        c.CharSet = FOutMeta->getCharSet(&st, i);
        c.Length = FOutMeta->getLength(&st, i);
        c.Offset = FOutMeta->getOffset(&st, i);
        c.NullOffset = FOutMeta->getNullOffset(&st, i);
        TFieldDef d;
        const char* alias = FOutMeta->getAlias(&st, i);
        // The alias names the field; when it is absent or empty, the name of the underlying column
        // is used.
        d.Name = QString::fromUtf8(alias && *alias ? alias : FOutMeta->getField(&st, i));
        switch (c.Type) {
        case SQL_TEXT:
        case SQL_VARYING:
            d.DataType = c.CharSet == kOctets ? ftBlob : ftString;
            // Length is in bytes, and UTF8 columns reserve 4 bytes per character: a VARCHAR(20)
            // has Length 80 and gets Size 20.
            d.Size = c.CharSet == kUtf8 ? int(c.Length / 4) : int(c.Length);
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A negative scale marks a NUMERIC or DECIMAL kept as an integer: scale -2 becomes a
            // field with 2 decimals.
            if (c.Scale < 0) {
                d.DataType = ftBCD;
                d.Scale = -c.Scale;
            } else if (c.Type == SQL_INT64 || c.SubType != 0) {
                // WideInt makes DecodeRow deliver a qlonglong even if the column is stored in 4
                // bytes or less, as with a NUMERIC(9,0), so that the value agrees with the
                // ftLargeint definition.
                d.DataType = ftLargeint;
                c.WideInt = true;
            } else {
                d.DataType = c.Type == SQL_SHORT ? ftSmallint : ftInteger;
            }
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: d.DataType = ftFloat; break;
        case SQL_TYPE_DATE: d.DataType = ftDate; break;
        case SQL_TYPE_TIME: d.DataType = ftTime; break;
        case SQL_TIMESTAMP: d.DataType = ftDateTime; break;
        case SQL_BLOB: d.DataType = c.SubType == 1 ? ftMemo : ftBlob; break;
        case SQL_BOOLEAN: d.DataType = ftBoolean; break;
        // DecodeRow has no case for such a type either and leaves the value invalid, as it does
        // for NULL.
        default: d.DataType = ftUnknown; break;
        }
        FOutCols.append(c);
        defs.append(d);
    }
    SetFieldDefs(defs);
}

// Converts a value to the type forced by SetParamDataType. Invalid and null values pass through
// unchanged, as a conversion would turn a NULL into 0 or an empty text.
QVariant TFbQuery::Coerce(const QVariant& v, TFieldType t) const
{
    if (t == ftUnknown || !v.isValid() || v.isNull())
        return v;
    switch (t) {
    case ftString:
    case ftMemo: return v.toString();
    case ftSmallint:
    case ftInteger: return v.toInt();
    case ftLargeint: return v.toLongLong();
    case ftFloat:
    case ftBCD: return v.toDouble();
    // A date with time loses its time here, while a bare date forced to ftDateTime becomes the
    // start of that day.
    case ftDate: return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : QVariant(v.toDate());
    case ftTime: return v.toTime();
    case ftDateTime:
        return v.typeId() == QMetaType::QDate ? QVariant(v.toDate().startOfDay()) : QVariant(v.toDateTime());
    // A QString is kept as it is, so BindInput still treats it as text and not as bytes.
    case ftBlob: return v.typeId() == QMetaType::QString ? v : QVariant(v.toByteArray());
    case ftBoolean: return v.toBool();
    default: return v;
    }
}

namespace {
// UTF-16 to UTF-8 into a buffer of at least 3 bytes per unit; a lone
// surrogate becomes U+FFFD. Returns the bytes written.
qsizetype encodeUtf8(const QString& s, char* out)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* end = p + s.size();
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // p < end is tested before *p is read, so a high surrogate at the very end counts as a
            // lone one.
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The pair
                // takes 4 bytes for two units, which stays within the 3 bytes per unit the caller
                // provides.
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                continue;
            }
            // Falls through to the three-byte form below, which suits U+FFFD.
            c = 0xFFFD;
        }
        *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return reinterpret_cast<char*>(o) - out;
}

// Code points of a text (surrogate pairs count once).
qsizetype codePoints(const QString& s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}
} // namespace

// Writes the values straight into the layout the engine described, which spares the metadata
// building. The first value that does not fit exactly makes it return false, and BindInput falls
// back to its own layout. FExecMeta and FExecBuf are set only at the end, so a half-filled buffer
// is never executed.
template <class TValues, class TKinds>
bool TFbQuery::BindNative(const TValues& vals, const TKinds& kinds)
{
    const int n = int(FInCount);
    unsigned char* buf = FDescBuf.data();
    for (int k = 0; k < n; ++k) {
        const TDescSlot& d = FDesc.at(k);
        const QVariant& v = *vals[k];
        short* nullFlag = reinterpret_cast<short*>(buf + d.NullOffset);
        if (kinds[k] == bNone) {
            // NULL for a place described as not nullable cannot be expressed in this layout.
            if (!d.Nullable)
                return false;
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        unsigned char* p = buf + d.Offset;
        switch (kinds[k]) {
        case bText: {
            if ((d.Type != SQL_VARYING && d.Type != SQL_TEXT) || d.CharSet != kUtf8)
                return false;
            const QString& str = *static_cast<const QString*>(v.constData());
            // The limit is in characters: a VARCHAR(10) has Length 40. Ten emoji are 20 UTF-16
            // units but 10 code points and fit, so code points are counted only when the units
            // exceed the limit.
            const unsigned chars = d.Length / 4;
            if (unsigned(str.size()) > chars && unsigned(codePoints(str)) > chars)
                return false; // too long: the engine reports the truncation
            // A VARYING value starts with a 2-byte length, a TEXT value with its first character.
            char* start = reinterpret_cast<char*>(d.Type == SQL_VARYING ? p + 2 : p);
            qsizetype len;
            // A UTF-16 unit needs at most 3 bytes, so under this bound the text is encoded in
            // place without a temporary. Otherwise the real size is measured first.
            if (unsigned(str.size()) * 3 <= d.Length) {
                len = encodeUtf8(str, start);
            } else {
                const QByteArray u = str.toUtf8();
                if (unsigned(u.size()) > d.Length)
                    return false;
                memcpy(start, u.constData(), size_t(u.size()));
                len = u.size();
            }
            if (d.Type == SQL_VARYING) {
                const unsigned short l = static_cast<unsigned short>(len);
                memcpy(p, &l, 2);
            } else {
                // A CHAR has no length field, so the rest is filled with blanks; this also covers
                // remains of a longer value from an earlier execution.
                memset(start + len, ' ', d.Length - size_t(len));
            }
            break;
        }
        case bInt:
        case bInt64: {
            // A scaled column stores 12.00 as 1200 with scale -2, so a plain 12 must not be copied
            // in. The fallback layout sends it with scale 0 and leaves the conversion to the
            // engine.
            if (d.Scale != 0)
                return false;
            const qint64 x = v.typeId() == QMetaType::Int        ? *static_cast<const int*>(v.constData())
                             : v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(v.constData())
                                                                 : v.toLongLong();
            // An integer is narrowed only if it fits: 40000 for a SMALLINT place matches no branch
            // and goes to the fallback layout.
            if (d.Type == SQL_LONG && x >= INT_MIN && x <= INT_MAX) {
                const qint32 y = qint32(x);
                memcpy(p, &y, 4);
            } else if (d.Type == SQL_INT64) {
                memcpy(p, &x, 8);
            } else if (d.Type == SQL_SHORT && x >= SHRT_MIN && x <= SHRT_MAX) {
                const short y = short(x);
                memcpy(p, &y, 2);
            } else {
                return false;
            }
            break;
        }
        case bDouble: {
            if (d.Type != SQL_DOUBLE)
                return false;
            const double x = v.toDouble();
            memcpy(p, &x, 8);
            break;
        }
        case bDate: {
            if (d.Type != SQL_TYPE_DATE)
                return false;
            // The engine counts days from 17.11.1858: Julian day 2400001 becomes 0, the day after
            // becomes 1.
            const ISC_DATE x = ISC_DATE(v.toDate().toJulianDay() - kJulianBase);
            memcpy(p, &x, 4);
            break;
        }
        case bTime: {
            if (d.Type != SQL_TYPE_TIME)
                return false;
            // The engine counts in tenths of a millisecond: 00:00:01.500 is 1500 ms and becomes
            // 15000.
            const ISC_TIME x = ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10u;
            memcpy(p, &x, 4);
            break;
        }
        case bTimestamp: {
            if (d.Type != SQL_TIMESTAMP)
                return false;
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kJulianBase);
            ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10u;
            memcpy(p, &ts, 8);
            break;
        }
        // Booleans and byte arrays end here and are bound through the fallback layout.
        default: return false;
        }
    }
    FExecMeta = FDescMeta.Get();
    FExecBuf = buf;
    return true;
}

// Works in three steps: find value and kind for each place, try BindNative, and if that refuses,
// fill the query's own message, rebuilding its layout only when a kind changes or a text outgrows
// its slot. On success FExecMeta and FExecBuf describe the message to execute; without parameters
// both stay null.
bool TFbQuery::BindInput()
{
    const int n = int(FInCount);
    FExecMeta = nullptr;
    FExecBuf = nullptr;
    if (n == 0)
        return true;
    // The value of every place (pointing into the parameter values unless a
    // type was forced) and the kind it is bound as.
    QVarLengthArray<const QVariant*, 16> vals(n);
    QVarLengthArray<QVariant, 16> coerced;
    // vals stores addresses of elements of coerced, so the room is reserved before the first
    // append; a reallocation would leave those pointers dangling.
    coerced.reserve(n);
    QVarLengthArray<TBind, 16> kinds(n);
    static const QVariant null;
    for (int k = 0; k < n; ++k) {
        const QVariant* v = &null;
        if (k < FParams.Places.size()) {
            // Places maps a place in the statement to a parameter index, so places with the same
            // index share one value.
            const int p = FParams.Places.at(k);
            v = &FValues.at(p);
            if (FTypes.at(p) != ftUnknown) {
                coerced.append(Coerce(*v, FTypes.at(p)));
                v = &coerced.last();
            }
        }
        // bNone stands for NULL and remains for invalid values and for places without a parameter.
        TBind kind = bNone;
        if (v->isValid()) {
            switch (v->typeId()) {
            // Only the type decides, so a QString without content is bound as an empty text, not
            // as NULL.
            case QMetaType::QString: kind = bText; break;
            case QMetaType::Nullptr: break;
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::SChar:
            case QMetaType::UChar: kind = bInt; break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: kind = bInt64; break;
            case QMetaType::Double:
            case QMetaType::Float: kind = bDouble; break;
            case QMetaType::QDate: kind = bDate; break;
            case QMetaType::QTime: kind = bTime; break;
            case QMetaType::QDateTime: kind = bTimestamp; break;
            case QMetaType::QByteArray: kind = bBlob; break;
            case QMetaType::Bool: kind = bShort; break;
            default:
                // Types without a case of their own are sent as text, except when they are null.
                if (v->isNull())
                    break;
                coerced.append(v->toString());
                v = &coerced.last();
                kind = bText;
                break;
            }
        }
        vals[k] = v;
        kinds[k] = kind;
    }
    if (FDescMeta && BindNative(vals, kinds))
        return true;

    // Our own layout: texts as UTF-8 VARCHAR with room to grow.
    QVarLengthArray<bool, 16> nulls(n);
    // Remembered separately because the next loop replaces bNone in kinds with a real type.
    for (int k = 0; k < n; ++k)
        nulls[k] = kinds[k] == bNone;
    bool rebuild = !FInMeta || FInSlots.size() != n;
    for (int k = 0; k < n; ++k) {
        TBind kind = kinds[k];
        if (kind == bText) {
            const QString& s = *static_cast<const QString*>(vals[k]->constData());
            // The capacity in bytes left from the previous layout; 0 for a place that has no slot
            // yet.
            const unsigned room = k < FInSlots.size() ? FInSlots.at(k).Capacity : 0;
            if (unsigned(s.size()) * 3 > room) {
                // Measure exactly only when the quick bound does not fit.
                const qsizetype bytes = s.toUtf8().size();
                // Example: 20000 Cyrillic letters take 40000 bytes in UTF-8, more than a VARCHAR
                // holds, and go as a text blob.
                if (bytes > qsizetype(kMaxVarchar))
                    kind = bTextBlob;
                else if (unsigned(bytes) > room)
                    rebuild = true;
            }
        }
        if (kind == bNone)
            kind = k < FInSlots.size() && FInSlots.at(k).Kind != bNone ? FInSlots.at(k).Kind : bText;
        // With rebuild still false the slot count equals n, which makes this index valid.
        if (!rebuild && FInSlots.at(k).Kind != kind)
            rebuild = true;
        kinds[k] = kind;
    }
    CheckStatusWrapper& st = status();
    if (rebuild) {
        QVector<TInSlot> layout(n);
        TFbHandle<IMetadataBuilder> b(TFbEngine::Master()->getMetadataBuilder(&st, n));
        if (failed(st)) {
            SetError(&st);
            return false;
        }
        for (int k = 0; k < n; ++k) {
            TInSlot& s = layout[k];
            s.Kind = kinds[k];
            unsigned type = SQL_VARYING, len = 0;
            int sub = 0;
            unsigned cs = 0;
            switch (s.Kind) {
            case bText: {
                // Example: a NULL or short text needs 8 and gets 12 bytes. A text of 20 bytes in a
                // slot of 12 gets the larger of 30 and 24, that is 30.
                unsigned need = 8;
                const QVariant& v = *vals[k];
                if (v.isValid() && !v.isNull())
                    need = qMax<unsigned>(need, unsigned(v.toString().toUtf8().size()));
                const unsigned old = k < FInSlots.size() ? FInSlots.at(k).Capacity : 0;
                // Grow with room to spare so that a slightly longer text does not rebuild again.
                s.Capacity = qMin(kMaxVarchar, qMax(need + need / 2, old * 2));
                if (s.Capacity < need)
                    s.Capacity = need;
                type = SQL_VARYING;
                len = s.Capacity;
                cs = kUtf8;
                break;
            }
            case bInt:
                type = SQL_LONG;
                len = 4;
                break;
            case bShort:
                type = SQL_SHORT;
                len = 2;
                break;
            case bInt64:
                type = SQL_INT64;
                len = 8;
                break;
            case bDouble:
                type = SQL_DOUBLE;
                len = 8;
                break;
            case bDate:
                type = SQL_TYPE_DATE;
                len = 4;
                break;
            case bTime:
                type = SQL_TYPE_TIME;
                len = 4;
                break;
            case bTimestamp:
                type = SQL_TIMESTAMP;
                len = 8;
                break;
            case bBlob:
                type = SQL_BLOB;
                len = 8;
                sub = 0;
                break;
            case bTextBlob:
                // The value itself is written by WriteBlob; the message holds only the 8-byte blob
                // id.
                type = SQL_BLOB;
                len = 8;
                sub = 1;
                cs = kUtf8;
                break;
            // Cannot occur here, since the loop above gave every NULL a real type.
            case bNone: break;
            }
            // Adding 1 sets the nullable bit, so any slot can take a NULL later without a new
            // layout.
            b->setType(&st, k, type + 1);
            b->setLength(&st, k, len);
            b->setScale(&st, k, 0);
            if (type == SQL_BLOB)
                b->setSubType(&st, k, sub);
            if (cs)
                b->setCharSet(&st, k, cs);
        }
        IMessageMetadata* meta = b->getMetadata(&st);
        b.Reset();
        if (failed(st)) {
            SetError(&st);
            return false;
        }
        for (int k = 0; k < n; ++k) {
            // The engine places the fields in the message, so offsets are asked for and not
            // computed here.
            layout[k].Offset = meta->getOffset(&st, k);
            layout[k].NullOffset = meta->getNullOffset(&st, k);
        }
        // Members are replaced only after the metadata was built without error; until then the
        // previous layout stays usable and its capacities can be consulted.
        FInMeta.Reset(meta);
        FInSlots = layout;
        FInBuf.assign(meta->getMessageLength(&st), 0);
    }
    unsigned char* buf = FInBuf.data();
    for (int k = 0; k < n; ++k) {
        const TInSlot& s = FInSlots.at(k);
        const QVariant& v = *vals[k];
        short* nullFlag = reinterpret_cast<short*>(buf + s.NullOffset);
        // The saved flag is needed because s.Kind now names a real type even for a NULL.
        if (nulls[k]) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        unsigned char* p = buf + s.Offset;
        switch (s.Kind) {
        case bText: {
            const QString& str = *static_cast<const QString*>(v.constData());
            char* start = reinterpret_cast<char*>(p + 2);
            qsizetype len;
            // The same quick bound as in BindNative, here against the slot's capacity.
            if (unsigned(str.size()) * 3 <= s.Capacity) {
                len = encodeUtf8(str, start);
            } else {
                const QByteArray u = str.toUtf8();
                len = qMin<qsizetype>(u.size(), s.Capacity);
                memcpy(start, u.constData(), size_t(len));
            }
            const unsigned short l = static_cast<unsigned short>(len);
            memcpy(p, &l, 2);
            break;
        }
        case bInt: {
            const int x = v.toInt();
            memcpy(p, &x, 4);
            break;
        }
        case bShort: {
            // bShort comes from boolean values alone and is sent as 1 or 0.
            const short x = v.toBool() ? 1 : 0;
            memcpy(p, &x, 2);
            break;
        }
        case bInt64: {
            const qint64 x = v.toLongLong();
            memcpy(p, &x, 8);
            break;
        }
        case bDouble: {
            const double x = v.toDouble();
            memcpy(p, &x, 8);
            break;
        }
        case bDate: {
            const ISC_DATE d = ISC_DATE(v.toDate().toJulianDay() - kJulianBase);
            memcpy(p, &d, 4);
            break;
        }
        case bTime: {
            const ISC_TIME t = ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10u;
            memcpy(p, &t, 4);
            break;
        }
        case bTimestamp: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kJulianBase);
            ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10u;
            memcpy(p, &ts, 8);
            break;
        }
        case bBlob:
        case bTextBlob: {
            const bool text = s.Kind == bTextBlob;
            // Strings are stored as UTF-8 even in a binary blob. The blob is created anew at each
            // binding, within the current transaction.
            const QByteArray data = text || v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            if (!WriteBlob(data, text, p))
                return false;
            break;
        }
        case bNone: *nullFlag = -1; break;
        }
    }
    FExecMeta = FInMeta.Get();
    FExecBuf = FInBuf.data();
    return true;
}

// Creates a blob in the current transaction, writes the data in pieces and puts its id into the
// message slot at quad. Empty data still creates a blob, so it is stored as empty and not as NULL.
bool TFbQuery::WriteBlob(const QByteArray& data, bool text, unsigned char* quad)
{
    CheckStatusWrapper& st = status();
    ISC_QUAD id{};
    // After the version byte each item is a tag, a length of 1 and the value. Source and target
    // are both text in UTF8, so no character set conversion is asked for.
    const unsigned char bpbText[] = {isc_bpb_version1,
                                     isc_bpb_source_type,
                                     1,
                                     1,
                                     isc_bpb_source_interp,
                                     1,
                                     kUtf8,
                                     isc_bpb_target_type,
                                     1,
                                     1,
                                     isc_bpb_target_interp,
                                     1,
                                     kUtf8};
    TFbHandle<IBlob> blob(FDatabase->Attachment()->createBlob(&st, FDatabase->Transaction(), &id,
                                                              text ? sizeof(bpbText) : 0, text ? bpbText : nullptr));
    if (failed(st)) {
        SetError(&st);
        return false;
    }
    qsizetype pos = 0;
    while (pos < data.size()) {
        // Example: 70000 bytes are written as 32768, 32768 and 4464.
        const unsigned chunk = unsigned(qMin<qsizetype>(data.size() - pos, 32768));
        blob->putSegment(&st, chunk, data.constData() + pos);
        if (failed(st)) {
            SetError(&st);
            return false;
        }
        pos += chunk;
    }
    if (!blob.End(st, [](IBlob* b, CheckStatusWrapper* w) { b->close(w); })) {
        SetError(&st);
        return false;
    }
    // The id is handed over only after the blob was closed without error, so the statement never
    // refers to an unfinished one.
    memcpy(quad, &id, sizeof(id));
    return true;
}

// Reads a whole blob into memory. Callers must look at FLastError: a blob that cannot be opened
// gives an invalid value, and a failure midway gives the bytes read so far.
QVariant TFbQuery::ReadBlob(const unsigned char* quad, bool text)
{
    CheckStatusWrapper& st = status();
    ISC_QUAD id;
    memcpy(&id, quad, sizeof(id));
    TFbHandle<IBlob> blob(FDatabase->Attachment()->openBlob(&st, FDatabase->Transaction(), &id, 0, nullptr));
    if (failed(st)) {
        SetError(&st);
        return QVariant();
    }
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof(buf), buf, &got);
        // RESULT_SEGMENT means that the buffer was too small for the segment; the next call
        // continues with its remainder. Any other result ends the loop.
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            data.append(buf, got);
            continue;
        }
        if (r == IStatus::RESULT_ERROR)
            SetError(&st);
        break;
    }
    // A blob that cannot be closed is released all the same.
    blob.End(st, [](IBlob* b, CheckStatusWrapper* w) { b->close(w); });
    // Decoded only after all pieces are joined, since a character of several bytes may be split
    // between two reads.
    if (text)
        return QString::fromUtf8(data);
    return data;
}

// Turns the message in FOutBuf into one row for the dataset. It must run before the next fetch,
// which overwrites the buffer.
bool TFbQuery::DecodeRow()
{
    const int n = FOutCols.size();
    QVector<QVariant> row(n);
    const unsigned char* buf = FOutBuf.data();
    for (int i = 0; i < n; ++i) {
        const TOutCol& c = FOutCols.at(i);
        // A non-zero flag means NULL; the value stays an invalid QVariant.
        if (*reinterpret_cast<const short*>(buf + c.NullOffset))
            continue;
        const unsigned char* p = buf + c.Offset;
        switch (c.Type) {
        case SQL_TEXT:
            if (c.CharSet == kOctets)
                row[i] = QByteArray(reinterpret_cast<const char*>(p), int(c.Length));
            else
                row[i] = trimTrailingBlanks(reinterpret_cast<const char*>(p), int(c.Length));
            break;
        case SQL_VARYING: {
            unsigned short len;
            memcpy(&len, p, 2);
            const char* s = reinterpret_cast<const char*>(p + 2);
            if (c.CharSet == kOctets)
                row[i] = QByteArray(s, len);
            else
                row[i] = QString::fromUtf8(s, len);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 x;
            if (c.Type == SQL_SHORT) {
                short v;
                memcpy(&v, p, 2);
                x = v;
            } else if (c.Type == SQL_LONG) {
                qint32 v;
                memcpy(&v, p, 4);
                x = v;
            } else {
                memcpy(&x, p, 8);
            }
            // Example: 12345 with scale -2 becomes 123.45. Fields defined as ftBCD are thus
            // delivered as double.
            if (c.Scale < 0)
                row[i] = double(x) / pow10neg(c.Scale);
            else if (c.WideInt)
                row[i] = qlonglong(x);
            else
                row[i] = int(x);
            break;
        }
        case SQL_FLOAT: {
            float f;
            memcpy(&f, p, 4);
            row[i] = double(f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            memcpy(&d, p, 8);
            row[i] = d;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            memcpy(&d, p, 4);
            // The reverse of the binding: 0 becomes 17.11.1858.
            row[i] = QDate::fromJulianDay(qint64(d) + kJulianBase);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            memcpy(&t, p, 4);
            // Digits below a millisecond are cut off: both 15000 and 15005 become 1500 ms.
            row[i] = QTime::fromMSecsSinceStartOfDay(int(t / 10));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            memcpy(&ts, p, 8);
            row[i] = QDateTime(QDate::fromJulianDay(qint64(ts.timestamp_date) + kJulianBase),
                               QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / 10)));
            break;
        }
        case SQL_BLOB:
            row[i] = ReadBlob(p, c.SubType == 1);
            // The error text is the only sign of a failed ReadBlob. The row is then given up and
            // not added half-filled.
            if (!FLastError.isEmpty())
                return false;
            break;
        case SQL_BOOLEAN: row[i] = *p != 0; break;
        default: break;
        }
    }
    AddFetchedRow(std::move(row));
    return true;
}

// The order matters: the old cursor and rows go first, and BindInput needs the open transaction
// because it may create blobs in it.
bool TFbQuery::ExecQuery()
{
    FLastError.clear();
    CloseCursor();
    ResetRows();
    if (!Prepare())
        return false;
    // Not redundant: Prepare returns early for a prepared statement, whose former transaction may
    // have ended in the meantime.
    if (!EnsureTransaction())
        return false;
    if (!BindInput())
        return false;
    CheckStatusWrapper& st = status();
    ITransaction* tra = FDatabase->Transaction();
    // Reported before the statement runs, so it is noted even when the execution fails.
    if (FMayChange)
        FDatabase->NoteOwnChange();
    if (FReturnsRows) {
        IResultSet* rs = FStatement->openCursor(&st, tra, FExecMeta, FExecBuf, FOutMeta.Get(), 0);
        if (failed(st)) {
            SetError(&st);
            return false;
        }
        FCursor.Reset(rs);
        FActive = true;
        // The first row is read at once: errors of the evaluation show here.
        FInExec = true;
        // While FInExec is set, FetchMore does not call FetchErrorSink; the caller learns of the
        // error from the return value instead.
        FetchMore(1);
        FInExec = false;
        First();
        return FLastError.isEmpty();
    }
    // Statements without a cursor but with output columns deliver a single row, which the engine
    // writes straight into FOutBuf.
    FStatement->execute(&st, tra, FExecMeta, FExecBuf, FHasOutput ? FOutMeta.Get() : nullptr,
                        FHasOutput ? FOutBuf.data() : nullptr);
    if (failed(st)) {
        SetError(&st);
        return false;
    }
    if (FHasOutput) {
        FActive = true;
        DecodeRow();
        First();
    }
    return FLastError.isEmpty();
}

// Returns 0 without a statement and also when the count cannot be obtained, so 0 does not prove
// that nothing was changed.
qint64 TFbQuery::RowsAffected()
{
    if (!FStatement)
        return 0;
    CheckStatusWrapper& st = status();
    const ISC_UINT64 n = FStatement->getAffectedRecords(&st);
    return failed(st) ? 0 : qint64(n);
}

// Reads up to count further rows and returns true if at least one arrived, even if an error
// followed it. The cursor is closed at the end of the data or on an error, after which further
// calls return false.
bool TFbQuery::FetchMore(int count)
{
    if (!FCursor)
        return false;
    CheckStatusWrapper& st = status();
    int got = 0;
    while (got < count) {
        const int r = FCursor->fetchNext(&st, FOutBuf.data());
        if (r == IStatus::RESULT_OK) {
            if (!DecodeRow()) {
                // The rows decoded before the failing one stay in the dataset.
                CloseCursor();
                break;
            }
            ++got;
            continue;
        }
        if (r == IStatus::RESULT_ERROR)
            SetError(&st);
        // Comes after SetError on purpose, because CloseCursor clears the shared status and the
        // message would be lost.
        CloseCursor();
        break;
    }
    // An error while reading on (after ExecQuery) goes to whoever listens.
    if (!FLastError.isEmpty() && !FInExec && FetchErrorSink)
        FetchErrorSink(FLastError);
    return got > 0;
}

// May be called at any time, also without a cursor. The rows already read are kept, and an error
// while closing does not touch FLastError.
void TFbQuery::CloseCursor()
{
    if (!FCursor)
        return;
    FCursor.End(status(), [](IResultSet* rs, CheckStatusWrapper* w) { rs->close(w); });
}

// The statement stays prepared, so the next ExecQuery with the same text skips the prepare.
void TFbQuery::Close()
{
    CloseCursor();
    TDataSet::Close();
}

// Has to be called while the transaction is still active, because the fetches and the blob reads
// use it. INT_MAX means reading to the end, so a large result is then held in memory completely.
void TFbQuery::TransactionEnding()
{
    // Rows not read yet would be lost with the cursor: read them now.
    if (FCursor)
        FetchMore(INT_MAX);
    CloseCursor();
}

void TFbQuery::DatabaseClosing(bool destroying)
{
    // The rows read so far stay; the rest of an open result is dropped.
    Unprepare();
    // A destroyed database must not be reached again: with the pointer cleared, the destructor
    // skips RemoveClient. After a mere close the pointer stays, and the query can be prepared
    // again once the database is connected.
    if (destroying)
        FDatabase = nullptr;
}
