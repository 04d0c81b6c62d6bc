// Feeds the [Key] line parser arbitrary lines, then resolves, sorts and
// names the bindings it made: no line may crash it or leak past a table.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <stdlib.h>

#include "editing/keys.h"
#include "shell/services.h"
#include "shell/settingsio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        char tmpl[] = "/tmp/vj-key-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", d ? d : "/tmp");
        return true;
    }();
    (void)ready;
    if (!InitKeyTables()) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 64; lines++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ParseKeyLine(nullptr, line.c_str(), "VJWKEY.INI");
        start = end + 1;
    }
    ResolveKeyCommands();
    char keys[256];
    for (int row = 0; row < COMMAND_COUNT; row += 7) {
        CommandKeysForRow(row, keys, 95);
        CommandKeysForRow(row, keys, -1);
    }
    char help[96] = "";
    CommandHelpText(IDM_FileSave, help);
    FreeKeyTables();
    // Close the error log and remove it, so that it does not grow run by run.
    IniErrorLogPrintf(nullptr);
    IniErrorLogPrintf(nullptr);
    return 0;
}
