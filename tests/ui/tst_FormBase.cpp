// The base form: version records and the class-info box, keyboard
// navigation over edits, combos and buttons, Esc / F9, the character filters
// of forms and frames, and the window-placement store.
#include "ClassBaseUnit.h"
#include "FormBaseUnit.h"
#include "FrameBaseEditUnit.h"
#include "ScriptedServicesUnit.h"
#include "WindowPlacementUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "IniFileUnit.h"

// A descendant that forgot its version record.
class TFormForgotten : public TFormBase {
    Q_OBJECT
public:
    using TFormBase::TFormBase;
};

// Stands for a descendant that does register itself, so the tests can set its record and its box
// text against TFormForgotten and the plain base form.
class TFormRegistered : public TFormBase {
    Q_OBJECT
public:
    // Both steps must be done before the form is shown: a form still without its own record raises
    // an error box on show, as missingVersionReported demonstrates.
    explicit TFormRegistered(QWidget* parent = nullptr) : TFormBase(parent)
    {
        // The backslash pair is one character in the string: creation date, backslash, change
        // date. The info box prints the value unchanged.
        SetVersion(QStringLiteral("TFormRegistered"), QStringLiteral("2.0.0.1"), true, QStringLiteral("Отдел АСУ"),
                   QStringLiteral("01.01.2020\\02.02.2021"));
        // The object name does double duty. The info box prints it as the form's name, and the
        // placement store uses it as the ini section, so renaming it breaks classInfoBox and both
        // placement tests.
        setObjectName(QStringLiteral("FormRegistered"));
    }
};

// A form with three edits in a row (the middle one inside a frame), a combo
// and two buttons.
class TFormFields : public TFormBase {
    Q_OBJECT
public:
    // Creation order matters here. Qt's default tab chain follows the order in which children are
    // made, and the focus tests expect Edit1, the frame's edit, Edit3, Combo, Button1, Button2.
    TFormFields()
    {
        SetVersion(QStringLiteral("TFormFields"), QStringLiteral("1.0.0.1"), true, QString(),
                   QStringLiteral("01.01.2020"));
        auto* l = new QVBoxLayout(this);
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        // The frame brings its own inner edit, EditFrame. That edit, not the frame widget, is what
        // receives focus and keys in the tests.
        Frame = new TFrameBaseEdit(this);
        Frame->setObjectName(QStringLiteral("FrName"));
        Edit3 = new QLineEdit(this);
        Edit3->setObjectName(QStringLiteral("Edit3"));
        Combo = new QComboBox(this);
        Combo->addItems({QStringLiteral("Взр"), QStringLiteral("Дет"), QStringLiteral("Взр и дет")});
        Button1 = new QPushButton(QStringLiteral("Один"), this);
        Button2 = new QPushButton(QStringLiteral("Два"), this);
        // The layout repeats the creation order, so top-to-bottom on screen and the focus chain
        // agree, and Down means "next" in both senses.
        for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Frame, Edit3, Combo, Button1, Button2})
            l->addWidget(w);
        // The two plain edits and the combo are attached by hand. The frame handles its keys
        // itself (see SetNavigationKeys), and the buttons are picked up when the form is shown, so
        // neither is attached here.
        AttachKeyDown(Edit1);
        AttachKeyDown(Edit3);
        // With kdCombo, Space and Enter open the closed list, while Up and Down move to the
        // neighbouring widget; comboKeys checks all four.
        AttachKeyDown(Combo, kdCombo);
        SetInitialFocus(Edit1);
    }
    // These pointers do not own anything: the widgets are children of the form and go away with
    // it.
    QLineEdit* Edit1;
    TFrameBaseEdit* Frame;
    QLineEdit* Edit3;
    QComboBox* Combo;
    QPushButton* Button1;
    QPushButton* Button2;
};

namespace {
// Supplies a plausible key code to go with the character. Capitals, Cyrillic letters and other
// signs give Key_unknown, so for those the event's text is what carries the character.
Qt::Key KeyFor(QChar c)
{
    // Digits are computed as an offset from Key_0: for '7' the result is Key_0 + 7, which is
    // Key_7.
    if (c.isDigit())
        return Qt::Key(Qt::Key_0 + c.digitValue());
    switch (c.unicode()) {
    case '.': return Qt::Key_Period;
    case ',': return Qt::Key_Comma;
    case '-': return Qt::Key_Minus;
    case ' ': return Qt::Key_Space;
    default: break;
    }
    // Qt has one key code per letter whatever its case, so 'c' becomes Key_A + 2, which is Key_C.
    if (c.unicode() >= 'a' && c.unicode() <= 'z')
        return Qt::Key(Qt::Key_A + (c.unicode() - 'a'));
    return Qt::Key_unknown;
}

// Types text the way a keyboard does: one key press with its character each.
void Type(QWidget* w, const QString& text)
{
    // sendEvent delivers at once, passing through the event filters installed on the widget, so
    // the effect of one character is in place before the next is sent. The widget needs neither
    // focus nor a visible window, which lets the filter tests use edits that are not shown.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, KeyFor(c), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, KeyFor(c), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Shows a window and waits until it is really the active one. QApplication::focusWidget() depends
// on an active window, so the focus checks need this instead of a bare show().
void Activate(QWidget* w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}
} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The tests build their own forms, so
// they share no form state.
class TestFormBase : public QObject {
    Q_OBJECT
private slots:
    void versionRecords();
    void missingVersionReported();
    void classInfoBox();
    void enterAndArrowsMoveFocus();
    void comboKeys();
    void buttonArrows();
    void escAndF9();
    void formFilters_data();
    void formFilters();
    void frameFilters_data();
    void frameFilters();
    void pasteAndCopyKeys();
    void placementSavedAndRestored();
    void placementInactiveByDefault();
    void visibilityHelpers();
};

// Checks the record from two sides, through the form's own getters and through TVersionRegistry by
// class name. The scripted service is made first so that boxes raised while showing end up in its
// list.
void TestFormBase::versionRecords()
{
    TScriptedDialogService dialogs;
    TFormBase base;
    // A plain TFormBase carries a record without any SetVersion call here. That is why a
    // descendant that forgets its own still has a version to report.
    QCOMPARE(base.VersionClassName(), QStringLiteral("TFormBase"));
    QCOMPARE(base.Version(), QStringLiteral("1.0.0.13"));
    QCOMPARE(base.VersionDate(), QStringLiteral("11.02.2011\\29.11.2012"));
    QVERIFY(base.Developer().isEmpty());
    TFormRegistered f;
    QCOMPARE(f.VersionClassName(), QStringLiteral("TFormRegistered"));
    QCOMPARE(f.Version(), QStringLiteral("2.0.0.1"));
    // One record is reused for both lookups; the second Find overwrites it, so the developer
    // checked last belongs to TFormRegistered.
    TVersionRecord r;
    QVERIFY(TVersionRegistry::Find(QStringLiteral("TFormBase"), r));
    QCOMPARE(r.Version, QStringLiteral("1.0.0.13"));
    QVERIFY(TVersionRegistry::Find(QStringLiteral("TFormRegistered"), r));
    QCOMPARE(r.Developer, QStringLiteral("Отдел АСУ"));
    f.show();
    base.show();
    // The check comes after both show() calls because the missing-version box is raised on
    // showing, so an earlier check would prove nothing.
    QVERIFY(dialogs.Boxes.isEmpty());
    // The actions of the base are there and disabled.
    QCOMPARE(base.ActionClose->text(), QStringLiteral("Закрыть (Esc)"));
    QCOMPARE(base.ActionOK->text(), QStringLiteral("OK (F9)"));
    QVERIFY(!base.ActionClose->isEnabled());
    QVERIFY(!base.ActionOK->isEnabled());
}

// The report belongs to the first show, not to construction: the list is still empty after the
// constructor and holds one box after show(). The box does not stop the form from appearing.
void TestFormBase::missingVersionReported()
{
    TScriptedDialogService dialogs;
    TFormForgotten f;
    QVERIFY(dialogs.Boxes.isEmpty());
    f.show();
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes.first().Text, QStringLiteral("\r\nФорма TFormForgotten. Не указана версия и дата!"));
    QCOMPARE(dialogs.Boxes.first().Kind, mkError);
    QVERIFY(f.isVisible());
    // Hiding and showing the same object again must not repeat the report, so the count stays at
    // 1.
    f.hide();
    f.show();
    QCOMPARE(dialogs.Boxes.size(), 1);
    // The info box shows the base record.
    QVERIFY(f.ClassInfoText().contains(
        QStringLiteral("Версия класса: 1.0.0.13\r\nДата созд-я\\изм-я: 11.02.2011\\29.11.2012")));
    // The class name is that of the real class although the version shown above is inherited from
    // the base record; the two lines of the text come from different sources.
    QVERIFY(f.ClassInfoText().contains(QStringLiteral("Класс Формы: TFormForgotten")));
}

// Covers the box opened by Ctrl+F1 and the text it is built from. The text is compared whole, so
// the order of the lines and the CRLF between them are part of the contract.
void TestFormBase::classInfoBox()
{
    TScriptedDialogService dialogs;
    TFormRegistered f;
    Activate(&f);
    QTest::keyClick(&f, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes.first().Kind, mkInformation);
    QCOMPARE(dialogs.Boxes.first().Text,
             QStringLiteral("Имя формы: FormRegistered\r\nКласс Формы: TFormRegistered\r\nВерсия класса: 2.0.0.1\r\n"
                            "Дата созд-я\\изм-я: 01.01.2020\\02.02.2021\r\nРазработчик: Отдел АСУ"));
    QCOMPARE(f.ActionClassInfo->text(), QStringLiteral("Доп. информация"));
    QCOMPARE(f.ActionClassInfo->data().toInt(), 1025);
    // LastShortCut packs modifiers and key into one int, so Ctrl+F1 differs from plain F1.
    QCOMPARE(f.LastShortCut(), int(Qt::CTRL | Qt::Key_F1));
    // Without a developer the line is left out.
    TFormBase b;
    b.setObjectName(QStringLiteral("FormX"));
    QVERIFY(!b.ClassInfoText().contains(QStringLiteral("Разработчик")));
    // Four lines joined by CRLF have three breaks; a developer line would make it four. The count
    // thus also catches an empty line left where the developer would stand.
    QCOMPARE(b.ClassInfoText().count(QStringLiteral("\r\n")), 3);
}

// Walks the focus chain in both directions. The keys are sent to the widget that should have
// focus, and focus is checked after every press, so a wrong step shows up where it happens.
void TestFormBase::enterAndArrowsMoveFocus()
{
    TFormFields f;
    Activate(&f);
    QCOMPARE(QApplication::focusWidget(), f.Edit1);
    QVERIFY(f.Shown());
    QTest::keyClick(f.Edit1, Qt::Key_Return);
    // Focus must land on the edit inside the frame. If the frame widget itself took it, typing
    // would go nowhere.
    QCOMPARE(QApplication::focusWidget(), f.Frame->EditFrame);
    QTest::keyClick(f.Frame->EditFrame, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), f.Edit3);
    QTest::keyClick(f.Edit3, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), f.Frame->EditFrame);
    QTest::keyClick(f.Frame->EditFrame, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), f.Edit1);
    QTest::keyClick(f.Edit1, Qt::Key_Enter); // keypad Enter too
    QCOMPARE(QApplication::focusWidget(), f.Frame->EditFrame);
    // Enter in a frame without navigation keys stays put.
    f.Frame->SetNavigationKeys(false);
    QTest::keyClick(f.Frame->EditFrame, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.Frame->EditFrame);
    // Enter is no press of a default button and does not close the form.
    QVERIFY(f.isVisible());
}

// The same key means different things with the list open and closed, so the test checks
// ComboListOpen before relying on either meaning.
void TestFormBase::comboKeys()
{
    TFormFields f;
    Activate(&f);
    f.Combo->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.Combo);
    QTest::keyClick(f.Combo, Qt::Key_Space);
    QVERIFY(TKeys::ComboListOpen(f.Combo));
    // Space in the open list closes it on the highlighted item, as a choice
    // (frames that follow the choice hear of it).
    QSignalSpy chosen(f.Combo, &QComboBox::activated);
    // Moves the highlight to row 2 without choosing it. The choice is made by the Space that
    // follows, which has to go to the view, since the open list is what handles keys then.
    f.Combo->view()->setCurrentIndex(f.Combo->model()->index(2, 0));
    QTest::keyClick(f.Combo->view(), Qt::Key_Space);
    QVERIFY(!TKeys::ComboListOpen(f.Combo));
    QCOMPARE(f.Combo->currentIndex(), 2);
    // activated must fire exactly once and carry index 2. Setting the index silently would pass
    // the check above but leave listeners uninformed.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), 2);
    // Closed list: arrows leave the combo instead of changing the item.
    f.Combo->setFocus();
    QTest::keyClick(f.Combo, Qt::Key_Down);
    // A stock QComboBox would step to another item on an arrow key. The index staying at 2 shows
    // that the key was taken for navigation.
    QCOMPARE(f.Combo->currentIndex(), 2);
    QCOMPARE(QApplication::focusWidget(), f.Button1);
    f.Combo->setFocus();
    QTest::keyClick(f.Combo, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), f.Edit3);
    f.Combo->setFocus();
    QTest::keyClick(f.Combo, Qt::Key_Return);
    QVERIFY(TKeys::ComboListOpen(f.Combo));
    // Enter left the list open, so it is closed before the form goes out of scope.
    f.Combo->hidePopup();
}

// TFormFields attaches no keys to its buttons, so these arrows work through the base form alone.
void TestFormBase::buttonArrows()
{
    TFormFields f;
    Activate(&f);
    f.Button1->setFocus();
    QTest::keyClick(f.Button1, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), f.Button2);
    QTest::keyClick(f.Button2, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), f.Button1);
    // Buttons made after the first show get it through AttachButtons on the
    // next show.
    auto* late = new QPushButton(QStringLiteral("Три"), &f);
    f.layout()->addWidget(late);
    // The form is already visible, and show() on a visible widget gives no new show event. It must
    // be hidden first for the late button to be picked up.
    f.hide();
    Activate(&f);
    late->setFocus();
    QTest::keyClick(late, Qt::Key_Up);
    // The late button was created last, so it follows Button2 in the chain and Up leads there.
    QCOMPARE(QApplication::focusWidget(), f.Button2);
}

// Both keys act through their actions, so enabling or disabling an action switches its key too.
// The keys are sent to Edit1, which shows that they reach the form from a focused child.
void TestFormBase::escAndF9()
{
    TFormFields f;
    int okCount = 0;
    QObject::connect(f.ActionOK, &QAction::triggered, [&] { ++okCount; });
    Activate(&f);
    // Disabled actions: Esc and F9 do nothing.
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QTest::keyClick(f.Edit1, Qt::Key_F9);
    QCOMPARE(okCount, 0);
    f.ActionOK->setEnabled(true);
    QTest::keyClick(f.Edit1, Qt::Key_F9);
    QCOMPARE(okCount, 1);
    // The form remembers the shortcut it handled; without modifiers the value is the bare key
    // code.
    QCOMPARE(f.LastShortCut(), int(Qt::Key_F9));
    f.ActionClose->setEnabled(true);
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // Esc must end the dialog as rejected, not merely hide it, so that a caller waiting on the
    // result sees a cancel.
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

// ---- filters: text before, caret, typed text, text after

static void FilterTable()
{
    // Rows are streamed in exactly this column order. caret is the cursor position before typing
    // starts, counted in characters: 0 is in front of the text, 2 is behind "12".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
}

// Most rows type a refused character followed by a good one, so that the result shows both that
// the first was dropped and that typing goes on after it.
void TestFormBase::formFilters_data()
{
    FilterTable();
    QTest::newRow("digits: letters and signs dropped") << "DIGIT"
                                                       << "" << 0 << "1a2.-3б"
                                                       << "123";
    QTest::newRow("numbers: comma becomes point") << "NUMBER"
                                                  << "12" << 2 << ",5"
                                                  << "12.5";
    // The text already has a separator, so the point is dropped and the 2 goes in at the caret:
    // 1.5 becomes 1.52.
    QTest::newRow("numbers: second point") << "NUMBER"
                                           << "1.5" << 3 << ".2"
                                           << "1.52";
    QTest::newRow("numbers: comma after point") << "NUMBER"
                                                << "1.5" << 3 << ",2"
                                                << "1.52";
    // Either sign counts as the one separator allowed. A comma already in the text is not
    // rewritten to a point; only a typed one is converted.
    QTest::newRow("numbers: point after comma") << "NUMBER"
                                                << "1,5" << 3 << ".2"
                                                << "1,52";
    QTest::newRow("numbers: letters, minus") << "NUMBER"
                                             << "" << 0 << "x-7ж"
                                             << "7";
    QTest::newRow("neg: minus into empty") << "NEGNUMBER"
                                           << "" << 0 << "-5"
                                           << "-5";
    QTest::newRow("neg: minus at the end of 12") << "NEGNUMBER"
                                                 << "12" << 2 << "-"
                                                 << "12";
    // The caret decides here. The same minus on the same text is refused at position 2 in the row
    // above and accepted at position 0.
    QTest::newRow("neg: minus at the start of 12") << "NEGNUMBER"
                                                   << "12" << 0 << "-"
                                                   << "-12";
    // Position 0 alone is not enough: the text already starts with a minus, so another is dropped.
    QTest::newRow("neg: second minus") << "NEGNUMBER"
                                       << "-1" << 0 << "-"
                                       << "-1";
    QTest::newRow("neg: second comma") << "NEGNUMBER"
                                       << "-1,5" << 4 << ",0"
                                       << "-1,50";
    // The allowed set is АБВ1, given in formFilters. Г and 2 are not in it, which leaves АБ1В in
    // the order typed.
    QTest::newRow("charset") << "CHARSET"
                             << "" << 0 << "АБГ1В2"
                             << "АБ1В";
}

// Shared by the form and frame tests, which differ only in how a filter is attached; the callable
// hides that difference. It fetches the row itself, so it works only inside a test whose table was
// built with FilterTable.
template <typename Fn>
static void RunFilterCase(QLineEdit* edit, Fn attach)
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    edit->setText(before);
    // Must follow setText, which puts the cursor at the end and would undo the caret of the row.
    edit->setCursorPosition(caret);
    attach();
    Type(edit, typed);
    QCOMPARE(edit->text(), after);
}

void TestFormBase::formFilters()
{
    QFETCH(QString, kind);
    TFormBase f;
    // Set for all rows, before the filter is attached; the charset row is the one whose expected
    // text comes from it.
    f.SetAllowedChars(QStringLiteral("АБВ1"));
    auto* edit = new QLineEdit(&f);
    // Any kind not named here falls through to kfCharSet, so a new row with a misspelt kind would
    // run as a charset case.
    const TFormBase::TFormKeyFilter k = kind == "DIGIT"       ? TFormBase::kfOnlyDigits
                                        : kind == "NUMBER"    ? TFormBase::kfNumbers
                                        : kind == "NEGNUMBER" ? TFormBase::kfNegNumbers
                                                              : TFormBase::kfCharSet;
    RunFilterCase(edit, [&] { f.AttachKeyFilter(edit, k); });
    // Detaching lets everything through again.
    f.AttachKeyFilter(edit, TFormBase::kfNone);
    // The same edit still holds the text of the row, so it is emptied before the unfiltered "x" is
    // typed.
    edit->clear();
    Type(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("x"));
}

// Frames take the filter as a word instead of an enum value, so this table also covers spelling:
// case, surrounding spaces and words that name no filter.
void TestFormBase::frameFilters_data()
{
    FilterTable();
    QTest::newRow("digit") << "digit"
                           << "" << 0 << "4a.5"
                           << "45";
    // Spaces and case around the word are ignored. The points pass, unlike with the digit filter,
    // and the letter is still dropped.
    QTest::newRow("date keeps points") << " Date "
                                       << "" << 0 << "01.02.2020x"
                                       << "01.02.2020";
    // Traced from "3" with the caret at 1: the first comma goes in as a point, 1 follows, the
    // second comma is dropped, 4 follows, giving 3.14.
    QTest::newRow("number") << "NUMBER"
                            << "3" << 1 << ",1,4"
                            << "3.14";
    QTest::newRow("negnumber") << "NEGNUMBER"
                               << "" << 0 << "-2-"
                               << "-2";
    // Matching is by exact character: the small ё is refused though the capital is allowed, and Е
    // does not pass for Ё.
    QTest::newRow("charset") << "CHARSET"
                             << "" << 0 << "ЁёЕ"
                             << "Ё";
    QTest::newRow("unknown kind: no filter") << "TEXT"
                                             << "" << 0 << "a1,"
                                             << "a1,";
}

void TestFormBase::frameFilters()
{
    QFETCH(QString, kind);
    TFrameBaseEdit fr;
    fr.SetAllowedChars(QStringLiteral("Ё"));
    RunFilterCase(fr.EditFrame, [&] { fr.SetInputFilter(kind); });
    // The kind reads back trimmed and in capitals, " Date " as DATE. A word without a filter is
    // kept as well, so TEXT reads back as TEXT.
    QCOMPARE(fr.InputFilterKind(), kind.trimmed().toUpper());
}

// Forms and frames differ on purpose in how they treat control combinations, so the same clipboard
// text is pasted into both, each under a digit filter that would accept 77 as typed text.
void TestFormBase::pasteAndCopyKeys()
{
    // Ctrl+V: the frame's digit filter lets it through, the form's does not.
    QApplication::clipboard()->setText(QStringLiteral("77"));
    TFormBase f;
    auto* edit = new QLineEdit(&f);
    f.AttachKeyFilter(edit, TFormBase::kfOnlyDigits);
    TFrameBaseEdit fr;
    fr.SetInputFilter(QStringLiteral("DIGIT"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(fr.EditFrame, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fr.GetText(), QStringLiteral("77"));
    // Ctrl+C in the frame copies.
    QApplication::clipboard()->clear();
    // Copying needs a selection. The clipboard was emptied just before, so finding 77 there again
    // can only come from this Ctrl+C.
    fr.EditFrame->selectAll();
    QTest::keyClick(fr.EditFrame, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("77"));
    // Backspace passes both.
    edit->setText(QStringLiteral("12"));
    // Puts the cursor behind the text without selecting, so Backspace removes one character and 12
    // becomes 1.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1"));
}

// Three forms of the same class and name use one ini file in turn: the first writes it, the second
// reads it back, the third meets a position that has been tampered with. The temporary folder goes
// away at the end of the test.
void TestFormBase::placementSavedAndRestored()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("zantrel.ini"));
    {
        // The inner block makes sure that this form is closed and destroyed before the file is
        // read.
        TFormRegistered f;
        f.FormStorageBase->SetIniFileName(ini);
        f.FormStorageBase->SetActive(true);
        f.show();
        // The geometry is set after show(), so it is the user's last placement that gets stored
        // and not the one the form opened with.
        f.setGeometry(120, 130, 410, 320);
        f.close();
    }
    TIniFile file(ini);
    QCOMPARE(file.ReadString(QStringLiteral("FormRegistered"), QStringLiteral("Width")), QStringLiteral("410"));
    QCOMPARE(file.ReadString(QStringLiteral("FormRegistered"), QStringLiteral("Height")), QStringLiteral("320"));
    QCOMPARE(file.ReadString(QStringLiteral("FormRegistered"), QStringLiteral("State")), QStringLiteral("Normal"));
    {
        // A new object with the same object name reads the same section, so size and place must be
        // back once it is shown.
        TFormRegistered f;
        f.FormStorageBase->SetIniFileName(ini);
        f.FormStorageBase->SetActive(true);
        f.show();
        QCOMPARE(f.size(), QSize(410, 320));
        QCOMPARE(f.geometry().topLeft(), QPoint(120, 130));
        // The store also keeps free values next to the placement under a key chosen by the caller.
        QVERIFY(f.FormStorageBase->WriteValue(QStringLiteral("Split"), QStringLiteral("55")));
        QCOMPARE(f.FormStorageBase->ReadValue(QStringLiteral("Split")), QStringLiteral("55"));
        f.hide();
    }
    // A place on no screen keeps only the size.
    TIniFile w(ini);
    // Only Left is changed; the other stored values stay valid. The form must therefore judge the
    // position as a whole against the screens and still use 410 by 320.
    w.WriteString(QStringLiteral("FormRegistered"), QStringLiteral("Left"), QStringLiteral("-30000"));
    TFormRegistered f;
    f.FormStorageBase->SetIniFileName(ini);
    f.FormStorageBase->SetActive(true);
    f.show();
    QCOMPARE(f.size(), QSize(410, 320));
    QVERIFY(f.geometry().left() > -30000);
}

// Without SetActive(true) the store does nothing, and Save reports that by returning false. File
// name and section already have defaults, of which only the end of the path is checked because the
// folder is not fixed here.
void TestFormBase::placementInactiveByDefault()
{
    TFormRegistered f;
    QVERIFY(!f.FormStorageBase->Active());
    QVERIFY(!f.FormStorageBase->Save());
    QVERIFY(f.FormStorageBase->IniFileName().endsWith(QStringLiteral("ui_tst_FormBase.ini")));
    QCOMPARE(f.FormStorageBase->Section(), QStringLiteral("FormRegistered"));
}

void TestFormBase::visibilityHelpers()
{
    // Two separate windows without a parent, so hiding one has no effect on the other.
    QWidget a, b;
    a.hide();
    b.show();
    // Each widget is flipped from its own state, not set to a common one: the hidden a appears
    // while the shown b disappears.
    TFormBase::ToggleVisible({&a, &b});
    QVERIFY(!a.isHidden() && b.isHidden());
    TFormBase::HideAll({&a, &b});
    QVERIFY(a.isHidden() && b.isHidden());
    TFormBase::ShowAll({&a, &b});
    QVERIFY(!a.isHidden() && !b.isHidden());
}

// Generates main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestFormBase)
#include "tst_FormBase.moc"
