#include "IniFileUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {
// Why a file of this folder cannot be written, in the user's words.
QString writeRefusal(const QString& fileName, const QString& reason)
{
    const QFileInfo fi(fileName);
    QString text = QStringLiteral("Не удалось записать файл настроек:\r\n") + QDir::toNativeSeparators(fileName);
    const QByteArray folder = QFile::encodeName(fi.absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return text + QStringLiteral("\r\nПапка доступна только для чтения.");
    if (fi.exists() && !fi.isWritable())
        return text + QStringLiteral("\r\nФайл доступен только для чтения.");
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}
} // namespace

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
    Load();
}

bool TIniFile::Load() const
{
    FLines.clear();
    FBom = false;
    const QFileInfo fi(FFileName);
    FStampExists = !FFileName.isEmpty() && fi.exists();
    FStampTime = FStampExists ? fi.lastModified() : QDateTime();
    FStampSize = FStampExists ? fi.size() : -1;
    if (!FStampExists)
        return true;
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        FBom = true;
    }
    const QString text = QString::fromUtf8(bytes);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype nl = text.indexOf(QLatin1Char('\n'), at);
        TLine l;
        if (nl < 0) {
            l.Raw = text.mid(at);
            at = text.size();
        } else {
            const bool cr = nl > at && text.at(nl - 1) == QLatin1Char('\r');
            l.Raw = text.mid(at, nl - at - (cr ? 1 : 0));
            l.Eol = cr ? QStringLiteral("\r\n") : QStringLiteral("\n");
            at = nl + 1;
        }
        const QString t = l.Raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            l.LineKind = TLine::Section;
            l.Name = t.mid(1, t.size() - 2).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#')) &&
                   t.contains(QLatin1Char('='))) {
            l.LineKind = TLine::Key;
            const qsizetype eq = l.Raw.indexOf(QLatin1Char('='));
            l.Name = l.Raw.left(eq).trimmed();
            l.Value = l.Raw.mid(eq + 1);
        }
        FLines.append(l);
    }
    return true;
}

void TIniFile::Refresh() const
{
    if (FFileName.isEmpty())
        return;
    const QFileInfo fi(FFileName);
    const bool exists = fi.exists();
    if (exists == FStampExists && (!exists || (fi.lastModified() == FStampTime && fi.size() == FStampSize)))
        return;
    Load();
}

QString TIniFile::NewLineEnding() const
{
    for (const TLine& l : FLines)
        if (!l.Eol.isEmpty())
            return l.Eol;
    return QStringLiteral("\n");
}

QString TIniFile::NameError(const QString& name, bool isSection)
{
    const QString n = name.trimmed();
    const QString what = isSection ? QStringLiteral("раздела") : QStringLiteral("параметра");
    if (n.isEmpty())
        return QStringLiteral("Пустое имя ") + what + QStringLiteral(".");
    for (const QChar c : n) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.category() == QChar::Other_Control)
            return QStringLiteral("Имя ") + what + QStringLiteral(" содержит перевод строки или управляющий символ.");
        if (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            return QStringLiteral("Имя ") + what + QStringLiteral(" \"") + n +
                   QStringLiteral("\" содержит недопустимый символ \"") + c + QStringLiteral("\".");
    }
    if (n.startsWith(QLatin1Char(';')) || n.startsWith(QLatin1Char('#')))
        return QStringLiteral("Имя ") + what + QStringLiteral(" \"") + n +
               QStringLiteral("\" начинается со знака комментария.");
    return QString();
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
    Refresh();
    const int i = FindKey(section.trimmed(), key.trimmed());
    return i < 0 ? defaultValue : FLines[i].Value;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    Refresh();
    return FindKey(section.trimmed(), key.trimmed()) >= 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    FLastError = NameError(section, true);
    if (FLastError.isEmpty())
        FLastError = NameError(key, false);
    if (!FLastError.isEmpty())
        return false;
    // The change goes over what the file holds now.
    if (!Load()) {
        FLastError = QStringLiteral("Не удалось прочитать файл настроек:\r\n") + QDir::toNativeSeparators(FFileName);
        return false;
    }
    const QString sec = FUpper ? section.trimmed().toUpper() : section.trimmed();
    const QString k = FUpper ? key.trimmed().toUpper() : key.trimmed();
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int i = FindKey(sec, k);
    if (i >= 0) {
        if (FLines[i].Value == v)
            return true;
        FLines[i].Value = v;
        FLines[i].Raw = FLines[i].Name + QLatin1Char('=') + v;
        return Flush();
    }
    const QString eol = NewLineEnding();
    // A last line without an ending gets one before anything follows it.
    if (!FLines.isEmpty() && FLines.last().Eol.isEmpty())
        FLines.last().Eol = eol;
    int s = FindSection(sec);
    TLine l;
    l.LineKind = TLine::Key;
    l.Name = k;
    l.Value = v;
    l.Raw = k + QLatin1Char('=') + v;
    l.Eol = eol;
    if (s < 0) {
        if (!FLines.isEmpty() && !FLines.last().Raw.trimmed().isEmpty()) {
            TLine blank;
            blank.Eol = eol;
            FLines.append(blank);
        }
        TLine sl;
        sl.LineKind = TLine::Section;
        sl.Name = sec;
        sl.Raw = QLatin1Char('[') + sec + QLatin1Char(']');
        sl.Eol = eol;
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
    FLastError.clear();
    if (!Load()) {
        FLastError = QStringLiteral("Не удалось прочитать файл настроек:\r\n") + QDir::toNativeSeparators(FFileName);
        return false;
    }
    const int i = FindKey(section.trimmed(), key.trimmed());
    if (i < 0)
        return true;
    FLines.removeAt(i);
    return Flush();
}

bool TIniFile::EraseSection(const QString& section)
{
    FLastError.clear();
    if (!Load()) {
        FLastError = QStringLiteral("Не удалось прочитать файл настроек:\r\n") + QDir::toNativeSeparators(FFileName);
        return false;
    }
    const int s = FindSection(section.trimmed());
    if (s < 0)
        return true;
    FLines.remove(s, SectionEnd(s) - s);
    return Flush();
}

QStringList TIniFile::Sections() const
{
    Refresh();
    QStringList r;
    for (const TLine& l : FLines)
        if (l.LineKind == TLine::Section)
            r.append(l.Name);
    return r;
}

QStringList TIniFile::Keys(const QString& section) const
{
    Refresh();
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
    if (FBom)
        out += "\xEF\xBB\xBF";
    for (const TLine& l : FLines) {
        out += l.Raw.toUtf8();
        out += l.Eol.toUtf8();
    }
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        FLastError = writeRefusal(FFileName, f.errorString());
        Load(); // memory follows the file, which is unchanged
        return false;
    }
    FLastError.clear();
    const QFileInfo fi(FFileName);
    FStampExists = fi.exists();
    FStampTime = fi.lastModified();
    FStampSize = fi.size();
    return true;
}
