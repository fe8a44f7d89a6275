// Our two schemas, the XSD check with its error text, the protocol table, the
// missing-schema messages and the verification of packages and archives.
#include "ArchiveUnit.h"
#include "ClassMainSettingsUnit.h"
#include "PackageVerifyUnit.h"
#include "ScriptedServicesUnit.h"
#include "SecHashUnit.h"
#include "XmlDloReaderUnit.h"
#include "XmlDloWriterUnit.h"
#include "XsdCheckUnit.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The build passes ZANTREL_TEMPLATES_DIR in as a string literal, which QStringLiteral needs. The
// tests append "/krovex_sectors.xsd" and the like, so the folder is given without a slash at its
// end.
const QString Templates = QStringLiteral(ZANTREL_TEMPLATES_DIR);
const QString OpI = QStringLiteral("op=\"I\"");

// Gives an empty array when the file cannot be opened, so a missing file looks like an empty one.
// A later lineOf on it then gives -1.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from the function they stand in. A failure here is recorded against
// the running test, but the test itself goes on after the call.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Must run before the other AddField calls of a set: rows are filled by position, and the rows
// here start with the record tag and its attribute text.
void addTagColumns(TDataSet& ds)
{
    ds.AddField(QStringLiteral("TAG_"), ftString);
    ds.AddField(QStringLiteral("TAG_ATTR_"), ftString);
}

// Takes the GUID from the protocol table, so the header agrees with its protocol. For a protocol
// outside the table the GUID is empty. Call it before WriteHeader, and change single header fields
// after it, or it overwrites them.
void fillHeader(TXmlDloHeader& h, const QString& protocol, const QString& ver)
{
    h.PROTOCOL = protocol;
    h.FORMAT_GUID = ProtocolFormatGuid(protocol);
    h.VER = ver;
    h.CREATE_BY = QStringLiteral("Zantrel 1.9.0.6");
    h.TITLE = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    h.ECP = QStringLiteral("x.zip");
    h.CLEAN = QStringLiteral("0");
    h.SENDINFO.HOST_GUID = QStringLiteral("045 1026000000001");
    h.SENDINFO.SEND_GUID = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    h.SENDINFO.PACKAGE_NUMBER = QStringLiteral("1");
}

// One sector package; a column can be given another value (or type) to make it invalid.
struct TSectorSets {
    TDataSet DS, DD, DP, DA;
    // With the default empty column name nothing matches in v, and the four sets hold the valid
    // values.
    explicit TSectorSets(const QString& badColumn = QString(), const QVariant& badValue = QVariant())
    {
        // Swaps by column name, and just for the values wrapped in it: NAMESECT, GUID, SS, CID and
        // HS. Any other name leaves the package valid without a warning. The GUID of DA is not
        // wrapped, so a bad GUID lands in the DS record alone.
        auto v = [&](const char* column, const QVariant& good) {
            return badColumn == QLatin1String(column) ? badValue : good;
        };
        const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
        addTagColumns(DS);
        for (const char* c : {"MCOD", "IDSECT"})
            DS.AddField(QString::fromLatin1(c), ftInteger);
        DS.AddField(QStringLiteral("NAMESECT"), ftString);
        DS.AddField(QStringLiteral("SECTYPE"), ftSmallint);
        DS.AddField(QStringLiteral("ATP"), ftSmallint);
        DS.AddField(QStringLiteral("NUMEXPORT"), ftInteger);
        for (const char* c : {"DEFSECT", "GUID", "DOCT_SS", "DEPT_ID"})
            DS.AddField(QString::fromLatin1(c), ftString);
        DS.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        // The values follow the order of the AddField calls above, 13 columns with 13 values. A
        // column added above needs its value at the same place here. DEFSECT stays empty because
        // verifyPackage looks for the text "<DEFSECT></DEFSECT>", and MCOD stays 45 for the same
        // reason.
        DS.AppendRow({QStringLiteral("DS"), OpI, 45, 3, v("NAMESECT", QStringLiteral("Участок 3")), 1, 0, QVariant(),
                      QString(), v("GUID", QStringLiteral("{11111111-2222-3333-4444-555555555555}")),
                      QStringLiteral("12345678901"), QStringLiteral("01"), t});
        addTagColumns(DD);
        DD.AddField(QStringLiteral("MCOD"), ftInteger);
        for (const char* c : {"SS", "FAM", "IM", "OT"})
            DD.AddField(QString::fromLatin1(c), ftString);
        DD.AddField(QStringLiteral("DR"), ftDate);
        DD.AddField(QStringLiteral("KVAL"), ftSmallint);
        DD.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        // The missing patronymic and DO_LPU are null on purpose: the schema has to accept a doctor
        // without them.
        DD.AppendRow({QStringLiteral("DD"), OpI, 45, v("SS", QStringLiteral("12345678901")), QStringLiteral("Иванов"),
                      QStringLiteral("Иван"), QVariant(), QDate(1970, 1, 2), 1, QVariant()});
        addTagColumns(DP);
        DP.AddField(QStringLiteral("MCOD"), ftInteger);
        DP.AddField(QStringLiteral("DEPT_ID"), ftString);
        DP.AddField(QStringLiteral("NAME"), ftString);
        DP.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        DP.AppendRow({QStringLiteral("DP"), OpI, 45, QStringLiteral("01"), QStringLiteral("Терапия"), t});
        addTagColumns(DA);
        for (const char* c : {"GUID", "CID", "SID"})
            DA.AddField(QString::fromLatin1(c), ftString);
        // A bad house number is text such as "12а", which a numeric column is not made for. The
        // column becomes a string in that case so that the text can reach the file and be judged
        // by the schema.
        DA.AddField(QStringLiteral("HS"), badColumn == QLatin1String("HS") ? ftString : ftBCD);
        DA.AddField(QStringLiteral("INDHS"), ftString);
        DA.AddField(QStringLiteral("DO_LPU"), ftDateTime);
        DA.AppendRow({QStringLiteral("DA"), OpI, QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
                      v("CID", QStringLiteral("60000001000")), QStringLiteral("0001"), v("HS", 12.0),
                      QStringLiteral("А"), QVariant()});
    }
};

// Writes a whole package and returns the verdict of Finish, which covers the schema check as well
// as the writing. The folder, the check mode and the header are set before WriteHeader. The same
// sets can be passed again for another package.
bool writeSectors(const QString& path, TSectorSets& sets, QString* error = nullptr, bool withAddresses = true,
                  bool whileWriting = false)
{
    TSXmlDloWriter w(path);
    w.TemplatesFolder = Templates;
    w.SchemaCheckWhileWriting = whileWriting;
    fillHeader(w.Header, QStringLiteral("SECTORS_REESTR"), QStringLiteral("9.0"));
    w.WriteHeader();
    w.WriteRecordSet(sets.DS, QStringLiteral("DS_DOC"));
    w.WriteRecordSet(sets.DD, QStringLiteral("DD_DOC"));
    w.WriteRecordSet(sets.DP, QStringLiteral("DP_DOC"));
    if (withAddresses)
        w.WriteRecordSet(sets.DA, QStringLiteral("DA_DOC"));
    // LastError is read after Finish, since the schema verdict is not known earlier. It is copied
    // out on success too, which replaces an old text in the caller's variable.
    const bool ok = w.Finish();
    if (error)
        *error = w.LastError();
    return ok;
}

// Holds two rows chosen to differ: the first has nearly every column filled, the second leaves the
// optional ones null. Together they show that the schema takes both forms.
bool writeApplications(const QString& path, QString* error = nullptr)
{
    TDataSet ds;
    addTagColumns(ds);
    ds.AddField(QStringLiteral("GUID"), ftString);
    ds.AddField(QStringLiteral("LPUNPP"), ftInteger);
    ds.AddField(QStringLiteral("RTYPE"), ftSmallint);
    ds.AddField(QStringLiteral("VPOLIS"), ftSmallint);
    for (const char* c : {"SPOLIS", "NPOLIS", "FAM", "IM", "OT"})
        ds.AddField(QString::fromLatin1(c), ftString);
    ds.AddField(QStringLiteral("W"), ftSmallint);
    ds.AddField(QStringLiteral("DR"), ftDate);
    ds.AddField(QStringLiteral("N_AT"), ftString);
    ds.AddField(QStringLiteral("D_AT"), ftDate);
    ds.AddField(QStringLiteral("SECTYPE"), ftSmallint);
    ds.AddField(QStringLiteral("IDSECT"), ftInteger);
    ds.AddField(QStringLiteral("CMT"), ftString);
    ds.AddField(QStringLiteral("NUMEXPORT"), ftInteger);
    ds.AddField(QStringLiteral("DO_LPU"), ftDateTime);
    // Twenty columns, twenty values, matched by position. SPOLIS is the one null here: this row
    // has a 16-digit number without a series, the next one has the series "60" and the number
    // "123456".
    ds.AppendRow({QStringLiteral("DA"),
                  OpI,
                  QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
                  45,
                  1,
                  3,
                  QVariant(),
                  QStringLiteral("6000000000000001"),
                  QStringLiteral("Петрова"),
                  QStringLiteral("Анна"),
                  QStringLiteral("Ивановна"),
                  0,
                  QDate(1980, 12, 31),
                  QStringLiteral("17"),
                  QDate(2024, 3, 1),
                  1,
                  3,
                  QStringLiteral("по справке"),
                  0,
                  QDateTime(QDate(2024, 3, 5), QTime(9, 30))});
    // A detachment without sector, never changed since it was entered.
    ds.AppendRow({QStringLiteral("DA"),
                  OpI,
                  QStringLiteral("{66666666-7777-8888-9999-AAAAAAAAAAAA}"),
                  45,
                  2,
                  1,
                  QStringLiteral("60"),
                  QStringLiteral("123456"),
                  QStringLiteral("Сидоров"),
                  QStringLiteral("Пётр"),
                  QVariant(),
                  1,
                  QDate(1955, 1, 1),
                  QVariant(),
                  QDate(2024, 3, 2),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  QVariant()});
    TSXmlDloWriter w(path);
    w.TemplatesFolder = Templates;
    fillHeader(w.Header, QStringLiteral("APPL_REESTR"), QStringLiteral("2.0"));
    w.WriteHeader();
    w.WriteRecordSet(ds, QStringLiteral("DA_DOC"));
    const bool ok = w.Finish();
    if (error)
        *error = w.LastError();
    return ok;
}

// The 1-based number of the first line holding the text.
int lineOf(const QByteArray& file, const QByteArray& text)
{
    const qsizetype at = file.indexOf(text);
    // Counts the line feeds before the text, so it works for CR LF and bare LF alike. With four of
    // them before the text the result is 5. Text that is absent gives -1, which no line number in
    // an error text can equal.
    return at < 0 ? -1 : int(file.left(at).count('\n')) + 1;
}
} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the slot of the same name without that ending. One object serves the whole run, so
// the slots share the folder below.
class TestPackageSchema : public QObject {
    Q_OBJECT
private slots:
    void protocolTable_data();
    void protocolTable();
    void ourPackagesPassOurSchemas();
    void updatePackageWithoutAddresses();
    void checkWhileWritingAbandoned();
    void invalidValues_data();
    void invalidValues();
    void malformedPackage();
    void missingSchema_data();
    void missingSchema();
    void urlShowsSpaces();
    void verifyPackage_data();
    void verifyPackage();
    void verifyArchive();

private:
    // Removed with its contents when the test object goes. The tests keep apart by using different
    // file names, while the rows of one data-driven test reuse a name and write the package anew.
    QTemporaryDir FDir;
};

// An empty guid marks a row whose protocol must not be found. The protocolTable slot derives the
// expected return value from it.
void TestPackageSchema::protocolTable_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("xsd");
    QTest::newRow("POLYCLINIC_REESTR") << "POLYCLINIC_REESTR"
                                       << "{D619D0D5-7430-4840-9E35-C15BC1EF0E3D}"
                                       << "krovex_receptlpu.xsd";
    QTest::newRow("DECLAR_UNION") << "DECLAR_UNION"
                                  << "{21D02CE5-B2FA-4978-9ADB-08D1100020DA}"
                                  << "krovex_decuni.xsd";
    QTest::newRow("DECLAR_REESTR") << "DECLAR_REESTR"
                                   << "{E692A1CD-2FB5-439B-89A2-1281AEC00447}"
                                   << "krovex_declar.xsd";
    QTest::newRow("SECTORS_REESTR") << "SECTORS_REESTR"
                                    << "{55183CB8-6582-498C-925A-A6162F89048A}"
                                    << "krovex_sectors.xsd";
    QTest::newRow("RLPENS_REESTR") << "RLPENS_REESTR"
                                   << "{0BC0B6C4-B33A-4D20-9C57-EE0691DB5428}"
                                   << "krovex_rlpens.xsd";
    QTest::newRow("APPL_REESTR") << "APPL_REESTR"
                                 << "{E906EC3A-8760-4017-AEF0-7A170C90C208}"
                                 << "krovex_appl.xsd";
    QTest::newRow("case matters") << "appl_reestr"
                                  << ""
                                  << "";
    QTest::newRow("unknown") << "OTHER"
                             << ""
                             << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPackageSchema::protocolTable()
{
    QFETCH(QString, protocol);
    QFETCH(QString, guid);
    QFETCH(QString, xsd);
    QString g, path;
    // A miss must return false and leave both outputs empty. On a hit the folder and the file name
    // are joined with a slash: APPL_REESTR gives "/opt/z/Templates/krovex_appl.xsd".
    QCOMPARE(LookupProtocol(protocol, g, path, QStringLiteral("/opt/z/Templates")), !guid.isEmpty());
    QCOMPARE(g, guid);
    QCOMPARE(path, xsd.isEmpty() ? QString() : QStringLiteral("/opt/z/Templates/") + xsd);
    QCOMPARE(ProtocolFormatGuid(protocol), guid);
    QCOMPARE(ProtocolXsdFile(protocol), xsd);
    // Without a folder: the templates folder of the program.
    QTemporaryDir program;
    // Created before ProtocolXsdPath is called, because that call gets no folder and has to find
    // the program folder by itself. The expected path adds "Templates/" directly, so ProgramFolder
    // must end with a slash.
    TClassMainSettings settings(program.path());
    QCOMPARE(ProtocolXsdPath(protocol),
             xsd.isEmpty() ? QString() : settings.ProgramFolder() + QStringLiteral("Templates/") + xsd);
}

void TestPackageSchema::ourPackagesPassOurSchemas()
{
    // Stands in for real message boxes and has to exist before the writers run. An empty Boxes at
    // the end shows that no writer opened one.
    TScriptedDialogService dialogs;
    QString error;
    TSectorSets sets;
    QVERIFY2(writeSectors(FDir.filePath(QStringLiteral("sectors.xml")), sets, &error), qPrintable(error));
    QVERIFY2(writeApplications(FDir.filePath(QStringLiteral("appl.xml")), &error), qPrintable(error));
    // Checked beside the writing: the same verdict, and the finished file
    // (with its real checksum) passes the check of the file too.
    const QString streamed = FDir.filePath(QStringLiteral("streamed.xml"));
    // The two flags are withAddresses and whileWriting. The second must be set here, or this would
    // repeat the first package of the test.
    QVERIFY2(writeSectors(streamed, sets, &error, true, true), qPrintable(error));
    QVERIFY2(ValidateAgainstXsd(streamed, Templates + "/krovex_sectors.xsd", error), qPrintable(error));
    QVERIFY(dialogs.Boxes.isEmpty());
    // A package of one protocol does not pass the other's schema.
    QVERIFY(!ValidateAgainstXsd(FDir.filePath(QStringLiteral("appl.xml")), Templates + "/krovex_sectors.xsd", error));
    // Both packages are well formed, so the refusal has to come from the content. The GUID in the
    // header belongs to APPL_REESTR, and the error must name that element.
    QVERIFY(error.contains(QStringLiteral("FORMAT_GUID")));
}

// A writer given up before Finish stops its check at once; one whose file
// cannot be written stops it as well.
void TestPackageSchema::checkWhileWritingAbandoned()
{
    TScriptedDialogService dialogs;
    const QString path = FDir.filePath(QStringLiteral("abandoned.xml"));
    TSectorSets sets;
    {
        // The inner block ends the writer's life without Finish, so its destructor has to end the
        // running check. If it waited for more input, the test would hang here.
        TSXmlDloWriter w(path);
        w.TemplatesFolder = Templates;
        w.SchemaCheckWhileWriting = true;
        fillHeader(w.Header, QStringLiteral("SECTORS_REESTR"), QStringLiteral("9.0"));
        w.WriteHeader();
        // Many record sets, so that a good amount of data has gone to the check before the writer
        // is dropped.
        for (int i = 0; i < 3000; ++i)
            w.WriteRecordSet(sets.DA, QStringLiteral("DA_DOC"));
    }
    // A package that was not finished must leave nothing under its final name.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(dialogs.Boxes.isEmpty());
    // A header value the schema refuses: the check fails early, the writer
    // goes on without waiting for it, and the verdict names the element.
    TSXmlDloWriter w(path);
    w.TemplatesFolder = Templates;
    w.SchemaCheckWhileWriting = true;
    fillHeader(w.Header, QStringLiteral("SECTORS_REESTR"), QStringLiteral("9.0"));
    // Placed between fillHeader, which would overwrite it, and WriteHeader, which puts it into the
    // file.
    w.Header.FORMAT_GUID = QStringLiteral("<");
    w.WriteHeader();
    for (int i = 0; i < 3000; ++i)
        w.WriteRecordSet(sets.DA, QStringLiteral("DA_DOC"));
    // The verdict of the check, though reached long before, must still come out here.
    // ValidationFailed tells a refusal by the schema from other failures, and LastError keeps the
    // text of the check.
    QVERIFY(!w.FinishQuiet());
    QVERIFY(w.ValidationFailed());
    QVERIFY2(w.LastError().contains(QStringLiteral("FORMAT_GUID")), qPrintable(w.LastError()));
}

void TestPackageSchema::updatePackageWithoutAddresses()
{
    TScriptedDialogService dialogs;
    TSectorSets sets;
    QString error;
    // The last argument leaves DA_DOC out, so this fails if the schema ever makes that block
    // compulsory.
    QVERIFY2(writeSectors(FDir.filePath(QStringLiteral("sectorsattr.xml")), sets, &error, false), qPrintable(error));
}

void TestPackageSchema::invalidValues_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("lineText");
    QTest::addColumn<bool>("whileWriting");
    // Runs the five cases once with the check after writing and once beside it, ten rows in all.
    // Both ways must report the same element, line and text.
    for (const bool whileWriting : {false, true}) {
        const char* how = whileWriting ? ", checked while written" : "";
        // 31 letters against a limit of 30, so the value is wrong by the smallest step.
        QTest::newRow(qPrintable(QStringLiteral("name longer than 30%1").arg(how)))
            << "NAMESECT" << QVariant(QString(31, QChar(0x416))) << QByteArray("<NAMESECT>") << whileWriting;
        // The valid GUIDs start with a brace, so "<GUID>1111" can match just the bad one. In the
        // next rows the opening bracket does the same work: "<SS>" is not found inside
        // "<DOCT_SS>", nor "<HS>" inside "<INDHS>".
        QTest::newRow(qPrintable(QStringLiteral("malformed GUID%1").arg(how)))
            << "GUID" << QVariant(QStringLiteral("11111111-2222")) << QByteArray("<GUID>1111") << whileWriting;
        QTest::newRow(qPrintable(QStringLiteral("SNILS of 10 digits%1").arg(how)))
            << "SS" << QVariant(QStringLiteral("1234567890")) << QByteArray("<SS>") << whileWriting;
        // The valid code has 11 digits, this one drops the last zero.
        QTest::newRow(qPrintable(QStringLiteral("settlement code of 10 digits%1").arg(how)))
            << "CID" << QVariant(QStringLiteral("6000000100")) << QByteArray("<CID>") << whileWriting;
        QTest::newRow(qPrintable(QStringLiteral("house not a number%1").arg(how)))
            << "HS" << QVariant(QStringLiteral("12а")) << QByteArray("<HS>") << whileWriting;
    }
}

void TestPackageSchema::invalidValues()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, lineText);
    QFETCH(bool, whileWriting);
    TScriptedDialogService dialogs;
    const QString path = FDir.filePath(QStringLiteral("invalid.xml"));
    TSectorSets sets(column, value);
    QString error;
    QVERIFY(!writeSectors(path, sets, &error, true, whileWriting));
    // No box from the writer: the export shows "В XML-файле обнаружены
    // несоответствия XSD-схеме!" (tests of the export).
    QVERIFY(dialogs.Boxes.isEmpty());

    // The stamped package stays for inspection.
    const QByteArray file = readAll(path);
    QString sumError;
    // The checksum has to be right although the schema refused the package: the stamp does not
    // depend on the verdict.
    QVERIFY2(VerifyChecksum(path, sumError), qPrintable(sumError));

    // The five groups are the message, line, position, text of the line and the path. The dot also
    // matches line breaks, since the message itself may run over several lines. The anchors make
    // sure that nothing stands before or after these parts.
    const QRegularExpression form(
        QStringLiteral("^(.+)\\r\\nСтрока: (\\d+), позиция: (\\d+)\\r\\nТекст: (.*)\\r\\nurl: (.+)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(error);
    QVERIFY2(m.hasMatch(), qPrintable(error));
    QVERIFY2(m.captured(1).contains(column), qPrintable(m.captured(1)));
    // Compared with the file as it lies on the disk. For the rows checked while written this shows
    // that the streamed check counts lines as the finished file has them.
    QCOMPARE(m.captured(2).toInt(), lineOf(file, lineText));
    QVERIFY(m.captured(3).toInt() > 0);
    // The reported text keeps the indentation of the package, hence the trimming.
    QVERIFY2(m.captured(4).trimmed().startsWith(QString::fromLatin1(lineText)), qPrintable(m.captured(4)));
    QCOMPARE(m.captured(5), path);
}

void TestPackageSchema::malformedPackage()
{
    const QString path = FDir.filePath(QStringLiteral("malformed.xml"));
    TSectorSets sets;
    writeSectors(path, sets);
    QByteArray file = readAll(path);
    // The end tag no longer matches its start tag, so this is an error of the XML itself and not
    // of the schema. It must still be reported with its line in the same form. The checksum is
    // stale now, which plays no part in this check.
    file.replace("</NAMESECT>", "</NAMESECTX>");
    writeAll(path, file);
    QString error;
    QVERIFY(!ValidateAgainstXsd(path, Templates + "/krovex_sectors.xsd", error));
    QVERIFY2(error.contains(QStringLiteral("Строка: %1,").arg(lineOf(file, "</NAMESECTX>"))), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("NAMESECTX")));
}

void TestPackageSchema::missingSchema_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("message");
    // Relies on krovex_receptlpu.xsd being absent from the templates folder. If that schema is
    // added, this row needs another protocol.
    QTest::newRow("protocol of the table without a schema file")
        << "POLYCLINIC_REESTR"
        << "Не найден файл XSD-схемы:\r\n" + Templates + "/krovex_receptlpu.xsd";
    QTest::newRow("protocol outside the table")
        << "SOMETHING"
        << "Не задана XSD-схема: протокол пакета не найден в таблице протоколов.";
}

void TestPackageSchema::missingSchema()
{
    QFETCH(QString, protocol);
    QFETCH(QString, message);
    TScriptedDialogService dialogs;
    const QString path = FDir.filePath(QStringLiteral("other.xml"));
    TSXmlDloWriter w(path);
    w.TemplatesFolder = Templates;
    fillHeader(w.Header, protocol, QStringLiteral("1.0"));
    w.WriteHeader();
    // A header without records is enough, because the missing schema is reported before the
    // content could matter. It counts as a failed validation, not as a pass, and the written file
    // stays.
    QVERIFY(!w.Finish());
    QVERIFY(w.ValidationFailed());
    QCOMPARE(w.LastError(), message);
    QVERIFY(dialogs.Boxes.isEmpty());
    QVERIFY(QFile::exists(path));
}

void TestPackageSchema::urlShowsSpaces()
{
    // Qt replaces the six X with random characters. The folder name has spaces, and the file name
    // adds Cyrillic letters, so an encoded URL would differ from the plain path.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/with space XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("пакет 1.xml"));
    // The package has to be invalid, because the path is shown in the error text.
    TSectorSets sets(QStringLiteral("CID"), QStringLiteral("x"));
    QString error;
    {
        TScriptedDialogService dialogs;
        QVERIFY(!writeSectors(path, sets, &error));
    }
    QVERIFY2(error.endsWith(QStringLiteral("\r\nurl: ") + path), qPrintable(error));
}

void TestPackageSchema::verifyPackage_data()
{
    // The number picks the case in the switch of verifyPackage; 0 has none and leaves the file as
    // written. The column "line" is a piece of text that the report must contain.
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("line");
    QTest::newRow("as written") << 0 << true << "Схема krovex_sectors.xsd (протокол SECTORS_REESTR): в порядке";
    QTest::newRow("a letter changed") << 1 << false << "Контрольная сумма: ошибка: ";
    QTest::newRow("LF line breaks") << 2 << false << "Разметка: ошибка: после объявления нет перевода строки CR LF";
    QTest::newRow("one LF line break") << 6 << false << "Разметка: ошибка: строка 5: перевод строки без CR";
    QTest::newRow("odd indentation") << 7 << false << "Разметка: ошибка: строка 4: неверный отступ";
    QTest::newRow("line breaks inside a value") << 8 << true << "Разметка: в порядке";
    QTest::newRow("record end tag after its last column")
        << 9 << false << "Разметка: ошибка: строка 30: тег </DS> не на отдельной строке";
    QTest::newRow("final line break") << 3 << false << "Разметка: ошибка: файл заканчивается переводом строки";
    QTest::newRow("unstamped") << 4 << false << "Контрольная сумма: ошибка: Пакет не подписан";
    QTest::newRow("invalid value, stamped anew") << 5 << false << "Не пройдена проверка по XSD-схеме!";
}

void TestPackageSchema::verifyPackage()
{
    QFETCH(int, change);
    QFETCH(bool, ok);
    QFETCH(QString, line);
    const QString path = FDir.filePath(QStringLiteral("verify.xml"));
    TSectorSets sets;
    // Written anew for every row, since the row before has left its changed copy under this name.
    QVERIFY(writeSectors(path, sets));
    QByteArray file = readAll(path);
    // The texts must match the writer's output to the byte, line breaks and indentation included.
    // QByteArray::replace leaves the file as it is when the text is not found, and otherwise
    // changes every occurrence.
    switch (change) {
    case 1: file.replace("<MCOD>45</MCOD>", "<MCOD>46</MCOD>"); break;
    case 2: file.replace("\r\n", "\n"); break;
    case 3: file.append("\r\n"); break;
    // Overwrites the root tag at its fixed place with one that has forty "#" where the checksum
    // goes. Verification reads this as a package not signed, which is a different message from a
    // wrong checksum.
    case 4: file.replace(PackageRootTagOffset, PackageRootTagLength, PackageRootTag(QByteArray(40, '#'))); break;
    // Keeps the length of 11 and puts a letter at the end, so the length alone does not give the
    // value away.
    case 5: file.replace("<CID>60000001000</CID>", "<CID>6000000100X</CID>"); break;
    case 6: file.replace("</VER>\r\n", "</VER>\n"); break;
    case 7: file.replace("\r\n  <PROTOCOL>", "\r\n   <PROTOCOL>"); break;
    // Puts a CR LF, a bare LF and an end tag without indentation inside a value. The layout rules
    // apply between elements, so the markup must still pass.
    case 8: file.replace("<DEFSECT></DEFSECT>", "<DEFSECT>\r\n  a\r\n  b\nc\r\n</DEFSECT>"); break;
    case 9: file.replace("</DO_LPU>\r\n        </DS>", "</DO_LPU></DS>"); break;
    }
    writeAll(path, file);
    // These two need a fresh stamp, otherwise the stale checksum would fail them first: row 5 is
    // meant to fail by its schema and row 8 to pass altogether. The other changed rows expect a
    // failure and keep the old stamp.
    if (change == 5 || change == 8)
        QVERIFY(!StampPackageChecksum(path).isEmpty());
    QString report;
    QCOMPARE(VerifyPackage(path, Templates, report), ok);
    QVERIFY2(report.contains(line), qPrintable(report));
    // The report opens with the bare file name, without the folder, and its lines end with LF,
    // unlike the error text of the schema check.
    QVERIFY2(report.startsWith(QStringLiteral("Пакет: verify.xml\n")), qPrintable(report));
}

void TestPackageSchema::verifyArchive()
{
    const QString package = FDir.filePath(QStringLiteral("sectuni_045_240305.xml"));
    TSectorSets sets;
    QVERIFY(writeSectors(package, sets));
    // The archive name differs from the package name in case, so the first line of the report
    // shows that each name is taken from its own source.
    const QString archive = FDir.filePath(QStringLiteral("SectUni_045_240305.zip"));
    QString error;
    QVERIFY2(TArchive::CreateZip(archive, package, error), qPrintable(error));
    QString report;
    QVERIFY2(VerifyPackage(archive, Templates, report), qPrintable(report));
    QVERIFY(report.startsWith(QStringLiteral("Архив: SectUni_045_240305.zip, пакет: sectuni_045_240305.xml")));
    QVERIFY(report.contains(QStringLiteral("Контрольная сумма: в порядке")));

    // Without the schema folder the check of the schema fails, the rest passes.
    QVERIFY(!VerifyPackage(archive, FDir.filePath(QStringLiteral("none")), report));
    // The failed schema step must not cut the report short: the markup result is still there next
    // to the message about the missing schema.
    QVERIFY(report.contains(QStringLiteral("Разметка: в порядке")));
    QVERIFY(report.contains(QStringLiteral("Не найден файл XSD-схемы")));

    QVERIFY(!VerifyPackage(FDir.filePath(QStringLiteral("absent.zip")), Templates, report));
    // For an absent file the message comes first, with no line naming an archive or package before
    // it.
    QVERIFY(report.startsWith(QStringLiteral("Не найден файл")));
}

// Runs without a GUI application object, so the code under test must get by with the scripted
// dialogs. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestPackageSchema)
#include "tst_packageschema.moc"
