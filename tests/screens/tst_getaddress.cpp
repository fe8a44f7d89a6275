// The address picker headless over a small directory: the house-list editor
// with its counts and messages, the level browses (refusals, deleted rows,
// resets, the typed letter), clearing, OK with its errors and warnings, and
// the help window.
#include "AddressFixture.h"

#include "ClassAddressUnit.h"
#include "FormGetAddressUnit.h"
#include "FormGridViewUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace address_fixture;

namespace {
// A browse runner: runs the browse's query as its show would, makes the row
// whose field has the value current and confirms.
struct TBrowsePick {
    // FieldByName looks up this column on each row, and Value is compared with its text exactly,
    // so codes must be given in full, zeros included.
    QString Field;
    QString Value;
    // Counted before the cast, so 0 proves that the picker refused without opening a dialog at
    // all.
    int Calls = 0;
    QString Caption;
    QString SearchText;
    int Rows = 0;
    // The tests hand this over through std::ref, so the counts and texts land in the test's own
    // object; a copy would leave its fields at their defaults. The fields keep what the last run
    // found, while Calls adds up over runs.
    int operator()(QDialog* d)
    {
        ++Calls;
        auto* form = qobject_cast<TFormGridView*>(d);
        if (!form)
            return QDialog::Rejected;
        Caption = form->windowTitle();
        // The form is not shown here, so the refresh that fills the grid is triggered by hand. The
        // search text is read only after it.
        form->FrFilter->ActRefreshFilter->trigger();
        SearchText = form->FrFilter->EditFind->text();
        // All rows are fetched before counting, so that Rows is the size of the whole result and
        // the search below can't miss a row not yet loaded.
        form->FrGrid->FetchAllRows();
        Rows = form->FrGrid->RecordCount();
        // Returning from inside the loop leaves the matching row current, which is how the picker
        // learns the choice. With several matches the first wins; with none the dialog is
        // rejected.
        for (int r = 0; r < form->FrGrid->RecordCount(); ++r) {
            form->FrGrid->SetCurrentRow(r);
            if (form->FieldByName(Field).AsString() == Value)
                return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }
};
// A key press that types the text (QTest's key helpers take Latin-1 only).
void typeText(QWidget* w, const QString& text)
{
    // The text must not be empty, as its first character gives the key code. That code is taken
    // from the upper-case letter, as Qt's own key codes are: "t" gives Qt::Key_T, while the text
    // of the event stays "t".
    QKeyEvent press(QEvent::KeyPress, text.at(0).toUpper().unicode(), Qt::NoModifier, text);
    // sendEvent returns only after the event is handled, so a browse opened by the key has already
    // run when the caller checks its counts.
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, text.at(0).toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
} // namespace

// The tests share only the database; each builds its own picker, so codes and switches don't leak
// from one test to the next. The scripted dialog service is never passed to the picker: creating
// it is enough for message boxes to land in Boxes, so it is declared before the picker and
// outlives it.
class TestGetAddress : public QObject {
    Q_OBJECT
private slots:
    // QVERIFY2 leaves the function on failure, so Fill never runs on an invalid database. Qt Test
    // does not run the test functions when initTestCase fails.
    void initTestCase()
    {
        FDb = std::make_unique<TTestDatabase>();
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        QVERIFY2(Fill(*FDb), qPrintable(FDb->Error()));
    }
    // Every picker is local to its test function, so none is still using the connection when the
    // database goes.
    void cleanupTestCase() { FDb.reset(); }

    // Entries are the accepted lines in their normal form, houses is the size of the list they
    // expand to, entered counts the different lines typed, and rejected counts those not kept. An
    // empty message means that no box may appear.
    void houseList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("houses");
        QTest::addColumn<int>("entered");
        QTest::addColumn<int>("rejected");
        QTest::addColumn<QString>("message");
        const QString zero = QStringLiteral("Среди введенных адресов был указан\r\nномер дома 0 (вся "
                                            "улица\\населенный пункт).\r\nДругие дома для этой улицы\\поселка "
                                            "вводить не нужно.");
        // 1 + 15 + 1 + 3 = 20 houses from four lines: 15-29 includes both ends, and the blank line
        // is not counted as entered. The letter comes back in upper case.
        QTest::newRow("the example of twenty houses")
            << "12 в\n15-29\n\n124\n217-219" << QStringList{"12 В", "15-29", "124", "217-219"} << 20 << 4 << 0 << "";
        QTest::newRow("reversed range") << "29-15" << QStringList() << 0 << 1 << 1
                                        << "Всего введено разных значений: 1\r\nОтбраковано введенных адресов: 1";
        // 1-300 would give 300 houses, and the second line is no valid house either. With nothing
        // accepted, the summary with both counts is shown.
        QTest::newRow("range over 200") << "1-300\n5 абвг" << QStringList() << 0 << 2 << 2
                                        << "Всего введено разных значений: 2\r\nОтбраковано введенных адресов: 2";
        // One accepted line is enough to keep the summary away, although a line was rejected.
        QTest::newRow("one good one bad, no summary") << "12\n12-" << QStringList{"12"} << 1 << 2 << 1 << "";
        QTest::newRow("house 0") << "0" << QStringList{"0"} << 1 << 1 << 0 << zero;
        QTest::newRow("0 anywhere keeps only 0") << "12\n0 а\n15" << QStringList{"0"} << 1 << 3 << 2 << zero;
        // Lines are compared after normalising: "012" and " 12 " are both 12, so one value is
        // entered and the repeats are not rejects.
        QTest::newRow("a repeated line is not counted") << "12\n012\n 12 " << QStringList{"12"} << 1 << 1 << 0 << "";
        QTest::newRow("house 2000") << "2000" << QStringList() << 0 << 1 << 1
                                    << "Всего введено разных значений: 1\r\nОтбраковано введенных адресов: 1";
        // Ч takes the even houses 12, 14, 16 and Н the odd ones 15, 17, up to 29, so 3 + 8 = 11.
        // Spaces inside the range are removed and the letter is raised to upper case.
        QTest::newRow("parity ranges") << "ч(12-16)\nН (15 - 29)" << QStringList{"Ч(12-16)", "Н(15-29)"} << 11 << 2 << 0
                                       << "";
        // Both ends must have the parity the letter asks for: 11 is odd under Ч and 0 is even
        // under Н. The 0 inside a range does not bring up the message for house 0.
        QTest::newRow("parity of the ends") << "Ч(11-16)\nН(0-5)" << QStringList() << 0 << 2 << 2
                                            << "Всего введено разных значений: 2\r\nОтбраковано введенных адресов: 2";
    }
    void houseList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(int, houses);
        QFETCH(int, entered);
        QFETCH(int, rejected);
        QFETCH(QString, message);
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        picker.Address()->SetUseHouseList(true);
        const THouseListResult r = picker.AcceptHouseListText(text);
        // HouseEntries holds the lines, such as 15-29, while the address holds every single house,
        // so the two sizes differ: 4 entries against 20 houses in the first row.
        QCOMPARE(picker.HouseEntries, entries);
        QCOMPARE(picker.Address()->HouseList().size(), houses);
        QCOMPARE(r.Entered, entered);
        QCOMPARE(r.Rejected, rejected);
        QCOMPARE(r.Message, message);
        // The message is both returned and shown, in exactly one box.
        QCOMPARE(dialogs.Boxes.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(dialogs.Boxes.first().Text, message);
        // Each entry is followed by "; ", the last one too, as in "12 В; 15-29; 124; 217-219; ".
        // An empty list must give an empty text.
        QCOMPARE(picker.EditHouseList->text(),
                 entries.isEmpty() ? QString() : entries.join(QStringLiteral("; ")) + QStringLiteral("; "));
    }

    // The editor opened again starts from the accepted lines; accepting
    // nothing empties the address's list too, so OK refuses it (C12).
    void houseListEditorAndStaleList()
    {
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        // The box of OK is compared as a whole below, so the post index is switched off to leave
        // C12 as the only complaint.
        picker.Address()->SetUsePostIndex(false);
        picker.Address()->SetUseHouseList(true);
        picker.Address()->SetCode(kPskov + kLenina);
        // The runner below captures both by reference, so changing typed between the two openings
        // changes what the same runner enters.
        QString prefilled;
        QString typed = QStringLiteral("12\n15-17");
        // Takes the place of the dialog's own loop: it finds the memo by object name, fills it and
        // confirms without showing anything. If the name were to change, the dialog would be
        // rejected and the house list check would fail.
        picker.ModalRunner = [&](QDialog* d) {
            auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("MemoHouses"));
            if (!memo)
                return int(QDialog::Rejected);
            // Read before setPlainText overwrites it; this is what the editor offered on opening.
            prefilled = memo->toPlainText();
            memo->setPlainText(typed);
            return int(QDialog::Accepted);
        };
        picker.OpenHouseListEditor();
        QCOMPARE(picker.Address()->HouseList(), (QStringList{"12", "15", "16", "17"}));
        // A reversed range is rejected, so this opening is confirmed with nothing acceptable in
        // it.
        typed = QStringLiteral("17-15");
        picker.OpenHouseListEditor();
        // The second opening offers the lines as typed, not the expanded 12, 15, 16, 17.
        QCOMPARE(prefilled, QStringLiteral("12\n15-17"));
        QVERIFY(picker.HouseEntries.isEmpty());
        QVERIFY(picker.Address()->HouseList().isEmpty());
        // The rejected range brings up its own summary box; it is dropped so that only the box
        // from OK is counted.
        dialogs.Boxes.clear();
        picker.ActionOkExecute();
        // A new QDialog already has the result Rejected, so this only shows that OK did not
        // accept; the box below shows that it refused.
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.first().Text, QStringLiteral("ОШИБКИ:\r\n[C12].[Пустой массив домов.]"));
    }

    // Enter makes a new line in the editor; F9 and Ctrl+Enter take the list,
    // Esc drops it.
    void houseListEditorKeys_data()
    {
        // Key and modifiers travel as plain int and are cast back to the Qt types in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::newRow("F9") << int(Qt::Key_F9) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        // Qt reports the keypad's Enter as Key_Enter with the keypad modifier, apart from the main
        // Key_Return, so it needs its own row.
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }

    // Unlike the previous test, the editor is really run with exec, because the keys must pass
    // through its own handling.
    void houseListEditorKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        picker.Address()->SetUsePostIndex(false);
        picker.Address()->SetUseHouseList(true);
        picker.Address()->SetCode(kPskov + kLenina);
        bool stillOpen = false;
        picker.ModalRunner = [&](QDialog* d) {
            // exec blocks, so the typing is queued first and runs once the dialog's event loop
            // starts. With d as the context object the call is dropped if the dialog is gone.
            QTimer::singleShot(0, d, [&, d] {
                QVERIFY(QTest::qWaitForWindowActive(d));
                auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("MemoHouses"));
                memo->setFocus();
                QTest::keyClicks(memo, QStringLiteral("12"));
                QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, QStringLiteral("15-17"));
                // The plain Return has added a line and has not closed the dialog.
                QCOMPARE(memo->toPlainText(), QStringLiteral("12\n15-17"));
                QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                // Noted straight after the key. A dialog that ignored the key is then closed here,
                // so exec returns and the test fails on stillOpen instead of hanging.
                stillOpen = d->isVisible();
                if (stillOpen)
                    d->reject();
            });
            return d->exec();
        };
        picker.OpenHouseListEditor();
        QVERIFY(!stillOpen);
        // The picker is new, so an empty list after Esc means that nothing of the typed text was
        // taken.
        QCOMPARE(picker.Address()->HouseList(), taken ? (QStringList{"12", "15", "16", "17"}) : QStringList());
    }

    void regionChangeRefused()
    {
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        // The default code is the home region that clearing goes back to.
        picker.Address()->SetDefaultCode(QStringLiteral("600000000000000"));
        picker.Address()->SetCode(kPskov + kLenina);
        picker.AllowRegionChange = false;
        // This runner would pick region 78 if it were called, so an unwanted browse would show in
        // both the count and the code.
        TBrowsePick pick{QStringLiteral("city_id"), QStringLiteral("78000000000")};
        picker.ModalRunner = std::ref(pick);
        QVERIFY(!picker.BrowseLevel(TFormGetAddress::tgRegion));
        QCOMPARE(pick.Calls, 0);
        QCOMPARE(dialogs.AllText(), QStringLiteral("Выбор другого региона заблокирован!"));
        QCOMPARE(picker.Address()->Code(), kPskov + kLenina);
        // The clear button still goes back to the home region.
        picker.ClearLevel(TFormGetAddress::tgRegion);
        // Clearing the region is not held back by AllowRegionChange. It restores the default code,
        // and the city and street are gone with it.
        QCOMPARE(picker.Address()->Code(), QStringLiteral("600000000000000"));
        // The edits are indexed by level: 0 region, 1 district, 2 city, 3 settlement, 4 street.
        QCOMPARE(picker.EditLevel[0]->text(), QStringLiteral("Псковская обл"));
        QVERIFY(picker.EditLevel[2]->text().isEmpty());
    }

    void browseResetsLowerLevels()
    {
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        // The 15 digits split as 60 001 000 001 0001: region, district, city, settlement, street.
        // Zeros mean that the level is not chosen, here the city.
        picker.Address()->SetCode(QStringLiteral("600010000010001")); // Борки, Центральная
        picker.ShowNames();
        QCOMPARE(picker.EditLevel[3]->text(), QStringLiteral("д Борки"));
        QCOMPARE(picker.EditLevel[4]->text(), QStringLiteral("ул Центральная"));
        // A level's code is the 11 digits without the street, with the levels below it set to
        // zero.
        QCOMPARE(picker.EditLevelCode[1]->text(), QStringLiteral("60001000000"));
        // Confirming the district already chosen must keep the settlement and street; only a
        // different one resets them.
        TBrowsePick same{QStringLiteral("city_id"), QStringLiteral("60001000000")};
        picker.ModalRunner = std::ref(same);
        QVERIFY(picker.BrowseLevel(TFormGetAddress::tgDistrict));
        QCOMPARE(same.Caption, QStringLiteral("Просмотр справочника: Районы области"));
        QCOMPARE(same.Rows, 2);
        QCOMPARE(picker.Address()->Code(), QStringLiteral("600010000010001"));
        // District 002 replaces 001 and everything below turns to zero: 600010000010001 becomes
        // 600020000000000.
        TBrowsePick other{QStringLiteral("city_id"), QStringLiteral("60002000000")};
        picker.ModalRunner = std::ref(other);
        QVERIFY(picker.BrowseLevel(TFormGetAddress::tgDistrict));
        QCOMPARE(picker.Address()->Code(), QStringLiteral("600020000000000"));
        QCOMPARE(picker.EditLevel[1]->text(), QStringLiteral("Печорский р-н"));
        QVERIFY(picker.EditLevel[3]->text().isEmpty());
        // The street needs a city, a settlement or a federal city.
        QVERIFY(!picker.BrowseLevel(TFormGetAddress::tgStreet));
        // AllText holds this message alone, so the two district browses before it raised no box.
        QCOMPARE(dialogs.AllText(), QStringLiteral("Не выбран город или село\\поселок."));
        // A federal city's streets hang under the region.
        picker.Address()->SetCode(QStringLiteral("780000000000000"));
        // Region 78 has no city or settlement in its code, yet the street browse opens. The chosen
        // street_id fills the last four digits.
        TBrowsePick nevsky{QStringLiteral("street_id"), QStringLiteral("0001")};
        picker.ModalRunner = std::ref(nevsky);
        QVERIFY(picker.BrowseLevel(TFormGetAddress::tgStreet));
        QCOMPARE(picker.Address()->Code(), QStringLiteral("780000000000001"));
        // Clearing the street empties only the street; an empty level stays.
        picker.ClearLevel(TFormGetAddress::tgStreet);
        QCOMPARE(picker.Address()->Code(), QStringLiteral("780000000000000"));
        // The district is already empty here; clearing it must not touch the region above.
        picker.ClearLevel(TFormGetAddress::tgDistrict);
        QCOMPARE(picker.Address()->Code(), QStringLiteral("780000000000000"));
    }

    void deletedStreetRefused()
    {
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        picker.Address()->SetCode(kPskov + kLenina);
        picker.AllowDeleted = false;
        // The same runner serves both attempts, so the only difference between them is
        // AllowDeleted.
        TBrowsePick pick{QStringLiteral("street_id"), kOld};
        picker.ModalRunner = std::ref(pick);
        QVERIFY(!picker.BrowseLevel(TFormGetAddress::tgStreet));
        // Here the browse does open and the refusal comes after the choice, unlike the blocked
        // region, which is refused beforehand.
        QCOMPARE(pick.Calls, 1);
        // The deleted street is listed even while it may not be chosen.
        QCOMPARE(pick.Rows, 4);
        QCOMPARE(dialogs.AllText(), QStringLiteral("Улица помечена как удаленная!\r\nВыбор запрещен."));
        QCOMPARE(picker.Address()->Code(), kPskov + kLenina);
        // Allowed, the same row is taken.
        picker.AllowDeleted = true;
        QVERIFY(picker.BrowseLevel(TFormGetAddress::tgStreet));
        QCOMPARE(picker.Address()->Code(), kPskov + kOld);
    }

    // A Cyrillic letter typed on a level opens its browse with the letter as
    // the search text; Delete clears the level; Up and Down move.
    void keys()
    {
        TScriptedDialogService dialogs;
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        picker.Address()->SetCode(kPskov + kLenina);
        picker.show();
        // Setting and moving the keyboard focus needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        TBrowsePick pick{QStringLiteral("street_id"), kMira};
        picker.ModalRunner = std::ref(pick);
        picker.EditLevel[4]->setFocus();
        typeText(picker.EditLevel[4], QStringLiteral("т"));
        QCOMPARE(pick.Calls, 1);
        QCOMPARE(pick.Caption, QStringLiteral("Просмотр справочника: Улицы"));
        // The typed small letter reaches the search field in upper case.
        QCOMPARE(pick.SearchText, QStringLiteral("Т"));
        // The pending letter must be used up by one browse; otherwise the next one would open with
        // it still in the search field.
        QVERIFY(picker.PendingSearchText.isEmpty());
        QCOMPARE(picker.Address()->Code(), kPskov + kMira);
        // Latin letters and digits open nothing.
        typeText(picker.EditLevel[4], QStringLiteral("t"));
        typeText(picker.EditLevel[4], QStringLiteral("1"));
        // Still 1: neither the Latin letter nor the digit has started a browse.
        QCOMPARE(pick.Calls, 1);
        QTest::keyClick(picker.EditLevel[4], Qt::Key_Delete);
        // Delete empties the street digits only; the city stays.
        QCOMPARE(picker.Address()->Code(), kPskov + QStringLiteral("0000"));
        picker.EditLevel[4]->setFocus();
        QTest::keyClick(picker.EditLevel[4], Qt::Key_Up);
        QVERIFY(picker.EditLevel[3]->hasFocus());
        QTest::keyClick(picker.EditLevel[3], Qt::Key_Down);
        QVERIFY(picker.EditLevel[4]->hasFocus());
        // Enter opens the browse as a letter does, but with nothing to search for.
        QTest::keyClick(picker.EditLevel[4], Qt::Key_Return);
        QCOMPARE(pick.Calls, 2);
        // The runner has read the field anew, so an empty text shows that the earlier letter did
        // not come back.
        QCOMPARE(pick.SearchText, QString());
        QVERIFY(picker.LabelLevel[4]->font().bold() || picker.EditHouse->hasFocus());
        picker.hide();
    }

    // The answer matters only where a question is asked, so the other rows pass 0. List chooses
    // whether house goes in as a house list or into the single field. An empty box text means that
    // no box may appear.
    void ok_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("house");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        const QString warn = QStringLiteral("ПРЕДУПРЕЖДЕНИЯ:\r\n[W1].[Номер дома больше 999.]\r\n\r\nРекомендуется "
                                            "проверить указанные данные.\r\nЕсли вы уверены в правильности ввода - "
                                            "нажмите \"ДА\"\r\nСОХРАНИТЬ?");
        // A city needs a street: the house 12 is given and the address is still refused.
        QTest::newRow("city without street")
            << "600000010000000" << true << "12" << 0 << false << "ОШИБКИ:\r\n[C4].[Некорректный населенный пункт.]"
            << "Ошибка";
        // A settlement may do without a street, so the same house is accepted here.
        QTest::newRow("settlement without street, house list") << "600010000010000" << true << "12" << 0 << true << ""
                                                               << "";
        QTest::newRow("settlement without street, no house") << "600010000010000" << false << "" << 0 << false
                                                             << "ОШИБКИ:\r\n[C5].[Отсутствует\\некорректен номер "
                                                                "дома.]"
                                                             << "Ошибка";
        // 1500 is over 999, which is a warning and not an error: the same box comes up in both
        // rows and the answer alone decides.
        QTest::newRow("house 1500, yes") << "600000010000001" << false << "1500" << int(mbYes) << true << warn
                                         << "Возможное несоответствие";
        QTest::newRow("house 1500, no") << "600000010000001" << false << "1500" << int(mbNo) << false << warn
                                        << "Возможное несоответствие";
    }
    void ok()
    {
        QFETCH(QString, code);
        QFETCH(bool, list);
        QFETCH(QString, house);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QString, box);
        QFETCH(QString, caption);
        TScriptedDialogService dialogs;
        // The answer must be in place before OK runs, as the question is answered during that
        // call.
        dialogs.Answers = {answer};
        TFormGetAddress picker;
        picker.SetConnection(FDb->Database());
        picker.Address()->SetUsePostIndex(false);
        picker.Address()->SetUseRoom(false);
        if (list)
            picker.Address()->SetUseHouseList(true);
        picker.Address()->SetCode(code);
        // The picker is never shown, so its show handler is called by hand, after the switches and
        // the code are set.
        picker.FormShow();
        // isVisibleTo tells whether the panel would show if the picker did; isVisible would be
        // false for every panel of a hidden window. Exactly one of the two house panels may be on.
        QCOMPARE(picker.PanelHouseList->isVisibleTo(&picker), list);
        QCOMPARE(picker.PanelHouse->isVisibleTo(&picker), !list);
        QVERIFY(!picker.PanelPostIndex->isVisibleTo(&picker));
        if (list) {
            picker.AcceptHouseListText(house);
        } else {
            picker.EditHouse->setText(house);
        }
        // Only boxes raised by OK are to be counted, not one from taking the house list.
        dialogs.Boxes.clear();
        picker.ActionOkExecute();
        QCOMPARE(picker.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialogs.Boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(dialogs.Boxes.first().Text, box);
            QCOMPARE(dialogs.Boxes.first().Caption, caption);
        }
    }

    void help()
    {
        TMemoryProgressLog log;
        TFormGetAddress::FillHouseListHelp(&log);
        QStringList texts;
        // Texts keeps the order of the log, so an index found in it also points to the same line
        // in log.Lines().
        for (const auto& l : log.Lines())
            texts << l.Text;
        QCOMPARE(texts.first(), QStringLiteral("При добавлении новых адресов имеется возможность внесения сразу "
                                               "многих домов по выбранному населенному пункту/улице."));
        const int example = texts.indexOf(QStringLiteral("Пример ввода сразу 20 домов:"));
        // indexOf gives -1 for a missing heading, and 0 would put it at the top, where the
        // introduction belongs; both fail.
        QVERIFY(example > 0);
        QCOMPARE(texts.mid(example + 1, 4), (QStringList{"12 в", "15-29", "124", "217-219"}));
        QCOMPARE(log.Lines().at(example + 1).Color, clNavy);
        QVERIFY(texts.contains(QStringLiteral("Ч(12-16)")));
        QVERIFY(texts.contains(QStringLiteral("Н(15-29)")));
        QCOMPARE(log.Lines().last().Color, clMaroon);
        // The example list gives the twenty houses it promises.
        TClassAddress a;
        // The lines are taken from the help itself, so the example and the parser can't drift
        // apart: 1 + 15 + 1 + 3 = 20.
        QCOMPARE(a.SetHouseList(texts.mid(example + 1, 4), true), 20);
    }

private:
    // Made in initTestCase and released in cleanupTestCase; the tests between them only hand its
    // connection to their pickers.
    std::unique_ptr<TTestDatabase> FDb;
};

// Creates the QApplication that the widgets need and runs the private slots. Since the Q_OBJECT
// class is declared in a source file, its moc output has to be included below.
QTEST_MAIN(TestGetAddress)
#include "tst_getaddress.moc"
