#pragma once
// The menu "Отчеты": the parameter dialog of the reports "Список адресов
// участка" (1) and "Список неоптимизированных адресов" (2), the run in the
// progress window and the written file opened in the spreadsheet program.
//
//     RunReport(this, database, 1, sectorGuid, lpunpp);   // R1 of a sector
//     RunReport(this, database, 2, QString(), lpunpp);    // R2 of an institution
#include "FormFrameArrayUnit.h"

#include <memory>

class TComponent;
class TClassReportRList;
class TFrameBaseCombo;
class TFrameBaseSelect;
class TFrameDialog;

class TFormReportRList : public TFormFrameArray {
    Q_OBJECT
public:
    // report: 1 or 2; sectorGuid may be empty, lpunpp 0 (the sector's
    // institution is then shown).
    TFormReportRList(QWidget* parent, TComponent* connection, int report, const QString& sectorGuid, int lpunpp);
    ~TFormReportRList() override;

    // The file proposed: the folder remembered under Report / R1.Dir, or
    // the reports folder, and "Список адресов участка.xlsx".
    static QString ProposedFile();

    // The checks of OK, each refusal in an error box: file name, folder,
    // sector; the folder is remembered; an existing file needs the replace
    // question and must be replaceable; the template must be readable.
    // False keeps the dialog open.
    bool AcceptParams();
    // The dialog, then the run; true when the file was written (and opened).
    bool Execute();

    int Report() const { return FReport; }
    TClassReportRList* Runner() const { return FRunner.get(); }

    TFrameDialog* FrFile = nullptr;
    TFrameBaseSelect* FrLpu = nullptr;
    TFrameBaseSelect* FrSector = nullptr;
    TFrameBaseCombo* FrReport = nullptr;

private:
    // Shows the runner's refusal in an error box; false.
    bool Refused();

    int FReport;
    std::unique_ptr<TClassReportRList> FRunner;
};

// The entry of the main window's menu.
bool RunReport(QWidget* owner, TComponent* connection, int report, const QString& sectorGuid, int lpunpp);
