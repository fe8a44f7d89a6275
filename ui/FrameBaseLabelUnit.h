#pragma once
// A raised strip with a caption on its left: the base of the labelled edit,
// combo and selection frames.
#include "FrameBaseUnit.h"

#include <QStringList>

class QHBoxLayout;
class QLabel;
class QToolButton;

class TFrameBaseLabel : public TFrameBase {
    Q_OBJECT
public:
    explicit TFrameBaseLabel(QWidget* parent = nullptr);

    // Sets the caption; the label strip becomes as wide as the caption plus
    // 8 pixels, or width when it is not 0; unless left aligned the caption is
    // right-aligned inside the strip. Returns the strip width.
    int SetLabel(const QString& caption, int width = 0, bool leftAligned = false);
    // style: TFontStyle bits.
    int SetLabelStyled(const QString& caption, int style, bool leftAligned = false, int width = 0);
    int SetLabelColored(const QString& caption, const QColor& color, bool leftAligned = false, int width = 0,
                        int style = 0);
    QString LabelCaption() const;
    int LabelWidth() const;
    bool LabelLeftAligned() const { return FLeftAligned; }
    int LabelStyle() const { return FLabelStyle; }
    QColor LabelColor() const;

    // For each labelled frame of the list: SetLabel with its own caption (or
    // the caption at the same index) and its width (or 0). Returns the largest
    // strip width; with sameWidth every strip gets it and is re-aligned.
    static int AlignLabels(const QList<TFrameBase*>& frames, bool leftAligned, bool sameWidth,
                           const QList<int>& widths = {}, const QStringList& captions = {});

    void Assign(const TFrameBase* source) override;

    QFrame* PanelFrame = nullptr;
    QFrame* PanelLabel = nullptr;
    QLabel* LabelFrame = nullptr;
    // The layout of PanelFrame: descendants add their inputs after the label.
    QHBoxLayout* FrameLayout = nullptr;

    static constexpr int FrameHeight = 27;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Descendants put their strips on the right with this.
    QFrame* AddStrip(const QString& name, int stretch = 0);
    // A strip holding one small flat tool button (the "..." and "×" buttons).
    QToolButton* AddButtonStrip(const QString& stripName, const QString& buttonName, const QString& toolTip,
                                const QString& text, QFrame** strip = nullptr);

private:
    void PlaceLabel();
    bool FLeftAligned = false;
    int FLabelStyle = 0;
};
