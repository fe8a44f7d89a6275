#pragma once
// Compulsory-medical-insurance policies: the policy object (type, series,
// number) and the stateless policy functions (type normalisation, series and
// number rules, the facet of a unified policy number).
#include "ClassBaseDBUnit.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TClassCFFPolicy {
public:
    // "1"/"С" -> "1", "2"/"В" -> "2", "3"/"П" -> "3"; anything else -> "".
    static QString NormalizePolicyType(const QString& type);
    // Coded critical messages ("[C1].[...]"...) in the order type, number, series.
    // The old-policy series is the setting "OldPolicySeries".
    static QStringList CheckPolicy(const QString& type, const QString& series, const QString& number);
    static QStringList CheckPolicy(const QString& type, const QString& series, const QString& number,
                                   const QString& oldPolicySeries);
    // The warning "[W1].[...]" when the facet of a unified policy number does not
    // match the holder's sex (0 female, 1 male) and birth date; checked only for
    // type 3 with a known sex and birth date.
    static QStringList CheckEnpFacet(const QString& type, const QString& series, const QString& number,
                                     const QDate& birthDate, int sex);
    // The 8-digit facet of sex and birth date; empty for an unknown sex or date.
    static QString EnpFacet(int sex, const QDate& birthDate);
    // Characters 3-10 of a 16-character number, otherwise empty.
    static QString EnpFacetOfNumber(const QString& number);
    // The region's old-policy series from the settings (empty without settings).
    static QString OldPolicySeries();
};

// The facade through which the policy functions are called: TCFF::CheckPolicy(...).
class TCFF : public TClassCFFPolicy {};

class TClassPolicy : public TClassBaseDB {
public:
    TClassPolicy();
    ~TClassPolicy() override;
    void Assign(const TClassBaseOne* source) override;
    void Clear() override;
    void SetConnection(TComponent* component) override;

    QString PolicyType() const { return FPolicyType; } // "1", "2", "3" or a letter
    QString PolicySeries() const { return FPolicySeries; }
    QString PolicyNumber() const { return FPolicyNumber; }
    void SetPolicyType(const QString& value) { FPolicyType = value; }
    void SetPolicySeries(const QString& value) { FPolicySeries = value; }
    void SetPolicyNumber(const QString& value) { FPolicyNumber = value; }
    QString NormalizedType() const { return TCFF::NormalizePolicyType(FPolicyType); }

    // The messages of CheckPolicy into the critical list; true when there are none.
    bool Check(bool clearFirst = true);
    // The facet warning into the warning list; true when there is none.
    bool CheckFacet(const QDate& birthDate, int sex, bool clearFirst = false);

private:
    QString FPolicyType;
    QString FPolicySeries;
    QString FPolicyNumber;
};
