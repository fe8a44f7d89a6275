/*
 * Asks for the parameters of one of two address reports, runs it and opens the written file.
 * RunReport builds the form and Execute drives it: OK goes through AcceptParams, and the run
 * starts only once that has accepted. Form and run share the runner's parameter object: the
 * constructor puts the sector and institution there, AcceptParams the file name. The runner's
 * refusals reach the user through Refused.
 */
#include "ReportRListUnit.h"

#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassReportRListUnit.h"
#include "ClassSectorUnit.h"
#include "ClassXLSUnit.h"
#include "DialogServiceUnit.h"
#include "FormInfoViewUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseLabelUnit.h"
#include "FrameBaseSelectUnit.h"
#include "FramePathUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>

namespace {
const QString kFileName = QStringLiteral("Список адресов участка.xlsx");

// Blank counts as not set: the value is trimmed, and without a settings object the result is empty
// too, so ProposedFile has a single case to test.
QString Setting()
{
    TClassMainSettings* s = TClassMainSettings::Instance();
    return s ? s->GetSectionParam(QStringLiteral("Report"), QStringLiteral("R1.Dir")).trimmed() : QString();
}
} // namespace

// Any report number except 2 becomes 1, so FReport - 1 is always a valid index (0 or 1) into the
// two names of FrReport.
TFormReportRList::TFormReportRList(QWidget* parent, TComponent* connection, int report, const QString& sectorGuid,
                                   int lpunpp)
    : TFormFrameArray(parent), FReport(report == 2 ? 2 : 1), FRunner(new TClassReportRList)
{
    SetVersion(QStringLiteral("TFormReportRList"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.12.2026"));
    setObjectName(QStringLiteral("FormReportRList"));
    FRunner->SetConnection(connection);
    CountVisibleOnly = true;
    FrArray->CreateAndLink(&FrFile, &FrLpu, &FrSector, &FrReport);
    FrFile->setObjectName(QStringLiteral("FrFile"));
    FrLpu->setObjectName(QStringLiteral("FrLpu"));
    FrSector->setObjectName(QStringLiteral("FrSector"));
    FrReport->setObjectName(QStringLiteral("FrReport"));
    TFrameBaseLabel::AlignLabels(
        {FrFile, FrLpu, FrSector, FrReport}, false, true, {},
        {QStringLiteral("Файл"), QStringLiteral("ЛПУ"), QStringLiteral("Участок"), QStringLiteral("Отчет")});

    FrFile->SetKind(QStringLiteral("FILESAVE"));
    FrFile->SetPath(ProposedFile());

    // The given sector (and its institution) or the given institution.
    TClassReportParam* p = FRunner->Param();
    TClassSector sector;
    sector.SetConnection(connection);
    // An unknown guid leaves the sector unset and does not stop the form from opening; the sector
    // check then falls to OK. A positive lpunpp wins over the sector's own institution, which is
    // taken only for 0 or less.
    if (!sectorGuid.trimmed().isEmpty() && sector.LoadByGuid(sectorGuid.trimmed())) {
        p->SectorGuid = sector.Guid();
        FrSector->SetText(sector.DisplayText());
        if (lpunpp <= 0)
            lpunpp = sector.Institution()->NppAsInteger();
    }
    if (lpunpp > 0 && p->Lpu()->LoadByNpp(lpunpp))
        FrLpu->SetText(p->Lpu()->DisplayText());
    FrLpu->SetReadOnly(true);
    FrSector->SetReadOnly(true);
    FrSector->setVisible(FReport == 1);

    FrReport->SetItems({TClassReportRList::ReportName(1), TClassReportRList::ReportName(2)});
    FrReport->SetItemIndex(FReport - 1);
    FrReport->SetReadOnly(true);
    setWindowTitle(QStringLiteral("Выбор параметров"));
    resize(620, height()); // room for a file path
    // The frame hidden just now leaves the layouts before the form fits.
    FrArray->layout()->invalidate();
    // The outer layout caches sizes as well, so both levels are invalidated before AutoFit
    // measures; otherwise report 2 could be fitted with room for the hidden sector row.
    FrArray->updateGeometry();
    layout()->invalidate();
    AutoFit();
}

// Defined here because unique_ptr needs the complete TClassReportRList to delete it, and the
// header only declares that class.
TFormReportRList::~TFormReportRList() = default;

QString TFormReportRList::ProposedFile()
{
    QString folder = Setting();
    if (folder.isEmpty()) {
        TClassMainSettings* s = TClassMainSettings::Instance();
        folder = s ? s->GetReportFolder() : QDir::homePath();
        // An empty folder with settings present means GetReportFolder failed. The box gives the
        // reason, and the proposal is then the bare file name.
        if (s && folder.isEmpty())
            TClassCFDialog::ShowError(s->Errors().JoinMessages());
    }
    return QDir(folder).filePath(kFileName);
}

bool TFormReportRList::AcceptParams()
{
    TClassReportParam* p = FRunner->Param();
    p->FileName = FrFile->Path();
    if (!FRunner->CheckParams(FReport))
        return Refused();
    // Stored only after CheckParams has passed, but before the replace question, so the folder is
    // remembered even when the user answers No.
    if (TClassMainSettings* s = TClassMainSettings::Instance())
        s->SetSectionParam(QStringLiteral("Report"), QStringLiteral("R1.Dir"), QDir::toNativeSeparators(p->Folder));
    // Answering No returns false without an error box, unlike the refusals around it: the user
    // made the choice and can pick another name.
    if (FRunner->TargetExists() &&
        TClassCFDialog::MessageBox(TClassReportRList::ReplaceQuestion(), TClassReportRList::ReplaceCaption(),
                                   mbYes | mbNo, mkConfirmation) != mbYes)
        return false;
    if (!FRunner->CheckReplace())
        return Refused();
    TClassMainSettings* s = TClassMainSettings::Instance();
    return FRunner->LoadTemplate(s ? s->TemplatesFolder() : QString()) || Refused();
}

bool TFormReportRList::Refused()
{
    TClassCFDialog::ShowError(FRunner->Refusal());
    return false;
}

bool TFormReportRList::Execute()
{
    if (ShowModalValidated([this] { return AcceptParams(); }) != QDialog::Accepted)
        return false;
    // Only hidden, not destroyed: the form owns the runner and its parameters, which the run and
    // the opening of the file still use.
    hide();
    TFormInfoView info(parentWidget());
    info.setWindowTitle(TClassReportRList::ReportName(FReport));
    if (!FRunner->Run(FReport, &info)) {
        // A run refused before its work says why in a box; a failed one
        // has said it in the progress window.
        if (!FRunner->Refusal().isEmpty())
            Refused();
        return false;
    }
    info.close();
    TClassXLS::OpenInSpreadsheet(FRunner->Param()->FileName);
    return true;
}

bool RunReport(QWidget* owner, TComponent* connection, int report, const QString& sectorGuid, int lpunpp)
{
    TFormReportRList form(owner, connection, report, sectorGuid, lpunpp);
    return form.Execute();
}
