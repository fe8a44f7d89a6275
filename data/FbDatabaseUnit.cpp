#include "FbDatabaseUnit.h"

#include "FbEngineUnit.h"
#include "TransactionGuardUnit.h"

#include <firebird/Interface.h>

using namespace Firebird;

namespace {
// The parameter block of an attachment or a new database.
IXpbBuilder* makeDpb(CheckStatusWrapper* st, const QString& databaseName, const QString& user,
                     const QString& password, bool create)
{
    IXpbBuilder* dpb = TFbEngine::Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    if (st->getState() & IStatus::STATE_ERRORS)
        return nullptr;
    const QByteArray u = (user.isEmpty() ? QStringLiteral("SYSDBA") : user).toUtf8();
    dpb->insertString(st, isc_dpb_user_name, u.constData());
    if (!password.isEmpty())
        dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
    // File names are passed as UTF-8 whatever the locale says.
    dpb->insertTag(st, isc_dpb_utf8_filename);
    dpb->insertString(st, isc_dpb_config, TFbEngine::ProviderConfig(databaseName).toUtf8().constData());
    if (create) {
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1251");
        dpb->insertInt(st, isc_dpb_force_write, 1);
    }
    return dpb;
}

const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
} // namespace

TFbDatabase::TFbDatabase() = default;

TFbDatabase::~TFbDatabase()
{
    Close();
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->DatabaseClosing(true);
    FClients.clear();
}

void TFbDatabase::SetDatabaseName(const QString& name)
{
    if (Connected())
        return;
    FDatabaseName = name;
}

bool TFbDatabase::Open()
{
    FLastError.clear();
    if (Connected())
        return true;
    QString err;
    if (!TFbEngine::Prepare(&err)) {
        FLastError = err;
        return false;
    }
    if (FDatabaseName.trimmed().isEmpty()) {
        FLastError = QStringLiteral("Не задано имя базы данных.");
        return false;
    }
    IMaster* master = TFbEngine::Master();
    CheckStatusWrapper st(master->getStatus());
    IXpbBuilder* dpb = makeDpb(&st, FDatabaseName, FUserName, FPassword, false);
    IAttachment* att = nullptr;
    if (!(st.getState() & IStatus::STATE_ERRORS)) {
        IProvider* prov = master->getDispatcher();
        const QByteArray file = TFbEngine::FileNameBytes(FDatabaseName);
        att = prov->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        prov->release();
    }
    if (st.getState() & IStatus::STATE_ERRORS) {
        FLastError = TFbEngine::FormatStatus(&st);
        att = nullptr;
    }
    if (dpb)
        dpb->dispose();
    st.dispose();
    FAttachment = att;
    return att != nullptr;
}

void TFbDatabase::Close()
{
    if (!FAttachment)
        return;
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->DatabaseClosing(false);
    CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    if (FTransaction) {
        // Work still open is committed, as the database component always did;
        // what cannot be committed is rolled back.
        FTransaction->commit(&st);
        if (st.getState() & IStatus::STATE_ERRORS) {
            FLastError = TFbEngine::FormatStatus(&st);
            st.init();
            FTransaction->rollback(&st);
            if (st.getState() & IStatus::STATE_ERRORS)
                FTransaction->release();
        }
        FTransaction = nullptr;
    }
    st.init();
    FAttachment->detach(&st);
    if (st.getState() & IStatus::STATE_ERRORS) {
        FLastError = TFbEngine::FormatStatus(&st);
        FAttachment->release();
    }
    FAttachment = nullptr;
    st.dispose();
}

bool TFbDatabase::StartTransaction()
{
    FLastError.clear();
    if (FTransaction)
        return true;
    if (!FAttachment) {
        FLastError = QStringLiteral("База данных не подключена.");
        return false;
    }
    CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    ITransaction* tra = FAttachment->startTransaction(&st, sizeof(kTpb), kTpb);
    if (st.getState() & IStatus::STATE_ERRORS) {
        FLastError = TFbEngine::FormatStatus(&st);
        tra = nullptr;
    }
    st.dispose();
    FTransaction = tra;
    if (tra)
        ++FTransactionNumber;
    return tra != nullptr;
}

bool TFbDatabase::ExecuteImmediate(const QString& sql)
{
    FLastError.clear();
    if (!FTransaction && !StartTransaction())
        return false;
    CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    const QByteArray text = sql.toUtf8();
    FAttachment->execute(&st, FTransaction, text.size(), text.constData(), 3, nullptr, nullptr, nullptr,
                         nullptr);
    const bool ok = !(st.getState() & IStatus::STATE_ERRORS);
    if (!ok)
        FLastError = TFbEngine::FormatStatus(&st);
    st.dispose();
    return ok;
}

bool TFbDatabase::EndTransaction(bool commit)
{
    FLastError.clear();
    if (!FTransaction)
        return true;
    const QList<TFbClient*> clients = FClients;
    for (TFbClient* c : clients)
        c->TransactionEnding();
    CheckStatusWrapper st(TFbEngine::Master()->getStatus());
    if (commit)
        FTransaction->commit(&st);
    else
        FTransaction->rollback(&st);
    bool ok = !(st.getState() & IStatus::STATE_ERRORS);
    if (ok) {
        FTransaction = nullptr;   // the interface is released by a successful commit/rollback
    } else {
        FLastError = TFbEngine::FormatStatus(&st);
        if (!commit) {
            // A transaction that cannot even be rolled back is dead (lost
            // connection): drop it so that a new one can start.
            FTransaction->release();
            FTransaction = nullptr;
        }
    }
    st.dispose();
    return ok;
}

bool TFbDatabase::Commit()
{
    return EndTransaction(true);
}

bool TFbDatabase::Rollback()
{
    return EndTransaction(false);
}

void TFbDatabase::AddClient(TFbClient* client)
{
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

bool TFbDatabase::CreateDatabase(const QString& path, const QString& user, const QString& password,
                                 QString* error)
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
    if (ok)
        ok = att.End(st, [](IAttachment* a, CheckStatusWrapper* w) { a->detach(w); });
    if (!ok && error)
        *error = TFbEngine::FormatStatus(&st);
    return ok;
}
