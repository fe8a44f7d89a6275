#pragma once
// The settlements view of a sector's addresses ("Поселки"): the rows of
// settlement codes grouped per sector and settlement; add a whole
// settlement, delete a settlement with all its streets and houses. See
// FormSectorAddrBaseUnit.h for how a host uses it.
#include "FormSectorAddrBaseUnit.h"

class TFormSectorAddrNP : public TFormSectorAddrBase {
    Q_OBJECT
public:
    explicit TFormSectorAddrNP(QWidget* parent = nullptr);
    ~TFormSectorAddrNP() override;

    void Setup() override;
    void AddAddress() override;
    void DeleteAddress() override;

    static QString QueryText();

private:
    void InitAddress();
};
