#pragma once
// A labelled single-line edit.
#include "FrameBaseLabelUnit.h"

class QLineEdit;

class TFrameBaseEdit : public TFrameBaseLabel {
    Q_OBJECT
public:
    enum TCharCase { ecNormal, ecUpperCase, ecLowerCase };

    explicit TFrameBaseEdit(QWidget* parent = nullptr);

    // Editable edits are white and writable; others read-only in the info colour.
    virtual void SetEditable(bool flag);
    bool Editable() const { return FEditable; }
    void SetText(const QString& text);
    QString GetText() const;
    bool IsEmpty() const { return GetText().isEmpty(); }
    void SetInitialText(const QString& text);
    QString InitialText() const { return FInitialText; }
    // Read-only and painted in the colour; leaving it restores the old colour.
    void SetReadOnlyColored(bool flag, const QColor& color);
    void SetTrimOnExit(bool on) { FTrimOnExit = on; }
    bool TrimOnExit() const { return FTrimOnExit; }
    void SetNavigationKeys(bool on) { FNavigationKeys = on; }
    bool NavigationKeys() const { return FNavigationKeys; }
    void SetCharCase(TCharCase charCase);
    TCharCase CharCase() const { return FCharCase; }

    // Trims the text (with trim-on-exit) and copies it into the hint.
    virtual void RefreshText();
    void SetInputFilter(const QString& kind) override;
    void Clear() override;
    void Assign(const TFrameBase* source) override;

    QFrame* PanelEdit = nullptr;
    QLineEdit* EditFrame = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Key presses of the edit; true = consumed. Descendants extend it.
    virtual bool EditKeyDown(QKeyEvent* event);

private:
    bool FEditable = true;
    QString FInitialText;
    bool FTrimOnExit = true;
    bool FNavigationKeys = true;
    TCharCase FCharCase = ecNormal;
};
