/*
 * Runs one SQL statement through Firebird's object interface and delivers its rows from a raw
 * message buffer. Open prepares the statement, binds the integers, settles the layout of the
 * output message and opens the cursor; Next fetches a row into FRow; the accessors decode FRow
 * with the offsets kept in FColumns. The accessors check neither the column's kind nor whether a
 * row is present, so they need a Next that returned true and a look at Columns(). The object
 * registers itself with the database, which can thereby make it release its handles when the
 * transaction or the connection ends.
 */
#include "PackageCursorUnit.h"

#include "FbEngineUnit.h"
#include "SqlParamsUnit.h"

#include <firebird/Interface.h>

#include <cstring>

using namespace Firebird;

namespace {
constexpr unsigned kUtf8 = 4;
constexpr unsigned kWin1251 = 52;

// Looks at the error bit alone, so a status that carries only warnings passes as success.
bool failed(CheckStatusWrapper& st)
{
    return (st.getState() & IStatus::STATE_ERRORS) != 0;
}
} // namespace

TPackageCursor::TPackageCursor(TFbDatabase* database) : FDatabase(database)
{
    if (FDatabase)
        FDatabase->AddClient(this);
}

TPackageCursor::~TPackageCursor()
{
    ReleaseAll();
    if (FDatabase)
        FDatabase->RemoveClient(this);
}

// The cursor goes before the statement it was opened from. A status of its own is used, so an
// error still held in a caller's status is not overwritten. FColumns, FRow and FLastError stay as
// they are.
void TPackageCursor::ReleaseAll()
{
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    FCursor.End(st, [](IResultSet* c, CheckStatusWrapper* s) { c->close(s); });
    FOutMeta.Reset();
    FStatement.End(st, [](IStatement* c, CheckStatusWrapper* s) { c->free(s); });
}

void TPackageCursor::Close()
{
    ReleaseAll();
}

void TPackageCursor::TransactionEnding()
{
    // A set read to its end has already been released by Next, so only an interrupted reading
    // leaves this message.
    if (FCursor)
        FLastError = QStringLiteral("Транзакция завершена до конца чтения записей.");
    ReleaseAll();
}

void TPackageCursor::DatabaseClosing(bool destroying)
{
    ReleaseAll();
    // With the pointer cleared the destructor does not call RemoveClient on a dead object, and a
    // later Open reports that there is no connection.
    if (destroying)
        FDatabase = nullptr;
}

int TPackageCursor::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name == name)
            return i;
    return -1;
}

bool TPackageCursor::Open(const QString& sql, const QStringList& names, const QList<qint64>& values)
{
    ReleaseAll();
    FColumns.clear();
    FLastError.clear();
    FUnsupported = false;
    if (!FDatabase || !FDatabase->Connected()) {
        FLastError = QStringLiteral("База данных не подключена.");
        return false;
    }
    // A transaction started here is left running; nothing in this class ends it.
    if (!FDatabase->InTransaction() && !FDatabase->StartTransaction()) {
        FLastError = FDatabase->LastError();
        return false;
    }
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    // The message is formatted before the release, and the constant false lets each failing step
    // return in one statement.
    auto engineError = [&]() {
        FLastError = TFbEngine::FormatStatus(&st);
        ReleaseAll();
        return false;
    };

    const TSqlParams params = TSqlParams::Parse(sql);
    const QByteArray text = params.Text.toUtf8();
    // The length is that of the UTF-8 bytes, not of the characters: a Cyrillic letter counts as
    // two.
    FStatement.Reset(FDatabase->Attachment()->prepare(&st, FDatabase->Transaction(), unsigned(text.size()),
                                                      text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
    if (failed(st))
        return engineError();
    if (FStatement->getType(&st) != isc_info_sql_stmt_select)
        FDatabase->NoteOwnChange();

    // Every place gets a BIGINT of its own; the engine converts (and
    // refuses a value its place cannot hold).
    const unsigned places = unsigned(params.Places.size());
    TFbHandle<IMetadataBuilder> inBuilder(TFbEngine::Master()->getMetadataBuilder(&st, places));
    if (failed(st))
        return engineError();
    for (unsigned k = 0; k < places; ++k) {
        inBuilder->setType(&st, k, SQL_INT64);
        inBuilder->setLength(&st, k, 8);
        inBuilder->setScale(&st, k, 0);
    }
    TFbHandle<IMessageMetadata> inMeta(inBuilder->getMetadata(&st));
    inBuilder.Reset();
    if (failed(st))
        return engineError();
    std::vector<unsigned char> inBuf(inMeta->getMessageLength(&st), 0);
    for (unsigned k = 0; k < places; ++k) {
        // Places holds, for each place in the text, the index of its name. A query using ":id"
        // twice has two places with one name, and with id = 7 both 8-byte slots receive 7.
        const QString& name = params.Names.at(params.Places.at(int(k)));
        qint64 v = 0;
        bool found = false;
        // The first name that matches wins, in any letter case. Should values be shorter than
        // names, value(i) yields 0.
        for (int i = 0; i < names.size() && !found; ++i)
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                v = values.value(i);
                found = true;
            }
        if (!found) {
            FLastError = QStringLiteral("Не задан параметр запроса: ") + name;
            ReleaseAll();
            return false;
        }
        memcpy(inBuf.data() + inMeta->getOffset(&st, k), &v, 8);
        // Each value has a two-byte null flag beside it; zero means that the value is present.
        const short notNull = 0;
        memcpy(inBuf.data() + inMeta->getNullOffset(&st, k), &notNull, 2);
    }

    // The output as the statement describes it, texts asked for in Windows-1251.
    TFbHandle<IMessageMetadata> described(FStatement->getOutputMetadata(&st));
    if (failed(st) || !described)
        return engineError();
    const unsigned n = described->getCount(&st);
    TFbHandle<IMetadataBuilder> outBuilder(described->getBuilder(&st));
    if (failed(st))
        return engineError();
    for (unsigned i = 0; i < n; ++i) {
        TColumn c;
        const char* alias = described->getAlias(&st, i);
        c.Name = QString::fromUtf8(alias && *alias ? alias : described->getField(&st, i));
        // The lowest bit of the type code only says that the column may be null. It is masked off
        // so that, for example, 497 is handled as SQL_LONG (496).
        const unsigned type = described->getType(&st, i) & ~1u;
        const int scale = described->getScale(&st, i);
        const unsigned charSet = described->getCharSet(&st, i);
        const unsigned length = described->getLength(&st, i);
        switch (type) {
        case SQL_VARYING:
        case SQL_TEXT:
            // The break leaves only the switch: the remaining columns are still described, and the
            // set is refused after the loop.
            if (charSet != kUtf8) {
                FUnsupported = true;
                break;
            }
            c.Kind = type == SQL_TEXT ? ckFixedText : ckText;
            outBuilder->setCharSet(&st, i, kWin1251);
            // Lengths are in bytes. UTF-8 reserves four per character and Windows-1251 needs one,
            // so a VARCHAR(50) described with 200 becomes 50.
            outBuilder->setLength(&st, i, length / 4);
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A scaled number is held as a bare integer: 12.34 in a NUMERIC(9,2) is 1234 with
            // scale -2. Integer() would return 1234, so such a column makes the set unsupported.
            if (scale != 0)
                FUnsupported = true;
            c.Kind = ckInteger;
            break;
        case SQL_TYPE_DATE: c.Kind = ckDate; break;
        case SQL_TIMESTAMP: c.Kind = ckTimestamp; break;
        default: FUnsupported = true; break;
        }
        FColumns.append(c);
    }
    if (failed(st))
        return engineError();
    // FLastError stays empty here, which is how the caller tells this refusal from an engine
    // error.
    if (FUnsupported) {
        ReleaseAll();
        return false;
    }
    FOutMeta.Reset(outBuilder->getMetadata(&st));
    if (failed(st))
        return engineError();
    // Offsets are taken from the finished layout, because the shortened texts move the fields that
    // follow them.
    for (unsigned i = 0; i < n; ++i) {
        TColumn& c = FColumns[int(i)];
        c.Offset = FOutMeta->getOffset(&st, i);
        c.NullOffset = FOutMeta->getNullOffset(&st, i);
        c.Length = FOutMeta->getLength(&st, i);
    }
    FRow.assign(FOutMeta->getMessageLength(&st), 0);
    if (failed(st))
        return engineError();

    FCursor.Reset(FStatement->openCursor(&st, FDatabase->Transaction(), inMeta.Get(), inBuf.data(), FOutMeta.Get(), 0));
    if (failed(st))
        return engineError();
    return true;
}

bool TPackageCursor::Next()
{
    // After the end or an error the handle is gone, so further calls keep returning false without
    // asking the engine.
    if (!FCursor)
        return false;
    // One status object for all rows of the cursor (of this thread).
    static thread_local TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    // The status is shared by the cursors of the thread; without clearing it an earlier error
    // would be taken for one of this fetch.
    st.init();
    const int r = FCursor->fetchNext(&st, FRow.data());
    bool ok = r == IStatus::RESULT_OK;
    if (failed(st)) {
        FLastError = TFbEngine::FormatStatus(&st);
        ok = false;
    }
    if (!ok)
        ReleaseAll();
    return ok;
}

bool TPackageCursor::IsNull(int column) const
{
    short flag;
    memcpy(&flag, FRow.data() + FColumns.at(column).NullOffset, 2);
    return flag != 0;
}

// The view points into FRow, so the next fetch overwrites what it shows. Copy the bytes to keep
// them longer.
QByteArrayView TPackageCursor::Text(int column) const
{
    const TColumn& c = FColumns.at(column);
    const char* p = reinterpret_cast<const char*>(FRow.data() + c.Offset);
    // A VARCHAR starts with a two-byte length, followed by the bytes themselves.
    if (c.Kind == ckText) {
        unsigned short len;
        memcpy(&len, p, 2);
        return QByteArrayView(p + 2, len);
    }
    // A CHAR fills its whole length with blanks: "AB" in a CHAR(5) comes back as 2 bytes, and an
    // all-blank value as an empty view.
    qsizetype len = c.Length;
    while (len > 0 && p[len - 1] == ' ')
        --len;
    return QByteArrayView(p, len);
}

qint64 TPackageCursor::Integer(int column) const
{
    const TColumn& c = FColumns.at(column);
    const unsigned char* p = FRow.data() + c.Offset;
    // The engine keeps the column's own width, so the length selects how many bytes are read; the
    // signed types carry negative values over to 64 bits.
    if (c.Length == 2) {
        short v;
        memcpy(&v, p, 2);
        return v;
    }
    if (c.Length == 4) {
        qint32 v;
        memcpy(&v, p, 4);
        return v;
    }
    qint64 v;
    memcpy(&v, p, 8);
    return v;
}

int TPackageCursor::Days(int column) const
{
    qint32 d;
    memcpy(&d, FRow.data() + FColumns.at(column).Offset, 4);
    return d;
}

unsigned TPackageCursor::TimeOfDay(int column) const
{
    // The first four bytes of a timestamp are its date, hence the + 4. One o'clock in the morning
    // reads as 36000000.
    quint32 t;
    memcpy(&t, FRow.data() + FColumns.at(column).Offset + 4, 4);
    return t;
}
