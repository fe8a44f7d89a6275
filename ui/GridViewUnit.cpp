/*
 * Draws the data grid and turns keys, clicks, scrolling and focus changes into signals. The table
 * leaves the marked rows untouched, and the delegate and row indicator paint from its current
 * index and selection. The titles reserve a strip at their lower edge, and the filter row lays its
 * cells out there using the height held by the header. Opening a filter list and searching from
 * the find dialog both emit a signal and read the answer on return, so their handlers must be
 * connected directly and reply before they finish.
 */
#include "GridViewUnit.h"

#include "FrameBaseUnit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

namespace {
// The indicator column: a triangle on the current row, a dot on marked rows.
class TGridIndicator : public QHeaderView {
public:
    // Rows keep a fixed height and the column ignores clicks, so it serves as a display only.
    // FView is asked for its state at paint time and nothing is cached here.
    explicit TGridIndicator(QTableView* view) : QHeaderView(Qt::Vertical, view), FView(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }
    // The width stays at 14 pixels whatever the row count, as no row numbers are drawn.
    QSize sizeHint() const override { return QSize(14, QHeaderView::sizeHint().height()); }

protected:
    // Draws the section background without its label, then one sign at most.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(32, 32, 32));
        const QPoint c = rect.center();
        // The current row is tested first, so a row that is both current and marked shows the
        // triangle and not the dot. With the centre at (7, 10) the corners are (4, 6), (4, 14) and
        // (10, 10), pointing right.
        if (FView->currentIndex().isValid() && FView->currentIndex().row() == logicalIndex) {
            QPolygon tri;
            tri << QPoint(c.x() - 3, c.y() - 4) << QPoint(c.x() - 3, c.y() + 4) << QPoint(c.x() + 3, c.y());
            painter->drawPolygon(tri);
        } else if (FView->selectionModel() && FView->selectionModel()->isRowSelected(logicalIndex, QModelIndex())) {
            painter->drawEllipse(c, 2, 2);
        }
        painter->restore();
    }

private:
    QTableView* FView;
};

// The focused cell is drawn in the selection colours, whatever the row colours.
class TGridDelegate : public QStyledItemDelegate {
public:
    TGridDelegate(QTableView* view) : QStyledItemDelegate(view), FView(view) {}

protected:
    // Works on the option after the base class has filled it, otherwise the base class would
    // overwrite these colours. An invalid current index matches no painted cell, so nothing is
    // highlighted then.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index == FView->currentIndex()) {
            const bool focus = FView->hasFocus();
            option->backgroundBrush =
                option->palette.brush(focus ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
            // The current cell need not be marked, and an unmarked cell takes its text colour from
            // the Text role, so that role is replaced to stay readable on the highlight.
            option->palette.setBrush(
                QPalette::Text,
                option->palette.brush(focus ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
            // Without the focus flag the style adds no focus frame on top of the highlight.
            option->state &= ~QStyle::State_HasFocus;
        }
    }

private:
    QTableView* FView;
};

} // namespace

// ---------------------------------------------------------------------------
// TGridHeader

TGridHeader::TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsMovable(false);
}

// The list is indexed by logical column. A column past its end reads as a default mark, that is,
// unmarked, so a short or empty list is allowed.
void TGridHeader::SetMarks(const QVector<TMark>& marks, bool numbered)
{
    FMarks = marks;
    FNumbered = numbered;
    viewport()->update();
}

// The new height is stored before the layout is asked for, because sizeHint() reads it. The view's
// updateGeometries is protected, hence the call by name, and it runs directly, so the header has
// been laid out before the repaint is requested.
void TGridHeader::SetFilterHeight(int height)
{
    if (FFilterHeight == height)
        return;
    FFilterHeight = height;
    updateGeometry();
    // The view lays its titles out again from the new size hint.
    if (auto* view = qobject_cast<QTableView*>(parentWidget()))
        QMetaObject::invokeMethod(view, "updateGeometries", Qt::DirectConnection);
    viewport()->update();
}

// Titles of 20 pixels with a filter strip of 22 ask for 42. With the filter hidden the strip is 0
// and the usual height remains.
QSize TGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + FFilterHeight);
    return s;
}

// paintSection() leaves the strip unpainted, so it is filled here across the whole width,
// including the space right of the last column.
void TGridHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (FFilterHeight > 0) {
        QPainter p(viewport());
        p.fillRect(QRect(0, height() - FFilterHeight, viewport()->width(), FFilterHeight),
                   palette().color(QPalette::Window));
    }
}

void TGridHeader::paintSection(QPainter* painter, const QRect& full, int logicalIndex) const
{
    // The title gets what is left above the strip: a section 42 high with a strip of 22 is drawn
    // 20 high. If nothing is left, the section is skipped.
    const QRect rect = full.adjusted(0, 0, 0, -FFilterHeight);
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.textAlignment = Qt::AlignCenter;
    opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const TMark m = FMarks.value(logicalIndex);
    const int mark = m.Order;
    const bool desc = m.Desc;
    opt.sortIndicator = QStyleOptionHeader::None; // our own arrow below, the same in every style
    // The position tells the style which edges to draw. It follows the visual order, and hidden
    // sections still count.
    const int n = count();
    if (n == 1)
        opt.position = QStyleOptionHeader::OnlyOneSection;
    else if (visualIndex(logicalIndex) == 0)
        opt.position = QStyleOptionHeader::Beginning;
    else if (visualIndex(logicalIndex) == n - 1)
        opt.position = QStyleOptionHeader::End;
    else
        opt.position = QStyleOptionHeader::Middle;
    // The painter goes on to the next section, so the pen, brush and font set below must be
    // undone.
    painter->save();
    // Section and label drawn apart: the whole-header element of some styles
    // leaves nothing drawn after it visible.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
    // An order of 0 means the column is not sorted. For a title ending at x 99 with its centre at
    // y 10, the arrow is centred on x 91 and spans 87 to 95. Descending has its base at y 8 and
    // tip at 14, ascending its base at 13 and tip at 7.
    if (mark > 0) {
        const int s = 4;
        const int x = rect.right() - 8;
        const int y = rect.center().y();
        QPolygon tri;
        if (desc)
            tri << QPoint(x - s, y - s / 2) << QPoint(x + s, y - s / 2) << QPoint(x, y + s / 2 + 2);
        else
            tri << QPoint(x - s, y + s / 2 + 1) << QPoint(x + s, y + s / 2 + 1) << QPoint(x, y - s / 2 - 1);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(48, 48, 48));
        painter->drawPolygon(tri);
        if (FNumbered) {
            QFont f = painter->font();
            // A 9 point font becomes 6.75. The floor of 5 also covers a font sized in pixels,
            // whose point size reads as -1.
            f.setPointSizeF(qMax(5.0, f.pointSizeF() * 0.75));
            painter->setFont(f);
            painter->setPen(QColor(48, 48, 48));
            // The number is right-aligned in a box that ends just before the arrow: with the arrow
            // centred on 91 it covers 73 to 84.
            painter->drawText(QRect(x - 18, rect.top(), 12, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                              QString::number(mark));
        }
    }
    painter->restore();
}
// ---------------------------------------------------------------------------
// TGridView

TGridView::TGridView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("FrameGrid"));
    // The own headers are set first, since the calls on horizontalHeader() and verticalHeader()
    // below must reach them and not the default ones.
    setHorizontalHeader(new TGridHeader(this));
    setVerticalHeader(new TGridIndicator(this));
    setItemDelegate(new TGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets several rows be selected at once. The mouse and keys still change nothing, because
    // selectionCommand() answers NoUpdate.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    // Tab leaves the grid instead of moving from cell to cell.
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // Row height follows the font: 16 pixels of text give rows of 20. The same value is the
    // minimum.
    const int h = fontMetrics().height() + 4;
    verticalHeader()->setDefaultSectionSize(h);
    verticalHeader()->setMinimumSectionSize(h);
    QPalette p = palette();
    p.setColor(QPalette::Base, TFrameBase::InfoColor());
    setPalette(p);
}

// The base class asks this before it changes the selection on a click or key. With NoUpdate the
// current cell still moves while the marks stay.
QItemSelectionModel::SelectionFlags TGridView::selectionCommand(const QModelIndex&, const QEvent*) const
{
    // The marks are changed by the frame alone (Space, Ctrl+click, actions).
    return QItemSelectionModel::NoUpdate;
}

// The keys handled here are accepted and never reach the base class, and the rest go to it.
void TGridView::keyPressEvent(QKeyEvent* event)
{
    // Shift+Space counts as Space, while Ctrl or Alt leaves the key to the base class. Row 0 is
    // sent even when the table is empty, so a handler can receive a row that does not exist.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit SpacePressed(currentIndex().isValid() ? currentIndex().row() : 0);
        event->accept(); // never to the incremental search
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is accepted even without a current row, so it does not travel on to a parent
        // widget.
        if (currentIndex().isValid())
            emit RowActivated(currentIndex().row());
        event->accept();
        return;
    }
    // Taken before the base class, which would copy just the current cell on this key.
    if (event->matches(QKeySequence::Copy)) {
        emit CopyRequested();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        emit SelectAllRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TGridView::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first, so the clicked cell is already current when RowClicked is
    // handled.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    emit RowClicked(idx.isValid() ? idx.row() : -1, event->modifiers() & Qt::ControlModifier);
}

void TGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The row under the pointer is taken even when the result was re-run
    // between the two clicks (the press of the first one then points nowhere).
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && idx.isValid()) {
        // Moves the current cell without touching the marks. The base class is not called on this
        // path, so its own doubleClicked signal is not sent.
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        event->accept();
        emit RowActivated(idx.row());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TGridView::mouseMoveEvent(QMouseEvent* event)
{
    // No rubber-band marking by dragging.
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TGridView::resizeEvent(QResizeEvent* event)
{
    // Emitted after the base class has laid out the headers, so listeners read the new sizes.
    QTableView::resizeEvent(event);
    emit Resized();
}

void TGridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Vertical scrolling does not move the columns, so it is not reported.
    if (dx != 0)
        emit ScrolledHorizontally();
}

void TGridView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit FocusChanged(true);
    // The delegate picks active or inactive colours by focus, so the current cell must be painted
    // again on every change.
    viewport()->update();
}

void TGridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    emit FocusChanged(false);
    viewport()->update();
}

// ---------------------------------------------------------------------------
// The autofilter row

TGridFilterCell::TGridFilterCell(TGridFilterRow* row, int column, QWidget* parent)
    : QComboBox(parent), FRow(row), FColumn(column)
{
    // The line edit exists only once the box is editable, so this comes before the connection to
    // it. Typed text is not added to the list, and Tab skips the cell.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("FilterCell%1").arg(column));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    setFont(f);
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { FRow->Apply(); });
    connect(this, &QComboBox::activated, this, [this] { FRow->Apply(); });
}

void TGridFilterCell::showPopup()
{
    // The value list is read when it is opened.
    const QString text = currentText();
    // clear() and the refill would otherwise signal changes the user did not make. They also lose
    // the typed text, so it is saved before and put back after.
    blockSignals(true);
    clear();
    // The blank first item lets the user empty the filter of this column from the list.
    addItem(QString());
    addItems(FRow->AskValues(FColumn));
    setEditText(text);
    blockSignals(false);
    QComboBox::showPopup();
}

TGridFilterRow::TGridFilterRow(TGridHeader* header) : QWidget(header), FHeader(header)
{
    setObjectName(QStringLiteral("AutoFilterRow"));
    hide();
}

int TGridFilterRow::RowHeight() const
{
    // Measures a throwaway box, so the height is known before any cell exists. Its font scale of
    // 0.9 must match the one in the TGridFilterCell constructor.
    QComboBox probe;
    QFont f = probe.font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    probe.setFont(f);
    probe.setEditable(true);
    return probe.sizeHint().height();
}

// Clearing first means that an unanswered request gives an empty list and not the values of
// another column. The answer is moved out, so none stays behind.
QStringList TGridFilterRow::AskValues(int column)
{
    FValues.clear();
    emit ValuesWanted(column);
    return std::exchange(FValues, QStringList());
}

// Texts follow their field and not their position, ignoring case. With "ab" typed under Name in
// (Name, Code), a rebuild to (CODE, NAME) puts "ab" in the second cell. The text of a field that
// is gone is dropped.
void TGridFilterRow::Rebuild(const QStringList& fields)
{
    QHash<QString, QString> texts;
    // The old texts are read while FFields still describes the old cells, so this must stay before
    // the deletion.
    for (TGridFilterCell* c : FCells) {
        const QString field = FFields.value(c->Column());
        if (!field.isEmpty() && !c->currentText().isEmpty())
            texts.insert(field.toUpper(), c->currentText());
    }
    qDeleteAll(FCells);
    FCells.clear();
    FFields = fields;
    for (int i = 0; i < fields.size(); ++i) {
        auto* cell = new TGridFilterCell(this, i, this);
        cell->setEditText(texts.value(fields.at(i).toUpper()));
        FCells.append(cell);
        cell->show();
    }
    Relayout();
}

// Needed after any change of column width, visibility, scrolling or strip height, as the cells do
// not follow the header by themselves.
void TGridFilterRow::Relayout()
{
    const int h = FHeader->FilterHeight();
    // Takes the bottom strip of the header: height 42 and strip 22 put the row at y 20.
    setGeometry(0, FHeader->height() - h, FHeader->width(), h);
    for (TGridFilterCell* c : FCells) {
        const int col = c->Column();
        if (col >= FHeader->count() || FHeader->isSectionHidden(col)) {
            c->hide();
            continue;
        }
        // The position already includes scrolling: a column starting at 300 in a header scrolled
        // by 120 is placed at 180.
        c->setGeometry(FHeader->sectionViewportPosition(col), 0, FHeader->sectionSize(col), h);
        c->show();
    }
}

// Setting a text does not emit Applied, so the caller must run the filter itself. The same holds
// for SetText().
void TGridFilterRow::ClearTexts()
{
    for (TGridFilterCell* c : FCells)
        c->setEditText(QString());
}

void TGridFilterRow::SetText(int column, const QString& text)
{
    if (column >= 0 && column < FCells.size())
        FCells[column]->setEditText(text);
}

// A column without a cell reads as an empty text, just as SetText() ignores it.
QString TGridFilterRow::Text(int column) const
{
    return column >= 0 && column < FCells.size() ? FCells[column]->currentText() : QString();
}

// ---------------------------------------------------------------------------
// The find dialog

TGridFindDialog::TGridFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("Поиск в найденном"));
    // The grid stays usable while the dialog is open.
    setModal(false);
    auto* main = new QVBoxLayout(this);
    auto* l1 = new QHBoxLayout;
    l1->addWidget(new QLabel(QStringLiteral("Текст:"), this));
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditFindText"));
    l1->addWidget(EditText, 1);
    main->addLayout(l1);
    auto* l2 = new QHBoxLayout;
    l2->addWidget(new QLabel(QStringLiteral("Столбец:"), this));
    ComboColumn = new QComboBox(this);
    ComboColumn->setObjectName(QStringLiteral("ComboFindColumn"));
    l2->addWidget(ComboColumn, 1);
    main->addLayout(l2);
    LabelResult = new QLabel(this);
    main->addWidget(LabelResult);
    auto* l3 = new QHBoxLayout;
    auto* next = new QPushButton(QStringLiteral("Найти далее"), this);
    next->setObjectName(QStringLiteral("BBFindNext"));
    next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BBClose"));
    l3->addStretch(1);
    l3->addWidget(next);
    l3->addWidget(close);
    main->addLayout(l3);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(EditText, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// Item 0 stands for all columns, so column c is item c + 1. An earlier choice of a single column
// is kept while its number still fits, otherwise the current column is taken: with 3 titles, an
// earlier item 5 and cur 1, item 2 is selected. Without a current column it is item 0.
void TGridFindDialog::Prepare(const QStringList& titles, int cur)
{
    // Read before clear(), which resets the index.
    const int previous = ComboColumn->currentIndex();
    ComboColumn->clear();
    ComboColumn->addItem(QStringLiteral("Все столбцы"));
    for (const QString& t : titles)
        ComboColumn->addItem(QString(t).replace(QLatin1Char('|'), QLatin1Char(' ')));
    ComboColumn->setCurrentIndex(previous > 0 && previous <= titles.size() ? previous : (cur >= 0 ? cur + 1 : 0));
    LabelResult->clear();
    EditText->setFocus();
    EditText->selectAll();
}

// The flag is reset first, so a request nobody answers counts as not found. The item number less
// one gives the column, and "all columns" becomes -1.
bool TGridFindDialog::FindNext()
{
    FFound = false;
    emit FindRequested(EditText->text(), ComboColumn->currentIndex() - 1);
    return FFound;
}

void TGridFindDialog::ShowResult(bool found)
{
    FFound = found;
    LabelResult->setText(found ? QString() : QStringLiteral("Текст не найден."));
}
