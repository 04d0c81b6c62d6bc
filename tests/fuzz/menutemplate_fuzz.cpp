// Menu templates from resources: any bytes make a menu or none, never a crash.
#include <cstddef>
#include <cstdint>

#include "win.h"

namespace plat::wm {
HMENU LoadMenuIndirectSized(const void* menuTemplate, size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HMENU m = plat::wm::LoadMenuIndirectSized(data, size);
    if (m) {
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            char text[64];
            GetMenuString(m, UINT(i), text, sizeof text, MF_BYPOSITION);
            GetSubMenu(m, i);
        }
        DestroyMenu(m);
    }
    return 0;
}
