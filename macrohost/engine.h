// Binding the macro engine and running macros (what the other Parts call).
#pragma once

#include <cstdint>

#include "textstore/document.h"

// Set while a macro (event macro or macro file) runs.
extern int MacroRunning;

int MacroEngineLoaded();
void RunMacroSpec(const char* macro);
void RunMacroCommand(unsigned id);
uint16_t MacroMenuItemCommand(unsigned menuId);
int MacroCommandRefusal(Document* doc, unsigned id, char* reason);
uint16_t RegisterMacroCommand(const char* macro);
const char* MacroStatusText();
// The macro engine is wanted and, after start-up, bound (1 at load).
extern int16_t MacroFeatureOn;
// Binds the engine library; 0 when it cannot be had.
int LoadMacroEngine();
int UnloadMacroEngine();
// Opens the macro file of a macro command for editing.
void EditMacroCommand(unsigned id);
