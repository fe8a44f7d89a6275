#include "ColorUnit.h"

#include <QHash>

namespace {
const QHash<QString, TColor>& names()
{
    static const QHash<QString, TColor> n = {
        {QStringLiteral("CLBLACK"), clBlack},
        {QStringLiteral("CLMAROON"), clMaroon},
        {QStringLiteral("CLGREEN"), clGreen},
        {QStringLiteral("CLOLIVE"), clOlive},
        {QStringLiteral("CLNAVY"), clNavy},
        {QStringLiteral("CLPURPLE"), clPurple},
        {QStringLiteral("CLTEAL"), clTeal},
        {QStringLiteral("CLGRAY"), clGray},
        {QStringLiteral("CLSILVER"), clSilver},
        {QStringLiteral("CLRED"), clRed},
        {QStringLiteral("CLLIME"), clLime},
        {QStringLiteral("CLYELLOW"), clYellow},
        {QStringLiteral("CLBLUE"), clBlue},
        {QStringLiteral("CLFUCHSIA"), clFuchsia},
        {QStringLiteral("CLAQUA"), clAqua},
        {QStringLiteral("CLWHITE"), clWhite},
        {QStringLiteral("CLMONEYGREEN"), clMoneyGreen},
        {QStringLiteral("CLSKYBLUE"), clSkyBlue},
        {QStringLiteral("CLCREAM"), clCream},
        {QStringLiteral("CLMEDGRAY"), clMedGray},
        {QStringLiteral("CLWINDOWTEXT"), clWindowText},
        {QStringLiteral("CLWINDOW"), clWindow},
        {QStringLiteral("CLINFOBK"), clInfoBk},
        {QStringLiteral("CLNONE"), clNone},
        {QStringLiteral("CLLTGRAY"), clSilver},
        {QStringLiteral("CLDKGRAY"), clGray},
    };
    return n;
}
} // namespace

TColor ColorFromName(const QString& name, bool* ok)
{
    QString s = name.trimmed().toUpper();
    if (ok)
        *ok = true;
    if (s.isEmpty()) {
        if (ok)
            *ok = false;
        return clNone;
    }
    auto it = names().constFind(s);
    if (it != names().constEnd())
        return *it;
    if (!s.startsWith(QStringLiteral("CL"))) {
        it = names().constFind(QStringLiteral("CL") + s);
        if (it != names().constEnd())
            return *it;
    }
    bool good = false;
    TColor value = 0;
    if (s.startsWith(QLatin1Char('$')))
        value = s.mid(1).toUInt(&good, 16);
    else if (s.startsWith(QStringLiteral("0X")))
        value = s.mid(2).toUInt(&good, 16);
    else
        value = s.toUInt(&good, 10);
    if (!good) {
        if (ok)
            *ok = false;
        return clNone;
    }
    return value;
}

bool IsSystemColor(TColor color)
{
    return (color & 0xFF000000u) == 0xFF000000u;
}

std::uint32_t ColorToRgb(TColor color)
{
    if (IsSystemColor(color)) {
        switch (color) {
        case clWindow: return 0xFFFFFF;
        case clInfoBk: return 0xFFFFE1;
        case clWindowText:
        default: return 0x000000;
        }
    }
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}
