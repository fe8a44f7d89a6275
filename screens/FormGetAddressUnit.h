#pragma once
// The address picker "Выбор адреса": the user walks region, district, city,
// settlement and street through the address directories (each level is
// browsed in a grid view form), then types the house, room and postal index,
// or a list of houses. The dialog edits one TClassAddress that it owns:
//
//     TFormGetAddress picker(this);
//     picker.SetConnection(db);
//     picker.AllowRegionChange = false;         // the sector views switch both off
//     picker.AllowDeleted = false;
//     picker.Address()->SetUseHouseList(true);   // the address's switches
//     picker.Address()->Assign(start);           // optional
//     if (picker.ShowModal() == QDialog::Accepted)
//         ... picker.Address()->Code(), ->HouseList() ...
//
// Keys in the inputs: Enter opens the level's browse (the house-list editor
// on the house-list field, the next input elsewhere), Up / Down move between
// the inputs, Delete clears a level, a Cyrillic letter typed on a level opens
// its browse with that letter as the search text.
#include "FormBaseUnit.h"

#include <QStringList>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TClassAddress;
class TFormGridView;
class IProgressLog;

// What the house-list editor made of the typed lines.
struct THouseListResult {
    int Entered = 0; // different non-empty lines
    int Rejected = 0; // of them not accepted
    bool Zero = false; // a «0» replaced the list
    QString Message; // the box shown (empty when none)
};

class TFormGetAddress : public TFormBase {
    Q_OBJECT
public:
    // Levels and inputs by tag.
    enum TTag {
        tgRegion = 0,
        tgDistrict,
        tgCity,
        tgSettlement,
        tgStreet,
        tgHouse,
        tgHouseIndex,
        tgRoom,
        tgRoomIndex,
        tgPostIndex,
        tgHouseList
    };
    static constexpr int LevelCount = 5;

    explicit TFormGetAddress(QWidget* parent = nullptr);
    ~TFormGetAddress() override;

    // The connection of the address and of the directory browses.
    void SetConnection(TComponent* connection) override;
    TClassAddress* Address() const { return FAddress; }

    bool AllowRegionChange = true; // the region level may be browsed
    bool AllowDeleted = true; // rows marked deleted may be chosen
    QStringList HouseEntries; // the accepted house-list lines, in order
    QString PendingSearchText; // one typed letter for the next browse

    // Hides the rows the address's switches leave out, starts at the home
    // region when the address has no code, shows the levels and values.
    void FormShow() override;
    // The level names and codes from the directories.
    void ShowNames();
    // Values of the house, room and index inputs into the address (through
    // its setters) and back.
    void StoreInputs();

    // The browse of one level (tags 0..4); true when a part was chosen.
    bool BrowseLevel(int tag);
    // The clear button / Delete of one level.
    void ClearLevel(int tag);
    // The browse form of a level as the picker sets it up (not shown); the
    // caller owns it. nullptr when the level may not be browsed (the reason
    // has been shown).
    TFormGridView* CreateBrowse(int tag);
    // Takes the current row of a confirmed browse; false when refused.
    bool TakeBrowseRow(int tag, TFormGridView* form);

    // The house-list editor: opens the text window, then AcceptHouseListText.
    void OpenHouseListEditor();
    // The lines of the editor's text: counts, accepted entries, messages.
    THouseListResult AcceptHouseListText(const QString& text);
    // The help window of the house list.
    void ShowHouseListHelp();
    static void FillHouseListHelp(IProgressLog* log);

    // F9: Validate, CheckHouseList, the warnings question; closes with OK.
    void ActionOkExecute();

    // How the picker runs its modal windows (the browse, the house-list
    // editor, the help); by default exec(). Tests answer them here.
    std::function<int(QDialog*)> ModalRunner;
    int RunModal(QDialog* dialog);

    // ---- widgets ----
    QLabel* LabelLevel[LevelCount] = {};
    QLineEdit* EditLevel[LevelCount] = {}; // name, read-only
    QToolButton* SBLevel[LevelCount] = {}; // select
    QToolButton* SBLevelDel[LevelCount] = {}; // clear
    QLineEdit* EditLevelCode[LevelCount] = {}; // code, read-only
    QFrame* PanelLevel[LevelCount] = {};
    QFrame* PanelHouse = nullptr; // house and room row
    QFrame* PanelRoom = nullptr;
    QLabel* LabelHouse = nullptr;
    QLineEdit* EditHouse = nullptr;
    QLabel* LabelHouseIndex = nullptr;
    QLineEdit* EditHouseIndex = nullptr;
    QLabel* LabelRoom = nullptr;
    QLineEdit* EditRoom = nullptr;
    QLabel* LabelRoomIndex = nullptr;
    QLineEdit* EditRoomIndex = nullptr;
    QFrame* PanelPostIndex = nullptr;
    QLabel* LabelPostIndex = nullptr;
    QLineEdit* EditPostIndex = nullptr;
    QFrame* PanelHouseList = nullptr;
    QLabel* LabelHouseList = nullptr;
    QLineEdit* EditHouseList = nullptr;
    QToolButton* SBHouseList = nullptr;
    QToolButton* SBHouseListHelp = nullptr;
    QPushButton* BBOK = nullptr; // "OK (F9)"
    QPushButton* BBClose = nullptr; // "Закрыть (Esc)"

    // The texts of the window.
    static QString ErrorsText(const QStringList& errors);
    static QString WarningsText(const QStringList& warnings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    QWidget* Input(int tag) const;
    QLabel* Caption(int tag) const;
    QList<QWidget*> VisibleInputs() const;
    void MoveInput(QWidget* from, bool next);
    bool InputKeyDown(QWidget* control, QKeyEvent* event);
    void SetCaptionActive(QWidget* control, bool active);
    QString CodeOrZeros() const;
    void SetCodeKeepingUpper(const QString& code);

    TClassAddress* FAddress;
};
