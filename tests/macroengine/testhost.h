// A small host for the macro engine: a member table in the layout of the
// editor's (a few properties and methods, filler rows up to 317 and two
// command rows from 318), a callback that records every call and answers
// from a little state, a capture of the error boxes, and helpers that
// compile and run a macro file or a piece of source.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "macroengine/engine.h"
#include "macroengine/macroapi.h"
#include "plat/headless.h"

namespace testhost {

enum Row : uint16_t {
    ROW_LINE = 0,      // Line: read and write an integer
    ROW_TEXT = 1,      // Text$: read and write a string
    ROW_VERSION = 2,   // @Version: read an integer (editor-wide)
    ROW_INSERT = 3,    // Insert: method taking one string
    ROW_VAR = 4,       // Var(n): integer with an integer index
    ROW_ENV = 5,       // Env$(s): string with a string index
    ROW_LOCKED = 6,    // Locked: writing it is refused by the editor (error 26)
    ROW_METHODS = 7,   // Add: method taking two integers, printing their sum
    ROW_COMMAND = 318, // FileSave, the first command row
};

struct State {
    std::vector<std::string> calls;
    std::string output;
    int32_t line = 7;
    std::string text = "abc";
    int32_t vars[5] = {10, 11, 12, 13, 14};
    PropertyString answer{};
    std::string answerText;
};

inline State& Host() {
    static State state;
    return state;
}

inline std::vector<MacroPropertyEntry>& Table() {
    static std::vector<MacroPropertyEntry> table;
    static std::vector<std::string> names;
    if (table.empty()) {
        names.resize(320);
        const char* fixed[] = {"Line", "Text$", "@Version", "Insert", "Var", "Env$", "Locked", "Add"};
        for (int i = 0; i < 320; i++) names[i] = i < 8 ? fixed[i] : "Prop" + std::to_string(i);
        names[318] = "FileSave";
        names[319] = "BlockCopy";
        const uint16_t flags[] = {PROP_GET_INT | PROP_SET_INT, PROP_GET_STR | PROP_SET_STR, PROP_GET_INT,
                                  PROP_METHOD, PROP_GET_INT | PROP_SET_INT | PROP_INT_INDEX,
                                  PROP_GET_STR | PROP_STR_INDEX, PROP_GET_INT | PROP_SET_INT, PROP_METHOD};
        for (int i = 0; i < 320; i++) {
            uint16_t f = i < 8 ? flags[i] : (uint16_t)(i >= 318 ? PROP_METHOD : PROP_GET_INT);
            table.push_back(MacroPropertyEntry{names[i].c_str(), i >= 318 ? (uintptr_t)(1000 + i) : 0, f});
        }
        table.push_back(MacroPropertyEntry{nullptr, 0, 0});
    }
    return table;
}

inline intptr_t Callback(int16_t id, int16_t op, intptr_t value, intptr_t argument) {
    State& h = Host();
    uint16_t row = (uint16_t)id & 0x7FFF;
    char note[128];
    std::snprintf(note, sizeof note, "%s%d op%d", id < 0 ? "" : (uint16_t)id & 0x8000 ? "@" : "", id < 0 ? id : row, op);
    h.calls.push_back(note);
    if (id == -2) {
        h.output += (const char*)value;
        h.output += "\n";
        return 0;
    }
    if (id == -1) return 0;  // a popup menu is about to show
    switch (row) {
    case ROW_LINE:
        if (op == 1) h.line = (int32_t)value;
        return h.line;
    case ROW_TEXT:
        if (op == 1) {
            h.text = (const char*)value;
            return 0;
        }
        h.answerText = h.text;
        h.answer = PropertyString{(uint16_t)h.answerText.size(), h.answerText.c_str()};
        return (intptr_t)&h.answer;
    case ROW_VERSION: return 500;
    case ROW_VAR: {
        int i = (int)argument < 5 ? (int)argument : 4;
        if (op == 1) h.vars[i] = (int32_t)value;
        return h.vars[i];
    }
    case ROW_ENV: {
        MacroString* key = (MacroString*)argument;
        h.answerText = std::string("env:") + key->Text;
        MacroFunction(1, key, nullptr);
        h.answer = PropertyString{(uint16_t)h.answerText.size(), h.answerText.c_str()};
        return (intptr_t)&h.answer;
    }
    case ROW_LOCKED:
        if (op == 1) MacroFunction(4, (void*)(uintptr_t)26, nullptr);
        return 0;
    case ROW_INSERT:
    case ROW_METHODS: {
        uint8_t** cursor = (uint8_t**)argument;
        int16_t type;
        intptr_t a = MacroCalc(cursor, &type);
        if (!*cursor) return 0;
        if (row == ROW_INSERT) {
            if (type == 2) {
                h.output += std::string("insert:") + ((MacroString*)a)->Text + "\n";
                MacroFunction(1, (void*)a, nullptr);
            }
            return 0;
        }
        if (**cursor != ',') {
            MacroFunction(4, (void*)(uintptr_t)14, nullptr);
            return 0;
        }
        (*cursor)++;
        intptr_t b = MacroCalc(cursor, &type);
        if (!*cursor) return 0;
        h.output += "add:" + std::to_string((int32_t)a + (int32_t)b) + "\n";
        return 0;
    }
    }
    if (row >= ROW_COMMAND) h.output += std::string("command:") + Table()[row].Name + "\n";
    return 0;
}

// Error boxes join the output as "[caption] text", with the directory of
// the macro file taken out so that expected texts name only the file.
inline std::string& BoxDirectory() {
    static std::string dir;
    return dir;
}

inline void BoxHook(const char* caption, const char* text) {
    std::string t = text;
    const std::string& dir = BoxDirectory();
    if (!dir.empty()) {
        for (size_t at; (at = t.find(dir)) != std::string::npos;) t.erase(at, dir.size());
    }
    Host().output += std::string("[") + caption + "] " + t + "\n";
}

inline void Start() {
    static bool ready = false;
    Host() = State{};
    if (!ready) {
        // The headless backend from the first run on, whichever test runs first.
        plat::HeadlessUse();
        InitMacro(1, Callback, Table().data());
        MacroCompile(1);
        ready = true;
    }
    SetMacroBoxHook(BoxHook);
}

// Compiles a file and runs it from the procedure "main" on the host as it
// stands (after Start); returns the output.  noPoll 1 runs it as the editor
// runs its event macros, without the abort poll.
inline std::string RunStarted(const std::string& path, const char* proc = "main", int16_t noPoll = 0) {
    BoxDirectory() = std::filesystem::path(path).parent_path().string() + "/";
    MacroCompile(2);
    MacroContext ctx{};
    if (toicmain(path.c_str(), proc, &ctx) && ctx.Pc) {
        MacroExec(1, &ctx);
        for (long steps = 0; ctx.Pc != MACRO_PC_DONE && steps < 2000000; steps++) ExecMacro1(&ctx.Pc, noPoll);
        MacroExec(2, &ctx);
    }
    MacroExec(4, &ctx);
    return Host().output;
}

inline std::string RunFile(const std::string& path, const char* proc = "main", int16_t noPoll = 0) {
    Start();
    return RunStarted(path, proc, noPoll);
}

// An editor frame for the engine on the headless backend: a visible
// top-level window handed to InitMacro as the owner of the engine's boxes,
// polls and clipboard.  The host's owner (none) comes back at the end.
struct OwnerWindow {
    HWND hwnd = 0;
    OwnerWindow() {
        Start();
        plat::HeadlessUse();
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "MacroTestFrame";
            RegisterClass(&wc);
            registered = true;
        }
        hwnd = CreateWindow("MacroTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                            nullptr);
        InitMacro(hwnd, Callback, Table().data());
    }
    ~OwnerWindow() {
        InitMacro(1, Callback, Table().data());
        plat::HeadlessSetModalCallback(nullptr);
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
};

// A directory of this test process for the macro files it writes, removed
// when the process ends.
struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        path = std::filesystem::temp_directory_path() / ("vjmac-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::filesystem::path& Scratch() {
    static ScratchDirectory dir;
    return dir.path;
}

// Writes source (a Shift-JIS literal of the test) to a file "t.mac" in the
// scratch directory and runs it.
inline std::string RunSource(const std::string& source, const char* proc = "main", int16_t noPoll = 0) {
    std::string path = (Scratch() / "t.mac").string();
    std::ofstream(path, std::ios::binary) << source;
    return RunFile(path, proc, noPoll);
}

}  // namespace testhost
