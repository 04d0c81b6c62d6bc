// The search engine: one search in a document, forward from the cursor
// with up to ten patterns at once or backward with one, over logical
// lines; the cursor goes to the match and the match is shown.
#pragma once

#include <cstdint>

#include "search/blockscan.h"
#include "search/matcher.h"
#include "search/searchset.h"
#include "textstore/document.h"
#include "textstore/rows.h"

enum SearchResult : int16_t {
    SEARCH_FOUND = 0,
    SEARCH_NOT_FOUND = 1,
    SEARCH_ERROR = 2,
    SEARCH_CANCELLED = 3,
    SEARCH_MARK_STOP = 4,
};

// Lines between two Esc polls and progress messages (a counter that is
// tested before it is incremented and triggers above this).
inline constexpr int SEARCH_POLL_COUNT = 200;

// The patterns of a forward search compiled once (the multi set, or the
// last find string into slot 0), with what the whole-word test asks of
// their ends and the byte strings one of which every line holding a match
// holds (none: every line is looked at).
struct WordEnds {
    bool First = false;
    bool Last = false;
};
struct ForwardSearch {
    int Slots = 0;
    WordEnds Words[PATTERN_SLOTS];
    // Plain: one pattern whose matches are exactly its bytes on character
    // boundaries (no wildcard, folding or table), found by byte search.
    bool Plain = false;
    char Bytes[PATTERN_CAPACITY * 2];
    int ByteCount = 0;
    ScanNeedles Needles;
    // Fuzzy mode: for a few pattern characters, the bytes of text that
    // fold to what they match; a line with a match holds one of each set
    // (the first set is also the scan's needles).
    static constexpr int FORM_SETS = 4;
    int FormSets = 0;
    ScanNeedles Forms[FORM_SETS];
    char FormBytes[FORM_SETS][SCAN_NEEDLES][2];
    SearchUnit FormsOf[PATTERN_CAPACITY] = {};  // the pattern the sets were made for
    // The sets holding each one-byte form and each two-byte form.
    uint8_t FormSingle[256];
    uint8_t FormPair[65536];
    // Fuzzy mode: two pattern characters next to each other, the first of
    // which every match takes by itself (no rule joins it to a neighbour),
    // so that a line with a match holds a form of the first followed at
    // once by a form of the second; when there are such, they are the
    // scan's needles instead of the first set.  The byte pairs that begin
    // one (a two-byte form of the first; a one-byte form of it and a first
    // byte of the second's), the forms of the second, the bytes of each
    // kind (PAIR_*, each repeated to fill its room) and the byte search made
    // for that many.
    enum { PAIR_LEAD, PAIR_TRAIL, PAIR_ONE, PAIR_NEXT_LEAD, PAIR_NEXT_TRAIL, PAIR_NEXT_ONE, PAIR_KINDS };
    static constexpr int PAIR_BYTES = 8;
    bool Pairs = false;
    uint64_t PairOfTwo[65536 / 64];
    uint64_t PairOfOne[65536 / 64];
    uint64_t SecondTwo[65536 / 64];
    uint8_t SecondOne[256];
    uint8_t PairBytes[PAIR_KINDS][PAIR_BYTES];
    const char* (*PairFind)(const void* context, const char* text, size_t length, int* found) = nullptr;
    // How many bytes before its pair a match may begin at most (six for each
    // pattern character before it); -1 when a star stands before it.
    int PairReach = -1;
    // Fuzzy mode, one pattern with an ordinary first character: the bytes
    // of every text character that may begin a match (second byte unused
    // for a one-byte form), so that only the places holding one are
    // converted and matched; none: the whole line is.
    int HeadForms = 0;
    uint8_t HeadFirst[SCAN_NEEDLES], HeadSecond[SCAN_NEEDLES], HeadLength[SCAN_NEEDLES];
    // The same sixteen times over, for the scan (all ones in HeadAnyNext
    // for a one-byte form: whatever follows it).
    alignas(16) uint8_t HeadFirst16[SCAN_NEEDLES][16];
    alignas(16) uint8_t HeadSecond16[SCAN_NEEDLES][16];
    alignas(16) uint8_t HeadAnyNext16[SCAN_NEEDLES][16];
    // Characters a match from a place can look at, twice as many bytes
    // converted (0: to the line's end, for a pattern with a star or an end
    // anchor).
    int HeadWindow = 0;
    uint8_t CharBytes[256];  // 2 for the first byte of a two-byte character
};
// 0 when the find string does not compile or no pattern is active.
int PrepareForwardSearch(Document* doc, ForwardSearch* search);

// Where a forward search ended: the match (or the marked line it stopped
// at, offset 0).
struct SearchHit {
    int32_t Line = -1;
    int Offset = 0;
    int Length = 0;
    int Slot = 0;
};
// The forward search itself, from a byte offset of the scan's line
// (exempt: that line does not stop at a mark), over the block records: it
// neither moves the cursor nor paints; the progress and Esc poll run as in
// any search.  The scan is left at the line of the hit, so that a walk
// over every match goes on from there (the document unchanged meanwhile).
// SEARCH_MARK_STOP gives the marked line in the hit.
SearchResult FindForward(Document* doc, const ForwardSearch& search, BlockScan* scan, int offset, bool exempt,
                         SearchHit* hit);

// Where a forward search starts: a line and a byte offset in it, and
// whether that line is exempt from the marked-line stop.
struct SearchStart {
    int32_t Line = 0;
    int Offset = 0;
    bool Exempt = false;
};
// The patterns prepared and the start of a forward search from the cursor
// (the start offset as for SearchForward), any finished selection
// cancelled; 0 when the find string does not compile or the cursor's row
// cannot be read.
int StartForwardSearch(Document* doc, ForwardSearch* search, int16_t startOffset, SearchStart* from);
// FindForward from a start: the cursor stays where it is.
SearchResult FindForwardFrom(Document* doc, const ForwardSearch& search, const SearchStart& from, SearchHit* hit);
// What SearchForward makes of a result: the cursor moved to the hit and the
// match shown, or to the marked line it stopped at; any result but a match
// stops a key macro being played.  SEARCH_ERROR when the hit's row cannot
// be read.
SearchResult GoToHit(Document* doc, SearchResult result, const SearchHit& hit);
// The end of a walk of hits that moved only the cursor's fields: the view
// goes to the row of the last hit as GoToHit would take it there, and the
// cursor to the given row and byte.
void PlaceCursorAfterHits(Document* doc, const SearchHit& hit, int32_t row, int byte);

// The start offset is added to the cursor's byte column; a negative offset
// searches from the cursor itself with the cursor's line exempt from the
// marked-line stop.
SearchResult SearchForward(Document* doc, int16_t* matchLength, int16_t startOffset, int16_t* patternIndex);
// The last match that starts at or before the cursor's byte column minus
// offset.
SearchResult SearchBackward(Document* doc, int16_t offset);
// Runs one of the two, sets SearchFound and leaves the pending message.
SearchResult SearchAndReport(Document* doc, int16_t forward, int16_t offset);
// The pending message of a search cancelled by Esc or stopped at a marked
// line.
void ReportStoppedSearch(Document* doc, SearchResult result);
// The highlight of a match that begins at the cursor.
void ShowMatch(Document* doc, const RowInfo* row, int32_t displayRow, int16_t length);

// "[%s]" of the last find string, at most 80 bytes; empty without one.
void FormatLastFind(char* out);
// A person reads a few progress lines a second, and each one shown is
// painted at once (on X a round trip to the server): progress is shown
// once each interval at most.
inline constexpr DWORD PROGRESS_INTERVAL_MS = 100;
// Whether a progress display last shown at *shownAt (0: never) is due
// again; when it is, now becomes its time.
bool ProgressDue(DWORD* shownAt);
// Shows "検索中(%s行)" at once, unless one was shown less than the
// interval ago; the line becomes ProgressLine.
void ShowSearchProgress(Document* doc, int32_t line);
// "%5ld" of a logical line's displayed number (its first row when rows are
// numbered); at least 6 bytes.
void FormatLineNumber(Document* doc, int32_t line, char* out);

// The progress counter of long line walks: true on every 202nd call.
struct PollCounter {
    int Count = 0;
    bool Due()
    {
        if (Count++ > SEARCH_POLL_COUNT) {
            Count = 0;
            return true;
        }
        return false;
    }
};
