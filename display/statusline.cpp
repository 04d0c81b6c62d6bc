// The window status line and ruler above an edit window's text.
#include "display/statusline.h"

#include "display/colors.h"

[[maybe_unused]] static const char Version[] = "@(#)statusline.cpp version=1";

// Stand-in: builds no position text yet.
int BuildStatusLine(Document*, char* out)
{
    if (out) out[0] = 0;
    return 0;
}

// Stand-in: fills the header band in StatusBack; no texts or ruler yet.
void DrawStatusLineAndRuler(HDC dc, Document* doc, const char*, int)
{
    if (!doc->HeaderHeight) return;
    RECT band{0, 0, 0, doc->HeaderHeight};
    GetClipBox(dc, &band);
    band.top = 0;
    band.bottom = doc->HeaderHeight;
    HBRUSH brush = CreateSolidBrush(CurrentColors[CI_STATUS_BACK]);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
}

// Stand-in: keeps the text; there is no position pane to show it in yet.
static const char* PositionPaneText;
void SetPositionPaneText(const char* text) { PositionPaneText = text; }
const char* GetPositionPaneText() { return PositionPaneText; }
