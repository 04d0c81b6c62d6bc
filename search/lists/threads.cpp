// Thread recognition for the log languages ("NIFTY LOG", "PCVAN LOG",
// "InternetMail"): which lines start a message, the message's number, the
// number it answers and its subject, the entries the outline lists, and the
// reordering into threads.  The ordering indents only entries that carry
// the indent string, bounds every edit by the entry's own length, and walks
// reply chains with its own stack, however deep they go.
#include "search/lists/threads.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "search/services.h"
#include "textstore/errorlog.h"
#include "textstore/winutil.h"

// Turns the lines of a log into outline entries and then sorts these into reply threads.
// ThreadOutlineLine picks the entry builder by language; the builder asks its recogniser whether a
// line starts a message, and the recogniser fills the record at Outline.Count before the text is
// stored there. Subjects are indexes into a shared table, and the recognisers keep their progress
// between lines, so both must be reset before a new scan and lines must come in order. After the
// scan, OrderThreads groups by subject, follows the Parent numbers and cuts each entry's indent to
// its depth.
[[maybe_unused]] static const char Version[] = "@(#)threads.cpp version=1";

// When 0, entries are built without the indent string; HasIndent then fails and the ordering moves
// them without drawing a tree.
int16_t ListTree = 1;

static const char ZENKAKU_SPACE[] = "　";
static const char MAIL_SUBJECT[] = "メール";
inline constexpr int INDENT_LEVELS = 30;
// Two bytes for each full-width blank, 60 in all.
inline constexpr int INDENT_BYTES = 2 * INDENT_LEVELS;
// Holds for line numbers up to 999999. A wider number shifts the indent, HasIndent no longer finds
// it, and the entry stays as it was built.
inline constexpr int PREFIX_BYTES = 7;  // "%6lu:"

// ---------------------------------------------------------------------------
// The subject table

namespace {

// Current is the subject found or added last, which later messages inherit; New tells whether that
// last call registered it.
struct SubjectState {
    int Count = 0;
    int Current = 0;
    int MailIndex = 0;
    bool New = false;
};
SubjectState Subjects;

// Recogniser states.
struct NiftyState {
    bool HeaderSeen = false;
    int32_t HeaderLine = -1;
    // The last short line that started nothing; NiftyEntry takes the sender of a received mail
    // from it.
    char LastPlain[84] = "";
};
// Title, Mail and Article hold how far each kind of header has been matched; at rest all three are
// 0.
struct PcvanState {
    // The line that last advanced the match; the permitted distances are counted from here.
    int32_t HeaderLine = -1;
    int Title = 0, Mail = 0, Article = 0;
    int32_t Number = 0;
    char Pending[300] = "";
    // Line of the sender of a mail being matched, -1 when none. While it is set, Pending must
    // survive for PcvanEntry.
    int32_t SenderLine = -1;
};
struct MailState {
    char Pending[300] = "";
    int32_t SubjectLine = -1;
    bool AfterReplyTo = false;
};
NiftyState Nifty;
PcvanState Pcvan;
MailState Mail;
// Becomes the Number of each mail, by which replies refer to it. The recogniser resets leave it
// running.
int32_t MailCounter = 0;

}  // namespace

// Frees the strings but keeps the table itself; the counters are cleared even when there is no
// table.
void ResetSubjectTable()
{
    if (Outline.Subjects)
        for (int i = 0; i < OUTLINE_SUBJECTS; i++) {
            std::free(Outline.Subjects[i]);
            Outline.Subjects[i] = nullptr;
        }
    Subjects = SubjectState{};
}

int SubjectCount() { return Subjects.Count; }

// Returns the index of an identical text, or registers it, and makes it current. A negative length
// means a terminated string; without a table the result is 0.
int FindOrAddSubject(const char* text, int length)
{
    Subjects.New = false;
    if (!Outline.Subjects) return 0;
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    for (int i = 0; i < Subjects.Count; i++) {
        const char* s = Outline.Subjects[i];
        if (s && std::strlen(s) == n && std::memcmp(s, text, n) == 0) {
            Subjects.Current = i;
            return i;
        }
    }
    // Indexes go into a uint8_t, so real subjects use 0 to 254 and 255 is left to mean unplaced.
    if (Subjects.Count >= 255) {
        // Messages of a subject that found no room are not merged into
        // the previous subject: they stay unplaced and the ordering leaves
        // the list as built.
        Subjects.Current = 255;
        return 255;
    }
    size_t copy = n > 100 ? 100 : n;
    char* s = static_cast<char*>(std::malloc(copy + 1));
    if (!s) return 255;
    std::memcpy(s, text, copy);
    s[copy] = 0;
    Outline.Subjects[Subjects.Count] = s;
    Subjects.New = true;
    Subjects.Current = Subjects.Count;
    return Subjects.Count++;
}

static void ResetPcvan() { Pcvan = PcvanState{}; }

void ResetThreadRecognisers()
{
    Nifty = NiftyState{};
    ResetPcvan();
    Mail = MailState{};
    // Takes slot 0 before any subject from the text does, so that Current 0 is a valid index for
    // messages ahead of the first section.
    if (Outline.Subjects && Subjects.Count == 0) FindOrAddSubject("", 0);
    Subjects.Current = 0;
}

void RegisterMailSubject()
{
    Subjects.MailIndex = FindOrAddSubject(MAIL_SUBJECT, -1);
    // The registration above made the mail subject current; without this, ordinary messages would
    // fall under it.
    Subjects.Current = 0;
}

void ClearPendingMailSubject()
{
    Mail.SubjectLine = -1;
    Mail.Pending[0] = 0;
}

// The record of the entry being built, or null in test mode.
static MessageRecord* Building(int32_t line)
{
    // The slot at Outline.Count belongs to the entry not yet stored. A full table also gives null,
    // so callers must test the result.
    return line >= 0 && Outline.Records && Outline.Count < OUTLINE_TABLE_SIZE ? &Outline.Records[Outline.Count]
                                                                                 : nullptr;
}

static bool IsDigitChar(int c) { return c >= '0' && c <= '9'; }
static bool IsBlankChar(int c) { return c == ' ' || c == '\t'; }
static bool HasPrefix(const char* text, int length, const char* word)
{
    int n = int(std::strlen(word));
    return length >= n && std::strncmp(text, word, size_t(n)) == 0;
}
static bool HasPrefixNoCase(const char* text, int length, const char* word)
{
    int n = int(std::strlen(word));
    if (length < n) return false;
    for (int i = 0; i < n; i++)
        if (std::tolower(uint8_t(text[i])) != std::tolower(uint8_t(word[i]))) return false;
    return true;
}
static long ParseNumber(const char* p)
{
    long n = 0;
    while (IsDigitChar(uint8_t(*p))) n = n * 10 + (*p++ - '0');
    return n;
}

// ---------------------------------------------------------------------------
// "NIFTY LOG"

// After at most five blanks the line begins with "題名：".
static bool IsNiftyMailTitle(const char* text, int length)
{
    int i = 0;
    while (i < 5 && i < length && text[i] == ' ') i++;
    return HasPrefix(text + i, length - i, "題名：");
}

// Matches a number ending in column 3 to 5, '/', a second number within five columns, blanks and a
// letter. In " 123/ 456 ABC12345" the slash is at 4, the second number ends before 9 and the
// letter is at 10; the whole line must exceed 20 bytes.
static bool IsNiftyHeader(const char* text, int length)
{
    if (length <= 20) return false;
    if (!(text[0] == ' ' || IsDigitChar(uint8_t(text[0])))) return false;
    int i = 0;
    while (i < length && text[i] == ' ') i++;
    if (i >= length || !IsDigitChar(uint8_t(text[i]))) return false;
    while (i < length && IsDigitChar(uint8_t(text[i]))) i++;
    if (i < 3 || i > 5 || text[i] != '/') return false;
    int slash = i++;
    while (i < length && i <= slash + 5 && text[i] == ' ') i++;
    // Passing slash + 5 means that the five columns held only blanks.
    if (i > slash + 5 || !IsDigitChar(uint8_t(text[i]))) return false;
    while (i < length && i <= slash + 5 && IsDigitChar(uint8_t(text[i]))) i++;
    if (i < 7 || i >= length || text[i] != ' ') return false;
    int blanks = 0;
    for (i++; i < length && text[i] == ' '; i++) blanks++;
    return blanks <= 8 && i < length && std::isalpha(uint8_t(text[i]));
}

// Returns 1 for a section line or message header, 2 for a mail, 0 otherwise. A negative line is
// test mode: the state starts afresh and neither subjects nor records are touched.
int ParseNiftyLine(const char* text, int length, int32_t line)
{
    if (!text) {
        Nifty = NiftyState{};
        return 0;
    }
    bool test = line < 0;
    if (test) Nifty = NiftyState{};
    if (Nifty.HeaderSeen) {
        // The line after a header is looked at for a reply note only and never starts a message
        // itself.
        Nifty.HeaderSeen = false;
        if (line == Nifty.HeaderLine + 1 && length > 0 && text[0] == '(') {
            const char* mark = FindTextInRange(text, length, "へのコメント");
            if (mark && Outline.Records && Outline.Count > 0) {
                // Walks back over the digits before the mark, which must follow a blank: "(
                // 00123へのコメント" gives parent 123. The header has been stored by now, so its record
                // is at Count - 1.
                const char* d = mark;
                while (d > text && IsDigitChar(uint8_t(d[-1]))) d--;
                if (d < mark && d > text && d[-1] == ' ') Outline.Records[Outline.Count - 1].Parent = int16_t(ParseNumber(d));
            }
        }
        return 0;
    }
    if (length >= 36 && length <= 80 && HasPrefix(text, length, "- ") && IsDigitChar(uint8_t(text[length - 3])) &&
        text[length - 2] == ' ' && text[length - 1] == '-') {
        if (test) return 1;
        // The last ten bytes, where the trailing number stands, are left out, so a section that
        // returns with another number finds the same subject. It also becomes current for the
        // headers that follow.
        int subject = FindOrAddSubject(text, length - 10);
        if (MessageRecord* r = Building(line)) {
            r->Subject = uint8_t(subject);
            // -1 marks a group line: the ordering never looks for replies to it.
            r->Number = -1;
        }
        return 1;
    }
    if (HasPrefix(text, length, "＞") && HasPrefixNoCase(text + 2, length - 2, "GO")) {
        // A jump command ends the section, and later headers go to subject 0 until the next
        // section line.
        Subjects.Current = 0;
        return 0;
    }
    if (!HasPrefix(text, length, "TO:") && !IsNiftyMailTitle(text, length)) {
        if (!IsNiftyHeader(text, length)) return 0;
        Nifty.HeaderSeen = true;
        Nifty.HeaderLine = line;
        if (test) return 1;
        if (MessageRecord* r = Building(line)) {
            const char* p = text;
            while (*p == ' ') p++;
            r->Number = int16_t(ParseNumber(p));
            r->Subject = uint8_t(Subjects.Current);
        }
        return 1;
    }
    if (test) return 2;
    if (MessageRecord* r = Building(line)) {
        r->Number = 0;
        r->Subject = uint8_t(Subjects.MailIndex);
    }
    return 2;
}

// ---------------------------------------------------------------------------
// Entry texts

static const char* IndentString()
{
    static char indent[INDENT_BYTES + 1];
    if (!ListTree) return "";
    for (int i = 0; i < INDENT_LEVELS; i++) std::memcpy(indent + 2 * i, ZENKAKU_SPACE, 2);
    indent[INDENT_BYTES] = 0;
    return indent;
}

// Runs of two blanks and of two full-width spaces become one.
static void ReduceBlankRuns(char* text)
{
    char* out = text;
    for (const char* p = text; *p;) {
        if (p[0] == ' ' && p[1] == ' ') {
            p++;
            continue;
        }
        if (std::strncmp(p, "　　", 4) == 0) {
            p += 2;
            continue;
        }
        // A lead byte is copied together with its second byte, so that byte is never examined as
        // the start of a character.
        if (IsLeadByte(uint8_t(*p)) && p[1]) *out++ = *p++;
        *out++ = *p++;
    }
    *out = 0;
}

static int StoreEntryf(char* entry, size_t size, const char* tail)
{
    size_t used = std::strlen(entry);
    if (tail && used < size) std::snprintf(entry + used, size - used, "%s", tail);
    return StoreOutlineEntry(entry);
}

static char* SkipAfter(char* p, const char* word)
{
    size_t n = std::strlen(word);
    return HasPrefixNoCase(p, int(std::strlen(p)), word) ? p + n : p;
}

// Reads the next line of the scan into buffer; 0 at the end.
static int ReadOn(OutlineScan* scan, char* buffer, int size, int* length)
{
    if (!OutlineScanNext(scan)) return 0;
    int n = LineLength(scan->Line);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, LineText(scan->Line), size_t(n));
    buffer[n] = 0;
    *length = n;
    return 1;
}

static int NiftyEntry(OutlineScan* scan, const char* text, int length)
{
    // The scan counts lines from one, the recognisers from zero.
    int32_t counter = int32_t(OutlineScanNumber(scan)) - 1;
    int r = ParseNiftyLine(text, length, counter);
    char entry[OUTLINE_ENTRY_MAX + 200];
    if (r == 0) {
        if (length < 80) std::snprintf(Nifty.LastPlain, sizeof Nifty.LastPlain, "%s", text);
        return 1;
    }
    if (r == 1) {
        // Section lines get no indent, which leaves their '-' right behind the prefix at index 7,
        // where OrderThreads looks for it.
        std::snprintf(entry, sizeof entry, "%6lu:%s%s", (unsigned long)(counter + 1), text[0] == '-' ? "" : IndentString(),
                      text);
        Nifty.LastPlain[0] = 0;
        return StoreOutlineEntry(entry);
    }
    char people[300] = "";
    if (HasPrefix(text, length, "TO:") && length < 80) {
        // A sent mail: the recipients, then the subject line.
        std::snprintf(people, 120, "TO:%s", SkipAfter(const_cast<char*>(text) + 3, "INET:"));
        unsigned long number = (unsigned long)(counter + 1);
        char next[2100];
        int n = 0;
        bool subject = false;
        // Collects further recipients and passes over the other known headers. The first line of
        // another kind ends the loop and must be the subject, or no entry is stored.
        while (ReadOn(scan, next, sizeof next, &n)) {
            if (HasPrefix(next, n, "TO:")) {
                // Recipients are added only while the list is under 100 bytes; AppendPrintf gets
                // the full 120 as its limit.
                if (std::strlen(people) < 100)
                    AppendPrintf(people, 120, ", %s", SkipAfter(next + 3, "INET:"));
                continue;
            }
            if (HasPrefix(next, n, "CC:") || HasPrefix(next, n, "SDATE:") || HasPrefix(next, n, "FROM:")) continue;
            subject = HasPrefixNoCase(next, n, "SUB:");
            break;
        }
        Nifty.LastPlain[0] = 0;
        if (!subject) return 1;
        std::snprintf(entry, sizeof entry, "%6lu:%sSEND %s", number, IndentString(), next + 4);
    } else {
        const char* title = FindTextInRange(text, length, "題名：");
        if (!title) {
            Nifty.LastPlain[0] = 0;
            return 1;
        }
        // Uses counter without adding one, so the entry points at the line above the title. The 6
        // skips the three two-byte characters of the mark.
        std::snprintf(entry, sizeof entry, "%6lu:%sMAIL %s", (unsigned long)counter, IndentString(), title + 6);
        // Passes the leading number and blanks of the line before the title, leaving the sender.
        const char* p = Nifty.LastPlain;
        while (*p == ' ') p++;
        while (IsDigitChar(uint8_t(*p))) p++;
        while (*p == ' ') p++;
        // For gateway mail the name in the line is not the writer, so up to four lines are read
        // ahead for "From: ". What follows the gateway's id is kept, if short, and put behind that
        // name.
        if (std::strncmp(p, "INET GATE", 9) == 0) {
            p += 9;
            while (*p == ' ') p++;
            while (std::isalnum(uint8_t(*p))) p++;
            while (*p == ' ') p++;
            char kept[40] = "";
            if (std::strlen(p) < 30) std::snprintf(kept, sizeof kept, "%s", p);
            char next[2100];
            int n = 0;
            for (int i = 0; i < 4 && ReadOn(scan, next, sizeof next, &n); i++)
                if (n > 6 && HasPrefix(next, n, "From: ")) {
                    if (n > 80) next[80] = 0;
                    std::snprintf(people, sizeof people, "%s %s", next + 6, kept);
                    break;
                }
        } else {
            std::snprintf(people, sizeof people, "%s", p);
        }
    }
    ReduceBlankRuns(people);
    Nifty.LastPlain[0] = 0;
    AppendPrintf(entry, sizeof entry, "●%s", people);
    return StoreOutlineEntry(entry);
}

// ---------------------------------------------------------------------------
// "PCVAN LOG"

// The title's reply marker: "RE" or "AP", then an optional blank, '>',
// blank, ':', blank and '#', then the number answered; -1 when none.
static int32_t PcvanReplyNumber(const char* title)
{
    for (const char* p = title; *p; p++) {
        // Skipping the second byte of a character keeps it from being taken for a letter of the
        // marker.
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            p++;
            continue;
        }
        int a = std::toupper(uint8_t(p[0])), b = std::toupper(uint8_t(p[1]));
        if (!((a == 'R' && b == 'E') || (a == 'A' && b == 'P'))) continue;
        const char* q = p + 2;
        for (char c : {' ', '>', ' ', ':', ' ', '#'})
            if (*q == c) q++;
        if (IsDigitChar(uint8_t(*q))) return int32_t(ParseNumber(q));
        p++;
    }
    return -1;
}

// Matches a header spread over several lines and returns on its last one: 1 for a board message, 2
// for a mail, 3 for a news article. Test mode has no earlier lines, so there the opening '#' line
// alone gives 1 or 2.
int ParsePcvanLine(const char* text, int length, int32_t line)
{
    if (!text) {
        ResetPcvan();
        return 0;
    }
    bool test = line < 0;
    if (test) ResetPcvan();
    MessageRecord* record = Building(line);
    PcvanState& s = Pcvan;
    if (s.Article) {
        // The subject must come within 14 lines of the "Article" line.
        if (line >= s.HeaderLine + 15) {
            ResetPcvan();
            return 0;
        }
        if (length > 8 && HasPrefix(text, length, "Subject:")) {
            s.Article = 0;
            int subject = FindOrAddSubject(s.Pending, -1);
            if (record) {
                record->Number = int16_t(s.Number);
                record->Subject = uint8_t(subject);
            }
            return 3;
        }
        return 0;
    }
    if (s.Mail == 1) {
        // The line between the mail header and the sender may hold anything.
        if (line == s.HeaderLine + 1) return 0;
        if (line == s.HeaderLine + 2 && length >= 9 && length <= 79 && HasPrefix(text, length, "発信者：")) {
            s.Mail = 2;
            s.HeaderLine = line;
            char joined[300];
            // Joined in a second buffer because Pending is both source and target. The sender goes
            // in front, without the eight bytes of its label.
            std::snprintf(joined, sizeof joined, "%s %s", text + 8, s.Pending);
            std::snprintf(s.Pending, sizeof s.Pending, "%s", joined);
            s.SenderLine = line;
            return 0;
        }
        ResetPcvan();
        return 0;
    }
    if (s.Mail == 2) {
        if (line == s.HeaderLine + 1 && length >= 8 && length <= 79 && HasPrefix(text, length, "受信者：")) {
            s.Mail = 3;
            s.HeaderLine = line;
            return 0;
        }
        ResetPcvan();
        return 0;
    }
    if (s.Mail == 3) {
        if (line > s.HeaderLine + 100) {
            ResetPcvan();
            return 0;
        }
        if (length >= 9 && length <= 79 && HasPrefix(text, length, "文書名：")) {
            // Only the stage is cleared: PcvanEntry still needs Pending and SenderLine to build
            // the entry.
            s.Mail = 0;
            int subject = FindOrAddSubject("MAIL", -1);
            if (record) {
                record->Number = 0;
                record->Subject = uint8_t(subject);
            }
            return 2;
        }
        return 0;
    }
    if (s.Title == 1) {
        if (line == s.HeaderLine + 1 && length > 10 && HasPrefix(text, length, "★タイトル")) {
            s.Title = 2;
            s.HeaderLine = line;
            return 0;
        }
        ResetPcvan();
        return 0;
    }
    if (s.Title == 2) {
        // The title itself must stand directly below the title mark.
        if (line != s.HeaderLine + 1) {
            ResetPcvan();
            return 0;
        }
        s.Title = 0;
        char title[104];
        std::snprintf(title, sizeof title, "%.*s", length > 100 ? 100 : length, text);
        if (record) {
            record->Number = int16_t(s.Number);
            // Current was set by the '#' line two lines earlier, which registered the board's
            // subject.
            record->Subject = uint8_t(Subjects.Current);
            int32_t parent = PcvanReplyNumber(title);
            if (parent >= 0) record->Parent = int16_t(parent);
        }
        return 1;
    }
    if (s.HeaderLine >= 0 && line > s.HeaderLine + 10) {
        ResetPcvan();
        return 0;
    }
    if (length > 10 && text[0] == '#') {
        char copy[104];
        std::snprintf(copy, sizeof copy, "%.*s", length > 100 ? 100 : length, text);
        // The comment mark and the trailing blanks are removed so that comments and originals end
        // up under one subject.
        if (char* comment = std::strstr(copy, "*** ｺﾒﾝﾄ ***")) *comment = 0;
        for (size_t n = std::strlen(copy); n > 0 && copy[n - 1] == ' ';) copy[--n] = 0;
        const char* p = copy + 1;
        // Six digits or more open a mail header, one to five followed by '/' and a digit a board
        // message. "#123/456 Title" gives Number 123 and subject "Title".
        int digits = 0;
        while (IsDigitChar(uint8_t(p[digits])) && digits < 6) digits++;
        if (digits == 0) return 0;
        if (digits == 6) {
            if (test) return 2;
            s.Mail = 1;
            s.HeaderLine = line;
            const char* rest = p + digits;
            while (IsDigitChar(uint8_t(*rest))) rest++;
            while (*rest == ' ') rest++;
            std::snprintf(s.Pending, sizeof s.Pending, "%s", rest);
            return 0;
        }
        const char* q = p + digits;
        if (*q != '/' || !IsDigitChar(uint8_t(q[1]))) return 0;
        if (test) return 1;
        q++;
        for (int i = 0; i < 5 && IsDigitChar(uint8_t(*q)); i++) q++;
        for (;;) {
            if (*q == ' ') q++;
            else if (std::strncmp(q, ZENKAKU_SPACE, 2) == 0) q += 2;
            else break;
        }
        FindOrAddSubject(q, -1);
        s.Number = int32_t(ParseNumber(p));
        s.Title = 1;
        s.HeaderLine = line;
        return 0;
    }
    if (length > 20 && HasPrefix(text, length, "Article ")) {
        // Only its later "Subject:" line completes an article, so a single test line is not
        // enough.
        if (test) return 0;
        const char* p = text + 8;
        while (IsDigitChar(uint8_t(*p))) p++;
        while (*p == ' ') p++;
        if (*p != '(' || !IsDigitChar(uint8_t(p[1]))) return 0;
        // "Article 12 (34 of 56) in some.group:" gives number 34 and, with the colon removed, the
        // pending subject "some.group".
        int32_t number = int32_t(ParseNumber(p + 1));
        const char* in = FindTextInRange(p, length - int(p - text), " in ");
        if (!in) return 0;
        s.Number = number;
        std::snprintf(s.Pending, sizeof s.Pending, "%.*s", length - int(in + 4 - text), in + 4);
        size_t n = std::strlen(s.Pending);
        if (n && s.Pending[n - 1] == ':') s.Pending[n - 1] = 0;
        s.Article = 1;
        s.HeaderLine = line;
        return 0;
    }
    // Text gathered for a mail is dropped only when no sender line is waiting to be used.
    if (s.SenderLine < 0) {
        s.Pending[0] = 0;
        s.HeaderLine = -1;
    }
    s.Title = s.Mail = s.Article = 0;
    return 0;
}

// A group line for a subject registered just now, stored before the
// message; the message's record moves behind it.
static int StoreGroupLineFirst()
{
    // Two slots are needed, one for the group line and one for the message behind it.
    if (!Subjects.New || !Outline.Records || Outline.Count + 1 >= OUTLINE_TABLE_SIZE) return 1;
    Subjects.New = false;
    MessageRecord message = Outline.Records[Outline.Count];
    MessageRecord& group = Outline.Records[Outline.Count];
    group.Number = -1;
    group.Parent = -1;
    // The id stays with the saved message record; two records holding the same pointer would both
    // claim it.
    group.MessageId = nullptr;
    group.Subject = uint8_t(Subjects.Current);
    char line[140];
    // Six blanks and the colon fill the prefix, so a group line has no line number and its '-'
    // stands at index 7.
    std::snprintf(line, sizeof line, "      :- %s -", Outline.Subjects[Subjects.Current] ? Outline.Subjects[Subjects.Current] : "");
    if (!StoreOutlineEntry(line)) return 0;
    // Relies on the store having advanced Outline.Count, so this is the slot after the group line.
    Outline.Records[Outline.Count] = message;
    return 1;
}

static int PcvanEntry(OutlineScan* scan, const char* text, int length)
{
    int32_t counter = int32_t(OutlineScanNumber(scan)) - 1;
    int r = ParsePcvanLine(text, length, counter);
    if (r == 0) return 1;
    // Has to come before the entry is built, because it can move the message's record, whose
    // number is read below.
    if (!StoreGroupLineFirst()) return 0;
    char entry[OUTLINE_ENTRY_MAX + 200];
    if (r == 2) {
        char tail[OUTLINE_ENTRY_MAX];
        std::snprintf(tail, sizeof tail, "%s●%s", text + 8, Pcvan.Pending);
        ReduceBlankRuns(tail);
        std::snprintf(entry, sizeof entry, "%6lu:%s%s", (unsigned long)(Pcvan.SenderLine + 1), IndentString(), tail);
        Pcvan.SenderLine = -1;
        return StoreOutlineEntry(entry);
    }
    unsigned long number = (unsigned long)(counter + 1 - (r == 1 ? 2 : 3));
    if (text[0] == '-') {
        std::snprintf(entry, sizeof entry, "%6lu:", number);
        return StoreEntryf(entry, sizeof entry, text);
    }
    // The number is stored signed but printed unsigned: 40000 is kept as -25536 and appears as
    // 40000 again.
    std::snprintf(entry, sizeof entry, "%6lu:%s#%u:", number, IndentString(),
                  unsigned(Outline.Records ? uint16_t(Outline.Records[Outline.Count].Number) : 0));
    return StoreEntryf(entry, sizeof entry, r == 3 && length > 9 ? text + 9 : text);
}

// ---------------------------------------------------------------------------
// "InternetMail"

// The part of a header value after its last '<' and before '@'.
static bool ReferenceId(const char* value, char* out, int size)
{
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s", value);
    char* open = std::strrchr(copy, '<');
    if (!open) return false;
    char* at = std::strchr(open + 1, '@');
    if (!at) return false;
    *at = 0;
    std::snprintf(out, size_t(size), "%s", open + 1);
    return true;
}

// Returns 2 for a header line it could use. In test mode only "Subject:" counts. Sender and date
// gather in Mail.Pending, while number, id and parent go into the record being built.
int ParseMailHeaderLine(const char* text, int length, int32_t line, int continuation)
{
    if (!text) {
        Mail = MailState{};
        return 0;
    }
    bool test = line < 0;
    if (test) Mail = MailState{};
    MessageRecord* record = Building(line);
    const char* value = nullptr;
    if (!continuation) {
        if (length > 7 && HasPrefixNoCase(text, length, "Subject:")) {
            // The number is given at the subject line, so a block without one uses up no number.
            if (!test && record) record->Number = int16_t(MailCounter++);
            return 2;
        }
        if (test) return 0;
        if (length > 4 && HasPrefixNoCase(text, length, "From:")) {
            char copy[104];
            std::snprintf(copy, sizeof copy, "%.*s", length > 100 ? 100 : length, text);
            if (char* lt = std::strchr(copy, '<')) *lt = 0;
            const char* p = copy + 5;
            while (IsBlankChar(uint8_t(*p))) p++;
            char joined[420];
            size_t n = std::strlen(p);
            // The sender is put before what is already pending and the date is appended, so the
            // result reads name, then date, whichever header comes first.
            std::snprintf(joined, sizeof joined, "%s%s%s", p, n && p[n - 1] == ' ' ? "" : " ", Mail.Pending);
            std::snprintf(Mail.Pending, sizeof Mail.Pending, "%s", joined);
            return 2;
        }
        if (length > 4 && HasPrefixNoCase(text, length, "Date:")) {
            const char* p = text + 5;
            while (IsBlankChar(uint8_t(*p))) p++;
            AppendPrintf(Mail.Pending, sizeof Mail.Pending, "%.*s", length - int(p - text), p);
            return 2;
        }
        if (length > 12 && HasPrefixNoCase(text, length, "Message-Id:")) {
            char copy[128];
            const char* p = text + 11;
            while (IsBlankChar(uint8_t(*p))) p++;
            // Leaves the part between '<' and '@', the same cut ReferenceId makes, so the two can
            // be compared directly.
            if (*p == '<') p++;
            int n = length - int(p - text);
            std::snprintf(copy, sizeof copy, "%.*s", n > 127 ? 127 : n, p);
            char* at = std::strchr(copy, '@');
            if (!at) return 0;
            *at = 0;
            if (record) {
                // A second id in the same header block replaces the first, which would otherwise
                // leak.
                std::free(record->MessageId);
                record->MessageId = strdup(copy);
            }
            return 2;
        }
        if (length > 13 && HasPrefixNoCase(text, length, "In-Reply-To:")) value = text + 12;
        else if (length > 12 && HasPrefixNoCase(text, length, "References:")) value = text + 11;
        else return 0;
    } else {
        // A continuation line has no header name, so all of it is searched for an id.
        value = text;
    }
    char id[128];
    char copy[128];
    int n = length - int(value - text);
    std::snprintf(copy, sizeof copy, "%.*s", n > 127 ? 127 : n, value);
    if (!ReferenceId(copy, id, sizeof id)) return 0;
    // The first reference that matches a stored mail wins; later headers do not replace it.
    if (record && record->Parent == -1) {
        int mail = -1;
        for (int i = 0; i < Subjects.Count; i++)
            if (Outline.Subjects[i] && std::strcmp(Outline.Subjects[i], "MAIL") == 0) mail = i;
        // Only mails already stored are searched, so a reply that precedes its original in the log
        // keeps Parent -1.
        for (int i = 0; mail >= 0 && i < Outline.Count; i++) {
            const MessageRecord& earlier = Outline.Records[i];
            if (earlier.Subject == mail && earlier.MessageId && std::strcmp(earlier.MessageId, id) == 0) {
                record->Parent = earlier.Number;
                break;
            }
        }
    }
    return 2;
}

static int MailEntry(OutlineScan* scan, const char* text, int length)
{
    int32_t counter = int32_t(OutlineScanNumber(scan)) - 1;
    MessageRecord* record = Building(counter);
    if (!record) return 0;
    // The slot may still hold an id from a block that ended without an entry, so it is released
    // before the record is overwritten.
    std::free(record->MessageId);
    *record = MessageRecord{-1, -1, 0xFF, 0xFF, nullptr};
    if (ParseMailHeaderLine(text, length, counter, 0) != 2) return 1;
    // A header block: up to 30 lines, to an empty line or the end.
    char entry[OUTLINE_ENTRY_MAX + 200] = "";
    char tail[OUTLINE_ENTRY_MAX + 100] = "";
    uint32_t number = 0;
    bool subject = false, newGroup = false, ended = false;
    char line[2100];
    int n = length;
    std::snprintf(line, sizeof line, "%s", text);
    bool afterReply = false;
    // The first line was parsed by the test above; parsing it again would count a subject twice or
    // repeat a date.
    for (int i = 0;; i++) {
        // Only folded lines below "In-Reply-To:" are treated as continuations, and afterReply
        // stays set through several of them.
        bool continuation = afterReply && (line[0] == ' ' || line[0] == '\t');
        if (i > 0) ParseMailHeaderLine(line, n, int32_t(OutlineScanNumber(scan)) - 1, continuation);
        if (!continuation) afterReply = HasPrefixNoCase(line, n, "In-Reply-To:");
        if (!subject && n > 7 && HasPrefixNoCase(line, n, "Subject:")) {
            subject = true;
            record->Subject = uint8_t(FindOrAddSubject("MAIL", -1));
            // Kept aside and restored just before the group line is stored, so the decision made
            // at the subject line holds.
            newGroup = Subjects.New;
            number = OutlineScanNumber(scan);
            std::snprintf(tail, sizeof tail, "%s", line + 8);
        }
        // Counts the first line too, so at most 30 lines are taken.
        if (i + 1 >= 30) break;
        if (!ReadOn(scan, line, sizeof line, &n)) {
            ended = true;
            break;
        }
        if (n == 0) break;
    }
    if (!subject) {
        // Cleared so that the sender and date of this block do not end up in the next mail.
        Mail.Pending[0] = 0;
        return 1;
    }
    if (!ended) {
        AppendPrintf(tail, sizeof tail, "●%s", Mail.Pending);
        ReduceBlankRuns(tail);
    }
    std::snprintf(entry, sizeof entry, "%6lu:%s%s", (unsigned long)number, IndentString(), tail);
    Mail.Pending[0] = 0;
    Subjects.New = newGroup;
    // A new group line moves the message to the next slot, so record must not be used after this
    // call.
    if (!StoreGroupLineFirst()) return 0;
    return StoreOutlineEntry(entry);
}

// Builders return 0 when an entry cannot be stored or, for mail, when no record is free; an
// ordinary line that yields no entry gives 1.
int ThreadOutlineLine(OutlineScan* scan, const char* text, int length)
{
    switch (scan->Doc->Language) {
    case 5: return NiftyEntry(scan, text, length);
    case 7: return PcvanEntry(scan, text, length);
    default: return MailEntry(scan, text, length);
    }
}

// ---------------------------------------------------------------------------
// Thread ordering

// Drops the '/' and the five columns after it from a header, and one of
// two blanks after an eight-character id.
static void CompactNiftyHeader(char* text)
{
    if (!(text[0] == ' ' || IsDigitChar(uint8_t(text[0])))) return;
    int i = 1;
    while (i < 6 && (text[i] == ' ' || IsDigitChar(uint8_t(text[i])))) i++;
    if (text[i] != '/') return;
    for (int k = 1; k <= 5; k++)
        if (!(text[i + k] == ' ' || IsDigitChar(uint8_t(text[i + k])))) return;
    if (!IsDigitChar(uint8_t(text[i + 5]))) return;
    std::memmove(text + i, text + i + 6, std::strlen(text + i + 6) + 1);
    char* blank = std::strchr(text + i, ' ');
    if (!blank) return;
    int k = 0;
    while (k < 8 && std::isalnum(uint8_t(blank[1 + k]))) k++;
    if (k == 8 && !std::isalnum(uint8_t(blank[9])) && blank[9] == ' ' && blank[10] == ' ')
        std::memmove(blank + 9, blank + 10, std::strlen(blank + 10) + 1);
}

// True when the entry carries the indent string behind its number.
static bool HasIndent(const char* entry, size_t length)
{
    if (length < size_t(PREFIX_BYTES + INDENT_BYTES)) return false;
    for (int i = 0; i < INDENT_LEVELS; i++)
        if (std::memcmp(entry + PREFIX_BYTES + 2 * i, ZENKAKU_SPACE, 2) != 0) return false;
    return true;
}

namespace {

// The four arrays belong to OrderThreads; Placed counts the filled slots of Out and OutRec.
struct Ordering {
    char** In;
    MessageRecord* Rec;
    char** Out;
    MessageRecord* OutRec;
    int Placed = 0;
};

}  // namespace

// Keeps two bytes of indent per level and moves the line number up against them. At depth 2 the
// shift is 60 - 4 = 56, which leaves four bytes of indent, with the branch mark at column 9.
// Entries deeper than 30 levels keep their text unchanged.
static void PlaceOne(Ordering& o, int i, int depth)
{
    char* text = o.In[i];
    MessageRecord& r = o.Rec[i];
    if (r.Number != -1 && depth <= INDENT_LEVELS && HasIndent(text, std::strlen(text))) {
        // Done before the shift, while the header still begins at its fixed offset.
        CompactNiftyHeader(text + PREFIX_BYTES + INDENT_BYTES);
        int shift = INDENT_BYTES - 2 * depth;
        std::memmove(text + shift, text, PREFIX_BYTES);
        // The entry now begins inside its own storage, so this pointer is no longer the start of
        // what was stored.
        text += shift;
        if (depth >= 1) {
            int column = PREFIX_BYTES + 2 * (depth - 1);
            // Each reply is first drawn as the last one. The walk upwards then turns the previous
            // sibling's corner into a branch and fills blank cells between with a bar, stopping at
            // the parent's text or at a shorter row.
            std::memcpy(text + column, "┗", 2);
            for (int k = o.Placed - 1; k >= 0; k--) {
                char* above = o.Out[k];
                if (std::strlen(above) < size_t(column + 2)) break;
                if (std::memcmp(above + column, "┗", 2) == 0) {
                    std::memcpy(above + column, "┣", 2);
                    break;
                }
                if (std::memcmp(above + column, ZENKAKU_SPACE, 2) != 0) break;
                std::memcpy(above + column, "┃", 2);
            }
        }
    }
    o.Out[o.Placed] = text;
    o.OutRec[o.Placed] = r;
    o.Placed++;
}

// Rearranges copies of the pointers and records and writes them back at the end, so a failure
// before placement leaves the list as it was built.
static void OrderThreads(bool nifty)
{
    int n = Outline.Count;
    if (!Outline.Entries || !Outline.Records || n == 0) return;
    char** grouped = static_cast<char**>(std::calloc(OUTLINE_TABLE_SIZE, sizeof(char*)));
    MessageRecord* groupedRec = static_cast<MessageRecord*>(std::calloc(OUTLINE_TABLE_SIZE, sizeof(MessageRecord)));
    char** out = static_cast<char**>(std::calloc(OUTLINE_TABLE_SIZE, sizeof(char*)));
    MessageRecord* outRec = static_cast<MessageRecord*>(std::calloc(OUTLINE_TABLE_SIZE, sizeof(MessageRecord)));
    auto release = [&] {
        std::free(grouped);
        std::free(groupedRec);
        std::free(out);
        std::free(outRec);
    };
    if (!grouped || !groupedRec || !out || !outRec) {
        LOG_ERROR0();
        release();
        return;
    }
    int m = 0;
    for (int s = 0; s < Subjects.Count; s++) {
        bool first = true;
        for (int i = 0; i < n; i++) {
            if (Outline.Records[i].Subject != s) continue;
            // A section that occurs again in the log keeps only its first heading, since all its
            // messages are gathered below that one.
            if (nifty && !first && Outline.Entries[i][7] == '-') continue;
            grouped[m] = Outline.Entries[i];
            groupedRec[m] = Outline.Records[i];
            groupedRec[m].FirstOfSubject = first ? 1 : 0;
            first = false;
            m++;
        }
    }
    // Checked before PlaceOne edits any text, because those edits cannot be undone.
    int unplaced = 0;
    for (int i = 0; i < n; i++)
        if (Outline.Records[i].Subject >= Subjects.Count) unplaced++;
    if (unplaced) {
        LOG_ERROR0();
        release();
        return;
    }
    if (!nifty) {
        for (int start = 0; start < m;) {
            int end = start + 1;
            while (end < m && !groupedRec[end].FirstOfSubject) end++;
            // Selection sort within one subject: the group line first, then rising numbers.
            // Replies are looked for only further down, so an original has to stand above them.
            for (int k = start; k < end; k++) {
                int best = -1;
                // Group lines need a search of their own, since -1 compared as unsigned is 65535
                // and would sort last.
                for (int j = k; j < end; j++)
                    if (groupedRec[j].Number == -1) {
                        best = j;
                        break;
                    }
                if (best < 0) {
                    best = k;
                    for (int j = k + 1; j < end; j++)
                        if (uint16_t(groupedRec[j].Number) < uint16_t(groupedRec[best].Number)) best = j;
                }
                std::swap(grouped[k], grouped[best]);
                std::swap(groupedRec[k], groupedRec[best]);
            }
            // The swaps carried the flags along with the records, so the group's border is marked
            // anew.
            groupedRec[start].FirstOfSubject = 1;
            for (int k = start + 1; k < end; k++) groupedRec[k].FirstOfSubject = 0;
            start = end;
        }
    }
    Ordering o{grouped, groupedRec, out, outRec};
    // One open message: the number its replies name, the place to resume the search and the end of
    // its subject.
    struct Frame {
        int16_t Number;
        int Next, End;
    };
    // Each entry is placed once, so one frame per table slot is enough. Being static, the stack
    // allows one ordering at a time.
    static Frame stack[OUTLINE_TABLE_SIZE];
    auto groupEnd = [&](int i) {
        int e = i + 1;
        while (e < m && !groupedRec[e].FirstOfSubject) e++;
        return e;
    };
    for (int i = 0; i < m; i++) {
        if (groupedRec[i].Number == THREAD_PLACED) continue;
        int depth = 0;
        // Read before the mark below replaces it; PlaceOne likewise copies the record while its
        // number is still the real one.
        int16_t number = groupedRec[i].Number;
        PlaceOne(o, i, depth);
        groupedRec[i].Number = THREAD_PLACED;
        // Messages without a parent carry -1 too, so a search from a group line would take them
        // for its replies.
        if (number == -1) continue;
        int top = 0;
        stack[top++] = Frame{number, i + 1, groupEnd(i)};
        depth = 1;
        // Messages 1, 2 answering 1, 3 answering 2, and 4 answering 1 come out at depths 0, 1, 2
        // and 1. Each frame resumes behind its last reply once that reply's own replies are
        // exhausted.
        while (top > 0) {
            Frame& f = stack[top - 1];
            int j = f.Next;
            while (j < f.End && (groupedRec[j].Number == THREAD_PLACED || groupedRec[j].Parent != f.Number)) j++;
            if (j >= f.End) {
                top--;
                depth--;
                continue;
            }
            f.Next = j + 1;
            int16_t childNumber = groupedRec[j].Number;
            PlaceOne(o, j, depth);
            groupedRec[j].Number = THREAD_PLACED;
            // depth rises only with a pushed frame and falls with each pop, so the two stay in
            // step.
            if (childNumber != -1 && top < OUTLINE_TABLE_SIZE) {
                stack[top++] = Frame{childNumber, j + 1, f.End};
                depth++;
            }
        }
    }
    for (int k = 0; k < o.Placed; k++) {
        Outline.Entries[k] = out[k];
        Outline.Records[k] = outRec[k];
    }
    // Dropped headings leave slots over; clearing them keeps no second copy of a MessageId pointer
    // behind the list.
    for (int k = o.Placed; k < OUTLINE_TABLE_SIZE; k++) Outline.Records[k] = MessageRecord{-1, -1, 0xFF, 0xFF, nullptr};
    // The element after the last entry moves down with the new end of the list.
    Outline.Entries[o.Placed] = Outline.Entries[n];
    Outline.Count = uint16_t(o.Placed);
    release();
}

// Keeps the log's order within a subject and drops repeated headings.
void OrderNiftyThreads() { OrderThreads(true); }
// Sorts each subject by message number before the replies are attached.
void OrderMailThreads() { OrderThreads(false); }
