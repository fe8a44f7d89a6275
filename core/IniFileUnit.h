#pragma once
// A small INI file: case-insensitive lookups of sections and keys, lines it
// does not know (comments, blank lines, odd text) kept in place, and every
// change written through at once to a temporary file renamed into place, so
// a crash never leaves a truncated file. UTF-8 text.
#include <QString>
#include <QStringList>
#include <QVector>

class TIniFile {
public:
    // With upperCaseNames, new sections and keys are written upper-case.
    explicit TIniFile(const QString& fileName = QString(), bool upperCaseNames = false);
    bool Open(const QString& fileName);   // reads the file when it exists
    QString FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    bool ValueExists(const QString& section, const QString& key) const;
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool DeleteKey(const QString& section, const QString& key);
    bool EraseSection(const QString& section);
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    QString LastError() const { return FLastError; }
    // Re-reads the file from disk.
    void Reload();

private:
    struct TLine {
        enum Kind { Other, Section, Key } LineKind = Other;
        QString Raw;
        QString Name;   // section name or key
        QString Value;
    };
    int FindSection(const QString& section) const;
    int SectionEnd(int sectionLine) const;
    int FindKey(const QString& section, const QString& key) const;
    bool Flush();

    QString FFileName;
    bool FUpper;
    QVector<TLine> FLines;
    QString FLastError;
};
