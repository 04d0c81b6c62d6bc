// Event macros that the text store runs (what the other Parts call).
#pragma once

#include <cstdint>

#include "textstore/document.h"

// While set, AutoOpen, AutoOpened and the key and click hooks are not run.
extern uint16_t EventMacrosDisabled;

void RunAutoOpen(Document* doc);
void RunAutoOpenSeries(Document* doc, int flag);
void RunRegisteredAutoSaved(Document* doc);
