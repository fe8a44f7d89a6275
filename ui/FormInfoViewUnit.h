#pragma once
// The progress and log window of long operations: coloured lines in a
// read-only rich text, a gauge, and the OK / close strips. It is the GUI's
// progress log: operations written against IProgressLog show here.
#include "FormBaseUnit.h"
#include "ProgressLogUnit.h"

class QFrame;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextCharFormat;
class QTextEdit;

class TFormInfoView : public TFormBase, public TMemoryProgressLog {
    Q_OBJECT
public:
    explicit TFormInfoView(QWidget* parent = nullptr);
    ~TFormInfoView() override;

    // IProgressLog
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
    bool ConfirmLines(const QList<TLogLine>& lines, const QString& caption) override;
    bool ProcessEvents() override;

    void ActionIncProgress() { IncProgress(1); }
    // Empties the text.
    void ClearLines();

    bool IsClosable() const { return Closable; }
    void SetClosable(bool closable) { Closable = closable; }
    bool EnterConfirms() const { return FEnterConfirms; }
    void SetEnterConfirms(bool on) { FEnterConfirms = on; }
    bool ProcessMessages() const { return FProcessMessages; }
    void SetProcessMessages(bool on) { FProcessMessages = on; }
    int LastGaugePosition() const { return FLastGaugePos; }
    int GaugeValue() const;
    bool GaugeShown() const;
    bool OkShown() const;
    bool CloseShown() const;

    // "Копировать все" / "Копировать выделенное".
    void CopyAll();
    void CopySelected();

    // Confirm (OK) and cancel as the keys and buttons do: nothing happens
    // while the window is not closable.
    void Confirm();
    void Cancel();

    QTextEdit* RichEditInfo = nullptr;
    QMenu* PMInfo = nullptr;
    QAction* NCopyAll = nullptr;
    QAction* NCopySelected = nullptr;
    QFrame* PanelGauge = nullptr;
    QProgressBar* GaugeInfo = nullptr;
    QFrame* PanelButtons = nullptr;
    QFrame* PanelOK = nullptr;
    QFrame* PanelClose = nullptr;
    QPushButton* BBOk = nullptr;
    QPushButton* BBCancel = nullptr;
    QAction* ActionEnter = nullptr;

public slots:
    void ActionCloseExecute() override;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QTextCharFormat LineFormat(int size, int style, TColor color);
    void InsertBlock(int index, const TLogLine& line);
    void RemoveBlock(int index);
    void ScrollToEnd();
    void Changed();
    void ShowGauge(bool on);

    bool FEnterConfirms = true;
    bool FProcessMessages = true;
    int FStart = 0;
    int FBaseWidth = 0;
};
