// The application export and merge: records and marking of an export, its
// refusals, a failing archive step; a merge into a second database with the
// replacement options, rows of another institution, a failing insert, unsafe
// and tampered archives.
#include "ApplExportUnit.h"
#include "ApplMergeUnit.h"
#include "ArchiveUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "SecHashUnit.h"
#include "TestDatabaseUnit.h"
#include "TestRowsUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <archive.h>
#include <archive_entry.h>

namespace {
// Fixed so that names can be compared in full: 30 December 2026 appears in them as 261230.
const QDate Day(2026, 12, 30);
const QString G1 = QStringLiteral("{A0000000-0000-0000-0000-000000000001}");
const QString G2 = QStringLiteral("{A0000000-0000-0000-0000-000000000002}");
const QString G3 = QStringLiteral("{A0000000-0000-0000-0000-000000000003}");
const QString G4 = QStringLiteral("{A0000000-0000-0000-0000-000000000004}");
const QString G9 = QStringLiteral("{A0000000-0000-0000-0000-000000000009}");

// Builds one insert. The sector text fills two columns at once, sectype_id and idsect, so it must
// hold two values such as "1,1" or "null,null". All rows share first name, birth date and policy
// type, so the surname alone tells persons apart and npolis alone tells policies apart. The values
// go between quotes as they are and must not contain an apostrophe.
QString appl(const QString& guid, int lpu, int rtype, const QString& fam, int status, const QString& sector,
             const QString& npolis)
{
    return QStringLiteral("insert into ma_appl (guid,lpunpp,rtype,vpolis,spolis,npolis,fam,im,ot,w,dr,n_at,d_at,"
                          "status,numexport,sectype_id,idsect,cmt,dateins) values ('%1',%2,%3,3,null,'%4','%5',"
                          "'ИВАН',null,1,'1980-01-02','1','2026-12-29',%6,0,%7,'комм','2026-12-29 10:00:00')")
        .arg(guid)
        .arg(lpu)
        .arg(rtype)
        .arg(npolis, fam)
        .arg(status)
        .arg(sector);
}

// Both institutions start as fund holders (master=1), but only 45 gets a sector. Stops at the
// first failing insert.
bool baseRows(TTestDatabase& db)
{
    const QStringList rows = {
        "insert into dbset (name,val_str) values ('DBGUID','{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}')",
        "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1)",
        "insert into lpu (npp,name,ogrn,master) values (46,'Больница 46','1026000000002',1)",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
        "('{10000000-0000-0000-0000-000000000001}',45,1,'Участок 1',1,0)",
    };
    for (const QString& r : rows)
        if (!db.Exec(r))
            return false;
    return true;
}

// A program folder with the schemas, scripted dialogs and a memory log.
struct TEnv {
    TTestDatabase Db;
    QTemporaryDir Program;
    QTemporaryDir Out;
    // Created only after the schema is in place, and null while Ok is false. A test must check Ok
    // before it uses the settings.
    std::unique_ptr<TClassMainSettings> Settings;
    TMemoryProgressLog Log;
    bool Ok = false;
    TEnv()
    {
        if (!Db.IsValid() || !Program.isValid() || !Out.isValid() || !baseRows(Db))
            return;
        QDir().mkpath(Program.filePath(QStringLiteral("Templates")));
        if (!QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_appl.xsd"),
                         Program.filePath(QStringLiteral("Templates/krovex_appl.xsd"))))
            return;
        Settings = std::make_unique<TClassMainSettings>(Program.path());
        Ok = true;
    }
    // A null result reads as 0, so a comparison with 0 alone does not show that a row exists.
    qint64 Value(const QString& sql) { return Db.Connection()->QueryValue(sql).toLongLong(); }
    QString Text(const QString& sql) { return Db.Connection()->QueryValue(sql).toString(); }
};

bool loadLpu(TEnv& e, int npp, TClassLpu& lpu)
{
    lpu.SetQueryVariant(1);
    lpu.SetConnection(e.Db.Database());
    return lpu.LoadByNpp(npp);
}

// Runs a merge export of institution 45 into the output folder.
bool exportMerge(TEnv& e, TScriptedDialogService& dialogs, QString& archive, TApplExport** keep = nullptr)
{
    TClassLpu lpu;
    if (!loadLpu(e, 45, lpu))
        return false;
    TApplMessage m;
    // One OK for the confirmation and one file name for the save dialog. Both must be set before
    // ExportApplications runs, because it asks while it works.
    dialogs.Answers = {mbOK};
    dialogs.Files = {e.Out.filePath(QStringLiteral("ApplUni_045_261230.zip"))};
    TApplExport x(e.Db.Database(), e.Settings.get(), &e.Log);
    // Must be set before the export. The package inside the archive carries this date, and the
    // tests look for appluni_045_261230.xml.
    x.Today = Day;
    const bool ok = x.ExportApplications(lpu, aemMerge);
    archive = x.ArchivePath();
    // Puts the export's own message into the test output, since the caller's QVERIFY would only
    // report false.
    if (!ok)
        qWarning("%s", qPrintable(x.Message().Text));
    (void)keep;
    return ok;
}

// Returns the surnames in package order and the package's file name in member. Any failure gives
// an empty list, which no test expects, so it shows up as a mismatch.
QStringList packageSurnames(const QString& archive, QString& member)
{
    QTemporaryDir dir;
    QString error;
    QStringList names;
    // The archive must hold exactly one file. A second one, or none, counts as a failure.
    if (!TArchive::ExtractFlat(archive, dir.path(), error, &names) || names.size() != 1)
        return {};
    member = QFileInfo(names.first()).fileName();
    TSXmlDloReader r;
    // File name and both tags must be known before Open, which uses them to find the records.
    r.SetFileName(dir.filePath(member));
    r.SetDocumentTag(QStringLiteral("DA_DOC"));
    r.SetRecordTag(QStringLiteral("DA"));
    if (!r.Open() || !r.Active())
        return {};
    QStringList out;
    while (!r.Eof()) {
        out.append(r.Records()->FieldByName(QStringLiteral("FAM")).AsString());
        r.Next();
    }
    return out;
}

// A merge package of institution 45 that also carries the rows of 46.
bool writeTwoInstitutionPackage(TEnv& e, const QString& archive)
{
    const QString package = e.Out.filePath(QStringLiteral("appluni_045_261230.xml"));
    {
        // The inner block ends the writer and the query before the file is packed, so the archive
        // gets the finished package.
        TSXmlDloWriter w(package);
        w.TemplatesFolder = e.Settings->TemplatesFolder();
        w.Header.PROTOCOL = QStringLiteral("APPL_REESTR");
        // Derived from PROTOCOL, so PROTOCOL has to be assigned first.
        w.Header.FORMAT_GUID = ProtocolFormatGuid(w.Header.PROTOCOL);
        w.Header.VER = QStringLiteral("2.0");
        w.Header.CLEAN = QStringLiteral("0");
        w.Header.TITLE = QStringLiteral("T");
        w.Header.CREATE_BY = QStringLiteral("Zantrel 1.9.0.6");
        w.Header.ECP = QFileInfo(archive).fileName();
        // The number of institution 45 padded to three digits, a blank and its ogrn from baseRows.
        // The package thus presents itself as coming from 45 although it also holds a row of 46.
        w.Header.SENDINFO.HOST_GUID = QStringLiteral("045 1026000000001");
        w.Header.SENDINFO.SEND_GUID = QStringLiteral("{B0000000-0000-0000-0000-000000000001}");
        w.WriteHeader();
        TClassConnectionIB q(e.Db.Database());
        // Widens the export's own query: with the parameter 45, ">=" selects 45 and 46. It depends
        // on the exact text "lpunpp=:lpunpp" in RecordsSql. If that text changes, the replacement
        // does nothing and the staged count of 2 in otherInstitutionUntouched fails.
        q.SetSQL(
            TApplExport::RecordsSql().replace(QStringLiteral("lpunpp=:lpunpp"), QStringLiteral("lpunpp>=:lpunpp")));
        q.SetParamValue(45, QStringLiteral("lpunpp"));
        if (!q.Execute())
            return false;
        // The writer reads from the open query, so the records must be written before q.Close.
        w.WriteRecordSet(*q.DataSet(), QStringLiteral("DA_DOC"));
        q.Close();
        if (!w.FinishQuiet())
            return false;
    }
    QString error;
    return TArchive::CreateZip(archive, package, error);
}
} // namespace

// Each test builds its own TEnv or TMergeEnv with fresh databases and folders, so the slots do not
// depend on one another. Exports run through TApplExport against scripted dialogs. Merges go
// through TApplMerge in a fixed order: SetLpu, CreateStagingTable, LoadArchive, Load,
// DropStagingTable. The results are then read back from the database with plain SQL.
class TestApplExchange : public QObject {
    Q_OBJECT
private slots:
    void names();
    void exportMarksExactlyTheNewOnes();
    void refusals_data();
    void refusals();
    void archiveFailureMarksNothing();
    void mergeIntoAnotherDatabase();
    void mergeOptionsPolicyAndPerson();
    void otherInstitutionUntouched();
    void failingInsertChangesNothing();
    void unsafeAndTamperedArchives();
    void exportWritesTheDatasetForm();
    void mergeInOnePassAsTheGeneralPath();
    void twoLoadsInOneWindow();
};

void TestApplExchange::names()
{
    TApplExportNames n;
    // Mode 1 has a constant package name and mode 2 a dated one. Another mode returns false.
    QVERIFY(ApplExportNames(1, QStringLiteral("045"), Day, n));
    QCOMPARE(n.Archive, QStringLiteral("xmlappl_045_261230.zip"));
    QCOMPARE(n.Package, QStringLiteral("appl.xml"));
    QVERIFY(ApplExportNames(2, QStringLiteral("045"), Day, n));
    QCOMPARE(n.Archive, QStringLiteral("ApplUni_045_261230.zip"));
    QCOMPARE(n.Package, QStringLiteral("appluni_045_261230.xml"));
    QVERIFY(!ApplExportNames(3, QStringLiteral("045"), Day, n));
}

void TestApplExchange::exportMarksExactlyTheNewOnes()
{
    TEnv e;
    QVERIFY(e.Ok);
    const QString sector = QStringLiteral("1,1");
    QVERIFY(e.Db.Exec(appl(G1, 45, 1, "ЯКОВЛЕВ", 0, sector, "1111")));
    QVERIFY(e.Db.Exec(appl(G2, 45, 1, "АНДРЕЕВ", 0, sector, "2222")));
    QVERIFY(e.Db.Exec(appl(G3, 45, 2, "ЖУКОВ", 0, "null,null", "3333"))); // a detachment needs no sector
    QVERIFY(e.Db.Exec(appl(G4, 45, 1, "БОРИСОВ", 1, sector, "4444"))); // exported before
    // A distinct count and file name, so that any write to this row by the export would be seen.
    QVERIFY(e.Db.Exec("update ma_appl set numexport=2, filename='old.zip' where guid='" + G4 + "'"));
    QVERIFY(e.Db.Exec(appl(G9, 46, 1, "ВАСИЛЬЕВ", 0, sector, "9999"))); // another institution

    TScriptedDialogService dialogs;
    QString archive;
    QVERIFY(exportMerge(e, dialogs, archive));
    QCOMPARE(QFileInfo(archive).fileName(), QStringLiteral("ApplUni_045_261230.zip"));
    // Only the archive is left in the folder.
    QCOMPARE(QDir(e.Out.path()).entryList(QDir::Files), QStringList{QStringLiteral("ApplUni_045_261230.zip")});
    QString member;
    // The rows were inserted as ЯКОВЛЕВ, АНДРЕЕВ, ЖУКОВ, so this also checks that the package is
    // sorted by surname.
    QCOMPARE(packageSurnames(archive, member),
             (QStringList{QStringLiteral("АНДРЕЕВ"), QStringLiteral("ЖУКОВ"), QStringLiteral("ЯКОВЛЕВ")}));
    QCOMPARE(member, QStringLiteral("appluni_045_261230.xml"));

    // The new rows started with numexport 0, so a single export brings them to 1.
    QCOMPARE(e.Value("select count(*) from ma_appl where status=1 and numexport=1 and dateoper is not null and "
                     "filename='ApplUni_045_261230.zip' and guid in ('" +
                     G1 + "','" + G2 + "','" + G3 + "')"),
             qint64(3));
    // File name and count are joined into one text: 'old.zip' and 2 give old.zip2, so both are
    // checked as unchanged.
    QCOMPARE(e.Text("select filename||numexport from ma_appl where guid='" + G4 + "'"), QStringLiteral("old.zip2"));
    QCOMPARE(e.Value("select status from ma_appl where guid='" + G9 + "'"), qint64(0));

    // A second export finds nothing new.
    TClassLpu lpu;
    QVERIFY(loadLpu(e, 45, lpu));
    TApplExport again(e.Db.Database(), e.Settings.get(), &e.Log);
    // The other mode is used on purpose: a row marked by the merge export is not new for this one
    // either. The refusal comes before a file name is needed, so no answers are scripted.
    QVERIFY(!again.ExportApplications(lpu, aemFoms));
    QCOMPARE(again.Message().Text,
             QStringLiteral("Нет данных для отгрузки!\r\nМожно выгрузить только необработанные записи (ST=0)."));
    QCOMPARE(again.Message().Caption, QStringLiteral("Информация"));
    QCOMPARE(again.Message().Kind, mkInformation);
}

void TestApplExchange::refusals_data()
{
    QTest::addColumn<QString>("sector");
    QTest::addColumn<int>("lpu");
    QTest::addColumn<QString>("text");
    QTest::newRow("no sector") << "null,null" << 45
                               << "Найдены заявки о прикреплении\r\nс незаполненными данными об участках.\r\n"
                                  "Всего таких записей: 1\r\nВыгрузка прервана.";
    // The sector type is filled in but its number is null, which gives a different message from
    // the row where both are null.
    QTest::newRow("type without number")
        << "1,null" << 45
        << "Найдены заявки о прикреплении\r\nс данными об участках, отсутствующих в реестре.\r\n"
           "Всего таких записей: 1\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ.";
    // The sector is complete here, so the refusal comes from the institution alone. The test has
    // cleared its master flag.
    QTest::newRow("not a fund holder") << "1,1" << 46 << "Можно отгружать заявления только для ЛПУ-фондодержателей!";
}

void TestApplExchange::refusals()
{
    QFETCH(QString, sector);
    QFETCH(int, lpu);
    QFETCH(QString, text);
    TEnv e;
    QVERIFY(e.Ok);
    // Affects only the data row with institution 46. The other two use 45, which stays a fund
    // holder.
    QVERIFY(e.Db.Exec("update lpu set master=0 where npp=46"));
    // Exactly one application, which matches the total of 1 in the messages and lets the status
    // query at the end do without a condition.
    QVERIFY(e.Db.Exec(appl(G1, lpu, 1, "ЯКОВЛЕВ", 0, sector, "1111")));
    TScriptedDialogService dialogs;
    TClassLpu l;
    QVERIFY(loadLpu(e, lpu, l));
    TApplExport x(e.Db.Database(), e.Settings.get(), &e.Log);
    QVERIFY(!x.ExportApplications(l, aemFoms));
    QCOMPARE(x.Message().Text, text);
    QCOMPARE(x.Message().Caption, QStringLiteral("Ошибка"));
    QVERIFY(dialogs.Boxes.isEmpty()); // nothing asked, nothing shown by the export itself
    QCOMPARE(e.Value("select status from ma_appl"), qint64(0));
}

void TestApplExchange::archiveFailureMarksNothing()
{
    TEnv e;
    QVERIFY(e.Ok);
    QVERIFY(e.Db.Exec(appl(G1, 45, 1, "ЯКОВЛЕВ", 0, "1,1", "1111")));
    // The archive's name is taken by a folder: the archive cannot be written.
    QVERIFY(QDir().mkpath(e.Out.filePath(QStringLiteral("xmlappl_045_261230.zip/inner"))));
    TScriptedDialogService dialogs;
    // The confirmation and the file name are both answered, so the export gets as far as the
    // archive step instead of stopping at a dialog.
    dialogs.Answers = {mbOK};
    // This is the folder made above. Its inner folder keeps it from being empty, so a plain remove
    // cannot clear the name for the archive.
    dialogs.Files = {e.Out.filePath(QStringLiteral("xmlappl_045_261230.zip"))};
    TClassLpu lpu;
    QVERIFY(loadLpu(e, 45, lpu));
    TApplExport x(e.Db.Database(), e.Settings.get(), &e.Log);
    x.Today = Day;
    QVERIFY(!x.ExportApplications(lpu, aemFoms));
    QVERIFY(x.Aborted());
    QVERIFY(e.Log.Text().contains(QStringLiteral("Операция прервана.")));
    // Marking must follow a successful archive. If it came earlier, this application would count
    // as sent and later exports would skip it.
    QCOMPARE(e.Value("select status from ma_appl"), qint64(0));
    QCOMPARE(e.Value("select numexport from ma_appl"), qint64(0));
    QVERIFY(QFileInfo(e.Out.filePath(QStringLiteral("appl.xml"))).isFile()); // kept for another try
}

namespace {
// Institution 45 in a second database: three applications exported from the
// first one are merged here.
struct TMergeEnv {
    // Two separate databases with the same base rows. The applications go only into Source, so
    // each test decides what Target already holds.
    TEnv Source;
    TEnv Target;
    TScriptedDialogService Dialogs;
    QString Archive;
    bool Ok = false;
    // Ok becomes true only after the export has succeeded, so a test that checks it can rely on
    // Archive naming a real file.
    TMergeEnv(bool withOther = false)
    {
        if (!Source.Ok || !Target.Ok)
            return;
        Source.Db.Exec(appl(G1, 45, 1, "ЯКОВЛЕВ", 0, "1,1", "1111"));
        Source.Db.Exec(appl(G2, 45, 1, "АНДРЕЕВ", 0, "1,1", "2222"));
        Source.Db.Exec(appl(G3, 45, 1, "ЖУКОВ", 0, "1,1", "3333"));
        (void)withOther;
        Ok = exportMerge(Source, Dialogs, Archive);
    }
    // Runs a complete merge of Archive into Target with a new TApplMerge. When a step before Load
    // fails, added is left as the caller set it and only error is filled. After Load, added is
    // filled whether or not Load succeeded.
    bool Merge(const TApplMergeOptions& options, int* added = nullptr, QString* error = nullptr)
    {
        TApplMerge m(Target.Db.Database(), Target.Settings.get(), &Target.Log);
        if (!m.SetLpu(45) || !m.CreateStagingTable() || !m.LoadArchive(Archive)) {
            if (error)
                *error = m.LastError();
            return false;
        }
        const bool ok = m.Load(options);
        if (added)
            *added = m.Summary().Added;
        // Read before the staging table is dropped, so the text belongs to Load.
        if (error)
            *error = m.LastError();
        m.DropStagingTable();
        return ok;
    }
};
} // namespace

void TestApplExchange::mergeIntoAnotherDatabase()
{
    TMergeEnv e;
    QVERIFY(e.Ok);
    TApplMergeOptions keep;
    // Has to be switched off explicitly, as replacing by GUID is on by default.
    keep.ReplaceGuid = false;
    int added = -1;
    QString error;
    QVERIFY2(e.Merge(keep, &added, &error), qPrintable(error));
    QCOMPARE(added, 3);
    // The source rows were marked with status 1 after the export, yet they arrive with status 0
    // and the name of the archive they came in.
    QCOMPARE(e.Target.Value("select count(*) from ma_appl where status=0 and lpunpp=45 and "
                            "filename='ApplUni_045_261230.zip'"),
             qint64(3));
    // The package carries the export count as it stood before the marking.
    QCOMPARE(e.Target.Value("select numexport from ma_appl where guid='" + G1 + "'"), qint64(0));
    // Again without replacing: nothing new.
    QVERIFY(!e.Merge(keep, &added, &error) || added == 0);
    // added still held 3 from the first merge, so 0 also proves that the second one got as far as
    // Load.
    QCOMPARE(added, 0);
    QCOMPARE(e.Target.Value("select count(*) from ma_appl"), qint64(3));
    // With the GUID option the three are replaced, STATUS 0 again.
    QVERIFY(e.Target.Db.Exec("update ma_appl set status=1, cmt='здесь'"));
    // The default options, with replacement by GUID on.
    TApplMergeOptions replace;
    QVERIFY2(e.Merge(replace, &added, &error), qPrintable(error));
    QCOMPARE(added, 3);
    // 'комм' is the text from the source and 'здесь' the local one set above. The comparison shows
    // that the rows themselves were replaced and not just counted.
    QCOMPARE(e.Target.Value("select count(*) from ma_appl where status=0 and cmt='комм'"), qint64(3));
    QCOMPARE(e.Target.Value("select count(*) from tmp_ma_appl"), qint64(0));
}

void TestApplExchange::mergeOptionsPolicyAndPerson()
{
    TMergeEnv e;
    QVERIFY(e.Ok);
    // Local applications: one with the policy of G1, one with the person of
    // G2 (same names and birth date), one unrelated, all of institution 45.
    QVERIFY(e.Target.Db.Exec(appl(G4, 45, 1, "ПЕТРОВ", 1, "1,1", "1111")));
    // The policy number 7777 occurs in no incoming row, so only the person option can remove this
    // one. In the same way ПЕТРОВ above matches only by policy 1111.
    QVERIFY(e.Target.Db.Exec(appl(G9, 45, 1, "АНДРЕЕВ", 0, "1,1", "7777")));
    QVERIFY(e.Target.Db.Exec(appl("{A0000000-0000-0000-0000-00000000000A}", 45, 1, "ОСТАЛСЯ", 0, "1,1", "8888")));
    // None of the local GUIDs is in the package, so the default GUID option has nothing to remove
    // here.
    TApplMergeOptions o;
    o.ReplacePolicy = true;
    o.ReplacePerson = true;
    int added = 0;
    QString error;
    QVERIFY2(e.Merge(o, &added, &error), qPrintable(error));
    QCOMPARE(added, 3);
    QCOMPARE(e.Target.Value("select count(*) from ma_appl where guid in ('" + G4 + "','" + G9 + "')"), qint64(0));
    // 3 local rows, less the 2 replaced, plus the 3 added make 4. The row that stays is ОСТАЛСЯ.
    QCOMPARE(e.Target.Value("select count(*) from ma_appl"), qint64(4));
}

void TestApplExchange::otherInstitutionUntouched()
{
    TMergeEnv e;
    QVERIFY(e.Ok);
    // The receiving database holds applications of institution 46 that have
    // the GUID, the policy and the person of incoming ones.
    QVERIFY(e.Target.Db.Exec(appl(G1, 46, 1, "ЯКОВЛЕВ", 1, "1,1", "1111")));
    // Matches the incoming G2 by policy 2222 and by person but has another GUID. It must not be
    // removed, and it must not keep G2 from loading either.
    QVERIFY(e.Target.Db.Exec(appl(G4, 46, 1, "АНДРЕЕВ", 1, "1,1", "2222")));
    TApplMergeOptions o;
    o.ReplacePolicy = true;
    o.ReplacePerson = true;
    int added = 0;
    QString error;
    QVERIFY2(e.Merge(o, &added, &error), qPrintable(error));
    QCOMPARE(e.Target.Value("select count(*) from ma_appl where lpunpp=46"), qint64(2));
    // The row with this GUID still belongs to 46, so the merge did not take it over.
    QCOMPARE(e.Target.Value("select lpunpp from ma_appl where guid='" + G1 + "'"), qint64(46));
    // G1 is held by the other institution: not loaded; the other two are.
    QCOMPARE(added, 2);

    // A package holding a row of institution 46 as well: that row neither
    // loads nor removes the applications of 46 it matches.
    TEnv src;
    QVERIFY(src.Ok);
    QVERIFY(src.Db.Exec(appl(G2, 45, 1, "АНДРЕЕВ", 0, "1,1", "2222")));
    QVERIFY(src.Db.Exec(appl(G9, 46, 1, "ВАСИЛЬЕВ", 0, "1,1", "9999")));
    // Named as an archive of 45, because the name is checked when the archive is loaded.
    const QString archive = src.Out.filePath(QStringLiteral("ApplUni_045_261230.zip"));
    QVERIFY(writeTwoInstitutionPackage(src, archive));
    TEnv target;
    QVERIFY(target.Ok);
    QVERIFY(target.Db.Exec(appl(G9, 46, 1, "ВАСИЛЬЕВ", 1, "1,1", "9999")));
    // Matches the incoming row of 46 by policy and person, while the row before it matches by
    // GUID. Together they cover all three replacement options.
    QVERIFY(target.Db.Exec(appl(G4, 46, 1, "ВАСИЛЬЕВ", 1, "1,1", "9999")));
    TApplMerge m(target.Db.Database(), target.Settings.get(), &target.Log);
    QVERIFY(m.SetLpu(45) && m.CreateStagingTable());
    QVERIFY2(m.LoadArchive(archive), qPrintable(m.LastError()));
    // The row of 46 does reach the staging table. It is left out only by Load, hence 2 staged and
    // 1 added below.
    QCOMPARE(m.StagedCount(), 2);
    QVERIFY2(m.Load(o), qPrintable(m.LastError()));
    QCOMPARE(m.Summary().Added, 1);
    QCOMPARE(m.Summary().Staged, 2);
    m.DropStagingTable();
    // Merged rows get status 0, so counting status 1 proves that these are the two original local
    // rows.
    QCOMPARE(target.Value("select count(*) from ma_appl where lpunpp=46 and status=1"), qint64(2));
    QCOMPARE(target.Value("select count(*) from ma_appl where lpunpp=45 and guid='" + G2 + "'"), qint64(1));
}

void TestApplExchange::failingInsertChangesNothing()
{
    TMergeEnv e;
    QVERIFY(e.Ok);
    // This row matches the incoming G1 by GUID and by policy, so the merge would have to remove it
    // before it inserts.
    QVERIFY(e.Target.Db.Exec(appl(G1, 45, 1, "ЯКОВЛЕВ", 1, "1,1", "1111")));
    QVERIFY(e.Target.Db.Exec("update ma_appl set cmt='до слияния'"));
    // Any insert of ЖУКОВ fails.
    QVERIFY(e.Target.Db.Exec("create exception e_appl_test 'отказ'"));
    // Only one of the three incoming rows fails, so the merge can be partly done when the error
    // comes.
    QVERIFY(e.Target.Db.Exec("create trigger t_appl_test for ma_appl before insert as begin "
                             "if (new.fam='ЖУКОВ') then exception e_appl_test; end"));
    TApplMergeOptions o;
    o.ReplacePolicy = true;
    QString error;
    QVERIFY(!e.Merge(o, nullptr, &error));
    QVERIFY(error.startsWith(QStringLiteral("Ошибка при загрузке данных!\r\n")));
    // The removal of the local row and any insert already made must be undone together. A partial
    // result would leave 0 rows or more than 1.
    QCOMPARE(e.Target.Value("select count(*) from ma_appl"), qint64(1));
    // The incoming G1 carries 'комм', so the old comment shows that this is the original row and
    // not a loaded copy.
    QCOMPARE(e.Target.Text("select cmt from ma_appl where guid='" + G1 + "'"), QStringLiteral("до слияния"));
}

void TestApplExchange::unsafeAndTamperedArchives()
{
    TMergeEnv e;
    QVERIFY(e.Ok);
    // A package whose content was changed after stamping.
    QTemporaryDir dir;
    QString error;
    QStringList names;
    QVERIFY(TArchive::ExtractFlat(e.Archive, dir.path(), error, &names));
    const QString package = dir.filePath(QStringLiteral("appluni_045_261230.xml"));
    QFile f(package);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The package is stored in windows-1251. The surname has to be encoded the same way, or the
    // search in the raw bytes would not find it.
    QStringEncoder enc("windows-1251");
    const QByteArray from = enc.encode(QStringLiteral("ЖУКОВ"));
    QVERIFY(bytes.contains(from));
    const QByteArray to = enc.encode(QStringLiteral("ЖУКОВА"));
    bytes.replace(from, to);
    // readAll has left the position at the end. The new content is one byte longer than the old,
    // because ЖУКОВА has one letter more, so writing from the start covers the whole file without
    // truncating it.
    f.seek(0);
    f.write(bytes);
    f.close();
    // A separate subfolder lets the archive keep a valid name, so the refusal comes from the
    // checksum and not from the name.
    const QString tampered = e.Source.Out.filePath(QStringLiteral("tampered/ApplUni_045_261230.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(tampered).path()));
    QVERIFY(TArchive::CreateZip(tampered, package, error));
    e.Archive = tampered;
    QVERIFY(!e.Merge(TApplMergeOptions(), nullptr, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Не пройдена проверка контрольной суммы пакета!")), qPrintable(error));
    QCOMPARE(e.Target.Value("select count(*) from ma_appl"), qint64(0));

    // An entry that would leave the temporary folder.
    {
        const QString evil = e.Source.Out.filePath(QStringLiteral("evil/ApplUni_045_261230.zip"));
        QVERIFY(QDir().mkpath(QFileInfo(evil).path()));
        // Written with libarchive directly, because the entry's path is chosen freely here while
        // CreateZip works from a file on disk.
        archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        QCOMPARE(archive_write_open_filename(a, QFile::encodeName(evil).constData()), ARCHIVE_OK);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, "../ApplUni_045_261230.xml");
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size goes into the entry before its header is written and must equal the number of
        // bytes passed as data.
        archive_entry_set_size(entry, bytes.size());
        archive_write_header(a, entry);
        archive_write_data(a, bytes.constData(), size_t(bytes.size()));
        archive_entry_free(entry);
        archive_write_close(a);
        archive_write_free(a);
        e.Archive = evil;
        QVERIFY(!e.Merge(TApplMergeOptions(), nullptr, &error));
        // The message names the unpacking step, so the entry is refused before the checksum of its
        // content is looked at.
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось распаковать архив:")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(e.Target.Settings->ProgramFolder() + QStringLiteral("ApplUni_045_261230.xml")));
    }

    // A name that does not carry a date, an archive from another institution.
    e.Archive = e.Source.Out.filePath(QStringLiteral("ApplUni_045_xx.zip"));
    // No file of this name is created, so the message also shows that the name is checked before
    // the archive is opened.
    QVERIFY(!e.Merge(TApplMergeOptions(), nullptr, &error));
    QCOMPARE(error, QStringLiteral("Имя архива не соответствует формату!"));
}

namespace {
// Values that need escaping, blanks to normalise, empty columns, a
// detachment without sector, a time of day and a midnight.
bool trickyRows(TEnv& e)
{
    // The inserts come first because appl always writes the same comment, and the updates then put
    // in the special values. Doubled apostrophes are SQL quoting: ''d'' is stored as 'd'. G2 gets
    // no comment, a midnight time and an export count of 4.
    return e.Db.Exec(appl(G1, 45, 1, "ЯКОВЛЕВ", 0, "1,1", "1111")) &&
           e.Db.Exec(appl(G2, 45, 2, "АНДРЕЕВ", 0, "null,null", "2222")) &&
           e.Db.Exec(appl(G3, 45, 1, "ЖУКОВ", 0, "1,1", "3333")) &&
           e.Db.Exec("update ma_appl set cmt='A & B <\"c\"> ''d''  и   ещё ', ot='ПЕТРОВИЧ', spolis='АБ' where guid='" +
                     G1 + "'") &&
           e.Db.Exec("update ma_appl set cmt=null, dateins='2026-12-29 00:00:00', numexport=4 where guid='" + G2 + "'");
}

// Returns the bytes from the opening DA_DOC tag up to, but not including, the closing one. The
// headers of two packages differ, so only this part can be compared. A missing file or tag gives
// an empty array.
QByteArray recordsPart(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    const qsizetype from = all.indexOf("<DA_DOC>");
    const qsizetype to = all.indexOf("</DA_DOC>");
    return from < 0 || to < from ? QByteArray() : all.mid(from, to - from);
}

// One text per application, ordered by GUID so that two databases can be compared line by line.
// Nulls are written as <null> to keep them apart from empty text. If the query fails, the list
// holds just the error, which then appears in the comparison.
QStringList applRows(TEnv& e)
{
    TRows rows;
    QString error;
    if (!Rows(e.Db.Connection(),
              "select guid,lpunpp,rtype,vpolis,spolis,npolis,fam,im,ot,w,dr,n_at,d_at,numexport,sectype_id,idsect,"
              "cmt,status,filename from ma_appl order by guid",
              rows, &error))
        return {error};
    QStringList out;
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// Runs the steps until one fails and always drops the staging table. The meaning of why depends on
// the result: after success it tells why the single pass was not used, after failure it is the
// error.
bool mergeInto(TEnv& target, const QString& archive, bool& streamed, QString& why)
{
    TApplMerge m(target.Db.Database(), target.Settings.get(), &target.Log);
    const bool ok = m.SetLpu(45) && m.CreateStagingTable() && m.LoadArchive(archive) && m.Load(TApplMergeOptions());
    streamed = m.Streamed();
    // Both texts are fetched before the drop, while they still describe the load.
    why = ok ? m.StreamWhy() : m.LastError();
    m.DropStagingTable();
    return ok;
}
} // namespace

// The export reads its records straight from the engine: the package holds
// the bytes the dataset form of the writer gives for the same rows.
void TestApplExchange::exportWritesTheDatasetForm()
{
    TEnv e;
    QVERIFY(e.Ok);
    QVERIFY(trickyRows(e));
    const QString byDataset = e.Out.filePath(QStringLiteral("dataset.xml"));
    {
        TSXmlDloWriter w(byDataset);
        w.TemplatesFolder = e.Settings->TemplatesFolder();
        w.Header.PROTOCOL = QStringLiteral("APPL_REESTR");
        w.WriteHeader();
        // The query is the export's own with the same parameter, so any difference in the bytes
        // can come only from the way the records are written.
        TClassConnectionIB q(e.Db.Database());
        q.SetSQL(TApplExport::RecordsSql());
        q.SetParamValue(45, QStringLiteral("lpunpp"));
        QVERIFY(q.Execute());
        w.WriteRecordSet(*q.DataSet(), QStringLiteral("DA_DOC"));
        q.Close();
        w.FinishQuiet(); // the header is not the schema's; only the records are compared
    }
    const QByteArray expected = recordsPart(byDataset);
    // Checks that the reference really holds the records. Without this, two empty results would
    // compare as equal.
    QVERIFY(expected.contains("<CMT>A &amp; B &lt;&quot;c&quot;&gt; &apos;d&apos;"));
    // The midnight of G2 is written as a bare date, while 10:00 in the other rows is written with
    // its time.
    QVERIFY(expected.contains("<DO_LPU>2026-12-29</DO_LPU>"));
    QVERIFY(expected.contains("<DO_LPU>2026-12-29T10:00:00</DO_LPU>"));
    // Removed before the export, which writes to the same folder.
    QVERIFY(QFile::remove(byDataset));

    TScriptedDialogService dialogs;
    QString archive;
    QVERIFY(exportMerge(e, dialogs, archive));
    QTemporaryDir dir;
    QString error;
    QVERIFY(TArchive::ExtractFlat(archive, dir.path(), error));
    QCOMPARE(recordsPart(dir.filePath(QStringLiteral("appluni_045_261230.xml"))), expected);
}

// A package staged in one pass gives the rows the general path gives; a
// package the pass does not read (a comment inside a value) goes the
// general way with the same result, and a refused one leaves the log
// without the staging line.
void TestApplExchange::mergeInOnePassAsTheGeneralPath()
{
    TEnv source;
    QVERIFY(source.Ok);
    QVERIFY(trickyRows(source));
    TScriptedDialogService dialogs;
    QString archive;
    QVERIFY(exportMerge(source, dialogs, archive));

    TEnv one;
    QVERIFY(one.Ok);
    bool streamed = false;
    QString why;
    QVERIFY2(mergeInto(one, archive, streamed, why), qPrintable(why));
    QVERIFY2(streamed, qPrintable(why));
    // The reference for the general path further down.
    const QStringList rows = applRows(one);
    QCOMPARE(rows.size(), 3);
    // Index 0 is G1. The run of blanks in the comment has become one and the trailing blank is
    // gone. Status 0 and the archive name follow it.
    QVERIFY2(rows.at(0).contains("|A & B <\"c\"> 'd' и ещё|0|ApplUni_045_261230.zip"), qPrintable(rows.at(0)));
    // Index 1 is G2: sector type, sector number and comment are null, followed by status 0.
    QVERIFY2(rows.at(1).contains("|<null>|<null>|<null>|0|"), qPrintable(rows.at(1)));

    // The same package with a comment inside a surname, stamped again.
    QTemporaryDir dir;
    QString error;
    QVERIFY(TArchive::ExtractFlat(archive, dir.path(), error));
    const QString package = dir.filePath(QStringLiteral("appluni_045_261230.xml"));
    QFile f(package);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    QStringEncoder enc("windows-1251");
    // The tags are part of the search text, so only the FAM element can match.
    const QByteArray surname = enc.encode(QStringLiteral("<FAM>ЖУКОВ</FAM>"));
    QVERIFY(bytes.contains(surname));
    // An XML reader joins the text on both sides of the comment, so the value is still ЖУКОВ and
    // the rows must come out the same.
    bytes.replace(surname, QByteArray(enc.encode(QStringLiteral("<FAM>ЖУ<!-- x -->КОВ</FAM>"))));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // Must follow the edit, since the old checksum no longer fits the changed content. Without it
    // the package would be refused and the general path would not be reached.
    QVERIFY(!StampPackageChecksum(package).isEmpty());
    // The archive keeps its name and only the folder differs. The filename column is part of the
    // compared rows, so another name would make them unequal.
    const QString commented = source.Out.filePath(QStringLiteral("commented/ApplUni_045_261230.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(commented).path()));
    QVERIFY(TArchive::CreateZip(commented, package, error));
    TEnv general;
    QVERIFY(general.Ok);
    QVERIFY2(mergeInto(general, commented, streamed, why), qPrintable(why));
    QVERIFY(!streamed);
    QVERIFY2(why.contains(QStringLiteral("комментарий")), qPrintable(why));
    QCOMPARE(applRows(general), rows);
    // Exactly one staging line, so the single pass that was given up has not left one of its own.
    QCOMPARE(general.Log.Text().count(QStringLiteral("Внимание! Идет загрузка в таблицу TMP_MA_APPL")), 1);

    // Refused: the checksum no longer holds.
    bytes.replace(QByteArray(enc.encode(QStringLiteral("ЯКОВЛЕВ"))),
                  QByteArray(enc.encode(QStringLiteral("ЯКОВЛЕВА"))));
    // Truncated because the whole content is written anew. The stamping above changed only the
    // file, so bytes does not contain the new checksum, and this time no stamping follows.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    const QString tampered = source.Out.filePath(QStringLiteral("tampered/ApplUni_045_261230.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(tampered).path()));
    QVERIFY(TArchive::CreateZip(tampered, package, error));
    TEnv refused;
    QVERIFY(refused.Ok);
    // On failure why carries the error text that the next check reads.
    QVERIFY(!mergeInto(refused, tampered, streamed, why));
    QVERIFY2(why.startsWith(QStringLiteral("Не пройдена проверка контрольной суммы пакета!")), qPrintable(why));
    QVERIFY(!refused.Log.Text().contains(QStringLiteral("Внимание! Идет загрузка")));
    QCOMPARE(refused.Value("select count(*) from ma_appl"), qint64(0));
}

// The window stays open for a second package: the staging table's indexes
// follow the options of each load.
void TestApplExchange::twoLoadsInOneWindow()
{
    TMergeEnv e;
    QVERIFY(e.Ok);
    // One object serves both loads, unlike TMergeEnv::Merge, which makes a new one for each.
    TApplMerge m(e.Target.Db.Database(), e.Target.Settings.get(), &e.Target.Log);
    QVERIFY(m.SetLpu(45) && m.CreateStagingTable());
    TApplMergeOptions keep;
    keep.ReplaceGuid = false;
    QVERIFY2(m.LoadArchive(e.Archive), qPrintable(m.LastError()));
    QVERIFY2(m.Load(keep), qPrintable(m.LastError()));
    QCOMPARE(m.Summary().Added, 3);
    // Marks the rows of the first load, so the second one can be seen to replace them.
    QVERIFY(e.Target.Db.Exec("update ma_appl set cmt='здесь'"));
    TApplMergeOptions all;
    // The GUID option is on by default, so all three replacements apply now, while the first load
    // used none.
    all.ReplacePolicy = all.ReplacePerson = true;
    QVERIFY2(m.LoadArchive(e.Archive), qPrintable(m.LastError()));
    // 3 and not 6: the rows of the first package are no longer staged, although the table was not
    // created again.
    QCOMPARE(m.StagedCount(), 3);
    QVERIFY2(m.Load(all), qPrintable(m.LastError()));
    // The summary counts the last load alone, so it is 3 again and not a running total of 6.
    QCOMPARE(m.Summary().Added, 3);
    // Load has emptied the staging table itself, before DropStagingTable is called.
    QCOMPARE(m.StagedCount(), 0);
    m.DropStagingTable();
    // No 'здесь' is left among the three rows, so the second load replaced every one of them.
    QCOMPARE(e.Target.Value("select count(*) from ma_appl where cmt='комм'"), qint64(3));
    QCOMPARE(e.Target.Value("select count(*) from ma_appl"), qint64(3));
}

// Without a GUI application no real dialog could be shown, so the confirmations and file names
// come from TScriptedDialogService.
QTEST_GUILESS_MAIN(TestApplExchange)
#include "tst_applexchange.moc"
