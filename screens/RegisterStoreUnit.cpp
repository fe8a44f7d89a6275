/*
 * Saves a register's column widths and filter field as text settings under a caller's prefix and
 * puts them back later. Reading validates the text and falls back to defaults, so missing or
 * damaged settings still give a usable form.
 */
#include "RegisterStoreUnit.h"

#include "ClassMainSettingsUnit.h"
#include "FormGridViewUnit.h"

namespace {
QString read(const QString& name)
{
    // Without a settings instance reads give an empty string and writes are dropped.
    TClassMainSettings* s = TClassMainSettings::Instance();
    return s ? s->GetSectionParam(QStringLiteral("Forms"), name) : QString();
}

void write(const QString& name, const QString& value)
{
    if (TClassMainSettings* s = TClassMainSettings::Instance())
        s->SetSectionParam(QStringLiteral("Forms"), name, value);
}
} // namespace

QList<int> TRegisterStore::ColumnWidths(const QString& prefix, const QList<int>& defaults)
{
    const QStringList parts = read(prefix + QStringLiteral(".GW")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The widths are taken all or none: with three defaults "80,120,60" is used, while "80,120",
    // "80,x,60" or a negative width returns the defaults. This also covers a register whose number
    // of columns has changed.
    if (parts.size() != defaults.size())
        return defaults;
    QList<int> widths;
    for (const QString& p : parts) {
        bool ok = false;
        const int w = p.trimmed().toInt(&ok);
        if (!ok || w < 0)
            return defaults;
        widths << w;
    }
    return widths;
}

int TRegisterStore::FilterIndex(const QString& prefix)
{
    bool ok = false;
    const int i = read(prefix + QStringLiteral(".FilterIndex")).toInt(&ok);
    // Missing or non-numeric text fails the conversion and selects field 0.
    return ok && i >= 0 ? i : 0;
}

void TRegisterStore::Save(const QString& prefix, TFormGridView* form)
{
    QStringList widths;
    for (int w : form->FrGrid->GetColumnWidths(form->FrGrid->Columns()))
        widths << QString::number(w);
    write(prefix + QStringLiteral(".GW"), widths.join(QLatin1Char(',')));
    write(prefix + QStringLiteral(".FilterIndex"), QString::number(form->FrFilter->FieldIndex()));
}

void TRegisterStore::Restore(const QString& prefix, TFormGridView* form, const QList<int>& defaults)
{
    form->FrGrid->SetColumnWidths(ColumnWidths(prefix, defaults));
    const int index = FilterIndex(prefix);
    // A stored index past the end of the current filter list leaves the filter unchanged.
    if (index < form->FrFilter->Captions().size())
        form->FrFilter->SetFieldIndex(index);
}
