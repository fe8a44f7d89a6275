// The report parameter dialog headless: the frames it shows for R1 and R2,
// the checks of OK with their boxes, the remembered folder, the replace
// question, and a whole run from OK to the written file.
//
// ZANTREL_SHOT_DIR=DIR saves a picture of the dialog there.
#include "ClassMainSettingsUnit.h"
#include "ClassReportRListUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseSelectUnit.h"
#include "FramePathUnit.h"
#include "ReportRListUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include "../ui/tst_xlsreader.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// The same guid is written out in kRows for the sector and its address. The two have to change
// together, or the R1 forms get a sector that the database does not hold.
const QString kSector = QStringLiteral("{40000000-0000-0000-0000-000000000001}");

// One block, so a single Exec call fills all the tables. The numbers come back later: wholeRun
// reads sector 12 and house 7 from the written sheet. The text goes through fromUtf8 in init, so
// the file has to stay in UTF-8.
const char* const kRows =
    "execute block as begin "
    "insert into lpu (npp,name,master) values (45,'Поликлиника 45',1); "
    "insert into city (city_id,name,sokr) values ('60000001000','Псков','г'); "
    "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул'); "
    "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
    "('{40000000-0000-0000-0000-000000000001}',45,12,'Участок 12',1,0); "
    "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
    "('{40000000-0000-0000-0000-000000000001}',45,'60000001000','0001',7,''); "
    "end";

// Looks the label up by object name at any depth in the frame. A missing label gives an empty
// string, so the comparison fails with both texts printed instead of following a null pointer.
QString labelOf(QWidget* frame)
{
    auto* l = frame->findChild<QLabel*>(QStringLiteral("LabelFrame"));
    return l ? l->text() : QString();
}
} // namespace

// The two folders and the settings live for the whole class, while the database and the dialog
// script are new for each test function and each data row. What a test leaves in the settings or
// in FOut is therefore seen by the next one, which is why the tests use different file names.
class TestReportForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void framesOfTheReports();
    void okChecks_data();
    void okChecks();
    void replaceQuestion();
    void wholeRun();
    void refusalsShowTheirBox();

private:
    // FFolder plays the program folder with its Templates, FOut takes the reports. Both are
    // declared before FSettings, so they are removed after the settings object is gone.
    QTemporaryDir FFolder;
    QTemporaryDir FOut;
    std::unique_ptr<TClassMainSettings> FSettings;
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TScriptedDialogService> FDialogs;
};

void TestReportForm::initTestCase()
{
    // QFile::copy does not create folders, so Templates has to exist first.
    QVERIFY(QDir().mkpath(FFolder.filePath(QStringLiteral("Templates"))));
    QVERIFY(QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/Templates/RList.xlsx"),
                        FFolder.filePath(QStringLiteral("Templates/RList.xlsx"))));
    // path() ends without a slash, so one is added here. The forms are not handed this object, yet
    // they read and write R1.Dir through the same settings, so it has to exist before the first
    // form.
    FSettings.reset(new TClassMainSettings(FFolder.path() + QStringLiteral("/")));
}

void TestReportForm::init()
{
    FDb.reset(new TTestDatabase);
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
    QVERIFY2(FDb->Exec(QString::fromUtf8(kRows)), qPrintable(FDb->Error()));
    // A new service starts with an empty Boxes list, which lets okChecks expect exactly one box in
    // each of its rows.
    FDialogs.reset(new TScriptedDialogService);
}

void TestReportForm::cleanup()
{
    // The forms are locals of the test functions and are gone by now, so no form is left on the
    // database when it closes.
    FDialogs.reset();
    FDb.reset();
}

void TestReportForm::framesOfTheReports()
{
    // The folder has to be set before the form is built, as the path checked below is already
    // there after the constructor.
    FSettings->SetSectionParam(QStringLiteral("Report"), QStringLiteral("R1.Dir"), FOut.path());
    // R1 gets the sector and 0 as the last argument. The frame still has to show Поликлиника 45,
    // which can only come from the sector's own row.
    TFormReportRList r1(nullptr, FDb->Database(), 1, kSector, 0);
    QCOMPARE(r1.windowTitle(), QStringLiteral("Выбор параметров"));
    QCOMPARE(labelOf(r1.FrFile), QStringLiteral("Файл"));
    QCOMPARE(labelOf(r1.FrLpu), QStringLiteral("ЛПУ"));
    QCOMPARE(labelOf(r1.FrSector), QStringLiteral("Участок"));
    QCOMPARE(labelOf(r1.FrReport), QStringLiteral("Отчет"));
    QCOMPARE(r1.FrFile->Kind(), QStringLiteral("FILESAVE"));
    QCOMPARE(r1.FrFile->Path(), QDir(FOut.path()).filePath(QStringLiteral("Список адресов участка.xlsx")));
    QVERIFY2(r1.FrLpu->findChild<QLineEdit*>()->text().startsWith(QStringLiteral("Поликлиника 45")),
             qPrintable(r1.FrLpu->findChild<QLineEdit*>()->text()));
    QVERIFY(!r1.FrSector->findChild<QLineEdit*>()->text().isEmpty());
    QVERIFY(r1.FrLpu->ReadOnly() && r1.FrSector->ReadOnly() && r1.FrReport->ReadOnly());
    // The dialog has not been shown yet, so isVisible would be false for any frame. isHidden tells
    // whether the frame itself was switched off.
    QVERIFY(!r1.FrSector->isHidden());
    QCOMPARE(r1.FrReport->Items(), (QStringList{"Список адресов участка", "Список неоптимизированных адресов"}));
    QCOMPARE(r1.FrReport->GetItemIndex(), 0);
    if (qEnvironmentVariableIsSet("ZANTREL_SHOT_DIR")) {
        r1.show();
        QTest::qWait(200);
        r1.grab().save(QDir(qEnvironmentVariable("ZANTREL_SHOT_DIR")).filePath(QStringLiteral("report_dialog.png")));
    }

    // The other way round: no sector, and 45 given directly. The list index is the report number
    // less one, so report 2 selects item 1.
    TFormReportRList r2(nullptr, FDb->Database(), 2, QString(), 45);
    QVERIFY(r2.FrSector->isHidden());
    QCOMPARE(r2.FrReport->GetItemIndex(), 1);
    QVERIFY(r2.FrLpu->findChild<QLineEdit*>()->text().startsWith(QStringLiteral("Поликлиника 45")));
    // The dialog fits the visible frames only.
    QVERIFY(r2.height() < r1.height());
    // The settings outlive this test, so the folder is emptied again for the tests that follow.
    FSettings->SetSectionParam(QStringLiteral("Report"), QStringLiteral("R1.Dir"), QString());
}

void TestReportForm::okChecks_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("sector");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("box");
    // Each row passes the checks before its own and fails at the next: no name, then a name in a
    // missing folder, then a good path without a sector. The last row works only because okChecks
    // puts r.xlsx into an existing folder.
    QTest::newRow("no file") << 1 << kSector << QString() << QStringLiteral("Не внесено имя файла!");
    QTest::newRow("no folder") << 1 << kSector << QStringLiteral("/нет/такой/папки/r.xlsx")
                               << QStringLiteral("Не найдена указанная папка для отчета!");
    QTest::newRow("r1 without sector") << 1 << QString() << QStringLiteral("r.xlsx")
                                       << QStringLiteral("Не внесен участок!");
}

void TestReportForm::okChecks()
{
    QFETCH(int, report);
    QFETCH(QString, sector);
    QFETCH(QString, file);
    QFETCH(QString, box);
    TFormReportRList form(nullptr, FDb->Database(), report, sector, 45);
    // Only a bare name is placed in FOut. The empty name and the absolute path go in as they are,
    // as filePath would turn the empty one into a folder path and is not meant for absolute ones.
    form.FrFile->SetPath(file.isEmpty() || file.startsWith(QLatin1Char('/')) ? file : FOut.filePath(file));
    QVERIFY(!form.AcceptParams());
    // Exactly one box means that checking stops at the first failure.
    QCOMPARE(FDialogs->Boxes.size(), 1);
    QCOMPARE(FDialogs->Boxes.first().Text, box);
    QCOMPARE(FDialogs->Boxes.first().Caption, QStringLiteral("Ошибка"));
}

void TestReportForm::replaceQuestion()
{
    const QString file = FOut.filePath(QStringLiteral("exists.xlsx"));
    {
        // The inner block closes the file, so its three bytes are on disk before the form looks at
        // it. Size 3 then serves as the mark of an untouched file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    TFormReportRList form(nullptr, FDb->Database(), 1, kSector, 0);
    form.FrFile->SetPath(file);
    FDialogs->Answers = {mbNo};
    QVERIFY(!form.AcceptParams());
    QCOMPARE(FDialogs->Boxes.last().Text, QStringLiteral("Файл уже существует, заменить?"));
    QCOMPARE(FDialogs->Boxes.last().Caption, QStringLiteral("Замена файла"));
    QCOMPARE(QFileInfo(file).size(), 3);
    // The folder is remembered before the question.
    QCOMPARE(QDir::fromNativeSeparators(FSettings->GetSectionParam(QStringLiteral("Report"), QStringLiteral("R1.Dir"))),
             QDir(FOut.path()).absolutePath());
    FDialogs->Answers = {mbYes};
    QVERIFY(form.AcceptParams());
    QCOMPARE(QFileInfo(file).size(), 3); // still the old file until the run
}

void TestReportForm::wholeRun()
{
    const QString file = FOut.filePath(QStringLiteral("run.xlsx"));
    TFormReportRList form(nullptr, FDb->Database(), 1, kSector, 0);
    form.FrFile->SetPath(file);
    // Execute does not return until the dialog is done, so the click is armed beforehand and comes
    // from inside its event loop. With the form as context, the timer cannot fire on a destroyed
    // form.
    QTimer::singleShot(50, &form, [&form] { form.BBOK->click(); });
    QVERIFY(form.Execute());
    QVERIFY(FDialogs->Boxes.isEmpty());
    const TXlsxBook b = ReadXlsx(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(b.Ok, qPrintable(b.Error));
    // B5 holds the sector number and E9 the house of the only address in kRows.
    QCOMPARE(b.Text("B5"), QStringLiteral("12"));
    QCOMPARE(b.Text("E9"), QStringLiteral("7"));
}

void TestReportForm::refusalsShowTheirBox()
{
    // A run refused before its work: the box after OK, no file, no run.
    QVERIFY(FDb->Exec(QStringLiteral("insert into lpu (npp,name,master) values (46,'Больница без адресов',1)")));
    const QString file = FOut.filePath(QStringLiteral("r46.xlsx"));
    TFormReportRList r2(nullptr, FDb->Database(), 2, QString(), 46);
    r2.FrFile->SetPath(file);
    QTimer::singleShot(50, &r2, [&r2] { r2.BBOK->click(); });
    // Execute is false here although OK was pressed and the parameters were accepted, so false
    // does not mean only a cancelled dialog.
    QVERIFY(!r2.Execute());
    QCOMPARE(FDialogs->Boxes.size(), 1);
    QCOMPARE(FDialogs->Boxes.first().Text, QStringLiteral("Не обнаружено ни одного адреса для данного ЛПУ!"));
    QCOMPARE(FDialogs->Boxes.first().Caption, QStringLiteral("Ошибка"));
    QVERIFY(!QFileInfo::exists(file));

    // A target that cannot be replaced: the question, then the box.
    const QString folder = FOut.filePath(QStringLiteral("folder.xlsx"));
    // A folder that bears the target's name exists as a path but cannot be replaced as a file. The
    // answer "Да" therefore leads to a second box, and the folder has to survive.
    QVERIFY(QDir().mkpath(folder));
    TFormReportRList r1(nullptr, FDb->Database(), 1, kSector, 0);
    r1.FrFile->SetPath(folder);
    // The box of the refused run above is still in the list and would spoil the count of 2.
    FDialogs->Boxes.clear();
    FDialogs->Answers = {mbYes};
    QVERIFY(!r1.AcceptParams());
    QCOMPARE(FDialogs->Boxes.size(), 2);
    QCOMPARE(FDialogs->Boxes.at(0).Text, QStringLiteral("Файл уже существует, заменить?"));
    QCOMPARE(FDialogs->Boxes.at(1).Text,
             QStringLiteral("Невозможно заменить файл:\r\n") + folder + QStringLiteral("\r\nВозможно он используется"));
    QVERIFY(QFileInfo(folder).isDir());
}

QTEST_MAIN(TestReportForm)
#include "tst_reportrlist_form.moc"
