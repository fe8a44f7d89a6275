/*
 * Lets a user choose a date period by year, half-year, quarter, month, span of months, week, day
 * or free dates, and hands back its first day, its last day and the day after the last. The dialog
 * holds one tab page per kind. A change on a page or a switch of tab runs ActionChangeExecute,
 * which recomputes Start, End and EndExclusive from the current page, and OK recomputes them
 * before it accepts. Callers reach the dialog through RunPeriodDialog, which trades dates as text,
 * or through TFrameSelectDatePeriod, which keeps the chosen period and shows it in its edit. Both
 * set the visible kinds first and the dates after that. An invalid QDate means "not set"
 * throughout.
 */
#include "FormSelectPeriodUnit.h"

#include "DialogServiceUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Steps to the first of the next month and one day back, so month lengths and leap years are left
// to QDate: February 2024 goes to 1 March and then to 29 February. An impossible year or month
// gives an invalid date.
QDate lastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& date)
{
    auto* e = new QDateEdit(date, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setFixedWidth(120);
    return e;
}

// An invalid date becomes an empty string, and parse turns that back into an invalid date, so "not
// set" survives the trip through text. Both must keep the same format.
QString text(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Text that does not match the format gives an invalid date and no error; callers must test
// isValid.
QDate parse(const QString& s)
{
    return QDate::fromString(s.trimmed(), QStringLiteral("dd.MM.yyyy"));
}
} // namespace

// ---------------------------------------------------------------------------
// TFrameDateYear

TFrameDateYear::TFrameDateYear(QWidget* parent) : TFrameBaseLabel(parent)
{
    SetVersion(QStringLiteral("TFrameDateYear"), QStringLiteral("1.0.0.5"), true, QString(),
               QStringLiteral("17.03.2010\\23.03.2011"));
    setObjectName(QStringLiteral("FrameDateYear"));
    SetLabel(QStringLiteral("Год"));
    QFrame* strip = AddStrip(QStringLiteral("PanelYear"));
    // The cast is unchecked and relies on AddStrip giving the strip a QHBoxLayout.
    auto* l = static_cast<QHBoxLayout*>(strip->layout());
    EditYear = new QLineEdit(strip);
    EditYear->setObjectName(QStringLiteral("EditYear"));
    EditYear->setMaxLength(4);
    EditYear->setValidator(new QIntValidator(0, 9999, EditYear));
    EditYear->setFixedWidth(50);
    // Set before textChanged is connected below, so building the frame emits no Changed.
    EditYear->setText(QString::number(QDate::currentDate().year()));
    l->addWidget(EditYear);
    UpDownYear = new QFrame(strip);
    UpDownYear->setObjectName(QStringLiteral("UpDownYear"));
    auto* ul = new QVBoxLayout(UpDownYear);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setSpacing(0);
    FUp = new QToolButton(UpDownYear);
    FUp->setArrowType(Qt::UpArrow);
    FUp->setFixedSize(16, 11);
    FDown = new QToolButton(UpDownYear);
    FDown->setArrowType(Qt::DownArrow);
    FDown->setFixedSize(16, 11);
    ul->addWidget(FUp);
    ul->addWidget(FDown);
    l->addWidget(UpDownYear);
    // The arrows stop at the validator's limits, 0 and 9999. They only rewrite the text, and
    // Changed follows from textChanged, so a click at a limit leaves the text as it was and emits
    // nothing.
    connect(FUp, &QToolButton::clicked, this, [this] { SetYear(qMin(9999, Year() + 1)); });
    connect(FDown, &QToolButton::clicked, this, [this] { SetYear(qMax(0, Year() - 1)); });
    connect(EditYear, &QLineEdit::textChanged, this, &TFrameDateYear::Changed);
}

// An empty field reads as 0. QDate has no year 0, so StartDate and EndDate are then invalid and
// the dialog reports the period as not chosen.
int TFrameDateYear::Year() const
{
    return EditYear->text().toInt();
}

// Does no range check of its own. Changed is emitted only if the text really differs.
void TFrameDateYear::SetYear(int year)
{
    EditYear->setText(QString::number(year));
}

QDate TFrameDateYear::StartDate() const
{
    return QDate(Year(), 1, 1);
}

QDate TFrameDateYear::EndDate() const
{
    return QDate(Year(), 12, 31);
}

// Locks out the user, not the code: SetYear still works on a read-only field. The background
// colour shows the state, and the flag is returned unchanged.
bool TFrameDateYear::SetReadOnly(bool flag)
{
    FUp->setEnabled(!flag);
    FDown->setEnabled(!flag);
    EditYear->setReadOnly(flag);
    PaintInput(EditYear, flag ? ButtonFaceColor() : WindowColor());
    return flag;
}

// ---------------------------------------------------------------------------
// TFrameDateYearPart

TFrameDateYearPart::TFrameDateYearPart(QWidget* parent) : TFrameDateYear(parent)
{
    SetVersion(QStringLiteral("TFrameDateYearPart"), QStringLiteral("1.0.0.6"), true, QString(),
               QStringLiteral("09.02.2010\\28.10.2011"));
    setObjectName(QStringLiteral("FrameDateYearPart"));
    SetLabel(QStringLiteral("Период"));
    // Must name the kind of the items loaded below, because SetPartKind uses FKind to interpret
    // the current index.
    FKind = QStringLiteral("M");
    QFrame* strip = AddStrip(QStringLiteral("PanelYearPart"), 1);
    CBYearPart = new QComboBox(strip);
    CBYearPart->setObjectName(QStringLiteral("CBYearPart"));
    CBYearPart->addItems(MonthNames());
    // Combo indexes start at 0 and months at 1.
    CBYearPart->setCurrentIndex(QDate::currentDate().month() - 1);
    CBYearPart->setMinimumWidth(130);
    static_cast<QHBoxLayout*>(strip->layout())->addWidget(CBYearPart);
    connect(CBYearPart, &QComboBox::currentIndexChanged, this, &TFrameDateYear::Changed);
}

// The order matters: the position in this list plus one is the month number in StartDate and
// EndDate.
QStringList TFrameDateYearPart::MonthNames()
{
    return {QStringLiteral("Январь"),   QStringLiteral("Февраль"), QStringLiteral("Март"),   QStringLiteral("Апрель"),
            QStringLiteral("Май"),      QStringLiteral("Июнь"),    QStringLiteral("Июль"),   QStringLiteral("Август"),
            QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
}

// Switches the list between half-years (H), quarters (Q) and months, the last for any other
// letter. The selection is carried over as the first month of the old part: August (index 7)
// becomes quarter index 7 / 3 = 2, and going back to months gives 2 * 3 = 6, July.
void TFrameDateYearPart::SetPartKind(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    // The selected part as a month index first.
    int month = CBYearPart->currentIndex();
    if (FKind == QLatin1String("H"))
        month *= 6;
    else if (FKind == QLatin1String("Q"))
        month *= 3;
    QStringList items;
    int index = month;
    if (k == QLatin1String("H")) {
        items = {QStringLiteral("1-е полугодие"), QStringLiteral("2-е полугодие")};
        index = month / 6;
    } else if (k == QLatin1String("Q")) {
        items = {QStringLiteral("1-й квартал"), QStringLiteral("2-й квартал"), QStringLiteral("3-й квартал"),
                 QStringLiteral("4-й квартал")};
        index = month / 3;
    } else {
        items = MonthNames();
    }
    FKind = (k == QLatin1String("H") || k == QLatin1String("Q")) ? k : QStringLiteral("M");
    // Clearing and refilling the combo would emit index changes for half-built lists. With signals
    // blocked no Changed is emitted at all, so a caller that needs the new dates must ask for
    // them.
    const QSignalBlocker block(CBYearPart);
    CBYearPart->clear();
    CBYearPart->addItems(items);
    // The bound also turns "nothing selected" (-1) into the first item.
    CBYearPart->setCurrentIndex(qBound(0, index, int(items.size()) - 1));
}

int TFrameDateYearPart::PartIndex() const
{
    return CBYearPart->currentIndex();
}

void TFrameDateYearPart::SetPartIndex(int index)
{
    CBYearPart->setCurrentIndex(index);
}

QDate TFrameDateYearPart::StartDate() const
{
    // No selection (-1) counts as the first part of the year.
    const int n = qMax(0, PartIndex());
    // For quarter index 2 this gives 3 * 2 + 1 = 7, so the period starts on 1 July.
    const int month = FKind == QLatin1String("H") ? 6 * n + 1 : FKind == QLatin1String("Q") ? 3 * n + 1 : n + 1;
    return QDate(Year(), month, 1);
}

QDate TFrameDateYearPart::EndDate() const
{
    const int n = qMax(0, PartIndex());
    // The last month of the part: quarter index 2 gives 3 * 2 + 3 = 9, so the period ends on 30
    // September.
    const int month = FKind == QLatin1String("H") ? 6 * n + 6 : FKind == QLatin1String("Q") ? 3 * n + 3 : n + 1;
    return lastDayOfMonth(Year(), month);
}

bool TFrameDateYearPart::SetReadOnly(bool flag)
{
    TFrameDateYear::SetReadOnly(flag);
    CBYearPart->setEnabled(!flag);
    return flag;
}

// ---------------------------------------------------------------------------
// TFormSelectPeriod

TFormSelectPeriod::TFormSelectPeriod(QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormSelectPeriod"), QStringLiteral("1.0.0.12"), true, QString(),
               QStringLiteral("16.09.2010\\08.08.2014"));
    setObjectName(QStringLiteral("FormSelectPeriod"));
    setWindowTitle(QStringLiteral("Выбор временного периода"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    PCMode = new QTabWidget(this);
    PCMode->setObjectName(QStringLiteral("PCMode"));
    main->addWidget(PCMode);

    const QDate today = QDate::currentDate();
    // Pages must be added in tag order without gaps. The tag equals the tab index, and SetKinds,
    // the switch in ActionChangeExecute and the PCMode->widget(5) to widget(7) calls below all
    // rely on that index.
    auto page = [this](const QString& caption, int tag) {
        auto* w = new QWidget(PCMode);
        w->setObjectName(QStringLiteral("TS") + QString::number(tag));
        w->setProperty("tag", tag);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(8, 8, 8, 8);
        PCMode->addTab(w, caption);
        return l;
    };
    // Makes a year-and-part frame whose changes recompute the period. An empty caption keeps the
    // frame's own label.
    auto part = [this](QWidget* parent, const QString& name, const QString& kind, const QString& caption) {
        auto* f = new TFrameDateYearPart(parent);
        f->setObjectName(name);
        f->SetPartKind(kind);
        if (!caption.isEmpty())
            f->SetLabel(caption);
        connect(f, &TFrameDateYear::Changed, this, &TFormSelectPeriod::ActionChangeExecute);
        return f;
    };

    QVBoxLayout* l = page(QStringLiteral("Год"), 0);
    FrYear = new TFrameDateYear(l->parentWidget());
    FrYear->setObjectName(QStringLiteral("FrYear"));
    connect(FrYear, &TFrameDateYear::Changed, this, &TFormSelectPeriod::ActionChangeExecute);
    l->addWidget(FrYear);
    l->addStretch(1);

    l = page(QStringLiteral("Полугодие"), 1);
    FrHalfYear = part(l->parentWidget(), QStringLiteral("FrHalfYear"), QStringLiteral("H"), QString());
    l->addWidget(FrHalfYear);
    l->addStretch(1);

    l = page(QStringLiteral("Квартал"), 2);
    FrQuarter = part(l->parentWidget(), QStringLiteral("FrQuarter"), QStringLiteral("Q"), QString());
    l->addWidget(FrQuarter);
    l->addStretch(1);

    l = page(QStringLiteral("Месяц"), 3);
    FrMonth = part(l->parentWidget(), QStringLiteral("FrMonth"), QStringLiteral("M"), QString());
    l->addWidget(FrMonth);
    l->addStretch(1);

    l = page(QStringLiteral("Месяцы"), 4);
    FrMonthDiapBeg =
        part(l->parentWidget(), QStringLiteral("FrMonthDiapBeg"), QStringLiteral("M"), QStringLiteral("c"));
    FrMonthDiapEnd =
        part(l->parentWidget(), QStringLiteral("FrMonthDiapEnd"), QStringLiteral("M"), QStringLiteral("по"));
    TFrameBaseLabel::AlignLabels({FrMonthDiapBeg, FrMonthDiapEnd}, false, true);
    l->addWidget(FrMonthDiapBeg);
    l->addWidget(FrMonthDiapEnd);
    PanelUnlimitDE = new QFrame(l->parentWidget());
    PanelUnlimitDE->setObjectName(QStringLiteral("PanelUnlimitDE"));
    auto* ul = new QHBoxLayout(PanelUnlimitDE);
    ul->setContentsMargins(4, 0, 0, 0);
    CBUnlimitDE = new QCheckBox(QStringLiteral("Дата конца периода открыта"), PanelUnlimitDE);
    CBUnlimitDE->setObjectName(QStringLiteral("CBUnlimitDE"));
    ul->addWidget(CBUnlimitDE);
    // Stays hidden until SetOpenEnd is called; while it is hidden the tick has no effect on the
    // period.
    PanelUnlimitDE->hide();
    // The path of a user's click. Code that sets the tick goes through SetOpenEndTicked directly,
    // where the signal is blocked.
    connect(CBUnlimitDE, &QCheckBox::toggled, this, [this](bool on) { SetOpenEndTicked(on, true); });
    l->addWidget(PanelUnlimitDE);
    l->addStretch(1);

    auto datePage = [&](const QString& caption, int tag, const QString& labelText) {
        QVBoxLayout* pl = page(caption, tag);
        auto* row = new QHBoxLayout;
        auto* lab = new QLabel(labelText, pl->parentWidget());
        row->addWidget(lab);
        pl->addLayout(row);
        pl->addStretch(1);
        return row;
    };
    QHBoxLayout* row = datePage(QStringLiteral("Неделя"), 5,
                                QStringLiteral("Выберите неделю \r\n(любой день из нужной недели):")
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    deSelWeek = dateEdit(PCMode->widget(5), QStringLiteral("deSelWeek"), today);
    row->addWidget(deSelWeek);
    row->addStretch(1);
    row = datePage(QStringLiteral("День"), 6, QStringLiteral("Дата "));
    DEDay = dateEdit(PCMode->widget(6), QStringLiteral("DEDay"), today);
    row->addWidget(DEDay);
    row->addStretch(1);
    row = datePage(QStringLiteral("Произвольно"), 7, QStringLiteral("Дата с "));
    // The free range starts out as the whole current month.
    DEDiapasonBeg = dateEdit(PCMode->widget(7), QStringLiteral("DEDiapasonBeg"), QDate(today.year(), today.month(), 1));
    row->addWidget(DEDiapasonBeg);
    row->addWidget(new QLabel(QStringLiteral("по"), PCMode->widget(7)));
    DEDiapasonEnd =
        dateEdit(PCMode->widget(7), QStringLiteral("DEDiapasonEnd"), lastDayOfMonth(today.year(), today.month()));
    row->addWidget(DEDiapasonEnd);
    row->addStretch(1);
    for (QDateEdit* e : {deSelWeek, DEDay, DEDiapasonBeg, DEDiapasonEnd})
        connect(e, &QDateEdit::dateChanged, this, &TFormSelectPeriod::ActionChangeExecute);
    // Connected only after all pages exist: adding the first tab already changes the current
    // index, and ActionChangeExecute would then use frames and a label that are not yet created.
    connect(PCMode, &QTabWidget::currentChanged, this, &TFormSelectPeriod::ActionChangeExecute);

    LabelPeriod = new QLabel(QStringLiteral("Период не выбран"), this);
    LabelPeriod->setObjectName(QStringLiteral("LabelPeriod"));
    QFont f = LabelPeriod->font();
    f.setBold(true);
    LabelPeriod->setFont(f);
    main->addWidget(LabelPeriod);

    auto* bottom = new QHBoxLayout;
    BBHelp = new QPushButton(QStringLiteral("Справка (F1)"), this);
    BBHelp->setObjectName(QStringLiteral("BBHelp"));
    bottom->addWidget(BBHelp);
    bottom->addStretch(1);
    BBOK = new QPushButton(QStringLiteral("OK (F9)"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBClose = new QPushButton(QStringLiteral("Закрыть (Esc)"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    // In a dialog, Enter pressed in a field clicks an autoDefault button; this stops that for all
    // three.
    for (QPushButton* b : {BBHelp, BBOK, BBClose})
        b->setAutoDefault(false);
    bottom->addWidget(BBOK);
    bottom->addWidget(BBClose);
    main->addLayout(bottom);

    // Triggering a disabled QAction does nothing, and the OK and close buttons work only by
    // triggering these actions.
    ActionOK->setEnabled(true);
    ActionClose->setEnabled(true);
    connect(ActionOK, &QAction::triggered, this, &TFormSelectPeriod::ActionOkExecute);
    connect(BBOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(BBClose, &QPushButton::clicked, ActionClose, &QAction::trigger);
    ActionHelp = new QAction(QStringLiteral("Справка"), this);
    ActionHelp->setObjectName(QStringLiteral("ActionHelp"));
    ActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    ActionHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionHelp);
    connect(ActionHelp, &QAction::triggered, this, &TFormSelectPeriod::ActionHelpExecute);
    connect(BBHelp, &QPushButton::clicked, ActionHelp, &QAction::trigger);
    setFixedSize(520, 240);
}

TFormSelectPeriod::~TFormSelectPeriod() = default;

QString TFormSelectPeriod::HelpText()
{
    return QStringLiteral("Для перехода по вкладкам выбора временных\r\nпериодов используйте CTRL + клавиша "
                          "\"вверх\"\\\"вниз\"\r\nили СTRL + TAB.");
}

// Shows the pages whose letters occur in the argument, in either case. The position of a letter in
// Letters() is its tab index, so that order must match the order of the pages. The first letter
// passed picks the opening page, even if its tab is not the leftmost.
void TFormSelectPeriod::SetKinds(const QString& letters)
{
    const QString up = letters.toUpper();
    const QString all = Letters();
    for (int i = 0; i < all.size(); ++i)
        PCMode->setTabVisible(i, up.contains(all.at(i)));
    if (!up.isEmpty())
        SetInitialKind(up.left(1));
}

void TFormSelectPeriod::SetInitialKind(const QString& letter)
{
    // Falls back to the first visible tab, in case the requested letter is unknown or its page is
    // hidden.
    for (int i = 0; i < PCMode->count(); ++i)
        if (PCMode->isTabVisible(i)) {
            PCMode->setCurrentIndex(i);
            break;
        }
    const int i = Letters().indexOf(letter.trimmed().toUpper());
    // indexOf finds an empty string at position 0, so a blank letter has to be ruled out
    // separately.
    if (i >= 0 && !letter.trimmed().isEmpty() && PCMode->isTabVisible(i))
        PCMode->setCurrentIndex(i);
}

// Fills every page from one period, so that switching tabs keeps the same place in time. The end
// comes first in the argument list. Without a valid start nothing changes; without a valid end the
// start is used for both.
void TFormSelectPeriod::SetDates(const QDate& endIn, const QDate& start)
{
    if (!start.isValid())
        return;
    const QDate end = endIn.isValid() ? endIn : start;
    FrYear->SetYear(start.year());
    FrHalfYear->SetYear(start.year());
    // Integer division finds the part: for August, (8 - 1) / 6 = 1 is the second half-year, and (8
    // - 1) / 3 = 2 below is the third quarter.
    FrHalfYear->SetPartIndex((start.month() - 1) / 6);
    FrQuarter->SetYear(start.year());
    FrQuarter->SetPartIndex((start.month() - 1) / 3);
    FrMonth->SetYear(start.year());
    FrMonth->SetPartIndex(start.month() - 1);
    FrMonthDiapBeg->SetYear(start.year());
    FrMonthDiapBeg->SetPartIndex(start.month() - 1);
    FrMonthDiapEnd->SetYear(end.year());
    FrMonthDiapEnd->SetPartIndex(end.month() - 1);
    deSelWeek->setDate(start);
    DEDay->setDate(start);
    DEDiapasonBeg->setDate(start);
    DEDiapasonEnd->setDate(end);
}

// Offers the open end: the given text is the date that replaces the end of the period while the
// box is ticked. Blank text clears the tick and unlocks the end month.
void TFormSelectPeriod::SetOpenEnd(const QString& dateText)
{
    OpenEndText = dateText;
    PanelUnlimitDE->show();
    if (dateText.trimmed().isEmpty()) {
        const QSignalBlocker block(CBUnlimitDE);
        CBUnlimitDE->setChecked(false);
        FrMonthDiapEnd->SetReadOnly(false);
    }
}

void TFormSelectPeriod::SetOpenEndTicked(bool flag, bool resetDates)
{
    {
        // setChecked would emit toggled, which is connected to this same method.
        const QSignalBlocker block(CBUnlimitDE);
        CBUnlimitDE->setChecked(flag);
    }
    // With the tick on, the end comes from OpenEndText, so the end month is locked.
    FrMonthDiapEnd->SetReadOnly(flag);
    QPalette p = CBUnlimitDE->palette();
    p.setColor(QPalette::WindowText, flag ? QColor(Qt::red) : QColor(Qt::black));
    CBUnlimitDE->setPalette(p);
    if (!flag && resetDates && Start.isValid())
        SetDates(QDate(), Start);
    // Needed because the blocked signal triggers no recompute.
    ActionChangeExecute();
}

bool TFormSelectPeriod::OpenEndTicked() const
{
    return CBUnlimitDE->isChecked();
}

void TFormSelectPeriod::Highlight()
{
    for (int i = 0; i < PCMode->count(); ++i)
        PCMode->tabBar()->setTabTextColor(i, i == PCMode->currentIndex() ? QColor(0, 0, 128) : QColor(Qt::black));
}

void TFormSelectPeriod::ActionChangeExecute()
{
    Highlight();
    // Reset first, so an index without a case, such as -1 for no tab, leaves the period unset.
    Start = End = EndExclusive = QDate();
    switch (PCMode->currentIndex()) {
    case 0:
        Start = FrYear->StartDate();
        End = FrYear->EndDate();
        break;
    case 1:
        Start = FrHalfYear->StartDate();
        End = FrHalfYear->EndDate();
        break;
    case 2:
        Start = FrQuarter->StartDate();
        End = FrQuarter->EndDate();
        break;
    case 3:
        Start = FrMonth->StartDate();
        End = FrMonth->EndDate();
        break;
    case 4:
        Start = FrMonthDiapBeg->StartDate();
        End = FrMonthDiapEnd->EndDate();
        break;
    case 5: {
        const QDate d = deSelWeek->date();
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this steps back to Monday: for
        // Wednesday 15.05.2024 it adds 1 - 3 = -2 days, giving 13.05, and the week ends on 19.05.
        Start = d.addDays(1 - d.dayOfWeek());
        End = Start.addDays(6);
        break;
    }
    case 6: Start = End = DEDay->date(); break;
    case 7:
        Start = DEDiapasonBeg->date();
        End = DEDiapasonEnd->date();
        break;
    default: break;
    }
    // isVisibleTo, unlike isVisible, also works before the dialog is on screen. It is false while
    // another tab is current, since the tab widget hides that page, so the open end affects only
    // the page with the span of months.
    if (PanelUnlimitDE->isVisibleTo(this) && CBUnlimitDE->isChecked())
        End = parse(OpenEndText);
    // The first day after the period, for half-open comparisons such as "date < EndExclusive". It
    // is set even when Start is later than End, so its validity does not prove the order.
    if (End.isValid())
        EndExclusive = End.addDays(1);
    QPalette p = LabelPeriod->palette();
    if (!Start.isValid() || !End.isValid()) {
        LabelPeriod->setText(QStringLiteral("Дата начала\\окончания периода не выбрана"));
        p.setColor(QPalette::WindowText, Qt::red);
    } else if (Start > End) {
        LabelPeriod->setText(QStringLiteral("Дата начала больше даты окончания"));
        p.setColor(QPalette::WindowText, Qt::red);
    } else {
        LabelPeriod->setText(QStringLiteral("Выбран период: с ") + text(Start) + QStringLiteral(" по ") + text(End));
        p.setColor(QPalette::WindowText, Qt::blue);
    }
    LabelPeriod->setPalette(p);
}

// Accepts only a complete period in the right order. Otherwise it shows an error and the dialog
// stays open for correction.
void TFormSelectPeriod::ActionOkExecute()
{
    ActionChangeExecute();
    if (Start.isValid() && End.isValid() && EndExclusive.isValid()) {
        if (Start > End)
            TClassCFDialog::ShowError(QStringLiteral("Дата начала больше даты окончания!"));
        else
            SetModalResult(QDialog::Accepted);
        return;
    }
    TClassCFDialog::ShowError(QStringLiteral("Не установлена дата начала\\окончания!"));
}

void TFormSelectPeriod::ActionHelpExecute()
{
    TClassCFDialog::ShowInformation(HelpText());
}

void TFormSelectPeriod::FormShow()
{
    TFormBase::FormShow();
    // Setters that change no value emit no signal, so the period, label and tab colours are
    // brought up to date here before the user sees them.
    ActionChangeExecute();
}

// start and end serve as input and output in dd.MM.yyyy form, while endExclusive is output only.
// On cancel the function returns false and leaves all three strings untouched. A start that cannot
// be parsed opens the dialog on its defaults, built around today.
bool RunPeriodDialog(const QString& kinds, QString& start, QString& end, QString& endExclusive, QWidget* owner)
{
    TFormSelectPeriod form(owner);
    form.SetKinds(kinds);
    form.SetDates(parse(end), parse(start));
    if (form.ShowModal() != QDialog::Accepted)
        return false;
    start = text(form.Start);
    end = text(form.End);
    endExclusive = text(form.EndExclusive);
    return true;
}

// ---------------------------------------------------------------------------
// TFrameSelectDatePeriod

TFrameSelectDatePeriod::TFrameSelectDatePeriod(QWidget* parent) : TFrameBaseSelectDel(parent)
{
    SetVersion(QStringLiteral("TFrameSelectDatePeriod"), QStringLiteral("1.0.0.13"), true, QString(),
               QStringLiteral("02.04.2010\\09.12.2015"));
    setObjectName(QStringLiteral("FrameSelectDatePeriod"));
    SetLabel(QStringLiteral("Период:"));
}

bool TFrameSelectDatePeriod::SelectFromDirectory()
{
    FocusEdit();
    TFormSelectPeriod form(parentWidget());
    // Must precede SetInitialKind, which selects only among visible tabs.
    form.SetKinds(Kinds);
    if (!InitialKind.isEmpty())
        form.SetInitialKind(InitialKind);
    form.SetDates(End, Start);
    form.Start = Start;
    if (!OpenEndText.isEmpty()) {
        // The text has to be stored and the panel shown before the tick is set, because setting
        // the tick recomputes the period from both.
        form.SetOpenEnd(OpenEndText);
        form.SetOpenEndTicked(OpenEndTicked, false);
    }
    const int result = form.ShowModal();
    // Read before the result is tested, so the state of the tick is kept even after a cancel,
    // unlike the dates.
    if (!OpenEndText.isEmpty())
        OpenEndTicked = form.OpenEndTicked();
    if (result != QDialog::Accepted)
        return false;
    Start = form.Start;
    End = form.End;
    EndExclusive = form.EndExclusive;
    RefreshText();
    // Emitted last, so that handlers already find the new dates and text.
    emit Selected();
    return true;
}

// Builds the shown text from the stored dates; the edit is never parsed back. SingleDate takes
// precedence over EndOnly, a one-day period appears as a single date, and an invalid Start gives
// blank text.
void TFrameSelectDatePeriod::RefreshText()
{
    QString t;
    if (Start.isValid()) {
        if (SingleDate)
            t = text(Start);
        else if (EndOnly)
            t = text(End);
        else {
            t = text(Start);
            if (Start != End)
                t = QStringLiteral("с ") + text(Start) + QStringLiteral(" по ") + text(End);
        }
    }
    EditFrame->setText(t);
    EditFrame->setToolTip(t);
}

// The dates are reset along with the edit, or the getters would go on returning the old period.
// The open-end settings are not touched here.
void TFrameSelectDatePeriod::Clear()
{
    TFrameBaseSelectDel::Clear();
    Start = End = EndExclusive = QDate();
    RefreshText();
}

// Takes the end first, like SetDates. An invalid start or a reversed range is ignored without
// notice and the previous period stays; a missing end makes a one-day period. Unlike a choice in
// the dialog, it does not emit Selected.
void TFrameSelectDatePeriod::SetPeriod(const QDate& endIn, const QDate& start)
{
    if (!start.isValid())
        return;
    const QDate end = endIn.isValid() ? endIn : start;
    if (start > end)
        return;
    Start = start;
    End = end;
    // Keeps EndExclusive one day past End: an end of 31.12.2024 gives 01.01.2025.
    EndExclusive = end.addDays(1);
    RefreshText();
}

// Takes any QDate format, independent of the one shown in the edit; an unset date gives an empty
// string. The two getters below work the same way.
QString TFrameSelectDatePeriod::GetStartText(const QString& format) const
{
    return Start.isValid() ? Start.toString(format) : QString();
}

QString TFrameSelectDatePeriod::GetEndText(const QString& format) const
{
    return End.isValid() ? End.toString(format) : QString();
}

QString TFrameSelectDatePeriod::GetEndExclusiveText(const QString& format) const
{
    return EndExclusive.isValid() ? EndExclusive.toString(format) : QString();
}
