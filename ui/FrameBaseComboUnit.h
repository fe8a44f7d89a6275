#pragma once
// A labelled pick-only drop-down list with a parallel list of values.
#include "FrameBaseLabelUnit.h"

#include <QVariant>

class QComboBox;
class TDataSet;

class TFrameBaseCombo : public TFrameBaseLabel {
    Q_OBJECT
public:
    explicit TFrameBaseCombo(QWidget* parent = nullptr);

    // Replaces the items and selects the first.
    void SetItems(const QStringList& texts);
    QStringList Items() const;
    void SetValues(const QVariantList& values);
    QVariantList Values() const { return FValues; }
    int GetItemIndex() const;
    void SetItemIndex(int index);
    // The value at the selected index (invalid when none).
    QVariant GetSelectedValue() const;
    // No item selected.
    virtual void ResetSelection();

    // From an open dataset with records: blankRows empty items, then the text
    // of the field of every record, first to last. A field index beyond the
    // dataset's fields is reported and leaves the list empty.
    bool LoadItems(TDataSet* dataSet, int fieldIndex, int blankRows = 0);
    // The same for the values (blank rows give empty values).
    bool LoadValues(TDataSet* dataSet, int fieldIndex, int blankRows = 0);

    void SetDeleteClears(bool on) { FDeleteClears = on; }
    bool DeleteClears() const { return FDeleteClears; }
    void SetReadOnlyColored(bool flag, const QColor& color);

    void SetInputFilter(const QString& kind) override;
    // Removes the items and the values.
    void Clear() override;
    void Assign(const TFrameBase* source) override;

    QFrame* PanelCombo = nullptr;
    QComboBox* ComboBoxFrame = nullptr;

signals:
    void SelectionChanged(int index);

private:
    QVariantList FValues;
    bool FDeleteClears = false;
};
