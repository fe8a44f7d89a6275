#pragma once
// Reading whole results in tests.
#include "ClassConnectionIBUnit.h"

#include <QList>
#include <QVariantList>

using TRows = QList<QVariantList>;

// Runs a statement and returns all its rows; false with the messages on failure.
bool Rows(TClassConnectionIB* c, const QString& sql, TRows& rows, QString* error, const QVariantList& values = {},
          const QStringList& names = {});

// The row count and a SHA-1 of every row of a table (in the given order), to
// tell whether an operation left the table as it was.
struct TTableDigest {
    qint64 Count = -1;
    QByteArray Sha1;
    bool operator==(const TTableDigest& o) const { return Count == o.Count && Sha1 == o.Sha1; }
};
bool Digest(TClassConnectionIB* c, const QString& table, const QString& orderBy, TTableDigest& digest,
            QString* error = nullptr);
