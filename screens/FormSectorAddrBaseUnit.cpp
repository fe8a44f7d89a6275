/*
 * Builds the shared window for the addresses of one sector: a filtered grid over ma_addr, add,
 * change and delete actions, and the checks made before rows are written. Inputs become numbered
 * condition slots of the grid, which are rebuilt before each refresh or clear that goes through
 * this class. An add of a whole street or settlement runs from the overlap check through the offer
 * to remove narrower rows to the insert and a summary. Statements go through the connection of the
 * address object, so a connection must be set first, and the write helpers rely on a chosen
 * institution and sector.
 */
#include "FormSectorAddrBaseUnit.h"

#include "ClassAddressUnit.h"
#include "ClassLpuUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FormGetAddressUnit.h"
#include "TransactionGuardUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
QString digitsOf(const QString& s)
{
    // QChar::isDigit also accepts digits of other scripts; the limit of 128 keeps plain 0-9, which
    // toInt can read later. For example "12а" gives "12".
    QString r;
    for (QChar c : s)
        if (c.isDigit() && c.unicode() < 128)
            r += c;
    return r;
}

// Upper case, digits and the Cyrillic letters (Ё included).
QString indexCharsOf(const QString& s)
{
    QString r;
    // Upper-casing comes before the range tests, so a small letter is kept as its capital. Ё
    // (U+0401) lies outside the А-Я range and needs its own test.
    for (QChar c : s.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QChar(0x0410) && c <= QChar(0x042F)) ||
            c == QChar(0x0401))
            r += c;
    return r;
}

// Makes one short input of the filter panel. The width grows with the allowed length: 3 characters
// give 52 pixels, 1 character gives 28. The parent owns the input, and the input owns its
// validator.
QLineEdit* advEdit(QWidget* parent, const QString& name, int length, const QString& pattern)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(length);
    e->setFixedWidth(length * 12 + 16);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    // setText does not emit textEdited, so replacing the text here does not call this handler
    // again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        if (text != text.toUpper())
            e->setText(text.toUpper());
    });
    return e;
}
} // namespace

// The base constructor runs first and provides FrGrid and FrFilter, which everything below relies
// on. No conditions are set here, because the institution and sector arrive later; Setup does
// that.
TFormSectorAddrBase::TFormSectorAddrBase(QWidget* parent) : TFormGridView(parent), FAddress(new TClassAddress)
{
    SetVersion(QStringLiteral("TFormSectorAddrBase"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.12.2026\\30.12.2026"));
    resize(1000, 600);
    {
        QPalette p = FrGrid->FrameGrid->palette();
        p.setColor(QPalette::Base, QColor(247, 228, 195));
        FrGrid->FrameGrid->setPalette(p);
    }
    FrGrid->SetRowColoring(true);

    // The view's own refresh and clear: the condition slots are rebuilt
    // before the filter frame composes and runs the statement.
    disconnect(FrFilter->ActRefreshFilter, &QAction::triggered, FrFilter, nullptr);
    // The null slot drops every connection from this signal to the filter frame, so the frame's
    // own handler does not run beside the one connected below.
    disconnect(FrFilter->ActClearFilter, &QAction::triggered, FrFilter, nullptr);
    connect(FrFilter->ActRefreshFilter, &QAction::triggered, this, [this] { RefreshFilter(); });
    connect(FrFilter->ActClearFilter, &QAction::triggered, this, [this] { ClearFilter(); });

    BuildAdvancedPanel();
    BuildButtons();
}

// The address object is owned here and freed. The institution and the sector belong to the host
// and must be left alone.
TFormSectorAddrBase::~TFormSectorAddrBase()
{
    delete FAddress;
}

void TFormSectorAddrBase::BuildAdvancedPanel()
{
    PanelAdv = new QFrame(this);
    PanelAdv->setObjectName(QStringLiteral("PanelAdv"));
    PanelAdv->setFixedHeight(27);
    auto* l = new QHBoxLayout(PanelAdv);
    l->setContentsMargins(6, 2, 6, 2);
    l->setSpacing(4);
    EditHouseFrom = advEdit(PanelAdv, QStringLiteral("EditHouseFrom"), 3, QStringLiteral("[0-9]{0,3}"));
    EditHouseTo = advEdit(PanelAdv, QStringLiteral("EditHouseTo"), 3, QStringLiteral("[0-9]{0,3}"));
    // The pattern admits small letters because the validator sees the typed character before the
    // handler in advEdit turns it into a capital.
    EditHouseIndex = advEdit(PanelAdv, QStringLiteral("EditHouseIndex"), 1, QStringLiteral("[0-9А-ЯЁа-яё]{0,1}"));
    l->addWidget(new QLabel(QStringLiteral("Дома с:"), PanelAdv));
    l->addWidget(EditHouseFrom);
    l->addWidget(new QLabel(QStringLiteral("по:"), PanelAdv));
    l->addWidget(EditHouseTo);
    l->addWidget(new QLabel(QStringLiteral("Индекс:"), PanelAdv));
    l->addWidget(EditHouseIndex);
    l->addStretch(1);
    // Enter in an input works like the refresh action. Qt holds back returnPressed while the
    // validator is not satisfied, but the patterns accept an empty text, so Enter also works after
    // an input is emptied.
    for (QLineEdit* e : {EditHouseFrom, EditHouseTo, EditHouseIndex})
        connect(e, &QLineEdit::returnPressed, this, [this] { RefreshFilter(); });
    FrFilter->SetAdvancedPanel(PanelAdv);
}

// Each action is shared by its shortcut and its button, so both lead to the same method. The
// change action exists in every view, but does nothing where EditAddress is not overridden.
void TFormSectorAddrBase::BuildButtons()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelOperButtons"));
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto makeAction = [this](const QString& name, const QString& text, Qt::Key key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(key));
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only when its action is attached to a widget; being a child object of
        // the form is not enough.
        addAction(a);
        return a;
    };
    ActionAdd = makeAction(QStringLiteral("ActionAdd"), QStringLiteral("Добавить(F2)"), Qt::Key_F2);
    ActionEdit = makeAction(QStringLiteral("ActionEdit"), QStringLiteral("Изменить(F4)"), Qt::Key_F4);
    ActionDel = makeAction(QStringLiteral("ActionDel"), QStringLiteral("Удалить(F3)"), Qt::Key_F3);
    connect(ActionAdd, &QAction::triggered, this, [this] { AddAddress(); });
    connect(ActionEdit, &QAction::triggered, this, [this] { EditAddress(); });
    connect(ActionDel, &QAction::triggered, this, [this] { DeleteAddress(); });
    auto makeButton = [panel, l](const QString& name, QAction* action) {
        auto* b = new QToolButton(panel);
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Without focus of its own, a clicked button leaves the keyboard focus where it was, for
        // example in the grid.
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
        return b;
    };
    SBAdd = makeButton(QStringLiteral("SBAdd"), ActionAdd);
    SBEdit = makeButton(QStringLiteral("SBEdit"), ActionEdit);
    SBDel = makeButton(QStringLiteral("SBDel"), ActionDel);
    panel->resize(panel->sizeHint()); // the strip takes the panel's width
    FrGrid->SetToolPanel(panel);
}

// The address object needs the same connection as the grid, since the counts, inserts and deletes
// below take theirs from it.
void TFormSectorAddrBase::SetConnection(TComponent* connection)
{
    TFormGridView::SetConnection(connection);
    FAddress->SetConnection(connection);
}

// The slots are filled here but the query is not started by this method. The flag tells FormShow
// that the work is done.
void TFormSectorAddrBase::Setup()
{
    FrGrid->SetRowColoring(true);
    RebuildSlots();
    FSetupDone = true;
}

// Setup has to come before the base class shows the form, so that the conditions are in place. A
// host that called it earlier does not get it a second time.
void TFormSectorAddrBase::FormShow()
{
    if (!FSetupDone)
        Setup();
    TFormGridView::FormShow();
}

// The top-level window of the grid shows where the frames now live. If that is not this form, a
// host has taken them and its window becomes the parent; the cast is needed because the method is
// const.
QWidget* TFormSectorAddrBase::PickerParent() const
{
    QWidget* host = FrGrid->window();
    return host && host != this ? host : const_cast<TFormSectorAddrBase*>(this);
}

// ---------------------------------------------------------------------------
// Conditions

bool TFormSectorAddrBase::HasSelection() const
{
    // The pointers are tested before the contents. A sector object with an empty GUID counts as
    // not chosen.
    return FInstitution && !FInstitution->IsEmpty() && FSector && !FSector->Guid().isEmpty();
}

int TFormSectorAddrBase::Lpunpp() const
{
    return FInstitution ? FInstitution->NppAsInteger() : 0;
}

// Validators do not check text set from code, so the inputs are cleaned again before use. The
// result is written back, and the user sees exactly what is searched for.
void TFormSectorAddrBase::ReduceInputs()
{
    EditHouseFrom->setText(digitsOf(EditHouseFrom->text()));
    EditHouseTo->setText(digitsOf(EditHouseTo->text()));
    EditHouseIndex->setText(indexCharsOf(EditHouseIndex->text()));
}

void TFormSectorAddrBase::RebuildSlots()
{
    // Automatic re-running is off while the five slots are replaced one after another, and its
    // earlier value is put back at the end. A new early return in this method would have to
    // restore it too.
    const bool rerun = FrGrid->AutoReRun;
    FrGrid->AutoReRun = false;
    // Without an institution the condition is one that is false for every row, so the grid stays
    // empty. An empty slot would instead drop the limit and show rows of other institutions.
    if (!FInstitution || FInstitution->IsEmpty())
        FrGrid->SetWhereStatement(0, QStringLiteral(" and 1<>1"));
    else
        FrGrid->SetWhereStatement(0, QStringLiteral(" and s.lpunpp=:own_lpunpp"), {Lpunpp()},
                                  {QStringLiteral("own_lpunpp")});
    // Showing all sectors lifts the sector limit, while slot 0 still holds the rows to the
    // institution. Otherwise a missing sector gives an empty grid.
    if (FShowAllSectors)
        FrGrid->SetWhereStatement(1, QString());
    else if (!FSector || FSector->Guid().isEmpty())
        FrGrid->SetWhereStatement(1, QStringLiteral(" and 1<>1"));
    else
        FrGrid->SetWhereStatement(1, QStringLiteral(" and s.guid=:own_guid"), {FSector->Guid()},
                                  {QStringLiteral("own_guid")});
    ReduceInputs();
    // When the advanced panel is not in use, its inputs count as empty. Their text stays in place,
    // but slots 2-4 are cleared.
    const bool adv = FrFilter->AdvancedUsed();
    const QString from = adv ? EditHouseFrom->text() : QString();
    const QString to = adv ? EditHouseTo->text() : QString();
    const QString index = adv ? EditHouseIndex->text() : QString();
    // Both bounds are inclusive and independent: 5 and 12 give house>=5 and house<=12, while 5
    // alone leaves the upper end open.
    if (from.isEmpty())
        FrGrid->SetWhereStatement(2, QString());
    else
        FrGrid->SetWhereStatement(2, QStringLiteral(" and sa.house>=:house_from"), {from.toInt()},
                                  {QStringLiteral("house_from")});
    if (to.isEmpty())
        FrGrid->SetWhereStatement(3, QString());
    else
        FrGrid->SetWhereStatement(3, QStringLiteral(" and sa.house<=:house_to"), {to.toInt()},
                                  {QStringLiteral("house_to")});
    if (index.isEmpty())
        FrGrid->SetWhereStatement(4, QString());
    else
        FrGrid->SetWhereStatement(4, QStringLiteral(" and sa.ind_house=:house_ind"), {index},
                                  {QStringLiteral("house_ind")});
    FrGrid->AutoReRun = rerun;
}

// Typing in the inputs does not touch the slots, so they are read here, just before the filter is
// built.
void TFormSectorAddrBase::RefreshFilter()
{
    RebuildSlots();
    FrFilter->BuildFilter(true);
}

// The inputs are emptied before the slots are rebuilt, otherwise the old house conditions would
// return. The institution and sector conditions stay in force.
void TFormSectorAddrBase::ClearFilter()
{
    FrFilter->EditFind->clear();
    EditHouseFrom->clear();
    EditHouseTo->clear();
    EditHouseIndex->clear();
    RebuildSlots();
    FrFilter->ApplyWhere(TFilterCondition());
}

QString TFormSectorAddrBase::ShowAllRefusal() const
{
    return QStringLiteral("Для выполнения данной операции\r\nнеобходимо убрать опцию:\r\n\"Показать все участки\"");
}

// ---------------------------------------------------------------------------
// Picker and checks

void TFormSectorAddrBase::PreparePicker(TFormGetAddress& picker)
{
    picker.SetConnection(GetConnection());
    picker.AllowRegionChange = false;
    picker.AllowDeleted = false;
}

int TFormSectorAddrBase::RunPicker(TFormGetAddress& picker)
{
    if (PickerRunner)
        return PickerRunner(picker);
    return picker.ShowModal();
}

// Returns -1 when there is no connection or sector or the query fails, so a caller can tell that
// from a real count of 0.
qint64 TFormSectorAddrBase::LocalityCount(int type, const QString& cityId, const QString& streetId,
                                          const TAddressKey* except)
{
    TClassConnectionBase* c = FAddress->Connection();
    if (!c || !FSector)
        return -1;
    QString sql;
    QStringList names{QStringLiteral("guid"), QStringLiteral("city_id")};
    QVariantList values{FSector->Guid(), cityId};
    switch (type) {
    // A single house is already covered when the sector holds house 0 either for its street or for
    // street '0000', the whole settlement. For street 0012, both kinds of row count.
    case 0:
        sql = QStringLiteral("select count(*) from ma_addr where guid=:guid and house=0 and city_id=:city_id and "
                             "(street_id='0000' or street_id=:street_id)");
        names << QStringLiteral("street_id");
        values << streetId;
        break;
    case 1:
        sql = QStringLiteral("select count(*) from ma_addr where guid=:guid and city_id=:city_id and "
                             "street_id=:street_id");
        names << QStringLiteral("street_id");
        values << streetId;
        break;
    default: sql = QStringLiteral("select count(*) from ma_addr where guid=:guid and city_id=:city_id"); break;
    }
    // City, street, house and index together pick out the row to leave out, so a row being changed
    // does not count against itself. Names and values are parallel lists and must grow in the same
    // order.
    if (except) {
        sql += QStringLiteral(" and not (city_id=:x_city_id and street_id=:x_street_id and house=:x_house and "
                              "ind_house=:x_ind_house)");
        names << QStringLiteral("x_city_id") << QStringLiteral("x_street_id") << QStringLiteral("x_house")
              << QStringLiteral("x_ind_house");
        values << except->CityId << except->StreetId << except->House << except->IndHouse;
    }
    QVariant v;
    if (!c->QueryValueWithParams(sql, values, names, v))
        return -1;
    return v.toLongLong();
}

// The sector is used without a test, so the caller must make sure that one is chosen. After a
// false return the user has already seen the error, and the caller just stops.
bool TFormSectorAddrBase::LoadOverlap(TClassAddressOverlap& overlap, const QString& cityId, const QString& streetId)
{
    overlap.SetConnection(GetConnection());
    if (overlap.Load(Lpunpp(), FSector->AgeCategory, FSector->Guid(), cityId, streetId))
        return true;
    TClassCFDialog::ShowError(QStringLiteral("Не удалось проверить адрес по другим участкам!\r\n") +
                              overlap.Errors().JoinMessages(QStringLiteral("\r\n")));
    return false;
}

QString TFormSectorAddrBase::OverlapQuestion(const QString& lead, const QString& addressText)
{
    return lead + addressText + QStringLiteral("\r\n") + QStringLiteral("уже имеется в другом участке\\участках") +
           QStringLiteral("\r\n") + QStringLiteral("той же возрастной категории.") + QStringLiteral("\r\n") +
           QStringLiteral("Рекомендуется проверить информацию и удалить дубли.") + QStringLiteral("\r\n") +
           QStringLiteral("Все равно внести адрес в этот участок?") + QStringLiteral("\r\n") +
           QStringLiteral("(рекомендуется нажать \"НЕТ\").");
}

// The overlap must have been loaded for the key's locality beforehand. With no clash no box
// appears, and the answer is the same as if the user had agreed.
int TFormSectorAddrBase::AskOverlap(TClassAddressOverlap& overlap, const TAddressKey& key, const QString& lead,
                                    const QString& addressText)
{
    if (overlap.Clashes(key).isEmpty())
        return mbYes;
    return TClassCFDialog::MessageBox(OverlapQuestion(lead, addressText), QStringLiteral("Внимание"),
                                      mbYes | mbNo | mbCancel, mkWarning);
}

// This only asks; the removal itself happens in InsertRows. A single house ends at once, and a
// failed count (-1) is treated like 0, with no question and no removal.
bool TFormSectorAddrBase::AskConsolidation(const TAddressKey& key, const TAddressKey* except)
{
    if (key.House != 0)
        return false;
    // Street "0000" with house 0 means the whole settlement, so rows on all its streets are
    // counted (type 2). Any other street, say "0012", counts just its own rows (type 1).
    const bool street = key.StreetId != QLatin1String("0000");
    if (LocalityCount(street ? 1 : 2, key.CityId, key.StreetId, except) <= 0)
        return false;
    const QString question =
        street ? QStringLiteral("Имеются уже внесенные дома для данной улицы.\r\nВы вносите улицу полностью. Имеет "
                                "смысл\r\nудалить лишние дома из участка.\r\nУДАЛИТЬ ЛИШНИЕ ДОМА?")
               : QStringLiteral("Имеются уже внесенные дома для данного поселка.\r\nВы вносите населенный пункт "
                                "полностью. Имеет смысл\r\nудалить лишние дома.\r\nУДАЛИТЬ ЛИШНИЕ ДОМА?");
    return TClassCFDialog::MessageBox(question, QStringLiteral("Внимание"), mbYes | mbNo, mkWarning) == mbYes;
}

// The delete also hits a row equal to the key itself, so the new row must be inserted after this
// call, not before. For a settlement it covers every street in it.
bool TFormSectorAddrBase::Consolidate(const TAddressKey& key, const TAddressKey* except)
{
    const bool street = key.StreetId != QLatin1String("0000");
    QString sql = street ? QStringLiteral("delete from ma_addr where guid=:guid and city_id=:city_id and "
                                          "street_id=:street_id")
                         : QStringLiteral("delete from ma_addr where guid=:guid and city_id=:city_id");
    QStringList names{QStringLiteral("guid"), QStringLiteral("city_id")};
    QVariantList values{FSector->Guid(), key.CityId};
    if (street) {
        names << QStringLiteral("street_id");
        values << key.StreetId;
    }
    // The row being changed is left out of the delete, so it is still there for its own change.
    if (except) {
        sql += QStringLiteral(" and not (street_id=:x_street_id and house=:x_house and ind_house=:x_ind_house)");
        names << QStringLiteral("x_street_id") << QStringLiteral("x_house") << QStringLiteral("x_ind_house");
        values << except->StreetId << except->House << except->IndHouse;
    }
    return FAddress->Connection()->ExecuteWithParams(sql, values, names);
}

int TFormSectorAddrBase::InsertRows(const QList<TAddressKey>& keys, const QList<bool>& consolidate)
{
    if (keys.isEmpty())
        return 0;
    TClassConnectionBase* c = FAddress->Connection();
    TTransactionGuard guard(c);
    int added = 0;
    for (int i = 0; i < keys.size(); ++i) {
        // QList::value gives false past the end, so a consolidate list shorter than the keys means
        // no removal for the rest.
        if (consolidate.value(i)) {
            // The removal of the sector's other rows stands or falls with the
            // whole street or settlement row.
            TTransactionGuard entry(c);
            // The steps stop at the first failure: a failed delete skips the insert, and the row
            // counts only after its own commit.
            if (Consolidate(keys.at(i)) && InsertRow(keys.at(i)) && entry.Commit())
                ++added;
            continue;
        }
        // A failed insert undoes only itself; the entry counts as rejected.
        if (InsertRow(keys.at(i)))
            ++added;
    }
    // With nothing added there is nothing to commit. A failed commit loses all rows of the call,
    // so the result is 0 however many inserts had worked.
    if (added > 0 && !guard.Commit()) {
        TClassCFDialog::ShowError(QStringLiteral("Ошибка при сохранении изменений!\r\n") +
                                  c->Errors().JoinMessages(QStringLiteral("\r\n")));
        return 0;
    }
    return added;
}

// A new row gets one and the same time as its insert and its last operation. The values must stay
// in the order of the names below them.
bool TFormSectorAddrBase::InsertRow(const TAddressKey& key)
{
    TClassConnectionBase* c = FAddress->Connection();
    const QDateTime now = QDateTime::currentDateTime();
    bool okOper = false;
    // The operator is stored as a number: " 12 " gives 12, while an empty or non-numeric id is
    // written as null instead of 0.
    const int oper = FOperatorId.trimmed().toInt(&okOper);
    return c->ExecuteWithParams(
        QStringLiteral("insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house,dateins,dateoper,oper_id) "
                       "values (:guid,:lpunpp,:city_id,:street_id,:house,:ind_house,:dateins,:dateoper,:oper_id)"),
        {FSector->Guid(), Lpunpp(), key.CityId, key.StreetId, key.House, key.IndHouse, now, now,
         okOper ? QVariant(oper) : QVariant()},
        {QStringLiteral("guid"), QStringLiteral("lpunpp"), QStringLiteral("city_id"), QStringLiteral("street_id"),
         QStringLiteral("house"), QStringLiteral("ind_house"), QStringLiteral("dateins"), QStringLiteral("dateoper"),
         QStringLiteral("oper_id")});
}

// The rejected number is the difference, so refused and failed rows are counted together: 5
// declared and 3 added show 2.
QString TFormSectorAddrBase::SummaryText(int declared, int added)
{
    return QStringLiteral("Всего заявлено адресов: ") + QString::number(declared) + QStringLiteral("\r\n") +
           QStringLiteral("Добавлено адресов: ") + QString::number(added) + QStringLiteral("\r\n") +
           QStringLiteral("Отбраковано\\отменено адресов: ") + QString::number(declared - added);
}

// The question takes its address text from FAddress, not from the key, so the caller must have the
// same address loaded there.
void TFormSectorAddrBase::AddWholeLocality(const TAddressKey& key, const QString& lead)
{
    TClassAddressOverlap overlap;
    if (!LoadOverlap(overlap, key.CityId, key.StreetId))
        return;
    if (AskOverlap(overlap, key, lead, FAddress->ComposeText(false)) != mbYes)
        return;
    // All questions are asked before InsertRows opens its transaction, so none stays open while a
    // box waits for the user.
    const bool consolidate = AskConsolidation(key);
    const int added = InsertRows({key}, {consolidate});
    // An add that ends early does not get here, so these fields keep the numbers of the previous
    // one.
    LastDeclared = 1;
    LastAdded = added;
    TClassCFDialog::ShowInformation(SummaryText(1, added), QStringLiteral("Завершено"));
}

// The chosen sector needs no query. If another sector cannot be read, its GUID is returned, so the
// text still identifies it.
QString TFormSectorAddrBase::SectorText(const QString& guid, int form)
{
    if (FSector && FSector->Guid() == guid)
        return FSector->DisplayText(form);
    TClassSector sector;
    sector.SetConnection(GetConnection());
    if (!sector.LoadByGuid(guid))
        return guid;
    return sector.DisplayText(form);
}

// A failed commit is handled like a failed statement. The rollback comes before the box, so the
// transaction is not held open while the user reads it.
bool TFormSectorAddrBase::RunDelete(const QString& sql, const QVariantList& values, const QStringList& names)
{
    TClassConnectionBase* c = FAddress->Connection();
    TTransactionGuard guard(c);
    if (c->ExecuteWithParams(sql, values, names) && guard.Commit())
        return true;
    guard.Rollback();
    TClassCFDialog::ShowError(QStringLiteral("Ошибка при удалении данных!!!"));
    return false;
}
