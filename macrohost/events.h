// Event macros that the text store runs (what the other Parts call).
#pragma once

#include <cstdint>

#include "textstore/document.h"

// While set, AutoOpen, AutoOpened and the key and click hooks are not run.
extern int16_t AutoMacrosDisabled;

void RunAutoOpen(Document* doc);
void RunAutoOpenSeries(Document* doc, int flag);
void RunRegisteredAutoSaved(Document* doc);

// Command handlers.
void MacroDisableAuto(Document* doc);
void MacroEnableAuto(Document* doc);

// The key hooks AutoKey and AutoVKey: the code, possibly changed; -1
// swallows the input.
int RunAutoKey(int code);
int RunAutoVKey(int key);
// The event macros of start, exit and closing; 1 when a macro ran.
int RunAutoInit();
int RunAutoExit();
int RunAutoClosed(Document* doc);
// The VACLOSE series; the number of files run.
int RunAutoClosedSeries(Document* doc, int run);
int RunRegisteredAutoClosed(Document* doc);
// The event macro of a window just opened, and its VAOPND series (run 1;
// run 0 only counts the files).
int RunAutoOpened();
int RunAutoOpenedSeries(int run);
