/*
 * Reads a script file whole, runs its lines in order against the shared connection and deletes the
 * file when the lines have succeeded. RunUpdateScript picks the lines by version and sends each to
 * the connection, to the guard or to deleteProgramFile. The transaction guard sits in an optional
 * because each committed stretch needs a new one. The first failure ends the loop, and its message
 * is built from the connection's error list together with the line that caused it.
 */
#include "UpdateScriptUnit.h"

#include "ClassCFStringUnit.h"
#include "ClassConnectionIBUnit.h"
#include "TransactionGuardUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

const char* const kUpdateScriptName = "update_ms.sql";

namespace {
const QString kFailure = QStringLiteral("Структура базы данных НЕ была модифицирована.\r\nНекорректных операций: ");

QString tag(const QString& line, const char* name)
{
    return TClassCFString::Tagged(QStringLiteral("GET"), line, QString(), QString::fromLatin1(name));
}

// The count is a fixed 1 because the run stops at the first failure.
QString failureText(TClassConnectionIB* c, const QString& line)
{
    return kFailure + QStringLiteral("1") + QStringLiteral("\r\n") + c->Errors().Messages.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n") + QStringLiteral("SQL=") + line;
}

// DELFILE: a plain file name inside the program folder, matched ignoring
// case (the name comes upper-cased). A missing file is no failure.
bool deleteProgramFile(const QString& folder, const QString& name, QString& error)
{
    const QString n = name.trimmed();
    // The name is checked before the folder is read. The test for ".." also turns away a name such
    // as "a..b", which holds no path.
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.contains(QLatin1Char(':')) ||
        n == QStringLiteral(".") || n.contains(QStringLiteral("..")) || QDir::isAbsolutePath(n)) {
        error = QStringLiteral("Недопустимое имя файла для удаления: ") + name +
                QStringLiteral(" (разрешено только имя файла в папке программы)");
        return false;
    }
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        // The loop goes on after a match: where the file system tells case apart, "Readme.txt" and
        // "README.TXT" are both removed.
        if (e.toUpper() != n.toUpper())
            continue;
        const QFileInfo fi(dir.filePath(e));
        // Links are passed over, and so do not count as a failure.
        if (fi.isSymLink() || !fi.isFile())
            continue;
        if (!QFile::remove(fi.filePath())) {
            error = QStringLiteral("Не удалось удалить файл: ") + fi.filePath();
            return false;
        }
    }
    return true;
}

// Accepts digits parted by single dots: "1.10.2" passes, while "1..2" and "1." fail on an empty
// part and "1.2a" on the letter.
bool isVersionText(const QString& v)
{
    const QString t = v.trimmed();
    if (t.isEmpty())
        return false;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return false;
        for (QChar ch : part)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
    }
    return true;
}
} // namespace

bool RunUpdateScript(TClassConnectionIB* shared, const QString& programFolder, QString& result)
{
    result.clear();
    const QString path = QDir(programFolder).filePath(QString::fromLatin1(kUpdateScriptName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result = kFailure + QStringLiteral("1\r\n") + QStringLiteral("Не удалось открыть файл ") + path;
        return false;
    }
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(file.readAll());
    file.close();

    // The work of the script up to each TRANSCOMMIT is one guarded unit.
    std::optional<TTransactionGuard> guard(std::in_place, shared);
    const QString versionSql = QStringLiteral("select val_str from dbset where upper(name)='VERSION'");
    if (!shared->Execute(versionSql)) {
        result = failureText(shared, versionSql);
        return false;
    }
    QString dbVersion = shared->FieldValue(0).toString().trimmed();
    shared->Close();
    // A database without a version row or value counts as 0.0.
    if (dbVersion.isEmpty())
        dbVersion = QStringLiteral("0.0");

    const QStringList lines = text.split(QLatin1Char('\n'));
    bool failed = false;
    QString failedLine;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            break;
        // Clearing here keeps the messages of earlier lines out of a later failure text.
        shared->ErrorList()->Clear();
        const QString v = tag(line, "V").trimmed();
        bool run;
        if (v == QStringLiteral("----")) {
            run = true;
        } else if (v.isEmpty()) {
            run = false;
        } else if (!isVersionText(v)) {
            shared->Errors().Add(QStringLiteral("Некорректная версия строки: ") + v);
            failed = true;
            failedLine = line;
            break;
        } else {
            // Only a result above zero runs the line, so one whose version equals the database's
            // is skipped. A later change of the version row has no influence, as dbVersion is not
            // read again.
            run = TClassCFString::CompareVersions(v, dbVersion, 4) > 0;
        }
        if (!run)
            continue;
        const QString kind = tag(line, "T").trimmed().toUpper();
        const QString action = tag(line, "A");
        const QString param = tag(line, "P").toUpper();
        bool ok = true;
        if (kind == QStringLiteral("SQL")) {
            // With the check off, ":name" inside a trigger or procedure body stays part of the
            // text. It is switched on again at once, because the connection is shared with other
            // code.
            shared->SetParamCheck(false);
            ok = shared->Execute(action);
            shared->SetParamCheck(true);
            shared->Close();
        } else if (kind == QStringLiteral("CMD")) {
            const QString command = action.trimmed().toUpper();
            if (command == QStringLiteral("TRANSSTART")) {
                ok = shared->StartTransaction();
                if (!ok)
                    shared->Errors().Add(QStringLiteral("Не удалось начать транзакцию."));
            } else if (command == QStringLiteral("TRANSCOMMIT")) {
                // A successful commit leaves the old guard done, so emplace destroys it without a
                // rollback and the new guard starts the next unit. After a failed commit the guard
                // has already undone its work.
                ok = guard->Commit();
                if (ok)
                    guard.emplace(shared);
            } else if (command == QStringLiteral("DELFILE")) {
                QString error;
                ok = deleteProgramFile(programFolder, param, error);
                if (!ok)
                    shared->Errors().Add(error);
            }
        }
        if (!ok) {
            failed = true;
            failedLine = line;
            break;
        }
    }
    shared->SetParamCheck(true);
    if (failed) {
        // The message is composed before the guard is reset, while the error list still describes
        // the failing line.
        result = failureText(shared, failedLine);
        guard.reset();
        return false;
    }
    // Work after the last TRANSCOMMIT is left to the caller, as the script says.
    guard->Dismiss();
    // The guard no longer undoes anything here, so a failed removal returns false with the
    // database work still in place.
    if (QFile::exists(path) && !QFile::remove(path)) {
        result = QStringLiteral("Не удалось удалить файл ") + path;
        return false;
    }
    return true;
}
