/*
 * Runs one counting statement on a second attachment in a worker thread and hands its first row
 * back as integers. Start passes copies of the database name, user and password to Run, which
 * opens its own connection, reads the row and fills FFigures, FOk and FError. No lock covers those
 * fields: Take joins the thread before it reads them, so LastError belongs after Take.
 */
#include "SideCountUnit.h"

#include "FbDatabaseUnit.h"
#include "PackageCursorUnit.h"

#include <atomic>

namespace {
std::atomic<bool> gEnabled{true};
} // namespace

void TSideCount::SetEnabled(bool enabled)
{
    gEnabled = enabled;
}

bool TSideCount::Enabled()
{
    return gEnabled;
}

TSideCount::~TSideCount()
{
    if (FThread.joinable())
        FThread.join();
}

bool TSideCount::Start(TFbDatabase* database, const QString& sql, qint64 lpunpp)
{
    // FStarted is not reset anywhere, so one object serves one count; the test also keeps a still
    // joinable FThread from being assigned over, which would terminate the program.
    if (FStarted || !gEnabled || !database || !database->Connected() || database->OwnChanges())
        return false;
    FError.clear();
    FFigures.clear();
    FOk = false;
    try {
        FThread = std::thread(&TSideCount::Run, this, database->DatabaseName(), database->UserName(),
                              database->Password(), sql, lpunpp);
    } catch (const std::system_error&) {
        return false;
    }
    FStarted = true;
    return true;
}

bool TSideCount::Take(QList<qint64>& figures)
{
    if (FThread.joinable())
        FThread.join();
    if (!FStarted) {
        if (FError.isEmpty())
            FError = QStringLiteral("Подсчёт не запускался.");
        return false;
    }
    figures = FFigures;
    return FOk;
}

void TSideCount::Run(const QString& databaseName, const QString& user, const QString& password, const QString& sql,
                     qint64 lpunpp)
{
    // Everything of the engine used here belongs to this thread: its own
    // attachment, transaction, statement and status objects.
    TFbDatabase side;
    side.SetDatabaseName(databaseName);
    side.SetUserName(user);
    side.SetPassword(password);
    if (!side.Open()) {
        FError = side.LastError();
        return;
    }
    {
        // The inner block destroys the cursor before the attachment it reads from is rolled back
        // and closed.
        TPackageCursor cursor(&side);
        if (!cursor.Open(sql, {QStringLiteral("lpunpp")}, {lpunpp})) {
            FError = cursor.Unsupported() ? QStringLiteral("Подсчёт вернул не числа.") : cursor.LastError();
        } else if (!cursor.Next()) {
            FError = cursor.LastError().isEmpty() ? QStringLiteral("Подсчёт не вернул ни одной строки.")
                                                  : cursor.LastError();
        } else {
            bool ok = true;
            for (int i = 0; i < cursor.Columns().size(); ++i) {
                if (cursor.Columns().at(i).Kind != TPackageCursor::ckInteger) {
                    ok = false;
                    break;
                }
                // A null figure becomes -1, so a row of 7, null, 7 arrives as 7, -1, 7 and stays
                // distinct from a count of zero.
                FFigures.append(cursor.IsNull(i) ? -1 : cursor.Integer(i));
            }
            FOk = ok && !FFigures.isEmpty();
            if (!FOk)
                FError = QStringLiteral("Подсчёт вернул не числа.");
            cursor.Close();
        }
    }
    // Nothing was changed: the reading transaction ends without a commit.
    side.Rollback();
    side.Close();
}
