#pragma once
// A plain streaming XML text writer: the text goes straight into the file in
// Windows-1251, nothing is kept in memory but a small output buffer.
//
// The text is written to a temporary file beside the target; CloseFile moves
// it into place, so a failed write never leaves a half-written file under the
// final name and never destroys the previous one.
#include <QByteArray>
#include <QString>

class QFile;

class TSXmlWriter {
public:
    // Prepares the file for writing (an existing file is replaced when the
    // writing is complete). IsOpen() tells whether that worked.
    explicit TSXmlWriter(const QString& fileName);
    virtual ~TSXmlWriter();
    TSXmlWriter(const TSXmlWriter&) = delete;
    TSXmlWriter& operator=(const TSXmlWriter&) = delete;

    // Appends the text unchanged.
    void WriteRaw(const QString& text);
    // Appends the text with the five escapes applied.
    void WriteEscaped(const QString& text);
    // CR LF, 2 x Depth spaces, "<", the tag text, ">"; then Depth + 1.
    void OpenTag(const QString& tagText);
    // Depth - 1; with newLine CR LF and 2 x Depth spaces; then "</", name, ">".
    void CloseTag(const QString& name, bool newLine);
    // When the value is not empty or writeEmpty is set: OpenTag, WriteEscaped,
    // CloseTag(name, newLineBeforeEnd); otherwise nothing.
    void WriteElement(const QString& name, const QString& value, bool newLineBeforeEnd, bool writeEmpty);
    // Releases the file and moves it into place; harmless when already
    // released. False when anything failed (LastError tells what).
    bool CloseFile();

    int Depth() const { return FDepth; }
    QString FileName() const { return FFileName; }
    bool IsOpen() const { return FFile != nullptr; }
    bool HasError() const { return !FError.isEmpty(); }
    QString LastError() const { return FError; }

    // "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;", "\"" -> "&quot;", "'" -> "&apos;".
    static QString Escape(const QString& text);
    // Windows-1251 bytes of the text; a character the code page lacks becomes "?".
    static QByteArray EncodeText(const QString& text);

protected:
    // Flushes and closes the temporary file without moving it into place.
    bool CloseTemp();
    // Moves the closed temporary file into place.
    bool CommitTemp();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();
    QString TempFileName() const { return FTempName; }
    void SetError(const QString& text);
    // Appends bytes already in Windows-1251 and already escaped.
    void AppendBytes(const char* data, qsizetype size)
    {
        if (!FFile)
            return;
        FBuffer.append(data, size);
        if (FBuffer.size() >= FlushSize)
            Flush();
    }
    // Every block of bytes just before it goes into the file, in file order.
    virtual void Written(const char* data, qsizetype size)
    {
        Q_UNUSED(data);
        Q_UNUSED(size);
    }
    static constexpr int FlushSize = 64 * 1024;

private:
    void Append(const QByteArray& bytes);
    bool Flush();

    QString FFileName;
    QString FTempName;
    QFile* FFile = nullptr;
    QByteArray FBuffer;
    QString FError;
    int FDepth = 0;
    bool FTempPending = false; // a closed temporary file waits to be moved
};
