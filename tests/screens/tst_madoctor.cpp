// The doctor and department registers headless: the lists, the dialogs
// with their required-value, duplicate and warning paths, a SNILS or code
// change moving the bound sectors in the same transaction (and a failed
// move undoing the whole change), deletion unbinding the sectors, and the
// selection frames.
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassMADoctorUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FormFrameArrayUnit.h"
#include "FormMADeptUnit.h"
#include "FormMADoctorUnit.h"
#include "FormSelectPeriodUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseEditUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "FrameFilterGridUnit.h"
#include "FrameSelectLpuUnit.h"
#include "FrameSelectMADeptUnit.h"
#include "FrameSelectMADoctorUnit.h"
#include "GridModelUnit.h"
#include "ModalDriverUnit.h"
#include "ScreenShotUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Stored without separators; the last two digits are the control number. For 112233445 the digits
// times 9 down to 1 add up to 95. For 087654303 the sum is 202, and 202 modulo 101 is 0, hence 00.
// The other numbers in the tests follow the same rule.
const QString kSnils = QStringLiteral("11223344595");
const QString kSnils2 = QStringLiteral("08765430300");

// Doctor kSnils and department 1 hold sectors 1 and 2, doctor kSnils2 and department 2 hold sector
// 3. A sector is bound by the plain values doct_ss and dept_id, so changing a SNILS or a code
// means rewriting sector rows too. The first failed insert ends the filling with false.
bool fill(TTestDatabase& db)
{
    const QStringList rows = {
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master) values (45,26,5,'ГБУЗ ПОЛИКЛИНИКА 1',1,1)",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values (45,'" + kSnils +
            "','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1)",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values (45,'" + kSnils2 +
            "','АБРАМОВ','ИГОРЬ','ПЕТРОВИЧ','1980-01-02',2)",
        "insert into ma_dept (lpunpp,dept_id,name) values (45,'1','Основное подразделение')",
        "insert into ma_dept (lpunpp,dept_id,name) values (45,'2','Филиал')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
        "('{11111111-1111-1111-1111-111111111111}',45,1,'УЧ 1',1,0,'" +
            kSnils + "','1')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
        "('{22222222-2222-2222-2222-222222222222}',45,2,'УЧ 2',1,0,'" +
            kSnils + "','1')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
        "('{33333333-3333-3333-3333-333333333333}',45,3,'УЧ 3',1,0,'" +
            kSnils2 + "','2')",
    };
    for (const QString& r : rows)
        if (!db.Exec(r))
            return false;
    return true;
}

int count(TTestDatabase& db, const QString& sql)
{
    TClassConnectionIB c(db.Database());
    // Starts at -1, which no count(*) can give, so a query that failed cannot pass for an empty
    // result.
    int n = -1;
    if (c.Execute(sql) && c.DataSet()) {
        c.DataSet()->First();
        n = c.DataSet()->Field(0).AsInteger();
    }
    c.Close();
    return n;
}

// Reads the displayed texts in grid order, so a comparison with a list checks the sorting as well
// as the values.
QStringList column(TFrameEhGrid4DS* grid, const QString& field)
{
    QStringList values;
    const int col = grid->FindColumn(field);
    for (int r = 0; r < grid->RecordCount(); ++r)
        values << grid->Model()->data(grid->Model()->index(r, col)).toString();
    return values;
}

bool goTo(TFrameEhGrid4DS* grid, const QString& field, const QString& value)
{
    // The value must equal the displayed text, and the first match wins. With no match indexOf
    // gives -1 and the current row is not moved.
    const int i = column(grid, field).indexOf(value);
    return i >= 0 && grid->SetCurrentRow(i);
}

// Frames are found by position: in the doctor dialog 0 is the SNILS, 1 surname, 2 first name, 3
// patronymic, 4 birth date, 5 qualification; in the department dialog 0 is the code and 1 the
// name. qobject_cast gives null for a frame of another kind, and the callers use the pointer at
// once, so index and type must fit together.
template <class T>
T* frameOf(TFormFrameArray* f, int i)
{
    return qobject_cast<T*>(f->FrArray->Frame(i));
}

template <class TForm>
void openRegister(TForm& form, TTestDatabase& db)
{
    // The institution is loaded before show(), so that the list is there for 45 when the tests
    // start reading it.
    form.SetConnection(db.Database());
    form.Lpu()->LoadByNpp(45);
    form.show();
}

// Types the text into the control key by key (any letters).
void typeText(QWidget* w, const QString& text)
{
    // sendEvent delivers to the widget directly and before it returns, so the window need not be
    // active and the events can live on the stack.
    for (QChar ch : text) {
        // For Latin letters, digits, blank and "-" the Latin-1 code of the upper case character
        // equals the Qt key code: 'q' becomes Key_Q. A Cyrillic letter gives 0 in toLatin1 and is
        // sent as Key_unknown; the character itself travels in the event text.
        QKeyEvent press(QEvent::KeyPress,
                        ch.isLetterOrNumber() || ch == QLatin1Char(' ') || ch == QLatin1Char('-')
                            ? (ch.toLatin1() ? int(ch.toUpper().toLatin1()) : Qt::Key_unknown)
                            : Qt::Key_unknown,
                        Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Fills the doctor dialog and presses OK.
void fillDoctor(TFormFrameArray* f, const QString& snils, const QString& fam, const QString& im, const QDate& dr,
                int kvalIndex)
{
    // Frame 3, the patronymic, is left alone; a test that wants one sets it before this call, as
    // the click at the end submits the dialog.
    frameOf<TFrameBaseEdit>(f, 0)->SetText(snils);
    frameOf<TFrameBaseEdit>(f, 1)->SetText(fam);
    frameOf<TFrameBaseEdit>(f, 2)->SetText(im);
    frameOf<TFrameSelectDatePeriod>(f, 4)->SetPeriod(QDate(), dr);
    // Index 0 is stored as kval 1, as warningAcceptedSavesTheDoctor checks.
    frameOf<TFrameBaseCombo>(f, 5)->SetItemIndex(kvalIndex);
    f->BBOK->click();
}
} // namespace

// A modal dialog blocks its opener until it is closed, so each handler is registered with
// WhenModal before the action or click that opens the dialog. A refused OK brings the dialog up
// again with the typed values, which is why handlers are nested: the inner one must be waiting
// before the outer one presses OK.
class TestMADoctor : public QObject {
    Q_OBJECT
private slots:
    void doctorListAndAdd()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormMADoctor form;
        openRegister(form, db);
        QCOMPARE(form.windowTitle(), QStringLiteral("Реестр врачей ЛПУ"));
        Shot(&form, QStringLiteral("doctors"));
        QCOMPARE(column(form.FrGrid, QStringLiteral("fam")), (QStringList{"АБРАМОВ", "ПЕТРОВА"}));
        // The values follow the surname order: АБРАМОВ has only sector 3 and kval 2, ПЕТРОВА has
        // sectors 1 and 2 and kval 1.
        QCOMPARE(column(form.FrGrid, QStringLiteral("cnt_sect")), (QStringList{"1", "2"}));
        QCOMPARE(column(form.FrGrid, QStringLiteral("kvalname")), (QStringList{"Фельдшер", "Врач"}));
        // The paramedic's qualification cell is sky blue.
        const QModelIndex cell = form.FrGrid->Model()->index(0, form.FrGrid->FindColumn(QStringLiteral("kvalname")));
        QVERIFY(form.FrGrid->Model()->data(cell, Qt::BackgroundRole).value<QColor>().isValid());
        QVERIFY(form.AF_FrLpu->ReadOnly());
        QVERIFY(form.AF_FrLpu->EditFrame->text().startsWith(QStringLiteral("ГБУЗ ПОЛИКЛИНИКА 1")));

        // Missing values first, then a SNILS the institution has already.
        int shown = 0;
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            ++shown;
            // The surname accepts Cyrillic letters, blank and "-" only.
            QLineEdit* fam = frameOf<TFrameBaseEdit>(f, 1)->EditFrame;
            fam->setFocus();
            // The digit and the Latin Q are dropped and the letters raised to upper case. The
            // blank before the Q is an allowed character, so it stays at the end of the text.
            typeText(fam, QStringLiteral("Ив1ан-ов Q"));
            QCOMPARE(fam->text(), QStringLiteral("ИВАН-ОВ "));
            WhenModal<TFormFrameArray>([&](TFormFrameArray* g) {
                ++shown;
                // Catches the dialog that returns after the duplicate was refused. 112-233-445 95
                // comes back as 11223344595 and " сидоров " as СИДОРОВ, the form in which the
                // table stores them.
                WhenModal<TFormFrameArray>([&](TFormFrameArray* h) {
                    ++shown;
                    QCOMPARE(frameOf<TFrameBaseEdit>(h, 0)->GetText(), kSnils);
                    QCOMPARE(frameOf<TFrameBaseEdit>(h, 1)->GetText(), QStringLiteral("СИДОРОВ"));
                    h->reject();
                });
                frameOf<TFrameBaseEdit>(g, 3)->SetText(QStringLiteral("петрович"));
                fillDoctor(g, QStringLiteral("112-233-445 95"), QStringLiteral(" сидоров "), QStringLiteral("олег"),
                           QDate(1975, 3, 4), 0);
            });
            // Only the surname is filled in, so SNILS, first name and birth date are missing and
            // this OK brings the box about required values.
            f->BBOK->click();
        });
        form.ActionAdd->trigger();
        // Three handlers must have run; without this count a dialog that did not come up would
        // leave its checks unmade unnoticed.
        QCOMPARE(shown, 3);
        QCOMPARE(dialogs.Boxes.size(), 2);
        QCOMPARE(dialogs.Boxes.value(0).Text,
                 QStringLiteral("Имеются пустые обязательные значения!\r\nСнилс,фамилия,имя или ДР."));
        QCOMPARE(dialogs.Boxes.value(1).Text,
                 QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nВозможно есть дублирующее значение."));
        QCOMPARE(count(db, "select count(*) from ma_doct where fam='СИДОРОВ'"), 0);
    }

    void warningAcceptedSavesTheDoctor()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormMADoctor form;
        openRegister(form, db);
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            frameOf<TFrameBaseEdit>(f, 3)->SetText(QStringLiteral("петрович"));
            fillDoctor(f, QStringLiteral("15556667705"), QStringLiteral("сидоров"), QStringLiteral("олег"),
                       QDate::currentDate().addYears(-85), 0);
        });
        // The required values are given and the SNILS is not in the table yet, so saving depends
        // on this answer to the question.
        dialogs.Answers = {mbOK};
        form.ActionAdd->trigger();
        QVERIFY2(dialogs.Boxes.size() >= 1, qPrintable(dialogs.AllText()));
        QVERIFY(dialogs.Boxes.last().Text.endsWith(QStringLiteral("\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?")));
        QCOMPARE(dialogs.Boxes.last().Caption, QStringLiteral("Выбор"));
        QCOMPARE(count(db, "select count(*) from ma_doct where lpunpp=45 and ss='15556667705' and fam='СИДОРОВ' and "
                           "im='ОЛЕГ' and kval=1"),
                 1);
        QCOMPARE(form.FieldByName(QStringLiteral("ss")).AsString(), QStringLiteral("15556667705"));
    }

    void snilsChangeMovesBothSectors()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormMADoctor form;
        openRegister(form, db);
        // ActionEdit works on the current row, so the right doctor has to be made current first.
        QVERIFY(goTo(form.FrGrid, QStringLiteral("ss"), kSnils));
        // Only the name: no sector is touched.
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            QCOMPARE(frameOf<TFrameBaseEdit>(f, 0)->GetText(), kSnils);
            QCOMPARE(frameOf<TFrameSelectDatePeriod>(f, 4)->EditFrame->text(), QStringLiteral("01.05.1970"));
            // The blank is cut and the letters raised, which gives the stored ВИКТОРОВНА again;
            // the query on ot below confirms it.
            frameOf<TFrameBaseEdit>(f, 3)->SetText(QStringLiteral("викторовна "));
            Shot(f, QStringLiteral("doctor_dialog"));
            f->BBOK->click();
        });
        form.ActionEdit->trigger();
        QCOMPARE(count(db, "select count(*) from ma_sector where doct_ss='" + kSnils + "'"), 2);
        // A new SNILS: both sectors follow it.
        const QString snils = QStringLiteral("12345678964");
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            frameOf<TFrameBaseEdit>(f, 0)->SetText(snils);
            f->BBOK->click();
        });
        form.ActionEdit->trigger();
        QCOMPARE(dialogs.Boxes.size(), 0);
        // Both halves matter: two sectors with the new SNILS show that both were moved, none with
        // the old one that nothing stayed bound to it.
        QCOMPARE(count(db, "select count(*) from ma_sector where doct_ss='" + snils + "'"), 2);
        QCOMPARE(count(db, "select count(*) from ma_sector where doct_ss='" + kSnils + "'"), 0);
        QCOMPARE(count(db, "select count(*) from ma_doct where ss='" + snils + "' and ot='ВИКТОРОВНА'"), 1);
        QCOMPARE(form.FieldByName(QStringLiteral("ss")).AsString(), snils);
    }

    void failedMoveUndoesTheWholeChange()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        // A sector row that cannot take the new SNILS makes the move fail.
        QVERIFY(db.Exec("create exception e_nomove 'no move'"));
        // "is distinct from" treats null as an ordinary value, so the trigger fires on any change
        // of doct_ss, to or from null too, and lets updates of other columns through.
        QVERIFY(db.Exec("create trigger t_nomove for ma_sector before update as begin if (new.doct_ss is distinct "
                        "from old.doct_ss) then exception e_nomove; end"));
        TScriptedDialogService dialogs;
        TFormMADoctor form;
        openRegister(form, db);
        QVERIFY(goTo(form.FrGrid, QStringLiteral("ss"), kSnils));
        int shown = 0;
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            ++shown;
            frameOf<TFrameBaseEdit>(f, 0)->SetText(QStringLiteral("12345678964"));
            WhenModal<TFormFrameArray>([&](TFormFrameArray* g) {
                ++shown;
                // After the failure the dialog returns with the new SNILS still typed in; reject()
                // then ends the edit.
                QCOMPARE(frameOf<TFrameBaseEdit>(g, 0)->GetText(), QStringLiteral("12345678964"));
                g->reject();
            });
            f->BBOK->click();
        });
        form.ActionEdit->trigger();
        QCOMPARE(shown, 2);
        QCOMPARE(dialogs.Boxes.size(), 1);
        QVERIFY2(
            dialogs.Boxes.at(0).Text.startsWith(QStringLiteral("Не удалось перенести участки врача на новый СНИЛС!")),
            qPrintable(dialogs.Boxes.at(0).Text));
        // The two tables must agree: if only the doctor's change had been kept, two sectors would
        // point to a SNILS that no longer exists.
        QCOMPARE(count(db, "select count(*) from ma_doct where ss='" + kSnils + "'"), 1);
        QCOMPARE(count(db, "select count(*) from ma_doct where ss='12345678964'"), 0);
        QCOMPARE(count(db, "select count(*) from ma_sector where doct_ss='" + kSnils + "'"), 2);
    }

    void deletingABoundDoctorUnbindsTheSectors()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormMADoctor form;
        openRegister(form, db);
        QVERIFY(goTo(form.FrGrid, QStringLiteral("ss"), kSnils));
        dialogs.Answers = {mbOK};
        form.ActionDel->trigger();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Выбран для удаления врач:\r\n\"ПЕТРОВА АННА ВИКТОРОВНА [") +
                                               kSnils +
                                               QStringLiteral("]\"\r\nДля него имеются привязки к участкам.\r\n"
                                                              "Если продолжить, они будут удалены.\r\n"
                                                              "ПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
        QCOMPARE(dialogs.Boxes.at(0).Caption, QStringLiteral("Внимание"));
        // A doctor with sectors gets a warning; a record without them gets a plain confirmation,
        // as deptAdd shows for departments.
        QCOMPARE(dialogs.Boxes.at(0).Kind, mkWarning);
        QCOMPARE(count(db, "select count(*) from ma_doct where ss='" + kSnils + "'"), 0);
        // Sectors 1 and 2 lose their doctor but stay in the table, and sector 3 keeps its own: two
        // nulls among three rows.
        QCOMPARE(count(db, "select count(*) from ma_sector where doct_ss is null"), 2);
        QCOMPARE(count(db, "select count(*) from ma_sector"), 3);
        QCOMPARE(column(form.FrGrid, QStringLiteral("fam")), QStringList{"АБРАМОВ"});
    }

    void doctorFrameFromTheSectorDialog()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        // The owner is declared before the frame, so the frame is destroyed first and leaves its
        // parent. In the other order the parent would delete a child that lives on the stack.
        QWidget owner;
        TFrameSelectMADoctor frame(&owner);
        frame.SetConnection(db.Database());
        QVERIFY(frame.Doctor()->Institution()->LoadByNpp(45));
        // Turns off editing in the register opened from the frame but not adding, as the two flags
        // below show.
        frame.ChangeAllowed = false;
        QVERIFY(frame.Doctor()->LoadByKey(45, kSnils2));
        // The doctor was loaded through the Doctor() object, so the frame is told to renew its
        // text.
        frame.RefreshText();
        owner.show();
        // The flags start at the opposite of what is expected, so a handler that never ran cannot
        // pass the test.
        bool editAllowed = true, addAllowed = false;
        QString current;
        WhenModal<TFormMADoctor>([&](TFormMADoctor* form) {
            editAllowed = form->ActionEdit->isEnabled();
            addAllowed = form->ActionAdd->isEnabled();
            current = form->FieldByName(QStringLiteral("ss")).AsString();
            goTo(form->FrGrid, QStringLiteral("ss"), kSnils);
            form->ActionOkExecute();
        });
        QVERIFY(frame.SelectFromDirectory());
        QVERIFY(!editAllowed);
        QVERIFY(addAllowed);
        QCOMPARE(current, kSnils2);
        QCOMPARE(frame.Doctor()->Snils(), kSnils);
        QCOMPARE(frame.EditFrame->text(), frame.Doctor()->DisplayText());
    }

    void deptCodeChangeAndDelete()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormMADept form;
        openRegister(form, db);
        QCOMPARE(form.windowTitle(), QStringLiteral("Реестр подразделений ЛПУ"));
        Shot(&form, QStringLiteral("depts"));
        QCOMPARE(column(form.FrGrid, QStringLiteral("dept_id")), (QStringList{"1", "2"}));
        QCOMPARE(column(form.FrGrid, QStringLiteral("cnt_sect")), (QStringList{"2", "1"}));
        // A code of 0 is refused; 007 is saved as 7 and the sectors follow.
        QString shownCode;
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            frameOf<TFrameBaseEdit>(f, 0)->SetText(QStringLiteral("0"));
            WhenModal<TFormFrameArray>([&](TFormFrameArray* g) {
                frameOf<TFrameBaseEdit>(g, 0)->SetText(QStringLiteral("007"));
                WhenModal<TFormFrameArray>([&](TFormFrameArray* h) {
                    shownCode = frameOf<TFrameBaseEdit>(h, 0)->GetText();
                    h->reject();
                });
                // Code 2 exists: refused, shown as typed in number form.
                frameOf<TFrameBaseEdit>(g, 0)->SetText(QStringLiteral("002"));
                // Code 002 means 2, which belongs to Филиал, so the save is refused as a duplicate
                // and the dialog returns with "2". Both refusals must leave the sectors of
                // department 1 as they were.
                g->BBOK->click();
            });
            f->BBOK->click();
        });
        form.ActionEdit->trigger();
        // value() gives an empty entry when there are fewer boxes, where at() needs a valid index;
        // a missing box thus shows as a failed comparison.
        QCOMPARE(dialogs.Boxes.value(0).Text,
                 QStringLiteral("Имеются пустые обязательные значения!\r\nКод(число) и наименование."));
        QCOMPARE(dialogs.Boxes.value(1).Text,
                 QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nВозможно есть дублирующее значение."));
        QCOMPARE(shownCode, QStringLiteral("2"));
        QCOMPARE(count(db, "select count(*) from ma_sector where dept_id='1'"), 2);

        // Boxes pile up over the whole test, so the list is emptied before the size and index
        // checks of the next part.
        dialogs.Boxes.clear();
        QVERIFY(goTo(form.FrGrid, QStringLiteral("dept_id"), QStringLiteral("1")));
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            frameOf<TFrameBaseEdit>(f, 0)->SetText(QStringLiteral("007"));
            Shot(f, QStringLiteral("dept_dialog"));
            f->BBOK->click();
        });
        form.ActionEdit->trigger();
        QCOMPARE(dialogs.Boxes.size(), 0);
        QCOMPARE(count(db, "select count(*) from ma_sector where dept_id='7'"), 2);
        QCOMPARE(count(db, "select count(*) from ma_dept where dept_id='7'"), 1);
        QCOMPARE(form.FieldByName(QStringLiteral("dept_id")).AsString(), QStringLiteral("7"));

        dialogs.Answers = {mbOK};
        QVERIFY(goTo(form.FrGrid, QStringLiteral("dept_id"), QStringLiteral("7")));
        form.ActionDel->trigger();
        QCOMPARE(dialogs.Boxes.at(0).Text,
                 QStringLiteral("Выбрано для удаления подразделение:\r\n\"7. Основное "
                                "подразделение\r\nДля него имеются привязки к участкам.\r\n"
                                "Если продолжить, они будут удалены.\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
        QCOMPARE(count(db, "select count(*) from ma_dept"), 1);
        QCOMPARE(count(db, "select count(*) from ma_sector where dept_id is null"), 2);
    }

    void deptAdd()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormMADept form;
        openRegister(form, db);
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            QVERIFY(frameOf<TFrameBaseEdit>(f, 0)->GetText().isEmpty());
            frameOf<TFrameBaseEdit>(f, 0)->SetText(QStringLiteral("05"));
            // The outer blanks are cut but the case is kept, unlike the names of doctors, which
            // are stored in upper case.
            frameOf<TFrameBaseEdit>(f, 1)->SetText(QStringLiteral("  Женская консультация "));
            f->BBOK->click();
        });
        form.ActionAdd->trigger();
        QCOMPARE(dialogs.Boxes.size(), 0);
        QCOMPARE(
            count(db, "select count(*) from ma_dept where lpunpp=45 and dept_id='5' and name='Женская консультация'"),
            1);
        // The register stands on the new row after adding, and ActionDel below works on that row.
        // Its Cancel leaves all three departments in place.
        QCOMPARE(form.FieldByName(QStringLiteral("dept_id")).AsString(), QStringLiteral("5"));
        // Not bound: the short question.
        dialogs.Answers = {mbCancel};
        form.ActionDel->trigger();
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Выбрано для удаления подразделение:\r\n\"5. Женская "
                                                          "консультация ПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
        QCOMPARE(dialogs.Boxes.at(0).Kind, mkConfirmation);
        QCOMPARE(count(db, "select count(*) from ma_dept"), 3);
    }

    void rememberedWidthsAndFilterIndex()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        QTemporaryDir dir;
        // The forms are not handed this object, yet their values are read from it after closing,
        // so it has to exist before the first form opens.
        TClassMainSettings settings(dir.path());
        TScriptedDialogService dialogs;
        {
            TFormMADept form;
            openRegister(form, db);
            form.FrGrid->SetColumnWidths({60, 250, 90, 130, 130});
            form.FrFilter->SetFieldIndex(1);
            // The widths and the search field are in the settings once the form has been closed
            // and destroyed at the end of this block.
            form.close();
        }
        QCOMPARE(settings.GetSectionParam(QStringLiteral("Forms"), QStringLiteral("MADept.GW")),
                 QStringLiteral("60,250,90,130,130"));
        QCOMPARE(settings.GetSectionParam(QStringLiteral("Forms"), QStringLiteral("MADept.FilterIndex")),
                 QStringLiteral("1"));
        TFormMADept again;
        openRegister(again, db);
        QCOMPARE(again.FrGrid->GetColumnWidths(again.FrGrid->Columns()), (QList<int>{60, 250, 90, 130, 130}));
        QCOMPARE(again.FrFilter->FieldIndex(), 1);
        // A list of another length gives the defaults.
        settings.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("MADept.GW"), QStringLiteral("1,2"));
        // Two widths cannot be matched to five columns, so the stored list is dropped as a whole
        // and all five defaults come back, not just the missing three.
        TFormMADept third;
        openRegister(third, db);
        QCOMPARE(third.FrGrid->GetColumnWidths(third.FrGrid->Columns()), (QList<int>{100, 300, 70, 120, 120}));
    }
};

// The moc output is included after the class because the class is defined in this .cpp.
QTEST_MAIN(TestMADoctor)
#include "tst_madoctor.moc"
