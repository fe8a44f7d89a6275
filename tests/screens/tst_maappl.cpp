// The application editor and register headless: the editor's checks and
// coded texts, the numbering, the duplicate checks, a read-only exported
// row, the remembered sector; the register's colours, delete, marking,
// sector setting, detachment, the comment filter and the saved widths.
#include "ClassMainSettingsUnit.h"
#include "ClassPolicyUnit.h"
#include "FormMAApplEditUnit.h"
#include "FormMAApplUnit.h"
#include "FormSelectPeriodUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "FrameFomsPolicyUnit.h"
#include "FrameSelectSectorUnit.h"
#include "GridModelUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The editor names a sector by its guid, while a ma_appl row names it by the pair sectype_id and
// idsect. The numbers in these remarks must therefore match the inserts in TEnv: "1,1" in a row is
// the sector SA.
const QString SA = QStringLiteral("{10000000-0000-0000-0000-000000000001}"); // adults, type 1 № 1
const QString SC = QStringLiteral("{10000000-0000-0000-0000-000000000002}"); // children, type 2 № 2
const QString SB = QStringLiteral("{10000000-0000-0000-0000-000000000003}"); // both, type 1 № 3

// Pads n with zeros to twelve decimal digits, so guidN(4) ends in 000000000004.
QString guidN(int n)
{
    return QStringLiteral("{A0000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// A test that needs data builds its own environment, so no row, setting or scripted answer passes
// from one test to another. Members are destroyed in reverse order: the settings object goes
// before the directory it was given.
struct TEnv {
    TTestDatabase Db;
    QTemporaryDir Program;
    std::unique_ptr<TClassMainSettings> Settings;
    TScriptedDialogService Dialogs;
    // Stays false unless every insert went through. A constructor cannot return a result, so the
    // tests check this flag before they go on; after an early return Settings is still null.
    bool Ok = false;
    TEnv()
    {
        if (!Db.IsValid() || !Program.isValid())
            return;
        // Institution 45 hangs under 40 through nppprev, which gives the two names in the
        // institution labels; 46 serves as the foreign one. The column atp is the age category: 0
        // adults, 1 children, 2 both.
        const QStringList rows = {
            "insert into lpu (npp,name,ogrn,master,nppprev) values (40,'Горбольница','1',0,null)",
            "insert into lpu (npp,name,ogrn,master,nppprev) values (45,'Поликлиника 45','1026000000001',1,40)",
            "insert into lpu (npp,name,ogrn,master) values (46,'Больница 46','2',1)",
            "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values ('" + SA +
                "',45,1,'Взрослый',1,0)",
            "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values ('" + SC +
                "',45,2,'Детский',2,1)",
            "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values ('" + SB + "',45,3,'Общий',1,2)",
        };
        for (const QString& r : rows)
            if (!Db.Exec(r))
                return;
        Settings = std::make_unique<TClassMainSettings>(Program.path());
        Ok = true;
    }
    // An application row: status, rtype, sector type and number, birth date.
    bool Appl(int n, int status, int rtype, const QString& sector, const QString& dr, const QString& fam,
              const QString& cmt = QString())
    {
        // Each arg call fills the lowest placeholders left, so the order matters: guid and rtype
        // take %1 and %2, the group of four %3 to %6, status %7, the last pair %8 and %9. The
        // sector text fills two columns at once, as "1,1" or "null,null". The birth date brings
        // its own quotes, and a quote inside cmt must already be doubled by the caller.
        return Db.Exec(QStringLiteral("insert into ma_appl (guid,lpunpp,rtype,vpolis,npolis,fam,im,w,dr,n_at,d_at,"
                                      "status,sectype_id,idsect,cmt) values ('%1',45,%2,3,'%3','%4','ИВАН',1,%5,"
                                      "'%6','2026-12-01',%7,%8,%9)")
                           .arg(guidN(n))
                           .arg(rtype)
                           .arg(QString::number(1000 + n), fam, dr, QString::number(n))
                           .arg(status)
                           .arg(sector, cmt.isEmpty() ? QStringLiteral("null") : "'" + cmt + "'"));
    }
    qint64 Value(const QString& sql) { return Db.Connection()->QueryValue(sql).toLongLong(); }
    // Used where the table or the condition leaves one row. Queries that join columns with || wrap
    // those that may be null in coalesce, because one null makes the whole joined text null.
    QString Text(const QString& sql) { return Db.Connection()->QueryValue(sql).toString(); }
};

QString enp(int sex, const QDate& dr)
{
    return QStringLiteral("60") + TCFF::EnpFacet(sex, dr) + QStringLiteral("000000");
}

// An editor for a new application of 45 with a valid person and policy.
struct TEditor {
    TFormMAApplEdit Form;
    // An empty guid opens the editor for a new application, another guid opens that row. The form
    // is set up before show() because the tests read the title, number and sector straight after
    // construction.
    explicit TEditor(TEnv& e, const QString& guid = QString(), bool allow = true)
    {
        Form.SetConnection(e.Db.Database());
        Form.Settings = e.Settings.get();
        Form.Lpunpp = 45;
        Form.ApplGuid = guid;
        Form.AllowChange = allow;
        Form.show();
    }
    // Leaves the application number, date and type as the form proposed them; a test that needs
    // others sets them after this call.
    void Fill(const QDate& dr, const QString& sector, int sex = 1)
    {
        Form.SetSectorGuid(sector);
        Form.FrPolicy->SetTypeValue(3);
        // The number is built from the same sex and date that go into CBSex and EditDR below, so
        // the policy and the person agree.
        Form.FrPolicy->EditNumber->setText(enp(sex, dr));
        Form.EditFam->setText(QStringLiteral("ПЕТРОВ"));
        Form.EditIm->setText(QStringLiteral("ПЁТР"));
        Form.EditOt->setText(QStringLiteral("ПЕТРОВИЧ"));
        Form.CBSex->setCurrentIndex(sex);
        TFormMAApplEdit::SetDate(Form.EditDR, dr);
    }
};
} // namespace

class TestMAAppl : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds this slot by the _data suffix, runs it first and then calls editorChecks once
    // for each row it adds.
    void editorChecks_data();
    void editorChecks();
    void numbering();
    void duplicates();
    void exportedRowReadOnly();
    void rememberedSector();
    void registerColoursAndDelete();
    void registerSectorAndDetachment();
    void registerFiltersAndWidths();
    void help();
};

void TestMAAppl::editorChecks_data()
{
    const QDate today = QDate::currentDate();
    QTest::addColumn<QDate>("dr");
    QTest::addColumn<QString>("sector");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("box"); // expected box text part; empty: saved without a box
    QTest::addColumn<bool>("saved");
    QTest::newRow("18 to adults") << today.addYears(-18) << SA << 0 << ""
                                  << "" << true;
    QTest::newRow("18 to children") << today.addYears(-18) << SC << 0 << ""
                                    << "[SC].[C2].[Дата рождения и возрастная категория участка несовместимы.]"
                                    << false;
    // A birth date one day later than 18 years ago means the birthday is tomorrow: still 17,
    // refused by the adults' sector and accepted by the children's one in the next row.
    QTest::newRow("17 to adults") << today.addYears(-18).addDays(1) << SA << 0 << ""
                                  << "[SC].[C2].[Дата рождения и возрастная категория участка несовместимы.]" << false;
    QTest::newRow("17 to children") << today.addYears(-18).addDays(1) << SC << 0 << ""
                                    << "" << true;
    QTest::newRow("both takes all") << today.addYears(-5) << SB << 0 << ""
                                    << "" << true;
    QTest::newRow("no sector") << today.addYears(-30) << QString() << 0 << ""
                               << "[SC].[C1].[Не указан участок ЛПУ.]" << false;
    // The limit is inclusive: 35 days back passes silently and 36 brings the warning. It is a
    // question that could be accepted; the row stays unsaved because editorChecks answers Cancel.
    QTest::newRow("36 days ago") << today.addYears(-30) << SA << 36 << ""
                                 << "[AT].[W1].[Дата заявления устарела.]" << false;
    QTest::newRow("35 days ago") << today.addYears(-30) << SA << 35 << ""
                                 << "" << true;
    // The series is no obstacle to saving, but it is dropped: editorChecks expects spolis to be
    // null, shown as "-".
    QTest::newRow("ENP with a series") << today.addYears(-30) << SA << 0 << "123"
                                       << "" << true;
}

void TestMAAppl::editorChecks()
{
    QFETCH(QDate, dr);
    QFETCH(QString, sector);
    QFETCH(int, daysAgo);
    QFETCH(QString, series);
    QFETCH(QString, box);
    QFETCH(bool, saved);
    TEnv e;
    QVERIFY(e.Ok);
    TEditor ed(e);
    ed.Fill(dr, sector);
    ed.Form.FrPolicy->EditSeries->setText(series);
    TFormMAApplEdit::SetDate(ed.Form.EditDAt, QDate::currentDate().addDays(-daysAgo));
    e.Dialogs.DefaultAnswer = mbCancel; // a warning is answered with Cancel
    ed.Form.ActionOKExecute();
    QCOMPARE(ed.Form.Saved(), saved);
    if (box.isEmpty()) {
        QVERIFY2(e.Dialogs.Boxes.isEmpty(), qPrintable(e.Dialogs.AllText()));
    } else {
        QCOMPARE(e.Dialogs.Boxes.size(), 1);
        QVERIFY2(e.Dialogs.Boxes.first().Text.contains(box), qPrintable(e.Dialogs.AllText()));
    }
    QCOMPARE(e.Value("select count(*) from ma_appl"), qint64(saved ? 1 : 0));
    if (saved) {
        // Stored as typed, the unified policy without its series, status 0.
        QCOMPARE(e.Text("select coalesce(spolis,'-')||'|'||fam||'|'||status||'|'||vpolis||'|'||rtype from ma_appl"),
                 QStringLiteral("-|ПЕТРОВ|0|3|1"));
    }
}

void TestMAAppl::numbering()
{
    TEnv e;
    QVERIFY(e.Ok);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    int n = 0;
    // Compared as text, "7" would come after "12", and "12а" carries a Cyrillic letter; the
    // proposed number still has to be 12 plus 1.
    for (const QString& num : {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("12а")})
        QVERIFY(e.Db.Exec("insert into ma_appl (guid,lpunpp,rtype,n_at,d_at) values ('" + guidN(++n) + "',45,1,'" +
                          num + "','" + today + "')"));
    // Another day and another institution do not count.
    QVERIFY(e.Db.Exec("insert into ma_appl (guid,lpunpp,rtype,n_at,d_at) values ('" + guidN(++n) +
                      "',45,1,'99','2020-01-01')"));
    // Number 50 belongs to the same day but to institution 46. Had it or the 99 above been
    // counted, the editor would propose 51 or 100.
    QVERIFY(e.Db.Exec("insert into ma_appl (guid,lpunpp,rtype,n_at,d_at) values ('" + guidN(++n) + "',46,1,'50','" +
                      today + "')"));
    TEditor ed(e);
    QCOMPARE(ed.Form.EditNAt->text(), QStringLiteral("13"));
    QCOMPARE(TFormMAApplEdit::DateOf(ed.Form.EditDAt), QDate::currentDate());
    QCOMPARE(ed.Form.windowTitle(), QStringLiteral("Редактирование заявки на человека. ДОБАВЛЕНИЕ."));
    QCOMPARE(ed.Form.LabelLpu->text(), QStringLiteral("ЛПУ: [045] Горбольница, Поликлиника 45"));
}

void TestMAAppl::duplicates()
{
    TEnv e;
    QVERIFY(e.Ok);
    const QDate dr = QDate::currentDate().addYears(-40);
    {
        TEditor ed(e);
        ed.Fill(dr, SA);
        ed.Form.EditNAt->setText(QStringLiteral("5б"));
        ed.Form.ActionOKExecute();
        QVERIFY(ed.Form.Saved());
    }
    const QString first = e.Text("select guid from ma_appl");
    // The same number (another letter case) and date: refused.
    {
        TEditor ed(e);
        // Three days' difference in the birth date, and with it in the policy number, keeps the
        // policy and person checks out of play, so that only the number and date collide.
        ed.Fill(dr.addDays(-3), SA);
        ed.Form.FrPolicy->EditNumber->setText(enp(1, dr.addDays(-3)));
        ed.Form.EditNAt->setText(QStringLiteral("5Б"));
        ed.Form.ActionOKExecute();
        QVERIFY(!ed.Form.Saved());
        QCOMPARE(e.Dialogs.Boxes.last().Text,
                 QStringLiteral("Заявление с указанным номером\r\n и датой уже существует!"));
    }
    // The same policy and person: two questions, Cancel on the second stops.
    e.Dialogs.Boxes.clear();
    // Answers are used up in order: OK lets the save go on past the policy question, and Cancel
    // stops it at the question about the person. The number is left as proposed, so the number
    // check adds no third box.
    e.Dialogs.Answers = {mbOK, mbCancel};
    {
        TEditor ed(e);
        ed.Fill(dr, SA);
        ed.Form.ActionOKExecute();
        QVERIFY(!ed.Form.Saved());
        QCOMPARE(e.Dialogs.Boxes.size(), 2);
        QVERIFY(e.Dialogs.Boxes.at(0).Text.startsWith(QStringLiteral("Заявление с указанным полисом уже существует!")));
        QVERIFY(e.Dialogs.Boxes.at(1).Text.startsWith(QStringLiteral("Заявление с указанным ФИО, полом, ДР")));
    }
    // Changing the row itself keeps its number and date: no duplicate.
    e.Dialogs.Boxes.clear();
    {
        // The row matches itself in number, date, policy and person, so each of these checks has
        // to leave out the row being edited; the empty box list shows that.
        TEditor ed(e, first);
        QCOMPARE(ed.Form.windowTitle(), QStringLiteral("Редактирование заявки на человека. ИЗМЕНЕНИЕ."));
        QCOMPARE(ed.Form.EditNAt->text(), QStringLiteral("5б"));
        QCOMPARE(ed.Form.SectorGuid(), SA);
        ed.Form.EditCmt->setText(QStringLiteral("  изменено  "));
        ed.Form.ActionOKExecute();
        QVERIFY2(ed.Form.Saved(), qPrintable(e.Dialogs.AllText()));
        QVERIFY(e.Dialogs.Boxes.isEmpty());
    }
    QCOMPARE(e.Text("select cmt from ma_appl"), QStringLiteral("изменено"));
}

void TestMAAppl::exportedRowReadOnly()
{
    TEnv e;
    QVERIFY(e.Ok);
    QVERIFY(e.Appl(1, 1, 1, "1,1", "'1980-01-01'", "СИДОРОВ"));
    TEditor ed(e, guidN(1), false);
    QVERIFY(ed.Form.LabelReadOnly->isVisible());
    QVERIFY(!ed.Form.BBOK->isEnabled());
    QVERIFY(ed.Form.EditFam->isReadOnly());
    QVERIFY(ed.Form.FrPolicy->EditNumber->isReadOnly());
    QVERIFY(ed.Form.FrSector->ReadOnly());
    QCOMPARE(ed.Form.EditFam->text(), QStringLiteral("СИДОРОВ"));
    QCOMPARE(ed.Form.windowTitle(), QStringLiteral("Редактирование заявки на человека"));
    // setText works on a read-only QLineEdit, so the shown surname really changes. The direct call
    // of the OK action then bypasses the disabled button, and the unchanged fam in the table
    // proves that the action itself does not write.
    ed.Form.EditFam->setText(QStringLiteral("ДРУГОЙ"));
    ed.Form.ActionOKExecute();
    QCOMPARE(e.Text("select fam from ma_appl"), QStringLiteral("СИДОРОВ"));
}

void TestMAAppl::rememberedSector()
{
    TEnv e;
    QVERIFY(e.Ok);
    {
        TEditor ed(e);
        ed.Fill(QDate::currentDate().addYears(-5), SC);
        // A detachment keeps no sector, but the one shown is remembered.
        ed.Form.CBType->setCurrentIndex(1);
        e.Dialogs.Answers = {mbOK};
        ed.Form.ActionOKExecute();
        QVERIFY2(ed.Form.Saved(), qPrintable(e.Dialogs.AllText()));
    }
    // List index 1 is stored as rtype 2, and both sector columns end up null although SC was on
    // the form.
    QCOMPARE(e.Value("select count(*) from ma_appl where rtype=2 and sectype_id is null and idsect is null"),
             qint64(1));
    QCOMPARE(e.Settings->GetSectionParam(QStringLiteral("Forms"), QStringLiteral("MAApplEdit.LastSector")), SC);
    TEditor next(e);
    QCOMPARE(next.Form.SectorGuid(), SC);
    // Remembered for another institution: dropped.
    e.Settings->SetSectionParam(QStringLiteral("Forms"), QStringLiteral("MAApplEdit.LastLpu"), 46);
    // LastSector still holds SC; it is the mismatch between the stored 46 and the form's 45 that
    // leaves the sector empty.
    TEditor other(e);
    QCOMPARE(other.Form.SectorGuid(), QString());
}

namespace {
struct TRegister {
    TFormMAAppl Form;
    // The rows are fetched at the end because Row() walks only up to RecordCount(), and a row not
    // yet fetched could not be found.
    explicit TRegister(TEnv& e)
    {
        Form.SetConnection(e.Db.Database());
        Form.Settings = e.Settings.get();
        Form.SetLpu(45);
        Form.show();
        Form.FrGrid->FetchAllRows();
    }
    // Fields are read from the current record, so the search moves the grid's current row and
    // leaves it on the match. Without a match the result is -1 and the cursor stays on the last
    // row tried.
    int Row(const QString& guid)
    {
        for (int r = 0; r < Form.FrGrid->RecordCount(); ++r) {
            Form.FrGrid->SetCurrentRow(r);
            if (Form.FrGrid->FieldByName(QStringLiteral("guid")).AsString() == guid)
                return r;
        }
        return -1;
    }
    void Select(const QList<int>& ns)
    {
        // Each n has to be in the list, because Row() would otherwise hand -1 to SetRowSelected.
        // The marks are separate from the current row, which Row() moves.
        Form.FrGrid->FetchAllRows();
        Form.FrGrid->ClearSelection();
        for (int n : ns)
            Form.FrGrid->SetRowSelected(Row(guidN(n)), true);
    }
    QVariant Cell(int n, const QString& column, int role = Qt::DisplayRole)
    {
        const int r = Row(guidN(n));
        return Form.FrGrid->Model()->data(Form.FrGrid->Model()->index(r, Form.FrGrid->FindColumn(column)), role);
    }
};
} // namespace

void TestMAAppl::registerColoursAndDelete()
{
    TEnv e;
    QVERIFY(e.Ok);
    QVERIFY(e.Appl(1, 0, 1, "1,1", "'1980-01-01'", "А"));
    QVERIFY(e.Appl(2, 1, 1, "2,2", "'1980-01-01'", "Б")); // exported; an adult on a children's sector
    QVERIFY(e.Appl(3, 0, 2, "null,null", "'1980-01-01'", "В")); // a detachment without sector
    QVERIFY(e.Appl(4, 0, 1, "1,9", "'1980-01-01'", "Г")); // a sector not in the register
    TRegister r(e);
    QCOMPARE(r.Form.FrGrid->RecordCount(), 4);
    QCOMPARE(r.Form.LabelLpu->text(), QStringLiteral(" Горбольница, Поликлиника 45, код 045"));
    QCOMPARE(r.Cell(1, "stname").toString(), QStringLiteral("Тер № 1 (ВК:Взр)"));
    // Type 1 number 9 has no ma_sector row, so the text carries the unknown mark and the cell
    // turns blue.
    QCOMPARE(r.Cell(4, "stname").toString(), QStringLiteral("Тер № 9 (ВК:Неизв!)"));
    QCOMPARE(r.Cell(3, "rtypename").toString(), QStringLiteral("О"));
    QCOMPARE(r.Cell(1, "status", Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    QCOMPARE(r.Cell(2, "status", Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
    QCOMPARE(r.Cell(3, "stname", Qt::BackgroundRole).value<QColor>(), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(r.Cell(4, "stname", Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
    // Born in 1980 but on sector 2 with atp 1: the age cell shows the conflict that the editor
    // refuses with code C2.
    QCOMPARE(r.Cell(2, "age", Qt::BackgroundRole).value<QColor>(), QColor(0xE9, 0x64, 0x64));
    QVERIFY(!r.Cell(1, "age", Qt::BackgroundRole).value<QColor>().isValid() ||
            r.Cell(1, "age", Qt::BackgroundRole).value<QColor>() != QColor(0xE9, 0x64, 0x64));

    // Delete three selected rows, one of them exported.
    r.Select({1, 2, 3});
    e.Dialogs.Answers = {mbYes};
    r.Form.ActionDelExecute();
    // Three selected, rows 1 and 3 deleted, row 2 refused because it is exported: the last two
    // numbers add up to the first. Rows 2 and 4 remain.
    QCOMPARE(r.Form.LastSummary(),
             QStringLiteral("Выделено записей:  3\r\nУдалено записей:   2\r\nОтклонено записей: 1"));
    QVERIFY(e.Dialogs.Boxes.first().Text.contains(QStringLiteral("Выбрано заявлений для удаления: 3")));
    QCOMPARE(e.Value("select count(*) from ma_appl"), qint64(2));
    QCOMPARE(r.Form.FrGrid->RecordCount(), 2);

    // Marking the exported one as unexported, then both as exported.
    r.Select({2});
    e.Dialogs.Answers = {mbYes};
    r.Form.NOperMark0Click(0);
    QCOMPARE(e.Value("select status from ma_appl where guid='" + guidN(2) + "'"), qint64(0));
    r.Select({2, 4});
    e.Dialogs.Answers = {mbYes};
    r.Form.NOperMark0Click(1);
    QCOMPARE(r.Form.LastSummary(),
             QStringLiteral("Выделено записей:  2\r\nПомечено записей:  2\r\nОтклонено записей: 0"));
}

void TestMAAppl::registerSectorAndDetachment()
{
    TEnv e;
    QVERIFY(e.Ok);
    QVERIFY(e.Appl(1, 0, 1, "null,null", "'1980-01-01'", "ВЗРОСЛЫЙ"));
    QVERIFY(
        e.Appl(2, 0, 1, "null,null", "'" + QDate::currentDate().addYears(-5).toString("yyyy-MM-dd") + "'", "РЕБЁНОК"));
    QVERIFY(e.Appl(3, 0, 2, "null,null", "'1980-01-01'", "ОТКРЕПЛ"));
    QVERIFY(e.Appl(4, 1, 1, "1,1", "'1980-01-01'", "ВЫГРУЖЕН"));
    TRegister r(e);
    // A children's sector: the adult and the detachment are refused.
    r.Form.PickSector = [] { return SC; };
    r.Select({1, 2, 3});
    e.Dialogs.Answers = {mbYes};
    r.Form.NOperSectorClick();
    QCOMPARE(r.Form.LastSummary(),
             QStringLiteral("Выделено записей:  3\r\nИзменено записей:  1\r\nОтклонено записей: 2"));
    // The operation writes the type and number of SC, the pair 2 and 2, and row 2 is the one that
    // takes them.
    QCOMPARE(e.Value("select count(*) from ma_appl where sectype_id=2 and idsect=2"), qint64(1));
    QCOMPARE(e.Text("select fam from ma_appl where idsect=2"), QStringLiteral("РЕБЁНОК"));

    // The exported attachment becomes a detachment of status 0 with today's date.
    r.Select({4});
    e.Dialogs.ListIndexes = {1, 0};
    e.Dialogs.Answers = {mbOK, mbOK};
    r.Form.NOperRType2Click();
    // Status falls from 1 to 0, rtype goes from 1 to 2, and the sector pair 1,1 becomes null,
    // which coalesce shows as 0.
    QCOMPARE(e.Text("select status||'|'||rtype||'|'||coalesce(sectype_id,0)||'|'||coalesce(idsect,0) from ma_appl "
                    "where guid='" +
                    guidN(4) + "'"),
             QStringLiteral("0|2|0|0"));
    QCOMPARE(e.Db.Connection()->QueryValue("select d_at from ma_appl where guid='" + guidN(4) + "'").toDate(),
             QDate::currentDate());
    QVERIFY(r.Form.LastSummary().contains(QStringLiteral("Изменено записей:  1")));

    // The date of the attachments of status 0.
    r.Form.AskDate = [] { return QDate(2026, 12, 15); };
    r.Select({1, 2, 3});
    e.Dialogs.Answers = {mbYes};
    r.Form.NOperChangeDAClick();
    // Rows 1 and 2 take the new date. Row 3 is selected too but is a detachment, so its date
    // stays.
    QCOMPARE(e.Value("select count(*) from ma_appl where d_at='2026-12-15'"), qint64(2));
}

void TestMAAppl::registerFiltersAndWidths()
{
    TEnv e;
    QVERIFY(e.Ok);
    QVERIFY(e.Appl(1, 0, 1, "1,1", "'1980-01-01'", "А", "xABy"));
    QVERIFY(e.Appl(2, 0, 1, "1,1", "'1980-01-01'", "Б", "ab"));
    // The doubled quote is SQL escaping; the stored comment is a'b.
    QVERIFY(e.Appl(3, 1, 1, "1,1", "'1980-01-01'", "В", "a''b"));
    QVERIFY(e.Settings->SetSectionParam(QStringLiteral("Forms"), QStringLiteral("MAAppl.GW"), "10,20,30"));
    QVERIFY(e.Settings->SetSectionParam(QStringLiteral("Forms"), QStringLiteral("MAAppl.FilterIndex"), 1));
    {
        TRegister r(e);
        // A width list of another length is ignored; the search mode comes back.
        QCOMPARE(r.Form.FrGrid->GetColumnWidths({QStringLiteral("stname"), QStringLiteral("fam")}),
                 (QList<int>{140, 140}));
        QCOMPARE(r.Form.FrFilter->FieldIndex(), 1);
        r.Form.EditCmt->setText(QStringLiteral(" ab "));
        // The filter text is trimmed and found anywhere in the comment, whatever the case: " ab "
        // finds "xABy" and "ab", but not "a'b".
        r.Form.ApplyFilters();
        QCOMPARE(r.Form.FrGrid->RecordCount(), 2);
        r.Form.EditCmt->setText(QStringLiteral("a'b"));
        // The quote has to reach the query as part of the value; taken as SQL it would end the
        // text early. Row 3 matches.
        r.Form.ApplyFilters();
        QCOMPARE(r.Form.FrGrid->RecordCount(), 1);
        r.Form.EditCmt->clear();
        r.Form.CBStatus->setCurrentIndex(2);
        r.Form.ApplyFilters();
        QCOMPARE(r.Form.FrGrid->RecordCount(), 1);
        // The day of the applications as a one-day period, then the next day.
        r.Form.CBStatus->setCurrentIndex(0);
        // The three rows carry the date 2026-12-01 from Appl(), so a period from that day to the
        // same day has to include both ends.
        r.Form.FrDAt->SetPeriod(QDate(2026, 12, 1), QDate(2026, 12, 1));
        r.Form.ApplyFilters();
        QCOMPARE(r.Form.FrGrid->RecordCount(), 3);
        r.Form.FrDAt->SetPeriod(QDate(2026, 12, 2), QDate(2026, 12, 2));
        r.Form.ApplyFilters();
        QCOMPARE(r.Form.FrGrid->RecordCount(), 0);
        r.Form.FrDAt->Clear();
        r.Form.CBStatus->setCurrentIndex(2);
        r.Form.FrFilter->ActClearFilter->trigger();
        // No ApplyFilters() call follows the trigger: the action itself resets the status list and
        // reloads the grid, which is back to three rows.
        QCOMPARE(r.Form.CBStatus->currentIndex(), 0);
        QVERIFY(r.Form.FrDAt->IsEmpty());
        QCOMPARE(r.Form.FrGrid->RecordCount(), 3);
        // Positions 1 and 3 are the columns stname and fam, as the last check shows. Starting from
        // the defaults keeps one width for each column.
        QList<int> widths = TFormMAAppl::DefaultWidths();
        widths[1] = 150;
        widths[3] = 210;
        r.Form.FrGrid->SetColumnWidths(widths);
        r.Form.FrFilter->SetFieldIndex(2);
        // The widths and the search mode are kept even when the form is closed with Rejected.
        r.Form.done(QDialog::Rejected);
    }
    const QStringList saved =
        e.Settings->GetSectionParam(QStringLiteral("Forms"), QStringLiteral("MAAppl.GW")).split(QLatin1Char(','));
    QCOMPARE(saved.size(), TFormMAAppl::ColumnFields().size());
    QCOMPARE(saved.at(1), QStringLiteral("150"));
    QCOMPARE(e.Settings->GetSectionParam(QStringLiteral("Forms"), QStringLiteral("MAAppl.FilterIndex")),
             QStringLiteral("2"));
    TRegister again(e);
    QCOMPARE(again.Form.FrGrid->GetColumnWidths({QStringLiteral("stname"), QStringLiteral("fam")}),
             (QList<int>{150, 210}));
}

void TestMAAppl::help()
{
    const QList<THelpLine> lines = ApplicationsHelpLines();
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.first().Text, QStringLiteral("Последовательность прикрепления людей по заявлениям:"));
    QVERIFY(lines.first().Bold);
    QCOMPARE(lines.at(9).Text, QStringLiteral("Примечание:"));
}

// Generates main() with a QApplication for the widgets. The moc file is included below because the
// Q_OBJECT class is defined in this .cpp, not in a header.
QTEST_MAIN(TestMAAppl)
#include "tst_maappl.moc"
