#pragma once
// What the program checks before anything else: one running instance, a
// local disk, and its own executable name.
#include <QString>

// The named lock "Zantrel_11.11.2011": an exclusive flock on a file of that
// name in the user's runtime folder. The kernel releases it if the program dies.
class TSingleInstance {
public:
    explicit TSingleInstance(const QString& name = QStringLiteral("Zantrel_11.11.2011"));
    ~TSingleInstance();
    // True when this process now holds the lock; false when another holds it.
    bool Acquire();
    void Release();
    QString LockFilePath() const { return FPath; }
    static QString RuntimeFolder();

private:
    QString FPath;
    int FFd = -1;
};

class TProgramStart {
public:
    // File-system type of the mount holding the path ("ext4", "nfs4", ...);
    // empty when no mount is found.
    static QString FileSystemType(const QString& path);
    // Network and optical file systems refuse; an unknown type refuses too.
    static bool IsLocalFileSystem(const QString& fsType);
    // The check of the drive the program runs from; message gets the error text.
    static bool CheckDrive(const QString& executablePath, QString& message);
    // The executable's name against OriginalFileName, ignoring case.
    static bool CheckName(const QString& executablePath, const QString& originalFileName, QString& message);
    // product + ". v" + version + " от " + comments + " [" + internal name + "]"
    static QString Caption();
    static QString AlreadyRunningText() { return QStringLiteral("Программа \"Зантрел\" уже запущена."); }
};
