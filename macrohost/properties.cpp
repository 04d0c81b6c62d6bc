// The member table that the macro engine compiles against and the callback
// through which every member, print and popup of a macro reaches the editor:
// which member may run when, on which document, with which refusal.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/services.h"
#include "macrohost/host.h"
#include "shell/services.h"
#include "textstore/rows.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)properties.cpp version=1";

intptr_t MacroWriteValue;
intptr_t MacroArgument;
Document* MacroDocument;
Document* MacroEventDocument;
int16_t MacroEvent;

typedef intptr_t (*MemberHandler)(int16_t set);

inline constexpr int MEMBER_ROWS = 318;
inline constexpr int PROPERTY_TEXT_SIZE = 261;
static PropertyString Answer;
static char PropertyText[PROPERTY_TEXT_SIZE];

void RaiseMacroError(int16_t code)
{
    MacroStopFlag = 1;
    Engine.MacroFunction(4, reinterpret_cast<void*>(intptr_t(code)), nullptr);
}

static intptr_t AnswerText(const char* text, size_t length)
{
    Answer.Length = uint16_t(length);
    Answer.Text = text;
    return reinterpret_cast<intptr_t>(&Answer);
}

// A path in PropertyText with '/' as '\'.
static intptr_t AnswerPath(const char* path)
{
    snprintf(PropertyText, sizeof PropertyText, "%s", path ? path : "");
    SlashToBackslash(PropertyText);
    return AnswerText(PropertyText, strlen(PropertyText));
}

// ---------------------------------------------------------------------------
// Method arguments

// Evaluates one argument of the given type (1 integer, 2 string) at the
// cursor; false when the engine reported an error or the type is wrong.
static bool ParseArgument(uint8_t** cursor, int16_t wanted, intptr_t* value)
{
    int16_t type = 0;
    *value = Engine.MacroCalc(cursor, &type);
    if (!*cursor) {
        MacroStopFlag = 1;
        return false;
    }
    if (type != wanted) {
        RaiseMacroError(9);
        return false;
    }
    return true;
}

// True when an optional argument follows (a ',' at the cursor, skipped).
static bool NextArgument(uint8_t** cursor)
{
    if (**cursor != ',') return false;
    (*cursor)++;
    return true;
}

static void ReleaseString(MacroString* s)
{
    if (s) Engine.MacroFunction(1, s, nullptr);
}

static const char* StringText(const MacroString* s, uint16_t* length)
{
    *length = s->LengthWord & 0x3FFF;
    return s->Text ? s->Text : "";
}

// A text that editing methods insert: lead bytes followed by trail bytes,
// and while the 0xFF escape is on only the pairs it allows.  Raises error
// 16 and answers true when it is bad.
static bool CheckMacroTextCodes(const char* text, uint16_t length)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    for (uint16_t i = 0; i < length; i++) {
        const uint8_t c = p[i];
        if (IsLeadByte(c)) {
            if (i + 1 >= length || !IsTrailByte(p[i + 1])) return RaiseMacroError(16), true;
            i++;
        } else if (DoubleByteMode() && (c == 0x80 || c >= 0xFD)) {
            if (c != 0xFF || i + 1 >= length) return RaiseMacroError(16), true;
            const uint8_t next = p[i + 1];
            if (next != 0x80 && next < 0xFD && !IsLeadByte(next)) return RaiseMacroError(16), true;
            i++;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Members

static int32_t LowerIndex(int32_t n) { return n > 0 ? n - 1 : n; }

static intptr_t MemberLine(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->CursorRow + 1;
    const int32_t row = LowerIndex(int32_t(MacroWriteValue));
    MacroExecuteInput(0, INPUT_SELECT_AND_CLAMP);
    GotoRow(doc, row < 0 ? 0 : row, 0x8006);
    MacroExecuteInput(0, INPUT_AFTER_CHANGE);
    return 0;
}

static intptr_t MemberLastLine(int16_t) { return MacroDocument->RowCount; }

static intptr_t MemberText(int16_t)
{
    Document* doc = MacroDocument;
    const int32_t row = LowerIndex(int32_t(MacroArgument));
    EnsureRowLoaded(doc, row);
    RowInfo info{};
    if (row < 0 || row >= doc->RowCount || !GetRowInfo(doc, row, 1, &info, nullptr) || !info.Text)
        return AnswerText("", 0);
    return AnswerText(info.Text, info.Length);
}

static intptr_t MemberInsert(int16_t)
{
    // Arguments may read other members, which overwrite MacroArgument.
    uint8_t** const where = reinterpret_cast<uint8_t**>(MacroArgument);
    uint8_t* cursor = *where;
    intptr_t value = 0;
    if (!ParseArgument(&cursor, 2, &value)) return 0;
    MacroString* text = reinterpret_cast<MacroString*>(value);
    intptr_t move = 1;
    bool ok = true;
    if (NextArgument(&cursor)) ok = ParseArgument(&cursor, 1, &move);
    if (ok) {
        *where = cursor;
        uint16_t length = 0;
        const char* bytes = StringText(text, &length);
        if (!CanEditDocument(MacroDocument)) RaiseMacroError(36);
        else if (!CheckMacroTextCodes(bytes, length) && length) {
            MacroExecuteInput(0, INPUT_SELECT_AND_CLAMP);
            InsertStringForced(MacroDocument, bytes, int16_t(length), move != 0);
            MacroExecuteInput(0, INPUT_AFTER_CHANGE);
        }
    }
    ReleaseString(text);
    return 0;
}

static intptr_t MemberPathname(int16_t) { return AnswerPath(MacroDocument->Pathname); }
static intptr_t MemberFilename(int16_t) { return AnswerPath(MacroDocument->Filename); }
static intptr_t MemberVersion(int16_t) { return MACRO_VERSION; }

static intptr_t MemberMacroDirectory(int16_t)
{
    char dir[MACRO_PATH_SIZE];
    return AnswerPath(GetMacroDirectory(dir));
}

static intptr_t MemberStopSearchBad(int16_t set)
{
    if (set) StopOnSearchFailure = MacroWriteValue != 0;
    return StopOnSearchFailure ? -1 : 0;
}

// @JumpMacro spec: that macro spec runs after the current macro ends.
static intptr_t MemberJumpMacro(int16_t)
{
    // Arguments may read other members, which overwrite MacroArgument.
    uint8_t** const where = reinterpret_cast<uint8_t**>(MacroArgument);
    uint8_t* cursor = *where;
    intptr_t value = 0;
    if (!ParseArgument(&cursor, 2, &value)) return 0;
    *where = cursor;
    MacroString* spec = reinterpret_cast<MacroString*>(value);
    uint16_t length = 0;
    const char* text = StringText(spec, &length);
    if (length >= MACRO_SPEC_SIZE) RaiseMacroError(16);
    else {
        free(PendingJumpMacro);
        PendingJumpMacro = static_cast<char*>(malloc(length + 1u));
        if (!PendingJumpMacro) RaiseMacroError(12);
        else {
            memcpy(PendingJumpMacro, text, length);
            PendingJumpMacro[length] = 0;
        }
    }
    ReleaseString(spec);
    return 0;
}

// ---------------------------------------------------------------------------
// The table

#define H(f) reinterpret_cast<uintptr_t>(&f)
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
    {"Filename$", H(MemberFilename), 0x1408},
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
    {"Insert", H(MemberInsert), 0x0010},
    {"InsertF", 0, 0x0010},
    {"InterLine", 0, 0x0005},
    {"InterLineRule", 0, 0x0405},
    {"InternalVar", 0, 0x0024},
    {"@InternalVar", 0, 0x0024},
    {"JumpLineCr", 0, 0x0024},
    {"@JumpLineNotMove", 0, 0x0005},
    {"@JumpMacro", H(MemberJumpMacro), 0x0010},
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
    {"LastLine", H(MemberLastLine), 0x0004},
    {"@LastStatusMessage$", 0, 0x0008},
    {"Line", H(MemberLine), 0x0005},
    {"LineCount", 0, 0x0024},
    {"@ListAutoClose", 0, 0x0005},
    {"@ListResetCache", 0, 0x0010},
    {"@ListTree", 0, 0x0005},
    {"@ListUserString$", 0, 0x000A},
    {"@LoadLastFile", 0, 0x0005},
    {"@MacroReturnStatus", 0, 0x0005},
    {"MailText", 0, 0x0405},
    {"MailTextAuto", 0, 0x0405},
    {"@MacroDirectory$", H(MemberMacroDirectory), 0x0008},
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
    {"Pathname$", H(MemberPathname), 0x1408},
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
    {"@RegistryLoadNum", 0, 0x0005},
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
    {"@StopSearchBad", H(MemberStopSearchBad), 0x0005},
    {"@StringDragDrop", 0, 0x0005},
    {"@StyleComment$", 0, 0x0028},
    {"@StyleName$", 0, 0x0028},
    {"StyleNo", 0, 0x0405},
    {"@SwapDir$", 0, 0x000A},
    {"Tab", 0, 0x0405},
    {"@TagDir$", 0, 0x000A},
    {"@TagFilename$", 0, 0x000A},
    {"Text$", H(MemberText), 0x0028},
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
    {"@Version", H(MemberVersion), 0x0004},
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
#undef H
static_assert(sizeof MemberRows / sizeof MemberRows[0] == MEMBER_ROWS);

static MacroPropertyEntry PropertyTable[MEMBER_ROWS + COMMAND_COUNT + 1];

// The member rows, then one method row per editor command in the command
// table's order, then the end row.
const MacroPropertyEntry* MacroPropertyTable()
{
    if (PropertyTable[0].Name) return PropertyTable;
    int n = 0;
    for (const MacroPropertyEntry& row : MemberRows) PropertyTable[n++] = row;
    for (int i = 0; i < COMMAND_COUNT; i++)
        PropertyTable[n++] = MacroPropertyEntry{CommandTextPool + CommandTable[i].Name, CommandTable[i].Id, PROP_METHOD};
    PropertyTable[n] = MacroPropertyEntry{nullptr, 0, 0};
    return PropertyTable;
}

// ---------------------------------------------------------------------------
// The callback

void MacroExecuteInput(unsigned code, int kind)
{
    HWND target = MacroTargetWindow && IsWindow(MacroTargetWindow) ? MacroTargetWindow : ActiveDocumentWindow;
    if (!target) target = FrameWindow;
    if ((kind == INPUT_SELECT_AND_CLAMP || kind == INPUT_AFTER_CHANGE) &&
        (MacroEvent == 3 || MacroEvent == 5 || MacroEvent == 6 || MacroEvent == 8))
        return;
    ExecuteInput(target, code, kind);
}

static bool RefusedInEventMacro(uint16_t flags)
{
    return (MacroEvent == 3 && !(flags & PROP_IN_AUTOOPEN)) || (MacroEvent == 5 && !(flags & PROP_IN_AUTOCLOSED)) ||
           ((MacroEvent == 6 || MacroEvent == 8) && !(flags & PROP_IN_EXIT_INIT));
}

static bool RefusedEditorWide(uint16_t flags)
{
    return (flags & PROP_NOT_IN_EVENTS) && MacroEvent >= 3 && MacroEvent <= 9 && MacroEvent != 7;
}

// The document a document member works on; null after raising error 35.
static Document* MemberDocument()
{
    HWND window = MacroTargetWindow && IsWindow(MacroTargetWindow) ? MacroTargetWindow : ActiveDocumentWindow;
    if (!window) return RaiseMacroError(35), nullptr;
    MacroExecuteInput(0, INPUT_SELECT);
    if (!CurrentDocument) RaiseMacroError(35);
    return CurrentDocument;
}

static void PrintStatus(const char* text)
{
    SetStatusMessageF("%s", "");
    StrCopyNDbcs(MacroStatusBuffer, text ? text : "", MACRO_STATUS_SIZE - 1);
    const bool alternate = MacroStatusBuffer[0] == 1;
    if (alternate) SetStatusEcho(0);
    const char* shown = MacroStatusBuffer + (alternate ? 1 : 0);
    SetAndShowStatusMessage(shown);
    SetStatusMessageF("%s", shown);
    SetStatusEcho(1);
    UpdateStatusBar();
}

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
    if (id >= -10 && id <= -3) return 0;
    const int row = uint16_t(id) & 0x7FFF;
    const bool editorWide = (uint16_t(id) & 0x8000) != 0;
    const MacroPropertyEntry* table = MacroPropertyTable();
    if (row >= MEMBER_ROWS + COMMAND_COUNT) return 0;
    const MacroPropertyEntry& entry = table[row];
    const uint16_t flags = entry.Flags;
    MacroArgument = argument;
    if (flags & PROP_METHOD) {
        if (row >= MEMBER_ROWS) {
            LastDialogCloseId = 1;
            MacroExecuteInput(unsigned(entry.Handler), INPUT_COMMAND);
            return 0;
        }
        if (!editorWide) {
            if (RefusedInEventMacro(flags)) return RaiseMacroError(31), 0;
            if (!(MacroDocument = MemberDocument())) return 0;
        } else if (RefusedEditorWide(flags)) return RaiseMacroError(31), 0;
        // Stand-in: methods without a handler yet refuse like a member that cannot be read.
        if (!entry.Handler) return RaiseMacroError(25), 0;
        reinterpret_cast<MemberHandler>(entry.Handler)(0);
        return 0;
    }
    const bool allowed = (op == 0 && (flags & (PROP_GET_INT | PROP_GET_STR))) ||
                         (op == 1 && (flags & (PROP_SET_INT | PROP_SET_STR)));
    if (!allowed) return RaiseMacroError(op == 1 ? 26 : 25), 0;
    if (!editorWide && RefusedInEventMacro(flags)) return RaiseMacroError(31), 0;
    if (editorWide && RefusedEditorWide(flags)) return RaiseMacroError(31), 0;
    if (MacroEventDocument) MacroDocument = MacroEventDocument;
    else if (!editorWide) {
        if (!ActiveDocumentWindow && !(MacroTargetWindow && IsWindow(MacroTargetWindow))) {
            if (strcmp(entry.Name, "hwnd") == 0) return 0;
            return RaiseMacroError(35), 0;
        }
        if (!(MacroDocument = MemberDocument())) return 0;
    }
    // Stand-in: members without a handler yet refuse like a member that cannot be read or written.
    if (!entry.Handler) {
        if (flags & PROP_STR_INDEX) ReleaseString(reinterpret_cast<MacroString*>(argument));
        return RaiseMacroError(op == 1 ? 26 : 25), 0;
    }
    const MemberHandler handler = reinterpret_cast<MemberHandler>(entry.Handler);
    if (op == 0) return handler(0);
    MacroWriteValue = value;
    handler(1);
    return 0;
}
