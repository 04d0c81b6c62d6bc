// The macro host's own state shared by its modules: the bound engine, the
// run state of the macro that runs, and the member context of the callback.
#pragma once

#include <cstdint>

#include "macroengine/macroapi.h"
#include "textstore/document.h"
#include "win.h"

// The eight entry points of the bound engine; null while not bound.
struct MacroEngineEntries {
    EXECMACRO1PROC ExecMacro1;
    TOICMAINPROC Toicmain;
    INITMACROPROC InitMacro;
    MACROCALCPROC MacroCalc;
    MACROFUNCTIONPROC MacroFunction;
    MACROEXECPROC MacroExec;
    MACROCOMPILEPROC MacroCompile;
    MACROGETEXECPTRPROC MacroGetExecPtr;
};
extern MacroEngineEntries Engine;
extern int16_t MacroEngineBound;

// The event-macro file and its resident context.
enum : int {
    AUTO_KEY, AUTO_VKEY, AUTO_OPENED, AUTO_OPEN, AUTO_CLOSED, AUTO_EXIT, AUTO_ZKEY, AUTO_INIT, AUTO_ENTRY_COUNT
};
extern char* AutoMacroPath;
extern MacroContext AutoMacroContext;
extern uint16_t AutoMacroEntries[AUTO_ENTRY_COUNT];

// Run state.
inline constexpr int MACRO_STATUS_SIZE = 120;
extern int16_t MacroStopFlag;
extern int16_t QuietMacroRun;
extern int16_t SeriesMacroRun;
extern char* PendingJumpMacro;
extern int16_t StopOnSearchFailure;
extern char MacroStatusBuffer[MACRO_STATUS_SIZE];
extern int16_t MacroTextChanged;
extern HWND MacroTargetWindow;
extern char* MacroCommandArguments[10];
extern int32_t MacroReturnStatus;

// Member context, written by the callback before a handler runs.
extern intptr_t MacroWriteValue;
extern intptr_t MacroArgument;
extern Document* MacroDocument;
extern Document* MacroEventDocument;
extern int16_t MacroEvent;

// The size of a macro spec and of a macro path joined to its directory.
inline constexpr int MACRO_SPEC_SIZE = 286;
inline constexpr int MACRO_PATH_SIZE = 256;

int InitMacroEngine();
int RunMacroFile(const char* file, const char* procSpec);
int RunAutoMacroEntry(MacroContext* context, uint16_t entry);
int RunOrEditMacroSpec(const char* spec, int run);
int RunMacroSpecQuiet(const char* spec);
void ReportMacroEngineMissing();
// A spec, path or table too large for its room: while start-up reads the
// settings, a line in the settings error log that start-up then opens;
// once the frame is shown, the status message, so that no run leaves that
// log open (a later start would take it for its own).
void ReportMacroProblem(const char* status, const char* detail);
char* GetMacroDirectory(char* buffer);
void SlashToBackslash(char* s);

// The callback and the member table.
intptr_t MacroCallback(int16_t id, int16_t op, intptr_t value, intptr_t argument);
const MacroPropertyEntry* MacroPropertyTable();
void RaiseMacroError(int16_t code);
// ExecuteInput on the macro's target window, else the active document
// window, else the frame; the begin and end of an operation are skipped in
// AutoOpen, AutoClosed, AutoExit and AutoInit.
void MacroExecuteInput(unsigned code, int kind);
void RaiseMacroErrorText(const char* text);
// The begin and end of an operation on the macro's document: snapshot, then
// caret, position pane and selection refreshed against it.
void MacroBeginUpdate();
void MacroEndUpdate();
// Error 16 (and true) for a text with invalid double-byte codes.
bool CheckMacroTextCodes(const char* text, uint16_t length);
// Reset and clean-up of every run.
void ResetMacroRunState();
void PrepareMacroRun();
void FinishMacroRun();
int RunMacroWithArgument(const char* spec, const char* text);
// The run state of the other members: the window enumeration and the code
// of the next @OpenFile start again.
void ResetOtherMembersForRun();
