// Binding the macro engine and running macros: the library is loaded as
// "VJWMAC.DLL" and its eight entry points bound by name at start-up; macro
// files run one at a time through the phases AutoStart, the procedure and
// AutoEnd, chained by @JumpMacro; the library is unbound after the loop.
#include "macrohost/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "display/keywords.h"
#include "editing/caret.h"
#include "editing/keymacro.h"
#include "editing/services.h"
#include "macrohost/macrocmds.h"
#include "macrohost/toolbars.h"
#include "macrohost/host.h"
#include "macrohost/macrofile.h"
#include "plat/remote.h"
#include "search/completion.h"
#include "search/matcher.h"
#include "search/searchset.h"
#include "shell/services.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)engine.cpp version=2";

int MacroRunning;
int16_t MacroFeatureOn = 1;
MacroEngineEntries Engine;
int16_t MacroEngineBound;
static HINSTANCE MacroEngineInstance;
const char* MacroEngineLibraryName = "VJWMAC.DLL";
static FARPROC CallbackThunk;

char* AutoMacroPath;
MacroContext AutoMacroContext;
uint16_t AutoMacroEntries[AUTO_ENTRY_COUNT];

int16_t MacroStopFlag;
int16_t QuietMacroRun;
int16_t SeriesMacroRun;
char* PendingJumpMacro;
int16_t StopOnSearchFailure;
char MacroStatusBuffer[MACRO_STATUS_SIZE];
int16_t MacroTextChanged;
HWND MacroTargetWindow;
char* MacroCommandArguments[10];
int32_t MacroReturnStatus;

const char* MacroStatusText() { return MacroStatusBuffer; }

int MacroEngineLoaded() { return uintptr_t(MacroEngineInstance) > 32; }

void ReportMacroEngineMissing()
{
    MessageBoxPrintf("マクロ", MB_OK | MB_ICONEXCLAMATION, "%s", "マクロを実行するには拡張キットが必要です");
}

void ReportMacroProblem(const char* status, const char* detail)
{
    if (FrameWindow && IsWindowVisible(FrameWindow)) ShowStatusMessage(status);
    else IniErrorLogPrintf("%s: %.200s\r\n", status, detail ? detail : "");
}

// ---------------------------------------------------------------------------
// Binding

int UnloadMacroEngine()
{
    if (MacroEngineBound) {
        Engine.MacroExec(4, &AutoMacroContext);
        Engine.MacroCompile(3);
        if (CallbackThunk) FreeProcInstance(CallbackThunk);
        CallbackThunk = nullptr;
    }
    if (MacroEngineLoaded()) FreeLibrary(MacroEngineInstance);
    MacroEngineInstance = 0;
    MacroEngineBound = 0;
    Engine = MacroEngineEntries{};
    return 1;
}

int InitMacroEngine()
{
    if (!MacroEngineBound) return 0;
    Engine.InitMacro(FrameWindow, reinterpret_cast<MACROFUNC>(reinterpret_cast<void*>(CallbackThunk)), MacroPropertyTable());
    return 1;
}

template <typename T>
static bool Bind(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(MacroEngineInstance, name)));
    return slot != nullptr;
}

int LoadMacroEngine()
{
    MacroEngineInstance = LoadLibrary(MacroEngineLibraryName);
    if (!MacroEngineLoaded()) {
        MacroEngineInstance = 0;
        return 0;
    }
    if (!Bind(Engine.ExecMacro1, "ExecMacro1") || !Bind(Engine.Toicmain, "toicmain") ||
        !Bind(Engine.InitMacro, "InitMacro") || !Bind(Engine.MacroCalc, "MacroCalc") ||
        !Bind(Engine.MacroFunction, "MacroFunction") || !Bind(Engine.MacroExec, "MacroExec") ||
        !Bind(Engine.MacroCompile, "MacroCompile") || !Bind(Engine.MacroGetExecPtr, "MacroGetExecPtr")) {
        UnloadMacroEngine();
        return 0;
    }
    MacroEngineBound = 1;
    const int32_t version = int32_t(Engine.MacroFunction(6, nullptr, nullptr));
    if (version < MACRO_VERSION) {
        MessageBoxPrintf("初期化", MB_OK,
                            "拡張キットのバージョンが古いため使用できません\nversion %d.%d 以降の拡張キットを使用して下さい",
                            MACRO_VERSION / 100, MACRO_VERSION % 100);
        UnloadMacroEngine();
        return 0;
    }
    CallbackThunk = MakeProcInstance(reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&MacroCallback)), hInstance);
    InitMacroEngine();
    if (!Engine.MacroCompile(1)) {
        UnloadMacroEngine();
        return 0;
    }
    if (!DoubleByteMode()) Engine.MacroCompile(5);
    // The tables are the results; the engine writes 16-bit counts and selectors.
    uint16_t keywordCount = 0, constantCount = 0, selector = 0;
    const auto* keywords = reinterpret_cast<const MacroKeywordRow*>(Engine.MacroFunction(2, &keywordCount, &selector));
    const auto* constants = reinterpret_cast<const MacroConstantRow*>(Engine.MacroFunction(3, &constantCount, &selector));
    BuildMacroKeywords(keywords, keywordCount, constants, constantCount, MacroPropertyTable());
    for (uint16_t& entry : AutoMacroEntries) entry = 0;
    if (!AutoMacroPath) return 1;
    if (Engine.Toicmain(AutoMacroPath, "AutoKey", &AutoMacroContext) == 1) {
        AutoMacroEntries[AUTO_KEY] = AutoMacroContext.Pc;
        static const char* const names[] = {"AutoVKey", "AutoOpened", "AutoOpen", "AutoClosed",
                                            "AutoExit", "AutoZKey", "AutoInit"};
        for (int i = 0; i < 7; i++) Engine.MacroGetExecPtr(names[i], &AutoMacroEntries[i + 1]);
    }
    Engine.MacroCompile(2);
    return 1;
}

// ---------------------------------------------------------------------------
// Paths

static bool IsAbsoluteMacroPath(const char* path)
{
    return path[0] == '/' || path[0] == '\\' || (path[0] && path[1] == ':');
}

char* GetMacroDirectory(char* buffer)
{
    const char* macroDir = CommonSettings.MacroDir;
    if (!macroDir[0]) snprintf(buffer, MACRO_PATH_SIZE, "%s", GetProgramDirectory());
    else if (IsAbsoluteMacroPath(macroDir)) snprintf(buffer, MACRO_PATH_SIZE, "%s", macroDir);
    else snprintf(buffer, MACRO_PATH_SIZE, "%s/%s", GetProgramDirectory(), macroDir);
    AddTrailingSlash(buffer);
    return buffer;
}

void SlashToBackslash(char* s)
{
    for (; *s; s++)
        if (*s == '/') *s = '\\';
}

// A relative macro file joined to the macro directory into `out` (256
// bytes); false, with an error-log line, when the joined path does not fit.
static bool ResolveMacroFile(const char* file, char* out)
{
    int n;
    if (IsAbsoluteMacroPath(file)) n = snprintf(out, MACRO_PATH_SIZE, "%s", file);
    else {
        char dir[MACRO_PATH_SIZE];
        GetMacroDirectory(dir);
        n = snprintf(out, MACRO_PATH_SIZE, "%s%s", dir, file);
    }
    if (n >= 0 && n < MACRO_PATH_SIZE) return true;
    ReportMacroProblem("マクロファイル名が長すぎます", file);
    return false;
}

// Splits a spec at its first ',' into the trimmed file part (in place) and
// the trimmed part behind it (null when there is no comma).
static char* SplitMacroSpec(char* spec)
{
    char* comma = strchr(spec, ',');
    char* proc = nullptr;
    if (comma) {
        *comma = 0;
        proc = StrTrim(comma + 1);
    }
    StrTrim(spec);
    return proc;
}

// ---------------------------------------------------------------------------
// Runs

void ResetMacroRunState()
{
    MacroTextChanged = 0;
    StopOnSearchFailure = 0;
    SearchState.SearchFound = 1;
    MacroStatusBuffer[0] = 0;
    SetLongestMatch(1);
    CompletionChoiceForMacro = 0;
}

void PrepareMacroRun()
{
    MacroTargetWindow = 0;
    ResetOtherMembersForRun();
    ResetMacroToolBarScratch();
}

void FinishMacroRun()
{
    FlushViewUpkeep();
    if (!FrameWindow || !IsWindow(FrameWindow)) return;
    SetLongestMatch(1);
    CompletionChoiceForMacro = 0;
    FreeMacroToolBarScratch();
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++) {
        Document* doc = &DocumentTable[slot];
        doc->UndoContinue = 0;
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN) continue;
        if (doc->NoRedraw) {
            SendMessage(doc->Window, WM_SETREDRAW, 1, 0);
            doc->NoRedraw = 0;
            InvalidateDocument(doc);
            UpdateWindow(doc->Window);
        }
        if (MacroTextChanged) InvalidateDocument(doc);
    }
    if (MacroStatusBuffer[0]) {
        char* text = MacroStatusBuffer;
        if (text[0] == 1) {
            SetStatusEcho(0);
            memmove(text, text + 1, strlen(text));
        }
        SetAndShowStatusMessage(text);
        SetStatusMessageF("%s", text);
        SetStatusEcho(1);
    }
}

static bool KeepRunning()
{
    if (MacroStopFlag) return false;
    if (StopOnSearchFailure && !SearchState.SearchFound) return false;
    return true;
}

// Runs one phase from pc; the result of its last step (2: the `end` statement).
static int32_t RunPhase(uint16_t pc)
{
    int32_t last = 0;
    while (pc != MACRO_PC_DONE) {
        last = Engine.ExecMacro1(&pc, 0);
        // The frame's end clears FrameWindow: no look at the window table per line.
        if (!KeepRunning() || !FrameWindow) break;
    }
    return last;
}

static void RunCompiledMacro(const char* file, char* procSpec)
{
    char* comma = strchr(procSpec, ',');
    if (comma) *comma = 0;
    const char* proc = procSpec;
    char* argument = comma ? comma + 1 : comma;
    static char empty[1];
    MacroContext context{};
    Engine.MacroCompile(2);
    MacroStopFlag = 1;
    const int16_t compiled = Engine.Toicmain(file, proc, &context);
    if (compiled == 1 && context.Pc == 0) {
        if (!QuietMacroRun)
            MessageDialogPrintf("マクロ 解析エラー", 97, 0, "ファイル %s\n\nプロシージャ%s が見つかりません", file, proc);
    } else if (compiled == 1) {
        const uint16_t entry = context.Pc;
        uint16_t autoStart = 0, autoEnd = 0;
        Engine.MacroGetExecPtr("AutoStart", &autoStart);
        Engine.MacroGetExecPtr("AutoEnd", &autoEnd);
        PrepareMacroRun();
        context.CommandArgument = argument ? argument : empty;
        Engine.MacroExec(1, &context);
        MacroStopFlag = 0;
        // `end` in AutoStart ends the run; in the procedure it ends only that phase.
        const bool ended = autoStart && RunPhase(autoStart) == 2;
        if (!ended && !PendingJumpMacro && KeepRunning()) {
            Engine.MacroExec(5, &context);
            RunPhase(entry);
            if (autoEnd && !PendingJumpMacro && KeepRunning()) {
                Engine.MacroExec(5, &context);
                RunPhase(autoEnd);
            }
        }
        FinishMacroRun();
        Engine.MacroExec(2, &context);
    }
    if (comma) *comma = ',';
    Engine.MacroCompile(2);
    Engine.MacroExec(4, &context);
    if (FrameWindow && !IsWindowEnabled(FrameWindow)) EnableWindow(FrameWindow, TRUE);
}

// While a macro runs the program's loop takes no message: the abort poll's
// peeks answer other programs meanwhile (what they hand over waits for the
// end of the run).
static void BeginRun()
{
    MacroRunning = 1;
    plat::RemotePollInPeeks(true);
}

static void EndRun()
{
    MacroRunning = 0;
    plat::RemotePollInPeeks(false);
}

// The end of a macro file's run, whichever road started it (a key, a menu,
// the macro list, another program, -M): the caret, the window's status
// line and the position pane show what the members changed, and a close
// the macro asked for takes effect once the run is done.
static void AfterMacroFileRun()
{
    if (!FrameWindow || !IsWindow(FrameWindow)) return;
    const int close = CloseRequested;
    CloseRequested = 0;
    if (ActiveDocumentWindow) ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    if (close) PostMessage(FrameWindow, WM_CLOSE, 0, 0);
}

int RunMacroFile(const char* file, const char* procSpec)
{
    if (!MacroEngineLoaded()) {
        ReportMacroEngineMissing();
        return 0;
    }
    if (!file || MacroRunning) return 0;
    if (QuietMacroRun && !MacroFileReadable(file)) return 0;
    if (!MacroEvent && !SeriesMacroRun) RecordKeyMacroLine(0, "MACRO %s,%s", file, procSpec ? procSpec : "main");
    BeginRun();
    ResetMacroRunState();
    char path[MACRO_PATH_SIZE];
    char spec[MACRO_SPEC_SIZE];
    snprintf(path, sizeof path, "%s", file);
    snprintf(spec, sizeof spec, "%s", procSpec ? procSpec : "main");
    for (;;) {
        ResetCurrentDir();
        RunCompiledMacro(path, spec);
        if (!PendingJumpMacro || MacroStopFlag) break;
        char* next = PendingJumpMacro;
        PendingJumpMacro = nullptr;
        char* proc = SplitMacroSpec(next);
        const bool fits = ResolveMacroFile(next, path) && snprintf(spec, sizeof spec, "%s", proc && *proc ? proc : "main") < MACRO_SPEC_SIZE;
        free(next);
        if (!fits) break;
    }
    free(PendingJumpMacro);
    PendingJumpMacro = nullptr;
    EndRun();
    if (!MacroEvent && !SeriesMacroRun) AfterMacroFileRun();
    return 0;
}

// Ctrl+Break pressed since the last look, as the keyboard itself says (the
// key may be queued behind Ctrl, or already let go).  Its messages leave the
// queue, so that the key does not start the macro again; other keys stay for
// after the macro.
static bool CtrlBreakPressed()
{
    if (!(GetAsyncKeyState(VK_CANCEL) & 0x8001)) return false;
    MSG keys[64];
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD))
        if (msg.wParam != VK_CANCEL && count < 64) keys[count++] = msg;
    for (int i = 0; i < count; i++) PostMessage(keys[i].hwnd, keys[i].message, keys[i].wParam, keys[i].lParam);
    return true;
}

int RunAutoMacroEntry(MacroContext* context, uint16_t entry)
{
    if (!entry || MacroRunning) return 0;
    BeginRun();
    ResetMacroRunState();
    PrepareMacroRun();
    Engine.MacroExec(1, context);
    context->Pc = entry;
    MacroStopFlag = 0;
    GetAsyncKeyState(VK_CANCEL);  // a Break pressed before the run does not stop it
    for (uint32_t lines = 1; context->Pc != MACRO_PC_DONE; lines++) {
        Engine.ExecMacro1(&context->Pc, 1);
        if (!KeepRunning()) break;
        // An endless event macro must not hang the editor: after the first
        // 1,000 lines Ctrl+Break is looked for every 50 lines.
        if (lines >= 1000 && lines % 50 == 0 && CtrlBreakPressed()) {
            RaiseMacroError(43);
            break;
        }
    }
    // The engine leaves the keys typed ahead of an event macro queued.
    Engine.MacroExec(2, context);
    FinishMacroRun();
    EndRun();
    if (FrameWindow && !IsWindowEnabled(FrameWindow)) EnableWindow(FrameWindow, TRUE);
    return 1;
}

int RunOrEditMacroSpec(const char* spec, int run)
{
    if (!spec) return 0;
    if (strlen(spec) >= MACRO_SPEC_SIZE) {
        ReportMacroProblem("マクロの指定が長すぎます", spec);
        return 0;
    }
    char copy[MACRO_SPEC_SIZE];
    snprintf(copy, sizeof copy, "%s", spec);
    char* proc = SplitMacroSpec(copy);
    char path[MACRO_PATH_SIZE];
    if (!ResolveMacroFile(copy, path)) return 0;
    if (run) return RunMacroFile(path, proc);
    CanonicalizePath(path);
    return OpenDocument(path, OPEN_FILE, -1);
}

void RunMacroSpec(const char* spec) { RunOrEditMacroSpec(spec, 1); }

int RunMacroSpecQuiet(const char* spec)
{
    if (!MacroEngineLoaded()) return 0;
    QuietMacroRun = 1;
    const int result = RunOrEditMacroSpec(spec, 1);
    QuietMacroRun = 0;
    return result;
}

void EditMacroCommand(unsigned id)
{
    const char* spec = MacroCommandSpec(id);
    if (spec && spec[0]) RunOrEditMacroSpec(spec, 0);
}

int RunMacroWithArgument(const char* spec, const char* text)
{
    // A running macro keeps its own arguments: the run would be refused.
    if (!MacroEngineLoaded() || MacroRunning || !spec) return 0;
    char* copy = strdup(text ? text : "");
    if (!copy) return 0;
    SlashToBackslash(copy);
    MacroCommandArguments[0] = copy;
    const int result = RunMacroSpecQuiet(spec);
    MacroCommandArguments[0] = nullptr;
    free(copy);
    return result;
}

void RunMacroCommandWithArguments(unsigned id, const char* text1, const char* text2)
{
    if (!MacroEngineLoaded() || MacroRunning) return;
    const char* texts[2] = {text1, text2};
    for (int i = 0; i < 2; i++) {
        MacroCommandArguments[i] = texts[i] ? strdup(texts[i]) : nullptr;
        if (MacroCommandArguments[i]) SlashToBackslash(MacroCommandArguments[i]);
    }
    RunMacroCommand(id);
    for (int i = 0; i < 2; i++) {
        free(MacroCommandArguments[i]);
        MacroCommandArguments[i] = nullptr;
    }
}
