// The document layout presets.  A preset is applied only within the ranges
// page L accepts (width 20..254, lines 1..999), and registered only so.
#include "shell/settings/layout.h"

#include <cstdio>
#include <cstdlib>

#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Reads, registers and applies five pairs of line width and page length held in CommonSettings.
// The menu items and ApplyLayoutPreset both take their pair from GetLayoutPreset, so what is
// offered is what is applied. Reading fills in empty values but does not check ranges; registering
// and applying do.
[[maybe_unused]] static const char Version[] = "@(#)layout.cpp version=2";

namespace {

constexpr LayoutPreset DEFAULTS[5] = {{80, 50}, {40, 20}, {80, 60}, {254, 60}, {40, 40}};

// No bounds check here or in LinesOf: callers must have limited n to 0..4.
uint16_t* WidthOf(int n)
{
    uint16_t* w[] = {&CommonSettings.DIWidth1, &CommonSettings.DIWidth2, &CommonSettings.DIWidth3,
                     &CommonSettings.DIWidth4, &CommonSettings.DIWidth5};
    return w[n];
}
uint16_t* LinesOf(int n)
{
    uint16_t* l[] = {&CommonSettings.DIPage1, &CommonSettings.DIPage2, &CommonSettings.DIPage3,
                     &CommonSettings.DIPage4, &CommonSettings.DIPage5};
    return l[n];
}

bool InRange(LayoutPreset p) { return p.Width >= 20 && p.Width <= 254 && p.Lines >= 1 && p.Lines <= 999; }

}  // namespace

LayoutPreset GetLayoutPreset(int n)
{
    if (n < 0 || n > 4) return DEFAULTS[0];
    // A stored 0 x 45 reads as 80 x 45. A stored 100 x 0 for n = 3 becomes 254 x 60, so its width
    // is dropped too.
    LayoutPreset p{*WidthOf(n) ? *WidthOf(n) : 80, *LinesOf(n)};
    if (p.Lines == 0) p = DEFAULTS[n];
    return p;
}

int RegisterLayoutPreset(HWND dialog, int n, int widthId, int linesId)
{
    if (n < 0 || n > 4) return 0;
    char text[16];
    GetDlgItemText(dialog, widthId, text, sizeof text);
    int width = std::atoi(text);
    GetDlgItemText(dialog, linesId, text, sizeof text);
    int lines = std::atoi(text);
    // Both numbers are checked before either is stored, so a refusal leaves the preset whole.
    // Width is judged first: 15 and 0 send the focus to the width field. An empty field reads as 0
    // and is refused.
    int bad = width < 20 || width > 254 ? widthId : lines < 1 || lines > 999 ? linesId : 0;
    if (bad) {
        BeepUnlessMuted();
        SetFocus(GetDlgItem(dialog, bad));
        return 0;
    }
    *WidthOf(n) = uint16_t(width);
    *LinesOf(n) = uint16_t(lines);
    return 1;
}

void AppendLayoutPresetItems(HMENU menu, int firstId)
{
    for (int n = 0; n < 5; n++) {
        LayoutPreset p = GetLayoutPreset(n);
        char text[64];
        std::snprintf(text, sizeof text, "&%d  %d桁 * %d行 に変更", n + 1, p.Width, p.Lines);
        AppendMenu(menu, MF_STRING, UINT(firstId + n), text);
    }
}

void ShowLayoutPresetMenu(HWND owner, HWND button)
{
    HMENU menu = CreatePopupMenu();
    HMENU registration = CreatePopupMenu();
    if (!menu || !registration) {
        if (menu) DestroyMenu(menu);
        if (registration) DestroyMenu(registration);
        return;
    }
    AppendLayoutPresetItems(menu, 100);
    for (int n = 0; n < 5; n++) {
        char text[16];
        std::snprintf(text, sizeof text, "%d に登録", n + 1);
        AppendMenu(registration, MF_STRING, UINT(200 + n), text);
    }
    // From here the submenu belongs to menu, and the one DestroyMenu below frees both.
    AppendMenu(menu, MF_POPUP, UINT(uintptr_t(registration)), "登録");
    RECT r{};
    GetWindowRect(button, &r);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, r.right, r.top, 0, owner, nullptr);
    DestroyMenu(menu);
}

int ApplyLayoutPreset(int n)
{
    if (n < 0 || n > 4 || !ActiveDocumentWindow) return 0;
    Document* doc = MakeActiveDocumentCurrent();
    LayoutPreset p = GetLayoutPreset(n);
    if (!doc || !InRange(p)) return 0;
    if (p.Lines != doc->PageLine) {
        doc->PageLine = int16_t(p.Lines);
        InvalidateDocument(doc);
    }
    if (p.Width != doc->Width) {
        // Must come before the new width is set, because the rewrap moves the line breaks; the
        // counterpart call follows it.
        RememberViewLines(doc);
        doc->Width = int16_t(p.Width);
        RewrapDocument(doc);
        RestoreViewLines(doc);
        InvalidateDocument(doc);
    }
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    return 1;
}
