// Text through the fixed-pitch Japanese face: metrics, advances, the draw
// log of ExtTextOut, vertical writing, DrawText, enumeration, and a PNG of
// a window-like surface for people.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "win.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/surface.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include "plat/drawlog.h"

namespace {

// Makes a Shift-JIS fixed-pitch font; the caller deletes it after selecting it out. A positive
// height is that of the whole cell, a negative one that of the characters alone. Escapement is in
// tenths of a degree, anticlockwise, so 2700 runs downwards.
HFONT MakeFont(const char* face, int height, int escapement = 0) {
    LOGFONT lf{};
    lf.lfHeight = (int16_t)height;
    lf.lfEscapement = (int16_t)escapement;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.lfQuality = PROOF_QUALITY;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so the name stays
    // terminated even when it is cut.
    strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// A window-like DC on a surface of our own, recording.
struct Window {
    plat::Surface* surface;
    HDC dc;
    plat::DrawLog* log;
    // The log is started before the DC exists, so the first thing a test draws is record 0. The DC
    // has its origin at the surface's corner and may draw on all of it.
    Window(int w, int h) {
        surface = plat::SurfaceCreate(w, h);
        log = plat::DrawLogStart(surface);
        dc = plat::GdiCreateWindowDC(0, surface, POINT{0, 0}, RECT{0, 0, w, h});
    }
    // The DC draws into the surface, so it goes first.
    ~Window() {
        plat::GdiDestroyWindowDC(dc);
        plat::SurfaceDestroy(surface);
    }
    // Works on the surface directly, past any clip of the DC. The rectangle is not clipped to the
    // surface, so callers must keep it inside.
    int Dark(RECT r) const {   // pixels darker than mid-grey inside r
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
            {
                uint32_t p = surface->pixels[y * surface->width + x];
                // The mean of the three channels is compared, so the faint edge pixels of smoothed
                // glyphs do not count as ink.
                if (((p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 < 0x80) ++n;
            }
        return n;
    }
};

// The layout of fixed-pitch Japanese text rests on this: a double-byte character is exactly two
// single-byte cells wide, at any of these sizes and in all four faces.
TEST(Text, FixedFaceFullWidthIsTwoHalfWidths) {
    for (const char* face : {"ＭＳ ゴシック", "FixedSys", "ＭＳ 明朝", "Courier"}) {
        for (int height : {12, 15, 16, 20, 24}) {
            Window w(200, 40);
            HFONT font = MakeFont(face, height);
            HGDIOBJ old = SelectObject(w.dc, font);
            TEXTMETRIC tm{};
            ASSERT_TRUE(GetTextMetrics(w.dc, &tm));
            EXPECT_EQ(tm.tmHeight, height) << face;
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
            EXPECT_EQ(tm.tmMaxCharWidth, 2 * tm.tmAveCharWidth) << face << " " << height;
            EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "fixed pitch has the bit clear";
            SIZE half{}, full{}, mixed{};
            GetTextExtentPoint(w.dc, "A", 1, &half);
            // Lengths are in bytes, and one kanji is two bytes in Shift-JIS.
            GetTextExtentPoint(w.dc, "漢", 2, &full);
            GetTextExtentPoint(w.dc, "aｱ漢字x", 8, &mixed);
            EXPECT_EQ(half.cx, tm.tmAveCharWidth);
            EXPECT_EQ(full.cx, 2 * half.cx);
            EXPECT_EQ(mixed.cx, 8 * half.cx);
            EXPECT_EQ(half.cy, height);
            int widths[2] = {};
            // A double-byte character is passed as one number with its lead byte on top. First and
            // last are the same, so one width is written.
            GetCharWidth(w.dc, 0x8abf, 0x8abf, widths);   // 漢
            EXPECT_EQ(widths[0], full.cx);
            SelectObject(w.dc, old);
            DeleteObject(font);
        }
    }
}

TEST(Text, NegativeHeightIsTheCharacterHeight) {
    Window w(10, 10);
    HFONT font = MakeFont("ＭＳ ゴシック", -16);
    SelectObject(w.dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(w.dc, &tm);
    // The cell may be taller than 16, for internal leading comes on top of the characters when the
    // height is negative.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
    // A stock font takes the place of ours, so that ours is no longer selected when it is deleted.
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, ExtTextOutWithAdvancesIsLoggedAndDrawn) {
    Window w(200, 40);
    HFONT font = MakeFont("ＭＳ ゴシック", 16);
    SelectObject(w.dc, font);
    SetTextColor(w.dc, RGB(0, 0, 0));
    SetBkColor(w.dc, RGB(255, 255, 0));
    const char* text = "A漢B";
    // There is one advance for each byte, not for each character: the kanji takes the two tens
    // together, so the cells start at 4, 24 and 44 and the run ends at 64.
    int advances[4] = {20, 10, 10, 20};
    RECT box{0, 0, 100, 20};
    ASSERT_TRUE(ExtTextOut(w.dc, 4, 2, ETO_OPAQUE | ETO_CLIPPED, &box, text, 4, advances));
    const auto& records = w.log->records;
    // The opaque box is logged as a fill ahead of the text, which is also the order of drawing;
    // the other way round it would cover the glyphs.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, plat::DrawRecord::Fill);
    EXPECT_EQ(records[0].color, RGB(255, 255, 0));
    const plat::DrawRecord& t = records[1];
    EXPECT_EQ(t.kind, plat::DrawRecord::Text);
    EXPECT_EQ(t.text, text);
    EXPECT_EQ(t.face, "ＭＳ ゴシック");
    EXPECT_EQ(t.fontHeight, 16);
    EXPECT_EQ(t.from.x, 4);
    EXPECT_EQ(t.from.y, 2);
    EXPECT_EQ(t.advances, std::vector<int>(advances, advances + 4));
    EXPECT_EQ(t.rect.right - t.rect.left, 60);   // the sum of the advances
    // The kanji is drawn in its own 20-pixel cell at 24..44, the B at 44.
    EXPECT_GT(w.Dark(RECT{24, 2, 44, 18}), 10);
    EXPECT_GT(w.Dark(RECT{44, 2, 52, 18}), 5);
    EXPECT_EQ(w.Dark(RECT{64, 0, 100, 20}), 0);
    // The opaque box is yellow where no glyph is.
    EXPECT_EQ(w.surface->pixels[19 * 200 + 90], 0xFFFF00u);
    EXPECT_EQ(plat::DrawLogText(w.log), text);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, ClippedTextStaysInItsBox) {
    Window w(100, 30);
    HFONT font = MakeFont("ＭＳ ゴシック", 20);
    SelectObject(w.dc, font);
    SetBkMode(w.dc, TRANSPARENT);
    // The characters are 20 pixels wide, so the box cuts through the first one, and the other
    // three lie wholly outside.
    RECT box{0, 0, 15, 30};
    ExtTextOut(w.dc, 0, 0, ETO_CLIPPED, &box, "漢字漢字", 8, nullptr);
    EXPECT_GT(w.Dark(RECT{0, 0, 15, 30}), 0);
    EXPECT_EQ(w.Dark(RECT{15, 0, 100, 30}), 0);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, LowLinesStayVisibleAtEverySize) {
    // The hinter collapses the thin low line of the Japanese faces at some
    // sizes; it must still leave pixels inside its cell.
    for (const char* text : {"_", "\x81\x51"}) {   // low line, full-width low line
        for (int height : {12, 14, 16, 20, 24}) {
            Window w(60, 40);
            HFONT font = MakeFont("ＭＳ ゴシック", height);
            HGDIOBJ old = SelectObject(w.dc, font);
            SetBkColor(w.dc, RGB(255, 255, 255));
            SetTextColor(w.dc, RGB(0, 0, 0));
            int n = int(std::strlen(text));
            SIZE size{};
            GetTextExtentPoint(w.dc, text, n, &size);
            // The cell is as wide as the measured text and starts where it is drawn, so ink that
            // the clip cuts off is not counted.
            RECT cell{2, 2, 2 + size.cx, 2 + height};
            ExtTextOut(w.dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &cell, text, n, nullptr);
            // The line must be dark over at least half of its width: for an 8-pixel cell that is 4
            // pixels.
            EXPECT_GE(w.Dark(cell), size.cx / 2) << height << " " << n;
            SelectObject(w.dc, old);
            DeleteObject(font);
        }
    }
}

// The pieces of a character's picture (8-connected pixels of ink).
static int Pieces(const std::vector<bool>& ink, int w, int h) {
    // Counts by flood fill. An ink pixel not seen before starts a new piece, and everything joined
    // to it, corners included, is marked before the scan goes on.
    std::vector<bool> seen(ink.size(), false);
    int pieces = 0;
    for (int start = 0; start < w * h; ++start) {
        if (!ink[start] || seen[start]) continue;
        ++pieces;
        std::vector<int> todo{start};
        // Pixels are marked when they are put on the list, not when taken off, so none is listed
        // twice.
        seen[start] = true;
        while (!todo.empty()) {
            int at = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int x = at % w + dx, y = at / w + dy;
                    // x and y are checked before they form an index; without that, a step off the
                    // right edge would land at the start of the next row and join pieces that do
                    // not touch.
                    if (x < 0 || y < 0 || x >= w || y >= h || !ink[y * w + x] || seen[y * w + x]) continue;
                    seen[y * w + x] = true;
                    todo.push_back(y * w + x);
                }
        }
    }
    return pieces;
}

TEST(Text, ThinStrokesOfMinchoStayInMonochrome) {
    // The editor draws its rows into a monochrome bitmap: a Mincho hairline
    // spread over two half-covered pixels must not vanish there (the stems
    // of "[EOF]", the bars of B, the middle of the long-vowel mark).  No
    // character falls into more pieces than its grey rendering shows (the
    // face's hinting may join what the faint grey picture keeps apart, as
    // the hook of the long-vowel mark at 12 and 20 pixels).
    const char* const texts[] = {"[", "]", "K", "B", "E", "F", "\x81\x5B", "\x83\x8B"};   // ー ル
    for (int height : {12, 16, 20, 24}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::to_string(height) + " " + text);
            const int W = 48, H = 40;
            HFONT font = MakeFont("ＭＳ 明朝", height);
            Window grey(W, H);
            HDC mono = CreateCompatibleDC(grey.dc);
            HBITMAP bits = CreateBitmap(W, H, 1, 1, nullptr);
            HGDIOBJ oldBits = SelectObject(mono, bits);
            int n = int(std::strlen(text));
            // The same text is drawn with the same font, colours and position on both targets, so
            // that a difference comes from the rendering alone.
            for (HDC dc : {grey.dc, mono}) {
                HGDIOBJ old = SelectObject(dc, font);
                SetBkColor(dc, RGB(255, 255, 255));
                SetTextColor(dc, RGB(0, 0, 0));
                RECT all{0, 0, W, H};
                ExtTextOut(dc, 4, 4, ETO_OPAQUE, &all, text, n, nullptr);
                SelectObject(dc, old);
            }
            std::vector<bool> faint(W * H), ink(W * H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    uint32_t p = grey.surface->pixels[y * W + x];
                    // This limit is lighter than the one in Dark: pixels about a quarter covered
                    // count already, so a hairline spread over two columns still shows as one
                    // piece.
                    faint[y * W + x] = ((p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 < 0xC0;
                    ink[y * W + x] = GetPixel(mono, x, y) == RGB(0, 0, 0);
                }
            EXPECT_GT(Pieces(faint, W, H), 0);
            // Without this check an empty monochrome picture would pass the next one, as it has no
            // pieces at all.
            EXPECT_GT(Pieces(ink, W, H), 0);
            EXPECT_LE(Pieces(ink, W, H), Pieces(faint, W, H));
            SelectObject(mono, oldBits);
            DeleteObject(bits);
            DeleteDC(mono);
            DeleteObject(font);
        }
    }
}

// The code points of UTF-8 text.
static std::vector<char32_t> CodePoints(const std::string& utf8) {
    // The input must be well-formed UTF-8: the lead byte gives the length, and the bytes after it
    // are taken without a check.
    std::vector<char32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = (unsigned char)utf8[i];
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the data bits of the lead byte, 0x0F for three bytes. For 漢 (E6 BC A2)
        // that gives 6, then 0x1BC, then 0x6F22.
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) cp = cp << 6 | ((unsigned char)utf8[i + k] & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

TEST(Text, MonochromeTextIsTheFontsOwnMonochromeRendering) {
    // The editor draws its rows into a monochrome bitmap: there every glyph
    // of a line of mixed text is the picture the font's own hinting gives a
    // one-bit target (FreeType's monochrome rendering of the same file at
    // the same size, placed at the pen and the baseline), so that no stroke
    // goes (the bars of B and D, the long-vowel mark, the stems of [ and ]).
    const std::string utf8 = reinterpret_cast<const char*>(u8"シーク KB ABCD [EOF] 漢字かなｶﾅ 明朝体 0123 (x)=+?!");
    // The same text in the encoding GDI takes. The loop below walks both forms side by side, so
    // they must agree character by character.
    const std::string sjis = "シーク KB ABCD [EOF] 漢字かなｶﾅ 明朝体 0123 (x)=+?!";
    const std::vector<char32_t> cps = CodePoints(utf8);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const char* faceName : {"ＭＳ 明朝", "ＭＳ ゴシック"}) {
        for (int px = 10; px <= 24; ++px) {
            SCOPED_TRACE(std::string(faceName) + " " + std::to_string(px));
            LOGFONT lf{};
            lf.lfHeight = (int16_t)-px;
            lf.lfCharSet = SHIFTJIS_CHARSET;
            lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
            // Shows which file, which face in it and which em size the name and height come down
            // to, so FreeType can be set up with the same values.
            gdi::FontFace* realised = gdi::FaceFor(lf, -px, 0);
            ASSERT_TRUE(realised);
            FT_Face ft = nullptr;
            ASSERT_EQ(FT_New_Face(library, realised->path.c_str(), realised->index, &ft), 0);
            // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is one pixel.
            // Rounding keeps fractional em sizes to the nearest 64th.
            FT_Set_Char_Size(ft, FT_F26Dot6(std::lround(realised->emX * 64)), FT_F26Dot6(std::lround(realised->emY * 64)),
                             72, 72);
            HFONT font = CreateFontIndirect(&lf);
            // The text is 51 bytes, about 26 times px wide at half a px to a byte, so it fits with
            // room to spare.
            const int W = 40 * px, H = 2 * px + 8, x0 = 4, y0 = 4;
            Window screen(W, H);
            HDC mono = CreateCompatibleDC(screen.dc);
            HBITMAP bits = CreateBitmap(W, H, 1, 1, nullptr);
            HGDIOBJ oldBits = SelectObject(mono, bits);
            HGDIOBJ oldFont = SelectObject(mono, font);
            SetBkColor(mono, RGB(255, 255, 255));
            SetTextColor(mono, RGB(0, 0, 0));
            RECT all{0, 0, W, H};
            ExtTextOut(mono, x0, y0, ETO_OPAQUE, &all, sjis.c_str(), int(sjis.size()), nullptr);
            TEXTMETRIC tm{};
            GetTextMetrics(mono, &tm);
            // FreeType's own picture of the line: each glyph at its pen.
            std::vector<bool> wanted(size_t(W) * H, false);
            size_t byte = 0;
            for (char32_t cp : cps) {
                SIZE pen{};
                // The pen of a glyph is the width of all the bytes before it; for the first one
                // the length is 0.
                GetTextExtentPoint(mono, sjis.c_str(), int(byte), &pen);
                // Steps one character on in the Shift-JIS text, keeping pace with the code point:
                // two bytes after a lead byte, otherwise one.
                byte += IsDBCSLeadByte(BYTE(sjis[byte])) ? 2 : 1;
                ASSERT_EQ(FT_Load_Glyph(ft, FT_Get_Char_Index(ft, cp), FT_LOAD_TARGET_MONO), 0);
                ASSERT_EQ(FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO), 0);
                const FT_Bitmap& b = ft->glyph->bitmap;
                for (unsigned y = 0; y < b.rows; ++y)
                    for (unsigned x = 0; x < b.width; ++x) {
                        // FreeType packs eight pixels to a byte, leftmost in the highest bit, with
                        // pitch bytes to a row. For x = 10 that is byte 1, mask 0x20.
                        if (!(b.buffer[y * b.pitch + x / 8] & (0x80 >> (x & 7)))) continue;
                        int sx = x0 + pen.cx + ft->glyph->bitmap_left + int(x);
                        // bitmap_top counts upwards from the baseline, and the baseline is
                        // tmAscent below the top of the cell, hence the subtraction.
                        int sy = y0 + tm.tmAscent - ft->glyph->bitmap_top + int(y);
                        if (sx >= 0 && sy >= 0 && sx < W && sy < H) wanted[size_t(sy) * W + sx] = true;
                    }
            }
            int wrong = 0, inked = 0;
            std::string firstWrong;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    bool drawn = GetPixel(mono, x, y) == RGB(0, 0, 0);
                    inked += drawn;
                    // The count goes up just where the pictures differ, because && stops before it
                    // otherwise; the first difference is noted for the message.
                    if (drawn != wanted[size_t(y) * W + x] && wrong++ == 0)
                        firstWrong = std::to_string(x) + "," + std::to_string(y);
                }
            // Two blank pictures would agree as well, so a fair amount of ink is asked for.
            EXPECT_GT(inked, 20 * px);
            EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
            SelectObject(mono, oldFont);
            SelectObject(mono, oldBits);
            DeleteObject(bits);
            DeleteDC(mono);
            DeleteObject(font);
            // Faces are closed one by one as the loop goes; the library they came from is closed
            // after the last.
            FT_Done_Face(ft);
        }
    }
    FT_Done_FreeType(library);
}

TEST(Text, AlignmentAndCurrentPosition) {
    Window w(200, 60);
    HFONT font = MakeFont("ＭＳ ゴシック", 16);
    SelectObject(w.dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(w.dc, &tm);
    // With TA_UPDATECP the coordinates given to TextOut are ignored: text starts at the current
    // position and moves it on by its width.
    SetTextAlign(w.dc, TA_UPDATECP);
    MoveTo(w.dc, 10, 5);
    TextOut(w.dc, 0, 0, "ab", 2);
    TextOut(w.dc, 0, 0, "漢", 2);
    POINT p{};
    GetCurrentPositionEx(w.dc, &p);
    // Two single-byte characters and one kanji make four half-width cells; the height of the
    // position does not change.
    EXPECT_EQ(p.x, 10 + 4 * tm.tmAveCharWidth);
    EXPECT_EQ(p.y, 5);
    ASSERT_EQ(w.log->records.size(), 2u);
    EXPECT_EQ(w.log->records[1].from.x, 10 + 2 * tm.tmAveCharWidth);

    // This replaces all the alignment flags, so TA_UPDATECP is off again and the coordinates
    // count. (100, 40) is now the right end of the baseline.
    SetTextAlign(w.dc, TA_BASELINE | TA_RIGHT);
    TextOut(w.dc, 100, 40, "ab", 2);
    // A reference into the log, so it is read before the next TextOut adds a record and may move
    // the others.
    const RECT& cell = w.log->records.back().rect;
    EXPECT_EQ(cell.right, 100);
    EXPECT_EQ(cell.top, 40 - tm.tmAscent);
    SetTextAlign(w.dc, TA_BOTTOM);
    TextOut(w.dc, 0, 50, "a", 1);
    // With bottom alignment the given y is the lower edge of the cell.
    EXPECT_EQ(w.log->records.back().rect.bottom, 50);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, VerticalFaceDrawsDownwards) {
    Window w(60, 120);
    // The @ face turns the double-byte glyphs and the escapement turns the line; both together
    // give upright characters, one below the other.
    HFONT font = MakeFont("@ＭＳ ゴシック", 16, 2700);
    SelectObject(w.dc, font);
    SetBkMode(w.dc, TRANSPARENT);
    char face[LF_FACESIZE] = {};
    GetTextFace(w.dc, sizeof face, face);
    EXPECT_STREQ(face, "@ＭＳ ゴシック");
    TextOut(w.dc, 40, 10, "漢字漢字", 8);
    // The run goes down from (40, 10), its cell to the left of x = 40.
    const RECT& cell = w.log->records.back().rect;
    EXPECT_EQ(cell.left, 40 - 16);
    EXPECT_EQ(cell.right, 40);
    EXPECT_EQ(cell.top, 10);
    EXPECT_EQ(cell.bottom, 10 + 64);
    // Characters are 16 pixels apart, so the fourth is at 10 + 3 * 16 = 58 to 74.
    EXPECT_GT(w.Dark(RECT{24, 58, 40, 74}), 10);   // the fourth character
    EXPECT_EQ(w.Dark(RECT{40, 0, 60, 120}), 0);
    // The run ends at y = 74, and two rows are left as a margin.
    EXPECT_EQ(w.Dark(RECT{0, 76, 60, 120}), 0);
    SIZE size{};
    GetTextExtentPoint(w.dc, "漢字", 4, &size);   // measured along the line
    EXPECT_EQ(size.cx, 32);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, PngOfVerticalWriting) {
    Window w(100, 460);
    RECT all{0, 0, 100, 460};
    FillRect(w.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HFONT font = MakeFont("@ＭＳ ゴシック", 40, 2700);
    SelectObject(w.dc, font);
    TextOut(w.dc, 96, 4, "「縦書」、ちょ。", 16);
    // The second column stands to the left of the first. x is the right edge of a column 40 pixels
    // wide, so they cover 56 to 96 and 8 to 48.
    TextOut(w.dc, 48, 4, "ラー（ab）1", 11);
    // What is checked is that the picture gets written; the look of the writing is left to whoever
    // opens it.
    EXPECT_TRUE(plat::WritePng(w.surface, (testing::TempDir() + "gdi-vertical.png").c_str()));
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, VerticalLinesUseTheVerticalForms) {
    // An opening bracket in a vertical line is the face's vertical form
    // (﹁), which sits in the lower half of its cell, next to the text it
    // opens; turned or upright, the horizontal one would not.
    Window w(40, 40);
    HFONT font = MakeFont("@ＭＳ ゴシック", 32, 2700);
    SelectObject(w.dc, font);
    SetBkMode(w.dc, TRANSPARENT);
    TextOut(w.dc, 36, 4, "「", 2);
    // The cell covers 4 to 36 in both directions and is split halfway, at y = 20.
    int top = w.Dark(RECT{4, 4, 36, 20}), bottom = w.Dark(RECT{4, 20, 36, 36});
    EXPECT_GT(bottom, 0);
    EXPECT_EQ(top, 0);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, DrawTextLinesAndCalcRect) {
    Window w(200, 100);
    SelectObject(w.dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(w.dc, &tm);
    RECT r{0, 0, 200, 0};
    // DT_CALCRECT measures and draws nothing: it returns the height of both lines and sets the
    // right edge to the widest, 一行目 with six cells. The & is a prefix, so the second line has
    // three.
    int h = DrawText(w.dc, "一行目\r\n&Two", -1, &r, DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(r.right, 6 * tm.tmAveCharWidth);
    RECT box{0, 0, 200, 40};
    DrawText(w.dc, "&File", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ASSERT_FALSE(w.log->records.empty());
    bool found = false;
    // Records of other kinds may stand beside the text, so just the text ones are checked; the
    // flag makes sure that there was one.
    for (const auto& rec : w.log->records)
        if (rec.kind == plat::DrawRecord::Text) {
            EXPECT_EQ(rec.text, "File");
            // Four cells are centred, not five, because the & is not drawn.
            EXPECT_EQ(rec.from.x, (200 - 4 * tm.tmAveCharWidth) / 2);
            EXPECT_EQ(rec.from.y, (40 - tm.tmHeight) / 2);
            found = true;
        }
    EXPECT_TRUE(found);
    // Tabs of four characters (DT_TABSTOP puts the width in the high byte).
    RECT tabbed{0, 50, 400, 90};
    // The earlier records go, so that the last one is sure to come from the call below.
    w.log->records.clear();
    DrawText(w.dc, "a\tb", -1, &tabbed, DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    ASSERT_FALSE(w.log->records.empty());
    EXPECT_EQ(w.log->records.back().text, "b");
    // The a takes one cell and the tab goes on to the next stop, at column 4.
    EXPECT_EQ(w.log->records.back().from.x, 4 * tm.tmAveCharWidth);
    RECT narrow{0, 0, 3 * tm.tmAveCharWidth, 0};
    // Five cells do not fit into three, so the text breaks at the space into ab and cd.
    EXPECT_EQ(DrawText(w.dc, "ab cd", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
}

TEST(Text, EnumerationShowsTheWindowsFaces) {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // The callbacks capture nothing and get at this through the data argument. The values of -1
    // would show that the second enumeration found no font.
    struct Seen {
        std::vector<std::string> faces;
        int types = 0;
        int charSet = -1;
        int pitch = -1;
    } seen;
    // With no family named, the callback gets the families. It must return nonzero to go on; 0
    // would end the listing after the first.
    EnumFontFamilies(screen, nullptr, [](const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM data) {
        ((Seen*)data)->faces.push_back(lf->lfFaceName);
        return 1;
    }, (LPARAM)&seen);
    auto has = [&](const char* f) { return std::find(seen.faces.begin(), seen.faces.end(), f) != seen.faces.end(); };
    EXPECT_TRUE(has("ＭＳ ゴシック"));
    EXPECT_TRUE(has("@ＭＳ ゴシック"));
    EXPECT_TRUE(has("FixedSys"));
    EXPECT_TRUE(has("IPAGothic"));
    EnumFontFamilies(screen, "ＭＳ ゴシック", [](const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
        Seen* s = (Seen*)data;
        // The type bits are gathered over all calls, while character set and pitch keep the values
        // of the last one.
        s->types |= type;
        s->charSet = lf->lfCharSet;
        s->pitch = tm->tmPitchAndFamily;
        return 1;
    }, (LPARAM)&seen);
    EXPECT_TRUE(seen.types & TRUETYPE_FONTTYPE);
    EXPECT_EQ(seen.charSet, SHIFTJIS_CHARSET);
    // Bit 0 is the pitch flag, which is clear for a fixed-pitch font.
    EXPECT_EQ(seen.pitch & 1, 0);
    int calls = 0;
    // A name that no family has must not be replaced by a similar one here, as it would be when a
    // font is created: the callback does not run at all.
    EnumFontFamilies(screen, "No Such Face", [](const LOGFONT*, const TEXTMETRIC*, int, LPARAM data) {
        ++*(int*)data;
        return 1;
    }, (LPARAM)&calls);
    EXPECT_EQ(calls, 0);
    DeleteDC(screen);
}

TEST(Text, BoldUnderlineAndItalicChangeThePixels) {
    // Uses a new window for each measurement, so no ink is left from the one before. Underline
    // comes before italic in its parameters, but CreateFont takes italic first.
    auto darkOf = [](int weight, BYTE underline, BYTE italic, RECT area) {
        Window w(100, 30);
        RECT all{0, 0, 100, 30};
        FillRect(w.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        HFONT font = CreateFont(20, 0, 0, 0, weight, italic, underline, 0, SHIFTJIS_CHARSET, 0, 0, 0,
                                FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
        SelectObject(w.dc, font);
        TextOut(w.dc, 0, 0, "ll", 2);
        SIZE size{};
        GetTextExtentPoint(w.dc, "ll", 2, &size);
        EXPECT_EQ(size.cx, 20);   // styles keep the cells
        int dark = w.Dark(area);
        SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        return dark;
    };
    // The letters end above row 17, so the second area stays empty unless there is an underline.
    RECT glyphs{0, 0, 20, 16}, below{0, 17, 20, 20};
    EXPECT_GT(darkOf(FW_BOLD, 0, 0, glyphs), darkOf(FW_NORMAL, 0, 0, glyphs));
    EXPECT_EQ(darkOf(FW_NORMAL, 0, 0, below), 0);
    // The text is 20 pixels wide, and the underline has to darken at least 15 pixels beneath it.
    EXPECT_GE(darkOf(FW_NORMAL, 1, 0, below), 15);
    RECT upperRight{6, 0, 10, 6};   // italics lean to the right at the top
    EXPECT_GT(darkOf(FW_NORMAL, 0, 1, upperRight), darkOf(FW_NORMAL, 0, 0, upperRight));
}

// The same face name is asked for with two character sets. With the Latin one the named face is
// used; with Shift-JIS it has to give way, as it has no Japanese characters.
TEST(Text, ShiftJisFontsOfFacesWithoutJapaneseBecomeJapanese) {
    Window w(10, 10);
    LOGFONT lf{};
    lf.lfHeight = 16;
    strcpy(lf.lfFaceName, "DejaVu Sans Mono");
    lf.lfCharSet = ANSI_CHARSET;
    HFONT latin = CreateFontIndirect(&lf);
    lf.lfCharSet = SHIFTJIS_CHARSET;
    HFONT japanese = CreateFontIndirect(&lf);
    char face[LF_FACESIZE] = {};
    SelectObject(w.dc, latin);
    GetTextFace(w.dc, sizeof face, face);
    // GetTextFace names the face actually in use. Another name means that this machine lacks the
    // font, and the rest would prove nothing.
    if (strcmp(face, "DejaVu Sans Mono") != 0) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    SelectObject(w.dc, japanese);
    GetTextFace(w.dc, sizeof face, face);
    EXPECT_STREQ(face, "IPAGothic");
    SIZE full{};
    GetTextExtentPoint(w.dc, "漢", 2, &full);
    TEXTMETRIC tm{};
    GetTextMetrics(w.dc, &tm);
    EXPECT_EQ(full.cx, 2 * tm.tmAveCharWidth);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(latin);
    DeleteObject(japanese);
}

// Font creation must not fail for an unknown name: a substitute is chosen, and it keeps the height
// asked for.
TEST(Text, UnknownFaceStillGivesAFont) {
    Window w(10, 10);
    HFONT font = MakeFont("Nonexistent Face", 16);
    SelectObject(w.dc, font);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(w.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, PngOfJapaneseText) {
    Window w(320, 60);
    RECT all{0, 0, 320, 60};
    FillRect(w.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HFONT font = MakeFont("ＭＳ ゴシック", 16);
    SelectObject(w.dc, font);
    TextOut(w.dc, 8, 8, "日本語のテキスト abc 123", 24);
    TextOut(w.dc, 8, 30, "ｶﾀｶﾅ と 漢字が並ぶ", 18);
    std::string path = testing::TempDir() + "gdi-japanese.png";
    ASSERT_TRUE(plat::WritePng(w.surface, path.c_str()));
    plat::Surface* back = plat::ReadPng(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 320);
    // Compares all four bytes of each pixel, so the unused one has to survive the PNG as well.
    EXPECT_EQ(0, memcmp(back->pixels, w.surface->pixels, 320 * 60 * 4));
    // The surface read back belongs to the test, which has to destroy it.
    plat::SurfaceDestroy(back);
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

}  // namespace

// The extra is shared among the stated number of spaces, but handed out just to those the text
// really has.
TEST(Text, JustificationSpreadsOverTheSpaces) {
    Window w(200, 30);
    HFONT font = MakeFont("FixedSys", 16);
    HGDIOBJ old = SelectObject(w.dc, font);
    SIZE one{};
    GetTextExtentPoint(w.dc, "a", 1, &one);
    const int half = one.cx;
    struct Case {
        int extra, count;
        const char* text;
        int width;   // in pixels beyond the plain extent
    };
    // 7 over 2 spaces is 4 and then 3. With a single space just the 4 is used, without spaces
    // nothing, and a negative extra draws the text together by 1 at each space.
    const Case cases[] = {
        {7, 2, "a b c", 7}, {7, 2, "abc", 0}, {7, 2, "a b", 4},   // the first space takes the remainder
        {-2, 2, "a b c", -2}, {5, 0, "a b c", 0},
    };
    for (const Case& k : cases) {
        SetTextJustification(w.dc, k.extra, k.count);
        SIZE s{};
        int n = (int)strlen(k.text);
        ASSERT_TRUE(GetTextExtentPoint(w.dc, k.text, n, &s));
        EXPECT_EQ(s.cx, n * half + k.width) << k.text << " " << k.extra << "/" << k.count;
    }
    // TextOut moves the character after the space by the extra.
    SetTextJustification(w.dc, 10, 1);
    SetBkMode(w.dc, TRANSPARENT);
    TextOut(w.dc, 0, 0, "a b", 3);
    // The b would start at two cells but is moved on by 10, so the gap must be free of ink.
    EXPECT_EQ(w.Dark(RECT{2 * half, 0, 2 * half + 10, 16}), 0);
    EXPECT_GT(w.Dark(RECT{2 * half + 10, 0, 3 * half + 10, 16}), 0);
    // Reset with a count of zero; GetCharWidth never includes it.
    int width = 0;
    SetTextJustification(w.dc, 10, 1);
    GetCharWidth(w.dc, ' ', ' ', &width);
    EXPECT_EQ(width, half);
    // Takes the extra away again, so the text measures its plain three cells.
    SetTextJustification(w.dc, 0, 0);
    SIZE s{};
    GetTextExtentPoint(w.dc, "a b", 3, &s);
    EXPECT_EQ(s.cx, 3 * half);
    SelectObject(w.dc, old);
    DeleteObject(font);
}

TEST(Text, VerticalFaceAcrossTheLineLaysDoubleByteCharactersOnTheirSide) {
    // Without escapement a '@' face draws 漢 a quarter turn anticlockwise in
    // its own cell, and A as the plain face does.
    auto draw = [](const char* face, const char* text, int n) {
        Window w(16, 16);
        HFONT font = MakeFont(face, 16);
        HGDIOBJ old = SelectObject(w.dc, font);
        SetBkMode(w.dc, TRANSPARENT);
        TextOut(w.dc, 0, 0, text, n);
        // The pixels are copied out, because the surface is destroyed with the window when the
        // lambda returns.
        std::vector<uint32_t> pixels(w.surface->pixels, w.surface->pixels + 16 * 16);
        SelectObject(w.dc, old);
        DeleteObject(font);
        return pixels;
    };
    std::vector<uint32_t> plain = draw("ＭＳ ゴシック", "漢", 2), turned = draw("@ＭＳ ゴシック", "漢", 2);
    int differ = 0, ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // A quarter turn anticlockwise takes column 15 - y, row x of the plain picture to
            // column x, row y: the top left pixel comes from the top right corner.
            differ += turned[y * 16 + x] != plain[x * 16 + (15 - y)];
            ink += turned[y * 16 + x] != 0xFFFFFF;
        }
    // Two blank cells would match in any position, so some ink is needed for the comparison to
    // mean anything.
    EXPECT_GT(ink, 10);
    EXPECT_EQ(differ, 0);
    EXPECT_NE(turned, plain);
    EXPECT_EQ(draw("@ＭＳ ゴシック", "A", 1), draw("ＭＳ ゴシック", "A", 1));
}
