#pragma once
// The merge window "Слияние заявлений о прикреплении": the chosen merge
// package is staged ("Выбрать"), the three replacement options are set and
// "Начать загрузку" loads the institution's applications. The work is
// TApplMerge's (exchange/ApplMergeUnit).
#include "FormBaseUnit.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TApplMerge;
class TClassMainSettings;
class TFbDatabase;

class TFormApplUnion : public TFormBase {
    Q_OBJECT
public:
    explicit TFormApplUnion(QWidget* parent = nullptr);
    ~TFormApplUnion() override;
    // The settings (temporary folder, schemas) the merge works with; set
    // before SetConnection (default: the program's).
    TClassMainSettings* Settings = nullptr;
    void SetConnection(TComponent* connection) override;
    bool LoadLpu(int lpunpp);
    TApplMerge* Merge() const { return FMerge.get(); }

    void FormShow() override;
    void SBLoadXMLFileClick();
    bool LoadArchive(const QString& archivePath);
    void BitBtnStartClick();
    void UpdateCount();

    QLabel* LabelXMLFile = nullptr;
    QLineEdit* EditXMLFile = nullptr;
    QPushButton* SBLoadXMLFile = nullptr;
    QLabel* LabelCount = nullptr;
    QCheckBox* CBReplaceGuid = nullptr;
    QCheckBox* CBReplacePolicy = nullptr;
    QCheckBox* CBReplacePerson = nullptr;
    QLabel* LabelRunning = nullptr;
    QPushButton* BitBtnStart = nullptr;
    QPushButton* BBClose = nullptr;

public slots:
    void done(int result) override;

private:
    TFbDatabase* FDb = nullptr;
    std::unique_ptr<TApplMerge> FMerge;
    int FLpunpp = 0;
    bool FStaging = false;
};

// The register's command: the window for the institution, modally.
int RunApplUnion(QWidget* parent, TFbDatabase* db, int lpunpp);
