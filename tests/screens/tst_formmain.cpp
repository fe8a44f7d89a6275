// The main window: the environment checks at construction, the caption, the
// menu as the users know it, the commands' refusals, the information box and
// the remembered selection.
#include "ClassMainSettingsUnit.h"
#include "FbDatabaseUnit.h"
#include "FormFrameArrayUnit.h"
#include "FormMainUnit.h"
#include "FormSettingsUnit.h"
#include "FrameBaseEditUnit.h"
#include "MainHelpUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"
#include "TestDatabaseUnit.h"

#include "ClassLpuUnit.h"
#include "ClassSectorUnit.h"
#include "FormSectorAddrBaseUnit.h"
#include "FrameSelectLpuUnit.h"
#include "FrameSelectSectorUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// The window as a started program has it: the test executable's name fails
// the name check, which only the real program passes.
struct TStartedMain {
    // The checks run while W is constructed and leave a box in the scripted dialogs, so tests that
    // count boxes clear them afterwards. StartFailed is reset and RemindOnShow set before
    // SetDatabase, so that the window already has both when the database arrives.
    explicit TStartedMain(const QString& folder, TFbDatabase* db, bool remind = false) : W(folder)
    {
        W.Settings()->StartFailed = false;
        W.RemindOnShow = remind;
        W.SetDatabase(db);
    }
    TFormMain W;
};

const QString SectorA = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString SectorB = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
const QString SectorOther = QStringLiteral("{33333333-3333-3333-3333-333333333333}");

// Two institutions (a fund holder with two sectors, a clinic with one).
void FillFixture(TTestDatabase& db)
{
    // 901 has master 1 and 902 has master 0, which the export to the fund tells apart.
    db.Exec(QStringLiteral(
        "insert into lpu (npp, name, master, nppprev, nppprev2) values (901, 'Зареченская РБ', 1, 900, 27)"));
    db.Exec(QStringLiteral(
        "insert into lpu (npp, name, master, nppprev, nppprev2) values (902, 'Поликлиника', 0, 900, 27)"));
    // The values are pasted into the SQL text, so a name passed here must not contain a single
    // quote.
    const auto sector = [&db](const QString& guid, int lpu, int number, const char* name, int atp) {
        db.Exec(QStringLiteral("insert into ma_sector (guid, lpunpp, idsect, namesect, sectype_id, atp) values "
                               "('%1', %2, %3, '%4', 1, %5)")
                    .arg(guid)
                    .arg(lpu)
                    .arg(number)
                    .arg(QString::fromUtf8(name))
                    .arg(atp));
    };
    sector(SectorA, 901, 1, "Первый", 0);
    sector(SectorB, 901, 2, "Второй", 0);
    // Has the number 1 like SectorA but belongs to 902, so number and institution together tell
    // them apart.
    sector(SectorOther, 902, 1, "Чужой", 0);
}

// Runs the trigger; the first modal window it opens is recorded (class name
// and title) and closed.
QString ModalOpenedBy(const std::function<void()>& trigger)
{
    QString seen;
    QTimer timer;
    // The trigger does not return while a modal window is open, but the window's own event loop
    // still serves timers, so a poll every 20 ms can find it and close it.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Later windows are closed as well but not recorded. The result has the form
            // "TFormInfoView|title" and stays empty when no window was opened.
            if (seen.isEmpty())
                seen = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') + w->windowTitle();
            // reject ends a dialog as cancelled, so the operation behind it goes no further than
            // the user's "no".
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    timer.start();
    trigger();
    timer.stop();
    return seen;
}

// Acts on the next modal window once it is open; a window the action leaves
// open is closed, so a failing check never leaves the test waiting.
void WhenModal(const std::function<void(QWidget*)>& act)
{
    // On the heap, because this function returns before the window is opened. The timer frees
    // itself after its one use.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopped before the action runs: the action may enter an event loop of its own, and
        // another tick there would run it a second time. Deletion is deferred because this code
        // runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(w);
        // The window is looked at again after the action, so an action may close it but must not
        // delete it.
        if (w->isVisible())
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
    });
    timer->start();
}

QString ActionText(QAction* a)
{
    // Removes the mnemonic marks, so that the tests compare the text as the user reads it.
    QString t = a->text();
    return t.remove(QLatin1Char('&'));
}
} // namespace

// Each test that opens a window gives it a fresh temporary folder, so no remembered selection or
// setting passes from one test to another.
class TestFormMain : public QObject {
    Q_OBJECT
private slots:
    void checksAndCaption()
    {
        QTemporaryDir dir;
        // Must exist before the window, whose constructor already shows a box.
        TScriptedDialogService dialogs;
        // Built directly and not through TStartedMain, which would clear the very flag checked
        // here.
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
        // Each item is written as its text, a bar and its key, with nothing after the bar when it
        // has no key. Both the order and the separators count.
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
        // Collects the letters already taken. Two menus begin with О (Операции and Отчеты), so the
        // first letter alone would not do for both.
        QSet<QChar> mnemonics;
        for (int m = 0; m < menus.size(); ++m) {
            QCOMPARE(ActionText(menus[m]), expected[m].first);
            // Each menu opens with Alt and a letter of its own.
            const QKeySequence mnemonic = QKeySequence::mnemonic(menus[m]->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(expected[m].first));
            // The letter after the & mark is lower-cased, so the same letter in another case still
            // counts as a clash.
            const QChar letter = menus[m]->text().at(menus[m]->text().indexOf(QLatin1Char('&')) + 1).toLower();
            QVERIFY(!mnemonics.contains(letter));
            mnemonics.insert(letter);
            QStringList items;
            // Shortcuts are compared as text, so a changed key fails here just like a changed
            // caption.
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
        QCOMPARE(
            w.Label2->text(),
            QStringLiteral("Красным цветом выделены улицы\\н.п., имеющие пересечения адресов (не оптимизированные)"));
        // These keys belong to actions of the window itself, unlike F1, F10 and Alt+X, which are
        // menu shortcuts and are checked above.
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
        // The third argument is null, and the path line then ends right after its label, as
        // checked below.
        FillAboutLines(&log, db.Database(), nullptr);
        const QList<TLogLine> lines = log.Lines();
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0].Text, QStringLiteral("Версия: 1.9.0.6 от 06.09.2019."));
        QVERIFY(lines[1].Text.startsWith(QStringLiteral("Версия базы: ")));
        // Longer than the label alone, so a version was really read from the database.
        QVERIFY(lines[1].Text.size() > QStringLiteral("Версия базы: ").size());
        QVERIFY(lines[2].Text.startsWith(QStringLiteral("Версия сервера: ")));
        QVERIFY(lines[3].Text.startsWith(QStringLiteral("Разработчик: ")));
        QCOMPARE(lines[4].Text, QStringLiteral("Путь к приложению: "));
        QCOMPARE(lines[5].Color, clNavy);
        // The last line ends with the running executable's name, so renaming this test program
        // means changing this text.
        QVERIFY(lines[5].Text.endsWith(QStringLiteral("tst_formmain")));
        TMemoryProgressLog help;
        FillSectorHelp(&help);
        // A count of the help lines: adding or removing one in the help means changing this
        // number.
        QCOMPARE(help.Lines().size(), 20);
        QCOMPARE(help.Lines().first().Text, QStringLiteral("Последовательность работы с программой:"));
    }

    // Commands that need an institution say so and do nothing else.
    void refusalsWithoutSelection_data()
    {
        // Each row gives the menu item's name, the exact text and the kind of box. The kind is
        // passed as int, a type that a QTest column accepts without registration.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("appl") << "NOperAppl"
                              << "Необходимо выбрать ЛПУ!" << int(mkWarning);
        QTest::newRow("sectors") << "NOperSector"
                                 << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("doctors") << "NOperDoctor"
                                 << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("depts") << "NOperDept"
                               << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("export1") << "NOperUpLoad1"
                                 << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("export2") << "NOperUpLoad2"
                                 << "Не выбрано ЛПУ!" << int(mkWarning);
        QTest::newRow("merge") << "NOperLoad"
                               << "Не выбрано ЛПУ!" << int(mkWarning);
        // The reports answer with an error and a text of their own, where the other items give a
        // warning.
        QTest::newRow("report1") << "NReport1"
                                 << "Не выбрано ЛПУ для отчета!!!" << int(mkError);
        QTest::newRow("report2") << "NReport2"
                                 << "Не выбрано ЛПУ для отчета!!!" << int(mkError);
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
        // Removes the box of the window's construction, so that exactly one box below means one
        // answer from the command.
        dialogs.Boxes.clear();
        m.W.MenuAction(item)->trigger();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Text, text);
        QCOMPARE(int(dialogs.Boxes[0].Kind), kind);
    }

    // A restart shows the institution, the sector and the tab of the last
    // close; a remembered sector of another institution is not shown.
    void restartRestoresSelection()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        FillFixture(db);
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        {
            TStartedMain m(dir.path(), db.Database());
            // In a fresh folder no institution is remembered, which reads as 0.
            QCOMPARE(m.W.LpuNpp(), 0);
            QVERIFY(m.W.FrLpu->SetKey(901));
            // The sector is set after its institution, since the two have to belong together.
            // SectorB is not the first sector of 901, so a fallback to the first one would be
            // noticed.
            QVERIFY(m.W.FrSector->SetKey(SectorB));
            m.W.PCMain->setCurrentIndex(2);
        }
        {
            // The same folder with a new window: whatever it shows must have been stored by the
            // time the block above ended.
            TStartedMain m(dir.path(), db.Database());
            QCOMPARE(m.W.LpuNpp(), 901);
            QCOMPARE(m.W.SectorGuid(), SectorB);
            QCOMPARE(m.W.PCMain->currentIndex(), 2);
            QVERIFY(m.W.FrSector->EditFrame->text().contains(QStringLiteral("Второй")));
            // The views work on the window's own objects.
            for (int i = 0; i < 3; ++i) {
                QVERIFY(m.W.View(i));
                QCOMPARE(m.W.View(i)->Sector(), m.W.Sector());
                QCOMPARE(m.W.View(i)->Institution(), m.W.Lpu());
            }
        }
        // The settings file now names a sector of another institution.
        TClassMainSettings settings(dir.path());
        // Written while no window is alive, since a window stores its own selection in the same
        // file when it ends.
        settings.SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.Sector"), SectorOther);
        {
            TStartedMain m(dir.path(), db.Database());
            QCOMPARE(m.W.LpuNpp(), 901);
            // The institution survives but the foreign sector is dropped, and the empty sector
            // object still belongs to 901.
            QVERIFY(m.W.SectorGuid().isEmpty());
            QVERIFY(m.W.FrSector->EditFrame->text().isEmpty());
            QCOMPARE(m.W.Sector()->Institution()->NppAsInteger(), 901);
        }
        // A newly opened settings object shows that the file no longer holds the foreign sector
        // after that window has ended.
        QCOMPARE(
            TClassMainSettings(dir.path()).GetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.Sector")),
            QString());
    }

    // The address keys: "show all" locks add, change, delete and the sector
    // choice with the window's words; change only on the houses tab.
    void keysWithShowAll()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        FillFixture(db);
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TStartedMain m(dir.path(), db.Database());
        QVERIFY(m.W.FrLpu->SetKey(901));
        // Both an institution and a sector are chosen, so the refusals below can only come from
        // the "show all" option.
        QVERIFY(m.W.FrSector->SetKey(SectorA));
        // F12 works as a switch: this press turns the option on, and the second one further down
        // turns it off. The check box and the view have to follow both times.
        m.W.ActionSectorF12->trigger();
        QVERIFY(m.W.CBShowAll->isChecked());
        QVERIFY(m.W.View(0)->ShowAllSectors());
        dialogs.Boxes.clear();
        // Pressed as keys on the shown window: the views' own F2/F3/F4, now in
        // this window, must not make the window's keys ambiguous.
        m.W.show();
        // Key presses reach shortcuts only in an active window, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&m.W));
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
            QTest::keyClick(&m.W, key);
        // One box for each of the three keys. Qt does not trigger an action whose shortcut is
        // ambiguous, so a clash would lower the count.
        QCOMPARE(dialogs.Boxes.size(), 3);
        for (const TRecordedBox& b : dialogs.Boxes)
            QCOMPARE(b.Text,
                     QStringLiteral(
                         "Для выполнения данной операции\r\nнеобходимо убрать опцию:\r\n\"Показать все участки\""));
        dialogs.Boxes.clear();
        // Choosing a sector is refused too, but with a shorter text than the address keys give.
        m.W.ActionSectorF11->trigger();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Text, QStringLiteral("Снимите опцию \"Показать все участки\""));
        // F6, F7, F8 still work: F7 runs the active view's query.
        dialogs.Boxes.clear();
        m.W.ActionF7->trigger();
        QVERIFY(dialogs.Boxes.isEmpty());
        m.W.ActionSectorF12->trigger();
        QVERIFY(!m.W.CBShowAll->isChecked());
        QVERIFY(!m.W.View(0)->ShowAllSectors());
        // F4 on the streets tab does nothing at all.
        m.W.PCMain->setCurrentIndex(1);
        dialogs.Boxes.clear();
        // Run through ModalOpenedBy so that a window opened by mistake is closed and reported
        // instead of blocking the test.
        const QString opened = ModalOpenedBy([&] { m.W.ActionF4->trigger(); });
        QVERIFY(opened.isEmpty());
        QVERIFY(dialogs.Boxes.isEmpty());
        // Without a sector: the window says which part is missing.
        m.W.FrSector->Clear();
        m.W.PCMain->setCurrentIndex(0);
        m.W.ActionF2->trigger();
        QCOMPARE(dialogs.Boxes.last().Text, QStringLiteral("Необходимо выбрать участок!"));
    }

    // Every menu item reaches its operation: a window opens, or the
    // operation's own first word is said.
    void itemsReachTheirOperations_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected"); // "window:<class>" or "box:<text start>"
        // Expected texts are prefixes: a class name alone accepts any title. The @ in some items
        // is followed by the institution to choose, and without it 901 is used.
        QTest::newRow("sectors") << "NOperSector"
                                 << "window:TFormSectorReestr";
        QTest::newRow("doctors") << "NOperDoctor"
                                 << "window:TFormMADoctor";
        QTest::newRow("depts") << "NOperDept"
                               << "window:TFormMADept";
        QTest::newRow("merge") << "NOperLoad"
                               << "window:TFormSectUnion";
        QTest::newRow("applications") << "NOperAppl"
                                      << "window:TFormMAAppl";
        QTest::newRow("report of the institution") << "NReport2"
                                                   << "window:TFormReportRList";
        // 901 is chosen but no sector is, so the report of a sector stops at its second condition.
        QTest::newRow("report of a sector without one") << "NReport1"
                                                        << "box:Не выбран участок для отчета!!!";
        QTest::newRow("help on applications") << "NHelpAttach"
                                              << "window:TFormInfoView";
        QTest::newRow("settings") << "NServiceSettings"
                                  << "window:TFormFrameArray";
        // The title is added after the bar because several items open TFormInfoView and the class
        // alone would not tell them apart.
        QTest::newRow("help") << "NHelpSector"
                              << "window:TFormInfoView|Справка по участкам";
        QTest::newRow("about") << "NHelpAbout"
                               << "window:TFormInfoView|Программа \"Зантрел\"";
        // The clean-up asks first, and the default answer of Cancel keeps it from running.
        QTest::newRow("clean-up") << "NServiceClear"
                                  << "box:Будет выполнена оптимизация участков для ЛПУ:";
        QTest::newRow("remote") << "NHelpRemote"
                                << "box:Не обнаружен файл :\r\n";
        // 902 has master 0, so the export to the fund refuses it.
        QTest::newRow("export to the fund, not a fund holder")
            << "NOperUpLoad2@902"
            << "box:Можно отгружать участки только для ЛПУ-фондодержателей!";
        // 903 has master 1 but no sectors, so it reaches the answer about missing data.
        QTest::newRow("export of a clinic without sectors") << "NOperUpLoad1@903"
                                                            << "box:Нет данных для отгрузки!";
        QTest::newRow("applications without sectors") << "NOperAppl@903"
                                                      << "box:Не обнаружено ни одного участка для ЛПУ!";
    }
    void itemsReachTheirOperations()
    {
        QFETCH(QString, item);
        QFETCH(QString, expected);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        FillFixture(db);
        // Added for this test alone: an institution that gets no ma_sector rows.
        db.Exec(QStringLiteral(
            "insert into lpu (npp, name, master, nppprev, nppprev2) values (903, 'Пустая', 1, 900, 27)"));
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        dialogs.DefaultAnswer = mbCancel;
        TStartedMain m(dir.path(), db.Database());
        int lpu = 901;
        // "NOperUpLoad2@902" becomes institution 902 and item NOperUpLoad2. The number is taken
        // first because the next line overwrites the string it is read from.
        if (item.contains(QLatin1Char('@'))) {
            lpu = item.section(QLatin1Char('@'), 1).toInt();
            item = item.section(QLatin1Char('@'), 0, 0);
        }
        QVERIFY(m.W.FrLpu->SetKey(lpu));
        dialogs.Boxes.clear();
        // The trigger runs under the poll, so a window is recorded and closed at once, while a box
        // is answered by the script and kept in Boxes.
        const QString opened = ModalOpenedBy([&] { m.W.MenuAction(item)->trigger(); });
        if (expected.startsWith(QLatin1String("window:"))) {
            // mid(7) cuts off "window:" and mid(4) below cuts off "box:". On a mismatch the
            // message shows both the window and the boxes that came instead.
            QVERIFY2(opened.startsWith(expected.mid(7)),
                     qPrintable(opened + QStringLiteral(" / ") + dialogs.AllText()));
        } else {
            QVERIFY2(!dialogs.Boxes.isEmpty(), qPrintable(opened));
            // Compares the first box, so later boxes of the same operation do not matter.
            QVERIFY2(dialogs.Boxes.first().Text.startsWith(expected.mid(4)), qPrintable(dialogs.AllText()));
        }
    }

    void backUpDaysText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        // The sign is dropped, so -30 means 30 days. Empty text gives the default of 45, while 0
        // is kept, because it switches the reminder off.
        QTest::newRow("negative") << "-30" << 30;
        QTest::newRow("empty") << "" << 45;
        QTest::newRow("off") << "0" << 0;
        QTest::newRow("plain") << "60" << 60;
    }
    void backUpDaysText()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QCOMPARE(BackUpDaysFromText(typed), stored);
    }

    // "Настройки": what is typed is stored at once and read by the program
    // without a restart.
    void settingsDialogStores()
    {
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TClassMainSettings settings(dir.path());
        // Registered before ShowSettingsDialog, which blocks until the dialog closes. A failing
        // QVERIFY leaves just this handler, and WhenModal then rejects the dialog, so the test
        // still ends.
        WhenModal([](QWidget* w) {
            auto* dlg = qobject_cast<TFormFrameArray*>(w);
            QVERIFY(dlg);
            const auto frames = dlg->FrArray->Frames();
            QCOMPARE(frames.size(), 5);
            // With nothing stored yet the period field shows the default 45. Frame 0 is the period
            // and frame 1 the region code.
            QCOMPARE(qobject_cast<TFrameBaseEdit*>(frames[0])->GetText(), QStringLiteral("45"));
            qobject_cast<TFrameBaseEdit*>(frames[0])->SetText(QStringLiteral("-30"));
            qobject_cast<TFrameBaseEdit*>(frames[1])->SetText(QStringLiteral("60"));
            dlg->BBOK->click();
        });
        QVERIFY(ShowSettingsDialog(nullptr, &settings));
        // The typed -30 went through the same conversion as in backUpDaysText before it was
        // stored.
        QCOMPARE(settings.GetParam(QStringLiteral("BackUpDays")), QStringLiteral("30"));
        QCOMPARE(settings.HomeRegion(), QStringLiteral("60"));
        // A second settings object on the same folder reads 60, so the value is in the file and
        // not just in memory.
        QCOMPARE(TClassMainSettings(dir.path()).HomeRegion(), QStringLiteral("60"));
        // A region code of one digit is refused and the dialog comes back.
        WhenModal([&dialogs](QWidget* w) {
            auto* dlg = qobject_cast<TFormFrameArray*>(w);
            QVERIFY(dlg);
            qobject_cast<TFrameBaseEdit*>(dlg->FrArray->Frames()[1])->SetText(QStringLiteral("6"));
            dlg->BBOK->click();
            // This handler is set after the refused click, to meet the dialog that comes back. It
            // only checks and leaves the window open, so WhenModal rejects it and
            // ShowSettingsDialog returns false.
            WhenModal([&dialogs](QWidget* again) {
                QCOMPARE(dialogs.Boxes.size(), 1);
                QVERIFY(qobject_cast<TFormFrameArray*>(again));
            });
        });
        QVERIFY(!ShowSettingsDialog(nullptr, &settings));
        // value(0) gives an empty box when the list is empty, so the comparison fails normally
        // instead of stopping the program.
        QCOMPARE(dialogs.Boxes.value(0).Text, QStringLiteral("Код региона должен состоять из двух цифр!"));
        // The refused 6 must not replace the stored code.
        QCOMPARE(settings.HomeRegion(), QStringLiteral("60"));
    }

    // The backup reminder asks once the window is shown, when the last
    // backup is older than the period; "Отмена" changes nothing.
    void backupReminderOnShow()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        {
            // The block ends this settings object before the window opens its own on the same
            // folder.
            TClassMainSettings settings(dir.path());
            // Counted from the real current date, since the window is not given one here. No
            // period is stored, so 46 days is one more than the default 45.
            settings.SetParam(QStringLiteral("BackUpLast"),
                              QDate::currentDate().addDays(-46).toString(QStringLiteral("dd.MM.yyyy")));
        }
        dialogs.Answers = {mbCancel};
        // The third argument turns the reminder on; the other tests leave it off, so that its
        // question does not disturb their box counts.
        TStartedMain m(dir.path(), db.Database(), true);
        dialogs.Boxes.clear();
        // The question comes from the event loop after the clear above, not from the constructor,
        // so QTRY keeps processing events until it appears.
        QTRY_COMPARE(dialogs.Boxes.size(), 1);
        QVERIFY(dialogs.Boxes[0].Text.startsWith(QStringLiteral("Обнаружено, что с момента последнего")));
        // After the refusal the window must be usable again.
        QVERIFY(m.W.isEnabled());
    }

    void lpuListOnEmptyDatabase()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir dir;
        TScriptedDialogService dialogs;
        TStartedMain m(dir.path(), db.Database());
        dialogs.Boxes.clear();
        // The database holds no sectors or applications, so the button has nothing to list and
        // answers with a box instead of a window, which would block the click.
        m.W.SBLpuExist->click();
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Text,
                 QStringLiteral("Не обнаружено ни одного введенного участка\r\nили заявления ни для одного ЛПУ"));
    }
};

QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
