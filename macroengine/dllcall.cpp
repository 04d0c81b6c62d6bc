// Calls of library functions declared with dllname and cdeclare, and the
// release of the libraries they loaded.
//
// Stand-in: a declared function is compiled but calling it raises the
// run-time error that the call is not available yet; no library is loaded.
#include "macroengine/compiler.h"

[[maybe_unused]] static const char Version[] = "@(#)dllcall.cpp version=1";

uint8_t* CallDeclaredDllFunction(uint8_t* cursor, int32_t* result) {
    (void)cursor;
    if (result) *result = 0;
    RaiseNotAvailable("cdeclare");
    return nullptr;
}

void UnloadDeclaredLibraries(MacroContext& ctx) {
    if (!ctx.DllTable) return;
    for (int i = 0; i < ctx.DllCount && i < MAX_DLLS; i++) {
        if (ctx.DllTable[i].Module > 32) FreeLibrary(ctx.DllTable[i].Module);
        ctx.DllTable[i].Module = 0;
    }
}
