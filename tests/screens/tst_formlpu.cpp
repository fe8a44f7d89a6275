// The institution directory headless: the siblings of the current row, the
// caption with the parent's name, descending into a group and back, the
// fund-holder-only refusal, the searches, and the selection frame.
#include "ClassLpuUnit.h"
#include "FormLpuUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "FrameFilterGridUnit.h"
#include "FrameSelectLpuUnit.h"
#include "GridModelUnit.h"
#include "ModalDriverUnit.h"
#include "ScreenShotUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// Territories 26, 27, 30 at the top; the institutions of 26 below them.
bool fillLpu(TTestDatabase& db)
{
    // nppprev links a row to its parent: 26 has the members 45, 46 and 47, 30 has 60, and 27 has
    // none. The tests rely on the differences: master is 1 for 45 and 60, fomc is 0 for 47, and 46
    // alone has an end date. The doubled quotes in 47 are SQL escapes, so the stored name has
    // single ones.
    const char* rows[] = {
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress) values (1,0,0,'Все ЛПУ',0,0,'')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress) values (26,0,0,'ПСКОВ',0,0,'')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress) values (27,0,0,'ПРОЧИЕ',0,0,'')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress) values (30,0,0,'ОСТРОВ',0,0,'')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress,okato,ogrn) values (45,26,5,'ГБУЗ ПОЛИКЛИНИКА "
        "1',1,1,'г Псков, ул Ленина, 1','58401000000','1026000000001')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress,date_end) values (46,26,5,'ГБУЗ БОЛЬНИЦА "
        "2',1,0,'г Псков, ул Советская, 5','2020-01-01')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress) values (47,26,5,'ЧАСТНАЯ КЛИНИКА "
        "''ЗДОРОВЬЕ''',0,0,'г Псков, ул Мира, 7')",
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master,adress) values (60,30,5,'ОСТРОВСКАЯ ЦРБ',1,1,'г "
        "Остров')",
    };
    // Stops at the first row that fails, and the tests then print the database's error.
    for (const char* r : rows)
        if (!db.Exec(QString::fromUtf8(r)))
            return false;
    return true;
}

// Reads the keys through the grid's model row by row, so the list has the order shown on screen
// and a position in it equals the grid row.
QStringList shownKeys(TFrameEhGrid4DS* grid)
{
    QStringList keys;
    const int col = grid->FindColumn(QStringLiteral("npp"));
    for (int r = 0; r < grid->RecordCount(); ++r)
        keys << grid->Model()->data(grid->Model()->index(r, col)).toString();
    return keys;
}

// Uses that equality to turn a key into a row number. A key that is not shown gives -1 from
// indexOf and the result false, without moving the current row.
bool goToKey(TFrameEhGrid4DS* grid, const QString& key)
{
    const int i = shownKeys(grid).indexOf(key);
    return i >= 0 && grid->SetCurrentRow(i);
}
} // namespace

// Each test fills a database of its own and registers the scripted dialogs before it builds the
// window, so that a box is recorded instead of waiting for a user.
class TestFormLpu : public QObject {
    Q_OBJECT
private slots:
    // One walk through the tree: from the members of 26 up to the territories, down into 30, back
    // to 26, and finally a choice. The steps depend on each other's current row, so their order
    // matters.
    void siblingsDescendAndBack()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fillLpu(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormLpu form;
        form.SetConnection(db.Database());
        form.SetMode(1);
        // Loaded before show, because the window opens on the siblings of this institution, here
        // the members of 26.
        form.Lpu()->LoadByNpp(46);
        form.show();
        // With the option on, 47 would be missing from the list, since its fomc is 0.
        form.CBShowOnlyOMS->setChecked(false);
        QCOMPARE(form.windowTitle(), QStringLiteral("Справочник ЛПУ.  ПСКОВ"));
        Shot(&form, QStringLiteral("lpu"));
        QCOMPARE(shownKeys(form.FrGrid), (QStringList{"46", "45", "47"})); // ordered by name
        QCOMPARE(form.FieldByName(QStringLiteral("npp")).AsString(), QStringLiteral("46"));
        // The closed institution is drawn in red.
        const QModelIndex closed = form.FrGrid->Model()->index(0, 0);
        QCOMPARE(form.FrGrid->Model()->data(closed, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(form.FrGrid->ColumnTitles().value(1), QStringLiteral("Код ЛПУ"));

        // "Назад" climbs to the territories.
        form.BackClick();
        QCOMPARE(form.windowTitle(), QStringLiteral("Справочник ЛПУ.  Все территории"));
        QVERIFY(shownKeys(form.FrGrid).contains(QStringLiteral("30")));
        // After climbing, the current row is the parent just left, not the first territory.
        QCOMPARE(form.FieldByName(QStringLiteral("npp")).AsString(), QStringLiteral("26"));
        // OK on a territory with members descends instead of closing.
        QVERIFY(goToKey(form.FrGrid, QStringLiteral("30")));
        form.ActionOkExecute();
        QVERIFY(form.isVisible());
        QCOMPARE(shownKeys(form.FrGrid), QStringList{"60"});
        QCOMPARE(form.windowTitle(), QStringLiteral("Справочник ЛПУ.  ОСТРОВ"));

        // Only the members in the fund's system.
        form.Lpu()->LoadByNpp(45);
        form.ShowSiblings();
        form.CBShowOnlyOMS->setChecked(true);
        // 47 drops out because of fomc 0. The closed 46 stays, as the option does not look at the
        // end date.
        QCOMPARE(shownKeys(form.FrGrid), (QStringList{"46", "45"}));
        QCOMPARE(form.CBShowOnlyOMS->palette().color(QPalette::WindowText), QColor(Qt::red));
        form.CBShowOnlyOMS->setChecked(false);
        QCOMPARE(shownKeys(form.FrGrid).size(), 3);

        // A member without members of its own is chosen.
        QVERIFY(goToKey(form.FrGrid, QStringLiteral("46")));
        form.ActionOkExecute();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Lpu()->NppAsInteger(), 46);
        // Covers the whole walk: none of the steps above raised a box.
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

    void fundHoldersOnlyRefused()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fillLpu(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormLpu form;
        form.SetConnection(db.Database());
        form.SetMode(1);
        // Set before show, and it limits what OK accepts, not what is listed: 46 can still be made
        // current below.
        form.FundHoldersOnly = true;
        form.Lpu()->LoadByNpp(45);
        form.show();
        // 46 has master 0 and is refused with the window left open; 45 has master 1 and is
        // accepted in the same window.
        QVERIFY(goToKey(form.FrGrid, QStringLiteral("46")));
        form.ActionOkExecute();
        QVERIFY(form.isVisible());
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Можно выбрать только ЛПУ-фондодержателя!"));
        QVERIFY(goToKey(form.FrGrid, QStringLiteral("45")));
        form.ActionOkExecute();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(form.Lpu()->IsFundHolder);
    }

    // Columns: the field searched (0 code, 1 name, 2 address), the text typed, the text the box
    // shows afterwards, and the key that becomes current.
    void searches_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("current");
        // A code keeps only its digits, so " 4a7 " is shown and searched as 47.
        QTest::newRow("code with letters") << 0 << " 4a7 "
                                           << "47" << 47;
        // A search without a match ends on row 1 rather than staying on the starting row 26.
        QTest::newRow("code not found") << 0 << "999"
                                        << "999" << 1;
        // Text is put in upper case and its spaces are trimmed and collapsed. The words need not
        // be the whole name: 46 is stored as ГБУЗ БОЛЬНИЦА 2.
        QTest::newRow("name parts") << 1 << "  гбуз   больница "
                                    << "ГБУЗ БОЛЬНИЦА" << 46;
        // The typed quotes are part of the stored name, so they must reach the search as data and
        // not end a string in the query.
        QTest::newRow("name with a quote") << 1 << "'здоровье'"
                                           << "'ЗДОРОВЬЕ'" << 47;
        QTest::newRow("name not found") << 1 << "нет такой"
                                        << "НЕТ ТАКОЙ" << 1;
        // The address is stored in mixed case as "ул Советская", so the match has to ignore case.
        QTest::newRow("address") << 2 << "советская"
                                 << "СОВЕТСКАЯ" << 46;
    }
    void searches()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, shownText);
        QFETCH(int, current);
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fillLpu(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormLpu form;
        form.SetConnection(db.Database());
        form.SetMode(1);
        form.show();
        // None of the expected keys in the table is 26, so a search that did nothing would fail
        // each row.
        QCOMPARE(form.Lpu()->NppAsInteger(), 26); // the starting row
        form.FrFilter->SetFieldIndex(field);
        form.FrFilter->SetSearchText(typed);
        form.FrFilter->ActRefreshFilter->trigger();
        QCOMPARE(form.FrFilter->SearchText(), shownText);
        // Checks the institution object and the grid separately, as the search has to move both.
        QCOMPARE(form.Lpu()->NppAsInteger(), current);
        QCOMPARE(form.FieldByName(QStringLiteral("npp")).AsInteger(), current);
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

    void emptyDirectoryCloses()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormLpu form;
        form.SetConnection(db.Database());
        // Ends the modal loop if the window does not close by itself. Such an end gives Rejected
        // too, so it is the box check below that tells the two cases apart.
        QTimer::singleShot(2000, &form, [&form] { form.reject(); }); // a guard only
        QCOMPARE(form.ShowModal(), int(QDialog::Rejected));
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Не заполнены данные ЛПУ!!!\r\nВозможно отсутствует "
                                                          "справочник ЛПУ.\r\nНеобходимо его загрузить."));
    }

    void selectionFrame()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fillLpu(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        // Declared before the frame, so the frame is destroyed first and leaves its parent;
        // otherwise the parent would delete an object on the stack.
        QWidget owner;
        TFrameSelectLpu frame(&owner);
        frame.SetConnection(db.Database());
        frame.SetMode(1);
        frame.SetClearable(false);
        frame.FundHoldersOnly = true;
        QVERIFY(frame.SetKey(45));
        QCOMPARE(frame.LabelCaption(), QStringLiteral("ЛПУ:"));
        QCOMPARE(frame.EditFrame->text(),
                 QStringLiteral("ГБУЗ ПОЛИКЛИНИКА 1 (Код: 45, ОКАТО: 58401000000, ОГРН: 1026000000001)"));
        owner.show();
        QString title, current;
        // Has to be registered before SelectFromDirectory, which blocks while the directory is
        // open. The captured strings carry the findings out, to be checked after the window has
        // gone.
        WhenModal<TFormLpu>([&](TFormLpu* form) {
            title = form->windowTitle();
            current = form->FieldByName(QStringLiteral("npp")).AsString();
            form->BackClick();
            goToKey(form->FrGrid, QStringLiteral("30"));
            // The first OK descends because 30 has a member. The second chooses 60, which has no
            // members and has master 1, as FundHoldersOnly demands.
            form->ActionOkExecute(); // into ОСТРОВ
            form->ActionOkExecute(); // 60, a fund holder
        });
        QVERIFY(frame.SelectFromDirectory());
        QCOMPARE(title, QStringLiteral("Справочник ЛПУ.  ПСКОВ"));
        QCOMPARE(current, QStringLiteral("45"));
        QCOMPARE(frame.GetKey(), QStringLiteral("60"));
        QVERIFY(frame.EditFrame->text().startsWith(QStringLiteral("ОСТРОВСКАЯ ЦРБ (Код: 60")));
        // SetClearable(false) hides the clear button. isVisibleTo checks this relative to the
        // owner, whether or not the owner itself is on screen.
        QVERIFY(!frame.SBDelRef->isVisibleTo(&owner));

        // Cancelled: nothing changes.
        WhenModal<TFormLpu>([](TFormLpu* form) { form->reject(); });
        QVERIFY(!frame.SelectFromDirectory());
        QCOMPARE(frame.GetKey(), QStringLiteral("60"));
    }
};

QTEST_MAIN(TestFormLpu)
#include "tst_formlpu.moc"
