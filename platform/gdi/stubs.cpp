/*
 * Answers the GDI, rectangle and surface calls with zero, null, false or an empty string, or with
 * nothing where the call is void. No body reads its arguments, writes through a pointer, keeps
 * state or calls another, so the calls may come in any order and have no effect. The warning about
 * unused parameters is turned off for that reason. Callers must test a result before they use an
 * output buffer or a handle. These are ordinary strong definitions: in one link they take the
 * place of the weak ones in rect.cpp, but clash with other strong ones such as those in
 * region.cpp.
 */
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Temporary bodies of the drawing calls, so that callers link while the
// device contexts and the rasteriser are written.  Each returns failure.
#include "win.h"

// The handle table never gives out 0, so this result cannot be mistaken for a DC. No slot is
// taken, and there is nothing for DeleteDC to free.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) { return 0; }
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) { return 0; }
HDC CreateCompatibleDC(HDC dc) { return 0; }
BOOL DeleteDC(HDC dc) { return 0; }
// Saved levels count from 1 in GDI, so 0 names no level that RestoreDC could return to.
int SaveDC(HDC dc) { return 0; }
BOOL RestoreDC(HDC dc, int saved) { return 0; }
// The answer is 0 for every index, resolutions included, so a caller that divides by one has to
// check it first.
int GetDeviceCaps(HDC dc, int index) { return 0; }
DWORD GetDCOrg(HDC dc) { return 0; }
int GetObjectType(HGDIOBJ object) { return 0; }
HGDIOBJ GetStockObject(int index) { return 0; }
// There is no previous object to hand back. Code that keeps the result to reselect it later will
// be passing 0.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return 0; }
BOOL DeleteObject(HGDIOBJ object) { return 0; }
// The buffer is not filled, so its contents are whatever the caller put there.
int GetObject(HGDIOBJ object, int size, void* buffer) { return 0; }
BOOL UnrealizeObject(HGDIOBJ object) { return 0; }
HGDIOBJ GetCurrentObject(HDC dc, UINT type) { return 0; }
HPEN CreatePen(int style, int width, COLORREF color) { return 0; }
HPEN CreatePenIndirect(const LOGPEN* pen) { return 0; }
HBRUSH CreateSolidBrush(COLORREF color) { return 0; }
HBRUSH CreateHatchBrush(int style, COLORREF color) { return 0; }
HBRUSH CreatePatternBrush(HBITMAP bitmap) { return 0; }
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) { return 0; }
DWORD SetBrushOrg(HDC dc, int x, int y) { return 0; }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) { return 0; }
HFONT CreateFontIndirect(const LOGFONT* font) { return 0; }
// The bits are not read, and no Bitmap record or pixel store comes into being.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) { return 0; }
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) { return 0; }
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) { return 0; }
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) { return 0; }
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage) { return 0; }
// The result counts scan lines, so 0 says that none were transferred; the same holds for
// GetDIBits, which leaves both bits and info unwritten.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) { return 0; }
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) { return 0; }
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int srcX, int srcY, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) { return 0; }
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) { return 0; }
// The result counts bytes, so a caller that loops until count is reached must stop on 0.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) { return 0; }
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) { return 0; }
DWORD GetBitmapDimension(HBITMAP bitmap) { return 0; }
HPALETTE CreatePalette(const LOGPALETTE* palette) { return 0; }
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background) { return 0; }
UINT RealizePalette(HDC dc) { return 0; }
// Zero entries are reported and the array stays unwritten, so only the returned number, not count,
// tells how much of it may be read.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) { return 0; }
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) { return 0; }
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) { return 0; }
COLORREF GetNearestColor(HDC dc, COLORREF color) { return 0; }
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) { return 0; }
// From here to InvertRgn the names are those defined in region.cpp, so two object files holding
// both sets cannot be linked together.
HRGN CreateRectRgn(int left, int top, int right, int bottom) { return 0; }
HRGN CreateRectRgnIndirect(const RECT* rect) { return 0; }
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) { return 0; }
// GDI's region kinds start at NULLREGION, which is 1, so 0 is distinct even from an empty result.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) { return 0; }
int OffsetRgn(HRGN region, int dx, int dy) { return 0; }
int GetRgnBox(HRGN region, RECT* rect) { return 0; }
BOOL PtInRegion(HRGN region, int x, int y) { return 0; }
BOOL RectInRegion(HRGN region, const RECT* rect) { return 0; }
BOOL EqualRgn(HRGN a, HRGN b) { return 0; }
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) { return 0; }
BOOL PaintRgn(HDC dc, HRGN region) { return 0; }
BOOL InvertRgn(HDC dc, HRGN region) { return 0; }
int SelectClipRgn(HDC dc, HRGN region) { return 0; }
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) { return 0; }
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) { return 0; }
int OffsetClipRgn(HDC dc, int dx, int dy) { return 0; }
// The rectangle is not written, so a caller must not take it for an empty clip box.
int GetClipBox(HDC dc, RECT* rect) { return 0; }
// FALSE reads as outside the clip, so a caller that skips invisible parts skips all its drawing.
BOOL PtVisible(HDC dc, int x, int y) { return 0; }
BOOL RectVisible(HDC dc, const RECT* rect) { return 0; }
// The attribute calls from here on remember nothing: after SetBkColor with 0xFFFFFF, GetBkColor
// still gives 0, the COLORREF of black.
COLORREF SetBkColor(HDC dc, COLORREF color) { return 0; }
COLORREF GetBkColor(HDC dc) { return 0; }
int SetBkMode(HDC dc, int mode) { return 0; }
int GetBkMode(HDC dc) { return 0; }
COLORREF SetTextColor(HDC dc, COLORREF color) { return 0; }
COLORREF GetTextColor(HDC dc) { return 0; }
// The R2 modes start at 1, so 0 names no drawing mode and is not a value to set back later.
int SetROP2(HDC dc, int mode) { return 0; }
int GetROP2(HDC dc) { return 0; }
int SetStretchBltMode(HDC dc, int mode) { return 0; }
int GetStretchBltMode(HDC dc) { return 0; }
int SetPolyFillMode(HDC dc, int mode) { return 0; }
// Here 0 is also a real setting, left and top alignment, and equals the default of textAlign in
// DCState.
UINT SetTextAlign(HDC dc, UINT align) { return 0; }
UINT GetTextAlign(HDC dc) { return 0; }
int SetTextCharacterExtra(HDC dc, int extra) { return 0; }
int GetTextCharacterExtra(HDC dc) { return 0; }
int SetTextJustification(HDC dc, int extra, int breaks) { return 0; }
// Mapping modes start at MM_TEXT, which is 1, so 0 stands for none of them.
int SetMapMode(HDC dc, int mode) { return 0; }
int GetMapMode(HDC dc) { return 0; }
// Calls of this form pack x into the low word and y into the high word, so 0 unpacks as the point
// (0, 0).
DWORD SetWindowOrg(HDC dc, int x, int y) { return 0; }
DWORD GetWindowOrg(HDC dc) { return 0; }
DWORD SetWindowExt(HDC dc, int x, int y) { return 0; }
DWORD GetWindowExt(HDC dc) { return 0; }
DWORD SetViewportOrg(HDC dc, int x, int y) { return 0; }
DWORD GetViewportOrg(HDC dc) { return 0; }
DWORD SetViewportExt(HDC dc, int x, int y) { return 0; }
DWORD GetViewportExt(HDC dc) { return 0; }
DWORD OffsetWindowOrg(HDC dc, int x, int y) { return 0; }
DWORD OffsetViewportOrg(HDC dc, int x, int y) { return 0; }
DWORD ScaleWindowExt(HDC dc, int xNum, int xDenom, int yNum, int yDenom) { return 0; }
DWORD ScaleViewportExt(HDC dc, int xNum, int xDenom, int yNum, int yDenom) { return 0; }
// The Ex forms report through a pointer instead, and old is not written; restoring from it is only
// meaningful after a nonzero result.
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return 0; }
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) { return 0; }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return 0; }
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) { return 0; }
BOOL GetWindowOrgEx(HDC dc, POINT* point) { return 0; }
BOOL GetWindowExtEx(HDC dc, SIZE* size) { return 0; }
BOOL GetViewportOrgEx(HDC dc, POINT* point) { return 0; }
BOOL GetViewportExtEx(HDC dc, SIZE* size) { return 0; }
// The points are converted in place in GDI, so after this result they are still in the coordinates
// they came in.
BOOL LPtoDP(HDC dc, POINT* points, int count) { return 0; }
BOOL DPtoLP(HDC dc, POINT* points, int count) { return 0; }
DWORD MoveTo(HDC dc, int x, int y) { return 0; }
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) { return 0; }
DWORD GetCurrentPosition(HDC dc) { return 0; }
BOOL GetCurrentPositionEx(HDC dc, POINT* point) { return 0; }
BOOL LineTo(HDC dc, int x, int y) { return 0; }
BOOL Polyline(HDC dc, const POINT* points, int count) { return 0; }
BOOL Polygon(HDC dc, const POINT* points, int count) { return 0; }
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) { return 0; }
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) { return 0; }
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) { return 0; }
// The callback is never invoked, so anything the caller gathers through data stays as it was.
void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) { }
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) { return 0; }
COLORREF GetPixel(HDC dc, int x, int y) { return 0; }
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) { return 0; }
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) { return 0; }
void InvertRect(HDC dc, const RECT* rect) { }
void DrawFocusRect(HDC dc, const RECT* rect) { }
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return 0; }
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) { return 0; }
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) { return 0; }
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight, DWORD rop) { return 0; }
// Neither update nor updateRect is touched, so they give no area to repaint.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) { return 0; }
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) { return 0; }
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* advances) { return 0; }
LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabs, int tabOrigin) { return 0; }
DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabCount, const int* tabs) { return 0; }
// The result is the height of the text in GDI. With DT_CALCRECT the rectangle also keeps the size
// the caller gave it.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) { return 0; }
BOOL GrayString(HDC dc, HBRUSH brush, void* outputProc, LPARAM data, int count, int x, int y, int width, int height) { return 0; }
// Width is in the low word and height in the high word, so a layout that adds up these extents
// does not advance.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count) { return 0; }
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size) { return 0; }
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) { return 0; }
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) { return 0; }
// Not even a terminator is stored, so face must not be read as a string unless the caller set it
// up beforehand.
int GetTextFace(HDC dc, int size, LPSTR face) { return 0; }
// No font is reported to proc, here or in EnumFontFamilies, so a list filled by the callback stays
// empty.
int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data) { return 0; }
int EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data) { return 0; }
int AddFontResource(LPCSTR file) { return 0; }
BOOL RemoveFontResource(LPCSTR file) { return 0; }
// From here to EqualRect the names match the weak definitions in rect.cpp, which yield to these
// when both are linked. The rectangles passed in are then left unwritten.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) { return 0; }
BOOL SetRectEmpty(RECT* rect) { return 0; }
BOOL CopyRect(RECT* dest, const RECT* src) { return 0; }
BOOL IsRectEmpty(const RECT* rect) { return 0; }
BOOL PtInRect(const RECT* rect, POINT point) { return 0; }
BOOL OffsetRect(RECT* rect, int dx, int dy) { return 0; }
BOOL InflateRect(RECT* rect, int dx, int dy) { return 0; }
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) { return 0; }
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) { return 0; }
BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b) { return 0; }
BOOL EqualRect(const RECT* a, const RECT* b) { return 0; }

#include "gdi/surface.h"
#include "plat/drawlog.h"
namespace plat {
// SurfaceChanged accepts this null and returns, but SurfaceTakeChanged reads through its argument,
// so a caller has to check before taking the changes.
Surface* SurfaceCreate(int width, int height) { return nullptr; }
// The width, height and pixels fields stay as they are, so later code must go by them and not by
// the size it asked for.
void SurfaceResize(Surface* surface, int width, int height) {}
void SurfaceDestroy(Surface* surface) {}
// Neither the surface pointer nor the clip is kept, so no tie to the caller's surface arises.
HDC GdiCreateWindowDC(HWND hwnd, Surface* surface, POINT origin, RECT clip) { return 0; }
void GdiDestroyWindowDC(HDC dc) {}
// For this call 0 also has a declared meaning: the DC does not belong to a window.
HWND GdiWindowOfDC(HDC dc) { return 0; }
// The log field of the surface is not set, so a surface that was not recording still is not.
DrawLog* DrawLogStart(Surface* surface) { return nullptr; }
void DrawLogStop(Surface* surface) {}
// The log is not dereferenced, so the null from DrawLogStart can be passed on and yields an empty
// string.
std::string DrawLogText(const DrawLog* log) { return {}; }
// No file is created or overwritten at path.
bool WritePng(const Surface* surface, const char* path) { return false; }
Surface* ReadPng(const char* path) { return nullptr; }
}  // namespace plat
