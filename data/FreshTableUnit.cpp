/*
 * Replaces the numbered table under a view by a fresh copy, so that the view can be reloaded while
 * its old rows stay readable. Prepare creates the empty copy under the next free number and
 * collects the statements that will redirect the view and everything that reads it; filling the
 * copy is left to the caller. SwitchInTransaction then runs those statements in the caller's
 * transaction, and Committed drops the old table once that is committed. FFresh holds the name of
 * the pending copy: while it is empty, SwitchInTransaction, Committed and Discard do nothing. A
 * table or reader that cannot be reproduced makes Prepare return false, often with an empty error.
 */
#include "FreshTableUnit.h"

#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "FbQueryUnit.h"
#include "TransactionGuardUnit.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>

#include <firebird/Interface.h>

namespace {

using TRows = QVector<QVariantList>;

bool plainName(const QString& name)
{
    return TFreshTable::PlainName(name);
}

QString quoted(const QString& name)
{
    // Quotes inside the name are not doubled, so pass only names built from what PlainName
    // accepts; it lets no quote through.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString text(const QVariant& v)
{
    // The system tables pad names with blanks, which would break comparisons. A null becomes an
    // empty text, so callers test for empty only.
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool read(TFbDatabase* db, const QString& sql, const QVariantList& params, TRows& rows, QString& error)
{
    // The values go to the parameters by position, in the order of the places in the statement.
    // All rows are copied into memory, so the query can be closed here and callers are free to run
    // further reads while they loop over the result.
    rows.clear();
    TFbQuery q(db);
    q.SetSQL(sql);
    for (int i = 0; i < params.size(); ++i)
        q.SetParam(i, params.at(i));
    if (!q.ExecQuery()) {
        error = q.LastError();
        return false;
    }
    const int n = q.FieldCount();
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row.append(q.CurrentValue(i));
        rows.append(row);
    }
    q.Close();
    return true;
}

// The type of a column or parameter as its declaration gives it. Empty: a
// type this copy does not know (the caller then copies nothing).
QString typeText(const QVariantList& f, int at)
{
    // f[at..]: field source, type, sub type, length, scale, precision,
    // character length, character set, computed
    const QString source = text(f.value(at));
    // The offset lets each query put its own columns before the shared field part: ReadShape
    // passes 4, ReadReaders 6.
    if (!f.value(at + 8).isNull())
        return QString(); // a computed column
    // The engine gives a type written directly in a declaration a field source starting with RDB$.
    // Any other source is a domain and is named as such, so the copy keeps the domain's own rules.
    if (!source.startsWith(QStringLiteral("RDB$")))
        return plainName(source) ? quoted(source) : QString(); // a domain
    const int type = f.value(at + 1).toInt();
    const int subType = f.value(at + 2).toInt();
    const int scale = f.value(at + 4).toInt();
    const int precision = f.value(at + 5).toInt();
    // The length is in bytes, which is more than the characters in a multi-byte character set, so
    // it serves only when no character length is stored.
    const int chars = f.value(at + 6).isNull() ? f.value(at + 3).toInt() : f.value(at + 6).toInt();
    const QString charset = text(f.value(at + 7));
    const QString cs =
        plainName(charset) ? QStringLiteral(" CHARACTER SET ") + charset : QString();
    switch (type) {
    case 7:
    case 8:
    case 16:
        // The scale is stored as a negative number: scale -2 with precision 15 and sub type 1
        // gives NUMERIC(15,2). A missing precision is taken as 18, the widest these integer types
        // hold.
        if (scale < 0)
            return QStringLiteral("%1(%2,%3)")
                .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                .arg(precision > 0 ? precision : 18)
                .arg(-scale);
        return type == 7 ? QStringLiteral("SMALLINT") : type == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(chars) + cs;
    case 37: return QStringLiteral("VARCHAR(%1)").arg(chars) + cs;
    // Only a text blob, sub type 1, takes a character set.
    case 261: return QStringLiteral("BLOB SUB_TYPE %1").arg(subType) + (subType == 1 ? cs : QString());
    default: return QString();
    }
}

// The columns of the field part of the queries below, from "f.".
const QString kFieldColumns = QStringLiteral(
    "f.rdb$field_name, f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_length, f.rdb$field_scale, "
    "f.rdb$field_precision, f.rdb$character_length, cs.rdb$character_set_name, f.rdb$computed_blr");


// The comment every table of a family carries: only such a table is ever
// dropped (a table of a like name that somebody made is left alone).
QString familyNote(const QString& view)
{
    // DropUnused compares this text exactly, so after a change of wording the tables marked with
    // the old one would no longer be recognised. It is also placed between single quotes in
    // Prepare, which works because the view name has passed PlainName.
    return QStringLiteral("Строки представления ") + view + QStringLiteral(" (перезагрузка справочника)");
}

bool isFamily(const QString& view, const QString& table)
{
    // The first group is greedy, so only the last number is split off. CITY_12 belongs to the view
    // CITY, but CITY_OLD_3 belongs to CITY_OLD and CITY_1_2 to CITY_1.
    static const QRegularExpression numbered(QStringLiteral("^(.*)_[0-9]+$"));
    const QRegularExpressionMatch m = numbered.match(table);
    return m.hasMatch() && m.captured(1) == view;
}

// A statement in a transaction of its own, committed, that waits a second
// at most for the objects it needs: long enough for the engine to take back
// a table only its caches remember, not for a statement that really holds
// it (that is reported instead of waited for).
bool executeBriefly(TFbDatabase* db, const QString& sql)
{
    // The attachment is used directly, so the statement is independent of whatever transaction the
    // database object has open. Callers here ignore the result, because a table that could not be
    // dropped may be tried again by a later DropUnused.
    Firebird::IAttachment* att = db ? db->Attachment() : nullptr;
    if (!att)
        return false;
    // The last two bytes belong to the lock timeout: a length of one byte, then the value of one
    // second.
    static const unsigned char tpb[] = {isc_tpb_version3,    isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_wait,        isc_tpb_lock_timeout, 1, 1};
    TFbHandle<Firebird::IStatus> status(TFbEngine::Master()->getStatus());
    Firebird::CheckStatusWrapper st(status.Get());
    TFbHandle<Firebird::ITransaction> tra(att->startTransaction(&st, sizeof tpb, tpb));
    if (st.getState() & Firebird::IStatus::STATE_ERRORS)
        return false;
    const QByteArray text = sql.toUtf8();
    // The 3 is the SQL dialect; in dialect 3 double quotes mark names, as quoted() needs.
    att->execute(&st, tra.Get(), unsigned(text.size()), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
        tra.End(st, [](Firebird::ITransaction* t, Firebird::CheckStatusWrapper* w) { t->rollback(w); });
        return false;
    }
    // The engine does much of the work of a drop at commit, so a table still in use may be
    // reported only here.
    if (!tra.End(st, [](Firebird::ITransaction* t, Firebird::CheckStatusWrapper* w) { t->commit(w); }))
        return false;
    return true;
}

} // namespace

// Names from the system tables (upper case); anything else is not copied.
bool TFreshTable::PlainName(const QString& name)
{
    // At most 63 characters, starting with a letter. Lower case, blanks and quotes fail, so a name
    // created in quotes with such characters stops the copy.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

QString TFreshTable::WithoutNumber(const QString& name)
{
    // Only the last number goes: PK_CITY_1 gives PK_CITY, and a name without a number stays as it
    // is. The new suffix therefore replaces the old one instead of piling up with each reload.
    static const QRegularExpression numbered(QStringLiteral("_[0-9]+$"));
    QString base = name;
    base.remove(numbered);
    return base;
}

TFreshTable::TFreshTable(TFbDatabase* database, const QString& view) : FDatabase(database), FView(view.toUpper()) {}

TFreshTable::~TFreshTable()
{
    // A copy that was never switched in is dropped here. After a successful switch and commit,
    // call Committed before the object goes, or FFresh still names the table that the view now
    // reads. The database must outlive this object.
    Discard();
}

QString TFreshTable::BaseTable(TFbDatabase* database, const QString& name)
{
    // The upper-cased name itself is the answer whenever no single table is found: no connection,
    // a failed read, a view over several relations or over another view. Prepare compares the
    // result with the view name to notice this.
    const QString upper = name.toUpper();
    if (!database || !database->Connected())
        return upper;
    // The definition as it stands now, not as an older snapshot saw it.
    TTransactionGuard guard(database, TTransactionGuard::CommitFirst);
    TRows rows;
    QString error;
    if (!read(database,
              QStringLiteral("select vr.rdb$relation_name, r.rdb$view_blr is null from rdb$view_relations vr "
                             "join rdb$relations r on r.rdb$relation_name = vr.rdb$relation_name "
                             "where vr.rdb$view_name = :p0"),
              {upper}, rows, error) ||
        rows.size() != 1 || !rows.at(0).value(1).toBool())
        return upper;
    guard.Commit();
    const QString base = text(rows.at(0).value(0));
    return plainName(base) ? base : upper;
}

void TFreshTable::DropUnused() const
{
    // The names are collected first and that transaction is finished before the drops start, each
    // in a transaction of its own. One table that is still held does not keep the others from
    // being dropped.
    QStringList unused;
    {
        TTransactionGuard guard(FDatabase, TTransactionGuard::CommitFirst);
        TRows rows;
        QString error;
        if (!read(FDatabase,
                  QStringLiteral("select rdb$relation_name from rdb$relations where rdb$relation_name starting with "
                                 ":p0 and rdb$view_blr is null and coalesce(rdb$system_flag, 0) = 0 and "
                                 "cast(rdb$description as varchar(200)) = :p1"),
                  {FView + QLatin1Char('_'), familyNote(FView)}, rows, error))
            return;
        guard.Commit();
        for (const QVariantList& r : rows) {
            const QString t = text(r.value(0));
            // FBase is the table the view reads now, so it must be set before this call; Prepare
            // does so. The query matches by prefix only and the note could be copied by hand,
            // hence the exact check of the family name.
            if (t != FBase && isFamily(FView, t) && plainName(t))
                unused.append(t);
        }
    }
    for (const QString& t : unused)
        executeBriefly(FDatabase, QStringLiteral("drop table ") + quoted(t));
}

// Builds the statements that create the copy. FFresh must be set already, since the table, key and
// index names are made from it. A false result with an empty error means that the table has
// something this copy does not reproduce, not that a read failed.
bool TFreshTable::ReadShape(bool keysAfter, QString& error)
{
    // The columns: the view gives those of the table, in the same order.
    TRows view, columns;
    if (!read(FDatabase,
              QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = :p0 "
                             "order by rdb$field_position"),
              {FView}, view, error) ||
        !read(FDatabase,
              QStringLiteral("select rf.rdb$field_name, coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                             "rf.rdb$collation_id, rf.rdb$default_source, ") +
                  kFieldColumns +
                  QStringLiteral(" from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                                 "rf.rdb$field_source left join rdb$character_sets cs on cs.rdb$character_set_id = "
                                 "f.rdb$character_set_id where rf.rdb$relation_name = :p0 "
                                 "order by rf.rdb$field_position"),
              {FBase}, columns, error))
        return false;
    // SwitchInTransaction writes the view anew as a plain select of these columns, so a view with
    // more, fewer, renamed or reordered columns is refused here and by the name check below.
    if (view.size() != columns.size() || columns.isEmpty())
        return false;
    QStringList definitions;
    FColumns.clear();
    for (int i = 0; i < columns.size(); ++i) {
        const QVariantList& c = columns.at(i);
        const QString name = text(c.value(0));
        if (name != text(view.at(i).value(0)) || !plainName(name))
            return false;
        // An own collation is not copied.
        if (!c.value(2).isNull() && c.value(2).toInt() != 0)
            return false;
        const QString type = typeText(c, 4);
        if (type.isEmpty())
            return false;
        QString d = quoted(name) + QLatin1Char(' ') + type;
        // The stored source already begins with the word DEFAULT. It goes before NOT NULL because
        // the column syntax wants that order.
        const QString def = text(c.value(3));
        if (!def.isEmpty())
            d += QLatin1Char(' ') + def;
        if (c.value(1).toInt() == 1)
            d += QStringLiteral(" NOT NULL");
        definitions.append(d);
        FColumns.append(quoted(name));
    }

    // Keys (primary and unique) go with the table; checks, foreign keys and
    // triggers are not copied.
    TRows constraints, triggers;
    // NOT NULL constraints are left out of this list because the column definitions already carry
    // them.
    if (!read(FDatabase,
              QStringLiteral("select c.rdb$constraint_name, c.rdb$constraint_type, c.rdb$index_name from "
                             "rdb$relation_constraints c where c.rdb$relation_name = :p0 and c.rdb$constraint_type "
                             "<> 'NOT NULL' order by c.rdb$constraint_name"),
              {FBase}, constraints, error) ||
        !read(FDatabase,
              QStringLiteral("select count(*) from rdb$triggers where rdb$relation_name = :p0 and "
                             "coalesce(rdb$system_flag, 0) = 0"),
              {FBase}, triggers, error))
        return false;
    // A table with a trigger of its own is refused altogether, since a copy without it would
    // behave differently.
    if (triggers.value(0).value(0).toInt() != 0)
        return false;
    // The old table still exists beside the copy, and index names are unique in the whole
    // database. With the view CITY and the copy CITY_2, the suffix _2 turns PK_CITY_1 into
    // PK_CITY_2.
    const QString suffix = FFresh.mid(FView.size()); // "_2"
    // Gives the quoted columns of an index in key order. An index without segments, such as one on
    // an expression, counts as a failure, so that kind must be told apart before the call.
    auto segments = [&](const QString& index, QStringList& out) {
        TRows s;
        if (!read(FDatabase,
                  QStringLiteral("select rdb$field_name from rdb$index_segments where rdb$index_name = :p0 "
                                 "order by rdb$field_position"),
                  {index}, s, error))
            return false;
        out.clear();
        for (const QVariantList& r : s) {
            const QString n = text(r.value(0));
            if (!plainName(n))
                return false;
            out.append(quoted(n));
        }
        return !out.isEmpty();
    };
    // The engine creates the index of a key together with its constraint. These names are
    // remembered so that the loop over the other indexes does not create them a second time.
    QSet<QString> keyIndexes;
    for (const QVariantList& c : constraints) {
        const QString name = text(c.value(0));
        const QString kind = text(c.value(1));
        const QString index = text(c.value(2));
        // Foreign keys and checks end up here and stop the whole copy, rather than being lost
        // silently.
        if ((kind != QStringLiteral("PRIMARY KEY") && kind != QStringLiteral("UNIQUE")) || !plainName(name) ||
            !plainName(index))
            return false;
        QStringList cols;
        if (!segments(index, cols))
            return false;
        definitions.append(QStringLiteral("CONSTRAINT ") + quoted(TFreshTable::WithoutNumber(name) + suffix) + QLatin1Char(' ') +
                           kind + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
        keyIndexes.insert(index);
    }
    FCreateTable = QStringLiteral("create table ") + quoted(FFresh) + QStringLiteral(" (") +
                   definitions.join(QStringLiteral(", ")) + QLatin1Char(')');

    // The other indexes: by columns or by an expression, unique or not,
    // ascending or descending.
    TRows indexes;
    if (!read(FDatabase,
              QStringLiteral("select rdb$index_name, coalesce(rdb$unique_flag, 0), coalesce(rdb$index_type, 0), "
                             "rdb$expression_source from rdb$indices where rdb$relation_name = :p0 and "
                             "coalesce(rdb$system_flag, 0) = 0 order by rdb$index_name"),
              {FBase}, indexes, error))
        return false;
    // These lists are cleared because Prepare may run again on the same object.
    FCreateIndexes.clear();
    FIndexNames.clear();
    FOff.clear();
    FKeyColumns.clear();
    for (const QVariantList& i : indexes) {
        const QString name = text(i.value(0));
        if (keyIndexes.contains(name))
            continue;
        if (!plainName(name))
            return false;
        const QString fresh = TFreshTable::WithoutNumber(name) + suffix;
        QString sql = QStringLiteral("create ") + (i.value(1).toInt() == 1 ? QStringLiteral("unique ") : QString()) +
                      (i.value(2).toInt() == 1 ? QStringLiteral("descending ") : QString()) +
                      QStringLiteral("index ") + quoted(fresh) + QStringLiteral(" on ") + quoted(FFresh);
        const QString expression = text(i.value(3));
        const bool unique = i.value(1).toInt() == 1;
        // Decides which indexes stay off while the copy is filled. Plain ones always do. A unique
        // one does only with keysAfter and only when it is on columns; a unique index on an
        // expression stays active and checks each row as it arrives. The keys in the table
        // definition stay active too.
        bool off = !unique;
        if (!expression.isEmpty()) {
            sql += QStringLiteral(" computed by ") +
                   (expression.startsWith(QLatin1Char('(')) ? expression : QLatin1Char('(') + expression + QLatin1Char(')'));
        } else {
            QStringList cols;
            if (!segments(name, cols))
                return false;
            sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (unique && keysAfter) {
                off = true;
                // With the index off, the engine does not notice repeated values during filling,
                // so the columns are kept for HasRepeatedKeys to check afterwards.
                FKeyColumns.append(cols.join(QStringLiteral(", ")));
            }
        }
        FCreateIndexes.append(sql);
        FIndexNames.append(fresh);
        if (off)
            FOff.append(fresh);
    }
    return true;
}

// Fills FAlterReaders with one alter statement per reader, in an order in which they can run. One
// reader that cannot be rebuilt makes the whole method fail, because it would go on reading the
// old table and keep it from being dropped.
bool TFreshTable::ReadReaders(QString& error)
{
    // Every view and procedure that reads the view, directly or through
    // another of them; anything else that does (a trigger, a computed
    // column of a table, a package) cannot be switched over by altering it.
    struct TReader {
        QString Name;
        bool View;
        QSet<QString> On; // the readers of the set it reads
    };
    QVector<TReader> readers;
    QHash<QString, int> known;
    // The search spreads outwards from the view: each reader found is queued once and then
    // searched for readers of its own.
    QStringList queue = {FView};
    while (!queue.isEmpty()) {
        const QString on = queue.takeFirst();
        TRows deps;
        if (!read(FDatabase,
                  QStringLiteral("select distinct d.rdb$dependent_name, d.rdb$dependent_type from rdb$dependencies d "
                                 "where d.rdb$depended_on_name = :p0 and d.rdb$depended_on_type in (0, 1, 5)"),
                  {on}, deps, error))
            return false;
        for (const QVariantList& d : deps) {
            const QString name = text(d.value(0));
            const int type = d.value(1).toInt();
            // The dependent name here is that of a field, not of a relation, so its owner has to
            // be looked up. Owned by a view it is harmless; owned by a table it ends the attempt.
            if (type == 3) {
                // A computed column: of a view of the set, or of one to come.
                TRows owner;
                if (!read(FDatabase,
                          QStringLiteral("select rf.rdb$relation_name, r.rdb$view_blr is not null from "
                                         "rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = "
                                         "rf.rdb$relation_name where rf.rdb$field_source = :p0"),
                          {name}, owner, error))
                    return false;
                if (owner.size() != 1 || !owner.at(0).value(1).toBool())
                    return false;
                continue; // the view itself depends on `on` as well
            }
            if ((type != 1 && type != 5) || !plainName(name))
                return false;
            if (name == FView)
                continue;
            auto it = known.find(name);
            if (it == known.end()) {
                it = known.insert(name, readers.size());
                readers.append({name, type == 1, {}});
                queue.append(name);
            }
            // The link is noted even when the reader was known before, because it may read several
            // members of the set. The view itself is left out, as it is altered before all of
            // them. The reader is reached by index, since appending can move the elements.
            if (on != FView)
                readers[*it].On.insert(on);
        }
    }

    // Their definitions, each after those it reads.
    FAlterReaders.clear();
    // If view A reads the main view and procedure B reads A, then A has no links and is written
    // first, and B follows once A is done. Each reader is thus compiled against a definition that
    // has already been renewed.
    QSet<QString> done;
    while (done.size() < readers.size()) {
        bool progress = false;
        for (const TReader& r : readers) {
            if (done.contains(r.Name))
                continue;
            bool ready = true;
            for (const QString& o : r.On)
                ready = ready && (done.contains(o) || !known.contains(o));
            if (!ready)
                continue;
            TRows src;
            QString sql;
            if (r.View) {
                TRows cols;
                if (!read(FDatabase,
                          QStringLiteral("select rdb$view_source from rdb$relations where rdb$relation_name = :p0"),
                          {r.Name}, src, error) ||
                    !read(FDatabase,
                          QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = "
                                         ":p0 order by rdb$field_position"),
                          {r.Name}, cols, error))
                    return false;
                // The stored source of a view holds only its select, so the column names must be
                // given separately, or names that differ from those in the select would be lost.
                QStringList names;
                for (const QVariantList& c : cols) {
                    const QString n = text(c.value(0));
                    if (!plainName(n))
                        return false;
                    names.append(quoted(n));
                }
                const QString body = src.value(0).value(0).toString();
                if (body.trimmed().isEmpty() || names.isEmpty())
                    return false;
                sql = QStringLiteral("alter view ") + quoted(r.Name) + QStringLiteral(" (") +
                      names.join(QStringLiteral(", ")) + QStringLiteral(") as ") + body;
            } else {
                TRows params;
                if (!read(FDatabase,
                          QStringLiteral("select rdb$procedure_source, rdb$engine_name, rdb$package_name from "
                                         "rdb$procedures where rdb$procedure_name = :p0"),
                          {r.Name}, src, error) ||
                    !read(FDatabase,
                          QStringLiteral("select p.rdb$parameter_name, p.rdb$parameter_type, coalesce(p.rdb$null_flag, "
                                         "0), p.rdb$parameter_mechanism, p.rdb$default_source, p.rdb$relation_name, ") +
                              kFieldColumns +
                              QStringLiteral(" from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = "
                                             "p.rdb$field_source left join rdb$character_sets cs on "
                                             "cs.rdb$character_set_id = f.rdb$character_set_id where "
                                             "p.rdb$procedure_name = :p0 and p.rdb$package_name is null "
                                             "order by p.rdb$parameter_type, p.rdb$parameter_number"),
                          {r.Name}, params, error))
                    return false;
                // A procedure with an engine name runs outside the database and one with a package
                // name belongs to that package; neither can be altered from its source here.
                if (src.size() != 1 || !src.at(0).value(1).isNull() || !src.at(0).value(2).isNull())
                    return false;
                const QString body = src.at(0).value(0).toString();
                if (body.trimmed().isEmpty())
                    return false;
                QStringList in, out;
                for (const QVariantList& p : params) {
                    const QString n = text(p.value(0));
                    // TYPE OF and defaults are not copied.
                    if (!plainName(n) || p.value(3).toInt() != 0 || !p.value(4).isNull() || !p.value(5).isNull())
                        return false;
                    const QString type = typeText(p, 6);
                    if (type.isEmpty())
                        return false;
                    const QString d =
                        quoted(n) + QLatin1Char(' ') + type + (p.value(2).toInt() == 1 ? QStringLiteral(" NOT NULL") : QString());
                    (p.value(1).toInt() == 0 ? in : out).append(d);
                }
                sql = QStringLiteral("alter procedure ") + quoted(r.Name);
                if (!in.isEmpty())
                    sql += QStringLiteral(" (") + in.join(QStringLiteral(", ")) + QLatin1Char(')');
                if (!out.isEmpty())
                    sql += QStringLiteral(" returns (") + out.join(QStringLiteral(", ")) + QLatin1Char(')');
                // The stored source begins after the word AS, so the header is put together from
                // the parameters and AS is added.
                sql += QStringLiteral(" as ") + body;
            }
            FAlterReaders.append(sql);
            done.insert(r.Name);
            progress = true;
        }
        // A full pass that added nothing means that the rest wait for each other, or that a reader
        // lists itself. Without this test the loop would never end.
        if (!progress)
            return false; // readers that read each other
    }
    return true;
}

bool TFreshTable::HasRepeatedKeys(bool& repeated, QString& error)
{
    // Run this after the copy is filled and before the switch, where a repeated key would make
    // activating the unique index fail. The answer counts only when the method returns true.
    // Without keysAfter the list is empty and nothing is reported.
    repeated = false;
    for (const QString& cols : FKeyColumns) {
        TRows rows;
        if (!read(FDatabase,
                  QStringLiteral("select first 1 1 from ") + quoted(FFresh) + QStringLiteral(" group by ") + cols +
                      QStringLiteral(" having count(*) > 1"),
                  {}, rows, error))
            return false;
        repeated = repeated || !rows.isEmpty();
    }
    return true;
}

bool TFreshTable::Prepare(bool keysAfter, QString& error)
{
    error.clear();
    // A copy pending from an earlier call is only forgotten here; DropUnused below finds it by its
    // note and tries to drop it.
    FFresh.clear();
    // In these cases, as with a view over an unnumbered table, error stays empty: there is nothing
    // to report, and the caller has to reload in another way.
    if (!FDatabase || !FDatabase->Connected() || !plainName(FView) ||
        TFbEngine::IsRemoteName(FDatabase->DatabaseName()))
        return false;
    FBase = BaseTable(FDatabase, FView);
    if (FBase == FView || !isFamily(FView, FBase))
        return false;
    // Runs before the number is chosen, so the numbers of dropped leftovers can be used again, and
    // after FBase is set, so the table in use is spared.
    DropUnused();

    QString fresh;
    {
        TTransactionGuard guard(FDatabase, TTransactionGuard::CommitFirst);
        if (!guard.Started()) {
            error = guard.LastError();
            return false;
        }
        TRows taken;
        if (!read(FDatabase,
                  QStringLiteral("select rdb$relation_name from rdb$relations where rdb$relation_name starting with :p0"),
                  {FView + QLatin1Char('_')}, taken, error))
            return false;
        QSet<QString> names;
        for (const QVariantList& r : taken)
            names.insert(text(r.value(0)));
        // Takes the lowest free number: with CITY_1 and CITY_3 present the copy becomes CITY_2.
        // Views count as taken too, since they share their names with tables.
        for (int n = 1; fresh.isEmpty(); ++n)
            if (!names.contains(FView + QStringLiteral("_%1").arg(n)))
                fresh = FView + QStringLiteral("_%1").arg(n);
        // The readers below build their names from FFresh, so it is set before anything exists in
        // the database. On failure it is cleared again, which keeps Discard from dropping a table
        // that was never created.
        FFresh = fresh;
        if (!ReadShape(keysAfter, error) || !ReadReaders(error)) {
            FFresh.clear();
            return false;
        }
        guard.Commit();
    }

    // The table with its keys, then its other indexes, then those off: three
    // short committed steps (the engine builds nothing over an empty table).
    auto step = [&](const QStringList& statements) {
        TTransactionGuard guard(FDatabase, TTransactionGuard::CommitFirst);
        if (!guard.Started()) {
            error = guard.LastError();
            return false;
        }
        for (const QString& s : statements)
            if (!FDatabase->ExecuteImmediate(s)) {
                error = FDatabase->LastError();
                return false;
            }
        if (!guard.Commit()) {
            error = guard.LastError();
            return false;
        }
        return true;
    };
    QStringList off;
    // The indexes are created active and then turned off. SwitchInTransaction turns them on again
    // over the filled table, so they are built once instead of being updated with each row.
    for (const QString& n : FOff)
        off.append(QStringLiteral("alter index ") + quoted(n) + QStringLiteral(" inactive"));
    // Empty lists skip their step. When a later step fails, the table itself is already committed,
    // so no rollback removes it and Discard has to drop it.
    if (!step({FCreateTable, QStringLiteral("comment on table ") + quoted(FFresh) + QStringLiteral(" is '") +
                                 familyNote(FView) + QLatin1Char('\'')}) || (!FCreateIndexes.isEmpty() && !step(FCreateIndexes)) || (!off.isEmpty() && !step(off))) {
        Discard();
        FFresh.clear();
        return false;
    }
    return true;
}

bool TFreshTable::SwitchInTransaction(QString& error)
{
    if (FFresh.isEmpty())
        return false;
    // No transaction is opened here: the statements join the caller's, so readers see the old
    // state until its commit. On failure some of them may have run already, and the caller must
    // roll back. The view comes before its readers, because they are compiled against it.
    QStringList statements;
    for (const QString& n : FOff)
        statements.append(QStringLiteral("alter index ") + quoted(n) + QStringLiteral(" active"));
    // The same list names the view's columns and selects them, so the view looks the same to its
    // users and only the table behind it changes.
    statements.append(QStringLiteral("alter view ") + quoted(FView) + QStringLiteral(" (") +
                      FColumns.join(QStringLiteral(", ")) + QStringLiteral(") as select ") +
                      FColumns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + quoted(FFresh));
    statements += FAlterReaders;
    for (const QString& s : statements)
        if (!FDatabase->ExecuteImmediate(s)) {
            error = FDatabase->LastError();
            return false;
        }
    return true;
}

void TFreshTable::Committed()
{
    if (FFresh.isEmpty())
        return;
    // Call this only after the switch is really committed, as the old table is dropped next.
    // Prepared statements may still hold that table, and they have to let go first; TFbQuery
    // unprepares its own when told that statements are obsolete.
    FDatabase->StatementsObsolete();
    executeBriefly(FDatabase, QStringLiteral("drop table ") + quoted(FBase));
    // The copy becomes the table in use, which protects it from DropUnused, and clearing FFresh
    // keeps the destructor from dropping it.
    FBase = FFresh;
    FFresh.clear();
}

void TFreshTable::Discard()
{
    if (FFresh.isEmpty())
        return;
    // The result is not checked: if the table is still held, its note lets a later Prepare for the
    // same view find it and try again.
    executeBriefly(FDatabase, QStringLiteral("drop table ") + quoted(FFresh));
    FFresh.clear();
}
