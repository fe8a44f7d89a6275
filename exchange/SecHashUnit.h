#pragma once
// SHA-1 digests and the checksum of exchange packages.
//
// The package checksum covers the text between the root start tag and the
// root end tag with every byte of value 0x20 and below dropped (blanks and
// line breaks), so re-indenting a package leaves it unchanged. It is stamped
// into the chsm attribute of the root start tag, at byte 47 of the file.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

class ESecHashException : public std::runtime_error {
public:
    explicit ESecHashException(const QString& text) : std::runtime_error(text.toStdString()), FText(text) {}
    QString Text() const { return FText; }

private:
    QString FText;
};

// The five 32-bit words of a SHA-1 digest, first to last.
using TSecDigest = std::array<quint32, 5>;

class TSecHash {
public:
    TSecHash();
    void AddData(const char* data, qsizetype size);
    void AddData(const QByteArray& data) { AddData(data.constData(), data.size()); }
    TSecDigest Result() const;

    // SHA-1 of the whole file. A file that cannot be opened raises
    // ESecHashException "File not found !".
    static TSecDigest HashFile(const QString& fileName);
    static TSecDigest HashData(const QByteArray& data);
    // The five words as 40 upper-case hexadecimal digits.
    static QString DigestText(const TSecDigest& digest);

private:
    QCryptographicHash FHash;
};

// Picks the checksum content out of package bytes handed to it piece by
// piece (a file read in chunks, or the writer's output as it goes): after
// the first ">" that follows the first "<MAIN", up to the first "</MAIN",
// bytes above 0x20 only. A partly matched tag is carried from one piece to
// the next. The sink gets runs of kept bytes: sink(const char*, qsizetype).
class TChecksumContentScanner {
public:
    template <typename Sink>
    void Feed(const char* p, qsizetype n, Sink&& sink);
    // The bytes ended: a partly matched "</MAIN" left over is content.
    template <typename Sink>
    void End(Sink&& sink)
    {
        if (FState == Content && FMatched > 0)
            sink(RootClose, FMatched);
        FMatched = 0;
    }
    // The end tag has been met: nothing more is content.
    bool Done() const { return FState == Finished; }

private:
    static constexpr const char RootOpen[] = "<MAIN";
    static constexpr const char RootClose[] = "</MAIN";
    enum { SeekRoot, SeekTagEnd, Content, Finished } FState = SeekRoot;
    int FMatched = 0;
};

// The package checksum computed incrementally from the package bytes in
// file order (the writer feeds what it writes, so the file is not read again).
class TPackageChecksum {
public:
    TPackageChecksum();
    void Feed(const char* data, qsizetype size);
    void Feed(const QByteArray& data) { Feed(data.constData(), data.size()); }
    // 40 upper-case hexadecimal digits of everything fed so far.
    QString Result();

private:
    void Keep(const char* p, qsizetype n);
    TChecksumContentScanner FScanner;
    TSecHash FHash;
    QByteArray FPending; // kept bytes not yet hashed (hashed in large blocks)
    qsizetype FPendingSize = 0;
};

// The same checksum taken on a thread of its own: Feed hands over a copy of
// each block (waiting while a few hundred kilobytes are queued), Result
// waits for the last one. For a writer whose own thread has other work.
class TPackageChecksumBeside {
public:
    TPackageChecksumBeside();
    ~TPackageChecksumBeside();
    TPackageChecksumBeside(const TPackageChecksumBeside&) = delete;
    TPackageChecksumBeside& operator=(const TPackageChecksumBeside&) = delete;
    void Feed(const char* data, qsizetype size);
    QString Result();

private:
    void Run();
    static constexpr qsizetype kMaxQueued = 512 * 1024;
    TPackageChecksum FSum;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<QByteArray> FQueue;
    qsizetype FQueued = 0;
    bool FEnded = false;
    QString FResult;
    std::thread FThread; // last: started in the constructor's body
};

template <typename Sink>
void TChecksumContentScanner::Feed(const char* p, qsizetype n, Sink&& sink)
{
    qsizetype runStart = -1; // start of a run of kept bytes in this piece
    auto flushRun = [&](qsizetype end) {
        if (runStart >= 0 && end > runStart)
            sink(p + runStart, end - runStart);
        runStart = -1;
    };
    for (qsizetype i = 0; i < n && FState != Finished; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        switch (FState) {
        case SeekRoot:
            if (b == static_cast<unsigned char>(RootOpen[FMatched])) {
                if (++FMatched == 5) {
                    FState = SeekTagEnd;
                    FMatched = 0;
                }
            } else {
                FMatched = b == '<' ? 1 : 0;
            }
            break;
        case SeekTagEnd:
            if (b == '>')
                FState = Content;
            break;
        case Content:
            if (FMatched == 0 && b != '<') {
                // The common case in one go: kept bytes up to a blank or a
                // "<", or blanks up to anything else.
                qsizetype j = i + 1;
                if (b > 0x20) {
                    if (runStart < 0)
                        runStart = i;
                    while (j<n&& static_cast<unsigned char>(p[j])> 0x20 && p[j] != '<')
                        ++j;
                } else {
                    flushRun(i);
                    while (j < n && static_cast<unsigned char>(p[j]) <= 0x20)
                        ++j;
                }
                i = j - 1;
                break;
            }
            if (b == static_cast<unsigned char>(RootClose[FMatched])) {
                // Held back until it is clear whether "</MAIN" follows.
                flushRun(i);
                if (++FMatched == 6)
                    FState = Finished;
                break;
            }
            if (FMatched > 0) {
                sink(RootClose, FMatched);
                FMatched = 0;
                if (b == '<') {
                    FMatched = 1;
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
        case Finished: break;
        }
    }
    if (FState == Content)
        flushRun(n);
}

// The offset and length of the root start tag holding the checksum.
constexpr int PackageRootTagOffset = 47;
constexpr int PackageRootTagLength = 54;
// "<MAIN chsm=\"" + 40 characters + "\">"
QByteArray PackageRootTag(const QByteArray& checksum);
// 40 "#": the placeholder while the package is being written.
QString PackageChecksumPlaceholder();

// The bytes the checksum covers, in file order (for tests and diagnostics;
// the checksum itself is computed while reading, without keeping them).
bool ExtractChecksumContent(const QString& fileName, QByteArray& content, QString& error);
// 40 upper-case hexadecimal digits; empty when the file cannot be read.
QString ComputePackageChecksum(const QString& fileName, QString* error = nullptr);
// Computes the checksum and writes the root start tag holding it at byte 47.
// Refuses (empty result) a file that has no placeholder-sized root tag there,
// so that no other byte of the file is ever overwritten.
QString StampPackageChecksum(const QString& fileName, QString* error = nullptr);
// The same with a checksum already computed from the file's bytes.
bool StampPackageChecksumValue(const QString& fileName, const QString& checksum, QString* error = nullptr);
// The chsm attribute of the root start tag, wherever the tag stands.
bool ReadPackageChecksumAttribute(const QString& fileName, QString& checksum, QString& error);
