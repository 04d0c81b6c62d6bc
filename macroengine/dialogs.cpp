// User dialogs built by macros: dialog, control, dlgcolor and the dlg*
// functions and statements.
//
// Stand-in: every statement and function here raises the run-time error that
// it is not available yet; no dialog is ever created.
#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)dialogs.cpp version=1";

uint8_t* ExecDialogStatement(uint8_t code, uint8_t*) {
    RaiseNotAvailable(KeywordName(code));
    return nullptr;
}

intptr_t CallDialogFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}

void DestroyMacroDialogs(MacroContext& ctx) {
    ctx.Dialog = 0;
    ctx.PrevDialog = 0;
}
