/*
 * Builds one-member zips, lists entry names and unpacks zip or rar archives into a single flat
 * folder, all through libarchive. Extraction reads the archive twice: the first pass judges names,
 * types and real unpacked sizes without writing, and the second writes the files with the measured
 * total as its ceiling. The limits sit in one shared static object, which ExtractFlat copies near
 * its start so that both passes use the same values. The public operations clear the error text on
 * entry and report failure by returning false with a message in it.
 */
#include "ArchiveUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

namespace {
// The text belongs to the archive handle, so it must be fetched before the handle is freed. With
// no text recorded the result is a null QString, and the caller's message simply ends there.
QString archiveError(struct archive* a)
{
    const char* e = archive_error_string(a);
    return e ? QString::fromLocal8Bit(e) : QString();
}

// Owns a read handle for the length of a scope, so the early returns in List and ExtractFlat need
// no cleanup of their own. Formats and filters have to be enabled before the archive is opened,
// which is why the constructor does it.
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

// Tries the encodings from the most to the least certain: libarchive's own UTF-8 form, the raw
// bytes as UTF-8, then the DOS Cyrillic page. A lone byte 0x80, for example, is not valid UTF-8
// and becomes the Cyrillic capital A under IBM866. An entry without a name gives a null string,
// which unsafeName refuses.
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
    // Qt may lack a converter for this code page; Latin-1 then maps each byte to one character, so
    // decoding cannot fail.
    QStringDecoder dos("IBM866");
    return dos.isValid() ? dos.decode(raw) : QString::fromLatin1(raw);
}

// Judges the stored name with backslashes turned into slashes, so both separator styles meet the
// same tests. An empty name counts as unsafe too.
bool unsafeName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return true;
    // Catches drive forms such as "C:\a.dbf" and also "C:a.dbf", which has no slash after the
    // colon.
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':'))
        return true;
    // Whole path parts are compared, so "a/../b" is refused while "a..b" passes.
    for (const QString& part : n.split(QLatin1Char('/')))
        if (part == QStringLiteral(".."))
            return true;
    return false;
}

// Keeps what follows the last separator: "region\STREET.DBF" gives "STREET.DBF", and a name ending
// in a slash gives an empty string, which the first pass of ExtractFlat refuses for files.
QString baseName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.section(QLatin1Char('/'), -1);
}

const QString kOpenFailed = QStringLiteral("Не удалось открыть архив:\r\n");

// Rounds up to whole units of 1,048,576 bytes: 1 byte shows as 1, 1,048,577 bytes as 2, and an
// exact 536,870,912 as 512.
QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + QStringLiteral(" МБ");
}

QString tooLarge(const QString& name, qint64 limit)
{
    return QStringLiteral("Файл в архиве слишком велик:\r\n") + name +
           QStringLiteral("\r\nПосле распаковки он больше ") + megabytes(limit) +
           QStringLiteral(" (самый большой справочник или пакет во много раз меньше).");
}

QString tooLargeArchive(const QString& archive, qint64 limit)
{
    return QStringLiteral("Архив распаковывается в слишком большой объём:\r\n") + QDir::toNativeSeparators(archive) +
           QStringLiteral("\r\nВсе файлы архива вместе больше ") + megabytes(limit) + QStringLiteral(".");
}

QString tooDense(const QString& name, int ratio)
{
    return QStringLiteral("Файл в архиве сжат неправдоподобно сильно (более чем в ") + QString::number(ratio) +
           QStringLiteral(" раз):\r\n") + name + QStringLiteral("\r\nАрхив повреждён или составлен злонамеренно.");
}
} // namespace

TExtractLimits& TArchive::Limits()
{
    // Built on the first call and handed out by reference, so a change made by a caller applies to
    // extractions started later.
    static TExtractLimits limits;
    return limits;
}

bool TArchive::IsUsable(QString& error)
{
    error.clear();
    // Nothing is opened or written here: selecting the zip format on a bare write handle is enough
    // to learn whether the library supports it.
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
    // The temporary file lies beside the final one, so the closing rename stays within one folder.
    // A leftover from an interrupted run is removed first.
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
        // The zip header is written before the data, so the size has to be known here; the loop
        // below then feeds the content in pieces of at most 1 MiB.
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
    // The message is taken before the close below, which could replace the handle's error text.
    if (!ok)
        error =
            QStringLiteral("Не удалось создать архив:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(a);
    // Closing writes the zip's central directory, so it can fail after every data write has
    // succeeded. It runs even when ok is already false, but its result is then ignored and the
    // first message stays.
    if (archive_write_close(a) != ARCHIVE_OK && ok) {
        ok = false;
        error =
            QStringLiteral("Не удалось создать архив:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(a);
    }
    archive_write_free(a);
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old archive has to go first. This
    // point is reached only with a complete, closed temporary file.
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
    // Any code other than ARCHIVE_OK ends the loop, and only ARCHIVE_EOF counts as a normal end; a
    // header that yields ARCHIVE_WARN therefore makes the listing fail. The names gathered up to
    // then stay in the list.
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
    const TExtractLimits limits = Limits();
    // Used as a divisor in the ratio test, hence at least 1 even for an empty file.
    const qint64 archiveSize = qMax<qint64>(QFileInfo(archivePath).size(), 1);
    qint64 total = 0;
    {
        TReader r;
        if (archive_read_open_filename(r.A, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
            error = kOpenFailed + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
            return false;
        }
        QSet<QString> seen;
        QByteArray scratch(1 << 16, Qt::Uninitialized);
        struct archive_entry* e = nullptr;
        int rc;
        while ((rc = archive_read_next_header(r.A, &e)) == ARCHIVE_OK) {
            const QString name = entryName(e);
            const auto type = archive_entry_filetype(e);
            // Checked before the type, so a directory entry with a refused name also stops the
            // extraction.
            if (unsafeName(name)) {
                error = QStringLiteral("Архив содержит недопустимое имя файла:\r\n") + name;
                return false;
            }
            if (type == AE_IFLNK || archive_entry_hardlink(e) || archive_entry_symlink(e)) {
                error = QStringLiteral("Архив содержит ссылку вместо файла:\r\n") + name;
                return false;
            }
            // Directories leave before the base name is taken: theirs may end in a slash and would
            // come out empty.
            if (type == AE_IFDIR) {
                archive_read_data_skip(r.A);
                continue;
            }
            if (type != AE_IFREG) {
                error = QStringLiteral("Архив содержит недопустимый элемент:\r\n") + name;
                return false;
            }
            // The declared size is optional and only allows an early refusal; the read loop below
            // counts the bytes that really come out.
            if (archive_entry_size_is_set(e) && archive_entry_size(e) > limits.MaxEntrySize) {
                error = tooLarge(name, limits.MaxEntrySize);
                return false;
            }
            const QString base = baseName(name);
            if (base.isEmpty() || base == QStringLiteral(".")) {
                error = QStringLiteral("Архив содержит недопустимое имя файла:\r\n") + name;
                return false;
            }
            // Inner paths are dropped, so "a/Street.dbf" and "b/STREET.DBF" would land on one file
            // where the file system ignores case. Comparing in upper case refuses such a pair.
            if (seen.contains(base.toUpper())) {
                error = QStringLiteral("Архив содержит два файла с одинаковым именем:\r\n") + base;
                return false;
            }
            seen.insert(base.toUpper());
            // What the member really expands to, read through without writing.
            const la_int64_t packedBefore = archive_filter_bytes(r.A, -1);
            qint64 size = 0;
            la_ssize_t n;
            while ((n = archive_read_data(r.A, scratch.data(), size_t(scratch.size()))) > 0) {
                size += n;
                total += n;
                if (size > limits.MaxEntrySize) {
                    error = tooLarge(name, limits.MaxEntrySize);
                    return false;
                }
                // The sum runs over all members: with the default limits three members of 400 MiB
                // each pass the 512 MiB test, but together reach 1200 MiB and are refused at 1024.
                if (total > limits.MaxTotalSize) {
                    error = tooLargeArchive(archivePath, limits.MaxTotalSize);
                    return false;
                }
                // The packed bytes are counted in read blocks: one block more
                // is allowed for.
                const qint64 packed = qMax<qint64>(archive_filter_bytes(r.A, -1) - packedBefore, 0) + (1 << 16);
                // Two ratios are judged, the member against its own packed bytes and everything so
                // far against the archive's size. At the default limit of 200, a 10,000-byte
                // archive that has yielded 3,000,000 bytes stands at 300 and is refused. Below
                // RatioFrom neither is judged, so small, very regular files pass.
                if ((size > limits.RatioFrom && size / packed > limits.MaxRatio) ||
                    (total > limits.RatioFrom && total / archiveSize > limits.MaxRatio)) {
                    error = tooDense(name, limits.MaxRatio);
                    return false;
                }
            }
            // A negative count is a read error, while 0 is the normal end of the member.
            if (n < 0) {
                error = QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") +
                        archiveError(r.A);
                return false;
            }
        }
        if (rc != ARCHIVE_EOF) {
            error =
                QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
            return false;
        }
    }
    // Done only after the first pass, so a refused archive leaves no new folder behind, and before
    // the disk query, which needs an existing path.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Не удалось создать папку:\r\n") + folder;
        return false;
    }
    // The folder's disk must hold it all, with room to spare.
    {
        QStorageInfo disk(folder);
        disk.refresh();
        // When the disk cannot be queried, free becomes -1 and the space test is skipped.
        // Otherwise, 100 MiB of files with the default 16 MiB margin need 116 MiB free.
        const qint64 free = disk.isValid() ? disk.bytesAvailable() : -1;
        if (free >= 0 && free < total + limits.FreeSpaceMargin) {
            error = QStringLiteral("Недостаточно места на диске для распаковки архива в папку:\r\n") +
                    QDir::toNativeSeparators(folder) + QStringLiteral("\r\nНужно ") +
                    megabytes(total + limits.FreeSpaceMargin) + QStringLiteral(", свободно ") + megabytes(free) +
                    QStringLiteral(".");
            return false;
        }
    }
    // Second pass: write the files.
    TReader r;
    // The reader only moves forward, so the second pass needs a fresh handle; the first one was
    // released at the end of its block.
    if (archive_read_open_filename(r.A, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
        error = kOpenFailed + archivePath + QStringLiteral("\r\n") + archiveError(r.A);
        return false;
    }
    QStringList written;
    qint64 writtenTotal = 0;
    // Sets the message, removes the files on the written list, empties the caller's list and
    // returns false, so a failing step can simply return its result.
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
        // Listed as soon as it is open, so that a failure halfway through the data removes the
        // partial file too. A target that could not be opened is not on the list and is left
        // alone.
        written.append(target);
        qint64 size = 0;
        char buf[1 << 16];
        la_ssize_t n;
        while ((n = archive_read_data(r.A, buf, sizeof buf)) > 0) {
            size += n;
            writtenTotal += n;
            // The first pass measured it; an archive changed since is stopped here.
            if (size > limits.MaxEntrySize)
                return fail(tooLarge(name, limits.MaxEntrySize));
            // For an unchanged archive writtenTotal ends exactly at total, so going past it means
            // the content differs from what was measured and checked against the free space.
            if (writtenTotal > total)
                return fail(QStringLiteral("Архив изменился во время распаковки:\r\n") + archivePath);
            if (out.write(buf, n) != n)
                return fail(QStringLiteral("Не удалось записать файл:\r\n") + target + QStringLiteral("\r\n") +
                            out.errorString());
        }
        if (n < 0)
            return fail(QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") +
                        archiveError(r.A));
        // QFile buffers its writes, so an error such as a full disk may show up only here, after
        // write has accepted the data.
        if (!out.flush())
            return fail(QStringLiteral("Не удалось записать файл:\r\n") + target + QStringLiteral("\r\n") +
                        out.errorString());
        out.close();
        // Reported to the caller only once the file is completely written and closed.
        if (extracted)
            extracted->append(target);
    }
    if (rc != ARCHIVE_EOF)
        return fail(QStringLiteral("Ошибка чтения архива:\r\n") + archivePath + QStringLiteral("\r\n") +
                    archiveError(r.A));
    return true;
}
