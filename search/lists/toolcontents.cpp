// What the resident list shows: the open documents, the recently edited
// documents, the files of a directory and the other list (the last
// outline); the binders are in binders.  Each type handles the list box's
// notifications (1 selection change, 2 open, 5 focus lost) and the refresh
// reasons, and rebuilds only while the list is shown.  Also the context
// menu common to all types and the macro commands run from it.
#include "search/lists/toolcontents.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/jump.h"
#include "editing/services.h"
#include "macrohost/macrocmds.h"
#include "macrohost/services.h"
#include "search/lists/binders.h"
#include "search/lists/outline.h"
#include "search/lists/preview.h"
#include "search/lists/toollist.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/wincmds.h"
#include "textstore/filepreview.h"
#include "textstore/history.h"
#include "textstore/msgbox.h"
#include "textstore/opencmds.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// One list box shows one of five kinds of content, picked by CommonSettings.AlwaysWin, and
// ToolListNotify and ToolListRefresh pass each call to the handlers of that type. A rebuild fills
// the box and, for documents and history, an index map beside it, so a later notification turns
// the selected item into a window or history entry without parsing its text. The file list
// resolves item text against item 0 instead, and the outline list uses the resident line table.
// Selections saved when the focus is lost come back with refresh reason 8. The context menu and
// the macro commands work on the same selection.
[[maybe_unused]] static const char Version[] = "@(#)toolcontents.cpp version=1";

enum : int { NOTIFY_SELECT = 1, NOTIFY_OPEN = 2, NOTIFY_FOCUS_LOST = 5 };
// An id that OtherListNotify compares against: an open carrying it leaves the focus where it is
// instead of moving it to the frame window.
inline constexpr int OPEN_ID = -1;

namespace {

// Window of each list item, indexed by item number. It holds two entries per document slot because
// a document with a second window adds two items.
HWND WindowMap[2 * DOCUMENT_SLOTS];
int WindowCount = 0;
// History index of each list item. Empty history entries are not listed, so the numbers differ:
// with entries 0 and 2 in use, item 1 maps to 2.
int16_t HistoryMap[FILE_HISTORY_COUNT];
int HistoryCount = 0;
// Modified flags as last drawn, indexed by document slot and not by item; reason 3 compares
// against them.
uint8_t ModifiedSnapshot[DOCUMENT_SLOTS];
// Selections saved at focus loss for the recent and file lists, where the visible selection is
// then removed; -1 means none.
int RememberedRecent = -1, RememberedFile = -1;
// Postponed records a rebuild skipped because keys were waiting. Forced makes the next reason 1
// rebuild regardless of them. RebuildRecent clears both.
bool Postponed = false, Forced = false;
char DirectoryMask[266] = "";
// Once set, it stays set, and no further recent path is looked up on disk.
bool SlowDisk = false;
// True only while the context menu simulates a click, so that the click selects an item without
// previewing it.
bool MenuClick = false;

}  // namespace

// The flag stays set until the recent list is next rebuilt, whatever the reason for that rebuild.
void ForceRecentListRefresh() { Forced = true; }

static int Selection(HWND list) { return int(SendMessage(list, LB_GETCURSEL, 0, 0)); }
static int ItemCount(HWND list) { return int(SendMessage(list, LB_GETCOUNT, 0, 0)); }
static bool ListHasFocus(HWND list) { return GetFocus() == list; }
static bool Shift() { return GetKeyState(VK_SHIFT) < 0; }
static bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

static void ItemText(HWND list, int index, char* out, int size)
{
    out[0] = 0;
    // LB_GETTEXT takes no buffer size, so the length is asked first. Text that does not fit goes
    // through a heap copy and is then cut. An index of -1 or a failed query leaves out empty.
    int n = int(SendMessage(list, LB_GETTEXTLEN, WPARAM(index), 0));
    if (index < 0 || n < 0) return;
    if (n < size) {
        SendMessage(list, LB_GETTEXT, WPARAM(index), LPARAM(out));
        return;
    }
    char* whole = new char[size_t(n) + 1];
    SendMessage(list, LB_GETTEXT, WPARAM(index), LPARAM(whole));
    StrCopyNDbcs(out, whole, size - 1);
    delete[] whole;
}

static void BeginRebuild(HWND list)
{
    // Each BeginRebuild needs its EndRebuild, or the list box stays undrawn. The reset also drops
    // the selection and scroll position, so callers that want to keep them must read them first.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
}

static void EndRebuild(HWND list)
{
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Selects the kept item, else the one before it, else none.
static void SelectKept(HWND list, int kept)
{
    int n = ItemCount(list);
    // For example, kept 7 in a list of 5 items selects item 4. In an empty list kept 0 becomes -1,
    // which LB_SETCURSEL takes as no selection.
    if (kept >= n) kept = n - 1;
    SendMessage(list, LB_SETCURSEL, WPARAM(kept), 0);
}

// Runs of blanks collapsed, tabs turned into blanks, cut to size.
static void CollapseBlanks(char* text, int size)
{
    char* out = text;
    bool blank = false;
    // Works in place, since the write position never passes the read position. "a", two tabs, a
    // blank and "b" become "a b"; a leading run is reduced to one blank, not removed.
    for (const char* p = text; *p && out - text < size - 1; p++) {
        char c = *p == '\t' ? ' ' : *p;
        if (c == ' ' && blank) continue;
        blank = c == ' ';
        *out++ = c;
    }
    *out = 0;
}

// ---------------------------------------------------------------------------
// Open documents (type 1)

static void RebuildOpenDocuments(HWND list)
{
    UpdatePreviewWindow(nullptr);
    BeginRebuild(list);
    WindowCount = 0;
    HWND next = FindNextDocumentWindow(1, nullptr);
    int active = -1;
    char item[PATH_BUFFER_SIZE + 16];
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++) {
        Document* doc = &DocumentTable[size_t(slot)];
        // Free slots and hidden buffers get no item, which is why item numbers and slot numbers
        // drift apart.
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN) continue;
        // The active window, the window that FindNextDocumentWindow returned and the rest get
        // different marks; the last is a full-width blank so that the names stay aligned.
        const char* mark = doc->Window == ActiveDocumentWindow ? "◎" : doc->Window == next ? "○" : "　";
        std::snprintf(item, sizeof item, "%s%s %s%s", mark, doc->Modified ? "変" : "－",
                      doc->Filename ? doc->Filename : "", doc->IsSecondView ? "*" : "");
        ModifiedSnapshot[slot] = doc->Modified;
        LRESULT r = SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
        // The window is entered in the map only after its item was added, so the map and the box
        // stay in step even when the list box runs out of space.
        if (r == LB_ERR || r == LB_ERRSPACE) break;
        if (doc->Window == ActiveDocumentWindow) active = WindowCount;
        WindowMap[WindowCount++] = doc->Window;
        // A second window gets its own item, without the mark and the modified sign, so that it
        // can be activated separately.
        if (doc->SecondWindow) {
            std::snprintf(item, sizeof item, "%s%s", doc->Filename ? doc->Filename : "",
                          doc->SecondView && doc->SecondView->IsSecondView ? "*" : "");
            r = SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
            if (r == LB_ERR || r == LB_ERRSPACE) break;
            if (doc->SecondWindow == ActiveDocumentWindow) active = WindowCount;
            WindowMap[WindowCount++] = doc->SecondWindow;
        }
    }
    // active is still -1 when the active window is not among the items, and then nothing is
    // selected.
    SendMessage(list, LB_SETCURSEL, WPARAM(active), 0);
    EndRebuild(list);
}

static void OpenDocumentsRefresh(HWND list, int reason)
{
    if (reason == 0 || reason == 4 || reason == 5 || reason == 6) {
        RebuildOpenDocuments(list);
        return;
    }
    if (reason != 3) return;
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++) {
        const Document& doc = DocumentTable[size_t(slot)];
        // One changed flag is enough: the rebuild redraws the whole list and renews the snapshot,
        // so the next reason 3 finds no difference.
        if (doc.Window && doc.Window != BUFFER_WINDOW_HIDDEN && doc.Modified != ModifiedSnapshot[slot]) {
            RebuildOpenDocuments(list);
            return;
        }
    }
}

static void OpenDocumentsNotify(HWND list, int, int code)
{
    if (code != NOTIFY_SELECT) return;
    int i = Selection(list);
    // The map dates from the last rebuild, so a window may have been closed since; IsWindow
    // filters out such handles.
    if (i < 0 || i >= WindowCount || !IsWindow(WindowMap[i])) return;
    HWND window = WindowMap[i];
    if (IsIconic(window)) OpenIcon(window);
    if (MdiClientWindow) SendMessage(MdiClientWindow, WM_MDIACTIVATE, WPARAM(window), 0);
    // The focus goes to the document and straight back, so the keyboard stays with the list and
    // the user can step on to the next item.
    SetFocus(window);
    SetFocus(list);
}

// ---------------------------------------------------------------------------
// Recently edited documents (type 2)

static bool IsOpen(const char* path)
{
    return path && path[0] && FindDocumentByName(path) >= 0;
}

int IsRecentFileMissing(const char* path)
{
    // Only local absolute paths are looked at; network paths never, and
    // none once one look took more than three seconds.
    if ((CommonSettings.VJMODE & 0x40) || !CommonSettings.AlwaysWinPrint) return 1;
    // The result is 0 only when a lookup was made and found no file. It is 1 when the file exists
    // and also when the path was not looked at, so callers treat !IsRecentFileMissing(path) as
    // "known to be gone".
    if (!path || path[0] != '/' || std::strstr(path, "\\\\") || std::strstr(path, "//")) return 1;
    if (SlowDisk) return 1;
    DWORD start = GetTickCount();
    OFSTRUCT of{};
    // OF_EXIST opens the file and closes it again, so there is no handle to release.
    HFILE f = OpenFile(path, &of, OF_EXIST);
    // The slow lookup still returns its own result; only later calls are cut short. The unsigned
    // subtraction stays right when the tick counter wraps.
    if (GetTickCount() - start > 3000) SlowDisk = true;
    return f == HFILE_ERROR ? 0 : 1;
}

static void RebuildRecent(HWND list, int reason)
{
    Postponed = Forced = false;
    // Scroll position and selection are read before BeginRebuild empties the box. With reason 8
    // the box has already lost its selection, so the one saved at focus loss is used.
    int top = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    int kept = reason == 8 ? RememberedRecent : Selection(list);
    BeginRebuild(list);
    HistoryCount = 0;
    // Without a scratch buffer the items are still listed, as plain paths with no name column or
    // signs.
    char* buffer = TakeScratchBuffer();
    for (int k = 0; k < FILE_HISTORY_COUNT; k++) {
        FileHistoryEntry* e = FileHistoryAt(k);
        if (!e || !e->Path[0]) continue;
        char path[HISTORY_PATH_SIZE + 1];
        // The fixed-size field is copied whole and terminated here, so a path that fills it
        // completely still ends properly.
        std::memcpy(path, e->Path, HISTORY_PATH_SIZE);
        path[HISTORY_PATH_SIZE] = 0;
        const char* item = path;
        if (buffer) {
            const char* slash = std::strrchr(path, '/');
            const char* name = slash ? slash + 1 : "";
            char directory[HISTORY_PATH_SIZE + 1];
            std::snprintf(directory, sizeof directory, "%.*s", slash ? int(slash - path) : 0, path);
            char start[512];
            std::snprintf(start, sizeof start, "%s", StartDirectory);
            StripTrailingSlash(start);
            // The small dot follows the name when the file lies outside the start directory. The
            // trailing slash was stripped from that directory so that both sides compare in the
            // same form.
            const char* marker = std::strcmp(directory, start) != 0 ? "･" : "";
            // Open documents are tested first, so the disk is not asked about them. Of the others,
            // only files known to be gone get the star.
            const char* form = IsOpen(path) ? "◆%s%s\t" : !IsRecentFileMissing(path) ? "*%s%s\t" : "%s%s\t";
            int n = std::snprintf(buffer, 300, form, name, marker);
            // snprintf returns the length the text wanted, which for a very long name can exceed
            // the 300 allowed. From 200 on, the path column is left out.
            if (n < 200) std::snprintf(buffer + n, size_t(4096 - n), "%s", path);
            item = buffer;
        }
        LRESULT r = SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
        if (r == LB_ERR || r == LB_ERRSPACE) break;
        HistoryMap[HistoryCount++] = int16_t(k);
    }
    if (buffer) ReleaseScratchBuffer(buffer);
    SendMessage(list, LB_SETTOPINDEX, WPARAM(top < 0 ? 0 : top), 0);
    SelectKept(list, kept);
    EndRebuild(list);
}

static bool KeyboardQueued()
{
    MSG msg;
    // PM_NOREMOVE only looks: the key stays queued and is handled as usual.
    return PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != 0;
}

static void RecentRefresh(HWND list, int reason)
{
    switch (reason) {
    case 0:
        // Forgets the saved selection, so a later reason 8 does not bring back an item number from
        // the earlier content.
        RememberedRecent = -1;
        UpdatePreviewWindow(nullptr);
        RebuildRecent(list, reason);
        return;
    case 8:
        UpdatePreviewWindow(nullptr);
        RebuildRecent(list, reason);
        return;
    case 1:
        // Rebuilding can involve disk lookups, so it gives way to waiting keys. The next reason 3
        // makes up for it through Postponed.
        if (KeyboardQueued() && !Forced) {
            Postponed = true;
            return;
        }
        RebuildRecent(list, reason);
        return;
    case 3:
        if (Postponed) RebuildRecent(list, reason);
        return;
    default: return;
    }
}

static const char* RecentPath(HWND list, int index)
{
    if (index < 0 || index >= HistoryCount) return nullptr;
    // The result points into the history store and not at a copy, so it should not be kept across
    // calls that may change the history.
    FileHistoryEntry* e = FileHistoryAt(HistoryMap[index]);
    return e && e->Path[0] ? e->Path : nullptr;
}

static void RecentNotify(HWND list, int, int code)
{
    if (code == NOTIFY_FOCUS_LOST) {
        // The selection must be saved before the next line clears it.
        RememberedRecent = Selection(list);
        SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
        SetAndShowStatusMessage("");
        return;
    }
    const char* path = RecentPath(list, Selection(list));
    if (!path) return;
    char copy[HISTORY_PATH_SIZE + 1];
    std::snprintf(copy, sizeof copy, "%.*s", HISTORY_PATH_SIZE, path);
    if (code == NOTIFY_SELECT) {
        SetAndShowStatusMessage(copy);
        // A document that is already open gets no preview, and a preview left from another item is
        // taken down.
        if (!IsOpen(copy)) {
            UpdatePreviewWindow(copy);
            // Returns the focus to the list after the preview update, so the arrow keys keep
            // moving through the items.
            SetFocus(list);
        } else {
            UpdatePreviewWindow(nullptr);
        }
    } else if (code == NOTIFY_OPEN) {
        UpdatePreviewWindow(nullptr);
        OpenDocument(copy, OPEN_FILE, -1);
        if (FrameWindow) SetFocus(FrameWindow);
    }
}

void RecentListDeleteKey(HWND list)
{
    // Ctrl+Shift removes all entries whose files are known to be gone, after a question; without
    // them only the selected entry is removed. Paths that were not looked at count as present and
    // are kept.
    if (Ctrl() && Shift()) {
        uint8_t flags[FILE_HISTORY_COUNT] = {};
        uint16_t indexes[FILE_HISTORY_COUNT] = {};
        int marked = 0;
        for (int k = 0; k < FILE_HISTORY_COUNT; k++) {
            indexes[k] = uint16_t(k);
            FileHistoryEntry* e = FileHistoryAt(k);
            if (e && e->Path[0] && !IsRecentFileMissing(e->Path)) {
                flags[k] = 1;
                marked++;
            }
        }
        if (marked &&
            MessageDialogPrintf("項目の削除", MD_YES | MD_NO | MD_HELP, 434,
                                "存在しない項目(%d個)を一覧から削除します\nファイルを削除するわけではありません\nよろしいですか？",
                                marked) == IDYES)
            FileHistoryDeleteMarked(flags, indexes);
        return;
    }
    int i = Selection(list);
    if (i < 0 || i >= HistoryCount) return;
    // Set before the deletion, so that a reason 1 refresh following it is not postponed by a
    // repeating Delete key.
    Forced = true;
    // Posted rather than sent, so the select notification is handled after this call has returned.
    if (FileHistoryDelete(HistoryMap[i], true)) PostMessage(GetParent(list), WM_COMMAND, 0, MAKELPARAM(list, NOTIFY_SELECT));
    SetFocus(list);
}

// ---------------------------------------------------------------------------
// File list (type 3)

char* SetToolListFileDir(const char* path)
{
    // A null path changes nothing and only reads the mask. The result points to the static buffer
    // itself, so its text changes with later moves.
    if (path) {
        std::snprintf(DirectoryMask, sizeof DirectoryMask, "%s", path);
        CanonicalizePath(DirectoryMask);
        PostToolListRefresh(0);
    }
    return DirectoryMask;
}

// The directory part of the mask, with a trailing '/'.
static void MaskDirectory(char* out, int size)
{
    std::snprintf(out, size_t(size), "%s", DirectoryMask);
    char* slash = std::strrchr(out, '/');
    if (slash) slash[1] = 0;
    else out[0] = 0;
}

// The path an item stands for; directory is set for a directory (or
// drive), whose path then ends in "/*.*".  Empty when it cannot be made.
static void ResolveFileItem(HWND list, int index, char* out, int size, bool* directory)
{
    *directory = false;
    out[0] = 0;
    if (index < 0) return;
    char item[300], first[300];
    ItemText(list, index, item, sizeof item);
    // Only the text before the tab is the name; the columns after it must not get into the path.
    if (char* tab = std::strchr(item, '\t')) *tab = 0;
    ItemText(list, 0, first, sizeof first);
    if (char* tab = std::strchr(first, '\t')) *tab = 0;
    StripTrailingSlash(first);
    if (index == 0) {
        std::snprintf(out, size_t(size), "%s/*.*", first);
        *directory = true;
    } else if (item[0] == '/') {
        std::snprintf(out, size_t(size), "%s/%s/*.*", first, item + 1);
        *directory = true;
    } else if (item[0] && item[1] == ':') {
        std::snprintf(out, size_t(size), "%c:./*.*", item[0]);
        *directory = true;
    } else {
        std::snprintf(out, size_t(size), "%s/%s", first, item);
    }
    // When this fails, directory may remain set although out is empty, so test out first.
    if (CanonicalizePath(out) != 0) out[0] = 0;
}

static void FileListRebuild(HWND list, int reason)
{
    UpdatePreviewWindow(nullptr);
    int top = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    BeginRebuild(list);
    // First use without a directory: the bare pattern is completed to a full path from the current
    // directory.
    if (!DirectoryMask[0]) {
        ResetCurrentDir();
        std::snprintf(DirectoryMask, sizeof DirectoryMask, "*.*");
        CanonicalizePath(DirectoryMask);
    }
    FillFileList(list, DirectoryMask);
    EndRebuild(list);
    if (reason == 8) {
        // Scrolling comes before selecting, because LB_SETCURSEL scrolls by itself when the item
        // would be out of view.
        SendMessage(list, LB_SETTOPINDEX, WPARAM(top < 0 ? 0 : top), 0);
        SelectKept(list, RememberedFile);
        // LB_SETCURSEL sends no selection notification of its own, so one is posted to bring
        // status line and preview back.
        PostMessage(GetParent(list), WM_COMMAND, 0, MAKELPARAM(list, NOTIFY_SELECT));
    }
}

static void OpenFileItem(const char* path)
{
    UpdatePreviewWindow(nullptr);
    // A nonzero result from the hook means that it took over the file, and the normal open is
    // skipped.
    if (!RunListHook(path)) OpenDocument(path, OPEN_FILE, -1);
}

static void EnterDirectory(HWND list, const char* path)
{
    // path must include its pattern, as ResolveFileItem delivers it, because it becomes the new
    // mask unchanged.
    std::snprintf(DirectoryMask, sizeof DirectoryMask, "%s", path);
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    SendMessage(list, LB_SETCURSEL, 0, 0);
    PostToolListRefresh(0);
}

// A directory's path without its "/*.*".
static void DirectoryOf(const char* mask, char* out, int size)
{
    std::snprintf(out, size_t(size), "%s", mask);
    char* slash = std::strrchr(out, '/');
    if (slash && slash != out) *slash = 0;
    else if (slash) slash[1] = 0;
}

static void FileListNotify(HWND list, int, int code)
{
    int index = Selection(list);
    if (code == NOTIFY_FOCUS_LOST) {
        RememberedFile = index;
        SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
        SetAndShowStatusMessage("");
        return;
    }
    char path[300];
    bool directory = false;
    // With Shift held, a mere selection passes this block and is treated like an open, though for
    // files only.
    if (code == NOTIFY_SELECT && !Shift()) {
        if (MenuClick) {
            UpdatePreviewWindow(nullptr);
            return;
        }
        char item[300];
        ItemText(list, index, item, sizeof item);
        // An item without a tab has no detail columns; it gets neither a preview nor a status
        // text.
        if (!std::strchr(item, '\t')) {
            UpdatePreviewWindow(nullptr);
            return;
        }
        ResolveFileItem(list, index, path, sizeof path, &directory);
        if (index != 0 && !directory && path[0]) UpdatePreviewWindow(path);
        else UpdatePreviewWindow(nullptr);
        CollapseBlanks(item, sizeof item);
        SetAndShowStatusMessage(item);
        return;
    }
    if (code != NOTIFY_OPEN && code != NOTIFY_SELECT) return;
    ResolveFileItem(list, index, path, sizeof path, &directory);
    if (!path[0]) return;
    if (directory) {
        // Shift with a selection must not change directories, or moving through the list would
        // replace its content.
        if (code != NOTIFY_OPEN) return;
        char dir[300];
        DirectoryOf(path, dir, sizeof dir);
        // Ctrl and Shift together must be tested before Ctrl alone, which would otherwise catch
        // both cases.
        if (Ctrl() && Shift()) ShellOpenFile(dir, nullptr);
        else if (Ctrl()) OpenFilesWithDialog(dir, nullptr, 0);
        else EnterDirectory(list, path);
        return;
    }
    OpenFileItem(path);
}

void FileListParentDirectory()
{
    char parent[300];
    MaskDirectory(parent, sizeof parent);
    if (!parent[0]) return;
    AppendPrintf(parent, sizeof parent, "../*.*");
    if (CanonicalizePath(parent) != 0) return;
    std::snprintf(DirectoryMask, sizeof DirectoryMask, "%s", parent);
    PostToolListRefresh(0);
}

void FileListMenuCommand(HWND list, unsigned id)
{
    char path[300];
    bool directory = false;
    ResolveFileItem(list, Selection(list), path, sizeof path, &directory);
    if (!path[0]) return;
    char dir[300];
    DirectoryOf(path, dir, sizeof dir);
    switch (id) {
    case 2885: OpenFileItem(path); break;
    case 2895: ShellOpenFile(path, nullptr); break;
    // Only a directory item passes its own path to the dialog; for a file the directory argument
    // is null.
    case 2889: OpenFilesWithDialog(directory ? dir : nullptr, nullptr, 0); break;
    case 2891:
        if (directory) EnterDirectory(list, path);
        break;
    case 2887: ShellOpenFile(dir, nullptr); break;
    default: break;
    }
}

static void FileListRefresh(HWND list, int reason)
{
    if (reason == 0 || reason == 8) FileListRebuild(list, reason);
}

// ---------------------------------------------------------------------------
// Other list (type 4)

static Document* ActiveDocument() { return ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr; }

static bool FirstItemNamesActive(HWND list)
{
    Document* doc = ActiveDocument();
    if (!doc || !doc->Pathname) return false;
    char first[PATH_BUFFER_SIZE + 2];
    ItemText(list, 0, first, sizeof first);
    // Item 0 of an outline is the path of its document. The line table is meaningful only for that
    // document, so the other functions use this comparison before moving a selection or a cursor.
    return std::strcmp(first, doc->Pathname) == 0;
}

int SyncOtherListSelection(HWND list, const int32_t* table, int pageSwitch)
{
    if (!FirstItemNamesActive(list)) return 0;
    if (!table) return 1;
    Document* doc = ActiveDocument();
    // The table counts from 1 and rows from 0, hence the + 1. A wrapped row is converted to its
    // line first, unless page switching or LineScr makes the row number usable as it is.
    uint32_t cursor = uint32_t((pageSwitch || doc->LineScr ? doc->CursorRow : RowToLine(doc, doc->CursorRow)) + 1);
    int best = 0;
    uint32_t bestNumber = 0;
    for (int i = 1; i <= table[0]; i++) {
        uint32_t n = uint32_t(table[i]);
        if (n <= cursor && n >= bestNumber) {
            bestNumber = n;
            best = i;
        }
    }
    // The selection is set only when it differs, which spares the list box needless redrawing.
    if (Selection(list) != best) SendMessage(list, LB_SETCURSEL, WPARAM(best), 0);
    return 1;
}

static void OtherListJump(HWND list, int index)
{
    const int32_t* table = ResidentLineTable();
    Document* doc = ActiveDocument();
    if (!table || !doc || index < 1 || index > table[0]) return;
    int32_t target = table[index] - 1;
    // The reverse of the conversion in SyncOtherListSelection; both must use the same conditions,
    // or a jump and the following selection would disagree.
    if (!doc->LineScr && !ResidentPageSwitch()) target = LineToRow(doc, target);
    // The outline may be older than the text, so an entry beyond the present end is ignored.
    if (target < 0 || target >= doc->RowCount) return;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    // The document is fetched again after the input call, and the old position is pushed before
    // the cursor moves so that the user can go back.
    doc = CurrentDocument ? CurrentDocument : doc;
    PushJumpHistory(doc, doc->CursorRow);
    doc->TopRow = target;
    doc->CursorRow = target;
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    InvalidateDocument(doc);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
}

static void OtherListNotify(HWND list, int id, int code)
{
    int index = Selection(list);
    if (code == NOTIFY_FOCUS_LOST) {
        // An outline with entries keeps its selection when the focus leaves, since it marks the
        // place in the text; only a list with nothing beyond item 0 is cleared.
        if (ItemCount(list) <= 1) SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
        SetAndShowStatusMessage("");
        return;
    }
    if (code != NOTIFY_SELECT && code != NOTIFY_OPEN) return;
    char first[PATH_BUFFER_SIZE + 2];
    ItemText(list, 0, first, sizeof first);
    if (code == NOTIFY_OPEN && index == 0) {
        if (first[0]) OpenDocument(first, OPEN_FILE, -1);
        return;
    }
    // Entries of another document's outline do nothing. With no active document the code goes on,
    // but OtherListJump returns and only the status text is shown.
    if (ActiveDocument() && !FirstItemNamesActive(list)) return;
    if (code == NOTIFY_SELECT && index == 0) return;
    // Selecting with Shift held jumps like an open, but leaves the focus in the list.
    bool open = code == NOTIFY_OPEN || Shift();
    if (code == NOTIFY_OPEN && id != OPEN_ID && FrameWindow) SetFocus(FrameWindow);
    if (open) OtherListJump(list, index);
    char text[130];
    ItemText(list, index, text, sizeof text);
    CollapseBlanks(text, 128);
    SetAndShowStatusMessage(text);
}

static void OtherListRefresh(HWND list, int reason)
{
    const int32_t* table = ResidentLineTable();
    bool active = ActiveDocument() != nullptr;
    switch (reason) {
    case 0:
        UpdatePreviewWindow(nullptr);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        // The empty item 0 keeps the list in its usual shape and matches no document path, so
        // syncing stays off until an outline is filled in.
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(""));
        return;
    case 3:
        // While the list has the focus its selection belongs to the user, so it does not follow
        // the cursor.
        if (active && table && (CommonSettings.AlwaysWinAutoMove || CommonSettings.AlwaysWinAutoNew) &&
            !ListHasFocus(list))
            SyncOtherListSelection(list, table, ResidentPageSwitch());
        return;
    case 7:
        if (active && table && CommonSettings.AlwaysWinAutoNew && !ListHasFocus(list) && FirstItemNamesActive(list)) {
            Document* doc = ActiveDocument();
            if (IsToolListDocument(doc) && !IsOutlineCacheValid(doc, -2)) RefreshToolListOutline(doc);
            // The line table is fetched anew because the refresh above may have replaced the one
            // read at the start.
            SyncOtherListSelection(list, ResidentLineTable(), ResidentPageSwitch());
        }
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// Dispatch by type

void ToolListNotify(HWND list, int id, int code)
{
    if (!list) return;
    switch (CommonSettings.AlwaysWin) {
    case 1: OpenDocumentsNotify(list, id, code); break;
    case 2: RecentNotify(list, id, code); break;
    case 3: FileListNotify(list, id, code); break;
    case 4: OtherListNotify(list, id, code); break;
    case 5: BinderListNotify(list, id, code, MenuClick); break;
    default: break;
    }
}

void ToolListRefresh(HWND list, int reason)
{
    // Nothing is remembered for a hidden list, so it needs a new refresh once it is shown.
    if (!list || !CommonSettings.AlwaysWinPrint) return;
    switch (CommonSettings.AlwaysWin) {
    case 1: OpenDocumentsRefresh(list, reason); break;
    case 2: RecentRefresh(list, reason); break;
    case 3: FileListRefresh(list, reason); break;
    case 4: OtherListRefresh(list, reason); break;
    case 5: BinderListRefresh(list, reason); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Macro commands of the menu

void RunToolListMacroCommand(HWND list, unsigned id)
{
    // Without a list or a selection the index is -1. The branches then leave the arguments empty,
    // and the command still runs.
    int index = list ? Selection(list) : -1;
    char first[300] = "", second[300] = "";
    bool two = false;
    switch (CommonSettings.AlwaysWin) {
    case 1:
        if (index >= 0 && index < WindowCount) {
            Document* doc = DocumentFromWindow(WindowMap[index]);
            if (doc && doc->Pathname) std::snprintf(first, sizeof first, "%s", doc->Pathname);
        }
        break;
    case 2:
        if (const char* path = RecentPath(list, index)) std::snprintf(first, sizeof first, "%.*s", HISTORY_PATH_SIZE, path);
        break;
    case 3: {
        bool directory = false;
        ResolveFileItem(list, index, first, sizeof first, &directory);
        // A directory is passed as the second argument with the first left empty, so the macro can
        // tell it from a file.
        if (directory) {
            DirectoryOf(first, second, sizeof second);
            first[0] = 0;
            two = true;
        }
        break;
    }
    case 4:
        ItemText(list, index, first, sizeof first);
        if (char* tab = std::strchr(first, '\t')) *tab = 0;
        break;
    case 5: two = BinderMacroArguments(list, first, sizeof first, second, sizeof second); break;
    default: break;
    }
    RunMacroCommandWithArguments(id, first, two ? second : nullptr);
}

// ---------------------------------------------------------------------------
// The context menu

static void AddItem(HMENU menu, unsigned id, const char* text, bool checked = false, bool grayed = false)
{
    AppendMenu(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (grayed ? MF_GRAYED : 0), id, text);
}

void ToolListContextMenu(WPARAM keyFlags, LPARAM point)
{
    HWND list = ToolListBox();
    if (!list || !ResidentListWindow) return;
    int type = CommonSettings.AlwaysWin;
    // The casts to 16-bit signed keep negative coordinates, which occur left of or above the
    // origin.
    POINT p{int16_t(LOWORD(point)), int16_t(HIWORD(point))};
    // keyFlags of -1 means there was no click: the present selection is used and the point is
    // taken as relative to the resident window. Otherwise the item under the pointer is selected
    // first, so that the menu applies to it.
    if (keyFlags != WPARAM(-1) && (type == 3 || type == 5)) {
        // SendMessage returns only after the click was processed, so the resulting notification
        // arrives while the flag is set.
        MenuClick = true;
        SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessage(list, WM_LBUTTONUP, 0, point);
        MenuClick = false;
    }
    if (keyFlags != WPARAM(-1)) {
        // The point is in the list box's client coordinates.
        ClientToScreen(list, &p);
        ScreenToClient(ResidentListWindow, &p);
    }
    char ctrl[30], alt[30], shift[30], enter[30];
    GetKeyName(VK_CONTROL, ctrl, sizeof ctrl);
    GetKeyName(VK_MENU, alt, sizeof alt);
    GetKeyName(VK_SHIFT, shift, sizeof shift);
    GetKeyName(VK_RETURN, enter, sizeof enter);
    HMENU menu = CreatePopupMenu();
    char text[120];
    if (type == 3) {
        int index = Selection(list);
        if (index >= 0) {
            char item[300];
            ItemText(list, index, item, sizeof item);
            // Must follow the same item forms as ResolveFileItem, or the menu would offer file
            // commands for a directory or drive.
            bool file = index != 0 && item[0] != '/' && !(item[0] && item[1] == ':');
            if (file) {
                std::snprintf(text, sizeof text, "開く\t%s", enter);
                AddItem(menu, 2885, text);
                AddItem(menu, 2895, "実行（関連付け）");
                AddItem(menu, 2833, "プレビュー\tSpace");
            } else {
                // Item 0 is the directory already shown, so it has no move command, and Enter is
                // named for the open dialog instead.
                if (index != 0) {
                    std::snprintf(text, sizeof text, "移動\t%s", enter);
                    AddItem(menu, 2891, text);
                    std::snprintf(text, sizeof text, "開く...\t%s %s", ctrl, enter);
                } else {
                    std::snprintf(text, sizeof text, "開く...\t%s", enter);
                }
                AddItem(menu, 2889, text);
            }
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        }
    } else if (type == 5) {
        AppendBinderMenuItems(menu, ctrl, alt, enter);
    }
    // The separator is added only when macro items were, so that no two separators meet.
    if (type >= 1 && type <= 5 && AppendMacroMenuItems(menu, type + 10, 0) > 0) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AddItem(menu, 2803, "編集中の文書一覧", type == 1);
    AddItem(menu, 2805, "最近編集した文書一覧", type == 2);
    AddItem(menu, 2809, "ファイル一覧", type == 3);
    AddItem(menu, 2807, "その他の一覧", type == 4);
    // The two options stay visible for the other types, but can be changed only where they apply.
    AddItem(menu, 2819, "　強調位置連動", CommonSettings.AlwaysWinAutoMove, type != 4);
    AddItem(menu, 2821, "　自動更新", CommonSettings.AlwaysWinAutoNew, type != 4);
    AddItem(menu, 2825, "バインダ一覧", type == 5);
    AddItem(menu, 2831, "自動プレビュー", CommonSettings.AutoPreView);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    HMENU sides = CreatePopupMenu();
    int side = CommonSettings.AlwaysWinPos;
    AddItem(sides, 2811, "上", side == 102);
    AddItem(sides, 2813, "下", side == 104);
    AddItem(sides, 2815, "左", side == 101);
    AddItem(sides, 2817, "右", side == 103);
    AppendMenu(sides, MF_SEPARATOR, 0, nullptr);
    AddItem(sides, 2801, "常駐リストを消す");
    AppendMenu(menu, MF_POPUP, UINT(uintptr_t(sides)), "位置");
    AddItem(menu, 2955, "共通設定(常駐リスト)...");
    AddItem(menu, 2823, "ヘルプ");
    ClientToScreen(ResidentListWindow, &p);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, p.x, p.y, 0, ResidentListWindow, nullptr);
    // Destroying the menu also destroys the attached submenu of positions, so that one needs no
    // call of its own.
    DestroyMenu(menu);
}
