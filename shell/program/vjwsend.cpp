// vjwsend: sends command strings to the editor running on this display for
// this user, as other programs do: "IDM_FileSave", "$macro.mac,Proc",
// "IDD_..." or a bare command name; with -o a file spec to open
// ("name,line,column").  Exit status 0 when the editor took it, 1 when no
// editor answered or it refused a file (a line on standard error names
// it), 2 for a wrong call.
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/remote.h"
#include "plat/kernel.h"

[[maybe_unused]] static const char Version[] = "@(#)vjwsend.cpp version=1";

int main(int argc, char** argv)
{
    bool open = argc > 1 && std::strcmp(argv[1], "-o") == 0;
    int first = open ? 2 : 1;
    if (argc <= first) {
        std::fputs("usage: vjwsend [-o] text...\n", stderr);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; i++) {
        // In the editor's spelling, which leads back to the same names.
        std::string text = plat::ProgramNameOfDiskPath(argv[i]);
        if (text.size() > plat::REMOTE_TEXT_MAX) {
            std::fprintf(stderr, "vjwsend: longer than %zu bytes\n", plat::REMOTE_TEXT_MAX);
            return 2;
        }
        int64_t answer = 0;
        if (!plat::RemoteRequest(plat::REMOTE_SEND, open ? 3032 : 3035, text.c_str(), &answer)) {
            std::fputs("vjwsend: no editor answers on this display\n", stderr);
            status = 1;
        } else if (open && answer == 0) {
            // Neither opened nor kept for later (its waiting list is full).
            std::fprintf(stderr, "vjwsend: %s: the running editor did not take it\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
