#pragma once
// The progress log: the coloured lines and the gauge of a long operation. The
// program shows them in the progress window, zantrel-cli on stderr, tests keep
// them in memory.
#include "ColorUnit.h"

#include <QString>
#include <QStringList>

enum TFontStyle { fsNormal = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4 };

struct TLogLine {
    QString Text;
    int Size = 8;
    int Style = fsNormal;
    TColor Color = clWindowText;
};

class IProgressLog {
public:
    virtual ~IProgressLog() = default;
    virtual void AddLine(const QString& text, int size = 8, int style = fsNormal, TColor color = clWindowText) = 0;
    // Negative index: the last line. The line is removed and the new one added
    // at the end, or inserted at the index.
    virtual void ReplaceLine(const QString& text, int index = -1, int style = fsNormal, TColor color = clWindowText,
                             int size = 8) = 0;
    virtual void DeleteLine(int index = -1) = 0;
    virtual void InitProgress(int total, int start) = 0;
    virtual void IncProgress(int step = 1) = 0;
    // Shows the gauge strip, hides the OK and close strips.
    virtual void ProgressMode(int total, int start) = 0;
    // ProgressMode(total, 0), shown modelessly and not closable.
    virtual void ShowProgress(int total, double widthFactor = 1.0) = 0;
    // Leaves progress mode: hides the gauge, shows the close strip (and the OK
    // strip when asked).
    virtual void ResultMode(bool showOk = false) = 0;
    // Hide if visible, set closable, show modally (returns the modal result:
    // 1 OK, 0 cancel) or modelessly (returns 0).
    virtual int ShowInfo(bool modal, bool closable) = 0;
    // Lets pending window messages run; true when the user asked to cancel.
    virtual bool ProcessEvents() = 0;
    virtual bool Cancelled() const = 0;
    virtual QList<TLogLine> Lines() const = 0;
    // A question asked in the log's own window: the lines, in their colours and
    // sizes, with OK and "Отмена" (Enter confirms, Esc cancels); true for OK.
    // Without a window of its own the question goes to the dialog service as
    // one box with the lines' texts, so batch work and tests answer it as any
    // other question.
    virtual bool ConfirmLines(const QList<TLogLine>& lines, const QString& caption);
};

// A log that keeps the lines in memory and shows nothing (tests, batch work).
class TMemoryProgressLog : public IProgressLog {
public:
    void AddLine(const QString& text, int size = 8, int style = fsNormal, TColor color = clWindowText) override;
    void ReplaceLine(const QString& text, int index = -1, int style = fsNormal, TColor color = clWindowText,
                     int size = 8) override;
    void DeleteLine(int index = -1) override;
    void InitProgress(int total, int start) override;
    void IncProgress(int step = 1) override;
    void ProgressMode(int total, int start) override;
    void ShowProgress(int total, double widthFactor = 1.0) override;
    void ResultMode(bool showOk = false) override;
    int ShowInfo(bool modal, bool closable) override;
    bool ProcessEvents() override { return FCancelled; }
    bool Cancelled() const override { return FCancelled; }
    QList<TLogLine> Lines() const override { return FLines; }

    QString Text() const; // all lines joined by "\n"
    void RequestCancel() { FCancelled = true; }

    int Total = 0;
    int Position = 0;
    int Gauge = 0; // 0..100
    bool GaugeVisible = false;
    bool Closable = true;
    int ShowInfoCalls = 0;
    bool LastShowModal = false;

protected:
    // The gauge rule of the progress window, shared by every implementation.
    void StepGauge(int step);
    QList<TLogLine> FLines;
    int FLastGaugePos = 0;
    bool FCancelled = false;
};
