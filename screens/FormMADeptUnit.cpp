/*
 * Shows the list of one institution's departments and lets the user add, change, delete or pick
 * one. OpenDeptRegister creates the form, hands it the institution and an optional department, and
 * returns the picked record as a new object. Within the form, add and change both go through
 * AddOrEdit to EditDept, which works on its own copy and saves it in one transaction, after which
 * the grid is queried again. Sectors in ma_sector refer to a department by institution number and
 * code, so deleting a department or changing its code also updates those rows in the same
 * transaction. The connection and the institution have to be set before the form is shown.
 */
#include "FormMADeptUnit.h"

#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "DialogServiceUnit.h"
#include "FormFrameArrayUnit.h"
#include "FrameBaseEditUnit.h"
#include "FrameSelectLpuUnit.h"
#include "RegisterTransactionUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Ends in an open comparison, so the institution number must be appended before use. The subselect
// matches sectors on both institution and code, because a code is tied to its institution; a
// department without sectors still appears, with a count of 0.
const char* const kBaseQuery =
    "select t.lpunpp,t.dept_id, t.name, t.dateins,t.dateoper ,(select count(*) from ma_sector s where "
    "s.lpunpp=t.lpunpp and s.dept_id=t.dept_id) cnt_sect from ma_dept t where t.lpunpp=";
// Same order as the SetColumns call in FormShow: 100 for dept_id, 300 for name, 70 for cnt_sect,
// then 120 for each date. A column added or moved there needs the same change here.
const QList<int> kDefaultWidths = {100, 300, 70, 120, 120};
} // namespace

TFormMADept::TFormMADept(QWidget* parent)
    : TFormRegisterBase(QStringLiteral("MADept"), parent), FDept(std::make_unique<TClassMADept>())
{
    SetVersion(QStringLiteral("TFormMADept"), QStringLiteral("1.0.0.1"), true, QString(), QStringLiteral("30.05.2015"));
    setObjectName(QStringLiteral("FormMADept"));
    setWindowTitle(QStringLiteral("Реестр подразделений ЛПУ"));
    resize(800, 520);
    AF_FrLpu = new TFrameSelectLpu(AF_Panel);
    AF_FrLpu->setObjectName(QStringLiteral("AF_FrLpu"));
    QFont f = AF_FrLpu->EditFrame->font();
    f.setBold(true);
    AF_FrLpu->EditFrame->setFont(f);
    AF_Layout->addWidget(AF_FrLpu, 1);
    {
        QPalette p = FrGrid->FrameGrid->palette();
        p.setColor(QPalette::Base, QColor(240, 251, 255));
        FrGrid->FrameGrid->setPalette(p);
    }
    LabelHint =
        new QLabel(QStringLiteral("Если состав подразделений ЛПУ неизвестен, создайте одну запись с кодом \"1\" "
                                  "и наименованием \"Основное подразделение\"."),
                   this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    QPalette lp = LabelHint->palette();
    lp.setColor(QPalette::WindowText, QColor(0, 128, 0));
    LabelHint->setPalette(lp);
    QFont lf = LabelHint->font();
    lf.setBold(true);
    LabelHint->setFont(lf);
    // Inserting at the index of PanelBottom puts the hint directly above that panel.
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->insertWidget(l->indexOf(PanelBottom), LabelHint);
    // Has to come after AF_FrLpu is created, since SetMode uses it.
    SetMode(0);
}

// Defined here because destroying the unique_ptr needs the complete TClassMADept type.
TFormMADept::~TFormMADept() = default;

// The department object and the institution frame run their own queries, so each gets the
// connection along with the base form.
void TFormMADept::SetConnection(TComponent* connection)
{
    TFormRegisterBase::SetConnection(connection);
    FDept->SetConnection(connection);
    AF_FrLpu->SetConnection(connection);
}

void TFormMADept::SetMode(int mode)
{
    TFormRegisterBase::SetMode(mode);
    if (mode == 0) {
        Lpu()->SetQueryVariant(1);
        AF_FrLpu->SetMode(1);
    }
}

// Sets the grid up while FConfigured is false, and only when CheckLpu accepts the institution. The
// base FormShow runs on every path, and comes last so that it finds the query, columns and key
// already set.
void TFormMADept::FormShow()
{
    if (!FConfigured) {
        if (!CheckLpu()) {
            TFormRegisterBase::FormShow();
            return;
        }
        PlacePanels();
        FrFilter->SetCaptions({QStringLiteral("По коду подразд-я"), QStringLiteral("По наименованию")});
        FrFilter->SetFieldEntries({QStringLiteral("t.dept_id"), QStringLiteral("t.name")});
        FrFilter->SetModes({QStringLiteral("starting"), QStringLiteral("like")});
        // The institution number becomes part of the query text here, so assigning another
        // institution to Lpu() later does not by itself change the list.
        FrGrid->SetQueryText(QString::fromUtf8(kBaseQuery) + QString::number(Lpu()->NppAsInteger()));
        FrGrid->SetOrderBy(QStringLiteral("t.dept_id"));
        FrGrid->SetColumns({QStringLiteral("dept_id"), QStringLiteral("name"), QStringLiteral("cnt_sect"),
                            QStringLiteral("dateins"), QStringLiteral("dateoper")});
        FrGrid->SetColumnTitles({QStringLiteral("Код"), QStringLiteral("Наим-е подразделения"),
                                 QStringLiteral("Участков"), QStringLiteral("Внесено"), QStringLiteral("Изменено")});
        RestoreStore(kDefaultWidths);
        // This order, institution then code, is also the order of the values in FPreselectedKey
        // and in the OpenAtKey call of AddOrEdit.
        FrGrid->SetKeyFields({QStringLiteral("lpunpp"), QStringLiteral("dept_id")});
        if (FPreselectedKey.size() == 2)
            FrGrid->SetKeyValues(FPreselectedKey);
        AF_FrLpu->SetKey(Lpu()->NppAsInteger());
        // The frame only displays the institution; the list is already bound to it by the query
        // text.
        AF_FrLpu->SetReadOnly(true);
    }
    TFormRegisterBase::FormShow();
}

void TFormMADept::ActionOkExecute()
{
    TFormRegisterBase::ActionOkExecute();
    if (FrGrid->HasData())
        FDept->LoadByKey(FieldByName(QStringLiteral("lpunpp")).AsInteger(),
                         FieldByName(QStringLiteral("dept_id")).AsString());
}

void TFormMADept::ActionAddExecute()
{
    if (AddAllowed())
        AddOrEdit(true);
}

void TFormMADept::ActionEditExecute()
{
    if (ChangeAllowed())
        AddOrEdit(false);
}

void TFormMADept::AddOrEdit(bool add)
{
    if (add) {
        // Leaves the code empty, which is how EditDept recognises a new record. The institution is
        // assigned after the clearing so that it stays in the record.
        FDept->Clear();
        FDept->Institution()->Assign(Lpu());
    } else {
        if (!FrGrid->HasData())
            return;
        // Reads the record again by key instead of trusting the grid row, which may be out of date
        // if the department was deleted meanwhile.
        if (!FDept->LoadByKey(FieldByName(QStringLiteral("lpunpp")).AsInteger(),
                              FieldByName(QStringLiteral("dept_id")).AsString())) {
            TClassCFDialog::ShowError(QStringLiteral("Подразделение было удалено!!!"));
            TRegisterTransaction::CommitPending(GetConnection());
            return;
        }
    }
    // EditDept returns an object the caller owns, hence the unique_ptr. The grid then opens at the
    // saved key, which may hold a new code; with a null result it is just queried again.
    std::unique_ptr<TClassMADept> saved(EditDept(this, FDept.get(), false));
    if (saved)
        FrGrid->OpenAtKey({QString::number(saved->Institution()->NppAsInteger()), saved->DeptId});
    else
        FrGrid->OpenQuery(true);
}

void TFormMADept::ActionDelExecute()
{
    if (!DeleteAllowed() || !FrGrid->HasData())
        return;
    const int lpunpp = FieldByName(QStringLiteral("lpunpp")).AsInteger();
    const QString id = FieldByName(QStringLiteral("dept_id")).AsString();
    const QVariantList values = {lpunpp, id};
    const QStringList names = {QStringLiteral("lpunpp"), QStringLiteral("dept_id")};
    const QVariant count = TRegisterTransaction::Scalar(
        GetConnection(), QStringLiteral("select count(*) from ma_sector where lpunpp=:lpunpp and dept_id=:dept_id"),
        values, names);
    // Anything but the text "0" counts as bound, an empty value included, so an unclear count
    // leads to the stronger warning.
    const bool bound = count.toString() != QLatin1String("0");
    QString text = QStringLiteral("Выбрано для удаления подразделение:\r\n\"") + id + QStringLiteral(". ") +
                   FieldByName(QStringLiteral("name")).AsString();
    if (bound)
        text += QStringLiteral("\r\n") + QStringLiteral("Для него имеются привязки к участкам.") +
                QStringLiteral("\r\n") + QStringLiteral("Если продолжить, они будут удалены.") +
                QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    else
        text += QStringLiteral(" ") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    if (TClassCFDialog::MessageBox(text, QStringLiteral("Внимание"), mbOK | mbCancel,
                                   bound ? mkWarning : mkConfirmation) != mbOK)
        return;
    {
        // Deleting the department and clearing its code in the sectors succeed or fail together.
        // The sectors themselves stay and only lose their dept_id. The block ends the life of tr
        // before the grid is queried again.
        TRegisterTransaction tr(GetConnection());
        if (!tr.Started() ||
            !tr.Exec(QStringLiteral("delete from ma_dept where lpunpp=:lpunpp and dept_id=:dept_id"), values, names) ||
            !tr.Exec(QStringLiteral("update ma_sector set dept_id=null where lpunpp=:lpunpp and dept_id=:dept_id"),
                     values, names) ||
            !tr.Commit()) {
            // Read before Rollback, so the message does not depend on what the rollback leaves in
            // tr.
            const QString reason = tr.ErrorText();
            tr.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Ошибка при удалении подразделения!\r\n") + reason);
        }
    }
    FrGrid->OpenQuery(true);
}

// ---------------------------------------------------------------------------

TClassMADept* EditDept(QWidget* owner, TClassMADept* dept, bool discard)
{
    if (!dept || !dept->GetConnection())
        return nullptr;
    TComponent* component = dept->GetConnection();
    const bool isNew = dept->DeptId.isEmpty();
    TClassMADept copy;
    copy.SetConnection(component);
    copy.Assign(dept);

    TFormFrameArray dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Выбор параметров"));
    TFrameBaseEdit *code = nullptr, *name = nullptr;
    if (!dlg.FrArray->CreateAndLink(&code, &name))
        return nullptr;
    TFrameBaseLabel::AlignLabels({code, name}, false, true, {}, {QStringLiteral("Код"), QStringLiteral("Наимен-е")});
    code->EditFrame->setMaxLength(8);
    code->SetInputFilter(QStringLiteral("DIGIT"));
    name->EditFrame->setMaxLength(80);
    if (!isNew) {
        copy.LoadByKey(copy.Institution()->NppAsInteger(), copy.DeptId);
        copy.MarkStored();
        code->SetText(copy.DeptId);
        name->SetText(copy.Name);
    }
    dlg.SetInitialFocus(code->EditFrame);
    // Taken before the dialog runs, because accept overwrites copy.DeptId with the entered code.
    const QString oldId = copy.StoredDeptId;

    // Checks the input and saves it; returns true only after the commit, so an accepted dialog
    // means a stored record.
    auto accept = [&]() -> bool {
        QString digits;
        for (QChar c : code->GetText())
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        // Passing through a number drops leading zeros, so "007" is stored as "7" and cannot
        // become a second spelling of the same code. Empty input fails the conversion and "0"
        // fails the range check, so both are refused.
        bool ok = false;
        const qlonglong number = digits.toLongLong(&ok);
        code->SetText(ok ? QString::number(number) : QString());
        name->SetText(name->GetText().trimmed());
        if (!ok || number <= 0 || name->GetText().isEmpty()) {
            TClassCFDialog::ShowError(
                QStringLiteral("Имеются пустые обязательные значения!\r\nКод(число) и наименование."));
            return false;
        }
        copy.DeptId = code->GetText();
        copy.Name = name->GetText();
        if (!copy.Validate()) {
            TClassCFDialog::ShowError(copy.Errors().Messages.value(0));
            return false;
        }
        // Warnings, unlike errors, can be overridden by the user. This is asked before the
        // transaction starts, so none stays open while the question waits.
        if (!copy.Warnings().IsEmpty() &&
            TClassCFDialog::Confirm(copy.Warnings().Messages.value(0) + QStringLiteral("\r\n") +
                                    QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?")) != mbOK)
            return false;
        TRegisterTransaction tr(component);
        if (!tr.Started() || !copy.ExecuteSql(isNew ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"))) {
            tr.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nВозможно есть "
                                                     "дублирующее значение."));
            return false;
        }
        // Moves the sectors along with a changed code: going from "3" to "5" gives this
        // institution's sectors with dept_id 3 the value 5. A failure here also undoes the update
        // of the department, so no sector is left pointing at the old code.
        if (!isNew && copy.DeptId != oldId &&
            !tr.Exec(
                QStringLiteral("update ma_sector set dept_id=:n_dept_id where lpunpp=:lpunpp and dept_id=:o_dept_id"),
                {copy.Institution()->NppAsInteger(), copy.DeptId, oldId},
                {QStringLiteral("lpunpp"), QStringLiteral("n_dept_id"), QStringLiteral("o_dept_id")})) {
            const QString reason = tr.ErrorText();
            tr.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Не удалось перенести участки на новый код подразделения!\r\n"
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
    // With discard set the record is still saved; only the returned object is dropped.
    if (dlg.ShowModalValidated(accept) != QDialog::Accepted || discard)
        return nullptr;
    auto* result = new TClassMADept;
    result->SetConnection(component);
    result->Assign(&copy);
    result->MarkStored();
    return result;
}

TClassMADept* OpenDeptRegister(TComponent* connection, TClassLpu* lpu, const QString& deptId, bool modifyAllowed)
{
    TFormMADept form(nullptr);
    form.SetConnection(connection);
    form.SetModifyAllowed(modifyAllowed);
    if (lpu)
        form.Lpu()->Assign(lpu);
    // The row is preselected only if the department can still be loaded; otherwise the register
    // opens without a preselected key.
    if (!deptId.isEmpty() && lpu && form.Department()->LoadByKey(lpu->NppAsInteger(), deptId))
        form.SetPreselectedKey({QString::number(lpu->NppAsInteger()), deptId});
    if (form.ShowModal() != QDialog::Accepted || form.Department()->IsEmpty())
        return nullptr;
    // A copy is returned because the form and its department are destroyed when this function
    // ends. The caller owns it.
    auto* result = new TClassMADept;
    result->SetConnection(connection);
    result->Assign(form.Department());
    return result;
}
