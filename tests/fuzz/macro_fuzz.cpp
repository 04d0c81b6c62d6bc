// Feeds the macro compiler arbitrary source: every input must compile or
// fail with one compile error, and the context must free cleanly.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "macroengine/engine.h"
#include "macroengine/macroapi.h"

static intptr_t Callback(int16_t, int16_t, intptr_t, intptr_t) { return 0; }
static void QuietBox(const char*, const char*) {}

static const MacroPropertyEntry kTable[] = {
    {"Line", 0, PROP_GET_INT | PROP_SET_INT},
    {"Text$", 0, PROP_GET_STR | PROP_SET_STR},
    {"@Version", 0, PROP_GET_INT},
    {"Insert", 0, PROP_METHOD},
    {nullptr, 0, 0},
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path;
    if (path.empty()) {
        path = "/tmp/vjmac-fuzz-" + std::to_string(::getpid()) + ".mac";
        InitMacro(1, Callback, kTable);
        MacroCompile(1);
        SetMacroBoxHook(QuietBox);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    MacroCompile(2);
    MacroContext ctx{};
    toicmain(path.c_str(), "main", &ctx);
    uint16_t entry = 0;
    MacroGetExecPtr("main", &entry);
    MacroExec(4, &ctx);
    return 0;
}
