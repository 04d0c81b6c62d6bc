// A macro engine library that fails the editor's binding in one way, chosen
// when it is built: FAKE_MISSING_ENTRY leaves out MacroGetExecPtr,
// FAKE_OLD_VERSION answers version 400, FAKE_COMPILE_REFUSED refuses
// MacroCompile(1).
#include "macroengine/macroapi.h"

extern "C" {

VJ_EXPORT int16_t toicmain(const char*, const char*, MacroContext*) { return 0; }
VJ_EXPORT int16_t MacroCompile([[maybe_unused]] int16_t op)
{
#ifdef FAKE_COMPILE_REFUSED
    if (op == 1) return 0;
#endif
    return 1;
}
#ifndef FAKE_MISSING_ENTRY
VJ_EXPORT void MacroGetExecPtr(const char*, uint16_t* entry) { *entry = 0; }
#endif
VJ_EXPORT int32_t ExecMacro1(uint16_t* pc, int16_t) { return *pc = MACRO_PC_DONE, 0; }
VJ_EXPORT void MacroExec(int16_t, MacroContext*) {}
VJ_EXPORT void InitMacro(HWND, MACROFUNC, const MacroPropertyEntry*) {}
VJ_EXPORT intptr_t MacroCalc(uint8_t**, int16_t*) { return 0; }
VJ_EXPORT intptr_t MacroFunction(int16_t code, void*, void*)
{
#ifdef FAKE_OLD_VERSION
    if (code == 6) return 400;
#endif
    return code == 6 ? 500 : 0;
}
}
