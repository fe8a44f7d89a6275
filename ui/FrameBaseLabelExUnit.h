#pragma once
// A labelled strip whose inputs are other frames, with the select and clear
// buttons on the right (both hidden until enabled).
#include "FrameBaseLabelUnit.h"

class QToolButton;

class TFrameBaseLabelEx : public TFrameBaseLabel {
    Q_OBJECT
public:
    explicit TFrameBaseLabelEx(QWidget* parent = nullptr);

    // Descendants give these their meaning; the base ones do nothing.
    virtual void RefreshText();
    virtual bool SelectFromDirectory();

    void SetSelectable(bool flag);
    bool Selectable() const { return FSelectable; }
    void SetClearable(bool flag);
    bool Clearable() const { return FClearable; }
    bool SetReadOnly(bool flag) override;
    void Assign(const TFrameBase* source) override;

    // The strip between the label and the buttons, for the inner frames.
    QFrame* PanelClient = nullptr;
    QFrame* PanelSB = nullptr;
    QToolButton* SBSelectRef = nullptr;
    QFrame* PanelSBDel = nullptr;
    QToolButton* SBDelRef = nullptr;

private:
    void UpdateButtons();
    bool FSelectable = false;
    bool FClearable = false;
};
