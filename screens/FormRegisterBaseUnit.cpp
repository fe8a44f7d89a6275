/*
 * Builds the tool panel, shortcuts and permissions that the registers of one institution share. A
 * button only triggers its action, and the action calls a virtual handler that is empty here, so a
 * derived register supplies the work. The enabled state of the actions is the permission record
 * that the query methods read back. Widths and the filter field are restored once, and saved on
 * hiding only after that restore.
 */
#include "FormRegisterBaseUnit.h"

#include "ClassLpuUnit.h"
#include "DialogServiceUnit.h"
#include "RegisterStoreUnit.h"
#include "WindowPlacementUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMetaObject>
#include <QPushButton>

TFormRegisterBase::TFormRegisterBase(const QString& storePrefix, QWidget* parent)
    : TFormGridView(parent), FStorePrefix(storePrefix), FLpu(std::make_unique<TClassLpu>())
{
    AF_Panel = new QFrame(this);
    AF_Panel->setObjectName(QStringLiteral("AF_Panel"));
    AF_Layout = new QHBoxLayout(AF_Panel);
    AF_Layout->setContentsMargins(4, 1, 4, 1);

    PanelToolEx = new QFrame(this);
    PanelToolEx->setObjectName(QStringLiteral("PanelToolEx"));
    auto* tl = new QHBoxLayout(PanelToolEx);
    tl->setContentsMargins(2, 0, 2, 0);
    // NoFocus leaves the keyboard focus where it was when a button is clicked, and with
    // autoDefault off Enter does not press a button of the dialog.
    auto button = [this, tl](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, PanelToolEx);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        tl->addWidget(b);
        return b;
    };
    TE_BBAdd = button(QStringLiteral("TE_BBAdd"), QStringLiteral("Добавить(F2)"));
    TE_BBEdit = button(QStringLiteral("TE_BBEdit"), QStringLiteral("Изменить(F4)"));
    TE_BBDel = button(QStringLiteral("TE_BBDel"), QStringLiteral("Удалить(F3)"));
    tl->addStretch(1);

    auto action = [this](const QString& name, const QString& text, Qt::Key key, int tag) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setData(tag);
        // The shortcut works through the widget that owns the action, so the key is live in this
        // window only after addAction.
        addAction(a);
        return a;
    };
    ActionAdd = action(QStringLiteral("ActionAdd"), TE_BBAdd->text(), Qt::Key_F2, 0);
    ActionEdit = action(QStringLiteral("ActionEdit"), TE_BBEdit->text(), Qt::Key_F4, 1);
    ActionDel = action(QStringLiteral("ActionDel"), TE_BBDel->text(), Qt::Key_F3, 0);
    // The lambdas call the virtual handlers when the action fires, not now, so a derived override
    // is reached although the connection is made in the base constructor.
    connect(ActionAdd, &QAction::triggered, this, [this] { ActionAddExecute(); });
    connect(ActionEdit, &QAction::triggered, this, [this] { ActionEditExecute(); });
    connect(ActionDel, &QAction::triggered, this, [this] { ActionDelExecute(); });
    connect(TE_BBAdd, &QPushButton::clicked, ActionAdd, &QAction::trigger);
    connect(TE_BBEdit, &QPushButton::clicked, ActionEdit, &QAction::trigger);
    connect(TE_BBDel, &QPushButton::clicked, ActionDel, &QAction::trigger);
    FormStorageBase->SetActive(true);
}

TFormRegisterBase::~TFormRegisterBase() = default;

void TFormRegisterBase::SetConnection(TComponent* connection)
{
    TFormGridView::SetConnection(connection);
    FLpu->SetConnection(connection);
}

// The only place that changes the visibility of the buttons. After SetModifyAllowed(false), a
// later SetAddAllowed(true) revives F2 while its button stays hidden.
void TFormRegisterBase::SetModifyAllowed(bool flag)
{
    SetAddAllowed(flag);
    SetChangeAllowed(flag);
    SetDeleteAllowed(flag);
    for (QPushButton* b : {TE_BBAdd, TE_BBEdit, TE_BBDel})
        b->setVisible(flag);
}

void TFormRegisterBase::SetAddAllowed(bool flag)
{
    ActionAdd->setEnabled(flag);
    TE_BBAdd->setEnabled(flag);
}

void TFormRegisterBase::SetChangeAllowed(bool flag)
{
    ActionEdit->setEnabled(flag);
    TE_BBEdit->setEnabled(flag);
}

void TFormRegisterBase::SetDeleteAllowed(bool flag)
{
    ActionDel->setEnabled(flag);
    TE_BBDel->setEnabled(flag);
}

bool TFormRegisterBase::AddAllowed() const
{
    return ActionAdd->isEnabled();
}
bool TFormRegisterBase::ChangeAllowed() const
{
    return ActionEdit->isEnabled();
}
bool TFormRegisterBase::DeleteAllowed() const
{
    return ActionDel->isEnabled();
}

bool TFormRegisterBase::CheckLpu()
{
    if (!FLpu->IsEmpty())
        return true;
    TClassCFDialog::ShowWarning(QStringLiteral("Не выбрано ЛПУ!!!"));
    RunOnShow = false;
    // Queued, so the rejection runs from the event loop after the present call has returned, not
    // in the middle of opening the window.
    QMetaObject::invokeMethod(
        this, [this] { SetModalResult(QDialog::Rejected); }, Qt::QueuedConnection);
    return false;
}

void TFormRegisterBase::PlacePanels()
{
    FrFilter->SetAdvancedPanel(AF_Panel);
    FrFilter->SetAdvancedCheckBox(false);
    FrGrid->SetToolPanel(PanelToolEx);
}

void TFormRegisterBase::RestoreStore(const QList<int>& defaults)
{
    TRegisterStore::Restore(FStorePrefix, this, defaults);
    // Set after the restore: a window hidden before this point must not write its unconfigured
    // state over the stored one.
    FConfigured = true;
}

void TFormRegisterBase::hideEvent(QHideEvent* event)
{
    // A spontaneous hide comes from the window system, for example on minimising, and is not a
    // closing, so nothing is saved then.
    if (FConfigured && !event->spontaneous())
        TRegisterStore::Save(FStorePrefix, this);
    TFormGridView::hideEvent(event);
}
