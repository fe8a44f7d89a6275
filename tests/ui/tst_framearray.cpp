// The parameter dialog assembled from frames (creation, names, order,
// binding of the caller's references, fitting, the loop that shows it again
// until the caller accepts the values) and the path frame (kinds, folder,
// file and folder choices, the replace question that never deletes the file).
#include "FormFrameArrayUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseEditUnit.h"
#include "FramePathUnit.h"
#include "ScriptedServicesUnit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// False when the file cannot be opened or is written only in part. The file is closed when f goes
// out of scope, so a test can read it right after the call.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so comparing with a text that is not empty also
    // proves that the file still exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the action on the dialog every time it is shown modally.
class TPresser : public QObject {
public:
    // A modal dialog blocks the caller in its own event loop, so input has to come from a timer
    // started before the dialog is shown. The dialog is not owned and must outlive this object;
    // the tests declare it first.
    TPresser(QWidget* dialog, std::function<void()> action) : FDialog(dialog), FAction(std::move(action))
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            // The action runs only while the dialog is the topmost modal window, so another modal
            // box on top of it gets no keys. FBusy keeps the timer from starting the action again
            // if the action itself processes events.
            if (FDialog->isVisible() && QApplication::activeModalWidget() == FDialog && !FBusy) {
                FBusy = true;
                // Counted before the action runs, so the press that closes the dialog is included.
                ++Presses;
                FAction();
                FBusy = false;
            }
        });
        FTimer.start();
    }
    int Presses = 0;

private:
    QWidget* FDialog;
    std::function<void()> FAction;
    QTimer FTimer;
    bool FBusy = false;
};
} // namespace

// The tests share only the scripted dialog service: Files and Answers hold the choices to give,
// Boxes the messages that were shown. Dialogs and frames are local to each test.
class TestFrameArray : public QObject {
    Q_OBJECT

private:
    TScriptedDialogService* FDialogs = nullptr;

private slots:
    void initTestCase() { FDialogs = new TScriptedDialogService; }
    void cleanupTestCase() { delete FDialogs; }
    void init()
    {
        FDialogs->Boxes.clear();
        // Unused answers and files are dropped too; otherwise a choice left by one test would be
        // given to the next.
        FDialogs->Answers.clear();
        FDialogs->Files.clear();
    }

    // ---- the frame array

    void createAndLink()
    {
        TFormFrameArray dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Выбор параметров"));
        QCOMPARE(dlg.BBOK->text(), QStringLiteral("OK (F9)"));
        QCOMPARE(dlg.BBCancel->text(), QStringLiteral("Закрыть (Esc)"));
        QCOMPARE(dlg.LabelInfo->text(), QStringLiteral("Информация"));
        QVERIFY(dlg.PanelInfo->isHidden());

        TFrameBaseEdit* name = nullptr;
        TFrameBaseCombo* kind = nullptr;
        TFrameDialog* path = nullptr;
        // The classes of the frames follow from the types of the pointers, and the order of the
        // arguments is the order of creation. Each pointer is filled with its new frame.
        QVERIFY(dlg.FrArray->CreateAndLink(&name, &kind, &path));
        QVERIFY(FDialogs->Boxes.isEmpty());
        QCOMPARE(dlg.FrArray->FrameCount(), 3);
        QCOMPARE(dlg.FrArray->Frame(0), name);
        QCOMPARE(dlg.FrArray->Frame(2), path);
        // The name is the class name without its leading T, followed by the index in the array:
        // TFrameBaseEdit at index 0 becomes FrameBaseEdit0.
        QCOMPARE(name->objectName(), QStringLiteral("FrameBaseEdit0"));
        QCOMPARE(kind->objectName(), QStringLiteral("FrameBaseCombo1"));
        QCOMPARE(path->objectName(), QStringLiteral("FrameDialog2"));
        QCOMPARE(path->parent(), dlg.FrArray);

        // Fitted: the bottom strip and the three frames.
        QCOMPARE(dlg.height(), TFormFrameArray::BottomHeight + 3 * TFrameBaseLabel::FrameHeight);
        // The positions of the frames are compared only after the window is shown, when the layout
        // has placed them.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(name->geometry().top() < kind->geometry().top());
        QVERIFY(kind->geometry().top() < path->geometry().top());
        QCOMPARE(name->geometry().top(), 0);

        // Only the visible frames, when asked; the information strip adds its height.
        kind->hide();
        dlg.CountVisibleOnly = true;
        // The new setting is followed by an explicit fit; with kind hidden two frames are counted
        // instead of three.
        dlg.AutoFit();
        QCOMPARE(dlg.height(), TFormFrameArray::BottomHeight + 2 * TFrameBaseLabel::FrameHeight);
        dlg.SetInfoText(QStringLiteral("Укажите параметры отчета"));
        dlg.SetInfoVisible(true);
        QVERIFY(!dlg.PanelInfo->isHidden());
        QVERIFY(dlg.height() > TFormFrameArray::BottomHeight + 2 * TFrameBaseLabel::FrameHeight + 10);
    }

    void linkErrors()
    {
        TFormFrameArray dlg;
        dlg.FrArray->CreateFrames<TFrameBaseEdit>();
        TFrameBaseEdit* a = nullptr;
        TFrameBaseEdit* b = nullptr;
        // Two references but only one frame: linking fails, returns false and reports it in one
        // box.
        QVERIFY(!dlg.FrArray->LinkFrames(&a, &b));
        QCOMPARE(FDialogs->Boxes.size(), 1);
        QCOMPARE(FDialogs->Boxes.first().Text,
                 QStringLiteral("Ошибка привязки переменных!\r\nTFrameBaseFrameArray.LinkFrames"));
        // A null reference is skipped.
        FDialogs->Boxes.clear();
        // The cast gives the null a type, from which the expected frame class is taken. Skipping
        // it is no error, so the call succeeds.
        QVERIFY(dlg.FrArray->LinkFrames(static_cast<TFrameBaseEdit**>(nullptr)));
        QVERIFY(dlg.FrArray->LinkFrames(&a));
        QCOMPARE(a, dlg.FrArray->Frame(0));
        // A reference of another class is an error too.
        TFrameDialog* p = nullptr;
        QVERIFY(!dlg.FrArray->LinkFrames(&p));
        // On a class mismatch the reference stays null, so the caller never holds a pointer of the
        // wrong type.
        QCOMPARE(p, nullptr);
        QCOMPARE(FDialogs->Boxes.size(), 1);
    }

    // ---- the dialog pattern: shown again until the values are accepted

    void loopUntilAccepted()
    {
        TFormFrameArray dlg;
        TFrameBaseEdit* name = nullptr;
        QVERIFY(dlg.FrArray->CreateAndLink(&name));
        int attempts = 0;
        QStringList seen;
        // The presser must exist before ShowModalValidated, which does not return until the dialog
        // is finished.
        TPresser presser(&dlg, [&] {
            // The user types a value and presses F9; the first one is refused.
            name->SetText(attempts == 0 ? QString() : QStringLiteral("Участок 1"));
            QTest::keyClick(&dlg, Qt::Key_F9);
        });
        // The function is called after each confirmation: false shows the dialog again, true ends
        // the loop. Here the first press leaves the name empty and is refused, the second brings
        // "Участок 1", so attempts and presses both end at 2.
        const int r = dlg.ShowModalValidated([&] {
            ++attempts;
            seen << name->GetText();
            if (name->GetText().isEmpty()) {
                // The scripted service records this message, which accounts for the single box
                // counted below.
                TClassCFDialog::ShowError(QStringLiteral("Не указано название"));
                return false;
            }
            return true;
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(attempts, 2);
        QCOMPARE(presser.Presses, 2);
        QCOMPARE(seen, (QStringList{QString(), QStringLiteral("Участок 1")}));
        QCOMPARE(FDialogs->Boxes.size(), 1);
        QVERIFY(!dlg.isVisible());
    }

    void loopCancelled()
    {
        TFormFrameArray dlg;
        TFrameBaseEdit* name = nullptr;
        QVERIFY(dlg.FrArray->CreateAndLink(&name));
        int attempts = 0;
        bool esc = false;
        // The first press confirms and is refused; the dialog comes back and the second press
        // cancels it.
        TPresser presser(&dlg, [&] {
            if (!esc) {
                esc = true;
                QTest::keyClick(&dlg, Qt::Key_F9); // refused below
            } else {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            }
        });
        const int r = dlg.ShowModalValidated([&] {
            ++attempts;
            return false;
        });
        QCOMPARE(r, int(QDialog::Rejected));
        // Cancelling ends the loop without asking the function: two presses, but only one attempt.
        QCOMPARE(attempts, 1);
        QCOMPARE(presser.Presses, 2);

        // The cancel button closes too.
        TPresser button(&dlg, [&] { dlg.BBCancel->click(); });
        // This function would accept any values, so Rejected can come only from a close that
        // cancels.
        QCOMPARE(dlg.ShowModalValidated([] { return true; }), int(QDialog::Rejected));
    }

    // ---- the path frame

    void pathDefaults()
    {
        TFrameDialog f;
        QCOMPARE(f.LabelCaption(), QStringLiteral("Путь:"));
        QCOMPARE(f.Kind(), QStringLiteral("FILEOPEN"));
        QCOMPARE(f.Kinds(), (QStringList{"FILEOPEN", "FILESAVE", "DIROPEN"}));
        // By default the path is chosen, not typed: the edit is read-only while the selection is
        // available.
        QVERIFY(!f.Editable());
        QVERIFY(f.EditFrame->isReadOnly());
        QVERIFY(!f.AcceptTyping());
        QVERIFY(f.Selectable());
        QVERIFY(!f.Clearable());
        QVERIFY(f.TrimOnExit());
        QCOMPARE(f.Version(), QStringLiteral("1.0.0.5"));

        // The kind is trimmed and compared without regard to case; an unknown one is ignored and
        // the last valid kind stays.
        f.SetKind(QStringLiteral("  filesave "));
        QCOMPARE(f.Kind(), QStringLiteral("FILESAVE"));
        f.SetKind(QStringLiteral("nothing"));
        QCOMPARE(f.Kind(), QStringLiteral("FILESAVE"));

        f.SetPath(QStringLiteral("  /tmp/a/b.xlsx  "));
        QCOMPARE(f.Path(), QStringLiteral("/tmp/a/b.xlsx"));
        // For the file kinds the folder is the path without its last part, worked out from the
        // text alone, so nothing has to exist on disk.
        QCOMPARE(f.Folder(), QStringLiteral("/tmp/a"));
        QCOMPARE(f.EditFrame->text(), QStringLiteral("/tmp/a/b.xlsx"));
        QCOMPARE(f.EditFrame->toolTip(), QStringLiteral("/tmp/a/b.xlsx"));
        f.SetKind(QStringLiteral("DIROPEN"));
        f.SetPath(QStringLiteral("/tmp/a"));
        // With DIROPEN the path is itself the folder, so /tmp/a stays /tmp/a and is not cut to
        // /tmp.
        QCOMPARE(f.Folder(), QStringLiteral("/tmp/a"));
        f.Clear();
        QCOMPARE(f.Path(), QString());
        QCOMPARE(f.Folder(), QString());
        QCOMPARE(f.EditFrame->text(), QString());
    }

    void fileOpen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Отчет.xlsx"));
        QVERIFY(WriteFile(file, "x"));
        TFrameDialog f;
        // The next selection dialog will return this file as the user's choice.
        FDialogs->Files = {file};
        QVERIFY(!f.SelectFromDirectory()); // always false
        QCOMPARE(f.Path(), file);
        QCOMPARE(f.Folder(), dir.path());
        // A file that does not exist is not taken.
        FDialogs->Files = {dir.filePath(QStringLiteral("нет.xlsx"))};
        f.SelectFromDirectory();
        QCOMPARE(f.Path(), file);
        // Cancel keeps the path.
        f.SelectFromDirectory();
        // The previous selection used up the scripted list, and an empty list acts as Cancel.
        QCOMPARE(f.Path(), file);
        // Enter in the edit opens the choice.
        FDialogs->Files = {file};
        // The path is emptied first, so that the choice made by Enter can be seen. Enter works
        // although the edit is read-only.
        f.SetPath(QString());
        QTest::keyClick(f.EditFrame, Qt::Key_Return);
        QCOMPARE(f.Path(), file);
    }

    void fileSaveReplace_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("cancel keeps the old path") << int(mbCancel) << false;
        QTest::newRow("ok takes the file") << int(mbOK) << true;
    }

    void fileSaveReplace()
    {
        QFETCH(int, answer);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        // Only a path; this file is never created. Its name shows whether the old value was kept.
        const QString previous = dir.filePath(QStringLiteral("old.xlsx"));
        const QString existing = dir.filePath(QStringLiteral("Список.xlsx"));
        QVERIFY(WriteFile(existing, "the old report"));
        TFrameDialog f;
        f.SetKind(QStringLiteral("FILESAVE"));
        f.SetPath(previous);
        FDialogs->Files = {existing};
        // The question finds its answer here: OK takes the chosen path, Cancel leaves the previous
        // one.
        FDialogs->Answers = {answer};
        QVERIFY(!f.SelectFromDirectory());
        QCOMPARE(FDialogs->Boxes.size(), 1);
        const TRecordedBox box = FDialogs->Boxes.first();
        QCOMPARE(box.Text, QStringLiteral("Файл уже существует, заменить?"));
        QCOMPARE(box.Caption, QStringLiteral("Замена файла"));
        QCOMPARE(box.Buttons, int(mbOK | mbCancel));
        QCOMPARE(f.Path(), taken ? existing : previous);
        // Either way the existing file is still there, untouched: it is
        // replaced only when its successor has been written.
        QCOMPARE(ReadFile(existing), QByteArray("the old report"));
    }

    void fileSaveNew()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("new.xlsx"));
        TFrameDialog f;
        f.SetKind(QStringLiteral("filesave"));
        FDialogs->Files = {file};
        f.SelectFromDirectory();
        // The question is asked only when the chosen file already exists, so a new name is taken
        // without a box.
        QVERIFY(FDialogs->Boxes.isEmpty());
        QCOMPARE(f.Path(), file);
        // Choosing a name creates nothing on disk; the frame only holds the path.
        QVERIFY(!QFile::exists(file));
    }

    void dirOpen()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Выгрузка")));
        const QString folder = dir.filePath(QStringLiteral("Выгрузка"));
        TFrameDialog f;
        f.SetKind(QStringLiteral("DIROPEN"));
        // A current path that does not exist must not prevent the choice of another folder.
        f.SetPath(QStringLiteral("/no/such/folder"));
        // The choice ends in a separator, which the frame removes, so callers can add a file name
        // to the path in one uniform way.
        FDialogs->Files = {folder + QStringLiteral("/")};
        QVERIFY(!f.SelectFromDirectory());
        QCOMPARE(f.Path(), folder); // no trailing separator
        QCOMPARE(f.Folder(), folder);
        QCOMPARE(f.EditFrame->text(), folder);
    }
};

// Creates the application object that the widgets need and then runs the slots of the class.
QTEST_MAIN(TestFrameArray)
#include "tst_framearray.moc"
