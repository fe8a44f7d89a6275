#include "FrameBaseEditUnit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

TFrameBaseEdit::TFrameBaseEdit(QWidget* parent) : TFrameBaseLabel(parent)
{
    SetVersion(QStringLiteral("TFrameBaseEdit"), QStringLiteral("1.0.0.15"), true, QString(),
               QStringLiteral("22.10.2010\\04.07.2014"));
    PanelEdit = AddStrip(QStringLiteral("PanelEdit"), 1);
    EditFrame = new QLineEdit(PanelEdit);
    EditFrame->setObjectName(QStringLiteral("EditFrame"));
    PanelEdit->layout()->addWidget(EditFrame);
    setFocusProxy(EditFrame);
    setFocusPolicy(EditFrame->focusPolicy());
    EditFrame->installEventFilter(this);
    TKeyHook::Attach(EditFrame, QStringLiteral("EditKeys"), [this](QWidget*, QKeyEvent* e) { return EditKeyDown(e); });
    connect(EditFrame, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (FCharCase == ecNormal)
            return;
        const QString t = FCharCase == ecUpperCase ? text.toUpper() : text.toLower();
        if (t != text) {
            const int pos = EditFrame->cursorPosition();
            EditFrame->setText(t);
            EditFrame->setCursorPosition(pos);
        }
    });
    SetEditable(true);
}

bool TFrameBaseEdit::EditKeyDown(QKeyEvent* event)
{
    if (FNavigationKeys)
        return KeyDownProcess(EditFrame, event);
    return false;
}

bool TFrameBaseEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFrame && event->type() == QEvent::FocusOut)
        RefreshText();
    return TFrameBaseLabel::eventFilter(watched, event);
}

void TFrameBaseEdit::SetEditable(bool flag)
{
    FEditable = flag;
    EditFrame->setReadOnly(!flag);
    PaintInput(EditFrame, flag ? WindowColor() : InfoColor());
}

void TFrameBaseEdit::SetText(const QString& text)
{
    EditFrame->setText(text);
}

QString TFrameBaseEdit::GetText() const
{
    return EditFrame->text();
}

void TFrameBaseEdit::SetInitialText(const QString& text)
{
    FInitialText = text;
    SetText(text);
}

void TFrameBaseEdit::SetReadOnlyColored(bool flag, const QColor& color)
{
    SetReadOnly(flag);
    if (flag) {
        SavedColor = InputColor(EditFrame);
        PaintInput(EditFrame, color);
    } else if (SavedColor.isValid()) {
        PaintInput(EditFrame, SavedColor);
    }
}

void TFrameBaseEdit::SetCharCase(TCharCase charCase)
{
    FCharCase = charCase;
    if (charCase == ecUpperCase)
        EditFrame->setText(EditFrame->text().toUpper());
    else if (charCase == ecLowerCase)
        EditFrame->setText(EditFrame->text().toLower());
}

void TFrameBaseEdit::RefreshText()
{
    if (FTrimOnExit) {
        const QString t = EditFrame->text().trimmed();
        if (t != EditFrame->text())
            EditFrame->setText(t);
    }
    EditFrame->setToolTip(EditFrame->text());
}

void TFrameBaseEdit::SetInputFilter(const QString& kind)
{
    AttachKeyFilter(kind, EditFrame);
}

void TFrameBaseEdit::Clear()
{
    EditFrame->clear();
}

void TFrameBaseEdit::Assign(const TFrameBase* source)
{
    TFrameBaseLabel::Assign(source);
    auto* src = qobject_cast<const TFrameBaseEdit*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseEdit")))
        return;
    FTrimOnExit = src->FTrimOnExit;
    FNavigationKeys = src->FNavigationKeys;
    SetInputFilter(src->InputFilterKind());
    SetEditable(src->FEditable);
    FCharCase = src->FCharCase;
    SetText(src->GetText());
}
