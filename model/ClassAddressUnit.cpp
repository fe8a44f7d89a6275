#include "ClassAddressUnit.h"

#include "ClassMainSettingsUnit.h"

#include <QSet>
#include <limits>

namespace {
const QString kZeros15 = QStringLiteral("000000000000000");

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The capital Cyrillic letters А..Я (Windows-1251 192-223); Ё is not one of them.
bool isLetter(QChar c)
{
    return c >= QChar(0x0410) && c <= QChar(0x042F);
}

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return true;
}

bool digitsOfWidth(const QString& s, int width)
{
    return s.size() == width && allDigits(s);
}

QString keepDigits(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (isDigit(c))
            r += c;
    return r;
}

// A text of digits only read as a number.
bool readNumber(const QString& s, qlonglong& n)
{
    n = 0;
    if (!allDigits(s))
        return false;
    bool ok = false;
    n = s.toLongLong(&ok);
    return ok;
}

// The first and the second blank-separated word.
void splitEntry(const QString& entry, QString& number, QString& index)
{
    const int sp = entry.indexOf(QLatin1Char(' '));
    if (sp < 0) {
        number = entry;
        index.clear();
        return;
    }
    number = entry.left(sp);
    index = entry.mid(sp + 1).section(QLatin1Char(' '), 0, 0);
}
} // namespace

TClassAddress::TClassAddress() : FDirectory(nullptr), FOwnDirectory(new TClassAddressDir)
{
    SetVersion(QStringLiteral("TClassAddress"), QStringLiteral("1.0.1.12"), true, QString(),
               QStringLiteral("14.08.2009\\06.09.2019"));
    FDirectory = FOwnDirectory;
    if (TClassMainSettings* s = TClassMainSettings::Instance()) {
        const QString region = s->HomeRegion();
        if (digitsOfWidth(region, 2))
            FDefaultCode = region + QStringLiteral("0000000000000");
    }
}

TClassAddress::~TClassAddress()
{
    delete FOwnDirectory;
}

void TClassAddress::SetConnection(TComponent* component)
{
    TClassBaseDB::SetConnection(component);
    FOwnDirectory->SetConnection(component);
}

void TClassAddress::SetDirectory(TClassAddressDir* directory)
{
    FDirectory = directory ? directory : FOwnDirectory;
}

void TClassAddress::ClearTexts()
{
    FCode.clear();
    FCityId.clear();
    FRegionPart.clear();
    FDistrictPart.clear();
    FCityPart.clear();
    FSettlementPart.clear();
    FStreetPart.clear();
    FLevelPattern.clear();
    FPostIndex.clear();
    FHouse.clear();
    FHouseIndex.clear();
    FRoom.clear();
    FRoomIndex.clear();
    FHouseList.clear();
}

void TClassAddress::Clear()
{
    TClassBaseDB::Clear();
    ClearTexts();
}

void TClassAddress::Assign(const TClassBaseOne* source)
{
    TClassBaseDB::Assign(source);
    auto* s = dynamic_cast<const TClassAddress*>(source);
    if (!s)
        return;
    FCode = s->FCode;
    FCityId = s->FCityId;
    FRegionPart = s->FRegionPart;
    FDistrictPart = s->FDistrictPart;
    FCityPart = s->FCityPart;
    FSettlementPart = s->FSettlementPart;
    FStreetPart = s->FStreetPart;
    FLevelPattern = s->FLevelPattern;
    FPostIndex = s->FPostIndex;
    FHouse = s->FHouse;
    FHouseIndex = s->FHouseIndex;
    FRoom = s->FRoom;
    FRoomIndex = s->FRoomIndex;
    FHouseList = s->FHouseList;
    FDefaultCode = s->FDefaultCode;
    FNormalizeInput = s->FNormalizeInput;
    FRequireLocality = s->FRequireLocality;
    FUseStreet = s->FUseStreet;
    FUseHouseList = s->FUseHouseList;
    FUseHouse = s->FUseHouse;
    FUseRoom = s->FUseRoom;
    FUsePostIndex = s->FUsePostIndex;
    FAllowRegionOnly = s->FAllowRegionOnly;
    FAllowDistrictLevel = s->FAllowDistrictLevel;
    FAllowCityLevel = s->FAllowCityLevel;
    if (s->GetConnection() != GetConnection())
        SetConnection(s->GetConnection());
}

// ---------------------------------------------------------------------------
// Code and parts

void TClassAddress::SetCode(const QString& text)
{
    const QString code = FNormalizeInput ? keepDigits(text) : text;
    if (!digitsOfWidth(code, 15)) {
        Clear();
        return;
    }
    FCode = code;
    FCityId = code.left(11);
    FRegionPart = code.mid(0, 2);
    FDistrictPart = code.mid(2, 3);
    FCityPart = code.mid(5, 3);
    FSettlementPart = code.mid(8, 3);
    FStreetPart = code.mid(11, 4);
    FLevelPattern.clear();
    FLevelPattern += FRegionPart != QLatin1String("00") ? QLatin1Char('1') : QLatin1Char('0');
    FLevelPattern += FDistrictPart != QLatin1String("000") ? QLatin1Char('1') : QLatin1Char('0');
    FLevelPattern += FCityPart != QLatin1String("000") ? QLatin1Char('1') : QLatin1Char('0');
    FLevelPattern += FSettlementPart != QLatin1String("000") ? QLatin1Char('1') : QLatin1Char('0');
    FLevelPattern += FStreetPart != QLatin1String("0000") ? QLatin1Char('1') : QLatin1Char('0');
}

void TClassAddress::SetPart(const QString& text, int position, int width)
{
    const QString digits = keepDigits(text);
    if (digits.size() != width) {
        SetCode(QString());
        return;
    }
    QString code = FCode.isEmpty() ? kZeros15 : FCode;
    code.replace(position, width, digits);
    SetCode(code);
}

void TClassAddress::SetRegionPart(const QString& text)
{
    SetPart(text, 0, 2);
}

void TClassAddress::SetDistrictPart(const QString& text)
{
    SetPart(text, 2, 3);
}

void TClassAddress::SetCityPart(const QString& text)
{
    SetPart(text, 5, 3);
}

void TClassAddress::SetSettlementPart(const QString& text)
{
    SetPart(text, 8, 3);
}

void TClassAddress::SetStreetPart(const QString& text)
{
    SetPart(text, 11, 4);
}

bool TClassAddress::IsEmptyCode() const
{
    return FCode.isEmpty() || FCode == kZeros15;
}

bool TClassAddress::IsFederalCity(const QString& code)
{
    static const QStringList federal{QStringLiteral("77000000000"), QStringLiteral("78000000000"),
                                     QStringLiteral("92000000000"), QStringLiteral("99000000000")};
    return code.size() >= 11 && federal.contains(code.left(11));
}

// ---------------------------------------------------------------------------
// House, room, postal index

void TClassAddress::SetPostIndex(const QString& text)
{
    FPostIndex = text;
    if (FNormalizeInput && !digitsOfWidth(FPostIndex, 6))
        FPostIndex.clear();
}

void TClassAddress::SetHouse(const QString& text)
{
    if (!FUseHouse) {
        FHouse.clear();
        return;
    }
    if (!FNormalizeInput) {
        FHouse = text;
        return;
    }
    const QString digits = keepDigits(text);
    qlonglong n = 0;
    if (!readNumber(digits, n)) {
        FHouse.clear();
        FHouseIndex.clear();
        return;
    }
    FHouse = digits;
}

void TClassAddress::SetHouseIndex(const QString& text)
{
    if (!FUseHouse) {
        FHouseIndex.clear();
        return;
    }
    FHouseIndex = FNormalizeInput ? NormalizeHouseIndex(text) : text;
}

void TClassAddress::SetRoom(const QString& text)
{
    if (!FUseRoom) {
        FRoom.clear();
        return;
    }
    if (!FNormalizeInput) {
        FRoom = text;
        return;
    }
    const QString digits = keepDigits(text);
    qlonglong n = 0;
    if (!readNumber(digits, n)) {
        FRoom.clear();
        FRoomIndex.clear();
        return;
    }
    FRoom = digits;
}

void TClassAddress::SetRoomIndex(const QString& text)
{
    if (!FUseRoom) {
        FRoomIndex.clear();
        return;
    }
    if (!FNormalizeInput) {
        FRoomIndex = text;
        return;
    }
    FRoomIndex.clear();
    for (QChar c : text.toUpper())
        if (isDigit(c) || isLetter(c)) {
            FRoomIndex = c;
            break;
        }
}

// ---------------------------------------------------------------------------
// Switches

void TClassAddress::SetUseStreet(bool value)
{
    FUseStreet = value;
    if (!value)
        SetUseHouse(false);
}

void TClassAddress::SetUseHouseList(bool value)
{
    FUseHouseList = value;
    if (value)
        SetUseHouse(false);
}

void TClassAddress::SetUseHouse(bool value)
{
    FUseHouse = value;
    if (!value)
        FUseRoom = false;
}

void TClassAddress::SetUseRoom(bool value)
{
    FUseRoom = value;
    if (value)
        FUseHouse = true;
}

// ---------------------------------------------------------------------------
// Pure functions

QString TClassAddress::NormalizeHouseIndex(const QString& text)
{
    QString t;
    for (QChar c : text.toUpper())
        if (isDigit(c) || isLetter(c))
            t += c;
    if (t.isEmpty() || t.size() > 3)
        return QString();
    if (t.size() == 1)
        return t;
    QString shape;
    QString digits;
    QString letters;
    for (QChar c : t) {
        if (isLetter(c)) {
            shape += QLatin1Char('1');
            letters += c;
        } else {
            shape += QLatin1Char('0');
            digits += c;
        }
    }
    if (shape == QLatin1String("101") || shape == QLatin1String("010") || shape == QLatin1String("110") ||
        shape == QLatin1String("011"))
        return QString();
    if (digits.isEmpty())
        return letters;
    const qlonglong n = digits.toLongLong();
    if (n == 0)
        return QString();
    const QString number = QString::number(n);
    if (!letters.isEmpty() && number.size() > 1)
        return QString();
    return shape.at(0) == QLatin1Char('1') ? letters + number : number + letters;
}

// «Ч(12-16)» (even houses) and «Н(15-29)» (odd houses), blanks anywhere:
// the kind letter and the two ends; false when the text is not of that shape.
static bool splitParityRange(const QString& text, QChar& kind, QString& first, QString& last)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    if (t.size() < 6 || (t.at(0) != QChar(0x0427) && t.at(0) != QChar(0x041D)) || t.at(1) != QLatin1Char('(') ||
        !t.endsWith(QLatin1Char(')')))
        return false;
    const QString inner = t.mid(2, t.size() - 3);
    if (inner.count(QLatin1Char('-')) != 1)
        return false;
    kind = t.at(0);
    first = inner.section(QLatin1Char('-'), 0, 0);
    last = inner.section(QLatin1Char('-'), 1, 1);
    return true;
}

bool TClassAddress::SplitRange(const QString& canonical, qlonglong& first, qlonglong& last, int& step)
{
    first = last = 0;
    step = 1;
    QChar kind;
    QString a;
    QString b;
    if (splitParityRange(canonical, kind, a, b)) {
        step = 2;
    } else {
        if (!canonical.contains(QLatin1Char('-')) || canonical.contains(QLatin1Char(' ')))
            return false;
        a = canonical.section(QLatin1Char('-'), 0, 0);
        b = canonical.section(QLatin1Char('-'), 1, 1);
    }
    return readNumber(a, first) && readNumber(b, last) && last >= first;
}

QString TClassAddress::ParseHouseEntry(const QString& text)
{
    QString t = text.simplified().toUpper();
    if (t.isEmpty())
        return QString();
    {
        // The classifier's parity ranges: both ends of the named parity, not 0,
        // the first not above the last.
        QChar kind;
        QString a;
        QString b;
        if (splitParityRange(t, kind, a, b)) {
            qlonglong first = 0;
            qlonglong last = 0;
            if (!readNumber(a, first) || !readNumber(b, last) || first == 0 || last < first)
                return QString();
            const int parity = kind == QChar(0x0427) ? 0 : 1;
            if (first % 2 != parity || last % 2 != parity)
                return QString();
            if (first == last)
                return QString::number(first);
            return QString(kind) + QLatin1Char('(') + QString::number(first) + QLatin1Char('-') +
                   QString::number(last) + QLatin1Char(')');
        }
    }
    t.replace(QStringLiteral(" -"), QStringLiteral("-"));
    t.replace(QStringLiteral("- "), QStringLiteral("-"));
    const QChar blank(QLatin1Char(' '));
    const QChar dash(QLatin1Char('-'));
    const bool hasBlank = t.contains(blank);
    const bool hasDash = t.contains(dash);
    if (hasBlank && hasDash)
        return QString();
    if (!hasDash && t.count(blank) > 1)
        return QString();
    if (t.count(dash) > 1 || t.startsWith(dash) || t.endsWith(dash))
        return QString();
    for (QChar c : t)
        if (c != blank && c != dash && !isDigit(c) && !isLetter(c))
            return QString();

    qlonglong first = 0;
    qlonglong last = 0;
    if (!hasDash && !hasBlank) {
        if (!readNumber(t, first))
            return QString();
        return QString::number(first);
    }
    if (hasBlank) {
        QString number;
        QString index;
        splitEntry(t, number, index);
        if (!readNumber(number, first))
            return QString();
        const QString normal = NormalizeHouseIndex(index);
        if (normal.isEmpty())
            return QString();
        if (first == 0)
            return QStringLiteral("0");
        return (QString::number(first) + blank + normal).trimmed();
    }
    if (!readNumber(t.section(dash, 0, 0), first) || !readNumber(t.section(dash, 1, 1), last) || last < first)
        return QString();
    if (first == 0 || last == 0)
        return QStringLiteral("0");
    if (first == last)
        return QString::number(first);
    return QString::number(first) + dash + QString::number(last);
}

int TClassAddress::SetHouseList(const QStringList& entries, bool useNormalised)
{
    FHouseList.clear();
    QSet<QString> present;
    auto add = [&](const QString& item) {
        if (present.contains(item))
            return;
        present.insert(item);
        FHouseList.append(item);
    };
    for (const QString& entry : entries) {
        const QString canonical = ParseHouseEntry(entry);
        if (canonical.isEmpty())
            continue;
        const QString item = useNormalised ? canonical : entry;
        if (!item.contains(QLatin1Char('-'))) {
            add(item);
            continue;
        }
        qlonglong first = 0;
        qlonglong last = 0;
        int step = 1;
        if (!SplitRange(item.simplified(), first, last, step))
            continue;
        // A range wider than the picker allows is refused as a whole: expanding
        // it would only fill memory with houses that cannot exist.
        if (last - first > MaxHouseRange)
            continue;
        for (qlonglong n = first; n <= last; n += step)
            add(QString::number(n));
    }
    return FHouseList.size();
}

// ---------------------------------------------------------------------------
// Validation

bool TClassAddress::CountRows(const QString& sql, const QStringList& names, const QStringList& values, qint64& count)
{
    count = 0;
    TClassConnectionBase* c = Connection();
    if (!c)
        return true;
    c->SetSQL(sql);
    for (int i = 0; i < names.size(); ++i)
        c->SetParamValue(values.at(i), names.at(i));
    if (!c->Execute()) {
        Errors().AddAll(c->Errors().Messages);
        c->Close();
        return false;
    }
    if (TDataSet* ds = c->DataSet()) {
        ds->First();
        if (!ds->IsEmpty() && ds->FieldCount() > 0)
            count = ds->CurrentValue(0).toLongLong();
    }
    c->Close();
    return true;
}

bool TClassAddress::Validate(bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    const int errors = Errors().Count();
    const int warnings = Warnings().Count();

    // 1. The code itself.
    if (!digitsOfWidth(FCode, 15)) {
        ErrorList()->AddCoded(QStringLiteral("C1"), QStringLiteral("Код адреса отсутствует или некорректен."));
        return false;
    }
    // 2-3. The directories.
    qint64 n = 0;
    if (!CountRows(QStringLiteral("select count(*) from city where city_id=:city_id"), {QStringLiteral("city_id")},
                   {FCityId}, n))
        return false;
    if (n == 0) {
        ErrorList()->AddCoded(QStringLiteral("C2"), QStringLiteral("Код НАСЕЛЕННОГО ПУНКТА не найден в справочнике."));
        return false;
    }
    const bool hasStreet = FStreetPart != QLatin1String("0000");
    if (hasStreet) {
        if (!CountRows(QStringLiteral("select count(*) from street where city_id=:city_id and street_id=:street_id"),
                       {QStringLiteral("city_id"), QStringLiteral("street_id")}, {FCityId, FStreetPart}, n))
            return false;
        if (n == 0) {
            ErrorList()->AddCoded(QStringLiteral("C3"), QStringLiteral("Код УЛИЦЫ не найден в справочнике."));
            return false;
        }
    }
    // 4. The locality rule.
    const bool federal = IsFederalCity(FCityId);
    const bool region = FRegionPart != QLatin1String("00");
    const bool district = FDistrictPart != QLatin1String("000");
    const bool city = FCityPart != QLatin1String("000");
    const bool settlement = FSettlementPart != QLatin1String("000");
    bool locality = true;
    if (!region)
        locality = false;
    else if (!district && !city && !settlement && !federal && !FAllowRegionOnly && !FRequireLocality)
        locality = false;
    else if (FRequireLocality) {
        if (!settlement && !hasStreet)
            locality = false;
        else if (!federal && !city && !settlement)
            locality = false;
        else if (federal && !hasStreet)
            locality = false;
    } else if (!settlement) {
        if (district && !city && !federal)
            locality = FAllowDistrictLevel;
        else if (city || federal)
            locality = FAllowCityLevel;
    }
    if (!locality) {
        ErrorList()->AddCoded(QStringLiteral("C4"), QStringLiteral("Некорректный населенный пункт."));
        return false;
    }
    // 5-6. A house needs a settlement or a street.
    const auto houseWithoutLocality = [&]() {
        ErrorList()->AddCoded(QStringLiteral("C13"), QStringLiteral("Некорректный н.п. + номер дома."));
        return false;
    };
    if (FUseHouse) {
        if (!CheckHouse(FHouse, FHouseIndex))
            return false;
        qlonglong house = 0;
        readNumber(FHouse, house);
        if (house >= 1 && !settlement && !hasStreet)
            return houseWithoutLocality();
    }
    if (FUseHouseList && !FHouseList.isEmpty()) {
        qlonglong house = 0;
        readNumber(FHouseList.first().section(QLatin1Char(' '), 0, 0), house);
        if (house > 0 && !settlement && !hasStreet)
            return houseWithoutLocality();
    }
    // 7. Room and postal index.
    if (FUseRoom && !CheckRoom(FRoom, FRoomIndex))
        return false;
    if (FUsePostIndex && !CheckPostIndex(FPostIndex))
        return false;
    // 8. A warning alone makes the result false too.
    return Errors().Count() == errors && Warnings().Count() == warnings;
}

bool TClassAddress::CheckHouse(const QString& house, const QString& index, bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    if (!allDigits(house)) {
        ErrorList()->AddCoded(QStringLiteral("C5"), QStringLiteral("Отсутствует\\некорректен номер дома."));
        return false;
    }
    qlonglong n = 0;
    if (!readNumber(house, n))
        n = std::numeric_limits<qlonglong>::max(); // too many digits for any number
    if (n >= 1000)
        ErrorList()->AddCoded(QStringLiteral("W1"), QStringLiteral("Номер дома больше 999."));
    if (n >= 2000) {
        ErrorList()->AddCoded(QStringLiteral("C11"), QStringLiteral("Номер дома больше 1999."));
        return false;
    }
    if (n == 0 && !index.trimmed().isEmpty()) {
        ErrorList()->AddCoded(QStringLiteral("C6"), QStringLiteral("Некорректен индекс дома."));
        return false;
    }
    if (index.isEmpty())
        return true;
    return CheckHouseIndex(index);
}

bool TClassAddress::CheckHouseIndex(const QString& index, bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    if (index.isEmpty())
        return true;
    if (index != NormalizeHouseIndex(index)) {
        ErrorList()->AddCoded(QStringLiteral("C6"), QStringLiteral("Некорректен индекс дома."));
        return false;
    }
    return true;
}

bool TClassAddress::CheckRoom(const QString& room, const QString& index, bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    bool ok = true;
    if (!room.isEmpty() && !allDigits(room)) {
        ErrorList()->AddCoded(QStringLiteral("C7"), QStringLiteral("Некорректен номер квартиры."));
        ok = false;
    }
    if (!index.isEmpty()) {
        const QString up = index.toUpper();
        bool good = up == index && up.size() == 1;
        for (QChar c : up)
            if (!isDigit(c) && !isLetter(c))
                good = false;
        if (!good) {
            ErrorList()->AddCoded(QStringLiteral("C8"), QStringLiteral("Некорректен индекс квартиры."));
            ok = false;
        }
        if (room.isEmpty()) {
            ErrorList()->AddCoded(QStringLiteral("C9"), QStringLiteral("Отсутствует номер квартиры."));
            ok = false;
        }
    }
    return ok;
}

bool TClassAddress::CheckPostIndex(const QString& index, bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    if (!digitsOfWidth(index, 6)) {
        ErrorList()->AddCoded(QStringLiteral("C10"), QStringLiteral("Отсутствует\\некорректен почтовый индекс."));
        return false;
    }
    return true;
}

bool TClassAddress::CheckHouseList(bool clearFirst)
{
    if (clearFirst)
        ErrorList()->Clear();
    if (FHouseList.isEmpty()) {
        ErrorList()->AddCoded(QStringLiteral("C12"), QStringLiteral("Пустой массив домов."));
        return false;
    }
    for (const QString& entry : FHouseList) {
        QString number;
        QString index;
        splitEntry(entry, number, index);
        if (!CheckHouse(number, index))
            return false;
        Warnings().RemoveDuplicates();
    }
    return true;
}

bool TClassAddress::CheckHouseRange(const QString& first, const QString& last)
{
    if (!CheckHouse(first, QString(), true))
        return false;
    if (!CheckHouse(last, QString()))
        return false;
    qlonglong a = 0;
    qlonglong b = 0;
    readNumber(first, a);
    readNumber(last, b);
    return b >= a && b - a <= MaxHouseRange;
}

// ---------------------------------------------------------------------------
// Text

QString TClassAddress::ComposeText(bool localityOnly)
{
    if (IsEmptyCode())
        return QString();
    QStringList parts;
    auto add = [&parts](const QString& part) {
        if (!part.isEmpty())
            parts << part;
    };
    add(FPostIndex);
    if (FRegionPart != QLatin1String("00"))
        add(FDirectory->Level(FCode, TClassAddressDir::lvRegion).NameSokr());
    if (FDistrictPart != QLatin1String("000"))
        add(FDirectory->Level(FCode, TClassAddressDir::lvDistrict).NameSokr());
    if (FCityPart != QLatin1String("000"))
        add(FDirectory->Level(FCode, TClassAddressDir::lvCity).NameSokr());
    if (FSettlementPart != QLatin1String("000"))
        add(FDirectory->Level(FCode, TClassAddressDir::lvSettlement).NameSokr());
    if (!localityOnly) {
        if (FStreetPart != QLatin1String("0000"))
            add(FDirectory->Street(FCityId, FStreetPart).NameSokr());
        if (FUseHouse && !FHouse.isEmpty())
            add(QStringLiteral("дом ") + FHouse +
                (FHouseIndex.isEmpty() ? QString() : QStringLiteral("/") + FHouseIndex));
        if (FUseRoom && !FRoom.isEmpty())
            add(QStringLiteral("кв ") + FRoom + (FRoomIndex.isEmpty() ? QString() : QStringLiteral("/") + FRoomIndex));
    }
    return parts.join(QStringLiteral(", "));
}
