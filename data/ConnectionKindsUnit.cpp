// Registration of the connection kinds the system has. Each kind adds one
// line here; the registry ignores repeated registrations.
#include "ClassConnectionApolloUnit.h"
#include "ClassConnectionBaseUnit.h"
#include "ClassConnectionIBUnit.h"

void RegisterConnectionKinds()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    TClassConnectionBase::RegisterKind(QStringLiteral("*"), QStringLiteral("TClassConnectionDS"),
                                       [](TComponent* c) { return new TClassConnectionDS(c); });
    TClassConnectionBase::RegisterKind(QStringLiteral("TIBDATABASE"), QStringLiteral("TClassConnectionIB"),
                                       [](TComponent* c) { return new TClassConnectionIB(c); });
    TClassConnectionBase::RegisterKind(QStringLiteral("TAPOLLODATASET"), QStringLiteral("TClassConnectionApollo"),
                                       [](TComponent* c) { return new TClassConnectionApollo(c); });
}
