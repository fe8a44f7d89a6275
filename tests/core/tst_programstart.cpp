// Single instance, the local-disk rule and the name check.
#include "ProgramStartUnit.h"

#include <QTemporaryDir>
#include <QtTest>

// Exercises the checks made at program start: the single-instance lock, the local file system rule
// and the executable name, plus the caption text. QtTest pairs fileSystems_data with fileSystems
// by name and runs the latter once per row, while the other slots run once and build what they
// need themselves. The calls in the lock test must keep their order, since the result of each
// Acquire depends on who holds the lock at that moment.
class TestProgramStart : public QObject {
    Q_OBJECT
private slots:
    void singleInstance()
    {
        qputenv("XDG_RUNTIME_DIR", QTemporaryDir().path().toUtf8());
        QTemporaryDir dir;
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        TSingleInstance first(QStringLiteral("Zantrel_test_lock"));
        QVERIFY(first.Acquire());
        TSingleInstance second(QStringLiteral("Zantrel_test_lock"));
        QVERIFY(!second.Acquire());
        first.Release();
        // The second object was refused above and is used again here, so a failed Acquire must
        // leave it able to try once more after Release.
        QVERIFY(second.Acquire());
    }
    void fileSystems_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("local");
        QTest::newRow("ext4") << "ext4" << true;
        QTest::newRow("tmpfs") << "tmpfs" << true;
        QTest::newRow("vfat removable") << "vfat" << true;
        QTest::newRow("overlay") << "overlay" << true;
        QTest::newRow("nfs") << "nfs4" << false;
        QTest::newRow("cifs") << "cifs" << false;
        QTest::newRow("sshfs") << "fuse.sshfs" << false;
        QTest::newRow("9p") << "9p" << false;
        QTest::newRow("cd") << "iso9660" << false;
        QTest::newRow("dvd") << "udf" << false;
        // An empty type is refused: what is not known to be local counts as not local.
        QTest::newRow("unknown") << "" << false;
        // The fuse prefix alone decides nothing: fuse.sshfs above is refused, fuse.ntfs-3g is
        // accepted.
        QTest::newRow("local fuse") << "fuse.ntfs-3g" << true;
    }
    void fileSystems()
    {
        QFETCH(QString, type);
        QFETCH(bool, local);
        QCOMPARE(TProgramStart::IsLocalFileSystem(type), local);
    }
    void driveOfThisTest()
    {
        QVERIFY(!TProgramStart::FileSystemType(QCoreApplication::applicationFilePath()).isEmpty());
        QString message;
        QVERIFY(!TProgramStart::CheckDrive(QStringLiteral("/no/such/file"), message));
        QVERIFY(message.startsWith(QStringLiteral("\r\nПрограмма запущена НЕ с локального диска!!!")));
    }
    void nameCheck()
    {
        QString message;
        // Case is ignored and the folder plays no part in the comparison: ZANTREL in /opt/z passes
        // for zantrel.
        QVERIFY(TProgramStart::CheckName(QStringLiteral("/opt/z/ZANTREL"), QStringLiteral("zantrel"), message));
        QVERIFY(!TProgramStart::CheckName(QStringLiteral("/opt/z/zantrel2"), QStringLiteral("zantrel"), message));
        QCOMPARE(message, QStringLiteral("Обнаружено расхождение в именах! \r\nПуть исполняемого файла: \r\n/opt/z\r\n"
                                         "Имя EXE-файла программы - zantrel2\r\nОригинальное значение - zantrel\r\n"
                                         "Программа будет закрыта. "));
    }
    void caption() { QCOMPARE(TProgramStart::Caption(), QStringLiteral("Зантрел. v1.9.0.6 от 06.09.2019 [Zantrel]")); }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_programstart.moc"
