#pragma once
// The program's compiled-in version record (the counterpart of a version resource).
#include "ClassCFFileUnit.h"

TFileVersionInfo ProgramVersionInfo();
// The running executable (or, before QCoreApplication exists, /proc/self/exe).
QString ProgramExecutablePath();
