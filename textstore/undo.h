// Undo and redo.  Each document of slots 0-19 keeps UndoCapacity groups;
// groups before UndoPosition can be undone, the rest redone.  A group's data
// is its UndoRecords packed newest first.  Undoing a group replays them
// through the line primitives, whose inverse records replace the group's, so
// that the same group can be redone.
#pragma once

#include <cstdint>

#include "textstore/document.h"

enum : int16_t {
    EDIT_NORMAL = 0,
    EDIT_UNDOING = 1,
    EDIT_REDOING = 2,
    EDIT_SPLITTING = 3,
    EDIT_JOINING = 4,
    EDIT_BIG_CUT = 5,
    EDIT_BIG_PASTE = 6,
    EDIT_BIG_PASTE_IN_UNDO = 7,
};

// Program-wide: how the line primitives record.  Written around an edit by
// the code that makes it (splits and joins here, big cuts and pastes in
// editing, undo and redo), which puts the earlier mode back afterwards.
extern int16_t EditMode;

enum : int {
    UNDO_REPLACE = 0,
    UNDO_INSERTED_TEXT = 1,
    UNDO_DELETED_TEXT = 2,
    UNDO_INSERTED_LINE = 3,
    UNDO_DELETED_LINE = 4,
    UNDO_SPLIT = 5,
    UNDO_JOIN = 6,
    UNDO_BIG_CUT = 7,
    UNDO_BIG_PASTE = 8,
};

// UndoGroup.Flags
enum : uint8_t { UNDO_LINKED = 0x01, UNDO_SAVED = 0x02 };

// UndoRecord.Info: bits 0-7 line bits 16-23, bits 8-11 the type.
enum : uint16_t {
    UNDO_WAS_MODIFIED = 0x2000,
    UNDO_HAD_CHANGED = 0x4000,
    UNDO_CONTINUED = 0x8000,
};

struct [[gnu::packed]] UndoRecord {
    uint16_t LineLow;
    uint16_t Info;
};
static_assert(sizeof(UndoRecord) == 4);

inline constexpr uint16_t UNDO_GROUP_LIMIT = 0x5000;  // bytes of one group
inline constexpr int UNDO_TRIM_GROUPS = 10;
inline constexpr int UNDO_BIG_CUT_PAYLOAD = 8;
// Where a big cut's payload keeps the digest of the cut buffer it left
// (4 bytes, after the start byte and the last line's flags).
inline constexpr int UNDO_BIG_CUT_DIGEST = 4;

inline int UndoRecordType(const UndoRecord* r) { return (r->Info >> 8) & 0x0F; }
inline int32_t UndoRecordLine(const UndoRecord* r) { return int32_t(r->LineLow) | int32_t(r->Info & 0xFF) << 16; }

// Payload of size bytes for the caller to fill, or null when nothing is
// recorded (buffers, EditMode 3-7, no array, or no memory).
uint8_t* AddUndoRecord(Document* doc, int32_t line, uint16_t lineFlags, int type, uint16_t payloadSize);
int ApplyUndoRecord(Document* doc, const uint8_t* record, int groupSaved);
void UndoRedoStep(Document* doc, int direction);
int CountUndoSteps(const Document* doc);
int CountRedoSteps(const Document* doc);
void ClearUndoBuffer(Document* doc);
void MarkUndoSaved(Document* doc);
void DropCutBufferUndo();
// After the cut buffer was filled anew: drops as DropCutBufferUndo, but
// keeps the big cuts whose digest is the buffer's (it holds their text).
void DropCutBufferUndoExcept(uint32_t digest);
// The macro property UndoBlock: switching it on or off, and reading it.
void SetUndoBlock(Document* doc, int on);
int GetUndoBlock(const Document* doc);

// Command handlers.
void Undo(Document* doc);
void UndoUndo(Document* doc);
void UndoClear(Document* doc);
void UndoClearAll(Document* doc);
