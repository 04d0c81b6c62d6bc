// Binding the macro engine and running macros.  Stand-in: the engine is
// never bound yet, so no macro runs and no macro command exists.
#include "macrohost/engine.h"

[[maybe_unused]] static const char Version[] = "@(#)engine.cpp version=1";

int MacroRunning;

// Stand-in: the engine is never loaded yet.
int MacroEngineLoaded() { return 0; }

// Stand-in: runs no macro yet.
void RunMacroSpec(const char*) {}

// Stand-in: runs no macro command yet.
void RunMacroCommand(unsigned) {}

// Stand-in: there are no macro menus yet.
uint16_t MacroMenuItemCommand(unsigned) { return 0; }

// Stand-in: no attribute flags are known yet; every macro command may run.
int MacroCommandRefusal(Document*, unsigned, char*) { return 1; }

// Stand-in: registers nothing yet (as when memory runs out).
uint16_t RegisterMacroCommand(const char*) { return 0; }

// Stand-in: no macro prints status text yet.
const char* MacroStatusText() { return ""; }

int16_t MacroFeatureOn = 1;

// Stand-in: does not bind the engine library yet (as when it is missing).
int LoadMacroEngine() { return 0; }
// Stand-in: there is no bound engine to unload yet.
int UnloadMacroEngine() { return 1; }
// Stand-in: there are no macro commands to edit yet.
void EditMacroCommand(unsigned) {}
