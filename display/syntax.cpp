// Syntax colouring of one display row: string literals, comments, the
// keywords of the document's keyword file and URLs set the colour classes
// of the row's cells.  A row starts in the comment state its line's flags
// record and carries nothing to the next row; only the print twin keeps a
// comment open from one line to the next, in two program-wide flags.
#include "display/syntax.h"

#include <cstring>

#include "common/wstr.h"
#include "display/cells.h"
#include "display/keywords.h"

// Scans a row's bytes from left to right and writes a class for each recognised run into the
// parallel attribute array. ColorLineSyntax and ColorLineSyntaxFar both fill a Colouring and hand
// it to ColorRow, which picks the string and comment rules by language number and leaves other
// positions to MatchKeywordAt. Macro source has its own scanner, sharing only the word lookup.
// Keywords land only on cells still classed as text, or as comment within a line comment, so the
// attributes must be initialised before a pass.
[[maybe_unused]] static const char Version[] = "@(#)syntax.cpp version=1";

namespace {

// What one colouring pass may do, and its comment state in and out.
struct Colouring {
    // Text and Attributes run in parallel, one attribute per byte, and both must hold at least
    // Count entries.
    const char* Text;
    uint8_t* Attributes;
    int Count;
    int Language;
    bool Strings, Comments, Keywords;
    bool Fold;      // keyword comparisons ignore ASCII letter case
    int Fixed;      // passed to SetCellAttributes
    const KeywordSlot* Slot;
    int State;      // 0, 0x10 or 0x40
};

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }
bool IsWordStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordByte(uint8_t c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
int Class(const Colouring& c, int i) { return c.Attributes[i] & CELL_CLASS_MASK; }
// A lead byte in the last cell counts as one byte, so a step from inside the row never passes
// Count.
int Step(const Colouring& c, int i) { return IsLeadByte(uint8_t(c.Text[i])) && i + 1 < c.Count ? 2 : 1; }

bool EqualBytes(const char* a, const char* b, int n, bool fold)
{
    for (int i = 0; i < n; ++i) {
        uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x != y && !(fold && Upper(x) == Upper(y))) return false;
    }
    return true;
}

// Clips the end to the row and ignores an empty range, so callers may pass an end beyond Count.
void Paint(Colouring& c, int from, int to, int cls)
{
    if (to > c.Count) to = c.Count;
    if (to > from) SetCellAttributes(c.Attributes + from, to - from, cls, c.Fixed);
}
void PaintComment(Colouring& c, int from, int to)
{
    // The switch suppresses only the paint. ColorRow still tracks the comment, so words inside a
    // block comment stay uncoloured even when comment colouring is off.
    if (c.Comments) Paint(c, from, to, CELL_COMMENT);
}
void PaintString(Colouring& c, int from, int to)
{
    if (c.Strings) Paint(c, from, to, CELL_STRING);
}

bool EndsUrl(uint8_t b)
{
    return b == 0 || b == ' ' || b == '"' || b == '(' || b == ')' || b == '[' || b == ']' || b == '<' ||
           b == '>' || b == 0xFF || IsLeadByte(b);
}

// A sequence keyword at pos: its length and pool offset, 0 when none.
int MatchSequence(const Colouring& c, int pos, uint16_t* offset)
{
    const KeywordSlot* s = c.Slot;
    // The bucket is chosen by the upper-cased first byte; 255 marks a byte that begins no
    // sequence.
    uint8_t b = s->FirstIndex[Upper(uint8_t(c.Text[pos]))];
    if (b == 255 || b >= s->BucketCount) return 0;
    const KeywordBucket& k = s->Buckets[b];
    // At the end of the row the second byte counts as 0, so bit 0 of the bitmap decides whether
    // the search goes on.
    uint8_t second = pos + 1 < c.Count ? Upper(uint8_t(c.Text[pos + 1])) : 0;
    // One bit per possible second byte rejects most positions before any entry is compared. For
    // '=' (61) it is bit 5 of byte 7. One-byte entries pass through this test too, so their bucket
    // needs the bits of whatever may follow them.
    if (!(k.SecondBytes[second / 8] & (1 << (second % 8)))) return 0;
    int left = c.Count - pos;
    const char* t = c.Text + pos;
    // The first entry that matches wins, so where one sequence is a prefix of another, their order
    // in the bucket decides which is found.
    for (int i = 0; i < k.Count; ++i) {
        const KeywordEntry& e = k.Entries[i];
        int n = e.Length;
        bool hit;
        if (n == 1) {
            hit = true;
        } else if (n > left) {
            hit = false;
        } else if (n <= 3) {
            hit = EqualBytes(t, reinterpret_cast<const char*>(e.Head), n, c.Fold);
        } else {
            // Longer entries are checked by their first four bytes, then by the last byte, and
            // only then in full against the pool.
            hit = EqualBytes(t, reinterpret_cast<const char*>(e.Head), 4, c.Fold) &&
                  (n == 4 || (EqualBytes(t + n - 1, reinterpret_cast<const char*>(&e.Last), 1, c.Fold) &&
                              EqualBytes(t, s->Pool + e.Offset, n, c.Fold)));
        }
        if (!hit) continue;
        // A match touching a cell already coloured as something other than comment is dropped, and
        // no later entry is tried.
        for (int j = 0; j < n; ++j) {
            int cls = Class(c, pos + j);
            if (cls != CELL_TEXT && cls != CELL_COMMENT) return 0;
        }
        *offset = e.Offset;
        return n;
    }
    return 0;
}

// Looks a word up in a hash of mask + 1 slots over pool; the pool offset
// found, or KEYWORD_EMPTY.  exactFrom..exactTo is a range of pool offsets
// compared without folding (the macro constants), -1 none.
uint16_t LookUpWord(const uint16_t* hash, uint16_t mask, const char* pool, const char* w, int n, bool fold,
                    int exactFrom = -1, int exactTo = -1)
{
    KeywordProbe p = FirstKeywordProbe(w, n);
    // An empty slot proves the word absent; a full one holding another word leads to the next
    // probe, up to KEYWORD_MAX_PROBES.
    for (; p.Index < KEYWORD_MAX_PROBES; NextKeywordProbe(&p)) {
        uint16_t offset = hash[p.H & mask];
        if (offset == KEYWORD_EMPTY) return KEYWORD_EMPTY;
        const char* e = pool + offset;
        // With the default range of -1 to -1 no offset qualifies, so fold alone decides.
        bool exact = !fold || (offset >= exactFrom && offset < exactTo);
        if (n == 1) {
            if (EqualBytes(e, w, 1, !exact) && e[1] == 0) return offset;
            continue;
        }
        // Comparing two bytes first avoids measuring most colliding pool words. The length must
        // agree as well, or "int" would match the start of "integer".
        if (!EqualBytes(e, w, 2, fold) || int(std::strlen(e)) != n) continue;
        if (EqualBytes(e, w, n, !exact)) return offset;
    }
    return KEYWORD_EMPTY;
}

// Keyword matching at pos; the position to go on from.
int MatchKeywordAt(Colouring& c, int pos, bool lineComment)
{
    if (!c.Keywords) return pos + Step(c, pos);
    const KeywordSlot* s = c.Slot;
    // Groups count from 1, while GroupOptions is indexed from 0. A GROUP_PLAIN group is barred in
    // line comments, and a GROUP_ONLY_IN_COMMENT group everywhere else.
    auto allowed = [&](int group) {
        uint8_t option = s->GroupOptions[group - 1];
        return lineComment ? option != GROUP_PLAIN : option != GROUP_ONLY_IN_COMMENT;
    };
    auto colour = [&](int from, int n, uint16_t offset) {
        int to = from + n;
        int cls = CELL_KEYWORD + KeywordGroupOf(s, offset) - 1;
        if (n == 7 && std::memcmp(c.Text + from, "http://", 7) == 0) {
            cls = CELL_URL;
            while (to < c.Count && !EndsUrl(uint8_t(c.Text[to]))) ++to;
        }
        Paint(c, from, to, cls);
        return to;
    };
    if (s->HasSequenceWords) {
        uint16_t offset;
        int n = MatchSequence(c, pos, &offset);
        if (n > 0) {
            if (allowed(KeywordGroupOf(s, offset))) return colour(pos, n, offset);
            // Within a line comment a barred sequence is stepped over whole; elsewhere the same
            // position still gets a try as an ordinary word.
            if (lineComment) return pos + n;
        }
    }
    uint8_t b = uint8_t(c.Text[pos]);
    // A line comment is painted before its words are matched, so its comment cells must count as
    // word cells here.
    auto wordCell = [&](int i) {
        int cls = Class(c, i);
        return cls == CELL_TEXT || (lineComment && cls == CELL_COMMENT);
    };
    if (!IsWordStart(b) || !wordCell(pos)) return pos + Step(c, pos);
    int end = pos + 1;
    while (end < c.Count && IsWordByte(uint8_t(c.Text[end])) && wordCell(end)) ++end;
    uint16_t offset = LookUpWord(s->Hash, KEYWORD_HASH_SLOTS - 1, s->Pool, c.Text + pos, end - pos, c.Fold);
    if (offset != KEYWORD_EMPTY && allowed(KeywordGroupOf(s, offset))) return colour(pos, end - pos, offset);
    // An unknown word is passed over as a whole, so the "int" in "print" is never looked up by
    // itself.
    return end;
}

// The end of a literal opened at pos by quote: just after its closing quote,
// or the text end.
int LiteralEnd(const Colouring& c, int pos, bool escapes)
{
    char quote = c.Text[pos];
    int q = pos + 1;
    while (q < c.Count && c.Text[q] != quote) {
        // Skipping two bytes keeps an escaped quote from closing the literal. A backslash in the
        // last cell takes q beyond Count, hence the test on return.
        if (escapes && c.Text[q] == '\\')
            q += 2;
        else
            q += Step(c, q);
    }
    return q < c.Count ? q + 1 : c.Count;
}

bool At(const Colouring& c, int pos, const char* two)
{
    return pos + 1 < c.Count && c.Text[pos] == two[0] && c.Text[pos + 1] == two[1];
}

void ColorRow(Colouring& c)
{
    if (!c.Strings && !c.Comments && !c.Keywords) return;
    int pos = 0;
    bool lineComment = false;
    int commentStart = 0;  // start of the open block comment
    // With sequence words loaded the directive is left to the matcher, since such words may begin
    // with '#'. Otherwise, in "# define MAX", scanning starts just after "define".
    if (c.Language == 1 && !(c.Keywords && c.Slot->HasSequenceWords) && !c.State) {
        // Directive names are never keywords.
        while (pos < c.Count && (c.Text[pos] == ' ' || c.Text[pos] == '\t')) ++pos;
        if (pos < c.Count && c.Text[pos] == '#') {
            ++pos;
            while (pos < c.Count && (c.Text[pos] == ' ' || c.Text[pos] == '\t')) ++pos;
            while (pos < c.Count && IsWordByte(uint8_t(c.Text[pos]))) ++pos;
        }
    }
    while (pos < c.Count) {
        // Once a line comment has begun, quotes and comment marks lose their meaning and only
        // keywords are sought up to the row's end.
        if (lineComment) {
            pos = MatchKeywordAt(c, pos, true);
            continue;
        }
        char ch = c.Text[pos];
        if (c.State) {
            int close = 0;
            // Language 9 has two kinds of block comment, and each closes only with its own mark:
            // 0x40 with '}', 0x10 with "*)". A '}' inside "(* } *)" therefore does not end it.
            if (c.Language == 9 && c.State == 0x40)
                close = ch == '}' ? 1 : 0;
            else if (c.Language == 9)
                close = At(c, pos, "*)") ? 2 : 0;
            else
                close = At(c, pos, "*/") ? 2 : 0;
            if (close) {
                // For a comment carried in from an earlier row commentStart is still 0, so the
                // paint covers the row from its first cell.
                PaintComment(c, commentStart, pos + close);
                c.State = 0;
                pos += close;
            } else {
                pos += Step(c, pos);
            }
            continue;
        }
        if (c.Language == 1) {
            if (ch == '"' || ch == '\'') {
                int end = LiteralEnd(c, pos, true);
                PaintString(c, pos, end);
                pos = end;
            } else if (At(c, pos, "/*")) {
                c.State = 0x10;
                commentStart = pos;
                pos += 2;
            } else if (At(c, pos, "//")) {
                PaintComment(c, pos, c.Count);
                lineComment = true;
                pos += 2;
            } else if (At(c, pos, "*/")) {
                // The row began inside a comment its flags did not record.
                PaintComment(c, 0, pos + 2);
                pos += 2;
            } else {
                pos = MatchKeywordAt(c, pos, false);
            }
        } else if (c.Language == 2) {
            if (ch == '"' || ch == '\'') {
                int end = LiteralEnd(c, pos, false);
                PaintString(c, pos, end);
                pos = end;
            } else if (ch == ';') {
                PaintComment(c, pos, c.Count);
                lineComment = true;
                ++pos;
            } else {
                pos = MatchKeywordAt(c, pos, false);
            }
        } else if (c.Language == 9) {
            if (ch == '{' || At(c, pos, "(*")) {
                c.State = ch == '{' ? 0x40 : 0x10;
                commentStart = pos;
                pos += ch == '{' ? 1 : 2;
            } else if (At(c, pos, "//")) {
                PaintComment(c, pos, c.Count);
                lineComment = true;
                pos += 2;
            } else if (ch == '}' || At(c, pos, "*)")) {
                // A closing mark with no open comment turns everything before it in the row into
                // comment, over any strings and keywords already coloured.
                int end = pos + (ch == '}' ? 1 : 2);
                PaintComment(c, 0, end);
                pos = end;
            } else if (ch == '\'') {
                int end = LiteralEnd(c, pos, false);
                PaintString(c, pos, end);
                pos = end;
            } else {
                pos = MatchKeywordAt(c, pos, false);
            }
        } else {
            pos = MatchKeywordAt(c, pos, false);
        }
    }
    // A comment still open here is painted to the row's end, and State stays set for a caller that
    // carries it on.
    if (c.State) PaintComment(c, commentStart, c.Count);
}

const KeywordSlot* SlotOf(const Document* doc)
{
    // Slot 0 serves when there is no document or its number is KEYWORD_SLOTS or more.
    int k = doc && doc->KeywordNum < KEYWORD_SLOTS ? doc->KeywordNum : 0;
    return &KeywordSlots[k];
}

bool HasBlockSyntax(int language) { return language == 1 || language == 2 || language == 9; }

// The print pass's comment state, carried from line to line.
int PrintCommentState;

}  // namespace

// Needs a document, unlike the print twin. The comment state at the row's end is discarded, so the
// caller must supply the right startState for each row.
void ColorLineSyntax(Document* doc, const char* text, uint8_t* attributes, int count, int language, int startState)
{
    if (language == 6 || count <= 0) return;
    const KeywordSlot* slot = SlotOf(doc);
    Colouring c{text, attributes, count, language, false, false, false, language == 2, doc->FixedPitch, slot,
                startState};
    if (HasBlockSyntax(language)) {
        c.Strings = doc->ColorString;
        c.Comments = doc->ColorComment;
    }
    c.Keywords = doc->ColorKeyword && slot->Loaded;
    // Only languages 1 and 9 have block comments; a stray state in another language would swallow
    // the row as an open comment.
    if (language != 1 && language != 9) c.State = 0;
    ColorRow(c);
}

void ColorLineSyntaxFar(Document* doc, const char* text, uint8_t* attributes, int length, int language)
{
    // An empty line returns before the carried state is touched, so a comment stays open across
    // it.
    if (language == 6 || length <= 0) return;
    const KeywordSlot* slot = SlotOf(doc);
    bool block = HasBlockSyntax(language);
    // The document's colour switches are not consulted: strings and comments follow the language,
    // keywords need only a loaded slot.
    Colouring c{text, attributes, length, language, block, block, slot->Loaded != 0, language == 2,
                doc ? doc->FixedPitch : 1, slot, language == 1 || language == 9 ? PrintCommentState : 0};
    ColorRow(c);
    if (language == 1 || language == 9) PrintCommentState = c.State;
}

void ColorMacroSource(Document* doc, const char* text, uint8_t* attributes, int count)
{
    const MacroKeywordTableRecord& t = MacroKeywordTable;
    bool strings = doc ? doc->ColorString != 0 : true;
    bool comments = doc ? doc->ColorComment != 0 : true;
    bool keywords = (doc ? doc->ColorKeyword != 0 : true) && t.Built && t.Hash;
    int fixed = doc ? doc->FixedPitch : 1;
    int pos = 0;
    while (pos < count && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    auto step = [&](int i) { return IsLeadByte(uint8_t(text[i])) && i + 1 < count ? 2 : 1; };
    auto isText = [&](int i) { return (attributes[i] & CELL_CLASS_MASK) == CELL_TEXT; };
    auto start = [](uint8_t b) { return IsWordStart(b) || b == '$' || b == '@'; };
    while (pos < count) {
        uint8_t b = uint8_t(text[pos]);
        // A string ends at the same quote that opened it; there is no escape character.
        if (b == '"' || b == '`') {
            int q = pos + 1;
            while (q < count && uint8_t(text[q]) != b) q += step(q);
            int end = q < count ? q + 1 : count;
            if (strings) SetCellAttributes(attributes + pos, end - pos, CELL_STRING, fixed);
            pos = end;
        } else if (b == '\'') {
            // An apostrophe outside a string starts a comment that takes the rest of the row, so
            // nothing is left to scan.
            if (comments) SetCellAttributes(attributes + pos, count - pos, CELL_COMMENT, fixed);
            return;
        } else if (IsLeadByte(b)) {
            pos += step(pos);
        } else if (keywords && start(b) && isText(pos)) {
            int end = pos + 1;
            while (end < count && (start(uint8_t(text[end])) || (text[end] >= '0' && text[end] <= '9')) && isText(end))
                ++end;
            int n = end - pos;
            if (n > 1) {
                // Words match in either letter case, except those in the pool between GroupEnds[0]
                // and GroupEnds[1], which must match exactly.
                uint16_t offset = LookUpWord(t.Hash, MACRO_KEYWORD_HASH_SLOTS - 1, t.Pool, text + pos, n, true,
                                             t.GroupEnds[0], t.GroupEnds[1]);
                if (offset != KEYWORD_EMPTY) {
                    // The pool is laid out group after group, so the offset alone tells the group:
                    // below GroupEnds[0] is 0, below GroupEnds[1] is 1, the rest 2.
                    int group = offset < t.GroupEnds[0] ? 0 : offset < t.GroupEnds[1] ? 1 : 2;
                    SetCellAttributes(attributes + pos, n, CELL_KEYWORD + group, fixed);
                }
            }
            pos = end;
        } else {
            ++pos;
        }
    }
}

void ColorLineForPrint(Document* doc, const char* text, uint8_t* attributes, int length, char* copy)
{
    if (!text || !attributes) {
        // Call with a null buffer before a new run of lines; otherwise a comment left open by the
        // last one would colour its beginning.
        PrintCommentState = 0;
        return;
    }
    // Both buffers hold PRINT_LINE_BUFFER_SIZE bytes whatever the line claims.
    int n = length < 0 ? 0 : length > PRINT_LINE_BUFFER_SIZE - 1 ? PRINT_LINE_BUFFER_SIZE - 1 : length;
    std::memset(attributes, CELL_TEXT, size_t(n) + 1);
    std::memcpy(copy, text, size_t(n));
    copy[n] = 0;
    // Macro source is passed without a document, which turns all its colour switches on whatever
    // the document's own settings are.
    if (doc && doc->Language == 4)
        ColorMacroSource(nullptr, copy, attributes, n);
    else
        ColorLineSyntaxFar(doc, copy, attributes, n, doc ? doc->Language : 0);
}
