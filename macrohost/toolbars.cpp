// Macro tool bars: up to 10 floating bars of up to 50 buttons, described
// member by member into a scratch record within one run and then created
// as bar windows; each button runs an editor command or a macro command.
// A bar's position is remembered by its name for the whole program run
// and in [Macro] TBar01.. of VJW.INI.
#include "macrohost/toolbars.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/barwindow.h"
#include "display/font.h"
#include "display/services.h"
#include "editing/buttonicon.h"
#include "editing/commands.h"
#include "editing/keymacro.h"
#include "editing/menustate.h"
#include "editing/services.h"
#include "macrohost/host.h"
#include "macrohost/services.h"
#include "macrohost/members.h"
#include "shell/services.h"
#include "textstore/settings.h"

// Macro members describe one bar in Scratch, and creating it moves that record into a free slot of
// Bars beside its new window. A plain struct copy does the move, so each text and icon must keep
// exactly one owner: the source is reset without freeing, or its shell alone is freed. When a bar
// window closes, MacroToolBarClosed stores its position under the bar's name and frees the record.
// The Positions table outlives the bars, so a bar of the same name opens where the last one stood.
// A click sends the button's id to the frame as a command.
[[maybe_unused]] static const char Version[] = "@(#)toolbars.cpp version=2";

inline constexpr int MACRO_BAR_COUNT = 10;
inline constexpr int MACRO_BAR_BUTTONS = 50;
inline constexpr int BAR_POSITION_COUNT = 100;
// The token of an editor member in compiled code: the byte, then its row.
inline constexpr uint8_t MEMBER_TOKEN = 0xE3;
// Rows from this one on are looked up as commands when a button is added; a lower row is read as
// an ordinary text argument.
inline constexpr int MEMBER_ROW_COUNT = 318;

// Owns its name, title, item texts, tips, icons and images. The items in use end at the first one
// whose X is negative.
struct MacroToolBarRecord {
    HWND Window;
    char* Name;
    char* Title;
    // One more than the button limit, so that a full bar still has room for its end mark.
    BarItem Items[MACRO_BAR_BUTTONS + 1];
    // Kept so that RecreateMacroToolBars can lay the bar out the same way again.
    int16_t Layout;
};

// A null entry is a free slot.
static MacroToolBarRecord* Bars[MACRO_BAR_COUNT];
static MacroToolBarRecord* Scratch;

// A null Name marks a free entry. Entries are given up only when the whole table is freed.
struct ToolBarPosition {
    int16_t X, Y;
    char* Name;
};
static ToolBarPosition* Positions;

// Screen place of the button whose command is running, all zero at other times; @ToolBarDownPos
// answers from it.
static RECT ClickedButton;

// ---------------------------------------------------------------------------
// Records

static void ResetItems(MacroToolBarRecord* r)
{
    // Nothing is freed here, so the items must already have been freed or handed to another
    // record.
    InitBarItems(r->Items, MACRO_BAR_BUTTONS + 1);
    // A null Text is how MacroAddToolBarButton recognises a free item.
    for (BarItem& item : r->Items) item.Text = nullptr;
    r->Items[0].X = -1;
}

// Frees what the record owns: names, texts, icons, images.
static void FreeRecordContents(MacroToolBarRecord* r)
{
    free(r->Name);
    free(r->Title);
    r->Name = r->Title = nullptr;
    for (BarItem& item : r->Items) {
        free(const_cast<char*>(item.Text));
        free(const_cast<char*>(item.ToolTip));
        if (item.Icon) DestroyIcon(item.Icon);
        if (item.DisabledImage) DeleteObject(item.DisabledImage);
        // Cleared pointers make a second call on the same record harmless.
        item.Text = item.ToolTip = nullptr;
        item.Icon = 0;
        item.DisabledImage = 0;
        // Tested after the frees, so whatever the end mark itself holds is released too.
        if (item.X < 0) break;
    }
}

void ResetMacroToolBarScratch()
{
    if (!Scratch) Scratch = static_cast<MacroToolBarRecord*>(calloc(1, sizeof(MacroToolBarRecord)));
    if (!Scratch) return;
    Scratch->Window = 0;
    // The pointers are dropped, not freed, because CreateMacroToolBar has just given them to a
    // bar. A caller whose scratch still owns its texts calls FreeMacroToolBarScratch instead.
    Scratch->Name = Scratch->Title = nullptr;
    ResetItems(Scratch);
}

void FreeMacroToolBarScratch()
{
    if (!Scratch) return;
    // Only the contents go; the record itself stays allocated for the next description.
    FreeRecordContents(Scratch);
    ResetItems(Scratch);
}

static MacroToolBarRecord* FindBar(const char* name)
{
    for (MacroToolBarRecord* r : Bars)
        if (r && r->Name && strcmp(r->Name, name) == 0) return r;
    return nullptr;
}

static int FindBarSlot(HWND window)
{
    for (int i = 0; i < MACRO_BAR_COUNT; i++)
        if (Bars[i] && Bars[i]->Window == window) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Positions

int AllocMacroToolBarPositions()
{
    if (!Positions) Positions = static_cast<ToolBarPosition*>(calloc(BAR_POSITION_COUNT, sizeof(ToolBarPosition)));
    return Positions != nullptr;
}

void RememberMacroToolBarPosition(const char* name, int x, int y)
{
    if (!Positions || !name) return;
    int slot = -1;
    // The whole table is searched for the name before a free entry is taken, so a name never gets
    // two entries. Once all 100 are taken, a new name is dropped while known names still update.
    for (int i = 0; i < BAR_POSITION_COUNT && slot < 0; i++)
        if (Positions[i].Name && strcmp(Positions[i].Name, name) == 0) slot = i;
    for (int i = 0; i < BAR_POSITION_COUNT && slot < 0; i++)
        if (!Positions[i].Name && (Positions[i].Name = strdup(name))) slot = i;
    if (slot < 0) return;
    Positions[slot].X = int16_t(x);
    Positions[slot].Y = int16_t(y);
}

static bool FindRememberedPosition(const char* name, int* x, int* y)
{
    // When the name is not found, x and y stay as the caller set them; CreateMacroToolBar relies
    // on this for its 0, 0 default.
    for (int i = 0; Positions && i < BAR_POSITION_COUNT; i++)
        if (Positions[i].Name && strcmp(Positions[i].Name, name) == 0) {
            *x = Positions[i].X;
            *y = Positions[i].Y;
            return true;
        }
    return false;
}

int ForEachMacroToolBarPosition(void (*visit)(int index, const char* name, int x, int y, void* data), void* data)
{
    int n = 0;
    for (int i = 0; Positions && i < BAR_POSITION_COUNT; i++)
        if (Positions[i].Name) visit(i, Positions[i].Name, Positions[i].X, Positions[i].Y, data), n++;
    return n;
}

void FreeMacroToolBarPositions()
{
    if (!Positions) return;
    for (int i = 0; i < BAR_POSITION_COUNT; i++) free(Positions[i].Name);
    free(Positions);
    Positions = nullptr;
}

static void RememberWindowPosition(MacroToolBarRecord* r)
{
    RECT rect{};
    // Needs a live window, so callers do this before destroying it.
    if (r->Window && GetWindowRect(r->Window, &rect)) RememberMacroToolBarPosition(r->Name, rect.left, rect.top);
}

// ---------------------------------------------------------------------------
// Creating and closing

static void OnMacroToolBarButton(uint16_t id, RECT* rect)
{
    // Cleared first, so a refused click leaves no rectangle from an earlier one.
    ClickedButton = RECT{};
    // Clicks are ignored while the frame is disabled, as under a modal dialog, and while a key
    // macro or a macro runs.
    if (!FrameWindow || !IsWindowEnabled(FrameWindow) || KeyMacroPlaying || MacroRunning) return;
    // A label carries id -1, which is 0xFFFF in 16 bits.
    if (id == 0xFFFF) return;
    // The command should find the focus in the document, not on the bar.
    if (ActiveDocumentWindow && GetFocus() != ActiveDocumentWindow) SetFocus(ActiveDocumentWindow);
    if (rect) ClickedButton = *rect;
    // SendMessage returns only after the command has been handled, so the rectangle is valid
    // throughout it and can be cleared right after.
    SendMessage(FrameWindow, WM_COMMAND, id, 0);
    ClickedButton = RECT{};
}

void SetClickedToolBarButton(const RECT* rect) { ClickedButton = rect ? *rect : RECT{}; }

// Turns the scratch record into a visible bar and answers 1. On each failure it answers 0 with
// Scratch untouched. If either coordinate is negative, both are dropped and the remembered
// position is used.
static int CreateMacroToolBar(int x, int y, int layout)
{
    int slot = -1;
    for (int i = 0; i < MACRO_BAR_COUNT && slot < 0; i++)
        if (!Bars[i]) slot = i;
    if (slot < 0 || !Scratch) return 0;
    MacroToolBarRecord* r = static_cast<MacroToolBarRecord*>(calloc(1, sizeof(MacroToolBarRecord)));
    if (!r) return 0;
    HWND bar = CreateBarWindow(hInstance, 0, FrameWindow, 200, 50, BarFont);
    if (!bar) {
        free(r);
        return 0;
    }
    SetBarGrayDisabled(bar, !CommonSettings.ToolBarCheck);
    SetBarEmbossDisabled(bar, CommonSettings.TIconGray);
    // Set before the style is read back for the frame size below.
    SetWindowLong(bar, GWL_STYLE, GetWindowLong(bar, GWL_STYLE) | WS_SYSMENU);
    *r = *Scratch;
    // The copy above moved the texts and icons to r; resetting the scratch without freeing leaves
    // r their only owner.
    ResetMacroToolBarScratch();
    r->Window = bar;
    r->Layout = int16_t(layout);
    // From here FindBarSlot knows the window, so its closing notice frees the record.
    Bars[slot] = r;
    // A button whose text begins with a line break starts a new row in row
    // layout (the bar's layout treats it so).
    LayoutBarItems(bar, r->Items, 5, 3, layout);
    // Finds the far edges of the laid-out items. With the last item at X 100 and 24 wide, right is
    // 124 and the client area becomes 129 wide.
    int right = 0, bottom = 0;
    for (const BarItem& item : r->Items) {
        if (item.X < 0) break;
        if (item.X + item.Width > right) right = item.X + item.Width;
        if (item.Y + item.Height > bottom) bottom = item.Y + item.Height;
    }
    RECT frame{0, 0, right + 5, bottom + 3};
    AdjustWindowRect(&frame, DWORD(GetWindowLong(bar, GWL_STYLE)), FALSE);
    // AdjustWindowRect moves left and top below zero, so the differences include the borders and
    // the title.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowText(bar, r->Title ? r->Title : "");
    if (x < 0 || y < 0) {
        x = y = 0;
        FindRememberedPosition(r->Name, &x, &y);
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Pulls the bar back from the right edge: on a 1024 wide screen a 300 wide bar asked for at
    // 900 goes to 724.
    if (x + width > screenWidth) x = screenWidth - width;
    // The bottom edge may pass the screen by a caption's height less a border before the bar is
    // moved up.
    if (y + height > screenHeight + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER))
        y = screenHeight - height;
    // Comes after the pull-back, which goes negative for a bar larger than the screen: 1024 - 1100
    // gives -76, and the bar starts at 0.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(bar, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetBarItems(hInstance, bar, 0, OnMacroToolBarButton, r->Items);
    ShowWindow(bar, SW_SHOWNOACTIVATE);
    // Creating a bar must not take the keyboard away from the editor.
    if (FrameWindow) SetFocus(FrameWindow);
    return 1;
}

void MacroToolBarClosed(LPARAM window)
{
    const int slot = FindBarSlot(HWND(window));
    // Not a macro bar, so it may be the editor's own tool bar; RememberToolBarPosition checks
    // that.
    if (slot < 0) {
        RememberToolBarPosition(window);
        return;
    }
    MacroToolBarRecord* r = Bars[slot];
    // Must come before the frees, as it needs the record's name and window.
    RememberWindowPosition(r);
    FreeRecordContents(r);
    free(r);
    Bars[slot] = nullptr;
}

void RememberToolBarPosition(LPARAM window)
{
    if (!ToolBarWindow || HWND(window) != ToolBarWindow) return;
    // With the bar switched on and of type 0, the stored floating position is left alone.
    if (CommonSettings.ToolBar && CommonSettings.ToolBarType == 0) return;
    RECT rect{};
    if (!GetWindowRect(ToolBarWindow, &rect)) return;
    // A negative coordinate is stored as its 16-bit pattern: -5 becomes 65531.
    CommonSettings.FToolBarx = uint16_t(rect.left);
    CommonSettings.FToolBary = uint16_t(rect.top);
}

void RecreateMacroToolBars()
{
    for (int i = 0; i < MACRO_BAR_COUNT; i++) {
        MacroToolBarRecord* r = Bars[i];
        if (!r || !Scratch) continue;
        // The slot is emptied before the window is destroyed. Otherwise the closing notice would
        // find the record and free texts and icons that have moved to Scratch.
        Bars[i] = nullptr;
        RememberWindowPosition(r);
        HWND window = r->Window;
        const int16_t layout = r->Layout;
        // A bar still being described is discarded here, because the next line overwrites the
        // scratch.
        FreeMacroToolBarScratch();
        *Scratch = *r;
        // Frees only the shell; its contents now belong to Scratch.
        free(r);
        Scratch->Window = 0;
        if (window) DestroyWindow(window);
        for (BarItem& item : Scratch->Items) {
            if (item.X < 0) break;
            item.X = item.Y = 0;
            // Text sizes are cleared to be worked out again by the layout. An icon's size came
            // from LoadCommandIcon and is kept.
            if (!item.Icon) item.Width = item.Height = 0;
            // The old child window went with the destroyed bar.
            item.Child = 0;
        }
        // The negative coordinates select the position remembered a few steps above. The new bar
        // takes slot i or a lower free one, so this loop does not meet it again.
        CreateMacroToolBar(-1, -1, layout);
    }
}

void RefreshMacroToolBarButtons(Document* doc)
{
    for (MacroToolBarRecord* r : Bars) {
        if (!r) continue;
        for (int i = 0; i <= MACRO_BAR_BUTTONS; i++) {
            BarItem& item = r->Items[i];
            if (item.X < 0) break;
            // Labels have no command whose state could be asked.
            if (item.Type != BAR_BUTTON) continue;
            bool repaint = false;
            // Reduced to 0 or 1 so that the comparison with the stored value is exact.
            const uint8_t enabled = IsCommandEnabled(doc, item.Id, 1, nullptr) ? 1 : 0;
            if (enabled != item.Enabled) {
                item.Enabled = enabled;
                repaint = true;
            }
            // A button of a toggling command shows its state checked; a
            // toggle of a document's setting shows unchecked without one.
            int state = 0;
            const uint8_t was = item.State;
            if (CommandCheckState(doc, item.Id, &state))
                item.State = uint8_t((item.State | BAR_TOGGLE) & ~BAR_CHECKED) | (state ? BAR_CHECKED : 0);
            else if (!doc && (item.State & BAR_TOGGLE))
                item.State &= uint8_t(~BAR_CHECKED);
            // Only a change of the checked bit counts; an item that merely gains the toggle bit is
            // not redrawn for it.
            if ((was ^ item.State) & BAR_CHECKED) repaint = true;
            if (repaint) InvalidateBarItem(r->Window, i);
        }
    }
}

void CloseMacroToolBars()
{
    // A closing notice handled by MacroToolBarClosed remembers the position and empties the slot.
    // The second loop frees the records still left.
    for (MacroToolBarRecord*& r : Bars)
        if (r && r->Window && IsWindow(r->Window)) DestroyWindow(r->Window);
    for (MacroToolBarRecord*& r : Bars)
        if (r) {
            FreeRecordContents(r);
            free(r);
            r = nullptr;
        }
    if (Scratch) {
        FreeRecordContents(Scratch);
        free(Scratch);
        Scratch = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Members

static char* CopyText(const char* text, uint16_t length)
{
    // The sum is unsigned int, so a length of 65535 asks for 65536 bytes and does not wrap to 0.
    char* copy = static_cast<char*>(malloc(length + 1u));
    if (!copy) return nullptr;
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

static intptr_t MemberToolBar(int16_t)
{
    MethodArguments args;
    const char* name = nullptr;
    uint16_t nameLength = 0;
    const char* title = "";
    uint16_t titleLength = 0;
    if (!args.Text(&name, &nameLength)) return 0;
    if (args.Comma() && !args.Text(&title, &titleLength)) return 0;
    args.Finish();
    if (!Scratch) ResetMacroToolBarScratch();
    if (!Scratch) return RaiseMacroError(12), 0;
    // FindBar needs a terminated string, so the name is copied before the check; the same copy
    // then becomes the record's name.
    char* copy = CopyText(name, nameLength);
    if (!copy) return RaiseMacroError(12), 0;
    // Refused when a description has already been named but not yet created, or when a bar of that
    // name is open.
    if (Scratch->Name || FindBar(copy)) {
        free(copy);
        return RaiseMacroErrorText("@ToolBar が重複しています"), 0;
    }
    Scratch->Name = copy;
    Scratch->Title = CopyText(title, titleLength);
    return 0;
}

// Appends one item to the scratch bar: text or icon name, then optionally a command, a tip and,
// for icons only, a number used while loading. Without a usable command the item becomes a label.
static intptr_t MacroAddToolBarButton(bool icon)
{
    MethodArguments args;
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Text(&text, &length)) return 0;
    int32_t id = -1;
    char tip[128] = "";
    int32_t withName = 0;
    bool hasWithName = false;
    if (args.Comma()) {
        const uint8_t* c = args.Cursor;
        // The row follows the token low byte first: E3 40 01 gives 0x0140, row 320, which is past
        // the 318 member rows and is looked up in the property table.
        const int row = c[0] == MEMBER_TOKEN ? c[1] | (c[2] << 8) : -1;
        const MacroPropertyEntry* table = MacroPropertyTable();
        if (row >= MEMBER_ROW_COUNT && table[row].Name) {
            id = int32_t(table[row].Handler);
            // Steps over the token and the two row bytes, which args.Text has not consumed.
            args.Cursor += 3;
        } else if (*args.Cursor != ',') {
            const char* spec = nullptr;
            uint16_t specLength = 0;
            if (!args.Text(&spec, &specLength)) return 0;
            char copy[MACRO_SPEC_SIZE];
            // An overlong command is an error and is not cut, since a shortened one could mean
            // something else.
            if (specLength >= MACRO_SPEC_SIZE) return RaiseMacroError(16), 0;
            memcpy(copy, spec, specLength);
            copy[specLength] = 0;
            id = RegisterMacroCommand(copy);
            if (!id) id = -1;
        }
        if (args.Comma()) {
            // The tip may be left empty to reach the argument after it.
            if (args.More()) {
                const char* t = nullptr;
                uint16_t tl = 0;
                if (!args.Text(&t, &tl)) return 0;
                // Cut to 127 bytes so that the end byte fits.
                const int n = tl < sizeof tip - 1 ? tl : int(sizeof tip - 1);
                memcpy(tip, t, size_t(n));
                tip[n] = 0;
            }
            if (icon && args.Comma()) {
                if (!args.Int(&withName)) return 0;
                hasWithName = true;
            }
        }
    }
    args.Finish();
    if (!Scratch) return 0;
    int slot = -1;
    // Items fill from the front, so the first without text is the next one; a 51st button is
    // ignored silently.
    for (int i = 0; i < MACRO_BAR_BUTTONS && slot < 0; i++)
        if (!Scratch->Items[i].Text) slot = i;
    if (slot < 0) return 0;
    BarItem& item = Scratch->Items[slot];
    int width = 0, height = 0;
    HICON handle = 0;
    if (icon) {
        // The argument replaces this setting only while the icon loads; the user's own value is
        // put back straight after.
        const uint8_t saved = CommonSettings.ToolBarIconName;
        CommonSettings.ToolBarIconName = uint8_t(hasWithName ? withName : 0);
        char name[PROPERTY_TEXT_SIZE];
        const int n = length < PROPERTY_TEXT_SIZE - 1 ? length : PROPERTY_TEXT_SIZE - 1;
        memcpy(name, text, size_t(n));
        name[n] = 0;
        handle = LoadCommandIcon(name[0] ? name : nullptr, &width, &height, id);
        CommonSettings.ToolBarIconName = saved;
    }
    item.X = item.Y = 0;
    item.Text = CopyText(text, length);
    if (!item.Text) return RaiseMacroError(12), 0;
    item.Type = id != -1 ? BAR_BUTTON : BAR_LABEL;
    item.State = 0;
    // For a label, -1 becomes 0xFFFF, the id that OnMacroToolBarButton ignores.
    item.Id = uint16_t(id);
    item.Icon = handle;
    item.Enabled = 1;
    if (tip[0]) item.ToolTip = strdup(tip);
    else if (GetIconLibrary() && id >= 1000 && id <= 5000) {
        char resource[128] = "";
        if (LoadString(GetIconLibrary(), UINT(id), resource, sizeof resource) > 0) item.ToolTip = strdup(resource);
    }
    if (handle) {
        item.Width = int16_t(width);
        item.Height = int16_t(height);
    }
    // Moves the end mark behind the new item. The slot is at most 49, so this reaches at most the
    // spare item 50.
    Scratch->Items[slot + 1].X = -1;
    return 0;
}

// Serves two members: the binding of @ToolBarIcon carries data, that of @ToolBarButton has none.
static intptr_t MemberToolBarButton(int16_t) { return MacroAddToolBarButton(MacroMemberData != nullptr); }

static intptr_t MemberToolBarCreate(int16_t)
{
    MethodArguments args;
    // Defaults are the remembered position and layout 1. An omitted argument keeps its default:
    // "10,,2" gives 10, -1, 2, and the -1 then sends both coordinates to the remembered position.
    int32_t values[3] = {-1, -1, 1};
    for (int i = 0; i < 3; i++) {
        if (i > 0 && !args.Comma()) break;
        if (args.More() && !args.Int(&values[i])) return 0;
    }
    args.Finish();
    CreateMacroToolBar(values[0], values[1], values[2]);
    return 0;
}

static intptr_t MemberToolBarDestroy(int16_t)
{
    MethodArguments args;
    const char* name = nullptr;
    uint16_t length = 0;
    if (!args.Text(&name, &length)) return 0;
    args.Finish();
    char copy[PROPERTY_TEXT_SIZE];
    const int n = length < PROPERTY_TEXT_SIZE - 1 ? length : PROPERTY_TEXT_SIZE - 1;
    memcpy(copy, name, size_t(n));
    copy[n] = 0;
    MacroToolBarRecord* r = FindBar(copy);
    // The record is freed by the closing notice, so r must not be used after this.
    if (r && r->Window) DestroyWindow(r->Window);
    return 0;
}

static intptr_t MemberToolBarState(int16_t)
{
    char name[PROPERTY_TEXT_SIZE];
    TakeStringIndex(name, sizeof name);
    const MacroToolBarRecord* r = FindBar(name);
    // The answer is the bar's window handle, which is nonzero while the bar exists.
    return r ? intptr_t(r->Window) : 0;
}

static intptr_t MemberToolBarDownPos(int16_t)
{
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 0, 4)) return 0;
    const LONG values[4] = {ClickedButton.left, ClickedButton.top, ClickedButton.right, ClickedButton.bottom};
    // 0 asks whether a bar button started the running command; 1 to 4 give left, top, right and
    // bottom.
    if (n == 0) return AnswerBool(ClickedButton.right != 0);
    return values[n - 1];
}

// Only its address matters, as a non-null mark.
static const int Mark = 1;

static const MemberBinding Members[] = {
    {"@ToolBar", MemberToolBar, nullptr},
    {"@ToolBarButton", MemberToolBarButton, nullptr},
    {"@ToolBarIcon", MemberToolBarButton, &Mark},
    {"@ToolBarCreate", MemberToolBarCreate, nullptr},
    {"@ToolBarDestroy", MemberToolBarDestroy, nullptr},
    {"@ToolBarState", MemberToolBarState, nullptr},
    {"@ToolBarDownPos", MemberToolBarDownPos, nullptr},
    {nullptr, nullptr, nullptr},
};

void BindToolBarMembers(MemberBinder bind) { BindMemberList(bind, Members); }
