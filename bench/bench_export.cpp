// Sector export benchmark: the merge package (mode 1) of an institution with
// SECTORS sectors and ADDRESSES addresses, the whole path of the menu command
// (checks, queries, package writing, checksum, XSD check, zip archive).
//
// One database holds two institutions of the same number of sectors: 45 with
// a tenth of the addresses and 46 with all of them. Each export runs in a
// child process of its own, so that its peak resident size (getrusage
// ru_maxrss) is that of the export alone; the two peaks show whether memory
// grows with the number of addresses.
//
//   bench_export [ADDRESSES] [SECTORS] [WORKDIR] [order-index] [sequential]   defaults 100000 500
// (a folder made inside WORKDIR is kept, with the database and the archives).
// With "order-index" the bench database gets an index on the address order
// (city_id, street_id, house, ind_house): the engine then reads the
// addresses in that order instead of sorting them, and its memory no longer
// grows with their number. With "sequential" every count of the export runs
// on its own connection, none on an attachment beside it (for comparison).
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "ProgressLogUnit.h"
#include "SchemaRunnerUnit.h"
#include "ScriptedServicesUnit.h"
#include "SideCountUnit.h"
#include "UploadSectorUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

long maxRssKb()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QString sectorGuid(int lpu, int i)
{
    return QStringLiteral("{%1-0000-0000-0000-%2}").arg(lpu, 8, 10, QLatin1Char('0')).arg(i, 12, 10, QLatin1Char('0'));
}

bool exec(TClassConnectionIB& c, const QString& sql)
{
    if (c.Execute(sql))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(c.Errors().JoinMessages()));
    return false;
}

// One institution: sectors on streets of their own (no overlaps), every
// sector with the same doctor and department, the addresses spread evenly.
bool fillInstitution(TClassConnectionIB& c, int lpu, int sectors, int addresses)
{
    if (!exec(
            c,
            QStringLiteral("insert into lpu (npp,name,ogrn,master) values (%1,'ЛПУ %1','10260000000%1',1)").arg(lpu)) ||
        !exec(c, QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
                                "(%1,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1)")
                     .arg(lpu)) ||
        !exec(c, QStringLiteral("insert into ma_dept (lpunpp,dept_id,name) values (%1,'01','Терапия')").arg(lpu)))
        return false;
    c.SetSQL(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) "
                            "values (:g,:l,:n,:nm,1,0,'11223344595','01')"));
    for (int i = 0; i < sectors; ++i) {
        c.SetParamValue(sectorGuid(lpu, i), QStringLiteral("g"));
        c.SetParamValue(lpu, QStringLiteral("l"));
        c.SetParamValue(i + 1, QStringLiteral("n"));
        c.SetParamValue(QStringLiteral("Участок %1").arg(i + 1), QStringLiteral("nm"));
        if (!exec(c, QString()))
            return false;
    }
    // Settlement 600000<lpu>000, street i+1 for sector i.
    const QString city =
        QStringLiteral("600000") + QStringLiteral("%1").arg(lpu, 2, 10, QLatin1Char('0')) + QStringLiteral("000");
    if (!exec(c,
              QStringLiteral("insert into city (city_id,name,sokr) values ('%1','Город %2','г')").arg(city).arg(lpu)))
        return false;
    c.SetSQL(QStringLiteral("insert into street (city_id,street_id,name,sokr) values (:c,:s,:n,'ул')"));
    for (int i = 0; i < sectors; ++i) {
        c.SetParamValue(city, QStringLiteral("c"));
        c.SetParamValue(QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("s"));
        c.SetParamValue(QStringLiteral("Улица %1").arg(i + 1), QStringLiteral("n"));
        if (!exec(c, QString()))
            return false;
    }
    c.SetSQL(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) "
                            "values (:g,:l,:c,:s,:h,:i,'2024-02-02 12:00:00')"));
    for (int k = 0; k < addresses; ++k) {
        const int sector = k % sectors;
        c.SetParamValue(sectorGuid(lpu, sector), QStringLiteral("g"));
        c.SetParamValue(lpu, QStringLiteral("l"));
        c.SetParamValue(city, QStringLiteral("c"));
        c.SetParamValue(QStringLiteral("%1").arg(sector + 1, 4, 10, QLatin1Char('0')), QStringLiteral("s"));
        c.SetParamValue(k / sectors + 1, QStringLiteral("h"));
        c.SetParamValue((k % 7) ? QString() : QStringLiteral("А"), QStringLiteral("i"));
        if (!exec(c, QString()))
            return false;
    }
    return c.Commit();
}

// Keeps the lines and prints each, with the time since the start and the
// peak resident size at that moment, to stderr (the phases of the export).
class TPhaseLog : public TMemoryProgressLog {
public:
    QElapsedTimer Clock;
    void AddLine(const QString& text, int size, int style, TColor color) override
    {
        TMemoryProgressLog::AddLine(text, size, style, color);
        Print(text);
    }
    void ReplaceLine(const QString& text, int index, int style, TColor color, int size) override
    {
        TMemoryProgressLog::ReplaceLine(text, index, style, color, size);
        Print(text);
    }
    qint64 ChecksMs = -1; // until the first record set starts
    void Print(const QString& text)
    {
        if (ChecksMs < 0 && text.startsWith(QStringLiteral("Отгрузка участков")))
            ChecksMs = Clock.elapsed();
        std::fprintf(stderr, "  %7.3f s %8ld KiB  %s\n", Clock.elapsed() / 1000.0, maxRssKb(),
                     qPrintable(text.left(60)));
    }
};

// The child: one export, timed, with its peak resident size.
int runChild(const QString& folder, int lpu)
{
    TClassMainSettings settings(folder);
    TFbDatabase db;
    db.SetDatabaseName(folder + QStringLiteral("/zantrel.gdb"));
    if (!db.Open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(db.LastError()));
        return 1;
    }
    const long before = maxRssKb();
    TScriptedDialogService dialogs;
    dialogs.Answers = {mbOK};
    const QString out = folder + QStringLiteral("/out%1").arg(lpu);
    QDir().mkpath(out);
    dialogs.Files = {out + QStringLiteral("/SectUni.zip")};
    TPhaseLog log;
    QElapsedTimer t;
    t.start();
    log.Clock.start();
    TUploadSector upload(&db, &settings, &log);
    const bool ok = upload.Run(lpu, 1);
    const qint64 ms = t.elapsed();
    const QString archive = upload.ArchivePath();
    if (!ok) {
        std::fprintf(stderr, "export failed:\n%s\n%s\n", qPrintable(log.Text()), qPrintable(dialogs.AllText()));
        return 1;
    }
    // Printed for the parent: milliseconds, peak KiB before and after, archive
    // bytes, milliseconds of the checks, then the stages of the export.
    const TUploadSectorTimes& st = upload.Times();
    std::printf("%lld %ld %ld %lld %lld %.1f %.1f %.1f %.1f %.1f %.1f\n", static_cast<long long>(ms), before,
                maxRssKb(), static_cast<long long>(QFileInfo(archive).size()), static_cast<long long>(log.ChecksMs),
                st.Checks, st.Records, st.Checksum, st.Schema, st.Archive, st.Total);
    return 0;
}

// The database of the bench, in a child of its own (see runChild).
int runFill(const QString& folder, int addresses, int sectors, bool orderIndex)
{
    QString error;
    const QString dbPath = folder + QStringLiteral("/zantrel.gdb");
    if (!TSchemaRunner::BuildDatabase(dbPath, QStringLiteral(ZANTREL_SOURCE_DIR "/db/schema"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 1;
    }
    TFbDatabase db;
    db.SetDatabaseName(dbPath);
    if (!db.Open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(db.LastError()));
        return 1;
    }
    TClassConnectionIB c(&db);
    QElapsedTimer t;
    t.start();
    if (!fillInstitution(c, 45, sectors, qMax(1, addresses / 10)) || !fillInstitution(c, 46, sectors, addresses))
        return 1;
    if (orderIndex && !(exec(c, QStringLiteral("create index ix_bench_addr_order on ma_addr "
                                               "(city_id, street_id, house, ind_house)")) &&
                        c.Commit()))
        return 1;
    std::printf("fixture: %d sectors with %d and %d addresses loaded in %.1f s%s\n", sectors, qMax(1, addresses / 10),
                addresses, t.elapsed() / 1000.0, orderIndex ? ", with the order index" : "");
    return 0;
}

bool runSelf(const QStringList& args, QByteArray* out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    *out = child.readAllStandardOutput();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if ((argc == 4 || argc == 5) && first == "--child") {
        // "sequential": every count on the export's own connection, one after the other.
        TSideCount::SetEnabled(argc == 4);
        return runChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (argc == 6 && first == "--fill")
        return runFill(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       QByteArray(argv[5]) == "1");

    const int addresses = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int sectors = argc > 2 ? std::atoi(argv[2]) : 500;
    QTemporaryDir tmp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench-export-XXXXXX"));
    if (addresses <= 0 || sectors <= 0 || sectors > 9999 || !tmp.isValid()) {
        std::fprintf(stderr, "usage: bench_export [ADDRESSES] [SECTORS] [WORKDIR] [order-index] [sequential]\n");
        return 2;
    }
    // A work folder given on the command line is kept for a look afterwards.
    tmp.setAutoRemove(argc <= 3);
    bool orderIndex = false, sequential = false;
    for (int i = 4; i < argc; ++i) {
        orderIndex = orderIndex || QByteArray(argv[i]) == "order-index";
        sequential = sequential || QByteArray(argv[i]) == "sequential";
    }
    const QString folder = tmp.path();
    QDir().mkpath(folder + QStringLiteral("/Templates"));
    QFile::copy(QStringLiteral(ZANTREL_SOURCE_DIR "/Templates/krovex_sectors.xsd"),
                folder + QStringLiteral("/Templates/krovex_sectors.xsd"));

    // The peak resident size survives exec: the children start from this
    // process's, which therefore stays small (the filling runs in a child too).
    QByteArray out;
    if (!runSelf({QStringLiteral("--fill"), folder, QString::number(addresses), QString::number(sectors),
                  orderIndex ? QStringLiteral("1") : QStringLiteral("0")},
                 &out))
        return 1;
    std::printf("%s", out.constData());
    std::printf("baseline peak of the launcher: %ld KiB\n", maxRssKb());
    std::printf("%-10s %9s %9s %9s %10s %10s %13s %12s\n", "addresses", "total, s", "checks,s", "rest, s", "addr/s",
                "peak KiB", "export KiB", "archive KiB");
    QList<QStringList> stages;
    for (const int lpu : {45, 46}) {
        QStringList childArgs{QStringLiteral("--child"), folder, QString::number(lpu)};
        if (sequential)
            childArgs << QStringLiteral("sequential");
        if (!runSelf(childArgs, &out)) {
            std::fprintf(stderr, "export of %d failed\n", lpu);
            return 1;
        }
        const QStringList f = QString::fromLatin1(out).simplified().split(QLatin1Char(' '));
        if (f.size() < 11)
            return 1;
        const int n = lpu == 45 ? qMax(1, addresses / 10) : addresses;
        const double total = f.at(0).toDouble() / 1000.0, checks = f.at(4).toDouble() / 1000.0;
        std::printf("%-10d %9.2f %9.2f %9.2f %10.0f %10ld %13ld %12lld\n", n, total, checks, total - checks,
                    total > 0 ? n / total : 0.0, f.at(2).toLong(), f.at(2).toLong() - f.at(1).toLong(),
                    f.at(3).toLongLong() / 1024);
        stages << f.mid(5);
    }
    // The stages of each export and their shares of its whole dialogue.
    std::printf("\n%-10s", "stage, ms");
    for (const int n : {qMax(1, addresses / 10), addresses})
        std::printf(" %16d", n);
    std::printf("\n");
    const char* names[] = {"checks", "records", "checksum", "schema", "archive", "total"};
    for (int k = 0; k < 6; ++k) {
        std::printf("%-10s", names[k]);
        for (const QStringList& st : stages) {
            const double v = st.at(k).toDouble(), whole = st.at(5).toDouble();
            std::printf(" %9.1f (%3.0f%%)", v, whole > 0 ? 100.0 * v / whole : 0.0);
        }
        std::printf("\n");
    }
    return 0;
}
