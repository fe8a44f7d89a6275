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
#include <stdexcept>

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
// The chsm attribute of the root start tag, wherever the tag stands.
bool ReadPackageChecksumAttribute(const QString& fileName, QString& checksum, QString& error);
