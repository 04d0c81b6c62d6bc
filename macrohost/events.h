// Event macros that the shell and the text store run (what the other Parts
// call).
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "macrohost/services.h"

// The event macros of start, exit and closing; 1 when a macro ran.
int RunAutoInit();
int RunAutoExit();
int RunAutoClosed(Document* doc);
// The VACLSD series; the number of files found (run 0 only counts them).
int RunAutoClosedSeries(Document* doc, int run);
// Runs and frees the macros registered for the document's closing, and
// frees those registered for its saving.
int RunRegisteredAutoClosed(Document* doc);
void FreeRegisteredAutoMacros(Document* doc);
// A hook macro run quietly (a missing file or procedure is skipped), with
// an argument for @Command$(1) when given; MacroReturnStatus afterwards.
int RunHookMacro(const char* spec, const char* argument);
