// A fake of the macro host's services: no macro runs; event macros are
// counted.
#include "fakes/fakes.h"

#include "macrohost/services.h"

int MacroRunning = 0;
int16_t AutoMacrosDisabled = 0;

void RunAutoOpen(Document*) { FakeCalls.eventMacros++; }
int RunAutoOpenSeries(Document*, int)
{
    FakeCalls.eventMacros++;
    return 0;
}
void RunRegisteredAutoSaved(Document*) { FakeCalls.eventMacros++; }
int RunAutoOpened() { return 0; }
int RunAutoOpenedSeries(int) { return 0; }
