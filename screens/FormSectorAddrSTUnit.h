#pragma once
// The streets view of a sector's addresses ("Улицы"): the rows with a street
// grouped per sector and street; add a whole street, delete a street with
// all its houses. See FormSectorAddrBaseUnit.h for how a host uses it.
#include "FormSectorAddrBaseUnit.h"

class TFormSectorAddrST : public TFormSectorAddrBase {
    Q_OBJECT
public:
    explicit TFormSectorAddrST(QWidget* parent = nullptr);
    ~TFormSectorAddrST() override;

    void Setup() override;
    void AddAddress() override;
    void DeleteAddress() override;

    static QString QueryText();

private:
    void InitAddress();
};
