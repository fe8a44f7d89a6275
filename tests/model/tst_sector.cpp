// Sectors: validation by type and age category, display texts, GUIDs, the
// statements and the loads through `ma_sector`.
#include "ClassCFStringUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassMADoctorUnit.h"
#include "ClassSectorItemUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ClassSectorUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// The fixture's main GUID: fill() gives it to the sector in memory and addRows() stores it as the
// key of the first row, so the two describe the same sector. guids_data() derives refused forms
// from it by lowering its case and by cutting 36 characters from inside the braces, so it needs
// hex letters and the 38-character braced form. loadFailures() repeats its digits literally;
// change them together.
const QString kGuid = QStringLiteral("{0F3A6B1C-2D4E-4F5A-9B8C-7D6E5F4A3B2C}");
const QString kGuid2 = QStringLiteral("{A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D}");

// Shortens messages such as "[C1].[...]" to their codes, joined by spaces in the order they were
// reported, so "C1 C5" and "C5 C1" differ. A message without the prefix is kept whole, which makes
// an unexpected text show up in the comparison instead of disappearing. An empty list gives an
// empty string, the "no errors" value of the data rows.
QString codes(const QStringList& messages)
{
    static const QRegularExpression re(QStringLiteral("^\\[(C\\d+)\\]\\."));
    QStringList r;
    for (const QString& m : messages) {
        const auto match = re.match(m);
        r << (match.hasMatch() ? match.captured(1) : m);
    }
    return r.join(QLatin1Char(' '));
}

// A complete sector of institution 5 without the database: therapeutic, adults.
void fill(TClassSector& s)
{
    // A failing QVERIFY returns from this helper alone: the failure is recorded and the calling
    // test carries on.
    QVERIFY(s.SetGuid(kGuid));
    // Sector, doctor and department each hold an institution of their own, so the number is set
    // three times. It is text padded to three digits here, while the statements bind it as the
    // integer 5.
    s.Institution()->Npp = QStringLiteral("005");
    QVERIFY(s.SectorType()->SetBuiltIn(QStringLiteral("1")));
    s.Number = 12;
    s.Name = QStringLiteral("Участок 12");
    // 0 is adults, which suits type 1. With a child or mixed category this sector would fail
    // validation with C6.
    s.AgeCategory = 0;
    s.ExportCount = 0;
    TClassMADoctor* d = s.Doctor();
    d->Institution()->Npp = QStringLiteral("005");
    d->SetSnils(QStringLiteral("11223344595"));
    d->SetSurname(QStringLiteral("ПЕТРОВА"));
    d->SetFirstName(QStringLiteral("АННА"));
    d->SetBirthDate(QDate(1975, 4, 12));
    // Needed for a valid sector: a doctor whose qualification is -1 is reported as C3, just like
    // no doctor at all.
    d->Qualification = 1;
    TClassMADept* dept = s.Department();
    dept->Institution()->Npp = QStringLiteral("005");
    dept->DeptId = QStringLiteral("07");
    // The name matters as much as the code: a department with a code but no name counts as not
    // found in its register and gives C4.
    dept->Name = QStringLiteral("Поликлиника №1");
}

// Looks up one bound value by its parameter name. An unknown name gives the text "<absent>", not
// an invalid QVariant, because the tests read an invalid value as a database null; a parameter
// that was dropped altogether would otherwise pass as null.
QVariant param(const TClassSector& s, const QString& kind, const QString& name)
{
    // SqlParams fills two parallel lists, so the position of a name is also the position of its
    // value.
    QStringList names;
    QVariantList values;
    s.SqlParams(kind, names, values);
    const int i = names.indexOf(name);
    return i < 0 ? QVariant(QStringLiteral("<absent>")) : values.at(i);
}

// Institution 5, type rows, doctor, department and two sectors.
bool addRows(TTestDatabase& db)
{
    // The type rows use "update or insert ... matching", so they work whether or not the directory
    // already holds types 1 and 2. The first sector is type 1, number 12, adults, exported 3
    // times; the second is type 2, number 3, children, never exported. The load tests compare
    // against these values literally.
    const QStringList sql = {
        QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,nameshort,fomc,okato,ogrn,master) values "
                       "(5,0,0,'ГБУЗ ПОЛИКЛИНИКА','ПОЛИКЛИНИКА','1','58401000000','1026000000001',1)"),
        QStringLiteral(
            "update or insert into ma_sectype (sectype_id,name,nameshort) values (1,'Терапевтический','Тер') "
            "matching (sectype_id)"),
        QStringLiteral("update or insert into ma_sectype (sectype_id,name,nameshort) values (2,'Педиатрический','Пед') "
                       "matching (sectype_id)"),
        QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) values "
                       "(5,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА','1975-04-12',1,current_timestamp)"),
        QStringLiteral(
            "insert into ma_dept (lpunpp,dept_id,name,dateins) values (5,'07','Поликлиника №1',current_timestamp)"),
        QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,defsect,numexport,dateexport,"
                       "dateins,dateoper,oper_id,doct_ss,dept_id) values ('") +
            kGuid +
            QStringLiteral("',5,12,'Участок 12',1,0,'у реки',3,'2019-09-06 14:30:00','2015-01-02 10:00:00',"
                           "'2016-02-03 11:00:00','1','11223344595','07')"),
        // A sector whose doctor and department are not in their registers.
        QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,numexport,dateins,doct_ss,"
                       "dept_id) values ('") +
            kGuid2 + QStringLiteral("',5,3,'Участок 3',2,1,0,current_timestamp,'05023431600','99')"),
    };
    // Stops at the first failing statement, so that db.Error(), which the callers print, still
    // concerns that statement.
    for (const QString& s : sql)
        if (!db.Exec(s))
            return false;
    return true;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests share no sector or database: each builds its own, so they can run
// singly or in another order.
class TestSector : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around every data row as well as every plain test, so no
    // scripted dialog state passes from one row to the next.
    void init() { FDialogs.reset(new TScriptedDialogService); }
    void cleanup() { FDialogs.reset(); }

    // Covers types 1 to 6 against the categories 0 adults, 1 children and 2 both. An empty error
    // text means the pair must be valid.
    void validateByTypeAndAge_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("atp");
        QTest::addColumn<QString>("errors");
        // Type 1 accepts adults alone and type 2 children alone. The mixed category 2 suits
        // neither, although it includes the right group.
        QTest::newRow("therapeutic, adults") << "1" << 0 << "";
        QTest::newRow("therapeutic, children") << "1" << 1 << "C6";
        QTest::newRow("therapeutic, both") << "1" << 2 << "C6";
        QTest::newRow("pediatric, adults") << "2" << 0 << "C6";
        QTest::newRow("pediatric, children") << "2" << 1 << "";
        QTest::newRow("pediatric, both") << "2" << 2 << "C6";
        // Types 3 to 5 accept each of the three categories. Type 6 is on the default forbidden
        // list, so it gives C2 whatever the category, and no C6 beside it. The number goes into
        // the row name to keep the names distinct.
        for (int atp = 0; atp <= 2; ++atp) {
            QTest::addRow("general practice, %d", atp) << "3" << atp << "";
            QTest::addRow("family doctor, %d", atp) << "4" << atp << "";
            QTest::addRow("complex, %d", atp) << "5" << atp << "";
            QTest::addRow("other institution, %d", atp) << "6" << atp << "C2";
        }
        // An unset category counts both as a required field left out (C1) and as an unknown
        // category (C5). It is not also reported as incompatible with the type, so no C6 is
        // expected.
        QTest::newRow("therapeutic, unset") << "1" << -1 << "C1 C5";
        QTest::newRow("pediatric, unset") << "2" << -1 << "C1 C5";
    }
    void validateByTypeAndAge()
    {
        QFETCH(QString, type);
        QFETCH(int, atp);
        QFETCH(QString, errors);
        TClassSector s;
        fill(s);
        // Replaces the type 1 set by fill(); the rest of the sector stays complete, so any error
        // comes from the type and category pair.
        QVERIFY(s.SectorType()->SetBuiltIn(type));
        s.AgeCategory = atp;
        // The return value and the message list must agree: true exactly when no code is expected.
        QCOMPARE(s.Validate(), errors.isEmpty());
        QCOMPARE(codes(s.Errors().Messages), errors);
        QVERIFY(s.Warnings().IsEmpty());
    }

    // Each row names one part to take out of a complete sector and the single code that must
    // follow: C1 for the sector's own fields, C3 for the doctor, C4 for the department. One fault
    // must not set off a second code; a cleared type, for example, gives C1 without C2 or C6.
    void validateRequiredParts_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("errors");
        QTest::newRow("no GUID") << "guid"
                                 << "C1";
        QTest::newRow("no institution") << "lpu"
                                        << "C1";
        QTest::newRow("no type") << "type"
                                 << "C1";
        QTest::newRow("number 0") << "number"
                                  << "C1";
        QTest::newRow("no name") << "name"
                                 << "C1";
        QTest::newRow("no doctor") << "doctor"
                                   << "C3";
        QTest::newRow("doctor without qualification") << "kval"
                                                      << "C3";
        QTest::newRow("no department") << "dept"
                                       << "C4";
        QTest::newRow("department without name") << "deptname"
                                                 << "C4";
    }
    void validateRequiredParts()
    {
        QFETCH(QString, part);
        QFETCH(QString, errors);
        TClassSector s;
        fill(s);
        // A part name that matches no branch leaves the sector complete, so a misspelt data row
        // fails at the check that validation is refused instead of passing unnoticed.
        if (part == QLatin1String("guid"))
            s.SetGuid(QString());
        else if (part == QLatin1String("lpu"))
            s.Institution()->Clear();
        else if (part == QLatin1String("type"))
            s.SectorType()->Clear();
        else if (part == QLatin1String("number"))
            s.Number = 0;
        else if (part == QLatin1String("name"))
            s.Name.clear();
        else if (part == QLatin1String("doctor"))
            s.Doctor()->Clear();
        else if (part == QLatin1String("kval"))
            s.Doctor()->Qualification = -1;
        else if (part == QLatin1String("dept"))
            s.Department()->Clear();
        else if (part == QLatin1String("deptname"))
            s.Department()->Name.clear();
        QVERIFY(!s.Validate());
        QCOMPARE(codes(s.Errors().Messages), errors);
    }

    // Compares whole message texts where the other validation tests compare codes, and reuses one
    // sector to show that each Validate() starts with an empty message list.
    void validateFreshSector()
    {
        TClassSector s;
        QVERIFY(!s.Validate());
        // A fresh sector reports all its gaps in one pass, in code order. C2 and C6 are absent,
        // since there is no type yet to forbid or to match with a category.
        QCOMPARE(
            s.Errors().Messages,
            (QStringList{QStringLiteral("[C1].[Не заполнены обязательные поля: ЛПУ, тип\\номер участка или наим-е.]"),
                         QStringLiteral("[C3].[Не указан участковый врач.]"),
                         QStringLiteral("[C4].[Не указано подразделение ЛПУ.]"),
                         QStringLiteral("[C5].[Неизвестная возрастная категория участка.]")}));
        // The four messages above must be gone after the next validation: with type 6 the list
        // holds C2 alone.
        fill(s);
        QVERIFY(s.SectorType()->SetBuiltIn(QStringLiteral("6")));
        s.AgeCategory = 0;
        QVERIFY(!s.Validate());
        QCOMPARE(s.Errors().Messages, QStringList{QStringLiteral("[C2].[Данный тип участка запрещен для внесения.]")});
        // Type 2 is allowed by the default list but does not suit category 0, so C2 gives way to
        // C6.
        QVERIFY(s.SectorType()->SetBuiltIn(QStringLiteral("2")));
        QVERIFY(!s.Validate());
        QCOMPARE(s.Errors().Messages,
                 QStringList{QStringLiteral("[C6].[Несовместимые тип и возрастная категория участка.]")});
        // The forbidden list is the type's own.
        s.SectorType()->ForbiddenTypes = {QStringLiteral("2")};
        // Children suit type 2, which removes the C6 cause and leaves the changed forbidden list
        // as the one reason for refusal.
        s.AgeCategory = 1;
        QVERIFY(!s.Validate());
        QCOMPARE(codes(s.Errors().Messages), QStringLiteral("C2"));
    }

    // Form 0 uses the full type name, form 1 the short one, and form 2 also drops the sector name.
    // A category outside 0 to 2 still gives a text, with an error mark in place of the category.
    void displayTexts_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("atp");
        QTest::addColumn<QString>("text");
        QTest::newRow("form 0") << 0 << 0 << "[Терапевтический №12] Участок 12. (ВК: Взр)";
        QTest::newRow("form 1") << 1 << 0 << "[Тер №12] Участок 12. (ВК: Взр)";
        QTest::newRow("form 2") << 2 << 0 << "[Тер №12] (ВК: Взр)";
        QTest::newRow("form 1, children") << 1 << 1 << "[Тер №12] Участок 12. (ВК: Дет)";
        QTest::newRow("form 2, both") << 2 << 2 << "[Тер №12] (ВК: Взр и дет)";
        QTest::newRow("form 0, unknown category") << 0 << 5 << "[Терапевтический №12] Участок 12. (ВК: Ошибка!!!)";
    }
    void displayTexts()
    {
        QFETCH(int, form);
        QFETCH(int, atp);
        QFETCH(QString, text);
        TClassSector s;
        // Checked before fill(): an empty sector has no text at all, not a frame with blank parts.
        QCOMPARE(s.DisplayText(form), QString());
        fill(s);
        s.AgeCategory = atp;
        QCOMPARE(s.DisplayText(form), text);
    }

    // The values -1 and 3 lie just outside the valid range 0 to 2, and both the short and the long
    // form must show the error mark for them.
    void ageCategoryTexts_data()
    {
        QTest::addColumn<int>("atp");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        QTest::newRow("unset") << -1 << "Ошибка!!!"
                               << "Ошибка!!!";
        QTest::newRow("adults") << 0 << "Взр"
                                << "Взрослые";
        QTest::newRow("children") << 1 << "Дет"
                                  << "Дети";
        QTest::newRow("both") << 2 << "Взр и дет"
                              << "Взрослые и дети";
        QTest::newRow("other") << 3 << "Ошибка!!!"
                               << "Ошибка!!!";
    }
    void ageCategoryTexts()
    {
        QFETCH(int, atp);
        QFETCH(QString, shortText);
        QFETCH(QString, longText);
        TClassSector s;
        s.AgeCategory = atp;
        QCOMPARE(s.AgeCategoryText(false), shortText);
        QCOMPARE(s.AgeCategoryText(true), longText);
        // The static function must agree with the member, so code that has a category number but
        // no sector shows the same words.
        QCOMPARE(TClassSector::AgeCategoryName(atp, true), longText);
    }

    // An empty name marks an id that must be refused. 0 and 7 are the neighbours of the valid
    // range 1 to 6, and "abc" is not a number.
    void sectorTypeBuiltIn_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("1") << "1"
                           << "Терапевтический"
                           << "Тер";
        QTest::newRow("2") << "2"
                           << "Педиатрический"
                           << "Пед";
        QTest::newRow("3") << "3"
                           << "Врач общей практики"
                           << "ВОП";
        QTest::newRow("4") << "4"
                           << "Семейный врач"
                           << "Сем вр";
        QTest::newRow("5") << "5"
                           << "Комплексный терапевтический участок"
                           << "Компл уч";
        QTest::newRow("6") << "6"
                           << "Участок в другой ЛПУ"
                           << "Уч др ЛПУ";
        QTest::newRow("0") << "0"
                           << ""
                           << "";
        QTest::newRow("7") << "7"
                           << ""
                           << "";
        QTest::newRow("text") << "abc"
                              << ""
                              << "";
    }
    void sectorTypeBuiltIn()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        TClassSectorType t;
        QCOMPARE(t.ForbiddenTypes, QStringList{QStringLiteral("6")});
        // Loads a valid type first, so that a refused id has something to wipe. For "7" the name
        // must go from that of type 3 to empty; on a fresh object leftovers could not be seen.
        QVERIFY(t.SetBuiltIn(QStringLiteral("3")));
        const bool ok = t.SetBuiltIn(id);
        QCOMPARE(ok, !name.isEmpty());
        QCOMPARE(t.Name, name);
        QCOMPARE(t.ShortName, shortName);
        // After a refusal the id is empty too, so the object does not keep the id it could not
        // resolve.
        QCOMPARE(t.TypeId, ok ? id : QString());
        QCOMPARE(t.Errors().Messages,
                 ok ? QStringList() : QStringList{QStringLiteral("Не загружены данныеTClassSectorType.")});
        // The forbidden list is a setting, not loaded data: it is there before any load and
        // survives both a successful and a refused one.
        QCOMPARE(t.ForbiddenTypes, QStringList{QStringLiteral("6")});
    }

    // Only the braced upper-case form counts as a GUID. Surrounding blanks are trimmed, and an
    // empty text is accepted as "no GUID".
    void guids_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("well-formed") << kGuid << true;
        QTest::newRow("padded") << QStringLiteral("  ") + kGuid + QStringLiteral(" ") << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("lower case") << kGuid.toLower() << false;
        QTest::newRow("no braces") << kGuid.mid(1, 36) << false;
        // This row and the two GUID-like rows at the end have the correct length of 38, so a
        // length check would let them through. They differ in one character or in the place of a
        // hyphen: the last one has groups of 9 and 3 digits where 8 and 4 are required.
        QTest::newRow("quote inside") << "{0F3A6B1C-2D4E-4F5A-9B8C-7D6E5F4A3B2'}" << false;
        QTest::newRow("statement") << "{' or '1'='1'; delete from ma_sector}" << false;
        QTest::newRow("not hex") << "{0F3A6B1C-2D4E-4F5A-9B8C-7D6E5F4A3B2G}" << false;
        QTest::newRow("groups misplaced") << "{0F3A6B1C2-D4E-4F5A-9B8C-7D6E5F4A3B2C}" << false;
    }
    void guids()
    {
        QFETCH(QString, guid);
        QFETCH(bool, accepted);
        TClassSector s;
        // The sector already holds kGuid, so a refused value must also remove the old one.
        // Otherwise the caller would go on with a GUID it believes replaced.
        fill(s);
        QCOMPARE(s.SetGuid(guid), accepted);
        QCOMPARE(s.Guid(), accepted ? guid.trimmed() : QString());
        QCOMPARE(s.Errors().IsEmpty(), accepted);
        // A rejected GUID never reaches a statement.
        QCOMPARE(s.BuildSql(QStringLiteral("INSERT")).isEmpty(), !accepted || guid.trimmed().isEmpty());
    }

    // A new sector starts with export count 0, whereas Clear() leaves -1. The category stays at
    // -1, which validation reports as C1 and C5 until one is chosen.
    void newSectorGetsAGuid()
    {
        TClassSector s;
        s.InitNew();
        QVERIFY(TClassCFString::IsGuid(s.Guid()));
        QCOMPARE(s.ExportCount, 0);
        QCOMPARE(s.AgeCategory, -1);
    }

    void buildSql()
    {
        TClassSector s;
        // An empty sector yields no statement and cannot be marked stored, so callers can treat an
        // empty string as "nothing to run".
        QCOMPARE(s.BuildSql(QStringLiteral("INSERT")), QString());
        QVERIFY(!s.MarkStored());
        fill(s);
        // The statement kind is accepted in any letter case; this test uses "insert", "UPDATE" and
        // "Update". Of the 14 columns 12 are bound, while dateins and dateoper take the server's
        // own time.
        QCOMPARE(s.BuildSql(QStringLiteral("insert")),
                 QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,defsect,numexport,"
                                "dateexport,dateins,dateoper,oper_id,doct_ss,dept_id) values (:guid,:lpunpp,:idsect,"
                                ":namesect,:sectype_id,:atp,:defsect,:numexport,:dateexport,current_timestamp,"
                                "current_timestamp,:oper_id,:doct_ss,:dept_id)"));
        // Never marked stored: no UPDATE.
        QCOMPARE(s.BuildSql(QStringLiteral("UPDATE")), QString());
        // Marking keeps a copy of the GUID, type and number as they are now. An UPDATE finds its
        // row by that copy, so the live fields may change afterwards.
        QVERIFY(s.MarkStored());
        QCOMPARE(s.StoredGuid, kGuid);
        QCOMPARE(s.StoredTypeId, QStringLiteral("1"));
        QCOMPARE(s.StoredNumber, 12);
        const QString update = s.BuildSql(QStringLiteral("Update"));
        QVERIFY(update.startsWith(QStringLiteral("update ma_sector set guid=:guid,lpunpp=:lpunpp,")));
        // The stored GUID is a bound value, not part of the text.
        QVERIFY2(!update.contains(QLatin1Char('{')) && !update.contains(QLatin1Char('\'')), qPrintable(update));
        QCOMPARE(param(s, QStringLiteral("UPDATE"), QStringLiteral("stored_guid")).toString(), kGuid);

        QStringList names;
        QVariantList values;
        s.SqlParams(QStringLiteral("UPDATE"), names, values);
        // Walks through the placeholders of the UPDATE text and requires a bound name for each
        // one. Names are not checked the other way, so SqlParams may supply more than the text
        // uses.
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral(":(\\w+)")).globalMatch(update);
        while (it.hasNext()) {
            const QString n = it.next().captured(1);
            QVERIFY2(names.contains(n), qPrintable(n));
        }
        // An empty sector after all: nothing to write.
        s.Name.clear();
        QCOMPARE(s.BuildSql(QStringLiteral("UPDATE")), QString());
        // A refused marking also drops the earlier stored GUID, so a later UPDATE cannot fall back
        // on the old row.
        QVERIFY(!s.MarkStored());
        QVERIFY(s.StoredGuid.isEmpty());
    }

    void sqlParams()
    {
        TClassSector s;
        fill(s);
        const QString k = QStringLiteral("INSERT");
        QCOMPARE(param(s, k, QStringLiteral("guid")).toString(), kGuid);
        // The institution "005" and the type "1" are held as text but bound as integers. The
        // doctor's number and the department code stay text, which keeps the leading zero of "07".
        QCOMPARE(param(s, k, QStringLiteral("lpunpp")), QVariant(5));
        QCOMPARE(param(s, k, QStringLiteral("idsect")), QVariant(12));
        QCOMPARE(param(s, k, QStringLiteral("sectype_id")), QVariant(1));
        QCOMPARE(param(s, k, QStringLiteral("atp")), QVariant(0));
        QCOMPARE(param(s, k, QStringLiteral("numexport")), QVariant(0));
        QCOMPARE(param(s, k, QStringLiteral("doct_ss")).toString(), QStringLiteral("11223344595"));
        QCOMPARE(param(s, k, QStringLiteral("dept_id")).toString(), QStringLiteral("07"));
        // Empty texts and missing parts are nulls.
        QVERIFY(!param(s, k, QStringLiteral("defsect")).isValid());
        // An invalid QVariant stands for null here. The "<absent>" text that param() gives for an
        // unknown name is valid, so it would fail these checks.
        QVERIFY(!param(s, k, QStringLiteral("dateexport")).isValid());
        QVERIFY(!param(s, k, QStringLiteral("oper_id")).isValid());
        s.Doctor()->Clear();
        s.Department()->Clear();
        QVERIFY(!param(s, k, QStringLiteral("doct_ss")).isValid());
        QVERIFY(!param(s, k, QStringLiteral("dept_id")).isValid());
        s.Description = QStringLiteral("у реки");
        s.OperatorId = QStringLiteral("1");
        QVERIFY(s.SetExportDateText(QStringLiteral("06.09.2019 14:30:00")));
        // The getter shows the date alone, while the bound value further down still carries 14:30.
        QCOMPARE(s.ExportDate(), QStringLiteral("06.09.2019"));
        QCOMPARE(param(s, k, QStringLiteral("defsect")).toString(), QStringLiteral("у реки"));
        QCOMPARE(param(s, k, QStringLiteral("oper_id")).toString(), QStringLiteral("1"));
        QCOMPARE(param(s, k, QStringLiteral("dateexport")).toDateTime(), QDateTime(QDate(2019, 9, 6), QTime(14, 30)));
    }

    // Three states: nothing set gives no text, a code without a name gives a "not found" mark, and
    // both give the full text. The trailing dot and blank belong to the expected text.
    void departmentDisplay()
    {
        TClassMADept d;
        QCOMPARE(d.DisplayText(), QString());
        d.Institution()->Npp = QStringLiteral("005");
        d.DeptId = QStringLiteral("07");
        QCOMPARE(d.DisplayText(), QStringLiteral("[07] !!!Не найдено в справочнике!!!"));
        d.Name = QStringLiteral("Поликлиника №1");
        QCOMPARE(d.DisplayText(), QStringLiteral("[07] Поликлиника №1. "));
    }

    void assignCopiesEverything()
    {
        TClassSector a;
        fill(a);
        a.Description = QStringLiteral("у реки");
        a.MarkStored();
        TClassSector b;
        b.Assign(&a);
        QCOMPARE(b.Guid(), kGuid);
        // One text compares several fields at once, since form 1 is built from the type, number,
        // name and age category.
        QCOMPARE(b.DisplayText(1), a.DisplayText(1));
        QCOMPARE(b.Doctor()->DisplayText(), a.Doctor()->DisplayText());
        QCOMPARE(b.Department()->DisplayText(), a.Department()->DisplayText());
        // The stored key is copied too, so a copy can update the same row as its source.
        QCOMPARE(b.StoredGuid, kGuid);
        QVERIFY(b.Validate());
        a.Clear();
        QVERIFY(a.Guid().isEmpty() && a.Doctor()->IsEmpty() && a.StoredGuid.isEmpty());
        // Cleared numbers go to -1 and not 0, because 0 is a real value for both: adults, and
        // never exported.
        QCOMPARE(a.AgeCategory, -1);
        QCOMPARE(a.ExportCount, -1);
    }

    // ---- through the database ----

    void loadByGuid()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addRows(db), qPrintable(db.Error()));
        TClassSector s;
        // The connection must be set before the load, which reads the sector and also its
        // institution, type, doctor and department.
        s.SetConnection(db.Database());
        QVERIFY2(s.LoadByGuid(kGuid), qPrintable(s.Errors().JoinMessages()));
        QCOMPARE(s.Guid(), kGuid);
        // The column holds 5 and the object shows it padded to three digits, the same form that
        // fill() uses.
        QCOMPARE(s.Institution()->Npp, QStringLiteral("005"));
        QCOMPARE(s.Number, 12);
        QCOMPARE(s.Name, QStringLiteral("Участок 12"));
        QCOMPARE(s.SectorType()->ShortName, QStringLiteral("Тер"));
        QCOMPARE(s.Description, QStringLiteral("у реки"));
        QCOMPARE(s.AgeCategory, 0);
        QCOMPARE(s.ExportCount, 3);
        QCOMPARE(s.ExportDate(), QStringLiteral("06.09.2019"));
        // Insert and change times come back as dates only; the 10:00 and 11:00 of the stored row
        // are not shown.
        QCOMPARE(s.InsertDate, QStringLiteral("02.01.2015"));
        QCOMPARE(s.ChangeDate, QStringLiteral("03.02.2016"));
        QCOMPARE(s.OperatorId, QStringLiteral("1"));
        QCOMPARE(s.Doctor()->DisplayText(), QStringLiteral("ПЕТРОВА А В [11223344595]."));
        QCOMPARE(s.Department()->DisplayText(), QStringLiteral("[07] Поликлиника №1. "));
        QCOMPARE(s.DisplayText(1), QStringLiteral("[Тер №12] Участок 12. (ВК: Взр)"));
        QVERIFY2(s.Validate(), qPrintable(s.Errors().JoinMessages()));
    }

    void loadByKey()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addRows(db), qPrintable(db.Error()));
        TClassSector s;
        s.SetConnection(db.Database());
        // The key is institution, type and number, in that order: 5, 2, 3 is the second row of
        // addRows().
        QVERIFY2(s.LoadByKey(5, 2, 3), qPrintable(s.Errors().JoinMessages()));
        QCOMPARE(s.Guid(), kGuid2);
        QCOMPARE(s.DisplayText(2), QStringLiteral("[Пед №3] (ВК: Дет)"));
        // Doctor and department missing from their registers: the sector is
        // loaded, the parts keep their messages with their prefixes.
        QVERIFY(s.Doctor()->IsEmpty());
        QCOMPARE(s.Doctor()->Errors().Messages,
                 QStringList{QStringLiteral("[DOCT].Не загружены данные TClassMADoctor.")});
        QCOMPARE(s.Department()->Errors().Messages,
                 QStringList{QStringLiteral("[DEPT].Не загружены данные TClassMADept.")});
        // The failed department keeps its code "99" for display, whereas the failed doctor is left
        // empty.
        QCOMPARE(s.Department()->DisplayText(), QStringLiteral("[99] !!!Не найдено в справочнике!!!"));
        QVERIFY(!s.Validate());
        // The load succeeds, and it is validation that turns the two unresolved parts into errors.
        QCOMPARE(codes(s.Errors().Messages), QStringLiteral("C3 C4"));
    }

    // Each row packs the call into one text: "guid:" followed by the GUID, or "key:" followed by
    // institution, type and number. Some rows aim at records that do exist, so they prove a
    // refusal and not just an empty result.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("GUID not found") << "guid:{00000000-0000-0000-0000-000000000000}";
        // loadFailures() stores a row under exactly this unbraced text, so the load has to fail on
        // the form of the GUID.
        QTest::newRow("GUID without braces") << "guid:0F3A6B1C-2D4E-4F5A-9B8C-7D6E5F4A3B2C";
        QTest::newRow("GUID in lower case") << "guid:{0f3a6b1c-2d4e-4f5a-9b8c-7d6e5f4a3b2c}";
        QTest::newRow("GUID with a quote") << "guid:{0F3A6B1C-2D4E-4F5A-9B8C-7D6E5F4'' OR 1}";
        QTest::newRow("key not found") << "key:5,1,13";
        QTest::newRow("institution 0") << "key:0,1,12";
        QTest::newRow("type 0") << "key:5,0,12";
        QTest::newRow("negative number") << "key:5,1,-1";
        // Sector rows exist for 5,4,1 and for 8,1,1. The load must still fail because the type or
        // the institution cannot be resolved, unlike an unresolved doctor or department, which
        // loadByKey() shows to be tolerated.
        QTest::newRow("type missing from the directory") << "key:5,4,1";
        QTest::newRow("institution missing from the directory") << "key:8,1,1";
    }
    void loadFailures()
    {
        QFETCH(QString, how);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addRows(db), qPrintable(db.Error()));
        // Removes type 4 whether or not the database came with it, so the row of that type added
        // below certainly has no directory entry.
        QVERIFY2(db.Exec(QStringLiteral("delete from ma_sectype where sectype_id=4")), qPrintable(db.Error()));
        // A stored row in the unbraced form that the first load must not reach,
        // a row of a type the directory lacks and one of an unknown institution.
        QVERIFY2(db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,numexport) "
                                        "values ('0F3A6B1C-2D4E-4F5A-9B8C-7D6E5F4A3B2C',5,1,'Уч',3,0,0)")),
                 qPrintable(db.Error()));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,numexport) "
                                       "values ('{11111111-2222-3333-4444-555555555555}',5,1,'Уч 4',4,0,0)")));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,numexport) "
                                       "values ('{11111111-2222-3333-4444-666666666666}',8,1,'Уч 8',1,0,0)")));
        TClassSector s;
        s.SetConnection(db.Database());
        // Starts from a complete sector so that a failed load has data to wipe; the checks at the
        // end would pass trivially on a fresh object.
        fill(s);
        bool ok;
        if (how.startsWith(QLatin1String("guid:"))) {
            // Cuts off the five characters of "guid:"; the other branch cuts off the four of
            // "key:" and splits the rest at the commas.
            ok = s.LoadByGuid(how.mid(5));
        } else {
            const QStringList k = how.mid(4).split(QLatin1Char(','));
            ok = s.LoadByKey(k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt());
        }
        QVERIFY(!ok);
        // Every cause of failure ends in the same single message, so a caller cannot tell a
        // malformed key from an absent row by its text.
        QCOMPARE(s.Errors().Messages, QStringList{QStringLiteral("Не загружены данныеTClassSector.")});
        QVERIFY(s.IsEmpty());
        QVERIFY(s.Guid().isEmpty());
        QVERIFY(s.Doctor()->IsEmpty());
        QCOMPARE(s.DisplayText(1), QString());
    }

    // The editor's path: load, mark stored, change type and number with a new
    // GUID, update; then insert a second sector.
    void updateMovesTheRow()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addRows(db), qPrintable(db.Error()));
        TClassSector s;
        s.SetConnection(db.Database());
        QVERIFY(s.LoadByGuid(kGuid));
        // Must come before SetGuid(): the stored key then still names the old row. Marked
        // afterwards it would hold the new GUID, which no row has yet.
        QVERIFY(s.MarkStored());
        const QString fresh = TClassCFString::NewGuid();
        QVERIFY(s.SetGuid(fresh));
        // Reads the type from the directory table, unlike SetBuiltIn(), so it depends on the row
        // for type 2 that addRows() puts there.
        QVERIFY(s.SectorType()->LoadById(QStringLiteral("2")));
        s.AgeCategory = 1;
        s.Number = 14;
        // The apostrophe would end a quoted literal early if the name were pasted into the
        // statement; as a bound value it must come back unchanged.
        s.Name = QStringLiteral("Участок «14» д'Артаньяна");
        s.Description.clear();
        QVERIFY2(s.ExecuteSql(QStringLiteral("UPDATE")), qPrintable(s.Errors().JoinMessages()));
        QVERIFY(s.Connection()->Commit());
        auto* c = db.Connection();
        // Still two rows: the update changed the existing one and did not add a third.
        QCOMPARE(c->QueryValue(QStringLiteral("select count(*) from ma_sector")).toInt(), 2);

        TClassSector t;
        t.SetConnection(db.Database());
        // The old GUID must no longer be found, which shows that the key itself was rewritten.
        QVERIFY(!t.LoadByGuid(kGuid));
        QVERIFY2(t.LoadByGuid(fresh), qPrintable(t.Errors().JoinMessages()));
        QCOMPARE(t.Name, QStringLiteral("Участок «14» д'Артаньяна"));
        QCOMPARE(t.DisplayText(2), QStringLiteral("[Пед №14] (ВК: Дет)"));
        QVERIFY(t.Description.isEmpty());
        // The export time survives the edit.
        QCOMPARE(t.ExportDateTime(), QDateTime(QDate(2019, 9, 6), QTime(14, 30)));
        QCOMPARE(t.ExportCount, 3);
        QCOMPARE(t.Doctor()->Snils(), QStringLiteral("11223344595"));

        TClassSector n;
        n.SetConnection(db.Database());
        n.InitNew();
        // The unpadded "5" is accepted here, although the object shows the number as "005".
        QVERIFY(n.Institution()->LoadByNpp(QStringLiteral("5")));
        QVERIFY(n.SectorType()->LoadById(QStringLiteral("1")));
        n.Number = 1;
        n.Name = QStringLiteral("Новый");
        n.AgeCategory = 0;
        // The insert works without a doctor or department, which Validate() would report as C3 and
        // C4. Writing therefore does not depend on a full validation, and a caller that wants one
        // has to run it first.
        QVERIFY2(n.ExecuteSql(QStringLiteral("INSERT")), qPrintable(n.Errors().JoinMessages()));
        QVERIFY(n.Connection()->Commit());
        TClassSector m;
        m.SetConnection(db.Database());
        QVERIFY2(m.LoadByKey(5, 1, 1), qPrintable(m.Errors().JoinMessages()));
        QCOMPARE(m.Guid(), n.Guid());
        QCOMPARE(m.ExportCount, 0);
        // Null references are not failures: both parts are empty and the doctor has no message. In
        // loadByKey() the references are filled in but unknown, and there each part does carry
        // one.
        QVERIFY(m.Doctor()->IsEmpty() && m.Department()->IsEmpty());
        QVERIFY(m.Doctor()->Errors().IsEmpty());
        QVERIFY(!m.InsertDate.isEmpty());
    }

    // Setting the connection on the sector must pass it down to its item and to the institutions
    // nested in the doctor and department, two levels deep. The cast gives both sides of QCOMPARE
    // the same pointer type.
    void itemBindsItsAddress()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TClassSector s;
        s.SetConnection(db.Database());
        QCOMPARE(s.Item()->GetConnection(), static_cast<TComponent*>(db.Database()));
        QCOMPARE(s.Doctor()->Institution()->GetConnection(), static_cast<TComponent*>(db.Database()));
        QCOMPARE(s.Department()->Institution()->GetConnection(), static_cast<TComponent*>(db.Database()));
    }

private:
    // Holds the dialog service for the length of one test: init() creates it and cleanup()
    // destroys it.
    std::unique_ptr<TScriptedDialogService> FDialogs;
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSector)
#include "tst_sector.moc"
