// The grid filter frame over a real database: every filter mode and
// modifier on a small table (typed quotes, percent signs and SQL included),
// the full-address modes over directory rows, the failure text, the keys
// F6 / F7 / F8 and Enter, the field list, the pending text and the advanced
// panel.
#include "FrameEhGrid4DSUnit.h"
#include "FrameFilterGridUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Types a text key by key (QTest::keyClicks takes Latin-1 only).
void Type(QWidget* w, const QString& text)
{
    // Each character is sent straight to the widget as a synchronous event, so no window needs the
    // focus and the result can be read as soon as the call returns. The key code is unknown on
    // purpose: the edit takes the character from the event's text, which carries Cyrillic as well
    // as Latin.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Three columns in one entry, each inside its own tag. The rows for trio, multi_s and multi_l
// share it, and F1 is the surname.
const QString kTrio = QStringLiteral("<F1>t.fam</F1><F2>t.im</F2><F3>t.ot</F3>");
} // namespace

// One window, one database and one pair of frames serve all the tests, and Qt Test runs the slots
// in declaration order. Settings therefore survive from test to test: a test must set its own
// query, entries and modes, by Setup or by hand, and put back flags that Setup does not touch.
class TestFilter : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTestDatabase> FDb;
    // Not handed to the frames by any call here, yet the boxes they show are recorded in it, so a
    // test reads Boxes where a user would see a message.
    TScriptedDialogService* FDialogs = nullptr;
    QWidget* FWindow = nullptr;
    // Both frames are children of FWindow and go with it; these pointers own nothing.
    TFrameFilterGrid* FFilter = nullptr;
    TFrameEhGrid4DS* FGrid = nullptr;

    // The ids of the rows the grid shows, ascending.
    QList<int> Ids()
    {
        QList<int> ids;
        // A filter that matches no row gives an empty list here, which is how the rows expecting
        // no ids pass.
        if (!FGrid->HasData())
            return ids;
        // All rows are loaded before the walk, so the list covers the whole result and not just
        // the part fetched for display.
        FGrid->FetchAllRows();
        TDataSet* ds = FGrid->DataSet();
        ds->First();
        while (!ds->Eof()) {
            ids << ds->FieldByName(QStringLiteral("id")).Value().toInt();
            ds->Next();
        }
        // The queries have no order by, so the server may return rows in any order; sorting makes
        // the list comparable with the expected one.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Prepares a test with a single field. The query has to end in a where clause ("where 1=1"),
    // because the composed condition begins with " and " and is added to it.
    void Setup(const QString& query, const QString& entry, const QString& mode)
    {
        FGrid->SetQueryText(query);
        FFilter->SetCaptions({QStringLiteral("Поле")});
        FFilter->SetFieldEntries({entry});
        FFilter->SetModes({mode});
        FFilter->EditFind->clear();
        // The condition left on the shared grid by the previous test is removed here. A test that
        // wants its own condition, as other() does, must set it after Setup.
        FGrid->SetFilterCondition(QString(), {}, {});
    }

private slots:
    void initTestCase()
    {
        FDialogs = new TScriptedDialogService;
        FDb = std::make_unique<TTestDatabase>();
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        QVERIFY2(FDb->Exec("create table tflt (id integer not null primary key, code varchar(20), num integer, "
                           "fam varchar(40), im varchar(40), ot varchar(40), name varchar(100))"),
                 qPrintable(FDb->Error()));
        // Each row serves particular cases: 1 and 2 share the beginnings AB and ИВАНОВ, 3 has an
        // apostrophe, 4 a percent sign and a null patronymic, 5 a code that reads like SQL, names
        // with Ё and an underscore. ЛЕНИНА stands in rows 1 and 3 only. Changing a value shifts
        // the expected ids in modes_data.
        const QList<QVariantList> rows = {
            {1, "ABC", 10, "ИВАНОВ", "ПЕТР", "СЕРГЕЕВИЧ", "УЛИЦА ЛЕНИНА 12"},
            {2, "ABD", 20, "ИВАНОВА", "МАРИЯ", "ПЕТРОВНА", "ПРОСПЕКТ МИРА 5"},
            {3, "O'BRIEN", 30, "ПЕТРОВ", "ИВАН", "ИВАНОВИЧ", "ЛЕНИНА ПЛОЩАДЬ"},
            {4, "50%", 40, "СИДОРОВ", "ПАВЕЛ", QVariant(), "НАБЕРЕЖНАЯ 50% СКИДКА"},
            {5, "X' OR '1'='1", 50, "ЁЖИКОВ", "ЁМА", "ЁЛКИНИЧ", "ТЕСТ_1"},
        };
        // The values are bound, so the apostrophes and the SQL-like code reach the table exactly
        // as written above.
        for (const QVariantList& r : rows)
            QVERIFY2(FDb->Exec("insert into tflt values (:id, :code, :num, :fam, :im, :ot, :name)", r,
                               {"id", "code", "num", "fam", "im", "ot", "name"}),
                     qPrintable(FDb->Error()));
        // A region, a district, a town, two streets and four address rows.
        const QList<QStringList> cities = {
            {"60000000000", "Псковская", "обл"}, {"60001000000", "Печорский", "р-н"}, {"60001001000", "Печоры", "г"}};
        for (const QStringList& c : cities)
            QVERIFY(FDb->Exec("insert into city (city_id, name, sokr) values (:c, :n, :s)", {c[0], c[1], c[2]},
                              {"c", "n", "s"}));
        QVERIFY(FDb->Exec("insert into street (city_id, street_id, name, sokr) values "
                          "('60001001000', '0001', 'Ленина', 'ул')"));
        QVERIFY(FDb->Exec("insert into street (city_id, street_id, name, sokr) values "
                          "('60001001000', '0002', 'Мира', 'ул')"));
        // The house numbers differ because the address tests use them as row ids. Street 0000 has
        // no row in the street table, which gives an address with a town but no street; only house
        // 14 has an index.
        const QList<QVariantList> addrs = {{"0001", 12, ""}, {"0001", 14, "А"}, {"0002", 5, ""}, {"0000", 0, ""}};
        for (const QVariantList& a : addrs)
            QVERIFY2(FDb->Exec("insert into ma_addr (guid, lpunpp, city_id, street_id, house, ind_house) values "
                               "('{G}', 1, '60001001000', :s, :h, :i)",
                               a, {"s", "h", "i"}),
                     qPrintable(FDb->Error()));

        FWindow = new QWidget;
        auto* l = new QVBoxLayout(FWindow);
        FFilter = new TFrameFilterGrid(FWindow);
        FGrid = new TFrameEhGrid4DS(FWindow);
        l->addWidget(FFilter);
        l->addWidget(FGrid, 1);
        FFilter->SetGrid(FGrid);
        // With background fetching off, a test can compare the rows right after triggering the
        // filter.
        FGrid->SetBackgroundFetch(false);
        FGrid->SetConnection(FDb->Database());
        // The key is id, and Ids() reads the same column, so every query that opens must return a
        // column of that name; the address queries alias house to it.
        FGrid->SetKeyFields({QStringLiteral("id")});
        FWindow->resize(700, 400);
        FWindow->show();
        FWindow->activateWindow();
        // The focus checks and mouse positions further on need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow));
    }

    void cleanupTestCase()
    {
        // The order matters: the grid goes first because it works on the database's connection,
        // then the database, and the dialog service last so that it outlives everything that could
        // show a box.
        delete FWindow;
        FDb.reset();
        delete FDialogs;
    }

    void init()
    {
        // Runs before every test and every data row, so a count of boxes in a test starts from
        // zero.
        FDialogs->Boxes.clear();
        // hasFocus() is true only in the active window, and advancedPanel shows a window of its
        // own, so the activation is taken back when another window holds it.
        if (FWindow && QApplication::activeWindow() != FWindow) {
            FWindow->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(FWindow));
        }
    }

    // ---- the composition itself (statement text and bound values)

    void addressText()
    {
        // The text is passed by reference and comes back normalized: trimmed, in upper case, with
        // inner runs of spaces reduced to one.
        QString text = QStringLiteral("  ленина   14 ");
        const TFilterCondition c =
            TFrameFilterGrid::ComposeCondition(QStringLiteral("address_home"), QStringLiteral("sa"), text);
        QCOMPARE(text, QStringLiteral("ЛЕНИНА 14"));
        // The words are joined by percent signs, so they must occur in the address in the typed
        // order but may have anything between them: "ЛЕНИНА 14" becomes "%ЛЕНИНА%14%".
        QCOMPARE(c.Values, QVariantList{QStringLiteral("%ЛЕНИНА%14%")});
        QVERIFY(c.Sql.startsWith(QStringLiteral(" and upper(")));
        // The statement holds only the parameter name; the typed text travels in Values and never
        // becomes part of the SQL.
        QVERIFY(c.Sql.endsWith(QStringLiteral(" like :fltv1")));
        // The home variant leaves the room out. The second argument of AddressExpression decides
        // this: true adds the room columns, false stops at the house.
        QVERIFY(!c.Sql.contains(QStringLiteral("room")));
        QVERIFY(TFrameFilterGrid::AddressExpression(QStringLiteral("a"), true).contains(QStringLiteral("a.ind_room")));
        // The full text as the server composes it.
        TClassConnectionIB* cn = FDb->Connection();
        // The expression is run by the server itself, since the typed pattern is matched against
        // this composed string. Its order and separators decide what a user can find.
        const QString full = cn->QueryValue(QStringLiteral("select first 1 ") +
                                            TFrameFilterGrid::AddressExpression(QStringLiteral("sa"), false) +
                                            QStringLiteral(" from ma_addr sa where sa.house = 14"))
                                 .toString();
        QCOMPARE(full, QStringLiteral("ПСКОВСКАЯ ОБЛ, ПЕЧОРСКИЙ Р-Н, ПЕЧОРЫ Г, ЛЕНИНА УЛ, ДОМ 14/А"));
        const QString town = cn->QueryValue(QStringLiteral("select first 1 ") +
                                            TFrameFilterGrid::AddressExpression(QStringLiteral("sa"), false) +
                                            QStringLiteral(" from ma_addr sa where sa.street_id = '0000'"))
                                 .toString();
        // A missing street leaves an empty place between two commas instead of making the whole
        // address null, so such a row can still be found by its town or region. House 0 is printed
        // like any other.
        QCOMPARE(town, QStringLiteral("ПСКОВСКАЯ ОБЛ, ПЕЧОРСКИЙ Р-Н, ПЕЧОРЫ Г, , ДОМ 0"));
    }

    // ---- every mode on the fixture

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        const QList<int> all{1, 2, 3, 4, 5};

        // The text is trimmed and put in upper case before matching: " ab " becomes AB, the
        // beginning of ABC and ABD.
        QTest::newRow("starting") << "starting"
                                  << "t.code"
                                  << " ab " << QList<int>{1, 2};
        // Mode names are accepted in any case. The letter Ё lies outside the range А to Я, so it
        // shows that the case conversion does not stop at that range.
        QTest::newRow("starting cyrillic yo") << "STARTING"
                                              << "t.fam"
                                              << "ёж" << QList<int>{5};
        QTest::newRow("equal quote") << "equal"
                                     << "t.code"
                                     << "o'brien" << QList<int>{3};
        // The typed text is, in upper case, exactly the code of row 5. Finding that row alone
        // shows that the text is compared as a value.
        QTest::newRow("equal injection") << "equal"
                                         << "t.code"
                                         << "x' or '1'='1" << QList<int>{5};
        // Pasted into the statement, this text would make the condition true for every row; as a
        // value it equals no code, so nothing is found.
        QTest::newRow("equal injection 2") << "equal"
                                           << "t.code"
                                           << "' or 1=1 --" << QList<int>{};
        QTest::newRow("equal number") << "equal"
                                      << "t.num"
                                      << "30" << QList<int>{3};
        // The text is split at runs of spaces into a list of values; ZZZ matches nothing and does
        // not disturb the other two.
        QTest::newRow("equal_in") << "equal_in"
                                  << "t.code"
                                  << "ABC   ABD ZZZ" << QList<int>{1, 2};
        QTest::newRow("like") << "like"
                              << "t.name"
                              << "ленина" << QList<int>{1, 3};
        QTest::newRow("like percent typed") << "like"
                                            << "t.name"
                                            << "50%" << QList<int>{4};
        // A typed percent sign keeps its meaning as a wildcard: Л%НА finds ЛЕНИНА in rows 1 and 3.
        QTest::newRow("like percent wildcard") << "like"
                                               << "t.name"
                                               << "Л%НА" << QList<int>{1, 3};
        QTest::newRow("like underscore wildcard") << "like"
                                                  << "t.name"
                                                  << "ТЕСТ_" << QList<int>{5};
        QTest::newRow("like quote") << "like"
                                    << "t.code"
                                    << "'" << QList<int>{3, 5};
        // Both words must be present, in this order: row 3 also has ЛЕНИНА but no 12 after it, so
        // only row 1 remains.
        QTest::newRow("like_spaced") << "like_spaced"
                                     << "t.name"
                                     << "ленина  12" << QList<int>{1};
        // The words go to the tagged columns by position, the first to F1, the second to F2, the
        // third to F3, and each is compared with the beginning of its column.
        QTest::newRow("trio full") << "trio" << kTrio << "иванов петр сергеевич" << QList<int>{1};
        // A beginning is enough, so ИВАНОВ finds ИВАНОВА as well; the next row adds the initial П,
        // which keeps ПЕТР and drops МАРИЯ.
        QTest::newRow("trio surname") << "trio" << kTrio << "иванов" << QList<int>{1, 2};
        QTest::newRow("trio initial") << "trio" << kTrio << "иванов  п" << QList<int>{1};
        // Digits alone do not narrow the list of names: all rows stay, and no error is shown.
        QTest::newRow("trio digits") << "trio" << kTrio << "12345" << all;
        // A single word is looked up in the surname only. ПЕТ also begins the first name in row 1
        // and the patronymic in row 2, and neither of them is found.
        QTest::newRow("multi_s") << "multi_s" << kTrio << "пет" << QList<int>{3};
        // The same rule, but matching anywhere in the surname: ВАН is inside ИВАНОВ and ИВАНОВА,
        // while the first name ИВАН in row 3 does not count.
        QTest::newRow("multi_l") << "multi_l" << kTrio << "ван" << QList<int>{1, 2};
        // The digits are removed before the search, so ЛЕНИНА12 works as ЛЕНИНА and row 3, which
        // has no 12, is found too.
        QTest::newRow("del_num") << "like.del_num"
                                 << "t.name"
                                 << "ленина12" << QList<int>{1, 3};
        // The entry is the whole condition here and the typed text plays no part: num > 25 leaves
        // 30, 40 and 50.
        QTest::newRow("noop") << "noop"
                              << " and t.num > 25"
                              << "anything" << QList<int>{3, 4, 5};
        // The mark :###: is replaced by the typed text inside the statement. An apostrophe must
        // not end the literal around the mark, so this row finds the two codes that contain one.
        QTest::newRow("embed") << "embed"
                               << " and t.code like '%:###:%'"
                               << "'" << QList<int>{3, 5};
        // Placed between the quotes unchanged, this text would give t.code = '' or ''='', which is
        // true for all rows; the expected result is none.
        QTest::newRow("embed sql typed") << "embed"
                                         << " and t.code = ':###:'"
                                         << "' or ''='" << QList<int>{};
        QTest::newRow("embed bare") << "embed"
                                    << " and t.num = :###:"
                                    << "20" << QList<int>{2};
        // Spaces only are trimmed to an empty text, and an empty text means no condition.
        QTest::newRow("empty text") << "like"
                                    << "t.name"
                                    << "   " << all;
    }

    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QList<int>, ids);
        Setup(QStringLiteral("select t.id from tflt t where 1=1"), entry, mode);
        Type(FFilter->EditFind, typed);
        FFilter->ActRefreshFilter->trigger();
        // Checked before the ids because a failed filter also ends with all rows shown, so a row
        // that expects all of them could not tell failure from success by its ids.
        QVERIFY2(FDialogs->Boxes.isEmpty(), qPrintable(FDialogs->AllText()));
        QCOMPARE(Ids(), ids);
    }

    void addressModes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("houses");
        // The expected lists hold house numbers in ascending order, since Ids() reads house under
        // the alias id.
        QTest::newRow("street and house") << "ленина 14" << QList<int>{14};
        QTest::newRow("town and street") << "печоры мира" << QList<int>{5};
        // The region is part of each composed address, so the row without a street is found as
        // well.
        QTest::newRow("region") << "псковская" << QList<int>{0, 5, 12, 14};
        QTest::newRow("index") << "дом 14/а" << QList<int>{14};
        // No address contains an apostrophe, so the result is empty; the point is that no error
        // box appears either.
        QTest::newRow("quote") << "ленина' 14" << QList<int>{};
    }

    void addressModes()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, houses);
        Setup(QStringLiteral("select sa.house as id from ma_addr sa where 1=1"), QStringLiteral("sa"),
              QStringLiteral("address_home"));
        Type(FFilter->EditFind, typed);
        FFilter->ActRefreshFilter->trigger();
        QVERIFY2(FDialogs->Boxes.isEmpty(), qPrintable(FDialogs->AllText()));
        QCOMPARE(Ids(), houses);
    }

    // ---- failure

    void failure_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::newRow("text for a number") << "select t.id from tflt t where 1=1"
                                           << "t.num"
                                           << "equal"
                                           << "abc";
        // Unlike address_home, this mode also reads the room columns, and over ma_addr the
        // statement fails when it is opened.
        QTest::newRow("no flat columns") << "select sa.house as id from ma_addr sa where 1=1"
                                         << "sa"
                                         << "address"
                                         << "ленина";
    }

    void failure()
    {
        QFETCH(QString, query);
        QFETCH(QString, entry);
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        Setup(query, entry, mode);
        // The unfiltered row count is taken first, so that it can be compared with the count after
        // the failure.
        FGrid->OpenQuery(false);
        const int all = Ids().size();
        Type(FFilter->EditFind, typed);
        FFilter->ActRefreshFilter->trigger();
        // One box, the filter's own; the grid frame's box is not shown.
        QCOMPARE(FDialogs->Boxes.size(), 1);
        QCOMPARE(FDialogs->Boxes.first().Text, QStringLiteral("Введены некорректные данные в поле фильтра!"));
        QCOMPARE(FDialogs->Boxes.first().Kind, mkError);
        // A failed filter is undone completely: the edit is emptied, the condition is taken off
        // the grid, and the grid is opened again with all its rows.
        QCOMPARE(FFilter->EditFind->text(), QString());
        QCOMPARE(FGrid->WhereFilter(), QString());
        QCOMPARE(Ids().size(), all);
        // The grid shows its own box again afterwards.
        FDialogs->Boxes.clear();
        FGrid->SetQueryText(QStringLiteral("select nosuch from no_such_table where 1=1"));
        // The filter silences the grid's own message only for its attempt. Here the grid is
        // rebuilt directly, reports failure by returning false and shows its box itself.
        QVERIFY(!FGrid->Rebuild(true));
        QCOMPARE(FDialogs->Boxes.size(), 1);
        QVERIFY(FDialogs->Boxes.first().Text.startsWith(QStringLiteral("Ошибка при открытии набора!")));
    }

    // ---- keys, field list, pending text, advanced panel

    void keys()
    {
        Setup(QStringLiteral("select t.id from tflt t where 1=1"), QStringLiteral("t.code"),
              QStringLiteral("starting"));
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow));
        FFilter->EditFind->setFocus();
        Type(FFilter->EditFind, QStringLiteral("ab"));
        QCOMPARE(FFilter->EditFind->text(), QStringLiteral("AB")); // upper-case input
        QVERIFY(FFilter->BBFind->font().bold()); // bold while the edit has the focus
        QTest::keyClick(FFilter->EditFind, Qt::Key_F7);
        QCOMPARE(Ids(), (QList<int>{1, 2}));
        // F6 does two things at once: it empties the edit and reopens the grid without the
        // condition.
        QTest::keyClick(FFilter->EditFind, Qt::Key_F6);
        QCOMPARE(FFilter->EditFind->text(), QString());
        QCOMPARE(Ids().size(), 5);

        // Enter applies and moves into the grid when there is a result.
        FFilter->EditFind->setFocus();
        Type(FFilter->EditFind, QStringLiteral("abc"));
        QTest::keyClick(FFilter->EditFind, Qt::Key_Return);
        QCOMPARE(Ids(), QList<int>{1});
        QVERIFY(FGrid->FrameGrid->hasFocus());
        QVERIFY(!FFilter->BBFind->font().bold());
        // With no result the focus stays in the edit.
        FFilter->EditFind->setFocus();
        FFilter->EditFind->setText(QStringLiteral("NOSUCH"));
        QTest::keyClick(FFilter->EditFind, Qt::Key_Return);
        QVERIFY(!FGrid->HasData());
        QVERIFY(FFilter->EditFind->hasFocus());
        // Down goes into the grid.
        QTest::keyClick(FFilter->EditFind, Qt::Key_Down);
        QVERIFY(FGrid->FrameGrid->hasFocus());

        // F8 with one field focuses the edit.
        QTest::keyClick(FGrid->FrameGrid, Qt::Key_F8);
        QVERIFY(!FFilter->EditFind->hasFocus()); // the frame's keys work inside the frame only
        FFilter->CBFind->setFocus();
        QTest::keyClick(FFilter->CBFind, Qt::Key_F8);
        QVERIFY(FFilter->EditFind->hasFocus());
        // Leaves the shared grid without text and condition for the tests that follow.
        FFilter->EditFind->clear();
        FFilter->ActClearFilter->trigger();
    }

    void fieldList()
    {
        // Setup handles one field only, so this test fills captions, entries and modes itself. The
        // lists are parallel: an index in the drop-down picks the entry and the mode at the same
        // place.
        FGrid->SetQueryText(QStringLiteral("select t.id from tflt t where 1=1"));
        FFilter->SetCaptions({QStringLiteral("Код"), QStringLiteral("Фамилия")});
        FFilter->SetFieldEntries({QStringLiteral("t.code"), QStringLiteral("t.fam")});
        FFilter->SetModes({QStringLiteral("starting")}); // one mode: beyond it the first field is used
        FFilter->SetModes({}); // an empty list changes nothing
        QCOMPARE(FFilter->Modes().size(), 1);
        QCOMPARE(FFilter->FieldIndex(), 0);

        FFilter->SetFieldIndex(1);
        FFilter->SetSearchText(QStringLiteral("ab"));
        FFilter->ActRefreshFilter->trigger();
        // Field 1 has no mode of its own, so entry 0 with mode 0 is used: AB begins two codes,
        // while no surname in the table begins with it.
        QCOMPARE(Ids(), (QList<int>{1, 2})); // by code, not by surname

        // Choosing another field empties the edit; with RunOnFieldChange it applies.
        FFilter->RunOnFieldChange = true;
        // The index goes from 1 to 0, a real change; setting the same index again would send no
        // change signal.
        FFilter->CBFind->setCurrentIndex(0);
        QCOMPARE(FFilter->EditFind->text(), QString());
        QVERIFY(FFilter->EditFind->hasFocus());
        QCOMPARE(Ids().size(), 5);
        // The frame is shared and Setup does not reset this flag, so it is switched off here.
        FFilter->RunOnFieldChange = false;

        // F8 with two fields opens the list; F8 again closes it and focuses the edit.
        FFilter->EditFind->setText(QStringLiteral("X"));
        // Called directly in place of the key, because an open list is a window of its own and
        // takes the keys.
        FFilter->OpenFieldList();
        QVERIFY(FFilter->CBFind->view()->isVisible());
        FFilter->OpenFieldList();
        QVERIFY(!FFilter->CBFind->view()->isVisible());
        QCOMPARE(FFilter->EditFind->text(), QString());
        QVERIFY(FFilter->EditFind->hasFocus());

        // Arrows in the closed list: Up to the grid.
        FFilter->CBFind->setFocus();
        QTest::keyClick(FFilter->CBFind, Qt::Key_Up);
        QVERIFY(FGrid->FrameGrid->hasFocus());
        QCOMPARE(FFilter->FieldIndex(), 0); // the arrows do not change the field

        // Captions: an empty list empties the drop-down.
        FFilter->SetCaptions({});
        QCOMPARE(FFilter->CBFind->count(), 0);
        // With no captions there is no current field, and the index becomes -1; the next Setup
        // fills the list again.
        QCOMPARE(FFilter->FieldIndex(), -1);
    }

    void noModes()
    {
        FGrid->SetQueryText(QStringLiteral("select t.id from tflt t where 1=1"));
        // A condition that would leave only row 1, so that its removal shows in the row count.
        FGrid->SetFilterCondition(QStringLiteral(" and t.id = 1"), {}, {});
        TFrameFilterGrid bare;
        bare.SetGrid(FGrid);
        bare.BuildFilter(true); // no modes: the filter is removed
        QCOMPARE(Ids().size(), 5);
    }

    void other()
    {
        Setup(QStringLiteral("select t.id from tflt t where 1=1"), QString(), QStringLiteral("other"));
        FGrid->SetFilterCondition(QStringLiteral(" and t.id = :own"), {2}, {QStringLiteral("own")});
        FFilter->EditFind->setText(QStringLiteral("ABC"));
        const TFilterCondition c = FFilter->BuildFilter(true);
        // Mode other leaves filtering to the owner of the grid: the frame returns an empty
        // condition and touches neither the grid's condition nor the typed text. Contrast noModes,
        // where the condition is removed.
        QVERIFY(c.IsEmpty());
        QCOMPARE(Ids(), QList<int>{2}); // the owner's condition stays
        QCOMPARE(FFilter->EditFind->text(), QStringLiteral("ABC"));
    }

    void pendingText()
    {
        Setup(QStringLiteral("select t.id from tflt t where 1=1"), QStringLiteral("t.code"),
              QStringLiteral("starting"));
        FFilter->SetPendingText(QStringLiteral("ab"));
        // The edit is still empty when the refresh composes its condition, so all five rows are
        // shown; only then does the pending text appear, in upper case and with the cursor behind
        // its last letter.
        FFilter->ActRefreshFilter->trigger();
        QCOMPARE(Ids().size(), 5); // applied first, then the text is put back
        QCOMPARE(FFilter->EditFind->text(), QStringLiteral("AB"));
        QCOMPARE(FFilter->EditFind->cursorPosition(), 2);
        QVERIFY(FFilter->EditFind->hasFocus());
        FFilter->EditFind->clear();
        FFilter->ActRefreshFilter->trigger();
        QCOMPARE(FFilter->EditFind->text(), QString()); // used once
    }

    void clear()
    {
        Setup(QStringLiteral("select t.id from tflt t where 1=1"), QStringLiteral("t.code"),
              QStringLiteral("starting"));
        FFilter->SetSearchText(QStringLiteral("AB"));
        FFilter->ActRefreshFilter->trigger();
        QCOMPARE(Ids().size(), 2);
        FFilter->Clear();
        QCOMPARE(FFilter->EditFind->text(), QString());
        QCOMPARE(Ids().size(), 5);
    }

    void advancedPanel()
    {
        // A frame without parent or grid. Until show() is called isVisible() would be false for
        // every child, so the checks ask isHidden(), which tells whether the child itself was
        // hidden.
        TFrameFilterGrid f;
        QCOMPARE(f.height(), TFrameFilterGrid::LineHeight);
        QVERIFY(f.PanelUseAdv->isHidden());
        QCOMPARE(f.CBUseAdv->text(), QStringLiteral("Использовать дополнительную фильтрацию"));
        auto* panel = new QFrame;
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setFixedHeight(40);
        f.SetAdvancedPanel(panel);
        QVERIFY(f.AdvancedAvailable());
        QVERIFY(!f.PanelUseAdv->isHidden());
        QVERIFY(f.PanelFilterAdv->isHidden());
        QVERIFY(!f.AdvancedUsed());
        // The height is a sum of the parts on show: the filter line, the strip with the check box,
        // and the panel once it is opened.
        QCOMPARE(f.height(), TFrameFilterGrid::LineHeight + TFrameFilterGrid::UseAdvHeight);
        f.CBUseAdv->setChecked(true);
        QVERIFY(!f.PanelFilterAdv->isHidden());
        QVERIFY(f.AdvancedUsed());
        QCOMPARE(f.PanelUseAdv->frameShadow(), QFrame::Sunken);
        QCOMPARE(f.height(), TFrameFilterGrid::LineHeight + TFrameFilterGrid::UseAdvHeight + 40);
        // A click on the strip toggles the box.
        f.show();
        // Three pixels from the right edge the click lands on the strip itself and not on the
        // check box. The frame had to be shown first to have its real width.
        QTest::mouseClick(f.PanelUseAdv, Qt::LeftButton, {}, QPoint(f.PanelUseAdv->width() - 3, 5));
        QVERIFY(!f.CBUseAdv->isChecked());
        QVERIFY(f.PanelFilterAdv->isHidden());
        QCOMPARE(f.PanelUseAdv->frameShadow(), QFrame::Raised);
        // Without the check box the panel is always shown.
        f.SetAdvancedCheckBox(false);
        QVERIFY(!f.PanelFilterAdv->isHidden());
        // The box was left unchecked by the click above, yet the panel counts as used: without the
        // check box its state no longer matters, and the strip's height drops out of the sum.
        QVERIFY(f.AdvancedUsed());
        QCOMPARE(f.height(), TFrameFilterGrid::LineHeight + 40);
        // Making the panel unavailable outranks the other settings: strip and panel are both
        // hidden and only the filter line remains.
        f.SetAdvancedAvailable(false);
        QVERIFY(f.PanelUseAdv->isHidden());
        QVERIFY(f.PanelFilterAdv->isHidden());
        QCOMPARE(f.height(), TFrameFilterGrid::LineHeight);
        // A bevelled strip adds two pixels to the panel's height.
        TFrameFilterGrid g;
        g.PanelFilterAdv->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* panel2 = new QFrame;
        panel2->setFixedHeight(30);
        g.SetAdvancedPanel(panel2);
        g.SetAdvancedCheckBox(false);
        // The bevel is one pixel wide at the top and one at the bottom, so a panel of 30 takes 32.
        QCOMPARE(g.height(), TFrameFilterGrid::LineHeight + 32);
    }

    void captions()
    {
        TFrameFilterGrid f;
        QCOMPARE(f.Label1->text(), QStringLiteral("Фильтр"));
        QCOMPARE(f.Label2->text(), QStringLiteral("(F8)"));
        QCOMPARE(f.BBFind->text(), QStringLiteral("[F7]"));
        QCOMPARE(f.BBClear->text(), QStringLiteral("[F6]"));
        QCOMPARE(f.CBFind->maxVisibleItems(), 12);
        QVERIFY(!f.CBFind->isEditable());
        QVERIFY(f.EditFind->font().bold());
        QCOMPARE(f.Version(), QStringLiteral("1.0.0.18"));
        QCOMPARE(f.VersionDate(), QStringLiteral("19.11.2009\\10.08.2017"));
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included at the end, after the class.
QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
