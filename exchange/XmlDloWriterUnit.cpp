#include "XmlDloWriterUnit.h"

#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "ProgressLogUnit.h"
#include "SecHashUnit.h"
#include "XsdCheckUnit.h"

#include <QRegularExpression>

#include <cmath>

namespace {
const QString Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

struct TProtocolRow {
    const char* Name;
    const char* FormatGuid;
    const char* XsdFile;
};

const TProtocolRow Protocols[] = {
    {"POLYCLINIC_REESTR", "{D619D0D5-7430-4840-9E35-C15BC1EF0E3D}", "krovex_receptlpu.xsd"},
    {"DECLAR_UNION", "{21D02CE5-B2FA-4978-9ADB-08D1100020DA}", "krovex_decuni.xsd"},
    {"DECLAR_REESTR", "{E692A1CD-2FB5-439B-89A2-1281AEC00447}", "krovex_declar.xsd"},
    {"SECTORS_REESTR", "{55183CB8-6582-498C-925A-A6162F89048A}", "krovex_sectors.xsd"},
    {"RLPENS_REESTR", "{0BC0B6C4-B33A-4D20-9C57-EE0691DB5428}", "krovex_rlpens.xsd"},
    {"APPL_REESTR", "{E906EC3A-8760-4017-AEF0-7A170C90C208}", "krovex_appl.xsd"},
};

const TProtocolRow* findProtocol(const QString& name)
{
    for (const TProtocolRow& r : Protocols)
        if (name == QLatin1String(r.Name))
            return &r;
    return nullptr;
}

bool isEndDateName(const QString& name)
{
    static const QStringList names = {QStringLiteral("DATE_E"),   QStringLiteral("DATE_EP"),
                                      QStringLiteral("DATE_EL"),  QStringLiteral("DE_EDV"),
                                      QStringLiteral("DATE_RSE"), QStringLiteral("DATE_ETN"),
                                      QStringLiteral("DATE_END")};
    return names.contains(name);   // with case
}

bool isNumericType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftLargeint || t == ftFloat || t == ftBCD;
}

bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftDateTime;
}

QString numberText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        // Shortest text that reads back as the same number, never in exponent form.
        if (d == std::trunc(d) && std::fabs(d) < 1e18)
            return QString::number(static_cast<qint64>(d));
        QString s = QString::number(d, 'g', 15);
        if (s.contains(QLatin1Char('e'))) {
            s = QString::number(d, 'f', 15);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    default:
        return v.toString();
    }
}

QString plainText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double: return numberText(v);
    default: return v.toString();
    }
}
} // namespace

// ---- header and formats ----

void InitHeader(TXmlDloHeader& header, bool defaults)
{
    header = TXmlDloHeader();
    if (defaults) {
        header.chsm = PackageChecksumPlaceholder();
        header.VER = QStringLiteral("3.0");
        header.CREATE_TIME = QDateTime::currentDateTime();
    }
}

QString FormatPackageDateTime(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString FormatPackageDate(const QDate& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

bool ParsePackageDateTime(const QString& text, QDateTime& value, QString* error)
{
    QString s = text;
    const int t = s.indexOf(QLatin1Char('T'));
    if (t >= 0)
        s[t] = QLatin1Char(' ');
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(s);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime tm(0, 0);
        bool timeOk = true;
        if (!m.captured(4).isEmpty()) {
            QString ms = m.captured(7);
            while (!ms.isEmpty() && ms.size() < 3)
                ms += QLatin1Char('0');
            tm = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
            timeOk = tm.isValid();
        }
        if (d.isValid() && timeOk) {
            value = QDateTime(d, tm);
            return true;
        }
    }
    value = QDateTime();
    if (error)
        *error = QStringLiteral("\"%1\" - неверное значение даты и времени (ожидается ГГГГ-ММ-ДДTЧЧ:ММ:СС).").arg(text);
    return false;
}

bool ParsePackageDate(const QString& text, QDate& value, QString* error)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid()) {
            value = d;
            return true;
        }
    }
    value = QDate();
    if (error)
        *error = QStringLiteral("\"%1\" - неверное значение даты (ожидается ГГГГ-ММ-ДД).").arg(text);
    return false;
}

bool LookupProtocol(const QString& protocol, QString& formatGuid, QString& xsdPath, const QString& templatesFolder)
{
    const TProtocolRow* r = findProtocol(protocol);
    if (!r) {
        formatGuid.clear();
        xsdPath.clear();
        return false;
    }
    formatGuid = QString::fromLatin1(r->FormatGuid);
    QString folder = templatesFolder;
    if (folder.isEmpty() && TClassMainSettings::Instance())
        folder = TClassMainSettings::Instance()->TemplatesFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    xsdPath = folder + QString::fromLatin1(r->XsdFile);
    return true;
}

QString ProtocolFormatGuid(const QString& protocol)
{
    const TProtocolRow* r = findProtocol(protocol);
    return r ? QString::fromLatin1(r->FormatGuid) : QString();
}

QString ProtocolXsdFile(const QString& protocol)
{
    const TProtocolRow* r = findProtocol(protocol);
    return r ? QString::fromLatin1(r->XsdFile) : QString();
}

QString ProtocolXsdPath(const QString& protocol, const QString& templatesFolder)
{
    QString guid, path;
    LookupProtocol(protocol, guid, path, templatesFolder);
    return path;
}

QString FormatPackageValue(const QString& columnName, TFieldType fieldType, const QVariant& value)
{
    const bool isNull = !value.isValid() || value.isNull();
    if (isDateType(fieldType)) {
        if (isNull)
            return isEndDateName(columnName) ? QStringLiteral("2222-01-01") : QStringLiteral("1900-01-01");
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (!ParsePackageDateTime(value.toString(), dt))
            return value.toString();
        if (dt.time().msecsSinceStartOfDay() == 0)
            return FormatPackageDate(dt.date());
        return FormatPackageDateTime(dt);
    }
    if (isNull)
        return QString();
    if (isNumericType(fieldType)) {
        QString s = numberText(value);
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s;
    }
    return plainText(value);
}

// ---- TSXmlDloWriter ----

struct TSXmlDloWriter::TColumnPlan {
    int TagColumn = -1;
    int AttrColumn = -1;
    QVector<int> Columns;   // the columns written as elements, in order
};

TSXmlDloWriter::TSXmlDloWriter(const QString& fileName) : TSXmlWriter(fileName)
{
    InitHeader(Header, true);
}

TSXmlDloWriter::~TSXmlDloWriter()
{
    // Not finished: the package is incomplete, nothing is put in place.
    if (!FFinished)
        Discard();
}

void TSXmlDloWriter::WriteHeader()
{
    WriteRaw(Declaration);
    OpenTag(QStringLiteral("MAIN chsm=\"") + Header.chsm + QLatin1Char('"'));
    WriteElement(QStringLiteral("FORMAT_GUID"), Header.FORMAT_GUID, false, true);
    WriteElement(QStringLiteral("PROTOCOL"), Header.PROTOCOL, false, true);
    WriteElement(QStringLiteral("VER"), Header.VER, false, true);
    WriteElement(QStringLiteral("CREATE_BY"), Header.CREATE_BY, false, true);
    WriteElement(QStringLiteral("CREATE_TIME"), FormatPackageDateTime(Header.CREATE_TIME), false, true);
    WriteElement(QStringLiteral("TITLE"), Header.TITLE, false, true);
    WriteElement(QStringLiteral("ECP"), Header.ECP, false, true);
    WriteElement(QStringLiteral("CLEAN"), Header.CLEAN, false, false);
    const TSendInfo& si = Header.SENDINFO;
    OpenTag(QStringLiteral("SENDINFO"));
    WriteElement(QStringLiteral("HOST_GUID"), si.HOST_GUID, false, true);
    WriteElement(QStringLiteral("SEND_GUID"), si.SEND_GUID, false, true);
    WriteElement(QStringLiteral("TARGET_HOST_GUID"), si.TARGET_HOST_GUID, false, false);
    WriteElement(QStringLiteral("PREV_SEND_GUID"), si.PREV_SEND_GUID, false, false);
    WriteElement(QStringLiteral("FILE_NUMBER"), si.FILE_NUMBER, false, false);
    WriteElement(QStringLiteral("PREV_FILE_NUMBER"), si.PREV_FILE_NUMBER, false, false);
    WriteElement(QStringLiteral("NEXT_FILE_NUMBER"), si.NEXT_FILE_NUMBER, false, false);
    WriteElement(QStringLiteral("PACKAGE_NUMBER"), si.PACKAGE_NUMBER, false, false);
    CloseTag(QStringLiteral("SENDINFO"), true);
    OpenTag(QStringLiteral("DATAMAIN"));
    OpenTag(QStringLiteral("DOCUMENTS"));
}

void TSXmlDloWriter::BeginRecordSet(const QString& name)
{
    if (!name.isEmpty())
        FRecordSetName = name;
    OpenTag(FRecordSetName);
}

void TSXmlDloWriter::EndRecordSet()
{
    CloseTag(FRecordSetName, true);
}

namespace {
// Column names compared with case, as the queries give them.
int exactFieldIndex(const TDataSet& ds, const QString& name)
{
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.FieldDef(i).Name == name)
            return i;
    return -1;
}
} // namespace

void TSXmlDloWriter::WriteRow(TDataSet& ds, const TColumnPlan& plan)
{
    const QString tag = plan.TagColumn >= 0 ? plainText(ds.CurrentValue(plan.TagColumn)) : QString();
    const QString attr =
        plan.AttrColumn >= 0 ? QStringLiteral(" ") + plainText(ds.CurrentValue(plan.AttrColumn)) : QString();
    if (!tag.isEmpty())
        OpenTag(tag + attr);
    for (int c : plan.Columns) {
        const TFieldDef& def = ds.FieldDef(c);
        WriteElement(def.Name, FormatPackageValue(def.Name, def.DataType, ds.CurrentValue(c)), false, true);
    }
    if (!tag.isEmpty())
        CloseTag(tag, true);
}

void TSXmlDloWriter::WriteRecord(TDataSet& dataSet)
{
    TColumnPlan plan;
    plan.TagColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_"));
    plan.AttrColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_ATTR_"));
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (i != plan.TagColumn && i != plan.AttrColumn)
            plan.Columns.append(i);
    WriteRow(dataSet, plan);
}

bool TSXmlDloWriter::WriteRecordSet(TDataSet& dataSet, const QString& name, IProgressLog* progress,
                                    bool showProgress)
{
    BeginRecordSet(name);
    FWrittenCount = 0;
    TColumnPlan plan;
    plan.TagColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_"));
    plan.AttrColumn = exactFieldIndex(dataSet, QStringLiteral("TAG_ATTR_"));
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (i != plan.TagColumn && i != plan.AttrColumn)
            plan.Columns.append(i);
    dataSet.First();
    while (!dataSet.Eof() && dataSet.RecNo() >= 0) {
        WriteRow(dataSet, plan);
        ++FWrittenCount;
        if (showProgress && progress) {
            progress->IncProgress(1);
            if (FWrittenCount % 500 == 0)
                progress->ProcessEvents();
        }
        dataSet.Next();
    }
    EndRecordSet();
    return true;
}

void TSXmlDloWriter::WriteFooter()
{
    CloseTag(QStringLiteral("DOCUMENTS"), true);
    CloseTag(QStringLiteral("DATAMAIN"), true);
    CloseTag(QStringLiteral("MAIN"), true);
}

bool TSXmlDloWriter::Finish()
{
    return DoFinish(true);
}

bool TSXmlDloWriter::FinishQuiet()
{
    return DoFinish(false);
}

bool TSXmlDloWriter::DoFinish(bool showBoxes)
{
    if (FFinished)
        return false;
    FValidationFailed = false;
    auto failWrite = [&]() {
        Discard();
        FFinished = true;
        if (showBoxes)
            TClassCFDialog::ShowError(LastError());
        return false;
    };
    if (!IsOpen()) {
        SetError(QStringLiteral("Файл пакета не создан:\r\n%1").arg(FileName()));
        return failWrite();
    }
    WriteFooter();
    if (!CloseTemp())
        return failWrite();
    // Stamped before it takes the final name: a package under that name is
    // always complete and checksummed.
    QString error;
    const QString sum = StampPackageChecksum(TempFileName(), &error);
    if (sum.isEmpty()) {
        SetError(error);
        return failWrite();
    }
    Header.chsm = sum;
    if (!CommitTemp())
        return failWrite();
    FFinished = true;

    if (!ValidateAgainstXsd(FileName(), ProtocolXsdPath(Header.PROTOCOL, TemplatesFolder), error)) {
        FValidationFailed = true;
        SetError(error);
        if (showBoxes)
            TClassCFDialog::ShowError(QStringLiteral("В XML-файле обнаружены несоответствия XSD-схеме!"));
        return false;
    }
    return true;
}
