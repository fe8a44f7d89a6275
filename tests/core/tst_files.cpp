// Folder deletion (never following links out of the folder) and archives.
#include "ArchiveUnit.h"
#include "ClassCFFileUnit.h"
#include "OutsideProgramsUnit.h"
#include "ScriptedServicesUnit.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <archive.h>
#include <archive_entry.h>

namespace {
// Creates the parent folders first, so tests can name nested paths directly. A failed QVERIFY
// returns from this helper only; the calling test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A zip written entry by entry, names exactly as given (also unsafe ones).
void writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries, bool symlink = false)
{
    // The symlink flag applies to the whole archive: the second value of each pair is then the
    // link target instead of the file's content.
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    QVERIFY(archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK);
    for (const auto& e : entries) {
        struct archive_entry* en = archive_entry_new();
        archive_entry_set_pathname(en, e.first.constData());
        if (symlink) {
            archive_entry_set_filetype(en, AE_IFLNK);
            archive_entry_set_symlink(en, e.second.constData());
            // A link carries no data, so its size is zero and the data write below is skipped.
            archive_entry_set_size(en, 0);
        } else {
            archive_entry_set_filetype(en, AE_IFREG);
            archive_entry_set_size(en, e.second.size());
        }
        archive_entry_set_perm(en, 0644);
        // The header has to go out before the data of its entry, with name, type and size already
        // set.
        archive_write_header(a, en);
        if (!symlink)
            archive_write_data(a, e.second.constData(), size_t(e.second.size()));
        archive_entry_free(en);
    }
    // Closing writes the end of the zip, so the archive can be read only after this.
    archive_write_close(a);
    archive_write_free(a);
}
} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name. Tests that need files work in their own QTemporaryDir, which is
// removed when the slot ends, so they do not depend on each other's order.
class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void deleteFilesKeepsLinkTargets()
    {
        // Two separate roots: links inside the first point into the second, so a deletion that
        // followed them would destroy keep.txt.
        QTemporaryDir dir, outside;
        const QString keep = outside.filePath(QStringLiteral("keep.txt"));
        writeFile(keep, "важно");
        const QString folder = dir.filePath(QStringLiteral("_tmp_"));
        writeFile(folder + QStringLiteral("/a.txt"), "a");
        writeFile(folder + QStringLiteral("/sub/b.txt"), "b");
        // A link to a folder is the risky case, since a recursive walk could take it for an
        // ordinary subfolder and empty its target.
        QVERIFY(QFile::link(outside.path(), folder + QStringLiteral("/linkdir")));
        QVERIFY(QFile::link(keep, folder + QStringLiteral("/linkfile")));
        QFile ro(folder + QStringLiteral("/sub/readonly.txt"));
        QVERIFY(ro.open(QIODevice::WriteOnly));
        ro.close();
        // A file without write permission must not stop the deletion of the tree.
        ro.setPermissions(QFileDevice::ReadOwner);
        // Success means the folder itself is gone, links included, while both link targets remain.
        QVERIFY(TClassCFFile::DeleteFiles(folder, true));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(keep));
        QVERIFY(QFileInfo(outside.path()).isDir());
    }
    void deleteFilesByPattern()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("r1.xls")), "1");
        writeFile(dir.filePath(QStringLiteral("r2.txt")), "2");
        // With a pattern, matching files go and the rest stay: r1.xls is deleted, r2.txt is kept.
        QVERIFY(TClassCFFile::DeleteFiles(dir.path(), false, QStringLiteral("*.xls")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("r1.xls"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("r2.txt"))));
        // An empty path and a missing folder both return false, so callers cannot read false as a
        // failed deletion of existing files only.
        QVERIFY(!TClassCFFile::DeleteFiles(QString(), true));
        QVERIFY(!TClassCFFile::DeleteFiles(dir.filePath(QStringLiteral("missing")), true));
    }
    void recreateFolderReportsFailure()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        // A plain file stands where a parent folder would be needed, so creating file/sub must
        // fail whatever the user's rights.
        writeFile(dir.filePath(QStringLiteral("file")), "x");
        QString error;
        QVERIFY(!TClassCFFile::RecreateFolder(dir.filePath(QStringLiteral("file/sub")), false, &error));
        QCOMPARE(error, QStringLiteral("Не удалось создать папку:\r\n") + dir.filePath(QStringLiteral("file/sub")));
        // The error pointer is optional; without it the result is still false and no box is shown.
        QVERIFY(!TClassCFFile::RecreateFolder(dir.filePath(QStringLiteral("file/sub")), false));
        QVERIFY(dialogs.Boxes.isEmpty()); // the caller shows the reason
        // Cleared so that the check after the successful call does not see the earlier failure
        // text.
        error.clear();
        QVERIFY(TClassCFFile::RecreateFolder(dir.filePath(QStringLiteral("a/b/c")), true, &error));
        QVERIFY(error.isEmpty());
    }
    void zipRoundTrip()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("Пакет_60.xml"));
        // The content is 300007 bytes with the prefix, large enough that a copy stopping after one
        // small buffer would show up in the comparison.
        QByteArray payload(300000, 'x');
        payload.prepend("<?xml?>");
        writeFile(src, payload);
        const QString zip = dir.filePath(QStringLiteral("out/Архив.zip"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        QString error;
        QVERIFY2(TArchive::CreateZip(zip, src, error), qPrintable(error));
        // No .part file may be left beside the finished archive.
        QVERIFY(!QFileInfo::exists(zip + QStringLiteral(".part")));
        QStringList names;
        QVERIFY(TArchive::List(zip, names, error));
        // The entry holds the bare file name, Cyrillic intact, without the source folder.
        QCOMPARE(names, QStringList{QStringLiteral("Пакет_60.xml")});
        QStringList got;
        const QString target = dir.filePath(QStringLiteral("_tmp_"));
        // The target folder does not exist yet; extraction creates it. The returned list holds
        // paths that can be opened directly, as done below.
        QVERIFY2(TArchive::ExtractFlat(zip, target, error, &got), qPrintable(error));
        QCOMPARE(got.size(), 1);
        QFile back(got[0]);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), payload);
    }
    void createZipKeepsOldArchiveOnFailure()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("a.zip"));
        // An archive already stands at the destination. The missing source makes creation fail,
        // and the old bytes must survive, so the destination may not be truncated before the new
        // archive is complete.
        writeFile(zip, "old archive");
        QString error;
        QVERIFY(!TArchive::CreateZip(zip, dir.filePath(QStringLiteral("missing.xml")), error));
        QVERIFY(!error.isEmpty());
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old archive"));
    }
    void extractRefusesUnsafeEntries_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("parent") << QByteArray("../evil.txt") << QStringLiteral("недопустимое имя");
        // One step down and two up still leaves the target, so looking only at the start of the
        // name is not enough.
        QTest::newRow("nested parent") << QByteArray("a/../../evil.txt") << QStringLiteral("недопустимое имя");
        QTest::newRow("absolute") << QByteArray("/tmp/evil.txt") << QStringLiteral("недопустимое имя");
        QTest::newRow("drive") << QByteArray("C:/evil.txt") << QStringLiteral("недопустимое имя");
        // Backslashes count as separators too, even where the system treats them as ordinary
        // characters.
        QTest::newRow("backslash parent") << QByteArray("..\\evil.txt") << QStringLiteral("недопустимое имя");
    }
    void extractRefusesUnsafeEntries()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("bad.zip"));
        // The good entry comes first on purpose: code that checked and wrote entry by entry would
        // already have saved good.txt before meeting the bad one.
        writeZip(zip, {{QByteArray("good.txt"), QByteArray("ok")}, {name, QByteArray("evil")}});
        // The target lies two levels below the temporary folder, so a name climbing out of it
        // still lands where the checks below look: ../evil.txt would become x/evil.txt.
        const QString target = dir.filePath(QStringLiteral("x/_tmp_"));
        QString error;
        QVERIFY(!TArchive::ExtractFlat(zip, target, error));
        QVERIFY2(error.contains(message), qPrintable(error));
        // Nothing at all is written when one entry is refused.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/good.txt")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("evil.txt"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x/evil.txt"))));
    }
    void extractLimits_data()
    {
        // Limits scaled down 1000 times: entry 512 KiB, archive 1 MiB, ratio 200 above 64 KiB.
        QTest::addColumn<QList<int>>("sizes"); // members in KiB
        QTest::addColumn<bool>("random"); // incompressible content (else zeros)
        QTest::addColumn<bool>("declared"); // sizes written in the headers
        QTest::addColumn<qint64>("margin"); // free space to be left (MiB)
        QTest::addColumn<QString>("message"); // empty: extracted
        // Within both limits: 300 KiB each is under 512, and 600 KiB together is under 1024.
        QTest::newRow("fits") << QList<int>{300, 300} << true << true << qint64(0) << QString();
        QTest::newRow("member over the limit, declared")
            << QList<int>{600} << true << true << qint64(0) << "Файл в архиве слишком велик:";
        // The same member without a size given to the writer; the refusal must not depend on that
        // size being declared.
        QTest::newRow("member over the limit, undeclared")
            << QList<int>{600} << true << false << qint64(0) << "Файл в архиве слишком велик:";
        // Each member passes alone, but 3 x 400 = 1200 KiB exceeds the 1024 KiB total.
        QTest::newRow("archive over the limit") << QList<int>{400, 400, 400} << true << true << qint64(0)
                                                << "Архив распаковывается в слишком большой объём:";
        // 500 KiB stays under the entry limit, but zeros shrink to far less than 1/200 of that,
        // about 2.5 KiB, so the ratio check must refuse it.
        QTest::newRow("ratio") << QList<int>{500} << false << false << qint64(0) << "сжат неправдоподобно сильно";
        // Zeros again, but 60 KiB is below the 64 KiB from which the ratio counts, so this is
        // extracted.
        QTest::newRow("small member of zeros") << QList<int>{60} << false << true << qint64(0) << QString();
        // Expects success: 10 KiB is extracted with 1 MiB to be left free.
        QTest::newRow("no room on the disk") << QList<int>{10} << true << true << qint64(1) << QString();
        // 2^30 MiB is 2^50 bytes, a reserve no ordinary disk can leave free, and it still fits in
        // qint64 after conversion to bytes.
        QTest::newRow("no room at all") << QList<int>{10} << true << true << qint64(1024 * 1024 * 1024)
                                        << "Недостаточно места на диске";
    }
    void extractLimits()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(bool, random);
        QFETCH(bool, declared);
        QFETCH(qint64, margin);
        QFETCH(QString, message);
        // Limits() gives access to settings shared by the whole process, so a copy is kept to put
        // back after the extraction.
        const TExtractLimits saved = TArchive::Limits();
        TArchive::Limits().MaxEntrySize = 512 * 1024;
        TArchive::Limits().MaxTotalSize = 1024 * 1024;
        TArchive::Limits().RatioFrom = 64 * 1024;
        TArchive::Limits().FreeSpaceMargin = margin * 1024 * 1024;
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("x.zip"));
        {
            struct archive* a = archive_write_new();
            archive_write_set_format_zip(a);
            QVERIFY(archive_write_open_filename(a, QFile::encodeName(zip).constData()) == ARCHIVE_OK);
            // A fixed seed gives the same bytes on each run, so the compressed sizes do not vary.
            QRandomGenerator gen(7);
            for (int i = 0; i < sizes.size(); ++i) {
                // Whole KiB are divisible by four, so filling by 32-bit words covers the buffer:
                // 300 KiB is 76800 words.
                QByteArray data(sizes[i] * 1024, '\0');
                if (random)
                    gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
                struct archive_entry* en = archive_entry_new();
                // Numbered names keep members distinct; equal ones would be refused as duplicates
                // before the limits mattered.
                archive_entry_set_pathname(en, QByteArray("f") + QByteArray::number(i) + ".dbf");
                archive_entry_set_filetype(en, AE_IFREG);
                if (declared)
                    archive_entry_set_size(en, data.size());
                archive_entry_set_perm(en, 0644);
                archive_write_header(a, en);
                archive_write_data(a, data.constData(), size_t(data.size()));
                archive_entry_free(en);
            }
            archive_write_close(a);
            archive_write_free(a);
        }
        const QString target = dir.filePath(QStringLiteral("_tmp_"));
        QString error;
        QStringList got;
        const bool ok = TArchive::ExtractFlat(zip, target, error, &got);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the small limits to later tests.
        TArchive::Limits() = saved;
        if (message.isEmpty()) {
            QVERIFY2(ok, qPrintable(error));
            QCOMPARE(got.size(), sizes.size());
            // The first file must have its full length, for example 300 x 1024 = 307200 bytes.
            QCOMPARE(QFileInfo(got.first()).size(), qint64(sizes.first()) * 1024);
            return;
        }
        QVERIFY(!ok);
        QVERIFY2(error.contains(message), qPrintable(error));
        // Refused before anything was written.
        QVERIFY(got.isEmpty());
        // The listing is also empty when the target folder was never created, so both outcomes are
        // accepted.
        QVERIFY(QDir(target).entryList(QDir::Files).isEmpty());
    }
    void extractRefusesLinksAndDuplicates()
    {
        QTemporaryDir dir;
        QString error;
        const QString links = dir.filePath(QStringLiteral("links.zip"));
        // A link entry is refused by its type; its own name, passwd, is harmless.
        writeZip(links, {{QByteArray("passwd"), QByteArray("/etc/passwd")}}, true);
        QVERIFY(!TArchive::ExtractFlat(links, dir.filePath(QStringLiteral("t1")), error));
        QVERIFY(error.contains(QStringLiteral("ссылку")));
        const QString dups = dir.filePath(QStringLiteral("dups.zip"));
        // Flat extraction drops the folders, and names are compared without case, so both entries
        // would end up as one file and the second would overwrite the first.
        writeZip(dups, {{QByteArray("a/LPU.DBF"), QByteArray("1")}, {QByteArray("b/lpu.dbf"), QByteArray("2")}});
        QVERIFY(!TArchive::ExtractFlat(dups, dir.filePath(QStringLiteral("t2")), error));
        QVERIFY(error.contains(QStringLiteral("одинаковым именем")));
        QVERIFY(!TArchive::ExtractFlat(dir.filePath(QStringLiteral("none.zip")), dir.filePath(QStringLiteral("t3")),
                                       error));
        // An existing file that is no archive must fail like a missing one.
        writeFile(dir.filePath(QStringLiteral("garbage.zip")), "not an archive at all");
        QVERIFY(!TArchive::ExtractFlat(dir.filePath(QStringLiteral("garbage.zip")), dir.filePath(QStringLiteral("t4")),
                                       error));
        QVERIFY(!error.isEmpty());
    }
    void outsidePrograms()
    {
        // Starts at a value the script cannot return, so the 2 below must come from the program.
        int code = -1;
        // Arguments reach the program as they are: no shell sees them.
        QVERIFY(TClassCFWin::RunAndWait(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("exit $#"), QStringLiteral("x"),
                                         QStringLiteral("a b; rm -rf /"), QStringLiteral("$(id)")},
                                        &code));
        // The shell takes x as $0 and counts the remaining arguments: two. Splitting "a b; rm -rf
        // /" at spaces would give a higher number.
        QCOMPARE(code, 2);
        QVERIFY(!TClassCFWin::RunAndWait(QStringLiteral("/no/such/program"), {}, &code));
        TScriptedDialogService dialogs;
        QString why;
        // The reason goes to the caller through the pointer, and no box is opened. The text is
        // compared exactly, including the space before the colon.
        QVERIFY(!TClassCFWin::StartRemoteSupport(QStringLiteral("/no/such/ammyy_admin.exe"), &why));
        QCOMPARE(why, QStringLiteral("Не обнаружен файл :\r\n/no/such/ammyy_admin.exe"));
        QVERIFY(dialogs.Boxes.isEmpty());
    }
    void extractRarFixtureFlat()
    {
        QTemporaryDir dir;
        QString error;
        QStringList got;
        // The folder macro must expand to a string literal, as it is joined with the rest of the
        // path at compile time.
        const QString rar = QStringLiteral(ZANTREL_FIXTURE_DIR "/archives/sample.rar");
        QVERIFY2(TArchive::ExtractFlat(rar, dir.path(), error, &got), qPrintable(error));
        // Two files are reported; folder entries are not counted.
        QCOMPARE(got.size(), 2);
        QFile readme(dir.filePath(QStringLiteral("readme.txt")));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(readme.readAll()), QStringLiteral("Зантрел: образец архива RAR.\n"));
        // The inner folder is dropped.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("data.txt"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dir"))));
    }
};

// Runs with QCoreApplication only, so the tested code must not open real windows. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
