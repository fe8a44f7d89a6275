// Person data: SNILS, name normalisation and the name, sex and birth-date rules.
#include "ClassDateUnit.h"
#include "ClassHumanBaseUnit.h"
#include "ScriptedServicesUnit.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// "[FIO].[C8].[...]" -> "C8"; the codes of a list joined by blanks.
QString codes(const QStringList& messages)
{
    // Takes C or W, an optional L and digits, followed by "]." The group prefix such as [FIO] or
    // [DR] doesn't fit and is skipped.
    static const QRegularExpression re(QStringLiteral("\\[([CW]L?\\d+)\\]\\."));
    QStringList r;
    for (const QString& m : messages) {
        const auto match = re.match(m);
        // A message without a code stays whole, so an unexpected text is visible in the failure
        // output instead of being lost.
        r << (match.hasMatch() ? match.captured(1) : m);
    }
    return r.join(QLatin1Char(' '));
}

// Positive days push the birth date later: yearsAgo(14, 1) turns 14 tomorrow and is 13 today.
QDate yearsAgo(int years, int days = 0)
{
    return QDate::currentDate().addYears(-years).addDays(days);
}
} // namespace

// Each test builds its own person, so none depends on another. Dates are fixed where "today" can
// be passed in and relative to the current date where the class reads the clock itself.
class TestHuman : public QObject {
    Q_OBJECT
private slots:
    // The first nine digits are weighted 9 down to 1 and summed; the last two must match the sum.
    // For 112233445 this is 9+8+14+12+15+12+12+8+5 = 95. Above 101 the remainder modulo 101
    // counts, and a result of 100 is written as 00.
    void checkSnils_data()
    {
        QTest::addColumn<QString>("snils");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sum 95") << "11223344595" << true;
        QTest::newRow("sum 95, wrong check") << "11223344596" << false;
        // Separators are ignored, so the check can be run on bare and on formatted numbers.
        QTest::newRow("formatted") << "112-233-445 95" << true;
        // The sum 0 would match the check number 00, so all zeros has to be refused by a rule of
        // its own.
        QTest::newRow("all zeros") << "00000000000" << false;
        QTest::newRow("10 digits") << "1122334459" << false;
        QTest::newRow("12 digits") << "112233445950" << false;
        QTest::newRow("empty") << "" << false;
        // 99 is the largest sum that serves directly as the check number; from 100 on the special
        // cases begin.
        QTest::newRow("sum 99") << "10058205299" << true;
        // 050234316 sums to 40+12+15+16+9+2+6 = 100, which doesn't fit in two digits and becomes
        // 00.
        QTest::newRow("sum 100 gives 00") << "05023431600" << true;
        QTest::newRow("sum 100 is not 100") << "05023431610" << false;
        QTest::newRow("sum 101 gives 00") << "01610339600" << true;
        QTest::newRow("sum 101 is not 01") << "01610339601" << false;
        // 150 - 101 = 49, the ordinary case of the remainder.
        QTest::newRow("sum 150 gives 49") << "13657120049" << true;
        // 201 - 101 = 100, so the rule that turns 100 into 00 must be applied after the remainder
        // is taken, not just to the raw sum.
        QTest::newRow("sum 201 gives 00") << "82098123300" << true;
        // 202 is twice 101 and leaves 0. Subtracting 101 just once would leave 101 instead, so
        // this row guards the full remainder.
        QTest::newRow("sum 202 gives 00") << "91370285800" << true;
        QTest::newRow("sum 202 is not 01") << "91370285801" << false;
    }
    void checkSnils()
    {
        QFETCH(QString, snils);
        QFETCH(bool, valid);
        QCOMPARE(TClassHumanBase::CheckSnils(snils), valid);
    }

    // Formatting also works on a number still being typed: a separator appears only once a digit
    // follows it, so 112 stays bare and 1122 becomes 112-2.
    void formatSnils_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3") << "112"
                           << "112";
        QTest::newRow("4") << "1122"
                           << "112-2";
        QTest::newRow("6") << "112233"
                           << "112-233";
        QTest::newRow("7") << "1122334"
                           << "112-233-4";
        QTest::newRow("10") << "1122334459"
                            << "112-233-445 9";
        QTest::newRow("11") << "11223344595"
                            << "112-233-445 95";
        // Existing separators are dropped and set anew, so wrongly placed ones are corrected and
        // formatting twice does no harm.
        QTest::newRow("reformat") << "112 233-445-95"
                                  << "112-233-445 95";
        // Too many digits give an empty text instead of a shortened number, which could pass for
        // someone else's.
        QTest::newRow("12") << "112233445951"
                            << "";
        QTest::newRow("no digits") << "абв"
                                   << "";
    }
    void formatSnils()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TClassHumanBase::FormatSnils(input), expected);
    }

    // Input is stored as given until SetNormalizeInput is on; from then on the setter formats the
    // number. The switch affects later calls, so the SNILS is set again after it.
    void setSnilsNormalises()
    {
        TClassHumanBase h;
        h.SetSnils(QStringLiteral("11223344595"));
        QCOMPARE(h.Snils(), QStringLiteral("11223344595"));
        h.SetNormalizeInput(true);
        h.SetSnils(QStringLiteral("11223344595"));
        QCOMPARE(h.Snils(), QStringLiteral("112-233-445 95"));
        // Validation accepts the formatted number, so it can follow the normalising setter
        // directly.
        QVERIFY(h.ValidateSnils(true));
        h.SetSnils(QStringLiteral("11223344596"));
        QVERIFY(!h.ValidateSnils(true));
        QCOMPARE(h.Errors().Messages, QStringList{QStringLiteral("[SS].[C1].[Некорректный СНИЛС.]")});
        // An empty SNILS counts as valid here, although CheckSnils refuses an empty string.
        // Whether the number is mandatory is left to the caller, as with a doctor. The call also
        // removes the error of the previous step.
        h.SetSnils(QString());
        QVERIFY(h.ValidateSnils(true));
        QVERIFY(h.Errors().IsEmpty());
    }

    // Besides upper case, the expected results show the order of the work: foreign characters go
    // first, then separators are collapsed and the edges trimmed. Trimming first would leave a
    // blank behind in "иван 1".
    void normalizeNamePart_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper, trim") << "  иванов  "
                                     << "ИВАНОВ";
        // Ё is kept as a letter of its own and isn't turned into Е.
        QTest::newRow("yo") << "ёлкин"
                            << "ЁЛКИН";
        QTest::newRow("doubled hyphen") << "петров--водкин"
                                        << "ПЕТРОВ-ВОДКИН";
        QTest::newRow("doubled blank") << "анна   мария"
                                       << "АННА МАРИЯ";
        // Latin letters and digits vanish entirely; the blank that stood between the two words
        // must go as well.
        QTest::newRow("latin and digits dropped") << "Smith Иван2"
                                                  << "ИВАН";
        // The apostrophe is removed only by normalising. A name set without it keeps the sign, as
        // the doctor test with О'НИЛ relies on.
        QTest::newRow("apostrophe dropped") << "о'нил"
                                            << "ОНИЛ";
        // A hyphen with no letter beside it isn't a name, so nothing remains.
        QTest::newRow("lone hyphen") << "-"
                                     << "";
        QTest::newRow("hyphen and blanks") << " - "
                                           << "";
        QTest::newRow("edge blank left by a dropped char") << "иван 1"
                                                           << "ИВАН";
    }
    void normalizeNamePart()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString r = TClassHumanBase::NormalizeNamePart(input);
        QCOMPARE(r, expected);
        // A normalised name passes the character rule.
        QCOMPARE(TClassHumanBase::NormalizeNamePart(r), r);
    }

    // The same setter is tried before and after the switch: names are stored as typed by default,
    // and cleaned only on request.
    void settersNormaliseOnlyWhenAsked()
    {
        TClassHumanBase h;
        h.SetSurname(QStringLiteral("иванов"));
        QCOMPARE(h.Surname(), QStringLiteral("иванов"));
        h.SetNormalizeInput(true);
        h.SetSurname(QStringLiteral("иванов 1"));
        h.SetFirstName(QStringLiteral(" пётр"));
        h.SetPatronymic(QStringLiteral("ильич"));
        QCOMPARE(h.Surname(), QStringLiteral("ИВАНОВ"));
        QCOMPARE(h.FirstName(), QStringLiteral("ПЁТР"));
        QCOMPARE(h.Patronymic(), QStringLiteral("ИЛЬИЧ"));
        // Sex and birth date are set so that the sex-dependent endings have something to agree
        // with: male goes with the patronymic ending in ИЧ.
        h.SetSex(1);
        h.SetBirthDate(QDate(1970, 1, 1));
        QVERIFY2(h.ValidateNames(true, QString()), qPrintable(h.ErrorList()->JoinAll()));
    }

    // The result is true just in the rows with neither errors nor warnings, so a lone warning
    // already makes ValidateNames return false. The codes are listed in the order of reporting,
    // and the options column loosens single rules.
    void validateNames_data()
    {
        QTest::addColumn<QString>("fam");
        QTest::addColumn<QString>("im");
        QTest::addColumn<QString>("ot");
        QTest::addColumn<int>("sex");
        QTest::addColumn<int>("birthYear"); // 0 = no birth date
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("warnings");
        // Options are bracketed words in one string and are matched without regard to case:
        // fio_short here and FIO_SHORT below both allow one-letter names.
        const QString app = QStringLiteral("[fam_empty][im_empty][ot_empty][fio_short]");
        // W_EMPTY switches off the checks of endings against sex, while other warnings such as W4
        // and W7 still come through.
        const QString doct = QStringLiteral("[W_EMPTY][FIO_SHORT]");
        QTest::newRow("sound") << "ИВАНОВ"
                               << "ИВАН"
                               << "ИВАНОВИЧ" << 1 << 1980 << "" << true << ""
                               << "";
        QTest::newRow("bad characters") << "иванов"
                                        << "ИВАН"
                                        << "ИВАНОВИЧ" << 1 << 1980 << "" << false << "C1"
                                        << "";
        // The endings of the patronymic give errors, those of the surname just warnings (W2, W3),
        // since surnames agree with sex less strictly.
        QTest::newRow("female, patronymic -ИЧ") << "ИВАНОВА"
                                                << "МАРИЯ"
                                                << "ИВАНОВИЧ" << 0 << 1980 << app << false << "C8"
                                                << "";
        QTest::newRow("male, patronymic -НА") << "ИВАНОВ"
                                              << "ИВАН"
                                              << "ИВАНОВНА" << 1 << 1980 << "" << false << "C9"
                                              << "";
        QTest::newRow("male, patronymic -КАЯ") << "ИВАНОВ"
                                               << "ИВАН"
                                               << "ЗАРЕЦКАЯ" << 1 << 1980 << "" << false << "C9"
                                               << "";
        // The surname ending contradicts the sex, but the patronymic fits, so the result is false
        // without any error.
        QTest::newRow("male, surname -ВА: warning only") << "ИВАНОВА"
                                                         << "ИВАН"
                                                         << "ИВАНОВИЧ" << 1 << 1980 << app << false << ""
                                                         << "W3";
        QTest::newRow("female, surname -ЕВ") << "ЛЕБЕДЕВ"
                                             << "АННА"
                                             << "ИВАНОВНА" << 0 << 1980 << "" << false << ""
                                             << "W2";
        // A feminine first name with a masculine surname and patronymic and sex 0 would break both
        // ending rules; with W_EMPTY it passes silently.
        QTest::newRow("W_EMPTY skips sex endings") << "ИВАНОВ"
                                                   << "МАРИЯ"
                                                   << "ИВАНОВИЧ" << 0 << 1980 << doct << true << ""
                                                   << "";
        // The limit lies between 1959 and 1960: a missing patronymic is a warning for those born
        // before 1960 and an error from that year on.
        QTest::newRow("no patronymic, 1959") << "ИВАНОВ"
                                             << "ИВАН"
                                             << "" << 1 << 1959 << "" << false << ""
                                             << "W1";
        QTest::newRow("no patronymic, 1960") << "ИВАНОВ"
                                             << "ИВАН"
                                             << "" << 1 << 1960 << "" << false << "C10"
                                             << "";
        // With no birth date the milder rule applies, so W1 and not C10.
        QTest::newRow("no patronymic, no birth date") << "ИВАНОВ"
                                                      << "ИВАН"
                                                      << "" << 1 << 0 << "" << false << ""
                                                      << "W1";
        // ot_empty silences the rule entirely, unlike fam_empty and im_empty below, which just
        // turn the error into a warning.
        QTest::newRow("no patronymic allowed") << "ИВАНОВ"
                                               << "ИВАН"
                                               << "" << 1 << 1990 << app << true << ""
                                               << "";
        // The option doesn't admit every single letter: О passes with W5, while Ж in the next row
        // stays the error C2.
        QTest::newRow("surname О, short allowed") << "О"
                                                  << "ИВАН"
                                                  << "ИВАНОВИЧ" << 1 << 1980 << app << false << ""
                                                  << "W5";
        QTest::newRow("surname Ж, short allowed") << "Ж"
                                                  << "ИВАН"
                                                  << "ИВАНОВИЧ" << 1 << 1980 << app << false << "C2"
                                                  << "";
        QTest::newRow("surname О, short not allowed") << "О"
                                                      << "ИВАН"
                                                      << "ИВАНОВИЧ" << 1 << 1980 << "" << false << "C2"
                                                      << "";
        QTest::newRow("no surname, allowed") << ""
                                             << "ИВАН"
                                             << "ИВАНОВИЧ" << 1 << 1980 << app << false << ""
                                             << "W9";
        // A missing surname without the option shares the code C2 with one that is too short;
        // there is no separate code for "empty".
        QTest::newRow("no surname") << ""
                                    << "ИВАН"
                                    << "ИВАНОВИЧ" << 1 << 1980 << "" << false << "C2"
                                    << "";
        QTest::newRow("no first name, allowed") << "ИВАНОВ"
                                                << ""
                                                << "ИВАНОВИЧ" << 1 << 1980 << app << false << ""
                                                << "W8";
        QTest::newRow("first name Я, short allowed") << "ИВАНОВ"
                                                     << "Я"
                                                     << "ИВАНОВИЧ" << 1 << 1980 << app << false << ""
                                                     << "W6";
        QTest::newRow("first name Б") << "ИВАНОВ"
                                      << "Б"
                                      << "ИВАНОВИЧ" << 1 << 1980 << app << false << "C3"
                                      << "";
        // Allowing either name to be empty doesn't allow both: C11 replaces the two warnings W9
        // and W8.
        QTest::newRow("no surname, no first name") << ""
                                                   << ""
                                                   << "ИВАНОВИЧ" << 1 << 1980 << app << false << "C11"
                                                   << "";
        // The patronymic follows the same pattern as the other parts: И with the option gives W7,
        // without it C4, and Б gives C4 in spite of the option.
        QTest::newRow("patronymic И, short allowed") << "ИВАНОВ"
                                                     << "ИВАН"
                                                     << "И" << 1 << 1980 << doct << false << ""
                                                     << "W7";
        QTest::newRow("patronymic И") << "ИВАНОВ"
                                      << "ИВАН"
                                      << "И" << 1 << 1980 << "" << false << "C4"
                                      << "";
        QTest::newRow("patronymic Б, short allowed") << "ИВАНОВ"
                                                     << "ИВАН"
                                                     << "Б" << 1 << 1980 << app << false << "C4"
                                                     << "";
        // A hyphen at the edge of a name is an error with its own code per field, C5 to C7. The
        // character rule C1 lets it pass, since hyphens are allowed inside names.
        QTest::newRow("hyphen before surname") << "-ИВАНОВ"
                                               << "ИВАН"
                                               << "ИВАНОВИЧ" << 1 << 1980 << "" << false << "C5"
                                               << "";
        QTest::newRow("hyphen after first name") << "ИВАНОВ"
                                                 << "ИВАН-"
                                                 << "ИВАНОВИЧ" << 1 << 1980 << "" << false << "C6"
                                                 << "";
        QTest::newRow("hyphen before patronymic") << "ИВАНОВ"
                                                  << "ИВАН"
                                                  << "-ИВАНОВИЧ" << 1 << 1980 << "" << false << "C7"
                                                  << "";
        QTest::newRow("two hyphens in surname") << "ИВАНОВ-ПЕТРОВ-СИДОРОВ"
                                                << "ИВАН"
                                                << "ИВАНОВИЧ" << 1 << 1980 << "" << false << ""
                                                << "W4";
        // Blanks and hyphens are counted together within one field: one of each makes two and
        // triggers W4.
        QTest::newRow("blank and hyphen in first name") << "ИВАНОВ"
                                                        << "АННА МАРИЯ-ЛУИЗА"
                                                        << "ИВАНОВНА" << 0 << 1980 << doct << false << ""
                                                        << "W4";
        // The count isn't carried across fields: one hyphen in the surname and one blank in the
        // first name are fine.
        QTest::newRow("one each, no warning") << "ПЕТРОВ-ВОДКИН"
                                              << "АННА МАРИЯ"
                                              << "ИВАНОВНА" << 0 << 1980 << doct << true << ""
                                              << "";
        // The checks don't stop at the first failure. Three fields fail for three reasons, and a
        // birth year of 1975 makes the missing patronymic an error.
        QTest::newRow("several at once") << "Ж"
                                         << "ИВАН-"
                                         << "" << 0 << 1975 << "" << false << "C2 C6 C10"
                                         << "";
    }
    void validateNames()
    {
        QFETCH(QString, fam);
        QFETCH(QString, im);
        QFETCH(QString, ot);
        QFETCH(int, sex);
        QFETCH(int, birthYear);
        QFETCH(QString, options);
        QFETCH(bool, result);
        QFETCH(QString, errors);
        QFETCH(QString, warnings);
        TClassHumanBase h;
        h.SetSurname(fam);
        h.SetFirstName(im);
        h.SetPatronymic(ot);
        h.SetSex(sex);
        // Year 0 leaves the person without a birth date, which is a case of its own for the
        // patronymic rule.
        if (birthYear)
            h.SetBirthDate(QDate(birthYear, 6, 15));
        QCOMPARE(h.ValidateNames(true, options), result);
        QCOMPARE(codes(h.Errors().Messages), errors);
        QCOMPARE(codes(h.Warnings().Messages), warnings);
        // codes() throws the prefix away, so the group is checked here separately for errors and
        // warnings alike.
        for (const QString& m : h.Errors().Messages + h.Warnings().Messages)
            QVERIFY2(m.startsWith(QStringLiteral("[FIO].[")), qPrintable(m));
    }

    // The texts of the name messages, byte for byte.
    void nameMessageTexts()
    {
        // Callers and users see these texts, so even one changed character fails the test. Clear
        // separates the three persons, so that no field of one leaks into the next.
        TClassHumanBase h;
        h.SetSurname(QStringLiteral("Ж"));
        h.SetFirstName(QStringLiteral("ИВАН"));
        h.SetPatronymic(QStringLiteral("Б"));
        h.SetSex(0);
        h.ValidateNames(true, QString());
        // The word ends in a Latin a, joined on separately because it looks just like the Cyrillic
        // letter. Typing the word in Cyrillic alone would make the comparison fail.
        QCOMPARE(h.Errors().Messages, (QStringList{QStringLiteral("[FIO].[C2].[Недопустимая длина Фамилии.]"),
                                                   QStringLiteral("[FIO].[C4].[Недопустимая длина Отчеств") +
                                                       QLatin1Char('a') + QStringLiteral(".]")}));
        h.Clear();
        h.SetSurname(QStringLiteral("ИВАНОВА"));
        h.SetFirstName(QStringLiteral("ИВАН"));
        h.SetPatronymic(QStringLiteral("ИВАНОВНА"));
        // One wrong sex produces an error for the patronymic and a warning for the surname; they
        // land in separate lists.
        h.SetSex(1);
        h.ValidateNames(true, QString());
        QCOMPARE(
            h.Errors().Messages,
            QStringList{QStringLiteral("[FIO].[C9].[Выбран мужской пол - отчество оканчивается \"НА\" или \"КАЯ\".]")});
        QCOMPARE(h.Warnings().Messages,
                 QStringList{QStringLiteral(
                     "[FIO].[W3].[Выбран мужской пол - фамилия оканчивается \"ВА\", \"НА\" или \"АЯ\".]")});
        h.Clear();
        h.SetSurname(QStringLiteral("ИВАНОВ ПЕТРОВ СИДОРОВ"));
        h.SetFirstName(QStringLiteral("ИВАН"));
        // Born in 1950, so the missing patronymic is W1. Two blanks in the surname add W4, and
        // after Clear the sex is unset, so no ending rule joins in.
        h.SetBirthDate(QDate(1950, 1, 1));
        h.ValidateNames(true, QString());
        QCOMPARE(h.Warnings().Messages,
                 (QStringList{QStringLiteral("[FIO].[W1].[Отстутствует Отчество (ДР<1960г).]"),
                              QStringLiteral("[FIO].[W4].[Имеется более одного пробела\\дефиса в поле с ФИО.]")}));
    }

    // clearFirst = false keeps earlier messages; the result looks only at new ones.
    void validateNamesKeepsEarlierMessages()
    {
        // An error already in the list must neither be lost nor spoil the outcome: the sex check
        // leaves one error, the names are sound, and so the call returns true while the count
        // stays at 1. Judging by "list is empty" would return false here.
        TClassHumanBase h;
        h.SetSurname(QStringLiteral("ИВАНОВ"));
        h.SetFirstName(QStringLiteral("ИВАН"));
        h.SetPatronymic(QStringLiteral("ИВАНОВИЧ"));
        h.SetSex(-1);
        QVERIFY(!h.ValidateSex(true));
        QVERIFY(h.ValidateNames(false, QString()));
        QCOMPARE(h.Errors().Count(), 1);
    }

    // Unset is -1, so 0 can't be read as "no value": it means female.
    void validateSex_data()
    {
        QTest::addColumn<int>("sex");
        QTest::addColumn<bool>("valid");
        QTest::newRow("unset") << -1 << false;
        QTest::newRow("female") << 0 << true;
        QTest::newRow("male") << 1 << true;
        QTest::newRow("other") << 2 << false;
    }
    void validateSex()
    {
        QFETCH(int, sex);
        QFETCH(bool, valid);
        TClassHumanBase h;
        h.SetSex(sex);
        QCOMPARE(h.ValidateSex(true), valid);
        // Comparing with an empty list in the valid rows makes sure that a passing check leaves no
        // message behind.
        QCOMPARE(h.Errors().Messages,
                 valid ? QStringList()
                       : QStringList{QStringLiteral("[SEX].[C1].[Значение \"ПОЛ\"(м\\ж) некоректно.]")});
    }

    // Age counts completed calendar years. Two negative values are set apart: -1 for a birth date
    // after today and -2 for none at all, so callers must test for them before comparing with a
    // lower limit.
    void calendarAge_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        QTest::newRow("18th birthday") << QDate(2000, 3, 10) << QDate(2018, 3, 10) << 18;
        QTest::newRow("day before") << QDate(2000, 3, 10) << QDate(2018, 3, 9) << 17;
        QTest::newRow("month before") << QDate(2000, 3, 10) << QDate(2018, 2, 28) << 17;
        QTest::newRow("100th birthday") << QDate(1918, 1, 1) << QDate(2018, 1, 1) << 100;
        // Someone born on 29 February completes the year on 1 March when the year has no such day;
        // on 28 February 2018 the age is still 17.
        QTest::newRow("29 Feb, 28 Feb") << QDate(2000, 2, 29) << QDate(2018, 2, 28) << 17;
        QTest::newRow("29 Feb, 1 Mar") << QDate(2000, 2, 29) << QDate(2018, 3, 1) << 18;
        QTest::newRow("born today") << QDate(2018, 3, 10) << QDate(2018, 3, 10) << 0;
        QTest::newRow("future") << QDate(2018, 3, 11) << QDate(2018, 3, 10) << -1;
        QTest::newRow("empty") << QDate() << QDate(2018, 3, 10) << -2;
    }
    void calendarAge()
    {
        QFETCH(QDate, birth);
        QFETCH(QDate, today);
        QFETCH(int, age);
        // Today is passed in, which keeps these rows independent of the day on which the tests
        // run.
        QCOMPARE(TClassHumanBase::AgeYearsAt(birth, today), age);
    }

    void ageYearsToday()
    {
        TClassHumanBase h;
        // A new person has no birth date and so starts at -2.
        QCOMPARE(h.AgeYears(), -2);
        h.SetBirthDate(yearsAgo(18));
        QCOMPARE(h.AgeYears(), 18);
        // The 18th birthday is tomorrow, so the year isn't complete.
        h.SetBirthDate(yearsAgo(18, 1));
        QCOMPARE(h.AgeYears(), 17);
        h.SetBirthDate(QDate::currentDate().addDays(1));
        QCOMPARE(h.AgeYears(), -1);
    }

    // The flag picks one of two scales. In general, 0 to 100 passes, 101 to 110 warns (W1) and
    // more is the error C4. For working people, under 14 is C6, 14 to 80 passes, 81 to 100 warns
    // (W2) and more is C5. A warning makes the result false here too.
    void validateBirthDate_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("warnings");
        QTest::newRow("empty") << QDate() << false << false << "C1"
                               << "";
        QTest::newRow("empty, working") << QDate() << true << false << "C1"
                                        << "";
        QTest::newRow("tomorrow") << QDate::currentDate().addDays(1) << false << false << "C2"
                                  << "";
        QTest::newRow("born today") << QDate::currentDate() << false << true << ""
                                    << "";
        QTest::newRow("100") << yearsAgo(100) << false << true << ""
                             << "";
        QTest::newRow("101") << yearsAgo(101) << false << false << ""
                             << "W1";
        QTest::newRow("110") << yearsAgo(110) << false << false << ""
                             << "W1";
        QTest::newRow("111") << yearsAgo(111) << false << false << "C4"
                             << "";
        // Still 110 today, so this is the last day of the warning range and not yet C4.
        QTest::newRow("111 tomorrow") << yearsAgo(111, 1) << false << false << ""
                                      << "W1";
        QTest::newRow("working 13") << yearsAgo(13) << true << false << "C6"
                                    << "";
        QTest::newRow("working 14 tomorrow") << yearsAgo(14, 1) << true << false << "C6"
                                             << "";
        QTest::newRow("working 14") << yearsAgo(14) << true << true << ""
                                    << "";
        QTest::newRow("working 80") << yearsAgo(80) << true << true << ""
                                    << "";
        QTest::newRow("working 81") << yearsAgo(81) << true << false << ""
                                    << "W2";
        QTest::newRow("working 100") << yearsAgo(100) << true << false << ""
                                     << "W2";
        // The working scale replaces the general one: 101 is an error here, where the general
        // scale just warns with W1.
        QTest::newRow("working 101") << yearsAgo(101) << true << false << "C5"
                                     << "";
        // A future date gives C2 alone. Its age of -1 is below 14 too, but the age limit isn't
        // reported on top.
        QTest::newRow("working, tomorrow") << QDate::currentDate().addDays(1) << true << false << "C2"
                                           << "";
    }
    void validateBirthDate()
    {
        QFETCH(QDate, birth);
        QFETCH(bool, working);
        QFETCH(bool, result);
        QFETCH(QString, errors);
        QFETCH(QString, warnings);
        TClassHumanBase h;
        h.SetBirthDate(birth);
        QCOMPARE(h.ValidateBirthDate(true, working), result);
        // Errors and warnings are compared apart, so a message that changed sides would be noticed
        // although the result stays false.
        QCOMPARE(codes(h.Errors().Messages), errors);
        QCOMPARE(codes(h.Warnings().Messages), warnings);
    }

    void birthDateMessageTexts()
    {
        TClassHumanBase h;
        h.ValidateBirthDate(true, false);
        QCOMPARE(h.Errors().Messages, QStringList{QStringLiteral("[DR].[C1].[Некорректная дата рождения.]")});
        // The same person is used again without Clear; passing true as first argument starts the
        // lists afresh, so one message remains after each call.
        h.SetBirthDate(yearsAgo(85));
        h.ValidateBirthDate(true, true);
        QCOMPARE(h.Warnings().Messages,
                 QStringList{QStringLiteral("[DR].[W2].[Указан возраст работающего более 80 лет.]")});
        h.SetBirthDate(yearsAgo(10));
        h.ValidateBirthDate(true, true);
        QCOMPARE(h.Errors().Messages,
                 QStringList{QStringLiteral("[DR].[C6].[Указан возраст работающего меньше 14 лет.]")});
    }

    void birthDateText()
    {
        TClassHumanBase h;
        QVERIFY(h.SetBirthDateText(QStringLiteral("05.03.1985")));
        QCOMPARE(h.BirthDateValue(), QDate(1985, 3, 5));
        QCOMPARE(h.BirthDateText(), QStringLiteral("05.03.1985"));
        QCOMPARE(h.BirthDate()->Year(), 1985);
        // A refused text doesn't keep the earlier date: it empties the field, and the age falls
        // back to -2.
        QVERIFY(!h.SetBirthDateText(QStringLiteral("31.02.1985")));
        QVERIFY(h.BirthDateIsEmpty());
        QCOMPARE(h.AgeYears(), -2);
    }

    void clearAndAssign()
    {
        TClassHumanBase a;
        a.SetSnils(QStringLiteral("11223344595"));
        a.SetSurname(QStringLiteral("ИВАНОВ"));
        a.SetFirstName(QStringLiteral("ИВАН"));
        a.SetPatronymic(QStringLiteral("ИВАНОВИЧ"));
        a.SetSex(1);
        a.SetBirthDate(QDate(1980, 1, 2));
        // The sex is valid, so this check adds no error before the copy is made.
        a.ValidateSex(true);
        TClassHumanBase b;
        b.Assign(&a);
        QCOMPARE(b.Snils(), a.Snils());
        QCOMPARE(b.Surname(), a.Surname());
        QCOMPARE(b.Patronymic(), a.Patronymic());
        QCOMPARE(b.Sex(), 1);
        QCOMPARE(b.BirthDateValue(), QDate(1980, 1, 2));
        // Clearing the source after the copy shows that the birth date isn't shared: b must still
        // hold 2 January 1980 at the end.
        a.Clear();
        QVERIFY(a.Snils().isEmpty() && a.Surname().isEmpty() && a.FirstName().isEmpty() && a.Patronymic().isEmpty());
        // Clear returns the sex to -1, the unset value, since 0 would turn the empty person into a
        // woman.
        QCOMPARE(a.Sex(), -1);
        QVERIFY(a.BirthDateIsEmpty());
        QCOMPARE(b.BirthDateValue(), QDate(1980, 1, 2));
    }
};

QTEST_GUILESS_MAIN(TestHuman)
#include "tst_human.moc"
