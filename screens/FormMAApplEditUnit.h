#pragma once
// The application editor "Редактирование заявки на человека": adds one
// attachment (or detachment) application of an institution, or changes one
// not yet exported; checks the person, the policy, the sector's age category
// and the application date, looks for duplicates and writes the row.
//
//     TFormMAApplEdit form(register);
//     form.SetConnection(db);
//     form.Lpunpp = 45;  form.ApplGuid = guid;  form.AllowChange = status == 0;
//     if (form.ShowModal() == QDialog::Accepted) ... re-read the list ...
#include "FormBaseUnit.h"

#include <QDate>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TClassErrorList;
class TClassMainSettings;
class TFbDatabase;
class TFrameFomsPolicy;
class TFrameSelectSector;

class TFormMAApplEdit : public TFormBase {
    Q_OBJECT
public:
    explicit TFormMAApplEdit(QWidget* parent = nullptr);
    ~TFormMAApplEdit() override;

    void SetConnection(TComponent* connection) override;
    // The institution (required), the row to change (empty: a new one) and
    // whether changes are allowed.
    int Lpunpp = 0;
    QString ApplGuid;
    bool AllowChange = true;
    // Settings of "Forms" (default: the program's).
    TClassMainSettings* Settings = nullptr;
    // The day the checks and the numbering count from (default today).
    QDate Today;

    void FormShow() override;
    // "OK (F9)": normalise, check, look for duplicates, write; closes with OK.
    void ActionOKExecute();

    // The proposal for a new application's number: one more than the
    // largest integer number among the institution's applications of the day.
    int NextNumber(const QDate& day);
    // The checks of the current input (after normalising).
    void Validate(TClassErrorList& errors);
    // The sector chosen (its guid; empty when none).
    QString SectorGuid() const;
    bool SetSectorGuid(const QString& guid);
    // Whether the window closed after a successful write.
    bool Saved() const { return FSaved; }
    QString SavedGuid() const { return FSavedGuid; }

    // ---- widgets ----
    QLabel* LabelLpu = nullptr; // "ЛПУ: [045] ..."
    TFrameSelectSector* FrSector = nullptr; // "Участок:"
    QComboBox* CBType = nullptr; // "Тип заявки:"
    QLineEdit* EditNAt = nullptr; // "№ заявл-я:"
    QLineEdit* EditDAt = nullptr; // "Дата заявл-я:"
    TFrameFomsPolicy* FrPolicy = nullptr;
    QLineEdit* EditFam = nullptr;
    QLineEdit* EditIm = nullptr;
    QLineEdit* EditOt = nullptr;
    QComboBox* CBSex = nullptr; // "Пол:"
    QLineEdit* EditDR = nullptr; // "ДР:"
    QLineEdit* EditCmt = nullptr; // "Заметка:"
    QLabel* LabelReadOnly = nullptr; // "Изменение запрещено"
    QPushButton* BBOK = nullptr;
    QPushButton* BBClose = nullptr;

    // "dd.mm.yyyy" of a date field; null when it holds no whole date.
    static QDate DateOf(const QLineEdit* edit);
    static void SetDate(QLineEdit* edit, const QDate& date);

private:
    bool LoadRow();
    void SetInputsReadOnly(bool flag);
    bool Duplicates();
    bool Write();
    int SectorAtp() const;
    TFbDatabase* FDb = nullptr;
    bool FSaved = false;
    QString FSavedGuid;
    QString FLpuCode;
};
