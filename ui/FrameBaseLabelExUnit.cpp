#include "FrameBaseLabelExUnit.h"

#include <QHBoxLayout>
#include <QToolButton>

TFrameBaseLabelEx::TFrameBaseLabelEx(QWidget* parent) : TFrameBaseLabel(parent)
{
    SetVersion(QStringLiteral("TFrameBaseLabelEx"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("29.11.2012"));
    PanelClient = AddStrip(QStringLiteral("PanelClient"), 1);
    SBSelectRef = AddButtonStrip(QStringLiteral("PanelSB"), QStringLiteral("SBSelectRef"),
                                 QStringLiteral("Выбрать из справочника"), QStringLiteral("..."), &PanelSB);
    SBDelRef = AddButtonStrip(QStringLiteral("PanelSBDel"), QStringLiteral("SBDelRef"), QStringLiteral("Очистить"),
                              QStringLiteral("×"), &PanelSBDel);
    connect(SBSelectRef, &QToolButton::clicked, this, [this] {
        if (FSelectable)
            SelectFromDirectory();
    });
    connect(SBDelRef, &QToolButton::clicked, this, [this] {
        if (FClearable) {
            Clear();
            RefreshText();
        }
    });
    UpdateButtons();
}

void TFrameBaseLabelEx::RefreshText() {}

bool TFrameBaseLabelEx::SelectFromDirectory()
{
    return false;
}

void TFrameBaseLabelEx::UpdateButtons()
{
    PanelSB->setVisible(FSelectable && !ReadOnly());
    PanelSBDel->setVisible(FClearable && !ReadOnly());
}

void TFrameBaseLabelEx::SetSelectable(bool flag)
{
    FSelectable = flag;
    UpdateButtons();
}

void TFrameBaseLabelEx::SetClearable(bool flag)
{
    FClearable = flag;
    UpdateButtons();
}

bool TFrameBaseLabelEx::SetReadOnly(bool flag)
{
    TFrameBaseLabel::SetReadOnly(flag);
    UpdateButtons();
    return flag;
}

void TFrameBaseLabelEx::Assign(const TFrameBase* source)
{
    TFrameBaseLabel::Assign(source);
    auto* src = qobject_cast<const TFrameBaseLabelEx*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseLabelEx")))
        return;
    FSelectable = src->FSelectable;
    FClearable = src->FClearable;
    UpdateButtons();
}
