// The sector merge between two workstations of one institution: staging
// tables, the archive and package checks, the marks, switching sectors, the
// load with its summary, and failures of one sector's step.
#include "../fixtures/merge/MergeFixture.h"

#include "ClassCFStringUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "SectorMergeUnit.h"
#include "UploadSectorUnit.h"
#include "sXmlWriterUnit.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace merge_fixture;

namespace {
// Two databases of institution 45, a program folder with the schemas, the
// scripted dialogs and a memory log.
struct TSites {
    // Members are destroyed in reverse order of declaration. Merge works with pointers to Settings
    // and Log and with the database of To, so it has to stay last among them. Moved above one of
    // these, it would outlive what it points to.
    QTemporaryDir Dir;
    TTestDatabase From;
    TTestDatabase To;
    TScriptedDialogService Dialogs;
    // Merge is given the address of this object once, in Init. A test that wants an empty log
    // therefore assigns a new value to it, as mergeAndMergeAgain does, and Merge goes on writing
    // to the same place.
    TMemoryProgressLog Log;
    std::unique_ptr<TClassMainSettings> Settings;
    std::unique_ptr<TSectorMerge> Merge;
    QString Error;

    // QVERIFY expands to a plain return and can't stand in a function that returns bool. So each
    // failure puts its text into Error and gives false, and the tests call this through QVERIFY2
    // to have the text printed. The order matters: the program folder has to exist before Settings
    // is built on it, and Merge needs both Settings and the receiving database.
    bool Init()
    {
        // One of the two texts may be empty; joining them tells which database failed without a
        // second branch.
        if (!From.IsValid() || !To.IsValid()) {
            Error = From.Error() + To.Error();
            return false;
        }
        const QString program = Dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(program + QStringLiteral("/Templates"));
        // The schema is copied into the temporary program folder because Archive passes
        // Settings->TemplatesFolder() to makeArchive. The test thus works on a copy and leaves the
        // source templates alone.
        QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                    program + QStringLiteral("/Templates/krovex_sectors.xsd"));
        Settings = std::make_unique<TClassMainSettings>(program);
        if (!fillSending(From, Error) || !fillReceiving(To, Error))
            return false;
        Merge = std::make_unique<TSectorMerge>(To.Database(), Settings.get(), &Log);
        if (!Merge->SetLpu(45)) {
            Error = Merge->LastError();
            return false;
        }
        // The staging tables are made here, so every test starts with them present and empty.
        // CreateStagingTables reports through Errors(), not through LastError() as SetLpu does.
        if (!Merge->CreateStagingTables()) {
            Error = Merge->Errors().JoinMessages();
            return false;
        }
        return true;
    }
    // Builds a package with makeArchive from the present contents of the sending database, so
    // changes to that database must be made before the call. On failure it warns and gives an
    // empty path, which the caller sees as a refused archive. The folder argument keeps two
    // packages of one test apart: refusedPackages puts a good one in "good" and the broken one in
    // "out".
    QString Archive(const TPackageOptions& o = TPackageOptions(), const QString& folder = QStringLiteral("out"))
    {
        QString path, error;
        if (!makeArchive(From, Dir.filePath(folder), Settings->TemplatesFolder(), o, path, error)) {
            qWarning("%s", qPrintable(error));
            return QString();
        }
        return path;
    }
    // The merge package of the sending site made by the sector export itself.
    QString Exported()
    {
        // The date in the name, 240305, agrees with upload.Today below. Both are constant, so the
        // result does not depend on the day the test runs.
        const QString archive = Dir.filePath(QStringLiteral("export/SectUni_045_240305.zip"));
        QDir().mkpath(QFileInfo(archive).absolutePath());
        // The export is run with one scripted answer and one scripted file name. Both are
        // assigned, not appended, so nothing left from an earlier script is used up first.
        Dialogs.Answers = {mbOK};
        Dialogs.Files = {archive};
        // The export writes to a log of its own. Lines found later by HasLine in the shared Log
        // can then come from the merge only.
        TMemoryProgressLog log;
        TUploadSector upload(From.Database(), Settings.get(), &log);
        upload.Today = QDate(2024, 3, 5);
        const bool ok = upload.Run(45, usmMerge);
        // Boxes shown by the export are dropped, even when it failed. Tests that check Boxes for
        // being empty after this call speak of the merge alone.
        Dialogs.Boxes.clear();
        if (!ok) {
            qWarning("%s", qPrintable(upload.LastError()));
            return QString();
        }
        return archive;
    }
    // Gives the first column of the first row. No row and a failed statement both leave the value
    // invalid, which Count turns into 0; an expected count of 0 therefore doesn't tell these two
    // apart.
    QVariant Value(TTestDatabase& db, const QString& sql, const QVariantList& values = {},
                   const QStringList& names = {})
    {
        TClassConnectionIB c(db.Database());
        c.SetSQL(sql);
        c.SetParams(values, names);
        QVariant v;
        if (c.Execute() && c.DataSet()) {
            c.DataSet()->First();
            if (!c.DataSet()->Eof())
                v = c.DataSet()->Field(0).Value();
        }
        // The read is closed and its transaction ended each time. A statement left open would keep
        // the table in use and hinder a later drop of the staging tables.
        c.Close();
        c.Commit();
        return v;
    }
    int Count(TTestDatabase& db, const QString& sql, const QVariantList& values = {}, const QStringList& names = {})
    {
        return Value(db, sql, values, names).toInt();
    }
    // The first row (every column as text); ":guid" and ":lpunpp" are bound
    // when the statement has them.
    QStringList Row(const QString& sql, const QString& guid = QString()) { return Rows(sql, guid).value(0); }
    // Reads the receiving database only. A statement that fails gives a warning with the database
    // messages and an empty list, and Row then returns an empty row through value(0), so the
    // comparison in the test fails instead of an index going out of range.
    QList<QStringList> Rows(const QString& sql, const QString& guid = QString())
    {
        TClassConnectionIB c(To.Database());
        c.SetSQL(sql);
        // Parameters are bound only if the statement names them, so the same helper serves plain
        // queries and the window statements of TSectorMerge, which may ask for the institution as
        // well.
        if (c.HasParam(QStringLiteral("guid")))
            c.SetParamValue(guid, QStringLiteral("guid"));
        if (c.HasParam(QStringLiteral("lpunpp")))
            c.SetParamValue(45, QStringLiteral("lpunpp"));
        QList<QStringList> rows;
        if (c.Execute() && c.DataSet()) {
            TDataSet* ds = c.DataSet();
            for (ds->First(); !ds->Eof(); ds->Next()) {
                QStringList r;
                for (int i = 0; i < ds->FieldCount(); ++i)
                    r << ds->Field(i).AsString();
                rows << r;
            }
        } else {
            qWarning("%s", qPrintable(c.Errors().JoinMessages()));
        }
        c.Close();
        c.Commit();
        return rows;
    }
    QStringList Column(const QString& sql)
    {
        QStringList r;
        for (const QStringList& row : Rows(sql))
            r << row.value(0);
        return r;
    }
    // Gives load mark, target and label of a staged sector, or an empty list if StagedMarks finds
    // none. The mark is 1 for a sector to load, 0 for one switched off and -1 for a name conflict.
    // The target is the GUID of an existing sector, "1" for a sector to be created and "0" for no
    // target.
    QStringList Marks(const QString& guid)
    {
        int bload = 0;
        QString toguid, name;
        if (!Merge->StagedMarks(guid, bload, toguid, name))
            return {};
        return {QString::number(bload), toguid, name};
    }
    bool TempEmpty() const
    {
        const QDir d(Settings->TempFolder());
        // A folder that does not exist counts as empty. Hidden entries are listed too, so a
        // leftover file whose name begins with a dot is also found.
        return !d.exists() || d.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty();
    }
    // The text must match in full, line end included: some merge lines carry a trailing "\r\n" and
    // others don't. The colour is part of the match, since an error line differs from a normal one
    // by it.
    bool HasLine(const QString& text, TColor color) const
    {
        for (const TLogLine& l : Log.Lines())
            if (l.Text == text && l.Color == color)
                return true;
        return false;
    }
};

// The label the merge puts beside a sector that goes into an existing one. The name in it is that
// of the target, not of the incoming sector: S2 is labelled with "Старый второй".
QString copyInto(const QString& name)
{
    return QStringLiteral("БУДЕТ СКОПИРОВАН В УЧАСТОК \"") + name + QStringLiteral("\"");
}

// A zip whose only entry has the given (unsafe) name.
bool writeZipWithEntry(const QString& path, const QByteArray& entryName, const QByteArray& data)
{
    // The archive is written with libarchive directly because the entry name has to go in exactly
    // as given, with "../" or a leading slash.
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, entryName.constData());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size belongs to the header and must be known before archive_write_header; a zip entry
    // accepts no more data than its header announced.
    archive_entry_set_size(e, data.size());
    archive_write_header(a, e);
    archive_write_data(a, data.constData(), size_t(data.size()));
    archive_entry_free(e);
    // Closing writes the central directory of the zip. The entry is freed before this, as its
    // header has already been written.
    archive_write_close(a);
    archive_write_free(a);
    return true;
}

// Counts institution 45 only. fillReceiving leaves three such sectors: X, S2 and the one named
// "Конфликт". The expected totals below are this 3 plus the sectors created.
const QString kSectorCount = QStringLiteral("select count(*) from ma_sector where lpunpp=45");
// Has no condition on the institution, and :guid must be bound by the caller through the values
// and names of Count.
const QString kAddrCount = QStringLiteral("select count(*) from ma_addr where guid=:guid");
} // namespace

// Each test that needs a database builds its own TSites, so no test sees rows, marks or triggers
// left by another and they can run in any order or singly. Slots ending in _data supply the rows
// for the slot of the same name.
class TestSectorMerge : public QObject {
    Q_OBJECT
private slots:
    void stagingTables()
    {
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        {
            // The block ends the life of this connection object before the tables are dropped and
            // created again further down.
            TClassConnectionIB c(s.To.Database());
            QVERIFY(c.Execute(QStringLiteral("select * from tmp_ma_sector")));
            // The names are compared in order and in upper case, which is how Firebird stores
            // names written without quotes. A column added, moved or renamed in the staging table
            // fails here.
            QCOMPARE(c.DataSet()->FieldNames(),
                     QStringList({"LPUNPP", "IDSECT", "NAMESECT", "GUID", "SECTYPE_ID", "DEFSECT", "DOCT_SS", "DEPT_ID",
                                  "ATP", "DATEOPER", "BLOAD", "TOGUID", "TOGUIDNAME"}));
            QVERIFY(c.Execute(QStringLiteral("select * from tmp_ma_addr")));
            QCOMPARE(c.DataSet()->FieldNames(),
                     QStringList({"GUID", "CITY_ID", "STREET_ID", "HOUSE", "DATEOPER", "IND_HOUSE"}));
            c.Close();
            c.Commit();
        }
        // The defaults of the marks.
        QVERIFY(s.To.Exec(QStringLiteral("insert into tmp_ma_sector (lpunpp, idsect, namesect, guid, sectype_id, "
                                         "doct_ss, dept_id, atp) values (45, 1, 'a', 'g', 1, '', '', 0)")));
        // The insert leaves out the marks and dateoper, so what is read back are the column
        // defaults: load, no target yet. The time itself changes from run to run, and only its
        // presence is compared.
        QCOMPARE(s.Row(QStringLiteral("select bload, toguid, toguidname, iif(dateoper is null, 0, 1) from "
                                      "tmp_ma_sector where guid=:guid"),
                       QStringLiteral("g")),
                 QStringList({"1", "0", "Не будет загружен", "1"}));
        // Opening again drops and re-creates them: the row is gone. (A table
        // cannot be dropped while a statement of this attachment still uses it.)
        QVERIFY(s.To.Exec(QStringLiteral("update rdb$database set rdb$description=rdb$description where 1=0")));
        // The update before this call changes no row, as 1=0 is never true. It gives the test
        // connection another statement in place of its insert into tmp_ma_sector, which would keep
        // that table in use.
        QVERIFY2(s.Merge->CreateStagingTables(), qPrintable(s.Merge->Errors().JoinMessages()));
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from tmp_ma_sector")), 0);
        // After the drop the system table must list no relation with the prefix. The prefix is in
        // upper case for the same reason as the column names above.
        s.Merge->DropStagingTables();
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                              "starting with 'TMP_MA_'")),
                 0);
    }

    void mergeAndMergeAgain()
    {
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        const QString archive = s.Exported();
        QVERIFY(!archive.isEmpty());
        QVERIFY2(s.Merge->LoadArchive(archive), qPrintable(s.Merge->LastError()));
        QCOMPARE(s.Dialogs.Boxes.size(), 0);
        QCOMPARE(s.Merge->ArchivePath(), QFileInfo(archive).absoluteFilePath());
        // The conflicting sector S4 is staged as well. It is kept out later by its mark, so the
        // user can still see it in the window.
        QCOMPARE(s.Merge->StagedCount(), 4);

        // Marks: by type and number, by GUID, a new sector, a name conflict.
        QCOMPARE(s.Marks(S1), QStringList({"1", X, copyInto(QStringLiteral("Первый"))}));
        QCOMPARE(s.Marks(S2), QStringList({"1", S2, copyInto(QStringLiteral("Старый второй"))}));
        QCOMPARE(s.Marks(S3), QStringList({"1", "1", "Будет создан новый участок"}));
        QCOMPARE(s.Marks(S4), QStringList({"-1", "0", "Не будет загружен"}));
        // For doctors and departments -1 stands for a row the receiving database already has.
        // Department "01" exists there, "02" and "03" are new and get 1. A mark of 1 is not enough
        // to load them: "03" belongs to the conflicting sector S4 and is absent after the merge.
        QCOMPARE(s.Column(QStringLiteral("select bload from tmp_ma_doct where lpunpp=45 order by ss")),
                 QStringList({"-1", "1", "1"}));
        QCOMPARE(s.Column(QStringLiteral("select bload from tmp_ma_dept where lpunpp=45 order by dept_id")),
                 QStringList({"-1", "1", "1"}));

        // The lower table of the window: labels, house counts and colours.
        const QString staged = TSectorMerge::StagedSectorsSql() + QStringLiteral(" and ts.guid=:guid");
        // The window statement is extended with one more condition and wrapped as a derived table,
        // so it must end in a where clause and call the staging table ts. The result shows the
        // rules for the row: green for a sector that goes into an existing one, and "Да" for mark
        // 1.
        QCOMPARE(s.Row(QStringLiteral("select sload, sectypename is not null, atpname, dlabel, houses, colorbrush, "
                                      "colorfont from (") +
                           staged + QStringLiteral(")"),
                       S1),
                 QStringList({"Да", "true", "Взр", "ПЕТРОВА А В [11223344595]", "3", "clMoneyGreen", ""}));
        // A sector to be created is told apart by a navy font, while the conflict S4 below gets a
        // red background and "Нет", since its mark is -1.
        QCOMPARE(s.Row(QStringLiteral("select dlabel, colorfont from (") + staged + QStringLiteral(")"), S3),
                 QStringList({"ИВАНОВ П [22233344405]", "clNavy"}));
        QCOMPARE(s.Row(QStringLiteral("select sload, colorbrush from (") + staged + QStringLiteral(")"), S4),
                 QStringList({"Нет", "clRed"}));
        const QString existing = TSectorMerge::ExistingSectorsSql() + QStringLiteral(" and s.guid=:guid");
        // X has one house here against three staged for S1. One of the three is already in X,
        // which is why the load adds only two.
        QCOMPARE(s.Row(QStringLiteral("select atpname, dlabel, houses from (") + existing + QStringLiteral(")"), X),
                 QStringList({"Взр и дет", "СИДОРОВА А [11223344595]", "1"}));

        QVERIFY2(s.Merge->Load(), qPrintable(s.Merge->LastError()));
        const TSectorMergeSummary& sum = s.Merge->Summary();
        // Only S3 makes a new sector. S1 goes into X and S2 into the sector with its own GUID, and
        // both are counted as updated.
        QCOMPARE(sum.Sectors, 1);
        QCOMPARE(sum.Updated, 2);
        // Five is made up of two houses for X, two for S2 and one for the new sector. The house X
        // already had is not counted.
        QCOMPARE(sum.Addresses, 5);
        // One of the three staged doctors is added, D2. D1 is already present, and D3 belongs to
        // the sector that does not load. Departments go the same way.
        QCOMPARE(sum.Doctors, 1);
        QCOMPARE(sum.Departments, 1);
        QCOMPARE(sum.Errors, 0);
        // The number of updated sectors has no line of its own, and a line on errors appears only
        // when there were some, as failureInOneSector shows.
        QCOMPARE(sum.Lines, QStringList({"ОПЕРАЦИИ ЗАВЕРШЕНЫ.", "Добавлено участков - 1", "Добавлено адресов - 5",
                                         "Добавлено врачей - 1", "Добавлено подразделений - 1"}));
        QVERIFY(s.HasLine(QStringLiteral("- СОЗДАНИЕ УЧАСТКА \"Детский 1\"...OK\r\n"), clWindowText));
        QVERIFY(s.HasLine(QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ В УЧАСТОК \"Первый\"\r\n"), clWindowText));
        QVERIFY(s.HasLine(QStringLiteral("- Добавлено новых адресов в участок - 2"), clWindowText));
        QVERIFY(s.HasLine(QStringLiteral("- ДОБАВЛЕНИЕ ДАННЫХ ПО ВРАЧАМ...OK!!!\r\n"), clWindowText));
        // A load uses up the package: staging, archive path and temporary folder are all emptied.
        // Loading the same package again has to begin with LoadArchive.
        QCOMPARE(s.Merge->StagedCount(), 0);
        QVERIFY(s.Merge->ArchivePath().isEmpty());
        QVERIFY(s.TempEmpty());

        // Copied into X: its name, type and number stay, the rest comes in.
        QCOMPARE(s.Row(QStringLiteral("select namesect, sectype_id, idsect, atp, doct_ss, dept_id, defsect from "
                                      "ma_sector where guid=:guid"),
                       X),
                 QStringList({"Первый", "1", "1", "0", D1, "01", "описание"}));
        QCOMPARE(s.Row(QStringLiteral("select namesect, sectype_id, idsect, atp, doct_ss from ma_sector where "
                                      "guid=:guid"),
                       S2),
                 QStringList({"Старый второй", "3", "9", "0", D2}));
        // One house before plus two added makes three. S2 existed here without addresses and gets
        // both of its own.
        QCOMPARE(s.Count(s.To, kAddrCount, {X}, {"guid"}), 3);
        QCOMPARE(s.Count(s.To, kAddrCount, {S2}, {"guid"}), 2);
        // The new sector has a GUID of its own.
        const QString created =
            s.Value(s.To, QStringLiteral("select guid from ma_sector where sectype_id=2 and idsect=1")).toString();
        // The sector is looked up by type and number because its GUID is made during the load and
        // can't be known beforehand. It must not be the GUID it had at the sending site.
        QVERIFY(TClassCFString::IsGuid(created));
        QVERIFY(created != S3);
        QCOMPARE(s.Row(QStringLiteral("select namesect, lpunpp, atp, doct_ss, dept_id, numexport, dateoper from "
                                      "ma_sector where guid=:guid"),
                       created),
                 QStringList({"Детский 1", "45", "1", D2, "02", "0", "11.02.2024 10:30:00"}));
        QCOMPARE(s.Row(QStringLiteral("select street_id, house, lpunpp, iif(dateoper > '2024-03-01', 1, 0) from "
                                      "ma_addr where guid=:guid"),
                       created),
                 QStringList({"0002", "0", "45", "1"}));
        // The name conflict never loads; its doctor and department neither.
        QCOMPARE(s.Count(s.To, kSectorCount), 4);
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_sector where namesect='Конфликт'")), 1);
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_doct where ss=:guid"), {D3}, {"guid"}), 0);
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_dept where dept_id='03'")), 0);
        // A doctor and a department already present are left as they are.
        QCOMPARE(s.Row(QStringLiteral("select fam, kval, dr from ma_doct where ss=:guid"), D1),
                 QStringList({"СИДОРОВА", "2", "02.06.1981"}));
        QCOMPARE(s.Value(s.To, QStringLiteral("select name from ma_dept where dept_id='01'")).toString(),
                 QStringLiteral("Терапевтическое"));
        // The new doctor: an empty patronymic is stored as null.
        QCOMPARE(s.Row(QStringLiteral("select fam, im, ot is null, dr from ma_doct where ss=:guid"), D2),
                 QStringList({"ИВАНОВ", "ПЁТР", "true", "02.03.1975"}));

        // The same package again adds nothing and names the target sectors.
        s.Log = TMemoryProgressLog();
        QVERIFY2(s.Merge->LoadArchive(archive), qPrintable(s.Merge->LastError()));
        QCOMPARE(s.Marks(S1), QStringList({"1", X, copyInto(QStringLiteral("Первый"))}));
        QCOMPARE(s.Marks(S2), QStringList({"1", S2, copyInto(QStringLiteral("Старый второй"))}));
        // The first load gave this sector a GUID other than S3, so it can't be found by GUID now.
        // It is found by type 2 and number 1, and the mark changes from "to be created" to a copy
        // into the existing sector.
        QCOMPARE(s.Marks(S3), QStringList({"1", created, copyInto(QStringLiteral("Детский 1"))}));
        QVERIFY(s.Merge->Load());
        QCOMPARE(s.Merge->Summary().Sectors, 0);
        QCOMPARE(s.Merge->Summary().Addresses, 0);
        QCOMPARE(s.Merge->Summary().Doctors, 0);
        QCOMPARE(s.Merge->Summary().Departments, 0);
        QCOMPARE(s.Count(s.To, kSectorCount), 4);
        // The one address present at the start and the five of the first load. The second load
        // found each of them already there.
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_addr")), 6);
    }

    // An empty digits column means the name must be refused. The digits are read as year, month
    // and day and must form a real date: 240230 fails because February 2024 has 29 days, while
    // 240229 passes. Text after the date is allowed, and underscores in the folder must not be
    // taken for those of the name.
    void archiveNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("digits");
        QTest::newRow("no date") << "SectUni_045.zip"
                                 << "";
        QTest::newRow("month 13") << "SectUni_045_241332.zip"
                                  << "";
        QTest::newRow("30 February") << "SectUni_045_240230.zip"
                                     << "";
        QTest::newRow("short") << "SectUni_045_2403.zip"
                               << "";
        QTest::newRow("letter") << "SectUni_045_24O305.zip"
                                << "";
        QTest::newRow("leap day") << "SectUni_045_240229.zip"
                                  << "240229";
        QTest::newRow("suffix") << "SectUni_045_240305_копия.zip"
                                << "240305";
        QTest::newRow("folder with _") << "/tmp/a_b_c/SectUni_045_240305.zip"
                                       << "240305";
    }
    void archiveNameRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, digits);
        QString got;
        // The result and the digits are compared apart, so a refused name must also leave the
        // output string empty.
        QCOMPARE(TSectorMerge::ArchiveNameDate(name, got), !digits.isEmpty());
        QCOMPARE(got, digits);
    }

    // Every refusal: the box "Ошибка открытия", nothing staged, the temporary
    // folder emptied, the receiving database untouched.
    void refusedPackages_data()
    {
        // Each row departs from a good package in the point its name tells, and the expected
        // message shows which check refused it. sourceSql changes the sending database before the
        // package is built, so a wrong value is stamped like any other; edit damages the package
        // or leaves out the stamp. Empty texts stand for a value not set by the row.
        QTest::addColumn<QString>("sourceSql");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("ecp");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("lpu");
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<int>("edit"); // 0 none, 1 one letter changed, 2 unstamped
        QTest::addColumn<QString>("message");
        const QString none;
        QTest::newRow("archive name") << none << "9.0"
                                      << "SECTORS_REESTR" << none << none << 45 << "SectUni_045.zip" << 0
                                      << "Имя архива не соответствует формату!";
        QTest::newRow("other institution")
            << none << "9.0"
            << "SECTORS_REESTR" << none << none << 46 << none << 0 << "Не найден файл:\r\n";
        QTest::newRow("one letter changed") << none << "9.0"
                                            << "SECTORS_REESTR" << none << none << 45 << none << 1
                                            << "Не пройдена проверка контрольной суммы пакета!\r\nКонтрольная сумма";
        QTest::newRow("unstamped") << none << "9.0"
                                   << "SECTORS_REESTR" << none << none << 45 << none << 2
                                   << "Не пройдена проверка контрольной суммы пакета!\r\nПакет не подписан";
        QTest::newRow("protocol") << none << "9.0"
                                  << "DECLAR_REESTR" << none << none << 45 << none << 0
                                  << "Несовпадение протокола XML (д.б. SECTORS_REESTR)!";
        QTest::newRow("schema") << "update ma_sector set doct_ss='12ab' where guid='" + S1 + "'"
                                << "9.0"
                                << "SECTORS_REESTR" << none << none << 45 << none << 0
                                << "Не пройдена проверка по XSD-схеме!\r\n";
        QTest::newRow("version") << none << "8.0"
                                 << "SECTORS_REESTR" << none << none << 45 << none << 0
                                 << "Несовпадение версии XML-файла: д.б. 9.0 вместо 8.0";
        QTest::newRow("internal name") << none << "9.0"
                                       << "SECTORS_REESTR"
                                       << "SectUni_045_240101.zip" << none << 45 << none << 0
                                       << "Несовпадение внутреннего имени файла:\r\n";
        QTest::newRow("no sectors") << "delete from ma_sector"
                                    << "9.0"
                                    << "SECTORS_REESTR" << none << none << 45 << none << 0
                                    << "Ошибка подключения класса XmlDloReader!";
        QTest::newRow("lower-case GUID")
            << "update ma_sector set guid='{abcdef00-0000-0000-0000-000000000009}' where guid='" + S4 + "'"
            << "9.0"
            << "SECTORS_REESTR" << none << none << 45 << none << 0 << "Ошибка при загрузке в TMP_MA_SECTOR\r\n";
        QTest::newRow("sectors of another institution only")
            << "update ma_sector set lpunpp=46"
            << "9.0"
            << "SECTORS_REESTR" << none << none << 46 << "SectUni_045_240305.zip" << 0
            << "Нет данных для загрузки!\r\nПустая таблица загружаемых участков";
    }
    void refusedPackages()
    {
        QFETCH(QString, sourceSql);
        QFETCH(QString, version);
        QFETCH(QString, protocol);
        QFETCH(QString, ecp);
        QFETCH(QString, host);
        QFETCH(int, lpu);
        QFETCH(QString, archiveName);
        QFETCH(int, edit);
        QFETCH(QString, message);
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        // A package staged before is replaced by nothing.
        const QString good = s.Archive(TPackageOptions(), QStringLiteral("good"));
        if (!sourceSql.isEmpty())
            QVERIFY2(s.From.Exec(sourceSql), qPrintable(s.From.Error()));
        TPackageOptions o;
        o.Version = version;
        o.Protocol = protocol;
        o.Ecp = ecp;
        o.HostGuid = host;
        o.Lpu = lpu;
        o.ArchiveName = archiveName;
        // With institution 46 the file inside would not go with an archive named for 045, and the
        // package would be refused as in the row "other institution". Naming the member to match
        // lets it get as far as the check for an empty staging table.
        if (lpu == 46 && !archiveName.isEmpty())
            o.MemberName = QStringLiteral("sectuni_045_240305.xml");
        if (edit == 1)
            o.Edit = [](QByteArray& d) {
                // The file holds encoded text, so the search goes by encoded bytes as well.
                // Without the check for a match a replacement that found nothing would leave a
                // good package. QVERIFY leaves only the lambda here, though the failure is still
                // recorded for the test.
                const QByteArray from = TSXmlWriter::EncodeText(QStringLiteral("Участок 1"));
                QVERIFY(d.contains(from));
                d.replace(from, TSXmlWriter::EncodeText(QStringLiteral("Участок 7")));
            };
        o.Unstamped = edit == 2;
        const QString archive = s.Archive(o);
        QVERIFY(!archive.isEmpty());
        QVERIFY(s.Merge->LoadArchive(good));
        // The staging tables must hold rows before the refusal. Otherwise the zero counts below
        // would prove nothing about clearing them.
        QVERIFY(s.Merge->StagedCount() > 0);

        QVERIFY(!s.Merge->LoadArchive(archive));
        // The refusal is a value; the window or the command shows it.
        QVERIFY(s.Dialogs.Boxes.isEmpty());
        // The failure is compared by its beginning only, since several messages go on with file
        // names, checksums or database text that vary.
        const TMergeFailure f = s.Merge->Failure();
        QCOMPARE(f.Caption, QStringLiteral("Ошибка открытия"));
        QCOMPARE(f.Kind, mkWarning);
        QVERIFY2(f.Text.startsWith(message), qPrintable(f.Text));
        QCOMPARE(s.Merge->LastError(), f.Text);
        // The rows of the good package are gone too. A refused archive can't leave an earlier one
        // ready to be loaded by mistake.
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from tmp_ma_sector")), 0);
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from tmp_ma_addr")), 0);
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from tmp_ma_doct")), 0);
        QVERIFY(s.Merge->ArchivePath().isEmpty());
        QVERIFY(s.TempEmpty());
        QCOMPARE(s.Count(s.To, kSectorCount), 3);
    }

    void internalNameOfFundPackage()
    {
        // Packages of the fund (its registration number as the sender) are
        // exempt from the internal name check.
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        TPackageOptions o;
        // The same internal name is refused in the row "internal name" of refusedPackages; the
        // sender below is what makes the difference.
        o.Ecp = QStringLiteral("SectUni_045_240101.zip");
        o.HostGuid = QStringLiteral("1126500218834");
        QVERIFY2(s.Merge->LoadArchive(s.Archive(o)), qPrintable(s.Merge->LastError()));
        QCOMPARE(s.Merge->StagedCount(), 4);
        // The member name is matched whatever its letter case.
        o = TPackageOptions();
        // Here the sender is back to its default, so the internal name is checked again, and it
        // must pass although it differs from the archive name in letter case.
        o.MemberName = QStringLiteral("SECTUNI_045_240305.XML");
        o.Ecp = QStringLiteral("sectuni_045_240305.zip");
        QVERIFY2(s.Merge->LoadArchive(s.Archive(o)), qPrintable(s.Merge->LastError()));
    }

    void unsafeArchiveEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("parent folder") << QByteArray("../SectUni_045_240305.xml");
        QTest::newRow("absolute") << QByteArray("/tmp/SectUni_045_240305.xml");
    }
    void unsafeArchiveEntries()
    {
        QFETCH(QByteArray, entry);
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        // makeArchive leaves the package file in a folder pkg beside the archive. Using its
        // contents makes a package that is good in everything but the entry name, so the refusal
        // can only be due to the name.
        QFile f(QFileInfo(s.Archive()).absolutePath() + QStringLiteral("/pkg/sectuni_045_240305.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The archive itself is given a name that passes the date rule; otherwise LoadArchive
        // would refuse it before unpacking.
        const QString archive = s.Dir.filePath(QStringLiteral("SectUni_045_240305.zip"));
        QVERIFY(writeZipWithEntry(archive, entry, f.readAll()));
        QVERIFY(!s.Merge->LoadArchive(archive));
        QVERIFY(s.Dialogs.Boxes.isEmpty());
        const QString text = s.Merge->Failure().Text;
        QVERIFY2(text.startsWith(QStringLiteral("Не удалось распаковать архив:")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Архив содержит недопустимое имя файла:")), qPrintable(text));
        // Nothing was written beside the temporary folder.
        QVERIFY(!QFileInfo::exists(s.Settings->ProgramFolder() + QStringLiteral("SectUni_045_240305.xml")));
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from tmp_ma_sector")), 0);
    }

    void switchingSectors()
    {
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        // Nothing staged: nothing happens.
        QVERIFY(!s.Merge->ToggleLoad({S1}));
        QCOMPARE(s.Dialogs.Boxes.size(), 0);
        const QString archive = s.Exported();
        QVERIFY(s.Merge->LoadArchive(archive));

        QVERIFY(s.Merge->ToggleLoad({S1}));
        // Switching off also clears the target. Switching on again has to find it anew: X by type
        // and number for S1, the sector's own GUID for S2.
        QCOMPARE(s.Marks(S1), QStringList({"0", "0", "Не будет загружен"}));
        QVERIFY(s.Merge->ToggleLoad({S1}));
        QCOMPARE(s.Marks(S1), QStringList({"1", X, copyInto(QStringLiteral("Первый"))}));
        QVERIFY(s.Merge->ToggleLoad({S2}));
        QVERIFY(s.Merge->ToggleLoad({S2}));
        QCOMPARE(s.Marks(S2), QStringList({"1", S2, copyInto(QStringLiteral("Старый второй"))}));

        // The name conflict alone is refused; among others it is skipped.
        QVERIFY(!s.Merge->ToggleLoad({S4}));
        QCOMPARE(s.Merge->Failure().Caption, QStringLiteral("Недопустимая операция"));
        QCOMPARE(s.Merge->Failure().Kind, mkWarning);
        QCOMPARE(s.Merge->Failure().Text,
                 QStringLiteral("Нельзя изменить признак загрузки для данного участка!\r\nУчасток с таким именем уже "
                                "имеется в базе, но не \r\nсовпадают его номер или тип."));
        // The call succeeds because S1 and S3 can be switched. S4 is passed over without a
        // message, and the failure of the call before is cleared.
        QVERIFY(s.Merge->ToggleLoad({S1, S4, S3}));
        QVERIFY(s.Merge->Failure().IsEmpty());
        QVERIFY(s.Dialogs.Boxes.isEmpty());
        QCOMPARE(s.Marks(S4), QStringList({"-1", "0", "Не будет загружен"}));
        QCOMPARE(s.Marks(S3), QStringList({"0", "0", "Не будет загружен"}));
        // S1 and S3 were just switched off and S4 has -1, so S2 alone is left. Only a mark of 1
        // counts.
        QCOMPARE(s.Merge->MarkedCount(), 1);

        // Only S2 loads: X keeps its data, nothing is created.
        QVERIFY(s.Merge->Load());
        QCOMPARE(s.Merge->Summary().Sectors, 0);
        QCOMPARE(s.Merge->Summary().Addresses, 2);
        // S2 brings its doctor D2 with it. The one new department, "02", belongs to S3, which is
        // off, and so is not added.
        QCOMPARE(s.Merge->Summary().Doctors, 1);
        QCOMPARE(s.Merge->Summary().Departments, 0);
        QCOMPARE(s.Row(QStringLiteral("select atp from ma_sector where guid=:guid"), X), QStringList{"2"});
        QCOMPARE(s.Count(s.To, kAddrCount, {X}, {"guid"}), 1);
        QCOMPARE(s.Count(s.To, kSectorCount), 3);

        // Nothing staged / nothing marked.
        QVERIFY(!s.Merge->Load());
        QCOMPARE(s.Merge->Failure().Text, QStringLiteral("Нет данных для загрузки!\r\nВыберите файл слияния"));
        QVERIFY(s.Merge->LoadArchive(archive));
        QVERIFY(s.Merge->ToggleLoad({S1, S2, S3}));
        QVERIFY(!s.Merge->Load());
        QCOMPARE(s.Merge->Failure().Text, QStringLiteral("Не выбрано ни одного участка для загрузки!"));
        QCOMPARE(s.Merge->Failure().Caption, QStringLiteral("Нет данных"));
        QVERIFY(s.Dialogs.Boxes.isEmpty());
    }

    // The user removed sector X to have it replaced by the incoming one; its
    // address rows stayed behind, as did those of a sector deleted long ago.
    // After the merge no address row lacks its sector, and the rows of
    // another institution are as they were.
    void mergeLeavesNoOrphanAddresses()
    {
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        const QString gone = QStringLiteral("{30000000-0000-0000-0000-000000000009}");
        const QString other = QStringLiteral("{46000000-0000-0000-0000-000000000001}");
        QVERIFY(s.To.Exec(QStringLiteral("insert into ma_sector (guid, lpunpp, idsect, namesect, sectype_id, atp, "
                                         "doct_ss, dept_id, numexport) values ('%1', 46, 1, 'Чужой', 1, 0, '', '', 0)")
                              .arg(other)));
        // This institution gets a sector and three addresses of its own, to show that the clean-up
        // of leftover rows stays within institution 45.
        for (const int house : {1, 3, 8})
            QVERIFY(s.To.Exec(QStringLiteral("insert into ma_addr (guid, lpunpp, city_id, street_id, house, "
                                             "ind_house, dateoper) values ('%1', 46, '60000001000', '0001', %2, '', "
                                             "'2023-05-01 10:00:00')")
                                  .arg(other)
                                  .arg(house)));
        QVERIFY(s.To.Exec(address(gone, QStringLiteral("0002"), 4, QString())));
        QVERIFY(s.To.Exec(address(gone, QStringLiteral("0002"), 6, QStringLiteral("Б"))));
        QVERIFY(s.To.Exec(QStringLiteral("delete from ma_sector where guid='%1'").arg(X)));
        const QString orphans =
            QStringLiteral("select count(*) from ma_addr a where not exists (select * from ma_sector s where "
                           "s.guid=a.guid)");
        // One address left from X and the two inserted for a sector that is not in ma_sector. The
        // rows of institution 46 have their sector and don't count.
        QCOMPARE(s.Count(s.To, orphans), 3);
        const QString otherRows = QStringLiteral("select guid, lpunpp, city_id, street_id, house, ind_house, "
                                                 "dateoper from ma_addr where lpunpp=46 order by house");
        // The rows are kept in full and in order of house, so that the later comparison notices a
        // changed column as well as a missing row.
        const QList<QStringList> before = s.Rows(otherRows);
        QCOMPARE(before.size(), 3);

        QVERIFY2(s.Merge->LoadArchive(s.Exported()), qPrintable(s.Merge->LastError()));
        // S1 (type 1 no 1) now makes a new sector in X's place.
        QCOMPARE(s.Marks(S1), QStringList({"1", "1", "Будет создан новый участок"}));
        QVERIFY2(s.Merge->Load(), qPrintable(s.Merge->LastError()));
        // S1 no longer finds X and is created, as is S3. S2 goes into the existing sector.
        QCOMPARE(s.Merge->Summary().Sectors, 2);
        QCOMPARE(s.Merge->Summary().Errors, 0);

        QCOMPARE(s.Count(s.To, orphans), 0);
        QCOMPARE(s.Count(s.To, kAddrCount, {X}, {"guid"}), 0);
        QCOMPARE(s.Count(s.To, kAddrCount, {gone}, {"guid"}), 0);
        QCOMPARE(s.Rows(otherRows), before);
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_sector where guid=:guid"), {other}, {"guid"}),
                 1);
        // The replacing sector holds all three houses of S1, house 1 included.
        const QString created = s.Value(s.To, QStringLiteral("select guid from ma_sector where lpunpp=45 and "
                                                             "sectype_id=1 and idsect=1"))
                                    .toString();
        QVERIFY(TClassCFString::IsGuid(created));
        // Had the leftover address of X been taken as already present, the new sector would have
        // only two houses.
        QCOMPARE(s.Count(s.To, kAddrCount, {created}, {"guid"}), 3);
        // Three houses of S1, two of S2 and one of S3. The leftovers are no longer among them.
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_addr where lpunpp=45")), 3 + 2 + 1);
    }

    // A step of one sector fails: it is counted and shown in red, the other
    // sectors load and the failed step leaves nothing behind.
    void failureInOneSector_data()
    {
        // The setup is a list because each statement runs by itself and in order: the exception
        // has to exist before the trigger that names it.
        QTest::addColumn<QStringList>("setup");
        // The numbers follow from the full load of one sector and five addresses. With street 0002
        // rejected, S3 is created without its only address: 1 and 4. With S3 itself rejected, its
        // address isn't added either: 0 and 4. With the update of X rejected, its two new houses
        // are left out: 1 and 3.
        QTest::addColumn<int>("sectors");
        QTest::addColumn<int>("addresses");
        QTest::addColumn<QString>("redLine");
        QTest::newRow("address rejected")
            << QStringList({"create exception e_merge_test 'Адрес отклонён'",
                            "create trigger t_merge_test for ma_addr active before insert as begin "
                            "if (new.street_id = '0002') then exception e_merge_test; end"})
            << 1 << 4 << "- Добавление адресов в участок...ошибка!!!";
        QTest::newRow("sector rejected")
            << QStringList({"alter table ma_sector add constraint ck_merge_test check (namesect <> 'Детский 1')"}) << 0
            << 4 << "- СОЗДАНИЕ УЧАСТКА \"Детский 1\"...ошибка!!!\r\n";
        QTest::newRow("target update rejected")
            << QStringList({"create exception e_merge_test 'Участок закрыт'",
                            "create trigger t_merge_test for ma_sector active before update as begin "
                            "if (old.namesect = 'Первый') then exception e_merge_test; end"})
            << 1 << 3 << "- ДОБАВЛЕНИЕ ДАННЫХ В УЧАСТОК \"Первый\"...ошибка!!!\r\n";
    }
    void failureInOneSector()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, sectors);
        QFETCH(int, addresses);
        QFETCH(QString, redLine);
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        // The triggers and the constraint are added after Init, so they act on the merge and not
        // on the filling of the database.
        for (const QString& sql : setup)
            QVERIFY2(s.To.Exec(sql), qPrintable(s.To.Error()));
        QVERIFY(s.Merge->LoadArchive(s.Exported()));
        // One failed step is enough for Load to give false, although the other sectors were loaded
        // and stay.
        QVERIFY(!s.Merge->Load());
        const TSectorMergeSummary& sum = s.Merge->Summary();
        QCOMPARE(sum.Errors, 1);
        QCOMPARE(sum.Sectors, sectors);
        QCOMPARE(sum.Addresses, addresses);
        // The doctor and the department are added in every row, also when sector S3, to which
        // department "02" belongs, was not created. These steps depend on the marks, not on the
        // success of the sector.
        QCOMPARE(sum.Doctors, 1);
        QCOMPARE(sum.Departments, 1);
        QVERIFY2(s.HasLine(redLine, clRed), qPrintable(s.Log.Text()));
        QVERIFY(s.HasLine(QStringLiteral("Ошибок при выполении - 1"), clRed));
        QCOMPARE(sum.Lines.last(), QStringLiteral("Ошибок при выполении - 1"));
        // S2 went into Y whatever happened to the others.
        QCOMPARE(s.Count(s.To, kAddrCount, {S2}, {"guid"}), 2);
        // The one address from the start plus those counted as added. The summary must agree with
        // the table, so rows of a failed step may neither stay nor be counted.
        QCOMPARE(s.Count(s.To, QStringLiteral("select count(*) from ma_addr")), 1 + addresses);
        QCOMPARE(s.Count(s.To, kSectorCount), 3 + sectors);
        // Staging is emptied after a load with errors too. To try again, the archive has to be
        // opened anew.
        QCOMPARE(s.Merge->StagedCount(), 0);
    }

    // No doctors in the package; texts with quotes and markup travel as
    // they are (every value is bound).
    void packageWithoutDoctorsQuotedTexts()
    {
        TSites s;
        QVERIFY2(s.Init(), qPrintable(s.Error));
        // The doubled quotes are SQL escapes in this literal; the stored name has one quote and
        // the stored description begins with one. Both texts pass through XML and back into SQL,
        // so markup characters and quotes are tried on each way.
        QVERIFY(s.From.Exec(QStringLiteral("update ma_sector set namesect='Д''Арк\"1\" <&>', "
                                           "defsect=''') or 1=1 --' where guid='") +
                            S3 + QStringLiteral("'")));
        TPackageOptions o;
        o.WithDoctors = false;
        QVERIFY2(s.Merge->LoadArchive(s.Archive(o)), qPrintable(s.Merge->LastError()));
        QVERIFY(s.Merge->Load());
        QCOMPARE(s.Merge->Summary().Sectors, 1);
        QCOMPARE(s.Merge->Summary().Addresses, 5);
        QCOMPARE(s.Merge->Summary().Doctors, 0);
        // The line for doctors is present even with a count of zero. Its index is 3 because the
        // closing line, the sectors and the addresses come before it.
        QCOMPARE(s.Merge->Summary().Lines.at(3), QStringLiteral("Добавлено врачей - 0"));
        QCOMPARE(s.Row(QStringLiteral("select namesect, defsect from ma_sector where sectype_id=2 and idsect=1")),
                 QStringList({"Д'Арк\"1\" <&>", "') or 1=1 --"}));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display; the dialogs are
// scripted. The class is declared in this .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSectorMerge)
#include "tst_sectormerge.moc"
