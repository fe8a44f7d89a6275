// Bulk insert through the connection layer against a bare OO-API loop.
//
//   bench_connection [ROWS] [ROUNDS]     (default 1000000 rows, 3 rounds)
//
// Both loops insert the same street-like rows (fresh parameter values for
// every row, one prepared statement, one transaction) into a new embedded
// database in a temporary folder; the best round of each is reported.
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace Firebird;

namespace {
// Wall-clock and process CPU time of one loop.
struct TTimes {
    // Both fields hold rows per second, so a higher value is better. They stay at -1 when a run
    // fails, and main tests Wall for that.
    double Wall = -1;
    double Cpu = -1;
};

// Counts the time of all threads of the process. The embedded engine works inside it, so its share
// is included for both loops.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Every text is held twice: as QString for the layer and as UTF-8 bytes for the bare loop. The
// conversion for the bare loop is thus done before its clock starts, while the layer receives
// QStrings as a program would pass them.
struct TRow {
    QString City, Street, Name, Sokr, Indx;
    QByteArray CityU, StreetU, NameU, SokrU, IndxU;
};

const char* kTable = "(city_id varchar(11), street_id varchar(4), name varchar(60), sokr varchar(10), "
                     "indx varchar(6), street_npp integer)";

// Builds the rows ahead of the timed loops, so making the texts costs neither side anything. The
// values depend on the index alone, so each run uses the same data.
QVector<TRow> makePool(int n)
{
    static const char* const names[] = {"Ленина",  "Советская",  "Щорса",    "Ёлочная",    "Мира",
                                        "Садовая", "Набережная", "Заречная", "Молодёжная", "Школьная"};
    static const char* const sokr[] = {"ул", "пер", "пр-кт", "б-р", "проезд"};
    QVector<TRow> pool(n);
    for (int i = 0; i < n; ++i) {
        TRow& r = pool[i];
        // The remainder is taken before the addition, so the result lies between 10000000000 and
        // 99999999999 and has eleven digits, as the column needs. Index 1 gives 10000007919.
        r.City =
            QStringLiteral("%1").arg(10000000000LL + i * 7919LL % 90000000000LL, 11, 10, QLatin1Char('0')).left(11);
        // The remainder keeps the number within the four characters of the column: index 12345
        // gives "2345".
        r.Street = QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        // Index 100 gives "Ленина 3-я": 100 mod 10 picks the first name and 100 mod 97 is 3.
        r.Name = QString::fromUtf8(names[i % 10]) + QStringLiteral(" %1-я").arg(i % 97);
        r.Sokr = QString::fromUtf8(sokr[i % 5]);
        r.Indx = QStringLiteral("%1").arg(600000 + i % 1000, 6, 10, QLatin1Char('0'));
        r.CityU = r.City.toUtf8();
        r.StreetU = r.Street.toUtf8();
        r.NameU = r.Name.toUtf8();
        r.SokrU = r.Sokr.toUtf8();
        r.IndxU = r.Indx.toUtf8();
    }
    return pool;
}

// Looks at the error state only, so a warning from the engine does not stop a run.
bool check(CheckStatusWrapper& st, const char* what)
{
    if (st.getState() & IStatus::STATE_ERRORS) {
        fprintf(stderr, "%s: %s\n", what, TFbEngine::FormatStatus(&st).toUtf8().constData());
        return false;
    }
    return true;
}

// The bare loop: the statement's own input message, filled by hand.
TTimes runBare(const QString& path, const QVector<TRow>& pool, int rows, const char* table)
{
    TFbDatabase db;
    db.SetDatabaseName(path);
    if (!db.Open() || !db.StartTransaction())
        return {};
    CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    const QByteArray sql = QByteArray("insert into ") + table +
                           " (city_id, street_id, name, sokr, indx, street_npp) values (?, ?, ?, ?, ?, ?)";
    // Prepared once and reused for every row. The length 0 tells the engine that the text ends
    // with a zero byte, and 3 is the SQL dialect.
    IStatement* stmt = db.Attachment()->prepare(&st, db.Transaction(), 0, sql.constData(), 3, 0);
    if (!check(st, "prepare"))
        return {};
    IMessageMetadata* meta = stmt->getInputMetadata(&st);
    // One buffer, laid out as the statement itself describes its input, serves all rows; each row
    // overwrites the values of the one before.
    std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
    unsigned off[6], nul[6];
    for (unsigned i = 0; i < 6; ++i) {
        // The offsets are fetched once, in the order of the question marks. A null flag of 0 means
        // that a value is present, and as no column is ever null the flags need no further
        // writing.
        off[i] = meta->getOffset(&st, i);
        nul[i] = meta->getNullOffset(&st, i);
        *reinterpret_cast<short*>(&buf[nul[i]]) = 0;
    }
    // Writes a varchar in the engine's layout: a two-byte length, then the bytes without a
    // terminator. "Мира" is stored as the length 8 followed by 8 bytes. The length is not compared
    // with the column, so the pool has to supply values that fit; its longest name takes 26 bytes.
    auto put = [&](int i, const QByteArray& v) {
        const unsigned short len = static_cast<unsigned short>(v.size());
        memcpy(&buf[off[i]], &len, 2);
        memcpy(&buf[off[i] + 2], v.constData(), len);
    };
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    for (int r = 0; r < rows; ++r) {
        // The pool is reused from its start when there are more rows than entries: with 65536
        // entries, row 65536 takes entry 0 again. The street number still differs, as it is the
        // row counter.
        const TRow& row = pool.at(r % pool.size());
        put(0, row.CityU);
        put(1, row.StreetU);
        put(2, row.NameU);
        put(3, row.SokrU);
        put(4, row.IndxU);
        const int npp = r;
        memcpy(&buf[off[5]], &npp, 4);
        stmt->execute(&st, db.Transaction(), meta, buf.data(), nullptr, nullptr);
        if (!check(st, "execute"))
            return {};
    }
    // A successful free() also gives up the statement interface, so no release() follows; the
    // metadata is released separately.
    stmt->free(&st);
    meta->release();
    if (!db.Commit())
        return {};
    // Worked out after the commit, so the time covers making the rows permanent. runLayer takes
    // its times at the same point, which keeps the two comparable.
    TTimes times{rows / (t.nsecsElapsed() / 1e9), rows / (cpuSeconds() - cpu0)};
    st.dispose();
    return times;
}

// The same work through TClassConnectionIB.
TTimes runLayer(const QString& path, const QVector<TRow>& pool, int rows, const char* table)
{
    TFbDatabase db;
    db.SetDatabaseName(path);
    if (!db.Open())
        return {};
    TClassConnectionIB c(&db);
    // Set once, before the clock starts, like the prepare of the bare loop. In the loop only the
    // values change.
    c.SetSQL(QStringLiteral("insert into %1 (city_id, street_id, name, sokr, indx, street_npp) "
                            "values (:city_id, :street_id, :name, :sokr, :indx, :street_npp)")
                 .arg(QString::fromLatin1(table)));
    // The parameter names are built ahead of the loop, so that no row pays for creating these
    // strings.
    const QString pCity = QStringLiteral("city_id"), pStreet = QStringLiteral("street_id"),
                  pName = QStringLiteral("name"), pSokr = QStringLiteral("sokr"), pIndx = QStringLiteral("indx"),
                  pNpp = QStringLiteral("street_npp");
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    for (int r = 0; r < rows; ++r) {
        const TRow& row = pool.at(r % pool.size());
        c.SetParamValue(row.City, pCity);
        c.SetParamValue(row.Street, pStreet);
        c.SetParamValue(row.Name, pName);
        c.SetParamValue(row.Sokr, pSokr);
        c.SetParamValue(row.Indx, pIndx);
        c.SetParamValue(r, pNpp);
        // Runs the statement already set, with the values just given. A failure returns the
        // default times, whose -1 makes main stop.
        if (!c.Execute()) {
            fprintf(stderr, "%s\n", c.Errors().JoinMessages().toUtf8().constData());
            return {};
        }
    }
    if (!c.Commit())
        return {};
    return {rows / (t.nsecsElapsed() / 1e9), rows / (cpuSeconds() - cpu0)};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    // A third argument "bare" or "layer" runs one side only (for profiling).
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.gdb"));
    QString error;
    if (!TFbDatabase::CreateDatabase(path, &error)) {
        fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    {
        TFbDatabase db;
        db.SetDatabaseName(path);
        TClassConnectionIB c(&db);
        if (!db.Open())
            return 1;
        // Each round has a table of its own for each side, so every run inserts into an empty one.
        // They are created and committed beforehand, because the runs open the database through
        // connections of their own.
        for (int i = 0; i < rounds; ++i) {
            c.Execute(QStringLiteral("create table s_bare%1 %2").arg(i).arg(QString::fromLatin1(kTable)));
            c.Execute(QStringLiteral("create table s_layer%1 %2").arg(i).arg(QString::fromLatin1(kTable)));
        }
        c.Commit();
    }
    // Shared by both sides and by all rounds.
    const QVector<TRow> pool = makePool(65536);
    double bestBare = 0, bestLayer = 0, bestBareCpu = 0, bestLayerCpu = 0;
    QVector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        const QByteArray bare = "s_bare" + QByteArray::number(i), layer = "s_layer" + QByteArray::number(i);
        // The order alternates between rounds so that neither side always
        // meets the fuller database file.
        TTimes b{1, 1}, l{1, 1};
        // A side left out by the third argument keeps its starting value of 1, which passes the
        // failure test below and keeps the ratio from dividing by zero.
        if (i % 2 == 0) {
            if (only != "layer")
                b = runBare(path, pool, rows, bare.constData());
            if (only != "bare")
                l = runLayer(path, pool, rows, layer.constData());
        } else {
            if (only != "bare")
                l = runLayer(path, pool, rows, layer.constData());
            if (only != "layer")
                b = runBare(path, pool, rows, bare.constData());
        }
        // A failed run ends the program at once; it has already printed its error where the engine
        // gave one for a statement.
        if (b.Wall < 0 || l.Wall < 0)
            return 1;
        printf("round %d: bare %.0f rows/s (cpu %.0f), layer %.0f rows/s (cpu %.0f)\n", i + 1, b.Wall, b.Cpu, l.Wall,
               l.Cpu);
        // The four best values are kept separately, so the best wall time and the best CPU time of
        // one side may come from different rounds.
        bestBare = qMax(bestBare, b.Wall);
        bestLayer = qMax(bestLayer, l.Wall);
        bestBareCpu = qMax(bestBareCpu, b.Cpu);
        bestLayerCpu = qMax(bestLayerCpu, l.Cpu);
        // Divides rates of the same round: 0.8 means that the layer inserts 80 rows in the CPU
        // time in which the bare loop inserts 100.
        ratios.append(l.Cpu / b.Cpu);
    }
    // Sorted so that the middle element is the median: the second of three rounds, and with an
    // even number the upper of the two middle ones. At least one round must have run.
    std::sort(ratios.begin(), ratios.end());
    printf("rows per round: %d, rounds: %d\n", rows, rounds);
    printf("bare OO-API loop:     %.0f rows/s wall, %.0f rows/s of CPU time (best round)\n", bestBare, bestBareCpu);
    printf("TClassConnectionIB:   %.0f rows/s wall, %.0f rows/s of CPU time (best round)\n", bestLayer, bestLayerCpu);
    printf("ratio layer/bare:     %.3f wall, %.3f CPU time (best rounds); median CPU-time ratio of the rounds %.3f\n",
           bestLayer / bestBare, bestLayerCpu / bestBareCpu, ratios.at(ratios.size() / 2));
    return 0;
}
