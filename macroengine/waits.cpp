// The abort poll, waits, key queries, input flushing, the stop* switches
// and the profile statements of macros.
//
// Stand-in: the abort poll never stops a run and input is not flushed; the
// statements and functions raise the run-time error that they are not
// available yet.
#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)waits.cpp version=1";

int AbortPoll(int) {
    return 0;
}

void FlushPendingInput() {}

uint8_t* ExecWaitStatement(uint8_t code, uint8_t*) {
    RaiseNotAvailable(KeywordName(code));
    return nullptr;
}

intptr_t CallWaitFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}
