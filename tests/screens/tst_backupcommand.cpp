// The backup command of the main window's menu and the backup reminder:
// a failing backup shows its box and leaves the database connected, the
// reminder asks only when due and asks before anything is done, a run it
// started writes the date, the menu command does not.
#include "BackupCommandUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// True only when every byte was written; a short write counts as a failure. The folder must exist,
// since QFile does not create it.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened gives an empty array, so comparing with non-empty content also
// proves that the file is there.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test builds its own folder, settings and scripted dialogs, so the tests share no state and
// can run in any order.
class TestBackupCommand : public QObject {
    Q_OBJECT
private slots:
    void failureShowsItsBox()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && db.Exec(QStringLiteral("insert into dbset (name,val_str) values "
                                                        "('DBGUID','{ABCDEF01-2345-6789-ABCD-EF0123456789}')")),
                 qPrintable(db.Error()));
        QTemporaryDir prog;
        TClassMainSettings settings(prog.path());
        TScriptedDialogService dialogs;
        const QString file = prog.filePath(QStringLiteral("BackUp/zantrel.gbk"));
        // Puts a non-empty folder where a file named zantrel.gbk.tmp would go, and a folder like
        // that cannot be deleted as a file. The same call creates BackUp, which the next line
        // needs.
        QVERIFY(QDir().mkpath(file + QStringLiteral(".tmp/blocked")));
        QVERIFY(writeFile(file, "old backup"));
        QString error;
        // Starts as true so that the check for false proves the call wrote it.
        bool mustClose = true;
        QVERIFY(!BackupDatabase(db.Database(), &settings, error, &mustClose));
        QVERIFY(!mustClose);
        QCOMPARE(error, QStringLiteral("[BR].[C4].[Не удалось удалить старый файл gbk.]"));
        QCOMPARE(dialogs.Boxes.size(), 1);
        // The box repeats the returned error after a fixed first line, so the caller and the user
        // get the same text.
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Возникли ошибки при резервировании:\r\n") + error);
        QCOMPARE(dialogs.Boxes.at(0).Caption, QStringLiteral("Ошибка"));
        // The failed run must leave the previous backup as it was.
        QCOMPARE(readFile(file), QByteArray("old backup"));
        QVERIFY(db.Database()->Connected());

        // The reminder's run shows the same box and keeps the date.
        settings.SetParam(QStringLiteral("BackUpLast"), QStringLiteral("01.01.2000"));
        // Accepts the reminder's question, so that the run goes on into the same blocked backup.
        dialogs.Answers = {mbOK};
        QCOMPARE(RemindBackup(db.Database(), &settings, &mustClose, QDate(2026, 12, 30)), rrFailed);
        // One box from the first call, then the reminder's question and the error box of its run,
        // which is therefore at index 2.
        QCOMPARE(dialogs.Boxes.size(), 3);
        QCOMPARE(dialogs.Boxes.at(2).Text, dialogs.Boxes.at(0).Text);
        QCOMPARE(settings.GetParam(QStringLiteral("BackUpLast")), QStringLiteral("01.01.2000"));
    }

    // The day here must equal the one passed to RemindBackup in the test, because the stored dates
    // are counted back from it.
    void reminder_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("asks");
        const QDate today(2026, 12, 30);
        // The limit is strict: with a period of 45 a backup of 15.11.2026 is not yet due on
        // 30.12.2026, while one of 14.11.2026 is.
        QTest::newRow("45 days ago") << "45" << today.addDays(-45).toString("dd.MM.yyyy") << false;
        QTest::newRow("46 days ago") << "45" << today.addDays(-46).toString("dd.MM.yyyy") << true;
        // An empty period counts as 45 days, whereas 0 switches the reminder off even if there has
        // never been a backup.
        QTest::newRow("absent period, 46 days") << "" << today.addDays(-46).toString("dd.MM.yyyy") << true;
        QTest::newRow("off") << "0"
                             << "01.01.2000" << false;
        QTest::newRow("off, never backed up") << "0"
                                              << "" << false;
        // A date that cannot be read is treated like a missing one: the reminder asks.
        QTest::newRow("garbled date") << "45"
                                      << "3x.12.20" << true;
        QTest::newRow("never backed up") << "10"
                                         << "" << true;
        QTest::newRow("10 days") << "10" << today.addDays(-10).toString("dd.MM.yyyy") << false;
    }
    void reminder()
    {
        QFETCH(QString, days);
        QFETCH(QString, last);
        QFETCH(bool, asks);
        QTemporaryDir prog;
        TClassMainSettings settings(prog.path());
        settings.SetParam(QStringLiteral("BackUpDays"), days);
        settings.SetParam(QStringLiteral("BackUpLast"), last);
        TScriptedDialogService dialogs;
        // Declines whenever a question comes, so no row of the table gets as far as a backup.
        dialogs.DefaultAnswer = mbCancel;
        // The null database shows that the question comes before any work on the database: each
        // row ends either as not due or as declined.
        const TRemindResult r = RemindBackup(nullptr, &settings, nullptr, QDate(2026, 12, 30));
        QCOMPARE(dialogs.Boxes.size(), asks ? 1 : 0);
        QCOMPARE(r == rrDeclined, asks);
        if (asks) {
            // The text names the period in effect, so the row with the empty setting has to show
            // 45.
            const QString period = days.isEmpty() ? QStringLiteral("45") : days;
            QCOMPARE(dialogs.Boxes.at(0).Text,
                     QStringLiteral("Обнаружено, что с момента последнего\r\nсохранения копии и упаковки БД прошло\r\n"
                                    "более ") +
                         period +
                         QStringLiteral(" дней (можно выставить в настройках).\r\nРекомендуется выполнить "
                                        "резервирование и упаковку.\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
            QCOMPARE(dialogs.Boxes.at(0).Caption, QStringLiteral("Выбор"));
        }
        // Neither declining nor skipping the question may change the stored date, even a garbled
        // one.
        QCOMPARE(settings.GetParam(QStringLiteral("BackUpLast")), last);
    }

    void reminderRunWritesTheDate()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && db.Exec(QStringLiteral("insert into dbset (name,val_str) values "
                                                        "('DBGUID','{ABCDEF01-2345-6789-ABCD-EF0123456789}')")),
                 qPrintable(db.Error()));
        QTemporaryDir prog;
        TClassMainSettings settings(prog.path());
        TScriptedDialogService dialogs;
        // One OK for the question; the run itself needs no scripted answer to succeed.
        dialogs.Answers = {mbOK};
        QCOMPARE(RemindBackup(db.Database(), &settings, nullptr, QDate(2026, 12, 30)), rrDone);
        QCOMPARE(settings.GetParam(QStringLiteral("BackUpLast")), QStringLiteral("30.12.2026"));
        QVERIFY(QFileInfo::exists(prog.filePath(QStringLiteral("BackUp/zantrel.gbk"))));
        // The menu command does not touch the date.
        settings.SetParam(QStringLiteral("BackUpLast"), QStringLiteral("01.01.2026"));
        QString error;
        QVERIFY2(BackupDatabase(db.Database(), &settings, error), qPrintable(error));
        // The stored value differs from the 30.12.2026 of the run above, so a date written by the
        // menu command would show up here.
        QCOMPARE(settings.GetParam(QStringLiteral("BackUpLast")), QStringLiteral("01.01.2026"));
    }
};

QTEST_MAIN(TestBackupCommand)
#include "tst_backupcommand.moc"
