/*
 * Keeps one chosen doctor in FDoctor, shows its text in an edit field and lets the user replace it
 * from a modal register. FDoctor supplies the register's institution and the row to preselect, and
 * receives the doctor chosen there. Clear has to empty both the base's keys and FDoctor before
 * RefreshText, because the text comes from either of them.
 */
#include "FrameSelectMADoctorUnit.h"

#include "ClassLpuUnit.h"
#include "ClassMADoctorUnit.h"
#include "FormMADoctorUnit.h"

#include <QLineEdit>

TFrameSelectMADoctor::TFrameSelectMADoctor(QWidget* parent)
    : TFrameBaseSelectDel(parent), FDoctor(std::make_unique<TClassMADoctor>())
{
    SetVersion(QStringLiteral("TFrameSelectMADoctor"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.05.2015"));
    setObjectName(QStringLiteral("FrameSelectMADoctor"));
    SetLabel(QStringLiteral("Врач:"));
    DisplayFields = {QStringLiteral("nameid")};
    RowSeparator = QStringLiteral("_");
}

TFrameSelectMADoctor::~TFrameSelectMADoctor() = default;

void TFrameSelectMADoctor::SetConnection(TComponent* connection)
{
    TFrameBaseSelectDel::SetConnection(connection);
    FDoctor->SetConnection(connection);
}

void TFrameSelectMADoctor::SetMode(int mode)
{
    // The mode is held by the base only and reaches the register through Mode() when it is opened.
    TFrameBaseSelectDel::SetMode(mode);
}

void TFrameSelectMADoctor::Clear()
{
    TFrameBaseSelectDel::Clear();
    FDoctor->Clear();
    RefreshText();
}

void TFrameSelectMADoctor::RefreshText()
{
    // With no key or a single key the doctor's own text is shown even in multi-select mode; from
    // two keys on it is KeyText.
    if (MultiSelect() && KeyValues.size() > 1) {
        EditFrame->setText(KeyText);
    } else {
        EditFrame->setText(FDoctor->DisplayText());
    }
    EditFrame->setCursorPosition(0);
    EditFrame->setToolTip(EditFrame->text());
}

bool TFrameSelectMADoctor::SelectFromDirectory()
{
    FocusEdit();
    TFormMADoctor form(parentWidget());
    form.SetConnection(GetConnection());
    form.SetMode(Mode());
    form.Lpu()->Assign(FDoctor->Institution());
    if (RegisterPermissions) {
        form.SetAddAllowed(AddAllowed);
        form.SetChangeAllowed(ChangeAllowed);
        form.SetDeleteAllowed(DeleteAllowed);
    } else {
        form.SetModifyAllowed(false);
    }
    form.OperatorId = OperatorId;
    // A doctor is keyed by institution number and Snils(), in that order; an empty Snils() means
    // there is no row to preselect.
    if (!FDoctor->Snils().isEmpty())
        form.SetPreselectedKey({QString::number(FDoctor->Institution()->NppAsInteger()), FDoctor->Snils()});
    const int result = form.ShowModal();
    // The grid belongs to the local form, so its key fields are taken before the form goes out of
    // scope.
    if (result == QDialog::Accepted && MultiSelect())
        KeyFields = form.FrGrid->GetKeyFields();
    return AcceptDirectory(result, form.FrGrid, [&] { FDoctor->Assign(form.Doctor()); });
}
