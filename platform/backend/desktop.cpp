// Other programs' windows through the active backend.
#include "backend/backend.h"
#include "plat/desktop.h"

namespace plat {

// Passes requests about other programs' windows to the current backend; where the backend leaves
// an entry null, the answer is an empty list or false.
std::vector<ForeignWindow> ForeignWindows() {
    Backend* b = CurrentBackend();
    std::vector<ForeignWindow> out;
    if (b && b->foreignWindows) b->foreignWindows(&out);
    return out;
}

bool ActivateForeignWindow(uint32_t id) {
    Backend* b = CurrentBackend();
    // Id 0 is refused here without asking the backend.
    return b && b->activateForeign && id && b->activateForeign(id);
}

bool SendForeignKey(unsigned virtualKey, bool down) {
    Backend* b = CurrentBackend();
    return b && b->sendForeignKey && b->sendForeignKey(virtualKey, down);
}

}  // namespace plat
