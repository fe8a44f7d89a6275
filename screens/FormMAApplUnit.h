#pragma once
// The application register "Подача заявок о прикреплении": the attachment
// applications of one institution with their colours, the four searches and
// the additional filters; add, change, delete, mark, set sector, change date,
// turn into detachments, the two exports and the merge.
//
//     RunMAAppl(mainWindow, db, lpu);      // the main window's F10 command
//     ShowApplicationsHelp(mainWindow);    // "Справка по заявлениям"
//
// The commands on selected rows run one bound statement per selected row (or
// the current row when none is marked) in one transaction and report the
// selected, changed and refused counts.
#include "FormGridViewUnit.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TClassLpu;
class TClassMainSettings;
class TFbDatabase;
class TFrameSelectDatePeriod;
class TFrameSelectSecType;

class TFormMAAppl : public TFormGridView {
    Q_OBJECT
public:
    explicit TFormMAAppl(QWidget* parent = nullptr);
    ~TFormMAAppl() override;

    void SetConnection(TComponent* connection) override;
    // The institution of the register (loaded from the directory).
    bool SetLpu(int lpunpp);
    int Lpunpp() const { return FLpunpp; }
    TClassMainSettings* Settings = nullptr;

    void FormShow() override;
    // Sets the grid and the filters up (once); FormShow calls it.
    void SetupGrid();
    // The list again, with the search and the additional filters.
    void ApplyFilters();

    // ---- commands ----
    void ActionAddExecute(int tag); // 1 add, 2 change
    void ActionDelExecute();
    void NOperMark0Click(int tag); // 0 unexported, 1 exported
    void NOperSectorClick();
    void NOperChangeDAClick();
    void NOperRType2Click();
    void NOper2FomsClick(int tag); // 1 fund, 2 merge
    void NOperLoadClick();
    void ActionHelpExecute();

    // The pickers the commands use (replaceable by tests): a sector of the
    // institution (its guid, empty = none), a date (null = cancelled), and
    // the editor run for a row.
    std::function<QString()> PickSector;
    std::function<QDate()> AskDate;
    std::function<int(int lpunpp, const QString& guid, bool allowChange)> RunEditor;

    // The guids the commands work on.
    QStringList SelectedGuids();
    // The text of the last summary box (also shown).
    QString LastSummary() const { return FLastSummary; }

    static QStringList ColumnFields();
    static QStringList ColumnTitleTexts();
    static QList<int> DefaultWidths();
    static QString BaseSql();
    static QString LegendText();

    // ---- widgets ----
    QLabel* LabelLpu = nullptr;
    QLabel* LabelLegend = nullptr;
    QComboBox* CBStatus = nullptr;
    QComboBox* CBRType = nullptr;
    QLineEdit* EditFile = nullptr;
    TFrameSelectDatePeriod* FrDAt = nullptr; // "Дата заявл-я:"
    TFrameSelectSecType* FrSecType = nullptr; // "Тип участка:"
    QLineEdit* EditIdSect = nullptr;
    QPushButton* BBPickSector = nullptr; // "..."
    QLineEdit* EditCmt = nullptr;
    QComboBox* CBSectPresence = nullptr;
    QPushButton* BBAdd = nullptr;
    QPushButton* BBEdit = nullptr;
    QPushButton* BBDel = nullptr;
    QPushButton* BBOper = nullptr; // "Операции"
    QPushButton* BBHelp = nullptr;
    QMenu* PMOper = nullptr;
    QAction* ActionAdd = nullptr; // F2
    QAction* ActionEdit = nullptr; // F4
    QAction* ActionDel = nullptr; // F3
    QAction* ActionHelp = nullptr; // F1
    QAction* NOperMark0 = nullptr;
    QAction* NOperMark1 = nullptr;
    QAction* NOperSector = nullptr;
    QAction* NOperChangeDA = nullptr;
    QAction* NOperRType2 = nullptr;
    QAction* NOper2FomsMerge = nullptr;
    QAction* NOperLoad = nullptr;
    QAction* NOper2Foms = nullptr;

public slots:
    void done(int result) override;

private:
    void BuildFilterPanel();
    void ClearFilters();
    // One statement per guid in one transaction; -1 on a database error
    // (rolled back, the error box shown).
    int ExecForGuids(const QString& sql, const QStringList& guids, const QVariantList& values, const QStringList& names,
                     const QString& failText);
    void Summary(int selected, int changed, const QString& middle, const QString& caption);
    bool ConfirmYesNo(const QString& text, const QString& caption);
    QString PickSectorFromRegister();
    QDate AskDateDialog();
    void SaveSettings();
    TFbDatabase* FDb = nullptr;
    TClassLpu* FLpu;
    int FLpunpp = 0;
    bool FGridSet = false;
    bool FSettingsSaved = false;
    QString FLastSummary;
};

// The main window's command: "Необходимо выбрать ЛПУ!" without an
// institution, the warning about an institution without sectors, otherwise
// the register, modally. Returns the modal result (-1 when not shown).
int RunMAAppl(QWidget* parent, TFbDatabase* db, const TClassLpu& lpu);
int RunMAAppl(QWidget* parent, TFbDatabase* db, int lpunpp);
// The help on applications ("Справка по заявлениям"), in the information window.
void ShowApplicationsHelp(QWidget* parent);
// The lines of that help: text, size, bold, colour.
struct THelpLine {
    QString Text;
    int Size;
    bool Bold;
    unsigned int Color;
};
QList<THelpLine> ApplicationsHelpLines();
// The application export as the register's menu runs it: the refusal boxes,
// the confirmation in an information window, the closing box.
bool ExportApplications(QWidget* parent, TFbDatabase* db, const TClassLpu& lpu, int mode);
