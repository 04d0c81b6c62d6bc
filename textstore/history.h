// The file history: the last 40 files edited, most recent first, each with
// the place the user was at.  The block is allocated at start-up with the
// documents' buffers.
#pragma once

#include <cstdint>

#include "textstore/document.h"

inline constexpr int FILE_HISTORY_COUNT = 40;
inline constexpr int HISTORY_MARK_COUNT = 30;
inline constexpr int HISTORY_PATH_SIZE = 261;

struct [[gnu::packed]] FileHistoryEntry {
    int16_t WindowRect[4];    // left, top, width, height in the MDI client
    int16_t CursorByte;       // within the cursor's logical line
    int32_t TopLine;
    int32_t CursorLine;
    int32_t LastChangedLine;  // -1 none
    int32_t JumpHistory[JUMP_HISTORY_SIZE];
    int32_t Marks[HISTORY_MARK_COUNT];  // ascending; ends at the first -1
    uint32_t FileTime;        // DOS time low, date high
    char Path[HISTORY_PATH_SIZE];  // empty: not in use
};
static_assert(sizeof(FileHistoryEntry) * FILE_HISTORY_COUNT == FILE_HISTORY_BLOCK_SIZE);

// Entry i (0 the most recent), null before start-up allocated the block.
FileHistoryEntry* FileHistoryAt(int index);

// Stores 30 marks into an entry (its fields are unaligned).
void SetHistoryMarks(FileHistoryEntry* entry, const int32_t marks[HISTORY_MARK_COUNT]);

int FileHistoryAdd(Document* doc, bool touchOnly);
int FileHistoryDelete(int index, bool ask);
int FileHistoryDeleteMarked(const uint8_t flags[FILE_HISTORY_COUNT], const uint16_t indexes[FILE_HISTORY_COUNT]);
void FileHistoryAddOpenWindows();
void RestoreHistoryMarks(Document* doc, const FileHistoryEntry* entry, bool noReading);
