// The editor's commands: the command table and its look-ups, the input
// dispatcher that turns keys, characters and command ids into commands on
// the current document, and the enabled test that decides whether a command
// may run now.
#pragma once

#include <cstdint>

#include "editing/cmdids.h"
#include "textstore/document.h"
#include "win.h"
#include "editing/services.h"

// ---------------------------------------------------------------------------
// The command table

enum : uint16_t {
    CMD_CATEGORY_MASK = 0xF0FF,
    CMD_MOVEMENT = 0x0001,
    CMD_DELETION = 0x0002,
    CMD_FILE = 0x0004,
    CMD_SEARCH = 0x0008,
    CMD_BLOCK = 0x0010,
    CMD_WINDOW = 0x0020,
    CMD_INPUT = 0x0040,
    CMD_FONT = 0x0080,
    CMD_NO_DOCUMENT = 0x0100,
    CMD_EDITS_AT_CURSOR = 0x0200,
    CMD_SELF_RECORDING = 0x0400,
    CMD_EXTERNAL = 0x1000,
    CMD_HELP = 0x2000,
    CMD_MODE = 0x4000,
    CMD_LIST = 0x8000,
};

typedef void (*CommandHandler)(Document* doc);

// One row: the texts are offsets in CommandTextPool.
struct CommandEntry {
    uint16_t Flags;
    uint16_t Id;
    CommandHandler Handler;
    uint16_t Description;  // Japanese, at most 62 bytes; empty: undefined command
    uint16_t Name;         // English name
    uint16_t Label;        // function-key bar label, 6 bytes padded with blanks
};

inline constexpr int COMMAND_COUNT = 336;
inline constexpr uint16_t FIRST_MACRO_COMMAND_ID = 6001;
inline constexpr uint16_t FIRST_MACRO_MENU_ID = 6601;
inline constexpr uint16_t LAST_MACRO_MENU_ID = 7000;

// Private messages posted to a document window.
inline constexpr UINT WM_MOUSE_SCROLL_TICK = 1124;  // scroll step of a drag past the edge
inline constexpr UINT WM_PLACE_IME_WINDOW = 3041;   // move the IME window to the caret

// COMMAND_COUNT rows and a terminator whose Id is 0.
extern const CommandEntry* const CommandTable;
extern const char* const CommandTextPool;
// Low byte of the byte sum of each row's name (the terminator included);
// built by InitKeyTables.
extern uint8_t CommandNameChecksums[COMMAND_COUNT + 1];

int16_t CommandRowFromId(int id);
// The first character must match exactly, the rest regardless of ASCII case.
uint16_t CommandIdFromName(const char* name);
const char* CommandNameFromRow(int row);
const char* CommandDescriptionFromRow(int row);
const char* CommandLabelFromRow(int row);
// Row of a handler, -1 when none.
int16_t CommandRowFromHandler(CommandHandler handler);
void BuildCommandNameChecksums();
// The row whose name equals name exactly (case counts), found through the
// checksums (used by the key-macro player); -1 when none.
int16_t CommandRowFromNameChecksum(const char* name);

// ---------------------------------------------------------------------------
// The input dispatcher

// The record Repeat replays: the last input that ran something.
struct RepeatRecord {
    uint8_t FirstChar;   // 0xFF none
    uint8_t SecondChar;  // 0 or 0xFF none
    int16_t Shift, Ctrl, Alt;
    uint16_t VirtualKey;
    uint16_t CommandId;
    uint16_t Kind;       // 1 character binding, 2 virtual key, 3 command id
};
static_assert(sizeof(RepeatRecord) == 14);

extern int MacroStatusShown;
extern RepeatRecord LastInput;
extern int Repeating;  // the replayed kind while Repeat runs
// The key states of the input being handled (0/1).
extern int16_t InputShift, InputCtrl, InputAlt;

int16_t ExecuteCommandRow(HWND window, int kind, int row);
int16_t DispatchVirtualKey(HWND window, unsigned key, int kind, Document** doc);
int16_t DispatchCharacter(HWND window, unsigned code, Document** doc);
Document* DocumentFromWindow(HWND window);
void SwapSecondWindowView(Document* doc);
int IsKeyPrefixPending();
void GetPendingPrefix(uint8_t* first, uint8_t* second);
void ResetKeyLookupCache();
// Whether a character binding (of one key or the first of two) takes the
// character with these modifiers.
int IsCharacterBound(uint8_t first, uint16_t modifiers);
// The character the key types with Shift on the keyboard's layout when it
// is neither a letter nor a digit ('@' of Shift+2 on a US board, '_'); 0
// when there is none.
unsigned ShiftedCharacterOfKey(unsigned key);
// The copy of the document record taken before the running command; null
// before the first command.
const Document* GetCommandSnapshot();

void Repeat(Document* doc);

// ---------------------------------------------------------------------------
// The enabled test

// command: an id, or the complement of a row index.  reason (when given)
// receives the phrase shown as "× %sため実行できません"; it holds at least
// REASON_SIZE bytes.
inline constexpr int REASON_SIZE = 80;
int IsCommandEnabled(Document* doc, int command, int wantReason, char* reason);
// The refusal text of a reason phrase ("× %sため実行できません").
void FormatRefusal(char* out, int size, const char* reason);
