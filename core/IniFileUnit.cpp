#include "IniFileUnit.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

TIniFile::TIniFile(const QString& fileName, bool upperCaseNames) : FUpper(upperCaseNames)
{
    if (!fileName.isEmpty())
        Open(fileName);
}

bool TIniFile::Open(const QString& fileName)
{
    FFileName = fileName;
    Reload();
    return true;
}

void TIniFile::Reload()
{
    FLines.clear();
    QFile f(FFileName);
    if (FFileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& raw : lines) {
        TLine l;
        l.Raw = raw;
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            l.LineKind = TLine::Section;
            l.Name = t.mid(1, t.size() - 2).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#')) &&
                   t.contains(QLatin1Char('='))) {
            l.LineKind = TLine::Key;
            const int eq = raw.indexOf(QLatin1Char('='));
            l.Name = raw.left(eq).trimmed();
            l.Value = raw.mid(eq + 1);
        }
        FLines.append(l);
    }
}

int TIniFile::FindSection(const QString& section) const
{
    for (int i = 0; i < FLines.size(); ++i)
        if (FLines[i].LineKind == TLine::Section && FLines[i].Name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniFile::SectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < FLines.size() && FLines[i].LineKind != TLine::Section)
        ++i;
    return i;
}

int TIniFile::FindKey(const QString& section, const QString& key) const
{
    const int s = FindSection(section);
    if (s < 0)
        return -1;
    const int e = SectionEnd(s);
    for (int i = s + 1; i < e; ++i)
        if (FLines[i].LineKind == TLine::Key && FLines[i].Name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = FindKey(section.trimmed(), key.trimmed());
    return i < 0 ? defaultValue : FLines[i].Value;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section.trimmed(), key.trimmed()) >= 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sec = FUpper ? section.trimmed().toUpper() : section.trimmed();
    const QString k = FUpper ? key.trimmed().toUpper() : key.trimmed();
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int i = FindKey(sec, k);
    if (i >= 0) {
        FLines[i].Value = v;
        FLines[i].Raw = FLines[i].Name + QLatin1Char('=') + v;
        return Flush();
    }
    int s = FindSection(sec);
    TLine l;
    l.LineKind = TLine::Key;
    l.Name = k;
    l.Value = v;
    l.Raw = k + QLatin1Char('=') + v;
    if (s < 0) {
        if (!FLines.isEmpty() && !FLines.last().Raw.trimmed().isEmpty()) {
            TLine blank;
            FLines.append(blank);
        }
        TLine sl;
        sl.LineKind = TLine::Section;
        sl.Name = sec;
        sl.Raw = QLatin1Char('[') + sec + QLatin1Char(']');
        FLines.append(sl);
        FLines.append(l);
    } else {
        int e = SectionEnd(s);
        // New keys go after the section's last key, before trailing blank lines.
        int at = e;
        while (at - 1 > s && FLines[at - 1].LineKind == TLine::Other && FLines[at - 1].Raw.trimmed().isEmpty())
            --at;
        FLines.insert(at, l);
    }
    return Flush();
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const int i = FindKey(section.trimmed(), key.trimmed());
    if (i < 0)
        return true;
    FLines.removeAt(i);
    return Flush();
}

bool TIniFile::EraseSection(const QString& section)
{
    const int s = FindSection(section.trimmed());
    if (s < 0)
        return true;
    FLines.remove(s, SectionEnd(s) - s);
    return Flush();
}

QStringList TIniFile::Sections() const
{
    QStringList r;
    for (const TLine& l : FLines)
        if (l.LineKind == TLine::Section)
            r.append(l.Name);
    return r;
}

QStringList TIniFile::Keys(const QString& section) const
{
    QStringList r;
    const int s = FindSection(section.trimmed());
    if (s < 0)
        return r;
    const int e = SectionEnd(s);
    for (int i = s + 1; i < e; ++i)
        if (FLines[i].LineKind == TLine::Key)
            r.append(FLines[i].Name);
    return r;
}

bool TIniFile::Flush()
{
    if (FFileName.isEmpty())
        return true;
    QByteArray out;
    for (const TLine& l : FLines) {
        out += l.Raw.toUtf8();
        out += "\n";
    }
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        FLastError = f.errorString();
        return false;
    }
    FLastError.clear();
    return true;
}
