// Binders: up to three named collections of up to 100 file paths with an
// optional base directory, kept in [Project00]..[Project02] of VJW.INI
// (paths inside the base directory as "*" and the rest), shown as the
// fifth type of the resident list and edited in dialog 191.  A history
// binder holds no files of its own: it shows the first entries of the file
// history.  A stored Count above 100 is read as 100, so a binder of exactly
// 100 files comes back whole.
#include "search/lists/binders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/services.h"
#include "editing/commands.h"
#include "search/lists/binders.rh"
#include "search/lists/preview.h"
#include "search/lists/toolcontents.h"
#include "search/lists/toollist.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/msgbox.h"
#include "textstore/opencmds.h"
#include "textstore/opendoc.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Holds the binders in one heap array, filled from the profile by LoadBinders, written back by
// SaveBinders and released by FreeBinders. BinderListRefresh turns the array into list box lines
// and records in Lines what each line stands for; BinderListNotify uses that table to set
// CurrentBinder and CurrentFile, which the menu commands then act on. The edit dialog works on its
// own controls and changes the array only on OK. Code that changes a binder sorts it, which also
// recounts its files, and then asks for a list refresh. Most entry points do nothing until
// LoadBinders has allocated the array.
[[maybe_unused]] static const char Version[] = "@(#)binders.cpp version=2";

// Nonzero makes notification code 2 on a file line call ShellOpenFile instead of opening the file
// as a document here.
int BinderExecuteSwitch = 0;

namespace {

Binder* Binders = nullptr;  // BINDER_MAX records
// The first Count records are in use, without gaps; removing a binder shifts the later ones down.
int Count = 0;
// Index of the binder last chosen in the list, or -1. The menu commands take their target from
// here, not from the list box.
int CurrentBinder = -1;
// Borrowed pointer to a string in some binder's Files, not a copy. Code that frees that string
// must clear this pointer too.
const char* CurrentFile = nullptr;
// Hands the binder index from EditBinderDialog to the dialog procedure; -1 means that OK creates a
// new binder.
int EditedBinder = -1;
int RememberedSelection = -1;

// What each line of the binder list stands for.
struct LineRef {
    int16_t Binder;
    int16_t File;  // -1: the binder's own line
};
// Runs parallel to the list box: entry n describes list line n. The size covers every binder open
// and full; three binders of 100 files make 303 lines.
LineRef Lines[BINDER_MAX * (BINDER_FILES + 1)];
int LineCount = 0;

}  // namespace

// Returns a malloc'ed copy that the caller owns, or null for a null argument or when memory runs
// out.
static char* Copy(const char* s)
{
    if (!s) return nullptr;
    size_t n = std::strlen(s);
    char* c = static_cast<char*>(std::malloc(n + 1));
    if (c) std::memcpy(c, s, n + 1);
    return c;
}

// Frees what the record owns and resets all its fields, Display, Sort and Type included. A caller
// that wants to keep a setting must save it first.
static void FreeBinderStrings(Binder& b)
{
    std::free(b.Name);
    std::free(b.Dir);
    for (char*& f : b.Files) {
        std::free(f);
        f = nullptr;
    }
    b = Binder{};
}

int BinderCount() { return Binders ? Count : 0; }
// The range check that the other functions rely on: null for a negative index, one past Count, or
// before loading.
const Binder* BinderAt(int i) { return Binders && i >= 0 && i < Count ? &Binders[i] : nullptr; }

// Replaces what was loaded before. Returns 0 only when the array can't be allocated; a profile
// without binders gives 1 and a Count of 0.
int LoadBinders(Profile* profile)
{
    FreeBinders();
    Binders = static_cast<Binder*>(std::calloc(BINDER_MAX, sizeof(Binder)));
    if (!Binders) return 0;
    char value[306], section[16], key[8];
    for (int i = 0; i < BINDER_MAX; i++) {
        std::snprintf(section, sizeof section, "Project%02d", i);
        ProfileGetString(profile, section, "Name", value, sizeof value);
        // The first section without a name ends the list, so sections after a gap are not read.
        // SaveBinders relies on this to mark the end.
        if (!value[0]) break;
        Binder& b = Binders[i];
        b.Name = Copy(value);
        ProfileGetString(profile, section, "Dir", value, sizeof value);
        b.Dir = Copy(value);
        ProfileGetString(profile, section, "Display", value, sizeof value);
        // A missing entry counts as open; only FALSE, in upper or lower case, closes the binder.
        b.Display = !value[0] || lstrcmpi(value, "FALSE") != 0 ? 1 : 0;
        ProfileGetString(profile, section, "Sort", value, sizeof value);
        b.Sort = uint16_t(std::atoi(value));
        ProfileGetString(profile, section, "Type", value, sizeof value);
        b.Type = uint16_t(std::atoi(value));
        ProfileGetString(profile, section, "PCount", value, sizeof value);
        b.PCount = uint16_t(std::atoi(value));
        ProfileGetString(profile, section, "Count", value, sizeof value);
        int files = std::atoi(value);
        if (files < 0) files = 0;
        if (files > BINDER_FILES) files = BINDER_FILES;
        // A history binder gets its files from FillHistoryBinder at the next list refresh, so
        // stored entries are ignored.
        if (b.Type == 1) files = 0;
        for (int j = 0; j < files; j++) {
            std::snprintf(key, sizeof key, "F%03d", j);
            ProfileGetString(profile, section, key, value, sizeof value);
            // Leaves a null slot; the sort below moves it behind the files and leaves it out of
            // Count.
            if (!value[0]) continue;
            char path[PATH_BUFFER_SIZE + 310];
            if (value[0] == '*') std::snprintf(path, sizeof path, "%s%s", b.Dir ? b.Dir : "", value + 1);
            else std::snprintf(path, sizeof path, "%s", value);
            b.Files[j] = Copy(path);
        }
        // Must come before the sort, because SortBinderFiles refuses an index that is not below
        // Count.
        Count = i + 1;
        SortBinderFiles(i);
    }
    return 1;
}

// Writes the binders in array order, so the section number follows a binder's position and changes
// when it is moved or others are deleted.
void SaveBinders(Profile* profile)
{
    if (!Binders) return;
    char section[16], key[8], value[PATH_BUFFER_SIZE + 8];
    for (int i = 0; i < BINDER_MAX; i++) {
        std::snprintf(section, sizeof section, "Project%02d", i);
        // An empty name in the first unused section stops LoadBinders there. Later sections keep
        // their old contents but are no longer reached. With all records in use no end mark is
        // needed.
        if (i >= Count) {
            ProfileSetString(profile, section, "Name", "");
            return;
        }
        const Binder& b = Binders[i];
        ProfileSetString(profile, section, "Name", b.Name ? b.Name : "");
        ProfileSetString(profile, section, "Dir", b.Dir ? b.Dir : "");
        ProfileSetString(profile, section, "Display", TrueFalseText(b.Display));
        ProfileSetString(profile, section, "Sort", FormatUnsigned(b.Sort));
        ProfileSetString(profile, section, "Type", FormatUnsigned(b.Type));
        ProfileSetString(profile, section, "PCount", FormatUnsigned(b.PCount));
        ProfileSetString(profile, section, "Count", FormatUnsigned(b.Count));
        // Counts the file keys left from the last save, up to the first empty one, so that the
        // surplus can be blanked below.
        int before = 0;
        for (; before < 1000; before++) {
            std::snprintf(key, sizeof key, "F%03d", before);
            ProfileGetString(profile, section, key, value, sizeof value);
            if (!value[0]) break;
        }
        int written = 0;
        if (b.Type != 1) {
            size_t dirLength = b.Dir ? std::strlen(b.Dir) : 0;
            for (int j = 0; j < b.Count; j++) {
                const char* path = b.Files[j];
                if (!path) continue;
                // Numbered by files written, not by j, so that a null slot leaves no hole in the
                // keys. The count of old keys above stops at the first hole.
                std::snprintf(key, sizeof key, "F%03d", written++);
                // The prefix need not end at a slash: Dir "/a/b" and path "/a/bc/x" give "*c/x",
                // and joining them on load restores the same path.
                if (dirLength && b.Dir[0] == '/' && std::strncmp(path, b.Dir, dirLength) == 0)
                    std::snprintf(value, sizeof value, "*%s", path + dirLength);
                else
                    std::snprintf(value, sizeof value, "%s", path);
                ProfileSetString(profile, section, key, value);
            }
        }
        // Blanks leftover keys: with five before and three written now, F003 and F004 are emptied.
        for (int j = written; j < before; j++) {
            std::snprintf(key, sizeof key, "F%03d", j);
            ProfileSetString(profile, section, key, "");
        }
    }
}

// Also clears the current binder and file, since both refer to the array being freed. May be
// called when nothing is loaded.
void FreeBinders()
{
    if (Binders)
        for (int i = 0; i < BINDER_MAX; i++) FreeBinderStrings(Binders[i]);
    std::free(Binders);
    Binders = nullptr;
    Count = 0;
    CurrentBinder = -1;
    CurrentFile = nullptr;
}

// Returns 1 if there was a string to copy and 0 if not. With a positive size, out is set to an
// empty text first, so a caller may use it even after a 0.
static int CopyOut(const char* s, char* out, int size)
{
    if (size <= 0) return 0;
    out[0] = 0;
    if (!s) return 0;
    StrCopyNDbcs(out, s, size);
    return 1;
}

int GetBinderDir(int i, char* out, int size) { return CopyOut(BinderAt(i) ? BinderAt(i)->Dir : nullptr, out, size); }
int GetBinderName(int i, char* out, int size) { return CopyOut(BinderAt(i) ? BinderAt(i)->Name : nullptr, out, size); }
int GetBinderFile(int i, int j, char* out, int size)
{
    const Binder* b = BinderAt(i);
    return CopyOut(b && j >= 0 && j < b->Count ? b->Files[j] : nullptr, out, size);
}

// ---------------------------------------------------------------------------
// Files of a binder

static const char* FileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : nullptr;
}

// Orders by file name, then by full path, so the same name in two directories has a fixed order.
// Null sorts after a path, which gathers the empty slots at the end.
int CompareBinderFiles(const char* a, const char* b, int byExtension)
{
    if (!a || !b) return !a && !b ? 0 : !a ? 1 : -1;
    const char* na = FileName(a);
    const char* nb = FileName(b);
    if (!na || !nb) return -1;
    // The extension goes first and files without one come last: "/a/z.c" precedes "/a/b.h" because
    // "c" sorts before "h". Equal extensions fall through to the name.
    if (byExtension) {
        const char* ea = std::strrchr(na, '.');
        const char* eb = std::strrchr(nb, '.');
        if (!ea != !eb) return !ea ? 1 : -1;
        if (ea && eb) {
            int c = std::strcmp(ea + 1, eb + 1);
            if (c) return c;
        }
    }
    int c = std::strcmp(na, nb);
    return c ? c : std::strcmp(a, b);
}

// Restores the rule the rest of the code counts on: the files fill slots 0 to Count - 1 and the
// other slots are null. Call it after emptying or filling slots directly.
void SortBinderFiles(int i)
{
    if (!BinderAt(i)) return;
    Binder& b = Binders[i];
    int n = 0;
    for (char* f : b.Files)
        if (f) n++;
    b.Count = uint16_t(n);
    // An insertion sort keeps equal paths in their order.
    for (int k = 1; k < BINDER_FILES; k++) {
        char* item = b.Files[k];
        int j = k - 1;
        while (j >= 0 && CompareBinderFiles(b.Files[j], item, b.Sort == 1) > 0) {
            b.Files[j + 1] = b.Files[j];
            j--;
        }
        b.Files[j + 1] = item;
    }
}

// Returns 1 also when the path is already there, and 0 when the binder is full or memory runs out.
// It takes the first free slot and does not sort; AddFilesToBinder does that afterwards.
int AddFileToBinder(int i, const char* path)
{
    if (!BinderAt(i) || !path) return 0;
    Binder& b = Binders[i];
    for (char* f : b.Files)
        if (f && std::strcmp(f, path) == 0) return 1;
    for (char*& f : b.Files)
        if (!f) {
            f = Copy(path);
            if (!f) return 0;
            b.Count++;
            return 1;
        }
    return 0;
}

// Adds one path, or with a null path goes through the document table. The result is 1 for an index
// of 0 or more, even if no file was added.
int AddFilesToBinder(int i, const char* path)
{
    if (i < 0) return 0;
    if (path) {
        AddFileToBinder(i, path);
    } else {
        for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
            const Document& doc = DocumentTable[size_t(slot)];
            if (!doc.Window || !doc.Pathname) continue;
            if (std::strcmp(doc.Pathname, UNTITLED_PATH) == 0) break;
            AddFileToBinder(i, doc.Pathname);
        }
    }
    SortBinderFiles(i);
    PostToolListRefresh(0);
    return 1;
}

// ---------------------------------------------------------------------------
// The binder list (type 5 of the resident list)

static bool IsOpenFile(const char* path) { return path && FindDocumentByName(path) >= 0; }

// Returns the first history binder, or -1. The dialog disables the history choice while another
// binder has it, which keeps it to one.
static int HistoryBinder()
{
    for (int i = 0; i < Count; i++)
        if (Binders[i].Type == 1) return i;
    return -1;
}

// Rebuilds the history binder in the order of the history, without sorting. Its old strings are
// freed, so pointers into its Files do not survive a refresh.
static void FillHistoryBinder()
{
    int h = HistoryBinder();
    if (h < 0) return;
    Binder& b = Binders[h];
    // Limits the history positions looked at, not the files taken: with 10 and two empty entries
    // among the first ten, eight files are shown.
    int limit = b.PCount > 0 ? b.PCount : 10;
    int taken = 0;
    for (int k = 0; k < FILE_HISTORY_COUNT && k < limit && taken < BINDER_FILES; k++) {
        FileHistoryEntry* e = FileHistoryAt(k);
        if (!e || !e->Path[0]) continue;
        char path[HISTORY_PATH_SIZE + 1];
        // The precision ends the read after HISTORY_PATH_SIZE bytes, even if Path has no
        // terminator within them.
        std::snprintf(path, sizeof path, "%.*s", HISTORY_PATH_SIZE, e->Path);
        std::free(b.Files[taken]);
        b.Files[taken++] = Copy(path);
    }
    // Empties the slots left from a longer history, so that Count matches the filled slots.
    for (int j = taken; j < BINDER_FILES; j++) {
        std::free(b.Files[j]);
        b.Files[j] = nullptr;
    }
    b.Count = uint16_t(taken);
}

void FormatBinderLine(const Binder& b, char* out, int size)
{
    int n = std::snprintf(out, size_t(size), "■%s(%d)", b.Name ? b.Name : "", int(b.Count));
    // The rule below is added two bytes at a time, so the length is made even first. A text of 15
    // bytes gets a blank and then three pairs, ending at 22.
    if (n % 2 && n + 1 < size) {
        out[n++] = ' ';
        out[n] = 0;
    }
    while (n < 22 && n + 2 < size) {
        std::memcpy(out + n, "―", 2);
        n += 2;
        out[n] = 0;
    }
}

static void FormatFileLine(const Binder& b, const char* path, char* out, int size)
{
    const char* mark = " ";
    if (IsOpenFile(path)) mark = " ▲";
    else if (b.Type == 1 && !IsRecentFileMissing(path)) mark = "*";
    const char* slash = std::strrchr(path, '/');
    const char* dirMark = "";
    // Marks a file whose directory is not the base directory itself. With base "/a/b", "/a/b/x.c"
    // stays plain, while "/a/b/c/x.c" gets the mark although it lies below the base.
    if (b.Dir && b.Dir[0] && slash) {
        char dir[PATH_BUFFER_SIZE + 1];
        std::snprintf(dir, sizeof dir, "%.*s", int(slash - path), path);
        char base[PATH_BUFFER_SIZE + 1];
        std::snprintf(base, sizeof base, "%s", b.Dir);
        StripTrailingSlash(base);
        if (std::strcmp(dir, base) != 0) dirMark = "･";
    }
    // The name is shown before the tab and the full path after it, at the tab stop that
    // BinderListRefresh sets.
    if (slash) std::snprintf(out, size_t(size), "%s%s%s\t%s", mark, slash + 1, dirMark, path);
    else std::snprintf(out, size_t(size), "%s%s%s", mark, path, dirMark);
}

// Rebuilds all lines and the Lines table together. Reason 1 matters only when there is a history
// binder; reasons other than 0, 1, 4 and 6 are ignored.
void BinderListRefresh(HWND list, int reason)
{
    if (!Binders) return;
    if (reason == 1 && HistoryBinder() < 0) return;
    if (reason != 0 && reason != 1 && reason != 4 && reason != 6) return;
    FillHistoryBinder();
    // Selection and scroll position are read before the reset, which loses both, and are put back
    // by line number, not by file.
    int kept = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    int top = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    int stops[2] = {0, 92};
    SendMessage(list, LB_SETTABSTOPS, 2, LPARAM(stops));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    LineCount = 0;
    char line[PATH_BUFFER_SIZE * 2 + 16];
    for (int i = 0; i < Count; i++) {
        const Binder& b = Binders[i];
        FormatBinderLine(b, line, sizeof line);
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
        // Has to follow each added string so that the table and the list keep the same numbering.
        // This needs a list box that does not sort its strings.
        Lines[LineCount++] = LineRef{int16_t(i), -1};
        if (!b.Display) continue;
        for (int j = 0; j < b.Count; j++) {
            if (!b.Files[j]) continue;
            FormatFileLine(b, b.Files[j], line, sizeof line);
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
            Lines[LineCount++] = LineRef{int16_t(i), int16_t(j)};
        }
    }
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    SendMessage(list, LB_SETTOPINDEX, WPARAM(top < 0 ? 0 : top), 0);
    // If the list became shorter, the last line is selected. An earlier -1 stays -1 and leaves
    // nothing selected, as does an empty list.
    SendMessage(list, LB_SETCURSEL, WPARAM(kept >= n ? n - 1 : kept), 0);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint by itself, so the whole list is invalidated.
    InvalidateRect(list, nullptr, TRUE);
}

static bool Held(int vk) { return GetKeyState(vk) < 0; }

// Code 1 only shows information and a preview, while code 2 acts on the line. Code 5 drops the
// current choice; other codes are ignored.
void BinderListNotify(HWND list, int, int code, bool menuClick)
{
    if (!Binders) return;
    int index = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (code == 5) {
        CurrentBinder = -1;
        CurrentFile = nullptr;
        RememberedSelection = index;
        SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
        SetAndShowStatusMessage("");
        return;
    }
    if (code != 1 && code != 2) return;
    // Cleared before the checks below, so that an early return leaves no earlier choice for the
    // menu commands to act on.
    CurrentBinder = -1;
    CurrentFile = nullptr;
    if (index < 0 || index >= LineCount) {
        UpdatePreviewWindow(nullptr);
        return;
    }
    LineRef ref = Lines[index];
    // The table may be older than the array: after a deletion it names the removed binder until
    // the list is refreshed.
    if (ref.Binder >= Count) return;
    Binder& b = Binders[ref.Binder];
    if (ref.File < 0) {
        CurrentBinder = ref.Binder;
        UpdatePreviewWindow(nullptr);
        if (code == 1) {
            char text[PATH_BUFFER_SIZE + 80];
            std::snprintf(text, sizeof text, "%s 基準ディレクトリ=%s", b.Name ? b.Name : "", b.Dir ? b.Dir : "");
            SetAndShowStatusMessage(text);
            return;
        }
        // With code 2, Alt edits the binder, Ctrl opens files from its base directory, and no key
        // opens or closes it in the list.
        if (Held(VK_MENU)) EditBinderDialog(ref.Binder);
        else if (Held(VK_CONTROL)) PostMessage(ResidentListWindow, WM_COMMAND, Held(VK_SHIFT) ? 2865 : 2859, 0);
        else {
            b.Display = !b.Display;
            SetAndShowStatusMessage("");
            PostToolListRefresh(0);
        }
        return;
    }
    CurrentBinder = ref.Binder;
    const char* path = b.Files[ref.File];
    if (!path) return;
    CurrentFile = path;
    char copy[PATH_BUFFER_SIZE * 2];
    // Works on a copy from here on, because a refresh of a history binder frees the string that
    // path points to.
    std::snprintf(copy, sizeof copy, "%s", path);
    char status[PATH_BUFFER_SIZE * 2 + 48], info[64];
    FormatFileInfo(copy, info);
    if (IsRecentFileMissing(copy)) std::snprintf(status, sizeof status, "%s %s", copy, info);
    else std::snprintf(status, sizeof status, "%s", copy);
    SetAndShowStatusMessage(status);
    if (code == 2 && BinderExecuteSwitch) {
        ShellOpenFile(copy, nullptr);
        return;
    }
    // Shift makes a simple selection open the file as well. A nonzero result from RunListHook
    // means that the file is not opened here.
    if (code == 2 || Held(VK_SHIFT)) {
        UpdatePreviewWindow(nullptr);
        if (!RunListHook(copy)) {
            OpenDocument(copy, OPEN_FILE, -1);
            if (FrameWindow) SetFocus(FrameWindow);
        }
        return;
    }
    if (menuClick) return;
    // No preview for a file that is already open or has an excluded extension; the null call
    // replaces the preview of the line chosen before.
    if (!IsOpenFile(copy) && !IsExcludedExtension(copy)) UpdatePreviewWindow(copy);
    else UpdatePreviewWindow(nullptr);
}

void SelectNeighbourBinder(HWND list, bool down)
{
    int index = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    for (int i = index + (down ? 1 : -1); i >= 0 && i < LineCount; i += down ? 1 : -1)
        if (Lines[i].File < 0) {
            SendMessage(list, LB_SETCURSEL, WPARAM(i), 0);
            // LB_SETCURSEL does not notify the parent, so the message is posted here with code 1,
            // as for a selection by the user.
            PostMessage(GetParent(list), WM_COMMAND, 0, MAKELPARAM(list, 1));
            return;
        }
}

// True means a binder line, with its number counted from 1 in second. False means a file line with
// its path in first, or no usable line, in which case both texts are empty.
bool BinderMacroArguments(HWND list, char* first, int firstSize, char* second, int secondSize)
{
    first[0] = second[0] = 0;
    int index = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (!Binders || index < 0 || index >= LineCount) return false;
    LineRef ref = Lines[index];
    if (ref.File < 0) {
        std::snprintf(second, size_t(secondSize), "%d", ref.Binder + 1);
        return true;
    }
    const char* path = ref.Binder < Count ? Binders[ref.Binder].Files[ref.File] : nullptr;
    std::snprintf(first, size_t(firstSize), "%s", path ? path : "");
    return false;
}

// ---------------------------------------------------------------------------
// The menu

void AppendBinderMenuItems(HMENU menu, const char* ctrl, const char* alt, const char* enter)
{
    char text[120];
    Document* active = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
    if (CurrentBinder < 0 && CurrentFile) {
        std::snprintf(text, sizeof text, "開く\t%s", enter);
        AppendMenu(menu, MF_STRING, 2869, text);
        AppendMenu(menu, MF_STRING | (IsOpenFile(CurrentFile) ? 0 : MF_GRAYED), 2879, "閉じる");
        AppendMenu(menu, MF_STRING, 2877, "実行（関連付け）");
        AppendMenu(menu, MF_STRING, 2861, "このファイルを除外");
        AppendMenu(menu, MF_STRING, 2833, "プレビュー\tSpace");
    } else if (const Binder* b = BinderAt(CurrentBinder); b && !CurrentFile) {
        std::snprintf(text, sizeof text, b->Display ? "バインダを閉じる\t%s" : "バインダを開く\t%s", enter);
        AppendMenu(menu, MF_STRING, 2857, text);
        AppendMenu(menu, MF_STRING, 2875, "全ファイルを開く");
        std::snprintf(text, sizeof text, "バインダ内容編集...\t%s %s", alt, enter);
        AppendMenu(menu, MF_STRING, 2855, text);
        // Files can't be added to a history binder, since its contents are replaced from the
        // history at each refresh.
        UINT addable = active && b->Type != 1 ? 0 : MF_GRAYED;
        AppendMenu(menu, MF_STRING | addable, 2851, "カレントファイルを追加");
        AppendMenu(menu, MF_STRING | addable, 2871, "ファイルを全部追加");
        std::snprintf(text, sizeof text, "基準ディレクトリで開く...\t%s %s", ctrl, enter);
        AppendMenu(menu, MF_STRING | (b->Dir && b->Dir[0] ? 0 : MF_GRAYED), 2859, text);
        AppendMenu(menu, MF_STRING, 2867, "削除");
        AppendMenu(menu, MF_STRING | (CurrentBinder == 0 ? MF_GRAYED : 0), 2863, "上へ移動");
    }
    // Added whatever is selected, so that a binder can be created from an empty list too.
    AppendMenu(menu, MF_STRING | (Count >= BINDER_MAX ? MF_GRAYED : 0), 2853, "新規バインダ作成...");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
}

// Asks the list box for its present selection instead of using CurrentBinder and CurrentFile.
// Returns 0 for a binder line, for no selection and for a binder that is gone.
static int SelectedFileLine(int* binder, int* file)
{
    HWND list = ToolListBox();
    int index = list ? int(SendMessage(list, LB_GETCURSEL, 0, 0)) : -1;
    if (index < 0 || index >= LineCount || Lines[index].File < 0) return 0;
    *binder = Lines[index].Binder;
    *file = Lines[index].File;
    return *binder < Count;
}

void BinderMenuCommand(unsigned id)
{
    if (!Binders) return;
    switch (id) {
    case 2851: {
        Document* doc = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
        // Only a document with a path of its own can be added; an untitled one has nothing to
        // store.
        if (doc && doc->BufferKind == BUFFER_KIND_DOCUMENT && doc->Pathname &&
            std::strcmp(doc->Pathname, UNTITLED_PATH) != 0)
            AddFilesToBinder(CurrentBinder, doc->Pathname);
        return;
    }
    case 2853: EditBinderDialog(-1); return;
    case 2855:
        if (CurrentBinder >= 0) EditBinderDialog(CurrentBinder);
        return;
    case 2859:
    case 2865:
        if (const Binder* b = BinderAt(CurrentBinder)) OpenFilesWithDialog(b->Dir && b->Dir[0] ? b->Dir : nullptr, nullptr, 0);
        return;
    case 2861: {
        int bi, fi;
        if (!SelectedFileLine(&bi, &fi)) return;
        UpdatePreviewWindow(nullptr);
        Binder& b = Binders[bi];
        // For a history binder the entry is deleted from the file history itself; removed only
        // from Files, it would come back with the next refresh.
        if (b.Type == 1) {
            FileHistoryDelete(fi, false);
            return;
        }
        std::free(b.Files[fi]);
        b.Files[fi] = nullptr;
        // CurrentFile may point to the string just freed.
        CurrentFile = nullptr;
        SortBinderFiles(bi);
        PostToolListRefresh(0);
        return;
    }
    case 2863:
        if (CurrentBinder > 0 && CurrentBinder < Count) {
            std::swap(Binders[CurrentBinder], Binders[CurrentBinder - 1]);
            int line = 0;
            // Finds the line the moved binder will have. Moving binder 2 up with binder 0 open and
            // holding four files gives 1 + 4 = 5. The refresh keeps the selected line number, so
            // it is set beforehand.
            for (int i = 0; i < CurrentBinder - 1; i++) line += 1 + (Binders[i].Display ? Binders[i].Count : 0);
            if (HWND list = ToolListBox()) SendMessage(list, LB_SETCURSEL, WPARAM(line), 0);
            CurrentBinder--;
            PostToolListRefresh(0);
        }
        return;
    case 2867: {
        const Binder* b = BinderAt(CurrentBinder);
        if (!b) return;
        if (MessageDialogPrintf("バインダの削除", MD_YES | MD_NO | MD_HELP, 435, "バインダ [%s] を削除します\nよろしいですか？",
                                b->Name ? b->Name : "") != IDYES)
            return;
        FreeBinderStrings(Binders[CurrentBinder]);
        for (int i = CurrentBinder; i + 1 < Count; i++) Binders[i] = Binders[i + 1];
        // The shift copied the pointers, so the last record's strings now belong to the one before
        // it. It is reset without freeing them.
        Binders[Count - 1] = Binder{};
        Count--;
        CurrentBinder = -1;
        PostToolListRefresh(0);
        return;
    }
    case 2871: AddFilesToBinder(CurrentBinder, nullptr); return;
    case 2875: {
        const Binder* b = BinderAt(CurrentBinder);
        if (!b) return;
        for (int j = 0; j < b->Count; j++) {
            const char* path = b->Files[j];
            if (!path || IsExcludedExtension(path) || IsOpenFile(path)) continue;
            // The first file that does not open ends the run, as does holding Ctrl and Shift after
            // a file has opened.
            if (OpenDocument(path, OPEN_FILE, -1) != OPENDOC_DONE) break;
            if (Held(VK_CONTROL) && Held(VK_SHIFT)) break;
        }
        return;
    }
    case 2879:
        if (CurrentFile) {
            int slot = FindDocumentByName(CurrentFile);
            if (slot >= 0 && DocumentTable[size_t(slot)].Window) PostMessage(DocumentTable[size_t(slot)].Window, WM_CLOSE, 0, 0);
        }
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// Dialog 191

static WNDPROC OldFileListProc = nullptr;

static void ShowFileCount(HWND dialog)
{
    SetDlgItemPrintf(dialog, IDC_BINDER_COUNT, "%d個", int(SendDlgItemMessage(dialog, IDC_BINDER_FILES, LB_GETCOUNT, 0, 0)));
}

// Adds the Delete key and dropped files to the dialog's file list. Only the list box changes, so
// Cancel discards these edits.
static LRESULT CALLBACK BinderFileListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_DELETE) {
        LRESULT i = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (i != LB_ERR) {
            SendMessage(list, LB_DELETESTRING, WPARAM(i), 0);
            LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
            // Selects the entry that moved into the gap, or the last one if the end was deleted.
            // An emptied list gives -1, no selection.
            SendMessage(list, LB_SETCURSEL, WPARAM(i < n ? i : n - 1), 0);
            ShowFileCount(GetParent(list));
        }
        return 0;
    }
    if (message == WM_DROPFILES) {
        HDROP drop = HDROP(wParam);
        // The index 0xFFFFFFFF asks DragQueryFile for the number of files instead of a name.
        UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        bool first = true;
        for (UINT k = 0; k < n; k++) {
            char path[PATH_BUFFER_SIZE];
            if (!DragQueryFile(drop, k, path, sizeof path)) continue;
            if (CanonicalizePath(path) != 0 || IsDirectory(path)) continue;
            if (SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(path)) != LB_ERR) continue;
            LRESULT at = SendMessage(list, LB_ADDSTRING, 0, LPARAM(path));
            if (first && at >= 0) SendMessage(list, LB_SETCURSEL, WPARAM(at), 0);
            first = false;
        }
        // Frees the drop handle, so it must come after the last DragQueryFile.
        DragFinish(drop);
        ShowFileCount(GetParent(list));
        return 0;
    }
    return CallWindowProc(OldFileListProc, list, message, wParam, lParam);
}

static void EnableByType(HWND dialog)
{
    bool history = IsDlgButtonChecked(dialog, IDC_BINDER_HISTORY) == BST_CHECKED;
    EnableDlgItem(dialog, IDC_BINDER_PCOUNT, history);
    EnableDlgItem(dialog, IDC_BINDER_SORT, !history);
    EnableDlgItem(dialog, IDC_BINDER_FILES, !history);
}

// Fills the controls from the edited binder, or with defaults for a new one. The radio buttons
// must be set before EnableByType, which reads them.
static void InitBinderDialog(HWND dialog)
{
    if (EditedBinder < 0) {
        char caption[80];
        GetWindowText(dialog, caption, sizeof caption);
        AppendPrintf(caption, sizeof caption, "(新規)");
        SetWindowText(dialog, caption);
    }
    SetProductCaption(dialog);
    HWND list = GetDlgItem(dialog, IDC_BINDER_FILES);
    OldFileListProc = WNDPROC(GetWindowLongPtr(list, GWL_WNDPROC));
    SetWindowLongPtr(list, GWL_WNDPROC, LONG_PTR(BinderFileListProc));
    DragAcceptFiles(list, TRUE);
    SendDlgItemMessage(dialog, IDC_BINDER_NAME, EM_LIMITTEXT, 32, 0);
    SendDlgItemMessage(dialog, IDC_BINDER_DIR, EM_LIMITTEXT, 256, 0);
    // Two digits keep the number at 99 or below, within the file slots of a binder.
    SendDlgItemMessage(dialog, IDC_BINDER_PCOUNT, EM_LIMITTEXT, 2, 0);
    ShowWindow(GetDlgItem(dialog, IDC_BINDER_EXPLORER), SW_HIDE);
    const Binder* b = BinderAt(EditedBinder);
    if (!b) {
        CheckRadioButton(dialog, IDC_BINDER_NORMAL, IDC_BINDER_HISTORY, IDC_BINDER_NORMAL);
        SetDlgItemText(dialog, IDC_BINDER_PCOUNT, "10");
    } else {
        CheckDlgButton(dialog, IDC_BINDER_SORT, b->Sort == 1);
        CheckRadioButton(dialog, IDC_BINDER_NORMAL, IDC_BINDER_HISTORY,
                         b->Type == 1 ? IDC_BINDER_HISTORY : IDC_BINDER_NORMAL);
        SetDlgItemText(dialog, IDC_BINDER_PCOUNT, FormatUnsigned(b->PCount));
        SetDlgItemText(dialog, IDC_BINDER_NAME, b->Name ? b->Name : "");
        SetDlgItemText(dialog, IDC_BINDER_DIR, b->Dir ? b->Dir : "");
        if (b->Type != 1) {
            for (int j = 0; j < b->Count; j++)
                if (b->Files[j]) SendMessage(list, LB_ADDSTRING, 0, LPARAM(b->Files[j]));
            // A binder that holds files can't be turned into a history binder, where OK would drop
            // them.
            if (b->Count > 0) EnableDlgItem(dialog, IDC_BINDER_HISTORY, 0);
        }
    }
    int history = HistoryBinder();
    if (history >= 0 && history != EditedBinder) EnableDlgItem(dialog, IDC_BINDER_HISTORY, 0);
    EnableByType(dialog);
    ShowFileCount(dialog);
}

// Checks all input before changing a binder. False leaves the array as it was and the dialog open,
// with the focus on a rejected name or directory.
static bool ApplyBinderDialog(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_BINDER_FILES);
    int files = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (files > BINDER_FILES) {
        MessageDialogPrintf("バインダの編集", MD_OK, 0, "登録するファイルが多すぎます。\n最大%d個までです", BINDER_FILES);
        return false;
    }
    char name[40] = "", dir[PATH_BUFFER_SIZE + 4] = "";
    GetDlgItemText(dialog, IDC_BINDER_NAME, name, sizeof name);
    GetDlgItemText(dialog, IDC_BINDER_DIR, dir, sizeof dir);
    // An empty name is refused like a duplicate, because LoadBinders would take it for the end of
    // the list and lose this binder and those after it.
    bool clash = !name[0];
    for (int i = 0; i < Count && !clash; i++)
        clash = i != EditedBinder && Binders[i].Name && std::strcmp(Binders[i].Name, name) == 0;
    if (clash) {
        MessageBeep(0);
        SetFocus(GetDlgItem(dialog, IDC_BINDER_NAME));
        return false;
    }
    if (dir[0] && (CanonicalizePath(dir) != 0 || !IsDirectory(dir))) {
        MessageBeep(0);
        SetFocus(GetDlgItem(dialog, IDC_BINDER_DIR));
        return false;
    }
    int i = EditedBinder;
    if (i < 0) {
        // Checked again because EditBinderDialog also treats an index past the end as a new
        // binder, without testing for room.
        if (Count >= BINDER_MAX) return false;
        i = Count++;
        Binders[i] = Binder{};
        Binders[i].Display = 1;
    }
    Binder& b = Binders[i];
    // FreeBinderStrings resets the whole record, and the dialog has no control for Display, so it
    // is carried over by hand.
    uint16_t display = b.Display;
    FreeBinderStrings(b);
    b.Display = display;
    b.Name = Copy(name);
    b.Dir = Copy(dir);
    b.Sort = IsDlgButtonChecked(dialog, IDC_BINDER_SORT) == BST_CHECKED ? 1 : 0;
    bool history = IsDlgButtonChecked(dialog, IDC_BINDER_HISTORY) == BST_CHECKED;
    b.Type = history ? 1 : 0;
    if (!history) {
        for (int j = 0; j < files && j < BINDER_FILES; j++) {
            // LB_GETTEXTLEN does not count the terminator, hence the extra byte below. Skipped
            // entries leave null slots, which the sort closes.
            int n = int(SendMessage(list, LB_GETTEXTLEN, WPARAM(j), 0));
            if (n <= 0) continue;
            char* path = static_cast<char*>(std::malloc(size_t(n) + 1));
            if (!path) continue;
            SendMessage(list, LB_GETTEXT, WPARAM(j), LPARAM(path));
            b.Files[j] = path;
        }
    }
    // Needs b.Sort and the files in place. It also sets Count, which the reset above had cleared.
    SortBinderFiles(i);
    char count[8] = "";
    GetDlgItemText(dialog, IDC_BINDER_PCOUNT, count, sizeof count);
    int pcount = std::atoi(count);
    // An empty field reads as 0 and becomes 10, the same default that FillHistoryBinder uses.
    b.PCount = uint16_t(pcount <= 0 ? 10 : pcount);
    PostToolListRefresh(0);
    return true;
}

static BOOL CALLBACK BinderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: InitBinderDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BINDER_NORMAL:
        case IDC_BINDER_HISTORY: EnableByType(dialog); return TRUE;
        case IDOK:
            if (ApplyBinderDialog(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// A negative index creates a binder, if there is room. The result is 1 once the dialog has run,
// even if it was cancelled.
int EditBinderDialog(int i)
{
    if (!Binders) return 0;
    if (i < 0 && Count >= BINDER_MAX) return 0;
    // Must be set before RunDialog, since the dialog reads it both when it opens and on OK.
    EditedBinder = i < Count ? i : -1;
    RunDialog(BinderDlgProc, IDD_BINDER, FrameWindow);
    EditedBinder = -1;
    return 1;
}
