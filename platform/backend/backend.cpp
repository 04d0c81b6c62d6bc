// The registry of backends: which one carries the layer now.
#include "backend/backend.h"

#include <cstdlib>
#include <cstring>

namespace plat {

Backend* X11Backend() __attribute__((weak));

static Backend* current = nullptr;

Backend* CurrentBackend() {
    if (!current)
        current = HeadlessBackend();
    return current;
}

void SelectBackend(Backend* backend) { current = backend ? backend : HeadlessBackend(); }

Backend* BackendFromEnvironment() {
    const char* name = std::getenv("VJ_BACKEND");
    if (name && std::strcmp(name, "headless") == 0)
        return HeadlessBackend();
    if (name && *name && std::strcmp(name, "x11") != 0)
        return nullptr;
    return X11Backend ? X11Backend() : nullptr;
}

}  // namespace plat
