#pragma once
// Screenshots of windows driven by screen tests: with ZANTREL_SHOTS set to
// a folder, Shot saves the window as <folder>/<name>.png; otherwise nothing.
#include <QApplication>
#include <QDir>
#include <QWidget>

inline void Shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZANTREL_SHOTS");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    w->window()->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}
