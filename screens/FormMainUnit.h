#pragma once
// The main window. Its construction makes the settings object and runs the
// environment checks (local disk, executable name) and sets the caption.
#include <QMainWindow>

class TClassMainSettings;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // programFolder empty: the executable's folder.
    explicit TFormMain(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~TFormMain() override;
    TClassMainSettings* Settings() const { return FSettings; }

private:
    TClassMainSettings* FSettings;
};
