#pragma once
// A department of the institution: one row of `ma_dept`.
#include "ClassBaseDBUnit.h"

#include <QVariantList>

class TClassLpu;

class TClassMADept : public TClassBaseDB {
public:
    TClassMADept();
    ~TClassMADept() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;
    void SetConnection(TComponent* component) override;

    // An empty code or no row fails: the object is cleared, keeps the code
    // asked for (so the display can name it) and gets the load message.
    bool LoadByKey(int lpunpp, const QString& deptId);
    bool IsEmpty() const;
    bool MarkStored();
    bool Validate();

    // "INSERT" or "UPDATE"; empty for an empty department and for an UPDATE
    // of one never marked stored.
    QString BuildSql(const QString& kind) const;
    void SqlParams(const QString& kind, QStringList& names, QVariantList& values) const;
    void BindSqlParameters(TClassConnectionBase* connection, const QString& kind) const;
    bool ExecuteSql(const QString& kind);

    // "[code] name. ", "[code] !!!Не найдено в справочнике!!!" or "".
    QString DisplayText() const;

    static QString LoadMessage() { return QStringLiteral("Не загружены данные TClassMADept."); }

    TClassLpu* Institution() const { return FInstitution; }
    QString DeptId;
    QString Name;
    QString StoredDeptId;

private:
    TClassLpu* FInstitution;
};
