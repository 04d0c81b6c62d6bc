// Debug trace, start/exit diagnostics, the 3-D control library binding and
// the IME open/close switch.
#pragma once

#include <cstdint>

#include "win.h"

int SetDebugLevel(int level);  // negative: only read
int AttachDebugMonitor();
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TracePrintfForced(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugStackCheck(int phase);  // 1 at start, 2 at exit
void DebugHeapCheck(int flag);    // 1 at start, 0 at exit
HTASK FindTaskByInstance(HINSTANCE instance);
int EnableCtl3d(HINSTANCE instance);
void DisableCtl3d(HINSTANCE instance);
LRESULT ImeSetOpen(HWND window, int open);

// Editor-wide switch: 3-D dialog controls are in use; written by start-up
// when it enables them.
extern int Ctl3dInUse;

inline constexpr int TRACE_LINE_SIZE = 256;

// Bytes of stack used, as DebugStackCheck (2) measured it; 0 when nothing
// was measured.
unsigned ReportStackUse(unsigned used);
