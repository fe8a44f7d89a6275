/*
 * Checks a medical insurance policy by type, series and number, and compares the digits that a
 * type 3 number carries with the holder's sex and birth date. The TClassCFFPolicy functions hold
 * the rules and return coded messages, an empty list meaning no objection. TClassPolicy keeps one
 * policy and files those messages: Check into the errors, CheckFacet into the warnings.
 */
#include "ClassPolicyUnit.h"

#include "ClassBaseErrorUnit.h"
#include "ClassMainSettingsUnit.h"

namespace {
// Only the ASCII digits count, unlike QChar::isDigit, which also accepts digits of other scripts.
// An empty text is not a number.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}
} // namespace

// ---------------------------------------------------------------------------
// TClassCFFPolicy

QString TClassCFFPolicy::NormalizePolicyType(const QString& type)
{
    // Each type may be given as a digit or a Cyrillic letter in either case, so " п " becomes "3".
    // Any other text gives an empty result, which CheckPolicy reports as an unknown type.
    const QString t = type.trimmed().toUpper();
    if (t == QStringLiteral("1") || t == QStringLiteral("С"))
        return QStringLiteral("1");
    if (t == QStringLiteral("2") || t == QStringLiteral("В"))
        return QStringLiteral("2");
    if (t == QStringLiteral("3") || t == QStringLiteral("П"))
        return QStringLiteral("3");
    return QString();
}

QString TClassCFFPolicy::OldPolicySeries()
{
    TClassMainSettings* s = TClassMainSettings::Instance();
    return s ? s->OldPolicySeries() : QString();
}

QStringList TClassCFFPolicy::CheckPolicy(const QString& type, const QString& series, const QString& number)
{
    return CheckPolicy(type, series, number, OldPolicySeries());
}

QStringList TClassCFFPolicy::CheckPolicy(const QString& type, const QString& series, const QString& number,
                                         const QString& oldPolicySeries)
{
    QStringList result;
    const QString t = NormalizePolicyType(type);
    if (t.isEmpty())
        result << TClassErrorList::Coded(QStringLiteral("C1"), QStringLiteral("Неизвестный тип СМП."));
    if (!allDigits(number) || (t == QStringLiteral("3") && number.size() != 16))
        result << TClassErrorList::Coded(QStringLiteral("C2"), QStringLiteral("Некорректный номер СМП."));
    // The rule depends on the type: 1 needs exactly the configured old series, 2 needs three
    // digits, 3 needs no series. For an unknown type the series is not judged, as C1 has been
    // reported already.
    bool badSeries = false;
    if (t == QStringLiteral("1"))
        badSeries = series != oldPolicySeries;
    else if (t == QStringLiteral("2"))
        badSeries = series.size() != 3 || !allDigits(series);
    else if (t == QStringLiteral("3"))
        badSeries = !series.isEmpty();
    if (badSeries)
        result << TClassErrorList::Coded(QStringLiteral("C3"), QStringLiteral("Некорректная серия СМП."));
    return result;
}

QString TClassCFFPolicy::EnpFacet(int sex, const QDate& birthDate)
{
    // The year limits guarantee four digits, so the facet always has eight: two for the month,
    // four for the year, two for the day.
    if ((sex != 0 && sex != 1) || !birthDate.isValid() || birthDate.year() < 1 || birthDate.year() > 9999)
        return QString();
    const int y = birthDate.year();
    const int m = birthDate.month();
    QString monthPart;
    // The offset marks the period: months run 21 to 32 up to 1950, 41 to 52 up to 2000 and 1 to 12
    // later, so the ranges never overlap.
    if (y <= 1950)
        monthPart = twoDigits(m + 20);
    else if (y <= 2000)
        monthPart = twoDigits(m + 40);
    else
        monthPart = twoDigits(m);
    const QString year = QString::number(y).rightJustified(4, QLatin1Char('0'));
    QString yearPart;
    for (int i = year.size() - 1; i >= 0; --i)
        yearPart += year.at(i);
    // Adding 50 for a man gives days 51 to 81, which stay two digits and cannot be mistaken for a
    // woman's 1 to 31.
    const QString dayPart = twoDigits(birthDate.day() + (sex == 1 ? 50 : 0));
    QString facet = monthPart + yearPart + dayPart;
    // Each digit is replaced by its complement to 9. A man born 15.03.1985 has month 43, reversed
    // year 5891 and day 65; 43589165 becomes 56410834.
    for (QChar& c : facet)
        c = QChar(u'9' - (c.unicode() - u'0'));
    return facet;
}

QString TClassCFFPolicy::EnpFacetOfNumber(const QString& number)
{
    // The facet is the third to tenth character. A number of another length gives an empty text,
    // which does not match a computed facet.
    return number.size() == 16 ? number.mid(2, 8) : QString();
}

QStringList TClassCFFPolicy::CheckEnpFacet(const QString& type, const QString& series, const QString& number,
                                           const QDate& birthDate, int sex)
{
    Q_UNUSED(series)
    QStringList result;
    // Without type 3, a known sex and a valid date there is nothing to compare, so an empty result
    // can also mean that no check was made.
    if (NormalizePolicyType(type) != QStringLiteral("3") || (sex != 0 && sex != 1) || !birthDate.isValid())
        return result;
    if (EnpFacetOfNumber(number) != EnpFacet(sex, birthDate))
        result << TClassErrorList::Coded(QStringLiteral("W1"),
                                         QStringLiteral("Несовпадение фасета(контр. суммы) ЕНП."));
    return result;
}

// ---------------------------------------------------------------------------
// TClassPolicy

TClassPolicy::TClassPolicy()
{
    SetVersion(QStringLiteral("TClassPolicy"), QStringLiteral("1.0.0.4"), true, QString(),
               QStringLiteral("10.10.2012\\06.09.2019"));
}

TClassPolicy::~TClassPolicy() = default;

void TClassPolicy::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassPolicy*>(source);
    if (!s)
        return;
    FPolicyType = s->FPolicyType;
    FPolicySeries = s->FPolicySeries;
    FPolicyNumber = s->FPolicyNumber;
    // The policy takes over the connection component of the source; when both already use the same
    // one, the existing connection is left alone.
    if (s->GetConnection() != GetConnection())
        SetConnection(s->GetConnection());
}

void TClassPolicy::Clear()
{
    TClassBaseDB::Clear();
    FPolicyType.clear();
    FPolicySeries.clear();
    FPolicyNumber.clear();
}

void TClassPolicy::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
}

bool TClassPolicy::Check(bool clearFirst)
{
    // With clearFirst false the new messages join those already collected, so several checks can
    // share one list.
    if (clearFirst)
        ErrorList()->Clear();
    const QStringList m = TCFF::CheckPolicy(FPolicyType, FPolicySeries, FPolicyNumber);
    Errors().AddAll(m);
    return m.isEmpty();
}

bool TClassPolicy::CheckFacet(const QDate& birthDate, int sex, bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    const QStringList m = TCFF::CheckEnpFacet(FPolicyType, FPolicySeries, FPolicyNumber, birthDate, sex);
    Warnings().AddAll(m);
    // A mismatch returns false although it is filed only as a warning.
    return m.isEmpty();
}
