// The package writer: byte layout, header rules, value formats, escapes,
// encoding, failure handling and constant memory.
#include "DataSetUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "SecHashUnit.h"
#include "XmlDloWriterUnit.h"

#include "TestPackageMaskUnit.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <QtTest>

namespace {
// Encodes expected text with Qt's own encoder for the named code page instead of
// TSXmlWriter::EncodeText, so a mistake in the writer's conversion cannot appear on both sides of
// a comparison.
QByteArray cp1251(const QString& s)
{
    QStringEncoder e("windows-1251");
    return e.encode(s);
}

// The checksum computed here from the raw bytes, independently of the writer.
QString independentChecksum(const QByteArray& file)
{
    // Hashing starts behind the closing bracket of the root tag, so the chsm attribute is no part
    // of its own checksum. Starting at the tag itself would make the value depend on the value
    // being computed.
    const qsizetype root = file.indexOf("<MAIN");
    const qsizetype start = file.indexOf('>', root) + 1;
    qsizetype end = file.indexOf("</MAIN", start);
    // A file with no closing root tag is hashed to its last byte.
    if (end < 0)
        end = file.size();
    QByteArray kept;
    // Spaces, tabs and line ends (0x20 and below) are left out, so indentation has no influence on
    // the checksum. The cast matters for Cyrillic: in windows-1251 those letters are bytes from
    // 0x80 up, which a signed char turns negative, and they would be dropped along with the
    // spaces.
    for (qsizetype i = start; i < end; ++i)
        if (static_cast<unsigned char>(file.at(i)) > 0x20)
            kept.append(file.at(i));
    return QString::fromLatin1(QCryptographicHash::hash(kept, QCryptographicHash::Sha1).toHex().toUpper());
}

// Call this before adding any other column. AppendRow takes its values by position, and the rows
// here put the record's tag and attribute text first. With "DS" and the text op="I" the writer
// opens a DS element carrying that attribute; the two columns do not become elements of their own.
void addTagColumns(TDataSet& ds)
{
    ds.AddField(QStringLiteral("TAG_"), ftString, 10);
    ds.AddField(QStringLiteral("TAG_ATTR_"), ftString, 20);
}

// Guid1 is the sector key of the first DS row and is repeated by both DA rows, while Guid2 belongs
// to the second DS row only. The sector fixture contains the same values, so both sides have to
// change together.
const QString Guid1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString Guid2 = QStringLiteral("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
const QString OpI = QStringLiteral("op=\"I\"");

// Input for the byte-for-byte comparison with sectors_masked.xml. The rows are picked for their
// awkward values, so a change to any value, column or column order here needs the same change in
// the fixture.
struct TSectorData {
    TDataSet DS, DD, DP, DA;
    TSectorData()
    {
        addTagColumns(DS);
        DS.AddField(QStringLiteral("MCOD"), ftInteger);
        DS.AddField(QStringLiteral("IDSECT"), ftInteger);
        DS.AddField(QStringLiteral("NAMESECT"), ftString, 30);
        DS.AddField(QStringLiteral("SECTYPE"), ftSmallint);
        DS.AddField(QStringLiteral("ATP"), ftSmallint);
        DS.AddField(QStringLiteral("NUMEXPORT"), ftInteger);
        DS.AddField(QStringLiteral("DEFSECT"), ftString, 100);
        DS.AddField(QStringLiteral("GUID"), ftString, 38);
        DS.AddField(QStringLiteral("DOCT_SS"), ftString, 11);
        DS.AddField(QStringLiteral("DEPT_ID"), ftString, 8);
        DS.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        // The time has 750 ms, which the writer cuts off instead of rounding: 14:07:09.750 gives
        // 2024-03-05T14:07:09. The description already contains an entity as plain text, so its
        // ampersand has to be escaped once more.
        DS.AppendRow({QStringLiteral("DS"), OpI, 45, 3, QStringLiteral("Участок 3"), 1, 0, 2,
                      QStringLiteral("Описание &lt; участка"), Guid1, QStringLiteral("12345678901"),
                      QStringLiteral("01"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 750))});
        // The name holds all five characters that need escaping. The two null values give empty
        // elements, and midnight is written as the date alone, 2024-03-05.
        DS.AppendRow({QStringLiteral("DS"), OpI, 45, 4, QStringLiteral("Уч. \"А\" & <Б> 'В'"), 1, 1, QVariant(),
                      QVariant(), Guid2, QStringLiteral("12345678901"), QStringLiteral("01"),
                      QDateTime(QDate(2024, 3, 5), QTime(0, 0))});

        // DD gets columns and no row, which covers a record set that is written while empty:
        // WrittenCount must be 0 after it.
        addTagColumns(DD);
        DD.AddField(QStringLiteral("MCOD"), ftInteger);
        DD.AddField(QStringLiteral("SS"), ftString, 11);
        DD.AddField(QStringLiteral("FAM"), ftString, 40);
        DD.AddField(QStringLiteral("IM"), ftString, 40);
        DD.AddField(QStringLiteral("OT"), ftString, 40);
        DD.AddField(QStringLiteral("DR"), ftDate);
        DD.AddField(QStringLiteral("KVAL"), ftSmallint);
        DD.AddField(QStringLiteral("DO_LPU"), ftDateTime);

        addTagColumns(DP);
        DP.AddField(QStringLiteral("MCOD"), ftInteger);
        DP.AddField(QStringLiteral("DEPT_ID"), ftString, 8);
        DP.AddField(QStringLiteral("NAME"), ftString, 80);
        DP.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        // The double space and the trailing space in the name must reach the file as they are,
        // since the comparison is by bytes. One second past midnight is enough to bring back the
        // long form, 2024-01-01T00:00:01.
        DP.AppendRow({QStringLiteral("DP"), OpI, 45, QStringLiteral("01"), QStringLiteral("Терапия  №1 "),
                      QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1))});

        addTagColumns(DA);
        DA.AddField(QStringLiteral("GUID"), ftString, 38);
        DA.AddField(QStringLiteral("CID"), ftString, 11);
        DA.AddField(QStringLiteral("SID"), ftString, 4);
        DA.AddField(QStringLiteral("HS"), ftBCD, 5, 0);
        DA.AddField(QStringLiteral("INDHS"), ftString, 3);
        DA.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        // The scaled numeric 12.0 is written as 12, without a fraction, and the null date-time
        // becomes 1900-01-01.
        DA.AppendRow({QStringLiteral("DA"), OpI, Guid1, QStringLiteral("60000001000"), QStringLiteral("0001"), 12.0,
                      QStringLiteral("А"), QVariant()});
        DA.AppendRow({QStringLiteral("DA"), OpI, Guid1, QStringLiteral("60000001000"), QStringLiteral("0000"), 0.0,
                      QString(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))});
    }
};

// Apart from sendGuid, the values are constants that must agree with the fixture. The GUID of the
// sending differs on each run and is masked before the comparison.
void fillSectorHeader(TXmlDloHeader& h, const QString& sendGuid)
{
    h.PROTOCOL = QStringLiteral("SECTORS_REESTR");
    // The format GUID is looked up from the protocol, so PROTOCOL has to be assigned first.
    h.FORMAT_GUID = ProtocolFormatGuid(h.PROTOCOL);
    h.VER = QStringLiteral("9.0");
    h.CLEAN = QStringLiteral("0");
    h.TITLE = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    h.CREATE_BY = QStringLiteral("Zantrel 1.9.0.6");
    h.ECP = QStringLiteral("SectUni_045_240305.zip");
    h.SENDINFO.HOST_GUID = QStringLiteral("045 1026000000001");
    h.SENDINFO.SEND_GUID = sendGuid;
    h.SENDINFO.PACKAGE_NUMBER = QStringLiteral("1");
}

// A package of an unknown protocol with one record set; returns the file bytes.
QByteArray writeOneSet(const QString& path, TDataSet& ds, const QString& setName = QStringLiteral("DS_DOC"))
{
    {
        // The inner block ends the writer's life before the file is read back, so nothing is still
        // held open or unwritten when readAll looks at it.
        TSXmlDloWriter w(path);
        w.WriteHeader();
        w.WriteRecordSet(ds, setName);
        // FinishQuiet still leaves the package on disk when validation cannot succeed, which
        // headerElementsWrittenWhen checks with protocol X. The tests of single values and escapes
        // depend on that.
        w.FinishQuiet();
    }
    return readAll(path);
}

// A query-like dataset that makes its rows as they are fetched.
class TGeneratedDataSet : public TDataSet {
public:
    // No query stands behind this data set, so the constructor does what opening one would do: it
    // adds the fields, marks the set as forward-only and sets FActive by hand.
    explicit TGeneratedDataSet(int rows) : FTotal(rows)
    {
        AddField(QStringLiteral("TAG_"), ftString);
        AddField(QStringLiteral("TAG_ATTR_"), ftString);
        AddField(QStringLiteral("GUID"), ftString, 38);
        AddField(QStringLiteral("CID"), ftString, 11);
        AddField(QStringLiteral("HS"), ftInteger);
        AddField(QStringLiteral("DO_LPU"), ftDateTime);
        // In a forward-only set the rows already passed need not be kept. The memory limit in
        // streamsInConstantMemory depends on this, because stored rows would count against the
        // writer.
        SetUniDirectional(true);
        FActive = true;
    }
    bool AllFetched() const override { return FMade >= FTotal; }
    // Makes at most count rows and continues from FMade, which lives between the calls. With 5
    // rows in total and count 2, the calls make 2, 2 and 1 rows and return true, and the fourth
    // makes none and returns false.
    bool FetchMore(int count) override
    {
        int n = 0;
        // n limits this batch and FMade the whole set, so both advance together. HS takes FMade
        // modulo 1000 and runs from 0 to 999 over and over.
        for (; n < count && FMade < FTotal; ++n, ++FMade)
            AddFetchedRow({QStringLiteral("DA"), QStringLiteral("op=\"I\""), Guid1, QStringLiteral("60000001000"),
                           FMade % 1000, QDateTime(QDate(2024, 1, 1), QTime(10, 0))});
        return n > 0;
    }

private:
    int FTotal;
    int FMade = 0;
};

// Resident memory of this process in kB, taken from the VmRSS line of the Linux status file: for
// "VmRSS:  12345 kB" the label is cut off, the rest trimmed and the part before the space, 12345,
// returned. Where the file cannot be opened the result is -1 for both readings, and the growth
// computed from them is 0.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

class TestPackageWriter : public QObject {
    Q_OBJECT
private slots:
    // Has to stay the first test that writes into FDir. It expects the folder to hold nothing but
    // its own package, and Qt Test runs the slots in the order of declaration, while the later
    // tests leave files such as header.xml and value.xml behind.
    void writesSectorPackageByteForByte();
    void headerElementsWrittenWhen();
    void valueFormats_data();
    void valueFormats();
    void escapes_data();
    void escapes();
    void recordSetWithoutTagColumn();
    void emptyAttributeTextKeepsSpace();
    void charactersOutsideCodePage();
    void destroyedWriterKeepsPreviousFile();
    void unwritableFolderIsReported();
    void streamsInConstantMemory();

private:
    // One folder for the whole run, removed together with the test object. Tests that check the
    // folder listing need it empty or use a folder of their own.
    QTemporaryDir FDir;
};

void TestPackageWriter::writesSectorPackageByteForByte()
{
    TScriptedDialogService dialogs;
    const QString path = FDir.filePath(QStringLiteral("sectuni_045_240305.xml"));
    const QString sendGuid = QUuid::createUuid().toString().toUpper();
    TSectorData data;
    // CREATE_TIME is written in whole seconds, so a package made at 10:00:00.900 says 10:00:00 and
    // seems older than the start of the test. The second taken off here, and another in the check
    // below, allow for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QString stamped;
    {
        TSXmlDloWriter w(path);
        w.TemplatesFolder = QStringLiteral(ZANTREL_TEMPLATES_DIR);
        // The header must be complete before WriteHeader, which puts these values into the file.
        // Only the checksum is filled in later, by Finish.
        fillSectorHeader(w.Header, sendGuid);
        w.WriteHeader();
        // The order of the four calls is the order of the sets in the fixture. WrittenCount tells
        // the rows of the latest call, not a running total: 2 after DS, then 0 after the empty DD.
        QVERIFY(w.WriteRecordSet(data.DS, QStringLiteral("DS_DOC")));
        QCOMPARE(w.WrittenCount(), 2);
        w.WriteRecordSet(data.DD, QStringLiteral("DD_DOC"));
        QCOMPARE(w.WrittenCount(), 0);
        w.WriteRecordSet(data.DP, QStringLiteral("DP_DOC"));
        w.WriteRecordSet(data.DA, QStringLiteral("DA_DOC"));
        QVERIFY2(w.Finish(), qPrintable(w.LastError()));
        // Taken inside the block because the header goes away with the writer, and after Finish
        // because until then the field does not hold the final checksum.
        stamped = w.Header.chsm;
    }
    QVERIFY(dialogs.Boxes.isEmpty());
    const QByteArray file = readAll(path);
    const QByteArray expected =
        readAll(QStringLiteral(ZANTREL_FIXTURE_DIR) + QStringLiteral("/packages/sectors_masked.xml"));
    // An empty expected text would make the comparison below fail with a misleading difference, so
    // this is checked first.
    QVERIFY(!expected.isEmpty());
    // maskRunFields puts asterisks in place of the checksum, the creation time and the GUID of the
    // sending. Everything else, line ends and indentation included, must match the fixture
    // exactly.
    QCOMPARE(maskRunFields(file), expected);

    // The run-dependent fields themselves.
    QCOMPARE(stamped.size(), 40);
    // The stamped digest has the same 40 characters as the placeholder, so the root tag keeps its
    // length and is found at a fixed offset.
    QCOMPARE(file.mid(PackageRootTagOffset, PackageRootTagLength), PackageRootTag(stamped.toLatin1()));
    QCOMPARE(stamped, independentChecksum(file));
    QVERIFY(file.contains("<SEND_GUID>" + sendGuid.toLatin1() + "</SEND_GUID>"));
    const QRegularExpression ct(
        QStringLiteral("<CREATE_TIME>(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)</CREATE_TIME>"));
    const QRegularExpressionMatch m = ct.match(QString::fromLatin1(file));
    QVERIFY(m.hasMatch());
    const QDateTime created = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    QVERIFY(created >= before.addSecs(-1) && created <= QDateTime::currentDateTime());
    // No scratch or temporary file is left beside the package.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sectuni_045_240305.xml")});
    QFile::remove(path);
}

// Shows which header elements are optional. CLEAN and PACKAGE_NUMBER are left unset and are
// missing from the expected text, and FILE_NUMBER appears because it was given a value. Others,
// such as TITLE and ECP, are written even when empty.
void TestPackageWriter::headerElementsWrittenWhen()
{
    const QString path = FDir.filePath(QStringLiteral("header.xml"));
    {
        TSXmlDloWriter w(path);
        QCOMPARE(w.Header.VER, QStringLiteral("3.0"));
        // The placeholder is as long as a SHA-1 digest in hexadecimal, 40 characters, so the real
        // value can take its place without moving the bytes behind it.
        QCOMPARE(w.Header.chsm, QString(40, QLatin1Char('#')));
        QVERIFY(qAbs(w.Header.CREATE_TIME.secsTo(QDateTime::currentDateTime())) < 5);
        w.Header.CREATE_TIME = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        w.Header.PROTOCOL = QStringLiteral("X");
        w.Header.SENDINFO.FILE_NUMBER = QStringLiteral("7");
        w.WriteHeader();
        w.FinishQuiet();
        // Protocol X has no known format, so validation fails, yet the file is there to be read
        // below.
        QVERIFY(w.ValidationFailed());
    }
    // The asterisks come from maskRunFields, not from the writer. No line end follows the closing
    // root tag, and a trailing one would fail the comparison.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n"
                                "<MAIN chsm=\"****************************************\">\r\n"
                                "  <FORMAT_GUID></FORMAT_GUID>\r\n"
                                "  <PROTOCOL>X</PROTOCOL>\r\n"
                                "  <VER>3.0</VER>\r\n"
                                "  <CREATE_BY></CREATE_BY>\r\n"
                                "  <CREATE_TIME>*</CREATE_TIME>\r\n"
                                "  <TITLE></TITLE>\r\n"
                                "  <ECP></ECP>\r\n"
                                "  <SENDINFO>\r\n"
                                "    <HOST_GUID></HOST_GUID>\r\n"
                                "    <SEND_GUID>*</SEND_GUID>\r\n"
                                "    <FILE_NUMBER>7</FILE_NUMBER>\r\n"
                                "  </SENDINFO>\r\n"
                                "  <DATAMAIN>\r\n"
                                "    <DOCUMENTS>\r\n"
                                "    </DOCUMENTS>\r\n"
                                "  </DATAMAIN>\r\n"
                                "</MAIN>";
    const QByteArray file = readAll(path);
    QCOMPARE(maskRunFields(file), expected);
    // A date-time at midnight in the header still carries its time of day.
    QVERIFY(file.contains("<CREATE_TIME>2024-03-05T00:00:00</CREATE_TIME>"));
}

void TestPackageWriter::valueFormats_data()
{
    QTest::addColumn<QString>("column");
    // The field type travels through the table as an int, since a data column needs a type known
    // to Qt's meta-object system. valueFormats casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const QDate d(2024, 3, 5);
    QTest::newRow("date-time at midnight")
        << "DO_LPU" << int(ftDateTime) << QVariant(QDateTime(d, QTime(0, 0))) << "2024-03-05";
    QTest::newRow("one second past midnight")
        << "DO_LPU" << int(ftDateTime) << QVariant(QDateTime(d, QTime(0, 0, 1))) << "2024-03-05T00:00:01";
    QTest::newRow("milliseconds truncated")
        << "DO_LPU" << int(ftDateTime) << QVariant(QDateTime(d, QTime(23, 59, 59, 999))) << "2024-03-05T23:59:59";
    QTest::newRow("afternoon, 24-hour clock")
        << "DO_LPU" << int(ftDateTime) << QVariant(QDateTime(d, QTime(14, 7, 9))) << "2024-03-05T14:07:09";
    QTest::newRow("date") << "DR" << int(ftDate) << QVariant(d) << "2024-03-05";
    // Null dates in these columns are written as 2222-01-01, where null dates in other columns
    // become 1900-01-01.
    for (const char* name : {"DATE_E", "DATE_EP", "DATE_EL", "DE_EDV", "DATE_RSE", "DATE_ETN", "DATE_END"})
        QTest::newRow(qPrintable(QStringLiteral("null %1").arg(QLatin1String(name))))
            << name << int(ftDate) << QVariant() << "2222-01-01";
    // The column name decides here and not the field type: the same end date applies to a
    // date-time column.
    QTest::newRow("null end date as date-time") << "DATE_END" << int(ftDateTime) << QVariant() << "2222-01-01";
    // The names are compared with regard to case, so date_e is treated like an ordinary date
    // column.
    QTest::newRow("null end date, other case") << "date_e" << int(ftDate) << QVariant() << "1900-01-01";
    QTest::newRow("null date") << "DR" << int(ftDate) << QVariant() << "1900-01-01";
    QTest::newRow("null date-time") << "DO_LPU" << int(ftDateTime) << QVariant() << "1900-01-01";
    QTest::newRow("null text") << "OT" << int(ftString) << QVariant() << "";
    QTest::newRow("null number") << "NUMEXPORT" << int(ftInteger) << QVariant() << "";
    QTest::newRow("integer") << "MCOD" << int(ftInteger) << QVariant(45) << "45";
    QTest::newRow("negative small integer") << "ATP" << int(ftSmallint) << QVariant(-1) << "-1";
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold. A conversion
    // by way of double would write a last digit of 2.
    QTest::newRow("large integer") << "N" << int(ftLargeint) << QVariant(qint64(9007199254740993LL))
                                   << "9007199254740993";
    QTest::newRow("float") << "SUMMA" << int(ftFloat) << QVariant(12.5) << "12.5";
    // The shortest text that stands for the number is wanted, with no tail of digits from the
    // binary form of 0.1.
    QTest::newRow("float 0.1") << "SUMMA" << int(ftFloat) << QVariant(0.1) << "0.1";
    QTest::newRow("scaled numeric, whole") << "HS" << int(ftBCD) << QVariant(12.0) << "12";
    // A numeric column may deliver its value as text with a decimal comma, which becomes a point.
    // The next row has the same text in a string column, where the comma belongs to the content
    // and stays.
    QTest::newRow("numeric text with comma") << "SUMMA" << int(ftBCD) << QVariant(QStringLiteral("12,5")) << "12.5";
    QTest::newRow("text with comma unchanged") << "CMT" << int(ftString) << QVariant(QStringLiteral("12,5")) << "12,5";
    QTest::newRow("text") << "FAM" << int(ftString) << QVariant(QStringLiteral("Иванов")) << "Иванов";
}

void TestPackageWriter::valueFormats()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // A locale with a decimal comma must not change what is written.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TDataSet ds;
    addTagColumns(ds);
    ds.AddField(column, TFieldType(type));
    ds.AppendRow({QStringLiteral("DS"), OpI, value});
    const QByteArray file = writeOneSet(FDir.filePath(QStringLiteral("value.xml")), ds);
    // Restored ahead of the check, because QVERIFY2 leaves the function on failure and the Russian
    // locale would then remain set for the tests that follow.
    QLocale::setDefault(saved);
    // The text runs from the line end before the element to the closing record tag. This fixes the
    // indentation too, and shows that nothing is written after the value.
    const QByteArray line = "\r\n          <" + column.toLatin1() + ">" + cp1251(expected) + "</" + column.toLatin1() +
                            ">\r\n        </DS>";
    QVERIFY2(file.contains(line), file.constData());
}

// Escaping never looks whether an ampersand already begins an entity, so text that came in escaped
// is escaped again and a reader gets back exactly what was stored. The ampersand must not be
// handled after the other characters, or the entities just made for the angle brackets would be
// escaped a second time.
void TestPackageWriter::escapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("escaped entity text") << "&lt;"
                                         << "&amp;lt;";
    QTest::newRow("ampersand once") << "a & b"
                                    << "a &amp; b";
    QTest::newRow("angle brackets") << "<b>"
                                    << "&lt;b&gt;";
    QTest::newRow("quotes") << "\"Север\" и 'Юг'"
                            << "&quot;Север&quot; и &apos;Юг&apos;";
    QTest::newRow("already escaped stays visible") << "&amp;quot;"
                                                   << "&amp;amp;quot;";
    QTest::newRow("Cyrillic and tab unchanged") << "Ёлка\tё"
                                                << "Ёлка\tё";
}

// Each value is checked twice, by the static function alone and then through a whole package. The
// second check would catch a writer that forgets to escape or does it twice.
void TestPackageWriter::escapes()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(TSXmlWriter::Escape(value), written);
    TDataSet ds;
    addTagColumns(ds);
    ds.AddField(QStringLiteral("CMT"), ftString);
    ds.AppendRow({QStringLiteral("DS"), OpI, value});
    const QByteArray file = writeOneSet(FDir.filePath(QStringLiteral("escape.xml")), ds);
    QVERIFY(file.contains("<CMT>" + cp1251(written) + "</CMT>"));
}

// With no TAG_ column there is nothing to name a record element, so the fields of all rows follow
// one another directly inside the set element. The indentation is one level less than for tagged
// records.
void TestPackageWriter::recordSetWithoutTagColumn()
{
    TDataSet ds;
    ds.AddField(QStringLiteral("MCOD"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString);
    ds.AppendRow({45, QStringLiteral("Один")});
    ds.AppendRow({46, QString()});
    const QByteArray file = writeOneSet(FDir.filePath(QStringLiteral("notag.xml")), ds, QStringLiteral("DP_DOC"));
    // Reaches from the opening of the set to the end of DOCUMENTS, so an extra wrapper, a missing
    // empty NAME or a further row would break the match.
    const QByteArray expected = "\r\n      <DP_DOC>"
                                "\r\n        <MCOD>45</MCOD>"
                                "\r\n        <NAME>" +
                                cp1251(QStringLiteral("Один")) +
                                "</NAME>"
                                "\r\n        <MCOD>46</MCOD>"
                                "\r\n        <NAME></NAME>"
                                "\r\n      </DP_DOC>"
                                "\r\n    </DOCUMENTS>";
    QVERIFY2(file.contains(expected), file.constData());
}

// The separating space is written whether or not there is attribute text, which gives an opening
// tag with a space before its bracket. XML permits this, and the test pins it down so that it is
// not tidied away.
void TestPackageWriter::emptyAttributeTextKeepsSpace()
{
    TDataSet ds;
    addTagColumns(ds);
    ds.AddField(QStringLiteral("MCOD"), ftInteger);
    ds.AppendRow({QStringLiteral("DS"), QString(), 1});
    const QByteArray file = writeOneSet(FDir.filePath(QStringLiteral("attr.xml")), ds);
    QVERIFY(file.contains("\r\n        <DS >\r\n          <MCOD>1</MCOD>\r\n        </DS>"));
}

void TestPackageWriter::charactersOutsideCodePage()
{
    // The first letter does not exist in windows-1251 and turns into a question mark. The other
    // three are in the code page as 0x88, 0xB8 and 0xB9.
    QCOMPARE(TSXmlWriter::EncodeText(QStringLiteral("Ł€ё№")), QByteArray("?\x88\xb8\xb9"));
    // The emoji takes two UTF-16 units but must give one question mark, so a surrogate pair has to
    // be replaced as a whole. The z behind it is no hexadecimal digit, so it ends the last escape
    // in the literal.
    QCOMPARE(TSXmlWriter::EncodeText(QString::fromUtf8("a\xF0\x9F\x98\x80z")), QByteArray("a?z"));
    // The encoder recovers after a failure.
    QCOMPARE(TSXmlWriter::EncodeText(QStringLiteral("Я")), QByteArray("\xdf"));
}

// A package abandoned halfway must not damage what stood under its name. The folder is separate
// from FDir, because the listing at the end has to show a single file.
void TestPackageWriter::destroyedWriterKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("appl.xml"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous package");
    }
    {
        TSXmlDloWriter w(path);
        // Makes sure the writer really had a file open; otherwise the old content would survive
        // merely because nothing had begun.
        QVERIFY(w.IsOpen());
        w.WriteHeader();
        // destroyed before Finish
    }
    QCOMPARE(readAll(path), QByteArray("previous package"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("appl.xml")});
}

void TestPackageWriter::unwritableFolderIsReported()
{
    TScriptedDialogService dialogs;
    const QString path = FDir.filePath(QStringLiteral("missing-folder/appl.xml"));
    // The constructor neither creates the missing folder nor reports by a box. The calls below
    // must cope with a writer that never opened its file.
    TSXmlDloWriter w(path);
    QVERIFY(!w.IsOpen());
    w.WriteHeader();
    QVERIFY(!w.Finish());
    // Tells the two kinds of failure apart: a file that could not be created is not a package with
    // wrong content, and only the latter sets ValidationFailed.
    QVERIFY(!w.ValidationFailed());
    // The reason is the writer's value; the caller shows it.
    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY2(w.LastError().contains(QStringLiteral("Не удалось создать файл")), qPrintable(w.LastError()));
    QVERIFY(!QFile::exists(path));
}

void TestPackageWriter::streamsInConstantMemory()
{
    const int rows = 200000;
    const QString path = FDir.filePath(QStringLiteral("big.xml"));
    TGeneratedDataSet ds(rows);
    TMemoryProgressLog log;
    log.ShowProgress(rows);
    // Measured after the data set and the log exist, so that the difference covers the writing and
    // not their construction.
    const qint64 before = residentKb();
    {
        TSXmlDloWriter w(path);
        w.Header.PROTOCOL = QStringLiteral("SECTORS_REESTR");
        w.WriteHeader();
        w.WriteRecordSet(ds, QStringLiteral("DA_DOC"), &log, true);
        QCOMPARE(w.WrittenCount(), rows);
        w.FinishQuiet();
        // The header has no format GUID and no templates folder is set, so failed validation is
        // the expected outcome. The package must be complete all the same, since its size and
        // checksum are used below.
        QVERIFY2(w.ValidationFailed(), qPrintable(w.LastError()));
    }
    const qint64 grownKb = residentKb() - before;
    const qint64 sizeKb = QFileInfo(path).size() / 1024;
    QCOMPARE(log.Position, rows);
    // Keeps the memory limit meaningful. The package must exceed 30000 kB, about 154 bytes for
    // each of the 200000 rows, so a writer that held it all in memory would go far beyond the
    // 12000 kB allowed.
    QVERIFY2(sizeKb > 30000, qPrintable(QString::number(sizeKb)));
    QVERIFY2(grownKb < 12000, qPrintable(QStringLiteral("grew %1 kB for a %2 kB package").arg(grownKb).arg(sizeKb)));
    QString error;
    // A result that is not empty means the large file could be read back and its checksum
    // computed.
    QVERIFY(!ComputePackageChecksum(path, &error).isEmpty());
    QFile::remove(path);
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestPackageWriter)
#include "tst_packagewriter.moc"
