// Integer expressions compiled on their first evaluation into a short list of
// operations, kept per code segment and run by the evaluator in place of
// reading the tokens again.  The list is made by following the evaluator's
// own operator-precedence parse over the tokens without values: every operand
// read becomes an operation that pushes a value and every application of a
// pending operator one that combines the top two, so that the list reads the
// variables (and steps those with ++ and --) and applies the operators in the
// very order the parse does, and fails at the same point with the same error.
//
// Only what can be decided from the code alone is compiled: integer
// constants, long and integer variables and array elements whose records lie
// in the used data segment with the kind their token names, comparisons of
// two string variables or constants, calls of integer functions with
// integer arguments, operators and parentheses.  An
// expression with anything else (other strings, calls, members, a record the
// parse would report, a malformed expression) is marked and always read from
// its tokens.  The records of a compiled context never change kind or bound
// while it lives, and its code is never written over but for the loop and
// branch records, which no expression contains.
#include <cstdlib>
#include <cstring>

#include "macroengine/engine.h"

[[maybe_unused]] static const char Version[] = "@(#)compiled.cpp version=1";

namespace {

constexpr int CACHES = 8;        // code segments kept at once
constexpr uint16_t SLOT_PLAIN = 1;  // read from the tokens (0: not tried yet)

using CodeCache = CompiledCode;

CodeCache caches[CACHES];
int nextEvicted;

void Drop(CodeCache& c) {
    std::free(c.Slot);
    std::free(c.Ops);
    if (activeCompiledCode == &c) activeCompiledCode = nullptr;
    c = CodeCache{};
}

int Precedence(uint8_t t) { return precedenceTable.Of[t]; }

// Whether the evaluator reads the token at c as the end of the expression
// (leaving the cursor on it): every byte that is no operand, operator or
// parenthesis.
bool IsEnd(const uint8_t* c) {
    uint8_t t = c[0];
    if (t >= TK_SMALL && t <= TK_SMALL + 10) return false;
    if (Precedence(t)) return false;
    switch (t) {
    case TK_INT8: case TK_INT16: case TK_INT32: case TK_LONG: case TK_INT: case '(': case ')':
    case TK_LONG_ARRAY: case TK_INT_ARRAY: case TK_STRING: case TK_STRING_ARRAY: case TK_FIXED:
    case TK_MEMBER_LONG: case TK_MEMBER_INT: case TK_MEMBER_LONG_ARRAY: case TK_MEMBER_INT_ARRAY:
    case TK_MEMBER_FIXED: case TK_PROC: case TK_DLL_CALL: case TK_MEMBER: case TK_GLOBAL_MEMBER:
        return false;
    case TK_WORD: return c[1] < 0x80;
    }
    return true;
}

// The parse without values: the pending entries (only their precedence
// and operator), the operations made, and the deepest the evaluator's
// stack gets above the depth it starts at.
struct Parse {
    const uint8_t* Code;
    const uint8_t* Data;
    uint32_t DataUsed;
    const uint8_t* C;
    uint8_t Prec[STACK_DEPTH];
    uint8_t Oper[STACK_DEPTH];
    int Depth;
    int MaxDepth;
    CompiledOp* Ops;
    uint32_t Count;
    uint32_t Capacity;
    uint32_t Fused;  // operations before this one are no operand of the next operator
    bool Ok;
};

void Emit(Parse& s, uint8_t code, uint8_t op, uint16_t offset, int32_t value) {
    if (!s.Ok) return;
    if (s.Count == s.Capacity) {
        uint32_t capacity = s.Capacity ? s.Capacity * 2 : 256;
        CompiledOp* ops = (CompiledOp*)std::realloc(s.Ops, capacity * sizeof(CompiledOp));
        if (!ops) {
            s.Ok = false;
            return;
        }
        s.Ops = ops;
        s.Capacity = capacity;
    }
    s.Ops[s.Count++] = CompiledOp{code, op, offset, value};
}

bool Push(Parse& s, int prec, int op) {
    if (s.Depth + 1 >= STACK_DEPTH) return false;  // error 5: left to the tokens
    s.Prec[s.Depth] = (uint8_t)prec;
    s.Oper[s.Depth] = (uint8_t)op;
    s.Depth++;
    if (s.Depth > s.MaxDepth) s.MaxDepth = s.Depth;
    // An entry that will be applied holds its left operand: 0 for a
    // unary operator (pushed here), the running value for a binary one
    // (already on the value stack).
    return true;
}

// Applies the top entry; an operand read just before it becomes the
// operator's own.
void Apply(Parse& s) {
    s.Depth--;
    uint8_t op = s.Oper[s.Depth];
    if (s.Ok && s.Count > s.Fused) {
        CompiledOp& last = s.Ops[s.Count - 1];
        int form = last.Code == COP_CONST ? FORM_CONST
                   : last.Code == COP_LONG && last.Step == 0 ? FORM_LONG
                   : last.Code == COP_INT && last.Step == 0 ? FORM_INT
                                                            : FORM_STACK;
        if (form != FORM_STACK) {
            last.Code = OperatorCode(form, op);
            s.Fused = s.Count;
            return;
        }
    }
    Emit(s, OperatorCode(FORM_STACK, op), 0, 0, 0);
    s.Fused = s.Count;
}

// The record of a variable token at c: its data offset when it lies in the
// used segment with the token's kind and size.
bool Record(Parse& s, const uint8_t* c, uint32_t size, uint16_t& off) {
    off = GetU16(c + 1);
    if (off == 0 || off + size > s.DataUsed) return false;
    return s.Data[off] == c[0];
}

bool Subexpression(Parse& s, int prec, int op, bool unary);

// The arguments of a procedure (its record's payload at rec) at the
// cursor, one integer expression for each parameter (long or integer),
// none for a procedure without parameters: each a whole expression above
// the entries pending, bound as soon as it is read.  The cursor is left
// after the last.
bool Arguments(Parse& s, const uint8_t* rec) {
    int saved = s.Depth;
    for (int n = 0; n < 10; n++) {
        uint16_t slot = GetU16(rec + PROC_PARAMS + 2 * n);
        if (!slot) break;
        if (n > 0 && *s.C++ != ',') return false;  // error 14
        uint8_t param = slot + 1u <= s.DataUsed ? s.Data[slot] : 0;
        if ((param != REC_LONG && param != REC_INT) || slot + (param == REC_LONG ? 5u : 3u) > s.DataUsed)
            return false;
        if (!Subexpression(s, 0, 0, false)) return false;
        s.Depth = saved;
        Emit(s, param == REC_LONG ? COP_BIND_LONG : COP_BIND_INT, 0, (uint16_t)(slot + 1), 0);
        s.Fused = s.Count;
    }
    return s.Ok;
}

// An operand, as EvalOperand reads it.
bool Operand(Parse& s) {
    for (;;) {
        const uint8_t* c = s.C;
        uint8_t t = c[0];
        if (t >= TK_SMALL && t <= TK_SMALL + 10) {
            Emit(s, COP_CONST, 0, 0, t - TK_SMALL);
            s.C = c + 1;
            return true;
        }
        switch (t) {
        case TK_INT8:
            Emit(s, COP_CONST, 0, 0, c[1]);
            s.C = c + 2;
            return true;
        case TK_INT16:
            Emit(s, COP_CONST, 0, 0, (int16_t)GetU16(c + 1));
            s.C = c + 3;
            return true;
        case TK_INT32:
            Emit(s, COP_CONST, 0, 0, GetI32(c + 1));
            s.C = c + 5;
            return true;
        case TK_LONG:
        case TK_INT: {
            uint16_t off;
            bool isLong = t == TK_LONG;
            if (!Record(s, c, isLong ? 5 : 3, off)) return false;
            c += 3;
            int step = c[0] == '+' && c[1] == '+' ? 1 : c[0] == '-' && c[1] == '-' ? -1 : 0;
            if (step) c += 2;
            Emit(s, isLong ? COP_LONG : COP_INT, (uint8_t)step, (uint16_t)(off + 1), 0);
            s.C = c;
            return true;
        }
        case TK_LONG_ARRAY:
        case TK_INT_ARRAY: {
            uint16_t off;
            if (!Record(s, c, 3, off)) return false;
            uint32_t bound = GetU16(s.Data + off + 1);
            uint32_t size = t == TK_LONG_ARRAY ? 4 : 2;
            if (off + 3u + size * (bound + 1) > s.DataUsed) return false;
            c += 3;
            if (*c != '[' && *c != '(') return false;  // error 7
            s.C = c + 1;
            // The subscript: a whole expression of its own above the
            // entries pending, which are there again after it.
            int saved = s.Depth;
            if (!Subexpression(s, 0, 0, false)) return false;
            s.Depth = saved;
            if (*s.C != ']' && *s.C != ')') return false;  // error 8
            s.C++;
            Emit(s, t == TK_LONG_ARRAY ? COP_LONG_ELEMENT : COP_INT_ELEMENT, 0, (uint16_t)(off + 3), (int32_t)bound);
            return true;
        }
        case TK_STRING: {
            // A comparison of two string variables or constants that is
            // applied as soon as its right operand is read: the entry below
            // binds less tightly, and so does the token after the right
            // operand.
            uint16_t left, right;
            uint8_t op = c[3];
            bool comparison = op == '<' || op == '=' || op == '>' || op == TK_NE || op == TK_GE || op == TK_LE;
            int p = Precedence(op);
            if (!comparison || s.Prec[s.Depth - 1] >= p || !Record(s, c, 1 + STRING_VALUE_SIZE, left) ||
                c[4] != TK_STRING || !Record(s, c + 4, 1 + STRING_VALUE_SIZE, right) || Precedence(c[7]) > p)
                return false;
            if (!Push(s, p, op)) return false;
            s.Depth--;
            Emit(s, COP_STRING_COMPARE, op, (uint16_t)(left + 1), right + 1);
            s.C = c + 7;
            return true;
        }
        case TK_PROC: {
            // A call of an integer function whose arguments are integer
            // expressions, one for each parameter.
            uint16_t off;
            if (!Record(s, c, 1 + PROC_RECORD_SIZE, off)) return false;
            const uint8_t* rec = s.Data + off + 1;
            uint8_t kind = rec[PROC_KIND];
            uint16_t result = GetU16(rec + PROC_RESULT);
            if ((kind != REC_LONG && kind != REC_INT) || c[3] != '(') return false;
            if (result == 0 || result + (kind == REC_LONG ? 5u : 3u) > s.DataUsed) return false;
            s.C = c + 4;
            int saved = s.Depth;
            if (!Arguments(s, rec) || *s.C != ')') return false;  // error 13, 14 or 2
            s.C++;
            Emit(s, COP_CALL, (uint8_t)saved, off, 0);
            s.Fused = s.Count;
            return true;
        }
        case '+':
            s.C = c + 1;
            continue;
        case '-':
            s.C = c + 1;
            return Subexpression(s, 126, '-', true);
        case TK_NOT:
            s.C = c + 1;
            return Subexpression(s, 98, TK_NOT, true);
        case '(':
            s.C = c + 1;
            if (!Subexpression(s, 0, 0, false)) return false;
            if (*s.C != ')') return false;  // error 2
            s.C++;
            s.Depth--;
            return true;
        }
        return false;  // strings, calls, members, error 4
    }
}

// EvalSubexpression(prec, 0, op): an entry, its operand and what follows,
// up to the end of the expression or the ')' of its parenthesis (left
// there).
bool Subexpression(Parse& s, int prec, int op, bool unary) {
    for (;;) {
        if (!Push(s, prec, op)) return false;
        if (unary) Emit(s, COP_CONST, 0, 0, 0);
        unary = false;
        if (!Operand(s) || !s.Ok) return false;
        uint8_t n = *s.C;
        if (int p = Precedence(n)) {
            s.C++;
            while (s.Depth > 0 && s.Prec[s.Depth - 1] >= p) Apply(s);
            prec = p;
            op = n;
            continue;
        }
        if (n != ')' && !IsEnd(s.C)) return false;  // error 4
        while (s.Depth > 0 && s.Prec[s.Depth - 1] != 0) Apply(s);
        return s.Ok;
    }
}

CodeCache* CacheFor(const MacroContext& ctx) {
    for (CodeCache& c : caches) {
        if (c.CodeSeg == ctx.CodeSeg && c.CodeSeg) {
            if (c.DataSeg == ctx.DataSeg && c.CodeUsed == ctx.CodeUsed && c.DataUsed == ctx.DataUsed) return &c;
            Drop(c);
            break;
        }
    }
    CodeCache* c = nullptr;
    for (CodeCache& free : caches) {
        if (!free.CodeSeg) {
            c = &free;
            break;
        }
    }
    if (!c) {
        c = &caches[nextEvicted];
        nextEvicted = (nextEvicted + 1) % CACHES;
        Drop(*c);
    }
    c->Slot = (uint16_t*)std::calloc(SEGMENT_ALLOC, sizeof(uint16_t));
    if (!c->Slot) return nullptr;
    c->CodeSeg = ctx.CodeSeg;
    c->DataSeg = ctx.DataSeg;
    c->CodeUsed = ctx.CodeUsed;
    c->DataUsed = ctx.DataUsed;
    return c;
}

// An integer assignment statement at c (the variable's token): the
// variable's record checked as the interpreter checks it, then '=' and an
// expression that ends the line, and the store.  An element's subscript is
// an expression of its own, checked against the bound before the value is
// read, as the interpreter reads them (each from the stack's depth at the
// statement).
bool Assignment(Parse& s) {
    const uint8_t* c = s.C;
    uint8_t t = c[0];
    uint16_t target;
    if (t == TK_LONG || t == TK_INT) {
        bool isLong = t == TK_LONG;
        if (!Record(s, c, isLong ? 5 : 3, target) || c[3] != '=') return false;
        s.C = c + 4;
        if (!Subexpression(s, 0, 0, false) || !s.Ok || *s.C != TK_END) return false;
        Emit(s, isLong ? COP_STORE_LONG : COP_STORE_INT, 0, (uint16_t)(target + 1), 0);
        return s.Ok;
    }
    if (t != TK_LONG_ARRAY && t != TK_INT_ARRAY) return false;
    if (!Record(s, c, 3, target)) return false;
    uint32_t bound = GetU16(s.Data + target + 1);
    uint32_t size = t == TK_LONG_ARRAY ? 4 : 2;
    if (target + 3u + size * (bound + 1) > s.DataUsed) return false;
    if (c[3] != '[' && c[3] != '(') return false;  // error 7
    s.C = c + 4;
    if (!Subexpression(s, 0, 0, false) || !s.Ok) return false;
    if (*s.C != ']' && *s.C != ')') return false;  // error 8
    Emit(s, COP_CHECK_INDEX, 0, 0, (int32_t)bound);
    s.Fused = s.Count;
    if (s.C[1] != '=') return false;  // error 20
    s.C += 2;
    s.Depth = 0;
    if (!Subexpression(s, 0, 0, false) || !s.Ok || *s.C != TK_END) return false;
    Emit(s, t == TK_LONG_ARRAY ? COP_STORE_LONG_ELEMENT : COP_STORE_INT_ELEMENT, 0, (uint16_t)(target + 3), 0);
    return s.Ok;
}

const CompiledOp* Compile(CodeCache& c, uint32_t at, uint8_t kind) {
    Parse s{};
    s.Code = c.CodeSeg;
    s.Data = c.DataSeg;
    s.DataUsed = c.DataUsed;
    s.C = c.CodeSeg + at;
    s.Ops = c.Ops;
    s.Count = c.OpCount;
    s.Capacity = c.OpCapacity;
    s.Ok = true;
    uint32_t head = s.Count;
    Emit(s, COP_HEAD, kind, 0, 0);
    s.Fused = s.Count;
    bool ok;
    if (kind == COMPILED_ASSIGNMENT) {
        ok = Assignment(s);
    } else if (kind == COMPILED_ARGUMENTS) {
        // A sub's call: its arguments, one for each of its parameters (a
        // sub without any reads none), and no further one.
        uint16_t off = 0;
        const uint8_t* call = s.C;
        ok = call[0] == TK_PROC && Record(s, call, 1 + PROC_RECORD_SIZE, off) && s.Data[off + 1 + PROC_KIND] == 0 &&
             GetU16(s.Data + off + 1 + PROC_PARAMS) != 0;
        s.C = call + 3;
        ok = ok && Arguments(s, s.Data + off + 1) && *s.C != ',';
    } else {
        ok = Subexpression(s, 0, 0, false) && s.Ok;
    }
    // The list must end inside the used code (the tokens after a line's
    // end are never read by an expression that stops there).
    uint32_t end = (uint32_t)(s.C - c.CodeSeg);
    ok = ok && end < c.CodeUsed && s.Count + 1 < 0xFFF0;
    Emit(s, COP_END, 0, 0, 0);
    c.Ops = s.Ops;
    c.OpCapacity = s.Capacity;
    if (!ok || !s.Ok) {
        c.OpCount = head;
        c.Slot[at] = SLOT_PLAIN;
        return nullptr;
    }
    c.OpCount = s.Count;
    c.Ops[head].Offset = (uint16_t)end;
    c.Ops[head].Value = s.MaxDepth;
    c.Slot[at] = (uint16_t)(head + 2);
    return c.Ops + head;
}

}  // namespace

CompiledCode* activeCompiledCode;

const CompiledOp* CompileAt(const uint8_t* cursor, uint8_t kind) {
    const MacroContext& ctx = runningContext;
    CodeCache* c = activeCompiledCode;
    if (!c || c->CodeSeg != ctx.CodeSeg || c->DataSeg != ctx.DataSeg || c->CodeUsed != ctx.CodeUsed ||
        c->DataUsed != ctx.DataUsed) {
        if (!ctx.CodeSeg || !ctx.DataSeg) return nullptr;
        c = activeCompiledCode = CacheFor(ctx);
        if (!c) return nullptr;
    }
    if (cursor < ctx.CodeSeg || cursor >= ctx.CodeSeg + ctx.CodeUsed) return nullptr;
    uint32_t at = (uint32_t)(cursor - ctx.CodeSeg);
    uint16_t slot = c->Slot[at];
    if (slot >= 2) return c->Ops[slot - 2].Step == kind ? c->Ops + (slot - 2) : nullptr;
    if (slot == SLOT_PLAIN) return nullptr;
    return Compile(*c, at, kind);
}

void ForgetCompiledCode(const uint8_t* codeSeg) {
    if (!codeSeg) return;
    for (CodeCache& c : caches) {
        if (c.CodeSeg == codeSeg) Drop(c);
    }
}
