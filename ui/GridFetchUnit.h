#pragma once
// Running the grid's query and bringing its rows into the model: the
// connections of the grid (the main one whose result is shown and an
// auxiliary one for statements run over chosen rows), the first rows at
// once and the rest while idle, and the row to make current again after a
// re-run, found by the values of its key fields. No widget is involved: the
// frame shows what happens (status, boxes, the current row).
#include "SqlComposerUnit.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class QTimer;
class TClassConnectionBase;
class TComponent;
class TDataSet;
class TGridModel;

class TGridFetcher : public QObject {
    Q_OBJECT
public:
    using TBindings = QList<TSqlComposer::TBinding>;

    explicit TGridFetcher(TGridModel* model, QObject* parent = nullptr);
    ~TGridFetcher() override;

    // ---- connections ----
    // Makes the connection objects for the component (a TFbDatabase, or a
    // TDataSet shown as it is); false with the factory's message.
    bool SetConnection(TComponent* connection, QString* error = nullptr);
    void FreeConnections();
    TClassConnectionBase* Main() const { return FMain; }
    TClassConnectionBase* Aux() const { return FAux; }
    // 0: an in-memory dataset (never run, never closed here).
    int Kind() const { return FKind; }
    TDataSet* DataSet() const { return FDataSet; }
    bool Active() const;
    bool HasData() const; // active with rows

    // ---- running ----
    // Runs the statement with the values its parameters take (an in-memory
    // dataset is opened as it is); false with the reason in message. The rows
    // are not shown yet: ShowFirstRows, or Abandon after a failure.
    bool Execute(const QString& sql, const TBindings& bindings, QString* message = nullptr);
    // The first rows (SetInitialRows) fetched at once and shown.
    void ShowFirstRows();
    // After a failure: the result closed, the model emptied.
    void Abandon();
    // Closes the result of a database and empties the model.
    void Close();
    // Ends the shared transaction, so that a re-run sees the others' work.
    bool Commit();
    // The fields of the statement's result (the colour columns left out); for
    // a database the statement is run once and closed.
    QStringList FieldsOf(const QString& sql, const TBindings& bindings);
    // Runs the statements once per key (its values bound to the parameters
    // named like the key fields) on the auxiliary connection: rows affected
    // in total; stops at the first failure with its message in error.
    int ExecForKeys(const QList<QVariantList>& keys, const QStringList& statements, QString* error);

    // ---- fetching ----
    void SetInitialRows(int rows) { FInitialRows = rows > 0 ? rows : 1; }
    // Rows fetched while idle until the result is complete.
    void SetBackground(bool on);
    bool Background() const { return FBackground; }
    void StartBackground();
    void StopBackground();
    bool Fetching() const;
    // Every row now (the model follows); the result counts as complete.
    void FetchAll();
    // Whether the whole result is known to have arrived.
    bool AllFetched() const { return FAllFetched; }
    void SetAllFetched(bool on) { FAllFetched = on; }
    // Counts the result as complete when the dataset holds every row.
    void NoteComplete();

    // ---- the row kept across re-runs ----
    // Key fields (trimmed); their list text is upper case, joined by ";".
    void SetKeyFields(const QStringList& names);
    QStringList KeyFields() const { return FKeyFields; }
    QString KeyListText() const { return FKeyListText; }
    int KeyCount() const { return FKeyFields.size(); }
    // False when the count differs from the key fields'.
    bool SetKeyValues(const QStringList& values);
    QStringList KeyValues() const { return FKeyValues; }
    // While held the remembered values are kept as set (an in-memory dataset
    // stays open, and its current row must not overwrite them).
    void HoldKeys(bool on) { FHoldKeys = on; }
    // Takes the key values of a row of the dataset (-1: its cursor row).
    void RememberRow(int dataSetRow);
    // The row shown that carries the remembered key values (fetching as far
    // as needed), -1 when none does.
    int FindKeyRow();

signals:
    // Rows arrived while idle (the model shows them already).
    void RowsArrived();
    // The idle fetching ended: the result is complete or gone.
    void Completed();

private:
    void FetchTick();

    TGridModel* FModel;
    TClassConnectionBase* FMain = nullptr;
    TClassConnectionBase* FAux = nullptr;
    int FKind = 0;
    TDataSet* FDataSet = nullptr;
    QTimer* FTimer = nullptr;
    bool FBackground = true;
    int FInitialRows = 200;
    bool FAllFetched = false;
    QStringList FKeyFields;
    QString FKeyListText;
    QStringList FKeyValues;
    bool FHoldKeys = false;
};
