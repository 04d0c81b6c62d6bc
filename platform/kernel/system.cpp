// Version and system information, the debug output, beeps, the error mode
// and the kernel's string routines.
#include "win.h"
#include "plat/beep.h"
#include "plat/unicode.h"

#include <string>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Answers small system calls from constants and a few process-wide variables, and supplies the
// byte-string routines. MessageBeep makes no sound itself: it counts the call and passes it to the
// handler, if one is set. The error mode is merely stored and handed back.
plat::BeepHandler beepHandler;
unsigned beeps;
UINT errorMode;
UINT handleCount = 20;

}  // namespace

namespace plat {

void SetBeepHandler(BeepHandler handler) { beepHandler = handler; }
unsigned BeepCount() { return beeps; }

}  // namespace plat

// Windows 3.10 in the low word (major in the low byte), DOS 6.20 in the high
// word (major in the high byte).
DWORD GetVersion() { return 0x06140A03; }

DWORD GetWinFlags() { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87 | WF_PAGING; }

void OutputDebugString(LPCSTR text) {
    if (text && std::getenv("VJ_DEBUG_OUTPUT")) std::fputs(text, stderr);
}

void MessageBeep(UINT type) {
    beeps++;
    if (beepHandler) beepHandler(type);
}

void FatalExit(int code) { std::_Exit(code); }

void FatalAppExit(UINT, LPCSTR message) {
    if (message) std::fprintf(stderr, "%s\n", message);
    std::_Exit(255);
}

UINT SetErrorMode(UINT mode) {
    UINT old = errorMode;
    errorMode = mode;
    return old;
}

UINT SetHandleCount(UINT count) {
    if (count > 255) count = 255;
    // The count grows but does not shrink: asking for 10 at the start still answers 20, and 300 is
    // cut to 255.
    if (count > handleCount) handleCount = count;
    return handleCount;
}

LPSTR lstrcpy(LPSTR dst, LPCSTR src) { return std::strcpy(dst, src); }

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
    if (size <= 0) return dst;
    size_t n = 0;
    while (n + 1 < (size_t)size && src[n]) n++;
    // At most size - 1 bytes are copied, so the terminator fits: size 4 turns "sound" into "sou".
    // memmove allows the two buffers to overlap.
    std::memmove(dst, src, n);
    dst[n] = 0;
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) { return std::strcat(dst, src); }

int lstrlen(LPCSTR s) { return s ? (int)std::strlen(s) : 0; }

int lstrcmp(LPCSTR a, LPCSTR b) { return std::strcmp(a, b); }

// Folds A to Z alone, byte by byte, so the result does not depend on the locale.
int lstrcmpi(LPCSTR a, LPCSTR b) {
    for (;; a++, b++) {
        unsigned ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

BOOL IsDBCSLeadByte(BYTE c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

extern char** environ;

LPSTR GetDOSEnvironment() {
    static std::string block;
    block.clear();
    for (char** e = environ; e && *e; e++) {
        std::string sjis;
        // An empty entry must be skipped, since its lone terminator would read as the end of the
        // block.
        if (!plat::Utf8ToSjis(*e, &sjis) || sjis.empty()) continue;
        block += sjis;
        block += '\0';
    }
    block += '\0';
    // The text belongs to the static string, so the next call overwrites what this one returned.
    return block.data();
}
