#include "sXmlWriterUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {
constexpr int FlushSize = 64 * 1024;

QStringEncoder& encoder()
{
    static QStringEncoder e("windows-1251");
    return e;
}
} // namespace

TSXmlWriter::TSXmlWriter(const QString& fileName) : FFileName(fileName)
{
    const QFileInfo fi(fileName);
    // A unique name in the target's folder, so that the final rename stays
    // on one file system.
    QTemporaryFile probe(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
        SetError(QStringLiteral("Не удалось создать файл:\r\n%1\r\n%2").arg(QDir::toNativeSeparators(fileName),
                                                                             probe.errorString()));
        return;
    }
    FTempName = probe.fileName();
    // The temporary file is private; the package gets the usual permissions.
    probe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
    probe.close();
    FFile = new QFile(FTempName);
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        SetError(QStringLiteral("Не удалось создать файл:\r\n%1\r\n%2").arg(QDir::toNativeSeparators(fileName),
                                                                             FFile->errorString()));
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
    CloseFile();
}

QByteArray TSXmlWriter::EncodeText(const QString& text)
{
    QStringEncoder& e = encoder();
    QByteArray out = e.encode(text);
    if (!e.hasError())
        return out;
    // Slow path: one character at a time, "?" for what the code page lacks.
    e.resetState();
    out.clear();
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QByteArray one = e.encode(QStringView(text).mid(i, len));
        if (e.hasError() || one.isEmpty()) {
            out.append('?');
            e.resetState();
        } else {
            out.append(one);
        }
        i += len - 1;
    }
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
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

void TSXmlWriter::SetError(const QString& text)
{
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
    if (!FFile || FBuffer.isEmpty())
        return FFile != nullptr;
    const qint64 n = FFile->write(FBuffer);
    if (n != FBuffer.size()) {
        SetError(QStringLiteral("Ошибка записи в файл:\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(FFileName), FFile->errorString()));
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
    b.append(2 * FDepth, ' ');
    b.append('<');
    b.append(EncodeText(tagText));
    b.append('>');
    Append(b);
    ++FDepth;
}

void TSXmlWriter::CloseTag(const QString& name, bool newLine)
{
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
    Flush();
    if (!FFile->flush())
        SetError(QStringLiteral("Ошибка записи в файл:\r\n%1\r\n%2")
                     .arg(QDir::toNativeSeparators(FFileName), FFile->errorString()));
    FFile->close();
    delete FFile;
    FFile = nullptr;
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
    if (!FTempName.isEmpty() && (FTempPending || QFile::exists(FTempName)))
        QFile::remove(FTempName);
    FTempPending = false;
}

bool TSXmlWriter::CloseFile()
{
    if (FFile)
        CloseTemp();
    if (FTempPending)
        return CommitTemp();
    return !HasError();
}
