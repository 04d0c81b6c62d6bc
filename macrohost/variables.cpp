// The global variables of macros.
#include "macrohost/variables.h"

#include "macrohost/services.h"

[[maybe_unused]] static const char Version[] = "@(#)variables.cpp version=1";

// Stand-in: allocates no variable table yet.
int AllocGlobalVariables() { return 1; }

// Stand-in: @HanTateChar makes no table yet, so there is none to free.
void FreeUprightCharTable() {}

// Stand-in: there is no variable table yet, so every variable is absent.
const char* GetGlobalVariable(const char*) { return ""; }
