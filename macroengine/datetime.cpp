// Date, time, environment, clipboard, memory and the other small statements
// and functions of macros: beep, call, poke, the clipboard$ assignment, the
// dde statements, and date$ to varptr among the functions.
//
// Memory: a 32-bit address names a byte of the running context's data
// segment, the selector in its high word and the offset in its low word, as
// varptr hands it out.  peek and poke accept only the bytes varptr can reach
// (integer variables, integer array elements, user-type storage); every other
// address, the array bound words, string records with their pointers and
// procedure records among them, is error 48 before anything is touched.
//
// DDE: nothing on this system speaks it and no conversation is ever made;
// the operands are checked and nothing else happens.
#include <cstdlib>
#include <cstring>

#include "macroengine/compiler.h"
#include "macroengine/later.h"

// Carries out the small statements and functions, chosen by their code byte. ExecMiscStatement
// passes its handlers a code pointer and returns it advanced, or null after an error.
// CallMiscFunction's handlers read their arguments through the evaluator's shared cursor and
// return an integer, a MacroString pointer with the type set to string, or a failure value. String
// arguments arrive as temporaries that the handler must release, unless it returns one as its
// answer. VarPtr, Peek and Poke belong together: the first builds the addresses that ReachableByte
// later checks for the other two.
[[maybe_unused]] static const char Version[] = "@(#)datetime.cpp version=1";

// The selector of the running context's data segment in varptr's addresses.
constexpr uint32_t DATA_SELECTOR = 0x1F0F;

static const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
static const char* const kDayNamesJa[] = {"日", "月", "火", "水", "木", "金", "土"};
static const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};



// The length word also holds flag bits such as LW_OWNED, so it has to be masked before use as a
// length.
static int Length(const MacroString* s) { return s->LengthWord & LW_LENGTH; }

// ---- date and time

static intptr_t DateTime(uint8_t code, int16_t* type) {
    SkipEmptyParens();
    if (CalcError()) return FAIL_MARKER;
    _dosdate_t d;
    _dostime_t t;
    _dos_getdate(&d);
    _dos_gettime(&t);
    char text[32];
    // The two forms differ in padding: 5 March 2024 gives "2024-03-05" for 0xA9 and "2024- 3- 5"
    // for 0xAB, and the times differ in the same way.
    switch (code) {
    case 0xA9: FormatText(text, sizeof text, "%4u-%02u-%02u", d.year, d.month, d.day); break;
    case 0xAB: FormatText(text, sizeof text, "%4u-%2u-%2u", d.year, d.month, d.day); break;
    case 0xAA: FormatText(text, sizeof text, "%02u:%02u:%02u", t.hour, t.minute, t.second); break;
    case 0xAC: FormatText(text, sizeof text, "%2u:%2u:%2u", t.hour, t.minute, t.second); break;
    // Sunday is 0 in dayofweek and becomes 1, Saturday becomes 7; 0 is returned for a value out of
    // range.
    default: return d.dayofweek > 6 ? 0 : d.dayofweek + 1;  // weekday
    }
    return StringResult(text, -1, type);
}

// Code 0xAE names a day, the other code a month, and 0 stands for today or the current month. Days
// 1 to 7 give English names from Sunday, -1 to -7 the Japanese ones; other numbers are error 16.
static intptr_t DayOrMonthName(uint8_t code, int16_t* type) {
    static const int types[] = {TYPE_INT, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    int32_t n = (int32_t)v[0];
    _dosdate_t d;
    _dos_getdate(&d);
    if (code == 0xAE) {
        // Brings today into the same 1 to 7 range as the argument, so Sunday becomes 1 and picks
        // index 0 below.
        if (n == 0) n = d.dayofweek + 1;
        if (n >= 1 && n <= 7) return StringResult(kDayNames[n - 1], -1, type);
        if (n >= -7 && n <= -1) return StringResult(kDayNamesJa[-n - 1], -1, type);
        return Fail(16);
    }
    if (n == 0) n = d.month;
    if (n < 1 || n > 12) return Fail(16);
    return StringResult(kMonthNames[n - 1], -1, type);
}

// ---- environment and run information

static bool SameNameFolded(const char* a, int length, const char* b) {
    for (int i = 0; i < length; i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = (char)(x - 32);
        if (y >= 'a' && y <= 'z') y = (char)(y - 32);
        if (x != y) return false;
    }
    // The name must end exactly at the equals sign: "path" matches "PATH=..." but not
    // "PATHEXT=...".
    return b[length] == '=';
}

// An integer argument n gives the whole nth entry, "NAME=value"; a string argument gives the value
// of that name, or an empty string when it is not found.
static intptr_t Environ(int16_t* type) {
    intptr_t v[10];
    int16_t t[11];
    int n = ParseValueArgs(v, t);
    if (CalcError()) return FAIL_MARKER;
    if (n != 1) {
        // The arguments are already evaluated at this point, so strings among them must be
        // released before failing.
        for (int i = 0; i < n; i++)
            if (t[i] == TYPE_STRING) ReleaseString((MacroString*)v[i]);
        return Fail(19);
    }
    const char* env = GetDOSEnvironment();
    if (t[0] == TYPE_INT) {
        int32_t want = (int32_t)v[0];
        const char* e = env;
        // The block is a row of NUL-terminated strings closed by an empty one. For 3 the loop
        // steps over two entries; past the end it rests on the closing empty string, which becomes
        // the result.
        for (int32_t i = 1; e && *e && i < want; i++) e += std::strlen(e) + 1;
        return StringResult(e ? e : "", -1, type);
    }
    MacroString* name = (MacroString*)v[0];
    const char* value = "";
    for (const char* e = env; e && *e; e += std::strlen(e) + 1) {
        if (std::strchr(e, '=') && SameNameFolded(name->Text, Length(name), e)) {
            value = e + Length(name) + 1;
            break;
        }
    }
    // The value found points into the environment block, not into the name, so the name can go
    // before the result is built.
    ReleaseString(name);
    return StringResult(value, -1, type);
}

// Zero or a negative number gives the whole argument; n from 1 up gives the nth field, or an empty
// string when there are fewer.
static intptr_t Command(int16_t* type) {
    static const int types[] = {TYPE_INT, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    int32_t n = (int32_t)v[0];
    const char* argument = Ctx().CommandArgument;
    if (!argument) return StringResult("", 0, type);
    if (n <= 0) return StringResult(argument, -1, type);
    // Fields between commas; runs of commas are one separator.
    const char* p = argument;
    // With "a,,b" field 1 is "a" and field 2 is "b", so an empty field is never returned and does
    // not count.
    for (int32_t field = 1;; field++) {
        while (*p == ',') p++;
        if (!*p) return StringResult("", 0, type);
        const char* end = std::strchr(p, ',');
        int length = end ? (int)(end - p) : (int)std::strlen(p);
        if (field == n) return StringResult(p, length, type);
        p += length;
    }
}

static intptr_t MacroFileName(int16_t* type) {
    SkipEmptyParens();
    if (CalcError()) return FAIL_MARKER;
    const char* name = Ctx().FileName;
    MacroString* s = TempStringFromText(name ? name : "", name ? (int)std::strlen(name) : 0);
    if (!s) return FAIL_MARKER;
    for (char* c = s->Text; *c; c++) {
        // Steps over the second byte of a double-byte character so that it is not taken for a
        // slash. The test of c[1] keeps the loop from jumping past the terminator after a lone
        // lead byte.
        if (IsDoubleStart((uint8_t)*c) && c[1]) c++;
        else if (*c == '/') *c = '\\';
    }
    *type = TYPE_STRING;
    return (intptr_t)s;
}

// ---- clipboard

static intptr_t ClipboardText(int16_t* type) {
    // Without a number the whole text is returned. A number from 1 up picks that line, -1 gives
    // the byte count and -2 the line count, both as strings; 0 and the remaining negatives give an
    // empty string.
    bool hasLine = false;
    int32_t n = 0;
    if (*EvalCursor() == '(' && EvalCursor()[1] != ')') {
        static const int types[] = {TYPE_INT, 10, 0};
        intptr_t v[2];
        if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
        hasLine = true;
        n = (int32_t)v[0];
    } else {
        SkipEmptyParens();
        if (CalcError()) return FAIL_MARKER;
    }
    // A clipboard that cannot be opened reads as empty and raises no error.
    if (!OpenClipboard(MacroOwnerWindow())) return StringResult("", 0, type);
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data ? (const char*)GlobalLock(data) : nullptr;
    // From here on each branch stores its result instead of returning, because the text must stay
    // locked until the result is built, and the unlock and close below must then run.
    intptr_t result;
    if (!text) {
        result = StringResult("", 0, type);
    } else if (!hasLine) {
        result = StringResult(text, -1, type);
    } else if (n == -1 || n == -2) {
        long count = (long)std::strlen(text);
        if (n == -2) {
            long lines = 0;
            for (const char* c = text; *c; c++) lines += *c == '\n';
            // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, and
            // empty text gives 0.
            if (count > 0 && text[count - 1] != '\n') lines++;
            count = lines;
        }
        char number[16];
        FormatText(number, sizeof number, "%ld", count);
        result = StringResult(number, -1, type);
    } else if (n >= 1) {
        const char* line = text;
        // Moves past n - 1 newlines; line turns null when the text has fewer.
        for (int32_t i = 1; i < n && line; i++) {
            line = std::strchr(line, '\n');
            if (line) line++;
        }
        if (!line || !*line) {
            result = StringResult("", 0, type);
        } else {
            const char* end = std::strchr(line, '\n');
            // The returned line keeps its newline, and a line longer than MAX_STRING_LENGTH is cut
            // there.
            int length = end ? (int)(end - line) + 1 : (int)std::strlen(line);
            result = StringResult(line, length > MAX_STRING_LENGTH ? MAX_STRING_LENGTH : length, type);
        }
    } else {
        result = StringResult("", 0, type);
    }
    if (text) GlobalUnlock(data);
    CloseClipboard();
    return result;
}

static uint8_t* SetClipboard(uint8_t* p) {
    MacroString* s;
    if (!Expect(p, '=') || !EvalString(p, s)) return nullptr;
    // CF_TEXT data ends at its first NUL, so the copy stops at one inside the string too.
    int length = (int)strnlen(s->Text, (size_t)Length(s));
    // When the clipboard cannot be opened the statement still succeeds and execution goes on; the
    // string is released either way.
    if (OpenClipboard(MacroOwnerWindow())) {
        // The extra byte is the terminator, zeroed by GMEM_ZEROINIT and not touched by the copy
        // below.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, (DWORD)length + 1);
        char* bytes = block ? (char*)GlobalLock(block) : nullptr;
        if (bytes) {
            std::memcpy(bytes, s->Text, (size_t)length);
            GlobalUnlock(block);
            // Emptied only once the new block is filled, so a failed allocation leaves the old
            // contents in place. After a successful SetClipboardData the block belongs to the
            // system and must not be freed here.
            EmptyClipboard();
            SetClipboardData(CF_TEXT, block);
        } else if (block) {
            GlobalFree(block);
        }
        CloseClipboard();
    }
    ReleaseString(s);
    return p;
}

// ---- memory

// The data bytes an address of varptr's kind may reach, or null.
static uint8_t* ReachableByte(uint32_t address) {
    if ((address >> 16) != DATA_SELECTOR) return nullptr;
    const MacroContext& ctx = Ctx();
    uint32_t offset = address & 0xFFFF;
    if (!ctx.DataSeg || offset == 0 || offset >= ctx.DataUsed) return nullptr;
    // There is no index of records, so each check walks from the first one until it reaches the
    // record holding the offset.
    uint32_t at = 1;
    while (at < ctx.DataUsed) {
        const uint8_t* rec = ctx.DataSeg + at;
        // The number of bytes at the front of the record that stay out of reach: the tag alone, or
        // the tag plus the bound or size word. The bytes flag marks the kinds whose contents may
        // be reached at all.
        uint32_t head = 1, size;
        bool bytes = false;
        switch (rec[0]) {
        case REC_LONG: size = 1 + 4; bytes = true; break;
        case REC_INT: size = 1 + 2; bytes = true; break;
        case REC_STRING: case REC_FIXED: size = 1 + STRING_VALUE_SIZE; break;
        case REC_LONG_ARRAY: head = 3; size = 3 + 4u * (GetU16(rec + 1) + 1u); bytes = true; break;
        case REC_INT_ARRAY: head = 3; size = 3 + 2u * (GetU16(rec + 1) + 1u); bytes = true; break;
        case REC_STRING_ARRAY: size = 3 + (uint32_t)STRING_VALUE_SIZE * (GetU16(rec + 1) + 1u); break;
        case REC_PROC: size = 1 + PROC_RECORD_SIZE; break;
        case REC_TYPE: head = 3; size = 3 + GetU16(rec + 1); bytes = true; break;
        default: return nullptr;  // not a record: nothing further can be trusted
        }
        // For an integer array at offset 10 with upper bound 4, size is 13 and offsets 13 to 22
        // are accepted, while 10 to 12 give null. A record that would run past DataUsed is refused
        // as a whole.
        if (offset < at + size) {
            return bytes && offset >= at + head && at + size <= ctx.DataUsed ? ctx.DataSeg + offset : nullptr;
        }
        at += size;
    }
    return nullptr;
}

static intptr_t Peek() {
    static const int types[] = {TYPE_INT, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    uint8_t* byte = ReachableByte((uint32_t)(int32_t)v[0]);
    if (!byte) return Fail(48);
    return *byte;
}

// Evaluates both operands before checking the address, and stores the low byte of the value: 300
// is written as 44.
static uint8_t* Poke(uint8_t* p) {
    int32_t address, value;
    if (!EvalInt(p, address) || !Expect(p, ',') || !EvalInt(p, value)) return nullptr;
    uint8_t* byte = ReachableByte((uint32_t)address);
    if (!byte) {
        RaiseRuntimeError(48);
        return nullptr;
    }
    *byte = (uint8_t)value;
    return p;
}

static void SkipBlankBytes(uint8_t*& p) {
    while (*p == ' ' || *p == '\t') p++;
}

// Reads the variable's token straight from the code instead of evaluating an argument, since
// evaluation would yield the value and not the place where it is stored.
static intptr_t VarPtr() {
    uint8_t*& cursor = EvalCursor();
    if (!ExpectChar('(')) return FAIL_MARKER;
    SkipBlankBytes(cursor);
    uint8_t token = *cursor;
    uint32_t offset = 0;
    switch (token) {
    case TK_LONG:
    case TK_INT:
        // The token is followed by the record's offset; adding 1 skips the tag, so a record at 20
        // gives 21. Token and operand take 3 bytes.
        offset = GetU16(cursor + 1) + 1u;
        cursor += 3;
        break;
    case TK_LONG_ARRAY:
    case TK_INT_ARRAY: {
        uint16_t rec = GetU16(cursor + 1);
        cursor += 3;
        // Makes sure the tag and bound word lie inside the segment before the bound is read.
        uint8_t* r = DataAt(rec, 3);
        if (!r) return Fail(15);
        // An array named without a subscript gives the address of its first element.
        uint16_t index = 0;
        if (*cursor == '[' || (*cursor == '(' )) {
            if (!ReadSubscript(&index)) return FAIL_MARKER;
            // The bound is the highest valid index, so a bound of 4 accepts 0 to 4.
            if (index > GetU16(r + 1)) return Fail(11);
        }
        // Element 2 of a long array at 40 is at 40 + 3 + 2 * 4 = 51.
        offset = rec + 3u + (uint32_t)index * (token == TK_LONG_ARRAY ? 4 : 2);
        break;
    }
    case TK_TYPE_REF:
        // This token has two operand words, 5 bytes in all with the token. The second word is used
        // as the offset directly, with no header added.
        offset = GetU16(cursor + 3);
        cursor += 5;
        break;
    default:
        MacroTrace("type=%x ", token);
        return Fail(19);
    }
    SkipBlankBytes(cursor);
    if (!ExpectChar(')')) return FAIL_MARKER;
    // Offset 51 becomes 0x1F0F0033, the form ReachableByte takes apart again.
    return (int32_t)(DATA_SELECTOR << 16 | offset);
}

// ---- sound, ticks and dde

static intptr_t PlaySound() {
    static const int types[] = {TYPE_STRING, TYPE_INT, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    // The second argument is passed on as the sound flags, cut to 16 bits. A sound that does not
    // play gives 0 and not a runtime error.
    BOOL played = sndPlaySound(s->Text, (UINT)(uint16_t)v[1]);
    ReleaseString(s);
    return played ? 1 : 0;
}

static intptr_t DdeFunction(uint8_t code, int16_t* type) {
    static const int initiate[] = {TYPE_STRING, TYPE_STRING, 0};
    static const int request[] = {TYPE_INT, TYPE_STRING, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, code == 0xC4 ? initiate : request)) return FAIL_MARKER;
    // Code 0xC4 releases both strings and answers 0. The other code hands its string argument
    // back, so that one must not be released here.
    if (code == 0xC4) {
        ReleaseString((MacroString*)v[0]);
        ReleaseString((MacroString*)v[1]);
        return 0;
    }
    char* work = (char*)std::malloc(64512);
    if (!work) return Fail(12);
    std::free(work);
    MacroString* item = (MacroString*)v[1];
    *type = TYPE_STRING;
    return (intptr_t)item;  // the item's temporary is the answer
}

// The operands of a dde statement: an integer, then count strings.
static uint8_t* DdeStatement(uint8_t* p, int strings) {
    // Strings are released as soon as they are evaluated, so an error in a later operand leaves
    // none of the earlier ones behind.
    int32_t channel;
    if (!EvalInt(p, channel)) return nullptr;
    for (int i = 0; i < strings; i++) {
        MacroString* s;
        if (!Expect(p, ',') || !EvalString(p, s)) return nullptr;
        ReleaseString(s);
    }
    return p;
}

// Evaluates an expression for its effects and drops the result; a string result has to be released
// because nobody else takes it. The evaluator signals an error by setting p to null.
static uint8_t* Call(uint8_t* p) {
    int16_t type;
    intptr_t v = EvalExpression(&p, &type);
    if (!p) return nullptr;
    if (type == TYPE_STRING) ReleaseString((MacroString*)v);
    return p;
}

// The codes are separate from those of the functions: 0xD8 sets the clipboard here and reads it in
// CallMiscFunction. An unknown code raises error 19.
uint8_t* ExecMiscStatement(uint8_t code, uint8_t* p) {
    switch (code) {
    case 0x22: MessageBeep(0); return p;
    case 0x26: return Call(p);
    case 0x3E: return Poke(p);
    case 0xD8: return SetClipboard(p);
    case 0x37: return DdeStatement(p, 1);
    case 0x3B: return DdeStatement(p, 2);
    case 0x38: return DdeStatement(p, 0);
    }
    RaiseRuntimeError(19);
    return nullptr;
}

intptr_t CallMiscFunction(uint8_t code, int16_t* type) {
    switch (code) {
    case 0xA2: return Environ(type);
    case 0xA9: case 0xAA: case 0xAB: case 0xAC: case 0xAD: return DateTime(code, type);
    case 0xAE: case 0xAF: return DayOrMonthName(code, type);
    case 0xC4: case 0xC5: return DdeFunction(code, type);
    case 0xD6: return Command(type);
    case 0xD7: return MacroFileName(type);
    case 0xD8: return ClipboardText(type);
    case 0xDB: return PlaySound();
    case 0xDC:
        SkipEmptyParens();
        // The unsigned millisecond count is returned as a signed number, so it turns negative
        // after about 24.8 days of uptime; differences between two readings should allow for that.
        return CalcError() ? FAIL_MARKER : (int32_t)GetTickCount();
    case 0xDE: return VarPtr();
    case 0xDF: return Peek();
    }
    return Fail(15);
}
