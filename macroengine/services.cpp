// Windows services for macros: the two error boxes through which run-time
// and compile errors reach the user, and the boxes, input boxes, list box,
// file and colour dialogs, program start and window activation that macros
// call.
//
// The error boxes are owned by the editor frame while it exists and is
// visible; a test host may take them instead (SetMacroBoxHook).
//
// Stand-in: until the platform's message box is there, the error boxes go to
// the debug output; the msgbox, input box, list box, file and colour dialog,
// shell and activation functions are not available yet.
#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)services.cpp version=1";

static MacroBoxHook boxHook;

void SetMacroBoxHook(MacroBoxHook hook) { boxHook = hook; }

static void ShowBox(const char* caption, const char* text, bool hideDialog) {
    if (boxHook) {
        boxHook(caption, text);
        return;
    }
    HWND owner = MacroOwnerWindow();
    if (owner && !(IsWindow(owner) && IsWindowVisible(owner))) owner = 0;
    HWND dialog = Ctx().Dialog;
    if (hideDialog && dialog && IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    MessageBox(owner, text, caption, MB_ICONINFORMATION);
}

void ShowRuntimeErrorBox(const char* text) { ShowBox("ＶＪ：マクロエラー", text, true); }
void ShowCompileErrorBox(const char* text) { ShowBox("ＶＪ：マクロ 解析エラー", text, false); }

intptr_t CallServiceFunction(uint8_t code, int16_t*) {
    RaiseNotAvailable(KeywordName(code));
    return FAIL_MARKER;
}
