// The command line: options into editor-wide values, the program and start
// directories, and the full paths of VJW.INI and VJWMODE.INI.  Every value
// that is copied into a fixed buffer is checked against its size first; a
// value that does not fit is dropped, with a box that says so, and the
// option's default holds.
#include "shell/cmdline.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "textstore/modes.h"
#include "textstore/msgbox.h"
#include "textstore/winutil.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)cmdline.cpp version=1";

static int ArgCount;
static char** Args;

char StartDirectory[512];
char ProfilePath[SHELL_PATH_SIZE];
char ModeFilePath[SHELL_PATH_SIZE];
char KeyFileOption[SHELL_PATH_SIZE];
int KeyFileOptionGiven;
char MacroSpecOption[SHELL_PATH_SIZE];
int FrameIconOption;
int ClipboardStartOption, ReadOnlyOption, ResidentStartOption, ResidentSaveOption;
int ImeOption = -1;
int VerboseStart;
int IndependentOption;
int32_t JumpLineOption = -1;

static char ModeFileOption[SHELL_PATH_SIZE];
static char ProfileOption[SHELL_PATH_SIZE];
static int ModeFileOptionGiven, ProfileOptionGiven;

void SetProgramArguments(int argc, char** argv)
{
    ArgCount = argc;
    Args = argv;
}

int ProgramArgumentCount() { return ArgCount; }
const char* ProgramArgument(int index) { return index >= 0 && index < ArgCount ? Args[index] : ""; }

void ResetCommandLineOptions()
{
    StartDirectory[0] = ProfilePath[0] = ModeFilePath[0] = 0;
    KeyFileOption[0] = MacroSpecOption[0] = ModeFileOption[0] = ProfileOption[0] = 0;
    KeyFileOptionGiven = ModeFileOptionGiven = ProfileOptionGiven = 0;
    FrameIconOption = 0;
    ClipboardStartOption = ReadOnlyOption = ResidentStartOption = ResidentSaveOption = 0;
    ReadOnlyStartSwitch = 0;
    ImeOption = -1;
    VerboseStart = IndependentOption = 0;
    JumpLineOption = -1;
}

// Copies value when it fits with room for a name appended later; 0 when not.
static int CopyBounded(char* out, const char* value, size_t room)
{
    size_t n = std::strlen(value);
    if (n + room >= SHELL_PATH_SIZE) return 0;
    std::memcpy(out, value, n + 1);
    return 1;
}

// The value of the option argument arg into out, as CopyBounded does; a
// value that does not fit is reported and 0 returned.
static int TakeOptionValue(char* out, const char* arg, size_t room)
{
    if (CopyBounded(out, arg + 2, room)) return 1;
    MessageBoxPrintf("初期化", MB_ICONEXCLAMATION, "%.2s の値が長すぎるため使いません\n%.200s...", arg, arg + 2);
    return 0;
}

static int32_t ParseJumpLine(const char* value)
{
    while (*value == ' ' || *value == '\t') value++;
    if (*value == '-' || *value == '+') value++;
    int32_t n = 0;
    while (*value >= '0' && *value <= '9' && n < 100000000) n = n * 10 + (*value++ - '0');
    return n;
}

int IsOptionArgument(const char* arg)
{
    if (arg[0] == '-') return arg[1] != 0;
    if (arg[0] != '/' || !arg[1] || std::strchr(arg + 1, '/')) return 0;
    return _access(arg, 0) != 0;
}

void ParseCommandLine()
{
    for (int i = 1; i < ArgCount; i++) {
        const char* arg = Args[i];
        if (!IsOptionArgument(arg)) continue;
        const char* value = arg + 2;
        switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
        case '#': FrameIconOption = std::atoi(value); break;
        case 'C': ClipboardStartOption = 1; break;
        case 'D': ModeDebug(nullptr); break;
        case 'E': CharClassSingleByte(); break;
        case 'F': ModeFileOptionGiven = TakeOptionValue(ModeFileOption, arg, 12); break;
        case 'I':
            if (!lstrcmpi(value, "atok10")) ImeOption = 1;
            else if (!lstrcmpi(value, "!atok10")) ImeOption = 0;
            break;
        case 'J': JumpLineOption = ParseJumpLine(value); break;
        case 'K':
            // A -K value too long for the path buffer reads the default
            // file, never none.
            KeyFileOptionGiven = TakeOptionValue(KeyFileOption, arg, 0);
            break;
        case 'M':
            if (*value && !TakeOptionValue(MacroSpecOption, arg, 0)) MacroSpecOption[0] = 0;
            break;
        case 'N': UseCtl3d = 0; break;
        case 'O': {
            char canonical[512];
            if (TakeOptionValue(canonical, arg, 0) &&
                CanonicalizePath(canonical) == 0 && SetCurrentDir(canonical) == 0 &&
                std::strlen(canonical) < sizeof StartDirectory)
                std::strcpy(StartDirectory, canonical);
            break;
        }
        case 'P': ProfileOptionGiven = TakeOptionValue(ProfileOption, arg, 8); break;
        case 'Q': IndependentOption = 1; break;
        case 'R': ReadOnlyOption = 1; ReadOnlyStartSwitch = 1; break;
        case 'V': VerboseStart = 1; break;
        case 'Z':
            ResidentStartOption = 1;
            ResidentSaveOption = value[0] == '+';
            break;
        default: break;
        }
    }
}

void SetupDirectories()
{
    // A bare program name was found on the search path: the program file
    // itself tells where it is.
    const char* program = ArgCount > 0 ? Args[0] : "";
    char full[SHELL_PATH_SIZE] = "";
    if (std::strpbrk(program, "/\\")) {
        if (!_fullpath(full, program, sizeof full)) full[0] = 0;
    } else {
        int n = GetModuleFileName(0, full, sizeof full);
        if (n <= 0 || n >= int(sizeof full) - 1) full[0] = 0;
    }
    char* slash = std::strrchr(full, '/');
    if (slash) *slash = 0;
    if (full[0]) {
        for (char* p = full; *p; p++) if (*p == '\\') *p = '/';
        StripTrailingSlash(full);
        lstrcpyn(ProgramDirectory, full, sizeof ProgramDirectory);
    }
    if (!StartDirectory[0]) {
        // A current directory too long for the buffer leaves no start
        // directory (the current one is used as it is).
        char cur[SHELL_PATH_SIZE] = "";
        if (!GetCurrentDir(cur, sizeof cur) || CanonicalizePath(cur) != 0) cur[0] = 0;
        lstrcpyn(StartDirectory, cur, sizeof StartDirectory);
    }
    lstrcpyn(WorkDirectory, StartDirectory, sizeof WorkDirectory);
}

static void SetupOnePath(char* out, int given, const char* option, const char* name)
{
    char path[SHELL_PATH_SIZE];
    int ok = 0;
    if (given) {
        std::strcpy(path, option);
        size_t n = std::strlen(path);
        if (n && (path[n - 1] == '/' || path[n - 1] == '\\')) std::strcat(path, name);
        ok = CanonicalizePath(path) == 0;
    }
    if (!ok) {
        snprintf(path, sizeof path, "%s/%s", GetProgramDirectory(), name);
        CanonicalizePath(path);
    }
    lstrcpyn(out, path, SHELL_PATH_SIZE);
}

void SetupProfilePaths()
{
    SetupOnePath(ModeFilePath, ModeFileOptionGiven, ModeFileOption, "VJWMODE.INI");
    SetupOnePath(ProfilePath, ProfileOptionGiven, ProfileOption, "VJW.INI");
    SetModeFilePath(ModeFilePath);
}
