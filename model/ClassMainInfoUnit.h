#pragma once
// What the main window reads from the database for itself: the list of
// institutions that hold data, the sector count of an institution, the
// database version for the information box.
#include <QString>

class TComponent;

class TClassMainInfo {
public:
    // The grid query of "Список ЛПУ с участками".
    static QString LpuWithDataQuery();
    // True when at least one sector or one application exists (any institution).
    // ok = false when the database could not be asked; error gets its message.
    static bool HasSectorsOrApplications(TComponent* connection, bool* ok = nullptr, QString* error = nullptr);
    // val_str of the row VERSION of dbset (empty when missing).
    static QString DatabaseVersion(TComponent* connection);
    // master of the institution in lpu (false when missing).
    static bool IsFundHolder(TComponent* connection, int lpunpp);
};
