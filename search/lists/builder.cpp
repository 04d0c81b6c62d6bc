// The outline store and the builder of the ten outline kinds.  Entries are
// NUL-terminated strings packed into chunks of 65,000 bytes (a new chunk
// once an entry would start past 64,000 bytes), at most 4,096 of at most
// 500 bytes each.  Line numbers are printed and read back in 32 bits, so a
// jump to a line past 65,535 lands where it should.
#include "search/lists/builder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/heading.h"
#include "display/services.h"
#include "editing/marks.h"
#include "search/blockscan.h"
#include "search/searchengine.h"
#include "search/lists/threads.h"
#include "search/services.h"
#include "textstore/errorlog.h"
#include "textstore/kanjiconv.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

// Walks a document line by line from a given row and stores a numbered text entry for each line
// that fits the chosen outline kind. BuildOutline copies a line into a buffer, ApplyKind picks the
// rule from Outline.Kind, and the rule formats its entry and passes it to StoreOutlineEntry. The
// rules answer 1 to go on, 0 when storing must stop and -1 when the list is complete. The global
// Outline is shared by these steps, so AllocOutline must have succeeded and Outline.Kind must be
// set before a build. ReadEntryNumber later turns an entry's text back into a number.
[[maybe_unused]] static const char Version[] = "@(#)builder.cpp version=1";

// The rows stand in the order of the kind numbers: row 4 is the user strings, row 5 the case
// lines, row 8 the control statements. A kind inserted in the middle needs its row at the same
// index.
const OutlineKindRow OutlineKinds[OUTLINE_KIND_COUNT] = {
    {"プリプロセッサ一覧", "プリプロセッサ", 21420},
    {"関数一覧", "関数/見出し", 214},
    {"マーク行一覧", "マーク", 21421},
    {"include, define一覧", "include, define ", 21422},
    {"ユーザ定義文字列", "ユーザ定義文字列", 21423},
    {"switch, case, default", "case ", 21424},
    {"struct", "struct ", 21425},
    {"コメント一覧", "コメント", 21426},
    {"Ｃ言語の制御文一覧", "制御文", 21427},
    {"見出し一覧", "見出し", 21428},
};

// The values are positional, so adding or moving a field in OutlineStore shifts them. The null
// pointers let FreeOutline run before anything has been allocated.
OutlineStore Outline = {{}, 0, nullptr, 0, nullptr, nullptr, -1, 0, 0, 0, -1, -1, 0};

// ---------------------------------------------------------------------------
// Character classes

static bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// The character tests expect a byte value from 0 to 255. Callers cast to uint8_t first, because a
// plain char may be signed and bytes from 0x80 up would arrive negative.
bool IsCIdentStart(int c) { return c < 128 && (IsAsciiLetter(c) || c == '_'); }
bool IsCIdentChar(int c) { return c < 128 && (IsAsciiLetter(c) || IsDigit(c) || c == '_'); }
bool IsAsmIdentStart(int c) { return c <= 127 && (IsAsciiLetter(c) || c == '$' || c == '?' || c == '@' || c == '_'); }
bool IsAsmIdentChar(int c) { return c < 128 && (IsAsmIdentStart(c) || IsDigit(c)); }
bool IsIdentStartChar(int c)
{
    // 0xA1 to 0xDF are the single-byte katakana of Shift_JIS, so such names count as identifiers
    // here, while the C and assembler tests above accept ASCII alone.
    return c < 255 && (IsAsciiLetter(c) || c == '_' || c == '$' || (c >= 0xA1 && c <= 0xDF));
}
bool IsIdentChar(int c) { return c < 255 && (IsIdentStartChar(c) || IsDigit(c)); }

static bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// ---------------------------------------------------------------------------
// The store

int AllocOutline()
{
    FreeOutline();
    Outline.Chunks[0] = static_cast<char*>(std::calloc(1, OUTLINE_CHUNK_SIZE));
    Outline.Entries = static_cast<char**>(std::calloc(OUTLINE_TABLE_SIZE, sizeof(char*)));
    Outline.Records = static_cast<MessageRecord*>(std::malloc(OUTLINE_TABLE_SIZE * sizeof(MessageRecord)));
    Outline.Subjects = static_cast<char**>(std::calloc(OUTLINE_SUBJECTS, sizeof(char*)));
    if (!Outline.Chunks[0] || !Outline.Entries || !Outline.Records || !Outline.Subjects) {
        FreeOutline();
        LOG_ERROR0();
        return 0;
    }
    Outline.ChunkCount = 1;
    std::memset(Outline.Records, 0xFF, OUTLINE_TABLE_SIZE * sizeof(MessageRecord));
    // FreeOutline hands the MessageId of each record to free, so the 0xFF fill must not stay in
    // these pointers.
    for (int i = 0; i < OUTLINE_TABLE_SIZE; i++) Outline.Records[i].MessageId = nullptr;
    // Entries[Count] is the place where the next entry will be written, not just a slot past the
    // end. StoreOutlineEntry relies on it being set before the first entry.
    Outline.Entries[0] = Outline.Chunks[0];
    Outline.Count = 0;
    ResetSubjectTable();
    return 1;
}

void FreeOutline()
{
    // The loop covers each chunk slot and not just the first ChunkCount ones, because AllocOutline
    // can fail while ChunkCount is still 0 and Chunks[0] is already allocated.
    for (char*& chunk : Outline.Chunks) {
        std::free(chunk);
        chunk = nullptr;
    }
    if (Outline.Records) {
        // The records own their MessageId strings, as Subjects owns its strings below, so these go
        // before the arrays that hold them.
        for (int i = 0; i < OUTLINE_TABLE_SIZE; i++) std::free(Outline.Records[i].MessageId);
        std::free(Outline.Records);
    }
    Outline.Records = nullptr;
    if (Outline.Subjects) {
        for (int i = 0; i < OUTLINE_SUBJECTS; i++) std::free(Outline.Subjects[i]);
        std::free(Outline.Subjects);
    }
    Outline.Subjects = nullptr;
    std::free(Outline.Entries);
    Outline.Entries = nullptr;
    Outline.Count = 0;
    Outline.ChunkCount = 0;
}

// Bytes of text that fit in n without splitting a double-byte character.
static int CutWhole(const char* text, int length, int n)
{
    int i = 0;
    while (i < length) {
        // A lead byte at the very end of the text counts as one byte, since it has no partner.
        // With n = 36 and a double-byte character starting at offset 35, the step would reach 37,
        // so the result is 35.
        int step = IsLeadByte(uint8_t(text[i])) && i + 1 < length ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return i;
}

// Appends a cleaned copy of text and returns 1 while there is room for another. A 0 means either
// that nothing was stored or that this entry was stored and filled the table; callers stop the
// scan in both cases.
int StoreOutlineEntry(const char* text)
{
    if (!Outline.Entries || Outline.Count >= OUTLINE_MAX_ENTRIES) return 0;
    char entry[OUTLINE_ENTRY_MAX + 2];
    int length = int(std::strlen(text));
    bool escapes = EscapeSwitchOn() && DoubleByteMode();
    int n = 0;
    for (int i = 0; i < length && n < OUTLINE_ENTRY_MAX;) {
        uint8_t c = uint8_t(text[i]);
        // With the escape switch on in double-byte mode, 0xFF and the byte after it form one unit.
        // Both become blanks, which keeps the columns of the text behind them.
        if (c == 0xFF && escapes && i + 1 < length) {
            if (n + 2 > OUTLINE_ENTRY_MAX) break;
            entry[n++] = ' ';
            entry[n++] = ' ';
            i += 2;
        } else if (IsLeadByte(c) && i + 1 < length) {
            // A pair that would pass the limit is dropped whole, so an entry never ends in half a
            // character. The entry may then be one byte shorter than the limit.
            if (n + 2 > OUTLINE_ENTRY_MAX) break;
            entry[n++] = char(c);
            entry[n++] = text[i + 1];
            i += 2;
        } else {
            // Tabs and other control characters become one blank each, so an entry stays a single
            // printable line.
            entry[n++] = c < 0x20 ? ' ' : char(c);
            i++;
        }
    }
    entry[n] = 0;
    char* place = Outline.Entries[Outline.Count];
    char* chunk = Outline.Chunks[Outline.ChunkCount - 1];
    // The test looks at the start of the entry, not its end. An entry starting at offset 64,000
    // with 500 bytes has its NUL at 64,500, and the next place, 64,501, still lies inside the
    // 65,000 bytes.
    if (place - chunk > OUTLINE_CHUNK_LIMIT) {
        if (Outline.ChunkCount >= OUTLINE_MAX_CHUNKS) return 0;
        char* next = static_cast<char*>(std::calloc(1, OUTLINE_CHUNK_SIZE));
        if (!next) return 0;
        Outline.Chunks[Outline.ChunkCount++] = next;
        place = next;
    }
    std::memcpy(place, entry, size_t(n) + 1);
    Outline.Entries[Outline.Count++] = place;
    // The next place is prepared right behind the NUL and holds an empty string, so the list has
    // an empty entry at index Count. The table therefore needs one slot more than
    // OUTLINE_MAX_ENTRIES.
    Outline.Entries[Outline.Count] = place + n + 1;
    *Outline.Entries[Outline.Count] = 0;
    return Outline.Count < OUTLINE_MAX_ENTRIES;
}

// ---------------------------------------------------------------------------
// Entry numbers

uint32_t ReadEntryNumber(const char* entry, int column, int pageForm, int pageLine)
{
    if (!entry) return 0;
    const char* p = entry;
    // Stepping byte by byte and stopping at the NUL keeps an entry shorter than column from being
    // read past its end.
    for (int i = 0; i < column && *p; i++) p++;
    while (*p == ' ') p++;
    uint32_t first = 0;
    while (IsDigit(uint8_t(*p))) first = first * 10 + uint32_t(*p++ - '0');
    if (!pageForm) return first;
    while (*p == ' ') p++;
    uint32_t line = 0;
    while (IsDigit(uint8_t(*p))) line = line * 10 + uint32_t(*p++ - '0');
    // Page and line are both 1-based. With 40 lines a page, "   3  12:" gives (3 - 1) * 40 + 12 =
    // 92. Page 0 is treated like page 1, and a page length of 0 or less counts as 1.
    return (first ? first - 1 : 0) * uint32_t(pageLine > 0 ? pageLine : 1) + line;
}

int EntryNumberColumn(int kind, int language)
{
    // Function entries of these three languages come from StoreNameEntry, which puts 25 bytes of
    // name ahead of the number.
    return kind == OUTLINE_FUNCTION && (language == 1 || language == 4 || language == 9) ? 25 : 0;
}

// ---------------------------------------------------------------------------
// The scan

int OutlineScanNext(OutlineScan* scan)
{
    if (!scan->Line) return 0;
    // The rows of the current line are added before the walk moves on, as they can be read from
    // scan->Line just until then. RowNumber thus stays the first row of the line, even when lines
    // wrap over several rows.
    scan->RowNumber += LineRows(scan->Line);
    scan->LineNumber++;
    scan->Line = ScanNext(scan->Walk);
    return scan->Line != nullptr;
}

uint32_t OutlineScanNumber(const OutlineScan* scan)
{
    // Both counters are 0-based and the result is 1-based. LineScr decides whether an entry shows
    // the screen row or the line number.
    return uint32_t((scan->Doc->LineScr ? scan->RowNumber : scan->LineNumber) + 1);
}

// "%5lu:" (or the wider form) of the scan's line, or "%4lu %3lu:" of its
// page and line while the page switch is on.
static int FormatPrefix(char* out, const OutlineScan* scan, int width)
{
    if (Outline.PageSwitch) {
        int pageLine = scan->Doc->PageLine > 0 ? scan->Doc->PageLine : 1;
        return std::sprintf(out, "%4lu %3lu:", (unsigned long)(scan->RowNumber / pageLine + 1),
                            (unsigned long)(scan->RowNumber % pageLine + 1));
    }
    return std::sprintf(out, "%*lu:", width, (unsigned long)OutlineScanNumber(scan));
}

static const char* SkipBlanks(const char* p)
{
    while (IsBlank(uint8_t(*p))) p++;
    return p;
}

// Blanks, tabs and full-width spaces.
static const char* SkipAllBlanks(const char* p)
{
    for (;;) {
        if (IsBlank(uint8_t(*p))) p++;
        else if (uint8_t(p[0]) == 0x81 && uint8_t(p[1]) == 0x40) p += 2;
        else return p;
    }
}

static bool StartsWith(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }
static bool StartsWithNoCase(const char* text, const char* word)
{
    for (; *word; word++, text++)
        if (std::tolower(uint8_t(*text)) != std::tolower(uint8_t(*word))) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Assembler

const char* MatchAsmConditional(const char* text, int first, int second, int length)
{
    if (length > 200) length = 200;
    static const char* const Suffixes[] = {"1", "2", "B", "DEF", "DIF", "DIFI", "E", "IDN", "IDNI", "NB", "NDEF"};
    auto afterSuffix = [&](int at) {
        for (const char* s : Suffixes) {
            int n = int(std::strlen(s));
            if (at + n <= length && StartsWithNoCase(text + at, s)) return at + n;
        }
        // A missing suffix is no failure: the position stays where it was and endsWord decides.
        // "IF" passes, "IFDEF" passes after its suffix, and "IFX" fails because X continues the
        // word.
        return at;
    };
    auto endsWord = [&](int at) { return at >= length || !IsCIdentChar(uint8_t(text[at])); };
    if (first == 'I' && second == 'F') return endsWord(afterSuffix(2)) ? "if" : nullptr;
    if (first == 'E' && second == 'L') {
        if (length >= 6 && StartsWithNoCase(text + 2, "SEIF")) return endsWord(afterSuffix(6)) ? "elif" : nullptr;
        if (length >= 4 && StartsWithNoCase(text + 2, "SE") && endsWord(4)) return "else";
        return nullptr;
    }
    if (first == 'E' && second == 'N' && length >= 5 && StartsWithNoCase(text + 2, "DIF") && endsWord(5)) return "endif";
    return nullptr;
}

int IsAsmProcLine(const char* buffer)
{
    char copy[2100];
    std::snprintf(copy, sizeof copy, "%s", buffer);
    // Text behind a semicolon is a comment in assembler, so a "proc" there must not count.
    if (char* semi = std::strchr(copy, ';')) *semi = 0;
    for (const char* word : {"proc", "PROC", "cProc"}) {
        size_t n = std::strlen(word);
        for (const char* p = std::strstr(copy, word); p; p = std::strstr(p + 1, word)) {
            // The word must stand alone: "myproc" fails on the letter before it and "proc1" on the
            // digit after it. The search then goes on, as a later occurrence may still fit.
            bool before = p == copy || !IsAsmIdentStart(uint8_t(p[-1]));
            if (before && !IsAsmIdentChar(uint8_t(p[n]))) return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pascal

static void FillNameField(char* out, const char* name, size_t n)
{
    // The field is 80 blanks and a NUL, so out needs 81 bytes. At most 79 bytes of the name are
    // kept, and the blanks behind it let StoreNameEntry copy a fixed width without padding.
    std::memset(out, ' ', 80);
    if (n > 79) n = 79;
    std::memcpy(out, name, n);
    out[80] = 0;
}

int FindPascalRoutineName(char* out, const char* line)
{
    char text[2100];
    std::snprintf(text, sizeof text, "%s", line);
    int up = std::toupper(uint8_t(text[0]));
    if (up != 'F' && up != 'P') return 0;
    char* p;
    if (StartsWithNoCase(text, "procedure")) p = text + 9;
    else if (StartsWithNoCase(text, "function")) p = text + 8;
    else return 0;
    std::memmove(text, p, std::strlen(p) + 1);
    for (;;) {
        // Comments are cut out before the name is looked for. The opener that comes first wins, so
        // a '{' inside "(* { *)" is not taken as a comment of its own. A comment left open cuts
        // off the rest of the line.
        char* paren = std::strstr(text, "(*");
        char* brace = std::strchr(text, '{');
        char* open = paren && (!brace || paren < brace) ? paren : brace;
        if (!open) break;
        char* close = open == paren ? std::strstr(open + 2, "*)") : std::strchr(open + 1, '}');
        if (!close) {
            *open = 0;
            break;
        }
        close += open == paren ? 2 : 1;
        std::memmove(open, close, std::strlen(close) + 1);
    }
    if (char* slashes = std::strstr(text, "//")) *slashes = 0;
    for (const char* q = text; *q; q++)
        if (uint8_t(*q) >= 0x80 || *q == '"') return 0;
    char* start = text;
    while (IsBlank(uint8_t(*start))) start++;
    // The name is the identifier just before the cut. In "procedure TForm1.Click(Sender:
    // TObject);" the cut is at '(' and the walk back stops at the dot, which gives "Click".
    char* cut = std::strchr(start, '(');
    if (!cut) cut = std::strchr(start, ';');
    if (!cut) cut = start + std::strlen(start);
    char* name = cut;
    while (name > start && IsCIdentChar(uint8_t(name[-1]))) name--;
    if (name == cut || !IsCIdentStart(uint8_t(*name))) return 0;
    FillNameField(out, name, size_t(cut - name));
    return 1;
}

// ---------------------------------------------------------------------------
// C

int FindCFunctionName(char* out, const char* line)
{
    // A copy with a NUL in front, so that looking one byte back always works.
    int s = 0;
    while (s < 4 && line[s] == ' ') s++;
    if (s == 4) return 0;
    // The copy is made only for a line that may hold a head: most lines of
    // a body are indented and end above.
    static char storage[2200];
    // The buffer is static, so the function must not be entered again while it runs. The name is
    // copied to out, so nothing points into the buffer afterwards.
    storage[0] = 0;
    char* text = storage + 1;
    size_t copied = strnlen(line, sizeof storage - 2);
    std::memcpy(text, line, copied);
    text[copied] = 0;
    // A second round is needed just after a __declspec has been removed; the limit of 64 rounds
    // bounds the work on a line full of them.
    for (int round = 0; round < 64; round++) {
        // A line starting with '*' is taken as the inside of a block comment.
        if (text[0] == '*') return 0;
        for (;;) {
            char* open = std::strstr(text, "/*");
            if (!open) break;
            char* close = std::strstr(open + 2, "*/");
            if (!close) {
                *open = 0;
                break;
            }
            std::memmove(open, close + 2, std::strlen(close + 2) + 1);
        }
        if (char* slashes = std::strstr(text, "//")) *slashes = 0;
        for (const char* q = text; *q; q++)
            if (uint8_t(*q) >= 0x80) return 0;
        int length = int(std::strlen(text));
        if (s > length) return 0;
        const char* S = text + s;
        if ((StartsWith(S, "asm") && !IsCIdentChar(uint8_t(S[3]))) ||
            (StartsWith(S, "_asm") && !IsCIdentChar(uint8_t(S[4]))))
            return 0;
        // Everything up to the first "::" is dropped, return type included: "int Foo::Bar(int x)"
        // becomes "Bar(int x)".
        if (char* colons = std::strstr(text, "::")) std::memmove(text, colons + 2, std::strlen(colons + 2) + 1);
        if (s > int(std::strlen(text)) || !IsCIdentStart(uint8_t(text[s]))) return 0;
        char* firstParen = std::strchr(text, '(');
        if (!firstParen) return 0;
        // A semicolon marks a prototype, a call or a statement. A function written with its body
        // on one line is turned away by it too.
        if (std::strchr(text, ';')) return 0;
        if (std::strchr(firstParen, '"')) return 0;
        char* P = firstParen;
        const char* after = SkipBlanks(P + 1);
        // Here the first parenthesis belongs to a pointer declarator. In "void (*signal(int
        // n))(int)" the loop steps over "(*", finds the word signal and moves P to the parenthesis
        // behind it, so the name becomes "signal".
        if (*after == '*') {
            for (;;) {
                const char* q = P + 1;
                while (*q == '(' || *q == '*' || IsBlank(uint8_t(*q))) q++;
                if (!IsCIdentStart(uint8_t(*q))) break;
                char* next = std::strchr(const_cast<char*>(q), '(');
                if (!next) break;
                P = next;
                if (*SkipBlanks(P + 1) != '*') break;
            }
        } else if (IsCIdentStart(uint8_t(*after))) {
            const char* q = after;
            while (IsCIdentChar(uint8_t(*q))) q++;
            q = SkipBlanks(q);
            // A name wrapped in parentheses, as in "int (main)(int argc)", has its arguments in
            // the second pair, so P moves there. The closing parenthesis is skipped on the way
            // back to the name.
            if (*q == ')') {
                q = SkipBlanks(q + 1);
                if (*q == '(') P = const_cast<char*>(q);
            }
        }
        const char* args = SkipBlanks(P + 1);
        // Arguments must be empty or start with an identifier, so "f(3)" is turned away. A line
        // that ends right after the parenthesis is accepted just when CFuncNoArg is set.
        if (!(*args == ')' || IsCIdentStart(uint8_t(*args)) || (!*args && CommonSettings.CFuncNoArg))) return 0;
        char* end = P;
        while (end > text && (IsBlank(uint8_t(end[-1])) || end[-1] == ')')) end--;
        // end: just behind the name.
        char* cur = end - 1;
        // Up to two operator characters may stand before the parenthesis. For "operator==(" both
        // '=' are passed and the word "operator" is found in front; any other word there is
        // refused below.
        int operators = 0;
        while (operators < 2 && cur >= text && *cur && std::strchr("!%&()*+-/:<=>[]^|~", *cur)) {
            cur--;
            operators++;
        }
        while (cur >= text && IsBlank(uint8_t(*cur))) cur--;
        while (cur >= text && IsCIdentChar(uint8_t(*cur))) cur--;
        const char* k = cur;
        while (k >= text && IsBlank(uint8_t(*k))) k--;
        // One of these characters before the name means an expression and not a head, as the '='
        // in "x = f(a)".
        if (k >= text && *k && std::strchr("%=!#$'.?@`", *k)) return 0;
        if (operators && !StartsWith(cur + 1, "operator")) return 0;
        // A '~' directly before the word belongs to the name, so "virtual ~Foo()" gives "~Foo".
        char* name = cur >= text && *cur == '~' ? cur : cur + 1;
        if (name >= end || !(IsCIdentStart(uint8_t(*name)) || *name == '~')) return 0;
        size_t n = size_t(end - name);
        // These statements look like a head followed by arguments. "else if (a)" is caught as
        // well, since the word before the parenthesis is "if".
        static const char* const Keywords[] = {"for", "while", "if", "switch", "return", "case"};
        for (const char* kw : Keywords)
            if (n == std::strlen(kw) && std::strncmp(name, kw, n) == 0) return 0;
        if (n == 10 && std::strncmp(name, "__declspec", 10) == 0) {
            // The attribute's parentheses go; the head is examined again.
            std::memmove(name, firstParen + 1, std::strlen(firstParen + 1) + 1);
            continue;
        }
        FillNameField(out, name, n);
        const char* q = text + s;
        while (IsCIdentChar(uint8_t(*q)) || *q == ' ') q++;
        // Words followed by a single colon are a label, as in "next: f(x)". A constructor's
        // initialiser list is not affected, because the walk stops at its '(' first.
        if (q[0] == ':' && q[1] != ':') return 0;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The kinds' rules

namespace {

// Holds what must last from one line to the next during a single build; BuildOutline makes a fresh
// one for each call.
struct BuildState {
    int Depth = 0;                // preprocessor nesting
    int UserCount = 0;            // kind 4
    // True when each of the user strings must occur in a line, false when one of them is enough.
    bool UserAll = false;
    char UserStrings[10][64]{};
    char* Buffer = nullptr;       // the scratch buffer: the entry at 0, the name field at 2000
};

}  // namespace

static int StoreWithPrefix(const OutlineScan* scan, int width, const char* text)
{
    // The prefix counts towards the 500 bytes of an entry, so a long line loses a few bytes at its
    // end. The cut is left to StoreOutlineEntry, which keeps double-byte characters whole.
    char entry[OUTLINE_ENTRY_MAX + 40];
    int n = FormatPrefix(entry, scan, width);
    std::snprintf(entry + n, sizeof entry - size_t(n), "%s", text);
    return StoreOutlineEntry(entry);
}

// Builds an entry with number and text in the first 36 columns, then the nesting depth, then one
// glyph for each open level. For assembler just the conditionals are listed, for other languages
// each line starting with '#' and a directive.
static int PreprocessorLine(BuildState& st, const OutlineScan* scan, const char* text, int length)
{
    const char* p = SkipBlanks(text);
    int left = length - int(p - text);
    if (left < 2) return 1;
    const char* keyword = nullptr;
    if (scan->Doc->Language == 2) {
        int a = std::toupper(uint8_t(p[0])), b = std::toupper(uint8_t(p[1]));
        if (!((a == 'I' && b == 'F') || (a == 'E' && b == 'L') || (a == 'E' && b == 'N'))) return 1;
        keyword = MatchAsmConditional(p, a, b, left);
        if (!keyword) return 1;
    } else {
        if (*p != '#') return 1;
        keyword = SkipBlanks(p + 1);
        if (!*keyword) return 1;
    }
    const char* glyph = "│";
    bool counted = false, closing = false;
    // The prefix test also takes ifdef and ifndef. Depth goes up before drawing here and down
    // after drawing at endif, so both ends of a block show the same number: a nested pair prints 2
    // twice, then Depth returns to 1.
    if (StartsWith(keyword, "if")) {
        st.Depth++;
        glyph = "┐";
        counted = true;
    } else if (StartsWith(keyword, "elif") || StartsWith(keyword, "else")) {
        glyph = "┤";
    } else if (StartsWith(keyword, "endif")) {
        glyph = "┘";
        counted = closing = true;
    }
    char entry[OUTLINE_ENTRY_MAX + 200];
    std::memset(entry, ' ', 36);
    char number[24];
    int n = std::snprintf(number, sizeof number, "%5lu:", (unsigned long)OutlineScanNumber(scan));
    char copy[600];
    int copyLength = left > 500 ? 500 : left;
    std::memcpy(copy, p, size_t(copyLength));
    copy[copyLength] = 0;
    MakeControlCharsVisible(copy, copyLength);
    char joined[640];
    std::snprintf(joined, sizeof joined, "%s%s", number, copy);
    int used = CutWhole(joined, int(std::strlen(joined)), 36);
    std::memcpy(entry, joined, size_t(used));
    entry[36] = 0;
    (void)n;
    int at = 36;
    if (counted) {
        at += std::sprintf(entry + 36, "%3u ", unsigned(st.Depth < 0 ? 0 : st.Depth));
        // Dashes on the even columns lead the eye from the text to the number. With 10 bytes used
        // they stand at columns 14, 16 and so on up to 34.
        for (int col = used + 3; col <= 35; col++)
            if (col % 2 == 0) entry[col] = '-';
    } else {
        std::memcpy(entry + 36, "    ", 5);
        at += 4;
    }
    // Beyond 25 levels no more bars are drawn, which bounds the entry's width; the printed number
    // still shows the real depth.
    int levels = st.Depth < 25 ? st.Depth : 25;
    for (int i = 0; i < levels; i++) {
        const char* g = i == levels - 1 ? glyph : "│";
        std::memcpy(entry + at, g, 2);
        at += 2;
    }
    if (st.Depth <= 0 && std::strcmp(glyph, "│") != 0) {
        std::memcpy(entry + at, "??", 2);
        at += 2;
    }
    entry[at] = 0;
    if (closing && --st.Depth < 0) st.Depth = 0;
    return StoreOutlineEntry(entry);
}

// The name form: the name padded to 25 columns, the number, the line.
static int StoreNameEntry(BuildState& st, const OutlineScan* scan, const char* text)
{
    // FunctionLine must have filled the name field for this line first. Only 25 bytes of it are
    // shown, but a longer name can still be read in the line text behind the number.
    char* field = st.Buffer + 2000;
    char number[24];
    std::snprintf(number, sizeof number, "%5lu:", (unsigned long)OutlineScanNumber(scan));
    char entry[OUTLINE_ENTRY_MAX + 120];
    std::memcpy(entry, field, 25);
    std::snprintf(entry + 25, sizeof entry - 25, "%s%s", number, text);
    return StoreOutlineEntry(entry);
}

static bool MacroRoutineName(char* field, const char* text)
{
    const char* p = SkipBlanks(text);
    const char* after = nullptr;
    for (const char* word : {"sub", "proc", "function"})
        if (StartsWithNoCase(p, word)) {
            after = p + std::strlen(word);
            break;
        }
    // The keyword must end here, so "subject" is not taken as "sub". A double-byte character
    // directly behind it also continues the word.
    if (!after || IsIdentChar(uint8_t(*after)) || IsLeadByte(uint8_t(*after))) return false;
    const char* name = SkipBlanks(after);
    const char* q = name;
    for (;;) {
        if (IsLeadByte(uint8_t(*q)) && q[1]) q += 2;
        else if (*q && IsIdentChar(uint8_t(*q))) q++;
        else break;
    }
    // A keyword with no name behind it leaves q at name; the field is then blank and the line is
    // still listed.
    FillNameField(field, name, size_t(q - name));
    return true;
}

static int FunctionLine(BuildState& st, OutlineScan* scan, const char* text, int length)
{
    // A line indented with a tab is taken as part of a body, in each language. Lines indented with
    // blanks go on to the rule of their language.
    if (text[0] == '\t') return 1;
    int language = scan->Doc->Language;
    char* field = st.Buffer + 2000;
    switch (language) {
    case 2: {
        char buffer[600];
        // The extra blank in front leaves the result the same, since IsAsmProcLine accepts a word
        // at the start of the line as well.
        std::snprintf(buffer, sizeof buffer, " %s", text);
        return IsAsmProcLine(buffer) ? StoreWithPrefix(scan, 5, text) : 1;
    }
    case 3:
        return length >= 5 && (StartsWith(text, ".topi") || StartsWith(text, ".popu")) ? StoreWithPrefix(scan, 5, text)
                                                                                       : 1;
    case 6: return text[0] == '[' ? StoreWithPrefix(scan, 5, text) : 1;
    case 4: return MacroRoutineName(field, text) ? StoreNameEntry(st, scan, text) : 1;
    case 9: return FindPascalRoutineName(field, text) ? StoreNameEntry(st, scan, text) : 1;
    case 5:
    case 7:
    case 8: return ThreadOutlineLine(scan, text, length);
    default:
        if (language == 1 && length >= 8 && StartsWith(text, "//*-----")) {
            // A separator comment of this form is listed with a blank name, so it stands out
            // between the functions.
            std::memset(field, ' ', 80);
            return StoreNameEntry(st, scan, text);
        }
        return FindCFunctionName(field, text) ? StoreNameEntry(st, scan, text) : 1;
    }
}

static int TabColumns(const char* text, int tabStop, const char** end)
{
    int columns = 0;
    if (tabStop <= 0) tabStop = 8;
    const char* p = text;
    for (;; p++) {
        if (*p == ' ') columns++;
        else if (*p == '\t') columns = (columns + 1 + tabStop - 1) / tabStop * tabStop;
        else break;
    }
    *end = p;
    return columns;
}

// Kind 5; -1 ends the scan.
static int CaseLine(const OutlineScan* scan, const char* text)
{
    // A closing brace in the first column is taken as the end of the function, so the list covers
    // the function the scan started in.
    if (text[0] == '}') return -1;
    const char* p;
    int columns = TabColumns(text, scan->Doc->TabStop, &p);
    const char* word = nullptr;
    for (const char* w : {"case", "switch", "default"})
        if (StartsWith(p, w)) word = w;
    if (!word) return 1;
    size_t n = std::strlen(word);
    // The word must be followed by something that does not continue it; a line that ends right
    // after the word is left out.
    if (IsCIdentChar(uint8_t(p[n])) || !p[n]) return 1;
    int tab = scan->Doc->TabStop > 0 ? scan->Doc->TabStop : 8;
    // Indentation is redrawn as two blanks a level: 12 columns with a tab stop of 4 make level 3
    // and 6 blanks. The cap of 20 levels keeps deep lines within view and the buffer.
    int level = columns / tab;
    if (level > 20) level = 20;
    char entry[OUTLINE_ENTRY_MAX + 80];
    int at = std::sprintf(entry, "%5lu:", (unsigned long)OutlineScanNumber(scan));
    std::memset(entry + at, ' ', size_t(2 * level));
    std::snprintf(entry + at + 2 * level, sizeof entry - size_t(at + 2 * level), "%s", p);
    return StoreOutlineEntry(entry);
}

static bool StructLine(const OutlineScan* scan, const char* text, int length)
{
    int language = scan->Doc->Language;
    if (language == 2) {
        const char* word = FindTextInRange(text, length, "STRUC") ? "STRUC" : "struc";
        if (!FindTextInRange(text, length, word)) return false;
        // Each occurrence is tried until one stands alone. "STRUCT" fails because its sixth letter
        // continues the word.
        for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word))
            if ((p == text || !IsCIdentChar(uint8_t(p[-1]))) && !IsCIdentChar(uint8_t(p[5]))) return true;
        return false;
    }
    if (language == 4) {
        const char* p = SkipBlanks(text);
        return StartsWithNoCase(p, "type") && !IsIdentChar(uint8_t(p[4])) && !IsLeadByte(uint8_t(p[4]));
    }
    for (const char* word : {"struct", "class", "union"}) {
        const char* p = FindTextInRange(text, length, word);
        if (!p) continue;
        size_t n = std::strlen(word);
        // The first of the three words found decides the line; the others are not tried after a
        // failure here.
        if ((p != text && IsCIdentChar(uint8_t(p[-1]))) || IsCIdentChar(uint8_t(p[n]))) return false;
        const char* q = SkipBlanks(p + n);
        while (IsCIdentChar(uint8_t(*q))) q++;
        q = SkipBlanks(q);
        // What follows the optional name tells a definition from a use: "struct Foo : Base {" and
        // "struct Foo" at the end of a line are taken, while "struct Foo* p;" and "struct Foo;"
        // are not.
        return *q == '{' || !*q || *q == '/' || *q == ':';
    }
    return false;
}

static bool CommentLine(const OutlineScan* scan, const char* text)
{
    const char* p = SkipBlanks(text);
    if (!*p) return false;
    // The test looks at the start of the line, so comments behind code and the inner lines of a
    // block comment are not listed.
    switch (scan->Doc->Language) {
    case 2: return *p == ';';
    case 4: return *p == '\'';
    case 9: return *p == '{' || StartsWith(p, "(*") || StartsWith(p, "//");
    default: return StartsWith(p, "//") || StartsWith(p, "/*");
    }
}

// Kind 8; -1 ends the scan after the entry.
static int ControlLine(const OutlineScan* scan, const char* text)
{
    const char* start = text;
    int columns = 0;
    if (!IsBlank(uint8_t(text[0]))) {
        if (const char* colon = std::strchr(text, ':')) {
            // A label in front is skipped but its width counts. In "next: if (x)" the colon gives
            // 5 columns and the blank makes 6, so the statement is indented as it stands on the
            // screen.
            columns = int(colon - text) + 1;
            start = colon + 1;
        }
    }
    int tab = scan->Doc->TabStop > 0 ? scan->Doc->TabStop : 8;
    const char* p = start;
    for (;; p++) {
        if (*p == ' ') columns++;
        else if (*p == '\t') columns = (columns / tab + 1) * tab;
        else break;
    }
    bool taken = *p == '{' || *p == '}';
    static const char* const Words[] = {"if",       "for",   "while", "return", "case", "switch",
                                        "else", "continue", "break", "do",     "default", "goto"};
    for (const char* w : Words) {
        size_t n = std::strlen(w);
        // The letter after the word must not continue it, or "do" would take "double" and "for"
        // would take "format".
        if (!taken && std::strncmp(p, w, n) == 0 &&
            !(IsAsciiLetter(uint8_t(p[n])) || IsDigit(uint8_t(p[n])) || p[n] == '_'))
            taken = true;
    }
    if (!taken) return 1;
    // Each half tab stop of indentation becomes one blank: 16 columns with a tab stop of 8 give 16
    // / 4 = 4 blanks. A tab stop of 1 would make the half 0, so it is raised to 1 before dividing.
    int half = tab / 2 > 0 ? tab / 2 : 1;
    int blanks = columns / half;
    if (blanks > 40) blanks = 40;
    char entry[OUTLINE_ENTRY_MAX + 80];
    int at = std::sprintf(entry, "%5lu:", (unsigned long)OutlineScanNumber(scan));
    std::memset(entry + at, ' ', size_t(blanks));
    std::snprintf(entry + at + blanks, sizeof entry - size_t(at + blanks), "%s", p);
    if (!StoreOutlineEntry(entry)) return 0;
    return text[0] == '}' ? -1 : 1;
}

static bool UserLine(const BuildState& st, const char* text, int length)
{
    for (int i = 0; i < st.UserCount; i++) {
        // An empty string does not count as found. In the comma form it is passed over; in the '&'
        // form it turns each line down.
        bool found = st.UserStrings[i][0] && FindTextInRange(text, length, st.UserStrings[i]);
        if (st.UserAll && !found) return false;
        if (!st.UserAll && found) return true;
    }
    return st.UserAll && st.UserCount > 0;
}

// The first separator byte at or after p, stepping over double-byte
// characters; null when none.
static char* FindSeparator(char* p, char separator)
{
    for (; *p; p++) {
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            p++;
            continue;
        }
        if (*p == separator) return p;
    }
    return nullptr;
}

static bool SplitUserStrings(BuildState& st)
{
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", CommonSettings.ListUserString);
    if (!copy[0]) return false;
    char* comma = FindSeparator(copy, ',');
    char* amp = FindSeparator(copy, '&');
    // The separator that comes first rules the whole setting: "a,b&c" is split at the comma into
    // "a" and "b&c". Without any separator '&' is chosen, which for a single string gives the same
    // result as ','.
    char separator = !comma || (amp && amp < comma) ? '&' : ',';
    st.UserAll = separator == '&';
    char* p = copy;
    // Ten strings are kept at most; what follows the tenth is dropped.
    while (st.UserCount < 10) {
        char* cut = FindSeparator(p, separator);
        if (cut) *cut = 0;
        std::snprintf(st.UserStrings[st.UserCount++], 64, "%s", p);
        if (!cut) break;
        p = cut + 1;
    }
    return true;
}

// One line by the store's kind: 1 go on, 0 stop early, -1 the list is complete.
static int ApplyKind(BuildState& st, OutlineScan* scan, const char* text, int length, int fullLength)
{
    Document* doc = scan->Doc;
    switch (Outline.Kind) {
    case OUTLINE_PREPROCESSOR: return PreprocessorLine(st, scan, text, length);
    case OUTLINE_FUNCTION: return FunctionLine(st, scan, text, length);
    case OUTLINE_MARK: return (scan->Line->Flags & LINE_MARKED) ? StoreWithPrefix(scan, 5, text) : 1;
    case OUTLINE_INCLUDE_DEFINE: {
        const char* p = SkipBlanks(text);
        if (*p != '#') return 1;
        const char* q = SkipBlanks(p + 1);
        int left = length - int(q - text);
        bool taken = (left > 6 && StartsWith(q, "include")) || (left > 5 && StartsWith(q, "define"));
        // The entry starts at the '#', so the indentation of nested directives is not shown.
        return taken ? StoreWithPrefix(scan, 5, p) : 1;
    }
    // The search runs over the full line, so a match past the 500-byte limit lists the line even
    // though the entry cannot show it.
    case OUTLINE_USER: return UserLine(st, text, fullLength) ? StoreWithPrefix(scan, 5, SkipAllBlanks(text)) : 1;
    case OUTLINE_CASE: return CaseLine(scan, text);
    case OUTLINE_STRUCT: return StructLine(scan, text, length) ? StoreWithPrefix(scan, 5, text) : 1;
    case OUTLINE_COMMENT: return CommentLine(scan, text) ? StoreWithPrefix(scan, 5, text) : 1;
    case OUTLINE_CONTROL: return ControlLine(scan, text);
    case OUTLINE_CAPTION:
        if (GetHeadingKind(doc, text, length) < 0) return 1;
        // Captions get a number field of 6 columns instead of 5. With IgnoreSpCaption set, leading
        // blanks, full-width ones included, are left out of the entry.
        return StoreWithPrefix(scan, 6, doc->IgnoreSpCaption ? SkipAllBlanks(text) : text);
    default: return 0;
    }
}

// Fills the store from the line that holds startRow and returns the number of entries.
// Outline.Kind, PageSwitch and ToToolList are read during the scan and must be set before. The
// previous list is discarded even when the result is empty.
uint16_t BuildOutline(Document* doc, int32_t startRow)
{
    ResetThreadRecognisers();
    if (Outline.Kind == OUTLINE_FUNCTION && doc->Language == 5) RegisterMailSubject();
    char* buffer = TakeScratchBuffer();
    if (!buffer) return 0;
    Outline.Count = 0;
    if (Outline.Entries) {
        Outline.Entries[0] = Outline.Chunks[0];
        *Outline.Entries[0] = 0;
    }
    // -1 means the scan was not cut short; both are set below when Escape or a rule ended it
    // early.
    Outline.StopRow = Outline.StopLine = -1;
    BuildState st;
    st.Buffer = buffer;
    if (Outline.Kind == OUTLINE_USER && !SplitUserStrings(st)) {
        ReleaseScratchBuffer(buffer);
        return 0;
    }
    BlockScan walk;
    OutlineScan scan{doc, &walk, nullptr, RowToLine(doc, startRow), 0, 0};
    // startRow may lie in the middle of a wrapped line. The scan begins at the line itself, so its
    // row is computed again from the line number.
    scan.RowNumber = LineToRow(doc, scan.LineNumber);
    if (scan.RowNumber < 0) scan.RowNumber = 0;
    scan.Line = ScanBegin(doc, scan.LineNumber, &walk);
    bool early = false;
    int poll = 0;
    DWORD shownAt = 0;
    static char text[MAX_LINE_LENGTH + 2];
    while (scan.Line && !(SwapSpaceWarning || SwapErrorPending)) {
        // Keyboard and progress are looked at about once in 200 lines, since doing so for each
        // line would slow the scan.
        if (poll++ > 200) {
            poll = 0;
            if (IsEscapePressed()) {
                early = true;
                break;
            }
            if (!Outline.ToToolList && Outline.Kind != OUTLINE_CASE && Outline.Kind != OUTLINE_CONTROL) {
                // The progress is painted at the pace a person reads it:
                // a repaint of the status bar costs more than the lines
                // scanned between two polls.
                if (ProgressDue(&shownAt)) {
                    int32_t total = doc->RowCount > 0 ? doc->RowCount : 1;
                    // The 64-bit product is needed because RowNumber * 100 no longer fits in 32
                    // bits past row 21,474,836.
                    ShowStatusMessageF("%2u%% 検索中", unsigned(int64_t(scan.RowNumber) * 100 / total));
                    UpdateStatusBar();
                }
            }
            // The status bar's repaint may have pushed the block out.
            if (!(scan.Line = ScanRefresh(&walk))) break;
        }
        int fullLength = LineLength(scan.Line);
        int length = fullLength > OUTLINE_ENTRY_MAX ? OUTLINE_ENTRY_MAX : fullLength;
        // The rules use string functions, which need the NUL set below. The copy also leaves them
        // independent of the block that holds the line.
        std::memcpy(text, LineText(scan.Line), size_t(fullLength));
        int copyLength = Outline.Kind == OUTLINE_USER ? fullLength : length;
        text[copyLength] = 0;
        // An empty line can be listed just for its mark. For function lists in language 8 it also
        // drops a mail subject that is still pending.
        if (length == 0 && Outline.Kind != OUTLINE_MARK) {
            if (Outline.Kind == OUTLINE_FUNCTION && doc->Language == 8) ClearPendingMailSubject();
        } else {
            int r = ApplyKind(st, &scan, text, length, fullLength);
            if (r == 0 || scan.Stopped) {
                early = true;
                break;
            }
            if (r < 0) break;
        }
        if (!scan.Line) break;
        OutlineScanNext(&scan);
    }
    if (early) {
        // On Escape this line has not been looked at yet. When the table filled up, its entry is
        // already the last one in the list.
        Outline.StopRow = scan.RowNumber;
        Outline.StopLine = scan.LineNumber;
    }
    ReleaseScratchBuffer(buffer);
    return Outline.Count;
}
