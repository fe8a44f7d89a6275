#include "FormMainUnit.h"

#include "ClassBaseUnit.h"
#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "ProgramStartUnit.h"

#include <QLabel>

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
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(900, 600);
}

TFormMain::~TFormMain()
{
    delete FSettings;
}
