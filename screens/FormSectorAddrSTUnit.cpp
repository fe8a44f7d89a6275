#include "FormSectorAddrSTUnit.h"

#include "ClassAddressUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FormGetAddressUnit.h"

#include <QToolButton>

TFormSectorAddrST::TFormSectorAddrST(QWidget* parent) : TFormSectorAddrBase(parent)
{
    SetVersion(QStringLiteral("TFormSectorAddrST"), QStringLiteral("1.0.2.1"), true, QString(),
               QStringLiteral("14.08.2009\\30.12.2026"));
    setObjectName(QStringLiteral("FormSectorAddrST"));
    setWindowTitle(QStringLiteral("Улицы участка"));
    SBEdit->hide();
    ActionEdit->setEnabled(false);
    if (QWidget* strip = SBAdd->parentWidget()) {
        strip->setFixedWidth(strip->sizeHint().width());
        if (QWidget* holder = strip->parentWidget())
            holder->setFixedWidth(strip->width());
    }
    InitAddress();
}

TFormSectorAddrST::~TFormSectorAddrST() = default;

void TFormSectorAddrST::InitAddress()
{
    FAddress->Clear();
    FAddress->SetUseHouseList(false);
    FAddress->SetUseStreet(true);
    FAddress->SetUseHouse(false);
    FAddress->SetUseRoom(false);
    FAddress->SetUsePostIndex(false);
}

QString TFormSectorAddrST::QueryText()
{
    return QStringLiteral(
        "select sa.guid guid, s.atp,s.idsect idsect, st.nameshort sectype, sa.city_id, sa.street_id, "
        "sa.city_id||sa.street_id code ,count(*) cntall,sum(case when sa.house=0 then 1 else 0 end) cntzero ,case "
        "s.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end atpname ,case when "
        "sum(case when sa.house=0 then 1 else 0 end)>0 then 'clMoneyGreen' end colorbrush ,case when sum(case when "
        "sa.house=0 then 1 else 0 end)>0 and sum(case when sa.house=0 then 1 else 0 end)<>count(*) then 'clRed' end "
        "colorbrush_cntall ,(select p.saddrpart from getaddrpart(1,sa.city_id,sa.street_id) p) region ,(select "
        "p.saddrpart from getaddrpart(2,sa.city_id,sa.street_id) p) raion ,(select p.saddrpart from "
        "getaddrpart(3,sa.city_id,sa.street_id) p) city ,(select p.saddrpart from "
        "getaddrpart(4,sa.city_id,sa.street_id) p) village ,(select p.saddrpart from "
        "getaddrpart(5,sa.city_id,sa.street_id) p) street ,coalesce(d.dlabel,'['||s.doct_ss||']') doct_name, "
        "s.dept_id from ma_addr sa join ma_sector s on s.guid=sa.guid join ma_sectype st on "
        "s.sectype_id=st.sectype_id left join ma_doct_v d on d.lpunpp=s.lpunpp and d.ss=s.doct_ss where "
        "sa.street_id<>'0000' :wherereplace: group by sa.guid,s.idsect,st.nameshort,s.atp,case s.atp when 0 then "
        "'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end,sa.city_id,sa.street_id,d.dlabel,"
        "s.doct_ss,s.dept_id");
}

void TFormSectorAddrST::Setup()
{
    FrGrid->SetWherePlaceholder(QStringLiteral(":wherereplace:"));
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
                        QStringLiteral("region"), QStringLiteral("code"), QStringLiteral("raion"),
                        QStringLiteral("city"), QStringLiteral("village"), QStringLiteral("street"),
                        QStringLiteral("cntall"), QStringLiteral("cntzero"), QStringLiteral("doct_name"),
                        QStringLiteral("dept_id")});
    FrGrid->SetColumnTitles({QStringLiteral("№ Уч-ка"), QStringLiteral("Тип уч-ка"), QStringLiteral("ВозрКат"),
                             QStringLiteral("Область"), QStringLiteral("Код н.п.\\улицы"), QStringLiteral("Район"),
                             QStringLiteral("Город"), QStringLiteral("Поселок"), QStringLiteral("Улица"),
                             QStringLiteral("Всего адресов"), QStringLiteral("С домом № 0"), QStringLiteral("Врач"),
                             QStringLiteral("№ подразд.")});
    FrGrid->SetColumnWidths({55, 55, 60, 110, 110, 100, 100, 100, 150, 100, 100, 150, 70});
    FrGrid->SetKeyFields({QStringLiteral("guid"), QStringLiteral("city_id"), QStringLiteral("street_id")});
    TFormSectorAddrBase::Setup();
}

void TFormSectorAddrST::AddAddress()
{
    if (!HasSelection())
        return;
    TFormGetAddress picker(PickerParent());
    PreparePicker(picker);
    picker.Address()->SetUsePostIndex(false);
    picker.Address()->SetUseRoom(false);
    picker.Address()->SetUseHouse(false);
    if (RunPicker(picker) != QDialog::Accepted)
        return;
    FAddress->Assign(picker.Address());
    TAddressKey key;
    key.CityId = FAddress->CityId();
    key.StreetId = FAddress->StreetPart();
    if (key.StreetId == QLatin1String("0000") || key.StreetId.isEmpty()) {
        TClassCFDialog::ShowError(
            QStringLiteral("Нужно выбрать УЛИЦУ в поселке\\городе\r\nа не населенный пункт целиком!"));
        InitAddress();
        return;
    }
    if (LocalityCount(0, key.CityId, key.StreetId) > 0) {
        TClassCFDialog::ShowWarning(
            QStringLiteral("Уже имеется данная улица\\поселок\r\nс номером дома 0 - вся улица\\поселок"));
        InitAddress();
        return;
    }
    AddWholeLocality(key, QStringLiteral("Данная улица:\r\n"));
    InitAddress();
    FrGrid->Rebuild(true);
}

void TFormSectorAddrST::DeleteAddress()
{
    if (!HasSelection() || !FrGrid->HasData())
        return;
    // The row's own sector: with all sectors shown it may be another one.
    const QString guid = FrGrid->FieldByName(QStringLiteral("guid")).AsString();
    const QString cityId = FrGrid->FieldByName(QStringLiteral("city_id")).AsString();
    const QString streetId = FrGrid->FieldByName(QStringLiteral("street_id")).AsString();
    InitAddress();
    FAddress->SetCode(cityId + streetId);
    const QString question =
        QStringLiteral("ВНИМАНИЕ!!! При удалении улицы будут удалены\r\nвсе ранее внесенные дома для этой "
                       "улицы.\r\nУчасток: ") +
        SectorText(guid, 1) + QStringLiteral("\r\n") + QStringLiteral("Улица: ") + FAddress->ComposeText() +
        QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    InitAddress();
    if (TClassCFDialog::MessageBox(question, QStringLiteral("Удаление"), mbYes | mbNo, mkConfirmation) != mbYes)
        return;
    RunDelete(QStringLiteral("delete from ma_addr where guid=:guid and city_id=:city_id and street_id=:street_id"),
              {guid, cityId, streetId},
              {QStringLiteral("guid"), QStringLiteral("city_id"), QStringLiteral("street_id")});
    FrGrid->Rebuild(true);
}
