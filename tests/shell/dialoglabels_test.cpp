// The labels of the dialogs fit their controls in the fonts the program
// draws them with: a label wider than its control is cut off or wraps
// into the line below, out of sight.
#include "shellfixture.h"

#include <cstring>
#include <string>

namespace {

BOOL SilentProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct Clipped {
    std::string text;
    int needed, width;
};

// The single-line statics, check boxes and radio buttons of a dialog whose
// text is wider than the control.
std::vector<Clipped> ClippedLabels(HWND dialog)
{
    std::vector<Clipped> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "", text[512] = "";
        GetClassName(c, cls, sizeof cls);
        GetWindowText(c, text, sizeof text);
        if (!text[0]) continue;
        const DWORD style = DWORD(GetWindowLong(c, GWL_STYLE));
        int extra = 0;
        if (strcasecmp(cls, "Button") == 0) {
            const DWORD kind = style & 0x0F;
            if (kind != BS_CHECKBOX && kind != BS_AUTOCHECKBOX && kind != BS_RADIOBUTTON &&
                kind != BS_AUTORADIOBUTTON && kind != BS_3STATE && kind != BS_AUTO3STATE)
                continue;
            extra = 13 + 4;  // the box and the gap before the text
        } else if (strcasecmp(cls, "Static") != 0 || (style & 0x0F) > SS_RIGHT) {
            continue;
        }
        RECT client;
        GetClientRect(c, &client);
        HDC dc = GetDC(c);
        HFONT font = HFONT(SendMessage(c, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
        RECT r{0, 0, 0, 0};
        DrawText(dc, text, int(std::strlen(text)), &r, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        // A static as tall as two lines may wrap on purpose.
        if (extra == 0 && client.bottom >= 2 * (r.bottom - r.top)) continue;
        if (r.right + extra > client.right) out.push_back({text, r.right + extra, int(client.right)});
    }
    return out;
}

class DialogLabelsTest : public ShellTest {};

TEST_F(DialogLabelsTest, LabelsFitTheirControls)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    // Every dialog of the program, the settings pages among them.
    for (int id : {192, 193, 197, 200, 203, 204, 205, 207, 208, 209, 211, 212, 213, 217, 221, 230, 231, 232, 233,
                   234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 246, 247, 248, 249, 251, 252, 253, 254, 277, 285,
                   286, 287, 288, 289, 290, 291, 299}) {
        HWND dialog = CreateDialogParam(hInstance, MAKEINTRESOURCE(id), FrameWindow, SilentProc, 0);
        ASSERT_NE(dialog, 0) << id;
        for (const Clipped& c : ClippedLabels(dialog))
            ADD_FAILURE() << "dialog " << id << ": \"" << c.text << "\" needs " << c.needed << " pixels of " << c.width;
        DestroyWindow(dialog);
    }
}

}  // namespace
