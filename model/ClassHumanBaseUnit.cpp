/*
 * Holds a person's name parts, sex, birth date and SNILS (the Russian personal insurance number),
 * normalises them on input and checks them. Setters store either the normal form or the raw text,
 * depending on the NormalizeInput switch, so the validators judge what is stored and do not assume
 * it is tidy. Each validator adds coded messages to the shared error list, where the first letter
 * of the code selects warnings or critical errors, and gives false for either kind. The birth date
 * is delegated to an owned TClassDate, and the database variant adds an owned connection object.
 */
#include "ClassHumanBaseUnit.h"

#include "ClassBaseErrorUnit.h"
#include "ClassCFDateUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassDateUnit.h"

namespace {
const QChar kHyphen = QLatin1Char('-');
const QChar kBlank = QLatin1Char(' ');

// Letters with codes 192-255 of Windows-1251 (А..я), Ё and ё.
bool isNameChar(QChar c)
{
    // Ё and ё lie outside the contiguous Unicode block А..я and need their own tests. Blank and
    // hyphen pass too, since double names use them.
    const ushort u = c.unicode();
    return c == kBlank || c == kHyphen || (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

// Repeats the replacement because one pass only halves a long run: four blanks become two, then
// one. The single text must not contain the doubled one, or the loop would not end.
QString collapse(QString text, const QString& doubled, const QString& single)
{
    while (text.contains(doubled))
        text.replace(doubled, single);
    return text;
}

// Keeps only the ASCII digits 0-9. The check number relies on that, as it subtracts the code of
// '0' from each character.
QString digitsOf(const QString& text)
{
    QString r;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

// The text is upper-cased but the endings are not, so callers must pass them in capitals.
bool endsWithAny(const QString& text, std::initializer_list<const char*> endings)
{
    const QString t = text.toUpper();
    for (const char* e : endings)
        if (t.endsWith(QString::fromUtf8(e)))
            return true;
    return false;
}

// Both characters go into one total: one hyphen and one blank in the same part count as two.
int countBlanksAndHyphens(const QString& text)
{
    int n = 0;
    for (QChar c : text)
        if (c == kBlank || c == kHyphen)
            ++n;
    return n;
}
} // namespace

// The letters accepted as a complete one-letter name part when ValidateNames gets the option
// [FIO_SHORT].
const QString TClassHumanBase::OneLetterNames = QStringLiteral("ИОУЫЮЯ");

TClassHumanBase::TClassHumanBase() : FBirthDate(new TClassDate)
{
    SetVersion(QStringLiteral("TClassHumanBase"), QStringLiteral("1.0.0.9"), true, QString(),
               QStringLiteral("12.01.2012\\04.06.2015"));
    // Clear uses FBirthDate, which is why the date is created in the initialiser list.
    Clear();
}

TClassHumanBase::~TClassHumanBase()
{
    delete FBirthDate;
}

void TClassHumanBase::Assign(const TClassBaseOne* source)
{
    TClassBaseOne::Assign(source);
    auto* s = dynamic_cast<const TClassHumanBase*>(source);
    if (!s)
        return;
    // The stored texts are taken over directly, without the setters, so raw input stays raw in the
    // copy.
    FSnils = s->FSnils;
    FSurname = s->FSurname;
    FFirstName = s->FFirstName;
    FPatronymic = s->FPatronymic;
    FSex = s->FSex;
    // Copies into the own date object; sharing the pointer would delete it twice.
    FBirthDate->Assign(s->FBirthDate);
}

void TClassHumanBase::Clear()
{
    TClassBaseOne::Clear();
    FSnils.clear();
    FSurname.clear();
    FFirstName.clear();
    FPatronymic.clear();
    // -1 means not chosen. ValidateSex accepts only 0 (female) and 1 (male), and the checks of
    // endings against sex skip any other value.
    FSex = -1;
    FBirthDate->Clear();
}

void TClassHumanBase::SetSnils(const QString& text)
{
    FSnils = NormalizeInput() ? FormatSnils(text) : text;
}

void TClassHumanBase::SetSurname(const QString& text)
{
    FSurname = NormalizeInput() ? NormalizeNamePart(text) : text;
}

void TClassHumanBase::SetFirstName(const QString& text)
{
    FFirstName = NormalizeInput() ? NormalizeNamePart(text) : text;
}

void TClassHumanBase::SetPatronymic(const QString& text)
{
    FPatronymic = NormalizeInput() ? NormalizeNamePart(text) : text;
}

void TClassHumanBase::SetBirthDate(const QDate& date)
{
    // An invalid date means no birth date here, so it clears directly instead of going through
    // SetValue, which would record a format error in the date object.
    if (date.isValid())
        FBirthDate->SetValue(date);
    else
        FBirthDate->Clear();
}

// A rejected text does not keep the earlier birth date; the result tells the caller whether the
// text was accepted.
bool TClassHumanBase::SetBirthDateText(const QString& text)
{
    if (FBirthDate->SetText(text))
        return true;
    FBirthDate->Clear();
    return false;
}

QDate TClassHumanBase::BirthDateValue() const
{
    // No birth date comes out as an invalid QDate, which AgeYearsAt turns into -2.
    return FBirthDate->IsEmpty() ? QDate() : FBirthDate->Value().date();
}

QString TClassHumanBase::BirthDateText() const
{
    return FBirthDate->IsEmpty() ? QString() : FBirthDate->Text();
}

bool TClassHumanBase::BirthDateIsEmpty() const
{
    return FBirthDate->IsEmpty();
}

// Gives completed years, or -2 without a valid birth date and -1 for one after today. Someone born
// on 15.06.2000 is 19 on 14.06.2020 and 20 the day after. Callers must handle the negative results
// before comparing with age limits.
int TClassHumanBase::AgeYearsAt(const QDate& birthDate, const QDate& today)
{
    if (!birthDate.isValid())
        return -2;
    if (birthDate > today)
        return -1;
    int years = today.year() - birthDate.year();
    // The birthday of this year not reached yet.
    if (today.month() < birthDate.month() || (today.month() == birthDate.month() && today.day() < birthDate.day()))
        --years;
    return years;
}

int TClassHumanBase::AgeYears() const
{
    return AgeYearsAt(BirthDateValue(), QDate::currentDate());
}

// Puts the group in front of the coded text and files it by the code's first letter: W in either
// case goes to the warnings, anything else, even an empty code, to the critical errors.
void TClassHumanBase::AddGroupCoded(const QString& group, const QString& code, const QString& text)
{
    const QString msg = group + TClassErrorList::Coded(code, text);
    const QChar c = code.isEmpty() ? QChar() : code.at(0).toUpper();
    TClassErrorItem& item = c == QLatin1Char('W') ? Warnings() : Errors();
    item.Add(msg, item.Prefix);
}

// Upper-cases, drops foreign characters, then reduces repeated blanks and hyphens. The dropping
// must come before the reducing, because it can bring separators together: "анна-1-мария" first
// becomes "АННА--МАРИЯ", then "АННА-МАРИЯ". Applying it to its own result changes nothing, which
// ValidateNames uses as its character test.
QString TClassHumanBase::NormalizeNamePart(const QString& text)
{
    const QString upper = text.toUpper().trimmed();
    QString kept;
    kept.reserve(upper.size());
    for (QChar c : upper)
        if (isNameChar(c))
            kept.append(c);
    kept = collapse(kept, QStringLiteral("  "), QStringLiteral(" "));
    kept = collapse(kept, QStringLiteral("--"), QStringLiteral("-"));
    // Characters dropped at the edges may leave a blank there; trim again so
    // that a normalised name is its own normal form.
    kept = kept.trimmed();
    // A lone hyphen holds no name and counts as empty. A hyphen at the edge of a longer text
    // stays, and ValidateNames reports it.
    if (kept == QStringLiteral("-"))
        kept.clear();
    return kept;
}

// Groups the digits as 3-3-3 and 2, ignoring any separators in the input: "11223344595" becomes
// "112-233-445 95". Incomplete numbers are formatted as far as they go, so "12345" becomes
// "123-45". More than eleven digits give an empty text.
QString TClassHumanBase::FormatSnils(const QString& text)
{
    const QString d = digitsOf(text.toUpper());
    const int n = d.size();
    if (n <= 3)
        return d;
    if (n <= 6)
        return d.left(3) + kHyphen + d.mid(3);
    if (n <= 9)
        return d.left(3) + kHyphen + d.mid(3, 3) + kHyphen + d.mid(6);
    if (n <= 11)
        return d.left(3) + kHyphen + d.mid(3, 3) + kHyphen + d.mid(6, 3) + kBlank + d.mid(9);
    return QString();
}

// Weights the nine digits from 9 down to 1 and takes the sum modulo 101. For 112233445 the sum is
// 9+8+14+12+15+12+12+8+5 = 95, so the check number is 95. The input must contain digits only.
int TClassHumanBase::SnilsCheckNumber(const QString& nineDigits)
{
    int s = 0;
    for (int i = 0; i < 9 && i < nineDigits.size(); ++i)
        s += (9 - i) * (nineDigits.at(i).unicode() - '0');
    int check = s % 101;
    // The check number has two digits, so a remainder of 100 is written as 00.
    if (check == 100)
        check = 0;
    return check;
}

bool TClassHumanBase::CheckSnils(const QString& text)
{
    const QString d = digitsOf(text);
    // Eleven zeros would pass the sum, as 0 equals 00, and are therefore refused explicitly.
    if (d.size() != 11 || d == QStringLiteral("00000000000"))
        return false;
    return SnilsCheckNumber(d.left(9)) == d.mid(9).toInt();
}

// An empty SNILS is accepted, so the number is optional. As in the other validators, clearFirst
// false lets messages of several checks collect in one list.
bool TClassHumanBase::ValidateSnils(bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    if (FSnils.isEmpty() || CheckSnils(FSnils))
        return true;
    AddGroupCoded(QStringLiteral("[SS]."), QStringLiteral("C1"), QStringLiteral("Некорректный СНИЛС."));
    return false;
}

bool TClassHumanBase::ValidateSex(bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    if (FSex == 0 || FSex == 1)
        return true;
    AddGroupCoded(QStringLiteral("[SEX]."), QStringLiteral("C1"), QStringLiteral("Значение \"ПОЛ\"(м\\ж) некоректно."));
    return false;
}

// Reports at most one problem, the first that applies. A warning also gives false, so callers that
// tolerate warnings have to look at the lists.
bool TClassHumanBase::ValidateBirthDate(bool clearFirst, bool isWorking)
{
    if (clearFirst)
        ErrorList()->Clear();
    const QString group = QStringLiteral("[DR].");
    const int age = AgeYears();
    // The two special results come first; as plain numbers they would fall under the lower age
    // limit.
    if (age == -2) {
        AddGroupCoded(group, QStringLiteral("C1"), QStringLiteral("Некорректная дата рождения."));
        return false;
    }
    if (age == -1) {
        AddGroupCoded(group, QStringLiteral("C2"), QStringLiteral("Дата рождения указана будущим числом."));
        return false;
    }
    if (isWorking) {
        // The stricter limit is tested before the one of 80, or the warning would hide the
        // critical error. For a working person, 14 to 80 passes, 81 to 100 warns, and the rest is
        // critical.
        if (age > 100) {
            AddGroupCoded(group, QStringLiteral("C5"), QStringLiteral("Указан возраст работающего более 100 лет."));
            return false;
        }
        if (age <= 13) {
            AddGroupCoded(group, QStringLiteral("C6"), QStringLiteral("Указан возраст работающего меньше 14 лет."));
            return false;
        }
        if (age > 80) {
            AddGroupCoded(group, QStringLiteral("W2"), QStringLiteral("Указан возраст работающего более 80 лет."));
            return false;
        }
        return true;
    }
    // For others, 0 to 100 passes, 101 to 110 warns and anything above is critical.
    if (age > 110) {
        AddGroupCoded(group, QStringLiteral("C4"), QStringLiteral("Указан возраст более 110 лет."));
        return false;
    }
    if (age > 100) {
        AddGroupCoded(group, QStringLiteral("W1"), QStringLiteral("Указан возраст более 100 лет."));
        return false;
    }
    return true;
}

// Runs all the name checks in turn, so one call can report several problems. The options are
// bracketed words found anywhere in the text, in any case. [FAM_EMPTY] and [IM_EMPTY] turn a
// missing surname or first name into a warning, [OT_EMPTY] silences a missing patronymic,
// [FIO_SHORT] allows certain single letters with a warning, and [W_EMPTY] switches off the
// comparisons with the sex.
bool TClassHumanBase::ValidateNames(bool clearFirst, const QString& options)
{
    if (clearFirst)
        ErrorList()->Clear();
    // Counted after the optional clearing, so the result reflects only messages added by this
    // call, not older ones left in the list.
    const int errorsBefore = Errors().Count();
    const int warningsBefore = Warnings().Count();
    const QString opt = options.toUpper();
    const bool famEmpty = opt.contains(QStringLiteral("[FAM_EMPTY]"));
    const bool imEmpty = opt.contains(QStringLiteral("[IM_EMPTY]"));
    const bool otEmpty = opt.contains(QStringLiteral("[OT_EMPTY]"));
    const bool wEmpty = opt.contains(QStringLiteral("[W_EMPTY]"));
    const bool fioShort = opt.contains(QStringLiteral("[FIO_SHORT]"));
    const QString g = QStringLiteral("[FIO].");

    // The length is tested before the letter is read, so an empty part is simply not allowed.
    auto oneLetterAllowed = [&](const QString& part) {
        return fioShort && part.size() == 1 && OneLetterNames.contains(part.at(0).toUpper());
    };

    // 1. Characters.
    if (FSurname != NormalizeNamePart(FSurname) || FFirstName != NormalizeNamePart(FFirstName) ||
        FPatronymic != NormalizeNamePart(FPatronymic))
        AddGroupCoded(g, QStringLiteral("C1"), QStringLiteral("Фамилия, Имя или Отчество имеют некорректные символы."));

    // 2. Lengths of surname and first name.
    if (FSurname.isEmpty() && FFirstName.isEmpty()) {
        // Both missing gives this single message, whatever the options say; [FAM_EMPTY] and
        // [IM_EMPTY] only help when the other part is present.
        AddGroupCoded(g, QStringLiteral("C11"), QStringLiteral("Пустые фамилия и имя."));
    } else {
        if (FSurname.size() < 2) {
            if (FSurname.isEmpty() && famEmpty)
                AddGroupCoded(g, QStringLiteral("W9"), QStringLiteral("Отсутствует фамилия."));
            else if (oneLetterAllowed(FSurname))
                AddGroupCoded(g, QStringLiteral("W5"), QStringLiteral("Длина Фамилии один символ."));
            else
                AddGroupCoded(g, QStringLiteral("C2"), QStringLiteral("Недопустимая длина Фамилии."));
        }
        if (FFirstName.size() < 2) {
            if (FFirstName.isEmpty() && imEmpty)
                AddGroupCoded(g, QStringLiteral("W8"), QStringLiteral("Отсутствует имя."));
            else if (oneLetterAllowed(FFirstName))
                AddGroupCoded(g, QStringLiteral("W6"), QStringLiteral("Длина Имени один символ."));
            else
                AddGroupCoded(g, QStringLiteral("C3"), QStringLiteral("Недопустимая длина Имени."));
        }
    }

    // 3. One-letter patronymic (the last letter of the message is a Latin "a").
    if (FPatronymic.size() == 1) {
        // An empty patronymic is no matter of length; it is handled in step 5.
        if (oneLetterAllowed(FPatronymic))
            AddGroupCoded(g, QStringLiteral("W7"), QStringLiteral("Длина Отчества один символ."));
        else
            AddGroupCoded(g, QStringLiteral("C4"),
                          QStringLiteral("Недопустимая длина Отчеств") + QLatin1Char('a') + QLatin1Char('.'));
    }

    // 4. Hyphens at the edges.
    auto hyphenAtEdge = [](const QString& s) { return s.startsWith(kHyphen) || s.endsWith(kHyphen); };
    // Normalising keeps hyphens at the edges, so the character test in step 1 does not report
    // them.
    if (hyphenAtEdge(FSurname))
        AddGroupCoded(g, QStringLiteral("C5"), QStringLiteral("Нет буквы перед\\после дефиса в поле с Фамилией."));
    if (hyphenAtEdge(FFirstName))
        AddGroupCoded(g, QStringLiteral("C6"), QStringLiteral("Нет буквы перед\\после дефиса в поле с Именем."));
    if (!FPatronymic.isEmpty() && hyphenAtEdge(FPatronymic))
        AddGroupCoded(g, QStringLiteral("C7"), QStringLiteral("Нет буквы перед\\после дефиса в поле с Отчеством."));

    // 5. Patronymic against sex, or a missing patronymic.
    if (!FPatronymic.isEmpty()) {
        if (!wEmpty) {
            if (FSex == 0 && endsWithAny(FPatronymic, {"ИЧ"}))
                AddGroupCoded(g, QStringLiteral("C8"),
                              QStringLiteral("Выбран женский пол - отчество оканчивается \"ИЧ\"."));
            else if (FSex == 1 && endsWithAny(FPatronymic, {"НА", "КАЯ"}))
                AddGroupCoded(g, QStringLiteral("C9"),
                              QStringLiteral("Выбран мужской пол - отчество оканчивается \"НА\" или \"КАЯ\"."));
        }
    } else if (!otEmpty) {
        // Without a birth date the year counts as 0 and takes the warning branch. With one, 1959
        // still warns and 1960 is critical.
        const int year = BirthDateIsEmpty() ? 0 : FBirthDate->Year();
        if (year < 1960)
            AddGroupCoded(g, QStringLiteral("W1"), QStringLiteral("Отстутствует Отчество (ДР<1960г)."));
        else
            AddGroupCoded(g, QStringLiteral("C10"), QStringLiteral("Отстутствует Отчество (ДР>=1960г)."));
    }

    // 6. Surname against sex.
    if (!wEmpty) {
        // Surname endings only ever give a warning, unlike the patronymic endings above, which are
        // critical.
        if (FSex == 0 && endsWithAny(FSurname, {"ОВ", "ЕВ"}))
            AddGroupCoded(g, QStringLiteral("W2"),
                          QStringLiteral("Выбран женский пол - фамилия оканчивается \"ОВ\" или \"ЕВ\"."));
        else if (FSex == 1 && endsWithAny(FSurname, {"ВА", "НА", "АЯ"}))
            AddGroupCoded(g, QStringLiteral("W3"),
                          QStringLiteral("Выбран мужской пол - фамилия оканчивается \"ВА\", \"НА\" или \"АЯ\"."));
    }

    // 7. Several blanks or hyphens in one part.
    int count = countBlanksAndHyphens(FSurname);
    // The parts are judged one at a time, not added up: a hyphen in the surname and another in the
    // first name give no warning, two in the same part do. At most one message results.
    if (count < 2)
        count = countBlanksAndHyphens(FFirstName);
    if (count < 2)
        count = countBlanksAndHyphens(FPatronymic);
    if (count >= 2)
        AddGroupCoded(g, QStringLiteral("W4"), QStringLiteral("Имеется более одного пробела\\дефиса в поле с ФИО."));

    return Errors().Count() == errorsBefore && Warnings().Count() == warningsBefore;
}

// ---------------------------------------------------------------------------

TClassHumanBaseDB::TClassHumanBaseDB()
{
    SetVersion(QStringLiteral("TClassHumanBaseDB"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("12.01.2012\\04.06.2015"));
}

TClassHumanBaseDB::~TClassHumanBaseDB()
{
    delete FConnection;
}

void TClassHumanBaseDB::SetConnection(TComponent* component)
{
    // The connection object made by CreateFor belongs to this class, so the old one is deleted
    // before it is replaced. A null component just disconnects, and GetConnection then gives null.
    delete FConnection;
    FConnection = component ? TClassConnectionBase::CreateFor(component) : nullptr;
}

TComponent* TClassHumanBaseDB::GetConnection() const
{
    return FConnection ? FConnection->GetComponent() : nullptr;
}
