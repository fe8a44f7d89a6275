#include "DirectoryLoadUnit.h"

#include "ArchiveUnit.h"
#include "ClassConnectionApolloUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DirectoryIndexesUnit.h"
#include "FreshTableUnit.h"
#include "FbEngineUnit.h"
#include "FbQueryUnit.h"
#include "ProgressLogUnit.h"
#include "TransactionGuardUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <firebird/Interface.h>

namespace {

const QString kLpu = QStringLiteral("LPU.DBF");
const QString kCity = QStringLiteral("CITY.DBF");
const QString kStreet = QStringLiteral("STREET.DBF");
const QString kLoadError = QStringLiteral("Ошибка при загрузке данных: ");
const QString kProgressLine = QStringLiteral("Обработано записей: ");
const int kMaxRejections = 20;
// Rejected records named in the result; the rest are counted.
const int kShownRejections = 5;
const int kMaxRegions = 12;
const QString kOldRowsKept = QStringLiteral("Справочник не загружен, прежние данные сохранены.");

QVector<TDirectoryDescription> makeDescriptions()
{
    QVector<TDirectoryDescription> d;
    d.append({kLpu,
              QStringLiteral("lpu"),
              QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,fomc,okato,ogrn,master,nor_pay,adress,phone,"
                             "nameshort) values (:npp,:nppprev,:nppprev2,:name,:fomc,:okato,:ogrn,:master,:nor_pay,"
                             ":adress,:phone,:nameshort)"),
              {{"npp", "npp", 'N', false},
               {"nppprev", "nppprev", 'N', false},
               {"name", "name", 'S', false},
               {"fomc", "fomc", 'L', false},
               {"okato", "okato", 'S', true},
               {"ogrn", "ogrn", 'S', true},
               {"master", "master", 'L', false},
               {"nor_pay", "nor_pay", 'N', false},
               {"adress", "adress", 'S', true},
               {"phone", "phone", 'S', true},
               {"nameshort", "nameshort", 'S', true}},
              false});
    d.append({kCity,
              QStringLiteral("city"),
              QStringLiteral("insert into city (city_id,name,sokr,indx,okato,dateins,dateoper,datedel) values "
                             "(:city_id,:name,:sokr,:indx,:okato,:dateins,:dateoper,:datedel)"),
              {{"code", "city_id", 'S', false},
               {"name", "name", 'S', false},
               {"socr", "sokr", 'S', false},
               {"index", "indx", 'S', true},
               {"okato", "okato", 'S', true},
               {"dateins", "dateins", 'D', true},
               {"dateoper", "dateoper", 'D', true},
               {"datedel", "datedel", 'D', true}},
              true});
    d.append({kStreet,
              QStringLiteral("street"),
              QStringLiteral("insert into street (city_id,street_id,name,sokr,indx,street_npp,city_idm,street_idm,"
                             "dateins,dateoper,datedel) values (:city_id,:street_id,:name,:sokr,:indx,:street_npp,"
                             ":city_idm,:street_idm,:dateins,:dateoper,:datedel)"),
              {{"code", "city_id", 'S', false},
               {"name", "name", 'S', false},
               {"socr", "sokr", 'S', false},
               {"index", "indx", 'S', true},
               {"street_npp", "street_npp", 'N', false},
               {"city_idm", "city_idm", 'S', true},
               {"street_idm", "street_idm", 'S', true},
               {"dateins", "dateins", 'D', true},
               {"dateoper", "dateoper", 'D', true},
               {"datedel", "datedel", 'D', true}},
              true});
    return d;
}

QString valueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

// The value as text is empty (decided without formatting it).
bool isBlank(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return static_cast<const QString*>(v.constData())->isEmpty();
    return false;
}

// The general rule for one source field.
QVariant fieldParam(const QVariant& value, char type, bool optional)
{
    if (isBlank(value)) {
        if (optional)
            return QVariant();
        if (type != 'S')
            return QVariant(0);
        return value;
    }
    if (type == 'L') {
        // A logical field of the file reads "true"/"false" as text.
        QChar first;
        if (value.typeId() == QMetaType::Bool) {
            first = value.toBool() ? QLatin1Char('T') : QLatin1Char('F');
        } else {
            const QString text = value.toString().trimmed();
            first = text.isEmpty() ? QChar() : text.at(0).toUpper();
        }
        if (first == QLatin1Char('F'))
            return QVariant(0);
        if (first == QLatin1Char('T'))
            return QVariant(1);
        return QVariant();
    }
    // The date columns are timestamps: a date goes in as its midnight (a
    // value the statement takes as it is, without conversion).
    if (type == 'D' && value.typeId() == QMetaType::QDate)
        return QVariant(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    return value;
}

// The territory code of an institution: its parent's code, with the
// territories 29-34 and 38 reported under 27.
int nppPrev2From(const QVariant& nppPrev)
{
    bool ok = false;
    int v = valueText(nppPrev).trimmed().toInt(&ok);
    if (!ok) {
        const double d = valueText(nppPrev).trimmed().toDouble(&ok);
        v = ok ? int(d) : 0;
    }
    if ((v >= 29 && v <= 34) || v == 38)
        return 27;
    return v;
}

// The distinct region codes (first two characters of the codes) of a file.
class TRegionSet {
public:
    void Note(const char* code, int len)
    {
        if (len < 2) {
            Note(QString::fromLatin1(code, len));
            return;
        }
        if (FHaveLast && code[0] == FLast[0] && code[1] == FLast[1])
            return;
        FHaveLast = true;
        FLast[0] = code[0];
        FLast[1] = code[1];
        Note(QString::fromLatin1(code, 2));
    }
    void Note(const QString& code)
    {
        const QString r = code.left(2);
        if (!FList.contains(r) && FList.size() <= kMaxRegions)
            FList.append(r);
    }
    QString Text() const
    {
        QStringList shown;
        for (const QString& r : FList)
            shown.append(r.isEmpty() ? QStringLiteral("(пустой код)") : r);
        std::sort(shown.begin(), shown.end());
        if (shown.size() > kMaxRegions) {
            shown = shown.mid(0, kMaxRegions);
            shown.append(QStringLiteral("..."));
        }
        return shown.join(QStringLiteral(", "));
    }

private:
    QStringList FList;
    char FLast[2] = {0, 0};
    bool FHaveLast = false;
};

// Engine errors that belong to one record (its values); any other failure
// of an insert (no space, I/O, a lost connection) ends the load.
bool isRecordError(long code)
{
    switch (code) {
    case 335544321L: // isc_arith_except (string truncation, numeric overflow)
    case 335544334L: // isc_convert_error
    case 335544347L: // isc_not_valid
    case 335544349L: // isc_no_dup
    case 335544558L: // isc_check_constraint
    case 335544565L: // isc_transliteration_failed
    case 335544665L: // isc_unique_key_violation
    case 335544810L: // isc_date_range_exceeded
    case 335544849L: // isc_malformed_string
    case 335544913L: // isc_datetime_range_exceeded
    case 335544914L: // isc_string_truncation
    case 335544916L: // isc_numeric_out_of_range
    case 335545012L: // isc_invalid_date_val
        return true;
    default: return false;
    }
}

// Why the database refused a record, in the user's words, then its own message.
QString rejectionText(int record, long code, const QString& message)
{
    QString why;
    switch (code) {
    case 335544665L:
    case 335544349L: why = QStringLiteral("повторный код: запись с таким ключом уже загружена"); break;
    case 335544565L:
    case 335544849L: why = QStringLiteral("символы вне кодовой страницы базы данных"); break;
    case 335544334L: why = QStringLiteral("значение не преобразуется к типу поля"); break;
    case 335544810L:
    case 335544913L:
    case 335545012L: why = QStringLiteral("недопустимая дата"); break;
    default: why = QStringLiteral("значение длиннее поля или вне допустимого диапазона"); break;
    }
    QString engine = message;
    engine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    engine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("Запись %1: ").arg(record) + why + QStringLiteral(" (") + engine.simplified() +
           QStringLiteral(")");
}

// The description with its insert aimed at another table of the same columns.
TDirectoryDescription aimedAt(const TDirectoryDescription& desc, const QString& table)
{
    static const QRegularExpression target(QStringLiteral("^insert into \\w+"), QRegularExpression::CaseInsensitiveOption);
    TDirectoryDescription d = desc;
    d.Table = table.toLower();
    d.InsertSQL.replace(target, QStringLiteral("insert into ") + d.Table);
    return d;
}

bool isTwoDigitRegion(const QString& region)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{2}$"));
    return re.match(region).hasMatch();
}

// Room for the key of a settlement or a street (length and bytes of each part).
constexpr unsigned kRowKeySize = 20;

// Settlements and streets in the common case: the fields of a record go from
// the file's bytes straight into the input message of the prepared insert,
// without a text or value object per field (a large street directory spends
// most of its time here otherwise). A record with anything out of the
// ordinary (a text longer than its column, a number that is not a plain
// integer, a code with other than ASCII characters) is left to the general
// path, which binds decoded values and lets the database judge them.
class TDirectAddressInsert {
public:
    // rBuilt: the record's message is ready (Build); rKept: the table
    // already holds the record as it is (TChangedRows::Load).
    enum TResult { rInserted, rFailed, rNotHandled, rOtherRegion, rHouse, rBuilt, rKept };

    TDirectAddressInsert() : FStatusHandle(TFbEngine::Master()->getStatus()), FStatus(FStatusHandle.Get()) {}
    ~TDirectAddressInsert()
    {
        FStatus.init();
        FMeta.Reset();
        FStatement.End(FStatus, [](auto* statement, auto* status) { statement->free(status); });
    }

    // false: the file or the statement is not of the common shape (the
    // general path then takes the whole file).
    bool Setup(TFbDatabase* db, const TDirectoryDescription& desc, TDbfTable* table, const QVector<int>& columns,
               const QString& region)
    {
        FDatabase = db;
        FTable = table;
        FStreet = desc.FileName == kStreet;
        if (!db || !db->Attachment() || !table->SingleByteText() || region.size() != 2)
            return false;
        FRegion[0] = region.at(0).toLatin1();
        FRegion[1] = region.at(1).toLatin1();
        // The statement with positional places, in the order of the names.
        static const QRegularExpression place(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        QStringList names;
        QString positional = desc.InsertSQL;
        for (auto it = place.globalMatch(desc.InsertSQL); it.hasNext();)
            names.append(it.next().captured(1).toLower());
        positional.replace(place, QStringLiteral("?"));

        if (!db->InTransaction() && !db->StartTransaction())
            return false;
        Firebird::CheckStatusWrapper& st = FStatus;
        st.init();
        const QByteArray text = positional.toUtf8();
        FStatement.Reset(
            db->Attachment()->prepare(&st, db->Transaction(), unsigned(text.size()), text.constData(), 3, 0));
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            FStatement.Reset();
            return false;
        }
        FMeta.Reset(FStatement->getInputMetadata(&st));
        if ((st.getState() & Firebird::IStatus::STATE_ERRORS) || !FMeta)
            return false;
        const unsigned n = FMeta->getCount(&st);
        if (int(n) != names.size())
            return false;
        FBuffer.assign(FMeta->getMessageLength(&st), 0);

        for (unsigned i = 0; i < n; ++i) {
            TPlace p;
            p.Type = FMeta->getType(&st, i) & ~1u;
            p.Scale = FMeta->getScale(&st, i);
            p.Length = FMeta->getLength(&st, i);
            p.Offset = FMeta->getOffset(&st, i);
            p.NullOffset = FMeta->getNullOffset(&st, i);
            const unsigned charSet = FMeta->getCharSet(&st, i);
            if (st.getState() & Firebird::IStatus::STATE_ERRORS)
                return false;
            const QString& name = names.at(int(i));
            // The source of the place.
            int f = -1;
            for (int k = 0; k < desc.Fields.size(); ++k)
                if (desc.Fields[k].Param == name)
                    f = k;
            if (FStreet && (name == QStringLiteral("city_id") || name == QStringLiteral("street_id"))) {
                p.Role = name == QStringLiteral("city_id") ? roCityPart : roStreetPart;
                f = 0; // code
            }
            if (f < 0)
                return false;
            const TDirectorySource& src = desc.Fields[f];
            const TDbfFieldSpec& fieldDef = table->FileFields().at(columns[f]);
            p.Source = table->FieldOffset(columns[f]);
            p.Width = fieldDef.Width;
            p.Optional = src.Optional;
            if (p.Role == roPlain && FStreet && src.Field == QStringLiteral("index"))
                p.Role = roIndex;
            const bool text = (p.Type == SQL_VARYING || p.Type == SQL_TEXT) && charSet == 4 /* UTF8 */;
            switch (src.Type) {
            case 'S':
                if (!text || fieldDef.Type != 'C')
                    return false;
                p.Kind = kText;
                break;
            case 'N':
                if ((p.Type != SQL_LONG && p.Type != SQL_SHORT && p.Type != SQL_INT64) || p.Scale != 0 ||
                    (fieldDef.Type != 'N' && fieldDef.Type != 'F') || fieldDef.Decimals != 0)
                    return false;
                p.Kind = kInteger;
                break;
            case 'D':
                if ((p.Type != SQL_TIMESTAMP && p.Type != SQL_TYPE_DATE) || fieldDef.Type != 'D' || !src.Optional)
                    return false;
                p.Kind = kDate;
                break;
            default: return false;
            }
            p.Name = name;
            FPlaces.append(p);
        }
        // The columns the filters read.
        for (int k = 0; k < desc.Fields.size(); ++k) {
            const TDbfFieldSpec& fieldDef = table->FileFields().at(columns[k]);
            if (desc.Fields[k].Field == QStringLiteral("code"))
                FCode = {table->FieldOffset(columns[k]), fieldDef.Width};
            if (desc.Fields[k].Field == QStringLiteral("socr"))
                FSocr = {table->FieldOffset(columns[k]), fieldDef.Width};
        }
        return FCode.Offset > 0 && FSocr.Offset > 0;
    }

    // One record (raw: as it lies in the file, deletion mark first).
    TResult Insert(const char* raw, QString& error, long& errorCode)
    {
        const TResult built = Build(raw);
        return built == rBuilt ? Execute(error, errorCode) : built;
    }

    // The record's values into the input message (rBuilt), or why not.
    TResult Build(const char* raw)
    {
        // The code, trimmed: ASCII only, or the general path decides.
        const char* code = raw + FCode.Offset;
        int begin = 0, end = FCode.Width;
        for (int i = 0; i < FCode.Width; ++i) {
            const unsigned char c = static_cast<unsigned char>(code[i]);
            if (c >= 0x80 || (c < 0x20 && c != 0))
                return rNotHandled;
        }
        while (end > 0 && (code[end - 1] == ' ' || code[end - 1] == '\0'))
            --end;
        while (begin < end && code[begin] == ' ')
            ++begin;
        Regions->Note(code + begin, end - begin);
        if (end - begin < 2 || code[begin] != FRegion[0] || code[begin + 1] != FRegion[1])
            return rOtherRegion;
        if (FStreet) {
            int len = FSocr.Width;
            const char* socr = raw + FSocr.Offset;
            while (len > 0 && (socr[len - 1] == ' ' || socr[len - 1] == '\0'))
                --len;
            const QString kind = FTable->DecodeText(socr, len);
            if (QStringView(kind).trimmed().compare(QStringLiteral("ДОМ"), Qt::CaseInsensitive) == 0)
                return rHouse;
        }

        unsigned char* buf = FBuffer.data();
        for (const TPlace& p : FPlaces) {
            short* null = reinterpret_cast<short*>(buf + p.NullOffset);
            unsigned char* out = buf + p.Offset;
            const char* field = raw + p.Source;
            int len = p.Width;
            while (len > 0 && (field[len - 1] == ' ' || field[len - 1] == '\0'))
                --len;
            switch (p.Kind) {
            case kText: {
                const char* from = field;
                bool decode = true;
                if (p.Role == roCityPart || p.Role == roStreetPart) {
                    // Characters 1-11 and 12-15 of the trimmed code.
                    const int all = end - begin;
                    const int skip = p.Role == roCityPart ? 0 : 11;
                    const int take = p.Role == roCityPart ? 11 : 4;
                    from = code + begin + qMin(skip, all);
                    len = qBound(0, all - skip, take);
                } else if (p.Role == roIndex) {
                    const int blank = blankText(field, len);
                    if (blank < 0)
                        return rNotHandled;
                    if (blank > 0) { // a street without index
                        from = "000000";
                        len = 6;
                        decode = false;
                    }
                }
                if (len == 0 && p.Optional) {
                    *null = -1;
                    break;
                }
                if (!putText(p, null, out, from, len, decode))
                    return rNotHandled;
                break;
            }
            case kInteger: {
                qint64 v = 0;
                if (!parseInteger(field, len, v))
                    return rNotHandled;
                if (p.Type == SQL_SHORT) {
                    if (v < SHRT_MIN || v > SHRT_MAX)
                        return rNotHandled;
                    const short x = short(v);
                    memcpy(out, &x, 2);
                } else if (p.Type == SQL_LONG) {
                    if (v < INT_MIN || v > INT_MAX)
                        return rNotHandled;
                    const qint32 x = qint32(v);
                    memcpy(out, &x, 4);
                } else {
                    memcpy(out, &v, 8);
                }
                *null = 0;
                break;
            }
            case kDate: {
                ISC_DATE day = 0;
                if (!parseDate(field, len, day)) {
                    *null = -1;
                    break;
                }
                *null = 0;
                if (p.Type == SQL_TYPE_DATE) {
                    memcpy(out, &day, 4);
                } else {
                    ISC_TIMESTAMP ts;
                    ts.timestamp_date = day;
                    ts.timestamp_time = 0;
                    memcpy(out, &ts, 8);
                }
                break;
            }
            }
        }
        return rBuilt;
    }

    // The insert of the message Build made.
    TResult Execute(QString& error, long& errorCode)
    {
        if (!FDatabase->Transaction())
            return rNotHandled;
        // One status object for every record (each one made would stay).
        FStatus.init();
        FDatabase->NoteOwnChange();
        FStatement->execute(&FStatus, FDatabase->Transaction(), FMeta.Get(), FBuffer.data(), nullptr, nullptr);
        if (FStatus.getState() & Firebird::IStatus::STATE_ERRORS) {
            error = TFbEngine::FormatStatus(&FStatus);
            errorCode = TFbEngine::ErrorCode(&FStatus);
            return rFailed;
        }
        return rInserted;
    }

private:
    enum TKind { kText, kInteger, kDate };
    enum TRole { roPlain, roCityPart, roStreetPart, roIndex };
    struct TPlace {
        unsigned Type = 0;
        int Scale = 0;
        unsigned Length = 0;
        unsigned Offset = 0;
        unsigned NullOffset = 0;
        int Source = 0;
        int Width = 0;
        bool Optional = false;
        TKind Kind = kText;
        TRole Role = roPlain;
        QString Name; // the column
    };
    struct TSpan {
        int Offset = 0;
        int Width = 0;
    };

    // 1: only blanks, 0: a text, -1: bytes beyond ASCII (the general path
    // decides what is blank there).
    static int blankText(const char* s, int len)
    {
        bool blank = true;
        for (int i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80)
                return -1;
            if (c != ' ' && (c < 0x09 || c > 0x0D))
                blank = false;
        }
        return blank ? 1 : 0;
    }

    // UTF-8 into the place; false when it does not fit (the column is too
    // narrow: the general path lets the database report it).
    bool putText(const TPlace& p, short* null, unsigned char* out, const char* from, int len, bool decode) const
    {
        if (unsigned(len) > p.Length / 4) // characters of a UTF8 column
            return false;
        char* dest = reinterpret_cast<char*>(p.Type == SQL_VARYING ? out + 2 : out);
        int bytes = len;
        if (decode)
            bytes = FTable->TextToUtf8(from, len, dest);
        else
            memcpy(dest, from, size_t(len));
        if (unsigned(bytes) > p.Length)
            return false;
        if (p.Type == SQL_VARYING) {
            const unsigned short l = static_cast<unsigned short>(bytes);
            memcpy(out, &l, 2);
        } else {
            memset(dest + bytes, ' ', p.Length - unsigned(bytes));
        }
        *null = 0;
        return true;
    }

    // A required number: blank (or the overflow mark) is 0, as in the general rule.
    static bool parseInteger(const char* s, int len, qint64& v)
    {
        int i = 0;
        while (i < len && s[i] == ' ')
            ++i;
        if (i == len || s[i] == '*') {
            v = 0;
            return true;
        }
        bool negative = false;
        if (s[i] == '-' || s[i] == '+') {
            negative = s[i] == '-';
            ++i;
        }
        if (i == len || len - i > 18)
            return false;
        qint64 x = 0;
        for (; i < len; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            x = x * 10 + (s[i] - '0');
        }
        v = negative ? -x : x;
        return true;
    }

    static bool parseDate(const char* s, int len, ISC_DATE& day)
    {
        if (len < 8)
            return false;
        int d[8];
        for (int i = 0; i < 8; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            d[i] = s[i] - '0';
        }
        const QDate date(d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3], d[4] * 10 + d[5], d[6] * 10 + d[7]);
        if (!date.isValid())
            return false;
        day = ISC_DATE(date.toJulianDay() - 2400001); // ISC_DATE 0 = 17.11.1858
        return true;
    }

public:
    TRegionSet* Regions = nullptr;

    // The message layout, for reading the table's rows in the same shape.
    Firebird::IMessageMetadata* Meta() const { return FMeta.Get(); }
    const unsigned char* Message() const { return FBuffer.data(); }
    unsigned MessageLength() const { return unsigned(FBuffer.size()); }
    QStringList Columns() const
    {
        QStringList names;
        for (const TPlace& p : FPlaces)
            names.append(p.Name);
        return names;
    }

    // The places of the key columns (in the key's order); false when one
    // is not there or not a VARCHAR.
    bool SetKey(const QStringList& columns)
    {
        FKey.clear();
        for (const QString& c : columns) {
            int found = -1;
            for (int i = 0; i < FPlaces.size(); ++i)
                if (FPlaces[i].Name.compare(c, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0 || FPlaces[found].Type != SQL_VARYING)
                return false;
            FKey.append(found);
        }
        return !FKey.isEmpty();
    }

    // The key of a message of this layout: every key value as its length
    // and its bytes, the rest zero. false: it does not fit (or is null).
    bool Key(const unsigned char* buf, char (&key)[kRowKeySize]) const
    {
        memset(key, 0, sizeof key);
        unsigned at = 0;
        for (int i : FKey) {
            const TPlace& p = FPlaces[i];
            if (*reinterpret_cast<const short*>(buf + p.NullOffset))
                return false;
            unsigned short len = 0;
            memcpy(&len, buf + p.Offset, 2);
            if (len > p.Length || at + 1 + len > sizeof key)
                return false;
            key[at++] = char(len);
            memcpy(key + at, buf + p.Offset + 2, len);
            at += len;
        }
        return true;
    }

    // A digest of every value of a message of this layout (nulls, lengths
    // and bytes; what lies beyond a text's length does not count).
    quint64 Digest(const unsigned char* buf) const
    {
        unsigned char row[4096];
        unsigned at = 0;
        for (const TPlace& p : FPlaces) {
            const bool null = *reinterpret_cast<const short*>(buf + p.NullOffset) != 0;
            unsigned len = 0;
            const unsigned char* from = buf + p.Offset;
            if (!null) {
                if (p.Type == SQL_VARYING) {
                    unsigned short l = 0;
                    memcpy(&l, from, 2);
                    len = qMin<unsigned>(l, p.Length) + 2;
                } else {
                    len = p.Length;
                }
            }
            if (at + 1 + len > sizeof row)
                return quint64(qHashBits(buf, FBuffer.size(), QHashSeed::globalSeed()));
            row[at++] = null ? 0 : 1;
            memcpy(row + at, from, len);
            at += len;
        }
        return quint64(qHashBits(row, at, QHashSeed::globalSeed()));
    }

private:
    TFbHandle<Firebird::IStatus> FStatusHandle; // before the wrapper over it
    Firebird::CheckStatusWrapper FStatus;
    TFbDatabase* FDatabase = nullptr;
    TDbfTable* FTable = nullptr;
    bool FStreet = false;
    char FRegion[2] = {0, 0};
    TFbHandle<Firebird::IStatement> FStatement;
    TFbHandle<Firebird::IMessageMetadata> FMeta;
    std::vector<unsigned char> FBuffer;
    QVector<TPlace> FPlaces;
    TSpan FCode;
    TSpan FSocr;
    QVector<int> FKey;
};

// A reload over rows that mostly stay as they are. The table's rows are read
// once in the layout of the direct insert (the key and a digest of each), the
// file is compared with them, and when little differs only that is written:
// rows whose keys the file no longer holds are deleted, changed ones deleted
// and inserted anew, new ones inserted; the rest stays as it is. The reading,
// the comparing and the writing are one transaction, the load's own, so the
// table ends as a full reload would leave it and readers see the old rows
// until the commit. Rows nobody rewrote leave no garbage for the engine to
// collect afterwards, and the indexes are kept up only for what changed.
class TChangedRows {
public:
    TChangedRows() : FStatusHandle(TFbEngine::Master()->getStatus()), FStatus(FStatusHandle.Get()) {}
    ~TChangedRows()
    {
        FDeleteMeta.Reset();
        FLookupMeta.Reset();
        FDelete.End(FStatus, [](auto* statement, auto* status) { statement->free(status); });
        FLookup.End(FStatus, [](auto* statement, auto* status) { statement->free(status); });
    }
    TChangedRows(const TChangedRows&) = delete;
    TChangedRows& operator=(const TChangedRows&) = delete;

    // The table and the insert of the same shape (every column given, a key
    // of texts, no triggers). false: not (error empty) or the engine failed.
    bool Prepare(TFbDatabase* db, TDirectAddressInsert& direct, const TDirectoryDescription& desc, QString& error)
    {
        FDatabase = db;
        FDirect = &direct;
        const QString table = desc.Table.toUpper();
        // Every column of the table is one the insert gives, in its order.
        static const QRegularExpression columnList(QStringLiteral("^insert into (\\w+) \\(([^)]*)\\)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = columnList.match(desc.InsertSQL);
        const QStringList columns = direct.Columns();
        if (!m.hasMatch() || m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts) != columns)
            return false;
        QStringList key;
        {
            // The primary key, or else the first unique index by columns.
            for (const char* sql :
                 {"select s.rdb$field_name from rdb$relation_constraints c join rdb$index_segments s "
                  "on s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = :p0 and "
                  "c.rdb$constraint_type = 'PRIMARY KEY' order by s.rdb$field_position",
                  "select s.rdb$field_name from rdb$index_segments s where s.rdb$index_name = (select first 1 "
                  "i.rdb$index_name from rdb$indices i where i.rdb$relation_name = :p0 and i.rdb$unique_flag = 1 "
                  "and i.rdb$expression_blr is null and coalesce(i.rdb$index_inactive, 0) = 0 order by "
                  "i.rdb$index_name) order by s.rdb$field_position"}) {
                if (!key.isEmpty())
                    break;
                TFbQuery q(db);
                q.SetSQL(QString::fromLatin1(sql));
                q.SetParam(0, table);
                if (!q.ExecQuery()) {
                    error = q.LastError();
                    return false;
                }
                for (q.First(); !q.Eof(); q.Next())
                    key.append(q.CurrentValue(0).toString().trimmed());
                q.Close();
            }
        }
        // No trigger sees the rows kept (nor misses their rewriting).
        const QString shape = QStringLiteral(
            "select (select count(*) from rdb$relation_fields where rdb$relation_name = :p0), "
            "(select count(*) from rdb$triggers where rdb$relation_name = :p0 and coalesce(rdb$system_flag, 0) = 0) "
            "from rdb$database");
        {
            TFbQuery q(db);
            q.SetSQL(shape);
            q.SetParam(0, table);
            if (!q.ExecQuery()) {
                error = q.LastError();
                return false;
            }
            q.First();
            const bool fits = !q.Eof() && q.CurrentValue(0).toInt() == columns.size() && q.CurrentValue(1).toInt() == 0;
            q.Close();
            if (!fits || !direct.SetKey(key))
                return false;
        }
        FKeyColumns = key;
        FTable = desc.Table;
        FColumns = columns;
        return true;
    }

    // A few records spread over the file looked up by their keys: false
    // when clearly more of them differ from the table than maxShare allows
    // (reading every row would then be time lost).
    bool Sample(TDbfTable* file, int count, double maxShare, QString& error)
    {
        Firebird::CheckStatusWrapper& st = FStatus;
        st.init();
        if (!FLookup) {
            QStringList where;
            for (const QString& c : FKeyColumns)
                where.append(c + QStringLiteral(" = ?"));
            const QByteArray sql =
                (QStringLiteral("select ") + FColumns.join(QLatin1Char(',')) + QStringLiteral(" from ") + FTable +
                 QStringLiteral(" where ") + where.join(QStringLiteral(" and ")))
                    .toUtf8();
            if (!PrepareKeyed(sql, FLookup, FLookupMeta, FLookupBuf, error))
                return false;
        }
        std::vector<unsigned char> row(FDirect->MessageLength(), 0);
        int sampled = 0, differing = 0;
        // Records spread over the file by a multiplicative step, so that no
        // regular pattern of the file (every 25th changed) lines up with it.
        for (int k = 0; k < kSampleSize && count > 0; ++k) {
            const int rec = int((quint64(k) * 2654435761ull + 12345u) % quint64(count));
            const char* raw = file->RawRecord(rec);
            if (!raw)
                return false;
            if (raw[0] == '*' || FDirect->Build(raw) != TDirectAddressInsert::rBuilt)
                continue;
            char key[kRowKeySize];
            if (!FDirect->Key(FDirect->Message(), key) || !FillKey(key, FLookupMeta.Get(), FLookupBuf, error))
                return false;
            st.init();
            TFbHandle<Firebird::IResultSet> cursor(FLookup->openCursor(&st, FDatabase->Transaction(), FLookupMeta.Get(),
                                                                       FLookupBuf.data(), FDirect->Meta(), 0));
            if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
                error = TFbEngine::FormatStatus(&st);
                return false;
            }
            const bool found = cursor->fetchNext(&st, row.data()) == Firebird::IStatus::RESULT_OK;
            cursor.End(st, [](auto* c, auto* status) { c->close(status); });
            ++sampled;
            if (!found || FDirect->Digest(row.data()) != FDirect->Digest(FDirect->Message()))
                ++differing;
        }
        return differing <= qMax(2.0, 2 * maxShare * sampled);
    }

    // The table's rows, read in the shared transaction (the window kept
    // alive meanwhile).
    bool Read(IProgressLog* log, QString& error)
    {
        TDirectAddressInsert& direct = *FDirect;
        TFbDatabase* db = FDatabase;
        Firebird::CheckStatusWrapper& st = FStatus;
        st.init();
        const QByteArray sql =
            (QStringLiteral("select ") + FColumns.join(QLatin1Char(',')) + QStringLiteral(" from ") + FTable).toUtf8();
        TFbHandle<Firebird::IStatement> select(
            db->Attachment()->prepare(&st, db->Transaction(), unsigned(sql.size()), sql.constData(), 3, 0));
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            error = TFbEngine::FormatStatus(&st);
            return false;
        }
        TFbHandle<Firebird::IResultSet> rows(
            select->openCursor(&st, db->Transaction(), nullptr, nullptr, direct.Meta(), 0));
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            error = TFbEngine::FormatStatus(&st);
            return false;
        }
        std::vector<unsigned char> buf(direct.MessageLength(), 0);
        FRows.clear();
        TEntry e;
        bool fits = true;
        while (rows->fetchNext(&st, buf.data()) == Firebird::IStatus::RESULT_OK) {
            if ((FRows.size() & 16383) == 0)
                log->ProcessEvents();
            if (!direct.Key(buf.data(), e.Key)) {
                fits = false;
                break;
            }
            e.Digest = direct.Digest(buf.data());
            FRows.push_back(e);
        }
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            error = TFbEngine::FormatStatus(&st);
            return false;
        }
        rows.End(st, [](auto* cursor, auto* status) { cursor->close(status); });
        select.End(st, [](auto* statement, auto* status) { statement->free(status); });
        if (!fits)
            return false;
        std::sort(FRows.begin(), FRows.end(),
                  [](const TEntry& a, const TEntry& b) { return memcmp(a.Key, b.Key, kRowKeySize) < 0; });
        return true;
    }

    qint64 Rows() const { return qint64(FRows.size()); }

    // The records of the file against the rows: true when at most limit rows
    // would be written (inserted, replaced, deleted or refused as a repeated
    // key). false: a record the direct way does not take, or more changes.
    bool Compare(TDbfTable* file, int count, qint64 limit, IProgressLog* log)
    {
        qint64 changes = 0;
        FKept.assign(size_t(count), false);
        for (int rec = 0; rec < count; ++rec) {
            if ((rec & 4095) == 0)
                log->ProcessEvents();
            const char* raw = file->RawRecord(rec);
            if (!raw)
                return false;
            if (raw[0] == '*')
                continue;
            const TDirectAddressInsert::TResult r = FDirect->Build(raw);
            if (r == TDirectAddressInsert::rOtherRegion || r == TDirectAddressInsert::rHouse)
                continue;
            char key[kRowKeySize];
            if (r != TDirectAddressInsert::rBuilt || !FDirect->Key(FDirect->Message(), key))
                return false;
            TEntry* e = Find(key);
            if (!e || (e->Flags & kSeen)) {
                ++changes;
            } else {
                e->Flags |= kSeen;
                if (e->Digest != FDirect->Digest(FDirect->Message())) {
                    ++changes;
                } else {
                    // Kept: the writing pass passes it by, and a repeat of
                    // its key is refused as the engine would refuse it.
                    e->Flags |= kDone;
                    FKept[size_t(rec)] = true;
                }
            }
            if (changes > limit)
                return false;
        }
        for (const TEntry& e : FRows)
            if (!(e.Flags & kSeen))
                ++changes;
        return changes <= limit;
    }

    // The record rec is in the table as it is (Compare found it so).
    bool Kept(int rec) const { return rec >= 0 && size_t(rec) < FKept.size() && FKept[size_t(rec)]; }

    // The rows whose keys no loaded record holds (Compare found them).
    bool DeleteMissing(QString& error, int& removed)
    {
        removed = 0;
        for (TEntry& e : FRows)
            if (!(e.Flags & kSeen)) {
                if (!DeleteKey(e.Key, error))
                    return false;
                ++removed;
            }
        return true;
    }

    // One record: rKept when the table holds it as it is, else the row of
    // its key (if any) deleted and the record inserted; rNotHandled when
    // the record is not one Compare took.
    TDirectAddressInsert::TResult Load(const char* raw, QString& error, long& errorCode, int& replaced)
    {
        const TDirectAddressInsert::TResult r = FDirect->Build(raw);
        if (r != TDirectAddressInsert::rBuilt)
            return r;
        char key[kRowKeySize];
        if (!FDirect->Key(FDirect->Message(), key))
            return TDirectAddressInsert::rNotHandled;
        if (TEntry* e = Find(key); e && !(e->Flags & kDone)) {
            e->Flags |= kDone;
            if (e->Digest == FDirect->Digest(FDirect->Message()))
                return TDirectAddressInsert::rKept;
            if (!DeleteKey(key, error)) {
                errorCode = 0; // no fault of the record
                return TDirectAddressInsert::rFailed;
            }
            ++replaced;
        }
        return FDirect->Execute(error, errorCode);
    }

private:
    enum : quint32 { kSeen = 1, kDone = 2 };
    static constexpr int kSampleSize = 500;
    struct TEntry {
        char Key[kRowKeySize] = {};
        quint32 Flags = 0;
        quint64 Digest = 0;
    };

    TEntry* Find(const char* key)
    {
        auto it = std::lower_bound(FRows.begin(), FRows.end(), key,
                                   [](const TEntry& a, const char* k) { return memcmp(a.Key, k, kRowKeySize) < 0; });
        return it != FRows.end() && memcmp(it->Key, key, kRowKeySize) == 0 ? &*it : nullptr;
    }

    // A statement whose parameters are the key's columns.
    bool PrepareKeyed(const QByteArray& sql, TFbHandle<Firebird::IStatement>& statement,
                      TFbHandle<Firebird::IMessageMetadata>& meta, std::vector<unsigned char>& buf, QString& error)
    {
        Firebird::CheckStatusWrapper& st = FStatus;
        st.init();
        statement.Reset(FDatabase->Attachment()->prepare(&st, FDatabase->Transaction(), unsigned(sql.size()),
                                                         sql.constData(), 3, 0));
        if (!(st.getState() & Firebird::IStatus::STATE_ERRORS))
            meta.Reset(statement->getInputMetadata(&st));
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            error = TFbEngine::FormatStatus(&st);
            statement.Reset();
            meta.Reset();
            return false;
        }
        buf.assign(meta->getMessageLength(&st), 0);
        return true;
    }

    // The key's parts into a message of such a statement.
    bool FillKey(const char* key, Firebird::IMessageMetadata* meta, std::vector<unsigned char>& buf, QString& error)
    {
        Firebird::CheckStatusWrapper& st = FStatus;
        st.init();
        unsigned at = 0;
        for (unsigned i = 0; i < unsigned(FKeyColumns.size()); ++i) {
            const unsigned len = static_cast<unsigned char>(key[at++]);
            const unsigned type = meta->getType(&st, i) & ~1u;
            if (type != SQL_VARYING || len > meta->getLength(&st, i)) {
                error = QStringLiteral("Ключ записи не помещается в запрос.");
                return false;
            }
            unsigned char* out = buf.data() + meta->getOffset(&st, i);
            const unsigned short l = static_cast<unsigned short>(len);
            memcpy(out, &l, 2);
            memcpy(out + 2, key + at, len);
            *reinterpret_cast<short*>(buf.data() + meta->getNullOffset(&st, i)) = 0;
            at += len;
        }
        return true;
    }

    bool DeleteKey(const char* key, QString& error)
    {
        if (!FDelete) {
            QStringList where;
            for (const QString& c : FKeyColumns)
                where.append(c + QStringLiteral(" = ?"));
            const QByteArray sql = (QStringLiteral("delete from ") + FTable + QStringLiteral(" where ") +
                                    where.join(QStringLiteral(" and ")))
                                       .toUtf8();
            if (!PrepareKeyed(sql, FDelete, FDeleteMeta, FDeleteBuf, error))
                return false;
        }
        if (!FillKey(key, FDeleteMeta.Get(), FDeleteBuf, error))
            return false;
        Firebird::CheckStatusWrapper& st = FStatus;
        st.init();
        FDatabase->NoteOwnChange();
        FDelete->execute(&st, FDatabase->Transaction(), FDeleteMeta.Get(), FDeleteBuf.data(), nullptr, nullptr);
        if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
            error = TFbEngine::FormatStatus(&st);
            return false;
        }
        return true;
    }

    TFbHandle<Firebird::IStatus> FStatusHandle; // before the wrapper over it
    Firebird::CheckStatusWrapper FStatus;
    TFbDatabase* FDatabase = nullptr;
    TDirectAddressInsert* FDirect = nullptr;
    QString FTable;
    QStringList FKeyColumns;
    std::vector<TEntry> FRows;
    std::vector<bool> FKept; // per record of the file
    QStringList FColumns;
    TFbHandle<Firebird::IStatement> FDelete, FLookup;
    TFbHandle<Firebird::IMessageMetadata> FDeleteMeta, FLookupMeta;
    std::vector<unsigned char> FDeleteBuf, FLookupBuf;
};

} // namespace

const QString TDirectoryLoad::BusyText = QStringLiteral(
    "Справочник загружается другим процессом. Повторите загрузку после её окончания, прежние данные не изменены.");
const QString TDirectoryLoad::NoHomeRegionText =
    QStringLiteral("Не задан код региона адресов (параметр HomeRegion в файле ZantrelSet.ini): населённые пункты и "
                   "улицы не загружены. Укажите двузначный код региона в разделе LOCAL и повторите загрузку.");

TDirectoryLoad::TDirectoryLoad(TFbDatabase* database, IProgressLog* log) : FDatabase(database), FLog(log)
{
    SetVersion(QStringLiteral("TDirectoryLoad"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("12.02.2014"));
    if (!FLog) {
        FOwnLog = new TMemoryProgressLog();
        FLog = FOwnLog;
    }
}

TDirectoryLoad::~TDirectoryLoad()
{
    delete FOwnLog;
}

const QVector<TDirectoryDescription>& TDirectoryLoad::Descriptions()
{
    static const QVector<TDirectoryDescription> d = makeDescriptions();
    return d;
}

const TDirectoryDescription* TDirectoryLoad::FindDescription(const QString& fileName)
{
    const QString name = fileName.trimmed().toUpper();
    for (const TDirectoryDescription& d : Descriptions())
        if (d.FileName == name)
            return &d;
    return nullptr;
}

// The refusal of a file none of whose records would be loaded.
QString TDirectoryLoad::NothingToLoadText(const QString& region, const QString& regionCodes) const
{
    const TDirectoryLoadCounts& c = Counts;
    const int kinds = (c.OtherRegion > 0) + (c.Houses > 0) + (c.Deleted > 0) + (c.Rejected > 0);
    QString text;
    const QString regionText = QStringLiteral("региона %1 (коды регионов в файле: %2)")
                                   .arg(region, regionCodes.isEmpty() ? QStringLiteral("нет") : regionCodes);
    if (kinds == 1 && c.OtherRegion > 0) {
        text = QStringLiteral("В файле нет записей ") + regionText + QStringLiteral(".");
    } else if (kinds == 1 && c.Houses > 0) {
        text = QStringLiteral("Все записи файла относятся к виду \"ДОМ\".");
    } else if (kinds == 1 && c.Deleted > 0) {
        text = QStringLiteral("Все записи файла помечены как удалённые.");
    } else if (kinds == 1 && c.Rejected > 0) {
        text = QStringLiteral("Все записи файла отбракованы - %1.").arg(c.Rejected);
    } else {
        QStringList parts;
        if (c.OtherRegion > 0)
            parts.append(QStringLiteral("не ") + regionText + QStringLiteral(" - %1").arg(c.OtherRegion));
        if (c.Houses > 0)
            parts.append(QStringLiteral("вида \"ДОМ\" - %1").arg(c.Houses));
        if (c.Deleted > 0)
            parts.append(QStringLiteral("помеченных удалёнными - %1").arg(c.Deleted));
        if (c.Rejected > 0)
            parts.append(QStringLiteral("отбраковано - %1").arg(c.Rejected));
        text = QStringLiteral("В файле нет записей для загрузки: ") + parts.join(QStringLiteral(", ")) +
               QStringLiteral(".");
    }
    text += QStringLiteral(" ") + kOldRowsKept;
    const QString reasons = RejectionLines();
    if (!reasons.isEmpty())
        text += QStringLiteral("\r\n") + reasons;
    return text;
}

// The first rejected records with their reasons, and the count of the rest.
QString TDirectoryLoad::RejectionLines() const
{
    QStringList lines = Rejections.mid(0, kShownRejections);
    if (Counts.Rejected > lines.size())
        lines.append(QStringLiteral("Прочих отбракованных записей: %1").arg(Counts.Rejected - lines.size()));
    return lines.join(QStringLiteral("\r\n"));
}

// The records skipped on purpose, for the result of a loaded file.
QString TDirectoryLoad::SkippedLine(bool addresses, bool street) const
{
    QStringList parts;
    if (addresses)
        parts.append(QStringLiteral("другого региона - %1").arg(Counts.OtherRegion));
    if (street)
        parts.append(QStringLiteral("вида \"ДОМ\" - %1").arg(Counts.Houses));
    if (Counts.Deleted > 0)
        parts.append(QStringLiteral("помеченных удалёнными - %1").arg(Counts.Deleted));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("Пропущено записей: ") + parts.join(QStringLiteral(", ")) + QStringLiteral(".");
}

bool TDirectoryLoad::LoadDirectoryFile(const QString& path, QString& result, QString& error)
{
    // A whole table loaded into a fresh one has its keys built at the
    // commit. A file that repeats a key is loaded again with them kept up
    // row by row, which refuses each repeat as a record of its own.
    bool again = false;
    const bool ok = LoadOnce(path, result, error, true, again);
    if (ok || !again)
        return ok;
    return LoadOnce(path, result, error, false, again);
}

bool TDirectoryLoad::LoadOnce(const QString& path, QString& result, QString& error, bool keysAfter, bool& again)
{
    again = false;
    result.clear();
    error.clear();
    Counts = TDirectoryLoadCounts();
    Rejections.clear();

    const TDirectoryDescription* desc = FindDescription(QFileInfo(path).fileName());
    if (!desc) {
        error = QStringLiteral("Не найдено соответствия по имени!!!");
        return false;
    }
    const bool isLpu = desc->FileName == kLpu;
    const bool isStreet = desc->FileName == kStreet;

    // The file.
    TDbfTable component;
    std::unique_ptr<TClassConnectionBase> dbfBase(TClassConnectionBase::CreateFor(&component));
    auto* dbf = dynamic_cast<TClassConnectionApollo*>(dbfBase.get());
    if (!dbf) {
        error = kLoadError + TClassConnectionBase::LastFactoryError();
        return false;
    }
    dbf->SetDatabaseName(path);
    dbf->Execute(QStringLiteral("OEM=TRUE"));
    dbf->SetConnected(true);
    if (!dbf->IsConnected()) {
        error = kLoadError + dbf->Errors().JoinMessages(QStringLiteral("\r\n"));
        return false;
    }
    TDbfTable* table = dbf->Table();
    const int count = int(dbf->RecordCount(true));
    Counts.Records = count;
    FLog->InitProgress(count, 0);
    if (count == 0) {
        error = QStringLiteral("Нет записей в файле!!!");
        return false;
    }

    // Every source field must be there.
    QVector<int> columns;
    for (const TDirectorySource& s : desc->Fields) {
        const int i = table->FieldIndex(s.Field);
        if (i < 0) {
            error = QStringLiteral("Структура файла некорректна");
            return false;
        }
        columns.append(i);
    }
    const int nppPrev2Column = isLpu ? table->FieldIndex(QStringLiteral("nppprev2")) : -1;

    // Settlements and streets are kept for the home region only; without a
    // valid region every record would be skipped and the table emptied.
    QString region;
    if (desc->Addresses) {
        TClassMainSettings* settings = TClassMainSettings::Instance();
        region = settings ? settings->HomeRegion() : QString();
        if (!isTwoDigitRegion(region)) {
            error = NoHomeRegionText;
            return false;
        }
    }
    int codeColumn = -1, socrColumn = -1;
    for (int f = 0; f < desc->Fields.size(); ++f) {
        if (desc->Fields[f].Field == QStringLiteral("code"))
            codeColumn = columns[f];
        if (desc->Fields[f].Field == QStringLiteral("socr"))
            socrColumn = columns[f];
    }

    if (!FDatabase) {
        error = kLoadError + QStringLiteral("База данных не задана.");
        return false;
    }
    // One load of a table at a time, whoever runs it: the lock is held until
    // this load has committed or rolled back, and everything below (the
    // comparison included) reads the table only once it is held, so a load
    // that waited compares with what the other one committed.
    TDirectoryLoadLock loadLock(FDatabase, desc->Table);
    {
        QString why;
        TDirectoryLoadLock::TResult taken = loadLock.Acquire(0, {}, why);
        if (taken == TDirectoryLoadLock::Busy && LoadLockWaitMs > 0) {
            FLog->AddLine(QStringLiteral("Ожидание окончания загрузки другим процессом..."));
            FLog->ProcessEvents();
            taken = loadLock.Acquire(
                LoadLockWaitMs, [this]() { FLog->ProcessEvents(); }, why);
            FLog->DeleteLine(-1);
        }
        if (taken == TDirectoryLoadLock::Busy) {
            error = BusyText;
            return false;
        }
        if (taken != TDirectoryLoadLock::Held) {
            error = kLoadError + why + QStringLiteral("\r\n") + kOldRowsKept;
            return false;
        }
    }
    // A reload that a kill or a crash left unfinished is finished first.
    QString repairError;
    TDirectoryIndexes::RepairInterrupted(FDatabase, repairError, desc->Table);
    // Streets are read through a view: the rows are in the table it reads.
    const TDirectoryDescription onBase = aimedAt(*desc, TFreshTable::BaseTable(FDatabase, desc->Table));

    // Work other objects left in the shared transaction is theirs: it is
    // committed before the load's own transaction starts, so that a failed
    // load rolls back only its own changes.
    std::optional<TTransactionGuard> guard;
    TRegionSet regions;
    std::unique_ptr<TDirectAddressInsert> direct;
    std::unique_ptr<TChangedRows> changes;
    QElapsedTimer step;
    step.start();
    const bool large = UseFastReload && desc->Addresses && count >= FastReloadMinRecords;
    if (large && UseChangesOnly && UseDirectInsert) {
        // A table that holds most of the file already: only the differences
        // are written, in the transaction that compared them.
        guard.emplace(FDatabase, TTransactionGuard::CommitFirst);
        FLog->AddLine(QStringLiteral("Сравнение с прежними данными..."));
        FLog->ProcessEvents();
        direct = std::make_unique<TDirectAddressInsert>();
        direct->Regions = &regions;
        changes = std::make_unique<TChangedRows>();
        QString why;
        const bool few = guard->Started() && direct->Setup(FDatabase, onBase, table, columns, region) &&
                         changes->Prepare(FDatabase, *direct, onBase, why) &&
                         changes->Sample(table, count, ChangesOnlyMaxShare, why) && changes->Read(FLog, why) &&
                         changes->Rows() > 0 &&
                         changes->Compare(table, count, qint64(double(changes->Rows()) * ChangesOnlyMaxShare), FLog);
        if (few) {
            FLog->ReplaceLine(QStringLiteral("Сравнение с прежними данными...OK"));
            Counts.ChangesOnly = true;
        } else {
            FLog->DeleteLine(-1);
            changes.reset();
            direct.reset();
            guard->Rollback();
            guard.reset();
        }
    }
    Counts.CompareMs = step.restart();

    // Settlements and streets: the secondary indexes are built once after
    // the load instead of row by row (a committed step of its own).
    // A directory read through a view is loaded whole into a fresh table
    // (created empty, its secondary indexes off): there are no old rows to
    // delete nor to index again.
    TFreshTable fresh(FDatabase, desc->Table);
    TDirectoryDescription target = onBase;
    if (large && !changes && UseFreshTable && UseDirectInsert) {
        QString why;
        if (fresh.Prepare(keysAfter, why)) {
            target = aimedAt(*desc, fresh.Table());
            Counts.FreshTable = true;
        }
    }
    // With a fresh table only forced writes are switched here (the view has
    // no indexes of its own).
    TDirectoryIndexes indexes(FDatabase, Counts.FreshTable ? desc->Table : target.Table);
    if (large && !changes) {
        QString why;
        Counts.IndexesAfter = indexes.Suspend(why) || Counts.FreshTable;
    }
    Counts.SuspendMs = step.restart();
    if (!guard)
        guard.emplace(FDatabase, TTransactionGuard::CommitFirst);

    bool progressLineShown = false;
    auto undo = [&]() {
        guard->Rollback();
        // The fresh table is dropped once the statements on it are gone.
        direct.reset();
        changes.reset();
        if (progressLineShown)
            FLog->DeleteLine(-1);
        progressLineShown = false;
        Counts.Inserted = 0;
        Counts.Direct = 0;
        QString why;
        if (!indexes.Restore(why))
            return QStringLiteral("\r\nИндексы справочника будут построены заново при следующем запуске: ") + why;
        return QString();
    };
    auto fail = [&](const QString& why) {
        const QString note = undo();
        error = kLoadError + why + QStringLiteral("\r\n") + kOldRowsKept + note;
        return false;
    };
    if (!guard->Started())
        return fail(guard->LastError());
    // An engine failure is no fault of the record: the load stops there.
    auto engineFailure = [&](int record, const QString& why) {
        return fail(QStringLiteral("запись %1: ").arg(record) + why +
                    QStringLiteral("\r\nЗагрузка прервана, изменения отменены."));
    };
    // The engine names the table the rows are in (STREET_2, PK_STREET_2):
    // the user knows the directory by its view's name.
    const QRegularExpression numberedName(
        QStringLiteral("\\b(\\w*") + desc->Table.toUpper() + QStringLiteral(")_[0-9]+\\b"));
    const bool viaView = onBase.Table.compare(desc->Table, Qt::CaseInsensitive) != 0;
    auto reject = [&](int record, long code, const QString& why) {
        ++Counts.Rejected;
        if (Rejections.size() < kMaxRejections)
            Rejections.append(
                rejectionText(record, code, viaView ? QString(why).replace(numberedName, QStringLiteral("\\1")) : why));
    };

    // Old rows and new ones in one transaction.
    FLog->AddLine(QStringLiteral("Очистка старых данных..."));
    if (changes) {
        QString why;
        if (!changes->DeleteMissing(why, Counts.Removed))
            return fail(why);
    } else if (!Counts.FreshTable && !FDatabase->ExecuteImmediate(QStringLiteral("delete from ") + target.Table)) {
        return fail(FDatabase->LastError());
    }
    FLog->ReplaceLine(QStringLiteral("Очистка старых данных...OK"));
    Counts.DeleteMs = step.restart();

    // The insert is prepared once and runs in the shared transaction; every
    // record binds all its parameters anew, by position.
    TFbQuery insert(FDatabase);
    insert.SetSQL(target.InsertSQL);
    // A statement the database refuses is not a fault of the records.
    if (!insert.Prepare())
        return fail(insert.LastError());
    // Per source field: the parameter it feeds (positions looked up once).
    enum TRole { rPlain, rStreetCode, rStreetIndex };
    struct TSlot {
        int Param;
        char Type;
        bool Optional;
        TRole Role;
        int Column;
        int RawOffset; // a logical field of the file: read as it stands
        int RawWidth;
    };
    QVector<TSlot> feeds;
    bool rawLogical = false;
    for (int f = 0; f < desc->Fields.size(); ++f) {
        const TDirectorySource& s = desc->Fields[f];
        TRole role = rPlain;
        if (isStreet && s.Field == QStringLiteral("code"))
            role = rStreetCode;
        else if (isStreet && s.Field == QStringLiteral("index"))
            role = rStreetIndex;
        int rawOffset = -1, rawWidth = 0;
        if (s.Type == 'L' && table->FileFields().at(columns[f]).Type == 'L') {
            // The reader takes "Y" for true; the rule knows only T and F.
            rawOffset = table->FieldOffset(columns[f]);
            rawWidth = table->FileFields().at(columns[f]).Width;
            rawLogical = true;
        }
        feeds.append({insert.ParamIndex(s.Param), s.Type, s.Optional, role, columns[f], rawOffset, rawWidth});
    }
    const int cityIdParam = insert.ParamIndex(QStringLiteral("city_id"));
    const int streetIdParam = insert.ParamIndex(QStringLiteral("street_id"));
    const int nppPrev2Param = insert.ParamIndex(QStringLiteral("nppprev2"));
    const QString noIndex = QStringLiteral("000000");
    const QString houseKind = QStringLiteral("ДОМ");
    QElapsedTimer clock;
    clock.start();
    qint64 lastShown = 0;
    int pendingSteps = 0;
    QVector<QVariant> row;
    bool deleted = false;
    // Settlements and streets of the common shape take the direct path.
    if (UseDirectInsert && desc->Addresses && !direct) {
        direct = std::make_unique<TDirectAddressInsert>();
        direct->Regions = &regions;
        if (!direct->Setup(FDatabase, target, table, columns, region))
            direct.reset();
    }
    // Keys built after the load: a file whose codes rise strictly cannot
    // repeat one; any other is checked before the commit.
    const bool trackKeys = Counts.FreshTable && fresh.KeysAfter() && codeColumn >= 0;
    const int codeOffset = trackKeys ? table->FieldOffset(codeColumn) : 0;
    const int codeWidth = trackKeys ? table->FileFields().at(codeColumn).Width : 0;
    bool keysRise = trackKeys;
    char lastKey[15];
    bool haveLastKey = false;
    auto noteKey = [&](const char* p, int n) {
        while (n > 0 && *p == ' ')
            ++p, --n;
        while (n > 0 && p[n - 1] == ' ')
            --n;
        bool digits = n == int(sizeof lastKey);
        for (int i = 0; digits && i < n; ++i)
            digits = p[i] >= '0' && p[i] <= '9';
        if (!digits || (haveLastKey && std::memcmp(p, lastKey, sizeof lastKey) <= 0)) {
            keysRise = false;
            return;
        }
        std::memcpy(lastKey, p, sizeof lastKey);
        haveLastKey = true;
    };
    for (int rec = 0; rec < count; ++rec) {
        const char* raw = nullptr;
        if (direct) {
            raw = table->RawRecord(rec);
            if (!raw)
                return fail(table->LastError());
        }
        ++pendingSteps;
        if ((rec & 63) == 0 || rec + 1 == count) {
            const qint64 now = clock.elapsed();
            if (now - lastShown >= ProgressIntervalMs) {
                lastShown = now;
                const QString line =
                    kProgressLine + QString::number(rec + 1) + QStringLiteral(" из ") + QString::number(count);
                if (progressLineShown)
                    FLog->ReplaceLine(line);
                else
                    FLog->AddLine(line);
                progressLineShown = true;
                FLog->IncProgress(pendingSteps);
                pendingSteps = 0;
                FLog->ProcessEvents();
            }
        }
        if (raw) {
            if (changes && changes->Kept(rec)) {
                ++Counts.Inserted;
                ++Counts.Direct;
                ++Counts.Kept;
                continue;
            }
            if (raw[0] == '*') {
                ++Counts.Skipped;
                ++Counts.Deleted;
                continue;
            }
            QString why;
            long code = 0;
            switch (changes ? changes->Load(raw, why, code, Counts.Replaced) : direct->Insert(raw, why, code)) {
            case TDirectAddressInsert::rInserted:
                ++Counts.Inserted;
                ++Counts.Direct;
                if (keysRise)
                    noteKey(raw + codeOffset, codeWidth);
                continue;
            case TDirectAddressInsert::rKept:
                ++Counts.Inserted;
                ++Counts.Direct;
                ++Counts.Kept;
                continue;
            case TDirectAddressInsert::rBuilt: break; // not given back by either
            case TDirectAddressInsert::rOtherRegion:
                ++Counts.Skipped;
                ++Counts.OtherRegion;
                continue;
            case TDirectAddressInsert::rHouse:
                ++Counts.Skipped;
                ++Counts.Houses;
                continue;
            case TDirectAddressInsert::rFailed:
                if (!isRecordError(code))
                    return engineFailure(rec + 1, why);
                reject(rec + 1, code, why);
                continue;
            case TDirectAddressInsert::rNotHandled:
                // The comparison took every record the direct way: the file
                // is not the one compared.
                if (changes)
                    return fail(QStringLiteral("запись %1: файл изменился во время загрузки.").arg(rec + 1));
                break; // the general path below
            }
        }
        if (!table->ReadRecord(rec, row, &deleted))
            return fail(table->LastError());
        if (deleted) {
            ++Counts.Skipped;
            ++Counts.Deleted;
            continue;
        }
        QString code;
        if (desc->Addresses) {
            code = valueText(row[codeColumn]).trimmed();
            // The direct path has noted the region of a record it handed on.
            if (!raw)
                regions.Note(code);
            if (QStringView(code).left(2) != region) {
                ++Counts.Skipped;
                ++Counts.OtherRegion;
                continue;
            }
            const QString socr = isStreet ? valueText(row[socrColumn]) : QString();
            if (isStreet && QStringView(socr).trimmed().compare(houseKind, Qt::CaseInsensitive) == 0) {
                ++Counts.Skipped;
                ++Counts.Houses;
                continue;
            }
        }
        const char* rawLogicalRecord = rawLogical ? table->RawRecord(rec) : nullptr;
        if (rawLogical && !rawLogicalRecord)
            return fail(table->LastError());
        for (const TSlot& s : feeds) {
            const QVariant& v = row[s.Column];
            switch (s.Role) {
            case rStreetCode:
                insert.SetParam(cityIdParam, code.left(11));
                insert.SetParam(streetIdParam, code.mid(11, 4));
                break;
            case rStreetIndex:
                if (isBlank(v) || valueText(v).trimmed().isEmpty()) {
                    insert.SetParam(s.Param, noIndex);
                    break;
                }
                Q_FALLTHROUGH();
            case rPlain:
                if (s.RawOffset >= 0)
                    insert.SetParam(
                        s.Param, fieldParam(QString::fromLatin1(rawLogicalRecord + s.RawOffset, s.RawWidth).trimmed(),
                                            s.Type, s.Optional));
                else
                    insert.SetParam(s.Param, fieldParam(v, s.Type, s.Optional));
                break;
            }
        }
        if (isLpu) {
            // A file of the newer layout gives the territory code itself.
            if (nppPrev2Column >= 0)
                insert.SetParam(nppPrev2Param, fieldParam(row[nppPrev2Column], 'N', true));
            else
                insert.SetParam(nppPrev2Param, nppPrev2From(row[columns[1]]));
        }
        if (insert.ExecQuery()) {
            ++Counts.Inserted;
            if (keysRise) {
                const QByteArray key = code.toLatin1();
                noteKey(key.constData(), int(key.size()));
            }
        } else {
            if (!isRecordError(insert.LastErrorCode()))
                return engineFailure(rec + 1, insert.LastError());
            reject(rec + 1, insert.LastErrorCode(), insert.LastError());
        }
    }
    if (pendingSteps > 0)
        FLog->IncProgress(pendingSteps);

    insert.Close();
    changes.reset();
    direct.reset();
    Counts.InsertMs = step.restart();
    RegionCodes = regions.Text();
    // A file that would leave the table empty is refused.
    if (Counts.Inserted == 0) {
        const QString note = undo();
        error = NothingToLoadText(region, RegionCodes) + note;
        return false;
    }
    if (progressLineShown)
        FLog->DeleteLine(-1);
    progressLineShown = false;
    if (trackKeys && !keysRise) {
        bool repeated = false;
        QString why;
        if (!fresh.HasRepeatedKeys(repeated, why))
            return fail(why);
        if (repeated) {
            undo();
            again = true;
            return false;
        }
    }
    if (indexes.Suspended() || Counts.FreshTable) {
        // The engine builds the indexes while it commits.
        QString why;
        if (!indexes.ResumeInTransaction(why))
            return fail(why);
        if (Counts.FreshTable && !fresh.SwitchInTransaction(why))
            return fail(why);
        FLog->AddLine(QStringLiteral("Построение индексов..."));
        progressLineShown = true;
        FLog->ProcessEvents();
    }
    if (!guard->Commit())
        return fail(guard->LastError());
    Counts.CommitMs = step.restart();
    indexes.Committed();
    fresh.Committed();
    Counts.SyncMs = step.elapsed();
    if (progressLineShown)
        FLog->DeleteLine(-1);

    if (Counts.Rejected > 0)
        result = QStringLiteral("Загружено успешно - ") + QString::number(count - Counts.Rejected) +
                 QStringLiteral(". Отбраковано - ") + QString::number(Counts.Rejected);
    else
        result = QStringLiteral("Загружено успешно - ") + QString::number(count) + QStringLiteral(".");
    const QString skipped = SkippedLine(desc->Addresses, isStreet);
    if (!skipped.isEmpty())
        result += QStringLiteral("\r\n") + skipped;
    const QString reasons = RejectionLines();
    if (!reasons.isEmpty())
        result += QStringLiteral("\r\n") + reasons;
    for (const QString& r : Rejections)
        Warnings().Add(r);
    return true;
}

bool TDirectoryLoad::LoadFile(const QString& file, QStringList& lines)
{
    lines.clear();
    FProgressShown = false;
    FRefusal.clear();
    ErrorList()->Clear();
    const QFileInfo fi(file);
    const QString ext = fi.suffix().toUpper();
    const bool archive = ext == QStringLiteral("ZIP") || ext == QStringLiteral("RAR");
    const QString upperName = fi.fileName().trimmed().toUpper();
    auto refuse = [&](const QString& text) {
        FRefusal = QStringLiteral("\r\n") + text;
        Errors().Add(text);
        lines.append(text);
        return false;
    };
    if (!archive && !FindDescription(upperName))
        return refuse(QStringLiteral("Неизвестное имя файла!!!"));
    if (!fi.isFile())
        return refuse(QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(fi.absoluteFilePath()));
    TClassMainSettings* settings = TClassMainSettings::Instance();
    if (!settings)
        return refuse(QStringLiteral("Не созданы настройки программы."));
    if (!settings->PrepareTempFolder(QStringLiteral("Загрузка справочников")))
        return refuse(settings->Errors().JoinMessages(QStringLiteral("\r\n")));
    const QString temp = settings->TempFolder();

    FLog->ShowProgress(7);
    FProgressShown = true;
    auto stop = [&](const QString& text) {
        FLog->AddLine(text, 10, fsNormal, clRed);
        Errors().Add(text);
        lines.append(text);
        return false;
    };

    if (archive) {
        FLog->AddLine(QStringLiteral("Распаковка архива..."));
        if (!settings->Check7z())
            return stop(settings->Errors().JoinMessages(QStringLiteral("\r\n")));
        QString why;
        if (!TArchive::ExtractFlat(file, temp, why))
            return stop(why);
        FLog->ReplaceLine(QStringLiteral("Распаковка архива...OK"));
    } else {
        FLog->AddLine(QStringLiteral("Копирование во временную папку..."));
        if (!QFile::copy(file, QDir(temp).filePath(upperName)))
            return stop(QStringLiteral("Не удалось скопировать файл во временную папку: ") +
                        QDir::toNativeSeparators(file));
        FLog->ReplaceLine(QStringLiteral("Копирование во временную папку...ОК"));
    }

    // The directories found, in their order, whatever the case of the names.
    const QStringList present = QDir(temp).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList found;
    for (const TDirectoryDescription& d : Descriptions())
        for (const QString& name : present)
            if (name.toUpper() == d.FileName) {
                found.append(name);
                break;
            }
    if (found.isEmpty())
        return stop(QStringLiteral("Не обнаружено известных справочников для загрузки"));
    FLog->AddLine(QStringLiteral("Обнаружено справочников для загрузки: ") + QString::number(found.size()));

    bool allOk = true;
    for (const QString& name : found) {
        const QString upper = name.toUpper();
        FLog->AddLine(QStringLiteral("Загружается файл - ") + upper + QStringLiteral("."));
        QString result, error;
        if (LoadDirectoryFile(QDir(temp).filePath(name), result, error)) {
            const QString line = QStringLiteral("Файл ") + upper + QStringLiteral(": ") + result;
            FLog->AddLine(line, 8, fsNormal, clNavy);
            lines.append(line);
        } else {
            allOk = false;
            const QString line = QStringLiteral("Файл ") + upper + QStringLiteral(": ") + error;
            FLog->AddLine(line, 10, fsNormal, clRed);
            Errors().Add(line);
            lines.append(line);
        }
    }
    return allOk;
}

TDirectoryLoadOutcome LoadDirectories(TFbDatabase* database, const QString& file, IProgressLog* log)
{
    TDirectoryLoadOutcome out;
    TDirectoryLoad load(database, log);
    QStringList lines;
    out.Ok = load.LoadFile(file, lines);
    out.Result = lines.join(QStringLiteral("\r\n"));
    out.ProgressShown = load.ProgressShown();
    out.Refusal = load.Refusal();
    out.Failures.Assign(*load.ErrorList());
    if (out.ProgressShown) {
        if (log)
            log->ResultMode(true);
        if (TClassMainSettings* settings = TClassMainSettings::Instance())
            settings->ClearTempFolder();
    }
    return out;
}

bool LoadDirectories(TFbDatabase* database, const QString& file, IProgressLog* log, QString& result)
{
    const TDirectoryLoadOutcome out = LoadDirectories(database, file, log);
    result = out.Result;
    return out.Ok;
}
