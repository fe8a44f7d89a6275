#pragma once
// The XSD check of exchange packages (libxml2's schema validator over its
// streaming reader: the package is never held in memory as a tree), and the
// guard that keeps libxml2 from loading anything from outside while we parse.
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Yes when the package is well-formed and valid against the schema. On no,
// errorText is the validator's reason, "\r\n", "Строка: " line,
// ", позиция: " position, "\r\n", "Текст: " the text of that line, "\r\n",
// "url: " the document's address ("%20" shown as a space). An empty schema
// path or a missing schema file fails with a message naming it.
bool ValidateAgainstXsd(const QString& fileName, const QString& xsdPath, QString& errorText);

// The same check run on a thread of its own over the document's bytes as
// they are handed over (a writer feeds what it writes, so the check goes on
// beside the writing). Feed blocks while a few hundred kilobytes wait.
// documentName names the document in the messages; a failed check's place
// refers to the bytes fed.
class TXsdStreamCheck {
public:
    TXsdStreamCheck(const QString& xsdPath, const QString& documentName);
    ~TXsdStreamCheck();
    TXsdStreamCheck(const TXsdStreamCheck&) = delete;
    TXsdStreamCheck& operator=(const TXsdStreamCheck&) = delete;

    void Feed(const char* data, qsizetype size);
    // The end of the document: waits for the verdict.
    bool Finish(QString& errorText);
    QString XsdPath() const { return FXsdPath; }

private:
    int Read(char* buffer, int length);
    void Run();

    static constexpr qsizetype kMaxQueued = 512 * 1024;
    QString FXsdPath;
    QString FDocumentName;
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::string> FQueue;
    size_t FFrontRead = 0;
    qsizetype FQueued = 0;
    bool FEnded = false; // no more bytes will come
    bool FAbandoned = false; // the verdict is not wanted
    bool FDone = false; // the worker has its verdict
    bool FValid = false;
    QString FError;
};

// While a guard lives, libxml2 loads external resources (DTDs, entities,
// included schemas) only from local files inside the allowed folders; every
// other request is refused and remembered. Guards nest.
class TXmlLoadGuard {
public:
    explicit TXmlLoadGuard(const QStringList& allowedFolders = QStringList());
    ~TXmlLoadGuard();
    TXmlLoadGuard(const TXmlLoadGuard&) = delete;
    TXmlLoadGuard& operator=(const TXmlLoadGuard&) = delete;

    // Every address refused since the program started (for diagnostics and tests).
    static QStringList RefusedUrls();

private:
    QStringList FPreviousAllowed;
    void* FPreviousLoader;
    void* FPreviousGenericError;
    void* FPreviousGenericContext;
};

// The text of line lineNo (1-based) of a Windows-1251 file, without its line
// break; empty when there is no such line.
QString PackageSourceLine(const QString& fileName, int lineNo);
