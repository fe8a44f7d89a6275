#include "FbQueryUnit.h"

#include "FbEngineUnit.h"

#include <firebird/Interface.h>

#include <QStringEncoder>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {
constexpr unsigned kUtf8 = 4;        // Firebird's UTF8 character set id
constexpr unsigned kOctets = 1;
constexpr unsigned kMaxVarchar = 32765;
constexpr qint64 kJulianBase = 2400001;   // ISC_DATE 0 = 17.11.1858

bool failed(CheckStatusWrapper& st)
{
    return (st.getState() & IStatus::STATE_ERRORS) != 0;
}

// One status object per thread of use; the layer is single-threaded.
CheckStatusWrapper& status()
{
    static CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    st.init();
    return st;
}

double pow10neg(int scale)
{
    static const double p[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const int s = -scale;
    return (s >= 0 && s <= 18) ? p[s] : std::pow(10.0, s);
}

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
    Unprepare();
    if (FDatabase)
        FDatabase->RemoveClient(this);
}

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

void TFbQuery::SetSQL(const QString& sql, bool paramCheck)
{
    Close();
    if (sql != FSQL || paramCheck != FParamCheck) {
        Unprepare();
        FSQL = sql;
        FParamCheck = paramCheck;
        FParams = TSqlParams::Parse(sql, paramCheck);
    }
    FValues = QVector<QVariant>(FParams.Names.size());
    FTypes = QVector<TFieldType>(FParams.Names.size(), ftUnknown);
}

void TFbQuery::SetParam(int index, const QVariant& value)
{
    if (index >= 0 && index < FValues.size())
        FValues[index] = value;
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

void TFbQuery::ClearParams()
{
    for (QVariant& v : FValues)
        v = QVariant();
}

void TFbQuery::SetError(IStatus* st)
{
    FLastError = TFbEngine::FormatStatus(st);
}

bool TFbQuery::EnsureTransaction()
{
    if (!FDatabase || !FDatabase->Connected()) {
        FLastError = QStringLiteral("База данных не подключена.");
        return false;
    }
    if (FDatabase->InTransaction())
        return true;
    if (!FDatabase->StartTransaction()) {
        FLastError = FDatabase->LastError();
        return false;
    }
    return true;
}

bool TFbQuery::Prepare()
{
    if (FStatement)
        return true;
    FLastError.clear();
    if (!EnsureTransaction())
        return false;
    CheckStatusWrapper& st = status();
    const QByteArray text = FParams.Text.toUtf8();
    IStatement* stmt = FDatabase->Attachment()->prepare(&st, FDatabase->Transaction(), text.size(),
                                                        text.constData(), 3,
                                                        IStatement::PREPARE_PREFETCH_METADATA);
    if (failed(st)) {
        SetError(&st);
        return false;
    }
    FStatement = stmt;
    const unsigned type = stmt->getType(&st);
    FReturnsRows = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    FInCount = in ? in->getCount(&st) : 0;
    if (in)
        in->release();
    FOutMeta = stmt->getOutputMetadata(&st);
    FHasOutput = FOutMeta && FOutMeta->getCount(&st) > 0;
    BuildOutput();
    return true;
}

void TFbQuery::Unprepare()
{
    CloseCursor();
    CheckStatusWrapper& st = status();
    if (FInMeta) {
        FInMeta->release();
        FInMeta = nullptr;
    }
    FInSlots.clear();
    FInBuf.clear();
    if (FOutMeta) {
        FOutMeta->release();
        FOutMeta = nullptr;
    }
    FOutCols.clear();
    FOutBuf.clear();
    if (FStatement) {
        FStatement->free(&st);
        if (failed(st))
            FStatement->release();
        FStatement = nullptr;
    }
    FHasOutput = false;
    FReturnsRows = false;
    FInCount = 0;
}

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
        d.Name = QString::fromUtf8(alias && *alias ? alias : FOutMeta->getField(&st, i));
        switch (c.Type) {
        case SQL_TEXT:
        case SQL_VARYING:
            d.DataType = c.CharSet == kOctets ? ftBlob : ftString;
            d.Size = c.CharSet == kUtf8 ? int(c.Length / 4) : int(c.Length);
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (c.Scale < 0) {
                d.DataType = ftBCD;
                d.Scale = -c.Scale;
            } else if (c.Type == SQL_INT64 || c.SubType != 0) {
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
        default: d.DataType = ftUnknown; break;
        }
        FOutCols.append(c);
        defs.append(d);
    }
    SetFieldDefs(defs);
}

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
    case ftDate: return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : QVariant(v.toDate());
    case ftTime: return v.toTime();
    case ftDateTime: return v.typeId() == QMetaType::QDate ? QVariant(v.toDate().startOfDay()) : QVariant(v.toDateTime());
    case ftBlob: return v.typeId() == QMetaType::QString ? v : QVariant(v.toByteArray());
    case ftBoolean: return v.toBool();
    default: return v;
    }
}

bool TFbQuery::BindInput()
{
    const int n = int(FInCount);
    if (n == 0)
        return true;
    // The value of every place and the kind it is bound as.
    QVarLengthArray<QVariant, 16> vals(n);
    QVarLengthArray<TBind, 16> kinds(n);
    bool rebuild = FInMeta == nullptr || FInSlots.size() != n;
    static QStringEncoder encoder(QStringEncoder::Utf8);
    for (int k = 0; k < n; ++k) {
        QVariant v;
        if (k < FParams.Places.size()) {
            const int p = FParams.Places.at(k);
            v = FTypes.at(p) == ftUnknown ? FValues.at(p) : Coerce(FValues.at(p), FTypes.at(p));
        }
        TBind kind = bNone;
        if (v.isValid() && !v.isNull()) {
            switch (v.typeId()) {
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
            case QMetaType::QString: kind = bText; break;
            default:
                v = v.toString();
                kind = bText;
                break;
            }
        }
        if (kind == bText) {
            const QString& s = *static_cast<const QString*>(v.constData());
            const unsigned room = k < FInSlots.size() ? FInSlots.at(k).Capacity : 0;
            if (unsigned(encoder.requiredSpace(s.size())) > room) {
                // Measure exactly only when the quick bound does not fit.
                const qsizetype bytes = s.toUtf8().size();
                if (bytes > qsizetype(kMaxVarchar))
                    kind = bTextBlob;
                else if (unsigned(bytes) > room)
                    rebuild = true;
            }
        }
        if (kind == bNone)
            kind = k < FInSlots.size() && FInSlots.at(k).Kind != bNone ? FInSlots.at(k).Kind : bText;
        if (!rebuild && FInSlots.at(k).Kind != kind)
            rebuild = true;
        vals[k] = std::move(v);
        kinds[k] = kind;
    }
    CheckStatusWrapper& st = status();
    if (rebuild) {
        QVector<TInSlot> layout(n);
        IMetadataBuilder* b = TFbEngine::Master()->getMetadataBuilder(&st, n);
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
                unsigned need = 8;
                const QVariant& v = vals[k];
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
            case bInt: type = SQL_LONG; len = 4; break;
            case bShort: type = SQL_SHORT; len = 2; break;
            case bInt64: type = SQL_INT64; len = 8; break;
            case bDouble: type = SQL_DOUBLE; len = 8; break;
            case bDate: type = SQL_TYPE_DATE; len = 4; break;
            case bTime: type = SQL_TYPE_TIME; len = 4; break;
            case bTimestamp: type = SQL_TIMESTAMP; len = 8; break;
            case bBlob: type = SQL_BLOB; len = 8; sub = 0; break;
            case bTextBlob: type = SQL_BLOB; len = 8; sub = 1; cs = kUtf8; break;
            case bNone: break;
            }
            b->setType(&st, k, type + 1);
            b->setLength(&st, k, len);
            b->setScale(&st, k, 0);
            if (type == SQL_BLOB)
                b->setSubType(&st, k, sub);
            if (cs)
                b->setCharSet(&st, k, cs);
        }
        IMessageMetadata* meta = b->getMetadata(&st);
        b->release();
        if (failed(st)) {
            SetError(&st);
            return false;
        }
        for (int k = 0; k < n; ++k) {
            layout[k].Offset = meta->getOffset(&st, k);
            layout[k].NullOffset = meta->getNullOffset(&st, k);
        }
        if (FInMeta)
            FInMeta->release();
        FInMeta = meta;
        FInSlots = layout;
        FInBuf.assign(meta->getMessageLength(&st), 0);
    }
    unsigned char* buf = FInBuf.data();
    for (int k = 0; k < n; ++k) {
        const TInSlot& s = FInSlots.at(k);
        const QVariant& v = vals[k];
        short* nullFlag = reinterpret_cast<short*>(buf + s.NullOffset);
        if (!v.isValid() || v.isNull()) {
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
            if (unsigned(encoder.requiredSpace(str.size())) <= s.Capacity) {
                len = encoder.appendToBuffer(start, str) - start;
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
            const QByteArray data = text || v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            if (!WriteBlob(data, text, p))
                return false;
            break;
        }
        case bNone: *nullFlag = -1; break;
        }
    }
    return true;
}

bool TFbQuery::WriteBlob(const QByteArray& data, bool text, unsigned char* quad)
{
    CheckStatusWrapper& st = status();
    ISC_QUAD id{};
    const unsigned char bpbText[] = {isc_bpb_version1, isc_bpb_source_type, 1, 1, isc_bpb_source_interp, 1,
                                     kUtf8, isc_bpb_target_type, 1, 1, isc_bpb_target_interp, 1, kUtf8};
    IBlob* blob = FDatabase->Attachment()->createBlob(&st, FDatabase->Transaction(), &id,
                                                      text ? sizeof(bpbText) : 0, text ? bpbText : nullptr);
    if (failed(st)) {
        SetError(&st);
        return false;
    }
    qsizetype pos = 0;
    while (pos < data.size()) {
        const unsigned chunk = unsigned(qMin<qsizetype>(data.size() - pos, 32768));
        blob->putSegment(&st, chunk, data.constData() + pos);
        if (failed(st)) {
            SetError(&st);
            blob->release();
            return false;
        }
        pos += chunk;
    }
    blob->close(&st);
    if (failed(st)) {
        SetError(&st);
        blob->release();
        return false;
    }
    memcpy(quad, &id, sizeof(id));
    return true;
}

QVariant TFbQuery::ReadBlob(const unsigned char* quad, bool text)
{
    CheckStatusWrapper& st = status();
    ISC_QUAD id;
    memcpy(&id, quad, sizeof(id));
    IBlob* blob = FDatabase->Attachment()->openBlob(&st, FDatabase->Transaction(), &id, 0, nullptr);
    if (failed(st)) {
        SetError(&st);
        return QVariant();
    }
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof(buf), buf, &got);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            data.append(buf, got);
            continue;
        }
        if (r == IStatus::RESULT_ERROR)
            SetError(&st);
        break;
    }
    blob->close(&st);
    if (failed(st))
        blob->release();
    if (text)
        return QString::fromUtf8(data);
    return data;
}

bool TFbQuery::DecodeRow()
{
    const int n = FOutCols.size();
    QVector<QVariant> row(n);
    const unsigned char* buf = FOutBuf.data();
    for (int i = 0; i < n; ++i) {
        const TOutCol& c = FOutCols.at(i);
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
            row[i] = QDate::fromJulianDay(qint64(d) + kJulianBase);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            memcpy(&t, p, 4);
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

bool TFbQuery::ExecQuery()
{
    FLastError.clear();
    CloseCursor();
    ResetRows();
    if (!Prepare())
        return false;
    if (!EnsureTransaction())
        return false;
    if (!BindInput())
        return false;
    CheckStatusWrapper& st = status();
    ITransaction* tra = FDatabase->Transaction();
    if (FReturnsRows) {
        IResultSet* rs = FStatement->openCursor(&st, tra, FInMeta, FInBuf.empty() ? nullptr : FInBuf.data(),
                                                FOutMeta, 0);
        if (failed(st)) {
            SetError(&st);
            return false;
        }
        FCursor = rs;
        FActive = true;
        // The first row is read at once: errors of the evaluation show here.
        FetchMore(1);
        First();
        return FLastError.isEmpty();
    }
    FStatement->execute(&st, tra, FInMeta, FInBuf.empty() ? nullptr : FInBuf.data(),
                        FHasOutput ? FOutMeta : nullptr, FHasOutput ? FOutBuf.data() : nullptr);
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

qint64 TFbQuery::RowsAffected()
{
    if (!FStatement)
        return 0;
    CheckStatusWrapper& st = status();
    const ISC_UINT64 n = FStatement->getAffectedRecords(&st);
    return failed(st) ? 0 : qint64(n);
}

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
                CloseCursor();
                break;
            }
            ++got;
            continue;
        }
        if (r == IStatus::RESULT_ERROR)
            SetError(&st);
        CloseCursor();
        break;
    }
    return got > 0;
}

void TFbQuery::CloseCursor()
{
    if (!FCursor)
        return;
    CheckStatusWrapper& st = status();
    FCursor->close(&st);
    if (failed(st))
        FCursor->release();
    FCursor = nullptr;
}

void TFbQuery::Close()
{
    CloseCursor();
    TDataSet::Close();
}

void TFbQuery::TransactionEnding()
{
    // Rows not read yet would be lost with the cursor: read them now.
    if (FCursor)
        FetchMore(INT_MAX);
    CloseCursor();
}

void TFbQuery::DatabaseClosing(bool destroying)
{
    if (FCursor && !destroying)
        FetchMore(INT_MAX);
    Unprepare();
    if (destroying)
        FDatabase = nullptr;
}
