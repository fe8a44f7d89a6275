#pragma once
// An insurance company (СМО): sixteen texts and five flags carried by the
// report parameters. Nothing in the program fills or reads them yet.
#include "ClassBaseUnit.h"

#include <array>

class TClassSMO : public TClassBaseOne {
public:
    static constexpr int TextCount = 16;
    static constexpr int FlagCount = 5;

    TClassSMO();
    ~TClassSMO() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;

    // Out-of-range indexes read as "" / false and are not written.
    QString Text(int index) const;
    void SetText(int index, const QString& value);
    bool Flag(int index) const;
    void SetFlag(int index, bool value);

private:
    std::array<QString, TextCount> FTexts;
    std::array<bool, FlagCount> FFlags{};
};
