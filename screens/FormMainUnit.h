#pragma once
// The main window. Its construction makes the settings object and runs the
// environment checks (local disk, executable name) and sets the caption.
#include <QMainWindow>

class TClassMainSettings;
class TFbDatabase;
class QLabel;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // programFolder empty: the executable's folder.
    explicit TFormMain(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~TFormMain() override;
    TClassMainSettings* Settings() const { return FSettings; }
    // The database after a successful start: the menu commands work on it.
    void SetDatabase(TFbDatabase* database);

private:
    void BuildMenu();
    void RefreshInfo();
    void NServiceLoad();
    void NChooseLpu();
    void NExport(int mode);
    void NMerge();
    // The institution chosen (setting Forms FormMain.lpu); 0 when none.
    int SelectedLpu();

    TClassMainSettings* FSettings;
    TFbDatabase* FDatabase = nullptr;
    QLabel* FInfo = nullptr;
};
