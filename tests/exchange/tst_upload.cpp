// The sector export: the package against a hand-checked file, the names and
// record sets of the three modes, the export counter, the checks that stop an
// export, the questions, a schema rejection and a failing archive step.
#include "ArchiveUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "PackageVerifyUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "SecHashUnit.h"
#include "SideCountUnit.h"
#include "TestDatabaseUnit.h"
#include "UploadSectorUnit.h"
#include "XmlDloWriterUnit.h"

#include "TestPackageMaskUnit.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QtTest>

namespace {
// S1 and S2 are the sectors of institution 45 and S9 is the one of 46, which must stay out of the
// packages of 45. S5 is not in the fixture; stoppedByTheChecks_data adds it.
const QString S1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString S2 = QStringLiteral("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
const QString S5 = QStringLiteral("{55555555-0000-0000-0000-000000000005}");
const QString S9 = QStringLiteral("{99999999-0000-0000-0000-000000000009}");
// The export date is fixed because it becomes part of the file names: 5 March 2024 gives 240305.
const QDate Day(2024, 3, 5);

QString decode(const QByteArray& b)
{
    // The package is written in windows-1251, so its bytes have to be decoded before a regular
    // expression can run over them as text.
    QStringDecoder d("windows-1251");
    return d.decode(b);
}

// The institution 45 (a fund holder) with two sectors that share one doctor,
// two departments in use, an unused doctor and department, three addresses;
// institution 46 (not a fund holder) with a sector of its own; institution
// 47 (a fund holder) without sectors. Every date is fixed, so the package
// differs from run to run only in its run fields.
bool fixtureRows(TTestDatabase& db)
{
    // S1 starts with numexport 2 and S2 with null, so the sum for institution 45 is 2; the tests
    // use that sum as the sign that nothing was counted. The sector texts hold an ampersand, angle
    // brackets, quotes and an apostrophe to exercise the XML escaping. The addresses go in
    // unsorted, street 0002 before 0001 and house 14 before 12, so a package in insertion order
    // differs from one in query order.
    const QStringList rows = {
        "insert into dbset (name,val_str) values ('DBGUID','{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}')",
        "insert into lpu (npp,name,ogrn,okato,master) values (45,'Поликлиника № 45','1026000000001','58401000000',1)",
        "insert into lpu (npp,name,ogrn,okato,master) values (46,'Больница 46','1026000000002','58401000000',0)",
        "insert into lpu (npp,name,ogrn,okato,master) values (47,'Амбулатория 47','1026000000003','58401000000',1)",
        "insert into city (city_id,name,sokr) values ('60000001000','Псков','г')",
        "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул')",
        "insert into street (city_id,street_id,name,sokr) values ('60000001000','0002','Мира','ул')",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins,dateoper) values "
        "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1,'2023-12-01 08:00:00',null)",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) values "
        "(45,'12345678901','ИВАНОВ','ИВАН',null,null,2,'2023-12-01 08:00:00')",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) values "
        "(46,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1,'2023-12-01 08:00:00')",
        "insert into ma_dept (lpunpp,dept_id,name,dateins,dateoper) values "
        "(45,'01','Терапевтическое отделение','2023-12-01 08:00:00','2024-01-01 00:00:01')",
        "insert into ma_dept (lpunpp,dept_id,name,dateins,dateoper) values (45,'02','Педиатрия','2023-12-02 "
        "00:00:00',null)",
        "insert into ma_dept (lpunpp,dept_id,name,dateins) values (45,'03','Не используется','2023-12-02 00:00:00')",
        "insert into ma_dept (lpunpp,dept_id,name,dateins) values (46,'01','Хирургия','2023-12-02 00:00:00')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,defsect,doct_ss,dept_id,numexport,dateins,"
        "dateoper) values ('" +
            S1 +
            "',45,3,'Участок 3',1,0,'Описание & <тест>','11223344595','01',2,"
            "'2024-01-10 09:30:00','2024-02-01 00:00:00')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,defsect,doct_ss,dept_id,numexport,dateins,"
        "dateoper) values ('" +
            S2 +
            "',45,4,'Уч. \"Б\" д''Арк',2,1,null,'11223344595','02',null,"
            "'2024-01-11 10:00:05',null)",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id,numexport) values "
        "('" +
            S9 + "',46,1,'Участок 1',1,0,'11223344595','01',0)",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) values "
        "('" +
            S2 + "',45,'60000001000','0002',0,'','2024-02-03 00:00:00')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) values "
        "('" +
            S1 + "',45,'60000001000','0001',14,'А','2024-02-02 12:00:00')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) values "
        "('" +
            S1 + "',45,'60000001000','0001',12,'','2024-02-02 12:00:00')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) values "
        "('" +
            S9 + "',46,'60000001000','0001',12,'','2024-02-02 12:00:00')",
    };
    // The first refused row ends the loop, so Db.Error() still belongs to that row when
    // TEnv::Error() reads it.
    for (const QString& r : rows)
        if (!db.Exec(r))
            return false;
    return true;
}

// A program folder with the schemas, the database, the output folder, the
// scripted dialogs and the progress log of one export.
struct TEnv {
    // Members are destroyed in reverse order, so Settings goes before the Program folder it was
    // created for, and the database goes last.
    TTestDatabase Db;
    QTemporaryDir Program;
    QTemporaryDir Out;
    std::unique_ptr<TClassMainSettings> Settings;
    TScriptedDialogService Dialogs;
    TMemoryProgressLog Log;
    // QVERIFY in a constructor would only leave the constructor and let the test go on. The
    // outcome is therefore kept here, and a test checks it first, with Error() as the message.
    bool Ok = false;

    TEnv()
    {
        // The rows come last in the condition because they need a usable database. On an early
        // return Ok stays false and Settings stays null.
        if (!Db.IsValid() || !Program.isValid() || !Out.isValid() || !fixtureRows(Db))
            return;
        // QFile::copy does not create folders, so Templates must exist before the schema is copied
        // into it.
        QDir().mkpath(Program.filePath(QStringLiteral("Templates")));
        if (!QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                         Program.filePath(QStringLiteral("Templates/krovex_sectors.xsd"))))
            return;
        Settings = std::make_unique<TClassMainSettings>(Program.path());
        Ok = true;
    }
    // An invalid database gets the prefix "database: ", which tells a database that never came up
    // from a fixture row that was refused. A failed copy of the schema leaves no text of its own
    // here.
    QString Error() const { return Db.IsValid() ? Db.Error() : QStringLiteral("database: ") + Db.Error(); }
    QString OutFile(const QString& name) const { return Out.filePath(name); }

    // Answers the question with OK and chooses the given archive.
    bool Run(int lpu, int mode, const QString& archive, QList<int> answers = {mbOK})
    {
        // Answers and Files are replaced on each call, but Boxes keeps growing. A test that runs
        // twice and looks at boxes by index has to clear Boxes in between. The default answers
        // only the export question; when the archive already exists, a second mbOK is needed for
        // the replacement question.
        Dialogs.Answers = answers;
        Dialogs.Files = QStringList{archive};
        TUploadSector upload(Db.Database(), Settings.get(), &Log);
        // Today has to be set before Run. Otherwise the names that depend on the date would not
        // match the fixed 240305 of the tests.
        upload.Today = Day;
        const bool ok = upload.Run(lpu, mode);
        // What the menu command shows (screens/SectorCommandsUnit).
        for (const TUploadSectorNotice& n : upload.Notices())
            TClassCFDialog::MessageBox(n.Text, n.Caption, mbOK, n.Kind);
        // The notices go through MessageBox first, so they stand in Dialogs.Boxes after the
        // question. stoppedByTheChecks later reads from the log how this window was shown.
        if (upload.ShowLogAtEnd())
            Log.ShowInfo(true, true);
        // The upload object ends with this function, so whatever the tests look at afterwards is
        // copied into the fields of TEnv.
        LastError = upload.LastError();
        PackagePath = upload.PackagePath();
        PackageKept = upload.PackageKept();
        Declined = upload.Declined();
        Times = upload.Times();
        return ok;
    }
    TUploadSectorTimes Times;
    QString LastError;
    QString PackagePath;
    bool PackageKept = false;
    bool Declined = false;

    // A value that does not convert to a number, null included, reads as 0.
    qint64 Value(const QString& sql) { return Db.Connection()->QueryValue(sql).toLongLong(); }
    QStringList Files() const
    {
        // Folders and hidden entries are listed too, so a leftover temporary file or a folder in
        // the way makes the comparison with the expected names fail. The comparison is exact: one
        // extra entry is enough.
        return QDir(Out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    bool Asked() const
    {
        // Only confirmations count. An error or information notice in Boxes does not mean that the
        // user was asked something.
        for (const TRecordedBox& b : Dialogs.Boxes)
            if (b.Kind == mkConfirmation)
                return true;
        return false;
    }
};

// The one member of an archive, with its name.
bool unpack(const QString& archive, QString& member, QByteArray& bytes)
{
    // The member is extracted into a folder of its own, not beside the archive, so that
    // env.Files() is not changed by the look inside. The folder disappears on return, which is why
    // the bytes are read here.
    QTemporaryDir dir;
    QString error;
    QStringList names;
    // An archive with two members is refused as firmly as an unreadable one: the package must be
    // alone in it.
    if (!TArchive::List(archive, names, error) || names.size() != 1)
        return false;
    QStringList extracted;
    if (!TArchive::ExtractFlat(archive, dir.path(), error, &extracted) || extracted.size() != 1)
        return false;
    member = names.at(0);
    bytes = readAll(dir.filePath(member));
    // An empty member counts as a failure, so a caller never compares against an empty package
    // after a true result.
    return !bytes.isEmpty();
}

int occurrences(const QByteArray& b, const QByteArray& what)
{
    // The callers pass the whole opening tag with its attribute, which makes this the number of
    // records of one kind: <DD op="I"> does not match the enclosing set.
    return int(b.count(what));
}
} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void packageMatchesCheckedFile();
    void modes_data();
    void modes();
    void fundPackageTwiceCountsTwice();
    void exportMomentForUndatedRows();
    void refusedBeforeTheChecks_data();
    void refusedBeforeTheChecks();
    void stoppedByTheChecks_data();
    void stoppedByTheChecks();
    void declined_data();
    void declined();
    void schemaRejectionLeavesNoArchive();
    void failingArchiveKeepsPackageAndCounters_data();
    void failingArchiveKeepsPackageAndCounters();
    void failingExportCountLeavesNoArchive();
    void previousPackageCannotBeRemoved();
    void deletedAddressesAsTheExportSeesThem_data();
    void deletedAddressesAsTheExportSeesThem();
    void addressesAsTheQueryOfTheFormatGivesThem_data();
    void addressesAsTheQueryOfTheFormatGivesThem();
};

void TestUpload::names_data()
{
    // The values of clean run one behind the modes: 1 gives "0", 2 gives "1" and 3 gives "2". The
    // modes test relies on the same rule when it looks for CLEAN in the package.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("clean");
    QTest::newRow("merge") << 1 << "SectUni_045_240305.zip"
                           << "sectuni_045_240305.xml"
                           << "0";
    QTest::newRow("fund, all") << 2 << "xmlsectors_045_240305.zip"
                               << "sectors.xml"
                               << "1";
    QTest::newRow("fund, doctors") << 3 << "xmlsectorsattr_045_240305.zip"
                                   << "sectorsattr.xml"
                                   << "2";
}

void TestUpload::names()
{
    QFETCH(int, mode);
    QFETCH(QString, archive);
    QFETCH(QString, package);
    QFETCH(QString, clean);
    TUploadSectorNames n;
    // The code is passed as the padded text 045 and the date becomes yyMMdd. Only the merge
    // package carries both in its own name; the two fund packages have fixed names inside dated
    // archives.
    QVERIFY(UploadSectorNames(mode, QStringLiteral("045"), Day, n));
    QCOMPARE(n.Archive, archive);
    QCOMPARE(n.Package, package);
    QCOMPARE(n.Clean, clean);
    QCOMPARE(n.WithAddresses, mode != 3);
    // The modes end at 1 and 3, so the neighbours 0 and 4 are the values that must be refused.
    QVERIFY(!UploadSectorNames(0, QStringLiteral("045"), Day, n));
    QVERIFY(!UploadSectorNames(4, QStringLiteral("045"), Day, n));
}

void TestUpload::packageMatchesCheckedFile()
{
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    const QString archive = env.OutFile(QStringLiteral("SectUni_045_240305.zip"));
    // CREATE_TIME holds whole seconds. An export at 12:00:00.900 writes 12:00:00, which would lie
    // before an exact start moment; one second less gives 11:59:59.900 and the comparison below
    // holds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY2(env.Run(45, 1, archive), qPrintable(env.LastError + "\n" + env.Dialogs.AllText()));

    // The question, then the success box; the package is gone after packing.
    QCOMPARE(env.Dialogs.Boxes.size(), 2);
    // q and done below are references into the list of boxes, so no further Run may happen while
    // they are in use.
    const TRecordedBox& q = env.Dialogs.Boxes.at(0);
    QCOMPARE(q.Kind, mkConfirmation);
    QCOMPARE(q.Buttons, int(mbOK | mbCancel));
    QCOMPARE(q.Text, QStringLiteral("Файл для слияния участков\r\n"
                                    "Будет выгружена на дискету\\диск информация по ЛПУ:\r\n"
                                    "Поликлиника № 45 (Код: 45, ОКАТО: 58401000000, ОГРН: 1026000000001)\r\n"
                                    "Этот файл используется для слияния данных между разными рабочими местами в "
                                    "ЛПУ. Отправлять его в ФОМС НЕЛЬЗЯ!\r\n\r\n"
                                    "Необходимо выбрать путь куда будет сохранен данный файл.\r\n\r\nПРОДОЛЖИТЬ?"));
    // The notice repeats the full path of the archive, because the user may have chosen any folder
    // in the save dialog.
    const TRecordedBox& done = env.Dialogs.Boxes.at(1);
    QCOMPARE(done.Text, QStringLiteral("Отгрузка данных прошла успешно.\r\n") + archive);
    QCOMPARE(done.Caption, QStringLiteral("Операция завершена"));
    QCOMPARE(done.Kind, mkInformation);
    QCOMPARE(env.Files(), QStringList{QStringLiteral("SectUni_045_240305.zip")});

    QString member;
    QByteArray package;
    QVERIFY(unpack(archive, member, package));
    QCOMPARE(member, QStringLiteral("sectuni_045_240305.xml"));
    const QByteArray expected = readAll(QStringLiteral(ZANTREL_FIXTURE_DIR "/export/sectuni_045_240305_masked.xml"));
    // A fixture that is missing or cannot be read gives empty bytes; this line reports that by
    // itself, before the comparison of the whole package.
    QVERIFY(!expected.isEmpty());
    // The fields that change from run to run are masked in the package as they already are in the
    // checked file, so all the remaining bytes must agree. The masked values are examined one by
    // one further down.
    QCOMPARE(maskRunFields(package), expected);

    // The run fields themselves.
    QTemporaryDir check;
    // The checksum functions take a path and not bytes, so the unmasked package is written out
    // again. Its checksum covers the real run fields and could not be tested on the masked text.
    const QString unpacked = check.filePath(member);
    QFile f(unpacked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(package);
    // Closing flushes the buffer of QFile; the functions below open the file by its path and would
    // otherwise read an incomplete one.
    f.close();
    QString chsm, error;
    QVERIFY(ReadPackageChecksumAttribute(unpacked, chsm, error));
    // The value stored in the attribute is compared with one computed afresh over the same file.
    QCOMPARE(chsm, ComputePackageChecksum(unpacked));
    QString report;
    // VerifyPackage gets the archive here. In failingArchiveKeepsPackageAndCounters it gets the
    // plain XML file, so both forms are covered.
    QVERIFY2(VerifyPackage(archive, QStringLiteral(ZANTREL_TEMPLATES_DIR), report), qPrintable(report));
    const QString text = decode(package);
    const QRegularExpression sendGuid(
        QStringLiteral("<SEND_GUID>\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}</SEND_GUID>"));
    // The pattern accepts upper-case hexadecimal digits and braces only; a lower-case GUID would
    // fail.
    QVERIFY(sendGuid.match(text).hasMatch());
    const QRegularExpression ct(
        QStringLiteral("<CREATE_TIME>(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)</CREATE_TIME>"));
    const QRegularExpressionMatch m = ct.match(text);
    QVERIFY(m.hasMatch());
    const QDateTime created = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    QVERIFY(created >= before && created <= QDateTime::currentDateTime());

    // The doctor of two sectors once, the unused doctor and department not at
    // all, nothing of institution 46.
    QCOMPARE(occurrences(package, "<DD op=\"I\">"), 1);
    QVERIFY(!package.contains("12345678901"));
    QVERIFY(!package.contains("<DEPT_ID>03</DEPT_ID>"));
    QVERIFY(!package.contains(S9.toLatin1()));

    // The progress lines; a merge package changes nothing in the database.
    QCOMPARE(env.Log.Text(), QStringLiteral("Отгрузка участков. Записей - 2\nОтгрузка врачей. Записей - 1\n"
                                            "Отгрузка перечня адресов участков"));
    // sum skips the null of S2, so the untouched fixture gives 2 + nothing = 2. A counted export
    // would give 4.
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 2);
    QCOMPARE(env.Value(QStringLiteral("select count(*) from ma_sector where dateexport is not null")), 0);
}

void TestUpload::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("addresses");
    // counted is what the export adds to numexport of each sector. Only mode 2 counts; mode 3 goes
    // to the fund as well but leaves the counter alone.
    QTest::addColumn<int>("counted");
    QTest::newRow("1 merge") << 1 << "SectUni_045_240305.zip"
                             << "sectuni_045_240305.xml" << true << 0;
    QTest::newRow("2 fund, all") << 2 << "xmlsectors_045_240305.zip"
                                 << "sectors.xml" << true << 1;
    QTest::newRow("3 fund, doctors") << 3 << "xmlsectorsattr_045_240305.zip"
                                     << "sectorsattr.xml" << false << 0;
}

void TestUpload::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, archive);
    QFETCH(QString, member);
    QFETCH(bool, addresses);
    QFETCH(int, counted);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // The save dialog proposes the mode's name; the chosen file is taken as it is.
    const QString path = env.OutFile(archive);
    QVERIFY2(env.Run(45, mode, path), qPrintable(env.LastError));
    QCOMPARE(env.Files(), QStringList{archive});
    QString name;
    QByteArray package;
    QVERIFY(unpack(path, name, package));
    QCOMPARE(name, member);
    // The package names the archive it is packed into, so the archive name must be known before
    // the package is written.
    QVERIFY(package.contains("<ECP>" + archive.toLatin1() + "</ECP>"));
    // The number in CLEAN is the mode less one, for example <CLEAN>1</CLEAN> for mode 2.
    QVERIFY(package.contains("<CLEAN>" + QByteArray::number(mode - 1) + "</CLEAN>"));
    QVERIFY(package.contains("<VER>9.0</VER>"));
    QVERIFY(package.contains("<HOST_GUID>045 1026000000001</HOST_GUID>"));
    QVERIFY(package.contains("<TITLE>{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}</TITLE>"));
    QCOMPARE(occurrences(package, "<DS op=\"I\">"), 2);
    QCOMPARE(occurrences(package, "<DD op=\"I\">"), 1);
    QCOMPARE(occurrences(package, "<DP op=\"I\">"), 2);
    QCOMPARE(package.contains("<DA_DOC>"), addresses);
    // Three addresses belong to institution 45, two of S1 and one of S2. The fourth address of the
    // fixture hangs on S9 and must not appear. Mode 3 leaves out the whole set and not just its
    // records.
    QCOMPARE(occurrences(package, "<DA op=\"I\">"), addresses ? 3 : 0);
    // Every sector of the institution counts the fund package, once.
    QCOMPARE(env.Value(QStringLiteral("select numexport from ma_sector where guid='") + S1 + "'"), 2 + counted);
    // The counter of S2 starts as null, so the export has to treat null as 0: after mode 2 it must
    // be 1, which plain null + 1 in SQL would not give.
    QCOMPARE(env.Value(QStringLiteral("select coalesce(numexport,0) from ma_sector where guid='") + S2 + "'"), counted);
    QCOMPARE(env.Value(QStringLiteral("select count(*) from ma_sector where lpunpp=45 and dateexport is not null")),
             2 * counted);
    // S9 belongs to institution 46 and keeps its 0; an update without the institution in its
    // condition would show here.
    QCOMPARE(env.Value(QStringLiteral("select numexport from ma_sector where guid='") + S9 + "'"), 0);
    // The confirmation names the mode.
    const QString question = env.Dialogs.Boxes.at(0).Text;
    // Mode 1 has no branch because packageMatchesCheckedFile compares its question in full. Modes
    // 2 and 3 share the sentence about sending, and only mode 2 adds the warning about the special
    // mode.
    if (mode == 2) {
        QVERIFY(question.startsWith(QStringLiteral("Файл для отправки ВСЕХ участков в ФОМС\r\n")));
        QVERIFY(question.contains(QStringLiteral("\r\nЭтот файл нужно от править в ФОМС через тарвел транспорт.\r\n"
                                                 "ВНИМАНИЕ !!!\r\nВыбран особый режим отгрузки.")));
    } else if (mode == 3) {
        QVERIFY(question.startsWith(QStringLiteral("Файл обновления по врачам и подразделениям\r\n")));
        QVERIFY(
            question.contains(QStringLiteral("\r\nЭтот файл нужно от править в ФОМС через тарвел транспорт.\r\n\r\n")));
        QVERIFY(!question.contains(QStringLiteral("ВНИМАНИЕ")));
    }
}

void TestUpload::fundPackageTwiceCountsTwice()
{
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    const QString path = env.OutFile(QStringLiteral("xmlsectors_045_240305.zip"));
    QVERIFY2(env.Run(45, 2, path), qPrintable(env.LastError));
    const QByteArray first = readAll(path);
    // The same name again: the replacement is confirmed, then the archive replaced.
    env.Dialogs.Boxes.clear();
    // The first answer is for the export question, the second for the replacement of the existing
    // archive.
    QVERIFY2(env.Run(45, 2, path, {mbOK, mbOK}), qPrintable(env.LastError));
    QCOMPARE(env.Dialogs.Boxes.at(1).Text, QStringLiteral("Файл уже существует, заменить?"));
    // S1 goes from 2 over 3 to 4 and S2 from null over 1 to 2, which makes the sum of 6 that is
    // read after the new attachment.
    QCOMPARE(env.Value(QStringLiteral("select numexport from ma_sector where guid='") + S1 + "'"), 4);
    QCOMPARE(env.Value(QStringLiteral("select numexport from ma_sector where guid='") + S2 + "'"), 2);
    QCOMPARE(env.Files(), QStringList{QStringLiteral("xmlsectors_045_240305.zip")});
    // The second package carries the counts of the first export.
    QString name;
    QByteArray package;
    QVERIFY(unpack(path, name, package));
    QVERIFY(package != first);
    // A package is written before its own export is counted. The second one therefore shows 3 for
    // S1 and 1 for S2, and not the 4 and 2 that stand in the database afterwards.
    QVERIFY(package.contains("<NUMEXPORT>3</NUMEXPORT>"));
    QVERIFY(package.contains("<NUMEXPORT>1</NUMEXPORT>"));
    // Committed: the counts survive a new attachment.
    env.Db.Detach();
    QVERIFY(env.Db.Reattach());
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 6);
}

void TestUpload::exportMomentForUndatedRows()
{
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // Without dateins and dateoper the sector has no moment of its own, and the next statement
    // takes the moment of its address away too. DO_LPU then has to fall back to the time of the
    // export.
    QVERIFY(env.Db.Exec(QStringLiteral("update ma_sector set dateins=null, dateoper=null where guid='") + S2 + "'"));
    QVERIFY(env.Db.Exec(QStringLiteral("update ma_addr set dateoper=null where guid='") + S2 + "'"));
    // The margin covers the loss of the fraction of a second in the package. At the other end one
    // second is added to the current time for the same kind of rounding.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QString path = env.OutFile(QStringLiteral("SectUni_045_240305.zip"));
    QVERIFY2(env.Run(45, 1, path), qPrintable(env.LastError));
    QString name;
    QByteArray package;
    QVERIFY(unpack(path, name, package));
    const QString text = decode(package);
    for (const QString& set : {QStringLiteral("DS"), QStringLiteral("DA")}) {
        // The lazy group steps only over complete simple elements, so it cannot pass the closing
        // tag of a record and the GUID found belongs to the record where the match began. The
        // braces of the GUID would be read as a quantifier and are escaped.
        // DotMatchesEverythingOption lets the last part run over line ends up to the next DO_LPU.
        const QRegularExpression re(
            QStringLiteral("<") + set + QStringLiteral(" op=\"I\">\\s*(?:<[A-Z_]+>[^<]*</[A-Z_]+>\\s*)*?<GUID>") +
                QRegularExpression::escape(S2) + QStringLiteral("</GUID>.*?<DO_LPU>([^<]*)</DO_LPU>"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(set));
        const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        QVERIFY2(at.isValid() && at >= before && at <= QDateTime::currentDateTime().addSecs(1),
                 qPrintable(m.captured(1)));
    }
}

void TestUpload::refusedBeforeTheChecks_data()
{
    // The kinds are stored as int because the column is declared as int; QFETCH needs the same
    // type as the column.
    QTest::addColumn<int>("lpu");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("no institution") << 0 << 1 << "Не выбрано ЛПУ!" << int(mkWarning);
    // Number 77 has no row in lpu and must end with the same text as 0, where nothing was chosen
    // at all.
    QTest::newRow("institution not in the directory") << 77 << 1 << "Не выбрано ЛПУ!" << int(mkWarning);
    // Institution 46 has master 0. It does have a sector, so the missing fund holding is the only
    // reason for the refusal.
    QTest::newRow("not a fund holder, mode 2")
        << 46 << 2 << "Можно отгружать участки только для ЛПУ-фондодержателей!" << int(mkError);
    QTest::newRow("not a fund holder, mode 3")
        << 46 << 3 << "Можно отгружать участки только для ЛПУ-фондодержателей!" << int(mkError);
    // Institution 47 has master 1 and passes the fund holder check, so the refusal comes from the
    // missing sectors.
    QTest::newRow("no sectors") << 47 << 2 << "Нет данных для отгрузки!\r\nНе введено ни одного участка ЛПУ."
                                << int(mkError);
}

void TestUpload::refusedBeforeTheChecks()
{
    QFETCH(int, lpu);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, kind);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    QVERIFY(!env.Run(lpu, mode, env.OutFile(QStringLiteral("a.zip"))));
    // One box means that the refusal itself was shown and no question came before it. The archive
    // name a.zip is therefore never asked for.
    QCOMPARE(env.Dialogs.Boxes.size(), 1);
    QCOMPARE(env.Dialogs.Boxes.at(0).Text, text);
    QCOMPARE(int(env.Dialogs.Boxes.at(0).Kind), kind);
    QCOMPARE(env.Dialogs.Boxes.at(0).Caption,
             kind == mkWarning ? QStringLiteral("Внимание") : QStringLiteral("Ошибка"));
    QCOMPARE(env.LastError, text);
    // The refusal comes before the first progress line, so the log stays empty, unlike a stop by
    // the checks, which ends with a red line.
    QVERIFY(env.Log.Lines().isEmpty());
    QVERIFY(env.Files().isEmpty());
}

void TestUpload::stoppedByTheChecks_data()
{
    // change may hold several statements separated by semicolons. The test splits at every
    // semicolon, so a statement here must not contain one, not even inside a text value.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason"); // empty: the export goes through
    const QString overlap = QStringLiteral("Найдены пересечения адресов внутри участков.");
    const QString deleted = QStringLiteral("Найдены адреса, улицы или населенные пункты которых удалены");
    // A third adult sector holds house 12 of S1.
    const QString overlapRows =
        QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values ('") +
        S5 +
        "',45,5,'Участок 5',1,0,'11223344595','01');insert into ma_addr (guid,lpunpp,city_id,street_id,house) values "
        "('" +
        S5 + "',45,'60000001000','0001',12)";
    // The address checks matter only for packages that carry addresses, so the same rows that stop
    // modes 1 and 2 let mode 3 through. The deleted street further down behaves the same way.
    QTest::newRow("overlap stops mode 1") << overlapRows << 1 << overlap;
    QTest::newRow("overlap stops mode 2") << overlapRows << 2 << overlap;
    QTest::newRow("overlap leaves mode 3") << overlapRows << 3 << QString();
    // Street 0002 is used by the address of S2, so marking it as deleted is enough to produce a
    // finding.
    const QString deletedStreet = QStringLiteral("update street set datedel='2024-01-01' where street_id='0002'");
    QTest::newRow("deleted street stops mode 2") << deletedStreet << 2 << deleted;
    QTest::newRow("deleted street leaves mode 3") << deletedStreet << 3 << QString();
    // Here the doctor is an empty text and in the next row null; both count as a sector without a
    // doctor.
    QTest::newRow("sector without doctor")
        << QStringLiteral("update ma_sector set doct_ss='' where guid='") + S2 + "'" << 3
        << QStringLiteral("[DD].[C2].[Не все участки имеют привязку к врачам.]");
    // Department 09 does not exist in the fixture. The two findings must come together in one
    // text, joined by a semicolon, so the checks do not end at the first finding.
    QTest::newRow("two register findings")
        << QStringLiteral("update ma_sector set doct_ss=null, dept_id='09' where guid='") + S2 + "'" << 1
        << QStringLiteral("[DD].[C2].[Не все участки имеют привязку к врачам.];[DD].[C5].[Привязанный к участку код "
                          "подразд-я отсутствует в реестре подразд-ий.]");
    // A check whose query fails must stop the export just like a finding. The expected text breaks
    // off after the opening words, since the test only looks for it inside the log.
    QTest::newRow("a check that cannot run")
        << QStringLiteral("drop table ma_dept") << 3 << QStringLiteral("[DD].[C6].[Не удалось выполнить проверку");
    QTest::newRow("overlap count that cannot run")
        << QStringLiteral("drop view ma_cscross_v") << 1 << QStringLiteral("Ошибка при определении оптимизации!!!");
}

void TestUpload::stoppedByTheChecks()
{
    QFETCH(QString, change);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // The statements are run one at a time, so a failure reports the one that was refused.
    for (const QString& statement : change.split(QLatin1Char(';')))
        QVERIFY2(env.Db.Exec(statement), qPrintable(env.Db.Error()));
    TUploadSectorNames names;
    QVERIFY(UploadSectorNames(mode, QStringLiteral("045"), Day, names));
    const bool ok = env.Run(45, mode, env.OutFile(names.Archive));
    // Rows with an empty reason end here: the export has to succeed and leave the archive as the
    // only file.
    if (reason.isEmpty()) {
        QVERIFY2(ok, qPrintable(env.LastError));
        QCOMPARE(env.Files(), QStringList{names.Archive});
        return;
    }
    QVERIFY(!ok);
    QVERIFY2(env.Log.Text().contains(reason), qPrintable(env.Log.Text()));
    // Only the first 20 characters are looked for in LastError, so its wording may differ from the
    // log after that point.
    QVERIFY(env.LastError.contains(reason.left(20)));
    const QList<TLogLine> lines = env.Log.Lines();
    // The closing line must come last: a finding logged after it would look like part of another
    // step.
    QCOMPARE(lines.last().Text, QStringLiteral("Операция прервана."));
    QCOMPARE(lines.last().Color, clRed);
    // Nothing asked, nothing written, nothing counted; the window waits to be closed.
    QVERIFY(!env.Asked());
    QVERIFY(env.Files().isEmpty());
    // 2 is the sum the fixture starts with, 2 for S1 and null for S2.
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 2);
    QVERIFY(env.Log.LastShowModal);
    QVERIFY(env.Log.Closable);
}

void TestUpload::declined_data()
{
    // A user can turn back at two places: at the question, or at the save dialog after agreeing.
    // In the first row a file is ready in the script, so only the answer can end the export.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("chooseFile");
    QTest::newRow("question cancelled") << int(mbCancel) << true;
    QTest::newRow("no archive chosen") << int(mbOK) << false;
}

void TestUpload::declined()
{
    QFETCH(int, answer);
    QFETCH(bool, chooseFile);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // TEnv::Run puts an archive into Files on every call, so the case without a chosen file needs
    // the script and the upload set up by hand.
    env.Dialogs.Answers = {answer};
    env.Dialogs.Files = chooseFile ? QStringList{env.OutFile(QStringLiteral("x.zip"))} : QStringList();
    TUploadSector upload(env.Db.Database(), env.Settings.get(), &env.Log);
    QVERIFY(!upload.Run(45, 2));
    QVERIFY(upload.Declined());
    QCOMPARE(env.Dialogs.Boxes.size(), 1);
    // The file is still in the script after a cancelled question, which shows that no dialog took
    // it.
    QCOMPARE(env.Dialogs.Files.size(), chooseFile ? 1 : 0); // a cancelled question opens no save dialog
    QVERIFY(env.Files().isEmpty());
    // Turning back is the user's choice and not a failure, so the log must not end with the line
    // of an interrupted operation, although Run returns false as it does for an error.
    QVERIFY(!env.Log.Text().contains(QStringLiteral("Операция прервана.")));
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 2);
}

void TestUpload::schemaRejectionLeavesNoArchive()
{
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // A doctor without qualification: KVAL is empty, which the schema refuses.
    QVERIFY(env.Db.Exec(QStringLiteral("update ma_doct set kval=null where lpunpp=45 and ss='11223344595'")));
    // Doctor 11223344595 is the one both sectors use, so the empty KVAL is certain to reach the
    // package; the unused doctor would not have been written.
    const QString path = env.OutFile(QStringLiteral("xmlsectors_045_240305.zip"));
    QVERIFY(!env.Run(45, 2, path));
    QVERIFY(env.Dialogs.AllText().contains(QStringLiteral("В XML-файле обнаружены несоответствия XSD-схеме!")));
    // The text of the error has to name the element that was refused, and the log gives the line,
    // so that the user can find the record.
    QVERIFY2(env.LastError.contains(QStringLiteral("KVAL")), qPrintable(env.LastError));
    QVERIFY(env.Log.Text().contains(QStringLiteral("Строка: ")));
    QCOMPARE(env.Log.Lines().last().Text, QStringLiteral("Операция прервана."));
    // The stamped package stays for inspection; no archive, nothing counted.
    QCOMPARE(env.Files(), QStringList{QStringLiteral("sectors.xml")});
    QVERIFY(env.PackageKept);
    QString chsm, error;
    QVERIFY(ReadPackageChecksumAttribute(env.OutFile(QStringLiteral("sectors.xml")), chsm, error));
    // The file that the schema refused already has a matching checksum, so the stamp is written
    // before the validation.
    QCOMPARE(chsm, ComputePackageChecksum(env.OutFile(QStringLiteral("sectors.xml"))));
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 2);
    QCOMPARE(env.Value(QStringLiteral("select count(*) from ma_sector where dateexport is not null")), 0);
}

void TestUpload::failingArchiveKeepsPackageAndCounters_data()
{
    QTest::addColumn<bool>("archiveIsFolder");
    // In both rows the package is written and passes the schema, and only the packing fails. The
    // first row blocks the final archive name, the second the temporary one.
    QTest::newRow("archive path is a folder") << true;
    QTest::newRow("archive cannot be written") << false;
}

void TestUpload::failingArchiveKeepsPackageAndCounters()
{
    QFETCH(bool, archiveIsFolder);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    const QString path = env.OutFile(QStringLiteral("xmlsectors_045_240305.zip"));
    QList<int> answers = {mbOK};
    if (archiveIsFolder) {
        QVERIFY(QDir().mkdir(path));
        // The folder counts as an existing file for the export, so the replacement question is
        // asked and needs an answer.
        answers.append(mbOK); // "replace the existing file?"
    } else {
        // A previous archive stays as it is; its temporary name is blocked.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous archive");
        old.close();
        // The archive is built under the name with .part at the end. A folder of that name cannot
        // be opened as a file, which makes the packing fail while the earlier archive is still in
        // place.
        QVERIFY(QDir().mkdir(path + QStringLiteral(".part")));
        answers.append(mbOK);
    }
    QVERIFY(!env.Run(45, 2, path, answers));
    QVERIFY(env.PackageKept);
    // The error is shown and names the kept package; no success box.
    const QString boxes = env.Dialogs.AllText();
    QVERIFY2(boxes.contains(QStringLiteral("Не удалось создать архив")), qPrintable(boxes));
    // The message gives the full path, because the kept package is what remains of the export and
    // the user has to be able to find it.
    QVERIFY(boxes.contains(QStringLiteral("Файл пакета сохранен:\r\n") + env.OutFile(QStringLiteral("sectors.xml"))));
    QVERIFY(!boxes.contains(QStringLiteral("Отгрузка данных прошла успешно.")));
    QCOMPARE(env.Log.Lines().last().Text, QStringLiteral("Операция прервана."));
    // The package is complete and checksummed; nothing counted.
    const QString package = env.OutFile(QStringLiteral("sectors.xml"));
    QString report;
    // The kept file has to pass the same verification as a finished archive, so that it is
    // complete although the packing failed.
    QVERIFY2(VerifyPackage(package, QStringLiteral(ZANTREL_TEMPLATES_DIR), report), qPrintable(report));
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 2);
    QCOMPARE(env.Value(QStringLiteral("select count(*) from ma_sector where dateexport is not null")), 0);
    if (archiveIsFolder) {
        // The folder was neither removed nor replaced, even though the replacement had been
        // confirmed.
        QVERIFY(QFileInfo(path).isDir());
        return;
    }
    // The earlier archive keeps its bytes. It must not be emptied or deleted until the new one is
    // complete under its temporary name.
    QCOMPARE(readAll(path), QByteArray("previous archive"));

    // Once the archive can be written, the next export goes through.
    QVERIFY(QDir().rmdir(path + QStringLiteral(".part")));
    // Boxes is emptied for the second run; the two answers are again for the export and for the
    // replacement.
    env.Dialogs.Boxes.clear();
    QVERIFY2(env.Run(45, 2, path, {mbOK, mbOK}), qPrintable(env.LastError));
    // The package kept by the failed run is gone too: the new run replaces sectors.xml and removes
    // it after packing.
    QCOMPARE(env.Files(), QStringList{QStringLiteral("xmlsectors_045_240305.zip")});
    // One counted export adds 1 to each of the two sectors, so the sum goes from 2 to 4. The
    // failed run added nothing.
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 4);
}

void TestUpload::failingExportCountLeavesNoArchive()
{
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // Every update of a sector is refused.
    QVERIFY2(env.Db.Exec(QStringLiteral("create exception e_no_update 'Изменение участков запрещено'")),
             qPrintable(env.Db.Error()));
    // The exception has to exist before the trigger that raises it. The trigger refuses updates
    // only, so the export can still read the sectors and gets as far as marking them.
    QVERIFY2(env.Db.Exec(QStringLiteral("create trigger t_no_update for ma_sector before update as begin "
                                        "exception e_no_update; end")),
             qPrintable(env.Db.Error()));
    const QString path = env.OutFile(QStringLiteral("xmlsectors_045_240305.zip"));
    QVERIFY(!env.Run(45, 2, path));
    // An archive that was not counted does not stay; the package does.
    QCOMPARE(env.Files(), QStringList{QStringLiteral("sectors.xml")});
    QVERIFY(env.PackageKept);
    const QString boxes = env.Dialogs.AllText();
    QVERIFY2(boxes.contains(QStringLiteral("Не удалось отметить выгрузку участков:")), qPrintable(boxes));
    // The message of the database is passed on to the user behind the general text, so the cause
    // can be read.
    QVERIFY(boxes.contains(QStringLiteral("Изменение участков запрещено")));
    QVERIFY(!boxes.contains(QStringLiteral("Отгрузка данных прошла успешно.")));
    QCOMPARE(env.Log.Lines().last().Text, QStringLiteral("Операция прервана."));
    // The counter and the date are both unchanged for S1 and S2: the marking is done for all
    // sectors or for none.
    QCOMPARE(env.Value(QStringLiteral("select sum(numexport) from ma_sector where lpunpp=45")), 2);
    QCOMPARE(env.Value(QStringLiteral("select count(*) from ma_sector where dateexport is not null")), 0);
}

void TestUpload::previousPackageCannotBeRemoved()
{
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    // A folder holding a file stands where the package goes.
    const QString package = env.OutFile(QStringLiteral("sectuni_045_240305.xml"));
    // A folder that is not empty can be removed neither as a file nor with a plain rmdir, so the
    // export cannot clear the place for its package.
    QVERIFY(QDir().mkpath(package + QStringLiteral("/inside")));
    QVERIFY(!env.Run(45, 1, env.OutFile(QStringLiteral("SectUni_045_240305.zip"))));
    // The last box is taken because the export question was answered before; the attempt to remove
    // the old file comes after it.
    QCOMPARE(env.Dialogs.Boxes.last().Text, QStringLiteral("Не удалось удалить предыдущий файл:\r\n") + package +
                                                QStringLiteral("\r\nВозможно он используется."));
    QCOMPARE(env.Dialogs.Boxes.last().Kind, mkError);
    QCOMPARE(env.Log.Lines().last().Text, QStringLiteral("Операция прервана."));
    QCOMPARE(env.Files(), QStringList{QStringLiteral("sectuni_045_240305.xml")});
    // The content of the folder must survive as well, so the export may not fall back to deleting
    // recursively.
    QVERIFY(QFileInfo::exists(package + QStringLiteral("/inside")));
}

// The deleted-address check sees what the export's own transaction sees,
// whether its count runs beside the overlap count or after it; a count that
// fails beside is taken again on the export's connection, which reports it.
void TestUpload::deletedAddressesAsTheExportSeesThem_data()
{
    // committed, then pending on the export's own connection (uncommitted);
    // reason: what stops the export (empty: it goes through); beside: the
    // count was started on an attachment of its own.
    QTest::addColumn<QString>("committed");
    // A change made through pending is visible only inside the transaction of the export, which is
    // what separates these rows from the committed ones.
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("beside");
    const QString deleteStreet = QStringLiteral("update street set datedel='2024-01-01' where street_id='0002'");
    const QString restoreStreet = QStringLiteral("update street set datedel=null where street_id='0002'");
    const QString deleted = QStringLiteral("Найдены адреса, улицы или населенные пункты которых удалены");
    // Committed data looks the same from each attachment, so the count may run on its own one and
    // beside is true, with or without a finding.
    QTest::newRow("nothing deleted") << QString() << QString() << QString() << true;
    QTest::newRow("deleted street") << deleteStreet << QString() << deleted << true;
    // A second attachment would not see the uncommitted deletion and would let the export through.
    // The count has to stay on the export's own connection, and beside is false.
    QTest::newRow("deleted street, not committed") << QString() << deleteStreet << deleted << false;
    // This is the reverse case: a second attachment would still see the committed deletion and
    // stop an export that is in order by its own data.
    QTest::newRow("deleted street restored, not committed") << deleteStreet << restoreStreet << QString() << false;
    // The settlement is deleted outright and not marked with datedel; addresses without their
    // settlement must count like those of a deleted one.
    QTest::newRow("missing settlement, not committed")
        << QString() << QStringLiteral("delete from city where city_id='60000001000'") << deleted << false;
    // The count starts beside because nothing is uncommitted, fails there for lack of the view,
    // and fails again on the own connection, whose error is the one reported.
    QTest::newRow("count that cannot run") << QStringLiteral("drop view ma_csdel_v") << QString()
                                           << QStringLiteral("Ошибка при определении оптимизации!!!") << true;
}

void TestUpload::deletedAddressesAsTheExportSeesThem()
{
    QFETCH(QString, committed);
    QFETCH(QString, pending);
    QFETCH(QString, reason);
    QFETCH(bool, beside);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    if (!committed.isEmpty())
        QVERIFY2(env.Db.Exec(committed), qPrintable(env.Db.Error()));
    // own works on the same database object that TEnv::Run hands to the export, so its uncommitted
    // change belongs to what the export sees. It stays alive until the test ends.
    TClassConnectionIB own(env.Db.Database());
    if (!pending.isEmpty())
        QVERIFY2(own.Execute(pending), qPrintable(own.Errors().JoinMessages()));
    TUploadSectorNames names;
    QVERIFY(UploadSectorNames(2, QStringLiteral("045"), Day, names));
    const bool ok = env.Run(45, 2, env.OutFile(names.Archive));
    QCOMPARE(ok, reason.isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(env.Log.Text().contains(reason), qPrintable(env.Log.Text()));
    // The drop statement appears in one row only, the one where the count itself cannot run; the
    // box then names the calculation that failed.
    if (committed.startsWith(QStringLiteral("drop")))
        QVERIFY2(env.Dialogs.AllText().contains(QStringLiteral("Не удалось вычислить удаленные н.п.\\улицы!")),
                 qPrintable(env.Dialogs.AllText()));
    QCOMPARE(env.Files(), reason.isEmpty() ? QStringList{names.Archive} : QStringList());
    QCOMPARE(env.Times.ChecksBeside, beside);
}

// The addresses of the package are the rows and the order of the format's own
// query, also when houses have several indexes, when two sectors hold one
// house, and when an address row names another institution than its sector.
void TestUpload::addressesAsTheQueryOfTheFormatGivesThem_data()
{
    // setup is committed; pending runs on the export's own connection and
    // stays uncommitted. passes: how many times the package is written when
    // the address count runs beside the writing (2 when it finds that the
    // rows cannot be read in index order); 0: the count must not run beside
    // (the transaction holds changes another attachment cannot see).
    QTest::addColumn<QStringList>("setup");
    // The test runs pending through a connection and does not commit it, while setup goes through
    // Db.Exec.
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<int>("passes");
    QTest::newRow("fixture") << QStringList() << QStringList() << 1;
    // The fifth placeholder is the last digit of the day, so the value put there has to be from 1
    // to 9.
    const QString add = QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) "
                                       "values ('%1',45,'60000001000','%2',%3,'%4','2024-02-0%5 10:00:00')");
    QStringList houses;
    int k = 0;
    for (const char* ind : {"Б", "", "А", "Ё", "1", "Я", "АБ"}) {
        // k grows here only, so the three rows of one index share a day: the first index has k = 1
        // and gives 1 % 9 + 1 = 2, the seventh gives 8. The two-argument form of arg fills the
        // GUID and the street together, and the rest follow in order. Seven indexes with three
        // rows each make 21 addresses beside those of the fixture.
        houses << add.arg(S1, QStringLiteral("0001")).arg(20).arg(QString::fromUtf8(ind)).arg(++k % 9 + 1);
        houses << add.arg(S2, QStringLiteral("0001")).arg(20).arg(QString::fromUtf8(ind)).arg(k % 9 + 1);
        houses << add.arg(S1, QStringLiteral("0002")).arg(3).arg(QString::fromUtf8(ind)).arg(k % 9 + 1);
    }
    // Exactly one address is meant, the one of S1 in street 0002. Its sector still belongs to 45,
    // so the reference query keeps it although the row itself names 46.
    const QString otherInstitution = QStringLiteral("update ma_addr set lpunpp=46 where house=3 and ind_house='А'");
    QTest::newRow("indexes of one house, one house in two sectors") << houses << QStringList() << 1;
    // The list is copied first, because << changes the list it is applied to and the later rows
    // need houses as it was.
    QTest::newRow("an address row of another institution than its sector")
        << (QStringList(houses) << otherInstitution) << QStringList() << 2;
    // The first address has a GUID without a sector; the second is the address of S9, whose sector
    // belongs to 46. Both name 45 themselves, but the join on the sector leaves them out, so a
    // reading by the institution of the address alone would give too many.
    const QStringList strayRows = {
        QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) values "
                       "('{DEAD0000-0000-0000-0000-000000000000}',45,'60000001000','0001',20,'В',"
                       "'2024-02-01 10:00:00')"),
        QStringLiteral("update ma_addr set lpunpp=45 where guid='") + S9 + QStringLiteral("'")};
    QTest::newRow("a row naming the institution without a sector of it") << (houses + strayRows) << QStringList() << 2;
    // The next three rows repeat the cases with the change uncommitted. passes is 0, so the count
    // has to run on the own connection and the package is written once.
    QTest::newRow("uncommitted: a row moved to another institution") << houses << QStringList{otherInstitution} << 0;
    QTest::newRow("uncommitted: stray rows") << houses << strayRows << 0;
    // The stray rows are committed and taken away again only in the own transaction. Another
    // attachment would still find them and come to a different result.
    QTest::newRow("uncommitted: the stray rows mended")
        << (houses + strayRows)
        << QStringList{QStringLiteral("delete from ma_addr where guid starting with '{DEAD'"),
                       QStringLiteral("update ma_addr set lpunpp=46 where guid='") + S9 + QStringLiteral("'")}
        << 0;
}

void TestUpload::addressesAsTheQueryOfTheFormatGivesThem()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, pending);
    QFETCH(int, passes);
    TEnv env;
    QVERIFY2(env.Ok, qPrintable(env.Error()));
    for (const QString& sql : setup)
        QVERIFY2(env.Db.Exec(sql), qPrintable(sql + QStringLiteral(": ") + env.Db.Error()));
    TClassConnectionIB own(env.Db.Database());
    for (const QString& sql : pending)
        QVERIFY2(own.Execute(sql), qPrintable(sql + QStringLiteral(": ") + own.Errors().JoinMessages()));
    // Only the address set is compared, because the rest of the file holds values that change with
    // the run. The closing tag is not included, and a missing or reversed pair of tags gives an
    // empty result.
    auto section = [](const QByteArray& file) {
        const qsizetype from = file.indexOf("<DA_DOC>"), to = file.indexOf("</DA_DOC>");
        return from < 0 || to < from ? QByteArray() : file.mid(from, to - from);
    };

    // The reference: the query as the format gives it, through a dataset.
    const QString reference = env.OutFile(QStringLiteral("reference.xml"));
    {
        // This connection uses the same database object as own, so the reference contains the
        // uncommitted changes as well.
        TClassConnectionIB c(env.Db.Database());
        // Every address in these rows has a dateoper, so current_timestamp does not come in and
        // the reference can be compared byte for byte with packages written later.
        QVERIFY(c.Execute(QStringLiteral(
            "select 'DA' TAG_,'op=\"I\"' TAG_ATTR_, s.guid guid, sa.city_id cid, sa.street_id sid, sa.house hs, "
            "sa.ind_house indhs, coalesce(sa.dateoper,current_timestamp) do_lpu from ma_addr sa, ma_sector s where "
            "s.lpunpp=45 and sa.guid=s.guid order by sa.city_id,sa.street_id,sa.house,sa.ind_house")));
        TSXmlDloWriter w(reference);
        w.WriteHeader();
        w.WriteRecordSet(*c.DataSet(), QStringLiteral("DA_DOC"));
        // The writer is finished before the file is read below, otherwise the end of the set might
        // not be there yet.
        w.FinishQuiet();
        c.Close();
    }
    const QByteArray expected = section(readAll(reference));
    // An empty reference would agree with a package without addresses. The fixture already has
    // three, and the space in "<DA " keeps the tag of the set itself out of the count.
    QVERIFY(expected.count("<DA ") >= 3);

    TClassLpu lpu;
    lpu.SetQueryVariant(1);
    lpu.SetConnection(env.Db.Database());
    // Run takes a number and loads the institution itself; WriteSectorPackage is called directly
    // here and needs it loaded. It is read through the same database object as everything else.
    QVERIFY(lpu.LoadByNpp(45));
    // With the address count beside the writing and with every count on the
    // export's own connection: the same addresses in the same order.
    for (const bool beside : {true, false}) {
        // The switch is static and so outlives the test; the first round runs with counts beside
        // the writing, the second without.
        TSideCount::SetEnabled(beside);
        TUploadSector upload(env.Db.Database(), env.Settings.get(), &env.Log);
        const QString package = env.OutFile(QStringLiteral("sectuni.xml"));
        const bool written = upload.WriteSectorPackage(package, env.OutFile(QStringLiteral("SectUni.zip")), 0, lpu);
        // It is turned on again before the first check, because a failing QVERIFY leaves the
        // function at once and the following tests would run with it off.
        TSideCount::SetEnabled(true);
        QVERIFY2(written, qPrintable(upload.LastError()));
        QCOMPARE(section(readAll(package)), expected);
        // Position and total both end at the number of addresses written, also after two passes:
        // the second pass must start its progress again and not add to the first.
        QCOMPARE(env.Log.Position, int(expected.count("<DA ")));
        QCOMPARE(env.Log.Total, int(expected.count("<DA ")));
        QCOMPARE(upload.Times().AddressCountBeside, beside && passes > 0);
        // With counts on the own connection one pass is enough, since the right way of reading is
        // known before the writing begins. Only a count that runs beside can find out too late and
        // cause the second pass.
        QCOMPARE(upload.Times().PackagePasses, beside && passes > 0 ? passes : 1);
        // The package names each set once.
        QCOMPARE(int(readAll(package).count("<DA_DOC>")), 1);
        // The log is shared by both rounds, so it holds one such line after the first and two
        // after the second. A repeated pass must not add a line of its own.
        QCOMPARE(env.Log.Text().count(QStringLiteral("Отгрузка участков. Записей - ")), beside ? 1 : 2);
    }
    // The uncommitted changes are still the export's own.
    QCOMPARE(env.Db.Database()->OwnChanges(), !pending.isEmpty());
}

// The guiless main creates no window system application; the dialogs of the export are answered by
// the scripted service instead.
QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
