#include "FrameButtonMenuUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QToolButton>

TFrameButtonMenu::TFrameButtonMenu(QWidget* parent) : TFrameBase(parent)
{
    SetVersion(QStringLiteral("TFrameButtonMenu"), QStringLiteral("1.0.0.3"), true, QString(),
               QStringLiteral("02.06.2010\\07.04.2011"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    SBOper = new QToolButton(this);
    SBOper->setObjectName(QStringLiteral("SBOper"));
    SBOper->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBOper->setIconSize(QSize(24, 24));
    SBOper->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->addWidget(SBOper, 1);
    SBOperSel = new QToolButton(this);
    SBOperSel->setObjectName(QStringLiteral("SBOperSel"));
    SBOperSel->setArrowType(Qt::DownArrow);
    SBOperSel->setFixedWidth(16);
    SBOperSel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    l->addWidget(SBOperSel);
    FramePM = new QMenu(this);
    FramePM->setObjectName(QStringLiteral("FramePM"));
    connect(SBOper, &QToolButton::clicked, this, [this] { PopupMenu(); });
    connect(SBOperSel, &QToolButton::clicked, this, [this] { PopupMenu(); });
    for (QToolButton* b : {SBOper, SBOperSel})
        TKeyHook::Attach(b, QStringLiteral("KeyDown"),
                         [this](QWidget* w, QKeyEvent* e) { return FNavigationKeys && KeyDownProcessButton(w, e); });
    setFocusProxy(SBOper);
}

void TFrameButtonMenu::SetCaption(const QString& caption)
{
    SBOper->setText(caption);
}

QString TFrameButtonMenu::Caption() const
{
    return SBOper->text();
}

void TFrameButtonMenu::SetItems(const QStringList& captions)
{
    FItems = captions;
    FramePM->clear();
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = FramePM->addAction(captions.at(i));
        a->setObjectName(QStringLiteral("NItem%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { ChooseItem(i); });
    }
}

void TFrameButtonMenu::PopupMenu()
{
    if (!FPopupEnabled || ReadOnly())
        return;
    FSelectedIndex = -1;
    const QPoint corner = SBOperSel->mapToGlobal(QPoint(SBOperSel->width(), 0));
    FramePM->popup(corner);
}

void TFrameButtonMenu::ChooseItem(int index)
{
    FSelectedIndex = -1;
    if (index < 0 || index >= FItems.size())
        return;
    FSelectedIndex = index;
    emit ItemChosen(index);
    if (!FTarget)
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(FTarget.data()))
        b->click();
    else if (auto* a = qobject_cast<QAction*>(FTarget.data()))
        a->trigger();
    else
        QMetaObject::invokeMethod(FTarget.data(), "click");
}

bool TFrameButtonMenu::SetReadOnly(bool flag)
{
    TFrameBase::SetReadOnly(flag);
    SBOper->setEnabled(!flag);
    SBOperSel->setEnabled(!flag);
    return flag;
}
