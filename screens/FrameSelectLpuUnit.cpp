/*
 * Holds one institution, shows its text in the edit and lets the user replace it from the
 * directory form. The TClassLpu object is the source for both text and key, so each change to it
 * made here is followed by RefreshText, while a choice from the directory goes through
 * AcceptDirectory.
 */
#include "FrameSelectLpuUnit.h"

#include "ClassLpuUnit.h"
#include "FormLpuUnit.h"

#include <QLineEdit>

TFrameSelectLpu::TFrameSelectLpu(QWidget* parent) : TFrameBaseSelectDel(parent), FLpu(std::make_unique<TClassLpu>())
{
    SetVersion(QStringLiteral("TFrameSelectLpu"), QStringLiteral("1.0.0.6"), true, QString(),
               QStringLiteral("22.09.2010\\09.12.2011"));
    setObjectName(QStringLiteral("FrameSelectLpu"));
    SetLabel(QStringLiteral("ЛПУ:"));
    KeyFields = {QStringLiteral("npp")};
}

TFrameSelectLpu::~TFrameSelectLpu() = default;

void TFrameSelectLpu::SetConnection(TComponent* connection)
{
    TFrameBaseSelectDel::SetConnection(connection);
    FLpu->SetConnection(connection);
}

void TFrameSelectLpu::SetMode(int mode)
{
    TFrameBaseSelectDel::SetMode(mode);
    FLpu->SetQueryVariant(mode);
}

void TFrameSelectLpu::Clear()
{
    TFrameBaseSelectDel::Clear();
    // The object must be emptied before RefreshText, which takes the text from it.
    FLpu->Clear();
    RefreshText();
}

void TFrameSelectLpu::RefreshText()
{
    // With several institutions selected, the single object does not describe the choice.
    if (MultiSelect()) {
        ShowSelectionText();
        return;
    }
    EditFrame->setText(FLpu->DisplayText());
    // Shows a long name from its beginning; the tooltip carries the full text.
    EditFrame->setCursorPosition(0);
    EditFrame->setToolTip(EditFrame->text());
}

bool TFrameSelectLpu::SetKey(const QString& key)
{
    const bool ok = FLpu->LoadByNpp(key);
    // Refreshed after a failed load too, so the edit matches the object in either case.
    RefreshText();
    return ok;
}

QString TFrameSelectLpu::GetKey() const
{
    return FLpu->IsEmpty() ? QString() : QString::number(FLpu->NppAsInteger());
}

int TFrameSelectLpu::GetKeyAsInteger() const
{
    return FLpu->IsEmpty() ? 0 : FLpu->NppAsInteger();
}

bool TFrameSelectLpu::SelectFromDirectory()
{
    FocusEdit();
    TFormLpu form(window());
    // The form is fully set up before ShowModal, including the current institution as its starting
    // point.
    form.SetConnection(GetConnection());
    form.Level = Level;
    form.SetMode(Mode());
    form.FundHoldersOnly = FundHoldersOnly;
    if (!FLpu->IsEmpty())
        form.Lpu()->LoadByNpp(FLpu->NppAsInteger());
    const int result = form.ShowModal();
    return AcceptDirectory(result, form.FrGrid, [&] { FLpu->LoadByNpp(form.Lpu()->NppAsInteger()); });
}
