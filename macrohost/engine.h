// Binding the macro engine and running macros (what the other Parts call).
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "macrohost/services.h"

// The macro engine is wanted and, after start-up, bound (1 at load);
// written by start-up and by the engine binding.
extern int16_t MacroFeatureOn;
// Binds the engine library; 0 when it cannot be had.
int LoadMacroEngine();
int UnloadMacroEngine();
// Opens the macro file of a macro command for editing.
void EditMacroCommand(unsigned id);
// The library the engine is loaded from ("VJWMAC.DLL"; tests load others).
extern const char* MacroEngineLibraryName;
