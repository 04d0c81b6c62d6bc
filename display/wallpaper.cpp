// The wallpaper of the MDI client: a bitmap file tiled behind the document
// windows from the client's top-left corner.  The MDI client is subclassed
// with EXMDICLIENTPROC, which paints the tiles and answers WM_WALLPAPER.
// The DIB loader trusts nothing in the file: only uncompressed 1-, 4-, 8-
// and 24-bit pictures of one plane and sane size are taken, sizes are
// computed without overflow and no read goes past the end of the file.
#include "display/wallpaper.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textstore/winutil.h"

// A load goes from path to packed DIB in a global block, then to a palette and a device bitmap,
// after which the DIB is freed. The bitmap and palette stay in statics that WM_WALLPAPER replaces,
// WM_PAINT draws from and WM_NCDESTROY frees. SubclassMdiClient has to run first, since it saves
// the procedure that gets the messages not handled here. Without a bitmap, painting and erasing
// are left to that procedure.
[[maybe_unused]] static const char Version[] = "@(#)wallpaper.cpp version=1";

static HBITMAP WallpaperBitmap;
static HPALETTE WallpaperPalette;
static WNDPROC ClientProc;

namespace {

constexpr uint16_t BITMAP_FILE_TYPE = 0x4D42;  // "BM"

// The number of colour-table entries of a header already checked.
DWORD DibColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biClrUsed) return h.biClrUsed;
    return h.biBitCount <= 8 ? DWORD(1) << h.biBitCount : 0;
}

// Checks a header and settles its image size and colour count; false for
// anything this loader does not take.
bool CheckDibHeader(BITMAPINFOHEADER* h)
{
    if (h->biSize != sizeof(BITMAPINFOHEADER) || h->biPlanes != 1 || h->biCompression != BI_RGB) return false;
    if (h->biBitCount != 1 && h->biBitCount != 4 && h->biBitCount != 8 && h->biBitCount != 24) return false;
    // A negative height, which marks a top-down DIB, is refused too. The bound on both sides keeps
    // the products below far from overflow.
    if (h->biWidth <= 0 || h->biHeight <= 0 || h->biWidth > MAX_DIB_SIDE || h->biHeight > MAX_DIB_SIDE) return false;
    DWORD limit = h->biBitCount <= 8 ? DWORD(1) << h->biBitCount : 256;
    // Keeps the colour table within 256 entries, or 1024 bytes; a 4-bit picture may have up to 16
    // entries.
    if (h->biClrUsed > limit) return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4 units,
    // so 16 bytes.
    uint64_t stride = (uint64_t(h->biWidth) * h->biBitCount + 31) / 32 * 4;
    uint64_t image = stride * uint64_t(h->biHeight);
    if (image > MAX_DIB_BYTES) return false;
    // An uncompressed DIB may state 0 here; a stated size too small for the picture is refused.
    if (h->biSizeImage != 0 && h->biSizeImage < image) return false;
    h->biSizeImage = DWORD(image);  // only these bytes are read and kept
    // From here on biClrUsed is the real number of table entries, which the code locating the bits
    // relies on; 0 is left for a 24-bit picture without a table.
    if (h->biClrUsed == 0) h->biClrUsed = DibColorCount(*h);
    return true;
}

LONG FileSize(HFILE file)
{
    // The position is put back afterwards, so a caller can ask for the size in the middle of
    // reading; a failed seek gives -1.
    LONG here = _llseek(file, 0, 1);
    LONG size = _llseek(file, 0, 2);
    if (here < 0 || _llseek(file, here, 0) < 0) return -1;
    return size;
}

}  // namespace

HGLOBAL ReadDibHeader(HFILE file)
{
    LONG start = _llseek(file, 0, 1);
    LONG size = FileSize(file);
    if (start < 0 || size < 0) return 0;
    BITMAPFILEHEADER fh{};
    bool hasFileHeader = _lread(file, &fh, sizeof fh) == sizeof fh && fh.bfType == BITMAP_FILE_TYPE;
    // Without a file header the bytes just read belong to the info header, so reading starts over.
    if (!hasFileHeader && _llseek(file, start, 0) < 0) return 0;
    BITMAPINFOHEADER h{};
    if (_lread(file, &h, sizeof h) != sizeof h || !CheckDibHeader(&h)) return 0;
    DWORD tableBytes = h.biClrUsed * sizeof(RGBQUAD);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof h + tableBytes);
    if (!block) return 0;
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(p, &h, sizeof h);
    bool ok = tableBytes == 0 || _lread(file, p + sizeof h, UINT(tableBytes)) == tableBytes;
    GlobalUnlock(block);
    if (ok && hasFileHeader) {
        // The bits must begin inside the file.
        int64_t bits = int64_t(start) + fh.bfOffBits;
        // bfOffBits counts from the file header, so start is added, in 64 bits to keep a huge
        // offset from wrapping. Without a file header the bits are taken to follow the colour
        // table directly.
        ok = bits <= size && _llseek(file, LONG(bits), 0) >= 0;
    }
    if (!ok) {
        GlobalFree(block);
        return 0;
    }
    return block;
}

HGLOBAL LoadDibFile(const char* path)
{
    if (!path || !path[0]) return 0;
    OFSTRUCT of;
    HFILE file = OpenFile(path, &of, OF_READ);
    if (file == HFILE_ERROR) return 0;
    HGLOBAL block = ReadDibHeader(file);
    if (!block) {
        _lclose(file);
        return 0;
    }
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    // Bytes before the bits: 16 colours give 40 + 64 = 104.
    DWORD head = sizeof(BITMAPINFOHEADER) + h->biClrUsed * sizeof(RGBQUAD);
    DWORD image = h->biSizeImage;
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, head + image, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        // A failed GlobalReAlloc leaves the old block allocated, so it has to be freed here.
        GlobalFree(block);
        _lclose(file);
        return 0;
    }
    block = grown;
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    std::memset(p + head, 0, image);
    // A short file leaves the rest of the bits zero.
    UINT got = _lread(file, p + head, UINT(image));
    (void)got;
    GlobalUnlock(block);
    _lclose(file);
    return block;
}

HPALETTE CreateDibPalette(HGLOBAL dib)
{
    if (!dib) return 0;
    auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!h || h->biSize != sizeof(BITMAPINFOHEADER)) {
        if (h) GlobalUnlock(dib);
        return 0;
    }
    DWORD colours = h->biClrUsed;
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(h) + sizeof *h);
    // A 24-bit picture without a table gets the 256-entry colour cube built below.
    int count = colours ? int(colours) : h->biBitCount == 24 ? 256 : 0;
    HPALETTE palette = 0;
    if (count > 0) {
        size_t bytes = sizeof(LOGPALETTE) + size_t(count) * sizeof(PALETTEENTRY);
        auto* lp = static_cast<LOGPALETTE*>(std::calloc(1, bytes));
        if (lp) {
            lp->palVersion = 0x300;
            lp->palNumEntries = WORD(count);
            for (int i = 0; i < count; ++i) {
                PALETTEENTRY& e = lp->palPalEntry[i];
                if (colours) {
                    e.peRed = table[i].rgbRed;
                    e.peGreen = table[i].rgbGreen;
                    e.peBlue = table[i].rgbBlue;
                } else {
                    // A colour cube: red fastest, then green, then blue.
                    e.peRed = BYTE((i % 8) * 32);
                    // Eight reds, eight greens and four blues make 256 entries: i = 77 gives red 5
                    // * 32 = 160, green 1 * 32 = 32 and blue 1 * 64 = 64.
                    e.peGreen = BYTE((i / 8 % 8) * 32);
                    e.peBlue = BYTE((i / 64) * 64);
                }
                e.peFlags = 0;
            }
            palette = CreatePalette(lp);
            std::free(lp);
        }
    }
    GlobalUnlock(dib);
    return palette;
}

HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette)
{
    if (!dib) return 0;
    auto* info = static_cast<const BITMAPINFO*>(GlobalLock(dib));
    if (!info) return 0;
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER) +
                          info->bmiHeader.biClrUsed * sizeof(RGBQUAD);
    HDC dc = GetDC(0);
    // The palette is selected and realized before CreateDIBitmap, because the pixels are converted
    // to the colours the DC has at that moment.
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : 0;
    if (palette) RealizePalette(dc);
    HBITMAP bitmap = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (palette) SelectPalette(dc, old, FALSE);
    ReleaseDC(0, dc);
    GlobalUnlock(dib);
    return bitmap;
}

int LoadWallpaper(const char* path, HBITMAP* bitmap, HPALETTE* palette)
{
    *bitmap = 0;
    *palette = 0;
    HGLOBAL dib = LoadDibFile(path);
    if (!dib) return 0;
    *palette = CreateDibPalette(dib);
    if (*palette) *bitmap = DibToBitmap(dib, *palette);
    GlobalFree(dib);
    // Both handles are set or neither is, so a caller never has to free half a result.
    if (!*bitmap && *palette) {
        DeleteObject(*palette);
        *palette = 0;
    }
    return *bitmap ? 1 : 0;
}

static void FreeWallpaper()
{
    if (WallpaperBitmap) DeleteObject(WallpaperBitmap);
    if (WallpaperPalette) DeleteObject(WallpaperPalette);
    WallpaperBitmap = 0;
    WallpaperPalette = 0;
}

// 1 when realizing the palette changed colours.
static int RealizeWallpaperPalette(HWND client)
{
    if (!WallpaperPalette) return 0;
    HDC dc = GetDC(client);
    HPALETTE old = SelectPalette(dc, WallpaperPalette, FALSE);
    UINT changed = RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(client, dc);
    return changed ? 1 : 0;
}

static void PaintTiles(HWND client)
{
    RECT update{};
    GetUpdateRect(client, &update, FALSE);
    // Drawing uses GetDC instead of BeginPaint, so the update region is cleared by hand, after it
    // was read; otherwise WM_PAINT would keep coming.
    ValidateRect(client, nullptr);
    BITMAP bm{};
    GetObject(WallpaperBitmap, sizeof bm, &bm);
    // A step of zero would keep the loops below from ending.
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    RealizeWallpaperPalette(client);
    RECT area;
    GetClientRect(client, &area);
    HDC dc = GetDC(client);
    HPALETTE oldPalette = WallpaperPalette ? SelectPalette(dc, WallpaperPalette, FALSE) : 0;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, WallpaperBitmap);
    for (int y = 0; y < area.bottom; y += bm.bmHeight) {
        // Rows of tiles outside the update rectangle are skipped: with tiles 100 high and an
        // update from 250 to 300, just the row at 200 is drawn.
        if (y + bm.bmHeight <= update.top || y >= update.bottom) continue;
        for (int x = 0; x < area.right; x += bm.bmWidth) {
            if (x + bm.bmWidth <= update.left || x >= update.right) continue;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        }
    }
    // DeleteObject fails on a bitmap still selected into a DC, so it is taken out here for
    // FreeWallpaper to delete later.
    SelectObject(mem, old);
    DeleteDC(mem);
    if (WallpaperPalette) SelectPalette(dc, oldPalette, FALSE);
    ReleaseDC(client, dc);
}

static LRESULT OnWallpaper(HWND client, WPARAM wParam, LPARAM lParam)
{
    if (wParam == WALLPAPER_LOAD) {
        // This just marks the area; painting comes later, with the new bitmap or, after an empty
        // path or a failed load, through the original procedure.
        InvalidateRect(client, nullptr, TRUE);
        FreeWallpaper();
        const char* path = reinterpret_cast<const char*>(lParam);
        if (path && path[0]) LoadWallpaper(path, &WallpaperBitmap, &WallpaperPalette);
        return LRESULT(WallpaperBitmap);
    }
    int changed = RealizeWallpaperPalette(client);
    // Tiles already on screen were drawn with the old colour mapping, so they are painted again.
    if (changed) InvalidateRect(client, nullptr, TRUE);
    return changed;
}

LRESULT CALLBACK EXMDICLIENTPROC(HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (!WallpaperBitmap) break;
        PaintTiles(client);
        return 0;
    case WM_ERASEBKGND:
        // The tiles will cover the background, so reporting it as erased avoids flicker.
        if (WallpaperBitmap) return 1;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Tiles stay anchored to the client, not to the scrolled contents.
        if (WallpaperBitmap) InvalidateRect(client, nullptr, FALSE);
        break;
    case WM_NCCREATE:
        WallpaperBitmap = 0;
        WallpaperPalette = 0;
        break;
    case WM_NCDESTROY:
        FreeWallpaper();
        break;
    case WM_WALLPAPER:
        if (wParam == WALLPAPER_LOAD || wParam == WALLPAPER_PALETTE) return OnWallpaper(client, wParam, lParam);
        break;
    default:
        break;
    }
    return ClientProc ? CallWindowProc(ClientProc, client, message, wParam, lParam)
                      : DefWindowProc(client, message, wParam, lParam);
}

int SubclassMdiClient(HINSTANCE, HWND client)
{
    if (!client) return 0;
    WallpaperBitmap = 0;
    WallpaperPalette = 0;
    // Call this once per client: a second call would save EXMDICLIENTPROC as ClientProc and make
    // it call itself without end.
    ClientProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(client, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EXMDICLIENTPROC)));
    return ClientProc ? 1 : 0;
}
