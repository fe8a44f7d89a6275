// The merge window headless: the staged sectors appear with their marks and
// colours, Space / Enter / the button switch a mark, the load empties the
// lower table, closing drops the staging tables.
#include "../fixtures/merge/MergeFixture.h"

#include "ClassMainSettingsUnit.h"
#include "FormInfoViewUnit.h"
#include "FormSectUnionUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "GridModelUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "SectorMergeUnit.h"
#include "UploadSectorUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace merge_fixture;

namespace {
int rowOf(TFrameEhGrid4DS* grid, const QString& guid)
{
    for (int r = 0; r < grid->RecordCount(); ++r) {
        grid->SetCurrentRow(r);
        if (grid->FieldByName(QStringLiteral("guid")).AsString() == guid)
            return r;
    }
    return -1;
}

QString cell(TFrameEhGrid4DS* grid, const QString& guid, const QString& column)
{
    const int r = rowOf(grid, guid);
    return r < 0 ? QString() : grid->Model()->data(grid->Model()->index(r, grid->FindColumn(column))).toString();
}

QColor background(TFrameEhGrid4DS* grid, const QString& guid)
{
    const int r = rowOf(grid, guid);
    return grid->Model()->data(grid->Model()->index(r, 0), Qt::BackgroundRole).value<QColor>();
}

int stagingTables(TTestDatabase& db)
{
    TClassConnectionIB c(db.Database());
    int n = -1;
    if (c.Execute(
            QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'TMP_MA_'"))) {
        c.DataSet()->First();
        n = c.DataSet()->Field(0).AsInteger();
    }
    c.Close();
    c.Commit();
    return n;
}
} // namespace

class TestSectUnion : public QObject {
    Q_OBJECT
private slots:
    void stagedSectorsAndSwitching()
    {
        QTemporaryDir dir;
        TTestDatabase from, to;
        QVERIFY2(from.IsValid() && to.IsValid(), qPrintable(from.Error() + to.Error()));
        QString error;
        QVERIFY2(fillSending(from, error) && fillReceiving(to, error), qPrintable(error));
        QDir().mkpath(dir.filePath(QStringLiteral("prog/Templates")));
        QVERIFY(QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"),
                            dir.filePath(QStringLiteral("prog/Templates/krovex_sectors.xsd"))));
        TClassMainSettings settings(dir.filePath(QStringLiteral("prog")));
        TScriptedDialogService dialogs;

        // The sending workstation's merge package, made by the sector export.
        const QString archive = dir.filePath(QStringLiteral("SectUni_045_240305.zip"));
        {
            dialogs.Answers = {mbOK};
            dialogs.Files = {archive};
            TMemoryProgressLog log;
            TUploadSector upload(from.Database(), &settings, &log);
            upload.Today = QDate(2024, 3, 5);
            QVERIFY2(upload.Run(45, usmMerge), qPrintable(upload.LastError()));
            dialogs.Boxes.clear();
        }

        auto form = std::make_unique<TFormSectUnion>();
        form->SetConnection(to.Database());
        QVERIFY(form->LoadLpu(45));
        form->show();
        QVERIFY(form->StagingReady());
        QCOMPARE(form->windowTitle(), QStringLiteral("Слияние участков для ЛПУ: Поликлиника №1"));
        QCOMPARE(form->FrGridBase->RecordCount(), 3);
        QCOMPARE(form->FrGridXml->RecordCount(), 0);
        QCOMPARE(form->FrGridXml->ColumnTitles().first(), QStringLiteral("Загрузить"));
        QCOMPARE(form->LabelHint->text(),
                 TFormSectUnion::HintText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Switching with nothing staged does nothing.
        form->FrGridXmlFrameGridDblClick();
        QCOMPARE(dialogs.Boxes.size(), 0);

        // "Выбрать": the archive through the open-file dialog.
        dialogs.Files = {archive};
        QTest::mouseClick(form->SBLoadXMLFile, Qt::LeftButton);
        QCOMPARE(dialogs.Boxes.size(), 0);
        QCOMPARE(form->EditXMLFile->text(), archive);
        TFrameEhGrid4DS* g = form->FrGridXml;
        QCOMPARE(g->RecordCount(), 4);
        QCOMPARE(cell(g, S1, QStringLiteral("sload")), QStringLiteral("Да"));
        QCOMPARE(cell(g, S1, QStringLiteral("toguidname")), QStringLiteral("БУДЕТ СКОПИРОВАН В УЧАСТОК \"Первый\""));
        QCOMPARE(cell(g, S1, QStringLiteral("houses")), QStringLiteral("3"));
        QCOMPARE(background(g, S1), QColor(192, 220, 192));
        QCOMPARE(cell(g, S4, QStringLiteral("sload")), QStringLiteral("Нет"));
        QCOMPARE(background(g, S4), QColor(255, 0, 0));
        const int r3 = rowOf(g, S3);
        QCOMPARE(g->Model()->data(g->Model()->index(r3, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));

        // Space switches the current row off, Enter on again.
        g->SetCurrentRow(rowOf(g, S1));
        g->FrameGrid->setFocus();
        QTest::keyClick(g->FrameGrid, Qt::Key_Space);
        QCOMPARE(cell(g, S1, QStringLiteral("sload")), QStringLiteral("Нет"));
        QCOMPARE(cell(g, S1, QStringLiteral("toguidname")), QStringLiteral("Не будет загружен"));
        QVERIFY(!background(g, S1).isValid());
        g->SetCurrentRow(rowOf(g, S1));
        QTest::keyClick(g->FrameGrid, Qt::Key_Return);
        QCOMPARE(cell(g, S1, QStringLiteral("sload")), QStringLiteral("Да"));
        QCOMPARE(g->SelectedCount(), 0);
        // The button on the name conflict: refused.
        g->SetCurrentRow(rowOf(g, S4));
        QTest::mouseClick(form->BitBtnToggle, Qt::LeftButton);
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.first().Caption, QStringLiteral("Недопустимая операция"));
        // Two marked rows switch together.
        g->ClearSelection();
        g->SetRowSelected(rowOf(g, S2), true);
        g->SetRowSelected(rowOf(g, S3), true);
        form->FrGridXmlFrameGridDblClick();
        QCOMPARE(cell(g, S2, QStringLiteral("sload")), QStringLiteral("Нет"));
        QCOMPARE(cell(g, S3, QStringLiteral("sload")), QStringLiteral("Нет"));

        if (const QByteArray shot = qgetenv("SECTUNION_SCREENSHOT"); !shot.isEmpty())
            form->grab().save(QString::fromLocal8Bit(shot));

        // Only S1 loads; the closing lines are shown modally until closed.
        bool summaryShown = false;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // The progress window of the load, once it shows the closing lines.
            auto* w = qobject_cast<TFormInfoView*>(QApplication::activeModalWidget());
            if (w && w->ShowInfoCalls > 0 && w->IsClosable() && w->close()) {
                summaryShown = true;
                closer.stop();
            }
        });
        closer.start();
        QTest::mouseClick(form->BitBtnStart, Qt::LeftButton);
        closer.stop();
        QVERIFY(summaryShown);
        QCOMPARE(form->Merge()->Summary().Updated, 1);
        QCOMPARE(form->Merge()->Summary().Addresses, 2);
        QCOMPARE(form->Merge()->Summary().Sectors, 0);
        QCOMPARE(g->RecordCount(), 0);
        QVERIFY(form->EditXMLFile->text().isEmpty());
        QCOMPARE(cell(form->FrGridBase, X, QStringLiteral("houses")), QStringLiteral("3"));

        // Closing drops the staging tables.
        QCOMPARE(stagingTables(to), 4);
        QTest::mouseClick(form->BBClose, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(stagingTables(to), 0);
    }

    void noInstitution()
    {
        TScriptedDialogService dialogs;
        QCOMPARE(RunSectUnion(nullptr, nullptr, 0), -1);
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.first().Text, QStringLiteral("Не выбрано ЛПУ!"));
        QCOMPARE(dialogs.Boxes.first().Caption, QStringLiteral("Внимание"));
    }
};

QTEST_MAIN(TestSectUnion)
#include "tst_sectunion.moc"
