#pragma once
// Consistency checks of an institution's sectors before they leave the
// workstation (doctors and departments bound and present in their registers,
// no address held twice by sectors of one age category, no address on a
// deleted or missing settlement or street), and the clean-up of address rows
// that belong to no sector.
#include "ClassBaseDBUnit.h"

class TClassLpu;

class TClassSectorOptimizator : public TClassBaseDB {
public:
    TClassSectorOptimizator();
    ~TClassSectorOptimizator() override;

    // Passes the connection on to the owned institution.
    void SetConnection(TComponent* component) override;
    void SetQueryVariant(int variant) override;
    void Clear() override;

    // The institution under check; the caller copies its selection into it
    // (Lpu()->Assign(...)) or loads it (Lpu()->LoadByNpp(...)).
    TClassLpu* Lpu() const { return FLpu; }

    // Fills the critical list with the "[DD]" findings; callers look at
    // Errors(). A count that cannot be computed is itself a critical finding,
    // so that nothing is exported unchecked. True when the list stays empty.
    bool CheckRegisters();
    // After CheckRegisters: for each finding, its text and the sectors it
    // concerns (the first ten, then how many more), so the user knows what
    // to mend.
    QStringList ConcernedSectors() const { return FConcerned; }
    // Overlap rows of the institution in ma_cscross_v; -1 on failure or
    // without an institution (LastFailure() then holds the message to show).
    int CrossingCount();
    // Rows of the institution in ma_csdel_v; -1 on failure (LastFailure()).
    int DeletedCount();
    // The statement DeletedCount runs (":lpunpp" the institution), for a
    // count taken elsewhere.
    static QString DeletedCountSql();

    // The clean-up: the delete of every orphan address row (of all
    // institutions) and commit. On failure the work is rolled back and
    // LastFailure() holds "Ошибка при оптимизации ЛПУ!" (LastError() the
    // database's message). The command asks CleanupConfirmText() first.
    bool CleanupOrphanAddresses();
    // Rows removed by the last clean-up.
    qint64 DeletedRows() const { return FDeletedRows; }
    // The database's message of the last failed query (empty when none).
    QString LastError() const { return FLastError; }
    // The message the command shows for the last failed count or clean-up.
    QString LastFailure() const { return FLastFailure; }

    static QString CleanupConfirmText();

private:
    // The first column of a counting query with :lpunpp bound; -1 on failure.
    qint64 CountFor(const QString& sql);
    QString SectorsOf(const QString& countSql, qint64 total);

    TClassLpu* FLpu;
    qint64 FDeletedRows = 0;
    QStringList FConcerned;
    QString FLastError;
    QString FLastFailure;
};
