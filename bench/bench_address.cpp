// The address screens with a whole region's directory loaded:
//   - adding a range of 200 houses to a sector through the houses view (the
//     picker answered at once), for an institution holding 20,000 addresses:
//     without any clash, and with 100 houses held by other sectors (the
//     questions answered by a script at once, so the time is that of the work
//     around them);
//   - the street browse of one city with STREETS streets loaded (one city of
//     9,999 streets, the rest spread over 998 cities): the time until the
//     browse shows its first rows, and until a typed letter has narrowed it.
//
//   bench_address [WORKDIR] [STREETS]   default: a temporary folder, 1,000,000
//                                       (a WORKDIR keeps the database for the
//                                       next run)
//   bench_address --shots DIR           pictures of the picker and the three
//                                       views over a small fixture (run under
//                                       xvfb-run -a)
#include "ClassAddressUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassLpuUnit.h"
#include "ClassSectorUnit.h"
#include "FbDatabaseUnit.h"
#include "FormGetAddressUnit.h"
#include "FormGridViewUnit.h"
#include "FormInfoViewUnit.h"
#include "FormSectorAddrHSUnit.h"
#include "FormSectorAddrNPUnit.h"
#include "FormSectorAddrSTUnit.h"
#include "SchemaRunnerUnit.h"
#include "ScriptedServicesUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Eleven digits that name the browsed city. A four-digit street number appended to them makes the
// full address code, so street 5000 becomes "600000010005000". The city itself is row 1 of the 999
// cities that Fill inserts.
const QString kBigCity = QStringLiteral("60000001000");

// Runs one statement and commits it at once, so each step of a fill stands on its own. The result
// lets callers chain steps with && and stop at the first one that fails, after its messages have
// gone to stderr.
bool Exec(TClassConnectionIB& c, const QString& sql)
{
    c.SetParamCheck(false); // ":i" and the like are variables of the blocks
    const bool ok = c.Execute(sql) && c.Commit();
    // The check is switched back on before either return, because RunBench later sends a statement
    // with a real parameter, ":g", through this same connection.
    c.SetParamCheck(true);
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(c.Errors().JoinMessages(QStringLiteral("\n"))));
    return ok;
}

// Pads the number to the twelve digits of the last group: Guid(51) ends in "000000000051". Fill
// builds the same text in SQL with lpad, so a sector can be found by its number alone.
QString Guid(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

bool Fill(TClassConnectionIB& c, int streets)
{
    QElapsedTimer t;
    t.start();
    // An SQL expression, put into both street blocks as %2 and worked out there for each row. For
    // :i = 5000, mod 9 is 5 and the name is "Ёлочная 5000"; a remainder of 8 falls through to
    // "Школьная". Two of the nine names begin with "Т", the letter typed in the browse.
    const QString names = QStringLiteral(
        "decode(mod(:i, 9), 0, 'Тверская', 1, 'Ленина', 2, 'Мира', 3, 'Труда', 4, 'Садовая', 5, 'Ёлочная', 6, "
        "'Заречная', 7, 'Полевая', 'Школьная') || ' ' || :i");
    // In the second street block :i = 0 gives city 60000002000 street 0001, and :i = 998 returns
    // to that city with street 0002. With 1,000,000 streets the block runs 990,001 times and
    // reaches street 0992. The addresses fill houses 1 to 100 of streets 0001 to 0200, spread over
    // sectors 1 to 50. Sector 51 gets none, and street 5000 has no taken house; both timed cases
    // depend on this.
    const bool ok =
        Exec(c, QStringLiteral("insert into lpu (npp,name,master) values (45,'Поликлиника 45',1)")) &&
        Exec(c, QStringLiteral("insert into city (city_id,name,sokr) values ('60000000000','Псковская','обл')")) &&
        Exec(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 999) do begin "
                               "insert into city (city_id,name,sokr) values ('60000' || lpad(:i, 3, '0') || '000', "
                               "'Город ' || :i, 'г'); i = i + 1; end end")) &&
        // The browsed city: 9,999 streets.
        Exec(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 9999) do begin "
                               "insert into street (city_id,street_id,name,sokr,street_npp) values ('%1', "
                               "lpad(:i, 4, '0'), %2, 'ул', :i); i = i + 1; end end")
                    .arg(kBigCity, names)) &&
        Exec(c, QStringLiteral("execute block as declare i integer = 0; declare n integer; begin n = %1; while (i "
                               "< n) do begin insert into street (city_id,street_id,name,sokr,street_npp) values "
                               "('60000' || lpad(2 + mod(:i, 998), 3, '0') || '000', lpad(1 + :i / 998, 4, '0'), "
                               "%2, 'ул', 10000 + :i); i = i + 1; end end")
                    .arg(qMax(0, streets - 9999))
                    .arg(names)) &&
        // 50 adult sectors holding 20,000 addresses of the city, one more empty.
        Exec(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 51) do begin "
                               "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
                               "('{00000000-0000-0000-0000-' || lpad(:i, 12, '0') || '}', 45, :i, 'Участок ' || "
                               ":i, 1, 0); i = i + 1; end end")) &&
        Exec(c, QStringLiteral("execute block as declare i integer = 0; begin while (i < 20000) do begin "
                               "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
                               "('{00000000-0000-0000-0000-' || lpad(1 + mod(:i, 50), 12, '0') || '}', 45, '%1', "
                               "lpad(1 + :i / 100, 4, '0'), 1 + mod(:i, 100), ''); i = i + 1; end end")
                    .arg(kBigCity));
    if (ok)
        std::printf("fixture: %d streets, 20,000 addresses of 50 sectors loaded in %.1f s\n", streets,
                    t.elapsed() / 1000.0);
    return ok;
}

// Builds the function that stands in for a user at the picker: set the address, show the form,
// enter the houses, press OK and hand back the dialog's result. Both strings are captured by copy,
// so the function may outlive the arguments it was made from.
std::function<int(TFormGetAddress&)> Choose(const QString& code, const QString& houses)
{
    return [=](TFormGetAddress& picker) {
        picker.Address()->SetCode(code);
        picker.FormShow();
        picker.AcceptHouseListText(houses);
        picker.ActionOkExecute();
        return picker.result();
    };
}

// Opens or builds the database, times the two additions and then the street browse. It returns 1
// as soon as a step of the preparation fails, and the process exits with that value.
int RunBench(const QString& folder, int streets)
{
    const QString path = folder + QStringLiteral("/bench_address.gdb");
    // Decides both the building of the schema and the fill. A database kept in WORKDIR is used
    // with the rows it already has, so another number of streets needs another folder.
    const bool fresh = !QFile::exists(path);
    QString error;
    if (fresh && !TSchemaRunner::BuildDatabase(path, QStringLiteral(ZANTREL_SOURCE_DIR "/db/schema"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 1;
    }
    // Declared ahead of the connection, the views and the picker, which hold its address. Locals
    // are destroyed in reverse order, so the database outlives them all.
    TFbDatabase db;
    db.SetDatabaseName(path);
    if (!db.Open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(db.LastError()));
        return 1;
    }
    TClassConnectionIB c(&db);
    if (fresh && !Fill(c, streets))
        return 1;
    TScriptedDialogService dialogs;
    // Each question about a house held by another sector gets "yes" without waiting for a user, so
    // the clock measures the program's work and not the answering.
    dialogs.DefaultAnswer = mbYes;

    // ---- adding 200 houses ----
    TClassLpu lpu;
    lpu.SetConnection(&db);
    lpu.SetQueryVariant(1);
    lpu.LoadByNpp(45);
    TClassSector sector;
    sector.SetConnection(&db);
    // Sector 51 is the one Fill leaves without addresses, so whatever it holds after a case was
    // added by that case.
    sector.LoadByGuid(Guid(51));
    TFormSectorAddrHS view;
    view.SetConnection(&db);
    view.SetInstitution(&lpu);
    view.SetSector(&sector);
    view.Setup();
    // The first refresh happens ahead of the timed part, so the opening of the view does not count
    // towards the first addition.
    view.ActionFilterRefresh->trigger();
    const struct {
        const char* Title;
        QString Street;
    } cases[] = {
        {"no clash (street 5000)", QStringLiteral("5000")},
        {"100 of 200 held by other sectors (street 0001), each asked and answered at once", QStringLiteral("0001")}};
    for (const auto& cs : cases) {
        // Empties the sector before each case. This removes the 200 houses of the case before, and
        // also those left by an earlier run in a kept database.
        c.ExecuteWithParams(QStringLiteral("delete from ma_addr where guid=:g"), {Guid(51)}, {QStringLiteral("g")});
        c.Commit();
        // The boxes of the previous case are dropped, since the questions are counted from this
        // list further down.
        dialogs.Boxes.clear();
        // Houses 1 to 200 are asked for in both cases. On street 0001 the fill has given houses 1
        // to 100 to other sectors, which makes 100 clashes; on street 5000 there are none.
        view.PickerRunner = Choose(kBigCity + cs.Street, QStringLiteral("1-200"));
        QElapsedTimer t;
        t.start();
        view.ActionAdd->trigger();
        const qint64 ms = t.elapsed();
        int asked = 0;
        // Counts just the boxes whose text opens with the question about one address, so other
        // messages shown during the addition do not raise the number.
        for (const auto& b : dialogs.Boxes)
            asked += b.Text.startsWith(QStringLiteral("Данный адрес:")) ? 1 : 0;
        std::printf("add 200 houses, %s: %lld ms (added %d, questions %d)\n", cs.Title, static_cast<long long>(ms),
                    view.LastAdded, asked);
    }

    // ---- the street browse of one city ----
    TFormGetAddress picker;
    picker.SetConnection(&db);
    // Street numbers start at 0001, so four zeros in the street part leave the code naming the
    // city with no street chosen.
    picker.Address()->SetCode(kBigCity + QStringLiteral("0000"));
    // Each round builds a new browse and prints its own line, which lets a slower first round be
    // told from the later ones that find warm caches.
    for (int round = 0; round < 3; ++round) {
        // Set again ahead of each CreateBrowse, so every round starts from the same typed letter.
        picker.PendingSearchText = QStringLiteral("Т");
        QElapsedTimer t;
        // The clock starts before the form exists, so the time to the first rows includes building
        // the browse.
        t.start();
        TFormGridView* form = picker.CreateBrowse(TFormGetAddress::tgStreet);
        if (!form)
            return 1;
        form->FrFilter->ActRefreshFilter->trigger(); // what the browse runs when shown
        // Events queued by the refresh, such as repaints, are handled before the clock is read and
        // so belong to the measured time.
        QApplication::processEvents();
        const qint64 first = t.elapsed();
        // Read before the second refresh, which replaces the contents of the grid.
        const int rows = form->FrGrid->RecordCount();
        t.restart();
        form->FrFilter->ActRefreshFilter->trigger(); // Enter with the typed letter
        QApplication::processEvents();
        const qint64 narrowed = t.elapsed();
        // A "+" after the count means the grid has not fetched everything, so the number is only
        // that of the rows loaded so far.
        std::printf("street browse of a city with 9,999 streets (%d loaded): first %d rows in %lld ms; "
                    "\"%s\" narrowed to %d%s rows in %lld ms\n",
                    streets, rows, static_cast<long long>(first), qPrintable(form->FrFilter->EditFind->text()),
                    form->FrGrid->RecordCount(), form->FrGrid->AllFetched() ? "" : "+",
                    static_cast<long long>(narrowed));
        // The browse belongs to the caller, and each round makes a new one.
        delete form;
    }
    return 0;
}

// ---- pictures ----

bool FillSmall(TClassConnectionIB& c)
{
    // A row that is referred to stands before the row that names it, such as the doctor before the
    // sector with his doct_ss. Keep that order when adding rows, as each one is committed
    // separately.
    const char* const rows[] = {
        "insert into lpu (npp,name,ogrn,master) values (45,'Поликлиника 45','1026000000001',1)",
        "insert into city (city_id,name,sokr) values ('60000000000','Псковская','обл')",
        "insert into city (city_id,name,sokr) values ('60001000000','Великолукский','р-н')",
        "insert into city (city_id,name,sokr,indx) values ('60001000001','Борки','д','182100')",
        "insert into city (city_id,name,sokr,indx) values ('60000001000','Псков','г','180000')",
        "insert into street (city_id,street_id,name,sokr) values ('60000001000','0001','Ленина','ул')",
        "insert into street (city_id,street_id,name,sokr) values ('60000001000','0002','Мира','ул')",
        "insert into street (city_id,street_id,name,sokr,datedel) values "
        "('60000001000','0003','Старая','ул',current_timestamp)",
        "insert into street (city_id,street_id,name,sokr) values ('60000001000','0004','Тверская','ул')",
        "insert into street (city_id,street_id,name,sokr,city_idm,street_idm) values "
        "('60000001000','0005','Ленина пер','пер','60000001000','0001')",
        "insert into street (city_id,street_id,name,sokr) values ('60001000001','0001','Центральная','ул')",
        "insert into ma_doct (lpunpp,ss,fam,im,ot,kval) values (45,'11223344595','ПЕТРОВА','АННА','ВИКТОРОВНА',1)",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp,doct_ss,dept_id) values "
        "('{00000000-0000-0000-0000-000000000001}',45,1,'Участок 1',1,0,'11223344595','1')",
        "insert into ma_sector (guid,lpunpp,idsect,namesect,sectype_id,atp) values "
        "('{00000000-0000-0000-0000-000000000002}',45,2,'Участок 2',1,0)",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
        "('{00000000-0000-0000-0000-000000000001}',45,'60000001000','0001',0,'')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
        "('{00000000-0000-0000-0000-000000000001}',45,'60000001000','0001',12,'А')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
        "('{00000000-0000-0000-0000-000000000001}',45,'60000001000','0002',5,'')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
        "('{00000000-0000-0000-0000-000000000001}',45,'60000001000','0002',7,'')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
        "('{00000000-0000-0000-0000-000000000001}',45,'60001000001','0000',0,'')",
        "insert into ma_addr (guid,lpunpp,city_id,street_id,house,ind_house) values "
        "('{00000000-0000-0000-0000-000000000002}',45,'60000001000','0004',3,'')",
    };
    // The literals hold Cyrillic text as UTF-8 bytes, so they are decoded explicitly. The first
    // row that fails ends the loop.
    for (const char* r : rows)
        if (!Exec(c, QString::fromUtf8(r)))
            return false;
    return true;
}

// Shows the widget, lets it settle and writes its picture. A failed save is only printed; it does
// not change the exit code of the program.
void Save(QWidget* w, const QString& file)
{
    w->show();
    // One pass may not be enough, because handling a show or resize event can post further layout
    // and paint events. The loop does not wait for time to pass.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const bool ok = w->grab().save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
}

// Works for any view type that has these setters, the filter frame and the refresh action.
// Connection, institution, sector and the all-sectors switch are set before Setup, and the refresh
// comes last so that it runs with everything in place.
template <class TView>
void ShotView(TFbDatabase& db, TClassLpu& lpu, TClassSector& sector, bool all, const QString& file)
{
    TView view;
    view.SetConnection(&db);
    view.SetInstitution(&lpu);
    view.SetSector(&sector);
    view.SetShowAllSectors(all);
    view.Setup();
    view.resize(1100, 420);
    view.FrFilter->CBUseAdv->setChecked(true);
    view.ActionFilterRefresh->trigger();
    Save(&view, file);
}

int RunShots(const QString& dir)
{
    // Declared first and therefore destroyed last, so the folder is removed after the database in
    // it has been let go.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("shots.gdb"));
    QString error;
    if (!TSchemaRunner::BuildDatabase(path, QStringLiteral(ZANTREL_SOURCE_DIR "/db/schema"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 1;
    }
    TFbDatabase db;
    db.SetDatabaseName(path);
    if (!db.Open())
        return 1;
    TClassConnectionIB c(&db);
    if (!FillSmall(c))
        return 1;
    // Saving a picture does not create folders, so the target must exist before the first Save.
    QDir().mkpath(dir);
    TClassLpu lpu;
    lpu.SetConnection(&db);
    lpu.SetQueryVariant(1);
    lpu.LoadByNpp(45);
    TClassSector sector;
    sector.SetConnection(&db);
    // Sector 1 holds five of the six addresses of the small fixture; the sixth belongs to sector
    // 2.
    sector.LoadByGuid(Guid(1));

    {
        TFormGetAddress picker;
        picker.SetConnection(&db);
        // The switches and the code are set before FormShow, so the form is shown with them
        // already in effect.
        picker.Address()->SetUsePostIndex(false);
        picker.Address()->SetUseRoom(false);
        picker.Address()->SetUseHouseList(true);
        picker.Address()->SetCode(kBigCity + QStringLiteral("0001"));
        picker.FormShow();
        // One entry to a line, to show the different forms of the list: a house with a letter,
        // plain ranges, a single number and a range with a prefix.
        picker.AcceptHouseListText(QStringLiteral("12 в\n15-29\n124\n217-219\nЧ(30-36)"));
        Save(&picker, dir + QStringLiteral("/picker.png"));
        TFormGetAddress single;
        single.SetConnection(&db);
        // The first eleven digits are the settlement 60001000001 and the last four its street
        // 0001, both inserted by FillSmall.
        single.Address()->SetCode(QStringLiteral("600010000010001"));
        single.Address()->SetHouse(QStringLiteral("12"));
        single.Address()->SetHouseIndex(QStringLiteral("А"));
        single.FormShow();
        Save(&single, dir + QStringLiteral("/picker_single.png"));
        picker.PendingSearchText = QStringLiteral("Л");
        TFormGridView* browse = picker.CreateBrowse(TFormGetAddress::tgStreet);
        browse->resize(900, 300);
        Save(browse, dir + QStringLiteral("/picker_streets.png"));
        // Deleted by hand while the picker that created it still exists.
        delete browse;
        TFormInfoView help;
        help.setWindowTitle(QStringLiteral("Ввод массива домов"));
        TFormGetAddress::FillHouseListHelp(&help);
        help.PanelButtons->hide();
        help.resize(560, 460);
        Save(&help, dir + QStringLiteral("/picker_help.png"));
    }
    ShotView<TFormSectorAddrHS>(db, lpu, sector, false, dir + QStringLiteral("/view_houses.png"));
    // Only this view is taken with all sectors switched on, so that the address of sector 2 can
    // appear beside those of sector 1.
    ShotView<TFormSectorAddrST>(db, lpu, sector, true, dir + QStringLiteral("/view_streets_all.png"));
    ShotView<TFormSectorAddrNP>(db, lpu, sector, false, dir + QStringLiteral("/view_settlements.png"));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--shots"))
        return RunShots(args.value(1, QStringLiteral(".")));
    QTemporaryDir tmp;
    // An empty first argument counts as none given. This allows a street number together with the
    // temporary folder, which lasts until RunBench has returned.
    const QString folder = args.value(0).isEmpty() ? tmp.path() : args.value(0);
    QDir().mkpath(folder);
    // Text that is not a number becomes 0, and Fill then loads just the 9,999 streets of the
    // browsed city.
    return RunBench(folder, args.value(1, QStringLiteral("1000000")).toInt());
}
