// The global variables of macros.
#include "macrohost/variables.h"

// Stand-in: allocates no variable table yet.
int AllocGlobalVariables() { return 1; }
