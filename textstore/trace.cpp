// Trace lines go, by level, nowhere (0), to the outside debug monitor
// window (1) or to the debugger output (2 and more).  Every line is
// formatted into a 256-byte buffer of our own, bounded; the monitor is
// given a pointer to that buffer with the line (it reads at most the
// buffer's size and never writes to us), and nothing is ever written into
// memory the monitor hands back.
#include "textstore/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"

[[maybe_unused]] static const char Version[] = "@(#)trace.cpp version=1";

static int16_t TraceLevel = 0;
static HWND MonitorWindow = 0;
static unsigned LineChars = 0;  // characters since the last LF (debugger output)
static char MonitorLine[TRACE_LINE_SIZE];

int Ctl3dInUse = 0;

int SetDebugLevel(int level)
{
    if (level >= 0) TraceLevel = int16_t(level);
    return TraceLevel;
}

int AttachDebugMonitor()
{
    if (MonitorWindow && IsWindow(MonitorWindow)) return 1;
    MonitorWindow = FindWindow("ZumiDebugWClass", nullptr);
    if (MonitorWindow && SendMessage(MonitorWindow, WM_USER, 0, 0)) return 1;
    MonitorWindow = 0;
    return 0;
}

static void WriteDebuggerOutput(const char* line)
{
    OutputDebugString(line);
    if (std::strchr(line, '\n')) {
        LineChars = 0;
        return;
    }
    LineChars += unsigned(std::strlen(line));
    if (LineChars > 60) {
        OutputDebugString("\n");
        LineChars = 0;
    }
}

static void WriteTraceLine(int level, const char* line)
{
    if (level <= 0) return;
    if (level == 1) {
        if (!MonitorWindow || !IsWindow(MonitorWindow)) return;
        lstrcpyn(MonitorLine, line, sizeof MonitorLine);
        SendMessage(MonitorWindow, WM_USER + 1, 0, LPARAM(MonitorLine));
        return;
    }
    WriteDebuggerOutput(line);
}

void DebugPrintf(const char* format, ...)
{
    if (TraceLevel == 0) return;
    char line[TRACE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteTraceLine(TraceLevel, line);
}

void TracePrintfForced(const char* format, ...)
{
    if (TraceLevel == 0) return;
    char line[TRACE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteTraceLine(100, line);
}

// The stack check fills the unused stack below the caller with 0xCC at
// start and finds at exit how deep it was written since.  The area is our
// own stack below the current frame, so the sanitizer is kept out of it.
static constexpr unsigned STACK_PROBE = 48 * 1024;
static uint8_t* StackTop = nullptr;  // highest byte of the area
static uint8_t* StackLimit = nullptr;

unsigned ReportStackUse(unsigned used)
{
    if (!used) return 0;
    DebugPrintf("stack used = %u ", used);
    if (used > 8800) {
        MessageBeep(UINT(-1));
        MessageBeep(UINT(-1));
        DebugPrintf("-------------------");
    }
    return used;
}

__attribute__((no_sanitize("address"), noinline)) static void FillStack()
{
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    StackTop = reinterpret_cast<uint8_t*>(here - 256);
    StackLimit = reinterpret_cast<uint8_t*>(here - 256 - STACK_PROBE);
    for (volatile uint8_t* p = StackLimit; p < StackTop; p++) *p = 0xCC;
}

__attribute__((no_sanitize("address"), noinline)) static unsigned MeasureStack()
{
    if (!StackTop) return 0;
    volatile uint8_t* p = StackLimit;
    while (p < StackTop && *p == 0xCC) p++;
    if (p >= StackTop) return 0;
    return unsigned(StackTop - const_cast<uint8_t*>(p));
}

void DebugStackCheck(int phase)
{
    if (phase == 1) FillStack();
    else if (phase == 2) ReportStackUse(MeasureStack());
}

static constexpr int HEAP_RECORD_SIZE = 101;
static HGLOBAL HeapRecord[HEAP_RECORD_SIZE];
static int HeapRecordCount = 0;

static bool IsOwnBlock(const GLOBALENTRY& e)
{
    if (e.wType == GT_FREE || e.wType == GT_INTERNAL || e.wType == GT_SENTINEL) return false;
    HINSTANCE self = GetModuleHandle(nullptr);
    return e.hOwner == GetCurrentTask() || e.hOwner == self || e.hOwner == 0;
}

void DebugHeapCheck(int flag)
{
    GLOBALENTRY e{};
    e.dwSize = sizeof e;
    if (flag) {
        HeapRecordCount = 0;
        for (BOOL ok = GlobalFirst(&e, GLOBAL_ALL); ok && HeapRecordCount < HEAP_RECORD_SIZE;
             ok = GlobalNext(&e, GLOBAL_ALL))
            if (IsOwnBlock(e)) HeapRecord[HeapRecordCount++] = e.hBlock;
        return;
    }
    static const char* const TypeNames[] = {"??", "dgroup", "data", "code", "task", "", "module"};
    int listed = 0;
    bool large = false;
    for (BOOL ok = GlobalFirst(&e, GLOBAL_ALL); ok; ok = GlobalNext(&e, GLOBAL_ALL)) {
        if (!IsOwnBlock(e)) continue;
        bool known = false;
        for (int i = 0; i < HeapRecordCount; i++) known = known || HeapRecord[i] == e.hBlock;
        if (known) continue;
        if (++listed > 100) {
            DebugPrintf("over 100");
            break;
        }
        if (e.wType == GT_RESOURCE) continue;
        const char* type = e.wType < 7 ? TypeNames[e.wType] : "??";
        DebugPrintf("%d:%6ldB h=%4x l=%d pl=%d owner=%4x type=%d %s\n", listed, long(e.dwBlockSize),
                    unsigned(e.hBlock), int(e.wcLock), int(e.wcPageLock), unsigned(e.hOwner),
                    int(e.wType), type);
        if (e.wType != GT_CODE && e.dwBlockSize > 8192) large = true;
    }
    if (large) SystemMessageBox(0, "メモリ", "残り", MB_OK);
}

HTASK FindTaskByInstance(HINSTANCE instance)
{
    TASKENTRY t{};
    t.dwSize = sizeof t;
    for (BOOL ok = TaskFirst(&t); ok; ok = TaskNext(&t))
        if (t.hInst == instance) return t.hTask;
    return 0;
}

typedef BOOL (*Ctl3dCall)(HINSTANCE);
static HINSTANCE Ctl3dLibrary = 0;
static Ctl3dCall Ctl3dUnregister = nullptr;

static Ctl3dCall BindCtl3d(HINSTANCE lib, const char* name)
{
    return reinterpret_cast<Ctl3dCall>(reinterpret_cast<void (*)()>(GetProcAddress(lib, name)));
}

int EnableCtl3d(HINSTANCE instance)
{
    HINSTANCE lib = LoadLibrary("CTL3DV2.DLL");
    if (lib <= 32) lib = LoadLibrary("CTL3D.DLL");
    if (lib <= 32) return 0;
    auto reg = BindCtl3d(lib, "CTL3DREGISTER");
    auto autoSub = BindCtl3d(lib, "CTL3DAUTOSUBCLASS");
    auto unreg = BindCtl3d(lib, "CTL3DUNREGISTER");
    if (reg && autoSub && unreg && reg(instance)) {
        autoSub(instance);
        Ctl3dLibrary = lib;
        Ctl3dUnregister = unreg;
        return 1;
    }
    FreeLibrary(lib);
    return 0;
}

void DisableCtl3d(HINSTANCE instance)
{
    if (!Ctl3dLibrary) return;
    if (Ctl3dUnregister) Ctl3dUnregister(instance);
    FreeLibrary(Ctl3dLibrary);
    Ctl3dLibrary = 0;
    Ctl3dUnregister = nullptr;
    Ctl3dInUse = 0;
}

LRESULT ImeSetOpen(HWND window, int open)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
    if (!mem) return 0;
    auto* ime = static_cast<IMESTRUCT*>(GlobalLock(mem));
    if (!ime) {
        GlobalFree(mem);
        return 0;
    }
    ime->fnc = IME_SETOPEN;
    ime->wParam = WPARAM(open);
    GlobalUnlock(mem);
    LRESULT result = SendIMEMessageEx(window, LPARAM(mem));
    GlobalFree(mem);
    return result;
}
