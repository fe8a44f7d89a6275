#pragma once
// A labelled read-only edit with the button "Выбрать из справочника": the
// base of the frames that take a record from a directory form.
//
// The selection protocol. A concrete selection frame owns a model object and
// overrides SetConnection and SetMode (store, then pass to the model object),
// Clear (TFrameBaseSelect::Clear, then clear the model object),
// RefreshText (show the model object's display name, or call
// ShowSelectionText for multi-select) and SelectFromDirectory:
//
//     bool TFrameSelectX::SelectFromDirectory() {
//         FocusEdit();
//         TFormX form(window());
//         form.SetConnection(FModel->Connection()); form.SetMode(Mode());
//         ... position the form on the current key ...
//         return AcceptDirectory(form.ShowModal(), form.SelectionSource(),
//                                [&] { FModel->AssignFrom(form.CurrentRecord()); });
//     }
#include "FrameBaseEditUnit.h"

#include <QVariant>
#include <QVector>

class QToolButton;

// Rows x fields of the values of a multi-selection.
using TValueMatrix = QList<QVariantList>;

// What a directory form gives to the selection frames about its selected
// rows (the data grid frame implements it).
class ISelectionSource {
public:
    virtual ~ISelectionSource() = default;
    // Fields joined by fieldSeparator, rows by rowSeparator.
    virtual QString GetSelectedText(const QStringList& fields, const QString& fieldSeparator,
                                    const QString& rowSeparator) = 0;
    virtual TValueMatrix GetSelectedValues(const QStringList& fields) = 0;
};

class TFrameBaseSelect : public TFrameBaseEdit {
    Q_OBJECT
public:
    explicit TFrameBaseSelect(QWidget* parent = nullptr);

    // Opens the directory; true when a record was taken. The base only
    // focuses the edit and returns false.
    virtual bool SelectFromDirectory();
    void RefreshText() override;
    void Clear() override;
    bool SetReadOnly(bool flag) override;
    void Assign(const TFrameBase* source) override;

    virtual void SetSelectable(bool flag);
    bool Selectable() const { return FSelectable; }
    void SetAcceptTyping(bool flag) { FAcceptTyping = flag; }
    bool AcceptTyping() const { return FAcceptTyping; }
    void SetMultiSelect(bool flag) { FMultiSelect = flag; }
    bool MultiSelect() const { return FMultiSelect; }
    // The printable character last typed into the edit (0 when none): the
    // directory can start its search with it.
    QChar LastTypedChar() const { return FLastChar; }
    void SetHideSelectStrip(bool flag) { FHideSelectStrip = flag; }

    // Multi-selection settings and results.
    QStringList KeyFields;
    QStringList DisplayFields;
    TValueMatrix KeyValues;
    TValueMatrix DisplayValues;
    QString RowSeparator = QStringLiteral(",");
    QString FieldSeparator = QStringLiteral("|");
    QString KeyText;
    QString DisplayText;

    void FocusEdit();

    QFrame* PanelSB = nullptr;
    QToolButton* SBSelectRef = nullptr;

signals:
    // After a confirmed selection.
    void Selected();

protected:
    bool EditKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The steps after the directory form closed: false (nothing changed) when
    // it was not confirmed; otherwise the multi-selection texts and matrices
    // from source, then assign() (the model object takes the form's current
    // record), RefreshText, and true.
    bool AcceptDirectory(int modalResult, ISelectionSource* source, const std::function<void()>& assign);
    // RefreshText of a multi-selection: the display text when there are
    // display values, the key text otherwise.
    void ShowSelectionText();
    void RestoreSelectStrip();

private:
    bool FSelectable = true;
    bool FAcceptTyping = true;
    bool FMultiSelect = false;
    bool FHideSelectStrip = true;
    QChar FLastChar;
};
