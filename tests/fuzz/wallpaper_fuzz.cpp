// Bitmap files from arbitrary bytes through the wallpaper's loader: the
// header checks, the colour table, the bits, the palette and the bitmap.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "display/wallpaper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = "/tmp/vj_wallpaper_fuzz_" + std::to_string(getpid()) + ".bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HBITMAP bitmap = 0;
    HPALETTE palette = 0;
    if (LoadWallpaper(path.c_str(), &bitmap, &palette)) DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
    return 0;
}
