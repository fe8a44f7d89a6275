#pragma once
// "Настройки": the backup reminder period and the settings the running
// program reads each time it needs them (home region, the fund's web address,
// the region's old-policy series, the operator code). They take effect at once.
#include <QString>

class QWidget;
class TClassMainSettings;

// True when OK was pressed and the values were stored.
bool ShowSettingsDialog(QWidget* parent, TClassMainSettings* settings);

// The stored form of the reminder period typed in the dialog: the absolute
// value of the number, 45 when the text is not a number.
int BackUpDaysFromText(const QString& text);
