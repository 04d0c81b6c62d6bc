// Macro commands, macro menus and the [Macro] settings.
#pragma once

#include "macroengine/macroapi.h"
#include "textstore/profile.h"
#include "win.h"

// Appends macro menu group `group` (-1: every named group as a popup of its
// own) to a menu; the number of items added.
int AppendMacroMenuItems(HMENU menu, int group, int flag);
// The *.VMA files and [Macro] of VJW.INI; 0 when the tables cannot be had.
int LoadMacroSection(Profile* profile);
// [Macro] AutoMacro of the key-definition file.
void ReadAutoMacroSetting(Profile* profile);
void SaveMacroToolBarPositions(Profile* profile);
void FreeMacroData();
void FreeMacroToolBarPositions();
// The macro spec ("file,proc") of a macro command id; empty when none.
const char* MacroCommandSpec(unsigned id);
// 1 when the macro of a macro command carries documentation.
int HasMacroCommandHelp(unsigned id);
// The bound engine's version number (0 when none); buffer, when given,
// receives its version text (emptied first).
int32_t MacroEngineVersion(char* buffer);
// Shows the documentation of macro command id (6001 and up).
void ShowMacroCommandHelp(unsigned id);
// The description of the attribute line of a macro command; "" when none.
const char* MacroCommandDescription(unsigned id);
// Reads one macro-menu file into the menu entries and attribute lines.
void ParseMacroMenuFile(const char* path);
// The attribute lines of the macro-menu files, in reading order.
int MacroAttributeCount();
const char* MacroAttributeSpec(int i);
const char* MacroAttributeDescription(int i);

// The engine's statement keywords and constants and the editor's member
// table, for word completion; 0 while no engine is bound.
int MacroVocabularyLists(const MacroKeywordRow** keywords, int* keywordCount, const MacroConstantRow** constants,
                         int* constantCount, const MacroPropertyEntry** members);
