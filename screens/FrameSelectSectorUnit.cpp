/*
 * Keeps one chosen sector in FSector, shows it in an edit field and lets the user replace it from
 * a modal register. The sector's institution has a second role: it tells the register where to
 * open, so it has to outlive the sector. For this reason the methods that empty the sector on
 * their own save the institution first and assign it back afterwards. SetLpu is the one that
 * changes it on purpose.
 */
#include "FrameSelectSectorUnit.h"

#include "ClassLpuUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ClassSectorUnit.h"
#include "FormSectorReestrUnit.h"

#include <QLineEdit>

TFrameSelectSector::TFrameSelectSector(QWidget* parent)
    : TFrameBaseSelectDel(parent), FSector(std::make_unique<TClassSector>())
{
    SetVersion(QStringLiteral("TFrameSelectSector"), QStringLiteral("1.0.0.4"), true, QString(),
               QStringLiteral("10.04.2012\\06.06.2016"));
    setObjectName(QStringLiteral("FrameSelectSector"));
    SetLabel(QStringLiteral("Участок:"));
    DisplayFields = {QStringLiteral("nameid")};
    RowSeparator = QStringLiteral("_");
}

TFrameSelectSector::~TFrameSelectSector() = default;

void TFrameSelectSector::SetConnection(TComponent* connection)
{
    TFrameBaseSelectDel::SetConnection(connection);
    FSector->SetConnection(connection);
}

void TFrameSelectSector::SetMode(int mode)
{
    TFrameBaseSelectDel::SetMode(mode);
    FSector->SetQueryVariant(mode);
}

void TFrameSelectSector::Clear()
{
    TFrameBaseSelectDel::Clear();
    // The institution stays: the register lists its sectors.
    TClassLpu lpu;
    // The copy must be taken before FSector is cleared; a pointer to its institution would not
    // preserve the contents.
    lpu.Assign(FSector->Institution());
    FSector->Clear();
    FSector->Institution()->Assign(&lpu);
    RefreshText();
}

void TFrameSelectSector::RefreshText()
{
    // Without a GUID the field is blank, although the object may still carry an institution.
    if (MultiSelect() && KeyValues.size() > 1)
        EditFrame->setText(KeyText);
    else
        EditFrame->setText(FSector->Guid().isEmpty() ? QString() : FSector->DisplayText(0));
    EditFrame->setCursorPosition(0);
    EditFrame->setToolTip(EditFrame->text());
}

bool TFrameSelectSector::SetLpu(int lpunpp)
{
    // Repeating the current number keeps the sector on display. Another number drops the sector
    // and the base's keys even if the institution then fails to load.
    if (FSector->Institution()->NppAsInteger() == lpunpp && !FSector->Institution()->IsEmpty())
        return true;
    FSector->Clear();
    const bool ok = FSector->Institution()->LoadByNpp(lpunpp);
    TFrameBaseSelectDel::Clear();
    RefreshText();
    return ok;
}

bool TFrameSelectSector::SetKey(const QString& guid)
{
    TClassLpu lpu;
    lpu.Assign(FSector->Institution());
    // An empty GUID skips the load and counts as a failure, so SetKey with an empty string clears
    // the sector, keeps the institution and returns false. After a successful load the saved copy
    // is not used.
    const bool ok = !guid.isEmpty() && FSector->LoadByGuid(guid);
    if (!ok) {
        FSector->Clear();
        FSector->Institution()->Assign(&lpu);
    }
    RefreshText();
    return ok;
}

QString TFrameSelectSector::GetKey() const
{
    return FSector->Guid();
}

bool TFrameSelectSector::SelectFromDirectory()
{
    FocusEdit();
    TFormSectorReestr form(parentWidget());
    form.SetConnection(GetConnection());
    form.SetMode(Mode());
    form.Lpu()->Assign(FSector->Institution());
    // The type restrictions set on this frame's sector are passed on, so the register works with
    // the same ForbiddenTypes.
    form.Sector()->SectorType()->ForbiddenTypes = FSector->SectorType()->ForbiddenTypes;
    if (RegisterPermissions) {
        form.SetAddAllowed(AddAllowed);
        form.SetChangeAllowed(ChangeAllowed);
        form.SetDeleteAllowed(DeleteAllowed);
    } else {
        form.SetModifyAllowed(false);
    }
    form.OperatorId = OperatorId;
    if (!FSector->Guid().isEmpty())
        form.SetPreselectedKey(FSector->Guid());
    const int result = form.ShowModal();
    if (result == QDialog::Accepted && MultiSelect())
        KeyFields = form.FrGrid->GetKeyFields();
    // If the register hands back a sector without a GUID, the previous institution is restored, so
    // the next opening starts from the same place. The copy is taken before Assign overwrites it.
    return AcceptDirectory(result, form.FrGrid, [&] {
        TClassLpu lpu;
        lpu.Assign(FSector->Institution());
        FSector->Assign(form.Sector());
        if (FSector->Guid().isEmpty())
            FSector->Institution()->Assign(&lpu);
    });
}
