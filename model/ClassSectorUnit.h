#pragma once
// A sector (участок) of an institution: one row of `ma_sector` with its
// institution, type, doctor, department and address holder.
#include "ClassBaseDBUnit.h"

#include <QDateTime>
#include <QVariantList>

class TClassLpu;
class TClassSectorType;
class TClassMADoctor;
class TClassMADept;
class TClassSectorItem;

class TClassSector : public TClassBaseDB {
public:
    TClassSector();
    ~TClassSector() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;
    // Passes the connection on to the institution, the address holder, the
    // type, the doctor and the department.
    void SetConnection(TComponent* component) override;
    void SetQueryVariant(int variant) override;

    // A new sector: cleared, a fresh GUID, no exports yet.
    void InitNew();

    // Only a well-formed braced upper-case GUID is loaded.
    bool LoadByGuid(const QString& guid);
    // lpunpp >= 1, sectypeId >= 1, idsect >= 0.
    bool LoadByKey(int lpunpp, int sectypeId, int idsect);

    bool IsEmpty() const;
    // Empties the stored key, then takes the current one when the sector is not empty.
    bool MarkStored();
    // C1..C6 into the critical list; true when it stays empty.
    bool Validate();

    // "INSERT" or "UPDATE"; empty for an empty sector and for an UPDATE of a
    // sector never marked stored. Every value goes through SqlParams.
    QString BuildSql(const QString& kind) const;
    void SqlParams(const QString& kind, QStringList& names, QVariantList& values) const;
    void BindSqlParameters(TClassConnectionBase* connection, const QString& kind) const;
    // Builds, binds and runs the statement on the own connection (no commit).
    bool ExecuteSql(const QString& kind);

    // Form 0 with the type name, 1 with the short name, 2 without the sector name.
    QString DisplayText(int form = 0) const;
    QString AgeCategoryText(bool longForm = false) const;
    static QString AgeCategoryName(int atp, bool longForm = false);

    static QString LoadMessage() { return QStringLiteral("Не загружены данныеTClassSector."); }

    // ---- fields ----
    QString Guid() const { return FGuid; }
    // Accepts "" (no GUID yet) or a well-formed GUID "{8-4-4-4-12}" in upper
    // case; anything else empties the GUID, adds a critical message and gives false.
    bool SetGuid(const QString& guid);

    TClassLpu* Institution() const { return FInstitution; }
    TClassSectorType* SectorType() const { return FSectorType; }
    TClassMADoctor* Doctor() const { return FDoctor; }
    TClassMADept* Department() const { return FDepartment; }
    TClassSectorItem* Item() const { return FItem; }

    int Number = 0; // idsect
    QString Name; // namesect
    QString Description; // defsect
    int AgeCategory = -1; // atp: 0 adults, 1 children, 2 both
    int ExportCount = -1; // numexport
    QString InsertDate; // "dd.mm.yyyy" of dateins
    QString ChangeDate; // "dd.mm.yyyy" of dateoper
    QString OperatorId; // oper_id

    // The last export: the text in "dd.mm.yyyy"; the full timestamp is kept
    // so that saving the sector does not cut the time of day off.
    QString ExportDate() const;
    QDateTime ExportDateTime() const { return FExportDate; }
    void SetExportDate(const QDateTime& value) { FExportDate = value; }
    bool SetExportDateText(const QString& text);

    QString StoredGuid;
    QString StoredTypeId;
    int StoredNumber = 0;

private:
    bool Fail();
    bool FillFromCurrentRow();
    void ApplyPrefixes();

    QString FGuid;
    QDateTime FExportDate;
    TClassLpu* FInstitution;
    TClassSectorType* FSectorType;
    TClassMADoctor* FDoctor;
    TClassMADept* FDepartment;
    TClassSectorItem* FItem;
};
