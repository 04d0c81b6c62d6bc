// The interpreter: ExecMacro1 runs one compiled line of the current context,
// dispatching each statement to its executor; assignments, for/next,
// if/elseif/else, do/loop, sub and function calls with their argument
// binding and return stack, and print without a file number live here.
//
// Every data offset and jump target taken from the code is checked against
// the used size of its segment; one outside it stops the run with a
// run-time error (15) instead of reading or jumping there.
#include <cstring>

#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)interpreter.cpp version=1";

// Executor results besides a code position: go on with the next line, or
// (null) end the run.
static uint8_t nextLineMarker;
#define NEXT_LINE (&nextLineMarker)

static int pollCounter;
static uint16_t* currentNextLine;  // the next-line offset of the running ExecMacro1
static bool ranEnd;

static uint8_t* JumpTo(uint16_t offset) {
    if (offset == 0) {
        MacroTrace("\n\a Cseg[%s:%u]%x %x----- error -----\n", "interpreter", 1, offset, Ctx().CodeUsed);
        RaiseRuntimeError(15);
        return nullptr;
    }
    return CodeAt(offset);
}

// Bytes of a record inside the code (ForRecord, IfRecord...) at offset.
static uint8_t* CodeRecord(uint16_t offset, int size) {
    if (offset == 0 || offset + size > Ctx().CodeUsed) {
        MacroTrace("\n\a Cseg[%s:%u]%x %x----- error -----\n", "interpreter", 2, offset, Ctx().CodeUsed);
        RaiseRuntimeError(15);
        return nullptr;
    }
    return Ctx().CodeSeg + offset;
}

bool Expect(uint8_t*& p, char c) {
    if (*p == (uint8_t)c) {
        p++;
        return true;
    }
    RaiseRuntimeError(20, c);
    return false;
}

bool EvalInt(uint8_t*& p, int32_t& value) {
    if (EvalCompiledInt(p, value)) return p != nullptr;
    int16_t type;
    intptr_t v = EvalExpression(&p, &type);
    if (!p) return false;
    if (type != TYPE_INT) {
        ReleaseString((MacroString*)v);
        RaiseRuntimeError(9);
        return false;
    }
    value = (int32_t)v;
    return true;
}

bool EvalString(uint8_t*& p, MacroString*& s) {
    int16_t type;
    intptr_t v = EvalExpression(&p, &type);
    if (!p) return false;
    if (type != TYPE_STRING) {
        RaiseRuntimeError(9);
        return false;
    }
    s = (MacroString*)v;
    return true;
}

// The variable record at offset, of the kind the token names.
uint8_t* VariableRecord(uint16_t offset, uint8_t kind, int size) {
    uint8_t* rec = DataAt(offset, (uint32_t)size);
    if (!rec) return nullptr;
    if (rec[0] != kind) {
        RaiseRuntimeError(15);
        return nullptr;
    }
    return rec;
}

static int ElementSize(uint8_t kind) {
    return kind == REC_LONG_ARRAY ? 4 : kind == REC_INT_ARRAY ? 2 : STRING_VALUE_SIZE;
}

// A subscript in a statement, checked against the bound.
static bool StatementSubscript(uint8_t*& p, uint16_t bound, uint16_t& index) {
    if (*p != '[' && *p != '(') {
        RaiseRuntimeError(7);
        return false;
    }
    p++;
    int32_t v;
    if (!EvalInt(p, v)) return false;
    if (*p != ']' && *p != ')') {
        RaiseRuntimeError(8);
        return false;
    }
    p++;
    index = (uint16_t)v;
    if (index > bound) {
        RaiseRuntimeError(11);
        return false;
    }
    return true;
}

// Stores a string (a pool temporary) into a variable's value, which takes
// the text over.
void StoreString(uint8_t* value, MacroString* s) {
    FreeStringValue(value);
    uint16_t word = s->LengthWord;
    char* text = s->Text;
    if (IsTempString(s)) {
        DetachTempString(text);
        word = (uint16_t)(word & ~0x8000);
    }
    SetValue(value, word, text);
}

bool IsLiteralText(const char* text) {
    const uint8_t* t = (const uint8_t*)text;
    const uint8_t* base = Ctx().ConstSeg;
    return t && base && t >= base && t < base + SEGMENT_ALLOC;
}

static void StoreFixed(uint8_t* storage, int size, MacroString* s) {
    std::memset(storage, 0, (size_t)size);
    int n = s->LengthWord & LW_LENGTH;
    std::memcpy(storage, s->Text, (size_t)(n < size ? n : size));
    ReleaseString(s);
}

// ---- assignments

[[gnu::always_inline]] static inline uint8_t* AssignScalar(uint8_t token, uint8_t* p) {
    uint16_t off = GetU16(p);
    p += 2;
    bool isLong = token == TK_LONG || token == TK_MEMBER_LONG;
    uint8_t* target;
    if (token == TK_LONG || token == TK_INT) {
        uint8_t* rec = VariableRecord(off, token, isLong ? 5 : 3);
        if (!rec) return nullptr;
        target = rec + 1;
        int step = p[0] == '=' ? 0 : p[0] == '+' && p[1] == '+' ? 1 : p[0] == '-' && p[1] == '-' ? -1 : 0;
        if (step) {
            if (isLong) PutI32(target, (int32_t)((uint32_t)GetI32(target) + (uint32_t)step));
            else PutU16(target, (uint16_t)(GetU16(target) + step));
            return p + 2;
        }
    } else {
        target = DataAt(off, isLong ? 4 : 2);
        if (!target) return nullptr;
    }
    if (!Expect(p, '=')) return nullptr;
    int32_t v;
    if (p[0] >= TK_SMALL && p[0] <= TK_SMALL + 10 && (p[1] == TK_END || p[1] == ':')) {
        v = p[0] - TK_SMALL;
        p++;
    } else if (!EvalInt(p, v)) {
        return nullptr;
    }
    if (isLong) PutI32(target, v);
    else PutU16(target, (uint16_t)v);
    return p;
}

static uint8_t* AssignArray(uint8_t token, uint8_t* p) {
    uint16_t off = GetU16(p);
    p += 2;
    uint8_t* rec = VariableRecord(off, token, 3);
    if (!rec) return nullptr;
    uint16_t bound = GetU16(rec + 1);
    int size = ElementSize(token);
    uint8_t* elements = DataAt(off + 3u, (uint32_t)size * (bound + 1u));
    if (!elements) return nullptr;
    if (*p == '=') {
        p++;
        if (token == TK_STRING_ARRAY) {
            if (p[0] != '"' || p[1] != '"') {
                RaiseRuntimeError(19);
                return nullptr;
            }
            for (uint32_t i = 0; i <= bound; i++) FreeStringValue(elements + i * size);
            return p + 2;
        }
        if (*p != TK_SMALL) {
            RaiseRuntimeError(19);
            return nullptr;
        }
        std::memset(elements, 0, (size_t)size * (bound + 1u));
        return p + 1;
    }
    uint16_t index;
    if (!StatementSubscript(p, bound, index) || !Expect(p, '=')) return nullptr;
    uint8_t* element = elements + (uint32_t)index * size;
    if (token == TK_STRING_ARRAY) {
        MacroString* s;
        if (!EvalString(p, s)) return nullptr;
        StoreString(element, s);
        return p;
    }
    int32_t v;
    if (!EvalInt(p, v)) return nullptr;
    if (size == 4) PutI32(element, v);
    else PutU16(element, (uint16_t)v);
    return p;
}

static uint8_t* AssignString(uint8_t* p) {
    uint16_t off = GetU16(p);
    p += 2;
    uint8_t* rec = VariableRecord(off, REC_STRING, 1 + STRING_VALUE_SIZE);
    if (!rec) return nullptr;
    if (*p != '=') {
        RaiseRuntimeError(19);
        return nullptr;
    }
    p++;
    if (p[0] == '"' && p[1] == '"') {
        FreeStringValue(rec + 1);
        return p + 2;
    }
    if (IsLiteralText(ValueText(rec + 1))) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    MacroString* s;
    if (!EvalString(p, s)) return nullptr;
    StoreString(rec + 1, s);
    return p;
}

static uint8_t* AssignFixed(uint8_t* p) {
    uint16_t off = GetU16(p);
    p += 2;
    uint8_t* rec = VariableRecord(off, REC_FIXED, 1 + STRING_VALUE_SIZE);
    if (!rec || !Expect(p, '=')) return nullptr;
    uint16_t size = GetU16(rec + 1);
    uint8_t* storage = (uint8_t*)GetPtr(rec + 3);
    if (p[0] == '"' && p[1] == '"') {
        std::memset(storage, 0, size);
        return p + 2;
    }
    MacroString* s;
    if (!EvalString(p, s)) return nullptr;
    StoreFixed(storage, size, s);
    return p;
}

static uint8_t* AssignMemberFixed(uint8_t* p) {
    uint16_t off = GetU16(p);
    uint16_t size = GetU16(p + 2);
    p += 4;
    if (!Expect(p, '=')) return nullptr;
    MacroString* s;
    if (!EvalString(p, s)) return nullptr;
    uint8_t* storage = DataAt(off, size);
    if (!storage) {
        ReleaseString(s);
        return nullptr;
    }
    StoreFixed(storage, size, s);
    return p;
}

static uint8_t* AssignMemberArray(uint8_t token, uint8_t* p) {
    uint16_t off = GetU16(p);
    uint16_t bound = GetU16(p + 2);
    p += 4;
    uint16_t index;
    if (!StatementSubscript(p, bound, index) || !Expect(p, '=')) return nullptr;
    int32_t v;
    if (!EvalInt(p, v)) return nullptr;
    int size = token == TK_MEMBER_LONG_ARRAY ? 4 : 2;
    uint8_t* element = DataAt(off + (uint32_t)index * size, (uint32_t)size);
    if (!element) return nullptr;
    if (size == 4) PutI32(element, v);
    else PutU16(element, (uint16_t)v);
    return p;
}

static uint8_t* ClearType(uint8_t* p) {
    uint16_t off = GetU16(p);
    p += 2;
    if (!Expect(p, '=')) return nullptr;
    if (*p != TK_SMALL) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    p++;
    uint8_t* rec = VariableRecord(off, REC_TYPE, 3);
    if (!rec) return nullptr;
    uint8_t* bytes = DataAt(off + 3u, GetU16(rec + 1));
    if (!bytes) return nullptr;
    std::memset(bytes, 0, GetU16(rec + 1));
    return p;
}

// ---- procedures

// Binds the arguments at the evaluator's cursor to the parameters of a
// procedure record; errors go to the evaluator's error code.
static bool BindArguments(uint8_t* proc) {
    uint8_t* params = proc + 1 + PROC_PARAMS;
    if (GetU16(params) == 0) return true;
    uint8_t*& cursor = EvalCursor();
    if (*cursor == TK_END || *cursor == ':' || *cursor == ')') {
        SetCalcError(14);
        return false;
    }
    int n = 0;
    for (;;) {
        int16_t type;
        intptr_t v = EvalArgument(&type);
        if (CalcError()) return false;
        uint16_t slot = n < 10 ? GetU16(params + 2 * n) : 0;
        uint8_t* rec = slot ? DataAt(slot, 1) : nullptr;
        if (!slot || !rec) {
            if (type == TYPE_STRING) ReleaseString((MacroString*)v);
            if (!slot) SetCalcError(13);
            return false;
        }
        uint8_t kind = rec[0];
        if (kind != REC_LONG && kind != REC_INT && kind != REC_STRING) {
            if (type == TYPE_STRING) ReleaseString((MacroString*)v);
            SetCalcError(15);
            return false;
        }
        if ((type == TYPE_STRING) != (kind == REC_STRING)) {
            if (type == TYPE_STRING) ReleaseString((MacroString*)v);
            SetCalcError(9);
            return false;
        }
        rec = DataAt(slot, kind == REC_LONG ? 5 : kind == REC_INT ? 3 : 1 + STRING_VALUE_SIZE);
        if (!rec) return false;
        if (kind == REC_STRING) StoreString(rec + 1, (MacroString*)v);
        else if (kind == REC_LONG) PutI32(rec + 1, (int32_t)v);
        else PutU16(rec + 1, (uint16_t)v);
        n++;
        if (*cursor != ',') break;
        cursor++;
    }
    if (n < 10 && GetU16(params + 2 * n) != 0) {
        SetCalcError(14);
        return false;
    }
    return true;
}

static uint8_t* CallSub(uint8_t* p) {
    MacroContext& ctx = Ctx();
    uint16_t off = GetU16(p);
    p += 2;
    uint8_t* rec = VariableRecord(off, REC_PROC, 1 + PROC_RECORD_SIZE);
    if (!rec) return nullptr;
    if (rec[1 + PROC_KIND] != 0) {
        RaiseRuntimeError(23);
        return nullptr;
    }
    if (ctx.SubDepth >= 10 || ctx.SubDepth < 0) {
        RaiseRuntimeError(22);
        return nullptr;
    }
    uint8_t* bound = RunCompiledArguments(p - 3);
    if (!bound) return nullptr;
    if (bound != p - 3) {
        p = bound;
    } else {
        uint8_t* saved = EvalCursor();
        EvalCursor() = p;
        SetCalcError(0);
        bool ok = BindArguments(rec);
        p = EvalCursor();
        EvalCursor() = saved;
        if (!ok) {
            RaiseRuntimeErrorCode(CalcError());
            return nullptr;
        }
    }
    ctx.ReturnLine[ctx.SubDepth] = *currentNextLine;
    ctx.ReturnCode[ctx.SubDepth] = CodeOffset(p);
    ctx.SubDepth++;
    return JumpTo(GetU16(rec + 1 + PROC_ENTRY));
}

static uint8_t* EndSub() {
    MacroContext& ctx = Ctx();
    if (ctx.SubDepth <= 0 || ctx.SubDepth > 10) return nullptr;
    ctx.SubDepth--;
    *currentNextLine = ctx.ReturnLine[ctx.SubDepth];
    uint16_t back = ctx.ReturnCode[ctx.SubDepth];
    if (back == 0) return nullptr;  // the procedure the run started in
    return JumpTo(back);
}

int RunNestedFunction(uint16_t entry) {
    MacroContext& ctx = Ctx();
    if (ctx.FunctionDepth > 10) {
        SetCalcError(24);
        return 0;
    }
    ctx.FunctionDepth++;
    uint16_t pc = entry;
    int result = 1;
    while (pc != MACRO_PC_DONE) {
        if (ExecMacro1(&pc, 0) == 0) {
            result = 0;
            break;
        }
    }
    ctx.FunctionDepth--;
    return result;
}

intptr_t CallUserFunction(uint16_t procOffset, int16_t* type) {
    uint8_t* rec = DataAt(procOffset, 1 + PROC_RECORD_SIZE);
    if (!rec) return 0;
    if (rec[0] != REC_PROC) {
        SetCalcError(15);
        return 0;
    }
    uint8_t kind = rec[1 + PROC_KIND];
    if (kind == 0) {
        SetCalcError(17);
        return 0;
    }
    if (!ExpectChar('(') || !BindArguments(rec) || !ExpectChar(')')) return 0;
    uint8_t* saved = EvalCursor();
    int ran = RunNestedFunction(GetU16(rec + 1 + PROC_ENTRY));
    EvalCursor() = saved;
    if (CalcError()) return 0;
    if (!ran) {
        SetCalcError(33);
        return 0;
    }
    uint16_t result = GetU16(rec + 1 + PROC_RESULT);
    if (kind == REC_STRING) {
        uint8_t* r = DataAt(result, 1 + STRING_VALUE_SIZE);
        if (!r) return 0;
        *type = TYPE_STRING;
        return (intptr_t)MakeTempString(r + 1, nullptr);
    }
    uint8_t* r = DataAt(result, kind == REC_LONG ? 5 : 3);
    if (!r) return 0;
    return kind == REC_LONG ? GetI32(r + 1) : (int16_t)GetU16(r + 1);
}

// ---- control flow

static bool ForTest(const uint8_t* rec, int32_t value) {
    int32_t limit = GetI32(rec + FOR_LIMIT);
    return GetI32(rec + FOR_STEP) > 0 ? value <= limit : value >= limit;
}

static uint8_t* ExecFor(uint8_t* p) {
    uint8_t* rec = p;
    p += FOR_RECORD_SIZE;
    uint8_t token = *p;
    if (token != TK_LONG && token != TK_INT) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    uint16_t off = GetU16(p + 1);
    p += 3;
    bool isLong = token == TK_LONG;
    uint8_t* var = VariableRecord(off, token, isLong ? 5 : 3);
    if (!var) return nullptr;
    PutU16(rec + FOR_KIND, token);
    PutU16(rec + FOR_VAR, (uint16_t)(off + 1));
    int32_t start, limit, step;
    if (!Expect(p, '=') || !EvalInt(p, start)) return nullptr;
    PutI32(rec + FOR_START, start);
    if (isLong) PutI32(var + 1, start);
    else PutU16(var + 1, (uint16_t)start);
    if (p[0] != TK_WORD || p[1] != W_TO) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    p += 2;
    if (!EvalInt(p, limit)) return nullptr;
    if (p[0] == TK_WORD && p[1] == W_STEP) {
        p += 2;
        if (!EvalInt(p, step)) return nullptr;
        if (step == 0) {
            RaiseRuntimeError(21);
            return nullptr;
        }
    } else {
        step = start <= limit ? 1 : -1;
    }
    PutI32(rec + FOR_LIMIT, limit);
    PutI32(rec + FOR_STEP, step);
    PutU16(rec + FOR_BODY, CodeOffset(p));
    int32_t value = isLong ? GetI32(var + 1) : (int16_t)GetU16(var + 1);
    return ForTest(rec, value) ? p : JumpTo(GetU16(rec + FOR_EXIT));
}

[[gnu::always_inline]] static inline uint8_t* ExecNext(uint8_t* p) {
    uint16_t forAt = GetU16(p);
    p += 2;
    uint8_t* header = CodeRecord(forAt, 2 + FOR_RECORD_SIZE);
    if (!header) return nullptr;
    uint8_t* rec = header + 2;
    uint16_t kind = GetU16(rec + FOR_KIND);
    bool isLong = kind == TK_LONG;
    if (header[0] != TK_WORD || header[1] != W_FOR || (kind != TK_LONG && kind != TK_INT)) {
        RaiseRuntimeError(15);
        return nullptr;
    }
    uint8_t* value = DataAt(GetU16(rec + FOR_VAR), isLong ? 4 : 2);
    if (!value) return nullptr;
    // Everything is read before the variable is written: the write may
    // alias any of it as far as the compiler knows.
    int32_t step = GetI32(rec + FOR_STEP), limit = GetI32(rec + FOR_LIMIT);
    uint16_t body = GetU16(rec + FOR_BODY);
    const MacroContext& ctx = Ctx();
    uint8_t* target = body != 0 && body < ctx.CodeUsed && ctx.CodeSeg ? ctx.CodeSeg + body : nullptr;
    int32_t v;
    if (isLong) {
        v = (int32_t)((uint32_t)GetI32(value) + (uint32_t)step);
        PutI32(value, v);
    } else {
        uint16_t w = (uint16_t)(GetU16(value) + (uint16_t)step);
        PutU16(value, w);
        v = (int16_t)w;
    }
    if (!(step > 0 ? v <= limit : v >= limit)) return p;
    return target ? target : JumpTo(body);
}

static uint8_t* SkipThen(uint8_t* p) {
    if (p[0] == TK_WORD && p[1] == W_THEN) p += 2;
    return p;
}

static uint8_t* ExecIf(uint8_t* p) {
    uint8_t* rec = p;
    p += IF_RECORD_SIZE;
    int32_t cond;
    if (!EvalInt(p, cond)) return nullptr;
    p = SkipThen(p);
    if (cond) {
        PutU16(rec, 1);
        return p;
    }
    uint16_t next = GetU16(rec + 2);
    if (next == 0) return NEXT_LINE;
    PutU16(rec, 0);
    return JumpTo(next);
}

static uint8_t* OwnerRecord(uint8_t* branch) {
    uint8_t* owner = CodeRecord(GetU16(branch), 2 + IF_RECORD_SIZE);
    if (!owner) return nullptr;
    if (owner[0] != TK_WORD || owner[1] != W_IF) {
        RaiseRuntimeError(15);
        return nullptr;
    }
    return owner + 2;
}

static uint8_t* ExecElseIf(uint8_t* p) {
    uint8_t* branch = p;
    p += IF_RECORD_SIZE;
    uint8_t* owner = OwnerRecord(branch);
    if (!owner) return nullptr;
    if (GetU16(owner) == 1) return JumpTo(GetU16(owner + 4));
    int32_t cond;
    if (!EvalInt(p, cond)) return nullptr;
    p = SkipThen(p);
    if (cond) {
        PutU16(owner, 1);
        return p;
    }
    return JumpTo(GetU16(branch + 2));
}

static uint8_t* ExecElse(uint8_t* p) {
    uint8_t* owner = OwnerRecord(p);
    if (!owner) return nullptr;
    if (GetU16(owner) == 1) return JumpTo(GetU16(p + 4));
    PutU16(owner, 1);
    return p + IF_RECORD_SIZE;
}

static uint8_t* ExecDoTest(uint8_t* p, bool exitWhenTrue) {
    uint8_t* rec = p;
    p += DO_RECORD_SIZE;
    int32_t cond;
    if (!EvalInt(p, cond)) return nullptr;
    return (cond != 0) == exitWhenTrue ? JumpTo(GetU16(rec)) : p;
}

static uint8_t* ExecLoopTest(uint8_t* p, bool againWhenTrue) {
    uint16_t doAt = GetU16(p);
    p += 2;
    int32_t cond;
    if (!EvalInt(p, cond)) return nullptr;
    return (cond != 0) == againWhenTrue ? JumpTo(doAt) : p;
}

static uint8_t* ExecPrint(uint8_t* p) {
    MACROFUNC callback = MacroCallback();
    if (*p == TK_END || *p == ':') {
        if (callback) callback(-2, 0, (intptr_t) "", 0);
    } else {
        MacroString* s;
        if (!EvalString(p, s)) return nullptr;
        if (s->Kind != REC_STRING) {
            RaiseRuntimeError(15);
            return nullptr;
        }
        if (callback) callback(-2, 0, (intptr_t)s->Text, 0);
        ReleaseString(s);
    }
    return StopFlag() ? nullptr : p;
}

static uint8_t* ExecStatement(uint8_t* p) {
    uint8_t code = *p++;
    switch (code) {
    case W_FOR: return ExecFor(p);
    case W_NEXT: return ExecNext(p);
    case W_IF: return ExecIf(p);
    case W_ELSEIF: return ExecElseIf(p);
    case W_ELSE: return ExecElse(p);
    case W_END_IF: return p;
    case W_END:
        SetStopFlag(true);
        ranEnd = true;
        return nullptr;
    case W_END_SUB: return EndSub();
    case W_PRINT: return *p == '#' ? ExecPrintToFile(p) : ExecPrint(p);
    case W_DO: return p + DO_RECORD_SIZE;
    case W_DO_UNTIL: return ExecDoTest(p, true);
    case W_DO_WHILE: return ExecDoTest(p, false);
    case W_LOOP: return JumpTo(GetU16(p));
    case W_LOOP_UNTIL: return ExecLoopTest(p, false);
    case W_LOOP_WHILE: return ExecLoopTest(p, true);
    case W_EXIT_FOR: {
        uint8_t* rec = CodeRecord(GetU16(p), FOR_RECORD_SIZE);
        return rec ? JumpTo(GetU16(rec + FOR_EXIT)) : nullptr;
    }
    case W_EXIT_DO: {
        uint8_t* rec = CodeRecord(GetU16(p), DO_RECORD_SIZE);
        return rec ? JumpTo(GetU16(rec)) : nullptr;
    }
    case W_END_FUNCTION: return nullptr;  // ends the nested run of the function
    case 0x23: case 0x3A: case 0x9D:
        return ExecKeyStatement(code, p);
    case 0x24: case 0x27: case 0x28: case 0x2B: case 0x2C: case 0x2D: case 0x2E:
    case 0x30: case 0x31: case 0x32: case 0xB9:
        return ExecFileStatement(code, p);
    case 0x25: case 0x29: case 0x33: case 0x34: case 0x36: case 0x39:
        return ExecWaitStatement(code, p);
    case 0x22: case 0x26: case 0x37: case 0x38: case 0x3B: case 0x3E: case 0xD8:
        return ExecMiscStatement(code, p);
    case 0x3C: case 0x3D: case 0xCC: case 0xCE: case 0xCF: case 0xD0: case 0xD2: case 0xD3:
        return ExecDialogStatement(code, p);
    }
    RaiseRuntimeError(19);
    return nullptr;
}

static uint8_t* ExecToken(uint8_t token, uint8_t* p) {
    switch (token) {
    case TK_WORD: return ExecStatement(p);
    case TK_LONG: case TK_INT: case TK_MEMBER_LONG: case TK_MEMBER_INT:
        return AssignScalar(token, p);
    case TK_LONG_ARRAY: case TK_INT_ARRAY: case TK_STRING_ARRAY:
        return AssignArray(token, p);
    case TK_STRING: return AssignString(p);
    case TK_FIXED: return AssignFixed(p);
    case TK_TYPE_CLEAR: return ClearType(p);
    case TK_MEMBER_LONG_ARRAY: case TK_MEMBER_INT_ARRAY:
        return AssignMemberArray(token, p);
    case TK_MEMBER_FIXED: return AssignMemberFixed(p);
    case TK_PROC: return CallSub(p);
    case TK_DLL_CALL: return CallDeclaredDllFunction(p, nullptr);
    case TK_MEMBER:
    case TK_GLOBAL_MEMBER: {
        uint16_t row = GetU16(p);
        return ExecEditorPropertyStatement((uint16_t)(row | (token == TK_GLOBAL_MEMBER ? 0x8000 : 0)), p + 2);
    }
    }
    RaiseRuntimeError(19);
    return nullptr;
}

// The statements of a line from p on, after its first ones if ExecMacro1
// ran them itself; nextLine is where the line ends.
static int32_t RunLine(uint16_t* pc, uint16_t nextLine, uint8_t* p) {
    uint16_t* outerNextLine = currentNextLine;
    currentNextLine = &nextLine;
    bool outerEnd = ranEnd;
    ranEnd = false;
    for (;;) {
        if (StopFlag()) {
            *pc = MACRO_PC_DONE;
            break;
        }
        uint8_t token = *p++;
        if (token == TK_END) {
            *pc = CodeOffset(p);
            break;
        }
        if (token == ':') continue;
        uint8_t* next = ExecToken(token, p);
        if (StopFlag() || !next) {
            *pc = MACRO_PC_DONE;
            break;
        }
        if (next == NEXT_LINE) {
            *pc = nextLine;
            break;
        }
        p = next;
    }
    int32_t result = ranEnd ? 2 : 1;
    ranEnd = outerEnd;
    currentNextLine = outerNextLine;
    return result;
}

static bool polledRun;

void ResetAbortPoll() {
    pollCounter = 0;
    polledRun = false;
}

bool RanWithAbortPoll() { return polledRun; }

extern "C" VJ_EXPORT int32_t ExecMacro1(uint16_t* pc, int16_t noPoll) {
    MacroContext& ctx = Ctx();
    if (!pc) return 1;
    if (!noPoll) {
        polledRun = true;
        int before = pollCounter++;
        if (before > 50) {
            pollCounter = 0;
            if (!Switches().StopDispatchEvent && AbortPoll(Switches().StopMacro)) {
                *pc = MACRO_PC_DONE;
                SetStopFlag(true);
                return 0;
            }
        }
    }
    // The line's offset is read once: *pc is written when the line is done.
    uint16_t at = *pc;
    if (!ctx.CodeSeg || at >= ctx.CodeUsed) {
        *pc = MACRO_PC_DONE;
        return 1;
    }
    uint8_t length = ctx.CodeSeg[at];
    if (length <= 4 && (length == 0 || length == 4)) {
        *pc = (uint16_t)(at + (length ? 4 : 1));
        return 1;
    }
    if (length < 4 || at + length > ctx.CodeUsed) {
        MacroTrace("\n\a Cseg[%s:%u]%x %x----- error -----\n", "interpreter", 3, at, ctx.CodeUsed);
        RaiseRuntimeError(15);
        *pc = MACRO_PC_DONE;
        return 1;
    }
    uint16_t nextLine = (uint16_t)(at + length);
    SetRuntimeLine(GetU16(ctx.CodeSeg + at + 1));
    uint8_t* p = ctx.CodeSeg + at + 3;
    if (StopFlag()) {
        *pc = MACRO_PC_DONE;
        return 1;
    }
    // Integer assignments (to variables and to elements), loop statements
    // and branches run here one after another, without the set-up the
    // statements that call, return or end need; at any other statement the
    // line continues in RunLine, with the same next line (a jump lands
    // inside another line, whose end then ends this run of the line, as in
    // RunLine).
    for (;;) {
        uint8_t* next;
        uint8_t t = p[0];
        switch (t) {
        case TK_LONG:
        case TK_INT:
            next = RunCompiledAssignment(p);
            if (next == p) next = AssignScalar(t, p + 1);
            break;
        case TK_LONG_ARRAY:
        case TK_INT_ARRAY:
            next = RunCompiledAssignment(p);
            if (next == p) next = AssignArray(t, p + 1);
            break;
        case TK_WORD:
            if (GeneralEvaluation()) return RunLine(pc, nextLine, p);
            // The loops and branches, the end of a sub (a return, or the
            // end of the run) and the end of a function (the end of its
            // nested run): none of them ends the run with `end`.
            switch (p[1]) {
            case W_NEXT: next = ExecNext(p + 2); break;
            case W_IF: next = ExecIf(p + 2); break;
            case W_ELSEIF: next = ExecElseIf(p + 2); break;
            case W_ELSE: next = ExecElse(p + 2); break;
            case W_END_IF: next = p + 2; break;
            case W_DO: next = p + 2 + DO_RECORD_SIZE; break;
            case W_DO_UNTIL: next = ExecDoTest(p + 2, true); break;
            case W_DO_WHILE: next = ExecDoTest(p + 2, false); break;
            case W_LOOP: next = JumpTo(GetU16(p + 2)); break;
            case W_LOOP_UNTIL: next = ExecLoopTest(p + 2, false); break;
            case W_LOOP_WHILE: next = ExecLoopTest(p + 2, true); break;
            case W_END_SUB: {
                // The line goes on where the call was, to the next line
                // of the call's line.
                uint16_t* outerNextLine = currentNextLine;
                uint16_t line = nextLine;
                currentNextLine = &line;
                next = EndSub();
                currentNextLine = outerNextLine;
                nextLine = line;
                break;
            }
            case W_END_FUNCTION: next = nullptr; break;  // ends the nested run of the function
            default: return RunLine(pc, nextLine, p);
            }
            break;
        case TK_PROC: {
            if (GeneralEvaluation()) return RunLine(pc, nextLine, p);
            // A sub's call returns to this line's next line.
            uint16_t* outerNextLine = currentNextLine;
            uint16_t line = nextLine;
            currentNextLine = &line;
            next = CallSub(p + 1);
            currentNextLine = outerNextLine;
            break;
        }
        default: return RunLine(pc, nextLine, p);
        }
        if (StopFlag() || !next) {
            *pc = MACRO_PC_DONE;
            return 1;
        }
        if (next == NEXT_LINE) {
            *pc = nextLine;
            return 1;
        }
        while (*next == ':') next++;
        if (*next == TK_END) {
            *pc = CodeOffset(next + 1);
            return 1;
        }
        p = next;
    }
}
