// The document table, the document record and the records of the text
// pool that documents own: line records packed in 8 KB text blocks and the
// block table that says where each block is.  LineRecord and TextBlock are
// byte layouts (blocks go to the swap file as they are); BlockEntry lives in
// memory only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "win.h"

// ---------------------------------------------------------------------------
// Line records and text blocks

enum : uint16_t {
    LINE_END_MASK = 0x0007,
    LINE_END_CRLF = 0,
    LINE_END_LF = 1,
    LINE_END_NONE = 2,     // last line, reader's 2,000-byte cut, pseudo return
    LINE_END_PIECE = 3,    // cut-buffer documents only: a piece without a line end
    LINE_END_WRAPPED = 3,  // the same value in a RowInfo: a row that wraps on
    LINE_END_CR = 4,
    LINE_MARKED = 0x0008,
    LINE_IN_COMMENT = 0x0010,
    LINE_CHANGED_SAVED = 0x0020,
    LINE_IN_BRACE_COMMENT = 0x0040,
    LINE_CHANGED = 0x0080,
};

// Count fields of records and entries keep their text in the low 12 bits;
// every update leaves the high 4 bits as they were.
inline constexpr uint16_t COUNT_MASK = 0x0FFF;
inline constexpr uint16_t MAX_LINE_LENGTH = 2048;
inline constexpr uint16_t MAX_BLOCK_COUNT = 4095;  // lines or rows per block

// One line inside a block: this 6-byte header, then Length bytes of text
// (no line end).  Records follow each other without a gap, so a header may
// sit at any byte offset: the record is packed.
struct [[gnu::packed]] LineRecord {
    uint16_t Flags;
    uint16_t Length;
    uint16_t Rows;
};
static_assert(sizeof(LineRecord) == 6);
static_assert(alignof(LineRecord) == 1);

inline constexpr size_t LINE_HEADER_SIZE = sizeof(LineRecord);

inline char* LineText(LineRecord* r) { return reinterpret_cast<char*>(r) + LINE_HEADER_SIZE; }
inline const char* LineText(const LineRecord* r) { return reinterpret_cast<const char*>(r) + LINE_HEADER_SIZE; }
inline uint16_t LineLength(const LineRecord* r) { return r->Length & COUNT_MASK; }
inline uint16_t LineRows(const LineRecord* r) { return r->Rows & COUNT_MASK; }
inline uint16_t LineEndKind(const LineRecord* r) { return r->Flags & LINE_END_MASK; }
inline void SetLineLength(LineRecord* r, unsigned n) { r->Length = uint16_t((r->Length & ~COUNT_MASK) | (n & COUNT_MASK)); }
inline void SetLineRows(LineRecord* r, unsigned n) { r->Rows = uint16_t((r->Rows & ~COUNT_MASK) | (n & COUNT_MASK)); }
inline void SetLineEndKind(LineRecord* r, unsigned k) { r->Flags = uint16_t((r->Flags & ~LINE_END_MASK) | (k & LINE_END_MASK)); }
inline LineRecord* NextLineRecord(LineRecord* r)
{
    return reinterpret_cast<LineRecord*>(LineText(r) + LineLength(r));
}
inline const LineRecord* NextLineRecord(const LineRecord* r)
{
    return reinterpret_cast<const LineRecord*>(LineText(r) + LineLength(r));
}

inline constexpr uint16_t SWAP_BLOCK_SIZE = 8192;
inline constexpr uint16_t BLOCK_HEADER_SIZE = 8;
inline constexpr uint16_t BLOCK_RECORD_BYTES = SWAP_BLOCK_SIZE - BLOCK_HEADER_SIZE;  // 8,184
inline constexpr uint16_t OWNER_NONE = 0xFFFF;

// One 8 KB block of the pool.  Owner is the slot number of the owning
// document in the document table.
struct TextBlock {
    uint32_t Stamp;  // AccessClock when last touched
    uint16_t Owner;
    uint16_t Used;   // bytes of line records
    uint8_t Records[BLOCK_RECORD_BYTES];
};
static_assert(sizeof(TextBlock) == SWAP_BLOCK_SIZE);
static_assert(offsetof(TextBlock, Owner) == 4);
static_assert(offsetof(TextBlock, Used) == 6);
static_assert(offsetof(TextBlock, Records) == 8);

inline LineRecord* FirstLineRecord(TextBlock* b) { return reinterpret_cast<LineRecord*>(b->Records); }
inline LineRecord* BlockRecordAt(TextBlock* b, unsigned offset) { return reinterpret_cast<LineRecord*>(b->Records + offset); }

// A location names a pool slot or a swap block in its low 30 bits, so that
// the swap file may hold as many blocks as its disk does.
enum : uint32_t {
    BLOCK_NUMBER_MASK = 0x3FFFFFFF,
    BLOCK_NUMBER_NONE = 0x3FFFFFFF,  // with BLOCK_SWAPPED: the text was lost
    BLOCK_CLEAR_PENDING = 0x40000000,
    BLOCK_SWAPPED = 0x80000000,
};

// One row of a document's block table, in text order.
struct BlockEntry {
    uint32_t Location;  // pool slot, or swap block number when BLOCK_SWAPPED
    uint16_t Rows;      // low 12 bits: display rows of the block's lines
    uint16_t Lines;     // low 12 bits: line records in the block
};
static_assert(sizeof(BlockEntry) == 8);

inline uint32_t EntryNumber(const BlockEntry& e) { return e.Location & BLOCK_NUMBER_MASK; }
inline bool EntrySwapped(const BlockEntry& e) { return (e.Location & BLOCK_SWAPPED) != 0; }
inline uint16_t EntryRows(const BlockEntry& e) { return e.Rows & COUNT_MASK; }
inline uint16_t EntryLines(const BlockEntry& e) { return e.Lines & COUNT_MASK; }
// The last block-table entries row or line lookups found, with the rows and
// lines before each, so the next lookup nearby walks from the nearest (two:
// a macro's caret stays at one place while it edits at another; rows.cpp).
// One holds while the table, its count and every entry before it stay as
// they were: a count set on an entry before it forgets it.
struct BlockLookupCache {
    const BlockEntry* Table;  // null: nothing kept
    int Count;
    int Index;
    int32_t RowsBefore;
    int32_t LinesBefore;
};
extern BlockLookupCache BlockLookups[2];
// Grows with every change of an entry's counts, every move of a block
// table's entries and every line made longer or shorter: with the
// document's EditStamp (every change of its text), what a remembered place
// inside a block is checked on (rows.cpp).
extern uint32_t BlockLayoutStamp;
inline void ForgetBlockLookups()
{
    BlockLayoutStamp++;
    for (BlockLookupCache& c : BlockLookups) c.Table = nullptr;
}
inline void ForgetBlockLookupAt(const BlockEntry& e)
{
    BlockLayoutStamp++;
    uintptr_t at = reinterpret_cast<uintptr_t>(&e);
    for (BlockLookupCache& c : BlockLookups) {
        uintptr_t table = reinterpret_cast<uintptr_t>(c.Table);
        if (c.Table && at >= table && at < table + uintptr_t(c.Index) * sizeof(BlockEntry)) c.Table = nullptr;
    }
}
inline void SetEntryRows(BlockEntry& e, unsigned n)
{
    ForgetBlockLookupAt(e);
    e.Rows = uint16_t((e.Rows & ~COUNT_MASK) | (n & COUNT_MASK));
}
inline void SetEntryLines(BlockEntry& e, unsigned n)
{
    ForgetBlockLookupAt(e);
    e.Lines = uint16_t((e.Lines & ~COUNT_MASK) | (n & COUNT_MASK));
}

// ---------------------------------------------------------------------------
// The document table

inline constexpr int MAX_DOCUMENTS = 20;
inline constexpr int CUT_BUFFER_SLOT = 20;
inline constexpr int BOX_CUT_BUFFER_SLOT = 21;
inline constexpr int LINE_DELETE_BUFFER_SLOT = 22;
inline constexpr int DOCUMENT_SLOTS = 23;
inline constexpr HWND BUFFER_WINDOW_HIDDEN = HWND(-3);

inline constexpr int PATH_BUFFER_SIZE = 256;
inline constexpr int HELP_FILE_COUNT = 5;
inline constexpr int CAPTION_COUNT = 10;
inline constexpr int CAPTION_SIZE = 21;
inline constexpr int FONT_NAME_SIZE = 64;
inline constexpr int32_t DEFAULT_BLOCK_CAPACITY = 1000;
inline constexpr int16_t DEFAULT_UNDO_CAPACITY = 1000;
inline constexpr int JUMP_HISTORY_SIZE = 5;

enum : uint8_t { KANJI_AUTO = 0, KANJI_SJIS = 1, KANJI_EUC = 2, KANJI_JIS = 3 };
enum : uint8_t { RETURN_CRLF = 0, RETURN_LF = 1, RETURN_CR = 2 };
enum : uint8_t { BUFFER_KIND_DOCUMENT = 0, BUFFER_KIND_CUT = 1, BUFFER_KIND_LINE_DELETE = 2 };

// One entry of a document's undo array: the records of one user action,
// newest first, in a block of exactly Size bytes (null when free).
struct UndoGroup {
    uint16_t Size;
    uint8_t Count;
    uint8_t Flags;
    uint8_t* Data;
};

struct WidthCacheTable;
struct RegisteredMacroLists;

struct SelectionAnchor {
    int32_t Row;     // display row
    int16_t Byte;    // byte column within the row
    int16_t Column;  // display column
};

struct WindowPlacement {
    int16_t Left, Top, Width, Height;
};

struct [[gnu::packed]] DangakeStep {
    uint16_t RowLimit;  // cumulative; 0 ends the list
    uint8_t Width;      // 20..254 columns
};
static_assert(sizeof(DangakeStep) == 3);

// One document slot.  Field order is fixed; "view" fields
// belong to the window and are exchanged with the second view.
struct Document {
    int32_t TopRow;             // view
    int32_t CursorRow;          // view
    int32_t RowCount;
    int32_t LoadedBytes;
    int32_t FileSize;
    int32_t ReadPosition;
    uint16_t ScreenHeight;      // view
    uint16_t ScreenRowsPartial; // view
    uint16_t ScreenWidth;       // view
    uint8_t PrintNumber;
    int16_t CaretX, CaretY;     // view
    HWND Window;                // view; 0 free, BUFFER_WINDOW_HIDDEN
    int16_t CursorByte;         // view
    int16_t CursorColumn;       // view
    int16_t RememberedColumn;   // view
    int16_t LastPointerRow;
    BlockEntry* BlockTable;
    int32_t BlockCount;         // rows of the table in use
    int32_t BlockCapacity;      // rows allocated
    int16_t Width;
    int16_t XLeft;              // view
    char* Pathname;             // 256 bytes
    char* Filename;             // 256 bytes
    int16_t RowThumbPos, ColumnThumbPos;  // view
    uint8_t PrintVScroll, PrintHScroll;
    uint8_t Modified;
    uint8_t ReadOnly;           // view
    uint8_t Iconic;             // view
    uint8_t SelectState;        // view
    uint8_t OverWriteMode;      // view
    uint8_t FullyLoaded;
    uint8_t TabStop;
    uint8_t NewFile;
    int32_t LastChangedLine;    // view
    int32_t JumpHistory[JUMP_HISTORY_SIZE];  // view
    SelectionAnchor SelectAnchor;            // view
    WindowPlacement WindowRect;              // view
    int16_t FileHandle;
    int16_t CursorCharCode, NextCharCode;    // view
    uint8_t BufferKind;
    uint8_t SearchHighlight;    // view
    uint8_t SkipHeaderPaint;
    uint8_t AutoIndent;
    uint8_t HeaderHeight;
    uint8_t PrintTab, PrintReturn, PrintFold, PrintEOF, LineScr, PrintUnderEOF, PrintModify, FreeCursor;
    uint8_t BoxMode;            // view
    int16_t CaretColumn;        // view
    int16_t XDisplay;           // view
    uint8_t DeferPaint;
    uint16_t ActivationCount;   // view
    UndoGroup* UndoGroups;
    int16_t UndoCapacity, UndoCount, UndoPosition;
    int16_t UndoContinue;
    uint8_t Language;
    uint8_t ColorString, ColorComment, ColorKeyword;
    int16_t StyleNo;
    char* HelpFileName[HELP_FILE_COUNT];  // 256 bytes each
    uint32_t FileTime;          // DOS time low, date high
    int16_t SavedAnchorColumns[2];  // view
    int16_t ChangeCount;
    int16_t CursorLineColumn;   // view
    uint8_t MouseTracking;
    uint8_t NoRedraw;
    void* WindowVar;
    uint8_t OpenImeMode;
    uint8_t QueryChangeSave;
    uint8_t TabToSpace;
    uint8_t DelLastSp, DelLastZsp, DelLastTab;
    uint8_t NoLoadNoChange;
    uint16_t LastCompactCount;
    uint8_t WholeLines;         // view
    uint8_t KeywordNum;
    uint8_t PrintZenSpace;
    uint8_t DigitWidth;
    uint8_t Wordwrap;
    int16_t RulerCursorColumn;  // view
    uint8_t PrintRuler;
    char* Caption[CAPTION_COUNT];  // 21 bytes each
    uint8_t PrintCaption, PrintPage;
    int16_t PageLine;
    int32_t CommentDirtyFirst, CommentDirtyLast;
    uint8_t SkipSaveConversion;
    uint8_t SavedConverted;
    uint8_t ColumnScr;
    uint16_t MarkGlyphs, TabGlyphs;
    uint16_t ScreenFont;
    uint8_t CharWidth, CharHeight, RowPitch, InterLinePixels, InterLine;
    char* Fontname;             // 64 bytes
    uint8_t Fontsize;
    uint8_t TateYoko;
    int16_t VerticalExtent;     // view
    uint8_t TopKinsoku, cntTopKinsoku, BottomKinsoku, cntBottomKinsoku, ReturnKinsoku;
    uint8_t ConvertOnSave;
    uint8_t PrintWidthRule, FixedPitch;
    uint16_t MarkChangeCount;
    uint8_t AutoIndentZen;
    int32_t SelectStartRow;
    uint8_t PrVertRule, VertKeta, xDotSpace;
    WidthCacheTable* WidthCache;
    int16_t CaretPixelX;
    HWND SecondWindow;
    Document* SecondView;
    uint8_t IsSecondView;       // view
    uint8_t IgnoreSpCaption, FreeCursorZen;
    int16_t StatusCharCode;
    RegisteredMacroLists* RegisteredAutoMacros;
    // Thirteen consecutive mode switches, copied as one run.
    uint8_t UseDictionary, UseDic1, UseDic2, UseDic3, UseDic4, UseDic5, PrintStatusLine, LineRule,
        CaptionNum, CaptionAlp, CaptionDai, MailText, PrQuote;
    int16_t FormatWidth;
    uint8_t StripMemos;
    int32_t LastInsertedRows;   // MeasureUncached in the print pass's record
    uint8_t ColumnTotal, InterLineSolid, MailTextNeedCr;
    uint8_t UndoBlock;
    int16_t UndoBlockStart;
    uint8_t Dangake;
    DangakeStep DangakeSteps[5];
    uint8_t ArticleFormat, QuoteName, NotFmtHdr;
    char StopIndent[3];         // up to 2 bytes and NUL
    uint8_t KanjiCode;
    uint8_t ReturnCode;
    uint8_t JisState;
    uint8_t SaveLineEnd;
    uint8_t RIndent, Kumimoji;
    uint16_t UprightFont;
    uint8_t ArticleSpace;
    uint8_t Opening;
    uint8_t IgnoreSpArticle, ArticleNum, ArticleAlpha;
    char* Article[CAPTION_COUNT];  // 21 bytes each
    int16_t CursorDisplayColumn;
    uint8_t WordwrapAll;
    // Set when text of the document was lost in the swap file and came
    // back as "?" lines: saving it over its own file is refused, so that
    // the file keeps the text the document lost.
    uint8_t TextLost;
    // Set when reading stopped for good with the file not read to its end
    // (the block table or the pool could take no more): the loader reads
    // no further, and the rest from ReadPosition stays in the file, which
    // a save copies.
    uint8_t ReadHalted;
    // The code the document's file is in, which its unread rest is read
    // and copied from (0: KanjiCode); KanjiCode is the code a save writes.
    uint8_t FileKanjiCode;
    // The file's full modification time and size as last read or written:
    // DOS times step by 2 s, so a change just after a save shows only here.
    int64_t DiskTimeNs;
    int64_t DiskSize;
    // Grows with every change of the text and every reset of the slot and
    // never goes back (unlike ChangeCount, which saving, undo and
    // replace-all put back): what a cache of the text is keyed on.
    uint32_t EditStamp;
    // The file the unread rest is read from as it stood when it was opened
    // or last saved: a read on demand or a save that finds it otherwise
    // (another program rewrote it) reads no further from it.
    uint64_t SourceDevice, SourceInode;
    int64_t SourceSize, SourceTimeNs;
    // Set when the file was found changed under the reader and its unread
    // rest given up (the user was told): the document is never saved over
    // that file, which keeps what the other program wrote and the text the
    // document never read.
    uint8_t SourceChanged;
};

// The thirteen switches from UseDictionary to PrQuote lie side by side.
static_assert(offsetof(Document, PrQuote) - offsetof(Document, UseDictionary) == 12);

extern std::array<Document, DOCUMENT_SLOTS> DocumentTable;

// Slot number of a record of the table, -1 for any other record.
int DocumentSlot(const Document* doc);

// Title of an untitled document.
extern const char UNTITLED_PATH[];  // "(無題)"

void ResetDocument(Document* doc);
// 0 (with a message, nothing stored) when the path does not fit the buffer.
int SetDocumentPath(char* path, Document* doc);
int CountFreeDocumentSlots(int* lowestFree);
int CountDocumentWindows();
int CountDocumentPanes();
int FindDocumentByName(const char* path);
// The open document whose file is the one path names under another name
// (a folder reached through a link, a second hard link): the same device
// and inode.  -1 when none is.
int FindDocumentByFile(const char* path);
// Takes the file's full modification time and size into DiskTimeNs and
// DiskSize (0 when there is no file).
void RecordDiskStamp(Document* doc, const char* path);
int32_t DocumentByteSize(const Document* doc);

// The file history's block (40 entries of 427 bytes), allocated with the
// documents' buffers.
inline constexpr int FILE_HISTORY_BLOCK_SIZE = 17080;
extern uint8_t* FileHistoryBlock;

// Start-up buffers of every slot (path, title, help names, captions,
// articles, font name) and the file history block.
int AllocDocumentBuffers();
// 1 when the document may be written to path; 0 when its text was lost, or
// the unread rest of its changed file given up, and path is its own file
// (the user is told).
int CheckLostTextBeforeSave(const Document* doc, const char* path);
void FreeDocumentBuffers();
