#include "FormSectorAddrHSUnit.h"

#include "ClassAddressUnit.h"
#include "ClassLpuUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FormGetAddressUnit.h"
#include "TransactionGuardUnit.h"

#include <QSet>

namespace {
const QString kLocalityHeld =
    QStringLiteral("Уже имеется данная улица\\поселок\r\nс номером дома 0 - вся улица\\поселок");
const QString kDuplicate = QStringLiteral("Данный адрес уже имеется в участке!");

// A house-list entry «N» or «N IDX» as a key of the locality.
TAddressKey entryKey(const QString& cityId, const QString& streetId, const QString& entry)
{
    TAddressKey k;
    k.CityId = cityId;
    k.StreetId = streetId;
    k.House = entry.section(QLatin1Char(' '), 0, 0).toInt();
    k.IndHouse = entry.section(QLatin1Char(' '), 1, 1);
    return k;
}

bool isDuplicateKey(const QString& errors)
{
    return errors.contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive) ||
           errors.contains(QStringLiteral("unique_key_violation"), Qt::CaseInsensitive);
}
} // namespace

TFormSectorAddrHS::TFormSectorAddrHS(QWidget* parent) : TFormSectorAddrBase(parent)
{
    SetVersion(QStringLiteral("TFormSectorAddrHS"), QStringLiteral("1.0.3.2"), true, QString(),
               QStringLiteral("14.08.2009\\30.12.2026"));
    setObjectName(QStringLiteral("FormSectorAddrHS"));
    setWindowTitle(QStringLiteral("Адреса участка"));
    InitAddress();
}

TFormSectorAddrHS::~TFormSectorAddrHS() = default;

void TFormSectorAddrHS::InitAddress()
{
    FAddress->Clear();
    FAddress->SetUseHouseList(false);
    FAddress->SetUseStreet(true);
    FAddress->SetUseHouse(true);
    FAddress->SetUseRoom(false);
    FAddress->SetUsePostIndex(false);
}

QString TFormSectorAddrHS::QueryText()
{
    return QStringLiteral(
        "select sa.guid guid, s.idsect idsect, st.nameshort sectype, sa.city_id, sa.street_id, sa.house, "
        "sa.ind_house,sa.dateins,sa.dateoper,sa.oper_id ,sa.city_id||sa.street_id code,s.atp ,case s.atp when 0 then "
        "'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end atpname ,case when sa.house=0 then "
        "'clMoneyGreen' end colorbrush ,(select p.saddrpart from getaddrpart(1,sa.city_id,sa.street_id) p) region "
        ",(select p.saddrpart from getaddrpart(2,sa.city_id,sa.street_id) p) raion ,(select p.saddrpart from "
        "getaddrpart(3,sa.city_id,sa.street_id) p) city ,(select p.saddrpart from "
        "getaddrpart(4,sa.city_id,sa.street_id) p) village ,(select p.saddrpart from "
        "getaddrpart(5,sa.city_id,sa.street_id) p) street ,(select saddr from "
        "getaddr2(sa.city_id,sa.street_id,sa.house,sa.ind_house)) addr ,coalesce(d.dlabel,'['||s.doct_ss||']') "
        "doct_name, s.dept_id from ma_addr sa  join ma_sector s on s.guid=sa.guid join ma_sectype st on "
        "s.sectype_id=st.sectype_id left join ma_doct_v d on d.lpunpp=s.lpunpp and d.ss=s.doct_ss where 1=1");
}

void TFormSectorAddrHS::Setup()
{
    FrGrid->SetQueryText(QueryText());
    FrFilter->SetCaptions({QStringLiteral("По коду н.п.\\улицы"), QStringLiteral("По району"),
                           QStringLiteral("По городу"), QStringLiteral("По селу"), QStringLiteral("По улице"),
                           QStringLiteral("По части полного адреса")});
    auto part = [](int level) {
        return QStringLiteral("upper((select p.saddrpart from getaddrpart(%1,sa.city_id,sa.street_id) p))").arg(level);
    };
    FrFilter->SetFieldEntries(
        {QStringLiteral("sa.city_id||sa.street_id"), part(2), part(3), part(4), part(5), QStringLiteral("sa")});
    FrFilter->SetModes({QStringLiteral("starting"), QStringLiteral("like"), QStringLiteral("like"),
                        QStringLiteral("like"), QStringLiteral("like"), QStringLiteral("address_home")});
    FrGrid->SetColumns({QStringLiteral("idsect"), QStringLiteral("sectype"), QStringLiteral("atpname"),
                        QStringLiteral("addr"), QStringLiteral("code"), QStringLiteral("raion"), QStringLiteral("city"),
                        QStringLiteral("village"), QStringLiteral("street"), QStringLiteral("house"),
                        QStringLiteral("ind_house"), QStringLiteral("doct_name"), QStringLiteral("dept_id"),
                        QStringLiteral("dateins"), QStringLiteral("dateoper"), QStringLiteral("oper_id"),
                        QStringLiteral("guid")});
    FrGrid->SetColumnTitles({QStringLiteral("№ Уч-ка"), QStringLiteral("Тип уч-ка"), QStringLiteral("ВозрКат"),
                             QStringLiteral("Полный адрес"), QStringLiteral("Код н.п.\\улицы"), QStringLiteral("Район"),
                             QStringLiteral("Город"), QStringLiteral("Поселок"), QStringLiteral("Улица"),
                             QStringLiteral("Дом"), QStringLiteral("Корп"), QStringLiteral("Врач"),
                             QStringLiteral("№ подразд."), QStringLiteral("Добавлено"), QStringLiteral("Изменено"),
                             QStringLiteral("Оператор"), QStringLiteral("GUID уч-ка")});
    FrGrid->SetColumnWidths({55, 55, 60, 350, 100, 100, 100, 100, 150, 40, 35, 120, 70, 90, 90, 90, 90});
    FrGrid->SetKeyFields({QStringLiteral("guid"), QStringLiteral("city_id"), QStringLiteral("street_id"),
                          QStringLiteral("house"), QStringLiteral("ind_house")});
    TFormSectorAddrBase::Setup();
}

void TFormSectorAddrHS::ActionOkExecute()
{
    if (FEditOnActivate) {
        EditAddress();
        return;
    }
    if (FrGrid->HasData())
        FAddress->SetCode(FrGrid->FieldByName(QStringLiteral("city_id")).AsString() +
                          FrGrid->FieldByName(QStringLiteral("street_id")).AsString());
    TFormGridView::ActionOkExecute();
}

void TFormSectorAddrHS::AddAddress()
{
    if (!HasSelection())
        return;
    TFormGetAddress picker(PickerParent());
    PreparePicker(picker);
    picker.Address()->SetUsePostIndex(false);
    picker.Address()->SetUseRoom(false);
    picker.Address()->SetUseHouseList(true);
    if (RunPicker(picker) != QDialog::Accepted)
        return;
    FAddress->Assign(picker.Address());
    const QString cityId = FAddress->CityId();
    const QString streetId = FAddress->StreetPart();
    if (LocalityCount(0, cityId, streetId) > 0) {
        TClassCFDialog::ShowWarning(kLocalityHeld);
        InitAddress();
        return;
    }
    const QStringList entries = FAddress->HouseList();
    TClassAddressOverlap overlap;
    if (!LoadOverlap(overlap, cityId, streetId)) {
        InitAddress();
        return;
    }
    // The questions first (no transaction is held while the user answers),
    // then the accepted entries in one transaction.
    FAddress->SetUseHouse(true);
    QList<TAddressKey> accepted;
    QList<bool> consolidate;
    for (const QString& entry : entries) {
        const TAddressKey key = entryKey(cityId, streetId, entry);
        FAddress->SetHouse(QString::number(key.House));
        FAddress->SetHouseIndex(key.IndHouse);
        const int answer = AskOverlap(overlap, key, QStringLiteral("Данный адрес:\r\n"), FAddress->ComposeText());
        if (answer == mbCancel)
            break;
        if (answer != mbYes)
            continue;
        accepted << key;
        consolidate << (key.House == 0 && AskConsolidation(key));
    }
    const int added = InsertRows(accepted, consolidate);
    LastDeclared = entries.size();
    LastAdded = added;
    TClassCFDialog::ShowInformation(SummaryText(entries.size(), added), QStringLiteral("Завершено"));
    InitAddress();
    FrGrid->Rebuild(true);
}

void TFormSectorAddrHS::EditAddress()
{
    if (!HasSelection() || !FrGrid->HasData())
        return;
    const QString rowGuid = FrGrid->FieldByName(QStringLiteral("guid")).AsString();
    if (rowGuid != FSector->Guid()) {
        TClassCFDialog::ShowWarning(ShowAllRefusal());
        return;
    }
    TAddressKey old;
    old.CityId = FrGrid->FieldByName(QStringLiteral("city_id")).AsString();
    old.StreetId = FrGrid->FieldByName(QStringLiteral("street_id")).AsString();
    old.House = FrGrid->FieldByName(QStringLiteral("house")).AsInteger();
    old.IndHouse = FrGrid->FieldByName(QStringLiteral("ind_house")).AsString();

    InitAddress();
    FAddress->SetCode(old.CityId + old.StreetId);
    FAddress->SetHouse(QString::number(old.House));
    FAddress->SetHouseIndex(old.IndHouse);
    TFormGetAddress picker(PickerParent());
    PreparePicker(picker);
    picker.Address()->Assign(FAddress);
    if (RunPicker(picker) != QDialog::Accepted) {
        InitAddress();
        return;
    }
    TClassAddress* a = picker.Address();
    TAddressKey key;
    key.CityId = a->CityId();
    key.StreetId = a->StreetPart();
    key.House = a->House().toInt();
    key.IndHouse = a->HouseIndex();
    if (key == old) {
        InitAddress();
        return;
    }

    // The checks of an add, the row being changed left out.
    if (LocalityCount(0, key.CityId, key.StreetId, &old) > 0) {
        TClassCFDialog::ShowWarning(kLocalityHeld);
        InitAddress();
        return;
    }
    {
        QVariant n;
        FAddress->Connection()->QueryValueWithParams(
            QStringLiteral("select count(*) from ma_addr where guid=:guid and city_id=:city_id and "
                           "street_id=:street_id and house=:house and ind_house=:ind_house"),
            {FSector->Guid(), key.CityId, key.StreetId, key.House, key.IndHouse},
            {QStringLiteral("guid"), QStringLiteral("city_id"), QStringLiteral("street_id"), QStringLiteral("house"),
             QStringLiteral("ind_house")},
            n);
        if (n.toLongLong() > 0) {
            TClassCFDialog::ShowWarning(kDuplicate);
            InitAddress();
            return;
        }
    }
    TClassAddressOverlap overlap;
    if (!LoadOverlap(overlap, key.CityId, key.StreetId)) {
        InitAddress();
        return;
    }
    if (AskOverlap(overlap, key, QStringLiteral("Данный адрес:\r\n"), a->ComposeText()) != mbYes) {
        InitAddress();
        return;
    }
    const bool consolidate = AskConsolidation(key, &old);

    TClassConnectionBase* c = FAddress->Connection();
    TTransactionGuard guard(c);
    bool okOper = false;
    const int oper = FOperatorId.trimmed().toInt(&okOper);
    bool ok = !consolidate || Consolidate(key, &old);
    ok = ok &&
         c->ExecuteWithParams(
             QStringLiteral("update ma_addr set city_id=:city_id,street_id=:street_id,house=:house,"
                            "ind_house=:ind_house,dateoper=:dateoper,oper_id=:oper_id where guid=:guid and "
                            "city_id=:old_cid and street_id=:old_sid and house=:old_hs and ind_house=:old_ihs"),
             {key.CityId, key.StreetId, key.House, key.IndHouse, QDateTime::currentDateTime(),
              okOper ? QVariant(oper) : QVariant(), FSector->Guid(), old.CityId, old.StreetId, old.House, old.IndHouse},
             {QStringLiteral("city_id"), QStringLiteral("street_id"), QStringLiteral("house"),
              QStringLiteral("ind_house"), QStringLiteral("dateoper"), QStringLiteral("oper_id"),
              QStringLiteral("guid"), QStringLiteral("old_cid"), QStringLiteral("old_sid"), QStringLiteral("old_hs"),
              QStringLiteral("old_ihs")});
    const bool found = ok && c->RecordCount(false) == 1;
    if (!ok || !found || !guard.Commit()) {
        const QString errors = ok && !found ? QStringLiteral("Изменяемая запись не найдена.")
                                            : c->Errors().JoinMessages(QStringLiteral("\r\n"));
        guard.Rollback();
        if (isDuplicateKey(errors))
            TClassCFDialog::ShowWarning(kDuplicate);
        else
            TClassCFDialog::ShowError(QStringLiteral("Ошибка при изменении данных!!!\r\n") + errors);
        InitAddress();
        FrGrid->Rebuild(true);
        return;
    }
    FAddress->Assign(a);
    InitAddress();
    FrGrid->OpenAtKey({FSector->Guid(), key.CityId, key.StreetId, QString::number(key.House), key.IndHouse});
}

void TFormSectorAddrHS::DeleteAddress()
{
    if (!HasSelection() || !FrGrid->HasData())
        return;
    const int count = FrGrid->EnsureSelection();
    // The sectors of the marked rows: with all sectors shown they may be others
    // than the chosen one, and the question names them.
    QStringList guids;
    for (const QVariantList& row : FrGrid->GetSelectedValues({QStringLiteral("guid")})) {
        const QString g = row.value(0).toString();
        if (!guids.contains(g))
            guids << g;
    }
    QStringList sectors;
    for (const QString& g : std::as_const(guids))
        sectors << SectorText(g, 1);
    const QString question = QStringLiteral("Выбрано записей(домов) для удаления: ") + QString::number(count) +
                             QStringLiteral("\r\n") + QStringLiteral("Участок: ") + sectors.join(QStringLiteral("; ")) +
                             QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    if (TClassCFDialog::MessageBox(question, QStringLiteral("Удаление"), mbYes | mbNo, mkConfirmation) != mbYes)
        return;
    // Each row is deleted by its own key (its own sector's GUID included).
    {
        TTransactionGuard guard(FAddress->Connection());
        FrGrid->TakeLastError();
        FrGrid->ExecForSelected({QStringLiteral("delete from ma_addr where guid=:guid and city_id=:city_id and "
                                                "street_id=:street_id and house=:house and ind_house=:ind_house")});
        if (!FrGrid->TakeLastError().isEmpty() || !guard.Commit()) {
            guard.Rollback();
            TClassCFDialog::ShowError(QStringLiteral("Ошибка при удалении данных!!!"));
        }
    }
    FrGrid->ClearSelection();
    FrGrid->Rebuild(true);
}
