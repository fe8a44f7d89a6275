/*
 * Shows a coloured text log with an optional progress bar and OK and cancel buttons. The log is
 * held twice, as FLines and as blocks of the text document, and line i must stay block i; the line
 * methods change FLines first and then the matching block. ProgressMode and ResultMode switch the
 * strips under the text, and ShowInfo or ShowProgress puts the window up. Closable guards the ways
 * out, and a cancel is remembered in FCancelled, which a running operation polls through
 * ProcessEvents.
 */
#include "FormInfoViewUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {
QColor ToQColor(TColor c)
{
    // ColorToRgb is read as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
    const std::uint32_t rgb = ColorToRgb(c);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The layout is a QHBoxLayout by contract: the constructor casts the one of PanelButtons back to
// that type without a check.
QFrame* Strip(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    auto* l = new QHBoxLayout(f);
    l->setContentsMargins(2, 2, 2, 2);
    return f;
}
} // namespace

TFormInfoView::TFormInfoView(QWidget* parent) : TFormBase(parent)
{
    SetVersion(QStringLiteral("TFormInfoView"), QStringLiteral("1.0.0.12"), true, QString(),
               QStringLiteral("27.08.2018\\27.08.2018"));
    setObjectName(QStringLiteral("FormInfoView"));
    setWindowTitle(QStringLiteral("Информация"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Room for the start-up steps and a warning of a dozen lines without scrolling.
    resize(640, 500);
    // ShowProgress multiplies this width, not the current one, so repeated calls do not widen the
    // window step by step.
    FBaseWidth = 640;

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    RichEditInfo = new QTextEdit(this);
    RichEditInfo->setObjectName(QStringLiteral("RichEditInfo"));
    RichEditInfo->setReadOnly(true);
    RichEditInfo->setUndoRedoEnabled(false);
    RichEditInfo->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEditInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditInfo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette pal = RichEditInfo->palette();
    pal.setColor(QPalette::Base, ToQColor(clInfoBk));
    pal.setColor(QPalette::Text, ToQColor(clWindowText));
    RichEditInfo->setPalette(pal);
    RichEditInfo->document()->setDocumentMargin(3);
    main->addWidget(RichEditInfo, 1);

    PMInfo = new QMenu(this);
    PMInfo->setObjectName(QStringLiteral("PMInfo"));
    NCopyAll = PMInfo->addAction(QStringLiteral("Копировать все"), this, [this] { CopyAll(); });
    NCopyAll->setObjectName(QStringLiteral("NCopyAll"));
    NCopySelected = PMInfo->addAction(QStringLiteral("Копировать выделенное"), this, [this] { CopySelected(); });
    NCopySelected->setObjectName(QStringLiteral("NCopySelected"));
    RichEditInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal gives viewport coordinates, so the viewport does the mapping;
    // the edit's own mapping would be off by its frame.
    connect(RichEditInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PMInfo->exec(RichEditInfo->viewport()->mapToGlobal(pos)); });

    PanelGauge = Strip(this, QStringLiteral("PanelGauge"));
    GaugeInfo = new QProgressBar(PanelGauge);
    GaugeInfo->setObjectName(QStringLiteral("GaugeInfo"));
    GaugeInfo->setRange(0, 100);
    GaugeInfo->setValue(0);
    GaugeInfo->setTextVisible(true);
    PanelGauge->layout()->addWidget(GaugeInfo);
    PanelGauge->hide();
    main->addWidget(PanelGauge);

    PanelButtons = Strip(this, QStringLiteral("PanelButtons"));
    auto* bl = static_cast<QHBoxLayout*>(PanelButtons->layout());
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch(1);
    PanelOK = Strip(PanelButtons, QStringLiteral("PanelOK"));
    BBOk = new QPushButton(QStringLiteral("OK (F9)"), PanelOK);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBOk->setAutoDefault(false);
    PanelOK->layout()->addWidget(BBOk);
    bl->addWidget(PanelOK);
    PanelClose = Strip(PanelButtons, QStringLiteral("PanelClose"));
    BBCancel = new QPushButton(QStringLiteral("Отмена (Esc)"), PanelClose);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBCancel->setAutoDefault(false);
    PanelClose->layout()->addWidget(BBCancel);
    bl->addWidget(PanelClose);
    main->addWidget(PanelButtons);

    connect(BBOk, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(BBCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    ActionClose->setEnabled(true);
    ActionOK->setEnabled(true);
    // The action stays enabled, so the check keeps it from confirming while the OK strip is
    // hidden, as it is during progress.
    connect(ActionOK, &QAction::triggered, this, [this] {
        if (OkShown())
            Confirm();
    });
    ActionEnter = new QAction(this);
    ActionEnter->setObjectName(QStringLiteral("ActionEnter"));
    // Return and the keypad Enter are different keys in Qt. As window shortcuts they work wherever
    // the focus is, but confirm nothing unless FEnterConfirms is set.
    ActionEnter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ActionEnter->setShortcutContext(Qt::WindowShortcut);
    connect(ActionEnter, &QAction::triggered, this, [this] {
        if (FEnterConfirms)
            Confirm();
    });
    addAction(ActionEnter);
    SetInitialFocus(RichEditInfo);
}

TFormInfoView::~TFormInfoView() = default;

// ---- lines

QTextCharFormat TFormInfoView::LineFormat(int size, int style, TColor color)
{
    QTextCharFormat f;
    // Qt wants a point size above zero, so 0 or a negative size falls back to 8.
    f.setFontPointSize(size > 0 ? size : 8);
    f.setFontWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & fsItalic);
    f.setFontUnderline(style & fsUnderline);
    f.setFontStrikeOut(style & 8);
    f.setForeground(ToQColor(color));
    return f;
}

// Writes one line into the document as block number index. FLines must already contain the line,
// because the number of blocks before the insertion is taken from its size.
void TFormInfoView::InsertBlock(int index, const TLogLine& line)
{
    // One line of the log is one block of the text; a line break inside the
    // line stays inside its block.
    QString text = line.Text;
    // The pair goes first; replaced singly, "a\r\nb" would get two separators and show an empty
    // row.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    const QTextCharFormat fmt = LineFormat(line.Size, line.Style, line.Color);
    QTextDocument* doc = RichEditInfo->document();
    QTextCursor c(doc);
    const int blocks = FLines.size() - 1; // blocks held before this one (FLines already has it)
    if (blocks <= 0) {
        // An empty document still has one block. The first line fills that block, since inserting
        // another would leave an empty row above it.
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.setBlockCharFormat(fmt);
        c.setCharFormat(fmt);
        c.insertText(text, fmt);
    } else if (index >= blocks) {
        c.movePosition(QTextCursor::End);
        c.insertBlock(QTextBlockFormat(), fmt);
        c.insertText(text, fmt);
    } else {
        // Inserting a block at the start of block index pushes the old text down and leaves an
        // empty block in its place. For A, B, C and index 1 this gives A, empty, B, C; the cursor
        // then steps back and fills the empty one.
        c.setPosition(doc->findBlockByNumber(index).position());
        c.insertBlock(QTextBlockFormat(), fmt);
        c.movePosition(QTextCursor::PreviousBlock);
        c.setBlockCharFormat(fmt);
        c.insertText(text, fmt);
    }
}

void TFormInfoView::RemoveBlock(int index)
{
    QTextDocument* doc = RichEditInfo->document();
    const int blocks = doc->blockCount();
    QTextCursor c(doc);
    // A document cannot go below one block, so the last remaining one is emptied and its format
    // reset for the next line.
    if (blocks <= 1) {
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.setBlockCharFormat(QTextCharFormat());
        return;
    }
    if (index >= blocks - 1) {
        const QTextBlock prev = doc->findBlockByNumber(blocks - 2);
        // The last block has no separator after it, so the one before it is removed instead. With
        // "ab" and "cd" the previous block starts at 0 and has length 3 including its separator,
        // so the selection starts at 2 and takes the separator and "cd".
        c.setPosition(prev.position() + prev.length() - 1);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        const QTextBlock b = doc->findBlockByNumber(index);
        c.setPosition(b.position());
        // Selecting up to the start of the next block takes the block's own separator too, so the
        // following blocks move up by one.
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

void TFormInfoView::ScrollToEnd()
{
    QScrollBar* sb = RichEditInfo->verticalScrollBar();
    sb->setValue(sb->maximum());
}

void TFormInfoView::AddLine(const QString& text, int size, int style, TColor color)
{
    // The base call stores the line first, so FLines.last() is the line to draw and InsertBlock
    // sees the right count.
    TMemoryProgressLog::AddLine(text, size, style, color);
    InsertBlock(FLines.size() - 1, FLines.last());
    ScrollToEnd();
    Changed();
}

void TFormInfoView::ReplaceLine(const QString& text, int index, int style, TColor color, int size)
{
    const int count = FLines.size();
    if (index < 0 || index >= count) {
        if (count > 0) {
            TMemoryProgressLog::DeleteLine(-1);
            RemoveBlock(count - 1);
        }
        TMemoryProgressLog::AddLine(text, size, style, color);
        InsertBlock(FLines.size() - 1, FLines.last());
        ScrollToEnd();
    } else {
        TMemoryProgressLog::DeleteLine(index);
        RemoveBlock(index);
        // The line goes back into FLines before InsertBlock, which relies on that count. This
        // branch does not scroll to the end, since the line may be in the middle.
        FLines.insert(index, TLogLine{text, size, style, color});
        InsertBlock(index, FLines.at(index));
    }
    Changed();
}

void TFormInfoView::DeleteLine(int index)
{
    const int count = FLines.size();
    if (count == 0)
        return;
    const int i = (index < 0 || index >= count) ? count - 1 : index;
    TMemoryProgressLog::DeleteLine(i);
    RemoveBlock(i);
    Changed();
}

void TFormInfoView::ClearLines()
{
    FLines.clear();
    RichEditInfo->clear();
    Changed();
}

// ---- progress

void TFormInfoView::InitProgress(int total, int start)
{
    TMemoryProgressLog::InitProgress(total, start);
    FStart = start;
    GaugeInfo->setRange(0, 100);
    GaugeInfo->setValue(0);
    Changed();
}

void TFormInfoView::IncProgress(int step)
{
    GaugeVisible = GaugeShown();
    const int before = Gauge;
    StepGauge(step);
    // The bar is touched and events are handled only when Gauge has moved, which keeps many small
    // steps cheap.
    if (Gauge != before) {
        GaugeInfo->setValue(Gauge);
        Changed();
    }
}

int TFormInfoView::GaugeValue() const
{
    return GaugeInfo->value();
}

bool TFormInfoView::GaugeShown() const
{
    // isHidden() reports the strip's own state, so the answer is right even while the window
    // itself is not on screen; OkShown and CloseShown rely on the same.
    return !PanelGauge->isHidden();
}

bool TFormInfoView::OkShown() const
{
    return !PanelOK->isHidden();
}

bool TFormInfoView::CloseShown() const
{
    return !PanelClose->isHidden();
}

void TFormInfoView::ShowGauge(bool on)
{
    PanelGauge->setVisible(on);
    GaugeVisible = on;
}

void TFormInfoView::ProgressMode(int total, int start)
{
    ShowGauge(true);
    PanelOK->hide();
    PanelClose->hide();
    FCancelled = false;
    // Zero for both values leaves a progress set up earlier untouched.
    if (total != 0 || start != 0)
        InitProgress(total, start);
    Changed();
}

void TFormInfoView::ShowProgress(int total, double widthFactor)
{
    ProgressMode(total, 0);
    // A factor of 1.5 gives 640 * 1.5 = 960; zero or less keeps the current width.
    if (widthFactor > 0)
        resize(int(std::lround(FBaseWidth * widthFactor)), height());
    // Qt ignores a change of modality on a visible window, so it is hidden first and shown again
    // below.
    if (isVisible())
        hide();
    Closable = false;
    // A running operation takes no input from the other windows; this one
    // keeps repainting while the operation lets events through.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    Changed();
}

void TFormInfoView::ResultMode(bool showOk)
{
    ShowGauge(false);
    PanelClose->show();
    PanelOK->setVisible(showOk);
    // The operation is over: the window may be closed again.
    Closable = true;
    Changed();
}

// A modal call blocks in exec() and returns the dialog result. Otherwise the window is shown and 0
// comes back at once; that equals QDialog::Rejected but says nothing about the user's choice.
int TFormInfoView::ShowInfo(bool modal, bool closable)
{
    ++ShowInfoCalls;
    LastShowModal = modal;
    if (isVisible())
        hide();
    Closable = closable;
    // Forgets a cancel from an earlier showing, which ProcessEvents would otherwise report again.
    FCancelled = false;
    if (modal)
        return exec();
    setWindowModality(closable ? Qt::NonModal : Qt::ApplicationModal);
    show();
    raise();
    Changed();
    return 0;
}

// Meant to be polled by a running operation; true persists until ShowInfo or ProgressMode clears
// the flag.
bool TFormInfoView::ProcessEvents()
{
    QCoreApplication::processEvents();
    return FCancelled;
}

void TFormInfoView::Changed()
{
    // Handlers can run inside this call, so the line methods call it last, when FLines and the
    // document agree again.
    if (FProcessMessages)
        QCoreApplication::processEvents();
}

// ---- closing

void TFormInfoView::Confirm()
{
    if (Closable)
        done(QDialog::Accepted);
}

void TFormInfoView::Cancel()
{
    if (Closable)
        done(QDialog::Rejected);
}

void TFormInfoView::ActionCloseExecute()
{
    Cancel();
}

void TFormInfoView::done(int result)
{
    // QDialog::reject() also ends in done(), so this check holds the window open for Esc as well
    // as for the buttons.
    if (!Closable)
        return;
    if (result == QDialog::Rejected)
        FCancelled = true;
    TFormBase::done(result);
}

void TFormInfoView::closeEvent(QCloseEvent* event)
{
    if (!Closable) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    TFormBase::closeEvent(event);
}

// ---- clipboard

void TFormInfoView::CopyAll()
{
    // copy() works on the selection, so the whole text is selected for a moment; the selection the
    // user had is not restored.
    RichEditInfo->selectAll();
    RichEditInfo->copy();
    QTextCursor c = RichEditInfo->textCursor();
    c.clearSelection();
    RichEditInfo->setTextCursor(c);
}

void TFormInfoView::CopySelected()
{
    RichEditInfo->copy();
}

// Asks a question in this window and returns true only when it was confirmed. The title and the
// Enter setting are put back afterwards, but the earlier lines are not.
bool TFormInfoView::ConfirmLines(const QList<TLogLine>& lines, const QString& caption)
{
    // One window: the question replaces what the window showed, with OK and
    // "Отмена" under it.
    ClearLines();
    for (const TLogLine& l : lines)
        AddLine(l.Text, l.Size, l.Style, l.Color);
    const QString title = windowTitle();
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // Must come before ShowInfo, which blocks until the answer and does not bring up the OK strip
    // itself.
    ResultMode(true);
    const bool enter = EnterConfirms();
    SetEnterConfirms(true);
    const bool ok = ShowInfo(true, true) == QDialog::Accepted;
    SetEnterConfirms(enter);
    setWindowTitle(title);
    return ok;
}
