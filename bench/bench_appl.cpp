// Attachment applications at volume: the register over ROWS applications
// (time until its first rows are shown), the merge export of EXPORT new
// applications (the whole path: refusal checks, package, checksum, XSD
// check, zip archive, marking), and the merge of that package into a second
// database (unpack, checks, staging, replacement and insert).
//
//   bench_appl [ROWS] [EXPORT]        (defaults 100000 and 50000)
//   bench_appl ... -v                 with the time of every progress line
//   bench_appl --shot DIR             pictures of the register and the editor
//
// Run under a display (xvfb-run -a bench_appl). The databases are copies of
// the empty database of the program folder in a temporary folder.
#include "ApplExportUnit.h"
#include "ApplMergeUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "FormMAApplEditUnit.h"
#include "FormMAApplUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "FrameFomsPolicyUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {
// Process CPU time in ms (the embedded engine works inside the process).
qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The seconds are widened to 64 bits before the multiplication, and the microseconds of both
    // parts are added before the division. User time 1.6 s and system time 0.7 s give 1 * 1000 +
    // 1300000 / 1000 = 2300 ms.
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// A high-water mark of the whole process, in KiB on Linux. It never falls, so the value printed at
// the end covers the fill, the register, the export and both merges together.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Executes and commits one statement. The parameter check is off meanwhile, because the ":i" of a
// block is a variable of that block and not a parameter to be filled.
bool run(TClassConnectionIB& c, const QString& sql)
{
    c.SetParamCheck(false);
    const bool ok = c.Execute(sql) && c.Commit();
    c.SetParamCheck(true);
    if (!ok)
        fprintf(stderr, "%s\n", c.Errors().JoinMessages(QStringLiteral("\n")).toUtf8().constData());
    return ok;
}

// A program folder: the empty database as zantrel.gdb, the schema of the package.
bool makeFolder(const QString& source, const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/Templates"));
    // The database gets the name that openDb looks for. QFile::copy does not overwrite, so the
    // folder must be new: a file already there makes the result false, just as a missing source
    // file does.
    return QFile::copy(source + QStringLiteral("/zantrel_emp.new"), folder + QStringLiteral("/zantrel.gdb")) &&
           QFile::copy(source + QStringLiteral("/Templates/krovex_appl.xsd"),
                       folder + QStringLiteral("/Templates/krovex_appl.xsd"));
}

// Opens the copy that makeFolder placed in this folder and reports the engine's message on
// failure. The database object stays with the caller.
bool openDb(TFbDatabase& db, const QString& folder)
{
    db.SetDatabaseName(folder + QStringLiteral("/zantrel.gdb"));
    if (!db.Open()) {
        fprintf(stderr, "%s\n", db.LastError().toUtf8().constData());
        return false;
    }
    return true;
}

// Gives a database the institution, doctor and sectors that the applications refer to. It is run
// on the source and on the target, so the merge finds the same institution 45 and the same sectors
// on both sides. The rows go in as one block, so an error in one insert undoes the whole block.
bool baseRows(TFbDatabase& db)
{
    TClassConnectionIB c(&db);
    return run(
        c, QStringLiteral(
               "execute block as begin "
               "insert into dbset (name,val_str) values ('DBGUID','{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}'); "
               "insert into ff_f008 (iddoc,docname,docname_s) values (1,'Полис ОМС старого образца','Старый полис'); "
               "insert into ff_f008 (iddoc,docname,docname_s) values (3,'Полис ОМС нового образца','ЕНП'); "
               "insert into lpu (npp,name,ogrn,master,nppprev) values (40,'ГБУЗ \"Городская больница\"','1',0,null); "
               "insert into lpu (npp,name,ogrn,master,nppprev) values (45,'Поликлиника № 2','1026000000001',1,40); "
               "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
               "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1); "
               "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
               "('{10000000-0000-0000-0000-000000000001}',45,1,'Участок 1',1,0,'11223344595','01'); "
               "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
               "('{10000000-0000-0000-0000-000000000002}',45,2,'Участок 2',2,1,'11223344595','02'); "
               "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
               "('{10000000-0000-0000-0000-000000000003}',45,3,'Участок 3',1,2); end"));
}

// rows applications of 45; the first fresh ones STATUS 0, the rest exported.
bool fill(TFbDatabase& db, int rows, int fresh)
{
    TClassConnectionIB c(&db);
    // Row 35 shows the pattern: 35 mod 7 = 0 gives ИВАНОВ, mod 3 = 2 gives МАРИЯ, and mod 2 = 1
    // gives type 2 with sector 2, a pair that baseRows created. Each 17th row has rtype 2 and no
    // sector, and each 11th a comment. The identifier, the policy number and n_at are built from
    // :i, so they differ from row to row.
    return run(
        c, QStringLiteral(
               "execute block as declare i integer = 1; begin while (i <= %1) do begin "
               "insert into ma_appl (guid,lpunpp,rtype,vpolis,spolis,npolis,fam,im,ot,w,dr,n_at,d_at,status,"
               "numexport,sectype_id,idsect,cmt,dateins) values ("
               "'{A0000000-0000-0000-0000-' || lpad(:i, 12, '0') || '}', 45, iif(mod(:i, 17) = 0, 2, 1), 3, null, "
               "'60' || lpad(:i, 14, '0'), "
               "decode(mod(:i, 7), 0, 'ИВАНОВ', 1, 'ПЕТРОВ', 2, 'СИДОРОВ', 3, 'ЁЛКИН', 4, 'АЛЕКСЕЕВ', 5, 'БОРИСОВ', "
               "'ВАСИЛЬЕВ'), decode(mod(:i, 3), 0, 'ИВАН', 1, 'ПЁТР', 'МАРИЯ'), 'ПЕТРОВИЧ', mod(:i, 2), "
               "dateadd(mod(:i, 25000) day to date '1940-01-01'), :i, dateadd(-mod(:i, 30) day to current_date), "
               "iif(:i <= %2, 0, 1), iif(:i <= %2, 0, 1), iif(mod(:i, 17) = 0, null, 1 + mod(:i, 2)), "
               "iif(mod(:i, 17) = 0, null, 1 + mod(:i, 2)), iif(mod(:i, 11) = 0, 'повторно', null), "
               "current_timestamp); i = i + 1; end end")
               .arg(rows)
               .arg(fresh));
}

// Prints every line with the time since the start of the step (with -v).
class TTimedLog : public TMemoryProgressLog {
public:
    bool Verbose = false;
    // Must be started by the owner before the first line arrives. In the merge it is started once,
    // so the times of the second round run on from the first.
    QElapsedTimer Clock;
    // Prints at most 60 characters of the line but passes the full text to the base class, so the
    // log kept in memory is the same with and without -v.
    void AddLine(const QString& text, int size, int style, TColor color) override
    {
        if (Verbose)
            printf("  %6lld ms  %s\n", qint64(Clock.elapsed()), text.left(60).toUtf8().constData());
        TMemoryProgressLog::AddLine(text, size, style, color);
    }
};

// Handles pending events several times over, since one handled event may post the next. It returns
// without waiting when nothing is pending.
void settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

// Takes its pictures from a small database of its own: 40 applications, the first 30 of them new.
// The order of the chain matters, as the applications name sectors that baseRows inserts.
int shots(const QString& program, const QString& out)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    if (!makeFolder(program, folder))
        return 1;
    TFbDatabase db;
    if (!openDb(db, folder) || !baseRows(db) || !fill(db, 40, 30))
        return 1;
    TClassMainSettings settings(folder);
    TScriptedDialogService dialogs;
    {
        TFormMAAppl form;
        form.SetConnection(&db);
        form.Settings = &settings;
        form.SetLpu(45);
        form.show();
        settle();
        // Two selected rows and a different current row, so that the picture shows both kinds of
        // highlighting.
        form.FrGrid->SetRowSelected(2, true);
        form.FrGrid->SetRowSelected(3, true);
        form.FrGrid->SetCurrentRow(5);
        settle();
        form.grab().save(out + QStringLiteral("/appl-register.png"));
        form.CBStatus->setCurrentIndex(1);
        // The start of the comment that fill writes into each 11th row. Among 40 applications
        // these are 11, 22 and 33, before the status filter narrows them further.
        form.EditCmt->setText(QStringLiteral("повт"));
        form.ApplyFilters();
        settle();
        form.grab().save(out + QStringLiteral("/appl-register-filtered.png"));
        printf("register rows: %d\n", form.FrGrid->RecordCount());
    }
    {
        TFormMAApplEdit edit;
        edit.SetConnection(&db);
        edit.Settings = &settings;
        edit.Lpunpp = 45;
        edit.show();
        // The fields are filled after show(), and the form is only photographed: nothing here
        // presses OK or stores the application. The identifier is that of the first sector in
        // baseRows.
        edit.SetSectorGuid(QStringLiteral("{10000000-0000-0000-0000-000000000001}"));
        edit.FrPolicy->SetTypeValue(3);
        edit.FrPolicy->EditNumber->setText(QStringLiteral("6054890000000000"));
        edit.EditFam->setText(QStringLiteral("СЕМЁНОВ"));
        edit.EditIm->setText(QStringLiteral("АРТЁМ"));
        edit.EditOt->setText(QStringLiteral("ИГОРЕВИЧ"));
        edit.CBSex->setCurrentIndex(1);
        edit.EditDR->setText(QStringLiteral("14.03.1979"));
        edit.EditCmt->setText(QStringLiteral("по справке"));
        settle();
        edit.grab().save(out + QStringLiteral("/appl-editor.png"));
    }
    {
        TFormMAApplEdit edit;
        edit.SetConnection(&db);
        edit.Settings = &settings;
        edit.Lpunpp = 45;
        // Application 35 lies beyond the 30 new ones, so fill marked it as exported. The
        // identifier and the ban on changes are set before show(), so the editor opens with both.
        edit.ApplGuid = QStringLiteral("{A0000000-0000-0000-0000-000000000035}");
        edit.AllowChange = false;
        edit.show();
        settle();
        edit.grab().save(out + QStringLiteral("/appl-editor-readonly.png"));
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // Taken out before the positions are read, so -v may stand anywhere among the arguments
    // without shifting ROWS and EXPORT.
    const bool verbose = args.removeAll(QStringLiteral("-v")) > 0;
    // The program folder is expected beside the folder of this executable, under the name zantrel.
    const QString program = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../zantrel")).absolutePath();
    // Without a DIR this branch is not taken. The word is then read as ROWS, becomes 0 and leads
    // to the usage text.
    if (args.size() > 2 && args.at(1) == QStringLiteral("--shot"))
        return shots(program, args.at(2));
    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int fresh = args.size() > 2 ? args.at(2).toInt() : 50000;
    // Text that is not a number also ends up here as 0. EXPORT keeps its default of 50000 when
    // left out, so a ROWS below that needs both numbers: "10000 5000" runs, "10000" alone does
    // not.
    if (rows <= 0 || fresh <= 0 || fresh > rows) {
        fprintf(stderr, "usage: bench_appl [ROWS] [EXPORT] | --shot DIR\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    // Source and target are separate copies of the empty database, so the second one starts
    // without any applications.
    if (!makeFolder(program, source) || !makeFolder(program, target)) {
        fprintf(stderr, "no program folder at %s\n", program.toUtf8().constData());
        return 1;
    }
    TFbDatabase db;
    if (!openDb(db, source) || !baseRows(db))
        return 1;
    QElapsedTimer t;
    t.start();
    if (!fill(db, rows, fresh))
        return 1;
    printf("applications: %d, of them new: %d (filled in %lld ms)\n", rows, fresh, qint64(t.elapsed()));
    TClassMainSettings settings(source);
    TScriptedDialogService dialogs;

    // The register: from show to the first rows on screen.
    {
        TFormMAAppl form;
        form.SetConnection(&db);
        form.Settings = &settings;
        form.SetLpu(45);
        t.restart();
        form.show();
        // The rows may arrive only while events are handled, so the loop keeps handling them until
        // the grid has some, and gives up after 30 seconds. The clock was restarted just before
        // show().
        while (form.FrGrid->RecordCount() == 0 && t.elapsed() < 30000)
            QApplication::processEvents();
        const qint64 first = t.elapsed();
        // The limits in these lines are printed for comparison only; exceeding one does not change
        // the exit code.
        printf("register: first %d rows shown in %lld ms (limit 300 ms)\n", form.FrGrid->RecordCount(), first);
        form.done(QDialog::Rejected);
    }

    // The merge export of the new applications.
    QString archive;
    {
        TClassLpu lpu;
        lpu.SetQueryVariant(1);
        lpu.SetConnection(&db);
        lpu.LoadByNpp(45);
        // The script supplies the OK and the name of the archive, so the export runs through
        // without a user. The archive goes into the outer temporary folder, where the merge can
        // still read it after this block ends.
        dialogs.Answers = {mbOK};
        dialogs.Files = {dir.filePath(QStringLiteral("ApplUni_045_") + QDate::currentDate().toString("yyMMdd") +
                                      QStringLiteral(".zip"))};
        TTimedLog log;
        log.Verbose = verbose;
        log.Clock.start();
        TApplExport x(&db, &settings, &log);
        t.restart();
        const qint64 cpu0 = cpuMs();
        const bool ok = x.ExportApplications(lpu, aemMerge);
        const qint64 ms = t.elapsed();
        // CPU time of all threads of the process, so it can be higher than the wall time measured
        // beside it.
        const qint64 cpu = cpuMs() - cpu0;
        if (!ok) {
            fprintf(stderr, "export failed: %s\n", x.Message().Text.toUtf8().constData());
            return 1;
        }
        // Kept outside the block because the exporter is gone by the time of the merge.
        archive = x.ArchivePath();
        // The time is raised to at least 1 ms, which keeps the rate from dividing by zero.
        printf("export: %d applications in %lld ms (limit 3000 ms; CPU %lld ms), %.0f per second, archive %lld "
               "bytes\n",
               x.Exported(), ms, cpu, x.Exported() * 1000.0 / qMax<qint64>(ms, 1), QFileInfo(archive).size());
    }
    // The source is finished with; from here on the archive file is the only thing passed to the
    // second database.
    db.Close();

    // The merge of that package into the second database.
    {
        TFbDatabase db2;
        if (!openDb(db2, target) || !baseRows(db2))
            return 1;
        TClassMainSettings settings2(target);
        TTimedLog log;
        log.Verbose = verbose;
        log.Clock.start();
        TApplMerge m(&db2, &settings2, &log);
        // The institution and the staging table are prepared once, outside the clock, and serve
        // both rounds.
        if (!m.SetLpu(45) || !m.CreateStagingTable())
            return 1;
        // First into an empty register, then again over the same
        // applications with every replacement option ticked.
        for (int round = 0; round < 2; ++round) {
            TApplMergeOptions options;
            // Both options receive the result of the comparison: false in the first round, true in
            // the second. The options object is new each round, so the other settings keep their
            // defaults.
            options.ReplacePolicy = options.ReplacePerson = round == 1;
            t.restart();
            const qint64 cpu0 = cpuMs();
            if (!m.LoadArchive(archive)) {
                fprintf(stderr, "merge failed: %s\n", m.LastError().toUtf8().constData());
                return 1;
            }
            // Measured from the same start as the total below. With 800 ms here and 2000 ms in
            // total, the work after staging took 1200 ms.
            const qint64 staged = t.elapsed();
            if (!m.Load(options)) {
                fprintf(stderr, "merge failed: %s\n", m.LastError().toUtf8().constData());
                return 1;
            }
            const qint64 ms = t.elapsed();
            // The reason for the general path is cut to 100 characters. The text that qPrintable
            // points into is a temporary that lives until the end of this statement, so the
            // pointer must not be stored for later use.
            printf("merge%s: %d applications added in %lld ms (limit 5000 ms; CPU %lld ms; staging %lld ms, %s)\n",
                   round == 0 ? "" : " replacing all", m.Summary().Added, ms, cpuMs() - cpu0, staged,
                   m.Streamed() ? "one pass" : qPrintable(QStringLiteral("general path: ") + m.StreamWhy().left(100)));
        }
        m.DropStagingTable();
    }
    printf("peak resident size: %ld KiB\n", peakKb());
    return 0;
}
