// Global and local memory blocks, the far heap and the memory figures.
//
// A block lives in one table slot; its handle is slot * 4 + 2, so that 0 is
// never a handle and a stray small integer is rarely one.  A locked block
// never moves: a reallocation that would move a locked block fails instead
// (the original moved the linear address under an unchanged selector, which a
// native pointer cannot follow).  Every byte a block gains is zero, so that
// contents never depend on what the heap held before.
#include "win.h"

#include <sys/sysinfo.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

struct Block {
    char* data;
    DWORD size;        // as asked
    DWORD capacity;    // allocated: size rounded up to 16 bytes
    UINT flags;        // GMEM_MOVEABLE, GMEM_DISCARDABLE, GMEM_SHARE as given
    uint8_t lockCount;
    bool used;
    bool discarded;
};

constexpr size_t kSlots = 16383;                 // handles up to 0xFFFE
constexpr DWORD kLargestBlock = 0x40000000;      // 1 GB: larger requests fail
std::array<Block, kSlots + 1> blocks;            // slot 0 is never used
size_t nextFree = 1;
std::map<uintptr_t, size_t> byAddress;           // start address -> slot

HGLOBAL HandleOf(size_t slot) { return (HGLOBAL)(slot * 4 + 2); }

Block* Find(HGLOBAL h) {
    if ((h & 3) != 2) return nullptr;
    size_t slot = h / 4;
    if (slot == 0 || slot > kSlots || !blocks[slot].used) return nullptr;
    return &blocks[slot];
}

DWORD RoundUp(DWORD bytes) { return bytes == 0 ? 16 : (bytes + 15) & ~15u; }

void Forget(const Block& b) {
    if (b.data) byAddress.erase((uintptr_t)b.data);
}

DWORD MachineFree() {
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    uint64_t bytes = (uint64_t)si.freeram * si.mem_unit + (uint64_t)si.bufferram * si.mem_unit;
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (DWORD)bytes;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (bytes > kLargestBlock) {
        SetDosError(DOSERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    size_t slot = 0;
    for (size_t n = 0; n < kSlots; n++) {
        size_t s = (nextFree - 1 + n) % kSlots + 1;
        if (!blocks[s].used) {
            slot = s;
            break;
        }
    }
    if (slot == 0) {
        SetDosError(DOSERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    DWORD capacity = RoundUp(bytes);
    char* data = static_cast<char*>(std::calloc(1, capacity));
    if (!data) {
        SetDosError(DOSERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    blocks[slot] = Block{data, bytes, capacity, flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE),
                         0, true, false};
    byAddress[(uintptr_t)data] = slot;
    nextFree = slot % kSlots + 1;
    return HandleOf(slot);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) {
    Block* b = Find(h);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
        if (flags & GMEM_DISCARDABLE) b->flags |= GMEM_DISCARDABLE;
        else b->flags &= ~GMEM_DISCARDABLE;
        return h;
    }
    bool moveable = (b->flags & GMEM_MOVEABLE) != 0;
    if (bytes == 0 && moveable) {
        // A moveable block reallocated to nothing is discarded; the handle stays.
        if (b->lockCount) return 0;
        Forget(*b);
        std::free(b->data);
        b->data = nullptr;
        b->size = 0;
        b->capacity = 0;
        b->discarded = true;
        return h;
    }
    if (bytes > kLargestBlock) {
        SetDosError(DOSERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (b->data && bytes <= b->capacity) {
        if (bytes > b->size) std::memset(b->data + b->size, 0, bytes - b->size);
        else std::memset(b->data + bytes, 0, b->capacity - bytes);   // shrunk bytes come back as zero
        b->size = bytes;
        b->discarded = false;
        return h;
    }
    // It must move: a locked block, or a fixed one not allowed to move, cannot.
    if (b->lockCount || (!moveable && !(flags & GMEM_MOVEABLE))) {
        SetDosError(DOSERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    DWORD capacity = RoundUp(bytes);
    char* data = static_cast<char*>(std::calloc(1, capacity));
    if (!data) {
        SetDosError(DOSERR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (b->data) {
        std::memcpy(data, b->data, b->size < bytes ? b->size : bytes);
        Forget(*b);
        std::free(b->data);
    }
    b->data = data;
    b->size = bytes;
    b->capacity = capacity;
    b->discarded = false;
    byAddress[(uintptr_t)data] = (size_t)(h / 4);
    return h;
}

void* GlobalLock(HGLOBAL h) {
    Block* b = Find(h);
    if (!b || b->discarded) return nullptr;
    if ((b->flags & GMEM_MOVEABLE) && b->lockCount < 0xFF) b->lockCount++;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    Block* b = Find(h);
    if (!b) return FALSE;
    if (b->lockCount) b->lockCount--;
    return b->lockCount != 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    Block* b = Find(h);
    if (!b) return h;
    Forget(*b);
    std::free(b->data);
    *b = Block{};
    return 0;
}

DWORD GlobalSize(HGLOBAL h) {
    Block* b = Find(h);
    if (!b || b->discarded) return 0;
    return b->capacity;
}

UINT GlobalFlags(HGLOBAL h) {
    Block* b = Find(h);
    if (!b) return 0;
    UINT f = b->lockCount;
    if (b->flags & GMEM_DISCARDABLE) f |= GMEM_DISCARDABLE;
    if (b->flags & GMEM_SHARE) f |= GMEM_SHARE;
    if (b->discarded) f |= GMEM_DISCARDED;
    return f;
}

DWORD GlobalHandle(const void* p) {
    auto it = byAddress.upper_bound((uintptr_t)p);
    if (it == byAddress.begin()) return 0;
    --it;
    const Block& b = blocks[it->second];
    if ((uintptr_t)p >= it->first + b.capacity) return 0;
    return HandleOf(it->second);
}

DWORD GlobalCompact(DWORD) { return MachineFree(); }

DWORD GetFreeSpace(UINT) { return MachineFree(); }

// Local blocks are global ones under another name; only the discardable
// flag differs in value.
static UINT LocalToGlobalFlags(UINT flags) {
    UINT g = flags & (LMEM_MOVEABLE | LMEM_ZEROINIT | LMEM_MODIFY);
    if (flags & LMEM_DISCARDABLE) g |= GMEM_DISCARDABLE;
    return g;
}

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return GlobalAlloc(LocalToGlobalFlags(flags), bytes); }
HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags) { return GlobalReAlloc(h, bytes, LocalToGlobalFlags(flags)); }
void* LocalLock(HLOCAL h) { return GlobalLock(h); }
BOOL LocalUnlock(HLOCAL h) { return GlobalUnlock(h); }
HLOCAL LocalFree(HLOCAL h) { return GlobalFree(h); }
UINT LocalSize(HLOCAL h) { return GlobalSize(h); }

UINT LocalFlags(HLOCAL h) {
    UINT f = GlobalFlags(h);
    if (f & GMEM_DISCARDABLE) f = (f & ~GMEM_DISCARDABLE) | LMEM_DISCARDABLE;
    return f;
}

HLOCAL LocalHandle(const void* p) { return (HLOCAL)GlobalHandle(p); }

// The far heap keeps each block's size in a 16-byte header for _fmsize.
namespace {
constexpr size_t kHeader = 16;
}

void* _fmalloc(size_t bytes) {
    if (bytes > kLargestBlock) return nullptr;
    char* p = static_cast<char*>(std::malloc(kHeader + bytes));
    if (!p) return nullptr;
    std::memcpy(p, &bytes, sizeof bytes);
    return p + kHeader;
}

void* _fcalloc(size_t count, size_t size) {
    if (size && count > kLargestBlock / size) return nullptr;
    void* p = _fmalloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

size_t _fmsize(void* p) {
    if (!p) return 0;
    size_t bytes;
    std::memcpy(&bytes, static_cast<char*>(p) - kHeader, sizeof bytes);
    return bytes;
}

void* _frealloc(void* p, size_t bytes) {
    if (!p) return _fmalloc(bytes);
    if (bytes > kLargestBlock) return nullptr;
    char* q = static_cast<char*>(std::realloc(static_cast<char*>(p) - kHeader, kHeader + bytes));
    if (!q) return nullptr;
    std::memcpy(q, &bytes, sizeof bytes);
    return q + kHeader;
}

void _ffree(void* p) {
    if (p) std::free(static_cast<char*>(p) - kHeader);
}

void hmemcpy(void* dst, const void* src, LONG bytes) {
    if (bytes > 0) std::memmove(dst, src, (size_t)bytes);
}

// TOOLHELP's walk over the global blocks; dwNext is the next slot to look at.
static BOOL FillGlobalEntry(GLOBALENTRY* e, size_t from) {
    for (size_t s = from; s <= kSlots; s++) {
        const Block& b = blocks[s];
        if (!b.used) continue;
        e->dwAddress = (DWORD)(uintptr_t)b.data;
        e->dwBlockSize = b.capacity;
        e->hBlock = HandleOf(s);
        e->wcLock = b.lockCount;
        e->wcPageLock = 0;
        e->wFlags = 0;
        e->wHeapPresent = FALSE;
        e->hOwner = GetCurrentTask();
        e->wType = GT_DATA;
        e->wData = 0;
        e->dwNext = (DWORD)(s + 1);
        e->dwNextAlt = 0;
        return TRUE;
    }
    return FALSE;
}

BOOL GlobalFirst(GLOBALENTRY* e, WORD) {
    if (!e || e->dwSize != sizeof(GLOBALENTRY)) return FALSE;
    return FillGlobalEntry(e, 1);
}

BOOL GlobalNext(GLOBALENTRY* e, WORD) {
    if (!e || e->dwSize != sizeof(GLOBALENTRY)) return FALSE;
    return FillGlobalEntry(e, e->dwNext);
}

// There are no 64 KB USER and GDI heaps to run short of.
BOOL SystemHeapInfo(SYSHEAPINFO* info) {
    if (!info || info->dwSize != sizeof(SYSHEAPINFO)) return FALSE;
    info->wUserFreePercent = 100;
    info->wGDIFreePercent = 100;
    info->hUserSegment = 0;
    info->hGDISegment = 0;
    return TRUE;
}
