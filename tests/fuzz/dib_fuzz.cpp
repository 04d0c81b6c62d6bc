// Device-independent bitmaps from arbitrary bytes, as a wallpaper file could
// hold them: a 40-byte header, a colour table and bits in one block of the
// size the bytes give, made into a bitmap and drawn stretched.
#include <cstdint>
#include <cstring>
#include <vector>
#include "win.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(BITMAPINFOHEADER)) return 0;
    // The block is as large as the header says the bits are (the loader
    // sizes it so), and never larger than the input allows.
    BITMAPINFOHEADER h;
    memcpy(&h, data, sizeof h);
    size_t table = 256 * sizeof(RGBQUAD);
    if (h.biSizeImage == 0 || h.biSizeImage > (1u << 20)) return 0;
    // Large pictures are fine but slow: the search stays with small ones.
    if ((int64_t)h.biWidth * h.biHeight > (1 << 20) || (int64_t)h.biWidth * h.biHeight < -(1 << 20)) return 0;
    std::vector<uint32_t> block((sizeof h + table + h.biSizeImage + 3) / 4, 0);
    memcpy(block.data(), data, std::min(size, block.size() * 4));
    const BITMAPINFO* info = (const BITMAPINFO*)block.data();
    const uint8_t* bits = (const uint8_t*)block.data() + sizeof h + table;
    HBITMAP bm = CreateDIBitmap(0, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (bm) {
        HDC mem = CreateCompatibleDC(0);
        HBITMAP target = CreateBitmap(16, 16, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(mem, target);
        StretchDIBits(mem, 0, 0, 16, 16, 0, 0, 8, 8, bits, info, DIB_RGB_COLORS, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(target);
        DeleteDC(mem);
        DeleteObject(bm);
    }
    return 0;
}
