/*
 * Browses the institution directory one group at a time and hands back the chosen row. FLpu holds
 * the current institution: a search, a step down or a step up loads a row into it and then calls
 * ShowSiblings, which rebuilds the grid around that row. The first FormShow finds a starting row
 * and sets up the filter and the grid; until FConfigured marks this as done, ShowSiblings and the
 * filter handlers do nothing. OK either accepts the row or opens its members. Connection and mode
 * have to be set before the first show.
 */
#include "FormLpuUnit.h"

#include "ClassLpuUnit.h"
#include "DialogServiceUnit.h"
#include "FrameButtonMenuUnit.h"
#include "WindowPlacementUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {
// Both queries give their columns the same names, so the column list, the key field and lookups by
// field name work in either mode; the table's fomc and adress are renamed for this. They end in
// where 1=1 so that conditions beginning with "and" can be appended.
const char* const kQueryMode0 =
    "select l.terrname,l.name, l.npp, l.nppprev, l.nppprev2, l.namefull, l.nameshort, l.foms, l.master ,l.okato, "
    "l.ogrn, l.phone, l.addr,l.skor_mp,l.date_end ,case when l.date_end is not null then 'clRed' end colorfont "
    "from lpu_v l where 1=1";
const char* const kQueryMode1 =
    "select (select l2.name from lpu l2 where l2.npp=l.nppprev) terrname ,l.npp,l.name, l.nppprev, l.nppprev2, "
    "l.namefull, l.nameshort, l.fomc foms,l.master ,l.okato, l.ogrn, l.phone, l.adress addr,l.skor_mp,l.date_end "
    ",case when l.date_end is not null then 'clRed' end colorfont from lpu l where 1=1";
const char* const kStoreShowOnlyOms = "CBShowOnlyOMS.Checked";
} // namespace

TFormLpu::TFormLpu(QWidget* parent) : TFormGridView(parent), FLpu(std::make_unique<TClassLpu>())
{
    SetVersion(QStringLiteral("TFormLpu"), QStringLiteral("1.0.0.11"), true, QString(),
               QStringLiteral("16.09.2010\\19.12.2012"));
    setObjectName(QStringLiteral("FormLpu"));
    setWindowTitle(QStringLiteral("Справочник ЛПУ"));
    resize(900, 560);

    PanelAdvFilter = new QFrame(this);
    PanelAdvFilter->setObjectName(QStringLiteral("PanelAdvFilter"));
    auto* al = new QHBoxLayout(PanelAdvFilter);
    al->setContentsMargins(6, 2, 6, 2);
    CBShowOnlyOMS = new QCheckBox(QStringLiteral("Отображать только в системе ОМС"), PanelAdvFilter);
    CBShowOnlyOMS->setObjectName(QStringLiteral("CBShowOnlyOMS"));
    al->addWidget(CBShowOnlyOMS);
    al->addStretch(1);
    connect(CBShowOnlyOMS, &QCheckBox::toggled, this, [this] { ShowOnlyOmsToggled(); });

    BBBack = new QPushButton(QStringLiteral("Назад"), PanelBottom);
    BBBack->setObjectName(QStringLiteral("BBBack"));
    BBBack->setFocusPolicy(Qt::NoFocus);
    BBBack->setAutoDefault(false);
    if (auto* bl = qobject_cast<QHBoxLayout*>(PanelBottom->layout()))
        bl->insertWidget(0, BBBack);
    connect(BBBack, &QPushButton::clicked, this, [this] { BackClick(); });

    FrGrid->TBFind->setToolTip(QStringLiteral("Поиск по выбранному столбцу (CTRL-F)"));
    FrGrid->SetRowColoring(true);
    FrGrid->AutoReRun = false;
    FormStorageBase->SetActive(true);

    connect(FrFilter->ActRefreshFilter, &QAction::triggered, this, [this] {
        if (FConfigured && FrFilter->CurrentMode() == QLatin1String("OTHER"))
            Search();
    });
    // Gives the form a query before any caller picks a mode. It uses FLpu, which the initialiser
    // list has already created.
    SetMode(0);
}

TFormLpu::~TFormLpu() = default;

void TFormLpu::SetConnection(TComponent* connection)
{
    TFormGridView::SetConnection(connection);
    FLpu->SetConnection(connection);
}

// Keeps the query variant of FLpu, the table name for the subquery of ShowSiblings and the base
// query in step. A value other than 1 selects the view. The grid gets FBaseQuery during the first
// FormShow, so the mode has to be chosen before that.
void TFormLpu::SetMode(int mode)
{
    TFormGridView::SetMode(mode);
    FLpu->SetQueryVariant(mode);
    if (mode == 1) {
        FTableName = QStringLiteral("lpu");
        FBaseQuery = QString::fromUtf8(kQueryMode1);
    } else {
        FTableName = QStringLiteral("lpu_v");
        FBaseQuery = QString::fromUtf8(kQueryMode0);
    }
}

void TFormLpu::FormShow()
{
    if (!FConfigured) {
        // A row loaded by the caller is kept only at Level 2; at Level 0 or 1 the form starts from
        // row 26 whatever FLpu held.
        if (Level != 2 || FLpu->IsEmpty())
            FLpu->LoadByNpp(26);
        if (FLpu->IsEmpty()) {
            // A directory without the fund's usual starting row (a sample or
            // another region's directory) starts at its first top-level row.
            QString first = RunScalar(QStringLiteral("select min(npp) from lpu where coalesce(nppprev,0)=0"));
            if (first.isEmpty())
                first = RunScalar(QStringLiteral("select min(npp) from lpu"));
            if (!first.isEmpty())
                FLpu->LoadByNpp(first.toInt());
        }
        if (FLpu->IsEmpty()) {
            TClassCFDialog::ShowError(
                QStringLiteral("Не заполнены данные ЛПУ!!!\r\nВозможно отсутствует справочник ЛПУ.\r\n"
                               "Необходимо его загрузить."));
            RunOnShow = false;
            TFormGridView::FormShow();
            // The form is still being shown here, so the rejection is queued and runs from the
            // event loop. FConfigured stays false, so another show would repeat the whole setup.
            QMetaObject::invokeMethod(
                this, [this] { SetModalResult(QDialog::Rejected); }, Qt::QueuedConnection);
            return;
        }
        {
            const QString stored = FormStorageBase->ReadValue(QString::fromLatin1(kStoreShowOnlyOms));
            // No signal is needed: the ShowSiblings call at the end of the setup applies the
            // restored state.
            const QSignalBlocker block(CBShowOnlyOMS);
            if (!stored.isEmpty())
                CBShowOnlyOMS->setChecked(stored == QLatin1String("1"));
        }
        FrFilter->SetAdvancedPanel(PanelAdvFilter);
        FrFilter->SetAdvancedCheckBox(false);
        // Captions, fields and modes are matched by position; Search looks the field name up by
        // the chosen index.
        FrFilter->SetCaptions(
            {QStringLiteral("По коду"), QStringLiteral("По наименованию"), QStringLiteral("По части адреса")});
        FrFilter->SetFieldEntries({QStringLiteral("npp"), QStringLiteral("name"), QStringLiteral("addr")});
        FrFilter->SetModes({QStringLiteral("OTHER"), QStringLiteral("OTHER"), QStringLiteral("OTHER")});
        FrGrid->SetQueryText(FBaseQuery);
        // A position, not a name: the third selected column is npp in the mode 0 query and name in
        // the mode 1 query, so reordering a select list changes the sorting.
        FrGrid->SetOrderBy(QStringLiteral("3"));
        // Columns, titles and widths are parallel lists of twelve; a column added or moved in one
        // must follow in the others.
        FrGrid->SetColumns({QStringLiteral("terrname"), QStringLiteral("npp"), QStringLiteral("name"),
                            QStringLiteral("nameshort"), QStringLiteral("foms"), QStringLiteral("master"),
                            QStringLiteral("skor_mp"), QStringLiteral("date_end"), QStringLiteral("okato"),
                            QStringLiteral("ogrn"), QStringLiteral("phone"), QStringLiteral("addr")});
        FrGrid->SetColumnTitles({QStringLiteral("Территория"), QStringLiteral("Код ЛПУ"),
                                 QStringLiteral("Наименование"), QStringLiteral("Короткое наим."),
                                 QStringLiteral("ОМС"), QStringLiteral("ФД"), QStringLiteral("СП"),
                                 QStringLiteral("Дат. искл."), QStringLiteral("ОКАТО"), QStringLiteral("ОГРН"),
                                 QStringLiteral("Телефон"), QStringLiteral("Адрес")});
        FrGrid->SetColumnWidths({100, 55, 300, 100, 25, 25, 25, 70, 90, 90, 100, 220});
        FrGrid->SetKeyFields({QStringLiteral("npp")});
        // Has to be set before the call, as ShowSiblings returns at once while it is false.
        FConfigured = true;
        ShowSiblings();
    }
    RunOnShow = false; // the siblings are shown already
    TFormGridView::FormShow();
    FrGrid->FrameGrid->setFocus(Qt::OtherFocusReason);
}

void TFormLpu::hideEvent(QHideEvent* event)
{
    // A show that failed for lack of data must not overwrite the stored choice with the initial
    // state of the box.
    if (FConfigured)
        FormStorageBase->WriteValue(QString::fromLatin1(kStoreShowOnlyOms),
                                    CBShowOnlyOMS->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    TFormGridView::hideEvent(event);
}

// Uses a connection object of its own for each call, apart from the grid's query. An empty result
// stands alike for no connection, a failed query and no row.
QString TFormLpu::RunScalar(const QString& query, const QVariantList& values, const QStringList& names)
{
    std::unique_ptr<TClassConnectionBase> c(GetConnection() ? TClassConnectionBase::CreateFor(GetConnection())
                                                            : nullptr);
    if (!c)
        return QString();
    if (!c->ExecuteWithParams(query, values, names)) {
        TClassCFDialog::ShowError(QStringLiteral("Произошла ошибка при выполнении запроса!\r\n") +
                                  c->Errors().JoinMessages());
        return QString();
    }
    QString result;
    if (TDataSet* ds = c->DataSet()) {
        ds->First();
        if (!ds->Eof() && ds->FieldCount() > 0)
            result = ds->Field(0).AsString().trimmed();
    }
    c->Close();
    return result;
}

// Fills two condition slots of the grid: 0 for the siblings, 1 for the check box. Siblings share
// nppprev and nppprev2, compared as one text: 27 and 0 give 27-0. The dash keeps the pair 1, 23
// apart from 12, 3.
void TFormLpu::ShowSiblings()
{
    if (!FConfigured)
        return;
    const QString key = QString::number(FLpu->IsEmpty() ? 0 : FLpu->NppAsInteger());
    QString siblings = QStringLiteral(" and l.nppprev||'-'||l.nppprev2=(select l2.nppprev||'-'||l2.nppprev2 from "
                                      "lpu_v l2 where l2.npp=") +
                       key + QStringLiteral(")");
    siblings.replace(QStringLiteral("lpu_v"), FTableName);
    FrGrid->SetWhereStatement(0, siblings);
    QPalette p = CBShowOnlyOMS->palette();
    if (CBShowOnlyOMS->isChecked()) {
        // The condition needs the real column name, which differs between table and view. Rows
        // whose nppprev2 is 0 or 27 stay listed whatever their flag.
        FrGrid->SetWhereStatement(1, Mode() == 1
                                         ? QStringLiteral(" and ((l.nppprev2 in (0,27)) or coalesce(l.fomc,0)=1)")
                                         : QStringLiteral(" and ((l.nppprev2 in (0,27)) or coalesce(l.foms,0)=1)"));
        p.setColor(QPalette::WindowText, Qt::red);
    } else {
        FrGrid->SetWhereStatement(1, QString());
        p.setColor(QPalette::WindowText, Qt::black);
    }
    CBShowOnlyOMS->setPalette(p);

    const QString parent = FLpu->NppPrev.trimmed();
    if (!parent.isEmpty() && parent != QLatin1String("0"))
        setWindowTitle(QStringLiteral("Справочник ЛПУ.  ") +
                       RunScalar(QStringLiteral("select name from lpu where npp=:npp"), {parent.toInt()},
                                 {QStringLiteral("npp")}));
    else
        setWindowTitle(QStringLiteral("Справочник ЛПУ.  Все территории"));
    FrGrid->Rebuild(false);
    if (FLpu->IsEmpty())
        FrGrid->OpenQuery(false);
    else
        FrGrid->OpenAtKey({FLpu->NppAsRead()});
}

void TFormLpu::ShowOnlyOmsToggled()
{
    if (FConfigured && !FBaseQuery.isEmpty())
        ShowSiblings();
}

// Turns the typed text into one institution and shows its group. The cleaned text goes back into
// the input, so the user sees what was really searched; for a code, 12-5 becomes 125.
void TFormLpu::Search()
{
    const int index = FrFilter->FieldIndex();
    const QString field = FrFilter->FieldEntries().value(index).toLower();
    QString text = FrFilter->SearchText().simplified().toUpper();
    bool found = false;
    if (field == QLatin1String("npp")) {
        QString digits;
        for (QChar c : text)
            if (c.isDigit())
                digits.append(c);
        FrFilter->SetSearchText(digits);
        if (!digits.isEmpty())
            found = FLpu->LoadByNpp(digits);
    } else {
        FrFilter->SetSearchText(text);
        // Blanks become wildcards: the words must keep their order but may have other text between
        // them. ГОР 3 is bound as %ГОР%3%, and the lowest matching npp wins.
        const QString pattern = QString(text).replace(QLatin1Char(' '), QLatin1Char('%'));
        if (!pattern.isEmpty()) {
            // The pattern is bound: a quote typed into the search is only text.
            const QString sql =
                field == QLatin1String("addr")
                    ? (Mode() == 1 ? QStringLiteral("select min(npp) from lpu where upper(adress) like :p")
                                   : QStringLiteral("select min(npp) from lpu_v where upper(addr) like :p"))
                    : QStringLiteral("select min(npp) from lpu where upper(name) like :p");
            const QString npp =
                RunScalar(sql, {QStringLiteral("%") + pattern + QStringLiteral("%")}, {QStringLiteral("p")});
            if (!npp.isEmpty())
                found = FLpu->LoadByNpp(npp);
        }
    }
    // With nothing typed or nothing found the grid moves to the group of row 1.
    if (!found)
        FLpu->LoadByNpp(1);
    ShowSiblings();
}

void TFormLpu::TakeCurrentRow()
{
    FLpu->LoadByNpp(FieldByName(QStringLiteral("npp")).AsString());
}

void TFormLpu::ActionOkExecute()
{
    if (!FrGrid->HasData())
        return;
    TakeCurrentRow();
    if (FLpu->IsEmpty())
        return;
    const QString key = QString::number(FLpu->NppAsInteger());
    const int children = RunScalar(QStringLiteral("select count(*) from lpu where NPPPREV=") + key).toInt();
    const QString parent = FLpu->NppPrev.trimmed();
    // A row without members can be chosen at any level. Level 0 accepts groups too. Level 1
    // accepts groups directly under 27 and top-level groups, except 27 itself, which is opened. At
    // Level 2 a row with members is opened, not chosen.
    const bool chosen = children == 0 || Level == 0 || (Level == 1 && parent == QLatin1String("27")) ||
                        (Level == 1 && parent == QLatin1String("0") && key != QLatin1String("27"));
    if (chosen) {
        FrButtonOper->ChooseItem(-1);
        if (FundHoldersOnly && !FLpu->IsFundHolder) {
            TClassCFDialog::ShowError(QStringLiteral("Можно выбрать только ЛПУ-фондодержателя!"));
            FrGrid->FrameGrid->setFocus(Qt::OtherFocusReason);
            return;
        }
        SetModalResult(QDialog::Accepted);
        return;
    }
    // Going down loads the member with the lowest npp; ShowSiblings then lists the rows that share
    // its parent pair.
    const QString first = RunScalar(QStringLiteral("select min(npp) from lpu where nppprev=") + key);
    if (!first.isEmpty())
        FLpu->LoadByNpp(first);
    ShowSiblings();
    FrGrid->FrameGrid->setFocus(Qt::OtherFocusReason);
}

// Climbs from the row under the cursor, not from the one loaded last. When the parent is empty or
// 0 there is no level above, and the list stays as it is.
void TFormLpu::BackClick()
{
    if (FrGrid->HasData()) {
        TakeCurrentRow();
        const QString parent = FLpu->NppPrev.trimmed();
        if (!parent.isEmpty() && parent != QLatin1String("0")) {
            FLpu->LoadByNpp(parent);
            ShowSiblings();
        }
    }
    FrGrid->FrameGrid->setFocus(Qt::OtherFocusReason);
}
