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
class TFrameEhGrid4DS;
class TGridFilterRow;

// The grid widget of the frame (object name "FrameGrid"). Marks are changed
// by the frame alone: Space toggles the current row and moves on, Ctrl+click
// toggles a row, a plain click empties the marks.
class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(TFrameEhGrid4DS* frame, QWidget* parent = nullptr);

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

private:
    TFrameEhGrid4DS* FFrame;
};

// The titles: centred, clickable, an arrow per sort mark (with its order when
// several columns are marked); the autofilter row lives in their lower part.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    TGridHeader(TFrameEhGrid4DS* frame, QWidget* parent);
    // The height given to the filter row (0: hidden).
    void SetFilterHeight(int height);
    int FilterHeight() const { return FFilterHeight; }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    TFrameEhGrid4DS* FFrame;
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
    TGridFilterRow(TFrameEhGrid4DS* frame, TGridHeader* header);
    // Makes one cell per column of the grid (texts kept by column field).
    void Rebuild();
    void Relayout();
    void ClearTexts();
    void SetText(int column, const QString& text);
    QString Text(int column) const;
    int RowHeight() const;
    TFrameEhGrid4DS* Frame() const { return FFrame; }
    void Apply();

private:
    TFrameEhGrid4DS* FFrame;
    TGridHeader* FHeader;
    QVector<TGridFilterCell*> FCells;
};

// "Поиск в найденном": a text searched in the current column or in all of
// them, from the row after the current one, wrapping to the first.
class TGridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TGridFindDialog(TFrameEhGrid4DS* frame);
    void Prepare();
    bool FindNext();

    QLineEdit* EditText = nullptr;
    QComboBox* ComboColumn = nullptr;
    QLabel* LabelResult = nullptr;

private:
    TFrameEhGrid4DS* FFrame;
};
