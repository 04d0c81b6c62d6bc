// Macro commands and macro menus.
#include "macrohost/macrocmds.h"

#include "macrohost/services.h"

[[maybe_unused]] static const char Version[] = "@(#)macrocmds.cpp version=1";

// Stand-in: there are no macro menus yet.
int AppendMacroMenuItems(HMENU, int, int) { return 0; }
// Stand-in: reads no macro-menu files or [Macro] keys yet.
int LoadMacroSection(Profile*) { return 1; }
// Stand-in: reads no AutoMacro setting yet.
void ReadAutoMacroSetting(Profile*) {}
// Stand-in: there are no macro tool bars to remember yet.
void SaveMacroToolBarPositions(Profile*) {}
// Stand-in: there are no macro data to free yet.
void FreeMacroData() {}
// Stand-in: there are no macro tool-bar positions to free yet.
void FreeMacroToolBarPositions() {}
// Stand-in: no macro commands are registered yet.
const char* MacroCommandSpec(unsigned) { return ""; }
// Stand-in: no macro-menu files are read yet, so no command has a description.
const char* MacroCommandDescription(unsigned) { return ""; }
