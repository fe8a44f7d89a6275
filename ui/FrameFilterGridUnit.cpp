#include "FrameFilterGridUnit.h"

#include "DialogServiceUnit.h"
#include "FrameEhGrid4DSUnit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString kParamPrefix = QStringLiteral("fltv");
const QString kEmbedMark = QStringLiteral(":###:");

// Runs of blanks reduced to one blank (the text is already trimmed).
QString ReduceBlanks(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QString t = text;
    t.replace(blanks, QStringLiteral(" "));
    return t.trimmed();
}

bool IsCyrillicLetter(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

bool IsLatinLetter(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The template of an "EMBED" field with every ":###:" turned into the
// parameter: inside a quoted literal the literal is split and joined with
// the parameter ('%:###:%' -> ('%' || :p || '%')); outside a literal the
// mark is the parameter itself.
QString EmbedTemplate(const QString& tmpl, const QString& param)
{
    QString out;
    const int n = tmpl.size();
    int i = 0;
    while (i < n) {
        const QChar ch = tmpl.at(i);
        if (ch == QLatin1Char('\'')) {
            // A literal up to its closing quote ('' inside is a quote).
            int j = i + 1;
            QString raw;
            while (j < n) {
                if (tmpl.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && tmpl.at(j + 1) == QLatin1Char('\'')) {
                        raw += QStringLiteral("''");
                        j += 2;
                        continue;
                    }
                    break;
                }
                raw += tmpl.at(j);
                ++j;
            }
            const bool closed = j < n;
            if (!closed || !raw.contains(kEmbedMark)) {
                out += tmpl.mid(i, (closed ? j + 1 : n) - i);
                i = closed ? j + 1 : n;
                continue;
            }
            const QStringList pieces = raw.split(kEmbedMark);
            QStringList parts;
            for (int k = 0; k < pieces.size(); ++k) {
                if (!pieces.at(k).isEmpty())
                    parts << QLatin1Char('\'') + pieces.at(k) + QLatin1Char('\'');
                if (k + 1 < pieces.size())
                    parts << QLatin1Char(':') + param;
            }
            if (parts.size() == 1)
                out += parts.first();
            else
                out += QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
            i = j + 1;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            const int j = tmpl.indexOf(QLatin1Char('"'), i + 1);
            const int end = j < 0 ? n : j + 1;
            out += tmpl.mid(i, end - i);
            i = end;
            continue;
        }
        if (tmpl.mid(i, kEmbedMark.size()) == kEmbedMark) {
            out += QLatin1Char(':') + param;
            i += kEmbedMark.size();
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

// "name sokr" of the settlement directory row whose code is the expression.
QString CityName(const QString& codeExpr)
{
    return QStringLiteral("coalesce((select coalesce(c.name, '') || ' ' || coalesce(c.sokr, '') from city c "
                          "where c.city_id = %1), '')")
        .arg(codeExpr);
}

// A column as trimmed text (null stays null).
QString AsText(const QString& column)
{
    return QStringLiteral("trim(cast(%1 as varchar(40)))").arg(column);
}
} // namespace

// ---------------------------------------------------------------------------
// TFilterCondition

QString TFilterCondition::NextName() const
{
    return kParamPrefix + QString::number(Names.size() + 1);
}

void TFilterCondition::AddBound(const QString& sqlBeforeParam, const QVariant& value, const QString& sqlAfterParam)
{
    const QString name = NextName();
    Sql += sqlBeforeParam + QLatin1Char(':') + name + sqlAfterParam;
    Names << name;
    Values << value;
}

// ---------------------------------------------------------------------------
// Composition

void TFrameFilterGrid::SplitMode(const QString& modeName, QString& primary, QString& modifier)
{
    const QStringList parts = modeName.split(QLatin1Char('.'));
    primary = parts.value(0).trimmed().toUpper();
    modifier = parts.value(1).trimmed().toUpper();
}

QString TFrameFilterGrid::ApplyModifier(const QString& modifier, const QString& text)
{
    if (modifier == QLatin1String("DEL_NUM")) {
        QString r;
        for (QChar ch : text)
            if (!(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
                r += ch;
        return r;
    }
    if (modifier == QLatin1String("STAY_CHR")) {
        QString r;
        for (QChar ch : text)
            if (ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char('.') || IsLatinLetter(ch) ||
                IsCyrillicLetter(ch))
                r += ch;
        return r;
    }
    return text;
}

QString TFrameFilterGrid::AddressExpression(const QString& alias, bool withFlat)
{
    const QString a = alias.trimmed();
    const QString cid = a + QStringLiteral(".city_id");
    const QString sid = a + QStringLiteral(".street_id");
    auto part = [&](int from, int len) { return QStringLiteral("substring(%1 from %2 for %3)").arg(cid).arg(from).arg(len); };

    QStringList pieces;
    // Region, district, town and settlement, each followed by ", ".
    pieces << QStringLiteral("case when %1 = '00' then '' else %2 || ', ' end")
                  .arg(part(1, 2), CityName(part(1, 2) + QStringLiteral(" || '000000000'")));
    pieces << QStringLiteral("case when %1 = '000' then '' else %2 || ', ' end")
                  .arg(part(3, 3), CityName(part(1, 5) + QStringLiteral(" || '000000'")));
    pieces << QStringLiteral("case when %1 = '000' then '' else %2 || ', ' end")
                  .arg(part(6, 3), CityName(part(1, 8) + QStringLiteral(" || '000'")));
    pieces << QStringLiteral("case when %1 = '000' then '' else %2 || ', ' end").arg(part(9, 3), CityName(cid));
    // The street.
    pieces << QStringLiteral("case when %1 is null or %1 = '0000' then '' else "
                             "coalesce((select coalesce(s.name, '') || ' ' || coalesce(s.sokr, '') from street s "
                             "where s.city_id = %2 and s.street_id = %1), '') end")
                  .arg(sid, cid);
    // The house and its index, the flat and its index.
    auto numbered = [&](const QString& word, const QString& column, const QString& index) {
        const QString col = AsText(a + QLatin1Char('.') + column);
        const QString idx = AsText(a + QLatin1Char('.') + index);
        return QStringLiteral("case when coalesce(%1, '') = '' then '' else '%2' || %1 || "
                              "case when coalesce(%3, '') = '' then '' else '/' || %3 end end")
            .arg(col, word, idx);
    };
    pieces << numbered(QStringLiteral(", дом "), QStringLiteral("house"), QStringLiteral("ind_house"));
    if (withFlat)
        pieces << numbered(QStringLiteral(", кв "), QStringLiteral("room"), QStringLiteral("ind_room"));
    return QStringLiteral("upper(") + pieces.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

TFilterCondition TFrameFilterGrid::ComposeCondition(const QString& modeName, const QString& fieldEntry,
                                                    QString& editText)
{
    TFilterCondition c;
    QString primary, modifier;
    SplitMode(modeName, primary, modifier);
    if (primary == QLatin1String("OTHER"))
        return c;   // the owner builds its own condition

    editText = editText.trimmed();
    if (primary == QLatin1String("TRIO")) {
        primary = QStringLiteral("MULTI_S");
        modifier = QStringLiteral("STAY_CHR");
    }
    const QString f = fieldEntry;
    if (primary == QLatin1String("NOOP")) {
        editText.clear();
        c.Sql = f;
        return c;
    }
    if (editText.isEmpty())
        return c;
    QString t = ApplyModifier(modifier, editText);
    if (t.trimmed().isEmpty())
        return c;

    if (primary == QLatin1String("EQUAL")) {
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" = "), t);
    } else if (primary == QLatin1String("EQUAL_IN")) {
        t = ReduceBlanks(t);
        editText = t;
        const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList places;
        for (const QString& w : words) {
            const QString name = c.NextName();
            c.Names << name;
            c.Values << w;
            places << QLatin1Char(':') + name;
        }
        c.Sql = QStringLiteral(" and ") + f + QStringLiteral(" in (") + places.join(QStringLiteral(", ")) +
                QLatin1Char(')');
    } else if (primary == QLatin1String("STARTING")) {
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" like "), t + QLatin1Char('%'));
    } else if (primary == QLatin1String("LIKE")) {
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" like "),
                   QLatin1Char('%') + t + QLatin1Char('%'));
    } else if (primary == QLatin1String("LIKE_SPACED")) {
        t = ReduceBlanks(t);
        editText = t;
        QString pattern = t;
        pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
        c.AddBound(QStringLiteral(" and ") + f + QStringLiteral(" like "),
                   QLatin1Char('%') + pattern + QLatin1Char('%'));
    } else if (primary == QLatin1String("MULTI_S") || primary == QLatin1String("MULTI_L")) {
        editText = ReduceBlanks(editText);
        const QStringList words = editText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int n = f.count(QStringLiteral("<F"));
        const bool left = primary == QLatin1String("MULTI_L");
        for (int i = 1; i <= n; ++i) {
            QString word;
            if (i < n)
                word = words.value(i - 1);
            else if (i - 1 < words.size())
                word = words.mid(i - 1).join(QLatin1Char(' '));
            if (word.isEmpty())
                continue;
            const QString open = QStringLiteral("<F%1>").arg(i);
            const QString close = QStringLiteral("</F%1>").arg(i);
            const int a = f.indexOf(open);
            const int b = f.indexOf(close);
            if (a < 0 || b < 0 || b < a + open.size())
                continue;
            const QString expr = f.mid(a + open.size(), b - a - open.size());
            c.AddBound(QStringLiteral(" and ") + expr + QStringLiteral(" like "),
                       (left ? QStringLiteral("%") : QString()) + word + QLatin1Char('%'));
        }
    } else if (primary == QLatin1String("EMBED")) {
        const QString name = c.NextName();
        c.Sql = EmbedTemplate(f, name);
        c.Names << name;
        c.Values << editText;
    } else if (primary == QLatin1String("ADDRESS") || primary == QLatin1String("ADDRESS_HOME")) {
        editText = ReduceBlanks(editText).toUpper();
        QString pattern = editText;
        pattern.replace(QLatin1Char(' '), QLatin1Char('%'));
        c.AddBound(QStringLiteral(" and ") + AddressExpression(f, primary == QLatin1String("ADDRESS")) +
                       QStringLiteral(" like "),
                   QLatin1Char('%') + pattern + QLatin1Char('%'));
    }
    // An unknown mode builds nothing (the filter is removed).
    return c;
}

// ---------------------------------------------------------------------------
// Construction

TFrameFilterGrid::TFrameFilterGrid(QWidget* parent) : TFrameBase(parent)
{
    SetVersion(QStringLiteral("TFrameFilterGrid"), QStringLiteral("1.0.0.18"), true, QString(),
               QStringLiteral("19.11.2009\\10.08.2017"));
    setObjectName(QStringLiteral("FrameFilterGrid"));
    BuildWidgets();
    ResizeFrame();
}

TFrameFilterGrid::~TFrameFilterGrid() = default;

void TFrameFilterGrid::BuildWidgets()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PanelFilter = new QFrame(this);
    PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
    PanelFilter->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelFilter->setFixedHeight(LineHeight);
    auto* line = new QHBoxLayout(PanelFilter);
    line->setContentsMargins(3, 1, 2, 1);
    line->setSpacing(4);

    Label1 = new QLabel(QStringLiteral("Фильтр"), PanelFilter);
    Label1->setObjectName(QStringLiteral("Label1"));
    line->addWidget(Label1);

    CBFind = new QComboBox(PanelFilter);
    CBFind->setObjectName(QStringLiteral("CBFind"));
    CBFind->setEditable(false);
    CBFind->setMaxVisibleItems(12);
    CBFind->setMinimumWidth(180);
    CBFind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    line->addWidget(CBFind);

    Label2 = new QLabel(QStringLiteral("(F8)"), PanelFilter);
    Label2->setObjectName(QStringLiteral("Label2"));
    line->addWidget(Label2);

    EditFind = new QLineEdit(PanelFilter);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    QFont bold = EditFind->font();
    bold.setBold(true);
    EditFind->setFont(bold);
    line->addWidget(EditFind, 1);

    BBFind = new QPushButton(QStringLiteral("[F7]"), PanelFilter);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    BBFind->setFocusPolicy(Qt::NoFocus);
    BBFind->setAutoDefault(false);
    line->addWidget(BBFind);
    BBClear = new QPushButton(QStringLiteral("[F6]"), PanelFilter);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBClear->setFocusPolicy(Qt::NoFocus);
    BBClear->setAutoDefault(false);
    line->addWidget(BBClear);
    outer->addWidget(PanelFilter);

    PanelUseAdv = new QFrame(this);
    PanelUseAdv->setObjectName(QStringLiteral("PanelUseAdv"));
    PanelUseAdv->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelUseAdv->setFixedHeight(UseAdvHeight);
    PanelUseAdv->installEventFilter(this);
    auto* adv = new QHBoxLayout(PanelUseAdv);
    adv->setContentsMargins(4, 1, 4, 1);
    CBUseAdv = new QCheckBox(QStringLiteral("Использовать дополнительную фильтрацию"), PanelUseAdv);
    CBUseAdv->setObjectName(QStringLiteral("CBUseAdv"));
    adv->addWidget(CBUseAdv);
    adv->addStretch(1);
    PanelUseAdv->hide();
    outer->addWidget(PanelUseAdv);

    PanelFilterAdv = new QFrame(this);
    PanelFilterAdv->setObjectName(QStringLiteral("PanelFilterAdv"));
    FAdvLayout = new QVBoxLayout(PanelFilterAdv);
    FAdvLayout->setContentsMargins(0, 0, 0, 0);
    FAdvLayout->setSpacing(0);
    FAdvLayout->setAlignment(Qt::AlignTop);
    PanelFilterAdv->hide();
    outer->addWidget(PanelFilterAdv);

    ActRefreshFilter = new QAction(QStringLiteral("[F7]"), this);
    ActRefreshFilter->setObjectName(QStringLiteral("ActRefreshFilter"));
    connect(ActRefreshFilter, &QAction::triggered, this, [this] { BuildFilter(true); });
    ActClearFilter = new QAction(QStringLiteral("[F6]"), this);
    ActClearFilter->setObjectName(QStringLiteral("ActClearFilter"));
    connect(ActClearFilter, &QAction::triggered, this, [this] {
        EditFind->clear();
        ApplyWhere(TFilterCondition());
    });
    ActSelectFilter = new QAction(QStringLiteral("(F8)"), this);
    ActSelectFilter->setObjectName(QStringLiteral("ActSelectFilter"));
    connect(ActSelectFilter, &QAction::triggered, this, [this] { OpenFieldList(); });
    for (QAction* a : {ActRefreshFilter, ActClearFilter, ActSelectFilter}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    SetOwnShortcuts(true);
    connect(BBFind, &QPushButton::clicked, ActRefreshFilter, &QAction::trigger);
    connect(BBClear, &QPushButton::clicked, ActClearFilter, &QAction::trigger);

    // Upper-case input.
    connect(EditFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString up = text.toUpper();
        if (up != text) {
            const int pos = EditFind->cursorPosition();
            EditFind->setText(up);
            EditFind->setCursorPosition(pos);
        }
    });
    EditFind->installEventFilter(this);
    TKeyHook::Attach(EditFind, QStringLiteral("FilterKeys"), [this](QWidget*, QKeyEvent* e) { return EditKeyDown(e); });
    TKeyHook::Attach(CBFind, QStringLiteral("FilterKeys"), [this](QWidget*, QKeyEvent* e) { return ComboKeyDown(e); });
    TKeyHook::Attach(CBFind->view(), QStringLiteral("FilterKeys"), [this](QWidget*, QKeyEvent* e) {
        if (e->modifiers() & Qt::AltModifier)
            return false;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Enter in the open list takes the highlighted field.
            const QModelIndex idx = CBFind->view()->currentIndex();
            if (idx.isValid() && idx.row() != CBFind->currentIndex()) {
                FSettingItems = true;
                CBFind->setCurrentIndex(idx.row());
                FSettingItems = false;
                FLastFieldIndex = idx.row();
            }
            OpenFieldList();
            return true;
        }
        return false;
    });
    connect(CBFind, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FSettingItems)
            FieldChosen(index);
    });
    connect(CBUseAdv, &QCheckBox::toggled, this, [this](bool on) { UseAdvToggled(on); });
    setFocusProxy(EditFind);
}

void TFrameFilterGrid::SetOwnShortcuts(bool on)
{
    ActRefreshFilter->setShortcut(on ? QKeySequence(Qt::Key_F7) : QKeySequence());
    ActClearFilter->setShortcut(on ? QKeySequence(Qt::Key_F6) : QKeySequence());
    ActSelectFilter->setShortcut(on ? QKeySequence(Qt::Key_F8) : QKeySequence());
}

// ---------------------------------------------------------------------------
// Lists

void TFrameFilterGrid::SetCaptions(const QStringList& captions)
{
    FCaptions = captions;
    FSettingItems = true;
    CBFind->clear();
    CBFind->addItems(captions);
    if (!captions.isEmpty())
        CBFind->setCurrentIndex(0);
    FSettingItems = false;
    FLastFieldIndex = CBFind->currentIndex();
}

void TFrameFilterGrid::SetFieldEntries(const QStringList& entries)
{
    if (!entries.isEmpty())
        FFieldEntries = entries;
}

void TFrameFilterGrid::SetModes(const QStringList& modes)
{
    if (!modes.isEmpty())
        FModes = modes;
}

int TFrameFilterGrid::FieldIndex() const
{
    return CBFind->currentIndex();
}

void TFrameFilterGrid::SetFieldIndex(int index)
{
    FSettingItems = true;
    CBFind->setCurrentIndex(index);
    FSettingItems = false;
    FLastFieldIndex = CBFind->currentIndex();
}

QString TFrameFilterGrid::SearchText() const
{
    return EditFind->text();
}

void TFrameFilterGrid::SetSearchText(const QString& text)
{
    EditFind->setText(text.toUpper());
}

QString TFrameFilterGrid::CurrentMode() const
{
    if (FModes.isEmpty())
        return QString();
    int i = CBFind->currentIndex();
    if (i < 0 || i >= FModes.size())
        i = 0;
    QString primary, modifier;
    SplitMode(FModes.at(i), primary, modifier);
    return primary;
}

// ---------------------------------------------------------------------------
// Building and applying

TFilterCondition TFrameFilterGrid::BuildFilter(bool apply)
{
    if (FModes.isEmpty()) {
        if (apply)
            ApplyWhere(TFilterCondition());
        return TFilterCondition();
    }
    int i = CBFind->currentIndex();
    if (i < 0 || i >= FModes.size())
        i = 0;
    QString primary, modifier;
    SplitMode(FModes.at(i), primary, modifier);
    if (primary == QLatin1String("OTHER"))
        return TFilterCondition();
    QString text = EditFind->text();
    const TFilterCondition c = ComposeCondition(FModes.at(i), FFieldEntries.value(i), text);
    if (text != EditFind->text())
        EditFind->setText(text);
    if (apply)
        ApplyWhere(c);
    return c;
}

void TFrameFilterGrid::ApplyWhere(const QString& condition)
{
    TFilterCondition c;
    c.Sql = condition;
    ApplyWhere(c);
}

void TFrameFilterGrid::ApplyWhere(const TFilterCondition& condition)
{
    bool ok = true;
    if (FGrid && condition.IsEmpty()) {
        // Without a condition a failure is the query's own: the grid frame
        // reports it as usual.
        FGrid->SetFilterCondition(QString(), {}, {});
        ok = FGrid->LastError().isEmpty();
    } else if (FGrid) {
        const bool show = FGrid->ShowErrors;
        FGrid->ShowErrors = false;
        FGrid->SetFilterCondition(condition.Sql, condition.Values, condition.Names);
        const QString error = FGrid->TakeLastError();
        FGrid->ShowErrors = show;
        if (!error.isEmpty()) {
            ok = false;
            TClassCFDialog::ShowError(FailureText());
            EditFind->clear();
            FGrid->SetFilterCondition(QString(), {}, {});
        }
    }
    if (FHasPending) {
        FHasPending = false;
        EditFind->setText(FPendingText.toUpper());
        EditFind->setCursorPosition(EditFind->text().size());
        EditFind->setFocus(Qt::OtherFocusReason);
        FPendingText.clear();
    }
    emit FilterApplied(ok);
}

void TFrameFilterGrid::Clear()
{
    EditFind->clear();
    if (FGrid)
        FGrid->SetFilterCondition(QString(), {}, {});
}

// ---------------------------------------------------------------------------
// The field list and the keys

void TFrameFilterGrid::OpenFieldList()
{
    if (TKeys::ComboListOpen(CBFind)) {
        CBFind->hidePopup();
        EditFind->clear();
        EditFind->setFocus(Qt::OtherFocusReason);
        if (RunOnFieldChange)
            BuildFilter(true);
        return;
    }
    if (CBFind->count() < 2) {
        EditFind->setFocus(Qt::OtherFocusReason);
        return;
    }
    CBFind->setFocus(Qt::OtherFocusReason);
    CBFind->showPopup();
}

void TFrameFilterGrid::FieldChosen(int index)
{
    if (index == FLastFieldIndex)
        return;
    FLastFieldIndex = index;
    if (TKeys::ComboListOpen(CBFind))
        return;   // taken when the list closes (OpenFieldList)
    EditFind->clear();
    EditFind->setFocus(Qt::OtherFocusReason);
    if (RunOnFieldChange)
        BuildFilter(true);
}

void TFrameFilterGrid::FocusGrid()
{
    if (FGrid && FGrid->FrameGrid)
        FGrid->FrameGrid->setFocus(Qt::OtherFocusReason);
}

bool TFrameFilterGrid::EditKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ActRefreshFilter->trigger();
        if (FGrid && FGrid->HasData() && !EditFind->text().isEmpty())
            FocusGrid();
        return true;
    case Qt::Key_Up: TKeys::MoveFocus(EditFind, false); return true;
    case Qt::Key_Down: FocusGrid(); return true;
    default: return false;
    }
}

bool TFrameFilterGrid::ComboKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & Qt::AltModifier)
        return false;
    const bool open = TKeys::ComboListOpen(CBFind);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OpenFieldList(); return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (open)
            return false;
        FocusGrid();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (open)
            return false;
        TKeys::MoveFocus(CBFind, true);
        return true;
    default: return false;
    }
}

void TFrameFilterGrid::SetFindBold(bool bold)
{
    QFont f = BBFind->font();
    f.setBold(bold);
    BBFind->setFont(f);
}

bool TFrameFilterGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFind) {
        if (event->type() == QEvent::FocusIn)
            SetFindBold(true);
        else if (event->type() == QEvent::FocusOut)
            SetFindBold(false);
    } else if (watched == PanelUseAdv && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && CBUseAdv->isVisible())
            CBUseAdv->toggle();
        return true;
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Advanced filtering

void TFrameFilterGrid::SetAdvancedAvailable(bool flag)
{
    FAdvancedAvailable = flag;
    PanelUseAdv->setVisible(flag && FAdvancedCheckBox);
    PanelFilterAdv->hide();
    CBUseAdv->blockSignals(true);
    CBUseAdv->setChecked(false);
    CBUseAdv->blockSignals(false);
    PanelUseAdv->setFrameShadow(QFrame::Raised);
    if (flag && !FAdvancedCheckBox)
        PanelFilterAdv->show();
    ResizeFrame();
}

void TFrameFilterGrid::SetAdvancedCheckBox(bool flag)
{
    if (!FAdvancedAvailable)
        return;
    FAdvancedCheckBox = flag;
    CBUseAdv->setVisible(flag);
    PanelUseAdv->setVisible(flag);
    if (!flag)
        PanelFilterAdv->show();
    else
        PanelFilterAdv->setVisible(CBUseAdv->isChecked());
    ResizeFrame();
}

void TFrameFilterGrid::SetAdvancedPanel(QWidget* panel)
{
    if (FAdvancedPanel && FAdvancedPanel != panel)
        FAdvLayout->removeWidget(FAdvancedPanel);
    FAdvancedPanel = panel;
    if (panel) {
        panel->setParent(PanelFilterAdv);
        FAdvLayout->addWidget(panel, 0, Qt::AlignTop);
        int h = panel->height() > 0 ? panel->height() : panel->sizeHint().height();
        // The strip's own bevel, when it has one, takes a pixel on each side.
        if (PanelFilterAdv->frameShape() != QFrame::NoFrame && PanelFilterAdv->frameShadow() != QFrame::Plain)
            h += 2;
        PanelFilterAdv->setFixedHeight(h);
        panel->show();
    }
    SetAdvancedAvailable(true);
}

void TFrameFilterGrid::UseAdvToggled(bool on)
{
    PanelFilterAdv->setVisible(on && FAdvancedAvailable);
    PanelUseAdv->setFrameShadow(on ? QFrame::Sunken : QFrame::Raised);
    ResizeFrame();
}

bool TFrameFilterGrid::AdvancedUsed() const
{
    return FAdvancedAvailable && (!FAdvancedCheckBox || CBUseAdv->isChecked());
}

int TFrameFilterGrid::FrameHeight() const
{
    int h = LineHeight;
    if (!PanelUseAdv->isHidden())
        h += UseAdvHeight;
    if (!PanelFilterAdv->isHidden())
        h += PanelFilterAdv->minimumHeight();
    return h;
}

void TFrameFilterGrid::ResizeFrame()
{
    setFixedHeight(FrameHeight());
}
