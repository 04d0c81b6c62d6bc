// Menu and bar states.  When a menu opens its command items are enabled or
// greyed by the enabled test and checked by CommandCheckState, and the
// file-history items are rebuilt; the bar buttons are relabelled with the
// commands bound to the function keys under the current Shift, Ctrl and
// Alt state, re-tested, and repainted only where something changed.  The
// function-key labels are found through a cache per key and modifier
// combination, forgotten with the remembered modifier state.
#include "editing/menustate.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "macrohost/services.h"
#include "shell/services.h"
#include "textstore/history.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

// Brings menus and bar buttons in line with the document, the settings and the modifier keys.
// UpdateMenuState serves an opening menu and walks its items; RefreshBarButtons reads the
// modifiers, relabels function-key items and invalidates what changed. Both take the check marks
// from CommandCheckState and the greying from IsCommandEnabled. LabelCache holds row numbers of
// KeyTable, so a changed table needs InvalidateBarKeyState before the next refresh.
[[maybe_unused]] static const char Version[] = "@(#)menustate.cpp version=1";

namespace {

// Keys above this number have no cache slots, so LabelFunctionKey searches the table for them each
// time.
constexpr int FUNCTION_KEYS_CACHED = 15;
constexpr int16_t LABEL_UNKNOWN = -1;
// Kept apart from LABEL_UNKNOWN so that a search without result is remembered too and not repeated
// at each refresh.
constexpr int16_t LABEL_UNBOUND = -2;
std::array<int16_t, 8 * FUNCTION_KEYS_CACHED> LabelCache;
// -1 can never equal a real modifier state, so it makes the next refresh drop the cache and treat
// the modifiers as changed.
int RememberedModifiers = -1;

// The texts the bar items show; an item's Text points into its own row.
constexpr int BAR_LABEL_ITEMS = 128;
constexpr int BAR_LABEL_SIZE = 64;
// First index 0 is the tool bar, 1 the status bar. The storage is static because the bar items
// keep pointers into it.
char BarLabels[2][BAR_LABEL_ITEMS][BAR_LABEL_SIZE];

constexpr UINT FIRST_HISTORY_ITEM = 7801;
constexpr int HISTORY_ITEMS = 15;
constexpr UINT FIRST_WINDOW_ITEM = 32513;
constexpr UINT END_WINDOW_ITEM = 32536;

void ResetLabelCache() { LabelCache.fill(LABEL_UNKNOWN); }

// Reads the Input flags, not the keyboard, so these must be brought up to date first.
int ModifierBits()
{
    return (InputShift ? KEY_SHIFT : 0) | (InputCtrl ? KEY_CTRL : 0) | (InputAlt ? KEY_ALT : 0);
}

// The row of the virtual-key table bound to code, -1 when none.
int FindKeyRow(unsigned code)
{
    if (!KeyTable) return -1;
    // A row with Key 0 ends the table, and the first match wins. The mask takes the kind bits out
    // of the comparison, so code is just key and modifiers.
    for (int i = 0; KeyTable[i].Key; i++)
        if ((KeyTable[i].Key & KEY_LOOKUP_MASK) == code) return i;
    return -1;
}

// Between 1001 and 4997 only odd ids count, except 2965 to 2969, where the even ones do too. Items
// with other ids keep their state when a menu opens.
bool IsMenuCommandId(UINT id)
{
    return (id >= 1001 && id <= 4997 && (id & 1)) || (id >= FIRST_MACRO_COMMAND_ID && id <= LAST_MACRO_MENU_ID) ||
           (id >= 2965 && id <= 2969);
}

}  // namespace

// Answers 0 and leaves *state untouched for a command without a check mark, so callers must test
// the result first. The cases of the outer switch work without a document.
int CommandCheckState(Document* doc, unsigned id, int* state)
{
    int v;
    switch (id) {
    case IDM_KeyMacroExec: v = KeyMacroPlaying; break;
    case IDM_KeyMacroStart: v = KeyMacroRecording; break;
    case IDM_ModePrintToolBar: v = CommonSettings.ToolBar; break;
    case IDM_ModePrintStatusBar: v = CommonSettings.StatusBar; break;
    case IDM_ModeDebug: v = SetDebugLevel(-1); break;
    case IDM_ModePrintUnderline: v = CommonSettings.CursorUnderline; break;
    case IDM_ModePrintFunctionKey: v = CommonSettings.FunctionKey; break;
    case IDM_ModePrintToolList: v = CommonSettings.AlwaysWinPrint; break;
    case IDM_ModeStatusBarPos: v = CommonSettings.StatusPosNormal; break;
    case IDM_ModeView: v = ViewMode; break;
    default:
        if (!doc) return 0;
        switch (id) {
        case IDM_ModeInsert: v = doc->OverWriteMode; break;
        case IDM_ModePrintTab: v = doc->PrintTab; break;
        case IDM_ModePrintReturn: v = doc->PrintReturn; break;
        case IDM_ModePrintFold: v = doc->PrintFold; break;
        case IDM_ModePrintEOF: v = doc->PrintEOF; break;
        case IDM_ModePrintUnderEOF: v = doc->PrintUnderEOF; break;
        case IDM_ModePrintModify: v = doc->PrintModify; break;
        case IDM_ModePrintString: v = doc->ColorString; break;
        case IDM_ModePrintComment: v = doc->ColorComment; break;
        case IDM_ModePrintKeyword: v = doc->ColorKeyword; break;
        case IDM_ModePrintNumber: v = doc->PrintNumber; break;
        case IDM_ModePrintStatusLine: v = doc->PrintStatusLine; break;
        case IDM_ModePrintVScroll: v = doc->PrintVScroll; break;
        case IDM_ModePrintHScroll: v = doc->PrintHScroll; break;
        case IDM_ModeReadOnly: v = doc->ReadOnly; break;
        case IDM_ModePrintRuler: v = doc->PrintRuler; break;
        case IDM_ModePageLine: v = doc->PrintPage; break;
        // Windows marks the vertical variant of a font by an "@" in front of its name.
        case IDM_ModeTateYoko: v = doc->Fontname && doc->Fontname[0] == '@'; break;
        case IDM_ModeArticleIndent:
        case IDM_ModeMailTextArticle: v = doc->ArticleFormat; break;
        case IDM_ModePrintZenSpace: v = doc->PrintZenSpace; break;
        case IDM_ModeMailText: v = doc->MailText; break;
        case IDM_ModeMailTextAuto: v = doc->MailTextNeedCr; break;
        case IDM_ModePrintWidthRule: v = doc->PrintWidthRule; break;
        default: return 0;
        }
    }
    *state = v != 0;
    return 1;
}

void UpdateMenuItems(Document* doc, HMENU menu)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        // A submenu has no command id of its own, so it is entered by position and its items are
        // handled in the same way.
        if (HMENU sub = GetSubMenu(menu, i)) {
            UpdateMenuItems(doc, sub);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (!IsMenuCommandId(id)) continue;
        int enabled = IsCommandEnabled(doc, int(id), 1, nullptr);
        EnableMenuItem(menu, UINT(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        int state;
        if (CommandCheckState(doc, id, &state))
            CheckMenuItem(menu, UINT(i), MF_BYPOSITION | (state ? MF_CHECKED : MF_UNCHECKED));
    }
}

void FormatHistoryItemText(const char* path, int index, char* out, int size)
{
    char text[HISTORY_PATH_SIZE + 8];
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    int dirLength = int(name - path);
    int nameLength = int(std::strlen(name));
    // A name of more than 40 bytes is shown without its directory and shortened further below.
    if (nameLength > 40) {
        StrCopyN(text, name, sizeof text);
    } else if (int(std::strlen(path)) > 40 && !(dirLength == 1 && path[0] == '/')) {
        // Directory components go from the end until the rest fits.
        int keep = dirLength;
        // The limit of 35 leaves room for "/../". For
        // /home/user/projects/editor/src/modules/window.cpp keep goes 39, 31, 27, 20, where 20 +
        // 10 fits; without its last slash that gives /home/user/projects/../window.cpp.
        while (keep > 0 && keep + nameLength > 35) {
            keep--;  // the separator ending the directory
            while (keep > 0 && path[keep - 1] != '/') keep--;
        }
        if (keep > 0 && path[keep - 1] == '/') keep--;
        std::snprintf(text, sizeof text, "%.*s/../%s", keep, path, name);
    } else {
        StrCopyN(text, path, sizeof text);
    }
    if (std::strlen(text) > 40) {
        // The cut is made with double-byte characters in mind, so that none is left in half. With
        // the three dots the text has at most 43 bytes.
        StrTruncateDbcs(text, 40);
        std::strcat(text, "...");
    }
    int n = 0;
    auto put = [&](char c) {
        // One byte stays free for the closing zero; whatever does not fit is dropped, so size must
        // be at least 1.
        if (n < size - 1) out[n++] = c;
    };
    // The first nine entries get the menu keys 1 to 9; later ones get two blanks, which take the
    // place of digit and blank.
    if (index < 9) {
        put('&');
        put(char('1' + index));
        put(' ');
    } else {
        put(' ');
        put(' ');
    }
    for (const char* p = text; *p; p++) {
        // A single "&" would underline the next letter in a menu, so one in a path is doubled.
        if (*p == '&') put('&');
        put(*p);
    }
    out[n] = 0;
}

int UpdateFileHistoryMenu(HMENU menu)
{
    if (!menu) return 0;
    // All possible items go first, so a history that became shorter leaves no old entries behind.
    // Deleting an id that is not in the menu has no effect.
    for (int i = 0; i < HISTORY_ITEMS; i++) DeleteMenu(menu, FIRST_HISTORY_ITEM + UINT(i), MF_BYCOMMAND);
    int result = 1;
    for (int i = 0; i < HISTORY_ITEMS; i++) {
        FileHistoryEntry* entry = FileHistoryAt(i);
        if (!entry || !entry->Path[0]) break;
        char text[128];
        FormatHistoryItemText(entry->Path, i, text, sizeof text);
        // The break flag on the first entry starts a new column for the history. During macro
        // playback the entries are greyed.
        UINT flags = MF_STRING | (i == 0 ? MF_MENUBARBREAK : 0) | (KeyMacroPlaying ? MF_GRAYED : 0);
        result = AppendMenu(menu, flags, FIRST_HISTORY_ITEM + UINT(i), text);
        bool open = false;
        // An entry is checked when an open document has exactly this path; the comparison is by
        // characters, case included.
        for (const Document& doc : DocumentTable)
            if (doc.Window && doc.Pathname && std::strcmp(doc.Pathname, entry->Path) == 0) open = true;
        if (open) CheckMenuItem(menu, FIRST_HISTORY_ITEM + UINT(i), MF_BYCOMMAND | MF_CHECKED);
    }
    return result;
}

void UpdateMenuState(HMENU menu)
{
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
    // Read only after ExecuteInput has run for the active window, since that call can change the
    // current document.
    Document* doc = CurrentDocument;
    if (FrameWindow && menu == GetMenu(FrameWindow)) {
        // In a Windows MDI frame a maximized child puts its system menu at position 0 of the menu
        // bar, so the commands start at 1.
        int first = ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow) ? 1 : 0;
        int count = GetMenuItemCount(menu);
        for (int i = first; i < count; i++)
            if (HMENU sub = GetSubMenu(menu, i)) UpdateMenuItems(doc, sub);
    } else if (menu) {
        UpdateMenuItems(doc, menu);
    }
    if (FrameWindow && menu) {
        for (UINT id = FIRST_WINDOW_ITEM; id < END_WINDOW_ITEM; id++)
            EnableMenuItem(menu, id, MF_BYCOMMAND | (KeyMacroPlaying ? MF_GRAYED : MF_ENABLED));
    }
    UpdateFileHistoryMenu(HistoryPopup);
}

// Needed whenever rows of KeyTable change, because the cache holds row numbers that may then
// belong to other bindings.
void InvalidateBarKeyState() { RememberedModifiers = -1; }

namespace {

// The label of a bar item with a live template; 0 when it has none.
bool LiveLabelText(const char* live, char* out, int size)
{
    if (!live) return false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Two names with # signs stand for clock and date; other templates name a global variable
    // whose value is shown. The clock is padded with zeros, so five past nine is "09:05".
    if (std::strcmp(live, "#time#") == 0)
        std::snprintf(out, size, "%02u:%02u", unsigned(local.tm_hour), unsigned(local.tm_min));
    else if (std::strcmp(live, "#date#") == 0)
        std::snprintf(out, size, "%2u/%2u/%2u", unsigned(local.tm_year % 100), unsigned(local.tm_mon + 1),
                      unsigned(local.tm_mday));
    else
        StrCopyNDbcs(out, GetGlobalVariable(live), size);
    return true;
}

// Points an item at its own label row holding text; 1 when the text changed.
bool SetItemLabel(BarItem& item, char* row, const char* text)
{
    if (item.Text == row && std::strcmp(row, text) == 0) return false;
    // Must be decided before the copy: item.Text may already point to row, and after the copy the
    // old text would be gone.
    bool changed = !item.Text || std::strcmp(item.Text, text) != 0;
    if (row != text) StrCopyNDbcs(row, text, BAR_LABEL_SIZE);
    item.Text = row;
    return changed;
}

// Relabels function-key item n (1..20) for the modifiers; its enabled state.
int LabelFunctionKey(BarItem& item, char* row, int n, int modifiers, Document* doc, bool* changed)
{
    // Cleared first, because the command bound under the previous modifiers must not stay when the
    // new combination has none.
    item.Id = 0;
    // Eight slots per key, so the shifted modifiers must lie in 0..7. Key 3 with the value 5 uses
    // slot 5 + 8 * 2 = 21.
    int cacheIndex = n <= FUNCTION_KEYS_CACHED ? (modifiers >> 8) + 8 * (n - 1) : -1;
    int keyRow;
    if (cacheIndex >= 0 && LabelCache[cacheIndex] != LABEL_UNKNOWN) {
        keyRow = LabelCache[cacheIndex] == LABEL_UNBOUND ? -1 : LabelCache[cacheIndex];
    } else {
        // The Windows code of F1 is 112, so n = 1 gives 112 and n = 20 gives 131, F20.
        keyRow = FindKeyRow(unsigned(111 + n) | unsigned(modifiers));
        if (cacheIndex >= 0) LabelCache[cacheIndex] = int16_t(keyRow < 0 ? LABEL_UNBOUND : keyRow);
    }
    if (keyRow < 0) {
        *changed |= SetItemLabel(item, row, "");
        return 0;
    }
    const KeyBinding& binding = KeyTable[keyRow];
    uint16_t kind = binding.Key & KEY_KIND_MASK;
    const char* text = "";
    int enabled = 1;
    if (kind & KEY_KIND_MACRO) {
        // A Row below -1 holds a command id with its sign turned: -5000 gives Id 5000. With -1
        // there is no id, and the item counts as enabled.
        if (binding.Row < -1) item.Id = uint16_t(-binding.Row);
        if (binding.Argument) text = binding.Argument;
        enabled = item.Id ? IsCommandEnabled(doc, item.Id, 1, nullptr) : 1;
    } else if (kind & KEY_KIND_STRING) {
        if (binding.Argument) text = binding.Argument;
        enabled = doc && CanEditDocument(doc);
    } else if (kind & KEY_KIND_KEY_MACRO) {
        if (binding.Argument) text = binding.Argument;
    } else {
        // The binding's own text goes before the command's standard label.
        if (binding.Argument) text = binding.Argument;
        else if (binding.Row >= 0) text = CommandLabelFromRow(binding.Row);
        if (binding.Row >= 0) {
            item.Id = CommandTable[binding.Row].Id;
            // The row is passed as its complement, so row 0 becomes -1 and stays distinct from the
            // positive ids passed elsewhere.
            enabled = IsCommandEnabled(doc, ~binding.Row, 1, nullptr);
        }
    }
    *changed |= SetItemLabel(item, row, text);
    return enabled;
}

void RefreshBar(HWND bar, BarItem* items, int ofToolBar, int modifiers, bool modifiersChanged, Document* doc)
{
    bool anyFunctionKey = false;
    // A negative X ends the item list. The second limit is the number of label rows, so i stays
    // within BarLabels.
    for (int i = 0; items[i].X >= 0 && i < BAR_LABEL_ITEMS; i++) {
        BarItem& item = items[i];
        char* row = BarLabels[ofToolBar ? 0 : 1][i];
        bool repaint = false;
        int enabled;
        int n = GetBarItemImage(i, ofToolBar);
        if (n) {
            anyFunctionKey = true;
            enabled = LabelFunctionKey(item, row, n, modifiers, doc, &repaint);
        } else if (item.Type == BAR_BUTTON && item.Id) {
            enabled = IsCommandEnabled(doc, item.Id, 1, nullptr);
        } else {
            // An item that is neither a function key nor a button with a command keeps its enabled
            // state.
            enabled = item.Enabled;
        }
        char live[BAR_LABEL_SIZE];
        // Comes after the function-key label, so a live text replaces it on an item that has both.
        if (LiveLabelText(item.LiveLabel, live, sizeof live)) repaint |= SetItemLabel(item, row, live);
        int state;
        if (item.Id && CommandCheckState(doc, item.Id, &state)) {
            uint8_t was = item.State;
            item.State = uint8_t((item.State | BAR_TOGGLE) & ~BAR_CHECKED) | (state ? BAR_CHECKED : 0);
            // The exclusive OR leaves only bits that differ, so setting BAR_TOGGLE for the first
            // time alone causes no repaint.
            if ((was ^ item.State) & BAR_CHECKED) repaint = true;
        }
        if (uint8_t(enabled ? 1 : 0) != item.Enabled) {
            item.Enabled = uint8_t(enabled ? 1 : 0);
            repaint = true;
        }
        if (repaint && !modifiersChanged) InvalidateBarItem(bar, i);
    }
    if (modifiersChanged && anyFunctionKey) InvalidateBarItem(bar, -1);
}

}  // namespace

int RefreshBarButtons()
{
    BarItem* tool = GetToolBarItems();
    BarItem* status = GetStatusBarItems();
    // Without both item lists nothing is touched, and the remembered state stays valid for the
    // next call.
    if (!tool || !status) return RememberedModifiers;
    // Has to come before RememberedModifiers is overwritten below, as its value -1 is the only
    // sign that the cache is out of date.
    if (RememberedModifiers == -1) ResetLabelCache();
    // GetKeyState sets the high bit while a key is down, which makes the 16-bit result negative.
    InputShift = GetKeyState(VK_SHIFT) < 0;
    InputCtrl = GetKeyState(VK_CONTROL) < 0;
    InputAlt = GetKeyState(VK_MENU) < 0;
    int modifiers = ModifierBits();
    Document* doc = MakeActiveDocumentCurrent();
    RefreshMacroToolBarButtons(doc);
    bool changed = modifiers != RememberedModifiers;
    HWND capture = GetCapture();
    // If a bar holds the mouse while the modifiers change, the pressed button is let go first,
    // since its label and command may be about to change.
    if (changed && capture && (capture == ToolBarWindow || capture == StatusBarWindow)) {
        ReleaseBarButtons(capture);
        ShowStatusMessage("");
    }
    if (ToolBarWindow && CommonSettings.ToolBar) RefreshBar(ToolBarWindow, tool, 1, modifiers, changed, doc);
    // The function keys share the status bar's window, so either setting is enough to refresh it.
    if (StatusBarWindow && (CommonSettings.StatusBar || CommonSettings.FunctionKey))
        RefreshBar(StatusBarWindow, status, 0, modifiers, changed, doc);
    // Stored only after both bars are done; the next call compares against it to see whether
    // labels must be drawn anew.
    RememberedModifiers = modifiers;
    return modifiers;
}
