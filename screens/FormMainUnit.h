#pragma once
// The main window: the institution and the sector at the top, the address
// composition of the sector in three tabs (houses, whole streets, whole
// settlements), the function keys acting on the active tab, and the main menu
// reaching every other operation. Its construction makes the settings object,
// runs the environment checks (local disk, executable name) and sets the
// caption; SetDatabase after a successful start fills it.
#include "FormBaseUnit.h"

#include <QHash>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TClassLpu;
class TClassMainSettings;
class TClassSector;
class TFbDatabase;
class TFrameSelectLpu;
class TFrameSelectSector;
class TFormSectorAddrBase;

class TFormMain : public TFormBase {
    Q_OBJECT
public:
    // programFolder empty: the executable's folder.
    explicit TFormMain(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~TFormMain() override;
    TClassMainSettings* Settings() const { return FSettings; }
    // The database after a successful start: the steps of the first show
    // (institution, sector and tab from the settings, the three address views).
    void SetDatabase(TFbDatabase* database);
    TFbDatabase* Database() const { return FDatabase; }

    // Re-runs the queries of the three address views.
    void RefreshViews();
    // The selection an address operation needs; shows what is missing.
    bool CheckSelection();
    // The chosen institution (npp) and sector (guid); 0 / empty when none.
    int LpuNpp() const;
    QString SectorGuid() const;
    TClassLpu* Lpu() const;
    TClassSector* Sector() const;
    // The view of a tab (0 houses, 1 streets, 2 settlements).
    TFormSectorAddrBase* View(int index) const;
    // The menu item of an object name ("NOperSector").
    QAction* MenuAction(const QString& name) const { return FMenuActions.value(name); }
    // The backup reminder runs after the first show (tests switch it off).
    bool RemindOnShow = true;
    void AskBackupReminder();

    // ---- widgets ----
    QMenuBar* MainMenu1 = nullptr;
    QFrame* PanelLpu = nullptr;
    TFrameSelectLpu* FrLpu = nullptr;
    QToolButton* SBLpuExist = nullptr;
    QFrame* PanelSector = nullptr;
    TFrameSelectSector* FrSector = nullptr;
    QFrame* PanelShowAll = nullptr;
    QCheckBox* CBShowAll = nullptr;
    QTabWidget* PCMain = nullptr;
    QWidget* TSHome = nullptr;
    QWidget* TSStreet = nullptr;
    QWidget* TSNP = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BBClose = nullptr;

    QAction* ActionF2 = nullptr;
    QAction* ActionF3 = nullptr;
    QAction* ActionF4 = nullptr;
    QAction* ActionF6 = nullptr;
    QAction* ActionF7 = nullptr;
    QAction* ActionF8 = nullptr;
    QAction* ActionSectorF11 = nullptr;
    QAction* ActionSectorF12 = nullptr;

public slots:
    void ActionCloseExecute() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildWindow();
    void BuildActions();
    void BuildMenu();
    void CreateViews();
    void ReleaseWindowKeys(TFormSectorAddrBase* view);
    void RestoreSelection();
    void SaveSelection();
    void RunMenuItem(const QString& name, int tag);

    // The tab handlers and the keys.
    void TabChanged();
    void AddressAction(int kind); // 1 add, 2 change, 3 delete
    void FilterAction(int kind); // 6 clear, 7 apply, 8 field list
    void ChooseLpu();
    void ChooseSector();
    void ShowAllToggled(bool on);
    // Another institution chosen: the sector is emptied and the views re-run.
    void LpuChanged();

    // The menu commands.
    void NOperApplClick();
    void NOperRegisterClick(const QString& name);
    void NOperUpLoadClick(int tag);
    void NOperLoadClick();
    void NServiceLoadClick();
    void NServiceBackupClick();
    void NServiceClearClick();
    void NServiceSettingsClick();
    void NReportClick(int tag);
    void NHelpAttachClick();
    void NHelpRemoteClick();
    void SBLpuExistClick();
    bool NeedLpu(const QString& caption = QStringLiteral("Внимание"), bool error = false,
                 const QString& text = QStringLiteral("Не выбрано ЛПУ!"));

    TClassMainSettings* FSettings;
    TFbDatabase* FDatabase = nullptr;
    TFormSectorAddrBase* FViews[3] = {nullptr, nullptr, nullptr};
    QHash<QString, QAction*> FMenuActions;
    bool FSelectionRestored = false;
};
