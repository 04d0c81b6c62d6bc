// Macro list dialogs.  Stand-in: the commands are not built yet.
#include "macrohost/services.h"

#include "editing/commands.h"
#include "macrohost/host.h"
#include "macrohost/macrocmds.h"

[[maybe_unused]] static const char Version[] = "@(#)macrolist.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MacroExecMain(Document*) { CommandErrorFlag = 1; }
void MacroList(Document*) { CommandErrorFlag = 1; }
// Stand-in: macro files are not read for their documentation yet.
int HasMacroCommandHelp(unsigned) { return 0; }
// Stand-in: no engine is bound yet, so there is no version to tell.
int32_t MacroEngineVersion(char* buffer)
{
    if (buffer) buffer[0] = 0;
    return 0;
}
// Stand-in: macro files are not read for their documentation yet.
void ShowMacroCommandHelp(unsigned) {}

int MacroVocabularyLists(const MacroKeywordRow** keywords, int* keywordCount, const MacroConstantRow** constants,
                         int* constantCount, const MacroPropertyEntry** members)
{
    if (!MacroEngineBound || !Engine.MacroFunction) return 0;
    *keywordCount = 0;
    *constantCount = 0;
    *keywords = reinterpret_cast<const MacroKeywordRow*>(Engine.MacroFunction(2, keywordCount, nullptr));
    *constants = reinterpret_cast<const MacroConstantRow*>(Engine.MacroFunction(3, constantCount, nullptr));
    *members = MacroPropertyTable();
    return 1;
}
// Stand-in: there is no macro list yet; the field stays as it is.
void PickMacroIntoField(HWND, HWND) {}
