// The print preview: one sheet at a time on a page window inside a
// scrolling container, drawn by the renderer that prints, with the start
// of every sheet reached kept so that going back renders no more than one
// sheet.
#include "shell/print/printpreview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/markup.h"
#include "shell/print/pagelayout.h"
#include "shell/print/print.rh"
#include "shell/print/render.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/scratch.h"
#include "textstore/trace.h"

// Shows a sheet in a page window that is moved about inside a smaller container window, both of
// one class. A paint of the page is passed up to the dialog, where PaintPage loads the start of
// the current sheet, renders it and stores where the following one begins. Sheets ahead can
// therefore be reached only by painting those before them, and moving forward must paint at once.
// Zoom, offsets, current and last sheet are shared through PreviewState, while page range edits go
// straight into the working print format.
[[maybe_unused]] static const char Version[] = "@(#)printpreview.cpp version=1";

PreviewStateRecord PreviewState = {};

static constexpr UINT MSG_PAINT_PAGE = 2024, MSG_LAYOUT = 2025;
static constexpr int ID_PAGE = 27020, ID_CONTAINER = 27021;
static const COLORREF Paper = RGB(255, 251, 240);

// A reference, not a copy: a range typed in the preview is the range that gets printed.
static PrintFormat& W = PrintFormatStore.Working;

// Must follow each change of Zoom. The page is the printable area plus a border on both sides, so
// a resolution of 2300 with a border of 50 is scaled as 2400.
static void PageSize() {
    PrintRender.ScaleBase = PreviewState.Zoom;
    PreviewState.PageWidth = ScaleToTarget(CurrentPrintLayout.HorzRes + 2 * CurrentPrintLayout.LeftBorder);
    PreviewState.PageHeight = ScaleToTarget(CurrentPrintLayout.VertRes + 2 * CurrentPrintLayout.TopBorder);
}

static void ShowZoom(HWND dialog) {
    char text[32];
    std::snprintf(text, sizeof text, "横 %uドット", unsigned(PreviewState.Zoom));
    SetDlgItemText(dialog, 27002, text);
}

// Only disables; Zoom enables the opposite button again. The focus moves before the button is
// disabled, because a disabled control that holds it would swallow the keyboard.
void UpdateZoomButtons(HWND dialog, int maximum) {
    HWND focus = GetFocus();
    HWND in = GetDlgItem(dialog, 27000), out = GetDlgItem(dialog, 27001);
    if (PreviewState.Zoom >= maximum) {
        if (!focus || focus == in) SetFocus(out);
        EnableWindow(in, FALSE);
    }
    if (PreviewState.Zoom <= 80) {
        if (!focus || focus == out) SetFocus(in);
        EnableWindow(out, FALSE);
    }
}

// Offsets are 0 or negative, and the bars show the distance scrolled as thousandths of what can be
// scrolled. Page height 1500, container 500 and y -250 give 250 * 1000 / 1000 = 250. A page that
// fits gives 0, which also avoids dividing by 0.
void SetPreviewScrollBars(HWND dialog, HWND container, HWND, int x, int y) {
    RECT c{};
    GetClientRect(container, &c);
    SetScrollRange(dialog, SB_VERT, 0, 1000, FALSE);
    SetScrollRange(dialog, SB_HORZ, 0, 1000, FALSE);
    int v = 0, h = 0;
    if (y != 0 && c.bottom < PreviewState.PageHeight)
        v = int(std::min<int64_t>(1000, int64_t(std::abs(y)) * 1000 / (PreviewState.PageHeight - c.bottom)));
    if (x != 0 && c.right < PreviewState.PageWidth)
        h = int(std::min<int64_t>(1000, int64_t(std::abs(x)) * 1000 / (PreviewState.PageWidth - c.right)));
    SetScrollPos(dialog, SB_VERT, v, TRUE);
    SetScrollPos(dialog, SB_HORZ, h, TRUE);
}

// Repaints if page c lies between the old limit a and the new limit b, ends included. Moving a
// limit from 3 to 6 repaints page 5 but not page 8.
void InvalidateIfBetween(HWND window, int a, int b, int c) {
    if (b == a) return;
    if ((c >= a && c <= b) || (c >= b && c <= a)) InvalidateRect(window, nullptr, FALSE);
}

static HWND Container(HWND dialog) { return GetDlgItem(dialog, ID_CONTAINER); }
static HWND Page(HWND dialog) { return GetDlgItem(Container(dialog), ID_PAGE); }

// Serves both the container and the page, told apart by control id. The container takes the
// keyboard and turns keys into commands and scroll messages for the dialog; the page only forwards
// its painting.
LRESULT PreviewPageWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool page = GetDlgCtrlID(hwnd) == ID_PAGE;
    switch (msg) {
    case WM_PAINT:
        if (page) {
            // The dialog is two levels up. The message is sent, not posted, so BeginPaint and
            // EndPaint have run on this window when it returns; otherwise WM_PAINT would keep
            // coming.
            SendMessage(GetParent(GetParent(hwnd)), MSG_PAINT_PAGE, 0, 0);
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClipBox(HDC(wParam), &r);
        HBRUSH b = page ? CreateSolidBrush(Paper) : HBRUSH(GetStockObject(WHITE_BRUSH));
        FillRect(HDC(wParam), &r, b);
        // The paper brush was created here and has to be deleted; the white one is a stock object
        // and is not.
        if (page) DeleteObject(b);
        return 1;
    }
    case WM_GETDLGCODE:
        // Without this the dialog manager would use the arrow keys to move between controls, and
        // the container would never see them.
        if (!page) return DLGC_WANTARROWS | DLGC_WANTCHARS;
        break;
    case WM_KEYDOWN:
        if (page) return 0;
        switch (wParam) {
        case VK_PRIOR: SendMessage(GetParent(hwnd), WM_COMMAND, 27004, 0); break;
        case VK_NEXT: SendMessage(GetParent(hwnd), WM_COMMAND, 27003, 0); break;
        case VK_LEFT: SendMessage(GetParent(hwnd), WM_HSCROLL, SB_LINEUP, 0); break;
        case VK_RIGHT: SendMessage(GetParent(hwnd), WM_HSCROLL, SB_LINEDOWN, 0); break;
        case VK_UP: SendMessage(GetParent(hwnd), WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_DOWN: SendMessage(GetParent(hwnd), WM_VSCROLL, SB_LINEDOWN, 0); break;
        default: break;
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A click on the page puts the focus on the container, since the page ignores keys.
        SetFocus(page ? GetParent(hwnd) : hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Creates one window of the preview class, registering the class on the first call. OnInit calls
// it twice, for the container and then for the page inside it; 0 means that registration or
// creation failed.
HWND RegisterPreviewClass(HWND parent, int id) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = PreviewPageWndProc;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "VJPreViewClass";
        if (!RegisterClass(&wc)) return 0;
        registered = true;
    }
    return CreateWindow("VJPreViewClass", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 50, 400, 200,
                        parent, HMENU(id), hInstance, nullptr);
}

// The container fills the dialog below the controls with a margin of 10, but never exceeds the
// page. A client width of 620 gives 600 for a page 800 wide and 400 for a page 400 wide.
static void LayOut(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    int w = std::clamp<int>(client.right - 20, 0, PreviewState.PageWidth);
    int h = std::clamp<int>(client.bottom - PreviewState.ContainerTop - 10, 0, PreviewState.PageHeight);
    MoveWindow(Container(dialog), 10, PreviewState.ContainerTop, w, h, TRUE);
    SetPreviewScrollBars(dialog, Container(dialog), Page(dialog), PreviewState.OffsetX, PreviewState.OffsetY);
}

static void MovePage(HWND dialog) {
    MoveWindow(Page(dialog), PreviewState.OffsetX, PreviewState.OffsetY, PreviewState.PageWidth,
               PreviewState.PageHeight, TRUE);
}

// Keeps the page from being scrolled past either end. Page 1500 in container 500 turns -1200 into
// -1000. The second test must come last: page 300 in container 500 first gives 200, then 0, so a
// small page sits at the start.
static void ClampOffset(int* offset, int page, int container) {
    if (*offset + page < container) *offset = container - page;
    if (*offset > 0) *offset = 0;
}

// Paints the current sheet and learns where the following one starts. If the renderer draws
// nothing, it moves on to the next sheet within the same paint, so Current may be higher
// afterwards.
static void PaintPage(HWND dialog) {
    HWND page = Page(dialog);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(page, &ps);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    PrintRender.ScaleBase = PreviewState.Zoom;
    int perSheet = std::max<int16_t>(CurrentPrintLayout.PagesPerSheet, 1);
    for (;;) {
        int16_t current = PreviewState.Current;
        // The first sheet needs no table entry: it starts at line -1 with fresh numbering. Later
        // ones restore the markup counters as well as the position, or numbers would differ after
        // going back.
        if (current == 0) {
            PreviewState.ResumeLine = -1;
            PreviewState.ResumeOffset = 0;
            ResetMarkupNumbering();
        } else {
            const PreviewSheetEntry& e = PreviewState.Sheets[current];
            PreviewState.ResumeLine = e.ResumeLine;
            PreviewState.ResumeOffset = e.ResumeOffset;
            std::memcpy(MarkupCounters, e.Counters, sizeof e.Counters);
        }
        int16_t next = current;
        int drawn;
        if (PreviewState.Visible) {
            char label[32];
            // Sheets count from 0, pages from 1: with 2 pages per sheet, sheet 1 is labelled with
            // pages 3 to 4.
            if (perSheet == 1) std::snprintf(label, sizeof label, "P%d", current + 1);
            else std::snprintf(label, sizeof label, "PP%d～%d", current * perSheet + 1, (current + 1) * perSheet);
            SetDlgItemText(dialog, 27005, label);
            drawn = RenderPrintPages(dc, &ps.rcPaint, 1, 0, &PreviewState.ResumeLine, &PreviewState.ResumeOffset, &next);
        } else {
            // Sheets passed over in a jump are still rendered, without a clip rectangle or label,
            // because only the renderer can tell where the next one starts.
            SendMessage(page, WM_SETREDRAW, FALSE, 0);
            drawn = RenderPrintPages(dc, nullptr, 1, 0, &PreviewState.ResumeLine, &PreviewState.ResumeOffset, &next);
            SendMessage(page, WM_SETREDRAW, TRUE, 0);
        }
        // A negative next means that the document ended on this sheet. Until then Last keeps its
        // large starting value and forward stays possible.
        if (next < 0) {
            PreviewState.Last = current;
        } else if (next < PREVIEW_SHEETS) {
            PreviewSheetEntry& e = PreviewState.Sheets[next];
            e.ResumeLine = PreviewState.ResumeLine;
            e.ResumeOffset = PreviewState.ResumeOffset;
            std::memcpy(e.Counters, MarkupCounters, sizeof e.Counters);
        }
        // The table ends at its last sheet: no further sheet is reached.
        if (next >= PREVIEW_SHEETS && PreviewState.Last > current) PreviewState.Last = current;
        // Last was updated just above, so an empty final sheet ends the loop here instead of
        // running past the document.
        if (!drawn && current < PreviewState.Last && current + 1 < PREVIEW_SHEETS) {
            PreviewState.Current = int16_t(current + 1);
            continue;
        }
        break;
    }
    EndPaint(page, &ps);
    bool forward = PreviewState.Current < PreviewState.Last, back = PreviewState.Current > 0;
    EnableWindow(GetDlgItem(dialog, 27003), forward);
    EnableWindow(GetDlgItem(dialog, 27007), forward);
    EnableWindow(GetDlgItem(dialog, 27004), back);
    EnableWindow(GetDlgItem(dialog, 27008), back);
    // With a single sheet all four buttons are disabled, so the focus goes to the one button that
    // still closes the dialog.
    if (!forward && !back) SetFocus(GetDlgItem(dialog, IDCANCEL));
}

// UpdateWindow paints before it returns. Step relies on that: Last and the next table entry must
// be current when it goes on.
static void RepaintNow(HWND dialog) {
    InvalidateRect(Page(dialog), nullptr, FALSE);
    UpdateWindow(Page(dialog));
}

// Moves one sheet and does nothing at either end. If the end is reached while the focus is on a
// button that PaintPage has just disabled, the focus goes to the button for the opposite
// direction.
static void Step(HWND dialog, int by) {
    HWND focus = GetFocus();
    if (by > 0) {
        DebugPrintf("%d %d ", PreviewState.Current, PreviewState.Last);
        if (PreviewState.Current < PreviewState.Last && PreviewState.Current + 1 < PREVIEW_SHEETS) {
            ++PreviewState.Current;
            RepaintNow(dialog);
        }
        if (PreviewState.Current >= PreviewState.Last &&
            (!focus || focus == GetDlgItem(dialog, 27003) || focus == GetDlgItem(dialog, 27007)))
            SetFocus(GetDlgItem(dialog, 27004));
    } else {
        if (PreviewState.Current > 0) {
            --PreviewState.Current;
            RepaintNow(dialog);
        }
        if (PreviewState.Current <= 0 &&
            (!focus || focus == GetDlgItem(dialog, 27004) || focus == GetDlgItem(dialog, 27008)))
            SetFocus(GetDlgItem(dialog, 27003));
    }
}

// Changes the zoom by one step, or two with Shift, testing the limit before each. The last step
// may pass the limit: with a maximum of 1024, 1000 still goes to 1040, and then it stops.
static void Zoom(HWND dialog, int by) {
    int times = GetKeyState(VK_SHIFT) & 0x8000 ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        if (by > 0 ? PreviewState.Zoom >= PreviewState.MaxZoom : PreviewState.Zoom <= 80) break;
        PreviewState.Zoom = uint16_t(PreviewState.Zoom + by);
        PageSize();
        MoveWindow(Page(dialog), PreviewState.OffsetX, PreviewState.OffsetY, PreviewState.PageWidth,
                   PreviewState.PageHeight, TRUE);
        InvalidateRect(Page(dialog), nullptr, TRUE);
        // Having moved away from one limit, the opposite button is usable again; UpdateZoomButtons
        // never enables it.
        EnableWindow(GetDlgItem(dialog, by > 0 ? 27001 : 27000), TRUE);
        UpdateZoomButtons(dialog, PreviewState.MaxZoom);
        ShowZoom(dialog);
    }
    RECT c{};
    GetClientRect(Container(dialog), &c);
    ClampOffset(&PreviewState.OffsetY, PreviewState.PageHeight, c.bottom);
    SendMessage(dialog, MSG_LAYOUT, 0, 0);
}

// Scrolling down or right makes the offset more negative. With page 1500 and container 500, a line
// down from -980 gives -1030, which ClampOffset brings back to -1000.
static void Scroll(HWND dialog, bool vertical, int code, int position) {
    RECT c{};
    GetClientRect(Container(dialog), &c);
    // A reference into PreviewState, so the cases below and ClampOffset change the stored offset
    // directly.
    int& offset = vertical ? PreviewState.OffsetY : PreviewState.OffsetX;
    int page = vertical ? PreviewState.PageHeight : PreviewState.PageWidth;
    int size = vertical ? c.bottom : c.right;
    switch (code) {
    case SB_LINEUP: offset += 50; break;
    case SB_LINEDOWN: offset -= 50; break;
    case SB_PAGEUP: offset += size; break;
    case SB_PAGEDOWN: offset -= size; break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: offset = -int(int64_t(position) * page / 1000); break;
    default: return;
    }
    ClampOffset(&offset, page, size);
    MovePage(dialog);
    SetPreviewScrollBars(dialog, Container(dialog), Page(dialog), PreviewState.OffsetX, PreviewState.OffsetY);
}

// Takes over an edit of the first or last page. An empty field counts as 1 or 9999 and stays
// empty; anything but digits beeps and puts the stored value back.
static void RangeChanged(HWND dialog, bool first) {
    int id = first ? 27050 : 27051;
    char text[16];
    GetDlgItemText(dialog, id, text, sizeof text);
    int perSheet = std::max<int16_t>(CurrentPrintLayout.PagesPerSheet, 1);
    // First page on the sheet being shown, counted from 1, to compare with the limits.
    int c = PreviewState.Current * perSheet + 1;
    bool number = text[0] != 0;
    for (const char* p = text; *p; ++p) number = number && *p >= '0' && *p <= '9';
    int16_t& value = first ? W.FromPage : W.ToPage;
    if (!number) {
        if (!text[0]) {
            value = first ? 1 : 9999;
            InvalidateRect(Page(dialog), nullptr, FALSE);
        } else {
            BeepUnlessMuted();
            SetDlgItemInt(dialog, id, UINT(value), FALSE);
        }
        return;
    }
    int v = std::max(1, std::min(atoi(text), 9999));
    // Has to run before the assignment below, since it compares the old limit with the new one.
    InvalidateIfBetween(Page(dialog), value, v, c);
    value = int16_t(v);
    // The limits may not cross, so the one not being edited follows: with 3 to 5, typing 8 as the
    // first page gives 8 to 8.
    if (first && W.FromPage > W.ToPage) {
        W.ToPage = W.FromPage;
        SetDlgItemInt(dialog, 27051, UINT(v), FALSE);
    } else if (!first && W.ToPage < W.FromPage) {
        W.FromPage = W.ToPage;
        SetDlgItemInt(dialog, 27050, UINT(v), FALSE);
    }
}

// A placement too small for the rows of controls above the page (the
// first preview's is) grows until they show, within the screen.
static void FitControls(HWND dialog, RECT* placement) {
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    int right = 0, left = client.right;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // The container is sized to the dialog later, so it must not influence the size the dialog
        // needs.
        if (GetDlgCtrlID(c) == ID_CONTAINER) continue;
        RECT r{};
        GetWindowRect(c, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ScreenToClient(dialog, &corners[0]);
        ScreenToClient(dialog, &corners[1]);
        left = std::min<int>(left, corners[0].x);
        right = std::max<int>(right, corners[1].x);
    }
    // The left margin is repeated on the right, and the frame is window width minus client width.
    // Controls from 10 to 500 in a window of 420 with a client of 412 need 500 + 10 + 8 = 518.
    const int width = std::min<int>(right + std::max(left, 0) + (window.right - window.left) - client.right,
                                    GetSystemMetrics(SM_CXSCREEN));
    const int height = std::min<int>(PreviewState.ContainerTop + 10 + (window.bottom - window.top) - client.bottom,
                                     GetSystemMetrics(SM_CYSCREEN));
    if (placement->right - placement->left < width) placement->right = placement->left + width;
    if (placement->bottom - placement->top < height) placement->bottom = placement->top + height;
}

// Builds the windows, the sheet table and the starting state before the dialog is placed and
// shown, because the first paint uses all of them. A failure ends the dialog.
static void OnInit(HWND dialog) {
    ResetMarkupNumbering();
    SetFocus(GetDlgItem(dialog, 27003));
    RECT r{};
    // The container starts 10 below this control: the range field if there is a range, else button
    // 27006.
    GetWindowRect(GetDlgItem(dialog, W.FromPage ? 27050 : 27006), &r);
    POINT p{r.left, r.bottom};
    ScreenToClient(dialog, &p);
    PreviewState.ContainerTop = p.y + 10;
    PreviewState.OffsetX = PreviewState.OffsetY = 0;
    HWND container = RegisterPreviewClass(dialog, ID_CONTAINER);
    HWND page = container ? RegisterPreviewClass(container, ID_PAGE) : 0;
    if (!page) {
        EndDialog(dialog, -1);
        return;
    }
    PageSize();
    MoveWindow(page, 0, 0, PreviewState.PageWidth, PreviewState.PageHeight, FALSE);
    // A first page of 0 means that no range is in use; the fields and their label are then hidden
    // and disabled, so the keyboard cannot reach them either.
    if (W.FromPage) {
        SetDlgItemInt(dialog, 27050, UINT(W.FromPage), FALSE);
        SetDlgItemInt(dialog, 27051, UINT(W.ToPage), FALSE);
    } else {
        for (int id : {27050, 27051, 27022}) {
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
            EnableWindow(GetDlgItem(dialog, id), FALSE);
        }
    }
    // Freed in WM_NCDESTROY, which also covers the exits through EndDialog.
    PreviewState.Sheets = static_cast<PreviewSheetEntry*>(std::calloc(PREVIEW_SHEETS, sizeof(PreviewSheetEntry)));
    if (!PreviewState.Sheets) {
        EndDialog(dialog, -1);
        return;
    }
    PreviewState.Current = 0;
    // The number of sheets is not known yet; PaintPage lowers this when it meets the end.
    PreviewState.Last = 0x7FFF;
    PreviewState.ResumeLine = -1;
    PreviewState.Visible = 1;
    SetProductCaption(dialog);
    PreviewState.MaxZoom = GetSystemMetrics(SM_CXSCREEN);
    ShowZoom(dialog);
    PrintFormatStoreRecord& s = PrintFormatStore;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = s.LayoutMax ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp.rcNormalPosition = RECT{s.LayoutX, s.LayoutY, s.LayoutX + s.LayoutWidth, s.LayoutY + s.LayoutHeight};
    FitControls(dialog, &wp.rcNormalPosition);
    SetWindowPlacement(dialog, &wp);
    UpdateZoomButtons(dialog, PreviewState.MaxZoom);
    // Lays out even if the placement above did not change the size and so caused no WM_SIZE.
    SendMessage(dialog, MSG_LAYOUT, 0, 0);
}

BOOL PrintPreviewDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog);
        // FALSE keeps the focus that OnInit has set; TRUE would let the dialog manager choose.
        return FALSE;
    case MSG_PAINT_PAGE:
        PaintPage(dialog);
        // A dialog procedure's TRUE only says that the message was handled; the value the sender
        // gets has to be stored here.
        SetWindowLong(dialog, DWL_MSGRESULT, 1);
        return TRUE;
    case MSG_LAYOUT:
    case WM_SIZE:
        // WM_SIZE can arrive before OnInit has created the container.
        if (Container(dialog)) LayOut(dialog);
        return msg == MSG_LAYOUT;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // In the 16-bit message the scroll code is in wParam and the position in the low word of
        // lParam.
        Scroll(dialog, msg == WM_VSCROLL, int(wParam), int(int16_t(LOWORD(lParam))));
        return TRUE;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClipBox(HDC(wParam), &r);
        HBRUSH b = CreateSolidBrush(Paper);
        FillRect(HDC(wParam), &r, b);
        DeleteObject(b);
        SetWindowLong(dialog, DWL_MSGRESULT, 1);
        return TRUE;
    }
    case WM_CTLCOLOR:
        if (HWND(LOWORD(lParam)) == GetDlgItem(dialog, 27022)) {
            SetBkColor(HDC(wParam), Paper);
            SetBkMode(HDC(wParam), TRANSPARENT);
            // A null brush with transparent text lets the paper colour show behind the label.
            return BOOL(GetStockObject(NULL_BRUSH));
        }
        return FALSE;
    case WM_NCDESTROY:
        std::free(PreviewState.Sheets);
        PreviewState.Sheets = nullptr;
        return FALSE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    // In the 16-bit WM_COMMAND the notification code is the high word of lParam, not of wParam.
    int id = LOWORD(wParam), code = int16_t(HIWORD(lParam));
    LastDialogCloseId = id;
    switch (id) {
    case 27000: Zoom(dialog, 40); return TRUE;
    case 27001: Zoom(dialog, -40); return TRUE;
    case 27003: Step(dialog, 1); return TRUE;
    case 27004: Step(dialog, -1); return TRUE;
    case 27007: case 27008: {
        bool forward = id == 27007;
        if (forward ? PreviewState.Current >= PreviewState.Last : PreviewState.Current <= 0) return TRUE;
        HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
        PreviewState.Visible = 0;
        // Nine hidden steps and a shown tenth, so sheet 0 leads to sheet 10 if there are that
        // many. No sheet can be skipped, as each paint yields the start of the next; at either end
        // the remaining steps do nothing.
        for (int i = 0; i < 9; ++i) Step(dialog, forward ? 1 : -1);
        PreviewState.Visible = 1;
        InvalidateRect(dialog, nullptr, TRUE);
        Step(dialog, forward ? 1 : -1);
        SetCursor(old);
        return TRUE;
    }
    // Prints from the preview: the range goes back into the owner's fields, and the owner gets an
    // OK as if its button had been pressed.
    case 27006: {
        HWND owner = GetParent(dialog);
        if (W.FromPage) {
            SetDlgItemInt(owner, 26863, UINT(W.FromPage), FALSE);
            SetDlgItemInt(owner, 26864, UINT(W.ToPage), FALSE);
        }
        EndDialog(dialog, -1);
        // Posted, so that the owner handles it after this modal dialog has ended, not from inside
        // it.
        PostMessage(owner, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    case IDCANCEL: {
        PrintFormatStoreRecord& s = PrintFormatStore;
        s.LayoutMax = IsZoomed(dialog) ? 1 : 0;
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        if (GetWindowPlacement(dialog, &wp)) {
            // The normal position is saved even when maximized, so restoring the window later
            // gives its former size. Negative coordinates become 0, because -4 in 16 unsigned bits
            // would be 65532.
            s.LayoutX = uint16_t(std::max<int>(0, wp.rcNormalPosition.left));
            s.LayoutY = uint16_t(std::max<int>(0, wp.rcNormalPosition.top));
            s.LayoutWidth = uint16_t(wp.rcNormalPosition.right - wp.rcNormalPosition.left);
            s.LayoutHeight = uint16_t(wp.rcNormalPosition.bottom - wp.rcNormalPosition.top);
        }
        EndDialog(dialog, -1);
        return TRUE;
    }
    case 27050: case 27051:
        if (code == EN_CHANGE) RangeChanged(dialog, id == 27050);
        return TRUE;
    default:
        return FALSE;
    }
}

// Opens the preview as a modal dialog. The zoom survives from one preview to the next, as it is
// chosen here only while it is still 0.
int ShowPrintPreview(Document* doc, HWND owner) {
    PrintRender.Cancel = 0;
    PrintRender.Progress = 0;
    EscapeDocument = doc;
    if (PreviewState.Zoom == 0) {
        // About half the screen width, rounded down to a multiple of 80: 1024 / 160 = 6, times 80
        // is 480. A screen narrower than 160 would give 0, so 80 is used.
        int z = GetSystemMetrics(SM_CXSCREEN) / 160 * 80;
        PreviewState.Zoom = uint16_t(z ? z : 80);
    }
    return RunDialog(PrintPreviewDlgProc, IDD_PRINT_PREVIEW, owner);
}
