#pragma once
// Spreadsheet output (.xlsx through libxlsxwriter).
//
// TClassXLS is the report writer: sheets of cells kept in memory (values,
// formulas, formats), datasets written as blocks with format tags, saved as
// one workbook. TClassXLSGrid writes rows of a grid model: the titles of the
// columns chosen (a "|" in a title spreads it over several header rows), the
// rows chosen, grey centred header with an autofilter, Tahoma 8.
//
// Files are written to a temporary name beside the target and renamed into
// place, so a failure never leaves a half-written file and never destroys the
// previous one. Filling an existing template is TXlsxTemplate's business.
#include "ClassBaseUnit.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class TDataSet;
class TGridModel;

// Format flags of a written cell.
enum TXlsFormatFlag : unsigned {
    xfBold = 1,
    xfBorder = 2,
    xfCenter = 4, // horizontally and vertically
    xfWrap = 8,
    xfHeaderFill = 16, // the grey fill of grid titles
};

struct TXlsCell {
    enum TKind { kString, kNumber, kFormula, kDate, kDateTime, kBlank } Kind = kBlank;
    QString Text;
    double Number = 0;
    QVariant Value;
    unsigned Flags = 0;
};

// A rectangle of cells, 1-based like the spreadsheet's own addresses.
struct TXlsRange {
    int Sheet = -1;
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
    bool IsValid() const
    {
        return Sheet >= 0 && FirstRow > 0 && FirstCol > 0 && LastRow >= FirstRow && LastCol >= FirstCol;
    }
};

class TClassXLS : public TClassBaseOne {
public:
    TClassXLS();
    ~TClassXLS() override;

    // Sheets (a new writer has one sheet "Лист1", active).
    int AddSheet(const QString& name);
    int SheetCount() const { return FSheets.size(); }
    QString SheetName(int sheet) const;
    int SheetIndex(const QString& name) const; // -1 when none
    QStringList SheetNames() const;
    bool SetActiveSheet(int sheet);
    int ActiveSheet() const { return FActive; }
    // With keepOnly every sheet but the named one goes (false, and nothing
    // deleted, when no sheet has that name); otherwise the named sheet goes.
    bool DeleteSheets(const QString& sheetName, bool keepOnly);

    // Cells of the active sheet; rows and columns from 1. A text beginning
    // with "=" is a text here; formulas are set with SetFormula.
    void SetCell(int row, int col, const QVariant& value);
    void SetFormula(int row, int col, const QString& formula);
    void SetCellFlags(int row, int col, unsigned flags);
    TXlsCell Cell(int row, int col) const;
    TXlsRange GetRange(int firstRow, int firstCol, int lastRow, int lastCol) const;
    void SetColumnWidth(int col, double width); // in characters
    double ColumnWidth(int col) const; // 0 = default

    // Recalculation is the spreadsheet program's on opening; the flag is kept
    // for callers that switch it around bulk writing.
    void SetCalculation(bool on) { FCalculation = on; }
    bool Calculation() const { return FCalculation; }

    // Writes the dataset from (firstRow, firstCol) on the sheet (all rows,
    // the cursor back on the first): "[HEADER]" the field names first,
    // "[FORMULA]" texts beginning with "=" as formulas; then FormatRange with
    // the tags over the block. Rows written (data + header) or -1.
    int WriteDataset(int sheet, TDataSet* dataSet, const QString& tags, int firstRow, int firstCol);
    // Tags "[autowidth]", "[bold]", "[notrunclast]", "[noborders]",
    // "[aligncenter]", "[wraptext]" (blanks ignored, any case). 0 or -1.
    int FormatRange(int sheet, int firstRow, const QString& tags, int lastCol, int firstCol, int lastRow);
    // Column widths of the sheet fitted to the texts.
    void AutoFitColumns(int sheet);

    // Writes the workbook (temporary name, then renamed). false: Errors().
    bool SaveAs(const QString& fileName);
    // Asks the desktop to open the file in its spreadsheet program; false
    // for an empty name or a missing file. Nothing is started under the
    // offscreen platform or when SetOpenExportedFiles(false).
    static bool OpenInSpreadsheet(const QString& fileName);
    // Whether written files are opened in the spreadsheet program; never
    // under the offscreen platform.
    static void SetOpenExportedFiles(bool on);
    static bool OpenExportedFiles();

    // The font of every cell.
    QString FontName = QStringLiteral("Tahoma");
    double FontSize = 8;
    // The worksheet autofilter over a range; merged cells.
    void SetAutoFilter(int sheet, int firstRow, int firstCol, int lastRow, int lastCol);
    void MergeCells(int sheet, int firstRow, int firstCol, int lastRow, int lastCol);
    // A defined name of the workbook ("=Лист1!$B$2").
    void DefineName(const QString& name, const QString& formula);

    static QString NormalizeTags(const QString& tags);

private:
    struct TSheet {
        QString Name;
        QMap<qint64, TXlsCell> Cells; // key: row << 20 | col
        QMap<int, double> Widths;
        QList<TXlsRange> Merges;
        TXlsRange AutoFilter;
    };
    static qint64 Key(int row, int col) { return (qint64(row) << 20) | qint64(col); }
    TSheet* Sheet(int sheet);
    const TSheet* Sheet(int sheet) const;

    QList<TSheet> FSheets;
    QList<QPair<QString, QString>> FNames;
    int FActive = 0;
    bool FCalculation = true;
};

class TClassXLSGrid {
public:
    enum TResult { erOk = 0, erFailed = 1, erInUse = 2 };
    // Writes the given rows (rows of the model, in the order given) with the
    // given columns (in the order given: the visible columns in their
    // visual order).
    int ExportGrid(const TGridModel* model, const QList<int>& rows, const QList<int>& columns, const QString& fileName);
    QString LastError() const { return FLastError; }

private:
    QString FLastError;
};

// Writes a workbook to a temporary name beside fileName and renames it into
// place; erInUse when the old file cannot be replaced.
int XlsReplaceFile(const QString& temporary, const QString& fileName, QString* error);
