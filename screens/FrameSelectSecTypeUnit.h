#pragma once
// The sector-type drop-down frames: TFrameSelectSecType lists the types of
// the database (item 0 is the owner's first-item text, value -1),
// TFrameSelectSecTypeM2 a fixed list of the six types. Choosing an item
// loads the frame's type object; item 0 clears it. Delete clears.
#include "FrameBaseComboUnit.h"

#include <memory>

class TClassSectorType;

class TFrameSelectSecType : public TFrameBaseCombo {
    Q_OBJECT
public:
    explicit TFrameSelectSecType(QWidget* parent = nullptr);
    ~TFrameSelectSecType() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    // Items, values and the type cleared, then ShowCurrent.
    void Clear() override;
    // The type cleared and item 0 selected.
    void ResetSelection() override;

    // "select sectype_id, sectype_id||'. '||name from ma_sectype order by 1".
    bool LoadTypes();
    // Selects the item of the type object's code (item 0 when empty or absent).
    void ShowCurrent();
    TClassSectorType* SectorType() const { return FType.get(); }
    // The code of the chosen type, -1 for item 0.
    int SelectedTypeId() const;

    // Selects the item as the user would: the type object follows.
    void ChooseItem(int index);

    QString FirstItemText;

signals:
    // After the type object followed a choice of the user or of the owner.
    void TypeChanged(int index);

protected:
    virtual void ItemChosen(int index);
    std::unique_ptr<TClassSectorType> FType;
    bool FFilling = false;
};

class TFrameSelectSecTypeM2 : public TFrameSelectSecType {
    Q_OBJECT
public:
    explicit TFrameSelectSecTypeM2(QWidget* parent = nullptr);
    // The fixed list (no database access).
    void LoadFixedTypes();

protected:
    void ItemChosen(int index) override;
};
