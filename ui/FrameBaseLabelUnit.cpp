#include "FrameBaseLabelUnit.h"

#include "ProgressLogUnit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TFrameBaseLabel::TFrameBaseLabel(QWidget* parent) : TFrameBase(parent)
{
    SetVersion(QStringLiteral("TFrameBaseLabel"), QStringLiteral("1.0.0.5"), true, QString(),
               QStringLiteral("17.03.2010\\27.03.2013"));
    setFixedHeight(FrameHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PanelFrame = new QFrame(this);
    PanelFrame->setObjectName(QStringLiteral("PanelFrame"));
    PanelFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelFrame->setLineWidth(1);
    outer->addWidget(PanelFrame);
    FrameLayout = new QHBoxLayout(PanelFrame);
    FrameLayout->setContentsMargins(1, 1, 1, 1);
    FrameLayout->setSpacing(1);

    PanelLabel = new QFrame(PanelFrame);
    PanelLabel->setObjectName(QStringLiteral("PanelLabel"));
    PanelLabel->installEventFilter(this);
    FrameLayout->addWidget(PanelLabel);
    LabelFrame = new QLabel(PanelLabel);
    LabelFrame->setObjectName(QStringLiteral("LabelFrame"));
    SetLabel(QStringLiteral("Название:"));
}

QFrame* TFrameBaseLabel::AddStrip(const QString& name, int stretch)
{
    auto* strip = new QFrame(PanelFrame);
    strip->setObjectName(name);
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FrameLayout->addWidget(strip, stretch);
    return strip;
}

QToolButton* TFrameBaseLabel::AddButtonStrip(const QString& stripName, const QString& buttonName,
                                             const QString& toolTip, const QString& text, QFrame** strip)
{
    QFrame* panel = AddStrip(stripName);
    auto* button = new QToolButton(panel);
    button->setObjectName(buttonName);
    button->setToolTip(toolTip);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setFixedSize(23, 21);
    panel->layout()->addWidget(button);
    if (strip)
        *strip = panel;
    return button;
}

int TFrameBaseLabel::SetLabel(const QString& caption, int width, bool leftAligned)
{
    LabelFrame->setText(caption);
    FLeftAligned = leftAligned;
    const int captionWidth = LabelFrame->fontMetrics().horizontalAdvance(caption);
    const int strip = width != 0 ? width : captionWidth + 8;
    PanelLabel->setFixedWidth(strip);
    LabelFrame->resize(captionWidth + 1, LabelFrame->sizeHint().height());
    PlaceLabel();
    return strip;
}

void TFrameBaseLabel::PlaceLabel()
{
    const int strip = PanelLabel->minimumWidth();
    const int captionWidth = LabelFrame->fontMetrics().horizontalAdvance(LabelFrame->text());
    int x = 4;
    if (!FLeftAligned)
        x += strip - captionWidth - 8;
    const int h = PanelLabel->height() > 0 ? PanelLabel->height() : FrameHeight - 4;
    LabelFrame->move(x, qMax(0, (h - LabelFrame->height()) / 2));
}

bool TFrameBaseLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelLabel && event->type() == QEvent::Resize)
        PlaceLabel();
    return TFrameBase::eventFilter(watched, event);
}

int TFrameBaseLabel::SetLabelStyled(const QString& caption, int style, bool leftAligned, int width)
{
    FLabelStyle = style;
    QFont f = LabelFrame->font();
    f.setBold(style & fsBold);
    f.setItalic(style & fsItalic);
    f.setUnderline(style & fsUnderline);
    f.setStrikeOut(style & 8);
    LabelFrame->setFont(f);
    return SetLabel(caption, width, leftAligned);
}

int TFrameBaseLabel::SetLabelColored(const QString& caption, const QColor& color, bool leftAligned, int width,
                                     int style)
{
    QPalette p = LabelFrame->palette();
    p.setColor(QPalette::WindowText, color);
    LabelFrame->setPalette(p);
    return SetLabelStyled(caption, style, leftAligned, width);
}

QString TFrameBaseLabel::LabelCaption() const
{
    return LabelFrame->text();
}

int TFrameBaseLabel::LabelWidth() const
{
    return PanelLabel->minimumWidth();
}

QColor TFrameBaseLabel::LabelColor() const
{
    return LabelFrame->palette().color(QPalette::WindowText);
}

int TFrameBaseLabel::AlignLabels(const QList<TFrameBase*>& frames, bool leftAligned, bool sameWidth,
                                 const QList<int>& widths, const QStringList& captions)
{
    int largest = 0;
    QList<TFrameBaseLabel*> labelled;
    for (int i = 0; i < frames.size(); ++i) {
        auto* f = qobject_cast<TFrameBaseLabel*>(frames.at(i));
        if (!f)
            continue;
        labelled << f;
        const QString caption = i < captions.size() ? captions.at(i) : f->LabelCaption();
        const int w = f->SetLabel(caption, i < widths.size() ? widths.at(i) : 0, leftAligned);
        largest = qMax(largest, w);
    }
    if (sameWidth)
        for (TFrameBaseLabel* f : labelled)
            f->SetLabel(f->LabelCaption(), largest, leftAligned);
    return largest;
}

void TFrameBaseLabel::Assign(const TFrameBase* source)
{
    TFrameBase::Assign(source);
    auto* src = qobject_cast<const TFrameBaseLabel*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseLabel")))
        return;
    LabelFrame->setFont(src->LabelFrame->font());
    FLabelStyle = src->FLabelStyle;
    QPalette p = LabelFrame->palette();
    p.setColor(QPalette::WindowText, src->LabelColor());
    LabelFrame->setPalette(p);
    SetLabel(src->LabelCaption(), src->LabelWidth(), src->FLeftAligned);
}
