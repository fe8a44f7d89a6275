#pragma once
// The tools of the data grid frame: the strip of record buttons (with room
// for the owner's own panel beside them) and the frame's context menu. They
// keep no state of the grid: they tell what the user asked for and show the
// state they are given.
#include <QFrame>
#include <QObject>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;
class TGridMenu;

// The strip above the grid (object name "PanelTool"): the owner's panel
// ("PanelToolEx", hidden until given) and the record buttons ("PanelButtons").
// A button runs the menu's action of the same command.
class TGridToolbar : public QFrame {
    Q_OBJECT
public:
    TGridToolbar(QWidget* parent, const TGridMenu* menu);

    // Puts the owner's panel beside the buttons (never narrower than its texts).
    void SetOwnerPanel(QWidget* panel);
    // The owner's panel on the left (the buttons take the rest) or on the right.
    void SetOwnerLeft(bool ownerLeft);
    bool OwnerLeft() const { return FOwnerLeft; }
    // Enables the record buttons: rowCount rows shown, current (1-based, 0
    // none), whether the whole result has been fetched.
    void ShowRecordState(int rowCount, int current, bool allFetched);
    void ShowAutoFilter(bool allowed, bool shown);

    QFrame* PanelToolEx = nullptr;
    QFrame* PanelButtons = nullptr;
    QToolButton* TBFetchAll = nullptr;
    QToolButton* TBRecFirst = nullptr;
    QToolButton* TBRecPrev = nullptr;
    QToolButton* TBRecNext = nullptr;
    QToolButton* TBRecLast = nullptr;
    QToolButton* TBSelectAll = nullptr;
    QToolButton* TBAutoFilter = nullptr;
    QToolButton* TBFind = nullptr;

private:
    QHBoxLayout* FLayout = nullptr;
    bool FOwnerLeft = true;
};

// The context menu of the grid and the actions behind it. The actions live on
// the host widget, so their shortcuts work anywhere inside it; the record
// actions (first, prior, next, last, fetch all) are not in the menu.
class TGridMenu : public QObject {
    Q_OBJECT
public:
    TGridMenu(QWidget* host, QMenu* menu);

    // The check marks and the enabled items of the state shown.
    struct TState {
        bool ToolbarVisible = true;
        bool StatusVisible = true;
        bool AutoFilterShown = false;
        bool AutoFilterAllowed = true;
        bool CanRefresh = false;
    };
    void ShowState(const TState& state);

    QAction* ActionCopyCell = nullptr;
    QAction* ActionCopyColumn = nullptr;
    QAction* ActionExportSelected = nullptr;
    QAction* ActionExportAll = nullptr;
    QAction* ActionSelectAll = nullptr;
    QAction* ActionClearSelection = nullptr;
    QAction* ActionFitWidths = nullptr;
    QAction* ActionLimitWidths = nullptr;
    QAction* ActionRefresh = nullptr;
    QAction* ActionAutoFilter = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionShowToolbar = nullptr;
    QAction* ActionShowStatus = nullptr;
    QAction* ActionFetchAll = nullptr;
    QAction* ActionFirst = nullptr;
    QAction* ActionPrior = nullptr;
    QAction* ActionNext = nullptr;
    QAction* ActionLast = nullptr;
};
