/*
 * Keeps one chosen department in FDept, shows its text in an edit field and lets the user replace
 * it from a modal register. The connection and the mode are forwarded to FDept, the register is
 * seeded from it, and the accepted department is copied back into it. In multi-select mode the
 * base's key list takes over the display once it holds more than one key.
 */
#include "FrameSelectMADeptUnit.h"

#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "FormMADeptUnit.h"

#include <QLineEdit>

TFrameSelectMADept::TFrameSelectMADept(QWidget* parent)
    : TFrameBaseSelectDel(parent), FDept(std::make_unique<TClassMADept>())
{
    SetVersion(QStringLiteral("TFrameSelectMADept"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.05.2015"));
    setObjectName(QStringLiteral("FrameSelectMADept"));
    SetLabel(QStringLiteral("Подразд-е:"));
    DisplayFields = {QStringLiteral("nameid")};
    RowSeparator = QStringLiteral("_");
}

TFrameSelectMADept::~TFrameSelectMADept() = default;

void TFrameSelectMADept::SetConnection(TComponent* connection)
{
    TFrameBaseSelectDel::SetConnection(connection);
    FDept->SetConnection(connection);
}

void TFrameSelectMADept::SetMode(int mode)
{
    TFrameBaseSelectDel::SetMode(mode);
    FDept->SetQueryVariant(mode);
}

void TFrameSelectMADept::Clear()
{
    TFrameBaseSelectDel::Clear();
    FDept->Clear();
    RefreshText();
}

void TFrameSelectMADept::RefreshText()
{
    if (MultiSelect() && KeyValues.size() > 1) {
        EditFrame->setText(KeyText);
    } else {
        EditFrame->setText(FDept->DisplayText());
    }
    // setText leaves the cursor at the end, which would show the tail of a long name; the tooltip
    // carries the full text.
    EditFrame->setCursorPosition(0);
    EditFrame->setToolTip(EditFrame->text());
}

bool TFrameSelectMADept::SelectFromDirectory()
{
    FocusEdit();
    TFormMADept form(parentWidget());
    form.SetConnection(GetConnection());
    form.SetMode(Mode());
    form.Lpu()->Assign(FDept->Institution());
    if (RegisterPermissions) {
        form.SetAddAllowed(AddAllowed);
        form.SetChangeAllowed(ChangeAllowed);
        form.SetDeleteAllowed(DeleteAllowed);
    } else {
        form.SetModifyAllowed(false);
    }
    form.OperatorId = OperatorId;
    // The key is the pair institution number, department id, in that order: institution 12 with
    // department "3" gives {"12", "3"}. Without an id nothing is preselected.
    if (!FDept->DeptId.isEmpty())
        form.SetPreselectedKey({QString::number(FDept->Institution()->NppAsInteger()), FDept->DeptId});
    const int result = form.ShowModal();
    if (result == QDialog::Accepted && MultiSelect())
        KeyFields = form.FrGrid->GetKeyFields();
    // The lambda refers to the local form, so it may run only during this call.
    return AcceptDirectory(result, form.FrGrid, [&] { FDept->Assign(form.Department()); });
}
