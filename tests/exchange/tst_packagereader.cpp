// The package reader: what the writer wrote comes back (also from a
// re-indented copy), sets with one or no record, column lookup, refusals, the
// package date formats, and files that try to pull in outside content.
#include "ScriptedServicesUnit.h"
#include "SecHashUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"
#include "XsdCheckUnit.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Gives empty bytes when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters because data-driven tests write the same file name again for each row; without
// it the tail of a longer earlier file could remain.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

QByteArray cp1251(const QString& s)
{
    return TSXmlWriter::EncodeText(s);
}

const QString Guid1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString OpI = QStringLiteral("op=\"I\"");

// Has to be called before the other fields are added: AppendRow takes its values by position, and
// the rows below begin with the tag and the attributes.
void addTagColumns(TDataSet& ds)
{
    ds.AddField(QStringLiteral("TAG_"), ftString);
    ds.AddField(QStringLiteral("TAG_ATTR_"), ftString);
}

// Sectors (three), one department, no doctors.
void writePackage(const QString& path, TXmlDloHeader* written = nullptr)
{
    // The three sets differ on purpose: DS_DOC has three records, DD_DOC none and DP_DOC one. The
    // tests below count on these numbers and on the exact values, so a change here has to be
    // carried through to them.
    TDataSet ds;
    addTagColumns(ds);
    ds.AddField(QStringLiteral("MCOD"), ftInteger);
    ds.AddField(QStringLiteral("NAMESECT"), ftString);
    ds.AddField(QStringLiteral("NUMEXPORT"), ftInteger);
    ds.AddField(QStringLiteral("DEFSECT"), ftString);
    ds.AddField(QStringLiteral("DO_LPU"), ftDateTime);
    // The name holds the characters XML must escape. DEFSECT is the literal text &lt;, which tells
    // a single unescaping from a double one: undone twice, it would come back as a bare < sign.
    ds.AppendRow({QStringLiteral("DS"), OpI, 45, QStringLiteral("Уч. \"А\" & <Б> 'В'"), 2, QStringLiteral("&lt;"),
                  QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))});
    // This record covers the normalising cases: blanks and a tab around and inside the name, a
    // null number, an empty text, and a time of exactly midnight.
    ds.AppendRow({QStringLiteral("DS"), OpI, 45, QStringLiteral("  Участок   3 \t"), QVariant(), QString(),
                  QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
    // A zero number stands here against the null one above, and the date is null, which the
    // package writes as a sentinel date instead of leaving it empty.
    ds.AppendRow({QStringLiteral("DS"), OpI, 45, QStringLiteral("Ёжик"), 0, QStringLiteral("12,5"), QVariant()});
    TDataSet dd;
    addTagColumns(dd);
    dd.AddField(QStringLiteral("SS"), ftString);
    TDataSet dp;
    addTagColumns(dp);
    dp.AddField(QStringLiteral("DEPT_ID"), ftString);
    dp.AddField(QStringLiteral("NAME"), ftString);
    dp.AppendRow({QStringLiteral("DP"), OpI, QStringLiteral("01"), QStringLiteral("Терапия")});

    TSXmlDloWriter w(path);
    w.Header.PROTOCOL = QStringLiteral("SECTORS_REESTR");
    // Looked up from PROTOCOL, which therefore has to be assigned first.
    w.Header.FORMAT_GUID = ProtocolFormatGuid(w.Header.PROTOCOL);
    w.Header.VER = QStringLiteral("9.0");
    w.Header.CREATE_BY = QStringLiteral("Zantrel 1.9.0.6");
    w.Header.CREATE_TIME = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    w.Header.TITLE = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    w.Header.ECP = QStringLiteral("SectUni_045_240305.zip");
    w.Header.CLEAN = QStringLiteral("0");
    w.Header.SENDINFO.HOST_GUID = QStringLiteral("045 1026000000001");
    w.Header.SENDINFO.SEND_GUID = Guid1;
    w.Header.SENDINFO.PACKAGE_NUMBER = QStringLiteral("1");
    // The header fields are filled before this call and the record sets follow it, in the order in
    // which RecordSetNames is later expected to list them.
    w.WriteHeader();
    w.WriteRecordSet(ds, QStringLiteral("DS_DOC"));
    w.WriteRecordSet(dd, QStringLiteral("DD_DOC"));
    w.WriteRecordSet(dp, QStringLiteral("DP_DOC"));
    w.FinishQuiet();
    // Copied after the package is finished. Nothing in this function sets chsm, yet
    // readsBackWhatWasWritten compares it with the checksum read from the file, so the copy has to
    // be taken once the writer has filled it.
    if (written)
        *written = w.Header;
}

// Looks in the current record. A missing column gives a marker text and not a null, so a check for
// null fails if the column itself is absent.
QVariant value(TSXmlDloReader& r, const char* column)
{
    const TField f = r.Records()->FieldByName(QString::fromLatin1(column));
    return f.IsValid() ? f.Value() : QVariant(QStringLiteral("<no column>"));
}

// A handmade package, stamped so that the reader accepts it.
QString handmade(const QString& path, const QByteArray& body)
{
    // The row of # signs keeps the place of the checksum. The file has to be on disk before
    // StampPackageChecksum is called, since that works on the path. The bodies passed in are plain
    // ASCII, so their bytes agree with the declared Windows-1251 encoding.
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n"
                            "<MAIN chsm=\"########################################\">" +
                            body + "\r\n</MAIN>";
    writeAll(path, file);
    StampPackageChecksum(path);
    return path;
}
} // namespace

// Each test writes its own package into the shared temporary directory and reads it with a reader
// of its own, so the tests do not depend on each other's order. The directory and its files go
// when the object is destroyed.
class TestPackageReader : public QObject {
    Q_OBJECT
private slots:
    void readsBackWhatWasWritten();
    void reindentedCopy_data();
    void reindentedCopy();
    void setWithOneRecord();
    void absentOrEmptySet_data();
    void absentOrEmptySet();
    void extraChildElementFailsItsRecord();
    void columnsOfFirstRecordWithChildren();
    void malformedFileIsRefused();
    void unreadableCreateTime();
    void settingNamesCloses();
    void outsideContentIsNeverLoaded_data();
    void outsideContentIsNeverLoaded();
    void parseDateTime_data();
    void parseDateTime();
    void parseDate_data();
    void parseDate();

private:
    QTemporaryDir FDir;
};

void TestPackageReader::readsBackWhatWasWritten()
{
    const QString path = FDir.filePath(QStringLiteral("sectors.xml"));
    TXmlDloHeader written;
    writePackage(path, &written);

    TSXmlDloReader r;
    // File, set and record names are all given before Open, because setting a name closes the
    // reader again, as settingNamesCloses shows.
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY2(r.Open(), qPrintable(r.LastError()));
    QVERIFY(r.Active());
    QVERIFY(!r.Eof());
    // This is the number of records in the whole set, known right after Open.
    // Records()->RecordCount() below is something else: the dataset holds just the current record.
    QCOMPARE(r.RecordCount(), 3);
    QCOMPARE(r.RecordSetNames(), (QStringList{"DS_DOC", "DD_DOC", "DP_DOC"}));
    // TAG_ is not among the columns, because the record's tag was already chosen with
    // SetRecordTag. The attributes come last under TAG_ATTR_, after the child elements in file
    // order.
    QCOMPARE(r.Records()->FieldNames(),
             (QStringList{"MCOD", "NAMESECT", "NUMEXPORT", "DEFSECT", "DO_LPU", "TAG_ATTR_"}));
    QCOMPARE(r.Records()->FieldDef(0).Size, 1024);

    // Header
    QCOMPARE(r.Header.chsm, written.chsm);
    QCOMPARE(r.Header.chsm.size(), 40);
    QCOMPARE(r.Header.PROTOCOL, QStringLiteral("SECTORS_REESTR"));
    QCOMPARE(r.Header.FORMAT_GUID, QStringLiteral("{55183CB8-6582-498C-925A-A6162F89048A}"));
    QCOMPARE(r.Header.VER, QStringLiteral("9.0"));
    QCOMPARE(r.Header.CREATE_BY, QStringLiteral("Zantrel 1.9.0.6"));
    QCOMPARE(r.Header.CREATE_TIME, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QCOMPARE(r.Header.TITLE, written.TITLE);
    QCOMPARE(r.Header.ECP, QStringLiteral("SectUni_045_240305.zip"));
    QCOMPARE(r.Header.CLEAN, QStringLiteral("0"));
    // The writer was given no APP_BUILD, nor a FILE_NUMBER below; both must read as empty.
    // QCOMPARE treats a null and an empty QString as equal.
    QCOMPARE(r.Header.APP_BUILD, QString());
    QCOMPARE(r.Header.SENDINFO.HOST_GUID, QStringLiteral("045 1026000000001"));
    QCOMPARE(r.Header.SENDINFO.SEND_GUID, Guid1);
    QCOMPARE(r.Header.SENDINFO.PACKAGE_NUMBER, QStringLiteral("1"));
    QCOMPARE(r.Header.SENDINFO.FILE_NUMBER, QString());

    // Records: texts as written, escapes undone, blanks normalised, empty as null.
    QCOMPARE(value(r, "NAMESECT"), QVariant(QStringLiteral("Уч. \"А\" & <Б> 'В'")));
    QCOMPARE(value(r, "DEFSECT"), QVariant(QStringLiteral("&lt;")));
    // MCOD and NUMEXPORT were written as integers but come back as text: the reader does not
    // restore the types of the dataset they came from.
    QCOMPARE(value(r, "NUMEXPORT"), QVariant(QStringLiteral("2")));
    QCOMPARE(value(r, "DO_LPU"), QVariant(QStringLiteral("2024-03-05T14:07:09")));
    QCOMPARE(value(r, "TAG_ATTR_"), QVariant(OpI));
    // Lower-case names find the columns.
    QCOMPARE(value(r, "mcod"), QVariant(QStringLiteral("45")));
    QVERIFY(r.Next());
    QVERIFY(!r.Eof());
    // The blanks at both ends and the tab are gone, and the three inner blanks have become one.
    QCOMPARE(value(r, "NAMESECT"), QVariant(QStringLiteral("Участок 3")));
    QVERIFY(value(r, "NUMEXPORT").isNull());
    QVERIFY(value(r, "DEFSECT").isNull());
    // Midnight is written as the day alone, while 14:07:09 in the first record kept its time after
    // a T.
    QCOMPARE(value(r, "DO_LPU"), QVariant(QStringLiteral("2024-03-05")));
    QVERIFY(r.Next());
    QCOMPARE(value(r, "NAMESECT"), QVariant(QStringLiteral("Ёжик")));
    QCOMPARE(value(r, "DEFSECT"), QVariant(QStringLiteral("12,5")));
    // The null date comes back as the text 1900-01-01, not as null as the number in the second
    // record did. Code that reads dates from a package has to know this value.
    QCOMPARE(value(r, "DO_LPU"), QVariant(QStringLiteral("1900-01-01")));
    // On the last record Eof is still false. The following Next moves past it and returns true,
    // since reaching the end is no error; only then does Eof turn true. A loop therefore has to
    // test Eof and not the result of Next.
    QVERIFY(!r.Eof());
    QVERIFY(r.Next());
    QVERIFY(r.Eof());
    // The dataset keeps its single row even after the end, so its count says nothing about whether
    // a current record exists.
    QCOMPARE(r.Records()->RecordCount(), 1);

    // First starts again.
    QVERIFY(r.First());
    QCOMPARE(value(r, "NUMEXPORT"), QVariant(QStringLiteral("2")));
    QCOMPARE(r.Records()->RecordCount(), 1);
}

void TestPackageReader::reindentedCopy_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("joined into one line") << 0;
    QTest::newRow("tabs and LF") << 1;
    QTest::newRow("blank lines between elements") << 2;
}

void TestPackageReader::reindentedCopy()
{
    QFETCH(int, kind);
    const QString path = FDir.filePath(QStringLiteral("orig.xml"));
    writePackage(path);
    QByteArray data = readAll(path);
    // Each kind changes the layout between elements and leaves the elements alone. Kind 0 drops
    // every line break, and kind 2 puts an empty line and a line of blanks after each tag that
    // ends a line.
    switch (kind) {
    case 0: data.replace("\r\n", ""); break;
    case 1:
        data.replace("\r\n", "\n");
        // This also replaces double blanks inside a value, if there are some. The expected name
        // stays the same, because a run of blanks and tabs reads as one blank.
        data.replace("  ", "\t");
        break;
    case 2: data.replace(">\r\n", ">\r\n\r\n   \r\n"); break;
    }
    const QString copy = FDir.filePath(QStringLiteral("copy.xml"));
    writeAll(copy, data);

    TSXmlDloReader r;
    r.SetFileName(copy);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY2(r.Open(), qPrintable(r.LastError())); // the checksum still holds
    QCOMPARE(r.RecordCount(), 3);
    QStringList names;
    // A failed Next ends the test through QVERIFY, so the loop cannot go on with a stale record.
    while (!r.Eof()) {
        names << value(r, "NAMESECT").toString();
        QVERIFY(r.Next());
    }
    QCOMPARE(names, (QStringList{"Уч. \"А\" & <Б> 'В'", "Участок 3", "Ёжик"}));
    QCOMPARE(r.Header.VER, QStringLiteral("9.0"));
}

void TestPackageReader::setWithOneRecord()
{
    const QString path = FDir.filePath(QStringLiteral("one.xml"));
    writePackage(path);
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DP_DOC"));
    r.SetRecordTag(QStringLiteral("DP"));
    QVERIFY(r.Open());
    QVERIFY(r.Active());
    QCOMPARE(r.RecordCount(), 1);
    QCOMPARE(r.Records()->FieldNames(), (QStringList{"DEPT_ID", "NAME", "TAG_ATTR_"}));
    QCOMPARE(value(r, "NAME"), QVariant(QStringLiteral("Терапия")));
    // The department number keeps its leading zero because values are delivered as text.
    QCOMPARE(value(r, "dept_id"), QVariant(QStringLiteral("01")));
    QVERIFY(r.Next());
    QVERIFY(r.Eof());
}

// In each case Open has to succeed without giving a record. The third case names a set that exists
// but holds no such record tag. The last shows that set and record tags are matched with their
// case, unlike column names, which are found in lower case too.
void TestPackageReader::absentOrEmptySet_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("record");
    QTest::newRow("empty set") << "DD_DOC"
                               << "DD";
    QTest::newRow("absent set") << "DA_DOC"
                                << "DA";
    QTest::newRow("record tag of another set") << "DS_DOC"
                                               << "DP";
    QTest::newRow("names differ in case") << "ds_doc"
                                          << "ds";
}

void TestPackageReader::absentOrEmptySet()
{
    QFETCH(QString, document);
    QFETCH(QString, record);
    const QString path = FDir.filePath(QStringLiteral("absent.xml"));
    writePackage(path);
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(document);
    r.SetRecordTag(record);
    // A set without records is no error: Open returns true, and Active tells whether there is
    // something to read. The header and the list of all three sets, the empty one included, are
    // available all the same.
    QVERIFY(r.Open());
    QVERIFY(!r.Active());
    QVERIFY(r.Eof());
    QCOMPARE(r.Header.PROTOCOL, QStringLiteral("SECTORS_REESTR"));
    QCOMPARE(r.RecordSetNames().size(), 3);
}

// The first record fixes the columns, here MCOD alone. Open succeeds because that record is in
// order and all three are counted; EXTRA is met only when Next reaches the second record. The
// failure ends the reading, so the third record is not delivered.
void TestPackageReader::extraChildElementFailsItsRecord()
{
    const QString path =
        handmade(FDir.filePath(QStringLiteral("extra.xml")), "<DATAMAIN><DOCUMENTS><DS_DOC>"
                                                             "<DS op=\"I\"><MCOD>1</MCOD></DS>"
                                                             "<DS op=\"I\"><MCOD>2</MCOD><EXTRA>x</EXTRA></DS>"
                                                             "<DS op=\"I\"><MCOD>3</MCOD></DS>"
                                                             "</DS_DOC></DOCUMENTS></DATAMAIN>");
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY2(r.Open(), qPrintable(r.LastError()));
    QCOMPARE(r.RecordCount(), 3);
    QCOMPARE(value(r, "MCOD"), QVariant(QStringLiteral("1")));
    QVERIFY(!r.Next());
    QVERIFY(r.LastError().contains(QStringLiteral("EXTRA")));
    QVERIFY(r.Eof());
}

void TestPackageReader::columnsOfFirstRecordWithChildren()
{
    // The first record has no children; the second gives the columns; the
    // elements of a later set never become columns.
    const QString path = handmade(FDir.filePath(QStringLiteral("cols.xml")),
                                  "<DATAMAIN><DOCUMENTS><DS_DOC>"
                                  "<DS op=\"I\"/>"
                                  "<DS op=\"U\" x=\"1\"><MCOD>2</MCOD><NAME/></DS>"
                                  "</DS_DOC><DD_DOC><DD><SS>1</SS></DD></DD_DOC></DOCUMENTS></DATAMAIN>");
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY(r.Open());
    QCOMPARE(r.RecordCount(), 2);
    // SS from DD_DOC is absent, and NAME is a column although its element is empty.
    QCOMPARE(r.Records()->FieldNames(), (QStringList{"MCOD", "NAME", "TAG_ATTR_"}));
    // The first record has no MCOD element, so the column is null there, but its attributes are
    // still delivered.
    QVERIFY(value(r, "MCOD").isNull());
    QCOMPARE(value(r, "TAG_ATTR_"), QVariant(OpI));
    QVERIFY(r.Next());
    QCOMPARE(value(r, "MCOD"), QVariant(QStringLiteral("2")));
    QVERIFY(value(r, "NAME").isNull());
    // Several attributes come back as one text in file order, separated by a blank and with their
    // quotes.
    QCOMPARE(value(r, "TAG_ATTR_"), QVariant(QStringLiteral("op=\"U\" x=\"1\"")));
}

// MCOD is closed by the end tag of DS, so the file is not well-formed XML. Open itself has to
// report this, before a record is offered.
void TestPackageReader::malformedFileIsRefused()
{
    const QString path = handmade(FDir.filePath(QStringLiteral("bad.xml")),
                                  "<DATAMAIN><DOCUMENTS><DS_DOC><DS><MCOD>1</DS></DS_DOC></DOCUMENTS></DATAMAIN>");
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY(!r.Open());
    QVERIFY(!r.Active());
    QVERIFY2(r.LastError().startsWith(QStringLiteral("Ошибка разбора XML-файла")), qPrintable(r.LastError()));

    // The same reader is used again with only the file name changed; a file that does not exist
    // must fail with a message too.
    r.SetFileName(FDir.filePath(QStringLiteral("missing.xml")));
    QVERIFY(!r.Open());
    QVERIFY(!r.LastError().isEmpty());
}

// The record set is in order and only the header date has the wrong form, which is enough to
// refuse the package. The message has to name the element and quote its text so that the user can
// find the value.
void TestPackageReader::unreadableCreateTime()
{
    const QString path = handmade(FDir.filePath(QStringLiteral("time.xml")),
                                  "<PROTOCOL>SECTORS_REESTR</PROTOCOL><CREATE_TIME>05.03.2024 14:07</CREATE_TIME>"
                                  "<DATAMAIN><DOCUMENTS><DS_DOC><DS><MCOD>1</MCOD></DS></DS_DOC></DOCUMENTS>"
                                  "</DATAMAIN>");
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY(!r.Open());
    QVERIFY(r.LastError().contains(QStringLiteral("CREATE_TIME")));
    QVERIFY(r.LastError().contains(QStringLiteral("05.03.2024 14:07")));
}

void TestPackageReader::settingNamesCloses()
{
    const QString path = FDir.filePath(QStringLiteral("close.xml"));
    writePackage(path);
    TSXmlDloReader r;
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY(r.Open());
    QVERIFY(r.Active());
    // The name is the same as before, yet setting it closes the reader and clears the header, the
    // record count and the columns. Whatever is needed from them has to be copied before a name is
    // set again.
    r.SetRecordTag(QStringLiteral("DS"));
    QVERIFY(!r.Active());
    QVERIFY(r.Eof());
    QCOMPARE(r.RecordCount(), 0);
    QCOMPARE(r.Header.PROTOCOL, QString());
    QCOMPARE(r.Records()->FieldCount(), 0);
}

void TestPackageReader::outsideContentIsNeverLoaded_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<bool>("readable");
    // A package with a DTD is refused whatever it declares: its values are
    // never read as empty texts.
    QTest::newRow("external entity of the internal subset") << QByteArray("&secret;") << false;
    QTest::newRow("remote entity") << QByteArray("&remote;") << false;
    QTest::newRow("entity declared only in the outside DTD") << QByteArray("&fromdtd;") << false;
}

void TestPackageReader::outsideContentIsNeverLoaded()
{
    QFETCH(QByteArray, reference);
    QFETCH(bool, readable);
    const QString secret = FDir.filePath(QStringLiteral("secret.txt"));
    // The marker words stand in files outside the package. If one of them turns up in a header
    // field, a column or a message, the parser has followed a reference out of the package.
    writeAll(secret, "TOPSECRET");
    const QString dtd = FDir.filePath(QStringLiteral("outside.dtd"));
    writeAll(dtd, "<!ENTITY fromdtd \"FROMDTD\">");
    // The DOCTYPE offers several ways out: an external DTD, an entity read from a file, a remote
    // entity, and a parameter entity that pulls the DTD in from the internal subset. The tested
    // reference stands both in a header element and in a record, as these are read separately into
    // Header and Records.
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n"
                            "<!DOCTYPE MAIN SYSTEM \"file://" +
                            dtd.toUtf8() +
                            "\" [\r\n"
                            "  <!ENTITY secret SYSTEM \"file://" +
                            secret.toUtf8() +
                            "\">\r\n"
                            "  <!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\r\n"
                            "  <!ENTITY % param SYSTEM \"file://" +
                            dtd.toUtf8() +
                            "\">\r\n"
                            "  %param;\r\n"
                            "]>\r\n"
                            "<MAIN chsm=\"########################################\"><PROTOCOL>" +
                            reference + "</PROTOCOL><DATAMAIN><DOCUMENTS><DS_DOC><DS><A>" + reference +
                            "</A><D>x</D></DS></DS_DOC></DOCUMENTS></DATAMAIN></MAIN>";
    const QString path = FDir.filePath(QStringLiteral("doctype.xml"));
    writeAll(path, file);

    TSXmlDloReader r;
    // The file is not stamped, so with the check on it could be refused for its checksum, and the
    // test would say nothing about the DOCTYPE.
    r.SetCheckChecksum(false);
    r.SetFileName(path);
    r.SetDocumentTag(QStringLiteral("DS_DOC"));
    r.SetRecordTag(QStringLiteral("DS"));
    QCOMPARE(r.Open(), readable);
    if (!readable)
        QVERIFY2(r.LastError().contains(QStringLiteral("содержит объявление DOCTYPE")), qPrintable(r.LastError()));
    // Everything the reader makes visible is gathered into one text: the header value and the
    // message here, the columns below. The marker words are then looked for in one go.
    QString seen = r.Header.PROTOCOL + r.LastError();
    if (readable) {
        QVERIFY(r.Active());
        QVERIFY(value(r, "A").isNull());
        QCOMPARE(value(r, "D"), QVariant(QStringLiteral("x")));
        QVERIFY(r.Header.PROTOCOL.isEmpty());
    }
    for (int c = 0; c < r.Records()->FieldCount(); ++c)
        seen += r.Records()->Field(c).AsString();
    QVERIFY2(!seen.contains(QStringLiteral("TOPSECRET")), qPrintable(seen));
    QVERIFY2(!seen.contains(QStringLiteral("FROMDTD")), qPrintable(seen));

    // Nor does the XSD check load them.
    QString error;
    // ZANTREL_TEMPLATES_DIR has to be defined by the build as a string literal, because it is
    // joined with the file name at compile time. Validation has to fail for this file, and its
    // message is searched for the same marker words.
    QVERIFY(!ValidateAgainstXsd(path, QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_sectors.xsd"), error));
    QVERIFY2(!error.contains(QStringLiteral("TOPSECRET")), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("FROMDTD")), qPrintable(error));
}

void TestPackageReader::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2024, 3, 5);
    QTest::newRow("package form") << "2024-03-05T14:07:09" << true << QDateTime(d, QTime(14, 7, 9));
    QTest::newRow("with a space") << "2024-03-05 14:07:09" << true << QDateTime(d, QTime(14, 7, 9));
    QTest::newRow("day only is midnight") << "2024-03-05" << true << QDateTime(d, QTime(0, 0));
    // Missing seconds count as zero, and the next row shows that month, day and hour may have one
    // digit.
    QTest::newRow("minutes without seconds") << "2024-03-05T14:07" << true << QDateTime(d, QTime(14, 7));
    QTest::newRow("short numbers") << "2024-3-5 1:02:03" << true << QDateTime(d, QTime(1, 2, 3));
    QTest::newRow("sentinel") << "2222-01-01" << true << QDateTime(QDate(2222, 1, 1), QTime(0, 0));
    // One T is accepted as the separator between day and time; a second one makes the text
    // unreadable.
    QTest::newRow("only the first T") << "2024-03-05T14:07:09T" << false << QDateTime();
    QTest::newRow("no such day") << "2024-02-30" << false << QDateTime();
    // Hours end at 23, so 24:00:00 is refused and not taken as midnight of the next day.
    QTest::newRow("no such hour") << "2024-03-05T24:00:00" << false << QDateTime();
    QTest::newRow("Russian form") << "05.03.2024 14:07:09" << false << QDateTime();
    QTest::newRow("empty") << "" << false << QDateTime();
}

void TestPackageReader::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDateTime, expected);
    // A default-constructed QLocale copies the current default, which is put back after the call.
    // Parsing runs under a Russian default, where dates are usually written day first, to show
    // that the result does not follow the user's locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QDateTime v;
    QString error;
    QCOMPARE(ParsePackageDateTime(text, v, &error), ok);
    QLocale::setDefault(saved);
    if (ok)
        QCOMPARE(v, expected);
    else
        QVERIFY(error.contains(text));
    QCOMPARE(QLocale().name(), saved.name());
}

void TestPackageReader::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("date") << "1980-12-31" << true << QDate(1980, 12, 31);
    // The sentinel is parsed like an ordinary date and reported as a success; turning it into null
    // is left to the caller.
    QTest::newRow("null sentinel") << "1900-01-01" << true << QDate(1900, 1, 1);
    // ParsePackageDate refuses a time of day, while ParsePackageDateTime accepts a day without
    // one. The two are not interchangeable for fields that may carry a time.
    QTest::newRow("with time of day") << "1980-12-31T10:00:00" << false << QDate();
    QTest::newRow("leap day") << "2023-02-29" << false << QDate();
    QTest::newRow("Russian form") << "31.12.1980" << false << QDate();
}

void TestPackageReader::parseDate()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDate, expected);
    QDate v;
    QCOMPARE(ParsePackageDate(text, v), ok);
    if (ok) {
        QCOMPARE(v, expected);
        // Formatting has to give back the very text that was parsed, so reading and writing a date
        // cannot drift apart.
        QCOMPARE(FormatPackageDate(v), text);
    }
}

QTEST_GUILESS_MAIN(TestPackageReader)
#include "tst_packagereader.moc"
