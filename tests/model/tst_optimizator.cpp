// Sector consistency checks: the register findings, the overlap and deleted
// address counts, a failing count, and the clean-up of orphan address rows.
#include "ClassLpuUnit.h"
#include "ClassSectorOptimizatorUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QtTest>

namespace {
// Exercises the sector checks and the address clean-up, each test on a TTestDatabase of its own. A
// test fills the tables through baseRows, sector and address, connects a TClassSectorOptimizator,
// usually selects institution 45 with LoadByNpp, and then runs a check. Results are read back from
// the object afterwards: messages from Errors, the user text from LastFailure, the underlying
// error from LastError. The connection has to be set before the institution is loaded. The
// scripted dialog service is there so that an empty Boxes list can show that the object opened no
// message box itself.
const QString G1 = QStringLiteral("{10000000-0000-0000-0000-000000000001}");
const QString G2 = QStringLiteral("{10000000-0000-0000-0000-000000000002}");
const QString G3 = QStringLiteral("{10000000-0000-0000-0000-000000000003}");
const QString G9 = QStringLiteral("{90000000-0000-0000-0000-000000000009}"); // institution 46
// No test inserts a sector row with this guid, so an address carrying it has no sector to belong
// to.
const QString Orphan = QStringLiteral("{DEAD0000-0000-0000-0000-000000000000}");

// Institution 45 with a doctor and a department, institution 46 with a
// department "02"; the settlement 60000001000 with two streets.
bool baseRows(TTestDatabase& db)
{
    // Order matters little here, but the contents do: doctor 11223344595 and department 01 exist
    // for 45 alone, department 02 for 46 alone, and street 0002 has a deletion date. The findings
    // and the deleted count are derived from these differences, so changing a row shifts the
    // expected values of several tests.
    const QStringList rows = {
        "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1)",
        "insert into lpu (npp,name,ogrn,master) values (46,'Больница 46','1026000000002',0)",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
        "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1)",
        "insert into ma_dept (lpunpp,dept_id,name) values (45,'01','Терапия')",
        "insert into ma_dept (lpunpp,dept_id,name) values (46,'02','Хирургия')",
        "insert into city (city_id,name,sokr) values ('60000001000','Псков','г')",
        "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул')",
        "insert into street (city_id,street_id,name,sokr,datedel) values "
        "('60000001000','0002','Мира','ул','2020-01-01')",
    };
    // Stops at the first failing insert, so that db.Error(), which the callers print, still
    // describes that insert.
    for (const QString& r : rows)
        if (!db.Exec(r))
            return false;
    return true;
}

// Inserts one sector of fixed type 1. The doctor and department are QVariant so that a test can
// bind a database null (QVariant()) as well as an empty text, two cases the register check must
// treat alike. The atp value separates sectors that may share addresses: 0 and 1 are used here.
bool sector(TTestDatabase& db, const QString& guid, int lpu, int number, int atp, const QVariant& doctor,
            const QVariant& dept)
{
    // The values and the parameter names are two parallel lists matched by position, so a new
    // column needs an entry in both, at the same place.
    return db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) "
                                  "values (:g,:l,:n,:nm,1,:a,:d,:p)"),
                   {guid, lpu, number, QStringLiteral("Участок %1").arg(number), atp, doctor, dept},
                   {"g", "l", "n", "nm", "a", "d", "p"});
}

// Inserts one address row without looking for its sector, which is what lets the clean-up tests
// create orphans. House 0 stands for the whole street, and street "0000" with house 0 for the
// whole settlement.
bool address(TTestDatabase& db, const QString& guid, int lpu, const QString& city, const QString& street, int house,
             const QString& index = QString())
{
    return db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                  "values (:g,:l,:c,:s,:h,:i)"),
                   {guid, lpu, city, street, house, index}, {"g", "l", "c", "s", "h", "i"});
}

qint64 count(TTestDatabase& db, const QString& sql)
{
    return db.Connection()->QueryValue(sql).toLongLong();
}
} // namespace

class TestOptimizator : public QObject {
    Q_OBJECT
private slots:
    void registerFindings_data();
    void registerFindings();
    void noInstitution();
    void failedCountIsCritical();
    void overlapAndDeletedCounts();
    void failedViewCountsTellWhy();
    void cleanupRemovesOnlyOrphans();
    void cleanupFailureRollsBack();
};

// Each row describes the doctor and department of the second sector and the exact messages they
// must produce, in order. An unbound value yields its "not bound" message alone (C2 or C3) and not
// the "missing from the register" one (C4 or C5) as well. Doctor and department are judged
// independently, so one sector can raise C2 and C5 together.
void TestOptimizator::registerFindings_data()
{
    QTest::addColumn<QVariant>("doctor");
    QTest::addColumn<QVariant>("dept");
    QTest::addColumn<QStringList>("expected");
    const QString ss = QStringLiteral("11223344595");
    QTest::newRow("all bound and present") << QVariant(ss) << QVariant(QStringLiteral("01")) << QStringList();
    QTest::newRow("doctor null") << QVariant() << QVariant(QStringLiteral("01"))
                                 << QStringList{"[DD].[C2].[Не все участки имеют привязку к врачам.]"};
    QTest::newRow("doctor empty text") << QVariant(QString("")) << QVariant(QStringLiteral("01"))
                                       << QStringList{"[DD].[C2].[Не все участки имеют привязку к врачам.]"};
    QTest::newRow("department empty") << QVariant(ss) << QVariant(QString(""))
                                      << QStringList{"[DD].[C3].[Не все участки имеют привязку к подразделениям.]"};
    QTest::newRow("doctor not in register")
        << QVariant(QStringLiteral("12345678901")) << QVariant(QStringLiteral("01"))
        << QStringList{"[DD].[C4].[Привязанный к участку СНИЛС отсутствует в реестре врачей.]"};
    // "02" exists, but only for institution 46.
    QTest::newRow("department of another institution")
        << QVariant(ss) << QVariant(QStringLiteral("02"))
        << QStringList{"[DD].[C5].[Привязанный к участку код подразд-я отсутствует в реестре подразд-ий.]"};
    QTest::newRow("unbound doctor, foreign department")
        << QVariant() << QVariant(QStringLiteral("02"))
        << QStringList{"[DD].[C2].[Не все участки имеют привязку к врачам.]",
                       "[DD].[C5].[Привязанный к участку код подразд-я отсутствует в реестре подразд-ий.]"};
}

void TestOptimizator::registerFindings()
{
    QFETCH(QVariant, doctor);
    QFETCH(QVariant, dept);
    QFETCH(QStringList, expected);
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY2(baseRows(db), qPrintable(db.Error()));
    // The first sector is correctly bound in every data row, so whatever is reported must come
    // from the second one.
    QVERIFY2(sector(db, G1, 45, 1, 0, QStringLiteral("11223344595"), QStringLiteral("01")), qPrintable(db.Error()));
    QVERIFY2(sector(db, G2, 45, 2, 0, doctor, dept), qPrintable(db.Error()));
    // A broken sector of another institution does not count.
    QVERIFY2(sector(db, G9, 46, 1, 0, QVariant(), QVariant()), qPrintable(db.Error()));

    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    QVERIFY(opt.Lpu()->LoadByNpp(45));
    // The return value and the message list must agree: true goes with an empty list, false with
    // at least one finding.
    QCOMPARE(opt.CheckRegisters(), expected.isEmpty());
    QCOMPARE(opt.Errors().Messages, expected);
    QVERIFY(dialogs.Boxes.isEmpty());
    // Each finding names the sectors concerned: the second one only.
    QCOMPARE(opt.ConcernedSectors().size(), expected.size());
    for (const QString& line : opt.ConcernedSectors()) {
        // The blank after the number is part of the match: "№1 " would not be found in "№10 ", so
        // the test tells the sector numbers apart exactly.
        QVERIFY2(line.contains(QStringLiteral(" Участки: ")) && line.contains(QStringLiteral("№2 ")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("№1 ")), qPrintable(line));
    }
    // A second run starts from an empty list.
    opt.CheckRegisters();
    QCOMPARE(opt.Errors().Messages, expected);
}

// Leaves out LoadByNpp. The register check must then stop at C1 without adding further findings,
// and both counts must return -1, which a caller can tell from a true count of 0.
void TestOptimizator::noInstitution()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    QVERIFY(!opt.CheckRegisters());
    QCOMPARE(opt.Errors().Messages, QStringList{"[DD].[C1].[Не указан код ЛПУ.]"});
    QVERIFY(dialogs.Boxes.isEmpty());
    // The counts fail with the message their caller shows; no box of their own.
    QCOMPARE(opt.CrossingCount(), -1);
    QCOMPARE(opt.LastFailure(), QStringLiteral("Не удалось вычислить пересечения адресов!"));
    QCOMPARE(opt.DeletedCount(), -1);
    // Replaces the text left by CrossingCount: LastFailure describes the latest failed call and
    // does not collect earlier ones.
    QCOMPARE(opt.LastFailure(), QStringLiteral("Не удалось вычислить удаленные н.п.\\улицы!"));
    QVERIFY(dialogs.Boxes.isEmpty());
}

// A check whose query fails must be reported as a failure and not pass as "nothing found". The one
// sector is correctly bound, so C6 is the sole message expected, and it has to carry the
// database's own text, recognised by the table name.
void TestOptimizator::failedCountIsCritical()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY2(baseRows(db), qPrintable(db.Error()));
    QVERIFY2(sector(db, G1, 45, 1, 0, QStringLiteral("11223344595"), QStringLiteral("01")), qPrintable(db.Error()));
    // The department check cannot run: its table is gone.
    QVERIFY2(db.Exec(QStringLiteral("drop table ma_dept")), qPrintable(db.Error()));
    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    QVERIFY(opt.Lpu()->LoadByNpp(45));
    QVERIFY(!opt.CheckRegisters());
    QCOMPARE(opt.Errors().Count(), 1);
    const QString m = opt.Errors().Messages.at(0);
    QVERIFY2(m.startsWith(QStringLiteral("[DD].[C6].[Не удалось выполнить проверку (подразделения участков")),
             qPrintable(m));
    QVERIFY2(m.contains(QStringLiteral("MA_DEPT"), Qt::CaseInsensitive), qPrintable(m));
    QVERIFY(!opt.LastError().isEmpty());
    QVERIFY(dialogs.Boxes.isEmpty());
}

// Adds addresses step by step and recounts after each step, so that each expected number can be
// traced to the row just inserted.
void TestOptimizator::overlapAndDeletedCounts()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY2(baseRows(db), qPrintable(db.Error()));
    const QString city = QStringLiteral("60000001000");
    QVERIFY(sector(db, G1, 45, 1, 0, "11223344595", "01"));
    QVERIFY(sector(db, G2, 45, 2, 0, "11223344595", "01"));
    QVERIFY(sector(db, G3, 45, 3, 1, "11223344595", "01")); // children: may share
    QVERIFY(sector(db, G9, 46, 1, 0, QVariant(), QVariant()));
    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    QVERIFY(opt.Lpu()->LoadByNpp(45));
    // Sectors without addresses give 0, not the -1 of a failure.
    QCOMPARE(opt.CrossingCount(), 0);
    QCOMPARE(opt.DeletedCount(), 0);

    // Two adult sectors: the same house, and a house on a street the other holds whole.
    QVERIFY(address(db, G1, 45, city, "0001", 12));
    QVERIFY(address(db, G2, 45, city, "0001", 12));
    QVERIFY(address(db, G3, 45, city, "0001", 12));
    // Three sectors now hold house 12, yet there is one pair: G3 has atp 1 and is compared with
    // neither G1 nor G2.
    QCOMPARE(opt.CrossingCount(), 1);
    // G1 now holds both house 12 and the whole street. These two do not form a pair, because they
    // belong to the same sector; the new pair is with G2.
    QVERIFY(address(db, G1, 45, city, "0001", 0));
    // Pairs: house 12 in G1 and G2; G2's house 12 on G1's whole street.
    QCOMPARE(opt.CrossingCount(), 2);
    // The same overlap in institution 46 is not counted for 45.
    QVERIFY(address(db, G9, 46, city, "0001", 0));
    QCOMPARE(opt.CrossingCount(), 2);

    // Addresses on a deleted street and on a settlement missing from the directory.
    QVERIFY(address(db, G3, 45, city, "0002", 5));
    QCOMPARE(opt.DeletedCount(), 1);
    QVERIFY(address(db, G3, 45, QStringLiteral("60000002000"), "0000", 0));
    QCOMPARE(opt.DeletedCount(), 2);
    QVERIFY(address(db, G9, 46, QStringLiteral("60000002000"), "0000", 0));
    QCOMPARE(opt.DeletedCount(), 2);
    QVERIFY(dialogs.Boxes.isEmpty());
    // The counts change nothing.
    QCOMPARE(count(db, "select count(*) from ma_addr"), 8);
}

// Both counts read a database view, so dropping the views makes each fail. The second error must
// name its own view, which proves that LastError was renewed and is not left over from the first
// count.
void TestOptimizator::failedViewCountsTellWhy()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY2(baseRows(db), qPrintable(db.Error()));
    QVERIFY2(db.Exec(QStringLiteral("drop view ma_cscross_v")), qPrintable(db.Error()));
    QVERIFY2(db.Exec(QStringLiteral("drop view ma_csdel_v")), qPrintable(db.Error()));
    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    QVERIFY(opt.Lpu()->LoadByNpp(45));
    QCOMPARE(opt.CrossingCount(), -1);
    QVERIFY(!opt.LastError().isEmpty());
    QCOMPARE(opt.LastFailure(), QStringLiteral("Не удалось вычислить пересечения адресов!"));
    QCOMPARE(opt.DeletedCount(), -1);
    QVERIFY2(opt.LastError().contains(QStringLiteral("MA_CSDEL_V")), qPrintable(opt.LastError()));
    QCOMPARE(opt.LastFailure(), QStringLiteral("Не удалось вычислить удаленные н.п.\\улицы!"));
    QVERIFY(dialogs.Boxes.isEmpty());
    // A count that works again clears the failure.
    QVERIFY(db.Exec(QStringLiteral("create view ma_csdel_v (lpunpp) as select lpunpp from ma_sector")));
    QCOMPARE(opt.DeletedCount(), 0);
    QVERIFY(opt.LastFailure().isEmpty());
}

void TestOptimizator::cleanupRemovesOnlyOrphans()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY2(baseRows(db), qPrintable(db.Error()));
    const QString city = QStringLiteral("60000001000");
    QVERIFY(sector(db, G1, 45, 1, 0, "11223344595", "01"));
    QVERIFY(sector(db, G9, 46, 1, 0, QVariant(), QVariant()));
    QVERIFY(address(db, G1, 45, city, "0001", 1));
    QVERIFY(address(db, G9, 46, city, "0001", 2));
    // Orphans of both institutions: the sector row is gone.
    QVERIFY(address(db, Orphan, 45, city, "0001", 3));
    QVERIFY(address(db, Orphan, 46, city, "0001", 4, QStringLiteral("А")));

    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    // No institution is loaded beforehand, and none is needed: the clean-up covers the orphans of
    // 45 and 46 in one call, giving 2 deleted rows.
    QVERIFY(opt.CleanupOrphanAddresses());
    QCOMPARE(opt.DeletedRows(), 2);
    // The question and the result box are the command's (screens tests).
    QVERIFY(dialogs.Boxes.isEmpty());
    QCOMPARE(TClassSectorOptimizator::CleanupConfirmText(),
             QStringLiteral("Будет выполнена оптимизация участков для ЛПУ:\r\n- Очищены "
                            "непривязанные к участкам адреса\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
    // Committed: another attachment sees it.
    db.Detach();
    QVERIFY(db.Reattach());
    QCOMPARE(count(db, "select count(*) from ma_addr"), 2);
    // The total alone would also be 2 if the wrong rows had gone; this confirms that the two
    // survivors belong to existing sectors.
    QCOMPARE(count(db, "select count(*) from ma_addr where guid in ('" + G1 + "','" + G9 + "')"), 2);

    // Nothing left to remove: still done.
    TClassSectorOptimizator again;
    again.SetConnection(db.Database());
    // Zero deleted rows is a success, so the return value must not be derived from the row count.
    QVERIFY(again.CleanupOrphanAddresses());
    QCOMPARE(again.DeletedRows(), 0);
    QVERIFY(again.LastFailure().isEmpty());
}

void TestOptimizator::cleanupFailureRollsBack()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY2(baseRows(db), qPrintable(db.Error()));
    QVERIFY(address(db, Orphan, 45, "60000001000", "0001", 3));
    TScriptedDialogService dialogs;
    TClassSectorOptimizator opt;
    opt.SetConnection(db.Database());
    // Detaching after SetConnection leaves the object with a connection that no longer works, so
    // the clean-up has to fail at run time.
    db.Detach();
    QVERIFY(!opt.CleanupOrphanAddresses());
    QCOMPARE(opt.LastFailure(), QStringLiteral("Ошибка при оптимизации ЛПУ!"));
    QVERIFY(!opt.LastError().isEmpty());
    QVERIFY(dialogs.Boxes.isEmpty());
    QCOMPARE(opt.DeletedRows(), 0);
    QVERIFY(db.Reattach());
    // The orphan inserted before the failure must still be there, matching the 0 reported by
    // DeletedRows.
    QCOMPARE(count(db, "select count(*) from ma_addr"), 1);
}

QTEST_GUILESS_MAIN(TestOptimizator)
#include "tst_optimizator.moc"
