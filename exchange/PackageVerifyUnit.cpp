/*
 * Checks an exchange package on disk and describes the outcome in a report for the user. An
 * archive is first unpacked into a temporary folder; then the byte layout, the checksum and the
 * XSD schema are checked in that order. A fault in layout or checksum is noted and the work goes
 * on, whereas an unusable archive, an unreadable header or an unknown protocol ends it, since the
 * later steps depend on them. The layout check reads the file as plain bytes and does not use an
 * XML parser, because line breaks and indentation are what it judges.
 */
#include "PackageVerifyUnit.h"

#include "ArchiveUnit.h"
#include "SecHashUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"
#include "XsdCheckUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

namespace {
// These are 45 bytes; with the CR LF after them the root tag starts at byte 47, the value of
// PackageRootTagOffset.
const QByteArray Declaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

// Messages from the other units may break their lines with CR LF, while the report is joined with
// a bare LF.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Decided by the first four bytes, not by the file's extension. A file that is shorter or cannot
// be opened counts as no archive and is left to the later checks to report.
bool isZip(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(4) == QByteArrayLiteral("PK\x03\x04");
}
} // namespace

bool CheckPackageLayout(const QString& fileName, QString& error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("не удалось открыть файл: ") + f.errorString();
        return false;
    }
    const QByteArray b = f.readAll();
    if (!b.startsWith(Declaration)) {
        error = QStringLiteral("файл не начинается с объявления ") + QString::fromLatin1(Declaration);
        return false;
    }
    if (b.mid(Declaration.size(), 2) != QByteArrayLiteral("\r\n")) {
        error = QStringLiteral("после объявления нет перевода строки CR LF");
        return false;
    }
    // 12 bytes up to the opening quote, 40 of checksum and 2 to close make the 54. Any 40
    // characters except quotes and angle brackets will do, so the "#" placeholder passes here; the
    // value itself is a matter for the checksum step.
    static const QRegularExpression rootTag(QStringLiteral("^<MAIN chsm=\"[^\"<>]{40}\">$"));
    if (!rootTag.match(QString::fromLatin1(b.mid(PackageRootTagOffset, PackageRootTagLength))).hasMatch()) {
        error = QStringLiteral("с байта 47 нет корневого тега <MAIN chsm=\"...\"> длиной 54 байта");
        return false;
    }
    // The next test would refuse this too; it comes first to give the more exact message.
    if (b.endsWith('\n') || b.endsWith('\r')) {
        error = QStringLiteral("файл заканчивается переводом строки");
        return false;
    }
    if (!b.endsWith(QByteArrayLiteral("\r\n</MAIN>"))) {
        error = QStringLiteral("файл не заканчивается закрывающим тегом </MAIN> в отдельной строке");
        return false;
    }

    // Tags as the writer puts them: every start tag, and the end tag of every
    // element with child elements, on a line of its own right after the
    // previous tag, CR LF before it and two spaces per level. Line breaks
    // inside values are left alone.
    QVector<bool> open; // per open element: has child elements
    qint64 lineNo = 1;
    qsizetype lastTagEnd = -1;
    for (qsizetype i = Declaration.size(); i < b.size(); ++i) {
        const char c = b.at(i);
        if (c == '\n')
            ++lineNo;
        if (c != '<')
            continue;
        const char k = i + 1 < b.size() ? b.at(i + 1) : '\0';
        // Comments, CDATA sections and processing instructions are refused after the declaration,
        // so from here on each "<" can be treated as the start of an element's tag.
        if (k == '?' || k == '!') {
            error = QStringLiteral("строка %1: лишняя разметка").arg(lineNo);
            return false;
        }
        const bool isEnd = k == '/';
        const qsizetype close = b.indexOf('>', i);
        if (close < 0) {
            error = QStringLiteral("строка %1: тег не закрыт").arg(lineNo);
            return false;
        }
        const bool selfClosing = b.at(close - 1) == '/';
        // Step back over the indentation to the line break. If the previous tag ends at byte 100
        // and CR, LF and two blanks follow, then i = 105, j = 102 and breakAt = 101; 101 - 1 is
        // the previous tag's end, and spaces = 105 - 1 - 102 = 2.
        qsizetype j = i - 1;
        while (j >= 0 && b.at(j) == ' ')
            --j;
        const bool lineStart = j >= 0 && b.at(j) == '\n';
        const bool crlf = lineStart && j >= 1 && b.at(j - 1) == '\r';
        const qsizetype breakAt = crlf ? j - 1 : j; // first byte of the line break
        const bool rightAfterTag = lineStart && breakAt - 1 == lastTagEnd;
        const qsizetype spaces = i - 1 - j;
        bool checkPlace = false;
        int level = open.size();
        if (isEnd) {
            if (open.isEmpty()) {
                error = QStringLiteral("строка %1: лишний закрывающий тег").arg(lineNo);
                return false;
            }
            // Only an element with children needs its end tag on a separate line; in <A>text</A>
            // the end tag stays behind the text. The level is taken after the removal, so the end
            // tag lines up with its start tag.
            checkPlace = open.takeLast();
            level = open.size();
        } else {
            // The root tag is exempt, its place being fixed by the test at byte 47. The level was
            // read before this element is added: a child of MAIN finds one open element and must
            // have two spaces.
            checkPlace = i != PackageRootTagOffset;
            if (!open.isEmpty())
                open.last() = true;
            if (!selfClosing)
                open.append(false);
        }
        if (checkPlace) {
            if (!lineStart) {
                error = QStringLiteral("строка %1: тег %2 не на отдельной строке")
                            .arg(lineNo)
                            .arg(QString::fromLatin1(b.mid(i, close - i + 1)));
                return false;
            }
            // The counter already stands on the tag's line, while the faulty break ends the line
            // before, hence lineNo - 1 in the message.
            if (!crlf) {
                error = QStringLiteral("строка %1: перевод строки без CR").arg(lineNo - 1);
                return false;
            }
            // An empty line is caught here as well, since the break before the tag then does not
            // touch the previous tag.
            if (!rightAfterTag) {
                error = QStringLiteral("строка %1: текст между тегами").arg(lineNo);
                return false;
            }
            if (spaces != 2 * level) {
                error = QStringLiteral("строка %1: неверный отступ").arg(lineNo);
                return false;
            }
        }
        // The jump to the closing bracket skips the bytes of the tag, so line breaks between
        // attributes are counted here to keep later line numbers right.
        lineNo += b.mid(i, close - i).count('\n');
        lastTagEnd = close;
        i = close;
    }
    if (!open.isEmpty()) {
        error = QStringLiteral("не закрыт элемент");
        return false;
    }
    return true;
}

bool VerifyPackage(const QString& path, const QString& templatesFolder, QString& report)
{
    QStringList lines;
    // Each return below goes through this, so the report is filled on early exits too.
    auto done = [&](bool ok) {
        report = lines.join(QLatin1Char('\n'));
        return ok;
    };
    if (!QFileInfo(path).isFile()) {
        lines << QStringLiteral("Не найден файл: ") + QDir::toNativeSeparators(path);
        return done(false);
    }

    QString package = path;
    // Must live until the function returns: its destructor removes the folder with the unpacked
    // package that all the checks read.
    QTemporaryDir scratch;
    if (isZip(path)) {
        QStringList names;
        QString error;
        if (!TArchive::List(path, names, error)) {
            lines << oneLine(error);
            return done(false);
        }
        QStringList xmlNames;
        for (const QString& n : names)
            if (n.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
                xmlNames << n;
        // With none or several XML files it would be unclear which one is the package. Members
        // with other extensions do not matter.
        if (xmlNames.size() != 1) {
            lines << QStringLiteral("Архив должен содержать ровно один XML-файл пакета, найдено: %1")
                         .arg(xmlNames.size());
            return done(false);
        }
        QStringList extracted;
        if (!scratch.isValid() || !TArchive::ExtractFlat(path, scratch.path(), error, &extracted)) {
            // If the temporary folder could not be made, extraction is not tried and there may be
            // no error text, so a general message stands in.
            lines << oneLine(error.isEmpty() ? QStringLiteral("Не удалось распаковать архив") : error);
            return done(false);
        }
        // The file is looked for directly in the temporary folder, so the member's path is cut at
        // both kinds of separator: "out/a.xml" becomes "a.xml".
        const QString member = xmlNames.first().section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
        package = scratch.path() + QLatin1Char('/') + member;
        lines << QStringLiteral("Архив: %1, пакет: %2").arg(QFileInfo(path).fileName(), member);
    } else {
        lines << QStringLiteral("Пакет: %1").arg(QFileInfo(path).fileName());
    }

    bool ok = true;
    QString error;
    if (CheckPackageLayout(package, error)) {
        lines << QStringLiteral("Разметка: в порядке");
    } else {
        lines << QStringLiteral("Разметка: ошибка: ") + error;
        ok = false;
    }

    if (VerifyChecksum(package, error)) {
        QString sum;
        // Read only to show the sum in the report; the verdict has already been given by
        // VerifyChecksum.
        ReadPackageChecksumAttribute(package, sum, error);
        lines << QStringLiteral("Контрольная сумма: в порядке (%1)").arg(sum);
    } else {
        lines << QStringLiteral("Контрольная сумма: ошибка: ") + oneLine(error);
        ok = false;
    }

    TSXmlDloReader reader;
    // The sum already has its line above, so the reader is told to leave it out, and a package
    // with a wrong sum still gets its schema checked.
    reader.SetCheckChecksum(false);
    reader.SetFileName(package);
    if (!reader.Open()) {
        lines << QStringLiteral("Схема: ошибка: ") + oneLine(reader.LastError());
        return done(false);
    }
    // The header names the protocol, and the protocol selects the schema; without either there is
    // nothing to validate against.
    const QString protocol = reader.Header.PROTOCOL;
    const QString xsd = ProtocolXsdPath(protocol, templatesFolder);
    if (xsd.isEmpty()) {
        lines << QStringLiteral("Схема: ошибка: протокол \"%1\" отсутствует в таблице протоколов, XSD-схемы нет")
                     .arg(protocol);
        return done(false);
    }
    if (ValidateAgainstXsd(package, xsd, error)) {
        lines << QStringLiteral("Схема %1 (протокол %2): в порядке").arg(QFileInfo(xsd).fileName(), protocol);
    } else {
        lines << QStringLiteral("Схема %1 (протокол %2): Не пройдена проверка по XSD-схеме!\n")
                         .arg(QFileInfo(xsd).fileName(), protocol) +
                     oneLine(error);
        ok = false;
    }
    return done(ok);
}
