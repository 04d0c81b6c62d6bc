// Event macros.  Stand-in: there is no macro engine binding yet, so no event
// macro runs.
#include "macrohost/events.h"

#include "editing/commands.h"
#include "macrohost/services.h"

[[maybe_unused]] static const char Version[] = "@(#)events.cpp version=1";

int16_t AutoMacrosDisabled;

// Stand-in: does not run AutoOpen yet.
void RunAutoOpen(Document*) {}

// Stand-in: does not run the VAOPEN series yet.
int RunAutoOpenSeries(Document*, int) { return 0; }

// Stand-in: does not run the registered AutoSaved macros yet.
void RunRegisteredAutoSaved(Document*) {}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MacroDisableAuto(Document*) { CommandErrorFlag = 1; }
void MacroEnableAuto(Document*) { CommandErrorFlag = 1; }

// Stand-in: no event-macro file is loaded yet; the code comes back unchanged.
int RunAutoKey(int code) { return code; }

// Stand-in: no event-macro file is loaded yet; the key comes back unchanged.
int RunAutoVKey(int key) { return key; }

// Stand-in: does not run AutoInit yet.
int RunAutoInit() { return 0; }
// Stand-in: does not run AutoExit yet.
int RunAutoExit() { return 0; }
// Stand-in: does not run AutoClosed yet.
int RunAutoClosed(Document*) { return 0; }
// Stand-in: does not run the VACLOSE series yet.
int RunAutoClosedSeries(Document*, int) { return 0; }
// Stand-in: does not run the registered AutoClosed macros yet.
int RunRegisteredAutoClosed(Document*) { return 0; }
// Stand-in: does not run AutoOpened yet.
int RunAutoOpened() { return 0; }
// Stand-in: does not run the VAOPND series yet.
int RunAutoOpenedSeries(int) { return 0; }

int DoubleClickHandled;
