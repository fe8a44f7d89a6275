#pragma once
// Personal data of a person (surname, name, patronymic, sex, birth date,
// SNILS) and the rules that check it. Messages carry the groups "[FIO].",
// "[DR].", "[SEX]." and "[SS].".
#include "ClassBaseUnit.h"

#include <QDate>
#include <QString>

class TClassConnectionBase;
class TClassDate;
class TComponent;

class TClassHumanBase : public TClassBaseOne {
public:
    TClassHumanBase();
    ~TClassHumanBase() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;

    // ---- fields ----
    QString Snils() const { return FSnils; }
    QString Surname() const { return FSurname; }
    QString FirstName() const { return FFirstName; }
    QString Patronymic() const { return FPatronymic; }
    // With NormalizeInput the setters store the normalised text.
    void SetSnils(const QString& text);
    void SetSurname(const QString& text);
    void SetFirstName(const QString& text);
    void SetPatronymic(const QString& text);

    // 0 female, 1 male, -1 unset.
    int Sex() const { return FSex; }
    void SetSex(int value) { FSex = value; }

    // The birth date (owned); its year is used by the patronymic rule.
    TClassDate* BirthDate() const { return FBirthDate; }
    // Shortcuts: an invalid date empties it; an unparsable "dd.mm.yyyy" text
    // empties it and returns false.
    void SetBirthDate(const QDate& date);
    bool SetBirthDateText(const QString& text);
    QDate BirthDateValue() const;
    QString BirthDateText() const;
    bool BirthDateIsEmpty() const;

    // Letters that may form a one-letter name part.
    static const QString OneLetterNames;

    // ---- operations ----
    // -2 when the birth date is empty, -1 when it lies after today, else the
    // whole years of age (the birthday of the current year counts once reached).
    int AgeYears() const;
    // The same on a given day.
    static int AgeYearsAt(const QDate& birthDate, const QDate& today);

    bool ValidateNames(bool clearFirst, const QString& options);
    bool ValidateSex(bool clearFirst);
    bool ValidateSnils(bool clearFirst);
    bool ValidateBirthDate(bool clearFirst, bool isWorking);

    // Upper case, only blanks, hyphens and Cyrillic letters (Ё included),
    // no doubled blanks or hyphens, a lone hyphen becomes empty.
    static QString NormalizeNamePart(const QString& text);
    // Digits laid out as «XXX-XXX-XXX XX» as far as they go; more than 11 digits give "".
    static QString FormatSnils(const QString& text);
    // 11 digits, not all zero, with the right check number.
    static bool CheckSnils(const QString& text);
    // The check number of the first nine digits (0..99).
    static int SnilsCheckNumber(const QString& nineDigits);

protected:
    // Files "[group][code].[text]" into the critical or warning list by the code's first letter.
    void AddGroupCoded(const QString& group, const QString& code, const QString& text);

private:
    QString FSnils;
    QString FSurname;
    QString FFirstName;
    QString FPatronymic;
    int FSex = -1;
    TClassDate* FBirthDate;
};

// A person kept in the database: owns its connection.
class TClassHumanBaseDB : public TClassHumanBase {
public:
    TClassHumanBaseDB();
    ~TClassHumanBaseDB() override;

    // Frees the current connection and creates one for the component.
    virtual void SetConnection(TComponent* component);
    virtual TComponent* GetConnection() const;
    TClassConnectionBase* Connection() const { return FConnection; }

protected:
    TClassConnectionBase* FConnection = nullptr;
};
