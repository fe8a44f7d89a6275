#pragma once
// A selection frame with the clear button "Очистить"; Delete in the edit
// clears it too.
#include "FrameBaseSelectUnit.h"

class TFrameBaseSelectDel : public TFrameBaseSelect {
    Q_OBJECT
public:
    explicit TFrameBaseSelectDel(QWidget* parent = nullptr);

    void SetClearable(bool flag);
    bool Clearable() const { return FClearable; }
    bool SetReadOnly(bool flag) override;
    void Assign(const TFrameBase* source) override;
    // Clear, then RefreshText (the button and the Delete key).
    void ClearAndRefresh();

    QFrame* PanelSBDel = nullptr;
    QToolButton* SBDelRef = nullptr;

signals:
    void Cleared();

protected:
    bool EditKeyDown(QKeyEvent* event) override;

private:
    bool FClearable = true;
};
