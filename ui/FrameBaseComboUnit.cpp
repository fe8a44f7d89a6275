#include "FrameBaseComboUnit.h"

#include "DataSetUnit.h"
#include "DialogServiceUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace {
// Walks the records of an open dataset; the cursor is put back afterwards.
template <typename F>
bool ForEachRecord(TDataSet* ds, int fieldIndex, F fn)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return true;
    if (fieldIndex < 0 || fieldIndex > ds->FieldCount() - 1) {
        TClassCFDialog::ShowError(QStringLiteral("Индекс столбца превышает кол-во полей!"));
        return false;
    }
    const int keep = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next())
        fn(ds->Field(fieldIndex));
    if (keep >= 0)
        ds->MoveTo(keep);
    return true;
}
} // namespace

TFrameBaseCombo::TFrameBaseCombo(QWidget* parent) : TFrameBaseLabel(parent)
{
    SetVersion(QStringLiteral("TFrameBaseCombo"), QStringLiteral("1.0.0.10"), true, QString(),
               QStringLiteral("03.02.2011\\15.09.2016"));
    PanelCombo = AddStrip(QStringLiteral("PanelCombo"), 1);
    ComboBoxFrame = new QComboBox(PanelCombo);
    ComboBoxFrame->setObjectName(QStringLiteral("ComboBoxFrame"));
    ComboBoxFrame->setEditable(false);
    PanelCombo->layout()->addWidget(ComboBoxFrame);
    PaintInput(ComboBoxFrame, InfoColor());
    setFocusProxy(ComboBoxFrame);
    setFocusPolicy(ComboBoxFrame->focusPolicy());
    TKeys::AttachComboKeys(ComboBoxFrame);
    TKeyHook::Attach(ComboBoxFrame, QStringLiteral("DeleteClears"), [this](QWidget*, QKeyEvent* e) {
        if (e->key() == Qt::Key_Delete && FDeleteClears && !TKeys::ComboListOpen(ComboBoxFrame)) {
            ResetSelection();
            return true;
        }
        return false;
    });
    connect(ComboBoxFrame, &QComboBox::currentIndexChanged, this, &TFrameBaseCombo::SelectionChanged);
}

void TFrameBaseCombo::SetItems(const QStringList& texts)
{
    ComboBoxFrame->clear();
    ComboBoxFrame->addItems(texts);
    ComboBoxFrame->setCurrentIndex(texts.isEmpty() ? -1 : 0);
}

QStringList TFrameBaseCombo::Items() const
{
    QStringList out;
    for (int i = 0; i < ComboBoxFrame->count(); ++i)
        out << ComboBoxFrame->itemText(i);
    return out;
}

void TFrameBaseCombo::SetValues(const QVariantList& values)
{
    FValues = values;
}

int TFrameBaseCombo::GetItemIndex() const
{
    return ComboBoxFrame->currentIndex();
}

void TFrameBaseCombo::SetItemIndex(int index)
{
    ComboBoxFrame->setCurrentIndex(index >= 0 && index < ComboBoxFrame->count() ? index : -1);
}

QVariant TFrameBaseCombo::GetSelectedValue() const
{
    const int i = ComboBoxFrame->currentIndex();
    return i >= 0 && i < FValues.size() ? FValues.at(i) : QVariant();
}

void TFrameBaseCombo::ResetSelection()
{
    ComboBoxFrame->setCurrentIndex(-1);
}

bool TFrameBaseCombo::LoadItems(TDataSet* dataSet, int fieldIndex, int blankRows)
{
    ComboBoxFrame->clear();
    QStringList items;
    const bool ok = ForEachRecord(dataSet, fieldIndex, [&](const TField& f) { items << f.AsString(); });
    if (!ok || items.isEmpty())
        return ok;
    for (int i = 0; i < blankRows; ++i)
        items.prepend(QString());
    ComboBoxFrame->addItems(items);
    return true;
}

bool TFrameBaseCombo::LoadValues(TDataSet* dataSet, int fieldIndex, int blankRows)
{
    FValues.clear();
    QVariantList values;
    const bool ok = ForEachRecord(dataSet, fieldIndex, [&](const TField& f) { values << f.Value(); });
    if (!ok || values.isEmpty())
        return ok;
    for (int i = 0; i < blankRows; ++i)
        values.prepend(QVariant());
    FValues = values;
    return true;
}

void TFrameBaseCombo::SetReadOnlyColored(bool flag, const QColor& color)
{
    SetReadOnly(flag);
    if (flag) {
        SavedColor = InputColor(ComboBoxFrame);
        PaintInput(ComboBoxFrame, color);
    } else if (SavedColor.isValid()) {
        PaintInput(ComboBoxFrame, SavedColor);
    }
}

void TFrameBaseCombo::SetInputFilter(const QString& kind)
{
    AttachKeyFilter(kind, ComboBoxFrame);
}

void TFrameBaseCombo::Clear()
{
    ComboBoxFrame->clear();
    FValues.clear();
}

void TFrameBaseCombo::Assign(const TFrameBase* source)
{
    TFrameBaseLabel::Assign(source);
    auto* src = qobject_cast<const TFrameBaseCombo*>(source);
    if (!src || AssignExcluded(QStringLiteral("TFrameBaseCombo")))
        return;
    Clear();
    ComboBoxFrame->addItems(src->Items());
    FValues = src->FValues;
    SetItemIndex(src->GetItemIndex());
}
