// Bad input from outside, case by case through zantrel-cli: the settings
// file and its names, the database path and the database file, archives and
// packages. Every case ends with a clear Russian message and exit code 1, and
// leaves the tables (row counts and row checksums) and the settings as they were.
#include "../fixtures/merge/MergeFixture.h"

#include "FbDatabaseUnit.h"
#include "SecHashUnit.h"
#include "TestTableSumsUnit.h"
#include "sXmlWriterUnit.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

namespace {
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

// Code is -1 when the command did not finish in time and -2 when it crashed. Neither equals the 0
// or 1 the tests expect, so both show up as failures.
struct TResult {
    int Code = -1;
    QString Out;
    QString Err;
};

// With asUser, the command runs without the rights that let root write into
// read-only folders (a fresh lock folder, the engine's group kept), so that
// file modes mean what they say whoever runs the tests.
TResult cli(const QString& folder, const QStringList& args, bool asUser = false)
{
    QProcess p;
    QString program = kCli;
    QStringList all = QStringList{QStringLiteral("--folder"), folder} + args;
    // Lives until the function returns, so the lock folder exists for the whole run of the command
    // and is removed afterwards.
    QTemporaryDir lock;
    // For an ordinary user file modes already hold, so asUser changes nothing there.
    if (asUser && geteuid() == 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
        p.setProcessEnvironment(env);
        // These capabilities let root pass over file modes and ownership. Taking them out of the
        // bounding set keeps the started program from regaining them; it stays the owner of its
        // files, so the owner's permission bits decide.
        QStringList pre{QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search,-fowner"),
                        QStringLiteral("--inh-caps"), QStringLiteral("-all")};
        if (const group* g = getgrnam("firebird"))
            pre << QStringLiteral("--groups") << QString::number(g->gr_gid);
        else
            pre << QStringLiteral("--keep-groups");
        // setpriv reads its own options first, then the program to start and that program's
        // arguments.
        all = pre + QStringList{kCli} + all;
        program = QStringLiteral("setpriv");
    }
    p.start(program, all);
    TResult r;
    // A command still running after 60 seconds is reported with Code -1 and empty texts.
    if (!p.waitForFinished(60000))
        return r;
    // The exit code of a crashed process means nothing, so a crash gets a code of its own.
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// An ordinary user has no rights to drop; root needs the setpriv tool. The tests skip their
// read-only cases where this is false.
bool canDropRights()
{
    return geteuid() != 0 || !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. Without text mode the bytes go out unchanged, line ends included,
// and a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A program folder with its database and a few directory rows.
struct TProgram {
    // Each TProgram has a folder of its own, removed together with the object.
    QTemporaryDir Dir;
    QString Folder;
    QString Db;
    // A checksum text for each table name, taken at the end of Init; Unchanged compares against
    // it.
    TTableSums Before;
    QString Error;

    // Rows given by the caller replace the three default rows, they are not added to them. When
    // the empty database cannot be copied, the result is false and Error stays empty.
    bool Init(const QStringList& rows = {})
    {
        Folder = Dir.path();
        Db = Folder + QStringLiteral("/zantrel.gdb");
        // Just the empty database is put in place; zantrel.gdb, which Db names, comes into being
        // with the first zantrel-cli command below.
        if (!QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                         Folder + QStringLiteral("/zantrel_emp.new")))
            return false;
        QDir().mkpath(Folder + QStringLiteral("/Templates"));
        QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                    Folder + QStringLiteral("/Templates/krovex_sectors.xsd"));
        const QStringList statements =
            rows.isEmpty()
                ? QStringList{QStringLiteral("insert into lpu (npp, name, ogrn, master) values (45, 'Поликлиника №1', "
                                             "'1026000000001', 1)"),
                              QStringLiteral(
                                  "insert into city (city_id, name, sokr) values ('60000001000', 'Псков', 'г')"),
                              QStringLiteral("insert into street (city_id, street_id, name, sokr) values "
                                             "('60000001000', '0001', 'Ленина', 'ул')")}
                : rows;
        // All rows go in as one block, so the statements must come without a closing semicolon:
        // two statements a and b become "execute block as begin a; b; end".
        const TResult r =
            cli(Folder, {QStringLiteral("sql"), QStringLiteral("execute block as begin ") +
                                                    statements.join(QStringLiteral("; ")) + QStringLiteral("; end")});
        if (r.Code != 0) {
            Error = r.Err;
            return false;
        }
        // Taken after the rows are in, so they belong to the state that must not change.
        return TableSums(Db, Before, &Error);
    }
    // The tables of the program folder's database are as they were.
    bool Unchanged(QString& why)
    {
        // Reads the sums afresh. A database that cannot be read counts as changed, with the reason
        // in why.
        TTableSums after;
        if (!TableSums(Db, after, &why))
            return false;
        // The maps are compared as a whole, so a table that was added or dropped counts as well.
        // For a dropped table the line in why ends with an empty value.
        if (after != Before) {
            for (auto it = Before.cbegin(); it != Before.cend(); ++it)
                if (after.value(it.key()) != it.value())
                    why += it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") +
                           after.value(it.key()) + QLatin1Char('\n');
            return false;
        }
        return true;
    }
};
} // namespace

// Each data row runs its test function from the start with a new TProgram, so no case sees what
// another one left behind.
class TestOutsideInputs : public QObject {
    Q_OBJECT
private slots:
    void settingsFile_data();
    void settingsFile();
    void databasePath_data();
    void databasePath();
    void databaseElsewhere();
    void archives_data();
    void archives();
    void packages_data();
    void packages();
};

// ---- the settings file ----

void TestOutsideInputs::settingsFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode"); // 0 as it is, 1 read-only folder, 2 read-only file
    QTest::addColumn<QString>("message");
    const QString bad = QStringLiteral("Недопустимое имя параметра");
    QTest::newRow("equals sign") << QStringList{"settings", "set", "A=B", "1"} << 0 << bad;
    QTest::newRow("opening bracket") << QStringList{"settings", "set", "[LOCAL", "1"} << 0 << bad;
    QTest::newRow("closing bracket") << QStringList{"settings", "set", "A]", "1"} << 0 << bad;
    // Written to the file as it stands, this name would open a LOCAL section and set DBPATH there,
    // so the line breaks must be refused.
    QTest::newRow("line break") << QStringList{"settings", "set", "A\n[LOCAL]\nDBPATH", "/tmp/x"} << 0 << bad;
    QTest::newRow("carriage return") << QStringList{"settings", "set", "A\rB", "1"} << 0 << bad;
    // The part after the dot is checked too, not just the part before it.
    QTest::newRow("second part") << QStringList{"settings", "set", "FormMain.a=b", "1"} << 0 << bad;
    // A section name could close its bracket and open another section in the same way.
    QTest::newRow("section") << QStringList{"settings", "set", "HomeRegion", "60", "--section", "X]\n[LOCAL"} << 0
                             << bad;
    // Reading refuses a bad name just as writing does.
    QTest::newRow("read with a bad name") << QStringList{"settings", "get", "A=B"} << 0 << bad;
    QTest::newRow("read-only folder") << QStringList{"settings", "set", "HomeRegion", "61"} << 1
                                      << "Не удалось записать файл настроек:\n";
    QTest::newRow("read-only file") << QStringList{"settings", "set", "HomeRegion", "61"} << 2
                                    << "Файл доступен только для чтения.";
    // The empty value is what asks for the parameter to be deleted, which also has to write the
    // file.
    QTest::newRow("delete in a read-only folder")
        << QStringList{"settings", "set", "HomeRegion", ""} << 1 << "Папка доступна только для чтения.";
}

void TestOutsideInputs::settingsFile()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    QFETCH(QString, message);
    if (mode != 0 && !canDropRights())
        QSKIP("setpriv is needed to drop root's rights");
    TProgram p;
    QVERIFY2(p.Init(), qPrintable(p.Error));
    const QString ini = p.Folder + QStringLiteral("/ZantrelSet.ini");
    // Creates the settings file with a known value that is read back at the end.
    QCOMPARE(cli(p.Folder, {"settings", "set", "HomeRegion", "60"}).Code, 0);
    // A file written on Windows keeps its line ends.
    QByteArray text = readFile(ini);
    // First everything is brought to LF and then to CR LF; in one step an existing CR LF would
    // become CR CR LF.
    text.replace("\r\n", "\n").replace("\n", "\r\n");
    QVERIFY(writeFile(ini, text));
    // Read back after the rewrite, so the comparison below covers every byte, line ends included.
    const QByteArray before = readFile(ini);
    // Without the write right on the folder no file can be created, renamed or deleted in it.
    if (mode == 1)
        QVERIFY(QFile::setPermissions(p.Folder, QFile::ReadOwner | QFile::ExeOwner));
    if (mode == 2)
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner));
    const TResult r = cli(p.Folder, args, mode != 0);
    // The rights come back before the first check, because a failed check returns at once and the
    // temporary folder could then not be removed.
    QFile::setPermissions(p.Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(r.Code, 1);
    QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
    // A refused command leaves the file byte for byte the same, not merely with the same values.
    QCOMPARE(readFile(ini), before);
    QString why;
    QVERIFY2(p.Unchanged(why), qPrintable(why));
    // The file still reads as before, and a good write keeps CR LF.
    QCOMPARE(cli(p.Folder, {"settings", "get", "HomeRegion"}).Out.trimmed(), QStringLiteral("60"));
    // A write to another parameter makes the program save the file again; the name goes in as
    // OperId and is stored in capitals.
    QCOMPARE(cli(p.Folder, {"settings", "set", "OperId", "7"}).Code, 0);
    const QByteArray after = readFile(ini);
    QVERIFY(after.contains("OPERID=7\r\n"));
    // Each CR LF contains one LF, so equal counts mean that no line ends in a bare LF.
    QCOMPARE(after.count("\r\n"), after.count("\n"));
}

// ---- the database path and the database file ----

void TestOutsideInputs::databasePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing"
                                  << "Отсутствует файл базы данных:\n";
    QTest::newRow("folder") << "folder"
                            << "Указана папка, а не файл базы данных:";
    QTest::newRow("text file") << "text"
                               << "Файл не является базой данных Firebird:";
    QTest::newRow("empty file") << "empty"
                                << "Файл базы данных пуст (0 байт):";
    // A cut and a damaged file share one message, so the two rows differ in how the file is
    // spoilt.
    QTest::newRow("cut short") << "short"
                               << "Файл базы данных повреждён или обрезан:";
    QTest::newRow("damaged pages") << "damaged"
                                   << "Файл базы данных повреждён или обрезан:";
    // The path is relative to the program folder, and the message must be the one for the same
    // file given by its full path.
    QTest::newRow("relative path to a text file") << "relative"
                                                  << "Файл не является базой данных Firebird:";
    QTest::newRow("read-only file and folder") << "readonly"
                                               << "доступен только для чтения:";
    QTest::newRow("held by another process") << "held"
                                             << "или файл с базой занят другим процессом";
    // Nothing is expected to listen on port 1 of loopback, so the connection is refused. The
    // message repeats the server part of the setting.
    QTest::newRow("server that does not answer") << "server"
                                                 << "Сервер базы данных не отвечает:\n127.0.0.1/1:";
}

// Spoils the database or its path in one way, then checks that each command fails with the same
// explanation and that the program folder's own database stays as it was.
void TestOutsideInputs::databasePath()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    if (kind == QStringLiteral("readonly") && !canDropRights())
        QSKIP("setpriv is needed to drop root's rights");
    TProgram p;
    QVERIFY2(p.Init(), qPrintable(p.Error));
    // The spoilt files go to a second folder, so p.Db stays intact for the comparison at the end.
    QTemporaryDir other;
    const QString o = other.path();
    // Left empty in the "held" case, where the setting is not touched and the commands go to the
    // program folder's own database.
    QString path;
    bool asUser = false;
    // Keeps the database open in this process while the commands run as other processes. It is
    // declared outside the branches so that it lives through the loop.
    std::unique_ptr<TFbDatabase> holder;
    if (kind == QStringLiteral("missing")) {
        path = o + QStringLiteral("/none.gdb");
    } else if (kind == QStringLiteral("folder")) {
        path = o;
    } else if (kind == QStringLiteral("text") || kind == QStringLiteral("relative")) {
        QVERIFY(writeFile(o + QStringLiteral("/notes.gdb"), QByteArray("Это не база данных.\n").repeated(200)));
        path = kind == QStringLiteral("text") ? o + QStringLiteral("/notes.gdb")
                                              : QDir(p.Folder).relativeFilePath(o + QStringLiteral("/notes.gdb"));
    } else if (kind == QStringLiteral("empty")) {
        path = o + QStringLiteral("/empty.gdb");
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == QStringLiteral("short") || kind == QStringLiteral("damaged")) {
        QByteArray db = readFile(p.Db);
        // More than 327680 bytes are required, so that the range overwritten below lies well
        // inside the file.
        QVERIFY(db.size() > 8192 * 40);
        if (kind == QStringLiteral("short"))
            db.truncate(8192);
        else
            db.replace(8192 * 3, 8192 * 20, QByteArray(8192 * 20, char(0xFF)));
        path = o + QStringLiteral("/copy.gdb");
        QVERIFY(writeFile(path, db));
    } else if (kind == QStringLiteral("readonly")) {
        path = o + QStringLiteral("/ro/zantrel.gdb");
        QVERIFY(QDir().mkpath(o + QStringLiteral("/ro")));
        QVERIFY(QFile::copy(p.Db, path));
        // File and folder are both made read-only, since the case is about a database that cannot
        // be written to at all.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(o + QStringLiteral("/ro"),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
        // Run as root with all its rights, the commands would write despite these modes.
        asUser = true;
    } else if (kind == QStringLiteral("held")) {
        holder = std::make_unique<TFbDatabase>();
        holder->SetDatabaseName(p.Db);
        QVERIFY2(holder->Open(), qPrintable(holder->LastError()));
    } else if (kind == QStringLiteral("server")) {
        path = QStringLiteral("127.0.0.1/1:/srv/zantrel.gdb");
        // A server needs a password from the settings (none is built in).
        QCOMPARE(cli(p.Folder, {"settings", "set", "DBPassword", "any-password"}).Code, 0);
    }
    if (!path.isEmpty())
        QCOMPARE(cli(p.Folder, {"settings", "set", "DBPath", path}).Code, 0);
    // Commands of different kinds must all stop at the connection. The LPU.DBF given to load-dirs
    // does not exist, yet the complaint has to be about the database and not about that file.
    const QList<QStringList> commands = {{"init"},
                                         {"sql", "select count(*) from lpu"},
                                         {"check", "--lpu", "45"},
                                         {"cleanup"},
                                         {"load-dirs", o + QStringLiteral("/LPU.DBF")}};
    for (const QStringList& c : commands) {
        const TResult r = cli(p.Folder, c, asUser);
        QVERIFY2(r.Code == 1,
                 qPrintable(c.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::number(r.Code) + r.Out + r.Err));
        // The second text is for the missing file, which is reported without the general heading.
        QVERIFY2(r.Err.contains(QStringLiteral("Не удалось подключиться к базе данных!!!")) ||
                     r.Err.contains(QStringLiteral("Отсутствует файл базы данных")),
                 qPrintable(r.Err));
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        // The hint about DBPath is expected where this test set a file path: not when the default
        // database is held, nor for a server address.
        if (!path.isEmpty() && kind != QStringLiteral("server"))
            QVERIFY2(r.Err.contains(QStringLiteral("Путь к базе задан параметром DBPath")), qPrintable(r.Err));
        // The error goes to the error stream; standard output stays empty for scripts that read
        // it.
        QVERIFY(r.Out.isEmpty());
    }
    // Released before Unchanged, which has to open the same database.
    holder.reset();
    // The folder needs its write right back, or the temporary folder could not remove the file
    // inside.
    if (kind == QStringLiteral("readonly"))
        QFile::setPermissions(o + QStringLiteral("/ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString why;
    QVERIFY2(p.Unchanged(why), qPrintable(why));
    // Once the setting names the database itself, every command works on it.
    QCOMPARE(cli(p.Folder, {"settings", "set", "DBPath", p.Db}).Code, 0);
    const TResult r = cli(p.Folder, {"sql", "select count(*) from lpu"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    QCOMPARE(r.Out.split(QLatin1Char('\n')).value(1), QStringLiteral("1"));
}

void TestOutsideInputs::databaseElsewhere()
{
    // A database in a folder of its own is the one every command works on;
    // the program folder's own file is left alone.
    TProgram p;
    QVERIFY2(p.Init(), qPrintable(p.Error));
    QTemporaryDir other;
    // The name is Cyrillic, so the path also has to survive the settings file and the engine's
    // file name encoding.
    const QString own = other.filePath(QStringLiteral("Участок-база.gdb"));
    QVERIFY(QFile::copy(p.Db, own));
    QCOMPARE(cli(p.Folder, {"settings", "set", "DBPath", own}).Code, 0);
    TResult r = cli(p.Folder, {"sql", "insert into lpu (npp, name, master) values (46, 'Вторая', 0)"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    r = cli(p.Folder, {"sql", "select count(*) from lpu"});
    // Row 45 from Init and row 46 added above; the program folder's database still holds one row.
    QCOMPARE(r.Out.split(QLatin1Char('\n')).value(1), QStringLiteral("2"));
    QVERIFY(cli(p.Folder, {"init"}).Code == 0);
    QString why;
    // Covers the insert and the init command together: neither may touch the program folder's own
    // file.
    QVERIFY2(p.Unchanged(why), qPrintable(why));
}

// ---- archives ----

namespace {
// A zip of the given members; declaredSize < 0: the members' own sizes
// (a negative size leaves it out of the header).
bool writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members, bool link = false)
{
    // Writes each member under its first text with the second as content. With link set, the
    // second text is the target of a symbolic link instead, and the member carries no data.
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const auto& m : members) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.first.constData());
        if (link) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.second.constData());
            archive_entry_set_size(e, 0);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            // The size has to be known before the header is written, because the header comes
            // ahead of the data.
            archive_entry_set_size(e, m.second.size());
        }
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        if (!link)
            archive_write_data(a, m.second.constData(), size_t(m.second.size()));
        archive_entry_free(e);
    }
    // Closing writes the central directory at the end of the file; without it the zip would be
    // incomplete.
    archive_write_close(a);
    archive_write_free(a);
    return true;
}

// A stored member whose header declares far more than it holds.
bool writeLyingZip(const QString& path, const QByteArray& name, quint32 declared)
{
    // Built by hand, because libarchive would write the true sizes. The result is one local file
    // header, the name and 4096 blanks, with no central directory after them.
    QByteArray z;
    // Zip numbers are little-endian: the low byte goes first here, and u32 sends its low half
    // first, so the signature comes out as the bytes 50 4B 03 04.
    auto u16 = [&z](quint16 v) { z.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    };
    // The fields follow the order of the zip local header: signature, version, flags, method,
    // time, date, checksum, the two sizes, then the lengths of the name and the extra field.
    u32(0x04034b50);
    u16(10);
    u16(0);
    u16(0); // stored
    u16(0);
    u16(0x21);
    u32(0);
    // Packed and unpacked size are the same, so the ratio looks harmless and the declared size
    // alone has to cause the refusal.
    u32(declared);
    u32(declared);
    u16(quint16(name.size()));
    u16(0);
    z += name;
    // The real content, far below the declared size.
    z += QByteArray(4096, ' ');
    return writeFile(path, z);
}
} // namespace

void TestOutsideInputs::archives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command"); // load-dirs, merge-sectors, verify
    QTest::addColumn<QString>("message");
    // Expected from all three commands that open an archive.
    const QString dense = QStringLiteral("сжат неправдоподобно сильно");
    QTest::newRow("directory that expands 1000 times") << "bomb"
                                                       << "load-dirs" << dense;
    QTest::newRow("merge package that expands 1000 times") << "bomb"
                                                           << "merge-sectors" << dense;
    QTest::newRow("verified package that expands 1000 times") << "bomb"
                                                              << "verify" << dense;
    QTest::newRow("header declares 3 GB") << "lying"
                                          << "load-dirs"
                                          << "Файл в архиве слишком велик:";
    QTest::newRow("merge header declares 3 GB") << "lying"
                                                << "merge-sectors"
                                                << "Файл в архиве слишком велик:";
    QTest::newRow("parent folder in a name") << "parent"
                                             << "load-dirs"
                                             << "Архив содержит недопустимое имя файла:";
    QTest::newRow("absolute name") << "absolute"
                                   << "merge-sectors"
                                   << "Архив содержит недопустимое имя файла:";
    QTest::newRow("link") << "link"
                          << "load-dirs"
                          << "Архив содержит ссылку вместо файла:";
    QTest::newRow("two members of one name") << "twice"
                                             << "load-dirs"
                                             << "Архив содержит два файла с одинаковым именем:";
    // For this row and the cut one a single word is enough, found in any letter case, since the
    // wording may depend on where reading fails.
    QTest::newRow("not an archive") << "garbage"
                                    << "load-dirs"
                                    << "архив";
    QTest::newRow("cut short") << "short"
                               << "merge-sectors"
                               << "архив";
}

// Builds one bad archive, gives it to the chosen command and checks the refusal, the message and
// that nothing was unpacked.
void TestOutsideInputs::archives()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    QFETCH(QString, message);
    TProgram p;
    QVERIFY2(p.Init(), qPrintable(p.Error));
    QCOMPARE(cli(p.Folder, {"settings", "set", "HomeRegion", "60"}).Code, 0);
    QTemporaryDir out;
    // load-dirs gets a directory table, the other two commands a sector package; the member inside
    // carries the same base name as the file the command looks for.
    const QString member =
        command == QStringLiteral("load-dirs") ? QStringLiteral("LPU.DBF") : QStringLiteral("SectUni_045_240305.xml");
    const QString archive = out.filePath(
        command == QStringLiteral("load-dirs") ? QStringLiteral("dirs.zip") : QStringLiteral("SectUni_045_240305.zip"));
    const QByteArray m = member.toUtf8();
    if (kind == QStringLiteral("bomb")) {
        // 16 MB of zeros shrink to a small fraction. The size check below makes sure that the
        // archive really is compressed, as the case would otherwise test nothing.
        QVERIFY(writeZip(archive, {{m, QByteArray(16 * 1024 * 1024, '\0')}}));
        QVERIFY(QFileInfo(archive).size() < 1024 * 1024);
    } else if (kind == QStringLiteral("lying")) {
        // The value fits an unsigned 32-bit field but is beyond the signed limit of 2147483647, so
        // a reader that used int would see a negative size.
        QVERIFY(writeLyingZip(archive, m, 3000000000u));
    } else if (kind == QStringLiteral("parent")) {
        // Unpacked as named, the file would land one folder above the temporary folder, which is
        // where the check on p.Folder below looks for it.
        QVERIFY(writeZip(archive, {{"../" + m, QByteArray("x")}}));
    } else if (kind == QStringLiteral("absolute")) {
        QVERIFY(writeZip(archive, {{"/tmp/" + m, QByteArray("x")}}));
    } else if (kind == QStringLiteral("link")) {
        QVERIFY(writeZip(archive, {{m, QByteArray("/etc/passwd")}}, true));
    } else if (kind == QStringLiteral("twice")) {
        // The names a/LPU.DBF and b/lpu.dbf differ just in folder and letter case, and they must
        // still count as one name.
        QVERIFY(writeZip(archive, {{"a/" + m, QByteArray("1")}, {"b/" + m.toLower(), QByteArray("2")}}));
    } else if (kind == QStringLiteral("garbage")) {
        // Begins with the zip signature, so the first bytes look right and the refusal has to come
        // from what follows them.
        QVERIFY(writeFile(archive, QByteArray("PK\x03\x04 это не архив").repeated(100)));
    } else if (kind == QStringLiteral("short")) {
        // The archive is valid when it is written; cutting off its second half removes the central
        // directory at the end.
        QVERIFY(writeZip(archive, {{m, QByteArray("<?xml version=\"1.0\"?>").repeated(5000)}}));
        QByteArray z = readFile(archive);
        QVERIFY(writeFile(archive, z.left(z.size() / 2)));
    }
    QStringList args;
    // The merge gets --all and --yes so that it runs without questions and is stopped by the
    // archive alone.
    if (command == QStringLiteral("load-dirs"))
        args = {QStringLiteral("load-dirs"), archive};
    else if (command == QStringLiteral("merge-sectors"))
        args = {QStringLiteral("merge-sectors"), archive,
                QStringLiteral("--lpu"),         QStringLiteral("45"),
                QStringLiteral("--all"),         QStringLiteral("--yes")};
    else
        args = {QStringLiteral("package"), QStringLiteral("verify"), archive};
    const TResult r = cli(p.Folder, args);
    QVERIFY2(r.Code == 1, qPrintable(QString::number(r.Code) + r.Out + r.Err));
    // The commands may report on either stream, so both are searched together.
    const QString all = r.Out + r.Err;
    QVERIFY2(all.contains(message, Qt::CaseInsensitive), qPrintable(all));
    // Nothing was written: not in the temporary folder, not beside it.
    const QString temp = p.Folder + QStringLiteral("/_tmp_");
    // A missing temporary folder is as good as an empty one: a refused archive may stop before the
    // folder is made.
    QVERIFY(!QFileInfo::exists(temp) || QDir(temp).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!QFileInfo::exists(p.Folder + QLatin1Char('/') + member));
    // This path matters for the absolute name alone; in the other cases a file there has nothing
    // to do with the test.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/") + member) || kind != QStringLiteral("absolute"));
    QString why;
    QVERIFY2(p.Unchanged(why), qPrintable(why));
}

// ---- packages ----

void TestOutsideInputs::packages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mergeMessage");
    QTest::addColumn<QString>("verifyMessage");
    QTest::newRow("DOCTYPE with an external entity") << "doctype"
                                                     << "содержит объявление DOCTYPE"
                                                     << "содержит объявление DOCTYPE";
    QTest::newRow("processing instruction") << "pi"
                                            << "содержит инструкцию обработки <?evil?>"
                                            << "содержит инструкцию обработки <?evil?>";
    QTest::newRow("entity never declared") << "entity"
                                           << "Ошибка разбора XML-файла"
                                           << "Ошибка разбора XML-файла";
    // The empty verify message stands for success: the package itself is in order, and just the
    // receiving database lacks type 9.
    QTest::newRow("sector type the directory does not hold")
        << "type"
        << "участок \"Участок 1\" " + merge_fixture::S1 + ", тип 9" << QString();
    QTest::newRow("one letter changed") << "changed"
                                        << "Не пройдена проверка контрольной суммы пакета!"
                                        << "Контрольная сумма: ошибка";
    QTest::newRow("unstamped") << "unstamped"
                               << "Пакет не подписан"
                               << "Пакет не подписан";
    QTest::newRow("cut short") << "short"
                               << "Не пройдена проверка контрольной суммы пакета!"
                               << "Контрольная сумма: ошибка";
    QTest::newRow("another protocol") << "protocol"
                                      << "Несовпадение протокола XML"
                                      << "Схема";
}

// Makes a package from a sending database, spoils it in one way and gives the same archive to the
// merge and to the verification.
void TestOutsideInputs::packages()
{
    using namespace merge_fixture;
    QFETCH(QString, kind);
    QFETCH(QString, mergeMessage);
    QFETCH(QString, verifyMessage);
    TProgram p;
    // The receiving database starts from the fixture's rows instead of the default ones.
    QVERIFY2(p.Init(receivingRows()), qPrintable(p.Error));
    TTestDatabase from;
    QString error;
    QVERIFY2(fillSending(from, error), qPrintable(error));
    // At its defaults it describes a good package, so each branch below changes just what its case
    // is about.
    TPackageOptions o;
    // Its length is the place where the DOCTYPE goes in, since XML wants the declaration to stay
    // first. It has to match the package's first line exactly, CR LF included.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";
    if (kind == QStringLiteral("doctype")) {
        // The stamp is made anew after the edit, so the checksum agrees and the refusal has to
        // come from the XML reader.
        o.Restamp = true;
        o.Edit = [declaration](QByteArray& d) {
            d.insert(declaration.size(), "<!DOCTYPE MAIN [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\r\n");
            d.replace(TSXmlWriter::EncodeText(QStringLiteral("Участок 1")), "&secret;");
        };
    } else if (kind == QStringLiteral("pi")) {
        o.Restamp = true;
        o.Edit = [](QByteArray& d) { d.replace("<DS_DOC>", "<DS_DOC><?evil x?>"); };
    } else if (kind == QStringLiteral("entity")) {
        // Unlike the DOCTYPE case the entity is used without any declaration, so parsing itself
        // fails. The searched text is encoded first because the package holds Windows-1251 bytes.
        o.Restamp = true;
        o.Edit = [](QByteArray& d) { d.replace(TSXmlWriter::EncodeText(QStringLiteral("Участок 1")), "&secret;"); };
    } else if (kind == QStringLiteral("type")) {
        // Changed in the sending database before the package is made, so the package is consistent
        // and correctly stamped.
        QVERIFY(from.Exec(QStringLiteral("update ma_sector set sectype_id=9 where guid='") + S1 + QStringLiteral("'")));
    } else if (kind == QStringLiteral("changed")) {
        // One digit changes and the stamp stays old, so the checksum no longer agrees.
        o.Edit = [](QByteArray& d) {
            d.replace(TSXmlWriter::EncodeText(QStringLiteral("Участок 1")),
                      TSXmlWriter::EncodeText(QStringLiteral("Участок 7")));
        };
    } else if (kind == QStringLiteral("unstamped")) {
        o.Unstamped = true;
    } else if (kind == QStringLiteral("short")) {
        // Also without a new stamp: the checksum must report the cut before the broken XML does.
        o.Edit = [](QByteArray& d) { d.truncate(d.size() / 2); };
    } else if (kind == QStringLiteral("protocol")) {
        o.Protocol = QStringLiteral("DECLAR_REESTR");
    }
    QTemporaryDir out;
    QString archive;
    QVERIFY2(makeArchive(from, out.path(), QStringLiteral(ZANTREL_TEMPLATES_DIR), o, archive, error),
             qPrintable(error));

    const TResult merged = cli(p.Folder, {"merge-sectors", archive, "--lpu", "45", "--all", "--yes"});
    QVERIFY2(merged.Code == 1, qPrintable(QString::number(merged.Code) + merged.Out + merged.Err));
    QVERIFY2(merged.Err.contains(mergeMessage), qPrintable(merged.Err));
    // The closing line of a successful merge must not appear beside the error.
    QVERIFY(!(merged.Out + merged.Err).contains(QStringLiteral("ОПЕРАЦИИ ЗАВЕРШЕНЫ")));
    // The package alone is judged by the same reader (a sector type is a
    // rule of the receiving database, not of the package).
    const TResult verified = cli(p.Folder, {"package", "verify", archive});
    // An empty verifyMessage asks for code 0. The text check after it then holds for any output,
    // since every text contains the empty one.
    QVERIFY2(verified.Code == (verifyMessage.isEmpty() ? 0 : 1),
             qPrintable(QString::number(verified.Code) + verified.Out + verified.Err));
    QVERIFY2((verified.Out + verified.Err).contains(verifyMessage), qPrintable(verified.Out + verified.Err));
    const QString temp = p.Folder + QStringLiteral("/_tmp_");
    // Checked after both commands, so neither may leave an unpacked file behind.
    QVERIFY(!QFileInfo::exists(temp) || QDir(temp).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QString why;
    QVERIFY2(p.Unchanged(why), qPrintable(why));
}

// Starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestOutsideInputs)
#include "tst_outside_inputs.moc"
