// Bar windows: items, painting off-screen, the mouse, the field children
// with their character filter and history.
#include "display/barwindow.h"

#include <cstring>

#include "common/wstr.h"
#include "textstore/filepath.h"

// Implements tool-bar and status-bar windows whose contents are a caller-supplied array of items
// ended by a negative X. Each window keeps a small record in a local memory block, which the
// functions copy out, change and write back whole. A bar is created first, because layout needs
// its character size; then the items are laid out, and attaching them creates the edit and combo
// children at those positions. Items are painted through an off-screen bitmap, while clicks,
// hovering and field keys become one registered message to the owner window. The press, drag and
// lead-byte state is static and so shared by all bars.
[[maybe_unused]] static const char Version[] = "@(#)barwindow.cpp version=1";

namespace {

// Per-window state. What GetBarRecord hands out is a snapshot, so a change counts only after
// SetBarRecord. Items points at the caller's array, which must stay alive while it is attached.
struct BarRecord {
    BarCallback ButtonCallback;
    BarItem* Items;
    uint16_t HelpContext;
    int16_t CharWidth;
    int16_t CharHeight;
    HFONT Font;
    // Nonzero puts the separator line on the bottom edge instead of the top, and turns on hover
    // messages.
    uint16_t TopBar;
    // Nonzero greys disabled buttons; zero crosses them out.
    uint16_t GrayDisabled;
    HWND Owner;
    // Has an effect only together with GrayDisabled: icons get an embossed image instead of a dot
    // pattern, and text gets a light edge.
    uint16_t EmbossDisabled;
};

}  // namespace

static int ClassRegistered;
// Null both when nothing is pressed and when the press began on an empty part of the bar; in the
// second case the bar still holds the capture.
static BarItem* PressedItem;
static BarItem* LastItemUnderMouse;
static int Dragging;
// Distance from the window's top left corner to the cursor when the drag began, so the window
// keeps the same grip point.
static POINT DragOffset;
// The true hit-test result, kept because a floating bar reports its caption as client area.
static LRESULT LastHitTest;
// Set when the last character was the first byte of a double-byte character, so the next one is
// its second byte.
static int PendingLeadByte;
// The window procedures that were in place before subclassing, saved at the first child of each
// sort and used for all later ones.
static WNDPROC EditOriginal, ComboEditOriginal, ComboOriginal;
// Static because its address is posted: it must still be valid when the owner gets round to the
// message. It holds the latest command only.
static BarCommandRecord CommandRecord;
static UINT ToolbarMessage;

LRESULT CALLBACK BARWNDPROC(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK COMBOEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK COMBOPROC(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);

// Registering the same string gives the same number throughout the session, so an owner recognises
// the message by registering that string too. A failed call leaves 0 and is tried again next time.
static UINT BarMessage()
{
    if (!ToolbarMessage) ToolbarMessage = RegisterWindowMessage("toolbar_command");
    return ToolbarMessage;
}

// Copies the record out and holds the lock only for the copy. Returns 0 and leaves out untouched
// when the window has no block, as after WM_DESTROY.
static int GetBarRecord(HWND bar, BarRecord* out)
{
    HLOCAL h = HLOCAL(GetWindowWord(bar, 0));
    if (!h) return 0;
    void* p = LocalLock(h);
    if (!p) return 0;
    std::memcpy(out, p, sizeof *out);
    LocalUnlock(h);
    return 1;
}

// Overwrites the whole record, so a caller changing one field must start from a fresh GetBarRecord
// copy.
static void SetBarRecord(HWND bar, const BarRecord* in)
{
    HLOCAL h = HLOCAL(GetWindowWord(bar, 0));
    if (!h) return;
    void* p = LocalLock(h);
    if (!p) return;
    std::memcpy(p, in, sizeof *in);
    LocalUnlock(h);
}

// The end mark is a negative X, so a real item must have X of 0 or more.
static int IsEnd(const BarItem* item) { return item->X < 0; }

// Leaves zero sizes and positions, which LayoutBarItems takes as "to be filled in". It sets no end
// mark: the caller must give the last entry a negative X.
void InitBarItems(BarItem* items, int n)
{
    std::memset(items, 0, sizeof(BarItem) * size_t(n));
    for (int i = 0; i < n; i++) {
        items[i].Type = BAR_LABEL;
        items[i].Enabled = 1;
    }
}

static int RegisterBarClass()
{
    if (ClassRegistered) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = BARWNDPROC;
    // Room for the memory handle that is kept in the window word at offset 0.
    wc.cbWndExtra = 4;
    wc.hInstance = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = "VJToolBar";
    ClassRegistered = RegisterClass(&wc) != 0;
    return ClassRegistered;
}

// With a parent the bar is a child window; without one it is a floating popup with a caption,
// owned by owner. The record lives on this stack frame, which is enough because WM_CREATE copies
// it before CreateWindow returns.
static HWND CreateBarWindowCore(HINSTANCE instance, HWND parent, HWND owner, int height, int width,
                                HFONT font, int topBar)
{
    if (!RegisterBarClass()) return 0;
    BarRecord record{};
    if (!font) font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
    int w = 8, h = 16;
    GetFontCharSize(parent ? parent : owner, 0, font, &w, &h);
    record.CharWidth = int16_t(w);
    record.CharHeight = int16_t(h);
    record.Font = font;
    record.TopBar = uint16_t(topBar);
    record.Owner = owner;
    if (parent) {
        return CreateWindow("VJToolBar", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, width, height, parent, 0,
                            instance, &record);
    }
    // The height asked for is that of the client area, so caption and frame are added to it. The
    // width is used as the outer width, unadjusted.
    RECT r{0, 0, 100, height};
    AdjustWindowRect(&r, WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION, FALSE);
    return CreateWindow("VJToolBar", "", WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION, 0, 0, width,
                        r.bottom - r.top, owner, 0, instance, &record);
}

HWND CreateBarWindow(HINSTANCE instance, HWND parent, HWND owner, int height, int width, HFONT font)
{
    return CreateBarWindowCore(instance, parent, owner, height, width, font, 1);
}

// The parent also serves as owner and gets the messages. The width of 100 lasts only until
// somebody resizes the window.
HWND CreateStatusBarWindow(HINSTANCE instance, HWND parent, int height, HFONT font)
{
    return CreateBarWindowCore(instance, parent, parent, height, 100, font, 0);
}

// Only forgets the press; releasing the mouse capture is left to the caller.
static void EndPress()
{
    PressedItem = nullptr;
    LastItemUnderMouse = nullptr;
}

// Swaps the item array. Children of the old array are hidden, not destroyed, and their handles
// stay in that array; DestroyBarChildren ends them. Run that before attaching the same array
// again, because Child is overwritten here. A null array leaves the bar empty.
void SetBarItems(HINSTANCE instance, HWND bar, uint16_t helpContext, BarCallback callback, BarItem* items)
{
    BarRecord rec;
    if (!GetBarRecord(bar, &rec)) return;
    if (rec.Items) {
        for (BarItem* it = rec.Items; !IsEnd(it); it++) {
            if (!it->Child) continue;
            // The open list is a window of its own, so it is closed before the combo is hidden.
            if (it->Type == BAR_COMBO) SendMessage(it->Child, CB_SHOWDROPDOWN, FALSE, 0);
            ShowWindow(it->Child, SW_HIDE);
        }
    }
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    // Keeps mouse input away from the bar while items and children are being exchanged; the last
    // line enables it again.
    EnableWindow(bar, FALSE);
    rec.ButtonCallback = callback;
    rec.Items = items;
    rec.HelpContext = helpContext;
    SetBarRecord(bar, &rec);
    for (BarItem* it = items; it && !IsEnd(it); it++) {
        if (it->Type == BAR_BUTTON) {
            // Clears every state bit, BAR_TOGGLE and BAR_CHECKED included, so a caller must set
            // those after this call.
            it->State = 0;
        } else if (it->Type == BAR_EDIT) {
            it->Child = CreateWindow("edit", it->Text ? it->Text : "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                     it->X, it->Y, it->Width, it->Height, bar, HMENU(it->Id), instance,
                                     nullptr);
            // A field that could not be created stays in the list with no child; the loops over
            // children test for that.
            if (!it->Child) continue;
            SendMessage(it->Child, WM_SETFONT, WPARAM(rec.Font), 0);
            SendMessage(it->Child, EM_LIMITTEXT, it->MaxText, 0);
            int end = GetWindowTextLength(it->Child);
            SendMessage(it->Child, EM_SETSEL, 0, MAKELPARAM(end, end));
            WNDPROC old = WNDPROC(SetWindowLongPtr(it->Child, GWL_WNDPROC, LONG_PTR(EDITPROC)));
            if (!EditOriginal) EditOriginal = old;
        } else if (it->Type == BAR_COMBO) {
            // A combo's window height includes its drop-down list, hence twelve extra character
            // heights. With Height 23 and CharHeight 16 it is created 23 + 192 = 215 high.
            it->Child = CreateWindow("combobox", "",
                                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                     it->X, it->Y, it->Width, it->Height + 12 * rec.CharHeight, bar,
                                     HMENU(it->Id), instance, nullptr);
            if (!it->Child) continue;
            SendMessage(it->Child, WM_SETFONT, WPARAM(rec.Font), 0);
            // Index -1 means the closed field, not the rows of the list.
            SendMessage(it->Child, CB_SETITEMHEIGHT, WPARAM(-1), rec.CharHeight + 1);
            SendMessage(it->Child, CB_SETEXTENDEDUI, TRUE, 0);
            if (it->Text && it->Text[0]) SetWindowText(it->Child, it->Text);
            SendMessage(it->Child, CB_LIMITTEXT, it->MaxText, 0);
            // Typed characters go to the edit control inside the combo, so that is the window to
            // subclass for the filter. Only when there is none is the combo itself subclassed.
            HWND edit = GetWindow(it->Child, GW_CHILD);
            if (edit) {
                WNDPROC old = WNDPROC(SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(COMBOEDITPROC)));
                if (!ComboEditOriginal) ComboEditOriginal = old;
            } else {
                WNDPROC old = WNDPROC(SetWindowLongPtr(it->Child, GWL_WNDPROC, LONG_PTR(COMBOPROC)));
                if (!ComboOriginal) ComboOriginal = old;
            }
        }
    }
    // The press pointers may still point into the array that was just replaced.
    EndPress();
    InvalidateRect(bar, nullptr, TRUE);
    EnableWindow(bar, TRUE);
}

// Length in characters for layout. An icon or a null text counts as 2; an empty text gives 0.
static int TextLength(const BarItem* it)
{
    if (it->Icon || !it->Text) return 2;
    return int(std::strlen(it->Text));
}

// Fills in zero sizes and positions and keeps those already set. With inRows the items run side by
// side from x0, otherwise downwards from y0; a preset position also moves the running one, so
// later items follow it. With 8 by 16 characters and x0 = 4, a button "Open" gets X 4, Width 40
// and Height 21, and the next item starts at 4 + 40 + 2 = 46.
void LayoutBarItems(HWND bar, BarItem* items, int x0, int y0, int inRows)
{
    int w = 8, h = 16;
    // On failure this leaves w and h alone, so the 8 by 16 set above stands.
    GetBarCharSize(bar, &w, &h);
    int running = inRows ? x0 : y0;
    for (BarItem* it = items; !IsEnd(it); it++) {
        int n = TextLength(it);
        int combo = it->Type == BAR_COMBO;
        if (!it->Width) {
            // A field with text gets twice its text's width, one without gets MaxText + 4
            // characters: ten characters of 8 pixels make 160, an empty field with MaxText 20
            // makes 192.
            if (it->Type == BAR_EDIT || combo) it->Width = int16_t(n > 0 && it->Text ? 2 * n * w : (it->MaxText + 4) * w);
            else if (n > 0 && (it->Icon || !it->Text || it->Text[0])) it->Width = int16_t((n + 1) * w);
            else if (it->Type == BAR_BUTTON) it->Width = int16_t((it->MaxText + 1) * w);
            else it->Width = int16_t(w / 2);
        }
        if (!it->Height) it->Height = int16_t(combo ? h + 7 : h + 5);
        if (inRows) {
            if (it->X) running = it->X;
            else it->X = int16_t(running + (combo ? 2 : 0));
            if (!it->Y) it->Y = int16_t(y0 - (combo && y0 > 0 ? 1 : 0));
            // Buttons stand close together, a quarter character apart; other items are followed by
            // a full character.
            running += it->Width + (it->Type == BAR_BUTTON ? w / 4 : w);
        } else {
            if (!it->X) it->X = int16_t(x0 + (combo ? 2 : 0));
            if (it->Y) running = it->Y;
            else it->Y = int16_t(running - (combo && running > 0 ? 1 : 0));
            running += it->Height + h / 5;
        }
    }
}

// Returns 0 and leaves the outputs untouched when there is no record. Either pointer may be null.
int GetBarCharSize(HWND bar, int* width, int* height)
{
    BarRecord rec;
    if (!bar || !GetBarRecord(bar, &rec)) return 0;
    if (width) *width = rec.CharWidth;
    if (height) *height = rec.CharHeight;
    return 1;
}

// Returns the live array, not a copy. After changing an item, call InvalidateBarItem to have it
// shown.
BarItem* GetBarItems(HWND bar)
{
    BarRecord rec;
    if (!bar || !GetBarRecord(bar, &rec)) return nullptr;
    return rec.Items;
}

// The flag is stored as 0 or 1 so that equal settings compare equal and cause no repaint.
void SetBarGrayDisabled(HWND bar, int flag)
{
    BarRecord rec;
    if (!bar || !GetBarRecord(bar, &rec)) return;
    if (rec.GrayDisabled == uint16_t(flag ? 1 : 0)) return;
    rec.GrayDisabled = uint16_t(flag ? 1 : 0);
    SetBarRecord(bar, &rec);
    InvalidateRect(bar, nullptr, TRUE);
}

void SetBarEmbossDisabled(HWND bar, int flag)
{
    BarRecord rec;
    if (!bar || !GetBarRecord(bar, &rec)) return;
    if (rec.EmbossDisabled == uint16_t(flag ? 1 : 0)) return;
    rec.EmbossDisabled = uint16_t(flag ? 1 : 0);
    SetBarRecord(bar, &rec);
    InvalidateRect(bar, nullptr, TRUE);
}

static RECT ItemRect(const BarItem* it) { return RECT{it->X, it->Y, it->X + it->Width, it->Y + it->Height}; }

// A negative index, or a bar without items, repaints the whole bar. Any other index must lie
// before the end mark, as it is not checked here.
void InvalidateBarItem(HWND bar, int i)
{
    if (!bar) return;
    BarItem* items = GetBarItems(bar);
    if (i < 0 || !items) {
        InvalidateRect(bar, nullptr, FALSE);
        return;
    }
    RECT r = ItemRect(&items[i]);
    InvalidateRect(bar, &r, FALSE);
}

// Lets up every button except toggles, which keep their checked state, and abandons a press in
// progress.
void ReleaseBarButtons(HWND bar)
{
    BarItem* items = GetBarItems(bar);
    if (!items) return;
    for (BarItem* it = items; !IsEnd(it); it++)
        if (it->Type == BAR_BUTTON && !(it->State & BAR_TOGGLE)) it->State = 0;
    // Must come before EndPress, which clears the pointer tested here.
    if (PressedItem && GetCapture() == bar) ReleaseCapture();
    EndPress();
    InvalidateRect(bar, nullptr, FALSE);
}

// The first match in array order wins where items overlap. Left and top edges belong to the item,
// right and bottom do not: X 4 with Width 40 covers 4 to 43. Returns -1 for no item.
static int HitIndex(const BarItem* items, int x, int y)
{
    if (!items) return -1;
    for (int i = 0; !IsEnd(&items[i]); i++) {
        const BarItem& it = items[i];
        if (it.X <= x && x < it.X + it.Width && it.Y <= y && y < it.Y + it.Height) return i;
    }
    return -1;
}

// Kind 0 asks for the Id, any other kind for the tip's pointer. A miss also gives 0, so an item
// with Id 0 looks like no item.
intptr_t GetBarHitInfo(HWND bar, int kind, WPARAM, POINT point)
{
    BarItem* items = GetBarItems(bar);
    int i = HitIndex(items, point.x, point.y);
    if (i < 0) return 0;
    if (kind == 0) return items[i].Id;
    if (i > 500) return 0;
    return reinterpret_cast<intptr_t>(items[i].ToolTip);
}

// ---- Drawing -----------------------------------------------------------------

static int IsFaceGrey(COLORREF c)
{
    // Each channel may lie between 177 and 207, so light greys near 192 count as background too.
    auto near = [](int v) { return v >= 192 - 15 && v <= 192 + 15; };
    return near(GetRValue(c)) && near(GetGValue(c)) && near(GetBValue(c));
}

// Works on the icon already drawn into dc. The embossed image is computed pixel by pixel once and
// then kept in the item, so a new Icon shows no new disabled image until DisabledImage is cleared.
static void DrawDisabledImage(HDC dc, BarItem* it, const BarRecord& rec)
{
    if (!rec.EmbossDisabled) {
        for (int c = 1; c < it->Width - 1; c += 2)
            for (int r = (c / 2) % 2 + 1; r < it->Height - 1; r += 3) SetPixel(dc, c, r, RGB(127, 127, 127));
        return;
    }
    HDC image = CreateCompatibleDC(dc);
    if (it->DisabledImage) {
        HGDIOBJ old = SelectObject(image, it->DisabledImage);
        BitBlt(dc, 0, 0, 32, 32, image, 0, 0, SRCCOPY);
        SelectObject(image, old);
        DeleteDC(image);
        return;
    }
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Remembers which pixels are highlights painted by this loop. The scan reaches them later, and
    // without the mark it would take their 220 grey for part of the icon, dim it to 176 and give
    // it a highlight of its own.
    static bool marked[31][31];
    std::memset(marked, 0, sizeof marked);
    for (int c = 1; c <= it->Width - 2; c++) {
        for (int r = 1; r <= it->Height - 2; r++) {
            if (c < 31 && r < 31 && marked[c][r]) continue;
            COLORREF p = GetPixel(dc, c, r);
            if (IsFaceGrey(p) || p == face) continue;
            COLORREF below = GetPixel(dc, c + 1, r + 1);
            // The light edge goes one pixel right and down, and only onto background, so it never
            // covers the icon's own pixels.
            if (IsFaceGrey(below) || below == face) {
                SetPixel(dc, c + 1, r + 1, RGB(220, 220, 220));
                if (c + 1 < 31 && r + 1 < 31) marked[c + 1][r + 1] = true;
            }
            if (p == RGB(0, 0, 0)) {
                SetPixel(dc, c, r, RGB(127, 127, 127));
            } else {
                auto dim = [](int v) {
                    // Four fifths of the brightness, kept within 48 to 200: pure red (255, 0, 0)
                    // becomes (200, 48, 48).
                    v = v * 4 / 5;
                    return v < 48 ? 48 : v > 200 ? 200 : v;
                };
                SetPixel(dc, c, r, RGB(dim(GetRValue(p)), dim(GetGValue(p)), dim(GetBValue(p))));
            }
        }
    }
    // Made to match dc, not image: a fresh memory DC holds a monochrome bitmap, and a bitmap made
    // to match it would lose the colours.
    it->DisabledImage = CreateCompatibleBitmap(dc, 32, 32);
    if (it->DisabledImage) {
        HGDIOBJ old = SelectObject(image, it->DisabledImage);
        BitBlt(image, 0, 0, 32, 32, dc, 0, 0, SRCCOPY);
        SelectObject(image, old);
    }
    DeleteDC(image);
}

// Two joined strokes, used for the corner-shaped edges. The old pen is put back so that the caller
// can delete its own.
static void Line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1, int x2, int y2)
{
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

// Builds the item in a memory bitmap and copies it to the bar in one step, which avoids flicker.
// If the bitmap cannot be made, the item is simply not drawn.
static void DrawBarItem(HDC target, BarItem* it, const BarRecord& rec)
{
    if (it->Width <= 0 || it->Height <= 0) return;
    char text[256] = "";
    if (!it->Icon && it->Text) {
        // A text that starts with a line feed leaves the item undrawn, whatever its type.
        if (it->Text[0] == '\n') return;
        std::strncpy(text, it->Text, 254);
        // strncpy adds no terminator when the text fills the limit.
        text[254] = 0;
        StrTruncateDbcs(text, 246);
    }
    int w = rec.CharWidth > 0 ? rec.CharWidth : 8;
    int pressed = (it->State & (BAR_PRESSED | BAR_CHECKED)) ? 1 : 0;
    int button = it->Type == BAR_BUTTON;
    // A disabled button is drawn raised even if its state says pressed or checked.
    if (button && !it->Enabled) pressed = 0;
    int length = int(std::strlen(text));
    int offset = 0;
    if (!it->Icon && (button || it->Type == BAR_LABEL) && length) {
        // Whole characters that fit between the margins. A button 40 wide with 8-pixel characters
        // has (40 - 4) / 8 = 4, so a five-letter text loses its last letter.
        int room = (it->Width - (button ? 4 : 2)) / w;
        if (length * w > it->Width - (button ? 4 : 2)) {
            if (room <= 0) return;
            StrTruncateDbcs(text, uint16_t(room));
            length = int(std::strlen(text));
            if (length <= 0) return;
        }
        // Centres button text: width 60 and four characters of 8 give (60 - 4 - 32) / 2 = 12.
        if (button) offset = (it->Width - 4 - length * w) / 2;
    }

    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, it->Width, it->Height);
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, rec.Font);
    RECT all{0, 0, it->Width, it->Height};
    // Fields draw themselves and plain text has no background: start from
    // what is on the bar.
    BitBlt(dc, 0, 0, it->Width, it->Height, target, it->X, it->Y, SRCCOPY);
    if (button || it->Type == BAR_LABEL) {
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &all, face);
        DeleteObject(face);
    }
    SetBkMode(dc, TRANSPARENT);
    COLORREF normal = GetSysColor(COLOR_BTNTEXT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    HPEN shadowPen = CreatePen(PS_SOLID, 1, shadow);
    HPEN whitePen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    int drawText = it->Type != BAR_EDIT && it->Type != BAR_COMBO && length > 0;
    // Icon and text both move one pixel right and down while pressed.
    if (it->Icon) DrawIcon(dc, pressed, pressed, it->Icon);
    if (rec.GrayDisabled) {
        // Has to follow DrawIcon, because the embossed image is computed from the pixels just
        // drawn.
        if (it->Icon && button && !it->Enabled) DrawDisabledImage(dc, it, rec);
        if (drawText) {
            if (button && !it->Enabled) {
                if (rec.EmbossDisabled) {
                    // The light copy is drawn first and one pixel lower right, so the
                    // shadow-coloured text lands on top of it.
                    SetTextColor(dc, RGB(220, 220, 220));
                    TextOut(dc, offset + 3 + pressed, 3 + pressed, text, length);
                }
                SetTextColor(dc, shadow);
            } else {
                SetTextColor(dc, normal);
            }
            TextOut(dc, offset + 2 + pressed, 2 + pressed, text, length);
        }
    } else {
        if (drawText) {
            SetTextColor(dc, normal);
            TextOut(dc, offset + 2 + pressed, 2 + pressed, text, length);
        }
        // Without greying, a disabled button is marked by two crossing diagonals.
        if (button && !it->Enabled) {
            HGDIOBJ old = SelectObject(dc, shadowPen);
            MoveTo(dc, 2, 2);
            LineTo(dc, it->Width - 2, it->Height - 3);
            MoveTo(dc, 2, it->Height - 3);
            LineTo(dc, it->Width - 2, 2);
            SelectObject(dc, old);
        }
    }
    // Swapping the two pens turns a raised edge into a sunken one. A label gets an edge only while
    // pressed or checked.
    if (button || (it->Type == BAR_LABEL && pressed)) {
        Line(dc, pressed ? shadowPen : whitePen, it->Width - 1, 0, 0, 0, 0, it->Height);
        Line(dc, pressed ? whitePen : shadowPen, 1, it->Height - 1, it->Width - 1, it->Height - 1, it->Width - 1, 0);
    }
    DeleteObject(shadowPen);
    DeleteObject(whitePen);
    BitBlt(target, it->X, it->Y, it->Width, it->Height, dc, 0, 0, SRCCOPY);
    // A bitmap must be selected out of its DC before it can be deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// BeginPaint and EndPaint run even without a record; otherwise the area would stay invalid and
// WM_PAINT would keep coming.
static void PaintBar(HWND bar)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    BarRecord rec;
    if (GetBarRecord(bar, &rec)) {
        // Only a bar inside a parent gets the separator line; a floating one has its frame.
        if (GetWindowLong(bar, GWL_STYLE) & WS_CHILD) {
            RECT client;
            GetClientRect(bar, &client);
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
            HGDIOBJ old = SelectObject(dc, pen);
            int y = rec.TopBar ? client.bottom - 1 : 0;
            MoveTo(dc, 0, y);
            LineTo(dc, ps.rcPaint.right, y);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        for (BarItem* it = rec.Items; it && !IsEnd(it); it++) {
            RECT r = ItemRect(it), meet;
            if (IntersectRect(&meet, &r, &ps.rcPaint)) DrawBarItem(dc, it, rec);
        }
    }
    EndPaint(bar, &ps);
}

// UpdateWindow paints at once, so a press or release is visible before any further message is
// handled.
static void RedrawItemNow(HWND bar, BarItem* it)
{
    RECT r = ItemRect(it);
    InvalidateRect(bar, &r, FALSE);
    UpdateWindow(bar);
}

// ---- The mouse ---------------------------------------------------------------

static void PostBarCommand(HWND bar, uint16_t value, const BarItem* item)
{
    BarRecord rec;
    if (!GetBarRecord(bar, &rec)) return;
    // The callback is not called here but handed over in the record, and the message is posted, so
    // the owner acts after the mouse or key handling is finished.
    CommandRecord.Callback = rec.ButtonCallback;
    CommandRecord.Value = value;
    CommandRecord.Rect = RECT{0, 0, 0, 0};
    if (item) {
        POINT origin{0, 0};
        MapWindowPoints(bar, rec.Owner, &origin, 1);
        // The position is in owner coordinates, and the last two members hold width and height,
        // not edges. With the bar at (10, 20) in the owner, an item at (4, 3) sized 40 by 21 gives
        // {14, 23, 40, 21}.
        CommandRecord.Rect = RECT{origin.x + item->X, origin.y + item->Y, item->Width, item->Height};
    }
    PostMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_COMMAND)), LPARAM(&CommandRecord));
}

// Sent, not posted, so the owner sees the record before it is reused. No item is reported as a
// null tip at -1, -1.
static void SendHover(HWND bar, const BarRecord& rec, const BarItem* item)
{
    static BarHoverRecord hover;
    if (item) hover = BarHoverRecord{item->ToolTip, item->X, item->Y, item->Id, bar};
    else hover = BarHoverRecord{nullptr, -1, -1, 0, bar};
    SendMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_HOVER)), LPARAM(&hover));
}

// Climbs from the focus window because the focus is usually in the combo's inner edit control.
// Returns 0 when the nearest combo is closed or there is none.
static HWND FocusComboWithOpenList()
{
    HWND focus = GetFocus();
    for (HWND w = focus; w; w = GetParent(w)) {
        char name[16];
        GetClassName(w, name, sizeof name);
        if (lstrcmpi(name, "combobox") == 0) return SendMessage(w, CB_GETDROPPEDSTATE, 0, 0) ? w : HWND(0);
    }
    return 0;
}

// Follows one press from button down to button up, with the capture held between; without a press,
// movement is reported as hovering.
static void BarMouse(HWND bar, UINT message, int x, int y)
{
    BarRecord rec;
    if (!GetBarRecord(bar, &rec) || !rec.Items) return;
    int i = HitIndex(rec.Items, x, y);
    BarItem* hit = i >= 0 ? &rec.Items[i] : nullptr;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // While a list is open, the first click only closes it and presses nothing.
        if (HWND combo = FocusComboWithOpenList()) {
            SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
            return;
        }
        if (PressedItem) return;
        // The owner gets the Id under the mouse, or 0, on the way down and -1 on the way up.
        PostMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_MOUSE)), hit ? hit->Id : 0);
        if (hit && hit->Type == BAR_BUTTON) {
            hit->State |= BAR_PRESSED;
            RedrawItemNow(bar, hit);
        }
        // Taken even when no item was hit, so that the release reaches this bar wherever it
        // happens.
        SetCapture(bar);
        PressedItem = hit;
        LastItemUnderMouse = hit;
        break;
    }
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (!PressedItem) {
            // WM_NCMOUSEMOVE carries screen coordinates, so its hit result means nothing and "no
            // item" is reported.
            if (rec.TopBar) SendHover(bar, rec, message == WM_MOUSEMOVE ? hit : nullptr);
        } else if (GetCapture() == bar && hit != LastItemUnderMouse) {
            // Only crossing the border of the pressed item matters: it rises when the mouse leaves
            // and sinks again when it returns. Other items do not react.
            if (hit == PressedItem || LastItemUnderMouse == PressedItem) {
                if (PressedItem->Type == BAR_BUTTON) {
                    if (hit == PressedItem) PressedItem->State |= BAR_PRESSED;
                    else PressedItem->State &= uint8_t(~BAR_PRESSED);
                    RedrawItemNow(bar, PressedItem);
                }
            }
            LastItemUnderMouse = hit;
        }
        break;
    case WM_LBUTTONUP: {
        if (!PressedItem && GetCapture() != bar) return;
        // Kept because EndPress clears the pointer before the comparison below.
        BarItem* pressed = PressedItem;
        PostMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_MOUSE)), LPARAM(-1));
        if (GetCapture() == bar) ReleaseCapture();
        EndPress();
        if (hit && hit->Type == BAR_BUTTON) {
            hit->State &= uint8_t(~BAR_PRESSED);
            if (hit->State & BAR_TOGGLE) hit->State ^= BAR_CHECKED;
            RedrawItemNow(bar, hit);
            // A command needs press and release on the same enabled button, so sliding off before
            // letting go cancels it.
            if (hit->Enabled && hit == pressed) PostBarCommand(bar, hit->Id, hit);
        }
        break;
    }
    }
}

static int OwnerActive(HWND owner)
{
    HWND active = GetActiveWindow();
    return active && (active == owner || active == GetLastActivePopup(owner));
}

// A floating bar must not take activation away from its owner, so it answers activation messages
// specially and does its own caption dragging. Bars inside a parent leave these messages to the
// default handling.
LRESULT CALLBACK BARWNDPROC(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    BarRecord rec;
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(BarRecord));
        // Returning -1 makes CreateWindow fail and return 0.
        if (!h) return -1;
        // Comes before SetBarRecord, which finds the block through this word.
        SetWindowWord(bar, 0, WORD(h));
        SetBarRecord(bar, static_cast<BarRecord*>(cs->lpCreateParams));
        return 0;
    }
    case WM_DESTROY: {
        if (GetBarRecord(bar, &rec)) {
            // The owner is told while the record still exists, so it can still ask for the bar's
            // items.
            SendMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_DESTROYED)), LPARAM(bar));
            if (PressedItem && GetCapture() == bar) EndPress();
        }
        HLOCAL h = HLOCAL(GetWindowWord(bar, 0));
        // Cleared before the block is freed, so a later GetBarRecord finds nothing instead of a
        // dead handle.
        SetWindowWord(bar, 0, 0);
        if (h) LocalFree(h);
        return 0;
    }
    case WM_MOVE:
        if (GetBarRecord(bar, &rec)) SendMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_MOVED)), LPARAM(bar));
        return 0;
    case WM_SETFOCUS:
        if ((GetWindowLong(bar, GWL_STYLE) & WS_CHILD) && GetBarRecord(bar, &rec) && rec.Items) {
            // The bar does not keep the focus: it goes to the last field that has a child, or to
            // the owner if there is none.
            HWND last = 0;
            for (BarItem* it = rec.Items; !IsEnd(it); it++)
                if ((it->Type == BAR_EDIT || it->Type == BAR_COMBO) && it->Child) last = it->Child;
            SetFocus(last ? last : rec.Owner);
        }
        return 0;
    case WM_PAINT:
        PaintBar(bar);
        return 0;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (!(GetWindowLong(bar, GWL_STYLE) & WS_CHILD)) {
            // The caption of a floating bar stays active when another window of the program is
            // activated, and changes only when the whole program gains or loses activation.
            BOOL on = message == WM_NCACTIVATE ? TRUE : BOOL(wParam);
            return DefWindowProc(bar, WM_NCACTIVATE, on, 0);
        }
        break;
    case WM_MOUSEACTIVATE:
        if (!(GetWindowLong(bar, GWL_STYLE) & WS_CHILD)) return MA_NOACTIVATE;
        break;
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProc(bar, message, wParam, lParam);
        LastHitTest = hit;
        // Posing as client area keeps the system from starting its own window move on a caption
        // click.
        if (!(GetWindowLong(bar, GWL_STYLE) & WS_CHILD) && hit == HTCAPTION) return HTCLIENT;
        return hit;
    }
    case WM_SETCURSOR:
        // WM_SETCURSOR names the mouse message behind it and comes before the click itself, so a
        // drag by the caption starts here.
        if (HIWORD(lParam) == WM_LBUTTONDOWN && LastHitTest == HTCAPTION &&
            !(GetWindowLong(bar, GWL_STYLE) & WS_CHILD) && GetBarRecord(bar, &rec)) {
            HWND popup = GetLastActivePopup(rec.Owner);
            if (popup && GetActiveWindow() != popup && GetActiveWindow() != rec.Owner) SetActiveWindow(popup);
            SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            POINT cursor;
            GetCursorPos(&cursor);
            RECT r;
            GetWindowRect(bar, &r);
            DragOffset = POINT{cursor.x - r.left, cursor.y - r.top};
            Dragging = 1;
            SetCapture(bar);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (Dragging && GetCapture() == bar) {
            POINT cursor;
            GetCursorPos(&cursor);
            // With the window at (280, 190) and the cursor at (300, 200) the offset is (20, 10);
            // moving the cursor to (350, 220) puts the window at (330, 210).
            SetWindowPos(bar, 0, cursor.x - DragOffset.x, cursor.y - DragOffset.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        [[fallthrough]];
    case WM_NCMOUSEMOVE:
        // A disabled owner, as under a modal dialog, switches the bar off too. The casts to short
        // keep coordinates negative when a captured mouse is left of or above the bar.
        if (GetBarRecord(bar, &rec) && rec.Items && IsWindowEnabled(rec.Owner))
            BarMouse(bar, message, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return message == WM_NCMOUSEMOVE ? DefWindowProc(bar, message, wParam, lParam) : 0;
    case WM_LBUTTONUP:
        // The release that ends a drag must not reach BarMouse as a button release.
        if (Dragging) {
            Dragging = 0;
            if (GetCapture() == bar) ReleaseCapture();
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (!GetBarRecord(bar, &rec)) return 0;
        // A null record, unlike those from SendHover, goes to the owner on every click.
        SendMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_HOVER)), 0);
        SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (rec.Items && IsWindowEnabled(rec.Owner))
            BarMouse(bar, message, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    }
    (void)OwnerActive;
    return DefWindowProc(bar, message, wParam, lParam);
}

// ---- Fields ------------------------------------------------------------------

static HWND BarOfChild(HWND child, BarItem** items, int* index)
{
    // Looks only at the direct parent, so the edit inside a combo must be looked up through its
    // combo.
    HWND bar = GetParent(child);
    BarItem* list = GetBarItems(bar);
    if (!list) return 0;
    for (int i = 0; !IsEnd(&list[i]); i++) {
        if (list[i].Child == child) {
            *items = list;
            *index = i;
            return bar;
        }
    }
    return 0;
}

static int IsHex(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
static int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Decides on one typed character: 1 passes it to the control, perhaps changed through ch, and 0
// swallows it. A window that belongs to no bar item passes everything.
int FilterBarChar(HWND child, WPARAM* ch)
{
    BarItem* items = nullptr;
    int i = -1;
    HWND bar = BarOfChild(child, &items, &i);
    if (!bar) return 1;
    int c = int(*ch & 0xFF);
    if (c == '\t' || c == '\r' || c == 0x1B) {
        PendingLeadByte = 0;
        if (c == '\t') {
            // Looks for the next field after this one, then from the start up to this one. If
            // there is no other, the focus stays, but the tab is swallowed all the same.
            int next = -1;
            for (int j = i + 1; !IsEnd(&items[j]); j++)
                if (items[j].Child) { next = j; break; }
            if (next < 0)
                for (int j = 0; j < i; j++)
                    if (items[j].Child) { next = j; break; }
            if (next >= 0) {
                SetFocus(items[next].Child);
                if (items[next].Type == BAR_COMBO) SendMessage(items[next].Child, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
                else SendMessage(items[next].Child, EM_SETSEL, 0, MAKELPARAM(0, -1));
            }
        } else {
            // Enter gives command value 1 and Escape 2, with no item and so an empty rectangle.
            PostBarCommand(bar, c == '\r' ? 1 : 2, nullptr);
        }
        return 0;
    }
    uint8_t filter = items[i].CharFilter;
    int trail = 0;
    // A second byte can equal an ASCII character: in Shift-JIS 0x83 0x5C is one character although
    // 0x5C alone is a backslash. It therefore skips the single-byte rules.
    if (PendingLeadByte) {
        PendingLeadByte = 0;
        trail = 1;
    } else if (IsLeadByte(uint8_t(c))) {
        PendingLeadByte = 1;
    } else {
        // The first matching rule wins. FILTER_ANY keeps the case, while the hex and letter rules
        // make capitals: 'f' under FILTER_HEX becomes 'F'.
        int out = -1;
        if (filter & FILTER_ANY) out = c;
        else if ((filter & FILTER_HEX_MASK) && (IsHex(c) || c == ' ' || c == '?')) out = Upper(c);
        else if ((filter & FILTER_LETTERS) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) out = Upper(c);
        else if ((filter & FILTER_DIGITS) && c >= '0' && c <= '9') out = c;
        else if ((filter & FILTER_HEX) && IsHex(c)) out = Upper(c);
        else if ((filter & FILTER_SIGNS) && (c == '+' || c == '-')) out = c;
        if (out >= 0) {
            *ch = WPARAM(out);
            return 1;
        }
    }
    // Reached only by characters that no rule above accepted. Blanks are refused and a backslash
    // becomes a slash, but a second byte is left as it is.
    if (filter & FILTER_PATH) {
        if (c == ' ' && !trail) return 0;
        if (c == '\\' && !trail) *ch = '/';
        return 1;
    }
    // Both halves of a double-byte character get the same answer, so none is ever half entered.
    if (trail || IsLeadByte(uint8_t(c))) return (filter & FILTER_ANY) ? 1 : 0;
    // Control characters such as backspace pass, or the field could not be edited.
    return c < 0x20 ? 1 : 0;
}

// Passes a code and value to the owner of the bar that holds child, which may sit directly in the
// bar or one level deeper. With send the owner's answer is returned; otherwise the message is
// posted and the result is 0.
static LRESULT OwnerOf(HWND child, UINT code, LPARAM value, int send)
{
    HWND bar = GetParent(child);
    char name[16];
    GetClassName(bar, name, sizeof name);
    if (lstrcmpi(name, "VJToolBar") != 0) bar = GetParent(bar);
    BarRecord rec;
    if (!GetBarRecord(bar, &rec)) return 0;
    if (send) return SendMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(code)), value);
    PostMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(code)), value);
    return 0;
}

LRESULT CALLBACK EDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Has to be sent, because the answer decides whether the key is swallowed as a help request or
    // goes on to the field.
    if (message == WM_KEYDOWN && OwnerOf(edit, uint16_t(BAR_IS_HELP_KEY), LPARAM(wParam), 1)) {
        BarRecord rec;
        if (GetBarRecord(GetParent(edit), &rec))
            PostMessage(rec.Owner, BarMessage(), WPARAM(uint16_t(BAR_HELP)), LPARAM(int16_t(rec.HelpContext)));
        return 0;
    }
    if (message == WM_CHAR && !FilterBarChar(edit, &wParam)) return 0;
    return CallWindowProc(EditOriginal, edit, message, wParam, lParam);
}

LRESULT CALLBACK COMBOEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    // Answered here because the default would ask the parents, and a floating bar refuses
    // activation.
    if (message == WM_MOUSEACTIVATE) return MA_ACTIVATE;
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        OwnerOf(combo, uint16_t(BAR_COMBO_ENTER), LPARAM(combo), 0);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Escape first closes an open list; with the list closed it gives the focus back to the
        // owner.
        if (SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) {
            SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        } else {
            BarRecord rec;
            if (GetBarRecord(GetParent(combo), &rec)) SetFocus(rec.Owner);
        }
        return 0;
    }
    // The key press was already handled above. Its character would otherwise reach FilterBarChar
    // and post command 1 or 2 as well.
    if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
    // The item's Child is the combo, so the filter is looked up with that handle, not with the
    // inner edit.
    if (message == WM_CHAR && !FilterBarChar(combo, &wParam)) return 0;
    return CallWindowProc(ComboEditOriginal, edit, message, wParam, lParam);
}

// Used for a combo without an inner edit control, where the characters arrive at the combo itself.
LRESULT CALLBACK COMBOPROC(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEACTIVATE) return MA_ACTIVATE;
    if (message == WM_CHAR && !FilterBarChar(combo, &wParam)) return 0;
    return CallWindowProc(ComboOriginal, combo, message, wParam, lParam);
}

// Puts text at the front by rotating the buffer pointers, without allocating. With A, B, C, D,
// adding C gives C, A, B, D; adding E reuses the buffer of D and gives E, A, B, C. Each buffer
// must be large enough for the text.
void AddToBarHistory(BarItem* item, const char* text)
{
    if (!text || !text[0] || !item->History || !item->HistoryCount) return;
    int n = item->HistoryCount;
    // Without a match the last entry is the one given up, so the search need not look at it.
    int taken = n - 1;
    for (int k = 0; k < n - 1; k++) {
        const char* entry = item->History[k];
        if (entry && (item->HistoryNoCase ? lstrcmpi(entry, text) : std::strcmp(entry, text)) == 0) {
            taken = k;
            break;
        }
    }
    char* buffer = item->History[taken];
    for (int k = taken; k > 0; k--) item->History[k] = item->History[k - 1];
    item->History[0] = buffer;
    // The text may itself be an entry of the history, and then there is nothing to copy.
    if (buffer && buffer != text) std::memmove(buffer, text, std::strlen(text) + 1);
}

int FindFirstBarField(const BarItem* items)
{
    for (int i = 0; items && !IsEnd(&items[i]); i++)
        if (items[i].Type == BAR_EDIT || items[i].Type == BAR_COMBO) return i;
    return -1;
}

// The buffer must hold MaxText + 1 bytes; it comes back empty when there is no such field. A
// negative index means the first field.
void GetBarFieldText(BarItem* items, int i, int addToHistory, char* buffer)
{
    buffer[0] = 0;
    if (i < 0) i = FindFirstBarField(items);
    if (i < 0 || !items[i].Child) return;
    GetWindowText(items[i].Child, buffer, items[i].MaxText + 1);
    if (addToHistory) AddToBarHistory(&items[i], buffer);
}

// Sets every item alike, so buttons that were disabled singly must be disabled again after the bar
// is enabled.
void EnableBar(HWND bar, int on)
{
    EnableWindow(bar, on);
    for (BarItem* it = GetBarItems(bar); it && !IsEnd(it); it++) it->Enabled = uint8_t(on ? 1 : 0);
    InvalidateRect(bar, nullptr, FALSE);
}

// The array stays usable: with Child cleared, later loops skip the fields and SetBarItems can
// create them anew.
void DestroyBarChildren(BarItem* items)
{
    for (BarItem* it = items; it && !IsEnd(it); it++) {
        if (!it->Child) continue;
        // In a combo the focus is usually in the inner edit, hence the IsChild test.
        if (GetFocus() == it->Child || IsChild(it->Child, GetFocus())) SetFocus(GetParent(it->Child));
        DestroyWindow(it->Child);
        it->Child = 0;
    }
}
