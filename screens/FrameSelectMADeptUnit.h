#pragma once
// The department selection frame "Подразд-е:": shows the department and opens the department
// register of its institution to choose another.
#include "FrameBaseSelectDelUnit.h"

#include <memory>

class TClassMADept;

class TFrameSelectMADept : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameSelectMADept(QWidget* parent = nullptr);
    ~TFrameSelectMADept() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void Clear() override;
    void RefreshText() override;
    bool SelectFromDirectory() override;

    // The department (owned); its institution is the register's institution.
    TClassMADept* Department() const { return FDept.get(); }

    // With register permissions on the three permissions go to the register
    // one by one; otherwise it opens without modification.
    bool RegisterPermissions = true;
    bool AddAllowed = true;
    bool ChangeAllowed = true;
    bool DeleteAllowed = true;
    QString OperatorId;

private:
    std::unique_ptr<TClassMADept> FDept;
};
