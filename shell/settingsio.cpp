// Loading and saving the settings files.  VJW.INI is opened with the INI
// engine, each module's reader and writer is called in a fixed order, and
// the file goes back through the engine's temporary-file save.  A VJW.INI
// that exists but cannot be loaded gives every reader an empty profile (so
// its module gets its defaults), is reported, and is not written over.
#include "shell/settingsio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/bars.h"
#include "display/colors.h"
#include "display/font.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "macrohost/engine.h"
#include "macrohost/macrocmds.h"
#include "search/lists/binders.h"
#include "search/lists/listset.h"
#include "search/searchset.h"
#include "shell/doclists.h"
#include "shell/menus.h"
#include "shell/print/formats.h"
#include "shell/tools/extcmds.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/opendlg.h"
#include "textstore/profile.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)settingsio.cpp version=1";

int ProfileUnreadable;
static int ProfileSaveFailureShown;
char KeyFilePath[256];

static HFILE IniErrorLog = HFILE_ERROR;  // open from the first error line of a run

static bool FileExists(const char* path) { return _access(path, 0) == 0; }

void IniErrorLogPath(char* path, int size)
{
    snprintf(path, size_t(size), "%s/VJINIERR.LOG", GetProgramDirectory());
}

// Bytes that would make the log pass for a binary file when it is opened
// (control bytes other than tab, DEL, and 0xFD to 0xFF, which no Shift-JIS
// character holds) are written as \xNN; a double-byte character is copied
// whole.  Answers the length written into out, at most room bytes.
static size_t EscapeLogText(const char* text, size_t n, char* out, size_t room)
{
    size_t o = 0;
    for (size_t i = 0; i < n;) {
        uint8_t b = uint8_t(text[i]);
        size_t take = IsLeadByte(b) && i + 1 < n && IsTrailByte(uint8_t(text[i + 1])) ? 2 : 1;
        bool escape = take == 1 && ((b < 0x20 && b != '\t') || b == 0x7F || b >= 0xFD);
        size_t need = escape ? 4 : take;
        if (o + need > room) break;
        if (escape) {
            snprintf(out + o, 5, "\\x%02X", b);
        } else {
            std::memcpy(out + o, text + i, take);
        }
        o += need;
        i += take;
    }
    return o;
}

void CloseIniErrorLog()
{
    if (IniErrorLog == HFILE_ERROR) return;
    _lclose(IniErrorLog);
    IniErrorLog = HFILE_ERROR;
}

int IniErrorLogPrintf(const char* format, ...)
{
    char path[300];
    IniErrorLogPath(path, sizeof path);
    if (!format) {
        if (IniErrorLog != HFILE_ERROR) {
            CloseIniErrorLog();
            return 1;
        }
        if (FileExists(path)) _unlink(path);
        return 0;
    }
    if (IniErrorLog == HFILE_ERROR) {
        IniErrorLog = _lcreat(path, 0);
        if (IniErrorLog == HFILE_ERROR) return 0;
    }
    char line[INI_ERROR_LINE_SIZE];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return 1;
    size_t length = std::strlen(line);
    // A cut line still ends the line, so that the next one starts afresh.
    if (size_t(n) >= sizeof line && length >= 2) {
        line[length - 2] = '\r';
        line[length - 1] = '\n';
    }
    bool ended = length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n';
    char visible[INI_ERROR_LINE_SIZE];
    size_t body = ended ? length - 2 : length;
    size_t out = EscapeLogText(line, body, visible, sizeof visible - 3);
    if (ended) {
        visible[out++] = '\r';
        visible[out++] = '\n';
    }
    _lwrite(IniErrorLog, visible, UINT(out));
    return 1;
}

// Readers whose result the chain does not test answer 1.
static int ReadOpenDialogSectionRow(Profile* p) { return ReadOpenDialogSection(p), 1; }
static int InitSearchRow(Profile* p) { return InitSearch(p); }
static int ReadModeSectionRow(Profile* p) { return ReadModeSection(p), 1; }
static int LoadFileHistoryRow(Profile* p) { return LoadFileHistory(p), 1; }
static int LoadColorSettingsRow(Profile* p) { return LoadColorSettings(p), 1; }
static int LoadFontSettingsRow(Profile* p) { return LoadFontSettings(p), 1; }

ProfileSectionRow ProfileSections[PROFILE_SECTION_COUNT] = {
    {ReadOpenDialogSectionRow, WriteOpenDialogSection, 0, 0},
    {InitSearchRow, SaveSearchSettings, 1, 0},
    {LoadListSettings, SaveListSettings, 1, 0},
    {LoadBinders, SaveBinders, 1, 0},
    {ReadOpenDialogLists, WriteOpenDialogLists, 1, 0},
    {ReadModeSectionRow, WriteModeSection, 0, 0},
    {LoadFileHistoryRow, SaveFileHistory, 0, 0},
    {LoadPrintFormats, SavePrintFormats, 1, 0},
    {LoadColorSettingsRow, SaveColorSettings, 0, 0},
    {LoadFontSettingsRow, SaveFontSettings, 0, 0},
    {LoadExternalCommands, SaveExternalCommands, 1, 0},
    {LoadMacroSection, SaveMacroToolBarPositions, 1, 1},
};

// A reader whose result counts stops the chain with 0 when it could not
// allocate its tables.
static int RunProfileReaders(Profile* profile)
{
    for (const ProfileSectionRow& row : ProfileSections)
        if (!row.Read(profile) && row.ResultTested) return 0;
    return 1;
}

static void RunProfileWriters(Profile* profile)
{
    for (const ProfileSectionRow& row : ProfileSections)
        if (!row.MacroOnly || MacroFeatureOn) row.Write(profile);
}

// The kept key macro of the program directory.
static const char KeptKeyMacro[] = "VJWKEYM";

int LoadProfile()
{
    ProfileUnreadable = 0;
    ProfileSaveFailureShown = 0;
    if (!FileExists(ProfilePath))
        MessageBoxPrintf("初期化", MB_ICONINFORMATION, "%s\n指定されたプロファイルがありません", ProfilePath);
    Profile* profile = ProfileOpen(ProfilePath);
    if (!profile) {
        // The file is there but cannot be held: every module still gets
        // its tables and defaults from an empty image (an empty name names
        // no file), and the file is kept as it is at the end.
        if (FileExists(ProfilePath)) {
            ProfileUnreadable = 1;
            MessageBoxPrintf("初期化", MB_ICONERROR, "%s\nプロファイルを読み込めません", ProfilePath);
        }
        profile = ProfileOpen("");
    }
    int ok = RunProfileReaders(profile);
    ProfileClose(profile);
    if (!ok) return 0;
    LoadKeyMacroByName(KeptKeyMacro);
    LoadKeyMacroByName(nullptr);
    return 1;
}

int LoadKeyFile()
{
    char path[256];
    KeyFilePath[0] = 0;
    if (KeyFileOptionGiven && !KeyFileOption[0]) return 1;
    int useDefault = !KeyFileOptionGiven;
    if (!useDefault) {
        lstrcpyn(path, KeyFileOption, sizeof path);
        if (CanonicalizePath(path) != 0) useDefault = 1;
    }
    if (useDefault) snprintf(path, sizeof path, "%s/VJWKEY.INI", GetProgramDirectory());
    KeyFilePath[0] = 0;
    if (!FileExists(path)) {
        MessageBoxPrintf("初期化", MB_ICONINFORMATION,
                         "%s\n指定されたキー定義ファイルがありません\nもしもセットアップを実行していない場合は vjwinst "
                         "を実行して下さい",
                         path);
    } else {
        lstrcpyn(KeyFilePath, path, sizeof KeyFilePath);
    }
    Profile* profile = ProfileOpen(path);
    if (!profile) return 1;
    for (int kind = 0; kind < 3; kind++) BuildMenusFromDefinitions(profile, kind, path);
    LoadToolBarDefinitions(profile, path);
    if (MacroFeatureOn) ReadAutoMacroSetting(profile);
    LoadKeySection(profile, path);
    ProfileClose(profile);
    return 1;
}

void SaveProfile()
{
    DebugPrintf("write profile all\n");
    if (!SaveAtExit || ProfileUnreadable) return;
    Profile* profile = ProfileOpen(ProfilePath);
    if (profile) RunProfileWriters(profile);
    if (!profile || !ProfileSave(profile, ProfilePath)) {
        // The internal-error log lives in the same folder, so the failure
        // would often go unrecorded: the user is told, once in a run (the
        // resident frame saves each time it is closed into its icon).
        LOG_ERROR("%s", ProfilePath);
        if (!ProfileSaveFailureShown) {
            ProfileSaveFailureShown = 1;
            MessageBoxPrintf("設定の保存", MB_ICONEXCLAMATION, "%s\nプロファイルを保存できません\n設定の変更は失われます",
                             ProfilePath);
        }
        if (!profile) return;  // the kept key macro waits for a readable profile, as before
    }
    SaveKeyMacroIfChanged(KeptKeyMacro);
}
