/*
 * Edits one application of a person to an institution, a row of ma_appl, either to attach to it or
 * to detach. The caller sets the connection, Lpunpp, ApplGuid and AllowChange before the show; an
 * empty ApplGuid means a new row. FormShow fills the inputs from the row or with defaults. OK then
 * runs a fixed chain: trim the inputs, Validate, Duplicates, Write, and a stop at one step leaves
 * the dialog open with the later steps not run. After a successful write FSavedGuid names the row,
 * and the sector is remembered as the default for the next new application.
 */
#include "FormMAApplEditUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassHumanBaseUnit.h"
#include "ClassLpuUnit.h"
#include "ClassMainSettingsUnit.h"
#include "ClassPolicyUnit.h"
#include "ClassSectorTypeUnit.h"
#include "ClassSectorUnit.h"
#include "DialogServiceUnit.h"
#include "FbDatabaseUnit.h"
#include "FrameBaseUnit.h"
#include "FrameFomsPolicyUnit.h"
#include "FrameSelectSectorUnit.h"
#include "TransactionGuardUnit.h"
#include "WindowPlacementUnit.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kError = QStringLiteral("Ошибка");
const QString kChoice = QStringLiteral("Выбор");
// These two settings are written together: a remembered sector is used again only if the
// remembered institution is the one being edited.
const QString kLastSector = QStringLiteral("MAApplEdit.LastSector");
const QString kLastLpu = QStringLiteral("MAApplEdit.LastLpu");
const QString kSection = QStringLiteral("Forms");
// Lower case is let through as well, because the handler in the constructor turns it into upper
// case after typing.
const QString kNameChars = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя -");

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setMinimumWidth(90);
    return l;
}

QLineEdit* edit(const QString& name, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

// The mask lets digits be missing, so an untouched field still returns its dots as text. Test for
// an empty date with DateOf, which gives an invalid date then, and not by comparing the text with
// an empty string.
QLineEdit* dateEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setInputMask(QStringLiteral("00.00.0000;_"));
    e->setFixedWidth(90);
    return e;
}

// Optional columns hold null rather than an empty text. Comparisons in Duplicates therefore wrap
// such columns in coalesce.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

TFormMAApplEdit::TFormMAApplEdit(QWidget* parent) : TFormBase(parent), Today(QDate::currentDate())
{
    SetVersion(QStringLiteral("TFormMAApplEdit"), QStringLiteral("1.0.0.0"), true, QString(),
               QStringLiteral("06.09.2019\\30.12.2026"));
    setObjectName(QStringLiteral("FormMAApplEdit"));
    setWindowTitle(QStringLiteral("Редактирование заявки на человека"));
    Settings = TClassMainSettings::Instance();

    auto* main = new QVBoxLayout(this);
    LabelLpu = new QLabel(QStringLiteral("ЛПУ:"), this);
    LabelLpu->setObjectName(QStringLiteral("LabelLpu"));
    LabelLpu->setStyleSheet(QStringLiteral("color: rgb(0,128,0); font-weight: bold;"));
    LabelLpu->setWordWrap(true);
    main->addWidget(LabelLpu);

    auto* grid = new QGridLayout;
    int r = 0;
    FrSector = new TFrameSelectSector(this);
    FrSector->setObjectName(QStringLiteral("FrSector"));
    // Chosen here, not changed: the register of sectors opens for picking.
    FrSector->AddAllowed = FrSector->ChangeAllowed = FrSector->DeleteAllowed = false;
    grid->addWidget(FrSector, r++, 0, 1, 4);
    CBType = new QComboBox(this);
    CBType->setObjectName(QStringLiteral("CBType"));
    // The order matters: index 0 is stored as rtype 1 and index 1 as rtype 2, and Validate and
    // Write ask for a sector only at index 0.
    CBType->addItems({QStringLiteral("Заявка о прикреплении"), QStringLiteral("Заявка об ОТКРЕПЛЕНИИ")});
    grid->addWidget(label(QStringLiteral("Тип заявки:"), this), r, 0);
    grid->addWidget(CBType, r++, 1, 1, 3);
    EditNAt = edit(QStringLiteral("EditNAt"), 15, this);
    EditDAt = dateEdit(QStringLiteral("EditDAt"), this);
    grid->addWidget(label(QStringLiteral("№ заявл-я:"), this), r, 0);
    grid->addWidget(EditNAt, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дата заявл-я:"), this), r, 2, Qt::AlignRight);
    grid->addWidget(EditDAt, r++, 3);
    FrPolicy = new TFrameFomsPolicy(this);
    grid->addWidget(FrPolicy, r++, 0, 1, 4);
    EditFam = edit(QStringLiteral("EditFam"), 40, this);
    EditIm = edit(QStringLiteral("EditIm"), 40, this);
    EditOt = edit(QStringLiteral("EditOt"), 40, this);
    for (QLineEdit* e : {EditFam, EditIm, EditOt}) {
        // Typed in upper case; only Cyrillic letters, blanks and hyphens.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the cursor to the end, so the position is put back; otherwise a letter
            // typed in the middle of a name would throw the cursor out. textEdited is not emitted
            // by setText, so the handler does not call itself.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    }
    SetAllowedChars(kNameChars);
    for (QLineEdit* e : {EditFam, EditIm, EditOt})
        AttachKeyFilter(e, kfCharSet);
    grid->addWidget(label(QStringLiteral("Фамилия:"), this), r, 0);
    grid->addWidget(EditFam, r++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Имя:"), this), r, 0);
    grid->addWidget(EditIm, r++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Отчество:"), this), r, 0);
    grid->addWidget(EditOt, r++, 1, 1, 3);
    CBSex = new QComboBox(this);
    CBSex->setObjectName(QStringLiteral("CBSex"));
    // The index itself is stored in column w, 0 for female and 1 for male, so the items must keep
    // this order. Index -1 means not chosen.
    CBSex->addItems({QStringLiteral("Женский"), QStringLiteral("Мужской")});
    CBSex->setCurrentIndex(-1);
    EditDR = dateEdit(QStringLiteral("EditDR"), this);
    grid->addWidget(label(QStringLiteral("Пол:"), this), r, 0);
    grid->addWidget(CBSex, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("ДР:"), this), r, 2, Qt::AlignRight);
    grid->addWidget(EditDR, r++, 3);
    EditCmt = edit(QStringLiteral("EditCmt"), 100, this);
    grid->addWidget(label(QStringLiteral("Заметка:"), this), r, 0);
    grid->addWidget(EditCmt, r++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    main->addLayout(grid);
    main->addStretch(1);

    auto* bottom = new QHBoxLayout;
    LabelReadOnly = new QLabel(QStringLiteral("Изменение запрещено"), this);
    LabelReadOnly->setObjectName(QStringLiteral("LabelReadOnly"));
    LabelReadOnly->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LabelReadOnly->hide();
    BBOK = new QPushButton(QStringLiteral("OK (F9)"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setAutoDefault(false);
    BBClose = new QPushButton(QStringLiteral("Закрыть (Esc)"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBClose->setAutoDefault(false);
    bottom->addWidget(LabelReadOnly);
    bottom->addStretch(1);
    bottom->addWidget(BBOK);
    bottom->addWidget(BBClose);
    main->addLayout(bottom);
    resize(560, 380);

    for (QComboBox* c : {CBType, CBSex})
        AttachKeyDown(c, kdCombo);
    for (QLineEdit* e : {EditNAt, EditDAt, EditFam, EditIm, EditOt, EditDR, EditCmt})
        AttachKeyDown(e);

    ActionClose->setEnabled(true);
    ActionOK->setEnabled(true);
    connect(ActionOK, &QAction::triggered, this, [this] { ActionOKExecute(); });
    connect(BBOK, &QPushButton::clicked, this, [this] { ActionOKExecute(); });
    connect(BBClose, &QPushButton::clicked, ActionClose, &QAction::trigger);
    FormStorageBase->SetActive(true);
}

TFormMAApplEdit::~TFormMAApplEdit() = default;

void TFormMAApplEdit::SetConnection(TComponent* connection)
{
    TFormBase::SetConnection(connection);
    // A connection of another type leaves FDb null; FormShow then rejects the dialog and
    // ActionOKExecute does nothing.
    FDb = dynamic_cast<TFbDatabase*>(connection);
    FrSector->SetConnection(connection);
}

// Incomplete or impossible input such as 31.02 gives an invalid date, which the callers test with
// isValid or pass on as no date.
QDate TFormMAApplEdit::DateOf(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
}

void TFormMAApplEdit::SetDate(QLineEdit* e, const QDate& date)
{
    e->setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

// Proposes one more than the highest number used by the institution on that day. n_at is text, so
// the maximum is found here and not in the query: as text 7 would sort above 12. Values that are
// not whole numbers are skipped, so 7, 12 and 12-А give 13. With no rows the result is 1.
int TFormMAApplEdit::NextNumber(const QDate& day)
{
    TClassConnectionIB q(FDb);
    q.SetSQL(QStringLiteral("select n_at from ma_appl where lpunpp=:lpunpp and d_at=:d_at"));
    q.SetParamValue(Lpunpp, QStringLiteral("lpunpp"));
    q.SetParamValue(day, QStringLiteral("d_at"));
    qint64 best = 0;
    if (q.Execute()) {
        TDataSet* ds = q.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            bool ok = false;
            const qint64 n = ds->Field(0).AsString().trimmed().toLongLong(&ok);
            if (ok && n > best)
                best = n;
        }
    }
    q.Close();
    return int(best + 1);
}

QString TFormMAApplEdit::SectorGuid() const
{
    return FrSector->GetKey();
}

// Only a sector of the institution is taken.
bool TFormMAApplEdit::SetSectorGuid(const QString& guid)
{
    // The checks run in this order because the sector's institution means something only after
    // SetKey has succeeded. On a refusal the old choice is dropped too, and SetLpu follows Clear
    // so that the frame is left with this institution and no sector.
    if (!guid.isEmpty() && FrSector->SetKey(guid) && FrSector->Sector()->Institution()->NppAsInteger() == Lpunpp)
        return true;
    FrSector->Clear();
    FrSector->SetLpu(Lpunpp);
    return false;
}

// Returns -1 without a sector, which matches neither of the categories 0 and 1 that Validate
// compares with.
int TFormMAApplEdit::SectorAtp() const
{
    return SectorGuid().isEmpty() ? -1 : FrSector->Sector()->AgeCategory;
}

void TFormMAApplEdit::FormShow()
{
    TFormBase::FormShow();
    if (Lpunpp <= 0 || !FDb) {
        TClassCFDialog::ShowError(QStringLiteral("Не указано ЛПУ!"), kError);
        SetModalResult(QDialog::Rejected);
        return;
    }
    if (AllowChange) {
        FrPolicy->CBPolicyType->setFocus();
        SetInitialFocus(FrPolicy->CBPolicyType);
        setWindowTitle(windowTitle() +
                       (ApplGuid.isEmpty() ? QStringLiteral(". ДОБАВЛЕНИЕ.") : QStringLiteral(". ИЗМЕНЕНИЕ.")));
    }
    BBOK->setEnabled(AllowChange);
    ActionOK->setEnabled(AllowChange);

    // Both objects read the table, not the view. The parent's name is looked up only if the
    // institution has a parent code, and an institution that is not found is shown by its bare
    // number.
    TClassLpu lpu, parent;
    lpu.SetQueryVariant(1);
    lpu.SetConnection(FDb);
    parent.SetQueryVariant(1);
    parent.SetConnection(FDb);
    lpu.LoadByNpp(Lpunpp);
    FLpuCode = lpu.IsEmpty() ? QString::number(Lpunpp) : lpu.Npp;
    const QString parentName = !lpu.NppPrev.isEmpty() && parent.LoadByNpp(lpu.NppPrev) ? parent.Name : QString();
    LabelLpu->setText(QStringLiteral("ЛПУ: [") + FLpuCode + QStringLiteral("] ") + parentName + QStringLiteral(", ") +
                      lpu.Name);
    // Comes before the row or the remembered sector is loaded, as both of them choose a sector
    // within this institution.
    FrSector->SetLpu(Lpunpp);

    if (!ApplGuid.isEmpty()) {
        LoadRow();
    } else {
        // A new application starts with today's date and the next free number of that day. The
        // number is only a proposal: it can be changed, and Duplicates checks it again on saving.
        SetDate(EditDAt, Today);
        EditNAt->setText(QString::number(NextNumber(Today)));
        if (Settings) {
            const QString lastLpu = Settings->GetSectionParam(kSection, kLastLpu);
            const QString lastSector = Settings->GetSectionParam(kSection, kLastSector);
            // A sector of another institution is not in the list and is dropped.
            if (lastLpu.trimmed().toInt() == Lpunpp && !lastSector.isEmpty())
                SetSectorGuid(lastSector);
        }
    }
    if (!AllowChange) {
        SetInputsReadOnly(true);
        LabelReadOnly->show();
    }
}

// Fills the inputs from the stored row. Fields are read by position, so the select list and the
// indexes below have to change together. False means that the query failed or the row does not
// exist.
bool TFormMAApplEdit::LoadRow()
{
    TClassConnectionIB q(FDb);
    q.SetSQL(QStringLiteral("select rtype, n_at, d_at, vpolis, spolis, npolis, fam, im, ot, w, dr, cmt, "
                            "sectype_id, idsect from ma_appl where guid=:guid"));
    q.SetParamValue(ApplGuid, QStringLiteral("guid"));
    if (!q.Execute())
        return false;
    TDataSet* ds = q.DataSet();
    ds->First();
    if (ds->Eof())
        return false;
    CBType->setCurrentIndex(ds->Field(0).AsInteger() == 2 ? 1 : 0);
    EditNAt->setText(ds->Field(1).AsString());
    SetDate(EditDAt, ds->Field(2).AsDateTime().date());
    FrPolicy->Policy()->SetPolicyType(ds->Field(3).AsString());
    FrPolicy->Policy()->SetPolicySeries(ds->Field(4).AsString());
    FrPolicy->Policy()->SetPolicyNumber(ds->Field(5).AsString());
    FrPolicy->ShowPolicy();
    EditFam->setText(ds->Field(6).AsString());
    EditIm->setText(ds->Field(7).AsString());
    EditOt->setText(ds->Field(8).AsString());
    // Null must become -1: read as a number it could pass for index 0, which is female.
    CBSex->setCurrentIndex(ds->Field(9).IsNull() ? -1 : ds->Field(9).AsInteger());
    SetDate(EditDR, ds->Field(10).AsDateTime().date());
    EditCmt->setText(ds->Field(11).AsString());
    // Copied into variables because they are needed after the query is closed.
    const int type = ds->Field(12).AsInteger();
    const int number = ds->Field(13).AsInteger();
    q.Close();
    // The row stores a sector as type and number, while the frame works with guids, so the sector
    // is looked up first to get its guid. A missing type or number means no sector.
    if (type > 0 && number > 0) {
        TClassSector s;
        s.SetConnection(FDb);
        if (s.LoadByKey(Lpunpp, type, number)) {
            SetSectorGuid(s.Guid());
        } else {
            TClassSectorType t;
            t.SetConnection(FDb);
            t.LoadById(QString::number(type));
            // The sector may have gone from the directory since the row was saved. The message
            // names it by type and number, then the choice is cleared, so an attachment cannot be
            // saved until another sector is picked.
            TClassCFDialog::ShowError(
                QStringLiteral("Указанный ранее участок для этого заявления\r\nне найден в перечне участков для "
                               "ЛПУ.\r\n") +
                    t.Name.toUpper() + QStringLiteral(" № ") + QString::number(number) + QStringLiteral("\r\n") +
                    QStringLiteral("Измените данные по участку в заявлении, или") + QStringLiteral("\r\n") +
                    QStringLiteral("дополните список участков ЛПУ нужными данными."),
                kError);
            SetSectorGuid(QString());
        }
    }
    return true;
}

void TFormMAApplEdit::SetInputsReadOnly(bool flag)
{
    // Locked fields take the button-face colour.
    for (QLineEdit* e : {EditNAt, EditDAt, EditFam, EditIm, EditOt, EditDR, EditCmt}) {
        e->setReadOnly(flag);
        TFrameBase::PaintInput(e, flag ? palette().color(QPalette::Button) : TFrameBase::WindowColor());
    }
    // A combo box has no read-only state, so it is disabled instead.
    for (QComboBox* c : {CBType, CBSex})
        c->setEnabled(!flag);
    FrSector->SetReadOnly(flag);
    FrPolicy->SetReadOnly(flag);
}

// Collects all findings in one pass instead of stopping at the first, so the user sees them
// together. Errors block saving, warnings only lead to a question. Each message starts with a
// group tag such as [AT] or [PLC]. It reads the inputs as they stand, so the caller has to trim
// them first.
void TFormMAApplEdit::Validate(TClassErrorList& errors)
{
    TClassHumanBase person;
    person.SetSurname(EditFam->text());
    person.SetFirstName(EditIm->text());
    person.SetPatronymic(EditOt->text());
    person.SetSex(CBSex->currentIndex() >= 0 ? CBSex->currentIndex() : -1);
    person.SetBirthDate(DateOf(EditDR));

    // An unreadable date counts as not filled in. A date exactly 35 days before Today passes
    // silently; one of 36 days gives the warning.
    const QDate dat = DateOf(EditDAt);
    if (!dat.isValid())
        errors.Errors.Add(QStringLiteral("[AT].[C1].[Дата заявления не заполнена.]"));
    else if (dat < Today.addDays(-35))
        errors.Warnings.Add(QStringLiteral("[AT].[W1].[Дата заявления устарела.]"));

    // A detachment needs no sector, and Write leaves its sector columns null.
    if (CBType->currentIndex() == 0) {
        if (SectorGuid().isEmpty()) {
            errors.Errors.Add(QStringLiteral("[SC].[C1].[Не указан участок ЛПУ.]"));
        } else {
            // Without a birth date the age is -2, so the comparison with the category is skipped.
            const int age =
                person.BirthDateIsEmpty() ? -2 : TClassHumanBase::AgeYearsAt(person.BirthDateValue(), Today);
            const int atp = SectorAtp();
            // The limit is 18: a person of 18 does not fit category 1, and one of 17 does not fit
            // category 0. Other categories accept any age.
            if (age >= 0 && ((age > 17 && atp == 1) || (age < 18 && atp == 0)))
                errors.Errors.Add(
                    QStringLiteral("[SC].[C2].[Дата рождения и возрастная категория участка несовместимы.]"));
        }
    }
    const TClassPolicy* p = FrPolicy->Policy();
    // Policy findings of CheckPolicy are errors, while those of CheckEnpFacet, which also gets the
    // birth date and sex, are only warnings.
    for (const QString& m :
         TCFF::CheckPolicy(p->PolicyType(), p->PolicySeries(), p->PolicyNumber(), FrPolicy->OldPolicySeries))
        errors.Errors.Add(QStringLiteral("[PLC].") + m);
    for (const QString& m : TCFF::CheckEnpFacet(p->PolicyType(), p->PolicySeries(), p->PolicyNumber(),
                                                person.BirthDateValue(), person.Sex()))
        errors.Warnings.Add(QStringLiteral("[PLC].") + m);
    person.ValidateNames(true, QStringLiteral("[fam_empty][im_empty][ot_empty][fio_short]"));
    person.ValidateSex(false);
    person.ValidateBirthDate(false, false);
    // The three calls above gather their messages in person itself, so they are copied once all
    // have run.
    errors.Errors.AddAll(person.Errors().Messages);
    errors.Warnings.AddAll(person.Warnings().Messages);
}

void TFormMAApplEdit::ActionOKExecute()
{
    if (!AllowChange || !FDb)
        return;
    // Asked before any input is touched, so cancelling leaves the form as it was.
    const bool detach = CBType->currentIndex() == 1;
    if (detach && TClassCFDialog::MessageBox(QStringLiteral("Заявка об откреплении составляется только\r\nв случае "
                                                            "ранее произошедшего ошибочного\r\nприкрепления человека "
                                                            "к ЛПУ.\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"),
                                             kChoice, mbOK | mbCancel, mkConfirmation) != mbOK)
        return;
    // Normalising: the trimmed values are shown as they will be stored.
    EditNAt->setText(EditNAt->text().trimmed());
    // Validate, Duplicates and Write all read the policy object and not its inputs, so Take has to
    // come before them.
    FrPolicy->Take();
    for (QLineEdit* e : {EditFam, EditIm, EditOt})
        e->setText(e->text().trimmed());
    EditCmt->setText(EditCmt->text().trimmed().left(100));

    TClassErrorList errors;
    Validate(errors);
    if (!errors.Errors.IsEmpty()) {
        TClassCFDialog::ShowError(errors.Errors.JoinMessages(QStringLiteral("\r\n")), kError);
        return;
    }
    if (!errors.Warnings.IsEmpty() &&
        TClassCFDialog::MessageBox(errors.Warnings.JoinMessages(QStringLiteral("\r\n")) +
                                       QStringLiteral("\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?"),
                                   QStringLiteral("Внимание"), mbOK | mbCancel, mkWarning) != mbOK)
        return;
    // Runs only on valid input, so its queries compare complete values. It shows its own messages.
    if (!Duplicates())
        return;
    if (!Write())
        return;
    // Remembered only after a successful write. Without a sector both values are cleared, so the
    // next new application starts with none.
    if (Settings) {
        Settings->SetSectionParam(kSection, kLastSector, SectorGuid());
        Settings->SetSectionParam(kSection, kLastLpu, SectorGuid().isEmpty() ? QString() : QString::number(Lpunpp));
    }
    FSaved = true;
    SetModalResult(QDialog::Accepted);
}

// Looks for other applications of the same institution. The same number and date is a refusal; the
// same policy, or the same person, is only a question that the user may answer with OK.
bool TFormMAApplEdit::Duplicates()
{
    TClassConnectionIB q(FDb);
    // Counts the rows that meet the given condition, adding the institution and guid parameters
    // shared by the three checks. The guid condition keeps an edited row from being reported as
    // its own duplicate. Values and names are paired by position, so both are extended in the same
    // order.
    auto exists = [&](const QString& condition, QVariantList values, QStringList names) {
        values << Lpunpp << ApplGuid;
        names << QStringLiteral("lpunpp") << QStringLiteral("guid");
        QVariant v;
        q.QueryValueWithParams(QStringLiteral("select count(*) from ma_appl where lpunpp=:lpunpp and guid<>:guid "
                                              "and ") +
                                   condition,
                               values, names, v);
        if (!q.Errors().IsEmpty())
            TClassCFDialog::ShowError(q.Errors().JoinMessages(), QStringLiteral("Ошибка"));
        // The same object serves the next check, so it is closed after each one.
        q.Close();
        return v.toLongLong() > 0;
    };
    const TClassPolicy* p = FrPolicy->Policy();
    // The number is compared in upper case on both sides, so 12а and 12А count as equal. An empty
    // number is stored as null and not checked.
    if (!EditNAt->text().isEmpty() &&
        exists(QStringLiteral("upper(n_at)=:n_at and d_at=:d_at"), {EditNAt->text().toUpper(), DateOf(EditDAt)},
               {QStringLiteral("n_at"), QStringLiteral("d_at")})) {
        TClassCFDialog::ShowError(QStringLiteral("Заявление с указанным номером\r\n и датой уже существует!"), kError);
        return false;
    }
    // The series may be null in the table while the input gives an empty text; coalesce makes the
    // two equal. The patronymic below is treated the same way.
    if (exists(QStringLiteral("vpolis=:vpolis and coalesce(spolis,'')=:spolis and npolis=:npolis"),
               {p->PolicyType().toInt(), p->PolicySeries(), p->PolicyNumber()},
               {QStringLiteral("vpolis"), QStringLiteral("spolis"), QStringLiteral("npolis")}) &&
        TClassCFDialog::MessageBox(QStringLiteral("Заявление с указанным полисом уже существует!\r\nВсе равно "
                                                  "внести данные?"),
                                   kChoice, mbOK | mbCancel, mkConfirmation) != mbOK)
        return false;
    if (exists(QStringLiteral("fam=:fam and im=:im and coalesce(ot,'')=:ot and w=:w and dr=:dr"),
               {EditFam->text(), EditIm->text(), EditOt->text(), CBSex->currentIndex(), DateOf(EditDR)},
               {QStringLiteral("fam"), QStringLiteral("im"), QStringLiteral("ot"), QStringLiteral("w"),
                QStringLiteral("dr")}) &&
        TClassCFDialog::MessageBox(QStringLiteral("Заявление с указанным ФИО, полом, ДР уже существует!\r\nВсе "
                                                  "равно внести данные?"),
                                   kChoice, mbOK | mbCancel, mkConfirmation) != mbOK)
        return false;
    return true;
}

// Inserts a row with a new guid or updates the one named by ApplGuid. False means that nothing was
// committed and the message has been shown.
bool TFormMAApplEdit::Write()
{
    const bool insert = ApplGuid.isEmpty();
    const QString guid = insert ? TClassCFString::NewGuid() : ApplGuid;
    // They stay null unless an attachment has a sector, so turning an attachment into a detachment
    // also clears the stored sector.
    QVariant sectype, idsect;
    if (CBType->currentIndex() == 0 && !SectorGuid().isEmpty()) {
        TClassSector s;
        s.SetConnection(FDb);
        if (!s.LoadByGuid(SectorGuid())) {
            TClassCFDialog::ShowError(QStringLiteral("Ошибка при записи изменений в БД!\r\nВнесение параметров."),
                                      kError);
            return false;
        }
        sectype = s.SectorType()->TypeIdAsInteger();
        idsect = s.Number;
    }
    const TClassPolicy* p = FrPolicy->Policy();
    // Names and values are paired by position, seventeen of each, and serve both statements. The
    // guid must stay first, because the update skips the first name.
    const QStringList names = {"guid", "lpunpp", "rtype", "vpolis", "spolis", "npolis",     "fam",    "im", "ot",
                               "w",    "dr",     "n_at",  "d_at",   "status", "sectype_id", "idsect", "cmt"};
    // The type index becomes rtype 1 or 2. Status is written as 0 on an update as well as on an
    // insert.
    const QVariantList values = {guid,
                                 Lpunpp,
                                 CBType->currentIndex() == 1 ? 2 : 1,
                                 p->PolicyType().toInt(),
                                 textOrNull(p->PolicySeries()),
                                 p->PolicyNumber(),
                                 EditFam->text(),
                                 EditIm->text(),
                                 textOrNull(EditOt->text()),
                                 CBSex->currentIndex(),
                                 DateOf(EditDR),
                                 textOrNull(EditNAt->text()),
                                 DateOf(EditDAt),
                                 0,
                                 sectype,
                                 idsect,
                                 textOrNull(EditCmt->text())};
    QString text;
    if (insert) {
        // Builds one placeholder per column: guid,lpunpp becomes :guid,:lpunpp.
        QStringList places;
        for (const QString& n : names)
            places.append(QStringLiteral(":") + n);
        text = QStringLiteral("insert into ma_appl (") + names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
               places.join(QLatin1Char(',')) + QStringLiteral(")");
    } else {
        QStringList sets;
        // mid(1) leaves the guid out of the set list, as it only selects the row. Its value is
        // still bound, through the where clause, so the full lists can be passed unchanged.
        for (const QString& n : names.mid(1))
            sets.append(n + QStringLiteral("=:") + n);
        text =
            QStringLiteral("update ma_appl set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where guid=:guid");
    }
    TClassConnectionIB q(FDb);
    TTransactionGuard guard(&q);
    // Commit is tried only if the statement succeeded; a failure of either takes the same way out.
    if (!q.ExecuteWithParams(text, values, names) || !guard.Commit()) {
        // The error text is taken before the rollback, so it describes the failed write.
        const QString why = q.Errors().JoinMessages(QStringLiteral("\r\n"));
        guard.Rollback(); // before the box: nothing stays open while it is shown
        TClassCFDialog::ShowError(QStringLiteral("Ошибка при записи изменений в БД!\r\n") + why, kError);
        return false;
    }
    // Set only after the commit, so it never names a row that was not stored.
    FSavedGuid = guid;
    return true;
}
