// The settings file: sections and keys, two-part names, deletion, refusal of
// three-part names, unknown lines kept, write-through.
#include "ClassMainSettingsUnit.h"
#include "IniFileUnit.h"
#include "ScriptedServicesUnit.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reads the file afresh from disk, past the settings object, so a test sees what was really
// written. Without QIODevice::Text line endings come through unchanged, and a file that cannot be
// opened gives an empty string.
QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

// Each test works in a temporary folder of its own, declared ahead of the objects that use it so
// that it outlives them. Results are checked through the settings object, the raw file text or a
// separate TIniFile. Where a TScriptedDialogService is present its Boxes must stay empty, because
// refusals are reported by return value and Errors().
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void twoPartNames()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TClassMainSettings s(dir.path());
        const QString guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        // A dotted name is split: the part before the dot becomes the key, the part after it a tag
        // inside that key's value. FormMain.Sector and FormMain.lpu therefore share the single key
        // FORMMAIN, and section, key and tags are stored in upper case.
        QVERIFY(s.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.Sector"), guid));
        QVERIFY(s.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.lpu"), 5));
        TIniFile ini(dir.filePath(QStringLiteral("ZantrelSet.ini")));
        QCOMPARE(ini.Keys(QStringLiteral("FORMS")), QStringList{QStringLiteral("FORMMAIN")});
        QCOMPARE(ini.ReadString(QStringLiteral("FORMS"), QStringLiteral("FORMMAIN")),
                 QStringLiteral("<SECTOR>") + guid + QStringLiteral("</SECTOR><LPU>5</LPU>"));
        QVERIFY(readAll(s.SettingsFileName()).contains(QStringLiteral("[FORMS]")));
        QCOMPARE(s.GetSectionParam(QStringLiteral("forms"), QStringLiteral("formmain.SECTOR")), guid);
        QCOMPARE(s.GetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.TabIndex")), QString());
        // An empty value removes only its fragment.
        QVERIFY(s.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.lpu"), QString()));
        // ini was built before the fragment was deleted, so it has to take in the file again
        // before the comparison.
        ini.Reload();
        QCOMPARE(ini.ReadString(QStringLiteral("FORMS"), QStringLiteral("FORMMAIN")),
                 QStringLiteral("<SECTOR>") + guid + QStringLiteral("</SECTOR>"));
        QVERIFY(dialogs.Boxes.isEmpty());
    }
    void onePartNamesAndDefaults()
    {
        QTemporaryDir dir;
        TClassMainSettings s(dir.path());
        QCOMPARE(s.GetParam(QStringLiteral("BackUpDays")), QString());
        QCOMPARE(s.GetParam(QStringLiteral("Ver")), QStringLiteral("1.9.0.6"));
        QVERIFY(s.SetParam(QStringLiteral("BackUpDays"), 45));
        // Spaces around the name and its case are ignored, and the number comes back as text.
        QCOMPARE(s.GetParam(QStringLiteral(" backupdays ")), QStringLiteral("45"));
        QVERIFY(readAll(s.SettingsFileName()).contains(QStringLiteral("[LOCAL]\nVER=1.9.0.6\nBACKUPDAYS=45")));
        // For a name without a dot an empty value removes the whole line, not just a fragment, so
        // an emptied parameter leaves no trace in the file.
        QVERIFY(s.SetParam(QStringLiteral("BackUpDays"), QString()));
        QVERIFY(!readAll(s.SettingsFileName()).contains(QStringLiteral("BACKUPDAYS")));
        QCOMPARE(s.OperId(), QStringLiteral("1"));
        QCOMPARE(s.DBUser(), QStringLiteral("SYSDBA"));
        QCOMPARE(s.ProgramFolder(), QDir(dir.path()).absolutePath() + QLatin1Char('/'));
        QCOMPARE(s.DBParam->DBFullPath, s.ProgramFolder() + QStringLiteral("zantrel.gdb"));
    }
    void threePartNameRefused()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TClassMainSettings s(dir.path());
        // The snapshot is taken after construction, so anything written while the object is built
        // is already in it and only the refused calls lie between the two readings.
        const QString before = readAll(s.SettingsFileName());
        // The refusal comes back in the error list; the caller shows it.
        QVERIFY(!s.SetParam(QStringLiteral("A.B.C"), 1));
        QCOMPARE(s.Errors().JoinMessages(), QStringLiteral("Вложенность имени параметра некорректна!!!"));
        QCOMPARE(s.GetParam(QStringLiteral("A.B.C")), QString());
        // Reading is refused like writing, with an empty result. The list still holds the message
        // exactly once after two refused calls, so errors must not pile up from call to call.
        QCOMPARE(s.Errors().JoinMessages(), QStringLiteral("Вложенность имени параметра некорректна!!!"));
        QVERIFY(dialogs.Boxes.isEmpty());
        QCOMPARE(readAll(s.SettingsFileName()), before);
    }
    void unknownLinesKeptAndCaseIgnored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ZantrelSet.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; комментарий\n[local]\nlaunchcounter=7\nстрока без знака\n\n[Report]\nR1=<DIR>/tmp</DIR>\n");
        f.close();
        TClassMainSettings s(dir.path());
        QCOMPARE(s.GetParam(QStringLiteral("LaunchCounter")), QStringLiteral("7"));
        QCOMPARE(s.GetSectionParam(QStringLiteral("REPORT"), QStringLiteral("R1.Dir")), QStringLiteral("/tmp"));
        QVERIFY(s.SetParam(QStringLiteral("LaunchCounter"), 8));
        const QString text = readAll(path);
        QVERIFY(text.startsWith(QStringLiteral("; комментарий\n[local]\n")));
        QVERIFY(text.contains(QStringLiteral("строка без знака")));
        QVERIFY(text.contains(QStringLiteral("launchcounter=8")));
        // One match in any case means the existing line was changed in place with its own
        // spelling, with no second LAUNCHCOUNTER added beside it.
        QCOMPARE(text.count(QStringLiteral("LAUNCHCOUNTER"), Qt::CaseInsensitive), 1);
    }
    void writeThroughIsAtomic()
    {
        // A settings file in a read-only folder cannot be replaced: the write
        // fails and the old file stays whole.
        if (geteuid() == 0)
            QSKIP("root ignores folder permissions");
        QTemporaryDir dir;
        TClassMainSettings s(dir.path());
        QVERIFY(s.SetParam(QStringLiteral("X"), 1));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!s.SetParam(QStringLiteral("Y"), 2));
        // Write permission is given back so that QTemporaryDir can delete its contents at the end.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(readAll(s.SettingsFileName()).contains(QStringLiteral("X=1")));
    }
    void writesGoOverTheFileAsItIsNow()
    {
        // The program holds its settings object for its whole run; values
        // written meanwhile by zantrel-cli or by hand survive its own writes,
        // and it reads them without a restart.
        QTemporaryDir dir;
        TClassMainSettings program(dir.path());
        QVERIFY(program.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.lpu"), 5));
        {
            TClassMainSettings cli(dir.path());
            QVERIFY(cli.SetParam(QStringLiteral("HomeRegion"), 60));
            QVERIFY(
                cli.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.Sector"), QStringLiteral("S")));
        }
        QFile f(program.SettingsFileName());
        QVERIFY(f.open(QIODevice::Append));
        f.write("[BYHAND]\nKEY=1\n");
        f.close();
        QCOMPARE(program.GetParam(QStringLiteral("HomeRegion")), QStringLiteral("60"));
        // The fragment is added to the key's value as it stands in the file now. Built on the
        // value program wrote earlier, the result would be LPU and TABINDEX alone, and the SECTOR
        // written by cli would be lost.
        QVERIFY(program.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.TabIndex"), 2));
        QVERIFY(program.SetParam(QStringLiteral("LaunchCounter"), 3));
        TIniFile ini(program.SettingsFileName());
        QCOMPARE(ini.ReadString(QStringLiteral("LOCAL"), QStringLiteral("HOMEREGION")), QStringLiteral("60"));
        QCOMPARE(ini.ReadString(QStringLiteral("BYHAND"), QStringLiteral("KEY")), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("FORMS"), QStringLiteral("FORMMAIN")),
                 QStringLiteral("<LPU>5</LPU><SECTOR>S</SECTOR><TABINDEX>2</TABINDEX>"));
    }
    void lineEndingsAndBomKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The input has a byte order mark, CRLF endings and no line break after the last line. A
        // hex escape takes in every hex digit that follows, so the mark ends where it should only
        // because a bracket comes next.
        f.write("\xEF\xBB\xBF[LOCAL]\r\nA=1\r\n\r\n[OTHER]\r\nB=2");
        f.close();
        TIniFile ini(path, true);
        QVERIFY(ini.WriteString(QStringLiteral("LOCAL"), QStringLiteral("C"), QStringLiteral("3")));
        QVERIFY(ini.WriteString(QStringLiteral("NEW"), QStringLiteral("D"), QStringLiteral("4")));
        QVERIFY(ini.WriteString(QStringLiteral("OTHER"), QStringLiteral("B"), QStringLiteral("5")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Raw bytes are compared, so the mark and the line endings are checked too. C goes after
        // the last key of its section, ahead of the blank line; NEW goes to the end after a blank
        // line of its own; B changes in place and now has a line ending.
        QCOMPARE(f.readAll(),
                 QByteArray("\xEF\xBB\xBF[LOCAL]\r\nA=1\r\nC=3\r\n\r\n[OTHER]\r\nB=5\r\n\r\n[NEW]\r\nD=4\r\n"));
    }
    void namesThatWouldMakeLinesRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        // Written as it stands with the value 1, this name would make three lines, A, [LOCAL] and
        // DBPATH=1, so one call would set a different key.
        QTest::newRow("line break") << "LOCAL"
                                    << "A\n[LOCAL]\nDBPATH";
        QTest::newRow("equals") << "LOCAL"
                                << "A=B";
        QTest::newRow("brackets") << "LOCAL"
                                  << "[A]";
        QTest::newRow("comment") << "LOCAL"
                                 << ";A";
        QTest::newRow("empty") << "LOCAL"
                               << " ";
        QTest::newRow("section with a bracket") << "X]"
                                                << "A";
        QTest::newRow("section with a line break") << "X\r\nY"
                                                   << "A";
    }
    void namesThatWouldMakeLinesRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TClassMainSettings s(dir.path());
        const QString before = readAll(s.SettingsFileName());
        QVERIFY(!s.SetSectionParam(section, name, 1));
        QVERIFY2(s.Errors().JoinMessages().startsWith(QStringLiteral("Недопустимое имя параметра")),
                 qPrintable(s.Errors().JoinMessages()));
        QCOMPARE(readAll(s.SettingsFileName()), before);
        TIniFile ini(s.SettingsFileName());
        // The same names go straight to TIniFile, which has to refuse them itself, since callers
        // can use it without the settings object.
        QVERIFY(!ini.WriteString(section, name, QStringLiteral("1")));
        QVERIFY(!ini.LastError().isEmpty());
        QCOMPARE(readAll(s.SettingsFileName()), before);
        QVERIFY(dialogs.Boxes.isEmpty());
    }
    void tempAndReportFolders()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TClassMainSettings s(dir.path());
        QVERIFY(s.PrepareTempFolder(QStringLiteral("Экспорт")));
        QFile junk(s.TempFolder() + QStringLiteral("/junk.txt"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.close();
        // A second call empties the folder but leaves it there, while ClearTempFolder below
        // removes the folder too.
        QVERIFY(s.PrepareTempFolder());
        QVERIFY(QFileInfo(s.TempFolder()).isDir());
        QVERIFY(!QFileInfo::exists(s.TempFolder() + QStringLiteral("/junk.txt")));
        QVERIFY(s.ClearTempFolder());
        QVERIFY(!QFileInfo::exists(s.TempFolder()));
        const QString rep = s.GetReportFolder();
        QCOMPARE(rep, s.ProgramFolder() + QStringLiteral("Reports"));
        QCOMPARE(s.GetParam(QStringLiteral("RepDirDef")), rep);
        QVERIFY(s.Check7z(QStringLiteral("Экспорт")));
        QVERIFY(dialogs.Boxes.isEmpty());

        // A temporary folder that cannot be emptied (a file in its place):
        // the reason comes back in the error list, no box is shown.
        {
            // ClearTempFolder has removed the folder, so this creates a plain file under its name;
            // the inner scope closes it before the next call.
            QFile blocker(s.TempFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY(!s.PrepareTempFolder(QStringLiteral("Экспорт")));
        QCOMPARE(s.Errors().JoinMessages(), QStringLiteral("Не удалось очистить временную папку _TMP_.\r\nВозможно "
                                                           "некоторые файлы в ней используются."));
        QVERIFY(dialogs.Boxes.isEmpty());
    }
    void requiredComponents()
    {
        QTemporaryDir dir;
        TClassMainSettings s(dir.path());
        const QString present = dir.filePath(QStringLiteral("engine.so"));
        QFile f(present);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString absent = dir.filePath(QStringLiteral("xml.so"));
        // For a file that is present the check decides: Engine passes, while Broken is listed with
        // its file name and class. The two Xml entries have an absent file and no check, so they
        // go to missing only, and their shared path is listed once, in full. engine.so is an empty
        // file, so its content plays no part.
        s.RequiredComponents = {
            {present, QStringLiteral("Engine"), [] { return true; }},
            {present, QStringLiteral("Broken"), [] { return false; }},
            {absent, QStringLiteral("Xml.Document"), {}},
            {absent, QStringLiteral("Xml.Schema"), {}},
        };
        QStringList unregistered, missing;
        s.CheckComRegistration(false, unregistered, missing);
        QCOMPARE(unregistered, QStringList{QStringLiteral("Модуль - engine.so , класс - Broken\r\n")});
        QCOMPARE(missing, QStringList{absent + QStringLiteral("\r\n")});
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
