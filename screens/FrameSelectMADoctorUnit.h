#pragma once
// The doctor selection frame "Врач:": shows the doctor and opens the doctor
// register of the doctor's institution to choose another.
#include "FrameBaseSelectDelUnit.h"

#include <memory>

class TClassMADoctor;

class TFrameSelectMADoctor : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameSelectMADoctor(QWidget* parent = nullptr);
    ~TFrameSelectMADoctor() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void Clear() override;
    void RefreshText() override;
    bool SelectFromDirectory() override;

    // The doctor (owned); its institution is the register's institution.
    TClassMADoctor* Doctor() const { return FDoctor.get(); }

    // With register permissions on the three permissions go to the register
    // one by one; otherwise it opens without modification.
    bool RegisterPermissions = true;
    bool AddAllowed = true;
    bool ChangeAllowed = true;
    bool DeleteAllowed = true;
    QString OperatorId;

private:
    std::unique_ptr<TClassMADoctor> FDoctor;
};
