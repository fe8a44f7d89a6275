#pragma once
// A sector type: one row of `ma_sectype`, or an entry of the built-in table.
#include "ClassBaseDBUnit.h"

class TClassSectorType : public TClassBaseDB {
public:
    TClassSectorType();
    ~TClassSectorType() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;

    // The text read as an integer; 0 (or not a number) and no row fail.
    bool LoadById(const QString& id);
    // Types 1..6 from the built-in table; anything else clears and fails.
    bool SetBuiltIn(const QString& id);

    bool IsEmpty() const { return TypeId.isEmpty(); }
    int TypeIdAsInteger() const { return TypeId.toInt(); }
    bool IsForbidden() const { return !TypeId.isEmpty() && ForbiddenTypes.contains(TypeId); }

    static QString LoadMessage() { return QStringLiteral("Не загружены данныеTClassSectorType."); }

    QString TypeId;
    QString Name;
    QString ShortName;
    // Type ids that may not be entered for a sector; kept by Clear.
    QStringList ForbiddenTypes;

private:
    bool Fail();
};
