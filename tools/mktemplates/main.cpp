// Build-time tool: writes the report templates of the program folder.
//
//   zantrel-mktemplates OUTDIR      -> OUTDIR/RList.xlsx
//
// RList.xlsx holds the sheets "R1" (the address list of a sector) and "R2"
// (the addresses that overlap between sectors or lie on deleted directory
// entries). The report fills the cells holding markers in braces: "{name}"
// a header value, "{band.field}" a row copied once per record. An
// institution may restyle the workbook (fonts, widths, borders, texts) as
// long as the markers stay; the header markers lie where the report looks
// for them when a marker is missing (R1: B3-B6, R2: A3).
#include <xlsxwriter.h>

#include <cstdio>
#include <string>

namespace {
// The formats shared by both sheets. The pointers belong to the workbook that made them and are
// freed by workbook_close, so they must not be used after it.
struct TFormats {
    lxw_format* Title;
    lxw_format* Label;
    lxw_format* Value;
    lxw_format* Head;
    lxw_format* Cell;
    lxw_format* Plain;
};

TFormats MakeFormats(lxw_workbook* wb)
{
    // Hands its argument back, so that a format is created and given its font in one expression;
    // bold, borders and alignment are added to it afterwards.
    auto font = [](lxw_format* f, double size) {
        format_set_font_name(f, "Arial");
        format_set_font_size(f, size);
        return f;
    };
    TFormats f{};
    f.Title = font(workbook_add_format(wb), 12);
    format_set_bold(f.Title);
    f.Label = font(workbook_add_format(wb), 10);
    format_set_bold(f.Label);
    f.Value = font(workbook_add_format(wb), 10);
    format_set_align(f.Value, LXW_ALIGN_LEFT);
    f.Head = font(workbook_add_format(wb), 9);
    format_set_bold(f.Head);
    format_set_border(f.Head, LXW_BORDER_THIN);
    format_set_bg_color(f.Head, 0xD9D9D9);
    format_set_align(f.Head, LXW_ALIGN_CENTER);
    format_set_align(f.Head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(f.Head);
    f.Cell = font(workbook_add_format(wb), 9);
    format_set_border(f.Cell, LXW_BORDER_THIN);
    format_set_align(f.Cell, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(f.Cell);
    f.Plain = font(workbook_add_format(wb), 10);
    return f;
}

// headRow is the zero-based row of the column headings, which is repeated at the top of each
// printed page: 7 means row 8 of the sheet.
void PageSetup(lxw_worksheet* ws, int headRow, bool landscape)
{
    worksheet_set_paper(ws, 9); // A4
    if (landscape)
        worksheet_set_landscape(ws);
    worksheet_set_margins(ws, 0.5, 0.4, 0.6, 0.6);
    // One page wide and 0 pages high: zero leaves the height free, so the columns are shrunk to
    // the paper width while a long list runs on over further pages.
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_repeat_rows(ws, headRow, headRow);
    // &R starts the right-hand part of the footer, &P is the page number and &N the page count, as
    // in "Лист 2 из 5".
    worksheet_set_footer(ws, "&RЛист &P из &N");
}

// The library counts rows and columns from zero: the header markers written to rows 2 to 5 of
// column 1 are the cells B3 to B6. Moving them breaks the fallback positions of the report.
void SheetR1(lxw_workbook* wb, const TFormats& f)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, "R1");
    const double widths[] = {20, 20, 22, 26, 70};
    for (int c = 0; c < 5; ++c)
        worksheet_set_column(ws, c, c, widths[c], nullptr);
    worksheet_write_string(ws, 0, 0, "Список адресов участка", f.Title);
    const char* labels[] = {"ЛПУ:", "Тип участка:", "Номер участка:", "Возрастная категория:"};
    const char* markers[] = {"{lpu}", "{sectype}", "{idsect}", "{atp}"};
    for (int i = 0; i < 4; ++i) {
        worksheet_write_string(ws, 2 + i, 0, labels[i], f.Label);
        worksheet_write_string(ws, 2 + i, 1, markers[i], f.Value);
    }
    const char* heads[] = {"Район", "Город", "Населенный пункт", "Улица", "Дома"};
    const char* fields[] = {"{r1.name_rn}", "{r1.name_ct}", "{r1.name_np}", "{r1.name_st}", "{r1.hlist}"};
    // The heading row and the band row below it share the column index, so widths, heads and
    // fields must keep the same order and the same five entries.
    for (int c = 0; c < 5; ++c) {
        worksheet_write_string(ws, 7, c, heads[c], f.Head);
        worksheet_write_string(ws, 8, c, fields[c], f.Cell);
    }
    // Two rows below the data.
    worksheet_write_string(ws, 10, 0, "Главный врач", f.Label);
    worksheet_write_string(ws, 10, 3, "Подпись", f.Label);
    PageSetup(ws, 7, true);
    // Makes R1 the sheet shown when the workbook is opened.
    worksheet_activate(ws);
}

// Lays out a sheet with two bands under one heading row. Band q1 fills thirteen columns: the kind,
// then six columns for one address and six for the address it is paired with. Band q2 describes a
// single address and fills only the first seven.
void SheetR2(lxw_workbook* wb, const TFormats& f)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, "R2");
    const double widths[] = {30, 8, 9, 12, 48, 13, 10, 8, 9, 12, 48, 13, 10};
    for (int c = 0; c < 13; ++c)
        worksheet_set_column(ws, c, c, widths[c], nullptr);
    worksheet_write_string(ws, 0, 0, "Список неоптимизированных адресов", f.Title);
    worksheet_write_string(ws, 2, 0, "{lpuname}", f.Label);
    worksheet_write_string(ws, 4, 0,
                           "1. Адреса, которые входят в участки одной возрастной категории; "
                           "2. Адреса на удаленных или неиспользуемых н.п. и улицах.",
                           f.Plain);
    const char* heads[] = {"Вид", "Тип",     "Участок", "Возраст", "Адрес",    "Код н.п.", "Код улицы",
                           "Тип", "Участок", "Возраст", "Адрес",   "Код н.п.", "Код улицы"};
    const char* first[] = {"lvlname",  "sectype", "id",       "atpname", "addr", "cid", "sid",
                           "sectype2", "id2",     "atpname2", "addr2",   "cid2", "sid2"};
    for (int c = 0; c < 13; ++c) {
        worksheet_write_string(ws, 6, c, heads[c], f.Head);
        // Column 1 gets "{q1.sectype}" here and "{q2.sectype}" in the row below; column 7 gets
        // "{q1.sectype2}" and nothing below it.
        worksheet_write_string(ws, 7, c, ("{q1." + std::string(first[c]) + "}").c_str(), f.Cell);
        if (c < 7)
            worksheet_write_string(ws, 8, c, ("{q2." + std::string(first[c]) + "}").c_str(), f.Cell);
    }
    PageSetup(ws, 6, true);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zantrel-mktemplates OUTDIR\n");
        return 2;
    }
    // OUTDIR must exist already: the library does not create folders, and as it writes the file
    // only on closing, a wrong folder is reported by workbook_close below.
    const std::string path = std::string(argv[1]) + "/RList.xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return 1;
    }
    // The fields are plain char pointers, hence the casts; the library only reads the texts.
    lxw_doc_properties props{};
    props.title = const_cast<char*>("Шаблоны отчетов R1 и R2");
    props.company = const_cast<char*>("Зантрел");
    workbook_set_properties(wb, &props);
    const TFormats f = MakeFormats(wb);
    SheetR1(wb, f);
    SheetR2(wb, f);
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), lxw_strerror(e));
        return 1;
    }
    return 0;
}
