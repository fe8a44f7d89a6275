#pragma once
// The department register "Реестр подразделений ЛПУ": the departments of one
// institution; a changed code moves the sectors along, a deleted department
// leaves its sectors without a department.
#include "FormRegisterBaseUnit.h"

#include <QStringList>

class QLabel;
class TClassMADept;
class TFrameSelectLpu;

class TFormMADept : public TFormRegisterBase {
    Q_OBJECT
public:
    explicit TFormMADept(QWidget* parent = nullptr);
    ~TFormMADept() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void FormShow() override;
    void ActionOkExecute() override;
    void ActionAddExecute() override;
    void ActionEditExecute() override;
    void ActionDelExecute() override;

    TClassMADept* Department() const { return FDept.get(); }
    void SetPreselectedKey(const QStringList& key) { FPreselectedKey = key; }

    TFrameSelectLpu* AF_FrLpu = nullptr;
    QLabel* LabelHint = nullptr;

private:
    void AddOrEdit(bool add);
    std::unique_ptr<TClassMADept> FDept;
    QStringList FPreselectedKey;
};

TClassMADept* EditDept(QWidget* owner, TClassMADept* dept, bool discard);
TClassMADept* OpenDeptRegister(TComponent* connection, TClassLpu* lpu, const QString& deptId, bool modifyAllowed);
