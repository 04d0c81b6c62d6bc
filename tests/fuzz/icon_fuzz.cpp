// Icon files from arbitrary bytes, as a user's .ico file could hold them:
// written to a file, counted and extracted with ExtractIcon, drawn, copied
// and destroyed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "win.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vj_icon_fuzz_" + std::to_string(getpid()) + ".ico";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HICON count = ExtractIcon(0, path.c_str(), 0xFFFFFFFFu);
    for (UINT i = 0; i < 2 && i <= UINT(count); i++) {
        HICON icon = ExtractIcon(0, path.c_str(), i);
        if (uintptr_t(icon) <= 1) continue;
        HDC mem = CreateCompatibleDC(0);
        HBITMAP target = CreateBitmap(40, 40, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(mem, target);
        DrawIcon(mem, 2, 2, icon);
        HICON copy = CopyIcon(0, icon);
        DrawIcon(mem, 0, 0, copy);
        DestroyIcon(copy);
        SelectObject(mem, old);
        DeleteObject(target);
        DeleteDC(mem);
        DestroyIcon(icon);
    }
    return 0;
}
