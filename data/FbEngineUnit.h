#pragma once
// Set-up of the Firebird client and its embedded engine for this process.
//
// The engine is configured by the program itself, never by the machine:
// a writable per-user lock folder (FIREBIRD_LOCK), a UTF-8 LC_CTYPE (file
// names with Cyrillic letters fail otherwise) and the provider list given
// to every attachment through isc_dpb_config.
#include <QString>

namespace Firebird {
class IMaster;
class IStatus;
class IUtil;
} // namespace Firebird

class TFbEngine {
public:
    // Prepares the environment once per process (idempotent); returns false
    // with a message when the client library cannot be used.
    static bool Prepare(QString* error = nullptr);
    static Firebird::IMaster* Master();
    static Firebird::IUtil* Util();

    // "host:path" (and "host/port:path") names a server; a single letter
    // before the colon is a Windows drive, not a host.
    static bool IsRemoteName(const QString& databaseName);
    // The isc_dpb_config text choosing the provider for the database name.
    static QString ProviderConfig(const QString& databaseName);
    // The lock folder in use (after Prepare).
    static QString LockFolder();
    // The client library's version text ("3.0" style major.minor).
    static QString ClientVersion();

    // The status vector as text (the engine's own messages, joined by line breaks).
    static QString FormatStatus(Firebird::IStatus* status);
    // The first error code of a failed status (isc_...), 0 when there is none.
    static long ErrorCode(Firebird::IStatus* status);
    // The file name as the client library wants it (UTF-8 bytes after Prepare).
    static QByteArray FileNameBytes(const QString& name);
};
