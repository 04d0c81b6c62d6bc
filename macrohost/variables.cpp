// The global string variables of macros, kept for the whole program run,
// and the upright-character table that @HanTateChar writes and the
// vertical painter reads.
#include "macrohost/variables.h"

#include <cstdlib>
#include <cstring>

#include "display/cells.h"

// Keeps named strings in a fixed table searched from the front, and a 256-entry table of flags for
// upright characters. Each table owns its memory until its free function runs. The flag table is
// made at the first write and shared with the painter through HanTateTable.
[[maybe_unused]] static const char Version[] = "@(#)variables.cpp version=2";

inline constexpr int GLOBAL_VARIABLE_COUNT = 400;

// Name and Value are both set or both null; a null Name marks a free slot.
struct GlobalVariable {
    char* Name;
    char* Value;
};

static GlobalVariable* GlobalVariables;

int AllocGlobalVariables()
{
    if (!GlobalVariables)
        GlobalVariables = static_cast<GlobalVariable*>(calloc(GLOBAL_VARIABLE_COUNT, sizeof(GlobalVariable)));
    return GlobalVariables != nullptr;
}

void FreeGlobalVariables()
{
    if (!GlobalVariables) return;
    for (int i = 0; i < GLOBAL_VARIABLE_COUNT; i++) {
        free(GlobalVariables[i].Name);
        free(GlobalVariables[i].Value);
    }
    free(GlobalVariables);
    GlobalVariables = nullptr;
}

int FindGlobalVariable(const char* name)
{
    if (!GlobalVariables || !name) return -1;
    for (int i = 0; i < GLOBAL_VARIABLE_COUNT; i++)
        if (GlobalVariables[i].Name && strcmp(GlobalVariables[i].Name, name) == 0) return i;
    return -1;
}

const char* GetGlobalVariable(const char* name)
{
    const int slot = FindGlobalVariable(name);
    // The pointer is good until the variable is set again or the table is freed.
    return slot < 0 ? "" : GlobalVariables[slot].Value;
}

void SetGlobalVariable(const char* name, const char* value)
{
    if (!GlobalVariables || !name) return;
    int slot = FindGlobalVariable(name);
    for (int i = 0; slot < 0 && i < GLOBAL_VARIABLE_COUNT; i++)
        if (!GlobalVariables[i].Name) slot = i;
    if (slot < 0) return;
    GlobalVariable& v = GlobalVariables[slot];
    free(v.Name);
    free(v.Value);
    v.Name = v.Value = nullptr;
    // The slot was emptied above, so stopping here is what removes the variable.
    if (!value || !value[0]) return;
    v.Name = strdup(name);
    v.Value = strdup(value);
    // If either copy fails, both go, so no name is left without a value.
    if (!v.Name || !v.Value) {
        free(v.Name);
        free(v.Value);
        v.Name = v.Value = nullptr;
    }
}

static uint8_t* UprightTable;

int IsUprightChar(int c) { return !UprightTable || UprightTable[c & 0xFF]; }

int SetUprightChar(int c, int upright)
{
    if (!UprightTable) {
        UprightTable = static_cast<uint8_t*>(malloc(256));
        if (!UprightTable) return 0;
        // Starts with all characters upright, so creating the table changes only the one being
        // written.
        memset(UprightTable, 1, 256);
        HanTateTable = UprightTable;
    }
    UprightTable[c & 0xFF] = upright ? 1 : 0;
    return 1;
}

void FreeUprightCharTable()
{
    // The painter's pointer is dropped before the memory it points to is freed.
    if (HanTateTable == UprightTable) HanTateTable = nullptr;
    free(UprightTable);
    UprightTable = nullptr;
}
