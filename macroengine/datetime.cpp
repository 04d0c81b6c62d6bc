// Date, time, environment, clipboard, memory and the other small statements
// and functions of macros (beep, call, dde*, poke, peek, varptr...).
//
// Stand-in: every statement and function here raises the run-time error that
// it is not available yet.
#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)datetime.cpp version=1";

uint8_t* ExecMiscStatement(uint8_t code, uint8_t*) {
    RaiseNotAvailable(KeywordName(code));
    return nullptr;
}

intptr_t CallMiscFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}
