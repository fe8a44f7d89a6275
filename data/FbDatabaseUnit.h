#pragma once
// The database object of the program: one attachment to a Firebird database
// and its one default transaction, shared by every connection bound to it.
//
// The default transaction is READ COMMITTED, RECORD_VERSION, WAIT: every
// connection sees the work committed by others at once, and a writer waits
// for a lock instead of failing. Firebird errors never leave this object as
// exceptions: the operation returns false and LastError() holds the
// engine's message. The password is never logged nor put into a message.
#include "ClassComponentUnit.h"
#include "TransactionGuardUnit.h"

#include <QList>
#include <QString>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

// Objects that hold statements or cursors of a database (queries). The
// database tells them when its transaction ends and when it detaches.
class TFbClient {
public:
    virtual ~TFbClient() = default;
    // The default transaction is about to end: an open cursor reads the rest
    // of its rows into memory and closes, so a loop over it sees every row.
    virtual void TransactionEnding() = 0;
    // The attachment is going away: every handle must be released now (rows
    // not read yet are dropped). When destroying is set the database object
    // itself is being deleted.
    virtual void DatabaseClosing(bool destroying) = 0;
    // Tables the statements were compiled against have been replaced (a
    // directory reloaded into a fresh table): a prepared statement would go
    // on reading the old one, so it is dropped and prepared anew at its next
    // use. Rows read so far stay.
    virtual void StatementsObsolete() {}
};

// Why a database could not be opened, told apart for the user.
enum class TFbOpenFailure {
    None,
    Missing, // no such file
    Folder, // the name is a folder
    Empty, // a file of 0 bytes
    NotDatabase, // the file is not a Firebird database (header)
    Damaged, // the engine finds the file corrupt or cut short
    WrongVersion, // a database of another engine version (on-disk structure)
    InUse, // held by another process
    ReadOnly, // the file or its folder cannot be written
    NoAccess, // the file cannot be read
    ServerDown, // a server that does not answer
    Login, // user name or password refused
    Other
};

class TFbDatabase : public TComponent {
public:
    TFbDatabase();
    ~TFbDatabase() override;
    QString ComponentClassName() const override { return QStringLiteral("TIBDatabase"); }

    // A file path, or "host:/path" for a server.
    void SetDatabaseName(const QString& name);
    QString DatabaseName() const { return FDatabaseName; }
    void SetUserName(const QString& name) { FUserName = name; }
    QString UserName() const { return FUserName; }
    void SetPassword(const QString& password) { FPassword = password; }
    QString Password() const { return FPassword; }

    bool Open();
    // Commits the work still open (rolls it back when the commit fails),
    // releases every statement and detaches.
    void Close();
    bool Connected() const { return bool(FAttachment); }
    QString LastError() const { return FLastError; }
    // Why the last Open failed (None after a successful one).
    TFbOpenFailure LastFailure() const { return FLastFailure; }

    // Looks at a local database file before it is attached: present, a
    // file, not empty, a Firebird header page. None when it may be attached.
    static TFbOpenFailure CheckDatabaseFile(const QString& path);
    // The user's words for a failure (Russian, one or two lines), naming
    // the file or server.
    static QString FailureText(TFbOpenFailure failure, const QString& databaseName);

    // The default transaction.
    bool InTransaction() const { return bool(FTransaction); }
    bool StartTransaction();
    bool Commit();
    bool Rollback();
    // Counts the default transactions started: a new number means the
    // transaction seen before has ended.
    quint64 TransactionNumber() const { return FTransactionNumber; }
    // Whether a statement that may change data ran in the default transaction
    // (anything but a select; the query layer reports each one). Until then
    // another attachment reads the same committed rows as this one.
    bool OwnChanges() const { return FOwnChanges; }
    void NoteOwnChange() { FOwnChanges = FOwnChanges || InTransaction(); }
    // Runs a statement without parameters or result in the default
    // transaction (savepoints of the transaction guards).
    bool ExecuteImmediate(const QString& sql);
    // The transaction guards alive on this database (see TransactionGuardUnit).
    int GuardLevel() const { return FGuardLevel; }
    void SetGuardLevel(int level) { FGuardLevel = level; }

    // Makes a new empty database: charset WIN1251, dialect 3, forced writes.
    static bool CreateDatabase(const QString& path, QString* error);
    static bool CreateDatabase(const QString& path, const QString& user, const QString& password, QString* error);

    // For the query layer.
    Firebird::IAttachment* Attachment() const { return FAttachment.Get(); }
    Firebird::ITransaction* Transaction() const { return FTransaction.Get(); }
    // Every statement of this attachment prepared anew at its next use.
    void StatementsObsolete();
    void AddClient(TFbClient* client);
    void RemoveClient(TFbClient* client);
    void SetLastError(const QString& text) { FLastError = text; }

private:
    bool EndTransaction(bool commit);

    QString FDatabaseName;
    QString FUserName = QStringLiteral("SYSDBA");
    QString FPassword;
    QString FLastError;
    TFbOpenFailure FLastFailure = TFbOpenFailure::None;
    TFbHandle<Firebird::IAttachment> FAttachment;
    TFbHandle<Firebird::ITransaction> FTransaction;
    quint64 FTransactionNumber = 0;
    bool FOwnChanges = false;
    int FGuardLevel = 0;
    QList<TFbClient*> FClients;
};
