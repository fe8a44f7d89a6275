// Bad input from outside, case by case through zantrel-cli: the settings
// file and its names, the database path and the database file, archives and
// packages. Every case ends with a clear Russian message and exit code 1, and
// leaves the tables (row counts and row checksums) and the settings as they were.
#include "FbDatabaseUnit.h"
#include "TestTableSumsUnit.h"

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
    QTemporaryDir lock;
    if (asUser && geteuid() == 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
        p.setProcessEnvironment(env);
        QStringList pre{QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search,-fowner"),
                        QStringLiteral("--inh-caps"), QStringLiteral("-all")};
        if (const group* g = getgrnam("firebird"))
            pre << QStringLiteral("--groups") << QString::number(g->gr_gid);
        else
            pre << QStringLiteral("--keep-groups");
        all = pre + QStringList{kCli} + all;
        program = QStringLiteral("setpriv");
    }
    p.start(program, all);
    TResult r;
    if (!p.waitForFinished(60000))
        return r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool canDropRights()
{
    return geteuid() != 0 || !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A program folder with its database and a few directory rows.
struct TProgram {
    QTemporaryDir Dir;
    QString Folder;
    QString Db;
    TTableSums Before;
    QString Error;

    bool Init()
    {
        Folder = Dir.path();
        Db = Folder + QStringLiteral("/zantrel.gdb");
        if (!QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"), Folder + QStringLiteral("/zantrel_emp.new")))
            return false;
        const TResult r = cli(Folder, {QStringLiteral("sql"),
                                       QStringLiteral("execute block as begin "
                                                      "insert into lpu (npp, name, ogrn, master) values (45, 'Поликлиника №1', '1026000000001', 1); "
                                                      "insert into city (city_id, name, sokr) values ('60000001000', 'Псков', 'г'); "
                                                      "insert into street (city_id, street_id, name, sokr) values ('60000001000', '0001', 'Ленина', 'ул'); "
                                                      "end")});
        if (r.Code != 0) {
            Error = r.Err;
            return false;
        }
        return TableSums(Db, Before, &Error);
    }
    // The tables of the program folder's database are as they were.
    bool Unchanged(QString& why)
    {
        TTableSums after;
        if (!TableSums(Db, after, &why))
            return false;
        if (after != Before) {
            for (auto it = Before.cbegin(); it != Before.cend(); ++it)
                if (after.value(it.key()) != it.value())
                    why += it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") + after.value(it.key()) + QLatin1Char('\n');
            return false;
        }
        return true;
    }
};
} // namespace

class TestOutsideInputs : public QObject {
    Q_OBJECT
private slots:
    void settingsFile_data();
    void settingsFile();
    void databasePath_data();
    void databasePath();
};

// ---- the settings file ----

void TestOutsideInputs::settingsFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");   // 0 as it is, 1 read-only folder, 2 read-only file
    QTest::addColumn<QString>("message");
    const QString bad = QStringLiteral("Недопустимое имя параметра");
    QTest::newRow("equals sign") << QStringList{"settings", "set", "A=B", "1"} << 0 << bad;
    QTest::newRow("opening bracket") << QStringList{"settings", "set", "[LOCAL", "1"} << 0 << bad;
    QTest::newRow("closing bracket") << QStringList{"settings", "set", "A]", "1"} << 0 << bad;
    QTest::newRow("line break") << QStringList{"settings", "set", "A\n[LOCAL]\nDBPATH", "/tmp/x"} << 0 << bad;
    QTest::newRow("carriage return") << QStringList{"settings", "set", "A\rB", "1"} << 0 << bad;
    QTest::newRow("second part") << QStringList{"settings", "set", "FormMain.a=b", "1"} << 0 << bad;
    QTest::newRow("section") << QStringList{"settings", "set", "HomeRegion", "60", "--section", "X]\n[LOCAL"}
                             << 0 << bad;
    QTest::newRow("read with a bad name") << QStringList{"settings", "get", "A=B"} << 0 << bad;
    QTest::newRow("read-only folder") << QStringList{"settings", "set", "HomeRegion", "61"} << 1
                                      << "Не удалось записать файл настроек:\n";
    QTest::newRow("read-only file") << QStringList{"settings", "set", "HomeRegion", "61"} << 2
                                    << "Файл доступен только для чтения.";
    QTest::newRow("delete in a read-only folder") << QStringList{"settings", "set", "HomeRegion", ""} << 1
                                                  << "Папка доступна только для чтения.";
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
    QCOMPARE(cli(p.Folder, {"settings", "set", "HomeRegion", "60"}).Code, 0);
    // A file written on Windows keeps its line ends.
    QByteArray text = readFile(ini);
    text.replace("\r\n", "\n").replace("\n", "\r\n");
    QVERIFY(writeFile(ini, text));
    const QByteArray before = readFile(ini);
    if (mode == 1)
        QVERIFY(QFile::setPermissions(p.Folder, QFile::ReadOwner | QFile::ExeOwner));
    if (mode == 2)
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner));
    const TResult r = cli(p.Folder, args, mode != 0);
    QFile::setPermissions(p.Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(r.Code, 1);
    QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
    QCOMPARE(readFile(ini), before);
    QString why;
    QVERIFY2(p.Unchanged(why), qPrintable(why));
    // The file still reads as before, and a good write keeps CR LF.
    QCOMPARE(cli(p.Folder, {"settings", "get", "HomeRegion"}).Out.trimmed(), QStringLiteral("60"));
    QCOMPARE(cli(p.Folder, {"settings", "set", "OperId", "7"}).Code, 0);
    const QByteArray after = readFile(ini);
    QVERIFY(after.contains("OPERID=7\r\n"));
    QCOMPARE(after.count("\r\n"), after.count("\n"));
}

// ---- the database path and the database file ----

void TestOutsideInputs::databasePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing" << "Отсутствует файл базы данных:\n";
    QTest::newRow("folder") << "folder" << "Указана папка, а не файл базы данных:";
    QTest::newRow("text file") << "text" << "Файл не является базой данных Firebird:";
    QTest::newRow("empty file") << "empty" << "Файл базы данных пуст (0 байт):";
    QTest::newRow("cut short") << "short" << "Файл базы данных повреждён или обрезан:";
    QTest::newRow("damaged pages") << "damaged" << "Файл базы данных повреждён или обрезан:";
    QTest::newRow("relative path to a text file") << "relative" << "Файл не является базой данных Firebird:";
    QTest::newRow("read-only file and folder") << "readonly" << "доступен только для чтения:";
    QTest::newRow("held by another process") << "held" << "или файл с базой занят другим процессом";
    QTest::newRow("server that does not answer") << "server" << "Сервер базы данных не отвечает:\n127.0.0.1/1:";
}

void TestOutsideInputs::databasePath()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    if (kind == QStringLiteral("readonly") && !canDropRights())
        QSKIP("setpriv is needed to drop root's rights");
    TProgram p;
    QVERIFY2(p.Init(), qPrintable(p.Error));
    QTemporaryDir other;
    const QString o = other.path();
    QString path;
    bool asUser = false;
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
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(o + QStringLiteral("/ro"), QFile::ReadOwner | QFile::ExeOwner |
                                                                     QFile::ReadGroup | QFile::ExeGroup));
        asUser = true;
    } else if (kind == QStringLiteral("held")) {
        holder = std::make_unique<TFbDatabase>();
        holder->SetDatabaseName(p.Db);
        QVERIFY2(holder->Open(), qPrintable(holder->LastError()));
    } else if (kind == QStringLiteral("server")) {
        path = QStringLiteral("127.0.0.1/1:/srv/zantrel.gdb");
    }
    if (!path.isEmpty())
        QCOMPARE(cli(p.Folder, {"settings", "set", "DBPath", path}).Code, 0);
    const QList<QStringList> commands = {{"init"},
                                         {"sql", "select count(*) from lpu"},
                                         {"check", "--lpu", "45"},
                                         {"cleanup"},
                                         {"load-dirs", o + QStringLiteral("/LPU.DBF")}};
    for (const QStringList& c : commands) {
        const TResult r = cli(p.Folder, c, asUser);
        QVERIFY2(r.Code == 1, qPrintable(c.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::number(r.Code) + r.Out + r.Err));
        QVERIFY2(r.Err.contains(QStringLiteral("Не удалось подключиться к базе данных!!!")) ||
                     r.Err.contains(QStringLiteral("Отсутствует файл базы данных")),
                 qPrintable(r.Err));
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        if (!path.isEmpty() && kind != QStringLiteral("server"))
            QVERIFY2(r.Err.contains(QStringLiteral("Путь к базе задан параметром DBPath")), qPrintable(r.Err));
        QVERIFY(r.Out.isEmpty());
    }
    holder.reset();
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

QTEST_GUILESS_MAIN(TestOutsideInputs)
#include "tst_outside_inputs.moc"
