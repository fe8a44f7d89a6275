#include "DirectoryLoadUnit.h"

#include "ArchiveUnit.h"
#include "ClassConnectionApolloUnit.h"
#include "ClassConnectionIBUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbQueryUnit.h"
#include "DialogServiceUnit.h"
#include "ProgressLogUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

const QString kLpu = QStringLiteral("LPU.DBF");
const QString kCity = QStringLiteral("CITY.DBF");
const QString kStreet = QStringLiteral("STREET.DBF");
const QString kLoadError = QStringLiteral("Ошибка при загрузке данных: ");
const QString kProgressLine = QStringLiteral("Обработано записей: ");
const int kMaxRejections = 20;

QVector<TDirectoryDescription> makeDescriptions()
{
    QVector<TDirectoryDescription> d;
    d.append({kLpu, QStringLiteral("lpu"),
              QStringLiteral("insert into lpu (npp,nppprev,nppprev2,name,fomc,okato,ogrn,master,nor_pay,adress,phone,"
                             "nameshort) values (:npp,:nppprev,:nppprev2,:name,:fomc,:okato,:ogrn,:master,:nor_pay,"
                             ":adress,:phone,:nameshort)"),
              {{"npp", "npp", 'N', false},
               {"nppprev", "nppprev", 'N', false},
               {"name", "name", 'S', false},
               {"fomc", "fomc", 'L', false},
               {"okato", "okato", 'S', true},
               {"ogrn", "ogrn", 'S', true},
               {"master", "master", 'L', false},
               {"nor_pay", "nor_pay", 'N', false},
               {"adress", "adress", 'S', true},
               {"phone", "phone", 'S', true},
               {"nameshort", "nameshort", 'S', true}},
              false});
    d.append({kCity, QStringLiteral("city"),
              QStringLiteral("insert into city (city_id,name,sokr,indx,okato,dateins,dateoper,datedel) values "
                             "(:city_id,:name,:sokr,:indx,:okato,:dateins,:dateoper,:datedel)"),
              {{"code", "city_id", 'S', false},
               {"name", "name", 'S', false},
               {"socr", "sokr", 'S', false},
               {"index", "indx", 'S', true},
               {"okato", "okato", 'S', true},
               {"dateins", "dateins", 'D', true},
               {"dateoper", "dateoper", 'D', true},
               {"datedel", "datedel", 'D', true}},
              true});
    d.append({kStreet, QStringLiteral("street"),
              QStringLiteral("insert into street (city_id,street_id,name,sokr,indx,street_npp,city_idm,street_idm,"
                             "dateins,dateoper,datedel) values (:city_id,:street_id,:name,:sokr,:indx,:street_npp,"
                             ":city_idm,:street_idm,:dateins,:dateoper,:datedel)"),
              {{"code", "city_id", 'S', false},
               {"name", "name", 'S', false},
               {"socr", "sokr", 'S', false},
               {"index", "indx", 'S', true},
               {"street_npp", "street_npp", 'N', false},
               {"city_idm", "city_idm", 'S', true},
               {"street_idm", "street_idm", 'S', true},
               {"dateins", "dateins", 'D', true},
               {"dateoper", "dateoper", 'D', true},
               {"datedel", "datedel", 'D', true}},
              true});
    return d;
}

QString valueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

// The value as text is empty (decided without formatting it).
bool isBlank(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return static_cast<const QString*>(v.constData())->isEmpty();
    return false;
}

// The general rule for one source field.
QVariant fieldParam(const QVariant& value, char type, bool optional)
{
    if (isBlank(value)) {
        if (optional)
            return QVariant();
        if (type != 'S')
            return QVariant(0);
        return value;
    }
    if (type == 'L') {
        // A logical field of the file reads "true"/"false" as text.
        QChar first;
        if (value.typeId() == QMetaType::Bool) {
            first = value.toBool() ? QLatin1Char('T') : QLatin1Char('F');
        } else {
            const QString text = value.toString().trimmed();
            first = text.isEmpty() ? QChar() : text.at(0).toUpper();
        }
        if (first == QLatin1Char('F'))
            return QVariant(0);
        if (first == QLatin1Char('T'))
            return QVariant(1);
        return QVariant();
    }
    // The date columns are timestamps: a date goes in as its midnight (a
    // value the statement takes as it is, without conversion).
    if (type == 'D' && value.typeId() == QMetaType::QDate)
        return QVariant(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    return value;
}

// The territory code of an institution: its parent's code, with the
// territories 29-34 and 38 reported under 27.
int nppPrev2From(const QVariant& nppPrev)
{
    bool ok = false;
    int v = valueText(nppPrev).trimmed().toInt(&ok);
    if (!ok) {
        const double d = valueText(nppPrev).trimmed().toDouble(&ok);
        v = ok ? int(d) : 0;
    }
    if ((v >= 29 && v <= 34) || v == 38)
        return 27;
    return v;
}

bool isTwoDigitRegion(const QString& region)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{2}$"));
    return re.match(region).hasMatch();
}

} // namespace

const QString TDirectoryLoad::NoHomeRegionText =
    QStringLiteral("Не задан код региона адресов (параметр HomeRegion в файле ZantrelSet.ini): населённые пункты и "
                   "улицы не загружены. Укажите двузначный код региона в разделе LOCAL и повторите загрузку.");

TDirectoryLoad::TDirectoryLoad(TFbDatabase* database, IProgressLog* log) : FDatabase(database), FLog(log)
{
    SetVersion(QStringLiteral("TDirectoryLoad"), QStringLiteral("1.0.0.1"), true, QString(),
               QStringLiteral("12.02.2014"));
    if (!FLog) {
        FOwnLog = new TMemoryProgressLog();
        FLog = FOwnLog;
    }
}

TDirectoryLoad::~TDirectoryLoad()
{
    delete FOwnLog;
}

const QVector<TDirectoryDescription>& TDirectoryLoad::Descriptions()
{
    static const QVector<TDirectoryDescription> d = makeDescriptions();
    return d;
}

const TDirectoryDescription* TDirectoryLoad::FindDescription(const QString& fileName)
{
    const QString name = fileName.trimmed().toUpper();
    for (const TDirectoryDescription& d : Descriptions())
        if (d.FileName == name)
            return &d;
    return nullptr;
}

bool TDirectoryLoad::LoadDirectoryFile(const QString& path, QString& result, QString& error)
{
    result.clear();
    error.clear();
    Counts = TDirectoryLoadCounts();
    Rejections.clear();

    const TDirectoryDescription* desc = FindDescription(QFileInfo(path).fileName());
    if (!desc) {
        error = QStringLiteral("Не найдено соответствия по имени!!!");
        return false;
    }
    const bool isLpu = desc->FileName == kLpu;
    const bool isStreet = desc->FileName == kStreet;

    // The file.
    TDbfTable component;
    std::unique_ptr<TClassConnectionBase> dbfBase(TClassConnectionBase::CreateFor(&component));
    auto* dbf = dynamic_cast<TClassConnectionApollo*>(dbfBase.get());
    if (!dbf) {
        error = kLoadError + TClassConnectionBase::LastFactoryError();
        return false;
    }
    dbf->SetDatabaseName(path);
    dbf->Execute(QStringLiteral("OEM=TRUE"));
    dbf->SetConnected(true);
    if (!dbf->IsConnected()) {
        error = kLoadError + dbf->Errors().JoinMessages(QStringLiteral("\r\n"));
        return false;
    }
    TDbfTable* table = dbf->Table();
    const int count = int(dbf->RecordCount(true));
    Counts.Records = count;
    FLog->InitProgress(count, 0);
    if (count == 0) {
        error = QStringLiteral("Нет записей в файле!!!");
        return false;
    }

    // Every source field must be there.
    QVector<int> columns;
    for (const TDirectorySource& s : desc->Fields) {
        const int i = table->FieldIndex(s.Field);
        if (i < 0) {
            error = QStringLiteral("Структура файла некорректна");
            return false;
        }
        columns.append(i);
    }
    const int nppPrev2Column = isLpu ? table->FieldIndex(QStringLiteral("nppprev2")) : -1;

    // Settlements and streets are kept for the home region only; without a
    // valid region every record would be skipped and the table emptied.
    QString region;
    if (desc->Addresses) {
        TClassMainSettings* settings = TClassMainSettings::Instance();
        region = settings ? settings->HomeRegion() : QString();
        if (!isTwoDigitRegion(region)) {
            error = NoHomeRegionText;
            return false;
        }
    }
    int codeColumn = -1, socrColumn = -1;
    for (int f = 0; f < desc->Fields.size(); ++f) {
        if (desc->Fields[f].Field == QStringLiteral("code"))
            codeColumn = columns[f];
        if (desc->Fields[f].Field == QStringLiteral("socr"))
            socrColumn = columns[f];
    }

    if (!FDatabase) {
        error = kLoadError + QStringLiteral("База данных не задана.");
        return false;
    }
    std::unique_ptr<TClassConnectionBase> db(TClassConnectionBase::CreateFor(FDatabase));
    if (!db) {
        error = kLoadError + TClassConnectionBase::LastFactoryError();
        return false;
    }
    // Work other objects left in the shared transaction is theirs: commit it
    // now, so that a failed load rolls back only its own changes.
    db->Commit();

    bool progressLineShown = false;
    auto fail = [&](const QString& why) {
        db->Rollback();
        if (progressLineShown)
            FLog->DeleteLine(-1);
        error = kLoadError + why;
        Counts.Inserted = 0;
        return false;
    };

    // Old rows and new ones in one transaction.
    FLog->AddLine(QStringLiteral("Очистка старых данных..."));
    if (!db->Execute(QStringLiteral("delete from ") + desc->Table))
        return fail(db->Errors().JoinMessages(QStringLiteral("\r\n")));
    FLog->ReplaceLine(QStringLiteral("Очистка старых данных...OK"));

    // The insert is prepared once and runs in the shared transaction; every
    // record binds all its parameters anew, by position.
    TFbQuery insert(FDatabase);
    insert.SetSQL(desc->InsertSQL);
    // A statement the database refuses is not a fault of the records.
    if (!insert.Prepare())
        return fail(insert.LastError());
    // Per source field: the parameter it feeds (positions looked up once).
    enum TRole { rPlain, rStreetCode, rStreetIndex };
    struct TSlot {
        int Param;
        char Type;
        bool Optional;
        TRole Role;
        int Column;
    };
    QVector<TSlot> feeds;
    for (int f = 0; f < desc->Fields.size(); ++f) {
        const TDirectorySource& s = desc->Fields[f];
        TRole role = rPlain;
        if (isStreet && s.Field == QStringLiteral("code"))
            role = rStreetCode;
        else if (isStreet && s.Field == QStringLiteral("index"))
            role = rStreetIndex;
        feeds.append({insert.ParamIndex(s.Param), s.Type, s.Optional, role, columns[f]});
    }
    const int cityIdParam = insert.ParamIndex(QStringLiteral("city_id"));
    const int streetIdParam = insert.ParamIndex(QStringLiteral("street_id"));
    const int nppPrev2Param = insert.ParamIndex(QStringLiteral("nppprev2"));
    const QString noIndex = QStringLiteral("000000");
    const QString houseKind = QStringLiteral("ДОМ");
    QElapsedTimer clock;
    clock.start();
    qint64 lastShown = 0;
    int pendingSteps = 0;
    QVector<QVariant> row;
    bool deleted = false;
    for (int rec = 0; rec < count; ++rec) {
        if (!table->ReadRecord(rec, row, &deleted))
            return fail(table->LastError());
        ++pendingSteps;
        if ((rec & 63) == 0 || rec + 1 == count) {
            const qint64 now = clock.elapsed();
            if (now - lastShown >= ProgressIntervalMs) {
                lastShown = now;
                const QString line = kProgressLine + QString::number(rec + 1) + QStringLiteral(" из ") +
                                     QString::number(count);
                if (progressLineShown)
                    FLog->ReplaceLine(line);
                else
                    FLog->AddLine(line);
                progressLineShown = true;
                FLog->IncProgress(pendingSteps);
                pendingSteps = 0;
                FLog->ProcessEvents();
            }
        }
        if (deleted) {
            ++Counts.Skipped;
            ++Counts.Deleted;
            continue;
        }
        QString code;
        if (desc->Addresses) {
            code = valueText(row[codeColumn]).trimmed();
            if (QStringView(code).left(2) != region) {
                ++Counts.Skipped;
                continue;
            }
            const QString socr = isStreet ? valueText(row[socrColumn]) : QString();
            if (isStreet && QStringView(socr).trimmed().compare(houseKind, Qt::CaseInsensitive) == 0) {
                ++Counts.Skipped;
                continue;
            }
        }
        for (const TSlot& s : feeds) {
            const QVariant& v = row[s.Column];
            switch (s.Role) {
            case rStreetCode:
                insert.SetParam(cityIdParam, code.left(11));
                insert.SetParam(streetIdParam, code.mid(11, 4));
                break;
            case rStreetIndex:
                if (isBlank(v) || valueText(v).trimmed().isEmpty()) {
                    insert.SetParam(s.Param, noIndex);
                    break;
                }
                Q_FALLTHROUGH();
            case rPlain:
                insert.SetParam(s.Param, fieldParam(v, s.Type, s.Optional));
                break;
            }
        }
        if (isLpu) {
            // A file of the newer layout gives the territory code itself.
            if (nppPrev2Column >= 0)
                insert.SetParam(nppPrev2Param, fieldParam(row[nppPrev2Column], 'N', true));
            else
                insert.SetParam(nppPrev2Param, nppPrev2From(row[columns[1]]));
        }
        if (insert.ExecQuery()) {
            ++Counts.Inserted;
        } else {
            ++Counts.Rejected;
            if (Rejections.size() < kMaxRejections)
                Rejections.append(QStringLiteral("Запись %1: ").arg(rec + 1) + insert.LastError());
        }
    }
    if (pendingSteps > 0)
        FLog->IncProgress(pendingSteps);

    insert.Close();
    if (!db->Commit())
        return fail(db->Errors().JoinMessages(QStringLiteral("\r\n")));
    if (progressLineShown)
        FLog->DeleteLine(-1);

    if (Counts.Rejected > 0)
        result = QStringLiteral("Загружено успешно - ") + QString::number(count - Counts.Rejected) +
                 QStringLiteral(". Отбраковано - ") + QString::number(Counts.Rejected);
    else
        result = QStringLiteral("Загружено успешно - ") + QString::number(count) + QStringLiteral(".");
    for (const QString& r : Rejections)
        Warnings().Add(r);
    return true;
}

bool TDirectoryLoad::LoadFile(const QString& file, QStringList& lines)
{
    lines.clear();
    FProgressShown = false;
    ErrorList()->Clear();
    const QFileInfo fi(file);
    const QString ext = fi.suffix().toUpper();
    const bool archive = ext == QStringLiteral("ZIP") || ext == QStringLiteral("RAR");
    const QString upperName = fi.fileName().trimmed().toUpper();
    if (!archive && !FindDescription(upperName)) {
        TClassCFDialog::ShowError(QStringLiteral("\r\nНеизвестное имя файла!!!"));
        lines.append(QStringLiteral("Неизвестное имя файла!!!"));
        return false;
    }
    if (!fi.isFile()) {
        const QString text = QStringLiteral("Файл не найден: ") + QDir::toNativeSeparators(fi.absoluteFilePath());
        TClassCFDialog::ShowError(QStringLiteral("\r\n") + text);
        lines.append(text);
        return false;
    }
    TClassMainSettings* settings = TClassMainSettings::Instance();
    if (!settings) {
        lines.append(QStringLiteral("Не созданы настройки программы."));
        return false;
    }
    if (!settings->PrepareTempFolder(QStringLiteral("Загрузка справочников"))) {
        lines.append(settings->Errors().JoinMessages(QStringLiteral("\r\n")));
        return false;
    }
    const QString temp = settings->TempFolder();

    FLog->ShowProgress(7);
    FProgressShown = true;
    auto stop = [&](const QString& text) {
        FLog->AddLine(text, 10, fsNormal, clRed);
        lines.append(text);
        return false;
    };

    if (archive) {
        FLog->AddLine(QStringLiteral("Распаковка архива..."));
        if (!settings->Check7z(QStringLiteral("nomessage")))
            return stop(settings->Errors().JoinMessages(QStringLiteral("\r\n")));
        QString why;
        if (!TArchive::ExtractFlat(file, temp, why))
            return stop(why);
        FLog->ReplaceLine(QStringLiteral("Распаковка архива...OK"));
    } else {
        FLog->AddLine(QStringLiteral("Копирование во временную папку..."));
        if (!QFile::copy(file, QDir(temp).filePath(upperName)))
            return stop(QStringLiteral("Не удалось скопировать файл во временную папку: ") +
                        QDir::toNativeSeparators(file));
        FLog->ReplaceLine(QStringLiteral("Копирование во временную папку...ОК"));
    }

    // The directories found, in their order, whatever the case of the names.
    const QStringList present = QDir(temp).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList found;
    for (const TDirectoryDescription& d : Descriptions())
        for (const QString& name : present)
            if (name.toUpper() == d.FileName) {
                found.append(name);
                break;
            }
    if (found.isEmpty())
        return stop(QStringLiteral("Не обнаружено известных справочников для загрузки"));
    FLog->AddLine(QStringLiteral("Обнаружено справочников для загрузки: ") + QString::number(found.size()));

    bool allOk = true;
    for (const QString& name : found) {
        const QString upper = name.toUpper();
        FLog->AddLine(QStringLiteral("Загружается файл - ") + upper + QStringLiteral("."));
        QString result, error;
        if (LoadDirectoryFile(QDir(temp).filePath(name), result, error)) {
            const QString line = QStringLiteral("Файл ") + upper + QStringLiteral(": ") + result;
            FLog->AddLine(line, 8, fsNormal, clNavy);
            lines.append(line);
        } else {
            allOk = false;
            const QString line = QStringLiteral("Файл ") + upper + QStringLiteral(": ") + error;
            FLog->AddLine(line, 10, fsNormal, clRed);
            lines.append(line);
        }
    }
    return allOk;
}

bool LoadDirectories(TFbDatabase* database, const QString& file, IProgressLog* log, QString& result)
{
    TDirectoryLoad load(database, log);
    QStringList lines;
    const bool ok = load.LoadFile(file, lines);
    result = lines.join(QStringLiteral("\r\n"));
    if (load.ProgressShown()) {
        if (log)
            log->ResultMode(true);
        if (TClassMainSettings* settings = TClassMainSettings::Instance())
            settings->ClearTempFolder(false);
    }
    return ok;
}

void NServiceLoadClick(TFbDatabase* database, IProgressLog* log)
{
    const QString file = TClassCFDialog::AskOpenFile(QString(), QDir::homePath(),
                                                     QStringLiteral("Архивы и DBF|*.zip;*.rar;*.dbf"));
    if (file.isEmpty())
        return;
    TDirectoryLoad load(database, log);
    QStringList lines;
    load.LoadFile(file, lines);
    if (!load.ProgressShown())
        return;
    if (log) {
        log->ResultMode(true);
        log->ShowInfo(true, true);
    }
    if (TClassMainSettings* settings = TClassMainSettings::Instance())
        settings->ClearTempFolder(false);
}
