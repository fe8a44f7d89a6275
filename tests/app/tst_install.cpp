// cmake --install: what an installation of the program folder holds.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kBuild = QStringLiteral(ZANTREL_BIN_DIR);
const QString kProgramDir = QStringLiteral(ZANTREL_PROGRAM_DIR);

QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}
} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    // The build's program folder is also a working folder once the program was
    // started there; its database, settings, backups and temporary files stay
    // behind, and the installation gets the empty database instead.
    void installsOnlyTheProgram()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // Working files of a program started in the build folder.
        QDir(kProgramDir).mkpath(QStringLiteral("_tmp_"));
        const QString probe = kProgramDir + QStringLiteral("/_tmp_/install-probe.txt");
        {
            QFile f(probe);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("working file");
        }
        QProcess p;
        p.start(QStringLiteral(ZANTREL_CMAKE),
                {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix.path()});
        const bool finished = p.waitForFinished(120000);
        QFile::remove(probe);
        QVERIFY(finished);
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        const QString folder = prefix.filePath(QStringLiteral("zantrel"));
        QStringList files = filesUnder(folder);
        for (const QString& program : {QStringLiteral("zantrel"), QStringLiteral("zantrel-cli")}) {
            QVERIFY2(files.removeAll(program) == 1, qPrintable(program));
            QVERIFY(QFileInfo(folder + QLatin1Char('/') + program).isExecutable());
        }
        QVERIFY(files.removeAll(QStringLiteral("zantrel_emp.new")) == 1);
        QStringList templates = filesUnder(QStringLiteral(ZANTREL_TEMPLATES_DIR));
        for (const QString& t : std::as_const(templates))
            QVERIFY2(files.removeAll(QStringLiteral("Templates/") + t) == 1, qPrintable(t));
        files.removeAll(QStringLiteral("Templates/RList.xlsx")); // made by the build
        QCOMPARE(files, QStringList());

        // The desktop entry starts the installed program in its folder.
        QFile entry(prefix.filePath(QStringLiteral("share/applications/zantrel.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains(QStringLiteral("Exec=") + folder + QStringLiteral("/zantrel\n")));
        QVERIFY(text.contains(QStringLiteral("Path=") + folder + QLatin1Char('\n')));
        QVERIFY(text.contains(QStringLiteral("Name=Зантрел")));
        QVERIFY(QFileInfo::exists(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/zantrel.svg"))));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
