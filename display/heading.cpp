// Heading and itemised-line recognition.  One recogniser reads how a line
// begins: in heading mode it gives the kind of heading (a user string, a
// numeric or letter label, a "第"/"§" form), in item mode the length of an
// itemised line's prefix, from which the hanging indent of its continuation
// rows follows.  Every comparison stays inside the line's length.
#include "display/heading.h"

#include <cstring>

#include "common/wstr.h"
#include "search/services.h"

// Works on Shift_JIS bytes, so lengths and indents are byte counts. MatchHeadingOrItem does the
// reading for both modes: GetHeadingKind uses its return value, GetItemPrefixLength the end
// position, to which it adds blanks before applying IndentLimit. GetLineHangingIndent tries that
// prefix first and then the document's stop string. GetRowHangingIndent passes it the whole line,
// not the row, so that all continuation rows get the same indent. Nothing is kept between calls;
// the settings are read from the document each time.
[[maybe_unused]] static const char Version[] = "@(#)heading.cpp version=1";

namespace {

// The two bytes at i as one code, high byte first: 0x81 0x40 gives 0x8140. At the last byte it
// gives 0, which equals none of the codes compared here, so a character cut off by the line's end
// does not match.
uint16_t Pair(const uint8_t* t, int i, int length) { return i + 1 < length ? uint16_t(t[i] << 8 | t[i + 1]) : 0; }

bool IsFullWidthLetter(uint16_t c) { return c >= 0x8260 && c <= 0x829A; }
bool IsFullWidthDigit(uint16_t c) { return c >= 0x824F && c <= 0x8258; }
bool IsKanjiNumeral(uint16_t c)
{
    static constexpr uint16_t numerals[] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC, 0x985A,
                                            0x8EB5, 0x94AA, 0x8BE3, 0x8F5C, 0x9553, 0x90E7};
    for (uint16_t n : numerals)
        if (c == n) return true;
    return false;
}
bool IsAsciiLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }

constexpr uint16_t FULL_SPACE = 0x8140;

// The kind of label part being read. NONE also stands between parts, after a terminator, which is
// what lets "1.2.3" go on.
enum Sort { NONE, FW_LETTER, FW_DIGIT, KANJI, ASCII_DIGIT, ASCII_LETTER };

bool StartsBlank(const uint8_t* s, int n) { return n > 0 && (s[0] == ' ' || s[0] == '\t' || Pair(s, 0, n) == FULL_SPACE); }

// The result of the recogniser: heading mode the kind (-1 none), item mode
// the prefix end in *end (-1 none).
int MatchHeadingOrItem(const Document* doc, const char* text, int length, bool heading, int* end)
{
    // Unsigned bytes, so that codes above 0x7F shift and compare correctly.
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    *end = -1;
    if (!text || length <= 0) return -1;
    int p = 0;
    if (heading ? doc->IgnoreSpCaption : doc->IgnoreSpArticle) {
        while (p < length) {
            if (t[p] == ' ' || t[p] == '\t') ++p;
            else if (Pair(t, p, length) == FULL_SPACE) p += 2;
            else break;
        }
    }
    char* const* strings = heading ? doc->Caption : doc->Article;
    // User strings come before labels and the lowest slot wins: with "A" in slot 0 and "AB" in
    // slot 1, a line "ABC" gives 0.
    for (int k = 0; k < CAPTION_COUNT; ++k) {
        const char* s = strings[k];
        if (!s || !s[0]) continue;
        int n = int(strnlen(s, CAPTION_SIZE - 1));
        int matched = -1;
        // A string that itself begins with a blank is compared at the line's start, because the
        // blanks skipped above would otherwise keep it from matching.
        if (StartsBlank(reinterpret_cast<const uint8_t*>(s), n) && n <= length && std::memcmp(text, s, size_t(n)) == 0)
            matched = n;
        else if (n <= length - p && std::memcmp(text + p, s, size_t(n)) == 0)
            matched = p + n;
        if (matched < 0) continue;
        if (heading) return k;
        *end = matched;
        return 0;
    }
    // A label takes at least two bytes: one character and its terminator, or one double-byte
    // character.
    if (length - p < 2) return -1;
    bool letters = heading ? doc->CaptionAlp : doc->ArticleAlpha;
    bool numbers = heading ? doc->CaptionNum : doc->ArticleNum;
    bool dai = false;
    if (heading && doc->CaptionDai && (Pair(t, p, length) == 0x91E6 || Pair(t, p, length) == 0x8198)) {
        // Lets digits be read even when CaptionNum is off, and needs no terminator after them.
        dai = true;
        p += 2;
    } else if (t[p] == '(') {
        ++p;
    } else if (Pair(t, p, length) == 0x8169) {
        p += 2;
    }
    Sort sort = NONE;
    int firstKind = -1;
    bool sawLabel = false, sawTerminator = false, reachedEnd = false;
    auto start = [&](Sort s, int kind) {
        sort = s;
        sawLabel = true;
        // The first part decides the kind: "1.A)" is 10, although a letter follows.
        if (firstKind < 0) firstKind = kind;
    };
    // Reads parts and terminators in turn. With numbers on, "1.2 text" passes '1', '.' and '2' and
    // stops at the blank with p at 3. "1 text" stops at 1 without a terminator and is no label.
    for (;;) {
        if (p >= length) {
            reachedEnd = true;
            break;
        }
        uint8_t b = t[p];
        bool lead = IsLeadByte(b) && p + 1 < length;
        uint16_t c = lead ? Pair(t, p, length) : b;
        int width = lead ? 2 : 1;
        if (lead && IsFullWidthLetter(c) && letters && (sort == NONE || sort == FW_LETTER)) {
            // Two full-width letters in a row are taken as a word, not a label.
            if (sort == FW_LETTER) return -1;
            start(FW_LETTER, 11);
            p += 2;
        } else if ((lead && (IsFullWidthDigit(c) || IsKanjiNumeral(c))) || (!lead && IsAsciiDigit(b))) {
            Sort s = !lead ? ASCII_DIGIT : IsFullWidthDigit(c) ? FW_DIGIT : KANJI;
            if (!(numbers || dai) || (sort != NONE && sort != s)) break;
            start(s, 10);
            p += width;
        } else if (!lead && IsAsciiLetter(b) && letters) {
            // An ASCII letter must stand alone: "a)" is accepted, while "ab", "a." and "a " reject
            // the whole line.
            uint8_t next = p + 1 < length ? t[p + 1] : 0;
            if (sort == ASCII_LETTER || sort == FW_LETTER || next == '.' || next == '-' || next == ' ' ||
                IsAsciiLetter(next) || IsAsciiDigit(next))
                return -1;
            if (sort != NONE) break;
            start(ASCII_LETTER, 11);
            ++p;
        } else if (c == '.' || c == '-' || c == 0x8144 || c == 0x815D || c == 0x817C) {
            sawTerminator = true;
            // A terminator with no open part is left out of the prefix: "1.." ends at 2.
            if (sort == NONE) break;
            sort = NONE;
            p += width;
        } else if (c == ')' || c == 0x816A) {
            sawTerminator = true;
            if (sort != NONE) p += width;
            break;
        } else if ((c == ' ' && sort != ASCII_DIGIT) || c == FULL_SPACE) {
            sawTerminator = true;
            break;
        } else {
            break;
        }
    }
    // Full-width digits or kanji numerals may do without a terminator when they reach the end of
    // the line.
    bool match = (sawLabel && sawTerminator) || dai || (reachedEnd && (sort == FW_DIGIT || sort == KANJI));
    if (!match) return -1;
    if (heading) return dai ? 12 : firstKind;
    *end = p;
    return 0;
}

int IndentLimit(const Document* doc)
{
    int w = doc->Width - doc->RIndent;
    // Half the usable width, which counts as at least 20, so the limit never falls below 10. A
    // width of 80 without right indent gives 40; mail text with a format width of 72 lowers it to
    // 36.
    int limit = (w > 20 ? w : 20) / 2;
    if (doc->MailText) {
        int f = doc->FormatWidth - doc->RIndent;
        int mail = (f > 20 ? f : 20) / 2;
        if (mail < limit) limit = mail;
    }
    return limit;
}

}  // namespace

int GetHeadingKind(Document* doc, const char* text, int length)
{
    int end;
    return MatchHeadingOrItem(doc, text, length, true, &end);
}

int GetItemPrefixLength(Document* doc, const char* text, int length)
{
    int end;
    if (MatchHeadingOrItem(doc, text, length, false, &end) < 0 || end < 0) return -1;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    // Takes in up to two ASCII blanks or one full-width one, two bytes either way: "1) text" goes
    // from 2 to 3.
    if (doc->ArticleSpace) {
        if (end < length && t[end] == ' ') {
            ++end;
            if (end < length && t[end] == ' ') ++end;
        } else if (Pair(t, end, length) == FULL_SPACE) {
            end += 2;
        }
    }
    int limit = IndentLimit(doc);
    return end < limit ? end : limit;
}

int GetLineHangingIndent(Document* doc, const char* text, int length)
{
    if (!doc->FixedPitch || !doc->ArticleFormat) return 0;
    int limit = IndentLimit(doc);
    int n = GetItemPrefixLength(doc, text, length);
    if (n > 0) return n;
    if (!doc->StopIndent[0]) return 0;
    int window = length < limit ? length : limit;
    int stop = int(std::strlen(doc->StopIndent));
    for (int from = 0; from < window;) {
        const char* hit = FindTextInRange(text + from, window - from, doc->StopIndent);
        if (!hit) return 0;
        int at = int(hit - text);
        // The indent ends after the stop string: ":" found at 4 in "Name: x" gives 5. Only the
        // first search can hit offset 0, so the loop runs at most twice.
        if (at > 0) return at + stop;
        from += 2;  // a stop string at the very start is no indent: look further
    }
    return 0;
}

int GetRowHangingIndent(Document* doc, const RowInfo* row)
{
    if (!row || !row->Text || !row->Line) return 0;
    const char* line = LineText(row->Line);
    // Compares addresses, not contents: row->Text must point into the line's own text, or a first
    // row would count as a continuation.
    if (row->Text == line) return 0;
    return GetLineHangingIndent(doc, line, LineLength(row->Line));
}
