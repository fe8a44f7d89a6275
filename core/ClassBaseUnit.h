#pragma once
// Root of every model and helper object: a version record, the common formats,
// a list of texts and an owned error list.
#include "ClassBaseErrorUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

// One version record: class name, version, date text (creation and last change
// joined by a backslash) and the optional developer text.
struct TVersionRecord {
    QString ClassName;
    QString Version;
    QString Date;
    QString Developer;
};

// Every class that calls SetVersion leaves its record here, so the class-info
// box of a window can list the classes it is built from.
class TVersionRegistry {
public:
    static void Register(const TVersionRecord& record);
    static bool Find(const QString& className, TVersionRecord& record);
    static QList<TVersionRecord> All();
};

class TClassBaseOne {
public:
    TClassBaseOne();
    virtual ~TClassBaseOne();
    TClassBaseOne(const TClassBaseOne&) = delete;
    TClassBaseOne& operator=(const TClassBaseOne&) = delete;

    // Called by every constructor. Constructors run from the base to the most
    // derived class, so each class passes override = true and the most derived
    // record wins; with override = false only empty fields are filled.
    void SetVersion(const QString& className, const QString& version, bool override, const QString& developer,
                    const QString& date);
    QString ClassName() const { return FClassName; }
    QString Version() const { return FVersion; }
    QString VersionDate() const { return FDate; }
    QString Developer() const { return FDeveloper; }

    // Shows an error box with "\r\n" + text through the dialog service.
    static void ShowClassError(const QString& text);

    // Copies the error list; Assign(nullptr) clears the object.
    virtual void Assign(const TClassBaseOne* source);
    virtual bool SetNormalizeInput(bool value);
    bool NormalizeInput() const { return FNormalizeInput; }
    virtual void Clear();

    TClassErrorList* ErrorList() const { return FErrorList; }
    TClassErrorItem& Errors() const { return FErrorList->Errors; }
    TClassErrorItem& Warnings() const { return FErrorList->Warnings; }

    QStringList Texts;

    static const QString DecimalSeparator; // "."
    static const QString DateFormat; // "dd.mm.yyyy"
    static const QString TimeFormat; // "hh:nn:ss"
    static const QString DateTimeFormat; // "dd.mm.yyyy hh:nn:ss"

protected:
    bool FNormalizeInput = false;

private:
    QString FClassName;
    QString FVersion;
    QString FDate;
    QString FDeveloper;
    TClassErrorList* FErrorList;
};
