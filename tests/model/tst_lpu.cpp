// Institutions, sector types and departments through the database.
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassSMOUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QtTest>

namespace {
// Runs the statements in order and stops at the first that fails, so the callers can still print
// db.Error() for that statement. It is called once per fresh database: by initTestCase for the
// shared one and by departmentRoundTrip for its own.
bool addRows(TTestDatabase& db)
{
    // The lpu rows differ in what the tests compare: 5 has fomc and master set and no end date, 12
    // has both at 0 and an end date, 13 has a non-digit okato, and 1234 has a four-digit number.
    // The upsert and the delete make sector type 3 present and 9 absent, whatever the database
    // held before.
    const QStringList sql = {
        // Territory 1 (the parent of 5 and 12) and its institutions.
        QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,okato) values (1,0,0,'Г. ПСКОВ','58401000000')"),
        QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,nameshort,fomc,okato,okpo,ogrn,master,adress,phone,"
                       "date_end) values (5,1,1,'ГБУЗ ПОЛИКЛИНИКА','ПОЛИКЛИНИКА','1','58401000000','01234567',"
                       "'1026000000001',1,'г. Псков, ул. Ленина, 1','22-33-44',null)"),
        QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,nameshort,fomc,okato,ogrn,master,date_end) values "
                       "(12,1,0,'ФАП СЕЛО','ФАП','0','58201000000','1026000000002',0,'2018-12-31')"),
        QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,nameshort,fomc,okato,ogrn,master) values "
                       "(1234,1,0,'ГБУЗ БОЛЬНИЦА','БОЛЬНИЦА','1','58401000000','1026000000003',1)"),
        QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,okato,master) values (13,1,0,'ФАП','ОКАТО?',0)"),
        QStringLiteral("update or insert into ma_sectype (sectype_id,name,nameshort) values (3,'Врач общей практики',"
                       "'ВОП') matching (sectype_id)"),
        QStringLiteral("delete from ma_sectype where sectype_id=9"),
        QStringLiteral("insert into ma_dept (lpunpp,dept_id,name,dateins) values (5,'07','Поликлиника №1',"
                       "current_timestamp)"),
    };
    for (const QString& s : sql)
        if (!db.Exec(s))
            return false;
    return true;
}
} // namespace

// Most database tests read the shared FDb and rely on the rows from addRows staying unchanged. A
// test that writes rows has to create its own database, as departmentRoundTrip does.
class TestLpu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The dialog service is created before the database and released after it, so it exists
        // for the database's whole lifetime. If a check here fails, Qt Test runs none of the test
        // functions.
        FDialogs.reset(new TScriptedDialogService);
        FDb.reset(new TTestDatabase);
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        QVERIFY2(addRows(*FDb), qPrintable(FDb->Error()));
    }
    void cleanupTestCase()
    {
        FDb.reset();
        FDialogs.reset();
    }

    void load_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("key");
        // Two query variants times three spellings of the key give six rows, and all of them must
        // find institution 5. The last spelling has spaces and a non-digit sign around the number.
        for (int v = 0; v <= 1; ++v) {
            QTest::addRow("variant %d, 5", v) << v << "5";
            QTest::addRow("variant %d, 005", v) << v << "005";
            QTest::addRow("variant %d, padded text", v) << v << " №5 ";
        }
    }
    void load()
    {
        QFETCH(int, variant);
        QFETCH(QString, key);
        TClassLpu l;
        l.SetConnection(FDb->Database());
        l.SetQueryVariant(variant);
        QVERIFY2(l.LoadByNpp(key), qPrintable(l.Errors().JoinMessages()));
        // Npp is padded with zeros to three characters, so 5 becomes "005". NppAsInteger and
        // DisplayText give the plain 5, and NppPrev stays unpadded as "1".
        QCOMPARE(l.Npp, QStringLiteral("005"));
        QCOMPARE(l.NppAsInteger(), 5);
        QCOMPARE(l.Name, QStringLiteral("ГБУЗ ПОЛИКЛИНИКА"));
        QCOMPARE(l.NameShort, QStringLiteral("ПОЛИКЛИНИКА"));
        QCOMPARE(l.Okato, QStringLiteral("58401000000"));
        QCOMPARE(l.OkatoPrefix(), QStringLiteral("58401"));
        QCOMPARE(l.Okpo, QStringLiteral("01234567"));
        QCOMPARE(l.Ogrn, QStringLiteral("1026000000001"));
        QCOMPARE(l.NppPrev, QStringLiteral("1"));
        QCOMPARE(l.Address, QStringLiteral("г. Псков, ул. Ленина, 1"));
        QCOMPARE(l.Phone, QStringLiteral("22-33-44"));
        QVERIFY(l.IsFomsMember);
        QVERIFY(l.IsFundHolder);
        // A null date_end in the row becomes an invalid QDate.
        QVERIFY(!l.DateEnd.isValid());
        QCOMPARE(l.DisplayText(), QStringLiteral("ГБУЗ ПОЛИКЛИНИКА (Код: 5, ОКАТО: 58401000000, ОГРН: 1026000000001)"));
        // Variant 0 also fills the territory, here with the name and number of row 1. Variant 1
        // loads the same institution but leaves both territory fields empty.
        QCOMPARE(l.TerrName, variant == 0 ? QStringLiteral("Г. ПСКОВ") : QString());
        QCOMPARE(l.TerrId, variant == 0 ? QStringLiteral("1") : QString());
    }

    void notFundHolder()
    {
        for (int v = 0; v <= 1; ++v) {
            TClassLpu l;
            l.SetConnection(FDb->Database());
            l.SetQueryVariant(v);
            QVERIFY2(l.LoadByNpp(12), qPrintable(l.Errors().JoinMessages()));
            QCOMPARE(l.Npp, QStringLiteral("012"));
            QVERIFY(!l.IsFundHolder);
            QVERIFY(!l.IsFomsMember);
            QCOMPARE(l.DateEnd, QDate(2018, 12, 31));
            QCOMPARE(l.DisplayText(), QStringLiteral("ФАП СЕЛО (Код: 12, ОКАТО: 58201000000, ОГРН: 1026000000002)"));
            // Row 12 has 1 as its parent yet gets territory "0", so TerrId is not simply a copy of
            // nppprev. "0" means that variant 0 found no territory, while an empty string means
            // that variant 1 did not supply one.
            QCOMPARE(l.TerrId, v == 0 ? QStringLiteral("0") : QString());
        }
    }

    // An OKATO code that is not digits has no territory; the row still loads.
    void okatoNotDigits()
    {
        TClassLpu l;
        l.SetConnection(FDb->Database());
        QVERIFY2(l.LoadByNpp(13), qPrintable(l.Errors().JoinMessages()));
        QCOMPARE(l.Npp, QStringLiteral("013"));
        QCOMPARE(l.TerrId, QStringLiteral("0"));
    }

    // Padding fills up to three characters and never cuts a longer number.
    void longNumberKept()
    {
        TClassLpu l;
        l.SetConnection(FDb->Database());
        l.SetQueryVariant(1);
        QVERIFY(l.LoadByNpp(QStringLiteral("1234")));
        QCOMPARE(l.Npp, QStringLiteral("1234"));
        QCOMPARE(l.NppAsInteger(), 1234);
    }

    // The keys cover text without digits, zero, an empty string, and a well-formed number that has
    // no row.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("letters") << "abc";
        QTest::newRow("zero") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("no row") << "77";
    }
    void loadFailures()
    {
        QFETCH(QString, key);
        for (int v = 0; v <= 1; ++v) {
            TClassLpu l;
            l.SetConnection(FDb->Database());
            l.SetQueryVariant(v);
            // A good load comes first so that the object holds data. The failed load after it must
            // wipe the old fields, not leave institution 5 in place, and must leave exactly one
            // message.
            QVERIFY(l.LoadByNpp(5));
            QVERIFY(!l.LoadByNpp(key));
            QVERIFY(l.IsEmpty());
            QVERIFY(l.Name.isEmpty());
            QVERIFY(!l.IsFundHolder);
            QCOMPARE(l.DisplayText(), QString());
            QCOMPARE(l.Errors().Messages, QStringList{QStringLiteral("Не загружены данные TClassLpu.")});
        }
    }

    void assignLpu()
    {
        TClassLpu a;
        a.SetConnection(FDb->Database());
        QVERIFY(a.LoadByNpp(5));
        TClassLpu b;
        // b gets no connection of its own, so its values have to come from a. Assigning nullptr
        // afterwards acts as a clear.
        b.Assign(&a);
        QCOMPARE(b.Npp, QStringLiteral("005"));
        QCOMPARE(b.DisplayText(), a.DisplayText());
        QVERIFY(b.IsFundHolder);
        b.Assign(nullptr);
        QVERIFY(b.IsEmpty());
    }

    void sectorTypeLoad_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("ok");
        QTest::newRow("3") << "3" << true;
        QTest::newRow("padded") << " 3 " << true;
        // This id is well formed, but addRows deleted its row, so the failure comes from the
        // lookup and not from parsing.
        QTest::newRow("no row") << "9" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void sectorTypeLoad()
    {
        QFETCH(QString, id);
        QFETCH(bool, ok);
        TClassSectorType t;
        t.SetConnection(FDb->Database());
        QCOMPARE(t.LoadById(id), ok);
        if (ok) {
            QCOMPARE(t.TypeId, QStringLiteral("3"));
            QCOMPARE(t.Name, QStringLiteral("Врач общей практики"));
            QCOMPARE(t.ShortName, QStringLiteral("ВОП"));
            QVERIFY(t.Errors().IsEmpty());
        } else {
            QVERIFY(t.IsEmpty());
            QCOMPARE(t.Errors().Messages, QStringList{QStringLiteral("Не загружены данныеTClassSectorType.")});
        }
    }

    // A department is found by institution number and code together, and loading it also loads the
    // nested Institution. One object is reused throughout, so each failed load has to clear what
    // the previous load left.
    void departmentLoad()
    {
        TClassMADept d;
        d.SetConnection(FDb->Database());
        QVERIFY2(d.LoadByKey(5, QStringLiteral("07")), qPrintable(d.Errors().JoinMessages()));
        QCOMPARE(d.Institution()->Npp, QStringLiteral("005"));
        QCOMPARE(d.Name, QStringLiteral("Поликлиника №1"));
        QCOMPARE(d.DisplayText(), QStringLiteral("[07] Поликлиника №1. "));
        QVERIFY(d.Validate());

        QVERIFY(!d.LoadByKey(5, QStringLiteral("08")));
        QCOMPARE(d.Errors().Messages, QStringList{QStringLiteral("Не загружены данные TClassMADept.")});
        // After a failed load the text still shows the requested code, although the object counts
        // as empty and Validate below lists the code among the unfilled fields.
        QCOMPARE(d.DisplayText(), QStringLiteral("[08] !!!Не найдено в справочнике!!!"));
        QVERIFY(d.IsEmpty());
        QVERIFY(!d.Validate());
        // Validate replaces the load error with its own single message instead of adding to it.
        QCOMPARE(d.Errors().Messages,
                 QStringList{QStringLiteral("[CMN].[Не заполнены обязательные поля: ЛПУ, Код, Наим-е.]")});
        QVERIFY(!d.LoadByKey(5, QString()));
        QCOMPARE(d.DisplayText(), QString());
        // Code 07 exists, but under institution 5, so asking for it under 12 must fail.
        QVERIFY(!d.LoadByKey(12, QStringLiteral("07")));
    }

    // Works without a connection, since BuildSql and SqlParams need just the fields. An empty
    // object yields no statement, and the operation name is accepted in lower case as well.
    void departmentSql()
    {
        TClassMADept d;
        QCOMPARE(d.BuildSql(QStringLiteral("INSERT")), QString());
        d.Institution()->Npp = QStringLiteral("005");
        d.DeptId = QStringLiteral("08");
        d.Name = QStringLiteral("Отделение");
        QCOMPARE(d.BuildSql(QStringLiteral("insert")),
                 QStringLiteral("insert into ma_dept (lpunpp,dept_id,name,dateins) values "
                                "(:lpunpp,:dept_id,:name,current_timestamp)"));
        // An update needs the key under which the row is stored, so BuildSql returns an empty
        // string until MarkStored has recorded it.
        QCOMPARE(d.BuildSql(QStringLiteral("UPDATE")), QString());
        QVERIFY(d.MarkStored());
        const QString update = d.BuildSql(QStringLiteral("update"));
        QVERIFY(update.startsWith(QStringLiteral("update ma_dept set ")));
        // The code must not appear in the statement text, because values travel separately as
        // bound parameters.
        QVERIFY2(!update.contains(QStringLiteral("08")), qPrintable(update));
        QStringList names;
        QVariantList values;
        d.SqlParams(QStringLiteral("UPDATE"), names, values);
        QCOMPARE(names, (QStringList{QStringLiteral("lpunpp"), QStringLiteral("dept_id"), QStringLiteral("name"),
                                     QStringLiteral("stored_dept_id")}));
        // Values stand in the same order as names. Npp "005" goes out as the number 5, and the
        // last value is the code remembered by MarkStored, which still equals the current one
        // here.
        QCOMPARE(values, (QVariantList{5, QStringLiteral("08"), QStringLiteral("Отделение"), QStringLiteral("08")}));
    }

    // Insert, then give the department a new code: the row moves, a quote in
    // the name is stored as typed.
    void departmentRoundTrip()
    {
        // A private database keeps the committed rows away from the other tests and makes the
        // final count predictable.
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY2(addRows(db), qPrintable(db.Error()));
        TClassMADept d;
        d.SetConnection(db.Database());
        QVERIFY(d.Institution()->LoadByNpp(5));
        // Pasted into SQL text, the quote would end the literal and the dashes would start a
        // comment. Finding the row again under this code shows that it was handled purely as a
        // value.
        d.DeptId = QStringLiteral("'; --");
        d.Name = QStringLiteral("Отделение \"Д'Ор\"");
        QVERIFY2(d.ExecuteSql(QStringLiteral("INSERT")), qPrintable(d.Errors().JoinMessages()));
        QVERIFY(d.Connection()->Commit());
        TClassMADept e;
        e.SetConnection(db.Database());
        QVERIFY2(e.LoadByKey(5, QStringLiteral("'; --")), qPrintable(e.Errors().JoinMessages()));
        QCOMPARE(e.Name, QStringLiteral("Отделение \"Д'Ор\""));
        // MarkStored has to come before the code changes. Called after it, the remembered code
        // would already be 09, and the update would look for a row that does not exist.
        QVERIFY(e.MarkStored());
        e.DeptId = QStringLiteral("09");
        QVERIFY2(e.ExecuteSql(QStringLiteral("UPDATE")), qPrintable(e.Errors().JoinMessages()));
        QVERIFY(e.Connection()->Commit());
        QVERIFY(!d.LoadByKey(5, QStringLiteral("'; --")));
        QVERIFY(d.LoadByKey(5, QStringLiteral("09")));
        // Two rows are 07 from addRows and the renamed one. A count of three would mean that the
        // update had added a copy instead of moving the row.
        QCOMPARE(db.Connection()->QueryValue(QStringLiteral("select count(*) from ma_dept")).toInt(), 2);
    }

    void smoClearAndAssign()
    {
        TClassSMO a;
        a.SetText(0, QStringLiteral("СМО"));
        a.SetText(15, QStringLiteral("последнее"));
        // Index 15 is the last text slot, so 16 is one past the end: setting it must be harmless,
        // and reading it gives an empty string.
        a.SetText(16, QStringLiteral("вне"));
        a.SetFlag(4, true);
        TClassSMO b;
        b.Assign(&a);
        QCOMPARE(b.Text(0), QStringLiteral("СМО"));
        QCOMPARE(b.Text(15), QStringLiteral("последнее"));
        QCOMPARE(b.Text(16), QString());
        QVERIFY(b.Flag(4));
        b.Clear();
        QCOMPARE(b.Text(0), QString());
        QVERIFY(!b.Flag(4));
    }

private:
    // Members are destroyed in reverse order of declaration, so the database still goes before the
    // dialog service if cleanupTestCase has not run.
    std::unique_ptr<TScriptedDialogService> FDialogs;
    std::unique_ptr<TTestDatabase> FDb;
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc include must
// follow the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestLpu)
#include "tst_lpu.moc"
