// The sector register headless: the list of an institution's sectors with
// the type filter, the add and change dialog (a renumbered sector keeps its
// addresses under its new GUID, a duplicate type and number is refused with
// the database unchanged), the deletion of a sector with its addresses (all
// or nothing), a sector deleted meanwhile, and the sector selection frame.
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassMADoctorUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ClassSectorUnit.h"
#include "FormFrameArrayUnit.h"
#include "FormSectorReestrUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseEditUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "FrameSelectMADeptUnit.h"
#include "FrameSelectMADoctorUnit.h"
#include "FrameSelectSecTypeUnit.h"
#include "FrameSelectSectorUnit.h"
#include "GridModelUnit.h"
#include "ModalDriverUnit.h"
#include "ScreenShotUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Sector number 1 of type 1, owner of five addresses.
const QString kGuid1 = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
// Sector number 7 of type 2, owner of one address. Type, number, atp and address count all differ
// from the first sector, so a mix-up of the two shows in the checks.
const QString kGuid2 = QStringLiteral("{22222222-2222-2222-2222-222222222222}");

// Inserts the data shared by the database tests and returns false at the first statement that
// fails. The database must be valid, which is why callers write db.IsValid() && fill(db) and print
// db.Error().
bool fill(TTestDatabase& db)
{
    // The institution, doctor and department come first, since both sectors refer to them.
    QStringList rows = {
        "insert into lpu (npp,nppprev,nppprev2,name,fomc,master) values (45,26,5,'ГБУЗ ПОЛИКЛИНИКА 1',1,1)",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval) values "
        "(45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1970-05-01',1)",
        "insert into ma_dept (lpunpp,dept_id,name) values (45,'1','Основное подразделение')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id,oper_id) values ('" +
            kGuid1 + "',45,1,'УЧ 1',1,0,'11223344595','1',1)",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id,oper_id) values ('" +
            kGuid2 + "',45,7,'ПЕД 7',2,1,'11223344595','1',1)",
    };
    // Gives the first sector houses 1 to 5. The first arg() fills %1 with the GUID and the second
    // fills %2 with the house number; the GUID holds no percent sign that the second call could
    // replace.
    for (int h = 1; h <= 5; ++h)
        rows
            << QStringLiteral(
                   "insert into ma_addr (guid,lpunpp,city_id,street_id,house) values ('%1',45,'60000001000','0001',%2)")
                   .arg(kGuid1)
                   .arg(h);
    // The sixth address, the second sector's single one. Deleting the first sector must therefore
    // leave exactly 1 row in ma_addr.
    rows << QStringLiteral(
                "insert into ma_addr (guid,lpunpp,city_id,street_id,house) values ('%1',45,'60000001000','0002',0)")
                .arg(kGuid2);
    for (const QString& r : rows)
        if (!db.Exec(r))
            return false;
    return true;
}

// Returns the first field of the first row as a number, or -1 when the query fails. A broken
// statement can therefore not pass for an expected count of 0. There is no Eof() check because
// select count(*) gives one row even for an empty table.
int count(TTestDatabase& db, const QString& sql)
{
    TClassConnectionIB c(db.Database());
    int n = -1;
    if (c.Execute(sql) && c.DataSet()) {
        c.DataSet()->First();
        n = c.DataSet()->Field(0).AsInteger();
    }
    c.Close();
    return n;
}

// Reads one text value straight from the database, not from the form. Here the select may find
// nothing, hence the Eof() check; no row and a failed query both give an empty string, so callers
// that need a row must test for that.
QString scalar(TTestDatabase& db, const QString& sql)
{
    TClassConnectionIB c(db.Database());
    QString v;
    if (c.Execute(sql) && c.DataSet()) {
        c.DataSet()->First();
        if (!c.DataSet()->Eof())
            v = c.DataSet()->Field(0).AsString();
    }
    c.Close();
    return v;
}

// Collects one column from top to bottom as the grid's model displays it, so a comparison checks
// content and row order together. A grid without records gives an empty list.
QStringList column(TFrameEhGrid4DS* grid, const QString& field)
{
    QStringList values;
    const int col = grid->FindColumn(field);
    for (int r = 0; r < grid->RecordCount(); ++r)
        values << grid->Model()->data(grid->Model()->index(r, col)).toString();
    return values;
}

// Gives names to the frames of the add and change dialog, which are reached by position. It owns
// nothing: the pointers are good only while the form lives, so an object is made inside the modal
// handler and not kept.
struct TSectorDialog {
    TFormFrameArray* Form;
    TFrameSelectSecType* Type;
    TFrameBaseEdit* Number;
    TFrameBaseEdit* Name;
    TFrameBaseCombo* Atp;
    TFrameBaseEdit* Description;
    TFrameSelectMADoctor* Doctor;
    TFrameSelectMADept* Dept;
    // The indexes 0 to 6 must follow the order of the dialog's frames. A frame of another type at
    // a position gives nullptr, but positions 1, 2 and 4 share one type, so swapping those would
    // go unnoticed by the casts.
    explicit TSectorDialog(TFormFrameArray* f)
        : Form(f),
          Type(qobject_cast<TFrameSelectSecType*>(f->FrArray->Frame(0))),
          Number(qobject_cast<TFrameBaseEdit*>(f->FrArray->Frame(1))),
          Name(qobject_cast<TFrameBaseEdit*>(f->FrArray->Frame(2))),
          Atp(qobject_cast<TFrameBaseCombo*>(f->FrArray->Frame(3))),
          Description(qobject_cast<TFrameBaseEdit*>(f->FrArray->Frame(4))),
          Doctor(qobject_cast<TFrameSelectMADoctor*>(f->FrArray->Frame(5))),
          Dept(qobject_cast<TFrameSelectMADept*>(f->FrArray->Frame(6)))
    {}
    // Clicks the real button instead of accepting the form, so the dialog's own handling of OK
    // runs as it does for a user.
    void Ok() { Form->BBOK->click(); }
};

// The connection is set before the institution is loaded, because loading by number reads the
// database. Tests that need more settings, such as OperatorId, make them before this call.
void openRegister(TFormSectorReestr& form, TTestDatabase& db)
{
    form.SetConnection(db.Database());
    form.Lpu()->LoadByNpp(45);
    form.show();
}
} // namespace

// Each slot works on its own objects. Where a slot has both, the dialog service is declared before
// the form or frame and so outlives it.
class TestSectorReestr : public QObject {
    Q_OBJECT
private slots:
    void listAndTypeFilter()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormSectorReestr form;
        openRegister(form, db);
        QCOMPARE(form.windowTitle(), QStringLiteral("Реестр участков ЛПУ"));
        Shot(&form, QStringLiteral("sectors"));
        QCOMPARE(column(form.FrGrid, QStringLiteral("idsect")), (QStringList{"1", "7"}));
        // The counts come from fill(): five houses for sector 1 and one for sector 7.
        QCOMPARE(column(form.FrGrid, QStringLiteral("cnt_addr")), (QStringList{"5", "1"}));
        // Sector 1 was inserted with atp 0 and sector 7 with atp 1; the grid shows the names, not
        // the codes.
        QCOMPARE(column(form.FrGrid, QStringLiteral("atpname")), (QStringList{"Взр", "Дет"}));
        // value(0) yields an empty string for an empty list, so a missing row fails the comparison
        // instead of asserting, as at(0) would.
        QCOMPARE(column(form.FrGrid, QStringLiteral("doct_name")).value(0),
                 QStringLiteral("ПЕТРОВА А В [11223344595]"));
        QCOMPARE(form.FrGrid->ColumnTitles().value(8), QStringLiteral("№ подразд-я"));
        QCOMPARE(form.AF_FrSecType->Items().value(0), QStringLiteral("ВСЕ ТИПЫ УЧАСТКОВ"));
        QCOMPARE(form.AF_FrSecType->Items().value(2), QStringLiteral("2. Педиатрический"));
        // Item 0 stands for all types, so item 2 is the type numbered 2. Only sector 7 has it.
        form.AF_FrSecType->ChooseItem(2);
        QCOMPARE(column(form.FrGrid, QStringLiteral("idsect")), QStringList{"7"});
        // Back to the first item, which must lift the filter and bring both rows back.
        form.AF_FrSecType->ChooseItem(0);
        QCOMPARE(column(form.FrGrid, QStringLiteral("idsect")).size(), 2);
        QCOMPARE(form.TE_BBAdd->text(), QStringLiteral("Добавить(F2)"));
        QCOMPARE(form.ActionEdit->shortcut(), QKeySequence(Qt::Key_F4));
        QCOMPARE(dialogs.Boxes.size(), 0);
    }

    void addThroughTheDialog()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormSectorReestr form;
        form.OperatorId = QStringLiteral("1");
        openRegister(form, db);
        QString title;
        // The handler must be in place before the action is triggered: trigger() does not return
        // until the modal dialog has closed. Whatever is to be checked later is copied out through
        // captured variables, since the form is not used after that.
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            TSectorDialog d(f);
            title = f->windowTitle();
            d.Type->ChooseItem(1);
            d.Number->SetText(QStringLiteral("1а2")); // pasted: the letter goes on OK
            // Typed with outer spaces and in lower case; the query below finds it stored as "УЧ
            // 12".
            d.Name->SetText(QStringLiteral("  уч 12 "));
            // Evaluates to index 0, which the query below expects as atp=0.
            d.Atp->SetItemIndex(2 - 2);
            // The doctor and department are loaded into the frames' objects directly, which avoids
            // opening their directories as further modal windows. RefreshText() then brings the
            // frames' texts into line before the picture is taken.
            d.Doctor->Doctor()->LoadByKey(45, QStringLiteral("11223344595"));
            d.Dept->Department()->LoadByKey(45, QStringLiteral("1"));
            d.Doctor->RefreshText();
            d.Dept->RefreshText();
            Shot(f, QStringLiteral("sector_dialog"));
            d.Ok();
        });
        form.ActionAdd->trigger();
        QCOMPARE(title, QStringLiteral("Выбор параметров"));
        QCOMPARE(dialogs.Boxes.size(), 0);
        // All entered values stand in one condition, so a count of 1 means that a single row holds
        // all of them. The number 12 is "1а2" without its letter; numexport=0 was not entered in
        // the dialog.
        QCOMPARE(count(db, "select count(*) from ma_sector where lpunpp=45 and sectype_id=1 and idsect=12 and "
                           "namesect='УЧ 12' and atp=0 and doct_ss='11223344595' and dept_id='1' and numexport=0"),
                 1);
        // The grid stands on the new sector.
        QCOMPARE(form.FieldByName(QStringLiteral("idsect")).AsInteger(), 12);
    }

    void duplicateRefusedDatabaseUnchanged()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormSectorReestr form;
        openRegister(form, db);
        int shown = 0;
        QString numberAfterRefusal;
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            TSectorDialog d(f);
            ++shown;
            // Type and number together collide with the second sector while the name below is new,
            // so the refusal can come only from the type and number.
            d.Type->ChooseItem(2);
            d.Number->SetText(QStringLiteral("7")); // type 2, number 7 exists
            d.Name->SetText(QStringLiteral("ДРУГОЙ"));
            d.Atp->SetItemIndex(1);
            d.Doctor->Doctor()->LoadByKey(45, QStringLiteral("11223344595"));
            d.Dept->Department()->LoadByKey(45, QStringLiteral("1"));
            // Registered before OK is pressed, because after the refusal the dialog is shown again
            // while the outer trigger() is still waiting. This handler reads the kept number and
            // rejects, which ends the wait.
            WhenModal<TFormFrameArray>([&](TFormFrameArray* again) {
                ++shown;
                numberAfterRefusal = TSectorDialog(again).Number->GetText();
                again->reject();
            });
            d.Ok();
        });
        form.ActionAdd->trigger();
        QCOMPARE(shown, 2); // the dialog stayed open with the entered values
        QCOMPARE(numberAfterRefusal, QStringLiteral("7"));
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.at(0).Text,
                 QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nВозможно уже есть "
                                "участок с таким\r\nтипом\\номером или наименованием."));
        QCOMPARE(dialogs.Boxes.at(0).Caption, QStringLiteral("Ошибка"));
        // The total shows that no row was added; the next check shows that the refused name did
        // not end up in an existing row either.
        QCOMPARE(count(db, "select count(*) from ma_sector"), 2);
        QCOMPARE(count(db, "select count(*) from ma_sector where namesect='ДРУГОЙ'"), 0);
    }

    void renumberKeepsTheAddresses()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormSectorReestr form;
        openRegister(form, db);
        // Only the name: the GUID stays.
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            TSectorDialog d(f);
            // The dialog must open filled from the row the grid stands on, here the first one:
            // number 1, atp 0 and the doctor's key.
            QCOMPARE(d.Number->GetText(), QStringLiteral("1"));
            QCOMPARE(d.Atp->GetItemIndex(), 0);
            QVERIFY(d.Doctor->EditFrame->text().contains(QStringLiteral("11223344595")));
            d.Name->SetText(QStringLiteral("первый"));
            d.Ok();
        });
        form.ActionEdit->trigger();
        // The search uses the old GUID, so finding the new name proves both that it was saved in
        // capitals and that the GUID did not change.
        QCOMPARE(scalar(db, "select namesect from ma_sector where guid='" + kGuid1 + "'"), QStringLiteral("ПЕРВЫЙ"));
        // A new number: a new GUID, and the five addresses follow it.
        WhenModal<TFormFrameArray>([&](TFormFrameArray* f) {
            // Number 3 is free among the sectors of type 1, so the change is not refused as a
            // duplicate.
            TSectorDialog(f).Number->SetText(QStringLiteral("3"));
            TSectorDialog(f).Ok();
        });
        form.ActionEdit->trigger();
        QCOMPARE(dialogs.Boxes.size(), 0);
        // The new GUID is not known beforehand, so the sector is looked up by institution, type
        // and number. The emptiness check that follows catches a missing row, for which scalar()
        // gives an empty string.
        const QString guid = scalar(db, "select guid from ma_sector where lpunpp=45 and sectype_id=1 and idsect=3");
        QVERIFY(!guid.isEmpty() && guid != kGuid1);
        QCOMPARE(count(db, "select count(*) from ma_addr where guid='" + guid + "'"), 5);
        // Together with the 5 above this shows that the addresses were moved, not copied: 5 under
        // the new GUID, 0 under the old one, and the old sector row is gone too.
        QCOMPARE(count(db, "select count(*) from ma_addr where guid='" + kGuid1 + "'"), 0);
        QCOMPARE(count(db, "select count(*) from ma_sector where guid='" + kGuid1 + "'"), 0);
        // After the change the grid must stand on the same sector, now under its new GUID.
        QCOMPARE(form.FieldByName(QStringLiteral("guid")).AsString(), guid);
    }

    void deleteAllOrNothing()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        // An empty list is not an error: the result is 0 sectors deleted, while a refusal gives
        // -1.
        QCOMPARE(DeleteSectors(db.Database(), {}), 0);
        // The second key is refused: the first sector stays with its addresses.
        QCOMPARE(DeleteSectors(db.Database(), {kGuid1, QStringLiteral("1' or '1'='1")}), -1);
        // The good key stands first in the list on purpose. If the sectors were deleted one by one
        // without being restored on failure, 1 sector and 1 address would be left here instead of
        // 2 and 6.
        QCOMPARE(count(db, "select count(*) from ma_sector"), 2);
        QCOMPARE(count(db, "select count(*) from ma_addr"), 6);

        TFormSectorReestr form;
        openRegister(form, db);
        form.FrGrid->SetCurrentRow(0);
        // Answers are used in order: the first trigger is declined and the second confirmed, so a
        // single script serves both attempts.
        dialogs.Answers = {mbNo, mbYes};
        form.ActionDel->trigger();
        // After the answer No both sectors must still be there.
        QCOMPARE(count(db, "select count(*) from ma_sector"), 2);
        form.ActionDel->trigger();
        // The boxes were not cleared in between, so index 0 is the declined question and index 1
        // the confirmed one.
        QCOMPARE(dialogs.Boxes.at(1).Text, QStringLiteral("Выбран для удаления участок:\r\n\"УЧ 1\"\r\nПри удалении "
                                                          "участка будут удалены все его\r\nранее определенные связи "
                                                          "c адресами.\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"));
        QCOMPARE(dialogs.Boxes.at(1).Caption, QStringLiteral("Удаление"));
        QCOMPARE(count(db, "select count(*) from ma_sector"), 1);
        // Six addresses less the five of the deleted sector leave the one of the other sector.
        QCOMPARE(count(db, "select count(*) from ma_addr"), 1);
        QCOMPARE(column(form.FrGrid, QStringLiteral("idsect")), QStringList{"7"});
    }

    void sectorDeletedMeanwhile()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        TFormSectorReestr form;
        openRegister(form, db);
        // The grid is put on the second sector first and the row is then deleted behind the form's
        // back, so the grid still offers a sector that the database no longer has.
        form.FrGrid->SetCurrentRow(1);
        QVERIFY(db.Exec("delete from ma_sector where guid='" + kGuid2 + "'"));
        form.ActionEdit->trigger(); // no dialog opens (the driver would hang otherwise)
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes.at(0).Text, QStringLiteral("Участок был удален!!!"));
    }

    // Needs neither a database nor a connection: the list is filled from fixed types.
    void fixedTypeList()
    {
        TFrameSelectSecTypeM2 frame;
        // Set before the list is loaded, and it comes out as item 0 in front of the six types.
        frame.FirstItemText = QStringLiteral("не выбран");
        frame.LoadFixedTypes();
        QCOMPARE(frame.Items(),
                 (QStringList{"не выбран", "Терапевтический", "Педиатрический", "Врач общей практики", "Семейный врач",
                              "Комплексный терапевтический участок", "Участок в другой ЛПУ"}));
        // With the extra entry at index 0, index 2 gives the type with TypeId 2. The names carry
        // no number here, unlike "2. Педиатрический" in the register's filter.
        frame.ChooseItem(2);
        QCOMPARE(frame.SectorType()->TypeId, QStringLiteral("2"));
        QCOMPARE(frame.SectorType()->Name, QStringLiteral("Педиатрический"));
        // A reset must clear both sides: the type object becomes empty and the combo returns to
        // item 0.
        frame.ResetSelection();
        QVERIFY(frame.SectorType()->IsEmpty());
        QCOMPARE(frame.GetItemIndex(), 0);
    }

    void selectionFrameOpensAtItsSector()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && fill(db), qPrintable(db.Error()));
        TScriptedDialogService dialogs;
        // Declared before the frame so that the frame is destroyed first. A parent widget that
        // goes first deletes its children, which must not happen to an object on the stack.
        QWidget owner;
        TFrameSelectSector frame(&owner);
        frame.SetConnection(db.Database());
        frame.SetClearable(false);
        // The institution is chosen before the sector key, and the register opened later lists the
        // sectors of this institution.
        QVERIFY(frame.SetLpu(45));
        QVERIFY(frame.SetKey(kGuid2));
        QCOMPARE(frame.LabelCaption(), QStringLiteral("Участок:"));
        const QString shown = frame.EditFrame->text();
        QVERIFY2(shown.contains(QStringLiteral("ПЕД 7")), qPrintable(shown));
        owner.show();
        QString current;
        // Notes the sector the register opened at, then moves to row 0 and accepts. Start and
        // choice differ, so the two checks below tell the opening position (kGuid2) from the
        // result (kGuid1).
        WhenModal<TFormSectorReestr>([&](TFormSectorReestr* form) {
            current = form->FieldByName(QStringLiteral("guid")).AsString();
            form->FrGrid->SetCurrentRow(0);
            form->ActionOkExecute();
        });
        QVERIFY(frame.SelectFromDirectory());
        QCOMPARE(current, kGuid2);
        QCOMPARE(frame.GetKey(), kGuid1);
        // Clear() empties the key although SetClearable(false) was called, and the institution 45
        // stays set.
        frame.Clear();
        QCOMPARE(frame.GetKey(), QString());
        QCOMPARE(frame.Sector()->Institution()->NppAsInteger(), 45);

        // OpenSectorRegister: a copy of the chosen sector, nullptr when cancelled.
        TClassLpu lpu;
        lpu.SetConnection(db.Database());
        QVERIFY(lpu.LoadByNpp(45));
        // Accepts at once without moving, so the sector returned must be the one the register was
        // asked to open at.
        WhenModal<TFormSectorReestr>([](TFormSectorReestr* form) { form->ActionOkExecute(); });
        // The caller owns the returned object, so it goes straight into a unique_ptr.
        std::unique_ptr<TClassSector> chosen(OpenSectorRegister(db.Database(), &lpu, kGuid2, false));
        QVERIFY(chosen);
        QCOMPARE(chosen->Guid(), kGuid2);
        // Cancelling gives nullptr, so the call below leaves nothing to release.
        WhenModal<TFormSectorReestr>([](TFormSectorReestr* form) { form->reject(); });
        QVERIFY(!OpenSectorRegister(db.Database(), &lpu, QString(), true));
    }
};

QTEST_MAIN(TestSectorReestr)
#include "tst_sectorreestr.moc"
