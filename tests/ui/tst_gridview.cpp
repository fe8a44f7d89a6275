// The grid view form over a real database: a directory browse that returns
// the chosen row (F9, double click, Enter), OK ignored on an empty result,
// the filter keys only while the filter is used, the run on show, the
// pending text, the "Операции" button, a failing query on show. With
// ZANTREL_GRIDVIEW_SHOT=<file.png> it also writes a picture of the form.
#include "FormGridViewUnit.h"
#include "FrameButtonMenuUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Runs the action once the form is the modal window (after its show).
void WhenModal(QWidget* form, std::function<void()> action)
{
    // The poll has to be armed before the form is shown modally: ShowModal returns only after the
    // form closes, so these ticks are how the test gets control while it is open.
    auto* timer = new QTimer(form);
    timer->setInterval(5);
    // On the heap because the ticks outlive this function. Whichever branch ends the polling
    // deletes it, and it stops the timer first.
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, form, [form, timer, action, clock] {
        if (form->isVisible() && QApplication::activeModalWidget() == form) {
            // Stopped before anything else, since the wait below and the action itself process
            // events. Another tick in there would run the action twice and read the deleted clock.
            timer->stop();
            timer->deleteLater();
            delete clock;
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                qWarning("the form is not the active window");
            action();
            // An action that did not close the form (or a failed check) must
            // not leave the test waiting.
            QTimer::singleShot(3000, form, [form] {
                // Bound to the form, so the check is dropped if the form is destroyed within the
                // three seconds.
                if (form->isVisible()) {
                    // The cast makes a QDialog a precondition for callers, although the parameter
                    // is a plain QWidget. The code -1 is neither Rejected (0) nor Accepted (1).
                    static_cast<QDialog*>(form)->done(-1);
                    QFAIL("the form stayed open");
                }
            });
        } else if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            // QFAIL marks the test as failed but returns from this lambda only, not from the test
            // function.
            QFAIL("the form was never shown modally");
        }
    });
    timer->start();
}
} // namespace

// The slots share one database table and one dialog service, while each builds its own form with
// MakeForm. No slot changes the table, so the four rows and their counts hold in whatever order
// the slots run. Modal cases arm WhenModal first and then call ShowModal.
class TestGridView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTestDatabase> FDb;
    TScriptedDialogService* FDialogs = nullptr;

    // The condition goes at the very end of the query text, so a caller picks the outcome with it:
    // "1=1" gives all four rows, "1=0" none, and an unknown column makes the query fail. The query
    // is only set here; it runs when the form is shown.
    std::unique_ptr<TFormGridView> MakeForm(const QString& where = QStringLiteral("1=1"))
    {
        auto form = std::make_unique<TFormGridView>();
        form->SetConnection(FDb->Database());
        form->setWindowTitle(QStringLiteral("Справочник врачей"));
        // The three filter lists go together by position: the first entry searches t.fam by its
        // beginning, the second t.id by equality.
        form->FrFilter->SetCaptions({QStringLiteral("По фамилии"), QStringLiteral("По коду")});
        form->FrFilter->SetFieldEntries({QStringLiteral("t.fam"), QStringLiteral("t.id")});
        form->FrFilter->SetModes({QStringLiteral("starting"), QStringLiteral("equal")});
        // Without idle fetching, the row counts checked below do not depend on timing.
        form->FrGrid->SetBackgroundFetch(false);
        form->FrGrid->SetRowColoring(true);
        form->FrGrid->SetQueryText(QStringLiteral("select t.id, t.fam, t.kval, t.colorbrush, t.colorfont_kval "
                                                  "from tgv t where ") +
                                   where);
        form->FrGrid->SetKeyFields({QStringLiteral("id")});
        // Names three of the five selected fields; the two colour fields stay in the query without
        // being listed as columns. Titles and widths follow this same order.
        form->FrGrid->SetColumns({QStringLiteral("id"), QStringLiteral("fam"), QStringLiteral("kval")});
        form->FrGrid->SetColumnTitles(
            {QStringLiteral("Код"), QStringLiteral("Фамилия"), QStringLiteral("Квалификация")});
        form->FrGrid->SetColumnWidths({60, 220, 140});
        return form;
    }

private slots:
    void initTestCase()
    {
        FDialogs = new TScriptedDialogService;
        FDb = std::make_unique<TTestDatabase>();
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        QVERIFY2(FDb->Exec("create table tgv (id integer not null primary key, fam varchar(40), kval varchar(20), "
                           "colorbrush varchar(20), colorfont_kval varchar(20))"),
                 qPrintable(FDb->Error()));
        // The cases rely on these values: one surname begins with "ИВ", two with "ПЕТРОВ", and the
        // ids run from 1, so row 2 counted from zero is id 3.
        const QList<QVariantList> rows = {{1, "ИВАНОВ", "Врач", QVariant(), QVariant()},
                                          {2, "ПЕТРОВ", "Фельдшер", "clMoneyGreen", "clRed"},
                                          {3, "СИДОРОВ", "Врач", QVariant(), QVariant()},
                                          {4, "ПЕТРОВА", "Врач", "clSkyBlue", QVariant()}};
        for (const QVariantList& r : rows)
            QVERIFY2(
                FDb->Exec("insert into tgv values (:id, :fam, :kval, :cb, :cf)", r, {"id", "fam", "kval", "cb", "cf"}),
                qPrintable(FDb->Error()));
    }

    void cleanupTestCase()
    {
        FDb.reset();
        delete FDialogs;
    }

    // Runs before each test function and each data row, so a count of boxes covers that case
    // alone.
    void init() { FDialogs->Boxes.clear(); }

    void parts()
    {
        auto form = MakeForm();
        // A fresh form is needed for the default title, because MakeForm sets its own.
        QCOMPARE(TFormGridView().windowTitle(), QStringLiteral("Просмотр справочника"));
        QCOMPARE(form->BBOK->text(), QStringLiteral("OK (F9)"));
        QCOMPARE(form->BBClose->text(), QStringLiteral("Отмена (Esc)"));
        QCOMPARE(form->BBOK->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form->BBClose->focusPolicy(), Qt::NoFocus);
        // The form is not shown in this case, so isVisible would be false for every child.
        // isHidden tells whether the panel itself was hidden.
        QVERIFY(form->PanelOper->isHidden());
        QCOMPARE(form->FrButtonOper->Caption(), QStringLiteral("Операции"));
        QVERIFY(!form->ActionOper->isEnabled());
        QVERIFY(!form->FrFilter->AdvancedAvailable());
        QCOMPARE(form->FrFilter->Grid(), form->FrGrid);
        QCOMPARE(form->FrGrid->FrameGrid->palette().color(QPalette::Base), QColor(192, 220, 192));
        QCOMPARE(form->GetConnection(), static_cast<TComponent*>(FDb->Database()));
        form->SetMode(2);
        QCOMPARE(form->Mode(), 2);
        QCOMPARE(form->Version(), QStringLiteral("1.0.0.12"));
        QCOMPARE(form->VersionDate(), QStringLiteral("11.02.2011\\10.08.2017"));
    }

    // ---- picking a row

    void pickRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F9") << "F9";
        QTest::newRow("OK button") << "button";
        QTest::newRow("double click") << "dblclick";
        QTest::newRow("Enter in the grid") << "enter";
    }

    void pickRow()
    {
        QFETCH(QString, how);
        auto form = MakeForm();
        TFormGridView* f = form.get();
        // The action only chooses the row and confirms it. The results are read after ShowModal
        // returns, which also proves that the fields stay readable once the form has closed.
        WhenModal(f, [f, how] {
            QVERIFY(f->FrGrid->HasData());
            f->FrGrid->SetCurrentRow(2);
            if (how == QLatin1String("F9")) {
                QTest::keyClick(f, Qt::Key_F9);
            } else if (how == QLatin1String("button")) {
                f->BBOK->click();
            } else if (how == QLatin1String("dblclick")) {
                auto* grid = f->FrGrid->FrameGrid;
                // visualRect is in viewport coordinates, which is why the mouse events go to the
                // viewport and not to the grid.
                const QRect r = grid->visualRect(grid->model()->index(2, 1));
                // What the system sends for a double click: press, release, double click.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                f->FrGrid->FrameGrid->setFocus();
                QTest::keyClick(f->FrGrid->FrameGrid, Qt::Key_Return);
            }
        });
        QCOMPARE(form->ShowModal(), int(QDialog::Accepted));
        QCOMPARE(form->FieldByName(QStringLiteral("id")).Value().toInt(), 3);
        QCOMPARE(form->FieldByName(QStringLiteral("fam")).AsString(), QStringLiteral("СИДОРОВ"));
        QCOMPARE(form->OperationIndex(), -1);
    }

    void pickFiltered()
    {
        // The typed text comes back into the edit; F7 filters, the row is taken.
        auto form = MakeForm();
        TFormGridView* f = form.get();
        f->FrFilter->SetPendingText(QStringLiteral("петров"));
        // A failed check inside the action leaves only the lambda, and the closing key after it is
        // never sent. Noting these two and checking them after ShowModal lets the form close
        // normally.
        bool shownAll = false, focused = false;
        WhenModal(f, [&, f] {
            shownAll = f->FrGrid->RecordCount() == 4;
            focused = f->FrFilter->EditFind->hasFocus();
            QCOMPARE(f->FrFilter->EditFind->text(), QStringLiteral("ПЕТРОВ"));
            // The filter takes the beginning of the surname, so both ПЕТРОВ and ПЕТРОВА remain: 4
            // rows become 2.
            QTest::keyClick(f, Qt::Key_F7);
            QCOMPARE(f->FrGrid->RecordCount(), 2);
            QTest::keyClick(f, Qt::Key_F9);
        });
        QCOMPARE(form->ShowModal(), int(QDialog::Accepted));
        QVERIFY(shownAll);
        QVERIFY(focused);
        QVERIFY(form->FieldByName(QStringLiteral("fam")).AsString().startsWith(QStringLiteral("ПЕТРОВ")));
    }

    // The typed letter handed to the browse stays when the next one is typed.
    void pendingTextGoesOn()
    {
        auto form = MakeForm();
        TFormGridView* f = form.get();
        f->FrFilter->SetPendingText(QStringLiteral("пет"));
        QString typed;
        WhenModal(f, [&, f] {
            QLineEdit* edit = f->FrFilter->EditFind;
            // Focus and the dropped selection may come only after further events, so both are
            // retried.
            QTRY_VERIFY(edit->hasFocus());
            // Typing replaces selected text: with "ПЕТ" still selected the edit would end up as
            // "РОВ".
            QTRY_VERIFY(!edit->hasSelectedText());
            QCOMPARE(edit->cursorPosition(), 3);
            for (const QChar c : QStringLiteral("ров")) {
                // Built by hand so that the event carries the Cyrillic letter as its text, which
                // is what a line edit inserts. The letter is sent in lower case and expected back
                // in upper case.
                QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
            }
            typed = edit->text();
            QTest::keyClick(f, Qt::Key_Escape);
        });
        form->ShowModal();
        QCOMPARE(typed, QStringLiteral("ПЕТРОВ"));
    }

    void emptyResult()
    {
        auto form = MakeForm(QStringLiteral("1=0"));
        TFormGridView* f = form.get();
        bool stayed = false;
        // Tries every way of confirming that pickRow uses, and none may close the form. Escape
        // then ends it, so the result must be Rejected.
        WhenModal(f, [&, f] {
            QVERIFY(!f->FrGrid->HasData());
            QTest::keyClick(f, Qt::Key_F9);
            f->BBOK->click();
            f->FrGrid->FrameGrid->setFocus();
            QTest::keyClick(f->FrGrid->FrameGrid, Qt::Key_Return);
            // There is no cell to ask for a rectangle, so a fixed point near the top of the
            // viewport is used.
            QTest::mouseClick(f->FrGrid->FrameGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
            QTest::mouseDClick(f->FrGrid->FrameGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
            stayed = f->isVisible();
            QTest::keyClick(f, Qt::Key_Escape);
        });
        QCOMPARE(form->ShowModal(), int(QDialog::Rejected));
        QVERIFY(stayed);
        // Without "OK needs data" an empty result may be confirmed.
        form->OkNeedsData = false;
        // WhenModal serves one showing only, so it is armed again before the second ShowModal.
        WhenModal(f, [f] { QTest::keyClick(f, Qt::Key_F9); });
        QCOMPARE(form->ShowModal(), int(QDialog::Accepted));
    }

    void queryFailsOnShow()
    {
        auto form = MakeForm(QStringLiteral("t.nosuch = 1"));
        TFormGridView* f = form.get();
        bool stayed = false;
        WhenModal(f, [&, f] {
            QTest::keyClick(f, Qt::Key_F9); // ignored: no data
            stayed = f->isVisible();
            f->BBClose->click();
        });
        QCOMPARE(form->ShowModal(), int(QDialog::Rejected));
        QVERIFY(stayed);
        // Exactly one box: the failing query is reported once, and the ignored F9 adds none.
        QCOMPARE(FDialogs->Boxes.size(), 1);
        // The grid frame's own box: an empty filter is not to blame.
        QVERIFY(FDialogs->Boxes.first().Text.startsWith(QStringLiteral("Ошибка при открытии набора!")));
    }

    // ---- filter keys, run on show

    void filterKeys()
    {
        auto form = MakeForm();
        form->show();
        // A widget reports focus only in the active window, so the focus check below needs this
        // and the wait.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(form->FrGrid->RecordCount(), 4); // the query ran on show
        QVERIFY(form->FrFilter->EditFind->hasFocus());
        QVERIFY(form->RunOnShow);

        // Setting the text does not filter yet; F7 applies it, and only ИВАНОВ is left.
        form->FrFilter->SetSearchText(QStringLiteral("ИВ"));
        QTest::keyClick(form->FrGrid->FrameGrid, Qt::Key_F7); // window-wide
        QCOMPARE(form->FrGrid->RecordCount(), 1);
        QTest::keyClick(form->FrGrid->FrameGrid, Qt::Key_F6);
        QCOMPARE(form->FrGrid->RecordCount(), 4);
        QCOMPARE(form->FrFilter->EditFind->text(), QString());
        QTest::keyClick(form->FrGrid->FrameGrid, Qt::Key_F8); // two fields: the list opens
        QVERIFY(form->FrFilter->CBFind->view()->isVisible());
        // Closed so that the open list does not take the keys that follow.
        form->FrFilter->CBFind->hidePopup();

        // With the filter hidden F7, F6 and F8 do nothing.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SetFilterVisible(false);
        QVERIFY(!form->FilterUsed());
        QVERIFY(form->FrFilter->isHidden());
        // The text is set so that a key that still worked would show: F7 would cut the 4 rows to
        // 1, and F6 would empty the edit.
        form->FrFilter->SetSearchText(QStringLiteral("ИВ"));
        form->FrGrid->FrameGrid->setFocus();
        QTest::keyClick(form->FrGrid->FrameGrid, Qt::Key_F7);
        QCOMPARE(form->FrGrid->RecordCount(), 4);
        QCOMPARE(form->FrGrid->WhereFilter(), QString());
        QTest::keyClick(form->FrGrid->FrameGrid, Qt::Key_F6);
        QCOMPARE(form->FrFilter->EditFind->text(), QStringLiteral("ИВ"));
        form->hide();

        // Shown again without the filter: the grid runs keeping its row.
        form->FrGrid->SetCurrentRow(3);
        form->show();
        QCOMPARE(form->FrGrid->RecordCount(), 4);
        QCOMPARE(form->FieldByName(QStringLiteral("id")).Value().toInt(), 4);
        form->hide();

        // A descendant may skip one run.
        form->FrGrid->CloseQuery();
        form->RunOnShow = false;
        form->show();
        QVERIFY(!form->FrGrid->HasData());
        // The flag skips a single show and is set back by it, so the next one runs the query
        // again.
        QVERIFY(form->RunOnShow);
        form->hide();
    }

    // ---- operations

    void operations()
    {
        auto form = MakeForm();
        TFormGridView* f = form.get();
        form->SetOperations({QStringLiteral("Добавить"), QStringLiteral("Удалить")});
        QVERIFY(!form->PanelOper->isHidden());
        QVERIFY(form->ActionOper->isEnabled());
        // Items count from zero, so 1 is "Удалить". Choosing it closes the form as accepted, and
        // only OperationIndex tells it from a plain OK.
        WhenModal(f, [f] { f->FrButtonOper->ChooseItem(1); });
        QCOMPARE(form->ShowModal(), int(QDialog::Accepted));
        QCOMPARE(form->OperationIndex(), 1);
        // OK afterwards resets the index.
        WhenModal(f, [f] { QTest::keyClick(f, Qt::Key_F9); });
        QCOMPARE(form->ShowModal(), int(QDialog::Accepted));
        QCOMPARE(form->OperationIndex(), -1);
    }

    // ---- a picture of the form

    void screenshot()
    {
        const QString shot = qEnvironmentVariable("ZANTREL_GRIDVIEW_SHOT");
        // Skipped and not failed, so an ordinary run without the variable still passes.
        if (shot.isEmpty())
            QSKIP("ZANTREL_GRIDVIEW_SHOT is not set");
        auto form = MakeForm();
        form->resize(640, 300);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->FrGrid->ClickTitle(1, false);
        form->FrGrid->ClickTitle(1, false); // descending
        // The true adds this column to the sort instead of replacing it, hence the two marks
        // expected below.
        form->FrGrid->ClickTitle(2, true); // then by qualification
        form->FrGrid->SetCurrentRow(0);
        QCOMPARE(form->FrGrid->SortMarks().size(), 2);
        QTest::qWait(50);
        // The picture format follows from the file name's suffix.
        QVERIFY(form->grab().save(shot));
    }
};

// The form and its widgets need a QApplication, which this macro creates; the guiless one would
// not do.
QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
