#pragma once
// The main window's help on working with sectors and the "О программе" box.
class QWidget;
class TComponent;
class TClassMainSettings;
class IProgressLog;

// The lines of "Справка по участкам" into a log (the window shows them).
void FillSectorHelp(IProgressLog* log);
// The lines of "О программе" (the database version is read through the connection).
void FillAboutLines(IProgressLog* log, TComponent* connection, TClassMainSettings* settings);
// The two windows, modal, released when closed.
void ShowSectorHelp(QWidget* parent);
void ShowAbout(QWidget* parent, TComponent* connection, TClassMainSettings* settings);
