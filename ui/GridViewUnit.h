#pragma once
// The widgets of the data grid frame: the grid itself (a table view whose
// marked rows are the selection), its titles with multi-column sort marks
// and the autofilter row under them, and the find dialog.
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class TGridFilterRow;

// The grid widget of the frame (object name "FrameGrid"). It changes no
// marks itself: it tells what the user asked for and the frame decides.
class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);

signals:
    // Space on a row (the current one, or the first when none is current).
    void SpacePressed(int row);
    // Enter or a double click on a row.
    void RowActivated(int row);
    void CopyRequested();
    void SelectAllRequested();
    // A left click (row -1: outside the rows); ctrl when Ctrl was held.
    void RowClicked(int row, bool ctrl);
    void Resized();
    void ScrolledHorizontally();
    void FocusChanged(bool in);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The titles: centred, clickable, an arrow per sort mark (with its order when
// several columns are marked); the autofilter row lives in their lower part.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    // The sort mark of one column: its 1-based order (0 unmarked).
    struct TMark {
        int Order = 0;
        bool Desc = false;
    };
    explicit TGridHeader(QWidget* parent);
    // The marks by column; numbered: the order is written beside the arrow.
    void SetMarks(const QVector<TMark>& marks, bool numbered);
    TMark MarkOf(int column) const { return FMarks.value(column); }
    // The height given to the filter row (0: hidden).
    void SetFilterHeight(int height);
    int FilterHeight() const { return FFilterHeight; }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<TMark> FMarks;
    bool FNumbered = false;
    int FFilterHeight = 0;
};

// A cell of the filter row: an editable list of the column's values.
class TGridFilterCell : public QComboBox {
    Q_OBJECT
public:
    TGridFilterCell(TGridFilterRow* row, int column, QWidget* parent);
    void showPopup() override;
    int Column() const { return FColumn; }

private:
    TGridFilterRow* FRow;
    int FColumn;
};

// The autofilter row: one cell per column, placed under the titles and
// following their widths and the horizontal scrolling.
class TGridFilterRow : public QWidget {
    Q_OBJECT
public:
    explicit TGridFilterRow(TGridHeader* header);
    // Makes one cell per column field (texts kept by field).
    void Rebuild(const QStringList& fields);
    void Relayout();
    void ClearTexts();
    void SetText(int column, const QString& text);
    QString Text(int column) const;
    int RowHeight() const;
    // The value list of a cell, given while ValuesWanted is handled.
    void SetValues(const QStringList& values) { FValues = values; }
    // For the cells.
    QStringList AskValues(int column);
    void Apply() { emit Applied(); }

signals:
    // A cell's list opens: the handler gives its values through SetValues.
    void ValuesWanted(int column);
    // Enter in a cell, or a value taken from its list.
    void Applied();

private:
    TGridHeader* FHeader;
    QVector<TGridFilterCell*> FCells;
    QStringList FFields;
    QStringList FValues;
};

// "Поиск в найденном": a text searched in the current column or in all of
// them, from the row after the current one, wrapping to the first.
class TGridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TGridFindDialog(QWidget* parent);
    // The column titles and the current column (-1 none).
    void Prepare(const QStringList& titles, int currentColumn);
    // Asks for the next row; the handler answers through ShowResult.
    bool FindNext();
    void ShowResult(bool found);

    QLineEdit* EditText = nullptr;
    QComboBox* ComboColumn = nullptr;
    QLabel* LabelResult = nullptr;

signals:
    // column -1: every column.
    void FindRequested(const QString& text, int column);

private:
    bool FFound = false;
};
