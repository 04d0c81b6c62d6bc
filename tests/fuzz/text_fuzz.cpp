// Text drawing and measuring with arbitrary bytes as Shift-JIS: broken
// pairs, lone lead bytes, control codes, '&' prefixes and tabs, in the
// fixed and the vertical face, with DrawText's flags taken from the input.
#include <cstdint>
#include <cstring>
#include <vector>
#include "win.h"
#include "platform/gdi/surface.h"

// fontconfig keeps 288 bytes of its first substitution unreachable for the
// life of the process (once, not per call); that is not ours to find.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static plat::Surface* surface = plat::SurfaceCreate(64, 64);
    static HDC dc = plat::GdiCreateWindowDC(0, surface, POINT{0, 0}, RECT{0, 0, 64, 64});
    UINT format = data[0] | (data[1] << 8);
    bool vertical = data[2] & 1;
    const char* text = (const char*)data + 3;
    int count = (int)(size - 3);
    LOGFONT lf{};
    lf.lfHeight = (int16_t)(8 + (data[2] >> 3));
    lf.lfEscapement = vertical ? 2700 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    strcpy(lf.lfFaceName, vertical ? "@ＭＳ ゴシック" : "ＭＳ ゴシック");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, (data[2] >> 1) & 0x1F);
    RECT r{2, 2, 60, 60};
    DrawText(dc, text, count, &r, format);
    std::vector<int> advances((size_t)count, (int)(data[1] % 17) - 4);
    RECT box{0, 0, 64, 64};
    ExtTextOut(dc, 30, 30, ETO_OPAQUE | ETO_CLIPPED, &box, text, (UINT)count, advances.data());
    TabbedTextOut(dc, 0, 0, text, count, 0, nullptr, 0);
    SIZE s{};
    GetTextExtentPoint(dc, text, count, &s);
    SelectObject(dc, old);
    DeleteObject(font);
    return 0;
}
