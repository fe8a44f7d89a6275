#pragma once
// The institution (ЛПУ): one row of the institution directory `lpu`.
#include "ClassBaseDBUnit.h"

#include <QDate>

class TClassLpu : public TClassBaseDB {
public:
    TClassLpu();
    ~TClassLpu() override;

    void Assign(const TClassBaseOne* source) override;
    void Clear() override;

    // Keeps the digits of the text; 0 or no row fails (the object is cleared
    // and the load message added). Uses the current query variant:
    // 0 the display view with the territory, 1 the table itself.
    bool LoadByNpp(const QString& npp);
    bool LoadByNpp(int npp);

    bool IsEmpty() const { return Npp.isEmpty(); }
    int NppAsInteger() const;
    // First five characters of the OKATO code.
    QString OkatoPrefix() const { return Okato.left(5); }
    // name (Код: npp, ОКАТО: okato, ОГРН: ogrn); the number as read from the row.
    QString DisplayText() const;
    // The number as read from the row, without the leading zeros added.
    QString NppAsRead() const { return FNppAsRead; }

    static QString LoadMessage() { return QStringLiteral("Не загружены данные TClassLpu."); }

    QString Npp; // padded to 3 characters after a load ("5" -> "005")
    QString Name;
    QString NameShort;
    QString Okato;
    QString Ogrn;
    QString Okpo;
    QString NppPrev;
    QString NppPrev2;
    QString TerrName; // variant 0 only
    QString TerrId; // variant 0 only
    QString Address;
    QString Phone;
    bool IsFomsMember = false;
    bool IsFundHolder = false;
    QDate DateEnd;

private:
    bool Fail();
    QString FNppAsRead;
};
