#pragma once
// The address holder of a sector: one address (TClassAddress) the sector owns
// through it.
#include "ClassBaseDBUnit.h"

class TClassAddress;

class TClassSectorItem : public TClassBaseDB {
public:
    TClassSectorItem();
    ~TClassSectorItem() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;
    // Binds the held address to the component as well.
    void SetConnection(TComponent* component) override;

    TClassAddress* Address() const { return FAddress; }

private:
    TClassAddress* FAddress;
};
