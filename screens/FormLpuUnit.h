#pragma once
// The institution directory "Справочник ЛПУ": the rows of the institution
// table that share the parent pair of the current row. OK on a group row
// descends into it, "Назад" climbs back; a row without members (or, at the
// lower levels, a territory row) is chosen.
//
//     TFormLpu form(owner);
//     form.SetConnection(db);
//     form.SetMode(1);                      // 0: the view lpu_v, 1: the table lpu
//     form.Lpu()->LoadByNpp(current);       // optional starting row
//     if (form.ShowModal() == QDialog::Accepted) ... form.Lpu() ...
#include "FormGridViewUnit.h"

#include <memory>

class QCheckBox;
class QPushButton;
class TClassLpu;

class TFormLpu : public TFormGridView {
    Q_OBJECT
public:
    explicit TFormLpu(QWidget* parent = nullptr);
    ~TFormLpu() override;

    void SetConnection(TComponent* connection) override;
    void SetMode(int mode) override;
    void FormShow() override;
    void ActionOkExecute() override;

    // 0, 1 or 2 (2 after construction): how deep a row must lie to be chosen.
    int Level = 2;
    // Only fund holders may be chosen ("Можно выбрать только ЛПУ-фондодержателя!").
    bool FundHoldersOnly = false;
    // The current institution (owned).
    TClassLpu* Lpu() const { return FLpu.get(); }

    // The siblings of the current institution; the caption names their parent.
    void ShowSiblings();
    // The search of the filter line ([F7]) for the fields of mode "OTHER".
    void Search();
    // "Назад": the parent of the current row becomes current.
    void BackClick();
    // The first column of the first row, as text; the failure is shown.
    QString RunScalar(const QString& query, const QVariantList& values = {}, const QStringList& names = {});

    QString BaseQuery() const { return FBaseQuery; }
    QString TableName() const { return FTableName; }

    QFrame* PanelAdvFilter = nullptr;
    QCheckBox* CBShowOnlyOMS = nullptr; // "Отображать только в системе ОМС"
    QPushButton* BBBack = nullptr; // "Назад"

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void TakeCurrentRow();
    void ShowOnlyOmsToggled();

    std::unique_ptr<TClassLpu> FLpu;
    QString FBaseQuery;
    QString FTableName;
    bool FConfigured = false;
};
