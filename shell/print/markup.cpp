// Print markup: the ｛ ｝ tags of a printed line turned into attribute
// bytes (decorations, emphasis, ruby slots), heading levels, numbering and
// references.  The numbering and reference passes serve the file writer
// too.  Every pass is bounded by the room of its buffers: an expansion
// that does not fit is refused and its tag removed.
#include "shell/print/markup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/print/pagelayout.h"
#include "shell/services.h"

// Turns a tagged Shift_JIS line into plain text and a parallel array of attribute bytes.
// ApplyPrintMarkup drives the passes: numbering tags and then references are expanded in place,
// decorations and ruby are marked while their tags still stand, the heading is looked up, and the
// tags are cut out last, text and attributes shifting together. The counters and the table of
// named numbers carry over from line to line, so lines must come in document order after
// ResetMarkupNumbering. The ruby texts belong to the last marked line.
[[maybe_unused]] static const char Version[] = "@(#)markup.cpp version=2";

struct AttributeTagRow {
    const char* Word;
    uint8_t Code;
};
// Rows are applied from top to bottom and a byte holds one code, so where two decorations overlap
// the later row wins. A word is searched together with its closing brace, which keeps it from
// matching a longer word that begins the same way.
static const AttributeTagRow AttributeTags[] = {
    {"傍点", 16},   {"下線", 17},    {"下線太", 18},   {"下線２", 19},   {"点線", 23},
    {"点線太", 24}, {"点線２", 25},  {"破線", 26},     {"破線太", 27},   {"破線２", 28},
    {"鎖線", 29},   {"鎖線太", 30},  {"鎖線２", 31},   {"２鎖線", 32},   {"２鎖線太", 33},
    {"２鎖線２", 34}, {"中線", 20},  {"中線太", 21},   {"中線２", 22},
};
// One row for each code from 16 to 34: 34 - 16 + 1 = 19.
static_assert(sizeof AttributeTags / sizeof AttributeTags[0] == 19);

// The index is the digit after the % in a numbering tag.
MarkupCounter MarkupCounters[MARKUP_COUNTERS] = {
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
// Heap copies owned here; the index is the ruby slot number in the attribute bytes. The next
// marked line frees them, so a pointer taken from here must not be kept longer.
char* RubyTexts[RUBY_SLOTS] = {};

// The table owns both strings; a null Name marks a free entry.
struct MarkupReference {
    char* Name;
    char* Number;
};
inline constexpr int REFERENCE_COUNT = 100;
static MarkupReference* References = nullptr;

// The lead byte ranges of Shift_JIS; the half-width katakana between them, 0xA1 to 0xDF, are
// single bytes.
static bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The source need not be terminated. The caller frees the copy; null when memory runs out.
static char* CopyOf(const char* text, size_t n) {
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) return nullptr;
    std::memcpy(p, text, n);
    p[n] = 0;
    return p;
}

static void FreeReferences() {
    if (!References) return;
    for (int i = 0; i < REFERENCE_COUNT; ++i) {
        std::free(References[i].Name);
        std::free(References[i].Number);
        References[i] = MarkupReference{};
    }
}

// The named numbers go with the counters: entries left from an earlier run would be found before
// new ones of the same name.
void ResetMarkupNumbering() {
    for (MarkupCounter& c : MarkupCounters) c = MarkupCounter{-1, 0};
    FreeReferences();
}

// The entries go first, as the table holds the pointers to their strings. Record allocates a new
// table when one is needed again.
void FreeMarkupReferences() {
    FreeReferences();
    std::free(References);
    References = nullptr;
}

void FreeRubyTexts() {
    for (char*& r : RubyTexts) {
        std::free(r);
        r = nullptr;
    }
}

// The first occurrence of pattern in text[from..length) that starts on a
// character boundary, or -1.
static int FindFrom(const char* text, int length, int from, const char* pattern) {
    int n = int(std::strlen(pattern));
    // The walk starts at 0 even when from is larger, because only a walk from the start tells a
    // lead byte from a second byte of the same value.
    int i = 0;
    while (i < length) {
        if (i >= from && i + n <= length && std::memcmp(text + i, pattern, size_t(n)) == 0) return i;
        i += IsLead((unsigned char)text[i]) && i + 1 < length ? 2 : 1;
    }
    return -1;
}

const char* SjisStrStr(const char* text, const char* pattern) {
    if (!text || !pattern) return nullptr;
    int at = FindFrom(text, int(std::strlen(text)), 0, pattern);
    return at < 0 ? nullptr : text + at;
}

// ---- Numbers ---------------------------------------------------------------------

static void Put(char* out, size_t size, size_t* at, const char* text, size_t n) {
    // Text that would not leave room for the NUL is cut: with size 8 and 5 bytes written, 4 more
    // become 8 - 1 - 5 = 2.
    if (*at + n >= size) n = *at + 1 < size ? size - 1 - *at : 0;
    std::memcpy(out + *at, text, n);
    *at += n;
    out[*at] = 0;
}

// Stores the high byte first: 0x824F + 7 = 0x8256, the full-width 7. The offsets used here stay
// within one lead byte, so no carry arises.
static void FullWidth(char* two, unsigned base, unsigned offset) {
    unsigned code = base + offset;
    two[0] = char(code >> 8);
    two[1] = char(code & 0xFF);
}

static void PutCounter(char* out, size_t size, size_t* at, const MarkupCounter& c) {
    // Letters have no zero, and v - 1 would go negative in the remainder below; the digit styles
    // 0, 3 and 4 may show 0.
    int v = c.Value < 1 && c.Style != 0 && c.Style != 3 && c.Style != 4 ? 1 : c.Value;
    char buf[64];
    char two[2];
    switch (c.Style) {
    case 1: case 2: {
        // Letters wrap after 26: 27 gives (27 - 1) % 26 = 0, an a again.
        char letter = char((c.Style == 1 ? 'a' : 'A') + (v - 1) % 26);
        Put(out, size, at, &letter, 1);
        return;
    }
    case 3:
        // One full-width digit up to 9; from 10 on the number falls through to plain half-width
        // digits.
        if (v >= 0 && v <= 9) {
            FullWidth(two, 0x824F, unsigned(v));
            Put(out, size, at, two, 2);
            return;
        }
        break;
    case 4: {
        int n = std::snprintf(buf, sizeof buf, "%d", v);
        for (int i = 0; i < n; ++i) {
            if (buf[i] >= '0' && buf[i] <= '9') {
                FullWidth(two, 0x824F, unsigned(buf[i] - '0'));
                Put(out, size, at, two, 2);
            } else {
                Put(out, size, at, buf + i, 1);
            }
        }
        return;
    }
    case 5: case 6:
        FullWidth(two, c.Style == 5 ? 0x8281 : 0x8260, unsigned((v - 1) % 26));
        Put(out, size, at, two, 2);
        return;
    default:
        break;
    }
    int n = std::snprintf(buf, sizeof buf, "%d", v);
    Put(out, size, at, buf, size_t(n));
}

// Stepping level 2 clears 3 to 6, styles included, so a style set there falls back to plain
// digits. Levels 7 to 9 are left to count on.
static void ResetBelow(int level) {
    for (int k = level + 1; k <= 6 && k < MARKUP_COUNTERS; ++k) MarkupCounters[k] = MarkupCounter{-1, 0};
}

// Reads a setting "=..." at p (after the '='); the bytes it took, 0 when
// nothing is set.
static int ReadSetting(const unsigned char* p, int n, MarkupCounter* c) {
    if (n >= 2 && p[0] == 0x82) {
        unsigned t = p[1];
        if (t >= 0x81 && t <= 0x9A) { c->Style = 5; c->Value = int16_t(t - 0x80); return 2; }
        if (t >= 0x60 && t <= 0x79) { c->Style = 6; c->Value = int16_t(t - 0x5F); return 2; }
        if (t >= 0x4F && t <= 0x58) {
            int i = 0, v = 0;
            while (i + 1 < n && p[i] == 0x82 && p[i + 1] >= 0x4F && p[i + 1] <= 0x58) {
                // Growth stops at 10000 so that a long run of digits cannot overflow; the digits
                // are still consumed and the value is capped at 9999.
                if (v < 10000) v = v * 10 + (p[i + 1] - 0x4F);
                i += 2;
            }
            c->Style = 4;
            c->Value = int16_t(v < 10000 ? v : 9999);
            return i;
        }
        return 0;
    }
    if (n >= 1 && p[0] >= '0' && p[0] <= '9') {
        int i = 0;
        long v = 0;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            if (v < 100000) v = v * 10 + (p[i] - '0');
            ++i;
        }
        // Unlike the full-width form, a half-width number of 10000 or more leaves the counter as
        // it was, though its digits are consumed.
        if (v < 10000) {
            c->Value = int16_t(v);
            c->Style = p[0] == '0' ? 3 : 0;
        }
        return i;
    }
    if (n >= 1 && p[0] >= 'a' && p[0] <= 'z') { c->Style = 1; c->Value = int16_t(p[0] - 'a' + 1); return 1; }
    if (n >= 1 && p[0] >= 'A' && p[0] <= 'Z') { c->Style = 2; c->Value = int16_t(p[0] - 'A' + 1); return 1; }
    return 0;
}

// Works in two passes: the first steps the highest level the body names, the second writes the
// text. With counters 1 and 2 at 2 and 3, the body %1.%2 steps level 2 and gives 2.4; a following
// %1 gives 3 and clears level 2, so the next %1.%2 gives 3.1.
void FormatNumberingTag(const char* body, int length, char* out, int size) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(body);
    size_t at = 0;
    if (size <= 0) return;
    out[0] = 0;
    // The highest level the body uses steps on.
    int highest = -1;
    for (int i = 0; i < length; ++i) {
        if (IsLead(b[i])) { ++i; continue; }
        if (b[i] != '%' || i + 1 >= length) continue;
        // A doubled % is a literal one, so %%1 steps no counter.
        if (b[i + 1] == '%') { ++i; continue; }
        if (b[i + 1] >= '0' && b[i + 1] <= '9') highest = std::max(highest, b[i + 1] - '0');
    }
    if (highest >= 0) {
        MarkupCounter& c = MarkupCounters[highest];
        c.Value = c.Value < 0 ? 1 : int16_t(c.Value + 1);
        ResetBelow(highest);
    }
    for (int i = 0; i < length;) {
        if (IsLead(b[i]) && i + 1 < length) {
            Put(out, size_t(size), &at, body + i, 2);
            i += 2;
            continue;
        }
        if (b[i] == '%' && i + 1 < length && b[i + 1] == '%') {
            Put(out, size_t(size), &at, "%", 1);
            i += 2;
            continue;
        }
        if (b[i] == '%' && i + 1 < length && b[i + 1] >= '0' && b[i + 1] <= '9') {
            int level = b[i + 1] - '0';
            MarkupCounter& c = MarkupCounters[level];
            i += 2;
            if (i < length && b[i] == '=') {
                // The setting comes after the step and replaces its result: %1=5 prints 5 and the
                // next %1 prints 6. When nothing can be read, the = stays and is copied as text.
                int took = ReadSetting(b + i + 1, length - i - 1, &c);
                if (took) {
                    i += 1 + took;
                    ResetBelow(level);
                }
            }
            // A level can be unstarted here when only a higher one was stepped or a setting has
            // just reset it: %1=5.%2 gives 5.1.
            if (c.Value < 0) c.Value = 1;
            PutCounter(out, size_t(size), &at, c);
            continue;
        }
        Put(out, size_t(size), &at, body + i, 1);
        ++i;
    }
}

// ---- The tag passes ------------------------------------------------------------

// Replaces text[from..to) by the n bytes of with, shifting the attributes;
// false (and nothing changed) when the result would not fit in capacity
// bytes with its NUL.
static bool Replace(char* text, char* attrs, int* length, int capacity, int from, int to, const char* with, int n) {
    int grown = *length - (to - from) + n;
    if (grown + 1 > capacity) return false;
    // The tail moves first, since a longer replacement would overwrite it; the ranges may overlap,
    // hence memmove.
    std::memmove(text + from + n, text + to, size_t(*length - to));
    std::memcpy(text + from, with, size_t(n));
    if (attrs) {
        std::memmove(attrs + from + n, attrs + to, size_t(*length - to));
        std::memset(attrs + from, 255, size_t(n));
    }
    *length = grown;
    text[grown] = 0;
    return true;
}

// Skips half-width blanks and the full-width blank 0x8140, which counts only when both its bytes
// lie before end.
static int SkipBlanks(const char* text, int at, int end) {
    for (;;) {
        if (at < end && text[at] == ' ') ++at;
        else if (at + 1 < end && (unsigned char)text[at] == 0x81 && (unsigned char)text[at + 1] == 0x40) at += 2;
        else return at;
    }
}

static const char CloseBrace[] = "｝";

// Both passes: each tag "open ... ｝" is replaced by what make gives for its body.
template <typename Make>
static void ExpandTags(uint16_t* length, char* text, char* attrs, int capacity, const char* open, Make make) {
    if (!length || !text || capacity <= 0) return;
    int len = *length;
    if (len >= capacity) len = capacity - 1;
    int openLen = int(std::strlen(open));
    int from = 0;
    for (;;) {
        int tag = FindFrom(text, len, from, open);
        if (tag < 0) break;
        int close = FindFrom(text, len, tag + openLen, CloseBrace);
        // An unclosed tag, or one whose close lies more than 100 bytes on, ends the whole pass;
        // the tags behind it stay unexpanded.
        if (close < 0 || close - tag > 100) break;
        int body = SkipBlanks(text, tag + openLen, close);
        char result[256];
        // The body still points into the text, so the result is built in its own buffer before
        // Replace moves anything.
        make(text + body, close - body, result, int(sizeof result));
        int n = int(std::strlen(result));
        if (!Replace(text, attrs, &len, capacity, tag, close + 2, result, n)) {
            // No room for the expansion: the tag goes, nothing comes in.
            Replace(text, attrs, &len, capacity, tag, close + 2, "", 0);
            n = 0;
        }
        // The search goes on behind the expansion, so tag text inside a result is not expanded
        // again and the loop comes to an end.
        from = tag + n;
    }
    *length = uint16_t(len);
}

// Takes the first free entry without looking for the same name, so the first number recorded under
// a name is the one found. Once the table is full, further names are dropped.
static void Record(const char* name, int n, const char* number) {
    if (!References) {
        References = static_cast<MarkupReference*>(std::calloc(REFERENCE_COUNT, sizeof(MarkupReference)));
        if (!References) return;
    }
    for (int i = 0; i < REFERENCE_COUNT; ++i) {
        if (References[i].Name) continue;
        References[i].Name = CopyOf(name, size_t(n));
        References[i].Number = CopyOf(number, std::strlen(number));
        return;
    }
}

// A body with a comma is a name and a format: fig,Fig.%1 with counter 1 at 2 prints Fig.3 and
// records that text under fig. Without a comma the whole body is the format.
void ExpandNumberingTags(uint16_t* length, char* text, char* attrs, int capacity) {
    ExpandTags(length, text, attrs, capacity, "｛連番", [](const char* body, int n, char* out, int size) {
        const char* comma = static_cast<const char*>(std::memchr(body, ',', size_t(n)));
        if (comma) {
            int nameLen = int(comma - body);
            FormatNumberingTag(comma + 1, n - nameLen - 1, out, size);
            Record(body, nameLen, out);
        } else {
            FormatNumberingTag(body, n, out, size);
        }
    });
}

// The body must equal a recorded name byte for byte, trailing blanks included. An unknown name
// expands to nothing.
void ExpandReferenceTags(uint16_t* length, char* text, char* attrs, int capacity) {
    ExpandTags(length, text, attrs, capacity, "｛参照", [](const char* body, int n, char* out, int size) {
        out[0] = 0;
        if (!References) return;
        for (int i = 0; i < REFERENCE_COUNT; ++i) {
            const char* name = References[i].Name;
            if (name && int(std::strlen(name)) == n && std::memcmp(name, body, size_t(n)) == 0) {
                std::snprintf(out, size_t(size), "%s", References[i].Number);
                return;
            }
        }
    });
}

// ---- A printed line --------------------------------------------------------------

static int NearerClose(const char* text, int len, int from, const char* word) {
    char own[64];
    std::snprintf(own, sizeof own, "｛/%s｝", word);
    int a = FindFrom(text, len, from, own), b = FindFrom(text, len, from, "｛/｝");
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

void ApplyPrintMarkup(const char* line, uint16_t* length, char* out, char* attrs, int capacity, int* heading) {
    *heading = -1;
    int len = *length;
    if (len >= capacity) len = capacity - 1;
    std::memcpy(out, line, size_t(len));
    out[len] = 0;
    // With markup off the tags print as they stand and no counter steps.
    if (!CurrentPrintLayout.Memo) {
        std::memset(attrs, 255, size_t(len < capacity ? len + 1 : capacity));
        *length = uint16_t(len);
        return;
    }
    FreeRubyTexts();
    // Copied before the numbering pass, which already steps the counters for this line.
    std::memcpy(MarkupCountersAtLine, MarkupCounters, sizeof MarkupCounters);
    std::memset(attrs, 255, size_t(capacity));
    uint16_t l16 = uint16_t(len);
    // Numbers come before references, so a reference may stand ahead of its number on the same
    // line.
    ExpandNumberingTags(&l16, out, attrs, capacity);
    ExpandReferenceTags(&l16, out, attrs, capacity);
    len = l16;

    // Decorations.
    for (const AttributeTagRow& row : AttributeTags) {
        char open[64];
        std::snprintf(open, sizeof open, "｛%s｝", row.Word);
        int from = 0;
        for (;;) {
            int at = FindFrom(out, len, from, open);
            if (at < 0) break;
            int after = at + int(std::strlen(open));
            from = after;
            int close = NearerClose(out, len, after, row.Word);
            if (close < 0) continue;
            // The range takes in the opening tag, whose bytes disappear with their attributes when
            // the tags are cut. An opening without an end marks nothing.
            std::memset(attrs + at, row.Code, size_t(close - at));
        }
    }
    // Ruby.
    int from = 0;
    // The slot advances only when a ruby is stored. After the last slot the remaining ruby tags
    // are merely removed and their base text prints without ruby.
    for (int slot = 0; slot < RUBY_SLOTS;) {
        int at = FindFrom(out, len, from, "｛ルビ ");
        if (at < 0) break;
        int textAt = at + int(std::strlen("｛ルビ "));
        int close = FindFrom(out, len, textAt, CloseBrace);
        if (close < 0 || close == textAt) break;
        int baseAt = close + 2;
        int end = NearerClose(out, len, baseAt, "ルビ");
        from = baseAt;
        if (end < 0) continue;
        RubyTexts[slot] = CopyOf(out + textAt, size_t(close - textAt));
        // Runs after the decorations, so the slot number replaces a decoration code on the base
        // text.
        std::memset(attrs + textAt, slot, size_t(end - textAt));
        ++slot;
    }
    // Heading.
    static const char* const Levels[10] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０"};
    // The lowest level wins when a line has several heading tags.
    for (int level = 0; level < 10 && *heading < 0; ++level) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "｛見出し%s｝", Levels[level]);
        if (FindFrom(out, len, 0, tag) >= 0) *heading = level;
    }
    // Every tag goes.
    for (;;) {
        int open = FindFrom(out, len, 0, "｛");
        if (open < 0) break;
        int close = FindFrom(out, len, open + 2, CloseBrace);
        if (close < 0) break;
        Replace(out, attrs, &len, capacity, open, close + 2, "", 0);
    }
    *length = uint16_t(len);
}

MarkupCounter MarkupCountersAtLine[MARKUP_COUNTERS] = {};
