// Character classes, the word scanner and the hashed look-up of keywords and
// of the editor's member names.  The classes and both hashes are built by
// MacroCompile(1); single-byte mode (MacroCompile(5)) turns every double-byte
// test of the engine off.
#include <cctype>
#include <cstring>

#include "macroengine/engine.h"
#include "macroengine/scanner.h"

// Cuts words out of macro text and finds them in two open-addressed hash tables, one for the
// keywords and one for the editor's members. BuildScannerTables has to run before the look-ups.
// Both tables hold row numbers, use FoldSum for the starting slot and step by 15 on a collision,
// so building and finding must keep the same sum and step. SameFolded decides whether a row found
// this way is the word.
[[maybe_unused]] static const char Version[] = "@(#)scanner.cpp version=1";

// Two names may share a code, as "sub" and "proc" do with 0x02. KEYWORD_COUNT must not exceed the
// rows written here, since the surplus rows would have a null Name that the hash build reads.
static const MacroKeywordRow kKeywords[KEYWORD_COUNT] = {
    {0x01, 0, "dim"},
    {0x02, 0, "sub"},
    {0x02, 0, "proc"},
    {0x03, 0, "for"},
    {0x04, 0, "next"},
    {0x0B, 0, "print"},
    {0x24, 0, "dprint"},
    {0x0C, 0, "to"},
    {0x0E, 0, "step"},
    {0x08, 0, "end"},
    {0x05, 0, "if"},
    {0x06, 0, "elseif"},
    {0x07, 0, "else"},
    {0x0D, 0, "then"},
    {0x80, 0, "len"},
    {0x81, 0, "lenb"},
    {0x82, 0, "chr$"},
    {0x83, 0, "str$"},
    {0x84, 0, "val"},
    {0x87, 0, "right$"},
    {0x88, 0, "rightb$"},
    {0x85, 0, "left$"},
    {0x86, 0, "leftb$"},
    {0x89, 0, "mid$"},
    {0x8A, 0, "midb$"},
    {0x0F, 0, "const"},
    {0x10, 0, "do"},
    {0x11, 0, "until"},
    {0x13, 0, "while"},
    {0x15, 0, "loop"},
    {0x18, 0, "exit"},
    {0x1C, 0, "function"},
    {0x8B, 0, "instr"},
    {0x8C, 0, "instrb"},
    {0x1E, 0, "type"},
    {0x1F, 0, "dllname"},
    {0x20, 0, "cdeclare"},
    {0x21, 0, "static"},
    {0x22, 0, "beep"},
    {0x23, 0, "sendkey"},
    {0x9C, 0, "shell"},
    {0x8D, 0, "abs"},
    {0x8E, 0, "asc"},
    {0x8F, 0, "hex$"},
    {0x90, 0, "imestatus"},
    {0x9D, 0, "imemode"},
    {0x91, 0, "inputbox"},
    {0x9E, 0, "inputbox$"},
    {0x92, 0, "ltrim$"},
    {0x93, 0, "rtrim$"},
    {0x94, 0, "trim$"},
    {0x95, 0, "msgbox"},
    {0x96, 0, "space$"},
    {0x97, 0, "string$"},
    {0xA0, 0, "lcase"},
    {0xA1, 0, "ucase"},
    {0x98, 0, "lcase$"},
    {0x99, 0, "ucase$"},
    {0x9B, 0, "cformat$"},
    {0x9F, 0, "popupmenu"},
    {0x35, 0, "doevents2"},
    {0x25, 0, "doevents"},
    {0xA2, 0, "environ$"},
    {0xA3, 0, "appactivate"},
    {0x26, 0, "call"},
    {0xA4, 0, "dir$"},
    {0xA5, 0, "filedatetime$"},
    {0xA6, 0, "filelen"},
    {0xA7, 0, "getattr"},
    {0xA8, 0, "listbox"},
    {0xA9, 0, "date0$"},
    {0xAA, 0, "time0$"},
    {0xAB, 0, "date$"},
    {0xAC, 0, "time$"},
    {0xAD, 0, "weekday"},
    {0xAE, 0, "week$"},
    {0xAF, 0, "month$"},
    {0x27, 0, "chdir"},
    {0x28, 0, "chdrive"},
    {0xB0, 0, "curdir$"},
    {0xB1, 0, "versionmacro"},
    {0x29, 0, "stopmacro"},
    {0xB2, 0, "fullpath$"},
    {0xB3, 0, "jistosjis"},
    {0xB4, 0, "sjistojis"},
    {0xB5, 0, "getfilename$"},
    {0x2A, 0, "cdeclarea"},
    {0x2B, 0, "kill"},
    {0xB6, 0, "appactivate2"},
    {0x2C, 0, "open"},
    {0x2D, 0, "close"},
    {0x2E, 0, "lineinput"},
    {0xB7, 0, "eof"},
    {0xB8, 0, "freefile"},
    {0xB9, 0, "seek"},
    {0x2F, 0, "as"},
    {0x30, 0, "name"},
    {0xBA, 0, "inputb$"},
    {0xBB, 0, "inputkey"},
    {0xBC, 0, "inputchar"},
    {0x31, 0, "mkdir"},
    {0x32, 0, "rmdir"},
    {0x33, 0, "stopinputbox"},
    {0xBD, 0, "iskeypressed"},
    {0x34, 0, "writeprofile"},
    {0xBE, 0, "getprofile$"},
    {0xBF, 0, "iskeydown"},
    {0xC0, 0, "anykeypressed"},
    {0x36, 0, "stopdispatchevent"},
    {0xC1, 0, "searchfile$"},
    {0xC2, 0, "inrstr"},
    {0xC3, 0, "inrstrb"},
    {0xC4, 0, "ddeinitiate"},
    {0x37, 0, "ddeexecute"},
    {0xC5, 0, "dderequest$"},
    {0x38, 0, "ddeterminate"},
    {0xC6, 0, "isalpha"},
    {0xC7, 0, "isupper"},
    {0xC8, 0, "islower"},
    {0xC9, 0, "isdigit"},
    {0xCA, 0, "isalnum"},
    {0xCB, 0, "isxdigit"},
    {0x39, 0, "stopdestroykey"},
    {0x3A, 0, "sendkey2"},
    {0xCC, 0, "dialog"},
    {0x3C, 0, "control"},
    {0xCD, 0, "dlgitemcmd"},
    {0xCE, 0, "dlgvalue"},
    {0xCF, 0, "dlgtext$"},
    {0xD0, 0, "dlglistboxarray"},
    {0xD1, 0, "searchexe$"},
    {0x3B, 0, "ddepoke"},
    {0xD2, 0, "dlgenable"},
    {0xD3, 0, "dlgvisible"},
    {0xD4, 0, "dlghwnd"},
    {0xD5, 0, "dlgnotify"},
    {0xD6, 0, "command$"},
    {0xD7, 0, "macrofilename$"},
    {0xD8, 0, "clipboard$"},
    {0x3D, 0, "dlgcolor"},
    {0xD9, 0, "getfolder$"},
    {0xDA, 0, "getcolor"},
    {0xDB, 0, "_sndplaysound"},
    {0xDD, 0, "_sleep"},
    {0xDC, 0, "_gettickcount"},
    {0xDE, 0, "varptr"},
    {0xDF, 0, "peek"},
    {0x3E, 0, "poke"},
    {0xE0, 0, "popupmenuf$"},
    {0x18A, 0, "and"},
    {0x189, 0, "or"},
    {0x18B, 0, "not"},
    {0x190, 0, "mod"},
    {0x191, 0, "xor"},
    {0x192, 0, "imp"},
    {0x193, 0, "eqv"},
};

static uint8_t charClass[256];  // bit 0 identifier start, bit 1 identifier part
// A byte is enough for the row number because the rows stay below 255; 0xFF marks a free slot.
static uint8_t keywordHash[256];
static uint16_t memberHash[1024];
static bool classesBuilt;

const MacroKeywordRow* KeywordTable() { return kKeywords; }

// The classes depend on IsLeadByte, so they are rebuilt after the mode changes. If they have not
// been built yet, the first build picks up the mode by itself.
void SetSingleByteMode(bool on) {
    if (on) CharClassSingleByte();
    if (classesBuilt) BuildCharClasses();
}

void BuildCharClasses() {
    for (int c = 0; c < 256; c++) {
        uint8_t k = 0;
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // In Shift-JIS these bytes are the half-width katakana, which are whole characters of one
        // byte.
        bool kana = c >= 0xA1 && c <= 0xDF;
        // Digits and '@' can continue a name but not start one. A lead byte can start one but gets
        // no part bit, because ScanWord takes it only together with its trail byte.
        if (letter || c == '_' || c == '$' || kana || IsLeadByte((uint8_t)c)) k |= 1;
        if (letter || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '@' || kana) k |= 2;
        charClass[c] = k;
    }
    classesBuilt = true;
}

bool IsIdentStart(uint8_t c) { return charClass[c] & 1; }
bool IsIdentPart(uint8_t c) { return charClass[c] & 2; }

// The buffer must hold MAX_NAME + 1 bytes. Nothing here checks that the word begins with a start
// character, and the result is empty when the cursor is not on a word.
const char* ScanWord(const char** cursor, char* buffer) {
    const uint8_t* p = (const uint8_t*)*cursor;
    int n = 0;
    bool full = false;  // once a character does not fit, the rest is dropped
    for (;;) {
        int size;
        // The pair is tested first because a trail byte can have the value of an ASCII character
        // and must not be judged alone.
        if (IsLeadByte(p[0]) && IsTrailByte(p[1])) size = 2;
        else if (p[0] && IsIdentPart(p[0])) size = 1;
        else break;
        // With 31 bytes stored, a double-byte character no longer fits, and a single byte after it
        // is dropped too. The name thus stays a true prefix without half a character, while the
        // cursor still passes the whole word.
        if (!full && n + size <= MAX_NAME) {
            for (int i = 0; i < size; i++) buffer[n++] = (char)p[i];
        } else {
            full = true;
        }
        p += size;
    }
    buffer[n] = 0;
    while (*p == ' ' || *p == '\t') p++;
    *cursor = (const char*)p;
    return buffer;
}

// Setting bit 0x20 makes both cases of a letter equal: "to" and "TO" both give 0x74 + 0x6F = 227.
// Words with the same letters in another order collide, which the comparison after the hash sorts
// out.
static unsigned FoldSum(const char* name) {
    unsigned h = 0;
    for (const uint8_t* p = (const uint8_t*)name; *p; p++) h += (*p | 0x20);
    return h;
}

bool SameFolded(const char* a, const char* b) {
    for (; *a && *b; a++, b++) {
        if (std::tolower((uint8_t)*a) != std::tolower((uint8_t)*b)) return false;
    }
    // Equal only if both ended together, so "end" does not match "endif".
    return *a == *b;
}

// The step 15 is odd and so reaches all 256 slots before repeating; from slot 250 it goes on to 9.
// With 156 rows a free slot is always found.
static void BuildKeywordHash() {
    std::memset(keywordHash, 0xFF, sizeof keywordHash);
    for (int i = 0; i < KEYWORD_COUNT; i++) {
        unsigned slot = FoldSum(kKeywords[i].Name) % 256;
        while (keywordHash[slot] != 0xFF) slot = (slot + 15) % 256;
        keywordHash[slot] = (uint8_t)i;
    }
}

// Returns the code, or 0 for no keyword, a code that no row uses. Words of one character are
// turned away at once.
int FindKeyword(const char* word) {
    if (!word[0] || !word[1]) return 0;
    unsigned slot = FoldSum(word) % 256;
    for (int probes = 0; probes < 256 && keywordHash[slot] != 0xFF; probes++) {
        const MacroKeywordRow& row = kKeywords[keywordHash[slot]];
        if (SameFolded(row.Name, word)) return row.Code;
        slot = (slot + 15) % 256;
    }
    return 0;
}

static void BuildMemberHash() {
    std::memset(memberHash, 0xFF, sizeof memberHash);
    const MacroPropertyEntry* table = MacroPropertyTable();
    if (!table) return;
    int filled = 0;
    // The limit keeps the probing below from running forever in a full table. Rows without a name
    // are passed over but still count, so the stored number remains the row's index in the
    // editor's table.
    for (int row = 0; table[row].Flags != 0 && filled < 1024; row++) {
        if (!table[row].Name) continue;
        unsigned slot = FoldSum(table[row].Name) % 1024;
        while (memberHash[slot] != 0xFFFF) slot = (slot + 15) % 1024;
        memberHash[slot] = (uint16_t)row;
        filled++;
    }
}

// Not found is -1, because 0 is a valid row. The hash holds bare row numbers, so the table must be
// the one it was built from.
int FindEditorProperty(const char* word) {
    const MacroPropertyEntry* table = MacroPropertyTable();
    if (!table || !word[0] || !word[1]) return -1;
    unsigned slot = FoldSum(word) % 1024;
    for (int probes = 0; probes < 1024 && memberHash[slot] != 0xFFFF; probes++) {
        if (SameFolded(table[memberHash[slot]].Name, word)) return memberHash[slot];
        slot = (slot + 15) % 1024;
    }
    return -1;
}

void BuildScannerTables() {
    BuildCharClasses();
    BuildKeywordHash();
    BuildMemberHash();
}

// Searches by code, and the first row wins: 0x02 gives "sub", not "proc".
const char* KeywordName(int code) {
    for (const MacroKeywordRow& row : kKeywords) {
        if (row.Code == code) return row.Name;
    }
    return "?";
}
