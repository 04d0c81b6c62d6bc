// Bitmaps: device-dependent (32-bit colour or monochrome) bitmaps, their
// making from device-independent bits and back, DIBs drawn straight onto a
// DC, and palettes on a true-colour screen.
//
// DIB rows run bottom-up when biHeight is positive, top-down when negative;
// each row is padded to 4 bytes.  1, 4, 8, 16, 24 and 32 bits per pixel are
// read; RLE compression is refused.  Reads of outside bits stay within
// what the header says they hold (biSizeImage when it is given).  Palettes select and realise without
// effect on the pixels: colours are exact on this screen.
#include <algorithm>
#include <cstring>
#include "win.h"
#include "gdi/records.h"

namespace gdi {

// Width, height and colour count a DIB header promises; false when it is
// not one this layer reads.
struct DibShape {
    int width = 0;
    int height = 0;        // rows, always positive
    bool topDown = false;
    int bits = 0;
    int colours = 0;
    size_t stride = 0;     // bytes a row
    size_t size = 0;       // bytes of bits the header promises (biSizeImage), 0: unsaid
};

static bool ShapeOf(const BITMAPINFOHEADER* h, DibShape* shape) {
    if (!h) return false;
    // The colour table follows the header: only the known header sizes
    // (40 and the later 52, 56, 108 and 124) say where it is.
    if (h->biSize != 40 && h->biSize != 52 && h->biSize != 56 && h->biSize != 108 && h->biSize != 124) return false;
    if (h->biCompression != BI_RGB && !(h->biCompression == BI_BITFIELDS && (h->biBitCount == 16 || h->biBitCount == 32)))
        return false;
    if (h->biWidth <= 0 || h->biWidth > 32767 || h->biHeight == 0 || h->biHeight < -32767 || h->biHeight > 32767)
        return false;
    switch (h->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    shape->width = h->biWidth;
    shape->topDown = h->biHeight < 0;
    shape->height = shape->topDown ? -h->biHeight : h->biHeight;
    shape->bits = h->biBitCount;
    int maxColours = shape->bits <= 8 ? 1 << shape->bits : 0;
    shape->colours = h->biClrUsed ? (int)std::min<DWORD>(h->biClrUsed, 256) : maxColours;
    if (shape->bits > 8) shape->colours = h->biCompression == BI_BITFIELDS ? 3 : 0;
    shape->stride = (((size_t)shape->width * shape->bits + 31) / 32) * 4;
    shape->size = h->biSizeImage;
    return true;
}

static const RGBQUAD* ColourTable(const BITMAPINFO* info) {
    return (const RGBQUAD*)((const BYTE*)info + info->bmiHeader.biSize);
}

// The colour of pixel x of a DIB row, as a surface pixel.
static uint32_t DibPixel(const DibShape& s, const BITMAPINFO* info, UINT usage, const BYTE* row, int x,
                         const DC* paletteDC) {
    uint32_t index = 0;
    switch (s.bits) {
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
    case 8: index = row[x]; break;
    case 16: {
        uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        if (info->bmiHeader.biCompression == BI_BITFIELDS) {   // 5-6-5
            r = (v >> 11) & 31;
            g = ((v >> 5) & 63) >> 1;
            b = v & 31;
        }
        return ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31);
    }
    case 24: return (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    case 32: return (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
    }
    if ((int)index >= s.colours) return 0;
    if (usage == DIB_PAL_COLORS) {
        // The table holds indexes into the DC's selected palette.
        const WORD* indexes = (const WORD*)ColourTable(info);
        Palette* p = paletteDC ? PaletteOf(paletteDC->state.palette) : nullptr;
        if (!p) p = PaletteOf(GetStockObject(DEFAULT_PALETTE));
        WORD i = indexes[index];
        if (!p || i >= p->entries.size()) return 0;
        const PALETTEENTRY& e = p->entries[i];
        return (e.peRed << 16) | (e.peGreen << 8) | e.peBlue;
    }
    const RGBQUAD& q = ColourTable(info)[index];
    return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
}

// Copies DIB rows [start, start + lines) into a surface of the DIB's size.
static int ReadDib(Surface* target, bool mono, const DibShape& s, const BITMAPINFO* info, UINT usage, UINT start,
                   UINT lines, const void* bits, const DC* paletteDC) {
    if (!bits || start >= (UINT)s.height) return 0;
    lines = std::min<UINT>(lines, (UINT)s.height - start);
    // The bits hold no more than the header says: a block sized by a
    // biSizeImage smaller than the rows would need is not read past.
    if (s.size) lines = (UINT)std::min<size_t>(lines, s.size / s.stride);
    const BYTE* data = (const BYTE*)bits;
    for (UINT n = 0; n < lines; ++n) {
        int dibRow = (int)(start + n);   // counted from the first row in memory
        int y = s.topDown ? dibRow : s.height - 1 - dibRow;
        if (y < 0 || y >= target->height) continue;
        const BYTE* row = data + (size_t)n * s.stride;
        plat::SurfaceChanged(target, 0, y, std::min(s.width, target->width), y + 1);
        uint32_t* out = target->pixels + (size_t)y * target->width;
        for (int x = 0; x < s.width && x < target->width; ++x) {
            uint32_t p = DibPixel(s, info, usage, row, x, paletteDC);
            out[x] = mono ? MonoOf(ColorOf(p)) : p;
        }
    }
    return (int)lines;
}

}  // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1) return 0;
    bool mono = bitsPerPixel == 1;
    if (!mono && bitsPerPixel != 24 && bitsPerPixel != 32 && bitsPerPixel != 8 && bitsPerPixel != 4 &&
        bitsPerPixel != 16)
        return 0;
    HBITMAP h = 0;
    Bitmap* b = NewBitmap(width, height, mono ? 1 : 32, &h);
    if (!b) return 0;
    if (bits) SetBitmapBits(h, 0xFFFFFFFF, bits);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) return 0;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    // Compatible with a memory DC means like the bitmap selected into it.
    int bits = 32;
    if (dc->kind == DCKind::Memory) {
        Bitmap* cur = BitmapOf(dc->bitmap);
        if (cur && cur->bitsPixel == 1) bits = 1;
    }
    HBITMAP h = 0;
    Bitmap* b = NewBitmap(width, height, bits, &h);
    return b ? h : 0;
}

HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) {
    return CreateCompatibleBitmap(dc, width, height);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    DibShape s;
    if (!ShapeOf(header, &s)) return 0;
    HBITMAP h = 0;
    Bitmap* b = NewBitmap(s.width, s.height, 32, &h);
    if (!b) return 0;
    if ((init & CBM_INIT) && bits && info) {
        DibShape si;
        if (ShapeOf(&info->bmiHeader, &si)) ReadDib(&b->surface, false, si, info, usage, 0, (UINT)si.height, bits, DCOf(hdc));
    }
    return h;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    Bitmap* b = BitmapOf(bitmap);
    DibShape s;
    if (!b || !info || !ShapeOf(&info->bmiHeader, &s)) return 0;
    return ReadDib(&b->surface, b->bitsPixel == 1, s, info, usage, start, lines, bits, DCOf(hdc));
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    Bitmap* b = BitmapOf(bitmap);
    if (!b || !info) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    if (h.biBitCount == 0) {
        // Asked only for the shape.
        h.biWidth = b->surface.width;
        h.biHeight = b->surface.height;
        h.biPlanes = 1;
        h.biBitCount = b->bitsPixel == 1 ? 1 : 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)((((size_t)h.biWidth * h.biBitCount + 31) / 32) * 4 * h.biHeight);
        return b->surface.height;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32 && h.biBitCount != 1) return 0;
    if (h.biWidth <= 0) h.biWidth = b->surface.width;
    if (h.biHeight == 0) h.biHeight = b->surface.height;
    h.biCompression = BI_RGB;
    bool topDown = h.biHeight < 0;
    int height = topDown ? -h.biHeight : h.biHeight;
    size_t stride = (((size_t)h.biWidth * h.biBitCount + 31) / 32) * 4;
    h.biSizeImage = (DWORD)(stride * height);
    if (h.biBitCount == 1) {
        RGBQUAD* table = (RGBQUAD*)((BYTE*)info + h.biSize);
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
        h.biClrUsed = 0;
    }
    if (!bits) return height;
    if (start >= (UINT)height) return 0;
    lines = std::min<UINT>(lines, (UINT)height - start);
    BYTE* out = (BYTE*)bits;
    for (UINT n = 0; n < lines; ++n) {
        int dibRow = (int)(start + n);
        int y = topDown ? dibRow : height - 1 - dibRow;
        BYTE* row = out + (size_t)n * stride;
        memset(row, 0, stride);
        for (int x = 0; x < h.biWidth; ++x) {
            uint32_t p = (y < b->surface.height && x < b->surface.width)
                             ? b->surface.pixels[(size_t)y * b->surface.width + x] : 0;
            if (h.biBitCount == 1) {
                if (MonoOf(ColorOf(p))) row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
            } else {
                int bytes = h.biBitCount / 8;
                row[bytes * x] = p & 0xFF;
                row[bytes * x + 1] = (p >> 8) & 0xFF;
                row[bytes * x + 2] = (p >> 16) & 0xFF;
            }
        }
    }
    return (int)lines;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DibShape s;
    if (!info || !bits || !ShapeOf(&info->bmiHeader, &s)) return 0;
    // Through a memory DC holding the whole DIB; source y counts from the
    // bottom of a bottom-up DIB, as on the original platform.
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = CreateDIBitmap(hdc, &info->bmiHeader, CBM_INIT, bits, info, usage);
    if (!mem || !bm) {
        if (mem) DeleteDC(mem);
        if (bm) DeleteObject(bm);
        return 0;
    }
    HGDIOBJ old = SelectObject(mem, bm);
    int sy = s.topDown ? srcY : s.height - srcY - srcHeight;
    StretchBlt(hdc, x, y, width, height, mem, srcX, sy, srcWidth, srcHeight, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    return srcHeight;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    DibShape s;
    if (!info || !bits || !ShapeOf(&info->bmiHeader, &s)) return 0;
    if (start >= (UINT)s.height) return 0;
    lines = std::min<UINT>(lines, (UINT)s.height - start);
    // The given bits are the rows [start, start + lines) of the whole DIB.
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = CreateCompatibleBitmap(hdc, s.width, s.height);
    if (!mem || !bm) {
        if (mem) DeleteDC(mem);
        if (bm) DeleteObject(bm);
        return 0;
    }
    SetDIBits(hdc, bm, start, lines, bits, info, usage);
    HGDIOBJ old = SelectObject(mem, bm);
    int sy = s.topDown ? srcY : s.height - srcY - height;
    BitBlt(hdc, x, y, width, height, mem, srcX, sy, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    return (int)lines;
}

// Device-dependent bits: 1 bit a pixel rows padded to 2 bytes for
// monochrome bitmaps, 4 bytes (B, G, R, 0) a pixel otherwise.
static size_t BitsStride(const Bitmap* b) {
    return b->bitsPixel == 1 ? (((size_t)b->surface.width + 15) / 16) * 2 : (size_t)b->surface.width * 4;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    Bitmap* b = BitmapOf(bitmap);
    if (!b || !bits || count <= 0) return 0;
    size_t stride = BitsStride(b), total = std::min<size_t>((size_t)count, stride * b->surface.height);
    BYTE* out = (BYTE*)bits;
    memset(out, 0, total);
    for (size_t i = 0; i < total; ++i) {
        size_t y = i / stride, col = i % stride;
        if (b->bitsPixel == 1) {
            for (int k = 0; k < 8; ++k) {
                size_t x = col * 8 + k;
                if (x < (size_t)b->surface.width && b->surface.pixels[y * b->surface.width + x])
                    out[i] |= (BYTE)(0x80 >> k);
            }
        } else {
            uint32_t p = b->surface.pixels[y * b->surface.width + col / 4];
            int part = (int)(col % 4);
            out[i] = part == 3 ? 0 : (BYTE)(p >> (8 * part));
        }
    }
    return (LONG)total;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    Bitmap* b = BitmapOf(bitmap);
    if (!b || !bits) return 0;
    size_t stride = BitsStride(b), total = std::min<size_t>(count, stride * b->surface.height);
    const BYTE* in = (const BYTE*)bits;
    for (size_t i = 0; i < total; ++i) {
        size_t y = i / stride, col = i % stride;
        if (b->bitsPixel == 1) {
            for (int k = 0; k < 8; ++k) {
                size_t x = col * 8 + k;
                if (x < (size_t)b->surface.width)
                    b->surface.pixels[y * b->surface.width + x] = (in[i] & (0x80 >> k)) ? 0xFFFFFF : 0;
            }
        } else {
            uint32_t& p = b->surface.pixels[y * b->surface.width + col / 4];
            int part = (int)(col % 4);
            if (part < 3) p = (p & ~(0xFFu << (8 * part))) | ((uint32_t)in[i] << (8 * part));
        }
    }
    return (LONG)total;
}

DWORD GetBitmapDimension(HBITMAP) {
    return 0;
}

// ---- Palettes on the DC ----------------------------------------------------------

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    DC* dc = DCOf(hdc);
    if (!dc || !PaletteOf(palette)) return 0;
    HPALETTE old = dc->state.palette ? dc->state.palette : (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    dc->state.palette = palette;
    return old;
}

UINT RealizePalette(HDC hdc) {
    // A true-colour screen shows every colour as it is: nothing to map.
    return DCOf(hdc) ? 0 : (UINT)-1;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries) {
    HPALETTE p = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    return GetPaletteEntries(p, start, count, entries);
}
