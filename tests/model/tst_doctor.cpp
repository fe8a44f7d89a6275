// Sector doctors: validation, display text, statements and the round trip
// through `ma_doct`.
#include "ClassLpuUnit.h"
#include "ClassMADoctorUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// Reduces messages to their codes so that rows stay short: "[DR].[CL1].[...]" becomes CL1, because
// "DR" doesn't fit the pattern. A message without a code is kept whole, which makes it show up in
// a failed comparison. An empty list gives an empty string.
QString codes(const QStringList& messages)
{
    static const QRegularExpression re(QStringLiteral("\\[([CW]L?\\d+|CMN)\\]\\."));
    QStringList r;
    for (const QString& m : messages) {
        const auto match = re.match(m);
        r << (match.hasMatch() ? match.captured(1) : m);
    }
    return r.join(QLatin1Char(' '));
}

// Positive days move the birth date later, so yearsAgo(18, 1) is someone who turns 18 tomorrow and
// is still 17 today. Dates relative to today keep the age rows valid whenever the tests run.
QDate yearsAgo(int years, int days = 0)
{
    return QDate::currentDate().addYears(-years).addDays(days);
}

// A complete doctor of institution 5, without the database.
void fill(TClassMADoctor& d)
{
    // The institution number is held as padded text, while the table and the statement parameters
    // use the integer 5.
    d.Institution()->Npp = QStringLiteral("005");
    d.SetSnils(QStringLiteral("11223344595"));
    d.SetSurname(QStringLiteral("ПЕТРОВА"));
    d.SetFirstName(QStringLiteral("АННА"));
    d.SetPatronymic(QStringLiteral("ВИКТОРОВНА"));
    d.SetBirthDate(yearsAgo(40));
    // An unset qualification is -1 and fails validation, so a complete doctor needs this line.
    d.Qualification = 1;
}

// Values and parameter names are parallel lists matched by position. :name appears twice in the
// statement but is listed once, so the full and the short name are the same.
bool addLpu(TTestDatabase& db, int npp, const QString& name)
{
    return db.Exec(QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,nameshort,fomc,okato,ogrn,master) "
                                  "values (:npp,0,0,:name,:name,'1','58401000000','1026000000001',1)"),
                   {npp, name}, {QStringLiteral("npp"), QStringLiteral("name")});
}

// The patronymic is a QVariant so that a test can store a real NULL. First name, birth date and
// qualification are fixed, and loadByKey compares against them.
bool addDoctor(TTestDatabase& db, int npp, const QString& ss, const QString& fam, const QVariant& ot)
{
    return db.Exec(QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) "
                                  "values (:npp,:ss,:fam,'АННА',:ot,:dr,1,current_timestamp)"),
                   {npp, ss, fam, ot, QDate(1975, 4, 12)},
                   {QStringLiteral("npp"), QStringLiteral("ss"), QStringLiteral("fam"), QStringLiteral("ot"),
                    QStringLiteral("dr")});
}
} // namespace

// The first group of tests works on the object alone; the later ones each build their own
// database, so no rows carry over between tests or data rows.
class TestDoctor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and data row. As cleanup has already released
    // the old service, two of them never exist at the same time.
    void init() { FDialogs.reset(new TScriptedDialogService); }
    void cleanup() { FDialogs.reset(); }

    // Each row changes one thing in an otherwise sound doctor. The expected codes are joined by
    // blanks in the order in which the messages are reported, so reordering the checks in Validate
    // would break rows with two codes.
    void validate_data()
    {
        QTest::addColumn<QString>("snils");
        QTest::addColumn<QString>("fam");
        QTest::addColumn<QString>("ot");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<int>("kval");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("warnings");
        // At 40 the doctor is born after 1960 and is well inside the age limits, so neither rule
        // disturbs rows about something else.
        const QDate adult = yearsAgo(40);
        QTest::newRow("sound") << "11223344595"
                               << "ПЕТРОВА"
                               << "ВИКТОРОВНА" << adult << 1 << true << ""
                               << "";
        QTest::newRow("paramedic") << "11223344595"
                                   << "ПЕТРОВА"
                                   << "ВИКТОРОВНА" << adult << 2 << true << ""
                                   << "";
        // A missing mandatory field yields CMN alone. The rows below show the same for SNILS,
        // surname and birth date: the detailed rules add no message of their own when a field is
        // absent.
        QTest::newRow("no qualification") << "11223344595"
                                          << "ПЕТРОВА"
                                          << "ВИКТОРОВНА" << adult << -1 << false << "CMN"
                                          << "";
        QTest::newRow("no SNILS") << ""
                                  << "ПЕТРОВА"
                                  << "ВИКТОРОВНА" << adult << 1 << false << "CMN"
                                  << "";
        QTest::newRow("no surname") << "11223344595"
                                    << ""
                                    << "ВИКТОРОВНА" << adult << 1 << false << "CMN"
                                    << "";
        QTest::newRow("no birth date") << "11223344595"
                                       << "ПЕТРОВА"
                                       << "ВИКТОРОВНА" << QDate() << 1 << false << "CMN"
                                       << "";
        // The digits 112233445 give the weighted sum 95, so the check number 96 is wrong.
        QTest::newRow("bad SNILS") << "11223344596"
                                   << "ПЕТРОВА"
                                   << "ВИКТОРОВНА" << adult << 1 << false << "C1"
                                   << "";
        QTest::newRow("17 years") << "11223344595"
                                  << "ПЕТРОВА"
                                  << "ВИКТОРОВНА" << yearsAgo(17) << 1 << false << "CL1"
                                  << "";
        QTest::newRow("18th birthday today") << "11223344595"
                                             << "ПЕТРОВА"
                                             << "ВИКТОРОВНА" << yearsAgo(18) << 1 << true << ""
                                             << "";
        // One day short of 18 is refused while the birthday itself passes, so age counts completed
        // years.
        QTest::newRow("18th birthday tomorrow") << "11223344595"
                                                << "ПЕТРОВА"
                                                << "ВИКТОРОВНА" << yearsAgo(18, 1) << 1 << false << "CL1"
                                                << "";
        // Thirteen breaks two limits, the general working age of 14 (C6) and the doctor's own of
        // 18 (CL1), and both are reported.
        QTest::newRow("13 years") << "11223344595"
                                  << "ПЕТРОВА"
                                  << "ВИКТОРОВНА" << yearsAgo(13) << 1 << false << "C6 CL1"
                                  << "";
        // A warning doesn't fail the doctor. ValidateBirthDate returns false for W2 when called
        // directly, so Validate can't simply pass on the results of the single checks.
        QTest::newRow("85 years: warning passes") << "11223344595"
                                                  << "ПЕТРОВА"
                                                  << "ВИКТОРОВНА" << yearsAgo(85) << 1 << true << ""
                                                  << "W2";
        // Above 100 the error replaces the warning: C5 appears without W2.
        QTest::newRow("101 years") << "11223344595"
                                   << "ПЕТРОВА"
                                   << "ВИКТОРОВНА" << yearsAgo(101) << 1 << false << "C5"
                                   << "";
        // A date in the future breaks the date rule and the adult rule, but doesn't add the
        // under-14 message C6.
        QTest::newRow("future birth date") << "11223344595"
                                           << "ПЕТРОВА"
                                           << "ВИКТОРОВНА" << QDate::currentDate().addDays(3) << 1 << false << "C2 CL1"
                                           << "";
        // A single vowel as patronymic is a warning here, so the short-name allowance is in force
        // for doctors.
        QTest::newRow("one-letter patronymic: warning passes") << "11223344595"
                                                               << "ПЕТРОВА"
                                                               << "Ю" << adult << 1 << true << ""
                                                               << "W7";
        QTest::newRow("no patronymic, born after 1960") << "11223344595"
                                                        << "ПЕТРОВА"
                                                        << "" << adult << 1 << false << "C10"
                                                        << "";
        // This C1 is the name rule for lower-case letters, not the SNILS one above: codes() drops
        // the group prefix, so the two look alike in this table.
        QTest::newRow("bad characters") << "11223344595"
                                        << "Петрова"
                                        << "ВИКТОРОВНА" << adult << 1 << false << "C1"
                                        << "";
    }
    void validate()
    {
        QFETCH(QString, snils);
        QFETCH(QString, fam);
        QFETCH(QString, ot);
        QFETCH(QDate, birth);
        QFETCH(int, kval);
        QFETCH(bool, result);
        QFETCH(QString, errors);
        QFETCH(QString, warnings);
        TClassMADoctor d;
        // The complete doctor is laid down first and then overwritten by the row, which leaves the
        // institution and the first name sound throughout.
        fill(d);
        d.SetSnils(snils);
        d.SetSurname(fam);
        d.SetPatronymic(ot);
        d.SetBirthDate(birth);
        d.Qualification = kval;
        // Validate has to run before the lists are read, as it is the call that fills them.
        QCOMPARE(d.Validate(), result);
        QCOMPARE(codes(d.Errors().Messages), errors);
        QCOMPARE(codes(d.Warnings().Messages), warnings);
    }

    void validateMessageTexts()
    {
        TClassMADoctor d;
        // An untouched doctor gets one collective message for all mandatory fields, not one per
        // field.
        QVERIFY(!d.Validate());
        QCOMPARE(d.Errors().Messages,
                 QStringList{QStringLiteral("[CMN].[Не заполнены обязательные поля: ЛПУ, ФИО, ДР, квалиф-я.]")});
        fill(d);
        // Sixteen lies between the limits of 14 and 18, so the doctor's own rule is the only one
        // to speak.
        d.SetBirthDate(yearsAgo(16));
        QVERIFY(!d.Validate());
        QCOMPARE(d.Errors().Messages, QStringList{QStringLiteral("[DR].[CL1].[Указан возраст врача <18 лет.]")});
        // Validate starts afresh.
        d.SetBirthDate(yearsAgo(30));
        QVERIFY(d.Validate());
        QVERIFY(d.Errors().IsEmpty() && d.Warnings().IsEmpty());
    }

    void displayText()
    {
        TClassMADoctor d;
        QCOMPARE(d.DisplayText(), QString());
        fill(d);
        QCOMPARE(d.DisplayText(), QStringLiteral("ПЕТРОВА А В [11223344595]."));
        // Without a patronymic its initial and the blank before it both vanish, so no double blank
        // is left before the bracket.
        d.SetPatronymic(QString());
        QCOMPARE(d.DisplayText(), QStringLiteral("ПЕТРОВА А [11223344595]."));
    }

    void buildSql()
    {
        TClassMADoctor d;
        // An empty doctor yields no statement at all, so an empty string means "nothing to run".
        QCOMPARE(d.BuildSql(QStringLiteral("INSERT")), QString());
        fill(d);
        // The statement kind is matched without regard to case: lower case works here and upper
        // case in insertAndUpdate.
        QCOMPARE(d.BuildSql(QStringLiteral("insert")),
                 QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) values "
                                "(:lpunpp,:ss,:fam,:im,:ot,:dr,:kval,current_timestamp)"));
        // UPDATE and DELETE need the key of an existing row. Until MarkStored records it, they
        // give an empty string even for a complete doctor.
        QCOMPARE(d.BuildSql(QStringLiteral("UPDATE")), QString());
        QCOMPARE(d.BuildSql(QStringLiteral("DELETE")), QString());
        QVERIFY(d.MarkStored());
        QCOMPARE(d.StoredSnils, QStringLiteral("11223344595"));
        const QString update = d.BuildSql(QStringLiteral("update"));
        QVERIFY(update.startsWith(QStringLiteral("update ma_doct set ")));
        // The SNILS must travel as a bound parameter; finding its digits in the text would mean
        // that a value was pasted into the SQL.
        QVERIFY2(!update.contains(QStringLiteral("11223344595")), qPrintable(update));
        QVERIFY(update.contains(QStringLiteral("dateoper=current_timestamp")));

        QStringList names;
        QVariantList values;
        d.SqlParams(QStringLiteral("UPDATE"), names, values);
        QCOMPARE(names.size(), values.size());
        // The padded "005" is bound as the number 5, matching the integer key used by the insert
        // helpers.
        QCOMPARE(values.at(names.indexOf(QStringLiteral("lpunpp"))), QVariant(5));
        QCOMPARE(values.at(names.indexOf(QStringLiteral("ss"))).toString(), QStringLiteral("11223344595"));
        QCOMPARE(values.at(names.indexOf(QStringLiteral("dr"))).toDate(), yearsAgo(40));
        QCOMPARE(values.at(names.indexOf(QStringLiteral("kval"))).toInt(), 1);
        // Every parameter of the statement gets a value.
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral(":(\\w+)")).globalMatch(update);
        while (it.hasNext()) {
            const QString n = it.next().captured(1);
            QVERIFY2(names.contains(n), qPrintable(n));
        }
    }

    // ---- through the database ----

    void loadByKey()
    {
        // The institution row is needed as well as the doctor row, since loading by key fails when
        // the directory lacks the institution.
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addLpu(db, 5, QStringLiteral("ГБУЗ ПОЛИКЛИНИКА")), qPrintable(db.Error()));
        QVERIFY2(addDoctor(db, 5, QStringLiteral("11223344595"), QStringLiteral("ПЕТРОВА"), QVariant()),
                 qPrintable(db.Error()));
        TClassMADoctor d;
        d.SetConnection(db.Database());
        QVERIFY2(d.LoadByKey(5, QStringLiteral("11223344595")), qPrintable(d.Errors().JoinMessages()));
        QCOMPARE(d.Institution()->Npp, QStringLiteral("005"));
        // The name comes from the directory table, so the load fills the institution too and not
        // just the doctor's own columns.
        QCOMPARE(d.Institution()->Name, QStringLiteral("ГБУЗ ПОЛИКЛИНИКА"));
        QCOMPARE(d.Surname(), QStringLiteral("ПЕТРОВА"));
        QCOMPARE(d.FirstName(), QStringLiteral("АННА"));
        // A NULL patronymic is read back as an empty string, and the display text then leaves out
        // its initial.
        QCOMPARE(d.Patronymic(), QString());
        QCOMPARE(d.BirthDateValue(), QDate(1975, 4, 12));
        QCOMPARE(d.Qualification, 1);
        QCOMPARE(d.DisplayText(), QStringLiteral("ПЕТРОВА А [11223344595]."));
    }

    // Each key fails for a different reason. The pair of institution and SNILS identifies a
    // doctor, so 7 with a known SNILS finds nothing, and the SNILS must be the bare 11 digits:
    // both a shorter and a formatted one are refused.
    void loadFailures_data()
    {
        QTest::addColumn<int>("lpunpp");
        QTest::addColumn<QString>("snils");
        QTest::newRow("no row") << 5 << "05023431600";
        QTest::newRow("other institution") << 7 << "11223344595";
        QTest::newRow("10 characters") << 5 << "1122334459";
        QTest::newRow("formatted") << 5 << "112-233-445 95";
        QTest::newRow("institution missing from the directory") << 9 << "11223344595";
    }
    void loadFailures()
    {
        QFETCH(int, lpunpp);
        QFETCH(QString, snils);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addLpu(db, 5, QStringLiteral("ГБУЗ ПОЛИКЛИНИКА")), qPrintable(db.Error()));
        QVERIFY2(addLpu(db, 7, QStringLiteral("ГБУЗ БОЛЬНИЦА")), qPrintable(db.Error()));
        QVERIFY(addDoctor(db, 5, QStringLiteral("11223344595"), QStringLiteral("ПЕТРОВА"), QStringLiteral("ИВАНОВНА")));
        // A doctor row whose institution is not in the directory.
        QVERIFY(
            addDoctor(db, 9, QStringLiteral("11223344595"), QStringLiteral("СИДОРОВА"), QStringLiteral("ИВАНОВНА")));
        TClassMADoctor d;
        d.SetConnection(db.Database());
        // The object starts out full so that the checks below prove that a failed load empties it,
        // rather than leaving the previous doctor in place.
        fill(d);
        QVERIFY(!d.LoadByKey(lpunpp, snils));
        QCOMPARE(d.Errors().Messages, QStringList{QStringLiteral("Не загружены данные TClassMADoctor.")});
        QVERIFY(d.Surname().isEmpty());
        QVERIFY(d.IsEmpty());
        // The unset value is -1 and not 0, the same state that Validate reports as missing.
        QCOMPARE(d.Qualification, -1);
    }

    // Values go in as bound parameters: a quote in a name is stored as typed.
    void insertAndUpdate()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addLpu(db, 5, QStringLiteral("ГБУЗ ПОЛИКЛИНИКА")), qPrintable(db.Error()));
        TClassMADoctor d;
        d.SetConnection(db.Database());
        fill(d);
        d.SetSurname(QStringLiteral("О'НИЛ"));
        QVERIFY2(d.ExecuteSql(QStringLiteral("INSERT")), qPrintable(d.Errors().JoinMessages()));
        QVERIFY(d.Connection()->Commit());

        // A second object reads the row back, so the comparisons see what the table holds and not
        // what d still has in memory.
        TClassMADoctor e;
        e.SetConnection(db.Database());
        QVERIFY2(e.LoadByKey(5, QStringLiteral("11223344595")), qPrintable(e.Errors().JoinMessages()));
        QCOMPARE(e.Surname(), QStringLiteral("О'НИЛ"));
        QCOMPARE(e.Patronymic(), QStringLiteral("ВИКТОРОВНА"));
        QCOMPARE(e.BirthDateValue(), yearsAgo(40));

        // A new SNILS: the row is found by the stored one.
        QVERIFY(e.MarkStored());
        e.SetSnils(QStringLiteral("05023431600"));
        e.SetFirstName(QStringLiteral("ЮЛИЯ"));
        e.Qualification = 2;
        QVERIFY2(e.ExecuteSql(QStringLiteral("UPDATE")), qPrintable(e.Errors().JoinMessages()));
        QVERIFY(e.Connection()->Commit());
        auto* c = db.Connection();
        // Still one row: the changed SNILS altered the existing doctor and didn't add a second.
        QCOMPARE(c->QueryValue(QStringLiteral("select count(*) from ma_doct")).toInt(), 1);
        // The old key must find nothing and the new one the changed row, which shows that the key
        // column itself was updated.
        QVERIFY(!d.LoadByKey(5, QStringLiteral("11223344595")));
        QVERIFY(d.LoadByKey(5, QStringLiteral("05023431600")));
        QCOMPARE(d.FirstName(), QStringLiteral("ЮЛИЯ"));
        QCOMPARE(d.Qualification, 2);
        // The insert statement sets only dateins; dateoper is filled by the update.
        QVERIFY(!c->QueryValue(QStringLiteral("select dateoper from ma_doct")).isNull());
    }

private:
    // Owned for the length of one test run: filled in init, released in cleanup.
    std::unique_ptr<TScriptedDialogService> FDialogs;
};

QTEST_GUILESS_MAIN(TestDoctor)
#include "tst_doctor.moc"
