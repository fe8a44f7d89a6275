#pragma once
// A data component a connection can be bound to: the database object, an
// in-memory dataset or a DBF table. The connection factory picks the kind of
// connection from the component's class name.
#include <QString>

class TComponent {
public:
    virtual ~TComponent() = default;
    // "TIBDatabase", "TMemDataSet", "TApolloDataSet", ...
    virtual QString ComponentClassName() const = 0;
    QString Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

private:
    QString FName;
};
