// Writes the sample reference directories of an invented region (code "60",
// "Образцовая область"): samples/dirs/LPU.DBF, CITY.DBF, STREET.DBF in CP866
// and samples/dirs.zip holding the three. Every name, code and number in them
// is made up.
//
//   make_samples [OUTDIR]        (default: the source tree's samples/)
#include "DbfTableUnit.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>

namespace {

// Writes one CP866 table from a field list and its rows. Each row must give its values in the
// order of the fields, since nothing but the position ties a value to its column. The first step
// that fails prints the writer's error text and gives false, which lets main stop before the zip
// is built.
bool writeTable(const QString& path, const QVector<TDbfFieldSpec>& fields, const QList<QVector<QVariant>>& rows)
{
    TDbfWriter w;
    // A fixed date instead of today's keeps the day of the run out of the table, and so out of the
    // zip that holds its bytes.
    w.LastModified = QDate(2024, 1, 1);
    if (!w.Create(path, fields, "IBM866")) {
        std::fprintf(stderr, "%s\n", qPrintable(w.LastError()));
        return false;
    }
    for (const QVector<QVariant>& r : rows)
        if (!w.Append(r)) {
            std::fprintf(stderr, "%s\n", qPrintable(w.LastError()));
            return false;
        }
    // The rows count as written only when Finish succeeds too, so its result is checked like that
    // of the other steps.
    if (!w.Finish()) {
        std::fprintf(stderr, "%s\n", qPrintable(w.LastError()));
        return false;
    }
    return true;
}

// A zip of the files under their own names, with a fixed time stamp so that
// the archive only changes when the tables do.
bool writeZip(const QString& zip, const QStringList& files)
{
    // The archive is built under a temporary name, so a run that fails while packing leaves an
    // existing zip as it was.
    const QString temp = zip + QStringLiteral(".tmp");
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // From here on ok carries the state: a failed open skips the loop, but the close and the free
    // below still run.
    bool ok = archive_write_open_filename(a, QFile::encodeName(temp).constData()) == ARCHIVE_OK;
    for (const QString& file : files) {
        if (!ok)
            break;
        QFile f(file);
        ok = f.open(QIODevice::ReadOnly);
        if (!ok)
            break;
        // The file is read whole because its size has to be in the entry header before any data is
        // written.
        const QByteArray data = f.readAll();
        struct archive_entry* e = archive_entry_new();
        // The bare file name is stored, so the archive holds "LPU.DBF" and not the path of the
        // directory it was built in.
        archive_entry_set_pathname(e, QFileInfo(file).fileName().toUtf8().constData());
        archive_entry_set_size(e, data.size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_mtime(e, 1704067200, 0);   // 2024-01-01
        // The data is written only after a good header. archive_write_data returns the bytes taken
        // or a negative error, so comparing with the full size catches a short write as well as a
        // failure.
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, data.constData(), size_t(data.size())) == data.size();
        archive_entry_free(e);
    }
    // The close stands first in the expression so that it also runs when ok is already false. It
    // writes the zip's closing directory, so a failure here spoils an archive whose entries all
    // went well.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    if (ok) {
        // QFile::rename does not replace an existing file, so the old zip has to go first. The
        // result of remove is not looked at because there may be no old zip.
        QFile::remove(zip);
        ok = QFile::rename(temp, zip);
    }
    if (!ok) {
        QFile::remove(temp);
        std::fprintf(stderr, "cannot write %s\n", qPrintable(zip));
    }
    return ok;
}

} // namespace

// Writes the three tables, then packs them from disk. Each failure has printed its own message by
// the time main returns 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // ZANTREL_SOURCE_DIR must be a string literal, because it is joined with "/samples" at compile
    // time.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZANTREL_SOURCE_DIR "/samples");
    const QString dirs = QDir(out).filePath(QStringLiteral("dirs"));
    // mkpath also succeeds for a directory that is already there, so the program can be run again
    // over its own output.
    if (!QDir().mkpath(dirs)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dirs));
        return 1;
    }
    const QDate since(2024, 1, 1);
    // An invalid QVariant fills the cells that have no value.
    const QVariant none;

    // Institutions, laid out as the fund's tree: the two top groups (26, the
    // starting row of the institution directory, and 27, the districts), a
    // district, the fund holder (master) and two units it serves.
    const QVector<TDbfFieldSpec> lpuFields = {
        {"NPP", 'N', 5, 0},      {"NPPPREV", 'N', 5, 0}, {"NAME", 'C', 100, 0},  {"FOMC", 'L', 1, 0},
        {"OKATO", 'C', 11, 0},   {"OGRN", 'C', 15, 0},   {"MASTER", 'L', 1, 0},  {"NOR_PAY", 'N', 3, 0},
        {"ADRESS", 'C', 100, 0}, {"PHONE", 'C', 20, 0},  {"NAMESHORT", 'C', 40, 0},
    };
    // NPPPREV holds the NPP of the parent row, and 0 ends the chain: 903 leads to 900, then to 27,
    // then to 0. A new row needs eleven values in the order of lpuFields.
    const QList<QVector<QVariant>> lpu = {
        {26, 0, QStringLiteral("Областные ЛПУ (образец)"), false, none, none, false, 0, none, none,
         QStringLiteral("Областные ЛПУ")},
        {27, 0, QStringLiteral("Районы области (образец)"), false, none, none, false, 0, none, none,
         QStringLiteral("Районы")},
        {900, 27, QStringLiteral("Заречный район (образец)"), false, none, none, false, 0, none, none,
         QStringLiteral("Заречный р-н")},
        {901, 900, QStringLiteral("ГБУЗ \"Зареченская районная больница\" (образец)"), true, none, none, true, 1,
         QStringLiteral("г. Зареченск, ул. Ленина, д. 1"), QStringLiteral("8 (000) 000-00-01"),
         QStringLiteral("Зареченская РБ")},
        {902, 900, QStringLiteral("Поликлиника № 2 г. Зареченска (образец)"), true, none, none, false, 1,
         QStringLiteral("г. Зареченск, ул. Садовая, д. 12"), QStringLiteral("8 (000) 000-00-02"),
         QStringLiteral("Поликлиника № 2")},
        {903, 900, QStringLiteral("Фельдшерско-акушерский пункт д. Верхние Луга (образец)"), true, none, none, false,
         0, QStringLiteral("д. Верхние Луга, ул. Центральная, д. 3"), none, QStringLiteral("ФАП Верхние Луга")},
    };

    // Settlements: the region, a district, its town and two villages.
    const QVector<TDbfFieldSpec> cityFields = {
        {"CODE", 'C', 11, 0},  {"NAME", 'C', 40, 0},   {"SOCR", 'C', 10, 0},     {"INDEX", 'C', 6, 0},
        {"OKATO", 'C', 11, 0}, {"DATEINS", 'D', 8, 0}, {"DATEOPER", 'D', 8, 0}, {"DATEDEL", 'D', 8, 0},
    };
    // CODE is built of region (2 digits), district (3), town (3) and village (3). So 60001001000
    // is town 001 of district 001, while 60001000001 is village 001 of the same district with no
    // town above it.
    const QList<QVector<QVariant>> city = {
        {QStringLiteral("60000000000"), QStringLiteral("Образцовая"), QStringLiteral("обл"), none, none, since, none,
         none},
        {QStringLiteral("60001000000"), QStringLiteral("Заречный"), QStringLiteral("р-н"), none, none, since, none,
         none},
        {QStringLiteral("60001001000"), QStringLiteral("Зареченск"), QStringLiteral("г"), QStringLiteral("999001"),
         none, since, none, none},
        {QStringLiteral("60001000001"), QStringLiteral("Верхние Луга"), QStringLiteral("д"),
         QStringLiteral("999002"), none, since, none, none},
        {QStringLiteral("60001000002"), QStringLiteral("Нижние Луга"), QStringLiteral("с"), none, none, since, none,
         none},
    };

    // Streets of the town and the villages (one without a postal index).
    const QVector<TDbfFieldSpec> streetFields = {
        {"CODE", 'C', 15, 0},       {"NAME", 'C', 40, 0},       {"SOCR", 'C', 10, 0},    {"INDEX", 'C', 6, 0},
        {"STREET_NPP", 'N', 9, 0},  {"CITY_IDM", 'C', 11, 0},   {"STREET_IDM", 'C', 4, 0}, {"DATEINS", 'D', 8, 0},
        {"DATEOPER", 'D', 8, 0},    {"DATEDEL", 'D', 8, 0},
    };
    // CODE is the 11-digit settlement code followed by four digits of the street: 600010010000002
    // is street 0002 of 60001001000. The street numbers restart in each settlement, while
    // STREET_NPP runs on through the table from 1 to 7.
    const QList<QVector<QVariant>> street = {
        {QStringLiteral("600010010000001"), QStringLiteral("Ленина"), QStringLiteral("ул"), QStringLiteral("999001"),
         1, none, none, since, none, none},
        {QStringLiteral("600010010000002"), QStringLiteral("Садовая"), QStringLiteral("ул"), QStringLiteral("999001"),
         2, none, none, since, none, none},
        {QStringLiteral("600010010000003"), QStringLiteral("Речной"), QStringLiteral("пер"), QStringLiteral("999001"),
         3, none, none, since, none, none},
        {QStringLiteral("600010010000004"), QStringLiteral("Школьная"), QStringLiteral("ул"), QStringLiteral("999001"),
         4, none, none, since, none, none},
        {QStringLiteral("600010000010001"), QStringLiteral("Центральная"), QStringLiteral("ул"),
         QStringLiteral("999002"), 5, none, none, since, none, none},
        {QStringLiteral("600010000010002"), QStringLiteral("Луговая"), QStringLiteral("ул"), QStringLiteral("999002"),
         6, none, none, since, none, none},
        {QStringLiteral("600010000020001"), QStringLiteral("Полевая"), QStringLiteral("ул"), none, 7, none, none,
         since, none, none},
    };

    const QString lpuPath = QDir(dirs).filePath(QStringLiteral("LPU.DBF"));
    const QString cityPath = QDir(dirs).filePath(QStringLiteral("CITY.DBF"));
    const QString streetPath = QDir(dirs).filePath(QStringLiteral("STREET.DBF"));
    // The tables are written from left to right, and the first failure keeps the later ones from
    // being started.
    if (!writeTable(lpuPath, lpuFields, lpu) || !writeTable(cityPath, cityFields, city) ||
        !writeTable(streetPath, streetFields, street))
        return 1;
    if (!writeZip(QDir(out).filePath(QStringLiteral("dirs.zip")), {lpuPath, cityPath, streetPath}))
        return 1;
    std::printf("%s\n%s\n", qPrintable(dirs), qPrintable(QDir(out).filePath(QStringLiteral("dirs.zip"))));
    return 0;
}
