// The application merge window headless: the staging table made on show,
// a package staged by "Выбрать", the count label, the options taken by
// "Начать загрузку", the staging table dropped on close.
#include "ApplExportUnit.h"
#include "ApplMergeUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FormApplUnionUnit.h"
#include "FormInfoViewUnit.h"
#include "ModalDriverUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One installation of the program: its own database, program folder and settings. Members are
// destroyed in reverse order, so Settings goes before the folder it was opened on.
struct TSide {
    TTestDatabase Db;
    QTemporaryDir Program;
    std::unique_ptr<TClassMainSettings> Settings;
    bool Ok = false;
    TSide()
    {
        // On this early return Ok stays false and Settings stays null, so a test must check Ok
        // before it uses Settings. The sector has the same guid on both sides.
        if (!Db.IsValid() || !Program.isValid() ||
            !Db.Exec("insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1)") ||
            !Db.Exec("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
                     "('{10000000-0000-0000-0000-000000000001}',45,1,'Участок 1',1,0)"))
            return;
        // QFile::copy does not create folders, so Templates has to exist before the schema is
        // copied into it.
        QDir().mkpath(Program.filePath(QStringLiteral("Templates")));
        Ok = QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_appl.xsd"),
                         Program.filePath(QStringLiteral("Templates/krovex_appl.xsd")));
        Settings = std::make_unique<TClassMainSettings>(Program.path());
    }
    int Count(const QString& sql) { return Db.Connection()->QueryValue(sql).toInt(); }
};

// Asks Firebird's own catalogue, which stores unquoted names in upper case, so the name is written
// that way. The result is 1 while the table exists and 0 once it is dropped.
int stagingTables(TTestDatabase& db)
{
    return db.Connection()
        ->QueryValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name='TMP_MA_APPL'"))
        .toInt();
}
} // namespace

class TestApplUnion : public QObject {
    Q_OBJECT
private slots:
    void stageAndLoad();
};

// Export and load share one test because the window needs a real archive: "from" writes it, and
// "to" stages and loads it.
void TestApplUnion::stageAndLoad()
{
    TSide from, to;
    QVERIFY(from.Ok && to.Ok);
    // arg replaces every %1 at once, so the second row gets a guid ending in 2, policy number 22
    // and surname ФАМ2. The guid keeps its length only while i has one digit.
    for (int i = 1; i <= 2; ++i)
        QVERIFY(from.Db.Exec(QStringLiteral("insert into ma_appl (guid,lpunpp,rtype,vpolis,npolis,fam,im,w,dr,n_at,"
                                            "d_at,sectype_id,idsect) values ('{A0000000-0000-0000-0000-00000000000%1}',"
                                            "45,1,3,'%1%1','ФАМ%1','ИМЯ',1,'1980-01-02','%1','2026-12-29',1,1)")
                                 .arg(i)));
    TScriptedDialogService dialogs;
    TClassLpu lpu;
    lpu.SetQueryVariant(1);
    lpu.SetConnection(from.Db.Database());
    QVERIFY(lpu.LoadByNpp(45));
    const QString archive = from.Program.filePath(QStringLiteral("ApplUni_045_261230.zip"));
    {
        TMemoryProgressLog log;
        TApplExport x(from.Db.Database(), from.Settings.get(), &log);
        // Pins the export to 30.12.2026, the day that stands in the archive name as 261230.
        x.Today = QDate(2026, 12, 30);
        dialogs.Answers = {mbOK};
        dialogs.Files = {archive};
        QVERIFY2(x.ExportApplications(lpu, aemMerge), qPrintable(x.Message().Text));
    }
    // Drops what the export showed, so that the counts below cover the window's own boxes.
    dialogs.Boxes.clear();
    {
        // The form lives in this block so that it is gone before the last check on the staging
        // table.
        TFormApplUnion form;
        form.Settings = to.Settings.get();
        form.SetConnection(to.Db.Database());
        QVERIFY(form.LoadLpu(45));
        form.show();
        QCOMPARE(stagingTables(to.Db), 1);
        QCOMPARE(form.windowTitle(), QStringLiteral("Слияние заявлений для ЛПУ: Поликлиника 45"));
        QVERIFY(form.CBReplaceGuid->isChecked());
        QVERIFY(!form.CBReplacePolicy->isChecked() && !form.CBReplacePerson->isChecked());
        // Nothing staged: the warning, nothing loaded.
        form.BitBtnStartClick();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.first().Text, QStringLiteral("Не выбрано ни одного заявления для загрузки!"));
        QCOMPARE(dialogs.Boxes.first().Caption, QStringLiteral("Нет данных"));
        // The file just exported is now the scripted choice for opening.
        dialogs.Files = {archive};
        form.SBLoadXMLFileClick();
        QCOMPARE(form.LabelCount->text(), QStringLiteral("Загружено записей во временную таблицу из файла слияния: 2"));
        QVERIFY(form.EditXMLFile->text().endsWith(QStringLiteral("ApplUni_045_261230.zip")));
        // The summary window comes up modally; the clerk closes it.
        bool summaryShown = false;
        // The handler has to be in place before the click, which does not return until the modal
        // summary is closed.
        WhenModal<TFormInfoView>([&summaryShown](TFormInfoView* info) {
            summaryShown = true;
            info->close();
        });
        form.BitBtnStartClick();
        QVERIFY(summaryShown);
        // The two rows can only have come from the archive, as "to" started without applications.
        QCOMPARE(to.Count(QStringLiteral("select count(*) from ma_appl where status=0 and lpunpp=45")), 2);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(stagingTables(to.Db), 0);
}

QTEST_MAIN(TestApplUnion)
#include "tst_applunion.moc"
