/*
 * Lists the doctors of one institution in a grid and adds, changes and deletes them through a
 * dialog, with the sectors in ma_sector kept in step. OpenDoctorRegister sets connection and
 * institution before the form is shown, because FormShow builds the grid query from that
 * institution. Adding and changing both go through AddOrEdit to EditDoctor, which works on a copy,
 * writes it inside the dialog's accept step and hands back a new object. The register then reopens
 * the grid at the saved key. Saving and deleting use one transaction each for the doctor and the
 * sectors, so the two tables change together or not at all.
 */
#include "FormMADoctorUnit.h"

#include "ClassLpuUnit.h"
#include "ClassMADoctorUnit.h"
#include "DialogServiceUnit.h"
#include "FormFrameArrayUnit.h"
#include "FormSelectPeriodUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseEditUnit.h"
#include "FrameSelectLpuUnit.h"
#include "RegisterTransactionUnit.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {
// The text ends at "lpunpp=" and is unusable until FormShow appends the institution number. Kval 1
// reads as "Врач" and any other value, null included, as "Фельдшер". The subquery counts the
// sectors bound to the doctor; colorbrush_kvalname holds a colour name for kval 2 and null
// otherwise.
const char* const kBaseQuery =
    "select t.lpunpp,t.ss, t.fam, t.im, t.ot, t.dr, t.kval, t.dateins,t.dateoper ,case when t.kval=1 then 'Врач' "
    "else 'Фельдшер' end kvalname ,(select count(*) from ma_sector s where s.lpunpp=t.lpunpp and s.doct_ss=t.ss) "
    "cnt_sect ,case when t.kval=2 then 'clSkyBlue' end colorbrush_kvalname from ma_doct t where t.lpunpp=";
// One width per column, in the order of the SetColumns list in FormShow: nine widths for nine
// columns. A column added or moved there needs the same change here.
const QList<int> kDefaultWidths = {90, 200, 200, 200, 90, 100, 70, 120, 120};

// Keeps the ASCII digits and drops the rest, so "123-456-789 01" becomes "12345678901". Text
// without digits gives an empty string, which the dialog then refuses as a missing value.
QString digitsOf(const QString& text)
{
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    return d;
}

// Cyrillic letters (Ё and ё too), the blank and "-", and Ctrl+C,
// Backspace, Ctrl+V.
QString nameChars()
{
    QString s = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё -");
    s += QChar(3);
    s += QChar(8);
    s += QChar(22);
    return s;
}
} // namespace

TFormMADoctor::TFormMADoctor(QWidget* parent)
    : TFormRegisterBase(QStringLiteral("MADoctor"), parent), FDoctor(std::make_unique<TClassMADoctor>())
{
    SetVersion(QStringLiteral("TFormMADoctor"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("30.05.2015\\04.06.2015"));
    setObjectName(QStringLiteral("FormMADoctor"));
    setWindowTitle(QStringLiteral("Реестр врачей ЛПУ"));
    resize(1000, 600);
    AF_FrLpu = new TFrameSelectLpu(AF_Panel);
    AF_FrLpu->setObjectName(QStringLiteral("AF_FrLpu"));
    QFont f = AF_FrLpu->EditFrame->font();
    f.setBold(true);
    AF_FrLpu->EditFrame->setFont(f);
    AF_Layout->addWidget(AF_FrLpu, 1);
    {
        QPalette p = FrGrid->FrameGrid->palette();
        p.setColor(QPalette::Base, TFrameBase::InfoColor());
        FrGrid->FrameGrid->setPalette(p);
    }
    FrGrid->SetRowColoring(true);
    // Has to come after AF_FrLpu is created, since SetMode(0) uses that frame.
    SetMode(0);
}

// Defined here and not in the header because unique_ptr needs the complete TClassMADoctor to
// delete it, and the header only declares the class.
TFormMADoctor::~TFormMADoctor() = default;

void TFormMADoctor::SetConnection(TComponent* connection)
{
    // The form, its doctor object and the institution frame must share one connection: FDoctor
    // loads by key on its own, outside the grid.
    TFormRegisterBase::SetConnection(connection);
    FDoctor->SetConnection(connection);
    AF_FrLpu->SetConnection(connection);
}

void TFormMADoctor::SetMode(int mode)
{
    TFormRegisterBase::SetMode(mode);
    if (mode == 0) {
        Lpu()->SetQueryVariant(1);
        AF_FrLpu->SetMode(1);
    }
}

void TFormMADoctor::FormShow()
{
    // The grid and filter are set up only while FConfigured is still false, so showing the form
    // again does not reset them.
    if (!FConfigured) {
        // Without an institution there is no number to end the query with, so the form is shown
        // with the grid and filter left unconfigured.
        if (!CheckLpu()) {
            TFormRegisterBase::FormShow();
            return;
        }
        PlacePanels();
        FrFilter->SetCaptions({QStringLiteral("По фамилии врача"), QStringLiteral("По СНИЛС")});
        // Captions, field entries and modes belong together by position: the surname is searched
        // with "like" on its upper-case form, the SNILS with "starting" on the plain column.
        FrFilter->SetFieldEntries({QStringLiteral("upper(t.fam)"), QStringLiteral("t.ss")});
        FrFilter->SetModes({QStringLiteral("like"), QStringLiteral("starting")});
        // The number completes the where clause: institution 15 gives "where t.lpunpp=15". It is
        // an integer, so no quoting is needed.
        FrGrid->SetQueryText(QString::fromUtf8(kBaseQuery) + QString::number(Lpu()->NppAsInteger()));
        FrGrid->SetOrderBy(QStringLiteral("t.fam,t.im,t.ot,t.dr"));
        FrGrid->SetColumns({QStringLiteral("ss"), QStringLiteral("fam"), QStringLiteral("im"), QStringLiteral("ot"),
                            QStringLiteral("dr"), QStringLiteral("kvalname"), QStringLiteral("cnt_sect"),
                            QStringLiteral("dateins"), QStringLiteral("dateoper")});
        FrGrid->SetColumnTitles({QStringLiteral("СНИЛС"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                 QStringLiteral("Отчество"), QStringLiteral("ДР"), QStringLiteral("Квалификация"),
                                 QStringLiteral("Участков"), QStringLiteral("Внесено"), QStringLiteral("Изменено")});
        RestoreStore(kDefaultWidths);
        // The order institution, SNILS is shared with FPreselectedKey and with the key given to
        // OpenAtKey in AddOrEdit; swapping it in one place would make the lookups miss.
        FrGrid->SetKeyFields({QStringLiteral("lpunpp"), QStringLiteral("ss")});
        if (FPreselectedKey.size() == 2)
            FrGrid->SetKeyValues(FPreselectedKey);
        AF_FrLpu->SetKey(Lpu()->NppAsInteger());
        // The query is fixed to this institution, so the frame only displays it; another choice
        // here would no longer match the rows.
        AF_FrLpu->SetReadOnly(true);
    }
    TFormRegisterBase::FormShow();
}

void TFormMADoctor::ActionOkExecute()
{
    TFormRegisterBase::ActionOkExecute();
    // FDoctor is filled from the current row so that OpenDoctorRegister can copy it after the form
    // closes. With an empty grid it stays as it was.
    if (FrGrid->HasData())
        FDoctor->LoadByKey(FieldByName(QStringLiteral("lpunpp")).AsInteger(),
                           FieldByName(QStringLiteral("ss")).AsString());
}

void TFormMADoctor::ActionAddExecute()
{
    if (AddAllowed())
        AddOrEdit(true);
}

void TFormMADoctor::ActionEditExecute()
{
    if (ChangeAllowed())
        AddOrEdit(false);
}

void TFormMADoctor::AddOrEdit(bool add)
{
    if (add) {
        // EditDoctor recognises a new doctor by the empty SNILS. Without the Clear, a doctor left
        // from an earlier change would open for changing instead. The institution is assigned
        // afterwards so that the Clear cannot remove it.
        FDoctor->Clear();
        FDoctor->Institution()->Assign(Lpu());
    } else {
        if (!FrGrid->HasData())
            return;
        // The row on the screen may be older than the table, so the doctor is read again by key; a
        // failed load is reported as a deletion and no dialog opens.
        if (!FDoctor->LoadByKey(FieldByName(QStringLiteral("lpunpp")).AsInteger(),
                                FieldByName(QStringLiteral("ss")).AsString())) {
            TClassCFDialog::ShowError(QStringLiteral("Врач был удален!!!"));
            TRegisterTransaction::CommitPending(GetConnection());
            return;
        }
    }
    // EditDoctor hands over ownership of the saved copy, so the smart pointer frees it. A null
    // result means nothing came back to position on, and the grid is simply reopened.
    std::unique_ptr<TClassMADoctor> saved(EditDoctor(this, FDoctor.get(), false));
    if (saved)
        FrGrid->OpenAtKey({QString::number(saved->Institution()->NppAsInteger()), saved->Snils()});
    else
        FrGrid->OpenQuery(true);
}

void TFormMADoctor::ActionDelExecute()
{
    if (!DeleteAllowed() || !FrGrid->HasData())
        return;
    const int lpunpp = FieldByName(QStringLiteral("lpunpp")).AsInteger();
    const QString ss = FieldByName(QStringLiteral("ss")).AsString();
    // Counted before the question is asked, so that the user learns of the sector bindings that
    // deletion would remove.
    const QVariant count = TRegisterTransaction::Scalar(
        GetConnection(), QStringLiteral("select count(*) from ma_sector where lpunpp=:lpunpp and doct_ss=:ss"),
        {lpunpp, ss}, {QStringLiteral("lpunpp"), QStringLiteral("ss")});
    // The comparison is made on text, so a null result, which reads as an empty string, also
    // counts as bound and leads to the stronger warning.
    const bool bound = count.toString() != QLatin1String("0");
    QString text = QStringLiteral("Выбран для удаления врач:\r\n\"") + FieldByName(QStringLiteral("fam")).AsString() +
                   QStringLiteral(" ") + FieldByName(QStringLiteral("im")).AsString() + QStringLiteral(" ") +
                   FieldByName(QStringLiteral("ot")).AsString() + QStringLiteral(" [") + ss + QStringLiteral("]") +
                   QStringLiteral("\"") + QStringLiteral("\r\n");
    if (bound)
        text += QStringLiteral("Для него имеются привязки к участкам.") + QStringLiteral("\r\n") +
                QStringLiteral("Если продолжить, они будут удалены.") + QStringLiteral("\r\n");
    text += QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    if (TClassCFDialog::MessageBox(text, QStringLiteral("Внимание"), mbOK | mbCancel,
                                   bound ? mkWarning : mkConfirmation) != mbOK)
        return;
    {
        // The inner block ends the life of the transaction object before OpenQuery below reads the
        // table again.
        TRegisterTransaction tr(GetConnection());
        const QVariantList values = {lpunpp, ss};
        const QStringList names = {QStringLiteral("lpunpp"), QStringLiteral("ss")};
        // The chain stops at the first step that fails, and the rollback then undoes whatever went
        // before. Thus no doctor disappears while sectors still carry his SNILS. Both statements
        // use the same two parameters.
        if (!tr.Started() ||
            !tr.Exec(QStringLiteral("delete from ma_doct where lpunpp=:lpunpp and ss=:ss"), values, names) ||
            !tr.Exec(QStringLiteral("update ma_sector set doct_ss=null where lpunpp=:lpunpp and doct_ss=:ss"), values,
                     names) ||
            !tr.Commit()) {
            tr.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Ошибка при удалении врача!"));
        }
    }
    FrGrid->OpenQuery(true);
}

// ---------------------------------------------------------------------------

TClassMADoctor* EditDoctor(QWidget* owner, TClassMADoctor* doctor, bool discard)
{
    if (!doctor || !doctor->GetConnection())
        return nullptr;
    TComponent* component = doctor->GetConnection();
    // Taken from the caller's object before anything is edited; it later decides between INSERT
    // and UPDATE and whether sectors have to follow.
    const bool isNew = doctor->Snils().isEmpty();
    // Editing happens on a copy, so the caller's doctor keeps its values when the dialog is
    // cancelled or a save fails.
    TClassMADoctor copy;
    copy.SetConnection(component);
    copy.Assign(doctor);

    TFormFrameArray dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Выбор параметров"));
    TFrameBaseEdit *snils = nullptr, *fam = nullptr, *im = nullptr, *ot = nullptr;
    TFrameSelectDatePeriod* dr = nullptr;
    TFrameBaseCombo* kval = nullptr;
    if (!dlg.FrArray->CreateAndLink(&snils, &fam, &im, &ot, &dr, &kval))
        return nullptr;
    TFrameBaseLabel::AlignLabels({snils, fam, im, ot, dr, kval}, false, true, {},
                                 {QStringLiteral("СНИЛС"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                  QStringLiteral("Отчество"), QStringLiteral("ДР"), QStringLiteral("Квалиф-я")});
    // Fifteen characters leave room for a number with separators, such as "123-456-789 01" with
    // 14; accept reduces the text to digits.
    snils->EditFrame->setMaxLength(15);
    snils->SetInputFilter(QStringLiteral("DIGIT"));
    for (TFrameBaseEdit* e : {fam, im, ot}) {
        e->EditFrame->setMaxLength(40);
        e->SetCharCase(TFrameBaseEdit::ecUpperCase);
        e->SetAllowedChars(nameChars());
        e->SetInputFilter(QStringLiteral("CHARSET"));
    }
    dr->Kinds = QStringLiteral("C");
    dr->SingleDate = true;
    dr->SetClearable(false);
    // The item order carries meaning: the index plus one is the stored qualification, so index 0
    // is 1 (Врач) and index 1 is 2 (Фельдшер), as in the grid query.
    kval->SetItems({QStringLiteral("Врач"), QStringLiteral("Фельдшер")});

    if (!isNew) {
        // Read again from the database, so that the dialog starts from the current record and not
        // from what the caller loaded earlier.
        copy.LoadByKey(copy.Institution()->NppAsInteger(), copy.Snils());
        copy.MarkStored();
        snils->SetText(copy.Snils());
        fam->SetText(copy.Surname());
        im->SetText(copy.FirstName());
        ot->SetText(copy.Patronymic());
        dr->SetPeriod(QDate(), copy.BirthDateValue());
        // Qualification 2 selects item 1. A stored 0 gives index -1, no selection, and accept then
        // demands a choice.
        kval->SetItemIndex(copy.Qualification - 1);
    }
    dlg.SetInitialFocus(snils->EditFrame);
    // Kept aside because accept overwrites the SNILS in copy, while the sectors still have to be
    // found under the old one.
    const QString oldSnils = copy.StoredSnils;

    // Checks, saves and commits. It returns true only after the commit; a refusal at any step
    // returns false and keeps the caller's object unchanged.
    auto accept = [&]() -> bool {
        // The cleaned values go back into the fields first, so the checks below and the user see
        // exactly what will be stored. A surname of blanks becomes empty and is refused; " иванов
        // " becomes "ИВАНОВ".
        snils->SetText(digitsOf(snils->GetText()));
        fam->SetText(fam->GetText().trimmed().toUpper());
        im->SetText(im->GetText().trimmed().toUpper());
        ot->SetText(ot->GetText().trimmed().toUpper());
        // The patronymic is left out of this test on purpose of the rule: it may be empty, while
        // the other five values are required.
        if (snils->GetText().isEmpty() || fam->GetText().isEmpty() || im->GetText().isEmpty() || dr->IsEmpty() ||
            kval->GetItemIndex() < 0) {
            TClassCFDialog::ShowError(
                QStringLiteral("Имеются пустые обязательные значения!\r\nСнилс,фамилия,имя или ДР."));
            return false;
        }
        copy.SetSnils(snils->GetText());
        copy.SetSurname(fam->GetText());
        copy.SetFirstName(im->GetText());
        copy.SetPatronymic(ot->GetText());
        copy.SetBirthDate(dr->Start);
        copy.Qualification = kval->GetItemIndex() + 1;
        // Errors stop the save, warnings may be overridden by the user. Only the first message of
        // either list is shown.
        if (!copy.Validate()) {
            TClassCFDialog::ShowError(copy.Errors().Messages.value(0));
            return false;
        }
        if (!copy.Warnings().IsEmpty() &&
            TClassCFDialog::Confirm(copy.Warnings().Messages.value(0) + QStringLiteral("\r\n") +
                                    QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?")) != mbOK)
            return false;
        // Started after the questions are answered, so no transaction stays open while a message
        // box waits for the user.
        TRegisterTransaction tr(component);
        if (!tr.Started() || !copy.ExecuteSql(isNew ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"))) {
            tr.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nВозможно есть "
                                                     "дублирующее значение."));
            return false;
        }
        // The sectors of the doctor follow a changed SNILS in the same
        // transaction; when they cannot, nothing of the change is kept.
        if (!isNew && copy.Snils() != oldSnils &&
            !tr.Exec(QStringLiteral("update ma_sector set doct_ss=:n_ss where lpunpp=:lpunpp and doct_ss=:o_ss"),
                     {copy.Institution()->NppAsInteger(), copy.Snils(), oldSnils},
                     {QStringLiteral("lpunpp"), QStringLiteral("n_ss"), QStringLiteral("o_ss")})) {
            // The error text is fetched before Rollback, so that the rollback cannot replace the
            // reason shown to the user.
            const QString reason = tr.ErrorText();
            tr.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Не удалось перенести участки врача на новый СНИЛС!\r\n"
                                                     "Изменения не сохранены.\r\n") +
                                      reason);
            return false;
        }
        if (!tr.Commit()) {
            TClassCFDialog::ShowError(QStringLiteral("Не удалось вставить\\изменить запись!!!\r\n") + tr.ErrorText());
            return false;
        }
        return true;
    };
    // By now the record has been written inside accept. With discard set the save still stands;
    // the caller merely gets no copy of it.
    if (dlg.ShowModalValidated(accept) != QDialog::Accepted || discard)
        return nullptr;
    // The local copy ends with this function, so the result is a separate object that the caller
    // must delete.
    auto* result = new TClassMADoctor;
    result->SetConnection(component);
    result->Assign(&copy);
    result->MarkStored();
    return result;
}

TClassMADoctor* OpenDoctorRegister(TComponent* connection, TClassLpu* lpu, const QString& snils, bool modifyAllowed)
{
    TFormMADoctor form(nullptr);
    form.SetConnection(connection);
    form.SetModifyAllowed(modifyAllowed);
    // The institution has to be in place before ShowModal, since FormShow builds the query from
    // it.
    if (lpu)
        form.Lpu()->Assign(lpu);
    // A row is preselected only when the doctor can still be loaded; an unknown SNILS opens the
    // register without a preset row.
    if (!snils.isEmpty() && lpu && form.Doctor()->LoadByKey(lpu->NppAsInteger(), snils))
        form.SetPreselectedKey({QString::number(lpu->NppAsInteger()), snils});
    // OK on a register without a chosen doctor counts like a cancel, so a non-null result holds a
    // doctor.
    if (form.ShowModal() != QDialog::Accepted || form.Doctor()->IsEmpty())
        return nullptr;
    auto* result = new TClassMADoctor;
    result->SetConnection(connection);
    result->Assign(form.Doctor());
    return result;
}
