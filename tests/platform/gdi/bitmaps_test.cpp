// Device-independent bitmaps: a .BMP file made into a bitmap and read back.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include "win.h"

namespace {

// A file that cannot be opened gives an empty vector, since the stream iterator is then at its end
// at once; callers must check for that or let LoadBmp turn it into 0.
std::vector<char> ReadFile(const char* name) {
    std::ifstream in(std::string(VJ_TEST_DATA) + "/gdi/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The bitmap a .BMP file holds, made as the wallpaper loader makes it: the
// header and bits copied to an aligned block first.
HBITMAP LoadBmp(const std::vector<char>& file) {
    // Both headers must be there in full, or the subtraction below would wrap and the copy run
    // past the file.
    if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPFILEHEADER fh{};
    memcpy(&fh, file.data(), sizeof fh);
    // The byte count is rounded up to whole 32-bit words, which gives the header its alignment. A
    // file of 78 bytes leaves 64 after the file header, so 16 words.
    std::vector<uint32_t> block((file.size() - sizeof fh + 3) / 4);
    memcpy(block.data(), file.data() + sizeof fh, file.size() - sizeof fh);
    const BITMAPINFO* info = (const BITMAPINFO*)block.data();
    // bfOffBits counts from the start of the file, but the block starts after the file header,
    // whose size is taken off again: 54 - 14 = 40, just past the info header.
    const char* bits = (const char*)block.data() + (fh.bfOffBits - sizeof fh);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    DeleteDC(screen);
    return bm;
}

// Reads one pixel through a memory DC of its own, with y = 0 the top row. The bitmap is selected
// out again before the DC goes, so the caller can delete it or call this once more.
COLORREF PixelOfBitmap(HBITMAP bm, int x, int y) {
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bm);
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteDC(mem);
    return c;
}

TEST(Bitmaps, TrueColourBmpIsBottomUp) {
    std::vector<char> file = ReadFile("rgbw-4x2-24bit.bmp");
    ASSERT_FALSE(file.empty());
    HBITMAP bm = LoadBmp(file);
    ASSERT_NE(bm, 0);
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(PixelOfBitmap(bm, 0, 0), RGB(0, 0, 0));
    // The row stored first in the file is the bottom one, so its red, green, blue and white turn
    // up at y = 1.
    EXPECT_EQ(PixelOfBitmap(bm, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(PixelOfBitmap(bm, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(PixelOfBitmap(bm, 2, 1), RGB(0, 0, 255));
    EXPECT_EQ(PixelOfBitmap(bm, 3, 1), RGB(255, 255, 255));

    // GetDIBits gives the same rows back.
    BITMAPINFO out{};
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    out.bmiHeader.biWidth = 4;
    out.bmiHeader.biHeight = 2;
    out.bmiHeader.biPlanes = 1;
    out.bmiHeader.biBitCount = 24;
    // Four pixels of 3 bytes make 12 bytes a row, already a multiple of four, so two rows take 24
    // bytes without padding.
    std::vector<char> bits(24);
    EXPECT_EQ(GetDIBits(0, bm, 0, 2, bits.data(), &out, DIB_RGB_COLORS), 2);
    // A 24-bit file has no colour table here, so its pixels start at 14 + 40 = 54.
    EXPECT_EQ(0, memcmp(bits.data(), file.data() + 54, 24));
    DeleteObject(bm);
}

TEST(Bitmaps, PaletteBmpUsesItsColourTable) {
    HBITMAP bm = LoadBmp(ReadFile("black-red-8x1-4bit.bmp"));
    ASSERT_NE(bm, 0);
    EXPECT_EQ(PixelOfBitmap(bm, 0, 0), RGB(0, 0, 0));
    // Pixels 0 and 1 share one byte, the left one in its high four bits; reading the halves the
    // wrong way round would swap these two colours.
    EXPECT_EQ(PixelOfBitmap(bm, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOfBitmap(bm, 7, 0), RGB(255, 0, 0));
    DeleteObject(bm);
}

TEST(Bitmaps, BadHeadersAreRefused) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 4;
    h.biPlanes = 1;
    h.biBitCount = 7;
    EXPECT_EQ(CreateDIBitmap(0, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), 0);
    // The depth is valid from here on, so the compression is what gets the header refused.
    h.biBitCount = 8;
    h.biCompression = BI_RLE8;
    EXPECT_EQ(CreateDIBitmap(0, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), 0);
    // Compression is put back to plain, which leaves the negative width as the reason.
    h.biCompression = BI_RGB;
    h.biWidth = -1;
    EXPECT_EQ(CreateDIBitmap(0, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), 0);
}

TEST(Bitmaps, RowsBeyondTheStatedSizeAreNotRead) {
    // A header whose biSizeImage covers one row of two: the loader sizes
    // its block by it, so the second row must not be read.
    struct {
        BITMAPINFOHEADER h;
        uint8_t bits[4];
    } dib{};
    dib.h.biSize = 40;
    dib.h.biWidth = 1;
    dib.h.biHeight = 2;
    dib.h.biPlanes = 1;
    dib.h.biBitCount = 24;
    // One 24-bit pixel is 3 bytes, padded to 4. Two rows would need 8 bytes, but the header states
    // 4 and the structure holds no more.
    dib.h.biSizeImage = 4;
    dib.bits[0] = 0xFF;   // the bottom row: blue
    HBITMAP bm = CreateDIBitmap(0, &dib.h, CBM_INIT, dib.bits, (const BITMAPINFO*)&dib.h, DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    EXPECT_EQ(PixelOfBitmap(bm, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(PixelOfBitmap(bm, 0, 0), RGB(0, 0, 0));   // left as made
    DeleteObject(bm);
}

TEST(Bitmaps, PalettesOnTrueColour) {
    // The entries follow the structure's fixed part, so the block is allocated with extra room at
    // its end. It is freed right after CreatePalette, so the palette cannot depend on it.
    LOGPALETTE* lp = (LOGPALETTE*)calloc(1, sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = PALETTEENTRY{255, 0, 0, 0};
    lp->palPalEntry[1] = PALETTEENTRY{0, 0, 255, 0};
    HPALETTE pal = CreatePalette(lp);
    free(lp);
    ASSERT_NE(pal, 0);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HPALETTE old = SelectPalette(screen, pal, FALSE);
    EXPECT_NE(old, 0);
    // A true-colour screen has no hardware palette to load, so no entries are mapped.
    EXPECT_EQ(RealizePalette(screen), 0u);
    // Blue at index 1 is 55 away in one channel, while red differs widely in two.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 200)), 1u);
    SelectPalette(screen, old, FALSE);
    DeleteDC(screen);
    DeleteObject(pal);
}

}  // namespace
