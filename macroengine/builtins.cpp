// The built-in functions: the dispatcher over the codes 0x80-0xE0 and the
// string and number functions.  Every string argument is a pool temporary;
// the cutting and case functions work on it in place and hand it back, the
// others release it.  Characters are counted by the engine's class table, so
// a double-byte character (or the 0xFF escape and its byte) is never split.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wjis.h"
#include "macroengine/engine.h"
#include "macroengine/later.h"

// Evaluates one built-in call of a macro expression. CallBuiltin takes the function code at the
// evaluator's cursor, looks up a handler in kBuiltins, and the handlers here read their arguments
// from that same shared cursor. A handler returns either a number or a string record cast to an
// integer, and sets the type when it is a string. Failure travels through the shared calculation
// error, which CallBuiltin checks after the handler returns. A handler that has parsed a string
// must hand it back or release it on every path.
[[maybe_unused]] static const char Version[] = "@(#)builtins.cpp version=1";

// The code is passed on because one handler may serve several codes. The type arrives preset to
// TYPE_INT, so only handlers that return a string have to set it.
typedef intptr_t (*BuiltinFunction)(uint8_t code, int16_t* type);


// LengthWord carries other bits beside the length, so it has to be masked before it is used as a
// number.
static int Length(const MacroString* s) { return s->LengthWord & LW_LENGTH; }

// Keeps bytes [from, from + count) of a temporary and hands it back.
static intptr_t Cut(MacroString* s, int from, int count, int16_t* type) {
    // The two ranges can overlap, hence memmove. The caller must ensure that from + count does not
    // pass the current length.
    if (from > 0 && count > 0) std::memmove(s->Text, s->Text + from, (size_t)count);
    s->Text[count] = 0;
    // Replaces the length bits and leaves the other bits of the word as they were.
    s->LengthWord = (uint16_t)((s->LengthWord & ~LW_LENGTH) | count);
    *type = TYPE_STRING;
    return (intptr_t)s;
}


// len or lenb of a string variable alone, "(" TK_STRING offset ")": read
// from the variable's own text, with the errors its copy would raise (the
// record's, no free temporary, more than 10,000 bytes); false when the
// argument is anything else.
static bool LengthOfVariable(uint8_t code, intptr_t* n) {
    // A reference to the evaluator's own cursor: moving it consumes input. Every return of false
    // leaves it in place, so the general parser can read the same bytes again.
    uint8_t*& cursor = EvalCursor();
    if (GeneralEvaluation() || !EvalStackRoom(1) || cursor[0] != '(' || cursor[1] != TK_STRING || cursor[4] != ')')
        return false;
    // A record is one kind byte followed by the string value, which is why the value is read at
    // rec + 1.
    uint8_t* rec = DataAt(GetU16(cursor + 2), 1 + STRING_VALUE_SIZE);
    if (!rec) {
        // The copy's failure (raised) leaves an integer where the string
        // belongs.
        SetCalcError(9);
        *n = FAIL_MARKER;
        // True although it failed: the error is already set, and parsing the argument a second
        // time must not happen.
        return true;
    }
    int length = ValueLength(rec + 1);
    // The first test that fails decides the error: wrong kind before no free temporary, and that
    // before excessive length.
    if (rec[0] != REC_STRING) SetCalcError(15);
    else if (!TempSlotFree()) SetCalcError(10);
    else if (length > MAX_STRING_LENGTH) SetCalcError(18);
    if (CalcError()) {
        *n = FAIL_MARKER;
        return true;
    }
    // Steps over the opening parenthesis, the token, the two offset bytes and the closing
    // parenthesis.
    cursor += 5;
    *n = code == 0x80 ? CountChars(ValueText(rec + 1), length) : length;
    return true;
}

// Code 0x80 counts characters, the other code bytes: "A" followed by one double-byte character
// gives 2 or 3. A plain variable is measured without making a temporary; anything else is parsed,
// measured and released.
static intptr_t FnLen(uint8_t code, int16_t*) {
    intptr_t direct;
    if (LengthOfVariable(code, &direct)) return direct;
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    int n = code == 0x80 ? CountChars(s->Text, Length(s)) : Length(s);
    ReleaseString(s);
    return n;
}

// Codes 0x85 and 0x86 keep the left part, the others the right part; 0x86 and 0x88 count in bytes
// instead of characters.
static intptr_t FnLeftRight(uint8_t code, int16_t* type) {
    static const int types[] = {TYPE_STRING, TYPE_INT, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    int len = Length(s);
    // Only the low 16 bits count, unsigned: -1 becomes 65535, more than a string can hold, while
    // 65536 becomes 0.
    int count = (uint16_t)v[1];
    bool bytes = code == 0x86 || code == 0x88;
    if (code == 0x85 || code == 0x86) {
        int cut = bytes ? (count < len ? count : len) : CharToByteIndex(s->Text, len, count);
        return Cut(s, 0, count == 0 ? 0 : cut, type);
    }
    if (count == 0) return Cut(s, 0, 0, type);
    if (bytes) return len > count ? Cut(s, len - count, count, type) : Cut(s, 0, len, type);
    int chars = CountChars(s->Text, len);
    if (chars <= count) return Cut(s, 0, len, type);
    // The right part is found by skipping characters from the front, since double-byte text can't
    // be scanned reliably backwards. With "A", a double-byte character and "B" (3 characters, 4
    // bytes) and a count of 2, one character is skipped and 3 bytes remain.
    int skip = CharToByteIndex(s->Text, len, chars - count);
    return Cut(s, skip, len - skip, type);
}

// Start and count are in bytes for code 0x8A, otherwise in characters. "ABCDEF" with start 3 and
// count 2 gives start0 = 2, total = 6 and rest = 2, thus "CD".
static intptr_t FnMid(uint8_t code, int16_t* type) {
    static const int types[] = {TYPE_STRING, TYPE_INT, 10, 0};
    intptr_t v[3];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    int len = Length(s);
    bool bytes = code == 0x8A;
    int32_t start = (int32_t)v[1];
    if (start == 0) start = 1;
    // Zero based from here on. A negative start wraps to a large number, for example -1 to 65534,
    // and so falls past the end and yields an empty string.
    unsigned start0 = (uint16_t)(start - 1);
    // The marker in the third place means that no count was given; the string is then kept to its
    // end.
    bool hasCount = (int32_t)v[2] != FAIL_MARKER;
    unsigned count = (uint16_t)v[2];
    unsigned total = bytes ? (unsigned)len : (unsigned)CountChars(s->Text, len);
    if (start0 >= total || (hasCount && count == 0)) return Cut(s, 0, 0, type);
    int from = bytes ? (int)start0 : CharToByteIndex(s->Text, len, (int)start0);
    int rest = len - from;
    // The subtraction can't wrap, because start0 >= total has already returned. A count that
    // reaches the end or beyond leaves rest as it is.
    if (hasCount && count < total - start0) {
        // Measured from the new start, so the resulting index is directly the number of bytes to
        // keep.
        rest = bytes ? (int)count : CharToByteIndex(s->Text + from, rest, (int)count);
    }
    return Cut(s, from, rest, type);
}

// Relies on a zero entry ending the type list, also after a failed parse, since callers use it on
// that path too. Numbers need no release.
static void ReleaseArgs(const intptr_t* values, const int16_t* types) {
    for (int i = 0; i < 10 && types[i]; i++) {
        if (types[i] == TYPE_STRING) ReleaseString((MacroString*)values[i]);
    }
}

// Finds a pattern in a text, with an optional start number in front. Codes 0x8B and 0xC2 work in
// characters, the others in bytes; 0xC2 and 0xC3 report the last match instead of the first. The
// result is a position from 1, or 0 when nothing matches.
static intptr_t FnInstr(uint8_t code, int16_t*) {
    intptr_t v[10];
    int16_t t[11];
    if (!ParseValueArgs(v, t)) {
        ReleaseArgs(v, t);
        return FAIL_MARKER;
    }
    int i = 0;
    int start = 1;
    int error = 0;
    if (t[0] == TYPE_INT) {
        // Narrowed to 16 signed bits, so 40000 turns into -25536 and is refused.
        start = (int16_t)v[0];
        if (start <= 0) error = 16;
        i = 1;
    }
    if (!error) {
        // The order matters: an entry is read only once the one before it is known not to be the
        // end of the list.
        if (!t[i] || !t[i + 1]) error = 14;
        else if (t[i] != TYPE_STRING || t[i + 1] != TYPE_STRING) error = 9;
        else if (t[i + 2] == TYPE_STRING) error = 9;
        else if (t[i + 2] && t[i + 3]) error = 13;
    }
    if (error) {
        ReleaseArgs(v, t);
        return Fail(error);
    }
    const MacroString* text = (const MacroString*)v[i];
    const MacroString* pattern = (const MacroString*)v[i + 1];
    int len = Length(text), plen = Length(pattern);
    const uint8_t* s = (const uint8_t*)text->Text;
    const uint8_t* pat = (const uint8_t*)pattern->Text;
    bool byChars = code == 0x8B || code == 0xC2;
    bool last = code == 0xC2 || code == 0xC3;
    int found = 0;
    // An empty pattern is never searched for and gives 0.
    if (plen > 0) {
        int at = 0, position = 1;
        if (byChars) {
            // Walks to the start by whole characters, as a character number can't be turned into a
            // byte offset directly. An offset of -1 marks a start past the end and keeps the
            // search loop from running.
            for (int c = 0; c < start - 1; c++) {
                if (at >= len) { at = -1; break; }
                at += IsDoubleStart(s[at]) && at + 1 < len ? 2 : 1;
                position++;
            }
        } else {
            at = start - 1 > len ? -1 : start - 1;
            position = start;
        }
        while (at >= 0 && at + plen <= len) {
            // For "AB" in "ABAB" the first match gives 1; when the last is wanted the loop goes on
            // and overwrites it with 3.
            if (s[at] == pat[0] && std::memcmp(s + at, pat, (size_t)plen) == 0) {
                found = position;
                if (!last) break;
            }
            // Stepping over both bytes in character mode keeps a match from beginning on the
            // second byte of a double-byte character.
            at += byChars && IsDoubleStart(s[at]) && at + 1 < len ? 2 : 1;
            position++;
        }
    }
    ReleaseArgs(v, t);
    return found;
}

// Parses a single integer argument. Returns 0 on failure and then leaves n unset, so callers must
// return before using it.
static intptr_t IntArgument(int32_t* n) {
    static const int types[] = {TYPE_INT, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return 0;
    *n = (int32_t)v[0];
    return 1;
}

static intptr_t FnChr(uint8_t, int16_t* type) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    uint32_t high = (uint32_t)n >> 16;
    // A 16-bit code is accepted both unsigned and sign-extended: 33440 and -32096 are both 0x82A0
    // in their low half.
    if (high != 0 && high != 0xFFFF) return Fail(16);
    uint16_t low = (uint16_t)n;
    char bytes[2];
    if (low < 256) {
        bytes[0] = (char)low;
        return StringResult(bytes, 1, type);
    }
    uint8_t h = (uint8_t)(low >> 8), l = (uint8_t)low;
    // Two bytes must form a valid double-byte character, or begin with the 0xFF escape, after
    // which any byte may follow.
    if (!((IsLeadByte(h) && IsTrailByte(l)) || h == 0xFF)) return Fail(16);
    bytes[0] = (char)h;
    bytes[1] = (char)l;
    return StringResult(bytes, 2, type);
}

static intptr_t FnStr(uint8_t code, int16_t* type) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    // Decimal with a blank before a positive number or a minus, or
    // upper-case hexadecimal of the 32 bits; written from the end.
    char text[16];
    // The digits come out lowest first, so the buffer is filled backwards. The longest text, ten
    // digits and a sign, fits easily.
    char* end = text + sizeof text;
    char* p = end;
    uint32_t u = (uint32_t)n;
    if (code == 0x83) {
        // Negated as unsigned, because the smallest number has no positive counterpart in 32
        // signed bits; it becomes 2147483648 here.
        if (n < 0) u = 0u - u;
        do *--p = (char)('0' + u % 10); while (u /= 10);
        // Zero gets no leading character: 12 gives " 12", -12 gives "-12" and 0 gives "0".
        if (n != 0) *--p = n > 0 ? ' ' : '-';
    } else {
        do *--p = "0123456789ABCDEF"[u & 15]; while (u >>= 4);
    }
    return StringResult(p, (int)(end - p), type);
}

// Reads blanks, an optional minus, more blanks, then decimal digits or &H and hexadecimal digits.
// Reading stops at the first other character, so "12ab" is 12. An empty string is 0, but text with
// no number at its start is error 16.
static intptr_t FnVal(uint8_t, int16_t*) {
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    int len = Length(s);
    const char* p = s->Text;
    const char* end = p + len;
    if (len == 0) {
        ReleaseString(s);
        return 0;
    }
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        p++;
    }
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    uint32_t value;
    if (p < end && *p >= '0' && *p <= '9') {
        uint64_t acc = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            acc = acc * 10 + (uint64_t)(*p++ - '0');
            // Capping at every step keeps the accumulator from overflowing however many digits
            // follow. The cap is one above the largest positive number, the magnitude the smallest
            // negative number needs.
            if (acc > 0x80000000ull) acc = 0x80000000ull;
        }
        // Beyond the 32-bit range: the largest, or for "-" the smallest, number.
        if (!negative && acc > 0x7FFFFFFFull) acc = 0x7FFFFFFFull;
        value = (uint32_t)acc;
    } else if (p + 1 < end && p[0] == '&' && (p[1] == 'H' || p[1] == 'h')) {
        p += 2;
        uint64_t acc = 0;
        for (; p < end; p++) {
            int d;
            if (*p >= '0' && *p <= '9') d = *p - '0';
            else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
            else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
            else break;
            acc = acc * 16 + (uint64_t)d;
            // Once past 32 bits the value stays past them, whatever digits follow, and ends as
            // 0xFFFFFFFF, which is returned as -1.
            if (acc > 0xFFFFFFFFull) acc = 0x100000000ull;
        }
        value = acc > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)acc;
    } else {
        ReleaseString(s);
        return Fail(16);
    }
    ReleaseString(s);
    // Unsigned negation also handles 0x80000000, which maps to itself and so becomes the smallest
    // number.
    return (int32_t)(negative ? 0u - value : value);
}

static intptr_t FnAbs(uint8_t, int16_t*) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    return (int32_t)(n < 0 ? 0u - (uint32_t)n : (uint32_t)n);  // the smallest number stays itself
}

static intptr_t FnAsc(uint8_t, int16_t*) {
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    int len = Length(s);
    const uint8_t* p = (const uint8_t*)s->Text;
    // The lead byte is the high half: the bytes 0x82 0xA0 give 33440. The value is taken before
    // the release because p points into the string.
    int32_t result = len == 0 ? 0 : (len >= 2 && IsDoubleStart(p[0])) ? p[0] * 256 + p[1] : p[0];
    ReleaseString(s);
    return len == 0 ? Fail(16) : result;
}

// Code 0x98 lowers and 0x99 raises the case; 0x92 trims the left, 0x93 the right and 0x94 both
// sides. Only the single-byte blank is trimmed, not tabs.
static intptr_t FnTrimCase(uint8_t code, int16_t* type) {
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    if (code == 0x98) {
        DowncaseRecord(s);
        *type = TYPE_STRING;
        return (intptr_t)s;
    }
    if (code == 0x99) {
        UpcaseRecord(s);
        *type = TYPE_STRING;
        return (intptr_t)s;
    }
    int len = Length(s), from = 0;
    if (code == 0x92 || code == 0x94) {
        while (from < len && s->Text[from] == ' ') from++;
    }
    if (code == 0x93 || code == 0x94) {
        while (len > from && s->Text[len - 1] == ' ') len--;
    }
    return Cut(s, from, len - from, type);
}

// Repeats a unit of one or two bytes. The limit applies to the bytes produced, so 6000 two-byte
// units are refused with error 18.
static intptr_t Filled(int count, const uint8_t* unit, int unitLength, int16_t* type) {
    long total = (long)count * unitLength;
    if (count < 0 || total > MAX_STRING_LENGTH) return Fail(18);
    // The extra byte keeps a count of 0 from asking for an empty block, for which malloc may
    // return null and look like a lack of memory.
    char* buffer = (char*)std::malloc((size_t)total + 1);
    if (!buffer) return Fail(12);
    for (int i = 0; i < count; i++) std::memcpy(buffer + (long)i * unitLength, unit, (size_t)unitLength);
    intptr_t result = StringResult(buffer, (int)total, type);
    std::free(buffer);
    return result;
}

static intptr_t FnSpace(uint8_t, int16_t* type) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    // Tested on the full 32-bit number.
    if (n < 0 || n > MAX_STRING_LENGTH) return Fail(18);
    static const uint8_t blank = ' ';
    return Filled(n, &blank, 1, type);
}

static intptr_t FnString(uint8_t, int16_t* type) {
    static const int types[] = {TYPE_INT, TYPE_INT, 0};
    intptr_t v[2];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    // Taken as 16 signed bits: 40000 becomes negative and is refused by Filled.
    int count = (int16_t)v[0];
    uint16_t code = (uint16_t)v[1];
    // High byte first, the order of a double-byte character in text. For a code below 256 only the
    // second byte is used.
    uint8_t unit[2] = {(uint8_t)(code >> 8), (uint8_t)code};
    if (code < 256) return Filled(count, unit + 1, 1, type);
    return Filled(count, unit, 2, type);
}

// Code 0xA0 lowers and 0xA1 raises an ASCII letter; any other number comes back unchanged.
static intptr_t FnCharCase(uint8_t code, int16_t*) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    if (code == 0xA0 && n >= 'A' && n <= 'Z') return n + 32;
    if (code == 0xA1 && n >= 'a' && n <= 'z') return n - 32;
    return n;
}

static intptr_t FnIsClass(uint8_t code, int16_t*) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    // Numbers outside ASCII belong to no class, which also covers double-byte codes.
    if (n < 0 || n > 127) return 0;
    bool upper = n >= 'A' && n <= 'Z', lower = n >= 'a' && n <= 'z', digit = n >= '0' && n <= '9';
    bool hex = digit || (n >= 'A' && n <= 'F') || (n >= 'a' && n <= 'f');
    bool yes = false;
    switch (code) {
    case 0xC6: yes = upper || lower; break;
    case 0xC7: yes = upper; break;
    case 0xC8: yes = lower; break;
    case 0xC9: yes = digit; break;
    case 0xCA: yes = upper || lower || digit; break;
    case 0xCB: yes = hex; break;
    }
    // True is -1, all bits set, so a bitwise complement of it gives 0.
    return yes ? -1 : 0;
}

// Code 0xB3 converts from JIS to Shift-JIS, the other code back. Only the low 16 bits are used,
// and 0 means the code was outside the accepted range.
static intptr_t FnJis(uint8_t code, int16_t*) {
    int32_t n;
    if (!IntArgument(&n)) return FAIL_MARKER;
    uint8_t high = (uint8_t)((uint16_t)n >> 8), low = (uint8_t)n;
    if (code == 0xB3) {
        if (high >= 0x21 && high <= 0x7F && low >= 0x21 && low <= 0x7F) return JisToSjis(high, low);
        return 0;
    }
    if (IsLeadByte(high) && IsTrailByte(low)) return SjisToJis(high, low);
    return 0;
}

static intptr_t FnVersion(uint8_t, int16_t*) {
    SkipEmptyParens();
    // Skipping the parentheses can raise an error, so it is tested before the constant is
    // returned.
    if (CalcError()) return FAIL_MARKER;
    return MACRO_VERSION;
}

// Appends one byte of cformat$'s output, within the 10,000-byte limit.
static bool Append(char* out, int& n, char c) {
    if (n + 1 > MAX_STRING_LENGTH) return false;
    out[n++] = c;
    return true;
}

// Formats like printf with %d, %u, %x, %X, %s and %%, an optional minus, zero and width. Each
// conversion takes the next argument, whose type must match. Errors leave the loop instead of
// returning, so that the buffer and the arguments are released in one place at the end.
static intptr_t FnCformat(uint8_t, int16_t* type) {
    intptr_t v[10];
    int16_t t[11];
    if (!ParseValueArgs(v, t)) {
        ReleaseArgs(v, t);
        return FAIL_MARKER;
    }
    if (t[0] != TYPE_STRING) {
        ReleaseArgs(v, t);
        return Fail(9);
    }
    // Larger than the 10,000-byte limit that is checked before each write.
    constexpr int WORK = 10500;
    char* out = (char*)std::malloc(WORK);
    if (!out) {
        ReleaseArgs(v, t);
        return Fail(12);
    }
    const MacroString* format = (const MacroString*)v[0];
    const char* f = format->Text;
    int flen = Length(format);
    // Argument 0 is the format itself, so conversions begin with argument 1.
    int n = 0, next = 1, error = 0;
    for (int i = 0; i < flen && !error; i++) {
        if (f[i] != '%') {
            if (!Append(out, n, f[i])) error = 18;
            continue;
        }
        if (i + 1 < flen && f[i + 1] == '%') {
            if (!Append(out, n, '%')) error = 18;
            i++;
            continue;
        }
        i++;
        bool left = false, zero = false;
        int width = 0;
        if (i < flen && f[i] == '-') {
            left = true;
            i++;
        }
        // The zero is only noted here; the loop below consumes it as the first digit of the width,
        // where it adds nothing.
        if (i < flen && f[i] == '0') zero = true;
        while (i < flen && f[i] >= '0' && f[i] <= '9') {
            // The width stops growing once it is above the limit, so it can't overflow, while the
            // remaining digits are still skipped.
            if (width <= MAX_STRING_LENGTH) width = width * 10 + (f[i] - '0');
            i++;
        }
        // A format that ends inside a conversion yields 0 here and so error 19.
        char conv = i < flen ? f[i] : 0;
        if (conv != 'd' && conv != 'u' && conv != 'x' && conv != 'X' && conv != 's') {
            error = 19;
            break;
        }
        // The bound guards the ten argument slots; a zero type means that there are fewer
        // arguments than conversions.
        if (next >= 10 || t[next] == 0) {
            error = 9;
            break;
        }
        int argument = next++;
        if (conv == 's') {
            if (t[argument] != TYPE_STRING) {
                error = 9;
                break;
            }
            const MacroString* s = (const MacroString*)v[argument];
            int slen = Length(s);
            int field = width > slen ? width : slen;
            if (n + field > MAX_STRING_LENGTH) {
                error = 18;
                break;
            }
            int pad = field - slen;
            if (!left) { std::memset(out + n, ' ', (size_t)pad); n += pad; }
            std::memcpy(out + n, s->Text, (size_t)slen);
            n += slen;
            if (left) { std::memset(out + n, ' ', (size_t)pad); n += pad; }
            continue;
        }
        if (t[argument] != TYPE_INT) {
            error = 9;
            break;
        }
        // Demands room for at least ten bytes even when the number is shorter. The exact test
        // further down is still needed, since -2147483648 takes eleven.
        if (n + (width > 10 ? width : 10) > MAX_STRING_LENGTH) {
            error = 18;
            break;
        }
        char number[16];
        int32_t value = (int32_t)v[argument];
        int len = conv == 'd' ? std::snprintf(number, sizeof number, "%d", (int)value)
                  : conv == 'u' ? std::snprintf(number, sizeof number, "%u", (unsigned)value)
                  : conv == 'x' ? std::snprintf(number, sizeof number, "%x", (unsigned)value)
                                : std::snprintf(number, sizeof number, "%X", (unsigned)value);
        int pad = width > len ? width - len : 0;
        if (n + pad + len > MAX_STRING_LENGTH) {
            error = 18;
            break;
        }
        if (left) {
            std::memcpy(out + n, number, (size_t)len);
            n += len;
            std::memset(out + n, ' ', (size_t)pad);
            n += pad;
        } else {
            char fill = zero ? '0' : ' ';
            int sign = 0;
            // The sign must precede the zeros: -42 with %06d has length 3 and pad 3, and is
            // written as "-", "000", "42". The sign is then left out of the copied digits.
            if (zero && number[0] == '-') {
                out[n++] = '-';
                sign = 1;
            }
            std::memset(out + n, fill, (size_t)pad);
            n += pad;
            std::memcpy(out + n, number + sign, (size_t)(len - sign));
            n += len - sign;
        }
    }
    intptr_t result = FAIL_MARKER;
    if (error) {
        SetCalcError(error);
    } else {
        // The result ends before the first zero byte, which the format or a string argument may
        // have brought in.
        const void* nul = std::memchr(out, 0, (size_t)n);
        result = StringResult(out, nul ? (int)((const char*)nul - out) : n, type);
    }
    std::free(out);
    ReleaseArgs(v, t);
    return result;
}

// The function of every code from 0x80 to 0xE0; null for the two codes
// without one.
static const BuiltinFunction kBuiltins[0xE1 - 0x80] = {
    /* 80 */ FnLen, FnLen, FnChr, FnStr, FnVal, FnLeftRight, FnLeftRight, FnLeftRight,
    /* 88 */ FnLeftRight, FnMid, FnMid, FnInstr, FnInstr, FnAbs, FnAsc, FnStr,
    /* 90 */ CallKeyFunction, CallServiceFunction, FnTrimCase, FnTrimCase, FnTrimCase, CallServiceFunction,
             FnSpace, FnString,
    /* 98 */ FnTrimCase, FnTrimCase, nullptr, FnCformat, CallServiceFunction, nullptr, CallServiceFunction,
             CallPopupFunction,
    /* A0 */ FnCharCase, FnCharCase, CallMiscFunction, CallServiceFunction, CallFileFunction,
             CallFileFunction, CallFileFunction, CallFileFunction,
    /* A8 */ CallServiceFunction, CallMiscFunction, CallMiscFunction, CallMiscFunction, CallMiscFunction,
             CallMiscFunction, CallMiscFunction, CallMiscFunction,
    /* B0 */ CallFileFunction, FnVersion, CallFileFunction, FnJis, FnJis, CallServiceFunction,
             CallServiceFunction, CallFileFunction,
    /* B8 */ CallFileFunction, CallFileFunction, CallFileFunction, CallWaitFunction, CallWaitFunction,
             CallWaitFunction, CallWaitFunction, CallWaitFunction,
    /* C0 */ CallWaitFunction, CallFileFunction, FnInstr, FnInstr, CallMiscFunction, CallMiscFunction,
             FnIsClass, FnIsClass,
    /* C8 */ FnIsClass, FnIsClass, FnIsClass, FnIsClass, CallDialogFunction, CallDialogFunction,
             CallDialogFunction, CallDialogFunction,
    /* D0 */ CallDialogFunction, CallFileFunction, CallDialogFunction, CallDialogFunction,
             CallDialogFunction, CallDialogFunction, CallMiscFunction, CallMiscFunction,
    /* D8 */ CallMiscFunction, CallFileFunction, CallServiceFunction, CallMiscFunction, CallMiscFunction,
             CallWaitFunction, CallMiscFunction, CallMiscFunction,
    /* E0 */ CallPopupFunction,
};

// Expects the cursor on the function code and moves it past, so the handler starts at its
// arguments. On failure the type stays TYPE_INT and the value is FAIL_MARKER.
intptr_t CallBuiltin(int16_t* type) {
    uint8_t*& cursor = EvalCursor();
    uint8_t code = *cursor++;
    *type = TYPE_INT;
    // The range test must come first, as it keeps the table index within bounds. A code without a
    // handler gives the same error 15.
    if (code < 0x80 || code > 0xE0 || !kBuiltins[code - 0x80]) return Fail(15);
    int16_t result = TYPE_INT;
    intptr_t v = kBuiltins[code - 0x80](code, &result);
    // The error state decides, not the returned value, since a handler may return an ordinary
    // number after an error was set.
    if (CalcError()) return FAIL_MARKER;
    *type = result;
    return v;
}
