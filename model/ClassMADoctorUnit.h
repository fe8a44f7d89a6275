#pragma once
// A sector doctor: one row of `ma_doct`, identified by institution and SNILS.
#include "ClassHumanBaseUnit.h"

#include <QVariantList>

class TClassLpu;

class TClassMADoctor : public TClassHumanBaseDB {
public:
    TClassMADoctor();
    ~TClassMADoctor() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;
    void SetConnection(TComponent* component) override;

    // The SNILS must have 11 characters; no row fails (cleared, load message).
    bool LoadByKey(int lpunpp, const QString& snils);
    bool IsEmpty() const;
    // StoredSnils := Snils when not empty.
    bool MarkStored();
    // Critical messages fail the doctor; warnings do not.
    bool Validate();

    // "INSERT" or "UPDATE"; empty for an empty doctor and for an UPDATE
    // of a doctor never marked stored. Every value goes through SqlParams.
    QString BuildSql(const QString& kind) const;
    // Names and values of the parameters of BuildSql(kind).
    void SqlParams(const QString& kind, QStringList& names, QVariantList& values) const;
    // Sets the parameters of BuildSql(kind) on a connection whose SQL is set.
    void BindSqlParameters(TClassConnectionBase* connection, const QString& kind) const;
    // Builds, binds and runs the statement on the own connection (no commit).
    bool ExecuteSql(const QString& kind);

    // «ПЕТРОВА А В [11223344595].»; empty for an empty doctor.
    QString DisplayText() const;

    static QString LoadMessage() { return QStringLiteral("Не загружены данные TClassMADoctor."); }

    TClassLpu* Institution() const { return FInstitution; }
    int Qualification = -1; // kval: 1 doctor, 2 paramedic
    QString StoredSnils;

private:
    bool Fail();
    TClassLpu* FInstitution;
};
