#include "GridStatusUnit.h"

#include "ClassCFDateUnit.h"
#include "FrameBaseExUnit.h"

#include <QApplication>

TGridStatus::TGridStatus(TFrameBaseEx* frame) : QObject(frame), FFrame(frame)
{
    FClock.start();
}

TGridStatus::~TGridStatus()
{
    RestoreCursor();
}

void TGridStatus::RestoreCursor()
{
    if (FWaitCursor) {
        QApplication::restoreOverrideCursor();
        FWaitCursor = false;
    }
}

QColor TGridStatus::Color() const
{
    return FFrame->PanelState->palette().color(QPalette::Window);
}

void TGridStatus::Paint(const QColor& color)
{
    QPalette p = FFrame->PanelState->palette();
    p.setColor(QPalette::Window, color);
    FFrame->PanelState->setPalette(p);
}

void TGridStatus::Notify(const QString& event, const QString& text)
{
    if (!FFrame->StatusVisible())
        return;
    const QString e = event.trimmed().toUpper();
    Paint(RunningColor());
    RestoreCursor();
    if (e == QStringLiteral("BEFOREOPEN")) {
        FFrame->SetStatusText(0, QString());
        FFrame->SetStatusText(2, text);
        FStartTime = FClock.elapsed();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FWaitCursor = true;
        // Let the text be seen before a long step; user input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else if (e == QStringLiteral("AFTEROPEN")) {
        Paint(DoneColor());
        FFrame->SetStatusText(2, text + TClassCFDate::FormatDuration(true, FClock.elapsed() - FStartTime));
    } else if (e == QStringLiteral("QUERYERROR")) {
        FFrame->SetStatusText(2, text);
    } else if (e == QStringLiteral("TEXT")) {
        Paint(DoneColor());
        FFrame->SetStatusText(2, text);
    }
}

void TGridStatus::ShowPosition(int rows, int current, bool complete, int marked)
{
    if (!FFrame->StatusVisible())
        return;
    if (rows > 0) {
        QString t = QString::number(current + 1) + QStringLiteral("/") + QString::number(rows);
        if (!complete)
            t += QStringLiteral("...");
        FFrame->SetStatusText(0, t);
        FFrame->SetStatusText(1, QStringLiteral("Выделено:") + QString::number(marked));
    } else {
        FFrame->SetStatusText(0, QString());
        FFrame->SetStatusText(1, QStringLiteral("Выделено:0"));
    }
}
