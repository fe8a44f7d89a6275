/*
 * Keeps rows in memory with a cursor over them, and lets fields read and write the row the cursor
 * is on. Row numbers are absolute: FDropped counts the rows already discarded from the front, so
 * row n sits at FRows[n - FDropped]. Moves ask FetchMore for rows when the held ones run out,
 * which lets a derived class load them in portions, while the base simply has none to add. In
 * one-way mode passed rows are discarded as the cursor advances. Sorting and searching read
 * everything first.
 */
#include "DataSetUnit.h"

#include <algorithm>

namespace {
const QVector<QVariant>& emptyRow()
{
    // Static because Row() returns a reference, which must stay valid after the call.
    static const QVector<QVariant> r;
    return r;
}

int compareVariants(const QVariant& a, const QVariant& b)
{
    // Nulls sort before any value and equal each other, so Locate can search for a null.
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Values of types that have no order between them are compared as text, so a sort still gets a
    // definite answer.
    return QString::compare(a.toString(), b.toString());
}
} // namespace

// ---- TField ----

QString TField::FieldName() const
{
    return IsValid() ? FDataSet->FieldDef(FIndex).Name : QString();
}

TFieldType TField::DataType() const
{
    return IsValid() ? FDataSet->FieldDef(FIndex).DataType : ftUnknown;
}

int TField::Size() const
{
    return IsValid() ? FDataSet->FieldDef(FIndex).Size : 0;
}

QVariant TField::Value() const
{
    // Nothing is cached in the field: it reads the row under the cursor at each call, so one
    // TField can serve a whole loop over the dataset.
    return IsValid() ? FDataSet->CurrentValue(FIndex) : QVariant();
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 is shown as 0.3.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

int TField::AsInteger() const
{
    // Null and text that is not a number give 0; use IsNull to tell them from a real zero.
    return Value().toInt();
}

qint64 TField::AsLargeInt() const
{
    return Value().toLongLong();
}

double TField::AsFloat() const
{
    return Value().toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    // Text is tested here because QVariant::toBool would take "F" or "N" as true. Any text outside
    // this list is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QStringLiteral("T") || s == QStringLiteral("TRUE") || s == QStringLiteral("1") ||
               s == QStringLiteral("Y");
    }
    return v.toBool();
}

QDate TField::AsDate() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    // A plain date becomes the start of that day.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

void TField::SetValue(const QVariant& value) const
{
    // Const because the write goes to the dataset's current row, not to the field; an unbound
    // field ignores it.
    if (IsValid())
        FDataSet->SetCurrentValue(FIndex, value);
}

// ---- TDataSet ----

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::ClearFields()
{
    FFields.clear();
    FNameIndex.clear();
    ResetRows();
}

int TDataSet::AddField(const TFieldDef& def)
{
    FFields.append(def);
    // The name lookup is rebuilt on the next search, so each change of the field list must empty
    // it.
    FNameIndex.clear();
    // Rows already held get a null for the new column, so their length keeps matching the field
    // list.
    for (auto& r : FRows)
        r.append(QVariant());
    return FFields.size() - 1;
}

int TDataSet::AddField(const QString& name, TFieldType type, int size, int scale)
{
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Scale = scale;
    return AddField(d);
}

void TDataSet::SetFieldDefs(const QVector<TFieldDef>& defs)
{
    // Old rows are laid out by the old columns and cannot be kept.
    ResetRows();
    FFields = defs;
    FNameIndex.clear();
}

QStringList TDataSet::FieldNames() const
{
    QStringList l;
    for (const TFieldDef& d : FFields)
        l.append(d.Name);
    return l;
}

int TDataSet::FieldIndex(const QString& name) const
{
    // Filled from the last field to the first, so that with duplicate names the first one wins:
    // for ID, NAME, ID the name ID gives 0. Lookup ignores case and outer blanks; an unknown name
    // gives -1.
    if (FNameIndex.isEmpty() && !FFields.isEmpty())
        for (int i = FFields.size() - 1; i >= 0; --i)
            FNameIndex.insert(FFields[i].Name.toUpper(), i);
    return FNameIndex.value(name.trimmed().toUpper(), -1);
}

TField TDataSet::FindField(const QString& name)
{
    const int i = FieldIndex(name);
    // An unknown name gives an unbound field, whose reads return empty values, rather than an
    // error.
    return i < 0 ? TField() : TField(this, i);
}

TField TDataSet::FieldByName(const QString& name)
{
    return FindField(name);
}

TField TDataSet::Field(int index)
{
    return (index >= 0 && index < FFields.size()) ? TField(this, index) : TField();
}

void TDataSet::Open()
{
    FActive = true;
    First();
}

void TDataSet::Close()
{
    ResetRows();
    FActive = false;
}

void TDataSet::ResetRows()
{
    FRows.clear();
    FDropped = 0;
    FCur = -1;
    FEof = true;
    FBof = true;
}

int TDataSet::RecordCount()
{
    // Counts rows read so far, dropped ones included: 5 dropped and 1 held give 6.
    return FDropped + FRows.size();
}

bool TDataSet::IsEmpty()
{
    // One row is enough to decide, so the rest is not read.
    if (FRows.isEmpty() && !AllFetched())
        FetchMore(1);
    return FDropped + FRows.size() == 0;
}

void TDataSet::First()
{
    if (FDropped > 0) {
        // Forward-only: what was passed is gone.
        FCur = FDropped;
        // The cursor goes to the oldest row still held, which is not the first row of the result.
        FBof = true;
        FEof = FRows.isEmpty();
        return;
    }
    if (FRows.isEmpty() && !AllFetched())
        FetchMore(1);
    FBof = true;
    if (FRows.isEmpty()) {
        FCur = -1;
        FEof = true;
    } else {
        FCur = 0;
        FEof = false;
    }
}

void TDataSet::Next()
{
    if (FCur < 0) {
        FEof = true;
        return;
    }
    FBof = false;
    const int local = FCur - FDropped;
    // One-way mode reads a row at a time to hold little; otherwise portions of 256 save calls.
    if (local + 1 >= FRows.size() && !AllFetched())
        FetchMore(FUniDirectional ? 1 : 256);
    if (local + 1 < FRows.size()) {
        ++FCur;
        FEof = false;
        if (FUniDirectional && FCur - FDropped > 0) {
            // Example: FCur 5, FDropped 5 and one row held. Another row is fetched, FCur becomes
            // 6, one row is dropped and FDropped becomes 6, so the cursor is again at local
            // position 0.
            const int drop = FCur - FDropped;
            FRows.remove(0, drop);
            FDropped += drop;
        }
    } else {
        // The cursor stays on the last row and only the flag tells that the end was passed.
        FEof = true;
    }
}

void TDataSet::Prior()
{
    FEof = false;
    // Cannot step back past dropped rows; at the oldest held row only FBof is set.
    if (FCur > FDropped) {
        --FCur;
        FBof = false;
    } else {
        FBof = true;
    }
}

void TDataSet::Last()
{
    if (!FUniDirectional)
        FetchAll();
    else
        while (!AllFetched() && FetchMore(1024)) {
            // Keeps just the newest row of each portion, so memory stays bounded: with 1025 rows
            // held, 1024 go and FDropped grows by 1024.
            const int drop = FRows.size() - 1;
            if (drop > 0) {
                FRows.remove(0, drop);
                FDropped += drop;
            }
        }
    FEof = true;
    FBof = FRows.isEmpty();
    FCur = FRows.isEmpty() ? -1 : FDropped + FRows.size() - 1;
    // FEof is set only by a Next beyond the last row, so the row reached here can still be
    // processed by a loop testing it.
    if (FCur >= 0)
        FEof = false;
}

bool TDataSet::MoveTo(int row)
{
    // Also refuses negative numbers, since FDropped is never below 0.
    if (row < FDropped)
        return false;
    // Asks for at least the missing rows: for row 300 with 10 held and none dropped, 291. A target
    // beyond the end returns false and leaves the cursor where it was.
    while (row - FDropped >= FRows.size() && !AllFetched())
        if (!FetchMore(qMax(256, row - FDropped - FRows.size() + 1)))
            break;
    if (row - FDropped >= FRows.size() || row < 0)
        return false;
    FCur = row;
    FEof = false;
    FBof = row == 0;
    return true;
}

// An override must return false when it can add nothing more, because the fetch loops stop on that
// or on AllFetched().
bool TDataSet::FetchMore(int)
{
    return false;
}

void TDataSet::FetchAll()
{
    while (!AllFetched())
        if (!FetchMore(4096))
            break;
}

void TDataSet::AddFetchedRow(QVector<QVariant>&& values)
{
    // The cursor is not touched, so rows can be added while it stands on one.
    FRows.append(std::move(values));
}

QVariant TDataSet::Value(int row, int col) const
{
    const int local = row - FDropped;
    if (local < 0 || local >= FRows.size() || col < 0 || col >= FFields.size())
        return QVariant();
    // A row shorter than the field list reads as null in the missing columns.
    return FRows[local].value(col);
}

QVariant TDataSet::CurrentValue(int col) const
{
    return Value(FCur, col);
}

void TDataSet::SetCurrentValue(int col, const QVariant& value)
{
    const int local = FCur - FDropped;
    if (local < 0 || local >= FRows.size() || col < 0 || col >= FFields.size())
        return;
    // Indexes the row directly, so the row must be as long as the field list, unlike in the read
    // above.
    FRows[local][col] = value;
}

// The reference points into the row store: do not keep it over a fetch, a move or an edit.
const QVector<QVariant>& TDataSet::Row(int row) const
{
    const int local = row - FDropped;
    if (local < 0 || local >= FRows.size())
        return emptyRow();
    return FRows[local];
}

void TDataSet::Append()
{
    FActive = true;
    FRows.append(QVector<QVariant>(FFields.size()));
    FCur = FDropped + FRows.size() - 1;
    FEof = false;
    FBof = false;
}

void TDataSet::AppendRow(const QVector<QVariant>& values)
{
    QVector<QVariant> r = values;
    // Pads short rows with nulls and cuts long ones to the field count.
    r.resize(FFields.size());
    FRows.append(r);
    FActive = true;
    // Only the first row added to an empty set takes the cursor; later ones leave it, unlike
    // Append.
    if (FCur < 0) {
        FCur = FDropped;
        FEof = false;
        FBof = true;
    }
}

void TDataSet::Delete()
{
    const int local = FCur - FDropped;
    if (local < 0 || local >= FRows.size())
        return;
    FRows.removeAt(local);
    // After removal the cursor is on the following row; if the last one went, it steps back: with
    // 3 rows and the cursor on 2, it ends on 1.
    if (local >= FRows.size())
        FCur = FRows.isEmpty() ? -1 : FDropped + FRows.size() - 1;
    FEof = FRows.isEmpty();
}

void TDataSet::EmptyDataSet()
{
    // Keeps the fields and, unlike Close, leaves FActive as it is.
    FRows.clear();
    FDropped = 0;
    FCur = -1;
    FEof = true;
    FBof = true;
}

void TDataSet::AddIndex(const QString& name, const QString& fields)
{
    FIndexes.insert(name, fields);
}

void TDataSet::DeleteIndex(const QString& name)
{
    FIndexes.remove(name);
    // The rows keep their present order; only the selection is dropped.
    if (FIndexName == name)
        FIndexName.clear();
}

void TDataSet::SetIndexName(const QString& name)
{
    FIndexName = name;
    // Sorts once, at selection: rows appended later are not put in order, and an empty or unknown
    // name is stored without moving anything.
    if (!name.isEmpty() && FIndexes.contains(name)) {
        FetchAll();
        SortRows(FIndexes.value(name));
        First();
    }
}

void TDataSet::SortRows(const QString& fields)
{
    struct Key {
        int Col;
        bool Desc;
    };
    QVector<Key> keys;
    for (const QString& part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString f = part.trimmed();
        bool desc = false;
        if (f.toUpper().endsWith(QStringLiteral(" DESC"))) {
            desc = true;
            // Cuts the five characters of " DESC": "NAME DESC" becomes "NAME".
            f = f.left(f.size() - 5).trimmed();
        }
        const int c = FieldIndex(f);
        // Unknown columns are skipped, and a list with none left leaves the order alone.
        if (c >= 0)
            keys.append({c, desc});
    }
    if (keys.isEmpty())
        return;
    // Stable, so rows equal in all keys keep their order. For "DEPT;PAY DESC" departments ascend
    // and pay falls within each.
    std::stable_sort(FRows.begin(), FRows.end(), [&](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        for (const Key& k : keys) {
            const int c = compareVariants(a.value(k.Col), b.value(k.Col));
            if (c != 0)
                return k.Desc ? c > 0 : c < 0;
        }
        return false;
    });
}

bool TDataSet::Locate(const QString& fields, const QVariantList& values)
{
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVector<int> cols;
    for (const QString& n : names)
        cols.append(FieldIndex(n));
    // An unknown field or a count of values that differs from the fields fails before anything is
    // fetched.
    if (cols.contains(-1) || cols.size() != values.size())
        return false;
    FetchAll();
    for (int i = 0; i < FRows.size(); ++i) {
        bool eq = true;
        // All columns must match, and the first matching row wins. Without a match the cursor
        // stays where it was.
        for (int k = 0; k < cols.size() && eq; ++k)
            eq = compareVariants(FRows[i].value(cols[k]), values[k]) == 0;
        if (eq) {
            FCur = FDropped + i;
            FEof = false;
            FBof = i == 0;
            return true;
        }
    }
    return false;
}
