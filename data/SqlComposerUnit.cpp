#include "SqlComposerUnit.h"

QString TSqlComposer::Stored(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : QStringLiteral(" ") + t + QStringLiteral(" ");
}

void TSqlComposer::SetFilter(const QString& sqlWithParams, const QVariantList& values, const QStringList& names)
{
    FFilter.Text = Stored(sqlWithParams);
    FFilter.Values = values;
    FFilter.Names = names;
}

void TSqlComposer::SetWherePart(int index, const QString& text, const QVariantList& values, const QStringList& names)
{
    if (index < 0)
        return;
    while (FParts.size() <= index)
        FParts.append(TPart());
    TPart& p = FParts[index];
    p.Text = Stored(text);
    p.Values = values;
    p.Names = names;
}

QString TSqlComposer::WherePart(int index) const
{
    return index >= 0 && index < FParts.size() ? FParts.at(index).Text : QString();
}

bool TSqlComposer::ClearWhereParts(const QList<int>& indices)
{
    if (FParts.isEmpty())
        return false;
    if (indices.contains(-1)) {
        FParts.clear();
    } else {
        for (int i : indices)
            if (i >= 0 && i < FParts.size())
                FParts[i] = TPart();
    }
    return true;
}

QString TSqlComposer::WherePartsText() const
{
    QString r;
    for (const TPart& p : FParts)
        r += p.Text;
    return r;
}

void TSqlComposer::SetParam(const QString& name, const QVariant& value)
{
    for (auto& p : FParams)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    FParams.append({name, value});
}

void TSqlComposer::ClickSortMark(const QString& field, bool add)
{
    if (field.isEmpty())
        return;
    int found = -1;
    for (int i = 0; i < FMarks.size(); ++i)
        if (FMarks[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            found = i;
    if (add) {
        if (found >= 0)
            FMarks[found].Desc = !FMarks[found].Desc;
        else
            FMarks.append({field, false});
    } else {
        const bool desc = found >= 0 ? !FMarks[found].Desc : false;
        FMarks = {{field, desc}};
    }
}

int TSqlComposer::SortMarkOf(const QString& field, bool* desc) const
{
    if (field.isEmpty())
        return 0;
    for (int i = 0; i < FMarks.size(); ++i)
        if (FMarks[i].Field.compare(field, Qt::CaseInsensitive) == 0) {
            if (desc)
                *desc = FMarks[i].Desc;
            return i + 1;
        }
    return 0;
}

void TSqlComposer::ApplySortMarks(const std::function<QString(const QString&)>& resolve)
{
    QString list;
    for (const TSortMark& m : FMarks) {
        const QString column = resolve(m.Field);
        if (column.isEmpty())
            continue;
        list += column;
        list += m.Desc ? QStringLiteral(" desc, ") : QStringLiteral(", ");
    }
    if (!list.isEmpty()) {
        list.chop(2);
        FOrderBy = QStringLiteral(" order by ") + list;
    } else {
        FOrderBy.clear();
    }
}

QString TSqlComposer::Sql() const
{
    if (!FPlaceholder.isEmpty()) {
        QString sql = FBaseText;
        sql.replace(FPlaceholder, FFilter.Text + WherePartsText(), Qt::CaseInsensitive);
        return sql + FOrderBy;
    }
    return FBaseText + FFilter.Text + WherePartsText() + FOrderBy;
}

QList<TSqlComposer::TBinding> TSqlComposer::Bindings() const
{
    QList<TBinding> r = FParams;
    auto add = [&r](const TPart& part) {
        for (int i = 0; i < part.Names.size() && i < part.Values.size(); ++i)
            r.append({part.Names.at(i), part.Values.at(i)});
    };
    add(FFilter);
    for (const TPart& p : FParts)
        add(p);
    return r;
}

QList<TSqlComposer::TBinding> TSqlComposer::BindingsFor(const QStringList& placeNames) const
{
    QList<TBinding> r;
    for (const TBinding& b : Bindings())
        if (placeNames.contains(b.first, Qt::CaseInsensitive))
            r.append(b);
    return r;
}
