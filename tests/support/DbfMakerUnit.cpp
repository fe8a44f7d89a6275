#include "DbfMakerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QUuid>

#include <shapefil.h>

TDbfMaker::TDbfMaker(int languageDriver, const QByteArray& codec) : FLanguageDriver(languageDriver), FCodec(codec) {}

TDbfMaker& TDbfMaker::Field(const QString& name, char type, int width, int decimals)
{
    if (type == 'L')
        width = 1;
    if (type == 'D')
        width = 8;
    FFields.append({name, type, width, decimals});
    return *this;
}

TDbfMaker& TDbfMaker::Record(const QStringList& values, bool deleted)
{
    FRecords.append({values, deleted});
    return *this;
}

bool TDbfMaker::Write(const QString& path)
{
    FError.clear();
    const QFileInfo fi(path);
    // shapelib names the file "<base>.dbf" itself: write under a scratch name, then rename.
    const QString scratch = fi.absolutePath() + QStringLiteral("/mk") +
                            QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".dbf");
    const QByteArray ldid = "LDID/" + QByteArray::number(FLanguageDriver);
    DBFHandle h = DBFCreateEx(QFile::encodeName(scratch).constData(), ldid.constData());
    if (!h) {
        FError = QStringLiteral("DBFCreateEx failed for ") + scratch;
        return false;
    }
    for (const TField& f : FFields) {
        if (DBFAddNativeFieldType(h, f.Name.toLatin1().constData(), f.Type, f.Width, f.Decimals) < 0) {
            FError = QStringLiteral("DBFAddNativeFieldType failed for ") + f.Name;
            DBFClose(h);
            QFile::remove(scratch);
            return false;
        }
    }
    QStringEncoder enc(FCodec.constData());
    for (int r = 0; r < FRecords.size(); ++r) {
        const TRecord& rec = FRecords[r];
        for (int i = 0; i < FFields.size(); ++i) {
            const TField& f = FFields[i];
            const QString v = rec.Values.value(i);
            QByteArray bytes;
            if (f.Type == 'C')
                bytes = enc.encode(v);
            else if ((f.Type == 'N' || f.Type == 'F') && !v.isEmpty())
                bytes = QByteArray(qMax(0, f.Width - int(v.size())), ' ') + v.toLatin1();
            else
                bytes = v.toLatin1();
            if (!DBFWriteAttributeDirectly(h, r, i, bytes.data())) {
                FError = QStringLiteral("DBFWriteAttributeDirectly failed");
                DBFClose(h);
                QFile::remove(scratch);
                return false;
            }
        }
        if (FFields.isEmpty())
            continue;
        if (rec.Deleted)
            DBFMarkRecordDeleted(h, r, 1);
    }
    DBFClose(h);
    QFile::remove(path);
    if (!QFile::rename(scratch, path)) {
        FError = QStringLiteral("rename failed: ") + path;
        QFile::remove(scratch);
        return false;
    }
    return true;
}

bool TDbfMaker::CutTail(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.exists() && f.size() > bytes && f.resize(f.size() - bytes);
}

TDbfMaker TDbfMaker::Lpu(bool withNppPrev2, char fomcType)
{
    TDbfMaker m;
    m.Field(QStringLiteral("NPP"), 'N', 5)
        .Field(QStringLiteral("NPPPREV"), 'N', 5)
        .Field(QStringLiteral("NAME"), 'C', 60)
        .Field(QStringLiteral("FOMC"), fomcType, 5)
        .Field(QStringLiteral("OKATO"), 'C', 11)
        .Field(QStringLiteral("OGRN"), 'C', 15)
        .Field(QStringLiteral("MASTER"), 'L')
        .Field(QStringLiteral("NOR_PAY"), 'N', 3)
        .Field(QStringLiteral("ADRESS"), 'C', 80)
        .Field(QStringLiteral("PHONE"), 'C', 20)
        .Field(QStringLiteral("NAMESHORT"), 'C', 30);
    if (withNppPrev2)
        m.Field(QStringLiteral("NPPPREV2"), 'N', 5);
    return m;
}

TDbfMaker TDbfMaker::City()
{
    TDbfMaker m;
    m.Field(QStringLiteral("CODE"), 'C', 11)
        .Field(QStringLiteral("NAME"), 'C', 40)
        .Field(QStringLiteral("SOCR"), 'C', 10)
        .Field(QStringLiteral("INDEX"), 'C', 6)
        .Field(QStringLiteral("OKATO"), 'C', 11)
        .Field(QStringLiteral("DATEINS"), 'D')
        .Field(QStringLiteral("DATEOPER"), 'D')
        .Field(QStringLiteral("DATEDEL"), 'D');
    return m;
}

TDbfMaker TDbfMaker::Street()
{
    TDbfMaker m;
    m.Field(QStringLiteral("CODE"), 'C', 15)
        .Field(QStringLiteral("NAME"), 'C', 40)
        .Field(QStringLiteral("SOCR"), 'C', 10)
        .Field(QStringLiteral("INDEX"), 'C', 6)
        .Field(QStringLiteral("STREET_NPP"), 'N', 9)
        .Field(QStringLiteral("CITY_IDM"), 'C', 11)
        .Field(QStringLiteral("STREET_IDM"), 'C', 4)
        .Field(QStringLiteral("DATEINS"), 'D')
        .Field(QStringLiteral("DATEOPER"), 'D')
        .Field(QStringLiteral("DATEDEL"), 'D');
    return m;
}
