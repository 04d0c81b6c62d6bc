// IME input.  Stand-in: there is no input method binding yet.
#include "editing/ime.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)ime.cpp version=1";

// Stand-in: never opens an IME; it was never open.
int SetDocumentImeOpen(Document*, int) { return 0; }

// Stand-ins: these commands are not built yet; each only sets the error flag.
void IMECompositionList(Document*) { CommandErrorFlag = 1; }
void IMECompositionSet(Document*) { CommandErrorFlag = 1; }
void IMERegisterWord(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no composition window to place yet.
void RequestImeWindowPosition(Document*) {}

// Stand-in: no IME result is collected yet.
int AppendImeChar(unsigned) { return 0; }
// Stand-in: there is no composition window to place yet.
void SetImeWindowPosition(Document*, int) {}
// Stand-in: IME result strings are not typed yet.
LRESULT OnImeReport(HWND, WPARAM, LPARAM) { return 0; }
// Stand-in: there is no composition window to place yet.
void OnPlaceImeWindow(HWND) {}
// Stand-in: no IME result is collected yet.
void DiscardImeString() {}
