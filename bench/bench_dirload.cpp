// Directory reload benchmark: a STREET.DBF of N records (default 1,000,000)
// is written, then
//   bare   — a plain Firebird OO-API loop: one prepared insert of the same
//            rows into a table of the same columns without any index or key,
//            values written straight into the input message, one commit;
//   reload — the program's directory loader (TDirectoryLoad::LoadDirectoryFile)
//            reloading the file into a copy of a database that already holds
//            the same N streets: keeping the indexes up row by row (the load
//            as it was), every row renamed and rewritten in the same table
//            with the indexes built after the load, the whole table loaded
//            into a fresh table the view is switched to, only the
//            differences written (none: the same file), a file of a month
//            later (about 2 % of the rows renamed, gone or new), and every
//            row renamed (the fresh table again);
// and prints the times (of the bare insert and the quicker reloads: the best
// of three runs, each printed), the ratios reload / bare, the peak resident size of
// each step (VmHWM, reset before it) and of the run so far (getrusage), and
// what the table lock every load takes costs.
//
//   bench_dirload [RECORDS] [WORKDIR] [noexpr|quick]
// ("quick": without the two slow in-place steps, whose heavy writing slows
// the disk for the steps after them)
#include "ClassMainSettingsUnit.h"
#include "DbfTableUnit.h"
#include "DirectoryIndexesUnit.h"
#include "DirectoryLoadUnit.h"
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "ProgressLogUnit.h"
#include "SchemaRunnerUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <firebird/Interface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Firebird;

namespace {

// The record i of the generated street directory, as texts.
struct TStreetRow {
    char Code[16];
    char Name[40];
    char Index[8];
    int Npp;
};

void makeRow(int i, TStreetRow& r)
{
    // 9999 streets per settlement, settlements numbered from 1.
    std::snprintf(r.Code, sizeof r.Code, "60%09d%04d", i / 9999 + 1, i % 9999 + 1);
    std::snprintf(r.Name, sizeof r.Name, "Улица %d", i + 1);
    std::snprintf(r.Index, sizeof r.Index, "%s", (i % 3) ? "999001" : "");
    r.Npp = i + 1;
}

// changed 1: a directory of a month later — every 100th street renamed, every
// 200th gone and as many new ones (about 2 % of the rows to write); 2: every
// street renamed.
bool writeStreetDbf(const QString& path, int records, int changed = 0)
{
    TDbfWriter w;
    const QVector<TDbfFieldSpec> fields = {
        {"CODE", 'C', 15, 0},      {"NAME", 'C', 40, 0},     {"SOCR", 'C', 10, 0},      {"INDEX", 'C', 6, 0},
        {"STREET_NPP", 'N', 9, 0}, {"CITY_IDM", 'C', 11, 0}, {"STREET_IDM", 'C', 4, 0}, {"DATEINS", 'D', 8, 0},
        {"DATEOPER", 'D', 8, 0},   {"DATEDEL", 'D', 8, 0},
    };
    if (!w.Create(path, fields, "IBM866")) {
        std::fprintf(stderr, "%s\n", qPrintable(w.LastError()));
        return false;
    }
    const QDate since(2024, 1, 1);
    const QString ul = QStringLiteral("ул");
    TStreetRow r;
    const int total = changed == 1 ? records + records / 200 : records;
    for (int i = 0; i < total; ++i) {
        if (changed == 1 && i < records && i % 200 == 13)
            continue;
        makeRow(i, r);
        if ((changed == 1 && i % 100 == 7) || changed == 2)
            std::snprintf(r.Name, sizeof r.Name, "Улица %d (новое имя)", i + 1);
        if (!w.Append({QString::fromLatin1(r.Code), QString::fromUtf8(r.Name), ul, QString::fromLatin1(r.Index), r.Npp,
                       QVariant(), QVariant(), since, QVariant(), QVariant()})) {
            std::fprintf(stderr, "%s\n", qPrintable(w.LastError()));
            return false;
        }
    }
    return w.Finish();
}

bool openCopy(const QString& templ, const QString& path, TFbDatabase& db)
{
    QFile::remove(path);
    if (!QFile::copy(templ, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(path));
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db.SetDatabaseName(path);
    if (!db.Open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
        return false;
    }
    return true;
}

// The bare loop; returns seconds or a negative value on failure.
double bareInsert(TFbDatabase& db, int records, const char* table)
{
    CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    IUtil* util = TFbEngine::Util();
    auto check = [&st](const char* what) {
        if (st.getState() & IStatus::STATE_ERRORS) {
            std::fprintf(stderr, "%s: %s\n", what, qPrintable(TFbEngine::FormatStatus(&st)));
            return false;
        }
        return true;
    };
    QElapsedTimer t;
    t.start();
    if (!db.StartTransaction())
        return -1;
    ITransaction* tra = db.Transaction();
    const QByteArray sql = QByteArray("insert into ") + table +
                           " (city_id,street_id,name,sokr,indx,street_npp,city_idm,street_idm,"
                           "dateins,dateoper,datedel) values (?,?,?,?,?,?,?,?,?,?,?)";
    IStatement* stmt = db.Attachment()->prepare(&st, tra, 0, sql.constData(), 3, 0);
    if (!check("prepare"))
        return -1;
    IMessageMetadata* meta = stmt->getInputMetadata(&st);
    if (!check("metadata"))
        return -1;
    const unsigned n = meta->getCount(&st);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    std::vector<unsigned> off(n), nul(n), type(n), len(n);
    for (unsigned i = 0; i < n; ++i) {
        off[i] = meta->getOffset(&st, i);
        nul[i] = meta->getNullOffset(&st, i);
        type[i] = meta->getType(&st, i) & ~1u;
        len[i] = meta->getLength(&st, i);
    }
    auto setText = [&](unsigned i, const char* s) {
        const size_t l = std::strlen(s);
        if (l == 0 && i == 4) { // empty index: "000000", as the loader stores it
            s = "000000";
        }
        const size_t m = std::min<size_t>(std::strlen(s), len[i]);
        *reinterpret_cast<short*>(&buf[nul[i]]) = 0;
        *reinterpret_cast<unsigned short*>(&buf[off[i]]) = static_cast<unsigned short>(m);
        std::memcpy(&buf[off[i] + 2], s, m);
    };
    auto setNull = [&](unsigned i) { *reinterpret_cast<short*>(&buf[nul[i]]) = -1; };
    ISC_DATE since = util->encodeDate(2024, 1, 1);
    TStreetRow r;
    char cityId[12], streetId[5];
    for (int k = 0; k < records; ++k) {
        makeRow(k, r);
        std::memcpy(cityId, r.Code, 11);
        cityId[11] = 0;
        std::memcpy(streetId, r.Code + 11, 4);
        streetId[4] = 0;
        setText(0, cityId);
        setText(1, streetId);
        setText(2, r.Name);
        setText(3, "ул");
        setText(4, r.Index);
        *reinterpret_cast<short*>(&buf[nul[5]]) = 0;
        *reinterpret_cast<int*>(&buf[off[5]]) = r.Npp;
        setNull(6);
        setNull(7);
        *reinterpret_cast<short*>(&buf[nul[8]]) = 0;
        ISC_TIMESTAMP ts;
        ts.timestamp_date = since;
        ts.timestamp_time = 0;
        std::memcpy(&buf[off[8]], &ts, sizeof ts);
        setNull(9);
        setNull(10);
        stmt->execute(&st, tra, meta, buf.data(), nullptr, nullptr);
        if (!check("execute"))
            return -1;
    }
    meta->release();
    stmt->free(&st);
    if (!db.Commit()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
        return -1;
    }
    return t.elapsed() / 1000.0;
}

// The resident size now, from /proc/self/status (0 when not there).
double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak resident size since the last resetPeak (VmHWM), 0 when not there.
double stepPeakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak of the whole run: the kernel's figure restarts with resetPeak.
double gRunPeakMb = 0;

double peakMb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    gRunPeakMb = std::max({gRunPeakMb, ru.ru_maxrss / 1024.0, stepPeakMb()});
    return gRunPeakMb;
}

// Starts a new step peak from the resident size now (Linux: clear_refs 5).
// Before each timed step: the files the set-up wrote (the directory, the
// database copies) are on disk, so their write-back does not fall into the
// step; and a new step peak starts.
void resetPeak()
{
    ::sync();
    peakMb();
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// One load of the file by the program's loader; seconds or negative.
double loaderRun(const QString& dbPath, const QString& dbf, bool fast, bool changesOnly, bool freshTable,
                 const char* what)
{
    TFbDatabase db;
    db.SetDatabaseName(dbPath);
    if (!db.Open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
        return -1;
    }
    TMemoryProgressLog log;
    TDirectoryLoad load(&db, &log);
    load.UseFastReload = fast;
    load.UseChangesOnly = changesOnly;
    load.UseFreshTable = freshTable;
    QString result, error;
    resetPeak();
    QElapsedTimer t;
    t.start();
    const bool ok = load.LoadDirectoryFile(dbf, result, error);
    const double sec = t.elapsed() / 1000.0;
    const double stepPeak = stepPeakMb();
    db.Close();
    if (!ok) {
        std::fprintf(stderr, "loader: %s\n", qPrintable(error));
        return -1;
    }
    std::printf("%-34s: %8.2f s  %9.0f records/s  peak RSS of the step %.1f MB (of the run %.1f MB), now %.1f MB  "
                "(%s; inserted %d, direct %d, indexes after %s%s)\n",
                what, sec, load.Counts.Records / sec, stepPeak, peakMb(), rssMb(),
                qPrintable(result.section(QStringLiteral("\r\n"), 0, 0)), load.Counts.Inserted, load.Counts.Direct,
                load.Counts.IndexesAfter ? "yes" : "no", load.Counts.FreshTable ? ", into a fresh table" : "");
    const TDirectoryLoadCounts& c = load.Counts;
    std::printf("%-34s  compare %.2f s, indexes off %.2f s, delete %.2f s, inserts %.2f s, commit %.2f s, sync %.2f s\n",
                "", c.CompareMs / 1000.0, c.SuspendMs / 1000.0, c.DeleteMs / 1000.0, c.InsertMs / 1000.0,
                c.CommitMs / 1000.0, c.SyncMs / 1000.0);
    if (c.ChangesOnly)
        std::printf("%-34s  changes only: kept %d, rewritten %d, deleted %d, new %d\n", "", c.Kept, c.Replaced,
                    c.Removed, c.Inserted - c.Kept - c.Replaced);
    return sec;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench-dirload-XXXXXX"));
    if (records <= 0 || !tmp.isValid()) {
        std::fprintf(stderr, "usage: bench_dirload [RECORDS] [WORKDIR]\n");
        return 2;
    }
    TClassMainSettings settings(tmp.path());
    settings.SetParam(QStringLiteral("HomeRegion"), QStringLiteral("60"));

    QString error;
    const QString templ = tmp.filePath(QStringLiteral("empty.gdb"));
    if (!TSchemaRunner::BuildDatabase(templ, QStringLiteral(ZANTREL_SOURCE_DIR "/db/schema"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 1;
    }
    // "noexpr": without the start-up check's index on upper(sokr), to see what
    // building it costs the reload.
    if (argc > 3 && QByteArray(argv[3]) == "noexpr") {
        TFbDatabase db;
        db.SetDatabaseName(templ);
        if (!db.Open() || !db.ExecuteImmediate(QStringLiteral("drop index ix_street_sokr_upper_1")) || !db.Commit()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
            return 1;
        }
        db.Close();
        std::printf("without ix_street_sokr_upper\n");
    }
    const QString dbf = tmp.filePath(QStringLiteral("STREET.DBF"));
    QElapsedTimer t;
    t.start();
    if (!writeStreetDbf(dbf, records))
        return 1;
    std::printf("STREET.DBF: %d records, %.1f MB, written in %.2f s; peak RSS %.1f MB\n", records,
                QFileInfo(dbf).size() / 1048576.0, t.elapsed() / 1000.0, peakMb());

    // The bare insert into an index-free table of the same columns; like the
    // quick reloads below, the best of three runs (what the disk and the
    // other steps leave behind only ever adds time).
    constexpr int rounds = 3;
    double bareSec = 0;
    for (int round = 0; round < rounds; ++round) {
        TFbDatabase db;
        if (!openCopy(templ, tmp.filePath(QStringLiteral("bare.gdb")), db))
            return 1;
        if (!db.ExecuteImmediate(QStringLiteral(
                "create table street_bare (city_id varchar(11) not null, street_id varchar(4) not null, "
                "name varchar(120), sokr varchar(20), indx varchar(10), street_npp integer, city_idm varchar(15), "
                "street_idm varchar(15), dateins timestamp, dateoper timestamp, datedel timestamp)")) ||
            !db.Commit()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
            return 1;
        }
        resetPeak();
        const double sec = bareInsert(db, records, "street_bare");
        db.Close();
        if (sec < 0)
            return 1;
        bareSec = round == 0 ? sec : std::min(bareSec, sec);
        QFile::remove(tmp.filePath(QStringLiteral("bare.gdb")));
    }
    std::printf("%-34s: %8.2f s  %9.0f records/s  peak RSS %.1f MB\n", "bare insert, index-free table", bareSec,
                records / bareSec, peakMb());

    // A database that already holds the streets, twice.
    const QString full = tmp.filePath(QStringLiteral("full.gdb"));
    {
        TFbDatabase db;
        if (!openCopy(templ, full, db))
            return 1;
        db.Close();
    }
    if (loaderRun(full, dbf, true, true, true, "first load into an empty table") < 0)
        return 1;
    // What every load adds for its table lock (an attachment of its own and
    // one row written), on the database that holds the streets.
    {
        TFbDatabase db;
        db.SetDatabaseName(full);
        if (!db.Open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
            return 1;
        }
        const int rounds = 20;
        QElapsedTimer lt;
        lt.start();
        for (int i = 0; i < rounds; ++i) {
            TDirectoryLoadLock lock(&db, QStringLiteral("street"));
            if (lock.Acquire(0, {}, error) != TDirectoryLoadLock::Held) {
                std::fprintf(stderr, "lock: %s\n", qPrintable(error));
                return 1;
            }
        }
        std::printf("%-34s: %8.2f ms per load\n", "table lock taken and given back", lt.elapsed() / double(rounds));
        db.Close();
    }
    // Each reload starts from a copy of the database that holds the streets.
    auto reload = [&](const QString& file, bool fast, bool changesOnly, bool freshTable, const char* what,
                      int times = 3) {
        double best = -1;
        for (int round = 0; round < times; ++round) {
            const QString copy = tmp.filePath(QStringLiteral("reload.gdb"));
            QFile::remove(copy);
            if (!QFile::copy(full, copy))
                return -1.0;
            const double sec = loaderRun(copy, file, fast, changesOnly, freshTable, what);
            QFile::remove(copy);
            if (sec < 0)
                return -1.0;
            best = best < 0 ? sec : std::min(best, sec);
        }
        return best;
    };
    const QString changed = tmp.filePath(QStringLiteral("changed/STREET.DBF"));
    const QString renamed = tmp.filePath(QStringLiteral("renamed/STREET.DBF"));
    if (!QDir().mkpath(QFileInfo(changed).path()) || !writeStreetDbf(changed, records, 1) ||
        !QDir().mkpath(QFileInfo(renamed).path()) || !writeStreetDbf(renamed, records, 2))
        return 1;
    const bool quick = argc > 3 && QByteArray(argv[3]) == "quick";
    const double oldSec = quick ? 0 : reload(dbf, false, false, false, "reload, indexes kept up (before)", 1);
    const double inPlaceSec = quick ? 0 : reload(renamed, true, false, false, "every row changed, same table", 1);
    const double wholeSec = reload(dbf, true, false, true, "reload, whole table, fresh table");
    const double sameSec = reload(dbf, true, true, true, "reload of the same file");
    const double changedSec = reload(changed, true, true, true, "reload, 2 % of the rows changed");
    const double renamedSec = reload(renamed, true, true, true, "reload, every row changed");
    if (oldSec < 0 || inPlaceSec < 0 || wholeSec < 0 || sameSec < 0 || changedSec < 0 || renamedSec < 0)
        return 1;
    std::printf("reload / bare, indexes kept up  : %.3f\n", oldSec / bareSec);
    std::printf("reload / bare, every row, same table: %.3f\n", inPlaceSec / bareSec);
    std::printf("reload / bare, whole table      : %.3f\n", wholeSec / bareSec);
    std::printf("reload / bare, same file        : %.3f\n", sameSec / bareSec);
    std::printf("reload / bare, 2 %% changed      : %.3f\n", changedSec / bareSec);
    std::printf("reload / bare, every row changed: %.3f\n", renamedSec / bareSec);
    return 0;
}
