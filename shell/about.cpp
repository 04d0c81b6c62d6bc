// The about box.  It keeps the table of every module's version marker
// (gathered by the build from the modules' own marker texts), sums their
// version numbers into the build number, shows the versions and the live
// memory figures, and hides a pair of eyes in its icon that follow the
// mouse pointer once the icon is clicked.
#include "shell/about.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editing/commands.h"
#include "macrohost/macrocmds.h"
#include "search/dictionary.h"
#include "shell/about.rh"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"
#include "win.h"
#include "win/toolhelp.h"

// Runs the about dialog and answers queries about the module markers. VersionDialog resets the
// shared Eyes state and starts VersionDlgProc, which routes the eyes control's messages through
// EyesIconProc. Clicks set flags in Eyes, the dialog's idle message turns them into repaints and
// movement, and painting reads the pointer, tracks its circling and draws. The memory texts are
// refreshed from the same idle message, with ShownMemory holding the values last written so that
// unchanged texts are left alone.
[[maybe_unused]] static const char Version[] = "@(#)about.cpp version=1";

// The closing null ends the loop in BuildNumber; ModuleMarker leaves it out of its count.
static const char* const Markers[] = {
#include "markers.inc"
    nullptr,
};

const char* ModuleMarker(int index)
{
    constexpr int count = int(sizeof Markers / sizeof Markers[0]) - 1;
    return index >= 0 && index < count ? Markers[index] : nullptr;
}

unsigned long BuildNumber()
{
    unsigned long sum = 0;
    for (int i = 0; Markers[i]; i++) {
        // The search text is 9 characters long, so number + 9 is the first digit. Markers ending
        // in version=2 and version=1 add up to 3, and a marker without the text adds nothing.
        const char* number = std::strstr(Markers[i], " version=");
        if (number) sum += std::strtoul(number + 9, nullptr, 10);
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Memory figures

static constexpr DWORD LOW_MEMORY_LIMIT = 0x100000;

struct MemoryFigures {
    DWORD LowFree;     // free bytes below 1 MB
    DWORD FreeKb;
    WORD UserPercent;
    WORD GdiPercent;
};
// The values now on display, shared by successive calls of UpdateMemoryFigures.
static MemoryFigures ShownMemory;

void UpdateMemoryFigures(HWND dialog)
{
    if (!dialog) {
        // All bits set is a value that a percentage or a count of kilobytes cannot reach, so the
        // next call finds each of them changed.
        ShownMemory = {DWORD(-1), DWORD(-1), WORD(-1), WORD(-1)};
        return;
    }
    MemoryFigures now{};
    GLOBALENTRY entry{};
    // The ToolHelp calls need the structure's size filled in beforehand.
    entry.dwSize = sizeof entry;
    // The walk ends at the first block at or above 1 MB, so it relies on the blocks coming in
    // address order.
    for (BOOL more = GlobalFirst(&entry, GLOBAL_ALL); more && entry.dwAddress < LOW_MEMORY_LIMIT;
         more = GlobalNext(&entry, GLOBAL_ALL)) {
        // Besides free blocks this counts blocks with an even handle and no lock or page lock, so
        // the figure is larger than the free blocks alone.
        if (entry.wType == GT_FREE || (!(uintptr_t(entry.hBlock) & 1) && !entry.wcLock && !entry.wcPageLock))
            now.LowFree += entry.dwBlockSize;
    }
    now.FreeKb = GetFreeSpace(0) / 1024;
    SYSHEAPINFO heap{};
    heap.dwSize = sizeof heap;
    // If the call fails, both percentages stay 0 and are shown as 0.
    if (SystemHeapInfo(&heap)) {
        now.UserPercent = heap.wUserFreePercent;
        now.GdiPercent = heap.wGDIFreePercent;
    }
    char text[80];
    if (now.LowFree != ShownMemory.LowFree) {
        std::snprintf(text, sizeof text, "1M以下のメモリ %lu バイト 使用可能", (unsigned long)now.LowFree);
        SetDlgItemText(dialog, IDC_ABOUT_LOWMEMORY, text);
    }
    if (now.FreeKb != ShownMemory.FreeKb) {
        std::snprintf(text, sizeof text, "メモリ %lu キロバイト 使用可能", (unsigned long)now.FreeKb);
        SetDlgItemText(dialog, IDC_ABOUT_MEMORY, text);
    }
    if (now.UserPercent != ShownMemory.UserPercent) {
        std::snprintf(text, sizeof text, "USER %u %% 使用可能", unsigned(now.UserPercent));
        SetDlgItemText(dialog, IDC_ABOUT_USER, text);
    }
    if (now.GdiPercent != ShownMemory.GdiPercent) {
        std::snprintf(text, sizeof text, "GDI  %u %% 使用可能", unsigned(now.GdiPercent));
        SetDlgItemText(dialog, IDC_ABOUT_GDI, text);
    }
    ShownMemory = now;
}

// ---------------------------------------------------------------------------
// The eyes in the icon

static constexpr int ICON_SIZE = 32;
static constexpr DWORD CIRCLE_WINDOW_MS = 500;
static constexpr DWORD BOUNCE_PERIOD_MS = 80;

// State of one showing of the dialog, shared by the dialog procedure, the icon procedure and the
// drawing code. VersionDialog clears it before each run.
struct EyesState {
    uint8_t Active;     // the eyes follow the pointer
    uint8_t IconMode;   // the program's face is drawn over the eyes
    // Switched by a double click; while set, the idle message moves the icon.
    uint8_t Bounce;
    // The grid of eye pairs. DrawEyes divides by both, so neither may be 0.
    int16_t Columns, Rows;
    int16_t Dizzy;      // messages so far, from 1
    // Counts of moves into each corner region around the icon, numbered as in TrackQuadrant.
    int16_t Quadrants[4];
    int16_t LastQuadrant;
    DWORD LastQuadrantTime;
    int16_t VelocityX, VelocityY;
    DWORD LastBounceTime;
    POINT LastPointer;
    // Its lowest bit chooses which of the two faces is drawn.
    int16_t Blink;
    uint16_t LastRefreshTick;
    HICON IconA, IconB;
    // The control's own procedure, which gets the messages EyesIconProc does not finish itself.
    WNDPROC PreviousProc;
};
static EyesState Eyes;

// The walk from an eye's centre towards the pointer: the first point that
// reaches the edge of the eye's ellipse is where the pupil sits.
struct EyeWalk {
    int CenterX, CenterY;
    // The edge is reached when A * dx² + B * dy² is at least Limit.
    int A, B, Limit;
    bool Found;
    int X, Y;
};

static void CALLBACK EyesLineStep(int x, int y, LPARAM data)
{
    EyeWalk* walk = reinterpret_cast<EyeWalk*>(data);
    // LineDDA cannot be stopped early, so the points after the edge are ignored. If the pointer is
    // inside the ellipse, the edge is not reached and the pupil stays at the last point visited.
    if (walk->Found) return;
    walk->X = x;
    walk->Y = y;
    int dx = x - walk->CenterX, dy = y - walk->CenterY;
    if (walk->A * dx * dx + walk->B * dy * dy >= walk->Limit) walk->Found = true;
}

static void ClearQuadrants()
{
    for (int16_t& q : Eyes.Quadrants) q = 0;
}

// Counts the quadrant the pointer is in; quick changes all round the icon
// make the eyes dizzy.
static void TrackQuadrant(POINT p)
{
    // Only the four corner regions count, where both coordinates are outside the icon. Points
    // straight above, below or beside it are ignored.
    if ((p.x >= 0 && p.x < ICON_SIZE) || (p.y >= 0 && p.y < ICON_SIZE)) return;
    // Numbered counterclockwise from the upper right. The point (-5, 40) is to the left and below,
    // which gives 2.
    int q = p.x > 16 ? (p.y > 16 ? 3 : 0) : (p.y > 16 ? 2 : 1);
    if (q == Eyes.LastQuadrant) return;
    Eyes.Quadrants[q]++;
    Eyes.LastQuadrant = int16_t(q);
    DWORD now = GetTickCount();
    // A change more than half a second after the last one clears all counts, including the one
    // just made, so only steady circling adds up. The unsigned difference stays right when the
    // tick count wraps.
    if (now - Eyes.LastQuadrantTime > CIRCLE_WINDOW_MS) ClearQuadrants();
    Eyes.LastQuadrantTime = now;
}

// Sets the pupil's range for the current grid; the caller fills in the centre afterwards. In the 1
// by 1 grid a horizontal walk gives 6 * 2² = 24, below 36, then 6 * 3² = 54, so the pupil stops 3
// pixels out. Vertically it goes 6.
static void EyeWeights(EyeWalk* walk)
{
    if (Eyes.Columns == 1 && Eyes.Rows == 1) *walk = {0, 0, 6, 1, 36, false, 0, 0};
    else if (Eyes.Columns == 2 && Eyes.Rows == 2) *walk = {0, 0, 4, 1, 10, false, 0, 0};
    else if (Eyes.Columns == 2 && Eyes.Rows == 4) *walk = {0, 0, 1, 1, 1, false, 0, 0};
    else *walk = {0, 0, 4, 3, 10, false, 0, 0};
}

// Draws the whole icon in a memory bitmap and copies it in one step, so the erased background is
// not seen.
static void DrawEyes(HWND control, HDC dc, POINT pointer)
{
    HDC memory = CreateCompatibleDC(dc);
    // Made from dc, because a new memory context holds a monochrome bitmap and would give one
    // without colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, ICON_SIZE, ICON_SIZE);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all = {0, 0, ICON_SIZE, ICON_SIZE};
    FillRect(memory, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    const int w = ICON_SIZE / Eyes.Columns, h = ICON_SIZE / Eyes.Rows;
    // With four rows an eye is only 8 pixels high, so the pupil shrinks to 1 instead of the 2 that
    // w / 8 would give.
    const int radius = Eyes.Rows == 4 ? 1 : w / 8;
    HGDIOBJ oldPen = SelectObject(memory, GetStockObject(BLACK_PEN));
    for (int i = 0; i < Eyes.Columns; i++) {
        for (int j = 0; j < Eyes.Rows; j++) {
            for (int k = 0; k < 2; k++) {
                SelectObject(memory, GetStockObject(WHITE_BRUSH));
                // Each grid cell holds two eyes side by side. With one column the cell is 32 wide,
                // so the eyes span 0 to 16 and 16 to 32, with centres at 8 and 24.
                Ellipse(memory, i * w + k * w / 2, j * h, i * w + (k + 1) * w / 2, j * h + h);
                EyeWalk walk;
                EyeWeights(&walk);
                walk.CenterX = i * w + k * w / 2 + w / 4;
                walk.CenterY = j * h + h / 2;
                walk.X = walk.CenterX;
                walk.Y = walk.CenterY;
                LineDDA(walk.CenterX, walk.CenterY, pointer.x, pointer.y, EyesLineStep, LPARAM(&walk));
                SelectObject(memory, GetStockObject(BLACK_BRUSH));
                Ellipse(memory, walk.X - radius, walk.Y - radius, walk.X + radius + 1, walk.Y + radius + 1);
            }
        }
    }
    SelectObject(memory, oldPen);
    if (Eyes.IconMode) DrawIcon(memory, 0, 0, (Eyes.Blink & 1) ? Eyes.IconA : Eyes.IconB);
    BitBlt(dc, 0, 0, ICON_SIZE, ICON_SIZE, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before it can be deleted. The brush still selected is
    // a stock object and needs no cleanup.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    (void)control;
}

// After six quick rounds: the message, and the grid of eyes grows.
static void ShowDizzyMessage()
{
    // Cleared before the message box, whose own message loop can paint the icon again while the
    // old counts would still qualify.
    ClearQuadrants();
    HWND owner = FrameWindow ? GetLastActivePopup(FrameWindow) : 0;
    if (Eyes.IconMode) {
        MessageBox(owner, "目が回りませんでした", "", MB_OK);
        // With the face shown the progress starts over at 1 after the increment below, but the
        // grid keeps its size.
        Eyes.Dizzy = 0;
    } else {
        MessageBox(owner, Eyes.Dizzy <= 5 ? "目が回りました" : "健康のため目の回しすぎにご注意ください", "", MB_OK);
    }
    Eyes.Dizzy++;
    // Dizzy starts at 1, so the first message changes nothing, the second gives 1 by 2, the third
    // 2 by 2 and the fourth 2 by 4.
    if (Eyes.Dizzy == 3) Eyes.Columns = 1, Eyes.Rows = 2;
    else if (Eyes.Dizzy == 4) Eyes.Columns = 2, Eyes.Rows = 2;
    else if (Eyes.Dizzy == 5) Eyes.Columns = 2, Eyes.Rows = 4;
}

static LRESULT CALLBACK EyesIconProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST:
        // Makes the control count as a caption, so presses arrive as the non-client messages
        // handled below and the default handling can drag the icon.
        return HTCAPTION;
    case WM_SETCURSOR:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        Eyes.Active = 1;
        Eyes.IconMode = 0;
        break;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        Eyes.Active = 1;
        Eyes.IconMode = 1;
        break;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
        Eyes.VelocityX = Eyes.VelocityY = 3;
        Eyes.Bounce = !Eyes.Bounce;
        break;
    case WM_PAINT: {
        // Until the first click the control paints itself in its usual way.
        if (!Eyes.Active) break;
        // BeginPaint clips to the invalid area, so all of it is invalidated first to get the eyes
        // redrawn completely. BeginPaint then validates it, which keeps this from repeating
        // endlessly.
        InvalidateRect(control, nullptr, FALSE);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(control, &ps);
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(control, &p);
        // Circling is counted only while the dialog is active and the control enabled; the eyes
        // are drawn in either case.
        const bool live = IsWindowEnabled(control) && GetActiveWindow() == GetParent(control);
        if (live) TrackQuadrant(p);
        DrawEyes(control, dc, p);
        EndPaint(control, &ps);
        // Checked after EndPaint, so the paint context is released before the message box waits
        // for the user. All four counts must be at least 6.
        if (live && Eyes.Quadrants[0] > 5 && Eyes.Quadrants[1] > 5 && Eyes.Quadrants[2] > 5 &&
            Eyes.Quadrants[3] > 5)
            ShowDizzyMessage();
        return 0;
    }
    }
    return CallWindowProc(Eyes.PreviousProc, control, message, wParam, lParam);
}

void MoveBouncingIcon(HWND dialog)
{
    DWORD now = GetTickCount();
    // Idle messages can come much faster than the icon should move, so calls within 80 ms of the
    // last step do nothing.
    if (now - Eyes.LastBounceTime < BOUNCE_PERIOD_MS) return;
    Eyes.LastBounceTime = now;
    HWND icon = GetDlgItem(dialog, IDC_ABOUT_EYES);
    if (!icon) return;
    RECT client, place;
    GetClientRect(dialog, &client);
    GetWindowRect(icon, &place);
    POINT at = {place.left, place.top};
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    ScreenToClient(dialog, &at);
    auto step = [](int position, int16_t* velocity, int limit) {
        if (position < 0) position = 0;
        if (position > limit) position = limit;
        int next = position + *velocity;
        if (next < 0 || next > limit) {
            // Bounces by two steps away from the edge, using the velocity before its sign is
            // turned. At position 1 with velocity -3, next would be -2, so it becomes 1 + 6 = 7
            // and the velocity 3.
            next = position - *velocity * 2;
            *velocity = int16_t(-*velocity);
            if (next < 0) next = 0;
            if (next > limit) next = limit;
        }
        return next;
    };
    int x = step(at.x, &Eyes.VelocityX, client.right - ICON_SIZE);
    int y = step(at.y, &Eyes.VelocityY, client.bottom - ICON_SIZE);
    SetWindowPos(icon, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(icon, nullptr, FALSE);
}

// ---------------------------------------------------------------------------
// The dialog

static BOOL CALLBACK VersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        ClearQuadrants();
        Eyes.LastQuadrant = -1;
        Eyes.Active = 0;
        Eyes.Bounce = 0;
        SetProductCaption(dialog);
        // The null call must come first: it forgets the values of an earlier dialog, whose texts
        // this new one does not have.
        UpdateMemoryFigures(0);
        UpdateMemoryFigures(dialog);
        POINT p;
        GetCursorPos(&p);
        // Opening the box with the pointer in the top left 200 by 200 pixels of the screen selects
        // a different pair of faces.
        const bool corner = p.x < 200 && p.y < 200;
        Eyes.IconA = LoadIcon(hInstance, MAKEINTRESOURCE(corner ? IDI_ABOUT_FACE_CORNER : IDI_ABOUT_FACE));
        Eyes.IconB = LoadIcon(hInstance, MAKEINTRESOURCE(corner ? IDI_ABOUT_FACE : IDI_ABOUT_BLINK));
        if (HWND eyes = GetDlgItem(dialog, IDC_ABOUT_EYES)) {
            // The old procedure is kept because EyesIconProc passes messages on to it.
            Eyes.PreviousProc = WNDPROC(SetWindowLongPtr(eyes, GWL_WNDPROC, LONG_PTR(EyesIconProc)));
            if (HWND icon = GetDlgItem(dialog, IDC_ABOUT_ICON)) ShowAndEnable(icon, SW_HIDE);
            char text[160];
            std::snprintf(text, sizeof text, "%s (Build %lu)", "Version5.0A", BuildNumber());
            SetDlgItemText(dialog, IDC_ABOUT_VERSION, text);
            // Both start as empty strings, and the separator is added only when there is an engine
            // text.
            char engine[80] = "", dictionary[80] = "";
            MacroEngineVersion(engine);
            GetDictionaryVersion(dictionary);
            std::snprintf(text, sizeof text, "%s%s%s", engine, engine[0] ? "　" : "", dictionary);
            SetDlgItemText(dialog, IDC_ABOUT_LIBRARIES, text);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        break;
    case WM_DIALOG_IDLE: {
        HWND eyes = GetDlgItem(dialog, IDC_ABOUT_EYES);
        if (Eyes.Active && eyes) {
            POINT p;
            GetCursorPos(&p);
            // A pointer at rest causes no repaint.
            if (p.x != Eyes.LastPointer.x || p.y != Eyes.LastPointer.y) {
                Eyes.LastPointer = p;
                InvalidateRect(eyes, nullptr, FALSE);
            }
        }
        if (Eyes.Bounce) {
            // While the icon moves by itself, its changing position relative to the pointer must
            // not add up as circling.
            ClearQuadrants();
            MoveBouncingIcon(dialog);
        }
        // The 16-bit difference survives a wrap of the counter: from 65535 to 1 is 2, which is
        // enough for a refresh.
        if (uint16_t(TimerTickCount - Eyes.LastRefreshTick) >= 2) {
            if (Eyes.Active) {
                Eyes.Blink++;
                if (Eyes.IconMode && eyes) InvalidateRect(eyes, nullptr, FALSE);
            }
            Eyes.LastRefreshTick = TimerTickCount;
            UpdateMemoryFigures(dialog);
        }
        return TRUE;
    }
    }
    return FALSE;
}

void VersionDialog(Document*)
{
    Eyes = EyesState{};
    // The reset leaves zeros, so the grid size and message count get their starting values before
    // the dialog can paint.
    Eyes.Columns = Eyes.Rows = 1;
    Eyes.Dizzy = 1;
    RunDialog(VersionDlgProc, IDD_ABOUT, FrameWindow);
    // Icons of resources are shared: nothing to destroy but the handles.
    Eyes.IconA = Eyes.IconB = 0;
}
