// The main window: the environment checks at construction, the caption, the
// menu commands and the choice of the institution.
#include "FbDatabaseUnit.h"
#include "FormMainUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestFormMain : public QObject {
    Q_OBJECT
private slots:
    void checksAndCaption()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TFormMain w(dir.path());
        QCOMPARE(w.windowTitle(), QStringLiteral("Зантрел. v1.9.0.6 от 06.09.2019 [Zantrel]"));
        // This test's executable is not named "zantrel": the name check refuses it.
        QVERIFY(w.Settings()->StartFailed);
        QCOMPARE(dialogs.Boxes.size(), 1);
        QVERIFY(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Обнаружено расхождение в именах! ")));
        QCOMPARE(dialogs.Boxes[0].Kind, mkError);
    }
    void chooseInstitution()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        db.Exec(QStringLiteral("insert into lpu (npp, name, master) values (5, 'Поликлиника', 0)"));
        db.Exec(QStringLiteral("insert into lpu (npp, name, master) values (7, 'Районная больница', 1)"));
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TFormMain w(dir.path());
        w.SetDatabase(db.Database());
        auto* info = w.findChild<QLabel*>(QStringLiteral("LabelInfo"));
        QVERIFY(info);
        QVERIFY(info->text().contains(QStringLiteral("ЛПУ не выбрано")));
        QVERIFY(info->text().contains(QStringLiteral("ЛПУ - 2")));
        for (const char* name : {"NChooseLpu", "NUploadUnion", "NUploadFoms", "NUploadDoct", "NOperLoad", "NServiceLoad", "NExit"})
            QVERIFY2(w.findChild<QAction*>(QString::fromLatin1(name)), name);
        // The fund holder is listed first; the second item is the clinic.
        dialogs.ListIndexes = {1};
        dialogs.Answers = {mbOK};
        w.findChild<QAction*>(QStringLiteral("NChooseLpu"))->trigger();
        QCOMPARE(w.Settings()->GetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.lpu")), QStringLiteral("5"));
        QVERIFY(info->text().contains(QStringLiteral("ЛПУ: [5] Поликлиника")));
        // An export without sectors is refused with a message and changes nothing.
        const int before = dialogs.Boxes.size();
        w.findChild<QAction*>(QStringLiteral("NUploadUnion"))->trigger();
        QVERIFY(dialogs.Boxes.size() > before);
    }
};

QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
