// Two fixed pools of work buffers serve the many short-lived texts of the
// editor without a heap call each time: the first free buffer is handed
// out; an exhausted pool falls back to the heap, and such a buffer is
// freed when released.  Pool buffers are zero-filled once, never cleared
// on reuse.
#include "textstore/scratch.h"

#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/settings.h"
#include "textstore/trace.h"

// Lends out fixed-size work buffers and wraps heap and global-block allocation so that failures
// are logged. AllocPool fills a pool's slots from the front, TakeBuffer marks a slot busy, and
// ReleaseBuffer finds it again by comparing addresses. The remaining functions test a text for a
// cut double-byte character, beep and set a window's caption.
[[maybe_unused]] static const char Version[] = "@(#)scratch.cpp version=1";

struct BufferPool {
    char* Buffers[SMALL_BUFFER_COUNT];
    uint16_t InUse[SMALL_BUFFER_COUNT];
    int Count;
    uint16_t Size;
};

static BufferPool SmallPool{{}, {}, SMALL_BUFFER_COUNT, SMALL_BUFFER_SIZE};
static BufferPool ScratchPool{{}, {}, SCRATCH_BUFFER_COUNT, SCRATCH_BUFFER_SIZE};

static int AllocPool(BufferPool& pool)
{
    for (int i = 0; i < pool.Count; i++) {
        // The mark is cleared even where the buffer already exists, so call this only while no
        // buffer of the pool is lent out.
        pool.InUse[i] = 0;
        if (pool.Buffers[i]) continue;
        pool.Buffers[i] = static_cast<char*>(AllocZeroed(pool.Size));
        if (!pool.Buffers[i]) {
            LOG_ERROR0();
            return 0;
        }
    }
    return 1;
}

// Needs every pool buffer released first: a later release would no longer find its address in a
// slot and would treat it as a heap buffer.
static void FreePool(BufferPool& pool)
{
    for (int i = 0; i < pool.Count; i++) {
        FreeZeroed(pool.Buffers[i]);
        pool.Buffers[i] = nullptr;
        pool.InUse[i] = 0;
    }
}

// Index of the buffer taken, -1 for a heap buffer.
static char* TakeBuffer(BufferPool& pool, int* index)
{
    *index = -1;
    for (int i = 0; i < pool.Count; i++) {
        if (pool.InUse[i]) continue;
        // Slots fill from the front, so an empty one means no later slot has a buffer either; a
        // pool not yet filled thus serves from the heap.
        if (!pool.Buffers[i]) break;
        pool.InUse[i] = 1;
        *index = i;
        return pool.Buffers[i];
    }
    return static_cast<char*>(AllocZeroed(pool.Size));
}

static int ReleaseBuffer(BufferPool& pool, void* buffer)
{
    if (!buffer) return -1;
    for (int i = 0; i < pool.Count; i++)
        if (pool.Buffers[i] == buffer) {
            pool.InUse[i] = 0;
            return i;
        }
    FreeZeroed(buffer);
    return -1;
}

int AllocSmallBuffers() { return AllocPool(SmallPool); }
void FreeSmallBuffers() { FreePool(SmallPool); }
int AllocScratchBuffers() { return AllocPool(ScratchPool); }
void FreeScratchBuffers() { FreePool(ScratchPool); }

char* TakeSmallBuffer()
{
    int index;
    return TakeBuffer(SmallPool, &index);
}

void ReleaseSmallBuffer(void* buffer) { ReleaseBuffer(SmallPool, buffer); }

char* TakeScratchBuffer()
{
    int index;
    char* b = TakeBuffer(ScratchPool, &index);
    // Slot 0 and heap buffers (-1) leave no trace; output starts with the second slot, when
    // buffers are held at the same time.
    if (index > 0 && SetDebugLevel(-1)) DebugPrintf("<%d ", index);
    return b;
}

void ReleaseScratchBuffer(void* buffer)
{
    int index = ReleaseBuffer(ScratchPool, buffer);
    if (index > 0 && SetDebugLevel(-1)) DebugPrintf("%d>", index);
}

void* AllocZeroed(uint16_t size)
{
    // A size of 0 asks for one byte, so that null can only mean failure.
    void* p = _fcalloc(1, size ? size : 1);
    if (!p) LOG_ERROR("%d", int(size));
    return p;
}

void FreeZeroed(void* p)
{
    if (p) _ffree(p);
}

void* GlobalAllocLock(uint16_t flags, uint32_t size)
{
    HGLOBAL mem = GlobalAlloc(flags, size);
    void* p = mem ? GlobalLock(mem) : nullptr;
    if (!p) {
        if (mem) GlobalFree(mem);
        LOG_ERROR("%x %ld", unsigned(flags), long(size));
    }
    return p;
}

void GlobalUnlockFree(void* p)
{
    if (!p) return;
    // GlobalHandle returns the handle in the low word.
    HGLOBAL mem = HGLOBAL(GlobalHandle(p) & 0xFFFF);
    // Nonzero means other locks remain; the block is then logged and stays allocated.
    if (GlobalUnlock(mem)) {
        LOG_ERROR("%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
        return;
    }
    if (GlobalFree(mem))
        LOG_ERROR("%lx %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)),
                  static_cast<unsigned long>(mem));
}

// Returns 2 when the n bytes end in the first half of a double-byte character, else 1. A byte up
// to 0x80 counts as no lead byte, so a character starts right after it and the scan may begin
// there. A lone lead byte moves i to 2, which is count + 1, giving 2.
int EndsInLeadByte(const char* text, int16_t n)
{
    if (!DoubleByteMode()) return 1;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    int count = n;
    if (count <= 0) return 1;
    if (count >= 2) {
        if (p[count - 1] <= 0x80) return 1;
        if (p[count - 2] <= 0x80) {
            p += count - 1;
            count = 1;
        } else {
            int h = count / 2;
            if (p[h] <= 0x80) {
                p += h + 1;
                count -= h + 1;
            }
        }
    }
    int i = 0;
    while (i < count) i += (IsLeadByte(p[i]) || p[i] == 0xFF) ? 2 : 1;
    return i == count + 1 ? 2 : 1;
}

void BeepUnlessMuted()
{
    if (!(GetVjModeMask() & VJMODE_NO_BEEP)) MessageBeep(UINT(-1));
}

void SetProductCaption(HWND window)
{
    char title[129];
    char caption[160];
    GetWindowText(window, title, sizeof title);
    FormatBoxCaption(title, caption, sizeof caption);
    SetWindowText(window, caption);
}

void DialogInitHook(HWND) {}
