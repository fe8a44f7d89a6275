#pragma once
// The one-line filter above a grid: the user picks what to search by (the
// filter field), types a text and presses Enter or F7; the text becomes a
// condition according to the field's mode and is handed to the grid frame,
// which re-runs its query. F6 clears the filter, F8 opens the field list.
// Below the line an owner may place a panel of its own for advanced
// filtering, optionally behind a check box.
//
// Modes (any case; "MODE" or "MODE.MODIFIER"): "OTHER", "NOOP", "TRIO",
// "MULTI_S", "MULTI_L", "EQUAL", "EQUAL_IN", "STARTING", "LIKE",
// "LIKE_SPACED", "EMBED", "ADDRESS", "ADDRESS_HOME"; modifiers "DEL_NUM",
// "STAY_CHR".
//
// Typed text never becomes part of the statement text: every value is bound
// as a ":fltvN" parameter of the condition (the LIKE patterns keep their
// "%" and "_"), so a quote or any SQL typed into the filter is only text.
#include "FilterConditionUnit.h"
#include "FrameBaseUnit.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFrameEhGrid4DS;

class TFrameFilterGrid : public TFrameBase {
    Q_OBJECT
public:
    explicit TFrameFilterGrid(QWidget* parent = nullptr);
    ~TFrameFilterGrid() override;

    // The grid frame that is filtered (not owned).
    void SetGrid(TFrameEhGrid4DS* grid) { FGrid = grid; }
    TFrameEhGrid4DS* Grid() const { return FGrid; }

    // The drop-down's items; the first is selected (an empty list only
    // empties the drop-down).
    void SetCaptions(const QStringList& captions);
    QStringList Captions() const { return FCaptions; }
    // Replaced only when the given list is not empty.
    void SetFieldEntries(const QStringList& entries);
    QStringList FieldEntries() const { return FFieldEntries; }
    void SetModes(const QStringList& modes);
    QStringList Modes() const { return FModes; }
    // The selected filter field (index of the drop-down).
    int FieldIndex() const;
    void SetFieldIndex(int index);

    // The text goes into the search edit (caret at its end, focus in the
    // edit) after the next ApplyWhere; used once.
    void SetPendingText(const QString& text)
    {
        FPendingText = text;
        FHasPending = true;
    }
    QString PendingText() const { return FPendingText; }

    // Composes the condition of the selected filter field from the search
    // edit (writing the trimmed or normalised text back into it) and, with
    // apply, hands it to the grid. Mode "OTHER" builds and applies nothing.
    TFilterCondition BuildFilter(bool apply);
    // Hands the condition to the grid, which re-runs its query. A condition
    // the query fails with gives "Введены некорректные данные в поле
    // фильтра!", an empty search edit and the unfiltered result.
    void ApplyWhere(const TFilterCondition& condition);
    void ApplyWhere(const QString& condition);

    // The text of the search edit and the primary mode of the selected field.
    QString SearchText() const;
    void SetSearchText(const QString& text);
    QString CurrentMode() const;

    // Empties the search edit and the grid's where filter (the grid re-runs).
    void Clear() override;
    // F8: closes an open field list (emptying and focusing the edit, applying
    // when RunOnFieldChange), focuses the edit when there are fewer than two
    // fields, otherwise opens the list.
    void OpenFieldList();

    bool RunOnFieldChange = false;

    // ---- advanced filtering ----
    void SetAdvancedAvailable(bool flag);
    bool AdvancedAvailable() const { return FAdvancedAvailable; }
    void SetAdvancedCheckBox(bool flag);
    bool AdvancedCheckBox() const { return FAdvancedCheckBox; }
    // Places the owner's panel in the advanced strip and makes advanced
    // filtering available.
    void SetAdvancedPanel(QWidget* panel);
    QWidget* AdvancedPanel() const { return FAdvancedPanel; }
    // Whether the owner's advanced controls take part (available, and ticked
    // or without a check box).
    bool AdvancedUsed() const;
    // The height of the filter line, plus the strips shown.
    int FrameHeight() const;

    // The frame's own F7 / F6 / F8 keys, active while the focus is inside the
    // frame. A window that gives these keys to the whole window (the grid
    // view form) switches them off.
    void SetOwnShortcuts(bool on);

    // The composition of one mode, without widgets: mode name, field entry
    // and the search text (in: what the edit holds; out: what the edit shows
    // afterwards). The result is empty when nothing is built.
    static TFilterCondition ComposeCondition(const QString& modeName, const QString& fieldEntry, QString& editText);
    // Splits a mode name into its primary mode and modifier, upper-cased.
    static void SplitMode(const QString& modeName, QString& primary, QString& modifier);
    // The modifier applied to a text ("DEL_NUM": no digits; "STAY_CHR": only
    // blanks, "-", ".", Latin and Cyrillic letters).
    static QString ApplyModifier(const QString& modifier, const QString& text);
    // The upper-cased full address text of the row with alias A (columns
    // city_id, street_id, house, ind_house and, with flat, room, ind_room).
    static QString AddressExpression(const QString& alias, bool withFlat);

    static QString FailureText() { return QStringLiteral("Введены некорректные данные в поле фильтра!"); }

    // ---- widgets ----
    QFrame* PanelFilter = nullptr; // the filter line
    QLabel* Label1 = nullptr; // "Фильтр"
    QComboBox* CBFind = nullptr;
    QLabel* Label2 = nullptr; // "(F8)"
    QLineEdit* EditFind = nullptr;
    QPushButton* BBFind = nullptr; // "[F7]"
    QPushButton* BBClear = nullptr; // "[F6]"
    QFrame* PanelUseAdv = nullptr;
    QCheckBox* CBUseAdv = nullptr; // "Использовать дополнительную фильтрацию"
    QFrame* PanelFilterAdv = nullptr;
    QAction* ActRefreshFilter = nullptr; // F7
    QAction* ActClearFilter = nullptr; // F6
    QAction* ActSelectFilter = nullptr; // F8

    static constexpr int LineHeight = 27;
    static constexpr int UseAdvHeight = 22;

signals:
    // After every ApplyWhere (ok = the query ran with the condition).
    void FilterApplied(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void ResizeFrame();
    void UseAdvToggled(bool on);
    void FieldChosen(int index);
    bool EditKeyDown(QKeyEvent* event);
    bool ComboKeyDown(QKeyEvent* event);
    void FocusGrid();
    void SetFindBold(bool bold);

    QPointer<TFrameEhGrid4DS> FGrid;
    QStringList FCaptions;
    QStringList FFieldEntries;
    QStringList FModes;
    QString FPendingText;
    bool FHasPending = false;
    bool FAdvancedAvailable = false;
    bool FAdvancedCheckBox = true;
    QPointer<QWidget> FAdvancedPanel;
    QVBoxLayout* FAdvLayout = nullptr;
    int FLastFieldIndex = -1;
    bool FSettingItems = false;
};
