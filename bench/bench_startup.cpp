// Start-up benchmark: a program folder whose database holds STREETS streets
// (default 1,000,000) of region 60, a few settlements and institutions; then
//   counts    — the directory checks as full counts over the tables (how the
//               start-up asked before: four counts, the "ДОМ" and the empty
//               street_npp counts over the whole street table);
//   bootstrap — the start-up bootstrap itself (TDM::DataModuleCreate, every
//               step, into a progress log without a window);
//   window    — the main window built, given the database and shown
//               offscreen, as the program does after the bootstrap.
// Prints the time of each, the bootstrap's share of the counts, and the
// peak resident size.
//
//   QT_QPA_PLATFORM=offscreen bench_startup [STREETS] [WORKDIR]
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DataModuleUnit.h"
#include "DbfTableUnit.h"
#include "DirectoryLoadUnit.h"
#include "FbDatabaseUnit.h"
#include "FormMainUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

double peakMb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

bool writeStreets(const QString& path, int n)
{
    TDbfWriter w;
    const QVector<TDbfFieldSpec> fields = {
        {"CODE", 'C', 15, 0},      {"NAME", 'C', 30, 0},     {"SOCR", 'C', 10, 0},      {"INDEX", 'C', 6, 0},
        {"STREET_NPP", 'N', 9, 0}, {"CITY_IDM", 'C', 11, 0}, {"STREET_IDM", 'C', 4, 0}, {"DATEINS", 'D', 8, 0},
        {"DATEOPER", 'D', 8, 0},   {"DATEDEL", 'D', 8, 0},
    };
    if (!w.Create(path, fields, "IBM866"))
        return false;
    const QString ul = QStringLiteral("ул");
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("60%1%2")
                                 .arg(i / 9999 + 1, 9, 10, QLatin1Char('0'))
                                 .arg(i % 9999 + 1, 4, 10, QLatin1Char('0'));
        if (!w.Append({code, QStringLiteral("Улица %1").arg(i + 1), ul, QStringLiteral("182100"), i + 1, QVariant(),
                       QVariant(), QVariant(), QVariant(), QVariant()}))
            return false;
    }
    return w.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int streets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench-startup-XXXXXX"));
    if (streets <= 0 || !tmp.isValid()) {
        std::fprintf(stderr, "usage: bench_startup [STREETS] [WORKDIR]\n");
        return 2;
    }
    TScriptedDialogService dialogs; // no box waits for an answer
    const QString folder = tmp.path();
    if (!QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                     folder + QStringLiteral("/zantrel_emp.new"))) {
        std::fprintf(stderr, "no zantrel_emp.new in %s\n", ZANTREL_PROGRAM_DIR);
        return 1;
    }
    QFile::setPermissions(folder + QStringLiteral("/zantrel_emp.new"), QFile::ReadOwner | QFile::WriteOwner);

    // The database: a first start, then the directories.
    {
        TClassMainSettings settings(folder);
        settings.SetParam(QStringLiteral("HomeRegion"), QStringLiteral("60"));
        settings.SetSectionParam(QStringLiteral("Notice"), QStringLiteral("v1_2_0_1"), QStringLiteral("1"));
        TDM dm(&settings);
        TMemoryProgressLog log;
        if (!dm.DataModuleCreate(&log, false)) {
            std::fprintf(stderr, "bootstrap: %s\n", qPrintable(dm.ErrorText()));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        const QString dbf = folder + QStringLiteral("/STREET.DBF");
        if (!writeStreets(dbf, streets))
            return 1;
        TDirectoryLoad load(dm.IBDatabase(), &log);
        QString result, error;
        if (!load.LoadDirectoryFile(dbf, result, error)) {
            std::fprintf(stderr, "load: %s\n", qPrintable(error));
            return 1;
        }
        QFile::remove(dbf);
        for (const char* sql : {"insert into city (city_id, name, sokr) values ('60000000000', 'Область', 'обл')",
                                "insert into lpu (npp, name, master) values (1, 'Больница', 1)"})
            if (!dm.IBDatabase()->ExecuteImmediate(QString::fromUtf8(sql)) || !dm.IBDatabase()->Commit()) {
                std::fprintf(stderr, "%s\n", qPrintable(dm.IBDatabase()->LastError()));
                return 1;
            }
        std::printf("database with %d streets made in %.1f s (%s)\n", streets, t.elapsed() / 1000.0,
                    qPrintable(result.section(QStringLiteral("\r\n"), 0, 0)));
    }

    // The checks as full counts, on a fresh attachment.
    double countSec = 0;
    {
        TFbDatabase db;
        db.SetDatabaseName(folder + QStringLiteral("/zantrel.gdb"));
        if (!db.Open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.LastError()));
            return 1;
        }
        TClassConnectionIB c(&db);
        QElapsedTimer t;
        t.start();
        for (const char* sql :
             {"select count(*) from ma_sectype", "select count(*) from lpu", "select count(*) from city",
              "select count(*) from street", "select count(*) from ff_f008", "select count(*) from lpu where master=1",
              "select count(*) from street t where upper(t.sokr)='ДОМ'",
              "select count(*) from street t where street_npp is null"})
            c.QueryValue(QString::fromUtf8(sql));
        countSec = t.elapsed() / 1000.0;
        c.Commit();
        db.Close();
    }
    std::printf("directory checks as full counts : %8.3f s\n", countSec);

    // The program's own start: bootstrap, then the main window.
    TFormMain main(folder);
    // The window refuses an executable not named as the program's; the
    // bench is not, and the check is not what it measures.
    main.Settings()->StartFailed = false;
    // The backup reminder would ask (and, answered, back up) after the first
    // show: that is the user's time, not the window's.
    main.RemindOnShow = false;
    TDM dm(main.Settings());
    TMemoryProgressLog log;
    QElapsedTimer t;
    t.start();
    if (!dm.DataModuleCreate(&log, false)) {
        std::fprintf(stderr, "bootstrap: %s\n", qPrintable(dm.ErrorText()));
        return 1;
    }
    const double bootSec = t.elapsed() / 1000.0;
    if (!dm.ErrorText().isEmpty())
        std::printf("bootstrap warnings: %s\n", qPrintable(dm.ErrorText()));
    t.restart();
    main.SetDatabase(dm.IBDatabase());
    main.show();
    QApplication::processEvents();
    const double windowSec = t.elapsed() / 1000.0;
    std::printf("bootstrap (DataModuleCreate)    : %8.3f s\n", bootSec);
    std::printf("main window given the database and shown: %8.3f s\n", windowSec);
    std::printf("bootstrap / counts              : %8.3f\n", countSec > 0 ? bootSec / countSec : 0.0);
    std::printf("bootstrap + window              : %8.3f s, peak RSS %.1f MB\n", bootSec + windowSec, peakMb());
    return 0;
}
