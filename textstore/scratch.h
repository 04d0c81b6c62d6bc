// Work-buffer pools (ten of 288 bytes, five of 4,096 bytes), zero-filling
// and global-block allocation that log their failures, the cut test of a
// line text, the warning beep and the caption of the editor's dialogs.
#pragma once

#include <cstdint>

#include "win.h"

inline constexpr int SMALL_BUFFER_COUNT = 10;
inline constexpr int SMALL_BUFFER_SIZE = 288;
inline constexpr int SCRATCH_BUFFER_COUNT = 5;
inline constexpr int SCRATCH_BUFFER_SIZE = 4096;

int AllocSmallBuffers();
void FreeSmallBuffers();
char* TakeSmallBuffer();
void ReleaseSmallBuffer(void* buffer);
int AllocScratchBuffers();
void FreeScratchBuffers();
char* TakeScratchBuffer();
void ReleaseScratchBuffer(void* buffer);

void* AllocZeroed(uint16_t size);
void FreeZeroed(void* p);
void* GlobalAllocLock(uint16_t flags, uint32_t size);
void GlobalUnlockFree(void* p);

int EndsInLeadByte(const char* text, int16_t n);
void BeepUnlessMuted();
void SetProductCaption(HWND window);
void DialogInitHook(HWND dialog);

// Bit of the VJMODE option mask that silences the warning beep.
inline constexpr uint16_t VJMODE_NO_BEEP = 0x1000;
