// The common settings (the [Mode] section of VJW.INI) and the setting rows
// through which every table-driven INI section is read and written.  Each
// setting has its key's name; the modules that own a feature read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textstore/document.h"

struct Profile;

// A flag row: "TRUE" in any letter case is 1, an empty value the default,
// anything else 0.  Written as "TRUE" or "FALSE".
struct ProfileBoolRow {
    const char* Key;
    uint8_t* Variable;
    uint8_t Default;
};

// A number row: a 16-bit decimal value; empty, below Minimum or above
// Maximum (compared unsigned) gives Default.  Written as "%u".
struct ProfileIntRow {
    const char* Key;
    uint16_t* Variable;
    uint16_t Minimum, Maximum, Default;
};

// A string row: cut to Size - 1 bytes without splitting a character.
struct ProfileStringRow {
    const char* Key;
    char* Variable;
    uint16_t Size;
};

struct CommonSettingsRecord {
    uint8_t ToolBar = 1;
    uint8_t StatusBar = 1;
    uint8_t TitlePath = 1;
    uint8_t ShiftSelect = 0;
    uint8_t CursorTypeDos = 1;
    uint8_t ClickStartSelect = 1;
    uint8_t RestoreChildWindow = 1;
    uint8_t ChildMax = 1;
    uint8_t RestoreWindow = 1;
    uint8_t ExtOpenDialog = 1;
    uint8_t UpDownLine = 1;
    uint8_t RestoreCursor = 1;
    uint8_t QueryOpenNew = 1;
    uint8_t Backup = 0;
    uint8_t BackupDelSave = 1;
    uint8_t BackupDelClose = 1;
    uint8_t QueryOpenBinary = 1;
    uint8_t FileManIcon = 1;
    uint8_t IconTopMost = 1;
    uint8_t FrameMax = 0;
    uint8_t CursorUnderline = 0;
    uint8_t ToolBarCheck = 0;
    uint8_t FileClose = 0;
    uint8_t StringDragDrop = 1;
    uint8_t ModifyResetSave = 0;
    uint8_t MdiScrollBar = 0;
    uint8_t OpenCurDir = 1;
    uint8_t fOpenDlgSmall = 0;
    uint8_t IMEOffFileDlg = 1;
    uint8_t IMEOffExit = 1;
    uint8_t Delete0ByteFile = 0;
    uint8_t ToolBar1Line = 1;
    uint8_t TrackPopup = 1;
    uint8_t FlashLess = 1;
    uint8_t CFuncNoArg = 0;
    uint8_t CompareSp2 = 0;
    uint8_t ReplaceSel = 1;
    uint8_t ReplaceSpaceSkip = 0;
    uint8_t IgnoreMenuKey = 0;
    uint8_t FunctionKey = 1;
    uint8_t PrLineStatus = 0;
    uint8_t AlwaysWinAutoMove = 1;
    uint8_t ResidentVJ = 0;
    uint8_t AlwaysWinPrint = 0;
    uint8_t FileUsedOtherApp = 1;
    uint8_t AutoPreView = 1;
    uint8_t QueryDelPreView = 1;
    uint8_t SmallReturn = 0;
    uint8_t AlwaysWinAutoNew = 1;
    uint8_t FontListTate = 1;
    uint8_t FontListPro = 0;
    uint8_t RuleProtect = 0;
    uint8_t PulldownMenuKey = 1;
    uint8_t AppMaxHideCaption = 0;
    uint8_t ATOK10 = 0;
    uint8_t TextOutNoR = 0;
    uint8_t BlockCopyReset = 1;
    uint8_t ToolBarIconName = 0;
    uint8_t ClickXToLeft = 1;
    uint8_t DicEng1 = 1;
    uint8_t DicEng2 = 1;
    uint8_t DicEng3 = 1;
    uint8_t DicEng4 = 1;
    uint8_t DicEng5 = 1;
    uint8_t DicIdiom1 = 1;
    uint8_t JumpLineNotMove = 0;
    uint8_t ZenHanDigit = 1;
    uint8_t ZenHanAlpha = 1;
    uint8_t ZenHanKigou = 1;
    uint8_t ZenHanKana = 1;
    uint8_t ZenHanSpace = 1;
    uint8_t StatusPosNormal = 0;
    uint8_t HighMove2H = 1;
    uint8_t HighMoveV = 0;
    uint8_t HighMoveH = 0;
    uint8_t Mirror = 0;
    uint8_t TIconGray = 0;
    uint8_t BlockColor = 0;
    uint8_t SelectCancelClick = 0;
    uint8_t IgnoreClickNotActive = 1;
    uint8_t IMEFold = 1;
    uint8_t IMENextLine = 0;
    uint8_t IMEFullConvert = 1;
    uint8_t Jis1Kana = 0;
    uint8_t PVWord = 0;
    uint8_t PDlgPage = 0;
    uint8_t CompFixedSys = 0;
    uint16_t ScrollMargin = 0;
    uint16_t ScrollMargin2 = 3;
    uint16_t OpenReadSize = 0;
    uint16_t JumpScroll = 0;
    uint16_t FreeReadSize = 0;
    uint16_t Backupn = 1;
    uint16_t BackupCount = 1000;
    uint16_t BackupSec = 30;
    uint16_t BackupMin = 5;
    uint16_t UndoBufSize = 256;
    uint16_t TextBuffer = 2048;
    uint16_t Rule = 0;
    uint16_t LoadLastFile = 0;
    uint16_t DragMove = 1;
    uint16_t DragRightButton = 2;
    uint16_t MouseIBEAM = 0;
    uint16_t OpenWidth = 0;
    uint16_t OpenHeight = 0;
    uint16_t HighScroll = 2;
    uint16_t HighScrollTime = 2000;
    uint16_t HighScrollTimeUp = 300;
    uint16_t RuleScale = 5;
    uint16_t AlwaysWin = 2;
    uint16_t AlwaysWinxDot = 0;
    uint16_t AlwaysWinyDot = 0;
    uint16_t AlwaysWinPos = 101;
    uint16_t APVleft = 0;
    uint16_t APVtop = 0;
    uint16_t APVright = 0;
    uint16_t APVbottom = 0;
    uint16_t MarkSaveSize = 1000;
    uint16_t Mark2DotPlus = 0;
    uint16_t AutoScrollTime1 = 4000;
    uint16_t AutoScrollTime2 = 8000;
    uint16_t StatusKanjiCode = 0;
    uint16_t DicType1 = 0;
    uint16_t DicType2 = 0;
    uint16_t DicType3 = 0;
    uint16_t DicType4 = 0;
    uint16_t DicType5 = 0;
    uint16_t WheelScroll = 2;
    uint16_t HighMoveTime = 1000;
    uint16_t HighMoveTimeUp = 300;
    uint16_t FToolBarx = 0;
    uint16_t FToolBary = 0;
    uint16_t ToolBarType = 0;
    uint16_t HighMoveVStart = 300;
    uint16_t HighMoveVRepeat = 15;
    uint16_t HighMoveHStart = 300;
    uint16_t HighMoveHRepeat = 15;
    uint16_t ColorNum = 0;
    uint16_t DIWidth1 = 80;
    uint16_t DIWidth2 = 80;
    uint16_t DIWidth3 = 80;
    uint16_t DIWidth4 = 80;
    uint16_t DIWidth5 = 80;
    uint16_t DIPage1 = 0;
    uint16_t DIPage2 = 0;
    uint16_t DIPage3 = 0;
    uint16_t DIPage4 = 0;
    uint16_t DIPage5 = 0;
    uint16_t ASMode = 0;
    uint16_t ToolTipWaitTime = 700;
    uint16_t ShortDlgL = 0;
    uint16_t ShortDlgT = 0;
    uint16_t ShortDlgR = 0;
    uint16_t ShortDlgB = 0;
    uint16_t MouseShowTime = 3;
    uint16_t PVSizeA = 4;
    uint16_t PVSize = 20;
    char KeyWordFile[80] = "";
    char KeyWordFile2[80] = "";
    char KeyWordFile3[80] = "";
    char BackupDir[64] = "";
    char WallPaper[80] = "";
    char Help0[80] = "";
    char Help1[80] = "";
    char Help2[80] = "";
    char Help3[80] = "";
    char Help4[80] = "";
    char EUCDrive[5] = "";
    char OpenType[60] = "";
    char TagDirectory[80] = "";
    char SwapDir[80] = "";
    char IncludeDir[80] = "";
    char ListUserString[64] = "";
    char ShortFile1[80] = "";
    char ShortFile2[80] = "";
    char ShortFile3[80] = "";
    char UserHelp1[80] = "";
    char UserHelp2[80] = "";
    char UserHelp3[80] = "";
    char FileManName[80] = "";
    char MacroDir[80] = "";
    char TopKinsoku[161] = "";
    char BottomKinsoku[161] = "";
    char DicFile1[80] = "";
    char DicFile2[80] = "";
    char DicFile3[80] = "";
    char DicFile4[80] = "";
    char DicFile5[80] = "";
    char CompletionFile1[80] = "";
    char CompletionFile2[80] = "";
    char CompletionFile3[80] = "";
    char DefExt[4] = "";
    char MirrorDir[80] = "";
    char ExcludeExt[64] = "";
    char Quote1[4] = "";
    char Quote2[4] = "";
    char Quote3[4] = "";
    char Quote4[4] = "";
    char Quote5[4] = "";
    char ExcHist[33] = "";
    // Keys of their own.
    uint16_t ShareMode = 0;       // Share: OpenFile share flag (0, 0x20 deny-write, 0x10 exclusive)
    uint16_t VJMODE = 0, VJMODE2 = 0;  // option masks
};

extern CommonSettingsRecord CommonSettings;

// The [Mode] tables, each ended by a row whose variable is null.
extern const ProfileBoolRow ModeBoolRows[];
extern const ProfileIntRow ModeIntRows[];
extern const ProfileStringRow ModeStringRows[];

// The working list of quote marks of mail formatting (from Quote1..Quote5);
// written by the settings reader.
extern char QuoteMarks[5][4];

// Puts every common setting back to its default (start-up and tests).
void ResetCommonSettings();

// The VJMODE option mask.
uint16_t GetVjModeMask();

// Values of the rows: "TRUE" in any case is 1, empty the default, else 0;
// a 16-bit decimal number, empty or outside min..max (unsigned) the default.
uint8_t ParseTrueFalse(const char* value, uint8_t defaultValue);
uint16_t ParseSettingNumber(const char* value, uint16_t minimum, uint16_t maximum, uint16_t defaultValue);

// Reads / writes the three tables of a section (the first row of each
// with the section's name, the others with the section found last).
void ReadProfileTables(Profile* profile, const char* section, const ProfileBoolRow* bools,
                       const ProfileIntRow* ints, const ProfileStringRow* strings);
void WriteProfileTables(Profile* profile, const char* section, const ProfileBoolRow* bools,
                        const ProfileIntRow* ints, const ProfileStringRow* strings);

// [Mode] of VJW.INI.
void ReadModeSection(Profile* profile);
void WriteModeSection(Profile* profile);
