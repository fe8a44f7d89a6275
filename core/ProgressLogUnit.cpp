/*
 * Keeps the lines and gauge of a long operation in memory, and gives a log without its own window
 * a way to ask a question. ProgressMode and ShowProgress make the gauge visible and start the
 * counters through InitProgress; IncProgress then moves them through StepGauge. Position counts
 * even while the gauge is hidden, but the gauge itself moves only while GaugeVisible is set and
 * Total is positive.
 */
#include "ProgressLogUnit.h"

#include "DialogServiceUnit.h"

void TMemoryProgressLog::AddLine(const QString& text, int size, int style, TColor color)
{
    FLines.append({text, size, style, color});
}

void TMemoryProgressLog::ReplaceLine(const QString& text, int index, int style, TColor color, int size)
{
    TLogLine line{text, size, style, color};
    // An index outside the list, not just a negative one, means the last line; an empty list
    // simply gains the new line.
    if (index < 0 || index >= FLines.size()) {
        if (!FLines.isEmpty())
            FLines.removeLast();
        FLines.append(line);
    } else {
        FLines.removeAt(index);
        FLines.insert(index, line);
    }
}

void TMemoryProgressLog::DeleteLine(int index)
{
    if (FLines.isEmpty())
        return;
    if (index < 0 || index >= FLines.size())
        FLines.removeLast();
    else
        FLines.removeAt(index);
}

void TMemoryProgressLog::InitProgress(int total, int start)
{
    Total = total;
    Position = start;
    FLastGaugePos = start;
    Gauge = 0;
}

void TMemoryProgressLog::StepGauge(int step)
{
    // The gauge shows the share of the work done, moved on once the work since
    // its last move reaches a whole percent of the total.
    Position += step;
    if (!GaugeVisible || Total <= 0)
        return;
    if (Position < Total && FLastGaugePos < Total) {
        // With a total of 250, position 2 gives 200 and the gauge stays, while position 3 gives
        // 300 and moves it to 1. The qint64 product keeps large counts from overflowing.
        if (qint64(Position - FLastGaugePos) * 100 >= Total) {
            Gauge = qBound(0, int(qint64(Position) * 100 / Total), 100);
            FLastGaugePos = Position;
        }
    } else {
        Gauge = 100;
    }
}

void TMemoryProgressLog::IncProgress(int step)
{
    StepGauge(step);
}

void TMemoryProgressLog::ProgressMode(int total, int start)
{
    GaugeVisible = true;
    // Two zeros only show the gauge again and keep the counters of the work in hand.
    if (total != 0 || start != 0)
        InitProgress(total, start);
}

void TMemoryProgressLog::ShowProgress(int total, double)
{
    ProgressMode(total, 0);
    Closable = false;
}

void TMemoryProgressLog::ResultMode(bool)
{
    GaugeVisible = false;
}

int TMemoryProgressLog::ShowInfo(bool modal, bool closable)
{
    Closable = closable;
    ++ShowInfoCalls;
    LastShowModal = modal;
    return 0;
}

QString TMemoryProgressLog::Text() const
{
    QStringList l;
    for (const TLogLine& line : FLines)
        l.append(line.Text);
    return l.join(QLatin1Char('\n'));
}

bool IProgressLog::ConfirmLines(const QList<TLogLine>& lines, const QString& caption)
{
    QStringList texts;
    for (const TLogLine& l : lines)
        texts << l.Text;
    return TClassCFDialog::MessageBox(texts.join(QStringLiteral("\r\n")), caption, mbOK | mbCancel, mkConfirmation) ==
           mbOK;
}
