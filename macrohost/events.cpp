// Event macros.  Stand-in: there is no macro engine binding yet, so no event
// macro runs.
#include "macrohost/events.h"

uint16_t EventMacrosDisabled;

// Stand-in: does not run AutoOpen yet.
void RunAutoOpen(Document*) {}

// Stand-in: does not run the VAOPEN series yet.
void RunAutoOpenSeries(Document*, int) {}

// Stand-in: does not run the registered AutoSaved macros yet.
void RunRegisteredAutoSaved(Document*) {}
