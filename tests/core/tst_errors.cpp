// Error lists and the version records of base objects.
#include "ClassBaseUnit.h"
#include "ScriptedServicesUnit.h"

#include <QtTest>

// Checks how error texts are collected, prefixed, joined and copied, and how version records of
// base objects are stored and looked up by class name. The derived class here records its own
// version after the base constructor has run, which gives the version checks a base record and an
// overriding one to compare. The last check sends an error through a scripted dialog service and
// reads back the recorded box.
class TDerivedOne : public TClassBaseOne {
public:
    TDerivedOne()
    {
        SetVersion(QStringLiteral("TDerivedOne"), QStringLiteral("2.0.0.1"), true, QString(),
                   QStringLiteral("01.01.2020"));
    }
};

class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void groupPrefix()
    {
        // The code picks the list: C1 lands in Errors, W1 in Warnings. A message added straight to
        // Errors gets the group prefix too, so [C2].[Ещё.] becomes [DOCT].[C2].[Ещё.].
        TClassErrorList l;
        l.SetGroupPrefix(QStringLiteral("[DOCT]."));
        l.AddCoded(QStringLiteral("C1"), QStringLiteral("Не указан СНИЛС."));
        l.AddCoded(QStringLiteral("W1"), QStringLiteral("Проверьте дату."));
        l.Errors.Add(QStringLiteral("[C2].[Ещё.]"));
        QCOMPARE(l.Errors.Messages,
                 (QStringList{QStringLiteral("[DOCT].[C1].[Не указан СНИЛС.]"), QStringLiteral("[DOCT].[C2].[Ещё.]")}));
        QCOMPARE(l.Warnings.Messages, QStringList{QStringLiteral("[DOCT].[W1].[Проверьте дату.]")});
        QVERIFY(l.Errors.JoinMessages().contains(QStringLiteral("[DOCT].[C1]")));
    }
    void joinAndDuplicates()
    {
        TClassErrorItem i;
        i.AddAll({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(i.JoinMessages(), QStringLiteral("a\r\nb\r\nc"));
        QCOMPARE(i.JoinMessages(QStringLiteral("; ")), QStringLiteral("a; b; c"));
        TClassErrorItem d;
        d.AddAll(
            {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("ё"), QStringLiteral("Ё")});
        // Comparison ignores case, also for Cyrillic, and the first spelling stays in its place:
        // a, A, b, ё, Ё becomes a, b, ё.
        d.RemoveDuplicates();
        QCOMPARE(d.Messages, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ё")}));
        // The prefix is glued on as given, so its trailing dot is the caller's job.
        d.Add(QStringLiteral("x"), QStringLiteral("[P]."));
        QCOMPARE(d.Messages.last(), QStringLiteral("[P].x"));
    }
    void clearAndAssign()
    {
        TClassErrorList a, b;
        a.Separator = QStringLiteral("|");
        a.AddCoded(QStringLiteral("C1"), QStringLiteral("x"));
        b.Assign(a);
        QCOMPARE(b.Errors.Count(), 1);
        QCOMPARE(b.Separator, QStringLiteral("|"));
        // Clear also puts the separator back to CRLF, so a custom one must be set again
        // afterwards.
        b.Clear();
        QCOMPARE(b.Errors.Count(), 0);
        QCOMPARE(b.Separator, QStringLiteral("\r\n"));
    }
    void versionRecords()
    {
        TDerivedOne d;
        QCOMPARE(d.ClassName(), QStringLiteral("TDerivedOne"));
        QCOMPARE(d.Version(), QStringLiteral("2.0.0.1"));
        TClassBaseOne b;
        QCOMPARE(b.Version(), QStringLiteral("1.0.0.18"));
        QCOMPARE(b.VersionDate(), QStringLiteral("01.02.2011\\01.10.2014"));
        TVersionRecord r;
        // The registry is searched by the name given to SetVersion.
        QVERIFY(TVersionRegistry::Find(QStringLiteral("TDerivedOne"), r));
        QCOMPARE(r.Date, QStringLiteral("01.01.2020"));
        // Without override only empty fields are filled.
        d.SetVersion(QStringLiteral("TOther"), QStringLiteral("9"), false, QStringLiteral("dev"), QStringLiteral("x"));
        QCOMPARE(d.Version(), QStringLiteral("2.0.0.1"));
        QCOMPARE(d.Developer(), QStringLiteral("dev"));
    }
    void classErrorGoesThroughDialogs()
    {
        // Must exist before the call below: ShowClassError is static and gets no service, yet its
        // box is recorded here.
        TScriptedDialogService dialogs;
        TClassBaseOne::ShowClassError(QStringLiteral("Сбой."));
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Text, QStringLiteral("\r\nСбой."));
        QCOMPARE(dialogs.Boxes[0].Kind, mkError);
    }
};

QTEST_GUILESS_MAIN(TestErrors)
#include "tst_errors.moc"
