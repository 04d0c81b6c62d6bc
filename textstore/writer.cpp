// The text writer.  Keeps nothing between calls.  Promise: the document's
// text is not changed (every conversion works on copies); with no
// conversion switch on and each line's own line end, the bytes written are
// exactly those the loader read.  A forced line end replaces the ends lines
// have and leaves the pieces of a long line joined.
#include "textstore/writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/kanjiconv.h"
#include "textstore/settings.h"
#include "textstore/textpool.h"
#include "textstore/wrap.h"

// Turns the stored lines of a document into the bytes of a file that the caller has already
// opened. WriteDocumentText walks the blocks and builds each line in an output buffer: trimming
// and tab changes first, then memo removal, row breaking and code conversion, and the line end
// last. Full pieces of that buffer go to the file as it fills. The helpers take a length and
// return the new one, so each step hands its result to the next. The static Replaced count
// outlives a write so that ReplacedCharacters can report it until the next write resets it.
[[maybe_unused]] static const char Version[] = "@(#)writer.cpp version=1";

// Passes repeat until one removes nothing, so mixed tails go too. With blanks and tabs on, "a",
// blank, tab, blank (length 4) drops to 2 in the first pass and to 1 in the second; the third
// changes nothing and ends it. Only the length shrinks; the text itself is not touched.
int TrimLineEnd(const char* text, int length, bool blanks, bool fullWidth, bool tabs) {
    for (;;) {
        int before = length;
        if (blanks)
            while (length > 0 && text[length - 1] == ' ') --length;
        // The bytes 0x81 0x40 are a full-width blank only when 0x81 starts a character. It can
        // also be the second byte of the character before, followed by a plain '@', hence the
        // extra check.
        if (fullWidth)
            while (length >= 2 && uint8_t(text[length - 2]) == 0x81 && uint8_t(text[length - 1]) == 0x40 &&
                   StrEndsInLeadByte(text, uint16_t(length - 1)) == 2)
                length -= 2;
        if (tabs)
            while (length > 0 && text[length - 1] == '\t') --length;
        if (length == before) return length;
    }
}

// Position of pattern in text[from..length) at a character boundary, -1 none.
static int FindFrom(const char* text, int length, int from, const char* pattern) {
    int m = int(std::strlen(pattern));
    int i = 0;
    while (i < from) i += IsLeadByte(uint8_t(text[i])) ? 2 : 1;
    for (; i + m <= length; i += IsLeadByte(uint8_t(text[i])) ? 2 : 1)
        if (std::memcmp(text + i, pattern, size_t(m)) == 0) return i;
    return -1;
}

// Needs room for the terminator at buffer[length] and a length that fits 16 bits. Zero bytes
// inside the line become blanks, which leaves the terminator as the only zero when the tags are
// expanded.
int RemoveMemoText(char* buffer, int length, int capacity) {
    buffer[length] = 0;
    for (int i = 0; i < length; ++i)
        if (buffer[i] == 0) buffer[i] = ' ';
    uint16_t len16 = uint16_t(length);
    ExpandNumberingTags(&len16, buffer, nullptr, capacity);
    ExpandReferenceTags(&len16, buffer, nullptr, capacity);
    length = len16;
    // Each pass cuts from an opening mark to the first closing mark after it, so marks do not
    // nest. In "ab｛x｝c" (8 bytes) open is 2 and close is 5; five bytes go and "abc" remains. An
    // opening mark without a closing one stays in the text.
    for (int from = 0;;) {
        int open = FindFrom(buffer, length, from, "｛");
        if (open < 0) break;
        int close = FindFrom(buffer, length, open + 2, "｝");
        if (close < 0) break;
        std::memmove(buffer + open, buffer + close + 2, size_t(length - close - 2));
        length -= close + 2 - open;
        from = open;
    }
    buffer[length] = 0;
    return length;
}

// Room for a line with its hard line breaks and indents.
constexpr int BREAK_BUFFER_SIZE = WRITE_BUFFER_SIZE - WRITE_PIECE - 256;
// Sized so that a broken line still fits in the output buffer behind one full waiting piece, with
// 256 bytes to spare. Being static, it allows only one BreakWrappedLine at a time.
static char BreakBuffer[BREAK_BUFFER_SIZE];

int BreakWrappedLine(Document* doc, char* text, int length, const LineRecord* line, LineRecord* scratch) {
    scratch->Flags = line ? line->Flags : 0;
    scratch->Length = uint16_t(length);
    scratch->Rows = 1;
    // The copy gives WrapLine the whole line while later rows are cut from the middle of text.
    // WrapLine compares the two addresses to recognise a continuation row and narrow it by the
    // indent, so scratch must not overlap text.
    std::memcpy(LineText(scratch), text, size_t(length));
    int rows = CountLineRows(doc, text, length, -1);
    if (rows <= 1) return length;
    int indent = GetLineHangingIndent(doc, text, length);
    static const char* const Ends[4] = {"", "\r\n", "\n", "\r"};
    const char* end = doc->SaveLineEnd >= 1 && doc->SaveLineEnd <= 3 ? Ends[doc->SaveLineEnd]
                      : doc->KanjiCode == KANJI_EUC || doc->KanjiCode == KANJI_JIS ? "\n"
                                                                                   : "\r\n";
    int endLength = int(std::strlen(end));
    int pos = 0, o = 0;
    for (int r = 0; r < rows - 1 && pos < length; ++r) {
        int n = NextRowLength(doc, text + pos, length - pos, r == 0 ? WRAP_WHOLE_LINE : scratch, -1);
        if (n <= 0 || n >= length - pos) break;
        // Reserves room for this row, its break and the whole unbroken rest. When that does not
        // fit, breaking stops and the rest is appended as it is, so the final copy cannot overrun.
        if (o + n + endLength + indent + (length - pos) >= BREAK_BUFFER_SIZE) break;
        std::memcpy(BreakBuffer + o, text + pos, size_t(n));
        o += n;
        pos += n;
        std::memcpy(BreakBuffer + o, end, size_t(endLength));
        o += endLength;
        if (indent > 0) {
            std::memset(BreakBuffer + o, ' ', size_t(indent));
            o += indent;
        }
    }
    std::memcpy(BreakBuffer + o, text + pos, size_t(length - pos));
    o += length - pos;
    std::memcpy(text, BreakBuffer, size_t(o));
    doc->SavedConverted = 1;
    return o;
}

static int Replaced;

int ReplacedCharacters() { return Replaced; }

int ConvertToFileCode(int code, uint8_t* text, uint8_t* scratch, int n) {
    if (code == KANJI_EUC || code == KANJI_JIS) {
        // The converters read the copy and write over text, whose length may change, so text needs
        // room for the result and scratch for n bytes.
        std::memcpy(scratch, text, size_t(n));
        return code == KANJI_EUC ? SjisToEucText(text, scratch, n) : SjisToJisText(text, scratch, n, &Replaced);
    }
    if (EscapeSwitchOn() && std::memchr(text, ESCAPE_BYTE, size_t(n))) return RemoveEscapesForSjis(text, n, &Replaced);
    return n;
}

// Appends the forced or own line end of a line.
static int PutLineEnd(uint8_t* out, int kind) {
    switch (kind) {
    case LINE_END_CRLF: out[0] = '\r'; out[1] = '\n'; return 2;
    case LINE_END_LF: out[0] = '\n'; return 1;
    case LINE_END_CR: out[0] = '\r'; return 1;
    default: return 0;
    }
}

// The line end SaveLineEnd 1 to 3 puts on every line (CR LF is kind 0, so
// whether an end is forced is told by the mode, never by the kind).
static const uint8_t ForcedEnd[4] = {0, LINE_END_CRLF, LINE_END_LF, LINE_END_CR};

int WriteDocumentText(Document* doc, HFILE file, const char* name, int32_t* marks) {
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    ResetMarkupNumbering();
    Replaced = 0;
    int32_t found[SAVE_MARK_COUNT];
    for (int32_t& m : found) m = -1;
    int markCount = 0;
    int32_t total = DocumentByteSize(doc);

    // The same condition makes tabMode 2 below, so tabs is allocated whenever the tab expansion
    // uses it.
    bool tabsToSpaces = !doc->SkipSaveConversion && doc->TabToSpace == 2 && doc->FixedPitch;
    auto* out = static_cast<uint8_t*>(std::calloc(1, WRITE_BUFFER_SIZE));
    auto* conv = static_cast<uint8_t*>(std::calloc(1, WRITE_BUFFER_SIZE));
    auto* tabs = tabsToSpaces ? static_cast<char*>(std::calloc(1, TAB_BUFFER_SIZE + 1)) : nullptr;
    if (!out || !conv || (tabsToSpaces && !tabs)) {
        std::free(out);
        std::free(conv);
        std::free(tabs);
        LOG_ERROR0();
        return 0;
    }
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    const char* shown = name ? name : doc->Filename ? doc->Filename : "";
    if (const char* slash = std::strrchr(shown, '/')) shown = slash + 1;

    bool trim = !doc->SkipSaveConversion && (doc->DelLastSp || doc->DelLastZsp || doc->DelLastTab);
    int tabMode = doc->SkipSaveConversion || !doc->FixedPitch ? 0 : doc->TabToSpace;
    int tabStop = doc->TabStop ? doc->TabStop : 8;
    bool forcing = doc->SaveLineEnd >= 1 && doc->SaveLineEnd <= 3;
    int forced = forcing ? ForcedEnd[doc->SaveLineEnd] : 0;
    bool ok = true;
    int waiting = 0;
    int64_t written = 0;
    int32_t lineNumber = 0;

    // Writes the first n waiting bytes and moves the rest to the front of out. A short write
    // counts as failure and leaves waiting as it was.
    auto flush = [&](int n) {
        UINT w = _lwrite(file, out, UINT(n));
        if (w != UINT(n)) {
            LOG_ERROR("%d %lx %d", int(file), long(written), int(GetDosError()));
            return false;
        }
        written += n;
        std::memmove(out, out + n, size_t(waiting - n));
        waiting -= n;
        return true;
    };

    for (int b = 0; ok && b < doc->BlockCount; ++b) {
        BlockEntry* entry = &doc->BlockTable[b];
        int lines = EntryLines(*entry);
        if (lines == 0) continue;
        TextBlock* block = TouchBlock(doc, entry);
        if (!block) {
            ok = false;
            break;
        }
        const LineRecord* r = FirstLineRecord(block);
        bool lastBlock = b == doc->BlockCount - 1;
        for (int k = 0; k < lines; ++k, r = NextLineRecord(r), ++lineNumber) {
            if ((r->Flags & LINE_MARKED) && markCount < SAVE_MARK_COUNT) found[markCount++] = lineNumber;
            const char* text = LineText(r);
            int len = LineLength(r);
            if (trim) len = TrimLineEnd(text, len, doc->DelLastSp, doc->DelLastZsp, doc->DelLastTab);
            uint8_t* dst = out + waiting;
            int n = 0;
            if (tabMode == 1) {
                int blanks = 0;
                while (blanks < len && text[blanks] == ' ') ++blanks;
                if (blanks >= tabStop) {
                    // Only leading blanks are packed. With a tab stop of 8, 19 blanks become 2
                    // tabs and the remaining 3 are copied with the text.
                    int t = blanks / tabStop;
                    std::memset(dst, '\t', size_t(t));
                    n = t;
                    text += t * tabStop;
                    len -= t * tabStop;
                }
            } else if (tabMode == 2 && std::memchr(text, '\t', size_t(len))) {
                int m = 0;
                for (int i = 0; i < len && m < TAB_BUFFER_SIZE; ++i) {
                    if (text[i] == '\t') {
                        // With fixed pitch a byte is a column, so m is also the column. For "ab",
                        // tab, "c" and a stop of 8, m goes from 2 to 8 and "c" lands in column 8.
                        int to = (m / tabStop + 1) * tabStop;
                        while (m < to && m < TAB_BUFFER_SIZE) tabs[m++] = ' ';
                    } else {
                        tabs[m++] = text[i];
                    }
                }
                text = tabs;
                len = m;
            }
            std::memcpy(dst + n, text, size_t(len));
            n += len;
            // The numbers may make the line longer, up to the room of
            // the longest line the buffer is kept for.
            if (doc->StripMemos)
                n = RemoveMemoText(reinterpret_cast<char*>(dst), n, std::max(n + 1, TAB_BUFFER_SIZE + 1));
            if (doc->MailTextNeedCr && doc->FixedPitch &&
                !IsQuoteOrHeaderLine(doc, reinterpret_cast<char*>(dst), n, 1))
                n = BreakWrappedLine(doc, reinterpret_cast<char*>(dst), n, r, reinterpret_cast<LineRecord*>(conv));
            // Conversion has to follow row breaking, since WrapLine reads Shift-JIS bytes. By now
            // the scratch record in conv is no longer needed, so conv can be reused.
            n = ConvertToFileCode(doc->KanjiCode, dst, conv, n);
            int own = LineEndKind(r);
            int end = own;
            if (forcing) {
                // A line without an end of its own is a piece of a longer
                // line (it stays joined to the next) or the text's last line,
                // which gets the forced end unless it is the empty final one.
                bool lastLine = lastBlock && k == lines - 1 && doc->FullyLoaded;
                // The stored length decides, not the trimmed one: a last line of blanks that was
                // trimmed to nothing still gets the forced end.
                end = own == LINE_END_NONE || own == LINE_END_PIECE
                          ? (lastLine && LineLength(r) > 0 ? forced : LINE_END_NONE)
                          : forced;
            }
            n += PutLineEnd(dst + n, end);
            waiting += n;
            if (waiting > WRITE_PIECE && !flush(WRITE_PIECE)) {
                ok = false;
                break;
            }
        }
        if (!ok) break;
        // A fully loaded document is measured in blocks, any other in bytes. Above 21474836 bytes,
        // ten times the count is divided by a tenth of the total: 30,000,000 of 50,000,000 gives
        // 60. Converted text can outgrow the total, hence the cap at 100.
        unsigned percent;
        if (doc->FullyLoaded)
            percent = unsigned((b + 1) * 100 / (doc->BlockCount ? doc->BlockCount : 1));
        else if (total <= 0)
            percent = 100;
        else if (written + waiting > 21474836)
            percent = unsigned((written + waiting) * 10 / (total / 10 ? total / 10 : 1));
        else
            percent = unsigned((written + waiting) * 100 / total);
        if (percent > 100) percent = 100;
        ShowStatusMessageF("%3u%%(%s)%s", percent, shown, "保存");
        UpdateStatusBar();
    }
    if (ok && waiting > 0 && !flush(waiting)) ok = false;
    ClearStatusMessage();
    SetCursor(old);
    SetDocumentMouseCursor(doc);
    std::free(out);
    std::free(conv);
    std::free(tabs);
    // The caller's marks change only after a complete write. They must hold SAVE_MARK_COUNT
    // entries: zero-based numbers of the first marked lines, then -1 in unused places.
    if (ok && marks && CommonSettings.MarkSaveSize != 0) std::memcpy(marks, found, sizeof found);
    return ok ? 1 : 0;
}
