// The file history.  Keeps 40 entries in the block allocated at start-up.
// Invariants: a path occurs at most once; entries not in use are at the
// end; paths are compared byte for byte.
#include "textstore/history.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "editing/services.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/textpool.h"
#include "textstore/rows.h"
#include "textstore/trace.h"

// Records where the user was in a document and puts line marks back when that document is opened
// again. FileHistoryAdd moves a document's entry to the front and, unless told only to touch it,
// copies its window, cursor, jumps and marks; RestoreHistoryMarks later applies the stored marks.
// The two delete functions close the gaps they make, because the search in FileHistoryAdd stops at
// the first empty path. All of them reach the shared block through FileHistoryAt and do nothing
// when it gives null.
[[maybe_unused]] static const char Version[] = "@(#)history.cpp version=1";


// Lowered only while FileHistoryAddOpenWindows runs, so that its many adds post no refresh each.
static bool RefreshAllowed = true;

void SetHistoryMarks(FileHistoryEntry* entry, const int32_t marks[HISTORY_MARK_COUNT]) {
    // The fields before JumpHistory take 22 bytes, so neither it nor Marks falls on a multiple of
    // four; copying bytes avoids an int32_t pointer to them.
    std::memcpy(reinterpret_cast<char*>(entry) + offsetof(FileHistoryEntry, Marks), marks,
                sizeof(int32_t) * HISTORY_MARK_COUNT);
}

FileHistoryEntry* FileHistoryAt(int index) {
    // Entries not in use are returned too; callers test Path[0].
    if (!FileHistoryBlock || index < 0 || index >= FILE_HISTORY_COUNT) return nullptr;
    return reinterpret_cast<FileHistoryEntry*>(FileHistoryBlock) + index;
}

static void Refresh() {
    if (RefreshAllowed) PostToolListRefresh(1);
}

static uint32_t DosNow() {
    _dosdate_t d;
    _dostime_t t;
    _dos_getdate(&d);
    _dos_gettime(&t);
    // Seconds are kept in steps of two to fit five bits: 14:30:20 gives 14 << 11 | 30 << 5 | 10 =
    // 0x73CA.
    uint32_t date = uint32_t((d.year - 1980) << 9 | d.month << 5 | d.day);
    uint32_t time = uint32_t(t.hour << 11 | t.minute << 5 | t.second / 2);
    return date << 16 | time;
}

int FileHistoryAdd(Document* doc, bool touchOnly) {
    if (!doc || doc->BufferKind != BUFFER_KIND_DOCUMENT || !doc->Pathname ||
        std::strcmp(doc->Pathname, UNTITLED_PATH) == 0)
        return 0;
    FileHistoryEntry* list = FileHistoryAt(0);
    if (!list) return 0;
    int found = -1;
    for (int i = 0; i < FILE_HISTORY_COUNT && list[i].Path[0]; ++i)
        if (std::strcmp(list[i].Path, doc->Pathname) == 0) {
            found = i;
            break;
        }
    Refresh();
    FileHistoryEntry kept;
    if (found >= 0) kept = list[found];
    // Found at 5, entries 0 to 4 move to 1 to 5 over the old copy, which is why it was saved in
    // kept. Not found, 0 to 38 move to 1 to 39 and the oldest drops out.
    int shift = found >= 0 ? found : FILE_HISTORY_COUNT - 1;
    if (shift > 0) std::memmove(&list[1], &list[0], size_t(shift) * sizeof(FileHistoryEntry));
    if (found >= 0) {
        list[0] = kept;
    } else {
        // Slot 0 still holds the former first entry's bytes; without this its marks would be
        // restored into the new file.
        int32_t none[HISTORY_MARK_COUNT];
        for (int32_t& m : none) m = -1;
        SetHistoryMarks(&list[0], none);
    }
    if (!touchOnly) {
        FileHistoryEntry& e = list[0];
        e.WindowRect[0] = doc->WindowRect.Left;
        e.WindowRect[1] = doc->WindowRect.Top;
        e.WindowRect[2] = doc->WindowRect.Width;
        e.WindowRect[3] = doc->WindowRect.Height;
        RowInfo row{};
        e.CursorByte = 0;
        // The cursor counts from the start of its row, the entry from the start of the logical
        // line: a row starting at byte 80 with the cursor at 5 gives 85.
        if (GetRowInfo(doc, doc->CursorRow, 1, &row, nullptr) > 0 && row.Text && row.Line)
            e.CursorByte = int16_t(row.Text - LineText(row.Line) + doc->CursorByte);
        e.TopLine = RowToLine(doc, doc->TopRow);
        e.CursorLine = RowToLine(doc, doc->CursorRow);
        e.LastChangedLine = doc->LastChangedLine;
        std::memcpy(reinterpret_cast<char*>(&e) + offsetof(FileHistoryEntry, JumpHistory), doc->JumpHistory,
                    sizeof doc->JumpHistory);
        int32_t marks[HISTORY_MARK_COUNT];
        CollectMarkedLinesForHistory(doc, marks, HISTORY_MARK_COUNT);
        SetHistoryMarks(&e, marks);
        e.FileTime = DosNow();
    }
    std::snprintf(list[0].Path, HISTORY_PATH_SIZE, "%s", doc->Pathname);
    return 1;
}

int FileHistoryDelete(int index, bool ask) {
    FileHistoryEntry* list = FileHistoryAt(0);
    if (!list || index < 0 || index >= FILE_HISTORY_COUNT) return 0;
    if (ask && MessageDialogPrintf("項目の削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 433,
                                   "%s を 一覧から削除します\nファイルを削除するわけではありません\nよろしいですか？",
                                   list[index].Path) != IDYES)
        return 0;
    // For the last index this moves nothing. Otherwise the last slot is left as a duplicate, so
    // its path is emptied next.
    std::memmove(&list[index], &list[index + 1], size_t(FILE_HISTORY_COUNT - 1 - index) * sizeof(FileHistoryEntry));
    list[FILE_HISTORY_COUNT - 1].Path[0] = 0;
    Refresh();
    return 1;
}

int FileHistoryDeleteMarked(const uint8_t flags[FILE_HISTORY_COUNT], const uint16_t indexes[FILE_HISTORY_COUNT]) {
    FileHistoryEntry* list = FileHistoryAt(0);
    if (!list) return 0;
    bool any = false;
    // flags and indexes run in parallel: flags[k] selects entry indexes[k]. Paths are only blanked
    // here, since moving entries now would make the remaining indexes wrong.
    for (int k = 0; k < FILE_HISTORY_COUNT; ++k)
        if (flags[k] && indexes[k] < FILE_HISTORY_COUNT) {
            list[indexes[k]].Path[0] = 0;
            any = true;
        }
    if (!any) return 0;
    int to = 0;
    for (int i = 0; i < FILE_HISTORY_COUNT; ++i)
        if (list[i].Path[0]) {
            if (to != i) list[to] = list[i];
            ++to;
        }
    // Slots past the kept entries may still hold copies of entries moved down.
    for (int i = to; i < FILE_HISTORY_COUNT; ++i) list[i].Path[0] = 0;
    Refresh();
    return 1;
}

void FileHistoryAddOpenWindows() {
    // Document windows in slot order stand for the bottom-to-top order of
    // the MDI client until the window manager can be walked.
    RefreshAllowed = false;
    // Each add goes to the front, so the last slot's document ends up most recent.
    for (int i = 0; i < MAX_DOCUMENTS; ++i) {
        Document* doc = &DocumentTable[size_t(i)];
        if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) FileHistoryAdd(doc, true);
    }
    RefreshAllowed = true;
}

// The line of the document's last loaded row, -1 for none.
static int32_t LastLoadedLine(Document* doc) {
    if (doc->RowCount <= 0) return -1;
    return RowToLine(doc, doc->RowCount - 1);
}

void RestoreHistoryMarks(Document* doc, const FileHistoryEntry* entry, bool noReading) {
    if (!doc || !entry) return;
    // Finds the furthest line needed, cursor included, so that enough of the file is loaded before
    // marks are set.
    int32_t highest = entry->CursorLine;
    for (int i = 0; i < HISTORY_MARK_COUNT; ++i) {
        int32_t m = entry->Marks[i];
        if (m < 0) break;
        if (m > highest) highest = m;
    }
    if (!noReading)
        while (LastLoadedLine(doc) <= highest && !doc->FullyLoaded)
            if (!LoadUpToRow(doc, highest + 300)) break;
    int next = 0;
    int32_t line = 0;
    int32_t last = LastLoadedLine(doc);
    for (int b = 0; b < doc->BlockCount && next < HISTORY_MARK_COUNT; ++b) {
        BlockEntry* e = &doc->BlockTable[b];
        TextBlock* block = TouchBlock(doc, e);
        if (!block) break;
        LineRecord* r = FirstLineRecord(block);
        for (unsigned k = 0; k < EntryLines(*e) && next < HISTORY_MARK_COUNT; ++k, r = NextLineRecord(r), ++line) {
            // Marks are matched in one forward pass, which relies on their ascending order: next
            // advances only on a match. A negative mark or one beyond the loaded lines ends both
            // loops.
            int32_t want = entry->Marks[next];
            if (want < 0 || want > last) {
                next = HISTORY_MARK_COUNT;
                break;
            }
            if (want == line) {
                SetLineFlags(doc, r, LINE_MARKED);
                ++next;
            }
        }
    }
    // Setting the stored marks again must not leave a count of changes behind.
    doc->MarkChangeCount = 0;
}
