// What the statement compiler and the declaration compiler share: code
// emission into the current line, the blank and line-end tests, the symbol
// table and the declarations.
#pragma once

#include <cstdint>

#include "macroengine/engine.h"

// Library and declaration rows of a context.
struct DllSlot {
    char* FileName;
    uint16_t Module;  // handle once loaded, 0 before
};
struct DeclareEntry {
    char* Name;
    uint8_t Types[13];   // result first, then the arguments, 0 ending the list
    uint16_t Words[13];  // user-type number; bit 15 by reference
    uint8_t Slot;        // the DllSlot of the preceding dllname
};
constexpr int MAX_DLLS = 10;
constexpr int MAX_DECLARES = 100;

// ---- compiler.cpp
void Emit(uint8_t b);
void EmitU16(uint16_t v);
void EmitI32(int32_t v);
void EmitNumber(uint32_t value, bool forceLong);
inline uint16_t CodeUsed() { return Ctx().CodeUsed; }
void SkipBlanks(const char*& p);
// Hexadecimal digits at the cursor (wrapping at 32 bits); the cursor moves past them.
uint32_t ReadHexDigits(const char*& p);
bool CheckLineEnd(const char* p);  // false after raising "文法エラー"
void SetProcedureState(int state);
// Stores a literal (the cursor after its opening quote) NUL-terminated in the
// constant segment; -1 after an error.  The cursor moves past the literal.
int32_t StoreLiteral(const char*& p);

// ---- symbols.cpp
struct SymbolEntry {
    uint8_t Kind;
    uint8_t Scope;
    char* Name;
    uint16_t Data;
    int32_t Value;
    uint16_t Slot;
};
int32_t FindSymbol(const char* name, int kind);
int32_t FindOrAddSymbol(const char* name, int kind, int32_t argument);
SymbolEntry* SymbolAt(int entry);
int DeclareVariables(const char*& p, int mode);  // data offset, or -1
bool ReadConstNumber(const char*& p, int32_t& value);
int FindTypeName(const char* word);
int FindTypeByName(const char* name);
int FindDeclaredFunction(const char* name);
bool CompileProcedureHeader(const char*& p, bool isFunction);
void EndProcedure();
bool CompileConst(const char*& p);
bool CompileTypeHeader(const char*& p);
bool TypeBeingDefined();
void CompileTypeMemberLine(const char* p);
bool CompileDllName(const char*& p);
bool CompileDeclare(const char*& p);
struct TypeMember {
    char* Name;
    uint16_t Kind;
    uint16_t Offset;
    uint16_t Bound;  // upper bound of arrays, size of fixed strings
};
// The member of a user-type variable's type (entry of the variable), or null.
const TypeMember* FindTypeMember(int typeNumber, const char* name);
void ResetSymbols();            // toicmain: empty hash, predefined constants
void FreeSymbolNames();         // MacroCompile(2)
bool AllocateSymbolTables();    // MacroCompile(1)
void FreeSymbolTables();        // MacroCompile(3)
// Reports the first procedure that was called but never defined.
bool CheckUndefinedProcedures();
const MacroConstantRow* ConstantTable();
constexpr int CONSTANT_COUNT = 165;
