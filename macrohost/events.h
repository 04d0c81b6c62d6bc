// Event macros that the text store runs (what the other Parts call).
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "macrohost/services.h"

// The event macros of start, exit and closing; 1 when a macro ran.
int RunAutoInit();
int RunAutoExit();
int RunAutoClosed(Document* doc);
// The VACLOSE series; the number of files run.
int RunAutoClosedSeries(Document* doc, int run);
int RunRegisteredAutoClosed(Document* doc);
