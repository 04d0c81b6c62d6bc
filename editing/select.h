// Selections and cut buffers: the selection states, the ordered range the
// block commands work on, and the buffer documents of slots 20-22.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "editing/services.h"

// A character range in logical lines and byte offsets, start before end;
// CursorSide -1 when the cursor is at the start, 1 at the end, 0 both.
struct SelectionRange {
    int32_t StartLine;
    int16_t StartByte;
    int32_t EndLine;
    int16_t EndByte;
    int CursorSide;
};

// The titles of the buffers of slots 20, 21 and 22.
extern const char* const BufferTitles[3];

// Starts a character selection (state 2) at the cursor or ends the one in
// progress; false in buffer documents or when the cursor row is missing.
bool StartSelection(Document* doc);
bool GetSelectionRange(Document* doc, SelectionRange* range);
// The range last computed by a copy or cut (for drag and drop).
void SetSavedSelectionRange(const SelectionRange& range);
void GetSavedSelectionRange(SelectionRange* range);
// The selected text of a one-line character selection, at most max bytes
// with the NUL; tabs as "\t" with escapeTabs.  The length, 0 otherwise.
int GetSelectedLineText(Document* doc, char* buffer, int max, int escapeTabs);

Document* BufferDocument(int slot);
// Copies line `line` of the document into out (room for MAX_LINE_LENGTH
// bytes), so that no pointer into a block is kept; its length, -1 when the
// line is missing.
int ReadLineCopy(Document* doc, int32_t line, char* out, uint16_t* flags);
// The buffer's content lines (its lines before the empty last one).
int32_t BufferLineCount(int slot);
// 1 when the buffer has text (at least two rows).
int BufferHoldsText(int slot);
// Empties a buffer to its one empty line; 0 on failure.
int EmptyBuffer(int slot);
// Inserts a line before the buffer's last (empty) line; flags keep only the
// line end and the changed bit.
int AppendLineToBuffer(int slot, const char* text, int length, uint16_t flags);
void InvalidateBufferWindow(int slot);
// "%s %3u%%" in the status line at once; a null text clears it.
void ShowBlockProgress(int32_t first, int32_t current, int32_t last, const char* text);
// Opens a window on a buffer (no view upkeep follows).
void OpenBufferWindow(int slot, int mode);

// Command handlers.
void BlockBoxEdit(Document* doc);
void BlockBoxSelect(Document* doc);
void BlockEdit(Document* doc);
void BlockModeChange(Document* doc);
void BlockSelect(Document* doc);
void BlockSelectAll(Document* doc);

// The three buffer documents (slots 20-22) at start-up and exit; the
// creator answers 0 on failure.
int CreateCutBuffers();
void FreeCutBuffers();
