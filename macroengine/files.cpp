// Files, directories and file numbers for macros: open, close, line input,
// print #, the directory statements and functions, dprint.
//
// Stand-in: every statement and function here raises the run-time error that
// it is not available yet; no file is opened, so there is nothing to close.
#include "macroengine/engine.h"
#include "macroengine/later.h"

static const char kVersionMarker[] = "@(#)files.cpp version=1";

uint8_t* ExecFileStatement(uint8_t code, uint8_t*) {
    (void)kVersionMarker;
    RaiseNotAvailable(KeywordName(code));
    return nullptr;
}

uint8_t* ExecPrintToFile(uint8_t*) {
    RaiseNotAvailable("print #");
    return nullptr;
}

intptr_t CallFileFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}

void CloseMacroFiles(MacroContext& ctx) {
    for (void*& f : ctx.Files) f = nullptr;
}
