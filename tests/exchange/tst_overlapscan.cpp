// The one-pass overlap search of the export (TOverlapScan) against the
// overlap view: on random address sets of an institution it finds an
// overlap exactly when ma_cscross_v lists one, and it gives up on a row
// whose sector is not the institution's.
#include "OverlapScanUnit.h"
#include "TestDatabaseUnit.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace {
// One ma_sector row: Guid and Lpu are also repeated in ma_addr rows, while Atp is the age
// category, and sectors with different values here do not overlap.
struct TSec {
    QString Guid;
    int Lpu;
    int Atp;
};

// Position matters in this list. Entries 1, 2 and 4 share age category 0, entries 3 and 5 have
// categories of their own, and the last entry is the one sector of institution 46. The tests pick
// it with last() and leave it out with size() - 1, so a new sector of 45 has to go before it, and
// eachKind addresses the entries by number.
const QList<TSec> kSectors{
    {"{00000000-0000-0000-0000-000000000001}", 45, 0}, {"{00000000-0000-0000-0000-000000000002}", 45, 0},
    {"{00000000-0000-0000-0000-000000000003}", 45, 1}, {"{00000000-0000-0000-0000-000000000004}", 45, 0},
    {"{00000000-0000-0000-0000-000000000005}", 45, 2}, {"{00000000-0000-0000-0000-000000000006}", 46, 0}};

// Stops at the first insert that fails and returns false. The callers then print db.Error() as the
// reason.
bool addSectors(TTestDatabase& db)
{
    int n = 0;
    // A braced list is evaluated left to right, so ++n takes effect before arg(n) reads it: the
    // first sector gets idsect 1 and the name У1.
    for (const TSec& s : kSectors)
        if (!db.Exec(QStringLiteral("insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) "
                                    "values (:g,:l,:n,:nm,1,:a)"),
                     {s.Guid, s.Lpu, ++n, QStringLiteral("У%1").arg(n), s.Atp}, {"g", "l", "n", "nm", "a"}))
            return false;
    return true;
}
} // namespace

class TestOverlapScan : public QObject {
    Q_OBJECT
private slots:
    // Codes that differ only by trailing blanks are the same code, as in
    // the view; houses without a street, whole streets and settlements,
    // negative house numbers and the three age categories all take part.
    void agreesWithTheView()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && addSectors(db), qPrintable(db.Error()));
        // The fixed seed makes each run draw the same address sets, so a round number in a failure
        // message can be replayed and the found and clean totals stay stable.
        QRandomGenerator rnd(20261230);
        const QStringList cities{QStringLiteral("6000000100"), QStringLiteral("6000000100 "),
                                 QStringLiteral("60001000001")};
        // Street 0000 stands for no street. With house 0 it means the whole settlement, while
        // house 0 on another street means that whole street.
        const QStringList streets{QStringLiteral("0000"), QStringLiteral("001"), QStringLiteral("001 "),
                                  QStringLiteral("0002")};
        const QStringList indexes{QString(), QStringLiteral("А"), QStringLiteral("А "), QStringLiteral("Б")};
        int found = 0, clean = 0;
        for (int round = 0; round < 160; ++round) {
            // Each round starts from an empty table, which also removes the row of institution 46
            // that the previous round added.
            QVERIFY(db.Exec(QStringLiteral("delete from ma_addr")));
            QSet<QString> seen;
            // Gives 2 to 12 rows: round 0 asks for 2, round 10 for 12 and round 11 for 2 again.
            // Small sets tend to stay free of overlaps and larger ones tend to have them, so both
            // answers come up.
            const int rows = 2 + round % 11;
            for (int i = 0; i < rows; ++i) {
                // The upper bound of bounded() is exclusive, so the index runs from 0 to 4 and
                // never reaches the sector of institution 46.
                const TSec& s = kSectors.at(rnd.bounded(kSectors.size() - 1)); // of institution 45
                const QString city = cities.at(rnd.bounded(cities.size()));
                const QString street = streets.at(rnd.bounded(streets.size()));
                const int house = int(rnd.bounded(5)) - 1; // -1 .. 3
                const QString index = house > 0 ? indexes.at(rnd.bounded(indexes.size())) : QString();
                // The primary key compares codes as the engine does.
                const QString key = s.Guid + city.trimmed() + QLatin1Char('|') + street.trimmed() + QLatin1Char('|') +
                                    QString::number(house) + QLatin1Char('|') + index.trimmed();
                // A repeated place is skipped, not drawn again, so a round may hold fewer rows
                // than asked for. For example, "001" and "001 " give the same key for one sector.
                // From here on seen.size() is the true number of rows of institution 45.
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                QVERIFY2(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                                "values (:g,:l,:c,:s,:h,:i)"),
                                 {s.Guid, s.Lpu, city, street, house, index}, {"g", "l", "c", "s", "h", "i"}),
                         qPrintable(db.Error()));
            }
            // A row of the other institution at a place of this one never counts.
            QVERIFY(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                           "values ('%1',46,'6000000100','0000',0,'')")
                                .arg(kSectors.last().Guid)));
            const qint64 listed = db.Connection()
                                      ->QueryValue(QStringLiteral("select count(*) from ma_cscross_v where lpunpp=45"))
                                      .toLongLong();
            TOverlapScan scan;
            QVERIFY2(scan.Run(db.Database(), 45), qPrintable(scan.LastError()));
            QVERIFY2(scan.Found() == (listed > 0),
                     qPrintable(QStringLiteral("round %1: view %2, scan %3").arg(round).arg(listed).arg(scan.Found())));
            // The row count is checked only for a set without overlaps, where the pass has to read
            // to the end. The row of institution 46 is not in seen, so counting it would fail
            // here.
            if (!scan.Found())
                QCOMPARE(scan.Rows(), qint64(seen.size()));
            (scan.Found() ? found : clean)++;
            db.Connection()->Commit();
        }
        // Both answers were put to the test often enough.
        QVERIFY2(found >= 30 && clean >= 30, qPrintable(QStringLiteral("%1 found, %2 clean").arg(found).arg(clean)));
    }

    // Each kind of overlap alone, and the pairs that are none.
    void eachKind_data()
    {
        QTest::addColumn<QStringList>("rows"); // sector number (1-based)|city|street|house|index
        QTest::addColumn<bool>("found");
        QTest::newRow("same house") << QStringList{"1|c|0001|12|", "2|c|0001|12|"} << true;
        QTest::newRow("same house, other index") << QStringList{"1|c|0001|12|", "2|c|0001|12|А"} << false;
        // Sector 3 has age category 1 and sector 1 has 0, so sharing the house is no overlap.
        QTest::newRow("same house, other age") << QStringList{"1|c|0001|12|", "3|c|0001|12|"} << false;
        QTest::newRow("same house of one sector, two indexes") << QStringList{"1|c|0001|12|", "1|c|0001|12|А"} << false;
        QTest::newRow("house and its whole street") << QStringList{"1|c|0001|12|", "2|c|0001|0|"} << true;
        // A whole street covers its positive house numbers only: 12 in the case above overlaps, -1
        // does not.
        QTest::newRow("negative house and the whole street") << QStringList{"1|c|0001|-1|", "2|c|0001|0|"} << false;
        QTest::newRow("whole street twice") << QStringList{"1|c|0001|0|", "2|c|0001|0|"} << true;
        QTest::newRow("whole street twice, other ages") << QStringList{"1|c|0001|0|", "5|c|0001|0|"} << false;
        QTest::newRow("street and the whole settlement") << QStringList{"2|c|0001|0|", "1|c|0000|0|"} << true;
        QTest::newRow("house without street and the settlement") << QStringList{"2|c|0000|4|", "1|c|0000|0|"} << true;
        // The settlement treats negative numbers in two ways. Without a street, house -1 stays
        // outside it, though house 4 is inside. On a named street, as in the next case, even house
        // -1 belongs to it.
        QTest::newRow("negative house without street and the settlement")
            << QStringList{"2|c|0000|-1|", "1|c|0000|0|"} << false;
        QTest::newRow("negative house on a street and the settlement")
            << QStringList{"2|c|0001|-1|", "1|c|0000|0|"} << true;
        QTest::newRow("whole settlement twice") << QStringList{"1|c|0000|0|", "4|c|0000|0|"} << true;
        QTest::newRow("one sector: settlement, street and house")
            << QStringList{"1|c|0000|0|", "1|c|0001|0|", "1|c|0001|3|"} << false;
        QTest::newRow("other settlement") << QStringList{"1|c|0001|12|", "2|d|0001|12|"} << false;
        QTest::newRow("houses without street, same number") << QStringList{"1|c|0000|3|", "2|c|0000|3|"} << true;
    }
    void eachKind()
    {
        // The slot runs once per data row, each time with a fresh database, so the cases cannot
        // affect one another.
        QFETCH(QStringList, rows);
        QFETCH(bool, found);
        TTestDatabase db;
        QVERIFY2(db.IsValid() && addSectors(db), qPrintable(db.Error()));
        for (const QString& r : rows) {
            // split() keeps empty parts, so "1|c|0001|12|" still gives five fields and p.at(4) is
            // an empty index.
            const QStringList p = r.split(QLatin1Char('|'));
            const TSec& s = kSectors.at(p.at(0).toInt() - 1);
            const QString city =
                p.at(1) == QLatin1String("c") ? QStringLiteral("60000001000") : QStringLiteral("60000002000");
            QVERIFY2(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) "
                                            "values (:g,:l,:c,:s,:h,:i)"),
                             {s.Guid, s.Lpu, city, p.at(2), p.at(3).toInt(), p.at(4)}, {"g", "l", "c", "s", "h", "i"}),
                     qPrintable(db.Error()));
        }
        const qint64 listed = db.Connection()
                                  ->QueryValue(QStringLiteral("select count(*) from ma_cscross_v where lpunpp=45"))
                                  .toLongLong();
        // The expected answer is first checked against the view. A wrong expectation in the table
        // therefore fails here and is not mistaken for an error of the scan.
        QCOMPARE(listed > 0, found);
        TOverlapScan scan;
        QVERIFY2(scan.Run(db.Database(), 45), qPrintable(scan.LastError()));
        QCOMPARE(scan.Found(), found);
    }

    // A row naming the institution whose sector is not one of its own: the
    // pass cannot judge it and leaves it to the view.
    void strangerRowIsLeftToTheView()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid() && addSectors(db), qPrintable(db.Error()));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
                                       "('%1',45,'60000001000','0001',1,'')")
                            .arg(kSectors.first().Guid)));
        TOverlapScan scan;
        QVERIFY(scan.Run(db.Database(), 45));
        QVERIFY(!scan.Found());
        QCOMPARE(scan.Rows(), qint64(1));
        QVERIFY(db.Exec(QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
                                       "('%1',45,'60000001000','0002',1,'')")
                            .arg(kSectors.last().Guid)));
        // The two rows lie on different streets and do not overlap. Found() turns true only
        // because the second sector belongs to institution 46, so a true answer means "ask the
        // view", not necessarily a proven overlap. The same scan object is used again, so Run()
        // has to work repeatedly.
        QVERIFY(scan.Run(db.Database(), 45));
        QVERIFY(scan.Found());
        // An engine error is not an answer.
        db.Database()->Close();
        QVERIFY(!scan.Run(db.Database(), 45));
        QVERIFY(!scan.LastError().isEmpty());
    }
};

// This main creates a QCoreApplication without a GUI, so no display is needed. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOverlapScan)
#include "tst_overlapscan.moc"
