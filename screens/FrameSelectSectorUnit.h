#pragma once
// The sector selection frame "Участок:": shows the sector and opens the
// sector register of the sector's institution to choose another.
//
//     FrSector->SetConnection(db);
//     FrSector->SetLpu(lpunpp);          // the institution whose sectors are listed
//     FrSector->SetKey(guid);            // shows it
#include "FrameBaseSelectDelUnit.h"

#include <memory>

class TClassSector;

class TFrameSelectSector : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameSelectSector(QWidget* parent = nullptr);
    ~TFrameSelectSector() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void Clear() override;
    void RefreshText() override;
    bool SelectFromDirectory() override;

    TClassSector* Sector() const { return FSector.get(); }
    // The institution of the sector (an empty sector keeps it); false when
    // it is not in the directory.
    bool SetLpu(int lpunpp);
    // Loads the sector by its GUID and shows it; false when there is none.
    bool SetKey(const QString& guid);
    QString GetKey() const;

    bool RegisterPermissions = true;
    bool AddAllowed = true;
    bool ChangeAllowed = true;
    bool DeleteAllowed = true;
    QString OperatorId;

private:
    std::unique_ptr<TClassSector> FSector;
};
