// Editor-wide settings of macros: the [Mode] settings of VJW.INI and a few
// editor-wide switches.  Alike settings are families served by one handler
// each, which finds its variable by the member's row; a change acts at once
// and is written with the other settings at exit.
#include <cstdio>
#include <cstring>

#include "display/bars.h"
#include "display/barwindow.h"
#include "display/colors.h"
#include "display/font.h"
#include "display/keywords.h"
#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/services.h"
#include "macrohost/host.h"
#include "macrohost/members.h"
#include "search/lists/outline.h"
#include "search/lists/toolcontents.h"
#include "search/lists/toollist.h"
#include "search/tagjump.h"
#include "macrohost/toolbars.h"
#include "shell/cmdline.h"
#include "shell/print/pagelayout.h"
#include "shell/services.h"
#include "shell/settings/pageengine.h"
#include "shell/settingsio.h"
#include "shell/startup.h"
#include "textstore/modes.h"
#include "textstore/opencmds.h"
#include "textstore/save.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Binds macro names such as @ScrollMargin to handlers that read or write CommonSettings and some
// editor globals. BindEditorSettingMembers walks the tables at the end and passes on each name
// with a handler and a data pointer. A handler finds that pointer in MacroMemberData, an index in
// MacroArgument, and the new value in MacroWriteValue or MacroWriteText. Its set argument is zero
// for a read, whose answer it returns, and nonzero for a write, which stores the value and then
// refreshes whatever shows it. These inputs are shared globals, so a handler depends on them being
// filled in before it is called.
[[maybe_unused]] static const char Version[] = "@(#)settingsmembers.cpp version=1";

// Cuts the written value to 32 bits. Handlers with a range check pass the uncut MacroWriteValue to
// OutOfRange first, so a wider number cannot slip into the range by losing its upper bits.
static int32_t Value() { return int32_t(MacroWriteValue); }

// ---------------------------------------------------------------------------
// Switches and numbers

enum SwitchEffect : uint8_t {
    EFFECT_NONE,
    EFFECT_COMMAND,      // the toggle command runs when the value changes
    EFFECT_GRAY,         // the bars grey disabled buttons anew
    EFFECT_CURSOR,       // the current document's caret shape
    EFFECT_HIDE_TITLE,   // the maximised frame shows its caption anew
    EFFECT_ONE_LINE,     // the bars are recreated
    EFFECT_TITLES,       // window titles anew
    EFFECT_PANES,        // status panes anew
};

// One on/off member. Exactly one of the three pointers is set in a row, because the settings are
// stored in different widths; Command matters only with EFFECT_COMMAND.
struct SwitchRow {
    const char* Name;
    uint8_t* Byte;     // one of these two
    uint16_t* Word;
    int* Flag;
    SwitchEffect Effect;
    unsigned Command;
};

// Tries the pointers in the order Byte, Word, Flag and dereferences Flag without a test, so a row
// with all three null would crash. Any nonzero stored value reads as 1, which lets MemberSwitch
// compare it directly with the new state.
static int GetSwitch(const SwitchRow* r)
{
    if (r->Byte) return *r->Byte != 0;
    if (r->Word) return *r->Word != 0;
    return *r->Flag != 0;
}

// Writes through the same pointer GetSwitch reads, at that variable's own width; a wider store
// would overwrite the neighbouring settings. The caller passes 0 or 1.
static void PutSwitch(const SwitchRow* r, int on)
{
    if (r->Byte) *r->Byte = uint8_t(on);
    else if (r->Word) *r->Word = uint16_t(on);
    else *r->Flag = on;
}

// Serves every row of Switches. The old state is taken before anything is stored, since two of the
// effects act only on a real change; the others store and refresh even when the same value is
// written again. Any nonzero written value counts as on.
static intptr_t MemberSwitch(int16_t set)
{
    const SwitchRow* r = static_cast<const SwitchRow*>(MacroMemberData);
    const int old = GetSwitch(r);
    if (!set) return AnswerBool(old);
    const int on = MacroWriteValue != 0;
    const bool changed = old != on;
    switch (r->Effect) {
    case EFFECT_NONE: PutSwitch(r, on); break;
    // A toggle flips whatever state it finds, so it may run only on a difference: writing 1 while
    // the setting is already 1 would otherwise turn it off.
    case EFFECT_COMMAND:
        // The toggle command keeps the setting itself.
        if (changed) MacroExecuteInput(r->Command, INPUT_COMMAND);
        break;
    case EFFECT_GRAY:
        PutSwitch(r, on);
        // SetBarGrayDisabled takes the opposite of the stored setting: with ToolBarCheck at 1 it
        // receives 0. The setting must be stored first because both calls read it back, and either
        // bar may not exist.
        if (ToolBarWindow) SetBarGrayDisabled(ToolBarWindow, !CommonSettings.ToolBarCheck);
        if (StatusBarWindow) SetBarGrayDisabled(StatusBarWindow, !CommonSettings.ToolBarCheck);
        break;
    case EFFECT_CURSOR:
        // The setting changes and the document is invalidated inside one update bracket. Without a
        // current document only the setting is stored, but the closing call must still follow the
        // opening one.
        MacroBeginUpdate();
        PutSwitch(r, on);
        if (CurrentDocument) {
            InvalidateDocument(CurrentDocument);
            CurrentDocument->DeferPaint = 1;
        }
        MacroEndUpdate();
        break;
    case EFFECT_HIDE_TITLE:
        PutSwitch(r, on);
        // Hiding the window and showing it again makes the frame appear with its new caption
        // state. This is limited to a real change on a maximised frame, as the window visibly
        // disappears for a moment; in other cases storing the setting is enough.
        if (changed && FrameWindow && IsZoomed(FrameWindow)) {
            ShowWindow(FrameWindow, SW_HIDE);
            ShowWindow(FrameWindow, SW_SHOWMAXIMIZED);
            ShowWindow(FrameWindow, SW_SHOW);
        }
        break;
    case EFFECT_ONE_LINE: {
        // Order matters here: the setting is stored before the bars are recreated, and the panes
        // and the frame layout are then fitted to the new bars. Macro tool bars come last.
        PutSwitch(r, on);
        int size = 0;
        // The current font name is copied into a local buffer and passed back, so that the new
        // bars keep the face and size in use.
        char face[FONT_NAME_SIZE];
        snprintf(face, sizeof face, "%s", GetToolBarFontSetting(&size));
        RecreateBars(face, size);
        // Starts out zeroed, so without a frame window the panes are sized for width 0 rather than
        // for an undefined one.
        RECT client{};
        if (FrameWindow) GetClientRect(FrameWindow, &client);
        SizeStatusPanes(client.right);
        LayoutFrameClient(1);
        RecreateMacroToolBars();
        break;
    }
    case EFFECT_TITLES:
        PutSwitch(r, on);
        RefreshAllWindowTitles();
        break;
    case EFFECT_PANES: {
        PutSwitch(r, on);
        RECT client{};
        if (FrameWindow) GetClientRect(FrameWindow, &client);
        SizeStatusPanes(client.right);
        break;
    }
    }
    return 0;
}

// One numeric member with its limits. Word is used when set, otherwise Flag; among the rows only
// @OpenReadOnly uses Flag.
struct NumberRow {
    const char* Name;
    uint16_t* Word;
    int* Flag;
    int16_t Minimum, Maximum;
};

// Serves every row of Numbers. A value OutOfRange rejects leaves the setting untouched: 10 for
// @ScrollMargin, whose limits are 0 and 9, is dropped and not clipped to 9. An accepted value is
// only stored, with no refresh.
static intptr_t MemberNumber(int16_t set)
{
    const NumberRow* r = static_cast<const NumberRow*>(MacroMemberData);
    if (!set) return r->Word ? *r->Word : *r->Flag;
    if (OutOfRange(MacroWriteValue, r->Minimum, r->Maximum)) return 0;
    if (r->Word) *r->Word = uint16_t(Value());
    else *r->Flag = Value();
    return 0;
}

// ---------------------------------------------------------------------------
// Settings with an effect of their own

// Every document window rebuilds its status line.
static void RefreshDocumentStatusLines()
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        // Skips free slots and buffers without a real window; BUFFER_WINDOW_HIDDEN is a marker
        // value and must not be used as a window handle.
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN) continue;
        ExecuteInput(doc->Window, 0, INPUT_SELECT_AND_CLAMP);
        ExecuteInput(doc->Window, 0, INPUT_AFTER_CHANGE);
    }
}

// Macros count from 1 and the setting from 0: writing 3 stores 2, and reading then answers 3.
// Writing the current value returns early and spares every open document the rebuild.
static intptr_t MemberStatusKanjiCode(int16_t set)
{
    uint16_t& key = CommonSettings.StatusKanjiCode;
    if (!set) return key + 1;
    if (OutOfRange(MacroWriteValue, 1, 5)) return 0;
    const uint16_t value = uint16_t(Value() - 1);
    if (value == key) return 0;
    key = value;
    RefreshDocumentStatusLines();
    return 0;
}

// Macros see tables 1 to 3 while ColorNum holds 0 to 2, so writing 2 selects scheme 1. The scheme
// is selected only when it differs from the current one.
static intptr_t MemberColorTable(int16_t set)
{
    if (!set) return CommonSettings.ColorNum + 1;
    if (OutOfRange(MacroWriteValue, 1, 3)) return 0;
    if (CommonSettings.ColorNum != Value() - 1) SelectColorScheme(Value() - 1, -1);
    return 0;
}

// Translates between the macro's 1 to 4 and the stored position codes. The two directions must
// stay mirror images: writing 4 takes positions[3], which is 103, and 103 reads back as 4. Code
// 101 has no case of its own and reads as 3 through the default, as does any unknown code.
static intptr_t MemberToolListPos(int16_t set)
{
    if (!set) {
        switch (CommonSettings.AlwaysWinPos) {
        case 102: return 1;
        case 104: return 2;
        case 103: return 4;
        default: return 3;
        }
    }
    if (OutOfRange(MacroWriteValue, 1, 4)) return 0;
    static const int positions[] = {102, 104, 101, 103};
    SetToolListPosition(positions[Value() - 1]);
    return 0;
}

static intptr_t MemberToolListType(int16_t set)
{
    if (!set) return CommonSettings.AlwaysWin;
    if (!OutOfRange(MacroWriteValue, 1, 5)) SetToolListType(Value());
    return 0;
}

// Maps the macro's 1 and 2 to types 10 and 11, and any other number to 0, without an error.
// Reading answers 0 for every type except those two.
static intptr_t MemberToolBarPos(int16_t set)
{
    uint16_t& type = CommonSettings.ToolBarType;
    if (!set) return type == 10 ? 1 : type == 11 ? 2 : 0;
    // The position is saved while the old type is still in force, and even when the type turns out
    // not to change.
    SaveToolBarPosition();
    const uint16_t wanted = Value() == 1 ? 10 : Value() == 2 ? 11 : 0;
    // Compares the stored types, not the macro numbers. A stored type of, say, 5 reads as 0, yet
    // writing 0 still replaces it and recreates the bars.
    if (wanted == type) return 0;
    type = wanted;
    RecreateBars(nullptr, 0);
    RECT client{};
    if (FrameWindow) GetClientRect(FrameWindow, &client);
    SizeStatusPanes(client.right);
    LayoutFrameClient(1);
    return 0;
}

// SetStatusPanePosition both asks and sets: -1 is the question, 0 or 1 the new state. After a
// write only the active document window gets the pair of inputs that rebuilds its status line.
static intptr_t MemberStatusPosNormal(int16_t set)
{
    if (!set) return AnswerBool(SetStatusPanePosition(-1));
    SetStatusPanePosition(MacroWriteValue != 0);
    if (ActiveDocumentWindow) {
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    }
    return 0;
}

// Packs five byte settings into one number, with digits in bit 0, then letters, Kigou, Kana and
// space in bit 4. Writing 5, binary 00101, turns on digits and Kigou and clears the other three.
// Bits above the fifth are ignored, so 33 acts as 1. A write also returns the resulting number,
// since both directions run the same loop.
static intptr_t MemberZenHanMode(int16_t set)
{
    uint8_t* const bits[] = {&CommonSettings.ZenHanDigit, &CommonSettings.ZenHanAlpha, &CommonSettings.ZenHanKigou,
                             &CommonSettings.ZenHanKana, &CommonSettings.ZenHanSpace};
    int value = 0;
    for (int i = 0; i < 5; i++) {
        if (set) *bits[i] = (uint16_t(MacroWriteValue) >> i) & 1;
        if (*bits[i]) value |= 1 << i;
    }
    return value;
}

// The value -1000 makes ListOptionAutoClose report its state instead of changing it. A written
// number is passed on as it is, not reduced to 0 or 1.
static intptr_t MemberListAutoClose(int16_t set)
{
    if (!set) return AnswerBool(ListOptionAutoClose(-1000));
    ListOptionAutoClose(Value());
    return 0;
}

// The first argument of ListOptionTree tells a read (0) from a write (1); the second counts only
// for a write.
static intptr_t MemberListTree(int16_t set)
{
    if (!set) return AnswerBool(ListOptionTree(0, 0));
    ListOptionTree(1, MacroWriteValue != 0);
    return 0;
}

enum : uint16_t { SHARE_NONE = 0, SHARE_DENY_WRITE = 0x20, SHARE_EXCLUSIVE = 0x10 };

// Folds two settings into one number: 1 and 2 are no sharing mode with FileClose off or on, 3 is
// deny-write and 4 is exclusive. Writing 3 or 4 leaves FileClose alone, so a read has to test
// ShareMode first: after 2 and then 3, FileClose is still 1 but the answer is 3. Any other number
// raises error 16 and changes nothing.
static intptr_t MemberShare(int16_t set)
{
    CommonSettingsRecord& s = CommonSettings;
    if (!set) {
        if (s.ShareMode == SHARE_EXCLUSIVE) return 4;
        if (s.ShareMode == SHARE_DENY_WRITE) return 3;
        return s.FileClose ? 2 : 1;
    }
    switch (Value()) {
    case 1: s.FileClose = 0, s.ShareMode = SHARE_NONE; break;
    case 2: s.FileClose = 1, s.ShareMode = SHARE_NONE; break;
    case 3: s.ShareMode = SHARE_DENY_WRITE; break;
    case 4: s.ShareMode = SHARE_EXCLUSIVE; break;
    default: RaiseMacroError(16); break;
    }
    return 0;
}

// Lets @RegistryLoadNum and @RegistrySaveNum stay valid names: they read as 0, and writes to them
// have no effect.
static intptr_t MemberZero(int16_t) { return 0; }

// ---------------------------------------------------------------------------
// Strings

enum StringEffect : uint8_t { TEXT_PLAIN, TEXT_PATH, TEXT_USER_LIST, TEXT_WALLPAPER };

// One text member. Effect decides both how a read is answered and what is refreshed after a write.
struct StringRow {
    const char* Name;
    char* Setting;
    int16_t Size;  // of the buffer
    StringEffect Effect;
};

// Plain texts and the user list are answered through AnswerCopy, the path and wallpaper rows
// through AnswerPath. When StoreSettingText reports failure the handler stops, so neither the user
// list nor the wallpaper is reloaded for a text that was not taken.
static intptr_t MemberString(int16_t set)
{
    const StringRow* r = static_cast<const StringRow*>(MacroMemberData);
    if (!set) return r->Effect == TEXT_PLAIN || r->Effect == TEXT_USER_LIST ? AnswerCopy(r->Setting) : AnswerPath(r->Setting);
    if (!StoreSettingText(r->Setting, r->Size, MacroWriteText())) return 0;
    if (r->Effect == TEXT_USER_LIST) ResetUserStringList();
    if (r->Effect == TEXT_WALLPAPER) LoadMdiWallpaper();
    return 0;
}

// A null argument asks SetToolListFileDir for the current path. The length is checked here because
// this text does not go through StoreSettingText: more than 255 bytes raises error 18 and the old
// path stays.
static intptr_t MemberToolListFile(int16_t set)
{
    if (!set) return AnswerPath(SetToolListFileDir(nullptr));
    if (strlen(MacroWriteText()) > 255) return RaiseMacroError(18), 0;
    SetToolListFileDir(MacroWriteText());
    return 0;
}

// A read has a side effect: an empty name is first filled with TAGS in the setting itself, so the
// macro and later users of TagFileName see the same name.
static intptr_t MemberTagFilename(int16_t set)
{
    char* name = TagFileName;
    if (!set) {
        if (!name[0]) snprintf(name, TAG_FILE_NAME_SIZE, "%s", "TAGS");
        return AnswerCopy(name);
    }
    StoreSettingText(name, TAG_FILE_NAME_SIZE, MacroWriteText());
    return 0;
}

// Indexed paths: up to five buffers of 80 bytes.
struct IndexedRow {
    const char* Name;
    char* Settings[5];
    int16_t Count;
};

// The macro's index counts from 1 and is checked for reads as well as writes. Rows with fewer than
// five files leave null pointers in Settings, and the check against Count keeps these from being
// used: @ShortFileName$ with index 3 takes Settings[2], while 4 is refused. Every buffer listed
// must hold at least the 80 bytes given to StoreSettingText.
static intptr_t MemberIndexedPath(int16_t set)
{
    const IndexedRow* r = static_cast<const IndexedRow*>(MacroMemberData);
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, r->Count)) return 0;
    char* setting = r->Settings[n - 1];
    if (!set) return AnswerPath(setting);
    StoreSettingText(setting, 80, MacroWriteText());
    return 0;
}

// Reaches the field by stepping from DicEng1, so index 3 is the byte two places after it. This
// relies on the five flags lying next to each other in CommonSettingsRecord; do not reorder them
// or put a field between them. A write answers the new state too.
static intptr_t MemberDictionaryEnglish(int16_t set)
{
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, 5)) return 0;
    uint8_t* field = &CommonSettings.DicEng1 + (n - 1);
    if (set) *field = MacroWriteValue != 0;
    return AnswerBool(*field);
}

// Serves two names: with member data present it answers the mode's File, without it the Comment.
// Styles 1 to 10 are mode records 0 to 9, and a style without a record gives an empty text. The
// set argument is ignored, so nothing can be written.
static intptr_t MemberStyleText(int16_t)
{
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, 10)) return 0;
    const ModeRecord* mode = GetModeRecord(int(n - 1));
    if (!mode) return AnswerText("", 0);
    return AnswerCopy(MacroMemberData ? mode->File : mode->Comment);
}

// A method, not a value: it takes its file number from the call's arguments and gives up if that
// cannot be read. Number 2 reloads KeyWordFile2 into keyword set 1.
static intptr_t MemberKeywordReset(int16_t)
{
    MethodArguments args;
    int32_t n = 0;
    if (!args.Int(&n)) return 0;
    args.Finish();
    if (OutOfRange(n, 1, 3)) return 0;
    char* const files[] = {CommonSettings.KeyWordFile, CommonSettings.KeyWordFile2, CommonSettings.KeyWordFile3};
    // The old words are freed before the load, so after a failed load the set no longer has them.
    // That is why the documents using it are repainted in either case, and error 44 is raised only
    // afterwards.
    FreeKeywordFile(n - 1);
    const int loaded = LoadKeywordFile(n - 1, files[n - 1]);
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN && doc->KeywordNum == n - 1) InvalidateDocument(doc);
    }
    if (!loaded) RaiseMacroError(44);
    return 0;
}

// Read-only. Here the member data is the path buffer itself and not a row, so the answer follows
// later changes of that buffer.
static intptr_t MemberProfileName(int16_t) { return AnswerPath(static_cast<const char*>(MacroMemberData)); }

// ---------------------------------------------------------------------------
// The rows

#define S CommonSettings

// The editor's own switches without a [Mode] key.
static int ClickableUrl;

// Each row fills the pointer that matches its variable's type and leaves the other two null. A row
// with EFFECT_COMMAND must name the command that toggles that very setting, because MemberSwitch
// does not store the value for it.
static const SwitchRow Switches[] = {
    {"@RestoreChild", &S.RestoreChildWindow, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ZoomChild", &S.ChildMax, nullptr, nullptr, EFFECT_NONE, 0},
    {"@OpenDialogEx", &S.ExtOpenDialog, nullptr, nullptr, EFFECT_NONE, 0},
    {"@RestoreFrame", &S.RestoreWindow, nullptr, nullptr, EFFECT_NONE, 0},
    {"@RestoreCursorPos", &S.RestoreCursor, nullptr, nullptr, EFFECT_NONE, 0},
    {"@VOpenBinary", &S.QueryOpenBinary, nullptr, nullptr, EFFECT_NONE, 0},
    {"@VOpenNew", &S.QueryOpenNew, nullptr, nullptr, EFFECT_NONE, 0},
    {"@FileManIconic", &S.FileManIcon, nullptr, nullptr, EFFECT_NONE, 0},
    {"@TopMostIcon", &S.IconTopMost, nullptr, nullptr, EFFECT_NONE, 0},
    {"@AutoBackup", &S.Backup, nullptr, nullptr, EFFECT_NONE, 0},
    {"@AutoBackupDelSave", &S.BackupDelSave, nullptr, nullptr, EFFECT_NONE, 0},
    {"@AutoBackupDelClose", &S.BackupDelClose, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ShiftMoveSelect", &S.ShiftSelect, nullptr, nullptr, EFFECT_NONE, 0},
    {"@DragSelect", &S.ClickStartSelect, nullptr, nullptr, EFFECT_NONE, 0},
    {"@UpDownSelectLine", &S.UpDownLine, nullptr, nullptr, EFFECT_NONE, 0},
    {"@DragMove", nullptr, &S.DragMove, nullptr, EFFECT_NONE, 0},
    {"@StringDragDrop", &S.StringDragDrop, nullptr, nullptr, EFFECT_NONE, 0},
    {"@MouseIBEAM", nullptr, &S.MouseIBEAM, nullptr, EFFECT_NONE, 0},
    {"@ModifyResetSave", &S.ModifyResetSave, nullptr, nullptr, EFFECT_NONE, 0},
    {"@MDIScrollBar", &S.MdiScrollBar, nullptr, nullptr, EFFECT_NONE, 0},
    {"@OpenCurrent", &S.OpenCurDir, nullptr, nullptr, EFFECT_NONE, 0},
    {"@Delete0ByteFile", &S.Delete0ByteFile, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ImeOffFileDialog", &S.IMEOffFileDlg, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ImeOffVJEnd", &S.IMEOffExit, nullptr, nullptr, EFFECT_NONE, 0},
    {"@TrackPopupNoLeft", &S.TrackPopup, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ToolListMiscDoc", &S.AlwaysWinAutoMove, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ToolListAutoUpdate", &S.AlwaysWinAutoNew, nullptr, nullptr, EFFECT_NONE, 0},
    {"@RuleProtect", &S.RuleProtect, nullptr, nullptr, EFFECT_NONE, 0},
    {"@BlockCopyReset", &S.BlockCopyReset, nullptr, nullptr, EFFECT_NONE, 0},
    {"@JumpLineNotMove", &S.JumpLineNotMove, nullptr, nullptr, EFFECT_NONE, 0},
    {"@DictionaryIdiom", &S.DicIdiom1, nullptr, nullptr, EFFECT_NONE, 0},
    {"@TextCompareIgnoreSp", &S.CompareSp2, nullptr, nullptr, EFFECT_NONE, 0},
    {"@HighMove2H", &S.HighMove2H, nullptr, nullptr, EFFECT_NONE, 0},
    {"@HighMoveH", &S.HighMoveH, nullptr, nullptr, EFFECT_NONE, 0},
    {"@HighMoveV", &S.HighMoveV, nullptr, nullptr, EFFECT_NONE, 0},
    {"@MirrorSave", &S.Mirror, nullptr, nullptr, EFFECT_NONE, 0},
    {"@PreviewWord", &S.PVWord, nullptr, nullptr, EFFECT_NONE, 0},
    {"@PrintDlgPage", &S.PDlgPage, nullptr, nullptr, EFFECT_NONE, 0},
    {"@ResidentVJ", &S.ResidentVJ, nullptr, nullptr, EFFECT_NONE, 0},
    {"@UpdateVersion", nullptr, nullptr, &UpdateVersion, EFFECT_NONE, 0},
    {"@UpdateTime", nullptr, nullptr, &UpdateTime, EFFECT_NONE, 0},
    {"@ModeAllSave", nullptr, nullptr, &SaveAtExit, EFFECT_NONE, 0},
    {"@PrintVertOld", nullptr, nullptr, &PrintVertOld, EFFECT_NONE, 0},
    {"@View", nullptr, nullptr, &ViewMode, EFFECT_NONE, 0},
    {"@ClickableURL", nullptr, nullptr, &ClickableUrl, EFFECT_NONE, 0},
    {"@PrintToolBar", &S.ToolBar, nullptr, nullptr, EFFECT_COMMAND, IDM_ModePrintToolBar},
    {"@PrintStatusBar", &S.StatusBar, nullptr, nullptr, EFFECT_COMMAND, IDM_ModePrintStatusBar},
    {"@PrintToolList", &S.AlwaysWinPrint, nullptr, nullptr, EFFECT_COMMAND, IDM_ModePrintToolList},
    {"@DisableToolBarCheck", &S.ToolBarCheck, nullptr, nullptr, EFFECT_GRAY, 0},
    {"@CursorTypeDOS", &S.CursorTypeDos, nullptr, nullptr, EFFECT_CURSOR, 0},
    {"@CursorUnderLine", &S.CursorUnderline, nullptr, nullptr, EFFECT_CURSOR, 0},
    {"@MaxFrameHideTitle", &S.AppMaxHideCaption, nullptr, nullptr, EFFECT_HIDE_TITLE, 0},
    {"@ToolBar1Line", &S.ToolBar1Line, nullptr, nullptr, EFFECT_ONE_LINE, 0},
    {"@TitleFullPath", &S.TitlePath, nullptr, nullptr, EFFECT_TITLES, 0},
    {"@PrintLineOnSBar", &S.PrLineStatus, nullptr, nullptr, EFFECT_PANES, 0},
};

// The last two numbers are the limits checked on writing; most start at 0, but @HighScroll starts
// at 1 and the preview sizes at 2.
static const NumberRow Numbers[] = {
    {"@LoadLastFile", &S.LoadLastFile, nullptr, 0, 2},
    {"@ScrollMargin", &S.ScrollMargin, nullptr, 0, 9},
    {"@ScrollMargin2", &S.ScrollMargin2, nullptr, 0, 99},
    {"@OpenReadSize", &S.OpenReadSize, nullptr, 0, 9999},
    {"@JumpScrollLine", &S.JumpScroll, nullptr, 0, 100},
    {"@FreeReadSize", &S.FreeReadSize, nullptr, 0, 9999},
    {"@BackupN", &S.Backupn, nullptr, 0, 9},
    {"@AutoBackupCount", &S.BackupCount, nullptr, 0, 9999},
    {"@AutoBackupSec", &S.BackupSec, nullptr, 0, 9999},
    {"@AutoBackupMin", &S.BackupMin, nullptr, 0, 9999},
    {"@WorkBuffer", &S.TextBuffer, nullptr, 0, 9999},
    {"@RuleType", &S.Rule, nullptr, 0, 2},
    {"@DragRightButton", &S.DragRightButton, nullptr, 0, 2},
    {"@OpenHeight", &S.OpenHeight, nullptr, 0, 999},
    {"@OpenWidth", &S.OpenWidth, nullptr, 0, 999},
    {"@HighScroll", &S.HighScroll, nullptr, 1, 4},
    {"@HighScrollTime", &S.HighScrollTime, nullptr, 0, 9999},
    {"@HighScrollTimeUp", &S.HighScrollTimeUp, nullptr, 0, 9999},
    {"@WheelScroll", &S.WheelScroll, nullptr, 0, 9},
    {"@HighMove2HStart", &S.HighMoveTime, nullptr, 0, 9999},
    {"@HighMove2HTimeUp", &S.HighMoveTimeUp, nullptr, 0, 9999},
    {"@HighMoveHRepeat", &S.HighMoveHRepeat, nullptr, 0, 99},
    {"@HighMoveHStart", &S.HighMoveHStart, nullptr, 0, 9999},
    {"@HighMoveVRepeat", &S.HighMoveVRepeat, nullptr, 0, 99},
    {"@HighMoveVStart", &S.HighMoveVStart, nullptr, 0, 9999},
    {"@PreviewSize", &S.PVSize, nullptr, 2, 58},
    {"@PreviewSizeAuto", &S.PVSizeA, nullptr, 2, 58},
    {"@OpenReadOnly", nullptr, &OpenModeChoice, 0, 2},
};

// The sizes come from sizeof on the setting, which gives the buffer length only while these fields
// are arrays; a field turned into a pointer would yield the pointer's size.
static const StringRow Strings[] = {
    {"@EUCDrive$", S.EUCDrive, int16_t(sizeof S.EUCDrive), TEXT_PLAIN},
    {"@InitOpenFile$", S.OpenType, int16_t(sizeof S.OpenType), TEXT_PLAIN},
    {"@ListUserString$", S.ListUserString, int16_t(sizeof S.ListUserString), TEXT_USER_LIST},
    {"@BackupDir$", S.BackupDir, int16_t(sizeof S.BackupDir), TEXT_PATH},
    {"@TagDir$", S.TagDirectory, int16_t(sizeof S.TagDirectory), TEXT_PATH},
    {"@SwapDir$", S.SwapDir, int16_t(sizeof S.SwapDir), TEXT_PATH},
    {"@IncludeDir$", S.IncludeDir, int16_t(sizeof S.IncludeDir), TEXT_PATH},
    {"@WallPaper$", S.WallPaper, int16_t(sizeof S.WallPaper), TEXT_WALLPAPER},
};

// The count must equal the number of buffers listed, since it is the only guard against the null
// entries behind them.
static const IndexedRow IndexedPaths[] = {
    {"@HelpFileName$", {S.Help0, S.Help1, S.Help2, S.Help3, S.Help4}, 5},
    {"@UserHelpFileName$", {S.UserHelp1, S.UserHelp2, S.UserHelp3}, 3},
    {"@KeywordFile$", {S.KeyWordFile, S.KeyWordFile2, S.KeyWordFile3}, 3},
    {"@ShortFileName$", {S.ShortFile1, S.ShortFile2, S.ShortFile3}, 3},
    {"@DictionaryFileName$", {S.DicFile1, S.DicFile2, S.DicFile3, S.DicFile4, S.DicFile5}, 5},
    {"@CompletionFileName$", {S.CompletionFile1, S.CompletionFile2, S.CompletionFile3}, 3},
};

// Only the address of this mark is used: being non-null, it makes MemberStyleText answer the file
// instead of the comment.
static const int StyleFileMark = 1;

// Members with a handler of their own; the third column is that handler's data, null where it
// needs none. BindMemberList gets no count, so the row of nulls must stay last.
static const MemberBinding Singles[] = {
    {"@StatusPosNormal", MemberStatusPosNormal, nullptr},
    {"@StatusKanjiCode", MemberStatusKanjiCode, nullptr},
    {"@ColorTable", MemberColorTable, nullptr},
    {"@ToolListPos", MemberToolListPos, nullptr},
    {"@ToolListType", MemberToolListType, nullptr},
    {"@ToolBarPos", MemberToolBarPos, nullptr},
    {"@ZenHanMode", MemberZenHanMode, nullptr},
    {"@ListAutoClose", MemberListAutoClose, nullptr},
    {"@ListTree", MemberListTree, nullptr},
    {"@Share", MemberShare, nullptr},
    {"@RegistryLoadNum", MemberZero, nullptr},
    {"@RegistrySaveNum", MemberZero, nullptr},
    {"@ToolListFile$", MemberToolListFile, nullptr},
    {"@TagFilename$", MemberTagFilename, nullptr},
    {"@DictionaryEnglish", MemberDictionaryEnglish, nullptr},
    {"@StyleName$", MemberStyleText, &StyleFileMark},
    {"@StyleComment$", MemberStyleText, nullptr},
    {"@KeywordReset", MemberKeywordReset, nullptr},
    {"@ProfileFileName$", MemberProfileName, ProfilePath},
    {"@FormatFileName$", MemberProfileName, ModeFilePath},
    {"@KeyFileName$", MemberProfileName, KeyFilePath},
    {nullptr, nullptr, nullptr},
};

// Each table must be paired with the handler that casts the data back to the same row type;
// nothing checks this. The loops go by reference because the address of the row is handed over: it
// has to point into the static table, where a loop copy would be gone by the time a macro uses the
// member.
void BindEditorSettingMembers(MemberBinder bind)
{
    for (const SwitchRow& r : Switches) bind(r.Name, MemberSwitch, &r);
    for (const NumberRow& r : Numbers) bind(r.Name, MemberNumber, &r);
    for (const StringRow& r : Strings) bind(r.Name, MemberString, &r);
    for (const IndexedRow& r : IndexedPaths) bind(r.Name, MemberIndexedPath, &r);
    BindMemberList(bind, Singles);
}
