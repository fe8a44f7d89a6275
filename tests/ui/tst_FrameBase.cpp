// The frames: version records, labels, the edit frame, the selection
// protocol with a real modal directory form, the clear button, the combo
// loaded from a dataset, the extended frames, the save-file choice and the
// split button.
#include "ClassMainSettingsUnit.h"
#include "DataSetUnit.h"
#include "FormBaseUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseExUnit.h"
#include "FrameBaseLabelExUnit.h"
#include "FrameBaseSelectDelUnit.h"
#include "FrameButtonMenuUnit.h"
#include "ProgressLogUnit.h"
#include "ScriptedServicesUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// ---- a small directory: code and name of three doctors

struct TDoctorRow {
    int Code;
    QString Name;
};
// The position in this list ties everything together: the form adds its rows in the same order and
// the frame opens row Code - 1. Codes therefore have to run from 1 without gaps; code 3 sits at
// index 2.
static const QList<TDoctorRow> kDoctors = {{1, "Иванов"}, {2, "Петров"}, {3, "Сидоров"}};

// The model object a selection frame owns.
struct TDoctorModel {
    // Zero stands for no doctor chosen. SelectFromDirectory tests Code > 0 before it positions the
    // list, and the tests read 0 as an empty model.
    int Code = 0;
    QString Name;
    TComponent* Connection = nullptr;
    int Mode = 0;
    // Drops the chosen record but leaves Connection and Mode alone, so a cleared frame can open
    // its directory again with the same settings.
    void Clear()
    {
        Code = 0;
        Name.clear();
    }
};

// Plays two parts: the modal form the frame opens, and the ISelectionSource that AcceptDirectory
// is given to read the marked rows from. The current row and the marked rows are separate answers;
// Current() serves the first, the two GetSelected methods the second.
class TFormDoctorDir : public TFormBase, public ISelectionSource {
    Q_OBJECT
public:
    explicit TFormDoctorDir(QWidget* parent = nullptr) : TFormBase(parent)
    {
        SetVersion(QStringLiteral("TFormDoctorDir"), QStringLiteral("1.0.0.1"), true, QString(),
                   QStringLiteral("01.01.2020"));
        auto* l = new QVBoxLayout(this);
        List = new QListWidget(this);
        // In this mode a row can be current without being marked and the other way round, which
        // multiSelect needs to check the model and the key lists apart.
        List->setSelectionMode(QAbstractItemView::MultiSelection);
        for (const TDoctorRow& r : kDoctors)
            List->addItem(r.Name);
        l->addWidget(List);
    }
    // Builds on GetSelectedValues: fs goes between the fields of a row and rs between rows. With
    // CODE and NAME, "|" and ",", rows 0 and 2 give code 1, "|", the first name, a comma, code 3,
    // "|" and the third name. With nothing marked the result is an empty string.
    QString GetSelectedText(const QStringList& fields, const QString& fs, const QString& rs) override
    {
        QStringList rows;
        for (const QVariantList& row : GetSelectedValues(fields)) {
            QStringList parts;
            for (const QVariant& v : row)
                parts << v.toString();
            rows << parts.join(fs);
        }
        return rows.join(rs);
    }
    // One inner list for each marked row, in list order whatever the order of marking, with the
    // columns in the order of fields. Nothing marked gives an empty matrix.
    TValueMatrix GetSelectedValues(const QStringList& fields) override
    {
        TValueMatrix m;
        for (int i = 0; i < List->count(); ++i) {
            if (!List->item(i)->isSelected())
                continue;
            QVariantList row;
            // The comparison is case-sensitive, and a field name other than CODE yields the
            // doctor's name, so a misspelt key field shows up as text where a number is expected.
            for (const QString& f : fields)
                row << (f == QLatin1String("CODE") ? QVariant(kDoctors[i].Code) : QVariant(kDoctors[i].Name));
            m << row;
        }
        return m;
    }
    // With no current row the index is -1, and value() then returns the fallback with code 0,
    // which the model reads as no choice.
    TDoctorRow Current() const { return kDoctors.value(List->currentRow(), {0, QString()}); }
    QListWidget* List;
};

// A concrete selection frame written as the protocol says.
class TFrameSelectDoctor : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameSelectDoctor(QWidget* parent = nullptr) : TFrameBaseSelectDel(parent)
    {
        // The frame sets a record under its own class name. Without this call it would carry only
        // what its base class set, the case missingVersionReported checks with TFrameForgotten.
        SetVersion(QStringLiteral("TFrameSelectDoctor"), QStringLiteral("1.0.0.1"), true, QString(),
                   QStringLiteral("30.05.2015"));
        SetLabel(QStringLiteral("Врач:"));
    }
    // The base keeps the connection for the frame; the copy in the model is the one
    // SelectFromDirectory passes on to the form.
    void SetConnection(TComponent* c) override
    {
        TFrameBaseSelectDel::SetConnection(c);
        Model.Connection = c;
    }
    void SetMode(int m) override
    {
        TFrameBaseSelectDel::SetMode(m);
        Model.Mode = m;
    }
    // The model goes first, so a refresh made during the base call would find an empty name and
    // not bring the old one back.
    void Clear() override
    {
        Model.Clear();
        TFrameBaseSelectDel::Clear();
    }
    // Multiple selection leaves the text to the base, which works from the stored key and display
    // lists. A single selection shows the model's name, repeated as the hint so a long name can
    // still be read in a narrow edit.
    void RefreshText() override
    {
        if (MultiSelect()) {
            ShowSelectionText();
            return;
        }
        EditFrame->setText(Model.Name);
        EditFrame->setToolTip(Model.Name);
    }
    // Opens the directory on the current record, lets the scripted Answer close it, and hands the
    // modal result to AcceptDirectory together with a callback that fills the model. A rejected
    // form leaves the model as it was and gives false; an accepted one runs the callback and gives
    // true. The tests reach this method directly, by button, by key and by double click.
    bool SelectFromDirectory() override
    {
        FocusEdit();
        ++Opened;
        // A local object, so it is still alive while AcceptDirectory reads the selection after
        // ShowModal has returned, and it is destroyed when the method ends.
        TFormDoctorDir form(window());
        form.SetConnection(Model.Connection);
        // The mode and typed character are noted while the directory is being opened, so tests can
        // check what was available to it at that moment.
        SeenMode = Mode();
        SeenChar = LastTypedChar();
        // Code 2 becomes row 1. With code 0 the list is left without a row set here.
        if (Model.Code > 0)
            form.List->setCurrentRow(Model.Code - 1);
        // ShowModal blocks, so the answer has to be queued before it; the zero timer fires once
        // the form's event loop runs. Using the form as context drops the call if the form is
        // gone. With no Answer set, nothing here closes the form.
        if (Answer)
            QTimer::singleShot(0, &form, [&form, this] { Answer(form); });
        return AcceptDirectory(form.ShowModal(), &form, [&] {
            const TDoctorRow r = form.Current();
            Model.Code = r.Code;
            Model.Name = r.Name;
        });
    }
    TDoctorModel Model;
    // Grows by one on each call of SelectFromDirectory, confirmed or not, so tests can tell
    // whether a key or click reached it.
    int Opened = 0;
    int SeenMode = -1;
    QChar SeenChar;
    // Plays the user: it gets the open form, may set rows, and should end with accept() or
    // reject() so that ShowModal returns.
    std::function<void(TFormDoctorDir&)> Answer;
};

// Takes over the edit frame's constructors and makes no SetVersion call of its own, so the record
// it carries is the one meant for its base.
class TFrameForgotten : public TFrameBaseEdit {
    Q_OBJECT
public:
    using TFrameBaseEdit::TFrameBaseEdit;
};

class TFakeConnection : public TComponent {
public:
    QString ComponentClassName() const override { return QStringLiteral("TIBDatabase"); }
};

namespace {
// Focus and key tests need this, because QApplication::focusWidget() reports a widget only while
// the application has an active window. Showing alone does not guarantee that, hence the two
// waits.
void Activate(QWidget* w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}
} // namespace

// QtTest runs the private slots in the order they are declared. A slot with a matching _data slot,
// such as versionRecords, runs once for each row of that table.
class TestFrameBase : public QObject {
    Q_OBJECT
private slots:
    void versionRecords_data();
    void versionRecords();
    void missingVersionReported();
    void labels();
    void alignLabels();
    void editFrame();
    void readOnlyColored();
    void assignLevels();
    void selectionProtocol();
    void selectionKeys();
    void multiSelect();
    void selectDelAndReadOnly();
    void combo();
    void comboFromDataSet();
    void labelEx();
    void frameEx();
    void chooseSaveFile();
    void buttonMenu();

private:
    static TFrameBase* Make(const QString& cls);
};

// Returns a new frame without a parent, owned by the caller. "TFrameBase" has no branch and relies
// on the last return; so does an unknown name, which versionRecords then catches because the class
// name in the record differs from cls.
TFrameBase* TestFrameBase::Make(const QString& cls)
{
    if (cls == "TFrameBaseLabel")
        return new TFrameBaseLabel;
    if (cls == "TFrameBaseEdit")
        return new TFrameBaseEdit;
    if (cls == "TFrameBaseSelect")
        return new TFrameBaseSelect;
    if (cls == "TFrameBaseSelectDel")
        return new TFrameBaseSelectDel;
    if (cls == "TFrameBaseCombo")
        return new TFrameBaseCombo;
    if (cls == "TFrameBaseLabelEx")
        return new TFrameBaseLabelEx;
    if (cls == "TFrameBaseEx")
        return new TFrameBaseEx;
    if (cls == "TFrameButtonMenu")
        return new TFrameButtonMenu;
    return new TFrameBase;
}

void TestFrameBase::versionRecords_data()
{
    // This column is used twice: Make() picks the class by it, and the frame's own record has to
    // report the same name.
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("date");
    QTest::newRow("base") << "TFrameBase"
                          << "1.0.0.20"
                          << "11.02.2011\\04.07.2014";
    QTest::newRow("label") << "TFrameBaseLabel"
                           << "1.0.0.5"
                           << "17.03.2010\\27.03.2013";
    QTest::newRow("edit") << "TFrameBaseEdit"
                          << "1.0.0.15"
                          << "22.10.2010\\04.07.2014";
    QTest::newRow("select") << "TFrameBaseSelect"
                            << "1.0.0.11"
                            << "26.10.2010\\12.11.2011";
    QTest::newRow("selectdel") << "TFrameBaseSelectDel"
                               << "1.0.0.6"
                               << "22.09.2010\\15.11.2011";
    QTest::newRow("ex") << "TFrameBaseEx"
                        << "1.0.0.2"
                        << "06.10.2009\\24.03.2011";
    QTest::newRow("combo") << "TFrameBaseCombo"
                           << "1.0.0.10"
                           << "03.02.2011\\15.09.2016";
    QTest::newRow("labelex") << "TFrameBaseLabelEx"
                             << "1.0.0.1"
                             << "29.11.2012";
    QTest::newRow("buttonmenu") << "TFrameButtonMenu"
                                << "1.0.0.3"
                                << "02.06.2010\\07.04.2011";
}

void TestFrameBase::versionRecords()
{
    QFETCH(QString, cls);
    QFETCH(QString, version);
    QFETCH(QString, date);
    // Created before the frame, so a box raised while the frame is built or shown is recorded, and
    // destroyed after it.
    TScriptedDialogService dialogs;
    std::unique_ptr<TFrameBase> f(Make(cls));
    QCOMPARE(f->VersionClassName(), cls);
    QCOMPARE(f->Version(), version);
    QCOMPARE(f->VersionDate(), date);
    QVERIFY(f->Developer().isEmpty());
    // Showing the frame is what triggers the version check, as missingVersionReported
    // demonstrates. A proper record must pass it without a box; if one does appear, its text is
    // printed with the failure.
    f->show();
    QVERIFY2(dialogs.Boxes.isEmpty(), qPrintable(dialogs.AllText()));
}

void TestFrameBase::missingVersionReported()
{
    TScriptedDialogService dialogs;
    QWidget host;
    // Owned by host, so it is shown and hidden together with it and needs no delete.
    auto* f = new TFrameForgotten(&host);
    host.show();
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes.first().Text, QStringLiteral("\r\nКласс TFrameForgotten. Не указана версия и дата!"));
    // The frame still answers with the edit frame's version, so a non-empty version is not enough
    // to pass the check.
    QCOMPARE(f->Version(), QStringLiteral("1.0.0.15"));
    // A second showing must not repeat the message: the count stays at 1.
    host.hide();
    host.show();
    QCOMPARE(dialogs.Boxes.size(), 1);
}

// Checks the geometry of the label strip. Without a width, SetLabel makes the strip caption + 8
// and returns it; a given width is used as it is. For a caption 60 wide in a strip of 120, the
// right-aligned label starts at 4 + 120 - 60 - 8 = 56.
void TestFrameBase::labels()
{
    TFrameBaseLabel f;
    QCOMPARE(f.LabelCaption(), QStringLiteral("Название:"));
    QCOMPARE(f.height(), 27);
    QVERIFY(f.findChild<QFrame*>(QStringLiteral("PanelFrame")));
    QVERIFY(f.findChild<QFrame*>(QStringLiteral("PanelLabel")));
    const int cw = f.LabelFrame->fontMetrics().horizontalAdvance(QStringLiteral("Участок:"));
    QCOMPARE(f.SetLabel(QStringLiteral("Участок:")), cw + 8);
    QCOMPARE(f.LabelWidth(), cw + 8);
    QCOMPARE(f.SetLabel(QStringLiteral("Участок:"), 120), 120);
    // Right-aligned: moved right by strip - caption - 8.
    QCOMPARE(f.LabelFrame->x(), 4 + 120 - cw - 8);
    // The third argument switches to left alignment, where the caption starts at 4 whatever the
    // strip width.
    f.SetLabel(QStringLiteral("Участок:"), 120, true);
    QCOMPARE(f.LabelFrame->x(), 4);
    f.SetLabelStyled(QStringLiteral("Жирный:"), fsBold);
    QVERIFY(f.LabelFrame->font().bold());
    f.SetLabelColored(QStringLiteral("Красный:"), Qt::red, false, 0, fsItalic);
    QCOMPARE(f.LabelColor(), QColor(Qt::red));
    QVERIFY(f.LabelFrame->font().italic());
}

// Frames of mixed kinds go into one call; the button frame has no label strip and must simply be
// passed over. The labelled ones all get the width of the widest caption, which is also the return
// value.
void TestFrameBase::alignLabels()
{
    TFrameBaseEdit a, b;
    TFrameButtonMenu notLabelled;
    a.SetLabel(QStringLiteral("Код:"));
    b.SetLabel(QStringLiteral("Наименование организации:"));
    // Read before the call, while b still has the width of its own caption; afterwards it could no
    // longer show that the widest one was chosen.
    const int wide = b.LabelWidth();
    const int largest = TFrameBaseLabel::AlignLabels({&a, &notLabelled, &b}, false, true);
    QCOMPARE(largest, wide);
    QCOMPARE(a.LabelWidth(), wide);
    QCOMPARE(b.LabelWidth(), wide);
    QVERIFY(a.LabelFrame->x() > b.LabelFrame->x()); // right-aligned in the same strip
    // Captions and widths by index.
    TFrameBaseLabel::AlignLabels({&a, &b}, true, false, {50, 0}, {QStringLiteral("Один:"), QStringLiteral("Два:")});
    // Widths and captions are matched to frames by position: a takes 50 and the first caption, b
    // has 0 in the width list and takes the second caption.
    QCOMPARE(a.LabelWidth(), 50);
    QCOMPARE(a.LabelCaption(), QStringLiteral("Один:"));
    QCOMPARE(b.LabelCaption(), QStringLiteral("Два:"));
    QCOMPARE(b.LabelFrame->x(), 4);
}

// Follows the edit through its states: colour and read-only flag with Editable, trimming on
// RefreshText, case conversion, and finally focus passing in and out in a shown window.
void TestFrameBase::editFrame()
{
    TFrameBaseEdit f;
    QVERIFY(f.Editable());
    QCOMPARE(TFrameBase::InputColor(f.EditFrame), TFrameBase::WindowColor());
    f.SetEditable(false);
    QVERIFY(f.EditFrame->isReadOnly());
    QCOMPARE(TFrameBase::InputColor(f.EditFrame), TFrameBase::InfoColor());
    f.SetEditable(true);
    // The initial text is kept with its spaces. Only RefreshText trims what the edit shows and
    // copies it to the hint.
    f.SetInitialText(QStringLiteral("  Иванов  "));
    QCOMPARE(f.InitialText(), QStringLiteral("  Иванов  "));
    QVERIFY(!f.IsEmpty());
    f.RefreshText();
    QCOMPARE(f.GetText(), QStringLiteral("Иванов"));
    QCOMPARE(f.EditFrame->toolTip(), QStringLiteral("Иванов"));
    // Despite its name the switch also governs RefreshText: with it off, the spaces around "x"
    // survive.
    f.SetTrimOnExit(false);
    f.SetText(QStringLiteral(" x "));
    f.RefreshText();
    QCOMPARE(f.GetText(), QStringLiteral(" x "));
    f.Clear();
    QVERIFY(f.IsEmpty());
    f.SetCharCase(TFrameBaseEdit::ecUpperCase);
    QTest::keyClicks(f.EditFrame, "ab");
    QCOMPARE(f.GetText(), QStringLiteral("AB"));
    // Leaving the edit trims and sets the hint.
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* fr = new TFrameBaseEdit(&host);
    auto* other = new QLineEdit(&host);
    l->addWidget(fr);
    l->addWidget(other);
    Activate(&host);
    // Focus is given to the frame, not to the edit; the next check shows that the frame passes it
    // on. Typing and then focusing the other edit makes the text "  abc " come out as "abc".
    fr->setFocus();
    QCOMPARE(QApplication::focusWidget(), fr->EditFrame); // entering the frame focuses the edit
    QTest::keyClicks(fr->EditFrame, "  abc ");
    other->setFocus();
    QCOMPARE(fr->GetText(), QStringLiteral("abc"));
    QCOMPARE(fr->EditFrame->toolTip(), QStringLiteral("abc"));
}

// Checks that colouring is reversible: the frame is disabled and painted in the given colour, and
// switching back restores the colour it had before, not the one passed with false.
void TestFrameBase::readOnlyColored()
{
    TFrameBaseEdit e;
    const QColor before = TFrameBase::InputColor(e.EditFrame);
    e.SetReadOnlyColored(true, QColor(Qt::lightGray));
    QVERIFY(e.ReadOnly());
    QVERIFY(!e.isEnabled());
    QCOMPARE(TFrameBase::InputColor(e.EditFrame), QColor(Qt::lightGray));
    e.SetReadOnlyColored(false, QColor(Qt::lightGray));
    QVERIFY(!e.ReadOnly());
    QVERIFY(e.isEnabled());
    QCOMPARE(TFrameBase::InputColor(e.EditFrame), before);

    TFrameBaseCombo c;
    const QColor cb = TFrameBase::InputColor(c.ComboBoxFrame);
    c.SetReadOnlyColored(true, QColor(Qt::gray));
    QVERIFY(!c.isEnabled());
    c.SetReadOnlyColored(false, QColor(Qt::gray));
    QVERIFY(c.isEnabled());
    QCOMPARE(TFrameBase::InputColor(c.ComboBoxFrame), cb);

    TFrameBaseEdit a, b;
    TFrameBase::SetReadOnlyAll({&a, &b}, true);
    QVERIFY(a.ReadOnly() && b.ReadOnly());
    // SetReadOnly returns a value, and turning the mode off has to give false.
    QVERIFY(a.SetReadOnly(false) == false);
}

// Assign copies level by level: the connection, the label, then the edit's own settings. The
// source therefore gets values that differ from a new frame's wherever the test looks, or a missed
// level would go unnoticed.
void TestFrameBase::assignLevels()
{
    TFakeConnection conn;
    TFrameBaseEdit src;
    src.SetConnection(&conn);
    src.SetLabel(QStringLiteral("Фамилия:"), 90);
    src.SetText(QStringLiteral("Петров"));
    // Given in lower case and reported as "DIGIT", so the filter kind is stored without regard to
    // the case used.
    src.SetInputFilter(QStringLiteral("digit"));
    src.SetEditable(false);
    src.SetTrimOnExit(false);

    TFrameBaseEdit dst;
    dst.Assign(&src);
    QCOMPARE(dst.GetConnection(), &conn);
    QCOMPARE(dst.LabelCaption(), QStringLiteral("Фамилия:"));
    QCOMPARE(dst.LabelWidth(), 90);
    QCOMPARE(dst.GetText(), QStringLiteral("Петров"));
    QCOMPARE(dst.InputFilterKind(), QStringLiteral("DIGIT"));
    QVERIFY(!dst.Editable());
    QVERIFY(!dst.TrimOnExit());

    // Skipping the edit level keeps its own text; the label level is copied.
    TFrameBaseEdit partial;
    // Class names are listed with "|" after them, and the lower-case spelling still matches
    // TFrameBaseEdit. The exclusion has to be set before Assign is called.
    partial.AssignExclusions = QStringLiteral("tframebaseedit|");
    partial.SetText(QStringLiteral("своё"));
    partial.Assign(&src);
    QCOMPARE(partial.GetText(), QStringLiteral("своё"));
    QCOMPARE(partial.LabelCaption(), QStringLiteral("Фамилия:"));
    QVERIFY(partial.Editable());

    TFrameBaseCombo c1, c2;
    c1.SetItems({QStringLiteral("а"), QStringLiteral("б")});
    // Values run parallel to items, so index 1 means value 20. The copy must bring items, values
    // and the chosen index together, and replace the old item instead of adding to it.
    c1.SetValues({10, 20});
    c1.SetItemIndex(1);
    c2.SetItems({QStringLiteral("старое")});
    c2.Assign(&c1);
    QCOMPARE(c2.Items(), (QStringList{"а", "б"}));
    QCOMPARE(c2.GetSelectedValue(), QVariant(20));
}

// Walks the protocol in order: settings reach the model, a rejected form changes nothing, a
// confirmed one fills model, text and hint and sends one signal, and the next opening starts on
// the chosen record.
void TestFrameBase::selectionProtocol()
{
    TFakeConnection conn;
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* f = new TFrameSelectDoctor(&host);
    l->addWidget(f);
    Activate(&host);
    f->SetConnection(&conn);
    f->SetMode(2);
    QCOMPARE(f->Model.Connection, &conn);
    QCOMPARE(f->Model.Mode, 2);
    QCOMPARE(f->SBSelectRef->toolTip(), QStringLiteral("Выбрать из справочника"));
    QVERIFY(f->EditFrame->isReadOnly());
    QCOMPARE(TFrameBase::InputColor(f->EditFrame), TFrameBase::InfoColor());

    // Not confirmed: false, nothing changes.
    f->Answer = [](TFormDoctorDir& d) {
        d.List->setCurrentRow(1);
        d.reject();
    };
    QVERIFY(!f->SelectFromDirectory());
    QCOMPARE(f->Model.Code, 0);
    QVERIFY(f->GetText().isEmpty());

    // Confirmed: the model takes the current record, the text and hint follow.
    f->Answer = [](TFormDoctorDir& d) {
        d.List->setCurrentRow(1);
        d.accept();
    };
    // Attached after the rejected attempt, so the count of 1 belongs to the confirmed selection
    // alone.
    QSignalSpy selected(f, &TFrameBaseSelect::Selected);
    QVERIFY(f->SelectFromDirectory());
    QCOMPARE(f->Model.Code, 2);
    QCOMPARE(f->GetText(), QStringLiteral("Петров"));
    QCOMPARE(f->EditFrame->toolTip(), QStringLiteral("Петров"));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(f->SeenMode, 2);

    // The directory opens on the current key.
    int startRow = -1;
    f->Answer = [&](TFormDoctorDir& d) {
        startRow = d.List->currentRow();
        d.reject();
    };
    f->SelectFromDirectory();
    QCOMPARE(startRow, 1);

    // Clear empties the edit and the model.
    f->Clear();
    QCOMPARE(f->Model.Code, 0);
    QVERIFY(f->GetText().isEmpty());

    // The base class only focuses the edit.
    TFrameBaseSelect base;
    QVERIFY(!base.SelectFromDirectory());
}

// Counts openings to tell which input reaches the directory: Enter makes 1, the button 2, a double
// click 3, a typed letter 4. The count must then stay at 4 for the rest of the test.
void TestFrameBase::selectionKeys()
{
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* f = new TFrameSelectDoctor(&host);
    auto* next = new QLineEdit(&host);
    l->addWidget(f);
    l->addWidget(next);
    Activate(&host);
    f->Answer = [](TFormDoctorDir& d) {
        d.List->setCurrentRow(0);
        d.accept();
    };
    f->EditFrame->setFocus();
    QTest::keyClick(f->EditFrame, Qt::Key_Return);
    QCOMPARE(f->Opened, 1);
    QCOMPARE(f->GetText(), QStringLiteral("Иванов"));
    f->SBSelectRef->click();
    QCOMPARE(f->Opened, 2);
    QTest::mouseDClick(f->EditFrame, Qt::LeftButton);
    QCOMPARE(f->Opened, 3);
    // A typed letter opens the directory and is available to it; it never
    // lands in the read-only edit.
    QTest::keyClick(f->EditFrame, Qt::Key_S, Qt::NoModifier);
    QCOMPARE(f->Opened, 4);
    QCOMPARE(f->SeenChar, QChar('s'));
    QCOMPARE(f->GetText(), QStringLiteral("Иванов"));
    // Delete clears (clearable) and Enter still selects.
    f->EditFrame->setFocus();
    QTest::keyClick(f->EditFrame, Qt::Key_Delete);
    QVERIFY(f->GetText().isEmpty());
    QCOMPARE(f->Model.Code, 0);
    // Not selectable: Enter moves on, typing opens nothing.
    f->SetSelectable(false);
    QVERIFY(f->SBSelectRef->isHidden());
    // Modal forms have been opened and closed since Activate, so the host is made active again;
    // the focus check after Enter depends on it.
    QApplication::setActiveWindow(&host);
    f->EditFrame->setFocus();
    QTest::keyClick(f->EditFrame, Qt::Key_Return);
    QCOMPARE(f->Opened, 4);
    QCOMPARE(QApplication::focusWidget(), next);
    // click() works on a hidden button too, so the unchanged count shows that the press itself is
    // refused, not merely that the button is out of sight.
    f->SBSelectRef->click();
    QCOMPARE(f->Opened, 4);
    // Typing not accepted: every character is swallowed, even into an editable edit.
    f->SetSelectable(true);
    // With an editable edit there are two settings to tell apart. Typing refused leaves the text
    // empty; typing accepted puts "abc" into the edit and does not open the directory as it did
    // while the edit was read-only.
    f->SetEditable(true);
    f->SetAcceptTyping(false);
    QTest::keyClicks(f->EditFrame, "abc");
    QVERIFY(f->GetText().isEmpty());
    QCOMPARE(f->Opened, 4);
    f->SetAcceptTyping(true);
    QTest::keyClicks(f->EditFrame, "abc");
    QCOMPARE(f->GetText(), QStringLiteral("abc"));
    QCOMPARE(f->Opened, 4);
}

// The frame keeps two parallel results, keys and display values, each as a matrix and as joined
// text. Fields go together with "|" and rows with ",", so codes 1 and 3 give the key text "1,3".
void TestFrameBase::multiSelect()
{
    TFrameSelectDoctor f;
    f.SetMultiSelect(true);
    f.KeyFields = {QStringLiteral("CODE")};
    f.DisplayFields = {QStringLiteral("CODE"), QStringLiteral("NAME")};
    f.Answer = [](TFormDoctorDir& d) {
        d.List->item(0)->setSelected(true);
        d.List->item(2)->setSelected(true);
        // NoUpdate moves the current row without touching the marks; a plain setCurrentRow could
        // change the set of marked rows that is being tested.
        d.List->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        d.accept();
    };
    QVERIFY(f.SelectFromDirectory());
    QCOMPARE(f.KeyText, QStringLiteral("1,3"));
    QCOMPARE(f.DisplayText, QStringLiteral("1|Иванов,3|Сидоров"));
    QCOMPARE(f.KeyValues.size(), 2);
    QCOMPARE(f.KeyValues.at(1).at(0), QVariant(3));
    QCOMPARE(f.DisplayValues.at(0).at(1), QVariant(QStringLiteral("Иванов")));
    QCOMPARE(f.GetText(), QStringLiteral("1|Иванов,3|Сидоров"));
    // The callback in SelectFromDirectory runs in this mode as well, so the model follows the
    // current row (2, code 3) while the lists follow the marks.
    QCOMPARE(f.Model.Code, 3); // the current record
    // Without display values the key text shows.
    f.DisplayValues.clear();
    f.RefreshText();
    QCOMPARE(f.GetText(), QStringLiteral("1,3"));
    f.Clear();
    QVERIFY(f.KeyText.isEmpty() && f.KeyValues.isEmpty() && f.GetText().isEmpty());
}

void TestFrameBase::selectDelAndReadOnly()
{
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* f = new TFrameSelectDoctor(&host);
    l->addWidget(f);
    host.show();
    QCOMPARE(f->SBDelRef->toolTip(), QStringLiteral("Очистить"));
    // Assigning a whole model also puts Connection and Mode back to their defaults. The frame does
    // not watch the model, so RefreshText has to follow before the edit shows the name.
    f->Model = {2, QStringLiteral("Петров")};
    f->RefreshText();
    QSignalSpy cleared(f, &TFrameBaseSelectDel::Cleared);
    f->SBDelRef->click();
    QVERIFY(f->GetText().isEmpty());
    QCOMPARE(cleared.size(), 1);
    // isVisible() is true only when the parents are shown as well, which is why the host is shown
    // at the start.
    QVERIFY(f->PanelSB->isVisible() && f->PanelSBDel->isVisible());
    const QColor info = TFrameBase::InputColor(f->EditFrame);
    // Read-only mode hides both buttons and swaps the colour. Leaving it must bring back exactly
    // the colour saved in info, and both panels.
    f->SetReadOnly(true);
    QVERIFY(!f->PanelSB->isVisible());
    QVERIFY(!f->PanelSBDel->isVisible());
    QCOMPARE(TFrameBase::InputColor(f->EditFrame), f->ButtonFaceColor());
    f->SetReadOnly(false);
    QVERIFY(f->PanelSB->isVisible() && f->PanelSBDel->isVisible());
    QCOMPARE(TFrameBase::InputColor(f->EditFrame), info);
    f->SetClearable(false);
    QVERIFY(!f->PanelSBDel->isVisible());
    // The earlier click emptied the frame, so it is filled again; otherwise a Delete that does
    // nothing could not be told from one that clears.
    f->Model = {1, QStringLiteral("Иванов")};
    f->RefreshText();
    f->EditFrame->setFocus();
    QTest::keyClick(f->EditFrame, Qt::Key_Delete);
    QCOMPARE(f->GetText(), QStringLiteral("Иванов"));
}

void TestFrameBase::combo()
{
    TFrameBaseCombo c;
    QVERIFY(!c.ComboBoxFrame->isEditable());
    c.SetItems({QStringLiteral("Взр"), QStringLiteral("Дет"), QStringLiteral("Взр и дет")});
    c.SetValues({0, 1, 2});
    // SetItems alone selects the first item; no index has been set at this point.
    QCOMPARE(c.GetItemIndex(), 0);
    QCOMPARE(c.GetSelectedValue(), QVariant(0));
    c.SetItemIndex(2);
    QCOMPARE(c.GetSelectedValue(), QVariant(2));
    c.ResetSelection();
    QCOMPARE(c.GetItemIndex(), -1);
    // With index -1 the value is an invalid QVariant, which keeps "nothing chosen" apart from the
    // real value 0 of the first item.
    QVERIFY(!c.GetSelectedValue().isValid());
    c.SetItemIndex(1);
    // Delete resets only when Delete-clears is on.
    QTest::keyClick(c.ComboBoxFrame, Qt::Key_Delete);
    QCOMPARE(c.GetItemIndex(), 1);
    c.SetDeleteClears(true);
    QTest::keyClick(c.ComboBoxFrame, Qt::Key_Delete);
    QCOMPARE(c.GetItemIndex(), -1);
    c.Clear();
    QVERIFY(c.Items().isEmpty() && c.Values().isEmpty());
}

// Items and values are loaded by separate calls and match by position only, so both need the same
// number of leading blank rows. With one blank, the list has "" at 0 with an invalid value, then
// IDs 5 and 7 at 1 and 2.
void TestFrameBase::comboFromDataSet()
{
    TScriptedDialogService dialogs;
    TDataSet ds;
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString, 40);
    ds.Open();
    ds.AppendRow({5, QStringLiteral("Терапия")});
    ds.AppendRow({7, QStringLiteral("Педиатрия")});
    // Puts the cursor on a known record, so the later RecNo check proves that the loading loops
    // restore it.
    ds.MoveTo(1);
    TFrameBaseCombo c;
    QVERIFY(c.LoadItems(&ds, 1, 1));
    QVERIFY(c.LoadValues(&ds, 0, 1));
    QCOMPARE(c.Items(), (QStringList{"", "Терапия", "Педиатрия"}));
    QCOMPARE(c.Values(), (QVariantList{QVariant(), 5, 7}));
    QCOMPARE(ds.RecNo(), 1); // the dataset's cursor is left where it was
    QVERIFY(dialogs.Boxes.isEmpty());
    // A field beyond the dataset's fields.
    QVERIFY(!c.LoadItems(&ds, 2));
    QCOMPARE(dialogs.Boxes.size(), 1);
    QCOMPARE(dialogs.Boxes.first().Text, QStringLiteral("Индекс столбца превышает кол-во полей!"));
    QCOMPARE(dialogs.Boxes.first().Kind, mkError);
    QVERIFY(c.Items().isEmpty());
    // A closed or empty dataset gives an empty list, without a message.
    ds.Close();
    // Two blank rows are asked for, yet a closed dataset gives none, and the call still counts as
    // successful.
    QVERIFY(c.LoadItems(&ds, 1, 2));
    QVERIFY(c.Items().isEmpty());
    QCOMPARE(dialogs.Boxes.size(), 1);
}

// Both buttons start hidden and appear only by their switches. Read-only mode hides them without
// losing the switches, so turning it off shows both again.
void TestFrameBase::labelEx()
{
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* f = new TFrameBaseLabelEx(&host);
    l->addWidget(f);
    host.show();
    QVERIFY(!f->PanelSB->isVisible() && !f->PanelSBDel->isVisible());
    f->SetSelectable(true);
    f->SetClearable(true);
    QVERIFY(f->PanelSB->isVisible() && f->PanelSBDel->isVisible());
    f->SetReadOnly(true);
    QVERIFY(!f->PanelSB->isVisible() && !f->PanelSBDel->isVisible());
    f->SetReadOnly(false);
    QVERIFY(f->PanelSB->isVisible() && f->PanelSBDel->isVisible());
    QVERIFY(!f->SelectFromDirectory());
}

void TestFrameBase::frameEx()
{
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* f = new TFrameBaseEx(&host);
    l->addWidget(f);
    host.show();
    QVERIFY(!f->PanelCaption->isVisible());
    // The caption is trimmed before it is stored, and the strip's visibility follows the trimmed
    // text; a caption of blanks therefore hides the strip.
    f->SetCaption(QStringLiteral("  Участки  "));
    QCOMPARE(f->Caption(), QStringLiteral("Участки"));
    QVERIFY(f->PanelCaption->isVisible());
    f->SetCaption(QStringLiteral("   "));
    QVERIFY(!f->PanelCaption->isVisible());
    QVERIFY(f->PanelStatus->isVisible());
    f->SetStatusVisible(false);
    QVERIFY(!f->PanelStatus->isVisible());
    QCOMPARE(f->StatusPanels[0]->minimumWidth(), 110);
    QCOMPARE(f->StatusPanels[1]->minimumWidth(), 110);
    QCOMPARE(f->StatusPanels[2]->minimumWidth(), 50);
    f->SetStatusText(1, QStringLiteral("Записей: 5"));
    QCOMPARE(f->StatusText(1), QStringLiteral("Записей: 5"));

    // Highlight: only with a colour and a caption.
    f->SetCaption(QStringLiteral("Адреса"));
    f->SetCaptionColor(QColor(Qt::gray));
    // No highlight colour has been set yet, so switching the highlight on must leave the strip
    // gray.
    f->HighLightCaptionOn();
    QCOMPARE(f->CaptionStripColor(), QColor(Qt::gray));
    f->SetHighlightColor(QColor(Qt::yellow));
    f->ActionHighLightCaptionOn->trigger();
    QCOMPARE(f->CaptionStripColor(), QColor(Qt::yellow));
    // Switching off goes back to the caption colour, not to the colour of a new frame.
    f->ActionHighLightCaptionOff->trigger();
    QCOMPARE(f->CaptionStripColor(), QColor(Qt::gray));
    f->SetCaptionColor(QColor(Qt::cyan));
    f->StoreCaptionColor();
    QCOMPARE(f->CaptionColor(), QColor(Qt::cyan));

    TFrameBaseEx copy;
    copy.Assign(f);
    QCOMPARE(copy.Caption(), QStringLiteral("Адреса"));
    QCOMPARE(copy.HighlightColor(), QColor(Qt::yellow));
    // The status line was hidden on the source, so this shows that visibility is copied along with
    // the caption and colours.
    QVERIFY(!copy.StatusVisible());
}

void TestFrameBase::chooseSaveFile()
{
    QTemporaryDir dir;
    // Rooted in the temporary directory, which makes ReportsFolder() point inside it and keeps the
    // folders this test creates out of the real program folder. It is declared after dir, so it is
    // gone before the directory is removed.
    TClassMainSettings settings(dir.path());
    TScriptedDialogService dialogs;
    TFrameBaseEx f;
    const QString reports = dir.filePath(QStringLiteral("Отчеты"));
    QCOMPARE(TFrameBaseEx::ReportsFolder(), reports);

    // No folder in the default name: "Отчеты" beside the program, created.
    dialogs.Files << reports + QStringLiteral("/Список.xlsx");
    // Takes the one scripted file name. The call after it finds no more names queued, which stands
    // for a cancelled dialog.
    QVERIFY(f.ChooseSaveFile(QStringLiteral("Список.xlsx")));
    QVERIFY(QFileInfo(reports).isDir());
    QCOMPARE(f.SaveFileName(), reports + QStringLiteral("/Список.xlsx"));
    QVERIFY(dialogs.Boxes.isEmpty());

    // Cancelled dialog.
    QVERIFY(!f.ChooseSaveFile(QStringLiteral("Список.xlsx")));

    // An existing file: the replace question; refusing keeps the file.
    const QString existing = dir.filePath(QStringLiteral("r1.xlsx"));
    QFile ef(existing);
    QVERIFY(ef.open(QIODevice::WriteOnly));
    ef.write("old");
    ef.close();
    dialogs.Files << existing;
    // Files and Answers are separate scripts: the first answers the file dialog, the second the
    // replace question that follows for an existing file.
    dialogs.Answers << mbCancel;
    QVERIFY(!f.ChooseSaveFile(existing));
    QCOMPARE(dialogs.Boxes.last().Text, QStringLiteral("Файл уже существует, заменить?"));
    QCOMPARE(dialogs.Boxes.last().Caption, QStringLiteral("Замена файла"));
    QVERIFY(QFileInfo::exists(existing));
    // Accepting: the name is chosen and the old file is still there until
    // the new one is written.
    dialogs.Files << existing;
    dialogs.Answers << mbOK;
    QVERIFY(f.ChooseSaveFile(existing));
    QCOMPARE(f.SaveFileName(), existing);
    QVERIFY(QFileInfo::exists(existing));

    // A folder that cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "file" is an ordinary file, so a folder below it cannot be made on any platform, whatever
    // the user's rights.
    const QString bad = dir.filePath(QStringLiteral("file/sub"));
    // Earlier questions are already in the list, so the check is for exactly one box more.
    const int boxes = dialogs.Boxes.size();
    QVERIFY(!f.ChooseSaveFile(bad + QStringLiteral("/x.xlsx")));
    QCOMPARE(dialogs.Boxes.size(), boxes + 1);
    QCOMPARE(dialogs.Boxes.last().Text, QStringLiteral("Не удается создать каталог:\r\n") + bad);
    QCOMPARE(dialogs.Boxes.last().Caption, QStringLiteral("Внимание"));
}

void TestFrameBase::buttonMenu()
{
    QWidget host;
    auto* l = new QVBoxLayout(&host);
    auto* f = new TFrameButtonMenu(&host);
    auto* target = new QPushButton(&host);
    l->addWidget(f);
    l->addWidget(target);
    Activate(&host);
    int clicks = 0;
    QObject::connect(target, &QPushButton::clicked, [&] { ++clicks; });
    f->SetCaption(QStringLiteral("Экспорт"));
    f->SetItems({QStringLiteral("В ФОМС"), QStringLiteral("Для слияния")});
    f->SetTarget(target);
    // -1 means that no menu item has been picked.
    QCOMPARE(f->SelectedIndex(), -1);
    f->SBOperSel->click();
    QVERIFY(f->FramePM->isVisible());
    // The menu opens with its top left corner at the top right corner of the arrow button,
    // compared in screen coordinates because a popup is a window of its own.
    const QPoint corner = f->SBOperSel->mapToGlobal(QPoint(f->SBOperSel->width(), 0));
    QCOMPARE(f->FramePM->pos(), corner);
    // Picking an item records its index first of all for the target: the target button is clicked
    // once, and its handler can ask SelectedIndex() which item it was.
    f->FramePM->actions().at(1)->trigger();
    // Triggering an action from code does not close the menu, so it is hidden by hand before the
    // next opening is tested.
    f->FramePM->hide();
    QCOMPARE(f->SelectedIndex(), 1);
    QCOMPARE(clicks, 1);
    f->SBOper->click();
    QVERIFY(f->FramePM->isVisible());
    QCOMPARE(f->SelectedIndex(), -1); // reset when the menu opens
    f->FramePM->hide();
    // With the popup off, the main button must no longer open the menu.
    f->SetPopupEnabled(false);
    f->SBOper->click();
    QVERIFY(!f->FramePM->isVisible());
    f->SetReadOnly(true);
    QVERIFY(!f->SBOper->isEnabled() && !f->SBOperSel->isEnabled());
}

// Creates the QApplication the widgets need and runs the slots. The .moc include after it is
// required because classes with Q_OBJECT are declared in this .cpp.
QTEST_MAIN(TestFrameBase)
#include "tst_FrameBase.moc"
