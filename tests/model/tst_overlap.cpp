// The overlap rule of sector addresses: the rule itself, the overlap view
// ma_cscross_v listing the pairs of the same rule, the one-query check of an
// entry list against the other sectors (street aliases counting as the
// street).
#include "ClassAddressOverlapUnit.h"
#include "TestDatabaseUnit.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace {
// Holds three implementations of one overlap rule against each other: the function Clash, the view
// ma_cscross_v and the loaded check of TClassAddressOverlap. Clash is first pinned down by a table
// of hand-written cases and then serves as the reference for the other two on generated address
// sets. For the comparison, addresses and pairs are turned into texts by side and pair, so that
// whole result sets can be compared as QSet. A last test covers alias streets and the number of
// queries. In the entry check, Load must come before Clashes or ClashCount, as it fixes the
// institution, atp, own sector and place.
TAddressKey key(const QString& c, const QString& s, int h, const QString& i = QString())
{
    return TAddressKey{c, s, h, i};
}

// Copy in memory of an inserted address together with its sector's institution and atp. The
// expected results are computed from these rows and never read back from the database.
struct TRow {
    QString Guid;
    int Lpu;
    int Atp;
    TAddressKey Key;
};

// Text identity of one address within one sector, such as "{guid}/600000010000001/3/А". City and
// street are joined without a separator, which stays unambiguous because the codes used here have
// fixed lengths of 11 and 4. A null and an empty house index give the same text, so it does not
// matter which of them the database returns.
QString side(const QString& guid, const TAddressKey& k)
{
    return guid + QLatin1Char('/') + k.CityId + k.StreetId + QLatin1Char('/') + QString::number(k.House) +
           QLatin1Char('/') + k.IndHouse;
}

// Puts the smaller text first, so that (a, b) and (b, a) become the same entry whichever side the
// view lists first.
QString pair(const QString& a, const QString& b)
{
    return a < b ? a + QLatin1String(" & ") + b : b + QLatin1String(" & ") + a;
}
} // namespace

class TestOverlap : public QObject {
    Q_OBJECT
private slots:
    // House 0 means the whole street, and street "0000" with house 0 the whole settlement. A wider
    // entry clashes with everything inside it, whatever the house index, while two single houses
    // clash only when settlement, street, house and index are all equal.
    void rule_data()
    {
        QTest::addColumn<QString>("a"); // city|street|house|index
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("clash");
        QTest::newRow("same house") << "1|0001|12|"
                                    << "1|0001|12|" << true;
        QTest::newRow("same house, other index") << "1|0001|12|"
                                                 << "1|0001|12|А" << false;
        QTest::newRow("other house") << "1|0001|12|"
                                     << "1|0001|14|" << false;
        QTest::newRow("house, its whole street") << "1|0001|12|"
                                                 << "1|0001|0|" << true;
        QTest::newRow("whole street, a house on it") << "1|0001|0|"
                                                     << "1|0001|12|А" << true;
        QTest::newRow("whole street twice") << "1|0001|0|"
                                            << "1|0001|0|" << true;
        QTest::newRow("house, another street whole") << "1|0001|12|"
                                                     << "1|0002|0|" << false;
        QTest::newRow("house, its whole settlement") << "1|0001|12|"
                                                     << "1|0000|0|" << true;
        QTest::newRow("whole street, its whole settlement") << "1|0001|0|"
                                                            << "1|0000|0|" << true;
        QTest::newRow("whole settlement, house without street") << "1|0000|0|"
                                                                << "1|0000|3|" << true;
        QTest::newRow("whole settlement twice") << "1|0000|0|"
                                                << "1|0000|0|" << true;
        QTest::newRow("other settlement") << "1|0000|0|"
                                          << "2|0000|0|" << false;
        QTest::newRow("other settlement, same street code") << "1|0001|12|"
                                                            << "2|0001|12|" << false;
        // Street "0000" with a house number is a house in a settlement without streets, not the
        // whole settlement, so it does not cover house 3 on street 0001.
        QTest::newRow("house without street, house on a street") << "1|0000|3|"
                                                                 << "1|0001|3|" << false;
    }
    void rule()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, clash);
        auto parse = [](const QString& t) {
            // split keeps empty parts, so "1|0001|12|" gives four fields with an empty index. The
            // closing bar in the data is therefore required: without it p.at(3) would be out of
            // range.
            const QStringList p = t.split(QLatin1Char('|'));
            return key(p.at(0), p.at(1), p.at(2).toInt(), p.at(3));
        };
        QCOMPARE(TClassAddressOverlap::Clash(parse(a), parse(b)), clash);
        // The rule has to be symmetric, so each case is also tried with the sides exchanged.
        QCOMPARE(TClassAddressOverlap::Clash(parse(b), parse(a)), clash);
    }

    // On random address sets the view lists exactly the pairs the rule gives,
    // and the entry check finds exactly the rows the rule gives.
    void viewAndCheckFollowTheRule()
    {
        // A fixed seed makes a run of the same build repeatable. The generator lives outside the
        // loop, so each of the six rounds draws a different set.
        QRandomGenerator rnd(20261230);
        const QStringList cities{QStringLiteral("60000001000"), QStringLiteral("60001000001")};
        const QStringList streets{QStringLiteral("0000"), QStringLiteral("0001"), QStringLiteral("0002")};
        const QStringList indexes{QString(), QStringLiteral("А")};
        struct TSec {
            QString Guid;
            int Lpu;
            int Atp;
        };
        // Sectors 1, 2 and 4 share institution and atp and can clash with one another. Sector 3
        // differs in atp and sector 5 in institution, so a query that drops either condition would
        // list pairs too many.
        const QList<TSec> sectors{{"{00000000-0000-0000-0000-000000000001}", 45, 0},
                                  {"{00000000-0000-0000-0000-000000000002}", 45, 0},
                                  {"{00000000-0000-0000-0000-000000000003}", 45, 1},
                                  {"{00000000-0000-0000-0000-000000000004}", 45, 0},
                                  {"{00000000-0000-0000-0000-000000000005}", 46, 0}};
        for (int round = 0; round < 6; ++round) {
            TTestDatabase db;
            QVERIFY2(db.IsValid(), qPrintable(db.Error()));
            int n = 0;
            // The elements of a braced list are evaluated from left to right, so ++n takes effect
            // before arg(n): the first sector gets number 1 and the name "У1".
            for (const TSec& s : sectors)
                QVERIFY(db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) "
                                               "values (:g,:l,:n,:nm,1,:a)"),
                                {s.Guid, s.Lpu, ++n, QStringLiteral("У%1").arg(n), s.Atp}, {"g", "l", "n", "nm", "a"}));
            QList<TRow> rows;
            QSet<QString> seen;
            // The value ranges are deliberately narrow: 2 settlements, 3 streets, houses 0 to 3
            // and 2 indexes. With 45 draws over 5 sectors, clashes of the various kinds are
            // frequent.
            for (int i = 0; i < 45; ++i) {
                const TSec& s = sectors.at(rnd.bounded(sectors.size()));
                TAddressKey k = key(cities.at(rnd.bounded(2)), streets.at(rnd.bounded(3)), rnd.bounded(4),
                                    indexes.at(rnd.bounded(2)));
                // A whole street or settlement has no house index. Without the reset, the same
                // place could be stored twice in one sector, once with an empty index and once
                // with "А".
                if (k.House == 0)
                    k.IndHouse.clear();
                // A repeated row would give the same pair text twice and trip the "listed twice"
                // check below, so duplicates are skipped and a round may hold fewer than 45 rows.
                if (seen.contains(side(s.Guid, k)))
                    continue;
                seen.insert(side(s.Guid, k));
                rows << TRow{s.Guid, s.Lpu, s.Atp, k};
                QVERIFY(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                               "values (:g,:l,:c,:s,:h,:i)"),
                                {s.Guid, s.Lpu, k.CityId, k.StreetId, k.House, k.IndHouse},
                                {"g", "l", "c", "s", "h", "i"}));
            }
            QSet<QString> expected;
            // Starting j at i + 1 visits each unordered pair once and never compares a row with
            // itself.
            for (int i = 0; i < rows.size(); ++i)
                for (int j = i + 1; j < rows.size(); ++j) {
                    const TRow& a = rows.at(i);
                    const TRow& b = rows.at(j);
                    if (a.Guid != b.Guid && a.Lpu == 45 && b.Lpu == 45 && a.Atp == b.Atp &&
                        TClassAddressOverlap::Clash(a.Key, b.Key))
                        expected.insert(pair(side(a.Guid, a.Key), side(b.Guid, b.Key)));
                }
            QSet<QString> listed;
            TClassConnectionIB c(db.Database());
            QVERIFY(c.Execute(QStringLiteral("select guid, cid, sid, hs, ihs, guid2, cid2, sid2, hs2, ihs2 from "
                                             "ma_cscross_v where lpunpp=45")));
            TDataSet* ds = c.DataSet();
            for (ds->First(); !ds->Eof(); ds->Next()) {
                // Reads four neighbouring columns as a key, starting at f. With the column order
                // of the query, the first side is guid 0 and key 1 to 4, the second guid 5 and key
                // 6 to 9.
                auto k = [ds](int f) {
                    return key(ds->Field(f).AsString(), ds->Field(f + 1).AsString(), ds->Field(f + 2).AsInteger(),
                               ds->Field(f + 3).AsString());
                };
                const QString p = pair(side(ds->Field(0).AsString(), k(1)), side(ds->Field(5).AsString(), k(6)));
                // Comparing sets would hide repetitions, so a pair listed twice, also with its
                // sides exchanged, has to be caught here.
                QVERIFY2(!listed.contains(p), qPrintable(QStringLiteral("listed twice: ") + p));
                listed.insert(p);
            }
            c.Close();
            QCOMPARE(listed, expected);

            // The entry check of sector 1 for every place of the data set.
            TClassAddressOverlap overlap;
            overlap.SetConnection(db.Database());
            for (const QString& city : cities)
                for (const QString& street : streets) {
                    // One Load per place must fetch all that can clash with the entries tried
                    // below. That includes rows of the whole settlement when a street is given,
                    // and rows on its streets when the entry is the settlement itself.
                    QVERIFY(overlap.Load(45, 0, sectors.at(0).Guid, city, street));
                    // Houses 0 to 3 are the full range drawn above, so the whole place and each
                    // possible house number are tried.
                    for (int h = 0; h < 4; ++h) {
                        const TAddressKey entry = key(city, street, h);
                        QSet<QString> want;
                        // Sector 1 checks its entry against the others, so its own rows are left
                        // out. With institution 45 and atp 0, sectors 2 and 4 remain.
                        for (const TRow& r : rows)
                            if (r.Guid != sectors.at(0).Guid && r.Lpu == 45 && r.Atp == 0 &&
                                TClassAddressOverlap::Clash(r.Key, entry))
                                want.insert(side(r.Guid, r.Key));
                        QSet<QString> got;
                        for (const TOverlapRow& r : overlap.Clashes(entry))
                            got.insert(side(r.Guid, r.Key));
                        QCOMPARE(got, want);
                    }
                }
        }
    }

    // An alias street counts as its main street; one query per locality
    // whatever the number of houses.
    void aliasesAndQueryCount()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY(db.Exec(QStringLiteral("insert into street (city_id,street_id,name,sokr) values "
                                       "('60000001000','0001','Ленина','ул')")));
        // The columns city_idm and street_idm point to the main street: 0005 is an alias of 0001.
        // Sector B holds house 7 under the alias, while the check below asks for 0001.
        QVERIFY(db.Exec(QStringLiteral("insert into street (city_id,street_id,name,sokr,city_idm,street_idm) values "
                                       "('60000001000','0005','Ленина пер','пер','60000001000','0001')")));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
                                       "('{00000000-0000-0000-0000-00000000000A}',45,1,'A',1,0)")));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
                                       "('{00000000-0000-0000-0000-00000000000B}',45,2,'B',1,0)")));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
                                       "('{00000000-0000-0000-0000-00000000000B}',45,'60000001000','0005',7,'')")));
        TClassAddressOverlap overlap;
        overlap.SetConnection(db.Database());
        QVERIFY(overlap.Load(45, 0, QStringLiteral("{00000000-0000-0000-0000-00000000000A}"),
                             QStringLiteral("60000001000"), QStringLiteral("0001")));
        const int queries = overlap.QueryCount();
        QVERIFY(queries <= 3);
        QCOMPARE(overlap.ClashCount(key(QStringLiteral("60000001000"), QStringLiteral("0001"), 7)), 1);
        // House 0 asks for the whole main street, which must also cover the house stored under the
        // alias.
        QCOMPARE(overlap.ClashCount(key(QStringLiteral("60000001000"), QStringLiteral("0001"), 0)), 1);
        QCOMPARE(overlap.ClashCount(key(QStringLiteral("60000001000"), QStringLiteral("0001"), 8)), 0);
        // The clash counts must be answered from the rows already loaded. Neither these 200 calls
        // nor the second Load of the same place may change the reading of QueryCount.
        for (int h = 1; h <= 200; ++h)
            overlap.ClashCount(key(QStringLiteral("60000001000"), QStringLiteral("0001"), h));
        QVERIFY(overlap.Load(45, 0, QStringLiteral("{00000000-0000-0000-0000-00000000000A}"),
                             QStringLiteral("60000001000"), QStringLiteral("0001")));
        QCOMPARE(overlap.QueryCount(), queries);
    }
};

QTEST_MAIN(TestOverlap)
#include "tst_overlap.moc"
