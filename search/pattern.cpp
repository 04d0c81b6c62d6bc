// Search patterns and the equivalent-character table.  One escape syntax
// serves find and replacement strings: \$ \* \? \\ \^ stand for themselves,
// \n is a line end, \t a tab, \xHH a byte; a byte that a text stores as a
// 0xFF escape pair becomes the pair's unit so that it matches only such a
// pair.  The table maps chosen double-byte characters onto one
// representative; it exists only when VJFIND1.TXT was read in Japanese mode.
#include "search/pattern.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/wstr.h"
#include "search/searchset.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"
#include "textstore/scratch.h"
#include "win.h"

// Turns typed pattern text into 16-bit units and maps double-byte characters through a lookup
// table. ReadPatternChar is the one reader of escapes; DecodeEscapes loops over it to build
// replacement bytes, while EscapeLiteral goes the other way. Case folding and mapping follow the
// shared SearchState at the moment of the call. LoadEquivalenceFile must have succeeded before
// MapEquivalentChar changes any code.
[[maybe_unused]] static const char Version[] = "@(#)pattern.cpp version=1";

// Null means no table is loaded; within a table, a zero entry means the character has no mapping.
static std::unique_ptr<uint16_t[]> EquivalenceTable;

static int HexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// With Case off, lower case goes to upper: 0x61 gives 0x41. Outside double-byte mode 0xE9 also
// gives 0xC9, while 0xF7 and 0xFF stay as they are.
static uint16_t FoldTypedByte(uint8_t c)
{
    if (SearchState.Case) return c;
    if (!DoubleByteMode() && c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint16_t(c - 0x20);
    if (c >= 'a' && c <= 'z') return uint16_t(c - 0x20);
    return c;
}

// At the terminator it returns 0 and does not advance, so callers test for the end themselves;
// \x00 also returns 0 but moves on four bytes.
uint16_t ReadPatternChar(const char** position)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*position);
    uint8_t c = *p;
    if (c == '\\') {
        uint8_t e = p[1];
        switch (e) {
        case '$': case '*': case '?': case '\\': case '^':
            *position += 2;
            return e;
        case 'n':
            *position += 2;
            return 0x0A;
        case 't':
            *position += 2;
            return 0x09;
        case 'x': {
            // The second digit is read only after a valid first one, so a string ending right
            // after \x is not read past its terminator.
            int hi = HexDigit(p[2]), lo = hi >= 0 ? HexDigit(p[3]) : -1;
            if (lo < 0) break;
            *position += 4;
            uint8_t b = uint8_t(hi * 16 + lo);
            bool escapeByte = EscapeSwitchOn() && DoubleByteMode() && (b == 0x80 || b >= 0xFD);
            // A high byte of 0xFF marks the pair: where 0x82 is a lead byte, \x82 gives 0xFF82.
            if (IsLeadByte(b) || escapeByte) return uint16_t(0xFF00 | b);
            return FoldTypedByte(b);
        }
        default:
            break;
        }
        // A lone backslash at the end advances by one only, leaving the position on the
        // terminator.
        BeepUnlessMuted();
        *position += e ? 2 : 1;
        return UNIT_BAD_ESCAPE;
    }
    if (IsLeadByte(c) && p[1]) {
        *position += 2;
        return uint16_t(c << 8 | p[1]);
    }
    *position += c ? 1 : 0;
    return FoldTypedByte(c);
}

int16_t DecodeEscapes(char* destination, const char* source)
{
    // Case is forced on so that replacement letters are not folded; the break on a bad escape
    // still reaches the restore below.
    int16_t savedCase = SearchState.Case;
    SearchState.Case = 1;
    int n = 0;
    const char* p = source;
    while (*p) {
        uint16_t v = ReadPatternChar(&p);
        if (v == UNIT_BAD_ESCAPE) {
            n = -1;
            break;
        }
        if (v > 0xFF) destination[n++] = char(v >> 8);
        destination[n++] = char(v);
    }
    SearchState.Case = savedCase;
    return int16_t(n);
}

int EscapeLiteral(char* text, int limit)
{
    char out[512];
    int n = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p && n < int(sizeof out) - 3;) {
        // Pairs are copied whole, because a trail byte can equal a backslash (0x5C) and must not
        // be escaped.
        if (IsLeadByte(*p) && p[1]) {
            out[n++] = char(*p++);
            out[n++] = char(*p++);
            continue;
        }
        uint8_t c = *p++;
        if (c == '\t') {
            out[n++] = '\\';
            out[n++] = 't';
            continue;
        }
        if (c == '$' || c == '^' || c == '\\' || c == '?' || c == '*') out[n++] = '\\';
        out[n++] = char(c);
    }
    // A loop cut short by the buffer leaves n at 509 or more, so truncated text is refused too.
    if (n >= limit || n >= int(sizeof out) - 3) return 0;
    std::memcpy(text, out, size_t(n));
    text[n] = 0;
    return 1;
}

uint16_t JisCharIndex(uint16_t code)
{
    if (code < 0x100) return code;
    // Each lead byte has 189 slots, and the second base closes the gap in the lead bytes: 0x9FFC
    // gives 30 * 189 + 188 = 5858, and 0xE040 gives 31 * 189 = 5859.
    unsigned c = code < 0xE000 ? code - 0x8140u : code - 0xC140u;
    return uint16_t((c >> 8) * 189 + (c & 0xFF));
}

static bool IsDoubleByteCode(uint16_t code)
{
    return code >= 0x100 && IsLeadByte(uint8_t(code >> 8)) && IsTrailByte(uint8_t(code));
}

uint16_t MapEquivalentChar(uint16_t code, int16_t* used)
{
    if (used) *used = 0;
    if (!SearchState.Same1 || !EquivalenceTable || !IsDoubleByteCode(code)) return code;
    uint16_t index = JisCharIndex(code);
    if (index >= EQUIVALENCE_ENTRIES || !EquivalenceTable[index]) return code;
    if (used) *used = 1;
    return EquivalenceTable[index];
}

int HasEquivalenceTable() { return EquivalenceTable ? 1 : 0; }

int LoadEquivalenceFile(const char* path)
{
    // The old table goes first, so any failure below leaves none.
    EquivalenceTable.reset();
    if (!DoubleByteMode()) return 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return 0;
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[EQUIVALENCE_ENTRIES]());
    if (!table) {
        _lclose(file);
        return 0;
    }
    ResetLineReader();
    char line[256];
    while (ReadTextLine(file, line, sizeof line) > 0) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(line);
        if (!IsLeadByte(p[0]) || !IsTrailByte(p[1])) continue;
        uint16_t representative = uint16_t(p[0] << 8 | p[1]);
        // The first character of a line also maps to itself; a character repeated on a later line
        // takes that line's representative.
        for (; IsLeadByte(p[0]) && IsTrailByte(p[1]); p += 2) {
            uint16_t index = JisCharIndex(uint16_t(p[0] << 8 | p[1]));
            if (index >= EQUIVALENCE_ENTRIES) break;
            table[index] = representative;
        }
    }
    _lclose(file);
    EquivalenceTable = std::move(table);
    return 1;
}

void LoadEquivalenceTable()
{
    char path[PATH_BUFFER_SIZE + 16];
    std::snprintf(path, sizeof path, "%s/VJFIND1.TXT", GetProgramDirectory());
    LoadEquivalenceFile(path);
}

void FreeEquivalenceTable() { EquivalenceTable.reset(); }

int HasLastFindString() { return SearchState.LastFind[0] ? 1 : 0; }
