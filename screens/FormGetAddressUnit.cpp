/*
 * Lets the user build an address from a 15-digit code, level by level from region to street,
 * together with house, room, postal index and a list of houses. FAddress holds the address:
 * choosing or clearing a level rewrites its code, and ShowNames then fills the level fields from
 * it. The typed fields go to FAddress when they lose the focus and again on OK. A tag number ties
 * each input to its caption, its place in the order of inputs and its key handling.
 * ActionOkExecute validates everything before the dialog is accepted.
 */
#include "FormGetAddressUnit.h"

#include "ClassAddressUnit.h"
#include "ColorUnit.h"
#include "DialogServiceUnit.h"
#include "FormGridViewUnit.h"
#include "FormInfoViewUnit.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Stands in for a code that is not 15 digits long, so that each position in kParts exists in the
// string being cut or changed.
const QString kZeros15 = QStringLiteral("000000000000000");
const char* const kRole = "GetAddress";

// Position (0-based) and width of a level's part in the 15-digit code.
struct TPartPos {
    int Pos;
    int Width;
};
// The index is the level's tag, from region 0 to street 4. The code 600010010000001 splits into
// 60, 001, 001, 000 and 0001: a street of a town, with no settlement between them.
constexpr TPartPos kParts[TFormGetAddress::LevelCount] = {{0, 2}, {2, 3}, {5, 3}, {8, 3}, {11, 4}};

QString zeros(int n)
{
    return QString(n, QLatin1Char('0'));
}

QString partOf(const QString& code, int level)
{
    return code.mid(kParts[level].Pos, kParts[level].Width);
}

// A code of the wrong length counts as empty at every level, so callers need no length check of
// their own.
bool partEmpty(const QString& code, int level)
{
    return code.size() != 15 || partOf(code, level) == zeros(kParts[level].Width);
}

// The code with the level's part replaced and every lower part emptied.
QString withPart(const QString& code, int level, const QString& part)
{
    // Example: putting district 002 into 600010010000001 gives 600020000000000. The town and the
    // street belonged to the old district, so they must not survive the change.
    QString c = code.size() == 15 ? code : kZeros15;
    c.replace(kParts[level].Pos, kParts[level].Width, part);
    for (int l = level + 1; l < TFormGetAddress::LevelCount; ++l)
        c.replace(kParts[l].Pos, kParts[l].Width, zeros(kParts[l].Width));
    return c;
}

// A Cyrillic letter as the Windows-1251 code page has them (192-255, Ё 168, ё 184).
bool isCyrillicLetter(QChar ch)
{
    const int b = TKeys::CharByte(ch);
    return b >= 192 || b == 168 || b == 184;
}

// Makes an input that accepts only what the pattern allows, up to the given length. The parent
// owns the edit and the edit owns its validator. With upper set, typed letters are turned into
// capitals.
QLineEdit* limitedEdit(QWidget* parent, const QString& name, int length, const QString& pattern, bool upper, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(length);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setFixedWidth(width);
    // textEdited comes only from the user's typing, so the setText below does not call this
    // handler again. setText moves the cursor to the end, so the position is put back for typing
    // in the middle of the text.
    if (upper)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            const int pos = e->cursorPosition();
            if (text != text.toUpper()) {
                e->setText(text.toUpper());
                e->setCursorPosition(pos);
            }
        });
    return e;
}

// A width of 0 leaves the label at its natural size; the captions at the left edge pass a common
// width so that their fields line up.
QLabel* captionLabel(QWidget* parent, const QString& name, const QString& text, int width = 0)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (width > 0)
        l->setFixedWidth(width);
    return l;
}
} // namespace

// The form owns FAddress from here until the destructor. BuildWidgets has to run before the
// connections below, which use the buttons it creates.
TFormGetAddress::TFormGetAddress(QWidget* parent) : TFormBase(parent), FAddress(new TClassAddress)
{
    SetVersion(QStringLiteral("TFormGetAddress"), QStringLiteral("1.0.2.3"), true, QString(),
               QStringLiteral("14.08.2009\\30.12.2026"));
    setObjectName(QStringLiteral("FormGetAddress"));
    setWindowTitle(QStringLiteral("Выбор адреса"));
    BuildWidgets();

    ActionOK->setEnabled(true);
    ActionClose->setEnabled(true);
    connect(ActionOK, &QAction::triggered, this, [this] { ActionOkExecute(); });
    // The buttons trigger the actions instead of calling methods, so a click and the action itself
    // take the same path.
    connect(BBOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(BBClose, &QPushButton::clicked, ActionClose, &QAction::trigger);
}

TFormGetAddress::~TFormGetAddress()
{
    delete FAddress;
}

// Builds the panels from top to bottom, then gives the inputs their tags, event filter, key
// handler and tab order in one loop. That loop goes through Input, so the edits must exist before
// it starts.
void TFormGetAddress::BuildWidgets()
{
    // Both lists follow the order of the tags and of kParts. The Latin names also form the object
    // names, such as EditCity, SBCityDel and EditCityCode.
    static const char* const titles[LevelCount] = {"Область", "Район", "Город", "Село", "Улица"};
    static const char* const names[LevelCount] = {"Region", "District", "City", "Settlement", "Street"};
    constexpr int captionWidth = 115;

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(3);

    for (int i = 0; i < LevelCount; ++i) {
        const QString n = QString::fromLatin1(names[i]);
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel") + n);
        auto* l = new QHBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(3);
        LabelLevel[i] = captionLabel(panel, QStringLiteral("Label") + n, QString::fromUtf8(titles[i]), captionWidth);
        EditLevel[i] = new QLineEdit(panel);
        EditLevel[i]->setObjectName(QStringLiteral("Edit") + n);
        // The level text comes from the directory and is not typed. A key press in this field is
        // turned into a command by InputKeyDown.
        EditLevel[i]->setReadOnly(true);
        EditLevel[i]->setMinimumWidth(320);
        EditLevel[i]->setProperty("tag", i);
        SBLevel[i] = new QToolButton(panel);
        SBLevel[i]->setObjectName(QStringLiteral("SB") + n);
        SBLevel[i]->setText(QStringLiteral("..."));
        SBLevel[i]->setToolTip(QStringLiteral("Выбрать из справочника"));
        // A button that takes no focus leaves it in the current input, so a click does not set off
        // the focus-out handling in eventFilter.
        SBLevel[i]->setFocusPolicy(Qt::NoFocus);
        SBLevelDel[i] = new QToolButton(panel);
        SBLevelDel[i]->setObjectName(QStringLiteral("SB") + n + QStringLiteral("Del"));
        SBLevelDel[i]->setText(QStringLiteral("X"));
        SBLevelDel[i]->setToolTip(QStringLiteral("Очистить"));
        SBLevelDel[i]->setFocusPolicy(Qt::NoFocus);
        EditLevelCode[i] = new QLineEdit(panel);
        EditLevelCode[i]->setObjectName(QStringLiteral("Edit") + n + QStringLiteral("Code"));
        EditLevelCode[i]->setReadOnly(true);
        EditLevelCode[i]->setFocusPolicy(Qt::NoFocus);
        EditLevelCode[i]->setFixedWidth(140);
        l->addWidget(LabelLevel[i]);
        l->addWidget(EditLevel[i], 1);
        l->addWidget(SBLevel[i]);
        l->addWidget(SBLevelDel[i]);
        l->addWidget(EditLevelCode[i]);
        PanelLevel[i] = panel;
        main->addWidget(panel);
        // The index is captured by value because the loop variable is gone by the time of the
        // click.
        connect(SBLevel[i], &QToolButton::clicked, this, [this, i] { BrowseLevel(i); });
        connect(SBLevelDel[i], &QToolButton::clicked, this, [this, i] { ClearLevel(i); });
    }

    PanelHouse = new QFrame(this);
    PanelHouse->setObjectName(QStringLiteral("PanelHouse"));
    {
        auto* l = new QHBoxLayout(PanelHouse);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(3);
        LabelHouse = captionLabel(PanelHouse, QStringLiteral("LabelHouse"), QStringLiteral("Дом"), captionWidth);
        // The pattern also matches an empty text, so the number can be deleted.
        EditHouse = limitedEdit(PanelHouse, QStringLiteral("EditHouse"), 4, QStringLiteral("[0-9]{0,4}"), false, 60);
        LabelHouseIndex = captionLabel(PanelHouse, QStringLiteral("LabelHouseIndex"), QStringLiteral("/Инд. дома"));
        EditHouseIndex = limitedEdit(PanelHouse, QStringLiteral("EditHouseIndex"), 3,
                                     QStringLiteral("[0-9А-ЯЁа-яё]{0,3}"), true, 50);
        l->addWidget(LabelHouse);
        l->addWidget(EditHouse);
        l->addWidget(LabelHouseIndex);
        l->addWidget(EditHouseIndex);
        // The room panel is a child of the house panel, so hiding the house hides the room as
        // well.
        PanelRoom = new QFrame(PanelHouse);
        PanelRoom->setObjectName(QStringLiteral("PanelRoom"));
        auto* r = new QHBoxLayout(PanelRoom);
        r->setContentsMargins(12, 0, 0, 0);
        r->setSpacing(3);
        LabelRoom = captionLabel(PanelRoom, QStringLiteral("LabelRoom"), QStringLiteral("Кв."));
        EditRoom = limitedEdit(PanelRoom, QStringLiteral("EditRoom"), 4, QStringLiteral("[0-9]{0,4}"), false, 60);
        LabelRoomIndex = captionLabel(PanelRoom, QStringLiteral("LabelRoomIndex"), QStringLiteral("/Инд. кв."));
        EditRoomIndex =
            limitedEdit(PanelRoom, QStringLiteral("EditRoomIndex"), 1, QStringLiteral("[0-9А-ЯЁа-яё]{0,1}"), true, 30);
        r->addWidget(LabelRoom);
        r->addWidget(EditRoom);
        r->addWidget(LabelRoomIndex);
        r->addWidget(EditRoomIndex);
        l->addWidget(PanelRoom);
        l->addStretch(1);
    }
    main->addWidget(PanelHouse);

    PanelPostIndex = new QFrame(this);
    PanelPostIndex->setObjectName(QStringLiteral("PanelPostIndex"));
    {
        auto* l = new QHBoxLayout(PanelPostIndex);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(3);
        LabelPostIndex =
            captionLabel(PanelPostIndex, QStringLiteral("LabelPostIndex"), QStringLiteral("Индекс"), captionWidth);
        EditPostIndex =
            limitedEdit(PanelPostIndex, QStringLiteral("EditPostIndex"), 6, QStringLiteral("[0-9]{0,6}"), false, 80);
        l->addWidget(LabelPostIndex);
        l->addWidget(EditPostIndex);
        l->addStretch(1);
    }
    // The panel is watched too, so that a click beside the narrow field can be passed on to it.
    PanelPostIndex->installEventFilter(this);
    main->addWidget(PanelPostIndex);

    PanelHouseList = new QFrame(this);
    PanelHouseList->setObjectName(QStringLiteral("PanelHouseList"));
    {
        auto* l = new QHBoxLayout(PanelHouseList);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(3);
        LabelHouseList = captionLabel(PanelHouseList, QStringLiteral("LabelHouseList"),
                                      QStringLiteral("Перечень домов"), captionWidth);
        EditHouseList = new QLineEdit(PanelHouseList);
        EditHouseList->setObjectName(QStringLiteral("EditHouseList"));
        EditHouseList->setReadOnly(true);
        SBHouseList = new QToolButton(PanelHouseList);
        SBHouseList->setObjectName(QStringLiteral("SBHouseList"));
        SBHouseList->setText(QStringLiteral("\u2302")); // a house
        SBHouseList->setToolTip(QStringLiteral("Ввод массива домов"));
        SBHouseList->setFocusPolicy(Qt::NoFocus);
        SBHouseListHelp = new QToolButton(PanelHouseList);
        SBHouseListHelp->setObjectName(QStringLiteral("SBHouseListHelp"));
        SBHouseListHelp->setText(QStringLiteral("?"));
        SBHouseListHelp->setToolTip(QStringLiteral("Справка по вводу массива домов"));
        SBHouseListHelp->setFocusPolicy(Qt::NoFocus);
        l->addWidget(LabelHouseList);
        l->addWidget(EditHouseList, 1);
        l->addWidget(SBHouseList);
        l->addWidget(SBHouseListHelp);
        connect(SBHouseList, &QToolButton::clicked, this, [this] { OpenHouseListEditor(); });
        connect(SBHouseListHelp, &QToolButton::clicked, this, [this] { ShowHouseListHelp(); });
    }
    main->addWidget(PanelHouseList);
    main->addStretch(1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    bottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 3, 4, 3);
    bl->addStretch(1);
    BBOK = new QPushButton(QStringLiteral("OK (F9)"), bottom);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setAutoDefault(false);
    BBOK->setFocusPolicy(Qt::NoFocus);
    BBClose = new QPushButton(QStringLiteral("Закрыть (Esc)"), bottom);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBClose->setAutoDefault(false);
    BBClose->setFocusPolicy(Qt::NoFocus);
    bl->addWidget(BBOK);
    bl->addWidget(BBClose);
    main->addWidget(bottom);

    // The tags must run without gaps from tgRegion to tgHouseList, as Input gives null for an
    // unknown tag and its result is used here unchecked.
    for (int tag = tgRegion; tag <= tgHouseList; ++tag) {
        QWidget* input = Input(tag);
        input->setProperty("tag", tag);
        input->installEventFilter(this);
        TKeyHook::Attach(input, QString::fromLatin1(kRole),
                         [this](QWidget* control, QKeyEvent* event) { return InputKeyDown(control, event); });
    }
    EditHouseList->installEventFilter(this);
    setTabOrder(EditLevel[0], EditLevel[1]);
    // Each input is chained to the next one. The loop stops before tgHouseList because tag + 1
    // must still be an input.
    for (int tag = tgRegion; tag < tgHouseList; ++tag)
        setTabOrder(Input(tag), Input(tag + 1));
}

// Turns a tag into its input, or null when there is none. The level tags serve directly as array
// indexes.
QWidget* TFormGetAddress::Input(int tag) const
{
    if (tag >= tgRegion && tag <= tgStreet)
        return EditLevel[tag];
    switch (tag) {
    case tgHouse: return EditHouse;
    case tgHouseIndex: return EditHouseIndex;
    case tgRoom: return EditRoom;
    case tgRoomIndex: return EditRoomIndex;
    case tgPostIndex: return EditPostIndex;
    case tgHouseList: return EditHouseList;
    default: return nullptr;
    }
}

// The counterpart of Input for the captions. A new tag needs a case in both, otherwise its caption
// is not highlighted.
QLabel* TFormGetAddress::Caption(int tag) const
{
    if (tag >= tgRegion && tag <= tgStreet)
        return LabelLevel[tag];
    switch (tag) {
    case tgHouse: return LabelHouse;
    case tgHouseIndex: return LabelHouseIndex;
    case tgRoom: return LabelRoom;
    case tgRoomIndex: return LabelRoomIndex;
    case tgPostIndex: return LabelPostIndex;
    case tgHouseList: return LabelHouseList;
    default: return nullptr;
    }
}

// The address gets the same connection as the form, because its directory supplies the names and
// the checks for empty directories.
void TFormGetAddress::SetConnection(TComponent* connection)
{
    TFormBase::SetConnection(connection);
    FAddress->SetConnection(connection);
}

// Runs the browse windows, the house list editor and its help. A ModalRunner, when set, replaces
// exec for all three and has to return a dialog result, as the callers compare it with
// QDialog::Accepted.
int TFormGetAddress::RunModal(QDialog* dialog)
{
    if (ModalRunner)
        return ModalRunner(dialog);
    return dialog->exec();
}

// ---------------------------------------------------------------------------
// Showing

void TFormGetAddress::FormShow()
{
    TFormBase::FormShow();
    // The address decides which parts are in use. Hidden panels also drop out of VisibleInputs, so
    // the focus and the arrow keys pass over them.
    PanelHouse->setVisible(FAddress->UseHouse());
    PanelRoom->setVisible(FAddress->UseRoom());
    PanelHouseList->setVisible(FAddress->UseHouseList());
    PanelPostIndex->setVisible(FAddress->UsePostIndex());
    PanelLevel[tgStreet]->setVisible(FAddress->UseStreet());
    // The default code fills in only for an empty one, so an address that already has a code keeps
    // it.
    if (FAddress->IsEmptyCode() && !FAddress->DefaultCode().isEmpty())
        FAddress->SetCode(FAddress->DefaultCode());
    ShowNames();
    EditHouse->setText(FAddress->House());
    EditHouseIndex->setText(FAddress->HouseIndex());
    EditRoom->setText(FAddress->Room());
    EditRoomIndex->setText(FAddress->RoomIndex());
    EditPostIndex->setText(FAddress->PostIndex());
    EditHouseList->setText(HouseEntries.isEmpty() ? QString()
                                                  : HouseEntries.join(QStringLiteral("; ")) + QStringLiteral("; "));
    // Shrinks the window to the panels that stayed visible.
    adjustSize();
    // The input after the deepest level chosen gets the focus.
    const QString code = FAddress->Code();
    // Example: 600010010000000 is filled down to the town (tag 2), so the focus goes to the
    // settlement (tag 3). An empty code leaves -1 here, and the first visible input is taken.
    int deepest = -1;
    for (int l = tgRegion; l <= tgStreet; ++l)
        if (!partEmpty(code, l))
            deepest = l;
    // The region is the fallback when no visible input comes after the deepest level.
    QWidget* first = EditLevel[tgRegion];
    const QList<QWidget*> inputs = VisibleInputs();
    for (QWidget* w : inputs)
        if (w->property("tag").toInt() > deepest) {
            first = w;
            break;
        }
    first->setFocus(Qt::OtherFocusReason);
}

// Redraws the level fields from the code. Everything is cleared first, so a level that is now
// empty keeps no old name. Each level is tested by itself, because a town can stand directly under
// the region with the district left empty.
void TFormGetAddress::ShowNames()
{
    for (int i = 0; i < LevelCount; ++i) {
        EditLevel[i]->clear();
        EditLevelCode[i]->clear();
    }
    const QString code = FAddress->Code();
    if (code.size() != 15 || partOf(code, tgRegion) == QLatin1String("00"))
        return;
    TClassAddressDir* dir = FAddress->Directory();
    // The upper levels show the 11-digit code of their own directory row: for 600010010000001 the
    // region shows 60000000000, the district 60001000000 and the town 60001001000.
    EditLevelCode[tgRegion]->setText(code.left(2) + zeros(9));
    EditLevel[tgRegion]->setText(dir->Level(code, TClassAddressDir::lvRegion).NameSokr());
    if (!partEmpty(code, tgDistrict)) {
        EditLevelCode[tgDistrict]->setText(code.left(5) + zeros(6));
        EditLevel[tgDistrict]->setText(dir->Level(code, TClassAddressDir::lvDistrict).NameSokr());
    }
    if (!partEmpty(code, tgCity)) {
        EditLevelCode[tgCity]->setText(code.left(8) + zeros(3));
        EditLevel[tgCity]->setText(dir->Level(code, TClassAddressDir::lvCity).SokrName());
    }
    if (!partEmpty(code, tgSettlement)) {
        EditLevelCode[tgSettlement]->setText(code.left(11));
        EditLevel[tgSettlement]->setText(dir->Level(code, TClassAddressDir::lvSettlement).SokrName());
    }
    if (!partEmpty(code, tgStreet)) {
        // The street shows all 15 digits, while its lookup takes the first 11 and the last 4
        // apart.
        EditLevelCode[tgStreet]->setText(code);
        EditLevel[tgStreet]->setText(dir->Street(code.left(11), code.mid(11)).SokrName());
    }
}

// Writes the typed parts into the address and reads them back, so the fields show what the address
// holds after its setters and not just what was typed.
void TFormGetAddress::StoreInputs()
{
    FAddress->SetHouse(EditHouse->text());
    FAddress->SetHouseIndex(EditHouseIndex->text());
    FAddress->SetRoom(EditRoom->text());
    FAddress->SetRoomIndex(EditRoomIndex->text());
    FAddress->SetPostIndex(EditPostIndex->text());
    EditHouse->setText(FAddress->House());
    EditHouseIndex->setText(FAddress->HouseIndex());
    EditRoom->setText(FAddress->Room());
    EditRoomIndex->setText(FAddress->RoomIndex());
    EditPostIndex->setText(FAddress->PostIndex());
}

// Gives the callers a string of exactly 15 characters to cut, even before a code is set.
QString TFormGetAddress::CodeOrZeros() const
{
    const QString code = FAddress->Code();
    return code.size() == 15 ? code : kZeros15;
}

// Sets the code and redraws the level fields. The house, room and postal index inputs are not
// refreshed here.
void TFormGetAddress::SetCodeKeepingUpper(const QString& code)
{
    FAddress->SetCode(code);
    ShowNames();
}

// ---------------------------------------------------------------------------
// Browsing and clearing

TFormGridView* TFormGetAddress::CreateBrowse(int tag)
{
    // Null, here and after each warning below, tells BrowseLevel that there is nothing to show.
    // Otherwise the caller gets a prepared window that it has to run and delete.
    if (tag < tgRegion || tag > tgStreet)
        return nullptr;
    const QString code = CodeOrZeros();
    TClassAddressDir* dir = FAddress->Directory();
    if (tag == tgRegion && !AllowRegionChange) {
        TClassCFDialog::ShowWarning(QStringLiteral("Выбор другого региона заблокирован!"));
        return nullptr;
    }
    // These levels are searched by a prefix that starts with the region. A district or town left
    // out is no obstacle: its zeros become part of the prefix.
    if (tag >= tgDistrict && tag <= tgSettlement) {
        if (partEmpty(code, tgRegion)) {
            TClassCFDialog::ShowWarning(QStringLiteral("Не выбрана область"));
            return nullptr;
        }
    }
    if (tag <= tgSettlement && dir->CityDirectoryEmpty()) {
        TClassCFDialog::ShowWarning(
            QStringLiteral("Пустой справочник населенных пунктов!\r\nНеобходимо его загрузить."));
        return nullptr;
    }
    if (tag == tgStreet) {
        // Streets hang on a town or a settlement. A code accepted by IsFederalCity needs neither,
        // as there the streets may belong to the region's own code.
        if (partEmpty(code, tgCity) && partEmpty(code, tgSettlement) && !TClassAddress::IsFederalCity(code)) {
            TClassCFDialog::ShowWarning(QStringLiteral("Не выбран город или село\\поселок."));
            return nullptr;
        }
        if (dir->StreetDirectoryEmpty()) {
            TClassCFDialog::ShowWarning(QStringLiteral("Пустой справочник улиц!\r\nНеобходимо его загрузить"));
            return nullptr;
        }
    }

    QString title;
    switch (tag) {
    case tgRegion: title = QStringLiteral("Области"); break;
    case tgDistrict: title = QStringLiteral("Районы области"); break;
    case tgCity:
        title = partEmpty(code, tgDistrict) ? QStringLiteral("Города областного подчинения")
                                            : QStringLiteral("Города районного подчинения");
        break;
    case tgSettlement:
        if (!partEmpty(code, tgCity))
            title = QStringLiteral("Села\\поселки городского подчинения");
        else if (!partEmpty(code, tgDistrict))
            title = QStringLiteral("Села\\поселки районного подчинения");
        else
            title = QStringLiteral("Села\\поселки областного подчинения");
        break;
    default: title = QStringLiteral("Улицы"); break;
    }

    auto* form = new TFormGridView(this);
    form->SetConnection(GetConnection());
    form->setWindowTitle(QStringLiteral("Просмотр справочника: ") + title);
    TFrameEhGrid4DS* grid = form->FrGrid;
    grid->SetRowColoring(true);
    const QString r = partOf(code, tgRegion);
    const QString d = partOf(code, tgDistrict);
    const QString c = partOf(code, tgCity);
    if (tag < tgStreet) {
        // The extra colorfont column has a value only for rows with a deletion date, so live rows
        // carry no colour name.
        QString sql = QStringLiteral("select name, city_id, sokr, indx, dateoper, okato,dateins,datedel,case when "
                                     "datedel is not null then 'clRed' end colorfont from city where ");
        // The codes are the directory's own digits; they are bound all the same.
        switch (tag) {
        // In LIKE each underscore stands for one character, so the pattern keeps the codes with
        // nothing after the two region digits. The all-zero code would match as well and is
        // excluded by name.
        case tgRegion: sql += QStringLiteral("city_id<>'00000000000' and city_id like '__000000000'"); break;
        case tgDistrict:
            // For region 60 the pattern is 60___000000. The region's own row 60000000000 fits it
            // too, so :own takes that row out.
            sql += QStringLiteral("city_id starting with :prefix and city_id<>:own and city_id like :pattern");
            grid->SetQueryParam(QStringLiteral("prefix"), r);
            grid->SetQueryParam(QStringLiteral("own"), r + zeros(9));
            grid->SetQueryParam(QStringLiteral("pattern"), r + QStringLiteral("___000000"));
            break;
        case tgCity:
            // The district's digits are part of the prefix even when they are zeros: 60000___000
            // finds the towns directly under region 60, and 60001___000 those of district 001. The
            // substring test on characters 6 to 8 drops the parent row, whose town part is 000.
            sql += QStringLiteral("city_id starting with :prefix and city_id like :pattern and substring(city_id "
                                  "from 6 for 3)<>'000'");
            grid->SetQueryParam(QStringLiteral("prefix"), r + d);
            grid->SetQueryParam(QStringLiteral("pattern"), r + d + QStringLiteral("___000"));
            break;
        default:
            // The prefix now has eight digits. For town 60001001 the pattern is 60001001___, and
            // the test on characters 9 to 11 drops the town's own row 60001001000.
            sql += QStringLiteral("city_id starting with :prefix and city_id like :pattern and substring(city_id "
                                  "from 9 for 3)<>'000'");
            grid->SetQueryParam(QStringLiteral("prefix"), r + d + c);
            grid->SetQueryParam(QStringLiteral("pattern"), r + d + c + QStringLiteral("___"));
            break;
        }
        grid->SetQueryText(sql);
        form->FrFilter->SetCaptions(
            {QStringLiteral("По наименованию"), QStringLiteral("По коду"), QStringLiteral("По индексу")});
        form->FrFilter->SetFieldEntries(
            {QStringLiteral("upper(name)"), QStringLiteral("city_id"), QStringLiteral("indx")});
        grid->SetColumns({QStringLiteral("name"), QStringLiteral("sokr"), QStringLiteral("indx"),
                          QStringLiteral("city_id"), QStringLiteral("okato"), QStringLiteral("datedel"),
                          QStringLiteral("dateins"), QStringLiteral("dateoper")});
        grid->SetColumnTitles({QStringLiteral("Наименование"), QStringLiteral("Тип"), QStringLiteral("Индекс"),
                               QStringLiteral("Код"), QStringLiteral("ОКАТО"), QStringLiteral("Удалено"),
                               QStringLiteral("Добавлено"), QStringLiteral("Изменено")});
        grid->SetColumnWidths({200, 50, 50, 100, 50, 90, 90, 90});
        grid->SetKeyFields({QStringLiteral("city_id")});
    } else {
        // A street that refers to another one through street_idm gets that street's address,
        // followed by its joined code in brackets, in the addrmain column. Its colour column is
        // filled under the same condition.
        grid->SetQueryText(QStringLiteral(
            "select name, city_id, street_id, sokr, indx,street_npp,city_idm,street_idm,dateoper,datedel,dateins ,case "
            "when t.street_idm is not null then (select p.saddr from getaddr2(t.city_idm,t.street_idm,null,null) "
            "p)||' ['||t.city_idm||t.street_idm||']' end addrmain ,case when t.datedel is not null then 'clRed' end "
            "colorfont ,case when t.street_idm is not null then 'clYellow' end colorbrush_addrmain from street t "
            "where city_id=:city_id"));
        // The comparison is exact, so a town lists the streets filed under its own code and not
        // those of its settlements.
        grid->SetQueryParam(QStringLiteral("city_id"), code.left(11));
        form->FrFilter->SetCaptions(
            {QStringLiteral("По наименованию"), QStringLiteral("По коду улицы"), QStringLiteral("По индексу")});
        form->FrFilter->SetFieldEntries(
            {QStringLiteral("upper(name)"), QStringLiteral("street_id"), QStringLiteral("indx")});
        grid->SetColumns({QStringLiteral("name"), QStringLiteral("sokr"), QStringLiteral("indx"),
                          QStringLiteral("city_id"), QStringLiteral("street_id"), QStringLiteral("street_npp"),
                          QStringLiteral("addrmain"), QStringLiteral("datedel"), QStringLiteral("dateins"),
                          QStringLiteral("dateoper")});
        grid->SetColumnTitles({QStringLiteral("Наименование"), QStringLiteral("Тип"), QStringLiteral("Индекс"),
                               QStringLiteral("Код города"), QStringLiteral("Код ул."), QStringLiteral("ID ул."),
                               QStringLiteral("Главная улица"), QStringLiteral("Удалено"), QStringLiteral("Добавлено"),
                               QStringLiteral("Изменено")});
        grid->SetColumnWidths({200, 30, 50, 100, 50, 50, 150, 90, 90, 90});
        grid->SetKeyFields({QStringLiteral("city_id"), QStringLiteral("street_id"), QStringLiteral("indx")});
    }
    // The modes follow the order of the three filter captions: the name is searched with like, the
    // code and the postal index by equality.
    form->FrFilter->SetModes({QStringLiteral("like"), QStringLiteral("equal"), QStringLiteral("equal")});
    // The letter that opened the window becomes the first search text. It is cleared once handed
    // over, so that it does not turn up in a later browse window.
    if (!PendingSearchText.isEmpty()) {
        form->FrFilter->SetPendingText(PendingSearchText);
        PendingSearchText.clear();
    }
    return form;
}

// Takes the current row of the browse window into the code. It gives false and changes nothing
// when there is no row, when the row is marked deleted and that is not allowed, or when its code
// does not fit the level.
bool TFormGetAddress::TakeBrowseRow(int tag, TFormGridView* form)
{
    if (!form || !form->FrGrid->HasData())
        return false;
    // A row with a deletion date is refused unless AllowDeleted is set.
    if (!AllowDeleted && !form->FieldByName(QStringLiteral("datedel")).IsNull()) {
        TClassCFDialog::ShowError(tag == tgStreet
                                      ? QStringLiteral("Улица помечена как удаленная!\r\nВыбор запрещен.")
                                      : QStringLiteral("Адресный объект помечен как удаленный!\r\nВыбор запрещен."));
        return false;
    }
    QString part;
    // Padding restores leading zeros, so a street id "1" becomes "0001". For the other levels the
    // row's full code is padded to 11 digits and only this level's part is cut out: 60001000000
    // gives 001 for the district.
    if (tag == tgStreet)
        part = form->FieldByName(QStringLiteral("street_id")).AsString().trimmed().rightJustified(4, QLatin1Char('0'));
    else
        part = form->FieldByName(QStringLiteral("city_id"))
                   .AsString()
                   .trimmed()
                   .rightJustified(11, QLatin1Char('0'))
                   .mid(kParts[tag].Pos, kParts[tag].Width);
    // Padding does not shorten a longer value, so a street id of more than four characters is
    // stopped here and cannot shift the code.
    if (part.size() != kParts[tag].Width)
        return false;
    const QString code = CodeOrZeros();
    // Choosing the part that is already set keeps the levels below it. A different part goes
    // through withPart, which empties them.
    if (partOf(code, tag) != part)
        SetCodeKeepingUpper(withPart(code, tag, part));
    else
        ShowNames();
    // After a choice the focus goes on to the next visible input, so the address can be filled
    // from top to bottom with the keyboard.
    MoveInput(Input(tag), true);
    return true;
}

// Opens the directory for a level and returns true only when a row was accepted and taken into the
// code.
bool TFormGetAddress::BrowseLevel(int tag)
{
    TFormGridView* form = CreateBrowse(tag);
    if (!form)
        return false;
    bool taken = false;
    if (RunModal(form) == QDialog::Accepted)
        taken = TakeBrowseRow(tag, form);
    // The window is deleted after TakeBrowseRow has read its row. It has this form as its parent,
    // so without the delete each browse would stay in memory until the form goes.
    delete form;
    return taken;
}

void TFormGetAddress::ClearLevel(int tag)
{
    const QString code = CodeOrZeros();
    // Clearing the region returns to the default code without its street, not to an empty address:
    // a default of 600010010000001 gives 600010010000000. Without a default of 15 digits the code
    // becomes all zeros.
    if (tag == tgRegion) {
        const QString home = FAddress->DefaultCode().size() == 15 ? FAddress->DefaultCode() : kZeros15;
        SetCodeKeepingUpper(home.left(11) + zeros(4));
        return;
    }
    if (tag < tgDistrict || tag > tgStreet || partEmpty(code, tag))
        return;
    // The levels below go as well: clearing the town in 600010010000001 gives 600010000000000.
    SetCodeKeepingUpper(withPart(code, tag, zeros(kParts[tag].Width)));
}

// ---------------------------------------------------------------------------
// Keys and focus

QList<QWidget*> TFormGetAddress::VisibleInputs() const
{
    // isVisibleTo asks whether an input would show once the form does, so the list is also right
    // while the form is not yet on the screen. Qt takes the parent as a non-const pointer, hence
    // the cast.
    QList<QWidget*> list;
    for (int tag = tgRegion; tag <= tgHouseList; ++tag) {
        QWidget* w = Input(tag);
        if (w && w->isVisibleTo(const_cast<TFormGetAddress*>(this)) && w->isEnabled())
            list << w;
    }
    return list;
}

void TFormGetAddress::MoveInput(QWidget* from, bool next)
{
    const QList<QWidget*> list = VisibleInputs();
    if (list.isEmpty())
        return;
    int i = list.indexOf(from);
    // An input missing from the list, such as a hidden one, is treated as standing just outside
    // it: going forward lands on index 0, going back on the last index.
    if (i < 0)
        i = next ? -1 : list.size();
    i += next ? 1 : -1;
    // There is no wrapping: at either end the focus stays where it is.
    if (i < 0 || i >= list.size())
        return;
    list.at(i)->setFocus(Qt::OtherFocusReason);
}

// Handles the keys of every tagged input. True means the key was used up here; false leaves it to
// the input, which is how digits reach the house and room fields.
bool TFormGetAddress::InputKeyDown(QWidget* control, QKeyEvent* event)
{
    const int tag = control->property("tag").toInt();
    const bool level = tag >= tgRegion && tag <= tgStreet;
    const int key = event->key();
    // Enter opens the directory on a level and the editor on the house list; in the other inputs
    // it goes on to the next one. It does not accept the dialog.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (level)
            BrowseLevel(tag);
        else if (tag == tgHouseList)
            OpenHouseListEditor();
        else
            MoveInput(control, true);
        return true;
    }
    // The arrows walk through the inputs. With Alt held they are not taken here.
    if (key == Qt::Key_Up && !(event->modifiers() & Qt::AltModifier)) {
        MoveInput(control, false);
        return true;
    }
    if (key == Qt::Key_Down && !(event->modifiers() & Qt::AltModifier)) {
        MoveInput(control, true);
        return true;
    }
    // Delete clears a whole level here. In the typed fields it keeps its usual meaning.
    if (level && key == Qt::Key_Delete) {
        ClearLevel(tag);
        return true;
    }
    // A Cyrillic letter typed on a level opens its directory with that letter as the search text.
    // Ctrl and Alt combinations are left alone, so shortcuts do not open the window.
    if (level && event->text().size() == 1 && isCyrillicLetter(event->text().at(0)) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        PendingSearchText = event->text();
        BrowseLevel(tag);
        return true;
    }
    return false;
}

void TFormGetAddress::SetCaptionActive(QWidget* control, bool active)
{
    const QVariant tag = control->property("tag");
    // The postal index panel is watched but has no tag. Without this check toInt would give 0 and
    // the region's caption would be changed instead.
    if (!tag.isValid())
        return;
    QLabel* label = Caption(tag.toInt());
    if (!label)
        return;
    QFont f = label->font();
    f.setBold(active);
    label->setFont(f);
    QPalette p = label->palette();
    // An inactive caption gets its colour back from the form's own palette.
    p.setColor(QPalette::WindowText, active ? QColor(QRgb(ColorToRgb(clNavy))) : palette().color(QPalette::WindowText));
    label->setPalette(p);
}

bool TFormGetAddress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelPostIndex && event->type() == QEvent::MouseButtonPress) {
        EditPostIndex->setFocus(Qt::MouseFocusReason);
        // The click is not used up; it has only moved the focus.
        return false;
    }
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            SetCaptionActive(w, true);
        } else if (event->type() == QEvent::FocusOut) {
            SetCaptionActive(w, false);
            const int tag = w->property("tag").toInt();
            // Only the typed fields from house to postal index are stored on leaving. The levels
            // change through the code, and the house list through its editor. The validity check
            // keeps a widget without a tag from being read as tag 0.
            if (w->property("tag").isValid() && tag >= tgHouse && tag <= tgPostIndex)
                StoreInputs();
        } else if (w == EditHouseList && event->type() == QEvent::MouseButtonDblClick) {
            OpenHouseListEditor();
            // Using up the double click keeps the read-only field from also selecting a word.
            return true;
        }
    }
    return TFormBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The house list

void TFormGetAddress::OpenHouseListEditor()
{
    QDialog editor(this);
    editor.setObjectName(QStringLiteral("FormHouseList"));
    editor.setWindowTitle(QStringLiteral("Ввод массива домов"));
    auto* l = new QVBoxLayout(&editor);
    auto* memo = new QPlainTextEdit(&editor);
    memo->setObjectName(QStringLiteral("MemoHouses"));
    // The memo starts with the entries accepted so far, one to a line, so editing goes on from the
    // current list.
    memo->setPlainText(HouseEntries.join(QLatin1Char('\n')));
    l->addWidget(memo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Enter starts a new line in the list, so the list is taken with F9 or
    // Ctrl+Enter, as OK is everywhere else in the program.
    auto* ok = new QPushButton(QStringLiteral("OK (F9)"), &editor);
    ok->setObjectName(QStringLiteral("BBOK"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Отмена (Esc)"), &editor);
    cancel->setObjectName(QStringLiteral("BBCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &editor, &QDialog::reject);
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F9), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* take = new QShortcut(key, &editor);
        // The window context lets these keys work while the memo has the focus.
        take->setContext(Qt::WindowShortcut);
        connect(take, &QShortcut::activated, &editor, &QDialog::accept);
    }
    editor.resize(300, 360);
    // A cancelled editor leaves both HouseEntries and the list in the address unchanged.
    if (RunModal(&editor) == QDialog::Accepted)
        AcceptHouseListText(memo->toPlainText());
}

// Replaces the whole house list with the lines of the text. Each line is brought to its canonical
// form, checked against the address and either kept or counted as rejected; the result then goes
// to the field and to FAddress together, so the two agree.
THouseListResult TFormGetAddress::AcceptHouseListText(const QString& text)
{
    THouseListResult result;
    HouseEntries.clear();
    EditHouseList->clear();
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    QStringList nonEmpty;
    for (const QString& line : std::as_const(lines)) {
        // Outer spaces are removed, inner runs of them become one and letters become capitals, so
        // that differences in typing do not matter to the parser or to the search for repeats.
        const QString l = line.simplified().toUpper();
        if (!l.isEmpty())
            nonEmpty << l;
    }
    for (const QString& line : std::as_const(nonEmpty)) {
        const QString canonical = TClassAddress::ParseHouseEntry(line);
        // House 0 stands for the whole street, so it throws out the entries taken before it and
        // ends the reading. Three lines with a 0 among them give Entered 3 and Rejected 2.
        if (canonical == QLatin1String("0")) {
            HouseEntries = QStringList{QStringLiteral("0")};
            result.Zero = true;
            result.Entered = nonEmpty.size();
            result.Rejected = result.Entered - 1;
            break;
        }
        // A repeat of an accepted entry is passed over before the counters, so it counts neither
        // as entered nor as rejected.
        if (!canonical.isEmpty() && HouseEntries.contains(canonical))
            continue;
        ++result.Entered;
        // A line counts as rejected until it has passed every check; the decrement at the end
        // takes that back. This way each continue in between leaves the right count: two good
        // lines and a bad one give Entered 3 and Rejected 1.
        ++result.Rejected;
        if (canonical.isEmpty())
            continue;
        qlonglong first = 0;
        qlonglong last = 0;
        int step = 1;
        bool ok = false;
        // A range is checked by its two ends, anything else as a number with an optional index
        // after a space: "12 В" gives 12 and В, while "124" gives an empty index.
        if (TClassAddress::SplitRange(canonical, first, last, step)) {
            ok = FAddress->CheckHouseRange(QString::number(first), QString::number(last));
        } else {
            const QString number = canonical.section(QLatin1Char(' '), 0, 0);
            const QString index = canonical.section(QLatin1Char(' '), 1, 1);
            ok = FAddress->CheckHouse(number, index, true);
        }
        if (!ok)
            continue;
        HouseEntries << canonical;
        --result.Rejected;
    }
    if (!HouseEntries.isEmpty()) {
        EditHouseList->setText(HouseEntries.join(QStringLiteral("; ")) + QStringLiteral("; "));
        FAddress->SetHouseList(HouseEntries, false);
    } else {
        // Nothing accepted: the list of an earlier edit goes too, so OK cannot
        // save houses the user no longer sees.
        FAddress->SetHouseList(QStringList(), false);
    }
    // Clears what the line checks may have left in the address's error list; their outcome is
    // reported through the counts.
    FAddress->ErrorList()->Clear();
    if (!HouseEntries.isEmpty() && HouseEntries.first() == QLatin1String("0")) {
        result.Message = QStringLiteral("Среди введенных адресов был указан\r\nномер дома 0 (вся "
                                        "улица\\населенный пункт).\r\nДругие дома для этой улицы\\поселка вводить "
                                        "не нужно.");
        TClassCFDialog::ShowInformation(result.Message);
    } else if (HouseEntries.isEmpty() && result.Rejected > 0) {
        // The counts are shown only when no line was accepted. When some were, they are just
        // returned in the result.
        result.Message = QStringLiteral("Всего введено разных значений: ") + QString::number(result.Entered) +
                         QStringLiteral("\r\n") + QStringLiteral("Отбраковано введенных адресов: ") +
                         QString::number(result.Rejected);
        TClassCFDialog::ShowWarning(result.Message);
    }
    return result;
}

// Writes the rules as plain lines to any IProgressLog. Parsing and checking are done in
// TClassAddress and not here, so a change of the rules there needs a change of this text.
void TFormGetAddress::FillHouseListHelp(IProgressLog* log)
{
    log->AddLine(QStringLiteral("При добавлении новых адресов имеется возможность внесения сразу многих домов по "
                                "выбранному населенному пункту/улице."));
    log->AddLine(QStringLiteral("Для этого напротив надписи \"Перечень домов\" нажмите кнопку с изображением "
                                "домика. Появится окно ввода. В нем и необходимо вносить перечень домов согласно "
                                "указанным ниже правилам."));
    log->AddLine(QStringLiteral("1) Каждый новый адрес или диапазон нужно начинать с новой строки."));
    log->AddLine(QStringLiteral("2) Диапазон домов вводится через дефис. Например дома с 21 по 55 нужно ввести так: "
                                "21-55. В диапазонах нельзя указывать индескы домов. Кол-во домов в диапазоне не "
                                "должно превышать 200."));
    log->AddLine(QStringLiteral("3) Если нужно ввести дом с индексом - сначала вводится номер дома, а далее через "
                                "пробел его индекс(русские буквы\\цифры)."));
    log->AddLine(QStringLiteral("4) Только четные или только нечетные дома диапазона вводятся как в "
                                "классификаторе адресов: Ч(12-16) - четные дома 12, 14, 16; Н(15-29) - нечетные "
                                "дома с 15 по 29."));
    // The four examples do add up to 20: "12 в" is 1 house, 15-29 is 15, 124 is 1 and 217-219 is
    // 3.
    log->AddLine(QStringLiteral("Пример ввода сразу 20 домов:"), 10, fsNormal, clGreen);
    for (const char* example : {"12 в", "15-29", "124", "217-219"})
        log->AddLine(QString::fromUtf8(example), 10, fsBold, clNavy);
    log->AddLine(QStringLiteral("Пример ввода четных и нечетных домов:"), 10, fsNormal, clGreen);
    for (const char* example : {"Ч(12-16)", "Н(15-29)"})
        log->AddLine(QString::fromUtf8(example), 10, fsBold, clNavy);
    log->AddLine(QString());
    log->AddLine(QStringLiteral("Если какая-либо улица (или населенный пункт) целиком принадлежит какому-то одному "
                                "участку - можно не вводить весь перечень домов, а завести одну запись с номером "
                                "дома 0."),
                 10, fsNormal, clMaroon);
}

void TFormGetAddress::ShowHouseListHelp()
{
    TFormInfoView help(this);
    help.setWindowTitle(QStringLiteral("Ввод массива домов"));
    FillHouseListHelp(&help);
    // The button panel is hidden because the help asks for no answer, so SetClosable has to let
    // the user close the window itself.
    help.PanelButtons->hide();
    help.SetClosable(true);
    help.resize(560, 420);
    RunModal(&help);
}

// ---------------------------------------------------------------------------
// OK

QString TFormGetAddress::ErrorsText(const QStringList& errors)
{
    return QStringLiteral("ОШИБКИ:\r\n") + errors.join(QStringLiteral("\r\n"));
}

// The text ends in a question, so it has to be shown with Yes and No buttons.
QString TFormGetAddress::WarningsText(const QStringList& warnings)
{
    return QStringLiteral("ПРЕДУПРЕЖДЕНИЯ:\r\n") + warnings.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
           QStringLiteral("\r\n") + QStringLiteral("Рекомендуется проверить указанные данные.") +
           QStringLiteral("\r\n") + QStringLiteral("Если вы уверены в правильности ввода - нажмите \"ДА\"") +
           QStringLiteral("\r\n") + QStringLiteral("СОХРАНИТЬ?");
}

// Stores, validates and accepts. Errors stop here, while warnings only ask; each refusal leaves
// the window open with its input.
void TFormGetAddress::ActionOkExecute()
{
    // OK takes no focus, so the field being edited may not have had its focus-out yet. Without
    // this call its last change would be missing from the validation.
    StoreInputs();
    FAddress->Validate(true);
    if (!FAddress->Errors().IsEmpty()) {
        TClassCFDialog::ShowError(ErrorsText(FAddress->Errors().Messages));
        return;
    }
    // The list is checked only where the address uses one. A failed check that leaves no error
    // does not stop the OK, and the warnings below are still shown.
    if (FAddress->UseHouseList() && !FAddress->CheckHouseList(false)) {
        if (!FAddress->Errors().IsEmpty()) {
            TClassCFDialog::ShowError(ErrorsText(FAddress->Errors().Messages));
            return;
        }
    }
    if (!FAddress->Warnings().IsEmpty()) {
        // Any answer other than Yes, including closing the box, counts as No.
        if (TClassCFDialog::MessageBox(WarningsText(FAddress->Warnings().Messages),
                                       QStringLiteral("Возможное несоответствие"), mbYes | mbNo, mkWarning) != mbYes)
            return;
    }
    SetModalResult(QDialog::Accepted);
}
