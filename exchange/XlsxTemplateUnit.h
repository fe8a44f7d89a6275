#pragma once
// Filling a report template: an .xlsx workbook of our own (Templates/) whose
// cells hold markers. The workbook is a zip of XML parts; the sheet XML is
// edited in place (libarchive for the zip, libxml2 for the XML), so every
// style, width, merge and print setting of the template is kept.
//
// Markers are written in cell texts in braces:
//   "{name}"          a value set by SetValue (a whole-cell marker given a
//                     number becomes a number; otherwise the text is replaced
//                     inside the cell's text);
//   "{prefix.field}"  a field of a row band: the template row holding such
//                     markers is copied once per record by FillRows, and the
//                     rows below move down.
// Names are matched without regard to case. A cell can also be addressed by a
// defined name of the workbook or by its reference ("B3").
//
// When rows move, the references of formulas, merged cells, defined names,
// the autofilter and validations move with them; a range ending on the band
// row grows over its copies (a total "SUM(C5:C5)" under the band covers every
// record). Formulas inside the band refer to their own row in each copy.
// Shared formulas (a filled-down formula kept once) are not rewritten:
// templates write their formulas cell by cell.
#include "ClassBaseUnit.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class TDataSet;

class TXlsxTemplate : public TClassBaseOne {
public:
    TXlsxTemplate();
    ~TXlsxTemplate() override;

    // Reads the workbook; false with the reason in Errors().
    bool Load(const QString& fileName);
    bool IsLoaded() const { return FLoaded; }
    QStringList SheetNames() const;
    // The sheet edited by the calls below (the first one after Load).
    bool SelectSheet(const QString& name);
    bool SelectSheet(int index);
    // With keepOnly every sheet but the named one goes; otherwise the named
    // sheet goes. False (nothing deleted) when no sheet has that name or the
    // last sheet would go. The first sheet left is selected.
    bool DeleteSheets(const QString& sheetName, bool keepOnly);

    // Replaces "{name}" in every cell of the sheet; cells changed.
    int SetValue(const QString& name, const QVariant& value);
    // A cell by reference ("B3") or by a defined name of the workbook.
    bool SetCell(const QString& refOrName, const QVariant& value);
    QString CellText(const QString& ref) const;
    // Copies the band row of "{prefix.…}" markers once per record (all rows
    // of the dataset), filling the fields; no records remove the band. Rows
    // written, or -1 when the sheet has no such band.
    int FillRows(const QString& prefix, TDataSet* dataSet);
    int FillRows(const QString& prefix, const QStringList& fields, const QList<QVariantList>& rows);
    // The first row holding a "{prefix.…}" marker (the band FillRows
    // copies), 0 when none.
    int MarkerRow(const QString& prefix) const;
    // The width of a column in characters as the sheet gives it (0: none given).
    double ColumnWidth(int col) const;
    // A fixed height of a row in points.
    bool SetRowHeight(int row, double points);
    // Markers still left in the sheet ("{…}"), e.g. to blank them.
    QStringList Markers() const;
    // Removes every marker still left (after filling).
    int ClearMarkers();

    // Writes the filled workbook (temporary name, then renamed into place).
    bool SaveAs(const QString& fileName);

    // Zip entries larger than this are refused on reading.
    static constexpr qint64 MaxPartSize = qint64(256) * 1024 * 1024;

    struct TImpl;

private:
    std::unique_ptr<TImpl> D;
    bool FLoaded = false;
};
