#pragma once
// The status strip of the data grid, written into the frame's status panels:
// the position ("3/6", with "..." while rows are still coming), the marked
// count, and the state of the last operation: red with the wait cursor while
// it runs, its text with the time it took when done. Nothing is written
// while the strip is hidden.
#include <QColor>
#include <QElapsedTimer>
#include <QObject>

class TFrameBaseEx;

class TGridStatus : public QObject {
    Q_OBJECT
public:
    explicit TGridStatus(TFrameBaseEx* frame);
    ~TGridStatus() override;

    // Events "BEFOREOPEN" (the text is shown at once; user input waits),
    // "AFTEROPEN" (the text and the time since BEFOREOPEN), "QUERYERROR",
    // "TEXT" (any case).
    void Notify(const QString& event, const QString& text);
    // rows 0: no data.
    void ShowPosition(int rows, int current, bool complete, int marked);
    // Gives the cursor back when an operation ended without AFTEROPEN.
    void RestoreCursor();
    QColor Color() const;
    static QColor RunningColor() { return QColor(255, 0, 0); }
    static QColor DoneColor() { return QColor(0, 128, 128); }

private:
    void Paint(const QColor& color);

    TFrameBaseEx* FFrame;
    QElapsedTimer FClock;
    qint64 FStartTime = 0;
    bool FWaitCursor = false;
};
