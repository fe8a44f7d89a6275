// The menu commands of the sectors show what their operations leave: the
// boxes of the sector export in order, then its progress window when it
// stopped; the question and the result box of the clean-up.
#include "ClassMainSettingsUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "SectorCommandsUnit.h"
#include "TestDatabaseUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The sector row and the address of house 1 both carry this GUID, which makes that address an
// attached one.
const QString G1 = QStringLiteral("{10000000-0000-0000-0000-000000000001}");
// Has no row in ma_sector, so the address of house 3 filed under it belongs to no sector. That is
// the one row the clean-up has to remove.
const QString Orphan = QStringLiteral("{DEAD0000-0000-0000-0000-000000000000}");

// Everything one test needs, built afresh per test. Members are destroyed in reverse order, so
// Settings goes before the temporary directory it was given the path of.
struct TEnv {
    TTestDatabase Db;
    QTemporaryDir Program;
    std::unique_ptr<TClassMainSettings> Settings;
    TScriptedDialogService Dialogs;
    TMemoryProgressLog Log;
    // Stays false until the constructor has reached its end. Tests check it before anything else,
    // because after an early return Settings is still null.
    bool Ok = false;
    TEnv()
    {
        // The institution, doctor, department, city and street come before the rows that name
        // their keys. Of the two addresses one belongs to sector G1 and one to nobody, so a
        // correct clean-up takes the count in ma_addr from 2 to 1.
        const QStringList rows = {
            "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1)",
            "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
            "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1)",
            "insert into ma_dept (lpunpp,dept_id,name) values (45,'01','Терапия')",
            "insert into city (city_id,name,sokr) values ('60000001000','Псков','г')",
            "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул')",
            "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values ('" + G1 +
                "',45,1,'Участок 1',1,0,'11223344595','01')",
            "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateoper) values ('" + G1 +
                "',45,'60000001000','0001',1,'','2024-01-01 10:00:00')",
            "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values ('" + Orphan +
                "',45,'60000001000','0001',3,'')",
        };
        // A QVERIFY here would leave just the constructor and the test would run on, so failure is
        // passed out through Ok and the test prints Db.Error().
        if (!Db.IsValid())
            return;
        // Stops at the first statement that fails, so the later ones do not run on half-filled
        // tables.
        for (const QString& r : rows)
            if (!Db.Exec(r))
                return;
        // QFile::copy does not create missing directories, so Templates has to exist before the
        // schema is copied into it.
        QDir().mkpath(Program.filePath(QStringLiteral("Templates")));
        // The macro must expand to a string literal, since it is joined to the file name at
        // compile time.
        QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                    Program.filePath(QStringLiteral("Templates/krovex_sectors.xsd")));
        Settings = std::make_unique<TClassMainSettings>(Program.path());
        Ok = true;
    }
    // toLongLong() gives 0 for a value it cannot convert, so a check for 0 says more next to a
    // check that expects a row, as in the clean-up test.
    qint64 Count(const QString& sql) { return Db.Connection()->QueryValue(sql).toLongLong(); }
};
} // namespace

// QtTest runs each private slot as a test. They share no members: each builds its own TEnv, so
// boxes, log and answers start empty.
class TestSectorCommands : public QObject {
    Q_OBJECT
private slots:
    void exportShowsItsBoxes()
    {
        TEnv env;
        QVERIFY2(env.Ok, qPrintable(env.Db.Error()));
        const QString archive = env.Program.filePath(QStringLiteral("SectUni_045.zip"));
        // The answer is for the confirmation and the file is the archive name to choose. The
        // closing information box gets along without a scripted answer.
        env.Dialogs.Answers = {mbOK};
        env.Dialogs.Files = {archive};
        QString written;
        QVERIFY(NOperUpLoadClick(env.Db.Database(), env.Settings.get(), 45, 1, &env.Log, &written));
        QCOMPARE(written, archive);
        QVERIFY(QFileInfo::exists(archive));
        // The exact number matters: it also fails when an extra warning or error box turns up
        // between the question and the result.
        QCOMPARE(env.Dialogs.Boxes.size(), 2);
        QCOMPARE(env.Dialogs.Boxes.at(0).Kind, mkConfirmation);
        QCOMPARE(env.Dialogs.Boxes.at(1).Kind, mkInformation);
        QCOMPARE(env.Dialogs.Boxes.at(1).Caption, QStringLiteral("Операция завершена"));
        QCOMPARE(env.Dialogs.Boxes.at(1).Text, QStringLiteral("Отгрузка данных прошла успешно.\r\n") + archive);
        QCOMPARE(env.Log.ShowInfoCalls, 1); // the modeless window of the checks only
    }

    void exportRefusedOrStopped()
    {
        TEnv env;
        QVERIFY2(env.Ok, qPrintable(env.Db.Error()));
        // No institution: the warning, nothing else.
        QVERIFY(!NOperUpLoadClick(env.Db.Database(), env.Settings.get(), 0, 1, &env.Log));
        QCOMPARE(env.Dialogs.AllText(), QStringLiteral("Не выбрано ЛПУ!"));
        QCOMPARE(env.Dialogs.Boxes.at(0).Kind, mkWarning);
        QCOMPARE(env.Log.ShowInfoCalls, 0);
        // A count that fails: its box first, then the progress window with
        // the reason, shown modally and closable.
        env.Dialogs.Boxes.clear();
        // Without the view the rows stay intact but the count of address crossings cannot run. No
        // answer is scripted, because the export is expected to stop before its confirmation
        // question.
        QVERIFY(env.Db.Exec(QStringLiteral("drop view ma_cscross_v")));
        QVERIFY(!NOperUpLoadClick(env.Db.Database(), env.Settings.get(), 45, 1, &env.Log));
        QCOMPARE(env.Dialogs.AllText(), QStringLiteral("Не удалось вычислить пересечения адресов!"));
        QCOMPARE(env.Dialogs.Boxes.at(0).Caption, QStringLiteral("Ошибка"));
        QCOMPARE(env.Dialogs.Boxes.at(0).Kind, mkError);
        // The refused call above left the counter at 0, so both calls belong to this run: the
        // modeless window that a successful export shows too, and the modal one at the stop.
        QCOMPARE(env.Log.ShowInfoCalls, 2);
        QVERIFY(env.Log.LastShowModal);
        QVERIFY(env.Log.Closable);
        // The interruption closes the log, while the cause stands somewhere before it; hence an
        // exact check of the last line and a plain search for the reason.
        QCOMPARE(env.Log.Lines().last().Text, QStringLiteral("Операция прервана."));
        QVERIFY(env.Log.Text().contains(QStringLiteral("Ошибка при определении оптимизации!!!")));
    }

    void cleanupAsksAndReports()
    {
        TEnv env;
        QVERIFY2(env.Ok, qPrintable(env.Db.Error()));
        // The same query is run before and after the deletion, so the two counts can be compared
        // directly.
        const QString orphans =
            QStringLiteral("select count(*) from ma_addr where guid='") + Orphan + QStringLiteral("'");
        // No institution chosen: the warning, no question.
        QVERIFY(!NServiceCleanupClick(env.Db.Database(), 0));
        QCOMPARE(env.Dialogs.Boxes.size(), 1);
        QCOMPARE(env.Dialogs.Boxes.at(0).Text, QStringLiteral("Не выбрано ЛПУ!"));
        QCOMPARE(env.Dialogs.Boxes.at(0).Caption, QStringLiteral("Внимание"));
        QCOMPARE(env.Dialogs.Boxes.at(0).Kind, mkWarning);
        // Cancelled: nothing removed.
        env.Dialogs.Boxes.clear();
        env.Dialogs.Answers = {mbCancel};
        QVERIFY(!NServiceCleanupClick(env.Db.Database(), 45));
        QCOMPARE(env.Dialogs.Boxes.size(), 1);
        QCOMPARE(env.Dialogs.Boxes.at(0).Text,
                 QStringLiteral("Будет выполнена оптимизация участков для ЛПУ:\r\n- Очищены непривязанные к "
                                "участкам адреса\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
        QCOMPARE(env.Dialogs.Boxes.at(0).Caption, QStringLiteral("Внимание"));
        // The combined flags are cast so that both sides of QCOMPARE have the type int.
        QCOMPARE(env.Dialogs.Boxes.at(0).Buttons, int(mbOK | mbCancel));
        // The false result alone would not show that the data was left alone, so the table itself
        // is read.
        QCOMPARE(env.Count(orphans), 1);
        // Confirmed: removed and reported.
        env.Dialogs.Boxes.clear();
        env.Dialogs.Answers = {mbOK};
        QVERIFY(NServiceCleanupClick(env.Db.Database(), 45));
        QCOMPARE(env.Dialogs.Boxes.size(), 2);
        QCOMPARE(env.Dialogs.Boxes.at(1).Text, QStringLiteral("Выполнено!"));
        QCOMPARE(env.Dialogs.Boxes.at(1).Kind, mkInformation);
        QCOMPARE(env.Count(orphans), 0);
        // Two addresses were inserted and one was an orphan. The remaining 1 is the address of G1;
        // a clean-up that emptied the whole table would pass the check above but fail here.
        QCOMPARE(env.Count(QStringLiteral("select count(*) from ma_addr")), 1);
        // A failure: the error box.
        env.Dialogs.Boxes.clear();
        env.Dialogs.Answers = {mbOK};
        // Detached before the call, yet two boxes are expected: the question is still asked and
        // confirmed, and the failure comes after it.
        env.Db.Detach();
        QVERIFY(!NServiceCleanupClick(env.Db.Database(), 45));
        QCOMPARE(env.Dialogs.Boxes.size(), 2);
        QCOMPARE(env.Dialogs.Boxes.at(1).Text, QStringLiteral("Ошибка при оптимизации ЛПУ!"));
        QCOMPARE(env.Dialogs.Boxes.at(1).Caption, QStringLiteral("Ошибка"));
        QCOMPARE(env.Dialogs.Boxes.at(1).Kind, mkError);
        // Undoes the Detach() above before env is destroyed.
        QVERIFY(env.Db.Reattach());
    }
};

// Supplies main() and runs the slots. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestSectorCommands)
#include "tst_sectorcommands.moc"
