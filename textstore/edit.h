// The line edit primitives: replace bytes in one line, remove a line,
// insert a line.  Each keeps block, table and document counts, records
// undo, marks the line changed, re-wraps it and splits a block that would
// overflow.  Built on them: splitting and joining lines, the line-delete
// buffer, line-flag setters, re-wrapping and block compaction.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "textstore/rows.h"

inline constexpr int EDIT_BLOCK_LIMIT = 8176;   // bytes of records after an edit
inline constexpr int EDIT_BLOCK_SLACK = 50;
inline constexpr int REPLACE_SPLIT_POINT = 4096;
inline constexpr int INSERT_SPLIT_POINT = 4088;
inline constexpr int COMPACT_TAKE_BELOW = 7936;
inline constexpr int COMPACT_FILL = EDIT_BLOCK_LIMIT - 64;

extern const char LINE_TOO_LONG_TEXT[];  // "１行の長さは約2000文字までです"
// Tells the user that a line would grow beyond MAX_LINE_LENGTH.
void ShowLineTooLong();

int ReplaceInLine(Document* doc, int32_t row, int offset, int deleteCount, const char* bytes,
                  int insertCount, int flags);
int RemoveLine(Document* doc, int32_t row);
int InsertLine(Document* doc, int32_t row, const char* text, int length, uint16_t flags);
int ReplaceWouldBreakLine(Document* doc, int32_t row, int offset, int deleteCount, const char* bytes,
                          int insertCount);
int SplitBlock(Document* doc, BlockEntry* entry, int position);
int StoredByteCount(const char* text, int length);
int LineEndDelta(int oldFlags, int newFlags);
void MarkCommentDirty(Document* doc, int32_t row);
void ShiftSecondViewRows(Document* doc, int32_t delta);
void RewrapDangakeRows(Document* doc, int32_t row);
int SplitLineAtCursor(Document* doc, const RowInfo* cursorRow, uint16_t flags);
int JoinWithNextLine(Document* doc, const RowInfo rows[2]);
int LineDeleteBufferPush(const char* text, int length, uint16_t flags);
int LineDeleteBufferTop(RowInfo* info);
int LineDeleteBufferDrop();
// Flags of a line record; the line-end bits are never touched.
void SetLineFlags(Document* doc, LineRecord* line, uint16_t bits);
void ClearLineFlags(Document* doc, LineRecord* line, uint16_t bits);
void ToggleLineFlags(Document* doc, LineRecord* line, uint16_t bits);
void RewrapRows(Document* doc, int32_t limit);
void RewrapDocument(Document* doc);
void RememberViewLines(Document* doc);
void RestoreViewLines(Document* doc);
void CompactBlocks(Document* doc);
