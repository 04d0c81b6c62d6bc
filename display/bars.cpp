// The tool bar and the status bar of the frame: their item arrays built
// from the definitions, their windows, the frame's client layout, the
// status panes, one-line row cycling and the tool bar's search box.
#include "display/bars.h"

#include <cstdlib>
#include <cstring>

#include "display/bardefs.h"
#include "display/barwindow.h"
#include "display/font.h"
#include "editing/commands.h"
#include "editing/menustate.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"

#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"

// Turns the definitions into two BarItem arrays, hands them to the bar windows and keeps windows
// and panes in place as the frame or the settings change. CreateBars loads definitions if there
// are none, creates both windows and then builds the items, which leaves the tool bar's extent for
// LayoutFrameClient to use. RecreateBars runs the same path beside the old bars and goes back to
// them if it fails. Items own only their LiveLabel and DisabledImage; texts, tips and icons are
// borrowed, so the definitions must outlive them. A click comes back through ButtonCallback and
// goes to the frame as WM_COMMAND.
[[maybe_unused]] static const char Version[] = "@(#)bars.cpp version=2";

HWND ToolBarWindow;
HWND StatusBarWindow;

static BarItem ToolBarItems[TOOLBAR_DEF_ROOM];
static BarItem StatusBarItems[STATUSBAR_DEF_ROOM];
// Row now in view in one-line mode; CycleToolBarRow advances it.
static int ShownRow;
static int OneLineMode;
static int ToolBarExtentWidth = 100;
static int ToolBarExtentHeight;
// MessagePane and PositionPane are the indexes 2 and 3 in one order or the other.
// SetStatusPanePosition swaps them, and BuildStatusBarItems gets one from the other as 5 minus it.
static int MessagePane = 2;
static int PositionPane = 3;
static HWND SearchCombo;
// One buffer of up to 30 blanks for each definition slot. The tool bar uses the first
// TOOLBAR_DEF_ROOM slots and the status bar those after them, so the two bars don't share a
// buffer.
static char LiveLabelBlanks[TOOLBAR_DEF_ROOM + STATUSBAR_DEF_ROOM][31];
static const char EmptyText[] = "";

// Stands in with 8 by 16 while no bar font has been measured, so layouts never work with a zero
// size.
static int CharW() { return BarCharWidth > 0 ? BarCharWidth : 8; }
static int CharH() { return BarCharHeight > 0 ? BarCharHeight : 16; }

static void EnsureDefinitions()
{
    // With no profile the loader stops after the built-in tool bar.
    if (!ToolBarDefs) LoadToolBarDefinitions(nullptr, nullptr);
}

// The text height plus 4, but at least 22, or 32 with icon names. A search box needs one pixel
// more than the text: a character height of 20 gives 24, and 25 with a search box.
int ToolBarItemHeight()
{
    int h = CharH() + 4;
    int least = CommonSettings.ToolBarIconName ? 32 : 22;
    if (h < least) h = least;
    for (ToolBarDefItem* d = ToolBarDefs; d && d->Id; d++)
        if (d->Kind == DEF_SEARCH_COMBO && h < CharH() + 5) h = CharH() + 5;
    return h;
}

// Function key number (1..20) of a bar item, or 0 for any other item. Status indexes count the
// four panes first, so index 4 is StatusBarDefs[0] and a pane gives 0.
int GetBarItemImage(int index, int ofToolBar)
{
    ToolBarDefItem* defs = ofToolBar ? ToolBarDefs : StatusBarDefs;
    if (!ofToolBar) index -= 4;
    if (!defs || index < 0) return 0;
    // Looks for the end mark on the way, so an index behind it is not taken for a definition.
    for (int i = 0; i < index; i++)
        if (!defs[i].Id) return 0;
    const ToolBarDefItem& d = defs[index];
    return d.Id && d.Kind >= 1 && d.Kind <= 20 ? d.Kind : 0;
}

// "$G$name$n": n blanks, filled in later under the live label's name.
static void SetItemText(BarItem& it, const char* label, int slot)
{
    it.Text = label;
    if (!label || std::strncmp(label, "$G$", 3) != 0) return;
    const char* name = label + 3;
    const char* dollar = std::strchr(name, '$');
    int n = dollar ? std::atoi(dollar + 1) : 0;
    // A missing count, or one outside 1..30, becomes 2, which also keeps the terminator inside the
    // 31 bytes. "$G$abc$8" gives 8 blanks and the live label "abc".
    if (n < 1 || n > 30) n = 2;
    std::memset(LiveLabelBlanks[slot], ' ', size_t(n));
    LiveLabelBlanks[slot][n] = 0;
    it.Text = LiveLabelBlanks[slot];
    size_t length = dollar ? size_t(dollar - name) : std::strlen(name);
    // An empty name gives blanks without a live label.
    if (length) {
        it.LiveLabel = static_cast<char*>(std::malloc(length + 1));
        if (it.LiveLabel) {
            std::memcpy(it.LiveLabel, name, length);
            it.LiveLabel[length] = 0;
        }
    }
}

// Releases what the items own and nothing else. The pointers are zeroed, so clearing twice frees
// nothing twice; texts and positions stay as they were.
static void ClearItems(BarItem* items, int room)
{
    for (int i = 0; i < room; i++) {
        if (items[i].DisabledImage) DeleteObject(items[i].DisabledImage);
        std::free(items[i].LiveLabel);
        items[i].DisabledImage = 0;
        items[i].LiveLabel = nullptr;
    }
}

// slot picks the blank buffer for a live label and must differ for each item on show. The status
// bar passes withIcons 0 and so takes neither icon nor tip.
static void MakeDefinedItem(BarItem& it, const ToolBarDefItem& d, int slot, int withIcons)
{
    it.Type = d.Kind == DEF_SEPARATOR ? BAR_LABEL : BAR_BUTTON;
    it.State = 0;
    it.Id = uint16_t(d.Id);
    SetItemText(it, d.Label, slot);
    if (withIcons) {
        it.Icon = d.Icon;
        it.ToolTip = d.ToolTip;
        // Without an icon the size is left as it was before the call.
        if (d.Icon) {
            it.Width = d.IconWidth;
            it.Height = d.IconHeight;
        }
    }
}

// Shows row 0 of the tool bar again.
static void ResetToolBarRow() { ShownRow = 0; }

// Lays out the items made from definitions: from x 5 at the given top, in
// one row or, for the one-column bar, one column.
static void LayoutDefinedItems(HWND bar, BarItem* items, int top, int inRows)
{
    LayoutBarItems(bar, items, 5, top, inRows);
}

// Works in two passes: the first makes the items and has them laid out as one run, the second
// moves each row's part of that run back to the start and stacks the rows. Item indexes equal
// definition indexes throughout, which ToolBarRowStart relies on.
static void BuildToolBarItems()
{
    int w = CharW(), h = CharH();
    int column = CommonSettings.ToolBarType == 11;
    ClearItems(ToolBarItems, TOOLBAR_DEF_ROOM);
    InitBarItems(ToolBarItems, TOOLBAR_DEF_MAX);
    SearchCombo = 0;
    int n = 0;
    int hasCombo = 0;
    for (; ToolBarDefs && n < TOOLBAR_DEF_MAX && ToolBarDefs[n].Id; n++) {
        const ToolBarDefItem& d = ToolBarDefs[n];
        BarItem& it = ToolBarItems[n];
        if (d.Kind == DEF_SEARCH_COMBO) {
            // The for loop still advances n, so the items behind keep their index.
            if (column) continue;  // stays an empty label
            it.Type = BAR_COMBO;
            it.Id = SEARCH_COMBO_ID;
            it.CharFilter = FILTER_ANY;
            it.MaxText = 63;
            int length = d.Label ? int(std::strlen(d.Label)) : 0;
            // The label's length only sets the width of the box in characters: no label at 8
            // pixels a character gives 15 * 8 = 120.
            it.Width = int16_t((length ? length : 15) * w);
            it.ToolTip = d.ToolTip;
            hasCombo = 1;
            continue;
        }
        MakeDefinedItem(it, d, n, 1);
    }
    // A negative X ends the item array. n is at most TOOLBAR_DEF_MAX, so the mark fits in the
    // room.
    ToolBarItems[n].X = -1;
    LayoutDefinedItems(ToolBarWindow, ToolBarItems, h / 5, !column);

    int top = h / 5;
    int right = 0, bottom = 0;
    for (int r = 0; r < ToolBarRowCount; r++) {
        int first = ToolBarRowStart[r];
        // A row ends where the next one starts, and the last row at n.
        int last = r + 1 < 5 && ToolBarRowStart[r + 1] != NO_ROW ? ToolBarRowStart[r + 1] : n;
        if (first >= n || first == NO_ROW) break;
        if (last > n) last = n;
        // Distance of the row's first item from the left edge, taken off the whole row: a row
        // whose first item was laid out at X 405 moves left by 400. dy does the same upwards for
        // the column.
        int dx = ToolBarItems[first].X - 5;
        int dy = ToolBarItems[first].Y - h / 5;
        int tallest = 0;
        for (int i = first; i < last; i++) {
            BarItem& it = ToolBarItems[i];
            it.Row = uint8_t(r);
            if (!column) {
                it.X = int16_t(it.X - dx);
                it.Y = int16_t(top - (it.Type == BAR_COMBO && top > 0 ? 1 : 0));
                if (it.Height > tallest) tallest = it.Height;
            } else {
                it.Y = int16_t(it.Y - dy);
                it.X = 5;
            }
            // The extents are taken before the shift below, so rows moved out of view don't widen
            // them sideways in a column or lengthen them otherwise.
            if (it.X + it.Width > right) right = it.X + it.Width;
            if (it.Y + it.Height > bottom) bottom = it.Y + it.Height;
            // In one-line mode the rows after the first are pushed out of view: a column to X
            // 1005, a row further down. CycleToolBarRow brings them back.
            if (OneLineMode && r > 0) {
                if (column) it.X = int16_t(it.X + 1000);
                else it.Y = int16_t(it.Y + 10 * (h / 5));
            }
        }
        if (!column) top += h / 5 + tallest;
    }
    int frameWidth = 2 * GetSystemMetrics(SM_CXBORDER);
    ToolBarExtentWidth = right + 5 + frameWidth;
    ToolBarExtentHeight = bottom + h / 5;
    if (ToolBarWindow) {
        RECT r;
        GetWindowRect(ToolBarWindow, &r);
        // A floating bar has a caption and borders to add to its height; a docked one has neither.
        int frameHeight = CommonSettings.ToolBarType ? GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYBORDER) : 0;
        if (column) {
            SetWindowPos(ToolBarWindow, 0, 0, 0, ToolBarExtentWidth, ToolBarExtentHeight + frameHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (!OneLineMode) {
            SetWindowPos(ToolBarWindow, 0, 0, 0, ToolBarExtentWidth, top + frameHeight + 1,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!CommonSettings.ToolBar || CommonSettings.ToolBarType) {
            int captionHeight = GetSystemMetrics(SM_CYCAPTION);
            int screenHeight = GetSystemMetrics(SM_CYSCREEN);
            // The position is stored unsigned, so one left of or above the screen shows only when
            // read as signed; it is brought back to 0.
            if (int16_t(CommonSettings.FToolBarx) < 0) CommonSettings.FToolBarx = 0;
            if (int16_t(CommonSettings.FToolBary) < 0) CommonSettings.FToolBary = 0;
            // Keeps the whole caption on the screen, so the bar can still be dragged.
            if (CommonSettings.FToolBary + captionHeight > screenHeight)
                CommonSettings.FToolBary = uint16_t(screenHeight - captionHeight);
            if (CommonSettings.ToolBarType)
                SetWindowPos(ToolBarWindow, 0, CommonSettings.FToolBarx, CommonSettings.FToolBary, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SetBarItems(hInstance, ToolBarWindow, 0, ToolBarButtonCallback, ToolBarItems);
        if (hasCombo) {
            // The box's window is picked up after SetBarItems, as no step before it sets Child
            // here.
            for (int i = 0; i < n; i++)
                if (ToolBarItems[i].Type == BAR_COMBO) SearchCombo = ToolBarItems[i].Child;
            RefreshToolBarSearchCombo();
        }
    }
}

// Places 0 to 3 are the fixed panes and the function-key buttons follow from 4. SizeStatusPanes
// later sets the place and width of the message and position panes, which depend on the frame's
// width.
static void BuildStatusBarItems()
{
    int w = CharW(), h = CharH();
    ClearItems(StatusBarItems, STATUSBAR_DEF_ROOM);
    InitBarItems(StatusBarItems, 30);
    static const int widths[4] = {8, 6, 60, 10};
    for (int i = 0; i < 4; i++) {
        BarItem& it = StatusBarItems[i];
        it.Type = BAR_LABEL;
        it.State = BAR_PRESSED;
        it.Width = int16_t(widths[i] * w);
        it.Height = int16_t(h + 4);
        it.Text = EmptyText;
    }
    // The position pane takes the third place while StatusPosNormal is on,
    // as the toggle leaves it, the fourth otherwise.
    PositionPane = CommonSettings.StatusPosNormal ? 2 : 3;
    MessagePane = 5 - PositionPane;
    StatusBarItems[0].Id = PANE_KEYS_ID;
    StatusBarItems[1].Id = PANE_COUNTS_ID;
    StatusBarItems[PositionPane].Id = PANE_POSITION_ID;
    StatusBarItems[MessagePane].Id = 0;
    int n = 4;
    if (CommonSettings.FunctionKey && StatusBarDefs) {
        // Stops at 30 items, that is 26 buttons behind the four panes; the end mark at index 30
        // still fits in the room of 35.
        for (int k = 0; StatusBarDefs[k].Id && n < 30; k++, n++)
            MakeDefinedItem(StatusBarItems[n], StatusBarDefs[k], TOOLBAR_DEF_ROOM + k, 0);
    }
    StatusBarItems[n].X = -1;
    LayoutDefinedItems(StatusBarWindow, StatusBarItems, h / 5 + 1, 1);
    // With the status bar off the panes go to Y 200, below the buttons. With buttons they form the
    // second line: a character height of 16 gives 2 * 3 + 16 + 5 = 27. Alone they sit at h / 5.
    int paneY = !CommonSettings.StatusBar ? 200 : CommonSettings.FunctionKey && n > 4 ? 2 * (h / 5) + h + 5 : h / 5;
    for (int i = 0; i < 4; i++) StatusBarItems[i].Y = int16_t(paneY);
    int height = CommonSettings.StatusBar ? StatusBarItems[0].Y + StatusBarItems[0].Height : h / 5 + h + 4;
    if (n > 4) {
        // The buttons were laid out behind the four panes; this moves the first of them to X 3 and
        // the rest along with it.
        int dx = StatusBarItems[4].X - 3;
        for (int i = 4; i < n; i++) {
            StatusBarItems[i].X = int16_t(StatusBarItems[i].X - dx);
            int bottom = StatusBarItems[i].Y + StatusBarItems[i].Height;
            if (bottom > height) height = bottom;
        }
    }
    height += h / 5;
    if (StatusBarWindow) {
        RECT r;
        GetWindowRect(StatusBarWindow, &r);
        // Only the height changes; the width is the frame layout's matter.
        SetWindowPos(StatusBarWindow, 0, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetBarItems(hInstance, StatusBarWindow, 0, StatusBarButtonCallback, StatusBarItems);
    }
}

// Returns 0 when either window could not be made. One that was made stays in its global, and
// RecreateBars destroys it from there.
int CreateBars(HWND frame)
{
    EnsureDefinitions();
    ResetToolBarRow();
    OneLineMode = CommonSettings.ToolBar1Line;
    int h = CharH();
    int width = 100, height;
    // The one-column bar works only in one-line mode, so the setting is forced on. 50 by 300 is a
    // first size that BuildToolBarItems replaces.
    if (CommonSettings.ToolBarType == 11) {
        CommonSettings.ToolBar1Line = 1;
        OneLineMode = 1;
        width = 50;
        height = 300;
    } else {
        int rows = OneLineMode ? 1 : ToolBarRowCount;
        // Rows with a gap above, between and below: two rows of 22 at a character height of 16
        // give 44 + 9 + 2 = 55.
        height = ToolBarItemHeight() * rows + (h / 5) * (rows + 1) + 2;
    }
    ToolBarWindow = CreateBarWindow(hInstance, CommonSettings.ToolBarType == 0 ? frame : HWND(0), frame, height,
                                    width, BarFont);
    StatusBarWindow = CreateStatusBarWindow(
        hInstance, frame, (h + 4) * StatusBarRows + (h / 5) * (StatusBarRows + 1) + 2, BarFont);
    if (!ToolBarWindow || !StatusBarWindow) {
        LOG_ERROR0();
        return 0;
    }
    for (HWND bar : {ToolBarWindow, StatusBarWindow}) {
        SetBarGrayDisabled(bar, !CommonSettings.ToolBarCheck);
        SetBarEmbossDisabled(bar, CommonSettings.TIconGray);
    }
    BuildToolBarItems();
    BuildStatusBarItems();
    if (CommonSettings.StatusBar || CommonSettings.FunctionKey) ShowWindow(StatusBarWindow, SW_SHOWNA);
    // A floating bar is not shown here; LayoutFrameBars shows it once the MDI client is visible.
    if (CommonSettings.ToolBar && CommonSettings.ToolBarType == 0) ShowWindow(ToolBarWindow, SW_SHOWNA);
    // The frame may have been sized before its bars existed.
    if (frame == FrameWindow) {
        RECT client;
        GetClientRect(frame, &client);
        SizeStatusPanes(client.right);
        LayoutFrameClient(0);
    }
    return 1;
}

void FreeBars()
{
    for (BarItem& it : ToolBarItems) it.Icon = 0;  // the definitions own the icons
    ClearItems(ToolBarItems, TOOLBAR_DEF_ROOM);
    ClearItems(StatusBarItems, STATUSBAR_DEF_ROOM);
    // Comes last, since the items cleared above point into the definitions.
    FreeBarDefinitions();
}

// Builds the new bars while the old ones still exist and then drops one set or the other, so a
// failure leaves the user with the old bars. A null face keeps the font.
void RecreateBars(const char* face, int size)
{
    if (!FrameWindow) return;
    HWND oldTool = ToolBarWindow, oldStatus = StatusBarWindow;
    HFONT oldFont = BarFont;
    int oldW = BarCharWidth, oldH = BarCharHeight;
    if (face) {
        BarFont = 0;  // keep the old font alive while the new one is tried
        CreateToolbarFontNamed(face, size);
    }
    BarItem savedTool[TOOLBAR_DEF_ROOM], savedStatus[STATUSBAR_DEF_ROOM];
    std::memcpy(savedTool, ToolBarItems, sizeof savedTool);
    std::memcpy(savedStatus, StatusBarItems, sizeof savedStatus);
    // The saved copies now own the labels and images. Without this, ClearItems in the build
    // functions would free them, and a failure would bring back dead pointers.
    for (BarItem& it : ToolBarItems) it.LiveLabel = nullptr, it.DisabledImage = 0;
    for (BarItem& it : StatusBarItems) it.LiveLabel = nullptr, it.DisabledImage = 0;
    // Zeroed so that the failure path destroys only windows made by this attempt.
    ToolBarWindow = StatusBarWindow = 0;
    if (CreateBars(FrameWindow)) {
        for (HWND w : {oldTool, oldStatus})
            if (w) DestroyWindow(w);
        // The old windows are gone by now, so their labels, images and font can go as well.
        ClearItems(savedTool, TOOLBAR_DEF_ROOM);
        ClearItems(savedStatus, STATUSBAR_DEF_ROOM);
        if (face) {
            if (oldFont) DeleteObject(oldFont);
            // The setting changes only after the new bars stand, so a font that failed is not
            // kept.
            SetToolbarFontSetting(face, size);
        }
        LayoutFrameClient(0);
        InvalidateRect(ToolBarWindow, nullptr, TRUE);
        InvalidateRect(StatusBarWindow, nullptr, TRUE);
        RefreshBarButtons();
        return;
    }
    for (HWND w : {ToolBarWindow, StatusBarWindow})
        if (w) DestroyWindow(w);
    // Releases what the failed build made before the saved items overwrite the only pointers to
    // it.
    ClearItems(ToolBarItems, TOOLBAR_DEF_ROOM);
    ClearItems(StatusBarItems, STATUSBAR_DEF_ROOM);
    std::memcpy(ToolBarItems, savedTool, sizeof savedTool);
    std::memcpy(StatusBarItems, savedStatus, sizeof savedStatus);
    if (face && BarFont) DeleteObject(BarFont);
    BarFont = oldFont;
    BarCharWidth = oldW;
    BarCharHeight = oldH;
    ToolBarWindow = oldTool;
    StatusBarWindow = oldStatus;
}

// Sends the command to the frame. The value 0xFFFF stands for no command and only clears the
// clicked rectangle.
static void ButtonCallback(uint16_t value, RECT* rect)
{
    SetClickedToolBarButton(nullptr);
    if (value == 0xFFFF) return;
    // Focus goes to the document before the command is sent, so it does not stay in the search box
    // while the command runs.
    if (ActiveDocumentWindow && GetFocus() != ActiveDocumentWindow) SetFocus(ActiveDocumentWindow);
    // SendMessage returns only when the command has been handled, so the rectangle is set for just
    // that time.
    SetClickedToolBarButton(rect);
    if (FrameWindow) SendMessage(FrameWindow, WM_COMMAND, value, 0);
    SetClickedToolBarButton(nullptr);
}

void ToolBarButtonCallback(uint16_t value, RECT* rect) { ButtonCallback(value, rect); }
void StatusBarButtonCallback(uint16_t value, RECT* rect) { ButtonCallback(value, rect); }

// Rows out of view are counted too, as their X stays positive; only the end mark has a negative X.
static int ItemCount(const BarItem* items)
{
    int n = 0;
    while (items[n].X >= 0 && n < TOOLBAR_DEF_ROOM) n++;
    return n;
}

void CycleToolBarRow()
{
    if (!OneLineMode || !ToolBarWindow || ToolBarRowCount < 1) return;
    int h = CharH();
    // Wraps after the last row: three rows go 0, 1, 2, 0.
    ShownRow = (ShownRow + 1) % ToolBarRowCount;
    int n = ItemCount(ToolBarItems);
    int column = CommonSettings.ToolBarType == 11;
    int rowHeight = ToolBarItemHeight();
    for (int i = 0; i < n; i++) {
        BarItem& it = ToolBarItems[i];
        if (column) {
            it.X = int16_t(it.Row == ShownRow ? 5 : 1000);
        } else {
            // The remainder keeps its sign, so rows before the shown one go above the window and
            // later ones below. At a character height of 16 and a row height of 22 the shown row
            // is at 3, the one before it at 3 - 4 * 25 = -97.
            int offset = (int(it.Row) - ShownRow) % ToolBarRowCount;
            it.Y = int16_t(h / 5 + offset * 4 * (rowHeight + h / 5) - (it.Type == BAR_COMBO ? 1 : 0));
        }
        // The search box is a window of its own and has to be moved along with its item.
        if (it.Child) SetWindowPos(it.Child, 0, it.X, it.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(ToolBarWindow, nullptr, TRUE);
}

int GetShownToolBarRow() { return ShownRow; }

void ModeSwitchToolBar(Document*) { CycleToolBarRow(); }

// Must run again when the client width or the order of the panes changes. The position pane has a
// fixed width of 7 or 21 characters and the message pane takes what is left.
void SizeStatusPanes(int clientWidth)
{
    int c = CharW();
    int p = CommonSettings.PrLineStatus ? 21 : 7;
    BarItem& position = StatusBarItems[PositionPane];
    BarItem& message = StatusBarItems[MessagePane];
    int start = StatusBarItems[1].X + StatusBarItems[1].Width + c / 2;
    if (CommonSettings.StatusPosNormal) {
        position.X = int16_t(start);
        position.Width = int16_t(p * c);
        message.X = int16_t(position.X + position.Width + c / 2);
        message.Width = int16_t(clientWidth - c / 2 - message.X);
    } else if (clientWidth < (p + 24) * c) {
        message.X = int16_t(start);
        message.Width = int16_t(clientWidth - c / 2 - message.X);
        position.X = int16_t(clientWidth);
        position.Width = int16_t(p * c);
    } else {
        position.Width = int16_t(p * c);
        // Right-aligned with half a character of margin: a client width of 800 at 8 pixels a
        // character gives 800 - 4 - 56 = 740, and the message pane ends at 736.
        position.X = int16_t(clientWidth - c / 2 - position.Width);
        message.X = int16_t(start);
        message.Width = int16_t(position.X - c / 2 - message.X);
    }
    if (message.Width < 0) message.Width = 0;
    position.Text = EmptyText;
    if (StatusBarWindow) InvalidateRect(StatusBarWindow, nullptr, TRUE);
}

// Returns the earlier setting, 1 when the position pane stands last. A negative argument only
// asks.
int SetStatusPanePosition(int last)
{
    int was = CommonSettings.StatusPosNormal ? 0 : 1;
    if (last < 0) return was;
    uint8_t wanted = uint8_t(last ? 0 : 1);
    if (wanted == CommonSettings.StatusPosNormal) return was;
    CommonSettings.StatusPosNormal = wanted;
    // The roles change places, not the items, so the ids are set again below.
    int t = MessagePane;
    MessagePane = PositionPane;
    PositionPane = t;
    StatusBarItems[PositionPane].Id = PANE_POSITION_ID;
    StatusBarItems[MessagePane].Id = 0;
    RECT client{0, 0, 0, 0};
    if (FrameWindow) GetClientRect(FrameWindow, &client);
    SizeStatusPanes(client.right);
    // The texts stayed in their places when the roles changed, so both panes are set anew.
    ShowStatusMessage("");
    SetPositionPaneItemText(EmptyText);
    return was;
}

void ModeStatusBarPos(Document*) { SetStatusPanePosition(CommonSettings.StatusPosNormal ? 1 : 0); }

void SetMessagePaneText(const char* text)
{
    // Keeps the pointer and not a copy, so the text must live until it is replaced. The other pane
    // setters do the same.
    StatusBarItems[MessagePane].Text = text;
    if (StatusBarWindow) InvalidateBarItem(StatusBarWindow, MessagePane);
}

void SetPositionPaneItemText(const char* text)
{
    StatusBarItems[PositionPane].Text = text ? text : EmptyText;
    if (StatusBarWindow) InvalidateBarItem(StatusBarWindow, PositionPane);
}

void SetStatusPaneText(int pane, const char* text)
{
    // Only the two fixed panes can be set by number; the other two change roles and have setters
    // of their own.
    if (pane < 0 || pane > 1) return;
    StatusBarItems[pane].Text = text ? text : EmptyText;
    if (StatusBarWindow) InvalidateBarItem(StatusBarWindow, pane);
}

const char* StatusMessagePaneText()
{
    const char* text = StatusBarItems[MessagePane].Text;
    return text ? text : EmptyText;
}

BarItem* GetToolBarItems() { return ToolBarItems; }
BarItem* GetStatusBarItems() { return StatusBarItems; }

// Returns -1 when there is no window or no such item, 0 for an item that is no command button, and
// the command id otherwise. Function-key buttons give 0, since their Id of 1 is not a command.
int BarItemCommandId(int ofToolBar, int index)
{
    BarItem* items = ofToolBar ? ToolBarItems : StatusBarItems;
    HWND bar = ofToolBar ? ToolBarWindow : StatusBarWindow;
    int room = ofToolBar ? TOOLBAR_DEF_ROOM : STATUSBAR_DEF_ROOM;
    if (!bar || !items || index < 0 || index >= room) return -1;
    for (int i = 0; i <= index; i++)
        if (items[i].X < 0) return -1;
    const BarItem& it = items[index];
    if (it.Type != BAR_BUTTON || GetBarItemImage(index, ofToolBar)) return 0;
    return it.Id;
}

// Places the MDI client between the bars first and then the bars themselves. Only a docked,
// visible tool bar takes height from the client; the insets keep room for the resident list.
void LayoutFrameBars(int toolbarWidth, SIZE client, HWND mdiClient, HWND toolbar, int toolbarShown,
                     int toolbarFloating, HWND statusbar, int statusShown, RECT insets)
{
    int toolHeight = 0, statusHeight = 0;
    RECT r;
    if (toolbar && toolbarShown && !toolbarFloating) {
        GetWindowRect(toolbar, &r);
        toolHeight = r.bottom - r.top;
    }
    if (statusbar && statusShown) {
        GetWindowRect(statusbar, &r);
        statusHeight = r.bottom - r.top;
    }
    if (mdiClient) {
        int width = client.cx - insets.left - insets.right;
        int height = client.cy - (insets.top + toolHeight + statusHeight + insets.bottom);
        // With no room left the client is hidden and not given an empty or negative size.
        if (width > 0 && height > 0) {
            MoveWindow(mdiClient, insets.left, toolHeight + insets.top, width, height, TRUE);
            ShowWindow(mdiClient, SW_SHOWNA);
        } else {
            ShowWindow(mdiClient, SW_HIDE);
        }
    }
    if (toolbar) {
        GetWindowRect(toolbar, &r);
        int ownHeight = r.bottom - r.top;
        if (toolbarShown) {
            if (toolbarFloating) {
                SetWindowPos(toolbar, 0, 0, 0, toolbarWidth, ownHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                // The client's own visibility, not its frame's: the first
                // layout comes before the frame is shown.
                if (mdiClient && (GetWindowLong(mdiClient, GWL_STYLE) & WS_VISIBLE)) ShowWindow(toolbar, SW_SHOWNA);
            } else {
                MoveWindow(toolbar, 0, 0, client.cx, ownHeight, TRUE);
                ShowWindow(toolbar, SW_SHOWNA);
            }
        } else if (toolbarFloating) {
            ShowWindow(toolbar, SW_HIDE);
        } else {
            // A docked bar that is switched off is parked below the client area, not hidden; the
            // status bar is treated the same way.
            MoveWindow(toolbar, 0, client.cy, client.cx, ownHeight, TRUE);
        }
    }
    if (statusbar) {
        GetWindowRect(statusbar, &r);
        int ownHeight = r.bottom - r.top;
        if (statusShown) {
            int y = client.cy - ownHeight;
            // In a very low frame the status bar stops below the tool bar and runs off the bottom
            // edge.
            if (y < toolHeight) y = toolHeight;
            MoveWindow(statusbar, 0, y, client.cx, ownHeight, TRUE);
            ShowWindow(statusbar, SW_SHOWNA);
        } else {
            MoveWindow(statusbar, 0, client.cy, client.cx, ownHeight, TRUE);
        }
    }
}

void LayoutFrameClient(int moveList)
{
    if (!FrameWindow) return;
    RECT client;
    GetClientRect(FrameWindow, &client);
    int floating = CommonSettings.ToolBarType != 0;
    int toolShown = CommonSettings.ToolBar;
    // Panes and function keys share one window, so either setting needs it.
    int statusShown = CommonSettings.StatusBar || CommonSettings.FunctionKey;
    int available = client.bottom;
    RECT r;
    int toolHeight = 0;
    if (ToolBarWindow && toolShown && !floating) {
        GetClientRect(ToolBarWindow, &r);
        toolHeight = r.bottom;
        available -= toolHeight;
    }
    if (StatusBarWindow && statusShown) {
        GetClientRect(StatusBarWindow, &r);
        available -= r.bottom;
    }
    if (CommonSettings.AlwaysWinxDot < 2) CommonSettings.AlwaysWinxDot = 2;
    if (CommonSettings.AlwaysWinyDot < 2) CommonSettings.AlwaysWinyDot = 2;
    RECT insets{0, 0, 0, 0};
    RECT list{0, 0, 0, 0};
    if (CommonSettings.AlwaysWinPrint) {
        int lw = CommonSettings.AlwaysWinxDot, lh = CommonSettings.AlwaysWinyDot;
        // The list rectangle leaves out the tool bar's height, which is added when the window is
        // moved. In a client of 800 by 600 with bars of 30 and 20, available is 550; a list of
        // height 100 at the bottom (104) is 450..550 and ends up at 480..580, where the MDI client
        // stops.
        switch (CommonSettings.AlwaysWinPos) {
        case 102: list = RECT{0, 0, client.right, lh}; insets.top = lh; break;
        case 103: list = RECT{client.right - lw, 0, client.right, available}; insets.right = lw; break;
        case 104: list = RECT{0, available - lh, client.right, available}; insets.bottom = lh; break;
        default: list = RECT{0, 0, lw, available}; insets.left = lw; break;
        }
    }
    int width = floating || !toolShown ? ToolBarExtentWidth : client.right;
    LayoutFrameBars(width, SIZE{client.right, client.bottom}, MdiClientWindow, ToolBarWindow, toolShown, floating,
                    StatusBarWindow, statusShown, insets);
    // With moveList 0 the list window stays where it is, though the insets still keep its place
    // free.
    if (ResidentListWindow && moveList) {
        if (CommonSettings.AlwaysWinPrint) {
            MoveWindow(ResidentListWindow, list.left, list.top + toolHeight, list.right - list.left,
                       list.bottom - list.top, TRUE);
            ShowWindow(ResidentListWindow, SW_SHOWNA);
        } else {
            ShowWindow(ResidentListWindow, SW_HIDE);
        }
    }
}

void SaveToolBarPosition()
{
    if (!ToolBarWindow) return;
    if (CommonSettings.ToolBar && CommonSettings.ToolBarType == 0) return;
    // Only a floating bar has a position worth keeping.
    if (CommonSettings.ToolBarType == 0) return;
    RECT r;
    GetWindowRect(ToolBarWindow, &r);
    // The fields are unsigned 16-bit, so a negative coordinate would wrap to a large one; it
    // becomes 0, and 2000 is the upper end.
    auto clamp = [](int v) { return uint16_t(v < 0 ? 0 : v > 2000 ? 2000 : v); };
    CommonSettings.FToolBarx = clamp(r.left);
    CommonSettings.FToolBary = clamp(r.top);
}

// Switches icon heights between 22 and 32 in the definitions and leaves other heights alone. The
// items hold copies of the size, so they change only when the bar is built again.
void ApplyToolBarIconSize()
{
    for (ToolBarDefItem* d = ToolBarDefs; d && d->Id; d++) {
        if (CommonSettings.ToolBarIconName && d->IconHeight == 22) d->IconHeight = 32;
        else if (!CommonSettings.ToolBarIconName && d->IconHeight == 32) d->IconHeight = 22;
    }
}

// The handle can outlive its window, for example when the bar was destroyed, so it is checked at
// each use.
HWND GetToolBarSearchCombo() { return SearchCombo && IsWindow(SearchCombo) ? SearchCombo : HWND(0); }

// Returns 1 when it closed an open list, else 0.
int CloseToolBarComboList()
{
    HWND focus = GetFocus();
    for (BarItem* it = ToolBarItems; ToolBarWindow && it->X >= 0 && it < ToolBarItems + TOOLBAR_DEF_ROOM; it++) {
        if (it->Type != BAR_COMBO || !it->Child) continue;
        // The focus may be in the edit field inside the box, so child windows count too.
        if (focus && (focus == it->Child || IsChild(it->Child, focus)) &&
            SendMessage(it->Child, CB_GETDROPPEDSTATE, 0, 0)) {
            SendMessage(it->Child, CB_SHOWDROPDOWN, FALSE, 0);
            return 1;
        }
    }
    return 0;
}

void ToolBarSearchEnter(LPARAM record)
{
    HWND combo = HWND(record);
    // record holds a window handle and is acted on only if it is the current search box.
    if (!combo || combo != GetToolBarSearchCombo() || GetDlgCtrlID(combo) != SEARCH_COMBO_ID) return;
    char text[256];
    GetWindowText(combo, text, sizeof text);
    if (FrameWindow) SetFocus(ActiveDocumentWindow ? ActiveDocumentWindow : FrameWindow);
    // GetKeyState is negative while a key is held, so Shift gives 0 here and reverses the
    // direction.
    int16_t down = GetKeyState(VK_SHIFT) < 0 ? 0 : 1;
    if (SearchToolBarText(text, down)) RefreshToolBarSearchCombo();
    SetAndShowStatusMessage(GetPendingStatusBuffer());
}
