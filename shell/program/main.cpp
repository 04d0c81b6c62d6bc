// Entry of the program vjw: picks the display backend ($VJ_BACKEND, else
// X11) and runs the editor.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "plat/kernel.h"
#include "plat/remote.h"
#include "shell/cmdline.h"
#include "shell/startup.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)main.cpp version=1";

// The desktop passes names in UTF-8; the editor's names are in Shift-JIS,
// as its file routines take them back to the same names on disk.  A
// character no name of the editor's leads back to becomes 〓, and the
// name is refused when it is opened.
static std::vector<std::string> ArgumentTexts;
static std::vector<char*> ArgumentPointers;

static void TakeArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; i++) ArgumentTexts.push_back(plat::ProgramNameOfDiskPath(argv[i]));
    for (std::string& text : ArgumentTexts) ArgumentPointers.push_back(text.data());
    ArgumentPointers.push_back(nullptr);
    SetProgramArguments(argc, ArgumentPointers.data());
}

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
    plat::EndSessionOnSignals();
    TakeArguments(argc, argv);
    // An editor of this user already running on this display is the
    // previous instance: the command line goes to it.
    HINSTANCE previous = plat::RemoteRunning() ? HINSTANCE(plat::ProgramInstance() + 1) : HINSTANCE(0);
    int result = WinMain(plat::ProgramInstance(), previous, const_cast<char*>(""), SW_SHOWNORMAL);
    backend->close();
    return result;
}
