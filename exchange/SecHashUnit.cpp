/*
 * Computes SHA-1 digests and the checksum of exchange packages, and writes or reads that checksum
 * in the root tag. Package bytes pass through the scanner, which picks out what counts;
 * TPackageChecksum gathers those runs into large blocks and hashes them, and
 * TPackageChecksumBeside does the same on a worker thread fed by a bounded queue. The sum can be
 * stamped after the file is complete because the root tag lies outside the bytes it covers and
 * keeps its length. Feed blocks in file order, and ask for the result only after the last one.
 */
#include "SecHashUnit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// Also the size of the buffer in which TPackageChecksum gathers its bytes.
constexpr qint64 ChunkSize = 64 * 1024;

QString cannotOpen(const QString& fileName, const QFile& f)
{
    return QStringLiteral("Не удалось открыть файл:\r\n%1\r\n%2")
        .arg(QDir::toNativeSeparators(fileName), f.errorString());
}

// Hands the file to the reader in chunks until it returns false.
template <typename Reader>
bool readChunks(const QString& fileName, Reader&& reader, QString& error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = cannotOpen(fileName, f);
        return false;
    }
    QByteArray chunk;
    while (true) {
        chunk = f.read(ChunkSize);
        // An empty chunk means the end or a read error; the test of f.error() below tells them
        // apart. A reader that stops early is a success, not a failure.
        if (chunk.isEmpty() || !reader(chunk.constData(), chunk.size()))
            break;
    }
    if (f.error() != QFileDevice::NoError) {
        error =
            QStringLiteral("Ошибка чтения файла:\r\n%1\r\n%2").arg(QDir::toNativeSeparators(fileName), f.errorString());
        return false;
    }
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
    // SHA-1 gives its words with the highest byte first. Bytes 0A 1B 2C 3D become 0x0A1B2C3D
    // whatever the byte order of the machine.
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
    // Each word is padded to eight digits, so 0x1F gives 0000001F; without the zeros the text
    // could fall short of the 40 characters the root tag needs.
    for (quint32 w : digest)
        s += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0')).toUpper();
    return s;
}

// ---- package checksum ----

QByteArray PackageRootTag(const QByteArray& checksum)
{
    return QByteArrayLiteral("<MAIN chsm=\"") + checksum + QByteArrayLiteral("\">");
}

// As long as a real checksum, so stamping replaces it without moving any byte behind it.
QString PackageChecksumPlaceholder()
{
    return QString(40, QLatin1Char('#'));
}

bool ExtractChecksumContent(const QString& fileName, QByteArray& content, QString& error)
{
    content.clear();
    TChecksumContentScanner scanner;
    auto keep = [&](const char* p, qsizetype n) { content.append(p, n); };
    if (!readChunks(
            fileName,
            [&](const char* p, qsizetype n) {
                scanner.Feed(p, n, keep);
                // Stops the reading at the root end tag; what follows it is not covered.
                return !scanner.Done();
            },
            error))
        return false;
    scanner.End(keep);
    return true;
}

// ---- TPackageChecksum ----

TPackageChecksum::TPackageChecksum() : FPending(int(ChunkSize), Qt::Uninitialized) {}

void TPackageChecksum::Keep(const char* p, qsizetype n)
{
    // The scanner's runs are often short, so they are gathered before hashing. With 65000 of 65536
    // bytes pending, a run of 1000 does not fit: the 65000 are hashed and the 1000 start the
    // buffer anew. A run larger than the buffer is hashed directly, but only after the pending
    // bytes, to keep the file's order.
    if (FPendingSize + n > FPending.size()) {
        FHash.AddData(FPending.constData(), FPendingSize);
        FPendingSize = 0;
        if (n > FPending.size()) {
            FHash.AddData(p, n);
            return;
        }
    }
    memcpy(FPending.data() + FPendingSize, p, size_t(n));
    FPendingSize += n;
}

void TPackageChecksum::Feed(const char* data, qsizetype size)
{
    FScanner.Feed(data, size, [this](const char* p, qsizetype n) { Keep(p, n); });
}

QString TPackageChecksum::Result()
{
    // Tells the scanner that the bytes have ended, so a half-matched end tag is counted as
    // content. This belongs after the last Feed, not between two of them.
    FScanner.End([this](const char* p, qsizetype n) { Keep(p, n); });
    FHash.AddData(FPending.constData(), FPendingSize);
    FPendingSize = 0;
    return TSecHash::DigestText(FHash.Result());
}

// The thread starts once every member it uses is built (a thread started from
// the member initialisers ran against a mutex and a queue not made yet).
TPackageChecksumBeside::TPackageChecksumBeside()
{
    FThread = std::thread([this]() { Run(); });
}

TPackageChecksumBeside::~TPackageChecksumBeside()
{
    // Joins the worker even if nobody asked for the sum; destroying a std::thread that is still
    // joinable ends the program.
    Result();
}

void TPackageChecksumBeside::Feed(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    std::unique_lock<std::mutex> lock(FMutex);
    // Waits until the queue is below its limit, not until this block fits. With 500 KB queued a
    // block of 100 KB still goes in and the next call waits; a block larger than the limit would
    // otherwise wait for ever.
    FChanged.wait(lock, [this]() { return FQueued < kMaxQueued; });
    // The bytes are copied, so the caller may reuse its buffer at once.
    FQueue.emplace_back(data, size);
    FQueued += size;
    lock.unlock();
    // One condition variable serves both directions, a full queue and an empty one, so all waiters
    // are woken and each tests its own condition.
    FChanged.notify_all();
}

QString TPackageChecksumBeside::Result()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Set under the lock, or the worker could miss it between testing its condition and
        // falling asleep. No Feed may follow, as nobody would empty the queue.
        FEnded = true;
    }
    FChanged.notify_all();
    // FResult is written by the worker and read only after the join, so it needs no lock. A second
    // call finds no thread to join and returns the same text.
    if (FThread.joinable())
        FThread.join();
    return FResult;
}

void TPackageChecksumBeside::Run()
{
    for (;;) {
        QByteArray block;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FChanged.wait(lock, [this]() { return FEnded || !FQueue.empty(); });
            // The wait ends with an empty queue only once FEnded is set, so blocks queued before
            // the end are still hashed.
            if (FQueue.empty())
                break; // ended and drained
            block = std::move(FQueue.front());
            FQueue.pop_front();
            FQueued -= block.size();
        }
        FChanged.notify_all();
        // Hashing runs outside the lock, so the writer can queue the next block meanwhile.
        FSum.Feed(block.constData(), block.size());
    }
    FResult = FSum.Result();
}

QString ComputePackageChecksum(const QString& fileName, QString* error)
{
    TPackageChecksum sum;
    QString e;
    if (!readChunks(
            fileName,
            [&](const char* p, qsizetype n) {
                sum.Feed(p, n);
                return true;
            },
            e)) {
        if (error)
            *error = e;
        return QString();
    }
    return sum.Result();
}

QString StampPackageChecksum(const QString& fileName, QString* error)
{
    QString e;
    const QString sum = ComputePackageChecksum(fileName, &e);
    // A computed sum has 40 digits, so an empty text can only mean that reading failed.
    if (sum.isEmpty()) {
        if (error)
            *error = e;
        return QString();
    }
    return StampPackageChecksumValue(fileName, sum, error) ? sum : QString();
}

bool StampPackageChecksumValue(const QString& fileName, const QString& sum, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite)) {
        if (error)
            *error = cannotOpen(fileName, f);
        return false;
    }
    static const QRegularExpression rootTag(QStringLiteral("^<MAIN chsm=\"[^\"<>]{40}\">$"));
    // Nothing is written unless a complete root tag already stands at this place. Reading it moves
    // the file position, hence the second seek before the write.
    if (!f.seek(PackageRootTagOffset) || !rootTag.match(QString::fromLatin1(f.read(PackageRootTagLength))).hasMatch()) {
        if (error)
            *error =
                QStringLiteral("Файл не является пакетом обмена: нет корневого элемента MAIN на своём месте:\r\n%1")
                    .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    // The sum must have exactly 40 characters: only then is the new tag 54 bytes long, like the
    // one it replaces.
    const QByteArray tag = PackageRootTag(sum.toLatin1());
    // Flushing here brings a write error to light while it can still be reported.
    if (!f.seek(PackageRootTagOffset) || f.write(tag) != tag.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("Ошибка записи в файл:\r\n%1\r\n%2")
                         .arg(QDir::toNativeSeparators(fileName), f.errorString());
        return false;
    }
    return true;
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
    // Unlike stamping, this looks for the tag anywhere in the bytes read, so a package with
    // another layout can still show its sum.
    const qsizetype start = head.indexOf("<MAIN");
    const qsizetype end = start < 0 ? -1 : head.indexOf('>', start);
    if (end < 0) {
        error = QStringLiteral("Файл не является пакетом обмена: не найден корневой элемент MAIN.");
        return false;
    }
    // The blank required before the name keeps an attribute whose name merely ends in "chsm" from
    // matching. Either kind of quote is accepted.
    static const QRegularExpression attr(QStringLiteral("\\schsm\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = attr.match(QString::fromLatin1(head.mid(start, end - start + 1)));
    if (!m.hasMatch()) {
        error = QStringLiteral("В корневом элементе MAIN нет контрольной суммы (атрибута chsm).");
        return false;
    }
    // A null capture means that the double-quoted form did not take part in the match, so the
    // value is in the second group.
    checksum = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
    return true;
}
