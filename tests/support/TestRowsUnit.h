#pragma once
// Reading whole results in tests.
#include "ClassConnectionIBUnit.h"

#include <QList>
#include <QVariantList>

using TRows = QList<QVariantList>;

// Runs a statement and returns all its rows; false with the messages on failure.
bool Rows(TClassConnectionIB* c, const QString& sql, TRows& rows, QString* error,
          const QVariantList& values = {}, const QStringList& names = {});
