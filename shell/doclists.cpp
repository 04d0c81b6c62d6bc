// Document lists: the documents being edited (dialog 203, with the details
// dialog 221) and the recently edited ones (dialog 204), and the file
// history as the [LastEdit] section of VJW.INI.  Paths are written in
// double quotes so that names with blanks come back; a path holding a
// double quote cannot be read back and is not written.  List lines are
// bounded and cut on a character boundary.
#include "shell/doclists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "editing/commands.h"
#include "shell/messages.h"
#include "shell/wincmds.h"
#include "textstore/backup.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/filecmds.h"
#include "textstore/filepath.h"
#include "textstore/filepreview.h"
#include "textstore/history.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Runs two modal list dialogs and converts the file history to and from profile text. FileList and
// FileLastList each allocate a zeroed block, run their dialog on it, act on the row number it
// returns, and free the block. The dialog procedures fill the block through BuildOpenList or
// BuildRecentList and refresh its list state from the control before they handle a command. Rows
// are not table indexes, so arrays in the blocks map a row back to its window, document slot or
// history entry. SaveFileHistory and LoadFileHistory must agree on the order and number base of
// the fields they write and read.
[[maybe_unused]] static const char Version[] = "@(#)doclists.cpp version=2";

// Nonzero lists the recent files by name, zero in history order. The check box in the dialog sets
// it, and it outlives the dialog.
uint16_t HistorySortByName;

namespace {

constexpr int OPEN_LINES = 46;
constexpr int RECENT_LINES = FILE_HISTORY_COUNT;
constexpr int LINE_SIZE = 128;

// Lines, Windows and Slots share one row number. Items points into Lines and List.Items points at
// Items, so the block must stay where it is while the dialog runs.
struct OpenListBlock {
    char* Items[OPEN_LINES];
    char Lines[OPEN_LINES][LINE_SIZE];
    HWND Windows[OPEN_LINES];
    uint16_t Slots[OPEN_LINES];
    ListBoxState List;
};
// Marks and Indexes run by row. Indexes gives the history index behind a row, which differs from
// the row number once the list is sorted or empty entries are skipped.
struct RecentListBlock {
    char* Items[RECENT_LINES];
    char Lines[RECENT_LINES][LINE_SIZE];
    uint8_t Marks[RECENT_LINES + 1];
    int16_t Indexes[RECENT_LINES];
    ListBoxState List;
};

// These blocks exist only between the allocation and the free in FileList and FileLastList; the
// dialog procedures use them without a null check.
OpenListBlock* OpenList;
RecentListBlock* RecentList;
// Carries the chosen slot into DocumentDetailsDlgProc, so it must be set before that dialog is
// run.
uint16_t DetailSlot;
DialogRect OpenListRect, RecentListRect;

// A name cut to n bytes without splitting a character.
void CutName(char* out, const char* name, int copy, int keep)
{
    // Both callers keep 12 bytes, the width of the %-12s column, so a long name cannot push the
    // later columns to the right.
    StrCopyNDbcs(out, name, copy);
    StrTruncateDbcs(out, uint16_t(keep));
}

// Formats into a list line, cut on a character boundary.
void SetLine(char* line, const char* text)
{
    StrCopyNDbcs(line, text, LINE_SIZE - 1);
}

// Makes one row for each visible window, so a document with two windows appears twice. Even values
// of i stand for a slot's first window and odd ones for its second: i = 7 is the second window of
// slot 3. Returns the number of rows.
int BuildOpenList(HWND dialog)
{
    OpenListBlock* b = OpenList;
    int16_t slotNext = -1;
    HWND next = FindNextDocumentWindow(1, &slotNext);
    int k = 0, current = 0;
    for (int i = 0; i < OPEN_LINES; i++) {
        const int slot = i / 2;
        Document* doc = &DocumentTable[slot];
        HWND window = i % 2 == 0 ? doc->Window : doc->SecondWindow;
        // Skipped windows leave no gap, because k advances only for rows that are written. That is
        // why Slots and Windows have to record where a row came from.
        if (!window || window == BUFFER_WINDOW_HIDDEN) continue;
        int second = i % 2 == 0 ? doc->IsSecondView : (doc->SecondView ? doc->SecondView->IsSecondView : 0);
        b->Slots[k] = uint16_t(slot);
        b->Windows[k] = window;
        if (window == ActiveDocumentWindow) current = k;
        char name[24];
        // Slots from MAX_DOCUMENTS up are listed without a file name, though their path is still
        // printed at the end of the line.
        CutName(name, slot < MAX_DOCUMENTS ? doc->Filename : "", 19, 12);
        char text[PATH_SIZE + 80];
        std::snprintf(text, sizeof text, "%2d%c%-12s %s %s %s %9lu %s", k + 1, second ? '*' : ':', name,
                      window == ActiveDocumentWindow ? "◎" : window == next ? "○" : "－", doc->Modified ? "変" : "－",
                      doc->ReadOnly ? "禁" : "可", (unsigned long)DocumentByteSize(doc), doc->Pathname);
        SetLine(b->Lines[k], text);
        k++;
    }
    b->List = ListBoxState{};
    b->List.MaxMarked = -1;
    b->List.Count = int16_t(k);
    b->List.Items = b->Items;
    b->List.Columns = 1;
    b->List.Rows = -1;
    b->List.Current = int16_t(current);
    // The prefix "%2d%c" takes three bytes for row numbers up to 99, so the file name starts at
    // offset 3.
    b->List.MatchColumn = 3;
    b->List.Margin = 3;
    b->List.ColumnWidth = 127;
    b->List.TypedEnd = 3;
    SetListBoxState(GetDlgItem(dialog, IDC_FILELIST_LIST), &b->List);
    return k;
}

// Fills two text fields from the document in DetailSlot when it opens and changes nothing in the
// document. Both buttons end it with -1; LastDialogCloseId tells them apart.
BOOL CALLBACK DocumentDetailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_DETAILS_PATH);
        SetItemFixedFont(dialog, IDC_DETAILS_TEXT);
        Document* doc = &DocumentTable[DetailSlot];
        SetDlgItemText(dialog, IDC_DETAILS_PATH, doc->Pathname);
        char text[1200] = "";
        char size[24], rest[24], original[24];
        // Each figure gets a buffer of its own before the next FormatThousands call, so the three
        // do not depend on how that function stores its result.
        std::snprintf(size, sizeof size, "%s", FormatThousands(DocumentByteSize(doc)));
        std::snprintf(rest, sizeof rest, "%s", FormatThousands(doc->FileSize - doc->ReadPosition));
        std::snprintf(original, sizeof original, "%s", FormatThousands(doc->FileSize));
        AppendPrintf(text, sizeof text, "現在のサイズ     %10s バイト", size);
        if (doc->FullyLoaded) AppendPrintf(text, sizeof text, "\n");
        else AppendPrintf(text, sizeof text, "     (残り %s)\n", rest);
        AppendPrintf(text, sizeof text, "オリジナルサイズ %10s バイト\n", original);
        AppendPrintf(text, sizeof text, "編集可能状態 ... %s\n", doc->ReadOnly ? "編集禁止" : "編集可能");
        // The change count is signed, and its magnitude is what is shown.
        AppendPrintf(text, sizeof text, "変更状態 ....... %s     変更回数 ..... %u\n", doc->Modified ? "変更" : "変更なし",
                     unsigned(std::abs(int(doc->ChangeCount))));
        AppendPrintf(text, sizeof text, "漢字コード ..... %s\n",
                     doc->KanjiCode == 2 ? "EUC" : doc->KanjiCode == 3 ? "JIS" : "シフトJIS");
        AppendPrintf(text, sizeof text, "%s", "更新日付 ....... ");
        if (doc->NewFile) {
            AppendPrintf(text, sizeof text, "%s", "新規文書\n");
        } else {
            // The high word holds a DOS date and the low word a DOS time, with seconds in steps of
            // two. A time of 0x6B2F is hour 13, minute 25 and 15 * 2 = 30 seconds. Years count
            // from 1980, so a year field of 20 prints as 0 for 2000.
            const unsigned date = unsigned(doc->FileTime >> 16), time = unsigned(doc->FileTime & 0xFFFF);
            AppendPrintf(text, sizeof text, "%2u/%2u/%2u %02d:%02d:%02d\n", (((date >> 9) & 0x7F) + 80) % 100,
                         (date >> 5) & 0x0F, date & 0x1F, int(time >> 11), int((time >> 5) & 0x3F), int((time & 0x1F) * 2));
        }
        char summary[256] = "";
        SaveConversionSummary(doc, summary);
        AppendPrintf(text, sizeof text, "変換保存 ....... %s", summary[0] ? summary : "変換しない");
        SetDlgItemText(dialog, IDC_DETAILS_TEXT, text);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            LastDialogCloseId = int(LOWORD(wParam));
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Ends with a row number to activate that window, the row plus 1000 to close it, or -1 for
// neither. FileList decodes the result.
BOOL CALLBACK FileListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sizing gets the first look at each message; a nonzero answer means the message is finished
    // here.
    if (LRESULT r = HandleDialogSizing(dialog, message, wParam, lParam, IDC_FILELIST_LIST, &OpenListRect)) return BOOL(r);
    HWND list = GetDlgItem(dialog, IDC_FILELIST_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        if (!list) return TRUE;
        // The line pointers must be in place before BuildOpenList hands the list state to the
        // control.
        for (int i = 0; i < OPEN_LINES; i++) OpenList->Items[i] = OpenList->Lines[i];
        SetItemFixedFont(dialog, IDC_FILELIST_LIST);
        SetItemFixedFont(dialog, IDC_FILELIST_HEADING);
        BuildOpenList(dialog);
        SetDlgItemText(dialog, IDC_FILELIST_HEADING, "   ファイル名      Ch Ed    サイズ  パス名");
        int lowest = 0;
        // With no free document slot, nothing more could be opened, so the open button is
        // disabled.
        if (CountFreeDocumentSlots(&lowest) == 0) EnableDlgItem(dialog, IDC_FILELIST_OPEN, 0);
        SetFocus(list);
        // FALSE tells the dialog manager to leave the focus where the line above put it.
        return FALSE;
    }
    case WM_QUERY_CANCEL: SetWindowLong(dialog, DWL_USER, 1); return TRUE;
    case WM_COMMAND: {
        const int id = int(LOWORD(wParam));
        // The control holds the live selection, so the block's copy is refreshed before Current is
        // read.
        GetListBoxState(list, &OpenList->List);
        switch (id) {
        case IDOK:
            LastDialogCloseId = id;
            EndDialog(dialog, OpenList->List.Current);
            return TRUE;
        case IDCANCEL:
            LastDialogCloseId = id;
            EndDialog(dialog, -1);
            return TRUE;
        case IDC_FILELIST_CLOSE:
            LastDialogCloseId = id;
            // Row 3 returns 1003 here and 3 from IDOK. The offset works because there are far
            // fewer than 1000 rows.
            EndDialog(dialog, OpenList->List.Current + 1000);
            return TRUE;
        case IDC_FILELIST_OPEN:
            LastDialogCloseId = id;
            EndDialog(dialog, -1);
            // Posting lets this dialog finish first; the frame gets the command from its queue
            // afterwards.
            PostMessage(FrameWindow, WM_COMMAND, 1001, 0);
            return TRUE;
        case IDC_FILELIST_DETAILS: {
            const int current = OpenList->List.Current;
            if (current < 0 || current >= OpenList->List.Count) return TRUE;
            DetailSlot = OpenList->Slots[current];
            if (!DocumentTable[DetailSlot].Window) return TRUE;
            RunDialog(DocumentDetailsDlgProc, IDD_DOCUMENT_DETAILS, dialog);
            SetFocus(list);
            return TRUE;
        }
        }
        return FALSE;
    }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// The recent list

int BuildRecentList(HWND dialog)
{
    // Goes through the history in the chosen order, skips empty entries, and writes a line and an
    // index for each one kept. It resets the whole list state, so a caller that wants to keep the
    // selection or scroll position must save them first. The caller also passes the new state to
    // the control.
    RecentListBlock* b = RecentList;
    int16_t order[FILE_HISTORY_COUNT];
    for (int i = 0; i < FILE_HISTORY_COUNT; i++) order[i] = int16_t(i);
    if (HistorySortByName) {
        // Just the index array is sorted; the history itself keeps its order.
        std::stable_sort(order, order + FILE_HISTORY_COUNT, [](int16_t a, int16_t c) {
            return CompareHistoryNames(FileHistoryAt(a)->Path, FileHistoryAt(c)->Path) < 0;
        });
    }
    int lowest = 0;
    b->List = ListBoxState{};
    // Limits the marks to the number of free document slots, since each marked file is to be
    // opened.
    b->List.MaxMarked = int16_t(CountFreeDocumentSlots(&lowest));
    b->List.Marks = b->Marks;
    b->List.Items = b->Items;
    b->List.Columns = 1;
    b->List.Rows = -1;
    b->List.MatchColumn = 3;
    b->List.Margin = 3;
    b->List.ColumnWidth = 128;
    b->List.TypedEnd = 3;
    DosDate today{};
    DosTime now{};
    GetDateTime(&today, &now);
    int k = 0, firstClosed = -1;
    for (int16_t index : order) {
        const FileHistoryEntry* e = FileHistoryAt(index);
        if (!e || !e->Path[0]) continue;
        b->Indexes[k] = index;
        bool open = false;
        // A file counts as open only if its path matches a document's path byte for byte,
        // including case.
        for (int s = 0; s < MAX_DOCUMENTS + 3 && !open; s++)
            open = DocumentTable[s].Window && std::strcmp(DocumentTable[s].Pathname, e->Path) == 0;
        if (!open && firstClosed < 0) firstClosed = k;
        const char* slash = StrRChrDbcs(e->Path, '/');
        char name[32];
        CutName(name, slash ? slash + 1 : "", 24, 12);
        char date[24] = "";
        // An open file shows a label instead of a date, and a zero time shows nothing. A date word
        // of 0x5865 is 5 March 2024: during 2024 it prints as " 3/ 5" with the time, in other
        // years as "24/ 3/ 5".
        const unsigned d = e->FileTime >> 16, t = e->FileTime & 0xFFFF;
        if (open) std::strcpy(date, "編集中");
        else if (e->FileTime == 0) date[0] = 0;
        else if (((d >> 9) & 0x7F) + 1980 == unsigned(today.year))
            std::snprintf(date, sizeof date, "%2d/%2d %02d:%02d", int((d >> 5) & 0x0F), int(d & 0x1F), int(t >> 11),
                          int((t >> 5) & 0x3F));
        else
            std::snprintf(date, sizeof date, "%2d/%2d/%2d", int((((d >> 9) & 0x7F) + 80) % 100), int((d >> 5) & 0x0F),
                          int(d & 0x1F));
        char text[HISTORY_PATH_SIZE + 64];
        // The number shown is the history position, not the row, so it stays with its file when
        // the list is sorted by name.
        std::snprintf(text, sizeof text, "%2d:%-12s%11s %s", index + 1, name, date, e->Path);
        SetLine(b->Lines[k], text);
        k++;
    }
    b->List.Count = int16_t(k);
    // In history order the selection starts at the first file that is not yet open. If row 0 is
    // being edited and row 1 is not, it starts at 1; if all are open, at 0.
    b->List.Current = int16_t(HistorySortByName ? 0 : firstClosed < 0 ? 0 : firstClosed);
    (void)dialog;
    return k;
}

// Marks belong to rows, so after a rebuild they would point at different files unless cleared.
void ClearMarks() { std::memset(RecentList->Marks, 0, sizeof RecentList->Marks); }

// Rebuilds the list after a deletion and keeps the selection and scroll position within it. With
// row 4 of 5 deleted, count becomes 4 and the selection moves to row 3.
void AfterDelete(HWND dialog, HWND list)
{
    // Read before the rebuild, which sets both back to their starting values.
    const int16_t current = RecentList->List.Current, top = RecentList->List.Top;
    BuildRecentList(dialog);
    const int count = RecentList->List.Count;
    RecentList->List.Current = count ? std::min<int16_t>(current, int16_t(count - 1)) : 0;
    RecentList->List.Top = count ? std::min<int16_t>(top, int16_t(count - 1)) : 0;
    SetListBoxState(list, &RecentList->List);
    // Nothing is left to choose, so the dialog closes as if cancelled; 2 is the value of IDCANCEL.
    if (count == 0) {
        LastDialogCloseId = 2;
        EndDialog(dialog, -1);
    } else {
        ClearMarks();
        InvalidateRect(list, nullptr, TRUE);
    }
    LabelCancelAsClose(dialog);
}

// Returns the selected row, or -1 when there is nothing to open. Marks are not part of the result:
// they stay in RecentList, where FileLastList reads them after the dialog has ended.
BOOL CALLBACK FileLastListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT r = HandleDialogSizing(dialog, message, wParam, lParam, IDC_RECENT_LIST, &RecentListRect)) return BOOL(r);
    HWND list = GetDlgItem(dialog, IDC_RECENT_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        if (!list) return TRUE;
        for (int i = 0; i < RECENT_LINES; i++) RecentList->Items[i] = RecentList->Lines[i];
        BuildRecentList(dialog);
        SetItemFixedFont(dialog, IDC_RECENT_LIST);
        SetListBoxState(list, &RecentList->List);
        CheckDlgButton(dialog, IDC_RECENT_SORT, HistorySortByName != 0);
        int lowest = 0;
        if (CountFreeDocumentSlots(&lowest) == 0) EnableDlgItem(dialog, IDC_RECENT_OPEN, 0);
        SetFocus(list);
        return FALSE;
    }
    case WM_QUERY_CANCEL: SetWindowLong(dialog, DWL_USER, 1); return TRUE;
    case WM_COMMAND: {
        SetWindowLong(dialog, DWL_USER, 1);
        const int id = int(LOWORD(wParam));
        GetListBoxState(list, &RecentList->List);
        const int current = RecentList->List.Current;
        // An empty list or a selection outside it must not reach Indexes, so preview and delete
        // depend on this test.
        const bool valid = current >= 0 && current < RecentList->List.Count;
        switch (id) {
        case IDOK:
            LastDialogCloseId = id;
            EndDialog(dialog, current);
            return TRUE;
        case IDCANCEL:
            LastDialogCloseId = id;
            EndDialog(dialog, -1);
            return TRUE;
        case IDC_RECENT_OPEN:
            LastDialogCloseId = id;
            EndDialog(dialog, -1);
            PostMessage(FrameWindow, WM_COMMAND, 1001, 0);
            return TRUE;
        case IDC_RECENT_PREVIEW:
            if (valid) ShowFilePreview(dialog, FileHistoryAt(RecentList->Indexes[current])->Path);
            SetFocus(list);
            return TRUE;
        case IDC_RECENT_SORT:
            // The flag must change before the rebuild that reads it.
            HistorySortByName = IsDlgButtonChecked(dialog, IDC_RECENT_SORT) ? 1 : 0;
            BuildRecentList(dialog);
            ClearMarks();
            SetListBoxState(list, &RecentList->List);
            InvalidateRect(list, nullptr, TRUE);
            SetFocus(list);
            return TRUE;
        case IDC_RECENT_LIST: {
            if (HIWORD(lParam) != 3) return FALSE;
            const unsigned key = LOWORD(lParam);
            if ((key == VK_INSERT || key == 2) && valid) {
                // Stored as the result of the message for the control that sent the key; the TRUE
                // returned below only says that the dialog handled it.
                SetWindowLong(dialog, DWL_MSGRESULT, 1);
                char path[HISTORY_PATH_SIZE];
                std::strcpy(path, FileHistoryAt(RecentList->Indexes[current])->Path);
                ShowFilePreview(dialog, path);
                SetFocus(list);
            } else if (key == VK_DELETE && valid) {
                SetWindowLong(dialog, DWL_MSGRESULT, 1);
                int marked = 0;
                for (int i = 0; i < RecentList->List.Count; i++) marked += RecentList->Marks[i] ? 1 : 0;
                // Without marks, Delete removes the selected row. With marks it removes the marked
                // rows after a confirmation, whether or not the selected row is among them.
                if (marked == 0) {
                    if (!FileHistoryDelete(RecentList->Indexes[current], true)) return TRUE;
                } else {
                    if (MessageDialogPrintf("項目の削除", 0x6C, 433,
                                            "選択されている項目(%d個)を一覧から削除します\nファイルを削除するわけではありません\nよろしいですか？",
                                            marked) != IDYES)
                        return TRUE;
                    // Both arrays run by row, flags[i] saying whether the history entry indexes[i]
                    // is to go. They have room for all rows, since the list has at most
                    // FILE_HISTORY_COUNT.
                    uint8_t flags[FILE_HISTORY_COUNT] = {};
                    uint16_t indexes[FILE_HISTORY_COUNT] = {};
                    for (int i = 0; i < RecentList->List.Count; i++) {
                        flags[i] = RecentList->Marks[i];
                        indexes[i] = uint16_t(RecentList->Indexes[i]);
                    }
                    if (!FileHistoryDeleteMarked(flags, indexes)) return TRUE;
                }
                AfterDelete(dialog, list);
            }
            return TRUE;
        }
        }
        return FALSE;
    }
    }
    return FALSE;
}

// The first token of a [LastEdit] value: a quoted path, else up to a blank.
const char* TakePath(const char* value, char* path, size_t size)
{
    while (*value == ' ' || *value == '\t') value++;
    // Copies the path and returns where the text after it starts. From "/my docs/a.txt" in quotes
    // followed by 1 2, the path is /my docs/a.txt and the rest begins at the blank before 1. Null
    // means an empty path or a missing closing quote.
    const char* start = value;
    const char* end;
    if (std::strchr(value, '"')) {
        const char* open = std::strchr(value, '"');
        start = open + 1;
        end = std::strchr(start, '"');
        if (!end) return nullptr;
    } else {
        end = value;
        while (*end && *end != ' ' && *end != '\t') end++;
    }
    if (end == start) return nullptr;
    const size_t n = size_t(end - start);
    // The pointer value -1 marks a path that does not fit. It is not an address, so the caller
    // must test for it before using the result.
    if (n >= size) return reinterpret_cast<const char*>(-1);
    std::memcpy(path, start, n);
    path[n] = 0;
    // An unquoted value contains no double quote at all, so this steps over a closing quote only
    // in the quoted form.
    return *end == '"' ? end + 1 : end;
}

// Looks for the path's extension as a whole word in the ExcHist list, ignoring case. Blanks around
// both sides prevent partial matches: with "bak tmp" in the list, a.BAK is excluded because " BAK
// " is found, while a.ba is not.
bool ExcludedByExtension(const char* path)
{
    // This mode bit turns the exclusion off altogether.
    if (CommonSettings.VJMODE2 & 0x0800) return false;
    const char* slash = StrRChrDbcs(path, '/');
    // Searching from the last slash keeps a dot in a directory name from passing for an extension.
    const char* dot = StrRChrDbcs(slash ? slash : path, '.');
    if (!dot || !dot[1]) return false;
    char list[64];
    std::snprintf(list, sizeof list, " %s ", CommonSettings.ExcHist);
    StrUprDbcs(list);
    char probe[PATH_SIZE + 4];
    std::snprintf(probe, sizeof probe, " %s ", dot + 1);
    StrUprDbcs(probe);
    return std::strstr(list, probe) != nullptr;
}

}  // namespace

// Orders by file name first and by full path between equal names, so /b/a.txt comes before
// /a/b.txt, and /a/x.txt before /b/x.txt. Empty paths go last. The result is 0 only for two empty
// or two identical paths, which gives the sort a consistent order.
int CompareHistoryNames(const char* a, const char* b)
{
    if (!a[0] || !b[0]) return a[0] ? -1 : b[0] ? 1 : 0;
    // The names from the last '/' on; a path without one is all name.
    const char* ta = StrRChrDbcs(a, '/');
    const char* tb = StrRChrDbcs(b, '/');
    int c = std::strcmp(ta ? ta : a, tb ? tb : b);
    return c ? c : std::strcmp(a, b);
}

// Shows the list and activates the chosen window. After a close request it shows the list again,
// rebuilt from the windows that remain, until the user picks or cancels or no document window is
// left.
void FileList(Document*)
{
    if (CountDocumentWindows() == 0) return;
    OpenList = static_cast<OpenListBlock*>(std::calloc(1, sizeof(OpenListBlock)));
    if (!OpenList) {
        LOG_ERROR0();
        return;
    }
    for (;;) {
        int result = RunDialog(FileListDlgProc, IDD_FILE_LIST, FrameWindow);
        if (result < 0) break;
        const bool close = result >= 1000;
        if (close) result -= 1000;
        if (result >= OPEN_LINES) break;
        HWND window = OpenList->Windows[result];
        // A row with no recorded window holds null from calloc and also ends the loop here.
        if (!IsWindow(window)) break;
        if (IsIconic(window)) SendMessage(MdiClientWindow, WM_MDIRESTORE, WPARAM(window), 0);
        else SendMessage(MdiClientWindow, WM_MDIACTIVATE, WPARAM(window), 0);
        if (!close) break;
        // Sent rather than posted, so the window has handled the request before the remaining
        // windows are counted.
        SendMessage(window, WM_CLOSE, 0, 0);
        if (CountDocumentWindows() == 0) break;
    }
    std::free(OpenList);
    OpenList = nullptr;
}

// Puts the current document into the history first, unless its BufferKind is 1 or 2, so the list
// includes it. It then opens the marked files in row order, or the selected one if none is marked.
void FileLastList(Document*)
{
    FileHistoryEntry* first = FileHistoryAt(0);
    if (!first || !first->Path[0]) return;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
    if (Document* doc = CurrentDocument; doc && doc->BufferKind != 1 && doc->BufferKind != 2) FileHistoryAdd(doc, true);
    RecentList = static_cast<RecentListBlock*>(std::calloc(1, sizeof(RecentListBlock)));
    if (!RecentList) {
        LOG_ERROR0();
        return;
    }
    int result = RunDialog(FileLastListDlgProc, IDD_RECENT_LIST, FrameWindow);
    if (result >= 0 && result < RecentList->List.Count) {
        UpdateAllWindows();
        bool any = false;
        for (int i = 0; i < RECENT_LINES; i++) any = any || RecentList->Marks[i];
        // Marking the selected row lets one loop serve both cases.
        if (!any) RecentList->Marks[result] = 1;
        // Every path is taken before anything opens: opening reorders the
        // history.
        char* copies[RECENT_LINES] = {};
        for (int k = 0; k < RecentList->List.Count; k++) {
            if (!RecentList->Marks[k]) continue;
            const char* path = FileHistoryAt(RecentList->Indexes[k])->Path;
            // If the allocation fails, the pointer stays null and the loop below passes over that
            // file.
            copies[k] = static_cast<char*>(std::malloc(std::strlen(path) + 1));
            if (copies[k]) std::strcpy(copies[k], path);
        }
        for (char*& copy : copies) {
            if (!copy) continue;
            OpenDocument(copy, OPEN_FILE_LIST, -1);
            std::free(copy);
            copy = nullptr;
        }
        ViewUpkeepPending = 0;
    }
    std::free(RecentList);
    RecentList = nullptr;
}

// Writes LastFile1, LastMark1 and so on for every history position. Positions without a usable
// entry get empty values, which replace whatever an earlier save left under those keys.
void SaveFileHistory(Profile* profile)
{
    char key[16];
    char value[PROFILE_LINE_SIZE];
    for (int i = 0; i < FILE_HISTORY_COUNT; i++) {
        const FileHistoryEntry* e = FileHistoryAt(i);
        value[0] = 0;
        char marks[PROFILE_LINE_SIZE] = "";
        // A path with a double quote could not be read back: its entry is
        // left out.
        if (e && e->Path[0] && !std::strchr(e->Path, '"')) {
            std::snprintf(value, sizeof value, "\"%s\" %d %d %d %d %d %ld %ld %ld", e->Path, e->WindowRect[0],
                          e->WindowRect[1], e->WindowRect[2], e->WindowRect[3], e->CursorByte, long(e->TopLine),
                          long(e->CursorLine), long(e->LastChangedLine));
            // The jump lines follow the eight numbers above, and the file time comes last, in
            // hexadecimal. LoadFileHistory finds these fields by position alone, so a change of
            // order or count must be made in both places.
            for (int k = 0; k < JUMP_HISTORY_SIZE; k++) AppendPrintf(value, sizeof value, " %ld", long(e->JumpHistory[k]));
            AppendPrintf(value, sizeof value, " %lx", (unsigned long)e->FileTime);
            for (int k = 0; k < HISTORY_MARK_COUNT; k++)
                AppendPrintf(marks, sizeof marks, "%lu ", (unsigned long)uint32_t(e->Marks[k] + 1));
        }
        std::snprintf(key, sizeof key, "LastFile%d", i + 1);
        ProfileSetString(profile, "LastEdit", key, value);
        std::snprintf(key, sizeof key, "LastMark%d", i + 1);
        ProfileSetString(profile, "LastEdit", key, marks);
    }
}

// Reads the keys by i and fills the entries by n, which moves on only when an entry is kept. If
// LastFile2 is empty or excluded, LastFile3 lands in the second entry, still with the marks from
// LastMark3.
void LoadFileHistory(Profile* profile)
{
    int n = 0;
    char key[16], value[PROFILE_LINE_SIZE];
    for (int i = 0; i < FILE_HISTORY_COUNT && n < FILE_HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "LastFile%d", i + 1);
        if (!ProfileGetString(profile, i == 0 ? "LastEdit" : "", key, value, sizeof value)) value[0] = 0;
        FileHistoryEntry* e = FileHistoryAt(n);
        if (!e) return;
        std::memset(e, 0, sizeof *e);
        // Unset marks are -1, not the 0 left by memset, so marks missing from the profile stay
        // unset.
        for (int k = 0; k < HISTORY_MARK_COUNT; k++) e->Marks[k] = -1;
        if (!value[0]) continue;
        char path[HISTORY_PATH_SIZE];
        const char* rest = TakePath(value, path, sizeof path);
        // A path too long for the entry is dropped whole, never cut.
        if (rest == reinterpret_cast<const char*>(-1)) continue;
        if (rest) {
            if (ExcludedByExtension(path)) continue;
            std::strcpy(e->Path, path);
            // A nonzero result means the path could not be made canonical. Its text is cleared,
            // and the entry is used again for the next key.
            if (CanonicalizePath(e->Path)) {
                e->Path[0] = 0;
                continue;
            }
            int64_t fields[14] = {};
            int count = 0;
            char* p = const_cast<char*>(rest);
            // Stops early at the end of the line or at text that is not a number; fields not
            // reached stay 0.
            while (count < 14) {
                while (*p == ' ' || *p == '\t') p++;
                if (!*p) break;
                char* end = p;
                fields[count] = count == 13 ? int64_t(std::strtoul(p, &end, 16)) : std::strtoll(p, &end, 10);
                if (end == p) break;
                count++;
                p = end;
            }
            for (int k = 0; k < 4; k++) e->WindowRect[k] = int16_t(fields[k]);
            e->CursorByte = int16_t(fields[4]);
            e->TopLine = int32_t(fields[5]);
            e->CursorLine = int32_t(fields[6]);
            e->LastChangedLine = int32_t(fields[7]);
            // Fields 8 to 12 hold the jump lines. The limit of 5 keeps the file time in field 13
            // from being read as one.
            for (int k = 0; k < JUMP_HISTORY_SIZE && k < 5; k++) e->JumpHistory[k] = int32_t(fields[8 + k]);
            e->FileTime = uint32_t(fields[13]);
        }
        std::snprintf(key, sizeof key, "LastMark%d", i + 1);
        if (!ProfileGetString(profile, "", key, value, sizeof value)) value[0] = 0;
        char* p = value;
        for (int k = 0; k < HISTORY_MARK_COUNT; k++) {
            while (*p == ' ' || *p == '\t') p++;
            if (!*p) break;
            char* end = p;
            long m = std::strtol(p, &end, 10);
            if (end == p) break;
            e->Marks[k] = int32_t(m - 1);
            p = end;
        }
        n++;
    }
}
