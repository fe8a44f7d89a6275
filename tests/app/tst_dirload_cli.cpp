// zantrel-cli load-dirs against hostile directory files, a file system that
// fills up during the load and a kill in the middle of a large street load:
// no crash, a clear Russian message, exit 1, and the directories keep every
// row they had (row counts and a checksum of the rows before and after).
#include "ClassConnectionIBUnit.h"
#include "DbfMakerUnit.h"
#include "DbfTableUnit.h"
#include "FbDatabaseUnit.h"
#include "TestRowsUnit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

// A snapshot of the three directory tables. The tests take one before and one after a command, and
// a difference in a single table makes the two unequal.
struct TDirs {
    TTableDigest Lpu, City, Street;
    bool operator==(const TDirs& o) const { return Lpu == o.Lpu && City == o.City && Street == o.Street; }
};

// The directories of the program folder's database, read in this process
// (the command has ended, so the file is free).
bool ReadDirs(const QString& dbPath, TDirs& dirs, QString& error)
{
    TFbDatabase db;
    db.SetDatabaseName(dbPath);
    // On failure dirs stays as the caller passed it and error carries the reason.
    if (!db.Open()) {
        error = db.LastError();
        return false;
    }
    bool ok = false;
    {
        // The inner scope ends this object before the database it points to is closed.
        TClassConnectionIB c(&db);
        // Evaluation stops at the first digest that fails, so the later tables are not read and
        // the function returns false.
        ok = Digest(&c, QStringLiteral("lpu"), QStringLiteral("npp"), dirs.Lpu, &error) &&
             Digest(&c, QStringLiteral("city"), QStringLiteral("city_id"), dirs.City, &error) &&
             Digest(&c, QStringLiteral("street"), QStringLiteral("city_id, street_id"), dirs.Street, &error);
        // Nothing was changed, so the transaction is rolled back, also after a failed digest.
        c.Rollback();
    }
    // Closed before returning, since the tests go on to run commands on the same file.
    db.Close();
    return ok;
}

// Patches bytes of a file at an offset.
bool Patch(const QString& path, qint64 offset, const QByteArray& bytes)
{
    // ReadWrite does not truncate the file, so the bytes around the patch stay as they were. A
    // failed seek or a short write gives false.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// Copies the number as the host stores it, which puts the low byte first on a little-endian
// machine. The array owns its copy, so it outlives the parameter.
QByteArray Le32(quint32 v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}
// For example 65000 is 0xFDE8 and becomes the bytes E8 FD on a little-endian machine.
QByteArray Le16(quint16 v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 2);
}

// A STREET.DBF of n streets of region 60.
// renameEvery: every such street is named "Другая N" instead.
bool WriteStreets(const QString& path, int n, const QString& name = QStringLiteral("Улица"), int renameEvery = 0)
{
    TDbfWriter w;
    // The values passed to Append below follow this order, ten for ten. The fields that are left
    // empty can be as narrow as one character.
    const QVector<TDbfFieldSpec> fields = {
        {"CODE", 'C', 15, 0},      {"NAME", 'C', 20, 0},    {"SOCR", 'C', 4, 0},       {"INDEX", 'C', 6, 0},
        {"STREET_NPP", 'N', 9, 0}, {"CITY_IDM", 'C', 1, 0}, {"STREET_IDM", 'C', 1, 0}, {"DATEINS", 'D', 8, 0},
        {"DATEOPER", 'D', 8, 0},   {"DATEDEL", 'D', 8, 0},
    };
    if (!w.Create(path, fields, "IBM866"))
        return false;
    for (int i = 0; i < n; ++i) {
        // Two digits of region, nine and four more fill the 15 characters of CODE. The last four
        // run from 0001 to 9999: i = 9998 ends in 9999, and i = 9999 moves on to 000000002 and
        // 0001, so no code repeats.
        const QString code = QStringLiteral("60%1%2")
                                 .arg(i / 9999 + 1, 9, 10, QLatin1Char('0'))
                                 .arg(i % 9999 + 1, 4, 10, QLatin1Char('0'));
        // Zero means no renaming, and testing it first also avoids a division by zero. With 25 the
        // indexes 0, 25, 50 and so on are renamed, which are the streets numbered 1, 26, 51.
        const QString shown = renameEvery > 0 && i % renameEvery == 0 ? QStringLiteral("Другая") : name;
        // The number i + 1 makes each name different, so a row that is lost or swapped changes the
        // checksum.
        if (!w.Append({code, shown + QLatin1Char(' ') + QString::number(i + 1), QStringLiteral("ул"), QVariant(), i + 1,
                       QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}))
            return false;
    }
    return w.Finish();
}
} // namespace

class TestDirLoadCli : public QObject {
    Q_OBJECT
private:
    // Shared by all tests of the class and removed with it. The database in it carries over from
    // one test to the next, which is why the tests compare with a fresh snapshot and not with
    // fixed counts from the sample.
    QTemporaryDir FDir;
    QString FProgram; // the program folder, with the sample directories loaded
    QString FFiles; // the hostile files

    // Runs the command on the shared program folder. It returns the exit code, -1 if the command
    // did not start or finish in time, and -2 if it crashed, so that a crash cannot pass for the
    // exit 1 many tests expect. On -1 out and err are left alone.
    int Cli(const QStringList& args, QString* out = nullptr, QString* err = nullptr,
            const std::function<void(QProcess&)>& setup = {}, int timeoutMs = 120000)
    {
        // The setup has to come before start(), because a child process modifier set later would
        // have no effect on this run.
        QProcess p;
        if (setup)
            setup(p);
        p.start(kCli, QStringList{QStringLiteral("--folder"), FProgram} + args);
        if (!p.waitForFinished(timeoutMs))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        // exitCode() means something after a normal exit only, hence the check of the status
        // first.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // The database file the commands work on, which ReadDirs opens between them.
    QString Db() const { return FProgram + QStringLiteral("/zantrel.gdb"); }
    // Only builds the path; the tests create the folder themselves.
    QString File(const QString& name) const { return FFiles + QLatin1Char('/') + name; }

private slots:
    // Qt Test calls this before the other tests and skips them if it fails, so they can rely on
    // the region being set and on the three tables holding rows.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FProgram = FDir.filePath(QStringLiteral("program"));
        FFiles = FDir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(FProgram));
        QVERIFY(QDir().mkpath(FFiles));
        QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"), FProgram + "/zantrel_emp.new"));
        // Must come before the load, which needs the home region for settlements and streets. The
        // hostile files below are written with region 60 in mind.
        QCOMPARE(Cli({"settings", "set", "HomeRegion", "60"}), 0);
        QString out, err;
        QCOMPARE(Cli({"load-dirs", QStringLiteral(ZANTREL_SOURCE_DIR "/samples/dirs.zip")}, &out, &err), 0);
        TDirs dirs;
        QString error;
        QVERIFY2(ReadDirs(Db(), dirs, error), qPrintable(error));
        // With empty tables "the rows are unchanged" would hold trivially and prove nothing.
        QVERIFY(dirs.Lpu.Count > 0 && dirs.City.Count > 0 && dirs.Street.Count > 0);
    }

    // The kind picks the branch that builds the file and names its folder; the file name also
    // appears in the expected message. Where the message ends in a colon and a space, the reason
    // that follows is left open.
    void hostileFileRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // The codes in the message are the first two digits of CODE in the two records written for
        // this row.
        QTest::newRow("settlements of other regions only")
            << "regions"
            << "CITY.DBF"
            << "В файле нет записей региона 60 (коды регионов в файле: 61, 77)";
        QTest::newRow("streets all deleted") << "deleted"
                                             << "STREET.DBF"
                                             << "Все записи файла помечены как удалённые";
        QTest::newRow("streets all of kind ДОМ") << "houses"
                                                 << "STREET.DBF"
                                                 << "Все записи файла относятся к виду \"ДОМ\"";
        // The number in the message counts the refused records: three are written here, two for
        // the code page row below.
        QTest::newRow("names longer than the column") << "long"
                                                      << "STREET.DBF"
                                                      << "Все записи файла отбракованы - 3";
        QTest::newRow("bytes outside the code page") << "codepage"
                                                     << "CITY.DBF"
                                                     << "Все записи файла отбракованы - 2";
        QTest::newRow("a field of an unknown type") << "fieldtype"
                                                    << "STREET.DBF"
                                                    << "Все записи файла отбракованы";
        QTest::newRow("cut off in the middle") << "truncated"
                                               << "STREET.DBF"
                                               << "Ошибка при загрузке данных: ";
        QTest::newRow("more records in the header than in the file") << "count"
                                                                     << "STREET.DBF"
                                                                     << "Ошибка при загрузке данных: ";
        QTest::newRow("header longer than the file") << "header"
                                                     << "STREET.DBF"
                                                     << "Ошибка при загрузке данных: ";
        QTest::newRow("record length zero") << "reclen"
                                            << "STREET.DBF"
                                            << "Ошибка при загрузке данных: ";
        QTest::newRow("text, not a table") << "garbage"
                                           << "LPU.DBF"
                                           << "Ошибка при загрузке данных: ";
        QTest::newRow("empty file") << "zero"
                                    << "CITY.DBF"
                                    << "Ошибка при загрузке данных: ";
        QTest::newRow("a field missing") << "nofield"
                                         << "STREET.DBF"
                                         << "Структура файла некорректна";
        QTest::newRow("no records") << "norecords"
                                    << "LPU.DBF"
                                    << "Нет записей в файле!!!";
    }
    // Builds one damaged or unsuitable file, takes a snapshot, loads the file and takes another.
    // The load must end with exit 1 and its message, and the tables must be the same.
    void hostileFileRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, message);
        // A folder for each kind keeps the many files named STREET.DBF apart.
        const QString folder = File(kind);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + file;
        TDbfMaker street = TDbfMaker::Street();
        // Adds a record to the street table above, varying just the code, the kind of street and
        // the deleted mark, so that a refusal can be traced to one of these.
        auto row = [&](const QString& code, const QString& socr, bool deleted = false) {
            street.Record({code, "Улица", socr, "", "1", "", "", "", "", ""}, deleted);
        };
        if (kind == "regions") {
            TDbfMaker m = TDbfMaker::City();
            m.Record({"61001001000", "Чужой", "г", "", "", "", "", ""})
                .Record({"77001001000", "Столица", "г", "", "", "", "", ""});
            QVERIFY(m.Write(path));
        } else if (kind == "deleted" || kind == "houses") {
            // One branch serves two kinds: "houses" writes live records with the kind ДОМ,
            // "deleted" writes ordinary streets marked as deleted.
            for (int i = 1; i <= 3; ++i)
                row(QStringLiteral("60001001000000%1").arg(i), kind == "houses" ? "ДОМ" : "ул", kind == "deleted");
            QVERIFY(street.Write(path));
        } else if (kind == "long") {
            // The fields are declared by hand to give NAME 200 characters of room.
            TDbfMaker m;
            m.Field("CODE", 'C', 15)
                .Field("NAME", 'C', 200)
                .Field("SOCR", 'C', 10)
                .Field("INDEX", 'C', 6)
                .Field("STREET_NPP", 'N', 9)
                .Field("CITY_IDM", 'C', 11)
                .Field("STREET_IDM", 'C', 4)
                .Field("DATEINS", 'D')
                .Field("DATEOPER", 'D')
                .Field("DATEDEL", 'D');
            // 180 letters fit the 200 of the DBF field, so it is the database column and not the
            // file that is too short.
            for (int i = 1; i <= 3; ++i)
                m.Record({QStringLiteral("60001001000000%1").arg(i), QString(180, QChar(0x0416)), "ул", "", "1", "", "",
                          "", "", ""});
            QVERIFY(m.Write(path));
        } else if (kind == "codepage") {
            // Windows-1251 has no character at 0x98.
            TDbfMaker m(0xC9, "windows-1251");
            m.Field("CODE", 'C', 11)
                .Field("NAME", 'C', 10)
                .Field("SOCR", 'C', 10)
                .Field("INDEX", 'C', 6)
                .Field("OKATO", 'C', 11)
                .Field("DATEINS", 'D')
                .Field("DATEOPER", 'D')
                .Field("DATEDEL", 'D');
            // Ж is the byte C6 in Windows-1251, which gives the replacement below a run of bytes
            // to find in both records.
            m.Record({"60001001000", "ЖЖЖ", "г", "", "", "", "", ""})
                .Record({"60001002000", "ЖЖЖ", "г", "", "", "", "", ""});
            QVERIFY(m.Write(path));
            // The bytes are changed in the finished file, as no text could be encoded to the
            // unassigned value.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            f.close();
            // Three bytes replace three, so the record offsets and lengths in the header still
            // hold.
            bytes.replace(QByteArray("\xC6\xC6\xC6"), QByteArray("\x98\x98\x98"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file object ends with this branch and flushes the bytes then, before the load
            // reads the file.
            f.write(bytes);
        } else if (kind == "fieldtype") {
            TDbfMaker m;
            m.Field("CODE", 'C', 15)
                .Field("NAME", 'C', 20)
                .Field("SOCR", 'C', 10)
                .Field("INDEX", 'C', 6)
                .Field("STREET_NPP", 'I', 4)
                .Field("CITY_IDM", 'C', 11)
                .Field("STREET_IDM", 'C', 4)
                .Field("DATEINS", 'D')
                .Field("DATEOPER", 'D')
                .Field("DATEDEL", 'D');
            for (int i = 1; i <= 3; ++i)
                m.Record({QStringLiteral("60001001000000%1").arg(i), "Улица", "ул", "", "abcd", "", "", "", "", ""});
            QVERIFY(m.Write(path));
        } else if (kind == "truncated" || kind == "count" || kind == "header" || kind == "reclen") {
            // Ten fixed digits and five from the counter make the 15-digit codes, from
            // 600010010000001 on.
            for (int i = 1; i <= 200; ++i)
                row(QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')), "ул");
            QVERIFY(street.Write(path));
            // The file is first written whole and then broken in one place. In a DBF header the
            // record count is the 32-bit number at offset 4, the header length the 16-bit one at 8
            // and the record length the 16-bit one at 10. The count claims two billion records
            // where 200 exist.
            if (kind == "truncated")
                QVERIFY(TDbfMaker::CutTail(path, 1000));
            else if (kind == "count")
                QVERIFY(Patch(path, 4, Le32(2000000000u)));
            else if (kind == "header")
                QVERIFY(Patch(path, 8, Le16(65000)));
            else
                QVERIFY(Patch(path, 10, Le16(0)));
        } else if (kind == "garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Это не таблица DBF, а просто текст.\n");
        } else if (kind == "zero") {
            QFile f(path);
            // Opening for writing already creates the file; with nothing written it stays at zero
            // bytes.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "nofield") {
            // Just CODE and NAME are declared, so the record is well formed but the other street
            // fields are absent.
            TDbfMaker m;
            m.Field("CODE", 'C', 15).Field("NAME", 'C', 20).Record({"600010010000001", "Улица"});
            QVERIFY(m.Write(path));
        } else if (kind == "norecords") {
            // Writes the table with its fields and no record.
            QVERIFY(TDbfMaker::Lpu().Write(path));
        }

        TDirs before, after;
        QString error;
        QVERIFY2(ReadDirs(Db(), before, error), qPrintable(error));
        QString out, err;
        const int code = Cli({"load-dirs", path}, &out, &err);
        // Exit 1 also rules out the -2 of a crash and the -1 of a hang.
        QCOMPARE(code, 1);
        // Both channels are searched together, so the test does not depend on which of them
        // carries the message.
        const QString all = out + err;
        QVERIFY2(all.contains(QStringLiteral("Файл ") + file + QStringLiteral(": ") + message),
                 qPrintable(all.right(600)));
        if (kind == "codepage")
            QVERIFY2(all.contains(QStringLiteral("Запись 1: символы вне кодовой страницы")),
                     qPrintable(all.right(600)));
        QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
        // The digests hold a checksum beside the count, so rows replaced by as many others would
        // be noticed too.
        QVERIFY(after == before);
    }

    // The file system fills up during the load: the engine's write failure
    // is not a rejected record; the load stops and the old rows stay.
    void fileSystemFullKeepsOldRows()
    {
        const QString folder = File("full");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/STREET.DBF";
        const int n = 150000;
        QVERIFY(WriteStreets(path, n));
        TDirs before, after;
        QString error;
        QVERIFY2(ReadDirs(Db(), before, error), qPrintable(error));
        // Files may not grow beyond the copy of the DBF and a little more:
        // the database cannot take 150,000 streets within that.
        const qint64 limit = qMax(QFileInfo(path).size(), QFileInfo(Db()).size()) + 512 * 1024;
        // The limit is the larger of the two files plus 512 KB, so the database as it stands is
        // still within it and the failure comes while the load makes it grow.
        auto limitFiles = [limit](QProcess& p) {
            // The modifier runs in the child between fork and exec, so the limit binds the command
            // and not the test process.
            p.setChildProcessModifier([limit]() {
                // Writing past the limit raises SIGXFSZ, which by default ends the process. When
                // it is ignored the write fails with an error instead, as on a full disk, and an
                // ignored signal stays ignored across exec.
                std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit rl;
                // Soft and hard limit are set alike, so an unprivileged process cannot raise its
                // own again.
                rl.rlim_cur = rl.rlim_max = rlim_t(limit);
                setrlimit(RLIMIT_FSIZE, &rl);
            });
        };
        QString out, err;
        const int code = Cli({"load-dirs", path}, &out, &err, limitFiles);
        QCOMPARE(code, 1);
        const QString all = out + err;
        QVERIFY2(all.contains(QStringLiteral("Файл STREET.DBF: Ошибка при загрузке данных: ")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("прежние данные сохранены")), qPrintable(all));
        // A load that stopped must not claim success as well.
        QVERIFY2(!all.contains(QStringLiteral("Загружено успешно")), qPrintable(all));
        // The next start finds the database whole, with the old rows.
        QCOMPARE(Cli({"init"}, &out, &err), 0);
        QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
        QVERIFY(after == before);
    }

    // A kill at any moment of a 300,000-street load leaves the old rows, and
    // the next start and load work as usual.
    void killDuringLoadKeepsOldRows()
    {
        const QString folder = File("kill");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/STREET.DBF";
        const int n = 300000;
        // The names differ from those of the sample, so new rows that slipped into the table would
        // change the digest.
        QVERIFY(WriteStreets(path, n, QStringLiteral("Новая")));
        TDirs before, after;
        QString error;
        QVERIFY2(ReadDirs(Db(), before, error), qPrintable(error));
        // Captures the number of records processed so far, for example 5000 from "Обработано
        // записей: 5000 из".
        static const QRegularExpression progress(QStringLiteral("Обработано записей: (\\d+) из"));
        // Early in the inserts, then past the middle. The progress is shown
        // four times a second, so its last line may lie well before the end:
        // a kill waiting for 90 % could miss the load altogether.
        for (const int at : {1, n / 2}) {
            // Started directly and not through Cli, which would wait for the end and leave no
            // chance to kill it.
            QProcess p;
            // With the channels merged the progress is found whichever one it is written to.
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(kCli, {"--folder", FProgram, "load-dirs", path});
            QVERIFY(p.waitForStarted());
            QByteArray seen;
            bool killed = false;
            QElapsedTimer clock;
            clock.start();
            // Ends at the kill, when the command exits by itself, or after five minutes; the last
            // two leave killed false and fail the test.
            while (clock.elapsed() < 300000 && p.state() != QProcess::NotRunning) {
                p.waitForReadyRead(50);
                seen += p.readAll();
                // The bytes are decoded from the start each time, because a read may split a
                // Cyrillic letter between its two bytes.
                const QString text = QString::fromUtf8(seen);
                // Stays -1 until a progress line is seen, below both thresholds. The loop over the
                // matches leaves the newest number in it.
                int last = -1;
                for (auto it = progress.globalMatch(text); it.hasNext();)
                    last = it.next().captured(1).toInt();
                if (last >= at) {
                    // SIGKILL cannot be handled, so the command gets no chance to tidy up or roll
                    // back by itself.
                    p.kill();
                    killed = true;
                    break;
                }
            }
            // The process must be gone before ReadDirs opens the database file.
            p.waitForFinished(60000);
            QVERIFY2(killed, qPrintable(QString::fromUtf8(seen)));
            QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
            QVERIFY2(after == before,
                     qPrintable(QStringLiteral("killed at %1: %2 streets").arg(at).arg(after.Street.Count)));
            QString out, err;
            // Start-up works on the database after the kill, so the rows are compared once more
            // when it is done.
            QCOMPARE(Cli({"init"}, &out, &err), 0);
            QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
            QVERIFY(after == before);
        }
        // The same file loads in full afterwards, keys and indexes in place.
        QString out, err;
        QCOMPARE(Cli({"load-dirs", path}, &out, &err, {}, 600000), 0);
        QVERIFY2(out.contains(QStringLiteral("Файл STREET.DBF: Загружено успешно - 300000.")), qPrintable(out + err));
        // STREET is a view, so its base table is looked up in the system tables first; the inner
        // select needs the view to read exactly one table. A null in rdb$index_inactive means
        // active, hence the coalesce.
        QCOMPARE(Cli({"sql", "select count(*) from rdb$indices where rdb$relation_name = (select rdb$relation_name "
                             "from rdb$view_relations where rdb$view_name = 'STREET') and "
                             "coalesce(rdb$index_inactive, 0) = 0"},
                     &out),
                 0);
        QCOMPARE(out.split(QLatin1Char('\n')).value(1).trimmed(), QStringLiteral("4"));
        // The tables the killed loads were filling are gone, and so is the
        // one the view read before.
        QCOMPARE(Cli({"sql", "select count(*) from rdb$relations where rdb$relation_name starting with 'STREET_'"},
                     &out),
                 0);
        // The one left is the table the view reads now. STARTING WITH takes the underscore
        // literally, so the view STREET itself is not counted.
        QCOMPARE(out.split(QLatin1Char('\n')).value(1).trimmed(), QStringLiteral("1"));
        QCOMPARE(Cli({"sql", "select count(*) from street"}, &out), 0);
        QCOMPARE(out.split(QLatin1Char('\n')).value(1).trimmed(), QStringLiteral("300000"));

        // A reload that writes only the differences (every 25th street
        // renamed), killed while it writes them: the rows loaded before stay.
        const QString changed = folder + "/changed/STREET.DBF";
        // A subfolder lets the changed file keep the name STREET.DBF.
        QVERIFY(QDir().mkpath(folder + "/changed"));
        QVERIFY(WriteStreets(changed, n, QStringLiteral("Новая"), 25));
        // A new snapshot is needed: the rows to be kept are now the 300,000 just loaded, not those
        // of the sample.
        QVERIFY2(ReadDirs(Db(), before, error), qPrintable(error));
        {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(kCli, {"--folder", FProgram, "load-dirs", changed});
            QVERIFY(p.waitForStarted());
            QByteArray seen;
            bool killed = false;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 300000 && p.state() != QProcess::NotRunning) {
                p.waitForReadyRead(50);
                seen += p.readAll();
                // The rows gone are deleted: the rewriting has begun.
                if (QString::fromUtf8(seen).contains(QStringLiteral("Очистка старых данных...OK"))) {
                    // The text ends in OK, so the kill falls after the clearing step has finished
                    // and before the load reports its end.
                    p.kill();
                    killed = true;
                    break;
                }
            }
            p.waitForFinished(60000);
            QVERIFY2(killed, qPrintable(QString::fromUtf8(seen)));
            // Shows that the load took the comparing path; a full rewrite would pass the other
            // checks without testing this one.
            QVERIFY2(QString::fromUtf8(seen).contains(QStringLiteral("Сравнение с прежними данными...OK")),
                     qPrintable(QString::fromUtf8(seen)));
        }
        QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
        QVERIFY(after == before);
        QCOMPARE(Cli({"init"}, &out, &err), 0);
        QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
        QVERIFY(after == before);
        // Loaded to its end, it leaves the renamed streets and the rest.
        QCOMPARE(Cli({"load-dirs", changed}, &out, &err, {}, 600000), 0);
        QVERIFY2(out.contains(QStringLiteral("Файл STREET.DBF: Загружено успешно - 300000.")), qPrintable(out + err));
        QCOMPARE(Cli({"sql", "select count(*) from street where name starting with 'Другая'"}, &out), 0);
        // 300,000 streets with every 25th renamed gives 12,000, from index 0 to 299,975.
        QCOMPARE(out.split(QLatin1Char('\n')).value(1).trimmed(), QStringLiteral("12000"));
        QCOMPARE(Cli({"sql", "select count(*) from street"}, &out), 0);
        // The renamed streets replace their former rows, so the total does not grow.
        QCOMPARE(out.split(QLatin1Char('\n')).value(1).trimmed(), QStringLiteral("300000"));
    }

    // A second load of the street table while a first one (of the
    // differences) is comparing: the table ends as exactly one of the two
    // files, never a mix; the second load either loaded its file after the
    // first or was refused with a message and exit 1.
    void secondLoadOfTheSameTable()
    {
        const QString folder = File("two");
        for (const char* sub : {"/base", "/first", "/second"})
            QVERIFY(QDir().mkpath(folder + sub));
        const int n = 300000;
        // The first file differs from the base in every 25th street (4 %):
        // written as differences; the second in all of them.
        QVERIFY(WriteStreets(folder + "/base/STREET.DBF", n, QStringLiteral("Новая"), 25));
        // Same codes as the base, but without the renaming: 12,000 names differ.
        QVERIFY(WriteStreets(folder + "/first/STREET.DBF", n, QStringLiteral("Новая")));
        QVERIFY(WriteStreets(folder + "/second/STREET.DBF", n, QStringLiteral("Вторая")));
        QString out, err;
        // Puts the table into a known state, whatever the test before left in it.
        QCOMPARE(Cli({"load-dirs", folder + "/base/STREET.DBF"}, &out, &err, {}, 600000), 0);

        // Runs in the background, while the second load below goes through Cli and blocks until it
        // ends.
        QProcess first;
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(kCli, {"--folder", FProgram, "load-dirs", folder + "/first/STREET.DBF"});
        QVERIFY(first.waitForStarted());
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        // The text searched for has no OK at its end, so the loop stops as soon as the comparison
        // begins.
        while (clock.elapsed() < 300000 && first.state() != QProcess::NotRunning &&
               !QString::fromUtf8(seen).contains(QStringLiteral("Сравнение с прежними данными..."))) {
            first.waitForReadyRead(20);
            seen += first.readAll();
        }
        // If the first load had already ended, the two would not overlap and the test would show
        // nothing.
        QVERIFY2(first.state() != QProcess::NotRunning, qPrintable(QString::fromUtf8(seen)));
        const int secondCode = Cli({"load-dirs", folder + "/second/STREET.DBF"}, &out, &err, {}, 600000);
        const QString second = out + err;
        QVERIFY(first.waitForFinished(600000));
        // Takes in what the first load printed while the second was running, as the checks below
        // need its closing lines.
        seen += first.readAll();
        // The first load must succeed whatever became of the second.
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(QString::fromUtf8(seen).contains(QStringLiteral("Файл STREET.DBF: Загружено успешно - 300000.")),
                 qPrintable(QString::fromUtf8(seen)));
        QVERIFY2(QString::fromUtf8(seen).contains(QStringLiteral("Сравнение с прежними данными...OK")),
                 qPrintable(QString::fromUtf8(seen)));
        if (secondCode != 0) {
            // A refusal is exit 1; a crash (-2) or a timeout (-1) does not count as one.
            QCOMPARE(secondCode, 1);
            QVERIFY2(second.contains(QStringLiteral("другим процессом")), qPrintable(second));
            QVERIFY2(!second.contains(QStringLiteral("Загружено успешно")), qPrintable(second));
        } else {
            QVERIFY2(second.contains(QStringLiteral("Файл STREET.DBF: Загружено успешно - 300000.")), qPrintable(second));
        }

        // The table holds exactly the file that loaded last: loading that
        // file once more changes nothing.
        TDirs after, again;
        QString error;
        QVERIFY2(ReadDirs(Db(), after, error), qPrintable(error));
        // Exit 0 means the second file was written after the first; otherwise the first file is
        // what the table must hold.
        const QString last = folder + (secondCode == 0 ? "/second/STREET.DBF" : "/first/STREET.DBF");
        QCOMPARE(Cli({"load-dirs", last}, &out, &err, {}, 600000), 0);
        QVERIFY2(ReadDirs(Db(), again, error), qPrintable(error));
        // If rows of the other file had remained, this reload would have replaced them and changed
        // the digest.
        QVERIFY(after == again);
        QCOMPARE(after.Street.Count, qint64(n));
        // All names of the expected file begin with the same word, so a leftover from the other
        // file or a "Другая" from the base would bring the count below n.
        QCOMPARE(Cli({"sql", "select count(*) from street where name starting with '" +
                                 QString(secondCode == 0 ? "Вторая" : "Новая") + "'"},
                     &out),
                 0);
        QCOMPARE(out.split(QLatin1Char('\n')).value(1).trimmed(), QString::number(n));
    }
};

QTEST_GUILESS_MAIN(TestDirLoadCli)
#include "tst_dirload_cli.moc"
