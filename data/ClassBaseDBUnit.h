#pragma once
// Objects that load and save themselves through the database: an owned
// connection and SQL texts chosen by a query variant.
#include "ClassConnectionBaseUnit.h"

class TClassBaseDB : public TClassBaseOne {
public:
    TClassBaseDB();
    ~TClassBaseDB() override;

    // Frees the current connection and creates one for the component.
    virtual void SetConnection(TComponent* component);
    virtual TComponent* GetConnection() const;
    virtual void SetQueryVariant(int variant);
    int QueryVariant() const { return FQueryVariant; }
    void Assign(const TClassBaseOne* source) override;

    TClassConnectionBase* Connection() const { return FConnection; }
    QStringList SQLTexts;
    bool Option = false;

protected:
    int FQueryVariant = 0;
    TClassConnectionBase* FConnection = nullptr;
};
