// The SHA-1 digest and the package checksum: which bytes it covers, stamping
// in place, and what verification refuses.
#include "SecHashUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened reads as an empty array, so a failure shows up only in the caller's
// later comparisons.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, which matters because data rows write to the same name again, often
// with shorter data. A failed QVERIFY here returns from this helper only: the test is marked as
// failed, but the caller carries on.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Uses the encoder of the package writer, so hand-made test bytes match what a real package would
// contain.
QByteArray cp1251(const QString& s)
{
    return TSXmlWriter::EncodeText(s);
}

// A small finished package with one sector.
void writePackage(const QString& path)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("TAG_"), ftString);
    ds.AddField(QStringLiteral("TAG_ATTR_"), ftString);
    ds.AddField(QStringLiteral("MCOD"), ftInteger);
    ds.AddField(QStringLiteral("NAMESECT"), ftString);
    ds.AppendRow({QStringLiteral("DS"), QStringLiteral("op=\"I\""), 45, QStringLiteral("Участок 3")});
    TSXmlDloWriter w(path);
    w.Header.PROTOCOL = QStringLiteral("SECTORS_REESTR");
    // The GUID is looked up from PROTOCOL, so PROTOCOL has to be set before this line.
    w.Header.FORMAT_GUID = ProtocolFormatGuid(w.Header.PROTOCOL);
    w.Header.VER = QStringLiteral("9.0");
    w.WriteHeader();
    w.WriteRecordSet(ds, QStringLiteral("DS_DOC"));
    // After this call the file already carries its checksum. The tests verify it, or damage it,
    // without stamping it themselves.
    w.FinishQuiet();
}

// The checksum content worked out on the whole file at once: everything
// between the end of the root start tag and "</MAIN", bytes above 0x20.
QByteArray wholeFileContent(const QByteArray& file)
{
    // Needs a file that contains "<MAIN". The search for '>' starts at that tag, so the '>' of the
    // XML declaration is not taken for its end. A missing end tag gives -1, and the loop then runs
    // to the end of the file.
    const qsizetype start = file.indexOf('>', file.indexOf("<MAIN")) + 1;
    const qsizetype end = file.indexOf("</MAIN", start);
    QByteArray kept;
    // The cast is essential where char is signed: У is 0xD3 in Windows-1251, which would read as
    // -45, fail the comparison with 0x20 and drop out together with the other Cyrillic letters.
    for (qsizetype i = start; i < (end < 0 ? file.size() : end); ++i)
        if (static_cast<unsigned char>(file.at(i)) > 0x20)
            kept.append(file.at(i));
    return kept;
}

// Package-like text (lines of records with Cyrillic values and blanks) of
// exactly size bytes.
QByteArray filler(qsizetype size, int seed)
{
    QByteArray out;
    // The loop overshoots by less than one record, and a record is well under 128 bytes, so the
    // buffer does not have to grow.
    out.reserve(size + 128);
    for (int i = seed; out.size() < size; ++i)
        out += "\r\n          <NAMESECT>" + cp1251(QStringLiteral("Участок %1 ул. Мира").arg(i)) + "</NAMESECT>";
    // The cut may fall inside a tag or a value. That does no harm, since the checksum looks at
    // bytes and does not parse the XML.
    out.truncate(size);
    return out;
}
} // namespace

class TestPackageChecksum : public QObject {
    Q_OBJECT
private slots:
    void sha1Vectors_data();
    void sha1Vectors();
    void hashFileMissingRaises();
    void content_data();
    void content();
    void stampedChecksumIsDigestOfContent();
    void layoutChanges_data();
    void layoutChanges();
    void refusedPackages_data();
    void refusedPackages();
    void stampRefusesFileWithoutRootTag();
    void checksumOverSeveralReads_data();
    void checksumOverSeveralReads();
    void writtenPackageOverSeveralReads();
    void checksumBesideTheWriting();

private:
    // Shared by the tests of this class and deleted with the object. File names repeat between
    // data rows, so each test writes its file before reading it.
    QTemporaryDir FDir;
};

void TestPackageChecksum::sha1Vectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray() << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
    QTest::newRow("abc") << QByteArray("abc") << "A9993E364706816ABA3E25717850C26C9CD0D89D";
    QTest::newRow("FIPS 448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                   << "84983E441C3BD26EBAAE4AA1F95129E5E54670F1";
    // Lengths around the block boundaries: the length field fits in the last
    // block up to 55 bytes; 56 to 63 need one more block.
    const QList<QPair<int, const char*>> lengths = {
        {1, "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8"},   {55, "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
        {56, "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},  {63, "03F09F5B158A7A8CDAD920BDDC29B81C18A551F5"},
        {64, "0098BA824B5C16427BD7A1122A5A442A25EC644D"},  {65, "11655326C708D70319BE2610E8A57D9A5B959D3B"},
        {119, "EE971065AAA017E0632A8CA6C77BB3BF8B1DFC56"}, {120, "F34C1488385346A55709BA056DDD08280DD4C6D6"},
        {128, "AD5B3FDBCB526778C2839D2F151EA753995E26A0"},
    };
    // The messages are runs of the letter a. Lengths 119 and 120 repeat the 55 and 56 limit one
    // block later (64 + 55 and 64 + 56), and 128 is exactly two full blocks before padding.
    for (const auto& l : lengths)
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(l.first)))
            << QByteArray(l.first, 'a') << QString::fromLatin1(l.second);
}

void TestPackageChecksum::sha1Vectors()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, digest);
    // The same vector goes through memory and through a file, so both paths have to agree with the
    // known digest.
    QCOMPARE(TSecHash::DigestText(TSecHash::HashData(data)), digest);
    const QString path = FDir.filePath(QStringLiteral("vector.bin"));
    writeAll(path, data);
    const TSecDigest words = TSecHash::HashFile(path);
    QCOMPARE(TSecHash::DigestText(words), digest);
    // The first word is the number written by the first eight hex digits: for "abc" it is
    // 0xA9993E36. This pins the byte order of the words, not only that of the text.
    QCOMPARE(words[0], digest.left(8).toUInt(nullptr, 16));
}

void TestPackageChecksum::hashFileMissingRaises()
{
    try {
        TSecHash::HashFile(FDir.filePath(QStringLiteral("no-such-file")));
        QFAIL("no exception");
    } catch (const ESecHashException& e) {
        QCOMPARE(e.Text(), QStringLiteral("File not found !"));
    }
    QString error;
    // HashFile throws for a missing file, while ComputePackageChecksum reports the same case with
    // an empty result and a message.
    QVERIFY(ComputePackageChecksum(FDir.filePath(QStringLiteral("no-such-file")), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestPackageChecksum::content_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("content");
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";
    QTest::newRow("worked example start")
        << decl + "<MAIN chsm=\"########################################\">\r\n"
                  "  <FORMAT_GUID>{55183CB8-6582-498C-925A-A6162F89048A}</FORMAT_GUID>\r\n"
                  "  <PROTOCOL>SECTORS_REESTR</PROTOCOL>\r\n  <VER>9.0</VER>\r\n</MAIN>"
        << QByteArray("<FORMAT_GUID>{55183CB8-6582-498C-925A-A6162F89048A}</FORMAT_GUID>"
                      "<PROTOCOL>SECTORS_REESTR</PROTOCOL><VER>9.0</VER>");
    // The limit is strict, so the blank, 0x20 itself, is dropped even inside a value, and "Участок
    // 3" counts as "Участок3".
    QTest::newRow("blank inside a value dropped, Cyrillic kept")
        << decl + "<MAIN chsm=\"x\">\r\n<NAMESECT>" + cp1251(QStringLiteral("Участок 3")) + "</NAMESECT>\r\n</MAIN>"
        << "<NAMESECT>" + cp1251(QStringLiteral("Участок3")) + "</NAMESECT>";
    // Tab, line feed and 0x01 lie below the limit and vanish, while 0x7F lies above it and stays.
    QTest::newRow("tabs, control bytes, LF only")
        << QByteArray("<MAIN a=\"1\">\n\t<A>x\x01y\x7f</A>\n</MAIN>") << QByteArray("<A>xy\x7f</A>");
    QTest::newRow("root tag over two lines")
        << decl + "<MAIN\r\n chsm=\"x\"\r\n>\r\n<A>1</A></MAIN>" << QByteArray("<A>1</A>");
    QTest::newRow("nothing after the end tag")
        << decl + "<MAIN>\r\n<A>1</A>\r\n</MAIN>\r\n<!-- tail -->" << QByteArray("<A>1</A>");
    // "</MA" matches the start of the end tag and then breaks off at '>'. The bytes held back
    // during the match have to return to the content in their order.
    QTest::newRow("partial end tag is content")
        << QByteArray("<MAIN><A></MA></A></MAIN>") << QByteArray("<A></MA></A>");
    QTest::newRow("no end tag: to the end of the file") << QByteArray("<MAIN><A>1</A>") << QByteArray("<A>1</A>");
    // Without a root tag the extraction still succeeds, with empty content. The checksum is then
    // the digest of zero bytes, not an empty string, which is how it differs from a failure.
    QTest::newRow("no root: nothing") << QByteArray("<ROOT><A>1</A></ROOT>") << QByteArray();
}

void TestPackageChecksum::content()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, content);
    const QString path = FDir.filePath(QStringLiteral("content.xml"));
    writeAll(path, file);
    QByteArray got;
    QString error;
    QVERIFY(ExtractChecksumContent(path, got, error));
    QCOMPARE(got, content);
    QCOMPARE(ComputePackageChecksum(path), TSecHash::DigestText(TSecHash::HashData(content)));
}

void TestPackageChecksum::stampedChecksumIsDigestOfContent()
{
    const QString path = FDir.filePath(QStringLiteral("stamped.xml"));
    writePackage(path);
    const QByteArray file = readAll(path);
    // Independently: everything between the root start tag and </MAIN, bytes above 0x20.
    const qsizetype start = file.indexOf('>', file.indexOf("<MAIN")) + 1;
    // The root's end tag is the last one in a written package, so searching from the end finds the
    // same place as the forward scan.
    const qsizetype end = file.lastIndexOf("</MAIN");
    QByteArray kept;
    for (qsizetype i = start; i < end; ++i)
        if (static_cast<unsigned char>(file.at(i)) > 0x20)
            kept.append(file.at(i));
    // Guards against a hollow pass: the kept bytes must hold the sector name with its blank
    // removed, so the digest below is not taken over empty content.
    QVERIFY(kept.contains(cp1251(QStringLiteral("<NAMESECT>Участок3</NAMESECT>"))));
    // Qt's own SHA-1 serves as a second opinion independent of TSecHash. toHex() gives lower case
    // and the package stores upper case, hence toUpper().
    const QByteArray sum = QCryptographicHash::hash(kept, QCryptographicHash::Sha1).toHex().toUpper();
    // The checksum sits inside the root start tag, which the content leaves out. Writing it there
    // therefore does not change the digest it states.
    QCOMPARE(file.mid(PackageRootTagOffset, PackageRootTagLength), PackageRootTag(sum));
    QString error;
    QVERIFY2(VerifyChecksum(path, error), qPrintable(error));
}

void TestPackageChecksum::layoutChanges_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("same");
    QTest::newRow("joined into one line") << 0 << true;
    QTest::newRow("re-indented with tabs and LF") << 1 << true;
    QTest::newRow("one letter of a value changed") << 2 << false;
    QTest::newRow("a header value changed") << 3 << false;
    QTest::newRow("a blank added inside a value") << 4 << true;
}

void TestPackageChecksum::layoutChanges()
{
    QFETCH(int, kind);
    QFETCH(bool, same);
    const QString path = FDir.filePath(QStringLiteral("original.xml"));
    writePackage(path);
    const QByteArray original = readAll(path);
    QByteArray changed = original;
    switch (kind) {
    case 0: changed.replace("\r\n", ""); break;
    case 1:
        // The order counts: line breaks are replaced together with the first two blanks of the
        // indent, then the remaining pairs become tabs. The other way round, the indents would
        // already be tabs and this pattern would find nothing.
        changed.replace("\r\n  ", "\n\t");
        changed.replace("  ", "\t");
        break;
    case 2: changed.replace(cp1251(QStringLiteral("Участок")), cp1251(QStringLiteral("Участик"))); break;
    case 3: changed.replace("<VER>9.0</VER>", "<VER>9.1</VER>"); break;
    case 4: changed.replace(cp1251(QStringLiteral("Участок 3")), cp1251(QStringLiteral("Участок  3"))); break;
    }
    // A replacement that matched nothing would leave the copy identical, and the rows that expect
    // the same checksum would pass without testing anything.
    QVERIFY(changed != original);
    const QString copy = FDir.filePath(QStringLiteral("changed.xml"));
    writeAll(copy, changed);
    // The copy still carries the checksum of the original package. Computing ignores that stamp,
    // whereas VerifyChecksum below compares it with the new content, so both have to give the same
    // answer.
    QCOMPARE(ComputePackageChecksum(copy) == ComputePackageChecksum(path), same);
    QString error;
    QCOMPARE(VerifyChecksum(copy, error), same);
    if (!same)
        QVERIFY2(error.contains(QStringLiteral("не совпадает")), qPrintable(error));
}

void TestPackageChecksum::refusedPackages_data()
{
    QTest::addColumn<QByteArray>("rootTag");
    QTest::addColumn<QString>("message");
    QTest::newRow("unstamped") << QByteArray("<MAIN chsm=\"########################################\">")
                               << "не подписан";
    // This value has the full 40 characters and only its last one is not a hex digit, so the
    // refusal comes from the character and not from the length.
    QTest::newRow("malformed checksum") << QByteArray("<MAIN chsm=\"0123456789ABCDEF0123456789ABCDEF0123456Z\">")
                                        << "неверный вид";
    QTest::newRow("no checksum attribute") << QByteArray("<MAIN>") << "chsm";
    QTest::newRow("no root") << QByteArray("<ROOT>") << "MAIN";
}

void TestPackageChecksum::refusedPackages()
{
    QFETCH(QByteArray, rootTag);
    QFETCH(QString, message);
    const QString path = FDir.filePath(QStringLiteral("refused.xml"));
    writePackage(path);
    QByteArray file = readAll(path);
    // The whole stamped tag is cut out and the test tag put in its place. The shorter ones simply
    // pull the rest of the file forward, leaving the records untouched.
    file.replace(PackageRootTagOffset, PackageRootTagLength, rootTag);
    writeAll(path, file);
    QString error;
    QVERIFY(!VerifyChecksum(path, error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The reader refuses it as well, unless told not to check.
    TSXmlDloReader reader;
    reader.SetFileName(path);
    reader.SetDocumentTag(QStringLiteral("DS_DOC"));
    reader.SetRecordTag(QStringLiteral("DS"));
    QVERIFY(!reader.Open());
    // The reader passes on the very message of VerifyChecksum and stays inactive after the
    // refusal.
    QCOMPARE(reader.LastError(), error);
    QVERIFY(!reader.Active());
}

void TestPackageChecksum::stampRefusesFileWithoutRootTag()
{
    const QString path = FDir.filePath(QStringLiteral("plain.xml"));
    // The root tag and its placeholder are there, but the shorter declaration moves them away from
    // PackageRootTagOffset, the one place where stamping looks for them.
    const QByteArray data = "<?xml version=\"1.0\"?>\n<MAIN chsm=\"########################################\">"
                            "<A>1</A></MAIN>";
    writeAll(path, data);
    QString error;
    QVERIFY(StampPackageChecksum(path, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // A refused stamp must leave the file as it was, byte for byte.
    QCOMPARE(readAll(path), data);
}

// The scan reads 64 KiB at a time: a partly matched "</MAIN" (or a tag that
// only starts like it) and a run of kept bytes must carry over a read.
void TestPackageChecksum::checksumOverSeveralReads_data()
{
    // Has to equal the read size of the scan. With another value the rows below would still pass,
    // but their tags would no longer fall on the boundary between two reads.
    constexpr qsizetype R = 64 * 1024;
    QTest::addColumn<qsizetype>("endTagAt"); // offset of "</MAIN" in the file
    QTest::addColumn<qsizetype>("decoyAt"); // offset of a "</MAILBOX>" end tag, or -1
    QTest::newRow("below one read") << qsizetype(5000) << qsizetype(-1);
    // "</MAIN" is six bytes long, so at R - 6 it fills the last bytes of the first read and
    // nothing of it is left for the second.
    QTest::newRow("end tag ends the first read") << R - 6 << qsizetype(-1);
    // The first read ends with k bytes of the tag. For k = 2 it ends with "</" and the next one
    // starts with "MAIN".
    for (int k = 1; k <= 5; ++k)
        QTest::newRow(qPrintable(QStringLiteral("end tag split %1 + %2").arg(k).arg(6 - k))) << R - k << qsizetype(-1);
    QTest::newRow("end tag starts the second read") << R << qsizetype(-1);
    QTest::newRow("end tag split in the third read") << 3 * R - 3 << qsizetype(-1);
    QTest::newRow("one megabyte, end tag split") << 16 * R - 2 << qsizetype(-1);
    // The read ends with five matching bytes, and the next one begins with "L". The scan has to
    // give the held "</MAI" back to the content and go on to the real end tag.
    QTest::newRow("\"</MAI\" of another tag ends a read") << 2 * R + 100 << R - 5;
    QTest::newRow("\"</MA\" of another tag ends a read") << 2 * R + 100 << R - 4;
    QTest::newRow("\"<\" of another tag ends a read") << 3 * R + 7 << 2 * R - 1;
}

void TestPackageChecksum::checksumOverSeveralReads()
{
    QFETCH(qsizetype, endTagAt);
    QFETCH(qsizetype, decoyAt);
    QByteArray file = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n" +
                      PackageRootTag(PackageChecksumPlaceholder().toLatin1());
    // Confirms that the hand-made start puts the root tag exactly where stamping expects it,
    // otherwise the later calls would be refused.
    QCOMPARE(file.size(), qsizetype(PackageRootTagOffset + PackageRootTagLength));
    if (decoyAt >= 0) {
        // The filler length is the target offset minus the bytes so far, so whatever is appended
        // next begins exactly at decoyAt. The end tag below is placed the same way.
        file += filler(decoyAt - file.size(), 1);
        file += "</MAILBOX>";
    }
    file += filler(endTagAt - file.size(), 7);
    file += "</MAIN>";
    // At 70000 bytes the tail is longer than one read of 65536, so it crosses a read boundary and
    // would show if the scan took up content again after the end tag.
    file += "\r\n<TAIL>" + filler(70000, 3); // never covered
    QCOMPARE(file.indexOf("</MAIN"), endTagAt);

    const QString path = FDir.filePath(QStringLiteral("large.xml"));
    writeAll(path, file);
    const QByteArray expected = wholeFileContent(file);
    if (decoyAt >= 0)
        QVERIFY(expected.contains("</MAILBOX>"));
    QByteArray got;
    QString error;
    QVERIFY2(ExtractChecksumContent(path, got, error), qPrintable(error));
    // Comparing the sizes first makes a lost or doubled byte at a boundary show up as plain
    // numbers.
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    const QByteArray sum = QCryptographicHash::hash(expected, QCryptographicHash::Sha1).toHex().toUpper();
    QCOMPARE(ComputePackageChecksum(path), QString::fromLatin1(sum));
    QCOMPARE(StampPackageChecksum(path), QString::fromLatin1(sum));
    const QByteArray stamped = readAll(path);
    QCOMPARE(stamped.mid(PackageRootTagOffset, PackageRootTagLength), PackageRootTag(sum));
    // The digest is as long as the placeholder it replaces, so stamping moves no other byte.
    QCOMPARE(stamped.size(), file.size());
    QVERIFY2(VerifyChecksum(path, error), qPrintable(error));
}

// A package of the writer several reads long: the stamped checksum is the
// digest of the whole file's content.
void TestPackageChecksum::writtenPackageOverSeveralReads()
{
    TDataSet ds;
    ds.AddField(QStringLiteral("TAG_"), ftString);
    ds.AddField(QStringLiteral("TAG_ATTR_"), ftString);
    ds.AddField(QStringLiteral("GUID"), ftString);
    ds.AddField(QStringLiteral("HS"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString);
    // Each number is padded to twelve digits, so record 42 ends in 000000000042. The names include
    // «, » and Ё, which Windows-1251 keeps outside its unbroken run of letters from А to я.
    for (int i = 0; i < 6000; ++i)
        ds.AppendRow({QStringLiteral("DA"), QStringLiteral("op=\"I\""),
                      QStringLiteral("{10000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')), i,
                      QStringLiteral("ул. Ленина д. %1 «Ё»").arg(i)});
    const QString path = FDir.filePath(QStringLiteral("written.xml"));
    TSXmlDloWriter w(path);
    w.Header.PROTOCOL = QStringLiteral("SECTORS_REESTR");
    w.Header.FORMAT_GUID = ProtocolFormatGuid(w.Header.PROTOCOL);
    w.WriteHeader();
    w.WriteRecordSet(ds, QStringLiteral("DA_DOC"));
    w.FinishQuiet();
    const QByteArray file = readAll(path);
    // Makes sure the package really spans more than eight reads. With 6000 records this takes
    // about 88 bytes each, so shortening them could fail here.
    QVERIFY(file.size() > 8 * 64 * 1024);
    QVERIFY(file.endsWith("</MAIN>"));
    const QByteArray sum = QCryptographicHash::hash(wholeFileContent(file), QCryptographicHash::Sha1).toHex().toUpper();
    QCOMPARE(file.mid(PackageRootTagOffset, PackageRootTagLength), PackageRootTag(sum));
    // The writer also puts the checksum into its own header, where it has to match the one in the
    // file.
    QCOMPARE(w.Header.chsm, QString::fromLatin1(sum));
}

// The checksum taken on a thread of its own gives what the plain one gives,
// however the package is cut into blocks, over many starts and ends of its
// thread on memory used before.
void TestPackageChecksum::checksumBesideTheWriting()
{
    // The value 0000 is only a filler: it lies inside the root tag and does not enter the digest.
    QByteArray package = "<?xml version=\"1.0\"?>\r\n<MAIN chsm=\"0000\">\r\n";
    for (int i = 0; i < 2000; ++i)
        package += "  <ROW><N>" + QByteArray::number(i) + "</N></ROW>\r\n";
    package += "</MAIN>\r\n";
    TPackageChecksum plain;
    // The whole package goes in at once, which gives the reference for the runs cut into blocks.
    plain.Feed(package);
    const QString expected = plain.Result();
    for (int round = 0; round < 300; ++round) {
        {
            // Leave garbage where the next object is likely to be placed.
            std::unique_ptr<char[]> junk(new char[sizeof(TPackageChecksumBeside)]);
            // The pattern is not zero, so a member left without a starting value would hold
            // garbage instead of a lucky zero. The buffer is released at the closing brace, before
            // the next object is created, so its memory can be handed out again.
            memset(junk.get(), 0xA5, sizeof(TPackageChecksumBeside));
        }
        auto beside = std::make_unique<TPackageChecksumBeside>();
        // The package has 50942 bytes and goes in as thirteen blocks, the last of 1790, which is
        // why qMin limits the length. The blocks point into package, which outlives the object, so
        // the bytes stay valid while its thread works.
        for (qsizetype at = 0; at < package.size(); at += 4096)
            beside->Feed(package.constData() + at, qMin<qsizetype>(4096, package.size() - at));
        QCOMPARE(beside->Result(), expected);
    }
}

QTEST_GUILESS_MAIN(TestPackageChecksum)
#include "tst_packagechecksum.moc"
