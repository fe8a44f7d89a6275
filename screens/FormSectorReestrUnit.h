#pragma once
// The sector register "Реестр участков ЛПУ": the sectors of one institution,
// added, changed and deleted here, and the directory a sector is chosen from.
//
//     std::unique_ptr<TClassSector> s(OpenSectorRegister(db, lpu, QString(), true));
#include "FormRegisterBaseUnit.h"

#include <QStringList>

class QLabel;
class TClassSector;
class TFrameSelectSecType;

class TFormSectorReestr : public TFormRegisterBase {
    Q_OBJECT
public:
    explicit TFormSectorReestr(QWidget* parent = nullptr);
    ~TFormSectorReestr() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void FormShow() override;
    void ActionOkExecute() override;
    void ActionAddExecute() override;
    void ActionEditExecute() override;
    void ActionDelExecute() override;

    TClassSector* Sector() const { return FSector.get(); }
    // The row made current when the register opens.
    void SetPreselectedKey(const QString& guid) { FPreselectedKey = guid; }
    // The type filter of AF_FrSecType.
    void TypeChosen(int index);

    TFrameSelectSecType* AF_FrSecType = nullptr;
    QLabel* AF_Label = nullptr;

private:
    void AddOrEdit(bool add);
    std::unique_ptr<TClassSector> FSector;
    QString FPreselectedKey;
};

// The add/change dialog of a sector ("Выбор параметров"); a new sector when
// the given one is empty. The saved copy (the caller owns it), or nullptr
// when cancelled.
TClassSector* EditSector(QWidget* owner, TClassSector* sector, const QString& operatorId);
// Deletes the sectors and their addresses in one transaction: the number
// deleted, 0 for an empty list, -1 on failure (nothing deleted then).
int DeleteSectors(TComponent* connection, const QStringList& keys);
// Opens the register modally; on OK a copy of its current sector (the caller
// owns it), nullptr when cancelled or empty.
TClassSector* OpenSectorRegister(TComponent* connection, TClassLpu* lpu, const QString& guid, bool modifyAllowed);
