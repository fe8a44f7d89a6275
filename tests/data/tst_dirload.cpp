// Loading of the reference directories from DBF files and archives into a
// real database: the per-field rules, the filters, the refusals and the
// rollback that keeps the old rows.
#include "ClassMainSettingsUnit.h"
#include "DbfMakerUnit.h"
#include "DirectoryIndexesUnit.h"
#include "DirectoryLoadUnit.h"
#include "FbDatabaseUnit.h"
#include "FbQueryUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"
#include "TestRowsUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A zip of the given files under the given entry names (libarchive).
bool makeZip(const QString& zip, const QList<QPair<QString, QString>>& entries)
{
    // Entry names are given apart from the source paths, so a test can store a file under another
    // case, in a subfolder or as "../CITY.DBF". Entries keep the order of the list, which lets a
    // test put them in an order other than the one the loader must use.
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(zip).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    for (const auto& e : entries) {
        QFile f(e.second);
        if (!f.open(QIODevice::ReadOnly)) {
            ok = false;
            break;
        }
        // The whole file is read first because the entry's size has to be set before its header is
        // written.
        const QByteArray data = f.readAll();
        struct archive_entry* en = archive_entry_new();
        archive_entry_set_pathname(en, e.first.toUtf8().constData());
        archive_entry_set_size(en, data.size());
        archive_entry_set_filetype(en, AE_IFREG);
        archive_entry_set_perm(en, 0644);
        // The header must go out before the data, and && keeps that order. archive_write_data
        // returns the number of bytes taken or a negative code, so a short write and an error both
        // turn ok to false.
        ok = archive_write_header(a, en) == ARCHIVE_OK &&
             archive_write_data(a, data.constData(), size_t(data.size())) == data.size();
        // Freed before ok is looked at, so the entry is released on the failing path as well.
        archive_entry_free(en);
        if (!ok)
            break;
    }
    archive_write_close(a);
    archive_write_free(a);
    return ok;
}

quint32 crc32(const QByteArray& data)
{
    // The usual reflected CRC-32, one bit at a time. The term 0u - (c & 1u) is all ones when the
    // bit about to be shifted out is 1 and zero otherwise, so the constant is mixed in without a
    // branch. The text "123456789" gives 0xCBF43926, and empty data gives 0, since the start value
    // is inverted at the end.
    quint32 c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

QByteArray le16(quint16 v)
{
    // Copies the bytes as they lie in memory, which is low byte first on a little-endian machine:
    // 0x1234 becomes 34 12. le32 works the same way with four bytes.
    return QByteArray(reinterpret_cast<const char*>(&v), 2);
}
QByteArray le32(quint32 v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

QByteArray rarHeader(quint8 type, quint16 flags, const QByteArray& body)
{
    // The size field counts the whole header: two bytes of checksum, one of type, two of flags and
    // two of size make 7, and the body comes on top. The first header written below has a body of
    // 2 + 4 bytes, so its size is 13. The checksum covers what follows it and keeps the low 16
    // bits of the CRC. Content placed after a header belongs to neither its size nor its checksum.
    const QByteArray rest = QByteArray(1, char(type)) + le16(flags) + le16(quint16(7 + body.size())) + body;
    return le16(quint16(crc32(rest) & 0xFFFF)) + rest;
}

// A RAR (1.5-4.x layout) whose members are stored uncompressed: Debian has no
// RAR writer, and the stored form is all the reader needs.
bool makeStoredRar(const QString& rar, const QList<QPair<QString, QString>>& entries)
{
    // The length is passed because the signature ends in a zero byte, at which a QByteArray made
    // from a plain C string would stop. The closing block further down contains zero bytes and is
    // given its length for the same reason.
    QByteArray out("Rar!\x1a\x07\x00", 7);
    out += rarHeader(0x73, 0, le16(0) + le32(0));
    for (const auto& e : entries) {
        QFile f(e.second);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = f.readAll();
        // The header stores the name's length in bytes, so the name is converted first and
        // measured afterwards. Latin-1 is enough for the ASCII names used here.
        const QByteArray name = e.first.toLatin1();
        // The content is stored uncompressed, so the packed and the unpacked size are the same
        // number, written twice. The CRC of the content goes in whole, unlike the header checksum,
        // which is cut to 16 bits.
        const QByteArray body = le32(quint32(content.size())) + le32(quint32(content.size())) + QByteArray(1, 0) +
                                le32(crc32(content)) + le32(0x576E0000u) + QByteArray(1, 20) +
                                QByteArray(1, char(0x30)) + le16(quint16(name.size())) + le32(0x20) + name;
        out += rarHeader(0x74, 0x8000, body) + content;
    }
    out += QByteArray("\xC4\x3D\x7B\x00\x40\x07\x00", 7);
    QFile f(rar);
    // A short write counts as a failure too, so a test does not go on with half an archive.
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

} // namespace

// The slots write DBF files into subfolders of FDir and load them either singly, through
// TDirectoryLoad, or as a whole operation, through LoadDirectories. They then compare the message,
// the counters and the rows in the database. Slots that change rows make their own database; the
// shared one is filled in initTestCase and read by lpuFields. Where two ways of loading must
// agree, a slot runs both and compares digests or dumps of the table.
class TestDirLoad : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    // The home region is set here and not passed to the loader, yet it decides which records are
    // loaded. A slot that changes it affects the loads after it until init() puts "60" back.
    std::unique_ptr<TClassMainSettings> FSettings;
    std::unique_ptr<TTestDatabase> FShared; // one LPU load the data rows check
    // Kept for the whole run, so boxes recorded by an earlier slot stay in it until cleared;
    // operationRefused clears the list before it checks that no box was shown.
    TScriptedDialogService FDialogs;

    QString Path(const QString& name) const { return FDir.filePath(name); }

    static QVariant Value(TTestDatabase& db, const QString& sql)
    {
        // The caller owns the data set that OpenDataSet returns, hence the unique_ptr. A failed
        // query or an empty result gives the text "<no row>" and not a null, so a check for a null
        // column cannot pass just because the row is missing. Callers that use toInt() get 0 from
        // that text.
        std::unique_ptr<TDataSet> ds(TClassConnectionBase::OpenDataSet(db.Database(), sql));
        if (!ds || ds->IsEmpty())
            return QVariant(QStringLiteral("<no row>"));
        ds->First();
        return ds->CurrentValue(0);
    }
    static int Count(TTestDatabase& db, const QString& table)
    {
        return Value(db, QStringLiteral("select count(*) from ") + table).toInt();
    }
    // The table the view street reads now, and its indexes in force.
    static QString StreetTable(TTestDatabase& db)
    {
        // A reload may put the streets into a new table and point the view at it, so the name has
        // to be asked for afresh after each load. trim removes the padding of the system column,
        // which would otherwise get into the names and statements built from it.
        return Value(db, "select trim(rdb$relation_name) from rdb$view_relations where rdb$view_name = 'STREET'")
            .toString();
    }
    static int ActiveStreetIndexes(TTestDatabase& db)
    {
        // A null in rdb$index_inactive means that the index is in use, just as 0 does, so coalesce
        // counts both. The table behind the view is looked up again on each call, and the count
        // therefore follows a switch to a fresh table.
        return Value(db, "select count(*) from rdb$indices where rdb$relation_name = '" + StreetTable(db) +
                             "' and coalesce(rdb$index_inactive, 0) = 0")
            .toInt();
    }

    static TDbfMaker CityFile()
    {
        // Four records, three of them in region 60. Expected from a load are 3 inserted and 1
        // skipped, reported together as 4 loaded. One record has an index and one has none, and
        // the dates are partly blank, so that null columns can be checked as well.
        TDbfMaker m = TDbfMaker::City();
        m.Record({"60000000000", "Образцовая", "обл", "", "", "20240101", "", ""})
            .Record({"60001001000", "Зареченск", "г", "182100", "58000000000", "20240101", "20240215", ""})
            .Record({"61001001000", "Чужой город", "г", "", "", "", "", ""}) // another region
            .Record({"60001000001", "Ёлкино", "д", "", "", "", "", "20240301"});
        return m;
    }
    static TDbfMaker StreetFile()
    {
        // Six records, of which 0001, 0002 and 0005 are loaded and the other three are skipped,
        // each for a different reason. The first 11 characters of a code are the settlement and
        // the last 4 the street: "600010010000001" gives "60001001000" and "0001". The blanks
        // around " дом " and its lower case must not keep it from being recognised.
        TDbfMaker m = TDbfMaker::Street();
        m.Record({"600010010000001", "Ленина", "ул", "182101", "1", "", "", "20240101", "", ""})
            .Record({"600010010000002", "Садовая", "ул", "", "2", "", "", "", "", ""})
            .Record({"600010010000003", "Дом отдыха", " дом ", "", "3", "", "", "", "", ""}) // kind "ДОМ"
            .Record({"610010010000001", "Чужая", "ул", "", "4", "", "", "", "", ""}) // another region
            .Record({"600010010000004", "Удалённая", "ул", "", "5", "", "", "", "", ""}, true) // deleted
            .Record({"600010010000005", "Речной", "пер", "", "", "60001001000", "0001", "", "", ""});
        return m;
    }
    static TDbfMaker LpuFile()
    {
        // Each record carries one case of lpuFields_data: the second value is nppprev with 31, 35,
        // 29, 38, 28 and blank, and the logical values range over T, Y, F, t and blank. Changing a
        // record means changing the row for the same number there.
        TDbfMaker m = TDbfMaker::Lpu();
        m.Record({"1", "31", "Больница № 1", "T", "", "", "T", "5", "", "", ""})
            .Record({"2", "35", "Больница № 2", "Y", "", "", "F", "", "", "", ""})
            .Record({"3", "29", "Больница № 3", "", "", "", "", "1", "", "", ""})
            .Record({"4", "38", "Больница № 4", "F", "", "", "T", "1", "", "", ""})
            .Record({"5", "28", "Больница № 5", "T", "", "", "F", "1", "", "", ""})
            .Record({"6", "", "Больница № 6", "t", "", "", "F", "1", "", "", ""});
        return m;
    }

    // Loads one file; result or error text back.
    bool Load(TTestDatabase& db, const QString& file, QString& text, TMemoryProgressLog* log = nullptr,
              TDirectoryLoadCounts* counts = nullptr, bool direct = true, bool fast = false)
    {
        // Stands in when the caller passes no log, so the loader gets a log object either way.
        TMemoryProgressLog own;
        TDirectoryLoad load(db.Database(), log ? log : &own);
        load.UseDirectInsert = direct;
        // By default the loader's own threshold decides whether a file is large enough for the
        // fast reload. With 0 even the small files of these tests take that way.
        if (fast)
            load.FastReloadMinRecords = 0;
        QString result, error;
        const bool ok = load.LoadDirectoryFile(file, result, error);
        text = ok ? result : error;
        // Copied after a failure too, because several slots check the counters of a refused load.
        if (counts)
            *counts = load.Counts;
        return ok;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QDir(FDir.path()).mkpath("program");
        FSettings = std::make_unique<TClassMainSettings>(Path("program"));
        // Set before the first load, which depends on these settings. The later slots rely on the
        // same folder: LPU.DBF written below is loaded again by lpuLoadsWithoutHomeRegion and
        // packed by zipWithLowerCaseNames.
        FSettings->SetParam("HomeRegion", "60");

        FShared = std::make_unique<TTestDatabase>();
        QVERIFY2(FShared->IsValid(), qPrintable(FShared->Error()));
        QDir(FDir.path()).mkpath("lpu");
        TDbfMaker m = LpuFile();
        QVERIFY(m.Write(Path("lpu/LPU.DBF")));
        QString text;
        QVERIFY2(Load(*FShared, Path("lpu/LPU.DBF"), text), qPrintable(text));
        QCOMPARE(text, QStringLiteral("Загружено успешно - 6."));
    }
    // Qt Test calls init() before each test function and before each data row, so a region changed
    // by failuresKeepOldRows or lpuLoadsWithoutHomeRegion does not reach the next one.
    void init() { FSettings->SetParam("HomeRegion", "60"); }

    // nppprev2 from nppprev (29-34 and 38 become 27), logical fields.
    void lpuFields_data()
    {
        // npp picks the record of LpuFile() by its number. An empty QVariant as expectation means
        // a null column, which is not the same as 0: "Y" must give null, while a blank must give
        // 0.
        QTest::addColumn<int>("npp");
        QTest::addColumn<QVariant>("nppprev2");
        QTest::addColumn<QVariant>("fomc");
        QTest::addColumn<QVariant>("master");
        QTest::addColumn<QVariant>("norPay");
        QTest::newRow("31 -> 27, fomc 'T'") << 1 << QVariant(27) << QVariant(1) << QVariant(1) << QVariant(5);
        QTest::newRow("35 stays, fomc 'Y' is null") << 2 << QVariant(35) << QVariant() << QVariant(0) << QVariant(0);
        QTest::newRow("29 -> 27, empty fomc and master are 0")
            << 3 << QVariant(27) << QVariant(0) << QVariant(0) << QVariant(1);
        QTest::newRow("38 -> 27, fomc 'F'") << 4 << QVariant(27) << QVariant(0) << QVariant(1) << QVariant(1);
        QTest::newRow("28 stays") << 5 << QVariant(28) << QVariant(1) << QVariant(0) << QVariant(1);
        QTest::newRow("empty nppprev -> 0") << 6 << QVariant(0) << QVariant(1) << QVariant(0) << QVariant(1);
    }
    void lpuFields()
    {
        QFETCH(int, npp);
        QFETCH(QVariant, nppprev2);
        QFETCH(QVariant, fomc);
        QFETCH(QVariant, master);
        QFETCH(QVariant, norPay);
        const QString where = QStringLiteral(" from lpu where npp=%1").arg(npp);
        // Brings a stored number to int whatever integer type the column has, so that QCOMPARE
        // compares like with like, and keeps null as null where toInt() alone would turn it into
        // 0.
        auto num = [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toInt()); };
        QCOMPARE(num(Value(*FShared, "select nppprev2" + where)), nppprev2);
        QCOMPARE(num(Value(*FShared, "select fomc" + where)), fomc);
        QCOMPARE(num(Value(*FShared, "select master" + where)), master);
        QCOMPARE(num(Value(*FShared, "select nor_pay" + where)), norPay);
        QCOMPARE(Value(*FShared, "select name" + where).toString(), QStringLiteral("Больница № %1").arg(npp));
        // The okato of the file is blank, and as an optional text it becomes null; the blank
        // nor_pay of record 2 becomes 0.
        QVERIFY(Value(*FShared, "select okato" + where).isNull());
    }

    // The logical rule on the file's own text: "F" gives 0, "T" gives 1,
    // anything else null; an empty required field is 0. The same for a field
    // the file declares logical and for one it declares as text.
    void logicalRule_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("fomc");
        // TDbfTable itself reads Y as true and N as false, as its own test shows. The directory
        // loader is stricter: it looks at the letter stored in the file, and here Y, N and the
        // question mark all become null.
        QTest::newRow("logical Y") << 'L' << "Y" << QVariant();
        QTest::newRow("logical y") << 'L' << "y" << QVariant();
        QTest::newRow("logical N") << 'L' << "N" << QVariant();
        QTest::newRow("logical ?") << 'L' << "?" << QVariant();
        QTest::newRow("logical T") << 'L' << "T" << QVariant(1);
        QTest::newRow("logical t") << 'L' << "t" << QVariant(1);
        QTest::newRow("logical F") << 'L' << "F" << QVariant(0);
        QTest::newRow("logical blank") << 'L' << "" << QVariant(0);
        // In a text field the first letter decides: "true" counts as T, and " false" counts as F
        // after its leading blank.
        QTest::newRow("text true") << 'C' << "true" << QVariant(1);
        QTest::newRow("text Y") << 'C' << "Y" << QVariant();
        QTest::newRow("text false") << 'C' << " false" << QVariant(0);
        QTest::newRow("text empty") << 'C' << "" << QVariant(0);
    }
    void logicalRule()
    {
        QFETCH(char, type);
        QFETCH(QString, value);
        QFETCH(QVariant, fomc);
        TTestDatabase db;
        QVERIFY(db.IsValid());
        // The first argument leaves out the nppprev2 column, the second sets the DBF type of the
        // fomc field. The master field stays logical in both cases, so its value is compared below
        // only when the value under test was meant for a logical field.
        TDbfMaker m = TDbfMaker::Lpu(false, type);
        m.Record({"1", "1", "Первая", value, "", "", value, "1", "", "", ""});
        const QString folder = Path("logical");
        QDir().mkpath(folder);
        QVERIFY(m.Write(folder + "/LPU.DBF"));
        QString text;
        QVERIFY2(Load(db, folder + "/LPU.DBF", text), qPrintable(text));
        auto num = [](const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toInt()); };
        QCOMPARE(num(Value(db, "select fomc from lpu")), fomc);
        // master is logical in the file either way.
        if (type == 'L')
            QCOMPARE(num(Value(db, "select master from lpu")), fomc);
    }

    // A file that carries nppprev2 itself keeps its value.
    void lpuWithNppPrev2()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        TDbfMaker m = TDbfMaker::Lpu(true);
        // Both records have nppprev 31, from which 27 would be derived if the file had no
        // nppprev2. Here the last value counts: 44 is kept, and the blank stays null, neither 27
        // nor 0.
        m.Record({"7", "31", "Семь", "T", "", "", "F", "1", "", "", "", "44"})
            .Record({"8", "31", "Восемь", "T", "", "", "F", "1", "", "", "", ""});
        QDir(FDir.path()).mkpath("lpu2");
        QVERIFY(m.Write(Path("lpu2/LPU.DBF")));
        QString text;
        QVERIFY2(Load(db, Path("lpu2/LPU.DBF"), text), qPrintable(text));
        QCOMPARE(Value(db, "select nppprev2 from lpu where npp=7").toInt(), 44);
        QVERIFY(Value(db, "select nppprev2 from lpu where npp=8").isNull());
    }

    // Another region, "ДОМ" and deleted records are skipped but counted as
    // loaded; codes split, empty index "000000", CP866 texts, dates.
    void addressesFilteredAndSplit_data()
    {
        QTest::addColumn<bool>("direct");
        // The two rows run the same checks through both ways of inserting. counts.Direct tells
        // them apart: 3 for the direct way and 0 for the general one.
        QTest::newRow("direct") << true;
        QTest::newRow("general") << false;
    }
    void addressesFilteredAndSplit()
    {
        QFETCH(bool, direct);
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QDir(FDir.path()).mkpath("addr");
        QVERIFY(CityFile().Write(Path("addr/CITY.DBF")));
        QVERIFY(StreetFile().Write(Path("addr/STREET.DBF")));
        QString text;
        TDirectoryLoadCounts counts;
        QVERIFY2(Load(db, Path("addr/CITY.DBF"), text, nullptr, &counts, direct), qPrintable(text));
        // The first number of the message counts inserted and skipped records together, 3 + 1 = 4.
        // The table itself must hold 3 rows.
        QCOMPARE(text, QStringLiteral("Загружено успешно - 4.\r\nПропущено записей: другого региона - 1."));
        QCOMPARE(counts.Inserted, 3);
        QCOMPARE(counts.Skipped, 1);
        QCOMPARE(counts.OtherRegion, 1);
        QCOMPARE(Count(db, "city"), 3);
        QCOMPARE(Value(db, "select name from city where city_id='60001000001'").toString(), QStringLiteral("Ёлкино"));
        QCOMPARE(Value(db, "select indx from city where city_id='60001001000'").toString(), QStringLiteral("182100"));
        // A blank index of a settlement is stored as null, whereas a blank index of a street
        // becomes "000000", as checked further down.
        QVERIFY(Value(db, "select indx from city where city_id='60000000000'").isNull());
        QCOMPARE(Value(db, "select dateoper from city where city_id='60001001000'").toDateTime().date(),
                 QDate(2024, 2, 15));
        QVERIFY(Value(db, "select dateoper from city where city_id='60000000000'").isNull());

        QVERIFY2(Load(db, Path("addr/STREET.DBF"), text, nullptr, &counts, direct), qPrintable(text));
        // Here too the total is 3 inserted and 3 skipped. The part about deleted records appears
        // because there is one; the loads in freshTable without any expect a message that ends
        // after the houses.
        QCOMPARE(text,
                 QStringLiteral("Загружено успешно - 6.\r\nПропущено записей: другого региона - 1, вида \"ДОМ\" - "
                                "1, помеченных удалёнными - 1."));
        QCOMPARE(counts.Inserted, 3);
        QCOMPARE(counts.Skipped, 3);
        // Each skipped record is counted under one reason, so 1 + 1 + 1 gives the 3 in Skipped.
        QCOMPARE(counts.Deleted, 1);
        QCOMPARE(counts.OtherRegion, 1);
        QCOMPARE(counts.Houses, 1);
        QCOMPARE(counts.Direct, direct ? 3 : 0);
        QCOMPARE(Count(db, "street"), 3);
        QCOMPARE(Value(db, "select name from street where city_id='60001001000' and street_id='0001'").toString(),
                 QStringLiteral("Ленина"));
        QCOMPARE(Value(db, "select indx from street where street_id='0002'").toString(), QStringLiteral("000000"));
        QCOMPARE(Value(db, "select indx from street where street_id='0001'").toString(), QStringLiteral("182101"));
        // An empty required number is 0; optional texts are kept.
        QCOMPARE(Value(db, "select street_npp from street where street_id='0005'").toInt(), 0);
        QCOMPARE(Value(db, "select street_idm from street where street_id='0005'").toString(), QStringLiteral("0001"));
        // containing ignores case, so the deleted street would be found in any spelling if it had
        // been loaded.
        QCOMPARE(Value(db, "select count(*) from street where name containing 'Удал'").toInt(), 0);
    }

    // Texts of a file whose code-page byte names Windows-1251.
    void windows1251File_data() { addressesFilteredAndSplit_data(); }
    void windows1251File()
    {
        QFETCH(bool, direct);
        TTestDatabase db;
        QVERIFY(db.IsValid());
        // The maker gets both the header byte and the codec it encodes with. If the loader ignored
        // the byte and read CP866, the name would come out as other letters, so the plain
        // comparison of the texts below is enough to notice it.
        TDbfMaker m(0xC9, "windows-1251");
        m.Field("CODE", 'C', 11)
            .Field("NAME", 'C', 40)
            .Field("SOCR", 'C', 10)
            .Field("INDEX", 'C', 6)
            .Field("OKATO", 'C', 11)
            .Field("DATEINS", 'D')
            .Field("DATEOPER", 'D')
            .Field("DATEDEL", 'D');
        m.Record({"60001002000", "Щучье-Ёжиково", "пгт", "", "", "", "", ""});
        QDir(FDir.path()).mkpath("cp1251");
        QVERIFY(m.Write(Path("cp1251/CITY.DBF")));
        QString text;
        QVERIFY2(Load(db, Path("cp1251/CITY.DBF"), text, nullptr, nullptr, direct), qPrintable(text));
        QCOMPARE(Value(db, "select name from city").toString(), QStringLiteral("Щучье-Ёжиково"));
        QCOMPARE(Value(db, "select sokr from city").toString(), QStringLiteral("пгт"));
    }

    // Records out of the ordinary: the direct path hands them to the general
    // one, so both give the same rows, counts and rejections.
    void directAndGeneralAgree_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("streets") << "STREET.DBF";
        QTest::newRow("settlements") << "CITY.DBF";
    }
    void directAndGeneralAgree()
    {
        QFETCH(QString, file);
        // "STREET.DBF" gives the folder "agree-STREET". The file keeps its exact name in there,
        // because the loader picks the directory by the name of the file.
        const QString folder = Path("agree-" + file.section('.', 0, 0));
        QDir().mkpath(folder);
        // 150 letters fit the 200 characters of the DBF field made below, so the text reaches the
        // loader whole and is rejected by the narrower database column, not cut by the file.
        const QString longName = QString(150, QChar(0x0416)); // wider than the column
        TDbfMaker m;
        QString dump;
        if (file == "STREET.DBF") {
            // Built by hand because the fields must be wider than usual: 17 characters let a
            // 15-character code carry two leading blanks, and N 11 has room for 99999999999, which
            // exceeds a 32-bit integer.
            m.Field("CODE", 'C', 17)
                .Field("NAME", 'C', 200)
                .Field("SOCR", 'C', 10)
                .Field("INDEX", 'C', 6)
                .Field("STREET_NPP", 'N', 11)
                .Field("CITY_IDM", 'C', 11)
                .Field("STREET_IDM", 'C', 4)
                .Field("DATEINS", 'D')
                .Field("DATEOPER", 'D')
                .Field("DATEDEL", 'D');
            // One ordinary record and then one oddity at a time: blanks, a fraction, letters or
            // stars in a number, a tab or a non-breaking space as index, impossible dates, short
            // and missing codes. The last record repeats the key of the first. With the oddities
            // kept apart, a difference in the dumps points at a single rule.
            m.Record({"600010010000001", "Обычная", "ул", "182100", "1", "", "", "20240101", "", ""})
                .Record({"  600010010000002", "С пробелами в коде", "ул", "", "2", "", "", "", "", ""})
                .Record({"600010010000003", longName, "ул", "", "3", "", "", "", "", ""})
                .Record({"600010010000004", "Дробный номер", "ул", "", "4.6", "", "", "", "", ""})
                .Record({"600010010000005", "Номер буквами", "ул", "", "abc", "", "", "", "", ""})
                .Record({"600010010000006", "Переполнение", "ул", "", "*****", "", "", "", "", ""})
                .Record({"600010010000007", "Слишком большой", "ул", "", "99999999999", "", "", "", "", ""})
                .Record({"600010010000008", "Табуляция", "ул", "\t", "8", "", "", "", "", ""})
                .Record({"600010010000009", "Неразрывный", "ул", QString(QChar(0x00A0)), "9", "", "", "", "", ""})
                .Record({"600010010000010", "Дом отдыха", "Дом", "", "10", "", "", "", "", ""})
                .Record({"60001001000001Ж", "Буква в коде", "ул", "", "11", "", "", "", "", ""})
                .Record({"600010010000012", "Плохие даты", "ул", "", "12", "", "", "20241340", "2024", "00000000"})
                .Record({"6000100100", "Короткий код", "ул", "", "13", "60001001000", "0001", "", "", ""})
                .Record({"", "Без кода", "ул", "", "14", "", "", "", "", ""})
                .Record({"600010010000015", "", "", "", "", "", "", "", "", ""})
                .Record({"600010010000016", "Удалённая", "ул", "", "16", "", "", "", "", ""}, true)
                .Record({"600010010000001", "Повтор ключа", "ул", "", "17", "", "", "", "", ""});
            dump = "select city_id, street_id, name, sokr, indx, street_npp, city_idm, street_idm, dateins, "
                   "dateoper, datedel from street order by city_id, street_id";
        } else {
            // The code field has 13 characters here, so that a code with a leading blank and one
            // with 12 digits both fit and reach the loader unchanged.
            m.Field("CODE", 'C', 13)
                .Field("NAME", 'C', 200)
                .Field("SOCR", 'C', 10)
                .Field("INDEX", 'C', 6)
                .Field("OKATO", 'C', 11)
                .Field("DATEINS", 'D')
                .Field("DATEOPER", 'D')
                .Field("DATEDEL", 'D');
            m.Record({"60001001000", "Обычный", "г", "182100", "1", "20240101", "", ""})
                .Record({" 60001002000", "Пробел в начале", "г", "", "", "", "", ""})
                .Record({"60001003000", longName, "г", "", "", "", "", ""})
                .Record({"600010040001", "Длинный код", "г", "", "", "", "", ""})
                .Record({"60001005000", "Без индекса", "д", "\t", "", "", "", ""})
                .Record({"6000100600Ж", "Буква в коде", "д", "", "", "", "", ""})
                .Record({"61001001000", "Чужой регион", "г", "", "", "", "", ""})
                .Record({"60001007000", "", "", "", "", "20241340", "", ""});
            dump = "select city_id, name, sokr, indx, okato, dateins, dateoper, datedel from city order by city_id";
        }
        QVERIFY(m.Write(folder + "/" + file));

        QStringList results, dumps;
        QList<TDirectoryLoadCounts> counts;
        // Each way starts with a new database, so neither sees rows left by the other. Index 0 in
        // the lists below is the direct way and index 1 the general one.
        for (bool direct : {true, false}) {
            TTestDatabase db;
            QVERIFY(db.IsValid());
            QString text;
            TDirectoryLoadCounts c;
            QVERIFY2(Load(db, folder + "/" + file, text, nullptr, &c, direct), qPrintable(text));
            results.append(text);
            counts.append(c);
            std::unique_ptr<TDataSet> ds(TClassConnectionBase::OpenDataSet(db.Database(), dump));
            QVERIFY(ds);
            QStringList rows;
            for (ds->First(); !ds->Eof(); ds->Next()) {
                // Null is written as "<null>", so that a null in one dump and an empty text in the
                // other count as a difference. The order by clause of the query keeps the dumps
                // comparable even if the rows were inserted in another order.
                QStringList cells;
                for (int i = 0; i < ds->FieldCount(); ++i)
                    cells.append(ds->CurrentValue(i).isNull() ? QStringLiteral("<null>") : ds->Field(i).AsString());
                rows.append(cells.join('|'));
            }
            dumps.append(rows.join('\n'));
        }
        QCOMPARE(results.at(0), results.at(1));
        QCOMPARE(dumps.at(0), dumps.at(1));
        QCOMPARE(counts.at(0).Inserted, counts.at(1).Inserted);
        QCOMPARE(counts.at(0).Skipped, counts.at(1).Skipped);
        QCOMPARE(counts.at(0).Rejected, counts.at(1).Rejected);
        QVERIFY(counts.at(0).Rejected >= 1); // the name wider than its column
        // The ordinary records went the direct way, the odd ones the general way.
        QVERIFY(counts.at(0).Direct >= 2);
        // Fewer direct inserts than inserted rows means that some records did go through the
        // general way. Without such records the comparison would prove nothing about the handover.
        QVERIFY(counts.at(0).Direct < counts.at(0).Inserted);
        QCOMPARE(counts.at(1).Direct, 0);
        if (file == "STREET.DBF") {
            // Agreement of the two ways is not enough, since both could be wrong alike, so a few
            // rows are checked against fixed values. An index made of a tab or a non-breaking
            // space counts as empty and becomes "000000"; the number "abc" becomes 0; the code
            // "6000100100" has no characters left for the street, which stays empty.
            QVERIFY2(dumps.at(0).contains("60001001000|0008|Табуляция|ул|000000|8"), qPrintable(dumps.at(0)));
            QVERIFY2(dumps.at(0).contains("60001001000|0009|Неразрывный|ул|000000|9"), qPrintable(dumps.at(0)));
            QVERIFY2(dumps.at(0).contains("60001001000|0005|Номер буквами|ул|000000|0"), qPrintable(dumps.at(0)));
            QVERIFY2(dumps.at(0).contains("6000100100||Короткий код"), qPrintable(dumps.at(0)));
            QVERIFY(!dumps.at(0).contains("Дом отдыха"));
            QVERIFY(!dumps.at(0).contains("Удалённая"));
        }
    }

    // Files refused before anything is touched, and files that fail halfway:
    // either way the old rows stay.
    void failuresKeepOldRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Compared with startsWith, so a message ending in a colon and a blank stands for any
        // detail that follows it.
        QTest::newRow("city lacking okato") << "no-okato" << QStringLiteral("Структура файла некорректна");
        QTest::newRow("street lacking code") << "no-code" << QStringLiteral("Структура файла некорректна");
        QTest::newRow("truncated street") << "truncated" << QStringLiteral("Ошибка при загрузке данных: ");
        QTest::newRow("no records") << "empty" << QStringLiteral("Нет записей в файле!!!");
        QTest::newRow("not a table") << "garbage" << QStringLiteral("Ошибка при загрузке данных: ");
        QTest::newRow("no home region") << "region:" << TDirectoryLoad::NoHomeRegionText;
        QTest::newRow("one-digit home region") << "region:6" << TDirectoryLoad::NoHomeRegionText;
        QTest::newRow("letters as home region") << "region:6x" << TDirectoryLoad::NoHomeRegionText;
        QTest::newRow("unknown name") << "name" << QStringLiteral("Не найдено соответствия по имени!!!");
    }
    void failuresKeepOldRows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TTestDatabase db;
        QVERIFY(db.IsValid());
        // No file of this test contains settlement 60099099099. A table with one row could also
        // come from a faulty reload, but the old name found at the end can only be the row
        // inserted here.
        QVERIFY(db.Exec("insert into city (city_id, name) values ('60099099099', 'Старый')"));
        QVERIFY(db.Exec("insert into street (city_id, street_id, name) values ('60099099099', '0001', 'Старая')"));
        // Only the part before the colon goes into the folder name, so the three region rows share
        // "fail-region" and rewrite the same CITY.DBF.
        const QString folder = Path("fail-" + kind.section(':', 0, 0));
        QDir().mkpath(folder);
        QString file = folder + "/STREET.DBF";
        if (kind == "no-okato") {
            TDbfMaker m;
            // All the settlement fields except OKATO. One absent column is enough for a refusal,
            // even though the record itself is in order.
            m.Field("CODE", 'C', 11)
                .Field("NAME", 'C', 40)
                .Field("SOCR", 'C', 10)
                .Field("INDEX", 'C', 6)
                .Field("DATEINS", 'D')
                .Field("DATEOPER", 'D')
                .Field("DATEDEL", 'D');
            m.Record({"60001001000", "Новый", "г", "", "", "", ""});
            file = folder + "/CITY.DBF";
            QVERIFY(m.Write(file));
        } else if (kind == "no-code") {
            TDbfMaker m;
            m.Field("NAME", 'C', 40).Field("SOCR", 'C', 10).Record({"Новая", "ул"});
            QVERIFY(m.Write(file));
        } else if (kind == "truncated") {
            TDbfMaker m = TDbfMaker::Street();
            // The number is padded to five digits, so 7 gives "600010010000007". The settlement
            // stays "60001001000" as long as the number is below 10000, and the last four digits
            // are the street.
            for (int i = 1; i <= 300; ++i)
                m.Record({QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')), "Новая", "ул", "",
                          QString::number(i), "", "", "", "", ""});
            QVERIFY(m.Write(file));
            // The cut takes only the tail of 300 records, so the damage is met after many good
            // ones have been read. The old rows can then survive only if the work done up to that
            // point is undone.
            QVERIFY(TDbfMaker::CutTail(file, 500));
        } else if (kind == "empty") {
            QVERIFY(TDbfMaker::Street().Write(file));
        } else if (kind == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a DBF file, only text\n");
        } else if (kind.startsWith("region:")) {
            // What follows the colon becomes the region: nothing, "6" or "6x". The file itself is
            // a good one, so the refusal must come from the setting.
            FSettings->SetParam("HomeRegion", kind.section(':', 1));
            file = folder + "/CITY.DBF";
            QVERIFY(CityFile().Write(file));
        } else if (kind == "name") {
            file = folder + "/SECTYPE.DBF";
            // Proper street records under a name the loader does not know: the name decides, and
            // the content is not used to guess the directory.
            QVERIFY(StreetFile().Write(file));
        }
        QString text;
        QVERIFY(!Load(db, file, text));
        QVERIFY2(text.startsWith(message), qPrintable(text));
        QCOMPARE(Count(db, "city"), 1);
        QCOMPARE(Count(db, "street"), 1);
        QCOMPARE(Value(db, "select name from street").toString(), QStringLiteral("Старая"));
    }

    // A file that would load no record is refused and the old rows stay;
    // the message says why.
    void nothingToLoadRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The file has regions 61, 77 and 61 again. The message lists each code once.
        QTest::newRow("settlements of other regions")
            << "city-regions"
            << QStringLiteral("В файле нет записей региона 60 (коды регионов в файле: 61, 77). Справочник не загружен, "
                              "прежние данные сохранены.");
        QTest::newRow("streets all deleted")
            << "deleted"
            << QStringLiteral(
                   "Все записи файла помечены как удалённые. Справочник не загружен, прежние данные сохранены.");
        QTest::newRow("streets all of kind ДОМ")
            << "houses"
            << QStringLiteral(
                   "Все записи файла относятся к виду \"ДОМ\". Справочник не загружен, прежние данные сохранены.");
        // Seven bad records, two more than the message spells out. The five detailed lines and the
        // count of the rest are checked separately in the test.
        QTest::newRow("every street rejected")
            << "rejected"
            << QStringLiteral("Все записи файла отбракованы - 7. Справочник не загружен, прежние данные сохранены.\r\n"
                              "Запись 1: значение длиннее поля");
        // Region 60 is in the list of codes although nothing is loaded: the house and the deleted
        // record belong to it. The list therefore describes the whole file, while the numbers
        // after it give the reason for each skipped record.
        QTest::newRow("other region, houses and deleted")
            << "mixed"
            << QStringLiteral(
                   "В файле нет записей для загрузки: не региона 60 (коды регионов в файле: 60, 61) - 1, вида "
                   "\"ДОМ\" - 1, помеченных удалёнными - 1. Справочник не загружен, прежние данные сохранены.");
    }
    void nothingToLoadRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // Both ways of inserting must refuse with the same message and leave the same rows.
        for (bool direct : {true, false}) {
            TTestDatabase db;
            QVERIFY(db.IsValid());
            QVERIFY(db.Exec("insert into city (city_id, name) values ('60099099099', 'Старый')"));
            QVERIFY(db.Exec("insert into street (city_id, street_id, name) values ('60099099099', '0001', 'Старая')"));
            // A digest covers the contents of the table in the order of its key, so it notices a
            // changed value that a row count would miss. Both tables are compared, because a
            // street load must leave the settlements alone as well.
            TTableDigest cityBefore, streetBefore, cityAfter, streetAfter;
            QVERIFY(Digest(db.Connection(), "city", "city_id", cityBefore));
            QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", streetBefore));
            const QString folder = Path("nothing-" + kind);
            QDir().mkpath(folder);
            QString file = folder + "/STREET.DBF";
            TDbfMaker m = TDbfMaker::Street();
            // Adds to m, which is captured by reference. Only the values that matter for the case
            // are arguments, and the rest of the record is the same for all of them.
            auto street = [&](const QString& code, const QString& name, const QString& socr, bool deleted = false) {
                m.Record({code, name, socr, "", "1", "", "", "", "", ""}, deleted);
            };
            if (kind == "city-regions") {
                TDbfMaker c = TDbfMaker::City();
                c.Record({"61001001000", "Чужой", "г", "", "", "", "", ""})
                    .Record({"77001001000", "Столичный", "г", "", "", "", "", ""})
                    .Record({"61001002000", "Второй чужой", "г", "", "", "", "", ""});
                file = folder + "/CITY.DBF";
                QVERIFY(c.Write(file));
            } else {
                if (kind == "deleted") {
                    street("600010010000001", "Первая", "ул", true);
                    street("600010010000002", "Вторая", "ул", true);
                } else if (kind == "houses") {
                    street("600010010000001", "Дом 1", "ДОМ");
                    // The leading blank and the small letters must still be recognised as "ДОМ";
                    // otherwise this record would be loaded and the file would not be refused.
                    street("600010010000002", "Дом 2", " дом");
                } else if (kind == "rejected") {
                    // The name field is widened to 200 so that 150 letters get through the file
                    // and fail at the database column. This maker then replaces the usual one in
                    // m, and both are written by the same line below.
                    TDbfMaker wide;
                    wide.Field("CODE", 'C', 15)
                        .Field("NAME", 'C', 200)
                        .Field("SOCR", 'C', 10)
                        .Field("INDEX", 'C', 6)
                        .Field("STREET_NPP", 'N', 9)
                        .Field("CITY_IDM", 'C', 11)
                        .Field("STREET_IDM", 'C', 4)
                        .Field("DATEINS", 'D')
                        .Field("DATEOPER", 'D')
                        .Field("DATEDEL", 'D');
                    for (int i = 1; i <= 7; ++i)
                        wide.Record({QStringLiteral("60001001000000%1").arg(i), QString(150, QChar(0x0416)), "ул", "",
                                     QString::number(i), "", "", "", "", ""});
                    m = wide;
                } else if (kind == "mixed") {
                    street("610010010000001", "Чужая", "ул");
                    street("600010010000002", "Дом", "ДОМ");
                    street("600010010000003", "Удалённая", "ул", true);
                }
                QVERIFY(m.Write(file));
            }
            QString text;
            TDirectoryLoadCounts counts;
            QVERIFY(!Load(db, file, text, nullptr, &counts, direct));
            QVERIFY2(text.startsWith(message), qPrintable(text));
            if (kind == "rejected") {
                // The first five with their numbers, then the count of the rest.
                QVERIFY2(text.contains("Запись 5: "), qPrintable(text));
                QVERIFY(!text.contains("Запись 6: "));
                // Seven rejected minus the five shown leaves 2.
                QVERIFY2(text.endsWith("Прочих отбракованных записей: 2"), qPrintable(text));
            }
            QCOMPARE(counts.Inserted, 0);
            QVERIFY(Digest(db.Connection(), "city", "city_id", cityAfter));
            QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", streetAfter));
            QVERIFY(cityAfter == cityBefore);
            QVERIFY(streetAfter == streetBefore);
        }
    }

    // The reload with the secondary indexes built at its commit gives the
    // rows the usual load gives, and leaves indexes, forced writes and the
    // marker as they were: after a load, after a failure halfway, and after
    // a reload that never finished (a kill) once the next start repairs it.
    void fastReload_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("loads") << "loads";
        QTest::newRow("fails halfway") << "truncated";
        QTest::newRow("nothing to load") << "nothing";
        QTest::newRow("interrupted") << "interrupted";
        QTest::newRow("killed before forced writes were on again") << "writes";
    }
    void fastReload()
    {
        QFETCH(QString, kind);
        const QString folder = Path("fast-" + kind);
        QDir().mkpath(folder);
        TDbfMaker m = TDbfMaker::Street();
        // Every seventh street points at street 0001, which makes 57 of 400, the number looked up
        // at the end. For "nothing" all records have the kind "ДОМ", so the file is well formed
        // but holds nothing to load.
        for (int i = 1; i <= 400; ++i)
            m.Record({QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')),
                      kind == "nothing" ? "Дом" : "Новая", kind == "nothing" ? "ДОМ" : "ул", "", QString::number(i),
                      i % 7 ? "" : "60001001000", i % 7 ? "" : "0001", "", "", ""});
        QVERIFY(m.Write(folder + "/STREET.DBF"));
        if (kind == "truncated")
            QVERIFY(TDbfMaker::CutTail(folder + "/STREET.DBF", 3000));
        // Puts three things into one text: the number of active street indexes, the number of
        // DIRLOAD markers and the forced-writes setting. "4|0|1" is the state at rest, with four
        // indexes, no marker and forced writes on. Each way through the test must come back to it.
        auto state = [](TTestDatabase& db) {
            return QString::number(ActiveStreetIndexes(db)) +
                   "|" + Value(db, "select count(*) from dbset where name starting with 'DIRLOAD.'").toString() + "|" +
                   Value(db, "select mon$forced_writes from mon$database").toString();
        };
        QStringList dumps;
        // The usual load runs first and gives the reference, the fast one is compared with it. The
        // two kill cases exist only for the fast way and skip the first pass.
        for (bool fast : {false, true}) {
            TTestDatabase db;
            QVERIFY(db.IsValid());
            QVERIFY(db.Exec("insert into street (city_id, street_id, name, street_npp) values ('60099099099', '0001', "
                            "'Старая', 1)"));
            const QString before = state(db);
            QCOMPARE(before, QStringLiteral("4|0|1"));
            TTableDigest old, now;
            QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", old));
            if (kind == "writes") {
                if (!fast)
                    continue;
                // What a kill between the reload's commit and forced writes on leaves.
                QString why;
                QVERIFY2(TDirectoryIndexes::SetForcedWrites(db.Database(), false, why), qPrintable(why));
                QVERIFY(db.Exec("insert into dbset (name, val_str) values ('DIRLOAD.STREET', 'FW')"));
                // All indexes are active again, but the marker is still there and forced writes
                // are off. The marker is what lets the repair know that there is something left to
                // do.
                QCOMPARE(state(db), QStringLiteral("4|1|0"));
                QVERIFY(TDirectoryIndexes::RepairInterrupted(db.Database(), why));
                QCOMPARE(state(db), before);
                continue;
            }
            if (kind == "interrupted") {
                if (!fast)
                    continue;
                // What a kill after the indexes were switched off leaves.
                TDirectoryIndexes indexes(db.Database(), StreetTable(db));
                QString why;
                // Suspend switches off three of the four indexes, leaves a marker and turns forced
                // writes off, which gives "1|1|0" below.
                QVERIFY2(indexes.Suspend(why), qPrintable(why));
                QVERIFY(db.Database()->ExecuteImmediate("delete from street"));
                // The rollback brings the deleted rows back but does not undo what Suspend did, so
                // that must have been committed on its own. This is why an interrupted reload
                // keeps its rows and still needs a repair.
                db.Database()->Rollback();
                QCOMPARE(state(db), QStringLiteral("1|1|0"));
                QVERIFY(TDirectoryIndexes::RepairInterrupted(db.Database(), why));
                QCOMPARE(state(db), before);
                QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", now));
                QVERIFY(now == old);
                continue;
            }
            QString text;
            TDirectoryLoadCounts counts;
            const bool ok = Load(db, folder + "/STREET.DBF", text, nullptr, &counts, true, fast);
            QCOMPARE(ok, kind == "loads");
            // Holds for the failing cases too: the fast way is chosen before the outcome is known,
            // and a failed load has to restore indexes and forced writes just like a successful
            // one.
            QCOMPARE(counts.IndexesAfter, fast);
            QCOMPARE(state(db), before);
            QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", now));
            if (ok) {
                QCOMPARE(now.Count, 400);
                // The indexes answer look-ups again.
                QCOMPARE(Value(db, "select count(*) from street where street_npp = 77").toInt(), 1);
                // A look-up by the alias columns after the reload. Had the indexes come back
                // without all the rows, a query going through them could find fewer than the 57
                // streets.
                QCOMPARE(Value(db, "select count(*) from street where city_idm = '60001001000' and street_idm = '0001'")
                             .toInt(),
                         57);
            } else {
                QVERIFY(now == old);
            }
            // Rows and message together, so both must be the same for the two ways.
            dumps.append(QString::fromLatin1(now.Sha1) + text);
        }
        // The kill cases leave the list empty, since they end with continue before anything is
        // added.
        if (dumps.size() == 2)
            QCOMPARE(dumps.at(1), dumps.at(0));
    }

    // A reload that writes only what differs leaves the table, the counts
    // and the result exactly as a reload of the whole table does; a file
    // that differs in more rows than allowed takes the whole-table way.
    void changesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        // Tells whether the loader may take the short way when it is allowed to. The last two rows
        // expect it to decline, either because too much differs or because the file has nothing to
        // load.
        QTest::addColumn<bool>("changesOnly");
        QTest::newRow("the same file") << "same" << true;
        QTest::newRow("renamed, gone, new, repeated, skipped") << "changed" << true;
        QTest::newRow("every row changed") << "all" << false;
        QTest::newRow("nothing of the home region") << "foreign" << false;
    }
    void changesOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, changesOnly);
        const QString folder = Path("changes-" + kind);
        QDir().mkpath(folder + "/old");
        QDir().mkpath(folder + "/new");
        auto code = [](int i) { return QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')); };
        // The remainders by 3, 5 and 7 mix filled and blank indexes, dates and aliases. The
        // comparison with the stored rows thus meets nulls and derived values such as "000000",
        // and must not take them for changes.
        auto street = [&](TDbfMaker& m, int i, const QString& name) {
            m.Record({code(i), name, "ул", i % 3 ? "182100" : "", QString::number(i), i % 7 ? "" : "60001001000",
                      i % 7 ? "" : "0001", i % 5 ? "" : "20240101", "", ""});
        };
        TDbfMaker old = TDbfMaker::Street();
        for (int i = 1; i <= 200; ++i)
            street(old, i, QStringLiteral("Улица %1").arg(i));
        QVERIFY(old.Write(folder + "/old/STREET.DBF"));
        TDbfMaker m = TDbfMaker::Street();
        // For "changed", numbers 13 to 200 stay as they were. Numbers 1 to 5 are altered, 6 to 8
        // are still in the file but no longer loadable, and 9 to 12 match no branch and are left
        // out. Each alteration touches other columns, so one left out of the comparison would
        // show.
        for (int i = 1; i <= 200; ++i) {
            if (kind == "same" || (kind == "changed" && i > 12)) {
                street(m, i, QStringLiteral("Улица %1").arg(i));
            } else if (kind == "all") {
                street(m, i, QStringLiteral("Проспект %1").arg(i));
            } else if (kind == "foreign") {
                m.Record({"61" + code(i).mid(2), "Чужая", "ул", "", QString::number(i), "", "", "", "", ""});
            } else if (i <= 3) {
                street(m, i, QStringLiteral("Новое имя %1").arg(i)); // renamed
            } else if (i == 4) {
                m.Record({code(i), "Улица 4", "ул", "", "4", "", "", "20250101", "", ""}); // index and date
            } else if (i == 5) {
                m.Record({code(i), "Улица 5", "ул", "182100", "5005", "", "", "20240101", "", ""}); // number
            } else if (i == 6) {
                m.Record({code(i), "Улица 6", "ДОМ", "", "6", "", "", "", "", ""}); // now of kind "ДОМ"
            } else if (i == 7) {
                m.Record({code(i), "Улица 7", "ул", "", "7", "", "", "", "", ""}, true); // marked deleted
            } else if (i == 8) {
                // The first two digits are the region, so "600010010000008" turns into
                // "610010010000008" and the old street 8 has to disappear from the table.
                m.Record({"61" + code(i).mid(2), "Чужая", "ул", "", "8", "", "", "", "", ""}); // another region
            }
            // 9-12: gone from the file
        }
        if (kind == "changed") {
            street(m, 300, "Новая улица");
            street(m, 301, "Ещё одна");
            street(m, 20, "Повтор ключа"); // the key again: refused, the first one stays
            street(m, 300, "Повтор новой");
        }
        QVERIFY(m.Write(folder + "/new/STREET.DBF"));

        QStringList outcomes;
        // The pass with the short way forbidden comes first, and its outcome is what the second
        // pass must equal.
        for (bool only : {false, true}) {
            TTestDatabase db;
            QVERIFY(db.IsValid());
            QString text;
            QVERIFY2(Load(db, folder + "/old/STREET.DBF", text), qPrintable(text));
            TMemoryProgressLog log;
            TDirectoryLoad load(db.Database(), &log);
            // Makes the whole-table way build its indexes afterwards even for 200 rows. That is
            // why IndexesAfter can be expected to be the exact opposite of ChangesOnly.
            load.FastReloadMinRecords = 0;
            load.UseChangesOnly = only;
            // Up to a fifth of the rows may differ. In "changed" 7 rows go, 5 are replaced and 2
            // are new, which is 14 against 200 old rows and well below the limit; in "all" each of
            // the 200 differs.
            load.ChangesOnlyMaxShare = 0.2;
            QString result, error;
            const bool ok = load.LoadDirectoryFile(folder + "/new/STREET.DBF", result, error);
            const TDirectoryLoadCounts& c = load.Counts;
            QCOMPARE(c.ChangesOnly, only && changesOnly);
            QCOMPARE(c.IndexesAfter, !c.ChangesOnly);
            TTableDigest now;
            QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", now));
            // Result, counters, row count, digest, active indexes and message in one text. Kept,
            // Removed and Replaced are left out on purpose, since they describe the way taken and
            // differ between the two passes.
            outcomes.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
                                .arg(ok)
                                .arg(c.Inserted)
                                .arg(c.Skipped)
                                .arg(c.Rejected)
                                .arg(now.Count)
                                .arg(QString::fromLatin1(now.Sha1))
                                .arg(ActiveStreetIndexes(db)) +
                            (ok ? result : error));
            if (c.ChangesOnly && kind == "same")
                QCOMPARE(c.Kept, 200);
            if (c.ChangesOnly && kind == "changed") {
                // The numbers add up to the old table: 7 removed, 5 replaced and 188 kept make
                // 200. With the two new streets 300 and 301 the table ends at 188 + 5 + 2 = 195.
                // The repeated keys 20 and 300 are the 2 rejected records.
                QCOMPARE(c.Removed, 7); // 6-12: of kind "ДОМ", deleted, another region, gone
                QCOMPARE(c.Replaced, 5);
                QCOMPARE(c.Kept, 188);
                QCOMPARE(c.Rejected, 2);
                QCOMPARE(now.Count, 195);
                QCOMPARE(Value(db, "select name from street where street_id = '0002' and city_id = '60001001000'")
                             .toString(),
                         QStringLiteral("Новое имя 2"));
                // The first record with this key wins, also when the key is new: the later "Повтор
                // новой" is the one refused.
                QCOMPARE(Value(db, "select name from street where street_npp = 300").toString(),
                         QStringLiteral("Новая улица"));
                QCOMPARE(Value(db, "select count(*) from street where street_npp = 5005").toInt(), 1);
            }
        }
        QCOMPARE(outcomes.at(1), outcomes.at(0));
    }

    // Two loads of one table exclude each other, whatever attachment runs
    // them: a second one is refused while the first holds the table, and one
    // that waited compares with what the other committed meanwhile, never
    // with the rows it saw before it waited.
    void loadsOfOneTableExclusive()
    {
        const QString folder = Path("exclusive");
        for (const char* sub : {"/old", "/mine", "/other"})
            QDir().mkpath(folder + sub);
        auto code = [](int i) { return QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')); };
        // Streets up to the given number get the name passed in, and the rest are called "Улица".
        // With 5 the file differs from the old one in five rows, and with 200 in all of them.
        auto write = [&](const QString& file, const QString& name, int renamed) {
            TDbfMaker m = TDbfMaker::Street();
            for (int i = 1; i <= 200; ++i)
                m.Record({code(i), (i <= renamed ? name : QStringLiteral("Улица")) + QStringLiteral(" %1").arg(i), "ул",
                          "", QString::number(i), "", "", "", "", ""});
            return m.Write(file);
        };
        // Mine differs from the old rows in 5 streets, the other load's file in all of them.
        QVERIFY(write(folder + "/old/STREET.DBF", "Улица", 0));
        QVERIFY(write(folder + "/mine/STREET.DBF", "Моя", 5));
        QVERIFY(write(folder + "/other/STREET.DBF", "Чужая", 200));
        // The rows that this file gives in a new database, with no other load around. The load
        // that had to wait must end with the same digest.
        TTableDigest mineAlone;
        {
            TTestDatabase fresh;
            QVERIFY(fresh.IsValid());
            QString text;
            QVERIFY2(Load(fresh, folder + "/mine/STREET.DBF", text), qPrintable(text));
            QVERIFY(Digest(fresh.Connection(), "street", "city_id, street_id", mineAlone));
        }

        TTestDatabase db;
        QVERIFY(db.IsValid());
        QString text;
        QVERIFY2(Load(db, folder + "/old/STREET.DBF", text), qPrintable(text));
        TTableDigest before, after;
        QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", before));
        // A second attachment to the same file, opened with the same name and password. The two
        // must be separate, since the lock has to work between attachments and not merely between
        // objects of one.
        TFbDatabase other;
        other.SetDatabaseName(db.Database()->DatabaseName());
        other.SetUserName(db.Database()->UserName());
        other.SetPassword(db.Database()->Password());
        QVERIFY2(other.Open(), qPrintable(other.LastError()));

        // Refused while the other attachment holds the table; the rows stay.
        {
            TDirectoryLoadLock held(&other, "street");
            QString why;
            // With a wait of 0 the answer comes at once, Held or Busy. The lock belongs to the
            // object and ends with it: the closing brace of this block frees the table for the
            // next part.
            QCOMPARE(held.Acquire(0, {}, why), TDirectoryLoadLock::Held);
            TDirectoryLoadLock second(db.Database(), "street");
            QCOMPARE(second.Acquire(0, {}, why), TDirectoryLoadLock::Busy);
            // Another table is free meanwhile.
            TDirectoryLoadLock city(db.Database(), "city");
            QCOMPARE(city.Acquire(0, {}, why), TDirectoryLoadLock::Held);
            // A marker of the held table's load is not repaired from here.
            QVERIFY(db.Exec("insert into dbset (name, val_str) values ('DIRLOAD.STREET', 'FW')"));
            // Repair succeeds and yet leaves the marker alone, because the table is locked: its
            // load may still be running, and the marker would then belong to work in progress. It
            // is removed by hand afterwards, so that the load below starts from a database at
            // rest.
            QVERIFY(TDirectoryIndexes::RepairInterrupted(db.Database(), why));
            QCOMPARE(Value(db, "select count(*) from dbset where name = 'DIRLOAD.STREET'").toInt(), 1);
            QVERIFY(db.Exec("delete from dbset where name = 'DIRLOAD.STREET'"));

            TMemoryProgressLog log;
            TDirectoryLoad load(db.Database(), &log);
            load.FastReloadMinRecords = 0;
            load.ChangesOnlyMaxShare = 0.2;
            // A short wait, so that the test soon reaches the refusal. The lock is held for the
            // whole block and waiting longer would not help.
            load.LoadLockWaitMs = 300;
            QString result, error;
            QVERIFY(!load.LoadDirectoryFile(folder + "/mine/STREET.DBF", result, error));
            QCOMPARE(error, TDirectoryLoad::BusyText);
            // The waiting line must be gone from the log once the wait has ended without success.
            QVERIFY(!log.Text().contains(QStringLiteral("Ожидание")));
            QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", after));
            QVERIFY(after == before);
        }

        // The other load holds the table when this one starts, and commits
        // a different directory while this one waits.
        class TOtherLoadWhileWaiting : public TMemoryProgressLog {
        public:
            std::function<void()> Other;
            bool ProcessEvents() override
            {
                // Runs the other load from inside the first one's waiting loop, so the order of
                // events is fixed without threads. std::exchange empties Other before the call, so
                // a further ProcessEvents finds nothing to start and the load runs once.
                if (Other && Text().contains(QStringLiteral("Ожидание окончания загрузки другим процессом")))
                    std::exchange(Other, {})();
                return TMemoryProgressLog::ProcessEvents();
            }
        };
        // Kept by pointer so that the callback can release the lock in the middle of the wait.
        auto held = std::make_unique<TDirectoryLoadLock>(&other, "street");
        QString why;
        QCOMPARE(held->Acquire(0, {}, why), TDirectoryLoadLock::Held);
        bool otherLoaded = false;
        TOtherLoadWhileWaiting log;
        log.Other = [&]() {
            // The lock must go first. The load that follows runs on the same attachment and takes
            // the table for itself, and both happen before the waiting load gets control back.
            held.reset();
            TMemoryProgressLog otherLog;
            TDirectoryLoad load(&other, &otherLog);
            load.FastReloadMinRecords = 0;
            QString r, e;
            otherLoaded = load.LoadDirectoryFile(folder + "/other/STREET.DBF", r, e);
        };
        TDirectoryLoad load(db.Database(), &log);
        load.FastReloadMinRecords = 0;
        // This limit makes the result telling. Compared with the old rows, 5 of 200 streets
        // differ, which is 2.5 percent, and only the changes would be written. Compared with the
        // rows the other load has committed, all 200 differ and the whole table is rewritten. The
        // check that ChangesOnly is false thus shows which rows were compared.
        load.ChangesOnlyMaxShare = 0.2;
        // Long enough for the other load to run inside the wait; it ends as soon as the table is
        // free.
        load.LoadLockWaitMs = 10000;
        QString result, error;
        QVERIFY2(load.LoadDirectoryFile(folder + "/mine/STREET.DBF", result, error), qPrintable(error));
        QVERIFY(otherLoaded);
        // Compared with the other directory, not with the old rows: the
        // whole table is rewritten, and it holds exactly this file.
        QVERIFY(!load.Counts.ChangesOnly);
        QVERIFY(Digest(db.Connection(), "street", "city_id, street_id", after));
        QVERIFY(after == mineAlone);
        // The locks leave no rows behind in dbset, neither from the refused attempts nor from the
        // finished loads.
        QCOMPARE(Value(db, "select count(*) from dbset where name starting with 'DIRLOCK.'").toInt(), 0);
        other.Close();
    }

    // A reload of the whole street table goes into a fresh table the view
    // is pointed at by the commit. Until then every reader sees the old
    // rows; afterwards statements prepared before, procedures another
    // attachment had compiled and the views over the streets read the new
    // ones. The old table stays while another attachment still has
    // something compiled over it, and the next load drops it (a load with
    // no other attachment drops it at once: see the CLI's kill test). A
    // table of a shape the copy does not take (here: with a trigger) is
    // reloaded in place, to the same rows.
    void freshTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("switched") << "switched";
        QTest::newRow("codes not in order") << "unordered";
        QTest::newRow("old table held by an open cursor") << "held";
        QTest::newRow("table with a trigger") << "trigger";
    }
    void freshTable()
    {
        QFETCH(QString, kind);
        const QString folder = Path("freshtable-" + kind);
        QDir().mkpath(folder + "/old");
        QDir().mkpath(folder + "/new");
        // With backwards set the first record has number 300 and the last has 1, so the codes
        // fall. With aliases set every seventh street points at street 0001, which the
        // comparestreet query below depends on.
        auto write = [&](const QString& file, const QString& name, bool aliases, bool backwards = false) {
            TDbfMaker m = TDbfMaker::Street();
            for (int k = 1; k <= 300; ++k) {
                const int i = backwards ? 301 - k : k;
                m.Record({QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')),
                          name + QStringLiteral(" %1").arg(i), "ул", "", QString::number(i),
                          aliases && i % 7 == 0 ? "60001001000" : "", aliases && i % 7 == 0 ? "0001" : "", "", "", ""});
            }
            return m.Write(file);
        };
        QVERIFY(write(folder + "/old/STREET.DBF", "Старая", true));
        // Codes that do not rise are checked for a repeated key before the
        // commit (none here: the keys are built at the commit all the same).
        QVERIFY(write(folder + "/new/STREET.DBF", "Новая", false, kind == "unordered"));
        // Counts the tables behind the view: the underscore in the prefix leaves out the view
        // STREET itself. One means that just the current table exists, two that an old one is
        // still there. The table street_9 made below falls under the same prefix and is counted
        // too.
        auto family = [](TTestDatabase& db) {
            return Value(db, "select count(*) from rdb$relations where rdb$relation_name starting with 'STREET_'")
                .toInt();
        };

        TTestDatabase db;
        QVERIFY(db.IsValid());
        QString text;
        QVERIFY2(Load(db, folder + "/old/STREET.DBF", text), qPrintable(text));
        if (kind == "unordered") // a table of a like name that is not the loader's own
            QVERIFY(db.Exec("create table street_9 (x integer)"));
        if (kind == "trigger")
            QVERIFY(db.Exec("create trigger street_bi for " + StreetTable(db) +
                            " before insert as begin new.indx = coalesce(new.indx, '') || ''; end"));
        // Read after the first load and before the second, since the first load may already have
        // moved the streets to another table.
        const QString oldTable = StreetTable(db);

        // A statement of the load's attachment prepared before, and another
        // attachment that has run a procedure over the streets.
        TFbQuery held(db.Database());
        // Prepared before the reload and run again after it with the same TFbQuery object. It
        // would notice a switch of tables that works for new statements but leaves prepared ones
        // on the old rows.
        held.SetSQL("select name from street where city_id = :c and street_id = :s");
        auto heldName = [&]() {
            held.SetParam(0, QStringLiteral("60001001000"));
            held.SetParam(1, QStringLiteral("0007"));
            if (!held.ExecQuery() || held.IsEmpty())
                return QStringLiteral("<none>");
            held.First();
            const QString n = held.CurrentValue(0).toString();
            // Closing ends the result set but keeps the SQL text, so the next call only binds its
            // parameters again.
            held.Close();
            return n;
        };
        QCOMPARE(heldName(), QStringLiteral("Старая 7"));
        TFbDatabase other;
        other.SetDatabaseName(db.Database()->DatabaseName());
        other.SetUserName(db.Database()->UserName());
        other.SetPassword(db.Database()->Password());
        QVERIFY2(other.Open(), qPrintable(other.LastError()));
        // Each value is read in a transaction that ends with the commit, so the next call sees
        // what has been committed meanwhile and this attachment does not stay on an old snapshot.
        auto otherValue = [&](const QString& sql) {
            TFbQuery q(&other);
            q.SetSQL(sql);
            QVariant v;
            if (q.ExecQuery() && !q.IsEmpty()) {
                q.First();
                v = q.CurrentValue(0);
            }
            q.Close();
            other.Commit();
            return v;
        };
        // In the old file street 0007 carries an alias to 0001, so the procedure answers 1. The
        // new file has no aliases and the answer must turn to 0. When the old file is loaded again
        // at the end, it must be 1 once more.
        const QString alias = "select ires from comparestreet('60001001000', '0007', '60001001000', '0001')";
        QCOMPARE(otherValue(alias).toInt(), 1);
        std::unique_ptr<TFbQuery> cursor;
        if (kind == "held") {
            // An open cursor of the other attachment holds the old table.
            cursor = std::make_unique<TFbQuery>(&other);
            cursor->SetSQL("select name from street order by city_id, street_id");
            // A one-way query that is run but not read to the end or closed, so it stays open
            // through the whole load.
            cursor->SetUniDirectional(true);
            QVERIFY(cursor->ExecQuery());
        }

        // Readers during the load see the old rows.
        class TReadingLog : public TMemoryProgressLog {
        public:
            std::function<void()> Read;
            bool ProcessEvents() override
            {
                // The line with the number of processed records appears while the file is being
                // read, before the switch of tables. Read is emptied before it is called, so the
                // look at the old rows happens once.
                if (Read && Text().contains(QStringLiteral("Обработано записей")))
                    std::exchange(Read, {})();
                return TMemoryProgressLog::ProcessEvents();
            }
        };
        TReadingLog log;
        QString during;
        if (kind != "held")
            log.Read = [&]() {
                // Streets 1 to 99 have numbers below 100, and the greatest name as text is the one
                // ending in 99. Old rows therefore give "99 Старая 99", while new or mixed rows
                // would give another count or another name.
                during = otherValue("select count(*) || ' ' || max(name) from street where street_npp < 100")
                             .toString();
            };
        TDirectoryLoad load(db.Database(), &log);
        load.FastReloadMinRecords = 0;
        // With no interval the progress line is written at each check, so the reader above gets
        // its chance even in a load of 300 records.
        load.ProgressIntervalMs = 0;
        QString result, error;
        QVERIFY2(load.LoadDirectoryFile(folder + "/new/STREET.DBF", result, error), qPrintable(error));
        QCOMPARE(result, QStringLiteral("Загружено успешно - 300.\r\nПропущено записей: другого региона - 0, вида "
                                        "\"ДОМ\" - 0."));
        if (kind != "held")
            QCOMPARE(during, QStringLiteral("99 Старая 99"));
        // With a trigger on the table the loader stays with the table it has, so the name behind
        // the view does not change. In the other three cases both the flag and the name must tell
        // of a new table.
        QCOMPARE(load.Counts.FreshTable, kind != "trigger");
        QCOMPARE(StreetTable(db) != oldTable, kind != "trigger");
        // An open cursor holds the old table; compiled procedures of the
        // other attachment may or may not, as the engine's caches go.
        if (kind == "held")
            QCOMPARE(family(db), 2);
        else if (kind == "trigger")
            QCOMPARE(family(db), 1);
        // Four is the number of a database at rest, so the table now in use has all its indexes,
        // whether it is a new one or the old one reloaded in place.
        QCOMPARE(ActiveStreetIndexes(db), 4);

        // Everybody reads the new rows now.
        QCOMPARE(heldName(), QStringLiteral("Новая 7"));
        // The other attachment ran this procedure before the switch. An answer of 1 would mean
        // that its compiled form still reads the old table.
        QCOMPARE(otherValue(alias).toInt(), 0);
        QCOMPARE(otherValue("select name from street where street_npp = 7").toString(), QStringLiteral("Новая 7"));
        QCOMPARE(Value(db, "select count(*) from street where name starting with 'Новая'").toInt(), 300);
        QCOMPARE(Value(db, "select count(*) from street where upper(sokr) = 'ДОМ'").toInt(), 0);
        QCOMPARE(Value(db, "select count(*) from ma_csdel_v").toInt(), 0);
        // The view is written through as before.
        QVERIFY(db.Exec("update street set name = 'Правка' where street_npp = 8"));
        QCOMPARE(otherValue("select name from street where street_npp = 8").toString(), QStringLiteral("Правка"));

        // The other attachment goes; the next load drops the table it held.
        cursor.reset();
        // As long as this attachment is open it can hold the old table, so it has to be closed
        // before the load that is expected to drop it.
        other.Close();
        QVERIFY2(Load(db, folder + "/old/STREET.DBF", text, nullptr, nullptr, true, true), qPrintable(text));
        // In the "unordered" case one of the two is street_9. Dropping leftovers must not touch
        // it, although its name starts like those of the loader's tables, and the query below
        // shows that it can still be read.
        QCOMPARE(family(db), kind == "unordered" ? 2 : 1);
        if (kind == "unordered")
            QCOMPARE(Value(db, "select count(*) from street_9").toInt(), 0);
        QCOMPARE(Value(db, alias).toInt(), 1);
    }

    // Institutions do not depend on the home region.
    void lpuLoadsWithoutHomeRegion()
    {
        // The same empty value makes a settlement load fail in failuresKeepOldRows; here it must
        // make no difference. init() restores the region for the next slot.
        FSettings->SetParam("HomeRegion", "");
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QString text;
        QVERIFY2(Load(db, Path("lpu/LPU.DBF"), text), qPrintable(text));
        QCOMPARE(Count(db, "lpu"), 6);
    }

    // A failing insert rejects its record and the load goes on.
    void rejectedRecordsCounted()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        TDbfMaker m = TDbfMaker::Lpu();
        // The second record repeats number 1. The first one has to stay with its own name, and the
        // third must still be loaded after the failure.
        m.Record({"1", "1", "Первая", "T", "", "", "T", "1", "", "", ""})
            .Record({"1", "1", "Повтор ключа", "T", "", "", "T", "1", "", "", ""})
            .Record({"2", "1", "Вторая", "T", "", "", "T", "1", "", "", ""});
        QDir(FDir.path()).mkpath("rej");
        QVERIFY(m.Write(Path("rej/LPU.DBF")));
        QString text;
        QVERIFY2(Load(db, Path("rej/LPU.DBF"), text), qPrintable(text));
        // Records are numbered from one as they stand in the file. Rejected ones are left out of
        // the first number, unlike skipped ones, so three records give 2 loaded and 1 rejected.
        QVERIFY2(text.startsWith(QStringLiteral("Загружено успешно - 2. Отбраковано - 1\r\nЗапись 2: повторный код")),
                 qPrintable(text));
        QCOMPARE(Count(db, "lpu"), 2);
        QCOMPARE(Value(db, "select name from lpu where npp=1").toString(), QStringLiteral("Первая"));
    }

    // The progress window is refreshed by time, not per record; the progress
    // line goes away at the end and the gauge reaches the record count.
    void progressThrottled()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        TDbfMaker m = TDbfMaker::Street();
        for (int i = 1; i <= 2000; ++i)
            m.Record({QStringLiteral("6000100100%1").arg(i, 5, 10, QLatin1Char('0')), "Улица", "ул", "",
                      QString::number(i), "", "", "", "", ""});
        QDir(FDir.path()).mkpath("progress");
        QVERIFY(m.Write(Path("progress/STREET.DBF")));

        // Counts the calls that would redraw the window. ReplaceLine still passes its text on to
        // the memory log, so the contents of the log can be checked at the end as usual.
        struct TCountingLog : TMemoryProgressLog {
            int Replaces = 0, Events = 0;
            void ReplaceLine(const QString& t, int i, int s, TColor c, int z) override
            {
                ++Replaces;
                TMemoryProgressLog::ReplaceLine(t, i, s, c, z);
            }
            bool ProcessEvents() override
            {
                ++Events;
                return false;
            }
        } log;
        log.AddLine("Загружается файл - STREET.DBF.");
        TDirectoryLoad load(db.Database(), &log);
        // One minute is far longer than this load takes, so hardly any refresh is due by time.
        load.ProgressIntervalMs = 60 * 1000;
        QString result, error;
        QVERIFY2(load.LoadDirectoryFile(Path("progress/STREET.DBF"), result, error), qPrintable(error));
        QCOMPARE(Count(db, "street"), 2000);
        // A call per record would make 2000. The small allowance covers the few lines that are
        // replaced regardless of the interval.
        QVERIFY2(log.Replaces <= 3, qPrintable(QString::number(log.Replaces)));
        QVERIFY(log.Events <= 2);
        // The gauge must reach the end although the refreshes on the way were held back.
        QCOMPARE(log.Position, 2000);
        QVERIFY(!log.Text().contains("Обработано записей"));
        QVERIFY(log.Text().contains("Очистка старых данных...OK"));

        // With no interval every check shows the count.
        TMemoryProgressLog fast;
        TDirectoryLoad load2(db.Database(), &fast);
        // The opposite extreme: refreshing at each check must give the same final position, remove
        // the progress line as well and leave the same 2000 rows, now loaded over the first ones.
        load2.ProgressIntervalMs = 0;
        QVERIFY(load2.LoadDirectoryFile(Path("progress/STREET.DBF"), result, error));
        QCOMPARE(fast.Position, 2000);
        QVERIFY(!fast.Text().contains("Обработано записей"));
        QCOMPARE(Count(db, "street"), 2000);
    }

    // The whole operation: a zip with lower-case names loads all three in order.
    void zipWithLowerCaseNames()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QDir(FDir.path()).mkpath("zip");
        QVERIFY(CityFile().Write(Path("zip/c.dbf")));
        QVERIFY(StreetFile().Write(Path("zip/s.dbf")));
        // Stored as street, city, lpu, with one entry in a subfolder and all names in small
        // letters. The expected result lists LPU, CITY and STREET, so the order comes from the
        // loader and not from the archive, and folder and case are ignored.
        QVERIFY(makeZip(Path("zip/dirs.ZIP"), {{"inner/street.dbf", Path("zip/s.dbf")},
                                               {"city.dbf", Path("zip/c.dbf")},
                                               {"lpu.dbf", Path("lpu/LPU.DBF")}}));
        TMemoryProgressLog log;
        QString result;
        QVERIFY2(LoadDirectories(db.Database(), Path("zip/dirs.ZIP"), &log, result), qPrintable(result));
        // One entry per file, joined by line breaks, and each with the same text that a load of
        // that file alone returns.
        QCOMPARE(result, QStringLiteral("Файл LPU.DBF: Загружено успешно - 6.\r\n"
                                        "Файл CITY.DBF: Загружено успешно - 4.\r\n"
                                        "Пропущено записей: другого региона - 1.\r\n"
                                        "Файл STREET.DBF: Загружено успешно - 6.\r\n"
                                        "Пропущено записей: другого региона - 1, вида \"ДОМ\" - 1, помеченных "
                                        "удалёнными - 1."));
        QCOMPARE(Count(db, "lpu"), 6);
        QCOMPARE(Count(db, "city"), 3);
        QCOMPARE(Count(db, "street"), 3);
        const QList<TLogLine> lines = log.Lines();
        QStringList texts;
        for (const TLogLine& l : lines)
            texts.append(l.Text);
        QCOMPARE(texts.first(), QStringLiteral("Распаковка архива...OK"));
        QCOMPARE(texts.at(1), QStringLiteral("Обнаружено справочников для загрузки: 3"));
        QCOMPARE(texts.at(2), QStringLiteral("Загружается файл - LPU.DBF."));
        // The last line of a successful run is navy; a failed run ends in red, as the refusals
        // below check.
        QCOMPARE(lines.last().Color, clNavy);
        QVERIFY(lines.last().Text.startsWith(QStringLiteral("Файл STREET.DBF: Загружено успешно - 6.\r\n")));
        QVERIFY(!log.GaugeVisible);
        // The temporary folder is emptied afterwards.
        QVERIFY(!QFileInfo::exists(FSettings->TempFolder()) || QDir(FSettings->TempFolder()).isEmpty());
    }

    void rarWithOneDirectory()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QDir(FDir.path()).mkpath("rar");
        QVERIFY(CityFile().Write(Path("rar/CITY.DBF")));
        // The member is stored uncompressed by the helper above, so its sizes and checksum must be
        // right for the reader to accept it.
        QVERIFY(makeStoredRar(Path("rar/city.rar"), {{"CITY.DBF", Path("rar/CITY.DBF")}}));
        TMemoryProgressLog log;
        QString result;
        QVERIFY2(LoadDirectories(db.Database(), Path("rar/city.rar"), &log, result), qPrintable(result));
        QCOMPARE(result,
                 QStringLiteral("Файл CITY.DBF: Загружено успешно - 4.\r\nПропущено записей: другого региона - 1."));
        QCOMPARE(Count(db, "city"), 3);
    }

    // A single DBF is copied under its upper-cased name.
    void singleLowerCaseDbf()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QDir(FDir.path()).mkpath("single");
        // Only the case of the name differs from a known directory. The result below must speak of
        // "CITY.DBF", the name the copy gets.
        QVERIFY(CityFile().Write(Path("single/city.dbf")));
        TMemoryProgressLog log;
        QString result;
        QVERIFY2(LoadDirectories(db.Database(), Path("single/city.dbf"), &log, result), qPrintable(result));
        QCOMPARE(log.Lines().first().Text, QStringLiteral("Копирование во временную папку...ОК"));
        QCOMPARE(result,
                 QStringLiteral("Файл CITY.DBF: Загружено успешно - 4.\r\nПропущено записей: другого региона - 1."));
    }

    // Refusals of the whole operation; the tables stay untouched.
    void operationRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // True where the refusal comes before the progress window, so that there is no log to show
        // it in. The others fail later, when the archive has been looked at, and put their message
        // into the log.
        QTest::addColumn<bool>("box");
        QTest::newRow("unknown name") << "name" << QStringLiteral("Неизвестное имя файла!!!") << true;
        QTest::newRow("entry with ..") << "dotdot" << QString() << false;
        QTest::newRow("nothing known inside")
            << "unknown" << QStringLiteral("Не обнаружено известных справочников для загрузки") << false;
        QTest::newRow("not an archive") << "broken" << QString() << false;
    }
    void operationRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, box);
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QVERIFY(db.Exec("insert into city (city_id, name) values ('60099099099', 'Старый')"));
        const QString folder = Path("refused-" + kind);
        QDir().mkpath(folder);
        QVERIFY(CityFile().Write(folder + "/CITY.DBF"));
        QString file;
        if (kind == "name") {
            file = folder + "/KLADR.DBF";
            // The content is a good settlement table, so the name alone must cause the refusal.
            QVERIFY(QFile::copy(folder + "/CITY.DBF", file));
        } else if (kind == "dotdot") {
            file = folder + "/evil.zip";
            QVERIFY(makeZip(file, {{"../CITY.DBF", folder + "/CITY.DBF"}}));
        } else if (kind == "unknown") {
            file = folder + "/other.zip";
            QVERIFY(makeZip(file, {{"KLADR.DBF", folder + "/CITY.DBF"}}));
        } else {
            file = folder + "/broken.rar";
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Rar!\x1a\x07\x00 definitely broken");
        }
        FDialogs.Boxes.clear();
        TMemoryProgressLog log;
        // This form returns the whole outcome, with the refusal, the collected failures and
        // whether progress was shown; the form with a result argument used in the other slots
        // gives only success and text.
        const TDirectoryLoadOutcome out = LoadDirectories(db.Database(), file, &log);
        const QString result = out.Result;
        QVERIFY(!out.Ok);
        if (!message.isEmpty())
            QCOMPARE(result, message);
        QVERIFY(!result.isEmpty());
        // The text handed back and the last recorded error must be the same, whichever of the two
        // a caller presents.
        QCOMPARE(out.Failures.Errors.Messages.last(), result);
        // The operation shows no box itself: the command presents the refusal.
        QVERIFY(FDialogs.Boxes.isEmpty());
        QCOMPARE(out.ProgressShown, !box);
        if (box) {
            QCOMPARE(out.Refusal, QStringLiteral("\r\nНеизвестное имя файла!!!"));
            QVERIFY(log.Lines().isEmpty()); // stopped before the progress window
        } else {
            // The message is the last line of the log, in red and in size 10, so the user sees the
            // refusal where the progress was shown.
            QCOMPARE(log.Lines().last().Color, clRed);
            QCOMPARE(log.Lines().last().Size, 10);
            QCOMPARE(log.Lines().last().Text, result);
        }
        QCOMPARE(Count(db, "city"), 1);
        // Nothing escaped the temporary folder.
        QVERIFY(!QFileInfo::exists(Path("program/CITY.DBF")));
        QVERIFY(!QFileInfo::exists(Path("CITY.DBF")));
    }

    // Each file is judged on its own: a faulty STREET.DBF does not undo CITY.DBF.
    void oneFileFailsOthersLoad()
    {
        TTestDatabase db;
        QVERIFY(db.IsValid());
        QDir(FDir.path()).mkpath("mixed");
        QVERIFY(CityFile().Write(Path("mixed/CITY.DBF")));
        TDbfMaker bad;
        // A table that can be read but has no code column, so it fails by its structure and not as
        // a damaged file.
        bad.Field("NAME", 'C', 10).Record({"x"});
        QVERIFY(bad.Write(Path("mixed/STREET.DBF")));
        QVERIFY(makeZip(Path("mixed/m.zip"),
                        {{"CITY.DBF", Path("mixed/CITY.DBF")}, {"STREET.DBF", Path("mixed/STREET.DBF")}}));
        TMemoryProgressLog log;
        QString result;
        // The operation as a whole reports failure as soon as one file fails, although the
        // settlements have been committed. A caller must not conclude from false that nothing was
        // changed.
        QVERIFY(!LoadDirectories(db.Database(), Path("mixed/m.zip"), &log, result));
        QCOMPARE(result, QStringLiteral("Файл CITY.DBF: Загружено успешно - 4.\r\n"
                                        "Пропущено записей: другого региона - 1.\r\n"
                                        "Файл STREET.DBF: Структура файла некорректна"));
        QCOMPARE(Count(db, "city"), 3);
        QCOMPARE(log.Lines().last().Color, clRed);
    }

    // The committed sample directories load as they are.
    void samplesLoad()
    {
        // The source folder comes in as a string literal at compile time and is joined to the path
        // by the compiler. The slot is skipped when the archive is absent.
        const QString zip = QStringLiteral(ZANTREL_SOURCE_DIR "/samples/dirs.zip");
        if (!QFileInfo::exists(zip))
            QSKIP("samples/dirs.zip is not there");
        TTestDatabase db;
        QVERIFY(db.IsValid());
        TMemoryProgressLog log;
        QString result;
        QVERIFY2(LoadDirectories(db.Database(), zip, &log, result), qPrintable(result));
        // Lower limits only, so records can be added to the samples without touching the test. The
        // number of institutions with master set is fixed at exactly one.
        QVERIFY(Count(db, "lpu") >= 3);
        QCOMPARE(Value(db, "select count(*) from lpu where master=1").toInt(), 1);
        QVERIFY(Count(db, "city") >= 3);
        QVERIFY(Count(db, "street") >= 3);
    }
};

QTEST_GUILESS_MAIN(TestDirLoad)
#include "tst_dirload.moc"
