// scratch experiment (not committed)
#include "FbDatabaseUnit.h"
#include "FbEngineUnit.h"
#include "SchemaRunnerUnit.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <firebird/Interface.h>
#include <cstdio>
#include <cstring>
#include <vector>
using namespace Firebird;

// The one status object that all engine calls here share, made on first use. This wrapper does not
// throw: an error stays in it until the next call clears it, so ok() has to follow directly after
// the call it checks.
static CheckStatusWrapper* S() { static CheckStatusWrapper st(TFbEngine::Master()->getStatus()); return &st; }
static void mem(const char* what);
// Prints a pending engine error with its label and resets the status, so that the same error is
// not reported again by a later check. Most callers ignore the result and go on: a refused step
// shows as an ERR line and the run continues.
static bool ok(const char* what) {
    if (S()->getState() & IStatus::STATE_ERRORS) { std::printf("  ERR %s: %s\n", what, qPrintable(TFbEngine::FormatStatus(S()))); S()->init(); return false; }
    return true;
}
// The attachment that start(), exec() and insertRows() work on. The modes with several attachments
// switch by assigning it, and a transaction must be used while A is the attachment it was started
// on.
static IAttachment* A; 
// An empty parameter block asks for the engine's defaults: a read-write snapshot transaction that
// waits on conflicts.
static ITransaction* start() { ITransaction* t = A->startTransaction(S(), 0, nullptr); ok("start"); return t; }
// For statements without parameters. The length 0 means the text ends at its null byte, and 3 is
// the SQL dialect. The time is printed for a failed statement too.
static bool exec(ITransaction* t, const char* sql) {
    QElapsedTimer e; e.start();
    A->execute(S(), t, 0, sql, 3, nullptr, nullptr, nullptr, nullptr);
    bool r = ok(sql);
    std::printf("  %.2fs  %s\n", e.elapsed()/1000.0, sql);
    return r;
}
// Takes the pointer by reference and leaves it null, so the next step has to call start() again.
// Firebird puts off part of the work of DDL, such as building an index, until commit; its cost
// therefore shows in this time and not in that of the exec() before it.
static bool commit(ITransaction*& t, const char* what) {
    QElapsedTimer e; e.start(); t->commit(S()); bool r = ok("commit"); t = nullptr; std::printf("  %.2fs  commit %s\n", e.elapsed()/1000.0, what); return r;
}
// Loads rows through one prepared statement, executed once per row from a message buffer that is
// filled by hand. Rows are numbered from offset, and the result is the time in seconds, or -1 once
// the prepare or a row fails. The transaction stays open for the caller to commit.
static double insertRows(ITransaction* tra, const char* table, int records, int offset = 0) {
    QElapsedTimer t; t.start();
    char sql[400];
    std::snprintf(sql, sizeof sql, "insert into %s (city_id,street_id,name,sokr,indx,street_npp,city_idm,street_idm,dateins,dateoper,datedel) values (?,?,?,?,?,?,?,?,?,?,?)", table);
    IStatement* stmt = A->prepare(S(), tra, 0, sql, 3, 0);
    if (!ok("prepare")) return -1;
    IMessageMetadata* meta = stmt->getInputMetadata(S());
    unsigned n = meta->getCount(S());
    std::vector<unsigned char> buf(meta->getMessageLength(S()));
    std::vector<unsigned> off(n), nul(n), len(n);
    // The layout of the message is the engine's choice, so the offsets are asked for, once, before
    // the loop.
    for (unsigned i = 0; i < n; ++i) { off[i] = meta->getOffset(S(), i); nul[i] = meta->getNullOffset(S(), i); len[i] = meta->getLength(S(), i); }
    // A varchar in the message is a two-byte length followed by the bytes, without a terminator:
    // "ул" in UTF-8 is length 4 and four bytes. The separate null indicator is 0 for a value and
    // -1 for null; it must be set back to 0 here because the buffer is reused.
    auto setText = [&](unsigned i, const char* s) { size_t m = std::strlen(s); *(short*)&buf[nul[i]] = 0; *(unsigned short*)&buf[off[i]] = (unsigned short)m; std::memcpy(&buf[off[i]+2], s, m); };
    auto setNull = [&](unsigned i) { *(short*)&buf[nul[i]] = -1; };
    ISC_TIMESTAMP ts; ts.timestamp_date = TFbEngine::Util()->encodeDate(2024,1,1); ts.timestamp_time = 0;
    char code[20], city[12], street[5], name[40];
    for (int k = 0; k < records; ++k) {
        int i = k + offset;
        // Eleven characters of city and four of street make up the code. i = 9998 gives
        // 60000000001 and 9999; i = 9999 moves on to 60000000002 and 0001. The pair differs for
        // every i, as the primary key of street requires.
        std::snprintf(code, sizeof code, "60%09d%04d", i / 9999 + 1, i % 9999 + 1);
        std::memcpy(city, code, 11); city[11] = 0; std::memcpy(street, code + 11, 4); street[4] = 0;
        std::snprintf(name, sizeof name, "Улица %d", i + 1);
        // The indexes follow the column list of the insert above: 0 is city_id, 4 is indx, 5 is
        // street_npp, 8 is dateins. Every third row, starting with i = 0, gets the index "000000".
        setText(0, city); setText(1, street); setText(2, name); setText(3, "ул"); setText(4, (i % 3) ? "999001" : "000000");
        *(short*)&buf[nul[5]] = 0; *(int*)&buf[off[5]] = i + 1;
        setNull(6); setNull(7); *(short*)&buf[nul[8]] = 0; std::memcpy(&buf[off[8]], &ts, 8); setNull(9); setNull(10);
        stmt->execute(S(), tra, meta, buf.data(), nullptr, nullptr);
        if (!ok("execute")) return -1;
    }
    meta->release(); stmt->free(S());
    double s = t.elapsed()/1000.0; std::printf("  %.2fs  insert %d into %s\n", s, records, table); return s;
}


// Opens a further attachment to the same file. fw 1 or 0 switches forced writes on or off, and a
// negative value leaves the database as it is. The setting is stored in the database itself, so it
// outlasts the attachment, and callers also attach and detach merely to change it.
static IAttachment* attach2(const QString& path, int fw) {
    IXpbBuilder* dpb = TFbEngine::Util()->getXpbBuilder(S(), IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(S(), isc_dpb_user_name, "SYSDBA");
    dpb->insertString(S(), isc_dpb_lc_ctype, "UTF8");
    dpb->insertTag(S(), isc_dpb_utf8_filename);
    dpb->insertString(S(), isc_dpb_config, TFbEngine::ProviderConfig(path).toUtf8().constData());
    if (fw >= 0) dpb->insertInt(S(), isc_dpb_force_write, fw);
    IProvider* prov = TFbEngine::Master()->getDispatcher();
    IAttachment* att = prov->attachDatabase(S(), path.toUtf8().constData(), dpb->getBufferLength(S()), dpb->getBuffer(S()));
    ok("attach2"); dpb->dispose(); prov->release();
    return att;
}
#include <fcntl.h>
#include <unistd.h>
// With forced writes off, written pages may still be in the system's cache. fsync works on the
// file and not just on this descriptor, so opening it read-only is enough to flush what the engine
// wrote.
static void fsyncFile(const QString& path) { QElapsedTimer e; e.start(); int fd = ::open(path.toUtf8().constData(), O_RDONLY); ::fsync(fd); ::close(fd); std::printf("  %.2fs  fsync\n", e.elapsed()/1000.0); }
// The same columns that insertRows() fills, without a key or an index: loading this table is the
// yardstick for the ratios.
static const char* kBareDDL = "create table street_bare (city_id varchar(11) not null, street_id varchar(4) not null, name varchar(120), sokr varchar(20), indx varchar(10), street_npp integer, city_idm varchar(15), street_idm varchar(15), dateins timestamp, dateoper timestamp, datedel timestamp)";

// Compares ways of reloading a filled street table, each on an attachment of its own, with a plain
// load of street_bare. The environment steers it: HELD keeps a statement prepared on street, VARS
// picks the variants.
static int main2(int N, const QString& path, TFbDatabase& db) {
    IAttachment* a1 = db.Attachment();
    A = a1;
    ITransaction* t = start(); exec(t, kBareDDL); commit(t, "ddl");
    std::printf("fill street (indexes on):\n");
    t = start(); insertRows(t, "street", N); commit(t, "fill");
    // a prepared statement on street in attachment 1
    ITransaction* t1 = a1->startTransaction(S(), 0, nullptr);
    // Stays prepared on the first attachment through all variants, so the DDL below runs against a
    // table that another attachment still refers to.
    IStatement* held = getenv("HELD") ? a1->prepare(S(), t1, 0, "select city_id from street where city_id = ?", 3, 0) : nullptr; ok("held");
    t1->commit(S());
    QElapsedTimer e;
    std::printf("bare into index-free table (FW on):\n");
    e.start(); t = start(); insertRows(t, "street_bare", N); commit(t, "bare");
    double bare = e.elapsed()/1000.0; std::printf("BARE %.2f\n", bare);
    // Each digit enables one variant: VARS=13 runs 1 and 3, and without the variable all four run.
    const QString vars = getenv("VARS") ? getenv("VARS") : "0123";
    for (int variant = 0; variant < 4; ++variant) {
        if (!vars.contains(QString::number(variant))) continue;
        // Variant 0 keeps the key and switches the two other indexes off; 1 also drops the key; 2
        // is 1 with forced writes on; 3 leaves key and indexes in place. All but 2 run with forced
        // writes off.
        bool dropPk = variant == 1 || variant == 2; int fw = variant == 2 ? 1 : 0; bool ddl = variant != 3;
        std::printf("variant %s fw=%d:\n", dropPk ? "drop-pk" : "keep-pk", fw);
        e.restart();
        A = attach2(path, fw);
        t = start();
        // The marker is committed together with the index changes and deleted in the transaction
        // that undoes them. If the run stops in between, the row remains and tells that street was
        // left without its indexes.
        exec(t, "insert into dbset (name, val_str) values ('DIRLOAD_REPAIR', 'STREET')");
        if (dropPk) exec(t, "alter table street drop constraint pk_street");
        if (ddl) { exec(t, "alter index ix_street_npp inactive"); exec(t, "alter index ix_street_main inactive"); }
        commit(t, "T0");
        mem("before T1");
        // Delete and insert share one transaction, so other snapshots see the old rows until T1
        // commits and never an empty table. The same keys can be inserted again because this
        // transaction has itself deleted them.
        t = start(); exec(t, "delete from street"); mem("after delete"); insertRows(t, "street", N, 0); mem("after insert");
        // Recreated after the rows are in, so the index is built in one go and not row by row.
        if (dropPk) exec(t, "alter table street add constraint pk_street primary key (city_id, street_id)");
        if (ddl) { exec(t, "alter index ix_street_npp active"); exec(t, "alter index ix_street_main active"); }
        exec(t, "delete from dbset where name = 'DIRLOAD_REPAIR'");
        commit(t, "T1"); mem("after T1 commit");
        A->detach(S()); mem("after detach"); ok("detach"); A = nullptr;
        // Brings a variant without forced writes to the same end state as the others: data
        // flushed, then the setting switched back on. Both are done before the time is read and so
        // count towards the variant.
        if (fw == 0) { fsyncFile(path); IAttachment* a3 = attach2(path, 1); a3->detach(S()); ok("detach3"); }
        double v = e.elapsed()/1000.0;
        std::printf("VARIANT %d %.2f ratio %.3f\n", variant, v, v / bare);
        // A is null after the detach above, so it must point to the first attachment again before
        // start().
        A = a1; t = start(); exec(t, "select count(*) from rdb$indices where rdb$relation_name='STREET' and rdb$index_inactive=1"); commit(t,"chk");
    }
    if (held) held->free(S());
    return 0;
}


// Tries whether indexes of street can be switched while statements on the database are held
// prepared, first from the attachment that holds them and then from another one. The outcome is in
// the ERR lines.
static int main3(int N, const QString& path, TFbDatabase& db) {
    IAttachment* a1 = db.Attachment(); A = a1;
    ITransaction* t = start(); insertRows(t, "street", N); commit(t, "fill");
    ITransaction* t1 = a1->startTransaction(S(), 0, nullptr);
    IStatement* held = a1->prepare(S(), t1, 0, "select city_id from street where city_id = ?", 3, 0); ok("held");
    IStatement* held2 = a1->prepare(S(), t1, 0, "select count(*) from ma_csdel_v", 3, 0); ok("held2");
    // Ends only the transaction; the two statements belong to the attachment and stay prepared
    // until they are freed at the end.
    t1->commit(S()); ok("c");
    IAttachment* a2 = attach2(path, 0); a2->detach(S()); ok("fw0");
    // Read committed with a lock wait of at most 3 seconds, so a conflict with the held statements
    // comes back as an error instead of blocking the run. The block is used again for the other
    // attachment below.
    IXpbBuilder* tpb = TFbEngine::Util()->getXpbBuilder(S(), IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(S(), isc_tpb_read_committed); tpb->insertTag(S(), isc_tpb_rec_version); tpb->insertTag(S(), isc_tpb_wait); tpb->insertInt(S(), isc_tpb_lock_timeout, 3);
    t = a1->startTransaction(S(), tpb->getBufferLength(S()), tpb->getBuffer(S())); ok("tpb");
    exec(t, "alter index ix_street_npp inactive"); exec(t, "alter index ix_street_main inactive");
    commit(t, "T0 same attachment, statements held");
    t = start(); exec(t, "delete from street"); insertRows(t, "street", N);
    exec(t, "alter index ix_street_npp active"); exec(t, "alter index ix_street_main active");
    commit(t, "T1");
    // now other attachment with held statements in a1
    IAttachment* a3 = attach2(path, -1); A = a3;
    t = a3->startTransaction(S(), tpb->getBufferLength(S()), tpb->getBuffer(S())); ok("tpb3");
    exec(t, "alter index ix_street_npp inactive");
    commit(t, "T0 other attachment, statements held in a1");
    if (t) { t->rollback(S()); ok("rb"); }
    a3->detach(S()); A = a1;
    IAttachment* a4 = attach2(path, 1); a4->detach(S()); ok("fw1");
    held->free(S()); held2->free(S());
    return 0;
}


// Reads the current (VmRSS) and the peak (VmHWM) resident size of this process from Linux's /proc.
// The peak does not fall, so a peak well above the current size shows memory that was taken and
// given back since the start.
static void mem(const char* what) {
    QFile f("/proc/self/status"); f.open(QIODevice::ReadOnly); QByteArray b = f.readAll();
    QByteArray rss, hwm;
    for (const QByteArray& l : b.split('\n')) { if (l.startsWith("VmRSS")) rss = l.simplified(); if (l.startsWith("VmHWM")) hwm = l.simplified(); }
    std::printf("  MEM %-30s %s  %s\n", what, rss.constData(), hwm.constData());
}
// Watches memory during one large insert: first into street with the engine's undo log, then into
// street_bare with isc_tpb_no_auto_undo, which does without that log. The tables differ as well as
// the option, and the peak of the first pass carries over into the second.
static int main4(int N, TFbDatabase& db) {
    A = db.Attachment();
    ITransaction* t = start(); exec(t, kBareDDL); commit(t, "ddl");
    mem("start");
    for (int undo = 0; undo < 2; ++undo) {
        IXpbBuilder* tpb = TFbEngine::Util()->getXpbBuilder(S(), IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(S(), isc_tpb_read_committed); tpb->insertTag(S(), isc_tpb_rec_version); tpb->insertTag(S(), isc_tpb_wait);
        if (undo) tpb->insertTag(S(), isc_tpb_no_auto_undo);
        t = A->startTransaction(S(), tpb->getBufferLength(S()), tpb->getBuffer(S())); ok("tpb");
        insertRows(t, undo ? "street_bare" : "street", N);
        mem(undo ? "after insert no_auto_undo" : "after insert (street, indexes)");
        commit(t, "c");
        mem("after commit");
    }
    return 0;
}

// Builds a new database from the schema in a temporary folder and runs one experiment with N rows
// (default 1000000). The second argument selects v2, held, mem or sametx; any other word, or none,
// runs the comparison of reload methods at the end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    int N = argc > 1 ? atoi(argv[1]) : 1000000;
    QString mode = argc > 2 ? argv[2] : "all";
    QTemporaryDir tmp(QStringLiteral("/tmp/dirload-exp-XXXXXX"));
    QString err;
    QString path = tmp.filePath("x.gdb");
    TSchemaRunner::BuildDatabase(path, QStringLiteral(ZANTREL_SOURCE_DIR "/db/schema"), &err);
    TFbDatabase db; db.SetDatabaseName(path); if (!db.Open()) { std::printf("%s\n", qPrintable(db.LastError())); return 1; }
    A = db.Attachment();
    if (mode == "v2") return main2(N, path, db);
    if (mode == "held") return main3(N, path, db);
    if (mode == "mem") return main4(N, db);
    ITransaction* t = start();
    // Shows what the engine accepts within one transaction. The first group is rolled back,
    // dropped table included, so street is there again for the steps that follow.
    if (mode == "sametx") {
        exec(t, "create table tnew (a integer)");
        exec(t, "insert into tnew values (1)");
        exec(t, "drop table street");
        t->rollback(S()); ok("rb"); t = start();
        // alter index inactive then insert in same tx?
        exec(t, "alter index ix_street_npp inactive");
        exec(t, "alter index ix_street_main inactive");
        insertRows(t, "street", N);
        commit(t, "inactive+insert");
        t = start(); exec(t, "alter index ix_street_npp active"); exec(t, "alter index ix_street_main active"); commit(t, "reactivate");
        t = start(); exec(t, "alter table street drop constraint pk_street"); exec(t, "alter table street add constraint pk_street primary key (city_id, street_id)"); commit(t, "pk drop+add same tx");
        return 0;
    }
    exec(t, "create table street_bare (city_id varchar(11) not null, street_id varchar(4) not null, name varchar(120), sokr varchar(20), indx varchar(10), street_npp integer, city_idm varchar(15), street_idm varchar(15), dateins timestamp, dateoper timestamp, datedel timestamp)");
    commit(t, "ddl");
    std::printf("fill street (indexes on):\n");
    t = start(); insertRows(t, "street", N); commit(t, "fill");
    std::printf("bare into index-free table:\n");
    QElapsedTimer e; e.start();
    t = start(); insertRows(t, "street_bare", N); commit(t, "bare");
    double bare = e.elapsed()/1000.0;
    std::printf("BARE %.2f\n", bare);
    // Empties street_bare for the staging run. It has no key to refuse duplicates, so rows left
    // here would be staged twice and then break the primary key of street.
    t = start(); exec(t, "delete from street_bare"); commit(t, "del bare"); t = start(); exec(t, "select count(*) from street_bare"); commit(t, "gc");
    std::printf("reload in place, indexes dropped:\n");
    // Three transactions: drop the indexes, reload, rebuild them. The timer spans all three, so
    // the rebuild counts against the faster insert.
    e.restart();
    t = start();
    exec(t, "alter table street drop constraint pk_street");
    exec(t, "alter index ix_street_npp inactive");
    exec(t, "alter index ix_street_main inactive");
    commit(t, "T0");
    t = start(); exec(t, "delete from street"); insertRows(t, "street", N, 0); commit(t, "T1");
    t = start(); exec(t, "alter table street add constraint pk_street primary key (city_id, street_id)");
    exec(t, "alter index ix_street_npp active"); exec(t, "alter index ix_street_main active"); commit(t, "T2");
    double inplace = e.elapsed()/1000.0;
    // The ratio is against the bare load: 2.000 means twice as long.
    std::printf("INPLACE %.2f ratio %.3f\n", inplace, inplace / bare);
    std::printf("reload with indexes (today):\n");
    e.restart();
    // The reference case: the same reload while the key and both indexes are kept up row by row.
    t = start(); exec(t, "delete from street"); insertRows(t, "street", N, 0); commit(t, "today");
    double today = e.elapsed()/1000.0;
    std::printf("TODAY %.2f ratio %.3f\n", today, today / bare);
    std::printf("staging + insert select:\n");
    e.restart();
    // The rows are staged while street is still untouched; its indexes are dropped only after that
    // commit.
    t = start(); insertRows(t, "street_bare", N); commit(t, "stage");
    t = start();
    exec(t, "alter table street drop constraint pk_street");
    exec(t, "alter index ix_street_npp inactive");
    exec(t, "alter index ix_street_main inactive");
    commit(t, "T0");
    // Without a column list the values are matched by position, so street_bare must keep its
    // columns in the order of street.
    t = start(); exec(t, "delete from street"); exec(t, "insert into street select * from street_bare"); commit(t, "T1");
    t = start(); exec(t, "alter table street add constraint pk_street primary key (city_id, street_id)");
    exec(t, "alter index ix_street_npp active"); exec(t, "alter index ix_street_main active"); commit(t, "T2");
    double stag = e.elapsed()/1000.0;
    std::printf("STAGING %.2f ratio %.3f\n", stag, stag / bare);
    return 0;
}
