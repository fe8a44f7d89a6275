#pragma once
// Period selection: the dialog "Выбор временного периода" (a year, a half,
// a quarter, a month, a range of months, a week, a day or any two dates),
// the year and year-part frames it is built from, and the selection frame
// "Период:" that shows a period (or one date) and opens the dialog.
//
//     QString from = "01.01.2024", to, toExclusive;
//     if (RunPeriodDialog("myhqpd", from, to, toExclusive)) ...
#include "FormBaseUnit.h"
#include "FrameBaseLabelUnit.h"
#include "FrameBaseSelectDelUnit.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// A year with an up-down control; kind "Y".
class TFrameDateYear : public TFrameBaseLabel {
    Q_OBJECT
public:
    explicit TFrameDateYear(QWidget* parent = nullptr);
    int Year() const;
    void SetYear(int year);
    virtual QDate StartDate() const;
    virtual QDate EndDate() const;
    QString Kind() const { return FKind; }
    bool SetReadOnly(bool flag) override;

    QLineEdit* EditYear = nullptr;
    QFrame* UpDownYear = nullptr;

signals:
    void Changed();

protected:
    QString FKind = QStringLiteral("Y");
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
};

// A year and a part of it: a month ("M"), a half ("H") or a quarter ("Q").
class TFrameDateYearPart : public TFrameDateYear {
    Q_OBJECT
public:
    explicit TFrameDateYearPart(QWidget* parent = nullptr);
    // Refills the list for the kind, converting the selected index.
    void SetPartKind(const QString& kind);
    int PartIndex() const;
    void SetPartIndex(int index);
    QDate StartDate() const override;
    QDate EndDate() const override;
    bool SetReadOnly(bool flag) override;

    QComboBox* CBYearPart = nullptr;

    static QStringList MonthNames();
};

class TFormSelectPeriod : public TFormBase {
    Q_OBJECT
public:
    explicit TFormSelectPeriod(QWidget* parent = nullptr);
    ~TFormSelectPeriod() override;

    // The tab letters in order: "YHQMPWCD".
    static QString Letters() { return QStringLiteral("YHQMPWCD"); }
    void SetKinds(const QString& letters);
    void SetInitialKind(const QString& letter);
    // Presets every tab from the dates (end unset: the start).
    void SetDates(const QDate& end, const QDate& start);
    void SetOpenEnd(const QString& dateText);
    void SetOpenEndTicked(bool flag, bool resetDates);
    bool OpenEndTicked() const;

    // Computes the period of the active tab and shows it in LabelPeriod.
    void ActionChangeExecute();
    // F9: closes with OK when the period is complete and in order.
    void ActionOkExecute();
    void ActionHelpExecute();
    void FormShow() override;

    QDate Start, End, EndExclusive;
    QString OpenEndText;

    QTabWidget* PCMode = nullptr;
    TFrameDateYear* FrYear = nullptr;
    TFrameDateYearPart* FrHalfYear = nullptr;
    TFrameDateYearPart* FrQuarter = nullptr;
    TFrameDateYearPart* FrMonth = nullptr;
    TFrameDateYearPart* FrMonthDiapBeg = nullptr;
    TFrameDateYearPart* FrMonthDiapEnd = nullptr;
    QDateEdit* deSelWeek = nullptr;
    QDateEdit* DEDay = nullptr;
    QDateEdit* DEDiapasonBeg = nullptr;
    QDateEdit* DEDiapasonEnd = nullptr;
    QLabel* LabelPeriod = nullptr;
    QFrame* PanelUnlimitDE = nullptr;
    QCheckBox* CBUnlimitDE = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBClose = nullptr;
    QPushButton* BBHelp = nullptr;
    QAction* ActionHelp = nullptr;

    static QString HelpText();

private:
    void Highlight();
};

// Shows the dialog with the kinds and dates; on OK the three dates as "dd.mm.yyyy".
bool RunPeriodDialog(const QString& kinds, QString& start, QString& end, QString& endExclusive,
                     QWidget* owner = nullptr);

class TFrameSelectDatePeriod : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameSelectDatePeriod(QWidget* parent = nullptr);

    bool SelectFromDirectory() override;
    void RefreshText() override;
    void Clear() override;
    bool IsEmpty() const { return !Start.isValid(); }
    // Ignored when start is unset or after end; an unset end is the start.
    void SetPeriod(const QDate& end, const QDate& start);
    QString GetStartText(const QString& format = QStringLiteral("dd.MM.yyyy")) const;
    QString GetEndText(const QString& format = QStringLiteral("dd.MM.yyyy")) const;
    QString GetEndExclusiveText(const QString& format = QStringLiteral("dd.MM.yyyy")) const;

    QDate Start, End, EndExclusive;
    QString Kinds = QStringLiteral("myhqpd");
    QString InitialKind;
    QString OpenEndText;
    bool SingleDate = false;
    bool EndOnly = false;
    bool OpenEndTicked = false;
};
