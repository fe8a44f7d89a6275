/*
 * ReadXlsx turns a workbook on disk into a TXlsxBook that tests can query by cell reference. It
 * unpacks every zip entry it reads into Parts, builds the shared string list from its part, then
 * walks the children of the sheet's root element and fills in cells, merges, filter and extent.
 * The shared strings have to be parsed before the sheet, because cells of type "s" hold only an
 * index into them. Callers check Ok first; on failure Error says which stage stopped.
 */
#pragma once
// Reading back a written .xlsx in the tests, independently of the writers:
// the zip opened with libarchive, the sheet and the shared strings parsed
// with libxml2.
#include <archive.h>
#include <archive_entry.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct TXlsxCell {
    QString Text; // the value as text (shared strings resolved)
    QString Type; // the t attribute ("s", "inlineStr", "str", "" for numbers)
    QString Formula; // the formula text, if any
    int Style = 0;
};

struct TXlsxBook {
    bool Ok = false;
    QString Error;
    QMap<QString, QByteArray> Parts;
    QHash<QString, TXlsxCell> Cells; // "B3" -> cell
    QStringList Merges;
    QString AutoFilter;
    QString Dimension;
    int MaxRow = 0;
    int MaxCol = 0;
    QString Text(const QString& ref) const { return Cells.value(ref).Text; }
};

namespace xlsxread {
inline QString Str(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}
inline bool Is(const xmlNode* n, const char* name)
{
    // The type test skips the text nodes that libxml2 creates for whitespace between tags.
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}
inline QString Prop(xmlNode* n, const char* name)
{
    // xmlGetProp returns an allocated copy, so it is converted first and then freed. A missing
    // attribute gives null, which Str turns into a null QString.
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    QString s = Str(v);
    xmlFree(v);
    return s;
}
inline QString Content(xmlNode* n)
{
    // xmlNodeGetContent joins the text of all descendants, so a string split into several
    // formatted runs comes back whole.
    xmlChar* v = xmlNodeGetContent(n);
    QString s = Str(v);
    xmlFree(v);
    return s;
}
inline void ColRow(const QString& ref, int& col, int& row)
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]+)(\\d+)$"));
    const auto m = re.match(ref);
    col = 0;
    row = 0;
    if (!m.hasMatch())
        return;
    // Base 26 with digits 1 to 26 and no zero: for "AB12", A gives 1, then 1 * 26 + 2 = 28, and
    // the row is 12. A reference that does not match leaves both at 0.
    for (QChar c : m.captured(1))
        col = col * 26 + (c.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
}
} // namespace xlsxread

inline TXlsxBook ReadXlsx(const QString& path, const QString& sheet = QStringLiteral("xl/worksheets/sheet1.xml"))
{
    using namespace xlsxread;
    TXlsxBook book;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) != ARCHIVE_OK) {
        book.Error = QStringLiteral("not a zip: ") + path;
        archive_read_free(a);
        return book;
    }
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        QByteArray data;
        char buf[8192];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
            data.append(buf, int(n));
        book.Parts.insert(QString::fromUtf8(archive_entry_pathname(e)), data);
    }
    archive_read_free(a);
    QStringList shared;
    const QByteArray ssData = book.Parts.value(QStringLiteral("xl/sharedStrings.xml"));
    if (!ssData.isEmpty()) {
        xmlDocPtr ss = xmlReadMemory(ssData.constData(), int(ssData.size()), "ss.xml", nullptr, XML_PARSE_NONET);
        // Only si elements are appended, so a string's position in the list equals the index that
        // cells use.
        for (xmlNode* si = ss ? xmlDocGetRootElement(ss)->children : nullptr; si; si = si->next)
            if (Is(si, "si"))
                shared.append(Content(si));
        if (ss)
            xmlFreeDoc(ss);
    }
    // An absent part yields empty data, which does not parse, so a wrong sheet name ends in the
    // error below with Parts still filled.
    const QByteArray xml = book.Parts.value(sheet);
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "sheet.xml", nullptr, XML_PARSE_NONET);
    if (!doc) {
        book.Error = QStringLiteral("no sheet ") + sheet;
        return book;
    }
    for (xmlNode* part = xmlDocGetRootElement(doc)->children; part; part = part->next) {
        if (Is(part, "dimension"))
            book.Dimension = Prop(part, "ref");
        if (Is(part, "autoFilter"))
            book.AutoFilter = Prop(part, "ref");
        if (Is(part, "mergeCells"))
            for (xmlNode* m = part->children; m; m = m->next)
                if (Is(m, "mergeCell"))
                    book.Merges.append(Prop(m, "ref"));
        if (!Is(part, "sheetData"))
            continue;
        for (xmlNode* row = part->children; row; row = row->next) {
            if (!Is(row, "row"))
                continue;
            for (xmlNode* c = row->children; c; c = c->next) {
                if (!Is(c, "c"))
                    continue;
                TXlsxCell cell;
                cell.Type = Prop(c, "t");
                cell.Style = Prop(c, "s").toInt();
                for (xmlNode* v = c->children; v; v = v->next) {
                    // For type "s" the v element is a zero-based index: 2 picks the third shared
                    // string, and an index past the end gives an empty text.
                    if (Is(v, "v"))
                        cell.Text = cell.Type == QStringLiteral("s") ? shared.value(Content(v).toInt()) : Content(v);
                    else if (Is(v, "is"))
                        cell.Text = Content(v);
                    else if (Is(v, "f"))
                        cell.Formula = Content(v);
                }
                const QString ref = Prop(c, "r");
                int col = 0, r = 0;
                ColRow(ref, col, r);
                // Cells with only a style are stored but do not widen MaxRow and MaxCol, so the
                // extent covers cells with content.
                if (!cell.Text.isEmpty() || !cell.Formula.isEmpty()) {
                    book.MaxRow = qMax(book.MaxRow, r);
                    book.MaxCol = qMax(book.MaxCol, col);
                }
                book.Cells.insert(ref, cell);
            }
        }
    }
    xmlFreeDoc(doc);
    book.Ok = true;
    return book;
}
