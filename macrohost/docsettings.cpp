// Document settings of macros: one document's copy of its mode's
// formatting and display settings.  Alike settings are families served by
// one handler each, which finds its field by the member's row.  In AutoOpen
// the text is not read yet, so the repaint and re-wrap work is skipped.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/services.h"
#include "macrohost/host.h"
#include "macrohost/members.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/modes.h"
#include "textstore/winutil.h"

// Lets macros read and write the settings of MacroDocument, with one table that ties names to
// handlers. For the large families the table's data pointer leads to a SettingRow, which gives the
// field's offset and a kind, and MemberSetting picks the work after the write by that kind.
// Settings with rules of their own have separate handlers below it. A layout change runs as
// BeginRewrap, the write, then MacroRewrapDocument, and in AutoOpen the two calls around the write
// do nothing.
[[maybe_unused]] static const char Version[] = "@(#)docsettings.cpp version=1";

// The kind decides what follows a write and also how the field is read: REWRAP_NUMBER and
// REWRAP_WIDTH answer the number, the other kinds answer yes or no.
enum SettingKind : uint8_t {
    DISPLAY_SWITCH,   // store, repaint
    NUMBER_SWITCH,    // PrintNumber: 6 or 0, then the window layout
    TOP_SWITCH,       // status line and ruler: the text's top offset, the layout
    SCROLL_SWITCH,    // the scroll bars: their commands
    CAPTION_SWITCH,   // outline caption switches
    REWRAP_SWITCH,    // layout switches that re-wrap
    REWRAP_NUMBER,    // layout numbers (byte) that re-wrap
    REWRAP_WIDTH,     // layout widths (i16) that re-wrap
    ARTICLE_SWITCH,   // article switches
    PLAIN_SWITCH,     // stored only
    SAVE_SWITCH,      // stored; on also marks the document for saving
};

// Describes one field for the shared handlers. Kind and field type must agree: REWRAP_WIDTH reads
// and writes 16 bits, the other kinds one byte, so a wrong pairing would touch the neighbouring
// field or half of a number.
struct SettingRow {
    uint16_t Offset;  // of the field in Document
    SettingKind Kind;
    int16_t Minimum, Maximum;  // numbers only
    unsigned Command;          // SCROLL_SWITCH
};

// The offset is stored in 16 bits, so a field used here has to start within the first 65,536 bytes
// of Document.
#define FIELD(f) uint16_t(offsetof(Document, f))

static uint8_t* Byte(Document* doc, const SettingRow* r) { return reinterpret_cast<uint8_t*>(doc) + r->Offset; }
// Used for REWRAP_WIDTH rows, whose fields are 16 bits wide.
static int16_t* Word(Document* doc, const SettingRow* r)
{
    return reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(doc) + r->Offset);
}

static void RepaintOutsideAutoOpen(Document* doc)
{
    // During AutoOpen there is no text to paint yet, so the stored setting is enough.
    if (InAutoOpen()) return;
    InvalidateDocument(doc);
    doc->DeferPaint = 1;
}

// The common end of the layout families.
static void MacroRewrapDocument(Document* doc)
{
    // BeginRewrap makes the same test, so when the two are used as a pair either both do their
    // work or neither does, and the update opened there is closed here.
    if (InAutoOpen()) return;
    RewrapDocument(doc);
    InvalidateDocument(doc);
    // Must come after RewrapDocument, because the remembered lines have to be found again among
    // the new rows.
    RestoreViewLines(doc);
    doc->DeferPaint = 1;
    MacroEndUpdate();
}

// Call before the field is written. The view has to be remembered while the rows still follow the
// old layout, and the update opened here stays open until MacroRewrapDocument.
static void BeginRewrap(Document* doc)
{
    if (InAutoOpen()) return;
    MacroBeginUpdate();
    RememberViewLines(doc);
}

static intptr_t MemberSetting(int16_t set)
{
    Document* doc = MacroDocument;
    const SettingRow* r = static_cast<const SettingRow*>(MacroMemberData);
    const intptr_t v = MacroWriteValue;
    // Whatever nonzero value a macro writes is stored as 1, so the comparisons with the field's
    // truth value below work.
    const uint8_t on = v != 0;
    switch (r->Kind) {
    case REWRAP_NUMBER:
        if (!set) return *Byte(doc, r);
        // A value out of range or equal to the present one is dropped without an error, which also
        // saves a needless re-wrap.
        if (OutOfRange(v, r->Minimum, r->Maximum) || *Byte(doc, r) == v) return 0;
        // The minimum of 4 singles out the tab width, which takes 4 or 8. Writing 5, 6 or 7 raises
        // error 16, while 3 and 9 were already dropped by the range test. Another row with a
        // minimum of 4 would fall under the same rule.
        if (r->Minimum == 4 && v != 4 && v != 8) return RaiseMacroError(16), 0;
        BeginRewrap(doc);
        *Byte(doc, r) = uint8_t(v);
        MacroRewrapDocument(doc);
        return 0;
    case REWRAP_WIDTH:
        if (!set) return *Word(doc, r);
        // Same rules as for the byte numbers, but on a 16-bit field. For the two widths, 19 and
        // 255 are ignored.
        if (OutOfRange(v, r->Minimum, r->Maximum) || *Word(doc, r) == v) return 0;
        BeginRewrap(doc);
        *Word(doc, r) = int16_t(v);
        MacroRewrapDocument(doc);
        return 0;
    default: break;
    }
    uint8_t* field = Byte(doc, r);
    // The switches answer by truth value, so PrintNumber reads as on although it holds 6.
    if (!set) return AnswerBool(*field);
    switch (r->Kind) {
    case DISPLAY_SWITCH:
        if ((*field != 0) == on) return 0;
        MacroBeginUpdate();
        *field = on;
        RepaintOutsideAutoOpen(doc);
        MacroEndUpdate();
        break;
    case NUMBER_SWITCH:
    case TOP_SWITCH:
        // Compares truth values rather than bytes, because a PrintNumber of 6 and an on of 1 are
        // the same state.
        if ((*field != 0) == on) return 0;
        MacroBeginUpdate();
        *field = r->Kind == NUMBER_SWITCH ? uint8_t(on ? 6 : 0) : on;
        // The top offset is brought up to date in AutoOpen too, unlike the window layout and the
        // repaint after it. It must precede the layout, which follows from the new offset.
        if (r->Kind == TOP_SWITCH) UpdateTextTopOffset(doc);
        if (!InAutoOpen()) LayoutDocumentWindow(doc);
        RepaintOutsideAutoOpen(doc);
        MacroEndUpdate();
        break;
    case SCROLL_SWITCH:
        if ((*field != 0) == on) return 0;
        MacroBeginUpdate();
        // In AutoOpen the field is written directly. Otherwise the scroll bar's command is sent
        // and left to make the change, together with the window work that belongs to it.
        if (InAutoOpen()) *field = on;
        else MacroExecuteInput(r->Command, INPUT_COMMAND);
        // In AutoOpen just the vertical scroll bar sets DeferPaint; outside it both do.
        if (!InAutoOpen() || r->Command == IDM_ModePrintVScroll) doc->DeferPaint = 1;
        MacroEndUpdate();
        break;
    case CAPTION_SWITCH:
        if ((*field != 0) == on) return 0;
        *field = on;
        // The outline depends on these switches whether or not captions are shown in the text, so
        // it is dropped in either case. The text itself needs a repaint just when PrintCaption is
        // on.
        InvalidateOutline();
        if (doc->PrintCaption) RepaintOutsideAutoOpen(doc);
        break;
    case REWRAP_SWITCH:
        if ((*field != 0) == on) return 0;
        // Nothing may be written before this call, or the view would be remembered under the new
        // layout.
        BeginRewrap(doc);
        *field = on;
        MacroRewrapDocument(doc);
        break;
    case ARTICLE_SWITCH:
        if ((*field != 0) == on) return 0;
        MacroBeginUpdate();
        // These switches affect the wrapping just while ArticleFormat is on. With it off, a
        // repaint is enough and the view need not be remembered.
        if (doc->ArticleFormat && !InAutoOpen()) RememberViewLines(doc);
        *field = on;
        RepaintOutsideAutoOpen(doc);
        if (doc->ArticleFormat) MacroRewrapDocument(doc);
        else MacroEndUpdate();
        break;
    case PLAIN_SWITCH:
    case SAVE_SWITCH:
        // There is no test for an unchanged value here, since storing the same byte again costs no
        // repaint or re-wrap.
        MacroBeginUpdate();
        // FreeCursor cannot be changed in either direction while the stepped layout is on; such a
        // write is ignored without an error. The other plain switches are stored regardless.
        if (r->Offset != FIELD(FreeCursor) || !doc->Dangake) *field = on;
        // Turning one of these on asks for a conversion at the next save. Turning it off does not
        // take the request back, as another setting may have made it.
        if (r->Kind == SAVE_SWITCH && on) doc->ConvertOnSave = 1;
        MacroEndUpdate();
        break;
    default: break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Settings of their own

// A number stored from 0 and shown from 1 (KeywordNum, CnvTabSpace, ImeNextOpen).
static intptr_t MemberShiftedNumber(int16_t set)
{
    // Shares the SettingRow type but uses just its Offset; the range 1 to 3 is fixed below and the
    // row's kind is not looked at.
    Document* doc = MacroDocument;
    const SettingRow* r = static_cast<const SettingRow*>(MacroMemberData);
    uint8_t* field = Byte(doc, r);
    if (!set) return *field + 1;
    if (OutOfRange(MacroWriteValue, 1, 3)) return 0;
    *field = uint8_t(MacroWriteValue - 1);
    // Of the three settings, the keyword number is the one that needs a repaint.
    if (r->Offset == FIELD(KeywordNum)) RepaintOutsideAutoOpen(doc);
    // Writing 3 to CnvTabSpace stores 2 and marks the document for conversion on saving. Writing 1
    // stores 0 and leaves ConvertOnSave as it was.
    if (r->Offset == FIELD(TabToSpace) && MacroWriteValue != 1) doc->ConvertOnSave = 1;
    return 0;
}

// Takes 0 to 2 as they are, without the shift by one of the members above; other values are
// ignored.
static intptr_t MemberAutoIndent(int16_t set)
{
    if (!set) return MacroDocument->AutoIndent;
    if (!OutOfRange(MacroWriteValue, 0, 2)) MacroDocument->AutoIndent = uint8_t(MacroWriteValue);
    return 0;
}

// Accepts 1 to 999 lines and ignores the rest. Both the text and the outline are refreshed, even
// when the same number is written again.
static intptr_t MemberPageLine(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->PageLine;
    if (OutOfRange(MacroWriteValue, 1, 999)) return 0;
    doc->PageLine = int16_t(MacroWriteValue);
    RepaintOutsideAutoOpen(doc);
    InvalidateOutline();
    return 0;
}

static intptr_t MemberReturnCode(int16_t set)
{
    if (!set) return MacroDocument->ReturnCode;
    if (!OutOfRange(MacroWriteValue, 0, 2)) MacroDocument->ReturnCode = uint8_t(MacroWriteValue);
    return 0;
}

// Accepts 0 to 9. Writing the language that is already set does nothing, so the comment state is
// not thrown away needlessly.
static intptr_t MemberTextMode(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return int8_t(doc->Language);
    if (OutOfRange(MacroWriteValue, 0, 9) || doc->Language == MacroWriteValue) return 0;
    doc->Language = uint8_t(MacroWriteValue);
    // Comments depend on the language, so what was worked out for the old one no longer holds and
    // the dirty range starts again from 0, with -1 written as its end.
    doc->CommentDirtyFirst = 0;
    doc->CommentDirtyLast = -1;
    if (!InAutoOpen()) InvalidateDocument(doc);
    return 0;
}

// Macros count modes from 1 to 10 and the document from 0 to 9. Writing the number of the mode
// already in use does nothing, so it cannot serve to undo single settings that were changed since.
static intptr_t MemberStyleNo(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->StyleNo + 1;
    if (OutOfRange(MacroWriteValue, 1, 10) || doc->StyleNo == MacroWriteValue - 1) return 0;
    const int mode = int(MacroWriteValue - 1);
    // While the file is being opened the lighter form is enough and needs no update around it; its
    // result is not checked.
    if (InAutoOpen()) {
        ApplyModeLight(doc, mode);
        return 0;
    }
    MacroBeginUpdate();
    const int applied = ApplyMode(doc, mode);
    MacroEndUpdate();
    // The error is raised after MacroEndUpdate, so the update is closed on the failing path as
    // well.
    if (!applied) RaiseMacroError(16);
    return 0;
}

// Index 0-9 of InterLine and the value a macro sees.
static const int8_t InterLineValues[10] = {0, 1, 2, 3, 4, 5, -5, -4, -3, -2};

// Translates between the macro's value and its place in InterLineValues, which is what the
// document stores. Writing -3 stores 8, and reading 8 gives -3 again. A stored index beyond the
// table reads as the first entry.
static intptr_t MemberInterLine(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return InterLineValues[doc->InterLine < 10 ? doc->InterLine : 0];
    int index = -1;
    for (int i = 0; i < 10; i++)
        if (InterLineValues[i] == MacroWriteValue) index = i;
    // Values without an entry are an error, including -1, which lies between the accepted -2 and
    // 0.
    if (index < 0) return RaiseMacroError(16), 0;
    if (doc->InterLine == index) return 0;
    doc->InterLine = uint8_t(index);
    // The spacing in pixels and the row pitch are derived from the index and must be renewed along
    // with it. With a character height of 16 and a spacing of 4 pixels the pitch becomes 20. The
    // layout below relies on the new pitch.
    doc->InterLinePixels = uint8_t(LineSpacingPixels(index, doc->CharHeight));
    doc->RowPitch = uint8_t(doc->CharHeight + doc->InterLinePixels);
    LayoutDocumentWindow(doc);
    InvalidateDocument(doc);
    return 0;
}

// The code may change before reading starts or after it is complete. In between, part of the text
// would have been read under one code and the rest under another. Both callers drop a refused
// write without an error.
static bool MayChangeKanjiCode(const Document* doc) { return InAutoOpen() || doc->FullyLoaded; }

static intptr_t MemberKanjiCode(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->KanjiCode;
    if (OutOfRange(MacroWriteValue, 1, 3)) return 0;
    if (MayChangeKanjiCode(doc)) doc->KanjiCode = uint8_t(MacroWriteValue);
    return 0;
}

// A yes-or-no view of the same field as KanjiCode. Writing 0 sets Shift JIS whatever the code was
// before, not just when it was EUC.
static intptr_t MemberEuc(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->KanjiCode == KANJI_EUC ? 1 : 0;
    if (MayChangeKanjiCode(doc)) doc->KanjiCode = MacroWriteValue ? KANJI_EUC : KANJI_SJIS;
    return 0;
}

static intptr_t MemberFontName(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return AnswerCopy(doc->Fontname);
    char face[FONT_NAME_SIZE];
    StrCopyNDbcs(face, MacroWriteText(), FONT_NAME_SIZE - 1);
    MacroBeginUpdate();
    // The font is set as name and size together, so a change of one passes the present value of
    // the other. The size is a signed byte, which lets negative sizes through.
    SetDocumentFont(doc, face, int8_t(doc->Fontsize));
    MacroEndUpdate();
    return 0;
}

static intptr_t MemberFontSize(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return int8_t(doc->Fontsize);
    char face[FONT_NAME_SIZE];
    // SetDocumentFont gets a local copy of the name, so it does not read from the field that it
    // may be replacing. A missing name becomes an empty text.
    snprintf(face, sizeof face, "%s", doc->Fontname ? doc->Fontname : "");
    MacroBeginUpdate();
    SetDocumentFont(doc, face, int(MacroWriteValue));
    MacroEndUpdate();
    return 0;
}

// Both arguments may be left out. Without a size the present one is kept; without a name, or with
// an empty one, SetDocumentFont gets a null pointer for it. Longer names are cut to fit.
static intptr_t MemberFontNameSize(int16_t)
{
    Document* doc = MacroDocument;
    MethodArguments args;
    char face[FONT_NAME_SIZE] = "";
    int32_t size = int8_t(doc->Fontsize);
    if (args.More()) {
        const char* text = nullptr;
        uint16_t length = 0;
        if (!args.Text(&text, &length)) return 0;
        const int n = length < FONT_NAME_SIZE - 1 ? length : FONT_NAME_SIZE - 1;
        memcpy(face, text, size_t(n));
        face[n] = 0;
    }
    if (args.Comma() && !args.Int(&size)) return 0;
    args.Finish();
    MacroBeginUpdate();
    SetDocumentFont(doc, face[0] ? face : nullptr, int(size));
    MacroEndUpdate();
    return 0;
}

// The reverse of FixedPitch. The set flag is not looked at, so a write changes nothing.
static intptr_t MemberFontProportional(int16_t) { return AnswerBool(!MacroDocument->FixedPitch); }

static intptr_t MemberCharPitch(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->xDotSpace;
    if (OutOfRange(MacroWriteValue, 0, 9) || doc->xDotSpace == MacroWriteValue) return 0;
    char face[FONT_NAME_SIZE];
    snprintf(face, sizeof face, "%s", doc->Fontname ? doc->Fontname : "");
    MacroBeginUpdate();
    // The pitch is stored first, and then the unchanged name and size are set again so that the
    // font is built with the new pitch in place.
    doc->xDotSpace = uint8_t(MacroWriteValue);
    SetDocumentFont(doc, face, int8_t(doc->Fontsize));
    MacroEndUpdate();
    return 0;
}

static intptr_t MemberDictionaryUse(int16_t set)
{
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, 5)) return 0;
    // Steps from UseDic1 to the n-th switch by address, so the five one-byte fields must stay next
    // to each other and in this order in Document.
    uint8_t* field = &MacroDocument->UseDic1 + (n - 1);
    if (set) *field = MacroWriteValue != 0;
    return AnswerBool(*field);
}

// A switch of its own, which neither reads nor changes the five that DictionaryUse reaches.
static intptr_t MemberDictionaryUseAll(int16_t set)
{
    if (set) MacroDocument->UseDictionary = MacroWriteValue != 0;
    return AnswerBool(MacroDocument->UseDictionary);
}

static intptr_t MemberMailTextAuto(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return AnswerBool(doc->MailTextNeedCr);
    const uint8_t on = MacroWriteValue != 0;
    if (doc->MailTextNeedCr == on) return 0;
    doc->MailTextNeedCr = on;
    // A change of this setting marks the document as modified, which the display switches above do
    // not do.
    doc->Modified = 1;
    InvalidateDocument(doc);
    return 0;
}

// Caption$(n) and Article$(n): 20-byte texts of the outline and article
// formats, with TAB and '\' written as escapes.
static intptr_t MemberCaptionText(int16_t set)
{
    Document* doc = MacroDocument;
    const bool caption = MacroMemberData != nullptr;
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, CAPTION_COUNT)) return 0;
    char* field = (caption ? doc->Caption : doc->Article)[n - 1];
    // The text buffers can be missing. A read then answers an empty text, and a write is ignored.
    if (!field) return set ? 0 : AnswerText("", 0);
    if (!set) {
        // Each byte can grow to two when escaped, so the buffer has twice the field's size.
        char escaped[CAPTION_SIZE * 2 + 1];
        EscapeTabsBackslashes(escaped, sizeof escaped, field);
        return AnswerCopy(escaped);
    }
    char plain[PROPERTY_TEXT_SIZE];
    UnescapeTabsBackslashes(plain, sizeof plain, MacroWriteText());
    // The limit applies to the text after unescaping. Fifteen letters and four tabs take 23
    // characters as the macro writes them but 19 bytes here, and these fit with their NUL.
    if (strlen(plain) > CAPTION_SIZE - 1) return RaiseMacroError(18), 0;
    if (caption) {
        memcpy(field, plain, strlen(plain) + 1);
        // Captions feed the outline, which is dropped on each accepted write; the text is
        // repainted just when captions are shown in it.
        InvalidateOutline();
        if (doc->PrintCaption) RepaintOutsideAutoOpen(doc);
        if (doc->ArticleFormat) MacroRewrapDocument(doc);
        return 0;
    }
    // Article texts take part in the wrapping while ArticleFormat is on, so the view is remembered
    // before the copy. With it off, the text is stored and nothing else follows.
    if (doc->ArticleFormat) BeginRewrap(doc);
    memcpy(field, plain, strlen(plain) + 1);
    if (doc->ArticleFormat) MacroRewrapDocument(doc);
    return 0;
}

// The help file names of the document: 127 bytes, what the mode file holds.
inline constexpr int DOCUMENT_HELP_NAME_LIMIT = 127;

static intptr_t MemberDocumentHelpFile(int16_t set)
{
    Document* doc = MacroDocument;
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, HELP_FILE_COUNT)) return 0;
    char* field = doc->HelpFileName[n - 1];
    if (!set) return AnswerPath(field);
    // A missing name buffer makes a write do nothing, without an error.
    if (!field) return 0;
    // The buffer itself holds a longer path, but a name above 127 bytes is refused with error 18
    // rather than cut, as a shortened path would name another file.
    if (strlen(MacroWriteText()) > size_t(DOCUMENT_HELP_NAME_LIMIT)) return RaiseMacroError(18), 0;
    snprintf(field, PATH_BUFFER_SIZE, "%s", MacroWriteText());
    return 0;
}

// ---------------------------------------------------------------------------
// The rows

static const SettingRow PrintTabRow{FIELD(PrintTab), DISPLAY_SWITCH, 0, 0, 0};
// The limits and the command stay 0 in the switch rows, because MemberSetting reads them for the
// number kinds and the scroll bars alone.
static const SettingRow PrintReturnRow{FIELD(PrintReturn), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintFoldRow{FIELD(PrintFold), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintEofRow{FIELD(PrintEOF), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow LineScrRow{FIELD(LineScr), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintUnderEofRow{FIELD(PrintUnderEOF), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintModifyRow{FIELD(PrintModify), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow ColorStringRow{FIELD(ColorString), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow ColorCommentRow{FIELD(ColorComment), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow ColorKeywordRow{FIELD(ColorKeyword), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintZenSpaceRow{FIELD(PrintZenSpace), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintPageRow{FIELD(PrintPage), DISPLAY_SWITCH, 0, 0, 0};
// The captions' own switch is a plain display switch. The CAPTION_SWITCH rows below look at its
// field to decide whether the text needs a repaint.
static const SettingRow PrintCaptionRow{FIELD(PrintCaption), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintWidthRuleRow{FIELD(PrintWidthRule), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrVertRuleRow{FIELD(PrVertRule), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow CaptionDaiRow{FIELD(CaptionDai), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow LineRuleRow{FIELD(LineRule), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrQuoteRow{FIELD(PrQuote), DISPLAY_SWITCH, 0, 0, 0};
static const SettingRow PrintNumberRow{FIELD(PrintNumber), NUMBER_SWITCH, 0, 0, 0};
static const SettingRow PrintStatusLineRow{FIELD(PrintStatusLine), TOP_SWITCH, 0, 0, 0};
static const SettingRow PrintRulerRow{FIELD(PrintRuler), TOP_SWITCH, 0, 0, 0};
// The command must be the one for the bar that the field describes: outside AutoOpen the command
// makes the change and the field serves just for the comparison.
static const SettingRow PrintVScrollRow{FIELD(PrintVScroll), SCROLL_SWITCH, 0, 0, IDM_ModePrintVScroll};
static const SettingRow PrintHScrollRow{FIELD(PrintHScroll), SCROLL_SWITCH, 0, 0, IDM_ModePrintHScroll};
static const SettingRow CaptionAlpRow{FIELD(CaptionAlp), CAPTION_SWITCH, 0, 0, 0};
static const SettingRow CaptionNumRow{FIELD(CaptionNum), CAPTION_SWITCH, 0, 0, 0};
static const SettingRow IgnoreSpCaptionRow{FIELD(IgnoreSpCaption), CAPTION_SWITCH, 0, 0, 0};
static const SettingRow WordwrapRow{FIELD(Wordwrap), REWRAP_SWITCH, 0, 0, 0};
static const SettingRow WordwrapAllRow{FIELD(WordwrapAll), REWRAP_SWITCH, 0, 0, 0};
static const SettingRow TopKinsokuRow{FIELD(TopKinsoku), REWRAP_SWITCH, 0, 0, 0};
static const SettingRow BottomKinsokuRow{FIELD(BottomKinsoku), REWRAP_SWITCH, 0, 0, 0};
static const SettingRow ReturnKinsokuRow{FIELD(ReturnKinsoku), REWRAP_SWITCH, 0, 0, 0};
// The article format itself re-wraps on each change, whereas the ARTICLE_SWITCH rows re-wrap just
// while this field is on.
static const SettingRow ArticleFormatRow{FIELD(ArticleFormat), REWRAP_SWITCH, 0, 0, 0};
static const SettingRow MailTextRow{FIELD(MailText), REWRAP_SWITCH, 0, 0, 0};
// The minimum of 4 is also what restricts this number to 4 or 8 in MemberSetting, so changing it
// would let the values between through.
static const SettingRow TabStopRow{FIELD(TabStop), REWRAP_NUMBER, 4, 8, 0};
static const SettingRow CntTopKinsokuRow{FIELD(cntTopKinsoku), REWRAP_NUMBER, 1, 3, 0};
static const SettingRow CntBottomKinsokuRow{FIELD(cntBottomKinsoku), REWRAP_NUMBER, 1, 3, 0};
// The same bounds of 20 and 254 apply to the step widths in DangakeSet, where a width may not
// exceed this one either.
static const SettingRow WidthRow{FIELD(Width), REWRAP_WIDTH, 20, 254, 0};
static const SettingRow FormatWidthRow{FIELD(FormatWidth), REWRAP_WIDTH, 20, 254, 0};
static const SettingRow ArticleAlphaRow{FIELD(ArticleAlpha), ARTICLE_SWITCH, 0, 0, 0};
static const SettingRow ArticleNumRow{FIELD(ArticleNum), ARTICLE_SWITCH, 0, 0, 0};
static const SettingRow IgnoreSpArticleRow{FIELD(IgnoreSpArticle), ARTICLE_SWITCH, 0, 0, 0};
static const SettingRow ArticleSpaceRow{FIELD(ArticleSpace), ARTICLE_SWITCH, 0, 0, 0};
static const SettingRow ReadOnlyRow{FIELD(ReadOnly), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow OverWriteModeRow{FIELD(OverWriteMode), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow ModifiedRow{FIELD(Modified), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow NoLoadNoChangeRow{FIELD(NoLoadNoChange), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow QueryChangeSaveRow{FIELD(QueryChangeSave), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow FreeCursorZenRow{FIELD(FreeCursorZen), PLAIN_SWITCH, 0, 0, 0};
// MemberSetting recognises this field by its offset and refuses writes while the stepped layout is
// on.
static const SettingRow FreeCursorRow{FIELD(FreeCursor), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow DelLastSpRow{FIELD(DelLastSp), SAVE_SWITCH, 0, 0, 0};
static const SettingRow DelLastZspRow{FIELD(DelLastZsp), SAVE_SWITCH, 0, 0, 0};
static const SettingRow DelLastTabRow{FIELD(DelLastTab), SAVE_SWITCH, 0, 0, 0};
// This row and the next two go to MemberShiftedNumber, which does not read the kind; PLAIN_SWITCH
// merely fills the place.
static const SettingRow KeywordNumRow{FIELD(KeywordNum), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow TabToSpaceRow{FIELD(TabToSpace), PLAIN_SWITCH, 0, 0, 0};
static const SettingRow OpenImeModeRow{FIELD(OpenImeMode), PLAIN_SWITCH, 0, 0, 0};
// Just the address is used, to tell Caption$ from Article$ in their shared handler.
static const int CaptionMark = 1;

// The macro's name and the field's name can differ, as with PrintScreenLine and LineScr or
// VChangeSave and QueryChangeSave, so the row shows which field is meant. MemberSetting and
// MemberShiftedNumber follow the pointer without a null test and need a row here. The entry of
// nulls ends the list.
static const MemberBinding Settings[] = {
    {"PrintTab", MemberSetting, &PrintTabRow},
    {"PrintReturn", MemberSetting, &PrintReturnRow},
    {"PrintFold", MemberSetting, &PrintFoldRow},
    {"PrintEOF", MemberSetting, &PrintEofRow},
    {"PrintScreenLine", MemberSetting, &LineScrRow},
    {"PrintUnderEOF", MemberSetting, &PrintUnderEofRow},
    {"PrintModify", MemberSetting, &PrintModifyRow},
    {"PrintString", MemberSetting, &ColorStringRow},
    {"PrintComment", MemberSetting, &ColorCommentRow},
    {"PrintKeyword", MemberSetting, &ColorKeywordRow},
    {"PrintZenSpace", MemberSetting, &PrintZenSpaceRow},
    {"PrintPage", MemberSetting, &PrintPageRow},
    {"PrintCaption", MemberSetting, &PrintCaptionRow},
    {"PrintWidthRule", MemberSetting, &PrintWidthRuleRow},
    {"PrintVertRule", MemberSetting, &PrVertRuleRow},
    {"CaptionDai", MemberSetting, &CaptionDaiRow},
    {"InterLineRule", MemberSetting, &LineRuleRow},
    {"PrintQuotation", MemberSetting, &PrQuoteRow},
    {"PrintNumber", MemberSetting, &PrintNumberRow},
    {"PrintStatusLine", MemberSetting, &PrintStatusLineRow},
    {"PrintRuler", MemberSetting, &PrintRulerRow},
    {"PrintVScroll", MemberSetting, &PrintVScrollRow},
    {"PrintHScroll", MemberSetting, &PrintHScrollRow},
    {"CaptionAlpha", MemberSetting, &CaptionAlpRow},
    {"CaptionNum", MemberSetting, &CaptionNumRow},
    {"CaptionIgnoreSp", MemberSetting, &IgnoreSpCaptionRow},
    {"Wordwrap", MemberSetting, &WordwrapRow},
    {"WordwrapAll", MemberSetting, &WordwrapAllRow},
    {"KinsokuTop", MemberSetting, &TopKinsokuRow},
    {"KinsokuBottom", MemberSetting, &BottomKinsokuRow},
    {"KinsokuReturn", MemberSetting, &ReturnKinsokuRow},
    {"ArticleIndent", MemberSetting, &ArticleFormatRow},
    {"MailText", MemberSetting, &MailTextRow},
    {"Tab", MemberSetting, &TabStopRow},
    {"KinsokuTopCount", MemberSetting, &CntTopKinsokuRow},
    {"KinsokuBottomCount", MemberSetting, &CntBottomKinsokuRow},
    {"Width", MemberSetting, &WidthRow},
    {"WidthFormat", MemberSetting, &FormatWidthRow},
    {"ArticleAlpha", MemberSetting, &ArticleAlphaRow},
    {"ArticleNum", MemberSetting, &ArticleNumRow},
    {"ArticleIgnoreSp", MemberSetting, &IgnoreSpArticleRow},
    {"ArticleSkipSp", MemberSetting, &ArticleSpaceRow},
    {"ReadOnly", MemberSetting, &ReadOnlyRow},
    {"OverWriteMode", MemberSetting, &OverWriteModeRow},
    {"Modify", MemberSetting, &ModifiedRow},
    {"NoLoadNoCnv", MemberSetting, &NoLoadNoChangeRow},
    {"VChangeSave", MemberSetting, &QueryChangeSaveRow},
    {"FillZenSp", MemberSetting, &FreeCursorZenRow},
    {"FreeCursor", MemberSetting, &FreeCursorRow},
    {"DeleteLastSpace", MemberSetting, &DelLastSpRow},
    {"DeleteLastZSpace", MemberSetting, &DelLastZspRow},
    {"DeleteLastTab", MemberSetting, &DelLastTabRow},
    {"KeywordNum", MemberShiftedNumber, &KeywordNumRow},
    {"CnvTabSpace", MemberShiftedNumber, &TabToSpaceRow},
    {"ImeNextOpen", MemberShiftedNumber, &OpenImeModeRow},
    {"AutoIndent", MemberAutoIndent, nullptr},
    {"PageLine", MemberPageLine, nullptr},
    {"ReturnCode", MemberReturnCode, nullptr},
    {"TextMode", MemberTextMode, nullptr},
    {"StyleNo", MemberStyleNo, nullptr},
    {"InterLine", MemberInterLine, nullptr},
    {"KanjiCode", MemberKanjiCode, nullptr},
    {"EUC", MemberEuc, nullptr},
    {"FontName$", MemberFontName, nullptr},
    {"FontSize", MemberFontSize, nullptr},
    {"FontNameSize", MemberFontNameSize, nullptr},
    {"FontProportional", MemberFontProportional, nullptr},
    {"CharPitch", MemberCharPitch, nullptr},
    {"DictionaryUse", MemberDictionaryUse, nullptr},
    {"DictionaryUseAll", MemberDictionaryUseAll, nullptr},
    {"MailTextAuto", MemberMailTextAuto, nullptr},
    {"Caption$", MemberCaptionText, &CaptionMark},
    {"Article$", MemberCaptionText, nullptr},
    {"HelpFileName$", MemberDocumentHelpFile, nullptr},
    {nullptr, nullptr, nullptr},
};

void BindDocumentSettingMembers(MemberBinder bind) { BindMemberList(bind, Settings); }
