/*
 * Fills an .xlsx template by editing its XML in memory. Load unpacks the zip into raw parts and
 * lists the sheets; a sheet is parsed when first needed, and that tree is then its current state.
 * SetValue, SetCell and FillRows replace brace markers or cells in the selected sheet's tree, and
 * FillRows also moves whatever refers to rows below the repeated one. SaveAs writes the parsed
 * trees over their raw parts and builds a new zip. All of them share one TImpl, so Load has to
 * succeed first, and markers must be filled before ClearMarkers blanks them.
 */
#include "XlsxTemplateUnit.h"

#include "ClassCFFileUnit.h"
#include "DataSetUnit.h"

#include <archive.h>
#include <archive_entry.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {
// The text is copied, so the caller still owns s and has to free it if libxml2 allocated it.
QString Str(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

bool Is(const xmlNode* n, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(name)) == 0;
}

// Only direct children are searched, by local name whatever the namespace prefix. A null parent
// gives null, so calls can be nested without testing each level.
xmlNode* Child(xmlNode* parent, const char* name)
{
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (Is(c, name))
            return c;
    return nullptr;
}

// Returns the nodes as a separate list, so a caller may unlink and free them while looping over
// it. A null parent gives an empty list.
QList<xmlNode*> Children(xmlNode* parent, const char* name)
{
    QList<xmlNode*> r;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (Is(c, name))
            r.append(c);
    return r;
}

// A missing attribute and an empty one both come back as an empty string. xmlGetProp hands over an
// allocated copy, hence the xmlFree.
QString Attr(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, X(name));
    const QString s = Str(v);
    xmlFree(v);
    return s;
}

void SetAttr(xmlNode* n, const char* name, const QString& value)
{
    const QByteArray v = value.toUtf8();
    xmlSetProp(n, X(name), X(v.constData()));
}

QString Content(xmlNode* n)
{
    xmlChar* v = xmlNodeGetContent(n);
    const QString s = Str(v);
    xmlFree(v);
    return s;
}

// Characters XML 1.0 cannot hold are dropped from values.
QString XmlSafe(const QString& text)
{
    // A carriage return goes too: "a\r\nb" becomes "a\nb", which a cell still shows as two lines.
    QString r;
    r.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            r += c;
    return r;
}

// Null when the data is not well-formed or is empty, as it is for a part name the package does not
// hold. The caller owns the document and frees it.
xmlDocPtr ParseXml(const QByteArray& data)
{
    // No network, no entity expansion, no DTD loading.
    return xmlReadMemory(data.constData(), int(data.size()), "part.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

QByteArray DumpXml(xmlDocPtr doc)
{
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    QByteArray r(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return r;
}

// "B12" -> column 2, row 12 (the "$" marks are ignored).
bool ParseRef(const QString& ref, int& col, int& row)
{
    // The pattern is anchored at both ends, so a range such as "A1:B2" or a sheet-qualified
    // reference is refused.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d+)$"));
    const QRegularExpressionMatch m = re.match(ref.trimmed());
    if (!m.hasMatch())
        return false;
    col = 0;
    // Column letters are digits of base 26 that run from 1 to 26, without a zero: "AB" gives 1 *
    // 26 + 2 = 28.
    for (const QChar c : m.captured(1).toUpper())
        col = col * 26 + (c.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
    // Row 0 is refused, and so is a row number too long for an int, because toInt then gives 0.
    return col > 0 && row > 0;
}

// The inverse of the letter loop in ParseRef. Subtracting 1 before each division makes up for the
// missing zero digit: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", so "AB". A column of 0 or
// less gives an empty name.
QString ColumnName(int col)
{
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

QString MakeRef(int col, int row)
{
    return ColumnName(col) + QString::number(row);
}

// A value as the cell shows it (dates as the program writes them).
QString TextOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as 0.3, not
    // 0.30000000000000004.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

// Decides whether SetCellValue writes a number or text. Strings of digits are not numeric here, so
// a code such as "007" keeps its zeros; dates and booleans also go in as text.
bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short: return true;
    default: return false;
    }
}

// Row numbers of references move when rows are inserted or removed below
// the band row: single references below it move; a range that ends on or
// below it grows (or shrinks) with it, so a total over the band row covers
// all its copies.
QString ShiftRefs(const QString& text, int bandRow, int shift)
{
    // One data row replaces the band row one to one, so nothing moves.
    if (shift == 0)
        return text;
    // Groups 1 to 3 are the column, the "$" of the row and the row; groups 4 to 6 are the same for
    // the end of a range and stay empty for a single reference. The "$" marks are kept in the
    // result, but absolute rows move like relative ones, since the cells themselves have moved.
    static const QRegularExpression re(
        QStringLiteral("(\\$?[A-Z]{1,3})(\\$?)(\\d+)(?::(\\$?[A-Z]{1,3})(\\$?)(\\d+))?"));
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Not inside a longer name (a function or a sheet name).
        const int start = int(m.capturedStart());
        // The skipped match is not lost: last stays where it was, so the next mid() copies it
        // unchanged. "ABCD12", for instance, matches only from its second letter and is left
        // alone.
        if (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == QLatin1Char('_')))
            continue;
        const int end = int(m.capturedEnd());
        // A bracket after the digits means a function: LOG10( looks like column LOG, row 10.
        if (end < text.size() &&
            (text.at(end).isLetter() || text.at(end) == QLatin1Char('(') || text.at(end) == QLatin1Char('_')))
            continue;
        out += text.mid(last, start - last);
        const int r1 = m.captured(3).toInt();
        QString piece;
        if (m.captured(4).isEmpty()) {
            piece = m.captured(1) + m.captured(2) + QString::number(r1 > bandRow ? r1 + shift : r1);
        } else {
            const int r2 = m.captured(6).toInt();
            // With band row 5 and shift 2, "A5:A5" becomes "A5:A7" and "A6:A9" becomes "A8:A11".
            // The start moves only when it lies below the band row, the end already when it lies
            // on it; that difference is what stretches a total over the copies.
            const int n1 = r1 > bandRow ? r1 + shift : r1;
            const int n2 = r2 >= bandRow ? r2 + shift : r2;
            // The larger row is taken so that a range never ends above its start: with no data
            // rows the shift is -1 and "A5:A5" would otherwise become "A5:A4".
            piece = m.captured(1) + m.captured(2) + QString::number(n1) + QStringLiteral(":") + m.captured(4) +
                    m.captured(5) + QString::number(qMax(n1, n2));
        }
        out += piece;
        last = end;
    }
    out += text.mid(last);
    return out;
}

// References of the band row itself (without "$" on the row) in a copy of it.
QString MoveBandRefs(const QString& formula, int bandRow, int newRow)
{
    static const QRegularExpression re(QStringLiteral("(\\$?[A-Z]{1,3})(\\d+)"));
    QString out;
    int last = 0;
    auto it = re.globalMatch(formula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int start = int(m.capturedStart());
        if (start > 0 && (formula.at(start - 1).isLetterOrNumber() || formula.at(start - 1) == QLatin1Char('$')))
            continue;
        if (m.captured(2).toInt() != bandRow)
            continue;
        out += formula.mid(last, start - last) + m.captured(1) + QString::number(newRow);
        last = int(m.capturedEnd());
    }
    out += formula.mid(last);
    return out;
}
} // namespace

// Owns the libxml2 documents. Node pointers taken from them stay usable until the node is dropped,
// its sheet is removed or Reset runs.
struct TXlsxTemplate::TImpl {
    struct TSheet {
        QString Name;
        QString Path;
        QString RelId;
        // Null until SheetDoc parses the sheet. From then on this tree is current and the bytes in
        // Parts are stale until SaveAs. Copying a TSheet copies only the pointer.
        xmlDocPtr Doc = nullptr;
    };
    // The part names in the order of the loaded archive, which SaveAs keeps. Zip writes just the
    // names listed here, so taking a name out is enough to leave a part out of the file.
    QStringList Order;
    QHash<QString, QByteArray> Parts;
    // The texts of xl/sharedStrings.xml by index, read only. Changed cells get inline strings
    // instead, so the indices that other cells hold stay valid.
    QStringList Shared;
    QList<TSheet> Sheets;
    // Index into Sheets of the sheet that the cell methods work on.
    int Current = 0;
    xmlDocPtr Workbook = nullptr;
    // Set when rows have moved or a sheet has gone; SaveAs then leaves out the calculation chain
    // and asks for a full recalculation on opening.
    bool RemoveCalcChain = false;

    ~TImpl() { Reset(); }

    // The package as a zip whose local headers carry the CRC and both sizes
    // (no data descriptors: spreadsheet programs refuse a local header that
    // differs from the central directory). Parts are deflated.
    static QByteArray Zip(const QStringList& order, const QHash<QString, QByteArray>& parts)
    {
        auto le16 = [](QByteArray& out, quint32 v) {
            out.append(char(v & 0xFF));
            out.append(char((v >> 8) & 0xFF));
        };
        auto le32 = [&](QByteArray& out, quint32 v) {
            le16(out, v & 0xFFFF);
            le16(out, v >> 16);
        };
        const QDateTime now = QDateTime::currentDateTime();
        // DOS time packs hours, minutes and two-second steps into 16 bits: 13:45:30 is 13 << 11 |
        // 45 << 5 | 15 = 28079. The date below counts years from 1980, which is why an earlier
        // clock is raised to that year.
        const quint32 dosTime = quint32(now.time().hour() << 11 | now.time().minute() << 5 | now.time().second() / 2);
        const quint32 dosDate =
            quint32((qMax(1980, now.date().year()) - 1980) << 9 | now.date().month() << 5 | now.date().day());
        QByteArray out, central;
        for (const QString& name : order) {
            // operator[] of a const QHash returns by value; binding it to a const reference keeps
            // that value alive for the whole pass.
            const QByteArray& data = parts[name];
            const QByteArray utf = name.toUtf8();
            // qCompress gives a 4-byte length, a zlib header of 2 bytes and
            // a trailer of 4: the raw deflate stream lies between.
            const QByteArray z = data.isEmpty() ? QByteArray() : qCompress(data, 6);
            // An empty part, or one for which qCompress returned nothing usable, is stored as it
            // is. The CRC is that of the unpacked data in both cases.
            const bool deflated = z.size() > 10;
            const QByteArray body = deflated ? z.mid(6, z.size() - 10) : data;
            const quint32 crc = Crc32(data);
            // Taken before the local header is appended, because the central directory has to
            // point at the start of that header.
            const quint32 offset = quint32(out.size());
            // Writes the fields that both kinds of header share, with the extra ones of the
            // central directory in between. The order of the calls is the byte layout of the
            // format, so none may be moved.
            auto header = [&](QByteArray& h, bool inCentral) {
                le32(h, inCentral ? 0x02014b50 : 0x04034b50);
                if (inCentral)
                    le16(h, 20);
                le16(h, 20); // version needed
                le16(h, 0x0800); // names in UTF-8
                le16(h, deflated ? 8 : 0);
                le16(h, dosTime);
                le16(h, dosDate);
                le32(h, crc);
                le32(h, quint32(body.size()));
                le32(h, quint32(data.size()));
                le16(h, quint32(utf.size()));
                le16(h, 0); // extra field
                if (inCentral) {
                    le16(h, 0); // comment
                    le16(h, 0); // disk
                    le16(h, 0); // internal attributes
                    le32(h, 0); // external attributes
                    le32(h, offset);
                }
                h.append(utf);
            };
            header(out, false);
            out.append(body);
            header(central, true);
        }
        // The central directory follows the last part, and the end record then gives its size and
        // offset. Entry counts are 16-bit fields and sizes and offsets 32-bit ones, which bounds
        // the package this can write.
        const quint32 centralOffset = quint32(out.size());
        out.append(central);
        le32(out, 0x06054b50);
        le16(out, 0);
        le16(out, 0);
        le16(out, quint32(order.size()));
        le16(out, quint32(order.size()));
        le32(out, quint32(central.size()));
        le32(out, centralOffset);
        le16(out, 0);
        return out;
    }

    // The CRC-32 of the zip format, one byte at a time through a table built on the first call.
    // Empty data gives 0, because the initial value and the final inversion cancel out.
    static quint32 Crc32(const QByteArray& data)
    {
        static const QVector<quint32> table = [] {
            QVector<quint32> t(256);
            for (quint32 i = 0; i < 256; ++i) {
                quint32 c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[int(i)] = c;
            }
            return t;
        }();
        quint32 crc = 0xFFFFFFFFu;
        for (const char ch : data)
            crc = table[int((crc ^ quint8(ch)) & 0xFF)] ^ (crc >> 8);
        return crc ^ 0xFFFFFFFFu;
    }
    // Used by the destructor and at the start of every Load. TSheet has no destructor of its own,
    // so the documents have to be freed before the list is cleared.
    void Reset()
    {
        for (TSheet& s : Sheets)
            if (s.Doc)
                xmlFreeDoc(s.Doc);
        Sheets.clear();
        if (Workbook)
            xmlFreeDoc(Workbook);
        Workbook = nullptr;
        Order.clear();
        Parts.clear();
        Shared.clear();
        Current = 0;
        RemoveCalcChain = false;
    }

    // Parses on first use and keeps the tree. Null for an index out of range or a part that cannot
    // be parsed; such a part is tried again on the next call.
    xmlDocPtr SheetDoc(int index)
    {
        if (index < 0 || index >= Sheets.size())
            return nullptr;
        TSheet& s = Sheets[index];
        if (!s.Doc)
            s.Doc = ParseXml(Parts.value(s.Path));
        return s.Doc;
    }

    // The element that holds the rows, or null when the sheet cannot be read or has none. The
    // public methods use that null as their test for a usable sheet.
    xmlNode* SheetData(int index)
    {
        xmlDocPtr doc = SheetDoc(index);
        return doc ? Child(xmlDocGetRootElement(doc), "sheetData") : nullptr;
    }

    // The stored text of a cell, not its formatted look: a number comes back as written in the XML
    // and a formula as its last stored result. Rich text is joined from its runs, so a marker
    // split over several fonts is still found whole.
    QString CellText(xmlNode* c) const
    {
        const QString t = Attr(c, "t");
        if (t == QStringLiteral("inlineStr")) {
            QString r;
            if (xmlNode* is = Child(c, "is")) {
                for (xmlNode* n = is->children; n; n = n->next) {
                    if (Is(n, "t"))
                        r += Content(n);
                    else if (Is(n, "r"))
                        if (xmlNode* tt = Child(n, "t"))
                            r += Content(tt);
                }
            }
            return r;
        }
        xmlNode* v = Child(c, "v");
        if (!v)
            return QString();
        const QString value = Content(v);
        // The cell holds an index into the shared strings; one beyond the list gives an empty
        // text.
        if (t == QStringLiteral("s"))
            return Shared.value(value.toInt());
        return value;
    }

    // Empties the cell and writes the new content, but leaves the cell's other attributes, the
    // style among them, so the value appears in the template's format. A null value leaves a
    // blank, still formatted cell.
    static void SetCellValue(xmlNode* c, const QVariant& value)
    {
        for (const char* name : {"f", "v", "is"})
            while (xmlNode* n = Child(c, name)) {
                xmlUnlinkNode(n);
                xmlFreeNode(n);
            }
        xmlUnsetProp(c, X("t"));
        if (!value.isValid() || value.isNull())
            return;
        if (IsNumeric(value)) {
            // QString::number ignores the locale, so the decimal mark is the point that the XML
            // needs.
            const QByteArray num = QString::number(value.toDouble(), 'g', 15).toUtf8();
            xmlNewTextChild(c, c->ns, X("v"), X(num.constData()));
            return;
        }
        const QString text = XmlSafe(TextOf(value));
        if (text.isEmpty())
            return;
        SetAttr(c, "t", QStringLiteral("inlineStr"));
        xmlNode* is = xmlNewChild(c, c->ns, X("is"), nullptr);
        const QByteArray utf = text.toUtf8();
        // xmlNewTextChild escapes the text itself. xmlNewChild would read "&" as the start of an
        // entity, so it serves only for the empty parent above.
        xmlNode* t = xmlNewTextChild(is, c->ns, X("t"), X(utf.constData()));
        // Without xml:space="preserve" a reader may drop spaces at the ends.
        if (text != text.trimmed() || text.contains(QLatin1Char('\n')))
            xmlNodeSetSpacePreserve(t, 1);
    }

    // Replaces the markers of a cell from the lookup; true when it had any.
    bool FillCell(xmlNode* c, const QRegularExpression& marker,
                  const std::function<bool(const QString&, QVariant&)>& lookup) const
    {
        const QString text = CellText(c);
        if (!text.contains(QLatin1Char('{')))
            return false;
        // A cell that is nothing but one marker takes the value with its type, so 12.5 stays a
        // number that formulas can sum. For "{a}{b}" the first match is shorter than the text, and
        // the cell goes through the text branch below.
        const QRegularExpressionMatch whole = marker.match(text.trimmed());
        if (whole.hasMatch() && whole.capturedStart() == 0 && whole.capturedLength() == text.trimmed().size()) {
            QVariant v;
            // The lookup does not know this marker; the cell keeps it, so a later call can still
            // fill it.
            if (!lookup(whole.captured(1), v))
                return false;
            SetCellValue(c, v);
            return true;
        }
        // Markers inside other text: "Sum {x} kg" with 12.5 becomes the string "Sum 12.5 kg". An
        // unknown marker does not advance last and is therefore copied along with the text around
        // it.
        QString out;
        int last = 0;
        bool any = false;
        auto it = marker.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QVariant v;
            if (!lookup(m.captured(1), v))
                continue;
            out += text.mid(last, m.capturedStart() - last) + TextOf(v);
            last = int(m.capturedEnd());
            any = true;
        }
        // Returning before the write keeps an unmatched cell as it was, rich text and shared
        // string included.
        if (!any)
            return false;
        out += text.mid(last);
        SetCellValue(c, out);
        return true;
    }

    // Edits an XML part of the package in place (nothing when it is missing).
    void EditPart(const QString& name, const std::function<void(xmlNode*)>& edit)
    {
        xmlDocPtr doc = ParseXml(Parts.value(name));
        if (!doc)
            return;
        edit(xmlDocGetRootElement(doc));
        Parts.insert(name, DumpXml(doc));
        xmlFreeDoc(doc);
    }

    // xmlFreeNode does not detach a node from its parent, so the unlinking has to come first.
    static void Drop(xmlNode* n)
    {
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    }

    // Takes a sheet out of the workbook: its entry, relationship, content
    // type, part, the names defined on it and its line in the document
    // properties.
    void RemoveSheet(int index)
    {
        // A copy, because the name, path and document are still needed while the lists are being
        // changed.
        const TSheet sheet = Sheets.at(index);
        xmlNode* root = xmlDocGetRootElement(Workbook);
        for (xmlNode* s : Children(Child(root, "sheets"), "sheet"))
            if (Attr(s, "name") == sheet.Name)
                Drop(s);
        // In formulas a sheet name may stand in apostrophes, with those inside it doubled: It's is
        // written 'It''s'!. Both spellings are tested below.
        const QString quoted = QStringLiteral("'") +
                               QString(sheet.Name).replace(QStringLiteral("'"), QStringLiteral("''")) +
                               QStringLiteral("'!");
        for (xmlNode* dn : Children(Child(root, "definedNames"), "definedName")) {
            const QString text = Content(dn).trimmed();
            bool ok = false;
            // localSheetId is a position among the sheets, not a name. When sheet 1 goes, names
            // local to it are dropped and those of sheet 2 become local to sheet 1. A name without
            // the attribute leaves ok false and is judged by its text alone.
            const int local = Attr(dn, "localSheetId").toInt(&ok);
            if ((ok && local == index) || text.startsWith(sheet.Name + QStringLiteral("!"), Qt::CaseInsensitive) ||
                text.startsWith(quoted, Qt::CaseInsensitive))
                Drop(dn);
            else if (ok && local > index)
                SetAttr(dn, "localSheetId", QString::number(local - 1));
        }
        if (xmlNode* names = Child(root, "definedNames"); names && Children(names, "definedName").isEmpty())
            Drop(names);
        for (xmlNode* view : Children(Child(root, "bookViews"), "workbookView"))
            for (const char* a : {"activeTab", "firstSheet"}) {
                const int v = Attr(view, a).toInt();
                // Keeps the selected tab on the same sheet when one before it goes, or moves it
                // one to the left when that sheet itself goes. A missing attribute reads as 0 and
                // is left alone.
                if (v > 0 && v >= index)
                    SetAttr(view, a, QString::number(v - 1));
            }
        EditPart(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](xmlNode* rels) {
            for (xmlNode* r : Children(rels, "Relationship"))
                if (Attr(r, "Id") == sheet.RelId)
                    Drop(r);
        });
        EditPart(QStringLiteral("[Content_Types].xml"), [&](xmlNode* types) {
            // Content types name parts with a leading slash, which the paths kept here do not
            // have.
            for (xmlNode* o : Children(types, "Override"))
                if (Attr(o, "PartName") == QStringLiteral("/") + sheet.Path)
                    Drop(o);
        });
        EditPart(QStringLiteral("docProps/app.xml"), [&](xmlNode* props) {
            // The titles list the sheets; the heading pairs count them.
            bool removed = false;
            for (xmlNode* vector : Children(Child(props, "TitlesOfParts"), "vector")) {
                // The list can hold titles other than sheet names, so only the first equal one is
                // taken.
                for (xmlNode* item : Children(vector, "lpstr"))
                    if (!removed && Content(item) == sheet.Name) {
                        Drop(item);
                        removed = true;
                        SetAttr(vector, "size", QString::number(Attr(vector, "size").toInt() - 1));
                    }
            }
            if (!removed)
                return;
            for (xmlNode* vector : Children(Child(props, "HeadingPairs"), "vector"))
                for (xmlNode* variant : Children(vector, "variant"))
                    if (xmlNode* count = Child(variant, "i4")) {
                        const QByteArray n = QByteArray::number(qMax(0, Content(count).toInt() - 1));
                        xmlNodeSetContent(count, X(n.constData()));
                        // Only the first count found is lowered. The return leaves just this
                        // lambda.
                        return;
                    }
        });
        // The relationships of "xl/worksheets/sheet2.xml" lie in
        // "xl/worksheets/_rels/sheet2.xml.rels".
        const QString rels = QFileInfo(sheet.Path).path() + QStringLiteral("/_rels/") +
                             QFileInfo(sheet.Path).fileName() + QStringLiteral(".rels");
        for (const QString& part : {sheet.Path, rels}) {
            Order.removeAll(part);
            Parts.remove(part);
        }
        if (sheet.Doc)
            xmlFreeDoc(sheet.Doc);
        Sheets.removeAt(index);
        RemoveCalcChain = true;
    }

    // Shifts the references of every part of the sheet that names cells.
    void ShiftSheet(int sheet, int bandRow, int shift, xmlNode* skipFrom, int skipCount)
    {
        xmlNode* root = xmlDocGetRootElement(SheetDoc(sheet));
        xmlNode* data = Child(root, "sheetData");
        int skipped = 0;
        bool skipping = false;
        for (xmlNode* row = data->children; row; row = row->next) {
            if (!Is(row, "row"))
                continue;
            if (row == skipFrom)
                skipping = true;
            if (skipping && skipped < skipCount) {
                ++skipped;
                continue;
            }
            const int r = Attr(row, "r").toInt();
            // With band row 5 and shift 2, row 6 becomes row 8, its cells included. Rows up to the
            // band row keep their numbers.
            if (r > bandRow) {
                SetAttr(row, "r", QString::number(r + shift));
                for (xmlNode* c : Children(row, "c")) {
                    int col = 0, cr = 0;
                    if (ParseRef(Attr(c, "r"), col, cr))
                        SetAttr(c, "r", MakeRef(col, cr + shift));
                }
            }
            // Done for rows above the band as well, since a total in the heading may refer to rows
            // that have moved.
            for (xmlNode* c : Children(row, "c"))
                if (xmlNode* f = Child(c, "f")) {
                    const QString shifted = ShiftRefs(Content(f), bandRow, shift);
                    const QByteArray utf = shifted.toUtf8();
                    // xmlNodeSetContent would interpret entity references in the text, so it only
                    // clears the node; xmlNodeAddContent takes raw text, and a formula such as
                    // A1&B6 survives.
                    xmlNodeSetContent(f, nullptr);
                    xmlNodeAddContent(f, X(utf.constData()));
                }
        }
        // Changes an attribute only if it exists. An sqref may list several ranges separated by
        // blanks; ShiftRefs handles each match in the string.
        auto shiftAttr = [&](xmlNode* n, const char* name) {
            if (n && xmlHasProp(n, X(name)))
                SetAttr(n, name, ShiftRefs(Attr(n, name), bandRow, shift));
        };
        shiftAttr(Child(root, "dimension"), "ref");
        shiftAttr(Child(root, "autoFilter"), "ref");
        for (xmlNode* cf : Children(root, "conditionalFormatting"))
            shiftAttr(cf, "sqref");
        for (xmlNode* dv : Children(Child(root, "dataValidations"), "dataValidation"))
            shiftAttr(dv, "sqref");
        for (xmlNode* h : Children(Child(root, "hyperlinks"), "hyperlink"))
            shiftAttr(h, "ref");
        // Defined names of this sheet in the workbook.
        if (Workbook) {
            const QString name = Sheets[sheet].Name;
            for (xmlNode* dn : Children(Child(xmlDocGetRootElement(Workbook), "definedNames"), "definedName")) {
                const QString text = Content(dn);
                // The text is split at the "!" so that only the cell part is shifted and a sheet
                // name that looks like a reference, such as Q1, stays as it is.
                const int bang = text.lastIndexOf(QLatin1Char('!'));
                if (bang < 0)
                    continue;
                QString sheetPart = text.left(bang);
                if (sheetPart.startsWith(QLatin1Char('\'')))
                    sheetPart =
                        sheetPart.mid(1, sheetPart.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                if (sheetPart.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                const QByteArray utf = (text.left(bang + 1) + ShiftRefs(text.mid(bang + 1), bandRow, shift)).toUtf8();
                xmlNodeSetContent(dn, nullptr);
                xmlNodeAddContent(dn, X(utf.constData()));
            }
        }
    }
};

TXlsxTemplate::TXlsxTemplate() : D(new TImpl)
{
    SetVersion(QStringLiteral("TXlsxTemplate"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("01.06.2024"));
}

TXlsxTemplate::~TXlsxTemplate() = default;

// Drops the previous template first, so after a failure the old one is gone too and FLoaded stays
// false. Everything is read into memory, and the file is closed before the XML is looked at.
bool TXlsxTemplate::Load(const QString& fileName)
{
    D->Reset();
    FLoaded = false;
    ErrorList()->Clear();
    const QString failed = QStringLiteral("Не удалось прочитать шаблон ") + fileName + QStringLiteral(": ");
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    const QByteArray path = QFile::encodeName(fileName);
    if (archive_read_open_filename(a, path.constData(), 65536) != ARCHIVE_OK) {
        Errors().Add(failed + QString::fromUtf8(archive_error_string(a) ? archive_error_string(a) : "нет файла"));
        archive_read_free(a);
        return false;
    }
    archive_entry* entry = nullptr;
    bool ok = true;
    int r;
    while ((r = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                  : archive_entry_pathname(entry));
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        // The size in the entry's header is checked before unpacking. The loop below checks again
        // while it reads, because that size may be absent or not match the data.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > MaxPartSize) {
            Errors().Add(failed + QStringLiteral("слишком большая часть ") + name);
            ok = false;
            break;
        }
        QByteArray data;
        char buf[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) {
            data.append(buf, int(n));
            if (data.size() > MaxPartSize) {
                // Ends the reading the same way as a read error, so both are reported once, below.
                n = -1;
                break;
            }
        }
        if (n < 0) {
            Errors().Add(failed + QStringLiteral("повреждена часть ") + name);
            ok = false;
            break;
        }
        D->Order.append(name);
        D->Parts.insert(name, data);
    }
    // The loop also stops on warnings and errors; only the end of the archive counts as success.
    // Testing ok first avoids a second message after a break.
    if (ok && r != ARCHIVE_EOF) {
        Errors().Add(failed + QString::fromUtf8(archive_error_string(a) ? archive_error_string(a) : "ошибка архива"));
        ok = false;
    }
    archive_read_free(a);
    if (!ok)
        return false;

    // The sheets and where they lie.
    D->Workbook = ParseXml(D->Parts.value(QStringLiteral("xl/workbook.xml")));
    xmlDocPtr rels = ParseXml(D->Parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    if (!D->Workbook || !rels) {
        if (rels)
            xmlFreeDoc(rels);
        Errors().Add(failed + QStringLiteral("это не книга .xlsx"));
        return false;
    }
    // Relationship targets are relative to xl/ unless they start with a slash: both
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml".
    // cleanPath resolves any "..", so the result can be looked up in Parts.
    QHash<QString, QString> targets;
    for (xmlNode* rel : Children(xmlDocGetRootElement(rels), "Relationship")) {
        QString target = Attr(rel, "Target");
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        targets.insert(Attr(rel, "Id"), QDir::cleanPath(target));
    }
    xmlFreeDoc(rels);
    for (xmlNode* s : Children(Child(xmlDocGetRootElement(D->Workbook), "sheets"), "sheet")) {
        QString id;
        // The relationship id is matched by local name, whatever prefix its namespace has; sheetId
        // is a different attribute and is not taken.
        for (xmlAttr* at = s->properties; at; at = at->next)
            if (xmlStrcmp(at->name, X("id")) == 0)
                id = Str(at->children ? at->children->content : nullptr);
        TImpl::TSheet sheet;
        sheet.Name = Attr(s, "name");
        sheet.RelId = id;
        sheet.Path = targets.value(id);
        // An entry whose relationship leads to no part of the package is left out of the list.
        if (D->Parts.contains(sheet.Path))
            D->Sheets.append(sheet);
    }
    if (D->Sheets.isEmpty()) {
        Errors().Add(failed + QStringLiteral("в книге нет листов"));
        return false;
    }
    // Shared strings.
    if (xmlDocPtr ss = ParseXml(D->Parts.value(QStringLiteral("xl/sharedStrings.xml")))) {
        for (xmlNode* si : Children(xmlDocGetRootElement(ss), "si")) {
            QString text;
            for (xmlNode* n = si->children; n; n = n->next) {
                if (Is(n, "t"))
                    text += Content(n);
                else if (Is(n, "r"))
                    if (xmlNode* t = Child(n, "t"))
                        text += Content(t);
            }
            // Appended even when empty, because cells refer to these texts by position.
            D->Shared.append(text);
        }
        xmlFreeDoc(ss);
    }
    // Only the first sheet is tried here; the others are parsed when they are selected or written
    // to.
    if (!D->SheetData(0)) {
        Errors().Add(failed + QStringLiteral("лист не читается"));
        return false;
    }
    FLoaded = true;
    return true;
}

// Removes the named sheet or, with keepOnly, all the others. False when nothing is loaded, the
// name is not found or the last sheet would go. The selection returns to the first sheet, so
// SelectSheet belongs after this call.
bool TXlsxTemplate::DeleteSheets(const QString& sheetName, bool keepOnly)
{
    int named = -1;
    for (int i = 0; FLoaded && i < D->Sheets.size(); ++i)
        if (D->Sheets[i].Name.compare(sheetName.trimmed(), Qt::CaseInsensitive) == 0)
            named = i;
    if (named < 0)
        return false;
    // A workbook keeps at least one sheet.
    if (!keepOnly && D->Sheets.size() == 1)
        return false;
    const QString kept = keepOnly ? D->Sheets[named].Name : QString();
    // Going down keeps the indices still to be visited valid. It also keeps named right: sheets
    // before it are removed only after the loop has passed it.
    for (int i = D->Sheets.size() - 1; i >= 0; --i)
        if (keepOnly ? i != named : i == named)
            D->RemoveSheet(i);
    D->Current = 0;
    // The sheet left in front is the selected tab.
    if (xmlDocPtr doc = D->SheetDoc(0))
        for (xmlNode* view : Children(Child(xmlDocGetRootElement(doc), "sheetViews"), "sheetView"))
            SetAttr(view, "tabSelected", QStringLiteral("1"));
    return true;
}

QStringList TXlsxTemplate::SheetNames() const
{
    QStringList r;
    for (const auto& s : D->Sheets)
        r.append(s.Name);
    return r;
}

bool TXlsxTemplate::SelectSheet(const QString& name)
{
    for (int i = 0; i < D->Sheets.size(); ++i)
        if (D->Sheets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return SelectSheet(i);
    return false;
}

// Parses the sheet at once, so an unreadable one is refused here and the previous selection stays.
bool TXlsxTemplate::SelectSheet(int index)
{
    if (!D->SheetData(index))
        return false;
    D->Current = index;
    return true;
}

// Fills the marker wherever it stands in the current sheet and returns the number of changed
// cells, not of markers: a cell with the marker twice counts once. Case and outer blanks are
// ignored, so "{ Name }" answers to "name".
int TXlsxTemplate::SetValue(const QString& name, const QVariant& value)
{
    xmlNode* data = D->SheetData(D->Current);
    if (!data)
        return 0;
    static const QRegularExpression marker(QStringLiteral("\\{([^{}]+)\\}"));
    const QString key = name.trimmed();
    auto lookup = [&](const QString& found, QVariant& v) {
        if (found.trimmed().compare(key, Qt::CaseInsensitive) != 0)
            return false;
        v = value;
        return true;
    };
    int count = 0;
    for (xmlNode* row : Children(data, "row"))
        for (xmlNode* c : Children(row, "c"))
            if (D->FillCell(c, marker, lookup))
                ++count;
    return count;
}

// Accepts an address in the current sheet or a defined name, which may lie in another sheet; the
// selection does not change. A text that reads as an address, such as "ABC12", is never looked up
// as a name. Missing rows and cells are created.
bool TXlsxTemplate::SetCell(const QString& refOrName, const QVariant& value)
{
    int col = 0, row = 0;
    int sheet = D->Current;
    if (!ParseRef(refOrName, col, row)) {
        // A defined name: "Лист1!$B$2" or "'Лист 1'!$B$2".
        if (!D->Workbook)
            return false;
        bool found = false;
        for (xmlNode* dn : Children(Child(xmlDocGetRootElement(D->Workbook), "definedNames"), "definedName")) {
            if (Attr(dn, "name").compare(refOrName.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            const QString text = Content(dn);
            const int bang = text.lastIndexOf(QLatin1Char('!'));
            // left() with a negative length would return the whole text; the qMax turns a name
            // without "!" into an empty sheet name, which then matches no sheet.
            QString sheetName = text.left(qMax(0, bang));
            if (sheetName.startsWith(QLatin1Char('\'')))
                sheetName = sheetName.mid(1, sheetName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            sheet = -1;
            for (int i = 0; i < D->Sheets.size(); ++i)
                if (D->Sheets[i].Name.compare(sheetName, Qt::CaseInsensitive) == 0)
                    sheet = i;
            // A name that covers a range fails in ParseRef, so only names of a single cell can be
            // written to.
            found = sheet >= 0 && ParseRef(text.mid(bang + 1), col, row);
            break;
        }
        if (!found)
            return false;
    }
    xmlNode* data = D->SheetData(sheet);
    if (!data)
        return false;
    xmlNode* rowNode = nullptr;
    xmlNode* before = nullptr;
    // Rows have to stand in ascending order in the XML, so the search stops at the first larger
    // one and a new row goes in front of it. The cells of the row are handled the same way: with
    // A2 and D2 present, B2 is put before D2.
    for (xmlNode* r : Children(data, "row")) {
        const int n = Attr(r, "r").toInt();
        if (n == row) {
            rowNode = r;
            break;
        }
        if (n > row) {
            before = r;
            break;
        }
    }
    if (!rowNode) {
        rowNode = xmlNewNode(data->ns, X("row"));
        SetAttr(rowNode, "r", QString::number(row));
        if (before)
            xmlAddPrevSibling(before, rowNode);
        else
            xmlAddChild(data, rowNode);
    }
    xmlNode* cell = nullptr;
    before = nullptr;
    for (xmlNode* c : Children(rowNode, "c")) {
        int cc = 0, cr = 0;
        ParseRef(Attr(c, "r"), cc, cr);
        if (cc == col) {
            cell = c;
            break;
        }
        if (cc > col) {
            before = c;
            break;
        }
    }
    if (!cell) {
        cell = xmlNewNode(data->ns, X("c"));
        SetAttr(cell, "r", MakeRef(col, row));
        if (before)
            xmlAddPrevSibling(before, cell);
        else
            xmlAddChild(rowNode, cell);
    }
    TImpl::SetCellValue(cell, value);
    return true;
}

// Reads the current sheet, changes made since loading included. A cell that does not exist and an
// empty one both give an empty text.
QString TXlsxTemplate::CellText(const QString& ref) const
{
    int col = 0, row = 0;
    xmlNode* data = D->SheetData(D->Current);
    if (!data || !ParseRef(ref, col, row))
        return QString();
    // Normalised, so "$b$3" finds the cell stored as "B3".
    const QString want = MakeRef(col, row);
    for (xmlNode* r : Children(data, "row"))
        if (Attr(r, "r").toInt() == row)
            for (xmlNode* c : Children(r, "c"))
                if (Attr(c, "r").compare(want, Qt::CaseInsensitive) == 0)
                    return D->CellText(c);
    return QString();
}

// Takes all records of an open data set and passes them to the overload below. A null or closed
// data set gives -1, the same result as a missing band row, while an empty one gives 0.
int TXlsxTemplate::FillRows(const QString& prefix, TDataSet* dataSet)
{
    if (!dataSet || !dataSet->Active())
        return -1;
    dataSet->FetchAll();
    QList<QVariantList> rows;
    for (int r = 0; r < dataSet->RecordCount(); ++r)
        rows.append(QVariantList(dataSet->Row(r).cbegin(), dataSet->Row(r).cend()));
    return FillRows(prefix, dataSet->FieldNames(), rows);
}

// Repeats the first row holding a "{prefix." marker once per data row and returns their number, or
// -1 without such a row. With band row 5 and three data rows the copies take rows 5, 6 and 7 and
// the old row 6 becomes row 8. No data removes the band row and moves the rest up by one.
int TXlsxTemplate::FillRows(const QString& prefix, const QStringList& fields, const QList<QVariantList>& rows)
{
    xmlNode* data = D->SheetData(D->Current);
    if (!data)
        return -1;
    const QString start = QStringLiteral("{") + prefix.trimmed() + QStringLiteral(".");
    xmlNode* band = nullptr;
    for (xmlNode* r : Children(data, "row")) {
        for (xmlNode* c : Children(r, "c"))
            if (D->CellText(c).contains(start, Qt::CaseInsensitive)) {
                band = r;
                break;
            }
        if (band)
            break;
    }
    if (!band)
        return -1;
    const int bandRow = Attr(band, "r").toInt();
    const int n = rows.size();
    const int shift = n - 1;
    // Field names are compared in upper case; if a name occurs twice, the later column wins.
    QHash<QString, int> index;
    for (int i = 0; i < fields.size(); ++i)
        index.insert(fields.at(i).trimmed().toUpper(), i);
    // Built for each call because the prefix is part of it, and escaped since a prefix may hold
    // characters special to a pattern. Markers without this prefix do not match and stay in the
    // copies.
    const QRegularExpression marker(QStringLiteral("\\{") + QRegularExpression::escape(prefix.trimmed()) +
                                        QStringLiteral("\\.([^{}]+)\\}"),
                                    QRegularExpression::CaseInsensitiveOption);
    // The copies, each after the previous one.
    xmlNode* previous = band;
    for (int i = 0; i < n; ++i) {
        // A deep copy of the untouched band row, so each copy starts with all its markers.
        xmlNode* copy = xmlDocCopyNode(band, band->doc, 1);
        const int newRow = bandRow + i;
        SetAttr(copy, "r", QString::number(newRow));
        const QVariantList& values = rows.at(i);
        auto lookup = [&](const QString& field, QVariant& v) {
            // An unknown field, or a row with fewer values than fields, gives a null value and so
            // blanks the marker instead of leaving it visible.
            const int k = index.value(field.trimmed().toUpper(), -1);
            v = k >= 0 ? values.value(k) : QVariant();
            return true;
        };
        for (xmlNode* c : Children(copy, "c")) {
            int col = 0, cr = 0;
            if (ParseRef(Attr(c, "r"), col, cr))
                SetAttr(c, "r", MakeRef(col, newRow));
            if (xmlNode* f = Child(c, "f")) {
                const QByteArray utf = MoveBandRefs(Content(f), bandRow, newRow).toUtf8();
                xmlNodeSetContent(f, nullptr);
                xmlNodeAddContent(f, X(utf.constData()));
            }
            D->FillCell(c, marker, lookup);
        }
        xmlAddNextSibling(previous, copy);
        previous = copy;
    }
    // The rows below move, the band row's merges are repeated on the copies.
    xmlNode* root = xmlDocGetRootElement(D->SheetDoc(D->Current));
    xmlNode* merges = Child(root, "mergeCells");
    // These merges have to leave the list before the shift. As ranges ending on the band row they
    // would grow: "A5:C5" would become one block "A5:C7" instead of a merge in each of the three
    // rows.
    QList<QPair<int, int>> bandMerges; // columns of merges lying in the band row
    if (merges) {
        for (xmlNode* m : Children(merges, "mergeCell")) {
            const QStringList ends = Attr(m, "ref").split(QLatin1Char(':'));
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (ends.size() == 2 && ParseRef(ends[0], c1, r1) && ParseRef(ends[1], c2, r2) && r1 == bandRow &&
                r2 == bandRow) {
                bandMerges.append({c1, c2});
                xmlUnlinkNode(m);
                xmlFreeNode(m);
            }
        }
    }
    // The band row must still be in the tree here, since band->next is how the first copy is
    // found; it is freed only at the end.
    D->ShiftSheet(D->Current, bandRow, shift, band->next, n);
    if (merges) {
        for (xmlNode* m : Children(merges, "mergeCell"))
            SetAttr(m, "ref", ShiftRefs(Attr(m, "ref"), bandRow, shift));
        for (int i = 0; i < n; ++i)
            for (const auto& cols : bandMerges) {
                xmlNode* m = xmlNewChild(merges, merges->ns, X("mergeCell"), nullptr);
                SetAttr(m, "ref",
                        MakeRef(cols.first, bandRow + i) + QStringLiteral(":") + MakeRef(cols.second, bandRow + i));
            }
        const int count = Children(merges, "mergeCell").size();
        // An empty mergeCells element is not valid in a worksheet, so it goes once its last merge
        // has gone.
        if (count == 0) {
            xmlUnlinkNode(merges);
            xmlFreeNode(merges);
        } else {
            SetAttr(merges, "count", QString::number(count));
        }
    }
    xmlUnlinkNode(band);
    xmlFreeNode(band);
    D->RemoveCalcChain = true;
    return n;
}

// The number, from 1, of the row FillRows would repeat for this prefix, or 0 if there is none.
// FillRows replaces the markers, so the question has to be asked before it.
int TXlsxTemplate::MarkerRow(const QString& prefix) const
{
    const QString start = QStringLiteral("{") + prefix.trimmed() + QStringLiteral(".");
    for (xmlNode* r : Children(D->SheetData(D->Current), "row"))
        for (xmlNode* c : Children(r, "c"))
            if (D->CellText(c).contains(start, Qt::CaseInsensitive))
                return Attr(r, "r").toInt();
    return 0;
}

// One col element can cover several columns: min 2 and max 4 hold the width for B to D. Returns 0
// when the sheet sets no width for the column.
double TXlsxTemplate::ColumnWidth(int col) const
{
    xmlDocPtr doc = D->SheetDoc(D->Current);
    for (xmlNode* c : Children(Child(doc ? xmlDocGetRootElement(doc) : nullptr, "cols"), "col"))
        if (Attr(c, "min").toInt() <= col && col <= Attr(c, "max").toInt())
            return Attr(c, "width").toDouble();
    return 0;
}

// The height is in points. Only a row present in the XML can be set; otherwise the result is
// false.
bool TXlsxTemplate::SetRowHeight(int row, double points)
{
    for (xmlNode* r : Children(D->SheetData(D->Current), "row"))
        if (Attr(r, "r").toInt() == row) {
            SetAttr(r, "ht", QString::number(points, 'f', 2));
            // Marks the height as set by hand, so that the spreadsheet program does not fit it to
            // the content.
            SetAttr(r, "customHeight", QStringLiteral("1"));
            return true;
        }
    return false;
}

// The markers left in the current sheet with their braces, in reading order and with repeats, as
// after a fill that did not know them all.
QStringList TXlsxTemplate::Markers() const
{
    QStringList r;
    xmlNode* data = D->SheetData(D->Current);
    static const QRegularExpression marker(QStringLiteral("\\{[^{}]+\\}"));
    for (xmlNode* row : Children(data, "row"))
        for (xmlNode* c : Children(row, "c")) {
            auto it = marker.globalMatch(D->CellText(c));
            while (it.hasNext())
                r.append(it.next().captured(0));
        }
    return r;
}

// Blanks what has not been filled and returns the number of cells. A cell that was only a marker
// becomes empty; in other text just the marker disappears. Belongs at the end, since later fills
// find nothing to replace.
int TXlsxTemplate::ClearMarkers()
{
    xmlNode* data = D->SheetData(D->Current);
    static const QRegularExpression marker(QStringLiteral("\\{([^{}]+)\\}"));
    auto blank = [](const QString&, QVariant& v) {
        v = QVariant();
        return true;
    };
    int count = 0;
    for (xmlNode* row : Children(data, "row"))
        for (xmlNode* c : Children(row, "c"))
            if (D->FillCell(c, marker, blank))
                ++count;
    return count;
}

bool TXlsxTemplate::SaveAs(const QString& fileName)
{
    if (!FLoaded) {
        Errors().Add(QStringLiteral("Шаблон не загружен."));
        return false;
    }
    // Copies, so Parts and Order keep the loaded state and the template can be edited further and
    // saved again.
    QHash<QString, QByteArray> parts = D->Parts;
    QStringList order = D->Order;
    for (const auto& s : D->Sheets)
        if (s.Doc)
            parts.insert(s.Path, DumpXml(s.Doc));
    if (D->RemoveCalcChain) {
        // Rows moved: the calculation chain no longer matches; the workbook
        // recalculates on opening instead.
        order.removeAll(QStringLiteral("xl/calcChain.xml"));
        // Both the content type and the relationship have to go with the part, or the workbook
        // would refer to something the package lacks. [^>]* keeps each match within one element.
        static const QRegularExpression ovr(QStringLiteral("<Override[^>]*calcChain[^>]*/>"));
        static const QRegularExpression rel(QStringLiteral("<Relationship[^>]*calcChain[^>]*/>"));
        const QString ct = QString::fromUtf8(parts.value(QStringLiteral("[Content_Types].xml"))).remove(ovr);
        parts.insert(QStringLiteral("[Content_Types].xml"), ct.toUtf8());
        const QString wr = QString::fromUtf8(parts.value(QStringLiteral("xl/_rels/workbook.xml.rels"))).remove(rel);
        parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), wr.toUtf8());
        if (D->Workbook) {
            xmlNode* root = xmlDocGetRootElement(D->Workbook);
            xmlNode* calc = Child(root, "calcPr");
            if (!calc) {
                calc = xmlNewNode(root->ns, X("calcPr"));
                // The schema fixes the order of the workbook's children, and calcPr comes after
                // the defined names, or after the sheets when there are none.
                xmlNode* after = Child(root, "definedNames");
                if (!after)
                    after = Child(root, "sheets");
                if (after)
                    xmlAddNextSibling(after, calc);
                else
                    xmlAddChild(root, calc);
            }
            SetAttr(calc, "fullCalcOnLoad", QStringLiteral("1"));
        }
    }
    // Written last, when the calcPr change is in the tree along with earlier changes to sheets and
    // defined names.
    if (D->Workbook)
        parts.insert(QStringLiteral("xl/workbook.xml"), DumpXml(D->Workbook));

    const QFileInfo fi(fileName);
    if (!QDir().mkpath(fi.absolutePath())) {
        Errors().Add(QStringLiteral("Не удается создать каталог:\r\n") + fi.absolutePath());
        return false;
    }
    // Checked before the zip is built, so that a target which is a folder or not writable gets its
    // own message.
    if (fi.exists() && (fi.isDir() || !fi.isWritable())) {
        Errors().Add(QStringLiteral("Файл используется: ") + fileName);
        return false;
    }
    // The zip is made in memory and written under a temporary name that is
    // renamed over the target only when it is complete.
    const QByteArray zip = TImpl::Zip(order, parts);
    QString error;
    if (!TClassCFFile::WriteFileAtomic(fileName, zip, &error)) {
        Errors().Add(QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}
