#pragma once
// A split button: the main part and a narrow arrow part over a popup menu.
// Choosing an item records its index and clicks the target control.
#include "FrameBaseUnit.h"

#include <QPointer>
#include <QStringList>

class QMenu;
class QToolButton;

class TFrameButtonMenu : public TFrameBase {
    Q_OBJECT
public:
    explicit TFrameButtonMenu(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const;
    // Replaces the menu items.
    void SetItems(const QStringList& captions);
    QStringList Items() const { return FItems; }
    // A button (clicked) or any widget with a "click" slot; an action is triggered.
    void SetTarget(QObject* target) { FTarget = target; }
    QObject* Target() const { return FTarget; }
    int SelectedIndex() const { return FSelectedIndex; }
    void SetPopupEnabled(bool on) { FPopupEnabled = on; }
    bool PopupEnabled() const { return FPopupEnabled; }
    void SetNavigationKeys(bool on) { FNavigationKeys = on; }
    bool NavigationKeys() const { return FNavigationKeys; }

    // Pops the menu up at the top-right corner of the arrow part.
    void PopupMenu();
    // What choosing item index does.
    void ChooseItem(int index);
    bool SetReadOnly(bool flag) override;

    QToolButton* SBOper = nullptr;
    QToolButton* SBOperSel = nullptr;
    QMenu* FramePM = nullptr;

signals:
    void ItemChosen(int index);

private:
    QStringList FItems;
    QPointer<QObject> FTarget;
    int FSelectedIndex = -1;
    bool FPopupEnabled = true;
    bool FNavigationKeys = true;
};
