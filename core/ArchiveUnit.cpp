#include "ArchiveUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

namespace {
QString archiveError(struct archive* a)
{
    const char* e = archive_error_string(a);
    return e ? QString::fromLocal8Bit(e) : QString();
}

struct TReader {
    struct archive* A = nullptr;
    TReader()
    {
        A = archive_read_new();
        archive_read_support_format_zip(A);
        archive_read_support_format_rar(A);
        archive_read_support_format_rar5(A);
        archive_read_support_filter_all(A);
    }
    ~TReader()
    {
        if (A)
            archive_read_free(A);
    }
};

QString entryName(struct archive_entry* e)
{
    if (const char* u = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(u);
    const char* p = archive_entry_pathname(e);
    if (!p)
        return QString();
    const QByteArray raw(p);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString s = utf8.decode(raw);
    if (!utf8.hasError())
        return s;
    QStringDecoder dos("IBM866");
    return dos.isValid() ? dos.decode(raw) : QString::fromLatin1(raw);
}

bool unsafeName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return true;
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':'))
        return true;
    for (const QString& part : n.split(QLatin1Char('/')))
        if (part == QStringLiteral(".."))
            return true;
    return false;
}

QString baseName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.section(QLatin1Char('/'), -1);
}

const QString kOpenFailed = QStringLiteral("Не удалось открыть архив:\r\n");
} // namespace

bool TArchive::IsUsable(QString& error)
{
    error.clear();
    struct archive* w = archive_write_new();
    const bool zipOk = w && archive_write_set_format_zip(w) == ARCHIVE_OK;
    if (w)
        archive_write_free(w);
    TReader r;
    if (!zipOk || !r.A) {
        error = QStringLiteral("Библиотека архивов недоступна.");
        return false;
    }
    return true;
}

bool TArchive::CreateZip(const QString& archivePath, const QString& filePath, QString& error)
{
    error.clear();
    QFile in(filePath);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть файл для архивации:\r\n") + filePath;
        return false;
    }
    const QString part = archivePath + QStringLiteral(".part");
    QFile::remove(part);
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    bool ok = archive_write_open_filename(a, QFile::encodeName(part).constData()) == ARCHIVE_OK;
    if (ok) {
        struct archive_entry* e = archive_entry_new();
        const QByteArray name = QFileInfo(filePath).fileName().toUtf8();
        archive_entry_set_pathname_utf8(e, name.constData());
        archive_entry_set_size(e, in.size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_mtime(e, QFileInfo(filePath).lastModified().toSecsSinceEpoch(), 0);
        ok = archive_write_header(a, e) == ARCHIVE_OK;
        archive_entry_free(e);
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (archive_write_data(a, chunk.constData(), size_t(chunk.size())) != chunk.size())
                ok = false;
        }
    }
    if (!ok)
        error = QStringLiteral("Не удалось создать архив:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(a);
    if (archive_write_close(a) != ARCHIVE_OK && ok) {
        ok = false;
        error = QStringLiteral("Не удалось создать архив:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(a);
    }
    archive_write_free(a);
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(archivePath);
    if (!QFile::rename(part, archivePath)) {
        QFile::remove(part);
        error = QStringLiteral("Не удалось создать архив:\r\n") + archivePath;
        return false;
    }
    return true;
}

bool TArchive::List(const QString& archivePath, QStringList& names, QString& error)
{
    names.clear();
    error.clear();
    TReader r;
    if (archive_read_open_filename(r.A, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
        error = kOpenFailed + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
        return false;
    }
    struct archive_entry* e = nullptr;
    int rc;
    while ((rc = archive_read_next_header(r.A, &e)) == ARCHIVE_OK) {
        if (archive_entry_filetype(e) == AE_IFREG)
            names.append(entryName(e));
        archive_read_data_skip(r.A);
    }
    if (rc != ARCHIVE_EOF) {
        error = QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
        return false;
    }
    return true;
}

bool TArchive::ExtractFlat(const QString& archivePath, const QString& folder, QString& error, QStringList* extracted)
{
    error.clear();
    if (extracted)
        extracted->clear();
    if (!QFileInfo(archivePath).isFile()) {
        error = QStringLiteral("Не найден файл архива:\r\n") + archivePath;
        return false;
    }
    // First pass: judge every entry before anything is written.
    {
        TReader r;
        if (archive_read_open_filename(r.A, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
            error = kOpenFailed + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
            return false;
        }
        QSet<QString> seen;
        struct archive_entry* e = nullptr;
        int rc;
        while ((rc = archive_read_next_header(r.A, &e)) == ARCHIVE_OK) {
            const QString name = entryName(e);
            const auto type = archive_entry_filetype(e);
            if (unsafeName(name)) {
                error = QStringLiteral("Архив содержит недопустимое имя файла:\r\n") + name;
                return false;
            }
            if (type == AE_IFLNK || archive_entry_hardlink(e) || archive_entry_symlink(e)) {
                error = QStringLiteral("Архив содержит ссылку вместо файла:\r\n") + name;
                return false;
            }
            if (type == AE_IFDIR) {
                archive_read_data_skip(r.A);
                continue;
            }
            if (type != AE_IFREG) {
                error = QStringLiteral("Архив содержит недопустимый элемент:\r\n") + name;
                return false;
            }
            if (archive_entry_size_is_set(e) && archive_entry_size(e) > MaxEntrySize) {
                error = QStringLiteral("Файл в архиве слишком велик:\r\n") + name;
                return false;
            }
            const QString base = baseName(name);
            if (base.isEmpty() || base == QStringLiteral(".")) {
                error = QStringLiteral("Архив содержит недопустимое имя файла:\r\n") + name;
                return false;
            }
            if (seen.contains(base.toUpper())) {
                error = QStringLiteral("Архив содержит два файла с одинаковым именем:\r\n") + base;
                return false;
            }
            seen.insert(base.toUpper());
            archive_read_data_skip(r.A);
        }
        if (rc != ARCHIVE_EOF) {
            error = QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
            return false;
        }
    }
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Не удалось создать папку:\r\n") + folder;
        return false;
    }
    // Second pass: write the files.
    TReader r;
    if (archive_read_open_filename(r.A, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
        error = kOpenFailed + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
        return false;
    }
    QStringList written;
    auto fail = [&](const QString& text) {
        error = text;
        for (const QString& f : written)
            QFile::remove(f);
        if (extracted)
            extracted->clear();
        return false;
    };
    struct archive_entry* e = nullptr;
    int rc;
    while ((rc = archive_read_next_header(r.A, &e)) == ARCHIVE_OK) {
        if (archive_entry_filetype(e) != AE_IFREG) {
            archive_read_data_skip(r.A);
            continue;
        }
        const QString name = entryName(e);
        const QString target = QDir(folder).filePath(baseName(name));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("Не удалось записать файл:\r\n") + target);
        written.append(target);
        qint64 total = 0;
        char buf[1 << 16];
        la_ssize_t n;
        while ((n = archive_read_data(r.A, buf, sizeof buf)) > 0) {
            total += n;
            if (total > MaxEntrySize)
                return fail(QStringLiteral("Файл в архиве слишком велик:\r\n") + name);
            if (out.write(buf, n) != n)
                return fail(QStringLiteral("Не удалось записать файл:\r\n") + target);
        }
        if (n < 0)
            return fail(QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") +
                        archiveError(r.A));
        out.close();
        if (extracted)
            extracted->append(target);
    }
    if (rc != ARCHIVE_EOF)
        return fail(QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(r.A));
    return true;
}
