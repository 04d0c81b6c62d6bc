// Calls of library functions declared with dllname and cdeclare, and the
// release of the libraries they loaded.
//
// A declared function is found through the platform's LoadLibrary ("NAME.DLL"
// is libname.so in the program's directory or the one named) and
// GetProcAddress, and called with its declared C signature by the platform's
// foreign call: INT, HWND and HDC as 16-bit signed integers, LONG as 32 bits,
// strings and by-reference arguments as native pointers.  The system's own
// KERNEL, USER and GDI are never loaded (error 29): their functions would
// hand macros the editor's memory.
#include <cstring>

#include "macroengine/compiler.h"
#include "plat/kernel.h"

[[maybe_unused]] static const char Version[] = "@(#)dllcall.cpp version=1";

constexpr int MAX_ARGUMENTS = 12;

// One argument on its way to the call.
struct PassedArgument {
    uint8_t Kind;         // ForeignKind
    intptr_t Value;
    MacroString* Temp;    // a pool temporary to free after the call
    uint8_t* Variable;    // a string variable's value whose length follows the text
};

static bool IsSystemLibrary(const char* file) {
    const char* base = file;
    for (const char* c = file; *c; c++)
        if (*c == '/' || *c == '\\' || *c == ':') base = c + 1;
    static const char* const names[] = {"KRNL386", "KRNL286", "KERNEL", "USER", "GDI"};
    for (const char* name : names) {
        size_t n = std::strlen(name);
        if (strncasecmp(base, name, n) == 0 && (base[n] == 0 || base[n] == '.')) return true;
    }
    return false;
}

void UnloadDeclaredLibraries(MacroContext& ctx) {
    if (!ctx.DllTable) return;
    for (int i = 0; i < ctx.DllCount && i < MAX_DLLS; i++) {
        if (ctx.DllTable[i].Module > 32) {
            FreeLibrary(ctx.DllTable[i].Module);
            MacroTrace("Freelibrary ");
        }
        ctx.DllTable[i].Module = 0;
    }
}

// Loads, resolves and calls; false after raising error 29 or 30.
static bool CallDllFunction(const DeclareEntry& d, const PassedArgument* args, int count, int64_t* answer) {
    MacroContext& ctx = Ctx();
    if (d.Slot >= ctx.DllCount) {
        RaiseRuntimeError(15);
        return false;
    }
    DllSlot& slot = ctx.DllTable[d.Slot];
    const char* file = slot.FileName ? slot.FileName : "";
    if (slot.Module <= 32) {
        HINSTANCE h = IsSystemLibrary(file) ? 0 : LoadLibrary(file);
        if (h <= 32) {
            RaiseRuntimeError(29, file);
            return false;
        }
        slot.Module = h;
    }
    FARPROC proc = GetProcAddress(slot.Module, d.Name);
    if (!proc) {
        RaiseRuntimeError(30, d.Name ? d.Name : "");
        return false;
    }
    uint8_t kinds[MAX_ARGUMENTS];
    intptr_t values[MAX_ARGUMENTS];
    for (int i = 0; i < count; i++) {
        kinds[i] = args[i].Kind;
        values[i] = args[i].Value;
    }
    uint8_t resultKind = d.Types[0] == REC_LONG ? plat::FOREIGN_I32
                         : d.Types[0] == 0     ? plat::FOREIGN_NONE
                         : d.Types[0] == REC_INT ? plat::FOREIGN_I16
                                                 : plat::FOREIGN_I32;
    *answer = 0;
    if (!plat::ForeignCall(proc, kinds, values, count, resultKind, answer)) {
        RaiseRuntimeError(28);
        return false;
    }
    return true;
}

static bool EndsArgument(uint8_t c) { return c == ',' || c == ')'; }

// One argument at p for a declared type; false after raising.
static bool ReadArgument(uint8_t*& p, uint8_t type, uint16_t word, PassedArgument* a) {
    *a = PassedArgument{plat::FOREIGN_POINTER, 0, nullptr, nullptr};
    MacroContext& ctx = Ctx();
    if (word & 0x8000) {  // by reference
        uint8_t token = *p;
        if (type == REC_TYPE) {
            if (token != TK_TYPE_REF || GetU16(p + 1) != (word & 0x7FFF)) {
                RaiseRuntimeError(9);
                return false;
            }
            uint16_t bytes = GetU16(p + 3);
            if (!DataAt(bytes, 1)) return false;
            a->Value = (intptr_t)(ctx.DataSeg + bytes);
            p += 5;
            return true;
        }
        bool isLong = type == REC_LONG;
        uint8_t scalar = isLong ? TK_LONG : TK_INT, array = isLong ? TK_LONG_ARRAY : TK_INT_ARRAY;
        if (type != REC_LONG && type != REC_INT) {
            RaiseRuntimeError(15);
            return false;
        }
        if (token != scalar && token != array) {
            RaiseRuntimeError(9);
            return false;
        }
        uint16_t off = GetU16(p + 1);
        int size = isLong ? 4 : 2;
        uint8_t* rec = VariableRecord(off, token, token == array ? 3 + size : 1 + size);
        if (!rec) return false;
        a->Value = (intptr_t)(rec + (token == array ? 3 : 1));
        p += 3;
        return true;
    }
    if (type != REC_LONG && type != REC_INT && type != REC_STRING) {
        RaiseRuntimeError(15);
        return false;
    }
    if (type == REC_STRING && (*p == TK_STRING || *p == TK_FIXED) && EndsArgument(p[3])) {
        // The variable's own text, so that the function may change it.
        uint8_t* rec = VariableRecord(GetU16(p + 1), *p, 1 + STRING_VALUE_SIZE);
        if (!rec) return false;
        const char* text = *p == TK_FIXED ? GetPtr(rec + 3) : ValueText(rec + 1);
        if (*p == TK_STRING) a->Variable = rec + 1;
        a->Value = (intptr_t)(text ? text : "");
        p += 3;
        return true;
    }
    int16_t t;
    intptr_t v = EvalExpression(&p, &t);
    if (!p) return false;
    if (type == REC_STRING) {
        if (t == TYPE_STRING) {
            a->Temp = (MacroString*)v;
            a->Value = (intptr_t)a->Temp->Text;
            return true;
        }
        if (v != 0) {
            RaiseRuntimeError(9);
            return false;
        }
        a->Value = 0;
        return true;
    }
    if (t != TYPE_INT) {
        ReleaseString((MacroString*)v);
        RaiseRuntimeError(9);
        return false;
    }
    a->Kind = type == REC_LONG ? plat::FOREIGN_I32 : plat::FOREIGN_I16;
    a->Value = (int32_t)v;
    return true;
}

uint8_t* CallDeclaredDllFunction(uint8_t* cursor, int32_t* result) {
    MacroContext& ctx = Ctx();
    uint8_t* p = cursor;
    uint16_t row = GetU16(p);
    p += 2;
    if (!ctx.DeclareTable || row >= ctx.DeclareCount) {
        RaiseRuntimeError(15);
        return nullptr;
    }
    const DeclareEntry& d = ctx.DeclareTable[row];
    if (*p != '(') {
        RaiseRuntimeError(20, '(');
        return nullptr;
    }
    p++;
    if (result && d.Types[0] == 0) {
        RaiseRuntimeError(17);
        return nullptr;
    }
    PassedArgument args[MAX_ARGUMENTS];
    int count = 0;
    bool ok = true;
    for (int i = 1; ok; i++) {
        bool declared = i <= MAX_ARGUMENTS && d.Types[i] != 0;
        if (!declared) {
            if (*p != ')') {
                RaiseRuntimeError(13);
                ok = false;
            }
            break;
        }
        if (*p == ')') {
            RaiseRuntimeError(14);
            ok = false;
            break;
        }
        if (!ReadArgument(p, d.Types[i], d.Words[i], &args[count])) {
            ok = false;
            break;
        }
        count++;
        if (*p == ',') {
            p++;
            if (i == MAX_ARGUMENTS || d.Types[i + 1] == 0) {
                RaiseRuntimeError(13);
                ok = false;
            }
        } else if (*p != ')') {
            RaiseRuntimeError(20, ')');
            ok = false;
        }
    }
    int64_t answer = 0;
    if (ok) {
        p++;  // the ')'
        ok = CallDllFunction(d, args, count, &answer);
    }
    for (int i = 0; i < count; i++) {
        if (args[i].Temp) ReleaseString(args[i].Temp);
        uint8_t* v = args[i].Variable;
        if (ok && v && (GetU16(v) & LW_OWNED) && ValueText(v)) {
            uint16_t word = GetU16(v);
            uint16_t length = (uint16_t)strnlen(ValueText(v), word & LW_LENGTH);
            PutU16(v, (uint16_t)((word & ~LW_LENGTH) | length));
        }
    }
    if (!ok) return nullptr;
    if (result) *result = d.Types[0] == REC_LONG ? (int32_t)answer : (int32_t)(int16_t)answer;
    return p;
}
