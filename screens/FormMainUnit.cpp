#include "FormMainUnit.h"

#include "ClassBaseUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "DirectoryLoadCommandUnit.h"
#include "FormInfoViewUnit.h"
#include "FormSectUnionUnit.h"
#include "SectorCommandsUnit.h"
#include "ProgramStartUnit.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>

TFormMain::TFormMain(const QString& programFolder, QWidget* parent) : QMainWindow(parent)
{
    TVersionRegistry::Register({QStringLiteral("TFormMain"), QStringLiteral("1.0.0.1"), QStringLiteral("11.11.2011"), QString()});
    setObjectName(QStringLiteral("FormMain"));
    FSettings = new TClassMainSettings(programFolder);

    QString message;
    if (!TProgramStart::CheckDrive(FSettings->ExecutablePath(), message)) {
        TClassCFDialog::ShowError(message, QStringLiteral("Ошибка"));
        FSettings->StartFailed = true;
    } else if (!TProgramStart::CheckName(FSettings->ExecutablePath(), FSettings->VersionInfo.OriginalFileName, message)) {
        TClassCFDialog::ShowError(message, QStringLiteral("Ошибка"));
        FSettings->StartFailed = true;
    }
    setWindowTitle(TProgramStart::Caption());
    FInfo = new QLabel(this);
    FInfo->setObjectName(QStringLiteral("LabelInfo"));
    FInfo->setAlignment(Qt::AlignCenter);
    FInfo->setWordWrap(true);
    setCentralWidget(FInfo);
    BuildMenu();
    resize(900, 600);
}

void TFormMain::BuildMenu()
{
    QMenu* sectors = menuBar()->addMenu(QStringLiteral("Участки"));
    sectors->setObjectName(QStringLiteral("NSectors"));
    QAction* lpu = sectors->addAction(QStringLiteral("Выбор ЛПУ..."), this, &TFormMain::NChooseLpu);
    lpu->setObjectName(QStringLiteral("NChooseLpu"));
    lpu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    sectors->addSeparator();
    const struct {
        const char* Name;
        const char* Text;
        int Mode;
    } exports[] = {{"NUploadUnion", "Выгрузка участков для объединения", 1},
                   {"NUploadFoms", "Выгрузка участков в ФОМС", 2},
                   {"NUploadDoct", "Выгрузка врачей и подразделений", 3}};
    for (const auto& e : exports) {
        const int mode = e.Mode;
        QAction* a = sectors->addAction(QString::fromUtf8(e.Text), this, [this, mode] { NExport(mode); });
        a->setObjectName(QString::fromLatin1(e.Name));
    }
    QAction* merge = sectors->addAction(QStringLiteral("Загрузка пакета объединения участков..."), this, &TFormMain::NMerge);
    merge->setObjectName(QStringLiteral("NOperLoad"));

    QMenu* service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("NService"));
    QAction* load = service->addAction(QStringLiteral("Загрузка справочников"), this, &TFormMain::NServiceLoad);
    load->setObjectName(QStringLiteral("NServiceLoad"));
    service->addSeparator();
    QAction* quit = service->addAction(QStringLiteral("Выход"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("NExit"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
}

void TFormMain::SetDatabase(TFbDatabase* database)
{
    FDatabase = database;
    RefreshInfo();
}

void TFormMain::RefreshInfo()
{
    if (!FDatabase || !FDatabase->Connected())
        return;
    TClassConnectionIB c(FDatabase);
    auto count = [&c](const char* table) {
        return c.QueryValue(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toLongLong();
    };
    QString lpuText = QStringLiteral("ЛПУ не выбрано (Участки -> Выбор ЛПУ...).");
    if (const int lpu = SelectedLpu()) {
        const QString name =
            c.QueryValueWithParams(QStringLiteral("select name from lpu where npp = :npp"), {lpu}, {QStringLiteral("npp")})
                .toString();
        lpuText = QStringLiteral("ЛПУ: [%1] %2").arg(lpu).arg(name);
    }
    FInfo->setText(lpuText + QStringLiteral("\n\nСправочники: ЛПУ - %1, населённых пунктов - %2, улиц - %3.\nУчастков - %4, адресов участков - %5.")
                                 .arg(count("lpu")).arg(count("city")).arg(count("street")).arg(count("ma_sector")).arg(count("ma_addr")));
    c.Commit();
}

int TFormMain::SelectedLpu()
{
    bool ok = false;
    const int lpu = FSettings->GetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.lpu")).toInt(&ok);
    return ok ? lpu : 0;
}

void TFormMain::NChooseLpu()
{
    if (!FDatabase)
        return;
    TDataSet* ds = TClassConnectionBase::OpenDataSet(
        FDatabase, QStringLiteral("select npp, name, master from lpu order by master desc, npp"));
    if (!ds)
        return;
    QStringList items;
    QList<int> codes;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        codes.append(ds->FieldByName(QStringLiteral("npp")).AsInteger());
        items.append(QStringLiteral("[%1] ").arg(codes.last()) + ds->FieldByName(QStringLiteral("name")).AsString() +
                     (ds->FieldByName(QStringLiteral("master")).AsInteger() == 1 ? QStringLiteral(" (фондодержатель)")
                                                                                  : QString()));
    }
    delete ds;
    if (items.isEmpty()) {
        TClassCFDialog::ShowWarning(QStringLiteral("Справочник ЛПУ пуст.\r\nЗагрузите справочники: \"Сервис\" -> \"Загрузка справочников\"."),
                                    QStringLiteral("Внимание"));
        return;
    }
    int chosen = 0;
    if (TClassCFDialog::ChooseFromList(QStringLiteral("Выберите ЛПУ:"), QStringLiteral("Выбор"), items, mbOK | mbCancel,
                                       mkConfirmation, chosen) != mbOK ||
        chosen < 0 || chosen >= codes.size())
        return;
    FSettings->SetSectionParam(QStringLiteral("Forms"), QStringLiteral("FormMain.lpu"), codes.at(chosen));
    RefreshInfo();
}

void TFormMain::NExport(int mode)
{
    if (!FDatabase)
        return;
    if (SelectedLpu() == 0) {
        TClassCFDialog::ShowWarning(QStringLiteral("Не выбрано ЛПУ!"), QStringLiteral("Внимание"));
        return;
    }
    TFormInfoView info(this);
    NOperUpLoadClick(FDatabase, FSettings, SelectedLpu(), mode, &info);
    RefreshInfo();
}

void TFormMain::NMerge()
{
    if (!FDatabase)
        return;
    RunSectUnion(this, FDatabase, SelectedLpu());
    RefreshInfo();
}

void TFormMain::NServiceLoad()
{
    if (!FDatabase)
        return;
    TFormInfoView info(this);
    NServiceLoadClick(FDatabase, &info);
    RefreshInfo();
}

TFormMain::~TFormMain()
{
    delete FSettings;
}
