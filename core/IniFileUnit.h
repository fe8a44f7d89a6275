#pragma once
// A small INI file: case-insensitive lookups of sections and keys, lines it
// does not know (comments, blank lines, odd text) kept in place, and every
// change written through at once to a temporary file renamed into place, so
// a crash never leaves a truncated file. UTF-8 text.
//
// The file on disk is the truth: a lookup re-reads it when it changed since
// the last read, and a change is made over a fresh read of the file, so a
// value written meanwhile by another process or by hand is kept. A rewrite
// keeps each line's own line ending (CR LF stays CR LF) and a leading BOM.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class TIniFile {
public:
    // With upperCaseNames, new sections and keys are written upper-case.
    explicit TIniFile(const QString& fileName = QString(), bool upperCaseNames = false);
    bool Open(const QString& fileName); // reads the file when it exists
    QString FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // False (LastError) when the name cannot be written as one line of the
    // file (see NameError) or the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool DeleteKey(const QString& section, const QString& key);
    bool EraseSection(const QString& section);
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    QString LastError() const { return FLastError; }
    // Re-reads the file from disk.
    void Reload();

    // Why a section or key name cannot be stored (empty when it can): a line
    // break, "=", "[" or "]" would make other lines of the file, a leading ";"
    // or "#" a comment, an empty name nothing at all.
    static QString NameError(const QString& name, bool isSection);

private:
    struct TLine {
        enum Kind { Other, Section, Key } LineKind = Other;
        QString Raw;
        QString Name; // section name or key
        QString Value;
        QString Eol; // the line's own ending ("\r\n", "\n" or none for a last line without one)
    };
    int FindSection(const QString& section) const;
    int SectionEnd(int sectionLine) const;
    int FindKey(const QString& section, const QString& key) const;
    void Refresh() const; // re-reads when the file changed on disk
    bool Load() const; // false when the file exists but cannot be read
    bool Flush();
    QString NewLineEnding() const;

    QString FFileName;
    bool FUpper;
    mutable QVector<TLine> FLines;
    mutable bool FBom = false;
    mutable QDateTime FStampTime;
    mutable qint64 FStampSize = -1;
    mutable bool FStampExists = false;
    QString FLastError;
};
