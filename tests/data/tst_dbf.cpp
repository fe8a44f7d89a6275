// The DBF table and its connection kind: types, code pages, deleted records,
// damaged files, the creation commands.
#include "ClassConnectionApolloUnit.h"
#include "DbfMakerUnit.h"
#include "DbfTableUnit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <shapefil.h>

#include <memory>

// Writes small DBF files and reads them back through TDbfTable and through the connection class
// built over it, then goes the other way and checks created files with shapelib. Field types, code
// pages, deletion marks and damaged files are tested on the table itself; parameters, switches and
// the creation commands go through the connection's Execute and its relatives. The slots share one
// temporary folder and keep apart by file name, and the data-driven ones rewrite their file for
// each row. Nothing has to run in a given order after initTestCase.
class TestDbf : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // Three records of every field type; the second one is marked deleted.
    QString MakeTypes(const QString& name)
    {
        // The second argument of Field is the DBF type letter, followed by the width and the
        // decimals. One record takes 55 bytes: a deletion flag and 20 + 5 + 12 + 8 + 1 + 8 of
        // data, a size truncatedFileReportsTheRecord relies on.
        TDbfMaker m;
        m.Field("NAME", 'C', 20)
            .Field("QTY", 'N', 5)
            .Field("BIG", 'N', 12)
            .Field("PRICE", 'N', 8, 2)
            .Field("OK", 'L')
            .Field("DAY", 'D');
        m.Record({"Улица Ёлочная", "42", "123456789012", "12.50", "T", "20240131"});
        m.Record({"удалённая", "7", "", "", "F", ""}, true);
        m.Record({"", "", "", "", "", "00000000"});
        const QString p = Path(name);
        // QVERIFY leaves the function with a bare return, so it cannot stand in one that returns a
        // QString. A failed write is therefore only logged here, and the caller fails when it
        // opens the file.
        if (!m.Write(p))
            qWarning() << m.Error();
        return p;
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void readsEveryFieldType()
    {
        TDbfTable t;
        t.SetDatabaseName(FDir.path());
        t.SetTableName(QFileInfo(MakeTypes("TYPES.DBF")).fileName());
        t.SetOemTranslate(true);
        QVERIFY2(t.OpenTable(), qPrintable(t.LastError()));
        QCOMPARE(t.RecordCount(), 3);
        QCOMPARE(t.FieldCount(), 6);
        // Lower-case names find the upper-case fields. The numeric type follows from width and
        // decimals: N 5 is an integer, N 12 needs 64 bits because 123456789012 does not fit in 32,
        // and N 8.2 is a float.
        QCOMPARE(t.FieldByName("qty").DataType(), ftInteger);
        QCOMPARE(t.FieldByName("big").DataType(), ftLargeint);
        QCOMPARE(t.FieldByName("price").DataType(), ftFloat);
        QCOMPARE(t.FieldByName("ok").DataType(), ftBoolean);
        QCOMPARE(t.FieldByName("day").DataType(), ftDate);

        t.First();
        QCOMPARE(t.FieldByName("name").AsString(), QStringLiteral("Улица Ёлочная"));
        QCOMPARE(t.FieldByName("qty").Value(), QVariant(42));
        QCOMPARE(t.FieldByName("big").Value(), QVariant(qlonglong(123456789012LL)));
        QCOMPARE(t.FieldByName("price").AsFloat(), 12.5);
        QCOMPARE(t.FieldByName("ok").Value(), QVariant(true));
        QCOMPARE(t.FieldByName("day").AsDate(), QDate(2024, 1, 31));
        QVERIFY(!t.IsDeleted());

        // Deleted records stay visible and are marked as such.
        t.Next();
        QCOMPARE(t.FieldByName("name").AsString(), QStringLiteral("удалённая"));
        QVERIFY(t.IsDeleted());
        // A stored "F" is false and not null; the blank logical in the next record is null. The
        // two must stay distinguishable.
        QCOMPARE(t.FieldByName("ok").Value(), QVariant(false));

        // Blank values: empty text, null numbers, logicals and dates.
        t.Next();
        QVERIFY(!t.Eof());
        QCOMPARE(t.FieldByName("name").AsString(), QString());
        QVERIFY(t.FieldByName("qty").IsNull());
        QVERIFY(t.FieldByName("ok").IsNull());
        // The file holds "00000000" here, not blanks, and that too reads as a null date.
        QVERIFY(t.FieldByName("day").IsNull());
        t.Next();
        QVERIFY(t.Eof());

        QVector<QVariant> row;
        bool deleted = false;
        // ReadRecord counts from zero, so 1 is the deleted second record, and column 1 of the row
        // is QTY with 7. Index 3 equals the record count and is refused.
        QVERIFY(t.ReadRecord(1, row, &deleted));
        QVERIFY(deleted);
        QCOMPARE(row.at(1), QVariant(7));
        QVERIFY(!t.ReadRecord(3, row));
    }

    void logicalLetters_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("T") << "T" << QVariant(true);
        QTest::newRow("t") << "t" << QVariant(true);
        QTest::newRow("Y") << "Y" << QVariant(true);
        QTest::newRow("F") << "F" << QVariant(false);
        QTest::newRow("N") << "N" << QVariant(false);
        // A question mark and a blank both mean "not known": the expected value is an empty
        // QVariant, not false.
        QTest::newRow("?") << "?" << QVariant();
        QTest::newRow("blank") << "" << QVariant();
    }
    void logicalLetters()
    {
        QFETCH(QString, letter);
        QFETCH(QVariant, value);
        TDbfMaker m;
        m.Field("OK", 'L').Record({letter});
        const QString p = Path("L.DBF");
        QVERIFY2(m.Write(p), qPrintable(m.Error()));
        TDbfTable t;
        t.SetDatabaseName(FDir.path());
        t.SetTableName("L.DBF");
        QVERIFY(t.OpenTable());
        QCOMPARE(t.Field(0).Value(), value);
    }

    // The header's code-page byte decides how texts are decoded; 0 means CP866.
    void codePages_data()
    {
        QTest::addColumn<int>("ldid");
        // The codec is what the maker encodes the text with, while expectedCodec is what the table
        // must choose by itself from the header byte and the translate flag. They agree in each
        // row, so a wrong choice also garbles the text.
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("oem");
        QTest::addColumn<QByteArray>("expectedCodec");
        QTest::newRow("none = cp866") << 0 << QByteArray("IBM866") << true << QByteArray("IBM866");
        QTest::newRow("0x65 cp866") << 0x65 << QByteArray("IBM866") << true << QByteArray("IBM866");
        QTest::newRow("0x26 cp866") << 0x26 << QByteArray("IBM866") << true << QByteArray("IBM866");
        QTest::newRow("0xC9 windows-1251") << 0xC9 << QByteArray("windows-1251") << true << QByteArray("windows-1251");
        QTest::newRow("unknown byte = cp866") << 0xF0 << QByteArray("IBM866") << true << QByteArray("IBM866");
        // With translation off the same byte 0 no longer leads to CP866, and the text is taken as
        // Windows-1251.
        QTest::newRow("oem off = windows-1251")
            << 0 << QByteArray("windows-1251") << false << QByteArray("windows-1251");
    }
    void codePages()
    {
        QFETCH(int, ldid);
        QFETCH(QByteArray, codec);
        QFETCH(bool, oem);
        QFETCH(QByteArray, expectedCodec);
        const QString text = QStringLiteral("Пушкинская ул. Ёжиков проезд");
        TDbfMaker m(ldid, codec);
        m.Field("NAME", 'C', 40).Record({text});
        QVERIFY(m.Write(Path("CP.DBF")));
        TDbfTable t;
        t.SetDatabaseName(FDir.path());
        t.SetTableName("CP.DBF");
        t.SetOemTranslate(oem);
        QVERIFY(t.OpenTable());
        // The raw byte is reported as it stands in the header, even 0xF0, for which the table
        // falls back to CP866.
        QCOMPARE(t.LanguageDriver(), ldid);
        QCOMPARE(t.TextCodec(), expectedCodec);
        QCOMPARE(t.Field(0).AsString(), text);
    }

    // A file cut off in its last record: the records before it read, the
    // damaged one reports an error instead of blank values.
    void truncatedFileReportsTheRecord()
    {
        const QString p = MakeTypes("CUT.DBF");
        // Ten bytes are less than one 55-byte record, so the cut stays within the third. The
        // header still announces three, which is why RecordCount below remains 3.
        QVERIFY(TDbfMaker::CutTail(p, 10));
        TDbfTable t;
        t.SetDatabaseName(FDir.path());
        t.SetTableName("CUT.DBF");
        QVERIFY(t.OpenTable());
        QCOMPARE(t.RecordCount(), 3);
        QVector<QVariant> row;
        QVERIFY(t.ReadRecord(0, row));
        QVERIFY(!t.ReadRecord(2, row));
        // The message counts records from one, so index 2 is reported as record 3.
        QVERIFY2(t.LastError().contains(QStringLiteral("записи 3")), qPrintable(t.LastError()));
        // Walking the dataset stops at the damage and says so.
        t.First();
        int seen = 0;
        for (; !t.Eof(); t.Next())
            ++seen;
        QCOMPARE(seen, 2);
        // Eof alone cannot tell a damaged record from the normal end; ReadFailed makes the
        // difference after the loop has counted the two readable records.
        QVERIFY(t.ReadFailed());
    }

    void badFilesDoNotOpen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("text file") << QByteArray("this is not a table at all, just some text\n");
        QTest::newRow("short header") << QByteArray("\x03\x7c\x01", 3);
    }
    void badFilesDoNotOpen()
    {
        QFETCH(QByteArray, content);
        const QString p = Path("BAD.DBF");
        // The previous data row leaves its BAD.DBF behind, and the "missing" row, whose content is
        // empty, needs the file to be absent.
        QFile::remove(p);
        if (!content.isEmpty()) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TDbfTable table;
        table.SetDatabaseName(FDir.path());
        table.SetTableName("BAD.DBF");
        auto c = std::unique_ptr<TClassConnectionBase>(TClassConnectionBase::CreateFor(&table));
        QVERIFY(c);
        // SetConnected gives no result here, so the failure is read from IsConnected and from the
        // collected errors.
        c->SetConnected(true);
        QVERIFY(!c->IsConnected());
        QVERIFY(!c->Errors().IsEmpty());
    }

    // Names whose extension is not ".dbf"/".DBF" open as given.
    void fileNameCaseKept()
    {
        TDbfMaker m;
        m.Field("A", 'C', 3).Record({"x"});
        QVERIFY(m.Write(Path("Mixed.Dbf")));
        TDbfTable t;
        t.SetDatabaseName(FDir.path());
        t.SetTableName("Mixed.Dbf");
        QVERIFY2(t.OpenTable(), qPrintable(t.LastError()));
        QCOMPARE(t.Field(0).AsString(), QStringLiteral("x"));
    }

    void connectionKind()
    {
        const QString p = MakeTypes("KIND.DBF");
        TDbfTable component;
        auto c = std::unique_ptr<TClassConnectionBase>(TClassConnectionBase::CreateFor(&component));
        QVERIFY(c);
        QCOMPARE(c->Kind, int(TClassConnectionBase::kindDBF));
        QCOMPARE(c->KindName(), QStringLiteral("APOLLO"));
        QCOMPARE(c->ClassName(), QStringLiteral("TClassConnectionApollo"));
        QCOMPARE(c->Version(), QStringLiteral("1.0.0.12"));
        auto* apollo = dynamic_cast<TClassConnectionApollo*>(c.get());
        QVERIFY(apollo);
        QVERIFY(apollo->Table() != &component); // a table of its own

        c->SetDatabaseName(p);
        QCOMPARE(c->GetDatabaseName(), FDir.path() + QStringLiteral("/KIND.DBF"));
        // Execute returns false although it applies the switch, so false does not always mean that
        // nothing happened. Blanks around the text and lower case are accepted.
        QVERIFY(!c->Execute("  oem=true ")); // a switch, not a statement
        QVERIFY(apollo->Table()->OemTranslate());
        QVERIFY(c->Connect());
        QCOMPARE(c->RecordCount(true), 3);
        QCOMPARE(c->FieldByName("NAME").AsString(), QStringLiteral("Улица Ёлочная"));

        // Parameters are the fields of the current record.
        QVERIFY(c->HasParam("qty"));
        QVERIFY(!c->HasParam("nothing"));
        c->SetParamValue(99, "qty");
        QCOMPARE(c->GetParamValue("QTY"), QVariant(99));
        // Without a name the value goes to the first field, which is NAME in this file.
        c->SetParamValue(QStringLiteral("первое"));
        QCOMPARE(c->FieldByName("name").AsString(), QStringLiteral("первое"));
        c->ClearParam("qty");
        QVERIFY(c->GetParamValue("qty").isNull());
        QVERIFY(!c->LoadParamFromFile(p, "name"));

        // Transactions do not apply to this kind: starting, committing and rolling back all return
        // false, and so does an SQL statement.
        QVERIFY(!c->StartTransaction());
        QVERIFY(!c->Commit());
        QVERIFY(!c->Rollback());
        QVERIFY(!c->InTransaction());
        QVERIFY(!c->Execute("select * from kind"));

        // A new path closes the table.
        c->SetDatabaseName(Path("OTHER.DBF"));
        QVERIFY(!c->IsConnected());

        // The component's place and flags are copied into the connection's own table.
        TDbfTable placed;
        placed.SetDatabaseName(FDir.path());
        placed.SetTableName("KIND.DBF");
        placed.SetOemTranslate(true);
        placed.Filter = "QTY > 1";
        TClassConnectionApollo direct(&placed);
        QCOMPARE(direct.GetDatabaseName(), FDir.path() + QStringLiteral("/KIND.DBF"));
        QCOMPARE(direct.Table()->Filter, QStringLiteral("QTY > 1"));
        QVERIFY(direct.Connect());
        QCOMPARE(direct.FieldByName("NAME").AsString(), QStringLiteral("Улица Ёлочная"));
        // Connecting through the connection opens its own table, and the component handed in stays
        // closed.
        QVERIFY(!placed.IsOpen());
    }

    void createCommand()
    {
        TDbfTable component;
        TClassConnectionApollo c(&component);
        const QString target = Path("NEW.DBF");
        // The first line holds the quoted path, the table type and the number of fields, with
        // extra blanks allowed between them; the lines after it hold name, type, width and
        // decimals. The "x" and "-" show that unreadable decimals are tolerated for L and D
        // fields, while createFailures expects an unreadable width to be refused.
        c.CommandLines = {QStringLiteral("\"%1\"  3   4").arg(target), "CODE C 15 0", "QTY N 6 0", "OK L 1 x",
                          "DAY D 8 -"};
        QVERIFY2(c.Execute("create"), qPrintable(c.Errors().JoinMessages()));
        QVERIFY(QFile::exists(target));
        DBFHandle h = DBFOpen(QFile::encodeName(target).constData(), "rb");
        QVERIFY(h);
        QCOMPARE(DBFGetFieldCount(h), 4);
        QCOMPARE(DBFGetRecordCount(h), 0);
        QCOMPARE(int(DBFGetNativeFieldType(h, 1)), int('N'));
        QCOMPARE(int(DBFGetNativeFieldType(h, 3)), int('D'));
        QCOMPARE(int(h->iLanguageDriver), 0x65);
        DBFClose(h);

        // The same steps one by one.
        const QString second = Path("STEP.DBF");
        // CREATENEW announces one field, CREATEFIELD supplies it and CREATEEXEC finishes the
        // table. The file is looked for after the last step.
        QVERIFY(c.Execute(QStringLiteral("CREATENEW \"%1\" 3 1").arg(second)));
        QVERIFY(c.Execute("CREATEFIELD NAME C 30 0"));
        QVERIFY(c.Execute("CREATEEXEC"));
        QVERIFY(QFile::exists(second));
    }

    void createFailures_data()
    {
        QTest::addColumn<QStringList>("lines");
        // Names the step that must be blamed. A field too many is noticed at once by
        // CmdCreateField, but a field too few can only be noticed when CmdCreateExec finds fewer
        // than announced.
        QTest::addColumn<QString>("function");
        QTest::newRow("no lines") << QStringList() << "CmdCreate";
        QTest::newRow("no quotes") << QStringList{"NEW.DBF 3 1", "A C 5 0"} << "CmdCreateNew";
        QTest::newRow("bad type") << QStringList{"\"@/BAD1.DBF\" 99 1", "A C 5 0"} << "CmdCreateNew";
        QTest::newRow("bad field type") << QStringList{"\"@/BAD2.DBF\" 3 1", "A X 5 0"} << "CmdCreateField";
        QTest::newRow("width not a number") << QStringList{"\"@/BAD3.DBF\" 3 1", "A C w 0"} << "CmdCreateField";
        QTest::newRow("too many fields") << QStringList{"\"@/BAD4.DBF\" 3 1", "A C 5 0", "B C 5 0"} << "CmdCreateField";
        QTest::newRow("too few fields") << QStringList{"\"@/BAD5.DBF\" 3 2", "A C 5 0"} << "CmdCreateExec";
        QTest::newRow("missing folder") << QStringList{"\"@/no/such/BAD6.DBF\" 3 1", "A C 5 0"} << "CmdCreateNew";
    }
    void createFailures()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, function);
        // The data function writes "@" for the temporary folder, which is put in here.
        for (QString& l : lines)
            l.replace("@", FDir.path());
        TClassConnectionApollo c;
        c.CommandLines = lines;
        QVERIFY(!c.Execute("CREATE"));
        const QString errors = c.Errors().JoinMessages("\n");
        QVERIFY2(errors.contains(QStringLiteral("TClassConnectionApollo.Execute\r\nОшибка при выполнении функции ") +
                                 function + QStringLiteral(".\r\n")),
                 qPrintable(errors));
        // CREATE runs the single steps itself, so its own failure is reported besides that of the
        // step. In the "no lines" row both checks look for the same function.
        QVERIFY(errors.contains(QStringLiteral("Ошибка при выполнении функции CmdCreate.\r\n")));
        // No file is left behind, not even a half-written one.
        const QStringList left = QDir(FDir.path()).entryList({"BAD[0-9]*", "*.tmp"}, QDir::Files);
        // The pattern needs a digit after BAD, so the BAD.DBF that badFilesDoNotOpen leaves in
        // this shared folder does not count.
        QVERIFY2(left.isEmpty(), qPrintable(left.join(",")));
    }

    void writerRoundTrip()
    {
        TDbfWriter w;
        QVERIFY(
            w.Create(Path("W.DBF"),
                     {{"NAME", 'C', 20, 0}, {"N", 'N', 6, 0}, {"P", 'N', 8, 2}, {"L", 'L', 1, 0}, {"D", 'D', 8, 0}}));
        QVERIFY(w.Append({QStringLiteral("Ёлка"), 12, 3.25, true, QDate(2020, 2, 29)}));
        // Empty values in each field together with the deletion flag; the flag is checked below on
        // record 1.
        QVERIFY(w.Append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}, true));
        QVERIFY(!QFile::exists(Path("W.DBF"))); // not under its name until complete
        QVERIFY(w.Finish());
        // Read back with shapelib itself.
        DBFHandle h = DBFOpen(QFile::encodeName(Path("W.DBF")).constData(), "rb");
        QVERIFY(h);
        QCOMPARE(DBFGetRecordCount(h), 2);
        // shapelib returns a pointer into a buffer it reuses for the next read, so the bytes are
        // copied into a QByteArray at once and then decoded as CP866.
        QCOMPARE(QStringDecoder("IBM866")(QByteArray(DBFReadStringAttribute(h, 0, 0))), QStringLiteral("Ёлка"));
        QCOMPARE(DBFReadIntegerAttribute(h, 0, 1), 12);
        QCOMPARE(DBFReadDoubleAttribute(h, 0, 2), 3.25);
        QCOMPARE(QByteArray(DBFReadStringAttribute(h, 0, 4)), QByteArray("20200229"));
        QVERIFY(DBFIsRecordDeleted(h, 1));
        QVERIFY(!DBFIsRecordDeleted(h, 0));
        DBFClose(h);
    }
};

QTEST_GUILESS_MAIN(TestDbf)
#include "tst_dbf.moc"
