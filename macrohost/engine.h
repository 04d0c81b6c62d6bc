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
