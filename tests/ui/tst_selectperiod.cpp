// Period selection: the period of every tab, the line under the tabs, the
// OK checks, the open end, the kinds shown, and the selection frame.
#include "FormSelectPeriodUnit.h"
#include "ModalDriverUnit.h"
#include "ScreenShotUnit.h"
#include "ScriptedServicesUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

// Drives the period form and the selection frame through their own widgets and action methods and
// checks the dates, texts and dialog result that come out. A scripted dialog service is created
// ahead of the form or frame in every test and records message boxes in Boxes, so a refusal can be
// read back. Tests that open the form modally register a WhenModal callback first, because the
// opening call does not return until the dialog closes.
class TestSelectPeriod : public QObject {
    Q_OBJECT
private slots:
    // A row gives a tab index, the date the form is preset with, and the inclusive first and last
    // day expected after OK.
    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QDate>("preset");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("year") << 0 << QDate(2024, 5, 17) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        // This row and the next sit on either side of the half-year boundary: 1 July falls in the
        // second half, 30 June still in the first.
        QTest::newRow("second half") << 1 << QDate(2024, 7, 1) << QDate(2024, 7, 1) << QDate(2024, 12, 31);
        QTest::newRow("first half") << 1 << QDate(2024, 6, 30) << QDate(2024, 1, 1) << QDate(2024, 6, 30);
        QTest::newRow("quarter") << 2 << QDate(2024, 5, 17) << QDate(2024, 4, 1) << QDate(2024, 6, 30);
        QTest::newRow("february leap") << 3 << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("months") << 4 << QDate(2023, 11, 3) << QDate(2023, 11, 1) << QDate(2023, 11, 30);
        // Weeks run from Monday to Sunday. 9 June 2024 is a Sunday, so its week began on 3 June;
        // counting from Sunday would give 9 to 15 June instead.
        QTest::newRow("week of a sunday") << 5 << QDate(2024, 6, 9) << QDate(2024, 6, 3) << QDate(2024, 6, 9);
        QTest::newRow("week of a monday") << 5 << QDate(2024, 6, 3) << QDate(2024, 6, 3) << QDate(2024, 6, 9);
        QTest::newRow("day") << 6 << QDate(2024, 6, 9) << QDate(2024, 6, 9) << QDate(2024, 6, 9);
        QTest::newRow("free") << 7 << QDate(2024, 6, 9) << QDate(2024, 6, 9) << QDate(2024, 6, 9);
    }
    void tabs()
    {
        QFETCH(int, tab);
        QFETCH(QDate, preset);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        TScriptedDialogService dialogs;
        TFormSelectPeriod form;
        // SetDates takes the end first and the start second. With a null end the selected tab
        // works the period out from the start alone.
        form.SetDates(QDate(), preset);
        // The tab changes after the preset, so the row passes only if the period follows the tab.
        form.PCMode->setCurrentIndex(tab);
        form.ActionOkExecute();
        QCOMPARE(form.Start, start);
        QCOMPARE(form.End, end);
        // The exclusive end is the day after the last day: 31.12.2024 gives 01.01.2025.
        QCOMPARE(form.EndExclusive, end.addDays(1));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.LabelPeriod->text(), QStringLiteral("Выбран период: с ") + start.toString("dd.MM.yyyy") +
                                               QStringLiteral(" по ") + end.toString("dd.MM.yyyy"));
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

    void monthRangeBackwardsRefused()
    {
        TScriptedDialogService dialogs;
        TFormSelectPeriod form;
        form.PCMode->setCurrentIndex(4);
        form.FrMonthDiapBeg->SetYear(2024);
        // Part index 2 lies after index 0 of the same year, so this range starts later than it
        // ends.
        form.FrMonthDiapBeg->SetPartIndex(2);
        form.FrMonthDiapEnd->SetYear(2024);
        form.FrMonthDiapEnd->SetPartIndex(0);
        // The label reports the wrong order as soon as the parts change, before OK. Its text has
        // no exclamation mark, while the box below has one.
        QCOMPARE(form.LabelPeriod->text(), QStringLiteral("Дата начала больше даты окончания"));
        QCOMPARE(form.LabelPeriod->palette().color(QPalette::WindowText), QColor(Qt::red));
        form.ActionOkExecute();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Дата начала больше даты окончания!"));
        QVERIFY(form.result() != QDialog::Accepted);
        form.ActionHelpExecute();
        // Help goes through the same dialog service, so it is the second recorded box, at index 1.
        QCOMPARE(dialogs.Boxes.at(1).Text, TFormSelectPeriod::HelpText());
    }

    void kindsAndOpenEnd()
    {
        TScriptedDialogService dialogs;
        TFormSelectPeriod form;
        form.SetKinds(QStringLiteral("mpc"));
        // The letters "mpc" leave tabs 3, 4 and 6 visible, and the first of them becomes current.
        QCOMPARE(form.PCMode->currentIndex(), 3);
        QVERIFY(!form.PCMode->isTabVisible(0));
        QVERIFY(form.PCMode->isTabVisible(4) && form.PCMode->isTabVisible(6));
        // Upper case here and lower case in SetKinds name the same tab, so case does not matter.
        form.SetInitialKind(QStringLiteral("C"));
        QCOMPARE(form.PCMode->currentIndex(), 6);
        form.SetInitialKind(QStringLiteral("Y")); // hidden: the first visible tab
        QCOMPARE(form.PCMode->currentIndex(), 3);

        // End first, start second: the preset runs from 1 February to 30 April 2024.
        form.SetDates(QDate(2024, 4, 30), QDate(2024, 2, 1));
        form.PCMode->setCurrentIndex(4);
        form.SetOpenEnd(QStringLiteral("31.12.2099"));
        form.show();
        form.SetOpenEndTicked(true, false);
        Shot(&form, QStringLiteral("period"));
        // While the open end is ticked the end month cannot be edited, and End comes from the
        // SetOpenEnd text, not from the month frame.
        QVERIFY(!form.FrMonthDiapEnd->CBYearPart->isEnabled());
        QCOMPARE(form.CBUnlimitDE->palette().color(QPalette::WindowText), QColor(Qt::red));
        form.ActionOkExecute();
        QCOMPARE(form.Start, QDate(2024, 2, 1));
        QCOMPARE(form.End, QDate(2099, 12, 31));
        form.SetOpenEndTicked(false, true);
        QVERIFY(form.FrMonthDiapEnd->CBYearPart->isEnabled());
        // End changes on unticking, without another OK. The preset 30 April does not return:
        // February 2024 gives the 29th.
        QCOMPARE(form.End, QDate(2024, 2, 29)); // the end preset from the start again
    }

    void runPeriodDialog()
    {
        TScriptedDialogService dialogs;
        // The strings carry values both ways: start presets the form and is overwritten on OK. On
        // the quarter tab 15.03.2024 becomes 01.01.2024 to 31.03.2024.
        QString start = QStringLiteral("15.03.2024"), end, exclusive;
        WhenModal<TFormSelectPeriod>([](TFormSelectPeriod* f) {
            f->PCMode->setCurrentIndex(2);
            f->ActionOkExecute();
        });
        QVERIFY(RunPeriodDialog(QStringLiteral("yhqm"), start, end, exclusive));
        QCOMPARE(start, QStringLiteral("01.01.2024"));
        QCOMPARE(end, QStringLiteral("31.03.2024"));
        QCOMPARE(exclusive, QStringLiteral("01.04.2024"));
        // A rejected dialog returns false and leaves the caller's start as the first run set it.
        WhenModal<TFormSelectPeriod>([](TFormSelectPeriod* f) { f->reject(); });
        QVERIFY(!RunPeriodDialog(QStringLiteral("yhqm"), start, end, exclusive));
        QCOMPARE(start, QStringLiteral("01.01.2024"));
    }

    void selectionFrame()
    {
        TScriptedDialogService dialogs;
        QWidget owner;
        TFrameSelectDatePeriod frame(&owner);
        QCOMPARE(frame.LabelCaption(), QStringLiteral("Период:"));
        QVERIFY(frame.IsEmpty());
        QCOMPARE(frame.GetStartText(), QString());
        // SetPeriod also takes the end before the start, so this is 1 to 31 January.
        frame.SetPeriod(QDate(2024, 1, 31), QDate(2024, 1, 1));
        QCOMPARE(frame.EditFrame->text(), QStringLiteral("с 01.01.2024 по 31.01.2024"));
        QCOMPARE(frame.GetEndExclusiveText(), QStringLiteral("01.02.2024"));
        frame.SetPeriod(QDate(2024, 1, 1), QDate(2024, 2, 1)); // start after end: ignored
        QCOMPARE(frame.GetStartText(), QStringLiteral("01.01.2024"));
        // A null end makes a one-day period, shown as a single date without "с" and "по".
        frame.SetPeriod(QDate(), QDate(2024, 3, 8));
        QCOMPARE(frame.EditFrame->text(), QStringLiteral("08.03.2024"));
        frame.Clear();
        QVERIFY(frame.IsEmpty());
        QCOMPARE(frame.EditFrame->text(), QString());

        // A birth date: kind "C" only, one date shown.
        frame.Kinds = QStringLiteral("C");
        frame.SingleDate = true;
        frame.SetPeriod(QDate(), QDate(1970, 5, 1));
        owner.show();
        int visibleTabs = 0;
        // The callback runs inside SelectFromDirectory, while visibleTabs is still in scope, so
        // capturing by reference is valid.
        WhenModal<TFormSelectPeriod>([&](TFormSelectPeriod* f) {
            for (int i = 0; i < f->PCMode->count(); ++i)
                visibleTabs += f->PCMode->isTabVisible(i) ? 1 : 0;
            QCOMPARE(f->DEDay->date(), QDate(1970, 5, 1));
            f->DEDay->setDate(QDate(1971, 6, 2));
            f->ActionOkExecute();
        });
        QVERIFY(frame.SelectFromDirectory());
        QCOMPARE(visibleTabs, 1);
        QCOMPARE(frame.EditFrame->text(), QStringLiteral("02.06.1971"));
        // With SingleDate set, the chosen day becomes both ends of the period.
        QCOMPARE(frame.Start, frame.End);
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSelectPeriod)
#include "tst_selectperiod.moc"
