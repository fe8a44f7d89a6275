#pragma once
// What the registers remember between runs (group "Forms" of the settings
// file): the column widths joined by "," and the index of the filter field.
#include <QList>
#include <QString>

class TFormGridView;

namespace TRegisterStore {
// The widths stored under "<prefix>.GW" when their count is columnCount,
// otherwise the defaults.
QList<int> ColumnWidths(const QString& prefix, const QList<int>& defaults);
int FilterIndex(const QString& prefix);
// Writes "<prefix>.GW" and "<prefix>.FilterIndex" from the form's grid and filter.
void Save(const QString& prefix, TFormGridView* form);
// Reads both back into the form (widths and filter field).
void Restore(const QString& prefix, TFormGridView* form, const QList<int>& defaults);
} // namespace TRegisterStore
