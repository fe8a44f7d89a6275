#include "WindowPlacementUnit.h"

#include "IniFileUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kState = QStringLiteral("State");
const QString stNormal = QStringLiteral("Normal");
const QString stMaximized = QStringLiteral("Maximized");
} // namespace

TWindowPlacement::TWindowPlacement(QWidget* form) : QObject(form), FForm(form) {}

QString TWindowPlacement::DefaultIniFileName()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".ini");
}

QString TWindowPlacement::IniFileName() const
{
    return FIniFileName.isEmpty() ? DefaultIniFileName() : FIniFileName;
}

QString TWindowPlacement::Section() const
{
    if (!FSection.isEmpty())
        return FSection;
    if (FForm && !FForm->objectName().isEmpty())
        return FForm->objectName();
    return FForm ? QString::fromLatin1(FForm->metaObject()->className()) : QString();
}

bool TWindowPlacement::Save()
{
    if (!FActive || !FForm)
        return false;
    TIniFile ini(IniFileName());
    const QString s = Section();
    const bool maximized = FForm->isMaximized();
    const QRect r = maximized ? FForm->normalGeometry() : FForm->geometry();
    bool ok = true;
    if (r.isValid()) {
        ok = ini.WriteString(s, kLeft, QString::number(r.x())) && ok;
        ok = ini.WriteString(s, kTop, QString::number(r.y())) && ok;
        ok = ini.WriteString(s, kWidth, QString::number(r.width())) && ok;
        ok = ini.WriteString(s, kHeight, QString::number(r.height())) && ok;
    }
    ok = ini.WriteString(s, kState, maximized ? stMaximized : stNormal) && ok;
    return ok;
}

bool TWindowPlacement::Restore()
{
    if (!FActive || !FForm)
        return false;
    TIniFile ini(IniFileName());
    const QString s = Section();
    bool okL = false, okT = false, okW = false, okH = false;
    const int l = ini.ReadString(s, kLeft).toInt(&okL);
    const int t = ini.ReadString(s, kTop).toInt(&okT);
    const int w = ini.ReadString(s, kWidth).toInt(&okW);
    const int h = ini.ReadString(s, kHeight).toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return false;
    const QRect r(l, t, w, h);
    bool onScreen = false;
    const auto screens = QGuiApplication::screens();
    for (QScreen* sc : screens)
        if (sc->availableGeometry().intersects(r))
            onScreen = true;
    if (okL && okT && onScreen)
        FForm->setGeometry(r);
    else
        FForm->resize(w, h);
    if (ini.ReadString(s, kState).compare(stMaximized, Qt::CaseInsensitive) == 0)
        FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
    return true;
}

bool TWindowPlacement::WriteValue(const QString& key, const QString& value)
{
    if (!FActive)
        return false;
    TIniFile ini(IniFileName());
    return ini.WriteString(Section(), key, value);
}

QString TWindowPlacement::ReadValue(const QString& key, const QString& defaultValue) const
{
    if (!FActive)
        return defaultValue;
    TIniFile ini(IniFileName());
    return ini.ReadString(Section(), key, defaultValue);
}
