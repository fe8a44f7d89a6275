#include "FrameBaseExUnit.h"

#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TFrameBaseEx::TFrameBaseEx(QWidget* parent) : TFrameBase(parent)
{
    SetVersion(QStringLiteral("TFrameBaseEx"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("06.10.2009\\24.03.2011"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    PanelCaption = new QFrame(this);
    PanelCaption->setObjectName(QStringLiteral("PanelCaption"));
    PanelCaption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelCaption->setAutoFillBackground(true);
    auto* cl = new QHBoxLayout(PanelCaption);
    cl->setContentsMargins(4, 2, 4, 2);
    LabelCaption = new QLabel(PanelCaption);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    QFont bold = LabelCaption->font();
    bold.setBold(true);
    LabelCaption->setFont(bold);
    cl->addWidget(LabelCaption, 1);
    PanelCaption->hide();
    main->addWidget(PanelCaption);

    PanelClient = new QFrame(this);
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    ClientLayout = new QVBoxLayout(PanelClient);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->setSpacing(0);
    main->addWidget(PanelClient, 1);

    PanelStatus = new QFrame(this);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    auto* sl = new QHBoxLayout(PanelStatus);
    sl->setContentsMargins(0, 1, 0, 1);
    sl->setSpacing(1);
    PanelState = new QFrame(PanelStatus);
    PanelState->setObjectName(QStringLiteral("PanelState"));
    PanelState->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelState->setFixedSize(16, 18);
    PanelState->setAutoFillBackground(true);
    sl->addWidget(PanelState);
    StatusBar = new QFrame(PanelStatus);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* bl = new QHBoxLayout(StatusBar);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(1);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setMinimumWidth(StatusWidths[i]);
        if (i < 2)
            StatusPanels[i]->setFixedWidth(StatusWidths[i]);
        bl->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    sl->addWidget(StatusBar, 1);
    main->addWidget(PanelStatus);

    FramePM = new QMenu(this);
    FramePM->setObjectName(QStringLiteral("FramePM"));
    ActionList = new QObject(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    ActionHighLightCaptionOn = new QAction(this);
    ActionHighLightCaptionOn->setObjectName(QStringLiteral("ActionHighLightCaptionOn"));
    connect(ActionHighLightCaptionOn, &QAction::triggered, this, [this] { HighLightCaptionOn(); });
    ActionHighLightCaptionOff = new QAction(this);
    ActionHighLightCaptionOff->setObjectName(QStringLiteral("ActionHighLightCaptionOff"));
    connect(ActionHighLightCaptionOff, &QAction::triggered, this, [this] { HighLightCaptionOff(); });
    ActionSelectItem = new QAction(this);
    ActionSelectItem->setObjectName(QStringLiteral("ActionSelectItem"));

    FCaptionColor = palette().color(QPalette::Button);
}

void TFrameBaseEx::SetCaption(const QString& text)
{
    FCaption = text.trimmed();
    LabelCaption->setText(FCaption);
    PanelCaption->setVisible(!FCaption.isEmpty());
}

void TFrameBaseEx::SetStatusVisible(bool flag)
{
    FStatusVisible = flag;
    PanelStatus->setVisible(flag);
}

void TFrameBaseEx::SetStatusText(int part, const QString& text)
{
    if (part >= 0 && part < 3)
        StatusPanels[part]->setText(text);
}

QString TFrameBaseEx::StatusText(int part) const
{
    return part >= 0 && part < 3 ? StatusPanels[part]->text() : QString();
}

void TFrameBaseEx::PaintCaption(const QColor& color)
{
    QPalette p = PanelCaption->palette();
    p.setColor(QPalette::Window, color);
    PanelCaption->setPalette(p);
}

QColor TFrameBaseEx::CaptionStripColor() const
{
    return PanelCaption->palette().color(QPalette::Window);
}

void TFrameBaseEx::SetCaptionColor(const QColor& color)
{
    FCaptionColor = color;
    PaintCaption(color);
}

void TFrameBaseEx::StoreCaptionColor()
{
    FCaptionColor = CaptionStripColor();
}

void TFrameBaseEx::HighLightCaptionOn()
{
    if (FHighlightColor.isValid() && !FCaption.isEmpty())
        PaintCaption(FHighlightColor);
}

void TFrameBaseEx::HighLightCaptionOff()
{
    if (FHighlightColor.isValid() && !FCaption.isEmpty())
        PaintCaption(FCaptionColor);
}

QString TFrameBaseEx::ReportsFolder()
{
    QString program;
    if (TClassMainSettings* s = TClassMainSettings::Instance())
        program = s->ProgramFolderNoSep();
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath();
    return QDir(program).filePath(QStringLiteral("Отчеты"));
}

namespace {
QString FolderOf(const QString& defaultName)
{
    const QFileInfo fi(defaultName);
    if (defaultName.contains(QLatin1Char('/')) || defaultName.contains(QLatin1Char('\\')))
        return QDir::cleanPath(fi.path());
    return TFrameBaseEx::ReportsFolder();
}

bool EnsureFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    TClassCFDialog::MessageBox(QStringLiteral("Не удается создать каталог:\r\n") + folder, QStringLiteral("Внимание"),
                               mbOK, mkWarning);
    return false;
}
} // namespace

bool TFrameBaseEx::ChooseSaveFile(const QString& defaultName, const QString& filter)
{
    const QString folder = FolderOf(defaultName);
    if (!EnsureFolder(folder))
        return false;
    const QString name = TClassCFDialog::AskSaveFile(QFileInfo(defaultName).fileName(), folder, filter);
    if (name.isEmpty())
        return false;
    FSaveFileName = name;
    return true;
}

bool TFrameBaseEx::ChooseOpenFile(const QString& defaultName, const QString& filter)
{
    const QString folder = FolderOf(defaultName);
    const QString name = TClassCFDialog::AskOpenFile(QFileInfo(defaultName).fileName(),
                                                     QFileInfo(folder).isDir() ? folder : QString(), filter);
    if (name.isEmpty())
        return false;
    FOpenFileName = name;
    return true;
}

void TFrameBaseEx::contextMenuEvent(QContextMenuEvent* event)
{
    if (!FramePM->actions().isEmpty()) {
        FramePM->popup(event->globalPos());
        event->accept();
        return;
    }
    TFrameBase::contextMenuEvent(event);
}

void TFrameBaseEx::Assign(const TFrameBase* source)
{
    TFrameBase::Assign(source);
    auto* src = qobject_cast<const TFrameBaseEx*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseEx")))
        return;
    FHighlightColor = src->FHighlightColor;
    SetCaption(src->FCaption);
    SetStatusVisible(src->FStatusVisible);
}
