// Key bindings: the virtual-key table and the character table, their
// defaults, the [Key] section of the key-definition file, their sort order,
// and the texts that name the keys bound to a command.
#pragma once

#include <cstdint>

#include "editing/commands.h"

struct Profile;

enum : uint16_t {
    KEY_CODE_MASK = 0x00FF,
    KEY_SHIFT = 0x0100,
    KEY_CTRL = 0x0200,
    KEY_ALT = 0x0400,
    KEY_MODIFIERS = 0x0700,
    KEY_SCROLL = 0x0800,
    KEY_LOOKUP_MASK = 0x1FFF,
    KEY_KIND_MACRO = 0x2000,
    KEY_KIND_KEY_MACRO = 0x4000,
    KEY_KIND_STRING = 0x8000,
    KEY_KIND_MASK = 0xE000,
};

// Command rows hold the handler; the other kinds an owned text.
union KeyTarget {
    CommandHandler Handler;
    char* Text;
};

struct KeyBinding {
    uint16_t Key;       // code, modifier and kind bits; 0 ends the table
    KeyTarget Target;
    char* Argument;     // owned, or null
    int16_t Row;        // command row, -(macro command id), or -1
};

struct CharKeyBinding {
    uint8_t First;      // upper-case letter, digit or symbol; '[' is Esc; 0 ends
    uint8_t Second;     // second key of a two-stroke sequence, 0 for one key
    KeyTarget Target;
    uint16_t Modifiers; // modifier and kind bits
    int16_t Row;
};

inline constexpr int MAX_KEY_BINDINGS = 1024;
inline constexpr int KEY_TABLE_ROWS = MAX_KEY_BINDINGS + 2;

struct KeyName {
    char Name[11];
    uint8_t VirtualKey;
};
extern const KeyName KeyNameTable[];   // ends with an empty name
extern const char* const ScrollKeyNames[];  // ends with null

extern KeyBinding* KeyTable;
extern CharKeyBinding* CharTable;
extern int KeyTableCount;
extern int CharTableCount;

inline constexpr int DEFAULT_KEY_BINDINGS = 60;
inline constexpr int DEFAULT_CHAR_BINDINGS = 78;

int InitKeyTables();
void LoadKeySection(Profile* profile, const char* fileName);
void ParseKeyLine(Profile* profile, const char* line, const char* fileName);
// tokens: count tokens, the first ones the modifiers.
int ParseKeyTokens(char** tokens, int count);
void ResolveKeyCommands();
void SortKeyTables();

int IsHelpKey(unsigned key);
uint16_t MenuKeyCommand(unsigned key);

// out holds at least 64 bytes.
char* ModifierKeysText(uint16_t modifiers, char* out);
char* KeyText(uint16_t key, char* out);
// out holds at least limit + 64 bytes (160 for a negative limit).
char* CommandKeysForRow(int row, char* out, int limit);
// text holds at least 96 bytes.
int CommandHelpText(uint16_t id, char* text);
char* CommandKeysText(uint16_t id, char* out, int used);

void FreeKeyBindingRowStrings(KeyBinding* row);
void FreeCharBindingRowStrings(CharKeyBinding* row);
void FreeKeyBindingStrings(KeyBinding* table);
void FreeCharBindingStrings(CharKeyBinding* table);
void FreeKeyTables();
