// The registry of backends: which one carries the layer now.
#include "backend/backend.h"
#include "kernel/kernelint.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

Backend* X11Backend() __attribute__((weak));

// The X11 backend's library (libvjx11.so beside the layer's own), loaded
// the first time the X display is asked for; a program that links it (the
// backend's tests) has it already.
static Backend* LoadX11() {
    if (X11Backend)
        return X11Backend();
    static Backend* const loaded = kern::FromLayerLibrary<Backend>("libvjx11.so", "VjX11Backend");
    return loaded;
}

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
    return LoadX11();
}

}  // namespace plat
