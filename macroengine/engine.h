// Engine-internal services shared by the modules of the macro engine: the
// current context, the run state, errors, the evaluator, the temporary
// strings, the character classes and the calls between compiler, interpreter
// and built-in functions.  Nothing here crosses to the editor.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "common/wstr.h"
#include "macroengine/bytecode.h"
#include "macroengine/macroapi.h"

// ---- context.cpp: the engine's copy of the running context
// The accessors are inline: the interpreter and the evaluator use them for
// every token.  The state they read is the engine's own (never exported),
// so that it is addressed directly.
#define ENGINE_STATE __attribute__((visibility("hidden")))
extern MacroContext runningContext ENGINE_STATE;
inline MacroContext& Ctx() { return runningContext; }
// Raises error 15 for data or code outside the used segment; returns null.
uint8_t* DataOutside(uint32_t offset);
uint8_t* CodeOutside(uint32_t offset);
// Data bytes at offset..offset+size, or null (after raising error 15) when
// they lie outside the used data segment.
inline uint8_t* DataAt(uint32_t offset, uint32_t size) {
    if (offset == 0 || offset + size > runningContext.DataUsed || !runningContext.DataSeg) return DataOutside(offset);
    return runningContext.DataSeg + offset;
}
// Code position at offset, or null (error 15) when outside the used code.
inline uint8_t* CodeAt(uint32_t offset) {
    if (offset >= runningContext.CodeUsed || !runningContext.CodeSeg) return CodeOutside(offset);
    return runningContext.CodeSeg + offset;
}
inline uint16_t CodeOffset(const uint8_t* p) { return (uint16_t)(p - runningContext.CodeSeg); }
void FreeStringValue(uint8_t* value);

// ---- errors.cpp: run-time and compile errors
void RaiseRuntimeError(int code, ...);  // inserts as the code's text wants
void RaiseRuntimeErrorText(const char* text);
void RaiseRuntimeErrorCode(int code);  // with empty inserts
void RaiseCompileError(const char* format, ...);
extern bool runStopFlag ENGINE_STATE;     // the run is to stop (an error, end, abort)
extern uint16_t runtimeLine ENGINE_STATE;  // the source line of the running code line
inline bool StopFlag() { return runStopFlag; }
inline void SetStopFlag(bool on) { runStopFlag = on; }
inline void SetRuntimeLine(uint16_t line) { runtimeLine = line; }
inline uint16_t RuntimeLine() { return runtimeLine; }
const char* RuntimeErrorText(int code);

// ---- library.cpp: what InitMacro handed over, and the trace channel
HWND MacroOwnerWindow();
MACROFUNC MacroCallback();
const MacroPropertyEntry* MacroPropertyTable();
int MacroTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Bounded printf into a buffer of size bytes; the text is always ended.
int FormatArgs(char* buffer, int size, const char* format, va_list args);
int FormatText(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// ---- chars (scanner.cpp): the engine's character classes
// Lead and trail bytes come from the engine's copy of the common class
// table (CharClassSingleByte turns them off).
inline bool IsDoubleStart(uint8_t c) { return c == 0xFF || IsLeadByte(c); }
void SetSingleByteMode(bool on);
void BuildCharClasses();
bool IsIdentStart(uint8_t c);
bool IsIdentPart(uint8_t c);

// ---- evaluator.cpp
enum : int16_t { TYPE_INT = 1, TYPE_STRING = 2 };
constexpr int STACK_DEPTH = 50;  // pending operators the evaluator holds
typedef intptr_t MacroValue;  // an i32, or a MacroString pointer for strings
constexpr int32_t FAIL_MARKER = (int32_t)0x80000000;
intptr_t EvalExpression(uint8_t** cursor, int16_t* type);
// EvalExpression of the integer expression at p when it has a compiled
// form (false: it has none, nothing was done); p becomes null after an
// error, which is raised.
bool EvalCompiledInt(uint8_t*& p, int32_t& value);
// Whether the stack of pending operators takes that many more entries
// without error 5.
bool EvalStackRoom(int entries);
// The integer assignment statement at p (its variable's token) when it has
// a compiled form: where the line ends, or null after an error (raised);
// p itself when it has none and nothing was done.
uint8_t* RunCompiledAssignment(uint8_t* p);
// The arguments of the sub call whose token is at p bound through their
// compiled form: where they end, null after an error (raised), or p itself
// when they have none and nothing was done.
uint8_t* RunCompiledArguments(uint8_t* p);
intptr_t EvalSubexpression(int prec, intptr_t left, int op, int16_t* type);
// One argument at the cursor: a sub-expression with its stack entry removed.
intptr_t EvalArgument(int16_t* type);
void SetCalcError(int code);
int CalcError();
void ResetEvaluator();
// Every expression through the general loop and every statement through
// the general dispatch, without the inline paths (the reference that the
// differential tests compare them with).
void SetGeneralEvaluation(bool on);
extern bool generalOnly ENGINE_STATE;
inline bool GeneralEvaluation() { return generalOnly; }
// The binding of every operator byte (higher binds tighter); 0 for every
// other byte, so that a byte is an operator exactly when it is not 0.
struct PrecedenceTable {
    uint8_t Of[256];
};
constexpr PrecedenceTable MakePrecedence() {
    PrecedenceTable t{};
    const struct {
        uint8_t Operator;
        uint8_t Precedence;
    } table[] = {
        {TK_SHL, 125}, {TK_SHR, 125}, {'*', 124}, {'/', 124}, {'\\', 124}, {TK_MOD, 123},
        {'+', 121}, {'-', 121}, {'&', 121}, {'<', 100}, {'=', 100}, {'>', 100}, {TK_NE, 100},
        {TK_GE, 100}, {TK_LE, 100}, {TK_NOT, 98}, {TK_AND, 80}, {TK_OR, 74}, {'|', 74},
        {TK_XOR, 72}, {TK_IMP, 70}, {TK_EQV, 64},
    };
    for (const auto& row : table) t.Of[row.Operator] = row.Precedence;
    return t;
}
inline constexpr PrecedenceTable precedenceTable = MakePrecedence();

// ---- compiled.cpp: integer expressions compiled on their first evaluation
// One operation of a compiled expression.  A list starts with its head
// (Step: what it is, Offset: the code offset where it ends, Value: the
// entries it takes on the evaluator's stack at most) and ends with COP_END.
// An assignment's list is its expression's followed by the store; a sub
// call's (at its token) binds its arguments.
enum : uint8_t { COMPILED_EXPRESSION, COMPILED_ASSIGNMENT, COMPILED_ARGUMENTS };
enum : uint8_t {
    COP_HEAD, COP_END, COP_CONST, COP_LONG, COP_INT, COP_LONG_ELEMENT, COP_INT_ELEMENT,
    COP_STORE_LONG, COP_STORE_INT,  // the running value into the variable at Offset
    // Two string variables or constants compared in place: the values at
    // Offset and at Value, the comparison operator's byte in Step.
    COP_STRING_COMPARE,
    // An element's store: the subscript (the running value) checked
    // against the bound (Value), then the value into the element of that
    // subscript (waiting under it) of the array whose element 0 is at Offset.
    COP_CHECK_INDEX, COP_STORE_LONG_ELEMENT, COP_STORE_INT_ELEMENT,
    // A function's call: each argument (the running value) into its
    // parameter at Offset, the running value before it back; then the
    // function whose record is at Offset run with Step entries pending
    // above the stack's depth, and its result read.
    COP_BIND_LONG, COP_BIND_INT, COP_CALL,
    // The operators from here on: COP_OPERATORS + the form of the right
    // operand * OPERATOR_COUNT + the operator's index in OperatorBytes.
    COP_OPERATORS = 16,
};
// Where an operator's right operand comes from: the running value (the
// left one waiting on the stack), or read by the operation itself: a
// constant (Value), a long or integer variable without ++ or -- (Offset).
enum : int { FORM_STACK, FORM_CONST, FORM_LONG, FORM_INT, FORM_COUNT };
inline constexpr uint8_t OperatorBytes[] = {'+', '-', '*', '/', '\\', TK_MOD, '&', '<', '=', '>', TK_NE,
                                            TK_GE, TK_LE, TK_NOT, TK_AND, TK_OR, '|', TK_XOR, TK_IMP, TK_EQV,
                                            TK_SHR, TK_SHL};
constexpr int OPERATOR_COUNT = sizeof OperatorBytes;
static_assert(COP_OPERATORS + FORM_COUNT * OPERATOR_COUNT <= 256);
constexpr uint8_t OperatorCode(int form, uint8_t op) {
    for (int i = 0; i < OPERATOR_COUNT; i++)
        if (OperatorBytes[i] == op) return (uint8_t)(COP_OPERATORS + form * OPERATOR_COUNT + i);
    return 0;
}
struct CompiledOp {
    uint8_t Code;
    uint8_t Step;      // COP_LONG, COP_INT: the step after the read (1, -1 or 0)
    uint16_t Offset;   // the value's data offset (an array's: element 0's)
    int32_t Value;     // COP_CONST: the number; an array's upper bound
};
// The compiled expressions of one code segment: for every code offset 0
// (not tried yet), 1 (read from its tokens) or 2 + the index of its head.
struct CompiledCode {
    uint8_t* CodeSeg;
    uint8_t* DataSeg;
    uint16_t CodeUsed;
    uint16_t DataUsed;
    uint16_t* Slot;
    CompiledOp* Ops;
    uint32_t OpCount;
    uint32_t OpCapacity;
};
extern CompiledCode* activeCompiledCode ENGINE_STATE;  // that of the running context, or null
const CompiledOp* CompileAt(const uint8_t* cursor, uint8_t kind);
// The compiled form of what begins at cursor in the running context's
// code (an expression, an integer assignment statement that is the whole
// rest of its line, or a sub call's arguments), made on the first call;
// null when it has none (it is read from its tokens).
inline const CompiledOp* CompiledAt(const uint8_t* cursor, uint8_t kind) {
    const CompiledCode* c = activeCompiledCode;
    const MacroContext& ctx = runningContext;
    if (c && c->CodeSeg == ctx.CodeSeg && c->DataSeg == ctx.DataSeg && c->CodeUsed == ctx.CodeUsed &&
        c->DataUsed == ctx.DataUsed) {
        uintptr_t at = (uintptr_t)(cursor - ctx.CodeSeg);
        if (at >= ctx.CodeUsed) return nullptr;
        uint16_t slot = c->Slot[at];
        if (slot >= 2) return c->Ops[slot - 2].Step == kind ? c->Ops + (slot - 2) : nullptr;
        if (slot == 1) return nullptr;
    }
    return CompileAt(cursor, kind);
}
inline const CompiledOp* CompiledExpressionAt(const uint8_t* cursor) {
    return CompiledAt(cursor, COMPILED_EXPRESSION);
}
// Drops what was compiled for a code segment (it is freed or made anew).
void ForgetCompiledCode(const uint8_t* codeSeg);
uint8_t*& EvalCursor();
// types: 1 integer, 2 string, 10/11 optional integer/string, 0 ends.
int ParseTypedArgs(intptr_t* values, const int* types);
int ParseValueArgs(intptr_t* values, int16_t* types);
int ParseOptionalArgs(intptr_t* values, int16_t* types);
void SkipEmptyParens();
int ExpectChar(uint8_t c);
int ReadSubscript(uint16_t* index);

// ---- tempstr.cpp: the pool of temporary strings and small string routines
MacroString* MakeTempString(const uint8_t* a, const uint8_t* b);  // string values
// A temporary of a's bytes followed by b's, with MakeTempString's errors;
// when a is a pool temporary its own block grows into the result (a is
// then the result and must not be released).
MacroString* JoinStrings(MacroString* a, const MacroString* b);
bool TempSlotFree();  // whether a new temporary could be had now
constexpr int TEMP_SLOTS = 20;
extern int tempStringsHeld ENGINE_STATE;  // the pool's slots in use
// The error that making temporaries of the string values a and then b
// (held together) would raise: 10 (no slot), 18 (too long), or 0.
inline int TempPairError(const uint8_t* a, const uint8_t* b) {
    int free = TEMP_SLOTS - tempStringsHeld;
    if (free < 1) return 10;
    if (ValueLength(a) > MAX_STRING_LENGTH) return 18;
    if (free < 2) return 10;
    if (ValueLength(b) > MAX_STRING_LENGTH) return 18;
    return 0;
}
// A string comparison's result (-1 true, 0 false) for the operator byte op,
// of texts of la and lb bytes.
inline int32_t CompareTexts(uint8_t op, const char* a, int la, const char* b, int lb) {
    int n = la < lb ? la : lb;
    int c = n ? std::memcmp(a, b, (size_t)n) : 0;
    if (!c) c = la - lb;
    switch (op) {
    case '<': return c < 0 ? -1 : 0;
    case '>': return c > 0 ? -1 : 0;
    case TK_GE: return c >= 0 ? -1 : 0;
    case TK_LE: return c <= 0 ? -1 : 0;
    case '=': return c == 0 ? -1 : 0;
    case TK_NE: return c != 0 ? -1 : 0;
    }
    return 0;
}
uint8_t* MakeTempStringFromText(const char* text, int length);
MacroString* TempStringFromText(const char* text, int length);
MacroString* TempStringFromCstr(const char* text);
void DetachTempString(const char* text);
void FreeTempString(const char* text);
void FreeAllTempStrings();
void ReleaseString(MacroString* s);  // frees it when it is a pool temporary
bool IsTempString(const MacroString* s);
int CountChars(const char* text, int bytes);
int CharToByteIndex(const char* text, int bytes, int n);
int MacroEndsInLeadByte(const char* text, int length);
void UpcaseRecord(MacroString* s);
void DowncaseRecord(MacroString* s);
int FixedTextLength(const char* text, int size);
// A built-in's failure: sets the error code, returns the failure marker.
intptr_t Fail(int code);
// A built-in's string result: a new temporary of the text (length < 0: up
// to its NUL), type 2; the failure marker when no temporary can be had.
intptr_t StringResult(const char* text, int length, int16_t* type);
inline uint8_t* StringPayload(MacroString* s) { return (uint8_t*)s + 1; }

// ---- interpreter.cpp
// Statement operand readers: each raises its error (20 with the character,
// 9 for a wrong type) and returns false; the cursor moves past the operand.
bool Expect(uint8_t*& p, char c);
bool EvalInt(uint8_t*& p, int32_t& value);
bool EvalString(uint8_t*& p, MacroString*& s);
// The variable record at offset, of the kind the token names (error 15).
uint8_t* VariableRecord(uint16_t offset, uint8_t kind, int size);
// Stores a string into a variable's value, which takes the text over.
void StoreString(uint8_t* value, MacroString* s);
// Whether a text lies in the context's constant segment (a literal).
bool IsLiteralText(const char* text);
int RunNestedFunction(uint16_t entry);
// Restarts the count of lines to the next abort poll (every run starts
// afresh, so that what earlier runs left decides nothing).
void ResetAbortPoll();
// Whether a line of the run since then was run with the abort poll.
bool RanWithAbortPoll();
// A user function met inside an expression (cursor after its record offset).
intptr_t CallUserFunction(uint16_t procOffset, int16_t* type);

// ---- members.cpp: editor members; dllcall.cpp: declared library functions
intptr_t GetEditorProperty(uint16_t id, int16_t* type);
uint8_t* ExecEditorPropertyStatement(uint16_t id, uint8_t* cursor);
uint8_t* CallDeclaredDllFunction(uint8_t* cursor, int32_t* result);

// ---- builtins.cpp
intptr_t CallBuiltin(int16_t* type);

// ---- services of the statement and function modules (see later.h)
// Owners of the engine's boxes: the frame when enabled, else its last
// active popup; a box between Begin and End is owned by the macro's dialog
// while it exists (the frame disabled meanwhile).
HWND BoxOwnerWindow();
HWND BeginMacroDialogOwner();
void EndMacroDialogOwner();  // also clears the keys' pressed bits
// Another program's window that appactivate activated (0: none), which
// sendkey then types into; forgotten at the start of every run.
uint32_t ActiveForeignWindow();
void ForgetForeignWindow();
// A string array name at the evaluator's cursor (error 19 when none).
uint8_t* ReadStringArrayOperand();
void ShowRuntimeErrorBox(const char* text);                        // services.cpp
void ShowCompileErrorBox(const char* text);                        // services.cpp
// Where the error boxes go while a test host watches them (null: the box).
typedef void (*MacroBoxHook)(const char* caption, const char* text);
void SetMacroBoxHook(MacroBoxHook hook);
void FlushPendingInput();                                          // waits.cpp
// As a run begins: notes the first key message already waiting.
void NoteKeysTypedAhead();
// The flush of a run's end: a run without the abort poll (an event macro)
// leaves the keys typed before it queued when it took none of them.
void FlushInputAtRunEnd();
// The key events sendkey has queued (keys.cpp): key codes and kinds (0 up,
// 1 system up, 2 down, 3 system down); the number copied.
int KeyQueueEvents(uint16_t* keys, uint8_t* kinds, int max);
// Whether keys that sendkey queued are still being played.
bool KeyPlaybackRunning();
// Clears the keys' pressed-since-last-query bits (after every box and menu).
void FlushAsyncKeys();
// FlushPendingInput unless stopdestroykey bit 1 keeps the input.
void FlushInputBeforeBox();
void CloseMacroFiles(MacroContext& ctx);                           // files.cpp
void ResetDirSearch();                                             // files.cpp
void DestroyMacroDialogs(MacroContext& ctx);                       // dialogs.cpp
void FreeControlColors();                                          // dialogs.cpp
void UnloadDeclaredLibraries(MacroContext& ctx);                   // dllcall.cpp

// The switches of stopmacro, stopdispatchevent, stopinputbox, stopdestroykey.
struct RunSwitches {
    int StopMacro;
    int StopDispatchEvent;
    int StopInputBox;
    int StopDestroyKey;
};
extern RunSwitches runSwitches ENGINE_STATE;  // context.cpp
inline RunSwitches& Switches() { return runSwitches; }

// ---- compiler (compiler.cpp, symbols.cpp, scanner.cpp, source.cpp)
int CompileFile(const char* fileName);  // 1 on success
void ResetCompileState();
bool CompileFailed();
bool LineFailed();
void SetCompileFailed();
uint16_t CompileLineNumber();
int ProcedureState();
