#include "SchemaRunnerUnit.h"

#include "ClassConnectionIBUnit.h"
#include "FbDatabaseUnit.h"
#include "TransactionGuardUnit.h"
#include "ZantrelVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace {
bool matchesAt(const QString& s, int i, const QString& what)
{
    return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

const QRegularExpression& setTermRe()
{
    static const QRegularExpression re(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isIgnoredSetting(const QString& statement)
{
    static const QRegularExpression re(
        QStringLiteral("^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|ECHO|BAIL|LIST|HEADING|WARNINGS|STATS|PLAN|PLANONLY|"
                       "COUNT|TIME|BLOBDISPLAY|WIDTH)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

bool isCommit(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}
} // namespace

bool TSchemaRunner::Split(const QString& script, QList<TSchemaStatement>& statements, QString* error)
{
    statements.clear();
    QString term = QStringLiteral(";");
    QString cur;
    int curLine = 0;
    int line = 1;
    const int n = script.size();
    int i = 0;
    auto flush = [&]() {
        const QString text = cur.trimmed();
        cur.clear();
        const int at = curLine;
        curLine = 0;
        if (text.isEmpty())
            return;
        const QRegularExpressionMatch m = setTermRe().match(text);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        statements.append({text, at});
    };
    auto note = [&](QChar c) {
        if (curLine == 0 && !c.isSpace())
            curLine = line;
    };
    while (i < n) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const int start = line;
            int j = i + 2;
            while (j + 1 < n && !(script.at(j) == QLatin1Char('*') && script.at(j + 1) == QLatin1Char('/'))) {
                if (script.at(j) == QLatin1Char('\n'))
                    ++line;
                ++j;
            }
            if (j + 1 >= n) {
                if (error)
                    *error = QStringLiteral("строка %1: незакрытый комментарий /*").arg(start);
                return false;
            }
            i = j + 2;
            cur += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            note(c);
            const int start = line;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                const QChar d = script.at(j);
                if (d == QLatin1Char('\n'))
                    ++line;
                if (d == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed) {
                if (error)
                    *error = QStringLiteral("строка %1: незакрытая кавычка %2").arg(start).arg(c);
                return false;
            }
            cur += QStringView(script).mid(i, j - i);
            i = j;
            continue;
        }
        if (matchesAt(script, i, term)) {
            i += term.size(); // before flush: SET TERM changes it
            flush();
            continue;
        }
        if (c == QLatin1Char('\n'))
            ++line;
        note(c);
        cur += c;
        ++i;
    }
    const QString rest = cur.trimmed();
    if (!rest.isEmpty()) {
        // The last statement may lack its terminator.
        flush();
    }
    return true;
}

bool TSchemaRunner::RunScript(TClassConnectionIB* connection, const QString& script, const QString& fileName,
                              QString* error)
{
    QList<TSchemaStatement> statements;
    QString splitError;
    if (!Split(script, statements, &splitError)) {
        if (error)
            *error = fileName + QStringLiteral(": ") + splitError;
        return false;
    }
    const bool oldCheck = connection->ParamCheck();
    connection->SetParamCheck(false);
    bool ok = true;
    for (const TSchemaStatement& s : statements) {
        if (isIgnoredSetting(s.Text))
            continue;
        // Every statement is committed at once (DDL must be, before the next
        // statement may use what it made); a failure is rolled back.
        TTransactionGuard guard(connection);
        bool done;
        if (isCommit(s.Text)) {
            connection->ErrorList()->Clear();
            done = guard.Commit();
        } else {
            done = connection->Execute(s.Text) && guard.Commit();
        }
        if (!done) {
            if (error)
                *error = QStringLiteral("%1, строка %2:\n%3\n%4")
                             .arg(fileName)
                             .arg(s.Line)
                             .arg(s.Text, connection->Errors().JoinMessages(QStringLiteral("\n")));
            ok = false;
            break;
        }
    }
    connection->Close();
    connection->SetSQL(QString());
    connection->SetParamCheck(oldCheck);
    return ok;
}

QStringList TSchemaRunner::SchemaFiles(const QString& folder)
{
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files | QDir::Readable, QDir::NoSort);
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& n : names)
        paths.append(dir.filePath(n));
    return paths;
}

bool TSchemaRunner::RunFolder(TClassConnectionIB* connection, const QString& folder, QString* error)
{
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("Нет папки схемы: ") + folder;
        return false;
    }
    for (const QString& path : SchemaFiles(folder)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Не удалось открыть файл: ") + path;
            return false;
        }
        // The VERSION row of the seed takes the program's own version.
        const QString text = QString::fromUtf8(f.readAll())
                                 .replace(QStringLiteral("@ZANTREL_VERSION@"), QStringLiteral(ZANTREL_VERSION));
        if (!RunScript(connection, text, QFileInfo(path).fileName(), error))
            return false;
    }
    return true;
}

bool TSchemaRunner::BuildDatabase(const QString& outPath, const QString& folder, QString* error)
{
    const QFileInfo out(outPath);
    QDir().mkpath(out.absolutePath());
    const QString temp =
        out.absolutePath() + QStringLiteral("/.") + out.fileName() + QStringLiteral(".%1.tmp").arg(getpid());
    QFile::remove(temp);
    if (!TFbDatabase::CreateDatabase(temp, error))
        return false;
    bool ok;
    {
        TFbDatabase db;
        db.SetDatabaseName(temp);
        ok = db.Open();
        if (!ok) {
            if (error)
                *error = db.LastError();
        } else {
            TClassConnectionIB c(&db);
            ok = RunFolder(&c, folder, error);
            if (ok && c.InTransaction()) {
                TTransactionGuard rest(&c);
                ok = rest.Commit();
            }
        }
        db.Close();
    }
    if (ok &&
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(out.absoluteFilePath()).constData()) != 0) {
        ok = false;
        if (error)
            *error = QStringLiteral("Не удалось переименовать ") + temp + QStringLiteral(" в ") + outPath;
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}
