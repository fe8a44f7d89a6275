// zantrel-cli export-appl and merge-appl on real program folders: a merge
// export of one workstation loaded into another, the refusals and the usage
// errors.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// ZANTREL_PROGRAM_DIR has to be a string literal supplied by the build, since it is joined to the
// suffix at compile time.
const QString kCli = QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel-cli");

struct TResult {
    // Stays -1 when the program does not start or does not finish in time, so a comparison with 0,
    // 1 or 2 fails instead of passing by chance.
    int Code = -1;
    QString Out;
    QString Err;
};

// Goes into both folders, so institution 45 and its sector exist on the receiving side too. The
// execute block lets several inserts travel as one statement in one argument.
const char* const kRows = "execute block as begin "
                          "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1); "
                          "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
                          "('{10000000-0000-0000-0000-000000000001}',45,1,'Участок 1',1,0); "
                          "end";
// Goes into the source folder only. Both rows refer to sector type 1, number 1 from kRows, and no
// status is given, so the export has to take them as new.
const char* const kAppls =
    "execute block as begin "
    "insert into ma_appl (guid,lpunpp,rtype,vpolis,npolis,fam,im,w,dr,n_at,d_at,sectype_id,idsect) values "
    "('{A0000000-0000-0000-0000-000000000001}',45,1,3,'1111','ЯКОВЛЕВ','ИВАН',1,'1980-01-02','1','2026-12-29',1,1); "
    "insert into ma_appl (guid,lpunpp,rtype,vpolis,npolis,fam,im,w,dr,n_at,d_at,sectype_id,idsect) values "
    "('{A0000000-0000-0000-0000-000000000002}',45,1,3,'2222','АНДРЕЕВ','ПЁТР',1,'1981-01-02','2','2026-12-29',1,1); "
    "end";

// The folder must be made before the second copy, because QFile::copy does not create folders. It
// also refuses to overwrite, so a second call on the same folder returns false.
bool makeFolder(const QTemporaryDir& dir)
{
    return QFile::copy(QStringLiteral(ZANTREL_PROGRAM_DIR "/zantrel_emp.new"),
                       QDir(dir.path()).filePath(QStringLiteral("zantrel_emp.new"))) &&
           QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("Templates"))) &&
           QFile::copy(QStringLiteral(ZANTREL_TEMPLATES_DIR "/krovex_appl.xsd"),
                       QDir(dir.path()).filePath(QStringLiteral("Templates/krovex_appl.xsd")));
}
} // namespace

// Qt Test runs the slots in the order of declaration and the folders are shared by them.
// usageErrors therefore must not mark any application, or exportAndMerge would no longer find its
// two new ones.
class TestApplCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors();
    void exportAndMerge();

private:
    TResult Cli(const QTemporaryDir& folder, const QStringList& args);
    QTemporaryDir FSource;
    QTemporaryDir FTarget;
    QTemporaryDir FOut;
};

TResult TestApplCli::Cli(const QTemporaryDir& folder, const QStringList& args)
{
    QProcess p;
    p.start(kCli, QStringList{QStringLiteral("--folder"), folder.path()} + args);
    TResult r;
    // False covers both a failed start and the 60 second limit. The QProcess destructor kills a
    // program that is still running.
    if (!p.waitForFinished(60000))
        return r;
    r.Code = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestApplCli::initTestCase()
{
    QVERIFY(FSource.isValid() && FTarget.isValid() && FOut.isValid());
    QVERIFY(makeFolder(FSource) && makeFolder(FTarget));
    TResult r = Cli(FSource, {QStringLiteral("sql"), QString::fromUtf8(kRows)});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    r = Cli(FSource, {QStringLiteral("sql"), QString::fromUtf8(kAppls)});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    // The target gets no applications, which is why the first merge can add both.
    r = Cli(FTarget, {QStringLiteral("sql"), QString::fromUtf8(kRows)});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
}

void TestApplCli::usageErrors()
{
    const QString out = FOut.path();
    QCOMPARE(Cli(FSource, {"export-appl", "--lpu", "45", "--mode", "3", "--out", out}).Code, 2);
    QCOMPARE(Cli(FSource, {"export-appl", "--lpu", "45", "--out", out}).Code, 2);
    QCOMPARE(Cli(FSource, {"merge-appl", "--lpu", "45"}).Code, 2);
    // No a.zip is ever created here, yet the result is the usage code 2 because the number is not
    // numeric.
    QCOMPARE(Cli(FSource, {"merge-appl", "a.zip", "--lpu", "x"}).Code, 2);
    // The arguments are well formed but the folder "none" does not exist, so the code is 1, a
    // failed operation, and not 2.
    QCOMPARE(Cli(FSource, {"export-appl", "--lpu", "45", "--mode", "1", "--out", FOut.filePath("none"), "--yes"}).Code,
             1);
}

void TestApplCli::exportAndMerge()
{
    // Without --yes the confirmation is refused and nothing is marked.
    TResult r = Cli(FSource, {"export-appl", "--lpu", "45", "--mode", "2", "--out", FOut.path()});
    QCOMPARE(r.Code, 1);
    r = Cli(FSource, {"export-appl", "--lpu", "45", "--mode", "2", "--out", FOut.path(), "--yes"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    const QString archive = r.Out.trimmed();
    // The rest of the name depends on the current date, so only the prefix with the number padded
    // to three digits is compared.
    QVERIFY2(QFileInfo(archive).fileName().startsWith(QStringLiteral("ApplUni_045_")), qPrintable(archive));
    QVERIFY(QFileInfo(archive).isFile());
    r = Cli(FSource, {"sql", "select count(*) from ma_appl where status=1"});
    QVERIFY(r.Out.contains(QStringLiteral("\n2")));

    // Nothing new: refused with the box's text.
    r = Cli(FSource, {"export-appl", "--lpu", "45", "--mode", "1", "--out", FOut.path(), "--yes"});
    // The merge export in mode 2 has already marked both rows, and the mark counts for mode 1 as
    // well.
    QCOMPARE(r.Code, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("Нет данных для отгрузки!")), qPrintable(r.Err));

    r = Cli(FTarget, {"merge-appl", archive, "--lpu", "45", "--yes"});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    QVERIFY2(r.Out.contains(QStringLiteral("Добавлено заявлений в базу - 2")), qPrintable(r.Out));
    // The GUIDs are already in the target and replacing is off, so nothing is added.
    r = Cli(FTarget, {"merge-appl", archive, "--lpu", "45", "--yes"});
    QVERIFY2(r.Out.contains(QStringLiteral("Добавлено заявлений в базу - 0")), qPrintable(r.Out));
    r = Cli(FTarget, {"merge-appl", archive, "--lpu", "45", "--replace-guid", "--yes"});
    QVERIFY2(r.Out.contains(QStringLiteral("Добавлено заявлений в базу - 2")), qPrintable(r.Out));
    // The replaced rows take the place of the old ones: still 2 rows and not 4, all with status 0.
    r = Cli(FTarget, {"sql", "select count(*) from ma_appl where status=0"});
    QVERIFY(r.Out.contains(QStringLiteral("\n2")));
}

// Runs under QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestApplCli)
#include "tst_appl_cli.moc"
