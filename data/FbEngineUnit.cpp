#include "FbEngineUnit.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool gPrepared = false;
QString gLockFolder;

bool codesetIsUtf8()
{
    const char* cs = nl_langinfo(CODESET);
    if (!cs)
        return false;
    const QByteArray c = QByteArray(cs).toUpper().replace("-", "");
    return c == "UTF8";
}

// LC_CTYPE must be UTF-8: the client converts file names through it.
void ensureUtf8Locale()
{
    setlocale(LC_CTYPE, "");
    if (codesetIsUtf8())
        return;
    static const char* const candidates[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8", "ru_RU.UTF-8"};
    for (const char* loc : candidates) {
        if (setlocale(LC_CTYPE, loc) && codesetIsUtf8()) {
            setenv("LC_CTYPE", loc, 1);
            // LC_ALL would override LC_CTYPE for the engine's own setlocale calls.
            const char* all = getenv("LC_ALL");
            if (all && *all)
                setenv("LC_ALL", loc, 1);
            return;
        }
    }
}

bool makePrivateFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // A folder of another user (a planted /tmp name) is not ours to use.
    if (st.st_uid != geteuid())
        return false;
    return access(p.constData(), W_OK | X_OK) == 0;
}

void ensureLockFolder()
{
    const char* given = getenv("FIREBIRD_LOCK");
    if (given && *given) {
        gLockFolder = QString::fromLocal8Bit(given);
        return;
    }
    QStringList candidates;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access(runtime, W_OK | X_OK) == 0)
        candidates << QString::fromLocal8Bit(runtime) + QStringLiteral("/zantrel-firebird");
    candidates << QStringLiteral("/tmp/zantrel-firebird-%1").arg(geteuid());
    candidates << QDir::homePath() + QStringLiteral("/.cache/zantrel-firebird");
    for (const QString& c : candidates) {
        if (c.startsWith(QDir::homePath() + QStringLiteral("/.cache")))
            QDir().mkpath(QDir::homePath() + QStringLiteral("/.cache"));
        if (makePrivateFolder(c)) {
            gLockFolder = c;
            setenv("FIREBIRD_LOCK", QFile::encodeName(c).constData(), 1);
            return;
        }
    }
}

void prepareEnvironment()
{
    if (gPrepared)
        return;
    ensureUtf8Locale();
    ensureLockFolder();
    gPrepared = true;
}
} // namespace

bool TFbEngine::Prepare(QString* error)
{
    prepareEnvironment();
    if (!Master()) {
        if (error)
            *error = QStringLiteral("Клиентская библиотека Firebird недоступна.");
        return false;
    }
    return true;
}

Firebird::IMaster* TFbEngine::Master()
{
    // The environment must be in place before the client library starts.
    static Firebird::IMaster* master = (prepareEnvironment(), Firebird::fb_get_master_interface());
    return master;
}

Firebird::IUtil* TFbEngine::Util()
{
    Firebird::IMaster* m = Master();
    return m ? m->getUtilInterface() : nullptr;
}

bool TFbEngine::IsRemoteName(const QString& databaseName)
{
    const QString n = databaseName.trimmed();
    const int colon = n.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // "C:\..." or "C:/..." is a drive letter.
    if (colon == 1 && n.at(0).isLetter())
        return false;
    const QString host = n.left(colon);
    // A local path never has a colon before its first separator.
    if (host.contains(QLatin1Char('\\')))
        return false;
    const int slash = host.indexOf(QLatin1Char('/'));
    // "host/port:path" or "host/service:path" names a port; a path "/a/b:c" does not.
    if (slash == 0)
        return false;
    return true;
}

QString TFbEngine::ProviderConfig(const QString& databaseName)
{
    return IsRemoteName(databaseName) ? QStringLiteral("Providers=Remote") : QStringLiteral("Providers=Engine12");
}

QString TFbEngine::LockFolder()
{
    return gLockFolder;
}

QString TFbEngine::ClientVersion()
{
    Firebird::IUtil* u = Util();
    if (!u)
        return QString();
    const unsigned v = u->getClientVersion();
    return QStringLiteral("%1.%2").arg(v >> 8).arg(v & 0xFF);
}

QString TFbEngine::FormatStatus(Firebird::IStatus* status)
{
    if (!status)
        return QString();
    Firebird::IUtil* u = Util();
    if (!u)
        return QString();
    char buffer[4096];
    const unsigned n = u->formatStatus(buffer, sizeof(buffer) - 1, status);
    buffer[qMin<unsigned>(n, sizeof(buffer) - 1)] = '\0';
    QString text = QString::fromUtf8(buffer).trimmed();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

long TFbEngine::ErrorCode(Firebird::IStatus* status)
{
    if (!status || !(status->getState() & Firebird::IStatus::STATE_ERRORS))
        return 0;
    const intptr_t* v = status->getErrors();
    long first = 0;
    // Pairs of an argument kind and its value; isc_arg_cstring (3) takes two.
    // The statement layer's wrappers (isc_dsql_error, isc_sqlerr) and the
    // general arithmetic error (isc_arith_except) give way to the code they
    // wrap.
    for (int i = 0; v && v[i] != 0 && i < 64;) {
        const intptr_t kind = v[i];
        if (kind == 1) { // isc_arg_gds
            const long code = long(v[i + 1]);
            if (first == 0)
                first = code;
            if (code != 335544569L && code != 335544436L && code != 335544321L)
                return code;
            if (code == 335544321L)
                first = code;
        }
        i += kind == 3 ? 3 : 2;
    }
    return first;
}

QByteArray TFbEngine::FileNameBytes(const QString& name)
{
    return name.toUtf8();
}
