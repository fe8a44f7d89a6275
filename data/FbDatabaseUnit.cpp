/*
 * Attaches to, checks, creates and leaves a Firebird database through the client library's
 * interfaces, turning status vectors into message texts and failure kinds. Open builds a parameter
 * block with makeDpb, attaches, and on an error hands the status to classify, whose kind
 * FailureText can put into words. The handles FAttachment and FTransaction are the shared state:
 * an empty handle means not connected or no transaction. A transaction starts on request or with
 * the first ExecuteImmediate, and ends in EndTransaction or Close; both notify the registered
 * clients before the handles they depend on go away.
 */
#include "FbDatabaseUnit.h"

#include "FbEngineUnit.h"
#include "TransactionGuardUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <firebird/Interface.h>
#include <iberror.h>
#include <unistd.h>

using namespace Firebird;

namespace {
// The parameter block of an attachment or a new database.
IXpbBuilder* makeDpb(CheckStatusWrapper* st, const QString& databaseName, const QString& user, const QString& password,
                     bool create)
{
    // The caller owns the builder. On a failure here it gets nullptr and the error in st, so it
    // has to look at st before it uses the pointer.
    IXpbBuilder* dpb = TFbEngine::Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    if (st->getState() & IStatus::STATE_ERRORS)
        return nullptr;
    // An empty name becomes SYSDBA, while an empty password is left out of the block altogether.
    const QByteArray u = (user.isEmpty() ? QStringLiteral("SYSDBA") : user).toUtf8();
    dpb->insertString(st, isc_dpb_user_name, u.constData());
    if (!password.isEmpty())
        dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
    // Every text crosses the interface as UTF-8, which is why this unit converts with toUtf8 and
    // fromUtf8 even though new databases are WIN1251.
    dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
    // File names are passed as UTF-8 whatever the locale says.
    dpb->insertTag(st, isc_dpb_utf8_filename);
    // Picks the provider from the form of the name: "srv:/db/a.fdb" gives Providers=Remote,
    // "/db/a.fdb" gives Providers=Engine12, which opens the file inside this process.
    dpb->insertString(st, isc_dpb_config, TFbEngine::ProviderConfig(databaseName).toUtf8().constData());
    if (create) {
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1251");
        dpb->insertInt(st, isc_dpb_force_write, 1);
    }
    return dpb;
}

// Asks the system about the real user of the process. For a folder the answer means that files can
// be created in it; a path that does not exist gives false.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The failure a status vector of a refused attachment stands for.
TFbOpenFailure classify(const ISC_STATUS* v, const QString& databaseName)
{
    // The vector is a run of clusters, each a kind followed by its value, closed by isc_arg_end.
    // One refusal usually carries several codes, so all are collected first and then tested in a
    // fixed order.
    QList<ISC_STATUS> codes;
    QStringList strings;
    int unixError = 0;
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = v[0];
        if (kind == isc_arg_gds)
            codes.append(v[1]);
        else if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state)
            strings.append(QString::fromUtf8(reinterpret_cast<const char*>(v[1])));
        else if (kind == isc_arg_unix)
            unixError = int(v[1]);
        else if (kind == isc_arg_cstring) {
            // This kind takes three slots (kind, length, pointer). A step of two would land on the
            // pointer and read it as the next kind.
            strings.append(QString::fromUtf8(reinterpret_cast<const char*>(v[2]), int(v[1])));
            v += 3;
            continue;
        }
        v += 2;
    }
    auto has = [&codes](std::initializer_list<ISC_STATUS> list) {
        for (ISC_STATUS c : list)
            if (codes.contains(c))
                return true;
        return false;
    };
    // The first match wins, so the telling codes stand before the general isc_io_error: a vector
    // with both isc_io_error and isc_db_corrupt comes out as Damaged, not as an access problem.
    if (has({isc_login}))
        return TFbOpenFailure::Login;
    if (has({isc_network_error, isc_net_connect_err, isc_net_lookup_err, isc_net_read_err, isc_net_write_err,
             isc_conn_lost, isc_unavailable}))
        return TFbOpenFailure::ServerDown;
    if (has({isc_wrong_ods}))
        return TFbOpenFailure::WrongVersion;
    if (has({isc_bad_db_format}))
        return TFbOpenFailure::NotDatabase;
    // Pages that read as garbage look encrypted to the engine.
    if (has({isc_db_corrupt, isc_bad_checksum, isc_io_read_err, isc_decrypt_error}))
        return TFbOpenFailure::Damaged;
    // The code alone is not enough: the list must also hold an argument that is exactly
    // "read-write", otherwise the later tests decide.
    if (has({isc_no_priv}) && strings.contains(QStringLiteral("read-write")))
        return TFbOpenFailure::ReadOnly;
    if (has({isc_lock_conflict, isc_lock_timeout, isc_deadlock, isc_lock_dir_access}))
        return TFbOpenFailure::InUse;
    // Here the system's error number and the name of the failed operation tell the cases apart.
    // What matches none of them falls through to the tests below and may end as Other.
    if (has({isc_io_error})) {
        if (strings.contains(QStringLiteral("lock")) || unixError == EAGAIN || unixError == EWOULDBLOCK)
            return TFbOpenFailure::InUse;
        if (unixError == EACCES || unixError == EPERM || unixError == EROFS) {
            const QFileInfo fi(databaseName);
            // EACCES on a file that can be read but not written, or whose folder cannot be
            // written, is ReadOnly; on an unreadable file it is NoAccess.
            if (fi.exists() && fi.isReadable() && (!writable(databaseName) || !writable(fi.absolutePath())))
                return TFbOpenFailure::ReadOnly;
            return TFbOpenFailure::NoAccess;
        }
        // A file shorter than its pages say: cut short.
        if (strings.contains(QStringLiteral("read")) && unixError == 0)
            return TFbOpenFailure::Damaged;
        if (unixError == ENOENT)
            return TFbOpenFailure::Missing;
        if (unixError == EISDIR)
            return TFbOpenFailure::Folder;
    }
    if (has({isc_read_only_database}))
        return TFbOpenFailure::ReadOnly;
    return TFbOpenFailure::Other;
}

const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
} // namespace

TFbDatabase::TFbDatabase() = default;

TFbDatabase::~TFbDatabase()
{
    Close();
    // Loops over a copy, because a client may call RemoveClient from inside the callback and
    // change FClients. This second call also reaches clients when nothing was attached and Close
    // returned at once.
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->DatabaseClosing(true);
    FClients.clear();
}

void TFbDatabase::SetDatabaseName(const QString& name)
{
    // The name stays that of the attached database: a change while connected is ignored without an
    // error.
    if (Connected())
        return;
    FDatabaseName = name;
}

bool TFbDatabase::Open()
{
    FLastError.clear();
    FLastFailure = TFbOpenFailure::None;
    if (Connected())
        return true;
    QString err;
    if (!TFbEngine::Prepare(&err)) {
        FLastError = err;
        FLastFailure = TFbOpenFailure::Other;
        return false;
    }
    if (FDatabaseName.trimmed().isEmpty()) {
        FLastError = QStringLiteral("Не задано имя базы данных.");
        FLastFailure = TFbOpenFailure::Missing;
        return false;
    }
    IMaster* master = TFbEngine::Master();
    // CheckStatusWrapper keeps errors in the status instead of throwing, hence the look at
    // getState() after the calls. It only borrows the status, so the handle must outlive it.
    TFbHandle<IStatus> status(master->getStatus());
    CheckStatusWrapper st(status.Get());
    TFbHandle<IXpbBuilder> dpb(makeDpb(&st, FDatabaseName, FUserName, FPassword, false));
    TFbHandle<IAttachment> att;
    // Skipped when makeDpb failed, since dpb may then be empty; its error is reported by the block
    // below like a refused attachment.
    if (!(st.getState() & IStatus::STATE_ERRORS)) {
        TFbHandle<IProvider> prov(master->getDispatcher());
        const QByteArray file = TFbEngine::FileNameBytes(FDatabaseName);
        att.Reset(prov->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
    }
    if (st.getState() & IStatus::STATE_ERRORS) {
        FLastError = TFbEngine::FormatStatus(&st);
        FLastFailure = classify(st.getErrors(), FDatabaseName);
        att.Reset();
    }
    // After a failure att is empty, so this leaves the object unconnected and the result false.
    FAttachment = std::move(att);
    return Connected();
}

// Works without the engine, on the file system and the first 20 bytes. None therefore says nothing
// about the pages behind the header or the structure version, which only Open finds out.
TFbOpenFailure TFbDatabase::CheckDatabaseFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return TFbOpenFailure::Missing;
    if (fi.isDir())
        return TFbOpenFailure::Folder;
    if (!fi.isFile())
        return TFbOpenFailure::NotDatabase;
    if (fi.size() == 0)
        return TFbOpenFailure::Empty;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TFbOpenFailure::NoAccess;
    // The header page: page type 1, then at byte 16 the page size and at 18
    // the on-disk structure version with the engine's flag (0x8000).
    const QByteArray h = f.read(20);
    // 1024 is the smallest page size accepted below, so a shorter file cannot hold even one page.
    if (h.size() < 20 || fi.size() < 1024)
        return TFbOpenFailure::NotDatabase;
    // The cast keeps bytes from 0x80 up from turning negative. Both values are little-endian: 00
    // 20 at byte 16 is 0x2000, a page of 8192; 0C 80 at byte 18 is 0x800C, version 12 with the
    // flag set.
    const auto byte = [&h](int i) { return unsigned(static_cast<unsigned char>(h.at(i))); };
    const unsigned pageSize = byte(16) | (byte(17) << 8);
    const unsigned ods = byte(18) | (byte(19) << 8);
    const bool sizeOk = pageSize == 1024 || pageSize == 2048 || pageSize == 4096 || pageSize == 8192 ||
                        pageSize == 16384 || pageSize == 32768;
    if (byte(0) != 1 || !sizeOk || !(ods & 0x8000))
        return TFbOpenFailure::NotDatabase;
    // A good header with less than one page behind it: 3000 bytes with a page size of 8192 is
    // Damaged.
    if (fi.size() < qint64(pageSize))
        return TFbOpenFailure::Damaged;
    return TFbOpenFailure::None;
}

QString TFbDatabase::FailureText(TFbOpenFailure failure, const QString& databaseName)
{
    const QString name = TFbEngine::IsRemoteName(databaseName) ? databaseName : QDir::toNativeSeparators(databaseName);
    switch (failure) {
    case TFbOpenFailure::None: return QString();
    case TFbOpenFailure::Missing: return QStringLiteral("Файл базы данных не найден:\r\n") + name;
    case TFbOpenFailure::Folder: return QStringLiteral("Указана папка, а не файл базы данных:\r\n") + name;
    case TFbOpenFailure::Empty: return QStringLiteral("Файл базы данных пуст (0 байт):\r\n") + name;
    case TFbOpenFailure::NotDatabase: return QStringLiteral("Файл не является базой данных Firebird:\r\n") + name;
    case TFbOpenFailure::Damaged:
        return QStringLiteral("Файл базы данных повреждён или обрезан:\r\n") + name +
               QStringLiteral("\r\nВосстановите базу из резервной копии.");
    case TFbOpenFailure::WrongVersion:
        return QStringLiteral("База данных создана другой версией сервера Firebird (другая версия структуры на "
                              "диске):\r\n") +
               name;
    case TFbOpenFailure::InUse: return QStringLiteral("Файл базы данных занят другим процессом:\r\n") + name;
    case TFbOpenFailure::ReadOnly:
        // The disk is looked at again now, so the words describe the state at this call: first the
        // file, then its folder, else the general text. Remote names skip both looks.
        if (!TFbEngine::IsRemoteName(databaseName) && QFileInfo::exists(databaseName) && !writable(databaseName))
            return QStringLiteral("Файл базы данных доступен только для чтения:\r\n") + name;
        if (!TFbEngine::IsRemoteName(databaseName) && !writable(QFileInfo(databaseName).absolutePath()))
            return QStringLiteral("Папка базы данных доступна только для чтения:\r\n") + name;
        return QStringLiteral("База данных доступна только для чтения:\r\n") + name;
    case TFbOpenFailure::NoAccess: return QStringLiteral("Нет доступа к файлу базы данных:\r\n") + name;
    case TFbOpenFailure::ServerDown: return QStringLiteral("Сервер базы данных не отвечает:\r\n") + name;
    case TFbOpenFailure::Login:
        return QStringLiteral("Сервер базы данных отклонил имя пользователя или пароль (параметры DBUser, "
                              "DBPassword):\r\n") +
               name;
    case TFbOpenFailure::Other: break;
    }
    return QStringLiteral("Не удалось открыть базу данных:\r\n") + name;
}

void TFbDatabase::Close()
{
    if (!FAttachment)
        return;
    // The order matters: clients release their statements first, then the transaction ends, and
    // only then is the attachment detached.
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->DatabaseClosing(false);
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    if (FTransaction) {
        // Work still open is committed, as the database component always did;
        // what cannot be committed is rolled back.
        FTransaction->commit(&st);
        if (st.getState() & IStatus::STATE_ERRORS) {
            // The text is taken before the rollback, which reuses the same status and would wipe
            // the reason of the failed commit.
            FLastError = TFbEngine::FormatStatus(&st);
            FTransaction.End(st, [](ITransaction* t, CheckStatusWrapper* w) { t->rollback(w); });
        } else {
            (void)FTransaction.Take(); // a successful commit released the interface
        }
    }
    FOwnChanges = false;
    if (!FAttachment.End(st, [](IAttachment* a, CheckStatusWrapper* w) { a->detach(w); }))
        FLastError = TFbEngine::FormatStatus(&st);
}

bool TFbDatabase::StartTransaction()
{
    FLastError.clear();
    // A call inside an open transaction joins it and succeeds, so callers need not ask first.
    if (FTransaction)
        return true;
    if (!FAttachment) {
        FLastError = QStringLiteral("База данных не подключена.");
        return false;
    }
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    TFbHandle<ITransaction> tra(FAttachment->startTransaction(&st, sizeof(kTpb), kTpb));
    if (st.getState() & IStatus::STATE_ERRORS) {
        FLastError = TFbEngine::FormatStatus(&st);
        tra.Reset();
    }
    FTransaction = std::move(tra);
    // Counted only after a real start: a failed one, or a call that joined an open transaction,
    // leaves the number alone.
    if (FTransaction)
        ++FTransactionNumber;
    return InTransaction();
}

bool TFbDatabase::ExecuteImmediate(const QString& sql)
{
    FLastError.clear();
    if (!FTransaction && !StartTransaction())
        return false;
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    const QByteArray text = sql.toUtf8();
    // The transaction that execute returns is ignored. A plain COMMIT or ROLLBACK must not be
    // passed as text, since FTransaction would not learn of it; Commit and Rollback are there for
    // that.
    FAttachment->execute(&st, FTransaction.Get(), text.size(), text.constData(), 3, nullptr, nullptr, nullptr,
                         nullptr);
    // Noted even when the statement failed, so OwnChanges() may say yes too often but does not
    // miss a change made here.
    NoteOwnChange();
    const bool ok = !(st.getState() & IStatus::STATE_ERRORS);
    if (!ok)
        FLastError = TFbEngine::FormatStatus(&st);
    return ok;
}

bool TFbDatabase::EndTransaction(bool commit)
{
    FLastError.clear();
    if (!FTransaction)
        return true;
    // Clients go first because their cursors fetch the remaining rows through the transaction,
    // which must still be alive.
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->TransactionEnding();
    TFbHandle<IStatus> status(TFbEngine::Master()->getStatus());
    CheckStatusWrapper st(status.Get());
    bool ok;
    if (commit) {
        // A failed commit leaves the transaction for a rollback.
        FTransaction->commit(&st);
        ok = !(st.getState() & IStatus::STATE_ERRORS);
        if (ok)
            (void)FTransaction.Take(); // a successful commit released the interface
    } else {
        // A transaction that cannot even be rolled back is dead (lost
        // connection): it is dropped so that a new one can start.
        ok = FTransaction.End(st, [](ITransaction* t, CheckStatusWrapper* w) { t->rollback(w); });
    }
    // After a failed commit the transaction is still open with its changes, so the flag stays set
    // until a rollback.
    if (!FTransaction)
        FOwnChanges = false;
    if (!ok)
        FLastError = TFbEngine::FormatStatus(&st);
    return ok;
}

bool TFbDatabase::Commit()
{
    // On false the old transaction may still be open, and StartTransaction would then simply join
    // it; call Rollback before starting afresh.
    return EndTransaction(true);
}

bool TFbDatabase::Rollback()
{
    return EndTransaction(false);
}

void TFbDatabase::StatementsObsolete()
{
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->StatementsObsolete();
}

void TFbDatabase::AddClient(TFbClient* client)
{
    // A client is listed once however often it is added, so each notice reaches it once. The list
    // does not own it: it must be removed before it is deleted.
    if (!FClients.contains(client))
        FClients.append(client);
}

void TFbDatabase::RemoveClient(TFbClient* client)
{
    FClients.removeAll(client);
}

bool TFbDatabase::CreateDatabase(const QString& path, QString* error)
{
    return CreateDatabase(path, QString(), QString(), error);
}

// Creates the database and detaches at once; to work with it, a TFbDatabase has to be opened on
// the path. error may be null, and is written only on failure.
bool TFbDatabase::CreateDatabase(const QString& path, const QString& user, const QString& password, QString* error)
{
    QString err;
    if (!TFbEngine::Prepare(&err)) {
        if (error)
            *error = err;
        return false;
    }
    IMaster* master = TFbEngine::Master();
    TFbHandle<IStatus> status(master->getStatus());
    CheckStatusWrapper st(status.Get());
    TFbHandle<IXpbBuilder> dpb(makeDpb(&st, path, user, password, true));
    TFbHandle<IAttachment> att;
    if (!(st.getState() & IStatus::STATE_ERRORS)) {
        TFbHandle<IProvider> prov(master->getDispatcher());
        const QByteArray file = TFbEngine::FileNameBytes(path);
        att.Reset(prov->createDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
    }
    bool ok = !(st.getState() & IStatus::STATE_ERRORS) && att;
    // A failed detach also makes the result false, although the file has been created by then.
    if (ok)
        ok = att.End(st, [](IAttachment* a, CheckStatusWrapper* w) { a->detach(w); });
    if (!ok && error)
        *error = TFbEngine::FormatStatus(&st);
    return ok;
}
