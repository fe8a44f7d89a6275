/*
 * Runs the grid's statement and brings its rows into the model: a first portion, then timed slices
 * or everything at once. FMain runs the query and lends its dataset, which FDataSet points to;
 * FAux runs the statements for single keys, so the rows shown stay open meanwhile. With FKind 0
 * the dataset is used as it is and no SQL is run. The key values of a row are kept as text, so
 * that the row can be found again after a re-run.
 */
#include "GridFetchUnit.h"

#include "ClassConnectionBaseUnit.h"
#include "DataSetUnit.h"
#include "GridModelUnit.h"
#include "TransactionGuardUnit.h"

#include <QElapsedTimer>
#include <QTimer>

TGridFetcher::TGridFetcher(TGridModel* model, QObject* parent) : QObject(parent), FModel(model)
{
    FTimer = new QTimer(this);
    // With interval 0 the timer fires each time the event loop has handled its waiting events, so
    // the slices alternate with input and painting.
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, [this] { FetchTick(); });
}

TGridFetcher::~TGridFetcher()
{
    // The model may be gone already (a sibling): only the connections go.
    delete FMain;
    delete FAux;
}

// ---------------------------------------------------------------------------
// Connections

bool TGridFetcher::SetConnection(TComponent* connection, QString* error)
{
    FreeConnections();
    if (!connection)
        return true;
    FMain = TClassConnectionBase::CreateFor(connection);
    FAux = TClassConnectionBase::CreateFor(connection);
    // FMain is required, so without it the second connection is given up too. A missing FAux is
    // tolerated: ExecForKeys then returns 0.
    if (!FMain) {
        if (error)
            *error = TClassConnectionBase::LastFactoryError();
        delete FAux;
        FAux = nullptr;
        return false;
    }
    FKind = FMain->Kind;
    FDataSet = FMain->DataSet();
    FModel->SetDataSet(FDataSet);
    return true;
}

void TGridFetcher::FreeConnections()
{
    FTimer->stop();
    // The model lets go of the dataset before the connection it came from is deleted.
    FModel->SetDataSet(nullptr);
    FDataSet = nullptr;
    delete FMain;
    FMain = nullptr;
    delete FAux;
    FAux = nullptr;
    FKind = 0;
}

bool TGridFetcher::Active() const
{
    return FDataSet && FDataSet->Active();
}

bool TGridFetcher::HasData() const
{
    return Active() && FDataSet->RecordCount() > 0;
}

// ---------------------------------------------------------------------------
// Running

bool TGridFetcher::Execute(const QString& sql, const TBindings& bindings, QString* message)
{
    auto fail = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (!FMain)
        return fail(QStringLiteral("Не задано подключение."));
    // The statement and its bindings are ignored here; the dataset is only opened if it was
    // closed.
    if (FKind == 0) {
        if (FDataSet && !FDataSet->Active())
            FDataSet->Open();
        return FDataSet != nullptr;
    }
    if (FMain->GetSQL() != sql || sql.isEmpty())
        FMain->SetSQL(sql);
    // A binding is a pair of name and value, while SetParamValue takes the value first. Names the
    // statement does not use are skipped.
    for (const TSqlComposer::TBinding& b : bindings)
        if (FMain->HasParam(b.first))
            FMain->SetParamValue(b.second, b.first);
    const bool ok = FMain->Execute();
    QString serverMessage;
    if (!ok) {
        serverMessage = FMain->Errors().JoinMessages(QStringLiteral("\r\n"));
        FMain->Close();
    }
    // Read again after success and failure alike, so that FDataSet does not keep a pointer from
    // before the run.
    FDataSet = FMain->DataSet();
    if (!ok)
        return fail(serverMessage);
    // A statement that ran but returned no rows to read, such as an UPDATE, is reported as a
    // failure although it has been executed.
    if (!Active())
        return fail(QStringLiteral("Запрос не вернул набор данных."));
    return true;
}

// Call it after an Execute that returned true: FDataSet is used without a null test.
void TGridFetcher::ShowFirstRows()
{
    // With 30 rows present and FInitialRows at 100, 70 more are asked for.
    if (!FDataSet->AllFetched() && FDataSet->RecordCount() < FInitialRows)
        FDataSet->FetchMore(FInitialRows - FDataSet->RecordCount());
    // The same dataset object may hold a new result, so the model is reset even when the pointer
    // has not changed.
    if (FModel->DataSet() != FDataSet)
        FModel->SetDataSet(FDataSet);
    else
        FModel->Reset();
}

void TGridFetcher::Abandon()
{
    if (FMain && FKind != 0)
        FMain->Close();
    // Unlike in Close, the model is also reset for an in-memory dataset, whose rows stay open.
    FModel->Reset();
}

void TGridFetcher::Close()
{
    FTimer->stop();
    if (FKind == 0 || !FMain)
        return; // an in-memory dataset is the owner's
    FMain->Close();
    FModel->Reset();
}

bool TGridFetcher::Commit()
{
    return FMain && TTransactionGuard::CommitPending(FMain);
}

// Runs the statement on FMain, so the result the grid had is closed. The earlier text is put back
// but not executed, and the parameter values are not restored: an Execute has to follow before
// there are rows again.
QStringList TGridFetcher::FieldsOf(const QString& sql, const TBindings& bindings)
{
    QStringList fields;
    if (FKind == 0) {
        if (FDataSet)
            for (const TFieldDef& d : FDataSet->FieldDefs())
                if (!TGridModel::IsColorField(d.Name))
                    fields.append(d.Name);
        return fields;
    }
    if (!FMain || sql.isEmpty())
        return fields;
    const QString previous = FMain->GetSQL();
    FMain->SetSQL(sql);
    for (const TSqlComposer::TBinding& b : bindings)
        if (FMain->HasParam(b.first))
            FMain->SetParamValue(b.second, b.first);
    if (FMain->Execute() && FMain->DataSet()) {
        for (const TFieldDef& d : FMain->DataSet()->FieldDefs())
            if (!TGridModel::IsColorField(d.Name))
                fields.append(d.Name);
    }
    FMain->Close();
    FMain->SetSQL(previous);
    FDataSet = FMain->DataSet();
    // Errors of this trial run are dropped; a statement that fails just gives an empty list.
    FMain->ErrorList()->Clear();
    return fields;
}

// Runs each statement for each key, so 3 keys and 2 statements make 6 runs, and adds up their
// record counts. The values of a key belong to FKeyFields by position.
int TGridFetcher::ExecForKeys(const QList<QVariantList>& keys, const QStringList& statements, QString* error)
{
    if (!FAux)
        return 0;
    int total = 0;
    for (const QVariantList& key : keys) {
        for (const QString& sql : statements) {
            FAux->SetSQL(sql);
            for (int k = 0; k < FKeyFields.size(); ++k)
                if (FAux->HasParam(FKeyFields.at(k)))
                    FAux->SetParamValue(key.value(k), FKeyFields.at(k));
            if (!FAux->Execute()) {
                if (error)
                    *error = FAux->Errors().JoinMessages(QStringLiteral("\r\n"));
                // The first failure ends the work; the count covers the runs before it, which are
                // not undone here.
                return total;
            }
            total += int(FAux->RecordCount(false));
        }
    }
    return total;
}

// ---------------------------------------------------------------------------
// Fetching

void TGridFetcher::SetBackground(bool on)
{
    FBackground = on;
    if (on)
        StartBackground();
    else
        FTimer->stop();
}

void TGridFetcher::StartBackground()
{
    if (FBackground && Active() && !FDataSet->AllFetched())
        FTimer->start();
}

void TGridFetcher::StopBackground()
{
    FTimer->stop();
}

bool TGridFetcher::Fetching() const
{
    return FTimer->isActive();
}

void TGridFetcher::FetchTick()
{
    // Also reached when the dataset was closed meanwhile, so Completed alone does not prove that
    // there are rows.
    if (!Active() || FDataSet->AllFetched()) {
        FTimer->stop();
        FModel->Sync();
        emit Completed();
        return;
    }
    // A slice of about 20 ms, so that the window stays responsive.
    QElapsedTimer slice;
    slice.start();
    // The time is checked between portions of 500, so one slow portion can exceed the 20 ms. A
    // FetchMore that returns false ends only this slice; the timer goes on until all rows are
    // fetched.
    while (!FDataSet->AllFetched() && slice.elapsed() < 20)
        if (!FDataSet->FetchMore(500))
            break;
    // Before the signals, so that their listeners find the new rows in the model.
    FModel->Sync();
    emit RowsArrived();
    if (FDataSet->AllFetched()) {
        FTimer->stop();
        emit Completed();
    }
}

void TGridFetcher::FetchAll()
{
    if (!FDataSet)
        return;
    // A running timer is not stopped here: its next tick finds all rows fetched, stops it and
    // emits Completed.
    FDataSet->FetchAll();
    FModel->Sync();
    FAllFetched = true;
}

void TGridFetcher::NoteComplete()
{
    // A complete result without rows does not set the mark.
    if (HasData() && FDataSet->AllFetched())
        FAllFetched = true;
}

// ---------------------------------------------------------------------------
// The row kept across re-runs

void TGridFetcher::SetKeyFields(const QStringList& names)
{
    FKeyFields.clear();
    QStringList upper;
    for (const QString& n : names) {
        FKeyFields.append(n.trimmed());
        upper.append(n.trimmed().toUpper());
    }
    // " id" and "Name" are kept as "id" and "Name" for the lookups, and as "ID;NAME" in the list
    // text.
    FKeyListText = upper.join(QLatin1Char(';'));
}

bool TGridFetcher::SetKeyValues(const QStringList& values)
{
    if (values.size() != FKeyFields.size())
        return false;
    FKeyValues = values;
    return true;
}

void TGridFetcher::RememberRow(int dataSetRow)
{
    // While FHoldKeys is set the values already kept stay, whatever row is current.
    if (FKeyFields.isEmpty() || !HasData() || FHoldKeys)
        return;
    const int row = dataSetRow >= 0 ? dataSetRow : FDataSet->RecNo();
    if (row < 0)
        return;
    QStringList values;
    for (const QString& f : FKeyFields) {
        const int idx = FDataSet->FieldIndex(f);
        if (idx < 0) {
            // A key with a missing field could match the wrong row, so nothing is kept at all.
            FKeyValues.clear();
            return;
        }
        // Kept in the text form that FindKeyRow compares with, so both must go on using TextOf.
        values.append(TGridModel::TextOf(FDataSet->Value(row, idx)));
    }
    FKeyValues = values;
}

int TGridFetcher::FindKeyRow()
{
    // The counts differ when the key fields were changed after the values were kept; such values
    // are not used.
    if (FKeyFields.isEmpty() || FKeyValues.size() != FKeyFields.size() || !HasData())
        return -1;
    QVector<int> cols;
    for (const QString& f : FKeyFields)
        cols.append(FDataSet->FieldIndex(f));
    if (cols.contains(-1))
        return -1;
    int target = -1;
    // Fetches in portions of 1024 until the key turns up, so a key that is no longer there loads
    // the whole result.
    for (int r = 0; target < 0; ++r) {
        while (r >= FDataSet->RecordCount() && !FDataSet->AllFetched())
            if (!FDataSet->FetchMore(1024))
                break;
        if (r >= FDataSet->RecordCount())
            break;
        bool eq = true;
        for (int k = 0; k < cols.size() && eq; ++k)
            eq = TGridModel::TextOf(FDataSet->Value(r, cols[k])) == FKeyValues.at(k);
        if (eq)
            target = r;
    }
    // The search counts dataset rows but the caller gets a model row; Sync comes first so that the
    // model has taken in the rows just fetched.
    FModel->Sync();
    return FModel->RowOfDataSetRow(target);
}
