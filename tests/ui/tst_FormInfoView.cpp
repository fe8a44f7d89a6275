// The progress and log window: lines, their fonts and colours, the gauge
// rule, the closable and not-closable modes and the clipboard menu.
#include "FormInfoViewUnit.h"
#include "ScriptedServicesUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {
// Reads the lines as the text document holds them, one block per line. Compared with LogTexts, it
// shows whether the visible text and the window's own list are still in step.
QStringList BlockTexts(TFormInfoView& v)
{
    QStringList out;
    for (QTextBlock b = v.RichEditInfo->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    // An empty QTextDocument still has one empty block, which would look like a log with one empty
    // line. It is discarded only if the log list is empty too, so a real empty line is kept.
    if (out.size() == 1 && out.first().isEmpty() && v.Lines().isEmpty())
        out.clear();
    return out;
}

// The other half of the comparison: the texts from the window's own list of lines.
QStringList LogTexts(const TFormInfoView& v)
{
    QStringList out;
    for (const TLogLine& l : v.Lines())
        out << l.Text;
    return out;
}

// Gives the format of the first character of a line. The index must name an existing line that has
// text.
QTextCharFormat BlockFormat(TFormInfoView& v, int index)
{
    const QTextBlock b = v.RichEditInfo->document()->findBlockByNumber(index);
    QTextCursor c(b);
    // charFormat() describes the character before the cursor, so one step to the right makes it
    // the first character of the block.
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat();
}

// Runs fn once the modal window is up.
void WhenModal(std::function<void(QWidget*)> fn)
{
    // fn is captured by value because WhenModal has returned long before the timer fires.
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        // The timer can fire before the window is up. In that case another one is queued, and so
        // on until a modal window is active.
        if (!w) {
            WhenModal(fn);
            return;
        }
        fn(w);
    });
}
} // namespace

// All tests but two work on the shared FView; constructionAndNames and
// pendingEventsRunAfterChanges build their own window because they look at its defaults.
class TestFormInfoView : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and before each data row, so lines, gauge and
    // mode cannot leak from one case into the next.
    void init()
    {
        delete FView;
        FView = new TFormInfoView;
        // Keeps changes to the log from running queued events in the middle of a test. The default
        // is on, and pendingEventsRunAfterChanges tests that on its own window.
        FView->SetProcessMessages(false);
    }
    // init removes the previous window, so just the last one is left to delete once all tests are
    // done.
    void cleanupTestCase() { delete FView; }

    void constructionAndNames();
    void linesKeepFontAndColour();
    void replaceAndDeleteLines_data();
    void replaceAndDeleteLines();
    void lineBreaksStayInOneLine();
    void gaugeRule_data();
    void gaugeRule();
    void gaugeHiddenChangesNothing();
    void progressAndResultModes();
    void notClosableRefusesEverything();
    void closableKeys_data();
    void closableKeys();
    void copyMenu();
    void pendingEventsRunAfterChanges();

private:
    // Starts as null so that the first delete in init has no effect.
    TFormInfoView* FView = nullptr;
};

void TestFormInfoView::constructionAndNames()
{
    TScriptedDialogService dialogs;
    TFormInfoView v;
    QCOMPARE(v.windowTitle(), QStringLiteral("Информация"));
    QCOMPARE(v.Version(), QStringLiteral("1.0.0.12"));
    QCOMPARE(v.VersionDate(), QStringLiteral("27.08.2018\\27.08.2018"));
    // The children are looked up by object name, so renaming one is a visible change. The name is
    // passed as the failure message to show which one is missing.
    for (const char* name :
         {"RichEditInfo", "PanelGauge", "GaugeInfo", "PanelOK", "PanelClose", "BBOk", "BBCancel", "PMInfo"})
        QVERIFY2(v.findChild<QObject*>(QLatin1String(name)), name);
    QCOMPARE(v.BBOk->text(), QStringLiteral("OK (F9)"));
    QCOMPARE(v.BBCancel->text(), QStringLiteral("Отмена (Esc)"));
    QVERIFY(v.RichEditInfo->isReadOnly());
    QVERIFY(!v.GaugeShown());
    QVERIFY(v.OkShown() && v.CloseShown());
    QVERIFY(v.IsClosable());
    // A registered class shows no "missing version" box when shown.
    v.show();
    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY(v.ClassInfoText().contains(QStringLiteral("Класс Формы: TFormInfoView\r\nВерсия класса: 1.0.0.12")));
}

// The first line is added with its text alone and so shows the defaults: size 8, normal weight,
// black. The other two pass size, style and colour, and their styles combine as flags.
void TestFormInfoView::linesKeepFontAndColour()
{
    FView->AddLine(QStringLiteral("Проверка версии...OK"));
    FView->AddLine(QStringLiteral("Ошибка подключения"), 10, fsBold, clRed);
    FView->AddLine(QStringLiteral("Примечание"), 12, fsItalic | fsUnderline, clGreen);
    QCOMPARE(BlockTexts(*FView), LogTexts(*FView));
    QCOMPARE(FView->Lines().size(), 3);

    QTextCharFormat f0 = BlockFormat(*FView, 0);
    QCOMPARE(f0.fontPointSize(), 8.0);
    QCOMPARE(f0.fontWeight(), int(QFont::Normal));
    QCOMPARE(f0.foreground().color(), QColor(0, 0, 0));

    QTextCharFormat f1 = BlockFormat(*FView, 1);
    QCOMPARE(f1.fontPointSize(), 10.0);
    QCOMPARE(f1.fontWeight(), int(QFont::Bold));
    QCOMPARE(f1.foreground().color(), QColor(255, 0, 0));

    QTextCharFormat f2 = BlockFormat(*FView, 2);
    QCOMPARE(f2.fontPointSize(), 12.0);
    QVERIFY(f2.fontItalic());
    QVERIFY(f2.fontUnderline());
    // clGreen is the dark green with 0x80, not Qt's full green of 255.
    QCOMPARE(f2.foreground().color(), QColor(0, 0x80, 0));
}

void TestFormInfoView::replaceAndDeleteLines_data()
{
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QStringList>("expected");
    // ops: a=add, r<i>=replace at i (r- = last), d<i>=delete at i (d- = last)
    QTest::newRow("replace last") << "a:A a:B r-:B..OK" << QStringList{"A", "B..OK"};
    QTest::newRow("replace last of one") << "a:A r-:A..OK" << QStringList{"A..OK"};
    // With no line to replace, the text is added, so callers need not check for an empty log
    // first.
    QTest::newRow("replace on empty adds") << "r-:X" << QStringList{"X"};
    QTest::newRow("replace first") << "a:A a:B a:C r0:Z" << QStringList{"Z", "B", "C"};
    QTest::newRow("replace middle") << "a:A a:B a:C r1:Z" << QStringList{"A", "Z", "C"};
    // An index past the end means the last line: with two lines, 9 replaces the one at index 1.
    QTest::newRow("replace beyond = last") << "a:A a:B r9:Z" << QStringList{"A", "Z"};
    QTest::newRow("delete last") << "a:A a:B d-:" << QStringList{"A"};
    QTest::newRow("delete first") << "a:A a:B a:C d0:" << QStringList{"B", "C"};
    QTest::newRow("delete middle") << "a:A a:B a:C d1:" << QStringList{"A", "C"};
    // The second delete meets an empty log and must do nothing; adding afterwards works as usual.
    QTest::newRow("delete all then add") << "a:A d-: d-: a:B" << QStringList{"B"};
    // The usual pattern of a long operation: a step is announced, then the same line is replaced
    // with its outcome before the next step is added.
    QTest::newRow("step lines") << "a:S1 r-:S1OK a:S2 r-:S2OK a:S3" << QStringList{"S1OK", "S2OK", "S3"};
}

// Plays a small script of operations. They are separated by spaces, so the texts in the table must
// not contain any.
void TestFormInfoView::replaceAndDeleteLines()
{
    QFETCH(QString, ops);
    QFETCH(QStringList, expected);
    for (const QString& op : ops.split(QLatin1Char(' '))) {
        const QString code = op.section(QLatin1Char(':'), 0, 0);
        const QString text = op.section(QLatin1Char(':'), 1);
        // "r1:Z" gives code "r1" and index 1; "r-" and "d-" give -1, which stands for the last
        // line.
        const int idx = code.size() > 1 && code.at(1) != QLatin1Char('-') ? code.mid(1).toInt() : -1;
        if (code == QLatin1String("a"))
            FView->AddLine(text);
        else if (code.startsWith(QLatin1Char('r')))
            FView->ReplaceLine(text, idx, fsBold, clBlue, 9);
        else
            FView->DeleteLine(idx);
    }
    // Both sides are checked, as a change to the document alone or to the list alone would go
    // unnoticed otherwise.
    QCOMPARE(LogTexts(*FView), expected);
    QCOMPARE(BlockTexts(*FView), expected);
    // A replaced line carries the new attributes.
    if (ops.contains(QLatin1String("r-")) && !expected.isEmpty()) {
        const QTextCharFormat f = BlockFormat(*FView, expected.size() - 1);
        // In this table only replaced lines contain OK, so the check is skipped where the last
        // line was added plainly, as S3 is in the step-lines row.
        if (expected.last().contains(QLatin1String("OK"))) {
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
            QCOMPARE(f.fontPointSize(), 9.0);
            QCOMPARE(f.foreground().color(), QColor(0, 0, 255));
        }
    }
}

// Line indexes count log entries, not rows on screen. If the break made a second block, later
// indexes would be off by one and DeleteLine(0) would leave half a message behind.
void TestFormInfoView::lineBreaksStayInOneLine()
{
    FView->AddLine(QStringLiteral("Не удалось подключиться к базе данных!!!\r\nВозможно приложение уже запущено"));
    FView->AddLine(QStringLiteral("Последняя"));
    QCOMPARE(FView->RichEditInfo->document()->blockCount(), 2);
    FView->DeleteLine(0);
    QCOMPARE(BlockTexts(*FView), QStringList{QStringLiteral("Последняя")});
    QVERIFY(FView->RichEditInfo->toPlainText().contains(QStringLiteral("Последняя")));
}

// lastPos is the position at which the gauge last moved below the total. The gauge moves once at
// least 1% has been gained since then, and the percentage is cut, not rounded: 6 of 7 is 85.7 and
// shows 85.
void TestFormInfoView::gaugeRule_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("stepSize");
    QTest::addColumn<int>("gauge");
    QTest::addColumn<int>("lastPos");
    QTest::newRow("total 0: nothing") << 0 << 5 << 1 << 0 << 0;
    QTest::newRow("7 steps, 6 done") << 7 << 6 << 1 << 85 << 6;
    // Reaching the total sets 100 straight away and leaves lastPos at the previous move, here 6.
    QTest::newRow("7 steps, all done") << 7 << 7 << 1 << 100 << 6;
    QTest::newRow("past total") << 7 << 9 << 1 << 100 << 6;
    QTest::newRow("1000, 4 steps of 1: under 1%") << 1000 << 4 << 1 << 0 << 0;
    QTest::newRow("300, 2 steps of 1: under 1%") << 300 << 2 << 1 << 0 << 0;
    // One percent of 300 is 3, so the gauge moves at position 3. Positions 4 and 5 are less than
    // 1% further, so the value stays 1 and lastPos 3.
    QTest::newRow("300, 5 steps of 1") << 300 << 5 << 1 << 1 << 3;
    // A step is worth half a percent, so the gauge moves at every second one. Measuring from the
    // last move keeps the halves from being lost: 100 steps give 50.
    QTest::newRow("200 steps: half way is 50%") << 200 << 100 << 1 << 50 << 100;
    QTest::newRow("1000, 3 steps of 20") << 1000 << 3 << 20 << 6 << 60;
    QTest::newRow("one step to the end") << 50 << 1 << 50 << 100 << 0;
}

void TestFormInfoView::gaugeRule()
{
    QFETCH(int, total);
    QFETCH(int, steps);
    QFETCH(int, stepSize);
    QFETCH(int, gauge);
    QFETCH(int, lastPos);
    FView->ProgressMode(total, 0);
    QVERIFY(FView->GaugeShown());
    QCOMPARE(FView->GaugeValue(), 0);
    for (int i = 0; i < steps; ++i)
        FView->IncProgress(stepSize);
    QCOMPARE(FView->GaugeValue(), gauge);
    QCOMPARE(FView->LastGaugePosition(), lastPos);
    // Position counts all steps, including those that do not move the gauge and those past the
    // total: 9 in the "past total" row.
    QCOMPARE(FView->Position, steps * stepSize);
}

// The gauge must keep its value while hidden. 20 more steps on a total of 10 would push it to 100
// if they were shown.
void TestFormInfoView::gaugeHiddenChangesNothing()
{
    FView->ProgressMode(10, 0);
    FView->IncProgress();
    QCOMPARE(FView->GaugeValue(), 10);
    FView->ResultMode(false);
    FView->IncProgress(20);
    QCOMPARE(FView->GaugeValue(), 10);
    // InitProgress starts again at 0.
    FView->ProgressMode(4, 0);
    QCOMPARE(FView->GaugeValue(), 0);
    FView->ActionIncProgress();
    // The parameterless action makes one step, and 1 of 4 is 25%.
    QCOMPARE(FView->GaugeValue(), 25);
}

// Goes through the life of one window: running, finished with OK, finished without it, closed, and
// opened again as a plain one. ShowProgress returns at once although the window is modal, so the
// caller can go on with its work.
void TestFormInfoView::progressAndResultModes()
{
    FView->ShowProgress(7, 1.5);
    QVERIFY(FView->isVisible());
    QVERIFY(FView->GaugeShown());
    QVERIFY(!FView->OkShown());
    QVERIFY(!FView->CloseShown());
    QVERIFY(!FView->IsClosable());
    QCOMPARE(FView->width(), 960); // 640 * 1.5
    QCOMPARE(FView->windowModality(), Qt::ApplicationModal);
    // Other windows take no input while the operation runs.
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(FView));
    FView->ResultMode(true);
    QVERIFY(!FView->GaugeShown());
    QVERIFY(FView->OkShown());
    QVERIFY(FView->CloseShown());
    // The mode can be switched on an open window; only the OK strip follows the flag, the close
    // strip stays.
    FView->ResultMode(false);
    QVERIFY(!FView->OkShown());
    QVERIFY(FView->CloseShown());
    QVERIFY(FView->IsClosable());
    FView->close();
    QVERIFY(!FView->isVisible());
    // Modeless and closable: other windows stay usable.
    QCOMPARE(FView->ShowInfo(false, true), 0);
    QVERIFY(FView->isVisible());
    // The modality left from ShowProgress must be taken back, or the window would go on blocking
    // the others.
    QCOMPARE(FView->windowModality(), Qt::NonModal);
    FView->hide();
}

// Tries each way out in turn: close(), the keys, the buttons, and reject() and accept() called
// directly. The buttons are clicked although their strips are hidden, since click() works
// regardless.
void TestFormInfoView::notClosableRefusesEverything()
{
    FView->ShowProgress(3);
    QVERIFY(QTest::qWaitForWindowExposed(FView));
    QApplication::setActiveWindow(FView);
    QVERIFY(QTest::qWaitForWindowActive(FView));
    FView->AddLine(QStringLiteral("Шаг 1"));
    QVERIFY(!FView->close());
    QVERIFY(FView->isVisible());
    QTest::keyClick(FView->RichEditInfo, Qt::Key_Escape);
    QTest::keyClick(FView->RichEditInfo, Qt::Key_Return);
    QTest::keyClick(FView->RichEditInfo, Qt::Key_F9);
    FView->BBOk->click();
    FView->BBCancel->click();
    FView->reject();
    FView->accept();
    QVERIFY(FView->isVisible());
    // A refused attempt must leave no trace, or the running operation would take it for a cancel.
    QVERIFY(!FView->Cancelled());
    // The owner still hides it when the work is done.
    FView->hide();
    QVERIFY(!FView->isVisible());
}

void TestFormInfoView::closableKeys_data()
{
    QTest::addColumn<bool>("showOk");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enterConfirms");
    QTest::addColumn<int>("expected"); // -1: stays open
    // expected is what ShowInfo returns: 1 for confirmed, 0 for cancelled. F9 depends on the OK
    // strip being shown, while Enter depends on its own switch and confirms even without the
    // strip.
    QTest::newRow("Esc cancels") << true << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Enter confirms") << false << int(Qt::Key_Return) << true << 1;
    QTest::newRow("Enter off") << false << int(Qt::Key_Return) << false << -1;
    QTest::newRow("F9 with OK strip") << true << int(Qt::Key_F9) << true << 1;
    QTest::newRow("F9 without OK strip") << false << int(Qt::Key_F9) << true << -1;
}

void TestFormInfoView::closableKeys()
{
    QFETCH(bool, showOk);
    QFETCH(int, key);
    QFETCH(bool, enterConfirms);
    QFETCH(int, expected);
    FView->AddLine(QStringLiteral("Готово"));
    FView->ResultMode(showOk);
    FView->SetEnterConfirms(enterConfirms);
    bool stayedOpen = false;
    // Has to be queued before ShowInfo, which blocks until the window closes. The locals captured
    // by reference stay alive meanwhile, as this function is still waiting in that call.
    WhenModal([&](QWidget* w) {
        QApplication::setActiveWindow(w);
        QTest::keyClick(FView->RichEditInfo, Qt::Key(key));
        stayedOpen = FView->isVisible();
        // In the rows where the key does nothing, Esc ends the window so that ShowInfo can return.
        // That is why the result there is 0.
        if (stayedOpen)
            QTest::keyClick(FView->RichEditInfo, Qt::Key_Escape);
        if (FView->isVisible())
            FView->hide(); // never hang the suite
    });
    const int result = FView->ShowInfo(true, true);
    if (expected < 0) {
        QVERIFY(stayedOpen);
        QCOMPARE(result, 0);
    } else {
        QVERIFY(!stayedOpen);
        QCOMPARE(result, expected);
    }
    QCOMPARE(FView->Cancelled(), result == 0);
}

// The clipboard is emptied first so that old text cannot pass for a copy. Lines come out joined by
// a single line feed.
void TestFormInfoView::copyMenu()
{
    FView->AddLine(QStringLiteral("Первая"));
    FView->AddLine(QStringLiteral("Вторая"), 8, fsBold, clRed);
    QList<QAction*> acts = FView->PMInfo->actions();
    QCOMPARE(acts.size(), 2);
    QCOMPARE(acts.at(0)->text(), QStringLiteral("Копировать все"));
    QCOMPARE(acts.at(1)->text(), QStringLiteral("Копировать выделенное"));
    QApplication::clipboard()->clear();
    acts.at(0)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Первая\nВторая"));
    // Copying everything must not leave the whole log selected.
    QVERIFY(!FView->RichEditInfo->textCursor().hasSelection());
    QTextCursor c(FView->RichEditInfo->document());
    c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    // c is a cursor of its own; the view sees its selection only after it is set.
    FView->RichEditInfo->setTextCursor(c);
    acts.at(1)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Первая"));
}

// A zero timer serves as the waiting event: it runs only when events are processed, so the flag
// tells whether a change did that.
void TestFormInfoView::pendingEventsRunAfterChanges()
{
    // With the option on (the default) a change lets waiting events run, so
    // the window repaints during long work; with it off they wait.
    TFormInfoView v;
    QVERIFY(v.ProcessMessages());
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    v.AddLine(QStringLiteral("Шаг"));
    QVERIFY(ran);
    v.SetProcessMessages(false);
    ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    v.ReplaceLine(QStringLiteral("Шаг...OK"));
    QVERIFY(!ran);
    // An explicit call runs the events even with the option off. Its false result is checked
    // first, then the timer that ReplaceLine left waiting is seen to have run.
    QVERIFY(!v.ProcessEvents());
    QVERIFY(ran);
}

// As in the other test program, this generates main() with a QApplication, and the moc output
// follows for the Q_OBJECT class defined here.
QTEST_MAIN(TestFormInfoView)
#include "tst_FormInfoView.moc"
