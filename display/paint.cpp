// Painting a document window.  Stand-in: draws the rows of the view as
// plain text in the document's font; no colours, marks, selection, line
// numbers, ruler or vertical writing yet.
#include "display/paint.h"

#include "editing/commands.h"
#include "textstore/document.h"
#include "textstore/rows.h"
#include "textstore/winutil.h"

void PaintEditWindow(HWND window, HDC dc, const RECT* area)
{
    Document* doc = DocumentFromWindow(window);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
    FillRect(dc, area ? area : &client, white);
    if (!doc) return;
    HGDIOBJ old = SelectObject(dc, doc->ScreenFont ? HGDIOBJ(doc->ScreenFont) : GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    int pitch = doc->RowPitch ? doc->RowPitch : 16;
    int top = TextTopOffset(doc);
    int left = LeftGutterWidth(doc) + LineNumberWidth(doc);
    for (int i = 0; top + i * pitch < client.bottom; i++) {
        if (doc->TopRow + i >= doc->RowCount) break;
        RowInfo info{};
        if (GetRowInfo(doc, doc->TopRow + i, 1, &info, nullptr) <= 0 || !info.Text) break;
        int n = info.Length;
        while (n > 0 && (info.Text[n - 1] == '\n' || info.Text[n - 1] == '\r')) n--;
        TextOut(dc, left, top + i * pitch, info.Text, n);
    }
    SelectObject(dc, old);
}
