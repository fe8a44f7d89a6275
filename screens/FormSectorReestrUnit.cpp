/*
 * Shows the sectors of one institution in a grid where they can be filtered, added, changed,
 * deleted or picked. The first FormShow builds the query from the institution's number, and the
 * type combo then adds or lifts one condition on it. Adding and changing both run through
 * EditSector, which edits a copy, writes it in a transaction and returns a new object whose GUID
 * places the reopened grid. DeleteSectors removes sectors and their addresses together.
 * OpenSectorRegister needs the connection set before it loads a sector, runs the form modally and
 * hands back a copy of the form's sector.
 */
#include "FormSectorReestrUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMADeptUnit.h"
#include "ClassMADoctorUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FormFrameArrayUnit.h"
#include "FrameBaseComboUnit.h"
#include "FrameBaseEditUnit.h"
#include "FrameSelectMADeptUnit.h"
#include "FrameSelectMADoctorUnit.h"
#include "FrameSelectSecTypeUnit.h"
#include "ProgressLogUnit.h"
#include "RegisterTransactionUnit.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The text ends in an open condition, so the institution's number must follow directly and further
// conditions must start with " and ". The left joins keep sectors whose type, operator or doctor
// has no matching row; a doct_ss of 123 without a doctor is then shown as [123].
const char* const kBaseQuery =
    "select t.guid, t.idsect,t.atp, t.namesect, t.defsect, t.lpunpp, t.sectype_id, st.name namesectype "
    ",t.numexport,t.dateexport,t.dateins,t.dateoper,t.oper_id,r.name opername,t.doct_ss,t.dept_id "
    ",coalesce(d.dlabel,'['||t.doct_ss||']') doct_name,d.kvalname doct_kval ,(select count(*) from ma_addr a "
    "where a.guid=t.guid) cnt_addr ,case t.atp when 0 then 'Взр' when 1 then 'Дет' when 2 then 'Взр и дет' else "
    "'!Ошибка!' end atpname from ma_sector t left join ma_sectype st on t.sectype_id=st.sectype_id left join oper r "
    "on t.oper_id=r.oper_id left join ma_doct_v d on d.lpunpp=t.lpunpp and d.ss=t.doct_ss where t.lpunpp=";
// Thirteen widths in the order of the columns set in FormShow: 120 for namesectype, 45 for idsect
// and so on. A column added there needs its width at the same position here.
const QList<int> kDefaultWidths = {120, 45, 200, 50, 60, 150, 200, 100, 80, 90, 90, 120, 120};

// Keeps only the characters 0 to 9, so "12-a3" becomes "123". Text without digits gives an empty
// string, which EditSector reports as a missing number.
QString digitsOf(const QString& text)
{
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    return d;
}
} // namespace

TFormSectorReestr::TFormSectorReestr(QWidget* parent)
    : TFormRegisterBase(QStringLiteral("SectorReestr"), parent), FSector(std::make_unique<TClassSector>())
{
    SetVersion(QStringLiteral("TFormSectorReestr"), QStringLiteral("1.0.0.3"), true, QString(),
               QStringLiteral("14.11.2011\\06.06.2016"));
    setObjectName(QStringLiteral("FormSectorReestr"));
    setWindowTitle(QStringLiteral("Реестр участков ЛПУ"));
    resize(1000, 600);

    AF_FrSecType = new TFrameSelectSecType(AF_Panel);
    AF_FrSecType->setObjectName(QStringLiteral("AF_FrSecType"));
    AF_FrSecType->PanelLabel->hide();
    AF_FrSecType->setFixedWidth(320);
    AF_Layout->addWidget(AF_FrSecType);
    AF_Label = new QLabel(QStringLiteral("Выбрать тип участка"), AF_Panel);
    AF_Label->setObjectName(QStringLiteral("AF_Label"));
    AF_Layout->addWidget(AF_Label);
    AF_Layout->addStretch(1);
    connect(AF_FrSecType, &TFrameSelectSecType::TypeChanged, this, [this](int index) { TypeChosen(index); });
    // SetMode uses FSector, which the initialiser list has already created. Called from the
    // constructor, it resolves to this class's version, not to an override further down.
    SetMode(0);
}

TFormSectorReestr::~TFormSectorReestr() = default;

void TFormSectorReestr::SetConnection(TComponent* connection)
{
    TFormRegisterBase::SetConnection(connection);
    // The sector object and the type frame run their own queries, so each needs the connection as
    // well as the form.
    FSector->SetConnection(connection);
    AF_FrSecType->SetConnection(connection);
}

void TFormSectorReestr::SetMode(int mode)
{
    TFormRegisterBase::SetMode(mode);
    // Other modes leave the query variants as they are.
    if (mode == 0) {
        Lpu()->SetQueryVariant(1);
        FSector->SetQueryVariant(0);
    }
}

void TFormSectorReestr::FormShow()
{
    if (!FConfigured) {
        // The query cannot be completed without an institution. The base class still gets its
        // FormShow, but the grid receives no query text or columns here.
        if (!CheckLpu()) {
            TFormRegisterBase::FormShow();
            return;
        }
        PlacePanels();
        // The captions, fields and modes form three parallel lists: the second filter has the
        // caption for the name, searches upper(t.namesect) and compares with "like".
        FrFilter->SetCaptions(
            {QStringLiteral("По номеру участка"), QStringLiteral("По наименованию"), QStringLiteral("По GUID уч-ка")});
        FrFilter->SetFieldEntries(
            {QStringLiteral("t.idsect"), QStringLiteral("upper(t.namesect)"), QStringLiteral("t.guid")});
        FrFilter->SetModes({QStringLiteral("equal"), QStringLiteral("like"), QStringLiteral("equal")});
        // Completes the open condition: institution 15 gives "t.lpunpp=15". The number is built
        // into the text here, so a later change of Lpu() does not alter the grid's query by
        // itself.
        FrGrid->SetQueryText(QString::fromUtf8(kBaseQuery) + QString::number(Lpu()->NppAsInteger()));
        FrGrid->SetOrderBy(QStringLiteral("t.sectype_id,t.idsect"));
        FrGrid->SetColumns({QStringLiteral("namesectype"), QStringLiteral("idsect"), QStringLiteral("namesect"),
                            QStringLiteral("atpname"), QStringLiteral("cnt_addr"), QStringLiteral("defsect"),
                            QStringLiteral("doct_name"), QStringLiteral("doct_kval"), QStringLiteral("dept_id"),
                            QStringLiteral("dateins"), QStringLiteral("dateoper"), QStringLiteral("opername"),
                            QStringLiteral("guid")});
        FrGrid->SetColumnTitles({QStringLiteral("Тип участка"), QStringLiteral("Номер"), QStringLiteral("Наименование"),
                                 QStringLiteral("ВозрКат"), QStringLiteral("Адресов"), QStringLiteral("Описание"),
                                 QStringLiteral("Врач"), QStringLiteral("Квалиф-я врача"),
                                 QStringLiteral("№ подразд-я"), QStringLiteral("Дата занесения"),
                                 QStringLiteral("Дата изменения"), QStringLiteral("Оператор"), QStringLiteral("GUID")});
        RestoreStore(kDefaultWidths);
        // The GUID is the row key, so the preselected key below and the keys given to OpenAtKey
        // must be sector GUIDs.
        FrGrid->SetKeyFields({QStringLiteral("guid")});
        if (!FPreselectedKey.isEmpty())
            FrGrid->SetKeyValues({FPreselectedKey});
        AF_FrSecType->FirstItemText = QStringLiteral("ВСЕ ТИПЫ УЧАСТКОВ");
        AF_FrSecType->LoadTypes();
        // Row 0 is the entry for all types, for which TypeChosen sets an empty condition.
        AF_FrSecType->SetItemIndex(0);
    }
    TFormRegisterBase::FormShow();
}

void TFormSectorReestr::TypeChosen(int index)
{
    // Condition 0 is replaced on each choice. Row 2 with type 5 gives " and t.sectype_id=5"; row
    // 0, or a type that is not positive, gives an empty string and so lifts the filter.
    const int type = AF_FrSecType->SelectedTypeId();
    FrGrid->SetWhereStatement(0, index > 0 && type > 0 ? QStringLiteral(" and t.sectype_id=") + QString::number(type)
                                                       : QString());
}

void TFormSectorReestr::ActionOkExecute()
{
    TFormRegisterBase::ActionOkExecute();
    // The key is read from the current row, so a row must exist. The sector loaded here is the one
    // OpenSectorRegister copies for its caller.
    if (FrGrid->HasData())
        FSector->LoadByGuid(FieldByName(QStringLiteral("guid")).AsString());
}

void TFormSectorReestr::ActionAddExecute()
{
    if (AddAllowed())
        AddOrEdit(true);
}

void TFormSectorReestr::ActionEditExecute()
{
    if (ChangeAllowed())
        AddOrEdit(false);
}

void TFormSectorReestr::AddOrEdit(bool add)
{
    if (add) {
        // Clear leaves the GUID empty, which is how EditSector recognises a new sector. The
        // institution has to be assigned after it, or it would be cleared too.
        FSector->Clear();
        FSector->Institution()->Assign(Lpu());
    } else {
        if (!FrGrid->HasData())
            return;
        // The sector is read again because the grid may still show a row that has been deleted
        // since the query ran.
        if (!FSector->LoadByGuid(FieldByName(QStringLiteral("guid")).AsString())) {
            TClassCFDialog::ShowError(QStringLiteral("Участок был удален!!!"));
            TRegisterTransaction::CommitPending(GetConnection());
            return;
        }
    }
    // EditSector returns an object the caller owns, hence the unique_ptr. Its GUID can differ from
    // that of the edited row, as a changed type or number brings a new one, so the grid is opened
    // at the saved key and not at the old one.
    std::unique_ptr<TClassSector> saved(EditSector(this, FSector.get(), OperatorId));
    if (saved)
        FrGrid->OpenAtKey({saved->Guid()});
    else
        FrGrid->OpenQuery(true);
}

void TFormSectorReestr::ActionDelExecute()
{
    if (!DeleteAllowed() || !FrGrid->HasData())
        return;
    const QString text = QStringLiteral("Выбран для удаления участок:\r\n\"") +
                         FieldByName(QStringLiteral("namesect")).AsString() + QStringLiteral("\"") +
                         QStringLiteral("\r\n") + QStringLiteral("При удалении участка будут удалены все его") +
                         QStringLiteral("\r\n") + QStringLiteral("ранее определенные связи c адресами.") +
                         QStringLiteral("\r\n") + QStringLiteral("ПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
    if (TClassCFDialog::MessageBox(text, QStringLiteral("Удаление"), mbYes | mbNo, mkConfirmation) != mbYes)
        return;
    if (DeleteSectors(GetConnection(), {FieldByName(QStringLiteral("guid")).AsString()}) < 0)
        TClassCFDialog::ShowError(QStringLiteral("Не удалось удалить участок!"));
    // Runs after a failed deletion too, so that the grid shows what the database holds.
    FrGrid->OpenQuery(true);
}

// ---------------------------------------------------------------------------

int DeleteSectors(TComponent* connection, const QStringList& keys)
{
    // An empty list returns before a transaction is opened, which keeps 0 (nothing to do) apart
    // from -1 (failure).
    if (keys.isEmpty())
        return 0;
    // Declared outside the loop so that one transaction covers the whole list: a failure at the
    // third key also undoes the deletions for the first two.
    TRegisterTransaction tr(connection);
    if (!tr.Started())
        return -1;
    for (const QString& key : keys) {
        if (!TClassCFString::IsGuid(key))
            return -1; // rolled back by the transaction
        // The addresses refer to the sector by its GUID and go first. If that statement fails, the
        // sector's own deletion is not attempted.
        if (!tr.Exec(QStringLiteral("delete from ma_addr where guid=:guid"), {key}, {QStringLiteral("guid")}) ||
            !tr.Exec(QStringLiteral("delete from ma_sector where guid=:guid"), {key}, {QStringLiteral("guid")}))
            return -1;
    }
    return tr.Commit() ? int(keys.size()) : -1;
}

TClassSector* EditSector(QWidget* owner, TClassSector* sector, const QString& operatorId)
{
    if (!sector || !sector->GetConnection())
        return nullptr;
    TComponent* component = sector->GetConnection();
    // Must be decided now: accept below gives a new sector its GUID, after which an empty GUID no
    // longer tells new from existing.
    const bool isNew = sector->Guid().isEmpty();
    // The dialog works on a copy, so cancelling or a failed save leaves the caller's sector
    // unchanged.
    TClassSector copy;
    copy.SetConnection(component);
    copy.SetQueryVariant(sector->QueryVariant());
    copy.Assign(sector);

    TFormFrameArray dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Выбор параметров"));
    TFrameSelectSecType* type = nullptr;
    TFrameBaseEdit* number = nullptr;
    TFrameBaseEdit* name = nullptr;
    TFrameBaseCombo* atp = nullptr;
    TFrameBaseEdit* description = nullptr;
    TFrameSelectMADoctor* doctor = nullptr;
    TFrameSelectMADept* dept = nullptr;
    if (!dlg.FrArray->CreateAndLink(&type, &number, &name, &atp, &description, &doctor, &dept))
        return nullptr;

    const QStringList captions = {
        QStringLiteral("Тип"),      QStringLiteral("Номер"), QStringLiteral("Наимен-е"), QStringLiteral("Возр. катег."),
        QStringLiteral("Описание"), QStringLiteral("Врач"),  QStringLiteral("Подразд-е")};
    // Parallel to captions. The loop below singles out index 4, the description, for a plain
    // label, and the width is taken from caption 3, so inserting a field means adjusting both
    // numbers.
    const QList<TFrameBase*> frames = {type, number, name, atp, description, doctor, dept};
    // One width for all labels: that of the bold "Возр. катег.".
    const int width = atp->SetLabelColored(captions.at(3), QColor(0, 0, 128), false, 0, fsBold);
    for (int i = 0; i < frames.size(); ++i) {
        auto* f = static_cast<TFrameBaseLabel*>(frames.at(i));
        if (i == 4)
            f->SetLabelStyled(captions.at(i), fsNormal, false, width);
        else
            f->SetLabelColored(captions.at(i), QColor(0, 0, 128), false, width, fsBold);
    }

    type->SetConnection(component);
    type->LoadTypes();
    type->SectorType()->Assign(copy.SectorType());
    type->ShowCurrent();
    number->SetInputFilter(QStringLiteral("DIGIT"));
    number->EditFrame->setMaxLength(3);
    name->EditFrame->setMaxLength(30);
    name->SetCharCase(TFrameBaseEdit::ecUpperCase);
    // The position in this list is stored as AgeCategory, so the order of the items is part of the
    // data; the row starts unselected.
    atp->SetItems(
        {QStringLiteral("0. Только взрослые"), QStringLiteral("1. Только дети"), QStringLiteral("2. Взрослые и дети")});
    atp->SetItemIndex(-1);
    description->EditFrame->setMaxLength(100);
    for (TFrameBaseSelectDel* f : std::initializer_list<TFrameBaseSelectDel*>{doctor, dept}) {
        f->SetConnection(component);
        f->SetClearable(false);
    }
    // The doctor and department frames hold objects of their own and get the sector's institution
    // here.
    doctor->Doctor()->Institution()->Assign(copy.Institution());
    doctor->ChangeAllowed = false;
    dept->Department()->Institution()->Assign(copy.Institution());
    dept->ChangeAllowed = false;

    if (!isNew) {
        // Reads the sector from the database again, so that the fields start from its current row.
        // MarkStored then records the type and number that accept later compares with the entered
        // ones, so it has to run before any of them change.
        copy.LoadByGuid(copy.Guid());
        copy.MarkStored();
        type->SectorType()->Assign(copy.SectorType());
        type->ShowCurrent();
        number->SetText(QString::number(copy.Number));
        name->SetText(copy.Name);
        atp->SetItemIndex(copy.AgeCategory);
        description->SetText(copy.Description);
        if (!copy.Doctor()->IsEmpty()) {
            doctor->Doctor()->Assign(copy.Doctor());
            doctor->RefreshText();
        }
        if (!copy.Department()->IsEmpty()) {
            dept->Department()->Assign(copy.Department());
            dept->RefreshText();
        }
    }
    dlg.SetInitialFocus(isNew ? static_cast<QWidget*>(type->ComboBoxFrame) : name->EditFrame);

    // Needed to find the addresses of a sector whose GUID changes and to restore the GUID after a
    // failed save. Empty for a new sector.
    const QString oldGuid = copy.Guid();
    // Checks and saves the input, returning true only after the commit. It captures the locals by
    // reference and therefore may only run while this function does, as it does inside
    // ShowModalValidated.
    auto accept = [&]() -> bool {
        // The tidied values are written back into the fields first, so the user sees exactly what
        // is checked and stored: "12a" becomes "12".
        number->SetText(digitsOf(number->GetText()));
        name->SetText(name->GetText().trimmed().toUpper());
        description->SetText(description->GetText().trimmed());
        // A GUID given at a first attempt is kept for the next one, as it is no longer empty then.
        if (isNew && copy.Guid().isEmpty())
            copy.SetGuid(TClassCFString::NewGuid());
        if (number->GetText().isEmpty()) {
            TClassCFDialog::ShowError(QStringLiteral("Не указан номер участка!"));
            return false;
        }
        copy.SectorType()->Assign(type->SectorType());
        copy.Number = number->GetText().toInt();
        copy.Name = name->GetText();
        copy.AgeCategory = atp->GetItemIndex();
        copy.Description = description->GetText();
        copy.ChangeDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        copy.OperatorId = operatorId;
        copy.Doctor()->Assign(doctor->Doctor());
        copy.Department()->Assign(dept->Department());
        // Validates the copy, not the fields, so it must follow the assignments above. Only the
        // first message is shown.
        if (!copy.Validate()) {
            TClassCFDialog::ShowError(copy.Errors().Messages.value(0));
            return false;
        }
        QString kind = QStringLiteral("INSERT");
        if (isNew) {
            copy.ExportCount = 0;
            copy.InsertDate = copy.ChangeDate;
        } else {
            kind = QStringLiteral("UPDATE");
            // A sector's GUID changes with its type or number: going from number 5 to 6 brings a
            // new one, while a new name or doctor keeps the old.
            if (copy.SectorType()->TypeId != copy.StoredTypeId || copy.Number != copy.StoredNumber)
                copy.SetGuid(TClassCFString::NewGuid());
        }
        TRegisterTransaction tr(component);
        const bool moved = !isNew && copy.Guid() != oldGuid;
        // The sector is written first, then its addresses are moved from the old GUID to the new
        // one in the same transaction, so neither change is committed without the other.
        if (!tr.Started() || !copy.ExecuteSql(kind)) {
            tr.Rollback();
            // Puts back the GUID the database still holds, so that another attempt starts from the
            // same state. A new sector keeps its generated one.
            if (!isNew)
                copy.SetGuid(oldGuid);
            TClassCFDialog::ShowError(
                QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nВозможно уже есть участок "
                               "с таким\r\nтипом\\номером или наименованием."));
            return false;
        }
        if (moved && !tr.Exec(QStringLiteral("update ma_addr t set t.guid=:new_guid where t.guid=:old_guid"),
                              {copy.Guid(), oldGuid}, {QStringLiteral("new_guid"), QStringLiteral("old_guid")})) {
            tr.Rollback();
            copy.SetGuid(oldGuid);
            TClassCFDialog::ShowError(QStringLiteral("Не удалось вставить\\изменить запись!!!\r\nНе удалось изменить "
                                                     "привязку списка адресов\r\nк участку, после изменения его "
                                                     "типа\\номера.\r\nОбратитесь в техподдержку."));
            return false;
        }
        // Until the commit succeeds nothing counts as saved, so its failure restores the GUID as
        // the earlier ones do.
        if (!tr.Commit()) {
            if (!isNew)
                copy.SetGuid(oldGuid);
            TClassCFDialog::ShowError(QStringLiteral("Не удалось вставить\\изменить запись!!!\r\n") + tr.ErrorText());
            return false;
        }
        return true;
    };
    if (dlg.ShowModalValidated(accept) != QDialog::Accepted)
        return nullptr;
    // The copy is a local object, so the result is a separate one for the caller. MarkStored makes
    // the saved type and number the basis for later comparisons.
    auto* result = new TClassSector;
    result->SetConnection(component);
    result->SetQueryVariant(copy.QueryVariant());
    result->Assign(&copy);
    result->MarkStored();
    return result;
}

TClassSector* OpenSectorRegister(TComponent* connection, TClassLpu* lpu, const QString& guid, bool modifyAllowed)
{
    TFormSectorReestr form(nullptr);
    form.SetConnection(connection);
    form.SetModifyAllowed(modifyAllowed);
    // Without an institution the form keeps its own, and CheckLpu in FormShow decides whether the
    // register can be filled.
    if (lpu)
        form.Lpu()->Assign(lpu);
    // The key is preselected only when a sector with this GUID could be loaded.
    if (!guid.isEmpty() && form.Sector()->LoadByGuid(guid))
        form.SetPreselectedKey(guid);
    if (form.ShowModal() != QDialog::Accepted || form.Sector()->IsEmpty())
        return nullptr;
    // The form's sector is destroyed with the form at the end of this function, so the caller gets
    // a copy.
    auto* result = new TClassSector;
    result->SetConnection(connection);
    result->Assign(form.Sector());
    return result;
}
