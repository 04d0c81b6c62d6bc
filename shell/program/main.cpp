// Entry of the program vjw: picks the display backend ($VJ_BACKEND, else
// X11) and runs the editor.
#include <cstdio>

#include "platform/backend/backend.h"
#include "plat/kernel.h"
#include "shell/cmdline.h"
#include "shell/startup.h"
#include "win.h"

int main(int argc, char** argv)
{
    plat::Backend* backend = plat::BackendFromEnvironment();
    if (!backend) {
        std::fputs("vjw: no display (set DISPLAY, or VJ_BACKEND=headless)\n", stderr);
        return 1;
    }
    // A backend that cannot reach its display says so in one line.
    if (!backend->open()) return 1;
    plat::SelectBackend(backend);
    SetProgramArguments(argc, argv);
    int result = WinMain(plat::ProgramInstance(), 0, const_cast<char*>(""), SW_SHOWNORMAL);
    backend->close();
    return result;
}
