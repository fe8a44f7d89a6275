/*
 * Shows and edits a policy's type, series and number in one row over a TClassPolicy that the frame
 * owns. ShowPolicy carries the object into the fields and Take carries the fields back,
 * normalising them first. Edits therefore reach the object only when Take is called.
 */
#include "FrameFomsPolicyUnit.h"

#include "ClassPolicyUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TFrameFomsPolicy::TFrameFomsPolicy(QWidget* parent) : TFrameBase(parent), FPolicy(new TClassPolicy)
{
    SetVersion(QStringLiteral("TFrameFomsPolicy"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\30.12.2026"));
    setObjectName(QStringLiteral("FrPolicy"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    LabelPolicy = new QLabel(QStringLiteral("Полис:"), this);
    LabelPolicy->setObjectName(QStringLiteral("LabelPolicy"));
    LabelPolicy->setMinimumWidth(90);
    CBPolicyType = new QComboBox(this);
    CBPolicyType->setObjectName(QStringLiteral("CBPolicyType"));
    // The position in the list is the type value, with row 0 for no type. TypeValue, SetTypeValue
    // and ShowPolicy rely on this order.
    CBPolicyType->addItems(
        {QString(), QStringLiteral("Старый полис"), QStringLiteral("Временное свид-во"), QStringLiteral("ЕНП")});
    CBPolicyType->setMinimumWidth(150);
    EditSeries = new QLineEdit(this);
    EditSeries->setObjectName(QStringLiteral("EditSeries"));
    EditSeries->setMaxLength(3);
    EditSeries->setFixedWidth(50);
    EditSeries->setToolTip(QStringLiteral("Серия полиса"));
    EditNumber = new QLineEdit(this);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    EditNumber->setMaxLength(16);
    EditNumber->setToolTip(QStringLiteral("Номер полиса"));
    EditNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,16}")), EditNumber));
    row->addWidget(LabelPolicy);
    row->addWidget(CBPolicyType);
    row->addWidget(EditSeries);
    row->addWidget(EditNumber, 1);
    TKeys::AttachComboKeys(CBPolicyType);
    // Read once, when the frame is created. A host that needs another series must set the field
    // before Normalize or Take runs.
    OldPolicySeries = TCFF::OldPolicySeries();
}

TFrameFomsPolicy::~TFrameFomsPolicy()
{
    delete FPolicy;
}

int TFrameFomsPolicy::TypeValue() const
{
    const int i = CBPolicyType->currentIndex();
    // Both the empty row 0 and a combo without a selection (-1) give -1.
    return i >= 1 && i <= 3 ? i : -1;
}

void TFrameFomsPolicy::SetTypeValue(int value)
{
    // The reverse of TypeValue: -1 and other values outside 1 to 3 select the empty row.
    CBPolicyType->setCurrentIndex(value >= 1 && value <= 3 ? value : 0);
}

void TFrameFomsPolicy::Reset()
{
    FPolicy->Clear();
    CBPolicyType->setCurrentIndex(0);
    EditSeries->clear();
    EditNumber->clear();
}

void TFrameFomsPolicy::ShowPolicy()
{
    // Cleared before the type is checked, so the early return leaves an empty strip and not the
    // previous policy. A type that is not a number converts to 0 and ends there too.
    CBPolicyType->setCurrentIndex(0);
    EditSeries->clear();
    EditNumber->clear();
    const int type = FPolicy->NormalizedType().toInt();
    if (type < 1 || type > 3)
        return;
    CBPolicyType->setCurrentIndex(type);
    EditSeries->setText(FPolicy->PolicySeries());
    EditNumber->setText(FPolicy->PolicyNumber());
}

void TFrameFomsPolicy::Normalize()
{
    EditSeries->setText(EditSeries->text().trimmed());
    EditNumber->setText(EditNumber->text().trimmed());
    // Tested after trimming, so a series of spaces counts as empty. Type 2 keeps whatever series
    // was entered.
    if (TypeValue() == 1 && EditSeries->text().isEmpty())
        EditSeries->setText(OldPolicySeries);
    if (TypeValue() == 3)
        EditSeries->clear();
}

void TFrameFomsPolicy::Take()
{
    // Clearing first drops anything else the object held from an earlier policy. With no type
    // chosen, the type is stored as "-1".
    FPolicy->Clear();
    Normalize();
    FPolicy->SetPolicyType(QString::number(TypeValue()));
    FPolicy->SetPolicySeries(EditSeries->text());
    FPolicy->SetPolicyNumber(EditNumber->text());
}

bool TFrameFomsPolicy::SetReadOnly(bool flag)
{
    const bool was = TFrameBase::SetReadOnly(flag);
    // A combo box has no read-only state, so it is disabled, while the edits stay selectable for
    // copying.
    CBPolicyType->setEnabled(!flag);
    EditSeries->setReadOnly(flag);
    EditNumber->setReadOnly(flag);
    for (QWidget* w :
         {static_cast<QWidget*>(CBPolicyType), static_cast<QWidget*>(EditSeries), static_cast<QWidget*>(EditNumber)})
        PaintInput(w, flag ? ButtonFaceColor() : WindowColor());
    return was;
}
