// A library whose only content is its resource table (VJDTEST.DLL).
#include "win/types.h"

extern "C" VJ_EXPORT int VjdTestPresent() { return 1; }
