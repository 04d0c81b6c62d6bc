// The macro engine's interface, shared by the engine library (loaded as
// "VJWMAC.DLL") and the editor's macro host: the exported functions, the
// context of one compiled macro file, the string value handed across, and
// the editor's property table and callback that the engine calls.
//
// Pointers that were 32-bit far pointers are native pointers here; values
// that may carry a pointer (MacroCalc's result, the callback's value,
// argument and answer) are intptr_t for the same reason.
#pragma once

#include <cstdint>

#include "win.h"

// One compiled macro file.  The editor provides the memory and reads or
// writes only Pc and CommandArgument; the engine owns all the rest.
struct MacroContext {
    uint8_t* DataSeg;
    uint16_t DataUsed;
    uint8_t* CodeSeg;
    uint16_t CodeUsed;
    uint8_t* ConstSeg;
    uint16_t ConstUsed;
    uint16_t Pc;  // next line to run; 0xFFFF when finished
    struct DllSlot* DllTable;
    uint16_t DllCount;
    struct DeclareEntry* DeclareTable;
    uint16_t DeclareCount;
    int16_t FunctionDepth;
    int16_t SubDepth;
    uint16_t ReturnCode[10];
    uint16_t ReturnLine[10];
    char* FileName;
    void* Files[5];
    HWND Dialog;
    HWND PrevDialog;
    char* CommandArgument;  // owned by the editor
};

// The engine's string value: a kind byte 0x82, the length word and the text.
// Length word: bits 0-13 the length; bit 14 a heap text owned by the value;
// bits 14 and 15 a temporary of the engine's pool.
struct __attribute__((packed)) MacroString {
    uint8_t Kind;
    uint16_t LengthWord;
    char* Text;
};
static_assert(sizeof(MacroString) == 3 + sizeof(char*));

// The editor's answer to a string property read.
struct PropertyString {
    uint16_t Length;
    const char* Text;
};

// One row of the editor's member table; the table ends with a row whose
// Flags is 0.  Rows of commands hold the command id in Handler.
struct MacroPropertyEntry {
    const char* Name;
    uintptr_t Handler;
    uint16_t Flags;
};

enum : uint16_t {
    PROP_SET_INT = 0x0001,
    PROP_SET_STR = 0x0002,
    PROP_GET_INT = 0x0004,
    PROP_GET_STR = 0x0008,
    PROP_METHOD = 0x0010,
    PROP_INT_INDEX = 0x0020,
    PROP_STR_INDEX = 0x0040,
    PROP_IN_AUTOOPEN = 0x0400,
    PROP_IN_AUTOCLOSED = 0x1000,
    PROP_IN_EXIT_INIT = 0x2000,
    PROP_NOT_IN_EVENTS = 0x4000,
};

// The editor's callback: id -2 prints to the status line, -1 comes before a
// popup menu, any other id is a table row (bit 15 for '@' members).
// op 0 reads (or calls a method), op 1 writes.
typedef intptr_t (*MACROFUNC)(int16_t id, int16_t op, intptr_t value, intptr_t argument);

// Rows of the keyword and constant tables handed out by MacroFunction(2)/(3).
struct MacroKeywordRow {
    uint16_t Code;
    uint16_t Zero;
    const char* Name;
};
struct MacroConstantRow {
    int32_t Value;
    const char* Name;
};

constexpr uint16_t MACRO_PC_DONE = 0xFFFF;
constexpr int MACRO_VERSION = 500;

extern "C" {
VJ_EXPORT int16_t toicmain(const char* fileName, const char* procName, MacroContext* ctx);
VJ_EXPORT int16_t MacroCompile(int16_t op);
VJ_EXPORT void MacroGetExecPtr(const char* procName, uint16_t* entry);
VJ_EXPORT int32_t ExecMacro1(uint16_t* pc, int16_t noPoll);
VJ_EXPORT void MacroExec(int16_t op, MacroContext* ctx);
VJ_EXPORT void InitMacro(HWND ownerWindow, MACROFUNC callback, const MacroPropertyEntry* propertyTable);
VJ_EXPORT intptr_t MacroCalc(uint8_t** cursor, int16_t* type);
VJ_EXPORT intptr_t MacroFunction(int16_t code, void* arg, void* out);
VJ_EXPORT int WEP(int exitType);
}

// Function pointer types for binding the exports by name.
typedef int16_t (*TOICMAINPROC)(const char*, const char*, MacroContext*);
typedef int16_t (*MACROCOMPILEPROC)(int16_t);
typedef void (*MACROGETEXECPTRPROC)(const char*, uint16_t*);
typedef int32_t (*EXECMACRO1PROC)(uint16_t*, int16_t);
typedef void (*MACROEXECPROC)(int16_t, MacroContext*);
typedef void (*INITMACROPROC)(HWND, MACROFUNC, const MacroPropertyEntry*);
typedef intptr_t (*MACROCALCPROC)(uint8_t**, int16_t*);
typedef intptr_t (*MACROFUNCTIONPROC)(int16_t, void*, void*);
