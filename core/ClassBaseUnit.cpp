/*
 * Keeps the version data, texts and error list of the base object, and a program-wide registry of
 * version records. Constructing an object calls SetVersion, which both fills the object's own
 * fields and files the record in the registry.
 */
#include "ClassBaseUnit.h"

#include "DialogServiceUnit.h"

#include <QMap>
#include <QMutex>

namespace {
// A local static is built on first use, so registering works even from constructors of global
// objects that run before this file's own globals are set up.
QMap<QString, TVersionRecord>& registry()
{
    static QMap<QString, TVersionRecord> r;
    return r;
}
} // namespace

const QString TClassBaseOne::DecimalSeparator = QStringLiteral(".");
const QString TClassBaseOne::DateFormat = QStringLiteral("dd.mm.yyyy");
const QString TClassBaseOne::TimeFormat = QStringLiteral("hh:nn:ss");
const QString TClassBaseOne::DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss");

void TVersionRegistry::Register(const TVersionRecord& record)
{
    // Keyed by class name: a repeated registration replaces the record, and a nameless one is
    // dropped.
    if (!record.ClassName.isEmpty())
        registry().insert(record.ClassName, record);
}

bool TVersionRegistry::Find(const QString& className, TVersionRecord& record)
{
    auto it = registry().constFind(className);
    if (it == registry().constEnd())
        return false;
    record = *it;
    return true;
}

QList<TVersionRecord> TVersionRegistry::All()
{
    return registry().values();
}

TClassBaseOne::TClassBaseOne() : FErrorList(new TClassErrorList)
{
    SetVersion(QStringLiteral("TClassBaseOne"), QStringLiteral("1.0.0.18"), true, QString(),
               QStringLiteral("01.02.2011\\01.10.2014"));
}

TClassBaseOne::~TClassBaseOne()
{
    delete FErrorList;
}

void TClassBaseOne::SetVersion(const QString& className, const QString& version, bool override,
                               const QString& developer, const QString& date)
{
    // The registry receives the record whatever override says; the flag governs only the object's
    // own fields.
    TVersionRegistry::Register({className, version, date, developer});
    if (FClassName.isEmpty() || override)
        FClassName = className;
    if (FVersion.isEmpty() || override)
        FVersion = version;
    if (FDate.isEmpty() || override)
        FDate = date;
    if (FDeveloper.isEmpty() || override)
        FDeveloper = developer;
}

void TClassBaseOne::ShowClassError(const QString& text)
{
    TClassCFDialog::ShowError(QStringLiteral("\r\n") + text, QStringLiteral("Ошибка"));
}

void TClassBaseOne::Assign(const TClassBaseOne* source)
{
    // Clear is virtual, so a derived object's own version of it runs here.
    if (!source) {
        Clear();
        return;
    }
    FErrorList->Assign(*source->FErrorList);
}

bool TClassBaseOne::SetNormalizeInput(bool value)
{
    FNormalizeInput = value;
    return value;
}

void TClassBaseOne::Clear()
{
    Texts.clear();
    FErrorList->Clear();
}
