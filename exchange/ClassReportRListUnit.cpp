/*
 * Turns the parameters of a run into a filled workbook: the SQL texts at the top give the rows,
 * TClassReportRList shapes them and writes them into the template held in FTemplate. CheckParams
 * comes first, since it makes the target path absolute, then CheckReplace for an existing file,
 * LoadTemplate, and RunR1 or RunR2. A run uses its template up by deleting sheets and clearing
 * markers, so another run needs LoadTemplate again. Trouble found before the log is started ends
 * in Refuse and FRefusal; later trouble ends in Fail, which writes to the log. The data methods
 * hand back rows or leave the connection's messages in Errors().
 */
#include "ClassReportRListUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "ClassLpuUnit.h"
#include "DataSetUnit.h"
#include "ProgressLogUnit.h"
#include "TransactionGuardUnit.h"
#include "XlsxTemplateUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {
const QString kAllStreets = QStringLiteral("-=ВСЕ УЛИЦЫ=-");
const QString kAllHouses = QStringLiteral("-=ВСЕ ДОМА=-");

// The lines of R1 with the names of their address parts: level 1 the whole
// settlements, level 2 the whole streets of settlements not held whole,
// level 3 the streets with single houses held neither whole nor within a
// whole settlement. Sorted by the names, as the report prints them.
const char* kR1RowsSql =
    "select r.lvl, r.city_id, r.street_id, r.cnt,"
    " (select p.saddrpart from getaddrpart(2,r.city_id,r.street_id) p) name_rn,"
    " (select p.saddrpart from getaddrpart(3,r.city_id,r.street_id) p) name_ct,"
    " (select p.saddrpart from getaddrpart(4,r.city_id,r.street_id) p) name_np,"
    " case when r.lvl=1 then null else (select p.saddrpart from getaddrpart(5,r.city_id,r.street_id) p) end name_st "
    "from ("
    " select 1 lvl, sa.city_id, sa.street_id, count(*) cnt from ma_addr sa"
    "  where sa.guid=:guid and sa.street_id='0000' and sa.house=0"
    "  group by sa.city_id, sa.street_id"
    " union all"
    " select 2 lvl, sa.city_id, sa.street_id, count(*) cnt from ma_addr sa"
    "  where sa.guid=:guid and sa.house=0"
    "   and not exists (select * from ma_addr w where w.guid=sa.guid and w.city_id=sa.city_id"
    "                   and w.street_id='0000' and w.house=0)"
    "  group by sa.city_id, sa.street_id"
    " union all"
    " select 3 lvl, sa.city_id, sa.street_id, count(*) cnt from ma_addr sa"
    "  where sa.guid=:guid"
    "   and not exists (select * from ma_addr w where w.guid=sa.guid and w.city_id=sa.city_id"
    "                   and w.street_id=sa.street_id and w.house=0)"
    "   and not exists (select * from ma_addr w where w.guid=sa.guid and w.city_id=sa.city_id"
    "                   and w.street_id='0000' and w.house=0)"
    "  group by sa.city_id, sa.street_id"
    ") r "
    "order by 5,6,7,8,2,3";

// The single houses of the level-3 lines, in house order.
const char* kR1HousesSql = "select sa.city_id, sa.street_id, sa.house, sa.ind_house from ma_addr sa"
                           " where sa.guid=:guid and sa.house<>0"
                           "  and not exists (select * from ma_addr w where w.guid=sa.guid and w.city_id=sa.city_id"
                           "                  and w.street_id=sa.street_id and w.house=0)"
                           "  and not exists (select * from ma_addr w where w.guid=sa.guid and w.city_id=sa.city_id"
                           "                  and w.street_id='0000' and w.house=0)"
                           " order by sa.city_id, sa.street_id, sa.house, sa.ind_house";

// R1Header reads these columns by position: 0 lpunpp, 1 institution, 2 idsect, 3 sector type, 4
// atp, 5 territory. The joins are inner, so a sector without a matching type or institution gives
// no row at all and is reported as not found.
const char* kR1HeaderSql =
    "select s.lpunpp,l.name lpuname, s.idsect, t.name stypename,s.atp         ,(select l2.name from lpu l2 where "
    "l2.npp=l.nppprev2) terrname  from ma_sector s  join ma_sectype t on t.sectype_id=s.sectype_id  join lpu l on "
    "l.npp=s.lpunpp  where s.guid=:guid";

// The column names are data here: they go to FillRows as field names, so renaming an alias cuts
// the column off from its template marker. The sort numbers count select columns (3 is t.id, 4
// atpname, 6 t.cid) and shift if a column is inserted. An atp outside 0 to 2 gives a null atpname.
const char* kR2OverlapsSql =
    "select  '1.'||t.lvl||'. '||t.lvlname lvlname\r\n"
    "       ,st.nameshort sectype,t.id\r\n"
    "       ,case t.atp when 0 then '0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' end atpname\r\n"
    "       ,(select saddr from GetAddr2(t.cid,t.sid,t.hs,trim(t.ihs))) addr,t.cid,t.sid\r\n"
    "       ,st2.nameshort sectype2,t.id2\r\n"
    "       ,case t.atp2 when 0 then '0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' end atpname2\r\n"
    "       ,(select saddr from GetAddr2(t.cid2,t.sid2,t.hs2,trim(t.ihs2))) addr2,t.cid2,t.sid2\r\n"
    "from ma_cscross_v t\r\n"
    "join ma_sectype st on st.sectype_id=t.stype\r\n"
    "join ma_sectype st2 on st2.sectype_id=t.stype2\r\n"
    "where  t.lpunpp=:lpunpp\r\n"
    "order by t.lvl,3,4,6";

// The leading '2.' tells these lines from the '1.' lines of the overlaps: level 3 reads "2.3. "
// plus its name. As above, aliases serve as field names and the sort uses column positions.
const char* kR2LeftOverSql =
    "select '2.'||d.lvl||'. '||d.lvlname lvlname,st.nameshort sectype,d.id\r\n"
    "       ,case d.atp when 0 then '0.Взр' when 1 then '1.Дет' when 2 then '2.Взр и дет' end atpname\r\n"
    "       ,(select saddr from GetAddr2(d.city_id,d.street_id,null,null)) addr,d.city_id cid,d.street_id sid\r\n"
    "from ma_csdel_v d\r\n"
    "join ma_sectype st on st.sectype_id=d.stype\r\n"
    "where d.lpunpp=:lpunpp\r\n"
    "order by d.lvl,3,4,6";

// Codes and names pass through here so that blank padding of fixed-width columns neither shows in
// a cell nor spoils a comparison or hash key. Null becomes an empty string.
QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// House 12 with index "А" gives "12/А"; with a null or blank index it gives "12". A null house
// number would come out as "0".
QString HouseText(const QVariant& house, const QVariant& index)
{
    const QString h = QString::number(house.toLongLong());
    const QString i = Text(index);
    return i.isEmpty() ? h : h + QStringLiteral("/") + i;
}

// Splits a house list at its separators into pieces a cell can hold.
QStringList SplitList(const QStringList& houses, int limit)
{
    QStringList pieces;
    QString current;
    for (const QString& h : houses) {
        // The length is tested with the separator included. With a limit of 10, the houses 12,
        // 14/2, 16 grow to "12, 14/2" (8 characters); adding 16 would make 12, so that piece is
        // closed and "16" starts the next.
        const QString next = current.isEmpty() ? h : current + QStringLiteral(", ") + h;
        // The second condition keeps an empty piece from being stored. A single house text longer
        // than the limit is not cut but becomes a piece of its own.
        if (next.size() > limit && !current.isEmpty()) {
            pieces.append(current);
            current = h;
        } else {
            current = next;
        }
    }
    // An empty list still yields one empty piece, so the caller prints the street's line once
    // instead of losing it.
    if (!current.isEmpty() || pieces.isEmpty())
        pieces.append(current);
    return pieces;
}

// Runs the statement and parameters already set on the connection and copies the whole result out.
// On failure the output is empty and the message stays with the connection, from where the callers
// copy it into Errors().
bool ReadRows(TClassConnectionBase* c, TReportRows& out)
{
    out = TReportRows();
    if (!c->Execute())
        return false;
    TDataSet* ds = c->DataSet();
    // The loop below is bounded by RecordCount, so the rows are all fetched before it starts.
    ds->FetchAll();
    out.Fields = ds->FieldNames();
    // Each row is copied into a list of its own before Close, so the result does not depend on the
    // data set, which the next query uses again.
    for (int r = 0; r < ds->RecordCount(); ++r)
        out.Rows.append(QVariantList(ds->Row(r).cbegin(), ds->Row(r).cend()));
    c->Close();
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// TClassReportParam

TClassReportParam::TClassReportParam() : FLpu(new TClassLpu)
{
    SetVersion(QStringLiteral("TClassReportParam"), QStringLiteral("1.0.0.16"), true, QString(),
               QStringLiteral("27.04.2011\\20.08.2018"));
    FLpu->SetQueryVariant(1);
}

// FLpu is a raw pointer owned by this object; a pointer taken from Lpu() must not be used after
// this.
TClassReportParam::~TClassReportParam()
{
    delete FLpu;
}

// The cast lets a source of another class pass: then only the base part is taken over. The
// institution is assigned by content, not by pointer, so both objects keep their own FLpu and
// neither deletes the other's.
void TClassReportParam::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    if (const auto* p = dynamic_cast<const TClassReportParam*>(source)) {
        FileName = p->FileName;
        Folder = p->Folder;
        SectorGuid = p->SectorGuid;
        FLpu->Assign(p->FLpu);
    }
}

// The institution is emptied in place rather than deleted, so pointers taken from Lpu() stay valid
// and its connection need not be handed over by a new object.
void TClassReportParam::Clear()
{
    TClassBaseDB::Clear();
    FileName.clear();
    Folder.clear();
    SectorGuid.clear();
    FLpu->Clear();
}

// The owned institution object needs the connection too; TClassReportRList::SetConnection reaches
// it through this method.
void TClassReportParam::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    FLpu->SetConnection(component);
}

// ---------------------------------------------------------------------------
// TClassReportRList

TClassReportRList::TClassReportRList() : FParam(new TClassReportParam)
{
    SetVersion(QStringLiteral("TClassReportRList"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("30.12.2026"));
}

// Defined here and not in the header, because the header only forward-declares TXlsxTemplate and
// unique_ptr needs the complete type to delete it.
TClassReportRList::~TClassReportRList() = default;

void TClassReportRList::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    FParam->SetConnection(component);
}

// Any number other than 2 means R1, the same rule as in Run and CheckParams.
QString TClassReportRList::ReportName(int report)
{
    return report == 2 ? QStringLiteral("Список неоптимизированных адресов") : QStringLiteral("Список адресов участка");
}

// The default branch also serves the -1 that R1Header sets for a null age category, so a missing
// value is visible on the sheet.
QString TClassReportRList::R1AgeText(int atp)
{
    switch (atp) {
    case 0: return QStringLiteral("Только взрослые");
    case 1: return QStringLiteral("Только дети");
    case 2: return QStringLiteral("Взрослые и дети");
    default: return QStringLiteral("Ошибка!!!");
    }
}

// Returns false so that a caller can store the reason and leave in one statement. The log is not
// touched.
bool TClassReportRList::Refuse(const QString& why)
{
    FRefusal = why;
    return false;
}

// The tests run in a fixed order and the first one failing sets the message. For R2 the
// institution is not tested here; RunR2 refuses an empty one itself.
bool TClassReportRList::CheckParams(int report)
{
    FRefusal.clear();
    const QString file = FParam->FileName.trimmed();
    if (file.isEmpty())
        return Refuse(QStringLiteral("Не внесено имя файла!"));
    const QFileInfo target(file);
    if (!target.absoluteDir().exists())
        return Refuse(QStringLiteral("Не найдена указанная папка для отчета!"));
    if (report != 2 && FParam->SectorGuid.trimmed().isEmpty())
        return Refuse(QStringLiteral("Не внесен участок!"));
    // Written back only when all tests have passed, so a refused entry stays as the user typed it.
    // With the working folder /home/u, " out.xlsx " becomes "/home/u/out.xlsx" and Folder
    // "/home/u". The later methods use FileName as it stands, without trimming.
    FParam->FileName = target.absoluteFilePath();
    FParam->Folder = target.absolutePath();
    return true;
}

bool TClassReportRList::TargetExists() const
{
    return QFileInfo::exists(FParam->FileName);
}

// A missing target needs no check and passes. Otherwise the file and its folder must both be
// writable, the folder because the finished file is put in place by a rename. A directory with the
// target's name is refused.
bool TClassReportRList::CheckReplace()
{
    FRefusal.clear();
    const QString file = FParam->FileName;
    const QFileInfo target(file);
    if (!target.exists())
        return true;
    // The old file stays until the new one is complete; here it is only
    // checked that it can be replaced then.
    if (target.isDir() || !target.isWritable() || !QFileInfo(target.absolutePath()).isWritable())
        return Refuse(QStringLiteral("Невозможно заменить файл:\r\n") + file + QStringLiteral("\r\n") +
                      QStringLiteral("Возможно он используется"));
    return true;
}

bool TClassReportRList::LoadTemplate(const QString& templatesFolder)
{
    FRefusal.clear();
    // A fresh object on each call, so nothing filled in by an earlier run carries over.
    FTemplate.reset(new TXlsxTemplate);
    const QString path = QDir(templatesFolder).filePath(TemplateFileName());
    if (FTemplate->Load(path))
        return true;
    // The messages belong to the template object and must be copied before the reset destroys it.
    // The empty FTemplate then makes a later run refuse.
    const QString why = FTemplate->Errors().JoinMessages();
    FTemplate.reset();
    return Refuse(QStringLiteral("Не удалось скопировать файл шаблона!") + QStringLiteral("\r\n") + why);
}

// Two queries are joined in memory: the first collects the houses of each street, the second gives
// the report lines in print order, and level-3 lines pick up their houses by city and street code.
// Without a connection it returns false with Errors() empty.
bool TClassReportRList::R1Rows(const QString& guid, QList<TReportR1Row>& rows)
{
    rows.clear();
    Errors().Clear();
    if (!FConnection)
        return false;
    FConnection->SetSQL(QString::fromUtf8(kR1HousesSql));
    FConnection->SetParamValue(guid, QStringLiteral("guid"));
    TReportRows houses;
    if (!ReadRows(FConnection, houses)) {
        Errors().AddAll(FConnection->Errors().Messages);
        return false;
    }
    QHash<QString, QStringList> lists; // city_id + street_id -> houses in order
    // Appending keeps the order of the query, so the lists come out sorted by house and index. The
    // key is built from trimmed codes, just as in the lookup below.
    for (const QVariantList& h : houses.Rows)
        lists[Text(h.at(0)) + Text(h.at(1))].append(HouseText(h.at(2), h.at(3)));

    FConnection->SetSQL(QString::fromUtf8(kR1RowsSql));
    FConnection->SetParamValue(guid, QStringLiteral("guid"));
    TReportRows lines;
    if (!ReadRows(FConnection, lines)) {
        Errors().AddAll(FConnection->Errors().Messages);
        return false;
    }
    for (const QVariantList& l : lines.Rows) {
        TReportR1Row row;
        // The positions follow the select list of kR1RowsSql: level, city, street, count, then the
        // four names.
        row.Level = l.at(0).toInt();
        row.CityId = Text(l.at(1));
        row.StreetId = Text(l.at(2));
        row.Count = l.at(3).toInt();
        row.NameRn = Text(l.at(4));
        row.NameCt = Text(l.at(5));
        row.NameNp = Text(l.at(6));
        // For a whole settlement the query returns null as the street name, and the fixed text
        // takes its place.
        row.NameSt = row.Level == 1 ? kAllStreets : Text(l.at(7));
        if (row.Level < 3) {
            row.HList = kAllHouses;
            rows.append(row);
            continue;
        }
        // A list longer than a cell holds goes on over further lines.
        for (const QString& piece : SplitList(lists.value(row.CityId + row.StreetId), MaxCellText)) {
            // Each piece repeats the names, codes and count of the street; only HList changes. A
            // street with no entry in lists still gets one line, with an empty house cell.
            row.HList = piece;
            rows.append(row);
        }
    }
    return true;
}

// Unlike R1Rows, an empty result counts as an error here, since a report cannot be headed without
// its sector.
bool TClassReportRList::R1Header(const QString& guid, TReportR1Header& header)
{
    header = TReportR1Header();
    Errors().Clear();
    if (!FConnection)
        return false;
    FConnection->SetSQL(QString::fromUtf8(kR1HeaderSql));
    FConnection->SetParamValue(guid, QStringLiteral("guid"));
    TReportRows r;
    if (!ReadRows(FConnection, r)) {
        Errors().AddAll(FConnection->Errors().Messages);
        return false;
    }
    if (r.Rows.isEmpty()) {
        Errors().Add(QStringLiteral("Участок не найден: ") + guid);
        return false;
    }
    const QVariantList& v = r.Rows.first();
    // With lpunpp 15, territory "Север" and institution "Поликлиника 3" the line reads "[15].
    // Север. Поликлиника 3".
    header.LpuLine = QStringLiteral("[") + Text(v.at(0)) + QStringLiteral("]. ") + Text(v.at(5)) +
                     QStringLiteral(". ") + Text(v.at(1));
    header.IdSect = v.at(2);
    header.SecTypeName = Text(v.at(3));
    // toInt() would turn a null into 0, which means adults only; -1 keeps the missing value apart.
    header.Atp = v.at(4).isNull() ? -1 : v.at(4).toInt();
    return true;
}

// Hands the rows back together with their column names, because RunR2 fills the sheet by these
// names and not by position. R2LeftOver works the same way.
bool TClassReportRList::R2Overlaps(int lpunpp, TReportRows& rows)
{
    Errors().Clear();
    if (!FConnection)
        return false;
    FConnection->SetSQL(QString::fromUtf8(kR2OverlapsSql));
    FConnection->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    if (ReadRows(FConnection, rows))
        return true;
    Errors().AddAll(FConnection->Errors().Messages);
    return false;
}

bool TClassReportRList::R2LeftOver(int lpunpp, TReportRows& rows)
{
    Errors().Clear();
    if (!FConnection)
        return false;
    FConnection->SetSQL(QString::fromUtf8(kR2LeftOverSql));
    FConnection->SetParamValue(lpunpp, QStringLiteral("lpunpp"));
    if (ReadRows(FConnection, rows))
        return true;
    Errors().AddAll(FConnection->Errors().Messages);
    return false;
}

// Opens a step with its log line and lets the log handle events. When ProcessEvents returns true
// the step must not start: the result is false and the runs leave through Fail.
bool TClassReportRList::Step(IProgressLog* log, const QString& text)
{
    log->AddLine(text);
    return !log->ProcessEvents();
}

// Replaces the line Step added, so nothing else may be logged between the two on the successful
// path. The result of ProcessEvents is not used here; a run is stopped only at the next Step.
void TClassReportRList::StepOk(IProgressLog* log, const QString& text)
{
    log->ReplaceLine(text);
    log->IncProgress(1);
    log->ProcessEvents();
}

// With an empty reason, as after a stop at a Step, only the closing error line is written. The
// return value is false so that callers can leave with it directly.
bool TClassReportRList::Fail(IProgressLog* log, const QString& why)
{
    if (!why.trimmed().isEmpty())
        log->AddLine(why, 8, fsNormal, clRed);
    log->AddLine(QStringLiteral("Ошибка!!!"), 10, fsNormal, clRed);
    log->ResultMode(true);
    log->ShowInfo(true, true);
    return false;
}

void TClassReportRList::FitRowHeights(int firstRow, const QList<QVariantList>& rows)
{
    // Spreadsheet programs do not refit wrapped rows of a file they open:
    // each line gets the height its longest text needs (estimated from the
    // column widths, a little generous), within the 409 points a row may have.
    for (int i = 0; firstRow > 0 && i < rows.size(); ++i) {
        // A column 40 wide is taken to hold 40 * 1.3 = 52 characters a line. A text of 120
        // characters then needs (120 + 51) / 52 = 3 lines, and the row becomes 3 * 10.5 + 3 = 34.5
        // points high. From 39 lines on the limit of 409 applies.
        int lines = 1;
        for (int c = 0; c < rows[i].size(); ++c) {
            // Value c is measured against sheet column c + 1, so the values must stand in the
            // order of the template's columns, starting at the first.
            const double width = FTemplate->ColumnWidth(c + 1);
            const int perLine = qMax(1, int((width > 0 ? width : 8.43) * 1.3));
            lines = qMax(lines, int((Text(rows[i][c]).size() + perLine - 1) / perLine));
        }
        // Rows that fit on one line keep the height they have.
        if (lines > 1)
            FTemplate->SetRowHeight(firstRow + i, qMin(409.0, lines * 10.5 + 3));
    }
}

bool TClassReportRList::ExcelFail(IProgressLog* log, const QString& why)
{
    log->AddLine(QStringLiteral("Проблемы с выводом в Excel."), 8, fsNormal, clRed);
    return Fail(log, why);
}

// On failure ExcelFail has already closed the log, so the callers just return false and must not
// call Fail again.
bool TClassReportRList::Save(IProgressLog* log)
{
    if (FTemplate->SaveAs(FParam->FileName))
        return true;
    return ExcelFail(log, FTemplate->Errors().JoinMessages());
}

bool TClassReportRList::RunR1(IProgressLog* log)
{
    FRowsWritten = 0;
    FRefusal.clear();
    const QString guid = FParam->SectorGuid.trimmed();
    if (guid.isEmpty())
        return Refuse(QStringLiteral("Пустой код участка!"));
    if (!FConnection || !FTemplate)
        return Refuse(QStringLiteral("Не удалось скопировать файл шаблона!"));
    // The report reads in a transaction of its own scope; work another
    // window left open is committed first, never undone by a failed report.
    TTransactionGuard guard(FConnection, TTransactionGuard::CommitFirst);
    // A count is never null in SQL, so a null here means that the query failed, while 0 means that
    // the sector has no addresses. Both are still refusals, because the log has not been started.
    const QVariant count = FConnection->QueryValueWithParams(
        QStringLiteral("select count(*) from ma_addr where guid=:guid"), {guid}, {QStringLiteral("guid")});
    if (count.isNull())
        return Refuse(FConnection->Errors().JoinMessages());
    if (count.toLongLong() == 0)
        return Refuse(QStringLiteral("Не обнаружено ни одного адреса для данного участка!"));
    // One unit for each StepOk below; a step added or removed must change this number as well.
    log->ShowProgress(4);

    if (!Step(log, QStringLiteral("Заполнение данными о н.п.\\улицах...")))
        return Fail(log);
    QList<TReportR1Row> rows;
    if (!R1Rows(guid, rows))
        return Fail(log, Errors().JoinMessages());
    StepOk(log, QStringLiteral("Заполнение данными о н.п.\\улицах...OK"));
    // The house lists are joined while the lines are read.
    if (!Step(log, QStringLiteral("Построение списка домов...")))
        return Fail(log);
    StepOk(log, QStringLiteral("Построение списка домов...OK"));

    if (!Step(log, QStringLiteral("Вывод в Excel заголовка...")))
        return Fail(log);
    TReportR1Header header;
    if (!R1Header(guid, header))
        return Fail(log, Errors().JoinMessages());
    // The calls that follow name no sheet, so the workbook is first reduced to R1.
    if (!FTemplate->DeleteSheets(QStringLiteral("R1"), true)) {
        return ExcelFail(log, QStringLiteral("В шаблоне нет листа R1."));
    }
    // The marker is preferred; if SetValue replaced none, the value goes to the fixed cell
    // instead, so a template without header markers still gets its header.
    auto put = [this](const QString& marker, const QString& ref, const QVariant& value) {
        if (FTemplate->SetValue(marker, value) == 0)
            FTemplate->SetCell(ref, value);
    };
    put(QStringLiteral("lpu"), QStringLiteral("B3"), header.LpuLine);
    put(QStringLiteral("sectype"), QStringLiteral("B4"), header.SecTypeName);
    put(QStringLiteral("idsect"), QStringLiteral("B5"), header.IdSect);
    put(QStringLiteral("atp"), QStringLiteral("B6"), R1AgeText(header.Atp));
    StepOk(log, QStringLiteral("Вывод в Excel...OK"));

    if (!Step(log, QStringLiteral("Вывод в Excel данных...")))
        return Fail(log);
    QList<QVariantList> values;
    // The order of these values must match the names in fields, and FitRowHeights also relies on
    // it for the column widths.
    for (const TReportR1Row& r : rows)
        values.append({r.NameRn, r.NameCt, r.NameNp, r.NameSt, r.HList});
    const QStringList fields = {QStringLiteral("NAME_RN"), QStringLiteral("NAME_CT"), QStringLiteral("NAME_NP"),
                                QStringLiteral("NAME_ST"), QStringLiteral("HLIST")};
    // Taken before FillRows puts data into the marker row, since the heights are set from this row
    // downwards.
    const int first = FTemplate->MarkerRow(QStringLiteral("r1"));
    const int written = FTemplate->FillRows(QStringLiteral("r1"), fields, values);
    if (written < 0) {
        return ExcelFail(log, QStringLiteral("В шаблоне нет строки данных {r1.…}."));
    }
    FitRowHeights(first, values);
    // Comes after all filling, so that only markers nobody used are removed from the finished
    // sheet.
    FTemplate->ClearMarkers();
    if (!Save(log))
        return false;
    // Set only after the file is saved; after a failed run RowsWritten() stays 0.
    FRowsWritten = written;
    StepOk(log, QStringLiteral("Вывод в Excel данных...OK"));
    // Reached only on full success; the earlier returns leave the guard without a commit.
    guard.Commit();
    return true;
}

// Follows the pattern of RunR1 for a whole institution, but fills two bands of one sheet, each
// straight from its query. Both results may be empty: the file is then still written, as only a
// negative result of FillRows is a failure.
bool TClassReportRList::RunR2(IProgressLog* log)
{
    FRowsWritten = 0;
    FRefusal.clear();
    TClassLpu* lpu = FParam->Lpu();
    if (lpu->IsEmpty())
        return Refuse(QStringLiteral("Пустой код ЛПУ!"));
    if (!FConnection || !FTemplate)
        return Refuse(QStringLiteral("Не удалось скопировать файл шаблона!"));
    const int npp = lpu->NppAsInteger();
    TTransactionGuard guard(FConnection, TTransactionGuard::CommitFirst);
    const QVariant count = FConnection->QueryValueWithParams(
        QStringLiteral("select count(*) from ma_addr where lpunpp=:lpunpp"), {npp}, {QStringLiteral("lpunpp")});
    if (count.isNull())
        return Refuse(FConnection->Errors().JoinMessages());
    if (count.toLongLong() == 0)
        return Refuse(QStringLiteral("Не обнаружено ни одного адреса для данного ЛПУ!"));
    // Three steps; the last one covers the second query, its output and the saving.
    log->ShowProgress(3);

    if (!Step(log, QStringLiteral("Выполнение запроса 1...")))
        return Fail(log);
    TReportRows overlaps;
    if (!R2Overlaps(npp, overlaps))
        return Fail(log, Errors().JoinMessages());
    StepOk(log, QStringLiteral("Выполнение запроса 1...OK"));

    if (!Step(log, QStringLiteral("Вывод в Excel данных...")))
        return Fail(log);
    if (!FTemplate->DeleteSheets(QStringLiteral("R2"), true)) {
        return ExcelFail(log, QStringLiteral("В шаблоне нет листа R2."));
    }
    if (FTemplate->SetValue(QStringLiteral("lpuname"), lpu->Name) == 0)
        FTemplate->SetCell(QStringLiteral("A3"), lpu->Name);
    // Holds the number of rows written, not a row position as the variable of the same name in
    // RunR1.
    const int first = FTemplate->FillRows(QStringLiteral("q1"), overlaps.Fields, overlaps.Rows);
    if (first < 0) {
        return ExcelFail(log, QStringLiteral("В шаблоне нет строки данных {q1.…}."));
    }
    StepOk(log, QStringLiteral("Вывод в Excel данных...OK"));

    if (!Step(log, QStringLiteral("Выполнение запроса 2...")))
        return Fail(log);
    TReportRows leftOver;
    if (!R2LeftOver(npp, leftOver))
        return Fail(log, Errors().JoinMessages());
    // Directly below the overlaps (the band row moved with them).
    const int second = FTemplate->FillRows(QStringLiteral("q2"), leftOver.Fields, leftOver.Rows);
    if (second < 0) {
        return ExcelFail(log, QStringLiteral("В шаблоне нет строки данных {q2.…}."));
    }
    // Must wait for the second band: clearing after the first would remove the q2 markers still
    // needed.
    FTemplate->ClearMarkers();
    if (!Save(log))
        return false;
    // 12 overlaps and 5 leftover lines give 17.
    FRowsWritten = first + second;
    StepOk(log, QStringLiteral("Выполнение запроса 2...OK"));
    guard.Commit();
    return true;
}
