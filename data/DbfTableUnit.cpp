#include "DbfTableUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <shapefil.h>

#include <cstdio>
#include <cstring>

namespace {

// shapelib opens "<name>.dbf" / "<name>.DBF" built from the name it is given
// and looks for a ".cpg" companion. We open exactly the file we mean and
// ignore (and never remove) companions, so the hooks below redirect the
// table file to the path of the current call and refuse everything else.
thread_local QByteArray tHookPath;
thread_local QString tHookError;

bool isTableName(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 4 && (std::strcmp(name + n - 4, ".dbf") == 0 || std::strcmp(name + n - 4, ".DBF") == 0);
}

// The file behind a handle, with the position we know it is at: shapelib
// seeks before every record, and a seek to where the file already is costs
// a system call that reading the table record by record does not need.
struct THookFile {
    std::FILE* File;
    SAOffset Pos;
    bool Known;
};

inline THookFile* HF(SAFile f)
{
    return reinterpret_cast<THookFile*>(f);
}

SAFile hookOpen(const char* name, const char* access)
{
    if (!isTableName(name) || tHookPath.isEmpty())
        return nullptr;
    std::FILE* f = std::fopen(tHookPath.constData(), access);
    if (!f)
        return nullptr;
    return reinterpret_cast<SAFile>(new THookFile{f, 0, true});
}

SAOffset hookRead(void* p, SAOffset size, SAOffset nmemb, SAFile file)
{
    THookFile* h = HF(file);
    const size_t n = std::fread(p, size_t(size), size_t(nmemb), h->File);
    if (n == nmemb)
        h->Pos += size * nmemb;
    else
        h->Known = false;
    return SAOffset(n);
}

SAOffset hookWrite(void* p, SAOffset size, SAOffset nmemb, SAFile file)
{
    THookFile* h = HF(file);
    const size_t n = std::fwrite(p, size_t(size), size_t(nmemb), h->File);
    if (n == nmemb)
        h->Pos += size * nmemb;
    else
        h->Known = false;
    return SAOffset(n);
}

SAOffset hookSeek(SAFile file, SAOffset offset, int whence)
{
    THookFile* h = HF(file);
    if (whence == SEEK_SET && h->Known && offset == h->Pos)
        return 0;
    const int r = std::fseek(h->File, long(offset), whence);
    if (r == 0 && whence == SEEK_SET) {
        h->Pos = offset;
        h->Known = true;
    } else {
        h->Known = false;
    }
    return SAOffset(r);
}

SAOffset hookTell(SAFile file)
{
    THookFile* h = HF(file);
    if (h->Known)
        return h->Pos;
    const long p = std::ftell(h->File);
    if (p >= 0) {
        h->Pos = SAOffset(p);
        h->Known = true;
    }
    return SAOffset(p);
}

int hookFlush(SAFile file)
{
    return std::fflush(HF(file)->File);
}

int hookClose(SAFile file)
{
    THookFile* h = HF(file);
    const int r = std::fclose(h->File);
    delete h;
    return r;
}

int hookRemove(const char*)
{
    return 0;
}

void hookError(const char* message)
{
    if (tHookError.isEmpty())
        tHookError = QString::fromLocal8Bit(message);
}

SAHooks makeHooks()
{
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.FOpen = hookOpen;
    h.FRead = hookRead;
    h.FWrite = hookWrite;
    h.FSeek = hookSeek;
    h.FTell = hookTell;
    h.FFlush = hookFlush;
    h.FClose = hookClose;
    h.Remove = hookRemove;
    h.Error = hookError;
    return h;
}

inline DBFHandle H(void* p)
{
    return static_cast<DBFHandle>(p);
}

struct TLdid {
    int Id;
    const char* Codec;
};

// Language-driver bytes of the dBase/FoxPro family and the code pages they name.
const TLdid kLanguageDrivers[] = {
    {0x01, "IBM437"},
    {0x02, "IBM850"},
    {0x03, "windows-1252"},
    {0x04, "macintosh"},
    {0x08, "IBM865"},
    {0x09, "IBM437"},
    {0x0A, "IBM850"},
    {0x0B, "IBM437"},
    {0x0D, "IBM437"},
    {0x0E, "IBM850"},
    {0x0F, "IBM437"},
    {0x10, "IBM850"},
    {0x11, "IBM437"},
    {0x12, "IBM850"},
    {0x13, "Shift_JIS"},
    {0x14, "IBM850"},
    {0x15, "IBM437"},
    {0x16, "IBM850"},
    {0x17, "IBM865"},
    {0x18, "IBM437"},
    {0x19, "IBM437"},
    {0x1A, "IBM850"},
    {0x1B, "IBM437"},
    {0x1C, "IBM863"},
    {0x1D, "IBM850"},
    {0x1F, "IBM852"},
    {0x22, "IBM852"},
    {0x23, "IBM852"},
    {0x24, "IBM860"},
    {0x25, "IBM850"},
    {0x26, "IBM866"},
    {0x37, "IBM850"},
    {0x40, "IBM852"},
    {0x4D, "GBK"},
    {0x4E, "EUC-KR"},
    {0x4F, "Big5"},
    {0x50, "windows-874"},
    {0x57, "windows-1252"},
    {0x58, "windows-1252"},
    {0x59, "windows-1252"},
    {0x64, "IBM852"},
    {0x65, "IBM866"},
    {0x66, "IBM865"},
    {0x67, "IBM861"},
    {0x6A, "IBM737"},
    {0x6B, "IBM857"},
    {0x6C, "IBM863"},
    {0x78, "Big5"},
    {0x79, "EUC-KR"},
    {0x7A, "GBK"},
    {0x7B, "Shift_JIS"},
    {0x7C, "windows-874"},
    {0x7D, "windows-1255"},
    {0x7E, "windows-1256"},
    {0x86, "IBM737"},
    {0x87, "IBM852"},
    {0x88, "IBM857"},
    {0x96, "x-mac-cyrillic"},
    {0x97, "x-mac-centraleurroman"},
    {0x98, "x-mac-greek"},
    {0xC8, "windows-1250"},
    {0xC9, "windows-1251"},
    {0xCA, "windows-1254"},
    {0xCB, "windows-1253"},
    {0xCC, "windows-1257"},
};

const QByteArray kDosDefault = "IBM866";
const QByteArray kAnsi = "windows-1251";

QString recordError(int record, const QString& file, const QString& detail)
{
    QString s =
        QStringLiteral("Ошибка чтения записи %1 файла %2 (файл повреждён или обрезан)").arg(record + 1).arg(file);
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

} // namespace

// Texts are decoded through a table of the 256 byte values when the code
// page has one character per byte (every DOS and Windows page does), and
// through the general converter otherwise.
struct TDbfTable::TDecoder {
    explicit TDecoder(const QByteArray& name) : Decoder(name.constData(), QStringConverter::Flag::Stateless)
    {
        if (!Decoder.isValid())
            return;
        SingleByte = true;
        for (int b = 0; b < 256 && SingleByte; ++b) {
            const char c = char(b);
            const QString one = Decoder.decode(QByteArrayView(&c, 1));
            if (one.size() == 1 && !one.at(0).isSurrogate())
                Table[b] = one.at(0);
            else
                SingleByte = false;
        }
        if (SingleByte)
            BuildUtf8();
    }
    QString Decode(const char* raw, int len)
    {
        if (!SingleByte)
            return Decoder.decode(QByteArrayView(raw, len));
        QString s(len, Qt::Uninitialized);
        QChar* out = s.data();
        for (int i = 0; i < len; ++i)
            out[i] = Table[static_cast<unsigned char>(raw[i])];
        return s;
    }
    QStringDecoder Decoder;
    bool SingleByte = false;
    QChar Table[256];
    // UTF-8 of every byte value: up to three bytes (the pages are in the BMP).
    unsigned char Utf8[256][4] = {}; // [0] = length
    void BuildUtf8()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t c = Table[b].unicode();
            unsigned char* u = Utf8[b];
            if (c < 0x80) {
                u[0] = 1;
                u[1] = static_cast<unsigned char>(c);
            } else if (c < 0x800) {
                u[0] = 2;
                u[1] = static_cast<unsigned char>(0xC0 | (c >> 6));
                u[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            } else {
                u[0] = 3;
                u[1] = static_cast<unsigned char>(0xE0 | (c >> 12));
                u[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                u[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
        }
    }
};

// ---- TDbfTable ----

TDbfTable::TDbfTable() = default;

TDbfTable::~TDbfTable()
{
    Close();
    delete FDecoder;
}

void TDbfTable::SetDatabaseName(const QString& folder)
{
    if (IsOpen())
        Close();
    FFolder = folder;
}

void TDbfTable::SetTableName(const QString& name)
{
    if (IsOpen())
        Close();
    FTableName = name;
}

QString TDbfTable::FilePath() const
{
    if (FTableName.isEmpty())
        return QString();
    const QString base = FFolder.isEmpty() ? FTableName : QDir(FFolder).filePath(FTableName);
    if (!QFileInfo(FTableName).suffix().isEmpty())
        return base;
    for (const char* ext : {".dbf", ".DBF", ".Dbf"})
        if (QFileInfo::exists(base + QLatin1String(ext)))
            return base + QLatin1String(ext);
    return base + QStringLiteral(".dbf");
}

void TDbfTable::SetOemTranslate(bool on)
{
    FOem = on;
    ResetDecoder();
}

QByteArray TDbfTable::TextCodec() const
{
    if (!FOem)
        return kAnsi;
    const QByteArray named = CodecForLanguageDriver(FLanguageDriver);
    return named.isEmpty() ? kDosDefault : named;
}

void TDbfTable::ResetDecoder()
{
    const QByteArray codec = TextCodec();
    if (FDecoder && codec == FCodec)
        return;
    delete FDecoder;
    FDecoder = new TDecoder(codec);
    if (!FDecoder->Decoder.isValid()) {
        delete FDecoder;
        FDecoder = new TDecoder(kDosDefault);
        FCodec = kDosDefault;
    } else {
        FCodec = codec;
    }
}

QByteArray TDbfTable::CodecForLanguageDriver(int languageDriver)
{
    for (const TLdid& l : kLanguageDrivers)
        if (l.Id == languageDriver)
            return QByteArray(l.Codec);
    return QByteArray();
}

int TDbfTable::LanguageDriverForCodec(const QByteArray& codec)
{
    const QByteArray c = codec.toLower();
    if (c == "ibm866" || c == "cp866")
        return 0x65;
    if (c == "windows-1251" || c == "cp1251")
        return 0xC9;
    for (const TLdid& l : kLanguageDrivers)
        if (QByteArray(l.Codec).toLower() == c)
            return l.Id;
    return 0;
}

void TDbfTable::Open()
{
    OpenTable();
}

bool TDbfTable::OpenTable()
{
    Close();
    FLastError.clear();
    const QString path = FilePath();
    if (path.isEmpty()) {
        FLastError = QStringLiteral("Не задано имя файла DBF");
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        FLastError = QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(path);
        return false;
    }
    SAHooks hooks = makeHooks();
    tHookPath = QFile::encodeName(path);
    tHookError.clear();
    DBFHandle h = DBFOpenLL(tHookPath.constData(), "rb", &hooks);
    tHookPath.clear();
    if (!h) {
        FLastError = QStringLiteral("Файл не является таблицей DBF или повреждён: ") + QDir::toNativeSeparators(path);
        if (!tHookError.isEmpty())
            FLastError += QStringLiteral(" (") + tHookError + QStringLiteral(")");
        return false;
    }
    FHandle = h;
    FRecords = DBFGetRecordCount(h);
    FLanguageDriver = h->iLanguageDriver;
    FNext = 0;
    FReadFailed = false;

    QVector<TFieldDef> defs;
    FFileFields.clear();
    FOffsets.clear();
    const int n = DBFGetFieldCount(h);
    for (int i = 0; i < n; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {0};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        TDbfFieldSpec fieldDef;
        fieldDef.Name = QString::fromLatin1(name).trimmed();
        fieldDef.Type = DBFGetNativeFieldType(h, i);
        fieldDef.Width = width;
        fieldDef.Decimals = decimals;
        FFileFields.append(fieldDef);
        FOffsets.append(h->panFieldOffset[i]);

        TFieldDef d;
        d.Name = fieldDef.Name;
        d.Size = width;
        switch (fieldDef.Type) {
        case 'N':
        case 'F':
            if (decimals > 0) {
                d.DataType = ftFloat;
                d.Scale = decimals;
            } else {
                d.DataType = width < 10 ? ftInteger : ftLargeint;
            }
            break;
        case 'L': d.DataType = ftBoolean; break;
        case 'D': d.DataType = ftDate; break;
        default: d.DataType = ftString; break;
        }
        defs.append(d);
    }
    SetFieldDefs(defs);
    ResetDecoder();
    TDataSet::Open();
    return true;
}

void TDbfTable::Close()
{
    if (FHandle) {
        DBFClose(H(FHandle));
        FHandle = nullptr;
    }
    FRecords = 0;
    FNext = 0;
    FReadFailed = false;
    TDataSet::Close();
}

int TDbfTable::RecordCount()
{
    return FHandle ? FRecords : TDataSet::RecordCount();
}

bool TDbfTable::AllFetched() const
{
    return !FHandle || FReadFailed || FNext >= FRecords;
}

bool TDbfTable::FetchMore(int count)
{
    if (AllFetched())
        return false;
    int added = 0;
    while (added < qMax(1, count) && FNext < FRecords) {
        QVector<QVariant> row;
        if (!ReadRecord(FNext, row)) {
            FReadFailed = true;
            break;
        }
        AddFetchedRow(std::move(row));
        ++FNext;
        ++added;
    }
    return added > 0;
}

bool TDbfTable::ReadRecord(int record, QVector<QVariant>& values, bool* deleted)
{
    if (!FHandle) {
        FLastError = QStringLiteral("Таблица DBF не открыта");
        return false;
    }
    if (record < 0 || record >= FRecords) {
        FLastError = QStringLiteral("Нет записи %1 в файле %2").arg(record + 1).arg(FTableName);
        return false;
    }
    tHookError.clear();
    const char* raw = DBFReadTuple(H(FHandle), record);
    if (!raw) {
        FLastError = recordError(record, FTableName, tHookError);
        values.clear();
        return false;
    }
    if (deleted)
        *deleted = raw[0] == '*';
    const int n = FFileFields.size();
    values.resize(n); // a reused vector keeps its room
    for (int i = 0; i < n; ++i)
        values[i] = Decode(i, raw + FOffsets[i]);
    return true;
}

bool TDbfTable::IsDeleted(int record)
{
    if (!FHandle)
        return false;
    if (record < 0)
        record = RecNo();
    if (record < 0 || record >= FRecords)
        return false;
    const char* raw = DBFReadTuple(H(FHandle), record);
    return raw && raw[0] == '*';
}

const char* TDbfTable::RawRecord(int record)
{
    if (!FHandle) {
        FLastError = QStringLiteral("Таблица DBF не открыта");
        return nullptr;
    }
    if (record < 0 || record >= FRecords) {
        FLastError = QStringLiteral("Нет записи %1 в файле %2").arg(record + 1).arg(FTableName);
        return nullptr;
    }
    tHookError.clear();
    const char* raw = DBFReadTuple(H(FHandle), record);
    if (!raw)
        FLastError = recordError(record, FTableName, tHookError);
    return raw;
}

QString TDbfTable::DecodeText(const char* raw, int len) const
{
    return FDecoder ? FDecoder->Decode(raw, len) : QString::fromLatin1(raw, len);
}

bool TDbfTable::SingleByteText() const
{
    return FDecoder && FDecoder->SingleByte;
}

int TDbfTable::TextToUtf8(const char* raw, int len, char* out) const
{
    char* o = out;
    for (int i = 0; i < len; ++i) {
        const unsigned char* u = FDecoder->Utf8[static_cast<unsigned char>(raw[i])];
        for (int k = 1; k <= u[0]; ++k)
            *o++ = static_cast<char>(u[k]);
    }
    return int(o - out);
}

QVariant TDbfTable::Decode(int field, const char* raw) const
{
    const TDbfFieldSpec& f = FFileFields[field];
    int len = f.Width;
    // Right-trim blanks and NULs; texts keep their leading blanks.
    while (len > 0 && (raw[len - 1] == ' ' || raw[len - 1] == '\0'))
        --len;
    switch (f.Type) {
    case 'N':
    case 'F': {
        QByteArray t = QByteArray(raw, len).trimmed();
        if (t.isEmpty() || t.startsWith('*'))
            return QVariant();
        bool ok = false;
        if (f.Decimals == 0) {
            const qlonglong v = t.toLongLong(&ok);
            if (ok)
                return f.Width < 10 ? QVariant(int(v)) : QVariant(v);
        }
        const double d = t.replace(',', '.').toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case 'L': {
        int i = 0;
        while (i < len && raw[i] == ' ')
            ++i;
        if (i >= len)
            return QVariant();
        switch (raw[i]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y': return QVariant(true);
        case 'F':
        case 'f':
        case 'N':
        case 'n': return QVariant(false);
        default: return QVariant();
        }
    }
    case 'D': {
        // YYYYMMDD
        if (len < 8)
            return QVariant();
        int v[8];
        for (int i = 0; i < 8; ++i) {
            if (raw[i] < '0' || raw[i] > '9')
                return QVariant();
            v[i] = raw[i] - '0';
        }
        const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default: {
        if (len == 0)
            return QVariant(QString());
        return QVariant(FDecoder->Decode(raw, len));
    }
    }
}

// ---- TDbfWriter ----

TDbfWriter::TDbfWriter() = default;

TDbfWriter::~TDbfWriter()
{
    Abort();
}

QString TDbfWriter::CheckField(const TDbfFieldSpec& f)
{
    const QString name = f.Name.trimmed();
    if (name.isEmpty() || name.size() > XBASE_FLDNAME_LEN_WRITE)
        return QStringLiteral("Недопустимое имя поля: ") + f.Name;
    for (QChar c : name)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return QStringLiteral("Недопустимое имя поля: ") + f.Name;
    switch (f.Type) {
    case 'C':
        if (f.Width < 1 || f.Width > 254)
            return QStringLiteral("Недопустимая ширина поля ") + name;
        break;
    case 'N':
    case 'F':
        if (f.Width < 1 || f.Width > 20 || f.Decimals < 0 || (f.Decimals > 0 && f.Decimals > f.Width - 2))
            return QStringLiteral("Недопустимая ширина поля ") + name;
        break;
    case 'L':
    case 'D': break;
    default: return QStringLiteral("Недопустимый тип поля ") + name + QStringLiteral(": ") + QLatin1Char(f.Type);
    }
    return QString();
}

bool TDbfWriter::Create(const QString& path, const QVector<TDbfFieldSpec>& fields, const QByteArray& codec)
{
    Abort();
    FLastError.clear();
    FFields = fields;
    FCodec = codec;
    FRecords = 0;
    if (fields.isEmpty()) {
        FLastError = QStringLiteral("Не заданы поля таблицы");
        return false;
    }
    for (const TDbfFieldSpec& f : fields) {
        const QString e = CheckField(f);
        if (!e.isEmpty()) {
            FLastError = e;
            return false;
        }
    }
    if (!QStringEncoder(codec.constData()).isValid()) {
        FLastError = QStringLiteral("Неизвестная кодовая страница: ") + QString::fromLatin1(codec);
        return false;
    }
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists()) {
        FLastError = QStringLiteral("Папка не существует: ") + QDir::toNativeSeparators(fi.absolutePath());
        return false;
    }
    FPath = fi.absoluteFilePath();
    FTempPath = FPath + QStringLiteral(".%1.tmp").arg(quintptr(this), 0, 16);
    QFile::remove(FTempPath);

    SAHooks hooks = makeHooks();
    tHookPath = QFile::encodeName(FTempPath);
    tHookError.clear();
    const QByteArray ldid = "LDID/" + QByteArray::number(TDbfTable::LanguageDriverForCodec(codec));
    DBFHandle h = DBFCreateLL("table.dbf", ldid.constData(), &hooks);
    tHookPath.clear();
    if (!h) {
        FLastError = QStringLiteral("Не удалось создать файл ") + QDir::toNativeSeparators(FPath);
        if (!tHookError.isEmpty())
            FLastError += QStringLiteral(" (") + tHookError + QStringLiteral(")");
        QFile::remove(FTempPath);
        return false;
    }
    FHandle = h;
    if (LastModified.isValid())
        DBFSetLastModifiedDate(h, LastModified.year() - 1900, LastModified.month(), LastModified.day());
    for (const TDbfFieldSpec& f : fields) {
        const QByteArray name = f.Name.trimmed().toUpper().toLatin1();
        int r = -1;
        switch (f.Type) {
        case 'C': r = DBFAddNativeFieldType(h, name.constData(), 'C', f.Width, 0); break;
        case 'N':
        case 'F': r = DBFAddNativeFieldType(h, name.constData(), f.Type, f.Width, f.Decimals); break;
        case 'L': r = DBFAddNativeFieldType(h, name.constData(), 'L', 1, 0); break;
        case 'D': r = DBFAddNativeFieldType(h, name.constData(), 'D', 8, 0); break;
        }
        if (r < 0) {
            FLastError = QStringLiteral("Не удалось добавить поле ") + f.Name;
            Abort();
            return false;
        }
    }
    // Widths the writer settled on (L and D are fixed).
    for (int i = 0; i < FFields.size(); ++i) {
        int w = 0, d = 0;
        DBFGetFieldInfo(h, i, nullptr, &w, &d);
        FFields[i].Width = w;
        FFields[i].Decimals = d;
    }
    return true;
}

bool TDbfWriter::Append(const QVector<QVariant>& values, bool deleted)
{
    if (!FHandle) {
        FLastError = QStringLiteral("Файл DBF не создан");
        return false;
    }
    DBFHandle h = H(FHandle);
    const int rec = FRecords;
    QStringEncoder enc(FCodec.constData());
    for (int i = 0; i < FFields.size(); ++i) {
        const TDbfFieldSpec& f = FFields[i];
        const QVariant v = i < values.size() ? values[i] : QVariant();
        QByteArray bytes;
        if (v.isValid() && !v.isNull()) {
            switch (f.Type) {
            case 'C': bytes = enc.encode(v.toString()); break;
            case 'N':
            case 'F': {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok) {
                    FLastError = QStringLiteral("Не число в поле ") + f.Name + QStringLiteral(": ") + v.toString();
                    return false;
                }
                bytes = f.Decimals > 0 ? QByteArray::number(d, 'f', f.Decimals) : QByteArray::number(v.toLongLong());
                if (bytes.size() > f.Width) {
                    FLastError = QStringLiteral("Число не помещается в поле ") + f.Name;
                    return false;
                }
                bytes = QByteArray(f.Width - bytes.size(), ' ') + bytes;
                break;
            }
            case 'L': {
                if (v.typeId() == QMetaType::Bool)
                    bytes = v.toBool() ? "T" : "F";
                else
                    bytes = v.toString().trimmed().left(1).toUpper().toLatin1();
                break;
            }
            case 'D': {
                const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
                if (d.isValid())
                    bytes = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                else
                    bytes = v.toString().toLatin1();
                break;
            }
            }
        }
        // The record buffer is written as given (padded with blanks).
        if (!DBFWriteAttributeDirectly(h, rec, i, bytes.data())) {
            FLastError = QStringLiteral("Ошибка записи в файл ") + QDir::toNativeSeparators(FPath);
            return false;
        }
    }
    if (FFields.isEmpty())
        return false;
    if (deleted)
        DBFMarkRecordDeleted(h, rec, 1);
    ++FRecords;
    return true;
}

bool TDbfWriter::Finish()
{
    if (!FHandle) {
        if (FLastError.isEmpty())
            FLastError = QStringLiteral("Файл DBF не создан");
        return false;
    }
    DBFClose(H(FHandle));
    FHandle = nullptr;
    if (std::rename(QFile::encodeName(FTempPath).constData(), QFile::encodeName(FPath).constData()) != 0) {
        FLastError = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(FPath);
        QFile::remove(FTempPath);
        return false;
    }
    FTempPath.clear();
    return true;
}

void TDbfWriter::Abort()
{
    if (FHandle) {
        DBFClose(H(FHandle));
        FHandle = nullptr;
    }
    if (!FTempPath.isEmpty()) {
        QFile::remove(FTempPath);
        FTempPath.clear();
    }
}
