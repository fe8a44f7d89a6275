#pragma once
// The grid view form: the filter frame above the data grid frame, with OK and
// Cancel. It is the base of every register and view form and, used as it is,
// the window that picks a row from a directory:
//
//     TFormGridView form(this);
//     form.SetConnection(db);
//     form.setWindowTitle(...);
//     form.FrFilter->SetCaptions(...); SetFieldEntries(...); SetModes(...);
//     form.FrGrid->SetQueryText("select ... where 1=1"); SetColumns(...) ...
//     form.FrFilter->SetPendingText(typed);            // optional
//     if (form.ShowModal() == QDialog::Accepted)
//         ... form.FieldByName("code").AsString() ...
#include "FormBaseUnit.h"
#include "FrameEhGrid4DSUnit.h"
#include "FrameFilterGridUnit.h"

class QFrame;
class QPushButton;
class TFrameButtonMenu;

class TFormGridView : public TFormBase {
    Q_OBJECT
public:
    explicit TFormGridView(QWidget* parent = nullptr);
    ~TFormGridView() override;

    // ---- virtual operations ----
    void FormShow() override;
    // Stores the component and gives it to the grid frame.
    void SetConnection(TComponent* connection) override;
    // The grid frame's component.
    TComponent* GetConnection() const override;
    // Descendants react to the mode (a register opened for picking or editing).
    virtual void SetMode(int mode);
    int Mode() const { return FMode; }

    // Shows or hides the filter frame; F8, F7 and F6 work only while it is used.
    void SetFilterVisible(bool flag);
    bool FilterUsed() const { return FFilterUsed; }
    // The grid dataset's field (of the current row).
    TField FieldByName(const QString& name);

    // F9, a double click or Enter on a row: closes with OK unless OK needs
    // data and the result is empty; the operation index is reset to -1.
    virtual void ActionOkExecute();
    // The "Операции" button: its items, shown in PanelOper; choosing one
    // closes the form with OK, the caller reads OperationIndex().
    void SetOperations(const QStringList& items);
    int OperationIndex() const;

    bool OkNeedsData = true;
    // Whether the next show runs the query (set again after every show; a
    // descendant clears it to skip one run).
    bool RunOnShow = true;

    // ---- widgets ----
    TFrameFilterGrid* FrFilter = nullptr;
    TFrameEhGrid4DS* FrGrid = nullptr;
    QFrame* PanelBottom = nullptr;
    QPushButton* BBOK = nullptr; // "OK (F9)"
    QPushButton* BBClose = nullptr; // "Отмена (Esc)"
    QFrame* PanelOper = nullptr;
    TFrameButtonMenu* FrButtonOper = nullptr;
    QAction* ActionOper = nullptr;
    QAction* ActionFilterSelect = nullptr; // F8
    QAction* ActionFilterRefresh = nullptr; // F7
    QAction* ActionFilterClear = nullptr; // F6

    // The grid's background colour ("clMoneyGreen").
    static QColor GridColor() { return QColor(192, 220, 192); }

private:
    bool FFilterUsed = true;
    int FMode = 0;
};
