// Windows services for macros: the two error boxes through which run-time
// and compile errors reach the user, and the boxes, input boxes, list box,
// file and colour dialogs, program start and window activation that macros
// call.
//
// Stand-in: the error boxes write their caption and text to the debug output
// (or to the hook a test host sets); the message box, input box, list box,
// dialogs, shell and activation functions are not available yet.
#include "macroengine/engine.h"
#include "macroengine/later.h"

static const char kVersionMarker[] = "@(#)services.cpp version=1";

static MacroBoxHook boxHook;

void SetMacroBoxHook(MacroBoxHook hook) { boxHook = hook; }

static void ShowBox(const char* caption, const char* text) {
    (void)kVersionMarker;
    if (boxHook) {
        boxHook(caption, text);
        return;
    }
    MacroTrace("%s: %s", caption, text);
}

void ShowRuntimeErrorBox(const char* text) { ShowBox("ＶＪ：マクロエラー", text); }
void ShowCompileErrorBox(const char* text) { ShowBox("ＶＪ：マクロ 解析エラー", text); }

intptr_t CallServiceFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}
