// The desktop dialog service: button captions and results of the boxes,
// icons by kind, the choice from a list, centring on the main window, filters.
#include "QtDialogServiceUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// What AnswerBox saw of a box before closing it. The tests read it after the modal call has
// returned.
struct TSeenBox {
    QString Title;
    QString Text;
    QStringList Buttons;
    // Stays -1 when the dialog is not a QMessageBox, as with the list dialog.
    int Icon = -1;
    QWidget* Parent = nullptr;
};

// Once a modal box is up: records it and clicks the button with the caption
// (an empty caption presses Esc).
void AnswerBox(TSeenBox* seen, const QString& click, int comboIndex = -1)
{
    // Has to be called before the box is opened: the box blocks its caller, and the timer fires
    // inside its event loop. The lambda copies the pointer, so the record must live until the box
    // is closed.
    QTimer::singleShot(0, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // No modal window yet, so it queues itself again and keeps trying until one appears.
        if (!w) {
            AnswerBox(seen, click, comboIndex);
            return;
        }
        seen->Title = w->windowTitle();
        seen->Parent = w->parentWidget();
        // Message boxes offer text and icon directly; the list dialog is read through its label,
        // found by object name.
        if (auto* mb = qobject_cast<QMessageBox*>(w)) {
            seen->Text = mb->text();
            seen->Icon = mb->icon();
        } else if (auto* l = w->findChild<QLabel*>(QStringLiteral("LabelText"))) {
            seen->Text = l->text();
        }
        if (comboIndex >= 0)
            if (auto* c = w->findChild<QComboBox*>(QStringLiteral("ComboBoxList")))
                c->setCurrentIndex(comboIndex);
        QPushButton* target = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            seen->Buttons << b->text();
            if (b->text() == click)
                target = b;
        }
        // Button order differs between platforms, so captions are compared sorted; buttons() sorts
        // its expected list as well.
        seen->Buttons.sort();
        if (target) {
            target->click();
        } else {
            // Reached for an empty caption and also for one that no visible button has. Esc is
            // sent first, and if the dialog is still open it is rejected directly, or the blocked
            // caller would never return.
            QApplication::setActiveWindow(w);
            QTest::keyClick(w, Qt::Key_Escape);
            if (w->isVisible())
                static_cast<QDialog*>(w)->reject();
        }
    });
}
} // namespace

class TestQtDialogService : public QObject {
    Q_OBJECT
private slots:
    void installsItself();
    void buttons_data();
    void buttons();
    void iconsByKind_data();
    void iconsByKind();
    void centredOnMainWindow();
    void chooseFromList();
    void filters_data();
    void filters();
};

// The constructor makes the service current and the destructor puts the previous one back, so the
// tests can each use a local service.
void TestQtDialogService::installsItself()
{
    IDialogService* before = Dialogs();
    {
        TQtDialogService s;
        QCOMPARE(Dialogs(), static_cast<IDialogService*>(&s));
    }
    QCOMPARE(Dialogs(), before);
}

void TestQtDialogService::buttons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("result");
    // Listed in reading order here; the comparison does not depend on it.
    const QStringList ync{"Да", "Нет", "Отмена"};
    QTest::newRow("yes") << int(mbYes | mbNo | mbCancel) << "Да" << ync << int(mbYes);
    QTest::newRow("no") << int(mbYes | mbNo | mbCancel) << "Нет" << ync << int(mbNo);
    QTest::newRow("cancel") << int(mbYes | mbNo | mbCancel) << "Отмена" << ync << int(mbCancel);
    QTest::newRow("esc = cancel") << int(mbYes | mbNo | mbCancel) << "" << ync << int(mbCancel);
    // Without a Cancel button Esc falls to No. With Cancel present, as in the row above, it means
    // Cancel.
    QTest::newRow("yes/no, esc = no") << int(mbYes | mbNo) << "" << QStringList{"Да", "Нет"} << int(mbNo);
    QTest::newRow("ok/cancel ok") << int(mbOK | mbCancel) << "OK" << QStringList{"OK", "Отмена"} << int(mbOK);
    QTest::newRow("ok/cancel esc") << int(mbOK | mbCancel) << "" << QStringList{"OK", "Отмена"} << int(mbCancel);
    QTest::newRow("ok only") << int(mbOK) << "OK" << QStringList{"OK"} << int(mbOK);
    // An empty button set must still give a box that can be closed, so OK is supplied.
    QTest::newRow("no buttons = ok") << int(mbNone) << "OK" << QStringList{"OK"} << int(mbOK);
}

void TestQtDialogService::buttons()
{
    QFETCH(int, buttons);
    QFETCH(QString, click);
    QFETCH(QStringList, captions);
    QFETCH(int, result);
    // Not used by name below: while it exists, the static TClassCFDialog calls go through it.
    TQtDialogService s;
    TSeenBox seen;
    AnswerBox(&seen, click);
    const int r = TClassCFDialog::MessageBox(QStringLiteral("Удалить участок?\r\nДействие необратимо"),
                                             QStringLiteral("Удаление"), buttons, mkConfirmation);
    QCOMPARE(r, result);
    QCOMPARE(seen.Title, QStringLiteral("Удаление"));
    // The CR LF in the message reaches the box as a single line feed.
    QCOMPARE(seen.Text, QStringLiteral("Удалить участок?\nДействие необратимо"));
    QStringList expected = captions;
    expected.sort();
    QCOMPARE(seen.Buttons, expected);
}

void TestQtDialogService::iconsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << int(mkError) << int(QMessageBox::Critical);
    QTest::newRow("warning") << int(mkWarning) << int(QMessageBox::Warning);
    QTest::newRow("information") << int(mkInformation) << int(QMessageBox::Information);
    QTest::newRow("confirmation") << int(mkConfirmation) << int(QMessageBox::Question);
}

void TestQtDialogService::iconsByKind()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    TQtDialogService s;
    TSeenBox seen;
    AnswerBox(&seen, QStringLiteral("OK"));
    s.MessageBox(QStringLiteral("Текст"), QStringLiteral("Ошибка"), mbOK, TMsgKind(kind));
    QCOMPARE(seen.Icon, icon);
}

void TestQtDialogService::centredOnMainWindow()
{
    TQtDialogService s;
    QWidget main;
    main.setWindowTitle(QStringLiteral("Главное"));
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The main window is shown before it is handed over; BoxParent() takes it only while it is
    // visible.
    s.SetMainWindow(&main);
    QCOMPARE(s.BoxParent(), &main);
    TSeenBox seen;
    AnswerBox(&seen, QStringLiteral("OK"));
    TClassCFDialog::ShowInformation(QStringLiteral("Готово"));
    QCOMPARE(seen.Parent, &main);
    QCOMPARE(seen.Title, QStringLiteral("Информация"));
    main.hide();
    // A hidden main window is not used.
    QVERIFY(s.BoxParent() != &main);
}

void TestQtDialogService::chooseFromList()
{
    TQtDialogService s;
    TSeenBox seen;
    AnswerBox(&seen, QStringLiteral("OK"), 2);
    // An output parameter, started at -1 so that the 2 checked below can only come from the
    // dialog.
    int index = -1;
    const QStringList items{"Первый", "Второй", "Третий"};
    int r = TClassCFDialog::ChooseFromList(QStringLiteral("Выберите вариант"), QStringLiteral("Выбор"), items,
                                           mbOK | mbCancel, mkConfirmation, index);
    QCOMPARE(r, int(mbOK));
    QCOMPARE(index, 2);
    QCOMPARE(seen.Title, QStringLiteral("Выбор"));
    QCOMPARE(seen.Text, QStringLiteral("Выберите вариант"));

    // The first item is selected at start; cancel keeps the choice readable.
    TSeenBox seen2;
    // No combo index is passed, so the list keeps its starting choice. Index still holds 2 from
    // the first call, and its change to 0 shows that it is written even on cancel.
    AnswerBox(&seen2, QStringLiteral("Отмена"));
    r = TClassCFDialog::ChooseFromList(QStringLiteral("Выберите"), QStringLiteral("Выбор"), items, mbOK | mbCancel,
                                       mkConfirmation, index);
    QCOMPARE(r, int(mbCancel));
    QCOMPARE(index, 0);

    TSeenBox seen3;
    // Esc in the list dialog gives Cancel even with only Yes and No shown, unlike the message box,
    // where the same buttons give No.
    AnswerBox(&seen3, QString());
    r = s.ChooseFromList(QStringLiteral("Выберите"), QStringLiteral("Выбор"), items, mbYes | mbNo, mkConfirmation,
                         index);
    QCOMPARE(r, int(mbCancel));
    QCOMPARE(seen3.Buttons, (QStringList{"Да", "Нет"}));
}

// Input holds pairs of description and masks split by "|". Each pair becomes "description
// (masks)", pairs are joined by ";;", masks are separated by a space instead of ";", and "*.*"
// turns into "*", which also matches names without a dot.
void TestQtDialogService::filters_data()
{
    QTest::addColumn<QString>("vcl");
    QTest::addColumn<QString>("qt");
    QTest::newRow("excel") << "Excel|*.xlsx"
                           << "Excel (*.xlsx)";
    QTest::newRow("two") << "Архивы|*.zip;*.rar|Все файлы|*.*"
                         << "Архивы (*.zip *.rar);;Все файлы (*)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQtDialogService::filters()
{
    QFETCH(QString, vcl);
    QFETCH(QString, qt);
    QCOMPARE(TQtDialogService::QtFilter(vcl), qt);
}

// Supplies the QApplication and runs the slots; the .moc include below serves the Q_OBJECT class
// declared in this .cpp.
QTEST_MAIN(TestQtDialogService)
#include "tst_QtDialogService.moc"
