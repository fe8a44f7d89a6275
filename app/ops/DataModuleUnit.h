#pragma once
// The data module: the one database object of the program, the shared
// connection, and the start-up bootstrap that locates, repairs, upgrades and
// opens the database and reports what it found in the progress window.
#include <QString>

#include <functional>

class TClassMainSettings;
class TClassConnectionIB;
class TFbDatabase;
class IProgressLog;
enum class TFbOpenFailure;

// The shared connection, valid from the bootstrap's connect step until
// DataModuleDestroy.
extern TClassConnectionIB* SharedConnection;

class TDM {
public:
    explicit TDM(TClassMainSettings* settings);
    ~TDM(); // DataModuleDestroy

    // The start-up bootstrap. With withNotice = false the one-time notice is
    // neither shown nor marked as shown (zantrel-cli commands other than init).
    // False when the start failed (StartFailed is then set).
    bool DataModuleCreate(IProgressLog* log, bool withNotice = true);
    void DataModuleDestroy();

    // Run after every successful connect of the bootstrap (the program takes
    // back the signals the engine claims when it is first used).
    std::function<void()> AfterConnect;

    TFbDatabase* IBDatabase() const { return FDatabase; }
    TClassConnectionIB* Connection() const { return FShared; }
    // The texts collected by the last bootstrap.
    QString ErrorText() const { return FErrorText; }
    QString NoticeText() const { return FNoticeText; }

    // Renames a file of the program folder; error gets the exclusive-use text.
    bool RenameDatabaseFile(const QString& fromName, const QString& toName, QString& error);
    void CountLaunch();

    // The client library version required (setting "FbClientVersion", default
    // the major.minor the program is built against) and the one present.
    QString RequiredClientVersion();
    static QString PresentClientVersion();
    // Fills the settings' table of required components (engine, intl, XML schemas).
    void FillRequiredComponents();

private:
    bool Fail(IProgressLog* log, const QString& text);
    bool ConnectTo(const QString& fileName);
    static QString OpenFailedText(TFbOpenFailure failure, const QString& databaseName);
    QString ReadDbVersion();
    // Whether the select finds a row (it stops at the first one).
    bool HasRows(const QString& select);
    void StepOk(IProgressLog* log, const QString& okLine, bool advance = true);

    TClassMainSettings* FSettings;
    TFbDatabase* FDatabase = nullptr;
    TClassConnectionIB* FShared = nullptr;
    QString FErrorText;
    QString FNoticeText;
    QString FDbFolder; // the folder of the database file, with "/"
};
