// File preview (dialog 277) and the sorted file list: files shown without
// opening them as documents.
#pragma once

#include <cstdint>

#include "win.h"

inline constexpr int IDD_FILE_PREVIEW = 277;
enum : int {
    IDC_PREVIEW_PATH = 27700,
    IDC_PREVIEW_TEXT = 27701,
    IDC_PREVIEW_DELETE = 27702,
    IDC_PREVIEW_CONFIRM = 27703,
};

// The code of the next preview: 0 detect, 1 Shift-JIS, 2 EUC-JP, 3 JIS.
extern int PreviewTextCode;

// The decoder's progress through one file's bytes.
struct PreviewDecoder {
    int Code;     // 1 Shift-JIS, 2 EUC-JP, 3 JIS
    int Column;   // 0..80
    int Shift;    // JIS: 0 ASCII, 1 kanji, 2 half-width kana
    int Used;     // input bytes taken so far
};
// Converts in[decoder->Used..n) into out (out holds at least limit + 8
// bytes) until the output is longer than limit; lines of at most 80
// columns, CR LF line ends.  The output length.
int DecodePreviewText(PreviewDecoder* decoder, const uint8_t* in, int n, char* out, int length, int limit);

// Fills control 27701 of the dialog with the decoded start of the file,
// kb kilobytes read (2..58); 1, or 0 when reading failed.
int LoadFilePreview(HWND dialog, const char* path, int kb);
// Runs dialog 277 for a file in a code (as PreviewTextCode); 1 when the
// file was deleted.
int RunFilePreview(HWND owner, const char* path, int code);
int ShowFilePreview(HWND owner, const char* path);
BOOL CALLBACK PreviewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One entry of the sorted list.
struct FileListEntry {
    uint32_t Size;
    uint16_t Time, Date;
    char* Name;  // directories as "/NAME"
    uint8_t Attributes;
};
// The order of two entries: files before directories; sort 0 name, 1
// extension, 2 date oldest first, 3 newest first (ties by name); any
// other sort value by name.
int CompareFileEntries(const FileListEntry* a, const FileListEntry* b, int sort);
// Fills a list box (or none) with the files, directories and drives of a
// path with one pattern.  kind: the sort in the low word, show binary in
// the high word.  1, or 0 when the block cannot be had.
int FillFileListSorted(HWND listBox, const char* path, uint32_t kind, int showBackup, const char* binaryExt);
// The same with the Open dialog's settings.
int FillFileList(HWND listBox, const char* path);
