// The engine's copy of the running macro context and the exports that
// compile a file into a context, find procedure entries, and begin, end,
// resume, step and free a run: toicmain, MacroCompile, MacroGetExecPtr and
// MacroExec.  The engine never works on the editor's record directly: it
// copies it in and out at the points the calls define.
#include <cstdlib>
#include <cstring>

#include "macroengine/compiler.h"
#include "macroengine/scanner.h"

// Keeps the one context the engine runs on and moves contexts between it and the callers' records.
// toicmain allocates the segments, compiles a file into the running copy and hands the result out.
// MacroExec then copies a record in to begin or resume, copies it out at the end of a run, and
// finally frees what it owns. Copying a context copies its pointers, so a record and the running
// copy can name the same segments; freeing one must therefore empty the other too.
[[maybe_unused]] static const char Version[] = "@(#)context.cpp version=1";

MacroContext runningContext;
RunSwitches runSwitches{1, 0, 0, 0};
// Borrowed pointer that lets MacroGetExecPtr read procedure records. It is cleared when the symbol
// names go or when the segment itself is freed, after which lookups give entry 0.
static const uint8_t* lastCompiledData;  // data segment of the last toicmain


// Raises error 15 and hands back null, so a caller must test the pointer before reading through
// it.
uint8_t* DataOutside(uint32_t offset) {
    MacroTrace("\n\a Dseg[%s:%u]%x %x----- error -----\n", "context", 1, offset, runningContext.DataUsed);
    RaiseRuntimeError(15);
    return nullptr;
}

uint8_t* CodeOutside(uint32_t offset) {
    MacroTrace("\n\a Cseg[%s:%u]%x %x----- error -----\n", "context", 2, offset, runningContext.CodeUsed);
    RaiseRuntimeError(15);
    return nullptr;
}

// Frees the text only when the LW_OWNED bit says this value holds it. The value is emptied
// afterwards, so a second call on it frees nothing.
void FreeStringValue(uint8_t* value) {
    uint16_t word = GetU16(value);
    char* text = ValueText(value);
    if ((word & LW_OWNED) && text) std::free(text);
    SetValue(value, 0, nullptr);
}

// Walks the data segment record by record, from offset 1 because toicmain starts DataUsed there.
// Records carry no link to the next one, so every size must match the layout exactly: an integer
// array with upper bound 4 takes 3 + 2 * 5 = 13 bytes, the 3 being the tag and the bound word.
static void FreeOwnedStrings(MacroContext& ctx) {
    if (!ctx.DataSeg) return;
    uint32_t at = 1;
    while (at < ctx.DataUsed) {
        uint8_t* rec = ctx.DataSeg + at;
        uint32_t size;
        switch (rec[0]) {
        case REC_LONG: size = 1 + 4; break;
        case REC_INT: size = 1 + 2; break;
        case REC_STRING:
            FreeStringValue(rec + 1);
            size = 1 + STRING_VALUE_SIZE;
            break;
        case REC_FIXED: size = 1 + STRING_VALUE_SIZE; break;
        case REC_LONG_ARRAY: size = 3 + 4u * (GetU16(rec + 1) + 1u); break;
        case REC_INT_ARRAY: size = 3 + 2u * (GetU16(rec + 1) + 1u); break;
        case REC_STRING_ARRAY: {
            uint32_t n = GetU16(rec + 1) + 1u;
            // The second condition stops at the last element that lies wholly inside the used part
            // of the segment.
            for (uint32_t i = 0; i < n && 3 + (i + 1) * STRING_VALUE_SIZE <= ctx.DataUsed - at; i++)
                FreeStringValue(rec + 3 + i * STRING_VALUE_SIZE);
            size = 3 + (uint32_t)STRING_VALUE_SIZE * n;
            break;
        }
        case REC_PROC: size = 1 + PROC_RECORD_SIZE; break;
        case REC_TYPE: size = 3 + GetU16(rec + 1); break;
        default: return;  // not a record: the walk cannot go on safely
        }
        // Clearing wipes the bound word as well, so size has to be worked out before this. The tag
        // byte stays, and the length is cut at DataUsed.
        std::memset(rec + 1, 0, std::min<uint32_t>(size - 1, ctx.DataUsed - at - 1));
        at += size;
    }
}

extern "C" {

// Operation 1 answers 1 when the tables are ready and 0 when they are not; the other operations
// answer 0 whatever happens.
VJ_EXPORT int16_t MacroCompile(int16_t op) {
    switch (op) {
    case 1:
        BuildScannerTables();
        return AllocateSymbolTables() ? 1 : 0;
    case 2:
        FreeSymbolNames();
        lastCompiledData = nullptr;
        return 0;
    case 3:
        FreeSymbolTables();
        lastCompiledData = nullptr;
        return 0;
    case 5:
        SetSingleByteMode(true);
        return 0;
    }
    return 0;
}

// Returns 1 with Pc at the entry of procName, or at 0 when no name is given or found. After a
// failure it returns 0, but ctx still receives the allocated segments, and MacroExec(4) is what
// releases them.
VJ_EXPORT int16_t toicmain(const char* fileName, const char* procName, MacroContext* ctx) {
    runningContext = MacroContext{};
    ResetCompileState();
    runningContext.CodeSeg = (uint8_t*)std::calloc(SEGMENT_ALLOC, 1);
    runningContext.DataSeg = (uint8_t*)std::calloc(SEGMENT_ALLOC, 1);
    runningContext.ConstSeg = (uint8_t*)std::calloc(SEGMENT_ALLOC, 1);
    runningContext.DeclareTable = (DeclareEntry*)std::calloc(MAX_DECLARES, sizeof(DeclareEntry));
    runningContext.DllTable = (DllSlot*)std::calloc(MAX_DLLS, sizeof(DllSlot));
    runningContext.DataUsed = 1;
    runningContext.ConstUsed = 1;
    ForgetCompiledCode(runningContext.CodeSeg);
    bool ok = runningContext.CodeSeg && runningContext.DataSeg && runningContext.ConstSeg && runningContext.DeclareTable &&
              runningContext.DllTable && AllocateSymbolTables();
    if (ok) {
        ResetSymbols();
        // The call to ResetSymbols gives no result here, so an error raised while it runs is
        // picked up from the compile state.
        ok = !CompileFailed();
    }
    if (!ok) {
        ShowCompileErrorBox("メモリが足りません");
        if (ctx) *ctx = runningContext;
        return 0;
    }
    // Must be set before the MacroGetExecPtr call below, which would otherwise leave the entry at
    // 0.
    lastCompiledData = runningContext.DataSeg;
    runningContext.FileName = fileName ? strdup(fileName) : nullptr;
    int compiled = fileName ? CompileFile(fileName) : 0;
    if (compiled) {
        uint16_t entry = 0;
        if (procName) MacroGetExecPtr(procName, &entry);
        runningContext.Pc = entry;
        if (ctx) *ctx = runningContext;
        return 1;
    }
    // The name is freed and nulled before the context is copied out, so MacroExec(4) on that
    // record does not free it twice.
    std::free(runningContext.FileName);
    runningContext.FileName = nullptr;
    if (ctx) *ctx = runningContext;
    return 0;
}

VJ_EXPORT void MacroGetExecPtr(const char* procName, uint16_t* entry) {
    if (!entry) return;
    *entry = 0;
    if (!procName || !lastCompiledData) return;
    // The symbol gives the offset of a data record; the entry word is read past its tag byte,
    // hence the 1 added below.
    int32_t offset = FindSymbol(procName, REC_PROC);
    if (offset < 0) return;
    *entry = GetU16(lastCompiledData + offset + 1 + PROC_ENTRY);
}

VJ_EXPORT void MacroExec(int16_t op, MacroContext* ctx) {
    if (!ctx) return;
    switch (op) {
    case 1:
        runningContext = *ctx;
        runningContext.FunctionDepth = 0;
        runningContext.SubDepth = 1;
        runningContext.ReturnCode[0] = 0;
        CloseMacroFiles(runningContext);
        ForgetForeignWindow();
        runSwitches = RunSwitches{1, 0, 0, 0};
        SetStopFlag(false);
        ResetEvaluator();
        // The poll would otherwise fall where the lines of earlier runs put
        // it, and take the keys a one-line sendkey macro is playing.
        ResetAbortPoll();
        NoteKeysTypedAhead();
        *ctx = runningContext;
        return;
    case 2: {
        // The caller's own Pc is kept while the rest of its record is replaced by the running
        // copy.
        uint16_t pc = ctx->Pc;
        CloseMacroFiles(runningContext);
        FreeControlColors();
        *ctx = runningContext;
        ctx->Pc = pc;
        FreeAllTempStrings();
        if (!(runSwitches.StopDestroyKey & 1)) FlushInputAtRunEnd();
        return;
    }
    case 3:
        // Unlike operation 1, this leaves the nesting depths, the return code, open files and the
        // run switches as they were.
        runningContext = *ctx;
        SetStopFlag(false);
        ResetEvaluator();
        return;
    case 4: {
        FreeOwnedStrings(*ctx);
        if (lastCompiledData == ctx->DataSeg) lastCompiledData = nullptr;
        // Has to come before the tables and segments are freed, since the library handles are in
        // DllTable.
        UnloadDeclaredLibraries(*ctx);
        if (ctx->DllTable) {
            for (int i = 0; i < ctx->DllCount && i < MAX_DLLS; i++) std::free(ctx->DllTable[i].FileName);
        }
        if (ctx->DeclareTable) {
            for (int i = 0; i < ctx->DeclareCount && i < MAX_DECLARES; i++) std::free(ctx->DeclareTable[i].Name);
        }
        DestroyMacroDialogs(*ctx);
        CloseMacroFiles(*ctx);
        // Compared before the frees and before ctx is cleared, while both pointers still mean
        // something. Without the reset at the end, the running copy would keep pointers to freed
        // memory.
        bool wasCurrent = runningContext.DataSeg == ctx->DataSeg && runningContext.CodeSeg == ctx->CodeSeg;
        ForgetCompiledCode(ctx->CodeSeg);
        std::free(ctx->DataSeg);
        std::free(ctx->CodeSeg);
        std::free(ctx->ConstSeg);
        std::free(ctx->DllTable);
        std::free(ctx->DeclareTable);
        std::free(ctx->FileName);
        // The command argument is not freed with the rest: it and Pc are carried over into the
        // emptied record.
        char* argument = ctx->CommandArgument;
        uint16_t pc = ctx->Pc;
        *ctx = MacroContext{};
        ctx->CommandArgument = argument;
        ctx->Pc = pc;
        if (wasCurrent) runningContext = MacroContext{};
        return;
    }
    case 5:
        // Works on the running copy without loading ctx first; ctx is only written.
        runningContext.FunctionDepth = 0;
        runningContext.SubDepth = 1;
        runningContext.ReturnCode[0] = 0;
        SetStopFlag(false);
        ResetEvaluator();
        *ctx = runningContext;
        return;
    }
}

}  // extern "C"
