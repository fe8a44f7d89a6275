#pragma once
// The policy strip of the application editor: "Полис:", the policy type
// (empty, "Старый полис", "Временное свид-во", "ЕНП" = -1, 1, 2, 3), the series
// (at most 3 characters) and the number (at most 16 digits), over a policy
// object.
#include "FrameBaseUnit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TClassPolicy;

class TFrameFomsPolicy : public TFrameBase {
    Q_OBJECT
public:
    explicit TFrameFomsPolicy(QWidget* parent = nullptr);
    ~TFrameFomsPolicy() override;

    TClassPolicy* Policy() const { return FPolicy; }
    // The type value of the list: -1 (none), 1, 2 or 3.
    int TypeValue() const;
    void SetTypeValue(int value);

    // Empties the policy object and the fields.
    void Reset();
    // The policy object into the fields (a type other than 1-3 shows nothing).
    void ShowPolicy();
    // Trims series and number; an old policy without series gets the
    // region's old-policy series, a unified one (ЕНП) loses its series.
    void Normalize();
    // Normalise, then the type value, series and number into the policy object.
    void Take();
    bool SetReadOnly(bool flag) override;
    // The region's old-policy series used by Normalize (default: the setting).
    QString OldPolicySeries;

    QLabel* LabelPolicy = nullptr; // "Полис:"
    QComboBox* CBPolicyType = nullptr;
    QLineEdit* EditSeries = nullptr;
    QLineEdit* EditNumber = nullptr;

private:
    TClassPolicy* FPolicy;
};
