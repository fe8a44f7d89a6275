#pragma once
// The common part of the three views of a sector's address composition
// (ma_addr): houses (TFormSectorAddrHS), whole streets (TFormSectorAddrST)
// and whole settlements (TFormSectorAddrNP). Each is a grid view form with a
// filter (and the house range / index inputs below it) over the grid.
//
// Using a view inside a host window (the main window's tabs):
//
//     auto* view = new TFormSectorAddrHS(mainWindow);      // owned by the host
//     tabLayout->addWidget(view->FilterFrame());            // reparented into the tab
//     tabLayout->addWidget(view->GridFrame(), 1);
//     view->SetConnection(db);
//     view->SetInstitution(lpu);                            // the host's objects: shared,
//     view->SetSector(sector);                              // never copied or freed
//     view->SetOperatorId(operId);
//     view->SetEditOnActivate(true);                        // houses: double click = change
//     view->Setup();                                        // query, filter fields, columns
//     view->ActionFilterRefresh->trigger();                 // runs the query
//     ... F2 -> view->ActionAdd->trigger(), F3 -> ActionDel, F4 -> ActionEdit (houses)
//     ... F6 / F7 / F8 -> ActionFilterClear / ActionFilterRefresh / ActionFilterSelect
//     ... "Показать все участки": view->SetShowAllSectors(on); ActionFilterRefresh
//
// The add, change and delete buttons sit in the grid frame's tool strip, so
// they move into the tab with it. The views never ask about the selection in
// words of the host: without an institution or a sector they do nothing.
//
// Standalone (tests, a user opening it alone): create, SetConnection, set the
// objects, Setup(), ShowModal().
#include "ClassAddressOverlapUnit.h"
#include "FormGridViewUnit.h"

#include <QPointer>
#include <functional>

class QLineEdit;
class TClassAddress;
class TClassLpu;
class TClassSector;
class TFormGetAddress;
class QToolButton;

class TFormSectorAddrBase : public TFormGridView {
    Q_OBJECT
public:
    explicit TFormSectorAddrBase(QWidget* parent = nullptr);
    ~TFormSectorAddrBase() override;

    // ---- what the host sets ----
    void SetConnection(TComponent* connection) override;
    void SetInstitution(TClassLpu* institution) { FInstitution = institution; }
    void SetSector(TClassSector* sector) { FSector = sector; }
    TClassLpu* Institution() const { return FInstitution; }
    TClassSector* Sector() const { return FSector; }
    void SetOperatorId(const QString& operatorId) { FOperatorId = operatorId; }
    QString OperatorId() const { return FOperatorId; }
    void SetShowAllSectors(bool on) { FShowAllSectors = on; }
    bool ShowAllSectors() const { return FShowAllSectors; }
    // The filter frame and the grid frame, for a host that places them.
    TFrameFilterGrid* FilterFrame() const { return FrFilter; }
    TFrameEhGrid4DS* GridFrame() const { return FrGrid; }
    // The query, the filter fields, the columns and the condition slots.
    virtual void Setup();
    bool SetupDone() const { return FSetupDone; }
    // Standalone: sets itself up on the first show when the caller did not.
    void FormShow() override;

    // ---- operations (also through ActionAdd, ActionEdit, ActionDel) ----
    virtual void AddAddress() = 0;
    virtual void EditAddress() {}
    virtual void DeleteAddress() = 0;
    // Rebuilds the condition slots and applies the search text (F7).
    void RefreshFilter();
    // Empties the search text and the inputs, drops slots 2-4, runs (F6).
    void ClearFilter();
    // The condition slots 0-4 (institution, sector, houses from, to, index).
    void RebuildSlots();

    TClassAddress* Address() const { return FAddress; }

    QAction* ActionAdd = nullptr; // "Добавить(F2)"
    QAction* ActionEdit = nullptr; // "Изменить(F4)"
    QAction* ActionDel = nullptr; // "Удалить(F3)"
    QToolButton* SBAdd = nullptr;
    QToolButton* SBEdit = nullptr;
    QToolButton* SBDel = nullptr;
    QFrame* PanelAdv = nullptr;
    QLineEdit* EditHouseFrom = nullptr; // "Дома с:"
    QLineEdit* EditHouseTo = nullptr; // "по:"
    QLineEdit* EditHouseIndex = nullptr; // "Индекс:"

    // How the view runs the address picker; by default ShowModal(). Tests
    // fill the picker's address here and answer OK or cancel.
    std::function<int(TFormGetAddress&)> PickerRunner;

    // The summary of the last add (declared, added) and its box text.
    int LastDeclared = 0;
    int LastAdded = 0;
    static QString SummaryText(int declared, int added);
    // The question about an address another sector of the age category holds.
    static QString OverlapQuestion(const QString& lead, const QString& addressText);

protected:
    // Whether the institution and the sector are chosen (the view does
    // nothing otherwise).
    bool HasSelection() const;
    int Lpunpp() const;
    // The window the picker belongs to: the host's when the frames were placed
    // into another window.
    QWidget* PickerParent() const;
    // The picker set up as the views use it (no region change, no deleted rows).
    void PreparePicker(TFormGetAddress& picker);
    int RunPicker(TFormGetAddress& picker);
    // The whole-locality test of this sector: 0 whole settlement or whole
    // street, 1 rows on the street, 2 rows in the settlement. -1 on failure.
    // except: a row left out of the count (the row being changed).
    qint64 LocalityCount(int type, const QString& cityId, const QString& streetId, const TAddressKey* except = nullptr);
    // For a whole street or settlement (house 0) with rows of this sector in
    // it: asks whether to remove them (street form / settlement form).
    bool AskConsolidation(const TAddressKey& key, const TAddressKey* except = nullptr);
    // Removes this sector's rows of the street or settlement (no commit).
    bool Consolidate(const TAddressKey& key, const TAddressKey* except = nullptr);
    // Inserts the rows in one transaction, each consolidated first when asked;
    // the number added (0 when the commit failed, with its error box).
    int InsertRows(const QList<TAddressKey>& keys, const QList<bool>& consolidate);
    // The other sectors' rows that clash with the key: the question
    // (Да / Нет / Отмена); mbYes when there is none.
    int AskOverlap(TClassAddressOverlap& overlap, const TAddressKey& key, const QString& lead,
                   const QString& addressText);
    // Reads the rows that may clash with the locality (one query).
    bool LoadOverlap(TClassAddressOverlap& overlap, const QString& cityId, const QString& streetId);
    // Inserts one row of this sector; false when the insert failed.
    bool InsertRow(const TAddressKey& key);
    // One whole street or settlement (house 0): overlap question (any answer
    // but "Да" ends without a summary), consolidation, insert, summary.
    void AddWholeLocality(const TAddressKey& key, const QString& lead);
    // The display text (form) of the sector a row belongs to: the chosen
    // sector's own object when it is that sector, else the row's sector read
    // by its GUID.
    QString SectorText(const QString& guid, int form);
    // The statements of a delete, then commit (or roll back with the error).
    bool RunDelete(const QString& sql, const QVariantList& values, const QStringList& names);
    // The house range and index inputs reduced as the slots use them.
    void ReduceInputs();
    QString ShowAllRefusal() const;

    TClassLpu* FInstitution = nullptr;
    TClassSector* FSector = nullptr;
    QString FOperatorId;
    bool FShowAllSectors = false;
    bool FSetupDone = false;
    TClassAddress* FAddress;

private:
    void BuildAdvancedPanel();
    void BuildButtons();
};
