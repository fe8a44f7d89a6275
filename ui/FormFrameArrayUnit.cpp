/*
 * Builds a dialog around a stack of frames whose classes are chosen at run time. The array creates
 * the frames, keeps them in FFrames in stacking order and triggers ActionAutoFit; the form has
 * connected that action to AutoFit, which sets its height from the frames and strips. FInfoShown
 * decides whether the information strip counts towards that height. Create the frames before the
 * dialog is shown through ShowModalValidated, which repeats the dialog until the input is accepted
 * or the user cancels.
 */
#include "FormFrameArrayUnit.h"

#include "DialogServiceUnit.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// TFrameBaseFrameArray

TFrameBaseFrameArray::TFrameBaseFrameArray(QWidget* parent) : TFrameBase(parent)
{
    SetVersion(QStringLiteral("TFrameBaseFrameArray"), QStringLiteral("1.0.0.2"), true, QString(),
               QStringLiteral("23.11.2011"));
    setObjectName(QStringLiteral("FrameBaseFrameArray"));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    // This stretch has to remain the last layout item, because CreateFrames inserts at count() -
    // 1, just in front of it.
    FLayout->addStretch(1);
    ActionAutoFit = new QAction(QStringLiteral("ActionAutoFit"), this);
    ActionAutoFit->setObjectName(QStringLiteral("ActionAutoFit"));
}

TFrameBaseFrameArray::~TFrameBaseFrameArray() = default;

void TFrameBaseFrameArray::CreateFrames(const QList<TFrameClass>& classes)
{
    for (const TFrameClass& c : classes) {
        // An entry without a constructor is skipped and takes no index: of three entries with the
        // second one empty, the third becomes frame 1.
        if (!c.Create)
            continue;
        TFrameBase* f = c.Create(this);
        // The number is taken before the frame is appended, so it equals the frame's index in
        // FFrames and keeps counting over repeated calls.
        f->setObjectName(c.DefaultName + QString::number(FFrames.size()));
        // Above the closing stretch: the frames stay at the top.
        FLayout->insertWidget(FLayout->count() - 1, f, 0, Qt::AlignTop);
        FFrames << f;
    }
    ActionAutoFit->trigger();
}

void TFrameBaseFrameArray::ShowLinkError()
{
    TClassCFDialog::ShowError(LinkErrorText());
}

int TFrameBaseFrameArray::FramesHeight(bool visibleOnly) const
{
    int h = 0;
    for (TFrameBase* f : FFrames) {
        // isHidden() is used and not !isVisible(): before the dialog is shown its children are not
        // visible yet, and the sum would come out as 0.
        if (visibleOnly && f->isHidden())
            continue;
        // Equal non-zero minimum and maximum heights mean a fixed height, which wins over the
        // hint: a frame fixed at 24 counts 24 even if its sizeHint() says 30.
        const int fh = f->minimumHeight() > 0 && f->minimumHeight() == f->maximumHeight() ? f->minimumHeight()
                                                                                          : f->sizeHint().height();
        h += fh;
    }
    return h;
}

// ---------------------------------------------------------------------------
// TFormFrameArray

TFormFrameArray::TFormFrameArray(QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormFrameArray"), QStringLiteral("1.0.0.5"), true, QString(),
               QStringLiteral("28.10.2011\\29.03.2016"));
    setObjectName(QStringLiteral("FormFrameArray"));
    setWindowTitle(QStringLiteral("Выбор параметров"));
    resize(450, 200);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    PanelInfo = new QFrame(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* il = new QHBoxLayout(PanelInfo);
    il->setContentsMargins(6, 4, 6, 4);
    LabelInfo = new QLabel(QStringLiteral("Информация"), PanelInfo);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    QFont bold = LabelInfo->font();
    bold.setBold(true);
    LabelInfo->setFont(bold);
    il->addWidget(LabelInfo);
    // Hidden to match the initial FInfoShown = false; SetInfoVisible changes both together.
    PanelInfo->hide();
    main->addWidget(PanelInfo);

    FrArray = new TFrameBaseFrameArray(this);
    FrArray->setObjectName(QStringLiteral("FrArray"));
    main->addWidget(FrArray, 1);

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelBottom->setFixedHeight(BottomHeight);
    auto* bl = new QHBoxLayout(PanelBottom);
    bl->setContentsMargins(4, 3, 4, 3);
    bl->addStretch(1);
    BBOK = new QPushButton(QStringLiteral("OK (F9)"), PanelBottom);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    // An auto-default button in a dialog is pressed by Enter, which would close the form while the
    // user is still typing in a frame.
    BBOK->setAutoDefault(false);
    bl->addWidget(BBOK);
    BBCancel = new QPushButton(QStringLiteral("Закрыть (Esc)"), PanelBottom);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBCancel->setAutoDefault(false);
    bl->addWidget(BBCancel);
    main->addWidget(PanelBottom);

    ActionOK->setEnabled(true);
    ActionClose->setEnabled(true);
    connect(ActionOK, &QAction::triggered, this, [this] { SetModalResult(QDialog::Accepted); });
    connect(BBOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(BBCancel, &QPushButton::clicked, ActionClose, &QAction::trigger);
    // Connected here, before a caller can create frames, so that the trigger at the end of
    // CreateFrames already reaches AutoFit.
    connect(FrArray->ActionAutoFit, &QAction::triggered, this, [this] { AutoFit(); });
}

TFormFrameArray::~TFormFrameArray() = default;

void TFormFrameArray::SetInfoVisible(bool flag)
{
    // The flag is set first because AutoFit reads FInfoShown, not the visibility of the panel.
    FInfoShown = flag;
    PanelInfo->setVisible(flag);
    AutoFit();
}

void TFormFrameArray::SetInfoText(const QString& text)
{
    LabelInfo->setText(text);
    // A hidden strip adds nothing to the height, so its text can change without a new fit.
    if (FInfoShown)
        AutoFit();
}

void TFormFrameArray::AutoFit()
{
    // The strip's own minimum height is preferred, so a descendant that fixes another height is
    // fitted correctly. With the standard 35 and two frames fixed at 24 the sum is 35 + 48 = 83,
    // plus the information strip when shown.
    int h = PanelBottom->height() > 0 && PanelBottom->minimumHeight() > 0 ? PanelBottom->minimumHeight() : BottomHeight;
    h += FrArray->FramesHeight(CountVisibleOnly);
    if (FInfoShown) {
        PanelInfo->adjustSize();
        h += PanelInfo->sizeHint().height();
    }
    // The minimum size of the layout follows frames shown or hidden just now.
    if (layout())
        layout()->activate();
    // Only the height is fitted; the width stays as the caller or the user left it.
    resize(width(), h);
}

int TFormFrameArray::ShowModalValidated(const std::function<bool()>& accept)
{
    // When accept() returns false the same dialog opens again with its frames still in place. An
    // empty accept takes the first OK as final.
    for (;;) {
        if (ShowModal() != QDialog::Accepted)
            return QDialog::Rejected;
        if (!accept || accept())
            return QDialog::Accepted;
    }
}
