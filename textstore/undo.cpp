// Undo and redo.  Invariants of a document's history:
//   0 <= UndoPosition <= UndoCount < UndoCapacity;
//   every entry at or above UndoCount is empty (Data null, Size 0), so no
//   block is ever owned by two entries;
//   a group's Data holds exactly Size bytes of records, newest first.
// A step works on a copy of the group and empties the group before it
// replays it, so the group ends up holding exactly the inverse records that
// the replay made.  When recording fails inside a step, the group would
// replay against the wrong text: the step ends and the history is cleared.
#include "textstore/undo.h"

#include <cstring>

#include "editing/services.h"
#include "display/services.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "win.h"
#include "macrohost/services.h"
#include "search/services.h"

[[maybe_unused]] static const char Version[] = "@(#)undo.cpp version=1";

int16_t EditMode;

// Set when a record could not be made while a step rewrote a group.
static bool StepRecordFailed;


static const uint16_t CURSOR_MOVE_FLAGS = 0x8005;

static uint16_t GetU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

static void FreeGroup(UndoGroup& g)
{
    if (g.Data) FreeZeroed(g.Data);
    g = UndoGroup{};
}

// Moves the entries from `first` on down to index 0 and empties the entries
// they leave, so that no Data pointer is held twice.
static void DropOldestGroups(Document* doc, int count)
{
    UndoGroup* groups = doc->UndoGroups;
    for (int i = 0; i < count; i++) FreeGroup(groups[i]);
    int keep = doc->UndoCapacity - count;
    std::memmove(static_cast<void*>(groups), groups + count, size_t(keep) * sizeof(UndoGroup));
    for (int i = keep; i < doc->UndoCapacity; i++) groups[i] = UndoGroup{};
    doc->UndoPosition = int16_t(doc->UndoPosition - count);
    doc->UndoCount = int16_t(doc->UndoCount - count);
}

static void InvalidateNoErase(HWND window)
{
    if (window && window != BUFFER_WINDOW_HIDDEN) InvalidateRect(window, nullptr, FALSE);
}

// A change ends the selection and search highlight of the other view.
static void ClearSecondViewSelection(Document* doc)
{
    Document* other = doc->SecondWindow ? doc->SecondView : nullptr;
    if (other && (other->SelectState || other->SearchHighlight)) {
        other->SelectState = 0;
        other->SearchHighlight = 0;
        InvalidateNoErase(doc->SecondWindow);
    }
}

uint8_t* AddUndoRecord(Document* doc, int32_t line, uint16_t lineFlags, int type, uint16_t payloadSize)
{
    if (doc->BufferKind == BUFFER_KIND_CUT || doc->BufferKind == BUFFER_KIND_LINE_DELETE) return nullptr;
    if (EditMode >= EDIT_SPLITTING || !doc->UndoGroups) return nullptr;
    UndoRecord header;
    header.LineLow = uint16_t(line & 0xFFFF);
    header.Info = uint16_t(((line >> 16) & 0xFF) | (type & 0x0F) << 8);
    if (lineFlags & LINE_CHANGED) header.Info |= UNDO_HAD_CHANGED;
    if (doc->Modified) header.Info |= UNDO_WAS_MODIFIED;
    uint32_t size = uint32_t(payloadSize) + sizeof(UndoRecord);
    UndoGroup* groups = doc->UndoGroups;

    if (EditMode == EDIT_UNDOING || EditMode == EDIT_REDOING) {
        doc->UndoBlock = 0;
        int g = EditMode == EDIT_UNDOING ? doc->UndoPosition - 1 : doc->UndoPosition;
        if (g < 0 || g >= doc->UndoCapacity) {
            LOG_ERROR("%d %d", EditMode, g);
            StepRecordFailed = true;
            return nullptr;
        }
        UndoGroup& group = groups[g];
        bool continuing = doc->UndoContinue != 0;
        uint32_t newSize = size + (continuing ? group.Size : 0);
        uint8_t* data = newSize <= 0xFFFF ? static_cast<uint8_t*>(AllocZeroed(uint16_t(newSize))) : nullptr;
        if (!data) {
            LOG_ERROR("%lu", static_cast<unsigned long>(newSize));
            StepRecordFailed = true;
            return nullptr;
        }
        if (continuing) {
            if (group.Size) std::memcpy(data + size, group.Data, group.Size);
            header.Info |= UNDO_CONTINUED;
        }
        if (group.Data) FreeZeroed(group.Data);
        group.Data = data;
        group.Size = uint16_t(newSize);
        group.Flags &= uint8_t(~UNDO_SAVED);
        std::memcpy(data, &header, sizeof header);
        return data + sizeof header;
    }

    groups[doc->UndoPosition].Flags &= uint8_t(~UNDO_LINKED);
    if (MacroRunning && doc->UndoBlock && doc->UndoPosition > 0
        && doc->UndoBlockStart < doc->UndoPosition)
        doc->UndoContinue = 1;
    if (doc->UndoContinue && doc->UndoPosition - 1 < 0) {
        LOG_ERROR("%d", doc->UndoPosition - 1);
        doc->UndoContinue = 0;
    }
    if (doc->UndoContinue && groups[doc->UndoPosition - 1].Size + size >= UNDO_GROUP_LIMIT) {
        doc->UndoContinue = 0;
        groups[doc->UndoPosition].Flags |= UNDO_LINKED;
        DebugPrintf("f2(%d)", doc->UndoPosition);
    }
    if (doc->UndoContinue) {
        UndoGroup& group = groups[doc->UndoPosition - 1];
        uint32_t newSize = size + group.Size;
        uint8_t* data = static_cast<uint8_t*>(AllocZeroed(uint16_t(newSize)));
        if (!data) {
            LOG_ERROR("%lu", static_cast<unsigned long>(newSize));
            return nullptr;
        }
        if (group.Size) std::memcpy(data + size, group.Data, group.Size);
        if (group.Data) FreeZeroed(group.Data);
        header.Info |= UNDO_CONTINUED;
        std::memcpy(data, &header, sizeof header);
        group.Data = data;
        group.Size = uint16_t(newSize);
        group.Flags &= uint8_t(~UNDO_SAVED);
        if (group.Count < 0xFF) group.Count++;
        ClearSecondViewSelection(doc);
        return data + sizeof header;
    }
    uint8_t* data = static_cast<uint8_t*>(AllocZeroed(uint16_t(size)));
    if (!data) {
        LOG_ERROR("%lu", static_cast<unsigned long>(size));
        return nullptr;
    }
    std::memcpy(data, &header, sizeof header);
    for (int i = doc->UndoPosition; i < doc->UndoCount; i++) FreeGroup(groups[i]);
    UndoGroup& group = groups[doc->UndoPosition];
    if (group.Data) FreeZeroed(group.Data);
    group.Data = data;
    group.Size = uint16_t(size);
    group.Flags &= uint8_t(~UNDO_SAVED);
    group.Count = 1;
    doc->UndoPosition++;
    doc->UndoCount = doc->UndoPosition;
    if (doc->UndoPosition >= doc->UndoCapacity) {
        DropOldestGroups(doc, UNDO_TRIM_GROUPS);
        doc->UndoBlockStart = int16_t(doc->UndoBlockStart - UNDO_TRIM_GROUPS);
    }
    ClearSecondViewSelection(doc);
    return data + sizeof header;
}

int ApplyUndoRecord(Document* doc, const uint8_t* record, int groupSaved)
{
    if (doc->UndoCount < doc->UndoPosition) {
        LOG_ERROR("%d %d", doc->UndoCount, doc->UndoPosition);
        return -1;
    }
    int32_t oldRowCount = doc->RowCount;
    UndoRecord header;
    std::memcpy(&header, record, sizeof header);
    int32_t line = UndoRecordLine(&header);
    int type = UndoRecordType(&header);
    bool hadChanged = (header.Info & UNDO_HAD_CHANGED) != 0;
    bool wasModified = (header.Info & UNDO_WAS_MODIFIED) != 0;
    if (type > UNDO_BIG_PASTE) {
        LOG_ERROR("%d", type);
        return -1;
    }
    int32_t row = LineToRow(doc, line);
    if (row < 0) {
        LOG_ERROR("%ld", long(line));
        return -1;
    }
    const uint8_t* p = record + sizeof header;
    char* text = nullptr;
    if (type == UNDO_REPLACE || type == UNDO_DELETED_TEXT || type == UNDO_DELETED_LINE) {
        text = TakeScratchBuffer();
        if (!text) return -1;
    }
    int payload = 0;
    bool commonEnd = true;
    bool ok = true;
    RowInfo ri[2];
    switch (type) {
    case UNDO_REPLACE: {
        int offset = GetU16(p), d = GetU16(p + 2), i = GetU16(p + 4);
        std::memcpy(text, p + 6, size_t(d));
        ok = ReplaceInLine(doc, row, offset, i, text, d, -1);
        GotoLineColumn(doc, line, offset, CURSOR_MOVE_FLAGS);
        payload = 6 + d;
        break;
    }
    case UNDO_INSERTED_TEXT: {
        int offset = GetU16(p), i = GetU16(p + 2);
        ok = ReplaceInLine(doc, row, offset, i, "", 0, -1);
        GotoLineColumn(doc, line, offset, CURSOR_MOVE_FLAGS);
        payload = 4;
        break;
    }
    case UNDO_DELETED_TEXT: {
        int offset = GetU16(p), d = GetU16(p + 2);
        std::memcpy(text, p + 4, size_t(d));
        ok = ReplaceInLine(doc, row, offset, 0, text, d, -1);
        GotoLineColumn(doc, line, offset, CURSOR_MOVE_FLAGS);
        payload = 4 + d;
        break;
    }
    case UNDO_INSERTED_LINE:
        ok = RemoveLine(doc, row);
        hadChanged = true;
        if (doc->CursorRow >= doc->RowCount) doc->CursorRow = doc->RowCount - 1;
        if (doc->TopRow > doc->RowCount - 1) doc->TopRow = doc->RowCount - 1;
        GotoLineColumn(doc, line, 0, CURSOR_MOVE_FLAGS);
        break;
    case UNDO_DELETED_LINE: {
        int length = GetU16(p);
        uint16_t flags = GetU16(p + 2);
        std::memcpy(text, p + 4, size_t(length));
        ok = InsertLine(doc, row, text, length, flags);
        GotoLineColumn(doc, line, 0, CURSOR_MOVE_FLAGS);
        payload = 4 + length;
        break;
    }
    case UNDO_SPLIT:
        GotoLineColumn(doc, line, 0x7FFF, CURSOR_MOVE_FLAGS);
        if (!GetRowInfo(doc, doc->CursorRow, 2, ri, nullptr) || !ri[0].Text || !ri[1].Text) {
            commonEnd = false;
            break;
        }
        ok = JoinWithNextLine(doc, ri);
        RedrawCursorLine(doc);
        RedrawFromCursorLine(doc);
        break;
    case UNDO_JOIN: {
        int first = GetU16(p);
        uint16_t flags = GetU16(p + 2);
        payload = 4;
        GotoLineColumn(doc, line, first, CURSOR_MOVE_FLAGS);
        if (!GetRowInfo(doc, doc->CursorRow, 1, ri, nullptr) || !ri[0].Text) {
            commonEnd = false;
            break;
        }
        ok = SplitLineAtCursor(doc, ri, flags);
        GotoLineColumn(doc, line, first, CURSOR_MOVE_FLAGS);
        if (!(flags & LINE_CHANGED)) {
            if (!GetRowInfo(doc, doc->CursorRow, 1, ri, nullptr) || !ri[0].Text) {
                commonEnd = false;
                break;
            }
            ClearLineFlags(doc, ri[0].Line, LINE_CHANGED);
        }
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
        RedrawCursorLine(doc);
        RedrawFromCursorLine(doc);
        GotoRow(doc, doc->CursorRow + 1, CURSOR_MOVE_FLAGS);
        break;
    }
    case UNDO_BIG_CUT: {
        int start = GetU16(p);
        uint16_t lastFlags = GetU16(p + 2);
        payload = UNDO_BIG_CUT_PAYLOAD;
        GotoLineColumn(doc, line, start, CURSOR_MOVE_FLAGS);
        int32_t remembered = doc->CursorRow;
        PasteCutBuffer(doc, CUT_BUFFER_SLOT, 0);
        if (!GetRowInfo(doc, remembered, 1, ri, nullptr) || !ri[0].Text) {
            commonEnd = false;
            break;
        }
        if ((ri[0].Line->Flags & LINE_CHANGED) && !hadChanged)
            ClearLineFlags(doc, ri[0].Line, LINE_CHANGED);
        // The line where the paste ends keeps its mark when the cut's last
        // line carried one.
        if (lastFlags & LINE_CHANGED) hadChanged = true;
        break;
    }
    case UNDO_BIG_PASTE: {
        int32_t endLine;
        std::memcpy(&endLine, p, 4);
        int start = GetU16(p + 4), end = GetU16(p + 6);
        payload = 8;
        if (!GetRowInfo(doc, row, 1, ri, nullptr) || !ri[0].Text) {
            commonEnd = false;
            break;
        }
        int rowIndex = 0;
        int byte = LineOffsetToRowColumn(doc, start, row, &rowIndex);
        doc->SelectAnchor.Row = row + rowIndex;
        doc->SelectAnchor.Byte = int16_t(byte);
        doc->SelectAnchor.Column = int16_t(byte);
        GotoLineColumn(doc, endLine, end, CURSOR_MOVE_FLAGS);
        doc->SelectState = 2;
        CutSelection(doc, 0, 0, 0);
        break;
    }
    default: break;
    }
    if (text) ReleaseScratchBuffer(text);
    if (!ok) {
        LOG_ERROR("%d %ld", type, long(line));
        return -1;
    }
    if (commonEnd && GetRowInfo(doc, doc->CursorRow, 1, ri, nullptr) && ri[0].Text) {
        if ((ri[0].Line->Flags & LINE_CHANGED) && !hadChanged)
            ClearLineFlags(doc, ri[0].Line, LINE_CHANGED);
        RedrawAfterEdit(doc, oldRowCount, 0);
        if (!groupSaved && !wasModified) doc->Modified = 0;
    }
    return payload + int(sizeof header);
}

// Groups of the chain that a step starts with, for the progress text.
static int ChainLength(const Document* doc, int g, int direction)
{
    const UndoGroup* groups = doc->UndoGroups;
    int n = 0;
    if (direction == 1) {
        for (int i = g; i >= 0; i--) {
            n++;
            if (!(groups[i].Flags & UNDO_LINKED)) break;
        }
    } else {
        n = 1;
        for (int i = g + 1; i < doc->UndoCount && (groups[i].Flags & UNDO_LINKED); i++) n++;
    }
    return n;
}

static void ShowStepProgress(int finished, int chain)
{
    if (chain)
        ShowStatusMessageF("処理中 %u%%", unsigned(finished * 100 / chain));
    else
        ShowStatusMessage("処理中");
    UpdateStatusBar();
}

void UndoRedoStep(Document* doc, int direction)
{
    if (!doc->UndoGroups) return;
    int16_t changes = doc->ChangeCount;
    int applied = 0, finished = 0, chain = -1;
    bool waitShown = false, redrawOff = false;
    if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) HideCaret(doc->Window);
    for (;;) {
        int g = direction == 1 ? doc->UndoPosition - 1 : doc->UndoPosition;
        if (g < 0 || g >= doc->UndoCount) break;
        if (chain < 0) chain = ChainLength(doc, g, direction);
        UndoGroup& group = doc->UndoGroups[g];
        uint16_t size = group.Size;
        int saved = (group.Flags & UNDO_SAVED) ? 1 : 0;
        uint8_t* copy = nullptr;
        if (size) {
            copy = static_cast<uint8_t*>(AllocZeroed(size));
            if (!copy) {
                LOG_ERROR("%u", unsigned(size));
                break;
            }
            std::memcpy(copy, group.Data, size);
        }
        // The group is rebuilt from the inverse records of the replay.
        if (group.Data) FreeZeroed(group.Data);
        group.Data = nullptr;
        group.Size = 0;
        if (size >= sizeof(UndoRecord) && !redrawOff) {
            UndoRecord first;
            std::memcpy(&first, copy, sizeof first);
            if (first.Info & UNDO_CONTINUED) {
                SendMessage(doc->Window, WM_SETREDRAW, 0, 0);
                redrawOff = true;
            }
        }

        bool failed = false;
        for (uint16_t off = 0; off < size;) {
            EditMode = int16_t(direction);
            doc->CursorByte = 0;
            StepRecordFailed = false;
            int n = ApplyUndoRecord(doc, copy + off, saved);
            if (n < 0 || StepRecordFailed || off + n > size) {
                LOG_ERROR("%d %d", n, int(off));
                ClearUndoBuffer(doc);
                failed = true;
                break;
            }
            off = uint16_t(off + n);
            if (off >= size) break;
            doc->UndoContinue = 1;
            applied++;
            if (applied == 10) {
                ShowMousePointer(1);
                SetCursor(LoadCursor(0, IDC_WAIT));
                waitShown = true;
                ShowStatusMessage("処理中");
                UpdateStatusBar();
            }
            if (applied % 150 == 0) CompactBlocks(doc);
        }
        doc->UndoContinue = 0;
        EditMode = EDIT_NORMAL;
        if (copy) FreeZeroed(copy);
        if (failed) break;
        finished++;
        if (direction == 1) {
            doc->UndoPosition--;
            if (CountUndoSteps(doc) > 0 && (doc->UndoGroups[g].Flags & UNDO_LINKED)) {
                ShowStepProgress(finished, chain);
                continue;
            }
            if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes - 1);
        } else {
            doc->UndoPosition++;
            if (CountRedoSteps(doc) > 0 && (doc->UndoGroups[doc->UndoPosition].Flags & UNDO_LINKED)) {
                ShowStepProgress(finished, chain);
                continue;
            }
            if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
        }
        break;
    }
    if (redrawOff) {
        SendMessage(doc->Window, WM_SETREDRAW, 1, 0);
        InvalidateDocument(doc);
    }
    ClearStatusMessage();
    if (waitShown) {
        SetDocumentMouseCursor(doc);
        CompactBlocks(doc);
    }
    if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) ShowCaret(doc->Window);
    InvalidateOutline();
}

int CountUndoSteps(const Document* doc)
{
    if (!doc->UndoGroups || doc->UndoCount == 0) return 0;
    int n = 0;
    for (int i = 0; i < doc->UndoPosition; i++)
        if (i == 0 || !(doc->UndoGroups[i].Flags & UNDO_LINKED)) n++;
    return n;
}

int CountRedoSteps(const Document* doc)
{
    if (!doc->UndoGroups || doc->UndoCount == 0) return 0;
    int n = 0;
    for (int i = doc->UndoPosition; i < doc->UndoCount; i++)
        if (i == doc->UndoPosition || !(doc->UndoGroups[i].Flags & UNDO_LINKED)) n++;
    return n;
}

void ClearUndoBuffer(Document* doc)
{
    if (!doc->UndoGroups) return;
    for (int i = 0; i < doc->UndoCapacity; i++) FreeGroup(doc->UndoGroups[i]);
    doc->UndoCount = 0;
    doc->UndoPosition = 0;
}

void MarkUndoSaved(Document* doc)
{
    if (!doc->UndoGroups) return;
    for (int i = 0; i < doc->UndoCount; i++) {
        UndoGroup& g = doc->UndoGroups[i];
        g.Flags |= UNDO_SAVED;
        if (g.Data && g.Size >= sizeof(UndoRecord)) {
            UndoRecord h;
            std::memcpy(&h, g.Data, sizeof h);
            h.Info |= UNDO_WAS_MODIFIED;
            std::memcpy(g.Data, &h, sizeof h);
        }
    }
}

// Drops the first big-cut group of each document (and all history older
// than it, or, on the redo side, all after it), passing over the groups
// whose cut text the cut buffer holds again when a digest is given.
static void DropBigCutGroups(const uint32_t* digest)
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        if (!doc->Window || !doc->UndoGroups) continue;
        for (int i = 0; i < doc->UndoCount; i++) {
            const UndoGroup& g = doc->UndoGroups[i];
            if (!g.Data || g.Size < sizeof(UndoRecord)) continue;
            UndoRecord h;
            std::memcpy(&h, g.Data, sizeof h);
            if (UndoRecordType(&h) != UNDO_BIG_CUT) continue;
            if (digest && g.Size >= sizeof(UndoRecord) + UNDO_BIG_CUT_PAYLOAD &&
                std::memcmp(g.Data + sizeof(UndoRecord) + UNDO_BIG_CUT_DIGEST, digest, 4) == 0)
                continue;
            if (i < doc->UndoPosition) {
                DropOldestGroups(doc, i + 1);
            } else {
                for (int k = i; k < doc->UndoCount; k++) FreeGroup(doc->UndoGroups[k]);
                doc->UndoCount = int16_t(i);
            }
            break;
        }
    }
}

void DropCutBufferUndo() { DropBigCutGroups(nullptr); }

void DropCutBufferUndoExcept(uint32_t digest) { DropBigCutGroups(&digest); }

void SetUndoBlock(Document* doc, int on)
{
    doc->UndoContinue = 0;
    doc->UndoBlock = on ? 1 : 0;
    doc->UndoBlockStart = int16_t(on ? doc->UndoPosition : doc->UndoCapacity + 10);
}

int GetUndoBlock(const Document* doc) { return doc->UndoBlock ? -1 : 0; }

static bool CanUndoRedo(const Document* doc)
{
    return doc && !doc->ReadOnly && doc->BufferKind == BUFFER_KIND_DOCUMENT;
}

void Undo(Document* doc)
{
    if (!CanUndoRedo(doc) || CountUndoSteps(doc) == 0) return;
    if (doc->SelectState) CancelSelection(doc);
    UndoRedoStep(doc, 1);
    SendMessage(doc->Window, WM_SETREDRAW, 1, 0);
}

void UndoUndo(Document* doc)
{
    if (!CanUndoRedo(doc) || CountRedoSteps(doc) == 0) return;
    if (doc->SelectState) CancelSelection(doc);
    UndoRedoStep(doc, 2);
    SendMessage(doc->Window, WM_SETREDRAW, 1, 0);
}

void UndoClear(Document* doc)
{
    if (doc) ClearUndoBuffer(doc);
}

void UndoClearAll(Document*)
{
    for (Document& d : DocumentTable)
        if (d.Window) ClearUndoBuffer(&d);
}
