// The structure update script runner (update_ms.sql).
#include "ClassConnectionIBUnit.h"
#include "TestDatabaseUnit.h"
#include "UpdateScriptUnit.h"

#include <QStringEncoder>
#include <QtTest>
#include <memory>

// Drives RunUpdateScript end to end: a test writes a tagged script into the folder of a scratch
// database, runs it, then checks the return value, the message text, the rows left behind and
// whether the script file still exists. Script lines carry tags: V gates on the version, T picks
// SQL or CMD, A holds the statement or command and P its parameter. init() gives each test a new
// database with version 1.9 stored, so writeScript() has to come before the run. The scripts
// insert into the log table, and count() reads it through a second connection object, which is how
// a test tells which lines took effect.
class TestUpdateScript : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void versionGating_data();
    void versionGating();
    void blankLineEndsScript();
    void emptyVersionCountsAsZero();
    void delFile_data();
    void delFile();
    void failureAfterCommitKeepsCommittedWork();
    void malformedVersionFails();
    void procedureBodyWithColonVariables();
    void windows1251Text();
    void transStartAndIgnoredKinds();
    void missingScript();

private:
    void writeScript(const QStringList& lines, bool finalNewline = true);
    QString scriptPath() const { return FDb->Folder() + QStringLiteral("/update_ms.sql"); }
    int count(const QString& where = QString());

    std::unique_ptr<TTestDatabase> FDb;
};

// Runs before every test function and every data row, so a script that commits cannot affect the
// next case. A failed check here makes Qt Test skip the test body.
void TestUpdateScript::init()
{
    FDb = std::make_unique<TTestDatabase>(TTestDatabase::Empty);
    QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
    QVERIFY(FDb->Exec(QStringLiteral("create table dbset (name varchar(30), val_str varchar(100))")));
    QVERIFY(FDb->Exec(QStringLiteral("create table log (tag varchar(40))")));
    // The baseline for the gating tests: 1.9 is what the V tag of each script line is compared
    // with.
    QVERIFY(FDb->Exec(QStringLiteral("insert into dbset values ('Version', '1.9')")));
}

void TestUpdateScript::cleanup()
{
    FDb.reset();
}

// Joins the lines with CRLF and stores them as windows-1251 bytes. Passing false for finalNewline
// leaves the last line unterminated, so the runner has to accept a script that ends at end of
// file.
void TestUpdateScript::writeScript(const QStringList& lines, bool finalNewline)
{
    QStringEncoder enc("windows-1251");
    QFile f(scriptPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = lines.join(QStringLiteral("\r\n"));
    if (finalNewline)
        text += QStringLiteral("\r\n");
    // The file is flushed and closed when f goes out of scope, so the complete script is on disk
    // before the runner opens it.
    f.write(enc.encode(text));
}

int TestUpdateScript::count(const QString& where)
{
    // A connection object of its own, apart from the one the runner was given, so the count does
    // not go through the runner's connection.
    TClassConnectionIB c(FDb->Database());
    return c
        .QueryValue(QStringLiteral("select count(*) from log") +
                    (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toInt();
}

void TestUpdateScript::versionGating_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("runs");
    QTest::newRow("same") << "<V>1.9</V>" << false;
    QTest::newRow("older") << "<V>1.8.5</V>" << false;
    QTest::newRow("none") << "" << false;
    QTest::newRow("newer fourth part") << "<V>1.9.0.1</V>" << true;
    QTest::newRow("1.10 is newer than 1.9") << "<V>1.10</V>" << true;
    QTest::newRow("always") << "<V>----</V>" << true;
    QTest::newRow("blank parts") << "<V> 2 </V>" << true;
}

void TestUpdateScript::versionGating()
{
    QFETCH(QString, version);
    QFETCH(bool, runs);
    // This line has T before A with a lower-case kind, and the next has T before V with a
    // lower-case command, so neither tag order nor case may matter. The commit is ungated, so a
    // row count of 0 can only come from the gated insert.
    writeScript({version + QStringLiteral("<T>sql</T><A>insert into log values ('x')</A>"),
                 QStringLiteral("<T>CMD</T><V>----</V><A>transcommit</A>")});
    QString result;
    QVERIFY2(RunUpdateScript(FDb->Connection(), FDb->Folder(), result), qPrintable(result));
    QCOMPARE(result, QString());
    QCOMPARE(count(), runs ? 1 : 0);
    // A successful run removes the script, even if its gated line was skipped.
    QVERIFY(!QFile::exists(scriptPath()));
}

// A line of nothing but spaces stops the reading. The insert of 'b' and its commit are not
// reached, yet the run counts as a success and the file is removed.
void TestUpdateScript::blankLineEndsScript()
{
    writeScript({QStringLiteral("<V>----</V><T>SQL</T><A>insert into log values ('a')</A>"),
                 QStringLiteral("<V>----</V><T>CMD</T><A>TRANSCOMMIT</A>"), QStringLiteral("   "),
                 QStringLiteral("<V>----</V><T>SQL</T><A>insert into log values ('b')</A>"),
                 QStringLiteral("<V>----</V><T>CMD</T><A>TRANSCOMMIT</A>")});
    QString result;
    QVERIFY(RunUpdateScript(FDb->Connection(), FDb->Folder(), result));
    QCOMPARE(count(), 1);
    QCOMPARE(count(QStringLiteral("tag = 'b'")), 0);
    QVERIFY(!QFile::exists(scriptPath()));
}

void TestUpdateScript::emptyVersionCountsAsZero()
{
    QVERIFY(FDb->Exec(QStringLiteral("delete from dbset")));
    writeScript({QStringLiteral("<V>0.0.0.1</V><T>SQL</T><A>insert into log values ('a')</A>"),
                 QStringLiteral("<V>0.0</V><T>SQL</T><A>insert into log values ('b')</A>"),
                 QStringLiteral("<V>----</V><T>SQL</T><A>update dbset set val_str = '2.0'</A>"),
                 QStringLiteral("<V>----</V><T>CMD</T><A>TRANSCOMMIT</A>")},
                false);
    QString result;
    QVERIFY2(RunUpdateScript(FDb->Connection(), FDb->Folder(), result), qPrintable(result));
    QCOMPARE(count(), 1);
}

// The parameter has to be a bare file name. Anything with a slash, a backslash or a parent step is
// refused, as is an empty name, while a file that does not exist is no error.
void TestUpdateScript::delFile_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("victimGone");
    QTest::newRow("missing file") << "nothing_here.txt" << true << false;
    QTest::newRow("present, name upper-cased") << "victim.txt" << true << true;
    QTest::newRow("parent folder") << "../victim.txt" << false << false;
    QTest::newRow("absolute") << "/etc/passwd" << false << false;
    QTest::newRow("sub folder") << "sub/victim.txt" << false << false;
    QTest::newRow("backslash") << "..\\victim.txt" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

// Places a file of the same name in the folder and in its subfolder, so a delete that went to the
// wrong place would show. On refusal the script stays on disk and the message ends with the
// failing line, word for word.
void TestUpdateScript::delFile()
{
    QFETCH(QString, param);
    QFETCH(bool, ok);
    QFETCH(bool, victimGone);
    const QString victim = FDb->Folder() + QStringLiteral("/victim.txt");
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.close();
    QDir(FDb->Folder()).mkdir(QStringLiteral("sub"));
    QFile s(FDb->Folder() + QStringLiteral("/sub/victim.txt"));
    QVERIFY(s.open(QIODevice::WriteOnly));
    s.close();
    const QString line = QStringLiteral("<V>----</V><T>CMD</T><A>DelFile</A><P>") + param + QStringLiteral("</P>");
    writeScript({line});
    QString result;
    QCOMPARE(RunUpdateScript(FDb->Connection(), FDb->Folder(), result), ok);
    QCOMPARE(result.isEmpty(), ok);
    QCOMPARE(QFile::exists(victim), !victimGone);
    QVERIFY(QFile::exists(FDb->Folder() + QStringLiteral("/sub/victim.txt")));
    // Needs a Unix-like host, where this file exists.
    QVERIFY(QFile::exists(QStringLiteral("/etc/passwd")));
    QCOMPARE(QFile::exists(scriptPath()), !ok);
    if (!ok) {
        QVERIFY(result.startsWith(
            QStringLiteral("Структура базы данных НЕ была модифицирована.\r\nНекорректных операций: 1\r\n")));
        QVERIFY(result.endsWith(QStringLiteral("\r\nSQL=") + line));
    }
}

// The first insert is committed, the second is pending when the bad line fails, and the third
// comes after it. Only 'first' may remain: the pending work is undone and the run stops at the
// first error.
void TestUpdateScript::failureAfterCommitKeepsCommittedWork()
{
    // The CMT tag makes the line longer than what is executed, so the message must quote the whole
    // raw line and not just the statement.
    const QString bad = QStringLiteral("<V>1.9.1</V><T>SQL</T><A>insert into no_such_table values (1)</A><CMT>x</CMT>");
    writeScript({QStringLiteral("<V>1.9.1</V><T>SQL</T><A>insert into log values ('first')</A>"),
                 QStringLiteral("<V>1.9.1</V><T>CMD</T><A>TRANSCOMMIT</A>"),
                 QStringLiteral("<V>1.9.1</V><T>SQL</T><A>insert into log values ('second')</A>"), bad,
                 QStringLiteral("<V>1.9.1</V><T>SQL</T><A>insert into log values ('third')</A>")});
    QString result;
    QVERIFY(!RunUpdateScript(FDb->Connection(), FDb->Folder(), result));
    QCOMPARE(count(QStringLiteral("tag = 'first'")), 1);
    QCOMPARE(count(QStringLiteral("tag = 'second'")), 0);
    QCOMPARE(count(QStringLiteral("tag = 'third'")), 0);
    QVERIFY(QFile::exists(scriptPath()));
    // The exact text: header, the connection's error (with the server's message), the line.
    const QString head = QStringLiteral("Структура базы данных НЕ была модифицирована.\r\nНекорректных операций: 1\r\n"
                                        "Ошибка при выполнении запроса. TClassConnectionExecuteIB.Execute\r\n");
    QVERIFY2(result.startsWith(head), qPrintable(result));
    QVERIFY(result.endsWith(QStringLiteral("\r\nSQL=") + bad));
    // Cuts out the part between the header and the quoted line. The 6 is the length of the
    // separator: CR, LF and the four characters of SQL=.
    const QString server = result.mid(head.size(), result.size() - head.size() - bad.size() - 6);
    // Firebird folds unquoted identifiers to upper case, hence the spelling.
    QVERIFY2(server.contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(server));
    // The connection works on afterwards, inside a transaction, recognising parameters.
    TClassConnectionIB* c = FDb->Connection();
    QVERIFY(c->InTransaction());
    QVERIFY(c->ParamCheck());
}

// The part "9a" is not a number. The line must fail with the offending version in the message,
// since skipping it silently would hide a broken script.
void TestUpdateScript::malformedVersionFails()
{
    const QString line = QStringLiteral("<V>1.9a</V><T>SQL</T><A>insert into log values ('x')</A>");
    writeScript({line});
    QString result;
    QVERIFY(!RunUpdateScript(FDb->Connection(), FDb->Folder(), result));
    QVERIFY2(result.contains(QStringLiteral("1.9a")), qPrintable(result));
    QVERIFY(result.endsWith(QStringLiteral("SQL=") + line));
    QCOMPARE(count(), 0);
}

// Inside the body :a and :x are procedure variables, so they must reach the server untouched and
// not be bound as query parameters. The first commit makes the procedure available to the call,
// which stores 'ok' || '!' = 'ok!'. The closing commit is gated at 2.0 and must still run after
// the line above it has set the stored version to 2.0.
void TestUpdateScript::procedureBodyWithColonVariables()
{
    writeScript(
        {QStringLiteral("<V>2.0</V><T>SQL</T><M>[PROC]</M><A>create procedure p_log (a varchar(10)) as declare "
                        "variable x varchar(20); begin x = :a || '!'; insert into log values (:x); end</A>"),
         QStringLiteral("<V>2.0</V><T>CMD</T><A>TRANSCOMMIT</A>"),
         QStringLiteral("<V>2.0</V><T>SQL</T><A>execute procedure p_log('ok')</A>"),
         QStringLiteral("<V>2.0</V><T>SQL</T><A>update dbset set val_str = '2.0' where upper(name) = 'VERSION'</A>"),
         QStringLiteral("<V>2.0</V><T>CMD</T><A>TRANSCOMMIT</A>")});
    QString result;
    QVERIFY2(RunUpdateScript(FDb->Connection(), FDb->Folder(), result), qPrintable(result));
    QCOMPARE(count(QStringLiteral("tag = 'ok!'")), 1);
    TClassConnectionIB c(FDb->Database());
    QCOMPARE(c.QueryValue(QStringLiteral("select val_str from dbset")).toString(), QStringLiteral("2.0"));
}

// Ё and ё lie outside the contiguous block of Cyrillic letters in windows-1251, so they reveal a
// wrong decoding that other letters might survive.
void TestUpdateScript::windows1251Text()
{
    writeScript({QStringLiteral("<CMT>Ёлки</CMT><V>----</V><T>SQL</T><A>insert into log values ('Ёжик и ёлка')</A>"),
                 QStringLiteral("<V>----</V><T>CMD</T><A>TRANSCOMMIT</A>")});
    QString result;
    QVERIFY2(RunUpdateScript(FDb->Connection(), FDb->Folder(), result), qPrintable(result));
    QCOMPARE(count(QStringLiteral("tag = 'Ёжик и ёлка'")), 1);
}

// An unknown command and an unknown kind are passed over without an error, and TRANSSTART is
// accepted. The insert after them still runs, but stays uncommitted and disappears with the
// rollback.
void TestUpdateScript::transStartAndIgnoredKinds()
{
    writeScript({QStringLiteral("<V>----</V><T>CMD</T><A>TRANSSTART</A>"),
                 QStringLiteral("<V>----</V><T>CMD</T><A>NOSUCHCOMMAND</A>"),
                 QStringLiteral("<V>----</V><T>XYZ</T><A>whatever</A>"),
                 QStringLiteral("<V>----</V><T>SQL</T><A>insert into log values ('a')</A>")});
    QString result;
    QVERIFY2(RunUpdateScript(FDb->Connection(), FDb->Folder(), result), qPrintable(result));
    // The runner does not commit: the script must.
    QVERIFY(FDb->Connection()->Rollback());
    QCOMPARE(count(), 0);
}

// Nothing has written a script into the new folder, so the run must report failure with a message
// and not treat the absence as nothing to do.
void TestUpdateScript::missingScript()
{
    QString result;
    QVERIFY(!RunUpdateScript(FDb->Connection(), FDb->Folder(), result));
    QVERIFY(!result.isEmpty());
}

// Runs under QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateScript)
#include "tst_updatescript.moc"
