#pragma once
// The reports "Список адресов участка" (R1) and "Список неоптимизированных
// адресов" (R2), without windows: the program's report dialog and
// zantrel-cli run the same code.
//
// R1 lists the addresses of one sector grouped by settlement and street: a
// whole settlement on one line (its streets and houses are not repeated), a
// whole street on one line, and the single houses of a street joined by
// ", " in house order. R2 lists the addresses of an institution that two
// sectors of one age category share, then the addresses lying on deleted or
// unused settlements and streets.
//
// Both fill a copy of the template workbook Templates/RList.xlsx (sheets "R1"
// and "R2"; the other sheet is deleted). The rows are computed by reading
// queries only: no work table is created, so a house list is never cut by a
// column size and nothing is left behind when a run fails. The file is
// written under a temporary name and renamed over the target only when it
// is complete.
//
//     TClassReportRList report;
//     report.SetConnection(database);
//     report.Param()->FileName = ...; report.Param()->SectorGuid = ...;
//     if (report.LoadTemplate(settings.TemplatesFolder()) && report.RunR1(log))
//         ... open report.Param()->FileName ...
#include "ClassBaseDBUnit.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class IProgressLog;
class TClassLpu;
class TXlsxTemplate;

// The parameters of one run: target file, its folder, the sector, the
// institution (owned).
class TClassReportParam : public TClassBaseDB {
public:
    TClassReportParam();
    ~TClassReportParam() override;
    void Assign(const TClassBaseOne* source) override;
    void Clear() override;
    void SetConnection(TComponent* component) override;

    TClassLpu* Lpu() const { return FLpu; }

    QString FileName;
    QString Folder;
    QString SectorGuid;

private:
    TClassLpu* FLpu;
};

// One line of R1.
struct TReportR1Row {
    int Level = 0; // 1 whole settlement, 2 whole street, 3 single houses
    QString CityId;
    QString StreetId;
    int Count = 0; // address rows behind the line
    QString NameRn, NameCt, NameNp, NameSt;
    QString HList; // "-=ВСЕ ДОМА=-" or the houses joined by ", "
};

// The header of R1.
struct TReportR1Header {
    QString LpuLine; // "[" lpunpp "]. " territory ". " institution
    QString SecTypeName;
    QVariant IdSect;
    int Atp = -1;
};

// The rows of one R2 query.
struct TReportRows {
    QStringList Fields;
    QList<QVariantList> Rows;
};

class TClassReportRList : public TClassBaseDB {
public:
    TClassReportRList();
    ~TClassReportRList() override;
    void SetConnection(TComponent* component) override;

    TClassReportParam* Param() const { return FParam.get(); }

    static QString TemplateFileName() { return QStringLiteral("RList.xlsx"); }
    static QString ReportName(int report); // 1, 2 -> the report's title
    static QString R1AgeText(int atp); // "Только взрослые" ...
    // A cell holds at most this many characters: a longer house list goes on
    // over further lines of the same street.
    static constexpr int MaxCellText = 32000;

    // The checks of the parameter dialog's OK, in its order: the file name,
    // its folder, the sector of R1. False with Refusal() telling which
    // ("Не внесено имя файла!", ...). The file name becomes absolute.
    bool CheckParams(int report);
    // Whether the target file exists: the caller then asks
    // ReplaceQuestion() before anything is written.
    bool TargetExists() const;
    static QString ReplaceQuestion() { return QStringLiteral("Файл уже существует, заменить?"); }
    static QString ReplaceCaption() { return QStringLiteral("Замена файла"); }
    // For an existing file, whether it can be replaced (false with
    // Refusal() "Невозможно заменить файл:" ...). The old file stays until
    // the new one is complete.
    bool CheckReplace();

    // Reads the template of the folder; false with Refusal() "Не удалось
    // скопировать файл шаблона!" and the reason.
    bool LoadTemplate(const QString& templatesFolder);

    // The data of the reports (false: Errors() holds the connection's message).
    bool R1Rows(const QString& guid, QList<TReportR1Row>& rows);
    bool R1Header(const QString& guid, TReportR1Header& header);
    bool R2Overlaps(int lpunpp, TReportRows& rows);
    bool R2LeftOver(int lpunpp, TReportRows& rows);

    // The runs. A run refused before its work starts (no sector or
    // institution, no template, no addresses) returns false with Refusal()
    // set and the log untouched; the caller shows it. On a failure after the
    // start the log shows "Ошибка!!!" in red and is left closable for the
    // user, and Refusal() is empty.
    bool RunR1(IProgressLog* log);
    bool RunR2(IProgressLog* log);
    bool Run(int report, IProgressLog* log) { return report == 2 ? RunR2(log) : RunR1(log); }

    // Rows written by the last run (data lines of the sheet).
    int RowsWritten() const { return FRowsWritten; }
    // Why the last check or run refused (empty when it did not).
    QString Refusal() const { return FRefusal; }

private:
    bool Refuse(const QString& why);
    bool Fail(IProgressLog* log, const QString& why = QString());
    bool ExcelFail(IProgressLog* log, const QString& why);
    void FitRowHeights(int firstRow, const QList<QVariantList>& rows);
    bool Step(IProgressLog* log, const QString& text);
    void StepOk(IProgressLog* log, const QString& text);
    bool Save(IProgressLog* log);

    std::unique_ptr<TClassReportParam> FParam;
    std::unique_ptr<TXlsxTemplate> FTemplate;
    int FRowsWritten = 0;
    QString FRefusal;
};
