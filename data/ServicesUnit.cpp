#include "ServicesUnit.h"

#include "FbEngineUnit.h"
#include "TransactionGuardUnit.h"

#include <firebird/Interface.h>

using namespace Firebird;

namespace {
bool failed(CheckStatusWrapper& st)
{
    return (st.getState() & IStatus::STATE_ERRORS) != 0;
}

unsigned readLength(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

// One service run: attach to the service manager, start the action, read its
// output until the end. The engine reports a failed action at the last read.
bool runService(const QString& database, bool backup, const QString& backupFile, bool replace, const QString& user,
                const QString& password, QString* error, QStringList* log)
{
    QString err;
    if (!TFbEngine::Prepare(&err)) {
        if (error)
            *error = err;
        return false;
    }
    QString host, path = database;
    if (TFbEngine::IsRemoteName(database)) {
        const int colon = database.indexOf(QLatin1Char(':'));
        host = database.left(colon);
        path = database.mid(colon + 1);
    }
    const QByteArray manager = (host.isEmpty() ? QString() : host + QStringLiteral(":")).toUtf8() + "service_mgr";
    IMaster* master = TFbEngine::Master();
    IUtil* util = master->getUtilInterface();
    TFbHandle<IStatus> status(master->getStatus());
    CheckStatusWrapper st(status.Get());
    TFbHandle<IService> svc;
    TFbHandle<IXpbBuilder> attach(util->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
    TFbHandle<IXpbBuilder> start(util->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0));
    bool ok = !failed(st);
    if (ok) {
        attach->insertString(&st, isc_spb_user_name,
                             (user.isEmpty() ? QStringLiteral("SYSDBA") : user).toUtf8().constData());
        if (!password.isEmpty())
            attach->insertString(&st, isc_spb_password, password.toUtf8().constData());
        attach->insertTag(&st, isc_spb_utf8_filename);
        attach->insertString(&st, isc_spb_config, TFbEngine::ProviderConfig(database).toUtf8().constData());
        // The database the service works on, so that its own configuration applies.
        attach->insertString(&st, isc_spb_expected_db, path.toUtf8().constData());

        start->insertTag(&st, backup ? isc_action_svc_backup : isc_action_svc_restore);
        start->insertString(&st, isc_spb_dbname, path.toUtf8().constData());
        start->insertString(&st, isc_spb_bkp_file, backupFile.toUtf8().constData());
        if (log)
            start->insertTag(&st, isc_spb_verbose);
        if (!backup)
            start->insertInt(&st, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        ok = !failed(st);
    }
    if (ok) {
        TFbHandle<IProvider> prov(master->getDispatcher());
        svc.Reset(
            prov->attachServiceManager(&st, manager.constData(), attach->getBufferLength(&st), attach->getBuffer(&st)));
        ok = !failed(st) && svc;
    }
    if (ok) {
        svc->start(&st, start->getBufferLength(&st), start->getBuffer(&st));
        ok = !failed(st);
    }
    if (ok) {
        const unsigned char receive[] = {isc_info_svc_line};
        unsigned char buf[16384];
        for (;;) {
            svc->query(&st, 0, nullptr, sizeof(receive), receive, sizeof(buf), buf);
            if (failed(st)) {
                ok = false;
                break;
            }
            if (buf[0] != isc_info_svc_line)
                break;
            const unsigned len = readLength(buf + 1);
            if (len == 0) {
                if (buf[3] == isc_info_data_not_ready)
                    continue;
                break;
            }
            if (len > sizeof(buf) - 3)
                break;
            if (log)
                log->append(QString::fromUtf8(reinterpret_cast<const char*>(buf + 3), int(len)));
        }
    }
    if (!ok && error)
        *error = TFbEngine::FormatStatus(&st);
    if (svc) {
        TFbHandle<IStatus> status2(master->getStatus());
        CheckStatusWrapper st2(status2.Get());
        svc.End(st2, [](IService* s, CheckStatusWrapper* w) { s->detach(w); });
    }
    return ok;
}
} // namespace

bool TFbServices::Backup(const QString& database, const QString& backupFile, const QString& user,
                         const QString& password, QString* error, QStringList* log)
{
    return runService(database, true, backupFile, false, user, password, error, log);
}

bool TFbServices::Restore(const QString& backupFile, const QString& database, bool replace, const QString& user,
                          const QString& password, QString* error, QStringList* log)
{
    return runService(database, false, backupFile, replace, user, password, error, log);
}
