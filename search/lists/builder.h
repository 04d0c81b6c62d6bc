// The outline store and its builder: one list of one-line entries, each
// for a line of the current document that matches the rules of an outline
// kind, with the line's number in front so that the entry can be jumped to.
#pragma once

#include <cstdint>

#include "textstore/document.h"

enum : int16_t {
    OUTLINE_PREPROCESSOR = 0,
    OUTLINE_FUNCTION = 1,
    OUTLINE_MARK = 2,
    OUTLINE_INCLUDE_DEFINE = 3,
    OUTLINE_USER = 4,
    OUTLINE_CASE = 5,
    OUTLINE_STRUCT = 6,
    OUTLINE_COMMENT = 7,
    OUTLINE_CONTROL = 8,
    OUTLINE_CAPTION = 9,
    OUTLINE_KIND_COUNT = 10,
};

// One row of the kinds' table: the dialog's title (at most 24 bytes), the
// noun of the "nothing found" message (at most 17) and the help context of
// the dialog.
struct OutlineKindRow {
    const char* Title;
    const char* Noun;
    uint16_t HelpContext;
};
extern const OutlineKindRow OutlineKinds[OUTLINE_KIND_COUNT];

inline constexpr int OUTLINE_MAX_ENTRIES = 4096;
inline constexpr int OUTLINE_TABLE_SIZE = OUTLINE_MAX_ENTRIES + 2;
inline constexpr int OUTLINE_CHUNK_SIZE = 65000;
inline constexpr int OUTLINE_CHUNK_LIMIT = 64000;
inline constexpr int OUTLINE_MAX_CHUNKS = 11;
inline constexpr int OUTLINE_ENTRY_MAX = 500;
inline constexpr int OUTLINE_SUBJECTS = 256;
inline constexpr int16_t THREAD_PLACED = -2;

// What the mail and bulletin-board kinds know of an entry.
struct MessageRecord {
    int16_t Number;  // -1 none, -2 placed by the thread ordering
    int16_t Parent;
    uint8_t FirstOfSubject;
    uint8_t Subject;
    char* MessageId;
};

struct OutlineStore {
    char* Chunks[OUTLINE_MAX_CHUNKS];
    int16_t ChunkCount;
    char** Entries;          // OUTLINE_TABLE_SIZE; Entries[Count] is where the next one goes
    uint16_t Count;
    MessageRecord* Records;  // OUTLINE_TABLE_SIZE
    char** Subjects;         // OUTLINE_SUBJECTS
    int16_t Kind;
    int16_t Selected;
    int16_t PrefixColumn;
    int16_t PageSwitch;
    int32_t StopRow, StopLine;  // -1: the last build reached the end
    int16_t ToToolList;         // the build goes to the resident list (no progress text)
};
extern OutlineStore Outline;

// 1, or 0 (logged) when any part cannot be allocated.
int AllocOutline();
void FreeOutline();
// Scans the document for the store's kind from a display row; the count.
uint16_t BuildOutline(Document* doc, int32_t startRow);
// Stores one entry (control bytes blanked, cut to 500 bytes); 0 when the
// build must stop (entry limit or no room).
int StoreOutlineEntry(const char* text);

// The 80-byte name field holds the name followed by blanks; 1 when found.
int FindCFunctionName(char* out, const char* line);
int FindPascalRoutineName(char* out, const char* line);
const char* MatchAsmConditional(const char* text, int first, int second, int length);
int IsAsmProcLine(const char* buffer);

// The number an entry starts with (at column 0, or 25 for the name form);
// in the page form (page - 1) * pageLine + line.
uint32_t ReadEntryNumber(const char* entry, int column, int pageForm, int pageLine);
// The column where the number of an entry of the kind stands.
int EntryNumberColumn(int kind, int language);

bool IsCIdentStart(int c);
bool IsCIdentChar(int c);
bool IsAsmIdentStart(int c);
bool IsAsmIdentChar(int c);
bool IsIdentStartChar(int c);
bool IsIdentChar(int c);

// Where a scan stands: the line read last with its logical line and first
// display row.  Mail recognisers read on through it.
struct BlockScan;
struct OutlineScan {
    Document* Doc;
    BlockScan* Walk;         // the block scan that reads the lines
    const LineRecord* Line;  // null at the end of the document
    int32_t LineNumber;
    int32_t RowNumber;
    int Stopped;        // 1: stop early
};
// Steps to the next line; 0 at the end.
int OutlineScanNext(OutlineScan* scan);
// The 1-based number printed for the scan's line.
uint32_t OutlineScanNumber(const OutlineScan* scan);
