#include "FormSectorAddrNPUnit.h"

#include "ClassAddressUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FormGetAddressUnit.h"

#include <QToolButton>

TFormSectorAddrNP::TFormSectorAddrNP(QWidget* parent) : TFormSectorAddrBase(parent)
{
    SetVersion(QStringLiteral("TFormSectorAddrNP"), QStringLiteral("1.0.2.1"), true, QString(),
               QStringLiteral("14.08.2009\\30.12.2026"));
    setObjectName(QStringLiteral("FormSectorAddrNP"));
    setWindowTitle(QStringLiteral("Населенные пункты участка"));
    SBEdit->hide();
    ActionEdit->setEnabled(false);
    if (QWidget* strip = SBAdd->parentWidget()) {
        strip->setFixedWidth(strip->sizeHint().width());
        if (QWidget* holder = strip->parentWidget())
            holder->setFixedWidth(strip->width());
    }
    InitAddress();
}

TFormSectorAddrNP::~TFormSectorAddrNP() = default;

void TFormSectorAddrNP::InitAddress()
{
    FAddress->Clear();
    FAddress->SetUseHouseList(false);
    FAddress->SetUseStreet(false);
    FAddress->SetUseHouse(false);
    FAddress->SetUseRoom(false);
    FAddress->SetUsePostIndex(false);
}

QString TFormSectorAddrNP::QueryText()
{
    // The address parts are read with street "0000": the rows are grouped by
    // settlement, and sa.street_id is not one of the grouped columns.
    return QStringLiteral(
        "select sa.guid guid, s.idsect idsect,s.atp, st.nameshort sectype, sa.city_id, sa.city_id||'0000' "
        "code,'0000' street_id ,count(*) cntall,sum(case when (sa.house=0) and (sa.street_id='0000') then 1 else 0 "
        "end) cntzero ,case s.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else '!Ошибка!' end "
        "atpname ,case when sum(case when sa.house=0 and sa.street_id='0000' then 1 else 0 end)>0 then "
        "'clMoneyGreen' end colorbrush ,case when sum(case when sa.house=0 and sa.street_id='0000' then 1 else 0 "
        "end)>0 and sum(case when sa.house=0 and sa.street_id='0000' then 1 else 0 end)<>count(*) then 'clRed' end "
        "colorbrush_cntall ,(select p.saddrpart from getaddrpart(1,sa.city_id,'0000') p) region ,(select "
        "p.saddrpart from getaddrpart(2,sa.city_id,'0000') p) raion ,(select p.saddrpart from "
        "getaddrpart(3,sa.city_id,'0000') p) city ,(select p.saddrpart from getaddrpart(4,sa.city_id,'0000') p) "
        "village ,coalesce(d.dlabel,'['||s.doct_ss||']') doct_name, s.dept_id from ma_addr sa join ma_sector s on "
        "s.guid=sa.guid join ma_sectype st on s.sectype_id=st.sectype_id left join ma_doct_v d on "
        "d.lpunpp=s.lpunpp and d.ss=s.doct_ss where substring(sa.city_id from 9 for 3)<>'000' :wherereplace: group "
        "by sa.guid,s.idsect,s.atp,st.nameshort,case s.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и "
        "дет' else '!Ошибка!' end,sa.city_id,d.dlabel,s.doct_ss,s.dept_id");
}

void TFormSectorAddrNP::Setup()
{
    FrGrid->SetWherePlaceholder(QStringLiteral(":wherereplace:"));
    FrGrid->SetQueryText(QueryText());
    FrFilter->SetCaptions({QStringLiteral("По коду нас. пункта"), QStringLiteral("По району"),
                           QStringLiteral("По городу"), QStringLiteral("По селу"), QStringLiteral("По улице"),
                           QStringLiteral("По части полного адреса")});
    auto part = [](int level) {
        return QStringLiteral("upper((select p.saddrpart from getaddrpart(%1,sa.city_id,sa.street_id) p))").arg(level);
    };
    FrFilter->SetFieldEntries({QStringLiteral("sa.city_id"), part(2), part(3), part(4), part(5), QStringLiteral("sa")});
    FrFilter->SetModes({QStringLiteral("starting"), QStringLiteral("like"), QStringLiteral("like"),
                        QStringLiteral("like"), QStringLiteral("like"), QStringLiteral("address_home")});
    FrGrid->SetColumns({QStringLiteral("idsect"), QStringLiteral("sectype"), QStringLiteral("atpname"),
                        QStringLiteral("region"), QStringLiteral("code"), QStringLiteral("raion"),
                        QStringLiteral("city"), QStringLiteral("village"), QStringLiteral("cntall"),
                        QStringLiteral("cntzero"), QStringLiteral("doct_name"), QStringLiteral("dept_id")});
    FrGrid->SetColumnTitles({QStringLiteral("№ Уч-ка"), QStringLiteral("Тип уч-ка"), QStringLiteral("ВозрКат"),
                             QStringLiteral("Область"), QStringLiteral("Код н.п."), QStringLiteral("Район"),
                             QStringLiteral("Город"), QStringLiteral("Поселок"), QStringLiteral("Всего адресов"),
                             QStringLiteral("С домом № 0"), QStringLiteral("Врач"), QStringLiteral("№ подразд.")});
    FrGrid->SetColumnWidths({55, 55, 60, 110, 110, 100, 100, 100, 100, 100, 150, 70});
    FrGrid->SetKeyFields({QStringLiteral("guid"), QStringLiteral("city_id")});
    TFormSectorAddrBase::Setup();
}

void TFormSectorAddrNP::AddAddress()
{
    if (!HasSelection())
        return;
    TFormGetAddress picker(PickerParent());
    PreparePicker(picker);
    picker.Address()->SetUsePostIndex(false);
    picker.Address()->SetUseStreet(false);
    picker.Address()->SetUseHouse(false);
    if (RunPicker(picker) != QDialog::Accepted)
        return;
    FAddress->Assign(picker.Address());
    TAddressKey key;
    key.CityId = FAddress->CityId();
    key.StreetId = QStringLiteral("0000");
    if (FAddress->StreetPart() != QLatin1String("0000")) {
        TClassCFDialog::ShowError(QStringLiteral("Нужно выбрать НАСЕЛЕННЫЙ ПУНКТ а не улицу!"),
                                  QStringLiteral("Ошибка ввода"));
        InitAddress();
        return;
    }
    if (LocalityCount(0, key.CityId, key.StreetId) > 0) {
        TClassCFDialog::ShowInformation(
            QStringLiteral("Уже имеется данная улица\\поселок\r\nс номером дома 0 - вся улица\\поселок"));
        InitAddress();
        return;
    }
    AddWholeLocality(key, QStringLiteral("Данный адрес:\r\n"));
    InitAddress();
    FrGrid->Rebuild(true);
}

void TFormSectorAddrNP::DeleteAddress()
{
    if (!HasSelection() || !FrGrid->HasData())
        return;
    // The row's own sector: with all sectors shown it may be another one.
    const QString guid = FrGrid->FieldByName(QStringLiteral("guid")).AsString();
    const QString cityId = FrGrid->FieldByName(QStringLiteral("city_id")).AsString();
    InitAddress();
    FAddress->SetCode(cityId + QStringLiteral("0000"));
    const QString question =
        QStringLiteral("ВНИМАНИЕ!!! При удалении поселка будут удалены\r\nвсе ранее внесенные дома для этого "
                       "населенного пункта.\r\nУчасток: ") +
        SectorText(guid, 0) + QStringLiteral("\r\n") + QStringLiteral("Поселок: ") + FAddress->ComposeText(true) +
        QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    InitAddress();
    if (TClassCFDialog::MessageBox(question, QStringLiteral("Удаление"), mbYes | mbNo, mkConfirmation) != mbYes)
        return;
    RunDelete(QStringLiteral("delete from ma_addr where guid=:guid and city_id=:city_id"), {guid, cityId},
              {QStringLiteral("guid"), QStringLiteral("city_id")});
    FrGrid->Rebuild(true);
}
