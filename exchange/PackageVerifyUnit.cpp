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

namespace {
const QByteArray Declaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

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
    const QByteArray head = f.read(PackageRootTagOffset + PackageRootTagLength);
    if (!head.startsWith(Declaration)) {
        error = QStringLiteral("файл не начинается с объявления ") + QString::fromLatin1(Declaration);
        return false;
    }
    if (head.mid(Declaration.size(), 2) != QByteArrayLiteral("\r\n")) {
        error = QStringLiteral("после объявления нет перевода строки CR LF");
        return false;
    }
    static const QRegularExpression rootTag(QStringLiteral("^<MAIN chsm=\"[^\"<>]{40}\">$"));
    if (!rootTag.match(QString::fromLatin1(head.mid(PackageRootTagOffset))).hasMatch()) {
        error = QStringLiteral("с байта 47 нет корневого тега <MAIN chsm=\"...\"> длиной 54 байта");
        return false;
    }
    // Line by line: CR LF breaks only, an indentation of whole levels before a tag.
    f.seek(0);
    qint64 lineNo = 0;
    QByteArray line;
    QByteArray last;
    while (!f.atEnd()) {
        line = f.readLine();
        ++lineNo;
        const bool hasLf = line.endsWith('\n');
        QByteArray body = line;
        if (hasLf) {
            body.chop(1);
            if (!body.endsWith('\r')) {
                error = QStringLiteral("строка %1: перевод строки без CR").arg(lineNo);
                return false;
            }
            body.chop(1);
        }
        if (body.contains('\r')) {
            error = QStringLiteral("строка %1: символ CR внутри строки").arg(lineNo);
            return false;
        }
        if (lineNo > 1) {
            qsizetype spaces = 0;
            while (spaces < body.size() && body.at(spaces) == ' ')
                ++spaces;
            if (spaces % 2 != 0 || spaces >= body.size() || body.at(spaces) != '<') {
                error = QStringLiteral("строка %1: неверный отступ").arg(lineNo);
                return false;
            }
        }
        if (!hasLf)
            last = body;
    }
    if (line.endsWith('\n')) {
        error = QStringLiteral("файл заканчивается переводом строки");
        return false;
    }
    if (last != QByteArrayLiteral("</MAIN>")) {
        error = QStringLiteral("файл не заканчивается закрывающим тегом </MAIN> в отдельной строке");
        return false;
    }
    return true;
}

bool VerifyPackage(const QString& path, const QString& templatesFolder, QString& report)
{
    QStringList lines;
    auto done = [&](bool ok) {
        report = lines.join(QLatin1Char('\n'));
        return ok;
    };
    if (!QFileInfo(path).isFile()) {
        lines << QStringLiteral("Не найден файл: ") + QDir::toNativeSeparators(path);
        return done(false);
    }

    QString package = path;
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
        if (xmlNames.size() != 1) {
            lines << QStringLiteral("Архив должен содержать ровно один XML-файл пакета, найдено: %1")
                         .arg(xmlNames.size());
            return done(false);
        }
        QStringList extracted;
        if (!scratch.isValid() || !TArchive::ExtractFlat(path, scratch.path(), error, &extracted)) {
            lines << oneLine(error.isEmpty() ? QStringLiteral("Не удалось распаковать архив") : error);
            return done(false);
        }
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
        ReadPackageChecksumAttribute(package, sum, error);
        lines << QStringLiteral("Контрольная сумма: в порядке (%1)").arg(sum);
    } else {
        lines << QStringLiteral("Контрольная сумма: ошибка: ") + oneLine(error);
        ok = false;
    }

    TSXmlDloReader reader;
    reader.SetCheckChecksum(false);
    reader.SetFileName(package);
    if (!reader.Open()) {
        lines << QStringLiteral("Схема: ошибка: ") + oneLine(reader.LastError());
        return done(false);
    }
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
