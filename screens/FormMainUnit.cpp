#include "FormMainUnit.h"

#include "ClassBaseUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "DirectoryLoadUnit.h"
#include "FormInfoViewUnit.h"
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
    FInfo->setText(QStringLiteral("Справочники: ЛПУ - %1, населённых пунктов - %2, улиц - %3.\nУчастков - %4, адресов участков - %5.")
                       .arg(count("lpu")).arg(count("city")).arg(count("street")).arg(count("ma_sector")).arg(count("ma_addr")));
    c.Commit();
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
