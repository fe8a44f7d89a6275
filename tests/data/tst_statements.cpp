// Every statement the program holds is prepared against a database made from
// the schema, so a schema change that breaks a statement fails here at once.
//
// The statements are found in the source tree itself: every string literal
// (adjacent literals joined) of the program's folders that reads as a whole
// select, insert, update, delete, execute or merge statement. A literal
// joined at run time to other text ("... from " + table) is no whole
// statement and is left out; statements built at run time are listed below.
// The staging tables the merges create ("create ... tmp_...") are made first.
#include "FbQueryUnit.h"
#include "TestDatabaseUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
struct TLiteral {
    QString Text;
    QString Where; // file:line
    bool Joined = false;
};

bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The string literals of one C++ source, adjacent ones joined.
QList<TLiteral> literalsOf(const QString& src, const QString& file)
{
    QList<TLiteral> out;
    const int n = src.size();
    int i = 0;
    TLiteral cur;
    bool open = false; // a group of adjacent literals is being read
    int groupStart = -1;
    auto lineAt = [&](int pos) { return src.left(pos).count(QLatin1Char('\n')) + 1; };
    auto finish = [&](int endPos) {
        if (!open)
            return;
        // Joined at run time: a "+" before the group or after it (past the
        // closing brackets of QStringLiteral and the like), or ".arg(".
        int k = endPos;
        while (k < n && (src[k].isSpace() || src[k] == QLatin1Char(')')))
            ++k;
        bool joined = k < n && src[k] == QLatin1Char('+');
        if (k + 4 < n && src.mid(k, 5) == QStringLiteral(".arg("))
            joined = true;
        int b = groupStart - 1;
        while (b >= 0 && (src[b].isSpace() || src[b] == QLatin1Char('(') || identChar(src[b])))
            --b;
        if (b >= 0 && src[b] == QLatin1Char('+'))
            joined = true;
        cur.Joined = joined;
        out.append(cur);
        cur = TLiteral();
        open = false;
    };
    while (i < n) {
        const QChar c = src[i];
        if (c == QLatin1Char('/') && i + 1 < n && src[i + 1] == QLatin1Char('/')) {
            while (i < n && src[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && src[i + 1] == QLatin1Char('*')) {
            const int e = src.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A character literal (digit separators do not occur in this tree).
            ++i;
            while (i < n && src[i] != QLatin1Char('\'')) {
                if (src[i] == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            ++i;
            continue;
        }
        const bool raw =
            c == QLatin1Char('R') && i + 1 < n && src[i + 1] == QLatin1Char('"') && (i == 0 || !identChar(src[i - 1]));
        if (c == QLatin1Char('"') || raw) {
            if (!open) {
                open = true;
                groupStart = i;
                cur.Where = file + QLatin1Char(':') + QString::number(lineAt(i));
            }
            if (raw) {
                const int paren = src.indexOf(QLatin1Char('('), i + 2);
                const QString delim = QLatin1Char(')') + src.mid(i + 2, paren - i - 2) + QLatin1Char('"');
                const int e = src.indexOf(delim, paren + 1);
                cur.Text += src.mid(paren + 1, (e < 0 ? n : e) - paren - 1);
                i = e < 0 ? n : e + delim.size();
            } else {
                ++i;
                while (i < n && src[i] != QLatin1Char('"')) {
                    if (src[i] == QLatin1Char('\\') && i + 1 < n) {
                        const QChar e = src[i + 1];
                        cur.Text += e == QLatin1Char('n')   ? QStringLiteral("\n")
                                    : e == QLatin1Char('r') ? QStringLiteral("\r")
                                    : e == QLatin1Char('t') ? QStringLiteral("\t")
                                                            : QString(e);
                        i += 2;
                        continue;
                    }
                    cur.Text += src[i];
                    ++i;
                }
                ++i;
            }
            // Adjacent literals (only blanks between) belong to the same group.
            int k = i;
            while (k < n && src[k].isSpace())
                ++k;
            if (k < n && (src[k] == QLatin1Char('"') ||
                          (src[k] == QLatin1Char('R') && k + 1 < n && src[k + 1] == QLatin1Char('"')))) {
                i = k;
                continue;
            }
            finish(i);
            continue;
        }
        ++i;
    }
    return out;
}

bool isStatement(const QString& text)
{
    const QString t = text.simplified().toLower();
    if (t.startsWith(QStringLiteral("select ")))
        return t.contains(QStringLiteral(" from "));
    if (t.startsWith(QStringLiteral("insert into ")) || t.startsWith(QStringLiteral("delete from ")) ||
        t.startsWith(QStringLiteral("merge into ")) || t.startsWith(QStringLiteral("update or insert into ")))
        return true;
    if (t.startsWith(QStringLiteral("update ")))
        return t.contains(QStringLiteral(" set "));
    if (t.startsWith(QStringLiteral("execute procedure ")) || t.startsWith(QStringLiteral("execute block")))
        return true;
    return false;
}

bool isStagingDdl(const QString& text)
{
    const QString t = text.simplified().toLower();
    return t.startsWith(QStringLiteral("create ")) && t.contains(QStringLiteral("table tmp_"));
}

// A statement text as it runs: the where placeholder of the grid's base texts
// is empty when no condition is set. A base text kept in a variable and
// completed at run time ("... where t.lpunpp=" + code, "... from city where "
// + conditions) is completed with a value of the kind it waits for.
QString asRun(QString text)
{
    static const QRegularExpression placeholder(QStringLiteral(":wherereplace:"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression waitsForValue(QStringLiteral("(=|<>|>|<|>=|<=)$"));
    static const QRegularExpression waitsForCondition(QStringLiteral("\\b(where|and|or)$"),
                                                      QRegularExpression::CaseInsensitiveOption);
    text = text.replace(placeholder, QString()).trimmed();
    if (waitsForValue.match(text).hasMatch())
        text += QStringLiteral(" 0");
    else if (waitsForCondition.match(text).hasMatch())
        text += QStringLiteral(" 1=1");
    return text;
}

QStringList sourceFiles()
{
    QStringList files;
    for (const char* folder : {"app", "core", "data", "model", "exchange", "ui", "screens", "tools"}) {
        QDirIterator it(QStringLiteral(ZANTREL_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}
} // namespace

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void literalScanner_data();
    void literalScanner();
    void everyStatementPrepares();
};

void TestStatements::literalScanner_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("statements"); // whole statements found (not joined)
    QTest::newRow("adjacent literals") << "f(QStringLiteral(\"select a \"\n  \"from t\"));"
                                       << QStringList{"select a from t"};
    QTest::newRow("joined at run time") << "x = QStringLiteral(\"select a from \") + name;" << QStringList{};
    QTest::newRow("joined before") << "x = a + QStringLiteral(\"select a from t\");" << QStringList{};
    QTest::newRow("arg") << "x = QStringLiteral(\"select %1 from t\").arg(c);" << QStringList{};
    QTest::newRow("comments skipped") << "// \"select a from t\"\n/* \"delete from t\" */ y = \"update t set a = 1\";"
                                      << QStringList{"update t set a = 1"};
    QTest::newRow("escapes and char literals")
        << "c = '\"'; s = \"select 'a\\\"b' from t\";" << QStringList{"select 'a\"b' from t"};
    QTest::newRow("raw") << "s = R\"(select \"X\" from t)\";" << QStringList{"select \"X\" from t"};
    QTest::newRow("messages are no statements")
        << "s = \"Select the file from the list\"; t = \"update\";" << QStringList{"Select the file from the list"};
}

void TestStatements::literalScanner()
{
    QFETCH(QString, source);
    QFETCH(QStringList, statements);
    QStringList found;
    for (const TLiteral& l : literalsOf(source, QStringLiteral("x.cpp")))
        if (!l.Joined && isStatement(l.Text))
            found << l.Text;
    QCOMPARE(found, statements);
}

void TestStatements::everyStatementPrepares()
{
    TTestDatabase db;
    QVERIFY2(db.IsValid(), qPrintable(db.Error()));

    QList<TLiteral> statements;
    QList<TLiteral> staging;
    for (const QString& path : sourceFiles()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString rel = QDir(QStringLiteral(ZANTREL_SOURCE_DIR)).relativeFilePath(path);
        for (const TLiteral& l : literalsOf(QString::fromUtf8(f.readAll()), rel)) {
            if (l.Joined)
                continue;
            if (isStatement(l.Text))
                statements << l;
            else if (isStagingDdl(l.Text))
                staging << l;
        }
    }
    // A tree with its statements gone would pass for the wrong reason.
    QVERIFY2(statements.size() > 50, qPrintable(QString::number(statements.size())));

    for (const TLiteral& l : staging)
        QVERIFY2(db.Exec(asRun(l.Text)), qPrintable(l.Where + QStringLiteral(": ") + db.Error()));

    QStringList failures;
    for (const TLiteral& l : statements) {
        const QString sql = asRun(l.Text);
        TFbQuery q(db.Database());
        // Bodies of execute block hold ":var" of their own.
        q.SetSQL(sql, !sql.simplified().toLower().startsWith(QStringLiteral("execute block")));
        if (!q.Prepare())
            failures << l.Where + QStringLiteral("\n  ") + sql.simplified() + QStringLiteral("\n  ") +
                            q.LastError().simplified();
        q.Unprepare();
    }
    QVERIFY2(failures.isEmpty(),
             qPrintable(QString::number(failures.size()) + QStringLiteral(" of ") + QString::number(statements.size()) +
                        QStringLiteral(" statements do not prepare:\n") + failures.join(QStringLiteral("\n"))));
    db.Database()->Rollback();
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
