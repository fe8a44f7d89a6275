#include "SecHashUnit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
constexpr qint64 ChunkSize = 64 * 1024;

QString cannotOpen(const QString& fileName, const QFile& f)
{
    return QStringLiteral("Не удалось открыть файл:\r\n%1\r\n%2").arg(QDir::toNativeSeparators(fileName), f.errorString());
}

// Walks the package bytes and hands every byte of the checksum content to the
// sink: after the first ">" that follows the first "<MAIN", up to the first
// "</MAIN", bytes above 0x20 only.
template <typename Sink>
bool scanContent(const QString& fileName, Sink&& sink, QString& error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = cannotOpen(fileName, f);
        return false;
    }
    static const char rootOpen[] = "<MAIN";
    static const char rootClose[] = "</MAIN";
    enum { SeekRoot, SeekTagEnd, Content, Done } state = SeekRoot;
    int matched = 0;
    QByteArray chunk;
    while (state != Done) {
        chunk = f.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        const char* p = chunk.constData();
        const qsizetype n = chunk.size();
        qsizetype runStart = -1;   // start of a run of kept bytes in this chunk
        auto flushRun = [&](qsizetype end) {
            if (runStart >= 0 && end > runStart)
                sink(p + runStart, end - runStart);
            runStart = -1;
        };
        for (qsizetype i = 0; i < n && state != Done; ++i) {
            const unsigned char b = static_cast<unsigned char>(p[i]);
            switch (state) {
            case SeekRoot:
                if (b == static_cast<unsigned char>(rootOpen[matched])) {
                    if (++matched == 5) {
                        state = SeekTagEnd;
                        matched = 0;
                    }
                } else {
                    matched = b == '<' ? 1 : 0;
                }
                break;
            case SeekTagEnd:
                if (b == '>')
                    state = Content;
                break;
            case Content:
                if (b == static_cast<unsigned char>(rootClose[matched])) {
                    // Held back until it is clear whether "</MAIN" follows.
                    flushRun(i);
                    if (++matched == 6)
                        state = Done;
                    break;
                }
                if (matched > 0) {
                    sink(rootClose, matched);
                    matched = 0;
                    if (b == '<') {
                        matched = 1;
                        break;
                    }
                }
                if (b > 0x20) {
                    if (runStart < 0)
                        runStart = i;
                } else {
                    flushRun(i);
                }
                break;
            case Done:
                break;
            }
        }
        if (state == Content)
            flushRun(n);
    }
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("Ошибка чтения файла:\r\n%1\r\n%2").arg(QDir::toNativeSeparators(fileName), f.errorString());
        return false;
    }
    // A file ending inside a possible "</MAIN": those bytes are content.
    if (state == Content && matched > 0)
        sink(rootClose, matched);
    return true;
}
} // namespace

// ---- TSecHash ----

TSecHash::TSecHash() : FHash(QCryptographicHash::Sha1) {}

void TSecHash::AddData(const char* data, qsizetype size)
{
    FHash.addData(QByteArrayView(data, size));
}

TSecDigest TSecHash::Result() const
{
    const QByteArray r = FHash.result();
    TSecDigest d{};
    const auto* u = reinterpret_cast<const unsigned char*>(r.constData());
    for (int w = 0; w < 5; ++w)
        d[w] = (quint32(u[4 * w]) << 24) | (quint32(u[4 * w + 1]) << 16) | (quint32(u[4 * w + 2]) << 8) |
               quint32(u[4 * w + 3]);
    return d;
}

TSecDigest TSecHash::HashFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ESecHashException(QStringLiteral("File not found !"));
    TSecHash h;
    while (true) {
        const QByteArray chunk = f.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        h.AddData(chunk);
    }
    return h.Result();
}

TSecDigest TSecHash::HashData(const QByteArray& data)
{
    TSecHash h;
    h.AddData(data);
    return h.Result();
}

QString TSecHash::DigestText(const TSecDigest& digest)
{
    QString s;
    s.reserve(40);
    for (quint32 w : digest)
        s += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0')).toUpper();
    return s;
}

// ---- package checksum ----

QByteArray PackageRootTag(const QByteArray& checksum)
{
    return QByteArrayLiteral("<MAIN chsm=\"") + checksum + QByteArrayLiteral("\">");
}

QString PackageChecksumPlaceholder()
{
    return QString(40, QLatin1Char('#'));
}

bool ExtractChecksumContent(const QString& fileName, QByteArray& content, QString& error)
{
    content.clear();
    return scanContent(fileName, [&](const char* p, qsizetype n) { content.append(p, n); }, error);
}

QString ComputePackageChecksum(const QString& fileName, QString* error)
{
    TSecHash h;
    QString e;
    if (!scanContent(fileName, [&](const char* p, qsizetype n) { h.AddData(p, n); }, e)) {
        if (error)
            *error = e;
        return QString();
    }
    return TSecHash::DigestText(h.Result());
}

QString StampPackageChecksum(const QString& fileName, QString* error)
{
    QString e;
    const QString sum = ComputePackageChecksum(fileName, &e);
    if (sum.isEmpty()) {
        if (error)
            *error = e;
        return QString();
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite)) {
        if (error)
            *error = cannotOpen(fileName, f);
        return QString();
    }
    static const QRegularExpression rootTag(QStringLiteral("^<MAIN chsm=\"[^\"<>]{40}\">$"));
    if (!f.seek(PackageRootTagOffset) ||
        !rootTag.match(QString::fromLatin1(f.read(PackageRootTagLength))).hasMatch()) {
        if (error)
            *error = QStringLiteral("Файл не является пакетом обмена: нет корневого элемента MAIN на своём месте:\r\n%1")
                         .arg(QDir::toNativeSeparators(fileName));
        return QString();
    }
    const QByteArray tag = PackageRootTag(sum.toLatin1());
    if (!f.seek(PackageRootTagOffset) || f.write(tag) != tag.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("Ошибка записи в файл:\r\n%1\r\n%2").arg(QDir::toNativeSeparators(fileName),
                                                                             f.errorString());
        return QString();
    }
    return sum;
}

bool ReadPackageChecksumAttribute(const QString& fileName, QString& checksum, QString& error)
{
    checksum.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = cannotOpen(fileName, f);
        return false;
    }
    // The root start tag stands near the top; a few kilobytes are plenty.
    const QByteArray head = f.read(16 * 1024);
    const qsizetype start = head.indexOf("<MAIN");
    const qsizetype end = start < 0 ? -1 : head.indexOf('>', start);
    if (end < 0) {
        error = QStringLiteral("Файл не является пакетом обмена: не найден корневой элемент MAIN.");
        return false;
    }
    static const QRegularExpression attr(QStringLiteral("\\schsm\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = attr.match(QString::fromLatin1(head.mid(start, end - start + 1)));
    if (!m.hasMatch()) {
        error = QStringLiteral("В корневом элементе MAIN нет контрольной суммы (атрибута chsm).");
        return false;
    }
    checksum = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
    return true;
}
