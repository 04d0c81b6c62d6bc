// The wallpaper: bitmap files loaded into a bitmap and palette, malformed
// ones refused, tiles painted from the client's corner, WM_WALLPAPER's
// two codes.
#include <gtest/gtest.h>

#include <string>

#include "display/wallpaper.h"
#include "plat/drawlog.h"
#include "plat/headless.h"
#include "platform/gdi/surface.h"
#include "textstore/winutil.h"

namespace {

// These tests load bitmap files into a bitmap and a palette and paint the wallpaper through a real
// MDI client window. The first two tests call the loading functions directly and free each handle
// they receive. The last test goes through the fixture, which builds a frame with a subclassed
// client and keeps the client's drawing surface. It sends WM_WALLPAPER, forces a repaint, and
// counts the blits recorded on that surface.
const std::string Data = std::string(VJ_TEST_DATA) + "/wallpaper/";

struct Loaded {
    int ok;
    int width, height, colours;
};

// Sizes and colours stay 0 unless a handle comes back, so an all-zero row in the table below also
// demands that a refused file leaves both handles null.
Loaded Load(const char* file)
{
    HBITMAP bitmap = 0;
    HPALETTE palette = 0;
    Loaded r{LoadWallpaper((Data + file).c_str(), &bitmap, &palette), 0, 0, 0};
    if (bitmap) {
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        r.width = bm.bmWidth;
        r.height = bm.bmHeight;
        DeleteObject(bitmap);
    }
    if (palette) {
        PALETTEENTRY entries[256];
        // GetPaletteEntries returns how many entries it copied, so a 4-bit file reports 16 here
        // although the array holds 256.
        r.colours = int(GetPaletteEntries(palette, 0, 256, entries));
        DeleteObject(palette);
    }
    return r;
}

TEST(Wallpaper, BitmapFilesAndTheirPalettes)
{
    plat::HeadlessUse();
    struct { const char* file; Loaded want; } cases[] = {
        {"tile-8bit-256.bmp", {1, 4, 3, 256}},
        {"bare-info-4bit.bmp", {1, 5, 2, 16}},
        {"rgb-24bit.bmp", {1, 3, 2, 256}},    // the colour cube
        {"short-bits-8bit.bmp", {1, 4, 3, 256}},
        {"core-header.bmp", {0, 0, 0, 0}},
        {"two-planes.bmp", {0, 0, 0, 0}},
        {"sixteen-bits.bmp", {0, 0, 0, 0}},
        {"rle8.bmp", {0, 0, 0, 0}},
        {"zero-width.bmp", {0, 0, 0, 0}},
        {"top-down.bmp", {0, 0, 0, 0}},
        {"huge-width.bmp", {0, 0, 0, 0}},
        {"too-many-colours.bmp", {0, 0, 0, 0}},
        {"image-size-too-small.bmp", {0, 0, 0, 0}},
        {"offset-past-end.bmp", {0, 0, 0, 0}},
        {"header-cut.bmp", {0, 0, 0, 0}},
        {"no-such-file.bmp", {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        Loaded got = Load(c.file);
        EXPECT_EQ(got.ok, c.want.ok) << c.file;
        EXPECT_EQ(got.width, c.want.width) << c.file;
        EXPECT_EQ(got.height, c.want.height) << c.file;
        EXPECT_EQ(got.colours, c.want.colours) << c.file;
    }
}

TEST(Wallpaper, PaletteColoursComeFromTheTable)
{
    HGLOBAL dib = LoadDibFile((Data + "tile-8bit-256.bmp").c_str());
    // Stops the test before a null handle reaches CreateDibPalette.
    ASSERT_NE(dib, HGLOBAL(0));
    HPALETTE palette = CreateDibPalette(dib);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, e), 256u);
    // A bitmap's colour table stores blue first, so unequal red and blue values reveal a swapped
    // order.
    EXPECT_EQ(e[10].peRed, 10);
    EXPECT_EQ(e[10].peGreen, 245);
    EXPECT_EQ(e[10].peBlue, 0);
    DeleteObject(palette);
    GlobalFree(dib);
}

class WallpaperClient : public ::testing::Test {
protected:
    HWND frame = 0, client = 0;
    plat::Surface* surface = nullptr;
    void SetUp() override
    {
        plat::HeadlessUse();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "WallpaperTestFrame";
        RegisterClass(&wc);
        frame = CreateWindow("WallpaperTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 240, 180, 0, 0, 0,
                             nullptr);
        CLIENTCREATESTRUCT ccs{};
        client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 120, frame,
                              0, 0, &ccs);
        ASSERT_NE(client, HWND(0));
        // The subclassing must come before any Send, since a plain MDICLIENT does not know
        // WM_WALLPAPER.
        ASSERT_EQ(SubclassMdiClient(0, client), 1);
        POINT origin{};
        RECT visible{};
        ASSERT_TRUE(plat::UserWindowDrawArea(client, true, &surface, &origin, &visible));
    }
    void TearDown() override
    {
        // Destroying the frame also destroys the client, its child window.
        DestroyWindow(frame);
    }
    LRESULT Send(WPARAM code, const char* path)
    {
        // SendMessage returns only after the message is handled, so the path need only live as
        // long as the call, even when it comes from a temporary string.
        return SendMessage(client, WM_WALLPAPER, code, LPARAM(path));
    }
};

TEST_F(WallpaperClient, TilesFromTheCornerAndRemovedByAnEmptyName)
{
    std::string path = Data + "tile-8bit-256.bmp";
    EXPECT_NE(Send(WALLPAPER_LOAD, path.c_str()), 0);
    // Finishes pending painting first, so the log started next holds just the full repaint.
    UpdateWindow(client);
    plat::DrawLog* log = plat::DrawLogStart(surface);
    InvalidateRect(client, nullptr, TRUE);
    UpdateWindow(client);
    int tiles = 0, misplaced = 0;
    for (const auto& r : log->records) {
        if (r.kind != plat::DrawRecord::Blit) continue;
        ++tiles;
        if (r.rect.left % 4 != 0 || r.rect.top % 3 != 0) ++misplaced;
    }
    // The client is 200 by 120 and a tile 4 by 3, giving 50 columns and 40 rows.
    EXPECT_EQ(tiles, 50 * 40);
    EXPECT_EQ(misplaced, 0);
    // A band repaints only the tiles that meet it.
    log = plat::DrawLogStart(surface);
    // The right and bottom edges are exclusive, so this band covers exactly the tiles at x = 0 and
    // x = 4.
    RECT band{0, 0, 8, 3};
    InvalidateRect(client, &band, TRUE);
    UpdateWindow(client);
    tiles = 0;
    for (const auto& r : log->records) tiles += r.kind == plat::DrawRecord::Blit;
    EXPECT_EQ(tiles, 2);
    std::string png = std::string(VJ_BIN_DIR) + "/display_wallpaper_client.png";
    EXPECT_TRUE(plat::HeadlessWritePng(client, png.c_str()));

    // Removal returns 0, as a refused file does below, so the repaint without blits is what proves
    // the wallpaper is gone.
    EXPECT_EQ(Send(WALLPAPER_LOAD, ""), 0);
    log = plat::DrawLogStart(surface);
    InvalidateRect(client, nullptr, TRUE);
    UpdateWindow(client);
    tiles = 0;
    for (const auto& r : log->records) tiles += r.kind == plat::DrawRecord::Blit;
    EXPECT_EQ(tiles, 0);
    EXPECT_EQ(Send(WALLPAPER_PALETTE, nullptr), 0);  // no palette to realize
    EXPECT_EQ(Send(WALLPAPER_LOAD, (Data + "rle8.bmp").c_str()), 0);
}

}  // namespace
