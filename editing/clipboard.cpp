// The clipboard: the cut buffer goes out as CF_TEXT with each line's own
// line end, and comes back through the loader, which reads the clipboard's
// text into the cut buffer while CutBufferFromClipboard is set.
#include "editing/clipboard.h"

#include <cstring>

#include "common/wstr.h"
#include "editing/select.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/undo.h"

// Moves text between the cut buffer and the Windows clipboard. Export walks the cut buffer line by
// line into one global memory block and hands that block over; refill makes the loader reread the
// cut buffer document while CutBufferFromClipboard redirects its input. ClipboardMode is a
// separate switch, held on for the duration of one command handler.
[[maybe_unused]] static const char Version[] = "@(#)clipboard.cpp version=1";

int CutBufferFromClipboard;
int ClipboardMode;

void RunInClipboardMode(Document* doc, void (*handler)(Document*))
{
    // The old value is put back instead of 0, so a nested run leaves the mode on for the outer
    // command.
    int saved = ClipboardMode;
    ClipboardMode = 1;
    handler(doc);
    ClipboardMode = saved;
}

void ExportCutBufferToClipboard()
{
    Document* buffer = BufferDocument(CUT_BUFFER_SLOT);
    if (buffer->LoadedBytes <= 0 || buffer->RowCount < 2) return;
    char* line = TakeScratchBuffer();
    if (!line) return;
    if (!OpenClipboard(FrameWindow)) {
        ReleaseScratchBuffer(line);
        return;
    }
    EmptyClipboard();
    // One byte per row is less than a CRLF needs; the 10000 spare bytes and the check in the loop
    // cover the difference.
    uint32_t size = uint32_t(buffer->LoadedBytes) + uint32_t(buffer->RowCount) + 10000;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    char* out = handle ? static_cast<char*>(GlobalLock(handle)) : nullptr;
    if (!out) {
        if (handle) GlobalFree(handle);
        CloseClipboard();
        ReleaseScratchBuffer(line);
        return;
    }
    uint32_t used = 0;
    int32_t lines = BufferLineCount(CUT_BUFFER_SLOT);
    bool escapes = DoubleByteMode();
    for (int32_t n = 0; n < lines; n++) {
        uint16_t flags = 0;
        int length = ReadLineCopy(buffer, n, line, &flags);
        if (length < 0) break;
        // A line grows by at most two bytes for its line end, so 1000 spare bytes also leave room
        // for the final NUL.
        if (used + uint32_t(length) + 1000 > size) {
            LOG_ERROR("%lu %lu", static_cast<unsigned long>(used), static_cast<unsigned long>(size));
            break;
        }
        for (int i = 0; i < length; i++) {
            uint8_t c = uint8_t(line[i]);
            if (IsLeadByte(c) && i + 1 < length) {
                out[used++] = char(c);
                out[used++] = line[++i];
            } else if (c == 0xFF && escapes && i + 1 < length) {
                out[used++] = line[++i];  // the escaped byte itself
            } else {
                out[used++] = c ? char(c) : ' ';
            }
        }
        switch (flags & LINE_END_MASK) {
        case LINE_END_CRLF: out[used++] = '\r'; out[used++] = '\n'; break;
        case LINE_END_LF: out[used++] = '\n'; break;
        case LINE_END_CR: out[used++] = '\r'; break;
        default: break;
        }
    }
    out[used] = 0;
    GlobalUnlock(handle);
    HGLOBAL shrunk = GlobalReAlloc(handle, used + 10, GMEM_MOVEABLE);
    if (shrunk) handle = shrunk;
    // Once this succeeds the system owns the block, so it is not freed here.
    SetClipboardData(CF_TEXT, handle);
    CloseClipboard();
    ReleaseScratchBuffer(line);
}

int RefillCutBufferFromClipboard()
{
    Document* buffer = BufferDocument(CUT_BUFFER_SLOT);
    // The flag must span both loader calls, since LoadUpToRow may still be reading, and it is
    // cleared on failure too.
    CutBufferFromClipboard = 1;
    int ok = RereadDocument(buffer);
    if (ok) LoadUpToRow(buffer, 200);
    CutBufferFromClipboard = 0;
    if (!ok) return 0;
    InvalidateBufferWindow(CUT_BUFFER_SLOT);
    DropCutBufferUndo();
    buffer->WholeLines = 0;
    return 1;
}
