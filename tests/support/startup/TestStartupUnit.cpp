// Linked into every test and benchmark program above the core: what the
// program's start-up does once before any window or command runs.
#include "ClassConnectionBaseUnit.h"

#include <QtGlobal>

namespace {
void startUp()
{
    RegisterConnectionKinds();
}
} // namespace

Q_CONSTRUCTOR_FUNCTION(startUp)
