#pragma once
// A frame with a caption strip on top and a status strip at the bottom (a
// small state panel and a three-part status bar), a popup menu and the
// save-file choice: the base of the data grid frame.
#include "FrameBaseUnit.h"

class QAction;
class QLabel;
class QMenu;
class QVBoxLayout;

class TFrameBaseEx : public TFrameBase {
    Q_OBJECT
public:
    explicit TFrameBaseEx(QWidget* parent = nullptr);

    // Trimmed; the caption strip is visible exactly when the text is not empty.
    void SetCaption(const QString& text);
    QString Caption() const { return FCaption; }
    void SetStatusVisible(bool flag);
    bool StatusVisible() const { return FStatusVisible; }
    void SetStatusText(int part, const QString& text);
    QString StatusText(int part) const;

    QColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(const QColor& color);
    // Invalid colour = no highlight.
    QColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(const QColor& color) { FHighlightColor = color; }
    QColor CaptionStripColor() const;
    // Takes the caption strip's current colour as the caption colour.
    void StoreCaptionColor() override;
    void HighLightCaptionOn();
    void HighLightCaptionOff();

    // The save-file choice of the frame: the folder of the default name, or
    // "Отчеты" beside the program when it names none (created when missing);
    // then the save dialog there with the file part of the default name, and
    // the replace question for an existing file. The chosen name stays in
    // SaveFileName. An existing file is replaced only when the new one has
    // been written completely (the writers write to a temporary name).
    bool ChooseSaveFile(const QString& defaultName, const QString& filter = QString());
    QString SaveFileName() const { return FSaveFileName; }
    // The choice of a file to open, starting in the same folders.
    bool ChooseOpenFile(const QString& defaultName, const QString& filter = QString());
    QString OpenFileName() const { return FOpenFileName; }
    // The folder "Отчеты" beside the program.
    static QString ReportsFolder();

    void Assign(const TFrameBase* source) override;

    QFrame* PanelCaption = nullptr;
    QLabel* LabelCaption = nullptr;
    QFrame* PanelClient = nullptr; // the content of the descendants
    QVBoxLayout* ClientLayout = nullptr;
    QFrame* PanelStatus = nullptr;
    QFrame* PanelState = nullptr;
    QFrame* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QMenu* FramePM = nullptr;
    QObject* ActionList = nullptr;
    QAction* ActionHighLightCaptionOn = nullptr;
    QAction* ActionHighLightCaptionOff = nullptr;
    QAction* ActionSelectItem = nullptr;

    static constexpr int StatusWidths[3] = {110, 110, 50};

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PaintCaption(const QColor& color);
    QString FCaption;
    QColor FCaptionColor;
    QColor FHighlightColor;
    bool FStatusVisible = true;
    QString FSaveFileName;
    QString FOpenFileName;
};
