#pragma once
// The doctor register "Реестр врачей ЛПУ": the sector doctors of one
// institution (keyed by institution and SNILS), added, changed and deleted
// here; a changed SNILS moves the sectors of the doctor along, a deleted
// doctor leaves his sectors without a doctor.
#include "FormRegisterBaseUnit.h"

#include <QStringList>

class TClassMADoctor;
class TFrameSelectLpu;

class TFormMADoctor : public TFormRegisterBase {
    Q_OBJECT
public:
    explicit TFormMADoctor(QWidget* parent = nullptr);
    ~TFormMADoctor() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void FormShow() override;
    void ActionOkExecute() override;
    void ActionAddExecute() override;
    void ActionEditExecute() override;
    void ActionDelExecute() override;

    TClassMADoctor* Doctor() const { return FDoctor.get(); }
    // Institution key and SNILS of the row made current when the register opens.
    void SetPreselectedKey(const QStringList& key) { FPreselectedKey = key; }

    TFrameSelectLpu* AF_FrLpu = nullptr;

private:
    void AddOrEdit(bool add);
    std::unique_ptr<TClassMADoctor> FDoctor;
    QStringList FPreselectedKey;
};

// The add/change dialog of a doctor; a new doctor when the given one is
// empty. The saved copy (the caller owns it), nullptr when cancelled or
// when discard is set.
TClassMADoctor* EditDoctor(QWidget* owner, TClassMADoctor* doctor, bool discard);
// Opens the register modally; on OK a copy of its current doctor.
TClassMADoctor* OpenDoctorRegister(TComponent* connection, TClassLpu* lpu, const QString& snils, bool modifyAllowed);
