// The main window: the environment checks at construction, the caption, the
// menu as the users know it, the commands' refusals, the information box and
// the remembered selection.
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "FormMainUnit.h"
#include "MainHelpUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// The window as a started program has it: the test executable's name fails
// the name check, which only the real program passes.
struct TStartedMain {
    explicit TStartedMain(const QString& folder, TFbDatabase* db) : W(folder)
    {
        W.Settings()->StartFailed = false;
        W.SetDatabase(db);
    }
    TFormMain W;
};

QString ActionText(QAction* a)
{
    QString t = a->text();
    return t.remove(QLatin1Char('&'));
}
} // namespace

class TestFormMain : public QObject {
    Q_OBJECT
private slots:
    void checksAndCaption()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TFormMain w(dir.path());
        QCOMPARE(w.windowTitle(), QStringLiteral("Зантрел. v1.9.0.6 от 06.09.2019 [Zantrel]"));
        // This test's executable is not named "zantrel": the name check refuses it.
        QVERIFY(w.Settings()->StartFailed);
        QCOMPARE(dialogs.Boxes.size(), 1);
        QVERIFY(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Обнаружено расхождение в именах! ")));
        QCOMPARE(dialogs.Boxes[0].Kind, mkError);
    }

    // The menu bar, read back as the user sees it: menus in order, items in
    // order with "-" for a separator, and the item's key.
    void menuLayout()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TFormMain w(dir.path());
        const QList<QPair<QString, QStringList>> expected = {
            {QStringLiteral("Файл"), {QStringLiteral("Выход|Alt+X")}},
            {QStringLiteral("Операции"),
             {QStringLiteral("Подача заявок о прикреплении по справкам|F10"), QStringLiteral("-"),
              QStringLiteral("Реестр участков|"), QStringLiteral("Реестр врачей|"),
              QStringLiteral("Реестр подразделений ЛПУ|"), QStringLiteral("-"),
              QStringLiteral("Отгрузить участки в файл для слияния (не в ФОМС!)|"),
              QStringLiteral("Загрузить данные по участкам из файла слияния|"), QStringLiteral("-"),
              QStringLiteral("В ФОМС: Выгрузить только обновления по врачам\\подр-ям|"),
              QStringLiteral("В ФОМС: Выгрузить для отправки ВСЕ данные по участкам|")}},
            {QStringLiteral("Сервис"),
             {QStringLiteral("Загрузка справочников|"), QStringLiteral("Выполнить резервирование БД|"),
              QStringLiteral("-"), QStringLiteral("Очистка \"мусорных\" записей|"), QStringLiteral("-"),
              QStringLiteral("Настройки|")}},
            {QStringLiteral("Отчеты"),
             {QStringLiteral("Список адресов на участке|"), QStringLiteral("Список неоптимизированных адресов|")}},
            {QStringLiteral("Помощь"),
             {QStringLiteral("Справка по участкам|F1"), QStringLiteral("Справка по заявлениям|"),
              QStringLiteral("Удаленное управление|"), QStringLiteral("О программе|")}},
        };
        const QList<QAction*> menus = w.MainMenu1->actions();
        QCOMPARE(menus.size(), expected.size());
        QSet<QChar> mnemonics;
        for (int m = 0; m < menus.size(); ++m) {
            QCOMPARE(ActionText(menus[m]), expected[m].first);
            // Each menu opens with Alt and a letter of its own.
            const QKeySequence mnemonic = QKeySequence::mnemonic(menus[m]->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(expected[m].first));
            const QChar letter = menus[m]->text().at(menus[m]->text().indexOf(QLatin1Char('&')) + 1).toLower();
            QVERIFY(!mnemonics.contains(letter));
            mnemonics.insert(letter);
            QStringList items;
            for (QAction* a : menus[m]->menu()->actions())
                items << (a->isSeparator() ? QStringLiteral("-")
                                           : ActionText(a) + QLatin1Char('|') + a->shortcut().toString());
            QCOMPARE(items, expected[m].second);
        }
        // Tags of the exports and reports.
        QCOMPARE(w.MenuAction(QStringLiteral("NOperUpLoad1"))->data().toInt(), 1);
        QCOMPARE(w.MenuAction(QStringLiteral("NOperUpLoad2"))->data().toInt(), 2);
        QCOMPARE(w.MenuAction(QStringLiteral("NOperUpLoad3"))->data().toInt(), 3);
        QCOMPARE(w.MenuAction(QStringLiteral("NReport1"))->data().toInt(), 1);
        QCOMPARE(w.MenuAction(QStringLiteral("NReport2"))->data().toInt(), 2);
        // The window's own parts.
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("BBClose"))->text(), QStringLiteral("Закрыть (Alt+x)"));
        QCOMPARE(w.CBShowAll->text(), QStringLiteral("Показать все участки (F12)"));
        QCOMPARE(w.PCMain->count(), 3);
        QCOMPARE(w.PCMain->tabText(0), QStringLiteral("Все адреса"));
        QCOMPARE(w.PCMain->tabText(1), QStringLiteral("Улицы"));
        QCOMPARE(w.PCMain->tabText(2), QStringLiteral("Поселки"));
        QCOMPARE(w.Label1->text(),
                 QStringLiteral("Зеленым подсвечены улицы\\населенные пункты, целиком входящие в состав участка."));
        QCOMPARE(w.Label2->text(),
                 QStringLiteral("Красным цветом выделены улицы\\н.п., имеющие пересечения адресов (не оптимизированные)"));
        for (const char* key : {"F2", "F3", "F4", "F6", "F7", "F8", "F11", "F12"}) {
            bool found = false;
            for (QAction* a : w.actions())
                found = found || a->shortcut() == QKeySequence(QString::fromLatin1(key));
            QVERIFY2(found, key);
        }
    }

    void aboutLines()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TMemoryProgressLog log;
        FillAboutLines(&log, db.Database(), nullptr);
        const QList<TLogLine> lines = log.Lines();
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0].Text, QStringLiteral("Версия: 1.9.0.6 от 06.09.2019."));
        QVERIFY(lines[1].Text.startsWith(QStringLiteral("Версия базы: ")));
        QVERIFY(lines[1].Text.size() > QStringLiteral("Версия базы: ").size());
        QVERIFY(lines[2].Text.startsWith(QStringLiteral("Версия сервера: ")));
        QVERIFY(lines[3].Text.startsWith(QStringLiteral("Разработчик: ")));
        QCOMPARE(lines[4].Text, QStringLiteral("Путь к приложению: "));
        QCOMPARE(lines[5].Color, clNavy);
        QVERIFY(lines[5].Text.endsWith(QStringLiteral("tst_formmain")));
        TMemoryProgressLog help;
        FillSectorHelp(&help);
        QCOMPARE(help.Lines().size(), 20);
        QCOMPARE(help.Lines().first().Text, QStringLiteral("Последовательность работы с программой:"));
    }

    // Commands that need an institution say so and do nothing else.
    void refusalsWithoutSelection_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("appl") << "NOperAppl" << "Необходимо выбрать ЛПУ!" << int(mkWarning);
        QTest::newRow("sectors") << "NOperSector" << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("doctors") << "NOperDoctor" << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("depts") << "NOperDept" << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("export1") << "NOperUpLoad1" << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("export2") << "NOperUpLoad2" << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("merge") << "NOperLoad" << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("report1") << "NReport1" << "Не выбрано ЛПУ для отчета!!!" << int(mkError);
        QTest::newRow("report2") << "NReport2" << "Не выбрано ЛПУ для отчета!!!" << int(mkError);
    }
    void refusalsWithoutSelection()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(int, kind);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TStartedMain m(dir.path(), db.Database());
        dialogs.Boxes.clear();
        m.W.MenuAction(item)->trigger();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Text, text);
        QCOMPARE(int(dialogs.Boxes[0].Kind), kind);
    }

    void lpuListOnEmptyDatabase()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TStartedMain m(dir.path(), db.Database());
        dialogs.Boxes.clear();
        m.W.SBLpuExist->click();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Text,
                 QStringLiteral("Не обнаружено ни одного введенного участка\r\nили заявления ни для одного ЛПУ"));
    }
};

QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
