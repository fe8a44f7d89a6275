/*
 * Merges applications through one TApplMerge in three steps: a staging table is created when the
 * window is first shown, an archive is loaded into it, and the start button loads the staged data
 * with the chosen replacement options. SetConnection creates the merge object, so it has to come
 * before LoadLpu, and both before the window is shown. FStaging records that the table exists and
 * has to be dropped. RunApplUnion goes through this order for its caller.
 */
#include "FormApplUnionUnit.h"

#include "ApplMergeUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "FormInfoViewUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCountText = QStringLiteral("Загружено записей во временную таблицу из файла слияния: ");
}

TFormApplUnion::TFormApplUnion(QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormApplUnion"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\30.12.2026"));
    setObjectName(QStringLiteral("FormApplUnion"));
    setWindowTitle(QStringLiteral("Слияние заявлений о прикреплении"));
    resize(640, 260);
    Settings = TClassMainSettings::Instance();
    auto* main = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    LabelXMLFile = new QLabel(QStringLiteral("Файл для слияния"), this);
    LabelXMLFile->setObjectName(QStringLiteral("LabelXMLFile"));
    EditXMLFile = new QLineEdit(this);
    EditXMLFile->setObjectName(QStringLiteral("EditXMLFile"));
    EditXMLFile->setReadOnly(true);
    SBLoadXMLFile = new QPushButton(QStringLiteral("Выбрать"), this);
    SBLoadXMLFile->setObjectName(QStringLiteral("SBLoadXMLFile"));
    // Push buttons in a dialog are auto-default, so without this Enter could press one of them.
    SBLoadXMLFile->setAutoDefault(false);
    fileRow->addWidget(LabelXMLFile);
    fileRow->addWidget(EditXMLFile, 1);
    fileRow->addWidget(SBLoadXMLFile);
    main->addLayout(fileRow);
    LabelCount = new QLabel(kCountText + QStringLiteral("0"), this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    LabelCount->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    main->addWidget(LabelCount);
    CBReplaceGuid = new QCheckBox(
        QStringLiteral("Удалять предыдущие заявления с тем же идентификатором (GUID) - РЕКОМЕНДУЕТСЯ не менять"), this);
    CBReplaceGuid->setObjectName(QStringLiteral("CBReplaceGuid"));
    // Replacement by GUID starts switched on, as its caption recommends; the other two start off.
    CBReplaceGuid->setChecked(true);
    CBReplacePolicy =
        new QCheckBox(QStringLiteral("Удалять предыдущие заявления с тем же серией\\номером полиса"), this);
    CBReplacePolicy->setObjectName(QStringLiteral("CBReplacePolicy"));
    CBReplacePerson = new QCheckBox(QStringLiteral("Удалять предыдущие заявления с тем же ФИО+ДР"), this);
    CBReplacePerson->setObjectName(QStringLiteral("CBReplacePerson"));
    for (QCheckBox* c : {CBReplaceGuid, CBReplacePolicy, CBReplacePerson})
        main->addWidget(c);
    LabelRunning = new QLabel(QStringLiteral("Выполняется запрос!"), this);
    LabelRunning->setObjectName(QStringLiteral("LabelRunning"));
    LabelRunning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LabelRunning->hide();
    main->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelRunning);
    bottom->addStretch(1);
    BitBtnStart = new QPushButton(QStringLiteral("Начать загрузку"), this);
    BitBtnStart->setObjectName(QStringLiteral("BitBtnStart"));
    BitBtnStart->setAutoDefault(false);
    BBClose = new QPushButton(QStringLiteral("Закрыть (Esc)"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBClose->setAutoDefault(false);
    bottom->addWidget(BitBtnStart);
    bottom->addWidget(BBClose);
    main->addLayout(bottom);

    ActionClose->setEnabled(true);
    connect(BBClose, &QPushButton::clicked, ActionClose, &QAction::trigger);
    connect(SBLoadXMLFile, &QPushButton::clicked, this, [this] { SBLoadXMLFileClick(); });
    connect(BitBtnStart, &QPushButton::clicked, this, [this] { BitBtnStartClick(); });
}

// Covers a window destroyed while the table still exists. After done has run, FStaging is false
// and nothing is dropped a second time.
TFormApplUnion::~TFormApplUnion()
{
    if (FMerge && FStaging)
        FMerge->DropStagingTable();
}

// Each call makes a new TApplMerge, which does not know an institution set on the previous one, so
// LoadLpu has to follow. The current Settings pointer is handed over here, and changing it later
// does not reach the merge.
void TFormApplUnion::SetConnection(TComponent* connection)
{
    TFormBase::SetConnection(connection);
    FDb = dynamic_cast<TFbDatabase*>(connection);
    FMerge = std::make_unique<TApplMerge>(FDb, Settings);
}

// Gives false before SetConnection or when the merge refuses the institution; FLpunpp changes only
// on success.
bool TFormApplUnion::LoadLpu(int lpunpp)
{
    if (!FMerge || !FMerge->SetLpu(lpunpp))
        return false;
    FLpunpp = lpunpp;
    return true;
}

void TFormApplUnion::FormShow()
{
    TFormBase::FormShow();
    // A window shown again keeps the table it has, with whatever is staged in it.
    if (FStaging || !FMerge)
        return;
    if (!FMerge->CreateStagingTable()) {
        // Without the table there is nothing to work on, so the window closes as rejected.
        // FStaging is still false, so no drop is tried.
        TClassCFDialog::ShowError(FMerge->Message().Text, FMerge->Message().Caption);
        SetModalResult(QDialog::Rejected);
        return;
    }
    FStaging = true;
    setWindowTitle(QStringLiteral("Слияние заявлений для ЛПУ: ") + FMerge->Lpu().Name);
    UpdateCount();
}

void TFormApplUnion::UpdateCount()
{
    LabelCount->setText(kCountText + QString::number(FMerge ? FMerge->StagedCount() : 0));
}

void TFormApplUnion::SBLoadXMLFileClick()
{
    const QString chosen = TClassCFDialog::AskOpenFile(QString(), QString(), FMerge->ArchiveFilter());
    // A cancelled dialog leaves the staged data and the shown path alone.
    if (!chosen.isEmpty())
        LoadArchive(chosen);
}

bool TFormApplUnion::LoadArchive(const QString& archivePath)
{
    FMerge->SetLog(nullptr);
    const bool ok = FMerge->LoadArchive(archivePath);
    // A failed load empties the path, so the field does not name an archive that was not staged.
    EditXMLFile->setText(ok ? QDir::toNativeSeparators(FMerge->ArchivePath()) : QString());
    if (!ok)
        TClassCFDialog::MessageBox(FMerge->Message().Text, FMerge->Message().Caption, mbOK, mkWarning);
    // The count is read again after a failure too, since the load may have changed the table
    // before it stopped.
    UpdateCount();
    return ok;
}

void TFormApplUnion::BitBtnStartClick()
{
    TFormInfoView info(this);
    info.resize(500, info.height());
    // The log points to a local window, so it has to be taken back before this method returns.
    FMerge->SetLog(&info);
    TApplMergeOptions o;
    o.ReplaceGuid = CBReplaceGuid->isChecked();
    o.ReplacePolicy = CBReplacePolicy->isChecked();
    o.ReplacePerson = CBReplacePerson->isChecked();
    LabelRunning->show();
    // Lets the label be painted now, because Load then holds this thread until it ends.
    QApplication::processEvents();
    const bool ok = FMerge->Load(o);
    LabelRunning->hide();
    FMerge->SetLog(nullptr);
    // This case is told apart by the caption text alone, so the string has to stay equal to the
    // one TApplMerge sets. The window stays open and the info window is not shown.
    if (!ok && FMerge->Message().Caption == QStringLiteral("Нет данных")) {
        TClassCFDialog::MessageBox(FMerge->Message().Text, FMerge->Message().Caption, mbOK, mkWarning);
        UpdateCount();
        return;
    }
    // Success and the remaining failures both show the collected lines. After a failure the window
    // stays open, with the path emptied.
    info.ShowInfo(true, true);
    EditXMLFile->clear();
    UpdateCount();
    if (ok)
        SetModalResult(QDialog::Accepted);
}

// Drops the table before the dialog ends and clears the flag, so that the destructor does not
// repeat it.
void TFormApplUnion::done(int result)
{
    if (FMerge && FStaging) {
        FMerge->DropStagingTable();
        FStaging = false;
    }
    TFormBase::done(result);
}

// Returns the dialog's result, or -1 when the institution was refused and no window was shown; -1
// differs from both Rejected (0) and Accepted (1).
int RunApplUnion(QWidget* parent, TFbDatabase* db, int lpunpp)
{
    TFormApplUnion form(parent);
    form.SetConnection(db);
    if (!form.LoadLpu(lpunpp)) {
        TClassCFDialog::ShowWarning(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"));
        return -1;
    }
    return form.ShowModal();
}
