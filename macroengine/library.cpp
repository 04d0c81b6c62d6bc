// The library's entry points outside compiling and running: InitMacro,
// MacroCalc, MacroFunction and WEP, and the trace channel every module of
// the engine writes to.  Trace lines are formatted into a buffer of the
// engine's own (256 bytes, cut at a character boundary) and handed to the
// platform's debug output; nothing is written into another program's memory.
#include <cstdio>
#include <cstring>

#include "macroengine/compiler.h"
#include "macroengine/scanner.h"

[[maybe_unused]] static const char Version[] = "@(#)library.cpp version=1";

constexpr int TRACE_LINE = 256;
static const char kVersionFormat[] = "Macro Version %s";
static const char kVersionText[] = "5.0A";

static HWND ownerWindow;
static MACROFUNC editorCallback;
static const MacroPropertyEntry* propertyTable;

HWND MacroOwnerWindow() { return ownerWindow; }
MACROFUNC MacroCallback() { return editorCallback; }
const MacroPropertyEntry* MacroPropertyTable() { return propertyTable; }

// Cuts a text that ends in the first half of a double-byte character.
static void TrimLeadByte(char* text, int length) {
    if (length > 0 && MacroEndsInLeadByte(text, length) == 2) text[length - 1] = 0;
}

int FormatArgs(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0) return 0;
    int n = std::vsnprintf(buffer, (size_t)size, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    if (n >= size) {
        n = size - 1;
        TrimLeadByte(buffer, n);
        n = (int)std::strlen(buffer);
    }
    return n;
}

int FormatText(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatArgs(buffer, size, format, args);
    va_end(args);
    return n;
}

int MacroTrace(const char* format, ...) {
    char line[TRACE_LINE];
    int n = FormatText(line, sizeof line - 1, "VJWMAC: ");
    va_list args;
    va_start(args, format);
    n += FormatArgs(line + n, (int)sizeof line - 1 - n, format, args);
    va_end(args);
    line[n++] = '\n';
    line[n] = 0;
    OutputDebugString(line);
    return 0;
}

extern "C" {

VJ_EXPORT void InitMacro(HWND owner, MACROFUNC callback, const MacroPropertyEntry* table) {
    ownerWindow = owner;
    editorCallback = callback;
    propertyTable = table;
    ResetDirSearch();
}

VJ_EXPORT intptr_t MacroCalc(uint8_t** cursor, int16_t* type) {
    if (!cursor || !*cursor) return 0;
    return EvalExpression(cursor, type);
}

VJ_EXPORT intptr_t MacroFunction(int16_t code, void* arg, void* out) {
    switch (code) {
    case 1: {
        MacroString* s = (MacroString*)arg;
        if (s && (s->LengthWord & LW_TEMP) == LW_TEMP) FreeTempString(s->Text);
        return 0;
    }
    case 2:
    case 3:
        if (arg) *(uint16_t*)arg = code == 2 ? KEYWORD_COUNT : CONSTANT_COUNT;
        if (out) *(uint16_t*)out = 0;  // no segments: the names are plain pointers
        return code == 2 ? (intptr_t)KeywordTable() : (intptr_t)ConstantTable();
    case 4: {
        RaiseRuntimeErrorCode((int)(uint16_t)(uintptr_t)arg);
        return 0;
    }
    case 6:
        if (arg) std::snprintf((char*)arg, 19, kVersionFormat, kVersionText);
        return MACRO_VERSION;
    case 7:
        RaiseRuntimeErrorText((const char*)arg);
        return 0;
    }
    return 0;
}

VJ_EXPORT int WEP(int) { return 1; }

}  // extern "C"
