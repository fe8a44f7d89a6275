// The schema runner (isql-style files into a new database), zantrel-mkdb's
// building block, and the test database fixture built on it.
#include "ClassConnectionIBUnit.h"
#include "SchemaRunnerUnit.h"
#include "TestDatabaseUnit.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// The split tests work on text alone. The others run scripts against real databases, either a
// fixture's or one built in a temporary folder.
class TestConnectionSchema : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void splitLineNumbers();
    void splitUnterminated();
    void runScriptDdlThenUse();
    void failureNamesFileLineStatement();
    void buildDatabaseOrderAndRename();
    void buildFailureKeepsOldFile();
    void fixtureFromSchema();
    void fixturesAreSeparate();

private:
    // A failed QVERIFY inside returns from this helper only: the failure is recorded, but the
    // calling test goes on. The file is closed, and so flushed, when the helper returns.
    static void write(const QString& path, const QByteArray& text);
};

void TestConnectionSchema::write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void TestConnectionSchema::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // The last statement needs no terminator: "c" is still returned. Blank space between
    // statements produces no empty entries.
    QTest::newRow("plain") << "a;  b ;\n\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("quotes") << "insert into t values ('x;y', \"a;b\");"
                            << QStringList{"insert into t values ('x;y', \"a;b\")"};
    // The doubled quote keeps the literal open, so the semicolon after "it''s" does not split.
    QTest::newRow("doubled quote") << "select 'it''s; fine' from r;" << QStringList{"select 'it''s; fine' from r"};
    QTest::newRow("comments") << "-- a; b\na /* ; */ ;b;" << QStringList{"a", "b"};
    // SET TERM is consumed by the splitter and never returned. While ^ is the terminator, the
    // semicolons in the procedure body are plain text.
    QTest::newRow("set term") << "SET TERM ^ ;\ncreate procedure p as begin x = 1; y = :v; end^\nset term ; ^\nz;"
                              << QStringList{"create procedure p as begin x = 1; y = :v; end", "z"};
    // A terminator may be longer than one character: with "!!" in force, "a; b!!" gives the single
    // statement "a; b".
    QTest::newRow("set term any case and other char")
        << "Set Term !! ;\na; b!!\nSET TERM ; !!\nc;" << QStringList{"a; b", "c"};
    // COMMIT comes back as an ordinary statement, so acting on it is left to whoever runs the
    // list.
    QTest::newRow("commit lines") << "a;\nCOMMIT;\nb;" << QStringList{"a", "COMMIT", "b"};
    QTest::newRow("cyrillic text") << "insert into t values ('Ёж; ёлка');"
                                   << QStringList{"insert into t values ('Ёж; ёлка')"};
}

void TestConnectionSchema::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QList<TSchemaStatement> got;
    QString error;
    QVERIFY2(TSchemaRunner::Split(script, got, &error), qPrintable(error));
    QStringList texts;
    // Both sides are simplified, so runs of spaces and line breaks inside a statement do not
    // affect the comparison.
    for (const TSchemaStatement& s : got)
        texts.append(s.Text.simplified());
    QStringList expected;
    for (const QString& s : statements)
        expected.append(s.simplified());
    QCOMPARE(texts, expected);
}

void TestConnectionSchema::splitLineNumbers()
{
    QList<TSchemaStatement> got;
    QVERIFY(TSchemaRunner::Split(QStringLiteral("/* a\n b */\n\n  first;\n-- c\nsecond\n  continued;\n'x\ny';z;"), got,
                                 nullptr));
    // Lines count from 1 and name the place where a statement's own text begins, past comments and
    // blank lines: "first" is on 4 and "second" on 6. The line break inside 'x\ny' counts too,
    // which puts z on 9.
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[0].Line, 4);
    QCOMPARE(got[1].Line, 6);
    QCOMPARE(got[2].Line, 8);
    QCOMPARE(got[3].Line, 9);
}

void TestConnectionSchema::splitUnterminated()
{
    QList<TSchemaStatement> got;
    QString error;
    QVERIFY(!TSchemaRunner::Split(QStringLiteral("a;\nb 'open;"), got, &error));
    // The quote opens on the second line of the script, and the message has to carry that number.
    QVERIFY(error.contains(QStringLiteral("2")));
    QVERIFY(!TSchemaRunner::Split(QStringLiteral("a; /* open"), got, &error));
}

void TestConnectionSchema::runScriptDdlThenUse()
{
    TTestDatabase db(TTestDatabase::Empty);
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    // The names :x and :y in the procedure body are PSQL variables, not parameters to bind, so the
    // script runs only if they reach the engine untouched.
    const QString script = QStringLiteral("SET SQL DIALECT 3;\n"
                                          "create table a (id integer, name varchar(20));\n"
                                          "create index a_name on a (name);\n"
                                          "insert into a values (1, 'Ёж');\n"
                                          "COMMIT;\n"
                                          "SET TERM ^ ;\n"
                                          "create procedure pa (x integer) returns (y varchar(20)) as\n"
                                          "begin\n  for select name from a where id = :x into :y do suspend;\nend^\n"
                                          "SET TERM ; ^\n"
                                          "create view av as select y from pa(1);\n");
    QString error;
    QVERIFY2(TSchemaRunner::RunScript(db.Connection(), script, QStringLiteral("t.sql"), &error), qPrintable(error));
    TClassConnectionIB c(db.Database());
    // One value checks the whole chain: the view calls pa(1), which reads the row with id 1 from
    // the table.
    QCOMPARE(c.QueryValue(QStringLiteral("select y from av")).toString(), QStringLiteral("Ёж"));
    // The connection must come back with ParamCheck on, whatever the runner did with it during the
    // script.
    QVERIFY(db.Connection()->ParamCheck());
}

void TestConnectionSchema::failureNamesFileLineStatement()
{
    TTestDatabase db(TTestDatabase::Empty);
    QVERIFY(db.IsValid());
    const QString script = QStringLiteral("create table ok1 (a integer);\n\ncreate table bad (a nosuchtype);\n"
                                          "create table never (a integer);\n");
    QString error;
    QVERIFY(!TSchemaRunner::RunScript(db.Connection(), script, QStringLiteral("050_x.sql"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("050_x.sql, строка 3:\ncreate table bad (a nosuchtype)\n")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("NOSUCHTYPE"), Qt::CaseInsensitive), qPrintable(error));
    TClassConnectionIB c(db.Database());
    // The run stops at the failure but keeps earlier work: OK1 exists and NEVER does not, hence 1.
    // Unquoted names are stored in upper case.
    QCOMPARE(c.QueryValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in "
                                         "('OK1', 'NEVER')"))
                 .toInt(),
             1);
}

void TestConnectionSchema::buildDatabaseOrderAndRename()
{
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("schema"));
    QVERIFY(QDir().mkpath(schema));
    // Written in reverse order on purpose of the check: 020 inserts into the table that 010
    // creates, so the build works only if files are run by name.
    write(schema + QStringLiteral("/020_b.sql"), "insert into t values ('второй');\n");
    write(schema + QStringLiteral("/010_a.sql"), "create table t (s varchar(20));\ninsert into t values ('первый');\n");
    // Running this text as SQL would fail the build, so success shows that only .sql files are
    // picked up.
    write(schema + QStringLiteral("/readme.txt"), "not sql;");
    // The "prog" folder does not exist yet; BuildDatabase() has to create it.
    const QString out = dir.filePath(QStringLiteral("prog/zantrel_emp.new"));
    QString error;
    QVERIFY2(TSchemaRunner::BuildDatabase(out, schema, &error), qPrintable(error));
    // Hidden files are listed too, so any working file left beside the result would fail the
    // comparison.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("prog"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"zantrel_emp.new"});
    TFbDatabase db;
    db.SetDatabaseName(out);
    QVERIFY(db.Open());
    TClassConnectionIB c(&db);
    QVERIFY(c.Execute(QStringLiteral("select s from t")));
    QCOMPARE(TClassConnectionBase::ColumnToArray(c.DataSet()), (QStringList{"первый", "второй"}));
    // Character set of the new database.
    QCOMPARE(c.QueryValue(QStringLiteral("select trim(rdb$character_set_name) from rdb$database")).toString(),
             QStringLiteral("WIN1251"));
}

void TestConnectionSchema::buildFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("schema"));
    QVERIFY(QDir().mkpath(schema));
    // The first statement is valid, so the build fails only after a database has been partly made.
    write(schema + QStringLiteral("/010_a.sql"), "create table t (s varchar(20));\nbroken statement;\n");
    const QString out = dir.filePath(QStringLiteral("zantrel_emp.new"));
    write(out, "old");
    QString error;
    QVERIFY(!TSchemaRunner::BuildDatabase(out, schema, &error));
    QVERIFY2(error.startsWith(QStringLiteral("010_a.sql, строка 2:")), qPrintable(error));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old file is not even a database; its bytes must survive unchanged, so the target may be
    // replaced only after a complete build.
    QCOMPARE(f.readAll(), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zantrel_emp.new"});
    QVERIFY(!TSchemaRunner::BuildDatabase(out, dir.filePath(QStringLiteral("missing")), &error));
}

void TestConnectionSchema::fixtureFromSchema()
{
    const QStringList files = TSchemaRunner::SchemaFiles(QStringLiteral(ZANTREL_SCHEMA_DIR));
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));
    QVERIFY(QFileInfo::exists(db.Path()));
    TClassConnectionIB c(db.Database());
    const int tables =
        c.QueryValue(QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0")).toInt();
    // The expectation follows the schema folder: with no schema files the fixture has no user
    // tables, otherwise at least one. The system_flag filter leaves out the engine's own tables.
    QVERIFY(files.isEmpty() ? tables == 0 : tables > 0);
    // Exec commits: another attachment sees the work.
    if (!files.isEmpty()) {
        QVERIFY(db.Exec(QStringLiteral("create table fixture_probe (a integer)")));
        QVERIFY(db.Exec(QStringLiteral("insert into fixture_probe values (:a)"), {5}, {"a"}));
        // A failing statement must return false and leave the engine's message, with the table
        // name in upper case, in Error().
        QVERIFY(!db.Exec(QStringLiteral("insert into no_such values (1)")));
        QVERIFY(db.Error().contains(QStringLiteral("NO_SUCH")));
    }
}

void TestConnectionSchema::fixturesAreSeparate()
{
    QString folder;
    {
        QElapsedTimer t;
        t.start();
        TTestDatabase a;
        TTestDatabase b;
        QVERIFY(a.IsValid() && b.IsValid());
        QVERIFY(a.Path() != b.Path());
        QVERIFY(a.Exec(QStringLiteral("create table only_in_a (x integer)")));
        TClassConnectionIB c(b.Database());
        QCOMPARE(
            c.QueryValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ONLY_IN_A'"))
                .toInt(),
            0);
        // Copied out because the fixture is gone after the closing brace, where the check that its
        // folder was removed takes place.
        folder = a.Folder();
        qInfo("two fixtures from the template: %lld ms", t.elapsed());
    }
    QVERIFY(!QFileInfo::exists(folder));
}

// Supplies a main() with a QCoreApplication, which is enough here because no test starts this
// executable again as a helper.
QTEST_GUILESS_MAIN(TestConnectionSchema)
#include "tst_connection_schema.moc"
