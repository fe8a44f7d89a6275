/*
 * Builds a workbook in memory and writes it to an xlsx file in one go. Cells, flags, widths,
 * merges and filters are collected per sheet with rows and columns counted from 1, and nothing
 * reaches the disk before SaveAs, which turns them into library calls counted from 0. SaveAs
 * writes to a temporary file beside the target and lets XlsReplaceFile put it in place, so a
 * failed save leaves the old file as it was. WriteDataset fills a sheet from a data set, while
 * ExportGrid makes a whole book from a grid, merged headings included.
 */
#include "ClassXLSUnit.h"

#include "DataSetUnit.h"
#include "GridModelUnit.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The longest text a cell of the format holds.
constexpr int kMaxCellText = 32767;

// Makes a name the format accepts: forbidden characters become underscores ("A/B" gives "A_B"), a
// blank name becomes "Лист" with the sheet's number counted from 1, and the result is cut to the
// 31 characters a sheet name may have.
QString SafeSheetName(QString name, int index)
{
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (bad.contains(c))
            c = QLatin1Char('_');
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Лист%1").arg(index + 1);
    return name.left(31);
}

// A field of unknown type counts as text, so WriteDataset strips its carriage returns and may read
// it as a formula.
bool IsTextType(TFieldType t)
{
    return t == ftString || t == ftMemo || t == ftUnknown;
}

lxw_datetime ToLxw(const QDateTime& dt)
{
    lxw_datetime r{};
    r.year = dt.date().year();
    r.month = dt.date().month();
    r.day = dt.date().day();
    r.hour = dt.time().hour();
    r.min = dt.time().minute();
    // The library takes seconds as a fraction: 5 s and 250 ms become 5.25.
    r.sec = dt.time().second() + dt.time().msec() / 1000.0;
    return r;
}

// Column width in characters for a text written in an 8-point font.
double WidthFor(const QString& text, bool wrap)
{
    // The longest line decides, or with wrapping the longest word, since the rest can move to the
    // next line. A length of 20 gives 20 * 0.85 + 2 = 19; one character would give 2.85 and is
    // raised to 4, and 100 characters would give 87 and are held at 80.
    int longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (wrap)
            for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                longest = qMax(longest, int(word.size()));
        else
            longest = qMax(longest, int(line.size()));
    }
    return qBound(4.0, longest * 0.85 + 2.0, 80.0);
}
} // namespace

// ---------------------------------------------------------------------------
// TClassXLS

TClassXLS::TClassXLS()
{
    SetVersion(QStringLiteral("TClassXLS"), QStringLiteral("1.0.0.16"), true, QString(),
               QStringLiteral("13.10.2010\\21.02.2017"));
    // A new book has one sheet at once, so index 0 is valid without a call of AddSheet; ExportGrid
    // relies on this.
    AddSheet(QStringLiteral("Лист1"));
}

TClassXLS::~TClassXLS() = default;

// Returns the zero-based index that the methods with a sheet argument expect. Deleting a sheet
// shifts the indexes behind it.
int TClassXLS::AddSheet(const QString& name)
{
    TSheet s;
    s.Name = SafeSheetName(name, FSheets.size());
    FSheets.append(s);
    return FSheets.size() - 1;
}

QString TClassXLS::SheetName(int sheet) const
{
    const TSheet* s = Sheet(sheet);
    return s ? s->Name : QString();
}

// Compares without regard to case, as spreadsheets do for sheet names; -1 means not found.
int TClassXLS::SheetIndex(const QString& name) const
{
    for (int i = 0; i < FSheets.size(); ++i)
        if (FSheets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TClassXLS::SheetNames() const
{
    QStringList r;
    for (const TSheet& s : FSheets)
        r.append(s.Name);
    return r;
}

// Only stores the pair; whether the name is acceptable turns out in SaveAs, which fails on a bad
// one.
void TClassXLS::DefineName(const QString& name, const QString& formula)
{
    FNames.append({name, formula});
}

bool TClassXLS::SetActiveSheet(int sheet)
{
    if (!Sheet(sheet))
        return false;
    FActive = sheet;
    return true;
}

// With keepOnly the named sheet is the one that stays and all others go; without it the named
// sheet is removed. Returns false when the name is unknown.
bool TClassXLS::DeleteSheets(const QString& sheetName, bool keepOnly)
{
    const int idx = SheetIndex(sheetName);
    if (idx < 0)
        return false;
    if (keepOnly) {
        // A copy, not a reference: the list holding the sheet is replaced on the next line.
        const TSheet keep = FSheets.at(idx);
        FSheets = {keep};
        FActive = 0;
        return true;
    }
    if (FSheets.size() == 1)
        return false; // a workbook keeps at least one sheet
    FSheets.removeAt(idx);
    // Keeps the active index inside the shorter list: with three sheets and index 2 active, a
    // deletion leaves index 1 active.
    FActive = qBound(0, FActive, FSheets.size() - 1);
    return true;
}

// The range check the other methods build on: a wrong index gives null. The pointer leads into
// FSheets and must not be kept across adding or deleting sheets.
TClassXLS::TSheet* TClassXLS::Sheet(int sheet)
{
    return sheet >= 0 && sheet < FSheets.size() ? &FSheets[sheet] : nullptr;
}

const TClassXLS::TSheet* TClassXLS::Sheet(int sheet) const
{
    return sheet >= 0 && sheet < FSheets.size() ? &FSheets[sheet] : nullptr;
}

// Writes to the active sheet and picks the cell kind from the type of the value. Positions below 1
// are ignored. An existing cell keeps its flags, so formatting may come before or after the value.
void TClassXLS::SetCell(int row, int col, const QVariant& value)
{
    TSheet* s = Sheet(FActive);
    if (!s || row < 1 || col < 1)
        return;
    TXlsCell& c = s->Cells[Key(row, col)];
    c.Value = value;
    // Null values become blank cells, which SaveAs writes only if they carry flags.
    if (!value.isValid() || value.isNull()) {
        c.Kind = TXlsCell::kBlank;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        c.Kind = TXlsCell::kNumber;
        c.Number = value.toDouble();
        // The file gets Number; the text is kept so that AutoFitColumns can measure the column.
        c.Text = TGridModel::TextOf(value);
        break;
    case QMetaType::QDate:
        c.Kind = TXlsCell::kDate;
        c.Text = TGridModel::TextOf(value);
        break;
    case QMetaType::QDateTime:
        c.Kind = TXlsCell::kDateTime;
        c.Text = TGridModel::TextOf(value);
        break;
    // All other types, booleans among them, are stored as text and cut to the limit of a cell.
    default:
        c.Kind = TXlsCell::kString;
        c.Text = value.toString().left(kMaxCellText);
        break;
    }
}

void TClassXLS::SetFormula(int row, int col, const QString& formula)
{
    TSheet* s = Sheet(FActive);
    if (!s || row < 1 || col < 1)
        return;
    TXlsCell& c = s->Cells[Key(row, col)];
    c.Kind = TXlsCell::kFormula;
    c.Text = formula;
    c.Value = formula;
}

// Replaces the flags of the cell, whereas FormatRange adds to them. A cell that does not exist yet
// is created blank, so an empty position can still show a border.
void TClassXLS::SetCellFlags(int row, int col, unsigned flags)
{
    TSheet* s = Sheet(FActive);
    if (s && row > 0 && col > 0)
        s->Cells[Key(row, col)].Flags = flags;
}

// Reads from the active sheet; an unknown position gives a default cell and does not create one.
TXlsCell TClassXLS::Cell(int row, int col) const
{
    const TSheet* s = Sheet(FActive);
    return s ? s->Cells.value(Key(row, col)) : TXlsCell();
}

TXlsRange TClassXLS::GetRange(int firstRow, int firstCol, int lastRow, int lastCol) const
{
    TXlsRange r;
    r.Sheet = FActive;
    r.FirstRow = firstRow;
    r.FirstCol = firstCol;
    r.LastRow = lastRow;
    r.LastCol = lastCol;
    return r;
}

void TClassXLS::SetColumnWidth(int col, double width)
{
    if (TSheet* s = Sheet(FActive); s && col > 0)
        s->Widths[col] = width;
}

// 0 means that no width was set; SaveAs then uses the library's default width.
double TClassXLS::ColumnWidth(int col) const
{
    const TSheet* s = Sheet(FActive);
    return s ? s->Widths.value(col, 0) : 0;
}

void TClassXLS::SetAutoFilter(int sheet, int firstRow, int firstCol, int lastRow, int lastCol)
{
    if (TSheet* s = Sheet(sheet)) {
        s->AutoFilter.Sheet = sheet;
        s->AutoFilter.FirstRow = firstRow;
        s->AutoFilter.FirstCol = firstCol;
        s->AutoFilter.LastRow = lastRow;
        s->AutoFilter.LastCol = lastCol;
    }
}

void TClassXLS::MergeCells(int sheet, int firstRow, int firstCol, int lastRow, int lastCol)
{
    TSheet* s = Sheet(sheet);
    // A single cell is not a merge, and the library refuses such a range.
    if (!s || (firstRow == lastRow && firstCol == lastCol))
        return;
    TXlsRange r;
    r.Sheet = sheet;
    r.FirstRow = firstRow;
    r.FirstCol = firstCol;
    r.LastRow = lastRow;
    r.LastCol = lastCol;
    if (r.IsValid())
        s->Merges.append(r);
}

// Tags are compared without spaces and case: "[Header] [Auto Width]" becomes
// "[header][autowidth]".
QString TClassXLS::NormalizeTags(const QString& tags)
{
    QString r;
    for (const QChar c : tags)
        if (!c.isSpace())
            r += c.toLower();
    return r;
}

// Writes the whole data set with its top left cell at firstRow, firstCol and formats the block by
// the tags. Returns the number of rows written, heading included, or -1 with an entry in Errors
// when the sheet, the data set or the position is unusable.
int TClassXLS::WriteDataset(int sheet, TDataSet* dataSet, const QString& tags, int firstRow, int firstCol)
{
    if (!Sheet(sheet) || !dataSet || !dataSet->Active() || firstRow < 1 || firstCol < 1) {
        Errors().Add(QStringLiteral("Не удалось вывести набор данных в таблицу."));
        return -1;
    }
    const QString t = NormalizeTags(tags);
    const bool header = t.contains(QStringLiteral("[header]"));
    const bool formulas = t.contains(QStringLiteral("[formula]"));
    const int previous = FActive;
    // SetCell and SetFormula work on the active sheet, so the target is made active for the loop
    // and the earlier one is put back at the end.
    FActive = sheet;
    // All records must be fetched before the loop, which is bounded by RecordCount.
    dataSet->FetchAll();
    int row = firstRow;
    const int fields = dataSet->FieldCount();
    if (header) {
        for (int f = 0; f < fields; ++f)
            SetCell(row, firstCol + f, dataSet->FieldDef(f).Name);
        ++row;
    }
    for (int r = 0; r < dataSet->RecordCount(); ++r, ++row) {
        for (int f = 0; f < fields; ++f) {
            const QVariant v = dataSet->Value(r, f);
            const TFieldType type = dataSet->FieldDef(f).DataType;
            if (IsTextType(type) && v.isValid() && !v.isNull()) {
                QString text = v.toString();
                // Line breaks inside a cell are a plain line feed; a carriage return left in would
                // show up as a stray character.
                text.remove(QLatin1Char('\r'));
                // Without the [formula] tag, a text beginning with "=" stays text.
                if (formulas && text.startsWith(QLatin1Char('=')))
                    SetFormula(row, firstCol + f, text);
                else
                    SetCell(row, firstCol + f, text);
            } else {
                SetCell(row, firstCol + f, v);
            }
        }
    }
    dataSet->First();
    // With a heading and 10 records from row 3 on, row ends at 14: 11 rows are written and rows 3
    // to 13 are formatted.
    const int written = row - firstRow;
    if (written > 0 && fields > 0)
        FormatRange(sheet, firstRow, tags, firstCol + fields - 1, firstCol, row - 1);
    FActive = previous;
    return written;
}

// Adds the flags named by the tags to each cell of the range and leaves flags set earlier in
// place. Borders are the default and are switched off by [noborders]. Mind the order of the
// arguments: the last column comes before the first. Returns -1 for an unknown sheet or an empty
// range, otherwise 0.
int TClassXLS::FormatRange(int sheet, int firstRow, const QString& tags, int lastCol, int firstCol, int lastRow)
{
    TSheet* s = Sheet(sheet);
    if (!s || firstRow < 1 || firstCol < 1 || lastRow < firstRow || lastCol < firstCol)
        return -1;
    const QString t = NormalizeTags(tags);
    unsigned add = 0;
    if (t.contains(QStringLiteral("[bold]")))
        add |= xfBold;
    if (!t.contains(QStringLiteral("[noborders]")))
        add |= xfBorder;
    if (t.contains(QStringLiteral("[aligncenter]")))
        add |= xfCenter;
    if (t.contains(QStringLiteral("[wraptext]")))
        add |= xfWrap;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c)
            s->Cells[Key(r, c)].Flags |= add;
    if (!t.contains(QStringLiteral("[notrunclast]"))) {
        // The guard column: a blank text right of the range stops long texts
        // of the last column at its border.
        for (int r = firstRow; r <= lastRow; ++r) {
            TXlsCell& g = s->Cells[Key(r, lastCol + 1)];
            // Only a blank cell is filled: real content in the neighbouring column stops the
            // overflow by itself and must not be overwritten.
            if (g.Kind == TXlsCell::kBlank) {
                g.Kind = TXlsCell::kString;
                g.Text = QStringLiteral(" ");
            }
        }
    }
    if (t.contains(QStringLiteral("[autowidth]")))
        AutoFitColumns(sheet);
    return 0;
}

// Sets each column to the widest text found in it. Columns without a measurable text keep the
// width they had.
void TClassXLS::AutoFitColumns(int sheet)
{
    TSheet* s = Sheet(sheet);
    if (!s)
        return;
    QHash<int, double> widths;
    for (auto it = s->Cells.cbegin(); it != s->Cells.cend(); ++it) {
        // The low 20 bits of a key are the column and the bits above are the row: row 3, column 2
        // is 3 * 1048576 + 2 = 3145730. SaveAs unpacks the keys in the same way.
        const int col = int(it.key() & 0xFFFFF);
        // A formula is skipped because its text is not what the cell shows, and the single space
        // of the guard column must not widen that column.
        if (it->Kind == TXlsCell::kBlank || it->Kind == TXlsCell::kFormula || it->Text.trimmed().isEmpty())
            continue;
        widths[col] = qMax(widths.value(col), WidthFor(it->Text, it->Flags & xfWrap));
    }
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        s->Widths[it.key()] = it.value();
}

// Moves a finished temporary file over the target. Both must lie on the same file system, as
// rename does not copy. On each failure the temporary file is removed and error, if given,
// receives the text, so the caller has nothing to clean up.
int XlsReplaceFile(const QString& temporary, const QString& fileName, QString* error)
{
    const QFileInfo target(fileName);
    // Checked beforehand because on POSIX systems rename asks for rights on the folder, not on the
    // target, and would replace a read-only file.
    if (target.exists() && (target.isDir() || !target.isWritable())) {
        QFile::remove(temporary);
        if (error)
            *error = QStringLiteral("Файл используется: ") + fileName;
        return TClassXLSGrid::erInUse;
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(fileName).constData()) != 0) {
        // Saved at once, since removing the temporary file may change errno.
        const int e = errno;
        QFile::remove(temporary);
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(e));
        return target.exists() ? TClassXLSGrid::erInUse : TClassXLSGrid::erFailed;
    }
    return TClassXLSGrid::erOk;
}

// Writes the book and returns true only when the target has been replaced; otherwise the reason is
// normally in Errors. Missing folders on the way to the target are created.
bool TClassXLS::SaveAs(const QString& fileName)
{
    const QFileInfo fi(fileName);
    if (fileName.trimmed().isEmpty() || !QDir().mkpath(fi.absolutePath())) {
        Errors().Add(QStringLiteral("Не удалось создать файл ") + fileName);
        return false;
    }
    QString temporary;
    {
        // Created in the target's folder so that the final rename stays within one file system.
        // Auto-removal is off because only the name is wanted: the block closes the file, and the
        // library then writes to that path.
        QTemporaryFile tmp(
            QDir(fi.absolutePath())
                .filePath(QStringLiteral(".~") + fi.completeBaseName() + QStringLiteral("-XXXXXX.xlsx")));
        tmp.setAutoRemove(false);
        if (!tmp.open()) {
            Errors().Add(QStringLiteral("Не удалось создать файл в каталоге ") + fi.absolutePath());
            return false;
        }
        temporary = tmp.fileName();
    }
    const QByteArray path = QFile::encodeName(temporary);
    lxw_workbook_options options{};
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        QFile::remove(temporary);
        Errors().Add(QStringLiteral("Не удалось создать книгу ") + fileName);
        return false;
    }
    QHash<unsigned, lxw_format*> formats;
    const QByteArray font = FontName.toUtf8();
    auto format = [&](unsigned flags, int numKind) -> lxw_format* {
        // One format is made per combination and reused. The number kind sits above the low eight
        // bits, so flags 0 with kind 2 gives key 512; flag values must stay below 256 or the keys
        // would collide.
        const unsigned key = flags | (unsigned(numKind) << 8);
        if (lxw_format* f = formats.value(key))
            return f;
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, font.constData());
        format_set_font_size(f, FontSize);
        if (flags & xfBold)
            format_set_bold(f);
        if (flags & xfBorder)
            format_set_border(f, LXW_BORDER_THIN);
        if (flags & xfCenter) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (flags & xfWrap)
            format_set_text_wrap(f);
        if (flags & xfHeaderFill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0C0);
        }
        if (numKind == 1)
            format_set_num_format(f, "dd.mm.yyyy");
        else if (numKind == 2)
            format_set_num_format(f, "dd.mm.yyyy hh:mm:ss");
        else if (numKind == 3)
            format_set_num_format(f, "@");
        formats.insert(key, f);
        return f;
    };
    // Failures from here on set ok and do not return, because workbook_close has to run in any
    // case to free the workbook and its formats.
    bool ok = true;
    for (int i = 0; i < FSheets.size() && ok; ++i) {
        const TSheet& s = FSheets[i];
        const QByteArray name = s.Name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            ok = false;
            break;
        }
        // Every used column in the font of the book (ranges must not overlap).
        int maxCol = s.Widths.isEmpty() ? 0 : s.Widths.lastKey();
        // Cells may lie in columns that have no width of their own, so both sources decide how far
        // the loop below goes.
        for (auto it = s.Cells.cbegin(); it != s.Cells.cend(); ++it)
            maxCol = qMax(maxCol, int(it.key() & 0xFFFFF));
        for (int c = 1; c <= maxCol && c <= 16384; ++c)
            worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), s.Widths.value(c, LXW_DEF_COL_WIDTH),
                                 format(0, 0));
        // Merges come before the cells: the library writes an empty text into the first cell of a
        // merged range, and the cell loop then puts the real value over it. The other way round
        // the value would be lost.
        for (const TXlsRange& m : s.Merges) {
            const TXlsCell c = s.Cells.value(Key(m.FirstRow, m.FirstCol));
            worksheet_merge_range(ws, lxw_row_t(m.FirstRow - 1), lxw_col_t(m.FirstCol - 1), lxw_row_t(m.LastRow - 1),
                                  lxw_col_t(m.LastCol - 1), "", format(c.Flags, 0));
        }
        for (auto it = s.Cells.cbegin(); it != s.Cells.cend() && ok; ++it) {
            const lxw_row_t r = lxw_row_t((it.key() >> 20) - 1);
            const lxw_col_t c = lxw_col_t((it.key() & 0xFFFFF) - 1);
            const TXlsCell& cell = *it;
            lxw_error e = LXW_NO_ERROR;
            switch (cell.Kind) {
            case TXlsCell::kString: {
                const QByteArray text = cell.Text.left(kMaxCellText).toUtf8();
                // Kind 3 is the text format "@", which keeps a code such as 00123 as text even
                // after it is edited in the spreadsheet.
                e = worksheet_write_string(ws, r, c, text.constData(), format(cell.Flags, 3));
                break;
            }
            case TXlsCell::kNumber: e = worksheet_write_number(ws, r, c, cell.Number, format(cell.Flags, 0)); break;
            case TXlsCell::kFormula: {
                const QByteArray text = cell.Text.toUtf8();
                e = worksheet_write_formula(ws, r, c, text.constData(), format(cell.Flags, 0));
                break;
            }
            case TXlsCell::kDate: {
                lxw_datetime d = ToLxw(QDateTime(cell.Value.toDate(), QTime(0, 0)));
                e = worksheet_write_datetime(ws, r, c, &d, format(cell.Flags, 1));
                break;
            }
            case TXlsCell::kDateTime: {
                lxw_datetime d = ToLxw(cell.Value.toDateTime());
                e = worksheet_write_datetime(ws, r, c, &d, format(cell.Flags, 2));
                break;
            }
            // A blank cell is written only for the sake of its border or fill.
            case TXlsCell::kBlank:
                if (cell.Flags)
                    e = worksheet_write_blank(ws, r, c, format(cell.Flags, 0));
                break;
            }
            // A text over the length limit does not spoil the whole book; other errors end both
            // loops through ok.
            if (e != LXW_NO_ERROR && e != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
                Errors().Add(QStringLiteral("Ошибка записи ячейки: ") + QString::fromUtf8(lxw_strerror(e)));
                ok = false;
            }
        }
        if (ok && s.AutoFilter.IsValid())
            worksheet_autofilter(ws, lxw_row_t(s.AutoFilter.FirstRow - 1), lxw_col_t(s.AutoFilter.FirstCol - 1),
                                 lxw_row_t(s.AutoFilter.LastRow - 1), lxw_col_t(s.AutoFilter.LastCol - 1));
        if (ok && i == FActive)
            worksheet_activate(ws);
    }
    for (const auto& n : FNames) {
        const QByteArray name = n.first.toUtf8(), formula = n.second.toUtf8();
        if (ok && workbook_define_name(wb, name.constData(), formula.constData()) != LXW_NO_ERROR) {
            Errors().Add(QStringLiteral("Недопустимое имя ") + n.first);
            ok = false;
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (!ok || closed != LXW_NO_ERROR) {
        if (closed != LXW_NO_ERROR)
            Errors().Add(QStringLiteral("Не удалось записать книгу ") + fileName + QStringLiteral(": ") +
                         QString::fromUtf8(lxw_strerror(closed)));
        QFile::remove(temporary);
        return false;
    }
    QString error;
    // Reached only with a completely written book, so the old file is given up no earlier than
    // this.
    const int rc = XlsReplaceFile(temporary, fileName, &error);
    if (rc != TClassXLSGrid::erOk) {
        Errors().Add(error);
        return false;
    }
    return true;
}

namespace {
// One switch for the whole process, not for a single book.
bool gOpenExported = true;
}

void TClassXLS::SetOpenExportedFiles(bool on)
{
    gOpenExported = on;
}

// On the offscreen platform nothing is opened, whatever the switch says, as there is no desktop to
// show it.
bool TClassXLS::OpenExportedFiles()
{
    const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen") ||
                           qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen");
    return gOpenExported && !offscreen;
}

// True means that the file exists, not that a program has opened it: the result is the same when
// opening is switched off.
bool TClassXLS::OpenInSpreadsheet(const QString& fileName)
{
    if (fileName.trimmed().isEmpty() || !QFileInfo::exists(fileName))
        return false;
    if (OpenExportedFiles())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    return true;
}

// ---------------------------------------------------------------------------
// TClassXLSGrid

int TClassXLSGrid::ExportGrid(const TGridModel* model, const QList<int>& rows, const QList<int>& shownColumns,
                              const QString& fileName)
{
    // Exports the given rows and columns in the order of the two lists and returns one of the er
    // codes, with the reason in FLastError. Column indexes outside the model are dropped; if none
    // remain, the export fails before a book is made.
    FLastError.clear();
    if (!model) {
        FLastError = QStringLiteral("Нет таблицы для выгрузки.");
        return erFailed;
    }
    QVector<int> columns;
    for (int c : shownColumns)
        if (c >= 0 && c < model->columnCount())
            columns.append(c);
    if (columns.isEmpty()) {
        FLastError = QStringLiteral("Нет видимых столбцов.");
        return erFailed;
    }
    const QStringList titles = model->Titles();
    QVector<QStringList> parts;
    int levels = 1;
    for (int c : columns) {
        // A title holds its heading levels separated by "|". For "Адрес|Город", "Адрес|Улица" and
        // "Номер" there are 2 levels: "Адрес" is merged over columns 1 and 2 of row 1, and "Номер"
        // covers rows 1 and 2 of column 3.
        QStringList p = titles.value(c).split(QLatin1Char('|'));
        for (QString& s : p)
            s = s.trimmed();
        levels = qMax(levels, int(p.size()));
        parts.append(p);
    }

    TClassXLS xls;
    const int sheet = 0;
    const unsigned head = xfBorder | xfCenter | xfWrap | xfHeaderFill;
    // Header rows: a part shared by neighbouring columns (with the same parts
    // above it) is merged across them; a column's last part reaches down to
    // the last header row.
    for (int level = 0; level < levels; ++level) {
        int i = 0;
        while (i < columns.size()) {
            const QStringList& p = parts[i];
            const int col = i + 1;
            // The title of this column ended on a higher level, and its last part already reaches
            // down here.
            if (level >= p.size()) {
                ++i;
                continue;
            }
            const bool last = level == p.size() - 1;
            if (last) {
                xls.SetCell(level + 1, col, p.at(level));
                // All rows under the part get the flags, merged or not, so that the frame and the
                // fill cover the whole block.
                for (int r = level + 1; r <= levels; ++r)
                    xls.SetCellFlags(r, col, head);
                if (level + 1 < levels)
                    xls.MergeCells(sheet, level + 1, col, levels, col);
                ++i;
                continue;
            }
            int j = i + 1;
            // A neighbour joins only if it has further parts below this level and agrees in all
            // parts down to it; equal texts under different parents stay apart.
            while (j < columns.size() && parts[j].size() - 1 > level &&
                   parts[j].mid(0, level + 1) == p.mid(0, level + 1))
                ++j;
            xls.SetCell(level + 1, col, p.at(level));
            for (int k = i; k < j; ++k)
                xls.SetCellFlags(level + 1, k + 1, head);
            // j is the zero-based index after the group and so equals the group's last column
            // counted from 1: i = 0 and j = 2 merge columns 1 to 2.
            if (j - i > 1)
                xls.MergeCells(sheet, level + 1, col, level + 1, j);
            i = j;
        }
    }
    // The rows.
    TDataSet* ds = model->DataSet();
    int out = levels + 1;
    for (int r : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const int f = model->FieldIndexOfColumn(c);
            const QVariant v = model->CellValue(r, c);
            // Numeric fields go out as numbers so that the spreadsheet can calculate with them;
            // everything else, dates included, goes out as the text TextOf gives.
            if (f >= 0 && ds && IsNumberFieldType(ds->FieldDef(f).DataType) && v.isValid() && !v.isNull())
                xls.SetCell(out, i + 1, v.toDouble());
            else
                xls.SetCell(out, i + 1, TGridModel::TextOf(v));
            xls.SetCellFlags(out, i + 1, xfBorder);
        }
        ++out;
    }
    // The filter starts on the last heading row: 2 levels and 5 records give rows 2 to 7. Without
    // records only the heading row is covered.
    xls.SetAutoFilter(sheet, levels, 1, qMax(levels, out - 1), columns.size());
    xls.AutoFitColumns(sheet);
    // Header texts wrap: the widths follow the data, with room for the words.
    if (!xls.SaveAs(fileName)) {
        FLastError = xls.Errors().JoinMessages(QStringLiteral("\r\n"));
        // The code is told from the message: this word comes from the text XlsReplaceFile sets for
        // a target it may not overwrite, so the two must be changed together.
        return xls.Errors().Contains(QStringLiteral("используется")) ? erInUse : erFailed;
    }
    return erOk;
}
