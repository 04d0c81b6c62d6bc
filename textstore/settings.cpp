// The common settings with their defaults and the rows of [Mode].  Promise:
// every setting starts at its default; the rows name each key once.
#include "textstore/settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "shell/services.h"
#include "textstore/profile.h"
#include "win.h"

// Moves the editor's settings between one global record and the [Mode] section of a profile. Three
// tables tie each key to the address of its variable, with a default, a range or a size;
// ReadProfileTables and WriteProfileTables walk them in opposite directions. ReadModeSection runs
// the tables first and then handles what a row cannot express: the share mode, the hexadecimal
// masks, the frame position and the fallbacks for values left empty or zero. WriteModeSection
// stores the same set in a form that the reader accepts.
[[maybe_unused]] static const char Version[] = "@(#)settings.cpp version=1";

CommonSettingsRecord CommonSettings;
char QuoteMarks[5][4] = {">", "", "", "", ""};

// Assigns into the existing record rather than replacing it, because the row tables hold addresses
// inside CommonSettings. QuoteMarks lies outside the record and is therefore reset by hand, to the
// state of its initializer: ">" in the first slot, the others empty.
void ResetCommonSettings() {
    CommonSettings = CommonSettingsRecord{};
    for (auto& q : QuoteMarks) q[0] = 0;
    QuoteMarks[0][0] = '>';
    QuoteMarks[0][1] = 0;
}

// BeepUnlessMuted tests the VJMODE_NO_BEEP bit of this mask, so a profile value of "1000", read as
// hexadecimal, silences the beep.
uint16_t GetVjModeMask() { return CommonSettings.VJMODE; }

// Key, variable and default of the TRUE/FALSE settings. The default counts only for a missing or
// empty key; any word other than TRUE switches the setting off, even where the default is 1, so
// "ToolBar=yes" gives 0. The row with null pointers ends the table and must stay last, since the
// loops stop at the first null Variable. RestoreWindow also decides whether ReadModeSection looks
// at the saved frame position.
const ProfileBoolRow ModeBoolRows[] = {
    {"ToolBar", &CommonSettings.ToolBar, 1},
    {"StatusBar", &CommonSettings.StatusBar, 1},
    {"TitlePath", &CommonSettings.TitlePath, 1},
    {"ShiftSelect", &CommonSettings.ShiftSelect, 0},
    {"CursorTypeDos", &CommonSettings.CursorTypeDos, 1},
    {"ClickStartSelect", &CommonSettings.ClickStartSelect, 1},
    {"RestoreChildWindow", &CommonSettings.RestoreChildWindow, 1},
    {"ChildMax", &CommonSettings.ChildMax, 1},
    {"RestoreWindow", &CommonSettings.RestoreWindow, 1},
    {"ExtOpenDialog", &CommonSettings.ExtOpenDialog, 1},
    {"UpDownLine", &CommonSettings.UpDownLine, 1},
    {"RestoreCursor", &CommonSettings.RestoreCursor, 1},
    {"QueryOpenNew", &CommonSettings.QueryOpenNew, 1},
    {"Backup", &CommonSettings.Backup, 0},
    {"BackupDelSave", &CommonSettings.BackupDelSave, 1},
    {"BackupDelClose", &CommonSettings.BackupDelClose, 1},
    {"QueryOpenBinary", &CommonSettings.QueryOpenBinary, 1},
    {"FileManIcon", &CommonSettings.FileManIcon, 1},
    {"IconTopMost", &CommonSettings.IconTopMost, 1},
    {"FrameMax", &CommonSettings.FrameMax, 0},
    {"CursorUnderline", &CommonSettings.CursorUnderline, 0},
    {"ToolBarCheck", &CommonSettings.ToolBarCheck, 0},
    {"FileClose", &CommonSettings.FileClose, 0},
    {"StringDragDrop", &CommonSettings.StringDragDrop, 1},
    {"ModifyResetSave", &CommonSettings.ModifyResetSave, 0},
    {"MdiScrollBar", &CommonSettings.MdiScrollBar, 0},
    {"OpenCurDir", &CommonSettings.OpenCurDir, 1},
    {"fOpenDlgSmall", &CommonSettings.fOpenDlgSmall, 0},
    {"IMEOffFileDlg", &CommonSettings.IMEOffFileDlg, 1},
    {"IMEOffExit", &CommonSettings.IMEOffExit, 1},
    {"Delete0ByteFile", &CommonSettings.Delete0ByteFile, 0},
    {"ToolBar1Line", &CommonSettings.ToolBar1Line, 1},
    {"TrackPopup", &CommonSettings.TrackPopup, 1},
    {"FlashLess", &CommonSettings.FlashLess, 1},
    {"CFuncNoArg", &CommonSettings.CFuncNoArg, 0},
    {"CompareSp2", &CommonSettings.CompareSp2, 0},
    {"ReplaceSel", &CommonSettings.ReplaceSel, 1},
    {"ReplaceSpaceSkip", &CommonSettings.ReplaceSpaceSkip, 0},
    {"IgnoreMenuKey", &CommonSettings.IgnoreMenuKey, 0},
    {"FunctionKey", &CommonSettings.FunctionKey, 1},
    {"PrLineStatus", &CommonSettings.PrLineStatus, 0},
    {"AlwaysWinAutoMove", &CommonSettings.AlwaysWinAutoMove, 1},
    {"ResidentVJ", &CommonSettings.ResidentVJ, 0},
    {"AlwaysWinPrint", &CommonSettings.AlwaysWinPrint, 0},
    {"FileUsedOtherApp", &CommonSettings.FileUsedOtherApp, 1},
    {"AutoPreView", &CommonSettings.AutoPreView, 1},
    {"QueryDelPreView", &CommonSettings.QueryDelPreView, 1},
    {"SmallReturn", &CommonSettings.SmallReturn, 0},
    {"AlwaysWinAutoNew", &CommonSettings.AlwaysWinAutoNew, 1},
    {"FontListTate", &CommonSettings.FontListTate, 1},
    {"FontListPro", &CommonSettings.FontListPro, 0},
    {"RuleProtect", &CommonSettings.RuleProtect, 0},
    {"PulldownMenuKey", &CommonSettings.PulldownMenuKey, 1},
    {"AppMaxHideCaption", &CommonSettings.AppMaxHideCaption, 0},
    {"ATOK10", &CommonSettings.ATOK10, 0},
    {"TextOutNoR", &CommonSettings.TextOutNoR, 0},
    {"BlockCopyReset", &CommonSettings.BlockCopyReset, 1},
    {"ToolBarIconName", &CommonSettings.ToolBarIconName, 0},
    {"ClickXToLeft", &CommonSettings.ClickXToLeft, 1},
    {"DicEng1", &CommonSettings.DicEng1, 1},
    {"DicEng2", &CommonSettings.DicEng2, 1},
    {"DicEng3", &CommonSettings.DicEng3, 1},
    {"DicEng4", &CommonSettings.DicEng4, 1},
    {"DicEng5", &CommonSettings.DicEng5, 1},
    {"DicIdiom1", &CommonSettings.DicIdiom1, 1},
    {"JumpLineNotMove", &CommonSettings.JumpLineNotMove, 0},
    {"ZenHanDigit", &CommonSettings.ZenHanDigit, 1},
    {"ZenHanAlpha", &CommonSettings.ZenHanAlpha, 1},
    {"ZenHanKigou", &CommonSettings.ZenHanKigou, 1},
    {"ZenHanKana", &CommonSettings.ZenHanKana, 1},
    {"ZenHanSpace", &CommonSettings.ZenHanSpace, 1},
    {"StatusPosNormal", &CommonSettings.StatusPosNormal, 0},
    {"HighMove2H", &CommonSettings.HighMove2H, 1},
    {"HighMoveV", &CommonSettings.HighMoveV, 0},
    {"HighMoveH", &CommonSettings.HighMoveH, 0},
    {"Mirror", &CommonSettings.Mirror, 0},
    {"TIconGray", &CommonSettings.TIconGray, 0},
    {"BlockColor", &CommonSettings.BlockColor, 0},
    {"SelectCancelClick", &CommonSettings.SelectCancelClick, 0},
    {"IgnoreClickNotActive", &CommonSettings.IgnoreClickNotActive, 1},
    {"IMEFold", &CommonSettings.IMEFold, 1},
    {"IMENextLine", &CommonSettings.IMENextLine, 0},
    {"IMEFullConvert", &CommonSettings.IMEFullConvert, 1},
    {"Jis1Kana", &CommonSettings.Jis1Kana, 0},
    {"PVWord", &CommonSettings.PVWord, 0},
    {"PDlgPage", &CommonSettings.PDlgPage, 0},
    {"CompFixedSys", &CommonSettings.CompFixedSys, 0},
    {nullptr, nullptr, 0},
};

// Key, variable, minimum, maximum and default. A value out of range takes the default and is not
// moved to the nearer limit: ScrollMargin2 set to 120 becomes 3, not 99. The default itself is not
// checked against the range. OpenWidth and OpenHeight use this: their default 0 lies below the
// minimum, so 0 stands for no valid size given, and a stored "0" is read back as 0. ToolBarType,
// AlwaysWinxDot and AlwaysWinyDot are adjusted further in ReadModeSection.
const ProfileIntRow ModeIntRows[] = {
    {"ScrollMargin", &CommonSettings.ScrollMargin, 0, 9, 0},
    {"ScrollMargin2", &CommonSettings.ScrollMargin2, 0, 99, 3},
    {"OpenReadSize", &CommonSettings.OpenReadSize, 0, 9999, 0},
    {"JumpScroll", &CommonSettings.JumpScroll, 0, 100, 0},
    {"FreeReadSize", &CommonSettings.FreeReadSize, 0, 9999, 0},
    {"Backupn", &CommonSettings.Backupn, 0, 9, 1},
    {"BackupCount", &CommonSettings.BackupCount, 0, 9999, 1000},
    {"BackupSec", &CommonSettings.BackupSec, 0, 9999, 30},
    {"BackupMin", &CommonSettings.BackupMin, 0, 9999, 5},
    {"UndoBufSize", &CommonSettings.UndoBufSize, 0, 999, 256},
    {"TextBuffer", &CommonSettings.TextBuffer, 0, 9999, 2048},
    {"Rule", &CommonSettings.Rule, 0, 2, 0},
    {"LoadLastFile", &CommonSettings.LoadLastFile, 0, 2, 0},
    {"DragMove", &CommonSettings.DragMove, 0, 1, 1},
    {"DragRightButton", &CommonSettings.DragRightButton, 0, 2, 2},
    {"MouseIBEAM", &CommonSettings.MouseIBEAM, 0, 1, 0},
    {"OpenWidth", &CommonSettings.OpenWidth, 20, 999, 0},
    {"OpenHeight", &CommonSettings.OpenHeight, 5, 999, 0},
    {"HighScroll", &CommonSettings.HighScroll, 1, 4, 2},
    {"HighScrollTime", &CommonSettings.HighScrollTime, 0, 9999, 2000},
    {"HighScrollTimeUp", &CommonSettings.HighScrollTimeUp, 0, 9999, 300},
    {"RuleScale", &CommonSettings.RuleScale, 1, 10, 5},
    {"AlwaysWin", &CommonSettings.AlwaysWin, 1, 5, 2},
    {"AlwaysWinxDot", &CommonSettings.AlwaysWinxDot, 0, 2000, 0},
    {"AlwaysWinyDot", &CommonSettings.AlwaysWinyDot, 0, 2000, 0},
    {"AlwaysWinPos", &CommonSettings.AlwaysWinPos, 101, 104, 101},
    {"APVleft", &CommonSettings.APVleft, 0, 2000, 0},
    {"APVtop", &CommonSettings.APVtop, 0, 2000, 0},
    {"APVright", &CommonSettings.APVright, 0, 2000, 0},
    {"APVbottom", &CommonSettings.APVbottom, 0, 2000, 0},
    {"MarkSaveSize", &CommonSettings.MarkSaveSize, 0, 9999, 1000},
    {"Mark2DotPlus", &CommonSettings.Mark2DotPlus, 0, 48, 0},
    {"AutoScrollTime1", &CommonSettings.AutoScrollTime1, 0, 32000, 4000},
    {"AutoScrollTime2", &CommonSettings.AutoScrollTime2, 0, 32000, 8000},
    {"StatusKanjiCode", &CommonSettings.StatusKanjiCode, 0, 4, 0},
    {"DicType1", &CommonSettings.DicType1, 0, 4, 0},
    {"DicType2", &CommonSettings.DicType2, 0, 4, 0},
    {"DicType3", &CommonSettings.DicType3, 0, 4, 0},
    {"DicType4", &CommonSettings.DicType4, 0, 4, 0},
    {"DicType5", &CommonSettings.DicType5, 0, 4, 0},
    {"WheelScroll", &CommonSettings.WheelScroll, 0, 9, 2},
    {"HighMoveTime", &CommonSettings.HighMoveTime, 0, 9999, 1000},
    {"HighMoveTimeUp", &CommonSettings.HighMoveTimeUp, 0, 9999, 300},
    {"FToolBarx", &CommonSettings.FToolBarx, 0, 2000, 0},
    {"FToolBary", &CommonSettings.FToolBary, 0, 2000, 0},
    {"ToolBarType", &CommonSettings.ToolBarType, 0, 9999, 0},
    {"HighMoveVStart", &CommonSettings.HighMoveVStart, 0, 9999, 300},
    {"HighMoveVRepeat", &CommonSettings.HighMoveVRepeat, 0, 99, 15},
    {"HighMoveHStart", &CommonSettings.HighMoveHStart, 0, 9999, 300},
    {"HighMoveHRepeat", &CommonSettings.HighMoveHRepeat, 0, 99, 15},
    {"ColorNum", &CommonSettings.ColorNum, 0, 2, 0},
    {"DIWidth1", &CommonSettings.DIWidth1, 20, 254, 80},
    {"DIWidth2", &CommonSettings.DIWidth2, 20, 254, 80},
    {"DIWidth3", &CommonSettings.DIWidth3, 20, 254, 80},
    {"DIWidth4", &CommonSettings.DIWidth4, 20, 254, 80},
    {"DIWidth5", &CommonSettings.DIWidth5, 20, 254, 80},
    {"DIPage1", &CommonSettings.DIPage1, 0, 999, 0},
    {"DIPage2", &CommonSettings.DIPage2, 0, 999, 0},
    {"DIPage3", &CommonSettings.DIPage3, 0, 999, 0},
    {"DIPage4", &CommonSettings.DIPage4, 0, 999, 0},
    {"DIPage5", &CommonSettings.DIPage5, 0, 999, 0},
    {"ASMode", &CommonSettings.ASMode, 0, 1, 0},
    {"ToolTipWaitTime", &CommonSettings.ToolTipWaitTime, 0, 9999, 700},
    {"ShortDlgL", &CommonSettings.ShortDlgL, 0, 2048, 0},
    {"ShortDlgT", &CommonSettings.ShortDlgT, 0, 2048, 0},
    {"ShortDlgR", &CommonSettings.ShortDlgR, 0, 2048, 0},
    {"ShortDlgB", &CommonSettings.ShortDlgB, 0, 2048, 0},
    {"MouseShowTime", &CommonSettings.MouseShowTime, 0, 9999, 3},
    {"PVSizeA", &CommonSettings.PVSizeA, 2, 58, 4},
    {"PVSize", &CommonSettings.PVSize, 2, 58, 20},
    {nullptr, nullptr, 0, 0, 0},
};

// Text settings have no default column; a missing key leaves the variable empty, and
// ReadModeSection fills in the few that need a value. The size is taken with sizeof, so each
// variable must be a char array in the record; a pointer member would yield the pointer's size
// instead of the room for the text.
const ProfileStringRow ModeStringRows[] = {
    {"KeyWordFile", CommonSettings.KeyWordFile, sizeof CommonSettings.KeyWordFile},
    {"KeyWordFile2", CommonSettings.KeyWordFile2, sizeof CommonSettings.KeyWordFile2},
    {"KeyWordFile3", CommonSettings.KeyWordFile3, sizeof CommonSettings.KeyWordFile3},
    {"BackupDir", CommonSettings.BackupDir, sizeof CommonSettings.BackupDir},
    {"WallPaper", CommonSettings.WallPaper, sizeof CommonSettings.WallPaper},
    {"Help0", CommonSettings.Help0, sizeof CommonSettings.Help0},
    {"Help1", CommonSettings.Help1, sizeof CommonSettings.Help1},
    {"Help2", CommonSettings.Help2, sizeof CommonSettings.Help2},
    {"Help3", CommonSettings.Help3, sizeof CommonSettings.Help3},
    {"Help4", CommonSettings.Help4, sizeof CommonSettings.Help4},
    {"EUCDrive", CommonSettings.EUCDrive, sizeof CommonSettings.EUCDrive},
    {"OpenType", CommonSettings.OpenType, sizeof CommonSettings.OpenType},
    {"TagDirectory", CommonSettings.TagDirectory, sizeof CommonSettings.TagDirectory},
    {"SwapDir", CommonSettings.SwapDir, sizeof CommonSettings.SwapDir},
    {"IncludeDir", CommonSettings.IncludeDir, sizeof CommonSettings.IncludeDir},
    {"ListUserString", CommonSettings.ListUserString, sizeof CommonSettings.ListUserString},
    {"ShortFile1", CommonSettings.ShortFile1, sizeof CommonSettings.ShortFile1},
    {"ShortFile2", CommonSettings.ShortFile2, sizeof CommonSettings.ShortFile2},
    {"ShortFile3", CommonSettings.ShortFile3, sizeof CommonSettings.ShortFile3},
    {"UserHelp1", CommonSettings.UserHelp1, sizeof CommonSettings.UserHelp1},
    {"UserHelp2", CommonSettings.UserHelp2, sizeof CommonSettings.UserHelp2},
    {"UserHelp3", CommonSettings.UserHelp3, sizeof CommonSettings.UserHelp3},
    {"FileManName", CommonSettings.FileManName, sizeof CommonSettings.FileManName},
    {"MacroDir", CommonSettings.MacroDir, sizeof CommonSettings.MacroDir},
    {"TopKinsoku", CommonSettings.TopKinsoku, sizeof CommonSettings.TopKinsoku},
    {"BottomKinsoku", CommonSettings.BottomKinsoku, sizeof CommonSettings.BottomKinsoku},
    {"DicFile1", CommonSettings.DicFile1, sizeof CommonSettings.DicFile1},
    {"DicFile2", CommonSettings.DicFile2, sizeof CommonSettings.DicFile2},
    {"DicFile3", CommonSettings.DicFile3, sizeof CommonSettings.DicFile3},
    {"DicFile4", CommonSettings.DicFile4, sizeof CommonSettings.DicFile4},
    {"DicFile5", CommonSettings.DicFile5, sizeof CommonSettings.DicFile5},
    {"CompletionFile1", CommonSettings.CompletionFile1, sizeof CommonSettings.CompletionFile1},
    {"CompletionFile2", CommonSettings.CompletionFile2, sizeof CommonSettings.CompletionFile2},
    {"CompletionFile3", CommonSettings.CompletionFile3, sizeof CommonSettings.CompletionFile3},
    {"DefExt", CommonSettings.DefExt, sizeof CommonSettings.DefExt},
    {"MirrorDir", CommonSettings.MirrorDir, sizeof CommonSettings.MirrorDir},
    {"ExcludeExt", CommonSettings.ExcludeExt, sizeof CommonSettings.ExcludeExt},
    {"Quote1", CommonSettings.Quote1, sizeof CommonSettings.Quote1},
    {"Quote2", CommonSettings.Quote2, sizeof CommonSettings.Quote2},
    {"Quote3", CommonSettings.Quote3, sizeof CommonSettings.Quote3},
    {"Quote4", CommonSettings.Quote4, sizeof CommonSettings.Quote4},
    {"Quote5", CommonSettings.Quote5, sizeof CommonSettings.Quote5},
    {"ExcHist", CommonSettings.ExcHist, sizeof CommonSettings.ExcHist},
    {nullptr, nullptr, 0},
};

// Compares five characters, the fifth being the terminator of "TRUE", so that the whole value must
// match: "true" gives 1, "TRUEX" and "1" give 0. A shorter value differs at its own terminator at
// the latest, which ends the loop before anything behind it is read.
uint8_t ParseTrueFalse(const char* value, uint8_t defaultValue) {
    if (!value || !value[0]) return defaultValue;
    static const char True[] = "TRUE";
    for (int i = 0; i < 5; ++i)
        if (std::toupper(uint8_t(value[i])) != uint8_t(True[i])) return 0;
    return 1;
}

// Null, empty and out-of-range values give the default. Text without leading digits is converted
// to 0, which is a valid setting wherever the minimum is 0: "abc" for ScrollMargin2 yields 0 and
// not its default of 3.
uint16_t ParseSettingNumber(const char* value, uint16_t minimum, uint16_t maximum, uint16_t defaultValue) {
    if (!value || !value[0]) return defaultValue;
    uint16_t v = uint16_t(std::strtol(value, nullptr, 10));
    if (v < minimum || v > maximum) return defaultValue;
    return v;
}

// Turns a failed lookup into an empty text, which the two parsers answer with the default and a
// string setting takes over as it is.
static void GetValue(Profile* p, const char* section, const char* key, char* out, int size) {
    if (!ProfileGetString(p, section, key, out, size)) out[0] = 0;
}

// Overwrites the variable of every row, also when its key is missing, so nothing of an earlier
// read survives. A null table is skipped, which lets a caller pass only the kinds it has.
void ReadProfileTables(Profile* profile, const char* section, const ProfileBoolRow* bools,
                       const ProfileIntRow* ints, const ProfileStringRow* strings) {
    char value[PROFILE_LINE_SIZE];
    for (const ProfileBoolRow* r = bools; r && r->Variable; ++r) {
        GetValue(profile, r == bools ? section : "", r->Key, value, sizeof value);
        *r->Variable = ParseTrueFalse(value, r->Default);
    }
    for (const ProfileIntRow* r = ints; r && r->Variable; ++r) {
        GetValue(profile, r == ints ? section : "", r->Key, value, sizeof value);
        *r->Variable = ParseSettingNumber(value, r->Minimum, r->Maximum, r->Default);
    }
    for (const ProfileStringRow* r = strings; r && r->Variable; ++r) {
        GetValue(profile, r == strings ? section : "", r->Key, value, sizeof value);
        // The line buffer may hold more than the setting has room for; the limit of Size - 1 keeps
        // one byte for the terminator that strcpy adds.
        StrTruncateDbcs(value, uint16_t(r->Size - 1));
        std::strcpy(r->Variable, value);
    }
}

// Writes every row, including values that equal their default. A profile once written therefore
// keeps its values when a default in the tables is changed later.
void WriteProfileTables(Profile* profile, const char* section, const ProfileBoolRow* bools,
                        const ProfileIntRow* ints, const ProfileStringRow* strings) {
    char text[16];
    for (const ProfileBoolRow* r = bools; r && r->Variable; ++r)
        ProfileSetString(profile, section, r->Key, *r->Variable ? "TRUE" : "FALSE");
    for (const ProfileIntRow* r = ints; r && r->Variable; ++r) {
        std::snprintf(text, sizeof text, "%u", unsigned(*r->Variable));
        ProfileSetString(profile, section, r->Key, text);
    }
    for (const ProfileStringRow* r = strings; r && r->Variable; ++r)
        ProfileSetString(profile, section, r->Key, r->Variable);
    // Both masks are written in hexadecimal without a prefix, matching the base 16 used in
    // ReadModeSection. They go out with each call, whatever section and tables were passed, while
    // ReadProfileTables does not read them; a caller with another section gets the two keys there
    // as well.
    std::snprintf(text, sizeof text, "%x", unsigned(CommonSettings.VJMODE));
    ProfileSetString(profile, section, "VJMODE", text);
    std::snprintf(text, sizeof text, "%x", unsigned(CommonSettings.VJMODE2));
    ProfileSetString(profile, section, "VJMODE2", text);
}

// Stand in for an empty TopKinsoku or BottomKinsoku: closing marks and punctuation in the first,
// opening brackets in the second, each in full and half width. Once filled in, they are written to
// the profile like any other text, so a change here does not reach profiles that already store a
// list.
static const char DefaultTopKinsoku[] = "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
static const char DefaultBottomKinsoku[] = "（〔［｛〈《「『【([{｢";

// The tables must be read first: the steps below test or correct values they have just set, such
// as RestoreWindow, ToolBarType and the quote texts. VJMODE, VJMODE2 and Share have no rows and
// are read one by one.
void ReadModeSection(Profile* profile) {
    CommonSettingsRecord& c = CommonSettings;
    ReadProfileTables(profile, "Mode", ModeBoolRows, ModeIntRows, ModeStringRows);
    char value[PROFILE_LINE_SIZE];
    GetValue(profile, "Mode", "Share", value, sizeof value);
    // Only the exact texts "1" and "2" select a share mode; a missing key, or a value such as
    // "01", gives 0.
    c.ShareMode = std::strcmp(value, "1") == 0 ? OF_SHARE_DENY_WRITE
                  : std::strcmp(value, "2") == 0 ? OF_SHARE_EXCLUSIVE
                                                 : 0;
    // The row admits 0 to 9999, but just 0, 10 and 11 are kept. A value of 12 passes the range
    // check there and becomes 0 here.
    if (c.ToolBarType != 0 && c.ToolBarType != 10 && c.ToolBarType != 11) c.ToolBarType = 0;
    GetValue(profile, "Mode", "VJMODE", value, sizeof value);
    // A missing key leaves value empty, which strtoul converts to 0, so no option bit is set.
    c.VJMODE = uint16_t(std::strtoul(value, nullptr, 16));
    GetValue(profile, "Mode", "VJMODE2", value, sizeof value);
    c.VJMODE2 = uint16_t(std::strtoul(value, nullptr, 16));
    // Cleared before the test, so that a switched-off RestoreWindow, a missing key or a rejected
    // position all end in an empty rectangle.
    FrameNormalRect = {};
    if (c.RestoreWindow) {
        GetValue(profile, "Mode", "FrameWindowPos", value, sizeof value);
        // Numbers the text does not supply stay 0. With "10 20" the width and height are 0, and
        // the position is rejected below.
        long n[4] = {0, 0, 0, 0};
        char* p = value;
        for (int i = 0; i < 4; ++i) {
            while (*p == ' ' || *p == '\t') ++p;
            if (!*p) break;
            // strtol moves p behind the number it read. At text that is no number p stays where it
            // is, and the remaining entries become 0.
            n[i] = std::strtol(p, &p, 10);
        }
        long screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        // The stored form is left, top, width, height, and some part of the frame must fall on the
        // screen. At a left of -600 and a width of 640 the right edge is 40, so the frame is
        // accepted; at -700 it is -60 and the frame is dropped, as it could not be seen.
        bool meets = n[0] < screenW && n[1] < screenH && n[0] + n[2] > 0 && n[1] + n[3] > 0;
        if (n[2] != 0 && n[3] != 0 && meets) {
            // Width and height become right and bottom edges here: "10 20 640 480" gives left 10,
            // top 20, right 650, bottom 500.
            FrameNormalRect = {int16_t(n[0]), int16_t(n[1]), int16_t(n[0] + n[2]), int16_t(n[1] + n[3])};
        }
    }
    // A 0 from the table means not set and is replaced here, so neither distance can be 0 after
    // reading, even if the profile says so.
    if (c.AlwaysWinxDot == 0) c.AlwaysWinxDot = 100;
    if (c.AlwaysWinyDot == 0) c.AlwaysWinyDot = 50;
    if (!c.TopKinsoku[0]) std::snprintf(c.TopKinsoku, sizeof c.TopKinsoku, "%s", DefaultTopKinsoku);
    if (!c.BottomKinsoku[0]) std::snprintf(c.BottomKinsoku, sizeof c.BottomKinsoku, "%s", DefaultBottomKinsoku);
    const char* quotes[5] = {c.Quote1, c.Quote2, c.Quote3, c.Quote4, c.Quote5};
    // A slot of QuoteMarks has four bytes, so at most three bytes of each quote text are used; the
    // text in the record is left as read and is written back in that form.
    for (int i = 0; i < 5; ++i) std::snprintf(QuoteMarks[i], sizeof QuoteMarks[i], "%s", quotes[i]);
    // The first mark may not be empty, while the other four may. Only QuoteMarks gets the ">";
    // Quote1 in the record stays empty, and so does its key when written.
    if (!QuoteMarks[0][0]) std::strcpy(QuoteMarks[0], ">");
}

// Counterpart of ReadModeSection. The settings corrected there are stored in their corrected form,
// for example AlwaysWinxDot as 100 where the profile had 0.
void WriteModeSection(Profile* profile) {
    CommonSettingsRecord& c = CommonSettings;
    WriteProfileTables(profile, "Mode", ModeBoolRows, ModeIntRows, ModeStringRows);
    // The texts mirror those tested in ReadModeSection; any other mode is stored as an empty
    // value, which reads back as 0.
    ProfileSetString(profile, "Mode", "Share",
                     c.ShareMode == OF_SHARE_EXCLUSIVE ? "2" : c.ShareMode == OF_SHARE_DENY_WRITE ? "1" : "");
    char text[64];
    // Edges are turned back into width and height, the form the reader expects. An empty rectangle
    // is stored as "0 0 0 0", which the reader rejects for its zero size, so it stays empty on the
    // next start.
    std::snprintf(text, sizeof text, "%d %d %d %d", FrameNormalRect.left, FrameNormalRect.top, FrameNormalRect.right - FrameNormalRect.left,
                  FrameNormalRect.bottom - FrameNormalRect.top);
    ProfileSetString(profile, "Mode", "FrameWindowPos", text);
}
