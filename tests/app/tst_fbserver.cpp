// Server mode: a throw-away Firebird 3 server of its own on loopback (own
// configuration, port, lock folder, security database and user, database),
// two clients working at once on one database, zantrel-cli against the
// server, and the password rule (no built-in password: the program asks,
// zantrel-cli refuses). Skipped only where the server is not installed
// (Debian package firebird3.0-server; scripts/setup.sh installs it).
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassSectorOptimizatorUnit.h"
#include "DataModuleUnit.h"
#include "FbDatabaseUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"

#include "../ui/tst_xlsreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {
// The folder comes from the build as a string literal, so the path is joined at compile time.
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");
// The guids of sectors 1 and 2 as kRows inserts them. The two places must hold the same text,
// since twoClientsAtOnce adds addresses under these guids.
const QString kA = QStringLiteral("{60000000-0000-0000-0000-00000000000A}");
const QString kB = QStringLiteral("{60000000-0000-0000-0000-00000000000B}");

// The environment variable wins over the Debian path; a variable set to an empty text counts as
// not set. Whether the program exists is checked later, in initTestCase.
QString ServerProgram()
{
    const QString given = qEnvironmentVariable("ZANTREL_FB_SERVER");
    return given.isEmpty() ? QStringLiteral("/usr/sbin/firebird") : given;
}

// The installed Firebird root (plugins, intl, messages) the private root links to.
QString SystemRoot()
{
    // Multiarch folders such as /usr/lib/x86_64-linux-gnu/firebird/3.0 are tried first, then the
    // plain locations. The first one that holds the engine plugin wins; an empty result makes
    // initTestCase skip the tests.
    QStringList candidates;
    for (const QString& d : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << QStringLiteral("/usr/lib/") + d + QStringLiteral("/firebird/3.0");
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so")))
            return c;
    return QString();
}

// Binds a socket to port 0, which makes the kernel pick a free port, and reads the number back
// with getsockname. Returns 0 when any step fails.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    // Closing the socket gives the port back, so that the server can bind it later.
    if (s >= 0)
        close(s);
    return port;
}

// A complete TCP connect to loopback is the probe. initTestCase uses it to wait for the server,
// cleanupTestCase to see that the server is gone.
bool Accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0)
        close(s);
    return ok;
}

// The local addresses listening on the port ("0100007F" is 127.0.0.1).
QStringList Listeners(int port)
{
    QStringList found;
    // Both tables are read because an IPv6 listener is listed in tcp6 alone. Its address has 32
    // hex digits, so it cannot pass for 0100007F in the loopback check.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        // The first line of the table holds the column headings.
        for (const QByteArray& line : lines.mid(1)) {
            // The columns are padded with blanks, so they are squeezed before the split. Column 1
            // is then the local address and port, column 3 the socket state, where 0A means
            // listening.
            const QList<QByteArray> cols = line.simplified().split(' ');
            if (cols.size() < 4 || cols.at(3) != "0A")
                continue;
            const QList<QByteArray> local = cols.at(1).split(':');
            // The kernel prints the port in hexadecimal: 3050 appears as 0BEA.
            if (local.size() == 2 && local.at(1).toInt(nullptr, 16) == port)
                found << QString::fromLatin1(local.at(0));
        }
    }
    return found;
}

// Code stays -1 when the command did not finish in time, which no check for 0 or 1 accepts.
struct TResult {
    int Code = -1;
    QString Out;
    QString Err;
};

// One block, so a single Execute inserts all the rows, and an error in one insert undoes the
// others too.
const char* const kRows =
    "execute block as begin "
    "insert into lpu (npp,name,master) values (45,'Поликлиника 45',1); "
    "insert into city (city_id,name,sokr) values ('60000001000','Псков','г'); "
    "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул'); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{60000000-0000-0000-0000-00000000000A}',45,1,'Участок 1',1,0); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{60000000-0000-0000-0000-00000000000B}',45,2,'Участок 2',1,0); "
    "end";

// A dialog service that answers the password question.
class TPasswordDialogs : public TScriptedDialogService {
public:
    // Counts and records the question, then hands out Answer. An empty Answer returns false, so a
    // service left at its defaults plays a user who declines.
    bool AskPassword(const QString& text, const QString& caption, QString& password) override
    {
        ++Asked;
        AskedText = text + QStringLiteral("|") + caption;
        password = Answer;
        return !Answer.isEmpty();
    }
    QString Answer;
    int Asked = 0;
    QString AskedText;
};
} // namespace

// The slots run in the order of their declaration, and the order matters: twoClientsAtOnce leaves
// house 2 in both sectors, and cliAgainstTheServer expects exactly that one overlap.
class TestFbServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoClientsAtOnce();
    void cliAgainstTheServer();
    void passwordIsAskedNeverBuiltIn();

private:
    QString Remote() const { return QStringLiteral("127.0.0.1/%1:%2").arg(FPort).arg(FDbPath); }
    std::unique_ptr<TFbDatabase> Client();
    TResult Cli(const QString& folder, const QStringList& args);
    QString MakeFolder(const QString& name, const QString& password);

    // Declared before FServer, so it is destroyed after it: the server process has ended by the
    // time its folder is removed.
    QTemporaryDir FBase;
    QString FRoot;
    QString FDbPath;
    // The first 20 of a random guid's 32 hex digits. It cannot contain a quote, which MakeSecurity
    // relies on when it puts the password into the statement's text.
    QString FPassword;
    int FPort = 0;
    QProcess FServer;
    // Set once the server process has started. cleanupTestCase also runs after a skipped or failed
    // initTestCase and must then leave FServer alone.
    bool FStarted = false;
};

// Returns the object even when opening fails, with the reason printed as a warning, so callers
// check Connected() before they use it.
std::unique_ptr<TFbDatabase> TestFbServer::Client()
{
    std::unique_ptr<TFbDatabase> db(new TFbDatabase);
    db->SetDatabaseName(Remote());
    db->SetUserName(QStringLiteral("SYSDBA"));
    db->SetPassword(FPassword);
    if (!db->Open())
        qWarning("%s", qPrintable(db->LastError()));
    return db;
}

// Runs zantrel-cli to its end. After 60 seconds without an end the result keeps Code -1 and empty
// texts.
TResult TestFbServer::Cli(const QString& folder, const QStringList& args)
{
    QProcess p;
    // The command line uses the machine's own client set-up.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed from the child's copy of the environment; this process keeps its own.
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    p.setProcessEnvironment(env);
    p.start(kCli, QStringList{QStringLiteral("--folder"), folder} + args);
    TResult r;
    if (!p.waitForFinished(60000))
        return r;
    r.Code = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Makes a program folder under FBase whose settings point to the test server. An empty password
// gives the folder passwordIsAskedNeverBuiltIn needs, where the password has to come from
// elsewhere.
QString TestFbServer::MakeFolder(const QString& name, const QString& password)
{
    const QString folder = FBase.filePath(name);
    QDir().mkpath(folder + QStringLiteral("/Templates"));
    QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/Templates/RList.xlsx"),
                folder + QStringLiteral("/Templates/RList.xlsx"));
    TClassMainSettings s(folder + QStringLiteral("/"));
    s.SetParam(QStringLiteral("DBPath"), Remote());
    s.SetParam(QStringLiteral("DBUser"), QStringLiteral("SYSDBA"));
    s.SetParam(QStringLiteral("DBPassword"), password);
    return folder;
}

// The order is fixed: the configuration must exist before the security database is made, the
// server needs both when it starts, and the rows go in through the running server. A failed check
// ends the function, and the test slots are then not run.
void TestFbServer::initTestCase()
{
    const QString server = ServerProgram();
    const QString system = SystemRoot();
    if (!QFileInfo(server).isExecutable() || system.isEmpty())
        QSKIP("The Firebird server is not installed (Debian package firebird3.0-server, which scripts/setup.sh "
              "installs): server mode is not tested on this machine.");
    QVERIFY(FBase.isValid());
    const QString base = FBase.path();
    FRoot = base + QStringLiteral("/root");
    for (const char* d : {"root", "lock", "clientlock", "tmp", "sec", "db"})
        QVERIFY(QDir().mkpath(base + QLatin1Char('/') + QLatin1String(d)));
    // A private root: the installed plugins and messages, our own configuration.
    for (const char* entry : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf"})
        if (QFileInfo::exists(system + QLatin1Char('/') + QLatin1String(entry)))
            QVERIFY(QFile::link(system + QLatin1Char('/') + QLatin1String(entry),
                                FRoot + QLatin1Char('/') + QLatin1String(entry)));
    // The character sets module is refused through a link: it is copied.
    QVERIFY(QDir().mkpath(FRoot + QStringLiteral("/intl")));
    for (const QString& f : QDir(system + QStringLiteral("/intl")).entryList(QDir::Files))
        QVERIFY(QFile::copy(system + QStringLiteral("/intl/") + f, FRoot + QStringLiteral("/intl/") + f));
    FPort = FreePort();
    QVERIFY(FPort > 0);
    {
        // The inner block closes both configuration files, which writes out their buffers before
        // the child process and the server read them.
        QFile conf(FRoot + QStringLiteral("/firebird.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Srp is named for the server, the client and the user manager alike, so the user that
        // MakeSecurity creates with that plugin is one the server can authenticate. DatabaseAccess
        // limits opening by path to the db and sec folders, so FDbPath has to lie in db.
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "ServerMode = Super\n"
                                  "AuthServer = Srp\n"
                                  "AuthClient = Srp\n"
                                  "UserManager = Srp\n"
                                  "WireCrypt = Enabled\n"
                                  "DatabaseAccess = Restrict %2/db;%2/sec\n")
                       .arg(FPort)
                       .arg(base)
                       .toUtf8());
        // Points the security.db alias at the private file instead of the installed one, and
        // closes it to clients that come over the network.
        QFile dbs(FRoot + QStringLiteral("/databases.conf"));
        QVERIFY(dbs.open(QIODevice::WriteOnly));
        dbs.write(
            QStringLiteral("security.db = %1/sec/security3.fdb\n{\n\tRemoteAccess = false\n}\n").arg(base).toUtf8());
    }
    // The security database and the server's user are made by a child
    // process whose embedded engine reads the same configuration (this
    // process only ever talks to the server).
    FPassword = QUuid::createUuid().toString(QUuid::Id128).left(20);
    {
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), FRoot);
        // The child gets a lock folder other than the server's, so the two engines do not share
        // lock files.
        env.insert(QStringLiteral("FIREBIRD_LOCK"), base + QStringLiteral("/clientlock"));
        maker.setProcessEnvironment(env);
        // With the channels merged, readAll below also returns what MakeSecurity prints to stderr,
        // and the failure message shows it.
        maker.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same program; main sees the switch and calls MakeSecurity instead of
        // running the tests.
        maker.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--make-security"), base + QStringLiteral("/sec/security3.fdb"), FPassword});
        QVERIFY(maker.waitForFinished(60000));
        // The exit status is checked as well, because the exit code of a crashed process means
        // nothing.
        QVERIFY2(maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0,
                 qPrintable(QString::fromUtf8(maker.readAll())));
    }
    // The throw-away database: the empty database the build delivers.
    FDbPath = base + QStringLiteral("/db/zantrel.gdb");
    QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"), FDbPath));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), FRoot);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), base + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), base + QStringLiteral("/tmp"));
    FServer.setProcessEnvironment(env);
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    // The server goes with this test even when the test itself is killed.
    FServer.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Started directly, without a guardian, so FServer is the server process itself and
    // terminate() reaches it.
    FServer.start(server, {});
    // This tells no more than that the process runs. The port opens some time later, hence the
    // loop below.
    QVERIFY2(FServer.waitForStarted(10000), qPrintable(FServer.errorString()));
    FStarted = true;
    QElapsedTimer t;
    t.start();
    // Ends at the first accepted connection, when the server dies, or after 20 seconds; the check
    // after it decides which it was. qWait keeps events running, so FServer.state() notices an
    // early exit.
    while (!Accepts(FPort) && FServer.state() == QProcess::Running && t.elapsed() < 20000)
        QTest::qWait(100);
    // Joins the console output and firebird.log for failure messages. readAll takes the output
    // away, so a second call returns just what has arrived since; a log that cannot be opened adds
    // nothing.
    auto serverLog = [this] {
        QFile log(FRoot + QStringLiteral("/firebird.log"));
        return QString::fromUtf8(FServer.readAll() + (log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray()));
    };
    QVERIFY2(Accepts(FPort), qPrintable(serverLog()));
    // Loopback only.
    const QStringList listeners = Listeners(FPort);
    // An empty list would pass the loop below without a single comparison.
    QVERIFY(!listeners.isEmpty());
    for (const QString& l : listeners)
        QVERIFY2(l == QStringLiteral("0100007F"), qPrintable(listeners.join(' ')));

    std::unique_ptr<TFbDatabase> db = Client();
    QVERIFY2(db->Connected(), qPrintable(db->LastError() + QStringLiteral("\n") + serverLog()));
    TClassConnectionIB c(db.get());
    QVERIFY2(c.Execute(QString::fromUtf8(kRows)), qPrintable(c.Errors().JoinMessages()));
    // Other connections see the rows after this commit and not before.
    QVERIFY(c.Commit());
}

void TestFbServer::cleanupTestCase()
{
    if (!FStarted)
        return;
    // A polite stop first, so the server can close its databases; it is killed if it still runs
    // after 20 seconds.
    FServer.terminate();
    if (!FServer.waitForFinished(20000)) {
        FServer.kill();
        FServer.waitForFinished(5000);
    }
    // A refused connection shows that no process is left listening on the port.
    QVERIFY(!Accepts(FPort));
}

void TestFbServer::twoClientsAtOnce()
{
    std::unique_ptr<TFbDatabase> a = Client(), b = Client();
    QVERIFY(a->Connected() && b->Connected());
    TClassConnectionIB ca(a.get()), cb(b.get());
    // Inserts one address without committing, so the row stays in the caller's open transaction.
    // Values and names are paired by position.
    auto add = [](TClassConnectionIB& c, const QString& guid, int house) {
        return c.ExecuteWithParams(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house) "
                                                  "values (:guid,45,'60000001000','0001',:house)"),
                                   {guid, house}, {QStringLiteral("guid"), QStringLiteral("house")});
    };
    auto count = [](TClassConnectionIB& c) {
        return c.QueryValue(QStringLiteral("select count(*) from ma_addr where lpunpp=45")).toInt();
    };
    // Each adds to its own sector; both transactions are open at once.
    QVERIFY2(add(ca, kA, 1) && add(ca, kA, 2), qPrintable(ca.Errors().JoinMessages()));
    QVERIFY2(add(cb, kB, 3) && add(cb, kB, 4), qPrintable(cb.Errors().JoinMessages()));
    // Two and not four: each client sees its own uncommitted rows but not those of the other.
    QCOMPARE(count(ca), 2);
    QCOMPARE(count(cb), 2);
    // The server's own attachments and embedded ones have no remote protocol, so the two counted
    // here prove that both clients came over the network.
    QVERIFY(ca.QueryValue(QStringLiteral("select count(*) from mon$attachments where mon$remote_protocol is not null"))
                .toInt() >= 2);
    QVERIFY(ca.Commit());
    QVERIFY(cb.Commit());
    // After the commits both see each other's rows.
    QCOMPARE(count(ca), 4);
    QCOMPARE(count(cb), 4);

    // The second adds house 2, which the first sector holds: the overlap is
    // reported to it.
    QVERIFY(add(cb, kB, 2));
    QVERIFY(cb.Commit());
    TClassSectorOptimizator check;
    check.SetConnection(b.get());
    QVERIFY(check.Lpu()->LoadByNpp(45));
    // Sector 1 holds houses 1 and 2, sector 2 holds 3, 4 and 2, so house 2 is the one overlap.
    QCOMPARE(check.CrossingCount(), 1);
    QVERIFY(cb.Execute(QStringLiteral("select id, id2, hs from ma_cscross_v where lpunpp=45")));
    TDataSet* ds = cb.DataSet();
    QVERIFY(!ds->Eof());
    // Compared as a set, because the query does not fix which sector comes as id and which as id2.
    QCOMPARE(QSet<int>({ds->Field(0).AsInteger(), ds->Field(1).AsInteger()}), QSet<int>({1, 2}));
    QCOMPARE(ds->Field(2).AsInteger(), 2);
    cb.Close();
    cb.Commit();
    // And the first sees it as well.
    TClassSectorOptimizator other;
    other.SetConnection(a.get());
    QVERIFY(other.Lpu()->LoadByNpp(45));
    QCOMPARE(other.CrossingCount(), 1);
}

void TestFbServer::cliAgainstTheServer()
{
    // The test's own attachment stays open while the commands run.
    std::unique_ptr<TFbDatabase> held = Client();
    QVERIFY(held->Connected());
    const QString folder = MakeFolder(QStringLiteral("cli"), FPassword);
    TResult r = Cli(folder, {QStringLiteral("check"), QStringLiteral("--lpu"), QStringLiteral("45")});
    QCOMPARE(r.Code, 1); // the overlap is a critical finding
    QVERIFY2(r.Out.contains(QStringLiteral("Пересечения адресов: 1")), qPrintable(r.Out + r.Err));
    const QString file = folder + QStringLiteral("/r2.xlsx");
    r = Cli(folder, {QStringLiteral("report"), QStringLiteral("r2"), QStringLiteral("--lpu"), QStringLiteral("45"),
                     QStringLiteral("--out"), file});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    const TXlsxBook book = ReadXlsx(file, QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY2(book.Ok, qPrintable(book.Error));
    QVERIFY2(book.Text("A8").startsWith(QStringLiteral("1.")), qPrintable(book.Text("A8")));
    // The password must not leak into either output stream, not even in a successful run.
    QVERIFY(!r.Err.contains(FPassword) && !r.Out.contains(FPassword));

    // A wrong password is the server's refusal; it is not shown.
    const QString wrong = MakeFolder(QStringLiteral("wrong"), QStringLiteral("wrong-secret-1"));
    r = Cli(wrong, {QStringLiteral("sql"), QStringLiteral("select count(*) from ma_addr")});
    QCOMPARE(r.Code, 1);
    QVERIFY(!r.Err.contains(QStringLiteral("wrong-secret-1")));
}

void TestFbServer::passwordIsAskedNeverBuiltIn()
{
    const QString folder = MakeFolder(QStringLiteral("ask"), QString());
    // zantrel-cli cannot ask: it refuses with a clear message.
    const TResult r = Cli(folder, {QStringLiteral("sql"), QStringLiteral("select count(*) from ma_addr")});
    QCOMPARE(r.Code, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("DBPassword")), qPrintable(r.Err));

    // The program asks through the dialog service.
    {
        TClassMainSettings settings(folder + QStringLiteral("/"));
        TPasswordDialogs dialogs;
        dialogs.Answer = FPassword;
        // Declared after dialogs and settings, so it is destroyed before them.
        TDM dm(&settings);
        TMemoryProgressLog log;
        QVERIFY2(dm.DataModuleCreate(&log, false), qPrintable(log.Text()));
        // One question for the whole start; a second one would fail here.
        QCOMPARE(dialogs.Asked, 1);
        QVERIFY2(dialogs.AskedText.contains(QStringLiteral("SYSDBA")), qPrintable(dialogs.AskedText));
        // The two sectors of kRows. The query shows that the typed password really opened the
        // connection.
        QCOMPARE(dm.Connection()->QueryValue(QStringLiteral("select count(*) from ma_sector")).toInt(), 2);
        // What was typed is not stored.
        QCOMPARE(settings.GetParam(QStringLiteral("DBPassword")), QString());
        dm.DataModuleDestroy();
    }
    // Declined: the start fails and says what is missing.
    {
        TClassMainSettings settings(folder + QStringLiteral("/"));
        TPasswordDialogs dialogs;
        TDM dm(&settings);
        TMemoryProgressLog log;
        // Answer was left empty, so AskPassword returned false.
        QVERIFY(!dm.DataModuleCreate(&log, false));
        QCOMPARE(dialogs.Asked, 1);
        QVERIFY2(dm.ErrorText().contains(QStringLiteral("DBPassword")), qPrintable(dm.ErrorText()));
    }
}

// The child's work: a new security database holding SYSDBA with the password.
static int MakeSecurity(const QString& path, const QString& password)
{
    QString error;
    if (!TFbDatabase::CreateDatabase(path, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TFbDatabase sec;
    // A bare path without a host is opened by the embedded engine, which takes the user name
    // without a password. That is how the first user can be made before any server runs.
    sec.SetDatabaseName(path);
    sec.SetUserName(QStringLiteral("SYSDBA"));
    if (!sec.Open()) {
        fprintf(stderr, "%s\n", qPrintable(sec.LastError()));
        return 1;
    }
    TClassConnectionIB c(&sec);
    // The password is the test's own random text.
    const bool ok = c.Execute(QStringLiteral("create or alter user SYSDBA password '") + password +
                              QStringLiteral("' using plugin Srp")) &&
                    c.Commit();
    if (!ok)
        fprintf(stderr, "%s\n", qPrintable(c.Errors().JoinMessages()));
    // Closed before the process ends, so the file is released for the server that opens it next.
    sec.Close();
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    // Exactly four arguments: the program, the switch, the path and the password. This is decided
    // before the test object exists and before qExec, which would refuse the switch as an unknown
    // option.
    if (argc == 4 && qstrcmp(argv[1], "--make-security") == 0) {
        QCoreApplication app(argc, argv);
        return MakeSecurity(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestFbServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbserver.moc"
