// The editor's own Open dialog: one multi-column list of the files of a
// directory that match one or more patterns, its subdirectories, the root
// and the drives, sorted four ways, with binary and backup files hidden on
// request, several files selected at once (at most one per free document
// slot), a preview, histories of typed names and of directories, ten path
// slots and the code the chosen files are read in.  The state of a run is
// one block; its results live in it until the caller frees it.  Results
// are the entries' own names, so names with blanks or ';' open as they are.
#include "textstore/opendlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/filepreview.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)opendlg.cpp version=2";

namespace {

// Passed to GetDosErrorText when the dialog itself refuses a path, either as badly formed or as
// too long for PATH_SIZE.
constexpr int INVALID_PATH_ERROR = 4096;
// A long line takes 51 columns with the normal name column: 14 name, 12 size, 2 blanks, 8 date, 2
// blanks, 8 time, 1 blank, 4 flags. SetItemPointers treats this width as a minimum.
constexpr int LONG_WIDTH = 58;
// 13 columns of name and the 4 that FormatOpenItem uses for a size such as " 1.5" or "  9M".
constexpr int SHORT_WIDTH = 17;
// The rows of the code combo, in order. The row number is what SetCodeByDrive selects and what
// indexes CODE_RESULTS, so the two arrays must change together.
constexpr const char* CODE_NAMES[] = {"A:自動判定", "ShiftJIS", "EUC", "JIS"};
// What RunOpenDialog returns for each row of CODE_NAMES: row 2, EUC, gives 1. The value 2 must
// stay out of this table, because RunOpenDialog returns it when nothing was chosen.
constexpr int CODE_RESULTS[] = {3, 0, 1, 4};
// The row number is stored as Sort and is the case that CompareOpenItems switches on, so a new
// order needs a label and a case at the same position.
constexpr const char* SORT_LABELS[] = {"名前", "拡張子", "日付(古い順)", "日付(新しい順)"};

// Searched from front to back without regard to case, so the order of the entries does not matter.
constexpr const char* BUILTIN_BINARY_EXTS[] = {
    "ANI", "ARC", "AVI", "BIN", "BMP", "COM", "CPL", "CSM", "CUR", "DIC", "DLL", "DRV", "DSW", "EXE",
    "FAB", "FAV", "FNT", "FOD", "FON", "FOT", "FTG", "FTS", "GID", "GIF", "GRP", "ICO", "IDE", "JAW",
    "JBW", "JFW", "JPG", "JSW", "JTD", "JTT", "JTW", "JUW", "JVW", "LIB", "LZH", "MBT", "MDP", "MID",
    "MRT", "NCB", "NLS", "OBJ", "OCA", "OCX", "PCH", "PDB", "PIF", "VJI", "RES", "RWS", "SCR", "SYM",
    "SYS", "TMP", "TTC", "TTF", "VBX", "VCP", "VID", "VXD", "WAV", "WRI", "WSP", "ZIP"};
static_assert(std::size(BUILTIN_BINARY_EXTS) == 68);

// Pairs a control with the text that the status bar shows while that control has the focus.
struct HelpLine {
    int id;
    const char* text;
};
// OpenDialogProc looks the focused control up here when idle; a control without an entry gets an
// empty status bar.
constexpr HelpLine HELP_LINES[] = {
    {IDC_OPEN_NAME, "編集したい文書のファイル名を入力してください"},
    {IDC_OPEN_LIST, "スペース:ファイル選択/解除   INSERT:プレビュー"},
    {IDC_OPEN_TYPE, "一覧に表示したいファイル名の種類を選んでください"},
    {IDC_OPEN_SORT, "一覧に表示するファイル名を並び替えます"},
    {IDC_OPEN_DETAILED, "詳しいファイル情報の表示/簡易表示"},
    {IDC_OPEN_CLEAR, "選択を全解除"},
    {IDC_OPEN_BINARY, "拡張子が COM EXE などのバイナリファイルを表示する/しない"},
    {IDC_OPEN_BACKUP, "拡張子が BAK BK? などのバックアップファイルを表示する/しない"},
    {IDC_OPEN_CODE, "開くファイルのコードを指定します"},
    {IDC_OPEN_PATHSWITCH, "パス切り替えダイアログを表示 (ALT 数字 で直接切り替え可能)"},
    {IDC_OPEN_READONLY, "読み取り専用(編集できない)として文書を開く"},
    {IDC_OPEN_FIRSTDIR, "ディレクトリを一覧の先頭に表示する"},
    {IDC_OPEN_OPTIONS, "オプション設定"},
    {IDC_OPEN_DIRHISTORY, "過去に開いたファイルのあるディレクトリの履歴"},
    {IDC_OPEN_UP2, "１つ上のディレクトリに移動"},
    {IDC_OPEN_UP, "１つ上のディレクトリに移動"},
};

// Carries the state into the dialog procedure for one run.
OpenDialogState* Running;

// Folds ASCII letters only; bytes from 0x80 upwards come back unchanged, whatever the locale.
char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Compares with ASCII case folded. The bytes are subtracted as unsigned, so that those above 0x7F
// sort after ASCII instead of before it.
int CompareNoCase(const char* a, const char* b)
{
    for (;; a++, b++) {
        // Once x equals y, testing x for zero is enough to see that both strings ended together.
        char x = Fold(*a), y = Fold(*b);
        if (x != y || !x) return uint8_t(x) - uint8_t(y);
    }
}

// Matches the rest of a name against the rest of a pattern. Everything but a star is handled in
// the loop; a star recurses for each place where the rest of the pattern could begin.
bool MatchFrom(const char* name, const char* pattern)
{
    for (;;) {
        // A used-up pattern matches only a used-up name, so "A" does not take "AB".
        if (!*pattern) return !*name;
        if (*pattern == '*') {
            while (*pattern == '*') pattern++;
            // "*.*" and "x*.*" take a name without a dot too.
            if (pattern[0] == '.' && pattern[1] == '*' && !pattern[2] && !std::strchr(name, '.')) return true;
            if (!*pattern) return true;
            // The first try starts at the current position, so a star can stand for nothing. "*.C"
            // against "AB.C" fails at "AB.C" and "B.C" and succeeds at ".C".
            for (const char* p = name; *p; p++)
                if (MatchFrom(p, pattern)) return true;
            return false;
        }
        // The name ended first. Only a remaining ".*" still matches, which lets "README.*" take a
        // file called README.
        if (!*name) return pattern[0] == '.' && pattern[1] == '*' && !pattern[2];
        if (*pattern == '?') {
            // A question mark stands for one character, so a double-byte character is stepped over
            // whole. The test of name[1] keeps a lone lead byte at the end from carrying the
            // pointer past the terminator.
            int step = IsLeadByte(uint8_t(*name)) && name[1] ? 2 : 1;
            name += step;
            pattern++;
            continue;
        }
        if (Fold(*name) != Fold(*pattern)) return false;
        name++;
        pattern++;
    }
}

// ---------------------------------------------------------------------------
// Items

bool IsDirectoryKind(uint8_t kind) { return kind == OPEN_ITEM_DIR || kind == OPEN_ITEM_PARENT || kind == OPEN_ITEM_ROOT; }

// Names longer than the 8.3 column widen it for the whole listing
// (NameColumn, at most 41), so that sizes and dates stay in line.
constexpr int NAME_COLUMN = 14, NAME_COLUMN_MAX = 41;

// Fills an entry with its raw values and both display lines. The entry is cleared before the name
// is copied, so name must not point into the same entry; AlignNameColumn passes a copy for that
// reason. There is no case for drives, which would come out as the root.
void FormatOpenItem(OpenItem* item, const char* name, uint8_t attributes, uint32_t size, uint16_t date,
                    uint16_t time, uint8_t kind, int nameColumn = NAME_COLUMN)
{
    *item = OpenItem{};
    StrCopyNDbcs(item->Name, name, PATH_SIZE - 1);
    item->Size = size;
    item->Date = date;
    item->Time = time;
    item->Kind = kind;
    item->Attributes = attributes;
    // The spare bytes hold the slashes around a directory's name.
    char column[PATH_SIZE + 4];
    char sizeText[24];
    switch (kind) {
    case OPEN_ITEM_FILE:
        std::snprintf(column, sizeof column, "%s ", name);
        // The size is capped before the cast, since anything above 0x7FFFFFFF would turn negative
        // as an int32_t.
        std::snprintf(sizeText, sizeof sizeText, "%s", FormatThousands(int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size)));
        break;
    case OPEN_ITEM_DIR:
        std::snprintf(column, sizeof column, "/%s/", name);
        std::snprintf(sizeText, sizeof sizeText, "%s", "<directory>");
        break;
    case OPEN_ITEM_PARENT:
        std::strcpy(column, "/..");
        std::snprintf(sizeText, sizeof sizeText, "%s", "１つ上へ   ");
        break;
    default:
        std::strcpy(column, "/");
        std::snprintf(sizeText, sizeof sizeText, "%s", "ルート     ");
        break;
    }
    // Only the displayed text is lowered. The Name field keeps the spelling found on disk, which
    // is what gets opened.
    if (CommonSettings.fOpenDlgSmall) StrLwrDbcs(column);
    // The name column is cut on a character boundary so that the rest of
    // the line still fits.
    StrTruncateDbcs(column, 40);
    // The root has no date, time or attributes to show, so its line ends after the size column.
    if (kind == OPEN_ITEM_ROOT) {
        std::snprintf(item->Long, sizeof item->Long, "%-*s%12s    ", nameColumn, column, sizeText);
    } else {
        auto flag = [&](unsigned bit, char c) { return (attributes & bit) ? c : '-'; };
        // Unpacks the DOS date and time: seven bits of year from 1980, four of month, five of day,
        // and seconds in steps of two. Date 0x5A21 has year field 45, and (45 + 80) % 100 prints
        // 25, giving 25-01-01.
        std::snprintf(item->Long, sizeof item->Long, "%-*s%12s  %02u-%02u-%02u  %2u:%02u:%02u %c%c%c%c", nameColumn,
                      column, sizeText, unsigned(((date >> 9) + 80) % 100), unsigned((date >> 5) & 0x0F), unsigned(date & 0x1F),
                      unsigned(time >> 11), unsigned((time >> 5) & 0x3F), unsigned((time & 0x1F) * 2),
                      flag(_A_RDONLY, 'R'), flag(_A_HIDDEN, 'H'), flag(_A_SYSTEM, 'S'), flag(_A_ARCH, 'A'));
    }
    // The short line: 13 columns of name, then the size for files.
    char shortName[PATH_SIZE + 4];
    std::strcpy(shortName, column);
    // A longer name would push the size out of its column.
    StrTruncateDbcs(shortName, 13);
    int n = std::snprintf(item->Short, sizeof item->Short, "%-13s", shortName);
    // n is where the name ended and where the size is appended; the test keeps that offset inside
    // the buffer.
    if (kind == OPEN_ITEM_FILE && n > 0 && n < int(sizeof item->Short)) {
        // The size takes four columns in one of three forms: 1536 bytes give " 1.5", 200 KB gives
        // " 200", and 10000 KB, divided by 1024, gives "  9M".
        const uint32_t kb = size / 1024;
        if (kb < 100) {
            unsigned tenths = unsigned((size % 1024) / 102);
            // Dividing by 102 instead of 102.4 can yield 10 for a remainder of 1020 to 1023, which
            // would need a second digit.
            if (tenths > 9) tenths = 9;
            std::snprintf(item->Short + n, sizeof item->Short - size_t(n), "%2u.%1u", unsigned(kb), tenths);
        } else if (kb < 10000) {
            std::snprintf(item->Short + n, sizeof item->Short - size_t(n), "%4u", unsigned(kb));
        } else {
            std::snprintf(item->Short + n, sizeof item->Short - size_t(n), "%3uM", unsigned(kb / 1024));
        }
    }
}

// Points the list rows at the display lines of the entries, in the sequence given by Order. It has
// to run again after each change of Order, Count or DisplayForm, or the rows show the wrong
// entries.
void SetItemPointers(OpenDialogState* s)
{
    for (int i = 0; i < s->Count; i++) {
        OpenItem& item = s->Entries[s->Order[i]];
        s->Items[i] = s->DisplayForm == 1 ? item.Long : item.Short;
    }
    s->List.Items = s->Items;
    s->List.Count = s->Count;
    // The form decides the layout: one column of long lines, or three columns of short ones.
    s->List.Columns = s->DisplayForm == 1 ? 1 : 3;
    s->List.ColumnWidth = int16_t(s->DisplayForm == 1 ? LONG_WIDTH : SHORT_WIDTH);
    // A widened name column widens the rows of the long form: they are
    // shown whole as far as the list reaches.
    if (s->DisplayForm == 1)
        for (int i = 0; i < s->Count; i++)
            s->List.ColumnWidth = int16_t(std::max<size_t>(size_t(s->List.ColumnWidth), std::strlen(s->Items[i])));
}

// The directory and the patterns of the current path.
void SplitPath(const char* path, char* directory, char* patterns)
{
    const char* slash = StrRChrDbcs(path, '/');
    if (!slash) {
        directory[0] = 0;
        std::strcpy(patterns, path);
        return;
    }
    size_t n = size_t(slash - path);
    std::memcpy(directory, path, n);
    directory[n] = 0;
    std::strcpy(patterns, slash + 1);
}

// Whether a path is at the root ("/", or a drive's).
bool AtRoot(const char* directory)
{
    // SplitPath drops the slash in front of the patterns, so a drive's root arrives here as "C:"
    // and the plain root as an empty string.
    return !directory[0] || std::strcmp(directory, "/") == 0 || (directory[1] == ':' && !directory[2]);
}

// Appends an entry at the end of both Entries and Order. When the list is full the entry is
// dropped without notice, so callers that loop test the count themselves.
void AddItem(OpenDialogState* s, const char* name, uint8_t attributes, uint32_t size, uint16_t date, uint16_t time,
             uint8_t kind)
{
    if (s->Count >= OPEN_LIST_MAX) return;
    FormatOpenItem(&s->Entries[s->Count], name, attributes, size, date, time, kind);
    // Order starts as the identity; SortOpenList later permutes it while the entries stay where
    // they are.
    s->Order[s->Count] = s->Count;
    s->Count++;
}

// Formats the listed entries again with a name column as wide as the
// longest name needs, when one is longer than the 8.3 column.
void AlignNameColumn(OpenDialogState* s)
{
    int widest = NAME_COLUMN;
    for (int i = 0; i < s->Count; i++) {
        const OpenItem& e = s->Entries[i];
        // The name as its column shows it: a blank after a file's, slashes
        // around a directory's; the column itself cut at 40 bytes.
        int shown = int(std::strlen(e.Name)) + (e.Kind == OPEN_ITEM_DIR ? 2 : 1);
        // A file name of 20 bytes needs 21 columns with its blank. The limit of 41 is the 40 bytes
        // at which FormatOpenItem cuts the column, plus one blank.
        widest = std::max(widest, std::min(shown, NAME_COLUMN_MAX));
    }
    // Nothing is wider than the default column, so the lines made by AddItem can stay.
    if (widest == NAME_COLUMN) return;
    for (int i = 0; i < s->Count; i++) {
        OpenItem& e = s->Entries[i];
        // FormatOpenItem clears the entry it fills, so the mark and the name are saved first and
        // the mark is put back afterwards.
        const uint8_t selected = e.Selected;
        char name[PATH_SIZE];
        std::strcpy(name, e.Name);
        FormatOpenItem(&e, name, e.Attributes, e.Size, e.Date, e.Time, e.Kind, widest);
        e.Selected = selected;
    }
}

// LISTED also covers a directory without files. INVALID_PATTERN is returned before anything is
// added, and SEARCH_FAILED makes RebuildOpenList leave out the directories but still offer the
// drives.
enum ListResult { LISTED, INVALID_PATTERN, SEARCH_FAILED };

// Adds the files of the current directory that pass the two hiding options and match at least one
// pattern. The disk is searched once for everything, and the patterns are applied here to each
// name found.
ListResult ListMatchingFiles(HWND dialog, OpenDialogState* s)
{
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, directory, patterns);
    if (!StrRChrDbcs(s->Path, '/')) return LISTED;
    // The parts point into patterns, whose semicolons are overwritten with terminators. At most
    // ten patterns are used; the rest are ignored.
    char* parts[10];
    int count = 0;
    for (char* p = patterns; p && count < 10;) {
        char* semi = std::strchr(p, ';');
        if (semi) *semi++ = 0;
        parts[count++] = p;
        p = semi;
    }
    if (count && IsInvalidDosPath(parts[count - 1])) {
        char text[160];
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, text));
        return INVALID_PATTERN;
    }
    char search[PATH_SIZE + 8];
    std::snprintf(search, sizeof search, "%s/*.*", directory);
    find_t found{};
    unsigned error = _dos_findfirst(search, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found);
    if (error) {
        // DOS errors such as 2 (file not found) and 18 (no more files) mean that there is simply
        // nothing to list, so they raise no alarm.
        if (error == 2 || error == 6 || error == 18) return LISTED;
        MessageBeep(0);
        DebugPrintf("err=%x ", error);
        return SEARCH_FAILED;
    }
    char binaryList[BINARY_EXT_SIZE + 4];
    // IsBinaryFile looks for an extension with a blank on each side, so the list needs a blank at
    // both ends for its first and last words to be found.
    std::snprintf(binaryList, sizeof binaryList, " %s ", s->BinaryExt);
    StrUprDbcs(binaryList);
    do {
        if (s->Count >= OPEN_LIST_MAX) break;
        // Inside a do loop, continue jumps to the condition, so a skipped entry still moves the
        // search on to the next one.
        if (found.attrib & (_A_SUBDIR | _A_VOLID)) continue;
        // Counted before the hiding options and patterns apply, so the counter line can show
        // listed files against all files seen.
        s->FilesExamined++;
        if (!s->ShowBinary && IsBinaryFile(found.name, binaryList)) continue;
        if (!s->ShowBackup && IsBackupFile(found.name)) continue;
        for (int i = 0; i < count; i++) {
            if (parts[i][0] && MatchWholeName(found.name, parts[i])) {
                AddItem(s, found.name, uint8_t(found.attrib), found.size, found.wr_date, found.wr_time, OPEN_ITEM_FILE);
                s->FilesListed++;
                // Leaving at the first match lists a file once, even when several patterns take
                // it, as "*.C;*.*" does.
                break;
            }
        }
    } while (_dos_findnext(&found) == 0);
    _dos_findclose(&found);
    return LISTED;
}

// Adds the root, the parent and the subdirectories of the current directory, and makes that
// directory the current one on the way.
void ListDirectories(OpenDialogState* s)
{
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, directory, patterns);
    char current[PATH_SIZE + 2];
    std::snprintf(current, sizeof current, "%s", directory[0] ? directory : "/");
    // A bare "C:" names the drive's current directory in DOS, not its root, hence the slash.
    if (current[1] == ':' && !current[2]) std::strcat(current, "/");
    SetCurrentDir(current);
    // Added before the search, so that the root can be chosen even when the directory cannot be
    // read.
    AddItem(s, "", _A_SUBDIR, 0, 0, 0, OPEN_ITEM_ROOT);
    char search[PATH_SIZE + 8];
    std::snprintf(search, sizeof search, "%s/*.*", directory);
    find_t found{};
    if (_dos_findfirst(search, _A_SUBDIR | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found) != 0) return;
    do {
        if (s->Count >= OPEN_LIST_MAX) break;
        // The attribute mask lets directories in but does not keep files out, so files are skipped
        // here, along with the "." entry.
        if (!(found.attrib & _A_SUBDIR) || std::strcmp(found.name, ".") == 0) continue;
        const bool parent = std::strcmp(found.name, "..") == 0;
        AddItem(s, found.name, uint8_t(found.attrib), 0, found.wr_date, found.wr_time,
                parent ? OPEN_ITEM_PARENT : OPEN_ITEM_DIR);
        // The parent entry is left out of the directory count shown in the counter line.
        if (!parent) s->DirsListed++;
    } while (_dos_findnext(&found) == 0);
    _dos_findclose(&found);
}

// Selects EUC, row 2 of CODE_NAMES, when the drive letter occurs in EUCDrive, and automatic
// detection for other letters. A path without a drive leaves the combo as it is.
void SetCodeByDrive(HWND dialog, const char* path)
{
    if (!path[0] || path[1] != ':') return;
    int code = 0;
    const char letter = Fold(path[0]);
    for (const char* p = CommonSettings.EUCDrive; *p; p++)
        if (Fold(*p) == letter) code = 2;
    SendDlgItemMessage(dialog, IDC_OPEN_CODE, CB_SETCURSEL, WPARAM(code), 0);
}

// Reads the directory of s->Path again and refills the entries: files, then root and directories,
// then drives. It returns 0 only for an invalid pattern. The result is neither sorted nor shown
// until RefreshOpenList runs.
int RebuildOpenList(HWND dialog, OpenDialogState* s, bool keepNothing, bool initial)
{
    // The whole list state is reset next; the row count is carried over unless keepNothing asks
    // for -1, which stands for not yet known.
    const int16_t rows = keepNothing ? int16_t(-1) : s->List.Rows;
    s->List = ListBoxState{};
    s->List.MaxMarked = s->MaxSelect;
    s->List.Marks = s->Selected;
    s->List.Rows = rows;
    s->FilesListed = s->DirsListed = s->FilesExamined = 0;
    const int16_t oldCount = s->Count;
    s->Count = 0;
    if (initial) SendDlgItemMessage(dialog, IDC_OPEN_CODE, CB_SETCURSEL, 0, 0);
    SetCodeByDrive(dialog, s->Path);
    ListResult r = ListMatchingFiles(dialog, s);
    if (r == INVALID_PATTERN) {
        // A refused pattern returns before any entry is written, so restoring the count brings the
        // former listing back.
        s->Count = oldCount;
        return 0;
    }
    if (r != SEARCH_FAILED) ListDirectories(s);
    // Has to come before the drives are added, because formatting a drive entry again would turn
    // its line into the root's.
    AlignNameColumn(s);
    for (int drive = 0; drive < 26 && s->Count < OPEN_LIST_MAX; drive++) {
        char line[OPEN_LONG_LINE];
        if (!DriveEntry(drive, line, sizeof line)) continue;
        OpenItem& item = s->Entries[s->Count];
        item = OpenItem{};
        StrCopyNDbcs(item.Long, line, sizeof item.Long - 1);
        StrCopyNDbcs(item.Short, line, sizeof item.Short - 1);
        // ChooseItem takes the first letter of this name as the drive to enter.
        std::snprintf(item.Name, sizeof item.Name, "%c:", 'A' + drive);
        item.Kind = OPEN_ITEM_DRIVE;
        s->Order[s->Count] = s->Count;
        s->Count++;
    }
    // Marks are kept by list position, so they mean nothing once the positions have been filled
    // anew.
    std::memset(s->Selected, 0, sizeof s->Selected);
    SetItemPointers(s);
    return 1;
}

int CountSelected(const OpenDialogState* s)
{
    int n = 0;
    for (int i = 0; i < s->Count; i++) n += s->Selected[i] ? 1 : 0;
    return n;
}

// Sorts Order and takes the marks along. The cursor goes back to the top and the typed search is
// dropped.
void SortOpenList(OpenDialogState* s)
{
    // Marks belong to positions, which the sort changes. They are parked in the entries first and
    // read back by the new positions afterwards.
    for (int i = 0; i < s->Count; i++) s->Entries[s->Order[i]].Selected = s->Selected[i];
    const int sort = s->Sort, topDir = s->TopDir;
    std::stable_sort(s->Order, s->Order + s->Count, [s, sort, topDir](int16_t a, int16_t b) {
        return CompareOpenItems(&s->Entries[a], &s->Entries[b], sort, topDir) < 0;
    });
    for (int i = 0; i < s->Count; i++) s->Selected[i] = s->Entries[s->Order[i]].Selected;
    SetItemPointers(s);
    s->List.Current = 0;
    s->List.Top = 0;
    // Equal TypedEnd and MatchColumn stand for an empty typed search; OnListNotify tests this
    // before it lets Backspace go up a directory.
    s->List.TypedEnd = s->List.MatchColumn;
    s->List.Typed[0] = 0;
}

HWND ListOf(HWND dialog) { return GetDlgItem(dialog, IDC_OPEN_LIST); }

// Copies the control's state, cursor included, into s->List. Code that reads List.Current after
// the user has acted needs this first.
void PullList(HWND dialog, OpenDialogState* s) { GetListBoxState(ListOf(dialog), &s->List); }

// Hands the state's list to the control and has it redrawn. Changes to marks, order or cursor are
// not visible before this.
void PushList(HWND dialog, OpenDialogState* s)
{
    s->List.Marks = s->Selected;
    SetListBoxState(ListOf(dialog), &s->List);
    InvalidateRect(ListOf(dialog), nullptr, TRUE);
}

void UpdateOpenStatus(HWND dialog, OpenDialogState* s)
{
    const int selected = CountSelected(s);
    // While files are marked, the controls that would relist, re-sort or replace the typed name
    // are disabled, and only then can the marks be cleared by button.
    const bool free = selected == 0;
    for (int id : {IDC_OPEN_NAME, IDC_OPEN_TYPE, IDC_OPEN_SORT, IDC_OPEN_BINARY, IDC_OPEN_BACKUP, IDC_OPEN_WORKDIR})
        EnableDlgItem(dialog, id, free);
    EnableDlgItem(dialog, IDC_OPEN_CLEAR, !free);
    SetDlgItemPrintf(dialog, IDC_OPEN_COUNTERS, "ﾌｧｲﾙ数=%3d(%3d)　ﾃﾞｨﾚｸﾄﾘ数=%2d　(%2d/%2d)個選択中", s->FilesListed,
                     s->FilesExamined, s->DirsListed, selected, s->MaxSelect);
}

// Sorts the rebuilt list, shows it, and brings the scroll bar, directory line, name field and
// counters into step with it.
void RefreshOpenList(HWND dialog, OpenDialogState* s)
{
    HWND list = ListOf(dialog);
    const int rows = s->List.Rows > 0 ? s->List.Rows : 1;
    // With 3 columns and 20 rows, up to 60 entries fit. An unknown row count is treated as not
    // fitting, so the scroll bar is enabled.
    const bool fits = s->List.Columns * rows >= s->Count && s->List.Rows > 0;
    if (!fits) {
        SetScrollRange(list, SB_VERT, 0, 1000, FALSE);
        EnableScrollBar(list, SB_VERT, ESB_ENABLE_BOTH);
    } else {
        EnableScrollBar(list, SB_VERT, ESB_DISABLE_BOTH);
    }
    SortOpenList(s);
    PushList(dialog, s);
    EnableWindow(list, s->Count > 0);
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, directory, patterns);
    const char* shown = directory;
    if (directory[0] && directory[1] == ':' && directory[2] == '/' && directory[3] == '/') shown = directory + 2;
    char caption[PATH_SIZE + 4];
    // SplitPath removed the slash of a root, so it is added again: an empty directory shows as "/"
    // and "C:" as "C:/".
    std::snprintf(caption, sizeof caption, "%s%s", shown[0] ? shown : "/",
                  shown[0] && StrLastChar(shown) == ':' ? "/" : "");
    if (CommonSettings.fOpenDlgSmall) StrLwrDbcs(caption);
    SetDlgItemPrintf(dialog, IDC_OPEN_DIRECTORY, "ディレクトリ %s", caption);
    SetDlgItemText(dialog, IDC_OPEN_NAME, patterns);
    UpdateOpenStatus(dialog, s);
}

// Puts a typed text at the front of the name history and refills its combo.
void RememberTypedName(HWND dialog, OpenDialogState* s, const char* text)
{
    // Does nothing when the lists were not allocated or the text is empty.
    if (!s->NameHistory || !s->NameHistory[0] || !text[0]) return;
    char copy[NAME_HISTORY_SIZE];
    StrCopyNDbcs(copy, text, 78);
    StringListPushFront(s->NameHistory, s->NameHistorySize, copy, 0);
    HWND combo = GetDlgItem(dialog, IDC_OPEN_NAME);
    // Emptying the combo also empties its edit field; when the dialog stays open, RefreshOpenList
    // writes the patterns back into it.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    ComboAddStrings(combo, s->NameHistory, s->NameHistorySize);
}

// Clears the array only. The screen follows when the caller updates the status and pushes or
// rebuilds the list.
void ClearSelection(OpenDialogState* s) { std::memset(s->Selected, 0, sizeof s->Selected); }

// Checks a new current path and lists it; false (the old path back) when
// it is refused.
bool CheckPath(HWND dialog, OpenDialogState* s, char* path)
{
    char text[160];
    if (IsInvalidDosPath(path)) {
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, text));
        return false;
    }
    // The directory is made canonical ("..", "." and "//" go) and must exist.
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(path, directory, patterns);
    char canonical[PATH_SIZE + 4];
    std::snprintf(canonical, sizeof canonical, "%s", directory[0] ? directory : "/");
    // A relative step such as "C:/A/../B" is resolved here, so that s->Path never grows with each
    // move up and down.
    unsigned error = CanonicalizePath(canonical);
    if (!error) {
        char probe[PATH_SIZE + 8];
        // A dummy file name is appended, since the check is made on a file path and looks for the
        // directory in front of it. The root contributes nothing, which avoids "//x".
        std::snprintf(probe, sizeof probe, "%s/x", std::strcmp(canonical, "/") == 0 ? "" : canonical);
        if (!PathDirExists(probe)) error = 3;
    }
    if (error) {
        MessageDialogPrintfOwner(dialog, s->Title, MD_OK | MD_ESCAPE | MD_ICON, 0, "%s", GetDosErrorText(error, text));
        return false;
    }
    if (std::strcmp(canonical, "/") == 0) canonical[0] = 0;
    // Resolving the directory may have lengthened the path, so the room for directory, slash and
    // patterns is checked again before path is overwritten.
    if (std::strlen(canonical) + 1 + std::strlen(patterns) >= PATH_SIZE) {
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, text));
        return false;
    }
    std::snprintf(path, PATH_SIZE, "%s/%s", canonical, patterns);
    return true;
}

void FocusList(HWND dialog) { SetFocus(ListOf(dialog)); }

// Lists a new path; the old one stays on any failure.
bool ListPath(HWND dialog, OpenDialogState* s, const char* path)
{
    // The path argument is copied over s->Path, so callers that want to relist the same place pass
    // a copy of it. After success the caller still has to call RefreshOpenList.
    char old[PATH_SIZE];
    std::strcpy(old, s->Path);
    std::strcpy(s->Path, path);
    if (!RebuildOpenList(dialog, s, false, false)) {
        std::strcpy(s->Path, old);
        RebuildOpenList(dialog, s, false, false);
        RefreshOpenList(dialog, s);
        return false;
    }
    return true;
}

// A text typed in the name field, or taken from a file type, the directory
// history or a path slot.
void HandleTypedText(HWND dialog, OpenDialogState* s, const char* typed, bool fromList)
{
    char text[PATH_SIZE];
    if (!CopyPathBounded(text, typed)) {
        char message[160];
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
        return;
    }
    // An empty field asks for all files of the current directory.
    if (!text[0]) std::strcpy(text, "*.*");
    char path[PATH_SIZE + 8];
    // A leading slash or a drive makes the text a full path; anything else is taken relative to
    // the listed directory.
    if (text[0] == '/' || text[1] == ':') {
        std::snprintf(path, sizeof path, "%s", text);
    } else {
        char directory[PATH_SIZE], patterns[PATH_SIZE];
        SplitPath(s->Path, directory, patterns);
        if (std::snprintf(path, sizeof path, "%s/%s", directory, text) >= PATH_SIZE) {
            char message[160];
            MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
            return;
        }
    }
    size_t n = std::strlen(path);
    if (n && (path[n - 1] == '/' || path[n - 1] == ':')) std::strcat(path, "*.*");
    else if (IsDirectory(path) && n + 4 < PATH_SIZE) std::strcat(path, "/*.*");
    if (std::strlen(path) >= PATH_SIZE) {
        char message[160];
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
        return;
    }
    char rest[PATH_SIZE] = "";
    if (char* semi = std::strchr(path, ';')) {
        std::strcpy(rest, semi);
        *semi = 0;
    }
    if (!CheckPath(dialog, s, path)) return;
    if (std::strlen(path) + std::strlen(rest) >= PATH_SIZE) {
        char message[160];
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
        return;
    }
    std::strcat(path, rest);
    // Without a wildcard the text names one file, which ends the dialog; with one it is a new
    // listing.
    if (!std::strchr(path, '*') && !std::strchr(path, '?')) {
        if (std::strchr(path, ';')) {
            SetStatusMessage("複数のファイルは入力できません");
            ShowStatusMessage("複数のファイルは入力できません");
            return;
        }
        RememberTypedName(dialog, s, typed);
        // The path is copied into the state block, because Results has to stay valid after the
        // dialog has gone. Code 2 tells RunOpenDialog that this result carries its own directory.
        std::strcpy(s->Typed, path);
        s->Results[0] = s->Typed;
        s->Results[1] = nullptr;
        EndDialog(dialog, 2);
        return;
    }
    if (!ListPath(dialog, s, path)) return;
    if (!fromList) RememberTypedName(dialog, s, typed);
    RefreshOpenList(dialog, s);
    FocusList(dialog);
}

// Moves the listing to another directory, keeping the patterns.
void EnterDirectory(HWND dialog, OpenDialogState* s, const char* directory)
{
    // An empty directory means the root and "C:" a drive's root, because the slash is added when
    // the patterns are joined on.
    char old[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, old, patterns);
    char path[PATH_SIZE + 8];
    if (std::snprintf(path, sizeof path, "%s/%s", directory, patterns) >= PATH_SIZE) {
        char message[160];
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
        return;
    }
    if (!CheckPath(dialog, s, path)) return;
    if (!ListPath(dialog, s, path)) return;
    RefreshOpenList(dialog, s);
    FocusList(dialog);
}

void GoUp(HWND dialog, OpenDialogState* s)
{
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, directory, patterns);
    if (AtRoot(directory)) return;
    char* slash = StrRChrDbcs(directory, '/');
    // Cutting at the last slash turns "C:/A/B" into "C:/A", and "/A" into the empty string that
    // means the root.
    if (slash) *slash = 0;
    ClearSelection(s);
    EnterDirectory(dialog, s, directory);
}

// The chosen files: the selected ones in list order, else the current one.
void CollectResults(OpenDialogState* s, int current)
{
    // The names are copied into the state without their directory; RunOpenDialog reports that
    // separately in request->Path. Results ends with a null, so it needs one slot more than
    // OPEN_RESULT_MAX.
    int n = 0;
    for (int i = 0; i < s->Count && n < OPEN_RESULT_MAX; i++) {
        if (!s->Selected[i]) continue;
        const OpenItem& item = s->Entries[s->Order[i]];
        if (item.Kind != OPEN_ITEM_FILE) continue;
        std::strcpy(s->ResultNames[n], item.Name);
        s->Results[n] = s->ResultNames[n];
        n++;
    }
    // With nothing marked, the file under the cursor is the result. A current of -1 switches this
    // off.
    if (n == 0 && current >= 0 && current < s->Count && s->Entries[s->Order[current]].Kind == OPEN_ITEM_FILE) {
        std::strcpy(s->ResultNames[0], s->Entries[s->Order[current]].Name);
        s->Results[0] = s->ResultNames[0];
        n = 1;
    }
    s->Results[n] = nullptr;
}

// The item at the current list position.
const OpenItem* CurrentItem(OpenDialogState* s)
{
    // The pointer leads into Entries and goes stale as soon as the list is rebuilt.
    const int i = s->List.Current;
    return i >= 0 && i < s->Count ? &s->Entries[s->Order[i]] : nullptr;
}

// Acts on the entry under the cursor: a file ends the dialog with code 0, while the other kinds
// move the listing.
void ChooseItem(HWND dialog, OpenDialogState* s, const OpenItem* item)
{
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, directory, patterns);
    switch (item->Kind) {
    case OPEN_ITEM_FILE:
        CollectResults(s, s->List.Current);
        EndDialog(dialog, 0);
        return;
    case OPEN_ITEM_PARENT: GoUp(dialog, s); return;
    case OPEN_ITEM_ROOT: ClearSelection(s); EnterDirectory(dialog, s, ""); return;
    case OPEN_ITEM_DIR: {
        char next[PATH_SIZE + 8];
        // The new path is complete before EnterDirectory runs, since relisting overwrites the
        // entry that item points to.
        if (std::snprintf(next, sizeof next, "%s/%s", directory, item->Name) >= PATH_SIZE) {
            char message[160];
            MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
            return;
        }
        ClearSelection(s);
        EnterDirectory(dialog, s, next);
        return;
    }
    default: {
        char drive[8];
        std::snprintf(drive, sizeof drive, "%c:", item->Name[0]);
        ClearSelection(s);
        EnterDirectory(dialog, s, drive);
        return;
    }
    }
}

void PreviewCurrent(HWND dialog, OpenDialogState* s)
{
    const OpenItem* item = CurrentItem(s);
    if (!item || item->Kind != OPEN_ITEM_FILE) return;
    char directory[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, directory, patterns);
    char path[PATH_SIZE + 8];
    if (std::snprintf(path, sizeof path, "%s/%s", directory, item->Name) >= PATH_SIZE) return;
    if (CanonicalizePath(path)) return;
    int combo = int(SendDlgItemMessage(dialog, IDC_OPEN_CODE, CB_GETCURSEL, 0, 0));
    static constexpr int PREVIEW_CODES[] = {0, 1, 2, 3};
    // A non-zero result from the preview has the directory read again, which also drops the marks
    // and moves the cursor to the top.
    if (RunFilePreview(dialog, path, combo >= 0 && combo < 4 ? PREVIEW_CODES[combo] : 0)) {
        RebuildOpenList(dialog, s, false, false);
        ClearSelection(s);
        RefreshOpenList(dialog, s);
    }
}

bool ComboDropped(HWND dialog, int id) { return SendDlgItemMessage(dialog, id, CB_GETDROPPEDSTATE, 0, 0) != 0; }

// Decides what OK means, in this order: close an open drop-down, return the marked files, use the
// typed text when the focus is outside the list, else act on the entry under the cursor.
void OnOk(HWND dialog, OpenDialogState* s)
{
    for (int id : {IDC_OPEN_NAME, IDC_OPEN_TYPE, IDC_OPEN_SORT}) {
        if (ComboDropped(dialog, id)) {
            SendDlgItemMessage(dialog, id, CB_SHOWDROPDOWN, FALSE, 0);
            // With -1 stored, the type handler takes the next reported row as a change, even if it
            // is the row that was in use before.
            if (id == IDC_OPEN_TYPE) s->TypeIndex = -1;
            return;
        }
    }
    if (CountSelected(s)) {
        // Passing -1 rules out the fallback to the cursor, so only marked files are returned.
        CollectResults(s, -1);
        if (s->Results[0]) EndDialog(dialog, 0);
        return;
    }
    if (GetFocus() != ListOf(dialog)) {
        char text[130];
        GetDlgItemText(dialog, IDC_OPEN_NAME, text, 128);
        // Blanks belong to names here; only the ends are trimmed.
        StrTrim(text);
        for (char* p = text; *p; p++)
            if (*p == '\\') *p = '/';
        char* semi = std::strchr(text, ';');
        // The patterns after a semicolon share the directory of the first one, so a drive or
        // directory in them is refused.
        if (semi && (std::strchr(semi, ':') || std::strchr(semi, '/'))) {
            SetStatusMessage("２つめ以降のファイルにはドライブ、ディレクトリは指定できません");
            ShowStatusMessage("２つめ以降のファイルにはドライブ、ディレクトリは指定できません");
            SetFocus(GetDlgItem(dialog, IDC_OPEN_NAME));
            MessageBeep(0);
            return;
        }
        HandleTypedText(dialog, s, text, false);
        return;
    }
    if (const OpenItem* item = CurrentItem(s)) ChooseItem(dialog, s, item);
}

// Answers the list control's notifications. A DWL_MSGRESULT of 1 tells the list that its own
// action is not to follow.
void OnListNotify(HWND dialog, OpenDialogState* s, WORD code, WORD key)
{
    // The cursor and the typed search may have moved since the last message, and the cases below
    // depend on both.
    PullList(dialog, s);
    switch (code) {
    case 1:  // a mark switched
        UpdateOpenStatus(dialog, s);
        return;
    case 4: {  // a mark about to switch: only files take one
        const OpenItem* item = CurrentItem(s);
        if (!item || item->Kind != OPEN_ITEM_FILE) {
            SetWindowLong(dialog, DWL_MSGRESULT, 1);
            // A double click on a directory enters it.
            if (item && GetKeyState(VK_LBUTTON) < 0) PostMessage(dialog, WM_COMMAND, IDOK, 0);
        }
        return;
    }
    case 3:  // a key
        if (key == VK_DELETE) {
            SetWindowLong(dialog, DWL_MSGRESULT, 1);
        } else if (key == VK_BACK && s->BackSpaceDir && s->List.TypedEnd == s->List.MatchColumn) {
            // Backspace goes up only with the option on and no typed search under way; otherwise
            // the key is left to the list.
            SetWindowLong(dialog, DWL_MSGRESULT, 1);
            GoUp(dialog, s);
        } else if (key == VK_INSERT || key == 2) {
            SetWindowLong(dialog, DWL_MSGRESULT, 1);
            PreviewCurrent(dialog, s);
        }
        return;
    }
}

// Goes to a directory from the history or a path slot while keeping the patterns in use. The
// joined path takes the same route as typed text, so it gets the same checks.
void TakeHistoryDirectory(HWND dialog, OpenDialogState* s, const char* directory)
{
    char old[PATH_SIZE], patterns[PATH_SIZE];
    SplitPath(s->Path, old, patterns);
    char path[PATH_SIZE + 8];
    char base[PATH_SIZE + 2];
    std::snprintf(base, sizeof base, "%s", directory);
    AddTrailingSlash(base);
    if (std::snprintf(path, sizeof path, "%s%s", base, patterns) >= PATH_SIZE) {
        char message[160];
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", GetDosErrorText(INVALID_PATH_ERROR, message));
        return;
    }
    ClearSelection(s);
    SetCodeByDrive(dialog, path);
    // True keeps these directories out of the history of typed names.
    HandleTypedText(dialog, s, path, true);
}

void OpenDialogCommand(HWND dialog, OpenDialogState* s, int id, WORD code, WORD low)
{
    // Notifications from the list are left out, so cursor movement does not overwrite the last
    // control used.
    if (id != IDC_OPEN_LIST) LastDialogResult = uint16_t(id);
    switch (id) {
    case IDOK: OnOk(dialog, s); return;
    case IDCANCEL: EndDialog(dialog, 1); return;
    case IDC_OPEN_LIST: OnListNotify(dialog, s, code, low); return;
    case IDC_OPEN_TYPE:
        if (code == CBN_SELENDOK || code == CBN_SELENDCANCEL) {
            int i = int(SendDlgItemMessage(dialog, IDC_OPEN_TYPE, CB_GETCURSEL, 0, 0));
            // The comparison with TypeIndex ignores a drop-down that closes without a new choice.
            if (i >= 0 && i != s->TypeIndex && s->TypeList && i < TYPE_LIST_COUNT) {
                s->TypeIndex = int16_t(i);
                char text[TYPE_LIST_SIZE];
                StrCopyNDbcs(text, s->TypeList[i], TYPE_LIST_SIZE - 1);
                HandleTypedText(dialog, s, text, false);
            }
        }
        return;
    case IDC_OPEN_SORT:
        if (code == CBN_SELENDOK || code == CBN_SELENDCANCEL) {
            int i = int(SendDlgItemMessage(dialog, IDC_OPEN_SORT, CB_GETCURSEL, 0, 0));
            if (i >= 0 && i < 4 && i != s->Sort) {
                s->Sort = int16_t(i);
                FocusList(dialog);
                // The entries are already in memory, so a new order needs no disk access.
                SortOpenList(s);
                PushList(dialog, s);
            }
        }
        return;
    case IDC_OPEN_DIRHISTORY:
        if (code == CBN_SELENDOK) {
            int i = int(SendDlgItemMessage(dialog, IDC_OPEN_DIRHISTORY, CB_GETCURSEL, 0, 0));
            // LastHistory prevents a second listing when the same row is chosen twice in a row.
            if (i >= 0 && i != s->LastHistory && i < DIR_HISTORY_COUNT && s->DirHistory && s->DirHistory[i]) {
                s->LastHistory = int16_t(i);
                char directory[DIR_HISTORY_SIZE];
                std::strcpy(directory, s->DirHistory[i]);
                TakeHistoryDirectory(dialog, s, directory);
            }
        }
        return;
    case IDC_OPEN_WORKDIR:
        // Only fills the name field; the listing changes when the user confirms with OK.
        SetDlgItemText(dialog, IDC_OPEN_NAME, WorkDirectory);
        SetFocus(GetDlgItem(dialog, IDC_OPEN_NAME));
        return;
    case IDC_OPEN_PATHSWITCH: {
        char path[PATH_SIZE];
        // A copy is handed over because the dialog empties the path unless a slot was chosen.
        std::strcpy(path, s->Path);
        if (RunPathSwitchDialog(dialog, path) == 1) {
            ClearSelection(s);
            SetCodeByDrive(dialog, path);
            HandleTypedText(dialog, s, path, true);
        }
        return;
    }
    case IDC_OPEN_OPTIONS: {
        Running = s;
        int changed = RunDialog(OpenOptionsProc, IDD_OPEN_OPTIONS, dialog);
        if (changed == 1) {
            ClearSelection(s);
            UpdateOpenStatus(dialog, s);
        }
        // The list is read again whatever the result, because OpenOptionsProc reports only a
        // change of TopDir while the binary extensions may differ too.
        char path[PATH_SIZE];
        std::strcpy(path, s->Path);
        ListPath(dialog, s, path);
        RefreshOpenList(dialog, s);
        return;
    }
    case IDC_OPEN_BINARY:
    case IDC_OPEN_BACKUP: {
        const int checked = IsDlgButtonChecked(dialog, id) ? 1 : 0;
        (id == IDC_OPEN_BINARY ? s->ShowBinary : s->ShowBackup) = int16_t(checked);
        char path[PATH_SIZE];
        std::strcpy(path, s->Path);
        ListPath(dialog, s, path);
        RefreshOpenList(dialog, s);
        return;
    }
    case IDC_OPEN_READONLY: s->ReadOnly = IsDlgButtonChecked(dialog, id) ? 1 : 0; return;
    case IDC_OPEN_DETAILED: {
        PullList(dialog, s);
        // The new form comes from DisplayForm and the button is set to follow it, so the two
        // cannot drift apart.
        const bool detailed = s->DisplayForm != 1;
        CheckDlgButton(dialog, IDC_OPEN_DETAILED, detailed ? 1 : 0);
        s->DisplayForm = detailed ? 1 : 3;
        SetItemPointers(s);
        RefreshOpenList(dialog, s);
        return;
    }
    case IDC_OPEN_CLEAR:
        ClearSelection(s);
        UpdateOpenStatus(dialog, s);
        PushList(dialog, s);
        FocusList(dialog);
        return;
    case IDC_OPEN_FIRSTDIR: {
        PullList(dialog, s);
        // Moves the cursor to the first entry that is the root, the parent or a directory,
        // wherever the sort has placed it.
        for (int i = 0; i < s->Count; i++) {
            if (s->Entries[s->Order[i]].Kind == OPEN_ITEM_DIR || s->Entries[s->Order[i]].Kind == OPEN_ITEM_PARENT ||
                s->Entries[s->Order[i]].Kind == OPEN_ITEM_ROOT) {
                s->List.Current = int16_t(i);
                const int columns = s->List.Columns > 0 ? s->List.Columns : 1;
                // Top must be the first entry of a row: with three columns, entry 16 gives 16 / 3
                // * 3 = 15.
                s->List.Top = int16_t(i / columns * columns);
                break;
            }
        }
        s->List.TypedEnd = s->List.MatchColumn;
        s->List.Typed[0] = 0;
        PushList(dialog, s);
        FocusList(dialog);
        return;
    }
    case IDC_OPEN_UP:
    // The focus moves first, because GoUp returns at once when the listing is at a root already.
    case IDC_OPEN_UP2: FocusList(dialog); GoUp(dialog, s); return;
    default:
        // The ten slot buttons have consecutive ids, so the distance from the first one is the
        // slot number. Empty slots are ignored.
        if (id >= IDC_OPEN_SLOT1 && id < IDC_OPEN_SLOT1 + PATH_SLOT_COUNT) {
            const char* slot = PathSlots[id - IDC_OPEN_SLOT1];
            if (slot && slot[0]) TakeHistoryDirectory(dialog, s, slot);
        }
        return;
    }
}

// Fills the controls from the state, reads the first listing and shows it. The combos are filled
// before the listing, because reading it already selects a row in the code combo.
void InitOpenDialog(HWND dialog, OpenDialogState* s)
{
    SetItemFixedFont(dialog, IDC_OPEN_LIST);
    char caption[300];
    SetWindowText(dialog, FormatBoxCaption(s->Title, caption, sizeof caption));
    HWND history = GetDlgItem(dialog, IDC_OPEN_DIRHISTORY);
    if (s->DirHistory) ComboAddStrings(history, s->DirHistory, DIR_HISTORY_COUNT);
    SendMessage(history, CB_SETEXTENDEDUI, TRUE, 0);
    HWND name = GetDlgItem(dialog, IDC_OPEN_NAME);
    SendMessage(name, CB_LIMITTEXT, 64, 0);
    SendMessage(name, CB_SETEXTENDEDUI, TRUE, 0);
    if (s->NameHistory) ComboAddStrings(name, s->NameHistory, s->NameHistorySize);
    HWND types = GetDlgItem(dialog, IDC_OPEN_TYPE);
    if (s->TypeList) ComboAddStrings(types, s->TypeList, TYPE_LIST_COUNT);
    SendMessage(types, CB_SETCURSEL, WPARAM(s->TypeIndex), 0);
    HWND codes = GetDlgItem(dialog, IDC_OPEN_CODE);
    for (const char* c : CODE_NAMES) SendMessage(codes, CB_ADDSTRING, 0, LPARAM(c));
    SendMessage(codes, CB_SETCURSEL, 0, 0);
    // No history row has been used yet, so whichever row is chosen first counts as new.
    s->LastHistory = -1;
    if (!RebuildOpenList(dialog, s, true, true)) {
        EndDialog(dialog, 1);
        MessageBoxPrintfOwner(dialog, s->Title, MB_OK, "%s", "メモリが足りません");
        return;
    }
    CheckDlgButton(dialog, IDC_OPEN_DETAILED, s->DisplayForm == 1);
    CheckDlgButton(dialog, IDC_OPEN_BINARY, s->ShowBinary != 0);
    CheckDlgButton(dialog, IDC_OPEN_BACKUP, s->ShowBackup != 0);
    CheckDlgButton(dialog, IDC_OPEN_READONLY, s->ReadOnly != 0);
    HWND sort = GetDlgItem(dialog, IDC_OPEN_SORT);
    for (const char* label : SORT_LABELS) SendMessage(sort, CB_ADDSTRING, 0, LPARAM(label));
    // A stored order outside 0 to 3 shows as row 0, which agrees with CompareOpenItems sorting by
    // name in that case.
    SendMessage(sort, CB_SETCURSEL, WPARAM(s->Sort >= 0 && s->Sort < 4 ? s->Sort : 0), 0);
    RefreshOpenList(dialog, s);
    SetFocus(s->FocusList ? ListOf(dialog) : name);
}

}  // namespace

// ---------------------------------------------------------------------------

int IsBinaryFile(const char* name, const char* list)
{
    // Only the text after the last dot counts; a name without a dot is not binary.
    const char* dot = std::strrchr(name, '.');
    if (!dot) return 0;
    const char* ext = dot + 1;
    if (std::strchr(ext, '$') || std::strchr(ext, '~')) return 1;
    // The built-in extensions in any case (names on disk keep their own).
    for (const char* known : BUILTIN_BINARY_EXTS) {
        // CONFIG.SYS is readable text in spite of its extension, so it is exempt.
        if (CompareNoCase(ext, known) == 0) return CompareNoCase(name, "CONFIG.SYS") == 0 ? 0 : 1;
    }
    const size_t n = std::strlen(ext);
    // The limit of 10 keeps the extension, its two blanks and the terminator within the probe
    // buffer.
    if (n == 0 || n > 10 || !list) return 0;
    char probe[16];
    std::snprintf(probe, sizeof probe, " %s ", ext);
    StrUprDbcs(probe);
    // The blanks make this a whole-word search: "DOC" is found in " DOC XLS " but not in " DOCX ".
    // The list has to be in upper case and padded with blanks, as ListMatchingFiles prepares it.
    return std::strstr(list, probe) ? 1 : 0;
}

int IsBackupFile(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot) return 0;
    const char* ext = dot + 1;
    if (CompareNoCase(ext, "BAK") == 0) return 1;
    // Beyond BAK, backups are BK alone or BK with one more character that is not a letter: BK1 and
    // BK~ count, BKP does not.
    if (Fold(ext[0]) != 'B' || Fold(ext[1]) != 'K') return 0;
    const size_t n = std::strlen(ext);
    if (n > 3) return 0;
    if (n == 2) return 1;
    const char c = Fold(ext[2]);
    return c >= 'A' && c <= 'Z' ? 0 : 1;
}

int DriveEntry(int drive, char* out, int size)
{
    const UINT type = GetDriveType(drive);
    // Other drive types get no entry; RebuildOpenList skips a letter when 0 comes back.
    if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED && type != DRIVE_REMOTE) return 0;
    // The layer keeps no volume labels: a drive shows its letter alone.
    std::snprintf(out, size_t(size), "%c:", 'A' + drive);
    return 1;
}

int MatchWholeName(const char* name, const char* pattern)
{
    // A null name or pattern matches nothing.
    if (!name || !pattern) return 0;
    return MatchFrom(name, pattern) ? 1 : 0;
}

// Orders two entries by group first and by the chosen key within a group. Drives come last,
// whatever the sort and TopDir.
int CompareOpenItems(const OpenItem* a, const OpenItem* b, int sort, int topDir)
{
    auto group = [](const OpenItem* item) { return item->Kind == OPEN_ITEM_DRIVE ? 2 : IsDirectoryKind(item->Kind) ? 1 : 0; };
    const int ga = group(a), gb = group(b);
    if (ga != gb) {
        if (ga == 2 || gb == 2) return ga == 2 ? 1 : -1;
        // Directories before files with TopDir, after them otherwise.
        return (ga == 1) == (topDir != 0) ? -1 : 1;
    }
    if (ga == 2) return std::strcmp(a->Name, b->Name);
    if (ga == 1) {
        // "..", then the root, after all other directories.
        auto rank = [](const OpenItem* item) { return item->Kind == OPEN_ITEM_DIR ? 0 : item->Kind == OPEN_ITEM_PARENT ? 1 : 2; };
        if (rank(a) != rank(b)) return rank(a) - rank(b);
    }
    auto byName = [&] {
        int c = CompareNoCase(a->Name, b->Name);
        // Names that differ only in case are still given a fixed order, so a listing does not
        // depend on the order in which the disk returned them.
        return c ? c : std::strcmp(a->Name, b->Name);
    };
    switch (sort) {
    case 1: {
        const char* ea = std::strrchr(a->Name, '.');
        const char* eb = std::strrchr(b->Name, '.');
        // Names without an extension come first.
        if (!ea != !eb) return ea ? 1 : -1;
        if (ea) {
            int c = CompareNoCase(ea, eb);
            if (c) return c;
        }
        return byName();
    }
    case 2:
    case 3: {
        // Whole DOS dates: the year is counted from 1980, never two digits.
        const uint32_t da = uint32_t(a->Date) << 16 | a->Time;
        const uint32_t db = uint32_t(b->Date) << 16 | b->Time;
        // Comparing the two tests flips the direction: for sort 2 the smaller, older value comes
        // first, for sort 3 the larger one.
        if (da != db) return (da < db) == (sort == 2) ? -1 : 1;
        return byName();
    }
    default: return byName();
    }
}

// Runs the dialog for a request and returns an entry of CODE_RESULTS, or 2 when it was cancelled
// or no memory was available. The state outlives the call, after a cancel too, so the caller has
// to finish with FreeOpenDialogState.
int RunOpenDialog(OpenDialogRequest* request)
{
    request->State = nullptr;
    DebugPrintf("%d Bytes", int(sizeof(OpenDialogState)));
    // Zeroed memory is relied on: count, marks, focus and list state all start empty.
    auto* s = static_cast<OpenDialogState*>(GlobalAllocLock(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OpenDialogState)));
    if (!s) return 2;
    request->State = s;
    s->Owner = request->Owner;
    s->Sort = request->Sort;
    s->ShowBinary = request->ShowBinary;
    s->ShowBackup = request->ShowBackup;
    s->BackSpaceDir = request->BackSpaceDir;
    s->ReadOnly = request->ReadOnly;
    s->DisplayForm = request->DisplayForm == 1 ? 1 : 3;
    // No more files can be marked than there are free document slots or places in the result
    // array.
    s->MaxSelect = int16_t(std::min<int>(request->FreeSlots, OPEN_RESULT_MAX));
    s->TypeIndex = request->TypeIndex;
    s->NameHistory = request->NameHistory;
    s->NameHistorySize = request->NameHistorySize;
    s->TypeList = request->TypeList;
    s->Title = request->Title ? request->Title : "開く";
    s->DirHistory = request->DirHistory;
    s->TopDir = request->TopDir;
    s->FocusList = request->FocusList;
    std::strcpy(s->BinaryExt, request->BinaryExt);
    CopyPathBounded(s->Path, request->Path);
    // An unusable start path falls back to the root, so the dialog opens with something to list.
    if (CanonicalizePath(s->Path)) std::strcpy(s->Path, "/*.*");
    if (!StrRChrDbcs(s->Path, '/')) std::strcpy(s->Path, "/*.*");
    s->Results[0] = nullptr;

    Running = s;
    int r = RunDialog(OpenDialogProc, IDD_OPEN, request->Owner);
    Running = nullptr;

    // The settings go back to the request before the result is examined, so changes made in the
    // dialog are kept even when it is cancelled.
    request->TypeIndex = s->TypeIndex;
    request->Sort = s->Sort;
    request->ShowBinary = s->ShowBinary;
    request->ShowBackup = s->ShowBackup;
    request->DisplayForm = s->DisplayForm;
    request->BackSpaceDir = s->BackSpaceDir;
    request->ReadOnly = s->ReadOnly;
    request->TopDir = s->TopDir;
    request->FocusList = s->FocusList;
    std::strcpy(request->BinaryExt, s->BinaryExt);
    // Points into the state block and is valid only until that is freed.
    request->Results = s->Results;
    if (CommonSettings.AlwaysWin == 3 && GetKeyState(VK_SHIFT) >= 0) PostToolListRefresh(2);
    if (r != 0 && r != 2) return 2;
    // A typed name already carries its directory, so Path is emptied. For files from the list,
    // Path gets the directory with a slash, ready for the bare names to follow.
    if (r == 2) {
        request->Path[0] = 0;
    } else {
        char directory[PATH_SIZE], patterns[PATH_SIZE];
        SplitPath(s->Path, directory, patterns);
        std::snprintf(request->Path, PATH_SIZE, "%s/", directory);
    }
    return CODE_RESULTS[s->Code >= 0 && s->Code < 4 ? s->Code : 0];
}

// May be called with a null request or a second time; Results is cleared too, because it pointed
// into the freed block.
void FreeOpenDialogState(OpenDialogRequest* request)
{
    if (!request || !request->State) return;
    GlobalUnlockFree(request->State);
    request->State = nullptr;
    request->Results = nullptr;
}

BOOL CALLBACK OpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    OpenDialogState* s = Running;
    if (!s) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        InitOpenDialog(dialog, s);
        // FALSE keeps the focus that InitOpenDialog has just set.
        return FALSE;
    case WM_DIALOG_IDLE: {
        int id = GetNewFocusId(dialog, &s->Focus);
        // As long as the focus has not moved, the status bar keeps its text.
        if (!id && GetFocus() == s->Focus) return TRUE;
        const char* text = "";
        for (const HelpLine& h : HELP_LINES)
            if (h.id == id) text = h.text;
        SetDlgItemText(dialog, IDC_DIALOG_STATUSBAR, text);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = int(LOWORD(wParam));
        HCURSOR old = 0;
        if (id == IDOK) {
            ShowMousePointer(1);
            old = SetCursor(LoadCursor(0, IDC_WAIT));
        }
        // OnListNotify pulls the list state itself, so notifications from the list are left out
        // here.
        if (id != IDC_OPEN_LIST) PullList(dialog, s);
        OpenDialogCommand(dialog, s, id, HIWORD(lParam), LOWORD(lParam));
        if (id == IDOK) SetCursor(old);
        return TRUE;
    }
    // The child windows still exist while the dialog gets this message, so this is the last chance
    // to read the code combo. RunOpenDialog uses the stored row after the dialog is gone.
    case WM_DESTROY: {
        int code = int(SendDlgItemMessage(dialog, IDC_OPEN_CODE, CB_GETCURSEL, 0, 0));
        s->Code = int16_t(code >= 0 && code < 4 ? code : 0);
        return FALSE;
    }
    }
    return FALSE;
}

// Edits the options directly in the state of the running Open dialog. It ends with 1 only if
// TopDir changed; Cancel leaves the state untouched.
BOOL CALLBACK OpenOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    OpenDialogState* s = Running;
    if (!s) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, IDC_OPTIONS_TOPDIR, s->TopDir != 0);
        CheckDlgButton(dialog, IDC_OPTIONS_BSDIR, s->BackSpaceDir != 0);
        CheckDlgButton(dialog, IDC_OPTIONS_FOCUSLIST, s->FocusList != 0);
        SendDlgItemMessage(dialog, IDC_OPTIONS_BINARYEXT, EM_LIMITTEXT, 79, 0);
        SetDlgItemText(dialog, IDC_OPTIONS_BINARYEXT, s->BinaryExt);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const int16_t topDir = IsDlgButtonChecked(dialog, IDC_OPTIONS_TOPDIR) ? 1 : 0;
            // Compared before the new value is stored, since the old one is lost afterwards.
            const bool changed = topDir != s->TopDir;
            s->TopDir = topDir;
            s->BackSpaceDir = IsDlgButtonChecked(dialog, IDC_OPTIONS_BSDIR) ? 1 : 0;
            s->FocusList = IsDlgButtonChecked(dialog, IDC_OPTIONS_FOCUSLIST) ? 1 : 0;
            char text[BINARY_EXT_SIZE];
            GetDlgItemText(dialog, IDC_OPTIONS_BINARYEXT, text, 80);
            std::strcpy(s->BinaryExt, text);
            EndDialog(dialog, changed ? 1 : 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
