// The schema of the empty database: the objects, columns and types the
// program's statements rely on, the database settings, the delivered rows,
// the keys, and the program's own statements run against a fresh database.
#include "ClassConnectionIBUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include "TestRowsUnit.h"
#include <QDate>
#include <QDateTime>
#include <QSet>

#include <QtTest>
#include <memory>

namespace {

// Flattens one result column to trimmed text so that it can be compared with a plain list. The
// trim matters because fixed-width CHAR values come padded with blanks. A null value, or an index
// past the end of a row, becomes an empty string and still takes its place in the list, so
// comparing the list also checks the number of rows.
QStringList Column(const TRows& rows, int index = 0)
{
    QStringList r;
    for (const QVariantList& row : rows)
        r << row.value(index).toString().trimmed();
    return r;
}

// A readable type of a column from RDB$FIELDS: "VARCHAR(38)", "NUMERIC(5,0)" ...
QString TypeName(int type, int subType, int precision, int scale, int charLength)
{
    // NUMERIC and DECIMAL have no type code of their own: they are stored as an integer type, told
    // apart by sub type 1 or 2. This test must therefore come before the switch, which would name
    // them SMALLINT, INTEGER or BIGINT. The scale is stored negative, so precision 9 with scale -2
    // reads "NUMERIC(9,2)", and precision 5 with scale 0 reads "NUMERIC(5,0)".
    if ((type == 7 || type == 8 || type == 16) && (subType == 1 || subType == 2))
        return QStringLiteral("%1(%2,%3)").arg(subType == 1 ? "NUMERIC" : "DECIMAL").arg(precision).arg(-scale);
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    // The length here is in characters, not bytes, so the text matches the width written in the
    // declaration whatever the character set.
    case 37: return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case 14: return QStringLiteral("CHAR(%1)").arg(charLength);
    case 261: return QStringLiteral("BLOB");
    // An unlisted code still gives a text, such as "TYPE23", so a failed comparison shows the
    // number that was found.
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

// An expected type matches: "" any type; "VARCHAR" any VARCHAR; "VARCHAR(n)"
// a VARCHAR of at least n characters (the staging tables of the merges copy
// the rows with these widths); any other text exactly.
bool TypeMatches(const QString& expected, const QString& actual)
{
    // A column listed without a type ends up here, which leaves only its presence to be checked.
    if (expected.isEmpty())
        return true;
    if (expected == QLatin1String("VARCHAR"))
        return actual.startsWith(QLatin1String("VARCHAR("));
    // Both sides must be VARCHAR with a width. VARCHAR(11) expected against CHAR(11) found skips
    // this branch and fails in the exact comparison below.
    if (expected.startsWith(QLatin1String("VARCHAR(")) && actual.startsWith(QLatin1String("VARCHAR("))) {
        // "VARCHAR(" has 8 characters, so mid(8) turns "VARCHAR(38)" into "38)" and chopped(1)
        // into "38". A wider column passes: 15 found for 11 expected is accepted, 10 is not.
        const int want = expected.mid(8).chopped(1).toInt();
        const int have = actual.mid(8).chopped(1).toInt();
        return have >= want;
    }
    return expected == actual;
}

// Names are in upper case because the server stores unquoted names that way and objectsExist()
// compares them as stored. The list must be complete, since an extra table fails the test as much
// as a missing one.
const QStringList kTables = {"LPU",       "CITY",    "STREET_1", "MA_SECTYPE", "FF_F008", "OPER",
                             "MA_SECTOR", "MA_ADDR", "MA_DOCT",  "MA_DEPT",    "MA_APPL", "DBSET"};
// STREET is a view while STREET_1 is a table, so the statements in this test that insert into
// street or delete from it go through a view, which has to accept those changes.
const QStringList kViews = {"STREET", "LPU_V", "TERROKATO_V", "MA_DOCT_V", "MA_CSCROSS_V", "MA_CSDEL_V"};
const QStringList kProcedures = {"GETADDRPART", "GETADDR2", "COMPARESTREET"};

} // namespace

// Checks one fresh database from several sides. QtTest calls the slots in the order they are
// declared and pairs each slot with its _data slot, running it once per data row. The slots share
// a single database, so those that write must put back the delivered state: keys() and
// addressIndexDefaultsToEmpty() delete their rows, and programStatements() rolls back. The checks
// of delivered rows and empty tables stand before the writing slots.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void databaseSettings();
    void objectsExist();
    void columns_data();
    void columns();
    void procedureParameters_data();
    void procedureParameters();
    void deliveredRows();
    void emptyTables_data();
    void emptyTables();
    void keys_data();
    void keys();
    void addressIndexDefaultsToEmpty();
    void programStatements_data();
    void programStatements();

private:
    // Declared before FDb so that it is destroyed after it: members go in reverse order of
    // declaration, and the database is closed while this service still exists.
    std::unique_ptr<TScriptedDialogService> FDialogs;
    std::unique_ptr<TTestDatabase> FDb;
    // Usable only after initTestCase() has created FDb, because it dereferences that pointer
    // without a test.
    TClassConnectionIB* C() { return FDb->Connection(); }
};

// Runs once before the other slots. When the check of the database fails here, QtTest skips the
// remaining test functions, so they may use C() without testing the database again.
void TestSchema::initTestCase()
{
    // Set up before the database, in the same order as the members are declared.
    FDialogs = std::make_unique<TScriptedDialogService>();
    FDb = std::make_unique<TTestDatabase>();
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
}

// Checks settings that belong to the database as a whole and that no table definition would show.
void TestSchema::databaseSettings()
{
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select rdb$character_set_name from rdb$database"), rows, &error),
             qPrintable(error));
    // The name is stored padded, so it is compared through Column(), which trims it. Comparing
    // with a one-element list also proves that exactly one row came back.
    QCOMPARE(Column(rows), QStringList{"WIN1251"});
    // In dialect 3 DATE holds a day without a time and TIMESTAMP is a separate type, and the
    // column lists below rely on that difference. Forced writes set to 1 means that pages are
    // written through to the disk instead of waiting in the system cache.
    QVERIFY2(Rows(C(), QStringLiteral("select mon$sql_dialect, mon$forced_writes from mon$database"), rows, &error),
             qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toInt(), 3);
    QCOMPARE(rows.at(0).at(1).toInt(), 1);
}

// Compares the sets of tables, views and procedures exactly, in both directions: a missing object
// and an unexpected one both fail. Both sides are sorted first because the queries ask for no
// order. A new object in the schema needs its name in the matching list above.
void TestSchema::objectsExist()
{
    TRows rows;
    QString error;
    // Exactly the permanent tables: no staging table is delivered.
    QVERIFY2(Rows(C(),
                  QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                 "where coalesce(rdb$system_flag,0)=0 and rdb$view_blr is null"),
                  rows, &error),
             qPrintable(error));
    QStringList tables = Column(rows);
    tables.sort();
    // A copy is sorted because the lists above are constant. The same variable is reused for the
    // views and the procedures.
    QStringList expected = kTables;
    expected.sort();
    QCOMPARE(tables, expected);

    // Tables and views share one system table. A view carries its compiled definition in
    // rdb$view_blr, so this query differs from the previous one only in the null test.
    QVERIFY2(Rows(C(),
                  QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                 "where coalesce(rdb$system_flag,0)=0 and rdb$view_blr is not null"),
                  rows, &error),
             qPrintable(error));
    QStringList views = Column(rows);
    views.sort();
    expected = kViews;
    expected.sort();
    QCOMPARE(views, expected);

    QVERIFY2(Rows(C(),
                  QStringLiteral("select trim(rdb$procedure_name), rdb$procedure_type from rdb$procedures "
                                 "where coalesce(rdb$system_flag,0)=0"),
                  rows, &error),
             qPrintable(error));
    QStringList procedures = Column(rows);
    procedures.sort();
    expected = kProcedures;
    expected.sort();
    QCOMPARE(procedures, expected);
    // Type 1 marks a procedure that returns rows through SUSPEND and can stand in a FROM clause.
    // The program's statements use "select saddr from getaddr2(...)", which an executable
    // procedure of type 2 would not serve.
    for (const QVariantList& row : rows)
        QVERIFY2(row.at(1).toInt() == 1, qPrintable(row.at(0).toString() + " is not selectable"));
}

// One data row per table or view, each with the columns it must have. A list is a minimum:
// columns() doesn't complain about further columns. Names are in lower case because columns()
// lowers the stored names before it looks them up.
void TestSchema::columns_data()
{
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QStringList>("columns"); // "name:TYPE" or "name"

    // nor_pay and skor_mp carry no type, so just their presence is checked. The column is called
    // fomc here but foms in lpu_v, and the statements that read the table directly rename it to
    // foms.
    QTest::newRow("lpu") << "lpu" << QStringList{"npp:INTEGER",      "nppprev:INTEGER",   "nppprev2:INTEGER",
                                                 "name:VARCHAR",     "nameshort:VARCHAR", "namefull:VARCHAR",
                                                 "fomc:SMALLINT",    "okato:VARCHAR(11)", "okpo:VARCHAR",
                                                 "ogrn:VARCHAR(13)", "master:SMALLINT",   "nor_pay",
                                                 "adress:VARCHAR",   "phone:VARCHAR",     "skor_mp",
                                                 "date_end:DATE"};
    QTest::newRow("city") << "city" << QStringList{"city_id:VARCHAR(11)", "name:VARCHAR",      "sokr:VARCHAR",
                                                   "indx:VARCHAR(6)",     "okato:VARCHAR(11)", "dateins:TIMESTAMP",
                                                   "dateoper:TIMESTAMP",  "datedel:TIMESTAMP"};
    // This is the view of that name, not the table STREET_1. The system tables describe view
    // columns like table columns, so the same query in columns() serves both.
    QTest::newRow("street") << "street"
                            << QStringList{"city_id:VARCHAR(11)",  "street_id:VARCHAR(4)",  "name:VARCHAR",
                                           "sokr:VARCHAR",         "indx:VARCHAR(6)",       "street_npp:INTEGER",
                                           "city_idm:VARCHAR(11)", "street_idm:VARCHAR(4)", "dateins:TIMESTAMP",
                                           "dateoper:TIMESTAMP",   "datedel:TIMESTAMP"};
    QTest::newRow("ma_sectype") << "ma_sectype"
                                << QStringList{"sectype_id:SMALLINT", "name:VARCHAR(35)", "nameshort:VARCHAR(9)"};
    QTest::newRow("ff_f008") << "ff_f008"
                             << QStringList{"iddoc:SMALLINT", "docname:VARCHAR(25)", "docname_s:VARCHAR(12)",
                                            "docname_a:VARCHAR(1)", "datebeg:DATE"};
    QTest::newRow("oper") << "oper" << QStringList{"oper_id:INTEGER", "name:VARCHAR"};
    // Widths and types of the own tables are those of the merge staging tables.
    QTest::newRow("ma_sector") << "ma_sector"
                               << QStringList{"guid:VARCHAR(38)",     "lpunpp:INTEGER",       "idsect:INTEGER",
                                              "namesect:VARCHAR(30)", "sectype_id:SMALLINT",  "atp:SMALLINT",
                                              "defsect:VARCHAR(100)", "doct_ss:VARCHAR(11)",  "dept_id:VARCHAR(8)",
                                              "numexport:INTEGER",    "dateexport:TIMESTAMP", "dateins:TIMESTAMP",
                                              "dateoper:TIMESTAMP",   "oper_id:INTEGER"};
    QTest::newRow("ma_addr") << "ma_addr"
                             << QStringList{"guid:VARCHAR(38)",     "lpunpp:INTEGER",     "city_id:VARCHAR(11)",
                                            "street_id:VARCHAR(4)", "house:NUMERIC(5,0)", "ind_house:VARCHAR(3)",
                                            "dateins:TIMESTAMP",    "dateoper:TIMESTAMP", "oper_id:INTEGER"};
    QTest::newRow("ma_doct") << "ma_doct" << QStringList{"lpunpp:INTEGER", "ss:VARCHAR(11)",    "fam:VARCHAR(40)",
                                                         "im:VARCHAR(40)", "ot:VARCHAR(40)",    "dr:DATE",
                                                         "kval:SMALLINT",  "dateins:TIMESTAMP", "dateoper:TIMESTAMP"};
    QTest::newRow("ma_dept") << "ma_dept"
                             << QStringList{"lpunpp:INTEGER", "dept_id:VARCHAR(8)", "name:VARCHAR(80)",
                                            "dateins:TIMESTAMP", "dateoper:TIMESTAMP"};
    QTest::newRow("ma_appl") << "ma_appl"
                             << QStringList{"guid:VARCHAR(38)",
                                            "lpunpp:INTEGER",
                                            "rtype:SMALLINT",
                                            "vpolis:SMALLINT",
                                            "spolis:VARCHAR(10)",
                                            "npolis:VARCHAR(20)",
                                            "fam:VARCHAR(40)",
                                            "im:VARCHAR(40)",
                                            "ot:VARCHAR(40)",
                                            "w:SMALLINT",
                                            "dr:DATE",
                                            "n_at:VARCHAR(15)",
                                            "d_at:DATE",
                                            "status:SMALLINT",
                                            "filename:VARCHAR(30)",
                                            "numexport:INTEGER",
                                            "sectype_id:SMALLINT",
                                            "idsect:INTEGER",
                                            "cmt:VARCHAR(100)",
                                            "dateins:TIMESTAMP",
                                            "dateoper:TIMESTAMP"};
    // The widths fit the longest texts used here: "VERSION" has 7 characters, and an identifier of
    // 36 characters with its two braces has 38.
    QTest::newRow("dbset") << "dbset" << QStringList{"name:VARCHAR(7)", "val_str:VARCHAR(38)"};

    // The columns of this view are listed by name only, so a change of type in the base table
    // doesn't need a change here.
    QTest::newRow("lpu_v") << "lpu_v"
                           << QStringList{"npp",      "nppprev",   "nppprev2", "name",  "nameshort", "namefull",
                                          "terrname", "terrname_", "okato",    "okpo",  "foms",      "master",
                                          "nor_pay",  "ogrn",      "addr",     "phone", "skor_mp",   "date_end"};
    // okatosubtr has to be an INTEGER because the program joins it to the first five characters of
    // okato cast to an integer.
    QTest::newRow("terrokato_v") << "terrokato_v" << QStringList{"okatosubtr:INTEGER", "terr_id:INTEGER"};
    QTest::newRow("ma_doct_v") << "ma_doct_v" << QStringList{"lpunpp", "ss", "dlabel", "kvalname"};
    QTest::newRow("ma_cscross_v") << "ma_cscross_v" << QStringList{"lpunpp", "lvl", "lvlname", "stype", "stype2", "id",
                                                                   "id2",    "atp", "atp2",    "cid",   "cid2",   "sid",
                                                                   "sid2",   "hs",  "hs2",     "ihs",   "ihs2"};
    QTest::newRow("ma_csdel_v") << "ma_csdel_v" << QStringList{"lpunpp", "lvl", "lvlname", "stype",
                                                               "id",     "atp", "city_id", "street_id"};
}

// Reads the real columns of one relation into a map from name to readable type, then looks up each
// expected column. A relation that doesn't exist gives an empty map, so the test reports its first
// expected column as missing.
void TestSchema::columns()
{
    QFETCH(QString, relation);
    QFETCH(QStringList, columns);
    TRows rows;
    QString error;
    // rdb$relation_fields names the columns, and the type sits in the rdb$fields row that each one
    // points to, hence the join. Precision, sub type and length may be null for types they don't
    // apply to, and coalesce turns them into the 0 that TypeName() expects.
    QVERIFY2(Rows(C(),
                  QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type,0), "
                                 "coalesce(f.rdb$field_precision,0), coalesce(f.rdb$field_scale,0), "
                                 "coalesce(f.rdb$character_length,0) from rdb$relation_fields rf "
                                 "join rdb$fields f on f.rdb$field_name=rf.rdb$field_source "
                                 "where rf.rdb$relation_name=:rel"),
                  rows, &error, {relation.toUpper()}, {"rel"}),
             qPrintable(error));
    QHash<QString, QString> actual;
    for (const QVariantList& r : rows)
        actual.insert(r.at(0).toString().trimmed().toLower(),
                      TypeName(r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt(), r.at(4).toInt(), r.at(5).toInt()));
    // "house:NUMERIC(5,0)" splits into the name "house" and the type "NUMERIC(5,0)". Without a
    // colon the second part is empty, which TypeMatches() takes as any type.
    for (const QString& columnDef : columns) {
        const QString name = columnDef.section(QLatin1Char(':'), 0, 0);
        const QString type = columnDef.section(QLatin1Char(':'), 1);
        // Presence needs its own check: value() gives an empty string for an unknown name, and a
        // column listed without a type would then pass although it is missing.
        QVERIFY2(actual.contains(name), qPrintable(relation + "." + name + " is missing"));
        QVERIFY2(TypeMatches(type, actual.value(name)),
                 qPrintable(relation + "." + name + " is " + actual.value(name) + ", expected " + type));
    }
}

// The input counts follow from the calls: getaddrpart takes the number of the address part, the
// settlement and the street, while getaddr2 takes settlement, street, house and index. Names are
// in upper case because they are compared with the stored names unchanged.
void TestSchema::procedureParameters_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("output");
    QTest::newRow("getaddrpart") << "GETADDRPART" << 3 << "SADDRPART";
    QTest::newRow("getaddr2") << "GETADDR2" << 4 << "SADDR";
    QTest::newRow("comparestreet") << "COMPARESTREET" << 4 << "IRES";
}

// Checks the number of inputs but the exact name of the output, since callers pass inputs by
// position and read the result by name, as in "select p.saddrpart". A second output parameter
// would fail as well.
void TestSchema::procedureParameters()
{
    QFETCH(QString, procedure);
    QFETCH(int, inputs);
    QFETCH(QString, output);
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(),
                  QStringLiteral("select trim(rdb$parameter_name), rdb$parameter_type from rdb$procedure_parameters "
                                 "where rdb$procedure_name=:p order by rdb$parameter_type, rdb$parameter_number"),
                  rows, &error, {procedure}, {"p"}),
             qPrintable(error));
    int in = 0;
    QStringList out;
    for (const QVariantList& r : rows) {
        // Parameter type 0 is an input and 1 an output. The flag is needed because inputs and
        // outputs of a procedure lie in the same system table.
        if (r.at(1).toInt() == 0)
            ++in;
        else
            out << r.at(0).toString().trimmed();
    }
    QCOMPARE(in, inputs);
    QCOMPARE(out, QStringList{output});
}

// Checks the rows that the empty database must already contain. emptyTables() covers the remaining
// tables, so a table that starts to deliver rows has to move from there to here.
void TestSchema::deliveredRows()
{
    TRows rows;
    QString error;
    QVERIFY2(Rows(C(), QStringLiteral("select sectype_id, name, nameshort from ma_sectype order by sectype_id"), rows,
                  &error),
             qPrintable(error));
    const QStringList names = {"Терапевтический",
                               "Педиатрический",
                               "Врач общей практики",
                               "Семейный врач",
                               "Комплексный терапевтический участок",
                               "Участок в другой ЛПУ"};
    const QStringList shortNames = {"Тер", "Пед", "ВОП", "Сем вр", "Компл уч", "Уч др ЛПУ"};
    // Checked before the loop, which indexes six rows. A failed QCOMPARE leaves the function, so
    // at() is not reached with too few rows.
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // The numbers must run from 1 to 6 without a gap, since other tables store them as
        // sectype_id. Row 0 must have number 1, row 5 number 6.
        QCOMPARE(rows.at(i).at(0).toInt(), i + 1);
        QCOMPARE(rows.at(i).at(1).toString(), names.at(i));
        QCOMPARE(rows.at(i).at(2).toString(), shortNames.at(i));
    }

    // The version row as the start-up reads it; no identity before the first start.
    QVERIFY2(Rows(C(), QStringLiteral("select val_str from dbset where upper(name)='VERSION'"), rows, &error),
             qPrintable(error));
    QCOMPARE(Column(rows), QStringList{"1.9.0.6"});
    // Reads the table without a condition, so a row other than VERSION, an identity for example,
    // fails here.
    QVERIFY2(Rows(C(), QStringLiteral("select name from dbset"), rows, &error), qPrintable(error));
    QCOMPARE(Column(rows), QStringList{"VERSION"});

    QVERIFY2(Rows(C(), QStringLiteral("select oper_id from oper"), rows, &error), qPrintable(error));
    QCOMPARE(Column(rows), QStringList{"1"});
    // The operator of the address views ("1" from the settings) joins its row.
    QVERIFY2(Rows(C(), QStringLiteral("select count(*) from oper where oper_id=:id"), rows, &error, {"1"}, {"id"}),
             qPrintable(error));
    QCOMPARE(rows.at(0).at(0).toInt(), 1);
}

// Leaves out ma_sectype, oper and dbset, which have delivered rows. Street rows are counted
// through the view.
void TestSchema::emptyTables_data()
{
    QTest::addColumn<QString>("table");
    for (const char* t : {"lpu", "city", "street", "ff_f008", "ma_sector", "ma_addr", "ma_doct", "ma_dept", "ma_appl"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

// Depends on running before the slots that insert rows, or on those slots removing them.
void TestSchema::emptyTables()
{
    QFETCH(QString, table);
    TRows rows;
    QString error;
    // The table name is joined into the text because a statement parameter can stand for a value
    // but not for a name. The names come only from the fixed list above.
    QVERIFY2(Rows(C(), QStringLiteral("select count(*) from ") + table, rows, &error), qPrintable(error));
    QCOMPARE(rows.at(0).at(0).toInt(), 0);
}

// Each data row gives the statements that prepare the table, one further statement, and whether
// the database must accept it. A refused case repeats just the values of the key under test and
// changes the others where it can, so that no second key could explain the refusal. The accepted
// cases change one part of a key and show that this part belongs to it.
void TestSchema::keys_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("accepted");

    // arg() fills the lowest numbered place first, so the calls give guid, institution, number,
    // name and type in that order: {A}, 1, 5, "УЧ 5", 1.
    const QString sector = QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) "
                                          "values ('%1',%2,%3,'%4',%5,0)");
    // Guid, settlement and street are fixed, so only house and index vary. No sector {A} is
    // inserted beforehand, and the insert must still succeed, so an address may exist without its
    // sector. The program's clean-up statement deletes such rows.
    const QString addr = QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                        "values ('{A}',1,'60000001000','0001',%1,'%2')");
    // The same house 12 with the same empty index is refused. An empty string takes part in a
    // unique key like an ordinary value, where a null could let the repeat through.
    QTest::newRow("address twice") << QStringList{addr.arg(12).arg("")} << addr.arg(12).arg("") << false;
    QTest::newRow("address with another index") << QStringList{addr.arg(12).arg("")} << addr.arg(12).arg("А") << true;
    // The second row has its own guid and its own name, so only institution 1, type 1 and number 5
    // together can cause the refusal.
    QTest::newRow("sector type and number twice") << QStringList{sector.arg("{A}").arg(1).arg(5).arg("УЧ 5").arg(1)}
                                                  << sector.arg("{B}").arg(1).arg(5).arg("УЧ 5Б").arg(1) << false;
    // Number 6 and guid {B} are new, which leaves the name "УЧ 5" within the institution as the
    // only repeat.
    QTest::newRow("sector name twice") << QStringList{sector.arg("{A}").arg(1).arg(5).arg("УЧ 5").arg(1)}
                                       << sector.arg("{B}").arg(1).arg(6).arg("УЧ 5").arg(1) << false;
    QTest::newRow("sector number of another type") << QStringList{sector.arg("{A}").arg(1).arg(5).arg("УЧ 5").arg(1)}
                                                   << sector.arg("{B}").arg(1).arg(5).arg("ПЕД 5").arg(2) << true;
    // Number, name and type are all repeated and only the institution differs, so both keys have
    // to include lpunpp.
    QTest::newRow("sector of another institution") << QStringList{sector.arg("{A}").arg(1).arg(5).arg("УЧ 5").arg(1)}
                                                   << sector.arg("{B}").arg(2).arg(5).arg("УЧ 5").arg(1) << true;
    // Institution, number and name all differ, so the guid must be unique on its own. Addresses
    // refer to their sector by guid alone and would otherwise belong to two sectors.
    QTest::newRow("sector guid twice") << QStringList{sector.arg("{A}").arg(1).arg(5).arg("УЧ 5").arg(1)}
                                       << sector.arg("{A}").arg(2).arg(6).arg("УЧ 6").arg(1) << false;
    const QString doct = QStringLiteral("insert into ma_doct (lpunpp,ss,fam,im) values (%1,'11223344595','А','Б')");
    QTest::newRow("doctor twice") << QStringList{doct.arg(1)} << doct.arg(1) << false;
    // The same doctor may work in two institutions: the key is the pair of lpunpp and ss, not ss
    // alone.
    QTest::newRow("doctor in another institution") << QStringList{doct.arg(1)} << doct.arg(2) << true;
    const QString dept = QStringLiteral("insert into ma_dept (lpunpp,dept_id,name) values (%1,'07','Отд')");
    QTest::newRow("department twice") << QStringList{dept.arg(1)} << dept.arg(1) << false;
    QTest::newRow("department in another institution") << QStringList{dept.arg(1)} << dept.arg(2) << true;
    // Here the institution differs and the insert is still refused, unlike the doctors and
    // departments: the guid identifies an application across institutions.
    QTest::newRow("application guid twice") << QStringList{"insert into ma_appl (guid,lpunpp) values ('{A}',1)"}
                                            << "insert into ma_appl (guid,lpunpp) values ('{A}',2)" << false;
    // No setup is needed because the delivered VERSION row is the one to collide with. The
    // start-up looks names up with upper(name), so two spellings of one name would give it two
    // rows.
    QTest::newRow("setting name in another case")
        << QStringList{} << "insert into dbset (name,val_str) values ('version','2')" << false;
    // Name and street_npp differ, so the refusal must come from the pair of city_id and street_id.
    QTest::newRow("street twice")
        << QStringList{"insert into street (city_id,street_id,name,street_npp) values ('60000001000','0001','А',1)"}
        << "insert into street (city_id,street_id,name,street_npp) values ('60000001000','0001','Б',2)" << false;
    // Empty street numbers are loaded as 0: they must not collide.
    QTest::newRow("street numbers may repeat")
        << QStringList{"insert into street (city_id,street_id,name,street_npp) values ('60000001000','0001','А',0)"}
        << "insert into street (city_id,street_id,name,street_npp) values ('60000001000','0002','Б',0)" << true;
}

// Runs the setup, then the statement under test, then clears the tables, and judges the result
// last. The order matters because a failing QVERIFY2 returns at once, and rows left behind would
// collide with the next data row, which uses the same guids and numbers.
void TestSchema::keys()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, statement);
    QFETCH(bool, accepted);
    for (const QString& s : setup)
        QVERIFY2(FDb->Exec(s), qPrintable(FDb->Error()));
    // The result is only kept at this point, since a refusal is the expected outcome of many
    // cases.
    const bool ok = FDb->Exec(statement);
    // Names the tables that the cases of keys_data() write to, apart from dbset. A new case that
    // uses a further table needs that table added here.
    for (const char* t : {"ma_addr", "ma_sector", "ma_doct", "ma_dept", "ma_appl", "street"})
        QVERIFY2(FDb->Exec(QStringLiteral("delete from ") + QLatin1String(t)), qPrintable(FDb->Error()));
    // Spares the delivered VERSION row, because the case with the setting name in another case
    // relies on it.
    QVERIFY2(FDb->Exec(QStringLiteral("delete from dbset where name<>'VERSION'")), qPrintable(FDb->Error()));
    QVERIFY2(ok == accepted, qPrintable(accepted ? FDb->Error() : QStringLiteral("the statement was accepted")));
}

// Shows why the index column needs an empty string as its default. If the omitted index were
// stored as null, "ind_house=''" would be unknown rather than true, and the count would be 0
// instead of 1. The program's address update finds its row by the same five columns.
void TestSchema::addressIndexDefaultsToEmpty()
{
    // A row written without an index is found by the five-column identity with ''.
    QVERIFY2(FDb->Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house) "
                                      "values ('{A}',1,'60000001000','0001',3)")),
             qPrintable(FDb->Error()));
    TRows rows;
    QString error;
    const bool ok = Rows(C(),
                         QStringLiteral("select count(*) from ma_addr where guid=:guid and city_id=:city_id and "
                                        "street_id=:street_id and house=:house and ind_house=:ind_house"),
                         rows, &error, {"{A}", "60000001000", "0001", 3, ""},
                         {"guid", "city_id", "street_id", "house", "ind_house"});
    // The rollback and the delete come before the checks, so the row is removed even when the
    // query failed. The result and the error text are already held in local variables.
    C()->Rollback();
    QVERIFY2(FDb->Exec(QStringLiteral("delete from ma_addr")), qPrintable(FDb->Error()));
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(rows.at(0).at(0).toInt(), 1);
}

// Holds the text of each statement with its parameter names and values, matched by position. Most
// of the tables are empty, so the point is that names, types, parameters and procedure calls fit
// the schema; the values a select returns are not checked. A renamed column or a changed parameter
// list shows up here as an error.
void TestSchema::programStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("values");

    const QStringList lpu = {"lpunpp"};
    // A single value 1, used wherever a statement has one parameter, whether that is an
    // institution or a sector type.
    const QVariantList one = {1};
    const QDateTime now = QDateTime::currentDateTime();

    // Consistency checks.
    QTest::newRow("check doctors bound")
        << "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.doct_ss,'')=''" << lpu << one;
    // coalesce makes null and an empty string count alike as not bound.
    QTest::newRow("check departments bound")
        << "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.dept_id,'')=''" << lpu << one;
    QTest::newRow("check doctor in register")
        << "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.doct_ss,'')<>'' and not exists "
           "(select * from ma_doct d where t.lpunpp=d.lpunpp and t.doct_ss=d.ss)"
        << lpu << one;
    QTest::newRow("check department in register")
        << "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.dept_id,'')<>'' and not exists "
           "(select * from ma_dept d where t.lpunpp=d.lpunpp and t.dept_id=d.dept_id)"
        << lpu << one;
    QTest::newRow("crossing count") << "select count(*) cnt from ma_cscross_v t where t.lpunpp= :lpunpp" << lpu << one;
    QTest::newRow("deleted count") << "select count(*) cnt from ma_csdel_v t where t.lpunpp= :lpunpp" << lpu << one;
    // Removes addresses whose sector no longer exists. The rows are tied to a sector only by the
    // guid, without a database rule that would delete them with it.
    QTest::newRow("clean-up") << "delete from ma_addr a where not exists (select * from ma_sector s where "
                                 "s.guid=a.guid)"
                              << QStringList{} << QVariantList{};

    // Model objects.
    QTest::newRow("institution from table")
        << "select l.npp,l.nppprev,l.nppprev2,l.name,l.nameshort,null terrname_,l.okato,l.okpo,l.fomc "
           "foms,master,nor_pay, l.ogrn,l.adress addr,l.phone,null terr_id,l.skor_mp,l.date_end from lpu l where "
           "l.npp=:lpu"
        << QStringList{"lpu"} << one;
    // The first five characters of okato become a number for the join: "58401000000" gives 58401.
    // The left join keeps an institution without a matching territory, and coalesce then gives it
    // territory 0.
    QTest::newRow("institution from view")
        << "select l.npp,l.nppprev,l.nppprev2,l.name,l.nameshort,l.terrname_,l.okato,l.okpo,l.foms,master,nor_pay, "
           "l.ogrn,l.addr,l.phone,coalesce(c.terr_id,0) terr_id,l.skor_mp,l.date_end from lpu_v l left join "
           "terrokato_v c on cast(substring(l.okato from 1 for 5) as integer)=c.okatosubtr where l.npp=:lpu"
        << QStringList{"lpu"} << one;
    QTest::newRow("sector type") << "select sectype_id,name,nameshort from ma_sectype t where t.sectype_id=:sectype_id"
                                 << QStringList{"sectype_id"} << one;
    // Fourteen columns but twelve parameters, because the server fills dateins and dateoper
    // itself. Some values are bound as text on purpose of the check: type "1", operator "1" and
    // the date "01.02.2019", which the server reads with dots as day, month, year, so 1 February.
    // The empty QVariant stands for a null defsect.
    QTest::newRow("sector insert")
        << "insert into ma_sector "
           "(guid,lpunpp,idsect,namesect,sectype_id,atp,defsect,numexport,dateexport,dateins,dateoper,oper_id,"
           "doct_ss,dept_id) values "
           "(:guid,:lpunpp,:idsect,:namesect,:sectype_id,:atp,:defsect,:numexport,:dateexport,current_timestamp,"
           "current_timestamp,:oper_id,:doct_ss,:dept_id)"
        << QStringList{"guid",    "lpunpp",    "idsect",     "namesect", "sectype_id", "atp",
                       "defsect", "numexport", "dateexport", "oper_id",  "doct_ss",    "dept_id"}
        << QVariantList{"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}",
                        1,
                        12,
                        "УЧАСТОК 12",
                        "1",
                        0,
                        QVariant(),
                        0,
                        "01.02.2019",
                        "1",
                        "11223344595",
                        "07"};
    // dateoper is not written here. The exports allow for that with
    // coalesce(dateoper,dateins,current_timestamp).
    QTest::newRow("department insert")
        << "insert into ma_dept (lpunpp,dept_id,name,dateins) values (:lpunpp,:dept_id,:name,current_timestamp)"
        << QStringList{"lpunpp", "dept_id", "name"} << QVariantList{1, "07", "Терапевтическое отделение"};
    QTest::newRow("doctor insert") << "insert into ma_doct (lpunpp,ss,fam,im,ot,dr,kval,dateins) values "
                                      "(:lpunpp,:ss,:fam,:im,:ot,:dr,:kval,current_timestamp)"
                                   << QStringList{"lpunpp", "ss", "fam", "im", "ot", "dr", "kval"}
                                   << QVariantList{1, "11223344595", "ПЕТРОВА", "АННА", QVariant(), "12.03.1970", 1};

    // Address views.
    QTest::newRow("address insert")
        << "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateins,dateoper,oper_id) values "
           "(:guid,:lpunpp,:city_id,:street_id,:house,:ind_house,:dateins,:dateoper,:oper_id)"
        << QStringList{"guid", "lpunpp", "city_id", "street_id", "house", "ind_house", "dateins", "dateoper", "oper_id"}
        << QVariantList{"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", 1, "60000001000", "0001", 12, "А", now, now, 1};
    // The row is found by its old identity of five columns, since a single guid covers many
    // addresses. Here house 12 would become 14. No such row exists, so nothing is changed, and the
    // case passes as long as the statement is valid.
    QTest::newRow("address update")
        << "update ma_addr set "
           "city_id=:city_id,street_id=:street_id,house=:house,ind_house=:ind_house,dateoper=:dateoper,oper_id=:"
           "oper_id where guid=:guid and city_id=:old_cid and street_id=:old_sid and house=:old_hs and "
           "ind_house=:old_ihs"
        << QStringList{"city_id", "street_id", "house",   "ind_house", "dateoper", "oper_id",
                       "guid",    "old_cid",   "old_sid", "old_hs",    "old_ihs"}
        << QVariantList{"60000001000", "0001", 14, "", now, "1", "{A}", "60000001000", "0001", 12, ""};
    // getaddrpart is called with 1 to 5 for region, district, city, village and street, and
    // getaddr2 gives the whole address. A doctor number that is not in the register appears in
    // brackets, such as "[11223344595]"; without a number the result is null, because joining text
    // with null gives null. The inner joins hide addresses whose sector is missing.
    QTest::newRow("houses view")
        << "select sa.guid guid, s.idsect idsect, st.nameshort sectype, sa.city_id, sa.street_id, sa.house, "
           "sa.ind_house,sa.dateins,sa.dateoper,sa.oper_id ,sa.city_id||sa.street_id code,s.atp ,case s.atp when 0 "
           "then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end atpname ,case when sa.house=0 "
           "then 'clMoneyGreen' end colorbrush ,(select p.saddrpart from getaddrpart(1,sa.city_id,sa.street_id) p) "
           "region ,(select p.saddrpart from getaddrpart(2,sa.city_id,sa.street_id) p) raion ,(select p.saddrpart "
           "from getaddrpart(3,sa.city_id,sa.street_id) p) city ,(select p.saddrpart from "
           "getaddrpart(4,sa.city_id,sa.street_id) p) village ,(select p.saddrpart from "
           "getaddrpart(5,sa.city_id,sa.street_id) p) street ,(select saddr from "
           "getaddr2(sa.city_id,sa.street_id,sa.house,sa.ind_house)) addr ,coalesce(d.dlabel,'['||s.doct_ss||']') "
           "doct_name, s.dept_id from ma_addr sa  join ma_sector s on s.guid=sa.guid join ma_sectype st on "
           "s.sectype_id=st.sectype_id left join ma_doct_v d on d.lpunpp=s.lpunpp and d.ss=s.doct_ss where 1=1 and "
           "s.lpunpp=1"
        << QStringList{} << QVariantList{};
    // One line per sector and street. For houses 0, 12 and 14, cntall is 3 and cntzero is 1, so
    // both colours are set; for a single house 0 both counts are 1 and only clMoneyGreen remains.
    // The group by has to repeat the case expression and name d.dlabel and s.doct_ss, because the
    // select list uses them outside an aggregate.
    QTest::newRow("streets view")
        << "select sa.guid guid, s.atp,s.idsect idsect, st.nameshort sectype, sa.city_id, sa.street_id, "
           "sa.city_id||sa.street_id code ,count(*) cntall,sum(case when sa.house=0 then 1 else 0 end) cntzero ,case "
           "s.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end atpname ,case when "
           "sum(case when sa.house=0 then 1 else 0 end)>0 then 'clMoneyGreen' end colorbrush ,case when sum(case "
           "when sa.house=0 then 1 else 0 end)>0 and sum(case when sa.house=0 then 1 else 0 end)<>count(*) then "
           "'clRed' end colorbrush_cntall ,(select p.saddrpart from getaddrpart(1,sa.city_id,sa.street_id) p) "
           "region ,(select p.saddrpart from getaddrpart(2,sa.city_id,sa.street_id) p) raion ,(select p.saddrpart "
           "from getaddrpart(3,sa.city_id,sa.street_id) p) city ,(select p.saddrpart from "
           "getaddrpart(4,sa.city_id,sa.street_id) p) village ,(select p.saddrpart from "
           "getaddrpart(5,sa.city_id,sa.street_id) p) street ,coalesce(d.dlabel,'['||s.doct_ss||']') doct_name, "
           "s.dept_id from ma_addr sa join ma_sector s on s.guid=sa.guid join ma_sectype st on "
           "s.sectype_id=st.sectype_id left join ma_doct_v d on d.lpunpp=s.lpunpp and d.ss=s.doct_ss where "
           "sa.street_id<>'0000'  and s.lpunpp=1 group by sa.guid,s.idsect,st.nameshort,s.atp,case s.atp when 0 then "
           "'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' "
           "end,sa.city_id,sa.street_id,d.dlabel,s.doct_ss,s.dept_id"
        << QStringList{} << QVariantList{};

    // Registers.
    QTest::newRow("sector register")
        << "select t.guid, t.idsect,t.atp, t.namesect, t.defsect, t.lpunpp, t.sectype_id, st.name namesectype "
           ",t.numexport,t.dateexport,t.dateins,t.dateoper,t.oper_id,r.name opername,t.doct_ss,t.dept_id "
           ",coalesce(d.dlabel,'['||t.doct_ss||']') doct_name,d.kvalname doct_kval ,(select count(*) from ma_addr a "
           "where a.guid=t.guid) cnt_addr ,case t.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' "
           "else '!Ошибка!' end atpname from ma_sector t left join ma_sectype st on t.sectype_id=st.sectype_id left "
           "join oper r on t.oper_id=r.oper_id left join ma_doct_v d on d.lpunpp=t.lpunpp and d.ss=t.doct_ss where "
           "t.lpunpp=1"
        << QStringList{} << QVariantList{};
    // Only kval 1 is shown as "Врач"; other values, null included, fall into the else branch,
    // while the colour is set for 2 alone.
    QTest::newRow("doctor register")
        << "select t.lpunpp,t.ss, t.fam, t.im, t.ot, t.dr, t.kval, t.dateins,t.dateoper ,case when t.kval=1 then "
           "'Врач' else 'Фельдшер' end kvalname ,(select count(*) from ma_sector s where s.lpunpp=t.lpunpp and "
           "s.doct_ss=t.ss) cnt_sect ,case when t.kval=2 then 'clSkyBlue' end colorbrush_kvalname from ma_doct t "
           "where t.lpunpp=1"
        << QStringList{} << QVariantList{};
    QTest::newRow("department register")
        << "select t.lpunpp,t.dept_id, t.name, t.dateins,t.dateoper ,(select count(*) from ma_sector s where "
           "s.lpunpp=t.lpunpp and s.dept_id=t.dept_id) cnt_sect from ma_dept t where t.lpunpp=1"
        << QStringList{} << QVariantList{};
    // A filled date_end colours the line red; otherwise the case has no else branch and gives
    // null.
    QTest::newRow("institutions from view")
        << "select l.terrname,l.name, l.npp, l.nppprev, l.nppprev2, l.namefull, l.nameshort, l.foms, l.master "
           ",l.okato, l.ogrn, l.phone, l.addr,l.skor_mp,l.date_end ,case when l.date_end is not null then 'clRed' "
           "end colorfont from lpu_v l where 1=1"
        << QStringList{} << QVariantList{};
    // The same list without the view. The name of the territory comes from a subselect, which must
    // find at most one row for an npp, as the server raises an error when a single value is
    // expected and several rows come back.
    QTest::newRow("institutions from table")
        << "select (select l2.name from lpu l2 where l2.npp=l.nppprev) terrname ,l.npp,l.name, l.nppprev, "
           "l.nppprev2, l.namefull, l.nameshort, l.fomc foms,l.master ,l.okato, l.ogrn, l.phone, l.adress "
           "addr,l.skor_mp,l.date_end ,case when l.date_end is not null then 'clRed' end colorfont from lpu l where "
           "1=1"
        << QStringList{} << QVariantList{};

    // Directory loading.
    QTest::newRow("institution directory")
        << "insert into lpu (npp,nppprev,nppprev2,name,fomc,okato,ogrn,master,nor_pay,adress,phone,nameshort) values "
           "(:npp,:nppprev,:nppprev2,:name,:fomc,:okato,:ogrn,:master,:nor_pay,:adress,:phone,:nameshort)"
        << QStringList{"npp",  "nppprev", "nppprev2", "name",   "fomc",  "okato",
                       "ogrn", "master",  "nor_pay",  "adress", "phone", "nameshort"}
        << QVariantList{101,
                        31,
                        27,
                        "ГБУЗ \"Городская больница\"",
                        1,
                        "58401000000",
                        "1026000001234",
                        1,
                        2.5,
                        "г. Псков, ул. Ленина, 1",
                        "8 (8112) 00-00-00",
                        "ГБ"};
    // Plain dates are bound to TIMESTAMP columns, and the last value is null, as for a settlement
    // that has not been deleted.
    QTest::newRow("settlement directory")
        << "insert into city (city_id,name,sokr,indx,okato,dateins,dateoper,datedel) values "
           "(:city_id,:name,:sokr,:indx,:okato,:dateins,:dateoper,:datedel)"
        << QStringList{"city_id", "name", "sokr", "indx", "okato", "dateins", "dateoper", "datedel"}
        << QVariantList{"60000001000",     "Псков",           "г",       "180000", "58401000000",
                        QDate(2010, 1, 1), QDate(2015, 5, 6), QVariant()};
    // Writes eleven columns through the STREET view, so the view has to pass each of them on,
    // including city_idm and street_idm.
    QTest::newRow("street directory")
        << "insert into street "
           "(city_id,street_id,name,sokr,indx,street_npp,city_idm,street_idm,dateins,dateoper,datedel) values "
           "(:city_id,:street_id,:name,:sokr,:indx,:street_npp,:city_idm,:street_idm,:dateins,:dateoper,:datedel)"
        << QStringList{"city_id",  "street_id",  "name",    "sokr",     "indx",   "street_npp",
                       "city_idm", "street_idm", "dateins", "dateoper", "datedel"}
        << QVariantList{"60000001000", "0001", "Ленина",          "ул",       "000000",         1234,
                        "60000001000", "0002", QDate(2010, 1, 1), QVariant(), QDate(2019, 9, 6)};

    // Start-up.
    QTest::newRow("version") << "select val_str from dbset where upper(name)='VERSION'" << QStringList{}
                             << QVariantList{};
    // The rollback in programStatements() removes this row again, so the database keeps only its
    // VERSION setting.
    QTest::newRow("identity") << "insert into dbset (name,val_str) "
                                 "values('DBGUID','{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}')"
                              << QStringList{} << QVariantList{};
    // These texts fill their columns exactly: the full name has 25 characters for VARCHAR(25) and
    // the short one 12 for VARCHAR(12). A narrower column would make the insert fail.
    QTest::newRow("policy kind 1")
        << "insert into FF_F008 (IDDOC, DOCNAME, DOCNAME_S, DOCNAME_A, DATEBEG) values (1, 'Полис ОМС старого "
           "образца', 'Старый полис', 'С', cast('01.01.2011' as date))"
        << QStringList{} << QVariantList{};
    QTest::newRow("policy kind 2")
        << "insert into FF_F008 (IDDOC, DOCNAME, DOCNAME_S, DOCNAME_A, DATEBEG) values (2, 'Временное "
           "свидетельство', 'Врем. свид.', 'В', cast('01.01.2011' as date))"
        << QStringList{} << QVariantList{};
    QTest::newRow("policy kind 3")
        << "insert into FF_F008 (IDDOC, DOCNAME, DOCNAME_S, DOCNAME_A, DATEBEG) values (3, 'Полис ОМС нового "
           "образца', 'ЕНП', 'П', cast('01.01.2011' as date))"
        << QStringList{} << QVariantList{};
    QTest::newRow("fund holders") << "select count(*) from lpu where master=1" << QStringList{} << QVariantList{};
    // Comparing with upper() also finds the lower case "дом", provided that the server can change
    // the case of Cyrillic letters in the column's character set.
    QTest::newRow("house streets") << "select count(*) from street t where upper(t.sokr)='ДОМ'" << QStringList{}
                                   << QVariantList{};
    QTest::newRow("street numbers") << "select count(*) from street t where street_npp is null" << QStringList{}
                                    << QVariantList{};

    // Exports.
    QTest::newRow("export sectors")
        << "select 'DS' TAG_,'op=\"I\"' TAG_ATTR_, lpunpp mcod, idsect, namesect, sectype_id sectype, atp, "
           "numexport, defsect, guid, doct_ss, dept_id, coalesce(dateoper,dateins,current_timestamp) do_lpu from "
           "ma_sector where lpunpp=1"
        << QStringList{} << QVariantList{};
    // Exports only doctors that a sector of the same institution refers to. The last lpunpp stands
    // outside the subselect and so means the doctor's own institution.
    QTest::newRow("export doctors")
        << "select 'DD' TAG_,'op=\"I\"' TAG_ATTR_, lpunpp mcod, ss, fam, im, ot, dr, kval, "
           "coalesce(dateoper,dateins,current_timestamp) do_lpu from ma_doct d where exists (select * from ma_sector "
           "s where s.lpunpp=d.lpunpp and s.doct_ss=d.ss) and lpunpp=1"
        << QStringList{} << QVariantList{};
    QTest::newRow("export departments")
        << "select 'DP' TAG_,'op=\"I\"' TAG_ATTR_, lpunpp mcod, dept_id, name, "
           "coalesce(dateoper,dateins,current_timestamp) do_lpu from ma_dept d where exists (select * from ma_sector "
           "s where s.lpunpp=d.lpunpp and s.dept_id=d.dept_id) and lpunpp=1"
        << QStringList{} << QVariantList{};
    QTest::newRow("export addresses")
        << "select 'DA' TAG_,'op=\"I\"' TAG_ATTR_, s.guid guid, sa.city_id cid, sa.street_id sid, sa.house hs, "
           "sa.ind_house indhs, coalesce(sa.dateoper,current_timestamp) do_lpu from ma_addr sa, ma_sector s where "
           "s.lpunpp=1 and sa.guid=s.guid order by sa.city_id,sa.street_id,sa.house,sa.ind_house"
        << QStringList{} << QVariantList{};
    // coalesce makes the first export count: null becomes 1, and 4 becomes 5. Without it, null
    // plus 1 would stay null.
    QTest::newRow("export counter")
        << "update ma_sector set numexport=coalesce(numexport,0)+1,dateexport=current_timestamp where lpunpp=1"
        << QStringList{} << QVariantList{};
    // Takes only applications with status 0. Unlike the other exports, do_lpu has no current time
    // to fall back on and is null when both dates are.
    QTest::newRow("export applications")
        << "select 'DA' TAG_,'op=\"I\"' TAG_ATTR_, guid, lpunpp ,rtype, vpolis, spolis, npolis, fam, im, ot, w, dr, "
           "n_at, d_at ,sectype_id sectype, idsect idsect, cmt, numexport, coalesce(dateoper,dateins) do_lpu from "
           "ma_appl where status=0 and lpunpp=1 order by fam,im,ot"
        << QStringList{} << QVariantList{};

    // Reports.
    QTest::newRow("report header")
        << "select s.lpunpp,l.name lpuname, s.idsect, t.name stypename,s.atp         ,(select l2.name from lpu l2 "
           "where l2.npp=l.nppprev2) terrname  from ma_sector s  join ma_sectype t on t.sectype_id=s.sectype_id  "
           "join lpu l on l.npp=s.lpunpp  where s.guid='{A}'"
        << QStringList{} << QVariantList{};
    // The numbers in the order by are positions in the select list: 3 is t.id, 4 is atpname and 6
    // is t.cid. Adding a column near the front changes the sorting without an error. The digit at
    // the start of "0.Взр" or "1.Дет" makes the text sort by its code.
    QTest::newRow("report overlaps")
        << "select  '1.'||t.lvl||'. '||t.lvlname lvlname\r\n       ,st.nameshort sectype,t.id\r\n       ,case t.atp "
           "when 0 then '0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' end atpname\r\n       ,(select saddr "
           "from GetAddr2(t.cid,t.sid,t.hs,trim(t.ihs))) addr,t.cid,t.sid\r\n       ,st2.nameshort "
           "sectype2,t.id2\r\n       ,case t.atp2 when 0 then '0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' "
           "end atpname2\r\n       ,(select saddr from GetAddr2(t.cid2,t.sid2,t.hs2,trim(t.ihs2))) "
           "addr2,t.cid2,t.sid2\r\nfrom ma_cscross_v t\r\njoin ma_sectype st on st.sectype_id=t.stype\r\njoin "
           "ma_sectype st2 on st2.sectype_id=t.stype2\r\nwhere  t.lpunpp=:lpunpp\r\norder by t.lvl,3,4,6"
        << lpu << one;
    // Asks for the address of a street without a house, so GetAddr2 must accept null for its last
    // two parameters. The positions 3, 4 and 6 in the order by mean id, atpname and cid.
    QTest::newRow("report deleted")
        << "select '2.'||d.lvl||'. '||d.lvlname lvlname,st.nameshort sectype,d.id\r\n       ,case d.atp when 0 then "
           "'0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' end atpname\r\n       ,(select saddr from "
           "GetAddr2(d.city_id,d.street_id,null,null)) addr,d.city_id cid,d.street_id sid\r\nfrom ma_csdel_v "
           "d\r\njoin ma_sectype st on st.sectype_id=d.stype\r\nwhere d.lpunpp=:lpunpp\r\norder by d.lvl,3,4,6"
        << lpu << one;
}

// Runs one statement and undoes it. The rollback comes before the check, because a failing
// QVERIFY2 returns at once, and each statement should meet the same delivered rows whatever the
// one before it did. The error text is in a local variable, so the rollback doesn't affect it.
void TestSchema::programStatements()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, values);
    TRows rows;
    QString error;
    const bool ok = Rows(C(), sql, rows, &error, values, names);
    C()->Rollback();
    QVERIFY2(ok, qPrintable(error));
}

// Creates a main() with a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
