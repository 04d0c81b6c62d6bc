// The tool-bar settings dialog and the tool-bar definition writer.  The
// dialog edits copies of all tool-bar definitions as one list with a
// marker line before each row; closing applies the list to the live tool
// bar, and "保存終了" also rewrites the [ToolBar] sections of the key file.
// The writer builds the whole file first and refuses rather than cut.
#include "display/barsetup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/bardefs.h"
#include "display/barsetup.rh"
#include "display/bars.h"
#include "editing/buttondlg.h"
#include "editing/buttonicon.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "editing/keyset.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

#include "macrohost/services.h"
#include "shell/services.h"

// Edits the tool bar on a detached copy and makes it live only on exit. ToolBarSet builds
// ToolBarWorkList from ToolBarDefs, runs the dialog over it, then applies and frees it. The dialog
// procedures share that list through zero-terminated indexes, and the list box stores only those
// indexes. Saving comes after applying, because the writer reads the live definitions and finds
// macro text through the command ids that applying registers. Strings and icons have one owner at
// a time: they move from the work list to the live array, and whatever stays behind is freed.
[[maybe_unused]] static const char Version[] = "@(#)barsetup.cpp version=2";

// Owned array of TOOLBAR_WORK_SIZE entries; Id 0 marks the end. It mixes row markers with buttons,
// so its indexes differ from those of ToolBarDefs.
ToolBarDefItem* ToolBarWorkList;

namespace {

// Id of the marker before row 0 ([ToolBar]); row r has ROW_MARKER + r.
constexpr int16_t ROW_MARKER = -16;

// Null stays null. A failed allocation is logged and also gives null, so the copied field then
// reads as absent.
char* Copy(const char* s)
{
    if (!s) return nullptr;
    size_t n = strlen(s) + 1;
    char* p = static_cast<char*>(malloc(n));
    if (p) memcpy(p, s, n);
    else LOG_ERROR0();
    return p;
}

// Counts markers and buttons together up to the first Id 0; a missing list counts as 0.
int WorkCount()
{
    int n = 0;
    while (ToolBarWorkList && n < TOOLBAR_WORK_SIZE && ToolBarWorkList[n].Id) n++;
    return n;
}

// Walks the whole array instead of stopping at Id 0: ApplyToolBarWorkList zeroes the entries it
// takes, and entries that still own strings or icons may follow them.
void FreeWorkList()
{
    for (int i = 0; ToolBarWorkList && i < TOOLBAR_WORK_SIZE; i++) FreeBarDefinition(&ToolBarWorkList[i]);
    free(ToolBarWorkList);
    ToolBarWorkList = nullptr;
}

// Deep copy, so that the dialog can free or replace strings and icons while the live bar still
// draws its own. MacroSpec stays null because a live macro button is identified by its command id;
// only a new edit in the dialog fills it.
ToolBarDefItem CopyDefinition(const ToolBarDefItem& d)
{
    ToolBarDefItem c = d;
    c.Label = Copy(d.Label);
    c.ToolTip = Copy(d.ToolTip);
    c.IconName = Copy(d.IconName);
    c.MacroSpec = nullptr;
    c.Icon = d.Icon ? CopyIcon(hInstance, d.Icon) : 0;
    return c;
}

}  // namespace

// Marker ids are negative and nonzero, so they neither end the list nor collide with the
// separator's Id of -1.
bool IsRowMarker(int id) { return id >= -16 && id <= -12; }

// Flattens ToolBarDefs and ToolBarRowStart into one list. With five buttons and rows starting at 0
// and 3, the list becomes -16, three buttons, -15, two buttons, -14, -13. All four markers are
// present even for unused rows, so a button can be moved into any of them.
int BuildToolBarWorkList()
{
    FreeWorkList();
    ToolBarWorkList = static_cast<ToolBarDefItem*>(calloc(TOOLBAR_WORK_SIZE, sizeof(ToolBarDefItem)));
    if (!ToolBarWorkList) {
        LOG_ERROR0();
        return 0;
    }
    int n = 0, row = 0;
    // The 6 held back leave room for the button being copied, up to four markers and the closing
    // zero entry, even when all the markers are still to come.
    for (int i = 0; ToolBarDefs && i < TOOLBAR_DEF_ROOM && ToolBarDefs[i].Id && n < TOOLBAR_WORK_SIZE - 6; i++) {
        while (row < 4 && ToolBarRowStart[row] == i) ToolBarWorkList[n++].Id = int16_t(ROW_MARKER + row++);
        ToolBarWorkList[n++] = CopyDefinition(ToolBarDefs[i]);
    }
    while (row < 4) ToolBarWorkList[n++].Id = int16_t(ROW_MARKER + row++);
    return 1;
}

// Turns the list back into a definition array and row starts, then swaps them in. For -16, A, B,
// -15, C, -14, -13 the starts are 0 and 2 and the row count is 2. If the bars are not recreated,
// the previous definitions go back and the moved entries are freed, so the edits are lost.
void ApplyToolBarWorkList()
{
    ToolBarDefItem* fresh = static_cast<ToolBarDefItem*>(calloc(TOOLBAR_DEF_ROOM, sizeof(ToolBarDefItem)));
    if (!fresh || !ToolBarWorkList) {
        free(fresh);
        LOG_ERROR0();
        return;
    }
    int16_t starts[5] = {0, NO_ROW, NO_ROW, NO_ROW, NO_ROW};
    int rows = 0, d = 0;
    for (int k = 0; k < TOOLBAR_WORK_SIZE && ToolBarWorkList[k].Id; k++) {
        ToolBarDefItem& e = ToolBarWorkList[k];
        if (IsRowMarker(e.Id)) {
            // An empty row ends the rows: the ones after it are dropped.
            int16_t next = k + 1 < TOOLBAR_WORK_SIZE ? ToolBarWorkList[k + 1].Id : 0;
            if (!next || IsRowMarker(next)) break;
            if (rows < 5) starts[rows++] = int16_t(d);
            continue;
        }
        if (d >= TOOLBAR_DEF_MAX) continue;  // the bar holds no more; the rest stay in the list and are freed
        // The struct copy moves ownership of the strings and the icon. Clearing the source keeps
        // FreeWorkList from freeing them a second time.
        fresh[d] = e;
        e = ToolBarDefItem{};
        // A macro chosen in the dialog gets its command id only here, so a cancelled dialog
        // registers nothing. If no id is given, the entry keeps its former one; the text is
        // released either way.
        if (fresh[d].MacroSpec) {
            uint16_t id = RegisterMacroCommand(fresh[d].MacroSpec);
            if (id) fresh[d].Id = int16_t(id);
            free(fresh[d].MacroSpec);
            fresh[d].MacroSpec = nullptr;
        }
        d++;
    }
    // The starts array has five slots, but the tool bar has four rows.
    if (rows > 4) rows = 4;
    // The bars show the old definitions until they are made again: the old
    // array is freed only once the new windows stand.
    ToolBarDefItem* old = ToolBarDefs;
    int16_t oldStarts[5];
    memcpy(oldStarts, ToolBarRowStart, sizeof oldStarts);
    int oldRows = ToolBarRowCount;
    HWND oldWindow = ToolBarWindow;
    ToolBarDefs = fresh;
    memcpy(ToolBarRowStart, starts, sizeof starts);
    // The row count stays at least 1 even when the list holds no button.
    ToolBarRowCount = rows > 0 ? rows : 1;
    // The new definitions must be in the globals before this call, since the windows are built
    // from them.
    RecreateBars(nullptr, 0);
    // An unchanged handle tells that the window was not replaced. With no window before the call
    // there is nothing to compare, and the new definitions stay.
    if (oldWindow && ToolBarWindow == oldWindow) {
        // Not made again: the old bars keep their definitions.
        LOG_ERROR0();
        ToolBarDefs = old;
        memcpy(ToolBarRowStart, oldStarts, sizeof oldStarts);
        ToolBarRowCount = oldRows;
        for (int i = 0; i < TOOLBAR_DEF_ROOM; i++) FreeBarDefinition(&fresh[i]);
        free(fresh);
        return;
    }
    for (int i = 0; old && i < TOOLBAR_DEF_ROOM; i++) FreeBarDefinition(&old[i]);
    free(old);
    // The recreated status bar needs its panes sized to the frame's width before the client area
    // is laid out.
    if (FrameWindow) {
        RECT r;
        GetClientRect(FrameWindow, &r);
        SizeStatusPanes(r.right - r.left);
    }
    LayoutFrameClient(1);
}

// ---------------------------------------------------------------------------
// The writer

namespace {

// Appends without a terminator and leaves both the buffer and the count untouched when the text
// does not fit. Callers can therefore chain calls and treat one false as failure of the whole.
bool Put(char* out, size_t size, size_t* n, const char* text)
{
    size_t length = strlen(text);
    if (*n + length > size) return false;
    memcpy(out + *n, text, length);
    *n += length;
    return true;
}

// Doubles each quote inside the text, so a"b is written as "a""b". On failure part of the text may
// already be in the buffer; the callers then discard the output.
bool PutQuoted(char* out, size_t size, size_t* n, const char* text, bool labelMark)
{
    if (!Put(out, size, n, "\"")) return false;
    for (const char* p = text; *p; p++) {
        char c = *p;
        // The loader turns a leading ';' into 0x01: 0x01 is written as ';'.
        if (labelMark && p == text && c == 1) c = ';';
        // For other characters the second byte is 0, which makes this a one-character string.
        char two[3] = {c, char(c == '"' ? '"' : 0), 0};
        if (!Put(out, size, n, two)) return false;
    }
    return Put(out, size, n, "\"");
}

}  // namespace

// Returns the length including the line end, 0 for an entry with neither label nor icon, or -1
// when the line does not fit. MacroSpec is not looked at: a macro must already have its command
// id.
int FormatToolBarLine(char* out, int size, const ToolBarDefItem& d)
{
    // One byte is held back for the final zero, which Put does not write.
    size_t n = 0, limit = size_t(size > 0 ? size - 1 : 0);
    bool ok = true;
    if (d.Label) {
        ok = PutQuoted(out, limit, &n, d.Label, true);
        // A short field gets a second tab so that the columns line up at 8-wide tab stops. "abc"
        // with its quotes takes 5 columns, so two tabs lead to column 16, where a quoted label of
        // 8 to 15 columns arrives with one.
        if (ok && n < 8) ok = Put(out, limit, &n, "\t");
    } else if (d.Icon) {
        // An icon without a stored name is written as "*", matching EditToolBarDefItem, which
        // keeps no name for such an icon.
        ok = Put(out, limit, &n, d.IconName && d.IconName[0] ? d.IconName : "*");
    } else {
        return 0;
    }
    // A tip that begins with 0x01 was filled in from the icon library, not typed, so it stays out
    // of the file.
    bool tip = d.ToolTip && d.ToolTip[0] && d.ToolTip[0] != 1;
    if (ok && tip) {
        size_t start = n;
        ok = Put(out, limit, &n, "\t") && PutQuoted(out, limit, &n, d.ToolTip, false);
        if (ok && n - start < 8) ok = Put(out, limit, &n, "\t");
    }
    char command[300] = "";
    if (d.Kind == DEF_COMMAND) {
        if (d.Id >= int(FIRST_MACRO_COMMAND_ID) && d.Id <= 6501) {
            snprintf(command, sizeof command, "\t$%s", MacroCommandSpec(unsigned(d.Id)));
        } else {
            int16_t row = CommandRowFromId(d.Id);
            if (row >= 0) snprintf(command, sizeof command, "\t%s", CommandNameFromRow(row));
        }
    } else if (d.Kind == DEF_SEARCH_COMBO) {
        strcpy(command, "\tSearchCombo");
    } else if (d.Kind >= 1 && d.Kind <= 20) {
        snprintf(command, sizeof command, "\t%d", d.Kind);
    } else if (!d.Label && !tip) {
        // A bare icon token alone would end the section when read.
        strcpy(command, "\t\"\"");
    }
    ok = ok && Put(out, limit, &n, command) && Put(out, limit, &n, "\r\n");
    if (!ok) return -1;
    out[n] = 0;
    return int(n);
}

// Appends the tool-bar sections to the copied rest of the key file in memory. The file is replaced
// only when every line was formatted and fitted, so a refusal leaves it as it was. Returns 1 on
// success, else 0.
int WriteToolBarDefinitionsFrom(const ToolBarDefItem* defs, const int16_t* rowStarts)
{
    if (!KeyFilePath[0]) return 0;
    const size_t room = KEY_FILE_MAX + 1024;
    char* image = static_cast<char*>(malloc(room));
    if (!image) {
        LOG_ERROR0();
        return 0;
    }
    static const char* const HEADERS[] = {"[ToolBar]", "[ToolBar2]", "[ToolBar3]", "[ToolBar4]"};
    long copied = CopyKeyFileWithout(KeyFilePath, HEADERS, 4, image, room);
    bool ok = copied >= 0;
    size_t n = ok ? size_t(copied) : 0;
    char line[1200];
    for (int i = 0; ok && defs && i < TOOLBAR_DEF_ROOM && defs[i].Id; i++) {
        // A row's header goes out just before the button at which the row starts, so a row without
        // buttons gets no section. Row 0 has no number in its header; row 1 is [ToolBar2].
        for (int r = 0; r < 4; r++) {
            if (rowStarts[r] != i) continue;
            char header[16];
            snprintf(header, sizeof header, r == 0 ? "[ToolBar]\r\n" : "[ToolBar%d]\r\n", r + 1);
            // The limit is KEY_FILE_MAX, not the larger buffer: copied text already beyond it
            // makes the first append fail.
            ok = ok && Put(image, KEY_FILE_MAX, &n, header);
        }
        // The length counts the line end, hence the 2 taken off before comparing with the reader's
        // limit. A length of 0 skips the entry without failing the save.
        int length = FormatToolBarLine(line, sizeof line, defs[i]);
        // A line the profile reader would not take whole is refused.
        if (length < 0 || length - 2 > int(PROFILE_LINE_MAX) - 1) ok = false;
        else if (length > 0) ok = ok && Put(image, KEY_FILE_MAX, &n, line);
    }
    if (ok && !ReplaceFileWithBackup(KeyFilePath, image, n)) {
        LOG_ERROR("%s", KeyFilePath);
        ok = false;
    }
    free(image);
    return ok ? 1 : 0;
}

int WriteToolBarDefinitions() { return WriteToolBarDefinitionsFrom(ToolBarDefs, ToolBarRowStart); }

// ---------------------------------------------------------------------------
// The dialog

namespace {

// Set by each successful add, change, delete or move and cleared when the dialog opens; cancelling
// asks for confirmation only when it is set.
int Changed;
HWND FocusSeen;
DialogRect SetRect;

const HelpTextEntry SET_HELP[] = {
    {22600, "変更したいツールバーボタンを選択してください"},
    {22601, "選択されているツールバーボタンを変更します"},
    {22602, "新たにツールバーボタンを追加します"},
    {22603, "選択されているツールバーボタンを削除します"},
    {22606, "設定されているツールバー定義をファイルに保存します"},
    {1, "設定を終了します"},
    {2, "変更した内容を無効にして終了します"},
    {22604, "選択されているツールバーボタンを上へ移動します"},
    {22605, "選択されているツールバーボタンを下へ移動します"},
    {0, nullptr},
};

const char* SetHelpOf(HWND, int id) { return KeySetHelpText(SET_HELP, id); }

// True only for Yes, so No and Escape both keep things as they are. The text goes through "%s"
// because it can contain a file path with percent signs.
bool Ask(const char* title, const char* text)
{
    return MessageDialogPrintf(title, MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 0, "%s", text) == IDYES;
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_TOOLBAR_SET_LIST); }

int Selected(HWND dialog) { return int(SendMessage(List(dialog), LB_GETCURSEL, 0, 0)); }

void UpdateToolBarDlgButtons(HWND dialog)
{
    int count = WorkCount();
    int line = Selected(dialog);
    bool entry = line >= 0 && line < count && !IsRowMarker(ToolBarWorkList[line].Id);
    // The 100 includes the four markers, which leaves 96 buttons.
    EnableDlgItem(dialog, IDC_TOOLBAR_SET_ADD, count < 100);
    EnableDlgItem(dialog, IDC_TOOLBAR_SET_CHANGE, entry);
    EnableDlgItem(dialog, IDC_TOOLBAR_SET_DELETE, entry);
    EnableDlgItem(dialog, IDC_TOOLBAR_SET_UP, entry && line > 1);
    EnableDlgItem(dialog, IDC_TOOLBAR_SET_DOWN, entry && line + 1 < count);
}

// Only the two move values alter the refill; the others keep the selected line number.
enum Refill { REFILL_CHANGED, REFILL_UP, REFILL_DOWN, REFILL_DELETED };

void RefillToolBarDlgList(HWND dialog, Refill how)
{
    HWND list = List(dialog);
    int top = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    int selected = Selected(dialog);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    int count = WorkCount();
    // The item data is the work-list index, which the measure and draw handlers use to find the
    // entry.
    for (int i = 0; i < count; i++) SendMessage(list, LB_ADDSTRING, 0, LPARAM(i));
    if (how == REFILL_UP) {
        top = top > 0 ? top - 1 : 0;
        selected--;
    } else if (how == REFILL_DOWN) {
        top++;
        selected++;
    }
    if (selected >= count) selected = count - 1;
    SendMessage(list, LB_SETTOPINDEX, WPARAM(top < count ? top : 0), 0);
    SendMessage(list, LB_SETCURSEL, WPARAM(selected), 0);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    UpdateToolBarDlgButtons(dialog);
}

// MacroSpec comes first because a macro just chosen has no registered command id yet, and its Id
// would describe something else.
void FunctionText(const ToolBarDefItem& e, char* out, int size)
{
    if (e.MacroSpec) snprintf(out, size_t(size), "%s", e.MacroSpec);
    else if (e.Kind == DEF_COMMAND && e.Id >= int(FIRST_MACRO_COMMAND_ID) && e.Id <= 6501)
        snprintf(out, size_t(size), "%s", MacroCommandSpec(unsigned(e.Id)));
    else if (e.Id == -1 && e.Kind == DEF_SEPARATOR) snprintf(out, size_t(size), "機能なし");
    else if (e.Kind >= 1 && e.Kind <= 20) snprintf(out, size_t(size), "ファンクションキー%d", e.Kind);
    else if (e.Kind == DEF_SEARCH_COMBO) snprintf(out, size_t(size), "検索コンボ");
    else {
        char text[128] = "";
        CommandHelpText(uint16_t(e.Id), text);
        snprintf(out, size_t(size), "%s", text);
    }
}

void DrawToolBarDefItem(const DRAWITEMSTRUCT* d)
{
    int i = int(d->itemData);
    // A list box without items can ask for drawing with item -1, and the index must still lie
    // inside the work list.
    if (int(d->itemID) < 0 || i < 0 || i >= WorkCount()) return;
    const ToolBarDefItem& e = ToolBarWorkList[i];
    bool selected = d->itemState & ODS_SELECTED;
    HBRUSH brush = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(d->hDC, &d->rcItem, brush);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(d->hDC, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TEXTMETRIC tm;
    GetTextMetrics(d->hDC, &tm);
    char text[400], function[200];
    int x = d->rcItem.left + 2;
    if (IsRowMarker(e.Id)) {
        // The number comes from the marker's id: -15 gives -15 + 16 + 1 = 2, so "ToolBar2".
        snprintf(text, sizeof text, "ToolBar%d", e.Id - ROW_MARKER + 1);
        size_t n = strlen(text);
        memset(text + n, '-', 80);
        text[n + 80] = 0;
    } else {
        FunctionText(e, function, sizeof function);
        const char* tip = e.ToolTip ? (e.ToolTip[0] == 1 ? e.ToolTip + 1 : e.ToolTip) : "";
        if (e.Icon) {
            DrawIcon(d->hDC, d->rcItem.left, d->rcItem.top, e.Icon);
            // 16 characters is the width of the label column with its space, so the tips of icon
            // and label entries line up in the fixed font.
            x = d->rcItem.left + 16 * tm.tmAveCharWidth;
            snprintf(text, sizeof text, "%-15s %s", tip, function);
        } else {
            const char* label = e.Label ? e.Label : "";
            snprintf(text, sizeof text, "%-15s %-15s %s", label[0] == 1 ? label + 1 : label, tip, function);
        }
    }
    int y = d->rcItem.top + (d->rcItem.bottom - d->rcItem.top - tm.tmHeight) / 2;
    TextOut(d->hDC, x, y, text, int(strlen(text)));
    SelectObject(d->hDC, oldFont);
}

// Inserts a copy at index (the entries from there move down); false when full.
bool InsertEntry(int index, const ToolBarDefItem& e)
{
    int count = WorkCount();
    // Keeps the last array element zero as terminator. On success the list owns the entry's
    // strings and icon; on false they remain the caller's.
    if (count >= TOOLBAR_WORK_SIZE - 1 || index < 0 || index > count) return false;
    memmove(&ToolBarWorkList[index + 1], &ToolBarWorkList[index], sizeof(ToolBarDefItem) * size_t(count - index));
    ToolBarWorkList[index] = e;
    return true;
}

void DeleteEntry(int index)
{
    int count = WorkCount();
    if (index < 0 || index >= count) return;
    FreeBarDefinition(&ToolBarWorkList[index]);
    // The count moved includes the terminator: with 5 entries, deleting index 2 shifts indexes 3,
    // 4 and 5 down.
    memmove(&ToolBarWorkList[index], &ToolBarWorkList[index + 1], sizeof(ToolBarDefItem) * size_t(count - index));
    ToolBarWorkList[count] = ToolBarDefItem{};
}

void ChangeSelected(HWND dialog)
{
    int line = Selected(dialog);
    if (line < 0 || line >= WorkCount() || IsRowMarker(ToolBarWorkList[line].Id)) return;
    if (EditToolBarDefItem(dialog, List(dialog), &ToolBarWorkList[line])) Changed = 1;
}

// Inserts after the selected line, so with a marker selected the new button becomes the first of
// that row.
void AddEntry(HWND dialog)
{
    if (WorkCount() >= 100) return;
    ToolBarDefItem e{};
    // No list is passed, since the entry is not in it yet and there is nothing to repaint.
    if (!EditToolBarDefItem(dialog, 0, &e)) return;
    int line = Selected(dialog);
    if (!InsertEntry(line + 1, e)) {
        FreeBarDefinition(&e);
        return;
    }
    RefillToolBarDlgList(dialog, REFILL_CHANGED);
    SendMessage(List(dialog), LB_SETCURSEL, WPARAM(line + 1), 0);
    UpdateToolBarDlgButtons(dialog);
    Changed = 1;
}

// Swaps neighbours, and swapping with a marker is how a button changes rows: in -16, A, B, -15, C,
// moving B down gives -16, A, -15, B, C, so B now leads the second row. The whole structs change
// places, so nothing is copied or freed.
void MoveSelected(HWND dialog, int step)
{
    int line = Selected(dialog), count = WorkCount();
    if (line < 0 || line >= count || IsRowMarker(ToolBarWorkList[line].Id)) return;
    int other = line + step;
    if (other < 1 || other >= count) return;
    ToolBarDefItem t = ToolBarWorkList[line];
    ToolBarWorkList[line] = ToolBarWorkList[other];
    ToolBarWorkList[other] = t;
    RefillToolBarDlgList(dialog, step < 0 ? REFILL_UP : REFILL_DOWN);
    Changed = 1;
}

BOOL ToolBarDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_TOOLBAR_SET_LIST, &SetRect);
        Changed = 0;
        FocusSeen = 0;
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_TOOLBAR_SET_LIST);
        SubclassImeOffEdit(List(dialog));
        EnableDlgItem(dialog, IDC_TOOLBAR_SET_SAVE, KeyFilePath[0] != 0);
        RefillToolBarDlgList(dialog, REFILL_CHANGED);
        SendMessage(List(dialog), LB_SETCURSEL, 0, 0);
        UpdateToolBarDlgButtons(dialog);
        SetFocus(List(dialog));
        // FALSE keeps the dialog manager from replacing the focus set just above.
        return FALSE;
    case WM_SIZE:
    case WM_MOVE:
    case WM_NCDESTROY:
    case WM_GETMINMAXINFO:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_TOOLBAR_SET_LIST, &SetRect);
        return message == WM_GETMINMAXINFO;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!m || m->CtlID != IDC_TOOLBAR_SET_LIST) return FALSE;
        int i = int(m->itemData);
        bool icon = i >= 0 && i < WorkCount() && ToolBarWorkList[i].Icon;
        // Icon entries are taller, which is why gaining or losing an icon needs a refill and not
        // just a repaint.
        m->itemHeight = icon ? 33 : UINT(SystemFontHeight + 1);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!d || d->CtlID != IDC_TOOLBAR_SET_LIST) return FALSE;
        DrawToolBarDefItem(d);
        return TRUE;
    }
    case WM_DIALOG_IDLE:
        ShowFocusHelp(dialog, &FocusSeen, SetHelpOf);
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        int code = int(int16_t(HIWORD(lParam)));
        if (id == IDC_TOOLBAR_SET_LIST) {
            if (code == LBN_SELCHANGE) UpdateToolBarDlgButtons(dialog);
            else if (code == LBN_DBLCLK) ChangeSelected(dialog);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_TOOLBAR_SET_CHANGE:
            ChangeSelected(dialog);
            return TRUE;
        case IDC_TOOLBAR_SET_ADD:
            AddEntry(dialog);
            return TRUE;
        case IDC_TOOLBAR_SET_DELETE: {
            int line = Selected(dialog);
            if (line < 0 || line >= WorkCount() || IsRowMarker(ToolBarWorkList[line].Id)) return TRUE;
            if (!Ask("ツールバーの削除", "選択されているツールバーを削除します\nよろしいですか？")) return TRUE;
            DeleteEntry(line);
            RefillToolBarDlgList(dialog, REFILL_DELETED);
            Changed = 1;
            return TRUE;
        }
        case IDC_TOOLBAR_SET_UP:
            MoveSelected(dialog, -1);
            return TRUE;
        case IDC_TOOLBAR_SET_DOWN:
            MoveSelected(dialog, 1);
            return TRUE;
        case IDC_TOOLBAR_SET_SAVE:
            if (!KeyFilePath[0]) return TRUE;
            {
                char question[400];
                snprintf(question, sizeof question, "ツールバー定義を %s \nに保存します\nよろしいですか？", KeyFilePath);
                // Result 2 asks ToolBarSet to apply and then write; nothing is saved while the
                // dialog is open. Result 0 only applies and 1 discards.
                if (Ask("ツールバーの設定", question)) EndDialog(dialog, 2);
            }
            return TRUE;
        case IDOK:
            EndDialog(dialog, 0);
            return TRUE;
        case IDCANCEL:
            if (Changed && !Ask("ツールバーの設定", "変更したツールバー定義が無効になります\nよろしいですか？\n"
                                                   "設定に戻るには「いいえ」を選んでください"))
                return TRUE;
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

// Maps the entry to the single id the button dialog works with, and back: 1 to 20 are function
// keys, 200 the search box, -1 no function, anything else a command. Returns 0 on cancel, before
// the entry is touched. With a list given, it also refreshes the display.
int EditToolBarDefItem(HWND dialog, HWND list, ToolBarDefItem* entry)
{
    int id = entry->Id;
    if (entry->Kind >= 1 && entry->Kind <= 20) id = entry->Kind;
    else if (entry->Kind == DEF_SEARCH_COMBO) id = 200;
    else if (entry->Kind == DEF_SEPARATOR && entry->Id != 0) id = -1;
    int isIcon = entry->Icon ? 1 : 0;
    char text[256] = "", tooltip[256] = "", macro[256] = "";
    StrCopyNDbcs(text, isIcon ? (entry->IconName ? entry->IconName : "") : (entry->Label ? entry->Label : ""), sizeof text);
    // A tip taken from the library is shown as empty, so it is looked up again for the newly
    // chosen command unless the user types one.
    if (entry->ToolTip && entry->ToolTip[0] != 1) StrCopyNDbcs(tooltip, entry->ToolTip, sizeof tooltip);
    bool hadIcon = entry->Icon != 0;
    if (!EditToolbarButton(dialog, &id, macro, text, tooltip, &isIcon)) return 0;

    if (isIcon) {
        free(entry->Label);
        entry->Label = nullptr;
        // An unchanged file name keeps the loaded icon. An empty name never counts as the same,
        // because that icon depends on the command id, which may have changed.
        bool sameFile = entry->Icon && entry->IconName && text[0] && strcmp(text, entry->IconName) == 0;
        if (!sameFile) {
            int width = 0, height = 0;
            HICON icon = LoadCommandIcon(text, &width, &height, id);
            // The old icon is released only once its replacement is loaded, so a failed load keeps
            // the icon the entry had.
            if (icon) {
                if (entry->Icon) DestroyIcon(entry->Icon);
                free(entry->IconName);
                entry->Icon = icon;
                entry->IconName = text[0] && text[0] != '*' ? Copy(text) : nullptr;
                entry->IconWidth = uint8_t(width);
                entry->IconHeight = uint8_t(height);
            }
        }
    } else {
        if (entry->Icon) DestroyIcon(entry->Icon);
        entry->Icon = 0;
        free(entry->IconName);
        entry->IconName = nullptr;
        entry->IconWidth = entry->IconHeight = 0;
        free(entry->Label);
        entry->Label = Copy(text);
    }
    if (id == -1) {
        entry->Id = -1;
        entry->Kind = DEF_SEPARATOR;
    } else if (id >= 1 && id <= 20) {
        // Kind carries the key number, so id 5 becomes Kind 5. Id is 1 only because 0 would end
        // the list.
        entry->Id = 1;
        entry->Kind = uint8_t(id);
    } else if (id == 200) {
        entry->Id = 1;
        entry->Kind = DEF_SEARCH_COMBO;
    } else {
        entry->Id = int16_t(id);
        entry->Kind = DEF_COMMAND;
    }
    free(entry->MacroSpec);
    entry->MacroSpec = macro[0] ? Copy(macro) : nullptr;
    if (entry->MacroSpec) entry->Kind = DEF_COMMAND;
    free(entry->ToolTip);
    entry->ToolTip = nullptr;
    if (tooltip[0]) {
        entry->ToolTip = Copy(tooltip);
    } else if (entry->Icon && entry->Kind == DEF_COMMAND && entry->Id >= 1000 && entry->Id <= 4999) {
        HINSTANCE library = GetIconLibrary();
        char tip[130];
        // The 0x01 in front marks the tip as a default; drawing skips it and the writer leaves the
        // tip out.
        tip[0] = 1;
        if (library && LoadString(library, UINT(entry->Id), tip + 1, 128) > 0) entry->ToolTip = Copy(tip);
    }
    if (list) {
        HWND dialogOfList = GetParent(list);
        if (hadIcon != (entry->Icon != 0)) RefillToolBarDlgList(dialogOfList, REFILL_CHANGED);
        else InvalidateRect(list, nullptr, TRUE);
    }
    return 1;
}

// Any result other than 0 or 2, including a dialog that could not run, drops the edits.
void ToolBarSet(Document*)
{
    if (!BuildToolBarWorkList()) {
        CommandErrorFlag = 1;
        return;
    }
    int result = RunDialog(ToolBarDlgProc, IDD_TOOLBAR_SET, FrameWindow);
    if (result != 0 && result != 2) {
        FreeWorkList();
        return;
    }
    ApplyToolBarWorkList();
    // Frees what applying did not take: the markers, dropped rows and buttons beyond the limit.
    FreeWorkList();
    if (result == 2) {
        int ok = WriteToolBarDefinitions();
        MessageDialogPrintf("ツールバーの設定", 0x61, 0, "%s",
                            ok ? "ツールバー定義を保存しました" : "ツールバー定義を保存できませんでした");
    }
}
