// Key sending and the input method for macros: sendkey, sendkey2, imemode
// and imestatus.
//
// Stand-in: every statement and function here raises the run-time error that
// it is not available yet.
#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)keys.cpp version=1";

uint8_t* ExecKeyStatement(uint8_t code, uint8_t*) {
    RaiseNotAvailable(KeywordName(code));
    return nullptr;
}

intptr_t CallKeyFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}
