#pragma once
// Writes DBF files for tests with shapelib's own writer (independent of the
// program's reader), plus the damage tests need: deleted marks, a chosen
// code-page byte, a cut-off tail.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class TDbfMaker {
public:
    // languageDriver: the header byte at offset 29 (0x65 = CP866, 0xC9 = 1251, 0 = none);
    // codec: how the texts are encoded.
    explicit TDbfMaker(int languageDriver = 0x65, const QByteArray& codec = "IBM866");

    // type: 'C', 'N', 'F', 'L' or 'D'.
    TDbfMaker& Field(const QString& name, char type, int width = 0, int decimals = 0);
    // Values as they stand in the file: texts, "12", "T", "20240131"; "" = blank.
    TDbfMaker& Record(const QStringList& values, bool deleted = false);

    // Writes the file under exactly that name. false: Error() tells.
    bool Write(const QString& path);
    QString Error() const { return FError; }
    int RecordCount() const { return FRecords.size(); }

    // Cuts bytes off the end of a file.
    static bool CutTail(const QString& path, qint64 bytes);

    // The directories as the fund lays them out (field names upper case;
    // FOMC and MASTER logical, FOMC as text when fomcType is 'C').
    static TDbfMaker Lpu(bool withNppPrev2 = false, char fomcType = 'L');
    static TDbfMaker City();
    static TDbfMaker Street();

private:
    struct TField {
        QString Name;
        char Type;
        int Width;
        int Decimals;
    };
    struct TRecord {
        QStringList Values;
        bool Deleted;
    };
    int FLanguageDriver;
    QByteArray FCodec;
    QVector<TField> FFields;
    QVector<TRecord> FRecords;
    QString FError;
};
