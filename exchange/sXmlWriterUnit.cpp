/*
 * Builds indented XML text, encodes it to Windows-1251 and gathers the bytes in FBuffer, which
 * goes to a temporary file in blocks of at least FlushSize, with a last smaller one at closing.
 * Tag and text calls end in Append; Flush shows each block to Written and then writes it. Closing
 * has two steps, CloseTemp and then CommitTemp, which renames the temporary file over the target.
 * The first error is kept in FError and makes the commit delete the temporary file instead.
 */
#include "sXmlWriterUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QVector>

#include <cstdio>

TSXmlWriter::TSXmlWriter(const QString& fileName) : FFileName(fileName)
{
    const QFileInfo fi(fileName);
    // A unique name in the target's folder, so that the final rename stays
    // on one file system.
    QTemporaryFile probe(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    // The probe only reserves a unique name; it is destroyed when the constructor returns, and
    // with auto-removal on it would take the file FFile is writing with it.
    probe.setAutoRemove(false);
    // After a failure here FFile stays null: appends do nothing, and CloseFile returns false
    // because the error is set.
    if (!probe.open()) {
        SetError(QStringLiteral("Не удалось создать файл:\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(fileName), probe.errorString()));
        return;
    }
    FTempName = probe.fileName();
    // The temporary file is private; the package gets the usual permissions.
    probe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
    probe.close();
    FFile = new QFile(FTempName);
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        SetError(QStringLiteral("Не удалось создать файл:\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(fileName), FFile->errorString()));
        delete FFile;
        FFile = nullptr;
        QFile::remove(FTempName);
        FTempName.clear();
        return;
    }
    FBuffer.reserve(FlushSize + 4096);
}

TSXmlWriter::~TSXmlWriter()
{
    // Destroying a writer commits what it has written unless Discard ran before. A derived part is
    // already gone at this point, so a flush from here reaches the base Written; a subclass that
    // needs the last block must close the file earlier.
    CloseFile();
}

QByteArray TSXmlWriter::EncodeText(const QString& text)
{
    // Windows-1251 is a single-byte code page: the table of its upper half is
    // taken once from the code page's decoder. A character the code page
    // lacks becomes "?", as a Windows program writes it.
    static const QVector<uchar> table = [] {
        // Indexed by UTF-16 unit, 0 meaning "not in the code page"; for example U+0416 holds 0xC6.
        // Zero is free for this because units below 0x80 never reach the table.
        QVector<uchar> t(0x10000, 0);
        QStringDecoder d("windows-1251");
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char c = char(b);
            const QString u = d.decode(QByteArrayView(&c, 1));
            if (u.size() == 1 && u.at(0) != QChar(0xFFFD) && u.at(0).unicode() >= 0x80)
                t[u.at(0).unicode()] = uchar(b);
        }
        return t;
    }();
    // Each UTF-16 unit gives at most one byte, so the text's size is enough. A surrogate pair
    // gives one "?" for two units, which is why the array is cut to n at the end.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            p[n++] = char(u);
        } else if (const uchar b = table.at(u)) {
            p[n++] = char(b);
        } else {
            p[n++] = '?';
            // One "?" for a character outside the basic plane.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
        }
    }
    out.truncate(n);
    return out;
}

QString TSXmlWriter::Escape(const QString& text)
{
    static const QString specials = QStringLiteral("&<>\"'");
    bool any = false;
    for (const QChar c : text)
        if (specials.contains(c)) {
            any = true;
            break;
        }
    if (!any)
        return text;
    QString s = text;
    // The ampersand goes first: replaced later, it would also hit the escapes just made and turn
    // "&lt;" into "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

void TSXmlWriter::SetError(const QString& text)
{
    // Later errors are usually consequences of the first, so the first one is the one reported.
    if (FError.isEmpty())
        FError = text;
}

void TSXmlWriter::Append(const QByteArray& bytes)
{
    if (!FFile)
        return;
    FBuffer.append(bytes);
    if (FBuffer.size() >= FlushSize)
        Flush();
}

bool TSXmlWriter::Flush()
{
    // With nothing buffered the result just tells whether the file is open.
    if (!FFile || FBuffer.isEmpty())
        return FFile != nullptr;
    // Written sees the block before the write is tried, so a block that then fails has already
    // been reported to it.
    Written(FBuffer.constData(), FBuffer.size());
    const qint64 n = FFile->write(FBuffer);
    if (n != FBuffer.size()) {
        SetError(QStringLiteral("Ошибка записи в файл:\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(FFileName), FFile->errorString()));
        // The block is dropped, not retried; the error that was set keeps the incomplete file from
        // being moved into place.
        FBuffer.clear();
        return false;
    }
    FBuffer.clear();
    return true;
}

void TSXmlWriter::WriteRaw(const QString& text)
{
    Append(EncodeText(text));
}

void TSXmlWriter::WriteEscaped(const QString& text)
{
    Append(EncodeText(Escape(text)));
}

void TSXmlWriter::OpenTag(const QString& tagText)
{
    QByteArray b;
    b.reserve(2 + 2 * FDepth + tagText.size() + 2);
    b.append("\r\n");
    // At depth 2 the tag starts after CR LF and four spaces, and its content is then at depth 3.
    b.append(2 * FDepth, ' ');
    b.append('<');
    b.append(EncodeText(tagText));
    b.append('>');
    Append(b);
    ++FDepth;
}

void TSXmlWriter::CloseTag(const QString& name, bool newLine)
{
    // Lowered before indenting, so the end tag lines up with its start tag; qMax keeps an
    // unmatched end tag from asking for a negative number of spaces.
    --FDepth;
    QByteArray b;
    if (newLine) {
        b.append("\r\n");
        b.append(2 * qMax(0, FDepth), ' ');
    }
    b.append("</");
    b.append(EncodeText(name));
    b.append('>');
    Append(b);
}

void TSXmlWriter::WriteElement(const QString& name, const QString& value, bool newLineBeforeEnd, bool writeEmpty)
{
    if (value.isEmpty() && !writeEmpty)
        return;
    OpenTag(name);
    WriteEscaped(value);
    CloseTag(name, newLineBeforeEnd);
}

bool TSXmlWriter::CloseTemp()
{
    if (!FFile)
        return false;
    // Two buffers are emptied in turn, FBuffer into QFile and QFile into the system, so that a
    // late failure such as a full disk is recorded before the commit decides.
    Flush();
    if (!FFile->flush())
        SetError(QStringLiteral("Ошибка записи в файл:\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(FFileName), FFile->errorString()));
    FFile->close();
    delete FFile;
    FFile = nullptr;
    // Set even after an error, because CommitTemp is also what removes a failed temporary file.
    FTempPending = true;
    return !HasError();
}

bool TSXmlWriter::CommitTemp()
{
    if (!FTempPending)
        return false;
    FTempPending = false;
    if (HasError()) {
        QFile::remove(FTempName);
        return false;
    }
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(FTempName).constData(), QFile::encodeName(FFileName).constData()) != 0) {
        SetError(QStringLiteral("Не удалось записать файл:\r\n%1").arg(QDir::toNativeSeparators(FFileName)));
        QFile::remove(FTempName);
        return false;
    }
    return true;
}

void TSXmlWriter::Discard()
{
    if (FFile) {
        FFile->close();
        delete FFile;
        FFile = nullptr;
    }
    FBuffer.clear();
    // FTempName is kept after a successful commit, but the file no longer exists under that name,
    // so a late Discard removes nothing.
    if (!FTempName.isEmpty() && (FTempPending || QFile::exists(FTempName)))
        QFile::remove(FTempName);
    FTempPending = false;
}

bool TSXmlWriter::CloseFile()
{
    // The result of CloseTemp can be ignored: its errors stay in FError, which CommitTemp checks.
    // A repeated call finds neither an open nor a pending file and only reports whether an error
    // was recorded.
    if (FFile)
        CloseTemp();
    if (FTempPending)
        return CommitTemp();
    return !HasError();
}
