#pragma once
// The houses view of a sector's addresses ("Все адреса"): one grid row per
// row of ma_addr; add (a locality with a house list), change, delete of the
// marked rows. See FormSectorAddrBaseUnit.h for how a host uses it.
#include "FormSectorAddrBaseUnit.h"

class TFormSectorAddrHS : public TFormSectorAddrBase {
    Q_OBJECT
public:
    explicit TFormSectorAddrHS(QWidget* parent = nullptr);
    ~TFormSectorAddrHS() override;

    void Setup() override;
    void AddAddress() override;
    void EditAddress() override;
    void DeleteAddress() override;
    // Standalone: OK (or a double click) stores the current row's code into
    // Address; with EditOnActivate a double click changes the row instead.
    void ActionOkExecute() override;
    void SetEditOnActivate(bool on) { FEditOnActivate = on; }
    bool EditOnActivate() const { return FEditOnActivate; }

    static QString QueryText();

private:
    void InitAddress();
    bool FEditOnActivate = false;
};
