// The line compiler: turns each source line into one compiled line record
// (length byte, line number, tokens, end byte) in a single pass, resolving
// names against the symbol table and matching for/next, if/end if and
// do/loop through a nesting stack whose jump offsets are written back into
// the code as soon as they are known.
//
// A compiled line longer than its 8-bit length byte can hold is refused with
// a compile error, so that every record's length reaches the next record.
#include <cctype>
#include <cstring>

#include "macroengine/compiler.h"
#include "macroengine/scanner.h"
#include "macroengine/source.h"

// CompileFile reads the source a line at a time and CompileLine opens a record at the end of the
// code segment, lets CompileTokens fill it and then writes its length. CompileTokens sends each
// identifier to CompileWord, which splits keywords from names, and sends the rest to the number,
// operator, character and member routines; all of them move one shared cursor and append through
// Emit. The nest stack, the procedure state and the source line number live in file statics that
// last from line to line, so ResetCompileState has to run before a new compile. After an error the
// routines simply return, and the failure flags end the token loop and the line loop.
[[maybe_unused]] static const char Version[] = "@(#)compiler.cpp version=1";

static const char kSyntax[] = "文法エラー";
static const char kOutside[] = "sub, function の外側にはおけません";
static const char kNoMoreRoom[] = "メモリが足りないため、これ以上定義できません";
static const char kUndefined[] = "未定義の識別子があります(%s)";
static const char kNoIf[] = "then, elseif, else, end if がありましたが、\n対応する if がありません";
static const char kNoFor[] = "next, exit for がありましたが、\n対応する for がありません";
static const char kNoDo[] = "loop, exit do がありましたが、\ndo がありません";
static const char kTooDeep[] = "for, if, elseif, else, do の\nネストレベルが複雑すぎます";
static const char kLineTooLong[] = "1行のコードが長すぎます\n(行を分けて下さい)";

// The values equal the statement codes W_FOR, W_IF, W_ELSEIF, W_ELSE, W_DO, W_DO_UNTIL and
// W_DO_WHILE. The do case depends on this, since it emits the nest kind itself as the statement
// code.
enum { NEST_FOR = 3, NEST_IF = 5, NEST_ELSEIF = 6, NEST_ELSE = 7, NEST_DO = 16, NEST_DO_UNTIL = 18, NEST_DO_WHILE = 20 };

struct NestEntry {
    int16_t Kind;
    uint16_t Position;  // code offset of the statement's 0x1F
    uint16_t Line;
};
constexpr int NEST_DEPTH = 100;
constexpr int MAX_LINE_RECORD = 255;

static NestEntry nest[NEST_DEPTH];
static int nestDepth;
static int procedureState;  // 0 outside, 1 in a function, 2 in a sub
static uint16_t sourceLine;
// lineFailed is cleared at the start of each line and stops the token loop; compileFailed stays
// set until ResetCompileState and stops the reading of lines.
static bool lineFailed;
static bool compileFailed;
// True at the start of a line, after ':' and after the "then" of a one-line if. It decides whether
// "for" opens a loop or gives a file mode, and whether a bare name may be a call.
static bool statementStart;
// Cleared by the first token of the line that is not a word. CompileEndProcedure requires it, so
// "end sub" cannot follow a ':' on the same line.
static bool wordsOnly;
static int pendingDoExit;  // code offset of a DoRecord exit to fill at line end

int ProcedureState() { return procedureState; }
void SetProcedureState(int state) { procedureState = state; }
uint16_t CompileLineNumber() { return sourceLine; }
bool CompileFailed() { return compileFailed; }
bool LineFailed() { return lineFailed; }
void SetCompileFailed() {
    lineFailed = true;
    compileFailed = true;
}

// CompileFile does not call this itself. Without it a second compile would go on counting lines
// from the old number, and after a failure it would read no line and return 0.
void ResetCompileState() {
    nestDepth = 0;
    procedureState = 0;
    sourceLine = 0;
    lineFailed = false;
    compileFailed = false;
    pendingDoExit = -1;
}

void Emit(uint8_t b) {
    MacroContext& ctx = Ctx();
    // The test is against the allocated size, not SEGMENT_LIMIT, which CompileFile checks after
    // each line. The 1000 bytes between the two let a line run over the limit and still be
    // reported; beyond them bytes are dropped, and the lineFailed test keeps the message from
    // being repeated for each one.
    if (ctx.CodeUsed >= SEGMENT_ALLOC - 1) {
        if (!lineFailed) RaiseCompileError(kNoMoreRoom);
        return;
    }
    ctx.CodeSeg[ctx.CodeUsed++] = b;
}
void EmitU16(uint16_t v) {
    Emit((uint8_t)v);
    Emit((uint8_t)(v >> 8));
}
void EmitI32(int32_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) Emit((uint8_t)(u >> (8 * i)));
}

// Picks the shortest token that holds the value: 10 becomes the single byte 0x1A, 200 becomes 1C
// C8, 300 becomes 1D 2C 01. Values above 32767 need TK_INT32 because the 16-bit operand is read
// back as signed. So &HFFFF stays 65535, while &HFFFFFFFF is stored as the 32-bit pattern of -1.
void EmitNumber(uint32_t value, bool forceLong) {
    if (forceLong || value > 32767) {
        Emit(TK_INT32);
        EmitI32((int32_t)value);
    } else if (value <= 10) {
        Emit((uint8_t)(TK_SMALL + value));
    } else if (value <= 255) {
        Emit(TK_INT8);
        Emit((uint8_t)value);
    } else {
        Emit(TK_INT16);
        EmitU16((uint16_t)value);
    }
}

// The value wraps at 32 bits, so only the last eight digits count. With no digit at the cursor the
// result is 0 and the cursor stays where it is.
uint32_t ReadHexDigits(const char*& p) {
    uint32_t v = 0;
    while (std::isxdigit((uint8_t)*p)) {
        int d = std::isdigit((uint8_t)*p) ? *p - '0' : std::tolower((uint8_t)*p) - 'a' + 10;
        v = v * 16 + (uint32_t)d;
        p++;
    }
    return v;
}

void SkipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t') p++;
}

// Takes the cursor by value, so the caller's position does not move. A ':' is accepted as an end
// here, unlike in RestIsEmpty.
bool CheckLineEnd(const char* p) {
    SkipBlanks(p);
    if (*p == 0 || *p == '\'' || *p == ':') return true;
    RaiseCompileError(kSyntax);
    return false;
}

// A ':' counts as more text, so "else :" is refused and "then :" makes a one-line if.
static bool RestIsEmpty(const char* p) {
    SkipBlanks(p);
    return *p == 0 || *p == '\'';
}

// Expects the cursor just after the opening quote and returns the text's offset in the constant
// segment, or -1 after an error. A doubled quote is stored once, so a""b" gives the four bytes a,
// ", b and 0. A literal without a closing quote ends with the line. ConstUsed moves only on
// success, so a refused literal takes no space.
int32_t StoreLiteral(const char*& p) {
    MacroContext& ctx = Ctx();
    uint16_t start = ctx.ConstUsed;
    uint32_t at = start;
    const uint8_t* q = (const uint8_t*)p;
    while (*q) {
        if (*q == '"') {
            if (q[1] != '"') { q++; break; }
            q++;
        }
        // A lead byte and the byte after it are copied as one character, so the second byte is not
        // tested for a quote.
        int n = IsLeadByte(*q) && q[1] ? 2 : 1;
        // The extra 1 keeps room for the terminating zero written after the loop.
        if (at + n + 1 > SEGMENT_ALLOC) {
            RaiseCompileError(kNoMoreRoom);
            return -1;
        }
        for (int i = 0; i < n; i++) ctx.ConstSeg[at++] = *q++;
    }
    ctx.ConstSeg[at++] = 0;
    p = (const char*)q;
    if (at > SEGMENT_LIMIT) {
        RaiseCompileError(kNoMoreRoom);
        return -1;
    }
    ctx.ConstUsed = (uint16_t)at;
    return start;
}

// A string record pointing at literal text in the constant segment.
static void EmitStringRecord(uint16_t constOffset) {
    MacroContext& ctx = Ctx();
    if (ctx.DataUsed + 1 + STRING_VALUE_SIZE > SEGMENT_LIMIT) {
        RaiseCompileError(kNoMoreRoom);
        return;
    }
    uint8_t* rec = ctx.DataSeg + ctx.DataUsed;
    const char* text = (const char*)ctx.ConstSeg + constOffset;
    rec[0] = REC_STRING;
    SetValue(rec + 1, (uint16_t)(std::strlen(text) & LW_LENGTH), text);
    Emit(TK_STRING);
    // The operand is the offset of the record just filled, so DataUsed may be advanced only after
    // this.
    EmitU16(ctx.DataUsed);
    ctx.DataUsed = (uint16_t)(ctx.DataUsed + 1 + STRING_VALUE_SIZE);
}

static bool Push(int kind) {
    if (nestDepth >= NEST_DEPTH) {
        RaiseCompileError(kTooDeep);
        return false;
    }
    // Records the current end of the code as the statement's position, so Push must come before
    // its TK_WORD is emitted. The statement's fields then begin at Position + 2, the offset all
    // the later patches use.
    nest[nestDepth++] = NestEntry{(int16_t)kind, CodeUsed(), sourceLine};
    return true;
}

// Searches from the top of the stack down and passes over other kinds, so that "exit for" inside
// an if within the loop still finds its for. Returns -1 when nothing matches.
static int FindInnermost(bool (*match)(int)) {
    for (int i = nestDepth - 1; i >= 0; i--) {
        if (match(nest[i].Kind)) return i;
    }
    return -1;
}
static bool IsFor(int k) { return k == NEST_FOR; }
static bool IsDoKind(int k) { return k == NEST_DO || k == NEST_DO_UNTIL || k == NEST_DO_WHILE; }

static void EmitZeros(int n) {
    for (int i = 0; i < n; i++) Emit(0);
}

// The word after the cursor when one follows (empty otherwise).
static const char* PeekWord(const char*& p, char* word) {
    SkipBlanks(p);
    word[0] = 0;
    if (IsIdentStart((uint8_t)*p)) ScanWord(&p, word);
    return word;
}

static void PutCode16(uint16_t at, uint16_t v) { PutU16(Ctx().CodeSeg + at, v); }

// Links the whole chain of an if. With if at 100, else at 140 and end if at 180, the if gets 0,
// 140 and 180 in its three fields, and the else gets 100 (its if), 180 (the next branch, here the
// end) and 180. Each elseif likewise points to the branch after it.
static void CompileEndIf() {
    if (nestDepth == 0 ||
        (nest[nestDepth - 1].Kind != NEST_IF && nest[nestDepth - 1].Kind != NEST_ELSEIF &&
         nest[nestDepth - 1].Kind != NEST_ELSE)) {
        RaiseCompileError(kNoIf);
        return;
    }
    // Walks down over the else and elseif entries to the if they belong to; any other kind on the
    // way sets owner to -1 and ends the search.
    int owner = nestDepth - 1;
    while (owner >= 0 && nest[owner].Kind != NEST_IF) {
        if (nest[owner].Kind != NEST_ELSEIF && nest[owner].Kind != NEST_ELSE) owner = -1;
        else owner--;
    }
    if (owner < 0) {
        nestDepth = 0;
        RaiseCompileError(kNoIf);
        return;
    }
    // Taken before the end if is emitted, so the end offset is that of its own TK_WORD.
    uint16_t endAt = CodeUsed();
    uint16_t ifAt = nest[owner].Position;
    uint16_t firstBranch = owner + 1 < nestDepth ? nest[owner + 1].Position : endAt;
    PutCode16(ifAt + 2, 0);
    PutCode16(ifAt + 4, firstBranch);
    PutCode16(ifAt + 6, endAt);
    for (int i = owner + 1; i < nestDepth; i++) {
        uint16_t at = nest[i].Position;
        uint16_t next = i + 1 < nestDepth ? nest[i + 1].Position : endAt;
        PutCode16(at + 2, ifAt);
        PutCode16(at + 4, next);
        PutCode16(at + 6, endAt);
    }
    nestDepth = owner;
    Emit(TK_WORD);
    Emit(W_END_IF);
}

static void CompileEndProcedure(bool isFunction) {
    if (!wordsOnly || procedureState != (isFunction ? 1 : 2)) {
        RaiseCompileError("end sub, end function の位置が誤っています");
        return;
    }
    EndProcedure();
    // Goes from the bottom of the stack up, so the outermost open for or if is the one reported,
    // with the line it began on. An open else or elseif needs no test, as its if lies below it.
    for (int i = 0; i < nestDepth; i++) {
        if (nest[i].Kind == NEST_FOR) {
            RaiseCompileError("for がありましたが(line %u)、\n対応する next がありません", nest[i].Line);
            break;
        }
        if (nest[i].Kind == NEST_IF) {
            RaiseCompileError("if がありましたが(line %u)、\n対応する end if がありません", nest[i].Line);
            break;
        }
    }
    nestDepth = 0;
    Emit(TK_WORD);
    Emit(isFunction ? W_END_FUNCTION : W_END_SUB);
}

// end, exit and the words after them.
static void CompileEndOrExit(const char*& p, bool isExit) {
    char word[MAX_NAME + 1];
    PeekWord(p, word);
    if (!isExit && !word[0]) {
        Emit(TK_WORD);
        Emit(W_END);
        CheckLineEnd(p);
        return;
    }
    if (!isExit && SameFolded(word, "if")) {
        CompileEndIf();
    } else if (SameFolded(word, "sub") || SameFolded(word, "function")) {
        bool isFunction = SameFolded(word, "function");
        if (isExit) {
            if (procedureState != (isFunction ? 1 : 2)) {
                RaiseCompileError(kSyntax);
                return;
            }
            // "exit sub" compiles to the same code as "end sub", but it leaves procedureState and
            // the nest stack alone because the procedure's text goes on.
            Emit(TK_WORD);
            Emit(isFunction ? W_END_FUNCTION : W_END_SUB);
        } else {
            CompileEndProcedure(isFunction);
        }
    } else if (isExit && SameFolded(word, "for")) {
        int i = FindInnermost(IsFor);
        if (i < 0) {
            nestDepth = 0;
            RaiseCompileError(kNoFor);
            return;
        }
        Emit(TK_WORD);
        Emit(W_EXIT_FOR);
        // The exit offset is not known until "next" is compiled, so the operand is the place where
        // it will be stored: for a loop at 200 it is 202, the record's FOR_EXIT field. "exit do"
        // below works the same way.
        EmitU16((uint16_t)(nest[i].Position + 2));
    } else if (isExit && SameFolded(word, "do")) {
        int i = FindInnermost(IsDoKind);
        if (i < 0) {
            nestDepth = 0;
            RaiseCompileError(kNoDo);
            return;
        }
        Emit(TK_WORD);
        Emit(W_EXIT_DO);
        EmitU16((uint16_t)(nest[i].Position + 2));
        CheckLineEnd(p);
    } else {
        RaiseCompileError(kSyntax);
    }
}

static void CompileControl(int code, const char*& p) {
    switch (code) {
    case W_NEXT: {
        if (nestDepth == 0 || nest[nestDepth - 1].Kind != NEST_FOR) {
            RaiseCompileError(kNoFor);
            return;
        }
        uint16_t forAt = nest[--nestDepth].Position;
        Emit(TK_WORD);
        Emit(W_NEXT);
        EmitU16(forAt);
        // Must follow the operand, so that the exit is the byte just after this statement. With
        // for at 200 and next at 260, the statement fills 260 to 263 and the exit is 264.
        PutCode16(forAt + 2 + FOR_EXIT, CodeUsed());
        PutCode16(forAt + 2 + FOR_BODY, 0);
        // "next i": the loop variable's name is accepted and not compiled.
        const char* q = p;
        char word[MAX_NAME + 1];
        // A keyword after "next" is not taken as the variable's name; the cursor stays before it
        // and the token loop compiles it.
        if (PeekWord(q, word)[0] && !FindKeyword(word)) p = q;
        return;
    }
    case W_IF:
        if (!Push(NEST_IF)) return;
        Emit(TK_WORD);
        Emit(W_IF);
        EmitZeros(IF_RECORD_SIZE);
        return;
    case W_THEN: {
        Emit(TK_WORD);
        Emit(W_THEN);
        if (nestDepth == 0 || (nest[nestDepth - 1].Kind != NEST_IF && nest[nestDepth - 1].Kind != NEST_ELSEIF)) {
            RaiseCompileError(kNoIf);
            return;
        }
        NestEntry& top = nest[nestDepth - 1];
        // More text after "then" on the line of its if makes a one-line if. Its entry is popped,
        // as no "end if" will follow, and its record stays zero.
        if (!RestIsEmpty(p) && top.Line == sourceLine) {
            std::memset(Ctx().CodeSeg + top.Position + 2, 0, IF_RECORD_SIZE);
            nestDepth--;
            // CompileWord has already cleared the flag, so it is set again for the statement after
            // "then". Otherwise a "for" there would be read as a file mode and a bare name could
            // not be a call to a procedure defined later.
            statementStart = true;
        }
        return;
    }
    case W_ELSEIF:
    case W_ELSE:
        if (code == W_ELSE && !RestIsEmpty(p)) {
            RaiseCompileError(kSyntax);
            return;
        }
        if (nestDepth == 0 || (nest[nestDepth - 1].Kind != NEST_IF && nest[nestDepth - 1].Kind != NEST_ELSEIF)) {
            RaiseCompileError(kNoIf);
            return;
        }
        // The branch is stacked above its if instead of replacing it, because CompileEndIf needs
        // every position in the chain. As only an if or elseif may lie below, nothing but "end if"
        // can follow an else at the same level.
        if (!Push(code == W_ELSE ? NEST_ELSE : NEST_ELSEIF)) return;
        Emit(TK_WORD);
        Emit((uint8_t)code);
        EmitZeros(IF_RECORD_SIZE);
        return;
    case W_DO: {
        int kind = NEST_DO;
        char word[MAX_NAME + 1];
        PeekWord(p, word);
        if (word[0]) {
            if (SameFolded(word, "until")) kind = NEST_DO_UNTIL;
            else if (SameFolded(word, "while")) kind = NEST_DO_WHILE;
            else {
                RaiseCompileError(kSyntax);
                return;
            }
        }
        if (!Push(kind)) return;
        Emit(TK_WORD);
        Emit((uint8_t)kind);
        EmitZeros(DO_RECORD_SIZE);
        return;
    }
    case W_LOOP: {
        char word[MAX_NAME + 1];
        PeekWord(p, word);
        int top = nestDepth > 0 ? nest[nestDepth - 1].Kind : 0;
        if (!word[0]) {
            // The condition stands at one end of the loop: a bare "loop" closes only "do until" or
            // "do while", and "loop until" or "loop while" closes only a plain "do".
            if (top != NEST_DO_UNTIL && top != NEST_DO_WHILE) {
                RaiseCompileError(kNoDo);
                return;
            }
            uint16_t doAt = nest[--nestDepth].Position;
            Emit(TK_WORD);
            Emit(W_LOOP);
            EmitU16(doAt);
            PutCode16(doAt + 2, CodeUsed());
            return;
        }
        if (top != NEST_DO) {
            RaiseCompileError(kNoDo);
            return;
        }
        uint8_t loopCode;
        if (SameFolded(word, "until")) loopCode = W_LOOP_UNTIL;
        else if (SameFolded(word, "while")) loopCode = W_LOOP_WHILE;
        else {
            RaiseCompileError(kSyntax);
            return;
        }
        uint16_t doAt = nest[--nestDepth].Position;
        Emit(TK_WORD);
        Emit(loopCode);
        EmitU16(doAt);
        // The condition's tokens are still to be compiled, so the exit is not known yet;
        // CompileLine fills it in when the line is complete.
        pendingDoExit = doAt + 2;
        return;
    }
    case W_EXIT:
        CompileEndOrExit(p, true);
        return;
    case W_END:
        CompileEndOrExit(p, false);
        return;
    }
}

// The file mode after "for" inside an open statement.
static void CompileOpenMode(const char*& p) {
    char word[MAX_NAME + 1];
    PeekWord(p, word);
    uint8_t mode = 0;
    if (SameFolded(word, "input")) mode = 'i';
    else if (SameFolded(word, "output")) mode = 'o';
    else if (SameFolded(word, "append")) mode = 'a';
    else if (SameFolded(word, "binary")) mode = 'b';
    if (!mode) {
        RaiseCompileError(kSyntax);
        return;
    }
    Emit(mode);
    PeekWord(p, word);
    if (!SameFolded(word, "as")) RaiseCompileError(kSyntax);
}

// The record kinds are also the token bytes, so the kind that matches is emitted as it is. Long
// arrays are looked up before integer ones, and those before string arrays.
static bool EmitArrayOf(const char* name) {
    static const uint8_t kinds[] = {REC_LONG_ARRAY, REC_INT_ARRAY, REC_STRING_ARRAY};
    for (uint8_t k : kinds) {
        int32_t off = FindSymbol(name, k);
        if (off >= 0) {
            Emit(k);
            EmitU16((uint16_t)off);
            return true;
        }
    }
    return false;
}

// A declared function, a procedure, or (inside a procedure) a procedure that
// will be defined later.
static bool EmitCall(const char* name) {
    // A declared function wins over a procedure of the same name.
    int row = FindDeclaredFunction(name);
    if (row >= 0) {
        Emit(TK_DLL_CALL);
        EmitU16((uint16_t)row);
        return true;
    }
    if (procedureState == 0) return false;
    int32_t off = FindSymbol(name, REC_PROC);
    if (off < 0) off = FindOrAddSymbol(name, REC_CALLED_PROC, 0);
    // If adding the symbol has already raised an error, this reports the name as handled, so the
    // caller does not add an "undefined" message.
    if (off < 0) return lineFailed;
    Emit(TK_PROC);
    EmitU16((uint16_t)off);
    return true;
}

// The character directly after the name, with no blank skipped, picks the form: '[' allows only an
// array, '(' an array or else a call, and '.' a member of a type variable. Other names are tried
// as scalars, constants, type variables and procedures, in that order.
static void CompileName(const char* name, const char*& p) {
    if (*p == '[') {
        if (!EmitArrayOf(name)) RaiseCompileError(kUndefined, name);
        return;
    }
    if (*p == '(') {
        if (!EmitArrayOf(name) && !EmitCall(name)) RaiseCompileError(kUndefined, name);
        return;
    }
    if (*p == '.') {
        int entry = FindSymbol(name, REC_TYPE);
        if (entry < 0) return;
        p++;
        char member[MAX_NAME + 1];
        ScanWord(&p, member);
        const SymbolEntry* e = SymbolAt(entry);
        const TypeMember* m = FindTypeMember(e->Value, member);
        if (!m) {
            RaiseCompileError(kUndefined, member);
            return;
        }
        // The member's place is worked out here, so the token carries a finished data offset: a
        // variable at 500 with a member at offset 8 gives 511.
        uint16_t at = (uint16_t)(e->Data + 3 + m->Offset);
        switch (m->Kind) {
        case REC_LONG: Emit(TK_MEMBER_LONG); EmitU16(at); break;
        case REC_INT: Emit(TK_MEMBER_INT); EmitU16(at); break;
        case REC_LONG_ARRAY: Emit(TK_MEMBER_LONG_ARRAY); EmitU16(at); EmitU16(m->Bound); break;
        case REC_INT_ARRAY: Emit(TK_MEMBER_INT_ARRAY); EmitU16(at); EmitU16(m->Bound); break;
        default: Emit(TK_MEMBER_FIXED); EmitU16(at); EmitU16(m->Bound); break;
        }
        return;
    }
    static const uint8_t scalars[] = {REC_LONG, REC_INT, REC_STRING, REC_FIXED};
    for (uint8_t k : scalars) {
        int32_t off = FindSymbol(name, k);
        if (off >= 0) {
            Emit(k);
            EmitU16((uint16_t)off);
            return;
        }
    }
    int entry = FindSymbol(name, REC_CONST);
    if (entry >= 0) {
        const SymbolEntry* e = SymbolAt(entry);
        // Data 1 marks a numeric constant, which is emitted as TK_INT32 however small it is.
        // Otherwise Value is the offset of the text in the constant segment.
        if (e->Data == 1) {
            Emit(TK_INT32);
            EmitI32(e->Value);
        } else {
            EmitStringRecord((uint16_t)e->Value);
        }
        return;
    }
    entry = FindSymbol(name, REC_TYPE);
    if (entry >= 0) {
        const SymbolEntry* e = SymbolAt(entry);
        Emit(TK_TYPE_REF);
        EmitU16((uint16_t)e->Value);
        EmitU16((uint16_t)(e->Data + 3));
        return;
    }
    if (procedureState != 0) {
        int32_t off = FindSymbol(name, REC_PROC);
        if (off >= 0) {
            Emit(TK_PROC);
            EmitU16((uint16_t)off);
            return;
        }
    }
    // Without parentheses, only a name that starts a statement may stand for a procedure not yet
    // defined. Elsewhere, or before '=', it must be an array; otherwise a misspelt variable would
    // be entered as a call.
    if (!statementStart || *p == '=') {
        if (!EmitArrayOf(name)) RaiseCompileError(kUndefined, name);
        return;
    }
    if (!EmitCall(name)) RaiseCompileError(kUndefined, name);
}

static bool AllowedOutside(int code) {
    switch (code) {
    // Code 0 is a name that is no keyword; it passes here and CompileName judges it.
    case 0: case W_DIM: case W_SUB: case W_CONST: case W_FUNCTION: case W_TYPE:
    case W_DLLNAME: case W_CDECLARE: case W_CDECLAREA:
        return true;
    }
    return false;
}

static void CompileWord(const char*& p) {
    char word[MAX_NAME + 1];
    ScanWord(&p, word);
    if (!word[0]) {
        RaiseCompileError(kSyntax);
        return;
    }
    int code = FindKeyword(word);
    if (procedureState == 0 && !AllowedOutside(code)) {
        RaiseCompileError(kOutside);
        return;
    }
    bool wasStart = statementStart;
    statementStart = false;
    switch (code) {
    // CompileName reads statementStart, so the value from before this word is put back for the
    // call and cleared afterwards.
    case 0: statementStart = wasStart; CompileName(word, p); statementStart = false; return;
    case W_DIM: DeclareVariables(p, 0); return;
    case W_STATIC: DeclareVariables(p, 1); return;
    case W_SUB: CompileProcedureHeader(p, false); return;
    case W_FUNCTION: CompileProcedureHeader(p, true); return;
    case W_CONST: CompileConst(p); return;
    case W_TYPE: CompileTypeHeader(p); return;
    case W_DLLNAME: CompileDllName(p); return;
    case W_CDECLARE: case W_CDECLAREA: CompileDeclare(p); return;
    case W_FOR:
        if (wasStart) {
            if (!Push(NEST_FOR)) return;
            Emit(TK_WORD);
            Emit(W_FOR);
            EmitZeros(FOR_RECORD_SIZE);
        } else {
            CompileOpenMode(p);
        }
        return;
    case W_NEXT: case W_IF: case W_THEN: case W_ELSEIF: case W_ELSE: case W_DO:
    case W_LOOP: case W_EXIT: case W_END:
        CompileControl(code, p);
        return;
    case W_UNTIL: case W_WHILE:
        return;
    }
    // Codes from 0x100 up are written as their low byte alone, without TK_WORD in front: 0x190
    // would come out as the single byte 0x90.
    if (code >= 0x100) {
        Emit((uint8_t)code);
    } else {
        Emit(TK_WORD);
        Emit((uint8_t)code);
    }
}

// The value wraps at 32 bits. A trailing '&' forces the four-byte form, so 5& becomes TK_INT32
// with 5, 0, 0, 0. A minus sign is a token of its own and never reaches this routine.
static void CompileNumber(const char*& p) {
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (uint32_t)(*p++ - '0');
    bool forceLong = false;
    if (*p == '&') {
        p++;
        forceLong = true;
    }
    EmitNumber(v, forceLong);
}

// A character between backticks becomes its code as a number: `A` gives 65. A two-byte character
// gives lead * 256 + trail, so 82 A0 gives 33440. Four backticks in a row stand for the backtick
// itself, 96, and are tested first because the general path would read the second one as the
// character and the third as the end.
static void CompileBacktick(const char*& p) {
    const uint8_t* q = (const uint8_t*)p + 1;
    if (q[0] == '`' && q[1] == '`' && q[2] == '`') {
        p += 4;
        EmitNumber(96, false);
        return;
    }
    uint32_t value;
    if (*q == 0) {
        RaiseCompileError(kSyntax);
        return;
    }
    bool twoBytes = false;
    if (IsLeadByte(*q)) {
        if (!IsTrailByte(q[1])) {
            RaiseCompileError(kSyntax);
            return;
        }
        value = (uint32_t)q[0] * 256 + q[1];
        q += 2;
        twoBytes = true;
    } else {
        value = *q++;
    }
    if (*q != '`') {
        RaiseCompileError(kSyntax);
        return;
    }
    p = (const char*)q + 1;
    EmitNumber(value, twoBytes);
}

static void CompileOperatorOrLiteral(const char*& p) {
    char c = *p;
    switch (c) {
    case '"': {
        p++;
        int32_t at = StoreLiteral(p);
        if (at >= 0) EmitStringRecord((uint16_t)at);
        return;
    }
    case '&':
        // An '&' followed at once by H or h is read as a hex number, so the '&' operator needs a
        // blank before a name that begins with h.
        if (p[1] == 'H' || p[1] == 'h') {
            p += 2;
            uint32_t v = ReadHexDigits(p);
            bool forceLong = false;
            if (*p == '&') {
                p++;
                forceLong = true;
            }
            EmitNumber(v, forceLong);
        } else {
            p++;
            Emit('&');
        }
        return;
    case '<':
        p++;
        if (*p == '<') { p++; Emit(TK_SHL); }
        else if (*p == '=') { p++; Emit(TK_LE); }
        else if (*p == '>') { p++; Emit(TK_NE); }
        else Emit('<');
        return;
    case '=':
        p++;
        // Both spellings of a comparison give the same token: "=<" equals "<=", "=>" equals ">="
        // and "><" equals "<>".
        if (*p == '<') { p++; Emit(TK_LE); }
        else if (*p == '>') { p++; Emit(TK_GE); }
        else Emit('=');
        return;
    case '>':
        p++;
        if (*p == '<') { p++; Emit(TK_NE); }
        else if (*p == '=') { p++; Emit(TK_GE); }
        else if (*p == '>') { p++; Emit(TK_SHR); }
        else Emit('>');
        return;
    case '`':
        CompileBacktick(p);
        return;
    }
}

static void CompileMember(const char*& p) {
    p++;  // the '@' that marks a member; a second one belongs to the name
    char word[MAX_NAME + 1];
    ScanWord(&p, word);
    int row = FindEditorProperty(word);
    if (row < 0) {
        RaiseCompileError("@ プロパティ・メソッドが誤っています");
        return;
    }
    // The second '@' is still part of the word when the property is looked up, and here it selects
    // the global token.
    Emit(word[0] == '@' ? TK_GLOBAL_MEMBER : TK_MEMBER);
    EmitU16((uint16_t)row);
}

static void CompileTokens(const char* p) {
    statementStart = true;
    wordsOnly = true;
    while (!lineFailed) {
        SkipBlanks(p);
        uint8_t c = (uint8_t)*p;
        if (c == 0 || c == '\'') break;
        if (IsIdentStart(c)) {
            CompileWord(p);
            continue;
        }
        // Outside a procedure only words get past this point, so the declaration routines must
        // consume their own numbers and punctuation by moving the cursor.
        if (procedureState == 0) {
            RaiseCompileError(kOutside);
            return;
        }
        wordsOnly = false;
        if (c >= '0' && c <= '9') {
            statementStart = false;
            CompileNumber(p);
            continue;
        }
        switch (c) {
        // These characters are their own tokens: the source byte goes into the code unchanged.
        case '#': case '(': case ')': case '*': case '+': case ',': case '-': case '.':
        case '/': case ';': case '[': case '\\': case ']': case '|':
            statementStart = false;
            Emit(c);
            p++;
            continue;
        case ':':
            Emit(c);
            p++;
            statementStart = true;
            continue;
        case '@':
            statementStart = false;
            CompileMember(p);
            continue;
        case '"': case '&': case '<': case '=': case '>': case '`':
            statementStart = false;
            CompileOperatorOrLiteral(p);
            continue;
        }
        RaiseCompileError(kSyntax);
        return;
    }
}

static void CompileLine(char* line) {
    lineFailed = false;
    pendingDoExit = -1;
    // A line marked #32 is skipped as a whole, while one marked #16 is compiled from the text
    // after the mark.
    if (std::strncmp(line, "#32", 3) == 0) return;
    if (std::strncmp(line, "#16", 3) == 0) line += 3;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (line[0] == 0 || line[0] == '\'') return;
    if (TypeBeingDefined()) {
        CompileTypeMemberLine(line);
        return;
    }
    const char* p = line;
    while ((uint8_t)p[0] == 0x81 && (uint8_t)p[1] == 0x40) p += 2;

    MacroContext& ctx = Ctx();
    uint16_t lineStart = ctx.CodeUsed;
    // Holds the place of the length byte, which is known only when the line is complete. The line
    // number follows at offset 1 and the tokens at offset 3.
    Emit(0);
    EmitU16(sourceLine);
    uint16_t tokensStart = ctx.CodeUsed;
    CompileTokens(p);
    if (lineFailed) return;
    // A line that made no tokens leaves no record: its three head bytes are cleared and given
    // back.
    if (ctx.CodeUsed == tokensStart) {
        std::memset(ctx.CodeSeg + lineStart, 0, (size_t)(ctx.CodeUsed - lineStart));
        ctx.CodeUsed = lineStart;
        return;
    }
    Emit(TK_END);
    if (lineFailed) return;
    // The length counts the three head bytes and TK_END, which leaves at most 251 bytes for
    // tokens.
    int length = ctx.CodeUsed - lineStart;
    if (length > MAX_LINE_RECORD) {
        RaiseCompileError(kLineTooLong);
        return;
    }
    ctx.CodeSeg[lineStart] = (uint8_t)length;
    // The exit of a "loop until" or "loop while" is the offset of this line's TK_END, the byte
    // just written.
    if (pendingDoExit >= 0) PutCode16((uint16_t)pendingDoExit, (uint16_t)(ctx.CodeUsed - 1));
}

int CompileFile(const char* fileName) {
    HFILE file = OpenMacroSource(fileName, OF_READ, 1);
    if (file < 0) {
        char text[300];
        FormatText(text, sizeof text, "%s を使用できません", fileName);
        ShowCompileErrorBox(text);
        SetCompileFailed();
        return 0;
    }
    char line[256];
    MacroContext& ctx = Ctx();
    while (!compileFailed) {
        int got = ReadMacroSourceLine(file, line, sizeof line);
        if (got == 0) break;
        // Counted before any line is skipped, so the numbers in the records and messages match the
        // source file.
        sourceLine++;
        if (line[0] == '\'' || line[0] == 0x0C) continue;
        CompileLine(line);
        // Tested after each line because Emit and StoreLiteral can write past SEGMENT_LIMIT, up to
        // the allocated size.
        if (!compileFailed &&
            (ctx.CodeUsed > SEGMENT_LIMIT || ctx.DataUsed > SEGMENT_LIMIT || ctx.ConstUsed > SEGMENT_LIMIT))
            RaiseCompileError(kNoMoreRoom);
    }
    CloseMacroSource(file);
    if (compileFailed) return 0;
    if (procedureState != 0) {
        RaiseCompileError("end sub(function)がありません");
        return 0;
    }
    // Calls to procedures not yet defined can be judged only now that the last line has been read.
    if (!CheckUndefinedProcedures()) return 0;
    return 1;
}
