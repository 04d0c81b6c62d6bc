// The pool of 20 temporary strings that every string the evaluator makes
// comes from, and the small Shift-JIS string routines of the built-in
// functions.  A slot is free when its text is null; whoever consumes a
// temporary frees it or takes its text over (DetachTempString).
#include <cstdlib>
#include <cstring>

#include "macroengine/engine.h"

// Builds evaluator strings in a fixed pool and measures, indexes and recases Shift-JIS text.
// Creation goes through MakeTemp, which copies up to two pieces into fresh heap text, while
// JoinStrings can instead grow a temporary where it stands. A slot is claimed by setting its text
// and given back by clearing it, and tempStringsHeld has to move with both. The character routines
// walk from the start of the text, since a byte's role in Shift-JIS depends on the bytes before
// it.
[[maybe_unused]] static const char Version[] = "@(#)tempstr.cpp version=1";

// Static storage starts zeroed, so each slot is free before the first allocation.
static MacroString pool[TEMP_SLOTS];
int tempStringsHeld;  // slots whose text is set

// Finding a slot doesn't reserve it: it stays free until the caller sets Text, so a caller that
// fails afterwards has nothing to undo.
static int AllocTempStringSlot() {
    for (int i = 0; i < TEMP_SLOTS; i++) {
        if (!pool[i].Text) {
            pool[i].Kind = REC_STRING;
            return i;
        }
    }
    return -1;
}

static MacroString* MakeTemp(const char* a, int la, const char* b, int lb, int limit) {
    int slot = AllocTempStringSlot();
    if (slot < 0) {
        SetCalcError(10);
        return nullptr;
    }
    // Testing la alone first keeps the sum from being computed with an oversized la.
    if (la > limit || la + lb > limit) {
        SetCalcError(18);
        return nullptr;
    }
    char* text = (char*)std::malloc((size_t)(la + lb + 1));
    if (!text) {
        SetCalcError(12);
        return nullptr;
    }
    if (la) std::memcpy(text, a, (size_t)la);
    if (lb) std::memcpy(text + la, b, (size_t)lb);
    text[la + lb] = 0;
    pool[slot].LengthWord = (uint16_t)((la + lb) | LW_TEMP);
    pool[slot].Text = text;
    tempStringsHeld++;
    return &pool[slot];
}

bool TempSlotFree() {
    for (const MacroString& slot : pool)
        if (!slot.Text) return true;
    return false;
}

// Appends in place when a is a live pool temporary, which saves copying a's text; otherwise it
// builds a new temporary and leaves a as it was. Joining a string to itself takes the copying
// path, because realloc could move the text that b also points to. b is not released on either
// path.
MacroString* JoinStrings(MacroString* a, const MacroString* b) {
    if (!(a >= pool && a < pool + TEMP_SLOTS && a->Text && IsTempString(a)) || a == b)
        return MakeTempString(StringPayload(a), StringPayload((MacroString*)b));
    // The new temporary would need a free slot, as MakeTemp takes one.
    if (!TempSlotFree()) {
        SetCalcError(10);
        return nullptr;
    }
    int la = a->LengthWord & LW_LENGTH, lb = b->LengthWord & LW_LENGTH;
    if (la > MAX_STRING_LENGTH || la + lb > MAX_STRING_LENGTH) {
        SetCalcError(18);
        return nullptr;
    }
    // The text may move, so earlier copies of a->Text are stale afterwards. On failure realloc
    // leaves the old block intact, and a stays valid.
    char* text = (char*)std::realloc(a->Text, (size_t)(la + lb + 1));
    if (!text) {
        SetCalcError(12);
        return nullptr;
    }
    if (lb) std::memcpy(text + la, b->Text, (size_t)lb);
    text[la + lb] = 0;
    a->Text = text;
    a->LengthWord = (uint16_t)((la + lb) | LW_TEMP);
    return a;
}

MacroString* MakeTempString(const uint8_t* a, const uint8_t* b) {
    return MakeTemp(ValueText(a), ValueLength(a), b ? ValueText(b) : nullptr, b ? ValueLength(b) : 0,
                    MAX_STRING_LENGTH);
}

// A negative length means NUL-terminated text, and null text then gives an empty temporary. The
// limit here is LW_LENGTH, not the MAX_STRING_LENGTH that TempStringFromText applies.
uint8_t* MakeTempStringFromText(const char* text, int length) {
    if (length < 0) length = text ? (int)std::strlen(text) : 0;
    MacroString* s = MakeTemp(text, length, nullptr, 0, LW_LENGTH);
    return s ? StringPayload(s) : nullptr;
}

MacroString* TempStringFromText(const char* text, int length) {
    return MakeTemp(text, length, nullptr, 0, MAX_STRING_LENGTH);
}

MacroString* TempStringFromCstr(const char* text) {
    return TempStringFromText(text, text ? (int)std::strlen(text) : 0);
}

static int FindSlot(const char* text) {
    // Free slots hold null, so a null search would otherwise match one of them.
    if (!text) return -1;
    for (int i = 0; i < TEMP_SLOTS; i++) {
        if (pool[i].Text == text) return i;
    }
    return -1;
}

// Matches by pointer, not by content. The text isn't freed: the caller now owns it, and it came
// from malloc or realloc.
void DetachTempString(const char* text) {
    int slot = FindSlot(text);
    if (slot < 0) {
        MacroTrace("\a ClearTmpString %lx ", (unsigned long)(uintptr_t)text);
        return;
    }
    pool[slot].Text = nullptr;
    tempStringsHeld--;
}

void FreeTempString(const char* text) {
    int slot = FindSlot(text);
    if (slot < 0) {
        MacroTrace("\a FreeTmpString %lx ", (unsigned long)(uintptr_t)text);
        return;
    }
    std::free(pool[slot].Text);
    pool[slot].Text = nullptr;
    tempStringsHeld--;
}

void FreeAllTempStrings() {
    for (int i = 0; i < TEMP_SLOTS; i++) {
        if (!pool[i].Text) continue;
        MacroTrace("[allfreetmpstring :err:%d {%.64s}]", i, pool[i].Text);
        std::free(pool[i].Text);
        pool[i].Text = nullptr;
    }
    tempStringsHeld = 0;
}

bool IsTempString(const MacroString* s) { return s && (s->LengthWord & LW_TEMP) == LW_TEMP; }

// Strings without the temporary mark are left alone, so callers can pass any evaluated string, or
// null.
void ReleaseString(MacroString* s) {
    if (!IsTempString(s)) return;
    // A slot of the pool is freed at once; anything else is looked up by
    // its text.
    if (s >= pool && s < pool + TEMP_SLOTS && s->Text) {
        std::free(s->Text);
        s->Text = nullptr;
        tempStringsHeld--;
        return;
    }
    FreeTempString(s->Text);
}

static int CharLength(const uint8_t* p, int left) { return IsDoubleStart(p[0]) && left >= 2 ? 2 : 1; }

// Whether the 8 bytes at p are all below 0x80: single-byte characters,
// none of which can start a double-byte one.
static inline bool EightSingleBytes(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ull) == 0;
}

int CountChars(const char* text, int bytes) {
    const uint8_t* p = (const uint8_t*)text;
    int count = 0;
    for (int i = 0; i < bytes; count++) {
        // The jump is valid only because i is at a character boundary here. Eight ASCII bytes and
        // one double-byte character count as 8 + 1 = 9.
        while (i + 8 <= bytes && EightSingleBytes(p + i)) {
            i += 8;
            count += 8;
        }
        // The jump can land exactly on the end; breaking skips the loop's count++, so eight ASCII
        // bytes give 8, not 9.
        if (i >= bytes) break;
        i += CharLength(p + i, bytes - i);
    }
    return count;
}

// An n beyond the last character gives bytes, the end of the text.
int CharToByteIndex(const char* text, int bytes, int n) {
    const uint8_t* p = (const uint8_t*)text;
    int i = 0;
    for (int c = 0; c < n && i < bytes; c++) {
        // Needs eight characters still wanted as well as eight bytes left, so the jump can't
        // overshoot n.
        while (n - c >= 8 && i + 8 <= bytes && EightSingleBytes(p + i)) {
            i += 8;
            c += 8;
        }
        if (c >= n || i >= bytes) break;
        i += CharLength(p + i, bytes - i);
    }
    return i < bytes ? i : bytes;
}

// Returns 2 when the text stops after the first half of a double-byte character, otherwise 1, also
// for empty text. Looking at the last byte alone wouldn't do, since a trail byte can have a lead
// byte's value.
int MacroEndsInLeadByte(const char* text, int length) {
    const uint8_t* p = (const uint8_t*)text;
    int i = 0;
    while (i < length) {
        if (IsDoubleStart(p[i]) && i == length - 1) return 2;
        i += IsDoubleStart(p[i]) ? 2 : 1;
    }
    return 1;
}

static void ChangeCase(MacroString* s, char from, char to) {
    uint8_t* p = (uint8_t*)s->Text;
    int n = s->LengthWord & LW_LENGTH;
    for (int i = 0; i < n; i++) {
        // Trail bytes can fall in the ASCII letter range, so both halves are skipped to keep the
        // character from changing.
        if (IsDoubleStart(p[i])) {
            i++;
            continue;
        }
        if (p[i] >= from && p[i] <= from + 25) p[i] = (uint8_t)(p[i] - from + to);
    }
}

void UpcaseRecord(MacroString* s) { ChangeCase(s, 'a', 'A'); }
void DowncaseRecord(MacroString* s) { ChangeCase(s, 'A', 'a'); }

// For fixed-size fields, which may be filled to the end with no terminator; the length is then
// size.
int FixedTextLength(const char* text, int size) {
    const void* nul = std::memchr(text, 0, (size_t)size);
    return nul ? (int)((const char*)nul - text) : size;
}

// Records the error and yields the marker, so a built-in can fail in a single return statement.
intptr_t Fail(int code) {
    SetCalcError(code);
    return FAIL_MARKER;
}

intptr_t StringResult(const char* text, int length, int16_t* type) {
    if (length < 0) length = text ? (int)std::strlen(text) : 0;
    MacroString* s = TempStringFromText(text, length);
    if (!s) return FAIL_MARKER;
    *type = TYPE_STRING;
    return (intptr_t)s;
}
