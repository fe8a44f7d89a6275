#include "FrameBaseSelectUnit.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

TFrameBaseSelect::TFrameBaseSelect(QWidget* parent) : TFrameBaseEdit(parent)
{
    SetVersion(QStringLiteral("TFrameBaseSelect"), QStringLiteral("1.0.0.11"), true, QString(),
               QStringLiteral("26.10.2010\\12.11.2011"));
    SBSelectRef = AddButtonStrip(QStringLiteral("PanelSB"), QStringLiteral("SBSelectRef"),
                                 QStringLiteral("Выбрать из справочника"), QStringLiteral("..."), &PanelSB);
    connect(SBSelectRef, &QToolButton::clicked, this, [this] {
        if (FSelectable)
            SelectFromDirectory();
    });
    SetEditable(false);
}

void TFrameBaseSelect::FocusEdit()
{
    if (EditFrame->isVisible() && EditFrame->isEnabled())
        EditFrame->setFocus(Qt::OtherFocusReason);
}

bool TFrameBaseSelect::SelectFromDirectory()
{
    FocusEdit();
    return false;
}

bool TFrameBaseSelect::AcceptDirectory(int modalResult, ISelectionSource* source, const std::function<void()>& assign)
{
    if (modalResult != QDialog::Accepted)
        return false;
    if (FMultiSelect && source) {
        KeyText = source->GetSelectedText(KeyFields, FieldSeparator, RowSeparator);
        DisplayText = source->GetSelectedText(DisplayFields, FieldSeparator, RowSeparator);
        KeyValues = source->GetSelectedValues(KeyFields);
        DisplayValues = source->GetSelectedValues(DisplayFields);
    }
    if (assign)
        assign();
    RefreshText();
    emit Selected();
    return true;
}

void TFrameBaseSelect::ShowSelectionText()
{
    EditFrame->setText(!DisplayValues.isEmpty() ? DisplayText : KeyText);
    EditFrame->setToolTip(EditFrame->text());
}

void TFrameBaseSelect::RefreshText()
{
    if (FMultiSelect)
        ShowSelectionText();
    else
        TFrameBaseEdit::RefreshText();
}

void TFrameBaseSelect::Clear()
{
    TFrameBaseEdit::Clear();
    FLastChar = QChar();
    KeyText.clear();
    DisplayText.clear();
    KeyValues.clear();
    DisplayValues.clear();
    RefreshText();
}

bool TFrameBaseSelect::EditKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (FSelectable) {
            SelectFromDirectory();
            return true;
        }
        return TFrameBaseEdit::EditKeyDown(event);
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        return TFrameBaseEdit::EditKeyDown(event);
    const int ch = TKeys::TypedChar(event);
    if (ch == 0)
        return false;
    if (!FAcceptTyping)
        return true;
    if (ch > 32)
        FLastChar = QChar(ch);
    if (!Editable()) {
        if (ch > 32 && FSelectable)
            SelectFromDirectory();
        // Copying from the read-only edit still works.
        return !(ch == 3);
    }
    return false;
}

bool TFrameBaseSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFrame && event->type() == QEvent::MouseButtonDblClick && FSelectable && !ReadOnly()) {
        SelectFromDirectory();
        return true;
    }
    return TFrameBaseEdit::eventFilter(watched, event);
}

void TFrameBaseSelect::SetSelectable(bool flag)
{
    FSelectable = flag;
    SBSelectRef->setVisible(flag);
    if (FHideSelectStrip)
        PanelSB->setVisible(flag && !ReadOnly());
}

void TFrameBaseSelect::RestoreSelectStrip()
{
    SBSelectRef->setVisible(FSelectable);
    PanelSB->setVisible(FSelectable || !FHideSelectStrip);
}

bool TFrameBaseSelect::SetReadOnly(bool flag)
{
    const bool was = ReadOnly();
    TFrameBaseEdit::SetReadOnly(flag);
    if (flag) {
        if (!was)
            SavedColor = InputColor(EditFrame);
        PaintInput(EditFrame, ButtonFaceColor());
        PanelSB->hide();
    } else {
        if (was && SavedColor.isValid())
            PaintInput(EditFrame, SavedColor);
        RestoreSelectStrip();
    }
    return flag;
}

void TFrameBaseSelect::Assign(const TFrameBase* source)
{
    TFrameBaseEdit::Assign(source);
    auto* src = qobject_cast<const TFrameBaseSelect*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseSelect")))
        return;
    FAcceptTyping = src->FAcceptTyping;
    FMultiSelect = src->FMultiSelect;
    SetSelectable(src->FSelectable);
    if (FMultiSelect) {
        RowSeparator = src->RowSeparator;
        FieldSeparator = src->FieldSeparator;
        KeyText = src->KeyText;
        DisplayText = src->DisplayText;
        KeyValues = src->KeyValues;
        DisplayValues = src->DisplayValues;
        KeyFields = src->KeyFields;
        DisplayFields = src->DisplayFields;
    }
}
