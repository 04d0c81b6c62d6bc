// Feeds the macro compiler arbitrary source: every input must compile or
// fail with one compile error, and the context must free cleanly.  Source
// without for and do has no backward jump, so it also runs, to its end.
#include <unistd.h>

#include <cctype>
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
    std::remove(path.c_str());  // libFuzzer ends the process without destructors
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) c = (char)std::tolower((unsigned char)c);
    if (ctx.Pc && text.find("for") == std::string::npos && text.find("do") == std::string::npos) {
        MacroExec(1, &ctx);
        for (int steps = 0; ctx.Pc != MACRO_PC_DONE && steps < 100000; steps++) ExecMacro1(&ctx.Pc, 1);
        MacroExec(2, &ctx);
    }
    MacroExec(4, &ctx);
    return 0;
}
