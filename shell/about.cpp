// The about box.  It keeps the table of every module's version marker
// (gathered by the build from the modules' own marker texts) and sums their
// version numbers into the build number.
#include "shell/about.h"

#include <cstdlib>
#include <cstring>

#include "editing/commands.h"
#include "shell/services.h"

[[maybe_unused]] static const char Version[] = "@(#)about.cpp version=1";

static const char* const Markers[] = {
#include "markers.inc"
    nullptr,
};

const char* ModuleMarker(int index)
{
    constexpr int count = int(sizeof Markers / sizeof Markers[0]) - 1;
    return index >= 0 && index < count ? Markers[index] : nullptr;
}

unsigned long BuildNumber()
{
    unsigned long sum = 0;
    for (int i = 0; Markers[i]; i++) {
        const char* number = std::strstr(Markers[i], " version=");
        if (number) sum += std::strtoul(number + 9, nullptr, 10);
    }
    return sum;
}

// Stand-in: the dialog is not built yet; the command only sets the error flag.
void VersionDialog(Document*) { CommandErrorFlag = 1; }
