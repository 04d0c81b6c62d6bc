// The dialog status-bar control "VJDlgStatusBar": a one-line help text in a
// sunken box along the bottom of its dialog.  Each window keeps its text in
// a 256-byte local block (at most 255 bytes and a NUL), its font and the
// character size of that font; it places itself at the bottom of its
// parent when it is created and when it is given a font.
#include "shell/controls/statusbar.h"

#include <cstring>

#include "common/wstr.h"

// Implements a small self-drawn window whose text, font and character size live in its extra
// window words, so that several such windows can exist side by side. The window procedure
// allocates the text block at creation, measures a font, and places the window by that
// measurement. Setting text or a font changes the stored words and may invalidate the window;
// painting then reads the words back, asks FitStatusText how many bytes fit, and draws them.
// Measuring has to come before placing, because the window's height derives from the stored
// character height.
[[maybe_unused]] static const char Version[] = "@(#)statusbar.cpp version=1";

namespace {

constexpr int TEXT_BLOCK_SIZE = 256;
// Window words: the text block, the font (0 = the system fixed font), and
// the character width and height measured for this window.
constexpr int WORD_TEXT = 0;
constexpr int WORD_FONT = 2;
constexpr int WORD_CHAR_WIDTH = 4;
constexpr int WORD_CHAR_HEIGHT = 6;
constexpr int EXTRA_BYTES = 8;

HFONT SystemFixedFont() { return HFONT(GetStockObject(SYSTEM_FIXED_FONT)); }

// Selects the font into a screen DC just long enough to read its metrics. The old font goes back
// before the DC is released. A width below 1 is raised to 1, so the stored value can serve as a
// divisor.
void MeasureFont(HFONT font, int* width, int* height)
{
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    *width = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    *height = tm.tmHeight;
}

void Measure(HWND window, HFONT font)
{
    int width = 8, height = 16;
    MeasureFont(font, &width, &height);
    SetWindowWord(window, WORD_CHAR_WIDTH, WORD(width));
    SetWindowWord(window, WORD_CHAR_HEIGHT, WORD(height));
}

// Along the bottom of the parent's client area, one character high plus 7.
void PlaceAtBottom(HWND window)
{
    RECT parent{};
    GetClientRect(GetParent(window), &parent);
    // The 7 pixels cover the margins that Paint uses. With a character height of 16 the window is
    // 23 high, the box runs from y 2 to 21, and the text from 4 to 19, just above the box's lower
    // edge line at 20.
    int height = int16_t(GetWindowWord(window, WORD_CHAR_HEIGHT)) + 7;
    SetWindowPos(window, 0, 0, parent.bottom - height, parent.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

HLOCAL TextBlock(HWND window) { return HLOCAL(GetWindowWord(window, WORD_TEXT)); }

// Draws the whole client area into a memory bitmap and copies it to the screen in one step, which
// avoids flicker. This full coverage is also why the invalidations elsewhere in the control ask
// for no background erase.
void Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(memory, &client, background);
    RECT box{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    FillRect(memory, &box, background);
    DeleteObject(background);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(memory, shadow);
    MoveTo(memory, box.left, box.bottom - 1);
    LineTo(memory, box.left, box.top);
    LineTo(memory, box.right, box.top);
    // The shadow pen is now out of the DC, but it is deleted only after the original pen is back.
    SelectObject(memory, GetStockObject(WHITE_PEN));
    MoveTo(memory, box.left, box.bottom - 1);
    LineTo(memory, box.right - 1, box.bottom - 1);
    // LineTo leaves out its end point, so the line aims one pixel above the box to include the
    // pixel at box.top.
    LineTo(memory, box.right - 1, box.top - 1);
    SelectObject(memory, oldPen);
    DeleteObject(shadow);

    HLOCAL block = TextBlock(window);
    if (const char* stored = block ? static_cast<const char*>(LocalLock(block)) : nullptr) {
        // A local copy lets the block be unlocked before any drawing starts.
        char text[TEXT_BLOCK_SIZE];
        std::strncpy(text, stored, TEXT_BLOCK_SIZE - 1);
        text[TEXT_BLOCK_SIZE - 1] = 0;
        LocalUnlock(block);
        int length = FitStatusText(text, box.right - box.left, int16_t(GetWindowWord(window, WORD_CHAR_WIDTH)));
        if (length > 0) {
            HFONT font = HFONT(GetWindowWord(window, WORD_FONT));
            HGDIOBJ oldFont = SelectObject(memory, font ? font : SystemFixedFont());
            SetTextColor(memory, GetSysColor(COLOR_BTNTEXT));
            SetBkMode(memory, TRANSPARENT);
            TextOut(memory, box.left + 2, box.top + 2, text, length);
            SelectObject(memory, oldFont);
        }
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &ps);
}

LRESULT CALLBACK DlgStatusBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, TEXT_BLOCK_SIZE);
        // Returning -1 from WM_CREATE makes the window creation fail.
        if (!block) return -1;
        SetWindowWord(window, WORD_TEXT, WORD(block));
        Measure(window, SystemFixedFont());
        PlaceAtBottom(window);
        break;
    }
    case WM_DESTROY:
        if (HLOCAL block = TextBlock(window)) LocalFree(block);
        // With the word cleared, any later text message finds no block instead of a freed one.
        SetWindowWord(window, WORD_TEXT, 0);
        break;
    case WM_SETTEXT: {
        HLOCAL block = TextBlock(window);
        char* text = block ? static_cast<char*>(LocalLock(block)) : nullptr;
        if (!text) return FALSE;
        const char* from = reinterpret_cast<const char*>(lParam);
        // A null pointer sets an empty text. The copy stops at 255 bytes, and the next line
        // supplies the NUL that strncpy omits for longer text.
        std::strncpy(text, from ? from : "", TEXT_BLOCK_SIZE - 1);
        text[TEXT_BLOCK_SIZE - 1] = 0;
        LocalUnlock(block);
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        int size = int(wParam);
        // A buffer of no bytes receives nothing.
        if (!out || size <= 0) return 0;
        // Clearing the whole buffer first terminates the result and leaves an empty string if
        // there is no block to read.
        std::memset(out, 0, size_t(size));
        HLOCAL block = TextBlock(window);
        const char* text = block ? static_cast<const char*>(LocalLock(block)) : nullptr;
        if (!text) return 0;
        int length = int(strnlen(text, TEXT_BLOCK_SIZE - 1));
        // One byte is kept for the NUL: a 20-byte text read into a 10-byte buffer gives 9 bytes
        // and returns 9.
        if (length > size - 1) length = size - 1;
        std::memcpy(out, text, size_t(length));
        LocalUnlock(block);
        return length;
    }
    case WM_GETTEXTLENGTH: {
        HLOCAL block = TextBlock(window);
        const char* text = block ? static_cast<const char*>(LocalLock(block)) : nullptr;
        if (!text) return 0;
        LRESULT length = LRESULT(strnlen(text, TEXT_BLOCK_SIZE - 1));
        LocalUnlock(block);
        return length;
    }
    case WM_SETFONT:
        // Just the handle is kept. The control does not delete the font, so it must stay valid for
        // as long as the window may paint with it.
        SetWindowWord(window, WORD_FONT, WORD(wParam));
        if (wParam) {
            Measure(window, HFONT(wParam));
            PlaceAtBottom(window);
        }
        if (LOWORD(lParam)) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return LRESULT(GetWindowWord(window, WORD_FONT));
    case WM_PAINT:
        Paint(window);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// Treats every byte as charWidth pixels wide and takes 2 pixels off for the left text margin. In a
// box 100 wide with characters of 8, 98 / 8 gives 12 bytes; if the twelfth is a lead byte, the
// result is 11. A box with no room gives 0.
int FitStatusText(const char* text, int boxWidth, int charWidth)
{
    if (charWidth < 1) charWidth = 1;
    int room = boxWidth - 2;
    int length = int(strnlen(text, TEXT_BLOCK_SIZE - 1));
    if (length * charWidth <= room) return length;
    length = room > 0 ? room / charWidth : 0;
    if (length > 0 && StrEndsInLeadByte(text, uint16_t(length)) == 2) length--;
    return length;
}

int RegisterDlgStatusBar(HINSTANCE instance, UINT classStyle)
{
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = DlgStatusBarProc;
    wc.cbWndExtra = EXTRA_BYTES;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = "VJDlgStatusBar";
    // A class this program registered already (a second start in the same
    // process) serves as it is.
    WNDCLASS existing{};
    if (GetClassInfo(instance, "VJDlgStatusBar", &existing)) return 1;
    return RegisterClass(&wc) ? 1 : 0;
}
