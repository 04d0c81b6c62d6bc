// Open commands and what the two open dialogs share: the [OpenDialog]
// settings and lists (typed names, directories of loaded files, ten path
// slots), the routine that runs either dialog and opens what was chosen,
// the system's file dialog as open, save-as and append use it, the
// path-switch dialog and the DOS-error reports.  Every path buffer is
// PATH_SIZE bytes and every copy into one is bounded.
#include "textstore/opencmds.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/filecmds.h"
#include "textstore/filepath.h"
#include "textstore/msgbox.h"
#include "textstore/opendlg.h"
#include "textstore/opendoc.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "win.h"

// Takes an open command from dialog to loaded documents, and keeps the dialogs' settings and lists
// in the profile between runs. The dialog commands go through RunOpen, which sets the current
// directory, runs one of the two dialogs and resets the directory; chosen names go to OpenDocument
// and, once opened, into the key macro. OpenModeChoice carries the read-only choice during those
// opens and is back at 0 afterwards. ReadOpenDialogLists has to run before the lists are of use: a
// null first entry makes their users return early. The path-switch dialog edits the same path
// slots that the list functions load and save.
[[maybe_unused]] static const char Version[] = "@(#)opencmds.cpp version=2";

OpenDialogSettings OpenSettings = {0, 1, 0, 0, 0, 0, 0, ""};
// The name, directory and type lists point into one block each and their entries are not freed
// singly; each path slot is an allocation of its own.
char* NameHistory[NAME_HISTORY_COUNT];
char* DirHistory[DIR_HISTORY_COUNT];
char* PathSlots[PATH_SLOT_COUNT];
char* FileTypes[TYPE_LIST_COUNT];
// -1 means no type has been chosen yet; OpenWithOwnDialog then picks an entry itself.
int16_t FileTypeIndex = -1;
char LastOpenDirectory[256];
// 1 asks for read-only, 2 for not read-only, and 0 leaves it to ReadOnlyStartSwitch.
int OpenModeChoice;

namespace {

constexpr const char SECTION[] = "OpenDialog";
// The index is the value of OpenSettings.Sort, so the order must stay as it is.
constexpr const char* SORT_NAMES[] = {"NAME", "EXT", "DATE", "RDATE"};

// The blocks behind the lists.
char (*NameBlock)[NAME_HISTORY_SIZE];
char (*DirBlock)[DIR_HISTORY_SIZE];
char (*TypeBlock)[TYPE_LIST_SIZE];

void GetValue(Profile* profile, bool first, const char* key, char* out, int size)
{
    // A failed lookup leaves an empty string, which the callers treat as the default. Both readers
    // pass first only with the first key they ask for.
    if (!ProfileGetString(profile, first ? SECTION : "", key, out, size)) out[0] = 0;
}

// Copies text into a list entry of size bytes, cut on a character boundary.
void CopyEntry(char* entry, const char* text, int size)
{
    StrCopyNDbcs(entry, text, size - 1);
}

// Pushes text to the front of a list of fixed-size entries, cut to fit.
void PushBounded(char** list, int n, const char* text, int size, int caseSensitive)
{
    // StringListPushFront is given no entry size, so the text is cut in a local copy beforehand.
    char copy[PATH_SIZE + 8];
    StrCopyNDbcs(copy, text, size - 1 < int(sizeof copy) - 1 ? size - 1 : int(sizeof copy) - 1);
    StringListPushFront(list, n, copy, caseSensitive);
}

}  // namespace

int OpenDialogModeChoice() { return OpenModeChoice; }

void AddOpenDirHistory(const char* path)
{
    // DirHistory[0] is null until the lists are loaded; loading a file before that records
    // nothing.
    if (!path || !DirHistory[0]) return;
    DebugPrintf("load %s", path);
    char directory[PATH_SIZE];
    if (!CopyPathBounded(directory, path)) return;
    char* slash = StrRChrDbcs(directory, '/');
    if (!slash) return;
    // Cutting after the last slash drops the file name, then the slash itself goes unless it marks
    // a root. "C:/src/a.c" becomes "C:/src", while "C:/a.c" becomes "C:/", whose length 3 and
    // colon keep the slash.
    slash[1] = 0;
    size_t n = std::strlen(directory);
    if (n > 1 && directory[n - 1] == '/' && !(n == 3 && directory[1] == ':')) directory[n - 1] = 0;
    PushBounded(DirHistory, DIR_HISTORY_COUNT, directory, DIR_HISTORY_SIZE, 0);
}

void ReadOpenDialogSection(Profile* profile)
{
    char value[128];
    GetValue(profile, true, "SORT", value, sizeof value);
    // NAME is the default, so the search starts at 1 and an unknown or missing word leaves 0.
    OpenSettings.Sort = 0;
    for (int i = 1; i < 4; i++)
        if (std::strcmp(value, SORT_NAMES[i]) == 0) OpenSettings.Sort = int16_t(i);
    GetValue(profile, false, "YOKO", value, sizeof value);
    // A missing value counts as 1. Just the first character is looked at, and everything else
    // gives 3.
    OpenSettings.DisplayForm = !value[0] || value[0] == '1' ? 1 : 3;
    struct {
        const char* key;
        // The keys must stay spelled exactly as WriteOpenDialogSection writes them, or saved
        // settings are no longer found.
        int16_t* variable;
    } const flags[] = {{"PrintBinray", &OpenSettings.ShowBinary},
                       {"PrintBackup", &OpenSettings.ShowBackup},
                       {"BackSpaceDir", &OpenSettings.BackSpaceDir},
                       {"TopDir", &OpenSettings.TopDir},
                       {"FocusList", &OpenSettings.FocusList}};
    for (const auto& f : flags) {
        GetValue(profile, false, f.key, value, sizeof value);
        *f.variable = ParseTrueFalse(value, 0);
    }
    GetValue(profile, false, "BinaryExt", value, sizeof value);
    CopyEntry(OpenSettings.BinaryExt, value, sizeof OpenSettings.BinaryExt);
}

void WriteOpenDialogSection(Profile* profile)
{
    // The range check protects the SORT_NAMES lookup; a value outside 0 to 3 is written as NAME.
    int sort = OpenSettings.Sort >= 0 && OpenSettings.Sort < 4 ? OpenSettings.Sort : 0;
    ProfileSetString(profile, SECTION, "SORT", SORT_NAMES[sort]);
    ProfileSetString(profile, SECTION, "YOKO", OpenSettings.DisplayForm == 1 ? "1" : "3");
    ProfileSetString(profile, SECTION, "PrintBinray", TrueFalseText(OpenSettings.ShowBinary));
    ProfileSetString(profile, SECTION, "PrintBackup", TrueFalseText(OpenSettings.ShowBackup));
    ProfileSetString(profile, SECTION, "BackSpaceDir", TrueFalseText(OpenSettings.BackSpaceDir));
    ProfileSetString(profile, SECTION, "TopDir", TrueFalseText(OpenSettings.TopDir));
    ProfileSetString(profile, SECTION, "FocusList", TrueFalseText(OpenSettings.FocusList));
    ProfileSetString(profile, SECTION, "BinaryExt", OpenSettings.BinaryExt);
}

int ReadOpenDialogLists(Profile* profile)
{
    // Freeing first lets the lists be read again without leaking the earlier blocks.
    FreeOpenDialogLists();
    NameBlock = static_cast<char(*)[NAME_HISTORY_SIZE]>(std::calloc(NAME_HISTORY_COUNT, NAME_HISTORY_SIZE));
    if (!NameBlock) {
        LOG_ERROR0();
        return 0;
    }
    DirBlock = static_cast<char(*)[DIR_HISTORY_SIZE]>(std::calloc(DIR_HISTORY_COUNT, DIR_HISTORY_SIZE));
    TypeBlock = static_cast<char(*)[TYPE_LIST_SIZE]>(std::calloc(TYPE_LIST_COUNT, TYPE_LIST_SIZE));
    if (!DirBlock || !TypeBlock) {
        LOG_ERROR0();
        // Drops whichever blocks were obtained, so after a return of 0 the lists are wholly absent
        // and not half filled.
        FreeOpenDialogLists();
        return 0;
    }
    for (int i = 0; i < NAME_HISTORY_COUNT; i++) NameHistory[i] = NameBlock[i];
    for (int i = 0; i < DIR_HISTORY_COUNT; i++) DirHistory[i] = DirBlock[i];
    for (int i = 0; i < TYPE_LIST_COUNT; i++) FileTypes[i] = TypeBlock[i];
    // Entry 0 is a placeholder that OpenWithOwnDialog rewrites at each run; entry 4 holds the
    // user's own type and may be empty.
    std::strcpy(FileTypes[0], "*.*");
    std::strcpy(FileTypes[1], "*.c;*.h;*.cpp");
    std::strcpy(FileTypes[2], "*.asm;*.inc");
    std::strcpy(FileTypes[3], "*.txt;*.doc");
    CopyEntry(FileTypes[4], CommonSettings.OpenType, TYPE_LIST_SIZE);

    char key[16], value[PATH_SIZE + 8];
    for (int i = 0; i < NAME_HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "File%d", i + 1);
        GetValue(profile, i == 0, key, value, sizeof value);
        // In the profile ',' stands for the ';' between patterns: "*.c,*.h" is read as "*.c;*.h".
        // WriteOpenDialogLists turns it back.
        for (char* p = value; *p; p++)
            if (*p == ',') *p = ';';
        CopyEntry(NameHistory[i], value, 79);
    }
    for (int i = 0; i < DIR_HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "ODir%d", i + 1);
        GetValue(profile, false, key, value, sizeof value);
        CopyEntry(DirHistory[i], value, 255);
    }
    for (int i = 0; i < PATH_SLOT_COUNT; i++) {
        PathSlots[i] = static_cast<char*>(std::calloc(1, PATH_SLOT_SIZE));
        // A lack of memory here is not fatal: the remaining slots stay null, and loops over the
        // slots stop at the first null one. The function still returns 1.
        if (!PathSlots[i]) {
            LOG_ERROR0();
            break;
        }
        std::snprintf(key, sizeof key, "Dir%d", i + 1);
        GetValue(profile, false, key, value, sizeof value);
        CopyEntry(PathSlots[i], value, PATH_SLOT_SIZE);
    }
    return 1;
}

void WriteOpenDialogLists(Profile* profile)
{
    // Without loaded lists nothing is written, so the entries already in the profile are not
    // overwritten with blanks.
    if (!NameHistory[0]) return;
    char key[16], value[NAME_HISTORY_SIZE];
    for (int i = 0; i < NAME_HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "File%d", i + 1);
        // The exchange of ';' for ',' is done on a copy, so the history in memory keeps its
        // patterns usable.
        CopyEntry(value, NameHistory[i], sizeof value);
        for (char* p = value; *p; p++)
            if (*p == ';') *p = ',';
        ProfileSetString(profile, SECTION, key, value);
    }
    for (int i = 0; i < DIR_HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "ODir%d", i + 1);
        ProfileSetString(profile, SECTION, key, DirHistory[i]);
    }
    for (int i = 0; i < PATH_SLOT_COUNT && PathSlots[i]; i++) {
        std::snprintf(key, sizeof key, "Dir%d", i + 1);
        ProfileSetString(profile, SECTION, key, PathSlots[i]);
    }
}

void FreeOpenDialogLists()
{
    // The blocks may be null, as after a failed or absent load, because free accepts null.
    std::free(NameBlock);
    std::free(DirBlock);
    std::free(TypeBlock);
    NameBlock = nullptr;
    DirBlock = nullptr;
    TypeBlock = nullptr;
    // These pointers led into the freed blocks. Clearing them also marks the lists as not loaded
    // for the functions that test the first entry.
    for (auto& p : NameHistory) p = nullptr;
    for (auto& p : DirHistory) p = nullptr;
    for (auto& p : FileTypes) p = nullptr;
    for (auto& p : PathSlots) {
        std::free(p);
        p = nullptr;
    }
}

int MessageBoxDosError(const char* title, unsigned code, const char* format, ...)
{
    char text[600];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) n = 0;
    // vsnprintf returns the length the whole text would have had, even when it was cut. Limiting n
    // to 400 leaves 200 bytes for the line break and the error text, whose buffer is 160; a
    // message of 500 bytes thus loses its end, not the error.
    if (n > int(sizeof text) - 200) n = int(sizeof text) - 200;
    char error[160];
    GetDosErrorText(code, error);
    std::snprintf(text + n, sizeof text - size_t(n), "\n%s", error);
    // The finished text goes through "%s" so that a percent sign in a path is not taken as a
    // directive.
    return MessageBoxPrintf(title, MB_OK | MB_ICONINFORMATION, "%s", text);
}

void ShowDosErrorStatus(unsigned error)
{
    char text[128];
    SetStatusMessageF("%s", GetDosErrorText(error, text));
    MessageBeep(0);
}

// ---------------------------------------------------------------------------
// The system's file dialog

int CommonFileDialog(HWND owner, char* directory, const char* file, int kind, int* code1, int* code2)
{
    // Nothing below sets the two codes again; a cancelled or failed dialog shows in the return
    // value 0.
    if (code1) *code1 = 0;
    if (code2) *code2 = 0;
    static constexpr const char* TITLES[] = {"開く", "名前を付けて保存", "ファイルへ追加",
                                             "ファイルへ追加（選択領域）", "名前を付けて保存（メモを削除）"};
    // kind is the index into TITLES. Only 0 runs the open dialog; 1 to 4 run the save dialog under
    // different captions.
    if (kind < 0 || kind > 4) {
        LOG_ERROR("%d", kind);
        return 0;
    }
    char* name = TakeSmallBuffer();
    char* caption = TakeSmallBuffer();
    if (!name || !caption) {
        ReleaseSmallBuffer(name);
        ReleaseSmallBuffer(caption);
        return 0;
    }
    // The name buffer serves both ways: it preloads the dialog's name field and receives the
    // chosen path.
    StrCopyNDbcs(name, file ? file : "", PATH_SIZE - 1);
    // The filter list: pairs, ended by an empty string.
    char filters[400];
    int n = 0;
    auto add = [&](const char* text) {
        int length = int(std::strlen(text));
        // Room is needed for the text, its NUL and the one more NUL that closes the list; a text
        // that does not fit is left out.
        if (n + length + 2 >= int(sizeof filters)) return;
        std::memcpy(filters + n, text, size_t(length) + 1);
        n += length + 1;
    };
    add("ﾌｧｲﾙ(*.*)");
    add("*.*");
    add("c言語(*.c;*.h;*.cpp)");
    add("*.c;*.h;*.cpp");
    add("ｱｾﾝﾌﾞﾗ(*.asm;*.inc)");
    add("*.asm;*.inc");
    add("テキスト(*.txt;*.doc)");
    add("*.txt;*.doc");
    const bool ownType = CommonSettings.OpenType[0] != 0;
    if (ownType) {
        // The user's type serves as both label and pattern. It is the fifth pair after four fixed
        // ones, which is why nFilterIndex, counted from 1, becomes 5.
        add(CommonSettings.OpenType);
        add(CommonSettings.OpenType);
    }
    filters[n] = 0;

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = hInstance;
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = kind == 0 && ownType ? 5 : 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = PATH_SIZE;
    ofn.lpstrInitialDir = directory && directory[0] ? directory : nullptr;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_HIDEREADONLY;
    if (kind == 0) {
        // The read-only box makes sense for opening alone, so the hiding flag set for all kinds is
        // taken off again here.
        ofn.Flags &= ~DWORD(OFN_HIDEREADONLY);
        if (OpenModeChoice == 1 || (OpenModeChoice == 0 && ReadOnlyStartSwitch)) ofn.Flags |= OFN_READONLY;
    }
    FormatBoxCaption(TITLES[kind], caption, 288);
    ofn.lpstrTitle = caption;

    Document* active = CommonSettings.IMEOffFileDlg ? MakeActiveDocumentCurrent() : nullptr;
    // The IME is closed while the dialog is up, and reopened afterwards only if it was open
    // before.
    const int imeWasOpen = active ? SetDocumentImeOpen(active, 0) : 0;
    BOOL chosen = kind == 0 ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    if (active && imeWasOpen) SetDocumentImeOpen(active, 1);

    int result = 0;
    if (chosen && name[0]) {
        if (kind == 1 && CommonSettings.DefExt[0]) {
            // Only the part after the last '/' is searched, so a dot in a directory name does not
            // pass for an extension.
            const char* slash = StrRChrDbcs(name, '/');
            const char* base = slash ? slash + 1 : name;
            const char* dot = StrRChrDbcs(base, '.');
            // An ending of up to three characters counts as an extension. With DefExt "txt",
            // "report" becomes "report.txt" and "a.html" becomes "a.html.txt", while "a.c" and
            // "a." stay as typed.
            if ((!dot || std::strlen(dot + 1) > 3) && std::strlen(name) + 1 + std::strlen(CommonSettings.DefExt) < PATH_SIZE) {
                std::strcat(name, ".");
                std::strcat(name, CommonSettings.DefExt);
            }
        }
        // directory is input and output: it came in as the starting directory and leaves as the
        // full chosen path, so it must hold PATH_SIZE bytes. A null directory or a path that does
        // not fit gives 0. 100 means chosen with the read-only box ticked.
        if (directory && CopyPathBounded(directory, name))
            result = kind == 0 && (ofn.Flags & OFN_READONLY) ? 100 : 1;
    }
    ReleaseSmallBuffer(caption);
    ReleaseSmallBuffer(name);
    return result;
}

// ---------------------------------------------------------------------------
// Running a dialog and opening what was chosen

static void RecordOpenLine(const char* command, const char* path)
{
    // The line has the shape ReplayFileOpen parses: command word, blank, path.
    RecordKeyMacroLine(0, "%s %s", command, path);
}

// The code of the editor's own dialog as the document opener's mode.
static int OpenModeOfCode(int code)
{
    switch (code) {
    case 0: return OPEN_AS_SJIS;
    case 1: return OPEN_AS_EUC;
    case 4: return OPEN_AS_JIS;
    default: return OPEN_FILE;
    }
}

static void OpenWithOwnDialog(const char* pattern, int freeSlots, const char* command)
{
    // The lists were not loaded, so there are no type entries to write into.
    if (!FileTypes[0]) return;
    // a. The type list: the start pattern of this run, and the fixed ones.
    if (pattern) {
        // The type list shows just the name part: "C:\src\*.pas" puts "*.pas" in entry 0. A tail
        // too long for an entry falls back to "*.*" there, while the start pattern below still
        // uses the whole text.
        const char* back = StrRChrDbcs(pattern, '\\');
        const char* tail = back ? back + 1 : pattern;
        if (std::strlen(tail) >= TYPE_LIST_SIZE) std::strcpy(FileTypes[0], "*.*");
        else std::strcpy(FileTypes[0], tail);
        FileTypeIndex = 0;
    } else {
        std::strcpy(FileTypes[0], "*.*");
    }
    CopyEntry(FileTypes[4], CommonSettings.OpenType, TYPE_LIST_SIZE);
    // b. The start pattern.
    char start[PATH_SIZE];
    if (pattern) {
        if (!CopyPathBounded(start, pattern)) std::strcpy(start, "*.*");
    } else if (FileTypeIndex < 0 || FileTypeIndex >= TYPE_LIST_COUNT || !FileTypes[FileTypeIndex][0]) {
        // Reached when no type was chosen yet or the remembered entry is empty, for example entry
        // 4 after OpenType was cleared. Entry 0 was just set to "*.*", so the fallback is not
        // empty.
        FileTypeIndex = CommonSettings.OpenType[0] ? 4 : 0;
        std::strcpy(start, FileTypes[FileTypeIndex]);
    } else {
        std::strcpy(start, FileTypes[FileTypeIndex]);
    }
    // c. A drive alone lists its root; the first pattern carries the
    // directory, the others follow it.
    size_t n = std::strlen(start);
    if (n && start[n - 1] == ':' && n + 4 < sizeof start) std::strcat(start, "/*.*");
    char rest[PATH_SIZE] = "";
    if (char* semi = std::strchr(start, ';')) {
        std::strcpy(rest, semi);
        *semi = 0;
    }
    // A nonzero result is an error. An unusable start is replaced by "*.*" with a beep, and if
    // that fails too, no dialog is shown.
    if (CanonicalizePath(start)) {
        MessageBeep(0);
        std::strcpy(start, "*.*");
        if (CanonicalizePath(start)) return;
    }
    if (std::strlen(start) + std::strlen(rest) < sizeof start) std::strcat(start, rest);

    // d. The request.
    static OpenDialogRequest request;
    // The request is static, so it is cleared for each run to keep results and settings of the
    // last one out.
    request = OpenDialogRequest{};
    request.Owner = FrameWindow;
    request.Instance = hInstance;
    request.FreeSlots = int16_t(freeSlots);
    char path[PATH_SIZE];
    std::strcpy(path, start);
    // The request points at this local buffer. After the dialog, request.Path is the prefix that
    // is put before each result name.
    request.Path = path;
    request.Title = "開く";
    request.Sort = OpenSettings.Sort;
    request.ShowBinary = OpenSettings.ShowBinary;
    request.ShowBackup = OpenSettings.ShowBackup;
    request.TypeIndex = FileTypeIndex;
    request.DisplayForm = OpenSettings.DisplayForm;
    request.NameHistory = NameHistory;
    request.NameHistorySize = NAME_HISTORY_COUNT;
    request.TypeList = FileTypes;
    request.BackSpaceDir = OpenSettings.BackSpaceDir;
    // Read before OpenModeChoice is cleared below; it presets the dialog's read-only state.
    request.ReadOnly = OpenModeChoice == 1 || (OpenModeChoice == 0 && ReadOnlyStartSwitch);
    request.TopDir = OpenSettings.TopDir;
    request.FocusList = OpenSettings.FocusList;
    std::strcpy(request.BinaryExt, OpenSettings.BinaryExt);
    request.DirHistory = DirHistory;

    // e, f. The dialog, with the IME closed.
    Document* active = CommonSettings.IMEOffFileDlg ? MakeActiveDocumentCurrent() : nullptr;
    const int imeWasOpen = active ? SetDocumentImeOpen(active, 0) : 0;
    int code = RunOpenDialog(&request);
    if (active && imeWasOpen) SetDocumentImeOpen(active, 1);
    OpenModeChoice = 0;
    // The dialog's settings are taken over before the test for Cancel, so changes made in a
    // cancelled dialog are kept as well.
    OpenSettings.Sort = request.Sort;
    OpenSettings.ShowBinary = request.ShowBinary;
    OpenSettings.ShowBackup = request.ShowBackup;
    OpenSettings.DisplayForm = request.DisplayForm;
    OpenSettings.BackSpaceDir = request.BackSpaceDir;
    OpenSettings.TopDir = request.TopDir;
    OpenSettings.FocusList = request.FocusList;
    std::strcpy(OpenSettings.BinaryExt, request.BinaryExt);
    FileTypeIndex = request.TypeIndex;
    LastDialogResult = code == 2 ? 2 : 1;
    // The current directory is noted before RunOpen resets it, and also after Cancel; it is where
    // the next run may start.
    GetCurrentDir(LastOpenDirectory, sizeof LastOpenDirectory);
    // g. Cancelled.
    if (code == 2) {
        FreeOpenDialogState(&request);
        return;
    }
    // h. An untouched untitled document alone gives its window up.
    if (ActiveDocumentWindow && CountDocumentPanes() == 1) {
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        if (doc && std::strcmp(doc->Pathname, UNTITLED_PATH) == 0 && !doc->Modified && doc->LoadedBytes == 0)
            SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
    }
    // i, j. The files, in the read-only state the box chose.
    OpenModeChoice = request.ReadOnly ? 1 : 2;
    UpdateAllWindows();
    int opened = 0;
    // Only files that really opened use up freeSlots; a name that is too long or fails to open
    // does not stop the ones after it.
    for (int i = 0; request.Results && request.Results[i] && opened < freeSlots; i++) {
        // Results are whole names: a blank or ';' belongs to the name.
        char full[PATH_SIZE];
        if (std::strlen(request.Path) + std::strlen(request.Results[i]) >= sizeof full) {
            ShowDosErrorStatus(4096);
            continue;
        }
        std::snprintf(full, sizeof full, "%s%s", request.Path, request.Results[i]);
        // The macro gets a line per opened file, so failed names are not replayed.
        if (request.Results[i][0] && OpenDocument(full, OpenModeOfCode(code), -1) == OPENDOC_DONE) {
            RecordOpenLine(command, full);
            opened++;
        }
    }
    // k.
    OpenModeChoice = 0;
    // This exit and the Cancel exit each release what the dialog left in the request, after the
    // last use of Results.
    FreeOpenDialogState(&request);
    ViewUpkeepPending = 0;
}

static void OpenWithCommonDialog(const char* pattern, const char* command)
{
    char path[PATH_SIZE];
    // Order of preference: the caller's pattern, the user's own type, then "*.*".
    const char* initial = pattern ? pattern : CommonSettings.OpenType[0] ? CommonSettings.OpenType : "*.*";
    if (!CopyPathBounded(path, initial)) std::strcpy(path, "*.*");
    char file[PATH_SIZE];
    std::strcpy(file, path);
    // The initial text is both the directory and the name; a pattern alone
    // starts in the current directory.
    if (std::strchr(path, '*') || std::strchr(path, '?')) {
        char* slash = StrRChrDbcs(path, '/');
        if (slash) {
            std::strcpy(file, slash + 1);
            slash[1] = 0;
        } else {
            path[0] = 0;
        }
    }
    // The help context applies while the system dialog is up; each way out of this function sets
    // it back to 0.
    CommonDialogHelpId = 293;
    int r = CommonFileDialog(FrameWindow, path, file, 0, nullptr, nullptr);
    if (r == 1 || r == 100) {
        // Set ahead of OpenDocument and cleared on every exit, including the early one after a bad
        // path.
        OpenModeChoice = r == 100 ? 1 : 2;
        CommonDialogHelpId = 0;
        if (unsigned error = CanonicalizePath(path)) {
            ShowDosErrorStatus(error);
            OpenModeChoice = 0;
            return;
        }
        if (OpenDocument(path, OPEN_FILE, -1) == OPENDOC_DONE) {
            RecordOpenLine(command, path);
            ViewUpkeepPending = 0;
        }
    }
    OpenModeChoice = 0;
    GetCurrentDir(LastOpenDirectory, sizeof LastOpenDirectory);
    CommonDialogHelpId = 0;
}

static void RunOpen(const char* directory, const char* pattern, int own, const char* command)
{
    int lowest = 0;
    const int freeSlots = CountFreeDocumentSlots(&lowest);
    // With no free document slot the command ends here without showing a dialog.
    if (freeSlots <= 0) return;
    // A directory given by the caller wins. Otherwise WorkDirectory is used when OpenCurDir is set
    // or no earlier directory is known, and the directory of the last open if not.
    const char* start = directory ? directory
                        : CommonSettings.OpenCurDir || !LastOpenDirectory[0] ? WorkDirectory
                                                                              : LastOpenDirectory;
    // A start directory that has since vanished falls back to WorkDirectory; if that cannot be
    // entered either, nothing is opened.
    if (SetCurrentDir(start) != 0 && SetCurrentDir(WorkDirectory) != 0) return;
    if (own) OpenWithOwnDialog(pattern, freeSlots, command);
    else OpenWithCommonDialog(pattern, command);
    // Undoes the change of directory made for the dialog, whatever the dialog's outcome.
    ResetCurrentDir();
}

void OpenFilesWithDialog(const char* directory, const char* pattern, int own)
{
    RunOpen(directory, pattern, own, "FileOpen");
}

void FileOpen(Document*)
{
    CommandErrorFlag = 0;
    // The setting ExtOpenDialog picks the dialog here; FileOpen2 takes the opposite one, so both
    // stay within reach under either setting.
    RunOpen(nullptr, nullptr, CommonSettings.ExtOpenDialog ? 1 : 0, "FileOpen");
}

void FileOpen2(Document*)
{
    CommandErrorFlag = 0;
    RunOpen(nullptr, nullptr, CommonSettings.ExtOpenDialog ? 0 : 1, "FileOpen2");
}

void FileOpenVJ(Document*)
{
    CommandErrorFlag = 0;
    RunOpen(nullptr, nullptr, 1, "FileOpenVJ");
}

void FileOpenCommon(Document*)
{
    CommandErrorFlag = 0;
    RunOpen(nullptr, nullptr, 0, "FileOpenCommon");
}

void FileNew(Document*)
{
    CommandErrorFlag = 0;
    // OpenDocument gets the untitled name directly, with no dialog and no macro line; a failure is
    // reported through CommandErrorFlag.
    if (OpenDocument(UNTITLED_PATH, OPEN_AS_SJIS, 0) != OPENDOC_DONE) CommandErrorFlag = 1;
}

void FileEditKeyFile(Document*)
{
    CommandErrorFlag = 0;
    if (OpenDocument(KeyFilePath, OPEN_AS_SJIS, -1) != OPENDOC_DONE) CommandErrorFlag = 1;
}

void ReplayFileOpen(Document*, const char* line)
{
    ResetCurrentDir();
    if (!line) return;
    // The second word: blanks, commas and tabs separate.
    const char* p = line;
    // The scan passes leading separators, the command word and the separators after it. In
    // "FileOpen a.c" p stops at offset 9 and end at 12, so n is 3.
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    while (*p && separator(*p)) p++;
    while (*p && !separator(*p)) p++;
    while (*p && separator(*p)) p++;
    const char* end = p;
    while (*end && !separator(*end)) end++;
    size_t n = size_t(end - p);
    // No second word, or one that would not fit with its NUL, opens nothing.
    if (n == 0 || n >= PATH_SIZE) return;
    char path[PATH_SIZE];
    std::memcpy(path, p, n);
    path[n] = 0;
    if (CanonicalizePath(path) == 0) OpenDocument(path, OPEN_FILE_LIST, -1);
}

// ---------------------------------------------------------------------------
// The path-switch dialog

namespace {

// The dialog works on this copy of the caller's path; SwitchIndex outlives the dialog, so the next
// run starts on the same slot.
char SwitchPath[PATH_SIZE + 10];
int SwitchIndex;

// "%s%s" of the drive and directory of a path, a trailing '/' dropped
// unless it is the root.
void DirectoryOf(const char* path, char* out, int size)
{
    // The same trimming as in AddOpenDirHistory, except that a path without '/' gives an empty
    // directory.
    StrCopyNDbcs(out, path, size - 1);
    char* slash = StrRChrDbcs(out, '/');
    if (slash) slash[1] = 0;
    else out[0] = 0;
    size_t n = std::strlen(out);
    if (n > 1 && out[n - 1] == '/' && !(n == 3 && out[1] == ':')) out[n - 1] = 0;
}

void FillSlots(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_PATHSW_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < PATH_SLOT_COUNT && PathSlots[i]; i++) {
        char line[PATH_SLOT_SIZE + 8];
        // Rows are numbered 1 to 9 and then 0, since (9 + 1) % 10 is 0. They are added in slot
        // order, because SelectedSlot takes the row number as the slot number.
        std::snprintf(line, sizeof line, "%u:%s", unsigned((i + 1) % 10), PathSlots[i]);
        PathToSlash(line);
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
    }
    SendMessage(list, LB_SETCURSEL, WPARAM(SwitchIndex), 0);
}

void UpdateSwitchButtons(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_PATHSW_LIST);
    int i = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    char line[PATH_SLOT_SIZE + 8] = "";
    if (i >= 0) SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
    // Each row begins with a digit and a colon, so more than two characters means the slot holds a
    // path. With no selection the line stays empty and both buttons are disabled.
    const bool filled = std::strlen(line) > 2;
    EnableDlgItem(dialog, IDOK, filled);
    EnableDlgItem(dialog, IDC_PATHSW_DELETE, filled);
}

int SelectedSlot(HWND dialog)
{
    int i = int(SendDlgItemMessage(dialog, IDC_PATHSW_LIST, LB_GETCURSEL, 0, 0));
    // -1 covers no selection as well as a slot without memory, so callers may index PathSlots with
    // any other result.
    return i >= 0 && i < PATH_SLOT_COUNT && PathSlots[i] ? i : -1;
}

BOOL CALLBACK PathSwitchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        char directory[PATH_SIZE];
        DirectoryOf(SwitchPath, directory, sizeof directory);
        SetDlgItemPrintf(dialog, IDC_PATHSW_CURRENT, "現在のパス : %s%s", directory, "");
        FillSlots(dialog);
        UpdateSwitchButtons(dialog);
        // The focus is set by hand, and FALSE keeps the dialog manager from moving it to its own
        // choice.
        SetFocus(GetDlgItem(dialog, IDC_PATHSW_LIST));
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = int(LOWORD(wParam));
        const int code = int(HIWORD(lParam));
        if (id == IDC_PATHSW_LIST) {
            if (code == LBN_SELCHANGE) UpdateSwitchButtons(dialog);
            // A double click acts as OK only while OK is enabled, that is, on a filled slot.
            if (code == LBN_DBLCLK && IsWindowEnabled(GetDlgItem(dialog, IDOK)))
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (id == IDOK) {
            int i = SelectedSlot(dialog);
            if (i < 0 || !PathSlots[i][0]) return TRUE;
            char directory[PATH_SIZE];
            // Copying one byte less than usual leaves room for the slash added below.
            StrCopyNDbcs(directory, PathSlots[i], PATH_SIZE - 2);
            PathToSlash(directory);
            AddTrailingSlash(directory);
            // Only the directory is exchanged: "C:/src/a.c" with slot "D:/work" gives
            // "D:/work/a.c".
            const char* slash = StrRChrDbcs(SwitchPath, '/');
            const char* name = slash ? slash + 1 : SwitchPath;
            if (std::strlen(directory) + std::strlen(name) >= PATH_SIZE) {
                MessageBoxPrintfOwner(dialog, "パス切り替え", MB_OK, "%s", "パスまたはファイル名が不正です");
                return TRUE;
            }
            char path[PATH_SIZE];
            // Built in a separate buffer because name points into SwitchPath, which must not be
            // overwritten while it is being read.
            std::snprintf(path, sizeof path, "%s%s", directory, name);
            std::strcpy(SwitchPath, path);
            SwitchIndex = i;
            LastDialogResult = 1;
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDC_PATHSW_REGISTER || id == IDC_PATHSW_DELETE) {
            int i = SelectedSlot(dialog);
            if (i < 0) return TRUE;
            // The slot changes at once, in the list that is later saved. Cancel does not undo it,
            // which is why the button is relabelled as a close button.
            if (id == IDC_PATHSW_REGISTER) DirectoryOf(SwitchPath, PathSlots[i], PATH_SLOT_SIZE);
            else PathSlots[i][0] = 0;
            // FillSlots selects row SwitchIndex after rebuilding the list, so it must be set
            // first.
            SwitchIndex = i;
            FillSlots(dialog);
            UpdateSwitchButtons(dialog);
            LabelCancelAsClose(dialog);
            return TRUE;
        }
        if (id == IDCANCEL) {
            // The selected row is remembered even when the dialog is cancelled.
            int i = SelectedSlot(dialog);
            if (i >= 0) SwitchIndex = i;
            LastDialogResult = 2;
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

int RunPathSwitchDialog(HWND owner, char* path)
{
    if (!PathSlots[0]) {
        // path carries the result back, and each outcome other than 1 empties it; a caller that
        // still needs the old path must keep a copy.
        path[0] = 0;
        return 0;
    }
    StrCopyNDbcs(SwitchPath, path, PATH_SIZE - 1);
    int r = RunDialog(PathSwitchProc, IDD_PATH_SWITCH, owner);
    if (r == 1) {
        // The caller's buffer must hold PATH_SIZE bytes, as the new path may be longer than the
        // one passed in.
        std::strcpy(path, SwitchPath);
        return 1;
    }
    path[0] = 0;
    return r;
}
