// The expression evaluator: an operator-precedence parser straight over the
// compiled tokens, with a stack of 50 pending operators, and the argument
// readers that the built-in functions share.  Values are 32-bit integers or
// pool temporaries (MacroString pointers).  Integer arithmetic wraps at 32
// bits: it is done in unsigned arithmetic, and the one quotient that does
// not fit (the smallest number divided by -1) wraps instead of trapping.
#include <cstdarg>
#include <cstring>

#include "macroengine/engine.h"

[[maybe_unused]] static const char Version[] = "@(#)evaluator.cpp version=1";

enum { CLASS_INT = 1, CLASS_STRING = 2, CLASS_OPERATOR = 3, CLASS_END = 4, CLASS_PAREN = 6 };
constexpr int UNARY_MINUS = 126;

struct StackEntry {
    intptr_t Left;
    uint8_t Precedence;
    uint8_t Operator;
    uint8_t Type;
};

static uint8_t* cursor;
static int errorCode;
static int tokenClass;
static StackEntry stack[STACK_DEPTH];
static int depth;

uint8_t*& EvalCursor() { return cursor; }
void SetCalcError(int code) { errorCode = code; }
int CalcError() { return errorCode; }

static constexpr const uint8_t* precedence = precedenceTable.Of;

void ResetEvaluator() {
    depth = 0;
    errorCode = 0;
}

static inline bool IsOperatorByte(uint8_t t) { return precedence[t] != 0; }
static_assert([] {
    const uint8_t operators[] = {'&', '*', '+', '-', '/', '<', '=', '>', '\\', '|', TK_NE, TK_GE, TK_LE, TK_OR,
                                 TK_AND, TK_NOT, TK_MOD, TK_XOR, TK_IMP, TK_EQV, TK_SHR, TK_SHL};
    int n = 0;
    for (uint8_t op : operators) n += precedenceTable.Of[op] != 0;
    for (int b = 0; b < 256; b++) n -= precedenceTable.Of[b] != 0;
    return n == 0 && sizeof operators == 22;
}(), "the operator bytes are exactly those with a precedence");

// Reads an element index after an array token; false after an error.
static bool ReadIndex(uint16_t bound, uint16_t* index) {
    if (!ReadSubscript(index)) return false;
    if (*index > bound) {
        SetCalcError(11);
        return false;
    }
    return true;
}

// A long or integer variable (t is its token), with its ++ or -- after it.
static inline intptr_t ReadScalar(uint8_t t) {
    uint16_t off = GetU16(cursor);
    cursor += 2;
    bool isLong = t == TK_LONG;
    uint8_t* rec = DataAt(off, isLong ? 5 : 3);
    if (!rec) return 0;
    if (rec[0] != t) {
        SetCalcError(15);
        return 0;
    }
    int32_t v = isLong ? GetI32(rec + 1) : (int16_t)GetU16(rec + 1);
    int step = 0;
    if (cursor[0] == '+' && cursor[1] == '+') step = 1;
    if (cursor[0] == '-' && cursor[1] == '-') step = -1;
    if (step) {
        cursor += 2;
        if (isLong) PutI32(rec + 1, (int32_t)((uint32_t)v + (uint32_t)step));
        else PutU16(rec + 1, (uint16_t)(v + step));
    }
    return v;
}

// Arrays and strings (scalars are read by ReadScalar).
static intptr_t ReadVariable(uint8_t t, int16_t* type) {
    uint16_t off = GetU16(cursor);
    cursor += 2;
    switch (t) {
    case TK_LONG_ARRAY:
    case TK_INT_ARRAY:
    case TK_STRING_ARRAY: {
        uint8_t* rec = DataAt(off, 3);
        if (!rec) return 0;
        if (rec[0] != t) {
            SetCalcError(15);
            return 0;
        }
        uint16_t index;
        if (!ReadIndex(GetU16(rec + 1), &index)) return 0;
        int size = t == TK_LONG_ARRAY ? 4 : t == TK_INT_ARRAY ? 2 : STRING_VALUE_SIZE;
        uint8_t* element = DataAt(off + 3u + (uint32_t)index * size, size);
        if (!element) return 0;
        if (t == TK_LONG_ARRAY) return GetI32(element);
        if (t == TK_INT_ARRAY) return (int16_t)GetU16(element);
        *type = TYPE_STRING;
        return (intptr_t)MakeTempString(element, nullptr);
    }
    case TK_STRING: {
        uint8_t* rec = DataAt(off, 1 + STRING_VALUE_SIZE);
        if (!rec) return 0;
        if (rec[0] != REC_STRING) {
            SetCalcError(15);
            return 0;
        }
        *type = TYPE_STRING;
        return (intptr_t)MakeTempString(rec + 1, nullptr);
    }
    case TK_FIXED: {
        uint8_t* rec = DataAt(off, 1 + STRING_VALUE_SIZE);
        if (!rec) return 0;
        if (rec[0] != REC_FIXED) {
            SetCalcError(15);
            return 0;
        }
        const char* text = GetPtr(rec + 3);
        *type = TYPE_STRING;
        return (intptr_t)TempStringFromText(text, FixedTextLength(text, GetU16(rec + 1)));
    }
    }
    return 0;
}

static intptr_t ReadMember(uint8_t t, int16_t* type) {
    uint16_t off = GetU16(cursor);
    cursor += 2;
    switch (t) {
    case TK_MEMBER_LONG: {
        uint8_t* p = DataAt(off, 4);
        return p ? GetI32(p) : 0;
    }
    case TK_MEMBER_INT: {
        uint8_t* p = DataAt(off, 2);
        return p ? (int16_t)GetU16(p) : 0;
    }
    case TK_MEMBER_LONG_ARRAY:
    case TK_MEMBER_INT_ARRAY: {
        uint16_t bound = GetU16(cursor);
        cursor += 2;
        uint16_t index;
        if (!ReadIndex(bound, &index)) return 0;
        int size = t == TK_MEMBER_LONG_ARRAY ? 4 : 2;
        uint8_t* p = DataAt(off + (uint32_t)index * size, size);
        if (!p) return 0;
        return size == 4 ? GetI32(p) : (int16_t)GetU16(p);
    }
    case TK_MEMBER_FIXED: {
        uint16_t size = GetU16(cursor);
        cursor += 2;
        uint8_t* p = DataAt(off, size);
        if (!p) return 0;
        *type = TYPE_STRING;
        return (intptr_t)TempStringFromText((const char*)p, FixedTextLength((const char*)p, size));
    }
    }
    return 0;
}

// The tokens of EvalPrimary other than constants, scalars, parentheses and
// operators; t is already consumed.
static intptr_t EvalOtherPrimary(uint8_t t, int16_t* type) {
    switch (t) {
    case TK_LONG_ARRAY: case TK_INT_ARRAY:
    case TK_STRING: case TK_STRING_ARRAY: case TK_FIXED: {
        intptr_t v = ReadVariable(t, type);
        tokenClass = *type == TYPE_STRING ? CLASS_STRING : CLASS_INT;
        return v;
    }
    case TK_MEMBER_LONG: case TK_MEMBER_INT: case TK_MEMBER_LONG_ARRAY:
    case TK_MEMBER_INT_ARRAY: case TK_MEMBER_FIXED: {
        intptr_t v = ReadMember(t, type);
        tokenClass = *type == TYPE_STRING ? CLASS_STRING : CLASS_INT;
        return v;
    }
    case TK_PROC: {
        uint16_t off = GetU16(cursor);
        cursor += 2;
        intptr_t v = CallUserFunction(off, type);
        tokenClass = *type == TYPE_STRING ? CLASS_STRING : CLASS_INT;
        return v;
    }
    case TK_DLL_CALL: {
        int32_t result = 0;
        uint8_t* next = CallDeclaredDllFunction(cursor, &result);
        if (!next) {
            if (!errorCode) errorCode = 28;
            return 0;
        }
        cursor = next;
        tokenClass = CLASS_INT;
        return result;
    }
    case TK_MEMBER:
    case TK_GLOBAL_MEMBER: {
        uint16_t row = GetU16(cursor);
        cursor += 2;
        intptr_t v = GetEditorProperty((uint16_t)(row | (t == TK_GLOBAL_MEMBER ? 0x8000 : 0)), type);
        tokenClass = *type == TYPE_STRING ? CLASS_STRING : CLASS_INT;
        return v;
    }
    case TK_WORD:
        if (*cursor >= 0x80) {
            intptr_t v = CallBuiltin(type);
            tokenClass = *type == TYPE_STRING ? CLASS_STRING : CLASS_INT;
            return v;
        }
        break;
    }
    cursor--;
    tokenClass = CLASS_END;
    return 0;
}

// The token at the cursor: a value (class integer or string), an operator,
// a parenthesis, or the end of the expression (left at the cursor).  The
// common tokens are read here, inline in the evaluator's loops.
static inline intptr_t EvalPrimary(int16_t* type) {
    *type = TYPE_INT;
    uint8_t t = *cursor++;
    tokenClass = CLASS_INT;
    if (t >= TK_SMALL && t <= TK_SMALL + 10) return t - TK_SMALL;
    switch (t) {
    case TK_INT8: return *cursor++;
    case TK_INT16: {
        int16_t v = (int16_t)GetU16(cursor);
        cursor += 2;
        return v;
    }
    case TK_INT32: {
        int32_t v = GetI32(cursor);
        cursor += 4;
        return v;
    }
    case TK_LONG: case TK_INT: return ReadScalar(t);
    case '(':
    case ')':
        tokenClass = CLASS_PAREN;
        return t;
    case TK_END: case ',': case ':':
        cursor--;
        tokenClass = CLASS_END;
        return 0;
    }
    if (IsOperatorByte(t)) {
        tokenClass = CLASS_OPERATOR;
        return t;
    }
    return EvalOtherPrimary(t, type);
}

// An integer operator's result; a failure sets error (3: no such operator
// for integers, 6: division by zero) and gives 0.
[[gnu::always_inline]] static inline int32_t IntegerResult(uint8_t op, int32_t left, int32_t right, int& error) {
    uint32_t l = (uint32_t)left, r = (uint32_t)right;
    switch (op) {
    case '+': return (int32_t)(l + r);
    case '-': return (int32_t)(l - r);
    case '*': return (int32_t)(l * r);
    case '/':
    case '\\':
        if (right == 0) break;
        if (right == -1) return (int32_t)(0u - l);  // wraps for the smallest number
        return left / right;
    case TK_MOD:
        if (right == 0) break;
        if (right == -1) return 0;
        return left % right;
    case '<': return left < right ? -1 : 0;
    case '>': return left > right ? -1 : 0;
    case '=': return left == right ? -1 : 0;
    case TK_NE: return left != right ? -1 : 0;
    case TK_GE: return left >= right ? -1 : 0;
    case TK_LE: return left <= right ? -1 : 0;
    case TK_AND: return (int32_t)(l & r);
    case TK_OR:
    case '|': return (int32_t)(l | r);
    case TK_XOR: return (int32_t)(l ^ r);
    case TK_IMP: return (int32_t)(~l | r);
    case TK_EQV: return (int32_t)~(l ^ r);
    case TK_NOT: return (int32_t)~r;
    case TK_SHR: return (r & 0xFF) >= 32 ? 0 : (int32_t)(l >> (r & 0xFF));
    case TK_SHL: return (r & 0xFF) >= 32 ? 0 : (int32_t)(l << (r & 0xFF));
    default:
        error = 3;
        return 0;
    }
    error = 6;
    return 0;
}

static inline int32_t ApplyInteger(uint8_t op, int32_t left, int32_t right) {
    int error = 0;
    int32_t v = IntegerResult(op, left, right, error);
    if (error) SetCalcError(error);
    return v;
}

// ApplyOperator for strings and for operands of different types.
static intptr_t ApplyMixedOperator(intptr_t right, int16_t* type) {
    StackEntry e = stack[--depth];
    if (e.Type != *type) {
        if (*type == TYPE_STRING) ReleaseString((MacroString*)right);
        if (e.Type == TYPE_STRING) ReleaseString((MacroString*)e.Left);
        SetCalcError(9);
        return 0;
    }
    if (*type == TYPE_INT) return ApplyInteger(e.Operator, (int32_t)e.Left, (int32_t)right);
    MacroString* a = (MacroString*)e.Left;
    MacroString* b = (MacroString*)right;
    intptr_t result = 0;
    *type = TYPE_INT;
    if (!a || !b || a->Kind != REC_STRING || b->Kind != REC_STRING) {
        SetCalcError(15);
    } else {
        switch (e.Operator) {
        case '&':
        case '+': {
            MacroString* joined = JoinStrings(a, b);
            result = (intptr_t)joined;
            *type = TYPE_STRING;
            if (joined == a) {
                ReleaseString(b);
                return result;
            }
            break;
        }
        case '<': case '>': case TK_GE: case TK_LE: case '=': case TK_NE:
            result = CompareTexts(e.Operator, a->Text, a->LengthWord & LW_LENGTH, b->Text, b->LengthWord & LW_LENGTH);
            break;
        default: SetCalcError(3); break;
        }
    }
    ReleaseString(a);
    ReleaseString(b);
    return result;
}

// Pops the top entry and applies it with the running result (of the given
// type, which becomes the result's) as its right operand.
static inline intptr_t ApplyOperator(intptr_t right, int16_t& type) {
    const StackEntry& e = stack[depth - 1];
    if (e.Type == TYPE_INT && type == TYPE_INT) {
        depth--;
        return ApplyInteger(e.Operator, (int32_t)e.Left, (int32_t)right);
    }
    int16_t t = type;
    intptr_t v = ApplyMixedOperator(right, &t);
    type = t;
    return v;
}

// An integer constant or a long or integer variable at the cursor, read
// inline: false (nothing read) for any other token, and for a variable
// whose record the general path has to report.
static inline bool ReadPlainInteger(intptr_t& value) {
    uint8_t* c = cursor;
    uint8_t t = *c;
    if (t >= TK_SMALL && t <= TK_SMALL + 10) {
        value = t - TK_SMALL;
        cursor = c + 1;
        return true;
    }
    switch (t) {
    case TK_INT8:
        value = c[1];
        cursor = c + 2;
        return true;
    case TK_INT16:
        value = (int16_t)GetU16(c + 1);
        cursor = c + 3;
        return true;
    case TK_INT32:
        value = GetI32(c + 1);
        cursor = c + 5;
        return true;
    case TK_LONG:
    case TK_INT:
        break;
    default:
        return false;
    }
    bool isLong = t == TK_LONG;
    uint32_t off = GetU16(c + 1);
    const MacroContext& ctx = runningContext;
    if (off == 0 || off + (isLong ? 5u : 3u) > ctx.DataUsed || !ctx.DataSeg) return false;
    uint8_t* rec = ctx.DataSeg + off;
    if (rec[0] != t) return false;
    c += 3;
    int32_t v = isLong ? GetI32(rec + 1) : (int16_t)GetU16(rec + 1);
    int step = 0;
    if (c[0] == '+' && c[1] == '+') step = 1;
    if (c[0] == '-' && c[1] == '-') step = -1;
    if (step) {
        c += 2;
        if (isLong) PutI32(rec + 1, (int32_t)((uint32_t)v + (uint32_t)step));
        else PutU16(rec + 1, (uint16_t)(v + step));
    }
    cursor = c;
    value = v;
    return true;
}

static intptr_t EvalOperand(int16_t* type) {
    for (;;) {
        intptr_t v = EvalPrimary(type);
        if (errorCode) return 0;
        if (tokenClass == CLASS_INT || tokenClass == CLASS_STRING) return v;
        if (tokenClass == CLASS_OPERATOR && v == '+') continue;
        if (tokenClass == CLASS_OPERATOR && v == '-') return EvalSubexpression(UNARY_MINUS, 0, '-', type);
        if (tokenClass == CLASS_OPERATOR && v == TK_NOT) return EvalSubexpression(98, 0, TK_NOT, type);
        if (tokenClass == CLASS_PAREN && v == '(') {
            intptr_t inner = EvalSubexpression(0, 0, 0, type);
            if (errorCode) return 0;
            int16_t t;
            intptr_t close = EvalPrimary(&t);
            if (tokenClass != CLASS_PAREN || close != ')') {
                if (*type == TYPE_STRING) ReleaseString((MacroString*)inner);
                SetCalcError(2);
                return 0;
            }
            depth--;
            return inner;
        }
        SetCalcError(4);
        return 0;
    }
}

// Pushes (prec, left, op) and evaluates the operand after it and what
// follows, applying the pending operators that bind at least as tightly as
// the next one.  An operator after the operand continues with a new entry
// for it: a loop here, the same entries and results as a call for each.
// With haveOperand the entry is already pushed and its operand (v of type
// t) read: the loop begins after it.
static intptr_t EvalLoop(int prec, intptr_t left, int op, int16_t leftType, bool chained, bool haveOperand,
                         intptr_t v, int16_t t, int16_t* type) {
    // After a failure past an operator the caller's type is that of the
    // last left operand, as the nested calls would have passed it back.
    for (;;) {
        if (!haveOperand) {
            if (depth + 1 >= STACK_DEPTH) {
                SetCalcError(5);
                break;
            }
            stack[depth++] = StackEntry{left, (uint8_t)prec, (uint8_t)op, (uint8_t)leftType};
            // The operand and the token after it: integers, operators and
            // the end inline (they leave tokenClass alone: it is read only
            // after EvalPrimary), anything else by EvalOperand and
            // EvalPrimary.
            t = TYPE_INT;
            if (!ReadPlainInteger(v)) {
                int16_t operandType = TYPE_INT;
                v = EvalOperand(&operandType);
                t = operandType;
            }
            if (errorCode) break;
        }
        haveOperand = false;
        int16_t t2 = TYPE_INT;
        intptr_t next;
        int nextClass;
        uint8_t n = *cursor;
        if (IsOperatorByte(n)) {
            cursor++;
            next = n;
            nextClass = CLASS_OPERATOR;
        } else if (n == TK_END || n == ',' || n == ':') {
            next = 0;
            nextClass = CLASS_END;
        } else if (n == ')') {
            cursor++;
            next = n;
            nextClass = CLASS_PAREN;
        } else {
            int16_t nextType;
            next = EvalPrimary(&nextType);
            t2 = nextType;
            nextClass = tokenClass;
        }
        if (errorCode) break;
        if (nextClass == CLASS_OPERATOR) {
            int p = precedence[next];
            while (depth > 0 && stack[depth - 1].Precedence >= p) {
                v = ApplyOperator(v, t);
                if (errorCode) break;
            }
            if (errorCode) break;
            chained = true;
            prec = p;
            left = v;
            op = (int)next;
            leftType = t;
            continue;
        }
        if (nextClass == CLASS_INT || nextClass == CLASS_STRING ||
            (nextClass == CLASS_PAREN && next != ')')) {
            if (t2 == TYPE_STRING) ReleaseString((MacroString*)next);
            if (t == TYPE_STRING) ReleaseString((MacroString*)v);
            SetCalcError(4);
            break;
        }
        if (nextClass == CLASS_PAREN) cursor--;  // the caller consumes the ')'
        while (depth > 0 && stack[depth - 1].Precedence != 0) {
            v = ApplyOperator(v, t);
            if (errorCode) break;
        }
        if (errorCode) break;
        *type = t;
        return v;
    }
    if (chained) *type = leftType;
    return 0;
}

intptr_t EvalSubexpression(int prec, intptr_t left, int op, int16_t* type) {
    return EvalLoop(prec, left, op, *type, false, false, 0, TYPE_INT, type);
}

// The close of a parenthesis after a general operand left the expression's
// loop at its ')' (or at its end): the ')' is read as EvalOperand reads it
// (error 2 when it is not there) and the parenthesis's entry is removed.
static bool CloseParen(intptr_t v, int16_t type) {
    if (errorCode) return false;
    int16_t t;
    intptr_t close = EvalPrimary(&t);
    if (tokenClass != CLASS_PAREN || close != ')') {
        if (type == TYPE_STRING) ReleaseString((MacroString*)v);
        SetCalcError(2);
        return false;
    }
    depth--;
    return true;
}

// A compiled expression (its head at ops): the running value in a local,
// the left operands waiting under it on a stack of their own; a read
// pushes the running value and replaces it, an operator combines it with
// the top of the stack, or with the operand that the operation names.
static int32_t RunCompiled(const CompiledOp* ops) {
    // Every operation ends in a jump of its own to the next one's code
    // (labels as values), which the processor predicts apart.
    static const void* const dispatch[] = {
        &&done, &&done, &&opConst, &&opLong, &&opInt, &&opLongElement, &&opIntElement, &&opStoreLong, &&opStoreInt,
        &&opStringCompare, &&opCheckIndex, &&opStoreLongElement, &&opStoreIntElement, &&opBindLong, &&opBindInt,
        &&opCall,
#define OPERATOR_LABELS(f)                                                                                     \
    &&op##f##_0, &&op##f##_1, &&op##f##_2, &&op##f##_3, &&op##f##_4, &&op##f##_5, &&op##f##_6, &&op##f##_7,    \
        &&op##f##_8, &&op##f##_9, &&op##f##_10, &&op##f##_11, &&op##f##_12, &&op##f##_13, &&op##f##_14,        \
        &&op##f##_15, &&op##f##_16, &&op##f##_17, &&op##f##_18, &&op##f##_19, &&op##f##_20, &&op##f##_21
        OPERATOR_LABELS(0), OPERATOR_LABELS(1), OPERATOR_LABELS(2), OPERATOR_LABELS(3),
#undef OPERATOR_LABELS
    };
    static_assert(sizeof dispatch / sizeof dispatch[0] == COP_OPERATORS + FORM_COUNT * OPERATOR_COUNT);
    static_assert(COP_STORE_INT == 8 && COP_STRING_COMPARE == 9 && COP_STORE_INT_ELEMENT == 12 && COP_CALL == 15 && COP_OPERATORS == 16 && OPERATOR_COUNT == 22 && FORM_STACK == 0 &&
                  FORM_CONST == 1 && FORM_LONG == 2 && FORM_INT == 3);
    uint8_t* data = runningContext.DataSeg;
    int32_t waiting[STACK_DEPTH + 4];  // an element store's subscript waits under its value
    int n = 0;
    int32_t v = 0, right;
    int error = 0;
    const CompiledOp* o = ops + 1;
#define NEXT goto* dispatch[(++o)->Code]
    goto* dispatch[o->Code];
opConst:
    waiting[n++] = v;
    v = o->Value;
    NEXT;
opLong: {
    uint8_t* p = data + o->Offset;
    waiting[n++] = v;
    v = GetI32(p);
    if (o->Step) PutI32(p, (int32_t)((uint32_t)v + (uint32_t)(int8_t)o->Step));
    NEXT;
}
opInt: {
    uint8_t* p = data + o->Offset;
    waiting[n++] = v;
    v = (int16_t)GetU16(p);
    if (o->Step) PutU16(p, (uint16_t)(v + (int8_t)o->Step));
    NEXT;
}
opStoreLong:
    PutI32(data + o->Offset, v);
    NEXT;
opStoreInt:
    PutU16(data + o->Offset, (uint16_t)v);
    NEXT;
opStringCompare: {
    // The general path copies both into temporaries first: the same
    // errors, without the copies.
    const uint8_t* a = data + o->Offset;
    const uint8_t* b = data + (uint16_t)o->Value;
    if (int e = TempPairError(a, b)) {
        SetCalcError(e);
        return 0;
    }
    waiting[n++] = v;
    v = CompareTexts(o->Step, ValueText(a), ValueLength(a), ValueText(b), ValueLength(b));
    NEXT;
}
opCheckIndex:
    if ((uint16_t)v > (uint32_t)o->Value) {
        SetCalcError(11);
        return 0;
    }
    NEXT;
opStoreLongElement:
    PutI32(data + o->Offset + 4u * (uint16_t)waiting[--n], v);
    NEXT;
opStoreIntElement:
    PutU16(data + o->Offset + 2u * (uint16_t)waiting[--n], (uint16_t)v);
    NEXT;
opBindLong:
    PutI32(data + o->Offset, v);
    v = waiting[--n];
    NEXT;
opBindInt:
    PutU16(data + o->Offset, (uint16_t)v);
    v = waiting[--n];
    NEXT;
opCall: {
    // The function runs as from the general path: the entries pending on
    // the stack, its own lines compiled on their first run (the list of
    // operations may move: the position in it is kept as an index).
    const uint8_t* rec = data + o->Offset + 1;
    const CompiledCode* code = activeCompiledCode;
    size_t at = (size_t)(o - code->Ops);
    int base = depth;
    depth = base + o->Step;
    int ran = RunNestedFunction(GetU16(rec + PROC_ENTRY));
    depth = base;
    if (errorCode) return 0;
    if (!ran) {
        SetCalcError(33);
        return 0;
    }
    if (activeCompiledCode != code) {
        SetCalcError(15);
        return 0;
    }
    o = code->Ops + at;
    const uint8_t* result = data + GetU16(rec + PROC_RESULT) + 1;
    waiting[n++] = v;
    v = rec[PROC_KIND] == REC_LONG ? GetI32(result) : (int16_t)GetU16(result);
    NEXT;
}
opLongElement:
opIntElement: {
    uint16_t index = (uint16_t)v;
    if (index > (uint32_t)o->Value) {
        SetCalcError(11);
        return 0;
    }
    v = o->Code == COP_LONG_ELEMENT ? GetI32(data + o->Offset + 4u * index)
                                    : (int16_t)GetU16(data + o->Offset + 2u * index);
    NEXT;
}
    // One piece of code for each operator and form, the operator folded
    // into it.
#define OPERATOR(f, i, fetch)                                    \
    op##f##_##i : fetch;                                         \
    v = IntegerResult(OperatorBytes[i], v, right, error);        \
    if (error) goto failed;                                      \
    NEXT;
#define OPERATORS(f, fetch)                                                                               \
    OPERATOR(f, 0, fetch) OPERATOR(f, 1, fetch) OPERATOR(f, 2, fetch) OPERATOR(f, 3, fetch)               \
    OPERATOR(f, 4, fetch) OPERATOR(f, 5, fetch) OPERATOR(f, 6, fetch) OPERATOR(f, 7, fetch)               \
    OPERATOR(f, 8, fetch) OPERATOR(f, 9, fetch) OPERATOR(f, 10, fetch) OPERATOR(f, 11, fetch)             \
    OPERATOR(f, 12, fetch) OPERATOR(f, 13, fetch) OPERATOR(f, 14, fetch) OPERATOR(f, 15, fetch)           \
    OPERATOR(f, 16, fetch) OPERATOR(f, 17, fetch) OPERATOR(f, 18, fetch) OPERATOR(f, 19, fetch)           \
    OPERATOR(f, 20, fetch) OPERATOR(f, 21, fetch)
    OPERATORS(0, (right = v, v = waiting[--n]))
    OPERATORS(1, right = o->Value)
    OPERATORS(2, right = GetI32(data + o->Offset))
    OPERATORS(3, right = (int16_t)GetU16(data + o->Offset))
#undef OPERATORS
#undef OPERATOR
#undef NEXT
failed:
    SetCalcError(error);
    return 0;
done:
    return v;
}

// Whether expressions run through the general loop alone (the reference
// the differential tests compare the inline paths with).
bool generalOnly;
void SetGeneralEvaluation(bool on) { generalOnly = on; }

// A whole expression from its first operand, *type TYPE_INT on entry, as
// EvalSubexpression(0, 0, 0) evaluates it: the same entries, order of
// reading and applying, results and errors.  While every value is an
// integer it runs here, with the depth and the cursor in locals (written
// back around every call out), constants and long and integer variables
// read inline and parentheses followed in place (an entry of precedence 0
// each, as EvalOperand pushes for one); at the first string value it hands
// over to the general loop, one level of parentheses at a time.  The
// stack's depth is left above where it was: the callers restore it.
[[gnu::always_inline]] static inline intptr_t EvalWholeExpression(int16_t* type) {
    if (generalOnly) return EvalSubexpression(0, 0, 0, type);
    if (const CompiledOp* ops = CompiledExpressionAt(cursor)) {
        if (depth + ops->Value < STACK_DEPTH) {
            // A function it calls may compile more and move the list.
            uint16_t end = ops->Offset;
            int32_t v = RunCompiled(ops);
            if (errorCode) return 0;
            cursor = runningContext.CodeSeg + end;
            *type = TYPE_INT;
            return v;
        }
    }
    // A record of size bytes at off lies in the used data segment when
    // off - 1 is below used - size (off 0 is never a record).
    uint8_t* data = runningContext.DataSeg;
    uint32_t used = data ? runningContext.DataUsed : 0;
    uint32_t longRange = used >= 5 ? used - 5 : 0, intRange = used >= 3 ? used - 3 : 0;
    uint8_t* c = cursor;
    int d = depth;
    int prec = 0, op = 0;
    int parens = 0;  // open parentheses: entries of precedence 0 above the bottom
    int32_t left = 0, v;
    for (;;) {
        if (d + 1 >= STACK_DEPTH) {
            depth = d;
            cursor = c;
            SetCalcError(5);
            return 0;
        }
        stack[d++] = StackEntry{left, (uint8_t)prec, (uint8_t)op, TYPE_INT};
        uint8_t t = *c;
        if (t == TK_LONG) {
            uint32_t off = GetU16(c + 1);
            if (off - 1 >= longRange || data[off] != TK_LONG) goto general;
            uint8_t* value = data + off + 1;
            v = GetI32(value);
            c += 3;
            if ((c[0] == '+' && c[1] == '+') || (c[0] == '-' && c[1] == '-')) {
                PutI32(value, (int32_t)((uint32_t)v + (c[0] == '+' ? 1u : ~0u)));
                c += 2;
            }
        } else if ((uint8_t)(t - TK_SMALL) <= 10) {
            v = t - TK_SMALL;
            c++;
        } else if (t == '(') {
            c++;
            parens++;
            prec = 0;
            left = 0;
            op = 0;
            continue;
        } else if (t == TK_INT8) {
            v = c[1];
            c += 2;
        } else if (t == TK_INT) {
            uint32_t off = GetU16(c + 1);
            if (off - 1 >= intRange || data[off] != TK_INT) goto general;
            uint8_t* value = data + off + 1;
            v = (int16_t)GetU16(value);
            c += 3;
            if ((c[0] == '+' && c[1] == '+') || (c[0] == '-' && c[1] == '-')) {
                PutU16(value, (uint16_t)(v + (c[0] == '+' ? 1 : -1)));
                c += 2;
            }
        } else if (t == TK_INT16) {
            v = (int16_t)GetU16(c + 1);
            c += 3;
        } else if (t == TK_INT32) {
            v = GetI32(c + 1);
            c += 5;
        } else {
        general:
            depth = d;
            cursor = c;
            int16_t operandType = TYPE_INT;
            intptr_t w = EvalOperand(&operandType);
            if (errorCode) return 0;
            // A string finishes the innermost parenthesis in the general
            // loop, which leaves it at its ')'; a level whose value is an
            // integer again goes on here.
            while (operandType != TYPE_INT && parens > 0) {
                w = EvalLoop(0, 0, 0, TYPE_INT, true, true, w, operandType, &operandType);
                if (!CloseParen(w, operandType)) return 0;
                parens--;
            }
            if (operandType != TYPE_INT) return EvalLoop(0, 0, 0, TYPE_INT, prec != 0, true, w, operandType, type);
            v = (int32_t)w;
            // The operand may have run a function, and a unary operator
            // the rest of the expression.
            d = depth;
            c = cursor;
            data = runningContext.DataSeg;
            used = data ? runningContext.DataUsed : 0;
            longRange = used >= 5 ? used - 5 : 0;
            intRange = used >= 3 ? used - 3 : 0;
        }
    afterOperand:
        t = *c;
        if (int p = precedence[t]) {
            c++;
            // The bottom entry's precedence 0 is below every operator's,
            // and so is that of a parenthesis.
            while (stack[d - 1].Precedence >= p) {
                d--;
                int error = 0;
                v = IntegerResult(stack[d].Operator, (int32_t)stack[d].Left, v, error);
                if (error) {
                    SetCalcError(error);
                    depth = d;
                    cursor = c;
                    return 0;
                }
            }
            prec = p;
            left = v;
            op = t;
            continue;
        }
        depth = d;
        cursor = c;
        if (t != TK_END && t != ',' && t != ':' && t != ')') {
            int16_t nextType;
            intptr_t next = EvalPrimary(&nextType);
            if (errorCode) return 0;
            if (tokenClass != CLASS_END) {
                if (nextType == TYPE_STRING) ReleaseString((MacroString*)next);
                SetCalcError(4);
                return 0;
            }
            d = depth;
        }
        while (stack[d - 1].Precedence != 0) {
            d--;
            int error = 0;
            v = IntegerResult(stack[d].Operator, (int32_t)stack[d].Left, v, error);
            if (error) {
                SetCalcError(error);
                depth = d;
                return 0;
            }
        }
        if (parens > 0) {
            // The parenthesis's own ')', or error 2.
            if (*c != ')') {
                depth = d;
                SetCalcError(2);
                return 0;
            }
            c++;
            d--;
            parens--;
            goto afterOperand;
        }
        depth = d;
        *type = TYPE_INT;
        return v;
    }
}

bool EvalStackRoom(int entries) { return depth + entries < STACK_DEPTH; }

// A compiled form already looked up (ops: its head, or null) run as
// EvalCompiledInt and RunCompiledAssignment run theirs.
[[gnu::always_inline]] static inline bool CompiledInt(uint8_t*& p, const CompiledOp* ops, int32_t& value) {
    if (!ops || depth + ops->Value >= STACK_DEPTH) return false;
    uint16_t end = ops->Offset;  // the list may move while it runs
    errorCode = 0;
    value = RunCompiled(ops);
    if (errorCode) {
        RaiseRuntimeErrorCode(errorCode);
        p = nullptr;
        return true;
    }
    p = runningContext.CodeSeg + end;
    return true;
}

[[gnu::always_inline]] static inline uint8_t* CompiledStatement(uint8_t* p, const CompiledOp* ops) {
    if (!ops || depth + ops->Value >= STACK_DEPTH) return p;
    uint16_t end = ops->Offset;  // the list may move while it runs
    errorCode = 0;
    RunCompiled(ops);
    if (errorCode) {
        RaiseRuntimeErrorCode(errorCode);
        return nullptr;
    }
    return runningContext.CodeSeg + end;
}

bool EvalCompiledInt(uint8_t*& p, int32_t& value) {
    if (generalOnly) return false;
    return CompiledInt(p, CompiledExpressionAt(p), value);
}

uint8_t* RunCompiledAssignment(uint8_t* p) {
    if (generalOnly) return p;
    return CompiledStatement(p, CompiledAt(p, COMPILED_ASSIGNMENT));
}

uint8_t* RunCompiledArguments(uint8_t* p) {
    if (generalOnly) return p;
    return CompiledStatement(p, CompiledAt(p, COMPILED_ARGUMENTS));
}

intptr_t EvalArgument(int16_t* type) {
    int saved = depth;
    *type = TYPE_INT;
    intptr_t v = EvalWholeExpression(type);
    depth = saved;
    return v;
}

intptr_t EvalExpression(uint8_t** cursorp, int16_t* type) {
    uint8_t* savedCursor = cursor;
    int savedDepth = depth;
    cursor = *cursorp;
    errorCode = 0;
    int16_t t = TYPE_INT;
    intptr_t v = EvalWholeExpression(&t);
    depth = savedDepth;
    if (errorCode) {
        RaiseRuntimeErrorCode(errorCode);
        *cursorp = nullptr;
        cursor = savedCursor;
        return 0;
    }
    *cursorp = cursor;
    cursor = savedCursor;
    if (type) *type = t;
    return v;
}

// ---- argument readers

int ExpectChar(uint8_t c) {
    if (*cursor == c) {
        cursor++;
        return 1;
    }
    SetCalcError(c == '(' ? 1 : c == ')' ? 2 : 19);
    return 0;
}

int ParseTypedArgs(intptr_t* values, const int* types) {
    if (!ExpectChar('(')) return 0;
    int i = 0;
    for (; types[i] && i < 10; i++) {
        int want = types[i];
        if ((want == 10 || want == 11) && *cursor == ')') {
            for (int j = i; types[j] && j < 10; j++) values[j] = FAIL_MARKER;
            break;
        }
        if (i > 0) {
            if (*cursor != ',') {
                SetCalcError(14);
                return 0;
            }
            cursor++;
        }
        int16_t t;
        intptr_t v = EvalArgument(&t);
        if (errorCode) return 0;
        values[i] = v;
        int expected = want == 10 ? TYPE_INT : want == 11 ? TYPE_STRING : want;
        if (t != expected) {
            if (t == TYPE_STRING) ReleaseString((MacroString*)v);
            values[i] = 0;
            SetCalcError(9);
            return 0;
        }
    }
    return ExpectChar(')');
}

int ParseValueArgs(intptr_t* values, int16_t* types) {
    for (int i = 0; i < 11; i++) types[i] = 0;
    if (!ExpectChar('(')) return 0;
    int n = 0;
    while (n < 10) {
        intptr_t v = EvalArgument(&types[n]);
        if (errorCode) {
            types[n] = 0;
            return 0;
        }
        values[n++] = v;
        if (*cursor != ',') break;
        cursor++;
    }
    types[n] = 0;
    return ExpectChar(')') ? n : 0;
}

int ParseOptionalArgs(intptr_t* values, int16_t* types) {
    if (!ExpectChar('(')) return 0;
    int n = 0;
    while (n < 10 && *cursor != ')') {
        if (*cursor == ',') {
            values[n] = 0;
            types[n++] = 0;
            cursor++;
        } else {
            intptr_t v = EvalArgument(&types[n]);
            if (errorCode) return 0;
            values[n++] = v;
            if (*cursor != ',') break;
            cursor++;
        }
        if (*cursor == ')' && n < 10 && cursor[-1] == ',') {
            values[n] = 0;
            types[n++] = 0;
        }
    }
    return ExpectChar(')') ? n : 0;
}

void SkipEmptyParens() {
    if (*cursor != '(') return;
    if (cursor[1] != ')') {
        SetCalcError(2);
        return;
    }
    cursor += 2;
}

int ReadSubscript(uint16_t* index) {
    if (*cursor != '[' && *cursor != '(') {
        SetCalcError(7);
        return 0;
    }
    cursor++;
    int16_t t;
    intptr_t v = EvalArgument(&t);
    if (errorCode) return 0;
    if (t != TYPE_INT) {
        ReleaseString((MacroString*)v);
        SetCalcError(9);
        return 0;
    }
    if (*cursor != ']' && *cursor != ')') {
        SetCalcError(8);
        return 0;
    }
    cursor++;
    *index = (uint16_t)v;
    return 1;
}
