// Macro list dialogs and the macro commands around them: running main of
// the macro file being edited, and the engine's version and vocabulary for
// other Parts.
#include "macrohost/services.h"

#include <cstring>

#include "editing/commands.h"
#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/macrocmds.h"
#include "textstore/msgbox.h"
#include "textstore/save.h"

[[maybe_unused]] static const char Version[] = "@(#)macrolist.cpp version=2";

// Stand-in: the macro list dialogs are not built yet; the command only sets the error flag.
void MacroList(Document*) { CommandErrorFlag = 1; }
// Stand-in: macro files are not read for their documentation yet.
int HasMacroCommandHelp(unsigned) { return 0; }
// Stand-in: macro files are not read for their documentation yet.
void ShowMacroCommandHelp(unsigned) {}

int32_t MacroEngineVersion(char* buffer)
{
    if (buffer) buffer[0] = 0;
    if (!MacroEngineBound) return 0;
    return int32_t(Engine.MacroFunction(6, buffer, nullptr));
}

static bool HasMacExtension(const char* path)
{
    const char* dot = path ? strrchr(path, '.') : nullptr;
    return dot && !strchr(dot, '/') && strcasecmp(dot, ".MAC") == 0;
}

void MacroExecMain(Document*)
{
    if (!MacroEngineLoaded()) return ReportMacroEngineMissing();
    Document* found = nullptr;
    int count = 0;
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN || !HasMacExtension(doc->Pathname)) continue;
        found = doc;
        count++;
    }
    if (count != 1) {
        MessageDialogPrintf("マクロ main実行", MD_OK | MD_ESCAPE | MD_ICON, 0, "%s",
                            count ? "拡張子が MAC のファイルを複数編集しています"
                                  : "拡張子が MAC のファイルを１つも編集していません");
        return;
    }
    if (found->Modified || found->ConvertOnSave) {
        const int saved = SaveDocument(found, found->Pathname);
        if (saved != 1) return;
    }
    char path[PATH_BUFFER_SIZE];
    strncpy(path, found->Pathname, sizeof path - 1);
    path[sizeof path - 1] = 0;
    RunMacroFile(path, nullptr);
}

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
