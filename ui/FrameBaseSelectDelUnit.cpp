#include "FrameBaseSelectDelUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

TFrameBaseSelectDel::TFrameBaseSelectDel(QWidget* parent) : TFrameBaseSelect(parent)
{
    SetVersion(QStringLiteral("TFrameBaseSelectDel"), QStringLiteral("1.0.0.6"), true, QString(),
               QStringLiteral("22.09.2010\\15.11.2011"));
    SBDelRef = AddButtonStrip(QStringLiteral("PanelSBDel"), QStringLiteral("SBDelRef"), QStringLiteral("Очистить"),
                              QStringLiteral("×"), &PanelSBDel);
    connect(SBDelRef, &QToolButton::clicked, this, [this] {
        if (FClearable)
            ClearAndRefresh();
    });
}

void TFrameBaseSelectDel::ClearAndRefresh()
{
    Clear();
    RefreshText();
    emit Cleared();
}

bool TFrameBaseSelectDel::EditKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && FClearable &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        ClearAndRefresh();
        return true;
    }
    return TFrameBaseSelect::EditKeyDown(event);
}

void TFrameBaseSelectDel::SetClearable(bool flag)
{
    FClearable = flag;
    PanelSBDel->setVisible(flag && !ReadOnly());
}

bool TFrameBaseSelectDel::SetReadOnly(bool flag)
{
    TFrameBaseSelect::SetReadOnly(flag);
    PanelSBDel->setVisible(!flag && FClearable);
    return flag;
}

void TFrameBaseSelectDel::Assign(const TFrameBase* source)
{
    TFrameBaseSelect::Assign(source);
    auto* src = qobject_cast<const TFrameBaseSelectDel*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseSelectDel")))
        return;
    SetClearable(src->FClearable);
}
