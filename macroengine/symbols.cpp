// The symbol table of the file being compiled, the user types and the
// declarations: dim, static, parameters, sub and function headers, const,
// type ... end type, dllname and cdeclare, and the predefined constants.
//
// Symbols are found through an open-addressing hash of 4,096 slots (probe
// step 11).  Locals are removed at the end of their procedure by leaving a
// tombstone in their slot, so names entered later and reached by probing
// past them stay findable.  A data record, once allocated, lives as long as
// the context: a procedure's variables keep their storage between calls.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "macroengine/compiler.h"
#include "macroengine/scanner.h"

// Turns declaration lines into symbol entries, data records and the tables of user types and
// external functions. A declaration parser reads its text through a moving pointer p, raises a
// compile error on bad input and hands each name to FindOrAddSymbol, which probes the hash, takes
// a free entry and lays out the record in the context's data segment. AllocateSymbolTables has to
// succeed before ResetSymbols, which empties the tables and enters the predefined constants. The
// procedure state decides whether a new name is local, so a header sets it before its parameters
// are declared and EndProcedure clears it again.
[[maybe_unused]] static const char Version[] = "@(#)symbols.cpp version=1";

static const char kNoMoreRoom[] = "メモリが足りないため、これ以上定義できません";
// Takes the offending name for %s, so it has to be raised with that argument.
static const char kDefinedTwice[] = "すでに同名で定義されています(%s)";
static const char kSyntax[] = "文法エラー";
static const char kNoNumber[] = "配列の[ ]の中など数字があるべき場所に数字がありません";
static const char kNoClose[] = "配列の終わりの ] がありません";
static const char kBadType[] =
    "指定できない型を指定しています\n(引数にユーザ定義データ型や、ユーザ定義データ型の中に可変長文字列型 など)";
static const char kNoParen[] = "'(' または ')' がありません";

constexpr int HASH_SLOTS = 4096;
// Half the number of hash slots, so live names never fill the hash. Entry numbers stay below 2,048
// and fit the int16_t slots.
constexpr int SYMBOL_COUNT = 2048;
constexpr int TYPE_COUNT = 100;
constexpr int TYPE_MEMBERS = 30;
// Both markers are negative so that they cannot be mistaken for an entry number, which starts at
// 0.
constexpr int16_t SLOT_EMPTY = -1;
constexpr int16_t SLOT_REMOVED = -2;

// A user type. A null Name marks the entry as free, and the index of the entry is the type number
// kept in symbols and declarations.
struct TypeEntry {
    char* Name;
    // Bytes of all members laid end to end, without the header that a variable's record adds. It
    // is also the offset at which the next member will be placed.
    uint16_t Size;
    uint16_t Count;
    // Owned array with room for TYPE_MEMBERS members, of which the first Count are in use.
    TypeMember* Members;
    uint8_t Scope;
};

static int16_t* symbolHash;
static SymbolEntry* symbols;
static TypeEntry* types;
static int firstFree;
// While this is 0 or more, member lines go into that type; -1 means that no type is open.
static int typeOpen = -1;   // the type being defined
// Stays in force for the following cdeclare lines until another dllname replaces it; -1 means that
// none has been seen since the last reset.
static int lastDll = -1;    // the slot of the last dllname

// Names must be unique here: ResetSymbols stops at the first one that cannot be entered, and the
// rows after it would be missing. Equal values under different names are fine. The row count has
// to match CONSTANT_COUNT, because a shortfall leaves zero-filled rows that would be entered as
// well.
static const MacroConstantRow kConstants[CONSTANT_COUNT] = {
    {-1, "TRUE"}, {0, "FALSE"}, {1, "SHIFT_MASK"}, {2, "CTRL_MASK"}, {4, "ALT_MASK"},
    {1, "LEFT_BUTTON"}, {2, "RIGHT_BUTTON"}, {4, "MIDDLE_BUTTON"}, {-224, "CODE_RETURN"},
    {-223, "CODE_EOF"}, {(int32_t)0x80000000, "INPUTBOX_CANCEL"}, {0x100, "DLGN_CLICKED"},
    {0x200, "DLGN_DOUBLECLICKED"}, {0x400, "DLGN_CHANGE"}, {0x800, "DLGN_SELCHANGE"},
    {0x1000, "DLGN_STATICCLICKED"},
    {0x01, "KEY_LBUTTON"}, {0x02, "KEY_RBUTTON"}, {0x03, "KEY_CANCEL"}, {0x04, "KEY_MBUTTON"},
    {0x08, "KEY_BACK"}, {0x09, "KEY_TAB"}, {0x0C, "KEY_CLEAR"}, {0x0D, "KEY_RETURN"},
    {0x10, "KEY_SHIFT"}, {0x11, "KEY_CONTROL"}, {0x12, "KEY_MENU"}, {0x13, "KEY_PAUSE"},
    {0x14, "KEY_CAPITAL"}, {0x15, "KEY_KANA"}, {0x19, "KEY_KANJI"}, {0x1B, "KEY_ESCAPE"},
    {0x1C, "KEY_CONVERT"}, {0x1D, "KEY_NONCONVERT"}, {0x20, "KEY_SPACE"}, {0x21, "KEY_PRIOR"},
    {0x22, "KEY_NEXT"}, {0x23, "KEY_END"}, {0x24, "KEY_HOME"}, {0x25, "KEY_LEFT"},
    {0x26, "KEY_UP"}, {0x27, "KEY_RIGHT"}, {0x28, "KEY_DOWN"}, {0x29, "KEY_SELECT"},
    {0x2A, "KEY_PRINT"}, {0x2B, "KEY_EXECUTE"}, {0x2C, "KEY_SNAPSHOT"}, {0x2D, "KEY_INSERT"},
    {0x2E, "KEY_DELETE"}, {0x2F, "KEY_HELP"},
    {0x60, "KEY_NUMPAD0"}, {0x61, "KEY_NUMPAD1"}, {0x62, "KEY_NUMPAD2"}, {0x63, "KEY_NUMPAD3"},
    {0x64, "KEY_NUMPAD4"}, {0x65, "KEY_NUMPAD5"}, {0x66, "KEY_NUMPAD6"}, {0x67, "KEY_NUMPAD7"},
    {0x68, "KEY_NUMPAD8"}, {0x69, "KEY_NUMPAD9"}, {0x6A, "KEY_MULTIPLY"}, {0x6B, "KEY_ADD"},
    {0x6C, "KEY_SEPARATOR"}, {0x6D, "KEY_SUBTRACT"}, {0x6E, "KEY_DECIMAL"}, {0x6F, "KEY_DIVIDE"},
    {0x70, "KEY_F1"}, {0x71, "KEY_F2"}, {0x72, "KEY_F3"}, {0x73, "KEY_F4"}, {0x74, "KEY_F5"},
    {0x75, "KEY_F6"}, {0x76, "KEY_F7"}, {0x77, "KEY_F8"}, {0x78, "KEY_F9"}, {0x79, "KEY_F10"},
    {0x7A, "KEY_F11"}, {0x7B, "KEY_F12"}, {0x7C, "KEY_F13"}, {0x7D, "KEY_F14"}, {0x7E, "KEY_F15"},
    {0x7F, "KEY_F16"}, {0x80, "KEY_F17"}, {0x81, "KEY_F18"}, {0x82, "KEY_F19"}, {0x83, "KEY_F20"},
    {0x84, "KEY_F21"}, {0x85, "KEY_F22"}, {0x86, "KEY_F23"}, {0x87, "KEY_F24"},
    {0x90, "KEY_NUMLOCK"}, {0x91, "KEY_SCROLL"},
    {0, "MB_OK"}, {1, "MB_OKCANCEL"}, {2, "MB_ABORTRETRYIGNORE"}, {3, "MB_YESNOCANCEL"},
    {4, "MB_YESNO"}, {5, "MB_RETRYCANCEL"}, {0x10, "MB_ICONHAND"}, {0x20, "MB_ICONQUESTION"},
    {0x30, "MB_ICONEXCLAMATION"}, {0x40, "MB_ICONASTERISK"}, {0, "MB_DEFBUTTON1"},
    {0x100, "MB_DEFBUTTON2"}, {0x200, "MB_DEFBUTTON3"}, {0, "MB_APPLMODAL"},
    {0x1000, "MB_SYSTEMMODAL"}, {0x40, "MB_ICONINFORMATION"}, {0x10, "MB_ICONSTOP"},
    {1, "IDOK"}, {2, "IDCANCEL"}, {3, "IDABORT"}, {4, "IDRETRY"}, {5, "IDIGNORE"}, {6, "IDYES"},
    {7, "IDNO"},
    {0, "ES_LEFT"}, {1, "ES_CENTER"}, {2, "ES_RIGHT"}, {4, "ES_MULTILINE"}, {8, "ES_UPPERCASE"},
    {0x10, "ES_LOWERCASE"}, {0x20, "ES_PASSWORD"}, {0x40, "ES_AUTOVSCROLL"},
    {0x80, "ES_AUTOHSCROLL"}, {0x800, "ES_READONLY"}, {0x1000, "ES_WANTRETURN"},
    {0, "BS_PUSHBUTTON"}, {1, "BS_DEFPUSHBUTTON"}, {3, "BS_AUTOCHECKBOX"}, {7, "BS_GROUPBOX"},
    {9, "BS_AUTORADIOBUTTON"},
    {0, "SS_LEFT"}, {1, "SS_CENTER"}, {2, "SS_RIGHT"}, {3, "SS_ICON"}, {0xC, "SS_LEFTNOWORDWRAP"},
    {2, "LBS_SORT"}, {8, "LBS_MULTIPLESEL"}, {0x80, "LBS_USETABSTOPS"},
    {0x100, "LBS_NOINTEGRALHEIGHT"}, {0x200, "LBS_MULTICOLUMN"}, {0x800, "LBS_EXTENDEDSEL"},
    {0x1000, "LBS_DISABLENOSCROLL"}, {0xA00003, "LBS_STANDARD"},
    {1, "CBS_SIMPLE"}, {2, "CBS_DROPDOWN"}, {3, "CBS_DROPDOWNLIST"}, {0x40, "CBS_AUTOHSCROLL"},
    {0x100, "CBS_SORT"}, {0x400, "CBS_NOINTEGRALHEIGHT"}, {0x800, "CBS_DISABLENOSCROLL"},
    {0x2000, "CBS_UPPERCASE"}, {0x4000, "CBS_LOWERCASE"},
    {0x08000000, "WS_DISABLED"}, {0x04000000, "WS_CLIPSIBLINGS"}, {0x00800000, "WS_BORDER"},
    {0x00400000, "WS_DLGFRAME"}, {0x00200000, "WS_VSCROLL"}, {0x00100000, "WS_HSCROLL"},
    {0x00080000, "WS_SYSMENU"}, {0x00040000, "WS_THICKFRAME"}, {0x00020000, "WS_GROUP"},
    {0x00010000, "WS_TABSTOP"},
    {0x2000, "ES_NUMBER"},
};

const MacroConstantRow* ConstantTable() { return kConstants; }

// Adds twice the byte at positions 0, 4, 8 and so on, and subtracts the others. "TRUE" gives 168 -
// 82 - 85 - 69 = -68. The cast to unsigned before the remainder turns this into slot 4028; a
// signed remainder would give a negative index.
static unsigned SymbolHash(const char* name) {
    int h = 0;
    for (int i = 0; name[i]; i++) {
        uint8_t c = (uint8_t)name[i];
        if (i % 4 == 0) h += 2 * c;
        else h -= c;
    }
    return (unsigned)h % HASH_SLOTS;
}

// No range check: entry has to be an index from 0 to SYMBOL_COUNT - 1. The pointer refers into the
// table itself, so it ends with FreeSymbolTables.
SymbolEntry* SymbolAt(int entry) { return &symbols[entry]; }

// Tables that already exist are kept, so a call after a partial failure only tries the missing
// ones again. Existing symbol entries are not cleared here; ResetSymbols does that.
bool AllocateSymbolTables() {
    if (!symbolHash) symbolHash = (int16_t*)std::malloc(HASH_SLOTS * sizeof(int16_t));
    if (!symbols) symbols = (SymbolEntry*)std::calloc(SYMBOL_COUNT, sizeof(SymbolEntry));
    if (!types) types = (TypeEntry*)std::calloc(TYPE_COUNT, sizeof(TypeEntry));
    if (!symbolHash || !symbols || !types) return false;
    // malloc leaves the slots undefined, and a zero would mean entry 0 rather than an empty slot.
    for (int i = 0; i < HASH_SLOTS; i++) symbolHash[i] = SLOT_EMPTY;
    return true;
}

// Frees the names but keeps the tables for the next compile. Works with tables that were never
// allocated. Data records and the context's dll and declare tables are not touched, and lastDll is
// left to ResetSymbols.
void FreeSymbolNames() {
    if (symbols) {
        for (int i = 0; i < SYMBOL_COUNT; i++) {
            std::free(symbols[i].Name);
            symbols[i] = SymbolEntry{};
        }
    }
    if (symbolHash) {
        for (int i = 0; i < HASH_SLOTS; i++) symbolHash[i] = SLOT_EMPTY;
    }
    if (types) {
        for (int i = 0; i < TYPE_COUNT; i++) {
            if (types[i].Members) {
                // The member names have to go before the array that holds their pointers.
                for (int m = 0; m < types[i].Count; m++) std::free(types[i].Members[m].Name);
            }
            std::free(types[i].Members);
            std::free(types[i].Name);
            types[i] = TypeEntry{};
        }
    }
    firstFree = 0;
    typeOpen = -1;
}

// The names are freed first, since the only pointers to them are in the tables. Clearing the three
// pointers allows a second call and lets AllocateSymbolTables start afresh.
void FreeSymbolTables() {
    FreeSymbolNames();
    std::free(symbolHash);
    std::free(symbols);
    std::free(types);
    symbolHash = nullptr;
    symbols = nullptr;
    types = nullptr;
}

// Walks the probe chain of a name.  found receives the entry of that name
// and kind, other an entry of that name and another kind where neither is a
// procedure; slot the first slot a new entry may take (-1 when none).
static void ProbeSymbol(const char* name, int kind, int* found, int* other, int* slot) {
    *found = -1;
    *other = -1;
    *slot = -1;
    // Without a hash slot stays -1, which FindOrAddSymbol reports as lack of room.
    if (!symbolHash) return;
    unsigned h = SymbolHash(name);
    // The step is odd and the slot count a power of two, so the walk visits every slot once before
    // it repeats. The probe limit ends it when tombstones and names have left no empty slot.
    for (int probes = 0; probes < HASH_SLOTS; probes++, h = (h + 11) % HASH_SLOTS) {
        int16_t v = symbolHash[h];
        if (v == SLOT_EMPTY) {
            if (*slot < 0) *slot = (int)h;
            return;
        }
        if (v == SLOT_REMOVED) {
            // The tombstone is remembered for reuse, but the walk goes on because the name may lie
            // further along. With 64 removed and the name in 75, the name is found; with 75 empty,
            // a new name goes into 64.
            if (*slot < 0) *slot = (int)h;
            continue;
        }
        const SymbolEntry& e = symbols[v];
        if (!e.Name || std::strcmp(e.Name, name) != 0) continue;
        // The walk does not stop at a match: a function has two entries of the same name, the
        // procedure and its result variable, and the kind tells them apart.
        if (e.Kind == kind) {
            if (*found < 0) *found = v;
        } else if (e.Kind != REC_PROC && kind != REC_PROC && *other < 0) {
            *other = v;
        }
    }
}

// The meaning of the result depends on the kind: an entry number for constants and user type
// variables, the offset of the data record for the others. -1 means not found.
int32_t FindSymbol(const char* name, int kind) {
    int found, other, slot;
    ProbeSymbol(name, kind, &found, &other, &slot);
    if (found < 0) return -1;
    if (kind == REC_CONST || kind == REC_TYPE) return found;
    return symbols[found].Data;
}

// Size of the data record of a kind (kind byte included), or -1 when it does
// not fit a u16 segment.
static long RecordSize(int kind, int32_t argument) {
    // A bound is the highest index, so an array has one element more. A long array with bound 9
    // has n = 10 and takes 1 + 2 + 40 = 43 bytes: kind byte, bound and elements.
    long n = (long)(uint32_t)argument + 1;
    switch (kind) {
    case REC_LONG: return 1 + 4;
    case REC_INT: return 1 + 2;
    case REC_STRING: return 1 + STRING_VALUE_SIZE;
    case REC_FIXED: return 1 + STRING_VALUE_SIZE;
    case REC_LONG_ARRAY: return 1 + 2 + 4 * n;
    case REC_INT_ARRAY: return 1 + 2 + 2 * n;
    case REC_STRING_ARRAY: return 1 + 2 + (long)STRING_VALUE_SIZE * n;
    case REC_PROC: return 1 + PROC_RECORD_SIZE;
    // The argument is a type number here. The size is taken when the variable is declared, so the
    // type has to be complete by then.
    case REC_TYPE: return 1 + 2 + types[argument].Size;
    }
    return 1;
}

// Enters a name and returns the offset of its record, or the entry number for a constant; -1 on
// error. For procedures it has three uses: REC_CALLED_PROC notes a call, REC_PROC with -1 opens
// the definition, and REC_PROC with another argument fills in the existing record. That last use
// returns -1 even on success, so its result says nothing.
int32_t FindOrAddSymbol(const char* name, int kind, int32_t argument) {
    int k = kind == REC_CALLED_PROC ? REC_PROC : kind;
    int found, other, slot;
    ProbeSymbol(name, k, &found, &other, &slot);
    MacroContext& ctx = Ctx();
    if (found >= 0) {
        SymbolEntry& e = symbols[found];
        // A further call of a procedure, whether defined yet or not, shares the one record.
        if (k == REC_PROC && kind == REC_CALLED_PROC) return e.Data;
        if (k == REC_PROC && argument != -1) {
            uint8_t* rec = ctx.DataSeg + e.Data + 1;
            e.Scope = 0;
            // Zero means not set yet. The first value given becomes the entry address and later
            // ones go to the parameter slots in order, so the caller must pass the entry before
            // any parameter. A parameter's own offset cannot be 0, because the procedure's record
            // lies before it.
            if (GetU16(rec + PROC_ENTRY) == 0 && GetU16(rec + PROC_PARAMS) == 0) {
                PutU16(rec + PROC_ENTRY, (uint16_t)argument);
            } else {
                for (int i = 0; i < 10; i++) {
                    if (GetU16(rec + PROC_PARAMS + 2 * i) == 0) {
                        PutU16(rec + PROC_PARAMS + 2 * i, (uint16_t)argument);
                        break;
                    }
                }
            }
            return -1;
        }
        // Scope 1 on a procedure means called but not defined. The definition takes over the
        // record that earlier calls already refer to; a second definition finds Scope 0 and is
        // refused below.
        if (k == REC_PROC && e.Scope == 1) {
            e.Scope = 0;
            return e.Data;
        }
        // The probe ignores scope, so a local cannot reuse the name of a global that is in the
        // table.
        RaiseCompileError(kDefinedTwice, name);
        return -1;
    }
    if (other >= 0) {
        RaiseCompileError(kDefinedTwice, name);
        return -1;
    }
    int entry = -1;
    // firstFree is only a starting point: no free entry lies below it. EndProcedure sets it back
    // to 0 when it opens gaps.
    for (int i = firstFree; i < SYMBOL_COUNT; i++) {
        if (!symbols[i].Name) { entry = i; break; }
    }
    // One null test covers three failures: no free entry, no hash slot and no memory for the name.
    char* copy = entry >= 0 && slot >= 0 ? strdup(name) : nullptr;
    if (!copy) {
        RaiseCompileError(kNoMoreRoom);
        return -1;
    }
    SymbolEntry& e = symbols[entry];
    // Data is the offset the record is about to get. Scope takes the procedure state, 0 for a
    // global and 1 or 2 for a local; for procedures the lines below replace it with the called or
    // defined mark.
    e = SymbolEntry{(uint8_t)k, (uint8_t)ProcedureState(), copy, ctx.DataUsed, 0, (uint16_t)slot};
    symbolHash[slot] = (int16_t)entry;
    firstFree = entry + 1;
    if (kind == REC_CALLED_PROC) e.Scope = 1;
    if (k == REC_PROC && kind == REC_PROC) e.Scope = 0;
    // Constants have no data record. The caller has to fill in Data and Value, as Data still holds
    // a segment offset at this point.
    if (k == REC_CONST) return entry;
    // The record stores only the size of the type, so the entry keeps the type number that leads
    // to its members.
    if (k == REC_TYPE) e.Value = argument;

    long size = RecordSize(k, argument);
    // Checked before anything is written, and before the new end is cut down to 16 bits.
    if (size < 0 || ctx.DataUsed + size > SEGMENT_LIMIT) {
        RaiseCompileError(kNoMoreRoom);
        return -1;
    }
    uint16_t at = ctx.DataUsed;
    uint8_t* rec = ctx.DataSeg + at;
    std::memset(rec, 0, (size_t)size);
    rec[0] = (uint8_t)k;
    switch (k) {
    case REC_LONG_ARRAY:
    case REC_INT_ARRAY:
    case REC_STRING_ARRAY:
        PutU16(rec + 1, (uint16_t)argument);
        break;
    case REC_FIXED:
        // The record of a fixed string holds its size and a pointer; the characters themselves are
        // reserved in the constant segment.
        if (ctx.ConstUsed + (long)argument > SEGMENT_LIMIT) {
            RaiseCompileError(kNoMoreRoom);
            return -1;
        }
        PutU16(rec + 1, (uint16_t)argument);
        PutPtr(rec + 3, (char*)ctx.ConstSeg + ctx.ConstUsed);
        ctx.ConstUsed = (uint16_t)(ctx.ConstUsed + argument);
        break;
    case REC_TYPE:
        PutU16(rec + 1, types[argument].Size);
        break;
    }
    // Advanced last, so a fixed string that fails for lack of constant space claims no bytes in
    // the data segment.
    ctx.DataUsed = (uint16_t)(at + size);
    return at;
}

// Removes the locals of the procedure that ends: their names go, their
// records stay.
void EndProcedure() {
    SetProcedureState(0);
    // Entries freed below may lie anywhere in the table, so the search for a free one has to start
    // from the beginning again.
    firstFree = 0;
    for (int i = 0; i < SYMBOL_COUNT; i++) {
        SymbolEntry& e = symbols[i];
        // Procedures are tested by kind because their Scope 1 means not yet defined, not local.
        // Everything else with a nonzero scope goes, including constants, parameters and the
        // function's result variable, whose record stays reachable through PROC_RESULT.
        if (!e.Name || e.Kind == REC_PROC || e.Scope == 0) continue;
        symbolHash[e.Slot] = SLOT_REMOVED;
        std::free(e.Name);
        e = SymbolEntry{};
    }
}

// Meaningful only after the whole source has been compiled, since a call may come before the
// definition. Reports the first such name in table order and stops.
bool CheckUndefinedProcedures() {
    for (int i = 0; i < SYMBOL_COUNT; i++) {
        const SymbolEntry& e = symbols[i];
        if (e.Name && e.Kind == REC_PROC && e.Scope == 1) {
            RaiseCompileError("プロシージャまたは関数と思われる %s が\n呼び出されていますが、定義されていません", e.Name);
            return false;
        }
    }
    return true;
}

// Has to run with procedure state 0. Otherwise the predefined constants would be entered as locals
// and vanish at the next EndProcedure.
void ResetSymbols() {
    FreeSymbolNames();
    lastDll = -1;
    for (const MacroConstantRow& c : kConstants) {
        int entry = FindOrAddSymbol(c.Name, REC_CONST, 0);
        if (entry < 0) return;
        // Data 1 marks a numeric constant, the only sort that ReadConstNumber accepts.
        symbols[entry].Data = 1;
        symbols[entry].Value = c.Value;
    }
}

// ---- constant numbers and type names

bool ReadConstNumber(const char*& p, int32_t& value) {
    SkipBlanks(p);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        p++;
        SkipBlanks(p);
    }
    // Digits are gathered unsigned, so large values wrap modulo 2^32 instead of overflowing:
    // 4294967295 becomes -1.
    uint32_t v = 0;
    if (*p >= '0' && *p <= '9') {
        while (*p >= '0' && *p <= '9') v = v * 10 + (uint32_t)(*p++ - '0');
    } else if (p[0] == '&' && (p[1] == 'H' || p[1] == 'h')) {
        p += 2;
        v = ReadHexDigits(p);
    } else if (IsIdentStart((uint8_t)*p)) {
        // Scanned with a copy, so p still stands on the word when it is not a numeric constant.
        const char* q = p;
        char word[MAX_NAME + 1];
        ScanWord(&q, word);
        int entry = FindSymbol(word, REC_CONST);
        // A constant with Data 0 is a string, and its Value is what StoreLiteral returned, not a
        // number to compute with.
        if (entry < 0 || symbols[entry].Data != 1) return false;
        v = (uint32_t)symbols[entry].Value;
        p = q;
    } else {
        return false;
    }
    // One '&' directly after the number or name is accepted and has no effect on the value.
    if (*p == '&') p++;
    SkipBlanks(p);
    value = (int32_t)(negative ? 0u - v : v);
    return true;
}

// Returns 1 for a 32-bit integer, 2 for a 16-bit one, 3 for a string and 0 for any other word,
// which the caller may still look up as a user type.
int FindTypeName(const char* word) {
    if (SameFolded(word, "INTEGER") || SameFolded(word, "HWND") || SameFolded(word, "HDC") ||
        SameFolded(word, "DEFAULT"))
        return 2;
    if (SameFolded(word, "LONG")) return 1;
    if (SameFolded(word, "STRING")) return 3;
    return 0;
}

// Returns 0 for VOID. REC_TYPE only means that the word is none of the built-in ones; the caller
// has to check that such a user type exists.
static int FindDeclareType(const char* word) {
    if (SameFolded(word, "INT") || SameFolded(word, "HWND") || SameFolded(word, "HDC")) return REC_INT;
    if (SameFolded(word, "LONG")) return REC_LONG;
    if (SameFolded(word, "LPSTR") || SameFolded(word, "LPCSTR")) return REC_STRING;
    if (SameFolded(word, "VOID")) return 0;
    return REC_TYPE;
}

// Compares exactly, unlike the built-in type names, which are matched through SameFolded. The
// result is the type number, or -1.
int FindTypeByName(const char* name) {
    for (int i = 0; i < TYPE_COUNT; i++) {
        if (types[i].Name && std::strcmp(types[i].Name, name) == 0) return i;
    }
    return -1;
}

// Returns null for a type number out of range or an unused one. The pointer stays valid until
// FreeSymbolNames releases the members.
const TypeMember* FindTypeMember(int typeNumber, const char* name) {
    if (typeNumber < 0 || typeNumber >= TYPE_COUNT || !types[typeNumber].Members) return nullptr;
    const TypeEntry& t = types[typeNumber];
    for (int m = 0; m < t.Count; m++) {
        if (std::strcmp(t.Members[m].Name, name) == 0) return &t.Members[m];
    }
    return nullptr;
}

// Matches either case, because 0x20 is the bit that separates upper and lower letters in ASCII. p
// has to stand on a nonblank already and does not move when there is no clause. At the end of the
// text the first test fails, so p[1] is not read.
static bool AsClause(const char*& p) {
    if ((p[0] | 0x20) == 'a' && (p[1] | 0x20) == 's') {
        p += 2;
        SkipBlanks(p);
        return true;
    }
    return false;
}

// An optional bound in '[' or '(' after a name: -1 when none, -2 on error.
static int32_t ReadBound(const char*& p) {
    if (*p != '[' && *p != '(') return -1;
    p++;
    int32_t bound;
    if (!ReadConstNumber(p, bound)) {
        RaiseCompileError(kNoNumber);
        return -2;
    }
    // A negative bound must not get through, since callers take -1 as "no brackets" and -2 as
    // "error already raised".
    if (bound < 0) {
        RaiseCompileError("配列の添字が負の数です");
        return -2;
    }
    SkipBlanks(p);
    if (*p != ']' && *p != ')') {
        RaiseCompileError(kNoClose);
        return -2;
    }
    p++;
    SkipBlanks(p);
    return bound;
}

static bool EndsWithDollar(const char* name) {
    size_t n = std::strlen(name);
    return n > 0 && name[n - 1] == '$';
}

// ---- declarations of variables

int DeclareVariables(const char*& p, int mode) {
    // Mode 0 also emits clearing code inside a procedure. Mode 2 reads a single parameter and
    // leaves the comma or parenthesis to CompileProcedureHeader. Returns the record offset of the
    // last variable, or -1 after an error.
    int last = -1;
    for (int index = 0;; index++) {
        SkipBlanks(p);
        if (!IsIdentStart((uint8_t)*p)) {
            RaiseCompileError(kSyntax);
            return -1;
        }
        char name[MAX_NAME + 1];
        ScanWord(&p, name);
        if (!name[0]) {
            RaiseCompileError(kSyntax);
            return -1;
        }
        int32_t bound = -1;
        if (*p == '[' || *p == '(') {
            if (mode == 2) {
                RaiseCompileError("関数・プロシージャの定義で引数に配列が使われています");
                return -1;
            }
            bound = ReadBound(p);
            if (bound == -2) return -1;
        }
        int kind = REC_LONG;
        int32_t argument = 0;
        // The default when no AS follows: a trailing '$' makes a string, anything else a long. An
        // AS clause overrides both.
        int typeName = EndsWithDollar(name) ? 3 : 1;
        int userType = -1;
        if (AsClause(p)) {
            char word[MAX_NAME + 1];
            ScanWord(&p, word);
            typeName = FindTypeName(word);
            if (typeName == 0) {
                userType = FindTypeByName(word);
                if (userType < 0) {
                    RaiseCompileError(kSyntax);
                    return -1;
                }
            }
        }
        if (userType >= 0) {
            kind = REC_TYPE;
            argument = userType;
        } else if (typeName == 3) {
            // Brackets after the name have been read already, so one here follows AS STRING and
            // gives a size. "s as string[20]" is one string of 20 bytes, while "s[20] as string"
            // is an array of 21 strings. Both together are refused.
            if (*p == '[' || *p == '(') {
                if (bound >= 0) {
                    RaiseCompileError(kSyntax);
                    return -1;
                }
                p++;
                int32_t size;
                if (!ReadConstNumber(p, size)) {
                    RaiseCompileError(kNoNumber);
                    return -1;
                }
                if (*p != ']' && *p != ')') {
                    RaiseCompileError(kNoClose);
                    return -1;
                }
                p++;
                SkipBlanks(p);
                // The size is later stored in 16 bits, so it has to be limited here.
                if (size <= 0 || size > SEGMENT_LIMIT) {
                    RaiseCompileError(kNoMoreRoom);
                    return -1;
                }
                kind = REC_FIXED;
                argument = size;
            } else if (bound > 0) {
                kind = REC_STRING_ARRAY;
                argument = bound;
            } else {
                kind = REC_STRING;
            }
        } else {
            bool isInt = typeName == 2;
            // A bound of 0 counts as no array: "a[0]" declares a plain variable.
            if (bound > 0) {
                kind = isInt ? REC_INT_ARRAY : REC_LONG_ARRAY;
                argument = bound;
            } else {
                kind = isInt ? REC_INT : REC_LONG;
            }
        }
        int offset = FindOrAddSymbol(name, kind, argument);
        if (offset < 0) return -1;
        last = offset;
        if (mode == 0 && ProcedureState() != 0) {
            // Clearing, so that the procedure's variables start empty each
            // time its dim line runs.
            if (index > 0) Emit(':');
            // The kind doubles as the variable's token. Inside a procedure "dim a, b$" emits
            // REC_LONG, offset, '=', TK_SMALL, ':', REC_STRING, offset, '=' and two quotes. Arrays
            // are emitted without an index.
            uint8_t token = (uint8_t)kind;
            if (kind == REC_TYPE) token = TK_TYPE_CLEAR;
            Emit(token);
            EmitU16((uint16_t)offset);
            Emit('=');
            if (kind == REC_STRING || kind == REC_STRING_ARRAY || kind == REC_FIXED) {
                Emit('"');
                Emit('"');
            } else {
                Emit(TK_SMALL);
            }
        }
        // Returns before the line end check, because the rest of the parameter list still follows.
        if (mode == 2) return last;
        SkipBlanks(p);
        if (*p != ',') break;
        p++;
    }
    return CheckLineEnd(p) ? last : -1;
}

// ---- procedure headers

bool CompileProcedureHeader(const char*& p, bool isFunction) {
    if (ProcedureState() != 0) {
        RaiseCompileError("end sub(function)がありません");
        return false;
    }
    Emit(':');
    // Set before any name is entered, so that the parameters and the result variable count as
    // locals.
    SetProcedureState(isFunction ? 1 : 2);
    SkipBlanks(p);
    if (!IsIdentStart((uint8_t)*p)) {
        RaiseCompileError(kSyntax);
        return false;
    }
    char name[MAX_NAME + 1];
    ScanWord(&p, name);
    // An offset rather than a pointer; it leads back to the record when the result is filled in
    // below.
    int32_t record = FindOrAddSymbol(name, REC_PROC, -1);
    if (record < 0) return false;
    // Has to come before the first parameter, as the first value passed for a new procedure is
    // stored as its entry.
    FindOrAddSymbol(name, REC_PROC, CodeUsed());
    bool hasParams = false;
    if (*p == '(') {
        hasParams = true;
        p++;
        SkipBlanks(p);
        if (*p != ')') {
            for (;;) {
                int v = DeclareVariables(p, 2);
                if (v < 0) return false;
                FindOrAddSymbol(name, REC_PROC, v);
                SkipBlanks(p);
                if (*p != ',') break;
                p++;
            }
        }
        if (*p != ')') {
            RaiseCompileError(kNoParen);
            return false;
        }
        p++;
        SkipBlanks(p);
    }
    if (isFunction) {
        int kind = REC_LONG;
        if (hasParams) {
            if (AsClause(p)) {
                char word[MAX_NAME + 1];
                ScanWord(&p, word);
                int t = FindTypeName(word);
                // A user type cannot be a function result.
                if (t == 0) {
                    RaiseCompileError(kBadType);
                    return false;
                }
                kind = t == 1 ? REC_LONG : t == 2 ? REC_INT : REC_STRING;
            } else if (EndsWithDollar(name)) {
                kind = REC_STRING;
            }
        } else if (AsClause(p)) {
            char word[MAX_NAME + 1];
            ScanWord(&p, word);
        }
        // The result is a variable with the function's own name. This is no clash, because a
        // procedure and a variable may share a name.
        int32_t result = FindOrAddSymbol(name, kind, 0);
        if (result < 0) return false;
        uint8_t* rec = Ctx().DataSeg + record + 1;
        rec[PROC_KIND] = (uint8_t)kind;
        PutU16(rec + PROC_RESULT, (uint16_t)result);
    }
    // The entry is the end byte of the header line, which a run passes over
    // as an empty record; a statement after the header would sit where the
    // run expects a line, so the header stands alone on its line.
    SkipBlanks(p);
    if (*p != 0 && *p != '\'') {
        RaiseCompileError(kSyntax);
        return false;
    }
    return true;
}

// ---- const

bool CompileConst(const char*& p) {
    SkipBlanks(p);
    if (!IsIdentStart((uint8_t)*p)) {
        RaiseCompileError(kSyntax);
        return false;
    }
    char name[MAX_NAME + 1];
    ScanWord(&p, name);
    if (*p != '=') {
        RaiseCompileError(kSyntax);
        return false;
    }
    p++;
    SkipBlanks(p);
    int32_t value;
    bool numeric = true;
    if (*p == '"') {
        p++;
        // StoreLiteral starts behind the opening quote; a negative result means failure.
        value = StoreLiteral(p);
        if (value < 0) return false;
        numeric = false;
    } else if (!ReadConstNumber(p, value)) {
        RaiseCompileError("定数がありません");
        return false;
    }
    // Entered only after the value has been read, so a constant cannot refer to itself.
    int entry = FindOrAddSymbol(name, REC_CONST, 0);
    if (entry < 0) return false;
    // Tells a number from a string; ReadConstNumber relies on it.
    symbols[entry].Data = numeric ? 1 : 0;
    symbols[entry].Value = value;
    SkipBlanks(p);
    return CheckLineEnd(p);
}

// ---- type ... end type

bool TypeBeingDefined() { return typeOpen >= 0; }

bool CompileTypeHeader(const char*& p) {
    SkipBlanks(p);
    if (!IsIdentStart((uint8_t)*p)) {
        RaiseCompileError(kSyntax);
        return false;
    }
    char name[MAX_NAME + 1];
    ScanWord(&p, name);
    if (FindTypeByName(name) >= 0) {
        RaiseCompileError(kDefinedTwice, name);
        return false;
    }
    int t = -1;
    for (int i = 0; i < TYPE_COUNT; i++) {
        if (!types[i].Name) { t = i; break; }
    }
    TypeMember* members = t >= 0 ? (TypeMember*)std::calloc(TYPE_MEMBERS, sizeof(TypeMember)) : nullptr;
    char* copy = members ? strdup(name) : nullptr;
    // A null copy stands for a full type table as well as for lack of memory. members may be null
    // here, which free accepts.
    if (!copy) {
        std::free(members);
        RaiseCompileError(kNoMoreRoom);
        return false;
    }
    types[t] = TypeEntry{copy, 0, 0, members, (uint8_t)ProcedureState()};
    // From here on TypeBeingDefined answers true, until an "end type" line closes the type.
    typeOpen = t;
    return CheckLineEnd(p);
}

// Needs an open type, since typeOpen is used as an index without a check. Blank lines and comment
// lines add nothing; other lines hold one or more members separated by commas, or "end type".
void CompileTypeMemberLine(const char* p) {
    SkipBlanks(p);
    if (*p == 0 || *p == '\'') return;
    if (!IsIdentStart((uint8_t)*p)) {
        RaiseCompileError(kSyntax);
        return;
    }
    TypeEntry& t = types[typeOpen];
    for (bool first = true;; first = false) {
        SkipBlanks(p);
        if (!IsIdentStart((uint8_t)*p)) {
            RaiseCompileError(kSyntax);
            return;
        }
        char name[MAX_NAME + 1];
        ScanWord(&p, name);
        // Only the first word of a line can close the type.
        if (first && SameFolded(name, "end")) {
            char word[MAX_NAME + 1];
            ScanWord(&p, word);
            if (!SameFolded(word, "type")) {
                RaiseCompileError(kSyntax);
                return;
            }
            typeOpen = -1;
            CheckLineEnd(p);
            return;
        }
        int32_t bound = ReadBound(p);
        if (bound == -2) return;
        uint16_t kind = REC_LONG;
        int32_t extent = 0;  // bound or size
        int typeName = EndsWithDollar(name) ? 3 : 1;
        bool explicitString = false;
        if (AsClause(p)) {
            char word[MAX_NAME + 1];
            ScanWord(&p, word);
            typeName = FindTypeName(word);
            if (typeName == 0) {
                RaiseCompileError(kSyntax);
                return;
            }
            explicitString = typeName == 3;
        }
        if (typeName == 3) {
            // A fixed string: its size follows AS STRING, or stands in the
            // brackets after a name ending in '$'.
            int32_t size = -1;
            // Members have no variable-length strings. "n$[20]" and "n as string[20]" both give 20
            // bytes; a missing size arrives as -1 and is refused together with 0.
            if (explicitString) {
                if (bound >= 0) {
                    RaiseCompileError(kSyntax);
                    return;
                }
                size = ReadBound(p);
                if (size == -2) return;
            } else {
                size = bound;
            }
            if (size <= 0) {
                RaiseCompileError(kBadType);
                return;
            }
            kind = REC_FIXED;
            extent = size;
        } else if (bound > 0) {
            kind = typeName == 2 ? REC_INT_ARRAY : REC_LONG_ARRAY;
            extent = bound;
        } else {
            kind = typeName == 2 ? REC_INT : REC_LONG;
        }
        // Members from earlier on the same line are in the table already, so repeats within a line
        // are caught too.
        if (FindTypeMember(typeOpen, name)) {
            RaiseCompileError(kDefinedTwice, name);
            return;
        }
        if (t.Count >= TYPE_MEMBERS) {
            RaiseCompileError(kNoMoreRoom);
            return;
        }
        // Members are packed without padding or kind bytes. "a as integer, b, c[3] as integer"
        // puts a at 0, b at 2 and c at 6, and the type takes 14 bytes.
        long size = kind == REC_LONG ? 4
                    : kind == REC_INT ? 2
                    : kind == REC_LONG_ARRAY ? 4L * (extent + 1)
                    : kind == REC_INT_ARRAY ? 2L * (extent + 1)
                                            : extent;
        if (t.Size + size > SEGMENT_LIMIT) {
            RaiseCompileError(kNoMoreRoom);
            return;
        }
        char* copy = strdup(name);
        if (!copy) {
            RaiseCompileError(kNoMoreRoom);
            return;
        }
        // The size before the addition is the offset of this member, so t.Size must be raised only
        // afterwards. The table owns the name and FreeSymbolNames releases it.
        t.Members[t.Count++] = TypeMember{copy, kind, t.Size, (uint16_t)extent};
        t.Size = (uint16_t)(t.Size + size);
        SkipBlanks(p);
        if (*p != ',') break;
        p++;
    }
    CheckLineEnd(p);
}

// ---- dllname and cdeclare

bool CompileDllName(const char*& p) {
    MacroContext& ctx = Ctx();
    SkipBlanks(p);
    char buffer[256];
    const char* name = nullptr;
    if (*p == '"') {
        p++;
        int n = 0;
        while (*p) {
            if (*p == '"') {
                // A doubled quote stands for one quote character; a single one ends the name. A
                // name without a closing quote runs to the end of the text.
                if (p[1] != '"') { p++; break; }
                p++;
            }
            // Bytes beyond 255 are dropped, but the scan goes on so that p still ends up behind
            // the name.
            if (n < (int)sizeof buffer - 1) buffer[n++] = *p;
            p++;
        }
        buffer[n] = 0;
        name = buffer;
    } else if (IsIdentStart((uint8_t)*p)) {
        char word[MAX_NAME + 1];
        ScanWord(&p, word);
        // The three bare words stand for the system libraries of 16-bit Windows. Any other bare
        // word leaves name null and is a syntax error.
        if (SameFolded(word, "KERNEL")) name = "krnl386.exe";
        else if (SameFolded(word, "USER")) name = "user.exe";
        else if (SameFolded(word, "GDI")) name = "gdi.exe";
    }
    if (!name) {
        RaiseCompileError(kSyntax);
        return false;
    }
    // A full table and a failed copy both give null and the same message.
    char* copy = ctx.DllCount < MAX_DLLS ? strdup(name) : nullptr;
    if (!copy) {
        RaiseCompileError(kNoMoreRoom);
        return false;
    }
    ctx.DllTable[ctx.DllCount] = DllSlot{copy, 0};
    lastDll = ctx.DllCount++;
    SkipBlanks(p);
    return CheckLineEnd(p);
}

bool CompileDeclare(const char*& p) {
    MacroContext& ctx = Ctx();
    // Each declaration records the library of the latest dllname, so one has to come first.
    if (lastDll < 0) {
        RaiseCompileError("dllname でＤＬＬファイル名を宣言せずに、\ncdeclare がありました");
        return false;
    }
    if (ctx.DeclareCount >= MAX_DECLARES) {
        RaiseCompileError(kNoMoreRoom);
        return false;
    }
    DeclareEntry entry{};
    SkipBlanks(p);
    // The cast matters: isalpha is undefined for negative values, which a plain char can have for
    // bytes above 127.
    if (!std::isalpha((uint8_t)*p)) {
        RaiseCompileError(kSyntax);
        return false;
    }
    char word[MAX_NAME + 1];
    ScanWord(&p, word);
    int result = FindDeclareType(word);
    if (result == REC_TYPE) {
        RaiseCompileError(kSyntax);
        return false;
    }
    // Types[0] is the result and the arguments follow from index 1. Unused places stay 0, the same
    // value that VOID gives.
    entry.Types[0] = (uint8_t)result;
    if (!std::isalpha((uint8_t)*p) && *p != '_') {
        RaiseCompileError(kSyntax);
        return false;
    }
    char name[MAX_NAME + 1];
    ScanWord(&p, name);
    if (*p != '(') {
        RaiseCompileError(kNoParen);
        return false;
    }
    p++;
    SkipBlanks(p);
    int count = 0;
    // The list holds types only. A parameter name after a type ends the loop and is reported as a
    // missing parenthesis, while a comma just before ')' is accepted.
    while (*p && *p != ')') {
        if (!IsIdentStart((uint8_t)*p)) break;
        if (count >= 12) {
            RaiseCompileError(kNoMoreRoom);
            return false;
        }
        ScanWord(&p, word);
        int t = FindDeclareType(word);
        uint16_t w = 0;
        if (t == REC_TYPE) {
            int user = FindTypeByName(word);
            if (user < 0) {
                RaiseCompileError(kSyntax);
                return false;
            }
            w = (uint16_t)user;
        }
        if (*p == '*') {
            // Bit 15 marks a pointer and the lower bits hold the user type number, which stays
            // below 100. A pointer to type 3 is stored as 0x8003, and a pointer to a built-in type
            // as 0x8000.
            w |= 0x8000;
            p++;
            SkipBlanks(p);
        }
        count++;
        entry.Types[count] = (uint8_t)t;
        entry.Words[count] = w;
        if (*p != ',') break;
        p++;
        SkipBlanks(p);
    }
    if (*p != ')') {
        RaiseCompileError(kNoParen);
        return false;
    }
    p++;
    SkipBlanks(p);
    if (*p == ';') p++;
    // Copied only when the whole declaration has been read, so the syntax errors above have
    // nothing to free.
    entry.Name = strdup(name);
    if (!entry.Name) {
        RaiseCompileError(kNoMoreRoom);
        return false;
    }
    entry.Slot = (uint8_t)lastDll;
    ctx.DeclareTable[ctx.DeclareCount++] = entry;
    SkipBlanks(p);
    return CheckLineEnd(p);
}

// Exact comparison. CompileDeclare does not refuse a repeated name, and the earliest declaration
// is the one found here. The result is an index into DeclareTable, or -1.
int FindDeclaredFunction(const char* name) {
    MacroContext& ctx = Ctx();
    for (int i = 0; i < ctx.DeclareCount; i++) {
        if (ctx.DeclareTable[i].Name && std::strcmp(ctx.DeclareTable[i].Name, name) == 0) return i;
    }
    return -1;
}
