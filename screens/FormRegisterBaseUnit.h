#pragma once
// The common part of the registers of one institution (sectors, doctors,
// departments): the institution, the advanced filter panel AF_Panel, the
// tool panel with "Добавить(F2)", "Изменить(F4)", "Удалить(F3)" and their
// permissions, the operator code, and the column widths and filter field
// remembered under a prefix of the "Forms" settings.
#include "FormGridViewUnit.h"

#include <memory>

class QHBoxLayout;
class TClassLpu;

class TFormRegisterBase : public TFormGridView {
    Q_OBJECT
public:
    explicit TFormRegisterBase(const QString& storePrefix, QWidget* parent = nullptr);
    ~TFormRegisterBase() override;

    void SetConnection(TComponent* connection) override;

    // Add, change and delete allowed, and the three buttons shown or hidden.
    void SetModifyAllowed(bool flag);
    void SetAddAllowed(bool flag);
    void SetChangeAllowed(bool flag);
    void SetDeleteAllowed(bool flag);
    bool AddAllowed() const;
    bool ChangeAllowed() const;
    bool DeleteAllowed() const;

    TClassLpu* Lpu() const { return FLpu.get(); }
    QString OperatorId;

    virtual void ActionAddExecute() {}
    virtual void ActionEditExecute() {}
    virtual void ActionDelExecute() {}

    QFrame* AF_Panel = nullptr;
    QHBoxLayout* AF_Layout = nullptr;
    QFrame* PanelToolEx = nullptr;
    QPushButton* TE_BBAdd = nullptr;
    QPushButton* TE_BBEdit = nullptr;
    QPushButton* TE_BBDel = nullptr;
    QAction* ActionAdd = nullptr;
    QAction* ActionEdit = nullptr;
    QAction* ActionDel = nullptr;

protected:
    // With an empty institution: the message and the window closes itself;
    // false then.
    bool CheckLpu();
    // The panels into the filter and the grid, the remembered widths (or the
    // defaults) and filter field; the caller has set fields, query and columns.
    void PlacePanels();
    void RestoreStore(const QList<int>& defaults);
    void hideEvent(QHideEvent* event) override;
    bool FConfigured = false;

private:
    QString FStorePrefix;
    std::unique_ptr<TClassLpu> FLpu;
};
