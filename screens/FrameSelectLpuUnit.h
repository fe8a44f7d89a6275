#pragma once
// The institution selection frame "ЛПУ:": shows the chosen institution and
// opens the institution directory to change it.
//
//     FrLpu->SetConnection(db);
//     FrLpu->SetMode(1);                 // the directory over the table lpu
//     FrLpu->SetClearable(false);
//     FrLpu->FundHoldersOnly = true;
//     FrLpu->SetKey(stored);             // shows it
//     connect(FrLpu, &TFrameBaseSelect::Selected, ...);   // FrLpu->GetKey()
#include "FrameBaseSelectDelUnit.h"

#include <memory>

class TClassLpu;

class TFrameSelectLpu : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameSelectLpu(QWidget* parent = nullptr);
    ~TFrameSelectLpu() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void Clear() override;
    void RefreshText() override;
    bool SelectFromDirectory() override;

    // Loads the institution by its key and shows it; false when there is none.
    bool SetKey(const QString& key);
    bool SetKey(int key) { return SetKey(QString::number(key)); }
    // The institution's key (empty when none).
    QString GetKey() const;
    int GetKeyAsInteger() const;
    TClassLpu* Lpu() const { return FLpu.get(); }

    // Passed to the directory.
    int Level = 2;
    bool FundHoldersOnly = false;

private:
    std::unique_ptr<TClassLpu> FLpu;
};
