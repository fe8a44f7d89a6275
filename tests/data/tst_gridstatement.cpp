// The statement of a data grid and its filters without any widget: the
// composer (parts, placeholder, order and sort marks, bound values), the
// conditions of the one-line filter, and the local row filter over a dataset.
#include "DataSetUnit.h"
#include "FilterConditionUnit.h"
#include "GridFilterUnit.h"
#include "SqlComposerUnit.h"

#include <QtTest>

namespace {
// Three tagged columns for the trio and multi_l rows. With trio, the first typed word goes to F1,
// the second to F2 and the third to F3.
const QString kTrio = QStringLiteral("<F1>t.fam</F1><F2>t.im</F2><F3>t.ot</F3>");

// Keeps the order of the bindings, so the comparisons below check the order of names as well as
// which ones are present.
QStringList names(const QList<TSqlComposer::TBinding>& b)
{
    QStringList r;
    for (const auto& x : b)
        r << x.first;
    return r;
}

// id, name, num, born: six rows.
void fill(TDataSet& ds)
{
    // The fields are defined before the dataset opens, and each row below gives its values in this
    // same order.
    ds.SetFieldDefs({{QStringLiteral("ID"), ftInteger},
                     {QStringLiteral("NAME"), ftString, 20},
                     {QStringLiteral("NUM"), ftFloat},
                     {QStringLiteral("BORN"), ftDate}});
    ds.Open();
    ds.AppendRow({1, QStringLiteral("Иванов"), 10.5, QDate(1970, 1, 2)});
    // A null date next to a filled name and number: "BORN <> NULL" must leave this row out.
    ds.AppendRow({2, QStringLiteral("Петров"), 2.0, QVariant()});
    ds.AppendRow({3, QStringLiteral("O'Brien"), 100.0, QDate(2001, 5, 6)});
    // Shares NUM 10.5 with row 1, so a filter on that number has to tell the two apart by name.
    // The small ё lies outside the contiguous а-я range of Unicode, which makes it a real test of
    // case folding.
    ds.AppendRow({4, QStringLiteral("ёлкин"), 10.5, QDate(1999, 12, 31)});
    // The row with no name, number or date; "NAME = NULL" must find it and no other.
    ds.AppendRow({5, QString(), QVariant(), QVariant()});
    ds.AppendRow({6, QStringLiteral("Иванова"), -3.0, QDate(1970, 1, 2)});
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name then runs once per row of it, so the column names and types in both must agree.
class TestGridStatement : public QObject {
    Q_OBJECT

private slots:
    void composition_data();
    void composition();
    void partsAndBindings();
    void sortMarks_data();
    void sortMarks();

    // ---- the conditions of the one-line filter (statement text and bound values)

    void compose_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        // What the typed text must read after the call, which can differ from what goes into the
        // statement.
        QTest::addColumn<QString>("edit");

        // Trimming comes before the % is added, so the value is "ИВА%" with no blanks inside, and
        // the trimmed text is also handed back to the edit.
        QTest::newRow("starting trims") << "starting"
                                        << "t.code"
                                        << "  ИВА  "
                                        << " and t.code like :fltv1" << QVariantList{"ИВА%"} << "ИВА";
        // The quote is not doubled, because the text travels as a bound value and never becomes
        // part of the statement. The mode is matched in any case.
        QTest::newRow("equal quote") << "EQUAL"
                                     << "t.code"
                                     << "O'B"
                                     << " and t.code = :fltv1" << QVariantList{"O'B"} << "O'B";
        // A % the user typed is kept as it is: "50%" wrapped in wildcards gives "%50%%".
        QTest::newRow("like") << "like"
                              << "t.name"
                              << "50%"
                              << " and t.name like :fltv1" << QVariantList{"%50%%"} << "50%";
        // A run of blanks becomes one % in the value but one space in the edit, so "ЛЕНИНА   12"
        // searches for "%ЛЕНИНА%12%".
        QTest::newRow("like_spaced") << "LIKE_SPACED"
                                     << "t.name"
                                     << "ЛЕНИНА   12"
                                     << " and t.name like :fltv1" << QVariantList{"%ЛЕНИНА%12%"} << "ЛЕНИНА 12";
        // One placeholder per word. The double blank after A must not yield an empty fourth value.
        QTest::newRow("equal_in") << "equal_in"
                                  << "t.code"
                                  << "A  B C"
                                  << " and t.code in (:fltv1, :fltv2, :fltv3)" << QVariantList{"A", "B", "C"}
                                  << "A B C";
        QTest::newRow("trio three") << "trio" << kTrio << "ИВАНОВ ПЕТР СЕРГЕЕВИЧ"
                                    << " and t.fam like :fltv1 and t.im like :fltv2 and t.ot like :fltv3"
                                    << QVariantList{"ИВАНОВ%", "ПЕТР%", "СЕРГЕЕВИЧ%"} << "ИВАНОВ ПЕТР СЕРГЕЕВИЧ";
        // With fewer words than fields, the fields left without a word get no condition at all.
        QTest::newRow("trio surname") << "trio" << kTrio << "ИВАНОВ"
                                      << " and t.fam like :fltv1" << QVariantList{"ИВАНОВ%"} << "ИВАНОВ";
        QTest::newRow("trio initial") << "trio" << kTrio << "ИВАНОВ  П"
                                      << " and t.fam like :fltv1 and t.im like :fltv2" << QVariantList{"ИВАНОВ%", "П%"}
                                      << "ИВАНОВ П";
        // With more words than fields, the surplus stays together in the last one: four words give
        // "А%", "Б%" and "В Г%".
        QTest::newRow("trio rest to last") << "trio" << kTrio << "А Б В Г"
                                           << " and t.fam like :fltv1 and t.im like :fltv2 and t.ot like :fltv3"
                                           << QVariantList{"А%", "Б%", "В Г%"} << "А Б В Г";
        // Digits give no condition in this mode, yet the typed text stays in the edit.
        QTest::newRow("trio digits") << "trio" << kTrio << "12345"
                                     << "" << QVariantList{} << "12345";
        QTest::newRow("multi_l") << "MULTI_L" << kTrio << "ВАН"
                                 << " and t.fam like :fltv1" << QVariantList{"%ВАН%"} << "ВАН";
        // The part of the mode after the dot changes the value alone: the digit is taken out of
        // "ЛЕН1НА" for the search, while the edit still shows it.
        QTest::newRow("del_num") << "like.del_num"
                                 << "t.name"
                                 << "ЛЕН1НА"
                                 << " and t.name like :fltv1" << QVariantList{"%ЛЕННА%"} << "ЛЕН1НА";
        // From "Ё-Ж.1#z" the digit and the # are dropped, while letters, hyphen and dot stay. The
        // unknown third part of the mode has no effect.
        QTest::newRow("stay_chr") << "starting.STAY_CHR.ignored"
                                  << "t.name"
                                  << "Ё-Ж.1#z"
                                  << " and t.name like :fltv1" << QVariantList{"Ё-Ж.z%"} << "Ё-Ж.1#z";
        // The entry itself is the condition here; the typed text is not used and the edit is
        // emptied.
        QTest::newRow("noop") << "noop"
                              << " and t.num > 25"
                              << "что угодно"
                              << " and t.num > 25" << QVariantList{} << "";
        // A placeholder inside a quoted literal would be plain text to the database, so the
        // literal is split around the marker and joined again with ||. The brackets keep the
        // joined pieces one operand of like.
        QTest::newRow("embed in literal") << "embed"
                                          << " and t.code like '%:###:%'"
                                          << " O'B "
                                          << " and t.code like ('%' || :fltv1 || '%')" << QVariantList{"O'B"} << "O'B";
        // A marker that fills its literal replaces it, quotes included. In the second literal the
        // piece before the marker keeps its doubled quote and is closed again, giving 'a'''. Both
        // places use the same name, so a single value is bound.
        QTest::newRow("embed whole literal")
            << "embed"
            << " and t.code = ':###:' and t.x = 'a'':###:'"
            << "Q"
            << " and t.code = :fltv1 and t.x = ('a''' || :fltv1)" << QVariantList{"Q"} << "Q";
        QTest::newRow("embed bare") << "EMBED"
                                    << " and t.num = :###:"
                                    << "20"
                                    << " and t.num = :fltv1" << QVariantList{"20"} << "20";
        // Blanks alone count as no input: no condition, and the edit is emptied.
        QTest::newRow("empty like") << "like"
                                    << "t.name"
                                    << "   "
                                    << "" << QVariantList{} << "";
        // Gives no condition either, but unlike the blank input above the text is left untouched,
        // outer blanks included.
        QTest::newRow("other") << "other"
                               << "t.name"
                               << " X "
                               << "" << QVariantList{} << " X ";
        QTest::newRow("unknown mode") << "nosuch"
                                      << "t.name"
                                      << "X"
                                      << "" << QVariantList{} << "X";
    }

    void compose()
    {
        QFETCH(QString, mode);
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, edit);
        // ComposeCondition rewrites the text it is given, so it gets a copy, which is compared
        // with the edit column afterwards.
        QString text = typed;
        const TFilterCondition c = TFilterComposer::ComposeCondition(mode, entry, text);
        QCOMPARE(c.Sql, sql);
        QCOMPARE(c.Values, values);
        // Names and values are parallel lists, so their lengths must match for each placeholder to
        // get its value.
        QCOMPARE(c.Names.size(), values.size());
        QCOMPARE(text, edit);
    }

    void rowFilter_data();
    void rowFilter();
    void rowFilterRefusals_data();
    void rowFilterRefusals();
    void cellConditions_data();
    void cellConditions();
};

void TestGridStatement::composition_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    // With no placeholder set, the parts go to the end of the base text. Each part carries one
    // blank on either side, which is why two blanks stand wherever two parts meet.
    QTest::newRow("appended") << QString() << "select id from t where 1=1"
                              << "select id from t where 1=1 and num > :f  and id < 6  order by name";
    QTest::newRow("placeholder before group by")
        << ":wherereplace:"
        << "select name from t where 1=1 :wherereplace: group by name"
        << "select name from t where 1=1  and num > :f  and id < 6  group by name order by name";
    QTest::newRow("placeholder in any case")
        << ":wherereplace:"
        << "select name from t where 1=1 :WhereReplace: group by name"
        << "select name from t where 1=1  and num > :f  and id < 6  group by name order by name";
    // Without the marker in the text the parts have no place to go, but the order is still added
    // at the end.
    QTest::newRow("placeholder missing: parts dropped") << ":wherereplace:"
                                                        << "select name from t"
                                                        << "select name from t order by name";
}

void TestGridStatement::composition()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    TSqlComposer c;
    c.SetWherePlaceholder(placeholder);
    c.SetBaseText(base);
    // Setting part 1 first makes the list two long, with part 0 empty; the checks below rely on
    // this.
    c.SetWherePart(1, QStringLiteral("and id < 6"));
    c.SetOrderBy(QStringLiteral("name"));
    // Set last, yet it comes out ahead of the where part: the place in the statement does not
    // depend on the order of the calls. Its uneven outer blanks are evened out to one on each
    // side.
    c.SetFilter(QStringLiteral("  and num > :f "), {15}, {QStringLiteral("f")});
    QCOMPARE(c.Sql(), expected);
    QCOMPARE(c.WherePartCount(), 2);
    QCOMPARE(c.WherePart(0), QString());
    QCOMPARE(c.WherePart(1), QStringLiteral(" and id < 6 "));
}

void TestGridStatement::partsAndBindings()
{
    TSqlComposer c;
    c.SetBaseText(QStringLiteral("select * from t where lpunpp = :lpunpp"));
    c.SetParam(QStringLiteral("lpunpp"), 5);
    c.SetParam(QStringLiteral("LPUNPP"), 7); // the same name, any case
    c.SetFilter(QStringLiteral("and name like :fltv1"), {QStringLiteral("%a%")}, {QStringLiteral("fltv1")});
    c.SetWherePart(0, QStringLiteral("and sect = :sect"), {QStringLiteral("{G}")}, {QStringLiteral("sect")});
    // Index 1 is skipped and stays an empty slot that adds neither text nor bindings.
    c.SetWherePart(2, QStringLiteral("and x = :x"), {1}, {QStringLiteral("x")});
    // The order is parameters, then the filter, then the where parts by index, although the filter
    // was set before part 0.
    QCOMPARE(names(c.Bindings()), (QStringList{"lpunpp", "fltv1", "sect", "x"}));
    // The second SetParam replaced the value under the name as first spelled, instead of adding
    // another entry.
    QCOMPARE(c.Bindings().first().second, QVariant(7));
    // Only the places the statement has.
    QCOMPARE(names(c.BindingsFor({QStringLiteral("SECT"), QStringLiteral("LPUNPP")})), (QStringList{"lpunpp", "sect"}));
    // A cleared part takes its values with it; -1 empties the list.
    QVERIFY(c.ClearWhereParts({0, 9}));
    // Index 9 is past the end of the list and is passed over, while part 0 loses both its text and
    // its value.
    QCOMPARE(names(c.Bindings()), (QStringList{"lpunpp", "fltv1", "x"}));
    QCOMPARE(c.WherePartsText(), QStringLiteral(" and x = :x "));
    QVERIFY(c.ClearWhereParts({-1}));
    QCOMPARE(c.WherePartCount(), 0);
    // The list is already empty, so there is nothing to clear and the result is false.
    QVERIFY(!c.ClearWhereParts({-1}));
    // A new filter replaces the old one with its values.
    c.SetFilter(QString());
    // The parameter was set on its own, not with a part or the filter, so clearing those leaves it
    // in place.
    QCOMPARE(names(c.Bindings()), QStringList{"lpunpp"});
    QCOMPARE(c.Sql(), QStringLiteral("select * from t where lpunpp = :lpunpp"));
    // Outer blanks of any kind, the tab included, become exactly one space on each side, so parts
    // can be joined without running together.
    QCOMPARE(TSqlComposer::Stored(QStringLiteral("  and a = 1\t")), QStringLiteral(" and a = 1 "));
    // Blank text is stored as empty rather than as two spaces, so it adds nothing to the
    // statement.
    QCOMPARE(TSqlComposer::Stored(QStringLiteral("   ")), QString());
}

void TestGridStatement::sortMarks_data()
{
    // When true, the order is written with column numbers counted from 1 instead of names.
    QTest::addColumn<bool>("positions");
    QTest::addColumn<QStringList>("clicks"); // "name", "+num" (Ctrl+click)
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("one click ascending") << false << QStringList{"num"} << " order by NUM";
    QTest::newRow("second click descending") << false << QStringList{"num", "num"} << " order by NUM desc";
    QTest::newRow("two columns in click order")
        << false << QStringList{"name", "name", "+num"} << " order by NAME desc, NUM";
    // The third click finds num already marked: it turns the direction over and keeps num in
    // second place.
    QTest::newRow("ctrl click turns a mark over")
        << false << QStringList{"name", "+num", "+num"} << " order by NAME, NUM desc";
    // A plain click on another column drops both earlier marks.
    QTest::newRow("plain click starts over") << false << QStringList{"name", "+num", "id"} << " order by ID";
    // NUM is the third field and NAME the second, so the marks read "3 desc, 2".
    QTest::newRow("positions") << true << QStringList{"num", "num", "+name"} << " order by 3 desc, 2";
    QTest::newRow("a field the result lacks is left out") << false << QStringList{"gone", "+id"} << " order by ID";
    QTest::newRow("only missing fields: no order") << false << QStringList{"gone"} << "";
}

void TestGridStatement::sortMarks()
{
    QFETCH(bool, positions);
    QFETCH(QStringList, clicks);
    QFETCH(QString, orderBy);
    const QStringList fields{"ID", "NAME", "NUM"};
    TSqlComposer c;
    c.SetBaseText(QStringLiteral("select id, name, num from t"));
    // A starting order that the marks must replace, even in the last row, where no usable mark is
    // left and the order becomes empty.
    c.SetOrderBy(QStringLiteral("id"));
    for (const QString& k : clicks) {
        const bool add = k.startsWith(QLatin1Char('+'));
        c.ClickSortMark(add ? k.mid(1) : k, add);
    }
    // Turns a marked field into its text for the order. An empty answer tells the composer to
    // leave that mark out.
    c.ApplySortMarks([&](const QString& field) {
        const int i = fields.indexOf(field.toUpper());
        if (i < 0)
            return QString();
        return positions ? QString::number(i + 1) : fields.at(i);
    });
    QCOMPARE(c.OrderBy(), orderBy);
    QCOMPARE(c.Sql(), QStringLiteral("select id, name, num from t") + orderBy);
    const QString last = clicks.last().startsWith(QLatin1Char('+')) ? clicks.last().mid(1) : clicks.last();
    // SortMarkOf gives a place counted from 1. In these rows the last click lands on the last
    // mark, so its place equals the number of marks. The upper-case name also checks that case
    // does not matter.
    QCOMPARE(c.SortMarkOf(last.toUpper()), c.SortMarks().size());
    // Zero stands for a column without a mark.
    QCOMPARE(c.SortMarkOf(QStringLiteral("nosuch")), 0);
}

void TestGridStatement::rowFilter_data()
{
    QTest::addColumn<QString>("expression");
    // The ids expected to pass, in dataset order; an empty list means that no row matches.
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("empty lets all through") << "" << QList<int>{1, 2, 3, 4, 5, 6};
    // Without wildcards the whole text must match, so Иванова in row 6 stays out.
    QTest::newRow("text ignoring case") << "NAME = 'иванов'" << QList<int>{1};
    QTest::newRow("ё upper-cased") << "NAME = 'ЁЛКИН'" << QList<int>{4};
    QTest::newRow("pattern") << "NAME = 'ИВАН*'" << QList<int>{1, 6};
    // The underscore stands for exactly one character: ИВАНОВА has one after ОВ, ИВАНОВ has none.
    QTest::newRow("like") << "NAME LIKE '%ОВ_'" << QList<int>{6};
    QTest::newRow("quote doubled") << "NAME = 'O''BRIEN'" << QList<int>{3};
    // Compared as texts, "10.5" and "100" would both sort before "9" and be lost.
    QTest::newRow("numbers as numbers") << "NUM > 9" << QList<int>{1, 3, 4};
    // The bracket lets rows 1, 4 and 2 through, then NOT, which covers just the comparison after
    // it, takes out row 4.
    QTest::newRow("and or not brackets") << "(NUM = 10.5 OR ID = 2) AND NOT NAME = 'ЁЛКИН'" << QList<int>{1, 2};
    // Unlike in SQL, where a comparison with NULL is never true, = NULL here finds empty values
    // and <> NULL finds filled ones.
    QTest::newRow("null is empty") << "NAME = NULL" << QList<int>{5};
    QTest::newRow("not null") << "BORN <> NULL" << QList<int>{1, 3, 4, 6};
    QTest::newRow("quoted and bracketed fields") << "\"NAME\" = 'ПЕТРОВ' OR [ID] = 3" << QList<int>{2, 3};
    QTest::newRow("date as shown") << "BORN = '02.01.1970'" << QList<int>{1, 6};
    // The first doubled quote is a quote inside the text, so everything up to the last quote is
    // one literal that equals no name.
    QTest::newRow("sql stays a text") << "NAME = '''; drop table t; --'" << QList<int>{};
}

void TestGridStatement::rowFilter()
{
    QFETCH(QString, expression);
    QFETCH(QList<int>, ids);
    TDataSet ds;
    fill(ds);
    TGridFilter f;
    QString error;
    // Parse reads the expression, Bind then ties its field names to the dataset, and Matches can
    // be asked about rows after that.
    QVERIFY2(f.Parse(expression, &error), qPrintable(error));
    QVERIFY2(f.Bind(&ds, &error), qPrintable(error));
    QList<int> got;
    for (int r = 0; r < ds.RecordCount(); ++r)
        if (f.Matches(&ds, r))
            got << ds.Value(r, 0).toInt();
    QCOMPARE(got, ids);
}

void TestGridStatement::rowFilterRefusals_data()
{
    QTest::addColumn<QString>("expression");
    // Whether Parse alone accepts the expression. An unknown field is good syntax and is refused
    // later, by Bind.
    QTest::addColumn<bool>("parses");
    QTest::newRow("unclosed text") << "NAME = 'abc" << false;
    QTest::newRow("missing value") << "NAME =" << false;
    QTest::newRow("unclosed bracket") << "(NAME = 'a'" << false;
    QTest::newRow("trailing junk") << "NAME = 'a' 'b'" << false;
    QTest::newRow("unknown field") << "NOSUCH = 1" << true;
}

void TestGridStatement::rowFilterRefusals()
{
    QFETCH(QString, expression);
    QFETCH(bool, parses);
    TDataSet ds;
    fill(ds);
    TGridFilter f;
    QString error;
    // Bind runs only if Parse succeeded, so the error text comes from the step that refused.
    const bool ok = f.Parse(expression, &error) && f.Bind(&ds, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    // Parses again on the same object, this time without asking for the error text.
    QCOMPARE(f.Parse(expression), parses);
}

void TestGridStatement::cellConditions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("condition");
    // Plain text is trimmed and wrapped in asterisks, so it is found anywhere in the field.
    QTest::newRow("contains") << " ив "
                              << "\"NAME\" = '*ив*'";
    // Text that already holds a wildcard is taken as the pattern itself and gets no asterisks.
    QTest::newRow("pattern") << "ив%"
                             << "\"NAME\" = 'ив%'";
    // The typed operator replaces the default =, and the blank after it is dropped. The value is
    // quoted even when it is a number.
    QTest::newRow("operator") << ">= 10"
                              << "\"NAME\" >= '10'";
    // This condition is text with no bound values, so a quote inside the value has to be doubled.
    QTest::newRow("quote") << "=O'B"
                           << "\"NAME\" = 'O''B'";
    QTest::newRow("null") << "null"
                          << "\"NAME\" IS NULL";
    QTest::newRow("not null") << "NOT NULL"
                              << "\"NAME\" IS NOT NULL";
    QTest::newRow("empty") << "  "
                           << "";
}

void TestGridStatement::cellConditions()
{
    QFETCH(QString, typed);
    QFETCH(QString, condition);
    QCOMPARE(TGridFilter::CellCondition(QStringLiteral("NAME"), typed), condition);
    // A row of cells: the empty ones are left out; the result reads as a filter.
    const QString row = TGridFilter::RowExpression({"ID", "NAME", "NUM"}, {QString(), typed, QStringLiteral(">1")});
    // A blank NAME cell must leave no stray AND before the NUM condition.
    QCOMPARE(row,
             condition.isEmpty() ? QStringLiteral("\"NUM\" > '1'") : condition + QStringLiteral(" AND \"NUM\" > '1'"));
    TGridFilter f;
    // Checks the syntax only: without a Bind the field names are not looked up.
    QVERIFY(f.Parse(TGridFilter::Normalize(row)));
}

// The tests need no window system, so the guiless main is enough. The moc file is included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestGridStatement)
#include "tst_gridstatement.moc"
