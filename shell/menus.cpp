// Menus from the key-definition file: [MenuBar] (the frame's menu bar),
// [PopupMenu] (the text popups of a right click) and [KeyMenu] (popups
// that commands show at the frame's top left); the context menus of the
// bars, the window status line and the line-number margin; the keys
// written behind the command items of the frame menu.
// The built-in menus (resources 1 and 2) serve while the key file defines
// none.  A definition that stops at an error keeps what was read before it.
#include "shell/menus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/bars.h"
#include "display/font.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "editing/services.h"
#include "macrohost/macrocmds.h"
#include "macrohost/services.h"
#include "shell/settings/layout.h"
#include "shell/startup.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Turns a section of the key-definition file into a menu line by line, then shows menus built that
// way beside context menus put together on demand. BuildMenusFromDefinitions feeds each line to
// ReadMenuLine, which keeps the open popups in a small stack, and hands the finished menu to a
// global that owns it. InstallUserMenubar later gives the menu bar to the frame, so it has to run
// after the build and once the MDI client exists. ShowContextMenu picks a menu from the place
// clicked and destroys what it built itself. AddKeyNamesToMenus rewrites the frame's item texts
// and relies on KeyNamesFirstPass to know whether they already carry keys.
[[maybe_unused]] static const char Version[] = "@(#)menus.cpp version=2";

// Owned here between the build and the installation; InstallUserMenubar sets it back to 0 when the
// frame takes the menu over.
HMENU UserMenubar = 0;
// This handle and the next two point at popups inside the menu bar and own nothing: they die with
// the bar that contains them, so they must be cleared or checked with IsMenu when that bar is
// destroyed.
HMENU UserWindowMenu = 0;
HMENU HistoryPopup = 0;
HMENU MacroGroupPopup = 0;
HMENU ContextPopupMenu = 0;
HMENU KeyMenuHandle = 0;
// Cleared at the start of each ShowContextMenu call and left set after the menu closes, so it can
// still be read when the chosen command is handled.
uint16_t ContextMenuCommandId = 0;
// While 1, item texts hold no key names yet, so a TAB in them belongs to the text and is kept. Set
// to 0 after the first pass, and back to 1 when the user menus are destroyed.
int KeyNamesFirstPass = 1;

HMENU GetPopupMenuHandle() { return ContextPopupMenu; }

namespace {

// ---------------------------------------------------------------------------
// Definition lines

constexpr int MAX_CASCADE = 2;

// A popup that is still being filled and hangs in no menu yet, so the reader has to either append
// or destroy it.
struct OpenPopup {
    HMENU Menu;
    char* Title;  // a copy, held until the popup is appended
};

// State of one pass over a section. Levels[0..Level] are the open popups, outermost first; with
// MAX_CASCADE 2 that is a top-level popup and two cascades inside it.
struct MenuReader {
    int Kind;
    const char* Path;
    Profile* Source;
    HMENU Whole;
    OpenPopup Levels[MAX_CASCADE + 1];
    int Level = -1;  // -1: no top-level popup yet
};

// Uses the profile's current line number, so it has to be called before the next line is read.
void LogLine(const MenuReader& r, const char* message)
{
    IniErrorLogPrintf("%s %u:%s\r\n", r.Path, unsigned(r.Source->LineNumber), message);
}

// The keyword must be given in lower case, since only the text is folded, and only for A to Z. A
// text shorter than the keyword fails at its NUL, so nothing behind it is read.
bool StartsWithWord(const char* text, const char* keyword)
{
    size_t n = std::strlen(keyword);
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != keyword[i]) return false;
    }
    return true;
}

char* SkipBlanks(char* p)
{
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// The title has to outlive the line it came from, because a popup is appended only when it ends or
// the next one starts. A failed copy gives null, which AppendLevel shows as an empty title.
char* CopyTitle(const char* title)
{
    char* copy = strdup(title);
    if (!copy) LOG_ERROR0();
    return copy;
}

// Appends the popup of a level to the menu one level up (or to the whole
// menu) under its title.
void AppendLevel(MenuReader& r, int level)
{
    // Once appended, the popup belongs to its parent and is destroyed with it. The slot is cleared
    // so that neither the menu nor the title can be released a second time.
    OpenPopup& p = r.Levels[level];
    HMENU into = level == 0 ? r.Whole : r.Levels[level - 1].Menu;
    AppendMenu(into, MF_POPUP, UINT(uintptr_t(p.Menu)), p.Title ? p.Title : "");
    std::free(p.Title);
    p = OpenPopup{0, nullptr};
}

// For a popup that was not appended: no parent would destroy it, so it is destroyed here together
// with whatever cascades were already appended to it.
void DropLevel(MenuReader& r, int level)
{
    OpenPopup& p = r.Levels[level];
    if (p.Menu) DestroyMenu(p.Menu);
    std::free(p.Title);
    p = OpenPopup{0, nullptr};
}

// A new top-level popup: the previous one goes into the whole menu first.
void StartTopLevel(MenuReader& r, const char* title)
{
    // Top-level popups have no closing line of their own. The next one closes the previous here,
    // and the end of the section closes the last in BuildMenusFromDefinitions.
    if (r.Level == 0) AppendLevel(r, 0);
    HMENU popup = CreatePopupMenu();
    // The marker is recognised only in the menu bar and is cut from the visible title: "#Macro"
    // sets MacroGroupPopup and shows as "Macro".
    if (r.Kind == 0 && title[0]) {
        if (title[0] == '!') UserWindowMenu = popup;
        else if (title[0] == '*') HistoryPopup = popup;
        else if (title[0] == '#') MacroGroupPopup = popup;
        if (title[0] == '!' || title[0] == '*' || title[0] == '#') title++;
    }
    r.Levels[0] = OpenPopup{popup, CopyTitle(title)};
    r.Level = 0;
}

// One line; false when reading stops.
bool ReadMenuLine(MenuReader& r, char* line)
{
    char* p = SkipBlanks(line);
    if (*p == '"') {
        char* text = TakeQuotedString(&p);
        if (r.Level < 0) {
            LogLine(r, "menubar(popup)がありません");
            return false;
        }
        // The rest of the line is the command: trailing blanks and a carriage return are cut
        // first, as they would spoil the name lookup. With no name the item gets id 0.
        char* name = SkipBlanks(p);
        char* end = name + std::strlen(name);
        while (end > name && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) *--end = 0;
        uint16_t id = 0;
        // A leading '$' registers the rest as a macro and uses the id handed out for it; other
        // names are looked up among the commands.
        if (*name == '$') {
            id = RegisterMacroCommand(name + 1);
        } else if (*name) {
            id = CommandIdFromName(name);
            if (!id) {
                char message[PROFILE_LINE_SIZE + 32];
                std::snprintf(message, sizeof message, "定義名が不正です %s", name);
                LogLine(r, message);
                return true;
            }
        }
        AppendMenu(r.Levels[r.Level].Menu, MF_STRING, id, text ? text : "");
        return true;
    }
    if (StartsWithWord(p, "separator")) {
        if (r.Level < 0) {
            LogLine(r, "menubar(popup)がありません");
            return false;
        }
        AppendMenu(r.Levels[r.Level].Menu, MF_SEPARATOR, 0, nullptr);
        return true;
    }
    bool menubar = r.Kind == 0 && StartsWithWord(p, "menubar");
    bool popup = r.Kind != 0 && StartsWithWord(p, "popup");
    if (menubar || popup) {
        // Refused while a cascade is open, because StartTopLevel reuses slot 0 and would lose the
        // levels above it.
        if (r.Level > 0) {
            LogLine(r, "cascade レベルが不正です");
            return false;
        }
        // Placeholder for [PopupMenu] and [KeyMenu], whose top-level popups are shown on their
        // own, so that this title does not appear.
        const char* title = "test";
        if (menubar) {
            char* cursor = p + std::strlen("menubar");
            cursor = SkipBlanks(cursor);
            if (*cursor != '"') {
                LogLine(r, "文字列が不正です");
                return false;
            }
            title = TakeQuotedString(&cursor);
        }
        StartTopLevel(r, title);
        return true;
    }
    if (StartsWithWord(p, "cascade")) {
        if (r.Level < 0) {
            LogLine(r, "menubar(popup)がありません");
            return false;
        }
        // Checked before the increment: at level 2 another cascade would need Levels[3], one past
        // the end of the array.
        if (r.Level >= MAX_CASCADE) {
            LogLine(r, "cascade レベルが不正です");
            return false;
        }
        char* cursor = SkipBlanks(p + std::strlen("cascade"));
        if (*cursor != '"') {
            LogLine(r, "文字列が不正です");
            return false;
        }
        const char* title = TakeQuotedString(&cursor);
        r.Level++;
        r.Levels[r.Level] = OpenPopup{CreatePopupMenu(), CopyTitle(title)};
        return true;
    }
    if (StartsWithWord(p, "end")) {
        // Only a cascade can be ended. Level 0 stays open until the next top-level popup or the
        // end of the section.
        if (r.Level <= 0) {
            LogLine(r, "cascade レベルが不正です");
            return false;
        }
        AppendLevel(r, r.Level);
        r.Level--;
        return true;
    }
    LogLine(r, "不正な文字列があります");
    return false;
}

// Destroys the menu held before, with its popups, unless it is the same one. Passing 0 simply
// releases it.
void ReplaceMenu(HMENU* handle, HMENU menu)
{
    if (*handle && *handle != menu) DestroyMenu(*handle);
    *handle = menu;
}

// ---------------------------------------------------------------------------
// Showing menus

void TrackMenuAt(HMENU popup)
{
    // GetSubMenu answers 0 for a position without a popup, so a command for a missing menu ends
    // here without effect.
    if (!popup) return;
    POINT p{0, 0};
    // Keeps the popup below a tool bar of type 0: with a BarCharHeight of 16 it opens 26 pixels
    // down the client area, otherwise at its top edge.
    if (CommonSettings.ToolBar && CommonSettings.ToolBarType == 0) p.y = BarCharHeight + 10;
    ClientToScreen(FrameWindow, &p);
    SetActivateClickFlag(1);
    ReleaseBarButtons(ToolBarWindow);
    ReleaseBarButtons(StatusBarWindow);
    ShowStatusMessageF(nullptr);
    ReleaseCapture();
    TrackPopupMenu(popup, TPM_LEFTBUTTON, p.x, p.y, 0, FrameWindow, nullptr);
}

bool ActiveIsZoomed() { return ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow); }

// n counts from 1. For n = 1 the popup is at position 0, or at position 1 while the active
// document is maximised.
void ShowMenuBarPopup(int n)
{
    HMENU menu = FrameWindow ? GetMenu(FrameWindow) : 0;
    if (!menu) return;
    // With a maximised document its system menu holds position 0.
    TrackMenuAt(GetSubMenu(menu, ActiveIsZoomed() ? n : n - 1));
}

void ShowKeyMenuPopup(int n)
{
    if (KeyMenuHandle) TrackMenuAt(GetSubMenu(KeyMenuHandle, n - 1));
}

struct Item {
    uint16_t Id;  // 0: separator
    const char* Text;
};

void AppendItems(HMENU menu, const Item* items, int n)
{
    for (int i = 0; i < n; i++)
        if (items[i].Id) AppendMenu(menu, MF_STRING, items[i].Id, items[i].Text);
        else AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
}

void AppendPopup(HMENU menu, HMENU popup, const char* title)
{
    AppendMenu(menu, MF_POPUP, UINT(uintptr_t(popup)), title);
}

void AppendLineMarginItems(HMENU menu)
{
    AppendMenu(menu, MF_STRING, 2221, "行番号 on/off");
    AppendMenu(menu, MF_STRING, 2265, "ページ/行番号 切り替え");
    HMENU presets = CreatePopupMenu();
    AppendLayoutPresetItems(presets, 2965);
    AppendPopup(menu, presets, "行桁変更");
    static constexpr Item REST[] = {
        {2267, "縦/横書き編集の切り替え"}, {0, nullptr}, {2297, "メール文書 on/off"},
        {2299, "自動整形 on/off"}, {2289, "箇条書きはｲﾝﾃﾞﾝﾄ on/off"}, {0, nullptr},
        {2957, "書式設定(行桁)..."}, {2959, "書式設定(箇条書き)..."}, {0, nullptr}, {2977, "ヘルプ"},
    };
    AppendItems(menu, REST, int(std::size(REST)));
}

void AppendStatusLineItems(HMENU menu)
{
    static constexpr Item ITEMS[] = {
        {2223, "ステータスライン on/off"}, {2237, "ルーラ on/off"}, {2233, "編集禁止 on/off"}, {0, nullptr},
        {2953, "書式設定(表示)..."}, {0, nullptr}, {2973, "ヘルプ"},
    };
    AppendItems(menu, ITEMS, int(std::size(ITEMS)));
}

// helpText: null, or the help item's text (may be empty); barType 0 the
// tool bar, 1 the status bar, 2 a macro tool bar.
void AppendBarMenuItems(HMENU menu, const char* helpText, int barType)
{
    static constexpr Item ITEMS[] = {
        {2229, "ツールバー on/off"}, {2231, "ステータスバー on/off"}, {2293, "ファンクションキー on/off"},
        {0, nullptr}, {2717, "ツールバー設定..."}, {2951, "共通設定(ツールバー)..."},
        {1039, "キー定義ファイル編集"}, {0, nullptr},
    };
    AppendItems(menu, ITEMS, int(std::size(ITEMS)));
    const char* spec = ContextMenuCommandId >= FIRST_MACRO_COMMAND_ID ? MacroCommandSpec(ContextMenuCommandId) : nullptr;
    if (spec && spec[0]) AppendMenu(menu, MF_STRING, 2981, "マクロファイル編集");
    if (helpText && helpText[0]) AppendMenu(menu, MF_STRING, 2979, helpText);
    if (!helpText) {
        AppendMenu(menu, MF_STRING, 2971, "ツールバーヘルプ");
        if (barType != 2) AppendMenu(menu, MF_STRING, 2975, "ステータスバーヘルプ");
    } else if (barType == 1) {
        AppendMenu(menu, MF_STRING, 2975, "ステータスバーヘルプ");
    } else {
        AppendMenu(menu, MF_STRING, 2971, "ツールバーヘルプ");
    }
}

// A popup with the given items and a macro group.
HMENU SubPopup(void (*fill)(HMENU), int group)
{
    HMENU popup = CreatePopupMenu();
    fill(popup);
    AppendMacroMenuItems(popup, group, 1);
    return popup;
}

void FillBarItems(HMENU menu) { AppendBarMenuItems(menu, nullptr, 0); }

enum class Shape { Text, Bar, Margin, StatusLine };

bool IsBarWindow(HWND window)
{
    // Tested first, because a null window would equal a bar handle that is still 0.
    if (!window) return false;
    if (window == ToolBarWindow || window == StatusBarWindow) return true;
    char name[32] = "";
    GetClassName(window, name, sizeof name);
    return lstrcmpi(name, "VJToolBar") == 0;
}

// Anything but the active document window counts as text.
Shape ShapeAt(HWND window, Document* doc, POINT point)
{
    if (!doc || window != ActiveDocumentWindow) return Shape::Text;
    // Called before HeaderHeight is read, which is the depth of the status line used below.
    UpdateTextTopOffset(doc);
    int band = doc->HeaderHeight;
    int margin = LineNumberWidth(doc) + LeftGutterWidth(doc);
    // In vertical writing the status line runs down the right edge and the margin along the top.
    // With a client width of 800 and a band of 20, x = 781 is in the status line and x = 780 is
    // not.
    if (doc->TateYoko) {
        RECT client{};
        GetClientRect(window, &client);
        if (point.x > client.right - band) return Shape::StatusLine;
        if (point.y < margin) return Shape::Margin;
        return Shape::Text;
    }
    if (point.y < 0) return Shape::Text;
    // The status line is tested before the margin and so wins in the corner: with a band of 20 and
    // a margin of 40, the point (10, 5) is status line and (10, 20) is margin.
    if (point.y < band) return Shape::StatusLine;
    if (point.x < margin) return Shape::Margin;
    return Shape::Text;
}

// The help item of a bar menu: "ヘルプ(" + the button's text + ")".
void BarHelpText(HWND bar, WPARAM keyFlags, POINT point, char* out, int size)
{
    out[0] = 0;
    uint16_t id = ContextMenuCommandId;
    // Leaves the text empty when no button was hit or when its macro has no help, and
    // AppendBarMenuItems then adds no item for it.
    if (!(id > 0 && (id < FIRST_MACRO_COMMAND_ID || HasMacroCommandHelp(id)))) return;
    const char* status = reinterpret_cast<const char*>(GetBarHitInfo(bar, 1, keyFlags, point));
    // A leading byte 1 is not part of the visible text.
    if (status && status[0] == 1) status++;
    char text[101] = "";
    if (status) StrCopyN(text, status, sizeof text);
    StrTruncateDbcs(text, 40);
    if (text[0]) std::snprintf(out, size_t(size), "ヘルプ(%s)", text);
    else std::snprintf(out, size_t(size), "ヘルプ");
}

}  // namespace

void BuildMenusFromDefinitions(Profile* profile, int kind, const char* path)
{
    static constexpr const char* SECTIONS[] = {"MenuBar", "PopupMenu", "KeyMenu"};
    if (kind < 0 || kind > 2 || !profile) return;
    char line[PROFILE_LINE_SIZE];
    // Returning here keeps the menu from an earlier build, since the global is replaced only at
    // the end.
    if (!ProfileFirstLine(profile, SECTIONS[kind], line) && !ProfileStepOverLongLines(profile, line, path)) return;
    MenuReader r{kind, path ? path : "", profile, CreateMenu(), {}, -1};
    if (!r.Whole) return;
    bool more = true;
    do {
        if (!ReadMenuLine(r, line)) break;
        more = ProfileNextLine(profile, line) || ProfileStepOverLongLines(profile, line, path);
    } while (more);
    // A cascade without its end line is thrown away with its contents, innermost first: from level
    // 2, slots 2 and 1 are dropped. The top-level popup around it is still appended below.
    if (r.Level > 0) {
        LogLine(r, "cascade レベルが不正です");
        while (r.Level > 0) DropLevel(r, r.Level--);
    }
    if (r.Level == 0) AppendLevel(r, 0);
    if (kind == 0) {
        ReplaceMenu(&UserMenubar, r.Whole);
        // The old bar's popups were destroyed with it just before, so a handle this definition did
        // not set anew may be stale. The same check clears a handle whose popup was thrown away
        // unfinished.
        if (UserWindowMenu && !IsMenu(UserWindowMenu)) UserWindowMenu = 0;
        if (HistoryPopup && !IsMenu(HistoryPopup)) HistoryPopup = 0;
        if (MacroGroupPopup && !IsMenu(MacroGroupPopup)) MacroGroupPopup = 0;
    } else if (kind == 1) {
        ReplaceMenu(&ContextPopupMenu, r.Whole);
    } else {
        ReplaceMenu(&KeyMenuHandle, r.Whole);
    }
}

void InstallUserMenubar()
{
    // Without an MDI client the menu stays in UserMenubar, so a later call can still install it.
    if (!UserMenubar || !MdiClientWindow) return;
    HMENU old = HMENU(SendMessage(MdiClientWindow, WM_MDISETMENU, 0, MAKELPARAM(UserMenubar, UserWindowMenu)));
    // A menu that is no longer attached to a window is not destroyed by the system. The comparison
    // protects the menu just installed.
    if (old && old != UserMenubar) DestroyMenu(old);
    DrawMenuBar(FrameWindow);
    // The frame destroys its menu with itself; a handle kept here would let DestroyUserMenus
    // destroy it as well.
    UserMenubar = 0;
}

void DestroyUserMenus()
{
    ReplaceMenu(&ContextPopupMenu, 0);
    ReplaceMenu(&UserMenubar, 0);
    ReplaceMenu(&KeyMenuHandle, 0);
    // Cleared by hand because ReplaceMenu resets just the menu that contained these popups.
    UserWindowMenu = HistoryPopup = MacroGroupPopup = 0;
    KeyNamesFirstPass = 1;
}

int ShowContextMenu(HWND window, WPARAM keyFlags, LPARAM lParam, int kind)
{
    ContextMenuCommandId = 0;
    // No menu opens while the frame is disabled, as under a modal dialog, or while a window of
    // this thread has captured the mouse, as during a drag.
    if (!FrameWindow || !IsWindowEnabled(FrameWindow) || GetCapture()) return 0;
    Document* doc = nullptr;
    if (ActiveDocumentWindow) {
        // Run before CurrentDocument is read, so that the pointer belongs to the active window.
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
        doc = CurrentDocument;
    }
    // The halves are signed: 0xFFF6 is -10, a point left of or above the client area.
    POINT point{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    Shape shape = Shape::Text;
    switch (kind) {
    case 1: shape = Shape::Text; break;
    // The fixed bar menus replace the caller's window, so that the point is taken relative to the
    // bar and the menu opens there.
    case 2: window = ToolBarWindow; shape = Shape::Bar; break;
    case 3: window = StatusBarWindow; shape = Shape::Bar; break;
    case 4: shape = Shape::Margin; break;
    case 5: shape = Shape::StatusLine; break;
    default:
        if (IsBarWindow(window)) {
            shape = Shape::Bar;
            // Stored before the menu is built, because the help text and the macro item depend on
            // it.
            ContextMenuCommandId = uint16_t(GetBarHitInfo(window, 0, keyFlags, point));
        } else {
            shape = ShapeAt(window, doc, point);
        }
    }
    // What was built or loaded here is destroyed at the end; track may also point into
    // ContextPopupMenu, which has to survive.
    HMENU built = 0, loaded = 0, track = 0;
    switch (shape) {
    case Shape::Margin:
        built = CreatePopupMenu();
        AppendLineMarginItems(built);
        AppendMenu(built, MF_SEPARATOR, 0, nullptr);
        AppendPopup(built, SubPopup(AppendStatusLineItems, 4), "ステータスライン");
        AppendPopup(built, SubPopup(FillBarItems, 3), "ツールバー");
        AppendMacroMenuItems(built, 5, 1);
        track = built;
        break;
    case Shape::StatusLine:
        built = CreatePopupMenu();
        AppendStatusLineItems(built);
        AppendMenu(built, MF_SEPARATOR, 0, nullptr);
        AppendPopup(built, SubPopup(AppendLineMarginItems, 5), "行番号/整形");
        AppendPopup(built, SubPopup(FillBarItems, 3), "ツールバー");
        AppendMacroMenuItems(built, 4, 1);
        track = built;
        break;
    case Shape::Bar: {
        char help[128];
        BarHelpText(window, keyFlags, point, help, sizeof help);
        char name[32] = "";
        if (window) GetClassName(window, name, sizeof name);
        // The two main bars are told by handle; of the rest, class "VJToolBar" means a macro tool
        // bar and anything else counts as the status bar.
        int barType = window == ToolBarWindow ? 0 : (window != StatusBarWindow && lstrcmpi(name, "VJToolBar") == 0) ? 2 : 1;
        built = CreatePopupMenu();
        AppendBarMenuItems(built, help, barType);
        AppendMenu(built, MF_SEPARATOR, 0, nullptr);
        AppendPopup(built, SubPopup(AppendStatusLineItems, 4), "ステータスライン");
        AppendPopup(built, SubPopup(AppendLineMarginItems, 5), "行番号/整形");
        AppendMacroMenuItems(built, 3, 1);
        track = built;
        break;
    }
    case Shape::Text: {
        HMENU menu = ContextPopupMenu;
        if (!menu) menu = loaded = LoadMenu(hInstance, MAKEINTRESOURCE(2));
        // The second popup is meant for text with a selection, the first for text without.
        int index = doc && doc->SelectState ? 1 : 0;
        track = menu ? GetSubMenu(menu, index) : 0;
        // A [PopupMenu] of one popup serves with a selection too.
        if (!track && menu) track = GetSubMenu(menu, 0);
        break;
    }
    }
    SetActivateClickFlag(1);
    // Marks the left button as held in this thread's key state just before tracking; the other
    // entries are written back as they were read.
    if (CommonSettings.TrackPopup && !IsWindows95()) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_LBUTTON] = 0x80;
        SetKeyboardState(keys);
    }
    POINT screen = point;
    if (window) ClientToScreen(window, &screen);
    if (track) TrackPopupMenu(track, TPM_LEFTBUTTON, screen.x, screen.y, 0, FrameWindow, nullptr);
    // TrackPopupMenu returns after the menu has closed and sends the choice to the frame as a
    // message, so the menu is no longer needed. Its sub-popups go with it.
    if (built) DestroyMenu(built);
    if (loaded) DestroyMenu(loaded);
    return 1;
}

// ---------------------------------------------------------------------------
// Key names behind the items

// The item text (255 bytes), a TAB, the keys (30) and the NUL.
constexpr int KEY_NAME_ITEM_SIZE = 255 + 1 + 30 + 1;

void AddKeyNamesToMenu(HMENU menu)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            AddKeyNamesToMenu(sub);
            continue;
        }
        unsigned id = GetMenuItemID(menu, i);
        // Skips separators (id 0) and ids outside the command ranges: 2221 passes and 2222 does
        // not, while from 6001 to 7000 even ids pass too.
        bool command = (id % 2 == 1 && id >= 1001 && id <= 4999) || (id >= 6001 && id <= 7000);
        if (!command) continue;
        char text[KEY_NAME_ITEM_SIZE];
        // Reads at most 255 bytes and the NUL, which leaves room in the buffer for the TAB and 30
        // bytes of keys.
        if (!GetMenuString(menu, UINT(i), text, 256, MF_BYPOSITION) || !text[0]) continue;
        if (!KeyNamesFirstPass)
            if (char* tab = std::strchr(text, '\t')) *tab = 0;
        // These ids stand for places in a macro group, so the keys are looked up for the command
        // behind them; a place without a command is left as it is.
        if (id >= 6601) {
            id = MacroMenuItemCommand(id);
            if (!id) continue;
        }
        char keys[KEY_NAME_ITEM_SIZE];
        CommandKeysText(uint16_t(id), keys, 0);
        size_t used = std::strlen(text);
        // On a later pass "Save", TAB, "Ctrl+S" was first cut back to "Save", so changed key
        // bindings replace the old names and do not pile up. The TAB is written even when no key
        // is bound.
        std::snprintf(text + used, sizeof text - used, "\t%.30s", keys);
        ModifyMenu(menu, UINT(i), MF_BYPOSITION | MF_STRING, id, text);
    }
}

void AddKeyNamesToMenus()
{
    HMENU menu = FrameWindow ? GetMenu(FrameWindow) : 0;
    if (!CommonSettings.PulldownMenuKey || !menu) return;
    int count = GetMenuItemCount(menu);
    // Starts at 1 with a maximised document, to leave the system menu at position 0 untouched.
    for (int i = ActiveIsZoomed() ? 1 : 0; i < count; i++)
        if (HMENU sub = GetSubMenu(menu, i)) AddKeyNamesToMenu(sub);
    KeyNamesFirstPass = 0;
}

// ---------------------------------------------------------------------------
// Commands

void MenuBar1(Document*) { ShowMenuBarPopup(1); }
void MenuBar2(Document*) { ShowMenuBarPopup(2); }
void MenuBar3(Document*) { ShowMenuBarPopup(3); }
void MenuBar4(Document*) { ShowMenuBarPopup(4); }
void MenuBar5(Document*) { ShowMenuBarPopup(5); }
void MenuBar6(Document*) { ShowMenuBarPopup(6); }
void MenuBar7(Document*) { ShowMenuBarPopup(7); }
void MenuBar8(Document*) { ShowMenuBarPopup(8); }
void MenuBar9(Document*) { ShowMenuBarPopup(9); }
// The number counts the popups of [KeyMenu] from 1; without such a section the command does
// nothing.
void MenuKey1(Document*) { ShowKeyMenuPopup(1); }
void MenuKey2(Document*) { ShowKeyMenuPopup(2); }
void MenuKey3(Document*) { ShowKeyMenuPopup(3); }
void MenuKey4(Document*) { ShowKeyMenuPopup(4); }
void MenuKey5(Document*) { ShowKeyMenuPopup(5); }
void MenuKey6(Document*) { ShowKeyMenuPopup(6); }
void MenuKey7(Document*) { ShowKeyMenuPopup(7); }
void MenuKey8(Document*) { ShowKeyMenuPopup(8); }
void MenuKey9(Document*) { ShowKeyMenuPopup(9); }
// This and the following commands pass the point (0, 0), so their menus open at the top left of
// the document window or of the bar.
void MenuPopup(Document*) { ShowContextMenu(ActiveDocumentWindow, 0, 0, 1); }
void MenuToolBar(Document*) { ShowContextMenu(ActiveDocumentWindow, 0, 0, 2); }
void MenuStatusBar(Document*) { ShowContextMenu(ActiveDocumentWindow, 0, 0, 3); }
void MenuLine(Document*) { ShowContextMenu(ActiveDocumentWindow, 0, 0, 4); }
void MenuStatusLine(Document*) { ShowContextMenu(ActiveDocumentWindow, 0, 0, 5); }
