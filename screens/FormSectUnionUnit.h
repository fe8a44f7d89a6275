#pragma once
// The merge window "Слияние участков": the sectors of the institution already
// in the database above, the sectors of the chosen merge package below with
// their load marks; Enter, Space, a double click or the button switch a
// sector's mark, "Начать загрузку" writes the marked sectors. The work itself
// is TSectorMerge's (exchange/SectorMergeUnit).
//
//     TFormSectUnion form(mainWindow);
//     form.SetConnection(db);
//     if (form.LoadLpu(lpunpp))
//         form.ShowModal();
//
// or RunSectUnion(mainWindow, db, lpunpp) for the menu command (warning
// "Не выбрано ЛПУ!" when no institution is chosen).
#include "FormBaseUnit.h"

#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TFbDatabase;
class TFrameEhGrid4DS;
class TSectorMerge;

class TFormSectUnion : public TFormBase {
    Q_OBJECT
public:
    explicit TFormSectUnion(QWidget* parent = nullptr);
    ~TFormSectUnion() override;

    // The database (a TFbDatabase) for the merge and both tables.
    void SetConnection(TComponent* connection) override;
    // The institution the merge is for; false when it is not in the directory.
    bool LoadLpu(int lpunpp);
    TSectorMerge* Merge() const { return FMerge.get(); }

    // Creates the staging tables (closes itself when that fails), sets the
    // caption and the two tables and opens them.
    void FormShow() override;
    bool StagingReady() const { return FStagingReady; }

    // "Выбрать": the archive through the open-file dialog, then LoadArchive.
    void SBLoadXMLFileClick();
    // Stages the archive; the lower table is re-read after a success, the
    // upper one in any case.
    bool LoadArchive(const QString& archivePath);
    // Enter, Space, double click, the button: switches the load mark of the
    // marked rows of the lower table, or of its current row.
    void FrGridXmlFrameGridDblClick();
    // "Начать загрузку".
    void BitBtnStartClick();
    // Re-reads both tables (the lower one keeps its current row).
    void RefreshTables();

    // Drops the staging tables (once; also done when the window closes).
    void ReleaseStaging();
    // The box of the merge step that failed (its text, caption and kind).
    void ShowMergeFailure();

    // The texts of the window.
    static QString HintText();

    // ---- widgets ----
    QLabel* LabelBase = nullptr; // title of the upper table
    TFrameEhGrid4DS* FrGridBase = nullptr;
    QLabel* LabelXml = nullptr; // title of the lower table
    QLabel* LabelXMLFile = nullptr; // "Файл для слияния"
    QLineEdit* EditXMLFile = nullptr; // the chosen archive (read-only)
    QPushButton* SBLoadXMLFile = nullptr; // "Выбрать"
    TFrameEhGrid4DS* FrGridXml = nullptr;
    QLabel* LabelHint = nullptr;
    QPushButton* BitBtnToggle = nullptr; // "Изменить признак загрузки"
    QPushButton* BitBtnStart = nullptr; // "Начать загрузку"
    QPushButton* BBClose = nullptr; // "Закрыть (Esc)"

public slots:
    void done(int result) override;

private:
    void SetupGrids();
    QStringList ConcernedGuids(bool& hadMarks);

    TFbDatabase* FDb = nullptr;
    std::unique_ptr<TSectorMerge> FMerge;
    int FLpuNpp = 0;
    bool FStagingReady = false;
    bool FGridsSet = false;
};

// The menu command: no institution chosen -> warning "Не выбрано ЛПУ!";
// otherwise the window for the institution, shown modally when its
// institution loads. Returns the modal result (-1 when not shown).
int RunSectUnion(QWidget* parent, TFbDatabase* db, int lpunpp);
