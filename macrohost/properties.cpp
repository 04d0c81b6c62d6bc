// The member table that the macro engine compiles against and the callback
// through which every member, print and popup of a macro reaches the editor:
// which member may run when, on which document, with which refusal.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/services.h"
#include "macrohost/host.h"
#include "macrohost/members.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/winutil.h"

// Connects the macro engine to the editor. MacroPropertyTable builds one table on first use:
// member rows, handlers bound by name, then a row for each editor command. MacroCallback takes the
// row and the editor-wide bit from an id, checks the row's flags against the operation and the
// running event, chooses the document, fills the Macro globals and calls the handler. Text results
// go through one shared answer, so each replaces the last. Errors set MacroStopFlag and tell the
// engine, and the code that raised them must still return by itself.
[[maybe_unused]] static const char Version[] = "@(#)properties.cpp version=1";

// Set just before a property handler is called for writing. On reads and in methods it still holds
// an older value.
intptr_t MacroWriteValue;
// For a property this is the index, a number or a MacroString pointer; for a method it is the
// address of the engine's statement cursor.
intptr_t MacroArgument;
// Refreshed for document members. An editor-wide member sees a leftover value unless an event
// document is set, so its handler should not rely on it.
Document* MacroDocument;
// While this is set, property access works on it instead of the active or targeted window; methods
// still choose through MemberDocument.
Document* MacroEventDocument;
int16_t MacroEvent;

// Also the border inside PropertyTable: rows below it hold handler addresses, rows from it on hold
// command ids.
inline constexpr int MEMBER_ROWS = 318;
// The single text answer handed to the engine by address; every text-answering helper reuses it.
static PropertyString Answer;
char PropertyText[PROPERTY_TEXT_SIZE];
const void* MacroMemberData;

// Returns normally after telling the engine, so a caller has to leave by itself, often as "return
// RaiseMacroError(16), 0".
void RaiseMacroError(int16_t code)
{
    MacroStopFlag = 1;
    Engine.MacroFunction(4, reinterpret_cast<void*>(intptr_t(code)), nullptr);
}

void RaiseMacroErrorText(const char* text)
{
    MacroStopFlag = 1;
    Engine.MacroFunction(7, const_cast<char*>(text), nullptr);
}

// First half of a pair with MacroEndUpdate around a change to the document. In events 3, 5, 6 and
// 8 MacroExecuteInput drops the input of both halves.
void MacroBeginUpdate() { MacroExecuteInput(0, INPUT_SELECT_AND_CLAMP); }
// The visible part of the upkeep waits for the end of the run, or for
// whatever comes first that shows the document (FlushViewUpkeep): a member
// called row after row re-makes the caret and the status once, not each time.
void MacroEndUpdate()
{
    // A counter rather than a flag, so an outer deferral stays in force after this one is taken
    // back.
    ViewUpkeepDeferred++;
    MacroExecuteInput(0, INPUT_AFTER_CHANGE);
    ViewUpkeepDeferred--;
}

// Keeps the pointer without copying, so the text must stay valid until the engine has read the
// answer; a local buffer has to go through AnswerCopy. A negative length counts as 0 and null text
// as empty.
intptr_t AnswerText(const char* text, int length)
{
    Answer.Length = uint16_t(length < 0 ? 0 : length);
    Answer.Text = text ? text : "";
    return reinterpret_cast<intptr_t>(&Answer);
}

intptr_t AnswerCopy(const char* text)
{
    // Text too long for PropertyText is cut, and the length is measured on the copy.
    StrCopyNDbcs(PropertyText, text ? text : "", PROPERTY_TEXT_SIZE);
    return AnswerText(PropertyText, int(strlen(PropertyText)));
}

intptr_t AnswerPath(const char* path)
{
    AnswerCopy(path);
    // Converted in the copy, so the caller's path keeps its slashes. Answer already points at
    // PropertyText and its length was measured before, which holds because separators are replaced
    // one for one.
    SlashToBackslash(PropertyText);
    return reinterpret_cast<intptr_t>(&Answer);
}

// Both limits are allowed values. True means error 16 has been raised and the caller must return.
bool OutOfRange(intptr_t value, int32_t minimum, int32_t maximum)
{
    if (value >= minimum && value <= maximum) return false;
    RaiseMacroError(16);
    return true;
}

bool StoreSettingText(char* setting, int size, const char* text)
{
    const size_t length = strlen(text);
    // The terminator needs a byte too, so a size of 8 takes at most 7 bytes. A longer text raises
    // error 18 and leaves the old setting whole instead of being cut.
    if (length >= size_t(size)) {
        RaiseMacroError(18);
        return false;
    }
    memcpy(setting, text, length + 1);
    return true;
}

// The length is the low 14 bits of LengthWord, so 0x8005 gives 5. A null string gives length 0 and
// an empty text, which spares callers a test.
const char* MacroStringText(const MacroString* s, uint16_t* length)
{
    *length = s ? uint16_t(s->LengthWord & 0x3FFF) : 0;
    return s && s->Text ? s->Text : "";
}

// The engine owns the memory of its strings, so they go back through its function 1 and not
// through free.
void ReleaseMacroString(MacroString* s)
{
    if (s) Engine.MacroFunction(1, s, nullptr);
}

// Copies the string index into out as terminated text, cut to fit, and gives the string back to
// the engine. A handler with a string index has to do this once; MacroCallback releases the string
// itself only when it refuses the member.
void TakeStringIndex(char* out, int size)
{
    MacroString* s = reinterpret_cast<MacroString*>(MacroArgument);
    uint16_t length = 0;
    const char* text = MacroStringText(s, &length);
    int n = length < size - 1 ? length : size - 1;
    // Not splitting a double-byte character.
    int i = 0;
    // Advances by whole characters. With size 4 and the text "ab" plus one double-byte character,
    // n is 3: i reaches 2, the next step would end at 4, and out becomes "ab".
    while (i < n) {
        const int step = IsLeadByte(uint8_t(text[i])) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    memcpy(out, text, size_t(i));
    out[i] = 0;
    ReleaseMacroString(s);
    // The pointer is dead after the release, so it is cleared to keep it from being used or
    // released again.
    MacroArgument = 0;
}

// ---------------------------------------------------------------------------
// Method arguments

MethodArguments::MethodArguments()
    : Where(reinterpret_cast<uint8_t**>(MacroArgument)), Cursor(Where ? *Where : nullptr), Strings{}, StringCount(0)
{
}

// Texts obtained from Text are valid only until here, so handlers copy or use them while the
// object exists. The cursor is not written back; that takes an explicit Finish.
MethodArguments::~MethodArguments()
{
    for (int i = 0; i < StringCount; i++) ReleaseMacroString(Strings[i]);
}

// Has the engine evaluate one expression at the cursor and accepts it only if it has the wanted
// type, 1 for an integer or 2 for a string. On success the cursor stands behind the expression.
static bool Evaluate(uint8_t** cursor, int16_t wanted, intptr_t* value)
{
    if (!*cursor) return false;
    int16_t type = 0;
    *value = Engine.MacroCalc(cursor, &type);
    // The engine signals a failed expression by clearing the cursor. Only the stop flag is set
    // here; no further error is raised.
    if (!*cursor) {
        MacroStopFlag = 1;
        return false;
    }
    if (type != wanted) {
        // An unwanted string still belongs to this side and would leak unless released before the
        // type error.
        if (type == 2) ReleaseMacroString(reinterpret_cast<MacroString*>(*value));
        RaiseMacroError(9);
        return false;
    }
    return true;
}

// The caller has to release the returned string. Null alone is ambiguous, so failed tells a
// failure from a null string.
MacroString* ParseMacroStringArg(uint8_t** cursor, bool* failed)
{
    intptr_t v = 0;
    const bool ok = Evaluate(cursor, 2, &v);
    if (failed) *failed = !ok;
    return ok ? reinterpret_cast<MacroString*>(v) : nullptr;
}

int32_t ParseMacroIntArg(uint8_t** cursor, bool* failed)
{
    intptr_t v = 0;
    const bool ok = Evaluate(cursor, 1, &v);
    if (failed) *failed = !ok;
    // The failure value is also a valid integer, so callers that care must look at failed.
    return ok ? int32_t(v) : 0x7FFFFFFF;
}

bool MethodArguments::Int(int32_t* value)
{
    bool failed = false;
    const int32_t v = ParseMacroIntArg(&Cursor, &failed);
    // The target is untouched on failure, so a default set by the caller survives.
    if (failed) return false;
    *value = v;
    return true;
}

bool MethodArguments::Text(const char** text, uint16_t* length)
{
    bool failed = false;
    MacroString* s = ParseMacroStringArg(&Cursor, &failed);
    if (failed) return false;
    // Storing the string hands it to the destructor, which keeps the answered text pointer valid
    // while the handler works.
    if (StringCount < 12) Strings[StringCount++] = s;
    *text = MacroStringText(s, length);
    return true;
}

// Steps over a comma only if it is the very next byte; otherwise the cursor stays put, which makes
// it suitable for testing for an optional argument.
bool MethodArguments::Comma()
{
    if (!Cursor || *Cursor != ',') return false;
    Cursor++;
    return true;
}

// For a separator that must be there: a missing one raises error 14.
bool MethodArguments::NeedComma()
{
    if (Comma()) return true;
    RaiseMacroError(14);
    return false;
}

// The statement ends at a colon or a zero byte. A comma also answers false, so an argument left
// empty before a comma counts as omitted.
bool MethodArguments::More() const { return Cursor && *Cursor != ':' && *Cursor != 0 && *Cursor != ','; }

// Moves the engine's cursor past the parsed arguments; without it the engine would go on reading
// at the first argument. A cursor cleared by a failed evaluation is not written back.
void MethodArguments::Finish()
{
    if (Where && Cursor) *Where = Cursor;
}

// A text that editing methods insert: lead bytes followed by trail bytes,
// and while the 0xFF escape is on only the pairs it allows.  Raises error
// 16 and answers true when it is bad.
bool CheckMacroTextCodes(const char* text, uint16_t length)
{
    // Compared as unsigned bytes, because a plain char may be signed and then never reach 0xFD.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    for (uint16_t i = 0; i < length; i++) {
        const uint8_t c = p[i];
        if (IsLeadByte(c)) {
            // A lead byte at the very end is refused as well. The trail byte is skipped
            // afterwards, so it is never judged as a character of its own.
            if (i + 1 >= length || !IsTrailByte(p[i + 1])) return RaiseMacroError(16), true;
            i++;
        } else if (DoubleByteMode() && (c == 0x80 || c >= 0xFD)) {
            // In double-byte mode 0x80, 0xFD and 0xFE may not stand alone, and 0xFF needs a
            // following byte.
            if (c != 0xFF || i + 1 >= length) return RaiseMacroError(16), true;
            const uint8_t next = p[i + 1];
            // After 0xFF only 0x80, 0xFD to 0xFF or a lead byte may follow: FF 80 passes, FF 41
            // raises error 16.
            if (next != 0x80 && next < 0xFD && !IsLeadByte(next)) return RaiseMacroError(16), true;
            i++;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The table

static const MacroPropertyEntry MemberRows[MEMBER_ROWS] = {
    {"@ActiveFile", 0, 0x4044},
    {"@ActiveFrame", 0, 0x4010},
    {"@Activehwnd", 0, 0x4010},
    {"@Activehwnd2", 0, 0x0010},
    {"Append", 0, 0x0044},
    {"Article$", 0, 0x042A},
    {"ArticleAlpha", 0, 0x0405},
    {"ArticleIgnoreSp", 0, 0x0405},
    {"ArticleIndent", 0, 0x0405},
    {"ArticleNum", 0, 0x0405},
    {"ArticleSkipSp", 0, 0x0405},
    {"@AutoBackup", 0, 0x0005},
    {"@AutoBackupCount", 0, 0x0005},
    {"@AutoBackupDelClose", 0, 0x0005},
    {"@AutoBackupDelSave", 0, 0x0005},
    {"@AutoBackupMin", 0, 0x0005},
    {"@AutoBackupSec", 0, 0x0005},
    {"AutoIndent", 0, 0x0405},
    {"@BackupDir$", 0, 0x000A},
    {"@BinderDir$", 0, 0x0008},
    {"@BinderFile$", 0, 0x0028},
    {"@BinderName$", 0, 0x0008},
    {"@BinderSetCurrent", 0, 0x0010},
    {"@BlockCopyReset", 0, 0x0005},
    {"@BackupN", 0, 0x0005},
    {"BytePos", 0, 0x0005},
    {"BytePosCr", 0, 0x0005},
    {"CanEdit", 0, 0x0004},
    {"CanEditSel", 0, 0x0004},
    {"Caption$", 0, 0x042A},
    {"CaptionAlpha", 0, 0x0405},
    {"CaptionDai", 0, 0x0405},
    {"CaptionIgnoreSp", 0, 0x0405},
    {"CaptionNum", 0, 0x0405},
    {"Change", 0, 0x0010},
    {"CharPitch", 0, 0x0005},
    {"@ClickableURL", 0, 0x0005},
    {"CnvTabSpace", 0, 0x0405},
    {"Code", 0, 0x0004},
    {"@ColorTable", 0, 0x0005},
    {"@Command$", 0, 0x0028},
    {"@CompletionFileName$", 0, 0x002A},
    {"CrLineToScrLine", 0, 0x0024},
    {"@CursorTypeDOS", 0, 0x0005},
    {"@CursorUnderLine", 0, 0x0005},
    {"@Delete0ByteFile", 0, 0x0005},
    {"Dangake", 0, 0x0004},
    {"DangakeSet", 0, 0x0010},
    {"DeleteLastSpace", 0, 0x0405},
    {"DeleteLastTab", 0, 0x0405},
    {"DeleteLastZSpace", 0, 0x0405},
    {"@DialogCancel", 0, 0x0004},
    {"@DictionaryEnglish", 0, 0x0025},
    {"@DictionaryFileName$", 0, 0x002A},
    {"@DictionaryIdiom", 0, 0x0005},
    {"DictionaryPopup", 0, 0x0010},
    {"DictionaryUse", 0, 0x0425},
    {"DictionaryUseAll", 0, 0x0405},
    {"@DisableToolBarCheck", 0, 0x0005},
    {"@DragMove", 0, 0x0005},
    {"@DragRightButton", 0, 0x0005},
    {"@DragSelect", 0, 0x0005},
    {"@EditCount", 0, 0x0004},
    {"@EditCount2", 0, 0x0004},
    {"@EnableWindow", 0, 0x0005},
    {"@Err", 0, 0x0004},
    {"EUC", 0, 0x0405},
    {"@EUCDrive$", 0, 0x000A},
    {"FileByte", 0, 0x0004},
    {"@FileManIconic", 0, 0x0005},
    {"@FileOpenDir", 0, 0x4010},
    {"FilePrintDialog", 0, 0x0010},
    {"FilePrintOK", 0, 0x0010},
    {"FilePrintPreview", 0, 0x0010},
    {"Filename$", 0, 0x1408},
    {"FillZenSp", 0, 0x0405},
    {"@FindAddString", 0, 0x0010},
    {"@FindAimai", 0, 0x0005},
    {"@FindLongestMatch", 0, 0x0005},
    {"@FindCaseSensitive", 0, 0x0005},
    {"@FindSame1", 0, 0x0005},
    {"@FindFromTop", 0, 0x0005},
    {"@FindGoBack", 0, 0x0005},
    {"@FindIncremental", 0, 0x0005},
    {"@FindStopMark", 0, 0x0005},
    {"FindStringBottom", 0, 0x0010},
    {"FindStringTop", 0, 0x0010},
    {"@FindWindowVar", 0, 0x0024},
    {"@FindWord", 0, 0x0005},
    {"FontName$", 0, 0x000A},
    {"FontNameSize", 0, 0x0010},
    {"FontProportional", 0, 0x0004},
    {"FontSize", 0, 0x0005},
    {"@FormatFileName$", 0, 0x0008},
    {"FreeCursor", 0, 0x0405},
    {"@FreeReadSize", 0, 0x0005},
    {"@GetCompletion", 0, 0x0010},
    {"@GetCompletionWord$", 0, 0x0008},
    {"@GetCompletionWord2$", 0, 0x0008},
    {"GetCursorWord$", 0, 0x0008},
    {"GetCursorWord2$", 0, 0x0048},
    {"@GetHwnd", 0, 0x0024},
    {"@GetHwnd2", 0, 0x0024},
    {"@Global$", 0, 0x004A},
    {"@HanTateChar", 0, 0x0025},
    {"HelpFileName$", 0, 0x042A},
    {"@HelpFileName$", 0, 0x002A},
    {"@HighMove2H", 0, 0x0005},
    {"@HighMove2HStart", 0, 0x0005},
    {"@HighMove2HTimeUp", 0, 0x0005},
    {"@HighMoveH", 0, 0x0005},
    {"@HighMoveHRepeat", 0, 0x0005},
    {"@HighMoveHStart", 0, 0x0005},
    {"@HighMoveV", 0, 0x0005},
    {"@HighMoveVRepeat", 0, 0x0005},
    {"@HighMoveVStart", 0, 0x0005},
    {"@HighScroll", 0, 0x0005},
    {"@HighScrollTime", 0, 0x0005},
    {"@HighScrollTimeUp", 0, 0x0005},
    {"hwnd", 0, 0x0404},
    {"@hwnd", 0, 0x0004},
    {"@hwndStatusBar", 0, 0x0004},
    {"@hwndToolBar", 0, 0x0024},
    {"@hwndToolList", 0, 0x0004},
    {"@hwndToolListL", 0, 0x0004},
    {"ImeNextOpen", 0, 0x0405},
    {"@ImeOffFileDialog", 0, 0x0005},
    {"@ImeOffVJEnd", 0, 0x0005},
    {"@ImeString$", 0, 0x000A},
    {"@IncludeDir$", 0, 0x000A},
    {"@InitOpenFile$", 0, 0x000A},
    {"Input", 0, 0x0010},
    {"Insert", 0, 0x0010},
    {"InsertF", 0, 0x0010},
    {"InterLine", 0, 0x0005},
    {"InterLineRule", 0, 0x0405},
    {"InternalVar", 0, 0x0024},
    {"@InternalVar", 0, 0x0024},
    {"JumpLineCr", 0, 0x0024},
    {"@JumpLineNotMove", 0, 0x0005},
    {"@JumpMacro", 0, 0x0010},
    {"@JumpScrollLine", 0, 0x0005},
    {"KanjiCode", 0, 0x0405},
    {"@Key", 0, 0x0005},
    {"@KeyFileName$", 0, 0x0008},
    {"@KeyMacroLoad", 0, 0x0010},
    {"KeyTouch", 0, 0x0005},
    {"@KeywordFile$", 0, 0x002A},
    {"KeywordNum", 0, 0x0405},
    {"@KeywordReset", 0, 0x0010},
    {"KinsokuBottom", 0, 0x0405},
    {"KinsokuBottomCount", 0, 0x0405},
    {"KinsokuReturn", 0, 0x0405},
    {"KinsokuTop", 0, 0x0405},
    {"KinsokuTopCount", 0, 0x0405},
    {"LastLine", 0, 0x0004},
    {"@LastStatusMessage$", 0, 0x0008},
    {"Line", 0, 0x0005},
    {"LineCount", 0, 0x0024},
    {"@ListAutoClose", 0, 0x0005},
    {"@ListResetCache", 0, 0x0010},
    {"@ListTree", 0, 0x0005},
    {"@ListUserString$", 0, 0x000A},
    {"@LoadLastFile", 0, 0x0005},
    {"@MacroReturnStatus", 0, 0x0005},
    {"MailText", 0, 0x0405},
    {"MailTextAuto", 0, 0x0405},
    {"@MacroDirectory$", 0, 0x0008},
    {"@MaxFrameHideTitle", 0, 0x0005},
    {"@MDIScrollBar", 0, 0x0005},
    {"@MirrorSave", 0, 0x0005},
    {"@ModeAllSave", 0, 0x0005},
    {"Modify", 0, 0x0005},
    {"ModifyLineCr", 0, 0x0004},
    {"@ModifyResetSave", 0, 0x0005},
    {"@MouseIBEAM", 0, 0x0005},
    {"MoveNextLineCr", 0, 0x0010},
    {"MovePrevLineCr", 0, 0x0010},
    {"NoLoadNoCnv", 0, 0x0405},
    {"@OpenCurrent", 0, 0x0005},
    {"@OpenDialogEx", 0, 0x0005},
    {"@OpenFile", 0, 0x4044},
    {"@OpenFileCode", 0, 0x0005},
    {"@OpenHeight", 0, 0x0005},
    {"@OpenReadOnly", 0, 0x0005},
    {"@OpenReadSize", 0, 0x0005},
    {"@OpenWidth", 0, 0x0005},
    {"OverWrite", 0, 0x0010},
    {"OverWriteMode", 0, 0x0405},
    {"PageLine", 0, 0x0405},
    {"Pathname$", 0, 0x1408},
    {"@PreviewDialog", 0, 0x0010},
    {"@PreviewSizeAuto", 0, 0x0005},
    {"@PreviewSize", 0, 0x0005},
    {"@PreviewWord", 0, 0x0005},
    {"PrintCaption", 0, 0x0405},
    {"PrintComment", 0, 0x0405},
    {"@PrintDlgPage", 0, 0x0005},
    {"PrintEOF", 0, 0x0405},
    {"PrintFold", 0, 0x0405},
    {"PrintHScroll", 0, 0x0405},
    {"PrintKeyword", 0, 0x0405},
    {"@PrintLineOnSBar", 0, 0x0005},
    {"PrintModify", 0, 0x0405},
    {"PrintNumber", 0, 0x0405},
    {"PrintPage", 0, 0x0405},
    {"PrintQuotation", 0, 0x0405},
    {"PrintReturn", 0, 0x0405},
    {"PrintRuler", 0, 0x0405},
    {"PrintScreenLine", 0, 0x0405},
    {"@PrintStatusBar", 0, 0x0005},
    {"PrintStatusLine", 0, 0x0405},
    {"PrintString", 0, 0x0405},
    {"PrintTab", 0, 0x0405},
    {"@PrintToolBar", 0, 0x0005},
    {"@PrintToolList", 0, 0x0005},
    {"PrintUnderEOF", 0, 0x0405},
    {"@PrintVertOld", 0, 0x0005},
    {"PrintVertRule", 0, 0x0405},
    {"PrintVScroll", 0, 0x0405},
    {"PrintWidthRule", 0, 0x0405},
    {"PrintZenSpace", 0, 0x0405},
    {"@ProfileFileName$", 0, 0x0008},
    {"VChangeSave", 0, 0x0005},
    {"@VOpenBinary", 0, 0x0005},
    {"@VOpenNew", 0, 0x0005},
    {"@VjDirectory$", 0, 0x0008},
    {"ReadOnly", 0, 0x0405},
    {"Redraw", 0, 0x0005},
    {"@Redraw", 0, 0x0005},
    {"RegisterAutoClosed", 0, 0x0010},
    {"RegisterAutoSaved", 0, 0x0010},
    {"@RegistryLoadNum", 0, 0x0004},
    {"@RegistrySaveNum", 0, 0x0005},
    {"@ReplaceCount", 0, 0x0004},
    {"ReplaceString2", 0, 0x0010},
    {"@ReplaceStringMulti", 0, 0x0010},
    {"ReplaceStringMultiExec", 0, 0x0010},
    {"@ResidentVJ", 0, 0x0005},
    {"@RestoreChild", 0, 0x0005},
    {"@RestoreCursorPos", 0, 0x0005},
    {"@RestoreFrame", 0, 0x0005},
    {"ReturnCode", 0, 0x0005},
    {"@RuleProtect", 0, 0x0005},
    {"@RuleType", 0, 0x0005},
    {"SaveAs", 0, 0x0044},
    {"ScreenHeight", 0, 0x0004},
    {"ScreenWidth", 0, 0x0004},
    {"ScrLineToCrLine", 0, 0x0024},
    {"@ScrollMargin", 0, 0x0005},
    {"@ScrollMargin2", 0, 0x0005},
    {"@SearchFound", 0, 0x0004},
    {"Select", 0, 0x0004},
    {"SelectEndLine", 0, 0x0004},
    {"SelectEndBytePosCr", 0, 0x0004},
    {"SelectStartLine", 0, 0x0004},
    {"SelectStartBytePosCr", 0, 0x0004},
    {"@Share", 0, 0x0005},
    {"@Shift", 0, 0x0004},
    {"@ShiftMoveSelect", 0, 0x0005},
    {"@ShortFileName$", 0, 0x002A},
    {"@StatusKanjiCode", 0, 0x0005},
    {"@StatusPosNormal", 0, 0x0005},
    {"@StopSearchBad", 0, 0x0005},
    {"@StringDragDrop", 0, 0x0005},
    {"@StyleComment$", 0, 0x0028},
    {"@StyleName$", 0, 0x0028},
    {"StyleNo", 0, 0x0405},
    {"@SwapDir$", 0, 0x000A},
    {"Tab", 0, 0x0405},
    {"@TagDir$", 0, 0x000A},
    {"@TagFilename$", 0, 0x000A},
    {"Text$", 0, 0x0028},
    {"TextByte", 0, 0x0004},
    {"TextCr$", 0, 0x0028},
    {"@TextCompareIgnoreSp", 0, 0x0005},
    {"TextMode", 0, 0x0405},
    {"TextSelect$", 0, 0x0008},
    {"@TitleFullPath", 0, 0x0005},
    {"@ToolBar", 0, 0x0010},
    {"@ToolBar1Line", 0, 0x0005},
    {"@ToolBarButton", 0, 0x0010},
    {"@ToolBarCreate", 0, 0x0010},
    {"@ToolBarDestroy", 0, 0x0010},
    {"@ToolBarDownPos", 0, 0x0024},
    {"@ToolBarIcon", 0, 0x0010},
    {"@ToolBarPos", 0, 0x0005},
    {"@ToolBarState", 0, 0x0044},
    {"@ToolListAutoUpdate", 0, 0x0005},
    {"@ToolListExcludeFile", 0, 0x0044},
    {"@ToolListFile$", 0, 0x000A},
    {"@ToolListMiscDoc", 0, 0x0005},
    {"@ToolListPos", 0, 0x0005},
    {"@ToolListType", 0, 0x0005},
    {"TopLine", 0, 0x0005},
    {"@TopMostIcon", 0, 0x0005},
    {"@TrackPopupNoLeft", 0, 0x0005},
    {"UndoBlock", 0, 0x0005},
    {"@UpDownSelectLine", 0, 0x0005},
    {"@UpdateTime", 0, 0x0005},
    {"@UpdateVersion", 0, 0x0005},
    {"@UserHelpFileName$", 0, 0x002A},
    {"@Version", 0, 0x0004},
    {"@View", 0, 0x0005},
    {"@VKey", 0, 0x0005},
    {"@WallPaper$", 0, 0x000A},
    {"@WheelScroll", 0, 0x0005},
    {"Width", 0, 0x0405},
    {"WidthFormat", 0, 0x0405},
    {"@WindowVar", 0, 0x0025},
    {"WindowVar", 0, 0x1405},
    {"Wordwrap", 0, 0x0405},
    {"WordwrapAll", 0, 0x0405},
    {"@WorkBuffer", 0, 0x0005},
    {"XDisplay", 0, 0x0005},
    {"XLeft", 0, 0x0005},
    {"@ZenHanMode", 0, 0x0005},
    {"@ZoomChild", 0, 0x0005},
};
static_assert(sizeof MemberRows / sizeof MemberRows[0] == MEMBER_ROWS);

// Starts zeroed, and a null name in row 0 means the table has not been built yet. The extra
// element is the end row.
static MacroPropertyEntry PropertyTable[MEMBER_ROWS + COMMAND_COUNT + 1];
// Runs parallel to the member rows only; command rows have no data.
static const void* MemberData[MEMBER_ROWS];

// An exact search by name, so "hwnd" and "@hwnd" are different members. It runs while binding, not
// on each callback.
static int FindMemberRow(const char* name)
{
    for (int i = 0; i < MEMBER_ROWS; i++)
        if (strcmp(MemberRows[i].Name, name) == 0) return i;
    return -1;
}

static void BindMember(const char* name, MemberHandler handler, const void* data)
{
    const int row = FindMemberRow(name);
    if (row < 0) {
        // An unknown name is logged and skipped, so one wrong entry does not stop the rest from
        // being bound.
        LOG_ERROR0();
        return;
    }
    // The function address travels as an integer, and MacroCallback casts it back to
    // MemberHandler.
    PropertyTable[row].Handler = reinterpret_cast<uintptr_t>(handler);
    MemberData[row] = data;
}

// The member rows with the handlers their modules bind by name, then one
// method row per editor command in the command table's order, then the end
// row.
const MacroPropertyEntry* MacroPropertyTable()
{
    if (PropertyTable[0].Name) return PropertyTable;
    int n = 0;
    // The rows must be copied before the Bind calls, since BindMember writes into PropertyTable
    // and a later copy would set those handlers back to 0.
    for (const MacroPropertyEntry& row : MemberRows) PropertyTable[n++] = row;
    BindDocumentMembers(BindMember);
    BindDocumentSettingMembers(BindMember);
    BindEditorSettingMembers(BindMember);
    BindOtherMembers(BindMember);
    BindEventMembers(BindMember);
    BindToolBarMembers(BindMember);
    // Command i lands in row MEMBER_ROWS + i with its command id in the Handler field, which is
    // how MacroCallback tells it from a member.
    for (int i = 0; i < COMMAND_COUNT; i++)
        PropertyTable[n++] = MacroPropertyEntry{CommandTextPool + CommandTable[i].Name, CommandTable[i].Id, PROP_METHOD};
    PropertyTable[n] = MacroPropertyEntry{nullptr, 0, 0};
    return PropertyTable;
}

// ---------------------------------------------------------------------------
// The callback

void MacroExecuteInput(unsigned code, int kind)
{
    // A target that has been closed in the meantime fails IsWindow, and the input goes to the
    // active document, or to the frame when there is none.
    HWND target = MacroTargetWindow && IsWindow(MacroTargetWindow) ? MacroTargetWindow : ActiveDocumentWindow;
    if (!target) target = FrameWindow;
    // These events get neither the preparation nor the upkeep around a change; commands and
    // INPUT_SELECT still pass.
    if ((kind == INPUT_SELECT_AND_CLAMP || kind == INPUT_AFTER_CHANGE) &&
        (MacroEvent == 3 || MacroEvent == 5 || MacroEvent == 6 || MacroEvent == 8))
        return;
    ExecuteInput(target, code, kind);
}

// Applies to document members. Events 3 and 5 each need their own permission flag, 6 and 8 share
// one, and other values of MacroEvent refuse nothing here.
static bool RefusedInEventMacro(uint16_t flags)
{
    return (MacroEvent == 3 && !(flags & PROP_IN_AUTOOPEN)) || (MacroEvent == 5 && !(flags & PROP_IN_AUTOCLOSED)) ||
           ((MacroEvent == 6 || MacroEvent == 8) && !(flags & PROP_IN_EXIT_INIT));
}

// The opposite rule for editor-wide members: they are allowed unless flagged, and a flagged one is
// refused in events 3 to 9 except 7.
static bool RefusedEditorWide(uint16_t flags)
{
    return (flags & PROP_NOT_IN_EVENTS) && MacroEvent >= 3 && MacroEvent <= 9 && MacroEvent != 7;
}

// The document a document member works on; null after raising error 35.
static Document* MemberDocument()
{
    HWND window = MacroTargetWindow && IsWindow(MacroTargetWindow) ? MacroTargetWindow : ActiveDocumentWindow;
    // Tested before any input is sent, because MacroExecuteInput would otherwise fall back to the
    // frame window.
    if (!window) return RaiseMacroError(35), nullptr;
    MacroExecuteInput(0, INPUT_SELECT);
    // CurrentDocument is looked at only after the select input has gone to the target window.
    if (!CurrentDocument) RaiseMacroError(35);
    return CurrentDocument;
}

static void PrintStatus(const char* text)
{
    SetStatusMessageF("%s", "");
    StrCopyNDbcs(MacroStatusBuffer, text ? text : "", MACRO_STATUS_SIZE - 1);
    // A first byte of 1 is a switch, not text: the echo is turned off for this message and the
    // byte is left out, so a 1 followed by "Done" shows "Done".
    const bool alternate = MacroStatusBuffer[0] == 1;
    if (alternate) SetStatusEcho(0);
    const char* shown = MacroStatusBuffer + (alternate ? 1 : 0);
    SetAndShowStatusMessage(shown);
    SetStatusMessageF("%s", shown);
    // Turned on again in either case, so the switch lasts for one message.
    SetStatusEcho(1);
    UpdateStatusBar();
}

// Entry point for the engine. Negative ids down to -10 are special requests; otherwise op 0 reads
// and op 1 writes a property, while a method row ignores op and value. Text and integer answers
// both come back as intptr_t.
intptr_t MacroCallback(int16_t id, int16_t op, intptr_t value, intptr_t argument)
{
    if (id == -2) {
        PrintStatus(reinterpret_cast<const char*>(value));
        return 0;
    }
    if (id == -1) {
        ShowMousePointer(1);
        SetActivateClickFlag(1);
        return 0;
    }
    // Caught before masking, since -3 is 0xFFFD in 16 bits and would otherwise look like an
    // editor-wide row.
    if (id >= -10 && id <= -3) return 0;
    // The low 15 bits are the table row and the top bit marks an editor-wide member: 0x8002 is row
    // 2, "@Activehwnd", editor-wide, and 0x0004 is row 4, "Append", on a document.
    const int row = uint16_t(id) & 0x7FFF;
    const bool editorWide = (uint16_t(id) & 0x8000) != 0;
    const MacroPropertyEntry* table = MacroPropertyTable();
    if (row >= MEMBER_ROWS + COMMAND_COUNT) return 0;
    const MacroPropertyEntry& entry = table[row];
    const uint16_t flags = entry.Flags;
    MacroArgument = argument;
    if (flags & PROP_METHOD) {
        if (row >= MEMBER_ROWS) {
            // Reset before the command so that @DialogCancel reports on this command and not on an
            // earlier dialog.
            LastDialogCloseId = 1;
            // @Err tells whether this command was refused, not an earlier one.
            CommandErrorFlag = 0;
            MacroExecuteInput(unsigned(entry.Handler), INPUT_COMMAND);
            return 0;
        }
        if (!editorWide) {
            if (RefusedInEventMacro(flags)) return RaiseMacroError(31), 0;
            // Null means MemberDocument has already raised error 35, so the handler must not run.
            if (!(MacroDocument = MemberDocument())) return 0;
        } else if (RefusedEditorWide(flags)) return RaiseMacroError(31), 0;
        // Set right before the call, because names that share a handler are told apart only by
        // this pointer.
        MacroMemberData = MemberData[row];
        reinterpret_cast<MemberHandler>(entry.Handler)(0);
        return 0;
    }
    // A refused member still releases its string index.
    auto refuse = [&](int16_t code) {
        // The flag test is needed because without it argument may be a plain number, which must
        // not be released as a string.
        if (flags & PROP_STR_INDEX) ReleaseMacroString(reinterpret_cast<MacroString*>(argument));
        RaiseMacroError(code);
        return intptr_t(0);
    };
    const bool allowed = (op == 0 && (flags & (PROP_GET_INT | PROP_GET_STR))) ||
                         (op == 1 && (flags & (PROP_SET_INT | PROP_SET_STR)));
    // Reading a member without a get flag raises 25, writing one without a set flag raises 26.
    if (!allowed) return refuse(op == 1 ? 26 : 25);
    if (!editorWide && RefusedInEventMacro(flags)) return refuse(31);
    if (editorWide && RefusedEditorWide(flags)) return refuse(31);
    // The event's document takes precedence, for editor-wide members too, and no select input is
    // sent.
    if (MacroEventDocument) MacroDocument = MacroEventDocument;
    else if (!editorWide) {
        if (!ActiveDocumentWindow && !(MacroTargetWindow && IsWindow(MacroTargetWindow))) {
            // With no document open, "hwnd" reads 0 instead of raising error 35, so a macro can
            // test for that state.
            if (strcmp(entry.Name, "hwnd") == 0) return 0;
            return refuse(35);
        }
        MacroExecuteInput(0, INPUT_SELECT);
        if (!(MacroDocument = CurrentDocument)) return refuse(35);
    }
    MacroMemberData = MemberData[row];
    const MemberHandler handler = reinterpret_cast<MemberHandler>(entry.Handler);
    if (op == 0) return handler(0);
    // Stored before the handler runs, since handlers get only the write flag as a parameter. Their
    // return value is dropped on a write.
    MacroWriteValue = value;
    handler(1);
    return 0;
}
