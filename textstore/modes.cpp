// The mode store: ten per-file-type sets of document settings in the mode
// file, sections [MODE1]..[MODE10], chosen by file-name patterns.  Promise:
// what is written is read back the same (captions with TAB, '\' and
// trailing blanks included); a mode whose File is empty is not in use.
#include "textstore/modes.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/services.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/modedlg.rh"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/profile.h"
#include "textstore/dialogrun.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Settings travel between three places: the mode file, an in-memory array of records, and live
// documents. Loading and saving both walk two tables that tie a key to a byte offset in a
// Document, passing through one shared work image, while strings go into buffers owned by the
// record. LoadModeFile has to run first, since until then there are no records and lookups find
// nothing. A mode reaches a document by CopyModeToDocument, followed by font and layout calls; the
// dialogs take the reverse way, storing the active document's settings in a record and writing
// that record out.
[[maybe_unused]] static const char Version[] = "@(#)modes.cpp version=1";

// Array of MODE_COUNT records, null before LoadModeFile and after FreeModeRecords. It is allocated
// once and kept when the file is read again, so record pointers stay valid until FreeModeRecords.
static ModeRecord* Modes;
// Staging copy for the table-driven reads and writes. It is shared by LoadModeFile and
// SaveModeRecord and not cleared between modes, so a value left by one mode stays until something
// writes over it.
static Document ModeWorkImage;
static char ModeFilePath[PATH_BUFFER_SIZE];
// Zero-based, while file sections and messages show it plus one. The list page sets it before the
// save dialog runs, and that dialog reads its target from here.
int SelectedModeIndex;

// Rows of the mode file: fields of the work image.  A number row whose
// maximum is below 100 fills a one-byte field, any other a 16-bit field.
struct ModeFlagRow {
    // Name of the key in the mode file; a null Key ends the table. Renaming a key makes the value
    // in existing files unfindable, so those modes fall back to Default.
    const char* Key;
    size_t Offset;
    uint8_t Default;
};
struct ModeNumberRow {
    const char* Key;
    size_t Offset;
    // The bounds and default are handed to ParseSettingNumber. Maximum has a second role: both
    // loading and saving take the field's width from it, so raising it from 99 to 100 also calls
    // for a 16-bit field.
    uint16_t Minimum, Maximum, Default;
};

// A new on/off setting needs a row here, a size check below and a line in CopyModeToDocument;
// without the last it would be kept in the file but not reach a document. Row order has no effect
// on reading, as values are found by key.
const ModeFlagRow ModeFileBoolRows[] = {
    {"PrintTab", offsetof(Document, PrintTab), 1},
    {"PrintReturn", offsetof(Document, PrintReturn), 1},
    {"PrintFold", offsetof(Document, PrintFold), 1},
    {"PrintEOF", offsetof(Document, PrintEOF), 1},
    {"PrintUnderEOF", offsetof(Document, PrintUnderEOF), 1},
    {"PrintModify", offsetof(Document, PrintModify), 1},
    {"PrintNumber", offsetof(Document, PrintNumber), 0},
    {"PrintStatusLine", offsetof(Document, PrintStatusLine), 1},
    {"PrintRuler", offsetof(Document, PrintRuler), 0},
    {"PrintVScroll", offsetof(Document, PrintVScroll), 1},
    {"PrintHScroll", offsetof(Document, PrintHScroll), 0},
    {"Wordwrap", offsetof(Document, Wordwrap), 0},
    {"PrintPage", offsetof(Document, PrintPage), 0},
    {"LineScr", offsetof(Document, LineScr), 0},
    {"FreeCursor", offsetof(Document, FreeCursor), 0},
    {"ColorString", offsetof(Document, ColorString), 0},
    {"ColorComment", offsetof(Document, ColorComment), 0},
    {"ColorKeyword", offsetof(Document, ColorKeyword), 0},
    {"DelLastSp", offsetof(Document, DelLastSp), 0},
    {"DelLastZsp", offsetof(Document, DelLastZsp), 0},
    {"DelLastTab", offsetof(Document, DelLastTab), 0},
    {"NoLoadNoChange", offsetof(Document, NoLoadNoChange), 0},
    {"QueryChangeSave", offsetof(Document, QueryChangeSave), 1},
    {"PrintCaption", offsetof(Document, PrintCaption), 0},
    {"ColumnScr", offsetof(Document, ColumnScr), 0},
    {"TopKinsoku", offsetof(Document, TopKinsoku), 0},
    {"BottomKinsoku", offsetof(Document, BottomKinsoku), 0},
    {"ReturnKinsoku", offsetof(Document, ReturnKinsoku), 0},
    {"PrintWidthRule", offsetof(Document, PrintWidthRule), 1},
    {"AutoIndentZen", offsetof(Document, AutoIndentZen), 0},
    {"PrintZenSpace", offsetof(Document, PrintZenSpace), 0},
    {"PrVertRule", offsetof(Document, PrVertRule), 0},
    {"IgnoreSpCaption", offsetof(Document, IgnoreSpCaption), 0},
    {"FreeCursorZen", offsetof(Document, FreeCursorZen), 0},
    {"UseDictionary", offsetof(Document, UseDictionary), 0},
    {"UseDic1", offsetof(Document, UseDic1), 0},
    {"UseDic2", offsetof(Document, UseDic2), 0},
    {"UseDic3", offsetof(Document, UseDic3), 0},
    {"UseDic4", offsetof(Document, UseDic4), 0},
    {"UseDic5", offsetof(Document, UseDic5), 0},
    {"LineRule", offsetof(Document, LineRule), 0},
    {"CaptionNum", offsetof(Document, CaptionNum), 0},
    {"CaptionAlp", offsetof(Document, CaptionAlp), 0},
    {"CaptionDai", offsetof(Document, CaptionDai), 0},
    {"MailText", offsetof(Document, MailText), 0},
    {"PrQuote", offsetof(Document, PrQuote), 0},
    {"ColumnTotal", offsetof(Document, ColumnTotal), 0},
    {"InterLineSolid", offsetof(Document, InterLineSolid), 0},
    {"MailTextNeedCr", offsetof(Document, MailTextNeedCr), 0},
    {"ArticleFormat", offsetof(Document, ArticleFormat), 0},
    {"QuoteName", offsetof(Document, QuoteName), 0},
    {"NotFmtHdr", offsetof(Document, NotFmtHdr), 0},
    {"Kumimoji", offsetof(Document, Kumimoji), 0},
    {"ArticleSpace", offsetof(Document, ArticleSpace), 0},
    {"ArticleNum", offsetof(Document, ArticleNum), 0},
    {"ArticleAlpha", offsetof(Document, ArticleAlpha), 0},
    {"IgnoreSpArticle", offsetof(Document, IgnoreSpArticle), 0},
    {"WordwrapAll", offsetof(Document, WordwrapAll), 0},
    {nullptr, 0, 0},
};

// Width shows that the threshold, not the value, decides the size: 254 would fit in a byte, yet
// its maximum is not below 100, so two bytes are read and written.
const ModeNumberRow ModeFileIntRows[] = {
    {"PageLine", offsetof(Document, PageLine), 1, 999, 60},
    {"Width", offsetof(Document, Width), 20, 254, 80},
    {"AutoIndent", offsetof(Document, AutoIndent), 0, 2, 0},
    {"TabStop", offsetof(Document, TabStop), 4, 8, 8},
    {"Language", offsetof(Document, Language), 0, 9, 0},
    {"KeywordNum", offsetof(Document, KeywordNum), 0, 2, 0},
    {"TabToSpace", offsetof(Document, TabToSpace), 0, 2, 0},
    {"OpenImeMode", offsetof(Document, OpenImeMode), 0, 2, 0},
    {"InterLine", offsetof(Document, InterLine), 0, 9, 0},
    {"Fontsize", offsetof(Document, Fontsize), 10, 99, 18},
    {"cntTopKinsoku", offsetof(Document, cntTopKinsoku), 0, 3, 1},
    {"cntBottomKinsoku", offsetof(Document, cntBottomKinsoku), 0, 3, 1},
    {"VertKeta", offsetof(Document, VertKeta), 2, 80, 8},
    {"xDotSpace", offsetof(Document, xDotSpace), 0, 9, 0},
    {"FormatWidth", offsetof(Document, FormatWidth), 20, 254, 70},
    {"RIndent", offsetof(Document, RIndent), 0, 99, 0},
    {nullptr, 0, 0, 0, 0},
};

// The tables reach fields by raw offset, where the compiler checks no types. These checks stop the
// build if a field's size no longer matches its row: were PageLine to shrink to one byte, the
// two-byte copy would spill into whatever follows it. Each new row needs its own check.
static_assert(sizeof(Document::PrintTab) == 1);
static_assert(sizeof(Document::PrintReturn) == 1);
static_assert(sizeof(Document::PrintFold) == 1);
static_assert(sizeof(Document::PrintEOF) == 1);
static_assert(sizeof(Document::PrintUnderEOF) == 1);
static_assert(sizeof(Document::PrintModify) == 1);
static_assert(sizeof(Document::PrintNumber) == 1);
static_assert(sizeof(Document::PrintStatusLine) == 1);
static_assert(sizeof(Document::PrintRuler) == 1);
static_assert(sizeof(Document::PrintVScroll) == 1);
static_assert(sizeof(Document::PrintHScroll) == 1);
static_assert(sizeof(Document::Wordwrap) == 1);
static_assert(sizeof(Document::PrintPage) == 1);
static_assert(sizeof(Document::LineScr) == 1);
static_assert(sizeof(Document::FreeCursor) == 1);
static_assert(sizeof(Document::ColorString) == 1);
static_assert(sizeof(Document::ColorComment) == 1);
static_assert(sizeof(Document::ColorKeyword) == 1);
static_assert(sizeof(Document::DelLastSp) == 1);
static_assert(sizeof(Document::DelLastZsp) == 1);
static_assert(sizeof(Document::DelLastTab) == 1);
static_assert(sizeof(Document::NoLoadNoChange) == 1);
static_assert(sizeof(Document::QueryChangeSave) == 1);
static_assert(sizeof(Document::PrintCaption) == 1);
static_assert(sizeof(Document::ColumnScr) == 1);
static_assert(sizeof(Document::TopKinsoku) == 1);
static_assert(sizeof(Document::BottomKinsoku) == 1);
static_assert(sizeof(Document::ReturnKinsoku) == 1);
static_assert(sizeof(Document::PrintWidthRule) == 1);
static_assert(sizeof(Document::AutoIndentZen) == 1);
static_assert(sizeof(Document::PrintZenSpace) == 1);
static_assert(sizeof(Document::PrVertRule) == 1);
static_assert(sizeof(Document::IgnoreSpCaption) == 1);
static_assert(sizeof(Document::FreeCursorZen) == 1);
static_assert(sizeof(Document::UseDictionary) == 1);
static_assert(sizeof(Document::UseDic1) == 1);
static_assert(sizeof(Document::UseDic2) == 1);
static_assert(sizeof(Document::UseDic3) == 1);
static_assert(sizeof(Document::UseDic4) == 1);
static_assert(sizeof(Document::UseDic5) == 1);
static_assert(sizeof(Document::LineRule) == 1);
static_assert(sizeof(Document::CaptionNum) == 1);
static_assert(sizeof(Document::CaptionAlp) == 1);
static_assert(sizeof(Document::CaptionDai) == 1);
static_assert(sizeof(Document::MailText) == 1);
static_assert(sizeof(Document::PrQuote) == 1);
static_assert(sizeof(Document::ColumnTotal) == 1);
static_assert(sizeof(Document::InterLineSolid) == 1);
static_assert(sizeof(Document::MailTextNeedCr) == 1);
static_assert(sizeof(Document::ArticleFormat) == 1);
static_assert(sizeof(Document::QuoteName) == 1);
static_assert(sizeof(Document::NotFmtHdr) == 1);
static_assert(sizeof(Document::Kumimoji) == 1);
static_assert(sizeof(Document::ArticleSpace) == 1);
static_assert(sizeof(Document::ArticleNum) == 1);
static_assert(sizeof(Document::ArticleAlpha) == 1);
static_assert(sizeof(Document::IgnoreSpArticle) == 1);
static_assert(sizeof(Document::WordwrapAll) == 1);
static_assert(sizeof(Document::PageLine) == 2);
static_assert(sizeof(Document::Width) == 2);
static_assert(sizeof(Document::AutoIndent) == 1);
static_assert(sizeof(Document::TabStop) == 1);
static_assert(sizeof(Document::Language) == 1);
static_assert(sizeof(Document::KeywordNum) == 1);
static_assert(sizeof(Document::TabToSpace) == 1);
static_assert(sizeof(Document::OpenImeMode) == 1);
static_assert(sizeof(Document::InterLine) == 1);
static_assert(sizeof(Document::Fontsize) == 1);
static_assert(sizeof(Document::cntTopKinsoku) == 1);
static_assert(sizeof(Document::cntBottomKinsoku) == 1);
static_assert(sizeof(Document::VertKeta) == 1);
static_assert(sizeof(Document::xDotSpace) == 1);
static_assert(sizeof(Document::FormatWidth) == 2);
static_assert(sizeof(Document::RIndent) == 1);

// Gives null for an index outside 0 to MODE_COUNT - 1 and when nothing is loaded, so callers can
// pass an unchecked index and test the result. The record may still be one that is not in use.
ModeRecord* GetModeRecord(int mode) {
    if (!Modes || mode < 0 || mode >= MODE_COUNT) return nullptr;
    return &Modes[mode];
}

// Has to come before LoadModeFile to decide which file is read. Null or an empty path clears the
// setting, and the next use then builds the default path again.
void SetModeFilePath(const char* path) { std::snprintf(ModeFilePath, sizeof ModeFilePath, "%s", path ? path : ""); }

// Fills in the default path on first use and keeps it, so later loads and saves work on the same
// file until SetModeFilePath changes it.
static const char* ModeFile() {
    if (!ModeFilePath[0]) std::snprintf(ModeFilePath, sizeof ModeFilePath, "%s/VJWMODE.INI", GetProgramDirectory());
    return ModeFilePath;
}

// Undoes the comma that SaveModeRecord adds behind a caption or article so that trailing blanks
// are not at the end of the line. Just one is taken off: a text "a," is stored as "a,," and comes
// back as "a,".
static void DropOneComma(char* s) {
    size_t n = std::strlen(s);
    if (n && s[n - 1] == ',') s[n - 1] = 0;
}

// Turns a failed lookup into an empty string, so the caller's buffer holds text in either case and
// an absent key is handled like an empty value.
static void GetString(Profile* p, const char* section, const char* key, char* out, int size) {
    if (!ProfileGetString(p, section, key, out, size)) out[0] = 0;
}

// Returns 0 only when the records cannot be allocated. A mode file that cannot be opened still
// gives 1: on a first load the ten zeroed records are simply not in use, and on a later one the
// records keep what they had.
int LoadModeFile() {
    // calloc matters here: a zeroed File is the empty string, which marks a mode as not in use.
    if (!Modes) Modes = static_cast<ModeRecord*>(std::calloc(MODE_COUNT, sizeof(ModeRecord)));
    if (!Modes) {
        LOG_ERROR0();
        return 0;
    }
    Profile* p = ProfileOpen(ModeFile());
    if (!p) return 1;
    for (int n = 0; n < MODE_COUNT; ++n) {
        ModeRecord& m = Modes[n];
        char section[16];
        std::snprintf(section, sizeof section, "MODE%d", n + 1);
        char value[PROFILE_LINE_SIZE];
        GetString(p, section, "File", value, sizeof value);
        // Each text is cut to its field's size less one before strcpy, because value can hold a
        // whole profile line, which may be longer than the field.
        StrTruncateDbcs(value, sizeof m.File - 1);
        std::strcpy(m.File, value);
        // Skips the remaining keys of an unused mode. When the file is read again, the record's
        // other members keep their earlier contents, so File has to be tested before they are
        // used.
        if (!m.File[0]) continue;
        GetString(p, "", "Comment", value, sizeof value);
        StrTruncateDbcs(value, sizeof m.Comment - 1);
        std::strcpy(m.Comment, value);
        // Byte view of the work image, through which the row offsets address its fields.
        auto* image = reinterpret_cast<uint8_t*>(&ModeWorkImage);
        for (const ModeFlagRow* r = ModeFileBoolRows; r->Key; ++r) {
            GetString(p, "", r->Key, value, sizeof value);
            // Every row writes its field, with the default when the key is absent. Without that, a
            // missing key would take over the value of the mode read before it.
            image[r->Offset] = value[0] ? ParseTrueFalse(value, r->Default) : r->Default;
        }
        for (const ModeNumberRow* r = ModeFileIntRows; r->Key; ++r) {
            GetString(p, "", r->Key, value, sizeof value);
            uint16_t v = ParseSettingNumber(value, r->Minimum, r->Maximum, r->Default);
            if (r->Maximum < 100)
                image[r->Offset] = uint8_t(v);
            else
                std::memcpy(image + r->Offset, &v, sizeof v);
        }
        GetString(p, "", "StopIndent", value, sizeof value);
        StrTruncateDbcs(value, sizeof ModeWorkImage.StopIndent - 1);
        std::strcpy(ModeWorkImage.StopIndent, value);
        // The file holds PrintNumber as a plain truth value, while memory uses 6 or 0. Saving
        // tests for nonzero, so the 6 goes out as TRUE and becomes 6 again on the next load.
        ModeWorkImage.PrintNumber = ModeWorkImage.PrintNumber ? 6 : 0;
        // The range in the table admits 4 to 8, but only the two ends are accepted. A file with
        // TabStop 6 passes the range check and is turned into 8 here.
        if (ModeWorkImage.TabStop != 4 && ModeWorkImage.TabStop != 8) ModeWorkImage.TabStop = 8;
        // Runs after the tables and the PrintNumber conversion, so it works on the settings in
        // their final form.
        UpdateTextTopOffset(&ModeWorkImage);
        for (int i = 0; i < HELP_FILE_COUNT; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "Help%d", i);
            GetString(p, "", key, value, sizeof value);
            StrTruncateDbcs(value, sizeof m.Help[i] - 1);
            std::strcpy(m.Help[i], value);
        }
        for (int i = 0; i < CAPTION_COUNT; ++i) {
            char key[16];
            // Read into a buffer big enough for the escaped form, then undo
            // the escapes and cut: a caption near its limit keeps its tail.
            std::snprintf(key, sizeof key, "Caption%d", i);
            GetString(p, "", key, value, sizeof value);
            // The comma goes before the escapes are undone, the reverse of saving, which escapes
            // first and then appends it. Articles are written without escapes, so below they only
            // lose their comma.
            DropOneComma(value);
            char plain[PROFILE_LINE_SIZE];
            UnescapeTabsBackslashes(plain, sizeof plain, value);
            StrTruncateDbcs(plain, CAPTION_SIZE - 1);
            std::strcpy(m.Caption[i], plain);
            std::snprintf(key, sizeof key, "Article%d", i);
            GetString(p, "", key, value, sizeof value);
            DropOneComma(value);
            StrTruncateDbcs(value, CAPTION_SIZE - 1);
            std::strcpy(m.Article[i], value);
        }
        GetString(p, "", "Fontname", value, sizeof value);
        StrTruncateDbcs(value, sizeof m.Fontname - 1);
        std::strcpy(m.Fontname, value);
        // The image is copied into the record only when all its fields are set; the strings read
        // above went straight into the record's own buffers.
        m.Settings = ModeWorkImage;
    }
    ProfileClose(p);
    return 1;
}

// Writes one mode and leaves the other sections as they are. Returns 0 for an invalid index, when
// no records are loaded, or when the file cannot be opened or saved; a failed save is also logged.
int SaveModeRecord(int mode) {
    ModeRecord* m = GetModeRecord(mode);
    if (!m) return 0;
    Profile* p = ProfileOpen(ModeFile());
    if (!p) return 0;
    char section[16];
    std::snprintf(section, sizeof section, "MODE%d", mode + 1);
    ProfileSetString(p, section, "File", m->File);
    ProfileSetString(p, section, "Comment", m->Comment);
    // For an unused mode only File and Comment are written. The empty File is enough to make the
    // next load skip the section, and its other keys are not touched.
    if (m->File[0]) {
        // Brings the settings into the work image so that the same offsets serve as in loading.
        // This overwrites whatever an earlier load or save left there.
        ModeWorkImage = m->Settings;
        auto* image = reinterpret_cast<const uint8_t*>(&ModeWorkImage);
        for (const ModeFlagRow* r = ModeFileBoolRows; r->Key; ++r)
            ProfileSetString(p, section, r->Key, image[r->Offset] ? "TRUE" : "FALSE");
        for (const ModeNumberRow* r = ModeFileIntRows; r->Key; ++r) {
            uint16_t v;
            if (r->Maximum < 100) {
                v = image[r->Offset];
            } else {
                std::memcpy(&v, image + r->Offset, sizeof v);
            }
            // A 16-bit value has at most five digits (65535), so eight bytes hold it with its
            // terminator.
            char text[8];
            std::snprintf(text, sizeof text, "%u", unsigned(v));
            ProfileSetString(p, section, r->Key, text);
        }
        ProfileSetString(p, section, "StopIndent", ModeWorkImage.StopIndent);
        // Sized for the worst case: a caption of CAPTION_SIZE - 1 bytes, each escaped to two,
        // takes 2 * CAPTION_SIZE - 2 bytes, and the comma and terminator bring it to 2 *
        // CAPTION_SIZE.
        char key[16], value[2 * CAPTION_SIZE + 2];
        for (int i = 0; i < HELP_FILE_COUNT; ++i) {
            std::snprintf(key, sizeof key, "Help%d", i);
            ProfileSetString(p, section, key, m->Help[i]);
        }
        for (int i = 0; i < CAPTION_COUNT; ++i) {
            std::snprintf(key, sizeof key, "Caption%d", i);
            // The limit is one less than the buffer, which keeps a byte free for the comma that
            // strcat adds.
            EscapeTabsBackslashes(value, sizeof value - 1, m->Caption[i]);
            std::strcat(value, ",");
            ProfileSetString(p, section, key, value);
            std::snprintf(key, sizeof key, "Article%d", i);
            std::snprintf(value, sizeof value, "%s,", m->Article[i]);
            ProfileSetString(p, section, key, value);
        }
        ProfileSetString(p, section, "Fontname", m->Fontname);
    }
    if (!ProfileSave(p, ModeFile())) {
        LOG_ERROR("%s", ModeFile());
        return 0;
    }
    return 1;
}

// Returns the lowest-numbered mode with a matching pattern, or -1 for none, so where patterns
// overlap the mode order decides. Both sides are put in upper case first, which makes the
// comparison ignore case.
int FindModeForFile(const char* path) {
    if (!Modes || !path) return -1;
    char file[PATH_BUFFER_SIZE];
    std::snprintf(file, sizeof file, "%s", path);
    // The double-byte version is needed because a bytewise conversion could alter the second byte
    // of a two-byte character that happens to have the code of a small letter.
    StrUprDbcs(file);
    for (int m = 0; m < MODE_COUNT; ++m) {
        if (!Modes[m].File[0]) continue;
        // Works on a copy, since splitting the list puts terminators into it and the stored
        // patterns must stay whole.
        char list[sizeof Modes[m].File];
        std::strcpy(list, Modes[m].File);
        StrUprDbcs(list);
        // Walks the patterns separated by semicolons. With "*.C;*.H" the first round sees "*.C"
        // and next points at "*.H"; in the last round next is null and ends the loop, as does the
        // empty rest after a final semicolon.
        for (char* item = list; item && *item;) {
            char* next = StrChrDbcs(item, ';');
            if (next) *next++ = 0;
            char namePattern[PATH_BUFFER_SIZE], extPattern[PATH_BUFFER_SIZE];
            // Splits at the first dot, which stays with the extension: "*.TXT" gives "*" and
            // ".TXT". A pattern without a dot, such as "README", gets "." as its extension.
            char* dot = StrChrDbcs(item, '.');
            if (dot) {
                std::snprintf(namePattern, sizeof namePattern, "%.*s", int(dot - item), item);
                std::snprintf(extPattern, sizeof extPattern, "%s", dot);
            } else {
                std::snprintf(namePattern, sizeof namePattern, "%s", item);
                std::strcpy(extPattern, ".");
            }
            // Limits patterns to the 8.3 form, the extension's four characters including the dot.
            // "*.HTML" yields ".HTML" with five, so it is passed over and matches nothing.
            if (std::strlen(namePattern) <= 8 && std::strlen(extPattern) <= 4 &&
                MatchFileName83(file, namePattern, extPattern))
                return m;
            item = next;
        }
    }
    return -1;
}

// A null target is skipped, so a document without a buffer for a text goes without it. The caller
// vouches that the target really has size bytes.
static void CopyText(char* to, const char* from, size_t size) {
    if (!to) return;
    std::snprintf(to, size, "%s", from);
}

// Copies field by field because a Document also holds state of its own text and window, which a
// whole assignment would destroy. It neither redraws nor checks that the mode is in use; ApplyMode
// and ApplyModeLight do the check and the follow-up calls.
void CopyModeToDocument(Document* doc, int mode) {
    ModeRecord* record = GetModeRecord(mode);
    if (!doc || !record) return;
    const Document& s = record->Settings;
    doc->StyleNo = int16_t(mode);
    doc->PrintTab = s.PrintTab;
    doc->PrintReturn = s.PrintReturn;
    doc->PrintFold = s.PrintFold;
    doc->PrintEOF = s.PrintEOF;
    doc->PrintUnderEOF = s.PrintUnderEOF;
    doc->PrintModify = s.PrintModify;
    doc->PrintNumber = s.PrintNumber;
    doc->PrintRuler = s.PrintRuler;
    doc->PrintVScroll = s.PrintVScroll;
    doc->PrintHScroll = s.PrintHScroll;
    doc->LineScr = s.LineScr;
    doc->Width = s.Width;
    doc->FreeCursor = s.FreeCursor;
    doc->AutoIndent = s.AutoIndent;
    doc->TabStop = s.TabStop;
    doc->Language = s.Language;
    doc->ColorString = s.ColorString;
    doc->ColorComment = s.ColorComment;
    doc->ColorKeyword = s.ColorKeyword;
    doc->KeywordNum = s.KeywordNum;
    doc->Wordwrap = s.Wordwrap;
    doc->TabToSpace = s.TabToSpace;
    doc->DelLastSp = s.DelLastSp;
    doc->DelLastZsp = s.DelLastZsp;
    doc->DelLastTab = s.DelLastTab;
    doc->NoLoadNoChange = s.NoLoadNoChange;
    doc->OpenImeMode = s.OpenImeMode;
    doc->PrintCaption = s.PrintCaption;
    doc->PrintPage = s.PrintPage;
    doc->PrintWidthRule = s.PrintWidthRule;
    doc->PageLine = s.PageLine;
    doc->QueryChangeSave = s.QueryChangeSave;
    doc->ColumnScr = s.ColumnScr;
    doc->InterLinePixels = s.InterLinePixels;
    doc->InterLine = s.InterLine;
    doc->TateYoko = s.TateYoko;
    doc->TopKinsoku = s.TopKinsoku;
    doc->cntTopKinsoku = s.cntTopKinsoku;
    doc->BottomKinsoku = s.BottomKinsoku;
    doc->cntBottomKinsoku = s.cntBottomKinsoku;
    doc->ReturnKinsoku = s.ReturnKinsoku;
    doc->AutoIndentZen = s.AutoIndentZen;
    doc->PrintZenSpace = s.PrintZenSpace;
    doc->PrVertRule = s.PrVertRule;
    doc->VertKeta = s.VertKeta;
    doc->xDotSpace = s.xDotSpace;
    doc->IgnoreSpCaption = s.IgnoreSpCaption;
    doc->FreeCursorZen = s.FreeCursorZen;
    doc->UseDictionary = s.UseDictionary;
    doc->UseDic1 = s.UseDic1;
    doc->UseDic2 = s.UseDic2;
    doc->UseDic3 = s.UseDic3;
    doc->UseDic4 = s.UseDic4;
    doc->UseDic5 = s.UseDic5;
    doc->PrintStatusLine = s.PrintStatusLine;
    doc->LineRule = s.LineRule;
    doc->CaptionNum = s.CaptionNum;
    doc->CaptionAlp = s.CaptionAlp;
    doc->CaptionDai = s.CaptionDai;
    doc->MailText = s.MailText;
    doc->PrQuote = s.PrQuote;
    doc->FormatWidth = s.FormatWidth;
    doc->ColumnTotal = s.ColumnTotal;
    doc->InterLineSolid = s.InterLineSolid;
    doc->MailTextNeedCr = s.MailTextNeedCr;
    doc->ArticleFormat = s.ArticleFormat;
    doc->QuoteName = s.QuoteName;
    doc->NotFmtHdr = s.NotFmtHdr;
    doc->RIndent = s.RIndent;
    doc->Kumimoji = s.Kumimoji;
    doc->ArticleSpace = s.ArticleSpace;
    doc->IgnoreSpArticle = s.IgnoreSpArticle;
    doc->ArticleNum = s.ArticleNum;
    doc->ArticleAlpha = s.ArticleAlpha;
    doc->WordwrapAll = s.WordwrapAll;
    std::memcpy(doc->StopIndent, s.StopIndent, sizeof doc->StopIndent);
    for (int i = 0; i < HELP_FILE_COUNT; ++i) CopyText(doc->HelpFileName[i], record->Help[i], PATH_BUFFER_SIZE);
    for (int i = 0; i < CAPTION_COUNT; ++i) {
        CopyText(doc->Caption[i], record->Caption[i], CAPTION_SIZE);
        CopyText(doc->Article[i], record->Article[i], CAPTION_SIZE);
    }
    // Supplies a usable font when the record has none: an empty name becomes FixedSys, and a size
    // below 10, for instance 0, becomes 10.
    CopyText(doc->Fontname, record->Fontname[0] ? record->Fontname : "FixedSys", FONT_NAME_SIZE);
    doc->Fontsize = s.Fontsize < 10 ? 10 : s.Fontsize;
}

// Covers invalid indexes and missing records as well, so callers need no test of their own.
static bool InUse(int mode) {
    ModeRecord* m = GetModeRecord(mode);
    return m && m->File[0];
}

// Switches a document whose text is already shown, returning 0 without changes if the mode is not
// in use. View lines are remembered before the settings change and restored after the rewrap,
// because a new width can move text to other rows.
int ApplyMode(Document* doc, int mode) {
    if (!doc || !InUse(mode)) return 0;
    RememberViewLines(doc);
    CopyModeToDocument(doc, mode);
    // Font, text offset and layout follow the copy since they work from the new settings, and they
    // come before the rewrap so that it sees the finished layout.
    SetDocumentFont(doc, doc->Fontname, doc->Fontsize);
    UpdateTextTopOffset(doc);
    LayoutDocumentWindow(doc);
    RewrapDocument(doc);
    RestoreViewLines(doc);
    // The caption settings may have changed with the mode, so an outline built under the old ones
    // can no longer be relied on.
    InvalidateOutline();
    LoadAllForCommentState(doc);
    return 1;
}

// The short form of ApplyMode: it sets the font without redrawing and does not rewrap, restore the
// view, drop the outline or load more text. A caller that needs any of these has to see to it.
int ApplyModeLight(Document* doc, int mode) {
    if (!doc || !InUse(mode)) return 0;
    CopyModeToDocument(doc, mode);
    SetDocumentFontNoRedraw(doc, doc->Fontname, doc->Fontsize);
    UpdateTextTopOffset(doc);
    LayoutDocumentWindow(doc);
    return 1;
}

// Fills a record from the document and writes it to the mode file. Null or empty patterns make the
// mode unused, which is how the list page deletes one. Returns 0 if the document or record is
// missing or the user declines to overwrite.
int StoreDocumentSettingsAsMode(Document* doc, const char* comment, const char* patterns, int mode) {
    ModeRecord* m = GetModeRecord(mode);
    if (!doc || !m) return 0;
    if (!comment) comment = "";
    if (!patterns) patterns = "";
    // Asks only when a used mode would be replaced by settings from a document of another mode. A
    // document of style 2 stored over used mode 4 brings up the question for number 5; storing it
    // back to its own mode does not, nor does a deletion, whose patterns are empty.
    if (doc->StyleNo != SelectedModeIndex && patterns[0] && m->File[0] &&
        MessageDialogPrintf("設定の保存", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 404,
                            "書式設定 %u に上書き保存します\n以前の内容は失われます\nよろしいですか？",
                            unsigned(SelectedModeIndex + 1)) != IDYES)
        return 0;
    doc->StyleNo = int16_t(SelectedModeIndex);
    // Takes the whole document, state that is no setting included; CopyModeToDocument later picks
    // out just the fields it names.
    m->Settings = *doc;
    std::snprintf(m->File, sizeof m->File, "%s", patterns);
    StrTruncateDbcs(m->File, sizeof m->File - 1);
    std::snprintf(m->Comment, sizeof m->Comment, "%s", comment);
    StrTruncateDbcs(m->Comment, sizeof m->Comment - 1);
    // The document's texts can be null, which is stored as an empty string. They are copied into
    // the record's own arrays so that the mode does not depend on the document's buffers.
    auto copy = [](char* to, size_t size, const char* from) {
        std::snprintf(to, size, "%s", from ? from : "");
        StrTruncateDbcs(to, uint16_t(size - 1));
    };
    for (int i = 0; i < HELP_FILE_COUNT; ++i) copy(m->Help[i], sizeof m->Help[i], doc->HelpFileName[i]);
    for (int i = 0; i < CAPTION_COUNT; ++i) {
        copy(m->Caption[i], sizeof m->Caption[i], doc->Caption[i]);
        copy(m->Article[i], sizeof m->Article[i], doc->Article[i]);
    }
    copy(m->Fontname, sizeof m->Fontname, doc->Fontname);
    SaveModeRecord(mode);
    return 1;
}

// Takes the active document as the source and does nothing, returning 0, when there is none. The
// window argument is not used.
int StoreDocumentAsMode(HWND, const char* comment, const char* patterns, int mode) {
    Document* doc = MakeActiveDocumentCurrent();
    if (!doc) return 0;
    return StoreDocumentSettingsAsMode(doc, comment, patterns, mode);
}

// Edits the comment and patterns for SelectedModeIndex, which the caller must have set. It ends
// with 1 once the mode is stored and with 2 on cancel.
BOOL SaveModeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        char text[64];
        std::snprintf(text, sizeof text, "設定番号 %d に保存します", SelectedModeIndex + 1);
        SetDlgItemText(dialog, IDC_SAVE_MODE_TITLE, text);
        ModeRecord* m = GetModeRecord(SelectedModeIndex);
        // These limits go with the sizes read back under IDOK: 20 and 64 characters plus a
        // terminator make 21 and 65.
        SendMessage(GetDlgItem(dialog, IDC_SAVE_MODE_COMMENT), EM_LIMITTEXT, 20, 0);
        SendMessage(GetDlgItem(dialog, IDC_SAVE_MODE_FILES), EM_LIMITTEXT, 64, 0);
        SetDlgItemText(dialog, IDC_SAVE_MODE_COMMENT, m ? m->Comment : "");
        SetDlgItemText(dialog, IDC_SAVE_MODE_FILES, m ? m->File : "");
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK) {
            char comment[32], patterns[80];
            GetDlgItemText(dialog, IDC_SAVE_MODE_COMMENT, comment, 21);
            GetDlgItemText(dialog, IDC_SAVE_MODE_FILES, patterns, 65);
            // An empty pattern list would mark the mode as unused, so it is refused with a beep
            // and the dialog stays open.
            if (!patterns[0]) {
                MessageBeep(0);
                return TRUE;
            }
            // If storing returns 0, as when the user declines to overwrite, the dialog stays open
            // with the input intact.
            if (StoreDocumentAsMode(GetParent(dialog), comment, patterns, SelectedModeIndex)) {
                LastDialogResult = uint16_t(id);
                EndDialog(dialog, 1);
            }
            return TRUE;
        }
        if (id == IDCANCEL) {
            LastDialogResult = uint16_t(id);
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// The mode-list page: fills the list with the ten modes.
static void FillModeList(HWND page) {
    HWND list = GetDlgItem(page, IDC_MODE_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < MODE_COUNT; ++i) {
        const ModeRecord* m = GetModeRecord(i);
        char line[96];
        // The tenth mode is shown as 0, which keeps the number one digit wide and the columns
        // aligned. With the dialog's limits a line takes at most 2 + 20 + 1 + 64 = 87 characters,
        // within the buffer.
        std::snprintf(line, sizeof line, "%d:%-20s %-40s", (i + 1) % 10, m ? m->Comment : "", m ? m->File : "");
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
    }
    SendMessage(list, LB_SETCURSEL, WPARAM(SelectedModeIndex), 0);
}

// Takes the row number as the mode number, so the list must stay in mode order. With no selection
// LB_GETCURSEL gives a negative value, and SelectedModeIndex is used instead.
static int ListSelection(HWND page) {
    int sel = int(SendMessage(GetDlgItem(page, IDC_MODE_LIST), LB_GETCURSEL, 0, 0));
    return sel >= 0 && sel < MODE_COUNT ? sel : SelectedModeIndex;
}

// Deleting and loading make sense only for a mode in use. With load false the load button keeps
// its present state, as when the page is being set up.
static void EnableModeButtons(HWND page, int mode, bool load) {
    EnableWindow(GetDlgItem(page, IDC_MODE_DELETE), InUse(mode));
    if (load) EnableWindow(GetDlgItem(page, IDC_MODE_LOAD), InUse(mode));
}

BOOL ModeListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // A fixed-width font is needed because FillModeList lines up its columns by padding with
        // blanks.
        SetItemFixedFont(page, IDC_MODE_LIST);
        FillModeList(page);
        EnableModeButtons(page, SelectedModeIndex, false);
        SubclassImeOffEdit(GetDlgItem(page, IDC_MODE_LIST));
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int sel = ListSelection(page);
        if (id == IDC_MODE_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
            EnableModeButtons(page, sel, true);
            return TRUE;
        }
        if (id == IDC_MODE_SAVE) {
            // Must be set before the dialog runs, as SaveModeDlgProc takes its target and its
            // initial texts from it.
            SelectedModeIndex = sel;
            if (RunDialog(SaveModeDlgProc, IDD_SAVE_MODE, GetParent(page)) == 1) {
                FillModeList(page);
                // The mode has been stored by now and cancelling would not bring the old one back,
                // so the button is relabelled as a close button.
                LabelCancelAsClose(page);
            }
            return TRUE;
        }
        if (id == IDC_MODE_DELETE) {
            if (MessageDialogPrintf("設定の削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 405,
                                    "書式設定 %u を削除してもよろしいですか？", unsigned(sel + 1)) == IDYES) {
                // The null comment and patterns become empty strings, and the empty File takes the
                // mode out of use in memory and in the file.
                StoreDocumentAsMode(page, nullptr, nullptr, sel);
                FillModeList(page);
                SetFocus(GetDlgItem(page, IDC_MODE_LIST));
                LabelCancelAsClose(page);
            }
            return TRUE;
        }
        if (id == IDC_MODE_LOAD) {
            // Set before the question, so the chosen row stays the selected mode even if the user
            // answers no.
            SelectedModeIndex = sel;
            if (MessageDialogPrintf("設定の読み込み", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 0,
                                    "%d 番の書式設定を読み込みます\nよろしいですか？", sel + 1) == IDYES) {
                Document* doc = MakeActiveDocumentCurrent();
                if (doc) {
                    ApplyMode(doc, sel);
                    LabelCancelAsClose(page);
                }
            }
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// Record pointers obtained earlier are invalid after this. The null lets lookups report nothing
// found, makes a second call harmless and has a later LoadModeFile allocate afresh.
void FreeModeRecords() {
    std::free(Modes);
    Modes = nullptr;
}
