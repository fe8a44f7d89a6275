// The three sector address views headless over a small fixture: the rows
// and slots, add with the overlap question, consolidation and the summary,
// change with its checks and errors, delete (also with all sectors shown).
#include "AddressFixture.h"

#include "ClassAddressUnit.h"
#include "ClassLpuUnit.h"
#include "ClassSectorUnit.h"
#include "FormGetAddressUnit.h"
#include "FormSectorAddrHSUnit.h"
#include "FormSectorAddrNPUnit.h"
#include "FormSectorAddrSTUnit.h"
#include "GridModelUnit.h"
#include "ScriptedServicesUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace address_fixture;

namespace {
// The overlap questions begin differently, with an address or a street, but share this ending. The
// helper questions() recognises them by it, so it has to match the program's text to the letter,
// line ends included.
const QString kQuestionTail = QStringLiteral("\r\nуже имеется в другом участке\\участках\r\nтой же возрастной "
                                             "категории.\r\nРекомендуется проверить информацию и удалить дубли.\r\nВсе "
                                             "равно внести адрес в этот участок?\r\n(рекомендуется нажать \"НЕТ\").");

// The view of one sector of the fixture, set up as the main window does.
template <class TView>
struct TViewOf {
    // View keeps pointers to Lpu and Sector. Being declared last it is destroyed first, while both
    // still exist.
    TClassLpu Lpu;
    TClassSector Sector;
    TView View;
    TViewOf(TTestDatabase& db, const QString& guid)
    {
        // The connection and the query variant have to be set before the load that uses them.
        Lpu.SetConnection(db.Database());
        Lpu.SetQueryVariant(1);
        Lpu.LoadByNpp(kLpu);
        Sector.SetConnection(db.Database());
        Sector.LoadByGuid(guid);
        View.SetConnection(db.Database());
        View.SetInstitution(&Lpu);
        View.SetSector(&Sector);
        View.SetOperatorId(QStringLiteral("7"));
        // Without background fetching the number of rows does not depend on when the event loop
        // runs. Rows() and Go() fetch the rest themselves.
        View.FrGrid->SetBackgroundFetch(false);
        View.Setup();
        // The refresh is what fills the grid. The tests trigger it again after they switch the
        // institution or the all-sectors mode, as the setters alone are not relied on to reload.
        View.ActionFilterRefresh->trigger();
    }
    int Rows()
    {
        // Everything is fetched first, so the count covers the whole result and not just a loaded
        // part.
        View.FrGrid->FetchAllRows();
        return View.FrGrid->RecordCount();
    }
    // Walks the grid from the top and stops with the cursor on the first match, which is the row
    // that change and delete then work on. Without a match it returns false and the cursor stays
    // on the last row. The second pair is compared only if field2 is given.
    bool Go(const QString& field, const QString& value, const QString& field2 = QString(),
            const QString& value2 = QString())
    {
        View.FrGrid->FetchAllRows();
        for (int r = 0; r < View.FrGrid->RecordCount(); ++r) {
            // FieldByName reads the current row, so the cursor has to move before the comparison.
            View.FrGrid->SetCurrentRow(r);
            if (View.FrGrid->FieldByName(field).AsString() == value &&
                (field2.isEmpty() || View.FrGrid->FieldByName(field2).AsString() == value2))
                return true;
        }
        return false;
    }
};

// A picker runner that chooses the code and the houses and presses OK.
std::function<int(TFormGetAddress&)> choose(const QString& code, const QString& houses = QString(),
                                            const QString& house = QString())
{
    // The strings are captured by value, because the view runs this function long after the
    // arguments of choose() are gone.
    return [=](TFormGetAddress& picker) {
        // The code is the settlement's id followed by the street's, as in kPskov + kLenina. A
        // street part of 0000 stands for a settlement without a street. The code is set before
        // FormShow, which is called by hand since the dialog never opens.
        picker.Address()->SetCode(code);
        picker.FormShow();
        // Additions pass a list such as "1-20" or "6\n7". With no houses at all the picker is
        // accepted for the street or settlement alone.
        if (!houses.isEmpty())
            picker.AcceptHouseListText(houses);
        if (!house.isEmpty()) {
            // Changes pass one house with an optional index after a space: "16 Б" gives 16 and Б,
            // while "12" gives 12 and an empty index.
            picker.EditHouse->setText(house.section(QLatin1Char(' '), 0, 0));
            picker.EditHouseIndex->setText(house.section(QLatin1Char(' '), 1, 1));
        }
        picker.ActionOkExecute();
        // The result that ActionOkExecute left is handed back in place of the one a modal run
        // would give.
        return picker.result();
    };
}

// Counts only the boxes with the given ending, so summaries and error boxes in the same list do
// not matter.
int questions(const TScriptedDialogService& d, const QString& tail = kQuestionTail)
{
    int n = 0;
    for (const auto& b : d.Boxes)
        if (b.Text.endsWith(tail))
            ++n;
    return n;
}

QString summary(int declared, int added)
{
    // The text comes from the view's own function, so the tests check the numbers passed to it and
    // not the wording. summary(20, 2) means twenty houses declared and two added.
    return TFormSectorAddrBase::SummaryText(declared, added);
}
} // namespace

class TestSectorAddr : public QObject {
    Q_OBJECT
private slots:
    // Each test and each data row starts from a new database that holds only what Fill puts there.
    // The dialog service is created inside each test, before the views, so it outlives them.
    void init()
    {
        FDb = std::make_unique<TTestDatabase>();
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        QVERIFY2(Fill(*FDb), qPrintable(FDb->Error()));
    }
    void cleanup() { FDb.reset(); }

    void rowsAndSlots()
    {
        // Sector A gets four rows and B one, so the houses view shows 4 for A and 5 with all
        // sectors on. Two of A's rows have house 0, one for a whole street and one for a whole
        // settlement, so the search below needs the street as well.
        QVERIFY(Address(*FDb, kGuidA, kPskov, kLenina, 1) && Address(*FDb, kGuidA, kPskov, kLenina, 0) &&
                Address(*FDb, kGuidA, kPskov, kLenina, 12, QStringLiteral("А")) &&
                Address(*FDb, kGuidB, kPskov, kMira, 5) && Address(*FDb, kGuidA, kBorki, QStringLiteral("0000"), 0));
        TScriptedDialogService dialogs;
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        QCOMPARE(hs.Rows(), 4);
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("0"), QStringLiteral("street_id"), kLenina));
        QCOMPARE(hs.View.FrGrid->FieldByName(QStringLiteral("addr")).AsString(),
                 QStringLiteral("Псковская обл, г Псков, ул Ленина"));
        const QColor green =
            hs.View.FrGrid->Model()
                ->data(hs.View.FrGrid->Model()->index(hs.View.FrGrid->CurrentRow(), 0), Qt::BackgroundRole)
                .value<QColor>();
        // The row for a whole street is told apart by this green background.
        QCOMPARE(green, QColor(192, 220, 192));
        // The house range and index inputs, reduced to what they may hold.
        hs.View.FrFilter->CBUseAdv->setChecked(true);
        // The letter is dropped and 1 remains. From house 1 upwards A keeps 1 and 12А, while both
        // rows with house 0 fall out.
        hs.View.EditHouseFrom->setText(QStringLiteral("1a"));
        hs.View.ActionFilterRefresh->trigger();
        QCOMPARE(hs.View.EditHouseFrom->text(), QStringLiteral("1"));
        QCOMPARE(hs.Rows(), 2);
        // The index is raised to a capital letter before it filters, so "а" finds 12А and only
        // that row stays.
        hs.View.EditHouseIndex->setText(QStringLiteral("а"));
        hs.View.ActionFilterRefresh->trigger();
        QCOMPARE(hs.View.EditHouseIndex->text(), QStringLiteral("А"));
        QCOMPARE(hs.Rows(), 1);
        hs.View.ActionFilterClear->trigger();
        QVERIFY(hs.View.EditHouseFrom->text().isEmpty());
        QCOMPARE(hs.Rows(), 4);
        // All sectors; no institution shows nothing.
        hs.View.SetShowAllSectors(true);
        hs.View.ActionFilterRefresh->trigger();
        QCOMPARE(hs.Rows(), 5);
        hs.View.SetInstitution(nullptr);
        hs.View.ActionFilterRefresh->trigger();
        // The missing institution wins over the all-sectors mode, which is still on here.
        QCOMPARE(hs.Rows(), 0);

        TViewOf<TFormSectorAddrST> st(*FDb, kGuidA);
        QCOMPARE(st.Rows(), 1);
        // Houses 1, 0 and 12А of Ленина make one row: three in all, one of them zero. The
        // whole-settlement row of Борки has no street and does not appear.
        QCOMPARE(st.View.FrGrid->FieldByName(QStringLiteral("cntall")).AsInteger(), 3);
        QCOMPARE(st.View.FrGrid->FieldByName(QStringLiteral("cntzero")).AsInteger(), 1);
        QCOMPARE(st.View.FrGrid->FieldByName(QStringLiteral("street")).AsString(), QStringLiteral("ул Ленина"));
        // The range filter lands before the grouping.
        st.View.FrFilter->CBUseAdv->setChecked(true);
        st.View.EditHouseFrom->setText(QStringLiteral("1"));
        st.View.ActionFilterRefresh->trigger();
        // The zero house is removed first, so 1 and 12А are counted. A filter applied to finished
        // groups would still show 3.
        QCOMPARE(st.View.FrGrid->FieldByName(QStringLiteral("cntall")).AsInteger(), 2);

        TViewOf<TFormSectorAddrNP> np(*FDb, kGuidA);
        // Only Борки is listed. The houses that A has in the city of Псков give no row in this
        // view.
        QCOMPARE(np.Rows(), 1);
        QCOMPARE(np.View.FrGrid->FieldByName(QStringLiteral("village")).AsString(), QStringLiteral("д Борки"));
        QCOMPARE(np.View.FrGrid->FieldByName(QStringLiteral("cntzero")).AsInteger(), 1);
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

    // House 12 for adult sector A while adult sector B holds the whole street:
    // the question; "Нет" rejects it. A children's B asks nothing.
    void addAsksAboutOverlap_data()
    {
        QTest::addColumn<int>("ageOfB");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("added");
        // Columns are the age of sector B, the questions expected and the rows added. Only a
        // sector of the same age category counts as an overlap, so the children's B lets house 12
        // in without a word.
        QTest::newRow("adult B") << 0 << 1 << 0;
        QTest::newRow("children's B") << 1 << 0 << 1;
    }
    void addAsksAboutOverlap()
    {
        QFETCH(int, ageOfB);
        QFETCH(int, questions);
        QFETCH(int, added);
        QVERIFY(Address(*FDb, kGuidB, kPskov, kLenina, 0) && SetAge(*FDb, kGuidB, ageOfB));
        TScriptedDialogService dialogs;
        // The answer is there in both rows, though the children's one expects no question for it.
        dialogs.Answers = {mbNo};
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        hs.View.PickerRunner = choose(kPskov + kLenina, QStringLiteral("12"));
        hs.View.ActionAdd->trigger();
        // The fetched variable questions hides the helper of the same name, so the helper needs
        // the leading colons.
        QCOMPARE(::questions(dialogs), questions);
        if (questions)
            QCOMPARE(dialogs.Boxes.first().Text,
                     QStringLiteral("Данный адрес:\r\nПсковская обл, Псков г, Ленина ул, дом 12") + kQuestionTail);
        // The houses view ends with a summary even if the only house was rejected: one declared,
        // none added.
        QCOMPARE(dialogs.Boxes.last().Text, summary(1, added));
        QCOMPARE(dialogs.Boxes.last().Caption, QStringLiteral("Завершено"));
        QCOMPARE(Rows(*FDb, kGuidA).size(), added);
        // The database and the grid are checked apart, as the view has to reload by itself after
        // an addition.
        QCOMPARE(hs.Rows(), added);
    }

    // The rule the Part's test missed: a house against another sector's whole
    // settlement, a whole street against another sector's single house.
    void overlapBeyondTheStreet()
    {
        QVERIFY(Address(*FDb, kGuidB, kBorki, QStringLiteral("0000"), 0) && Address(*FDb, kGuidB, kPskov, kMira, 5));
        TScriptedDialogService dialogs;
        dialogs.Answers = {mbNo, mbNo};
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        // House 3 on a street of Борки meets B's row for the whole settlement. That row has street
        // 0000, so a comparison of equal streets alone would not find it.
        hs.View.PickerRunner = choose(kBorki + kCentral, QStringLiteral("3"));
        hs.View.ActionAdd->trigger();
        QCOMPARE(::questions(dialogs), 1);
        TViewOf<TFormSectorAddrST> st(*FDb, kGuidA);
        // No houses are given, so the streets view adds Мира as a whole, which would cover B's
        // single house 5.
        st.View.PickerRunner = choose(kPskov + kMira);
        dialogs.Boxes.clear();
        st.View.ActionAdd->trigger();
        QCOMPARE(dialogs.Boxes.size(), 1); // the question; "Нет" ends without a summary
        QVERIFY(dialogs.Boxes.first().Text.startsWith(QStringLiteral("Данная улица:\r\n")));
        QVERIFY(Rows(*FDb, kGuidA).isEmpty());
        // A street of another settlement and another house of the same street do not clash.
        dialogs.Boxes.clear();
        // B holds only house 5 on Мира, so 6 and 7 pass. AllText equal to the summary proves that
        // no question came before it.
        hs.View.PickerRunner = choose(kPskov + kMira, QStringLiteral("6\n7"));
        hs.View.ActionAdd->trigger();
        QCOMPARE(dialogs.AllText(), summary(2, 2));
    }

    // Twenty houses against a whole street of B: "Отмена" at the third
    // question stops asking.
    void cancelStopsAsking()
    {
        QVERIFY(Address(*FDb, kGuidB, kPskov, kLenina, 0));
        TScriptedDialogService dialogs;
        // Houses 1 and 2 get "Да" and are stored. "Отмена" at house 3 drops it and the remaining
        // seventeen without asking, hence three questions and 2 added out of 20.
        dialogs.Answers = {mbYes, mbYes, mbCancel};
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        hs.View.PickerRunner = choose(kPskov + kLenina, QStringLiteral("1-20"));
        hs.View.ActionAdd->trigger();
        QCOMPARE(::questions(dialogs), 3);
        QCOMPARE(dialogs.Boxes.last().Text, summary(20, 2));
        // Each entry reads settlement, street, house and index, parted by bars. The index is empty
        // here, so the text ends with a bar.
        QCOMPARE(Rows(*FDb, kGuidA), (QStringList{kPskov + "|0001|1|", kPskov + "|0001|2|"}));
    }

    void wholeStreetAndConsolidation()
    {
        // Ленина is held by single houses and Мира as a whole, one street for each of the two
        // cases below.
        QVERIFY(Address(*FDb, kGuidA, kPskov, kLenina, 1) && Address(*FDb, kGuidA, kPskov, kLenina, 2) &&
                Address(*FDb, kGuidA, kPskov, kMira, 0));
        TScriptedDialogService dialogs;
        dialogs.Answers = {mbYes};
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        // A street the sector holds whole takes no single house.
        hs.View.PickerRunner = choose(kPskov + kMira, QStringLiteral("4"));
        hs.View.ActionAdd->trigger();
        // The refusal is the only box, so this path ends without a summary.
        QCOMPARE(dialogs.AllText(),
                 QStringLiteral("Уже имеется данная улица\\поселок\r\nс номером дома 0 - вся улица\\поселок"));
        // House 0 on a street with houses: "Да" leaves the whole-street row only.
        dialogs.Boxes.clear();
        // House 0 stands for the whole street, which makes the rows for houses 1 and 2 redundant.
        // After "Да" they are deleted and the zero row takes their place, while Мира stays as it
        // was.
        hs.View.PickerRunner = choose(kPskov + kLenina, QStringLiteral("0"));
        hs.View.ActionAdd->trigger();
        QVERIFY(dialogs.AllText().contains(QStringLiteral("УДАЛИТЬ ЛИШНИЕ ДОМА?")));
        QCOMPARE(dialogs.Boxes.last().Text, summary(1, 1));
        QCOMPARE(Rows(*FDb, kGuidA), (QStringList{kPskov + "|0001|0|", kPskov + "|0002|0|"}));
        // Streets view: a locality without a street is refused.
        TViewOf<TFormSectorAddrST> st(*FDb, kGuidA);
        dialogs.Boxes.clear();
        st.View.PickerRunner = choose(kBorki + QStringLiteral("0000"));
        st.View.ActionAdd->trigger();
        QCOMPARE(dialogs.AllText(),
                 QStringLiteral("Нужно выбрать УЛИЦУ в поселке\\городе\r\nа не населенный пункт целиком!"));
        // Settlements view: the whole settlement, then a street is refused.
        TViewOf<TFormSectorAddrNP> np(*FDb, kGuidA);
        dialogs.Boxes.clear();
        // The streets view has just refused this same code. Here it is the right kind, and a code
        // with a street is the one refused.
        np.View.PickerRunner = choose(kBorki + QStringLiteral("0000"));
        np.View.ActionAdd->trigger();
        QCOMPARE(dialogs.AllText(), summary(1, 1));
        QCOMPARE(np.Rows(), 1);
        dialogs.Boxes.clear();
        np.View.PickerRunner = choose(kPskov + kLenina);
        np.View.ActionAdd->trigger();
        QCOMPARE(dialogs.AllText(), QStringLiteral("Нужно выбрать НАСЕЛЕННЫЙ ПУНКТ а не улицу!"));
        QCOMPARE(dialogs.Boxes.first().Caption, QStringLiteral("Ошибка ввода"));
    }

    void change()
    {
        QVERIFY(Address(*FDb, kGuidA, kPskov, kLenina, 10) && Address(*FDb, kGuidA, kPskov, kLenina, 12) &&
                Address(*FDb, kGuidB, kPskov, kMira, 0));
        TScriptedDialogService dialogs;
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        // The three refused changes below are each compared with this state, so none of them may
        // leave a trace in the sector.
        const QStringList before = Rows(*FDb, kGuidA);
        // A duplicate of the sector's own row.
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("10")));
        // House 10 is to become 12, which A already has. The new house goes in through the
        // picker's edit fields, not through the house list.
        hs.View.PickerRunner = choose(kPskov + kLenina, QString(), QStringLiteral("12"));
        hs.View.ActionEdit->trigger();
        QCOMPARE(dialogs.AllText(), QStringLiteral("Данный адрес уже имеется в участке!"));
        QCOMPARE(Rows(*FDb, kGuidA), before);
        // The overlap checks of an add: B holds Мира whole.
        dialogs.Boxes.clear();
        // The change would move house 10 to Мира, which B holds whole. "Нет" has to keep the old
        // row, just as it rejects a new one in an addition.
        dialogs.Answers = {mbNo};
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("10")));
        hs.View.PickerRunner = choose(kPskov + kMira, QString(), QStringLiteral("10"));
        hs.View.ActionEdit->trigger();
        QCOMPARE(::questions(dialogs), 1);
        QCOMPARE(Rows(*FDb, kGuidA), before);
        // Another failure is shown as it is and rolled back.
        QVERIFY(FDb->Exec(QStringLiteral("create exception e_addr_test 'изменение запрещено'")));
        // The trigger stops only updates to house 14, so it provokes one database error and lets
        // the change to house 16 further down pass.
        QVERIFY(FDb->Exec(QStringLiteral("create trigger t_addr_test for ma_addr before update as begin "
                                         "if (new.house = 14) then exception e_addr_test; end")));
        dialogs.Boxes.clear();
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("10")));
        hs.View.PickerRunner = choose(kPskov + kLenina, QString(), QStringLiteral("14"));
        hs.View.ActionEdit->trigger();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QVERIFY(dialogs.Boxes.first().Text.startsWith(QStringLiteral("Ошибка при изменении данных!!!\r\n")));
        QVERIFY2(dialogs.Boxes.first().Text.contains(QStringLiteral("изменение запрещено")),
                 qPrintable(dialogs.Boxes.first().Text));
        QCOMPARE(Rows(*FDb, kGuidA), before);
        // A change that passes: the grid stands on the changed row.
        dialogs.Boxes.clear();
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("10")));
        hs.View.PickerRunner = choose(kPskov + kLenina, QString(), QStringLiteral("16 Б"));
        hs.View.ActionEdit->trigger();
        QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.AllText()));
        // House 10 was rewritten in place: there are still two rows, and 12 is untouched.
        QCOMPARE(Rows(*FDb, kGuidA), (QStringList{kPskov + "|0001|12|", kPskov + "|0001|16|Б"}));
        QCOMPARE(hs.View.FrGrid->FieldByName(QStringLiteral("house")).AsString(), QStringLiteral("16"));
    }

    // With all sectors shown, a delete removes the row's own sector's rows
    // and names that sector; nothing of the chosen sector goes.
    void deleteWithAllSectorsShown()
    {
        // Both sectors have houses on the same two streets, so a delete that looked only at the
        // street would hit the wrong sector too.
        QVERIFY(Address(*FDb, kGuidA, kPskov, kLenina, 1) && Address(*FDb, kGuidB, kPskov, kLenina, 2) &&
                Address(*FDb, kGuidB, kPskov, kLenina, 3) && Address(*FDb, kGuidA, kBorki, kCentral, 4) &&
                Address(*FDb, kGuidB, kBorki, kCentral, 5));
        TScriptedDialogService dialogs;
        // One "Да" for each of the three deletes: in the streets, the settlements and the houses
        // view.
        dialogs.Answers = {mbYes, mbYes, mbYes};
        TViewOf<TFormSectorAddrST> st(*FDb, kGuidA);
        st.View.SetShowAllSectors(true);
        st.View.ActionFilterRefresh->trigger();
        // The rows are grouped by sector and street, so two streets in two sectors give four.
        // Finding B's row for Ленина therefore takes both the guid and the street.
        QCOMPARE(st.Rows(), 4);
        QVERIFY(st.Go(QStringLiteral("guid"), kGuidB, QStringLiteral("street_id"), kLenina));
        // Sector B is loaded on its own to get the expected name, since the view itself was set up
        // with sector A.
        TClassSector b;
        b.SetConnection(FDb->Database());
        QVERIFY(b.LoadByGuid(kGuidB));
        st.View.ActionDel->trigger();
        QVERIFY2(dialogs.Boxes.first().Text.contains(QStringLiteral("Участок: ") + b.DisplayText(1) + "\r\n"),
                 qPrintable(dialogs.Boxes.first().Text));
        QVERIFY(dialogs.Boxes.first().Text.contains(QStringLiteral("Улица: Псковская обл, Псков г, Ленина ул\r\n")));
        // Houses 2 and 3 went together as one street row. B keeps its house in Борки, and A keeps
        // both of its rows.
        QCOMPARE(Rows(*FDb, kGuidB), (QStringList{kBorki + "|0001|5|"}));
        QCOMPARE(Rows(*FDb, kGuidA).size(), 2);

        TViewOf<TFormSectorAddrNP> np(*FDb, kGuidA);
        QVERIFY(FDb->Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                         "values ('") +
                          kGuidB + QStringLiteral("',45,'60001000001','0000',0,'')")));
        np.View.SetShowAllSectors(true);
        np.View.ActionFilterRefresh->trigger();
        // One row for each sector. B's row now stands for two addresses, house 5 and the whole
        // settlement just inserted.
        QCOMPARE(np.Rows(), 2);
        QVERIFY(np.Go(QStringLiteral("guid"), kGuidB));
        dialogs.Boxes.clear();
        np.View.ActionDel->trigger();
        QVERIFY(dialogs.Boxes.first().Text.contains(QStringLiteral("Участок: ") + b.DisplayText(0) + "\r\n"));
        // Deleting the settlement row takes both of B's addresses there, the one on a street
        // included. A's house 4 in the same settlement stays.
        QVERIFY(Rows(*FDb, kGuidB).isEmpty());
        QCOMPARE(Rows(*FDb, kGuidA).size(), 2);

        // Houses: the marked rows of both sectors, exactly those.
        QVERIFY(Address(*FDb, kGuidB, kPskov, kMira, 7) && Address(*FDb, kGuidB, kPskov, kMira, 8));
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        hs.View.SetShowAllSectors(true);
        hs.View.ActionFilterRefresh->trigger();
        // A has houses 1 and 4 left and B has the new 7 and 8, so a house number alone is enough
        // to find a row here.
        QCOMPARE(hs.Rows(), 4);
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("1")));
        // The mark stays when Go moves the cursor on, so after the second one two rows of
        // different sectors are marked.
        hs.View.FrGrid->SetRowSelected(hs.View.FrGrid->CurrentRow(), true);
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("7")));
        hs.View.FrGrid->SetRowSelected(hs.View.FrGrid->CurrentRow(), true);
        dialogs.Boxes.clear();
        hs.View.ActionDel->trigger();
        // The count in the box is that of the marked rows, not just the current one. House 8
        // shares its street with the marked 7 and must not go with it.
        QVERIFY(dialogs.Boxes.first().Text.startsWith(QStringLiteral("Выбрано записей(домов) для удаления: 2\r\n")));
        QVERIFY(dialogs.Boxes.first().Text.contains(b.DisplayText(1)));
        QCOMPARE(Rows(*FDb, kGuidA), (QStringList{kBorki + "|0001|4|"}));
        QCOMPARE(Rows(*FDb, kGuidB), (QStringList{kPskov + "|0002|8|"}));
        QCOMPARE(hs.Rows(), 2);
    }

    // The frames placed into a host window's tab, as the main window does:
    // the actions and the buttons of the grid's tool strip still work there.
    void hostedInATab()
    {
        QVERIFY(Address(*FDb, kGuidA, kPskov, kLenina, 1));
        TScriptedDialogService dialogs;
        // The host is declared before the view, so the view is destroyed first, while the new
        // parent of its frames still exists.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        // Adding the frames to the layout makes them children of the host. The view object itself
        // stays outside and is never shown, which the last check confirms.
        layout->addWidget(hs.View.FilterFrame());
        layout->addWidget(hs.View.GridFrame(), 1);
        hs.View.SetEditOnActivate(true);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The button has to report the host as its window, which proves that the tool strip moved
        // along with the grid frame.
        QCOMPARE(hs.View.SBAdd->window(), &host);
        QWidget* pickerParent = nullptr;
        // Wraps choose() to note the parent the picker was given. It has to be the visible host,
        // as the view is not on screen.
        hs.View.PickerRunner = [&](TFormGetAddress& picker) {
            pickerParent = picker.parentWidget();
            return choose(kPskov + kLenina, QStringLiteral("2"))(picker);
        };
        hs.View.SBAdd->click();
        QCOMPARE(pickerParent, &host);
        QCOMPARE(dialogs.AllText(), summary(1, 1));
        QCOMPARE(hs.Rows(), 2);
        // A double click on a row changes it.
        QVERIFY(hs.Go(QStringLiteral("house"), QStringLiteral("2")));
        hs.View.PickerRunner = choose(kPskov + kLenina, QString(), QStringLiteral("3"));
        // The signal is sent directly instead of playing a mouse event. It leads to a change only
        // because SetEditOnActivate was switched on above.
        emit hs.View.FrGrid->RowActivated(hs.View.FrGrid->CurrentRow());
        QCOMPARE(Rows(*FDb, kGuidA), (QStringList{kPskov + "|0001|1|", kPskov + "|0001|3|"}));
        QVERIFY(!hs.View.isVisible());
    }

    void nothingWithoutSelection()
    {
        TScriptedDialogService dialogs;
        TViewOf<TFormSectorAddrHS> hs(*FDb, kGuidA);
        // The sector is taken away after the setup, and the fixture gives A no addresses, so there
        // is neither a target for an addition nor a row to change or delete.
        hs.View.SetSector(nullptr);
        int runs = 0;
        hs.View.PickerRunner = [&](TFormGetAddress&) {
            // The runner only counts its calls. Zero shows that the actions stop before the
            // picker, and the empty list of boxes shows that they do so silently.
            ++runs;
            return int(QDialog::Rejected);
        };
        hs.View.ActionAdd->trigger();
        hs.View.ActionEdit->trigger();
        hs.View.ActionDel->trigger();
        QCOMPARE(runs, 0);
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

private:
    std::unique_ptr<TTestDatabase> FDb;
};

// The tests build widgets, so the macro has to create a full QApplication. The class with Q_OBJECT
// is declared in this source, so its moc output is included below.
QTEST_MAIN(TestSectorAddr)
#include "tst_sectoraddr.moc"
