// The swap file of the text pool.  There is no header or index in the
// file: which block belongs to which document is kept only in the block
// tables.  A bitmap says which block numbers hold a block.
#include "textstore/swapfile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"

[[maybe_unused]] static const char Version[] = "@(#)swapfile.cpp version=1";

int SwapErrorPending = 0;
int SwapSpaceWarning = 0;
int SwapMessageShowing = 0;

static char SwapPath[PATH_SIZE];
static HFILE SwapHandle = HFILE_ERROR;
static bool SwapOpen = false;
static uint8_t* Bitmap = nullptr;
static size_t BitmapBytes = 0;
static int FirstFreeHint = 0;
static int BlockCount = 0;
static int CheckCountdown = 0;
static int64_t LastFreeBytes = -1;

static constexpr int64_t SPACE_DANGER = 524288;  // 512 KB
static constexpr int64_t SPACE_LOW = 1048576;    // 1 MB

const char* SwapFilePath() { return SwapPath; }
int SwapBlockCount() { return BlockCount; }
int SwapCheckCountdown() { return CheckCountdown; }

static char DriveLetterOf(const char* path)
{
    if (std::isalpha(uint8_t(path[0])) && path[1] == ':') return char(std::toupper(uint8_t(path[0])));
    return 'C';
}

// The full name of a path, as the file layer parses it; false when it
// cannot be resolved.
static bool ResolvePath(char* path)
{
    OFSTRUCT of{};
    if (OpenFile(path, &of, OF_PARSE) == HFILE_ERROR) return false;
    return CopyPathBounded(path, of.szPathName) != 0;
}

static bool IsOnFixedDisk(const char* path)
{
    return GetDriveType(DriveLetterOf(path) - 'A') == DRIVE_FIXED;
}

// Makes the swap file in a directory; false when it cannot be made there
// (logged).  It is created new and private to its owner, never through a
// link planted under its name; a name another instance took moves on to
// the next.
static bool MakeSwapFileIn(const char* directory)
{
    char dir[PATH_SIZE];
    if (!CopyPathBounded(dir, directory)) return false;
    size_t n = std::strlen(dir);
    bool bareDrive = n == 2 && dir[1] == ':';
    if (!bareDrive && n && dir[n - 1] != '/' && dir[n - 1] != '\\') {
        if (n + 1 >= size_t(PATH_SIZE)) return false;
        std::strcat(dir, "/");
    }
    char path[PATH_SIZE];
    std::strcpy(path, dir);
    if (!AppendTempFileName(path)) return false;
    std::strcpy(SwapPath, path);
    if (!ResolvePath(path) || !IsOnFixedDisk(path)) return false;
    // The folder as resolved, with its '/'.
    *(std::strrchr(path, '/') + 1) = 0;
    DeleteAbandonedTempFiles(path);
    SwapHandle = CreateTempFile(path);
    if (SwapHandle == HFILE_ERROR) {
        LOG_ERROR("%s %d", SwapPath, int(GetDosError()));
        return false;
    }
    std::strcpy(SwapPath, path);
    return true;
}

static void FreeBitmap()
{
    _ffree(Bitmap);
    Bitmap = nullptr;
    BitmapBytes = 0;
}

// Makes the map hold number n: it doubles, the new part zero.
static bool BitmapHolds(int n)
{
    size_t need = size_t(n) / 8 + 1;
    if (need <= BitmapBytes) return true;
    size_t bytes = BitmapBytes ? BitmapBytes : SWAP_BITMAP_BYTES;
    while (bytes < need) bytes *= 2;
    auto* grown = static_cast<uint8_t*>(_frealloc(Bitmap, bytes));
    if (!grown) {
        LOG_ERROR("%lu", static_cast<unsigned long>(bytes));
        return false;
    }
    std::memset(grown + BitmapBytes, 0, bytes - BitmapBytes);
    Bitmap = grown;
    BitmapBytes = bytes;
    return true;
}

int CreateSwapFile()
{
    FreeBitmap();
    if (!BitmapHolds(0)) {
        LOG_ERROR0();
        return 0;
    }
    FirstFreeHint = BlockCount = CheckCountdown = 0;
    LastFreeBytes = -1;
    // The temporary directory of this system stands for the root of the
    // temporary drive.
    char tempDir[PATH_SIZE];
    if (!GetTempPath(sizeof tempDir, tempDir)) std::strcpy(tempDir, "/tmp/");
    bool tempDrive = CommonSettings.SwapDir[0] == 0;
    const char* directory = tempDrive ? tempDir : CommonSettings.SwapDir;
    for (;;) {
        if (MakeSwapFileIn(directory)) {
            SwapOpen = true;
            LastFreeBytes = SwapFreeBytes();
            return 1;
        }
        if (tempDrive) {
            MessageDialogPrintf("初期化", MD_OK | MD_ESCAPE | MD_ICON, 415,
                                "%s\n一時ファイルを作成できませんでした", SwapPath);
            LOG_ERROR0();
            FreeBitmap();
            return 0;
        }
        MessageDialogPrintf("初期化", MD_OK | MD_ESCAPE | MD_ICON, 432,
                            "%s\n一時ファイルを作成できません\n起動後、共通設定(システム)で"
                            "「一時ファイルディレクトリ」を正しく設定してください。",
                            SwapPath);
        directory = tempDir;
        tempDrive = true;
    }
}

void CloseSwapFile()
{
    if (SwapOpen) {
        _lclose(SwapHandle);
        SwapHandle = HFILE_ERROR;
        _dos_setfileattr(SwapPath, _A_NORMAL);
        DeleteMadeFile(SwapPath);
        SwapOpen = false;
    }
    FreeBitmap();
    FirstFreeHint = BlockCount = CheckCountdown = 0;
}

static bool BitSet(int n) { return Bitmap && size_t(n) / 8 < BitmapBytes && (Bitmap[n / 8] >> (n % 8)) & 1; }

int AllocSwapBlock()
{
    if (!Bitmap) return -1;
    // Every block before the hint is in use: the hint moves up to the free
    // one found, bytes of used blocks passed whole.
    int n = FirstFreeHint;
    while (n < BlockCount) {
        if (n % 8 == 0 && n + 8 <= BlockCount && Bitmap[n / 8] == 0xFF) {
            n += 8;
            continue;
        }
        if (!BitSet(n)) return FirstFreeHint = n;
        n++;
    }
    if (BlockCount >= SWAP_BLOCK_LIMIT || !BitmapHolds(BlockCount)) return -1;
    n = BlockCount;
    FirstFreeHint = n;
    BlockCount++;
    CheckSwapSpace();
    return n;
}

void FreeSwapBlock(int n)
{
    if (!Bitmap || n < 0 || size_t(n) / 8 >= BitmapBytes) return;
    Bitmap[n / 8] = uint8_t(Bitmap[n / 8] & ~(1 << (n % 8)));
    if (n < FirstFreeHint) FirstFreeHint = n;
}

void UseSwapBlock(int n)
{
    if (!Bitmap || n < 0 || n >= SWAP_BLOCK_LIMIT || !BitmapHolds(n)) return;
    Bitmap[n / 8] = uint8_t(Bitmap[n / 8] | (1 << (n % 8)));
}

// The retry prompt of a failed transfer; true to retry.  No minimises the
// frame and leaves SwapErrorPending set, which stops loading and long loops.
static bool AskRetry()
{
    SwapErrorPending = 1;
    SwapMessageShowing = 1;
    int answer = MessageBoxPrintf(nullptr, MB_YESNO,
                                  "一時ファイルエラー\nリトライしますか?\n[いいえ]を選ぶとデータが破壊されます");
    SwapMessageShowing = 0;
    if (answer == IDYES) {
        SwapErrorPending = 0;
        return true;
    }
    if (answer == IDNO && FrameWindow) ShowWindow(FrameWindow, SW_MINIMIZE);
    return false;
}

// Block n's place in the file.
static int64_t BlockOffset(int n) { return int64_t(n) * SWAP_BLOCK_SIZE; }

static int WarningsShown = 0;

int SwapWarningsShown() { return WarningsShown; }

static void ShowLowSpaceBox();

// A block that could not be written stays with its caller: asking for a
// retry would offer only a refusal that drops the block's text, and a full
// disk answers a retry at once with the same error.
static int WriteFailed(int n, int64_t offset)
{
    LOG_ERROR("%d %lx %d", int(SwapHandle), long(offset), int(GetDosError()));
    int64_t free = SwapFreeBytes();
    LOG_ERROR("%ld bytes free", long(free));
    FreeSwapBlock(n);
    ResetSwapSpaceCheck();
    if (free <= SPACE_LOW) {
        ShowLowSpaceBox();
    } else {
        SwapMessageShowing = 1;
        MessageBoxPrintf(nullptr, MB_OK | MB_ICONEXCLAMATION, "一時ファイルエラー");
        SwapMessageShowing = 0;
        WarningsShown++;
    }
    return SWAP_NOT_WRITTEN;
}

int WriteSwapBlock(const TextBlock* block)
{
    int n = AllocSwapBlock();
    DebugPrintf("{O=%u}", unsigned(n));
    if (n < 0) {
        // Asking again would find no number either: the caller keeps the
        // block and the edit that needed its slot fails.
        LOG_ERROR("%d %d", BlockCount, SWAP_BLOCK_LIMIT);
        MessageBoxPrintf(nullptr, MB_OK, "メモリが足りません");
        return SWAP_NO_NUMBER;
    }
    int64_t offset = BlockOffset(n);
    if (plat::SeekFile(SwapHandle, offset) != offset) return WriteFailed(n, offset);
    if (_lwrite(SwapHandle, block, SWAP_BLOCK_SIZE) != SWAP_BLOCK_SIZE) return WriteFailed(n, offset);
    UseSwapBlock(n);
    return n;
}

// Staging of a run: the blocks side by side, as the file holds them.
static uint8_t RunBuffer[SWAP_RUN_BLOCKS * SWAP_BLOCK_SIZE];

int WriteSwapRun(const TextBlock* const* blocks, int count)
{
    if (!Bitmap || SwapHandle == HFILE_ERROR || SwapErrorPending || count < 1 || count > SWAP_RUN_BLOCKS) return -1;
    int n = FirstFreeHint;
    while (n < BlockCount && BitSet(n)) n++;
    if (n > SWAP_BLOCK_LIMIT - count || !BitmapHolds(n + count - 1)) return -1;
    for (int i = 1; i < count; i++)
        if (n + i < BlockCount && BitSet(n + i)) return -1;
    for (int i = 0; i < count; i++) std::memcpy(RunBuffer + i * SWAP_BLOCK_SIZE, blocks[i], SWAP_BLOCK_SIZE);
    int64_t offset = BlockOffset(n);
    LONG bytes = LONG(count) * SWAP_BLOCK_SIZE;
    if (plat::SeekFile(SwapHandle, offset) != offset || _hwrite(SwapHandle, RunBuffer, bytes) != bytes) return -1;
    DebugPrintf("{O=%u+%d}", unsigned(n), count);
    for (int i = 0; i < count; i++) UseSwapBlock(n + i);
    if (n + count > BlockCount) BlockCount = n + count;
    // Every number below the run was in use (the scan from the hint found
    // none free): the next scan starts after it.
    FirstFreeHint = n + count;
    return n;
}

int ReadSwapBlock(TextBlock* block, int n)
{
    if (!CopySwapBlock(block, n)) return 0;
    FreeSwapBlock(n);
    return 1;
}

int CopySwapBlock(TextBlock* block, int n) { return CopySwapBlocks(block, n, 1); }

int CopySwapBlocks(TextBlock* blocks, int n, int count)
{
    if (n == int(BLOCK_NUMBER_NONE) || count < 1) return 0;
    if (n < 0 || n + count > BlockCount) {
        LOG_ERROR("bad block number=%d %d", n, BlockCount);
        return 0;
    }
    int64_t offset = BlockOffset(n);
    UINT bytes = UINT(count) * SWAP_BLOCK_SIZE;
    for (;;) {
        if (plat::SeekFile(SwapHandle, offset) != offset) {
            LOG_ERROR("%d %lx %d", int(SwapHandle), long(offset), int(GetDosError()));
            if (!AskRetry()) return 0;
            continue;
        }
        UINT got = _lread(SwapHandle, blocks, bytes);
        if (got == bytes) break;
        LOG_ERROR("%d %lx %d %d", int(SwapHandle), long(offset), n, int(GetDosError()));
        if (!AskRetry()) return 0;
    }
    return 1;
}

int64_t SwapFreeBytes()
{
    char dir[PATH_SIZE];
    std::strcpy(dir, SwapPath);
    char* slash = std::strrchr(dir, '/');
    if (slash) slash[1] = 0;
    return int64_t(PathFreeBytes(dir[0] ? dir : nullptr));
}

static void ShowLowSpaceBox()
{
    WarningsShown++;
    SwapMessageShowing = 1;
    MessageBoxPrintf(nullptr, MB_OK | MB_ICONINFORMATION,
                     "一時ファイル用のディスクがいっぱいです\n\n編集を続行するのは危険です !!\n"
                     "ドライブ %c: の空き容量を増やしてください\nまたは、ただちにＶＪを終了してください",
                     DriveLetterOf(SwapPath));
    SwapMessageShowing = 0;
}

void CheckSwapSpace()
{
    if (!SwapOpen) return;
    if (CheckCountdown > 0) {
        DebugPrintf("%d ", CheckCountdown);
        CheckCountdown--;
        return;
    }
    LastFreeBytes = SwapFreeBytes();
    DebugPrintf("DCheck %lld Free ", static_cast<long long>(LastFreeBytes));
    if (!SwapSpaceWarning) {
        if (LastFreeBytes <= SPACE_DANGER) {
            BeepUnlessMuted();
            SwapSpaceWarning = 1;
            ShowLowSpaceBox();
            if (FrameWindow && GetLastActivePopup(FrameWindow) == FrameWindow) {
                ShowWindow(FrameWindow, SW_MINIMIZE);
            } else {
                SwapSpaceWarning = 0;
            }
            return;
        }
        if (LastFreeBytes <= SPACE_LOW) {
            SwapSpaceWarning = 1;
            BeepUnlessMuted();
            CheckCountdown = 4;
            ShowLowSpaceBox();
            SwapSpaceWarning = 0;
            return;
        }
    }
    int64_t blocks = LastFreeBytes / SWAP_BLOCK_SIZE;
    CheckCountdown = blocks > 16 ? int(blocks / 2 > 0x3FFFFFFF ? 0x3FFFFFFF : blocks / 2) : 4;
}

void ResetSwapSpaceCheck() { CheckCountdown = 0; }

bool SwapSpaceLow() { return SwapOpen && WarningsShown > 0 && LastFreeBytes >= 0 && LastFreeBytes <= SPACE_LOW; }
