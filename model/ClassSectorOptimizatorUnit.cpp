/*
 * Counts the sector rows of one institution that break a rule, and deletes address rows left
 * without a sector. The register checks, the overlap count and the deleted-place count share one
 * counting helper, which binds the institution's number and returns -1 on failure, so that a
 * failure is not taken for zero. The connection and the institution must be set before any count;
 * the clean-up needs the connection alone. FLastError takes the technical text of a failed query,
 * FLastFailure the message to show for a failed count or clean-up.
 */
#include "ClassSectorOptimizatorUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "ClassLpuUnit.h"
#include "DataSetUnit.h"
#include "TransactionGuardUnit.h"

#include <climits>

namespace {
// Sql counts the offending rows, so 0 means the check passed. SectorsOf turns the same text into a
// listing, so an entry has to begin exactly with "select count(*) from ma_sector t" and end inside
// its where condition.
struct TRegisterCheck {
    const char* Code;
    const char* Sql;
    const char* Message;
    const char* Subject; // what the count looks at, for a failed count
};

// Null and empty keys count alike through coalesce. C4 and C5 leave blank keys out, so a sector
// without a doctor is reported by C2 and not a second time as missing from the register.
const TRegisterCheck kChecks[] = {
    {"C2", "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.doct_ss,'')=''",
     "Не все участки имеют привязку к врачам.", "привязка участков к врачам"},
    {"C3", "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.dept_id,'')=''",
     "Не все участки имеют привязку к подразделениям.", "привязка участков к подразделениям"},
    {"C4",
     "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.doct_ss,'')<>'' and not exists "
     "(select * from ma_doct d where t.lpunpp=d.lpunpp and t.doct_ss=d.ss)",
     "Привязанный к участку СНИЛС отсутствует в реестре врачей.", "врачи участков в реестре врачей"},
    {"C5",
     "select count(*) from ma_sector t where t.lpunpp=:lpunpp and coalesce(t.dept_id,'')<>'' and not exists "
     "(select * from ma_dept d where t.lpunpp=d.lpunpp and t.dept_id=d.dept_id)",
     "Привязанный к участку код подразд-я отсутствует в реестре подразд-ий.",
     "подразделения участков в реестре подразделений"},
};

const char* kCrossingSql = "select count(*) cnt from ma_cscross_v t where t.lpunpp= :lpunpp";
const char* kDeletedSql = "select count(*) cnt from ma_csdel_v t where t.lpunpp= :lpunpp";
// An address whose guid is null equals no sector's guid, so it is deleted too.
const char* kCleanupSql = "delete from ma_addr a where not exists (select * from ma_sector s where s.guid=a.guid)";
} // namespace

TClassSectorOptimizator::TClassSectorOptimizator() : FLpu(new TClassLpu)
{
    SetVersion(QStringLiteral("TClassSectorOptimizator"), QStringLiteral("1.0.0.4"), true, QString(),
               QStringLiteral("21.03.2011\\06.06.2016"));
    ErrorList()->SetGroupPrefix(QStringLiteral("[DD]."));
    FQueryVariant = 0;
    FLpu->SetQueryVariant(1);
}

TClassSectorOptimizator::~TClassSectorOptimizator()
{
    delete FLpu;
}

void TClassSectorOptimizator::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    FLpu->SetConnection(component);
}

void TClassSectorOptimizator::SetQueryVariant(int variant)
{
    TClassBaseDB::SetQueryVariant(variant);
}

void TClassSectorOptimizator::Clear()
{
    // The chosen institution is not cleared, so a new check can follow without selecting it again.
    TClassBaseDB::Clear();
    ErrorList()->Clear();
    FLastError.clear();
    FLastFailure.clear();
    FDeletedRows = 0;
}

qint64 TClassSectorOptimizator::CountFor(const QString& sql)
{
    if (!FConnection) {
        FLastError = QStringLiteral("Нет подключения к базе данных.");
        return -1;
    }
    FConnection->SetSQL(sql);
    FConnection->SetParamValue(FLpu->NppAsInteger(), QStringLiteral("lpunpp"));
    if (!FConnection->Execute()) {
        // The messages are collected before Close, so they are kept whatever Close resets.
        FLastError = FConnection->Errors().JoinMessages(QStringLiteral(" "));
        FConnection->Close();
        return -1;
    }
    TDataSet* ds = FConnection->DataSet();
    // Stays -1 unless a non-null first column is read: a missing data set, row or value is a
    // failure, not a count of zero.
    qint64 n = -1;
    if (ds) {
        ds->First();
        if (!ds->Eof() && ds->FieldCount() > 0 && !ds->Field(0).IsNull())
            n = ds->Field(0).AsLargeInt();
    }
    FConnection->Close();
    if (n < 0)
        FLastError = QStringLiteral("Запрос не вернул ни одной строки.");
    return n;
}

bool TClassSectorOptimizator::CheckRegisters()
{
    ErrorList()->Clear();
    FLastError.clear();
    if (FLpu->IsEmpty()) {
        ErrorList()->AddCoded(QStringLiteral("C1"), QStringLiteral("Не указан код ЛПУ."));
        return false;
    }
    FConcerned.clear();
    // A failed or positive check does not stop the loop. Counts of 0, 3, -1 and 0 leave two
    // entries in the list, C3 and C6.
    for (const TRegisterCheck& check : kChecks) {
        const qint64 n = CountFor(QString::fromUtf8(check.Sql));
        if (n < 0) {
            // An unchecked register must not pass as a clean one.
            ErrorList()->AddCoded(QStringLiteral("C6"), QStringLiteral("Не удалось выполнить проверку (") +
                                                            QString::fromUtf8(check.Subject) + QStringLiteral("): ") +
                                                            FLastError);
        } else if (n > 0) {
            ErrorList()->AddCoded(QString::fromLatin1(check.Code), QString::fromUtf8(check.Message));
            FConcerned.append(QString::fromUtf8(check.Message) + QStringLiteral(" Участки: ") +
                              SectorsOf(QString::fromUtf8(check.Sql), n));
        }
    }
    return Errors().IsEmpty();
}

QString TClassSectorOptimizator::SectorsOf(const QString& countSql, qint64 total)
{
    // The same condition as the count, listing the sectors it found.
    QString sql = countSql;
    // Only the outer select matches this text; the inner selects of C4 and C5 begin with "select
    // *" and stay as they are. The join lands in front of the where, and being a left join it
    // keeps sectors whose type has no row in ma_sectype.
    sql.replace(QStringLiteral("select count(*) from ma_sector t"),
                QStringLiteral("select first 10 y.nameshort, t.idsect, t.namesect from ma_sector t "
                               "left join ma_sectype y on y.sectype_id=t.sectype_id"));
    sql += QStringLiteral(" order by t.sectype_id, t.idsect");
    QStringList names;
    if (FConnection) {
        FConnection->SetSQL(sql);
        FConnection->SetParamValue(FLpu->NppAsInteger(), QStringLiteral("lpunpp"));
        if (FConnection->Execute()) {
            if (TDataSet* ds = FConnection->DataSet())
                for (ds->First(); !ds->Eof(); ds->Next())
                    names << QStringLiteral("%1 №%2 \"%3\"")
                                 .arg(ds->Field(0).AsString().trimmed(), ds->Field(1).AsString(),
                                      ds->Field(2).AsString().trimmed());
        }
        FConnection->Close();
    }
    QString text = names.join(QStringLiteral(", "));
    // The query stops at ten rows while total is the full count: 13 offending sectors give ten
    // names and " и ещё 3".
    if (total > names.size())
        text += QStringLiteral(" и ещё %1").arg(total - names.size());
    return text + QLatin1Char('.');
}

int TClassSectorOptimizator::CrossingCount()
{
    FLastError.clear();
    FLastFailure.clear();
    // Without an institution no query runs, so FLastError stays empty and only FLastFailure tells
    // of the failure.
    const qint64 n = FLpu->IsEmpty() ? -1 : CountFor(QString::fromLatin1(kCrossingSql));
    if (n < 0) {
        FLastFailure = QStringLiteral("Не удалось вычислить пересечения адресов!");
        return -1;
    }
    // The count is 64-bit; a larger one is cut to INT_MAX instead of wrapping, perhaps into a
    // negative number that callers would read as failure.
    return int(qMin<qint64>(n, INT_MAX));
}

int TClassSectorOptimizator::DeletedCount()
{
    FLastError.clear();
    FLastFailure.clear();
    const qint64 n = FLpu->IsEmpty() ? -1 : CountFor(QString::fromLatin1(kDeletedSql));
    if (n < 0) {
        FLastFailure = QStringLiteral("Не удалось вычислить удаленные н.п.\\улицы!");
        return -1;
    }
    return int(qMin<qint64>(n, INT_MAX));
}

QString TClassSectorOptimizator::DeletedCountSql()
{
    return QString::fromLatin1(kDeletedSql);
}

QString TClassSectorOptimizator::CleanupConfirmText()
{
    return QStringLiteral("Будет выполнена оптимизация участков для ЛПУ:\r\n- Очищены непривязанные к участкам "
                          "адреса\r\nПРОДОЛЖИТЬ ОПЕРАЦИЮ?");
}

bool TClassSectorOptimizator::CleanupOrphanAddresses()
{
    FDeletedRows = 0;
    FLastError.clear();
    FLastFailure.clear();
    bool ok = FConnection != nullptr;
    if (ok) {
        // The guard lives to the end of this block, so a delete that is not committed is undone
        // there, after the error text below has been collected.
        TTransactionGuard guard(FConnection);
        ok = FConnection->Execute(QString::fromLatin1(kCleanupSql));
        if (ok)
            FDeletedRows = FConnection->RecordCount(false);
        // A failed delete skips the commit, because && does not call it then.
        ok = ok && guard.Commit();
        if (!ok)
            FLastError = FConnection->Errors().JoinMessages(QStringLiteral(" "));
    } else {
        FLastError = QStringLiteral("Нет подключения к базе данных.");
    }
    if (!ok) {
        // The count was taken before the commit, so a failed commit must take it back: those rows
        // are still in the table.
        FDeletedRows = 0;
        FLastFailure = QStringLiteral("Ошибка при оптимизации ЛПУ!");
        return false;
    }
    return true;
}
