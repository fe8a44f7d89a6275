#pragma once
// Comparing written packages with expected files: the fields that change
// from run to run are masked. Header-only: used by the exchange tests.
#include "SecHashUnit.h"

#include <QByteArray>
#include <QFile>

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the text of the first element <tag> by "*".
inline void maskElement(QByteArray& b, const QByteArray& tag)
{
    const QByteArray open = "<" + tag + ">", close = "</" + tag + ">";
    const qsizetype a = b.indexOf(open);
    const qsizetype z = a < 0 ? -1 : b.indexOf(close, a);
    if (a >= 0 && z >= 0)
        b.replace(a + open.size(), z - a - open.size(), "*");
}

// The run-dependent fields: the checksum, the creation time, the send GUID.
inline QByteArray maskRunFields(QByteArray b)
{
    if (b.size() > PackageRootTagOffset + 52)
        b.replace(PackageRootTagOffset + 12, 40, QByteArray(40, '*'));
    maskElement(b, "CREATE_TIME");
    maskElement(b, "SEND_GUID");
    return b;
}
