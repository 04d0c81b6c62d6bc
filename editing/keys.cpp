// Key bindings: both tables with their built-in defaults, the [Key] line
// parser, the resolution of bindings to command rows, the sort the look-ups
// rely on, and the key texts of the bars, menus and help line.
#include "editing/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "editing/commands.h"
#include "editing/keyset.h"
#include "macrohost/services.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)keys.cpp version=1";

// Both tables end at the first row whose Key or First is 0, and the loops over them stop there, so
// a zeroed row must follow the last binding. InitKeyTables fills in the defaults, ParseKeyTokens
// writes the configured bindings, ResolveKeyCommands sets each Row and sorts. FreeKeyTables
// releases the rows and the strings they own.
KeyBinding* KeyTable;
CharKeyBinding* CharTable;
// These count only the rows written by ParseKeyTokens, not the defaults. A count of 0 can
// therefore go with a table full of defaults, which is why the loops look for the zero row
// instead.
int KeyTableCount;
int CharTableCount;

const KeyName KeyNameTable[] = {
    {"BACK", 0x08}, {"TAB", 0x09}, {"RETURN", 0x0D}, {"KANJI", 0x19}, {"ESCAPE", 0x1B},
    {"CONVERT", 0x1C}, {"NONCONVERT", 0x1D}, {"SPACE", 0x20}, {"PRIOR", 0x21}, {"NEXT", 0x22},
    {"END", 0x23}, {"HOME", 0x24}, {"LEFT", 0x25}, {"UP", 0x26}, {"RIGHT", 0x27},
    {"DOWN", 0x28}, {"INSERT", 0x2D}, {"DELETE", 0x2E}, {"HELP", 0x2F}, {"SCROLL", 0x91},
    {"F1", 0x70}, {"F2", 0x71}, {"F3", 0x72}, {"F4", 0x73}, {"F5", 0x74}, {"F6", 0x75},
    {"F7", 0x76}, {"F8", 0x77}, {"F9", 0x78}, {"F10", 0x79}, {"F11", 0x7A}, {"F12", 0x7B},
    {"F13", 0x7C}, {"F14", 0x7D}, {"F15", 0x7E}, {"F16", 0x7F}, {"F17", 0x80}, {"F18", 0x81},
    {"F19", 0x82}, {"F20", 0x83}, {"F21", 0x84}, {"F22", 0x85}, {"F23", 0x86}, {"F24", 0x87},
    {"NUMPAD0", 0x60}, {"NUMPAD1", 0x61}, {"NUMPAD2", 0x62}, {"NUMPAD3", 0x63}, {"NUMPAD4", 0x64},
    {"NUMPAD5", 0x65}, {"NUMPAD6", 0x66}, {"NUMPAD7", 0x67}, {"NUMPAD8", 0x68}, {"NUMPAD9", 0x69},
    {"", 0},
};
static_assert(std::size(KeyNameTable) == 55);

// The only keys that a binding line may combine with the SCROLL layer. The null pointer ends the
// search in IsScrollKeyName.
const char* const ScrollKeyNames[] = {"PRIOR", "NEXT", "UP", "DOWN", "RIGHT", "LEFT", nullptr};

namespace {

// Key packs the virtual-key code in the low byte with the modifier bits above it. The command is
// kept by name and turned into a handler when InitKeyTables runs.
struct DefaultKey {
    uint16_t Key;
    const char* Command;
};

constexpr uint16_t S = KEY_SHIFT, C = KEY_CTRL, A = KEY_ALT, L = KEY_SCROLL;

constexpr DefaultKey DEFAULT_KEYS[] = {
    {0x26, "MoveUpChar"}, {C | 0x26, "ScrollUpLine"}, {S | 0x26, "ScrollUp2Line"},
    {0x28, "MoveDownChar"}, {C | 0x28, "ScrollDownLine"}, {S | 0x28, "ScrollDown2Line"},
    {0x27, "MoveRightChar"}, {S | 0x27, "MoveRightLine"}, {0x25, "MoveLeftChar"},
    {S | 0x25, "MoveLeftLine"}, {0x21, "ScrollUpHalfPage"}, {S | 0x21, "ScrollUpPage"},
    {C | 0x21, "ScrollRight"}, {0x22, "ScrollDownHalfPage"}, {S | 0x22, "ScrollDownPage"},
    {C | 0x22, "ScrollLeft"}, {L | 0x21, "ScrollUpPage"}, {L | 0x22, "ScrollDownPage"},
    {L | 0x26, "ScrollUp2Line"}, {L | 0x28, "ScrollDown2Line"}, {L | 0x27, "ScrollRight"},
    {L | 0x25, "ScrollLeft"}, {0x09, "CharTab"}, {0x08, "DeleteBack"}, {S | 0x08, "DeleteBack"},
    {C | 0x08, "DeleteBack"}, {0x0D, "CharReturn"}, {S | 0x0D, "CharReturn"}, {C | 0x0D, "CharReturn"},
    {0x24, "WindowChange"}, {S | 0x24, "WindowNext"}, {0x2D, "ModeInsert"}, {0x2E, "DeleteChar"},
    {0x74, "SearchRepeatDown"}, {S | 0x74, "SearchRepeatUp"}, {0x71, "FileList"},
    {S | 0x71, "FileLastList"}, {S | 0x70, "ModeSetFormat"}, {C | 0x70, "ModeSetAllWindow"},
    {0x75, "BlockSelect"}, {S | 0x75, "BlockBoxSelect"}, {0x76, "BlockCut"}, {0x77, "BlockCopy"},
    {S | 0x76, "BlockCutAppend"}, {S | 0x77, "BlockCopyAppend"}, {0x78, "BlockPaste"},
    {S | 0x78, "BlockBoxPaste"}, {0x79, "TagJump"}, {S | 0x79, "TagJumpDirect"}, {C | 0x79, "CharLine"},
    {0x7D, "SearchBracketDown"}, {0x7E, "SearchBracketUp"}, {0x7C, "ListFunction"},
    {S | 0x7C, "ListPreprocessor"}, {C | 0x77, "MarkToggle"}, {S | 0x7D, "ModifySearchDown"},
    {S | 0x7E, "ModifySearchUp"}, {A | 0x70, "ListFunction"}, {A | 0x08, "Undo"}, {A | 0x2D, "UndoUndo"},
};
// InitKeyTables loops up to the constant and not to the array size, so a default added or removed
// without changing the constant must fail to build.
static_assert(std::size(DEFAULT_KEYS) == DEFAULT_KEY_BINDINGS);

// Second is 0 when one character completes the binding. {'K', 'B', C} needs both characters, and
// letters are stored in upper case, as ParseKeyTokens stores them.
struct DefaultChar {
    uint8_t First;
    uint8_t Second;
    uint16_t Modifiers;
    const char* Command;
};

constexpr DefaultChar DEFAULT_CHARS[] = {
    {'1', 0, C, "Help1"}, {'2', 0, C, "Help2"}, {'3', 0, C, "Help3"}, {'4', 0, C, "Help4"},
    {'5', 0, C, "Help5"}, {'1', 0, C | S, "HelpOnCursor1"}, {'2', 0, C | S, "HelpOnCursor2"},
    {'3', 0, C | S, "HelpOnCursor3"}, {'4', 0, C | S, "HelpOnCursor4"}, {'5', 0, C | S, "HelpOnCursor5"},
    {'@', 0, C, "KeyMacroStart"}, {'A', 0, C, "MoveLeftWord"}, {'C', 0, C, "ScrollDownPage"},
    {'D', 0, C, "MoveRightChar"}, {'E', 0, C, "MoveUpChar"}, {'F', 0, C, "MoveRightWord"},
    {'G', 0, C, "DeleteChar"}, {'H', 0, C, "DeleteBack"}, {'I', 0, C, "CharTab"},
    {'K', 'B', C, "BlockSelect"}, {'K', 'C', C, "BlockPaste"}, {'K', 'K', C, "BlockCopy"},
    {'K', 'N', C, "FileOpen"}, {'K', 'O', C, "FileOriginal"}, {'K', 'Q', C, "FileClose"},
    {'K', 'S', C, "FileSave"}, {'K', 'X', C, "FileSaveQuit"}, {'K', 'Y', C, "BlockCut"},
    {'K', '"', C, "BlockToCapital"}, {'K', '\'', C, "BlockToSmall"}, {'L', 0, C, "SearchRepeat"},
    {'O', 'C', C, "WindowCascade"}, {'O', 'Y', C, "WindowTileYoko"}, {'O', 'T', C, "WindowTileTate"},
    {'O', 'U', C, "DeleteLinePopPush"}, {'P', 0, C, "CharControl"}, {'Q', '0', C, "MoveLastJump"},
    {'Q', 'A', C, "ReplaceString"}, {'Q', 'F', C, "SearchString"}, {'Q', 'H', C, "SearchWordDown"},
    {'Q', 'J', C, "SearchWordUp"}, {'Q', 'R', C, "MoveFileTop"}, {'Q', 'C', C, "MoveFileBottom"},
    {'Q', 'D', C, "MoveRightLine"}, {'Q', 'L', C, "MoveLastModify"}, {'Q', 'S', C, "MoveLeftLine"},
    {'Q', 'Y', C, "DeleteEndLine"}, {'Q', '[', C, "SearchPair"}, {'Q', ']', C, "SearchPair"},
    {'R', 0, C, "ScrollUpPage"}, {'S', 0, C, "MoveLeftChar"}, {'T', 0, C, "DeleteWord"},
    {'U', 0, C, "DeleteLinePop"}, {'W', 0, C, "ScrollUpLine"}, {'X', 0, C, "MoveDownChar"},
    {'Y', 0, C, "DeleteLine"}, {'Z', 0, C, "ScrollDownLine"}, {'[', '|', C, "ModifyResetAll"},
    {'[', '_', C, "MarkResetAll"}, {'[', '0', C, "MoveLineX"}, {'[', '1', C, "MoveLineX"},
    {'[', '2', C, "MoveLineX"}, {'[', '3', C, "MoveLineX"}, {'[', '4', C, "MoveLineX"},
    {'[', '5', C, "MoveLineX"}, {'[', '6', C, "MoveLineX"}, {'[', '7', C, "MoveLineX"},
    {'[', '8', C, "MoveLineX"}, {'[', '9', C, "MoveLineX"}, {'[', '+', C, "MoveLineX"},
    {'[', '-', C, "MoveLineX"}, {'[', '!', C, "CharTime"}, {'[', '"', C, "CharDate"},
    {'[', '@', C, "CharDate"}, {']', 0, C, "CharChangeAlpha"}, {'^', 0, C, "MarkSearchDown"},
    {'\\', 0, C, "MarkSearchUp"}, {'_', 0, C, "KeyMacroExec"},
};
static_assert(std::size(DEFAULT_CHARS) == DEFAULT_CHAR_BINDINGS);

// Goes from name to id to table row to handler. An unknown name gives a null handler, so a
// misspelt default does not stop InitKeyTables.
CommandHandler HandlerOfName(const char* name)
{
    int16_t row = CommandRowFromId(CommandIdFromName(name));
    return row < 0 ? nullptr : CommandTable[row].Handler;
}

// Copies exactly length bytes and adds the NUL, so the source need not end there. The caller owns
// the result, and null means that memory ran out, which is logged here.
char* DuplicateText(const char* text, int length)
{
    char* copy = static_cast<char*>(malloc(size_t(length) + 1));
    if (!copy) {
        LOG_ERROR0();
        return nullptr;
    }
    memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

// The text inside a double-quoted token: doubled quotes stand for one, a
// lead byte without a valid trail byte is dropped, a missing closing quote
// gives the empty text.  out holds at least strlen(token) bytes.
void UnquoteToken(const char* token, char* out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(token) + 1;
    int n = 0;
    for (;;) {
        if (!*p) {
            // What was collected so far is thrown away: the token "abc with no second quote yields
            // an empty string, not abc.
            n = 0;  // no closing quote
            break;
        }
        if (*p == '"') {
            // Two quotes in a row add one to the output and reading goes on; a single one ends the
            // text. The token "a""b" becomes a"b.
            if (p[1] == '"') {
                out[n++] = '"';
                p += 2;
                continue;
            }
            break;
        }
        if (IsLeadByte(*p)) {
            if ((CharClass[p[1]] & CC_TRAIL)) {
                out[n++] = char(p[0]);
                out[n++] = char(p[1]);
                p += 2;
            } else {
                // Only the lead byte is skipped. The byte after it is examined on its own in the
                // next round, so a closing quote or the final NUL there is still noticed.
                p++;
            }
            continue;
        }
        out[n++] = char(*p++);
    }
    out[n] = 0;
}

// Changes only a to z, independent of the locale: 'k' is 107 and becomes 75, 'K'. Other values
// come back as they are.
int ToUpperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool IsScrollKeyName(const char* name)
{
    for (int i = 0; ScrollKeyNames[i]; i++)
        if (strcmp(ScrollKeyNames[i], name) == 0) return true;
    return false;
}


}  // namespace

// Builds fresh tables holding the defaults and returns 1, or returns 0 with both table pointers
// null when memory runs out. Bindings loaded earlier are lost, since the old tables are freed
// first.
int InitKeyTables()
{
    FreeKeyTables();
    // calloc matters here: the zeroed rows after the defaults are the end marks that the loops
    // over the tables rely on.
    KeyTable = static_cast<KeyBinding*>(calloc(KEY_TABLE_ROWS, sizeof(KeyBinding)));
    CharTable = static_cast<CharKeyBinding*>(calloc(KEY_TABLE_ROWS, sizeof(CharKeyBinding)));
    if (!KeyTable || !CharTable) {
        LOG_ERROR0();
        FreeKeyTables();
        return 0;
    }
    for (int i = 0; i < DEFAULT_KEY_BINDINGS; i++) {
        KeyTable[i].Key = DEFAULT_KEYS[i].Key;
        KeyTable[i].Target.Handler = HandlerOfName(DEFAULT_KEYS[i].Command);
        // -1 stands for not resolved yet. ResolveKeyCommands has to run before CommandKeysForRow
        // can find these rows.
        KeyTable[i].Row = -1;
    }
    for (int i = 0; i < DEFAULT_CHAR_BINDINGS; i++) {
        CharTable[i].First = DEFAULT_CHARS[i].First;
        CharTable[i].Second = DEFAULT_CHARS[i].Second;
        CharTable[i].Modifiers = DEFAULT_CHARS[i].Modifiers;
        CharTable[i].Target.Handler = HandlerOfName(DEFAULT_CHARS[i].Command);
        CharTable[i].Row = -1;
    }
    // Zero although the defaults are in place, so the first configured binding overwrites row 0
    // and clears row 1. One valid line thus hides all defaults of its table, while the other table
    // keeps its own until it gets a line too.
    KeyTableCount = 0;
    CharTableCount = 0;
    BuildCommandNameChecksums();
    // The dispatcher's look-up cache holds rows of the tables just freed.
    ResetKeyLookupCache();
    return 1;
}

void LoadKeySection(Profile* profile, const char* fileName)
{
    char line[PROFILE_LINE_SIZE];
    // A line too long for the engine would end the section: it is logged
    // and the bindings after it are still read.
    int more = ProfileFirstLine(profile, "Key", line) || ProfileStepOverLongLines(profile, line, fileName);
    for (; more; more = ProfileNextLine(profile, line) || ProfileStepOverLongLines(profile, line, fileName))
        ParseKeyLine(profile, line, fileName);
}

// Splits at blanks and tabs into at most max tokens; a token that begins
// with a double quote runs to its closing quote (doubled quotes inside).
static int SplitKeyTokens(char* copy, char** tokens, int max)
{
    int count = 0;
    char* p = copy;
    while (count < max) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        tokens[count++] = p;
        if (*p == '"') {
            p++;
            for (;;) {
                if (!*p) break;
                if (*p == '"') {
                    if (p[1] == '"') {
                        p += 2;
                        continue;
                    }
                    p++;
                    break;
                }
                // A double-byte character is stepped over as a whole. The test of p[1] keeps a
                // lead byte at the very end from carrying the pointer past the NUL.
                p += IsLeadByte(uint8_t(*p)) && p[1] ? 2 : 1;
            }
        } else {
            while (*p && *p != ' ' && *p != '\t') p += IsLeadByte(uint8_t(*p)) && p[1] ? 2 : 1;
        }
        if (!*p) break;
        *p++ = 0;
    }
    return count;
}

// Splitting writes NULs into the text, so it works on a copy and the log gets the untouched line.
// Any refusal by ParseKeyTokens is logged the same way, be it bad syntax, a full table or lack of
// memory.
void ParseKeyLine(Profile* profile, const char* line, const char* fileName)
{
    char copy[256];
    StrCopyNDbcs(copy, line ? line : "", sizeof copy);
    char* tokens[10];
    int count = SplitKeyTokens(copy, tokens, 10);
    if (ParseKeyTokens(tokens, count)) return;
    IniErrorLogPrintf("%s %u:%s\r\n", fileName ? fileName : "", profile ? unsigned(profile->LineNumber) : 0u,
                      line ? line : "");
}

// Takes tokens in the order modifiers, key, "=", action and an optional argument, and appends one
// row to KeyTable or CharTable. Returns 1 when a row was added; on 0 the tables are unchanged. New
// rows are unresolved and unsorted, so ResolveKeyCommands must follow.
int ParseKeyTokens(char** tokens, int count)
{
    if (!KeyTable || !CharTable) return 0;
    uint16_t modifiers = 0;
    int t = 0;
    // Modifiers may come in any order, and the first other token is taken as the key. For CTRL
    // SHIFT F5 = SearchRepeatUp the loop stops at t = 2, with "=" at 3 and the action at 4 of 5
    // tokens.
    for (; t < count; t++) {
        if (strcmp(tokens[t], "CTRL") == 0) modifiers |= KEY_CTRL;
        else if (strcmp(tokens[t], "SHIFT") == 0) modifiers |= KEY_SHIFT;
        else if (strcmp(tokens[t], "MENU") == 0 || strcmp(tokens[t], "ALT") == 0) modifiers |= KEY_ALT;
        // SCROLL right before "=" is the key of that name, not the layer.
        else if (strcmp(tokens[t], "SCROLL") == 0 && !(t + 1 < count && strcmp(tokens[t + 1], "=") == 0))
            modifiers |= KEY_SCROLL;
        else break;
    }
    if (t + 2 >= count) return 0;  // key, "=" and the action are needed
    const char* keyToken = tokens[t];
    if (strcmp(tokens[t + 1], "=") != 0) return 0;
    const char* action = tokens[t + 2];
    const char* argument = t + 3 < count ? tokens[t + 3] : nullptr;

    // A result of 0 means the token is no key name, and its first one or two characters are then
    // taken as a character binding.
    uint16_t vk = KeyNameToVk(keyToken);
    bool isChar = vk == 0;
    uint8_t first = 0, second = 0;
    if (!isChar) {
        if ((modifiers & KEY_SCROLL) && !IsScrollKeyName(keyToken)) return 0;
    } else {
        if (modifiers & KEY_SCROLL) return 0;
        // Without Ctrl or Alt the binding would take over an ordinary typed character, so Shift
        // alone is not enough.
        if (!(modifiers & (KEY_CTRL | KEY_ALT))) return 0;
        first = uint8_t(ToUpperAscii(uint8_t(keyToken[0])));
        second = keyToken[1] ? uint8_t(ToUpperAscii(uint8_t(keyToken[1]))) : 0;
    }
    // Tested before anything is allocated, so a full table leaves no string to free. The end mark
    // is written one row past the new binding, so KEY_TABLE_ROWS has to be larger than
    // MAX_KEY_BINDINGS.
    if (isChar ? CharTableCount >= MAX_KEY_BINDINGS : KeyTableCount >= MAX_KEY_BINDINGS) return 0;

    uint16_t kind = 0;
    KeyTarget target{};
    size_t actionLength = strlen(action);
    // The first character of the action selects the kind: # a key macro, $ a macro, a double quote
    // a literal string, anything else a command name. The first three store an allocated text in
    // the target, the last a handler; the kind bits later tell which one it is.
    if (action[0] == '#' || action[0] == '$') {
        kind = action[0] == '#' ? KEY_KIND_KEY_MACRO : KEY_KIND_MACRO;
        const char* name = action + 1;
        int n = 0;
        while (name[n] && name[n] != ' ' && name[n] != '\t') n++;
        target.Text = DuplicateText(name, n);
        if (!target.Text) return 0;
    } else if (action[0] == '"') {
        kind = KEY_KIND_STRING;
        char* text = static_cast<char*>(malloc(actionLength + 1));
        if (!text) {
            LOG_ERROR0();
            return 0;
        }
        UnquoteToken(action, text);
        target.Text = text;
    } else {
        uint16_t id = CommandIdFromName(action);
        int16_t row = CommandRowFromId(id);
        // An unknown command name refuses the whole line, unlike the defaults, where it leaves a
        // null handler.
        if (row < 0) return 0;
        target.Handler = CommandTable[row].Handler;
    }

    // No return 0 follows from here on, so the row surely takes over the allocated text.
    // FreeKeyBindingRowStrings or FreeCharBindingRowStrings frees it later.
    if (isChar) {
        CharKeyBinding& b = CharTable[CharTableCount++];
        b = CharKeyBinding{first, second, target, uint16_t(modifiers | kind), -1};
        // Clears the following row, which may still hold a default, so that the table ends right
        // after the new binding.
        memset(&CharTable[CharTableCount], 0, sizeof(CharKeyBinding));
    } else {
        char* arg = nullptr;
        // Only key bindings carry an argument, and only a quoted one is kept. If memory for it
        // runs out, the binding is still stored, with a null argument.
        if (argument && argument[0] == '"') {
            arg = static_cast<char*>(malloc(strlen(argument) + 1));
            if (arg) UnquoteToken(argument, arg);
            else LOG_ERROR0();
        }
        KeyBinding& b = KeyTable[KeyTableCount++];
        b = KeyBinding{uint16_t(vk | modifiers | kind), target, arg, -1};
        memset(&KeyTable[KeyTableCount], 0, sizeof(KeyBinding));
    }
    return 1;
}

// Fills in Row for the bindings in both tables: the command row for a plain command, the negated
// id for a macro command, and -1 for key macros and strings, which have neither. The sign keeps
// macro ids apart from table rows. It sorts last, so row positions noted before the call may no
// longer hold.
void ResolveKeyCommands()
{
    if (!KeyTable || !CharTable) return;
    for (KeyBinding* b = KeyTable; b->Key; b++) {
        b->Row = -1;
        if (b->Key & KEY_KIND_MACRO) b->Row = int16_t(-int(RegisterMacroCommand(b->Target.Text)));
        else if (!(b->Key & KEY_KIND_MASK)) b->Row = CommandRowFromHandler(b->Target.Handler);
    }
    for (CharKeyBinding* b = CharTable; b->First; b++) {
        b->Row = -1;
        if (b->Modifiers & KEY_KIND_MACRO) b->Row = int16_t(-int(RegisterMacroCommand(b->Target.Text)));
        else if (!(b->Modifiers & KEY_KIND_MASK)) b->Row = CommandRowFromHandler(b->Target.Handler);
    }
    SortKeyTables();
}

// Orders keys by scroll layer, then key code, then modifiers, and characters by First, then
// modifiers and Second. The sort is stable, so of two bindings with equal sort keys the one that
// came first stays in front.
void SortKeyTables()
{
    if (!KeyTable || !CharTable) return;
    int nk = 0, nc = 0;
    while (KeyTable[nk].Key) nk++;
    while (CharTable[nc].First) nc++;
    std::stable_sort(KeyTable, KeyTable + nk, [](const KeyBinding& a, const KeyBinding& b) {
        // Moves the key code above the modifier bits, so that all bindings of one key lie
        // together. 0x0126 gives 0x2600 | 0x01 = 0x2601 and sorts right after the bare 0x26, which
        // gives 0x2600.
        auto key = [](uint16_t k) { return ((k & KEY_SCROLL) << 8) | ((k & 0xFF) << 8) | (k & 0x07FF) >> 8; };
        return key(a.Key) < key(b.Key);
    });
    std::stable_sort(CharTable, CharTable + nc, [](const CharKeyBinding& a, const CharKeyBinding& b) {
        auto key = [](const CharKeyBinding& c) {
            return (unsigned(c.First) << 16) | (unsigned(c.Modifiers & KEY_MODIFIERS) << 0) | c.Second;
        };
        return key(a) < key(b);
    });
}

// GetKeyState returns a negative value while a key is down. 0x10, 0x11 and 0x12 are the virtual
// keys for Shift, Ctrl and Alt.
static int CurrentModifierBits()
{
    int bits = 0;
    if (GetKeyState(0x10) < 0) bits |= KEY_SHIFT;
    if (GetKeyState(0x11) < 0) bits |= KEY_CTRL;
    if (GetKeyState(0x12) < 0) bits |= KEY_ALT;
    return bits;
}

// Combines the key with the modifiers held right now and returns the first row that matches
// exactly. The code searched for carries neither a kind bit nor KEY_SCROLL, so rows with those do
// not match. It scans the whole table and does not depend on the sort.
static const KeyBinding* FindCommandKey(unsigned key)
{
    if (!KeyTable) return nullptr;
    unsigned code = (key & 0xFF) | CurrentModifierBits();
    for (const KeyBinding* b = KeyTable; b->Key; b++)
        if (b->Key == code) return b;
    return nullptr;
}

// Compares handlers and not Row, so it also works before ResolveKeyCommands has run.
int IsHelpKey(unsigned key)
{
    const KeyBinding* b = FindCommandKey(key);
    return b && !(b->Key & KEY_KIND_MASK) && b->Target.Handler == HandlerOfName("Help");
}

// Returns the command id only if the key's command lies in one of the two menu ranges, MenuBar 1
// to 9 or MenuKey 1 to 9. Every other key gives 0.
uint16_t MenuKeyCommand(unsigned key)
{
    const KeyBinding* b = FindCommandKey(key);
    if (!b || (b->Key & KEY_KIND_MASK)) return 0;
    int16_t row = CommandRowFromHandler(b->Target.Handler);
    if (row < 0) return 0;
    uint16_t id = CommandTable[row].Id;
    if ((id >= IDM_MenuBar1 && id <= IDM_MenuBar9) || (id >= IDM_MenuKey1 && id <= IDM_MenuKey9)) return id;
    return 0;
}

// Writes the names in the fixed order Ctrl, Shift, Alt, SCROLL, each followed by a blank, so the
// caller can append the key name directly. No size is passed: out must have room for all four.
char* ModifierKeysText(uint16_t modifiers, char* out)
{
    out[0] = 0;
    char name[32];
    static constexpr struct { uint16_t Bit; uint8_t Vk; } ORDER[] = {{KEY_CTRL, 0x11}, {KEY_SHIFT, 0x10}, {KEY_ALT, 0x12}};
    for (const auto& m : ORDER) {
        if (!(modifiers & m.Bit)) continue;
        GetKeyName(m.Vk, name, sizeof name);
        strcat(out, name);
        strcat(out, " ");
    }
    if (modifiers & KEY_SCROLL) strcat(out, "SCROLL ");
    return out;
}

char* KeyText(uint16_t key, char* out)
{
    ModifierKeysText(key, out);
    unsigned vk = key & 0xFF;
    static const char* const ARROWS[] = {"←", "↑", "→", "↓"};
    if (vk >= 0x25 && vk <= 0x28) {
        // The codes 0x25 to 0x28 run left, up, right, down, in the order of the array. 0x27 - 0x25
        // = 2 picks the right arrow.
        strcat(out, ARROWS[vk - 0x25]);
        return out;
    }
    char name[32];
    GetKeyName(vk, name, sizeof name);
    if (!name[0] || strcmp(name, "???") == 0) {
        // Drops the modifier names as well. The empty text is the signal on which
        // CommandKeysForRow skips the binding.
        out[0] = 0;
        return out;
    }
    strcat(out, name);
    return out;
}

// One character binding as its key text (without brackets).
static void CharBindingKeyText(const CharKeyBinding& b, char* out)
{
    // Ctrl with [ produces the Escape control character (0x5B & 0x1F = 0x1B), so the pair is shown
    // under the name of the Escape key. With Shift or Alt added it is written out like other
    // characters.
    if (b.First == '[' && (b.Modifiers & KEY_MODIFIERS) == KEY_CTRL) {
        KeyText(0x1B, out);
        strcat(out, " ");
    } else {
        ModifierKeysText(b.Modifiers, out);
        size_t n = strlen(out);
        out[n++] = char(b.First);
        out[n] = 0;
    }
    if (b.Second) {
        size_t n = strlen(out);
        out[n++] = char(b.Second);
        out[n] = 0;
    }
}

// Collects the key texts of one command, key bindings first and then characters. A negative limit
// gives at most two joined by a slash; otherwise each is put in angle brackets until the text is
// longer than limit. Relies on the Row values set by ResolveKeyCommands.
char* CommandKeysForRow(int row, char* out, int limit)
{
    out[0] = 0;
    if (!KeyTable || !CharTable) return out;
    // Macro commands are passed in by their id, while the tables hold that id negated.
    int wanted = row >= FIRST_MACRO_COMMAND_ID && row <= LAST_MACRO_MENU_ID ? -row : row;
    int listed = 0;
    char text[96];
    auto append = [&](const char* keyText) {
        if (limit < 0) {
            if (listed >= 2) return false;
            if (listed) strcat(out, "／");
            strcat(out, keyText);
            listed++;
            return true;
        }
        // The length is tested before appending, so the result can run past limit by one entry.
        // With limit 95 and a key text of up to 95 bytes, out needs 95 + 2 + 95 + 1 = 193 bytes,
        // which the 256-byte buffers of the callers cover.
        if (int(strlen(out)) > limit) return false;
        strcat(out, "<");
        strcat(out, keyText);
        strcat(out, ">");
        return true;
    };
    for (const KeyBinding* b = KeyTable; b->Key; b++) {
        if (b->Row != wanted || (b->Key & (KEY_KIND_KEY_MACRO | KEY_KIND_STRING))) continue;
        KeyText(b->Key, text);
        if (!text[0]) continue;  // a key the keyboard has no name for
        if (!append(text)) return out;
    }
    for (const CharKeyBinding* b = CharTable; b->First; b++) {
        if (b->Row != wanted || (b->Modifiers & (KEY_KIND_KEY_MACRO | KEY_KIND_STRING))) continue;
        CharBindingKeyText(*b, text);
        if (!append(text)) return out;
    }
    return out;
}

// text is both input and output: if not empty on entry it replaces the command's own description,
// and the keys are added after it. It must hold 96 bytes. For macro ids the incoming text is
// ignored and only the keys are returned. An unknown id returns 0 and leaves text alone.
int CommandHelpText(uint16_t id, char* text)
{
    char result[256];
    char keys[256];
    if (id >= FIRST_MACRO_COMMAND_ID && id <= LAST_MACRO_MENU_ID) {
        CommandKeysForRow(id, keys, 95);
        StrCopyNDbcs(text, keys, 96);
        return 1;
    }
    int16_t row = CommandRowFromId(id);
    if (row < 0) return 0;
    char start[128];
    StrCopyN(start, text[0] ? text : CommandDescriptionFromRow(row), sizeof start);
    CommandKeysForRow(row, keys, 95);
    snprintf(result, sizeof result, keys[0] ? "%s %s" : "%s", start, keys);
    StrCopyNDbcs(text, result, 96);
    return 1;
}

// Gives the keys that still fit beside a label in a field of 20, of which used are taken: with
// used = 15 there is room for 5. The result is empty when nothing is left or the id is unknown.
char* CommandKeysText(uint16_t id, char* out, int used)
{
    char keys[256];
    int16_t row = id >= FIRST_MACRO_COMMAND_ID ? int16_t(id) : CommandRowFromId(id);
    out[0] = 0;
    if (row < 0) return out;
    CommandKeysForRow(row, keys, 95);
    int room = 20 - used;
    if (room <= 0) return out;
    StrCopyNDbcs(out, keys, room + 1);
    size_t n = strlen(out);
    while (n && out[n - 1] == ' ') out[--n] = 0;
    return out;
}

// The kind bits in Key decide whether Target holds a text to free, so Key must still be intact
// when this is called. The pointers are cleared, so a second call on the row frees nothing twice.
void FreeKeyBindingRowStrings(KeyBinding* row)
{
    if (row->Key & KEY_KIND_MASK) free(row->Target.Text);
    row->Target.Text = nullptr;
    free(row->Argument);
    row->Argument = nullptr;
}

// Same rule as for key rows, but the kind bits sit in Modifiers and there is no argument to free.
void FreeCharBindingRowStrings(CharKeyBinding* row)
{
    if (row->Modifiers & KEY_KIND_MASK) free(row->Target.Text);
    row->Target.Text = nullptr;
}

void FreeKeyBindingStrings(KeyBinding* table)
{
    if (!table) return;
    for (KeyBinding* b = table; b->Key; b++) FreeKeyBindingRowStrings(b);
}

void FreeCharBindingStrings(CharKeyBinding* table)
{
    if (!table) return;
    for (CharKeyBinding* b = table; b->First; b++) FreeCharBindingRowStrings(b);
}

// The strings go first, because they are reached through the rows. It accepts tables that are null
// or only partly allocated, which InitKeyTables uses both at its start and when an allocation
// fails.
void FreeKeyTables()
{
    FreeKeyBindingStrings(KeyTable);
    FreeCharBindingStrings(CharTable);
    free(KeyTable);
    free(CharTable);
    KeyTable = nullptr;
    CharTable = nullptr;
    KeyTableCount = 0;
    CharTableCount = 0;
}
